// The construction robot: its body and weld, its orders, the build from the move to the finished
// building, the walls' saved state, and its repairs with the repair tick they share with the
// service buildings.
#include "units/const_rob.h"

#include "ai/battalion.h"
#include "ai/resourcemanager.h"
#include "ai/transport.h"
#include "audio/sfxtable.h"
#include "audio/voicelines.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "buildings/objburn.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "ingame/mouse3d.h"
#include "ingame/placement.h"
#include "ingame/userinterface.h"
#include "mission/errorsinks.h"
#include "players/multorder.h"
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
#include "shell/trace.h"
#include "units/buildsites.h"
#include "units/unitshape.h"
#include "world/apath.h"
#include "world/comtimer.h"
#include "world/dummypanel.h"
#include "world/freespace.h"
#include "world/manufacture.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/tflag.h"
#include "world/vehicle.h"

#include "eError.h"
#include "oxemitter.h"
#include "oxnode.h"
#include "oxpath.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<constRob> factory("constRob");

constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kWallTower = 39;
constexpr int32_t kBridge = 43;
constexpr int32_t kShipyard = 51;
constexpr int32_t kFlag = 138;
constexpr int32_t kLastUnit = 31;
// The unit types end at 31 and the building types start at 32, so the two range tests below never
// both hold for one type. The flag, 138, lies outside both ranges and needs its own test.
constexpr uint8_t kRouteTag = 23;
// The repair limits of auto repair: robots a target may have on it at once.
constexpr int32_t kCentreRepairers = 10;
constexpr int32_t kBuildingRepairers = 3;
constexpr int32_t kUnitRepairers = 1;
// How close a repaired unit must stay (squared, on the ground), and a building's box.
constexpr float kUnitReachSquared = 9.0f;
// Compared with distanceTo, which is not squared here, while the unit limit above is compared with
// a squared distance: 9 is 3 squared, so both limits come to 3 map units.
constexpr float kBuildingReach = 3.0f;
// An order message's replace flag.
constexpr uint16_t kReplaceFlags = 32;
constexpr uint8_t kRepairMessage = 20;

bool isBuildingType(int32_t type) {
    return type >= kFirstBuilding && type <= kLastBuilding;
}

bool isUnitType(int32_t type) {
    return type >= 1 && type <= kLastUnit;
}

bool isBuildingOrFlag(int32_t type) {
    return isBuildingType(type) || type == kFlag;
}

bool isNeutral(const player* p) {
    return buildingFrame::isNeutral(p);
}

// Turns a stored handle into an object. Zero and negative handles, such as the -1 that an
// unrestricted move puts in buildTarget, give null without a lookup. Callers look the handle up
// afresh each time and test for null, rather than keep a pointer between updates.
commandObj* live(int32_t handle) {
    return handle > 0 ? obj_index_list::getObject(handle) : nullptr;
}

// A unit still waiting for its route counts as moving, because it is about to leave its place.
bool isMovingState(uint16_t s) {
    return s == GS_WALK || s == GS_DRIVE || s == GS_WAIT_FOR_PATH;
}

// The unit's battalion member is a record that points at its battalion. A record that is not
// active counts as no battalion.
battalion* battalionOf(const commandObj& unit) {
    return unit.battalion && unit.battalion->active ? unit.battalion->owner : nullptr;
}

// The pool is the player's null battalion, where robots go when they leave a working battalion.
// Null when there is no owner.
battalion* poolOf(const player* owner) {
    return owner ? owner->getNullBattalion() : nullptr;
}

// A model of the type at the site, turned to the heading; the engine frees it with freeSite.
oxCNode* siteModel(int32_t type, const objpos& site, float heading) {
    // Callers must cope with null, both here and when the model cannot be made.
    if (!the3dEngine)
        return nullptr;
    oxCNode* model =
        the3dEngine->createModel(site.x, site.y, site.z, type, oxCColour(0, 0, 0, 255));
    if (model)
        model->setRotation(oxCVector3d(0.0f, heading, 0.0f), OX_TRANSFORM_SET);
    return model;
}

void freeSite(oxCNode* model) {
    if (model && the3dEngine)
        the3dEngine->freeModel(model, 0);
}

// A heading that is no number turns nothing.
float finiteHeading(float heading) {
    // NaN and both infinities become 0, so a damaged number in an order packet cannot reach a
    // model's rotation.
    return std::isfinite(heading) ? heading : 0.0f;
}

float burningOf(commandObj* target) {
    return target->burn && target->burn->isBurning() ? 1.0f : 0.0f;
}

// The emitter a beam part carries as its first child; null when it has none.
oxCEmitter* emitterUnder(oxCNode* part) {
    // Looks at the first child and no further. The node type is tested before the cast, as the
    // cast itself checks nothing.
    oxCNode* child = part ? part->getFirstChild() : nullptr;
    return child && child->getNodeType() == OX_NODE_TYPE_EMITTER ? static_cast<oxCEmitter*>(child)
                                                                 : nullptr;
}

// The region of the 256 x 256 map of connected areas at the position.
uint16_t zoneAt(const objpos& p) {
    // The conversion drops the fraction, so x 12.9 and z 7.2 look up cell 12, 7.
    return attributeMap::getZone(int(p.x), int(p.z));
}

// The size a cursor grid may take each way: at least a cell, at most the map's side.
int32_t cursorCells(float extent) {
    // A map side of zero counts as 1, which keeps the upper limit from falling below the lower
    // one. An extent of 2.4 gives 3 cells, 0.2 gives 1, and one that is not finite gives 1.
    const float side = float(attributeMap::mapSide > 0 ? attributeMap::mapSide : 1);
    const float cells = std::isfinite(extent) ? std::ceil(extent) : 1.0f;
    return int32_t(std::min(std::max(cells, 1.0f), side));
}

} // namespace

loopSamples constRob::weldSamples = {{"..\\sfx\\Generic\\wav\\weld01.wav",
                                      "..\\sfx\\Generic\\wav\\weld02.wav",
                                      "..\\sfx\\Generic\\wav\\weld03.wav"},
                                     {"weld01.wav", "weld02.wav", "weld03.wav"}};

// Pairs each state with the method that update runs for it. Both work states have their own
// handler: GS_MANUFACTURE runs build, GS_MANUFACTURE_REPAIR runs repair. The casts are needed
// because a pointer to a derived class's method does not convert to one of the base by itself.
const commandObj::stateHandler constRob::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&constRob::wait_for_path), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&constRob::walk), GS_WALK},
    {static_cast<int (commandObj::*)()>(&constRob::build), GS_MANUFACTURE},
    {static_cast<int (commandObj::*)()>(&constRob::repair), GS_MANUFACTURE_REPAIR},
    {static_cast<int (commandObj::*)()>(&constRob::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&constRob::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&constRob::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&constRob::awaitAllClear), GS_AWAIT_ALL_CLEAR},
};

