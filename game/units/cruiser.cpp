// The cruiser: its gun, its mines (laid, swept and detected) and its detection field; and the
// shell that sinks.
#include "units/cruiser.h"

#include "audio/sfxtable.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/turret.h"

#include "oxnode.h"
#include "oxnodeiterator.h"

#include "oxlockstep.h"

namespace {

// Runs an armed ship by states and orders, with its mine work carried as options inside move
// orders. Each tick, update turns the turret, runs the base update and the current state's
// handler, and then reveals mines. Payload word 7 of a move says what happens at its end:
// executeOrder checks the stock for a laying move, and onPathEnd lays or sweeps on arrival.
// Detecting, sweeping and queueing sweeps all draw on enemyMinesWithin, while laying and sweeping
// share the count in ammo[kMines]. The shell has two phases of its own, flight and then sinking.
poNDynCreate::factory<cruiser> factory("cruiser");

// Where an idle turret's barrel rests: level; the sweep's duration scale and axis.
constexpr float kLevel = 90.0f;
constexpr float kSweepScale = 360.0f;
constexpr int kSweepAxis = 1;

} // namespace

// The casts turn pointers to members of derived classes into pointers to commandObj members.
// Calling one is valid only on an object that really has the derived class, which holds here
// because update runs the table on the cruiser itself. A new state needs a row here and a larger
// kStateCount.
const commandObj::stateHandler cruiser::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
    {static_cast<int (commandObj::*)()>(&vehicle::vehWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&cruiser::shipStand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&vehicle::vehSail), GS_DRIVE},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::vehAttack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&ship::reloadAtService), GS_RELOAD},
};

cruiser::cruiser(const objpos& at, player* unitOwner) : ship(kType, at, unitOwner) {
    turretA = new turret(nullptr);
    turretB = new turret(nullptr);
    // The detection field: enemies within sight range are revealed while the cruiser is near.
    if (cloakRecord) {
        // Without catalogue information the radius is 0, and both the mine detection and the
        // queued sweeps then search with radius 0.
        cloakRecord->radius = info ? info->visibleRange : 0.0f;
        cloakRecord->active = true;
        cloakRecord->revealsEnemies = true;
    }
    // The turrets must exist by now, since restoreAfterLoad binds nodes only to turrets it finds
    // set.
    restoreAfterLoad();
    placeOnWater(at);
}

cruiser::cruiser() = default;

cruiser::~cruiser() {
    if (dyn)
        return;
    delete turretA;
    delete turretB;
    turretA = turretB = nullptr;
}

// One sequence serves both saving and loading, so its order is the save format: moving a field
// changes how existing saves are read.
void cruiser::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        vehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    buildingFrame::serializeOwned(archive, turretA, loading);
    buildingFrame::serializeOwned(archive, turretB, loading);
    archive.serialize(spareWord, loading);
    archive.serialize(standWord, loading);
    if (archive.isFailed())
        return;
    reloadInPlace(loading);
    if (turretA)
        turretA->serializeNodes(archive, findUnder("s_turreta*"), loading);
    if (turretB)
        turretB->serializeNodes(archive, findUnder("s_turretb*"), loading);
}

void cruiser::restoreAfterLoad() {
    bindHull();
    if (turretA)
        if (oxCNode* n = findUnder("s_turreta*"))
            turretA->bindNodes(n);
    if (turretB)
        if (oxCNode* n = findUnder("s_turretb*"))
            turretB->bindNodes(n);
    if (oxCNode* unitNode = getNode())
        fireNode = nodeUtil::findNode("d_FireNode*", unitNode);
    setupTurret();
}

void cruiser::setupTurret() {
    setupTurretFrom(turretA, kGun);
}

float cruiser::detectionRadius() const {
    return cloakRecord ? cloakRecord->radius : 0.0f;
}

