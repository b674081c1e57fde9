// A computer player's real recon manager for a test: made with the player's manager list when it
// has none, its grid laid over the map as its first run lays it, and sightings planted in the
// cells of their positions.
#pragma once

#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "players/player.h"
#include "players/territory.h"
#include "world/objpos.h"

#include <cstdint>

namespace jxtest {

inline aiReconManager* giveRecon(player* p) {
    if (!p->getBoltOns())
        p->setBoltOns(new aiBoltOnManagerManager);
    aiReconManager* recon = p->getBoltOns()->getReconManager();
    if (!recon)
        recon =
            static_cast<aiReconManager*>(p->getBoltOns()->addBoltOn(aiBoltOnManager::kRecon, 0, 0));
    const oxCBox2d box = territory::groundBox();
    recon->cellWidth = (box.getMax().x - box.getMin().x) / float(recon->gridRows);
    recon->cellDepth = (box.getMax().y - box.getMin().y) / float(recon->gridColumns);
    return recon;
}

// The sighting, in its cell; null (nothing planted) for a position off the map.
inline reconDataStruct* plantSighting(aiReconManager* recon, int32_t type, int32_t handle,
                                      const objpos& at, int32_t owner = 1, uint32_t seenAt = 0) {
    int32_t row = 0, column = 0;
    if (!recon->cellOf(at, row, column))
        return nullptr;
    auto* s = new reconDataStruct{type, handle, at, owner, seenAt};
    recon->sightingGrid[row * recon->gridColumns + column].add(s);
    ++recon->sightingCount;
    return s;
}

inline void clearSightings(aiReconManager* recon) {
    for (oxCList<reconDataStruct*>& cell : recon->sightingGrid) {
        for (int i = 0; i < cell.count; ++i)
            delete cell[i];
        cell.count = 0;
    }
    recon->sightingCount = 0;
}

} // namespace jxtest
