// camera: the orbit camera over the look-at node. See camera.h.
#include "shell/camera.h"

#include "catalogue/tuningvalues.h"
#include "gui/gameoptions.h"
#include "oxcamera.h"
#include "oxdevicemesh.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxnodepicker.h"
#include "oxobject.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxvertex.h"
#include "players/gameplayers.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "oxlockstep.h"

// Moves a view over a map by steering a look-at node. Input and callers mostly set a goal,
// lookAtPoint, through setTargetPoint; each frame update glides the look-at node toward it, and
// observe then sets the camera node orbitDistance away from that node. A scripted flight takes the
// whole frame, and an autopilot flight replaces the input steps. Grab and edge scroll read the
// shared pointerMotion and run after the glide, so a new goal shows from the next frame. Orbits
// are bracketed by beginOrbit and endOrbit, and keepAboveGround holds the camera clear of the
// terrain.
framePointerMotion pointerMotion;

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
// The look-at node closes this share of its distance to the look-at point each frame.
constexpr float kFollowXZ = 0.35f;
// Shares of the height difference closed each frame: the fast one applies during a drag or when
// the camera is too near the ground, the slow one otherwise.
constexpr float kFollowHeightFast = 0.33f;
constexpr float kFollowHeightSlow = 0.05f;
// A look-at point further than this above or below the terrain is put onto it.
constexpr float kTerrainSnap = 2.0f;
// The edge scroll's speed limit per axis, counts.
constexpr int32_t kScrollLimit = 30;
// Turns summed pointer counts into pan input: at the limit of 30 counts this gives 1.5 a frame,
// before the scroll divisor.
constexpr float kScrollGain = 0.05f;
constexpr float kGrabGain = 0.3f;
constexpr float kStartAcceleration = 0.1f;
constexpr float kMaxAcceleration = 4.0f;
constexpr float kAccelerationGrowth = 1.2f;
// keepAboveGround gives up after this many 1-unit lifts (a terrain no camera can clear).
constexpr int kMaxLifts = 4096;
// The screen centre of the 640 x 480 screen space.
constexpr int kScreenCentreX = 320;
constexpr int kScreenCentreY = 240;
// The free camera's box: the map square and the heights it may fly at.
constexpr float kBoxSide = 8192.0f;
constexpr float kBoxLow = 6.0f;
constexpr float kBoxHigh = 24.0f;

poNDynCreate::factory<camera> cameraFactory("camera");

// Without an engine the ground counts as height 0, so the height tests of the camera still have a
// value to work with.
float groundHeight(float x, float z) {
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

const baseOptions* settings() {
    return cJx::getSettings();
}

// A speed from the settings file divides the motion; one of 0 or less moves nothing.
float divided(float motion, float speed) {
    // A larger setting means slower motion: 12 counts at speed 3 give 4, at speed 6 only 2. The
    // test also keeps a zero setting from dividing.
    return speed > 0.0f ? motion / speed : 0.0f;
}

oxCVector3d toVector(const objpos& p) {
    return oxCVector3d(p.x, p.y, p.z);
}

// The scene's unique version of the name (the name itself when no node bears it yet), so that a
// second camera's look-at node or dummy does not answer for the first one's.
oxCName uniqueName(oxCScene* scene, const char* name) {
    oxCName result(name);
    if (scene)
        scene->makeUniqueName(OX_TRANSLATE_NODE, oxCName(name), result);
    return result;
}

// The look-at node's post: a box of 1 x 5 x 1 standing on the point, in "CubeMaterial" with
// "jism.tga". The scene keeps the resources; later look-at nodes share them. Without a render
// context (no device mesh) the node has no part; it is hidden anyway.
void giveLookAtBox(oxCObject* node, oxCScene* scene) {
    // The material and the mesh are looked up by name before being made, so a second camera reuses
    // what the first one added to the scene.
    if (!scene)
        return;
    oxCMaterial* material = scene->findMaterial(oxCName("CubeMaterial"));
    if (!material) {
        material = scene->createMaterial();
        if (!material)
            return;
        material->getName().setString("CubeMaterial");
        material->setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        oxCTexture* texture = scene->findTexture(oxCName("jism.tga"));
        // The texture is created only when the scene has none of that name. If creation fails, the
        // null pointer goes on to the material as it is.
        if (!texture && (texture = scene->createTexture()) != nullptr) {
            texture->getName().setString("jism.tga");
            texture->setFilename("jism.tga");
            scene->addTexture(texture);
        }
        material->setTexture(texture);
        scene->addMaterial(material);
    }
    oxCMesh* mesh = scene->findMesh(oxCName("LookAtBox"));
    if (!mesh) {
        mesh = scene->createMesh();
        if (!mesh)
            return;
        mesh->getName().setString("LookAtBox");
        oxCDeviceMesh* device = mesh->getDeviceMesh();
        if (!device) {
            // The mesh has not been added to the scene at this point, so it still belongs to this
            // function and has to be deleted here.
            delete mesh;
            return;
        }
        device->create(8, 12, 0);
        // The three low bits of i choose the corner: bit 0 the x side, bit 1 bottom or top, bit 2
        // the z side. Corner 5 (binary 101) is therefore (0.5, 0, 0.5).
        for (int i = 0; i < 8; ++i) {
            oxCVertex v;
            const float x = (i & 1) ? 0.5f : -0.5f;
            const float y = (i & 2) ? 5.0f : 0.0f;
            const float z = (i & 4) ? 0.5f : -0.5f;
            v.setCoords(oxCVector3d(x, y, z));
            // Shifts x from -0.5..0.5 and scales y from 0..5 into 0..1, so corner 3 gets (1, 1).
            // The z side adds nothing, so corners differing only in z share a coordinate.
            v.setTCoords(oxCVector2d(x + 0.5f, y / 5.0f));
            device->setVertex(i, v);
        }
        // Two triangles for each side, in the order z = -0.5, z = 0.5, bottom, top, x = -0.5, x =
        // 0.5. The indices rely on the bit numbering of the corners above.
        static const int faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5},
                                         {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6},
                                         {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
        for (int f = 0; f < 12; ++f)
            device->setFace(f, faces[f][0], faces[f][1], faces[f][2]);
        device->commit();
        scene->addMesh(mesh);
    }
    node->addPart(mesh, material);
}

// std::clamp needs its lower bound not to exceed the upper one. Taking the larger of the two as
// the upper bound keeps that true if the tuning values cross: with 30 and 20, every pitch becomes
// 30.
float clampPitch(float pitch) {
    return std::clamp(pitch, cameraMinAngle, std::max(cameraMinAngle, cameraMaxAngle));
}

} // namespace

