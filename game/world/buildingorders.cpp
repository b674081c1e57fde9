// building: the orders a building carries out, the queue's calls when orders come and go, and the
// command panel's codes.
#include "world/building.h"

#include "audio/sfxtable.h"
#include "buildings/objeffects.h"
#include "ingame/userinterface.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/trace.h"
#include "world/cargobuilding.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/manufacture.h"
#include "world/objindex.h"

#include "oxlockstep.h"

namespace {

// Executes the order at the head of a building's queue and keeps the building's flags in step as
// orders come and go. Short orders act and call nextOrder at once; long ones start a timer or set
// a state and stay at the head until something else ends them. orderAdded and orderRemoved handle
// the building's own order kinds and pass the rest to commandObj, as panelOrder does for plain
// clicks.
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kDefenceTower = 40;
constexpr int32_t kTeleporter = 44;
constexpr int32_t kBunker = 46;
constexpr uint16_t kTeleportState = 40;
constexpr int kUpgradeSound = 362;
constexpr int kRepairSound = 0x8045;
constexpr float kShieldSize = 2.0f;
constexpr float kShieldMaximum = 150.0f;

bool isBuildingOrFlag(int32_t type) {
    return (type >= kFirstBuilding && type <= kLastBuilding) || type == game_object::kFlagType;
}

// The holders that fight through their passengers.
bool firesThroughPassengers(int32_t type) {
    return type == kBunker || type == kDefenceTower;
}

// The origin stands for no position: (0, 0, 0) gives false, while (0, 0, 5) gives true.
bool hasPosition(const orderPacket& p) {
    const objpos at = p.getPosition();
    return at.x != 0.0f || at.y != 0.0f || at.z != 0.0f;
}

// Sets or clears the flag, so attacking a unit after a building does not keep the building's
// setting.
void aimAtBuildingsOrNot(combat* c, int32_t targetType) {
    if (isBuildingOrFlag(targetType))
        c->addAggression(AGGRESSION_NO_PURSUIT);
    else
        c->removeAggression(AGGRESSION_NO_PURSUIT);
}

} // namespace

