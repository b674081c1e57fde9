// The camera's scripted flights, driven by the camera list: the autopilot between two of the
// level's cameras and the bounce flight to a named view and back; and the player view's part of
// a saved camera list. See camera.h and camlist.h.
#include "oxcamera.h"
#include "oxpath.h"
#include "oxscene.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/trace.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Turning the short way: the difference brought into -180..180.
float shortTurn(float delta) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough. A turn
    // from 350 to 10 gives -340, which becomes +20.
    float d = std::fmod(delta, 360.0f);
    if (d < -180.0f)
        d += 360.0f;
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

bool isFinite(const oxCVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The list holds owning pointers, so each event is deleted here. The zeroed count keeps a second
// call from deleting them again.
void deleteEvents(oxCList<camEvent*>& events) {
    for (int i = 0; i < events.count; ++i)
        delete events[i];
    events.count = 0;
}

} // namespace

// ---- the autopilot ------------------------------------------------------------------------------

void camera::flyFrom(camera& left) {
    // The target pose must be read before this node is moved onto the left camera's pose below, or
    // the flight would have no distance to cover.
    flightTargetPosition = cameraNode->getPosition();
    flightTargetRotation = cameraNode->getRotation();
    left.autopilot = true;
    const oxCVector3d eye = left.cameraPosition();
    lookAtPoint = eye;
    cameraNode->setTranslation(eye, OX_TRANSFORM_SET);
    cameraNode->setRotation(left.cameraNode->getRotation(), OX_TRANSFORM_SET);
    select();

    // Camera switching stays off for the whole flight; the last step in stepFlight turns it on
    // again.
    cam_list::setSwitchingAllowed(false);
    flightStartPosition = cameraPosition();
    flightStartRotation = cameraNode->getRotation();
    flightDeltaPosition = flightTargetPosition - flightStartPosition;
    const oxCVector3d turn = flightTargetRotation - flightStartRotation;
    flightDeltaRotation = oxCVector3d(shortTurn(turn.x), shortTurn(turn.y), shortTurn(turn.z));
    flightSteps = float(kFlightSteps);
    flightStep = 0.0f;
    autopilot = flightValid = true;
    // Step 0 runs at once and shows the start pose; the following calls run steps 1 to 20.
    stepFlight();
}

void camera::stepFlight() {
    // A camera left behind keeps its autopilot flag without a flight of its own.
    if (!flightValid)
        return;
    // Step 5 of 20 gives 0.25. flyFrom sets flightSteps before flightValid, so the divisor is
    // never zero here.
    flightFraction = flightStep / flightSteps;
    setTargetPoint(flightStartPosition + flightDeltaPosition * flightFraction);
    cameraNode->setRotation(flightStartRotation + flightDeltaRotation * flightFraction,
                            OX_TRANSFORM_SET);
    // The last step sets the stored target itself, because start plus short turn may be the same
    // angle in another form: 350 + 20 ends at 370, while the target says 10.
    if (flightStep >= flightSteps) {
        autopilot = flightValid = false;
        setTargetPoint(flightTargetPosition);
        cameraNode->setRotation(flightTargetRotation, OX_TRANSFORM_SET);
        cam_list::setSwitchingAllowed(true);
    }
    flightStep += 1.0f;
}

// ---- the bounce flight --------------------------------------------------------------------------

bool camera::bounceTo(const camEvent& event, float go, float back) {
    // Once the flight flies, its paths have already been built from the event list, so a view
    // added now would not be flown.
    if (bounceState == 2) {
        trace("Cannot add camera during bounce");
        return false;
    }
    // Negative legs, or legs that sum to nothing, give no flight (its times would be 0/0).
    if (!std::isfinite(go) || !std::isfinite(back) || go < 0.0f || back < 0.0f || go + back <= 0.0f)
        return false;
    // The first request clears leftovers, and does so before setting the state, since
    // endBounceFlight empties the list and sets the state to 0. Later requests in state 1 only
    // append their views.
    if (bounceState == 0) {
        endBounceFlight();
        bounceState = 1;
        bounceEvents.add(new camEvent("curcam", cameraPosition(), cameraNode->getRotation(),
                                      getLookAtNodePosition(), go));
        trace("Cam:%f,%f,%f", double(lookAtPoint.x), double(lookAtPoint.y), double(lookAtPoint.z));
    }
    // The list gets its own copy, which deleteEvents frees; the caller's event is left unchanged.
    // An event's seconds are the time from its waypoint to the next.
    auto* there = new camEvent(event);
    there->seconds = go;
    // A view without a target looks along its own rotation.
    if (there->target.isZero())
        there->target = there->pointAhead();
    bounceEvents.add(there);
    if (back != 0.0f) {
        // Copied after the target is filled in, so both waypoints share place and target. The view
        // is held for go seconds between them, then the way onward takes back seconds.
        auto* hold = new camEvent(*there);
        hold->seconds = back;
        bounceEvents.add(hold);
    }
    return true;
}

bool camera::updateBounce() {
    if (bounceState == 1) {
        beginBounceFlight();
        return true;
    }
    if (bounceState != 2)
        return false;
    trace("In Tigger Mode...");
    // The update that ends the flight still returns true, so the normal camera movement resumes
    // with the next one.
    if (!bounceTargetPath || bounceTargetPath->isFinished())
        endBounceFlight();
    return true;
}

