// A unit's attack moves: where it stands to fire at a position or an object, the two searches for
// a firing spot (rings around the target, a line toward it), the free spot next to a target, and
// the pursuit of the guarded object.
#include "world/sobattack.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/trace.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/objindex.h"

#include "oxpath.h"

#include <cmath>
#include <cstdint>

#include "oxlockstep.h"

namespace {

// Type numbers sort the objects in this code: 1 to 31 are units, 32 to 70 are buildings, and the
// flag, 138, lies outside both ranges, so it needs a test of its own.
constexpr int32_t kLastUnit = 31;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kFlag = 138;
constexpr int32_t kAirTransport = 23;
// Both pursuit ranges are squared so that they compare directly with distanceSquaredXZ: 36 stands
// for a distance of 6, 100 for one of 10.
constexpr float kUnitPursuitSq = 36.0f;
constexpr float kBuildingPursuitSq = 100.0f;
// findFiringSpotAround gives up earlier, at the first ring wider than the weapon's reach; this
// bound matters only for a reach of 999 or more.
constexpr int kLastRing = 999;

bool isBuildingOrFlag(int32_t type) {
    return (type >= kFirstBuilding && type <= kLastBuilding) || type == kFlag;
}

bool isUnitType(int32_t type) {
    return type >= 1 && type <= kLastUnit;
}

bool isHelicopter(int32_t type) {
    return type >= 20 && type <= 24;
}

// A handle whose carrier no longer exists counts as outside, so a stale inCargo does not hold the
// unit back.
bool insideCarrier(const game_object* o) {
    return o->inCargo != 0 && obj_index_list::getObject(o->inCargo) != nullptr;
}

// The player slot that indexes the per-player visibility counters.
int slotOf(const commandObj* o) {
    // A missing owner or a player number outside 0..8 falls back to slot 0, so the result is in
    // 0..8 in each case.
    const int slot = o->owner ? o->owner->getPlayerNumber() : 0;
    return slot >= 0 && slot < 9 ? slot : 0;
}

// A computer player's unit does not look beyond what its owner sees.
bool computerCannotSee(const commandObj* mover, const game_object* target) {
    // False for a human player's unit or one without an owner. Callers use a true result to cut
    // the weapon's range down to the mover's visible range.
    return mover->owner && mover->owner->isComputer() && target->perPlayer[slotOf(mover)] == 0;
}

float halfHeight(const game_object* o) {
    return o->info ? 0.5f * o->info->size.y : 0.0f;
}

float groundHeight(float x, float z) {
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

// Tests the point against the mover's own terrain limits, unlike isOpen, which passes empty masks
// and so gives the same answer for each mover.
bool isFree(sob* mover, const objpos& p) {
    return attributeMap::getGroundClass(p, mover->getCanGoOn(), mover->getCannotGoOn(), 1);
}

bool isOpen(const objpos& p) {
    return attributeMap::getGroundClass(p, 0, 0, 1);
}

// The mover's weapon record and the weapon index a search reads (-1: the current mount).
struct weaponView {
    // A null record means there is no usable weapon. Test it before calling needsSight(), which
    // reads through the pointer.
    objectInfo* record = nullptr;
    int index = 0;
    bool needsSight() const { return record->getMovementType(index) != 1; }
};

// The record comes back null without a combat part, without weapon info, or when the index is
// outside 0..kWeapons - 1, so callers need only that one test.
weaponView weaponOf(sob* mover, int mount) {
    weaponView w;
    combat* c = mover->combat;
    if (!c)
        return w;
    w.record = c->weaponInfo();
    w.index = mount == -1 ? c->getWeaponMount(0) : mount;
    if (w.index < 0 || w.index >= combat::kWeapons)
        w.record = nullptr;
    return w;
}

// The last waypoint of a ready route with a path node; false otherwise.
bool routeEnd(sob* unit, objpos& out) {
    // On false, out keeps its old value. pursue and givesUpPursuit rely on this: they preload it
    // with a current position and ignore the result.
    if (!unit->path || !unit->path->isReady())
        return false;
    oxCPath* node = unit->path->getPathNode();
    // An empty node has to be turned away here, or the index of the last waypoint would be -1.
    if (!node || node->getNumWaypoints() == 0)
        return false;
    const oxCVector3d p = node->getWaypointPosition(node->getNumWaypoints() - 1);
    out = objpos(p.x, p.y, p.z);
    return true;
}

sob* movingUnit(game_object* g) {
    if (!isUnitType(g->objType))
        return nullptr;
    auto* unit = dynamic_cast<sob*>(g);
    if (!unit || !unit->path || !unit->path->isReady())
        return nullptr;
    // The pending state counts too, so a unit that is about to set off is already treated as
    // moving.
    const auto walking = [](uint16_t s) { return s == GS_WALK || s == GS_DRIVE; };
    return walking(unit->state) || walking(unit->pendingState) ? unit : nullptr;
}

float pursuitRangeSq(const game_object* g) {
    // The flag is outside the building range and so gets the shorter unit distance.
    return g->objType >= kFirstBuilding && g->objType <= kLastBuilding ? kBuildingPursuitSq
                                                                       : kUnitPursuitSq;
}

// An ORDER_MOVE to a free spot near the reference, unless the spot is where the guarded object
// stands.
void moveNear(sob* unit, const objpos& reference, const objpos& guarded) {
    objpos spot = reference;
    // The search starts at the reference and writes its result back into spot. When it fails, no
    // order is queued and the unit stays as it is.
    if (!findFreeSpaceAround(unit, spot, nullptr, 3.0f, true, 1.0f, true, nullptr))
        return;
    if (spot.x == guarded.x && spot.y == guarded.y && spot.z == guarded.z)
        return;
    orderPacket move(ORDER_MOVE);
    move.setPositionAt(0, spot);
    unit->orders.add(move, 0);
}

// Away from zero by step (zero counts as positive).
float pushed(float v, float step) {
    // Together with toward this makes both range tests of findFiringSpotAround slightly stricter.
    // An offset of 3 is tested as 3.0078 against the far limit and as 2.9922 against the near one.
    return v < 0.0f ? v - step : v + step;
}

float toward(float v, float step) {
    return v < 0.0f ? v + step : v - step;
}

} // namespace

// ---- Line of sight from a spot ----

bool sob::seesFrom(sob* mover, const objpos& spot, game_object* target, const objpos& at) {
    if (!the3dEngine)
        return false;
    // Both ends of the sight line sit half an object's height above the ground. The y of the given
    // points is not used, so searches may pass candidates with y 0.
    float eye = groundHeight(spot.x, spot.z) + halfHeight(mover);
    if (isHelicopter(mover->objType))
        eye += 0.9f * mover->extraValue2();
    // The two markers belong to the engine and are shared by each sight test, so both must be
    // placed right before the query.
    the3dEngine->placeMarkerA(objpos(spot.x, eye, spot.z));
    the3dEngine->placeMarkerB(objpos(at.x, groundHeight(at.x, at.z) + halfHeight(target), at.z));
    return nodeUtil::hasLineOfSight(the3dEngine->markerNodes[0], the3dEngine->markerNodes[1],
                                    false);
}

// ---- Routes ----

void sob::routeToward(const objpos& destination) {
    // The old route is cancelled before path is overwritten. The unit then waits in
    // GS_WAIT_FOR_PATH; without catalogue info the gradient limits are 255.
    cancelPath();
    path = new apath(updatePosition(), destination, getCannotGoOn(), routeVehicle,
                     info ? info->maxGradient : 255, info ? info->maxLateral : 255,
                     objType == kAirTransport, 0, false);
    setState(GS_WAIT_FOR_PATH, __FILE__, __LINE__);
}

// ---- The attack orders ----

void sob::orderAttackPosition(orderPacket* order) {
    // A position takes three words of the packet: the spot to stand on is in words 0..2, the
    // position to fire at in 3..5.
    const objpos D = order->positionAt(0);
    const objpos P = order->positionAt(3);
    combat->guardPosition(P);
    const objpos& here = updatePosition();
    const bool reaches = distanceToTarget(this, P, nullptr) && hasLineOfFireToPosition(this, P, -1);
    // Standing exactly on D also starts the attack, even when the target is out of reach, because
    // there is nowhere further to route to.
    if (reaches || (D.x == here.x && D.z == here.z)) {
        cancelPath();
        setState(GS_ATTACK, __FILE__, __LINE__);
        return;
    }
    combat->addAggression(AGGRESSION_ATTACK_MOVE);
    routeToward(D);
}

// Needs weapon range, visible range and a clear line of fire together. Without catalogue info
// sight is 0, and the strict comparison then never passes.
bool sob::canFireAt(commandObj* target, const objpos& centre) {
    const float sight = info ? info->visibleRange : 0.0f;
    return distanceToTarget(this, centre, nullptr) &&
           updatePosition().distanceSquaredXZ(centre) < sight * sight &&
           hasLineOfFire(this, target, -1);
}

void sob::order_attack_nme(orderPacket* order) {
    // The order is dropped when its target is gone or when this unit is itself being carried.
    commandObj* target = obj_index_list::getObject(order->getInt(0));
    if (!target || insideCarrier(this)) {
        orders.nextOrder(ORDER_ATTACK_NME);
        return;
    }
    combat->attackObject(target);
    // Word 0 holds the target's handle, words 1..3 the target's recorded position P and words 4..6
    // the firing spot D. reactTo in sobdamage.cpp fills its packets the same way.
    objpos P = order->positionAt(1);
    objpos D = order->positionAt(4);
    // A destination with x or z at 0 names none: one on the map's edge row is never routed to.
    if (D.x != 0.0f && D.z != 0.0f)
        attackFromGivenSpot(order, target, P, D);
    else
        attackFromChosenSpot(order, target, P);
}

void sob::attackFromGivenSpot(orderPacket* order, commandObj* target, objpos P, objpos D) {
    const objpos T = target->getGlobalCentre();
    if (chasingTarget)
        combat->removeAggression(AGGRESSION_AUTO_TARGET);
    // A building or flag keeps the spot it was given; only for other targets is the spot shifted,
    // tested and searched anew.
    if (isBuildingOrFlag(target->objType)) {
        combat->addAggression(AGGRESSION_NO_PURSUIT);
    } else {
        combat->removeAggression(AGGRESSION_NO_PURSUIT);
        if (!canFireAt(target, T)) {
            // Once the target is more than 0.5 from its recorded position, spot and record move by
            // the same offset, so the unit keeps its place relative to the target. With P (10,
            // 10), D (10, 4) and the target now at (13, 10), D becomes (13, 4).
            if (T.distanceSquaredXZ(P) > 0.25f) {
                if (P.x != T.x) {
                    D.x += T.x - P.x;
                    P.x = T.x;
                }
                if (P.z != T.z) {
                    D.z += T.z - P.z;
                    P.z = T.z;
                }
                order->setPositionAt(1, P);
            }
            const weaponView w = weaponOf(this, -1);
            // Without a weapon record this is false, which leads to the search below; that fails
            // as well, and the order is dropped.
            const bool sightClear = w.record && (!w.needsSight() || seesFrom(this, D, target, T));
            if (!(isFree(this, D) && sightClear)) {
                objpos spot;
                if (!findFiringSpotAround(this, target, spot, -1)) {
                    trace("sob::order_attack_nme() - couldn't find a space around target to move "
                          "to !");
                    cancelPath();
                    setState(GS_STAND, __FILE__, __LINE__);
                    orders.nextOrder(ORDER_ATTACK_NME);
                    return;
                }
                D = spot;
            }
            // The new spot is stored in the order, so a later run starts from it and not from the
            // outdated one.
            order->setPositionAt(4, D);
        }
    }

    combat->setGuardPointFrom(T);
    // A taken spot is replaced by the target's recorded position, so the unit still heads toward
    // the target.
    if (!isOpen(D))
        D = P;
    // For a building or flag this is the first firing test; for a unit it repeats the test after
    // the spot has been settled.
    if (canFireAt(target, target->getGlobalCentre())) {
        cancelPath();
        setState(GS_ATTACK, __FILE__, __LINE__);
        return;
    }
    const objpos& here = updatePosition();
    // Being on the spot already, by position or by scene node, starts the attack instead of asking
    // for a route of no length.
    if (D.x == here.x && D.z == here.z) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        return;
    }
    if (node && node->getTranslation().x == D.x && node->getTranslation().z == D.z) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        return;
    }
    combat->addAggression(AGGRESSION_ATTACK_MOVE);
    routeToward(D);
}

