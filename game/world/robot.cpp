// Robots: the morph body and its sequences, the walk along a route (with the door of the
// building walked into and the carrier that turns out full), the idle infantry's own choices
// (flags, pickups, abandoned vehicles), the speed, the battalion lead of a flag capture; and the
// helicopters' rotors.
#include "world/robot.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "buildings/powerup.h"
#include "catalogue/objinfo.h"
#include "ingame/mouse3d.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/apath.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/door.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/tflag.h"
#include "world/vehicle.h"

#include "oxanimator.h"
#include "oxmap.h"
#include "oxmorph.h"
#include "oxnode.h"
#include "oxpath.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

// Builds the robot's morph body, steps it along its path and lets it find work for itself when
// idle. walkAlongPath() attaches the node to the path, opens a building's door, looks for targets
// and hands the end of the route to finishWalk(). idleUpdate() is throttled by idleInterval() and
// tries flag, pickup, vehicle and hunt in that order, mostly by adding orders. State changes are
// requests through setState(). The rotors at the end are a separate small state machine whose
// duration drives a model's animator.
constexpr int32_t kLaser = 1;
constexpr int32_t kPsycho = 2;
constexpr int32_t kSniper = 5;
constexpr int32_t kSpy = 7;
constexpr int32_t kEngineer = 8;
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kFirstVehicle = 10;
constexpr int32_t kLastUnit = 31;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kTeleporter = 44;
constexpr int32_t kFirstPickup = 141;
constexpr int32_t kLastPickup = 162;
// A teleporter in this state takes nobody.
constexpr uint16_t kTeleporterBusy = 40;

bool isRobot(int32_t type) {
    return type >= 1 && type <= 9;
}

bool isBuilding(int32_t type) {
    return type >= kFirstBuilding && type <= kLastBuilding;
}

player* neutralPlayer() {
    return cJxGamePlayers::getPlayer(0);
}

// Without an engine or a map the answer is false, so the position is treated as plain ground.
bool onBridge(const objpos& p) {
    return the3dEngine && the3dEngine->map &&
           the3dEngine->map->isOnBridge(oxCVector3d(p.x, p.y, p.z));
}

// The object the handle names while it lives; null for 0 or a stale handle.
commandObj* live(int32_t handle) {
    return handle != 0 ? obj_index_list::getObject(handle) : nullptr;
}

// A hero whose record says it is shown wears the highlight; a hero without a record or one the
// level's list did not hold (flag 1) counts as an ordinary robot.
bool isShownHero(int32_t heroIndex) {
    if (heroIndex == -1)
        return false;
    const heroInfo* hero = heroInfo::get(heroIndex);
    return hero && hero->flag == 0;
}

// Not the exact opposite of isShownHero(): a record whose flag is neither 0 nor 1 is neither shown
// nor unlisted. Index -1, meaning no hero, counts as unlisted, which lets ordinary robots pass the
// test in idleUpdate().
bool isUnlistedHero(int32_t heroIndex) {
    if (heroIndex == -1)
        return true;
    const heroInfo* hero = heroInfo::get(heroIndex);
    return !hero || hero->flag == 1;
}

// Searches the whole list, not just the current order, so an order still waiting behind others
// counts too. The handle is compared with the packet's first integer.
bool hasOrderOn(const orderList& orders, int32_t type, int32_t handle) {
    for (const order* o = orders.head; o; o = o->next)
        if (o->packet.type == type && o->packet.getInt(0) == handle)
            return true;
    return false;
}

// The coordinates are compared exactly, without a tolerance. That suits fetchNearestPickup(),
// which puts the pickup's own position into its move orders; a move to a spot right beside it does
// not match.
bool hasMoveTo(const orderList& orders, const objpos& p) {
    for (const order* o = orders.head; o; o = o->next) {
        if (o->packet.type != ORDER_MOVE)
            continue;
        const objpos to = o->packet.getPosition();
        if (to.x == p.x && to.y == p.y && to.z == p.z)
            return true;
    }
    return false;
}

} // namespace