// Takes over a node that already exists. The destructor deletes it, so the caller must not delete
// it as well.
camera::camera(oxCCamera* node, int attachmentValue) {
    initialise(node, attachmentValue);
}

// Makes its own node and hangs it under the parent before initialise, which looks at the parent to
// settle the attachment.
camera::camera(oxCNode* parent, const char* name) {
    auto* node = new oxCCamera;
    node->rename(oxCName(name ? name : "Dynamically Created Camera"));
    if (parent)
        parent->addChild(node);
    initialise(node, 1);
}

// Runs no initialise, so there is no camera node until serialize makes one on loading. Used
// without dyn set, it reports an error.
camera::camera() {
    if (!dyn) {
        poCArchive::poErr.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
        eCError::handle("Default constructor only for use by serialization");
    }
}

// The node must not be null. The steps depend on each other: reset names the orbit dummy after the
// camera node, so cameraNode has to be set first.
void camera::initialise(oxCCamera* node, int attachmentValue) {
    cameraNode = node;
    homePosition = node->getPosition();
    homeRotation = node->getRotation();
    lookAtPoint = homePosition;
    oxCNode* parent = node->getParent();
    // A parent that is its own scene is the scene root, and a camera directly under it gets
    // attachment 0, which moves the look-at point on input. Under another node the given value
    // stays, and with a nonzero value a grab turns the node instead.
    attachment = parent && parent == parent->getScene() ? 0 : attachmentValue;
    node->setFieldOfView(45.0f);
    reset();
    createLookAtNode(homePosition);
}

// The followed unit is not told: at the end of a game the world objects go before the cameras.
camera::~camera() {
    // The flight is ended while the nodes still exist; they are deleted after it.
    endBounceFlight();
    delete orbitDummy;
    delete lookAtNode;
    delete cameraNode;
}

// A camera node that is not yet in a scene falls back to the engine's scene, so helper nodes can
// still be named and placed. The result is null when neither exists.
oxCScene* camera::sceneOf() {
    oxCScene* scene = cameraNode ? cameraNode->getScene() : nullptr;
    if (!scene && the3dEngine)
        scene = the3dEngine->scene;
    return scene;
}

// Returns the modes, grabs, flights and the followed unit to their starting state. The camera
// node, the look-at node and lookAtPoint keep their places, and an orbit dummy that exists already
// is kept.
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
    freeFlight = autopilot = flightValid = false;
    createOrbitDummy();
    followedUnit = nullptr;
    endBounceFlight();
    followHandle = 0;
}

// Makes the dummy once per camera; later calls return at the top. It is the orbit target when
// orbit mode is off and no node was given.
void camera::createOrbitDummy() {
    if (orbitDummy || !cameraNode)
        return;
    oxCScene* scene = sceneOf();
    orbitDummy = oxCNode::createNode(OX_NODE_TYPE_DUMMY);
    const std::string name = std::string(cameraNode->getName().getString()) + "OrbitDummy";
    orbitDummy->rename(uniqueName(scene, name.c_str()));
    if (scene)
        scene->addChild(orbitDummy);
}

void camera::select() {
    if (oxCScene* scene = cameraNode->getScene())
        scene->selectCamera(cameraNode);
}

