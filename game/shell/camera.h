// camera: the controller of one scene camera node, the player's view of the battlefield. It is
// an orbit camera: a hidden look-at node stands on the map at the point looked at, and the camera
// node is kept at the orbit distance from it along its viewing direction. Moving the view moves
// the look-at point; the node follows the point smoothly and the camera follows the node.
#pragma once

#include "oxlist.h"
#include "oxvector.h"

#include <cstdint>

class camEvent;
class oxCCamera;
class oxCNode;
class oxCPath;
class poCArchive;

class camera {
  public:
    static constexpr float kMinDistance = 12.0f;
    static constexpr float kMaxDistance = 36.0f;
    static constexpr float kDefaultDistance = 30.0f;
    static constexpr float kDefaultScrollDivisor = 2.5f;
    // The camera stays at least this far above the terrain.
    static constexpr float kGroundClearance = 4.0f;

    // Wraps the camera node, which the camera owns from now on. The attachment is 0 when the
    // node hangs under the scene. Field of view 45, then reset (the look-at node placed at the
    // camera node's world position).
    camera(oxCCamera* node, int attachment);
    // Unlinks and deletes the camera node and the look-at node.
    ~camera();
    camera(const camera&) = delete;
    camera& operator=(const camera&) = delete;

    void reset();
    // Makes the camera node the scene's selected camera.
    void select();
    oxCCamera* getCameraNode() const { return cameraNode; }

    // ---- looking and moving -------------------------------------------------------------------
    // Look-at node and point at (|x|, 0, |z|), the camera observing it.
    void setLookAt(float x, float y, float z);
    void moveTo(const oxCVector3d& point, float speed);
    // The look-at point, clamped into the playable rectangle and following the terrain.
    void setTargetPoint(const oxCVector3d& point);
    // Screen-relative move of the look-at point by the player's scroll speed.
    void pan(float dx, float dz);
    // Orbit distance, kept within 12..36.
    void zoom(float delta);
    // Relative turn; the pitch stays within the tuned limits.
    void rotate(float dHeading, float dPitch);
    // Absolute angles; -1 keeps the present one.
    void setAngles(float heading, float pitch);
    // Forgets the target name, the targeting state and the followed unit.
    void clearLookAt();
    // A random offset of the camera node, smaller the farther the point.
    void shake(float x, float y, float z, float power);
    // The look-at node stands on the look-at point (integer parts of x and z).
    bool isAtLookAt();
    // The view has been moved since the grab position (0.75 in x or z), or turned during a drag.
    bool hasArrived();
    oxCVector3d getLookAtNodePosition();
    const oxCVector3d& getLookAtPoint() const { return lookAtPoint; }
    oxCNode* getLookAtNode() const { return lookAtNode; }
    float getOrbitDistance() const { return orbitDistance; }

    // ---- mouse grabs and edge scrolls ------------------------------------------------------------
    void beginGrab();
    bool endGrab();
    void beginRotateGrab();
    void resetMotion();
    void beginLiftGrab();
    // Bits 1, 2 for the y motion, 4, 8 for the x motion.
    void beginEdgeScroll(uint32_t bits);
    void cancelInput();
    bool isGrabbing() const { return grab; }
    bool isDragging() const { return dragX; }
    uint32_t getScrollBits() const { return scrollBits; }

    // ---- per frame -----------------------------------------------------------------------------
    // The look-at node follows the look-at point, then the grab and the edge scroll move it.
    void update();
    // Lifts the look-at node and the camera 1 unit at a time until the camera is clear of the
    // terrain.
    void keepAboveGround();

