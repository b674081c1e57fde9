// oxCNode: the base of every scene node. It owns the tree links, the name, the local transform
// with its cached local and world matrices, the cached bounding boxes and collision shape, the
// collision settings, the option word, three words of host data and the named attachment
// points (dummies). Node types derive from it and override some of its virtual operations;
// oxCNode::createNode makes a node from its oxNodeType.
#pragma once

#include "oxbox.h"
#include "oxcolour.h"
#include "oxlist.h"
#include "oxmatrix.h"
#include "oxname.h"
#include "oxscript.h"
#include "oxshadow.h"
#include "oxvector.h"
#include "oxvertex.h"

#include <bit>
#include <cstdint>

class oxCAnimator;
class oxCFile;
class oxCKeyframeList;
class oxCLight;
class oxCMaterial;
class oxCMesh;
class oxCNode;
class oxCPlane;
class oxCRenderContext;
class oxCScene;
class oxCTexture;

// The kind of a node (getNodeType). 2, 14, 16 and 19 are unused; OX_NODE_TYPE_ANY stands for
// every type in searches and is never a node's type.
enum oxNodeType : int {
    OX_NODE_TYPE_ARRAY = 0,
    OX_NODE_TYPE_CAMERA = 1,
    OX_NODE_TYPE_GROUP = 3,
    OX_NODE_TYPE_INSTANCE = 4,
    OX_NODE_TYPE_LIGHT = 5,
    OX_NODE_TYPE_OBJECT = 6,
    OX_NODE_TYPE_PATH = 7,
    OX_NODE_TYPE_PLAYER = 8,
    OX_NODE_TYPE_SCENE = 9,
    OX_NODE_TYPE_SLIDER = 10,
    OX_NODE_TYPE_SPINNER = 11,
    OX_NODE_TYPE_MAP = 12,
    OX_NODE_TYPE_SKYBOX = 13,
    OX_NODE_TYPE_SELECTIONBOX = 15,
    OX_NODE_TYPE_SPRITE = 17,
    OX_NODE_TYPE_SWITCH = 18,
    OX_NODE_TYPE_DUMMY = 20,
    OX_NODE_TYPE_MORPH = 21,
    OX_NODE_TYPE_SCALER = 22,
    OX_NODE_TYPE_EMITTER = 23,
    OX_NODE_TYPE_FORCE = 24,
    OX_NODE_TYPE_DEFLECTOR = 25,
    OX_NODE_TYPE_EXPLODER = 26,
    OX_NODE_TYPE_TRAILGEN = 27,
    OX_NODE_TYPE_PLANE = 28,
    OX_NODE_TYPE_FLAMEGEN = 29,
    OX_NODE_TYPE_WEATHER = 30,
    OX_NODE_TYPE_RIPPLE = 31,
    OX_NODE_TYPE_ARTIST = 32,
    OX_NODE_TYPE_TRIGGER = 33,
    OX_NODE_TYPE_MOVIE = 34,
    OX_NODE_TYPE_ANY = 35
};

// Bits of the option word.
enum oxNodeOption : uint32_t {
    OX_NODE_DRAW_BOUNDS = 0x1,
    OX_NODE_AT_CAMERA = 0x2,
    OX_NODE_LOCK_TRANSLATION = 0x4,
    OX_NODE_LOCK_ROTATION = 0x8,
    OX_NODE_DRAW_MARKER = 0x10,
    OX_NODE_PICKABLE = 0x20,
    OX_NODE_OPTION_40 = 0x40,
    OX_NODE_HIDDEN = 0x80,
    OX_NODE_FLAT_SHADOW = 0x100,
    OX_NODE_ON_WATER = 0x4000,
    OX_NODE_ON_GROUND = 0x8000,
    OX_NODE_ALIGN_TO_GROUND = 0x10000,
    OX_NODE_RENDER_INFO = 0x20000,
    OX_NODE_SINGLE_FRAGMENT = 0x40000,
    OX_NODE_HIGHLIGHT = 0x80000,
    OX_NODE_REFLECTED = 0x100000,
    OX_NODE_BRIDGE = 0x200000,
    OX_NODE_REVERSED_CLIP = 0x400000,
    OX_NODE_DRAW_COLLISION = 0x8000000,
    OX_NODE_OPACITY_OVERRIDE = 0x10000000,
    OX_NODE_DRAW_SIGHT_LINES = 0x20000000,
    OX_NODE_IN_COLLISION_OBJECTS = 0x40000000,
    OX_NODE_IN_COLLISION_TARGETS = 0x80000000
};

