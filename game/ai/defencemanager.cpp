// The territory defence managers: the spawner starts a defence manager per owned territory; a
// defence manager sizes its DEFEND battalion, orders guns and reacts to what its territory's
// sightings show.
#include "ai/defencemanager.h"

#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "ai/recon.h"
#include "ai/resourcemanager.h"
#include "ai/skirmish.h"
#include "ai/terrcondition.h"
#include "catalogue/objinfo.h"
#include "gui/lobbysettings.h"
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
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/shield.h"
#include "world/sob.h"
#include "world/tflag.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kMyTerritories = 1;
constexpr int32_t kFilterType = 1;
// The object map's buildings filter (types 32..70).
constexpr int32_t kFilterBuildings = 6;
// remainingTime counts down only when lobbyGameType equals this value; the spawner's late cut-off
// tests it too.
constexpr int32_t kTimedGame = 3;
constexpr int64_t kUntimedRemainingMs = 6000000;
// Sizes the array that the spawner hands to its collecting condition. The loop over the results
// stops here as well, whatever the count says.
constexpr int32_t kMaxCollected = 256;
// Unit types the sizing measures against: the Psycho (the yardstick of a need) and the unit
// the unit limit is counted in.
constexpr int32_t kYardstick = 2;
constexpr int32_t kLimitUnit = 4;
constexpr int32_t kEngineer = 8;
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kRepairTechType = 15;
constexpr int32_t kTower = 40;
constexpr int32_t kBunker = 46;
constexpr int32_t kShieldGenerator = 49;
constexpr int32_t kShipyard = 51;
constexpr int32_t kAntiTankGun = 52;
constexpr int32_t kHeavyGun = 53;
constexpr int32_t kAntiAirGun = 54;
constexpr uint16_t kReplace = 0x20;
// Without a recon manager nothing is known of a territory: the middle of its scale.
constexpr int32_t kUnknownPriority = 5;

// These two factories create the classes by name, while the registrations further down create them
// by bolt-on type id with an owner. A class needs its entry in both places, under the same name
// and id that its constructor and serialize use.
poNDynCreate::factory<aiTerritoryDefenceManagerSpawner>
    spawnerFactory("aiTerritoryDefenceManagerSpawner");
poNDynCreate::factory<aiTerritoryDefenceManager> defenceFactory("aiTerritoryDefenceManager");

aiBoltOnManager* makeSpawner(aiBoltOnManagerManager* owner) {
    return new aiTerritoryDefenceManagerSpawner(owner);
}
aiBoltOnManager* makeDefenceManager(aiBoltOnManagerManager* owner) {
    return new aiTerritoryDefenceManager(owner);
}
aiBoltOnManagerManager::registration spawnerClass(aiBoltOnManager::kTerritoryDefenceSpawner,
                                                  makeSpawner);
aiBoltOnManagerManager::registration defenceClass(aiBoltOnManager::kTerritoryDefence,
                                                  makeDefenceManager);

// A name too long for the buffer is cut off by snprintf. The finished text goes through "%s", so a
// percent sign in a name is not read as a format.
void traceStarted(const aiBoltOnManager& m, int32_t ms) {
    char text[128];
    std::snprintf(text, sizeof text, "%s started, %d millisecs", m.getName(), int(ms));
    trace("%s", text);
}

// Decides whether the lobby's settings count: outside these two game types remainingTime ignores
// lobbyGameType, and defenceNeed leaves out its last reduction.
bool skirmishLike() {
    return gameType == 0 || gameType == 2;
}

// One number per type, whatever the opponent, so that wanted counts, needs and cut-offs can be
// added and compared. engage measures its members against the intruder's own type instead.
float strength(int32_t type) {
    return getTypeEffectivenessAverage(type);
}

int32_t techLevelOf(int32_t type) {
    return int32_t(objectInfo::getTechLevelOf(OBJ_TYPE(type)));
}

// Turns a stored handle into an object that can still be used; handle 0, an unknown handle, a
// killed object and a dying one give null. GS_DESTROYED passes, and tactics depends on that to
// find shipyard wrecks.
commandObj* live(int32_t handle) {
    commandObj* object = handle != 0 ? obj_index_list::getObject(handle) : nullptr;
    if (!object || (object->flags & game_object::kKilledFlag) || object->state == GS_DIE)
        return nullptr;
    return object;
}

int32_t handleOf(const commandObj* object) {
    return object->handleRecord.handle;
}

// A carrierHandle counts by itself, while inCargo is a handle that counts only as long as the
// object it names is live. A unit whose inCargo refers to something dead is therefore treated as
// free.
bool insideCarrier(const commandObj* unit) {
    return unit->carrierHandle != 0 || (unit->inCargo != 0 && live(unit->inCargo));
}

// The entries of the territory table the flag rules.
std::vector<int32_t> territoriesOf(const terrFlag* flag) {
    // Several entries can share one flag, so the result may hold more than one index. A null flag
    // fails the loop's condition at once and gives an empty list.
    std::vector<int32_t> out;
    for (int32_t i = 0; flag && i < numTerritories + numJoinedTerritories; ++i)
        if (territories[i] && territories[i]->currentFlag == flag)
            out.push_back(i);
    return out;
}

// The range test comes before the table access, so a point for which findAt gives no usable index
// simply stands under no flag.
bool standsUnder(const objpos& at, const terrFlag* flag) {
    const int32_t index = territory::findAt(at);
    return index >= 0 && index < numTerritories + numJoinedTerritories && territories[index] &&
           territories[index]->currentFlag == flag;
}

// An entry of a non-empty list drawn from the gameplay generator.
template <class T> T draw(const std::vector<T>& list) {
    // The upper bound is just below the size, so truncation yields 0 to size - 1: three entries
    // draw from 0 to 2.99. The clamp catches a value that float rounding lifts to the size in a
    // very long list. Every call advances gameRandom, so adding or dropping a draw changes the
    // results that come after it.
    const auto index = size_t(gameRandom.get(0.0f, float(list.size()) - 0.01f));
    return list[index < list.size() ? index : list.size() - 1];
}

