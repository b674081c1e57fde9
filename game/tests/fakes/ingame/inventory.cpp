// Fake of the message log panel (ingame/inventory.h): each entry point notes its call and answers
// what the control state says. It goes when "In-game IV: the in-game menu and pause, the in-game
// options screens, the message log, the leader camera, the unit panel, the AI debug page" lands.
#include "ingame/inventory.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace {

std::string format(const char* what, const void* object, int a, int b) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %d %d", what, object ? "object" : "none", a, b);
    return line;
}

} // namespace

inventory::inventory(const dInfo& layout) : jxcMenu(layout) {}

int inventory::addUnitMessage(int textNumber, sob* unit, int value) {
    jxtest::note(format("inventory::addUnitMessage", unit, textNumber, value));
    return fakes::ingame::state().messageAnswer;
}

int inventory::addPositionMessage(int textNumber, int x, int y) {
    jxtest::note("inventory::addPositionMessage " + std::to_string(textNumber) + " " +
                 std::to_string(x) + " " + std::to_string(y));
    return fakes::ingame::state().messageAnswer;
}

int inventory::addTextMessage(int textNumber) {
    jxtest::note("inventory::addTextMessage " + std::to_string(textNumber));
    return fakes::ingame::state().messageAnswer;
}

int inventory::addObjectMessage(const char* text, game_object* object) {
    jxtest::note(format("inventory::addObjectMessage", object, 0, 0) + " " + (text ? text : ""));
    return fakes::ingame::state().messageAnswer;
}

bool inventory::addScreenMessage(const char* text, int durationMs) {
    jxtest::note("inventory::addScreenMessage " + std::string(text ? text : "") + " " +
                 std::to_string(durationMs));
    return fakes::ingame::state().messageAnswer == 0;
}

namespace fakes::ingame {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::ingame", reset);
} // namespace

} // namespace fakes::ingame
