// mine1: the frame's plain building with its extraction countdown.
#include "buildings/mine1.h"

#include "buildings/buildingframe.h"
#include "catalogue/objinfo.h"
#include "players/player.h"

#include "poDynCreate.h"

#include <algorithm>
#include <cstdint>

#include "oxlockstep.h"

namespace {

// Counts updates in the work state and pays the owner whenever the count runs out, then starts
// again from the type's extraction rate.
poNDynCreate::factory<mine1> factory("mine1");

int32_t extractionRate(objectInfo* info) {
    // The unsigned rate is capped at INT32_MAX so that the cast cannot turn it negative.
    return info ? int32_t(std::min<uint32_t>(info->getExtractionRate(), INT32_MAX)) : 0;
}

} // namespace

const commandObj::stateHandler mine1::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&mine1::extractStep), GS_WORK},
    buildingFrame::kDyingEntry,
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

mine1::mine1(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    countdown = extractionRate(info);
}

void mine1::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    archive.serialize(countdown, loading);
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}

int mine1::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

int mine1::extractStep() {
    const int32_t was = countdown;
    countdown = was - 1;
    // With a rate of 3 the calls see 3, 2 and 1, and the third pays. A rate of 0 or 1 pays at
    // every call.
    if (was > 1)
        return 0;
    // Without an owner the payment is skipped, but the countdown still restarts.
    if (owner && info)
        owner->credits.add(float(info->getExtractionAmount()));
    countdown = extractionRate(info);
    return 0;
}