// Serves both to create the node and to move it: an existing node jumps to the point at once,
// without the glide that a new lookAtPoint causes.
void camera::createLookAtNode(const oxCVector3d& at) {
    if (lookAtNode) {
        lookAtNode->setTranslation(at, OX_TRANSFORM_SET);
        return;
    }
    oxCScene* scene = sceneOf();
    auto* node = new oxCObject;
    giveLookAtBox(node, scene);
    lookAtNode = node;
    lookAtNode->rename(uniqueName(scene, "LOOKATNODE"));
    lookAtNode->setOption(OX_NODE_HIDDEN);
    // The camera works out the height of this node itself, so the ground options are cleared, and
    // picking must not return a hidden helper.
    lookAtNode->clearOption(OX_NODE_PICKABLE | OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
    lookAtNode->setTranslation(at, OX_TRANSFORM_SET);
    if (scene)
        scene->addChild(lookAtNode);
}

// Gives the zero vector while there is no look-at node; serialize calls this before one need
// exist.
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

// Needs a look-at node. A change to that node, to the rotation or to orbitDistance reaches the
// camera's place through this call.
void camera::observe() {
    cameraNode->observe(lookAtNode, OX_OBSERVE_ALONG_HEADING, orbitDistance);
}

// Jumps to the point instead of gliding: node and goal are set together. The height passed in is
// ignored and 0 used, and negative coordinates lose their sign, so x = -5 looks at 5.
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
    // During a flight the point is stored as given, with no clamping to the playable area and no
    // terrain snap.
    if (autopilot || flightValid) {
        lookAtPoint = point;
        return;
    }
    if (!lookAtNode)
        createLookAtNode(point);
    // The comparison is with where the node is now, not with the goal. Asking for its present
    // place leaves a goal it is still gliding toward unchanged.
    if (point == lookAtNode->getTranslation())
        return;
    oxCVector3d target = point;
    // The playable area is two-dimensional: its y holds the map's z. The inner max keeps the clamp
    // range valid if the area's corners are reversed.
    target.x = std::clamp(target.x, playableArea.getMin().x,
                          std::max(playableArea.getMin().x, playableArea.getMax().x));
    target.z = std::clamp(target.z, playableArea.getMin().y,
                          std::max(playableArea.getMin().y, playableArea.getMax().y));
    lookAtPoint = target;
    if (terrainFollow) {
        const float ground = groundHeight(lookAtPoint.x, lookAtPoint.z);
        // The height of the node now, not of the requested point, is compared with the ground at
        // the goal. A node at 10 with ground at 13 differs by 3, so the goal drops or rises to 13;
        // with ground at 11 the requested height stays.
        if (std::fabs(lookAtNode->getTranslation().y - ground) > kTerrainSnap)
            lookAtPoint.y = ground;
    }
}

// Turns screen motion into a step on the ground along the current heading. At heading 0, dx = 6
// and dz = 2 with divisor 2 give a step of +3 in x and -1 in z; at heading 90 the same input gives
// -1 in x and -3 in z.
void camera::pan(float dx, float dz) {
    if (const baseOptions* options = settings())
        scrollDivisor = options->getScrollSpeed();
    // A divisor of 0 or less stops panning altogether, which also keeps the divisions below
    // defined.
    if (scrollDivisor <= 0.0f)
        return;
    const float a = dx / scrollDivisor;
    const float b = dz / scrollDivisor;
    const float h = heading() * kDegreesToRadians;
    panStepX = a * std::cos(h) - b * std::sin(h);
    panStepZ = -a * std::sin(h) - b * std::cos(h);
    if (!lookAtNode)
        createLookAtNode(lookAtPoint);
    // The step starts from the node's present place, not from the old goal, so repeated pans do
    // not pile up distance that the glide has yet to cover.
    setTargetPoint(lookAtNode->getTranslation() + oxCVector3d(panStepX, 0.0f, panStepZ));
}

// Changes only the number. The camera moves at the next observe, which updateLookAt makes each
// frame for a camera directly under the scene.
void camera::zoom(float delta) {
    orbitDistance = std::clamp(orbitDistance + delta, kMinDistance, kMaxDistance);
}

// Adds to both angles and places the camera at once. A heading of 350 turned by 20 becomes 10; the
// pitch is then held to the tuning range.
void camera::rotate(float dHeading, float dPitch) {
    float h = heading() + dHeading;
    if (h > 360.0f)
        h -= 360.0f;
    float p = pitch() + dPitch;
    if (p > 360.0f)
        p -= 360.0f;
    p = clampPitch(p);
    cameraNode->setRotation(oxCVector3d(p, h, cameraNode->getRotation().z), OX_TRANSFORM_SET);
    // endOrbit puts these two angles back after the scene's targeting has turned the node, so a
    // rotation made during an orbit has to be recorded here.
    orbitHeading = h;
    orbitPitch = p;
    // The ground check reads the new rotation and must come after it is set. observe then places
    // the camera from the look-at node with the final angles.
    keepAboveGround();
    observe();
    cameraNode->update();
}

// An angle of -1 means keep the current one, so -1 itself cannot be asked for. If both are -1
// nothing happens, not even the pitch clamp. Unlike rotate, this does not call observe.
void camera::setAngles(float newHeading, float newPitch) {
    if (newHeading == -1.0f && newPitch == -1.0f)
        return;
    float h = newHeading == -1.0f ? heading() : newHeading;
    if (h > 360.0f)
        h -= 360.0f;
    const float p = clampPitch(newPitch == -1.0f ? pitch() : newPitch);
    cameraNode->setRotation(oxCVector3d(p, h, cameraNode->getRotation().z), OX_TRANSFORM_SET);
    orbitHeading = h;
    orbitPitch = p;
}

void camera::clearLookAt() {
    // A new target name also drops the cached target and the children's cached states.
    cameraNode->setTarget("");
    setFollowed(followedUnit, false);
    followedUnit = nullptr;
}

// Marks or unmarks the unit as the one being looked at; a null unit is accepted, so callers can
// pass followedUnit untested.
void camera::setFollowed(game_object* unit, bool followed) {
    if (unit)
        unit->cameraLookAt = followed ? 1 : 0;
}

