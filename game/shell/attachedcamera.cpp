// The camera that rides a unit: the player looks from behind the unit at what it fights, and
// returns to the camera of the scene afterwards. The engine makes the riding camera node when it
// is first needed; it hangs under the unit's node while attached (and goes with the scene) and is
// deleted when the camera is released.
#include "oxcamera.h"
#include "oxnode.h"
#include "oxscene.h"
#include "shell/c3dengine.h"
#include "world/combat.h"
#include "world/sob.h"

#include "oxlockstep.h"

namespace {

// The object whose node the camera node hangs under (through that node's link record).
game_object* unitUnderCamera(oxCNode* cameraNode) {
    oxCNode* parent = cameraNode ? cameraNode->getParent() : nullptr;
    auto* link = parent ? reinterpret_cast<objNodeLink*>(parent->getData(0)) : nullptr;
    return link ? link->object : nullptr;
}

// Command objects and the time bomb fight; only they have a combat target to look at.
bool hasCombatTarget(int32_t type) {
    return (type >= 1 && type <= 70) || type == 76;
}

} // namespace

void C3dEngine::attachCamera(sob* unit) {
    oxCNode* unitNode = unit ? unit->getNode() : nullptr;
    if (!unitNode || !scene)
        return;
    if (!cameraAttached)
        savedCamera = scene->getCamera();
    if (cameraAttached && attachedCameraNode) {
        if (game_object* previous = unitUnderCamera(attachedCameraNode))
            previous->cameraAttached = 0;
        scene->selectCamera(savedCamera);
        attachedCameraNode->unlink();
    }
    if (!attachedCameraNode) {
        attachedCameraNode = oxCNode::createNode(OX_NODE_TYPE_CAMERA);
        if (!attachedCameraNode)
            return;
        attachedCameraNode->rename(oxCName("unitcamera"));
    }
    attachedCameraNode->setTranslation(oxCVector3d(0.0f, 3.5f, -10.0f), OX_TRANSFORM_SET);
    attachedCameraNode->setRotation(oxCVector3d(15.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    unitNode->setInertialDamping(0.0f);

    if (hasCombatTarget(unit->type)) {
        commandObj* target = unit->combat ? unit->combat->getTarget() : nullptr;
        oxCNode* targetNode = target ? target->getNode() : nullptr;
        attachedCameraNode->setTarget(targetNode ? targetNode->getName() : oxCName(""));
    }
    // The node's own transform setters above made its cached state stale; it has no children.

    unitNode->addChild(attachedCameraNode);
    scene->selectCamera(static_cast<oxCCamera*>(attachedCameraNode));
    unit->cameraAttached = 1;
    cameraAttached = true;
}

void C3dEngine::releaseAttachedCamera() {
    if (!cameraAttached)
        return;
    if (game_object* unit = unitUnderCamera(attachedCameraNode))
        unit->cameraAttached = 0;
    if (scene)
        scene->selectCamera(savedCamera);
    if (attachedCameraNode) {
        attachedCameraNode->unlink();
        delete attachedCameraNode;
        attachedCameraNode = nullptr;
    }
    cameraAttached = false;
}
