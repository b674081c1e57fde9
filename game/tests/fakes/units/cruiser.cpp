// Fake of the cruiser's pointer order (units/cruiser.h): journaled with the position. It goes when
// "Units IV: the armoured personnel carrier, the disrupter and shock vehicle with their waves, the
// mobile radar, the warships" lands.
#include "units/cruiser.h"

#include "tests/support/journal.h"

#include <cstdio>

#include "oxlockstep.h"

void cruiser::sendPositionOrder(const objpos& position) {
    char line[96];
    std::snprintf(line, sizeof line, "cruiser::sendPositionOrder %g,%g", double(position.x),
                  double(position.z));
    jxtest::note(line);
}
