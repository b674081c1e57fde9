// repairbay: the frame's construction, update and saved form; no fields of its own.
#include "buildings/repairbay.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Makes the building creatable by name and passes its construction, saved form and updates to the
// shared building frame, adding only its type number and state table.
poNDynCreate::factory<repairbay> factory("repairbay");

} // namespace

// The frame gets this table with kStateCount, so the number of entries and that constant have to
// change together.
const commandObj::stateHandler repairbay::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry};

repairbay::repairbay(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
}

void repairbay::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int repairbay::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