// ---------------------------------------------------------------------------------------------
// Construction, the archive and the body

constRob::constRob(const objpos& at, player* robotOwner) : robot(kType, at, robotOwner) {
    unitShape::applyGradient(*this);
    repairTarget = 0;
    unitShape::enterWorld(*this);
    buildTarget = 0;
    buildJob = 0;
    setPositionFrom(at);
    reservedSecond = aiReserved = 0;
    flagCountAtStart = terrFlag::numFlags;
    // Shared with loading: it makes the weld model and hangs it on the body, so the body's node
    // has to exist by now.
    restoreAfterLoad();
    playSequence(kStandSequence, 0.0f, true);
}

constRob::constRob() {
    unitShape::reportDefaultUse();
}

constRob::~constRob() {
    if (dyn)
        return;
    // The timer is set idle so that it no longer counts as manufacturing once its robot is gone.
    if (timer)
        timer->kind = commandObjTimer::kIdle;
    jobType = 0;
    weldSound.stopAll(weldSamples);
    // The beams go back to the scene (the effects keep them), the weld model to its pool, so
    // that the robot's pooled body carries neither.
    for (int i = 0; i < companionNodes.count; ++i) {
        oxCNode* beam = companionNodes[i];
        if (beam && weldNode && beam->getParent() == weldNode) {
            // Hidden first, because after the relink the beam hangs directly in the scene and
            // would otherwise stay visible there.
            beam->setOption(OX_NODE_HIDDEN);
            beam->relink(the3dEngine ? the3dEngine->scene : nullptr);
        }
    }
    if (weldNode && the3dEngine)
        the3dEngine->freeModel(weldNode, 0);
    weldNode = nullptr;
}

// Builds what the saved state does not carry. It runs from the constructor and at the end of a
// successful load. The test for an existing weldNode keeps a second call from making a second
// model.
void constRob::restoreAfterLoad() {
    if (!weldNode && the3dEngine && getNode()) {
        weldNode = the3dEngine->createModel(0.0f, 0.0f, 0.0f, kWeldModel, oxCColour(0, 0, 0, 255));
        if (weldNode) {
            weldNode->clearOption(OX_NODE_ON_GROUND);
            // The model hangs under the body's weld mount with a zero offset, so it follows the
            // body's animation. It stays hidden until a work state is taken over.
            weldNode->relink(nodeUtil::findNode("weldnode*", getNode()));
            weldNode->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
            weldNode->setOption(OX_NODE_HIDDEN);
        }
    }
    weldSound = firingLoop();
    // The three samples have indices 0 to 2. The sample set is static and shared by all
    // construction robots, so a bad index would affect each of them.
    if (weldSamples.next > 2)
        weldSamples.next = 0;
}

// One routine both reads and writes, so the order of the calls is the save format. Moving, adding
// or dropping a field here makes existing saves unreadable.
void constRob::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(reservedSecond, loading);
    archive.serialize(aiReserved, loading);
    archive.serialize(flagCountAtStart, loading);
    archive.serialize(&buildJob, sizeof buildJob, 1, loading);
    archive.serialize(repairTarget, loading);
    archive.serialize(buildTarget, loading);
    archive.serialize(orderTarget, loading);
    archive.serialize(postCount, loading);
    // Checked before the loop uses it as a bound for posts. A count out of range means that the
    // following bytes cannot be trusted either, so loading stops here.
    if (loading && !archive.isFailed() && (postCount < 0 || postCount > kWallPosts)) {
        archive.fail("constRob: %d wall posts, more than %d", int(postCount), kWallPosts);
        return;
    }
    for (int i = 0; i < postCount && i < kWallPosts && !archive.isFailed(); ++i) {
        // The post's saved form: the handle, a word without meaning, the position, a spare word.
        int32_t header = 0, spare = 0;
        archive.serialize(posts[i].handle, loading);
        archive.serialize(header, loading);
        archive.serialize(posts[i].position.x, loading);
        archive.serialize(posts[i].position.y, loading);
        archive.serialize(posts[i].position.z, loading);
        archive.serialize(spare, loading);
    }
    archive.serialize(nextPost, loading);
    archive.serialize(wallMode, loading);
    archive.serialize(placementDone, loading);
    archive.serialize(ringClosed, loading);
    archive.serialize(closingIndex, loading);
    archive.serialize(wallStart, loading);
    if (!loading || archive.isFailed())
        return;
    // The closing post is -1 while none was found, and may lie one past the last post.
    if (nextPost < 0 || nextPost > postCount || closingIndex < -1 || closingIndex >= kWallPosts) {
        archive.fail("constRob: wall post index %d or closing post %d outside the %d posts",
                     int(nextPost), int(closingIndex), int(postCount));
        return;
    }
    // Zero stands for no job. Other values must be building types, since buildJob is later used as
    // an index into objectInfoTable.
    if (buildJob != 0 && !isBuildingType(buildJob)) {
        archive.fail("constRob: build job %d is no building type", int(buildJob));
        return;
    }
    restoreAfterLoad();
    // No instance survives loading: the samples are required again.
    weldSamples.clearSlots();
}

bool constRob::isLocalRobot() const {
    return owner && owner == getLocalPlayer();
}

// Chooses the animation and the look of the weld tool for the state being taken over. The state
// change itself is left to takeOverState, which hands the new state to this function.
void constRob::applyPendingState() {
    takeOverState([this](uint16_t next) {
        switch (next) {
        case GS_STAND:
            playSequence(kStandSequence, 0.0f, true);
            if (weldNode) {
                weldNode->setOption(OX_NODE_HIDDEN);
                nodeUtil::disableLights(weldNode);
            }
            unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
            // Restarting the clock here makes a robot that has just come to rest wait a full check
            // interval before idleUpdate looks for something to repair.
            lastIdleCheck = int32_t(gameClock.getTime());
            break;
        case GS_WALK:
            playSequence(kWalkSequence, 0.0f, true);
            nodeUtil::disableLights(weldNode);
            break;
        case GS_DYING:
            playSequence(kDeathSequence, 0.0f, false);
            nodeUtil::disableLights(weldNode);
            break;
        // Building and repairing look the same from outside: the weld animation, with the weld
        // model and its lights switched on. Standing hides them again.
        case GS_MANUFACTURE:
        case GS_MANUFACTURE_REPAIR:
            playSequence(kWeldSequence, 0.0f, true);
            if (weldNode) {
                weldNode->clearOption(OX_NODE_HIDDEN);
                nodeUtil::enableLights(weldNode);
            }
            break;
        case GS_AWAIT_ALL_CLEAR:
            playSequence(kStandSequence, 0.0f, true);
            break;
        default:
            playSequence(kStandSequence, 0.0f, true);
            if (weldNode) {
                weldNode->setOption(OX_NODE_HIDDEN);
                nodeUtil::disableLights(weldNode);
            }
            break;
        }
    });
}

