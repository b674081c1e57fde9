// The skirmish manager: the phases, the waves and the air strike, the hero's duties and the hunt
// of the other heroes, the attack alerts and the air support, and the two decision chains.
#include "ai/skirmish.h"

#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "ai/recon.h"
#include "ai/requestmanager.h"
#include "ai/resourcemanager.h"
#include "ai/resourcetables.h"
#include "ai/transport.h"
#include "buildings/bridge.h"
#include "buildings/researchf.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "gui/lobbysettings.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"

#include "oxrandom.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <vector>

#include "oxlockstep.h"

namespace {

// Object type numbers as objType holds them. Units run from 1 to 31, with ships at 27 to 31, and
// buildings from 32 to 70. The same ranges stand as bare numbers in isBuildingType, factoryOf,
// kGroups and the calls of requestFactory, so a renumbering has to touch those places too.
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kAirSupportLight = 20;
constexpr int32_t kAirSupportHeavy = 21;
constexpr int32_t kAirSupportBomber = 24;
constexpr int32_t kStealthBomber = 25;
constexpr int32_t kFighter = 26;
constexpr int32_t kFirstShip = 27;
constexpr int32_t kLastShip = 31;
constexpr int32_t kWeaponsFactory = 33;
constexpr int32_t kAirFactory = 34;
constexpr int32_t kRobotFactory = 35;
constexpr int32_t kDefenceTower = 40;
constexpr int32_t kBunker = 46;
constexpr int32_t kResearchFacility = 47;
constexpr int32_t kRefinery = 48;
constexpr int32_t kShipyard = 51;
constexpr int32_t kFlag = 138;
constexpr int32_t kStoreSlots = 100;
// The least stay in both phase 1 and phase 2. The infantry sortie borrows it as its own pause,
// less one millisecond.
constexpr uint32_t kPhaseMinimumMs = 60000;
constexpr uint32_t kAttackPhaseMs = 240000;
constexpr uint32_t kWaveGapMs = 30000;
constexpr uint32_t kAlertDecayMs = 30000;
// The share works in both directions: phase 1 needs at least this much of the map to go over to
// the attack, and phase 2 falls back once the share drops below it and the minimum time is over.
constexpr float kTerritoryShare = 0.6f;

poNDynCreate::factory<aiSkirmishManager> skirmishFactory("aiSkirmishManager");

aiBoltOnManager* makeSkirmishManager(aiBoltOnManagerManager* owner) {
    return new aiSkirmishManager(owner);
}
// Ties the maker to kSkirmish, the same kind number that the constructor hands to its base and
// that getSkirmishManager searches for.
aiBoltOnManagerManager::registration skirmishClass(aiBoltOnManager::kSkirmish, makeSkirmishManager);

// The clock is cut to 32 bits, and the stored times are 32 bits as well. Compare them through
// since(), whose unsigned subtraction stays right when the counter wraps: a time of 0xFFFFFF00 and
// a present of 0x100 differ by 512 ms.
uint32_t now() {
    return uint32_t(gameClock.getTime());
}

// More than ms have passed since the time (unsigned 32-bit difference).
bool since(uint32_t then, uint32_t ms) {
    return now() - then > ms;
}

// Gates the behaviour that depends on the game type: the random spread of periods, the forced
// stances, the hero's duties and the hunt, and the target filter of the opening attack.
bool slotGame() {
    return gameType == 0 || gameType == 2;
}

// Handle 0 means no object and is answered without a lookup. Objects are kept by handle across
// frames and resolved here at each use, so a result should not be stored for a later turn.
commandObj* live(int32_t handle) {
    return handle != 0 ? obj_index_list::getObject(handle) : nullptr;
}

int32_t handleOf(const commandObj* o) {
    return o->handleRecord.handle;
}

int32_t techLevelOf(int32_t type) {
    return int32_t(objectInfo::getTechLevelOf(OBJ_TYPE(type)));
}

bool withinTech(const player* p, int32_t type) {
    return p->getTechLevel() >= techLevelOf(type);
}

bool owns(const player* p, int32_t type) {
    return p->findFirstObjectOfType(type) != nullptr;
}

// A store may have empty slots, so its size is only an upper bound and the filled slots have to be
// counted.
int32_t ownedCount(const player* p, int32_t type) {
    int32_t n = 0;
    for (int32_t slot = 0; slot < p->getStoreSize(type); ++slot)
        if (p->getStored(type, slot))
            ++n;
    return n;
}

// Every stored object of the type, in store order.
std::vector<commandObj*> storeOf(const player* p, int32_t type) {
    std::vector<commandObj*> out;
    for (int32_t slot = 0; slot < p->getStoreSize(type); ++slot)
        if (commandObj* o = p->getStored(type, slot))
            out.push_back(o);
    return out;
}

// Item trunc(get(0, n - 0.01)) of n.
int32_t draw(size_t n) {
    // With n = 3 the draw lies between 0 and 2.99 and truncates to 0, 1 or 2. The upper clamp
    // catches a float that rounds up to n when n is large. n must be at least 1, because 0 would
    // give -1 as an index; the callers test for an empty list first.
    const auto at = int32_t(gameRandom.get(0.0f, float(n) - 0.01f));
    return at < 0 ? 0 : (size_t(at) >= n ? int32_t(n) - 1 : at);
}

// A hero-table entry names the object (an empty entry names nothing).
bool isHeroObject(const commandObj* o) {
    const heroInfo* hero = o->heroIndex >= 0 ? heroInfo::get(o->heroIndex) : nullptr;
    return hero && hero->objectHandle != 0;
}

// The hero of a player number 1..8 as a live object (the table holds no other numbers' heroes).
commandObj* heroOf(int32_t number) {
    if (number < 1 || number > 8)
        return nullptr;
    const heroInfo* hero = heroInfo::get(number - 1);
    return hero ? live(hero->objectHandle) : nullptr;
}

bool insideLiveCarrier(const commandObj* unit) {
    return live(unit->carrierHandle) != nullptr || live(unit->inCargo) != nullptr;
}

// A map without territories gives a share of 0, which avoids the division and keeps phase 1 from
// moving on to the attack.
float territoryShare(const player* p) {
    return numTerritories > 0 ? float(p->getTerritoryCount()) / float(numTerritories) : 0.0f;
}

aiReconManager* reconOf(player* p) {
    return p->getBoltOns() ? p->getBoltOns()->getReconManager() : nullptr;
}

// The command centre the recon manager remembers for a player number, when it still stands.
commandObj* rememberedCentre(player* p, int32_t number) {
    // Player numbers index the recon manager's array of nine, so the range is tested before the
    // read. Null covers a missing recon manager, a number out of range, a centre not yet seen and
    // one that is gone; callers treat these alike.
    aiReconManager* recon = reconOf(p);
    if (!recon || number < 0 || number >= 9)
        return nullptr;
    return live(recon->enemyCommandCentre[number]);
}

bool isBuildingType(int32_t type) {
    return type >= 32 && type <= 70;
}

// The argument is the factor for campaign difficulty 2; other difficulties leave the value
// unchanged. The delays pass 0.8 to become shorter, the wave strength passes 1.3 to become
// greater.
float difficultyFactor(float hardest) {
    return campaignDifficulty == 2 ? hardest : 1.0f;
}

bool isBuilding(const commandObj* o) {
    return o->state == GS_BUILD;
}

int32_t queuedOrders(const commandObj* o) {
    return o->orders.count;
}

} // namespace

// ---- life ---------------------------------------------------------------------------------------

aiSkirmishManager::aiSkirmishManager() : alertPosition(0, 0, 0) {}

aiSkirmishManager::aiSkirmishManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kSkirmish), alertPosition(0, 0, 0) {}

void aiSkirmishManager::restartTimer() {
    startTimer(kPeriodMs);
}