namespace {
// The first object or morph node down the first children of the unit's scene node.
oxCNode* unitModelNode(drawnObj* unit) {
    // Only first children are followed, siblings are not searched. A null unit ends the loop at
    // once and gives null, which serialize relies on when nothing is followed.
    for (oxCNode* n = unit ? unit->getNode() : nullptr; n; n = n->getFirstChild())
        if (n->getNodeType() == OX_NODE_TYPE_OBJECT || n->getNodeType() == OX_NODE_TYPE_MORPH)
            return n;
    return nullptr;
}
} // namespace

// Targets the unit's model node and moves the look-at mark from the previously followed unit to
// this one. A null unit detaches. It does not set followHandle, so the camera is not carried along
// unless lookAtHandle does that.
void camera::attachToUnit(game_object* unit) {
    if (!unit) {
        clearLookAt();
        return;
    }
    oxCNode* model = unitModelNode(unit);
    cameraNode->setTarget(model ? model->getName() : oxCName(""));
    if (followedUnit != unit)
        setFollowed(followedUnit, false);
    setFollowed(unit, true);
    followedUnit = unit;
    // Kept for followHandledUnit, which subtracts it from the unit's later centre. With the centre
    // at x = 10 and the camera at 4 the offset is 6; when the unit reaches 12 the camera goes to
    // 6.
    unitOffset = toVector(unit->getGlobalCentre()) - cameraPosition();
}

// Picks through the middle of the screen, accepting map nodes only. On failure out is the zero
// vector and the result false.
bool camera::findScreenCentre(oxCVector3d& out) {
    out = oxCVector3d();
    if (!the3dEngine || !the3dEngine->viewport3d || !sceneOf())
        return false;
    oxCNodePicker picker;
    picker.initialize(the3dEngine->viewport3d, cameraNode);
    picker.setNodeType(OX_NODE_TYPE_MAP);
    if (!picker.findNodeAtPoint(kScreenCentreX, kScreenCentreY))
        return false;
    // The intersection is multiplied by the map's x scale on all three axes to give the point the
    // rest of the camera code works with.
    out = picker.getIntersection() * the3dEngine->mapScale.x;
    return true;
}

// A miss comes back as the zero vector, which looks the same as the map's corner. Callers that
// must tell them apart use findScreenCentre.
oxCVector3d camera::screenCentreGroundPoint() {
    oxCVector3d centre;
    findScreenCentre(centre);
    return centre;
}

void camera::recentre() {
    // Looking past the terrain (at the sky, off the map) there is nothing to centre on: the view
    // stays as it is rather than swing round to the map's corner.
    oxCVector3d centre;
    if (!findScreenCentre(centre))
        return;
    centre.y = groundHeight(centre.x, centre.z);
    createLookAtNode(centre);
    lookAtNode->update();
    lookAtPoint = centre;
    // Measured from where the camera stands now, before observe, so the new look-at node is viewed
    // from the same distance and the view does not jump nearer or farther.
    orbitDistance = (cameraPosition() - centre).length();
    observe();
}

// Opens an orbit: sets the target and saves the starting pose for endOrbit and hasArrived. Each
// call needs a matching endOrbit, which clears the orbit flag and the target.
void camera::beginOrbit(oxCNode* node) {
    const oxCVector3d centre = screenCentreGroundPoint();
    if (orbitDummy)
        orbitDummy->setTranslation(centre, OX_TRANSFORM_SET);
    if (!lookAtNode)
        createLookAtNode(lookAtPoint);
    cameraNode->setFlag(OX_CAMERA_ORBIT);
    cameraNode->setOrbitDistance(orbitMode ? orbitDistance : (cameraPosition() - centre).length());
    // In orbit mode the look-at node is the target and the node argument is ignored. Otherwise the
    // given node is used, and failing that the dummy just placed at the screen centre.
    oxCNode* target = orbitMode ? lookAtNode : node ? node : orbitDummy;
    // Naming the target resets the node's targeting state too.
    cameraNode->setTarget(target ? target->getName() : oxCName(""));
    // orbitHeading and orbitPitch start as the current angles, so an orbit that changes nothing
    // puts back the same view at the end.
    savedHeading = orbitHeading = heading();
    savedPitch = orbitPitch = pitch();
    orbitStartRotation = cameraNode->getRotation();
    orbitStartPosition = cameraPosition();
}

void camera::endOrbit() {
    cameraNode->setTarget("");
    // The scene's targeting turns the camera to its target's centre while it orbits; the angles
    // the orbit was given are put back.
    cameraNode->setRotation(oxCVector3d(orbitPitch, orbitHeading, orbitStartRotation.z),
                            OX_TRANSFORM_SET);
    // Outside orbit mode the camera returns to where it stood before the orbit, and only its new
    // angles remain.
    if (!orbitMode) {
        cameraNode->setTranslation(orbitStartPosition, OX_TRANSFORM_SET);
        setTargetPoint(orbitStartPosition);
    }
    cameraNode->update();
    // Makes the node's present place the goal, so no glide is left over once the orbit ends.
    if (lookAtNode)
        lookAtPoint = lookAtNode->getTranslation();
    followHandle = 0;
    cameraNode->clearFlag(OX_CAMERA_ORBIT);
}

// Turns to absolute angles, with the -1 convention of setAngles. A nonzero bounceState means a
// scripted flight holds the camera, and the call is ignored.
void camera::orbit(float newHeading, float newPitch) {
    if (bounceState != 0)
        return;
    beginOrbit(nullptr);
    setAngles(newHeading, newPitch);
    cameraNode->update();
    endOrbit();
}

