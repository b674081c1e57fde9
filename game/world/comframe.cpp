// The per-frame work every command object shares: who sees it and how its model fades for the
// local player, which enemies it spots, the frame service its leaf class's update calls, and the
// idle step aside of a standing unit that another unit crowds.
#include "buildings/nodeutil.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "ingame/onscreeninfo.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/recordedgame.h"
#include "world/cloak.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/fogofwar.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"

#include "netsystem.h"
#include "oxnode.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kSlots = player::kPlayers;
constexpr int kWallTower = 39;
constexpr int kWall = 41;
constexpr int kWallGate = 42;
constexpr int kShipyard = 51;
constexpr int kBomberCopter = 22;
constexpr int kConstructionRobot = 9;
// A patrolling unit rests this long at each waypoint.
constexpr int64_t kPatrolPause = 3000;

// Unit types run from 1 to 31; the helicopter range 20 to 24 and the ship range 27 to 31 lie
// inside it, so a type can pass two of these tests.
bool isUnitType(int32_t type) {
    return type >= 1 && type <= 31;
}
bool isHelicopter(int32_t type) {
    return type >= 20 && type <= 24;
}
bool isShip(int32_t type) {
    return type >= 27 && type <= 31;
}

// The map's extent in world units (0 without a map).
float mapExtent() {
    return the3dEngine ? the3dEngine->mapSide() : 0.0f;
}

// Strictly inside the extent.
bool insideExtent(const objpos& p, float extent) {
    return p.x > 0.0f && p.x < extent && p.z > 0.0f && p.z < extent;
}

bool insideMap(const objpos& p) {
    return insideExtent(p, mapExtent());
}

bool slotInUse(int slot) {
    return cJxGamePlayers::getPlayer(slot) != nullptr;
}

// Slot 0 stands for no owner: a null player and a number outside the array both end up there, so
// the result can index perPlayer without a further check.
int slotOf(const player* p) {
    const int slot = p ? p->getPlayerNumber() : 0;
    return slot >= 0 && slot < kSlots ? slot : 0;
}

// A cargo handle alone is not enough. Once the handle no longer resolves to an object, the
// passenger counts as free again.
bool insideCarrier(const game_object* object) {
    return object->inCargo != 0 && obj_index_list::getObject(object->inCargo) != nullptr;
}

void setHidden(oxCNode* node, bool hidden) {
    if (!node)
        return;
    if (hidden)
        node->setOption(OX_NODE_HIDDEN);
    else
        node->clearOption(OX_NODE_HIDDEN);
}