// Parameter 0 is the one this manager takes; other indexes are ignored. Turning it off makes the
// three delays 0, stops phase 0 from adding the territory managers and stops phase 2 from removing
// them.
void aiSkirmishManager::setParameter(int32_t index, int32_t value) {
    if (index == 0)
        manageTerritories = value != 0;
}

aiSkirmishManager* findSkirmishManager(const player* p) {
    aiBoltOnManagerManager* boltOns = p ? p->getBoltOns() : nullptr;
    return boltOns ? boltOns->getSkirmishManager() : nullptr;
}

// Gives the period that the player's skirmish manager wants for another manager, by that manager's
// kind. The result is 0 without a skirmish manager, for a kind not listed, or when territories are
// not managed. For example, a spawner at defence stance 3 gets 41 * 1.5 = 61.5 s, so 61500 ms,
// plus up to a second in a slot game; difficulty 2 shortens the 61.5 s to 49.2 s first.
int32_t suggestedPeriodMs(const player* p, int32_t type) {
    const aiSkirmishManager* skirmish = findSkirmishManager(p);
    if (!skirmish)
        return 0;
    float seconds = 0.0f;
    bool spread = false;
    switch (type) {
    case aiBoltOnManager::kTerritoryStartup:
    case aiBoltOnManager::kTerritoryRaid:
        seconds = skirmish->getTakeDelay(p);
        break;
    case aiBoltOnManager::kTerritoryDefenceSpawner:
        seconds = skirmish->getSpawnDelay(p);
        spread = true;
        break;
    case aiBoltOnManager::kTerritoryDefence:
        seconds = skirmish->getDefenceDelay(p);
        spread = true;
        break;
    default:
        break;
    }
    if (seconds == 0.0f)
        return 0;
    auto ms = int32_t(seconds * 1000.0f);
    if (spread && slotGame())
        ms += int32_t(gameRandom.get(1.0f) * 1000.0f);
    return ms;
}

aiSkirmishManager* aiBoltOnManagerManager::getSkirmishManager() {
    return dynamic_cast<aiSkirmishManager*>(find(aiBoltOnManager::kSkirmish, 0));
}

// One turn of the manager. It restarts its own timer, enters a phase asked for on the previous
// turn, does that phase's work and flips the decision chain. Phase 0 sets up the helpers and leads
// to 1, phase 1 leads to 2 when its conditions hold, and phase 2 leads back to 0, which puts back
// the managers the attack removed.
void aiSkirmishManager::process(player* p) {
    if (!p)
        return;
    int64_t periodMs = kPeriodMs;
    if (slotGame())
        periodMs += int64_t(1000.0f * gameRandom.get(1.0f));
    // Cleared and started on the new period (the timer's clear drops the period, so it is set
    // last).
    timer.start(periodMs);
    // The phase functions write nextPhase and leave phase alone, so the rest of their turn still
    // runs under the old phase. The change happens here, which also guarantees that phaseStartTime
    // and attackStarted are fresh when the new phase first runs.
    if (nextPhase != phase) {
        phase = nextPhase;
        attackStarted = false;
        phaseStartTime = now();
    }
    switch (phase) {
    case 0:
        ensureManagers(p);
        break;
    case 1:
        phaseBuildUp(p);
        runDecisionChain(p);
        manageAirSupport(p);
        break;
    case 2:
        phaseAttack(p);
        runDecisionChain(p);
        manageAirSupport(p);
        break;
    default:
        break;
    }
    // Flips between 0 and 1 on every turn, phase 0 included. The load check in serialize refuses
    // other values.
    alternate = 1 - alternate;
    // In slot games both stances are overwritten each turn, so a value set elsewhere lasts until
    // the next turn at most. The defence stance goes from 1 to 3 at five minutes (300000 ms),
    // which also lengthens the spawn and defence delays through defenceFactor. This runs after the
    // phase work, so a change takes effect from the next turn.
    if (slotGame()) {
        p->aiAttackStance = 1;
        p->aiDefenceStance = gameClock.getTime() >= 300000 ? 3 : 1;
    }
}

// ---- delays -------------------------------------------------------------------------------------

float aiSkirmishManager::getTakeDelay(const player* p) const {
    if (!manageTerritories)
        return 0.0f;
    // In seconds: 15 * 1.5 = 22.5 at attack stance 3 and 15 * 0.7 = 10.5 otherwise; difficulty 2
    // makes them 18 and 8.4. Phase 0 cuts this to whole seconds for the manager's parameter, while
    // suggestedPeriodMs keeps the fraction.
    return 15.0f * (p->aiAttackStance == 3 ? 1.5f : 0.7f) * difficultyFactor(0.8f);
}

namespace {
float defenceFactor(const player* p) {
    return p->aiDefenceStance == 3 ? 1.5f : (p->aiDefenceStance == 1 ? 0.6f : 1.0f);
}
} // namespace

float aiSkirmishManager::getSpawnDelay(const player* p) const {
    if (!manageTerritories)
        return 0.0f;
    return 41.0f * defenceFactor(p) * difficultyFactor(0.8f);
}

float aiSkirmishManager::getDefenceDelay(const player* p) const {
    if (!manageTerritories)
        return 0.0f;
    return 17.0f * defenceFactor(p) * difficultyFactor(0.8f);
}

// ---- phase 0 ------------------------------------------------------------------------------------

void aiSkirmishManager::ensureManagers(player* p) {
    // Each manager is added only if it is not found, since phase 0 comes round again after every
    // attack phase and would otherwise add duplicates. Without a bolt-on owner nothing is added,
    // yet the phase still moves on.
    aiBoltOnManagerManager* m = p->getBoltOns();
    if (m) {
        if (!m->find(kTransport, 0))
            m->addBoltOn(kTransport, 0, 0);
        if (!m->find(kRecon, 0))
            m->addBoltOn(kRecon, 0, 0);
        if (manageTerritories) {
            // The three kinds exclude one another: one of them already present, whoever added it,
            // is enough. Otherwise preference 0 gets the raid manager and other preferences the
            // startup manager. The take delay sits at parameter 0 for the raid but at parameter 3
            // for the startup, so the two lists cannot be merged.
            if (!m->find(kTerritoryAttack, 0) && !m->find(kTerritoryStartup, 0) &&
                !m->find(kTerritoryRaid, 0)) {
                const auto take = int32_t(getTakeDelay(p));
                if (p->skirmishPreference == 0) {
                    if (aiBoltOnManager* raid = m->addBoltOn(kTerritoryRaid, 0, 0)) {
                        raid->setParameter(1, 3);
                        raid->setParameter(2, 1);
                        raid->setParameter(3, 1);
                        raid->setParameter(0, take);
                    }
                } else if (aiBoltOnManager* startup = m->addBoltOn(kTerritoryStartup, 0, 0)) {
                    startup->setParameter(0, 100);
                    startup->setParameter(1, 0);
                    startup->setParameter(2, 0);
                    startup->setParameter(3, take);
                }
            }
            if (!m->find(kTerritoryDefenceSpawner, 0))
                if (aiBoltOnManager* spawner = m->addBoltOn(kTerritoryDefenceSpawner, 0, 0)) {
                    spawner->setParameter(0, int32_t(getSpawnDelay(p)));
                    spawner->setParameter(1, int32_t(getDefenceDelay(p)));
                    spawner->setParameter(2, 3);
                    spawner->setParameter(3, 1);
                }
        }
    }
    nextPhase = 1;
}

// ---- phase 1 ------------------------------------------------------------------------------------