poNDynCreate::factory<robot> robotFactory("robot");
poNDynCreate::factory<rotor> rotorFactory("rotor");
poNDynCreate::factory<rotor3D> rotor3DFactory("rotor3D");

// ---------------------------------------------------------------------------------------------
// Construction and the archive

robot::robot(int32_t type, const objpos& at, player* owner) : sob(owner, type) {
    position = at;
    setPositionFrom(at);
    // Robots are made in lock-step: every machine draws the variant alike.
    variant = gameRandom.get(0.0f, 1.0f) > 0.6f ? 1 : 0;
    dressBody();
    lastIdleCheck = 0;
}

// The game object part reports a use outside the archive.
robot::robot() = default;

robot::~robot() {
    // The body goes back to the model pool: the next robot of the type must not inherit it.
    if (!dyn)
        if (oxCMorph* body = morph())
            body->clearFlag(OX_MORPH_HIGHLIGHT);
}

oxCMorph* robot::morph() const {
    // The node type is checked before the static cast, so a robot with no node, or with a node of
    // another kind, yields null. The callers treat null as having no body to animate.
    return node && node->getNodeType() == OX_NODE_TYPE_MORPH ? static_cast<oxCMorph*>(node)
                                                             : nullptr;
}

// Applied both to a new robot and after loading, since these are settings of the node and
// robot::serialize() does not store them. It reads heroIndex, so on loading it must follow the
// base class data.
void robot::dressBody() {
    if (!node)
        return;
    node->clearOption(OX_NODE_ALIGN_TO_GROUND);
    node->setShadowMode(oxSHADOW_SIMPLE);
    if (oxCMorph* body = morph()) {
        body->setFlag(OX_MORPH_AUTO_LOD);
        body->setLodRange(kLodRange);
        if (isShownHero(heroIndex))
            body->setFlag(OX_MORPH_HIGHLIGHT);
    }
}

void robot::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        sob::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(currentSequence, loading);
    archive.serialize(variant, loading);
    archive.serialize(idleTimer, loading);
    archive.serialize(lastIdleCheck, loading);

    // The body is looked up after the base part has been read. Without one, defaults are used for
    // the six values below, so the archive has the same layout with or without a body.
    oxCMorph* body = morph();
    int32_t mode = body ? int32_t(body->getMode()) : int32_t(oxANIMATOR_OFF);
    int32_t sequence = body ? int32_t(body->getCurrentSequence()) : 0;
    float phase = body ? body->getPhase() : 0.0f;
    float start = body ? body->getStartTime() : 0.0f;
    // The run's length (a sequence may be played over a time of its own) and the blend position
    // of the body's last update.
    float seconds = body ? body->getDuration() : 0.0f;
    float blend = body ? body->getAnimationTime() : 0.0f;
    archive.serialize(&mode, sizeof mode, 1, loading);
    archive.serialize(sequence, loading);
    archive.serialize(phase, loading);
    archive.serialize(start, loading);
    archive.serialize(seconds, loading);
    archive.serialize(blend, loading);
    if (!loading || archive.isFailed())
        return;
    // The values are checked before any of them reaches the body, so a bad archive fails without
    // leaving the animator half restored.
    if (mode < oxANIMATOR_OFF || mode > oxANIMATOR_PLAYONCE) {
        archive.fail("robot: animator mode %d outside 0..6", int(mode));
        return;
    }
    if (!std::isfinite(phase) || !std::isfinite(start) || !std::isfinite(blend)) {
        archive.fail("robot: an animation time that is not a number");
        return;
    }
    // The negated comparison also catches a value that is not a number, since every ordered
    // comparison with it is false. Zero is accepted.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        archive.fail("robot: an animation duration of %g seconds", double(seconds));
        return;
    }
    if (body) {
        // The sequence first: taking it restarts the animator over the sequence's own length,
        // which the saved run then replaces.
        body->setCurrentSequence(sequence);
        body->setMode(oxAnimatorMode(mode));
        body->setPhase(phase);
        body->setStartTime(start);
        body->setDuration(seconds);
        body->setAnimationTime(blend);
    }
    dressBody();
}

