// Fake of the patrol paths (players/patrol.h) until the players land: the reader steps over the
// block; both calls are journaled.
#include "players/patrol.h"

#include "oxscript.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

bool patrolPath::readLevelScript(oxCScript* script) {
    jxtest::note("patrolPath::readLevelScript");
    return script->stepOverParameterList();
}

void patrolPath::resolveUnits() {
    jxtest::note("patrolPath::resolveUnits");
}

namespace {
poNDynCreate::factory<unitPatrolPath> linkFactory("unitPatrolPath");
} // namespace

void unitPatrolPath::serialize(poCArchive&, bool) {}

void unitPatrolPath::removeUnit(int32_t handle) {
    jxtest::note("unitPatrolPath::removeUnit " + std::to_string(handle));
}
