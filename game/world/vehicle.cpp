// Vehicles, aircraft and ships: the movement cycle (wait for the route, turn toward it, drive it
// as an engine path animation), dust, attack runs, the ships' water-level paths and wander, the
// speed, and the hand-over to another owner.
#include "world/vehicle.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/transport.h"
#include "audio/voicelines.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "gui/gameoptions.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/freespace.h"
#include "world/jxselect.h"
#include "world/objindex.h"

#include "oxanimator.h"
#include "oxline.h"
#include "oxmap.h"
#include "oxnode.h"
#include "oxpath.h"
#include "oxscene.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "oxlockstep.h"

namespace {

constexpr int32_t kMobileLauncher = 14;
constexpr int32_t kApc = 15;
constexpr int32_t kTransportCopter = 22;
// Below this cargo size a unit fits into a transport.
constexpr int32_t kTransportCargoLimit = 9;
// The fire state canEngage is asked with on the drive's end.
constexpr uint16_t kAttackMoveFireState = GS_ATTACK;
constexpr float kPi = 3.14159265358979f;

bool isAircraft(int32_t type) {
    return type >= 20 && type <= 24;
}
// Adds 25 and 26 to the aircraft range. Those two get a smoothed route and are not offered a
// transport, but unlike aircraft they turn along their path and have their translation reset when
// they start on it.
bool isFlyingOrHovering(int32_t type) {
    return type >= 20 && type <= 26;
}
bool isShip(int32_t type) {
    return type >= 27 && type <= 31;
}

// Null without an engine, so callers test the result before they add to it; hangUnder takes null
// as "leave the tree".
oxCNode* sceneRoot() {
    return the3dEngine ? the3dEngine->scene : nullptr;
}

// Moves the node under the parent, or takes it out of its tree without one.
void hangUnder(oxCNode* node, oxCNode* parent) {
    if (!node)
        return;
    if (parent)
        node->relink(parent);
    else
        node->unlink();
}

bool onBridge(const oxCVector3d& p) {
    return the3dEngine && the3dEngine->map && the3dEngine->map->isOnBridge(p);
}

// The coordinates are cut to whole numbers to pick the cell, so x 12.9 is looked up in column 12.
bool onWaterCell(const oxCVector3d& p) {
    return (attributeMap::getCell(int(p.x), int(p.z)) & attributeMap::kWater) != 0;
}

// The battalion a record names while it is active; null otherwise.
battalion* activeBattalionOf(battalionObject* record) {
    return record && record->active ? record->owner : nullptr;
}

// Waypoint i + 1 must exist: callers loop while i + 1 is below the waypoint count.
float segmentLength(oxCPath* path, int i) {
    return (path->getWaypointPosition(i + 1) - path->getWaypointPosition(i)).length();
}

// The APC crosses shallow water at half speed: such a segment counts double.
bool isSlowSegment(int32_t type, oxCPath* path, int i) {
    if (type != kApc)
        return false;
    const oxCVector3d a = path->getWaypointPosition(i);
    const oxCVector3d b = path->getWaypointPosition(i + 1);
    // One wet end is enough, but a bridge at either end keeps the segment at full speed. Only the
    // two ends are looked at, so water in the middle of a long segment does not count.
    return (onWaterCell(a) || onWaterCell(b)) && !onBridge(a) && !onBridge(b);
}

} // namespace

poNDynCreate::factory<vehicle> vehicleFactory("vehicle");

// ---------------------------------------------------------------------------------------------
// Construction and the archive

vehicle::vehicle(int32_t type, const objpos& at, player* owner) : sob(owner, type) {
    position = at;
    setPositionFrom(at);
    if (node) {
        const oxCVector3d& rotation = node->getRotation();
        initialRotation[0] = rotation.x;
        initialRotation[1] = rotation.y;
        initialRotation[2] = rotation.z;
    }
    nodeUtil::setShadowModes(node, 1, 0);
}

// The game object part reports a use outside the archive.
vehicle::vehicle() = default;

vehicle::~vehicle() {
    // The run's path node belongs to the vehicle; this also hangs the model back under the scene
    // before the path is deleted.
    removeFlightPath();
}