void sob::attackFromChosenSpot(orderPacket* order, commandObj* target, const objpos& P) {
    const weaponView w = weaponOf(this, -1);
    // Without a weapon the range is 0, so the attack starts at once only when the unit stands
    // exactly on P.
    float r = w.record ? w.record->getTargetMaxRange(w.index) : 0.0f;
    const float sight = info ? info->visibleRange : 0.0f;
    if (r > sight && computerCannotSee(this, target))
        r = sight;
    // The factor applies to the square, which leaves a small margin: a range of 10 gives 99, or a
    // distance of about 9.95.
    if (updatePosition().distanceSquaredXZ(P) <= r * r * 0.99f) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        return;
    }
    objpos D = P;
    // A building or flag is approached at its footprint, starting from P held in D. For other
    // targets D is only an output, and the line search works from the two centres.
    const bool found = isBuildingOrFlag(target->objType)
                           ? recalculateMoveXYZ(this, D, target, 0)
                           : findFiringSpotOnLine(this, target, D, -1, nullptr, 0);
    if (!found) {
        trace("sob::order_attack_nme() - couldn't find a space around unit/building to move to !");
        cancelPath();
        setState(GS_STAND, __FILE__, __LINE__);
        orders.nextOrder(ORDER_ATTACK_NME);
        return;
    }
    // With D stored, a later run of this order takes the attackFromGivenSpot branch, provided
    // neither x nor z is 0.
    order->setPositionAt(4, D);
    combat->addAggression(AGGRESSION_ATTACK_MOVE);
    routeToward(D);
}