// Rotation axes that the vector form of setRotation keeps.
enum oxNodeLockFlag : uint32_t { OX_LOCK_X = 0x1, OX_LOCK_Y = 0x2, OX_LOCK_Z = 0x4 };

// Where addSibling puts the new node.
enum oxOrder : int {
    OX_ORDER_FIRST = 0,
    OX_ORDER_BEFORE = 1,
    OX_ORDER_AFTER = 2,
    OX_ORDER_LAST = 3
};

// How a transform setter applies its value.
enum oxTransformOp : int { OX_TRANSFORM_SET = 0, OX_TRANSFORM_ADD = 1, OX_TRANSFORM_SNAP = 2 };

// Which vector the pivot and model accessors address.
enum oxTransformType : int {
    OX_TRANSFORM_POSITION = 0,
    OX_TRANSFORM_ROTATION = 1,
    OX_TRANSFORM_SCALE = 2
};

// The shape that the scene's collision pass tests.
enum oxCollisionMethod : int {
    OX_COLLISION_SPHERE = 0,
    OX_COLLISION_BOX = 1,
    OX_COLLISION_CYLINDER = 2,
    OX_COLLISION_LINE = 3
};

enum oxNodeCollisionMessage : int { OX_COLLISION_MESSAGE_CONTACT = 0 };

// The world-space collision shape of a node. Corners in the order (x0 y0 z0), (x1 y0 z0),
// (x1 y0 z1), (x0 y0 z1), then the same four at y1.
struct oxNodeCollisionBounds {
    oxCVector3d centre;
    float radius = 0.0f;
    float scaledRadius = 0.0f;
    oxCVector3d corners[8];
    oxCVector3d previousCentre;
    bool reset = true; // the next recomputation starts the previous centre afresh
};

// What the render-info callback receives for a node drawn on screen.
struct oxNodeRenderInfo {
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    oxCVertex vertex; // the point that was projected
};

// A named attachment point in the node's own frame.
struct oxNodeDummy {
    oxCName name;
    oxCVector3d position;
};

typedef void (*oxNodeCollisionCallback)(oxNodeCollisionMessage message, oxCNode* node,
                                        oxCNode* other);
typedef void (*oxNodeRenderInfoCallback)(oxCNode* node, oxNodeRenderInfo& info);
typedef void (*oxNodeCustomRenderCallback)(oxCNode* node, oxCRenderContext* ctx);
typedef void (*oxNodeNameVerificationCallback)(const char* scriptFile, oxCName& name);

class oxCNode : public oxCScriptedObject {
  public:
    // Bits of the cache-validity word (getState).
    static constexpr uint32_t kStateMatrix = 0x01;
    static constexpr uint32_t kStateInverse = 0x02;
    static constexpr uint32_t kStateGlobalMatrix = 0x04;
    static constexpr uint32_t kStateGlobalInverse = 0x08;
    static constexpr uint32_t kStateGlobalPosition = 0x10;
    static constexpr uint32_t kStateGlobalDirection = 0x20;
    static constexpr uint32_t kStateUpVector = 0x80;
    // How deep a script may nest nodes below its scene: the frame passes, bounds and writers
    // walk a tree recursively, so a deeper chain from outside data is refused when read.
    static constexpr int kMaxDepth = 256;

    oxCNode();
    // An unlinked, unnamed copy of the source's settings (see the constructor's comment).
    oxCNode(const oxCNode& other);
    // Nodes are never assigned: a member-wise assignment would share links and lists.
    oxCNode& operator=(const oxCNode&) = delete;