int building::executeOrder() {
    order* current = orders.head;
    if (!current)
        return 0;
    auto* holder = dynamic_cast<cargoBuilding*>(this);
    // Passengers drop their attack before any new order is handled, whatever its type; an attack
    // order then starts them afresh through the state.
    if (holder && firesThroughPassengers(objType))
        holder->stopPassengerAttacks();
    // Refers into the head order, so each case reads what it needs from it before calling
    // nextOrder.
    const orderPacket& p = current->packet;
    const bool local = owner && owner == getLocalPlayer();
    switch (p.type) {
    case ORDER_ATTACK:
        combat->clearAllTargets();
        combat->addAggression(AGGRESSION_GUARD);
        combat->setGuardPointFrom(p.getPosition());
        break;
    case ORDER_ATTACK_NME: {
        commandObj* target = obj_index_list::getObject(p.getInt(0));
        // The target may have died or changed sides while the order waited; the order is then
        // dropped instead of executed.
        if (!target || !owner || !owner->isEnemyOf(target->owner)) {
            orders.nextOrder(ORDER_ATTACK_NME);
            break;
        }
        // Bunkers and defence towers only change state, leaving their own combat without a target,
        // because their passengers do the shooting.
        if (firesThroughPassengers(objType)) {
            setState(GS_ATTACK, __FILE__, __LINE__);
            break;
        }
        combat->setOrderedTargetHandle(target->handleRecord.handle);
        combat->removeAggression(AGGRESSION_GUARD);
        aimAtBuildingsOrNot(combat, target->objType);
        break;
    }
    case ORDER_STOP:
    case ORDER_BUILD:
    case ORDER_SETRALLY:
    case ORDER_DISTRIBUTE:
        executeManufactureOrder(p);
        break;
    case ORDER_UPGRADE:
    case ORDER_WALLSPLIT:
        // Splitting a wall runs on the same timer kind as an upgrade. The order stays at the head
        // meanwhile.
        if (timer)
            timer->start(commandObjTimer::kUpgrade, 0, 0, 0);
        if (local)
            playInterfaceSound(kUpgradeSound);
        break;
    case ORDER_REPAIR:
    case ORDER_REPAIR_BRIDGE:
        startRepair();
        if (local)
            playSfxForObject(kRepairSound, this, false);
        break;
    case ORDER_SELL:
        if (timer)
            timer->start(commandObjTimer::kSell, 0, 0, 0);
        // A site still under construction keeps GS_BUILD while the sale timer runs.
        if (state != GS_BUILD)
            setState(GS_DESTROYED, __FILE__, __LINE__);
        break;
    case ORDER_UNLOAD:
        // With nothing aboard the order is dropped, or it would block the queue waiting for an
        // unloading that cannot happen.
        if (getCargoCount() <= 0) {
            orders.nextOrder(0);
            break;
        }
        // A teleporter given a destination uses its own state; without one it unloads like any
        // other holder.
        if (objType == kTeleporter && hasPosition(p))
            setState(kTeleportState, __FILE__, __LINE__);
        else
            setState(GS_UNLOAD, __FILE__, __LINE__);
        if (holder)
            holder->unloading = true;
        break;
    case ORDER_UNLOAD_SINGLE:
        if (holder && objType >= kFirstBuilding && objType <= kLastBuilding && isCarrier())
            holder->unloadSingle(p.getInt(0));
        // Consumed even when this building cannot unload, so the queue moves on.
        orders.nextOrder(0);
        break;
    case ORDER_STOP_ATTACK:
        combat->clearAllTargets();
        combat->removeAggression(AGGRESSION_GUARD | AGGRESSION_NO_PURSUIT);
        // The guard point goes back to the origin, undoing what ORDER_ATTACK set.
        combat->setGuardPoint(0.0f, 0.0f, 0.0f);
        setState(GS_WORK, __FILE__, __LINE__);
        orders.nextOrder(0);
        break;
    case ORDER_SWITCH_WEAPON:
        combat->setWeaponMount(p.getInt(0), 0);
        stop();
        break;
    case ORDER_SHIELD:
        // The same order switches the shield both ways, as ORDER_CLOAK does for the cloak, so
        // sending it twice restores the first state.
        if (shield)
            removeShield();
        else
            addShield(kShieldSize, kShieldMaximum);
        orders.nextOrder(0);
        refreshCommandPanel();
        break;
    case ORDER_CLOAK:
        if (cloakRecord)
            cloakRecord->setActive(!cloakRecord->active);
        orders.nextOrder(0);
        refreshCommandPanel();
        break;
    case ORDER_SETAUTOCHARGE:
    case ORDER_SETAGGRLEVEL:
        orders.nextOrder(0);
        break;
    case ORDER_AWAIT_ALL_CLEAR:
        // No nextOrder here: the order holds the queue until an all-clear arrives.
        setState(GS_AWAIT_ALL_CLEAR, __FILE__, __LINE__);
        break;
    case ORDER_ALL_CLEAR:
        orders.nextOrder(0);
        // The first nextOrder removed the all-clear itself, so the head is now whatever followed
        // it. A queue of all-clear then await loses both and the building stands.
        if (orders.head && orders.head->packet.type == ORDER_AWAIT_ALL_CLEAR) {
            orders.nextOrder(0);
            setState(GS_STAND, __FILE__, __LINE__);
        } else if (state == GS_AWAIT_ALL_CLEAR) {
            setState(GS_STAND, __FILE__, __LINE__);
        }
        break;
    default:
        trace("%s", "building::executeOrder() - Order Not processed");
        // Unknown orders are dropped, since one left at the head would block everything behind it.
        orders.nextOrder(0);
        break;
    }
    return 0;
}

// Serves damaged buildings and ruins alike. Only a ruin gets its storage share back, because die
// took it away and a merely damaged building never lost it.
void building::startRepair() {
    // A repaired ruin counts as a complete building again.
    const bool ruin = (flags & kKilledFlag) != 0;
    flags &= ~kKilledFlag;
    if (ruin && storageCounts())
        changeStorage(owner, 1.0f);
    setState(GS_UNDER_REPAIR, __FILE__, __LINE__);
    // Takes off the destruction effects that die attached.
    detachObjectEffects(this, 0);
    if (timer)
        timer->start(commandObjTimer::kRepair, 0, 0, 0);
}

// An upgrade is noted in upgradeOrdered and does not reach commandObj; orderRemoved clears the
// same flag when the order leaves.
void building::orderAdded(orderPacket* order) {
    if (order && order->type == ORDER_UPGRADE)
        upgradeOrdered = 1;
    else
        commandObj::orderAdded(order);
}

void building::orderRemoved(orderPacket* order) {
    if (!order) {
        commandObj::orderRemoved(order);
        return;
    }
    switch (order->type) {
    case ORDER_BUILD:
    case ORDER_WALLSPLIT:
        // Removing a build or wall split ends the running job too: without this the timer would go
        // on for an order no longer queued.
        if (timer)
            timer->kind = commandObjTimer::kIdle;
        jobType = 0;
        detachObjectEffects(this, 1);
        break;
    case ORDER_UPGRADE:
        upgradeOrdered = 0;
        break;
    case ORDER_REPAIR:
        repairPending = false;
        break;
    default:
        commandObj::orderRemoved(order);
        break;
    }
}

void building::panelOrder(int kind, int code, int arg, bool alt, int index) {
    // Only alt clicks are special: kind 1 goes to buildClick, and any other kind cancels one build
    // at the index.
    if (!alt)
        commandObj::panelOrder(kind, code, arg, alt, index);
    else if (kind == 1)
        buildClick(kind, index, this);
    else
        cancelOneBuild(index);
}
