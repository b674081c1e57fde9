// The battle counters and the battle intensity that the music follows.
#include "players/battlestats.h"

#include "audio/music.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "world/gameobject.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {

// Attacks counted on each player's cBattleStats during a frame become one slowly decaying
// intensity, and the music is asked to change when the level drawn from it changes. countAttack
// fills the counters; updateIntensity then reads the local player's and clears those of player
// slots 0 to 8, so an attack counted after it goes into the next update. The intensity and the
// last level sent belong to no instance: the whole program shares one of each.
poNDynCreate::factory<cBattleStats> battleStatsFactory("cBattleStats");

int32_t intensity = 0;
int32_t lastMusicLevel = -1;

constexpr int32_t kFlagType = 138;

bool isBuildingOrFlag(int32_t type) {
    return (type >= 32 && type <= 70) || type == kFlagType;
}

cBattleStats* statsOf(const game_object* object) {
    return object && object->owner ? object->owner->getBattleStats() : nullptr;
}

} // namespace

int32_t cBattleStats::classCounter = 0;

cBattleStats::cBattleStats() {
    classCounter = 0;
}

// Deleting any player's stats zeroes the shared intensity but leaves lastMusicLevel, so the next
// update sends a request only if its level differs.
cBattleStats::~cBattleStats() {
    intensity = 0;
}

void cBattleStats::clear() {
    attacksMade = unitAttacksSuffered = buildingAttacksSuffered = 0;
}

void cBattleStats::countAttack(game_object* attacker, game_object* target) {
    if (!target)
        return;
    const int32_t frame = gameClock.getFrameCount();
    // The stamp sits on the target, so a second attacker of it in the same frame counts for
    // neither side.
    if (target->battleCountFrame == frame)
        return;
    target->battleCountFrame = frame;
    if (cBattleStats* made = statsOf(attacker))
        ++made->attacksMade;
    if (cBattleStats* suffered = statsOf(target))
        ++(isBuildingOrFlag(target->objType) ? suffered->buildingAttacksSuffered
                                             : suffered->unitAttacksSuffered);
}

void cBattleStats::updateIntensity() {
    const cBattleStats* local = getLocalPlayer() ? getLocalPlayer()->getBattleStats() : nullptr;
    const int32_t c = local ? local->attacksMade + 2 * local->unitAttacksSuffered +
                                  4 * local->buildingAttacksSuffered
                            : 0;
    // With c = 0 the intensity falls by 1, c of 2 or 3 holds it and c = 6 adds 2: from 31 it
    // reaches 33, which is level 3. A large c lifts it at once.
    intensity = std::max({c, intensity + c / 2 - 1, 0});
    int32_t level = 2;
    if (intensity >= kMaxIntensity) {
        intensity = kMaxIntensity;
        level = 4;
    } else if (intensity > 32) {
        level = 3;
    }
    if (level != lastMusicLevel) {
        musicPlayer::requestCondition(level - 1);
        lastMusicLevel = level;
    }
    for (int32_t i = 0; i < 9; ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (cBattleStats* stats = p ? p->getBattleStats() : nullptr)
            stats->clear();
    }
    classCounter = 0;
}

int32_t cBattleStats::getIntensity() {
    return intensity;
}

int32_t cBattleStats::getMusicLevel() {
    return lastMusicLevel;
}

void cBattleStats::resetIntensity() {
    intensity = 0;
    // No level equals -1, so the next update is certain to send a request.
    lastMusicLevel = -1;
}

void cBattleStats::serialize(poCArchive& archive, bool loading) {
    if (archive._isFirstSerialize("cBattleStats"))
        archive.serialize(classCounter, loading);
    archive.serialize(attacksMade, loading);
    archive.serialize(unitAttacksSuffered, loading);
}