    // ---- virtual operations, in the order of their slots ----------------------------------
    // Reads the common node block that follows the keyword "node"; the script's user pointer
    // is the scene being read into.
    bool readScript(oxCScript* script) override;
    // Writes "node" and the common block; always true.
    bool writeScript(oxCScript* script) override;
    // After the node was linked under a parent: registers the subtree with the scene.
    virtual void onLinked();
    // Before the node is unlinked: removes the subtree's registrations from the scene.
    virtual void onUnlinked();
    virtual void setCollisionObjectMask(uint32_t mask);
    virtual void setCollisionTargetMask(uint32_t mask);
    virtual void destroyShadow() {}
    virtual void createShadow() {}
    virtual oxCTexture* getShadowTexture(oxCRenderContext*) { return nullptr; }
    virtual void setShadowMode(oxShadowMode) {}
    virtual oxShadowMode getShadowMode() { return oxSHADOW_NONE; }
    virtual oxCShadow* getShadow() { return nullptr; }
    // The water-reflection pass: each child but sky boxes, with its light list inside a saved
    // render state; nothing while hidden. Mesh nodes draw themselves reflected.
    virtual void renderReflection(oxCRenderContext* ctx);
    // The ray P + t V (world space) against the six faces of the node's own box. On a hit,
    // face 0..5, edge 0..11 or -1, part = face, distance = t and point in the node's frame.
    virtual bool hitTest(const oxCVector3d& start, const oxCVector3d& ray, int& face, int& edge,
                         int& part, float& distance, oxCVector3d& point, bool nearest);
    virtual oxNodeType getNodeType() = 0;
    virtual bool isAnimated() = 0;
    virtual const char* getTypeString() = 0;
    virtual const oxCBox3d& getOwnBoundingBox();
    virtual const oxCBox3d& getBoundingBox();
    virtual void render(oxCRenderContext* ctx) = 0;
    virtual void update() = 0;
    // True while the node's update is the shared step alone (updateChildren): a node whose own
    // step and whole subtree do nothing is passed by (see children_idle). Always for some
    // types; a type whose answer can turn false calls wakeUpdate when it does.
    virtual bool updatesOnlyChildren() const { return false; }
    virtual void onTransformed();
    // Whether the node (or, with subtree, any node below it) uses the resource.
    virtual bool usesTexture(oxCTexture* texture, bool subtree);
    virtual bool usesMaterial(oxCMaterial* material, bool subtree);
    virtual bool usesMesh(oxCMesh* mesh, bool subtree);
    virtual bool usesKeyframeList(oxCKeyframeList* list, bool subtree);
    // Unlinks the node when it is linked (from its parent and its scene), then deletes the
    // children that its type's destructor left. A node type whose onUnlinked does more than
    // this one unlinks at the start of its own destructor, so that it leaves whole.
    virtual ~oxCNode();

    // ---- factory ----------------------------------------------------------------------------
    // A new unlinked node of the type, or null for a type that has no class (yet).
    static oxCNode* createNode(oxNodeType type);

    // ---- tree ---------------------------------------------------------------------------------
    void addChild(oxCNode* child);
    void addSibling(oxCNode* node, oxOrder order);
    void unlink();
    // Moves the node with its subtree to the end of the new parent's children. Inside one scene
    // its registrations stay; into another scene's tree it is unlinked and linked again.
    void relink(oxCNode* newParent);
    void swapWithPrev();
    void swapWithNext();
    void deleteChildren();

    oxCNode* getParent() const { return parent; }
    // Stores the pointer only.
    void setParent(oxCNode* p) { parent = p; }
    oxCNode* getPrev() const { return prev; }
    oxCNode* getNext() const { return next; }
    oxCNode* getFirstChild() const { return first_child; }
    oxCNode* getLastChild() const { return last_child; }
    bool hasChildren() const { return first_child != nullptr; }
    // The n-th child from 0; n <= 0 gives the first child; null past the end.
    oxCNode* getChild(int n) const;
    int getNumChildren() const;
    oxCNode* getFirstSibling();
    oxCNode* getLastSibling();
    // The scene the node is linked under (a scene node answers itself); null when none. Given to
    // the node as it is linked and taken back as it is unlinked.
    oxCScene* getScene();

    // Read-only: a node is renamed with rename, which keeps its scene's name table in step.
    const oxCName& getName() const { return name; }
    // Gives the node a new name; a node linked under a scene changes its entry in the scene's
    // name table with it, so that unlinking later removes the name it bears.
    void rename(const oxCName& newName);