void vehicle::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        sob::serialize(archive, loading);
    // The calls below fix the order of the saved fields, the same for saving and loading; a failed
    // base part leaves the vehicle's own fields as they are.
    if (archive.isFailed())
        return;
    archive.serialize(spareFloat, loading);
    // The dust model is not saved. With a null pointer the next drive step makes a new one through
    // raiseDust.
    if (loading)
        dustNode = nullptr;
    archive.serialize(initialRotation, sizeof(float), 3, loading);
    archive.serialize(circleHeading, loading);
    archive.serialize(circleRadius, loading);
    archive.serialize(circleStep, loading);
    archive.serialize(circling, loading);
    // The flag goes ahead of the path, so that loading knows whether path data follows and must be
    // read into a new node.
    bool hasFlightPath = flightPath != nullptr;
    archive.serialize(hasFlightPath, loading);
    if (hasFlightPath) {
        if (loading) {
            flightPath = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
            if (oxCNode* root = sceneRoot())
                root->addChild(flightPath);
        }
        archive.serialize(*flightPath, loading);
        // The model hangs under the run again; without this the loaded path would play with
        // nothing riding on it.
        if (loading && node && !archive.isFailed())
            node->relink(flightPath);
    } else if (loading) {
        flightPath = nullptr;
    }
    archive.serialize(turnRemaining, loading);
    // turnTowardsPath could not recover from such a value: NaN fails both of its comparisons and
    // would be added to the heading, while an infinite turn never shrinks and would keep the unit
    // turning for good.
    if (loading && !archive.isFailed() && !std::isfinite(turnRemaining))
        archive.fail("vehicle: a turn that is not a number");
    if (loading)
        nodeUtil::setShadowModes(node, 1, 0);
}

// ---------------------------------------------------------------------------------------------
// Speed and the movement cycle

float vehicle::getSpeed() {
    // The owner's factor for the unit class, the type's own speed and 15 percent for each speed
    // level: factor 1, speed 10 and level 2 give 13. Without a type record the speed is 0, which
    // the path code treats as unable to move.
    const float factor = owner && info ? owner->getSpeedFactor(info->getUnitClassType()) : 1.0f;
    const float speed = info ? info->getMovementSpeed() : 0.0f;
    return factor * speed * (1.0f + 0.15f * float(speedLevel));
}

void vehicle::startMove() {
    // A unit that was attacking resumes its drive without the turn on the spot, and one already
    // driving is left alone; from other states the turn comes first and leads to the drive by
    // itself.
    if (state == GS_ATTACK)
        setState(GS_DRIVE, __FILE__, __LINE__);
    else if (state != GS_DRIVE)
        setState(GS_TURN, __FILE__, __LINE__);
}

bool vehicle::isFollowingPath() const {
    // Hanging under the route's path node is what marks a drive as begun. moveUnitAlongPath makes
    // that link, so the first drive step finds it missing and later ones find it there.
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    return pathNode && node && node->getParent() == pathNode;
}

void vehicle::hideDust() {
    // The model is hidden and kept, to be shown again by the next drive step.
    if (dustNode)
        dustNode->setOption(OX_NODE_HIDDEN);
}

void vehicle::moveAlongPath(bool atWaterLevel) {
    moveUnitAlongPath(this, atWaterLevel);
}