void camera::beginBounceFlight() {
    endGrab();
    if (dragX && dragY)
        dragX = dragY = false;
    // Without a scene the paths have nowhere to hang; the collected events are dropped and the
    // state returns to 0.
    oxCScene* scene = cameraNode->getScene();
    if (!scene)
        return endBounceFlight();
    lookAtPoint = getLookAtNodePosition();
    // The closing waypoint is the present pose, so the flight returns to where it began. Its time
    // is 0 because no leg follows it.
    bounceEvents.add(
        new camEvent("curcam2", cameraPosition(), cameraNode->getRotation(), lookAtPoint, 0.0f));
    // bounceTo refuses legs that sum to 0 or less, so the total is positive and can divide the
    // waypoint times below.
    float total = 0.0f;
    for (int i = 0; i < bounceEvents.count; ++i)
        total += bounceEvents[i]->seconds;

    bounceCameraPath = new oxCPath();
    bounceCameraPath->rename("bounceCameraPath");
    scene->addChild(bounceCameraPath);
    bounceTargetPath = new oxCPath();
    bounceTargetPath->rename("bounceTargetPath");
    bounceTargetPath->setFlag(OX_PATH_SPLINE);
    scene->addChild(bounceTargetPath);
    const int last = bounceEvents.count - 1;
    float elapsed = 0.0f;
    for (int i = 0; i <= last; ++i) {
        const camEvent& e = *bounceEvents[i];
        // Near each view, halfway to what it looks at; the ends where the camera is.
        const oxCVector3d at = i == 0 || i == last ? e.position : (e.position + e.target) * 0.5f;
        bounceCameraPath->insertWaypoint(i);
        bounceCameraPath->setWaypointPosition(i, at);
        // Times are fractions of the whole flight. With go 2 and back 3 the events last 2, 2, 3
        // and 0 seconds, total 7, so the waypoints fall at 0, 2/7, 4/7 and 1.
        bounceCameraPath->setWaypointRelativeTime(i, elapsed / total);
        bounceTargetPath->insertWaypoint(i);
        bounceTargetPath->setWaypointPosition(i, e.target);
        bounceTargetPath->setWaypointRelativeTime(i, elapsed / total);
        elapsed += e.seconds;
    }
    // The dummy rides the target path while the camera rides the other one and keeps facing it.
    // The camera finds it by name, so this name and the one given to setTarget must match.
    oxCNode* dummy = oxCNode::createNode(OX_NODE_TYPE_DUMMY);
    dummy->rename("bounceCameraTarget");
    bounceTargetPath->addChild(dummy);
    cameraNode->relink(bounceCameraPath);
    cameraNode->setTranslation(oxCVector3d(), OX_TRANSFORM_SET);
    cameraNode->setTarget(oxCName("bounceCameraTarget"));
    // Both paths need the same duration to keep place and target in step. Playing once lets the
    // target path finish, which updateBounce waits for.
    for (oxCPath* path : {bounceCameraPath, bounceTargetPath}) {
        path->setDuration(total);
        path->setMode(oxANIMATOR_PLAYONCE);
    }
    bounceState = 2;
}

void camera::endBounceFlight() {
    // Also called when no flight was built, in which case the camera node is left alone. Otherwise
    // the node must leave the path before the path is deleted along with its children.
    if (bounceCameraPath && cameraNode && cameraNode->getParent() == bounceCameraPath) {
        // Read before relinking, because the translation is relative to the parent; it is set
        // again once the node has its new parent.
        const oxCVector3d at = cameraNode->getPosition();
        cameraNode->setTarget(oxCName(""));
        if (oxCScene* scene = bounceCameraPath->getScene())
            cameraNode->relink(scene);
        else
            cameraNode->unlink();
        cameraNode->setTranslation(at, OX_TRANSFORM_SET);
    }
    // The dummy goes with its path.
    delete bounceCameraPath;
    delete bounceTargetPath;
    // Cleared pointers make a repeated call harmless.
    bounceCameraPath = bounceTargetPath = nullptr;
    deleteEvents(bounceEvents);
    bounceState = 0;
}

// ---- the saved view -----------------------------------------------------------------------------

void camera::serializeView(camera* cam, poCArchive& archive, bool loading) {
    // The locals start with the values to save, and loading overwrites them. The order of the five
    // serialize calls is the stored layout, so saving and loading must share it.
    int32_t handle = cam ? cam->followHandle : 0;
    oxCVector3d point = cam ? cam->lookAtPoint : oxCVector3d();
    float distance = cam ? cam->orbitDistance : kDefaultDistance;
    oxCVector3d at = cam ? cam->getLookAtNodePosition() : oxCVector3d();
    oxCVector3d rotation = cam ? cam->cameraNode->getRotation() : oxCVector3d();
    archive.serialize(handle, loading);
    archive.serialize(point, loading);
    archive.serialize(distance, loading);
    archive.serialize(at, loading);
    archive.serialize(rotation, loading);
    if (!loading || archive.isFailed())
        return;
    // All values are checked before the first is applied, so a bad archive leaves the camera as it
    // was. The check runs even when there is no camera to receive them.
    if (!isFinite(point) || !isFinite(at) || !isFinite(rotation) || !std::isfinite(distance) ||
        distance <= 0.0f)
        return archive.fail("cam_list: the camera's view is no place (distance %g)",
                            double(distance));
    if (!cam)
        return;
    // A running flight has the camera node under its path, so it ends before the loaded pose is
    // set.
    cam->endBounceFlight();
    cam->followHandle = handle;
    cam->lookAtPoint = point;
    cam->orbitDistance = distance;
    cam->createLookAtNode(at);
    cam->cameraNode->setRotation(rotation, OX_TRANSFORM_SET);
    cam->cameraNode->observe(cam->lookAtNode, OX_OBSERVE_ALONG_HEADING, distance);
}

void camera::returnHome() {
    cameraNode->setTranslation(homePosition, OX_TRANSFORM_SET);
    cameraNode->setRotation(homeRotation, OX_TRANSFORM_SET);
    // The look-at node follows this point and the camera follows the node, so an old point would
    // draw the view away from home again.
    lookAtPoint = homePosition;
}