// The point 4 units behind the object along its heading.
objpos behind(commandObj* object) {
    // The heading is in degrees, with 0 pointing along +z. At heading 90 an object at x = 10 gives
    // x = 6 and an unchanged z; the height is left as it is.
    const float heading = object->getHeading() * 3.14159265f / 180.0f;
    objpos at = object->updatePosition();
    at.x -= 4.0f * std::sin(heading);
    at.z -= 4.0f * std::cos(heading);
    return at;
}

void sendAttack(commandObj* unit, commandObj* target) {
    const objpos at = target->updatePosition();
    theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit, kReplace, 0, at, at, 0,
                                 handleOf(target));
}

// A member that may be sent against the target: alive, armed against its type, not carried,
// not already on it, in the region.
bool mayAttack(commandObj* unit, commandObj* target, int32_t region) {
    // The null test comes first, so callers can pass the result of live() directly. The region is
    // the caller's choice and need not be the target's own: attackBuilding passes the one behind a
    // shipyard.
    return unit && selectWeaponIndex(OBJ_TYPE(unit->objType), OBJ_TYPE(target->objType)) != -1 &&
           !insideCarrier(unit) && !unit->orders.hasAttackOrderOn(handleOf(target)) &&
           regionNumberAt(unit->updatePosition()) == region;
}

// Null for a player without bolt-ons or without a recon manager. size and orderGuns then fall back
// on kUnknownPriority, and tactics has no sightings to work with.
aiReconManager* reconOf(player* p) {
    return p->getBoltOns() ? p->getBoltOns()->getReconManager() : nullptr;
}

aiSkirmishManager* skirmishOf(player* p) {
    return p->getBoltOns() ? p->getBoltOns()->getSkirmishManager() : nullptr;
}

bool isSeaType(int32_t type) {
    return objectInfo::getUnitClassOf(OBJ_TYPE(type)) == objectInfo::UNIT_CLASS_SEA;
}

// Pool ships within the radius of the target that can shoot shipyards, are not already on the
// target and stand in its region, ordered against it until limit (the committed strength
// added up in committed).
int32_t sendPoolShips(player* p, commandObj* target, int32_t limit, float& committed) {
    nullBattalion* pool = p->getNullBattalion();
    if (!pool || !theObjectMap)
        return 0;
    // The defence stance sets how far away ships are called from: 40 units for stance 1, 30 for
    // stance 2 and 20 otherwise.
    const float radius = p->aiDefenceStance == 1 ? 40.0f : p->aiDefenceStance == 2 ? 30.0f : 20.0f;
    const int32_t region = regionNumberAt(target->updatePosition());
    std::vector<commandObj*> ships;
    theObjectMap->beginRadiusQuery(target->updatePosition(), radius, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextInRadius(nullptr)) {
        // The cast drops map objects that are no commandObj. findMember then keeps ships that
        // belong to some other battalion out of this.
        auto* unit = dynamic_cast<commandObj*>(found);
        if (!unit || unit->owner != p || unit->objType < 1 || unit->objType > 31 ||
            !isSeaType(unit->objType) || !pool->findMember(unit))
            continue;
        if (selectWeaponIndex(OBJ_TYPE(unit->objType), OBJ_TYPE(kShipyard)) == -1 ||
            unit->orders.hasAttackOrderOn(handleOf(target)) ||
            regionNumberAt(unit->updatePosition()) != region)
            continue;
        // Ships are collected first and ordered afterwards, because the query keeps its position
        // inside theObjectMap and should be finished before orders go out.
        ships.push_back(unit);
    }
    int32_t sent = 0;
    for (commandObj* unit : ships) {
        if (sent >= limit)
            break;
        sendAttack(unit, target);
        // Added to what the caller passed in, not reset, so the caller must initialise it.
        committed += strength(unit->objType);
        ++sent;
    }
    return sent;
}

} // namespace

// ---- aiTerritoryDefenceManagerSpawner --------------------------------------------------------

aiTerritoryDefenceManagerSpawner::aiTerritoryDefenceManagerSpawner() = default;

aiTerritoryDefenceManagerSpawner::aiTerritoryDefenceManagerSpawner(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kTerritoryDefenceSpawner) {}

// The first run comes after one second whatever the period is; process then sets the full period.
void aiTerritoryDefenceManagerSpawner::restartTimer() {
    startTimer(1000);
}

// Parameter 0 also starts the timer, so setting the period brings on a run within a second.
// Parameters 2 and 3 take effect at the next run, when the condition chain is built from them.
// Other indices are ignored.
void aiTerritoryDefenceManagerSpawner::setParameter(int32_t index, int32_t value) {
    switch (index) {
    case 0:
        periodMs = periodFromSeconds(value);
        traceStarted(*this, periodMs);
        startTimer(1000);
        break;
    case 1:
        // Kept in the unit it arrives in: the child's own setParameter converts it with
        // periodFromSeconds, so converting here would do it twice.
        childPeriod = value;
        break;
    case 2:
        priorityLimit = value;
        break;
    case 3:
        priorityFlag = value != 0;
        break;
    default:
        break;
    }
}

// Collects the player's territories that pass the conditions and adds one defence manager for
// each. Late in a timed game it returns before startTimer, so that run starts no managers and arms
// no further run itself.
void aiTerritoryDefenceManagerSpawner::process(player* p) {
    if (skirmishLike() && lobbyGameType == kTimedGame &&
        aiTerritoryDefenceManager::remainingTime() < kLastStartMs)
        return;
    aiBoltOnManagerManager* managers = p ? p->getBoltOns() : nullptr;
    if (managers) {
        // tcGetList writes through the two pointers it is given, so both locals must outlive the
        // find call. The results stay usable after deleteAll has released the conditions, since
        // they lie in this array and not in the chain.
        territory* found[kMaxCollected] = {};
        int count = 0;
        terrConditionList chain;
        chain.add(new tcNoDefenceManager());
        chain.add(new tcHiPriFlag(priorityLimit, priorityFlag ? 1 : 0));
        chain.add(new tcGetList(found, &count));
        chain.find(kMyTerritories, p);
        chain.deleteAll();
        chain.clear();
        for (int i = 0; i < count && i < kMaxCollected; ++i) {
            // addBoltOn can return null; that territory then gets no manager in this run.
            aiBoltOnManager* m = managers->addBoltOn(kTerritoryDefence, period, 0);
            if (!m)
                continue;
            // Setting the child's period also starts its one-second timer. The territory must
            // follow, since a defence manager without one returns early from process.
            m->setParameter(0, childPeriod);
            m->setTerritory(found[i]);
            traceStarted(*m, childPeriod);
        }
    }
    // A suggested period other than 0 replaces the stored one and stays in force, so it is also
    // what serialize writes.
    if (const int32_t suggested = suggestedPeriodMs(p, kTerritoryDefenceSpawner))
        periodMs = suggested;
    // A period that is zero or negative falls back to one second.
    startTimer(periodMs > 0 ? periodMs : 1000);
}

