// trDebris: the frame's construction, update and saved form; no fields of its own.
#include "buildings/transportDebris.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Builds, saves and updates a wreck with the shared buildingFrame code, keeping no state of its
// own between those calls.
poNDynCreate::factory<trDebris> factory("trDebris");

} // namespace

// Only the dying and die entries are listed, unlike the four-entry tables of walls and towers, so
// no manufacture or build handler is offered.
const commandObj::stateHandler trDebris::kStates[kStateCount] = {buildingFrame::kDyingEntry,
                                                                 buildingFrame::kDieEntry};

trDebris::trDebris(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
}

void trDebris::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int trDebris::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
