// Fake of the cruiser's pointer order (units/cruiser.h): journaled with the position; the units'
// fakes' control state lives here. It goes when
// "Units IV: the armoured personnel carrier, the disrupter and shock vehicle with their waves, the
// mobile radar, the warships" lands.
#include "units/cruiser.h"

#include "tests/fakes/units/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <cstdio>

#include "oxlockstep.h"

void cruiser::sendPositionOrder(const objpos& position) {
    char line[96];
    std::snprintf(line, sizeof line, "cruiser::sendPositionOrder %g,%g", double(position.x),
                  double(position.z));
    jxtest::note(line);
}

namespace fakes::units {

State& state() {
    static State s;
    return s;
}

namespace {
jxtest::Reset registered("fakes::units", [] { state() = State(); });
} // namespace

} // namespace fakes::units
