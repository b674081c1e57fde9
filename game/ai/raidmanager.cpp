// The territory raid manager: one flag capture a run around the base, and the pruning of the
// capture battalions a poor player gathers.
#include "ai/raidmanager.h"

#include "ai/battalion.h"
#include "ai/recon.h"
#include "ai/resourcemanager.h"
#include "ai/skirmish.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/tflag.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdio>

#include "oxlockstep.h"

namespace {

// A flag capture as the territory managers ask for it.
constexpr int32_t kCaptureParameter = -2;
constexpr float kNoDistance = 262144.0f;
constexpr int32_t kNoPriority = 6;
// Without a recon manager nothing is known of a territory: the middle of its scale.
constexpr int32_t kUnknownPriority = 5;

poNDynCreate::factory<aiTerritoryRaidManager> raidFactory("aiTerritoryRaidManager");

aiBoltOnManager* makeRaidManager(aiBoltOnManagerManager* owner) {
    return new aiTerritoryRaidManager(owner);
}
aiBoltOnManagerManager::registration raidClass(aiBoltOnManager::kTerritoryRaid, makeRaidManager);

// What one run reads of the player and the world.
struct raidView {
    player* p;
    aiResourceManager* resources;
    aiReconManager* recon;
    objpos base;

    int32_t priority(int32_t index) const {
        return recon ? recon->getTerritoryPriority(index) : kUnknownPriority;
    }
    float meanPriority(terrFlag* flag) const {
        return recon ? recon->getMeanTerritoryPriority(flag) : float(kUnknownPriority);
    }
    float distance(const terrFlag* flag) const {
        const float dx = flag->position.x - base.x;
        const float dz = flag->position.z - base.z;
        return dx * dx + dz * dz;
    }
    // A neutral or enemy flag not yet wanted.
    bool isTarget(const territory* t) const {
        terrFlag* flag = t->currentFlag;
        if (!flag || resources->isFlagCaptureRequested(flag))
            return false;
        const player* owner = t->getOwner();
        return !owner || owner->getPlayerNumber() == 0 || p->isEnemyOf(owner);
    }
};

bool counts(const territory* t) {
    return t && t->currentFlag && t->currentFlag->shareCount >= 1;
}

// Whether a territory before the index in the table shares the index's flag.
bool flagSeenBefore(int32_t index) {
    for (int32_t i = 0; i < index; ++i)
        if (territories[i] && territories[i]->currentFlag == territories[index]->currentFlag)
            return true;
    return false;
}

// The player's CAPTURE battalion aimed at the flag.
battalion* captureBattalionOf(player* p, terrFlag* flag) {
    return p->findBattalion(AP_ACTION_CAPTURE, AP_CTYPE_FLAG, flag);
}

void dropCapture(const raidView& view, battalion* b, terrFlag* flag) {
    view.p->removeBattalion(b, false);
    if (view.resources->isFlagCaptureRequested(flag))
        view.resources->withdrawFlagCapture(flag);
}

// Whether the player is not yet able to build each of the types that make far raids worth it:
// it owns one, or its tech level has not reached the type's.
bool wantsFarRaids(const player* p) {
    for (int32_t type : {35, 33, 34})
        if (p->getTypeCount(type) == 0 && p->getTechLevel() >= objectInfo::getTechLevelOf(type))
            return false;
    return true;
}

int32_t waitingTimeMs(const player* p) {
    int32_t ms = p->aiAttackStance == 1 ? 40000 : p->aiAttackStance == 2 ? 50000 : 60000;
    if (campaignDifficulty == 2)
        ms -= 10000;
    return ms;
}

} // namespace

aiTerritoryRaidManager::aiTerritoryRaidManager() = default;

aiTerritoryRaidManager::aiTerritoryRaidManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kTerritoryRaid) {}

void aiTerritoryRaidManager::restartTimer() {
    startTimer(1000);
}

void aiTerritoryRaidManager::setParameter(int32_t index, int32_t value) {
    switch (index) {
    case 0: {
        periodMs = periodFromSeconds(value);
        char text[128];
        std::snprintf(text, sizeof text, "%s started, %d millisecs", getName(), int(periodMs));
        trace("%s", text);
        break;
    }
    case 1:
        mode = value >= 0 && value <= 3 ? value : 0;
        break;
    case 2:
        option = value != 0;
        break;
    case 3:
        setting = value;
        break;
    default:
        break;
    }
}

