// Fake of the explosives expert's pointer orders (units/exexpert.h): journaled with the position
// or the object's handle. It goes when "Units II: walls and the placement preview, the combat
// robots, the engineer, the explosives expert, the spy" lands.
#include "units/exexpert.h"

#include "tests/support/journal.h"

#include <cstdio>

#include "oxlockstep.h"

void exexpert::sendPositionOrder(const objpos& position) {
    char line[96];
    std::snprintf(line, sizeof line, "exexpert::sendPositionOrder %g,%g", double(position.x),
                  double(position.z));
    jxtest::note(line);
}

void exexpert::sendObjectOrder(commandObj* object) {
    jxtest::note("exexpert::sendObjectOrder " +
                 std::to_string(object ? object->handleRecord.handle : 0));
}