    // ---- flights of the camera list (shell/camflight.cpp) ---------------------------------------
    static constexpr int kFlightSteps = 20;
    // The autopilot: this camera takes the left camera's place and turns, then flies in 20 steps
    // (one per update, each rotation turning the short way) back to its own pose. The left
    // camera keeps its autopilot flag: its grabs and edge scrolls do nothing until it is flown
    // to itself.
    void flyFrom(camera& left);
    bool isFlightValid() const { return flightValid; }
    // A scripted flight to the event's view and back, the legs go and back seconds long (back 0:
    // go). Several requests before the next update add several views. Refused (false) while a
    // flight flies, and for times that are negative or sum to 0 or less.
    bool bounceTo(const camEvent& event, float go, float back);
    const oxCList<camEvent*>& getBounceEvents() const { return bounceEvents; }
    // The player view as a saved camera list keeps it: the follow handle, the look-at point and
    // distance, the look-at node's place and the camera node's rotation. Without a camera the
    // values are written as a fresh camera has them, and read and dropped.
    static void serializeView(camera* cam, poCArchive& archive, bool loading);
    // 0 for a camera node hanging directly under the scene.
    int32_t getAttachment() const { return attachment; }
    const oxCVector3d& getHomeRotation() const { return homeRotation; }
    // Camera node, look-at node and point back at the home pose.
    void returnHome();

    bool isAutopilot() const { return autopilot; }
    // 0 idle, 1 collecting views, 2 flying.
    int32_t getBounceState() const { return bounceState; }
    const oxCVector3d& getHomePosition() const { return homePosition; }
    // The look-at node and point go to the ground point under the screen centre, the orbit
    // distance becomes the camera's distance from it.
    void recentre();

  private:
    void beginBounceFlight();
    // Ends a flight at once or when it has finished: the camera node back under the scene where
    // it is, the bounce events and paths deleted.
    void endBounceFlight();
    oxCList<camEvent*> bounceEvents;

    // The bounce flight's part of the update: true when it took the frame.
    bool updateBounce();
    // One step of the autopilot flight (nothing once the flight is over).
    void stepFlight();
    float flightStep = 0.0f;
    float flightSteps = float(kFlightSteps);
    float flightFraction = 0.0f;
    oxCVector3d flightDeltaPosition;
    oxCVector3d flightDeltaRotation;
    oxCVector3d flightStartPosition;
    oxCVector3d flightStartRotation;
    oxCVector3d flightTargetPosition;
    oxCVector3d flightTargetRotation;
    int32_t followHandle = 0;
    int32_t bounceState = 0;
    oxCPath* bounceCameraPath = nullptr; // belongs to the scene
    oxCPath* bounceTargetPath = nullptr; // belongs to the scene

    void createLookAtNode(const oxCVector3d& at);
    void updateLookAt();
    void updateGrab(int dx, int dy, int dz);
    void updateEdgeScroll(int dx, int dy, int dz);
    void observe();
    oxCVector3d cameraPosition();
    float heading() const;
    float pitch() const;

    oxCNode* lookAtNode = nullptr;
    oxCVector3d homePosition;
    oxCVector3d homeRotation;
    oxCVector3d lookAtPoint;
    int32_t attachment = 0;
    oxCCamera* cameraNode = nullptr;
    bool grab = false, rotateGrab = false, liftGrab = false, zoomGrab = false;
    float accelX = 0.1f, accelY = 0.1f, accelZ = 0.1f;
    // The grab's last motion; during an edge scroll the motion accumulated, counts.
    int32_t lastDx = 0, lastDy = 0, wheel = 0;
    uint32_t scrollBits = 0;
    bool scrollStart = false;
    bool moved = false;
    bool autopilot = false;
    bool flightValid = false;
    oxCVector3d grabPosition;
    bool cameraMoved = false;
    bool dragX = false, dragY = false;
    float panStepX = 0.0f, panStepZ = 0.0f;
    oxCVector3d orbitStartPosition;
    oxCVector3d orbitStartRotation;
    float savedHeading = 0.0f, savedPitch = 0.0f;
    float orbitDistance = kDefaultDistance;
    float scrollDivisor = kDefaultScrollDivisor;
    bool orbitMode = true;
    bool terrainFollow = true;
};

// The pointer's motion of the frame in counts and the wheel, and the 3-D pointer's drag flag (a
// button held and the pointer moved by more than 4 pixels); the input layer sets them.
struct framePointerMotion {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
    bool dragging = false;
};
extern framePointerMotion pointerMotion;
