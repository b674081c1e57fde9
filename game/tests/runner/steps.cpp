#include "steps.h"

#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "ingame/mousex.h"
#include "shell/jx.h"
#include "winevent.h"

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
    // The mouse's events through the window stand-in into the game's mouse device.
    switch (in.kind) {
    case Input::Move:
        winPushMouseMove(mainWindow, in.a, in.b);
        break;
    case Input::Down:
        winPushMouseButton(mainWindow, winButtonLeft, true);
        break;
    case Input::Up:
        winPushMouseButton(mainWindow, winButtonLeft, false);
        break;
    case Input::Char:
        theObjectDialog.typeChar(in.a);
        break;
    }
}

bool Driver::play(int passes) {
    // The pointer reads the mouse once a frame: a new read is a new input pass.
    const int64_t reads = mousex::global().drainSequence;
    if (reads == lastReads)
        return true;
    lastReads = reads;
    if (!input.empty()) {
        apply(input.front());
        input.pop_front();
        settling = input.empty();
        return true;
    }
    // An event pushed in this pump may be read only by the next frame: the steps look once the
    // last one has surely been read and handled.
    if (settling) {
        settling = false;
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