    // ---- options, locks, host data, dummies --------------------------------------------------
    void setOption(uint32_t bits);
    void clearOption(uint32_t bits);
    // True when any of the bits is set.
    bool getOption(uint32_t bits) const { return (options & bits) != 0; }
    uint32_t getOptions() const { return options; }
    void setLockFlag(uint32_t bits) { lock_flags |= bits; }
    void clearLockFlag(uint32_t bits) { lock_flags &= ~bits; }
    bool getLockFlag(uint32_t bits) const { return (lock_flags & bits) != 0; }
    // Index 0..2; outside, reads answer 0 and writes do nothing. The words are as wide as a
    // pointer: hosts keep addresses in them (a linked node, a world object's link record).
    uintptr_t getData(int index) const;
    void setData(uintptr_t value, int index);

    void setDummy(const oxCName& dummyName, const oxCVector3d& position);
    bool getDummy(const oxCName& dummyName, oxCVector3d& position) const;
    bool getDummy(int index, oxCName& dummyName, oxCVector3d& position) const;
    int getNumDummies() const { return dummies.count; }
    void clearDummyList();

    float getOpacityOverride() const { return opacity_override; }
    void setOpacityOverride(float v) { opacity_override = v; }
    int getPaletteOverride() const { return palette_override; }
    void setPaletteOverride(int v) { palette_override = v; }
    const oxCColour& getBoundingBoxColour() const { return bounds_colour; }
    void setBoundingBoxColour(const oxCColour& c) { bounds_colour = c; }
    const oxCName& getClippingPlaneName() const { return clipping_plane_name; }
    const oxCName& getTargetName() const { return target_name; }
    uint32_t getClipFlags() const { return clip_flags; }
    oxCList<oxCLight*>* getLightList() const { return light_list; }
    uint32_t getState() const { return state; }
    // The node's oxCAnimator part; null unless isAnimated answers true.
    oxCAnimator* getAnimator();

    static void setCollisionCallback(oxNodeCollisionCallback fn) { collision_callback = fn; }
    static oxNodeCollisionCallback getCollisionCallback() { return collision_callback; }
    static void setRenderInfoCallback(oxNodeRenderInfoCallback fn) { render_info_callback = fn; }
    static oxNodeRenderInfoCallback getRenderInfoCallback() { return render_info_callback; }
    static void setCustomRenderCallback(oxNodeCustomRenderCallback fn) {
        custom_render_callback = fn;
    }
    static oxNodeCustomRenderCallback getCustomRenderCallback() { return custom_render_callback; }
    static void setNameVerificationCallback(oxNodeNameVerificationCallback fn) {
        name_verification_callback = fn;
    }
    static oxNodeNameVerificationCallback getNameVerificationCallback() {
        return name_verification_callback;
    }

    // ---- transforms --------------------------------------------------------------------------
    const oxCMatrix4d& getMatrix();
    const oxCMatrix4d& getInverse();
    // Replaces the local matrix; the transform vectors stay as they are.
    void setMatrix(const oxCMatrix4d& m);
    const oxCMatrix4d& getGlobalMatrix();
    const oxCMatrix4d& getGlobalInverse();
    // The product of the local matrices up to, not including, the ancestor (to the root when
    // the ancestor is not on the path). Not cached.
    void getRelativeMatrix(oxCMatrix4d& out, oxCNode* ancestor);
    // Inline while the kept answer holds: units ask theirs several times a frame, from game
    // code outside this library.
    const oxCVector3d& getPosition() {
        return (state & kStateGlobalPosition) ? global_position : calcPosition();
    }
    const oxCVector3d& getDirection();
    const oxCVector3d& getUpVector();

    const oxCVector3d& getTranslation() const { return translation; }
    const oxCVector3d& getRotation() const { return rotation; }
    const oxCVector3d& getScale() const { return scale; }
    const oxCVector3d& getPivot() const { return pivot; }
    const oxCVector3d& getRequiredRotation() const { return required_rotation; }

