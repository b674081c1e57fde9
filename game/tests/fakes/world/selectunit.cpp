// Fake of the selection (world/selectunit.h) until it lands.
#include "world/selectunit.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

void selectUnit::drawBand() {
    jxtest::note("selectUnit::drawBand");
}

void selectUnit::update() {
    jxtest::note("selectUnit::update");
}

int32_t hoverHandle = 0;

void selectUnit::clearFrameFlags() {
    jxtest::note("selectUnit::clearFrameFlags");
}

namespace fakes::world {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
    hoverHandle = 0;
}

namespace {
jxtest::Reset registered("fakes::world", reset);
} // namespace

} // namespace fakes::world