// The order of these calls is the archive's layout, shared by saving and loading; moving, adding
// or removing one makes existing archives unreadable. The type id can be checked only after the
// base class has read its part.
void aiTerritoryDefenceManagerSpawner::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(childPeriod, loading);
    archive.serialize(periodMs, loading);
    archive.serialize(priorityLimit, loading);
    archive.serialize(priorityFlag, loading);
    if (loading && !archive.isFailed() && typeId != kTerritoryDefenceSpawner)
        archive.fail("aiTerritoryDefenceManagerSpawner: type id %d", int(typeId));
}

// ---- aiTerritoryDefenceManager ---------------------------------------------------------------

aiTerritoryDefenceManager::aiTerritoryDefenceManager() = default;

aiTerritoryDefenceManager::aiTerritoryDefenceManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kTerritoryDefence) {}

void aiTerritoryDefenceManager::restartTimer() {
    startTimer(1000);
}

// Parameter 0 sets the period and brings the next run forward to one second from now. Parameter 1
// picks the territory by its index in the table; an index that names none leaves the current
// territory in place.
void aiTerritoryDefenceManager::setParameter(int32_t index, int32_t value) {
    switch (index) {
    case 0:
        periodMs = periodFromSeconds(value);
        traceStarted(*this, periodMs);
        startTimer(1000);
        break;
    case 1:
        // An entry outside the table names no territory; joined ones follow the level's own.
        if (value >= 0 && value < numTerritories + numJoinedTerritories && territories[value])
            where = territories[value];
        break;
    default:
        break;
    }
}

// Turns the lobby's limit from minutes into milliseconds and subtracts the game clock. With a
// limit of 30 and the clock at 1,200,000 it gives 1,800,000 - 1,200,000 = 600,000, ten minutes.
// Past the limit the result is negative, which the callers' comparisons treat as too late.
int64_t aiTerritoryDefenceManager::remainingTime() {
    if (!skirmishLike() || lobbyGameType != kTimedGame)
        return kUntimedRemainingMs;
    return lobbyTimeLimit * 60000 - gameClock.getTime();
}

// Gives the strength a territory's battalion should have, on the scale of strength(). The steps
// run in a fixed order: base by area and priority, stance and difficulty, a cap, credit rating, a
// share of the unit limit, and last the skirmish reduction. Since the cap comes before the later
// reductions, moving a step changes the result.
float aiTerritoryDefenceManager::defenceNeed(player* p, int32_t area, float meanPriority) {
    const float yardstick = strength(kYardstick);
    // The division by 225 is an integer one, so an area below 225 needs nothing. An area of 900
    // with mean priority 3 gives 4 * 2 * 0.5 = 4 yardsticks. A lower priority number means a
    // greater need; at 5 the need is zero and above 5 it is negative, which size treats as already
    // met.
    float need = yardstick * float(area / 225) * (5.0f - meanPriority) * 0.5f;
    const int32_t stance = p->aiDefenceStance;
    if (stance == 2)
        need *= 1.25f;
    else if (stance == 1)
        need *= 1.5f;
    if (campaignDifficulty == 2)
        need *= 1.3f;
    // An area of 2250 at mean priority 1 asks for 10 * 4 * 0.5 = 20 yardsticks, which the default
    // stance cuts to 6. Credit rating 1 then leaves 3.6.
    const float cap = yardstick * (stance == 1 ? 10.0f : stance == 2 ? 8.0f : 6.0f);
    if (need > cap)
        need = cap;
    // Only ratings 0 to 2 reduce the need; other ratings leave it whole.
    switch (p->getCreditRating()) {
    case 0:
        need *= 0.3f;
        break;
    case 1:
        need *= 0.6f;
        break;
    case 2:
        need *= 0.8f;
        break;
    default:
        break;
    }
    // The unit limit shared out over the owned territories; a player without territory (or an
    // unarmed measuring unit) has no such cap.
    const int32_t owned = p->getTerritoryCount();
    // With a limit of 40 units and 4 territories the share is 0.6, so 40 * 0.6 / 4 = 6 units'
    // worth is the most one territory may ask for. The test for a positive strength keeps the
    // division below valid.
    const float unit = strength(kLimitUnit);
    if (owned > 0 && unit > 0.0f) {
        const int32_t limit = p->getMaxUnits();
        const float share = limit < 40 ? 0.5f : limit < 50 ? 0.6f : 0.8f;
        const float perTerritory = float(limit) * share / float(owned);
        if (need / unit > perTerritory)
            need = unit * perTerritory;
    }
    // Applied after the unit share, so a skirmish battalion stays at half of that share or less,
    // and at a quarter once less than kLastStartMs remains.
    if (skirmishLike())
        need *= remainingTime() >= aiTerritoryDefenceManagerSpawner::kLastStartMs ? 0.5f : 0.25f;
    return need;
}