    void setTranslation(const oxCVector3d& v, oxTransformOp op);
    void setTranslation(oxAxis axis, float value, oxTransformOp op);
    void setRotation(const oxCVector3d& v, oxTransformOp op);
    // Animators set the same angle frame after frame: a component that holds the value's bits
    // already is left as it is without the call.
    void setRotation(oxAxis axis, float value, oxTransformOp op) {
        if (op != OX_TRANSFORM_SET || !holdsRotation(axis, value))
            changeRotation(axis, value, op);
    }
    // Whether the component the axis form of setRotation writes holds the value's bits; never
    // while the turn holds a NaN (the value's or another component's): the setter compares the
    // whole turn, and a NaN differs from itself.
    bool holdsRotation(oxAxis axis, float value) const {
        if (axis < OX_AXIS_X || axis > OX_AXIS_Z)
            return false;
        const oxCVector3d& target = inertial_damping > 0.0f ? required_rotation : rotation;
        return target == target &&
               std::bit_cast<uint32_t>(target[unsigned(axis)]) == std::bit_cast<uint32_t>(value);
    }
    void setScale(const oxCVector3d& v, oxTransformOp op);
    void setScale(oxAxis axis, float value, oxTransformOp op);
    void setPivot(const oxCVector3d& v, oxTransformOp op);
    void setPivot(oxAxis axis, float value, oxTransformOp op);
    void resetTransforms();
    void setAltitude(float a);
    float getAltitude() const { return altitude; }
    void setInertialDamping(float d) {
        if (d != inertial_damping)
            wakeUpdate();
        inertial_damping = d;
    }
    float getInertialDamping() const { return inertial_damping; }

    // Pivot frame: position -> pivot, rotation -> rotation, scale -> (1, 1, 1).
    oxCVector3d getPivot(oxTransformType type) const;
    // Model frame: position -> translation, scale -> scale, rotation -> (0, 0, 0).
    oxCVector3d getModel(oxTransformType type) const;
    void setPivot(oxTransformType type, const oxCVector3d& v, oxTransformOp op);
    void setPivot(oxTransformType type, oxAxis axis, float value, oxTransformOp op);
    void setModel(oxTransformType type, const oxCVector3d& v, oxTransformOp op);
    void setModel(oxTransformType type, oxAxis axis, float value, oxTransformOp op);

    // ---- targeting -----------------------------------------------------------------------------
    oxCNode* getTarget();
    void setTarget(const oxCName& targetName);
    // The clipping plane node, looked up by name and cached; null when the name names no plane.
    oxCPlane* getClippingPlane();
    void setClippingPlane(const oxCName& planeName);
    oxCVector3d getTargetingRotation(const oxCVector3d& worldPoint);
    // The per-frame turn towards the target and easing towards the required rotation.
    void doTargeting();

    // ---- bounds and collision ------------------------------------------------------------------
    oxCBox3d getBoundingBoxOfChildren();
    oxCBox3d getTransformedBoundingBox();
    oxCBox3d getGlobalBoundingBox(bool ownOnly);
    oxCVector3d getGlobalCentre(bool ownOnly);
    float getGlobalMinY();
    void invalidateBoundingBox(bool ownToo);

    uint32_t getCollisionObjectMask() const { return collision_object_mask; }
    uint32_t getCollisionTargetMask() const { return collision_target_mask; }
    void setCollisionMethod(oxCollisionMethod method);
    oxCollisionMethod getCollisionMethod() const { return collision_method; }
    void setCollisionScaleFactor(float f) { collision_scale_factor = f; }
    float getCollisionScaleFactor() const { return collision_scale_factor; }
    const oxNodeCollisionBounds& getCollisionBounds();
    bool isCollisionBoundsValid() const { return collision_bounds_valid; }
    // The targets this node met in the last collision pass.
    const oxCList<oxCNode*>& getCollisionContacts() const { return collision_contacts; }

    // ---- frame passes ---------------------------------------------------------------------------
    // The shared update step of node types' update: targeting registration with the scene,
    // ground placement, then every child's update, unless every child's subtree was found to do
    // nothing in an earlier pass and nothing changed below since (children_idle).
    void updateChildren();
    // The shared render step of node types' render, after they drew themselves: the custom-render
    // callback, debug drawing, culling of the scene's children, then each child drawn with its
    // own light list inside a saved render state.
    void renderChildren(oxCRenderContext* ctx);
    // Records where the node's shadow texture falls on the terrain this frame: one sun shadow
    // under the node for a complex shadow, else one per shadow-casting light of the scene.
    void renderShadow(oxCRenderContext* ctx);
    // Build and drop the node's light list around its render call.
    void createLightList();
    void destroyLightList();
    // The culling sphere of a scene child as renderChildren computes it (radius 1e-9 for a
    // camera, path, slider or spinner without children); sun is the direction light falls in.
    void getCullingSphere(const oxCVector3d& sun, oxCVector3d& centre, float& radius);

