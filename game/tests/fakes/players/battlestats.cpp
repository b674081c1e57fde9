// Fake of the battle counters (players/battlestats.h) until the game players table lands: a
// player's counters are made, saved and deleted; nothing counts into them.
#include "players/battlestats.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<cBattleStats> factory("cBattleStats");
} // namespace

int32_t cBattleStats::classCounter = 0;

cBattleStats::cBattleStats() = default;
cBattleStats::~cBattleStats() = default;

void cBattleStats::serialize(poCArchive& archive, bool loading) {
    if (archive._isFirstSerialize("cBattleStats"))
        archive.serialize(classCounter, loading);
    archive.serialize(attacksMade, loading);
    archive.serialize(unitAttacksSuffered, loading);
}
