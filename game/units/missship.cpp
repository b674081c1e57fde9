// The missile ship: its launchers, its fire state and its trips to reload.
#include "units/missship.h"

#include "buildings/buildingframe.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/shot.h"
#include "world/turret.h"

#include "oxnode.h"
#include "oxnodeiterator.h"

#include "oxlockstep.h"

namespace {

// Runs a ship whose turret does the aiming while the missiles leave from launcher nodes on the
// model. Standing takes a target and enters GS_ATTACK; aimAndFire enters GS_FIRE once the turret
// bears and the reload starts; fireLauncher sends one missile, then goes back to GS_ATTACK or,
// with the magazine empty, queues a reload or stands. The launcher list is rebuilt from the model,
// so only the rotating index into it is saved, and that index has to stay within 0..3.
poNDynCreate::factory<missShip> factory("missShip");

constexpr float kLevel = 90.0f;
constexpr float kSweepScale = 360.0f;
constexpr int kSweepAxis = 1;
// A computer player sends its ships back to work from the shipyard itself.
constexpr int32_t kComputerKind = 2;

} // namespace

// Each cast stores a derived class's method as a commandObj one, which is valid only when called
// on an object of that derived class, so the table must be run on a missShip alone. kStateCount
// has to match the rows: with too few, the rest would be null entries.
const commandObj::stateHandler missShip::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
    {static_cast<int (commandObj::*)()>(&vehicle::vehWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&missShip::shipStand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&vehicle::vehSail), GS_DRIVE},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::vehAttack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&missShip::fireLauncher), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&ship::reloadAtService), GS_RELOAD},
};

missShip::missShip(const objpos& at, player* unitOwner) : ship(kType, at, unitOwner) {
    // The turret must exist before restoreAfterLoad, which skips the binding and the rates when it
    // is null.
    aimTurret = new turret(nullptr);
    restoreAfterLoad();
    placeOnWater(at);
}

missShip::missShip() = default;

missShip::~missShip() {
    if (dyn)
        return;
    delete aimTurret;
    aimTurret = nullptr;
    deleteLaunchers();
}

void missShip::deleteLaunchers() {
    for (int i = 0; i < launchers.count; ++i)
        delete launchers[i];
    // Without the reset, the next restore would add its launchers behind pointers already deleted.
    launchers.count = 0;
}

void missShip::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        vehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    buildingFrame::serializeOwned(archive, aimTurret, loading);
    archive.serialize(nextIndex, loading);
    archive.serialize(standWord, loading);
    if (archive.isFailed())
        return;
    // nextLauncher uses the index as it stands when the model has four or more launchers, so a
    // loaded -1 or 4 could reach outside the list; the load fails here instead.
    if (loading && (nextIndex < 0 || nextIndex >= kLauncherCycle)) {
        archive.fail("missShip: launcher index %d outside 0..%d", int(nextIndex),
                     int(kLauncherCycle - 1));
        return;
    }
    reloadInPlace(loading);
    if (aimTurret)
        aimTurret->serializeNodes(archive, getNode(), loading);
}

void missShip::restoreAfterLoad() {
    bindHull();
    // The old launchers go before the walk, so restoring twice leaves one launcher per node and
    // not two.
    deleteLaunchers();
    oxCNode* unitNode = getNode();
    if (unitNode) {
        oxCNodeIterator walk;
        walk.setRootNode(unitNode);
        for (oxCNode* n = walk.findFirst("d_firenode*"); n; n = walk.findNext())
            launchers.add(new launcher(n));
    }
    // A model without launcher nodes falls back to the unit's own node, which is itself null when
    // there is no model.
    fireNode = launchers.count > 0 ? launchers[0]->getNode() : unitNode;
    if (aimTurret && unitNode)
        aimTurret->bindNodes(unitNode);
    setupTurret();
}

void missShip::setupTurret() {
    if (!aimTurret)
        return;
    if (oxCNode* unitNode = getNode())
        aimTurret->bindNodes(unitNode);
    setupTurretFrom(aimTurret, 0);
}

void missShip::releaseTurret() {
    if (!aimTurret || isNeutral() || aimTurret->idle)
        return;
    aimTurret->startIdleSweep(kSweepScale, kSweepAxis, true);
    aimTurret->setElevation(kLevel);
}

void missShip::stun(int duration) {
    commandObj::stun(duration);
}

