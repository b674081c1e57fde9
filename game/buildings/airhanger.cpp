// airhanger: the frame's factory: manufacture through the building's queue, the door set-up, the
// computer player's notice when work starts.
#include "buildings/airhanger.h"

#include "buildings/buildingframe.h"
#include "world/door.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Runs a factory building through buildingFrame: the constructor starts work and sets up the
// doors, update steps the four kStates entries, and applyPendingState takes the frame's announcing
// form.
poNDynCreate::factory<airhanger> factory("airhanger");

} // namespace

const commandObj::stateHandler airhanger::kStates[kStateCount] = {
    buildingFrame::kManufactureEntry, buildingFrame::kDyingEntry, buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

airhanger::airhanger(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    restoreAfterLoad();
}

// The constructor calls this too, after startWork, so a new building gets the same door time; one
// without doors is left alone.
void airhanger::restoreAfterLoad() {
    if (doors)
        doors->duration = 2.5f;
}

void airhanger::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int airhanger::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

void airhanger::applyPendingState() {
    buildingFrame::takePendingStateAnnouncingFactory(*this);
}
