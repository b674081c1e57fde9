// The helicopter base: altitude and tilt, landing and take-off, flights, orders and route ends.
#include "units/heli.h"

#include "ai/transport.h"
#include "audio/sfxtable.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "buildings/objeffects.h"
#include "buildings/trails.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "units/unitshape.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/robot.h"

#include "oxforce.h"
#include "oxnode.h"
#include "oxpath.h"
#include "oxslider.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

// Flies a helicopter whose route supplies place and heading while updateAltitude() works out
// height and tilt on its own. The landed flag joins the two sides: orders set it through
// setLanded(), updateAltitude() picks the target height from it, and takeOffOrLand() finishes the
// order once isOnGround() or isAtCruiseHeight() confirms the height. Longer jobs are chains of
// queued orders, which onPathEnd() extends when a flight arrives. The absolute height is
// groundHeight plus altitude, so those two fields must be changed together.
poNDynCreate::factory<heli> factory("heli");

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kBug = 23;
// The request tag of a unit's searched route.
constexpr uint8_t kRouteTag = 23;

// Landing and take-off sounds by type 20..24.
constexpr int32_t kLandingSound[5] = {1, 2, 3, 24, 5};
constexpr int32_t kTakeOffSound[5] = {1, 2, 3, 25, 4};

// The slider's period (s) and the downdraft force's strength and range.
constexpr float kBobSeconds = 4.0f;
constexpr float kDowndraftStrength = 2.0f;
constexpr float kDowndraftRange = 8.0f;

// The transport helicopter and the Bug climb, tilt and (the Bug) sink more gently.
bool isHeavy(int32_t type) {
    return type == heli::kTransportCopter || type == kBug;
}

} // namespace

heli::heli(int32_t type, const objpos& at, player* unitOwner) : cargoVehicle(type, at, unitOwner) {
    // Over water the surface counts as the ground when it is higher.
    groundHeight = std::max(groundAt(at.x, at.z), waterLevel());
    // The drift point starts on the unit itself, so a new helicopter has no offset to tilt from.
    driftX = at.x;
    driftZ = at.z;
}

heli::heli() {
    unitShape::reportDefaultUse();
}

void heli::deleteRotors() {
    if (dyn)
        return;
    delete rotorA;
    delete rotorB;
    // Cleared so that a second call deletes nothing.
    rotorA = rotorB = nullptr;
}

float heli::groundAt(float x, float z) {
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

float heli::waterLevel() {
    return the3dEngine ? the3dEngine->waterHeight : 0.0f;
}

objpos heli::nodePlace() const {
    return unitShape::soundPlace(*this);
}

void heli::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        cargoVehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    buildingFrame::serializeOwned(archive, rotorA, loading);
    buildingFrame::serializeOwned(archive, rotorB, loading);
    archive.serialize(landed, loading);
    // The ten values are saved in this order, and loading reads them back in the same one.
    for (float* f : {&groundClearance, &cruiseHeight, &bobHeight, &groundHeight, &altitude,
                     &climbSpeed, &driftX, &driftZ, &driftVelocityX, &driftVelocityZ})
        archive.serialize(*f, loading);
    if (!loading || archive.isFailed())
        return;
    // updateAltitude() feeds several of these values back into themselves, so one NaN or infinity
    // would never leave them again.
    for (float f : {groundClearance, cruiseHeight, bobHeight, groundHeight, altitude, climbSpeed,
                    driftX, driftZ, driftVelocityX, driftVelocityZ})
        if (!std::isfinite(f)) {
            archive.fail("heli: a saved height or drift is not a number");
            return;
        }
    // The slider divides by the difference.
    if (!(cruiseHeight > groundClearance))
        archive.fail("heli: cruise height %g not above the ground clearance %g",
                     double(cruiseHeight), double(groundClearance));
}

// ---- the model -----------------------------------------------------------------------------------