// The order matters: the pending state is taken over before the handler is run, so the handler and
// the animation belong to the same state. The sound is updated last, after the handler has had its
// chance to start or stop it.
int constRob::update() {
    game_object::update();
    applyPendingState();
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    leaveBlockedCell();
    updateWeldSound();
    return robot::showTargetMarker();
}

// ---------------------------------------------------------------------------------------------
// The work sound

void constRob::startWeldSound() {
    if (isLocalRobot())
        weldSound.start(weldSamples, unitShape::soundPlace(*this));
}

void constRob::stopWeldSound() {
    weldSound.stop(weldSamples);
}

// Runs in each update, so a robot that changes owner while welding falls silent for the player who
// lost it.
void constRob::updateWeldSound() {
    if (isLocalRobot())
        weldSound.keep(weldSamples, unitShape::soundPlace(*this));
    else
        weldSound.stop(weldSamples);
}

// ---------------------------------------------------------------------------------------------
// The state handlers

int constRob::stand() {
    // The stop is repeated in each handler that does no work, so the loop ends whichever way the
    // robot left its work state.
    stopWeldSound();
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(false);
    return 0;
}

int constRob::dyingHandler() {
    stopWeldSound();
    dieWhenSequenceEnds();
    return 0;
}

// Marks the robot dead at once, without the death animation that dyingHandler waits for. A robot
// used up by its building comes this way.
int constRob::dieHandler() {
    stopWeldSound();
    return markDead();
}

// Waits for the route that moveTo asked for. With no path or an unfinished one it does nothing and
// is called again in the next update.
int constRob::wait_for_path() {
    stopWeldSound();
    if (!path || !path->isReady())
        return 0;
    // The acquire load keeps the reads of the route below from being moved ahead of the read of
    // the status. With the flag clear the route can be used, but it is held back until
    // isBuildModeDone agrees; the path stays in place meanwhile.
    if (!(path->status.load(std::memory_order_acquire) & apath::kNotAgreed)) {
        if (isBuildModeDone())
            unitShape::routeReady(*this, unitShape::routeFollower::robot);
        return 0;
    }
    trace("construction robot unable to find path");
    ::battalion* group = battalionOf(*this);
    ::battalion* pool = poolOf(owner);
    if (group && group != pool) {
        // A robot in a working battalion first asks for a transport. When that is granted, the
        // path is dropped but the state stays, so later calls return at the missing path until a
        // new order or route changes things.
        if (findTransportManager(owner) && requestTransport()) {
            cancelPath();
            return 0;
        }
        group->endConstructTask(this, true, true);
        // The battalion's leader stays in it even when its construction task ends; other members
        // go back to the pool.
        if (group->leaderHandle != handleRecord.handle)
            group->removeUnit(this, pool, true);
    }
    cancelPath();
    setState(GS_STAND, __FILE__, __LINE__);
    // Without a route to the post, the wall being placed is cancelled through the same path as a
    // deselection, which also clears the remaining orders if placement was not finished.
    if (buildJob == kWallTower) {
        onDeselect();
        gameError.ignore("Path error in const rob wait_for_path, wall building cancelled");
    }
    orders.nextOrder(0);
    return 0;
}