// Like orbit, but the angles are added to the current ones through rotate.
void camera::orbitNode(float dHeading, float dPitch, oxCNode* node) {
    if (bounceState != 0)
        return;
    beginOrbit(node);
    rotate(dHeading, dPitch);
    cameraNode->update();
    endOrbit();
}

// A drag already under way is left alone, so the pose saved at its start survives. The x flag goes
// with pitch and the y flag with heading, as hasArrived reads them. grab is set because updateGrab
// does nothing without it.
void camera::beginDrag(bool x, bool y, oxCNode* node) {
    if (dragX || dragY)
        return;
    dragX = x;
    dragY = y;
    grab = true;
    beginOrbit(node);
}

void camera::endDrag() {
    if (!(dragX && dragY))
        return;
    dragX = dragY = false;
    endOrbit();
}

// Jolts the camera by a random offset that weakens with distance: power 10 at distance 5 gives up
// to 0.1 either way on each axis. The look-at node and the goal stay put, and distance 0 is
// refused because it would divide by zero.
void camera::shake(float x, float y, float z, float power) {
    const float distance = (cameraPosition() - oxCVector3d(x, y, z)).length();
    if (distance <= 0.0f)
        return;
    const float c = power * 0.05f / distance;
    auto draw = [c] { return (float(oxRand()) / 32767.0f) * 2.0f * c - c; };
    // Three separate statements fix the order of the draws as x, y, z; as constructor arguments
    // their order would be left to the compiler.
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

// Tells whether the view has changed noticeably since its reference: by more than one degree in a
// dragged angle, or by at least 0.75 in x or z otherwise.
bool camera::hasArrived() {
    if (dragX || dragY)
        return (dragY && std::fabs(heading() - savedHeading) > 1.0f) ||
               (dragX && std::fabs(pitch() - savedPitch) > 1.0f);
    const oxCVector3d position = cameraPosition();
    // While the camera rests ungrabbed the reference follows it, so the differences below are 0
    // and the result is false.
    if (isAtLookAt() && !grab)
        grabPosition = position;
    return std::fabs(position.x - grabPosition.x) >= 0.75f ||
           std::fabs(position.z - grabPosition.z) >= 0.75f;
}

// Records the starting place and clears the motion state. Calls made while the grab is on do
// nothing, so it may be called each frame the button is held.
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

// Returns whether a grab was on, so the caller can tell a real release from a stray one.
bool camera::endGrab() {
    const bool was = grab;
    grab = moved = cameraMoved = false;
    return was;
}

namespace {
// Starting a grab kind that is not on yet.
void startKind(bool& kind, uint32_t& bits, int32_t& dx, int32_t& dy, float& ax, float& ay,
               float& az) {
    // The motion state is shared by the grab kinds, so it is cleared only when this kind starts
    // and not while it is held.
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

// Starts the zoom grab, in which updateGrab turns vertical and wheel motion into distance.
void camera::resetMotion() {
    startKind(zoomGrab, scrollBits, lastDx, lastDy, accelX, accelY, accelZ);
}

void camera::beginLiftGrab() {
    startKind(liftGrab, scrollBits, lastDx, lastDy, accelX, accelY, accelZ);
}

// A grab or a pointer drag takes precedence and keeps a scroll from starting. Each bit is one
// direction: 1 and 2 for the vertical axis, 4 and 8 for the horizontal one, the first of each pair
// negative.
void camera::beginEdgeScroll(uint32_t bits) {
    if (grab || pointerMotion.dragging)
        return;
    if (scrollBits != 0) {
        // A running scroll gains the new direction but keeps its speed, so sliding along the edge
        // into a corner does not restart it.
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
    endDrag();
    scrollBits = 0;
    scrollStart = false;
    zoomGrab = false;
}

void camera::update() {
    // A scripted flight of the camera list takes the whole frame; the autopilot the rest of it.
    if (updateBounce())
        return;
    updateLookAt();
    // Comes after the look-at step because it sets the camera's translation directly, which
    // observe would otherwise replace in the same frame.
    followHandledUnit();
    if (autopilot) {
        stepFlight();
        return;
    }
    updateGrab(pointerMotion.dx, pointerMotion.dy, wheel);
    updateEdgeScroll(pointerMotion.dx, pointerMotion.dy, pointerMotion.wheel);
}

// Moves the look-at node one step toward the goal and places the camera from it. Applies only to a
// camera directly under the scene root; one carried by another node is left to its parent.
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
    // Each step covers a share of what remains, so the motion slows near the goal. From x = 0 to a
    // goal of 100 the node reaches 35, then 57.75; at the slow height share it would be 5, then
    // 9.75.
    const oxCVector3d next(p.x + kFollowXZ * (lookAtPoint.x - p.x),
                           p.y + heightShare * (lookAtPoint.y - p.y),
                           p.z + kFollowXZ * (lookAtPoint.z - p.z));
    // Runs after next is computed, so a raised goal takes effect from the following frame. It puts
    // the look-at node back itself, and observe below places the camera anew.
    keepAboveGround();
    lookAtNode->setTranslation(next, OX_TRANSFORM_SET);
    lookAtNode->update();
    observe();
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
    // Compares positions in steps of a thirtieth of a unit, so tiny drift is not taken for
    // movement: 1.00 and 1.03 both give 30, 1.04 gives 31.
    auto thirtieths = [](float v) { return int64_t(v * 30.0f); };
    if (thirtieths(position.x) != thirtieths(grabPosition.x) ||
        thirtieths(position.y) != thirtieths(grabPosition.y) ||
        thirtieths(position.z) != thirtieths(grabPosition.z))
        cameraMoved = true;

    const baseOptions* options = settings();
    // An orbit drag comes before the grab kinds and returns, so the same motion cannot also pan or
    // zoom.
    if (dragX || dragY) {
        float mx = float(dx), my = float(dy);
        if (options && options->getSwapMouseAxes())
            std::swap(mx, my);
        const float rotateSpeed = options ? options->getRotateSpeed() : 3.0f;
        const float pitchSpeed = options ? options->getPitchSpeed() : 7.8f;
        // Limits one frame to 20 degrees of heading and 10 of pitch, so a sudden pointer jump
        // cannot spin the view: 90 counts at speed 3 ask for 30 degrees and get 20.
        rotate(std::clamp(divided(mx, rotateSpeed), -20.0f, 20.0f),
               std::clamp(divided(my, pitchSpeed), -10.0f, 10.0f));
        lastDx = dx;
        lastDy = dy;
        return;
    }

    accelX = accelY = accelZ = kGrabGain;
    const float gx = kGrabGain * float(dx);
    const float gy = kGrabGain * float(dy);
    // Vertical motion changes the pitch and horizontal motion the heading. These are added
    // straight to the node, without the pitch clamp of rotate.
    auto turn = [this, gx, gy] {
        cameraNode->setRotation(oxCVector3d(gy, gx, 0.0f), OX_TRANSFORM_ADD);
    };
    // The kinds are tested in a fixed order: lift, zoom, rotate, then a plain pan. If several are
    // on, the first one wins.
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
    // With the negative direction on, a speed of -35 is held at -30, while a sum that has turned
    // to +3 ends that direction and drops the speed to 0. A speed of exactly 0 keeps the direction
    // on.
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
    // An axis with no direction left carries no speed, so motion along the other axis does not
    // build up in it.
    if (!(bits & (negative | positive)))
        value = 0;
}
} // namespace

// Refreshes the saved starting pose each frame even when nothing scrolls, then pans by the
// collected speed.
void camera::updateEdgeScroll(int dx, int dy, int dz) {
    if (GAME_STATE == GAME_END_STATS)
        return;
    cameraNode->update();
    orbitStartRotation = cameraNode->getRotation();
    orbitStartPosition = cameraPosition();
    if (scrollBits == 0)
        return;
    // The first frame after the start only clears the mark, so the motion that pushed the pointer
    // to the edge is not counted as speed.
    if (scrollStart) {
        scrollStart = false;
        return;
    }
    // Motion is summed, so the value is a speed that lasts: a push of 5 counts keeps panning by 5
    // counts a frame after the pointer stops.
    lastDx += dx;
    lastDy += dy;
    wheel += dz;
    scrollAxis(scrollBits, 4, 8, lastDx);
    scrollAxis(scrollBits, 1, 2, lastDy);
    pan(kScrollGain * float(lastDx), kScrollGain * float(lastDy));
}

// ---- operations the game does not call ------------------------------------------------------

void camera::followHandledUnit() {
    // Handle 0 means that no unit is followed.
    if (followHandle == 0)
        return;
    commandObj* unit = obj_index_list::getObject(followHandle);
    if (!unit) {
        // The unit is gone: the handle no longer names it.
        followHandle = 0;
        return;
    }
    cameraNode->setTranslation(toVector(unit->getGlobalCentre()) - unitOffset, OX_TRANSFORM_SET);
}

// attachToUnit comes first because it measures the offset that the following step uses. An unknown
// handle changes nothing.
void camera::lookAtHandle(int32_t handle) {
    commandObj* unit = obj_index_list::getObject(handle);
    if (!unit)
        return;
    attachToUnit(unit);
    followHandle = handle;
}

// An attached camera gets the zero pose, so it sits where its parent is. A free one is tilted 35
// degrees, 5 up and 5 back along z.
void camera::setDefaultPose() {
    const bool attached = attachment != 0;
    cameraNode->setRotation(attached ? oxCVector3d() : oxCVector3d(35.0f, 0.0f, 0.0f),
                            OX_TRANSFORM_SET);
    cameraNode->setTranslation(attached ? oxCVector3d() : oxCVector3d(0.0f, 5.0f, -5.0f),
                               OX_TRANSFORM_SET);
}

void camera::moveNextTo(oxCNode* node, float distance) {
    if (!node)
        return;
    oxCVector3d direction;
    direction.fromAngles(pitch(), heading());
    // Steps back from the node against the current view direction by the distance, and makes that
    // point the goal; the look-at node glides there.
    setTargetPoint(node->getPosition() - direction * distance);
}

void camera::lower(float by) {
    setTargetPoint(cameraPosition() - oxCVector3d(0.0f, by, 0.0f));
}

void camera::addRotation(float dPitch, float dHeading) {
    cameraNode->setRotation(oxCVector3d(dPitch, dHeading, 0.0f), OX_TRANSFORM_ADD);
}

// The unit's node becomes the orbit target only when orbit mode is off; in orbit mode the orbit
// stays on the look-at node.
void camera::orbitUnit(int32_t handle, bool x, bool y) {
    commandObj* unit = obj_index_list::getObject(handle);
    if (!unit)
        return;
    dragX = x;
    dragY = y;
    beginOrbit(unit->getNode());
}

bool camera::isScreenCentreInPlay() {
    const oxCVector3d c = screenCentreGroundPoint();
    return c.x >= playableArea.getMin().x && c.x <= playableArea.getMax().x &&
           c.z >= playableArea.getMin().y && c.z <= playableArea.getMax().y;
}

// Raises camera and look-at node together, one unit at a time, until the camera has its clearance.
// A camera 3.5 too low takes four lifts. Works only in orbit mode and with a look-at node.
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
        // Each lift puts back the rotation read at the start, so only the height changes and the
        // view angle stays as the player set it.
        cameraNode->setRotation(rotation, OX_TRANSFORM_SET);
        cameraNode->update();
    }
    if (lifts == 0)
        return;
    trace("Lift Camera Adjust: Tilt delta = %f, Height Delta = %f", 0.0, double(lifts));
    // The raised height becomes the goal while the node itself returns to its old place, so the
    // look-at node glides up over the next frames instead of jumping.
    lookAtPoint.y = lookAtNode->getTranslation().y;
    lookAtNode->setTranslation(start, OX_TRANSFORM_SET);
}