int missShip::update() {
    if (aimTurret)
        aimTurret->update();
    game_object::update();
    takeOverState([this](uint16_t s) {
        if (s == GS_STAND)
            enterStand(70.0f);
    });
    noteKept();
    runStateHandler(kStates, kStateCount);
    combat->extraHook12();
    return vehicle::showTargetMarker();
}

commandObj* missShip::findServiceBuilding() {
    if (commandObj* own = unitShape::liveObject(serviceHandle))
        return own;
    if (owner && owner->getTypeCount(kShipyard) > 0)
        return owner->findFirstObjectOfType(kShipyard);
    return nullptr;
}

int missShip::shipStand() {
    if (combat->acquireTarget()) {
        if (aimTurret)
            aimTurret->aimedThisFrame = true;
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else if (ammo[0] == 0 && !orders.head) {
        if (commandObj* yard = findServiceBuilding()) {
            // A human player's ship comes back to where it stood; the reload goes first.
            if (!owner || owner->getKind() != kComputerKind) {
                // The position is read now, while the ship is still at its post, since the reload
                // trip will move it.
                orderPacket back(ORDER_MOVE);
                back.setPositionAt(0, position);
                orders.add(back, ORDER_ADD_INTERRUPT);
            }
            // An interrupting order goes in front of the queue, so this one, added second, is
            // carried out before the move back.
            orderPacket reload(ORDER_RELOAD);
            reload.setInt(0, yard->handleRecord.handle);
            orders.add(reload, ORDER_ADD_INTERRUPT);
        }
    }
    // A reload queued just above also counts here and keeps a pursuit from drawing the empty ship
    // away from the yard.
    if (state == GS_STAND && guardHandle != 0 && !orders.hasOrderOfType(ORDER_RELOAD))
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

void missShip::standEmpty() {
    tryBoard();
    cancelPath();
    setState(GS_STAND, __FILE__, __LINE__);
}

void missShip::aimAt(const objpos& target) {
    if (aimTurret)
        aimTurret->aim(this, target, 0, false);
}

void missShip::aimAndFire(const objpos& target) {
    // Tested before the turret, so an empty ship leaves the attack even while its turret is still
    // turning.
    if (ammo[0] == 0) {
        standEmpty();
        return;
    }
    if (!aimTurret || !aimTurret->aim(this, target, 0, false))
        return;
    // Asked for last: a turret that is not yet on target must not use up a reload.
    if (combat->startReload(combat->getWeaponMount(0), 0))
        setState(GS_FIRE, __FILE__, __LINE__);
}

launcher* missShip::nextLauncher() {
    const int32_t i = nextIndex;
    // The mask stands in for a modulo because kLauncherCycle is a power of two: after 3 comes 4 &
    // 3 = 0. The index moves on even when the list is empty.
    nextIndex = (i + 1) & (kLauncherCycle - 1);
    if (launchers.count == 0)
        return nullptr;
    // A model with fewer than four launchers takes them in turn all the same.
    return launchers[launchers.count >= kLauncherCycle ? i : i % launchers.count];
}

int missShip::fireLauncher() {
    combat->setWeaponMount(0, 0);
    objpos target;
    combat->getTargetPosition(target);
    launcher* from = nextLauncher();
    if (!from) {
        // Nothing to fire from: the ship stands instead of spending its magazine on nothing.
        combat->releaseTargets();
        standEmpty();
        return 0;
    }
    objpos at = position;
    from->getPosition(at);
    if (the3dEngine)
        the3dEngine->getPooledEffectNode(from->getNode(), kMuzzleFlash);
    fireShot(this, at, target, from->getNode(), 0);
    // Hidden last, after the flash and the shot have both used this node.
    if (oxCNode* n = from->getNode())
        n->setOption(OX_NODE_HIDDEN);
    if (combat->useAmmo(1)) {
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else if (unitShape::liveObject(serviceHandle)) {
        orderPacket reload(ORDER_RELOAD);
        reload.setInt(0, serviceHandle);
        orders.add(reload, ORDER_ADD_INTERRUPT);
    } else {
        // Only the ship's own service building is tried here; shipStand looks for the owner's
        // shipyard later, when the ship has neither a target nor orders.
        standEmpty();
    }
    // The target is let go only after its position has been read and the missile sent, so the next
    // shot needs a fresh one.
    combat->releaseTargets();
    return 0;
}
