// vault: the frame's construction, update and saved form; no fields of its own.
#include "buildings/Vault.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Joins a cargo building to buildingFrame, which starts its work, sets its capacities from the
// catalogue, steps it through the kStates entries and archives it as a plain cargoBuilding.
poNDynCreate::factory<vault> factory("vault");

} // namespace

const commandObj::stateHandler vault::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kUnloadEntry};

vault::vault(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
    // The catalogue must have a row for kType, since the pointer is used unchecked.
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
}

void vault::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<cargoBuilding>(*this, archive, loading);
}

int vault::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