    // ---- text dump ------------------------------------------------------------------------------
    void dump(oxCFile* file);

  protected:
    // The opening of a node type's render: nothing is drawn while the node is hidden (or without
    // a context); otherwise the current viewport's world matrix takes on the node's matrix and,
    // while clipping is on, the node's box is clip-tested. True when the node is to be drawn.
    bool beginRender(oxCRenderContext* ctx);
    // Its first test alone: a context, and the node not hidden.
    bool isRenderable(const oxCRenderContext* ctx) const {
        return ctx && !(options & OX_NODE_HIDDEN);
    }
    // Each child writes its block and its own subtree, in child order; false when one fails.
    bool writeChildren(oxCScript* script);
    // Its two steps, for the types that put a step between them or draw even when hidden.
    void applyWorldMatrix(oxCRenderContext* ctx);
    // While the context's clipping is on: the clip code of the node's box kept in clip_flags;
    // false when the box lies outside the view, else clipping switched off for a box wholly
    // inside and on against the planes it crosses.
    bool clipToView(oxCRenderContext* ctx);
    // Clears the bits in this node's state and in its whole subtree; with bit 0x04 also the
    // descendants' world bounds and collision bounds.
    void invalidateState(uint32_t bits);
    // The world and collision bounds' validity in the terms of subtree_caches (beside the
    // state word's bits).
    static constexpr uint32_t kWorldBoundsCached = 0x100;
    static constexpr uint32_t kCollisionBoundsCached = 0x200;
    static constexpr uint32_t kBoundsCached = kWorldBoundsCached | kCollisionBoundsCached;
    // Records that the node now holds the caches `bits` (state bits or bounds bits above): the
    // node's and its ancestors' subtree_caches take them on, up to the first that has them.
    void noteCaches(uint32_t bits) {
        for (oxCNode* n = this; n && (n->subtree_caches & bits) != bits; n = n->parent)
            n->subtree_caches |= bits;
    }
    // Clears the caches `bits` (state bits or bounds bits) on the node and its whole subtree,
    // passing by each subtree that holds none of them.
    void dropCaches(uint32_t bits);
    // The caches the node itself holds, in the terms of subtree_caches.
    uint32_t ownCaches() const {
        return (state & 0xFFu) | (global_bounds_valid ? kWorldBoundsCached : 0u) |
               (collision_bounds_valid ? kCollisionBoundsCached : 0u);
    }
    // Whether the node's update and its whole subtree's do nothing: an update that is the
    // shared step alone, no targeting (target name, at-camera option, damping), no ground
    // placement, and every child's subtree idle as found by the last walk.
    bool isUpdateIdle() const {
        return children_idle && !has_target_name && inertial_damping <= 0.0f &&
               !(options & (OX_NODE_AT_CAMERA | OX_NODE_ON_GROUND)) && updatesOnlyChildren();
    }
    // Every change that can make a node's update do something (an option, a target, damping, a
    // child linked or moved first, a turn set on a child) calls this on the node: it and all its
    // ancestors walk their children again at the next update.
    void wakeUpdate() {
        for (oxCNode* n = this; n; n = n->parent)
            n->children_idle = false;
    }
    // A turn set on the node or its place among its siblings changed: a parent that turns its
    // first child (a spinner) looks at it again.
    void wakeParent() {
        if (parent)
            parent->wakeUpdate();
    }
    void changeRotation(oxAxis axis, float value, oxTransformOp op);
    // setRotation of x to pitch, then of z to roll (OX_TRANSFORM_SET), with one onTransformed
    // for both: a second at once would find nothing more to drop. A turn that holds both is
    // left as it is without the call, as setRotation leaves it.
    void setPitchAndRoll(float pitch, float roll) {
        if (!holdsRotation(OX_AXIS_X, pitch) || !holdsRotation(OX_AXIS_Z, roll))
            changePitchAndRoll(pitch, roll);
    }
    void changePitchAndRoll(float pitch, float roll);
    const oxCMatrix4d& calcMatrix();
    // getPosition's answer made again from the world matrix, and kept.
    const oxCVector3d& calcPosition();
    // The bookkeeping of a local matrix just made from the vectors.
    const oxCMatrix4d& matrixMade();
    // The local matrix, made if need be, is an identity with zeros of either sign.
    bool holdsIdentity() {
        if ((state & kStateMatrix) && matrix_identity)
            return matrix_identity == 2;
        return askIdentity();
    }
    // holdsIdentity when the matrix is still to be made or asked.
    bool askIdentity();
    // The world matrix as getGlobalMatrix makes it, into g, and not kept.
    void makeGlobalMatrix(oxCMatrix4d& g);
    // The ground step of the update pass: rests the node's box on the terrain (or water) of the
    // scene's map plus the altitude, optionally tilted to the slope.
    void placeOnGround();
    // Hands the light list to the current viewport (reflected in the water plane at waterHeight
    // when reflected is set).
    void transformLights(oxCRenderContext* ctx, bool reflected, float waterHeight);
    // Reports the node's screen position to the render-info callback when it is in view.
    void returnRenderInfo(oxCRenderContext* ctx);