void aiTerritoryRaidManager::process(player* p) {
    aiResourceManager* resources = p ? p->getResourceManager() : nullptr;
    if (!resources) {
        startTimer(periodMs > 0 ? periodMs : 1000);
        return;
    }
    raidView view{p, resources, p->getBoltOns() ? p->getBoltOns()->getReconManager() : nullptr,
                  objpos(128.0f, 0.0f, 128.0f)};
    if (commandObj* centre = obj_index_list::getObject(p->getCommandCentreHandle()))
        view.base = centre->position;
    const int32_t now = int32_t(gameClock.getTime());

    // The near block: the 3 x 3 grid cells around the base's territory.
    // A level without a territory grid has no near block.
    const int32_t width = territoryGridColumns > 0 ? territoryGridColumns : 1;
    const int32_t home = territoryGridColumns > 0 ? territory::findAt(view.base) : -1;
    const int32_t homeRow = home / width, homeColumn = home % width;
    auto inNearBlock = [&](int32_t index) {
        if (home < 0)
            return false;
        const int32_t row = index / width, column = index % width;
        return row >= homeRow - 1 && row <= homeRow + 1 && column >= homeColumn - 1 &&
               column <= homeColumn + 1;
    };

    int32_t bestPriority = kNoPriority;
    float bestDistance = kNoDistance;
    territory* chosen = nullptr;
    if (home >= 0) {
        const bool graceForGuards = gameType != 1 && now < kGuardedGraceMs;
        for (int32_t row = homeRow - 1; row <= homeRow + 1; ++row)
            for (int32_t column = homeColumn - 1; column <= homeColumn + 1; ++column) {
                if (column < 0 || column >= width || row < 0)
                    continue;
                const int32_t index = row * width + column;
                if (index >= numTerritories || !territories[index])
                    continue;
                territory* t = territories[index];
                if (!view.isTarget(t) || (graceForGuards && t->currentFlag->guardHandle != 0))
                    continue;
                const int32_t priority = view.priority(index);
                const float distance = view.distance(t->currentFlag);
                if (priority < bestPriority ||
                    (priority == bestPriority && distance < bestDistance)) {
                    chosen = t;
                    bestPriority = priority;
                    bestDistance = distance;
                }
            }
    }

    if (chosen) {
        // Captures farther out than the near choice give way to it.
        for (int32_t i = 0; i < numTerritories; ++i) {
            territory* t = territories[i];
            if (!counts(t) || inNearBlock(i) || t == chosen ||
                view.distance(t->currentFlag) <= bestDistance)
                continue;
            battalion* b = captureBattalionOf(p, t->currentFlag);
            if (b && !b->actionQueued)
                dropCapture(view, b, t->currentFlag);
        }
    } else {
        const bool wantFar = wantsFarRaids(p);
        for (int32_t i = 0; i < numTerritories; ++i) {
            territory* t = territories[i];
            if (!t || !view.isTarget(t))
                continue;
            const int32_t priority = view.priority(i);
            const float distance = view.distance(t->currentFlag);
            if ((wantFar && priority < bestPriority) || distance < bestDistance) {
                chosen = t;
                bestPriority = priority;
                bestDistance = distance;
            }
        }

        // The capture battalions still gathering, and the units they want.
        int32_t gathering = 0, wantedUnits = 0;
        battalion* prune = nullptr;
        terrFlag* pruneFlag = nullptr;
        float prunePriority = 0.0f, pruneDistance = 0.0f;
        for (int32_t i = 0; i < numTerritories; ++i) {
            territory* t = territories[i];
            // A flag shared by several territories is counted once, at its first.
            if (!counts(t) || flagSeenBefore(i))
                continue;
            battalion* b = captureBattalionOf(p, t->currentFlag);
            if (!b || b->actionQueued)
                continue;
            ++gathering;
            wantedUnits += b->wantedCount;
            const float mean = view.meanPriority(t->currentFlag);
            const float distance = view.distance(t->currentFlag);
            if (!prune || mean > prunePriority ||
                (mean == prunePriority && distance > pruneDistance)) {
                prune = b;
                pruneFlag = t->currentFlag;
                prunePriority = mean;
                pruneDistance = distance;
            }
        }
        const bool poor = p->getCreditRating() == 0;
        if (gathering > 1 && poor && now - lastRaidTime > waitingTimeMs(p)) {
            dropCapture(view, prune, pruneFlag);
            --gathering;
        }
        if ((gathering >= 1 && poor) || wantedUnits >= kMaxWantedUnits) {
            startTimer(periodMs > 0 ? periodMs : 1000);
            return;
        }
    }

    if (chosen) {
        resources->requestCaptureFlag(chosen->currentFlag, kCaptureParameter);
        lastRaidTime = now;
        trace("aiTerritoryRaidManager::process() - flag grab requested - terr %d",
              territory::indexOf(chosen));
    }
    // A run that did not hold back takes the skirmish manager's take delay as its pace.
    if (const int32_t suggested = suggestedPeriodMs(p, kTerritoryRaid))
        periodMs = suggested;
    startTimer(periodMs > 0 ? periodMs : 1000);
}

void aiTerritoryRaidManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(mode, loading);
    archive.serialize(option, loading);
    archive.serialize(setting, loading);
    archive.serialize(periodMs, loading);
    archive.serialize(lastRaidTime, loading);
    if (loading && !archive.isFailed() && typeId != kTerritoryRaid)
        archive.fail("aiTerritoryRaidManager: type id %d", int(typeId));
}
