#include "steps.h"

#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "tests/fakes/ingame/control.h"

#include "oxlockstep.h"

namespace sceneSteps {

void Driver::click(int32_t x, int32_t y) {
    input.push_back({Input::Move, x, y});
    input.push_back({Input::Down, 0, 0});
    input.push_back({Input::Up, 0, 0});
}

void Driver::clickOn(const jxComponant* c, int32_t dx, int32_t dy) {
    click(int32_t(c->layout->position.x) + dx, int32_t(c->layout->position.z) + dy);
}

void Driver::type(const std::string& text) {
    for (char c : text)
        input.push_back({Input::Char, static_cast<unsigned char>(c), 0});
}

void Driver::apply(const Input& in) {
    fakes::ingame::State& s = fakes::ingame::state();
    switch (in.kind) {
    case Input::Move:
        s.pointerX = in.a;
        s.pointerY = in.b;
        break;
    case Input::Down:
        s.buttons |= 1;
        break;
    case Input::Up:
        s.buttons &= ~1;
        break;
    case Input::Char:
        theObjectDialog.typeChar(in.a);
        break;
    }
}

bool Driver::play(int passes) {
    const int64_t reports = fakes::ingame::state().dialogReports;
    if (reports == lastReports)
        return true;
    lastReports = reports;
    if (!input.empty()) {
        apply(input.front());
        input.pop_front();
        return true;
    }
    if (done())
        return true;
    Step& step = steps[next];
    if (!step.ready())
        return ++passesInStep <= passes;
    passesInStep = 0;
    ++next;
    step.act();
    return true;
}

bool standsOpen(int32_t id) {
    jxcMenu* m = theObjectDialog.menus[id];
    return m && theObjectDialog.isActive(id) && m->isFrameAnimationDone();
}

} // namespace sceneSteps