    // Members in the order the frame passes reach them: a battle's scene is far larger than the
    // caches, so every line of a node that a pass reads is a miss, and the members each pass
    // reads lie together. First the update walk's and the cache passes' (links, scene, option,
    // cache and subtree-cache words, damping, the validity flags), in the first line or two;
    // then the transform inputs with what ground placement reads besides, the local and world
    // matrices, the boxes, collision; last what only scripts, lookups, rendering and debugging
    // read.
    oxCNode* next = nullptr;
    oxCNode* first_child = nullptr;
    oxCScene* scene = nullptr;
    uint32_t options = OX_NODE_PICKABLE;
    float inertial_damping = 0.0f;
    // Every child's subtree does nothing at update (isUpdateIdle), as the last walk of the
    // children found and no change since made false (wakeUpdate): the walk is skipped.
    bool children_idle = false;
    bool own_bounds_valid = false;
    // Whether `bounds` holds the subtree box; besides, whether the box kept in the parent's frame
    // (below) was made from that very box since it was made (framed). Every write of the flag, a
    // box made again or dropped, by any node type, clears framed: a parent whose box is made again
    // takes an unmoved child's kept box without reading the child's box.
    class BoundsFlag {
      public:
        BoundsFlag& operator=(bool valid) {
            v = valid ? kValid : 0;
            return *this;
        }
        operator bool() const { return v != 0; }
        bool framed() const { return v == kFramed; }
        void setFramed() { v = kFramed; }

