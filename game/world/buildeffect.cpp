// The construction effect: the clipping planes over the model and its wire-frame copy, the
// spark on the cut, their progress and their removal.
#include "world/buildeffect.h"

#include "buildings/objeffects.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/gameobject.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxobject.h"
#include "oxplane.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxshadow.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {

constexpr int kSparkModel = 338;
constexpr float kCopyScale = 1.5f;

// Null until the engine exists; the constructor then leaves the effect empty and setProgress does
// nothing.
oxCScene* theScene() {
    return the3dEngine ? the3dEngine->scene : nullptr;
}

// Calls fn for every node of the tree, the root included.
template <class Fn> void forEachNode(oxCNode* root, Fn fn) {
    // fn runs in the middle of the walk, so it may change a node's options but must not add or
    // remove nodes.
    oxCNodeIterator walk;
    walk.setRootNode(root);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext())
        fn(n);
}

// The type filter is what makes the downcast to oxCObject valid.
template <class Fn> void forEachObjectNode(oxCNode* root, Fn fn) {
    oxCNodeIterator walk;
    walk.setRootNode(root);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_OBJECT); n; n = walk.findNext())
        fn(static_cast<oxCObject*>(n));
}

// Hidden parts of the model would show through the wire frame: they leave the copy. A removal
// changes the tree, so the walk starts over after each.
void dropHiddenNodes(oxCNode* root) {
    // The root is exempt, since the caller still holds it. The loop ends after the first walk that
    // finds nothing to remove.
    for (bool again = true; again;) {
        again = false;
        oxCNodeIterator walk;
        walk.setRootNode(root);
        for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext())
            if (n != root && n->getOption(OX_NODE_HIDDEN)) {
                n->unlink();
                delete n;
                again = true;
                break;
            }
    }
}

// Nodes refer to their clipping plane by name, so the name is made unique in the scene; several
// buildings can be under construction at once. The plane becomes a child of parent and moves with
// it. Null when the node can't be created.
oxCNode* makePlane(oxCScene* scene, const char* base, oxCNode* parent) {
    oxCName name;
    scene->makeUniqueName(OX_TRANSLATE_NODE, oxCName(base), name);
    oxCNode* plane = oxCNode::createNode(OX_NODE_TYPE_PLANE);
    if (!plane)
        return nullptr;
    plane->rename(name);
    parent->addChild(plane);
    static_cast<oxCPlane*>(plane)->setFlag(OX_PLANE_INVISIBLE);
    parent->setClippingPlane(name);
    return plane;
}

void showIf(oxCNode* node, bool shown) {
    if (!node)
        return;
    if (shown)
        node->clearOption(OX_NODE_HIDDEN);
    else
        node->setOption(OX_NODE_HIDDEN);
}

// Takes the pointer by reference and nulls it, so a second call does nothing.
void unlinkAndDelete(oxCNode*& node) {
    if (!node)
        return;
    node->unlink();
    delete node;
    node = nullptr;
}

} // namespace

// Each early return leaves a state the other methods accept: without a copy setProgress does
// nothing, and destroy() checks each piece before removing it.
buildEffect::buildEffect(oxCNode* structure) : model(structure) {
    oxCScene* scene = theScene();
    if (!model || !scene)
        return;
    effectModel = createEffectModel(kSparkModel);
    // Only the local player sees it: the effects' generator, never the gameplay one.
    axis = std::min(2, int(effectRandom.get(3.0f)));

    forEachNode(model, [](oxCNode* n) {
        if (oxCAnimator* animator = n->getAnimator())
            animator->pause();
        n->clearOption(OX_NODE_OPACITY_OVERRIDE);
        n->setOpacityOverride(1.0f);
    });

    // Duplicated before ownerPlane is added to the model, so the copy doesn't inherit that plane.
    copy = scene->duplicateTree(*model);
    if (!copy)
        return;
    copy->setTranslation(model->getPosition(), OX_TRANSFORM_SET);
    scene->addChild(copy);
    copy->setScale(oxCVector3d(kCopyScale, kCopyScale, kCopyScale), OX_TRANSFORM_SET);
    // The copy hangs under the scene: it takes the turns of the model's ancestors too.
    for (oxCNode* up = model->getParent(); up && up->getNodeType() != OX_NODE_TYPE_SCENE;
         up = up->getParent())
        copy->setRotation(up->getRotation(), OX_TRANSFORM_ADD);
    copy->setShadowMode(oxSHADOW_NONE);

    ownerPlane = makePlane(scene, "ownerPlane", model);
    copyPlane = makePlane(scene, "fxCopyPlane", copy);
    copy->clearOption(OX_NODE_HIDDEN);
    wireMaterial.setGeometryMode(OX_GEOMETRY_WIREFRAME);

    const oxCName ownerName = ownerPlane ? ownerPlane->getName() : oxCName();
    const oxCName copyName = copyPlane ? copyPlane->getName() : oxCName();
    forEachObjectNode(model, [&](oxCObject* o) { o->setClippingPlane(ownerName); });
    // Pruned before the materials are set, so only parts that stay get the wire frame.
    dropHiddenNodes(copy);
    forEachObjectNode(copy, [&](oxCObject* o) {
        o->setClippingPlane(copyName);
        for (int i = 0; i < o->getNumParts(); ++i)
            o->getPart(i)->setMaterial(&wireMaterial);
    });

    const oxCBox3d box = model->getGlobalBoundingBox(false);
    const oxCVector3d at = model->getPosition();
    const auto a = unsigned(axis);
    // Measured along the chosen axis: with a box from 1 to 5 and the model at 3, extent is 4 and
    // baseOffset is -2, the box's low side relative to the model's position.
    extent = box.getMax()[a] - box.getMin()[a];
    baseOffset = box.getMin()[a] - at[a];
    oxCVector3d normal;
    normal[a] = box.getMax()[a] - box.getMin()[a];
    normal.normalize();
    // Only the chosen component was filled, so after normalising this is a unit vector pointing
    // down the axis.
    planeNormal = -normal;
    float pitch = 0.0f, heading = 0.0f;
    planeNormal.toAngles(pitch, heading);
    if (heading >= 360.0f)
        heading -= 360.0f;
    for (oxCNode* plane : {ownerPlane, copyPlane}) {
        if (!plane)
            continue;
        // The next call sets one axis only, so the other two are zeroed first.
        plane->setTranslation(oxCVector3d(), OX_TRANSFORM_SET);
        plane->setTranslation(oxAxis(axis), baseOffset, OX_TRANSFORM_SET);
        plane->setRotation(oxCVector3d(pitch, heading, 0.0f), OX_TRANSFORM_SET);
    }
}

