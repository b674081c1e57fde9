// crashHeli: the frame's construction, update and saved form; no fields of its own.
#include "buildings/crashedHeli.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Sets up a building through the shared frame, which starts its work on construction, runs its
// states on update and saves it as a plain building.
poNDynCreate::factory<crashHeli> factory("crashHeli");

} // namespace

// Unlike converter2's table this one has no build entry, only dying and die.
const commandObj::stateHandler crashHeli::kStates[kStateCount] = {buildingFrame::kDyingEntry,
                                                                  buildingFrame::kDieEntry};

crashHeli::crashHeli(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
}

void crashHeli::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int crashHeli::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