int constRob::walk() {
    stopWeldSound();
    openTargetDoor();
    const order* current = orders.head;
    // Land can change hands while the robot walks. The test uses the building site carried in the
    // packet, not the spot the robot is walking to, and applies to build moves alone, whose value
    // is not zero.
    if (current && current->packet.type == ORDER_MOVE && current->packet.value != 0 &&
        !territory::isPositionOwnedBy(current->packet.getTargetPosition(), owner)) {
        // Giving up on the way is limited to owners with a resource manager. Others walk on and
        // meet the same territory test in startBuilding.
        if (owner && owner->getResourceManager()) {
            ::battalion* group = battalionOf(*this);
            if (group) {
                group->endConstructTask(this, false, true);
                if (group != poolOf(owner))
                    group->removeUnit(this, poolOf(owner), true);
            }
        }
        cancelPath();
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    oxCPath* route = path ? path->getPathNode() : nullptr;
    // The body is put on the route's node if it is not there yet.
    if (route && getNode() && getNode()->getParent() != route)
        vehicle::moveUnitAlongPath(this, false);
    // Fetched again, so that no pointer from before the call above is used after it.
    route = path ? path->getPathNode() : nullptr;
    if (route && route->getMode() == oxANIMATOR_FINISHED && abandonPath())
        setState(GS_STAND, __FILE__, __LINE__);
    giveUpFullCarrier();
    if (state == GS_WALK && guardHandle != 0)
        checkPursuit();
    return 0;
}

// Holds the robot in front of an occupied site. startBuilding puts the waiting order ahead of the
// build order, so the next order in the queue must be that ORDER_BUILD_NOW. If it is not, nothing
// happens here.
int constRob::awaitAllClear() {
    stopWeldSound();
    const order* current = orders.head;
    const order* next = current ? current->next : nullptr;
    if (!current || current->packet.getInt(0) != kAwaitSite || !next ||
        next->packet.type != ORDER_BUILD_NOW)
        return 0;
    const orderPacket& buildNow = next->packet;
    // A temporary model of the building is made in each update just for the test and freed below
    // in either case.
    oxCNode* model =
        siteModel(buildNow.value, buildNow.getPosition(), finiteHeading(buildNow.getFloat(3)));
    if (model && isSiteClearOfMovingUnits(model, buildNow.value)) {
        // Dropping the waiting order brings ORDER_BUILD_NOW back to the head, and the whole build
        // attempt is made again with fresh territory and site tests. If no model could be made,
        // the robot keeps waiting.
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
    }
    freeSite(model);
    return 0;
}

void constRob::showWeldBeam(commandObj* target) {
    oxCNode* beam = nullptr;
    // The beam is recognised as the first group node among the companions. It is made once and
    // then reused, so another group node added earlier would be taken for the beam.
    for (int i = 0; i < companionNodes.count && !beam; ++i)
        if (companionNodes[i] && companionNodes[i]->getNodeType() == OX_NODE_TYPE_GROUP)
            beam = companionNodes[i];
    if (!beam && weldNode) {
        beam = createEffectModel(kWeldBeam);
        if (beam) {
            // Kept in companionNodes and parented to the weld model. The destructor relies on both
            // to find the beam and hand it back.
            companionNodes.add(beam);
            beam->clearOption(OX_NODE_ON_GROUND);
            beam->relink(weldNode);
            const oxCVector3d origin(0.0f, 0.0f, 0.0f);
            beam->setTranslation(origin, OX_TRANSFORM_SET);
            // The first two parts of the beam are moved to its origin and taken off the ground, so
            // that they start at the weld tool and not at terrain height.
            if (oxCNode* first = beam->getFirstChild()) {
                first->setTranslation(origin, OX_TRANSFORM_SET);
                first->setAltitude(0.0f);
                first->clearOption(OX_NODE_ON_GROUND);
                if (oxCNode* second = first->getNext()) {
                    second->setTranslation(origin, OX_TRANSFORM_SET);
                    second->setAltitude(0.0f);
                    second->clearOption(OX_NODE_ON_GROUND);
                }
            }
        }
    }
    const oxCVector3d still(0.0f, 0.0f, 0.0f);
    if (beam) {
        beam->setRotation(still, OX_TRANSFORM_SET);
        beam->clearOption(OX_NODE_HIDDEN);
    }
    if (weldNode) {
        weldNode->setRotation(still, OX_TRANSFORM_SET);
        weldNode->clearOption(OX_NODE_HIDDEN);
    }
    if (!beam || !target)
        return;
    oxCNode* first = beam->getFirstChild();
    oxCEmitter* a = emitterUnder(first);
    oxCEmitter* b = emitterUnder(first ? first->getNext() : nullptr);
    // Particles should die just as they reach the target, so the lifetime is distance divided by
    // speed: over 6 units at speed 3 they live for 2. The test for a positive speed also prevents
    // a division by zero. The second emitter gets the first one's lifetime.
    if (a && a->getVelocity() > 0.0f) {
        const float lifetime =
            std::sqrt(position.distanceSquaredXZ(target->position)) / a->getVelocity();
        a->setLifetime(lifetime);
        if (b)
            b->setLifetime(lifetime);
    }
}

// One update of construction work, run by the robot that started the building and by helpers that
// repair sends here.
int constRob::build() {
    // A stunned robot keeps its target and its order and goes on when the stun ends.
    if (getStun())
        return 0;
    startWeldSound();
    commandObj* target = live(buildTarget);
    showWeldBeam(target);
    // The work ends when the building is gone, when it belongs to another player who is not
    // neutral, or when its timer no longer manufactures. The last case is how helpers stop: the
    // robot that completes the building sets its timer idle.
    if (!target || !target->timer || target->timer->kind != commandObjTimer::kManufacture ||
        (target->owner != owner && !isNeutral(target->owner))) {
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    setHeading(direction::headingBetween(position, target->position), false);
    // The small addition keeps a health just under a whole number from being cut down by one:
    // 59.97 gives 60, while 59.90 still gives 59. The tick returns false until the building is
    // complete.
    if (!target->timer->tick(false, int(health + 0.05f), objType))
        return 0;
    finishBuilding(target);
    return 0;
}

// Runs for the robot whose tick completed the building. The reports to the resource manager come
// first, as they read the reservation and the battalion's target, which the later steps clear or
// leave behind.
void constRob::finishBuilding(commandObj* building) {
    if (owner)
        owner->noteCommandCentre(building);
    aiResourceManager* manager = owner ? owner->getResourceManager() : nullptr;
    if (aiReserved == 1 && manager)
        manager->objectBuiltForBuilder(3, -1, building->handleRecord.handle);
    // The leading :: is needed because the robot's own battalion member hides the class name.
    if (::battalion* group = battalionOf(*this)) {
        if (manager) {
            const int32_t type = building->objType;
            // The battalion's goal is reported in the most exact form it has: an object, then a
            // territory, then a position. A position of exactly 0, 0, 0 counts as not set.
            if (group->targetHandle != 0)
                manager->objectBuiltForBuilder(2, type, group->targetHandle);
            else if (group->targetTerritory)
                manager->objectBuiltForTerritory(2, type, group->targetTerritory);
            else if (group->targetPosition.x != 0.0f || group->targetPosition.y != 0.0f ||
                     group->targetPosition.z != 0.0f)
                manager->objectBuiltAtPosition(2, type, group->targetPosition);
        }
        if (::battalion* pool = poolOf(owner))
            pool->addUnit(building);
    }
    // Cleared after aiReserved has been read above. While either one is set, isAvailable refuses
    // the robot new work.
    reservedSecond = aiReserved = 0;
    refreshCommandPanel();
    building->setState(GS_WORK, __FILE__, __LINE__);
    // This also tells other robots at the site that the work is done, since build checks the
    // timer's kind.
    building->timer->kind = commandObjTimer::kIdle;
    building->onBuilt();
    if (gamePointer)
        gamePointer->removeBuildingDest(this);
    announceUnitComplete(building->objType, owner, building);
    if (owner)
        owner->getMessageLog().postUnitMessage(236, dynamic_cast<sob*>(building), 1, 0);
    if (robotDiesOnBuildingManufacture) {
        // Under the rule that a building costs its robot, a wall is the exception: the robot
        // survives a tower as long as a move order remains in its queue, and is used up at the
        // last one.
        if (building->objType == kWallTower && orders.hasOrderOfType(ORDER_MOVE)) {
            orders.nextOrder(0);
            setState(GS_STAND, __FILE__, __LINE__);
        } else {
            enterDeathFromManufacture();
        }
        return;
    }
    ::battalion* group = battalionOf(*this);
    // A surviving robot has done its battalion's task and returns to the pool, where idleUpdate
    // may send it to repairs.
    if (group && group != poolOf(owner))
        group->removeUnit(this, poolOf(owner), true);
    orders.nextOrder(0);
    setState(GS_STAND, __FILE__, __LINE__);
}

void constRob::enterDeathFromManufacture() {
    // The battalion must be told before the link is cut, because battalionOf finds it through that
    // link.
    if (::battalion* group = battalionOf(*this))
        group->memberChanged(this, true);
    battalion = nullptr;
    setState(GS_DIE, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------------------------
// Orders

void constRob::moveTo(const objpos& to, bool unrestricted) {
    // The old path is dropped first, since the pointer is overwritten below.
    cancelPath();
    if (unrestricted) {
        path = new apath(position, to, routeVehicle);
    } else {
        // An exclusive or flips the colour bits: a bit set in both values drops out, a bit set in
        // one stays. For example 0110 with 0100 gives 0010.
        uint32_t terrain = getCannotGoOn() ^ uint32_t(colourMask);
        if (buildTarget == -1) {
            terrain = 0;
            buildTarget = 0;
        }
        const int maxGradient = info ? info->maxGradient : 0;
        const int maxLateral = info ? info->maxLateral : 0;
        path = new apath(position, to, terrain, routeVehicle, maxGradient, maxLateral,
                         objType == 23, kRouteTag, false);
    }
    orderTarget = 0;
    // Walking away ends the current work: the timer is idled and the job and its target are
    // forgotten.
    if (timer)
        timer->kind = commandObjTimer::kIdle;
    jobType = 0;
    buildTarget = 0;
    // The robot does not walk yet. wait_for_path starts it once the route is ready.
    setState(GS_WAIT_FOR_PATH, __FILE__, __LINE__);
}

// Undoes the booking of one planned building: one more of the type is allowed and one fewer is
// pending. A type of 0 lowers the pending count alone. It must run once per abandoned building, or
// the player's counts drift.
void constRob::giveBackJob(int32_t type) {
    if (!owner)
        return;
    if (type != 0)
        owner->changeAllowance(type, 1);
    owner->changePendingObjects(-1);
}

int constRob::executeOrder() {
    order* current = orders.head;
    if (!current)
        return 0;
    orderPacket& o = current->packet;
    switch (o.type) {
    case ORDER_MOVE: {
        // A build move of a type that is no building is refused as a site would be.
        if (o.value != 0 && !isBuildingType(o.value)) {
            giveBackJob(o.value);
            orders.nextOrder(0);
            setState(GS_STAND, __FILE__, __LINE__);
            return 0;
        }
        // The robot walks to the packet's position, while the building goes to its target
        // position, used below.
        moveTo(o.getPosition(), false);
        if (o.value != 0) {
            oxCNode* model =
                siteModel(o.value, o.getTargetPosition(), finiteHeading(o.getFloat(6)));
            // Units on the site are sent away when the robot sets out, so that they have the whole
            // walk to leave. startBuilding checks again on arrival.
            if (model)
                clearSiteOfUnits(model, o.value);
            freeSite(model);
        } else if (gamePointer) {
            gamePointer->removeBuildingDest(this);
        }
        return 0;
    }
    case ORDER_STOP:
        // Done before the base class handles the stop, while the queued builds can still be
        // counted.
        cancelQueuedBuilds();
        return sob::executeOrder();
    case ORDER_BUILD: {
        if (!isBuildingType(o.value)) {
            giveBackJob(o.value);
            orders.nextOrder(0);
            setState(GS_STAND, __FILE__, __LINE__);
            return 0;
        }
        buildJob = jobType = o.value;
        oxCNode* model = siteModel(o.value, objpos(), 0.0f);
        freeSite(model);
        // With several robots selected, the lead one alone sets up the placement grid.
        if (commandObj::leadObject() == this) {
            // A new wall starts without posts and as unfinished, so that a later onDeselect knows
            // there is a placement to cancel.
            if (buildJob == kWallTower) {
                nextPost = 0;
                postCount = 0;
                placementDone = 0;
                ringClosed = 0;
            }
            objectInfo* record = objectInfoTable[buildJob];
            const bool oneCell = buildSites::isSingleCellType(buildJob);
            const float width = oneCell || !record ? 1.0f : record->size.x;
            const float depth = oneCell || !record ? 1.0f : record->size.z;
            sizePlacementGrid(cursorCells(width), cursorCells(depth));
        }
        return 0;
    }
    case ORDER_BUILD_NOW: {
        // Position, heading and type are copied out of the packet, because the steps below change
        // the queue that holds it.
        const objpos site = o.getPosition();
        const float heading = finiteHeading(o.getFloat(3));
        const int32_t type = o.value;
        if (!isBuildingType(type)) {
            giveBackJob(type);
            orders.nextOrder(0);
            setState(GS_STAND, __FILE__, __LINE__);
            return 0;
        }
        // While a wall is being built, the next post may already carry a tower of this player. It
        // is then taken as done instead of being built twice.
        if (wallMode && nextPost >= 0 && nextPost < kWallPosts && theObjectMap) {
            objpos probe = posts[nextPost].position;
            // Posts are stored at a cell's corner, so the half step moves the search to its
            // centre: post 10, 20 is searched around 10.5, 20.5 with a radius of 0.5, which stays
            // within the cell.
            probe.x += 0.5f;
            probe.z += 0.5f;
            commandObj* tower = nullptr;
            theObjectMap->beginRadiusQuery(probe, 0.5f, OBJMAP_COMMAND);
            // The query is run to its end even after a match, and the first matching tower is
            // kept.
            while (game_object* found = theObjectMap->nextInRadius(nullptr))
                if (!tower && found->objType == kWallTower && found->owner == owner)
                    tower = static_cast<commandObj*>(found);
            if (tower) {
                buildTarget = tower->handleRecord.handle;
                if (robotDiesOnBuildingManufacture &&
                    (!orders.hasOrderOfType(ORDER_MOVE) || tower->objType != kWallTower)) {
                    enterDeathFromManufacture();
                } else {
                    orders.nextOrder(ORDER_BUILD_NOW);
                    setState(GS_STAND, __FILE__, __LINE__);
                }
                return 0;
            }
        }
        startBuilding(type, site, heading);
        return 0;
    }
    case ORDER_REPAIR:
        // repair and build both work on buildTarget, so it is the field that has to be set here.
        buildTarget = orderTarget = o.getInt(0);
        setState(GS_MANUFACTURE_REPAIR, __FILE__, __LINE__);
        return 0;
    case ORDER_REPAIR_BUILDING:
    case ORDER_REPAIR_BRIDGE:
        orderTarget = o.getInt(0);
        // The robot walks to the spot stored from slot 1 on. The repair itself begins in
        // arriveAtRepairPlace, when the path ends.
        moveTo(o.positionAt(1), false);
        return 0;
    case ORDER_MOVE_UNRESTRICTED:
        buildTarget = -1;
        moveTo(o.getPosition(), true);
        return 0;
    default:
        return sob::executeOrder();
    }
}

// Tries to put the building on the map. There are three outcomes: the site still has to be cleared
// and the robot waits, the attempt fails and the job is given back, or the building exists and
// work on it starts.
void constRob::startBuilding(int32_t type, const objpos& site, float heading) {
    creationHeading = finiteHeading(heading);
    if (owner && owner->isComputer())
        markBuildingSite(type, site, false);
    commandObj* made = nullptr;
    // Tells apart the two kinds of failure. It turns false once the territory and the site have
    // passed, so a failure after that lies with makeObject and not with the place.
    bool refusedSite = true;
    if (isBuildingType(type) && territory::isPositionOwnedBy(site, owner)) {
        oxCNode* model = siteModel(type, site, creationHeading);
        if (model && isSiteClearForBuilding(model, nullptr, type, owner->getPlayerNumber())) {
            refusedSite = false;
            if (clearSiteOfUnits(model, type)) {
                // Units are still in the way. The waiting order goes in front and the build order
                // stays behind it, so this method is called again when awaitAllClear finds the
                // site free. Nothing is given back, as the job is still alive.
                orders.add(orderPacket(ORDER_AWAIT_ALL_CLEAR, kAwaitSite), ORDER_ADD_INTERRUPT);
                freeSite(model);
                creationHeading = 0.0f;
                return;
            }
            made = owner->makeObject(type, site, 0, 0, 1, 0);
        }
        freeSite(model);
    }
    // The heading applies to this one creation and is reset on both ways out, so that it does not
    // carry over to another object.
    creationHeading = 0.0f;
    if (!made) {
        if (owner && owner->getResourceManager()) {
            ::battalion* group = battalionOf(*this);
            // The battalion's construction task ends when the place was refused. If makeObject
            // failed on a good place, the task stays open and just this robot leaves.
            if (group && refusedSite)
                group->endConstructTask(this, false, true);
            if (group && group != poolOf(owner))
                group->removeUnit(this, poolOf(owner), true);
        }
        giveBackJob(type);
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
        return;
    }
    // Attached under the number 1, which orderRemoved uses to detach the effects when the build
    // order goes.
    attachObjectEffects(this, findEffect(1), 1);
    buildTarget = made->handleRecord.handle;
    if (made->timer)
        made->timer->start(commandObjTimer::kManufacture, 0, int(health), objType);
    if (isLocalRobot())
        playSfxForObject(kBuildStartedSound, this, true);
    made->setState(GS_BUILD, __FILE__, __LINE__);
    made->health = 0.0f;
    jobType = made->objType;
    // The placement is over. With buildJob at zero, a later onDeselect does not switch off a
    // placement mode that belongs to something else.
    buildJob = 0;
    if (owner && owner->isComputer())
        if (::battalion* group = battalionOf(*this)) {
            battalionObject* record = group->constructorRecord;
            if (record) {
                // The existing record is passed on to the new building. The unit it named before
                // must lose its link first, otherwise two objects would share one record.
                if (commandObj* named = record->unit(); named && named->battalion == record)
                    named->battalion = nullptr;
                record->handle = made->handleRecord.handle;
                record->type = made->objType;
                made->battalion = record;
            } else {
                group->constructorRecord = new battalionObject(made);
                group->constructorRecord->setOwner(group);
            }
        }
    setState(GS_MANUFACTURE, __FILE__, __LINE__);
}

// Decides by the order at the head of the queue what arriving means. With no order, or one of
// another kind, the base class handles it.
bool constRob::onPathEnd() {
    notifyHeroAlightBlocks();
    order* current = orders.head;
    if (!current)
        return sob::onPathEnd();
    switch (current->packet.type) {
    case ORDER_MOVE:
    case ORDER_MOVE_UNRESTRICTED:
        return arriveFromBuildMove(*current);
    case ORDER_REPAIR_BUILDING:
    case ORDER_REPAIR_BRIDGE:
        return arriveAtRepairPlace(*current);
    default:
        return sob::onPathEnd();
    }
}

bool constRob::arriveFromBuildMove(order& current) {
    orderPacket& move = current.packet;
    // Copied, because the queue changes before it is used for the last time.
    const int32_t moveType = move.type;
    if (move.value != 0) {
        // Slot 8 names the robot chosen to start the building. Others sent with the same move come
        // as helpers.
        const int32_t builderHandle = move.getInt(8);
        if (builderHandle == handleRecord.handle) {
            orderPacket buildNow(ORDER_BUILD_NOW);
            // The layout differs between the two packets: the site moves to slot 0 and the heading
            // from slot 6 to slot 3, where executeOrder reads them.
            buildNow.setPositionAt(0, move.getTargetPosition());
            buildNow.setFloat(3, move.getFloat(6));
            buildNow.value = move.value;
            orders.add(buildNow, ORDER_ADD_INTERRUPT);
            orders.nextOrder(moveType);
            setState(GS_STAND, __FILE__, __LINE__);
            return true;
        }
        auto* builder = dynamic_cast<constRob*>(live(builderHandle));
        if (builder) {
            // The builder has not placed the building yet, so there is nothing to help with.
            // Marking the order as new makes the helper carry it out again until the site exists.
            if (builder->buildTarget <= 0) {
                current.flags |= order::kNew;
                setState(GS_STAND, __FILE__, __LINE__);
                return true;
            }
            bool crowded = false;
            if (theObjectMap) {
                // Another construction robot within 0.8 units blocks the place, unless it is about
                // to wait for a route and so to leave.
                theObjectMap->beginRadiusQuery(position, 0.8f, OBJMAP_COMMAND);
                while (game_object* found = theObjectMap->nextInRadius(nullptr))
                    if (found != this && found->objType == kType &&
                        static_cast<commandObj*>(found)->pendingState != GS_WAIT_FOR_PATH)
                        crowded = true;
            }
            commandObj* site = live(builder->buildTarget);
            objpos spot;
            // A crowded helper gets a free spot around the building and repeats its move towards
            // it. If no spot is found, the order ends at the bottom of this method.
            if (crowded && site && site->getNode() &&
                findSpaceAroundNode(site->getNode(), this, position, spot)) {
                move.setPositionAt(0, spot);
                current.flags |= order::kNew;
                setState(GS_STAND, __FILE__, __LINE__);
                return true;
            }
            if (!crowded) {
                // The helper joins by a repair order. When repair finds the target still under
                // construction, it can pass the work on to build.
                buildTarget = orderTarget = builder->buildTarget;
                orderPacket help(ORDER_REPAIR, buildTarget);
                help.setInt(1, move.getInt(1));
                help.setInt(2, move.getInt(2));
                help.setInt(3, move.getInt(3));
                // The move is taken off after its values have been copied into the new packet,
                // since the reference to it is not valid for use afterwards.
                orders.nextOrder(ORDER_MOVE);
                orders.add(help, ORDER_ADD_INTERRUPT);
                return true;
            }
        }
    }
    // Reached by plain moves, by helpers whose builder no longer exists, and by crowded helpers
    // without a free spot.
    orders.nextOrder(moveType);
    setState(GS_STAND, __FILE__, __LINE__);
    return true;
}

bool constRob::arriveAtRepairPlace(order& current) {
    // A copy and not a reference, because nextOrder below gives up the order it came from.
    const orderPacket repairOrder = current.packet;
    commandObj* target = live(repairOrder.getInt(0));
    orders.nextOrder(0);
    // Tested again on arrival: the target may have been repaired, destroyed or captured during the
    // walk.
    if (target && canRepair(&target)) {
        orderPacket work(ORDER_REPAIR, repairOrder.getInt(0));
        work.setPositionAt(1, repairOrder.positionAt(1));
        orders.add(work, ORDER_ADD_INTERRUPT);
        return true;
    }
    setState(GS_STAND, __FILE__, __LINE__);
    return true;
}

// Gives back the bookings of builds that have not begun. A move counts just for the robot named as
// builder: if three robots share one build move, one booking is returned, not three. A build order
// counts while it is still marked new.
void constRob::cancelQueuedBuilds() {
    for (const order* o = orders.head; o; o = o->next) {
        const orderPacket& p = o->packet;
        const bool buildMove =
            p.type == ORDER_MOVE && p.value != 0 && p.getInt(8) == handleRecord.handle;
        const bool queuedBuildNow = p.type == ORDER_BUILD_NOW && (o->flags & order::kNew);
        if (buildMove || queuedBuildNow)
            giveBackJob(p.value);
    }
}

void constRob::orderAdded(orderPacket* o) {
    robot::orderAdded(o);
    if (!o)
        return;
    // repairersSent counts the repair orders aimed at an object, and orderRemoved takes the same
    // three kinds off again. idleUpdate compares the count with its limits, so a new kind of
    // repair order must be added in both places.
    if (o->type == ORDER_REPAIR || o->type == ORDER_REPAIR_BUILDING ||
        o->type == ORDER_REPAIR_BRIDGE)
        if (commandObj* target = live(o->getInt(0)))
            ++target->repairersSent;
}

void constRob::orderRemoved(orderPacket* o) {
    robot::orderRemoved(o);
    if (!o)
        return;
    switch (o->type) {
    // Cleans up after a build order, whether it was completed, refused or cancelled: the timer,
    // the effects, the site marker and the target are all reset here.
    case ORDER_BUILD_NOW:
        if (wallMode)
            joinWallPosts();
        if (timer)
            timer->kind = commandObjTimer::kIdle;
        jobType = 0;
        detachObjectEffects(this, 1);
        if (gamePointer)
            gamePointer->removeBuildingDest(this);
        buildTarget = 0;
        buildJob = 0;
        setState(GS_STAND, __FILE__, __LINE__);
        break;
    case ORDER_BUILD:
        if (gamePointer)
            gamePointer->removeBuildingDest(this);
        break;
    case ORDER_REPAIR:
    case ORDER_REPAIR_BUILDING:
    case ORDER_REPAIR_BRIDGE:
        // The target may have died in the meantime, and its count with it.
        if (commandObj* target = live(o->getInt(0)))
            --target->repairersSent;
        break;
    default:
        break;
    }
}

void constRob::onDeselect() {
    hidePlacementGhost();
    if (buildJob != 0) {
        cMouse3d::setPlacementMode(false);
        buildJob = 0;
    }
    // A wall whose placement was not finished is given up entirely, including the orders for posts
    // already set. Setting placementDone makes a second call harmless.
    if (placementDone == 0) {
        wallMode = 0;
        postCount = 0;
        nextPost = 0;
        orders.clear();
        cancelPath();
        placementDone = 1;
        setState(GS_STAND, __FILE__, __LINE__);
    }
}

sob* constRob::getBuildTarget() {
    return dynamic_cast<sob*>(live(buildTarget));
}

sob* constRob::getRepairTarget() {
    return dynamic_cast<sob*>(live(repairTarget));
}

void constRob::setRepairTarget(commandObj* target) {
    repairTarget = target ? target->handleRecord.handle : 0;
}

// Tells whether the robot can be given new work. Under the rules that cost a robot its life, one
// already committed to such a task is not available; otherwise it must be unreserved and have an
// empty queue.
bool constRob::isAvailable() {
    if (repairTarget != 0 && robotDiesOnFlagCapture)
        return false;
    if (robotDiesOnBuildingManufacture && orders.hasBuildNowOrder())
        return false;
    if (reservedSecond || aiReserved)
        return false;
    return orders.head == nullptr;
}

void constRob::panelOrder(int kind, int code, int argument, bool alternative, int index) {
    if (alternative)
        buildClick(kind, index, this);
    else
        commandObj::panelOrder(kind, code, argument, false, index);
}

// ---------------------------------------------------------------------------------------------
// Repairs

void repairStep(commandObj* target, commandObj* repairer) {
    if (!target || !target->owner || !target->info)
        return;
    // The repairer's owner pays, if there is one; without a repairer the target's own player does.
    player* payer = repairer && repairer->owner ? repairer->owner : target->owner;
    if (repairer && repairer->objType == constRob::kType)
        repairer->setHeading(direction::headingBetween(repairer->position, target->position),
                             false);
    // The time to work off comes from the target's owner. At zero nothing is done and no demand is
    // recorded.
    const double dt = target->owner->workBudget;
    if (dt == 0.0)
        return;
    const double material = target->info->getMaterialCost();
    const double cost = material * repairCostPercent / 100.0;
    const double rate = target->objType == kShipyard && target->state != GS_WORK
                            ? manufactureCreditsPerMinute
                            : repairCreditsPerMinute;
    const double maximum = target->getMaxHealth();
    // Nothing to repair at, or nothing to repair: no number that is not finite reaches the
    // credits or the health.
    if (rate <= 0.0 || maximum <= 0.0)
        return;
    // The rate is in credits per minute, so this is milliseconds. Material worth 600 at 300 per
    // minute takes 120000 ms.
    const double repairTime = material / rate * 60000.0;
    if (repairTime <= 0.0) {
        // Free material repairs at once, for nothing.
        target->health = float(maximum);
        return;
    }
    // The share of a full repair done in this step. In the example above, 1200 ms give 0.01: at 50
    // percent the full cost is 300, so 3 credits are paid, and a maximum health of 100 rises by 1.
    const double f = dt / repairTime;
    const bool paid = payer->credits.spend(float(cost * f));
    if (paid) {
        // A fire is cooled in paid steps alone, so a player without credits cannot put it out this
        // way.
        if (target->burn && target->burn->isBurning())
            target->burn->cool();
        target->health += float(maximum * f);
        if (target->health >= maximum) {
            // The last step usually overshoots, and the unused part is refunded: 0.5 health too
            // much, at a cost of 300 for 100 health, returns 1.5 credits.
            const double excess = double(target->health) - maximum;
            target->health = float(maximum);
            if (excess > 0.0)
                payer->credits.add(float(excess * cost / maximum));
            return;
        }
    }
    // Records the credits wanted per millisecond, here 300 / 120000 = 0.0025. An unpaid step
    // counts too, so the demand shows even when the credits are short; the step that completes the
    // repair does not.
    payer->workDemand += float(cost / repairTime);
}

bool constRob::canRepair(commandObj** pointer) {
    commandObj* target = pointer ? *pointer : nullptr;
    if (!target || target == this)
        return false;
    if (owner && owner->isEnemyOf(target->owner))
        return false;
    // Neutral buildings may be repaired, neutral units may not.
    if (isUnitType(target->objType) && isNeutral(target->owner))
        return false;
    // A building under construction can be helped along, unless it is the one this robot is
    // already building.
    if (isBuildingOrFlag(target->objType) && target->state == GS_BUILD &&
        target->handleRecord.handle != buildTarget)
        return true;
    // A fire is a reason to repair even at full health.
    if (burningOf(target) > 0.0f)
        return true;
    if (target->objType == kShipyard && target->state == GS_DESTROYED)
        return territory::isPositionOwnedBy(target->position, owner);
    return target->maxHealth > target->health;
}

int constRob::repair() {
    startWeldSound();
    if (getStun())
        return 0;
    commandObj* target = live(buildTarget);
    // State first, then the order, as in build. Both are needed: without nextOrder the finished
    // repair would stay at the head of the queue.
    const auto stop = [this] {
        setState(GS_STAND, __FILE__, __LINE__);
        orders.nextOrder(0);
        return 0;
    };
    if (!target)
        return stop();
    if (isUnitType(target->objType)) {
        // Checked in each update, so the repair ends as soon as the unit moves off, is about to
        // move, leaves the ground or changes owner.
        if (position.distanceSquaredXZ(target->position) > kUnitReachSquared ||
            target->owner != owner || !target->isOnGround() || isMovingState(target->state) ||
            isMovingState(target->pendingState))
            return stop();
    } else if (isBuildingOrFlag(target->objType)) {
        // Bridges and shipyards are exempt from the distance test, so the robot may work on them
        // from further away.
        if ((target->owner != owner && !isNeutral(target->owner)) ||
            (target->objType != kBridge && target->objType != kShipyard &&
             distanceTo(target) > kBuildingReach))
            return stop();
    }
    if (target->state == GS_BUILD) {
        ::battalion* pool = poolOf(owner);
        // Robots of a working battalion advance the building's own timer through build. A robot in
        // the pool goes on to the repair steps below.
        if (!pool || battalionOf(*this) != pool)
            return build();
    }
    if (target->health >= target->getMaxHealth() && burningOf(target) == 0.0f)
        return stop();
    if (target->objType == kBridge) {
        // The bridge must first enter its repair state. Health is added in the updates in which
        // that state is the current one.
        if (target->state == GS_WORK)
            target->setState(GS_UNDER_BRIDGE_REPAIR, __FILE__, __LINE__);
        if (target->state == GS_UNDER_BRIDGE_REPAIR)
            repairStep(target, this);
        if (weldNode) {
            weldNode->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
            weldNode->clearOption(OX_NODE_HIDDEN);
        }
        return 0;
    }
    if (target->objType == kShipyard && target->state == GS_DESTROYED) {
        player* old = target->owner;
        if (old) {
            // The wreck passes to the robot's owner. It leaves the old player's count and list
            // before setOwner, and joins the new one's after it, so that both players' books stay
            // right.
            old->changeTypeCount(target->objType, -1);
            old->removeObject(target);
        }
        target->setOwner(owner);
        if (owner) {
            owner->changeTypeCount(target->objType, 1);
            owner->storeObject(target);
        }
        target->setState(GS_UNDER_SHIPYARD_REPAIR, __FILE__, __LINE__);
        if (weldNode) {
            weldNode->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
            weldNode->clearOption(OX_NODE_HIDDEN);
        }
        return 0;
    }
    if (target->objType != kShipyard)
        showWeldBeam(target);
    repairStep(target, this);
    return 0;
}

void constRob::idleUpdate() {
    if (unitShape::isAboard(*this))
        return;
    const int32_t now = int32_t(gameClock.getTime());
    // Unsigned subtraction gives the elapsed time even when the clock passes the largest signed
    // value: 0x80000010 minus 0x7FFFFFF0 is 32.
    if (uint32_t(now) - uint32_t(lastIdleCheck) < uint32_t(kRepairCheckInterval))
        return;
    lastIdleCheck = now;
    ::battalion* pool = poolOf(owner);
    // Repairs are sought by robots that stand idle, have no orders, are not tied to a working
    // battalion and are not being repaired themselves.
    if (state == GS_STAND && !orders.head && (!pool || battalionOf(*this) == pool) &&
        repairersSent == 0 && theObjectMap && owner) {
        commandObj* choice = nullptr;
        const float reach = info ? info->visibleRange : 0.0f;
        const uint16_t region = zoneAt(position);
        theObjectMap->beginRadiusQuery(position, reach, OBJMAP_COMMAND);
        float distance = 0.0f;
        std::vector<commandObj*> candidates;
        // The candidates are collected first, so that the query is over before they are examined.
        while (game_object* found = theObjectMap->nextInRadius(&distance))
            candidates.push_back(static_cast<commandObj*>(found));
        for (commandObj* c : candidates) {
            const int32_t t = c->objType;
            // An object in another connected area cannot be reached on the ground, however near it
            // is.
            if (c == this || c->owner != owner || !(game_object::isCommandType(t)) ||
                zoneAt(c->position) != region)
                continue;
            const int32_t limit = t == kCommandCentre   ? kCentreRepairers
                                  : isBuildingOrFlag(t) ? kBuildingRepairers
                                                        : kUnitRepairers;
            if (c->repairersSent >= limit || !c->isOnGround())
                continue;
            // Applied to the current and the pending state, so that an object about to leave is
            // passed over as well.
            const auto busy = [](uint16_t s) {
                return isMovingState(s) || s == GS_DESTROYED || s == GS_MANUFACTURE_REPAIR;
            };
            if (busy(c->state) || busy(c->pendingState))
                continue;
            if (isUnitType(t) && static_cast<sob*>(c)->isSpyHidden())
                continue;
            if (c->health >= c->maxHealth)
                continue;
            // A damaged command centre beats other candidates, whatever their health and whatever
            // order the query returned them in.
            if (t == kCommandCentre) {
                choice = c;
                continue;
            }
            if (choice && choice->objType == kCommandCentre)
                continue;
            // Compares health itself, not the share that is left: a unit at 50 of 60 is chosen
            // before a building at 200 of 1000.
            if (!choice || c->health < choice->health)
                choice = c;
        }
        // With a credit rating below average, nothing but a command centre is repaired unasked.
        if (choice && (owner->getCreditRating() >= AVERAGE || choice->objType == kCommandCentre)) {
            objpos spot;
            bool found = false;
            if (isUnitType(choice->objType))
                found = sob::recalculateMoveXYZ(this, spot, choice, 0);
            else if (choice->getNode())
                found = findSpaceAroundNode(choice->getNode(), this, choice->position, spot);
            if (found) {
                orderPacket repairOrder(ORDER_REPAIR_BUILDING, choice->handleRecord.handle);
                repairOrder.setPositionAt(1, spot);
                orders.add(repairOrder, 0);
                // Having found work, the robot skips the base class's idle behaviour, which could
                // otherwise disturb the order just given.
                return;
            }
        }
    }
    robot::idleUpdate();
}

void constRob::pursueTarget(bool expired) {
    commandObj* target = live(guardHandle);
    // A guarded object that is damaged gets repaired instead of merely followed.
    if (target && target->health < target->maxHealth) {
        objpos spot = target->position;
        // Sent as an order message rather than put straight into the queue. If no spot can be
        // found nothing is sent, and the base class's pursuit is still skipped while the damage
        // lasts.
        if (sob::recalculateMoveXYZ(this, spot, target, 0))
            theJx.orders.sendPositionOrder(kRepairMessage, ORDER_REPAIR_BUILDING, this,
                                           kReplaceFlags, target->handleRecord.handle, spot);
        return;
    }
    sob::pursueTarget(expired);
}
