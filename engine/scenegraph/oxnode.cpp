// oxCNode: construction, the factory, the tree operations with their scene registration,
// options, host data and dummies. Transforms, bounds and scripts live in the oxnode_*.cpp files.
#include "oxnode.h"

#include "oxanimator.h"
#include "oxcamera.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxnodetypes.h"
#include "oxscene.h"

#include <new>

oxNodeCollisionCallback oxCNode::collision_callback = nullptr;
oxNodeRenderInfoCallback oxCNode::render_info_callback = nullptr;
oxNodeCustomRenderCallback oxCNode::custom_render_callback = nullptr;
oxNodeNameVerificationCallback oxCNode::name_verification_callback = nullptr;
oxCNode::ChildWalk* oxCNode::child_walks = nullptr;

oxCNode::oxCNode() : scale(1.0f, 1.0f, 1.0f), name("unnamed"), bounds_colour(0, 255, 0, 255) {
    onTransformed();
}

oxCNode::oxCNode(const oxCNode& other)
    : oxCScriptedObject(other), options(other.options & ~uint32_t(OX_NODE_IN_COLLISION_OBJECTS |
                                                                  OX_NODE_IN_COLLISION_TARGETS)),
      inertial_damping(other.inertial_damping), has_target_name(other.has_target_name),
      translation(other.translation), rotation(other.rotation), scale(other.scale),
      pivot(other.pivot), lock_flags(other.lock_flags), altitude(other.altitude),
      collision_method(other.collision_method),
      collision_scale_factor(other.collision_scale_factor),
      collision_object_mask(other.collision_object_mask),
      collision_target_mask(other.collision_target_mask), target_name(other.target_name), name(""),
      clipping_plane_name(other.clipping_plane_name), opacity_override(other.opacity_override),
      palette_override(other.palette_override), bounds_colour(other.bounds_colour) {
    for (int i = 0; i < 3; ++i)
        data_item[i] = other.data_item[i];
    for (int i = 0; i < other.dummies.count; ++i)
        setDummy(other.dummies[i]->name, other.dummies[i]->position);
}

oxCNode::~oxCNode() {
    // A node deleted while linked leaves its parent and its scene first, so that neither keeps
    // a pointer to it. The types whose leaving does more (onUnlinked) unlink in their own
    // destructors, while they are whole.
    if (parent)
        unlink();
    deleteChildren();
    if (light_list_owned)
        delete light_list;
    light_list = nullptr;
    clearDummyList();
    deleteGroundPlacement(ground_placement);
}

oxCNode* oxCNode::createNode(oxNodeType type) {
    switch (type) {
    case OX_NODE_TYPE_CAMERA:
        return new (std::nothrow) oxCCamera;
    case OX_NODE_TYPE_LIGHT:
        return new (std::nothrow) oxCLight;
    case OX_NODE_TYPE_MAP:
        return new (std::nothrow) oxCMap;
    case OX_NODE_TYPE_SCENE:
        return new (std::nothrow) oxCScene;
    // The types that scripts name come from their table; unknown values stay null.
    default:
        if (const oxNodeTypeEntry* entry = oxnodetypes::byType(type))
            return entry->create();
        return nullptr;
    }
}

// ---- tree ------------------------------------------------------------------------------------

void oxCNode::addChild(oxCNode* child) {
    if (!child)
        return;
    // A scene links a node once: one that is already anywhere below it stays where it is. The
    // node's own ancestors say so, whatever the caller's idea of this node's type.
    if (getNodeType() == OX_NODE_TYPE_SCENE)
        for (oxCNode* n = child->parent; n; n = n->parent)
            if (n == this)
                return;
    if (!first_child) {
        first_child = last_child = child;
        child->parent = this;
        child->prev = child->next = nullptr;
        child->onLinked();
        noteCaches(child->subtree_caches);
        wakeUpdate();
    } else {
        first_child->addSibling(child, OX_ORDER_LAST);
    }
    invalidateOwnBounds();
    if (parent)
        parent->invalidateBoundingBox(false);
}

void oxCNode::addSibling(oxCNode* node, oxOrder order) {
    if (!node || order < OX_ORDER_FIRST || order > OX_ORDER_LAST)
        return;
    node->parent = parent;
    node->prev = node->next = nullptr;
    if (order == OX_ORDER_BEFORE && !prev)
        order = OX_ORDER_FIRST;
    if (order == OX_ORDER_AFTER && !next)
        order = OX_ORDER_LAST;
    switch (order) {
    case OX_ORDER_FIRST: {
        oxCNode* first = parent ? parent->first_child : getFirstSibling();
        if (parent)
            parent->first_child = node;
        node->next = first;
        first->prev = node;
        break;
    }
    case OX_ORDER_BEFORE:
        node->prev = prev;
        node->next = this;
        prev->next = node;
        prev = node;
        break;
    case OX_ORDER_AFTER:
        node->prev = this;
        node->next = next;
        next->prev = node;
        next = node;
        break;
    case OX_ORDER_LAST: {
        oxCNode* last = parent ? parent->last_child : getLastSibling();
        last->next = node;
        node->prev = last;
        break;
    }
    }
    if (!node->next && parent)
        parent->last_child = node;
    node->onLinked();
    if (parent) {
        parent->noteCaches(node->subtree_caches);
        parent->wakeUpdate();
    }
}