// The timer is set before anything can return, so a run that finds no flag or a lost territory
// still leads to a next one; a territory that is won back is thus picked up again. size may create
// or drop the battalion, so it has to come before tactics, which uses defenders.
void aiTerritoryDefenceManager::process(player* p) {
    if (const int32_t suggested = suggestedPeriodMs(p, kTerritoryDefence))
        periodMs = suggested;
    startTimer(periodMs > 0 ? periodMs : 1000);
    terrFlag* flag = where ? where->currentFlag : nullptr;
    if (!p || !flag)
        return;
    // Looked up afresh in each run, so a battalion that has gone since the last one is not reached
    // through an old pointer.
    defenders = p->findBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, where);

    // With the flag in other hands the battalion is dissolved. Bunkers and towers are emptied only
    // when the new owner is an enemy; without an owner, or with one that is no enemy, their crews
    // stay.
    if (flag->owner != p) {
        if (defenders) {
            p->removeBattalion(defenders, false);
            defenders = nullptr;
        }
        if (flag->owner && p->isEnemyOf(flag->owner))
            abandon(p);
        return;
    }
    // Until the opening time is over neither units nor guns are ordered; tactics runs all the
    // same.
    if (gameClock.getTime() >= kOpeningMs) {
        size(p, flag);
        orderGuns(p, flag);
    }
    tactics(p, flag);
}

// Compares the strength of the battalion's wanted counts with defenceNeed and moves the counts
// towards it: up by as many units as are missing, down by one unit in a run. Wanted counts are
// used instead of living members, so losses and units still on order do not cause a second order.
void aiTerritoryDefenceManager::size(player* p, terrFlag* flag) {
    aiReconManager* recon = reconOf(p);
    const int32_t best = recon ? recon->getBestTerritoryPriority(flag) : kUnknownPriority;
    const float mean = recon ? recon->getMeanTerritoryPriority(flag) : float(kUnknownPriority);

    const std::vector<int32_t> parts = territoriesOf(flag);
    const float width = where->getMaxX() - where->getMinX();
    // Takes the parts as squares of this territory's width. With a width of 60 and 2 parts the
    // area is 7200.
    int64_t area = int64_t(width * width * float(parts.size()));
    const int32_t region = regionNumberAt(flag->position);
    const oxCList<zoneInfo*>& zones = attributeMap::zones;
    // Land units cannot use more ground than the flag's region has. If that region has 1800 cells,
    // the 7200 above become 1800, or 8 steps of 225. A region number outside the table leaves the
    // area as it was.
    if (region > 0 && region < zones.count && zones[region] && area > zones[region]->cells)
        area = zones[region]->cells;

    bool isNew = false;
    float have = 0.0f;
    if (defenders) {
        for (int32_t type = battalion::kFirstUnitType; type <= battalion::kLastUnitType; ++type)
            have += float(defenders->getWanted(type)) * strength(type);
    } else {
        // Creation can fail; defenders is then null and tactics stops before the steps that need a
        // battalion.
        defenders = p->createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, where, 0, 0);
        if (!defenders)
            return;
        // Working at once: never handed to the action engine, never waiting for its members.
        if (!defenders->actionQueued) {
            defenders->actionQueued = true;
            defenders->actionQueuedTime = int32_t(gameClock.getTime());
        }
        defenders->targetHandle = handleOf(flag);
        // A copy, so that the search for free space works on the rally point and leaves the flag's
        // position alone.
        objpos rally = flag->position;
        findFreeSpaceAround(nullptr, rally, nullptr, 1.0f, true, 1.0f, true, nullptr);
        defenders->reccePoint = rally;
        defenders->formationKind = 3;
        isNew = true;
    }

    const float need = defenceNeed(p, int32_t(area), mean);
    // A new battalion wants nothing yet, so it gets here only when the need is zero or less; it is
    // processed once and left empty.
    if (have >= need) {
        if (isNew) {
            defenders->primaryProcess();
            return;
        }
        // Only types no stronger than the excess may go, so a drop cannot take the battalion below
        // its need. With 10 in hand and 7 needed, a unit of strength 3 qualifies and one of
        // strength 4 does not.
        const float excess = have - need;
        std::vector<int32_t> spare;
        for (int32_t type = battalion::kFirstUnitType; type <= battalion::kLastUnitType; ++type)
            if (defenders->getWanted(type) > 0 && strength(type) <= excess)
                spare.push_back(type);
        // When dropOneOfType returns true the pointer is cleared, and tactics then treats the
        // battalion as gone.
        if (!spare.empty() && defenders->dropOneOfType(draw(spare)))
            defenders = nullptr;
        return;
    }
    const float yardstick = strength(kYardstick);
    // A best priority of 4 or more stops growth, though the shrinking above still applies. The
    // yardstick is tested because the next step divides by it.
    if (best >= 4 || yardstick <= 0.0f)
        return;
    // Rounds to the nearest whole unit: a gap of 2.4 yardsticks orders 2 units, and one of 0.4
    // orders none, so small changes in the need cause no orders.
    const auto n = int32_t((need - have) / yardstick + 0.5f);
    if (n > 0) {
        // The tolerance handed to findCounterTypes goes from 0.2 to 0.4 with the stance, and 0.1
        // higher on difficulty 2.
        float slack = p->aiDefenceStance == 1 ? 0.4f : p->aiDefenceStance == 2 ? 0.3f : 0.2f;
        if (campaignDifficulty == 2)
            slack += 0.1f;
        oxCList<int32_t> found;
        findCounterTypes(found, kYardstick, player::getMaxTechLevel(), 0.05f, slack);
        std::vector<int32_t> candidates;
        for (int i = 0; i < found.count; ++i)
            candidates.push_back(found[i]);
        // Each unit is drawn separately, so one order can mix types. If no counter type was found,
        // the yardstick unit itself is ordered.
        for (int32_t i = 0; i < n; ++i)
            defenders->addUnitCount(candidates.empty() ? kYardstick : draw(candidates), 1);
    }
    if (isNew)
        defenders->primaryProcess();
}