// ---- The firing-spot searches ----

bool sob::findFiringSpotAround(sob* mover, game_object* target, objpos& out, int mount) {
    if (!mover || !target)
        return false;
    const weaponView w = weaponOf(mover, mount);
    if (!w.record)
        return false;
    const float maxRange = w.record->getTargetMaxRange(w.index);
    // The factor is the square root of 0.9, so R squared equals far. A range of 10 gives R about
    // 9.49 and far 90; R bounds the square that is scanned, far the circle inside it.
    const float R = maxRange * 0.9486832980505138f;
    const float far = maxRange * maxRange * 0.9f;
    const float near = w.record->getTargetMinRangeSQ(w.index) * 1.1f;
    const bool needsSight = w.needsSight();
    const objpos T = target->getGlobalCentre();

    // The cheap tests come first and the sight test last, since that one moves the engine's
    // markers and queries the scene.
    const auto accepts = [&](const objpos& c) {
        if (!(c.z >= T.z - R && c.z < T.z + R) || !isFree(mover, c))
            return false;
        const float dx = pushed(c.x - T.x, 1.0f / 128.0f);
        const float dz = pushed(c.z - T.z, 1.0f / 128.0f);
        if (dx * dx + dz * dz > far)
            return false;
        const float nx = toward(dx, 1.0f / 64.0f);
        const float nz = toward(dz, 1.0f / 64.0f);
        if (nx * nx + nz * nz < near)
            return false;
        return !needsSight || seesFrom(mover, c, target, T);
    };

    // Square rings grow outward in steps of 1 on a grid of 0.5, so a spot close to the target wins
    // over a distant one, whatever side the mover is on.
    for (int n = 1; n <= kLastRing; ++n) {
        for (int i = -2 * n; i <= 2 * n; ++i) {
            const float x = T.x + float(i) * 0.5f;
            // Columns run left to right, so passing the right limit means this ring is wider than
            // the reach. Rows beyond R fail in accepts, so no later ring could succeed.
            if (x > T.x + R)
                return false;
            if (x < T.x - R)
                continue;
            const bool edge = i == -2 * n || i == 2 * n;
            // The two outer columns test each row, the inner ones only the top and bottom row.
            // Ring 1 has 5 + 5 + 3 * 2 = 16 points, with none tested twice.
            for (int j = -2 * n; j <= 2 * n; j += edge ? 1 : 4 * n) {
                const objpos c(x, 0.0f, T.z + float(j) * 0.5f);
                if (accepts(c)) {
                    out = c;
                    return true;
                }
            }
        }
    }
    return false;
}