void oxCNode::detach() {
    for (ChildWalk* w = child_walks; w; w = w->outer) {
        if (w->next == this)
            w->next = next;
        if (w->current == this)
            w->current = nullptr;
    }
    if (!prev)
        wakeParent();
    if (parent && parent->last_child == this)
        parent->last_child = prev;
    if (prev)
        prev->next = next;
    else if (parent && parent->first_child == this)
        parent->first_child = next;
    if (next)
        next->prev = prev;
    parent = prev = next = nullptr;
}

void oxCNode::unlink() {
    onUnlinked();
    invalidateOwnBounds();
    if (parent)
        parent->invalidateBoundingBox(false);
    detach();
    target = nullptr;
    clipping_plane = nullptr;
}

void oxCNode::relink(oxCNode* newParent) {
    // A node cannot move under itself or its own subtree: the tree would become a cycle.
    for (oxCNode* n = newParent; n; n = n->parent)
        if (n == this)
            return;
    if (!newParent)
        return;
    // Into another scene's tree (or out of a tree into one): the registrations move with it.
    if (!parent || getScene() != newParent->sceneOfChildren()) {
        if (parent)
            unlink();
        newParent->addChild(this);
        return;
    }
    oxCNode* oldParent = parent;
    invalidateOwnBounds();
    detach();
    oldParent->invalidateBoundingBox(false);

    parent = newParent;
    if (newParent->last_child) {
        newParent->last_child->next = this;
        prev = newParent->last_child;
    } else {
        newParent->first_child = this;
    }
    newParent->last_child = this;
    newParent->noteCaches(subtree_caches);
    newParent->wakeUpdate();
    clearOwnCaches();
    newParent->invalidateBoundingBox(false);
}

void oxCNode::swapWithPrev() {
    oxCNode* p = prev;
    if (!p)
        return;
    if (!p->prev)
        wakeParent();
    oxCNode* before = p->prev;
    oxCNode* after = next;
    if (before)
        before->next = this;
    else if (parent)
        parent->first_child = this;
    prev = before;
    next = p;
    p->prev = this;
    p->next = after;
    if (after)
        after->prev = p;
    else if (parent)
        parent->last_child = p;
}

void oxCNode::swapWithNext() {
    if (next)
        next->swapWithPrev();
}

void oxCNode::deleteChildren() {
    while (first_child) {
        oxCNode* child = first_child;
        child->unlink();
        delete child;
    }
}

oxCNode* oxCNode::getChild(int n) const {
    oxCNode* c = first_child;
    for (int i = 0; i < n && c; ++i)
        c = c->next;
    return c;
}

int oxCNode::getNumChildren() const {
    int n = 0;
    for (oxCNode* c = first_child; c; c = c->next)
        ++n;
    return n;
}

oxCNode* oxCNode::getFirstSibling() {
    if (parent)
        return parent->first_child;
    oxCNode* n = this;
    while (n->prev)
        n = n->prev;
    return n;
}

oxCNode* oxCNode::getLastSibling() {
    if (parent)
        return parent->last_child;
    oxCNode* n = this;
    while (n->next)
        n = n->next;
    return n;
}

oxCScene* oxCNode::getScene() {
    // Linking hands every node of a subtree its scene (onLinked) and unlinking takes it back,
    // so the cache answers without a walk to the root.
    if (!scene && getNodeType() == OX_NODE_TYPE_SCENE)
        scene = static_cast<oxCScene*>(this);
    return scene;
}

oxCScene* oxCNode::sceneOfChildren() {
    return getNodeType() == OX_NODE_TYPE_SCENE ? static_cast<oxCScene*>(this) : scene;
}

void oxCNode::onLinked() {
    clearLinkCaches();
    // The parent has its scene already: linking a deep subtree stays linear in its size.
    if (!scene && parent)
        scene = parent->sceneOfChildren();
    if (scene) {
        scene->addNodeName(&name);
        scene->updateCollisionNode(this, true);
    }
    for (oxCNode* c = first_child; c; c = c->next)
        c->onLinked();
}