int cruiser::update() {
    if (turretA)
        turretA->update();
    game_object::update();
    takeOverState([this](uint16_t s) {
        if (s == GS_STAND)
            enterStand(60.0f);
    });
    noteKept();
    runStateHandler(kStates, kStateCount);
    combat->extraHook12();
    // This test has to follow the state handler, because shipStand marks the turret as aimed when
    // it takes a target. Tested earlier, the turret could be sent into its idle sweep on the tick
    // its attack begins.
    if (turretA && !turretA->idle && !turretA->aimedThisFrame)
        releaseTurret();
    detectMines();
    return vehicle::showTargetMarker();
}

void cruiser::releaseTurret() {
    if (!turretA || isNeutral() || turretA->idle)
        return;
    turretA->startIdleSweep(kSweepScale, kSweepAxis, true);
    turretA->setElevation(kLevel);
}

void cruiser::stun(int duration) {
    commandObj::stun(duration);
}

// The type and the weapon slot must both match: a shot of type 117 fired from slot 0 is not a
// mine. Without an owner on both sides nothing counts as hostile.
bool cruiser::isEnemyMine(game_object* o) const {
    auto* mine = dynamic_cast<mineBullet*>(o);
    return mine && mine->objType == kMineShot && mine->weaponIndex == kMines && mine->owner &&
           owner && owner->isEnemyOf(mine->owner);
}

std::vector<game_object*> cruiser::enemyMinesWithin(float radius) const {
    std::vector<game_object*> mines;
    if (!theObjectMap)
        return mines;
    // Collected before anything is done to them: the map runs one query at a time.
    theObjectMap->beginRadiusQuery(position, radius, OBJMAP_SHOT);
    while (game_object* o = theObjectMap->nextInRadius(nullptr))
        if (isEnemyMine(o))
            mines.push_back(o);
    return mines;
}

// The static_cast relies on isEnemyMine, which has already proved by dynamic_cast that each
// collected object is a mineBullet.
void cruiser::detectMines() {
    for (game_object* o : enemyMinesWithin(detectionRadius()))
        static_cast<mineBullet*>(o)->reveal();
}