void heli::bindModelNodes(bool loading) {
    oxCNode* model = getNode();
    if (!model)
        return;
    // Only a new model is turned to zero; a loaded one keeps its saved rotation.
    if (!loading)
        model->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    // The model must not be tied to the terrain, since updateAltitude() sets its height and tilt
    // itself.
    model->clearOption(OX_NODE_ALIGN_TO_GROUND | OX_NODE_ON_GROUND);
    model->setShadowMode(oxShadowMode(1));
    // The bob starts with its full reach of bobHeight either way; updateAltitude() then scales
    // both ends with the height.
    oxCNode* slider = unitShape::insertBobbingSlider(*this, oxCVector3d(0.0f, -bobHeight, 0.0f),
                                                     oxCVector3d(0.0f, bobHeight, 0.0f),
                                                     kBobSeconds, oxANIMATOR_PINGPONG);
    if (!slider)
        return;
    slider->clearOption(OX_NODE_ON_GROUND);
    if (objType != kBug)
        nodeUtil::setTreeOption100000(slider, true);
    slider->setAltitude(groundClearance);
    if (!airUnitForcesOn())
        return;
    // A model that already has a force below its slider keeps that one, so binding again does not
    // add a second downdraft.
    for (oxCNode* n = slider->getFirstChild(); n; n = n->getNext())
        if (n->getNodeType() == OX_NODE_TYPE_FORCE)
            return;
    // A force that cannot be made is left out; the helicopter flies without it.
    oxCNode* made = createEffectModel(kDowndraftModel);
    if (!made)
        return;
    made->relink(slider);
    if (auto* force = dynamic_cast<oxCForce*>(made)) {
        force->setStrength(kDowndraftStrength);
        force->setRange(kDowndraftRange);
    }
}

void heli::updateAltitude() {
    oxCNode* unitNode = getNode();
    if (!unitNode)
        return;
    // The mean of four frame times, turned from milliseconds into seconds: 20, 20, 40 and 40 give
    // 0.03. Averaging evens out a single long frame.
    const float t =
        float(frameTimes[0] + frameTimes[1] + frameTimes[2] + frameTimes[3]) * 0.25f * 0.001f;
    objpos at = nodePlace();
    float c = groundAt(at.x, at.z);
    if (!landed) {
        // In flight the ground is averaged over the centre and four points 3 units off on both
        // axes, and the mean is used only when it is higher. With 10 at the centre and 14 at the
        // corners it is 13.2, so the climb begins before the slope is reached.
        const float mean =
            0.2f * (c + groundAt(at.x - 3.0f, at.z - 3.0f) + groundAt(at.x + 3.0f, at.z + 3.0f) +
                    groundAt(at.x - 3.0f, at.z + 3.0f) + groundAt(at.x + 3.0f, at.z - 3.0f));
        if (mean > c)
            c = mean;
    }
    // The middle term lifts the ground to the water surface: ground 2 and water 5 add 3, while dry
    // land adds 0.
    const float target =
        c + std::max(0.0f, waterLevel() - c) + (landed ? groundClearance : cruiseHeight);
    const float current = groundHeight + altitude;
    // Works like a spring: the further the target height, the stronger the push. A gap of 10 with
    // factor 4 and t = 0.05 adds 2 to the climb speed, and the damping below keeps it from
    // swinging for long.
    if (target > current)
        climbSpeed += (target - current) * (isHeavy(objType) ? 2.0f : 4.0f) * t;
    else if (target < current)
        climbSpeed -= (current - target) * (objType == kBug ? 1.0f : 2.0f) * t;
    // Taking off the change in ground keeps the absolute height steady. When the ground rises from
    // 10 to 12, an altitude of 8 becomes 6 and the sum stays 18 before the climb is added.
    altitude = altitude - (c - groundHeight) + climbSpeed * t;
    if (altitude < groundClearance) {
        altitude = groundClearance;
        // Sinking ends at the ground clearance, but an upward speed is kept so that a take-off is
        // not held back.
        if (climbSpeed < 0.0f)
            climbSpeed = 0.0f;
    }
    unitNode->setTranslation(OX_AXIS_Y, c + altitude, OX_TRANSFORM_SET);
    climbSpeed *= 0.85f;
    // Stored only now, because the lines above need the ground height of the previous update.
    groundHeight = c;

    const objpos& p = updatePosition();
    // The drift point chases the unit with a velocity of its own, so it lags when the unit speeds
    // up and runs past when it slows. That offset is what tilts the model.
    driftVelocityX += (p.x - driftX) * 0.1f;
    driftVelocityZ += (p.z - driftZ) * 0.1f;
    driftX += driftVelocityX * t;
    driftZ += driftVelocityZ * t;
    const float damping = state == GS_DRIVE ? 0.95f : 0.9f;
    driftVelocityX *= damping;
    driftVelocityZ *= damping;
    // The drift point is projected eight time steps ahead before it is compared with the unit's
    // position.
    const float dx = driftX + driftVelocityX * t * 8.0f - p.x;
    const float dz = driftZ + driftVelocityZ * t * 8.0f - p.z;
    const float a = unitNode->getRotation().y * kPi / 180.0f;
    // Turns the world offset into the unit's own axes: at heading 0, lateral is dx and forward is
    // dz.
    const float lateral = std::cos(a) * dx - std::sin(a) * dz;
    const float forward = std::sin(a) * dx + std::cos(a) * dz;
    // A trailing drift point gives a negative forward and so a positive pitch. At -3 the lighter
    // types would reach 45 and are held at 35, while a heavy one gets 30.
    const float pitch = std::clamp(-forward * (isHeavy(objType) ? 10.0f : 15.0f), -35.0f, 35.0f);
    const float roll = std::clamp(lateral * 20.0f, -20.0f, 20.0f);
    unitNode->setRotation(OX_AXIS_X, pitch, OX_TRANSFORM_SET);
    unitNode->setRotation(OX_AXIS_Z, roll, OX_TRANSFORM_SET);

    if (auto* slider = dynamic_cast<oxCSlider*>(unitNode)) {
        // The bob fades out towards the ground: with clearance 1 and cruise height 9, an altitude
        // of 5 gives half the swing. The two heights must differ, which serialize() checks on
        // loading.
        const float k = (altitude - groundClearance) / (cruiseHeight - groundClearance);
        slider->setMinPos(oxCVector3d(0.0f, -k * bobHeight, 0.0f));
        slider->setMaxPos(oxCVector3d(0.0f, k * bobHeight, 0.0f));
    }

    // While turning on the spot these types get a sideways push along their lateral axis, its sign
    // taken from turnRemaining. The roll is already set for this update, so the lean shows from
    // the next one.
    if ((objType == kScoutCopter || objType == kAttackCopter || objType == kWasp) &&
        state == GS_TURN) {
        const float side = std::cos(a) * t * 6.0f;
        const float ahead = std::sin(a) * t * 6.0f;
        if (turnRemaining < 0.0f) {
            driftVelocityX += side;
            driftVelocityZ -= ahead;
        } else if (turnRemaining > 0.0f) {
            driftVelocityX -= side;
            driftVelocityZ += ahead;
        }
    }
}

