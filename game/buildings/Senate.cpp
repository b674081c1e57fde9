// senate: the frame's construction, update and saved form; no fields of its own.
#include "buildings/Senate.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Leaves the building's working life to buildingFrame: the constructor starts work and then sets
// the capacities from the catalogue row of its type, and update runs the three kStates entries.
poNDynCreate::factory<senate> factory("senate");

} // namespace

const commandObj::stateHandler senate::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kUnloadEntry};

senate::senate(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
    // The row for kType must exist: the result is dereferenced unchecked.
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
}

void senate::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<cargoBuilding>(*this, archive, loading);
}

int senate::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