void oxCNode::onUnlinked() {
    // A node registered with a scene has it cached since its onLinked; one without a cached
    // scene has nothing to remove (and no name of another node's to take away).
    if (scene) {
        if (oxCShadow* shadow = getShadow())
            shadow->forgetScene();
        scene->updateCollisionNode(this, false);
        scene->removeNodeName(&name);
        scene->forgetNode(this);
        scene = nullptr;
    }
    // Nodes of the scene left behind are no targets for a node outside it.
    target = nullptr;
    clipping_plane = nullptr;
    clearLinkCaches();
    for (oxCNode* c = first_child; c; c = c->next)
        c->onUnlinked();
}

void oxCNode::clearLinkCaches() {
    // The caches of the node and its children; the children's own pass of the same recursion
    // reaches the levels below, so that (un)linking a deep subtree stays linear in its size.
    state &= ~0xFFu;
    for (oxCNode* c = first_child; c; c = c->next) {
        c->state &= ~0xFFu;
        c->global_bounds_valid = false;
        c->collision_bounds_valid = false;
    }
}

void oxCNode::rename(const oxCName& newName) {
    // A registered node changes its entry in the scene's table with it, so that unlinking
    // removes the name it bears.
    oxCScene* registered = (scene && parent) ? scene : nullptr;
    if (registered)
        registered->removeNodeName(&name);
    const oxCName oldName = name;
    name = newName;
    if (registered) {
        registered->addNodeName(&name);
        // A target cached under the old name (this node, or another now found by the new one)
        // is looked up again.
        registered->noteRename(this, oldName);
    }
}

// ---- options, data, dummies ------------------------------------------------------------------

void oxCNode::clearOwnCaches() {
    state &= ~0xFFu;
    for (oxCNode* c = first_child; c; c = c->next)
        c->dropCaches(0xFFu | kBoundsCached);
}

void oxCNode::setOption(uint32_t bits) {
    const uint32_t before = options;
    options |= bits;
    if (bits == OX_NODE_BRIDGE)
        destroyShadow(); // the shadow is rebuilt with the new setting
    // Units restate their options every frame: the subtree's caches are dropped only when an
    // option changed, not once a frame for every node under every unit.
    if (options != before) {
        clearOwnCaches();
        wakeUpdate();
    }
}

void oxCNode::clearOption(uint32_t bits) {
    const uint32_t before = options;
    options &= ~bits;
    if (bits == OX_NODE_BRIDGE)
        destroyShadow();
    if (options != before) {
        clearOwnCaches();
        wakeUpdate();
    }
}

uintptr_t oxCNode::getData(int index) const {
    return (index >= 0 && index < 3) ? data_item[index] : 0;
}

void oxCNode::setData(uintptr_t value, int index) {
    if (index >= 0 && index < 3)
        data_item[index] = value;
}

void oxCNode::setDummy(const oxCName& dummyName, const oxCVector3d& position) {
    for (int i = 0; i < dummies.count; ++i) {
        if (dummies[i]->name == dummyName) {
            dummies[i]->position = position;
            return;
        }
    }
    oxNodeDummy* d = new (std::nothrow) oxNodeDummy;
    if (!d)
        return;
    d->name = dummyName;
    d->position = position;
    if (dummies.add(d) < 0)
        delete d;
}

bool oxCNode::getDummy(const oxCName& dummyName, oxCVector3d& position) const {
    for (int i = 0; i < dummies.count; ++i) {
        if (dummies[i]->name == dummyName) {
            position = dummies[i]->position;
            return true;
        }
    }
    return false;
}

bool oxCNode::getDummy(int index, oxCName& dummyName, oxCVector3d& position) const {
    if (index < 0 || index >= dummies.count)
        return false;
    dummyName = dummies[index]->name;
    position = dummies[index]->position;
    return true;
}

void oxCNode::clearDummyList() {
    for (int i = 0; i < dummies.count; ++i)
        delete dummies[i];
    dummies.count = 0;
}

oxCAnimator* oxCNode::getAnimator() {
    // The animator is the second base of the animated node types.
    return isAnimated() ? dynamic_cast<oxCAnimator*>(this) : nullptr;
}

// ---- resource use ------------------------------------------------------------------------------

bool oxCNode::usesTexture(oxCTexture* texture, bool subtree) {
    if (subtree)
        for (oxCNode* c = first_child; c; c = c->next)
            if (c->usesTexture(texture, true))
                return true;
    return false;
}

bool oxCNode::usesMaterial(oxCMaterial* material, bool subtree) {
    if (subtree)
        for (oxCNode* c = first_child; c; c = c->next)
            if (c->usesMaterial(material, true))
                return true;
    return false;
}

bool oxCNode::usesMesh(oxCMesh* mesh, bool subtree) {
    if (subtree)
        for (oxCNode* c = first_child; c; c = c->next)
            if (c->usesMesh(mesh, true))
                return true;
    return false;
}

bool oxCNode::usesKeyframeList(oxCKeyframeList* list, bool subtree) {
    if (subtree)
        for (oxCNode* c = first_child; c; c = c->next)
            if (c->usesKeyframeList(list, true))
                return true;
    return false;
}
