// refinery: the frame's construction, update and saved form; no fields of its own.
#include "buildings/refinery.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Registers the building under its name and leaves construction, saving and updating to the shared
// building frame, supplying only the type number and a three-entry state table.
poNDynCreate::factory<refinery> factory("refinery");

} // namespace

// An entry added here needs kStateCount raised with it, because the frame receives that count
// beside the table.
const commandObj::stateHandler refinery::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry};

refinery::refinery(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
}

void refinery::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int refinery::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
