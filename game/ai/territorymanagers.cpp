// The territory attack and start-up managers: flag captures chosen by the territory filters.
#include "ai/territorymanagers.h"

#include "ai/resourcemanager.h"
#include "ai/skirmish.h"
#include "ai/terrcondition.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/tflag.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdio>

#include "oxlockstep.h"

namespace {

// The shared iterators the chains run over.
constexpr int kNotMyTerritories = 2;
// These numbers are passed to terrIterator::get through find, so they must stay in step with its
// numbering.
constexpr int kUnownedTerritories = 3;
constexpr int kNotMyOwnedTerritories = 5;
// A flag capture as the territory managers ask for it.
constexpr int32_t kCaptureParameter = -2;

// Each class is registered twice: here under its class name, and further down under its bolt-on
// type number with a function that passes the owner to the constructor.
poNDynCreate::factory<aiTerritoryAttackManager> attackFactory("aiTerritoryAttackManager");
poNDynCreate::factory<aiTerritoryStartupManager> startupFactory("aiTerritoryStartupManager");

aiBoltOnManager* makeAttackManager(aiBoltOnManagerManager* owner) {
    return new aiTerritoryAttackManager(owner);
}
aiBoltOnManager* makeStartupManager(aiBoltOnManagerManager* owner) {
    return new aiTerritoryStartupManager(owner);
}
aiBoltOnManagerManager::registration attackClass(aiBoltOnManager::kTerritoryAttack,
                                                 makeAttackManager);
aiBoltOnManagerManager::registration startupClass(aiBoltOnManager::kTerritoryStartup,
                                                  makeStartupManager);

void traceStarted(const aiBoltOnManager& m, int32_t ms) {
    char text[128];
    std::snprintf(text, sizeof text, "%s started, %d millisecs", m.getName(), int(ms));
    trace("%s", text);
}

// The chain's territory, the chain deleted; null when none passes.
territory* runChain(terrConditionList& chain, int iterator, player* p) {
    // The chain has no destructor that frees its conditions, so each chain built here must end in
    // this call. The territory found does not belong to the chain and outlives it.
    territory* found = chain.find(iterator, p);
    chain.deleteAll();
    chain.clear();
    return found;
}

// The nearest-flag filter when the player's command centre stands, then the picker.
void endChain(terrConditionList& chain, player* p) {
    // A maximum of 0 means no distance limit, so the picker gets the flag nearest to the centre.
    // Without a centre it takes the first territory in the order the chain delivers. The player
    // must not be null.
    if (commandObj* centre = obj_index_list::getObject(p->getCommandCentreHandle()))
        chain.add(new tcNearestFlag(0, centre));
    chain.add(new tcGetFromList(0));
}

// Asks for the capture of the territory's flag; the index of the territory that holds it.
int requestCapture(player* p, territory* t) {
    // The request names the territory's own flag, not the one that currently rules it. The player
    // must have a resource manager, which both process methods check first; the returned index
    // only feeds the trace.
    terrFlag* flag = t->homeFlag;
    if (!flag)
        return -1;
    p->getResourceManager()->requestCaptureFlag(flag, kCaptureParameter);
    return territory::findAt(flag->position);
}

} // namespace

// ---- aiTerritoryAttackManager ---------------------------------------------------------------

aiTerritoryAttackManager::aiTerritoryAttackManager() = default;

aiTerritoryAttackManager::aiTerritoryAttackManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kTerritoryAttack) {}

void aiTerritoryAttackManager::restartTimer() {
    startTimer(1000);
}

void aiTerritoryAttackManager::setParameter(int32_t index, int32_t value) {
    if (index == 0) {
        periodMs = periodFromSeconds(value);
        traceStarted(*this, periodMs);
    } else if (index == 1) {
        count = value;
    } else if (index == 2) {
        enemyOnly = value != 0;
    }
}

void aiTerritoryAttackManager::process(player* p) {
    if (p && p->getResourceManager()) {
        // Each round builds a fresh chain, because runChain deletes the old one and the picker's
        // counter is used up. Narrowing steps skip a territory whose ruling flag is already
        // wanted, so a recorded request can steer the next round to another territory.
        for (int32_t i = 0; i < count; ++i) {
            terrConditionList chain;
            chain.add(new tcAdjacentMyFlag());
            chain.add(new tcLeastDefended(0));
            endChain(chain, p);
            territory* t =
                runChain(chain, enemyOnly ? kNotMyOwnedTerritories : kNotMyTerritories, p);
            if (!t)
                break;
            // The request is made while the trace's argument is evaluated, so removing this line
            // would also remove the capture.
            trace("aiTerritoryAttackManager::process() - flag grab requested - terr %d",
                  requestCapture(p, t));
        }
    }
    // The timer is restarted even when nothing was requested or the player is missing; a period
    // that is not positive falls back to one second.
    startTimer(periodMs > 0 ? periodMs : 1000);
}

void aiTerritoryAttackManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    // Loading and saving share this sequence, so the order of the fields is the archive's format
    // and must not change on its own.
    archive.serialize(count, loading);
    archive.serialize(periodMs, loading);
    archive.serialize(enemyOnly, loading);
    if (loading && !archive.isFailed() && typeId != kTerritoryAttack)
        archive.fail("aiTerritoryAttackManager: type id %d", int(typeId));
}

// ---- aiTerritoryStartupManager --------------------------------------------------------------

aiTerritoryStartupManager::aiTerritoryStartupManager() = default;

aiTerritoryStartupManager::aiTerritoryStartupManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kTerritoryStartup) {}

void aiTerritoryStartupManager::restartTimer() {
    startTimer(1000);
}

void aiTerritoryStartupManager::setParameter(int32_t index, int32_t value) {
    switch (index) {
    case 0:
        threshold = value;
        break;
    case 1:
        lateCount = value;
        break;
    case 2:
        lateGap = secondsToMs(value);
        break;
    case 3:
        periodMs = periodFromSeconds(value);
        traceStarted(*this, periodMs);
        break;
    default:
        break;
    }
}

bool aiTerritoryStartupManager::belowThreshold(int32_t share, int32_t total) const {
    // An even total compares strictly, an odd one includes equality. With 4 of 8 the share is 50
    // and a threshold of 50 is reached; with 3 of 7 it is cut to 42 and still counts as below a
    // threshold of 42.
    return total % 2 == 0 ? share < threshold : share <= threshold;
}

void aiTerritoryStartupManager::capturePass(player* p) {
    // The chains go from most to least preferred: unowned land next to the player's own, then any
    // unowned land, then any land that is not the player's. The first hit ends the pass, so a pass
    // makes at most one request.
    for (int chainNumber = 0; chainNumber < 3; ++chainNumber) {
        terrConditionList chain;
        if (chainNumber == 0)
            chain.add(new tcAdjacentMyFlag());
        endChain(chain, p);
        territory* t =
            runChain(chain, chainNumber < 2 ? kUnownedTerritories : kNotMyTerritories, p);
        if (t) {
            trace("aiTerritoryManager::process() - flag grab requested - terr %d",
                  requestCapture(p, t));
            return;
        }
    }
}

void aiTerritoryStartupManager::process(player* p) {
    aiResourceManager* resources = p ? p->getResourceManager() : nullptr;
    // Without a territory that counts there is no share to reach.
    const int32_t total = numTerritories;
    // This also keeps the divisions below from dividing by zero.
    if (!resources || total <= 0) {
        startTimer(periodMs > 0 ? periodMs : 1000);
        return;
    }
    const int32_t owned = p->getTerritoryCount();
    const int32_t wanted = resources->getCapturesWanted();
    // Captures already wanted count as if they had succeeded, so the manager does not keep asking
    // while they are under way. With 3 owned, 2 wanted and 10 in total the share is 50.
    const int32_t share = int32_t(double(owned + wanted) / double(total) * 100.0);
    if (belowThreshold(share, total)) {
        capturePass(p);
    } else {
        if (lateCount <= 0)
            return;
        // The late phase looks at owned territories alone: in the example above that is 30, so
        // with a threshold of 50 the manager waits until the requested captures have come in.
        const int32_t ownShare = int32_t(double(owned) / double(total) * 100.0);
        if (belowThreshold(ownShare, total))
            return;
        // The late phase's countdown runs from the first late run on (and again after a
        // clearing), so that the first expiry can arm the manager.
        if (lateTimer.getDuration() == 0) {
            // A duration of 0 marks a countdown that is not running. This run only starts it.
            lateTimer.start(lateGap);
            return;
        }
        if (!lateTimer.hasExpired())
            return;
        lateTimer.clear();
        lateTimer.start(lateGap);
        // The first expiry only arms the manager and the second makes the first late passes, so
        // those come after about two gaps. The flag is not reset here, so later expiries go
        // straight to the passes.
        if (!lateArmed) {
            lateArmed = true;
            return;
        }
        for (int32_t i = 0; i < lateCount; ++i)
            capturePass(p);
    }
    // After the passes a skirmish manager's take delay sets the pace.
    if (const int32_t suggested = suggestedPeriodMs(p, kTerritoryStartup))
        periodMs = suggested;
    startTimer(periodMs > 0 ? periodMs : 1000);
}

void aiTerritoryStartupManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(threshold, loading);
    archive.serialize(lateCount, loading);
    archive.serialize(lateGap, loading);
    // The running countdown and the armed flag are saved too, so a loaded game resumes the late
    // phase where it stood.
    archive.serialize(lateTimer, loading);
    archive.serialize(lateArmed, loading);
    archive.serialize(periodMs, loading);
    if (loading && !archive.isFailed() && typeId != kTerritoryStartup)
        archive.fail("aiTerritoryStartupManager: type id %d", int(typeId));
}