// ---- landing and flights -------------------------------------------------------------------------

void heli::setLanded(bool on) {
    // Orders call this freely; without a change of state there is no second sound.
    if (landed == on)
        return;
    landed = on;
    if (objType >= kScoutCopter && objType <= kWasp) {
        const int i = objType - kScoutCopter;
        playSfxForObject(on ? kLandingSound[i] : kTakeOffSound[i], this, true);
    }
}

void heli::startFlightTo(const objpos& target, bool direct) {
    // The old attack and path are given up before the new path is made, since path is overwritten
    // below.
    combat->stopAttack();
    cancelPath();
    if (direct) {
        // A direct flight takes no terrain limits; the other form passes the gradients and
        // forbidden ground on to a route search.
        path = new apath(position, target, routeVehicle);
    } else {
        const int maxGradient = info ? info->maxGradient : 0;
        const int maxLateral = info ? info->maxLateral : 0;
        path = new apath(position, target, getCannotGoOn(), routeVehicle, maxGradient, maxLateral,
                         objType == kBug || heroIndex != -1, kRouteTag, true);
    }
    setState(GS_WAIT_FOR_PATH, __FILE__, __LINE__);
}

objpos heli::freeSpotNear(const objpos& at) {
    objpos spot = at;
    if (!findFreeSpaceAround(this, spot, nullptr, 0.0f, true, 1.0f, true, nullptr))
        spot = at;
    return spot;
}

bool heli::executeUnloadOrder() {
    if (!orders.head || orders.head->packet.type != ORDER_UNLOAD)
        return false;
    const objpos destination = orders.head->packet.getPosition();
    // A position other than zero means the unit must still fly there. On arrival onPathEnd()
    // zeroes it, and the same order then falls through to the unloading below.
    if (destination.x != 0.0f || destination.y != 0.0f || destination.z != 0.0f) {
        setLanded(false);
        startFlightTo(destination, true);
        return true;
    }
    cancelPath();
    unloading = true;
    setState(GS_UNLOAD, __FILE__, __LINE__);
    return true;
}