void vehicle::moveUnitAlongPath(sob* unit, bool atWaterLevel) {
    // Hangs the unit's model under its route's path node and starts that node as a play-once
    // animation whose duration follows from length and speed. It may cancel the path instead, so
    // callers must look at the path again afterwards.
    const int32_t objType = unit->objType;
    apath* path = unit->path;
    oxCNode* node = unit->node;
    if (objType < 1 || objType > 31 || !path)
        return;
    oxCPath* pathNode = path->getPathNode();
    if (!pathNode)
        return;
    if (oxCNode* root = sceneRoot())
        if (pathNode->getParent() != root)
            root->addChild(pathNode);
    hangUnder(node, pathNode);

    // Under the path node the translation is an offset from the moving point, so the old world
    // position must not stay in it. Aircraft keep theirs.
    if (node && !isAircraft(objType)) {
        // A start on a bridge is marked by the engine's bridge translation.
        const bool fromBridge = onBridge(
            oxCVector3d(path->startPosition.x, path->startPosition.y, path->startPosition.z));
        const float t = fromBridge ? 999.0f : 0.0f;
        node->setTranslation(oxCVector3d(t, t, t), OX_TRANSFORM_SET);
    }
    const int count = pathNode->getNumWaypoints();
    if (atWaterLevel) {
        const oxCMap* map = the3dEngine ? the3dEngine->map : nullptr;
        // The map holds the water level in height steps; the scale turns it into world units.
        // Without a map the level is 0.
        const float h = map ? float(map->getWaterHeight()) * map->getHeightScale() : 0.0f;
        if (node) {
            // Ground placement has to be off for the model, its first child and the path node, or
            // it would compete with the water height set here.
            node->clearOption(OX_NODE_ON_GROUND);
            if (oxCNode* first = node->getChild(0))
                first->clearOption(OX_NODE_ON_GROUND);
            node->setTranslation(OX_AXIS_Y, h, OX_TRANSFORM_SET);
        }
        pathNode->clearOption(OX_NODE_ON_GROUND);
        for (int i = 0; i < count; ++i) {
            oxCVector3d p = pathNode->getWaypointPosition(i);
            p.y = h;
            pathNode->setWaypointPosition(i, p);
        }
    }

    const float speed = unit->getSpeed();
    float length = 0.0f;
    // The weighted length gives both the shares and the duration. An APC with a dry segment of 10
    // and a wet one of 10 gets 10 + 20 = 30, so the shares are 1/3 and 2/3; at speed 5 the drive
    // lasts 6 seconds, 4 of them in the water.
    for (int i = 0; i + 1 < count; ++i)
        length += segmentLength(pathNode, i) * (isSlowSegment(objType, pathNode, i) ? 2.0f : 1.0f);
    // A route of fewer than two waypoints, or with all of them in one place, would divide by 0
    // below; 0.1 gives it a very short drive that still finishes.
    if (length == 0.0f)
        length = 0.1f;
    for (int i = 0; i + 1 < count; ++i) {
        const float weight = isSlowSegment(objType, pathNode, i) ? 2.0f : 1.0f;
        pathNode->setWaypointRelativeTime(i, segmentLength(pathNode, i) * weight / length);
    }
    if (count > 0)
        pathNode->setWaypointRelativeTime(count - 1, 1.0f);

    // Playing once lets the animation reach the finished mode, which finishDriveStep and vehAttack
    // wait for.
    pathNode->setMode(oxANIMATOR_PLAYONCE);
    pathNode->setFlag(isAircraft(objType) ? OX_PATH_KEEP_HEIGHT : OX_PATH_ORIENT);
    pathNode->setFlag(OX_PATH_HIDE_LINES);
    if (isFlyingOrHovering(objType))
        pathNode->setFlag(OX_PATH_SPLINE);
    else
        pathNode->clearFlag(OX_PATH_SPLINE);

    // A speed of 0 (a tuning value) would leave the animation without an end: the unit stands.
    if (speed <= 0.0f || !std::isfinite(speed)) {
        // The model leaves the path node before the path is cancelled, so it stays in the scene.
        hangUnder(node, sceneRoot());
        unit->cancelPath();
        unit->setState(GS_STAND, __FILE__, __LINE__);
        return;
    }
    pathNode->setProportionalTime();
    pathNode->setDuration(length / speed);
    pathNode->update();
}

