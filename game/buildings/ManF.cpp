// manF: the frame's plain structure made from a facility part; the world object keeps the part
// type beside the facility's.
#include "buildings/ManF.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<manF> factory("manF");

} // namespace

// A facility has no passengers: no unload entry.
const commandObj::stateHandler manF::kStates[kStateCount] = {buildingFrame::kDyingEntry,
                                                             buildingFrame::kDieEntry};

manF::manF(const objpos& at, player* newOwner, int32_t partType)
    : building(partType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
}

void manF::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int manF::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
