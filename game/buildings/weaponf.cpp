// weaponf: the frame's factory: manufacture through the building's queue, the door set-up, the
// computer player's notice when work starts.
#include "buildings/weaponf.h"

#include "buildings/buildingframe.h"
#include "world/door.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<weaponf> factory("weaponf");

} // namespace

const commandObj::stateHandler weaponf::kStates[kStateCount] = {
    buildingFrame::kManufactureEntry, buildingFrame::kDyingEntry, buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

weaponf::weaponf(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    restoreAfterLoad();
}

void weaponf::restoreAfterLoad() {
    if (doors)
        doors->openAngle = 90.0f;
}

void weaponf::serialize(poCArchive& archive, bool loading) {
    // Its restore after load is the door set-up alone, not run again here: the door read with
    // the building keeps the swing it was saved with.
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
}

int weaponf::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

void weaponf::applyPendingState() {
    buildingFrame::takePendingStateAnnouncingFactory(*this);
}