bool sob::findFiringSpotOnLine(sob* mover, game_object* target, objpos& out, int mount,
                               const objpos* taken, int count) {
    if (!mover || !target)
        return false;
    const weaponView w = weaponOf(mover, mount);
    if (!w.record)
        return false;
    const objpos U = mover->getGlobalCentre();
    const objpos T = target->getGlobalCentre();
    // The 5 percent margins on both ranges keep the unit from stopping right at a limit, where a
    // small movement of the target would break the shot.
    float R = w.record->getTargetMaxRange(w.index) * 0.95f;
    const float sight = mover->info ? mover->info->visibleRange : 0.0f;
    if (sight < R && computerCannotSee(mover, target))
        R = sight * 0.95f;
    const float far = R * R;
    const float minRange = w.record->getTargetMinRange(w.index) * 1.05f;
    const float near = minRange * minRange;
    const bool needsSight = w.needsSight();
    const bool flies = isHelicopter(mover->objType);

    float dx = T.x - U.x;
    float dz = T.z - U.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // When both centres coincide the direction stays 0 instead of dividing by zero; each candidate
    // is then the target's centre.
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    }
    // Across the line: (dir.z, 0, -dir.x).
    const float sx = dz;
    const float sz = -dx;
    // The sweep begins on the mover's side of the target, just inside the range: with R 9.5 the
    // middle of the first row is 9.49 away.
    objpos base(T.x - dx * R * 0.999f, T.y, T.z - dz * R * 0.999f);

    const auto accepts = [&](const objpos& c) {
        // Helicopters skip the ground test, since they may hover over taken cells.
        if (!flies && !isFree(mover, c))
            return false;
        const float d2 = c.distanceSquaredXZ(T);
        if (d2 < near || d2 > far)
            return false;
        // Spots handed out already keep a distance of 2 around them (4 squared); a null list turns
        // the test off.
        for (int k = 0; taken && k < count; ++k)
            if (c.distanceSquaredXZ(taken[k]) < 4.0f)
                return false;
        return !needsSight || seesFrom(mover, c, target, T);
    };

    // Each round moves the row by 1 toward the target and on past it. R 9.5 gives 19 rounds, so
    // the far side is reached only when the near side has no spot.
    const int rounds = int(2.0f * R);
    for (int round = 0; round < rounds; ++round) {
        // Offsets go from the outside in, left before right, so wide spots win within a row. At
        // offset 0 both sides are the same point, hence the test before the right one.
        for (int i = int(R); i >= 0; --i) {
            const float f = float(i);
            const objpos left(base.x - sx * f, base.y, base.z - sz * f);
            if (accepts(left)) {
                out = left;
                return true;
            }
            if (i > 0) {
                const objpos right(base.x + sx * f, base.y, base.z + sz * f);
                if (accepts(right)) {
                    out = right;
                    return true;
                }
            }
        }
        base.x += dx;
        base.z += dz;
    }
    return false;
}