objpos heli::pointBehind(float distance, float extraDegrees) const {
    // Heading 0 and distance 5 give a point at z - 5; 90 extra degrees turn that to x - 5. Without
    // a node the heading counts as 0.
    const float h = ((node ? node->getRotation().y : 0.0f) + extraDegrees) * kPi / 180.0f;
    return objpos(position.x - std::sin(h) * distance, position.y,
                  position.z - std::cos(h) * distance);
}

bool heli::landingSpot(objpos& spot) {
    // The Bug accepts the spot unchanged, so it comes down right where it is.
    if (objType == kBug)
        return true;
    return findFreeSpaceAround(this, spot, nullptr, 0.0f, true, 1.0f, true, nullptr);
}

bool heli::executeGoUpDown() {
    // The order is a toggle, decided by the actual height and not by the landed flag.
    if (isOnGround()) {
        cancelPath();
        setLanded(false);
        setState(GS_TAKEOFF, __FILE__, __LINE__);
        return true;
    }
    const objpos here = updatePosition();
    objpos spot = here;
    if (landingSpot(spot)) {
        const float dx = spot.x - here.x;
        const float dz = spot.z - here.z;
        // Compares squares: a spot within half a unit counts as being there already.
        if (dx * dx + dz * dz > 0.25f) {
            // The land order stays queued behind the move and runs again on the spot.
            orderPacket move(ORDER_MOVE, 0);
            move.setPositionAt(0, spot);
            orders.add(move, ORDER_ADD_INTERRUPT);
            return false;
        }
    }
    cancelPath();
    setLanded(true);
    // GS_TAKEOFF serves the descent too; takeOffOrLand() tells the directions apart by the landed
    // flag.
    setState(GS_TAKEOFF, __FILE__, __LINE__);
    return true;
}

bool heli::executeReload(int32_t buildingHandle) {
    commandObj* building = unitShape::liveObject(buildingHandle);
    // The building may be gone by the time the order comes up; the order is then dropped and the
    // next one takes over.
    if (!building) {
        serviceHandle = 0;
        orders.nextOrder(0);
        return false;
    }
    serviceHandle = buildingHandle;
    const objpos spot = freeSpotNear(building->updatePosition());
    setLanded(false);
    startFlightTo(spot, true);
    return true;
}

int heli::executeOrder() {
    if (!orders.head)
        return sob::executeOrder();
    orderPacket& order = orders.head->packet;
    switch (order.type) {
    case ORDER_MOVE:
    case ORDER_MOVE_UNRESTRICTED:
        setLanded(false);
        startFlightTo(order.getPosition(), order.type == ORDER_MOVE_UNRESTRICTED);
        break;
    case ORDER_ATTACK:
        setLanded(false);
        orderAttackPosition(&order);
        break;
    case ORDER_ATTACK_NME:
        setLanded(false);
        combat->removeAggression(AGGRESSION_AUTO_TARGET);
        order_attack_nme(&order);
        break;
    case ORDER_GO_UPDOWN:
        // False means that a move was put in front, so the order is not yet carried out and
        // chasingTarget is left as it was.
        if (!executeGoUpDown())
            return 0;
        break;
    case ORDER_RELOAD:
        if (!executeReload(order.getInt(0)))
            return 0;
        break;
    case ORDER_GUARD:
        setLanded(false);
        return sob::executeOrder();
    case ORDER_RELOADREPAIR:
        // No setLanded(false) here: this order follows a landing, and the unit has to stay down
        // for it.
        setState(GS_RELOAD, __FILE__, __LINE__);
        break;
    default:
        return sob::executeOrder();
    }
    chasingTarget = false;
    return 0;
}

bool heli::onPathEnd() {
    order* current = orders.head;
    if (!current)
        return sob::onPathEnd();
    orderPacket& order = current->packet;
    switch (order.type) {
    case ORDER_MOVE:
    case ORDER_MOVE_UNRESTRICTED:
        // Only a move whose word 7 is 2 ends in a landing; any other goes to the base class.
        if (order.getInt(7) != 2)
            break;
        orders.nextOrder(0);
        orders.add(orderPacket(ORDER_GO_UPDOWN, 0), ORDER_ADD_INTERRUPT);
        return true;
    case ORDER_RELOAD:
        orders.nextOrder(0);
        // Each interrupting order goes in front of the queue, so the two are added in reverse: the
        // landing runs first and the repair after it.
        orders.add(orderPacket(ORDER_RELOADREPAIR, 0), ORDER_ADD_INTERRUPT);
        orders.add(orderPacket(ORDER_GO_UPDOWN, 0), ORDER_ADD_INTERRUPT);
        return true;
    case ORDER_UNLOAD:
        // The emptied position makes executeUnloadOrder() unload on the spot when this order
        // returns after the landing.
        for (int word = 0; word < 3; ++word)
            order.setInt(word, 0);
        orders.add(orderPacket(ORDER_GO_UPDOWN, 0), ORDER_ADD_INTERRUPT);
        return true;
    default:
        break;
    }
    return sob::onPathEnd();
}

