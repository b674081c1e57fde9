// The explosives expert: throws, mines and time bombs with their wind-ups, the enemy mines it
// reveals, seeks and takes up, the time bombs it defuses, its weapon buttons and pointer orders.
#include "units/exexpert.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "units/unitshape.h"
#include "world/apath.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/shot.h"

#include "eError.h"
#include "oxnode.h"
#include "oxpath.h"

#include <vector>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<exexpert> expertFactory("exexpert");

constexpr int32_t kFlag = 138;
constexpr int32_t kRobotFactory = 35;
// The throw's sequence.
constexpr int32_t kThrowSequence = 2;
// A plant's sequence runs this long.
constexpr float kPlantSeconds = 0.5f;

} // namespace

// GS_ATTACK aims and begins a throw, GS_FIRE waits out the wind-up and releases the charge, and
// the two alternate while targets and ammunition last. GS_LAYMINE serves both mines and time
// bombs; word 0 of the order tells them apart.
const commandObj::stateHandler exexpert::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&combatRobot::waitHandler), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&exexpert::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&combatRobot::walkHandler), GS_WALK},
    {static_cast<int (commandObj::*)()>(&exexpert::throwCharge), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&exexpert::attack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&combatRobot::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&combatRobot::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&exexpert::layMine), GS_LAYMINE},
    {static_cast<int (commandObj::*)()>(&combatRobot::awaitAllClearHandler), GS_AWAIT_ALL_CLEAR},
    {static_cast<int (commandObj::*)()>(&exexpert::rearm), GS_RELOAD},
};

exexpert::exexpert(const objpos& at, player* robotOwner)
    : combatRobot(kType, at, robotOwner, true) {
    plantFlag = -1;
    homeBaseType = kRobotFactory;
    playSequence(sequences().idle, 0.0f, true);
    restoreAfterLoad();
}

exexpert::exexpert() {
    unitShape::reportDefaultUse();
}

const combatRobot::fightSequences& exexpert::sequences() const {
    static const fightSequences s{
        0, 8, 10, {kNone, kNone, kNone}, {kThrowSequence, kNone, kNone}, {kNone, kNone, kNone}};
    return s;
}

const commandObj::stateHandler* exexpert::stateTable(int& count) const {
    count = kStateCount;
    return kStates;
}

// The scene nodes are not archived, so both are looked up again from the model after construction
// and after a load. The place node may be missing; layMine then uses the expert's own position.
void exexpert::restoreAfterLoad() {
    bindFireNode();
    placeNode = nodeUtil::findNode("placenode_a*", getNode());
}

// The wind-up is saved with the state, so a game loaded in the middle of a throw or a plant goes
// on from the remaining time. The plant flag is range-checked before anything is bound, since
// onPathEnd chooses its action by it.
void exexpert::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeMount(archive, loading);
    archive.serialize(windUp, loading);
    archive.serialize(plantFlag, loading);
    if (!loading || archive.isFailed())
        return;
    if (plantFlag < -1 || plantFlag > 1) {
        archive.fail("exexpert: plant flag %d outside -1..1", int(plantFlag));
        return;
    }
    restoreAfterLoad();
}

void exexpert::enterState(uint16_t next) {
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    switch (next) {
    case GS_WAIT_FOR_PATH:
    case GS_AWAIT_ALL_CLEAR:
        playSequence(sequences().idle, 0.0f, true);
        break;
    case GS_STAND:
        // Standing starts from a clean aggression level, and an expert aboard something gets 2 and
        // 1 added on top. Both idle countdowns are restarted and the idle check is stamped with
        // the present time, so the waiting begins anew with each entry into this state.
        combat->resetAggression();
        if (unitShape::isAboard(*this)) {
            combat->addAggression(2);
            combat->addAggression(1);
        }
        unitShape::restartIdleCountdown(idleTimer, 50.0f, 10.0f);
        unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
        lastIdleCheck = int32_t(gameClock.getTime());
        break;
    case GS_WALK:
        playSequence(sequences().walk, 0.0f, true);
        if (pathNode) {
            pathNode->unpause();
            pathNode->setFlag(OX_PATH_ORIENT);
        }
        break;
    // The path is paused and no longer orients the expert, so that attack can turn it toward its
    // aim; GS_WALK undoes both. No sequence is started here, because on the way back from GS_FIRE
    // the throw is still playing and attack waits for its end.
    case GS_ATTACK:
        if (pathNode) {
            pathNode->pause();
            pathNode->clearFlag(OX_PATH_ORIENT);
        }
        break;
    case GS_DYING:
        playSequence(sequences().dying, 0.0f, false);
        break;
    default:
        break;
    }
}

