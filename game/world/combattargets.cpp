// Target choice of the combat component: the range band, the line of fire with its cache, the
// best target among the enemies in sight, the target search with its consequences, validating,
// releasing and dropping targets, the entry points of the owners' tick code, engaging or chasing
// the ordered and current targets, guard engagement, and the free functions of the attack rules.
// Everything runs on the main thread inside the frame update and gives the same result on every
// machine: no random numbers, no clock but the game's.
#include "world/combat.h"

#include "buildings/nodeutil.h"
#include "buildings/weathercent.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/standdown.h"
#include "shell/trace.h"
#include "world/apath.h"
#include "world/cargobuilding.h"
#include "world/cargovehicle.h"
#include "world/comandob.h"
#include "world/formation.h"
#include "world/groundsight.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/shot.h"
#include "world/sob.h"
#include "world/sobattack.h"
#include "world/sobdamage.h"
#include "world/unitqueries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "oxlockstep.h"

namespace {

// The APC, the bunker and the defence tower fire through their passengers; an object of those
// types that is no cargo holder has none.
bool passengersCanHit(commandObj* carrier, commandObj* target) {
    if (auto* holder = dynamic_cast<cargoBuilding*>(carrier))
        return holder->canPassengersHit(target);
    if (auto* holder = dynamic_cast<cargoVehicle*>(carrier))
        return holder->canPassengersHit(target);
    return false;
}

// Catalogue type numbers, compared with objType. The range tests below depend on how they fall: 7
// to 22 lie inside the unit range 1 to 31, 38 to 49 inside the building range 32 to 70, and the
// flag at 138 lies outside both, so isBuildingOrFlag has to name it.
constexpr int32_t kSpy = 7;
constexpr int32_t kEngineer = 8;
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kApc = 15;
constexpr int32_t kMobileRadar = 17;
constexpr int32_t kBomberCopter = 22;
constexpr int32_t kWeatherCentre = 38;
constexpr int32_t kDefenceTower = 40;
constexpr int32_t kBridge = 43;
constexpr int32_t kTeleporter = 44;
constexpr int32_t kBunker = 46;
constexpr int32_t kForceGenerator = 49;
constexpr int32_t kFlag = 138;

// The same bit position serves in a target's unitTypeBits and in a weapon's getCanShoot word, so a
// plain AND of the two answers whether the weapon reaches aircraft.
constexpr uint32_t kAirBit = 8;

bool isUnitType(int32_t type) {
    return type >= 1 && type <= 31;
}

bool isBuildingOrFlag(int32_t type) {
    return (type >= 32 && type <= 70) || type == kFlag;
}

bool isHelicopter(int32_t type) {
    return type >= 20 && type <= 24;
}

// The state an object is in or about to enter: its request when it has one.
uint16_t effectiveState(const commandObj* o) {
    return o->pendingState != 0 ? o->pendingState : o->state;
}

bool isDyingState(uint16_t s) {
    return s == GS_DIE || s == GS_DYING || s == GS_DIEXP1 || s == GS_DESTROYED;
}

// A target whose handle is valid and that is not dying, neither by its request nor by the state
// its class has already taken over.
bool isLive(const commandObj* o) {
    // Null answers false, so the result of a handle lookup can be passed in without its own test.
    return o && !isDyingState(o->pendingState) && !isDyingState(o->state);
}

// The player slot that indexes the per-player visibility counters; the neutral player's is 0.
int slotOf(const commandObj* o) {
    // Anything outside 0 to 8 folds to slot 0, as does a null object or one without an owner,
    // which keeps the index into perPlayer in bounds: player number 9 reads slot 0.
    const int slot = o && o->owner ? o->owner->getPlayerNumber() : 0;
    return slot >= 0 && slot < 9 ? slot : 0;
}

bool isVisibleTo(const commandObj* target, const commandObj* viewer) {
    return target->perPlayer[slotOf(viewer)] != 0;
}

bool isNeutralOwned(const commandObj* o) {
    return !o->owner || o->owner->getPlayerNumber() == 0;
}

// An ownerless object gets colour 8, so two ownerless objects compare as the same side, and the
// tests for colour 0 in canAttack do not match them.
int colourOf(const commandObj* o) {
    return o->owner ? o->owner->getColourIndex() : 8;
}

bool insidePlayArea(const objpos& p) {
    // The box is two-dimensional: its y bounds hold world z. All four edges count as inside, and
    // height plays no part.
    const oxCBox2d& area = attributeMap::playArea;
    return p.x >= area.getMin().x && p.x <= area.getMax().x && p.z >= area.getMin().y &&
           p.z <= area.getMax().y;
}

bool isOnMap(commandObj* o) {
    return insidePlayArea(o->updatePosition());
}

bool isHiddenSpy(commandObj* o) {
    sob* unit = o->objType == kSpy ? dynamic_cast<sob*>(o) : nullptr;
    return unit && unit->isSpyHidden();
}

// The clamp bounds every loop over ammo and weapon indices to 0 to 5. A null object or one without
// a type record has 0 weapons, so those loops simply do not run.
int weaponsOf(commandObj* o) {
    const int n = o && o->info ? o->info->getMaxWeapons() : 0;
    return std::clamp(n, 0, combat::kWeapons);
}

float halfHeight(const commandObj* o) {
    return o->info ? 0.5f * o->info->size.y : 0.0f;
}

// Sight is tested from the middle of the body, not from its foot: a type 3 high standing at y 10
// looks from y 11.5.
objpos eyePoint(commandObj* o) {
    objpos p = o->updatePosition();
    p.y += halfHeight(o);
    return p;
}

using groundSight::groundHeight;
using groundSight::markersSeeEachOther;
using groundSight::placeMarkerA;
using groundSight::placeMarkerB;

// Type 0 stands for unarmed and gives null like a number beyond the table, so callers test the
// record once and need no range check of their own.
objectInfo* recordOfShot(OBJ_TYPE type) {
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// The class rule of the weapon choice: the weapon shoots the target's kind, or the target is an
// aircraft standing on the ground and the weapon shoots ground vehicles or robots.
bool weaponSuitsTarget(objectInfo* weapon, int w, commandObj* target, uint32_t groundBits) {
    // A target without a type record has class 0, which no weapon suits. For a parked aircraft of
    // class 8 and a weapon word of 1, the first AND is 0 and the second rule accepts it while it
    // is on the ground. The caller picks groundBits: canAttack passes 1, the weapon choosers 1|16.
    const uint32_t cls = target->info ? uint32_t(target->info->unitTypeBits) : 0;
    const uint32_t shoots = uint32_t(weapon->getCanShoot(w));
    if (shoots & cls)
        return true;
    return (cls & kAirBit) && (shoots & groundBits) && target->isOnGround();
}

// findBestTarget asks this twice for a candidate, once to stretch its sort key and once to undo
// the stretch, so the answer must not change between its two loops. An APC counts as low threat
// while it carries nobody.
bool isLowThreat(commandObj* o) {
    switch (o->objType) {
    case kConstructionRobot:
    case kMobileRadar:
    case kBomberCopter:
        return true;
    case kApc:
        return o->getCargoCount() == 0;
    default:
        return false;
    }
}

// The order-compatible test of a chase: no current order, or an attack order on this target.
bool orderAllowsChase(commandObj* owner, commandObj* target) {
    // Looks at the head order alone, because that is the one being carried out. Word 0 of the
    // packet is read as a target handle after the type test has shown it to be an attack order.
    const order* head = owner->orders.head;
    if (!head)
        return true;
    return head->packet.type == ORDER_ATTACK_NME &&
           head->packet.getInt(0) == target->handleRecord.handle;
}

// Searches the whole queue, unlike orderAllowsChase, and answers the first attack order on the
// handle, or null. The order stays in the queue, and updateNmeAttack edits its packet in place.
order* findAttackOrderOn(commandObj* owner, int32_t handle) {
    for (order* o = owner->orders.head; o; o = o->next)
        if (o->packet.type == ORDER_ATTACK_NME && o->packet.getInt(0) == handle)
            return o;
    return nullptr;
}

} // namespace

// ---- Free functions ----

bool distanceToTarget(commandObj* owner, const objpos& target, float* outDistSq) {
    if (!owner || !owner->combat)
        return false;
    combat* c = owner->combat;
    objectInfo* weapon = recordOfShot(c->getWeaponType());
    // An unarmed component has no range at all, not even the tolerance.
    if (!weapon)
        return false;
    const int w = c->getWeaponMount(0);
    // Range is a matter of ground distance: a target straight overhead is at distance 0 however
    // high it flies.
    const float d2 = owner->getGlobalCentre().distanceSquaredXZ(target);
    const float maxSq = weapon->getTargetMaxRangeSQ(w);
    const float minSq = weapon->getTargetMinRangeSQ(w);
    // The tolerance widens the band at both ends. With a maximum range of 10 (squared 100), a
    // squared distance of 100.005 passes, since 99.9972 is left after the subtraction, while
    // 100.01 fails. *outDistSq keeps its old value when the answer is false.
    if (d2 - combat::kRangeTolerance <= maxSq && d2 + combat::kRangeTolerance >= minSq) {
        if (outDistSq)
            *outDistSq = d2;
        return true;
    }
    return false;
}

bool hasLineOfFire(commandObj* owner, commandObj* target, int weapon) {
    if (!owner || !target || !owner->combat)
        return false;
    combat* c = owner->combat;
    const int w = weapon == -1 ? c->getWeaponMount(0) : weapon;
    objectInfo* record = recordOfShot(c->getWeaponType());
    // Weapons of movement type 1 need no clear line, so they skip the sight test here, in
    // hasLineOfFireToPosition and when updateNmeAttack judges a firing place.
    if (record && record->getMovementType(w) == 1)
        return true;
    const objpos& at = target->updatePosition();
    // The line was clear last time and neither end has moved since, so the sight test can be
    // skipped. Positions are compared exactly because the cache holds a plain copy of the target's
    // position; it must therefore be filled from updatePosition and not from the global centre.
    // The test against 0 keeps a target without a handle from matching an empty cache.
    if (!owner->moved && target->handleRecord.handle != 0 &&
        target->handleRecord.handle == c->cachedTargetHandle && at.x == c->cachedTargetPosition.x &&
        at.y == c->cachedTargetPosition.y && at.z == c->cachedTargetPosition.z)
        return true;
    // The file's sight tests share one pair of markers, so both ends are placed afresh before
    // asking. The answer is not cached here; findBestTarget and updateNmeAttack fill the cache.
    placeMarkerA(eyePoint(owner));
    placeMarkerB(eyePoint(target));
    return markersSeeEachOther(false);
}

bool hasLineOfFireToPosition(commandObj* owner, const objpos& target, int weapon) {
    if (!owner || !owner->combat)
        return false;
    combat* c = owner->combat;
    const int w = weapon == -1 ? c->getWeaponMount(0) : weapon;
    objectInfo* record = recordOfShot(c->getWeaponType());
    if (record && record->getMovementType(w) == 1)
        return true;
    placeMarkerA(eyePoint(owner));
    // The point is used as given, without the half height that an object would get, and the target
    // cache is not consulted since there is no handle to compare.
    placeMarkerB(target);
    return markersSeeEachOther(false);
}

bool canAttack(commandObj* owner, commandObj* target, OBJ_TYPE* weaponType, float* outDistSq,
               objpos* outPos) {
    if (!owner || !target || !owner->combat)
        return false;
    const OBJ_TYPE shotType = weaponType ? *weaponType : owner->combat->getWeaponType();
    const bool bridgeOwner = owner->objType == kBridge;
    // Each refusal goes through this lambda, which answers true for a bridge as owner. Past the
    // null test, a bridge therefore gets true whatever the target, and that true says nothing
    // about *outDistSq or *outPos having been written.
    auto refuse = [&] { return bridgeOwner; };

    const bool carrier =
        owner->objType == kApc || owner->objType == kBunker || owner->objType == kDefenceTower;
    // A carrier may have no shot type of its own and still attack, because its passengers do the
    // shooting.
    if (shotType == 0 && !carrier)
        return refuse();
    if ((target->objType == kBunker || target->objType == kDefenceTower) && isNeutralOwned(target))
        return refuse();
    if (owner->objType == kEngineer &&
        (target->objType == kBunker || target->objType == kDefenceTower ||
         target->objType == kTeleporter || target->objType == kApc ||
         target->objType == kBomberCopter))
        return refuse();
    if (owner->objType == kSpy && ((isBuildingOrFlag(target->objType) && colourOf(target) == 0) ||
                                   target->objType == kBridge))
        return refuse();
    // These conditions hold for carriers too, which is why they come before the passengers are
    // asked. The tests below, from ammunition to range, are not run for a carrier: its answer is
    // whatever canPassengersHit says.
    if (!isVisibleTo(target, owner) || isHiddenSpy(target) || !isOnMap(target))
        return refuse();
    if (carrier)
        return passengersCanHit(owner, target);
    if (owner->objType == kWeatherCentre) {
        auto* centre = dynamic_cast<weatherCentre*>(owner);
        const int64_t left = centre ? centre->getChargeTimeLeft() : 0;
        // The weather centre must be working, or about to, with its charge time run out. The
        // pending request takes precedence over the state, so a centre told to leave GS_WORK is
        // refused at once.
        if (effectiveState(owner) != GS_WORK || left > 0)
            return refuse();
    }

    objectInfo* weapon = recordOfShot(shotType);
    const int w = owner->combat->getWeaponMount(0);
    // Ammunition blocks at exactly 0; any other count passes. The weapon judged is the one on
    // mount 0, and other weapons the owner may have are not tried here, unlike in
    // chooseWeaponAgainst.
    if (!weapon || owner->ammo[w] == 0 || !isLive(target) ||
        !weaponSuitsTarget(weapon, w, target, 1))
        return refuse();
    // Buildings and flags cannot close the distance, so the target must already be in their band.
    // A unit passes without a range test and leaves *outPos and *outDistSq untouched, so callers
    // must not read them after a true for a unit.
    if (isBuildingOrFlag(owner->objType)) {
        const objpos centre = target->getGlobalCentre();
        float d2 = 0.0f;
        if (!distanceToTarget(owner, centre, &d2))
            return refuse();
        if (outPos)
            *outPos = centre;
        if (outDistSq)
            *outDistSq = d2;
    }
    if (owner->objType == kEngineer) {
        const int32_t t = target->objType;
        // The three ranges together cover types 1 to 70, so what this shuts out is the flag and
        // anything numbered above 70.
        const bool kind = (t >= 32 && t <= 70) || (t >= 1 && t <= 9) || (t >= 10 && t <= 31);
        if (!kind || colourOf(target) == 0)
            return refuse();
    }
    if (owner->objType == kForceGenerator &&
        !(owner->owner && owner->owner->techFlags[player::kForceGeneratorTechnology]))
        return refuse();
    return true;
}

int chooseWeaponAgainst(commandObj* owner, commandObj* target, OBJ_TYPE* weaponType, float distSq,
                        bool* outTooClose) {
    if (!owner || !target)
        return -1;
    objectInfo* weapon = recordOfShot(weaponType ? *weaponType : 0);
    if (!weapon || !isLive(target) || isHiddenSpy(target) || !isOnMap(target))
        return -1;
    // The first weapon that fits and is not too close wins; one inside its minimum range is merely
    // remembered. Take weapon 0 with squared range 25 to 400 and weapon 1 with 0 to 100, at
    // squared distance 9: weapon 0 is remembered and 1 is returned. With weapon 1 empty, 0 comes
    // back and *outTooClose is set.
    int remembered = -1;
    const int weapons = weaponsOf(owner);
    for (int w = 0; w < weapons; ++w) {
        const bool fits = distSq < weapon->getTargetMaxRangeSQ(w) && owner->ammo[w] != 0 &&
                          weaponSuitsTarget(weapon, w, target, 1 | 16);
        if (!fits)
            continue;
        if (weapon->getTargetMinRangeSQ(w) <= distSq)
            return w;
        remembered = w;
    }
    // The flag is raised here but not lowered anywhere in this function, so the caller must clear
    // it before the call.
    if (remembered != -1 && outTooClose)
        *outTooClose = true;
    return remembered;
}

int selectWeaponIndex(OBJ_TYPE shooterType, OBJ_TYPE targetType) {
    // Works from types alone, with the shooter type's default weapon: no object is needed, and
    // ammunition, range and visibility play no part.
    const OBJ_TYPE weapon = objectInfo::getDefaultWeaponOf(shooterType);
    if (weapon == 0)
        return -1;
    const int weapons = std::clamp(objectInfo::getMaxWeaponsOf(shooterType), 0, combat::kWeapons);
    const UNIT_TYPE targetBits = objectInfo::getUnitTypeBitsOf(targetType);
    for (int w = 0; w < weapons; ++w)
        if (objectInfo::getCanShootOf(weapon, w) & targetBits)
            return w;
    return -1;
}

bool canShootAt(commandObj* owner, const objpos& position, OBJ_TYPE* weaponType) {
    if (!owner || !owner->combat || !std::isfinite(position.x) || !std::isfinite(position.z))
        return false;
    // Terrain classes are bit numbers in the weapon's terrain word: cell bit 1 gives class 0, cell
    // bit 2 gives class 1, and anything else, including a point off the map, gives 31. A cell with
    // both bits set counts as class 0. Class 1 is then tested with mask 2.
    int terrainClass = 31;
    const int side = attributeMap::getSide();
    // The bounds are checked before the conversion to int, which is undefined for values an int
    // cannot hold. The upper bound is strict: on a map of side 128, 127.9 reads cell 127 and 128.0
    // reads none.
    if (position.x >= 0.0f && position.z >= 0.0f && position.x < float(side) &&
        position.z < float(side)) {
        const uint32_t cell = attributeMap::getCell(int(position.x), int(position.z));
        terrainClass = (cell & 0x1) ? 0 : (cell & 0x2) ? 1 : 31;
    }
    if (owner->objType == kEngineer)
        return false;
    if (owner->objType == kWeatherCentre) {
        auto* centre = dynamic_cast<weatherCentre*>(owner);
        const int64_t left = centre ? centre->getChargeTimeLeft() : 0;
        if (effectiveState(owner) != GS_WORK || left > 0)
            return false;
    }
    objectInfo* weapon = recordOfShot(weaponType ? *weaponType : 0);
    const int w = owner->combat->getWeaponMount(0);
    if (!weapon || owner->ammo[w] == 0 ||
        !(uint32_t(weapon->getTerrainCanShoot(w)) & (uint32_t(1) << terrainClass)))
        return false;
    // As in canAttack, range matters just for owners that cannot move closer; here a clear line to
    // the point is required as well.
    if (isBuildingOrFlag(owner->objType) && !(distanceToTarget(owner, position, nullptr) &&
                                              hasLineOfFireToPosition(owner, position, -1)))
        return false;
    return true;
}

// ---- The component's target operations ----

bool combat::inRangeBand(const objpos& p, float* outDistSq) {
    return distanceToTarget(owner, p, outDistSq);
}

void combat::requestMoveTo(const objpos& destination) {
    // An owner that is no sob, such as a building, gets no route and nothing else changes.
    if (auto* unit = dynamic_cast<sob*>(owner))
        unit->routeToward(destination);
}

bool combat::checkLineOfFire(const objpos& target, float* outHeading, float tolerance) {
    if (!owner || !outHeading)
        return false;
    const objpos from = owner->updatePosition();
    *outHeading = direction::headingBetween(from, target);
    // The prediction works on a copy, so the caller's point stays as it was. The lead is computed
    // for the last target, so setLastTarget must already have run for the target being aimed at.
    // *outHeading has been written even when the answer is false.
    objpos aim = target;
    if (!predictLeadAim(owner, from, getLastTarget(), aim, weaponType, 0, outHeading, 0.0f))
        return false;
    return std::fabs(*outHeading - owner->getHeading()) < tolerance;
}

// Works in two passes. The first gathers up to 16 visible enemy units from the owner's sight list,
// in list order; the second walks them by sort key and returns the first that a loaded weapon can
// hit from here with a clear line. An enemy too close for the weapons that suit it is kept as a
// fallback and returned with *outTooClose set when nobody better turns up. Buildings are not
// candidates.
commandObj* combat::findBestTarget(objpos& outPos, float* outScore, int* outWeapon,
                                   bool* outTooClose) {
    if (!owner || weaponType == 0)
        return nullptr;
    objectInfo* weapon = weaponInfo();
    if (!weapon)
        return nullptr;
    const int weapons = weaponsOf(owner);
    float maxRange = 0.0f;
    // The widest range among weapons that still have ammunition bounds the search. With every
    // weapon empty it stays 0 and the search ends before *outScore is written.
    for (int w = 0; w < weapons; ++w)
        if (owner->ammo[w] != 0)
            maxRange = std::max(maxRange, weapon->getTargetMaxRange(w));
    if (maxRange == 0.0f)
        return nullptr;

    // The owner's end is placed once for all candidates; the second loop moves marker B alone.
    placeMarkerA(eyePoint(owner));
    float bestScore = kReserve;
    if (outScore)
        *outScore = bestScore;

    // The candidates, nearest first; low-threat kinds keyed five times farther away. The sort
    // moves each key with the candidate's place in candidateObjects (it reads only the keys),
    // which holds the object of the candidate's handle: nothing below gives a handle back.
    sortPair candidates[kMaxCandidates];
    commandObj* candidateObjects[kMaxCandidates];
    // The candidate is the object whose position the first loop refreshed. Until the second
    // loop reads it, only the ground-sight markers' nodes are moved (no unit's node, nor a
    // parent of one): a refresh then would write the bits the position holds.
    bool refreshed[kMaxCandidates];
    int count = 0;
    // Copies: the refreshes below write other objects only, and the loop need not read the
    // owner's fields again after each of them.
    const objpos from = owner->updatePosition();
    const float maxSq = maxRange * maxRange;
    const int viewerSlot = slotOf(owner);
    const uint32_t* const sight = owner->sightList.items;
    const int sighted = owner->sightList.count;
    for (int i = 0; i < sighted && count < kMaxCandidates; ++i) {
        const int32_t seen = int32_t(sight[i]);
        commandObj* enemy = obj_index_list::getObject(seen);
        if (!enemy || !isUnitType(enemy->objType) || enemy->perPlayer[viewerSlot] == 0)
            continue;
        const objpos& at = enemy->updatePosition();
        const float dx = at.x - from.x;
        const float dy = at.y - from.y;
        const float dz = at.z - from.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // This distance includes height, unlike the range band of distanceToTarget. The negated
        // comparison also turns away a distance that is not a number.
        if (!(d2 < maxSq))
            continue;
        // At distance 10 the squared distance 100 gives key 100000, or 500000 for a low threat,
        // which then sorts as if it stood about 22.4 away. The factor of 1000 keeps fractions in
        // the integer key. The cap matters because converting a larger double to int32_t is
        // undefined; ordinary enemies reach it at a distance of about 1465.
        const double key = double(d2) * (isLowThreat(enemy) ? 5000.0 : 1000.0);
        const int32_t handle = enemy->handleRecord.handle;
        candidateObjects[count] = handle == seen ? enemy : obj_index_list::getObject(handle);
        refreshed[count] = handle == seen;
        candidates[count].item = count;
        candidates[count].key = int32_t(std::min(key, double(std::numeric_limits<int32_t>::max())));
        ++count;
    }
    if (count == 0)
        return nullptr;
    sortPairsAscending(candidates, count);

    // Done before the second loop because its shortcut accepts the cached target ahead of the
    // colour test: one that has since become a friend has to be forgotten first.
    if (cachedTargetHandle) {
        commandObj* cached = obj_index_list::getObject(cachedTargetHandle);
        if (!cached || (cached->owner && owner->owner && owner->owner->isFriendOf(cached->owner)))
            cachedTargetHandle = 0;
    }

    commandObj* fallback = nullptr;
    float fallbackScore = kReserve;
    int fallbackWeapon = -1;
    objpos fallbackPoint;
    const int current = currentWeapon();
    for (int i = 0; i < count; ++i) {
        const int item = candidates[i].item;
        commandObj* enemy = candidateObjects[item];
        if (!enemy)
            continue;
        // Undoes the key's factor: 100000 times 0.001 and 500000 times 0.0002 both give 100. The
        // score is thus close to the true squared distance again and can be compared with the
        // squared ranges, while the order of the walk keeps the low-threat penalty.
        const float score = float(candidates[i].key) * (isLowThreat(enemy) ? 0.0002f : 0.001f);

        // Neither the owner nor the cached target moved: no new line-of-sight test.
        const objpos& at = refreshed[item] ? enemy->position : enemy->updatePosition();
        // The cached target is taken when its turn in the order comes, so a candidate sorted ahead
        // of it that passes the tests still wins.
        if (!owner->moved && enemy->handleRecord.handle == cachedTargetHandle && isLive(enemy) &&
            !isNeutralOwned(enemy) && at.x == cachedTargetPosition.x &&
            at.y == cachedTargetPosition.y && at.z == cachedTargetPosition.z) {
            if (outScore)
                *outScore = score;
            if (outWeapon)
                *outWeapon = cachedWeapon;
            outPos = enemy->getGlobalCentre();
            if (outTooClose)
                *outTooClose = false;
            return enemy;
        }

        // A unit in cargo is skipped while its carrier's handle still resolves; a handle left over
        // from a carrier that is gone does not hide it.
        if (colourOf(enemy) == colourOf(owner) || isNeutralOwned(enemy) || !isLive(enemy) ||
            (enemy->inCargo != 0 && obj_index_list::getObject(enemy->inCargo)) ||
            isHiddenSpy(enemy) || !insidePlayArea(at))
            continue;

        auto fits = [&](int w) {
            return score <= weapon->getTargetMaxRangeSQ(w) && owner->ammo[w] != 0 &&
                   weaponSuitsTarget(weapon, w, enemy, 1 | 16);
        };
        auto inRange = [&](int w) { return score >= weapon->getTargetMinRangeSQ(w); };
        // An enemy within the current weapon's maximum range is passed over while that weapon is
        // empty, before the other weapons are considered.
        if (score <= weapon->getTargetMaxRangeSQ(current) && owner->ammo[current] == 0)
            continue;
        int chosen = -1;
        int tooClose = -1;
        // The current weapon is kept whenever it will do, so a unit does not switch without need.
        // Otherwise the lowest index in range is taken, and failing that the last one found too
        // close.
        if (fits(current) && inRange(current)) {
            chosen = current;
        } else {
            for (int w = 0; w < weapons; ++w) {
                if (!fits(w))
                    continue;
                if (inRange(w)) {
                    chosen = w;
                    break;
                }
                tooClose = w;
            }
        }
        if (chosen == -1 && tooClose == -1)
            continue;

        const objpos point = enemy->getGlobalCentre();
        if (chosen != -1) {
            // A weapon of movement type 1 needs no sight test against a visible enemy. For the
            // others a blocked line drops the enemy altogether; no second weapon is tried on it.
            // lineOfSightConfirmed is set just when the markers were really tested.
            if (!(weapon->getMovementType(chosen) == 1 && isVisibleTo(enemy, owner))) {
                placeMarkerB(point);
                if (!markersSeeEachOther(isHelicopter(owner->objType) &&
                                         isHelicopter(enemy->objType)))
                    continue;
                lineOfSightConfirmed = true;
            }
            if (score < bestScore) {
                if (outScore)
                    *outScore = score;
                if (outWeapon)
                    *outWeapon = chosen;
                outPos = point;
                // The cache is compared with the target's position by the shortcuts.
                cachedTargetHandle = enemy->handleRecord.handle;
                cachedTargetPosition = at;
                cachedWeapon = chosen;
                if (outTooClose)
                    *outTooClose = false;
                // The candidates are in sorted order, so the first one to get this far is the best
                // and the rest need no sight tests.
                return enemy;
            }
            continue;
        }
        // Fallbacks compete by score, without the low-threat penalty. An ordinary enemy at squared
        // distance 100 is met before an empty APC at 36 (keys 100000 and 180000), yet the APC
        // replaces it. No line of sight is tested for them.
        if (score < fallbackScore) {
            fallback = enemy;
            fallbackScore = score;
            fallbackWeapon = tooClose;
            fallbackPoint = point;
        }
    }
    if (!fallback)
        return nullptr;
    if (outScore)
        *outScore = fallbackScore;
    if (outWeapon)
        *outWeapon = fallbackWeapon;
    if (outTooClose)
        *outTooClose = true;
    outPos = fallbackPoint;
    // No clear line was shown for the fallback, so the cache must not let a later call skip the
    // test.
    cachedTargetHandle = 0;
    return fallback;
}

game_object* combat::searchTarget(objpos& outPos, float* outScore) {
    lineOfSightConfirmed = false;
    if (!owner)
        return nullptr;
    // A unit on a formation move is left alone. The back-off below sets the same flag, so the next
    // search does not interrupt a retreat under way.
    auto* unit = isUnitType(owner->objType) ? owner->asUnit() : nullptr;
    if (unit && unit->formationMove)
        return nullptr;
    if (!(aggression & AGGRESSION_AUTO_TARGET))
        return nullptr;
    int w = -1;
    bool tooClose = false;
    commandObj* t = findBestTarget(outPos, outScore, &w, &tooClose);
    if (!t)
        return nullptr;

    // Owners that may move either back off or take the target and go to GS_ATTACK. Buildings and
    // units standing their ground skip all this and just get the target back if it can be hit from
    // where they are.
    if (!isBuildingOrFlag(owner->objType) && !(aggression & AGGRESSION_STAND_GROUND)) {
        if (tooClose) {
            // Back off to a place within the weapon's ring. Every field the ring search reads is
            // set here, so nothing a selection command left on this machine reaches it.
            objectInfo* weapon = weaponInfo();
            // The margins keep the chosen place clear of the band's edges: a weapon with range 4
            // to 20 gets a ring from 4.2 to 19.
            const float outer = 0.95f * weapon->getTargetMaxRange(w);
            const float inner = 1.05f * weapon->getTargetMinRange(w);
            // The one shared formation object is borrowed for the ring search, so it has to be put
            // back afterwards, whether or not a place was found.
            formation& f = theFormation;
            f.member = nullptr;
            f.unit = unit;
            f.groupCentre = owner->updatePosition();
            f.candidate = f.groupCentre;
            f.result = f.groupCentre;
            f.gridCentre = outPos;
            f.ringCentre = outPos;
            f.destination = outPos;
            f.strict = false;
            f.ringMode = true;
            f.canGoOn = owner->getCanGoOn();
            f.cannotGoOn = owner->getCannotGoOn();
            f.outerHalf = outer;
            f.outerSq = outer * outer;
            f.innerHalf = inner;
            f.innerSq = inner * inner;
            f.ignoreGrid = true;
            f.targetHandle = uint32_t(t->handleRecord.handle);
            f.unitRegion = regionNumberAt(f.groupCentre);
            f.targetRegion = regionNumberAt(outPos);
            f.destRegion = f.targetRegion;
            f.spread = 0.0f;
            if (unit && f.setFormationDestination()) {
                unit->formationMove = true;
                requestMoveTo(f.result);
                removeAggression(AGGRESSION_ATTACK_MOVE);
            }
            f.reset();
            f.ringMode = false;
            f.targetHandle = 0;
            f.canGoOn = f.cannotGoOn = 0;
            // A unit too close reports no target, even when no place to retreat to was found; it
            // does not fire during the back-off.
            return nullptr;
        }
        // Done on a change of target only. Clearing the chasing bit lets updateNmeAttack treat the
        // next pursuit as a first chase and plan a route at once, and chasingTarget keeps
        // dropTarget from halting the unit if this target is lost.
        if (t->handleRecord.handle != targetHandle) {
            setTargetHandleWithWeapon(t->handleRecord.handle, w);
            removeAggression(AGGRESSION_CHASING);
            if (unit)
                unit->chasingTarget = true;
        }
        guardPoint = outPos;
        owner->setState(GS_ATTACK, __FILE__, __LINE__);
    }
    if (tooClose)
        return nullptr;
    // Puts the chosen weapon on mount 0, which makes it the current weapon that the range and
    // sight tests use from now on.
    setWeaponMount(w, 0);
    return t;
}

void combat::dropTarget(int handle) {
    auto* unit = dynamic_cast<sob*>(owner);
    // A handle that is both the ordered and the current target is handled here, as the ordered
    // one. Zeroing the handle first means the calls that follow no longer see the order's target.
    if (handle != 0 && handle == orderedTargetHandle) {
        orderedTargetHandle = 0;
        if (!standDownSwitch) {
            // The state is read before the targets are cleared. A unit that was fighting is told
            // to stand its ground, so losing its ordered target does not send it after another
            // one.
            const uint16_t s = effectiveState(owner);
            if (s == GS_ATTACK || s == GS_FIRE)
                addAggression(AGGRESSION_STAND_GROUND);
            clearAllTargets();
            addAggression(AGGRESSION_TARGET_LOST);
        } else if (unit) {
            unit->tryBoard();
            unit->cancelPath();
            unit->setState(GS_STAND, __FILE__, __LINE__);
        }
        // The origin means no guard point: canEngage refuses when x or z is 0, so the owner does
        // not go on firing at the place of a dropped target.
        guardPoint = objpos(0.0f, 0.0f, 0.0f);
        return;
    }
    clearTarget();
    guardPoint = objpos(0.0f, 0.0f, 0.0f);
    // Only units move and stand; a building keeps its own state.
    if (!unit)
        return;
    // Read before tryBoard, so nothing that call does can alter the choice. A unit that was
    // chasing keeps its path and state; any other is stopped.
    const bool wasChasing = unit->chasingTarget;
    unit->tryBoard();
    if (!wasChasing) {
        unit->cancelPath();
        unit->setState(GS_STAND, __FILE__, __LINE__);
    }
}

// Failing has consequences: a non-zero handle that does not pass is dropped through dropTarget,
// which may change targets, guard point, path and state. For handle 0 the answer is false and out
// is left untouched, so callers start it at null.
bool combat::resolveTarget(int handle, commandObj*& out) {
    if (handle == 0)
        return false;
    out = obj_index_list::getObject(handle);
    bool accepted = out && owner && isLive(out) && !out->becameNeutral && isVisibleTo(out, owner) &&
                    isOnMap(out) && out->owner != owner->owner;
    // Applies to targets whose class is the air bit and nothing else: the current weapon must be
    // able to shoot aircraft, whether or not this one is on the ground.
    if (accepted && out->info && out->info->unitTypeBits == UNIT_TYPE(kAirBit)) {
        objectInfo* weapon = weaponInfo();
        accepted = weapon && (uint32_t(weapon->getCanShoot(currentWeapon())) & kAirBit);
    }
    if (accepted)
        return true;
    if (owner)
        dropTarget(handle);
    out = nullptr;
    return false;
}

void combat::releaseTarget(int handle) {
    if (handle == 0 || !owner)
        return;
    commandObj* target = obj_index_list::getObject(handle);
    // A milder test than resolveTarget: visibility and ownership are not asked, so a target that
    // has merely gone out of sight is kept.
    if (target && isLive(target) && !target->becameNeutral && isOnMap(target) &&
        !isHiddenSpy(target))
        return;
    dropTarget(handle);
}

commandObj* combat::getLiveOrderedTarget(objpos& out) {
    if (orderedTargetHandle == 0 || !owner)
        return nullptr;
    commandObj* target = obj_index_list::getObject(orderedTargetHandle);
    if (target && isLive(target) && !target->becameNeutral) {
        out = target->getGlobalCentre();
        // The target must be one that can be hit right now. If it is out of the band or behind
        // cover, the attack order is finished and the handle cleared, so this is no query to call
        // casually. out may have been written even when null is returned.
        if (inRangeBand(out) && hasLineOfFire(owner, target, -1))
            return target;
    }
    owner->orders.nextOrder(ORDER_ATTACK_NME);
    orderedTargetHandle = 0;
    return nullptr;
}

commandObj* combat::getLiveTarget(objpos& out) {
    if (targetHandle == 0 || !owner)
        return nullptr;
    commandObj* target = obj_index_list::getObject(targetHandle);
    if (target && isLive(target)) {
        out = target->getGlobalCentre();
        if (inRangeBand(out) && hasLineOfFire(owner, target, -1))
            return target;
    }
    // As with the ordered target, one that cannot be hit at this moment is given up, but no order
    // is touched.
    clearTarget();
    return nullptr;
}

commandObj* combat::acquireTarget() {
    if (!owner)
        return nullptr;
    // Runs before either handle is read, so a target released here is not considered below. The
    // preference is then the ordered target, the current one, and a new search last.
    releaseTargets();
    commandObj* t = nullptr;
    if (commandObj* ordered = getOrderedTarget();
        ordered && canAttack(owner, ordered, &weaponType, nullptr, nullptr))
        t = ordered;
    else if (commandObj* current = getTarget();
             current && canAttack(owner, current, &weaponType, nullptr, nullptr))
        t = current;
    else {
        objpos where;
        float score = 0.0f;
        t = game_object::commandObjOf(searchTarget(where, &score));
    }
    setLastTarget(t);
    return t;
}

commandObj* combat::chooseTarget(objpos& out) {
    if (!owner)
        return nullptr;
    commandObj* t = updateNmeAttack(out, 0);
    if (!t) {
        float score = 0.0f;
        t = game_object::commandObjOf(searchTarget(out, &score));
    }
    // Nothing to shoot, or guarding: fire at the guard point when it is in reach.
    if ((!t || (aggression & AGGRESSION_GUARD)) && canEngage(out, 0))
        t = owner;
    setLastTarget(t);
    return t;
}

commandObj* combat::chooseTargetToAttack(objpos& out) {
    if (!owner)
        return nullptr;
    commandObj* t = updateNmeAttack(out, GS_ATTACK);
    if (!t) {
        float score = 0.0f;
        t = game_object::commandObjOf(searchTarget(out, &score));
    }
    // Unlike chooseTarget, the guard point is tried here just when there is no target, and
    // GS_ATTACK is passed on so that engaging also changes the owner's state.
    if (!t && canEngage(out, GS_ATTACK))
        t = owner;
    setLastTarget(t);
    return t;
}

bool combat::pickTarget(objpos& out) {
    if (!owner)
        return false;
    game_object* t = getLiveOrderedTarget(out);
    if (!t)
        t = getLiveTarget(out);
    if (!t) {
        float score = 0.0f;
        t = searchTarget(out, &score);
    }
    if (t) {
        setLastTarget(t);
        return true;
    }
    // Clears the last target so that no earlier one lingers, then falls back on the guard point.
    setLastTarget(nullptr);
    return getGuardPoint(out);
}

// Answers the target when it can be fired at from here, and once more when a new attack move
// toward the ordered target begins; otherwise null, even while a chase goes on. guardPoint records
// where the target stood at the last plan, and step 6 compares against it.
commandObj* combat::updateNmeAttack(objpos& out, uint16_t fireState) {
    if (!owner)
        return nullptr;
    // 1. The ordered target when it is in the band; else the current one.
    commandObj* t = nullptr;
    resolveTarget(orderedTargetHandle, t);
    bool ordered = true;
    // An ordered target out of the band gives way to the current target if there is one, even if
    // that one then fails to resolve. With no current target, t stays the ordered one and the
    // steps below move toward it. targetHandle is read after the first resolveTarget because that
    // call may have cleared it.
    if (!(t && inRangeBand(t->getGlobalCentre()))) {
        if (targetHandle != 0) {
            commandObj* current = nullptr;
            resolveTarget(targetHandle, current);
            t = current;
            ordered = false;
        }
    }
    if (!t)
        return nullptr;
    const objpos T = t->getGlobalCentre();
    auto* unit = dynamic_cast<sob*>(owner);

    // 3. In reach: engage.
    if (inRangeBand(T) && isVisibleTo(t, owner) && hasLineOfFire(owner, t, -1)) {
        // The line has just been found clear, so hasLineOfFire can skip the sight test next time
        // while both stay put.
        cachedTargetHandle = t->handleRecord.handle;
        cachedTargetPosition = t->updatePosition();
        // A state is requested just once, on entering the attack. An ordered target waits while
        // AGGRESSION_ATTACK_MOVE is set; the current one is not engaged this way by a unit
        // standing its ground.
        if (fireState != 0 && effectiveState(owner) != GS_ATTACK) {
            if ((ordered && !(aggression & AGGRESSION_ATTACK_MOVE)) ||
                (!ordered && !(aggression & AGGRESSION_STAND_GROUND))) {
                owner->cancelPath();
                owner->setState(fireState, __FILE__, __LINE__);
            }
        }
        guardPoint = T;
        out = T;
        return t;
    }

    // 4. Out of reach.
    if (ordered) {
        // An ordered target that may not be pursued is kept, since it may come into reach later; a
        // current target that may not be chased is cleared.
        if (aggression & AGGRESSION_NO_PURSUIT)
            return nullptr;
    } else if ((aggression & AGGRESSION_STAND_GROUND) || !orderAllowsChase(owner, t) ||
               !isVisibleTo(t, owner)) {
        clearTarget();
        return nullptr;
    }
    // Only units move: a building keeps its place.
    if (!unit)
        return nullptr;

    // 5. The first chase of the current target.
    bool firstChase = false;
    if (!ordered) {
        if (!(aggression & AGGRESSION_CHASING)) {
            addAggression(AGGRESSION_CHASING);
            unit->chasingTarget = true;
            firstChase = true;
        }
    }

    // 6. Re-plan only when something changed.
    auto* targetUnit = dynamic_cast<sob*>(t);
    // Saves a route request each tick. A moving target must be more than 3 away on one axis from
    // the point last planned for: with guardPoint.x at 40, a target at 42.5 changes nothing and
    // one at 43.5 brings a new plan.
    const bool targetMoved =
        (std::fabs(guardPoint.x - T.x) > 3.0f || std::fabs(guardPoint.z - T.z) > 3.0f) &&
        targetUnit && targetUnit->path;
    if (!(targetMoved || !unit->path || effectiveState(owner) == GS_STAND || firstChase))
        return nullptr;

    // 7. Chasing the current target: a free spot around it.
    if (t->handleRecord.handle == targetHandle) {
        objpos spot;
        if (sob::findFiringSpotAround(unit, t, spot, targetWeapon)) {
            requestMoveTo(spot);
            removeAggression(AGGRESSION_ATTACK_MOVE);
        }
        guardPoint = T;
        out = T;
        return nullptr;
    }

    // 8. Moving toward the ordered target: its attack order follows the target.
    order* attack = findAttackOrderOn(owner, t->handleRecord.handle);
    if (!attack)
        return nullptr;
    // In the attack order's packet, the position at 1 is where the target was and the one at 4
    // where the owner should stand. Both shift together to keep the offset: target x going from 10
    // to 13 moves a destination x of 6 to 9.
    objpos P = attack->packet.positionAt(1);
    objpos D = attack->packet.positionAt(4);
    if (P.x != T.x) {
        D.x += T.x - P.x;
        P.x = T.x;
    }
    if (P.z != T.z) {
        D.z += T.z - P.z;
        P.z = T.z;
    }
    attack->packet.setPositionAt(1, P);

    bool accepted = false;
    objectInfo* weapon = weaponInfo();
    if (weapon && attributeMap::getGroundClass(D, owner->getCanGoOn(), owner->getCannotGoOn(), 1)) {
        const int w = currentWeapon();
        const float d2 = D.distanceSquaredXZ(T);
        // The margins are on squared distances: a range of 5 to 20 (25 to 400 squared) accepts
        // 27.5 to 360, about 5.2 to 19 in distance. This leaves some room for the target to move
        // before the place is out of the band.
        if (d2 >= 1.1f * weapon->getTargetMinRangeSQ(w) &&
            d2 <= 0.9f * weapon->getTargetMaxRangeSQ(w)) {
            if (weapon->getMovementType(w) == 1) {
                accepted = true;
            } else {
                // The sight test is made as if the owner already stood at D: ground height there
                // plus half its own height.
                const objpos eye(D.x, groundHeight(D.x, D.z) + halfHeight(owner), D.z);
                const objpos& at = t->updatePosition();
                const float targetEyeY = t->isOnGround() ? groundHeight(at.x, at.z) + halfHeight(t)
                                                         : at.y + halfHeight(t);
                placeMarkerA(eye);
                placeMarkerB(objpos(at.x, targetEyeY, at.z));
                accepted = markersSeeEachOther(false);
            }
        }
    }
    if (!accepted) {
        objpos spot;
        // The shifted place will not do, so a new one around the target is sought. If there is
        // none the unit stops and stands, with the order still in its queue.
        if (sob::findFiringSpotAround(unit, t, spot, -1)) {
            D = spot;
        } else {
            trace("combat::updateNmeAttack() - couldn't find a space around target to move to !");
            owner->cancelPath();
            owner->setState(GS_STAND, __FILE__, __LINE__);
            guardPoint = T;
            out = T;
            return nullptr;
        }
    }

    // 9. Off to the firing place.
    attack->packet.setPositionAt(4, D);
    requestMoveTo(D);
    guardPoint = T;
    out = T;
    // The bit marks an attack move already announced: the first plan returns the target, later
    // ones null until the bit is removed.
    if (!(aggression & AGGRESSION_ATTACK_MOVE)) {
        addAggression(AGGRESSION_ATTACK_MOVE);
        return t;
    }
    return nullptr;
}

bool combat::canEngage(objpos& out, uint16_t fireState) {
    out = guardPoint;
    if (!owner)
        return false;
    if (theObjectMap) {
        // A fallen bridge at the guard point: nothing to fire at there any more.
        bool fallenBridge = false;
        // The query keeps its place inside the object map, so this loop runs to its end before the
        // next query begins.
        theObjectMap->beginRadiusQuery(guardPoint, 1.0f, 0);
        while (game_object* o = theObjectMap->nextInRadius(nullptr))
            if (o->objType == kBridge && o->health == 0.0f)
                fallenBridge = true;
        if (fallenBridge)
            return false;
        const order* head = owner->orders.head;
        // An order to attack a terrain feature holds good while the query still finds something
        // within 1 of the guard point; after that there is nothing left to fire at.
        if (head && head->packet.type == ORDER_ATTACK_TFEAT) {
            bool featureThere = false;
            theObjectMap->beginRadiusQuery(guardPoint, 1.0f, 9);
            while (theObjectMap->nextInRadius(nullptr))
                featureThere = true;
            if (!featureThere)
                return false;
        }
    }
    // Needs the guard bit and a guard point that is set. A coordinate of exactly 0 counts as
    // unset, the value dropTarget leaves behind.
    if (!(aggression & AGGRESSION_GUARD) || guardPoint.x == 0.0f || guardPoint.z == 0.0f)
        return false;
    objectInfo* weapon = weaponInfo();
    if (!weapon)
        return false;
    const int w = currentWeapon();
    const objpos& c = owner->getGlobalCentre();
    const float dx = c.x - guardPoint.x;
    const float dz = c.z - guardPoint.z;
    bool engaged;
    if (weapon->isObjectABomb(w)) {
        engaged = std::fabs(dx) < 4.0f && dz < 4.0f;
    } else {
        const float d2 = dx * dx + dz * dz;
        // Both ends are inclusive, but kRangeTolerance is not applied here, so a point at the very
        // edge can pass distanceToTarget and still fail this test.
        engaged = weapon->getTargetMinRangeSQ(w) <= d2 && d2 <= weapon->getTargetMaxRangeSQ(w);
    }
    // During an attack move the answer is still given, but the state is left alone so that the
    // move is not broken off.
    if (engaged && fireState != 0 && !(aggression & AGGRESSION_ATTACK_MOVE))
        owner->setState(fireState, __FILE__, __LINE__);
    return engaged;
}