      private:
        static constexpr uint8_t kValid = 1, kFramed = 2;
        uint8_t v = 0;
    };
    BoundsFlag bounds_valid;
    // The subtree box in the parent's frame (getTransformedBoundingBox) and the box it was made
    // from: a parent whose box is made again (one child moved) takes its other children's from
    // here. Made again when the matrix was (calcMatrix, setMatrix) or the box differs.
    bool parent_frame_valid = false;
    bool global_bounds_valid = false;
    bool collision_bounds_valid = false;
    // target_name is not empty: the walk asks every node, and the name lies far behind.
    bool has_target_name = false;
    // Whether the local matrix is an identity (isIdentity), asked once a matrix made: 0 not yet
    // asked, 1 no, 2 yes. World matrices below ask it of every ancestor.
    uint8_t matrix_identity = 0;
    oxCNode* parent = nullptr;
    uint32_t state = 0;
    // Every cache held in the node's subtree, itself included, as ownCaches gives them: a
    // superset (each node's holds its children's), so that a node moved many times a frame
    // walks again only the parts of its subtree that cached world data since.
    uint32_t subtree_caches = 0;
    oxCVector3d translation;
    oxCVector3d rotation;
    oxCVector3d scale;
    oxCVector3d pivot;
    uint32_t lock_flags = 0;
    // Beside the vectors: the ground placement keys on them all.
    float altitude = 0.0f;
    // The last ground placement's inputs and answers (oxnode_transform.cpp), made at the first.
    struct GroundPlacement;
    GroundPlacement* ground_placement = nullptr;
    oxCMatrix4d matrix;
    // Translation, rotation, scale and pivot when calcMatrix last made the matrix: a turn set
    // and set back (a unit's turret, its tilt on the ground) leaves the matrix to be made again
    // from the same bits, and the boxes made under it hold.
    oxCVector3d matrix_from[4];
    // Read only by targeting and damping: behind what calcMatrix alone reads.
    oxCVector3d required_rotation;
    // matrix is what calcMatrix made from matrix_from, the vectors as they were then (here, not
    // on the first line, which the walk reads and which has room for no more).
    bool matrix_kept = false;
    oxCMatrix4d global_matrix;
    oxCVector3d global_position;
    // The last answers of getGlobalCentre, of the subtree's box [0] and of the own box [1], with
    // the box centres they were made from; every rewrite of global_matrix drops both. Sight
    // lines ask every unit's own centre several times a frame, both ways, and aiming its whole
    // centre, under the same world matrix.
    struct KeptCentre {
        oxCVector3d world;
        oxCVector3d from;
        bool kept = false;
    };
    KeptCentre world_centre[2];
    oxCBox3d own_bounds;
    oxCBox3d bounds;
    oxCBox3d parent_frame_source;
    oxCBox3d parent_frame_bounds;
    oxCBox3d global_bounds;
    oxCollisionMethod collision_method = OX_COLLISION_SPHERE;
    float collision_scale_factor = 0.717f;
    uint32_t collision_object_mask = 0;
    uint32_t collision_target_mask = 0;
    oxNodeCollisionBounds collision_bounds;
    oxCList<oxCNode*> collision_contacts;
    uintptr_t data_item[3] = {0, 0, 0};
    oxCMatrix4d inverse;
    oxCMatrix4d global_inverse;
    oxCVector3d global_direction;
    oxCVector3d up_vector;
    oxCName target_name;
    oxCNode* target = nullptr;
    // The scene's count of departures and renames when target and clipping plane were cached.
    uint64_t lookup_generation = 0;
    oxCNode* last_child = nullptr;
    oxCNode* prev = nullptr;
    oxCName name;
    oxCPlane* clipping_plane = nullptr;
    oxCName clipping_plane_name;
    uint32_t clip_flags = 0;
    float opacity_override = 1.0f;
    int32_t palette_override = -1;
    oxCColour bounds_colour;
    oxCList<oxCLight*>* light_list = nullptr;
    bool light_list_owned = false;
    oxCList<oxNodeDummy*> dummies;
    static void deleteGroundPlacement(GroundPlacement* p);

  private:
    friend class oxCScene; // keeps the collision-list bits and contact lists

    // Clears the low byte of state and the children's caches with their world bounds.
    void clearOwnCaches();
    // The same for the node and its direct children only, in the recursive link passes.
    void clearLinkCaches();
    // Marks this node's collision bounds, bounds and world bounds invalid.
    void invalidateOwnBounds();
    // Detaches the node from its parent and siblings (links only).
    void detach();
    // The scene that the node's children are linked under: itself for a scene.
    oxCScene* sceneOfChildren();
    void recomputeCollisionBounds();
    // getGlobalCentre's answer when nothing was kept: the box centre in the world, kept.
    [[gnu::noinline]] oxCVector3d keepGlobalCentre(int slot, const oxCVector3d& centre);
    // The common end of the two rotation setters.
    void applyRotation(const oxCVector3d& value, bool vectorForm);
    // Drops the cached target and clipping plane when a node has left the scene or been renamed
    // since they were looked up (or when the node is in no scene), so that neither outlives its
    // node or answers to a name it no longer bears.
    void dropStaleLookups(oxCScene* s);

    // The child walks of the update passes under way, innermost first: a node that leaves its
    // parent during one moves the walk's next node on to its own next sibling, so that a node
    // deleted during the pass is never reached (nor read after its own update).
    struct ChildWalk {
        oxCNode* next;
        oxCNode* current; // null once the child being updated has left the parent
        ChildWalk* outer;
    };
    static ChildWalk* child_walks;

    static oxNodeCollisionCallback collision_callback;
    static oxNodeRenderInfoCallback render_info_callback;
    static oxNodeCustomRenderCallback custom_render_callback;
    static oxNodeNameVerificationCallback name_verification_callback;
};