// Works in four stages: checks whether the player can afford guns at all, counts the guns standing
// or planned here, derives a limit for each gun type from the territory's worth and ground, and
// picks a site. A run requests no more than one gun of each type.
void aiTerritoryDefenceManager::orderGuns(player* p, terrFlag* flag) {
    aiResourceManager* resources = p->getResourceManager();
    aiReconManager* recon = reconOf(p);
    if (!resources || p->getCreditRating() < 2 || p->getTechLevel() < techLevelOf(kAntiTankGun) ||
        remainingTime() <= kLastGunMs)
        return;
    const int32_t best = recon ? recon->getBestTerritoryPriority(flag) : kUnknownPriority;
    if (best >= 4)
        return;
    // Guns wait until the player has at least one of each of these types that its tech level
    // allows. A type still out of reach does not hold them back.
    for (int32_t type : {35, 33, 34})
        if (p->getTypeCount(type) == 0 && p->getTechLevel() >= techLevelOf(type))
            return;
    const int32_t owned = p->getTerritoryCount();
    // A brake across the whole player: the resource manager's values for the three gun types must
    // add up to less than the number of territories. With 5 territories, a sum of 5 stops further
    // requests.
    int32_t wantedGuns = 0;
    for (int32_t type : {kAntiAirGun, kHeavyGun, kAntiTankGun})
        wantedGuns += resources->getBuildingValue(type);
    if (wantedGuns >= owned)
        return;

    const std::vector<int32_t> parts = territoriesOf(flag);
    // Starting with the flag's position keeps the list non-empty, which draw and the division by
    // its size both need.
    std::vector<objpos> listed{flag->position};
    objpos sum = flag->position;
    int32_t antiTank = 0, heavy = 0, antiAir = 0;
    // The search of a territory covers the parts joined to it.
    where->firstObject(kFilterBuildings, 0, OBJMAP_COMMAND);
    while (game_object* object = where->nextObject()) {
        const int32_t type = object->objType;
        if (type >= 33 && type <= 36) {
            const objpos at = object->updatePosition();
            listed.push_back(at);
            sum.x += at.x;
            sum.y += at.y;
            sum.z += at.z;
        } else if (type == kBunker || type == kAntiTankGun) {
            // A bunker takes up an anti-tank place, so territories with bunkers ask for fewer of
            // those guns.
            ++antiTank;
        } else if (type == kHeavyGun) {
            ++heavy;
        } else if (type == kAntiAirGun) {
            ++antiAir;
        }
    }
    // The resource manager's own counts for this territory go on top of what the search found.
    antiTank += resources->countBuildingsInTerritory(kAntiTankGun, where);
    antiAir += resources->countBuildingsInTerritory(kAntiAirGun, where);
    heavy += resources->countBuildingsInTerritory(kHeavyGun, where);
    // Guns a construction robot of the player is on its way to build here.
    const int32_t here = territory::indexOf(where);
    // A robot's job counts only while the robot is live and its site lies in this territory.
    // Without this, a gun already on its way would be requested again in the next run.
    for (battalion* b = p->getFirstBattalion(); b; b = b->next) {
        if ((b->action != AP_ACTION_CONSTRUCT && b->action != AP_ACTION_CONSTRUCT_EXACT_POS) ||
            !b->constructorRecord || !live(b->constructorRecord->handle) ||
            territory::findAt(b->buildSite) != here)
            continue;
        if (b->buildingType == kAntiTankGun)
            ++antiTank;
        else if (b->buildingType == kAntiAirGun)
            ++antiAir;
        else if (b->buildingType == kHeavyGun)
            ++heavy;
    }
    float flat = 0.0f, water = 0.0f;
    for (int32_t index : parts) {
        flat += aiReconManager::getTerritoryFlatFraction(index);
        water += aiReconManager::getTerritoryWaterFraction(index);
    }
    flat /= float(parts.size());
    water /= float(parts.size());

    const float mean = recon ? recon->getMeanTerritoryPriority(flag) : float(kUnknownPriority);
    // The 1 taken off is the flag's own entry in the list. With 2 parts and 3 listed buildings
    // this is (2 + 4 - 1) * 0.5 = 2.5, and a mean priority of 2 makes it 3.25.
    float value = float(parts.size() + listed.size() - 1) * 0.5f;
    value *= mean < 1.5f    ? 1.5f
             : mean < 2.5f  ? 1.3f
             : mean <= 3.2f ? 1.0f
             : mean <= 4.0f ? 0.8f
                            : 0.6f;
    // Scaled by flat ground: 3.25 on a flat fraction of 0.8 gives 2.6, and stance 1 raises that to
    // 4.16.
    float guns = value * flat;
    if (p->aiDefenceStance == 2)
        guns *= 1.3f;
    else if (p->aiDefenceStance == 1)
        guns *= 1.6f;
    if (campaignDifficulty == 2)
        guns *= 1.3f;
    const bool hard = campaignDifficulty == 2;
    // Fractions are dropped before the cap. The 4.16 above becomes 4 and is capped at 3; its half,
    // 2.08, allows 2 anti-aircraft guns.
    int32_t antiTankLimit = int32_t(guns);
    antiTankLimit = antiTankLimit > (hard ? 4 : 3) ? (hard ? 4 : 3) : antiTankLimit;
    int32_t antiAirLimit = int32_t(guns * 0.5f);
    antiAirLimit = antiAirLimit > (hard ? 3 : 2) ? (hard ? 3 : 2) : antiAirLimit;

    const float n = float(listed.size());
    // Begins at the average of the listed positions and moves halfway towards one drawn at random,
    // so repeated requests spread out yet stay near what they protect. From x = 20 towards a
    // building at x = 40 the site is x = 30.
    objpos site(sum.x / n, sum.y / n, sum.z / n);
    const objpos towards = draw(listed);
    site.x += (towards.x - site.x) * 0.5f;
    site.y += (towards.y - site.y) * 0.5f;
    site.z += (towards.z - site.z) * 0.5f;

    const int32_t tech = p->getTechLevel();
    // Each request also takes one off the player's allowance for the type. The site is captured by
    // reference, so the requests of one run share it.
    auto request = [&](int32_t type) {
        resources->requestBuildBuilding(type, 1, site, false);
        p->changeAllowance(type, -1);
    };
    if (tech >= techLevelOf(kAntiTankGun) && antiTank < antiTankLimit)
        request(kAntiTankGun);
    if (tech >= techLevelOf(kAntiAirGun) && antiAir < antiAirLimit)
        request(kAntiAirGun);
    // Asks for a mix of water and flat ground. The limit is truncated, so guns must come to about
    // 3.4 before the first one is allowed: 3.4 * 0.3 = 1.02.
    if (water > 0.4f && water < 0.7f && flat > 0.2f && tech >= techLevelOf(kHeavyGun) &&
        heavy < int32_t(guns * 0.3f))
        request(kHeavyGun);
}

