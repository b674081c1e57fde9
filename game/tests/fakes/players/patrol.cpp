// Fake of the patrol paths (players/patrol.h) until the players land: the reader steps over the
// block; both calls are journaled.
#include "players/patrol.h"

#include "oxscript.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

bool patrolPath::readLevelScript(oxCScript* script) {
    jxtest::note("patrolPath::readLevelScript");
    return script->stepOverParameterList();
}

void patrolPath::resolveUnits() {
    jxtest::note("patrolPath::resolveUnits");
}
