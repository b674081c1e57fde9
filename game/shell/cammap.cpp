// The secondary camera view.
#include "shell/cammap.h"

#include "catalogue/objsize.h"
#include "oxcamera.h"
#include "oxnodeiterator.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/objpos.h"

#include <algorithm>
#include <cstring>

#include "oxlockstep.h"

namespace {

// The follow camera stands twice the unit's height above it, at least this high a unit.
constexpr float kLeastFollowHeight = 2.6f;

oxCScene* engineScene() {
    return the3dEngine ? the3dEngine->scene : nullptr;
}

} // namespace

// Window and viewport share one name and need an active render context; without it neither is
// created here. A given camera node is used as it is, otherwise the view adds a camera of its own
// to the engine's scene.
cam_map::cam_map(int x, int y, int width, int height, oxCNode* cameraNode, const char* viewName,
                 bool noCamera, bool flag) {
    std::strncpy(name, viewName ? viewName : "cam_map::", sizeof name - 1);
    oxCRenderContext* context = oxCRenderDevice::getActiveContext();
    if (context) {
        window = context->createWindow(oxCName(name));
        if (window) {
            window->setPosition(x, y, flag);
            window->setSize(width, height, flag);
        }
        viewport = context->createViewport(oxCName(name));
        if (viewport)
            viewport->setWindow(window);
    }
    // The view starts without choosing a camera; selectCamera or nextSceneCamera can supply one
    // later.
    if (noCamera)
        return;
    if (cameraNode) {
        camera = cameraNode;
    } else if (oxCScene* scene = engineScene()) {
        ownCamera = new oxCCamera;
        scene->addChild(ownCamera);
        camera = ownCamera;
    }
}

void cam_map::setPosition(int x, int y) {
    if (window)
        window->setPosition(x, y, true);
}

void cam_map::setSize(int width, int height) {
    if (window)
        window->setSize(width, height, true);
}

// The world-style x and z serve as the window's x and y. The conversion drops the fraction, so
// 12.9 becomes 12.
void cam_map::setPosition(const objpos& position) {
    if (window)
        window->setPosition(int(position.x), int(position.z), false);
}

void cam_map::setSize(const objsize& size) {
    if (window)
        window->setSize(int(size.x), int(size.z), false);
}

void cam_map::selectCamera(oxCNode* node) {
    // Null returns to the view's own camera, if it made one.
    camera = node ? node : ownCamera;
}

void cam_map::clearCamera() {
    camera = nullptr;
}

void cam_map::toggle() {
    // Switching off always works, switching on needs a camera.
    on = on ? false : camera != nullptr;
}

void cam_map::nextSceneCamera() {
    oxCScene* scene = engineScene();
    if (!scene)
        return;
    oxCNodeIterator cameras;
    cameras.setRootNode(scene);
    oxCNode* first = cameras.findFirst(OX_NODE_TYPE_CAMERA);
    for (oxCNode* n = first; n; n = cameras.findNext())
        if (n == camera) {
            // The iterator stands on the current camera, so one more step gives its successor.
            // With A, B, C the view goes from B to C and from C back to A. A current node that is
            // not found leads to the first camera.
            oxCNode* next = cameras.findNext();
            camera = next ? next : first;
            return;
        }
    camera = first;
}

// The result is true when the request is refused, for lack of a camera or because a unit is
// already followed, and false when following starts.
bool cam_map::followTarget(int32_t handle) {
    if (!camera || following)
        return true;
    followedUnit = handle;
    following = true;
    return false;
}

void cam_map::stopFollowing() {
    if (!following)
        return;
    if (camera)
        camera->setTarget(oxCName(""));
    following = false;
    followedUnit = 0;
}

void cam_map::setViewOffset(float x, float y, float z) {
    viewOffset[0] = x;
    viewOffset[1] = y;
    viewOffset[2] = z;
}

void cam_map::render(oxCRenderContext* context) {
    oxCScene* scene = engineScene();
    if (!camera || !context || !scene)
        return;
    if (following) {
        // Looked up by handle in each drawn frame, so no pointer to a unit is kept. A unit that is
        // gone or has no node ends the following.
        commandObj* unit = obj_index_list::getObject(followedUnit);
        if (oxCNode* node = unit ? unit->getNode() : nullptr) {
            const oxCVector3d p = node->getPosition();
            const float height = node->getGlobalBoundingBox(false).getSize().y;
            // A box 4 high puts the camera 8 above the unit's position; a box 1 high counts as 2.6
            // and gives 5.2.
            camera->setTranslation(
                oxCVector3d(p.x, p.y + 2.0f * std::max(height, kLeastFollowHeight), p.z),
                OX_TRANSFORM_SET);
            // Straight over the unit, no easing: the engine eases once per drawn frame, which would
            // make the view depend on the frame rate.
            camera->setRotation(oxCVector3d(90.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        } else {
            stopFollowing();
        }
    }
    context->selectWindow(window);
    context->selectViewport(viewport);
    // The scene has one selected camera, shared with the main view, so it is put back after
    // drawing.
    oxCCamera* remembered = scene->getCamera();
    // Other node types can be the view's camera but cannot be selected; the scene then draws with
    // the camera it has.
    if (camera->getNodeType() == OX_NODE_TYPE_CAMERA)
        scene->selectCamera(static_cast<oxCCamera*>(camera));
    context->setDepthMode(4);
    context->clear(false);
    context->setClipping(1, 255);
    // The scene's screen shade belongs to the main view: drawn here it would cover part of this
    // window.
    const float shade = scene->getVPostOpacity();
    scene->setVPostOpacity(0.0f);
    scene->render(context);
    scene->setVPostOpacity(shade);
    // Drawing after this call expects the main window and viewport to be selected again.
    context->selectWindow(the3dEngine->window3d);
    context->selectViewport(the3dEngine->viewport3d);
    scene->selectCamera(remembered);
    context->setFiltering(false);
}
