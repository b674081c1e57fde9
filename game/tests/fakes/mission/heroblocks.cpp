// Fake of the hero actions' notice (sob::notifyHeroAlightBlocks, world/sob.h; mission/
// heroblocks.h) until "Link: the mission factories with the player, count, time, variable and
// named-object conditions and the variable, timing, object, unit and hero actions; saved games;
// the program jx" lands: calls go to the journal.
#include "mission/heroblocks.h"

#include "tests/support/journal.h"
#include "world/sob.h"

#include <string>

#include "oxlockstep.h"

void sob::notifyHeroAlightBlocks() {
    jxtest::note("sob::notifyHeroAlightBlocks " + std::to_string(handleRecord.handle));
}
