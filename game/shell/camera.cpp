// camera: the orbit camera over the look-at node. See camera.h.
#include "shell/camera.h"

#include "catalogue/tuningvalues.h"
#include "gui/gameoptions.h"
#include "oxcamera.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "players/gameplayers.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

framePointerMotion pointerMotion;

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
// The look-at node closes this share of its distance to the look-at point each frame.
constexpr float kFollowXZ = 0.35f;
constexpr float kFollowHeightFast = 0.33f;
constexpr float kFollowHeightSlow = 0.05f;
// A look-at point further than this above or below the terrain is put onto it.
constexpr float kTerrainSnap = 2.0f;
// The edge scroll's speed limit per axis, counts.
constexpr int32_t kScrollLimit = 30;
constexpr float kScrollGain = 0.05f;
constexpr float kGrabGain = 0.3f;
constexpr float kStartAcceleration = 0.1f;
constexpr float kMaxAcceleration = 4.0f;
constexpr float kAccelerationGrowth = 1.2f;
// keepAboveGround gives up after this many 1-unit lifts (a terrain no camera can clear).
constexpr int kMaxLifts = 4096;

float groundHeight(float x, float z) {
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

const baseOptions* settings() {
    return cJx::getSettings();
}

float clampPitch(float pitch) {
    return std::clamp(pitch, cameraMinAngle, std::max(cameraMinAngle, cameraMaxAngle));
}

} // namespace

camera::camera(oxCCamera* node, int attachmentValue) : cameraNode(node) {
    homePosition = node->getPosition();
    homeRotation = node->getRotation();
    lookAtPoint = homePosition;
    oxCNode* parent = node->getParent();
    attachment = parent && parent == parent->getScene() ? 0 : attachmentValue;
    node->setFieldOfView(45.0f);
    reset();
    createLookAtNode(homePosition);
}

camera::~camera() {
    endBounceFlight();
    delete lookAtNode;
    delete cameraNode;
}

void camera::reset() {
    orbitDistance = kDefaultDistance;
    scrollDivisor = kDefaultScrollDivisor;
    orbitMode = true;
    terrainFollow = true;
    grab = rotateGrab = liftGrab = zoomGrab = false;
    dragX = dragY = false;
    scrollBits = 0;
    scrollStart = false;
    moved = cameraMoved = false;
    autopilot = flightValid = false;
}

void camera::select() {
    if (oxCScene* scene = cameraNode->getScene())
        scene->selectCamera(cameraNode);
}