// Goes through the sightings once, keeping one candidate for each kind of reaction, then tries the
// reactions in order of urgency. The first one that gives an order ends the run, so lesser tasks
// wait for a later run.
void aiTerritoryDefenceManager::tactics(player* p, terrFlag* flag) {
    aiReconManager* recon = reconOf(p);
    commandObj* intruder = nullptr;
    commandObj* enemyBuilding = nullptr;
    commandObj* wreck = nullptr;
    commandObj* bunker = nullptr;
    float intruderStrength = -1.0f;
    if (recon) {
        // findSightingsInTerritory returns a reference to a list, so the handles are copied out
        // before the next territory is asked. They are resolved again below, since a sighting may
        // outlast its object.
        std::vector<int32_t> seen;
        for (int32_t index : territoriesOf(flag)) {
            oxCList<reconDataStruct*>& found = recon->findSightingsInTerritory(index, true, true);
            for (int i = 0; i < found.count; ++i)
                if (found[i])
                    seen.push_back(found[i]->handle);
        }
        for (int32_t handle : seen) {
            commandObj* object = live(handle);
            if (!object)
                continue;
            const int32_t type = object->objType;
            const objpos at = object->updatePosition();
            // Tested by where the object is now; one that has since left the flag's ground is no
            // intruder.
            if (standsUnder(at, flag) && object->owner && p->isEnemyOf(object->owner)) {
                auto* unit = dynamic_cast<sob*>(object);
                // The strongest visible unit wins. intruderStrength starts at -1, so even a unit
                // of strength 0 is noticed; hidden spies are passed over.
                if (type >= 1 && type <= 31 && !(unit && unit->isSpyHidden()) &&
                    strength(type) > intruderStrength) {
                    intruder = object;
                    intruderStrength = strength(type);
                }
                if (type >= 32 && type <= 70 && !enemyBuilding)
                    enemyBuilding = object;
            }
            if (type == kShipyard && object->state == GS_DESTROYED && !wreck)
                wreck = object;
            // Only a bunker or tower above 30% health and with room left is worth manning.
            if ((type == kBunker || type == kTower) &&
                object->health > 0.3f * object->getMaxHealth() &&
                object->getCargoCount() < object->getCargoLimit()) {
                // Player number 0 counts as neutral, just like having no owner.
                const bool neutralOwner = !object->owner || object->owner->getPlayerNumber() == 0;
                if (neutralOwner) {
                    if (!bunker)
                        bunker = object;
                } else if (bunker && bunker->owner == p &&
                           bunker->getCargoCount() < object->getCargoCount()) {
                    bunker = object;
                }
            }
        }
    }

    // Needs a credit rating of at least 2 and stops once two repairers have been sent. It comes
    // before the test for defenders because the robot is taken from the pool, not from the
    // battalion.
    if (wreck && p->getCreditRating() > 1 && wreck->repairersSent < 2) {
        const objpos point = behind(wreck);
        // Below the tech level of kRepairTechType only robots in the region of the repair point
        // are considered; from that level on, robots from other regions are too.
        const bool sameRegionOnly = p->getTechLevel() < techLevelOf(kRepairTechType);
        const int32_t region = regionNumberAt(point);
        commandObj* robot = nullptr;
        float nearest = 0.0f;
        if (nullBattalion* pool = p->getNullBattalion())
            for (battalionObject* r = pool->firstRecordOfType(kConstructionRobot); r; r = r->next) {
                commandObj* candidate = live(r->handle);
                auto* unit = dynamic_cast<sob*>(candidate);
                if (!unit || !unit->isIdle())
                    continue;
                const objpos at = unit->updatePosition();
                if (sameRegionOnly && regionNumberAt(at) != region)
                    continue;
                // Squared distances are enough to find the nearest, and height is left out.
                const float dx = at.x - point.x, dz = at.z - point.z;
                const float d = dx * dx + dz * dz;
                if (!robot || d < nearest) {
                    robot = unit;
                    nearest = d;
                }
            }
        if (robot) {
            theJx.orders.sendPositionOrder(OM_ORDER_REPAIT_BUILDING, ORDER_REPAIR_BUILDING, robot,
                                           kReplace, handleOf(wreck), point);
            return;
        }
    }
    // The reactions that follow rely on the battalion, which is missing before the opening is over
    // or when size has just dropped it.
    if (!defenders)
        return;
    // A reaction returning false gave no order, so the next one gets its chance; patrol is what
    // remains when nothing else is needed.
    if (intruder && engage(p, intruder))
        return;
    if (enemyBuilding && attackBuilding(p, enemyBuilding))
        return;
    if (bunker && fillBunker(p, bunker))
        return;
    if (raiseShields(p))
        return;
    patrol(flag);
}

// Sends defenders until their combined effectiveness against the intruder's type reaches the need.
// A strength of 10 becomes 20 under stance 1 and 26 on difficulty 2 as well. Returns false if
// nobody could be sent, which lets tactics go on to the next reaction.
bool aiTerritoryDefenceManager::engage(player* p, commandObj* intruder) {
    const int32_t type = intruder->objType;
    float need = strength(type);
    if (p->aiDefenceStance == 2)
        need *= 1.5f;
    else if (p->aiDefenceStance == 1)
        need *= 2.0f;
    if (campaignDifficulty == 2)
        need *= 1.3f;
    float committed = 0.0f;
    const int32_t region = regionNumberAt(intruder->updatePosition());
    if (!isSeaType(type)) {
        for (battalionObject* r = defenders->firstMember; r && committed < need; r = r->next) {
            commandObj* member = live(r->handle);
            // Only members without orders are taken, so one threat does not pull units off another
            // task.
            if (!member || member->orders.count != 0 || !mayAttack(member, intruder, region))
                continue;
            sendAttack(member, intruder);
            committed += getTypeEffectiveness(member->objType, type);
        }
    } else {
        // Defenders are not sent against ships; pool ships answer instead, and the largest int32_t
        // means no limit on their number.
        sendPoolShips(p, intruder, 0x7fffffff, committed);
    }
    // Reported even when nobody was sent, so the skirmish manager hears of the attack either way.
    if (aiSkirmishManager* skirmish = skirmishOf(p))
        skirmish->reportAttack(intruder->updatePosition(), 5);
    return committed > 0.0f;
}