// Tries the general free-space search first, then eight points around the footprint. On failure
// inOut keeps its value.
bool sob::recalculateMoveXYZ(sob* mover, objpos& inOut, game_object* target, int flags) {
    if (!mover) {
        trace("sob::recalculateMoveXYZ called with a NULL object !");
        return false;
    }
    objectInfo* weapon = mover->combat ? mover->combat->weaponInfo() : nullptr;
    const float m = weapon ? weapon->getTargetMinRange(0) : 0.0f;
    objpos spot = inOut;
    // A local command (flags 1) runs on one machine only: a draw from the gameplay generator
    // there would put the machines of a network game out of step.
    const bool gameplayRandom = flags != kLocalSearch;
    if (findFreeSpaceAround(mover, spot, target, m, true, 1.0f, gameplayRandom, nullptr)) {
        inOut = spot;
        return true;
    }
    if (!target || !target->info)
        return false;
    // The points lie just outside the footprint. A size of 4 by 2 gives hx 2.5 and hz 1.5; the
    // negative sides go half a unit further, to -3 and -2.
    const float hx = target->info->size.x * 0.5f + 0.5f;
    const float hz = target->info->size.z * 0.5f + 0.5f;
    const float offsets[8][2] = {
        {0.0f, hz},           {-(hx + 0.5f), hz},
        {-(hx + 0.5f), 0.0f}, {-(hx + 0.5f), -(hz + 0.5f)},
        {0.0f, -(hz + 0.5f)}, {hx, -(hz + 0.5f)},
        {hx, 0.0f},           {hx, hz},
    };
    const int k0 = sideOfFootprint(mover, target);
    // Tries the mover's own side first and then fans out to both sides. From side 0 the order is
    // 0, 1, 7, 2, 6, 3, 5, 4.
    for (int step : {0, 1, -1, 2, -2, 3, -3, 4}) {
        // In C++ the remainder of a negative number is negative, so -1 needs the added 8 to become
        // 7.
        const int k = ((k0 + step) % 8 + 8) % 8;
        const objpos candidate(inOut.x + offsets[k][0], inOut.y, inOut.z + offsets[k][1]);
        if (isFree(mover, candidate)) {
            inOut = candidate;
            return true;
        }
    }
    return false;
}