// Clears the ground by steepening the pitch a degree at a time, with observe swinging the camera
// up around the look-at node. The pitch limit ends the loop even if the terrain still stands too
// high.
void camera::adjustTilt() {
    if (!lookAtNode)
        return;
    const float startPitch = pitch();
    const float startHeight = cameraPosition().y;
    const float limit = std::max(cameraMinAngle, cameraMaxAngle);
    for (oxCVector3d c = cameraPosition();
         c.y < groundHeight(c.x, c.z) + kGroundClearance && pitch() + 1.0f <= limit;
         c = cameraPosition()) {
        cameraNode->setRotation(OX_AXIS_X, 1.0f, OX_TRANSFORM_ADD);
        observe();
        cameraNode->update();
    }
    trace("Camera Adjust: Tilt delta = %f, Height Delta = %f", double(pitch() - startPitch),
          double(cameraPosition().y - startHeight));
}

// Sets the goal directly, without the playable-area clamp and terrain snap of setTargetPoint. A
// null object leaves the goal alone.
void camera::lookAtObject(drawnObj* object) {
    if (object)
        lookAtPoint = toVector(object->getGlobalCentre());
}

oxCVector3d camera::getLookAtPointOrZero() const {
    return lookAtNode ? lookAtPoint : oxCVector3d();
}

