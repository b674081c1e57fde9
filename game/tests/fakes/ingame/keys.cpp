// Fake of the keyboard (ingame/keys.h): calls go to the journal; the held keys are a test's. It
// goes when "In-game II: keyboard commands, the command panel, object overlays, order markers"
// lands.
#include "ingame/keys.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

bool keys::startDevice() {
    jxtest::note("keys::startDevice");
    return !fakes::ingame::state().keyboardFails;
}

void keys::releaseDevice() {
    jxtest::note("keys::releaseDevice");
}

void keys::poll() {
    jxtest::note("keys::poll");
}

void keys::forgetLastChar() {
    jxtest::note("keys::forgetLastChar");
}

void keys::clearState() {
    jxtest::note("keys::clearState");
}

void keys::flushInput(bool keepState) {
    jxtest::note(std::string("keys::flushInput ") + (keepState ? "true" : "false"));
}

bool keys::isShiftDown() const {
    return fakes::ingame::state().shift;
}

bool keys::isCtrlDown() const {
    return fakes::ingame::state().ctrl;
}

bool keys::isSpaceDown() const {
    return fakes::ingame::state().space;
}

bool keys::isEscapeDown() const {
    return fakes::ingame::state().escape;
}

bool keys::isPauseKey() const {
    return fakes::ingame::state().pause;
}

bool keys::isKeyDown(int32_t scanCode) const {
    const auto& s = fakes::ingame::state();
    return (scanCode == kScanLeftAlt && s.alt) || (scanCode != 0 && scanCode == s.heldScanCode);
}

void keysRelease::mouseCamera(int32_t x, int32_t y, int32_t wheel, bool left, bool right,
                              bool middle) {
    // Only the frames that move or hold something: a still pointer would fill the journal.
    if (x == 0 && y == 0 && wheel == 0 && !left && !right && !middle)
        return;
    jxtest::note("keysRelease::mouseCamera " + std::to_string(x) + "," + std::to_string(y) + "," +
                 std::to_string(wheel) + " " + std::to_string(left) + std::to_string(right) +
                 std::to_string(middle));
}

keysRelease::keysRelease() = default;
keysRelease::~keysRelease() = default;
