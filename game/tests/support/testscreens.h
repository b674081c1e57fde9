// Screens and componants of a test, registered with the dialog manager's factory in place of
// the game's dialog classes until the next reset: they write what is asked of them to the
// journal and do what the test tells them from their hooks.
#pragma once

#include "gui/componant.h"
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace jxtest {

// A componant that journals its press, release, hover and press elsewhere
// ("testComponant::press <layout id>").
class testComponant : public jxComponant {
  public:
    explicit testComponant(const dInfo& layout) : jxComponant(layout, kButton) {}
    void draw(int32_t) override {}
    void press(int32_t part) override;
    void release(int32_t part) override;
    void drawHover(int32_t layer) override;
    void clickedElsewhere() override;
};

// A screen that journals its frame hooks, draws and commands ("testScreen::command <dialog id>
// <message>,<componant layout id or -1>,<key>,<buttons>"); a hook set by the test runs after the
// note (on a copy, so that the screen may be deleted meanwhile); command answers its hook's
// result, else `answer`.
class testScreen : public jxcMenu {
  public:
    explicit testScreen(const dInfo& layout) : jxcMenu(layout) {}
    ~testScreen() override;
    void beginFrame() override;
    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // Adds a testComponant with the layout id at the place relative to the screen.
    testComponant* addComponant(int16_t componantId, float x, float y, float w, float h);

    std::function<void(testScreen&)> onBeginFrame;
    std::function<void(testScreen&, int32_t layer)> onDraw;
    std::function<int32_t(testScreen&, int32_t message, jxComponant*, int32_t key, int32_t buttons)>
        onCommand;
    int32_t answer = kNothing;
};

// Test screens registered for every id: each makes a testScreen on the layout given here for it
// (x, y, width, height), else on the full 640 x 480; ids in `refused` make nothing; ids in
// `real` make the game's own class. The test then reaches each screen through
// theObjectDialog.menus.
struct TestScreens {
    std::map<int32_t, dInfo> layouts;
    std::map<int32_t, bool> refused;
    std::set<int32_t> real;
};
TestScreens& useTestScreens();
// What the test screens make for the id (a maker of a test's own may hand on to it).
jxcMenu* makeTestScreen(int32_t id);
// The test screen of an open dialog; null when the slot is empty.
testScreen* screenOf(int32_t id);
// Registers a test's maker for the id until the next reset (or restoreDialogMakers), which puts
// the game's own back.
void registerTestDialog(int32_t id, objectDialog::dialogMaker maker);
void restoreDialogMakers();

} // namespace jxtest