void aiSkirmishManager::phaseBuildUp(player* p) {
    // The attack needs a minute in this phase, at most one enemy command centre, a credit rating
    // above 0 and 60% of the territories. If there is a centre, the recon manager must also have a
    // handle for it, because phaseAttack aims at that remembered object.
    if (since(phaseStartTime, kPhaseMinimumMs)) {
        int32_t first = 0;
        const int32_t n = p->countEnemyCommandCentres(first);
        aiReconManager* recon = reconOf(p);
        const bool known =
            n == 0 || (recon && first >= 0 && first < 9 && recon->enemyCommandCentre[first] != 0);
        if (n <= 1 && p->getCreditRating() > 0 && territoryShare(p) >= kTerritoryShare && known)
            nextPhase = 2;
    }
    if (!slotGame())
        return;
    // Without a living hero of its own the player leaves here, so it starts no hunt for other
    // heroes either.
    auto* hero = dynamic_cast<sob*>(heroOf(p->getPlayerNumber()));
    if (!hero)
        return;
    if (!live(hero->carrierHandle) && !live(hero->inCargo)) {
        // Orders are given only to a hero at rest. One that is already boarding or entering has no
        // need of a second order, and repeating it each turn would disturb what is under way.
        if (hero->orders.count == 0 && !hero->boardingVehicle && !hero->enteringBuilding) {
            commandObj* shelter = nullptr;
            if (theObjectMap) {
                theObjectMap->beginRadiusQuery(hero->position, 20.0f, 3);
                while (game_object* found = theObjectMap->nextEnemyInRadius(nullptr, nullptr)) {
                    auto* building = dynamic_cast<commandObj*>(found);
                    // A shelter must be an empty bunker or defence tower with more than 40%
                    // health. That lies well above the 20% at which csrEvacuateBunkers unloads
                    // one, so a hero is not sent in just to be put out again. The last match in
                    // the query wins, not the nearest.
                    if (building &&
                        (building->objType == kBunker || building->objType == kDefenceTower) &&
                        building->getCargoCount() == 0 &&
                        building->health > 0.4f * building->getMaxHealth())
                        shelter = building;
                }
            }
            commandObj* centre = live(p->getCommandCentreHandle());
            if (shelter)
                hero->orders.add(orderPacket(ORDER_BOARD, handleOf(shelter)), 0);
            else if (centre)
                hero->orders.add(orderPacket(ORDER_GUARD, handleOf(centre)), ORDER_ADD_IMMEDIATE);
        }
    }
    // The hunt: another player's hero, unless a battalion already hunts one.
    std::vector<commandObj*> heroes;
    for (int32_t slot = 1; slot < cJxGamePlayers::getNumPlayers(); ++slot) {
        const player* other = cJxGamePlayers::getPlayer(slot);
        if (!other || other == p)
            continue;
        commandObj* theirs = heroOf(other->getPlayerNumber());
        if (!theirs)
            continue;
        heroes.push_back(theirs);
        // One hunt at a time: a battalion already attacking one of the heroes gathered so far ends
        // the step. The battalion made below around the prey is what this test finds on later
        // turns.
        for (commandObj* hunted : heroes)
            if (p->findBattalion(AP_ACTION_ATTACK, AP_CTYPE_UNIT, hunted))
                return;
    }
    if (heroes.empty())
        return;
    commandObj* prey = heroes[size_t(draw(heroes.size()))];
    battalion* b = p->createBattalionAroundUnit(AP_ACTION_ATTACK, AP_CTYPE_UNIT, prey, 0, 0);
    if (b && p->getRequestManager())
        p->getRequestManager()->composeAttackForce(b, prey);
}

// ---- phase 2 ------------------------------------------------------------------------------------

void aiSkirmishManager::phaseAttack(player* p) {
    // The first turn of the phase clears the ground and opens the attack; later turns send waves.
    // attackStarted separates the two and is cleared on a phase change, or below when no enemy
    // centre is left.
    if (!attackStarted) {
        // The managers and battalions that take flags are dropped for the length of the attack,
        // and the flag table forgets its captures so that it does not go on asking for them. Table
        // 5 is kFlags. ensureManagers adds the territory managers again in phase 0.
        if (manageTerritories) {
            if (p->getBoltOns())
                p->getBoltOns()->removeTerritoryManagers();
            p->removeFlagBattalions();
            aiResourceManager* resources = p->getResourceManager();
            if (resources && resources->getTables())
                if (auto* flags =
                        dynamic_cast<flagResourceTable*>(resources->getTables()->getTable(5)))
                    flags->reset();
        }
        int32_t first = 0;
        p->countEnemyCommandCentres(first);
        aiReconManager* recon = reconOf(p);
        if (first != 0) {
            if (commandObj* centre = rememberedCentre(p, first)) {
                // How far around the centre to look for defences: 16 at stance 1, 12 at stance 2
                // and 8 otherwise. A wider circle offers more defences as targets in place of the
                // centre itself.
                const float r =
                    p->aiAttackStance == 1 ? 16.0f : (p->aiAttackStance == 2 ? 12.0f : 8.0f);
                std::vector<commandObj*> defences;
                if (recon) {
                    oxCList<reconDataStruct*>& seen =
                        recon->findSightings(centre->position, r, true, false);
                    for (int i = 0; i < seen.count; ++i) {
                        const reconDataStruct* s = seen[i];
                        static constexpr int32_t kDefences[] = {52, 54, 53, 55, 56, 40, 46, 49};
                        bool defence = false;
                        for (int32_t type : kDefences)
                            defence = defence || s->type == type;
                        player* owner = cJxGamePlayers::getPlayer(s->owner);
                        commandObj* object = live(s->handle);
                        if (defence && owner && p->isEnemyOf(owner) && object)
                            defences.push_back(object);
                    }
                }
                // The opening wave goes for a defence drawn at random from those still standing
                // near the centre, and for the centre itself when none is known. Later waves go
                // straight for the centre.
                commandObj* target =
                    defences.empty() ? centre : defences[size_t(draw(defences.size()))];
                launchAttackWave(p, target);
                // Besides the wave, a small battalion of one unit each of types 18 and 19 is
                // formed against the centre, led by the 18. Both types must be within the tech
                // level, as the battalion wants one of each. primaryProcess runs at once so that
                // it does not wait for its next regular turn.
                if (withinTech(p, 18) && withinTech(p, 19)) {
                    if (battalion* b = p->createBattalionAroundUnit(
                            AP_ACTION_ATTACK, AP_CTYPE_BUILDING, centre, 0, 0)) {
                        b->persistent = 0;
                        b->addUnitCount(18, 1);
                        b->addUnitCount(19, 1);
                        b->leaderType = 18;
                        b->setReccePointNearBase(1);
                        b->primaryProcess();
                    }
                }
                // One fighter and one stealth bomber are requested if allowed by tech level. The
                // test for a value of 0 keeps a second opening from piling a new request on one
                // still open. The wave branch below sends these craft once they stand idle.
                if (aiResourceManager* resources = p->getResourceManager())
                    for (int32_t type : {kFighter, kStealthBomber})
                        if (withinTech(p, type) && resources->getUnitValue(type) == 0)
                            resources->requestBuildUnit(type, 1);
            }
        } else if (recon) {
            // Without an enemy command centre to aim at, the target comes from the sightings. In
            // slot games of lobby type 2 those are narrowed to units, the four factory kinds and
            // type 59, so other buildings and flags are passed over.
            const bool filter = slotGame() && lobbyGameType == 2;
            auto passes = [](int32_t type) {
                return (type >= 1 && type <= 31) || type == kRobotFactory ||
                       type == kWeaponsFactory || type == kAirFactory || type == kShipyard ||
                       type == 59;
            };
            std::vector<commandObj*> targets;
            oxCList<reconDataStruct*>& seen =
                recon->findSightings(objpos(128, 0, 128), 128.0f, true, false);
            for (int i = 0; i < seen.count; ++i) {
                const reconDataStruct* s = seen[i];
                player* owner = cJxGamePlayers::getPlayer(s->owner);
                commandObj* object = live(s->handle);
                if (!owner || !p->isEnemyOf(owner) || (filter && !passes(s->type)) || !object)
                    continue;
                const bool building = isBuildingType(object->objType) || object->objType == kFlag;
                // Objects that a battalion already attacks are left out, so repeated openings
                // spread over different targets. The lookup needs the same context as the request
                // below: a flag counts as a building in both, and changing one without the other
                // would make this test miss.
                if (p->findBattalion(AP_ACTION_ATTACK, building ? AP_CTYPE_BUILDING : AP_CTYPE_UNIT,
                                     object))
                    continue;
                targets.push_back(object);
            }
            if (!targets.empty() && p->getRequestManager()) {
                commandObj* target = targets[size_t(draw(targets.size()))];
                const bool building = isBuildingType(target->objType) || target->objType == kFlag;
                p->getRequestManager()->queueTargetRequest(
                    aiRequestManager::RP_ATTACK, building ? AP_CTYPE_BUILDING : AP_CTYPE_UNIT,
                    uint32_t(handleOf(target)), -2);
            }
        }
        attackStarted = true;
    } else if (since(lastWaveTime, kWaveGapMs)) {
        int32_t first = 0;
        p->countEnemyCommandCentres(first);
        if (first == 0) {
            attackStarted = false;
        } else if (commandObj* centre = rememberedCentre(p, first)) {
            launchAttackWave(p, centre);
            // At most one aircraft goes with a wave. The fighters are searched first, and a
            // stealth bomber is sent only when no fighter stands idle.
            for (int32_t type : {kFighter, kStealthBomber}) {
                commandObj* sent = nullptr;
                for (commandObj* craft : storeOf(p, type))
                    if (craft->orders.count == 0 && craft->state == GS_STAND) {
                        sent = craft;
                        break;
                    }
                if (sent) {
                    theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, sent, 0, 0,
                                                 centre->position, centre->position, 0,
                                                 handleOf(centre));
                    break;
                }
            }
        }
    }
    // After the first minute the phase ends if the share of territories has dropped below 60%, and
    // after four minutes (240000 ms) it ends in any case. The way back is through phase 0, which
    // restores the managers.
    if (since(phaseStartTime, kPhaseMinimumMs) &&
        (territoryShare(p) < kTerritoryShare || since(phaseStartTime, kAttackPhaseMs)))
        nextPhase = 0;
}