int cruiser::shipStand() {
    if (combat->acquireTarget()) {
        if (turretA)
            turretA->aimedThisFrame = true;
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else {
        queueMineSweeps();
    }
    // The state is read again because the branch above may have just switched to GS_ATTACK, in
    // which case no pursuit starts.
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

void cruiser::queueMineSweeps() {
    const float bound = 0.5f * detectionRadius();
    int queued = 0;
    for (game_object* mine : enemyMinesWithin(bound)) {
        if (queued >= kSweepsQueued)
            break;
        const float dx = mine->position.x - position.x;
        const float dz = mine->position.z - position.z;
        // Measured on the ground plane, ignoring height. With a detection radius of 10 the bound
        // is 5: a mine 3 and 4 away gives 25 and is queued, one 4 and 4 away gives 32 and is
        // passed over without using up one of the three places.
        if (dx * dx + dz * dz > bound * bound)
            continue;
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, mine->position);
        move.setInt(7, kSweepOnArrival);
        orders.add(move, ORDER_ADD_INTERRUPT);
        ++queued;
    }
}

void cruiser::sweepMines() {
    if (!theObjectHandler)
        return;
    const int most = objectInfo::getNumShotsOf(kMineShot, kMines);
    for (game_object* mine : enemyMinesWithin(kSweepReach)) {
        theObjectHandler->deleteObject(mine);
        // The catalogue's number caps the stock, not the sweep. With a cap of 5 and a stock of 4,
        // two mines in reach both leave the world but the stock ends at 5.
        if (ammo[kMines] < most)
            ammo[kMines] += 1;
    }
}

int cruiser::executeOrder() {
    if (orders.head) {
        const orderPacket& order = orders.head->packet;
        // A laying move with no mines left is not carried out: the ship is sent to reload if it
        // has a service handle, otherwise the queue moves on. The reference into the queue's head
        // is not used again once the queue has been changed.
        if (order.type == ORDER_MOVE && (order.getInt(7) & kLayOnArrival) && mineStock() == 0) {
            if (serviceHandle != 0) {
                orderPacket reload(ORDER_RELOAD);
                reload.setInt(0, serviceHandle);
                orders.add(reload, ORDER_ADD_INTERRUPT);
            } else {
                orders.nextOrder(0);
            }
            return 0;
        }
        // Mount 0 goes back to the gun, so that an attack ordered in mine mode does not fire with
        // the mine slot, which aimAndFire would otherwise read from the mount.
        if (order.type == ORDER_ATTACK_NME)
            combat->setWeaponMount(kGun, 0);
    }
    return sob::executeOrder();
}

bool cruiser::onPathEnd() {
    if (orders.head && orders.head->packet.type == ORDER_MOVE) {
        const int32_t options = orders.head->packet.getInt(7);
        // The options are separate bits and laying is tested first, so a word of 24 (8 + 16) lays
        // a mine and does not sweep.
        if (options & kLayOnArrival) {
            playSfxForObject(kLaySound, this, true);
            fireShot(this, position, position, nullptr, kMines);
            // The stock of the mines, whatever the mount shows by now.
            if (ammo[kMines] > 0)
                ammo[kMines] -= 1;
        } else if (options & kSweepOnArrival) {
            sweepMines();
        }
    }
    return sob::onPathEnd();
}

void cruiser::panelOrder(int kind, int code, int argument, bool alternative, int index) {
    if (kind == 1 && (code == kMineModeButton || code == kGunModeButton)) {
        sendOrderToSelection(code == kMineModeButton ? kMines : kGun);
        return;
    }
    commandObj::panelOrder(kind, code, argument, alternative, index);
}

// The leading object decides for the whole selection. If it is not a cruiser the cast gives null
// and the click becomes an ordinary position order.
void cruiser::sendPositionOrder(const objpos& at) {
    auto* lead = dynamic_cast<cruiser*>(commandObj::leadObject());
    if (lead && lead->combat && lead->combat->getWeaponMount(0) == kMines)
        sob::moveSelection(at, kLayOnArrival);
    else
        sob::orderSelectionAt(at, false, false);
}

void cruiser::aimAt(const objpos& target) {
    if (turretA)
        turretA->aim(this, target, kGun, false);
}

void cruiser::aimAndFire(const objpos& target) {
    objpos level = target;
    level.y = position.y;
    if (!turretA || !turretA->aim(this, level, kGun, false))
        return;
    const int weapon = combat->getWeaponMount(0);
    // The reload starts only after the turret reports that it is on target; the other way round,
    // shots would be used up while it is still turning. Sound, shot and flash follow only if the
    // reload was granted.
    if (!combat->startReload(weapon, 0))
        return;
    playSfxForObject(kGunSound, this, true);
    combat->setGuardPointFrom(level);
    turretA->fire(this, level, true, weapon);
    muzzleFlash(turretA, 0, kMuzzleFlash);
}

// ---- cruiserBullet2 ----------------------------------------------------------------------------

void cruiserBullet2::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(landed, loading);
    archive.serialize(sunk, loading);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (loading && !(sunk >= 0.0f && sunk <= kSinkDepth + 1.0f))
        archive.fail("cruiserBullet2: sunk depth %g outside 0..%g", double(sunk),
                     double(kSinkDepth + 1.0f));
}

int cruiserBullet2::update() {
    if (!landed) {
        game_object::update();
        if (!node)
            return 1;
        if (flightLine.isMoving())
            flightStep();
        // Tested again after flightStep, so the shell counts as landed in the same tick in which
        // its flight ends.
        if (!flightLine.isMoving()) {
            landed = 1;
            oxCNodeIterator walk;
            walk.setRootNode(node);
            delete walk.findFirst(OX_NODE_TYPE_TRAILGEN);
            node->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        }
        return 0;
    }
    if (spent)
        return 1;
    // At 0.01 a tick the shell takes about fifty ticks to pass 0.5. The next tick only sets spent,
    // and the one after that returns 1.
    if (sunk <= kSinkDepth) {
        const oxCVector3d p = node ? node->getPosition() : oxCVector3d(0.0f, 0.0f, 0.0f);
        setPosition(p.x, p.y - kSinkStep, p.z);
        sunk += kSinkStep;
    } else {
        spent = 1;
    }
    return 0;
}