// Tries to capture a building the player is short of, sends ships against a shipyard, and calls on
// the defenders if these steps sent fewer than the limit.
bool aiTerritoryDefenceManager::attackBuilding(player* p, commandObj* target) {
    const int32_t type = target->objType;
    int32_t limit = p->aiAttackStance == 1 ? 5 : p->aiAttackStance == 2 ? 4 : 3;
    if (campaignDifficulty == 2)
        ++limit;
    int32_t sent = 0;
    bool capturable = false;
    switch (type) {
    case 33:
    case 35:
        // Of types 33 and 35 the player wants two; the other capturable types interest it only
        // while it has none.
        capturable = p->getTypeCount(type) < 2;
        break;
    case 34:
    case 48:
    case kShipyard:
        capturable = p->getTypeCount(type) == 0;
        break;
    case 47:
        capturable = p->getTypeCount(type) == 0;
        break;
    default:
        break;
    }
    const int32_t region = regionNumberAt(target->updatePosition());
    if (capturable) {
        // If the player owns an engineer, the nearest idle one from the pool in the target's
        // region goes. If it owns none, one is requested, provided the tech level allows it and
        // the resource manager's value for engineers is still 0, so repeated runs do not pile up
        // requests.
        if (p->getTypeCount(kEngineer) > 0) {
            commandObj* engineer = nullptr;
            float nearest = 0.0f;
            if (nullBattalion* pool = p->getNullBattalion())
                for (battalionObject* r = pool->firstRecordOfType(kEngineer); r; r = r->next) {
                    auto* unit = dynamic_cast<sob*>(live(r->handle));
                    if (!unit || !unit->isIdle() ||
                        regionNumberAt(unit->updatePosition()) != region)
                        continue;
                    const float d = unit->distanceTo(target);
                    if (!engineer || d < nearest) {
                        engineer = unit;
                        nearest = d;
                    }
                }
            if (engineer) {
                sendAttack(engineer, target);
                ++sent;
            }
        } else if (aiResourceManager* resources = p->getResourceManager()) {
            if (p->getTechLevel() >= techLevelOf(kEngineer) &&
                resources->getUnitValue(kEngineer) == 0)
                resources->requestBuildUnit(kEngineer, 1);
        }
    }
    if (type == kShipyard) {
        // Required by sendPoolShips; here the number of ships matters, not their strength.
        float committed = 0.0f;
        sent += sendPoolShips(p, target, limit, committed);
    }
    if (sent < limit && defenders->memberCount > 0) {
        // For a shipyard the members are matched against the region of the point behind it, as
        // tactics does for repairs, and not against the region at the shipyard's own position.
        const int32_t memberRegion = type == kShipyard ? regionNumberAt(behind(target)) : region;
        for (battalionObject* r = defenders->firstMember; r; r = r->next) {
            commandObj* member = live(r->handle);
            if (!mayAttack(member, target, memberRegion))
                continue;
            sendAttack(member, target);
            ++sent;
        }
    }
    if (aiSkirmishManager* skirmish = skirmishOf(p))
        skirmish->reportAttack(target->updatePosition(), 4);
    return sent > 0;
}

// Sends one idle foot unit into the bunker per run, and only while the player owns the territory.
bool aiTerritoryDefenceManager::fillBunker(player* p, commandObj* bunker) {
    if (where->getOwner() != p)
        return false;
    const int32_t region = regionNumberAt(bunker->updatePosition());
    int32_t counted = 0;
    std::vector<commandObj*> candidates;
    for (battalionObject* r = defenders->firstMember; r; r = r->next) {
        commandObj* member = live(r->handle);
        if (!member || !r->arrived || member->objType < 1 || member->objType > 5 ||
            regionNumberAt(member->updatePosition()) != region)
            continue;
        // Counts the arrived members of types 1 to 5 in the bunker's region, busy or not; the
        // candidates are those among them that are free to go.
        ++counted;
        if (!insideCarrier(member) && member->orders.count == 0 && member->state == GS_STAND)
            candidates.push_back(member);
    }
    const auto free = int32_t(candidates.size());
    // At least two must be free, and no fewer than half of those counted, rounded down. With 7
    // counted, 3 free members are enough and 2 are not, so the bunker does not drain the
    // battalion.
    if (free <= 1 || free < counted / 2)
        return false;
    commandObj* boarder = draw(candidates);
    boarder->orders.add(orderPacket(ORDER_BOARD, handleOf(bunker)), 0);
    return true;
}

// Switches on the player's idle shield generators here that have an enemy near them, and returns
// true if at least one got the order. The generators are collected before the radius queries
// start, which keeps the two searches apart.
bool aiTerritoryDefenceManager::raiseShields(player* p) {
    bool raised = false;
    where->firstObject(kFilterType, kShieldGenerator, OBJMAP_COMMAND);
    std::vector<commandObj*> generators;
    while (game_object* object = where->nextObject())
        if (auto* building = dynamic_cast<commandObj*>(object))
            if (building->objType == kShieldGenerator && building->owner == p)
                generators.push_back(building);
    for (commandObj* generator : generators) {
        const ::shield* field = generator->shield;
        // The field must be off and above 30% of its maximum, and the generator finished and
        // without orders; the last condition stops a second order while the first is pending.
        if (!field || field->active || field->strength <= 0.3f * field->maximum ||
            generator->orders.count != 0 || generator->state == GS_BUILD || !theObjectMap)
            continue;
        bool threatened = false;
        theObjectMap->beginRadiusQuery(generator->updatePosition(), 30.0f, OBJMAP_COMMAND);
        while (game_object* found = theObjectMap->nextInRadius(nullptr)) {
            if (found->objType < 1 || found->objType > 31 || !found->owner ||
                !p->isEnemyOf(found->owner))
                continue;
            const int32_t slot = p->getPlayerNumber();
            // The slot is checked before it is used as an index into perPlayer.
            if (slot >= 0 && slot < 9 && found->perPlayer[slot] != 0) {
                threatened = true;
                break;
            }
        }
        if (threatened) {
            generator->orders.add(orderPacket(ORDER_SHIELD), 0);
            raised = true;
        }
    }
    return raised;
}