// Forms one wave from units in the null battalion. It lists those that can hurt and reach the
// target, then moves random ones into a new battalion until their summed effectiveness reaches the
// goal. The time and the wave count advance even if too few were found, so the next try waits the
// full gap and aims a little higher.
void aiSkirmishManager::launchAttackWave(player* p, commandObj* target) {
    // The goal is six times the average effectiveness of type 2, plus one for each earlier wave.
    // If that average were 2, the fourth wave would start from 12 + 3 = 15; stance 3 makes it
    // 11.25 and stance 1 makes it 18.75, with difficulty 2 adding another 30%.
    float goal = 6.0f * getTypeEffectivenessAverage(2) + float(waveCount);
    if (p->aiAttackStance == 3)
        goal *= 0.75f;
    else if (p->aiAttackStance == 1)
        goal *= 1.25f;
    goal *= difficultyFactor(1.3f);
    nullBattalion* pool = p->getNullBattalion();
    std::vector<sob*> candidates;
    const int32_t targetRegion = regionNumberAt(target->position);
    for (int32_t type = 1; pool && type <= 24; ++type) {
        // Types without a weapon for the target are skipped as a whole, before their units are
        // looked at one by one.
        if (selectWeaponIndex(OBJ_TYPE(type), OBJ_TYPE(target->objType)) == -1)
            continue;
        for (battalionObject* r = pool->firstRecordOfType(type); r; r = r->next) {
            auto* unit = dynamic_cast<sob*>(r->unit());
            // A candidate must still belong to the pool and be free to leave: not boarding,
            // entering or carried, on valid ground, without an unrestricted move, a flag order or
            // an attack on this same target, and not a hero. Units with other orders do qualify;
            // those orders are replaced by a stop when the unit is drawn.
            if (!unit || r->owner != pool || unit->objType != type || unit->boardingVehicle ||
                unit->enteringBuilding || insideLiveCarrier(unit) ||
                !attributeMap::getGroundClass(unit->position, 0, 0, 0) ||
                unit->orders.countOrders(ORDER_MOVE_UNRESTRICTED, 0) != 0 ||
                unit->orders.countOrders(ORDER_GRAB_FLAG, 0) != 0 ||
                unit->orders.hasAttackOrderOn(handleOf(target)) || isHeroObject(unit))
                continue;
            const bool air =
                unit->info && unit->info->getUnitClassType() == objectInfo::UNIT_CLASS_AIR;
            // Ground units and ships need a path between their region and the target's, or they
            // would be counted in the strength without ever arriving. Aircraft skip the test.
            if (!air) {
                oxCList<int32_t> bridges;
                bool broken = false;
                if (!attributeMap::findZonePath(regionNumberAt(unit->position), targetRegion,
                                                bridges, broken, false))
                    continue;
            }
            candidates.push_back(unit);
        }
    }
    // At least four candidates are needed, so that a wave is not made of a few stragglers.
    if (candidates.size() > 3) {
        if (battalion* b =
                p->createBattalionAroundUnit(AP_ACTION_ATTACK, AP_CTYPE_BUILDING, nullptr, 0, 0)) {
            b->persistent = 0;
            b->targetHandle = handleOf(target);
            // If no gathering point towards the target can be chosen, one near the own base serves
            // instead, so that the battalion has a place to assemble in either case.
            if (!b->chooseReccePoint(1, target->position, false))
                b->setReccePointNearBase(1);
            float strength = 0.0f;
            // A drawn unit leaves the list whether or not it is used, so the loop ends even when
            // the units together stay below the goal; the wave then goes with what it has.
            while (goal > 0.0f && !candidates.empty() && strength < goal) {
                const auto at = size_t(draw(candidates.size()));
                sob* unit = candidates[at];
                candidates.erase(candidates.begin() + std::ptrdiff_t(at));
                // Still pooled: another part may have taken it since the candidates were listed.
                const battalionObject* record = unit->battalion;
                if (!record || record->owner != pool)
                    continue;
                b->addUnitCount(unit->objType, 1);
                unit->orders.add(orderPacket(ORDER_STOP), ORDER_ADD_REPLACE);
                pool->removeUnit(unit, b, true);
                strength += getTypeEffectivenessAverage(unit->objType);
            }
        }
    }
    lastWaveTime = now();
    ++waveCount;
}

// ---- alerts and air support ---------------------------------------------------------------------

void aiSkirmishManager::reportAttack(const objpos& where, int32_t alert) {
    const uint32_t t = now();
    const int64_t current = int64_t(alertLevel) + int64_t((t - alertTime) / kAlertDecayMs);
    if (int64_t(alert) >= current)
        return;
    alertPosition = where;
    alertLevel = alert;
    alertTime = t;
    alertHandled = false;
}

battalion* aiSkirmishManager::liveAirSupport(player* p) {
    if (!airSupport)
        return nullptr;
    // The pointer may refer to a battalion that no longer exists, so it is only compared with the
    // player's list and never followed before a match. Use this function and not the airSupport
    // field directly.
    for (battalion* b = p->getFirstBattalion(); b; b = b->next)
        if (b == airSupport)
            return b;
    // The player let it go (a mission action, a load): a new one is made.
    airSupport = nullptr;
    return nullptr;
}