// ---- state handlers ------------------------------------------------------------------------------

int heli::takeOffOrLand() {
    if (!landed) {
        // The order ends only when the height is reached; until then the handler returns and is
        // called again.
        if (isAtCruiseHeight()) {
            orders.nextOrder(0);
            setState(GS_STAND, __FILE__, __LINE__);
        }
        return 0;
    }
    if (!isOnGround())
        return 0;
    orders.nextOrder(0);
    setState(GS_STAND, __FILE__, __LINE__);
    // The transport manager hears of the arrival only after touchdown.
    if (objType == kTransportCopter)
        if (aiTransportManager* manager = findTransportManager(owner))
            manager->vehicleReachedPoint(uint32_t(handleRecord.handle));
    return 0;
}

int heli::wait_for_path() {
    if (path && path->isReady()) {
        const uint8_t status = path->status.load(std::memory_order_acquire);
        // Holds back only a route that was agreed and is needed; other results go straight to the
        // shared waiting code.
        if (!(status & (apath::kNotAgreed | apath::kNoRouteNeeded))) {
            if (!isAtCruiseHeight()) {
                // Climbs while it waits; no take-off sound here.
                landed = false;
                return 0;
            }
            // The path must leave the height alone, since updateAltitude() controls it.
            if (oxCPath* pathNode = path->getPathNode())
                pathNode->setFlag(OX_PATH_KEEP_HEIGHT);
        }
    }
    return unitShape::waitForPath(*this, unitShape::routeFollower::heli,
                                  "heli::wait_for_path() : no path");
}

int heli::heliDrive() {
    if (!path) {
        tryBoard();
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    oxCPath* pathNode = path->getPathNode();
    // The first update with a new path still has the node under another parent, so the unit is
    // attached here.
    if (pathNode && node && node->getParent() != pathNode) {
        moveAlongPath(false);
        pathTimer.start(5000);
        // moveAlongPath() may have dropped the path, so the pointer is checked and its node
        // fetched afresh.
        if (!path)
            return 0;
        pathNode = path->getPathNode();
    }
    if (pathNode && pathNode->getMode() == oxANIMATOR_FINISHED) {
        if (abandonPath()) {
            if (combat->getAggression() & AGGRESSION_ATTACK_MOVE)
                combat->removeAggression(AGGRESSION_ATTACK_MOVE);
            objpos aim;
            // With a target found or in reach the current order stays as it is.
            if (combat->searchTarget(aim, nullptr) || combat->canEngage(aim, 0))
                return 0;
            order* current = orders.head;
            // An attack order whose target no longer exists is removed, or it would stay at the
            // head of the queue.
            if (current && current->packet.type == ORDER_ATTACK_NME &&
                !unitShape::liveObject(current->packet.getInt(0)))
                orders.nextOrder(0);
        }
    } else if (pathNode && node) {
        const float heading = pathNode->getInterpolatedHeading(pathNode->getInterpolatedTime());
        node->setRotation(OX_AXIS_Y, heading, OX_TRANSFORM_SET);
    }
    // Tested again because the steps above may have left the drive state.
    if (state == GS_DRIVE && guardHandle != 0)
        checkPursuit();
    return 0;
}

// ---- queries -------------------------------------------------------------------------------------

bool heli::isOnGround() {
    const float ground = groundAt(position.x, position.z);
    // Water depth is added because altitude counts from the ground below it: clearance 1 over 3
    // units of water gives a limit of 4.5.
    return altitude < groundClearance + std::max(0.0f, waterLevel() - ground) + 0.5f;
}

bool heli::isAtCruiseHeight() {
    // There is no upper bound, so overshooting the cruise height also counts as having reached it.
    return altitude > cruiseHeight - 0.5f;
}

void heli::stun(int duration) {
    // A helicopter in the air ignores the stun altogether.
    if (isOnGround())
        commandObj::stun(duration);
}

uint32_t heli::getCannotGoOn() {
    return info ? uint32_t(info->getCannotGoOn()) : 0;
}
