// converter2: the frame's construction, update and saved form; no fields of its own.
#include "buildings/convert2.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Ties a building to the shared frame: the constructor starts its work, each update runs the frame
// over the state table, and saving goes through the plain building form.
poNDynCreate::factory<converter2> factory("converter2");

} // namespace

// update passes kStateCount along with this table, so both change together.
const commandObj::stateHandler converter2::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry};

converter2::converter2(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
}

void converter2::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int converter2::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