// The cast, the shot type and the weapon index must all agree, since other shots share the same
// map layer. A mine without an owner is nobody's enemy and is left out.
bool exexpert::isEnemyMine(game_object* o) const {
    auto* mine = dynamic_cast<mineBullet*>(o);
    return mine && mine->objType == kShotType && mine->weaponIndex == kMine && mine->owner &&
           owner && owner->isEnemyOf(mine->owner);
}

// Every enemy mine within visible range is revealed on each run. They are gathered before the
// first reveal, so that the map's single query is finished before any mine changes.
void exexpert::afterStates() {
    if (!theObjectMap)
        return;
    const float reach = info ? info->visibleRange : 0.0f;
    std::vector<mineBullet*> mines;
    theObjectMap->beginRadiusQuery(position, reach, OBJMAP_SHOT);
    while (game_object* o = theObjectMap->nextInRadius(nullptr))
        if (isEnemyMine(o))
            mines.push_back(static_cast<mineBullet*>(o));
    for (mineBullet* mine : mines)
        mine->reveal();
}

// ---------------------------------------------------------------------------------------------
// The state handlers

int exexpert::stand() {
    if (currentSequence != sequences().idle) {
        // Sequences 1 and 3 are allowed to finish, and the order they belong to is dropped only
        // then. Any other sequence is cut off for idle. Enemies come before mines:
        // seekMinesToDisarm runs only when no target was acquired.
        const bool handMove = currentSequence == 1 || currentSequence == 3;
        if (!handMove) {
            playSequence(sequences().idle, 0.0f, true);
        } else if (isSequenceFinished()) {
            playSequence(sequences().idle, 0.0f, true);
            orders.nextOrder(0);
        }
    } else if (combat->acquireTarget()) {
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else {
        seekMinesToDisarm();
    }
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

int exexpert::attack() {
    if (getStun())
        return 0;
    objpos aim;
    // Without a target the expert first tries to resume its route. Only if there is none does it
    // try to board and then stand.
    if (!combat->chooseTarget(aim)) {
        if (!backOnRoute()) {
            tryBoard();
            setState(GS_STAND, __FILE__, __LINE__);
        }
        return 0;
    }
    float heading = 0.0f;
    // A blocked or misaligned line yields the heading to turn to; the throw is tried again on a
    // later run, once the expert faces within kAimTolerance.
    if (!combat->checkLineOfFire(aim, &heading, kAimTolerance)) {
        setHeading(heading, true);
        return 0;
    }
    if (currentSequence == kThrowSequence && !isSequenceFinished())
        return 0;
    // The reload gates the throw, so nothing starts until the weapon is ready. The aim is stored
    // as the guard point because the charge leaves 1100 ms later, in throwCharge, which reads it
    // from there. The sequence is started after setState, so entering the new state cannot replace
    // it.
    if (combat->startReload(combat->getWeaponMount(0), 0)) {
        combat->setGuardPointFrom(aim);
        setState(GS_FIRE, __FILE__, __LINE__);
        playSequence(kThrowSequence, 0.0f, false);
        windUp.start(kThrowWindUp);
    }
    return 0;
}

// The charge flies to the point stored when the throw began, not to where the target has moved
// since. useAmmo decides what follows: true returns to GS_ATTACK for another throw, with the old
// targets released so that a new choice is made; false ends in GS_STAND.
int exexpert::throwCharge() {
    if (!windUp.hasExpired())
        return 0;
    const objpos* aim = combat->getGuardRecord();
    fireShot(this, muzzle(), aim ? *aim : objpos(), nullptr, kThrow);
    if (combat->useAmmo(1)) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        combat->releaseTargets();
    } else {
        setState(GS_STAND, __FILE__, __LINE__);
    }
    return 0;
}

int exexpert::layMine() {
    if (!windUp.hasExpired())
        return 0;
    // Word 0 of the order selects the work: 0 lays a mine here, a positive value is the handle of
    // the object to get a time bomb. With no order the word is -1 and nothing is placed.
    const int32_t word = orders.head ? orders.head->packet.getInt(0) : -1;
    if (word == 0) {
        objpos at = updatePosition();
        if (placeNode) {
            const oxCVector3d& p = placeNode->getPosition();
            at = objpos(p.x, p.y, p.z);
        }
        fireShot(this, at, at, nullptr, kMine);
        combat->useAmmo(1);
    } else if (word > 0) {
        commandObj* on = unitShape::liveObject(word);
        // A unit may have walked on during the wind-up, so its distance is measured again, node to
        // node, and must be at most 0.5. Buildings need no such test, as the expert was sent to a
        // free space beside them. If any condition fails, no bomb is used up.
        const bool inReach =
            on &&
            (unitShape::isBuildingOrFlag(on->objType) ||
             (getNode() && on->getNode() &&
              (getNode()->getPosition() - on->getNode()->getPosition()).length() <= kPlantReach));
        if (inReach && on->objType != kFlag && ammo[kTimeBomb] > 0) {
            on->attachCharge(this);
            combat->useAmmo(1);
        }
    }
    setState(GS_STAND, __FILE__, __LINE__);
    return 0;
}

int exexpert::rearm() {
    repairAndRearm();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Orders and arrival

bool exexpert::approachTarget(commandObj* target) {
    // The target's position is only a starting value. For a building the repair space search
    // replaces it, and failure there returns false with no path started; for a unit
    // recalculateMoveXYZ adjusts it, and the walk is always started.
    objpos destination = target->updatePosition();
    if (unitShape::isBuildingOrFlag(target->objType)) {
        auto* b = dynamic_cast<building*>(target);
        if (!b || !b->findRepairSpaceAroundBuilding(this, destination))
            return false;
    } else {
        sob::recalculateMoveXYZ(this, destination, target, 0);
    }
    startPathTo(destination, false);
    return true;
}

int exexpert::executeOrder() {
    if (!orders.head)
        return sob::executeOrder();
    orderPacket& order = orders.head->packet;
    switch (order.type) {
    case ORDER_MOVE:
        // A mine-laying move makes no sense without mines. If a service object is known, a reload
        // order goes in front and the move is kept for afterwards; otherwise the move is dropped.
        if ((order.getInt(7) & kLayOnArrival) && ammo[kMine] == 0) {
            if (serviceHandle != 0) {
                orders.add(orderPacket(ORDER_RELOAD, serviceHandle), ORDER_ADD_INTERRUPT);
                chasingTarget = false;
            } else {
                orders.nextOrder(0);
            }
            return 0;
        }
        return sob::executeOrder();
    case ORDER_ATTACK:
        combat->setWeaponMount(kThrow, 0);
        return sob::executeOrder();
    case ORDER_ATTACK_NME: {
        // Only the time bomb is planted by walking up to the target. Any other weapon, the mine
        // included, is switched to the charge and handled as an ordinary attack, and plantFlag 0
        // keeps onPathEnd from planting at the end of that walk.
        if (combat->getWeaponMount(0) != kTimeBomb) {
            combat->setWeaponMount(kThrow, 0);
            plantFlag = 0;
            return sob::executeOrder();
        }
        commandObj* target = unitShape::liveObject(order.getInt(0));
        // No free space by the target: the order goes rather than waiting for ever.
        if (target && !approachTarget(target)) {
            orders.nextOrder(0);
            setState(GS_STAND, __FILE__, __LINE__);
            return 0;
        }
        plantFlag = 1;
        chasingTarget = false;
        return 0;
    }
    // For the expert these repair orders mean defusing: it walks up to the object here, and
    // onPathEnd clears the charges there.
    case ORDER_REPAIR_BUILDING:
    case ORDER_REPAIR_BRIDGE:
        if (commandObj* target = unitShape::liveObject(order.getInt(0));
            target && approachTarget(target))
            chasingTarget = false;
        return 0;
    case ORDER_LAYMINE:
        setState(GS_LAYMINE, __FILE__, __LINE__);
        chasingTarget = false;
        return 0;
    default:
        return sob::executeOrder();
    }
}

bool exexpert::onPathEnd() {
    if (!orders.head)
        return sob::onPathEnd();
    // A copy, not a reference: nextOrder removes the packet from the queue, and the branches below
    // still read the target's handle from it afterwards.
    const orderPacket order = orders.head->packet;
    // The mines are counted again here, as they may have run out since the move was accepted. The
    // wind-up is started now, before the new order enters GS_LAYMINE, because layMine does nothing
    // but wait for it.
    if (order.type == ORDER_MOVE && (order.getInt(7) & kLayOnArrival) && ammo[kMine] != 0) {
        orders.nextOrder(0);
        orders.add(orderPacket(ORDER_LAYMINE, 0), ORDER_ADD_INTERRUPT);
        windUp.start(kMineWindUp);
        return true;
    }
    if (order.type == ORDER_MOVE && (order.getInt(7) & kDisarmOnArrival)) {
        disarmMinesHere();
        return sob::onPathEnd();
    }
    if (order.type == ORDER_ATTACK_NME && plantFlag == 1) {
        orders.nextOrder(0);
        orders.add(orderPacket(ORDER_LAYMINE, order.getInt(0)), ORDER_ADD_INTERRUPT);
        setSequenceDuration(kPlantSeconds);
        windUp.start(kPlantWindUp);
        return true;
    }
    if (order.type == ORDER_REPAIR_BUILDING || order.type == ORDER_REPAIR_BRIDGE) {
        gameError.ignore("%s", "Attempting to disarm");
        if (commandObj* target = unitShape::liveObject(order.getInt(0));
            target && target->chargeCount > 0)
            target->chargeCount = 0;
        setState(GS_STAND, __FILE__, __LINE__);
        return sob::onPathEnd();
    }
    return sob::onPathEnd();
}

// Only objects of the expert's own player or of a friend qualify, and only while they carry at
// least one charge. A null pointer, or an object that takes no commands, gives false.
bool exexpert::canDisarm(game_object** object) {
    auto* target = object ? dynamic_cast<commandObj*>(*object) : nullptr;
    return target && target->owner && owner &&
           (target->owner == owner || owner->isFriendOf(target->owner)) && target->chargeCount > 0;
}

void exexpert::seekMinesToDisarm() {
    if (!theObjectMap)
        return;
    const float reach = info ? info->visibleRange : 0.0f;
    std::vector<objpos> found;
    theObjectMap->beginRadiusQuery(position, reach, OBJMAP_SHOT);
    float distance = 0.0f;
    // The condition is stricter than the query: with a range of 9, a mine has to be within 3 to
    // get a move. At most three are taken in one search, and the orders are added after the query
    // has ended.
    while (game_object* o = theObjectMap->nextInRadius(&distance))
        // The squared distance against the unsquared range, as the search has always measured.
        if (isEnemyMine(o) && distance <= reach && int(found.size()) < kDisarmMovesPerSearch)
            found.push_back(o->position);
    for (const objpos& at : found) {
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, at);
        // The flag in word 7 makes onPathEnd call disarmMinesHere when this move ends; without it
        // the expert would just walk onto the spot.
        move.setInt(7, kDisarmOnArrival);
        orders.add(move, ORDER_ADD_INTERRUPT);
    }
}

void exexpert::disarmMinesHere() {
    if (!theObjectMap || !theObjectHandler)
        return;
    // Collected before any goes: deleting during the map's one query would disturb it.
    std::vector<game_object*> mines;
    theObjectMap->beginRadiusQuery(position, kDisarmReach, OBJMAP_SHOT);
    while (game_object* o = theObjectMap->nextInRadius(nullptr))
        if (isEnemyMine(o))
            mines.push_back(o);
    const int most = objectInfo::getNumShotsOf(kShotType, kMine);
    for (game_object* mine : mines) {
        theObjectHandler->deleteObject(mine);
        // Each mine taken up goes back into stock until the full load is reached, but it is
        // removed either way. With room for 5 and 4 in hand, two mines found are both deleted and
        // the stock ends at 5.
        if (ammo[kMine] < most)
            ammo[kMine] += 1;
    }
}

// ---------------------------------------------------------------------------------------------
// The buttons and the pointer

void exexpert::panelOrder(int kind, int code, int argument, bool alternative, int index) {
    // The three weapon buttons become a weapon choice sent to the whole selection; every other
    // button keeps its common meaning in commandObj.
    if (kind == 1 && (code == kMineButton || code == kThrowButton || code == kBombButton)) {
        sendOrderToSelection(code == kMineButton    ? kMine
                             : code == kThrowButton ? kThrow
                                                    : kTimeBomb);
        return;
    }
    commandObj::panelOrder(kind, code, argument, alternative, index);
}

namespace {

// The current weapon of the lead expert of the selection (the charge without one).
int leadWeapon() {
    // The lead object may be another kind of unit, or there may be none. The cast then gives null
    // and the charge is assumed, so clicks act as ordinary attacks.
    auto* lead = dynamic_cast<exexpert*>(commandObj::leadObject());
    return lead && lead->combat ? lead->combat->getWeaponMount(0) : exexpert::kThrow;
}

} // namespace

void exexpert::sendPositionOrder(const objpos& at) {
    // On the ground both the mine and the time bomb become a move that lays a mine on arrival;
    // only the charge attacks the point itself. On an object, in sendObjectOrder, it is the time
    // bomb alone that differs, and the mine acts like the charge.
    if (leadWeapon() != kThrow)
        sob::moveSelection(at, kLayOnArrival);
    else
        sob::orderSelectionAt(at, false, false);
}

void exexpert::sendObjectOrder(commandObj* object) {
    if (leadWeapon() == kTimeBomb)
        sob::sendLayMineOrder(object);
    else
        sob::orderSelectionOn(object);
}
