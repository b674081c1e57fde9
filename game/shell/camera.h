// camera: the controller of one scene camera node, the player's view of the battlefield. It is
// an orbit camera: a hidden look-at node stands on the map at the point looked at, and the camera
// node is kept at the orbit distance from it along its viewing direction. Moving the view moves
// the look-at point; the node follows the point smoothly and the camera follows the node.
#pragma once

#include "oxlist.h"
#include "oxvector.h"
#include "poPersistence.h"

#include <cstdint>

class camEvent;
class drawnObj;
class game_object;
class oxCCamera;
class oxCNode;
class oxCPath;
class oxCRenderContext;
class oxCScene;
class poCArchive;

class camera : public poCPersistence {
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
    // Makes its own camera node under the parent ("Dynamically Created Camera" without a name).
    camera(oxCNode* parent, const char* name);
    // For the persistence factory: serialize gives it its camera node.
    camera();
    // Unlinks and deletes the camera node, the look-at node and the orbit dummy (a factory's
    // sample has none).
    ~camera() override;
    camera(const camera&) = delete;
    camera& operator=(const camera&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Default distance and scroll divisor, orbit mode and terrain follow on, every input and
    // flight flag off, the orbit dummy made, the followed unit, bounce and follow handle cleared.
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
    // Forgets the target name, the targeting state and the followed unit (told so).
    void clearLookAt();
    // Keeps the camera turned to the unit's first object or morph node; the unit looked at
    // before is told it is no longer followed, the new one that it is.
    void attachToUnit(game_object* unit);
    game_object* getFollowedUnit() const { return followedUnit; }
    // Look-at node and point onto the ground under the screen centre, the orbit distance the
    // camera's distance from it; nothing when the centre meets no terrain.
    void recentre();
    // Where the view's centre meets the terrain, in world units; (0, 0, 0) when it misses.
    oxCVector3d screenCentreGroundPoint();

    // ---- orbits and drags -------------------------------------------------------------------------
    // The camera node circles its target (the look-at node in the orbit mode) until endOrbit.
    void beginOrbit(oxCNode* node);
    void endOrbit();
    // Turns to the angles (-1 keeps one) about the look-at node; nothing during a bounce flight.
    void orbit(float heading, float pitch);
    // The same by a relative turn.
    void orbitNode(float dHeading, float dPitch, oxCNode* node);
    // A mouse drag turning the view about the look-at node along the axes asked.
    void beginDrag(bool x, bool y, oxCNode* node);
    void endDrag();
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
    // The per-axis gains of the grab's motion.
    oxCVector3d getAccelerations() const { return oxCVector3d(accelX, accelY, accelZ); }

    // ---- per frame -----------------------------------------------------------------------------
    // A scripted flight alone when one runs; else the look-at node follows the look-at point,
    // then the flight between cameras, or the grab and the edge scroll, move it.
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

    // ---- operations the game does not call ------------------------------------------------------
    // attachToUnit for the unit of a handle, kept: while it is live, update places the camera
    // at the unit less the kept offset.
    void lookAtHandle(int32_t handle);
    int32_t getFollowHandle() const { return followHandle; }
    // Rotation (35, 0, 0) and translation (0, 5, -5); both zero for an attached camera.
    void setDefaultPose();
    // Target point: the node's position plus (0, 0, -distance) turned by the camera.
    void moveNextTo(oxCNode* node, float distance);
    // Target point: the camera position lowered.
    void lower(float by);
    void addRotation(float dPitch, float dHeading);
    // beginOrbit about the scene node of a handle's unit, with the drag axes.
    void orbitUnit(int32_t handle, bool dragX, bool dragY);
    // Whether the ground under the screen centre lies inside the playable rectangle.
    bool isScreenCentreInPlay();
    // Tilts the camera up 1 degree at a time (up to the pitch limit) instead of lifting it until
    // it is clear of the terrain.
    void adjustTilt();
    void lookAtObject(drawnObj* object);
    // The look-at point; (0, 0, 0) without a look-at node.
    oxCVector3d getLookAtPointOrZero() const;
    // The camera's position and rotation as six text lines from (x, y) when the debug level is 2.
    void drawStatus(oxCRenderContext* ctx, int x, int y, int debugLevel);
    // Switches the scene's editing grid on or off.
    void toggleGrid();
    // The six faces of the box 0..8192 x 6..24 x 0..8192 the free camera stays in.
    void buildCameraBox();
    // Where the segment from a to b first meets one of the box's four walls.
    bool hitsCameraBox(const oxCVector3d& a, const oxCVector3d& b, oxCVector3d& hit) const;
    static constexpr int kBoxFaces = 6;
    // Corner c of face f (walls first, then the top and the bottom).
    const oxCVector3d& getCameraBoxCorner(int face, int corner) const {
        return cameraBox[face][corner];
    }

    bool isAutopilot() const { return autopilot; }
    int32_t getBounceState() const { return bounceState; }
    oxCNode* getOrbitDummy() const { return orbitDummy; }
    const oxCVector3d& getHomePosition() const { return homePosition; }

  private:
    void beginBounceFlight();
    // Ends a flight at once or when it has finished: the camera node back under the scene where
    // it is, the bounce events and paths deleted.
    void endBounceFlight();
    oxCList<camEvent*> bounceEvents;

    // The scripted flights of the camera list, run from update: a bounce flight being set up or
    // flown (true: the rest of the update is skipped), one step of the flight between cameras.
    bool updateBounce();
    void stepFlight();

    void initialise(oxCCamera* node, int attachment);
    // The ground point under the screen centre; false (and the origin) when nothing is hit.
    bool findScreenCentre(oxCVector3d& out);
    // The camera node's scene, else the front end's.
    oxCScene* sceneOf();
    void createOrbitDummy();
    // Tells the unit whether the camera looks at it.
    static void setFollowed(game_object* unit, bool followed);
    void followHandledUnit();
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
    bool freeFlight = false;
    bool autopilot = false;
    bool flightValid = false;
    // The flight between cameras: progress, deltas, start and target pose.
    float flightStep = 0.0f, flightSteps = 0.0f, flightFraction = 0.0f;
    oxCVector3d flightDeltaPosition, flightDeltaRotation;
    oxCVector3d flightStartPosition, flightStartRotation;
    oxCVector3d flightTargetPosition, flightTargetRotation;
    oxCNode* orbitDummy = nullptr;
    oxCVector3d grabPosition;
    bool cameraMoved = false;
    game_object* followedUnit = nullptr;
    int32_t followHandle = 0;
    // The followed unit's centre less the camera position when it was attached.
    oxCVector3d unitOffset;
    float orbitHeading = 0.0f, orbitPitch = 0.0f;
    bool dragX = false, dragY = false;
    float panStepX = 0.0f, panStepZ = 0.0f;
    oxCVector3d orbitStartPosition;
    oxCVector3d orbitStartRotation;
    float savedHeading = 0.0f, savedPitch = 0.0f;
    // Scripted bounce flights: 0 idle, 1 collecting, 2 flying; their paths in the scene.
    int32_t bounceState = 0;
    oxCPath* bounceCameraPath = nullptr;
    oxCPath* bounceTargetPath = nullptr;
    oxCVector3d cameraBox[kBoxFaces][4];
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
