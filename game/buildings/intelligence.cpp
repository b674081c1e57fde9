// intelligence: the frame's construction, update and saved form; no fields of its own.
#include "buildings/intelligence.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Sets up a cargo building whose update, saving and choice of passengers are all done by the
// shared building frame, with a state table that has no GS_WORK handler of its own.
poNDynCreate::factory<intelligence> factory("intelligence");

} // namespace

const commandObj::stateHandler intelligence::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry,
    buildingFrame::kUnloadEntry};

intelligence::intelligence(const objpos& at, player* newOwner)
    : cargoBuilding(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
    // The capacities come from the catalogue, which must hold a row for kType because the result
    // is dereferenced directly.
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
}

void intelligence::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<cargoBuilding>(*this, archive, loading);
}

int intelligence::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

bool intelligence::canCarry(game_object* object) {
    return buildingFrame::isFriendlyRobot(*this, object);
}
