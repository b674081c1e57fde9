// Fake of the mouse device (ingame/mousex.h): calls go to the journal; the pointer is a test's. It
// goes when "In-game I: the input stand-in and input devices, input recording and playback, pointer
// logic, the 3-D pointer, the cursor animator" lands.
#include "ingame/mousex.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

bool mousex::start(int32_t cooperativeLevel, int32_t bufferSize) {
    jxtest::note("mousex::start " + std::to_string(cooperativeLevel) + "," +
                 std::to_string(bufferSize));
    return fakes::ingame::state().mouseFails;
}

void mousex::release() {
    jxtest::note("mousex::release");
}

void mousex::setAbsoluteMode(bool on) {
    jxtest::note(std::string("mousex::setAbsoluteMode ") + (on ? "true" : "false"));
}

void mousex::setAbsolutePosition(bool on, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom) {
    jxtest::note(std::string("mousex::setAbsolutePosition ") + (on ? "true" : "false") + " " +
                 std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) +
                 "," + std::to_string(bottom));
}

int32_t mousex::getX() {
    return fakes::ingame::state().pointerX;
}

int32_t mousex::getY() {
    return fakes::ingame::state().pointerY;
}

int32_t mousex::getButtons() {
    return fakes::ingame::state().buttons;
}