// Prints only at debug level 2: six rows, 10 apart, from y to y + 50.
void camera::drawStatus(oxCRenderContext* ctx, int x, int y, int debugLevel) {
    if (!ctx || debugLevel != 2)
        return;
    if (!cameraNode) {
        ctx->print(x, y, "No Camera");
        return;
    }
    const oxCVector3d p = cameraPosition();
    const oxCVector3d r = cameraNode->getRotation();
    const char* formats[] = {"cam X=%.3f", "cam Y=%.3f", "cam Z=%.3f",
                             "rot X=%.3f", "rot Y=%.3f", "rot Z=%.3f"};
    const float values[] = {p.x, p.y, p.z, r.x, r.y, r.z};
    for (int i = 0; i < 6; ++i)
        ctx->print(x, y + 10 * i, formats[i], double(values[i]));
}

// Any mode other than on is switched to on, so the first call always shows the grid.
void camera::toggleGrid() {
    if (oxCScene* scene = sceneOf())
        scene->setGridMode(scene->getGridSettings().mode == OX_GRID_ON ? OX_GRID_OFF : OX_GRID_ON);
}

// Corners 0 to 3 go round the bottom, and corner i + 4 lies above corner i. Each face lists its
// corners in ring order, because hitsCameraBox takes corners 1 and 3 as the neighbours of corner
// 0.
void camera::buildCameraBox() {
    const oxCVector3d c[8] = {{0, kBoxLow, 0},
                              {kBoxSide, kBoxLow, 0},
                              {kBoxSide, kBoxLow, kBoxSide},
                              {0, kBoxLow, kBoxSide},
                              {0, kBoxHigh, 0},
                              {kBoxSide, kBoxHigh, 0},
                              {kBoxSide, kBoxHigh, kBoxSide},
                              {0, kBoxHigh, kBoxSide}};
    // Four walls (z = 0, x = side, z = side, x = 0), the top, the bottom.
    static const int faces[kBoxFaces][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6},
                                            {3, 0, 4, 7}, {4, 5, 6, 7}, {0, 3, 2, 1}};
    for (int f = 0; f < kBoxFaces; ++f)
        for (int k = 0; k < 4; ++k)
            cameraBox[f][k] = c[faces[f][k]];
}

