// Fake of the game's half of the settings (gui/gameoptions.h) until the front end lands: the
// shared half's defaults, reading nothing, and a 640 x 480 screen.
#include "gui/gameoptions.h"

#include "tests/fakes/gui/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

int32_t screenWidth = 640;
int32_t screenHeight = 480;

gameOptions::gameOptions() = default;
gameOptions::~gameOptions() = default;

bool gameOptions::readScript(oxCScript*) {
    return false;
}

bool gameOptions::load() {
    jxtest::note("gameOptions::load");
    return true;
}

bool gameOptions::save() {
    jxtest::note("gameOptions::save");
    return true;
}

void gameOptions::applyVideoOptions(videoOptions*, bool initial) {
    jxtest::note(std::string("gameOptions::applyVideoOptions ") + (initial ? "true" : "false"));
}

namespace fakes::gui {

Profiles& profiles() {
    static Profiles p;
    return p;
}

Effects& effects() {
    static Effects e;
    return e;
}

void reset() {
    profiles() = Profiles();
    effects() = Effects();
    screenWidth = 640;
    screenHeight = 480;
}

namespace {
jxtest::Reset registered("fakes::gui", reset);
} // namespace

} // namespace fakes::gui

bool gameOptions::getEffectsOption() {
    return fakes::gui::effects().on;
}

bool gameOptions::getDeselectAfterOrder() {
    return fakes::gui::effects().deselectAfterOrder;
}