void aiSkirmishManager::manageAirSupport(player* p) {
    // Air support starts after three minutes and needs an air factory. If the factory is lost, the
    // battalion is left as it is and gets no new orders from here until there is a factory again.
    if (gameClock.getTime() < 180000 || !owns(p, kAirFactory))
        return;
    battalion* b = liveAirSupport(p);
    if (!b) {
        commandObj* centre = live(p->getCommandCentreHandle());
        const int at = centre ? territory::findAt(centre->position) : -1;
        const territory* home = at >= 0 && at < MAX_TERRITORIES ? territories[at] : nullptr;
        // The battalion waits at the flag of the territory where the command centre stands.
        // Without a centre, or with one outside the known territories, none is made this turn and
        // the next turn tries again.
        if (!home)
            return;
        b = p->createBattalion(AP_ACTION_AIRSUPPORT, AP_CTYPE_TERR);
        if (!b)
            return;
        airSupport = b;
        b->leaderType = p->getTechLevel() >= 6 ? kAirSupportHeavy : kAirSupportLight;
        if (!b->actionQueued)
            b->actionQueuedTime = int32_t(now());
        b->actionQueued = true;
        objpos place = home->homeFlag ? home->homeFlag->position : centre->position;
        findFreeSpaceAround(nullptr, place, nullptr, 1.0f, true, 1.0f, true, nullptr);
        b->reccePoint = place;
        b->formationKind = 3;
    }
    // The make-up is set when nothing is wanted yet, by the tech level of that moment; a later
    // rise does not change it while the wanted count stays above 0. At level 5, for instance, it
    // is two of type 20 and one of type 21. Levels outside 3 to 7 want nothing, so the choice is
    // tried again on later turns.
    if (b->wantedCount == 0) {
        struct want {
            int32_t type, count;
        };
        std::vector<want> wants;
        switch (p->getTechLevel()) {
        case 3:
            wants = {{kAirSupportLight, 1}};
            break;
        case 4:
            wants = {{kAirSupportLight, 1}, {kAirSupportHeavy, 1}};
            break;
        case 5:
            wants = {{kAirSupportLight, 2}, {kAirSupportHeavy, 1}};
            break;
        case 6:
            wants = {{kAirSupportHeavy, 2}, {kAirSupportBomber, 1}};
            break;
        case 7:
            wants = {{kAirSupportHeavy, 2}, {kAirSupportBomber, 2}};
            break;
        default:
            break;
        }
        for (const want& w : wants)
            b->addUnitCount(w.type, w.count);
    }
    // Idle members with ammunition in the first slot are sent to the alert. It counts as handled
    // once one of them has gone, yet the loop goes on so that the others follow. If none is free,
    // the alert stays open for the next turn. The free place is searched anew from the alert's
    // position for each member, so that they do not stack.
    if (b->memberCount > 0 && !alertHandled)
        for (battalionObject* r = b->firstMember; r; r = r->next) {
            commandObj* member = r->unit();
            if (!member || member->orders.count != 0 || member->ammo[0] == 0)
                continue;
            objpos place = alertPosition;
            findFreeSpaceAround(nullptr, place, nullptr, 6.0f, true, 2.0f, true, nullptr);
            orderPacket move(ORDER_MOVE);
            move.setPositionAt(0, place);
            member->orders.add(move, 0);
            alertHandled = true;
        }
}

// ---- the decision chains ------------------------------------------------------------------------

void aiSkirmishManager::runDecisionChain(player* p) {
    // Each chain is a list of steps in order of priority: the first step that returns true ends
    // it, and the rest wait for the chain's next turn, two turns later. A step's return value
    // therefore decides whether lower steps run, not whether it did something.
    if (alternate == 0) {
        (void)(csrAdjustProduction(p) || csrSellSurplus(p) || csrBuildFactories(p) ||
               csrResearch(p));
    } else {
        (void)(csrRepairBridge(p) || csrSpreadQueues(p) || csrInfantrySortie(p) ||
               csrBuildNavy(p) || csrAttackNearby(p));
    }
    // Outside the alternation, so bunkers are checked on every turn of phases 1 and 2 and whatever
    // the chain returned.
    csrEvacuateBunkers(p);
}

namespace {

// The factory type that builds a unit type.
int32_t factoryOf(int32_t unitType) {
    // The ranges have to agree with kGroups in csrAdjustProduction, whose worst type is turned
    // back into a factory type here. Types outside the first two ranges fall to the weapons
    // factory.
    if (unitType >= 1 && unitType <= 9)
        return kRobotFactory;
    if (unitType >= 20 && unitType <= 24)
        return kAirFactory;
    return kWeaponsFactory;
}

// The factory's current work is a build of the type.
bool buildsNow(const commandObj* factory, int32_t type) {
    const order* head = factory->orders.head;
    return head && head->packet.type == ORDER_BUILD && head->packet.value == type;
}

// Takes back one queued build and returns its allowance. This is the counterpart of the
// changeAllowance calls with -1 that go with the requests, so the two have to stay in step.
void cancelBuild(player* p, commandObj* factory, int32_t type) {
    theJx.orders.sendRemove(OM_REMOVE, ORDER_BUILD, factory, 1, type);
    p->changeAllowance(type, 1);
}

} // namespace

// Tops production up or trims it. Too few construction robots come first, whatever the credit
// rating. At rating 2 or more one unit type that is nearly used up is requested; below that, and
// outside the attack phase, builds that no battalion is short of are cancelled.
bool aiSkirmishManager::csrAdjustProduction(player* p) {
    aiResourceManager* resources = p->getResourceManager();
    if (!resources)
        return false;
    const int32_t rating = p->getCreditRating();
    if (gameClock.getTime() > 60000 && ownedCount(p, kConstructionRobot) < 3 &&
        resources->getUnitValue(kConstructionRobot) == 0) {
        resources->requestBuildUnit(kConstructionRobot, 1);
        p->changeAllowance(kConstructionRobot, -1);
        return true;
    }
    if (rating >= 2) {
        nullBattalion* pool = p->getNullBattalion();
        for (int32_t type = 1; type <= 24; ++type) {
            const int32_t owned = ownedCount(p, type);
            if (owned == 0 || !withinTech(p, type))
                continue;
            // The part of the owned units that sits unassigned in the null battalion. With 10
            // owned and 1 idle the share is 0.1, below 0.2, so one more is requested; with 2 idle
            // nothing happens. Types of which none is owned are skipped, so this step does not
            // introduce new ones. Lower type numbers go first, one request a turn.
            const float idle = float(pool ? pool->countOfType(type) : 0) / float(owned);
            if (idle < 0.2f && resources->getUnitValue(type) == 0) {
                resources->requestBuildUnit(type, 1);
                p->changeAllowance(type, -1);
                return true;
            }
        }
        return false;
    }
    if (phase == 2)
        return false;
    // What the battalions still lack for each type. The null battalion is left out because its
    // members are spare units and not a demand.
    int32_t missing[32] = {};
    for (battalion* b = p->getFirstBattalion(); b; b = b->next) {
        if (b == p->getNullBattalion())
            continue;
        for (int32_t type = 1; type <= 26; ++type)
            missing[type] += b->getWanted(type) - b->getHave(type);
    }
    struct group {
        int32_t factory, first, last;
    };
    static constexpr group kGroups[] = {
        {kRobotFactory, 1, 9}, {kWeaponsFactory, 10, 19}, {kAirFactory, 20, 24}};
    int32_t queued[32] = {};
    int32_t excess = 0, worst = 0;
    for (const group& g : kGroups)
        for (commandObj* factory : storeOf(p, g.factory))
            for (int32_t u = g.first; u <= g.last; ++u) {
                queued[u] += factory->orders.countOrders(ORDER_BUILD, u);
                // queued grows from factory to factory, so the comparison that counts for a type
                // is the one after its last factory. With queues of 2, 2 and 1 and one unit
                // missing, the excess is 5 - 1 = 4. A surplus of up to 2 is tolerated.
                if (queued[u] - missing[u] > excess) {
                    excess = queued[u] - missing[u];
                    worst = u;
                }
            }
    if (excess <= 2)
        return false;
    const std::vector<commandObj*> factories = storeOf(p, factoryOf(worst));
    for (commandObj* factory : factories) {
        if (excess <= 2)
            break;
        // Waiting builds are cancelled first and the one in progress is spared. With an excess of
        // 4 and two factories holding two each, both working on the type, one waiting build goes
        // from each and the excess stops at 2.
        int32_t waiting = factory->orders.countOrders(ORDER_BUILD, worst);
        if (buildsNow(factory, worst))
            --waiting;
        for (; waiting > 0 && excess > 2; --waiting, --excess)
            cancelBuild(p, factory, worst);
    }
    // If the waiting builds were not enough, builds in progress are given up too, beginning with
    // the one that has the most time left and so has the least work behind it.
    while (excess > 2) {
        commandObj* longest = nullptr;
        uint32_t most = 0;
        for (commandObj* factory : factories) {
            if (!buildsNow(factory, worst) || !factory->timer)
                continue;
            const uint32_t left = factory->timer->getRemaining();
            if (left > most) {
                most = left;
                longest = factory;
            }
        }
        // No factory works on the type: nothing more to cancel.
        if (!longest)
            break;
        cancelBuild(p, longest, worst);
        --excess;
    }
    return true;
}

