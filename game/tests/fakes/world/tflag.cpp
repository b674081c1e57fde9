// Fake of the territory flag (world/tflag.h) until the flag lands: a flag stands at the centre
// of its box on the cell centre; the upgrade step, the model and the flag list are journaled;
// its busy word, approach position and territory come from the control state.
#include "world/tflag.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "world/objectmap.h"

#include <cmath>
#include <string>

#include "oxlockstep.h"

namespace {

void place(terrFlag& flag, const objpos& at) {
    flag.position = at;
    flag.setPosition(at.x, at.y, at.z);
    if (theObjectMap)
        theObjectMap->move(&flag);
}

} // namespace

void terrFlag::upgradeStep() {
    jxtest::note("terrFlag::upgradeStep");
}

terrFlag::terrFlag(const objpos& min, const objpos& max, player* owner) : commandObj(owner, 138) {
    const float x = std::floor(min.x + (max.x - min.x) * 0.5f) + 0.5f;
    const float z = std::floor(min.z + (max.z - min.z) * 0.5f) + 0.5f;
    place(*this, objpos(x, min.y, z));
    raised = 1;
}

terrFlag::terrFlag(const objpos& at, player* owner) : commandObj(owner, 138) {
    place(*this, at);
}

int terrFlag::executeOrder() {
    jxtest::note("terrFlag::executeOrder");
    return 0;
}

void terrFlag::updateModel() {
    jxtest::note("terrFlag::updateModel " + std::to_string(shareCount));
}

void terrFlag::buildFlagList() {
    jxtest::note("terrFlag::buildFlagList");
}

bool terrFlag::isBusy() {
    jxtest::note("terrFlag::isBusy " + std::to_string(handleRecord.handle));
    return fakes::world::state().busyFlags.count(this) != 0;
}

objpos terrFlag::getApproachPosition(sob*) {
    jxtest::note("terrFlag::getApproachPosition " + std::to_string(handleRecord.handle));
    const float* p = fakes::world::state().flagApproach;
    return objpos(p[0], p[1], p[2]);
}

territory* terrFlag::getTerritory() {
    return fakes::world::state().flagTerritory;
}
