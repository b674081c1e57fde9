// mine2: the frame's plain building with its saved countdown.
#include "buildings/mine2.h"

#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Runs a plain building on the shared frame, with handlers for dying, death and construction, and
// saves one number beside the base fields.
poNDynCreate::factory<mine2> factory("mine2");

constexpr int32_t kFirstCountdown = 100;

} // namespace

const commandObj::stateHandler mine2::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry};

mine2::mine2(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    countdown = kFirstCountdown;
}

void mine2::serialize(poCArchive& archive, bool loading) {
    // The base fields come before the countdown, and loading must read them in the same order.
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    archive.serialize(countdown, loading);
    // The look-ups run only after a complete read.
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}

int mine2::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}