void buildEffect::setProgress(float progress) {
    if (!model || !copy)
        return;
    bool visible = true;
    // Without a linked game object the nodes keep their visibility. With one, the local player's
    // perPlayer entry decides, and an index out of range hides everything.
    if (const auto* link = reinterpret_cast<const objNodeLink*>(model->getData(0));
        link && link->object) {
        const int local = player::localPlayerIndex;
        visible = local >= 0 && local < player::kPlayers && link->object->perPlayer[local] != 0;
        showIf(model, visible);
        showIf(copy, visible);
        showIf(effectModel, visible);
    }

    // The model's plane crosses the extent once while the copy's crosses it twice, the second time
    // with the clip reversed. With extent 4, progress 0.25 gives t = 1 and front = 2; 0.5 gives t
    // = 2 and front back at 0; 0.75 gives t = 3 and front = 2.
    const float t = progress * extent;
    const bool reversed = progress >= 0.5f;
    forEachNode(copy, [reversed](oxCNode* n) {
        if (reversed)
            n->setOption(OX_NODE_REVERSED_CLIP);
        else
            n->clearOption(OX_NODE_REVERSED_CLIP);
    });
    const float front = reversed ? 2.0f * t - extent : 2.0f * t;
    if (copyPlane)
        copyPlane->setTranslation(oxAxis(axis), front + baseOffset, OX_TRANSFORM_SET);
    if (ownerPlane)
        ownerPlane->setTranslation(oxAxis(axis), t + baseOffset, OX_TRANSFORM_SET);

    if (effectModel) {
        // The spark shows only in frames where progress has grown; when building stalls or health
        // drops it is hidden.
        if (progress > lastProgress && visible && ownerPlane) {
            effectModel->clearOption(OX_NODE_HIDDEN);
            effectModel->setTranslation(oxCVector3d(), OX_TRANSFORM_SET);
            // Hung under the model's plane, the spark rides along with the cut.
            effectModel->relink(ownerPlane);
            effectModel->setRotation(OX_AXIS_Y, 180.0f, OX_TRANSFORM_SET);
            const oxCVector3d size = model->getGlobalBoundingBox(false).getSize();
            const float y = effectRandom.get(t) - size.y / 2.0f;
            // Centred on the plane: with size.x = 4 a draw of 3 gives x = 1.
            const float x = effectRandom.get(size.x) - size.x / 2.0f;
            effectModel->setTranslation(oxCVector3d(x, y, 0.0f), OX_TRANSFORM_SET);
        } else {
            effectModel->setOption(OX_NODE_HIDDEN);
        }
    }
    lastProgress = progress;
    // The copy hangs under the scene, not the model, so it must be moved after the model each
    // time.
    copy->setTranslation(model->getPosition(), OX_TRANSFORM_SET);
}

void buildEffect::destroy() {
    if (model) {
        forEachNode(model, [](oxCNode* n) {
            if (oxCAnimator* animator = n->getAnimator())
                animator->unpause();
        });
        // The clipping names are cleared before the plane they refer to is deleted below.
        forEachObjectNode(model, [](oxCObject* o) { o->setClippingPlane(oxCName()); });
        model->setClippingPlane(oxCName());
    }
    if (copy)
        copy->setClippingPlane(oxCName());
    // The copy takes its plane with it.
    unlinkAndDelete(copy);
    // Already deleted with the copy, so the pointer is only cleared.
    copyPlane = nullptr;
    // The spark may hang under ownerPlane, so it is released before that plane is deleted. Without
    // an engine to take it back, it is deleted directly.
    if (effectModel && the3dEngine)
        the3dEngine->freeModel(effectModel, 0);
    else
        unlinkAndDelete(effectModel);
    effectModel = nullptr;
    unlinkAndDelete(ownerPlane);
}
