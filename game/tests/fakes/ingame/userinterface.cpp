// Fake of the command panel and the menu pause (ingame/userinterface.h): calls go to the journal;
// the pause switches the state as the real one does. It goes when "In-game II: keyboard commands,
// the command panel, object overlays, order markers" lands.
#include "ingame/userinterface.h"
#include "world/comandob.h"
#include "world/objpos.h"

#include <cstdio>

#include "shell/jx.h"
#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

// Answers questions about the command panel from fakes::ingame::state() and records the commands
// given to it. openFor and isItemActive work as a pair through panelItemActive, while click and
// isOverPanel share overPanel. The pause functions change GAME_STATE and menuPauseActive together.
// The functions that draw for an object read its handle straight away, so they need a non-null
// object.
userInterface::userInterface() = default;
userInterface::~userInterface() = default;

void userInterface::enable() {
    jxtest::note("userInterface::enable");
}

// The three key flags are written as digits with nothing between them: 10, 20, button word 1 and
// shift alone give "10,20,1,100".
void userInterface::handlePointer(int32_t x, int32_t y, int32_t buttons, bool shift, bool ctrl,
                                  bool alt) {
    jxtest::note("userInterface::handlePointer " + std::to_string(x) + "," + std::to_string(y) +
                 "," + std::to_string(buttons) + "," + std::to_string(shift) +
                 std::to_string(ctrl) + std::to_string(alt));
}

void userInterface::draw() {
    jxtest::note("userInterface::draw");
}

void userInterface::hideItem(int32_t id) {
    jxtest::note("userInterface::hideItem " + std::to_string(id));
}

void userInterface::resetForGame() {
    jxtest::note("userInterface::resetForGame");
}

// The point is ignored: a hit depends on the same flag as isOverPanel, so the two can't disagree.
int userInterface::click(const oxCVector2d&, int) {
    return fakes::ingame::state().overPanel ? 1 : 0;
}

// Item 0 is the one that can be active; any other id gets false.
bool userInterface::isItemActive(int32_t id) const {
    return id == 0 && fakes::ingame::state().panelItemActive;
}

bool userInterface::isOverPanel(float, float, int) const {
    return fakes::ingame::state().overPanel;
}

void userInterface::openFor(int32_t handle) {
    jxtest::note("userInterface::openFor " + std::to_string(handle));
    // Handle 0 makes the item inactive; any other handle, even a negative one, makes it active.
    fakes::ingame::state().panelItemActive = handle != 0;
}

bool popupMenu::isClosing() {
    return fakes::ingame::state().popupClosing;
}

void userInterface::clearModeFlags() {
    jxtest::note("userInterface::clearModeFlags");
}

void pauseGameForMenu() {
    // Noted before the check, so the journal also shows a repeated call that changes nothing.
    jxtest::note("pauseGameForMenu");
    if (menuPauseActive)
        return;
    GAME_STATE = GAME_PAUSED;
    menuPauseActive = true;
}

void resumeGameFromMenu() {
    jxtest::note("resumeGameFromMenu");
    // Without this check, a resume with no menu pause in force would set the game running whatever
    // state it was in.
    if (!menuPauseActive)
        return;
    menuPauseActive = false;
    GAME_STATE = GAME_RUNNING;
}

void updateOrderCursors() {
    jxtest::note("updateOrderCursors");
}

void refreshCommandPanel() {
    jxtest::note("refreshCommandPanel");
}

void drawOverheadBars(commandObj* object) {
    jxtest::note("drawOverheadBars " + std::to_string(object->handleRecord.handle));
}

void drawHealthBar(commandObj* object) {
    jxtest::note("drawHealthBar " + std::to_string(object->handleRecord.handle));
}

void drawRangeRings(commandObj* object, uint32_t colour) {
    char text[64];
    // The colour is padded to six hex digits, so 0xFF00 reads "00FF00"; a word with its top byte
    // in use, such as 0x80FF0000, prints all eight.
    std::snprintf(text, sizeof text, "drawRangeRings %d %06X", int(object->handleRecord.handle),
                  unsigned(colour));
    jxtest::note(text);
}

void drawTargetLine(const objpos& from, const objpos& to) {
    char text[128];
    // %g keeps six significant digits, so 1234.567 is noted as 1234.57 and smaller differences
    // don't show.
    std::snprintf(text, sizeof text, "drawTargetLine %g %g %g %g %g %g", double(from.x),
                  double(from.y), double(from.z), double(to.x), double(to.y), double(to.z));
    jxtest::note(text);
}

// ---- Used by the buildings ----
void drawBuildingOverlay(commandObj* object) {
    jxtest::note("drawBuildingOverlay " + std::to_string(object->handleRecord.handle));
}