// Sells one factory when the player is poor: more than poorLimit at rating 0, more than
// averageLimit at rating 1. The caller must have checked that the command centre is alive, since
// its position is used without a test. Within two minutes of a request for this type nothing is
// sold, so a new factory is not lost again at once.
bool aiSkirmishManager::sellFactory(player* p, int32_t type, uint32_t& requestTime,
                                    uint32_t& soldTime, int32_t poorLimit, int32_t averageLimit,
                                    bool heroStops) {
    if (requestTime != 0 && !since(requestTime, 120000))
        return false;
    const int32_t rating = p->getCreditRating();
    const int32_t count = ownedCount(p, type);
    if (!((rating == 0 && count > poorLimit) || (rating == 1 && count > averageLimit)))
        return false;
    commandObj* centre = live(p->getCommandCentreHandle());
    const int32_t home = regionNumberAt(centre->position);
    commandObj* choice = nullptr;
    bool choiceHome = false;
    float choiceDistance = 0.0f;
    for (commandObj* factory : storeOf(p, type)) {
        const bool hero = isHeroObject(factory);
        const bool busy = isBuilding(factory);
        // The weapons factories: a hero factory at rest stops the step, a busy one is passed.
        // The robot factories: a busy one stops it, a hero one is passed.
        if ((heroStops && hero && !busy) || (!heroStops && busy)) {
            // Puts the sale off by moving the request time a minute on. A request at 200000 that
            // is blocked at 330000 becomes 260000, and the two-minute test above lets the step
            // through again after 380000.
            requestTime += 60000;
            return false;
        }
        if (busy || hero)
            continue;
        const bool inHome = regionNumberAt(factory->position) == home;
        const float d = factory->position.distanceSquaredXZ(centre->position);
        // A factory outside the command centre's region is preferred, and among equals the
        // farthest one. A home factory at squared distance 900 gives way to an outside one at 400,
        // and a later home factory at 1600 does not win the place back.
        if (!choice || (!inHome && choiceHome) ||
            (d > choiceDistance && !(!choiceHome && inHome))) {
            choice = factory;
            choiceHome = inHome;
            choiceDistance = d;
        }
    }
    if (!choice || !choice->timer)
        return false;
    const uint32_t duration = choice->timer->getDuration(true);
    // The factory is sold only while more than 80% of its timer is left, so little work is lost:
    // with 100 s in all, it goes at 85 s left but not at 80. A duration of 0 is refused before the
    // division.
    if (duration == 0 || float(choice->timer->getRemaining()) / float(duration) <= 0.8f)
        return false;
    theJx.orders.sendUnitOrder(OM_O, ORDER_SELL, choice, 2);
    soldTime = now();
    return true;
}

bool aiSkirmishManager::csrSellSurplus(player* p) {
    if (commandObj* facility = p->findFirstObjectOfType(kResearchFacility)) {
        bool done = true;
        for (int32_t item : {researchf::kUnitArmour, researchf::kWeapons, researchf::kUnitSpeed})
            done =
                done && p->getResearchLevel(researchf::levelLineOf(item)) >= researchf::kMaxLevel;
        if (done && !isHeroObject(facility)) {
            theJx.orders.sendUnitOrder(OM_O, ORDER_SELL, facility, 2);
            return true;
        }
    }
    // sellFactory reads the centre's position, so this test has to stay ahead of both calls.
    if (!live(p->getCommandCentreHandle()))
        return false;
    if (sellFactory(p, kWeaponsFactory, weaponsFactoryRequestTime, weaponsFactorySoldTime, 1, 2,
                    true))
        return true;
    return sellFactory(p, kRobotFactory, robotFactoryRequestTime, robotFactorySoldTime, 1, 2,
                       false);
}

// Asks for one more factory when the open unit wishes are too many for those owned. It needs one
// or two already standing, none requested, room under the player's limit, and 90 s since the last
// sale. That wait and the one in sellFactory keep the two steps from undoing each other.
bool aiSkirmishManager::requestFactory(player* p, int32_t type, uint32_t soldTime,
                                       uint32_t& requestTime, int32_t count, int32_t firstUnit,
                                       int32_t lastUnit) {
    aiResourceManager* resources = p->getResourceManager();
    if (!resources || (soldTime != 0 && !since(soldTime, 90000)) || count <= 0 || count >= 3 ||
        count >= p->getMaxAvailable(type) || resources->getBuildingValue(type) != 0)
        return false;
    int32_t wanted = 0;
    for (int32_t u = firstUnit; u <= lastUnit; ++u)
        wanted += resources->getUnitValue(u);
    // Whole-number division: with two factories 13 wishes give 6 and are not enough, while 14 give
    // 7 and bring the request. count is above 0 here because of the test at the top.
    if (wanted / count <= 6)
        return false;
    resources->requestBuildBuilding(type, 1);
    requestTime = now();
    return true;
}

bool aiSkirmishManager::csrBuildFactories(player* p) {
    if (p->getCreditRating() < 2 || manufactureCreditsPerMinute <= 0)
        return false;
    const int32_t w = ownedCount(p, kWeaponsFactory), r = ownedCount(p, kRobotFactory);
    int32_t held = 0;
    for (int32_t i = 0; i < numTerritories + numJoinedTerritories && i < MAX_TERRITORIES; ++i)
        if (territories[i] && territories[i]->homeFlag && territories[i]->homeFlag->owner == p)
            ++held;
    // The number of factories the income can feed. Ten flags at 100 credits make 1000, or 800
    // without a refinery; at 150 credits per factory that allows 5, and an air factory and a
    // shipyard take one each, leaving 3. With three robot and weapons factories standing, nothing
    // is requested. The divisor was checked to be positive at the top.
    int32_t income =
        held * (levelTerritoryCredits > 0 ? levelTerritoryCredits : territoryCreditsPerMinute);
    if (!owns(p, kRefinery))
        income = int32_t(float(income) * 0.8f);
    int32_t allowed = income / manufactureCreditsPerMinute;
    if (owns(p, kAirFactory))
        --allowed;
    if (owns(p, kShipyard))
        --allowed;
    if (w + r >= allowed)
        return false;
    if (requestFactory(p, kRobotFactory, robotFactorySoldTime, robotFactoryRequestTime, r, 1, 9))
        return true;
    return requestFactory(p, kWeaponsFactory, weaponsFactorySoldTime, weaponsFactoryRequestTime, w,
                          10, 31);
}

bool aiSkirmishManager::csrResearch(player* p) {
    if (p->getCreditRating() < 2 || !live(p->getCommandCentreHandle()))
        return false;
    commandObj* facility = p->findFirstObjectOfType(kResearchFacility);
    if (!facility)
        return false;
    for (int32_t item : {researchf::kWeapons, researchf::kUnitArmour, researchf::kUnitSpeed,
                         researchf::kBuildingArmour}) {
        // The order of the list is the order of research: the first line below its top level is
        // worked on and the later ones wait. True is returned even while the facility is busy, so
        // a line stays current until it reaches the top.
        if (p->getResearchLevel(researchf::levelLineOf(item)) >= researchf::kMaxLevel)
            continue;
        if (!isHeroObject(facility) && facility->orders.count == 0)
            theJx.orders.sendBuild(OM_BUILD, ORDER_RESEARCH, facility, item);
        return true;
    }
    return false;
}

