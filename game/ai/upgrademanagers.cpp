// The upgrade manager and the upgrade-to-level manager: when a computer player asks for the
// upgrade of its command centre.
#include "ai/upgrademanagers.h"

#include "ai/resourcemanager.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/comtimer.h"
#include "world/objindex.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

constexpr int32_t kCommandCentre = 36;

// Objects at namespace scope, so both classes are known by name during static initialisation. The
// archive's factory builds them with the default constructors, and serialize then fills them in.
poNDynCreate::factory<aiUpgradeManager> upgradeFactory("aiUpgradeManager");
poNDynCreate::factory<aiUpgradeToLevelManager> toLevelFactory("aiUpgradeToLevelManager");

aiBoltOnManager* makeUpgradeManager(aiBoltOnManagerManager* owner) {
    return new aiUpgradeManager(owner);
}
aiBoltOnManager* makeUpgradeToLevelManager(aiBoltOnManagerManager* owner) {
    return new aiUpgradeToLevelManager(owner);
}
aiBoltOnManagerManager::registration upgradeClass(aiBoltOnManager::kUpgrade, makeUpgradeManager);
aiBoltOnManagerManager::registration toLevelClass(aiBoltOnManager::kUpgradeToLevel,
                                                  makeUpgradeToLevelManager);

// The command-centre upgrade is wanted once: asks for it unless it already is.
bool askForUpgrade(player* p) {
    aiResourceManager* resources = p ? p->getResourceManager() : nullptr;
    // False covers three cases: no player, no resource manager, or an upgrade already wanted.
    // Callers can therefore ask on every pass and trace only a request that was really made.
    if (!resources || resources->isCommandCentreUpgradeWanted())
        return false;
    resources->requestUpgrade(kCommandCentre);
    return true;
}

void traceStarted(const aiBoltOnManager& m, int32_t ms) {
    trace("%s started, %d millisecs", m.getName(), int(ms));
}

} // namespace

// ---- aiUpgradeManager ---------------------------------------------------------------------------

aiUpgradeManager::aiUpgradeManager() = default;

aiUpgradeManager::aiUpgradeManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kUpgrade) {}

void aiUpgradeManager::restartTimer() {
    startTimer(1000);
}

void aiUpgradeManager::setParameter(int32_t index, int32_t value) {
    if (index == 0) {
        periodMs = periodFromSeconds(value);
        traceStarted(*this, periodMs);
        // The first pass comes after one second whatever the period; process then re-arms with
        // periodMs.
        startTimer(1000);
        return;
    }
    // Indices 1 to kLevels fill levelDelay[0] onwards, so the setting with index 2 applies while
    // the player is at level 2.
    if (index < 1 || index > kLevels)
        return;
    // The two response codes are stored unchanged because process and answerOthers compare against
    // them; any other value is seconds and is converted to milliseconds.
    const bool code = value == kRespondToUpgrade || value == kRespondToLead;
    levelDelay[index - 1] = code ? value : secondsToMs(value);
}

void aiUpgradeManager::process(player* p) {
    // Re-armed before any return, so a pass that ends early still leads to another one. The
    // suspend calls below must come after this.
    startTimer(periodMs);
    if (!p)
        return;
    const int32_t level = p->getTechLevel();
    if (level >= objectInfo::getMaxTechLevel()) {
        suspend();
        return;
    }
    // True once for each newly reached level. Testing for a positive level first keeps a negative
    // one from turning into a huge unsigned number.
    if (level > 0 && uint32_t(level) > lastLevel) {
        // A countdown left from the previous level must not trigger a request for this one.
        countdown.clear();
        if (level <= kLevels) {
            const int32_t delay = levelDelay[level - 1];
            if (delay >= 0)
                countdown.start(delay);
            // Kept even when negative: no countdown starts then, and answerOthers reads the value
            // to choose its reaction.
            currentDelay = delay;
        } else if (level == kLevels + 1) {
            suspend();
        }
        lastLevel = uint32_t(level);
    }
    if (countdown.hasExpired() && currentDelay >= 0) {
        // If the request is refused, the pass goes on to answerOthers.
        if (askForUpgrade(p)) {
            trace("aiUpgradeManager::process - upgrade requested (timed) level %d", int(level + 1));
            return;
        }
    }
    answerOthers(p, uint32_t(level));
}