bool isMoving(uint16_t state) {
    return state == GS_WALK || state == GS_DRIVE || state == GS_TURN || state == GS_WAIT_FOR_PATH;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Visibility, fades and spotting

void commandObj::preUpdate() {
    if (objType == kFlagType || objType == kBridgeType)
        return;
    game_object::preUpdate();

    moved = position.x != lastPosition.x || position.y != lastPosition.y ||
            position.z != lastPosition.z;
    if (moved)
        lastPosition = position;

    // Clearing the marks before the countdown makes a passenger vanish for the other players at
    // once rather than after two passes. The owner's mark is put back further down.
    const bool carried = insideCarrier(this);
    if (carried)
        for (int slot = 0; slot < kSlots; ++slot)
            if (slotInUse(slot))
                perPlayer[slot] = 0;

    const int local = player::localPlayerIndex;
    const bool localValid = local >= 0 && local < kSlots;
    if (playsAsNetworkGame()) {
        // Every machine sees everything: the fog would differ between them.
        const int players = std::min(networkSystem().getNumPlayers(), kSlots - 1);
        for (int slot = 1; slot <= players; ++slot)
            perPlayer[slot] = 2;
    } else if (isTrackingCamDone()) {
        // A mark is a countdown. A spotter writes 2, the next pass lowers it to 1 and the object
        // still shows, and the pass after that reaches 0 and starts the fade unless someone has
        // spotted it again.
        for (int slot = 0; slot < kSlots; ++slot)
            if (perPlayer[slot] != 0 && slotInUse(slot))
                --perPlayer[slot];
        // The fade works in whole steps to follow elapsed time instead of frame count: a frame
        // time of 50 gives 50 * 0.06 = 3 steps.
        float alpha = nodeAlpha();
        // Whole 1/60-second steps of the last frame.
        const int steps = int(double(gameClock.getFrameTime()) * 0.06);
        const bool fogOff = theFogOfWar && !theFogOfWar->enabled;
        if (fogOff || (localValid && perPlayer[local] != 0)) {
            setHidden(node, false);
            const bool wasOpaque = alpha >= 1.0f;
            // Growth is by a tenth per step and snaps to 1 from 0.99 on. From the floor of 0.3,
            // twelve steps give about 0.94 and the thirteenth finishes the fade.
            if (alpha < 1.0f) {
                for (int i = 0; i < steps; ++i) {
                    alpha *= 1.1f;
                    if (alpha >= 0.99f) {
                        alpha = 1.0f;
                        break;
                    }
                }
            }
            setOpacity(wasOpaque ? 1.0f : alpha);
            // This runs on every pass in which the object is shown, not only on the change from
            // hidden to shown; onHidden is likewise repeated while the object stays hidden.
            onRevealed();
        } else if (alpha > 0.3f) {
            // Fading out is slower than fading in: from 1 it takes 60 steps, about a second, to
            // reach 0.3. The model stops at that floor, and a later pass then hides the node
            // outright.
            for (int i = 0; i < steps; ++i)
                alpha *= 0.98f;
            setOpacity(std::max(alpha, 0.3f));
        } else {
            setHidden(node, true);
            onHidden();
        }
    }

    // This must follow the fade, because with the fog off the branch above shows the node of a
    // carried object too.
    if (carried)
        setHidden(node, true);
    // Refreshing the owner's mark after the countdown means it is never below 1 when tested, so
    // players do not lose sight of their own objects.
    const int ownSlot = slotOf(owner);
    perPlayer[ownSlot] = 2;

    const bool companionsShown = localValid && perPlayer[local] != 0 && !carried;
    for (int i = 0; i < companionNodes.count; ++i)
        setHidden(companionNodes[i], !companionsShown);

    // Objects without an owner and objects off the map are still faded above, but they spot
    // nothing for anyone.
    if (ownSlot == 0 || !insideMap(position))
        return;
    const float sight = getVisibleRange();
    if (sight == 0.0f || state == GS_BUILD)
        return;
    spotEnemies(sight, ownSlot);
}

// The reach is the sight range, stretched by the longest weapon mount that has ammunition. With
// sight 10 and mounts reaching 8 and 14, it is 14 while the second is loaded and 10 once that is
// empty.
float commandObj::spottingReach(float sight) {
    float reach = sight;
    const int32_t weapon = combat ? combat->getWeaponType() : 0;
    objectInfo* weaponInfo =
        weapon > 0 && weapon < kObjectTypes ? objectInfoTable[weapon] : nullptr;
    if (!weaponInfo || !info)
        return reach;
    const int mounts = std::min(kWeaponMounts, info->getMaxWeapons());
    for (int i = 0; i < mounts; ++i)
        if (ammo[i] != 0)
            reach = std::max(reach, weaponInfo->getTargetMaxRange(i));
    return reach;
}

void commandObj::spotEnemies(float sight, int ownSlot) {
    sightList.count = 0;
    if (!theObjectMap)
        return;
    const float reach = spottingReach(sight);
    const float reachSquared = reach * reach;
    // The enemies within reach in the radius query's order (read from the grid's sight index
    // during the live-object pass).
    static std::vector<ObjectMap::sighting> enemies;
    // The static vector is shared by all command objects, so its contents hold only until the next
    // spotter's query.
    theObjectMap->enemiesInRadius(position, reach, owner, enemies);
    const float extent = mapExtent();
    // The spotter stands still while it looks: its cell, centre and height are asked once.
    nodeUtil::sightFrom look(node);
    // The spotter's height is looked up only when the first enemy needs a line test, then reused
    // for the rest.
    enum { kUnknown, kGround, kAir } spotterHeight = kUnknown;
    for (const ObjectMap::sighting& seen : enemies) {
        game_object* found = seen.object;
        if (!insideExtent(found->position, extent))
            continue;
        auto* enemy = static_cast<commandObj*>(found);
        // The handle is listed before the distance and line tests, so sightList also holds enemies
        // hidden behind a ridge. Only the perPlayer mark says that one is really seen.
        sightList.add(uint32_t(enemy->handleRecord.handle));
        // A mark of 2 means another spotter of this player has already done the work. A mark of 1
        // is tested again, which renews it before it runs out.
        if (seen.distanceSquared > reachSquared || enemy->perPlayer[ownSlot] == 2)
            continue;
        // Walls stand out over any ridge; everything else needs a free line between the models.
        const int32_t type = enemy->objType;
        if (type == kWallTower || type == kWall || type == kWallGate) {
            enemy->perPlayer[ownSlot] = 2;
            continue;
        }
        if (spotterHeight == kUnknown)
            spotterHeight = isOnGround() ? kGround : kAir;
        if (look.sees(enemy->node, spotterHeight == kAir && !enemy->isOnGround()))
            enemy->perPlayer[ownSlot] = 2;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame service

int commandObj::frameService() {
    // The busy word is taken before the order changes below, so it describes the queue as this
    // call found it.
    servePatrol();
    updateBusyWord();

    // A standing unit lets go of an automatic attack order that has already been started.
    if (isUnitType(objType) && state == GS_STAND && pendingState == 0 && orders.head &&
        orders.head->packet.type == ORDER_ATTACK_NME && !(orders.head->flags & order::kNew))
        orders.nextOrder(0);

    const bool killed = (flags & kKilledFlag) != 0;
    if (!killed)
        updateSelectionState();
    if (chargeCount > 0)
        onScreenInfo.showCharges(*this);
    finishSell();
    // Idle work comes before order processing, so a step aside queued here can be processed in the
    // same call.
    if (slotOf(owner) != 0)
        idleUpdate();
    if (!killed && orders.head)
        orders.process();
    updateDamageSmoke();
    return 0;
}

void commandObj::servePatrol() {
    unitPatrolPath* link = patrolLink;
    if (!link || !link->path || !link->path->isActive() || !link->waiting || orders.head)
        return;
    if (gameClock.getTime() - int64_t(link->lastStepTime) <= kPatrolPause)
        return;
    if (link->started) {
        const int32_t index = link->index;
        if (index >= 0 && index < link->path->getWaypointCount()) {
            // The waypoint is copied, so shifting the place to free ground leaves the path itself
            // unchanged.
            objpos place = link->path->getWaypoint(index);
            if (findFreeSpaceAround(this, place, nullptr, 2.0f, true, 1.0f, true, nullptr) &&
                attributeMap::getGroundClass(place, 0, 0, 0))
                theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, this, 0, 0, place, place, place, 0,
                                      handleRecord.handle, 1, 0, 0);
        }
    } else {
        setState(GS_STAND, __FILE__, __LINE__);
    }
    // The wait ends even when no free place was found or no move was sent, so each wait gives one
    // attempt.
    link->waiting = false;
}

void commandObj::updateBusyWord() {
    int16_t word = 0;
    if (orders.head)
        word |= kBusyOrders;
    if (isOrderPending())
        word |= kBusyOrderSent;
    if (isUnitType(objType) && (state != GS_STAND || pendingState != 0))
        word |= kBusyActive;
    busyWord = word;
    // The idle watch is held at its start by any busy bit and runs on only while the whole word is
    // zero.
    if (word != 0)
        idleWatch.reset();
    else
        idleWatch.resume();
}

void commandObj::updateDamageSmoke() {
    const float maximum = getMaxHealth();
    uint16_t repairState = GS_BUILD;
    if (objType == kBridgeType)
        repairState = GS_UNDER_BRIDGE_REPAIR;
    else if (objType == kShipyard)
        repairState = GS_UNDER_SHIPYARD_REPAIR;
    // A destroyed bridge or shipyard stands as a ruin without smoke.
    const bool ruin = (objType == kBridgeType || objType == kShipyard) && health <= 0.0f;
    // Smoke needs health strictly below half: with a maximum of 100 it shows at 49 and ends at 50.
    // It is also withheld while the object is in its build or repair state.
    if (!ruin && health < 0.5f * maximum && state != repairState)
        attachObjectEffects(this, findEffect(3), 3);
    else if (effectCount != 0) // with no effect attached there is none to end
        detachObjectEffects(this, 3);
}

// ---------------------------------------------------------------------------------------------
// Idle update

float commandObj::crowdingRadius(int32_t type) {
    if (type >= 1 && type <= 9)
        return 0.4f;
    // This test must come before the helicopter range, which includes type 22 and would give it 2
    // instead of 4.
    if (type == kBomberCopter)
        return 4.0f;
    if (isHelicopter(type) || isShip(type))
        return 2.0f;
    return 1.0f;
}

void commandObj::idleUpdate() {
    if (!isUnitType(objType) || state != GS_STAND || slotOf(owner) == 0 || orders.head)
        return;
    if (!theObjectMap)
        return;
    const float radius = crowdingRadius(objType);
    const bool helicopter = isHelicopter(objType);
    const bool airborne = !isOnGround();
    commandObj* crowding = nullptr;
    theObjectMap->beginRadiusQuery(position, radius, OBJMAP_COMMAND);
    float distanceSquared = 0.0f;
    while (game_object* found = theObjectMap->nextInRadius(&distanceSquared)) {
        auto* other = static_cast<commandObj*>(found);
        if (other == this)
            continue;
        // A flying helicopter yields only to other helicopters or a hidden hero; one on the ground
        // yields only to a hidden hero.
        if (helicopter && !(isHelicopter(other->objType) && airborne) &&
            !player::isHiddenHero(other))
            continue;
        // Construction robots make way for each other, but other units do not make way for them.
        if (other->objType == kConstructionRobot && objType != kConstructionRobot)
            continue;
        if (insideCarrier(other))
            continue;
        if (other->cloakRecord && other->cloakRecord->cloaked)
            continue;
        // A neighbour that is moving or about to move is ignored, since the crowding may clear
        // without this unit stepping aside.
        if (isMoving(other->state) || isMoving(other->pendingState))
            continue;
        crowding = other;
        break;
    }
    // The loop is left by break rather than return, so that every query begun is also ended.
    theObjectMap->endQuery();
    if (!crowding)
        return;
    objpos place = position;
    // With no free place the unit stays put, and the next idle update looks again.
    if (!findFreeSpaceAround(this, place, nullptr, 0.0f, true, radius, true, nullptr))
        return;
    orderPacket move(ORDER_MOVE);
    // Once queued, the move makes orders.head non-null, which keeps idleUpdate from adding another
    // until the queue is empty.
    move.setPositionAt(0, place);
    // Every machine runs the same update, so the order goes straight into the queue.
    orders.add(move, 0);
}