// Sends up to two idle construction robots to a broken bridge. It returns false even when robots
// were sent, so the rest of the chain still runs in the same turn.
bool aiSkirmishManager::csrRepairBridge(player* p) {
    commandObj* span = nullptr;
    if (aiTransportManager* transport = findTransportManager(p)) {
        const oxCList<uint32_t>& broken = transport->getBrokenBridges();
        if (broken.count > 0)
            span = live(int32_t(broken[0]));
    }
    oxCList<bridgeZoneInfo*>& list = attributeMap::getBridgeZones();
    // The transport manager's first broken bridge has priority. Without one a random bridge of the
    // map is looked at, and the test below drops it if it needs no repair.
    if (!span) {
        if (list.count == 0)
            return false;
        const bridgeZoneInfo* chosen = list[draw(size_t(list.count))];
        span = chosen ? live(chosen->bridge) : nullptr;
    }
    auto* deck = dynamic_cast<bridge*>(span);
    if (!deck || !(deck->health <= 0.0f || deck->state == GS_UNDER_BRIDGE_REPAIR))
        return false;
    const int32_t zoneA = deck->getEndZoneA(), zoneB = deck->getEndZoneB();
    for (int i = 0; i < list.count; ++i) {
        const bridgeZoneInfo* other = list[i];
        commandObj* twin = other ? live(other->bridge) : nullptr;
        if (!twin || twin == deck)
            continue;
        // Another bridge between the same two zones, listed in either direction, makes this one
        // less urgent: if it is not in the repair state, or already has robots on the way, nobody
        // is sent here.
        const bool same = (other->zoneA == zoneA && other->zoneB == zoneB) ||
                          (other->zoneA == zoneB && other->zoneB == zoneA);
        if (same && (twin->state != GS_UNDER_BRIDGE_REPAIR || twin->repairersSent > 0))
            return false;
    }
    nullBattalion* pool = p->getNullBattalion();
    int32_t sent = 0;
    for (battalionObject* r = pool ? pool->firstRecordOfType(kConstructionRobot) : nullptr;
         r && sent < 2 && deck->repairersSent < 4; r = r->next) {
        auto* robot = dynamic_cast<sob*>(r->unit());
        if (!robot || robot->objType != kConstructionRobot || robot->orders.count != 0)
            continue;
        const int32_t zone = regionNumberAt(robot->position);
        // The robot has to stand in one of the two zones the bridge joins, so that it can reach an
        // end without crossing the bridge. Zone 0 is refused even if an end zone were 0.
        if (zone == 0 || (zone != zoneA && zone != zoneB))
            continue;
        objpos point = deck->position;
        int32_t segment = 0;
        // A robot on the far side starts at the last segment, the others at segment 0 and the
        // deck's own position. When both ends lie in the same zone the near end is used.
        if (zone == zoneB && zoneB != zoneA && deck->getSegmentCount() > 0) {
            segment = deck->getSegmentCount() - 1;
            objpos end;
            if (bridge::getSegmentPosition(deck, segment, end))
                point = end;
        }
        if (!sob::recalculateMoveXYZ(robot, point, deck, 0)) {
            trace("aiSkirmishManager::csrRepairBridge() - couldn't find a space around BRIDGE to "
                  "move to !");
            continue;
        }
        theJx.orders.sendRepairBridge(OM_ORDER_REPAIR_BRIDGE, ORDER_REPAIR_BRIDGE, robot, 0,
                                      handleOf(deck), point, segment);
        ++sent;
    }
    return false;
}

bool aiSkirmishManager::csrSpreadQueues(player* p) {
    if (p->getCreditRating() < 2)
        return false;
    for (int32_t type : {kRobotFactory, kWeaponsFactory, kShipyard}) {
        std::vector<commandObj*> factories = storeOf(p, type);
        if (factories.size() <= 1)
            continue;
        if (type == kShipyard) {
            // Shipyards are compared within one region, that of a yard drawn at random, so that
            // orders are not handed to a yard in another region. If a single yard remains it is
            // both least and most, and the difference of 0 ends the matter.
            const int32_t region =
                regionNumberAt(factories[size_t(draw(factories.size()))]->position);
            std::vector<commandObj*> same;
            for (commandObj* yard : factories)
                if (regionNumberAt(yard->position) == region)
                    same.push_back(yard);
            factories.swap(same);
        }
        commandObj* least = nullptr;
        commandObj* most = nullptr;
        for (commandObj* f : factories) {
            if (!least || queuedOrders(f) < queuedOrders(least))
                least = f;
            if (!most || queuedOrders(f) > queuedOrders(most))
                most = f;
        }
        // The queues must differ by more than 3: 5 against 1 is evened out, 4 against 1 is left. A
        // yard or factory still being built or repaired cannot take over orders. One pair is
        // treated per turn.
        if (!least || queuedOrders(most) - queuedOrders(least) <= 3 || isBuilding(least) ||
            least->state == GS_UNDER_SHIPYARD_REPAIR)
            continue;
        theJx.orders.sendTargetOrder(OM_DISTRIBUTE, ORDER_DISTRIBUTE, most, ORDER_ADD_IMMEDIATE,
                                     least);
        return true;
    }
    return false;
}

// Sends idle infantry to the middle of the neutral units seen, as many as there are neutrals. It
// needs at least three of them, no capture battalion and a minute since the last sortie. Once past
// these tests it returns true even if nobody could go; the time is then left alone, so the next
// turn of this chain may try again.
bool aiSkirmishManager::csrInfantrySortie(player* p) {
    aiReconManager* recon = reconOf(p);
    if (!since(lastSortieTime, kPhaseMinimumMs - 1) ||
        p->findBattalion(AP_ACTION_CAPTURE, AP_CTYPE_UNIT, nullptr) || !recon ||
        recon->neutralUnitsSeen <= 2)
        return false;
    const int32_t wanted = recon->neutralUnitsSeen;
    nullBattalion* pool = p->getNullBattalion();
    int32_t sent = 0;
    // The order of types is the order of preference. The limit on sent spans the four types, so
    // later ones only fill what the earlier ones left open.
    for (int32_t type : {2, 3, 1, 4})
        for (battalionObject* r = pool ? pool->firstRecordOfType(type) : nullptr;
             r && sent < wanted; r = r->next) {
            commandObj* unit = r->unit();
            if (!unit || unit->objType != type || unit->orders.count != 0 ||
                insideLiveCarrier(unit))
                continue;
            objpos place = recon->neutralUnitsMean;
            findFreeSpaceAround(unit, place, nullptr, 2.0f, true, 1.0f, true, nullptr);
            theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit, 0x20, 0, place, place, place, 0,
                                  handleOf(unit), 1, 0, 0);
            ++sent;
        }
    if (sent > 0)
        lastSortieTime = now();
    return true;
}