void camera::createLookAtNode(const oxCVector3d& at) {
    if (lookAtNode) {
        lookAtNode->setTranslation(at, OX_TRANSFORM_SET);
        return;
    }
    lookAtNode = oxCNode::createNode(OX_NODE_TYPE_OBJECT);
    lookAtNode->rename("LOOKATNODE");
    lookAtNode->setOption(OX_NODE_HIDDEN);
    lookAtNode->clearOption(OX_NODE_PICKABLE | OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
    lookAtNode->setTranslation(at, OX_TRANSFORM_SET);
    oxCScene* scene = cameraNode->getScene();
    if (!scene && the3dEngine)
        scene = the3dEngine->scene;
    if (scene)
        scene->addChild(lookAtNode);
}

oxCVector3d camera::getLookAtNodePosition() {
    return lookAtNode ? lookAtNode->getPosition() : oxCVector3d();
}

oxCVector3d camera::cameraPosition() {
    return cameraNode->getPosition();
}

float camera::heading() const {
    return cameraNode->getRotation().y;
}

float camera::pitch() const {
    return cameraNode->getRotation().x;
}

void camera::observe() {
    cameraNode->observe(lookAtNode, OX_OBSERVE_ALONG_HEADING, orbitDistance);
}

void camera::setLookAt(float x, float, float z) {
    const oxCVector3d at(std::fabs(x), 0.0f, std::fabs(z));
    createLookAtNode(at);
    lookAtPoint = at;
    observe();
}

void camera::moveTo(const oxCVector3d& point, float) {
    setTargetPoint(point);
}

void camera::setTargetPoint(const oxCVector3d& point) {
    if (autopilot || flightValid) {
        lookAtPoint = point;
        return;
    }
    if (!lookAtNode)
        createLookAtNode(point);
    if (point == lookAtNode->getTranslation())
        return;
    oxCVector3d target = point;
    target.x = std::clamp(target.x, playableArea.getMin().x,
                          std::max(playableArea.getMin().x, playableArea.getMax().x));
    target.z = std::clamp(target.z, playableArea.getMin().y,
                          std::max(playableArea.getMin().y, playableArea.getMax().y));
    lookAtPoint = target;
    if (terrainFollow) {
        const float ground = groundHeight(lookAtPoint.x, lookAtPoint.z);
        if (std::fabs(lookAtNode->getTranslation().y - ground) > kTerrainSnap)
            lookAtPoint.y = ground;
    }
}

void camera::pan(float dx, float dz) {
    if (const baseOptions* options = settings())
        scrollDivisor = options->getScrollSpeed();
    if (scrollDivisor == 0.0f)
        return;
    const float a = dx / scrollDivisor;
    const float b = dz / scrollDivisor;
    const float h = heading() * kDegreesToRadians;
    panStepX = a * std::cos(h) - b * std::sin(h);
    panStepZ = -a * std::sin(h) - b * std::cos(h);
    if (!lookAtNode)
        createLookAtNode(lookAtPoint);
    setTargetPoint(lookAtNode->getTranslation() + oxCVector3d(panStepX, 0.0f, panStepZ));
}

void camera::zoom(float delta) {
    orbitDistance = std::clamp(orbitDistance + delta, kMinDistance, kMaxDistance);
}

void camera::rotate(float dHeading, float dPitch) {
    float h = heading() + dHeading;
    if (h > 360.0f)
        h -= 360.0f;
    float p = pitch() + dPitch;
    if (p > 360.0f)
        p -= 360.0f;
    p = clampPitch(p);
    cameraNode->setRotation(oxCVector3d(p, h, cameraNode->getRotation().z), OX_TRANSFORM_SET);
    keepAboveGround();
    observe();
    cameraNode->update();
}

void camera::setAngles(float newHeading, float newPitch) {
    if (newHeading == -1.0f && newPitch == -1.0f)
        return;
    float h = newHeading == -1.0f ? heading() : newHeading;
    if (h > 360.0f)
        h -= 360.0f;
    const float p = clampPitch(newPitch == -1.0f ? pitch() : newPitch);
    cameraNode->setRotation(oxCVector3d(p, h, cameraNode->getRotation().z), OX_TRANSFORM_SET);
}

void camera::clearLookAt() {
    cameraNode->setTarget("");
}

void camera::shake(float x, float y, float z, float power) {
    const float distance = (cameraPosition() - oxCVector3d(x, y, z)).length();
    if (distance <= 0.0f)
        return;
    const float c = power * 0.05f / distance;
    auto draw = [c] { return (float(oxRand()) / 32767.0f) * 2.0f * c - c; };
    const float dx = draw();
    const float dy = draw();
    const float dz = draw();
    cameraNode->setTranslation(oxCVector3d(dx, dy, dz), OX_TRANSFORM_ADD);
}

bool camera::isAtLookAt() {
    if (!lookAtNode)
        return false;
    const oxCVector3d& at = lookAtNode->getTranslation();
    return int(at.x) == int(lookAtPoint.x) && int(at.z) == int(lookAtPoint.z);
}

bool camera::hasArrived() {
    if (dragX || dragY)
        return (dragY && std::fabs(heading() - savedHeading) > 1.0f) ||
               (dragX && std::fabs(pitch() - savedPitch) > 1.0f);
    const oxCVector3d position = cameraPosition();
    if (isAtLookAt() && !grab)
        grabPosition = position;
    return std::fabs(position.x - grabPosition.x) >= 0.75f ||
           std::fabs(position.z - grabPosition.z) >= 0.75f;
}

void camera::beginGrab() {
    if (grab)
        return;
    grab = true;
    moved = false;
    scrollBits = 0;
    lastDx = lastDy = 0;
    grabPosition = cameraPosition();
    cameraMoved = false;
    accelX = accelY = accelZ = kStartAcceleration;
}

bool camera::endGrab() {
    const bool was = grab;
    grab = moved = cameraMoved = false;
    return was;
}

namespace {
// Starting a grab kind that is not on yet.
void startKind(bool& kind, uint32_t& bits, int32_t& dx, int32_t& dy, float& ax, float& ay,
               float& az) {
    if (kind)
        return;
    kind = true;
    bits = 0;
    dx = dy = 0;
    ax = ay = az = kStartAcceleration;
}
} // namespace

void camera::beginRotateGrab() {
    startKind(rotateGrab, scrollBits, lastDx, lastDy, accelX, accelY, accelZ);
}

void camera::resetMotion() {
    startKind(zoomGrab, scrollBits, lastDx, lastDy, accelX, accelY, accelZ);
}

void camera::beginLiftGrab() {
    startKind(liftGrab, scrollBits, lastDx, lastDy, accelX, accelY, accelZ);
}

void camera::beginEdgeScroll(uint32_t bits) {
    if (grab || pointerMotion.dragging)
        return;
    if (scrollBits != 0) {
        scrollBits |= bits;
        return;
    }
    scrollBits = bits;
    moved = cameraMoved = false;
    lastDx = lastDy = wheel = 0;
    scrollStart = true;
    accelX = accelY = accelZ = kStartAcceleration;
}

void camera::cancelInput() {
    grab = moved = cameraMoved = false;
    if (dragX && dragY)
        dragX = dragY = false;
    scrollBits = 0;
    scrollStart = false;
    zoomGrab = false;
}

void camera::update() {
    // A scripted flight of the camera list takes the whole frame; the autopilot the rest of it.
    if (updateBounce())
        return;
    updateLookAt();
    if (autopilot) {
        stepFlight();
        return;
    }
    updateGrab(pointerMotion.dx, pointerMotion.dy, wheel);
    updateEdgeScroll(pointerMotion.dx, pointerMotion.dy, pointerMotion.wheel);
}

void camera::updateLookAt() {
    oxCNode* parent = cameraNode->getParent();
    if (!parent || parent != parent->getScene())
        return;
    if (!lookAtNode)
        createLookAtNode(lookAtPoint);
    lookAtNode->clearOption(OX_NODE_ALIGN_TO_GROUND);
    const oxCVector3d p = lookAtNode->getTranslation();
    const oxCVector3d c = cameraPosition();
    const bool low = groundHeight(c.x, c.z) + kGroundClearance > c.y;
    const float heightShare = dragX || dragY || low ? kFollowHeightFast : kFollowHeightSlow;
    const oxCVector3d next(p.x + kFollowXZ * (lookAtPoint.x - p.x),
                           p.y + heightShare * (lookAtPoint.y - p.y),
                           p.z + kFollowXZ * (lookAtPoint.z - p.z));
    keepAboveGround();
    lookAtNode->setTranslation(next, OX_TRANSFORM_SET);
    lookAtNode->update();
    observe();
}

void camera::keepAboveGround() {
    if (!orbitMode || !lookAtNode)
        return;
    const oxCVector3d rotation = cameraNode->getRotation();
    const oxCVector3d start = lookAtNode->getTranslation();
    const oxCVector3d up(0.0f, 1.0f, 0.0f);
    int lifts = 0;
    for (oxCVector3d c = cameraPosition();
         c.y < groundHeight(c.x, c.z) + kGroundClearance && lifts < kMaxLifts;
         c = cameraPosition(), ++lifts) {
        lookAtNode->setTranslation(up, OX_TRANSFORM_ADD);
        cameraNode->setTranslation(up, OX_TRANSFORM_ADD);
        cameraNode->setRotation(rotation, OX_TRANSFORM_SET);
        cameraNode->update();
    }
    if (lifts == 0)
        return;
    lookAtPoint.y = lookAtNode->getTranslation().y;
    lookAtNode->setTranslation(start, OX_TRANSFORM_SET);
}

void camera::updateGrab(int dx, int dy, int dz) {
    if (GAME_STATE == GAME_END_STATS || !grab)
        return;
    if (dx + dy + dz > 8)
        moved = true;
    if (dx == 0)
        accelX = kStartAcceleration;
    if (dy == 0)
        accelY = kStartAcceleration;
    if (dz == 0)
        accelZ = kStartAcceleration;
    if (accelX < kMaxAcceleration && std::abs(dx) > std::abs(lastDx))
        accelX *= kAccelerationGrowth;
    if (accelY < kMaxAcceleration && std::abs(dy) > std::abs(lastDy))
        accelY *= kAccelerationGrowth;
    const oxCVector3d position = cameraPosition();
    auto thirtieths = [](float v) { return int64_t(v * 30.0f); };
    if (thirtieths(position.x) != thirtieths(grabPosition.x) ||
        thirtieths(position.y) != thirtieths(grabPosition.y) ||
        thirtieths(position.z) != thirtieths(grabPosition.z))
        cameraMoved = true;

    const baseOptions* options = settings();
    if (dragX || dragY) {
        float mx = float(dx), my = float(dy);
        if (options && options->getSwapMouseAxes())
            std::swap(mx, my);
        const float rotateSpeed = options ? options->getRotateSpeed() : 3.0f;
        const float pitchSpeed = options ? options->getPitchSpeed() : 7.8f;
        rotate(std::clamp(mx / rotateSpeed, -20.0f, 20.0f),
               std::clamp(my / pitchSpeed, -10.0f, 10.0f));
        lastDx = dx;
        lastDy = dy;
        return;
    }

    accelX = accelY = accelZ = kGrabGain;
    const float gx = kGrabGain * float(dx);
    const float gy = kGrabGain * float(dy);
    auto turn = [this, gx, gy] {
        cameraNode->setRotation(oxCVector3d(gy, gx, 0.0f), OX_TRANSFORM_ADD);
    };
    if (liftGrab) {
        if (attachment == 0)
            setTargetPoint(position - oxCVector3d(0.0f, gy, 0.0f));
        else
            cameraNode->setRotation(OX_AXIS_X, gy, OX_TRANSFORM_ADD);
    } else if (zoomGrab) {
        if (attachment == 0)
            zoom(kGrabGain * float(dz + dy));
        else
            cameraNode->setRotation(OX_AXIS_Y, gx, OX_TRANSFORM_ADD);
    } else if (rotateGrab) {
        turn();
        if (attachment == 0)
            zoom(float(dz) * accelZ);
    } else if (attachment == 0) {
        pan(gx, gy);
    } else {
        turn();
    }
    lastDx = dx;
    lastDy = dy;
}

namespace {
// One axis of the edge scroll: motion against the scroll ends it in that axis, else the speed
// stays within the limit.
void scrollAxis(uint32_t& bits, uint32_t negative, uint32_t positive, int32_t& value) {
    if (bits & negative) {
        if (value > 0) {
            bits &= ~negative;
            value = 0;
        } else {
            value = std::max(value, -kScrollLimit);
        }
    }
    if (bits & positive) {
        if (value < 0) {
            bits &= ~positive;
            value = 0;
        } else {
            value = std::min(value, kScrollLimit);
        }
    }
    if (!(bits & (negative | positive)))
        value = 0;
}
} // namespace

void camera::updateEdgeScroll(int dx, int dy, int dz) {
    if (GAME_STATE == GAME_END_STATS)
        return;
    cameraNode->update();
    orbitStartRotation = cameraNode->getRotation();
    orbitStartPosition = cameraPosition();
    if (scrollBits == 0)
        return;
    if (scrollStart) {
        scrollStart = false;
        return;
    }
    lastDx += dx;
    lastDy += dy;
    wheel += dz;
    scrollAxis(scrollBits, 4, 8, lastDx);
    scrollAxis(scrollBits, 1, 2, lastDy);
    pan(kScrollGain * float(lastDx), kScrollGain * float(lastDy));
}
