// store1: the frame's construction, update and saved form; no fields of its own.
#include "buildings/store1.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<store1> factory("store1");

} // namespace

const commandObj::stateHandler store1::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry};

store1::store1(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
}

void store1::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int store1::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
