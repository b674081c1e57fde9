// powCamp: the frame's construction, update and saved form; no fields of its own.
#include "buildings/powCamp.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Registers the class for loading by name and leaves construction, saving and the frame's update
// to buildingFrame, supplying only the state table.
poNDynCreate::factory<powCamp> factory("powCamp");

} // namespace

// update() gets the table together with kStateCount, so the entries must match that count; missing
// ones would be zero.
const commandObj::stateHandler powCamp::kStates[kStateCount] = {buildingFrame::kDyingEntry,
                                                                buildingFrame::kDieEntry};

powCamp::powCamp(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
}

void powCamp::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int powCamp::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