// Finds where the segment from a to b first meets one of the four walls; top and bottom are not
// tested. buildCameraBox must have run before. Without a hit, hit keeps its old value.
bool camera::hitsCameraBox(const oxCVector3d& a, const oxCVector3d& b, oxCVector3d& hit) const {
    bool found = false;
    // Accepted values of t lie between 0 and 1, so 2 is beyond them and the first wall hit is
    // always taken.
    float nearest = 2.0f;
    for (int f = 0; f < 4; ++f) {
        const oxCVector3d& p0 = cameraBox[f][0];
        const oxCVector3d& p1 = cameraBox[f][1];
        const oxCVector3d& p3 = cameraBox[f][3];
        const oxCVector3d u = p1 - p0, v = p3 - p0;
        const oxCVector3d n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        const oxCVector3d d = b - a;
        const float denominator = n.x * d.x + n.y * d.y + n.z * d.z;
        // The segment runs parallel to the wall's plane, and the division below would be by zero.
        if (denominator == 0.0f)
            continue;
        const oxCVector3d w = p0 - a;
        // t is the fraction of the way from a to b at which the plane is met. From (100, 10, 100)
        // to (-100, 10, 100) the wall x = 0 gives t = 0.5 and the hit (0, 10, 100).
        const float t = (n.x * w.x + n.y * w.y + n.z * w.z) / denominator;
        if (t < 0.0f || t > 1.0f || t >= nearest)
            continue;
        const oxCVector3d q = a + d * t - p0;
        // su and sv place the hit along the wall's two edges, 0 at corner 0 and 1 at the far end.
        // Separate projections are enough because the edges are at right angles.
        const float su = (q.x * u.x + q.y * u.y + q.z * u.z) / (u.x * u.x + u.y * u.y + u.z * u.z);
        const float sv = (q.x * v.x + q.y * v.y + q.z * v.z) / (v.x * v.x + v.y * v.y + v.z * v.z);
        if (su < 0.0f || su > 1.0f || sv < 0.0f || sv > 1.0f)
            continue;
        nearest = t;
        hit = a + d * t;
        found = true;
    }
    return found;
}

// ---- persistence ------------------------------------------------------------------------------

void camera::serialize(poCArchive& archive, bool loading) {
    // One sequence of calls serves both saving and loading, so the order of the fields is the
    // stored format. Moving, adding or removing a call makes existing data unreadable.
    archive.serialize(homePosition, loading);
    archive.serialize(homeRotation, loading);
    archive.serialize(lookAtPoint, loading);
    archive.serialize(attachment, loading);
    // The camera node is the camera's own: it is written by name and place and made again on
    // loading when the camera has none.
    bool hasNode = cameraNode != nullptr;
    char* nodeName = hasNode ? const_cast<char*>(cameraNode->getName().getString()) : nullptr;
    oxCVector3d nodePlace = hasNode ? cameraNode->getTranslation() : oxCVector3d();
    archive.serialize(hasNode, loading);
    archive.serialize(nodeName, loading);
    archive.serialize(nodePlace, loading);
    if (loading) {
        if (hasNode && !archive.isFailed() && !cameraNode) {
            cameraNode = new oxCCamera;
            cameraNode->rename(oxCName(nodeName ? nodeName : "Dynamically Created Camera"));
            cameraNode->setFieldOfView(45.0f);
            if (oxCScene* scene = sceneOf())
                scene->addChild(cameraNode);
        }
        if (cameraNode)
            cameraNode->setTranslation(nodePlace, OX_TRANSFORM_SET);
        delete[] nodeName;
    }
    for (bool* flag : {&grab, &rotateGrab, &liftGrab, &zoomGrab})
        archive.serialize(*flag, loading);
    archive.serialize(accelX, loading);
    archive.serialize(accelY, loading);
    archive.serialize(accelZ, loading);
    archive.serialize(lastDx, loading);
    archive.serialize(lastDy, loading);
    archive.serialize(wheel, loading);
    archive.serialize(scrollBits, loading);
    for (bool* flag : {&scrollStart, &moved, &freeFlight, &autopilot, &flightValid})
        archive.serialize(*flag, loading);
    archive.serialize(flightStep, loading);
    archive.serialize(flightSteps, loading);
    archive.serialize(flightFraction, loading);
    for (oxCVector3d* v : {&flightDeltaPosition, &flightDeltaRotation, &flightStartPosition,
                           &flightStartRotation, &flightTargetPosition, &flightTargetRotation})
        archive.serialize(*v, loading);
    archive.serialize(grabPosition, loading);
    archive.serialize(cameraMoved, loading);
    archive.serialize(followedUnit, loading);
    archive.serialize(dragX, loading);
    archive.serialize(dragY, loading);
    archive.serialize(panStepX, loading);
    archive.serialize(panStepZ, loading);
    archive.serialize(followHandle, loading);
    archive.serialize(orbitStartPosition, loading);
    archive.serialize(orbitStartRotation, loading);
    archive.serialize(savedHeading, loading);
    archive.serialize(savedPitch, loading);
    archive.serialize(orbitDistance, loading);
    // The look-at node and the rotation pass through local copies, because on loading the node may
    // not exist until the values have been read.
    oxCVector3d lookAtPlace = getLookAtNodePosition();
    oxCVector3d rotation = cameraNode ? cameraNode->getRotation() : oxCVector3d();
    archive.serialize(lookAtPlace, loading);
    archive.serialize(rotation, loading);
    archive.serialize(unitOffset, loading);
    if (!loading || archive.isFailed() || !cameraNode)
        return;
    // observe would place the camera at this distance, so a zero, negative or non-finite value
    // fails the archive before it is used.
    if (!std::isfinite(orbitDistance) || orbitDistance <= 0.0f) {
        archive.fail("camera: orbit distance %g", double(orbitDistance));
        return;
    }
    // The helper nodes are rebuilt or moved only after all values are read. The rotation is set
    // before observe, which places the camera from it.
    endBounceFlight();
    createOrbitDummy();
    createLookAtNode(lookAtPlace);
    cameraNode->setRotation(rotation, OX_TRANSFORM_SET);
    observe();
    // The target is held by name and is not stored, so it is set again from the followed unit's
    // model.
    if (oxCNode* model = unitModelNode(followedUnit))
        cameraNode->setTarget(model->getName());
    homePosition = lookAtPoint;
}