// Gives members that have been idle longer than kPatrolIdleMs a short walk to the centre or near
// the edge of a part under the same flag. Returns true if at least one was sent.
bool aiTerritoryDefenceManager::patrol(terrFlag* flag) {
    // The eight ways from a territory's centre towards its edges, +z first, clockwise.
    static const int kWays[8][2] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                    {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    bool ordered = false;
    for (battalionObject* r = defenders->firstMember; r; r = r->next) {
        commandObj* member = live(r->handle);
        if (!member || member->busyWord != 0 || insideCarrier(member) || member->objType < 1 ||
            member->objType > 31 || member->idleWatch.getElapsed() <= kPatrolIdleMs)
            continue;
        const objpos from = member->updatePosition();
        int32_t index = territory::findAt(from);
        if (index < 0 || index >= numTerritories || !territories[index])
            break;
        // Within a flag of several parts the walk may lead into a neighbouring part; a level
        // without a grid has no neighbours to step to.
        const int32_t columns = territoryGridColumns;
        const auto parts = territoriesOf(territories[index]->currentFlag).size();
        if (parts > 1 && columns > 0) {
            // The table holds the grid row by row: with 4 columns, index 6 is row 1, column 2, and
            // one row further is index 10.
            int32_t row = index / columns, column = index % columns;
            switch (int32_t(gameRandom.get(0.0f, 3.99f))) {
            case 0:
                ++row;
                break;
            case 1:
                --row;
                break;
            case 2:
                ++column;
                break;
            default:
                --column;
                break;
            }
            const int32_t next = row * columns + column;
            // Row and column are checked separately because index arithmetic alone would turn a
            // step past the last column into the first cell of the next row. A step off the grid
            // leaves the member in its own part.
            if (row >= 0 && row < territoryGridRows && column >= 0 && column < columns &&
                next < numTerritories && territories[next])
                index = next;
        }
        const territory* part = territories[index];
        // The neighbouring part may be under another flag; the member then stays put until a later
        // run.
        if (part->currentFlag != flag)
            continue;
        const float halfWidth = 0.5f * (part->getMaxX() - part->getMinX());
        const float halfDepth = 0.5f * (part->getMaxZ() - part->getMinZ());
        objpos goal(part->getMinX() + halfWidth, from.y, part->getMinZ() + halfDepth);
        // The truncated draw gives 0, 1 or 2, so about one walk in three ends at the centre. The
        // others stop 5 units short of the edge: a half width of 30 puts the goal 25 from the
        // centre.
        if (int32_t(gameRandom.get(0.0f, 2.99f)) != 0) {
            const int* way = kWays[int32_t(gameRandom.get(0.0f, 7.99f)) & 7];
            goal.x += float(way[0]) * (halfWidth - 5.0f);
            goal.z += float(way[1]) * (halfDepth - 5.0f);
        }
        // A goal in another region could not be reached on foot, and one without free space is
        // dropped; the member is tried again in a later run.
        if (regionNumberAt(goal) != regionNumberAt(from) ||
            !findFreeSpaceAround(member, goal, nullptr, 2.0f, true, 2.0f, true, nullptr))
            continue;
        theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, member, kReplace, 0, goal, goal, goal,
                              handleOf(member), 0, 0, 0, 0);
        ordered = true;
    }
    return ordered;
}

// Empties the player's bunkers and towers in a territory an enemy has taken. They are collected
// first, so the territory's search is over before orders go out. Buildings that already have
// orders are skipped, so later runs do not repeat an order still pending.
void aiTerritoryDefenceManager::abandon(player* p) {
    if (!where)
        return;
    std::vector<commandObj*> held;
    for (int32_t type : {kBunker, kTower}) {
        where->firstObject(kFilterType, type, OBJMAP_COMMAND);
        while (game_object* object = where->nextObject()) {
            auto* building = dynamic_cast<commandObj*>(object);
            if (building && building->objType == type && building->owner == p &&
                building->getCargoCount() > 0 && building->orders.count == 0)
                held.push_back(building);
        }
    }
    for (commandObj* building : held) {
        // Only a player at the lowest credit rating also sells the building.
        if (p->getCreditRating() == 0)
            theJx.orders.sendUnitOrder(OM_O, ORDER_SELL, building, 0);
        theJx.orders.sendUnitOrder(OM_O, ORDER_UNLOAD, building, 0);
    }
}

// defenders is left out of the archive, since process looks the battalion up again in each run. As
// in the spawner, the order of the calls is the archive's layout.
void aiTerritoryDefenceManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    // The territory by its place in the level's table, as the battalions keep theirs.
    int32_t territoryNumber = loading ? -1 : territory::indexOf(where);
    archive.serialize(territoryNumber, loading);
    archive.serialize(periodMs, loading);
    if (loading && !archive.isFailed()) {
        // Checked before the territory is resolved, so an archive of the wrong type fails with its
        // own message.
        if (typeId != kTerritoryDefence) {
            archive.fail("aiTerritoryDefenceManager: type id %d", int(typeId));
            return;
        }
        // Joined territories follow the level's own in the table.
        if (!territory::readNumber(archive, territoryNumber, where))
            archive.fail("aiTerritoryDefenceManager: territory %d is none of the level's",
                         int(territoryNumber));
    }
}