// ---------------------------------------------------------------------------------------------
// Speed, sequences and the move's start

float robot::getSpeed() {
    const float factor = owner && info ? owner->getSpeedFactor(info->getUnitClassType()) : 1.0f;
    const float speed = info ? info->getMovementSpeed() : 0.0f;
    // Each speed level adds 15 percent of the base: at level 2 a base of 10 with an owner factor
    // of 1 gives 10 * 1.3 = 13. Without type information the speed is 0; without an owner the
    // factor is 1.
    return factor * speed * (1.0f + 0.15f * float(speedLevel));
}

void robot::startMove() {
    setState(GS_WALK, __FILE__, __LINE__);
}

// The sequence is set first because taking it restarts the animator over the sequence's own
// length. For the same reason a caller wanting another length must call setSequenceDuration()
// after this, not before.
void robot::playSequence(int32_t sequence, float phase, bool loop) {
    oxCMorph* body = morph();
    if (!body)
        return;
    body->setCurrentSequence(sequence);
    currentSequence = sequence;
    body->setPhase(phase);
    body->setMode(loop ? oxANIMATOR_LOOPFORWARD : oxANIMATOR_PLAYONCE);
}

void robot::setSequenceDuration(float seconds) {
    if (oxCMorph* body = morph())
        body->setDuration(seconds);
}

bool robot::isSequenceFinished() {
    oxCMorph* body = morph();
    // A robot without a morph body reports false, so a handler that waits on this alone would not
    // get past the wait. dieWhenSequenceEnds() treats that case the other way and goes on to die.
    return body && body->getMode() == oxANIMATOR_FINISHED;
}

