// interrogation: the frame's construction, update and saved form; no fields of its own.
#include "buildings/interrogation.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Builds a cargo structure on the shared building frame, which does its updates, saving and
// passenger test; the class adds only its type number and state table.
poNDynCreate::factory<interrogation> factory("interrogation");

} // namespace

const commandObj::stateHandler interrogation::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry,
    buildingFrame::kUnloadEntry};

interrogation::interrogation(const objpos& at, player* newOwner)
    : cargoBuilding(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
    // This needs a catalogue row for kType, since the pointer is dereferenced without a test; the
    // row supplies the capacities.
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
}

void interrogation::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<cargoBuilding>(*this, archive, loading);
}

int interrogation::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

bool interrogation::canCarry(game_object* object) {
    return buildingFrame::isFriendlyRobot(*this, object);
}
