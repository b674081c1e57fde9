/*
 * Replaces the dialog manager's makers with ones that build journaling screens, and puts the old
 * makers back at the reset. registerTestDialog keeps the first maker displaced for each id;
 * restoreDialogMakers registers those again, and makeTestScreen uses them for ids listed as real.
 * The shared TestScreens settings are read when a screen is made, so a test may fill them after
 * useTestScreens but must do so before the dialog opens.
 */
#include "tests/support/testscreens.h"

#include "gui/objectdialog.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

namespace jxtest {

namespace {

TestScreens& screens() {
    static TestScreens s;
    return s;
}

std::string idOf(const jxComponant* c) {
    return c && c->layout ? std::to_string(c->layout->componantId) : "-1";
}

// The game's makers of the ids a test registered its own for.
std::map<int32_t, objectDialog::dialogMaker>& gameMakers() {
    static std::map<int32_t, objectDialog::dialogMaker> makers;
    return makers;
}

Reset registered("test screens", [] {
    // The makers are restored first, then the settings of the last test are emptied.
    restoreDialogMakers();
    screens() = TestScreens();
});

} // namespace

jxcMenu* makeTestScreen(int32_t id) {
    TestScreens& s = screens();
    // The count is checked first so that the lookup does not insert an entry. An id mapped to
    // false is not refused. Refusal wins over real, and real over a layout.
    if (s.refused.count(id) && s.refused[id])
        return nullptr;
    if (s.real.count(id)) {
        auto game = gameMakers().find(id);
        // An id for which the game had no maker gives null, as a refused one does.
        return game != gameMakers().end() && game->second ? game->second(id) : nullptr;
    }
    auto found = s.layouts.find(id);
    return new testScreen(found != s.layouts.end() ? found->second
                                                   : dInfo(0, 0, 640, 480, 4, 0, 0));
}

void registerTestDialog(int32_t id, objectDialog::dialogMaker maker) {
    const objectDialog::dialogMaker before = objectDialog::registerDialog(id, maker);
    if (id >= 0 && id < objectDialog::kDialogs)
        gameMakers().emplace(id, before);
}

void restoreDialogMakers() {
    for (const auto& [id, maker] : gameMakers())
        objectDialog::registerDialog(id, maker);
    // Emptying the map lets the next registration record the displaced makers afresh.
    gameMakers().clear();
}

void testComponant::press(int32_t part) {
    note("testComponant::press " + idOf(this));
    jxComponant::press(part);
}

void testComponant::release(int32_t part) {
    note("testComponant::release " + idOf(this));
    jxComponant::release(part);
}

void testComponant::drawHover(int32_t layer) {
    note("testComponant::drawHover " + idOf(this) + " " + std::to_string(layer));
}

void testComponant::clickedElsewhere() {
    note("testComponant::clickedElsewhere " + idOf(this));
}

testScreen::~testScreen() {
    note("testScreen::~testScreen " + std::to_string(dialogId));
}

void testScreen::beginFrame() {
    note("testScreen::beginFrame " + std::to_string(dialogId));
    if (auto hook = onBeginFrame)
        hook(*this);
}

void testScreen::draw(int32_t layer) {
    note("testScreen::draw " + std::to_string(dialogId) + " " + std::to_string(layer));
    if (auto hook = onDraw)
        hook(*this, layer);
}

int32_t testScreen::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    note("testScreen::command " + std::to_string(dialogId) + " " + std::to_string(message) + "," +
         idOf(componant) + "," + std::to_string(key) + "," + std::to_string(buttons));
    if (auto hook = onCommand)
        return hook(*this, message, componant, key, buttons);
    return answer;
}

testComponant* testScreen::addComponant(int16_t componantId, float x, float y, float w, float h) {
    auto* c = new testComponant(dInfo(x, y, w, h, componantId, 1, 0));
    // A negative answer means the componant was not taken, so it is deleted here and the caller
    // gets null.
    if (add(c) < 0) {
        delete c;
        return nullptr;
    }
    return c;
}

TestScreens& useTestScreens() {
    for (int32_t id = 0; id < objectDialog::kDialogs; ++id)
        registerTestDialog(id, makeTestScreen);
    return screens();
}

testScreen* screenOf(int32_t id) {
    if (id < 0 || id >= objectDialog::kDialogs)
        return nullptr;
    // The cast also gives null when the slot holds a screen that is not a testScreen, such as one
    // made for an id in real.
    return dynamic_cast<testScreen*>(theObjectDialog.menus[id]);
}

} // namespace jxtest