// Meant to be asked repeatedly: while the sequence runs it returns the body and requests nothing.
// Once it has finished, or if there is no body, it requests GS_DIE and returns null.
oxCAnimator* robot::dieWhenSequenceEnds() {
    oxCMorph* body = morph();
    if (body && body->getMode() != oxANIMATOR_FINISHED)
        return body;
    setState(GS_DIE, __FILE__, __LINE__);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Walking

void robot::openTargetDoor() {
    if (!orders.head || orders.head->packet.type != ORDER_BOARD)
        return;
    // carrierHandle says which object is being boarded; the order at the head only shows that
    // boarding is what the robot is doing now. A handle whose object is gone gives null.
    commandObj* target = live(carrierHandle);
    // The territory flag has no door to open.
    if (!target || !isBuilding(target->objType))
        return;
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    const int count = pathNode ? pathNode->getNumWaypoints() : 0;
    if (count < 2)
        return;
    // The final leg starts at the last waypoint but one: with 5 waypoints that is index 3. The
    // door stays shut until the path's interpolated time reaches that point, and a start time of
    // zero or less opens nothing.
    const float finalApproach = pathNode->getWaypointRelativeTime(count - 2);
    if (finalApproach <= 0.0f || pathNode->getInterpolatedTime() < finalApproach)
        return;
    auto* holder = static_cast<building*>(target);
    if (!holder->doors)
        return;
    holder->doors->open(this);
    // Set again on each call during the final leg, so the closing time keeps moving ahead while
    // the robot is still approaching.
    holder->doorCloseTime = gameClock.getTime() + kDoorHold;
}

// Returns true when there is something to fight; the state and the order list are then left as
// they are. Otherwise the robot drops its path, asks to stand and returns false.
bool robot::finishWalk() {
    if (combat->getAggression() & AGGRESSION_ATTACK_MOVE)
        combat->removeAggression(AGGRESSION_ATTACK_MOVE);
    order* current = orders.head;
    // An attack order whose target has not reached the combat part is passed on here, before the
    // search below, so that the search can take the ordered target into account.
    if (current && current->packet.type == ORDER_ATTACK_NME && !combat->getOrderedTarget())
        if (commandObj* target = live(current->packet.getInt(0)))
            combat->setOrderedTarget(target);
    objpos aim;
    if (combat->searchTarget(aim, nullptr) || combat->canEngage(aim, 0))
        return true;
    current = orders.head;
    // The attack order is dropped only once its target no longer exists. If the target lives but
    // cannot be engaged from here, the order stays at the head of the list.
    if (current && current->packet.type == ORDER_ATTACK_NME && !live(current->packet.getInt(0)))
        orders.nextOrder(0);
    cancelPath();
    setState(GS_STAND, __FILE__, __LINE__);
    return false;
}

void robot::giveUpFullCarrier() {
    // A robot already inside something has no carrier left to give up.
    if (live(inCargo))
        return;
    commandObj* carrier = live(carrierHandle);
    if (!carrier)
        return;
    const int space = carrier->getCargoSpace();
    const int limit = carrier->getCargoLimit();
    const int count = carrier->getCargoCount();
    const bool closed = carrier->objType == kTeleporter &&
                        (!carrier->isTeleportReady() || carrier->state == kTeleporterBusy);
    // Full means too little space for this robot's size, the count at its limit, or a teleporter
    // that takes nobody. With 1 space left, a robot of size 2 is turned away while one of size 1
    // may go on, provided the limit is not reached. The command centre is exempt from all three.
    const bool full =
        space < objectInfo::getCargoSize(OBJ_TYPE(objType)) || limit == count || closed;
    if (!full || carrier->objType == kCommandCentre)
        return;
    // The handle is cleared along with the path and the order; if it stayed, the robot would go on
    // counting as one on its way to a carrier in later walking steps.
    carrierHandle = 0;
    cancelPath();
    setState(GS_STAND, __FILE__, __LINE__);
    orders.nextOrder(0);
}

int robot::walkAlongPath() {
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    // The node hangs below the path node while it walks. Another parent means the route is new or
    // was replaced, so the unit is attached again and the path check period starts afresh.
    if (pathNode && node && node->getParent() != pathNode) {
        vehicle::moveUnitAlongPath(this, false);
        pathTimer.start(kPathCheckPeriod);
    }
    openTargetDoor();
    // The search for targets on the move is left out for engineers, for robots heading for a
    // carrier, and for those on a bridge, on ground of class 0 or with their way blocked.
    if (objType != kEngineer && carrierHandle == 0 &&
        attributeMap::getGroundClass(position, 0, 0, 0) && isPathClear(false) &&
        !onBridge(position)) {
        objpos aim;
        combat->searchTarget(aim, nullptr);
    }
    // A speed of 0 or a stale request may have taken the path away above.
    pathNode = path ? path->getPathNode() : nullptr;
    // The order of the tests matters: abandonPath() changes things and must run only when the path
    // animation has finished. If finishWalk() then reports a fight, the carrier and pursuit checks
    // are skipped for this step.
    if (pathNode && pathNode->getMode() == oxANIMATOR_FINISHED && abandonPath())
        if (finishWalk())
            return 0;
    giveUpFullCarrier();
    // The state is tested again because the calls above can take the robot out of its walk.
    if (state == GS_WALK && guardHandle != 0)
        checkPursuit();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Idle behaviour

int64_t robot::idleInterval() const {
    // Higher levels check more often. The floor of 0 keeps a high level from giving a negative
    // interval; at 0 the check is due on every call.
    return std::max<int64_t>(0, kIdleInterval - kIdleIntervalPerLevel * int64_t(level));
}

// Returns true only when it has ordered the flag grab. An attack on an enemy robot near the flag
// is ordered as a side effect and still returns false, so idleUpdate() goes on to its other
// choices.
bool robot::takeNearbyFlag() {
    const int index = territory::findAt(position);
    // territory::findAt() can give an index outside the table, for example a negative one, so both
    // bounds are tested before the lookup.
    territory* land = index >= 0 && index < MAX_TERRITORIES ? territories[index] : nullptr;
    terrFlag* flag = land ? land->currentFlag : nullptr;
    if (!flag || !owner)
        return false;
    const bool hostile = flag->owner == neutralPlayer() || owner->isEnemyOf(flag->owner);
    // The distance is compared squared, which avoids a square root: a reach of 5 would be tested
    // against 25. Height plays no part.
    if (!hostile || flag->isBusy() ||
        position.distanceSquaredXZ(flag->position) > kIdleReach * kIdleReach)
        return false;
    const int32_t flagHandle = flag->handleRecord.handle;
    commandObj* enemy = nullptr;
    bool taken = false;
    theObjectMap->beginRadiusQuery(position, kIdleReach, OBJMAP_COMMAND);
    float distanceSquared = 0.0f;
    while (game_object* found = theObjectMap->nextInRadius(&distanceSquared)) {
        if (!isRobot(found->objType))
            continue;
        auto* other = static_cast<commandObj*>(found);
        // One pass gathers both answers: an enemy robot nearby, the last one found if there are
        // several, and whether a robot of the same owner already has an order for this flag. The
        // robot itself is included in the second test, so it does not order the same grab twice.
        if (other != this && owner->isEnemyOf(other->owner))
            enemy = other;
        else if (other->owner == owner && hasOrderOn(other->orders, ORDER_GRAB_FLAG, flagHandle))
            taken = true;
    }
    theObjectMap->endQuery();
    // A flag already being fetched ends the matter, even with an enemy near it.
    if (taken)
        return false;
    if (!enemy) {
        orders.add(orderPacket(ORDER_GRAB_FLAG, flagHandle), 0);
        return true;
    }
    // The attack needs a weapon that works against that type, no attack order already in the list,
    // and a target that is not a hidden spy. The cast to sob holds because enemy was only set from
    // robot types.
    if (selectWeaponIndex(OBJ_TYPE(objType), OBJ_TYPE(enemy->objType)) != -1 &&
        !orders.hasOrderOfType(ORDER_ATTACK_NME) && !static_cast<sob*>(enemy)->isSpyHidden()) {
        orderPacket attack(ORDER_ATTACK_NME, enemy->handleRecord.handle);
        attack.setPositionAt(1, enemy->position);
        attack.setPositionAt(4, enemy->position);
        orders.add(attack, 0);
    }
    return false;
}

void robot::fetchNearestPickup() {
    const bool computer = owner && owner->isComputer();
    game_object* nearest = nullptr;
    float nearestDistance = 0.0f;
    theObjectMap->beginRadiusQuery(position, kIdleReach, OBJMAP_PICKUP);
    float distanceSquared = 0.0f;
    while (game_object* found = theObjectMap->nextInRadius(&distanceSquared)) {
        // A computer player's robots consider only types 141 to 162; other players' robots may
        // fetch whatever the pickup query returns.
        if (computer && (found->objType < kFirstPickup || found->objType > kLastPickup))
            continue;
        if (!powerup::isAvailable(found))
            continue;
        // The strict comparison keeps the first of two pickups at equal distance, so the choice
        // depends on the order in which the map returns them.
        if (!nearest || distanceSquared < nearestDistance) {
            nearest = found;
            nearestDistance = distanceSquared;
        }
    }
    theObjectMap->endQuery();
    if (!nearest)
        return;
    // The second search is centred on the pickup, not on this robot, to find robots of the same
    // owner already sent there. This robot's own orders count if it is in reach, which prevents a
    // second identical move.
    const objpos at = nearest->position;
    bool fetched = false;
    theObjectMap->beginRadiusQuery(at, kIdleReach, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextInRadius(&distanceSquared)) {
        if (isRobot(found->objType) && found->owner == owner && hasMoveTo(found->orders, at)) {
            fetched = true;
            break;
        }
    }
    // Reached after the break as well, so the query is closed on both ways out of the loop.
    theObjectMap->endQuery();
    if (fetched)
        return;
    orderPacket move(ORDER_MOVE);
    move.setPositionAt(0, at);
    orders.add(move, 0);
}

bool robot::captureNeutralVehicle() {
    // The robot itself is the first best, so a vehicle must beat it in both health and value; best
    // still being this means that none did. With the robot at health 50 and value 1, a vehicle of
    // 80 and 2 is taken. A later one of 100 and 1.5 loses on value, and one of 70 and 3 loses on
    // health, so the result can depend on the search order.
    commandObj* best = this;
    float bestHealth = health;
    float bestValue = getTypeEffectivenessAverage(objType);
    player* neutral = neutralPlayer();
    theObjectMap->beginRadiusQuery(position, kCaptureReach, OBJMAP_COMMAND);
    float distanceSquared = 0.0f;
    while (game_object* found = theObjectMap->nextEnemyInRadius(&distanceSquared, owner)) {
        if (found->objType < kFirstVehicle || found->objType > kLastUnit ||
            found->owner != neutral || !found->isOnGround() || found->health <= bestHealth)
            continue;
        const float value = getTypeEffectivenessAverage(found->objType);
        if (value > bestValue) {
            best = static_cast<commandObj*>(found);
            bestHealth = found->health;
            bestValue = value;
        }
    }
    theObjectMap->endQuery();
    if (best == this)
        return false;
    orders.add(orderPacket(ORDER_CAPTURE, best->handleRecord.handle), 0);
    return true;
}

void robot::idleUpdate() {
    if (oxCMorph* body = morph()) {
        const int32_t selected = gamePointer ? gamePointer->getSelectionCount() : 0;
        // Each selected object takes half a percent off the detail range: 100 selected leave half
        // of it, and from 200 on it is 0. The lower bound prevents a negative range.
        body->setLodRange(std::max(0.0f, (1.0f - 0.005f * float(selected)) * kLodRange));
    }
    // The clock's milliseconds as the 32-bit word the check time keeps.
    const int32_t now = int32_t(gameClock.getTime());
    // The unsigned difference stays right when the 32-bit clock wraps: from a last check of -6 to
    // a time of 4 it gives 10.
    const uint32_t since = uint32_t(now) - uint32_t(lastIdleCheck);
    if (int64_t(since) < idleInterval() && now != lastIdleCheck)
        return;
    lastIdleCheck = now;
    if (live(inCargo))
        return;
    // The searches below use theObjectMap without testing it, so this test must stay in front of
    // them.
    if (theObjectMap && attributeMap::getGroundClass(position, 0, 0, 0)) {
        // A robot busy with building, boarding, converting, infecting or an unrestricted move is
        // not drawn away to a flag. takeNearbyFlag() stands last because it adds orders and must
        // run only when the other tests pass.
        if (objType != kSpy && !orders.hasOrderOfType(ORDER_BUILD_NOW) &&
            !orders.hasOrderOfType(ORDER_BOARD) && !orders.hasOrderOfType(ORDER_CONVERT) &&
            !orders.hasOrderOfType(ORDER_INFECT) &&
            !orders.hasOrderOfType(ORDER_MOVE_UNRESTRICTED) && takeNearbyFlag())
            return;
        if (!orders.hasOrderOfType(ORDER_BUILD_NOW))
            fetchNearestPickup();
        // Taking a vehicle is for a robot that stands with an empty order list, so a flag attack
        // or a pickup move ordered just above rules it out in the same check.
        if (state == GS_STAND && !orders.head && objType != kConstructionRobot && objType != kSpy &&
            isUnlistedHero(heroIndex) && captureNeutralVehicle())
            return;
    }
    // Only a robot standing without orders hunts: one on its way would leave its walk for the
    // hunt and stand there with its move never finished, its node still gliding along the path.
    if ((objType == kLaser || objType == kPsycho || objType == kSniper) && state == GS_STAND &&
        !orders.head && idleTimer.hasExpired()) {
        setState(kIdleTimerState, __FILE__, __LINE__);
        return;
    }
    commandObj::idleUpdate();
}

// ---------------------------------------------------------------------------------------------
// The battalion lead

bool commandObj::isLeadingBattalion() {
    ::battalion* group = battalion && battalion->active ? battalion->owner : nullptr;
    if (!group || group->action != AP_ACTION_CAPTURE || group->kind != AP_CTYPE_FLAG ||
        group->leaderHandle != handleRecord.handle || group->passFlagGrab())
        return false;
    if (owner) {
        aiResourceManager* manager = owner->getResourceManager();
        // The target may be gone or be something other than a flag; the cast then gives null and
        // only the battalion is removed.
        auto* flag = dynamic_cast<terrFlag*>(live(group->targetHandle));
        if (manager && flag && manager->isFlagCaptureRequested(flag))
            manager->cancelFlagCapture(flag);
        // The group is not used after this call, because the owner may have disposed of it.
        owner->removeBattalion(group, false);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rotors

void rotor::serialize(poCArchive& archive, bool loading) {
    archive.serialize(counterA, loading);
    archive.serialize(&state, sizeof state, 1, loading);
    archive.serialize(counterB, loading);
    archive.serialize(counterC, loading);
    archive.serialize(running, loading);
    // The state is checked after reading because it is stored as raw bytes, and a file could hold
    // a value that the enum does not have.
    if (loading && !archive.isFailed() && (state < stopped || state > fullSpeed))
        archive.fail("rotor: spin state %d outside 0..3", int(state));
}

// running changes in setFullSpeed() and setStopped(), not here: it stays false during the spin-up
// and true during the spin-down. A repeated start() during the spin-up therefore leaves the
// counters alone.
int rotor::start() {
    if (!running && state != spinningUp) {
        counterC = 10;
        counterB = 0;
        state = spinningUp;
    }
    return 1;
}

int rotor::stop() {
    // A rotor that is not yet running, including one still spinning up, is left as it is and gives
    // 0. A running one gives 2, whether the spin-down starts now or was already under way.
    if (!running)
        return 0;
    if (state != spinningDown) {
        counterB = 0;
        state = spinningDown;
    }
    return 2;
}

void rotor::setStopped() {
    if (!running)
        return;
    state = stopped;
    running = false;
}

void rotor::setFullSpeed() {
    if (running)
        return;
    state = fullSpeed;
    running = true;
}

bool rotor::isFullSpeed() {
    return state == fullSpeed;
}

bool rotor::isStopped() {
    return state == stopped;
}

void rotor3D::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        rotor::serialize(archive, loading);
    archive.serialize(duration, loading);
    archive.serialize(&reserved, sizeof reserved, 1, loading);
    // The range test is false for a value that is not a number, so such a duration fails the load
    // as a negative or infinite one does.
    if (loading && !archive.isFailed() && !(duration >= 0.0f && std::isfinite(duration)))
        archive.fail("rotor3D: a duration that is no time");
}

void rotor3D::update() {
    switch (state) {
    case spinningUp:
        if (duration > kRestDuration)
            duration = std::max(kRestDuration, duration - kSpinUpStep);
        else
            setFullSpeed();
        break;
    case spinningDown:
        if (duration >= kRestDuration)
            setStopped();
        else
            duration = std::min(kRestDuration, duration + kSpinDownStep);
        break;
    default:
        duration = kRestDuration;
        break;
    }
    // Applied on every update, whatever the state, so a model attached later picks up the current
    // duration at the next call.
    applySpeed();
}

void rotor3D::applySpeed() {
    if (!model)
        return;
    // The duration is the length of one animation run, so a smaller value turns the rotor faster.
    if (oxCAnimator* animator = model->getAnimator())
        animator->setDuration(duration);
}