// ---- Pursuit ----

void sob::pursue(bool force, bool direct) {
    // A handle that no longer resolves is cleared, which ends the guarding.
    game_object* g = obj_index_list::getObject(guardHandle);
    if (!g) {
        guardHandle = 0;
        return;
    }
    const float rangeSq = pursuitRangeSq(g);
    const objpos guarded = g->updatePosition();
    const objpos& here = updatePosition();
    // For a moving object the distance is measured to the end of its route, unless direct is set,
    // so the unit heads for where the object is going. force has no effect in this branch.
    if (sob* moving = movingUnit(g)) {
        objpos reference = guarded;
        if (!direct)
            routeEnd(moving, reference);
        if (here.distanceSquaredXZ(reference) > rangeSq)
            moveNear(this, reference, guarded);
        return;
    }
    // With force, and without direct, a resting object is approached even from within range.
    if (here.distanceSquaredXZ(guarded) > rangeSq || (force && !direct))
        moveNear(this, guarded, guarded);
}

void sob::pursueTarget(bool force) {
    pursue(force, false);
}

void sob::pursueTargetDirect(bool force) {
    pursue(force, true);
}

void sob::givesUpPursuit() {
    game_object* g = obj_index_list::getObject(guardHandle);
    if (!g) {
        guardHandle = 0;
        return;
    }
    // Measures from where the unit's own route ends, or from where it stands without a ready
    // route, so a unit already on its way back is not stopped.
    objpos own = updatePosition();
    routeEnd(this, own);
    const objpos guarded = g->updatePosition();
    objpos reference = guarded;
    if (isUnitType(g->objType))
        if (auto* unit = dynamic_cast<sob*>(g))
            routeEnd(unit, reference);
    const float rangeSq = pursuitRangeSq(g);
    // Both distances must be too large. A route ending 7 from the object (49 > 36) but 5 from the
    // object's own destination (25) goes on.
    if (own.distanceSquaredXZ(guarded) > rangeSq && own.distanceSquaredXZ(reference) > rangeSq)
        stop();
}

void sob::checkPursuit() {
    // A unit sent to grab a flag may go far from what it guards; checkPursuitDirect makes no such
    // exception.
    if (orders.head && orders.head->packet.type == ORDER_GRAB_FLAG)
        return;
    givesUpPursuit();
}

void sob::checkPursuitDirect() {
    givesUpPursuit();
}
