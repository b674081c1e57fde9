// viperHq: the frame's construction, update and saved form; no fields of its own.
#include "buildings/VipeHQ.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Runs a cargo building through buildingFrame, from the start of work and the catalogue's
// capacities to the kStates update, and lets the frame choose who may board as well.
poNDynCreate::factory<viperHq> factory("viperHq");

} // namespace

const commandObj::stateHandler viperHq::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kUnloadEntry};

viperHq::viperHq(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
    // Needs a catalogue row for kType: the pointer is used unchecked.
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
}

void viperHq::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<cargoBuilding>(*this, archive, loading);
}

int viperHq::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

// The answer depends on this building as well as on the object.
bool viperHq::canCarry(game_object* object) {
    return buildingFrame::isFriendlyRobot(*this, object);
}
