// robotf: the frame's factory: manufacture through the building's queue, the door set-up, the
// computer player's notice when work starts.
#include "buildings/ROBOTF.h"

#include "buildings/buildingframe.h"
#include "world/door.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<robotf> factory("robotf");

} // namespace

const commandObj::stateHandler robotf::kStates[kStateCount] = {
    buildingFrame::kManufactureEntry, buildingFrame::kDyingEntry, buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

robotf::robotf(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    restoreAfterLoad();
}

void robotf::restoreAfterLoad() {
    if (doors)
        doors->openAngle = -90.0f;
}

void robotf::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int robotf::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

void robotf::applyPendingState() {
    buildingFrame::takePendingStateAnnouncingFactory(*this);
}