// Reacts to the other players according to currentDelay: to an upgrade under way, to a higher
// level, or by starting a countdown that process later acts on. Slot 0 is not looked at.
void aiUpgradeManager::answerOthers(player* p, uint32_t level) {
    const int32_t players = cJxGamePlayers::getNumPlayers();
    for (int32_t slot = 1; slot < players; ++slot) {
        player* other = cJxGamePlayers::getPlayer(slot);
        if (!other || other == p)
            continue;
        commandObj* centre = obj_index_list::getObject(other->getCommandCentreHandle());
        // A player whose command centre is not found is passed over, even with a higher level.
        if (!centre)
            continue;
        const int32_t theirs = other->getTechLevel();
        const bool upgrading = centre->timer && centre->timer->kind == commandObjTimer::kUpgrade;
        const bool ahead = theirs > int32_t(level);
        // With this player at level 2, a rival upgrading from level 2 counts for
        // kRespondToUpgrade, but one upgrading from level 1 does not. kRespondToLead needs a rival
        // already at level 3.
        if ((upgrading && theirs >= int32_t(level) && currentDelay == kRespondToUpgrade) ||
            (ahead && currentDelay == kRespondToLead)) {
            if (askForUpgrade(p))
                trace("aiUpgradeManager::process - upgrade requested (response)");
        } else if (ahead && currentDelay < kRespondToLead) {
            // A value below kRespondToLead holds a delay that waits for a rival to get ahead. For
            // instance, -60000 becomes 60000 and starts a one-minute countdown; being positive
            // now, it passes the test in process once the time is up.
            currentDelay = -currentDelay;
            countdown.start(currentDelay);
        }
    }
}

void aiUpgradeManager::serialize(poCArchive& archive, bool loading) {
    // The same calls save and load, so their order is the stored layout and must stay the same for
    // both directions.
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(countdown, loading);
    for (int32_t& delay : levelDelay)
        archive.serialize(delay, loading);
    archive.serialize(lastLevel, loading);
    archive.serialize(currentDelay, loading);
    archive.serialize(periodMs, loading);
    // process hands periodMs straight to startTimer, so a loaded period of zero or less is refused
    // here.
    if (loading && !archive.isFailed() && (typeId != kUpgrade || periodMs <= 0))
        archive.fail("aiUpgradeManager: type id %d, period %d ms", int(typeId), int(periodMs));
}

// ---- aiUpgradeToLevelManager --------------------------------------------------------------------

aiUpgradeToLevelManager::aiUpgradeToLevelManager() = default;

aiUpgradeToLevelManager::aiUpgradeToLevelManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kUpgradeToLevel) {}

void aiUpgradeToLevelManager::restartTimer() {
    startTimer(1000);
}

void aiUpgradeToLevelManager::setParameter(int32_t index, int32_t value) {
    if (index == 0) {
        periodMs = periodFromSeconds(value);
        traceStarted(*this, periodMs);
        startTimer(1000);
    } else if (index == 1) {
        targetLevel = uint32_t(value);
    }
}

void aiUpgradeToLevelManager::process(player* p) {
    // Falls back to one second while no positive period is set.
    startTimer(periodMs > 0 ? periodMs : 1000);
    if (!p)
        return;
    const int32_t level = p->getTechLevel();
    // Without the sign test, level -1 would convert to 4294967295 and count as having reached the
    // target.
    if (level >= 0 && uint32_t(level) >= targetLevel) {
        suspend();
        return;
    }
    if (askForUpgrade(p))
        trace("aiUpgradeManager::process - upgrade requested (timed) level %d", int(level + 1));
}

void aiUpgradeToLevelManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(targetLevel, loading);
    archive.serialize(periodMs, loading);
    if (loading && !archive.isFailed() && typeId != kUpgradeToLevel)
        archive.fail("aiUpgradeToLevelManager: type id %d", int(typeId));
}