// Works on one body of water a turn, that of a randomly drawn shipyard. It compares the ships
// there, plus the orders queued in its yards, with a number derived from the water's size, and
// orders one ship of the type furthest behind its share.
bool aiSkirmishManager::csrBuildNavy(player* p) {
    const std::vector<commandObj*> yards = storeOf(p, kShipyard);
    if (yards.empty() || p->getCreditRating() <= 1)
        return false;
    auto unusable = [](const commandObj* yard) {
        return yard->state == GS_BUILD || yard->state == GS_DESTROYED ||
               yard->state == GS_UNDER_SHIPYARD_REPAIR;
    };
    commandObj* chosen = yards[size_t(draw(yards.size()))];
    if (unusable(chosen))
        return false;
    const int32_t region = regionNumberAt(chosen->position);
    const oxCList<zoneInfo*>& zones = attributeMap::zones;
    const zoneInfo* water = region > 0 && region < zones.count ? zones[region] : nullptr;
    if (!water || water->water == 0)
        return false;
    int32_t queued = 0;
    commandObj* builder = chosen;
    for (commandObj* yard : yards) {
        if (unusable(yard) || regionNumberAt(yard->position) != region)
            continue;
        queued += queuedOrders(yard);
        // The order goes to the yard with the shortest queue in this region; the drawn yard keeps
        // it on a tie.
        if (queuedOrders(yard) < queuedOrders(builder))
            builder = yard;
    }
    int32_t ships[kLastShip + 1] = {};
    int32_t total = 0;
    for (int32_t t = kFirstShip; t <= kLastShip; ++t)
        for (commandObj* ship : storeOf(p, t))
            if (regionNumberAt(ship->position) == region) {
                ++ships[t];
                ++total;
            }
    // Whole-number division comes first, so water below 3600 cells wants no ships; 7300 cells give
    // 2 * 8 = 16. The cap of 36 applies before the factors, so the result can pass it: stance 1
    // makes 36 into 46, and difficulty 2 then makes that 59.
    int32_t wanted = water->cells / 3600 * 8;
    if (wanted > 36)
        wanted = 36;
    if (p->aiDefenceStance == 3)
        wanted = int32_t(float(wanted) * 0.7f);
    else if (p->aiDefenceStance == 1)
        wanted = int32_t(float(wanted) * 1.3f);
    if (campaignDifficulty == 2)
        wanted = int32_t(float(wanted) * 1.3f);
    if (wanted - total - queued <= 0)
        return false;
    static constexpr int32_t kWeights[] = {6, 3, 1, 1, 1};
    float weights = 0.0f;
    for (int32_t t = kFirstShip; t <= kLastShip; ++t)
        if (withinTech(p, t))
            weights += float(kWeights[t - kFirstShip]);
    // No ship within the tech level: nothing to build.
    if (weights <= 0.0f)
        return true;
    int32_t pick = 0;
    float lowest = 1.0f;
    for (int32_t t = kFirstShip; t <= kLastShip; ++t) {
        // A type's part of the fleet by weight. With 16 wanted and the five types available the
        // weights sum to 12, giving shares of 8, 4, 1, 1 and 1. If 4, 1, 1, 1 and 1 ships exist,
        // the first type has a ratio of 0.5 and the second 0.25, so the second is built. Types at
        // or above their share, or with a share of 0, are passed over, which also keeps the
        // division valid.
        const auto share = int32_t(float(kWeights[t - kFirstShip]) / weights * float(wanted));
        if (share - ships[t] <= 0 || !withinTech(p, t))
            continue;
        const float ratio = float(ships[t]) / float(share);
        if (ratio < lowest) {
            lowest = ratio;
            pick = t;
        }
    }
    if (pick != 0) {
        // The order goes straight to the yard and not through a build request, so the resource
        // manager is told of the unit separately.
        if (aiResourceManager* resources = p->getResourceManager())
            resources->noteUnitInProduction(pick);
        theJx.orders.sendBuild(OM_BUILD, ORDER_BUILD, builder, pick);
    }
    return true;
}

// Lets one unit of the null battalion attack an enemy building near it. The search stops at the
// first unit that finds a target, so a turn starts at most one attack and lower type numbers are
// served first. Types without effectiveness, and 7, 18 and 19, take no part.
bool aiSkirmishManager::csrAttackNearby(player* p) {
    nullBattalion* pool = p->getNullBattalion();
    if (!pool || !theObjectMap)
        return false;
    for (int32_t type = 1; type <= 31; ++type) {
        if (type == 7 || type == 18 || type == 19 || getTypeEffectivenessAverage(type) <= 0.0f ||
            pool->countOfType(type) == 0)
            continue;
        for (battalionObject* r = pool->firstRecordOfType(type); r; r = r->next) {
            auto* unit = dynamic_cast<sob*>(r->unit());
            if (!unit || unit->objType != type)
                continue;
            const bool ship = type >= kFirstShip && type <= kLastShip;
            const bool free = (unit->isIdle() && unit->orders.count == 0) || !ship ||
                              unit->orders.countOrders(ORDER_ATTACK_NME, 0) == 0;
            if (!free)
                continue;
            const objectInfo* info = type < kObjectTypes ? objectInfoTable[type] : nullptr;
            const float sight = info ? info->visibleRange : 0.0f;
            const int32_t region = regionNumberAt(unit->position);
            const int32_t seer = p->getPlayerNumber();
            commandObj* target = nullptr;
            theObjectMap->beginRadiusQuery(unit->position, 1.5f * sight, 3);
            while (game_object* found = theObjectMap->nextEnemyInRadius(nullptr, nullptr)) {
                auto* building = dynamic_cast<commandObj*>(found);
                // The building must belong to an enemy, be marked for this player in perPlayer,
                // lie in the unit's own region and be something the unit has a weapon against. The
                // player number is checked before it is used as an index.
                if (!building || !building->owner || !unit->owner ||
                    !unit->owner->isEnemyOf(building->owner) || seer < 0 || seer >= 9 ||
                    building->perPlayer[seer] == 0 ||
                    regionNumberAt(building->position) != region ||
                    selectWeaponIndex(OBJ_TYPE(type), OBJ_TYPE(building->objType)) == -1 ||
                    !isBuildingType(building->objType))
                    continue;
                target = building;
                break;
            }
            // The loop above may stop at the first target with the query still open, so it is
            // closed here before another unit begins its own.
            theObjectMap->endQuery();
            if (!target)
                continue;
            orderPacket attack(ORDER_ATTACK_NME, handleOf(target));
            attack.setPositionAt(1, target->position);
            attack.setPositionAt(4, target->position);
            unit->orders.add(attack, ORDER_ADD_INTERRUPT);
            return true;
        }
    }
    return false;
}

// Unloads one occupied bunker or tower whose health is below 20%, bunkers first. A building that
// already has orders is skipped, so the unload is not repeated while it is pending.
bool aiSkirmishManager::csrEvacuateBunkers(player* p) {
    for (int32_t type : {kBunker, kDefenceTower})
        for (int32_t slot = 0; slot < kStoreSlots && slot < p->getStoreSize(type); ++slot) {
            commandObj* b = p->getStored(type, slot);
            if (!b || b->getCargoCount() == 0 || !(b->health < 0.2f * b->getMaxHealth()) ||
                b->orders.count != 0)
                continue;
            theJx.orders.sendUnitOrder(OM_O, ORDER_UNLOAD, b, 0);
            return true;
        }
    return false;
}

// ---- archive ------------------------------------------------------------------------------------

void aiSkirmishManager::serialize(poCArchive& archive, bool loading) {
    // Saving and loading run through the same calls, so their order is the layout of the saved
    // data. A field added, removed or moved here changes that layout, and the base part has to
    // stay first.
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(manageTerritories, loading);
    archive.serialize(attackStarted, loading);
    archive.serialize(&phase, sizeof phase, 1, loading);
    archive.serialize(&nextPhase, sizeof nextPhase, 1, loading);
    for (uint32_t* value : {&phaseStartTime, &lastWaveTime, &lastSortieTime})
        archive.serialize(*value, loading);
    archive.serialize(waveCount, loading);
    for (uint32_t* value : {&robotFactorySoldTime, &weaponsFactorySoldTime,
                            &robotFactoryRequestTime, &weaponsFactoryRequestTime})
        archive.serialize(*value, loading);
    archive.serialize(alternate, loading);
    archive.serialize(airSupport, loading);
    archive.serialize(alertPosition, loading);
    archive.serialize(alertLevel, loading);
    archive.serialize(alertHandled, loading);
    archive.serialize(alertTime, loading);
    // Checked after loading because the switch in process has no case for other phases and the
    // chain relies on alternate being 0 or 1. An archive that has already failed is skipped, as
    // its values mean nothing.
    if (loading && !archive.isFailed() &&
        (phase < 0 || phase > 2 || nextPhase < 0 || nextPhase > 2 ||
         (alternate != 0 && alternate != 1)))
        archive.fail("aiSkirmishManager: phase %d, next phase %d, chain %d", int(phase),
                     int(nextPhase), int(alternate));
}
