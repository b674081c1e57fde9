// bunker: the cargo frame with the garrison's ownership rule.
#include "buildings/bunker.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<bunker> factory("bunker");

} // namespace

// buildingFrame::update looks up the current state here. GS_WORK has no entry, so a bunker at work
// runs no state handler.
const commandObj::stateHandler bunker::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kUnloadEntry, buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry, buildingFrame::kAttackEntry};

bunker::bunker(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
    setState(GS_WORK, "bunker", __LINE__);
    setPositionFrom(at);
    buildingFrame::joinLiveList(*this);
    // The row is dereferenced without a test, so the catalogue must keep a row for type 46.
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
}

void bunker::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<cargoBuilding>(*this, archive, loading);
}

int bunker::update() {
    // Passing garrisonWork settles the ownership before the base step and the unload or attack
    // handler run.
    return buildingFrame::update(*this, kStates, kStateCount, buildingFrame::garrisonWork(*this));
}