int vehicle::vehWaitForPath() {
    if (!path) {
        hideDust();
        trace("vehicle::vehWaitForPath() : no path");
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    // The state stays as it is and the question is asked again on the next call.
    if (!path->isReady())
        return 0;
    // The acquire load keeps the reads of the route below from being moved ahead of the read of
    // its status.
    const uint8_t status = path->status.load(std::memory_order_acquire);
    // No route was agreed. A battalion member first tries to get a transport; failing that, it
    // leaves the group for the owner's null battalion and gives up its targets and its path.
    if (status & apath::kNotAgreed) {
        ::battalion* group = activeBattalionOf(battalion);
        ::battalion* pool = owner ? owner->getNullBattalion() : nullptr;
        if (group && group != pool) {
            // Only units small enough, neither flying, hovering nor seagoing, can be carried, and
            // the owner must have a transport manager.
            const bool fits = objectInfo::getCargoSize(OBJ_TYPE(objType)) < kTransportCargoLimit &&
                              !isFlyingOrHovering(objType) && info &&
                              info->getUnitClassType() != objectInfo::UNIT_CLASS_SEA &&
                              findTransportManager(owner) != nullptr;
            // Once the request is accepted the unit keeps its battalion and its state, and only
            // the path goes; the give-up steps below are skipped.
            if (fits && requestTransport()) {
                cancelPath();
                return 0;
            }
            // A transport copter, or a unit of a group on reconnaissance, stays in its battalion
            // even without a route.
            if (objType != kTransportCopter && group->action != AP_ACTION_RECON)
                group->removeUnit(this, pool, true);
        }
        combat->clearAllTargets();
        cancelPath();
        setState(GS_STAND, __FILE__, __LINE__);
        combat->removeAggression(AGGRESSION_TARGET_LOST | AGGRESSION_CHASING);
        joinBattalionOnArrival();
        tryBoard();
        return 0;
    }
    if (status & apath::kNoRouteNeeded) {
        cancelPath();
        if (!onPathEnd()) {
            ::battalion* group = activeBattalionOf(battalion);
            // Arrival is counted for real battalions only, not for the null battalion. The
            // member's flag is set together with the count, so a unit that comes through here
            // twice adds 1 and not 2.
            if (group && group != (owner ? owner->getNullBattalion() : nullptr) &&
                !(orders.head && orders.head->packet.type == ORDER_MOVE_UNRESTRICTED) &&
                !battalion->arrived) {
                battalion->arrived = true;
                ++group->arrivedCount;
            }
            tryBoard();
        }
        return 0;
    }
    path->printRoute("followed");
    announceAttacked();
    setState(GS_TURN, __FILE__, __LINE__);
    return 0;
}

int vehicle::turnTowardsPath() {
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    // Waypoint 1 is the first one after the start, so a route needs at least two points to give a
    // direction.
    if (!node || !pathNode || pathNode->getNumWaypoints() < 2)
        return 0;
    const oxCVector3d& rotation = node->getRotation();
    // Zero means that no turn is under way, so the angle is worked out once and then used up over
    // the following frames.
    if (turnRemaining == 0.0f) {
        const oxCVector3d w = pathNode->getWaypointPosition(1);
        // With x as the first argument, 0 degrees points along +z and 90 along +x, matching the
        // node's rotation about y.
        const float heading = std::atan2(w.x - position.x, w.z - position.z) * 180.0f / kPi;
        float turn = std::fmod(heading, 360.0f) - std::fmod(rotation.y, 360.0f);
        // Brings the turn into -180 to 180, so the unit takes the shorter way round: heading 170
        // from rotation -170 gives 340, which becomes -20.
        while (turn > 180.0f)
            turn -= 360.0f;
        while (turn < -180.0f)
            turn += 360.0f;
        turnRemaining = turn;
    }
    // The frame time is in milliseconds, so the step is the number of degrees turned in this frame
    // at kTurnRate degrees a second.
    float step = float(gameClock.getFrameTime()) * 0.001f * kTurnRate;
    if (isShip(objType))
        step *= 0.5f;
    if (objType == kTransportCopter)
        step *= 0.8f;
    // While the clock stands still nothing turns, and a unit that is already lined up does not go
    // over to driving.
    if (step == 0.0f)
        return 0;
    float heading = rotation.y;
    // The last part is taken whole, so the turn ends exactly on the heading. With -20 to go and a
    // step of 8, the frames leave -12, then -4, then 0, and the drive begins. A turn of 0 reaches
    // the last branch at once.
    if (turnRemaining < -step) {
        turnRemaining += step;
        heading -= step;
    } else if (turnRemaining > step) {
        turnRemaining -= step;
        heading += step;
    } else {
        heading += turnRemaining;
        turnRemaining = 0.0f;
        setState(GS_DRIVE, __FILE__, __LINE__);
    }
    node->setRotation(oxCVector3d(rotation.x, std::fmod(heading, 360.0f), rotation.z),
                      OX_TRANSFORM_SET);
    return 0;
}

void vehicle::raiseDust() {
    // One dust model for each vehicle: vehDrive calls this at every step, and a model that is
    // merely hidden counts as present.
    if (dustNode || !node || !the3dEngine)
        return;
    // The dust depends on which player sits at this machine, so it may exist on one machine and
    // not on another; no game state may be derived from it.
    const int local = player::localPlayerIndex;
    if (local < 0 || local >= player::kPlayers || perPlayer[local] == 0)
        return;
    oxCNode* dust = the3dEngine->createModel(0.0f, 0.0f, 0.0f, kDustModel, oxCColour(0, 0, 0, 255));
    if (!dust)
        return;
    oxCNode* anchor = nodeUtil::findNode("d_fxdust*", node);
    // A model comes linked under the scene: moved, not linked a second time (a node in two
    // child lists makes a loop of the tree).
    dust->relink(anchor);
    dust->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    // The dust rides its anchor at the vehicle's base and is not placed on the ground itself:
    // the vehicle's own ground placement counts the dust's box, and a dust set on the ground
    // beside a slope pulls the vehicle up a little every scene update (it climbs while it
    // drives, faster the more frames are drawn, and only where the local player sees it).
    dust->setOption(OX_NODE_PICKABLE);
    dust->clearOption(OX_NODE_ON_GROUND);
    // The effect must loop, because a drive can last longer than one run of its animation.
    if (oxCAnimator* animator = dust->getAnimator())
        animator->setMode(oxANIMATOR_LOOPFORWARD);
    dustNode = dust;
}

void vehicle::finishDriveStep() {
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    // The unit must still hang under this path: a finished mode alone does not show that it was
    // this unit that drove it.
    if (pathNode && isFollowingPath() && pathNode->getMode() == oxANIMATOR_FINISHED) {
        hideDust();
        if (abandonPath()) {
            if (combat->getAggression() & AGGRESSION_ATTACK_MOVE) {
                // The attack-move flag is cleared before the search, so it is spent on this
                // arrival whether or not an enemy is found. If one is, the order list and the
                // pursuit check are left alone for this step.
                combat->removeAggression(AGGRESSION_ATTACK_MOVE);
                objpos aim;
                if (combat->updateNmeAttack(aim, 0) || combat->canEngage(aim, kAttackMoveFireState))
                    return;
            }
            // An attack order whose target no longer exists is dropped here, or the unit would
            // keep it at the head of its list.
            order* current = orders.head;
            if (current && current->packet.type == ORDER_ATTACK_NME &&
                !obj_index_list::getObject(current->packet.getInt(0)))
                orders.nextOrder(0);
        }
    }
    if (state == GS_DRIVE && guardHandle != 0)
        checkPursuit();
}

int vehicle::vehDrive() {
    if (getStun()) {
        hideDust();
        return 0;
    }
    raiseDust();
    if (!path) {
        tryBoard();
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    if (!isFollowingPath()) {
        moveAlongPath(false);
        pathTimer.start(kPathCheckPeriod);
        // moveAlongPath cancels the path of a unit without speed and sets it standing, so there is
        // nothing left to drive.
        if (!path)
            return 0;
    }
    // Checked at every step, so a change of the effects option shows during the drive, and dust
    // hidden by an earlier stop comes back. Without settings the dust is shown.
    if (dustNode) {
        gameOptions* settings = cJx::getSettings();
        if (settings && !settings->getEffectsOption())
            dustNode->setOption(OX_NODE_HIDDEN);
        else
            dustNode->clearOption(OX_NODE_HIDDEN);
    }
    objpos aim;
    const bool bridge = node && onBridge(node->getTranslation());
    // The first match wins: a target of the unit's own choice is fired at, while a live ordered
    // target or an ordered position is only aimed at during the drive. On a bridge, and for the
    // mobile launcher, the first case is left out.
    if (!bridge && objType != kMobileLauncher && combat->chooseTargetToAttack(aim)) {
        aimAndFire(aim);
    } else if (combat->getLiveOrderedTarget(aim)) {
        aimAt(aim);
    } else if (orders.head && orders.head->packet.type == ORDER_ATTACK) {
        aimAt(orders.head->packet.getTargetPosition());
    }
    finishDriveStep();
    return 0;
}

int vehicle::vehSail() {
    if (getStun())
        return 0;
    // The same steps as vehDrive, but the route is laid at water level, there is no dust, and
    // neither bridges nor the unit's type hold back the fire.
    if (!path) {
        tryBoard();
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    if (!isFollowingPath()) {
        moveAlongPath(true);
        pathTimer.start(kPathCheckPeriod);
        if (!path)
            return 0;
    }
    objpos aim;
    if (combat->chooseTargetToAttack(aim))
        aimAndFire(aim);
    else if (combat->getLiveOrderedTarget(aim))
        aimAt(aim);
    finishDriveStep();
    return 0;
}

int vehicle::vehAttack() {
    if (getStun())
        return 0;
    // A unit that took up the attack while it drove still hangs under its route's path node; once
    // the route has been driven to its end it lets go of it as the drive would (arrival), so that
    // it aims from where it stands instead of from under a path that no longer moves it.
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    // abandonPath can change the path, so pathNode is not used after this block and the code below
    // reads path afresh.
    if (pathNode && isFollowingPath() && pathNode->getMode() == oxANIMATOR_FINISHED) {
        hideDust();
        abandonPath();
    }
    objpos aim;
    if (!combat->chooseTarget(aim)) {
        // With no target left, the next state depends on the route: none means stand, a ready one
        // is driven on, and one still being worked out is waited for.
        if (!path) {
            tryBoard();
            setState(GS_STAND, __FILE__, __LINE__);
            combat->clearAllTargets();
        } else {
            chasingTarget = false;
            if (path->isReady()) {
                setState(GS_DRIVE, __FILE__, __LINE__);
            } else {
                hideDust();
                setState(GS_WAIT_FOR_PATH, __FILE__, __LINE__);
            }
        }
        return 0;
    }
    aimAndFire(aim);
    hideDust();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Attack runs

void vehicle::removeFlightPath() {
    if (!flightPath)
        return;
    // Unlinking the path takes whatever hangs under it out of the scene, so the model is moved out
    // first.
    if (node && node->getParent() == flightPath)
        hangUnder(node, sceneRoot());
    flightPath->unlink();
    delete flightPath;
    flightPath = nullptr;
}

namespace {

// The fifteen points of an attack run (along, height above the base, across), the target at 0.
struct runPoint {
    float along, height, across;
};
// The run is 512 long and symmetrical about the target: level at 16, down to 6 right above it, and
// up to 16 again, while the aircraft swings from 10 on one side to 10 on the other.
constexpr runPoint kRunPoints[] = {{-256, 16, 0}, {-192, 16, 0}, {-160, 16, 0},  {-128, 16, 0},
                                   {-96, 16, 0},  {-64, 15, 0},  {-32, 12, -10}, {0, 6, 0},
                                   {32, 12, 10},  {64, 15, 0},   {96, 16, 0},    {128, 16, 0},
                                   {160, 16, 0},  {192, 16, 0},  {256, 16, 0}};

// The higher of the target's height and the mean ground of the 16 points around it.
float runBaseHeight(const objpos& target) {
    float ground = 0.0f;
    const float offsets[] = {-6.0f, -3.0f, 0.0f, 3.0f};
    for (float i : offsets)
        for (float j : offsets)
            ground += the3dEngine ? the3dEngine->getGroundHeight(target.x + i, target.z + j) : 0.0f;
    // The divisor is the number of samples, 4 by 4; it has to change with the list of offsets. The
    // target's own height wins where it lies above the mean ground.
    return std::max(target.y, ground / 16.0f);
}

} // namespace

oxCPath* vehicle::startRunPath() {
    // A run still in place is deleted first, so the vehicle holds one at a time. The new path is
    // not yet stored in flightPath; playRunPath does that.
    removeFlightPath();
    auto* run = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
    if (!run)
        return nullptr;
    if (oxCNode* root = sceneRoot())
        root->addChild(run);
    hangUnder(node, run);
    // The path sets the direction from here on; a rotation left on the model would be added to it.
    if (node)
        node->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    run->clearAllWaypoints();
    return run;
}

bool vehicle::playRunPath(oxCPath* run, float speed) {
    float length = 0.0f;
    for (int i = 0; i + 1 < run->getNumWaypoints(); ++i)
        length += segmentLength(run, i);
    // Ground placement would pull the aircraft down from the heights of the run.
    if (node)
        node->clearOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
    // Stored before the speed is tested, so that after a false result removeFlightPath can still
    // find the path and delete it.
    flightPath = run;
    // A speed of 0 would leave the run without an end.
    if (speed <= 0.0f || !std::isfinite(speed))
        return false;
    run->setDuration(length / speed);
    run->setMode(oxANIMATOR_PLAYONCE);
    run->setProportionalTime();
    run->update();
    return true;
}

void vehicle::buildAttackRun(const objpos& target) {
    oxCPath* run = startRunPath();
    if (!run)
        return;
    const float base = runBaseHeight(target);
    int index = 0;
    // The points are laid along x around the origin; the path node itself is turned and moved over
    // the target afterwards. createStrikePath instead works the turn into the points.
    for (const runPoint& p : kRunPoints) {
        run->insertWaypoint(index);
        run->setWaypointPosition(index, oxCVector3d(p.along, base + p.height, p.across));
        ++index;
    }
    // A path node keeps its place locked; the run is placed once, over the target.
    const uint32_t locks = OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION;
    run->clearOption(locks);
    run->setTranslation(oxCVector3d(target.x, target.y, target.z), OX_TRANSFORM_SET);
    // The geometry library's line angle is in degrees already.
    const oxCLine2d line(position.x, position.z, target.x, target.z);
    run->setRotation(OX_AXIS_Y, line.angle(), OX_TRANSFORM_SET);
    run->setOption(locks);
    // The aircraft stays where it is when it cannot fly.
    if (!playRunPath(run, getSpeed())) {
        removeFlightPath();
        cancelPath();
        setState(GS_STAND, __FILE__, __LINE__);
    }
}

void vehicle::createStrikePath(const objpos& target) {
    oxCPath* run = startRunPath();
    if (!run)
        return;
    const float base = runBaseHeight(target);
    // Lined up with the ground line from the service building, else the owner's base.
    commandObj* reference = serviceHandle > 0 ? obj_index_list::getObject(serviceHandle) : nullptr;
    // With neither building the angle stays 0 and the run goes along x.
    if (!reference && owner && owner->getCommandCentreHandle() > 0)
        reference = obj_index_list::getObject(owner->getCommandCentreHandle());
    float angle = 0.0f;
    if (reference) {
        const objpos& from = reference->updatePosition();
        angle = oxCLine2d(from.x, from.z, target.x, target.z).angle();
    }
    const float c = std::cos(angle * kPi / 180.0f), s = std::sin(angle * kPi / 180.0f);
    int index = 0;
    for (const runPoint& p : kRunPoints) {
        float x = p.along, z = p.across;
        if (angle != 0.0f) {
            // Turns the point about the target by the angle: at 90 degrees the first point, -256
            // along and 0 across, becomes x 0, z -256. At angle 0 the table values are used as
            // they are.
            x = c * p.along - s * p.across;
            z = c * p.across + s * p.along;
        }
        run->insertWaypoint(index);
        run->setWaypointPosition(index, oxCVector3d(target.x + x, base + p.height, target.z + z));
        ++index;
    }
    run->setFlag(0xF);
    // A speed below 1 plays the path at 1 a second: every strike ends.
    const float speed = getSpeed();
    // The speed passed is finite and at least 1, so the run starts and the result needs no test.
    playRunPath(run, std::isfinite(speed) ? std::max(speed, 1.0f) : 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Idle wander, neutral and new owners

void vehicle::idleUpdate() {
    const bool inCarrier = inCargo != 0 && obj_index_list::getObject(inCargo) != nullptr;
    // Applies to a computer player's ship that stands without orders, outside a carrier and in the
    // null battalion. Such a ship skips the common idle update, even while its timer still runs.
    if (state == GS_STAND && !orders.head && !inCarrier && owner && owner->isComputer() && info &&
        info->getUnitClassType() == objectInfo::UNIT_CLASS_SEA &&
        activeBattalionOf(battalion) == owner->getNullBattalion()) {
        if (moveTimer.hasExpired()) {
            objpos spot = position;
            // Between 15 and 45 units from where the ship is. If no free spot turns up, no order
            // is given.
            const float radius = 15.0f * gameRandom.get(1.0f, 3.0f);
            if (findFreeSpaceAround(this, spot, nullptr, radius, true, 1.0f, true, nullptr)) {
                orderPacket move(ORDER_MOVE);
                move.setPositionAt(0, spot);
                orders.add(move, 0);
            }
        }
        return;
    }
    commandObj::idleUpdate();
}

void vehicle::changeOwnerBooks(player* newOwner) {
    player* old = owner;
    // The old owner's count and list are settled before the owner changes, the new owner's after
    // it. Either side may be null, and its half is then skipped.
    if (old) {
        old->changeTypeCount(objType, -1);
        old->removeObject(this);
    }
    setOwner(newOwner);
    if (newOwner) {
        newOwner->changeTypeCount(objType, 1);
        newOwner->storeObject(this);
    }
}

void vehicle::makeNeutral() {
    // The manager is found through the owner, so this must come before the books change.
    if (aiTransportManager* transport = findTransportManager(owner))
        transport->removePassenger(handleRecord.handle);
    changeOwnerBooks(cJxGamePlayers::getPlayer(0));
    orders.clear();
    if (isSelected())
        deselect();
    selection.flags &= uint8_t(~jxselect::kMarked);
    hideDust();
    cancelPath();
    showRanges = 0;
    // The dummy combat is shared, so it must not be deleted; only a combat object of the unit's
    // own is.
    if (combat != getDummyCombat())
        delete combat;
    combat = getDummyCombat();
    if (timer)
        timer->start(commandObjTimer::kIdle, 0, 0, 0);
    resetTurret();
    addToBecameNeutralList();
    guardHandle = 0;
    if (patrolLink && patrolLink->path)
        patrolLink->path->deactivate();
    setState(GS_STAND, __FILE__, __LINE__);
    // The group hears of the loss while the unit still points to it; after the pointer is cleared
    // it could not be found.
    if (::battalion* group = activeBattalionOf(battalion))
        group->memberChanged(this, false);
    battalion = nullptr;
}

bool vehicle::transferTo(player* newOwner) {
    if (!newOwner)
        return false;
    // Announced first, while the owner field still names the player who loses the unit.
    announceStructureEvent(objType, newOwner, this, owner);
    if (owner && owner == getLocalPlayer())
        joinPatrolPath(nullptr, 0);
    if (::battalion* group = activeBattalionOf(battalion))
        group->memberChanged(this, false);
    battalion = nullptr;
    // The path, the orders and the state of the old command end before the new owner takes the
    // unit over.
    cancelPath();
    orders.clear();
    setState(GS_STAND, __FILE__, __LINE__);
    changeOwnerBooks(newOwner);
    // An unstunned unit gets an open order list, with any flush or lock taken off; a stunned one
    // keeps its list's flags as they are.
    if (!stunEffect) {
        orders.clear();
        orders.owner = this;
        orders.flags =
            uint8_t((orders.flags & ~(orderList::flush | orderList::locked)) | orderList::open);
    }
    selection.flags |= jxselect::kMarked;
    // Made after the change of owner, so the new combat object starts out under the new player.
    createCombat();
    // False here does not mean that nothing happened: the unit has changed hands, but was not put
    // into a battalion.
    if (newOwner->getNullBattalion())
        return newOwner->assignToBattalion(this);
    return false;
}

int vehicle::captureBy(game_object* captor) {
    // A null captor, or one without an owner, gives 0 and leaves the unit unchanged.
    return transferTo(captor ? captor->owner : nullptr) ? 1 : 0;
}
