// oxCScene: the root node of a scene tree. It keeps the table of the names of every node linked
// under it, the name translations made while scripts are read, the selected camera and the
// terrain map, the fog, grid, colour and time-of-day settings, the clock, the physics system,
// the lists of the nodes that take part in collision detection, and the deferred draws of a
// frame (transparencies, trails, splashes).
#pragma once

#include "oxcolour.h"
#include "oxfogsettings.h"
#include "oxlist.h"
#include "oxmatrix.h"
#include "oxname.h"
#include "oxnametable.h"
#include "oxnameversions.h"
#include "oxnode.h"
#include "oxphysics.h"
#include "oxscenerecords.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class oxCCamera;
class oxCLight;
class oxCKeyframeList;
class oxCMap;
class oxCMaterial;
class oxCMesh;
class oxCObjectPart;
class oxCPalette;
class oxCTexture;
class oxCRenderContext;
class oxCTrailGenerator;

// What keeps nodes of a scene outside its tree's own ownership (the model database) hears before
// the scene deletes them, so that it lets go of them whichever of the two ends first.
class oxCSceneWatcher {
  public:
    // Before clear deletes the nodes, and before the scene itself goes (gone set).
    virtual void sceneClearing(oxCScene* scene, bool gone) = 0;

  protected:
    ~oxCSceneWatcher() = default;
};

enum oxGridMode : int32_t { OX_GRID_OFF = 0, OX_GRID_ON = 1, OX_GRID_DEFAULT = 2 };

// The editing grid: four line colours (minor and major, above and below the camera's height),
// the half extent, the step and the major interval. Eight 32-bit words.
struct oxGridSettings {
    oxCColour minorAbove; // all bits set by default; the scene gives its own colours
    oxCColour majorAbove;
    oxCColour minorBelow;
    oxCColour majorBelow;
    float halfExtent = 40.0f;
    float step = 1.0f;
    int32_t majorInterval = 10;
    int32_t mode = OX_GRID_DEFAULT;
};

static_assert(sizeof(oxGridSettings) == 32, "the grid record is eight words");

// The scene's flag word.
enum oxSceneFlag : uint32_t {
    OX_SCENE_OPTION_A = 0x1,
    OX_SCENE_OPTION_B = 0x2,
    OX_SCENE_TIME_OF_DAY = 0x8,
    OX_SCENE_UNIQUE_TEXTURES = 0x10000,
    OX_SCENE_UNIQUE_MESHES = 0x20000,
    OX_SCENE_UNIQUE_MATERIALS = 0x40000,
    OX_SCENE_UNIQUE_KEYFRAME_LISTS = 0x80000,
    OX_SCENE_SKIP_CAMERAS = 0x100000,
    OX_SCENE_CHILD_SCRIPT = 0x200000,
    OX_SCENE_EXPLODER_PASS = 0x400000,
    OX_SCENE_SUN_SHADOWS = 0x800000,
    OX_SCENE_AUTO_CLOCK = 0x1000000,
    OX_SCENE_FOLD_DUMMIES = 0x2000000,
    OX_SCENE_MAP_NO_IMAGES = 0x4000000
};

// The kinds of names that reading a script may rename.
enum oxSceneTranslationType : int {
    OX_TRANSLATE_TEXTURE = 0,
    OX_TRANSLATE_MATERIAL = 1,
    OX_TRANSLATE_MESH = 2,
    OX_TRANSLATE_NODE = 3,
    OX_TRANSLATE_KEYFRAME_LIST = 4
};

class oxCScene : public oxCNode {
  public:
    static constexpr float kDayLength = 86400.0f;

    oxCScene();
    // Clears the scene (deletes its nodes) and frees its storage.
    ~oxCScene() override;
    oxCScene(const oxCScene&) = delete;
    oxCScene& operator=(const oxCScene&) = delete;

    oxNodeType getNodeType() override { return OX_NODE_TYPE_SCENE; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "scene"; }
    // One frame: fog, ambient, camera and view, grid, palettes, the sun light and the water
    // reflection matrix, then the tree (through the terrain map's passes when there is a map),
    // the deferred draws, the physics objects and the colour overlay.
    void render(oxCRenderContext* ctx) override;
    // The frame step: the map is found, the clock advances, every node updates, the recorded
    // nodes turn toward their targets, the physics steps and collisions are detected. The
    // callbacks raised meanwhile are made at its end, in the order raised (oxCCallbackQueue).
    void update() override;
    // Appends a node that turns toward its target or follows the camera once every node of
    // this frame has updated (updateChildren records them).
    void recordTargetingNode(oxCNode* node);
    const oxCList<oxCNode*>& getTargetingNodes() const { return targeting_nodes; }
    // Notes the child updateChildren is about to update during this scene's update, and hints
    // the node the last update reached some steps after it: the walk's order is the same frame
    // after frame, and its nodes lie far apart in memory (a hint only: a node gone meanwhile is
    // not read). Its line at the end of the node's base holds the derived class's first members
    // (an animator's flags, read first by its update).
    void stepUpdateTrail(oxCNode* child) {
        // Full storage or no walk under way: the slow path grows it or leaves the step out.
        if (trail_at == trail_end && !extendUpdateTrail())
            return;
        *trail_at++ = child;
        if (trail_ahead != trail_ahead_end) {
            const char* ahead = reinterpret_cast<const char*>(*trail_ahead++);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(oxCNode));
        }
    }

    // ---- deferred draws of the frame
    // --------------------------------------------------------------- The editing grid in the plane
    // y = 0 around the camera.
    void renderGrid(oxCRenderContext* ctx);
    // Records a transparent mesh to draw after all opaque geometry, with a copy of the material
    // as it is now; the scene owns the record until it is drawn.
    void recordTransparency(const oxCMatrix4d& matrix, uint32_t clipMask, oxCMaterial* material,
                            oxCMesh* mesh, oxCKeyframeList* keyframes, int frame, float time,
                            oxCPlane* clipPlane, bool flip, int teamPalette);
    // Draws and deletes every recorded transparency, in recording order.
    void renderTransparencies(oxCRenderContext* ctx);
    int getNumTransparencies() const { return transparencies.count; }
    const oxSceneTransparency* getTransparency(int n) const { return transparencies[n]; }
    // The trail generators to draw this frame (not owned); removing takes out every occurrence.
    void recordTrail(oxCTrailGenerator* trail) { trails.add(trail); }
    void removeTrail(oxCTrailGenerator* trail) { trails.removeAll(trail); }
    int getNumTrails() const { return trails.count; }
    // The trail step of the frame: each generator draws its samples inside a saved render state
    // at depth mode 1 (the mode is restored afterwards); the list is then empty.
    void renderTrails(oxCRenderContext* ctx);
    // The scene owns the splash until it has faded; the splash callback hears of a reporting
    // one at once, or at the end of the update pass that records it (oxCCallbackQueue).
    void recordSplash(oxCSplash* splash);
    static void setSplashCallback(void (*callback)(oxCVector3d));
    // Draws live splashes on the water and deletes the faded ones.
    void renderSplashes(oxCRenderContext* ctx);
    void clearSplashes();
    int getNumSplashes() const { return splashes.count; }
    // The full-screen colour overlay.
    void renderVPost(oxCRenderContext* ctx);
    void renderPhysics(oxCRenderContext* ctx);
    void renderPhysicsReflection(oxCRenderContext* ctx);
    void renderPhysicsShadows(oxCMap* map);
    // The shadow-casting light the last drawn frame found, when it is directional.
    oxCLight* getSunLight() const { return sun_light; }
    // Called by a light as it is destroyed: no scene keeps it as its sun light.
    static void forgetLight(const oxCLight* light);

    // Deletes every node, the name translations, the physics objects, the team palettes and every
    // registered resource, and forgets the camera, the map and the sun light; the settings,
    // clock and flags stay. The watchers hear of it first.
    void clear();
    // A watcher is told of every clear and of the scene's end until it stops watching.
    void watch(oxCSceneWatcher* watcher);
    void unwatch(oxCSceneWatcher* watcher);

    // ---- nodes and their names ------------------------------------------------------------------
    // The first node of the tree (the scene included) whose name matches the name's text used
    // as a pattern, else null.
    oxCNode* findNode(const oxCName& nodeName);
    // findNode's answer for a script's parent entry. A plain name that one node alone bears is
    // first looked up among the nodes the script being read has linked, so that reading takes no
    // walk of the whole tree per node.
    oxCNode* findScriptParent(const oxCName& nodeName);
    // A node that the script being read has linked (see findScriptParent).
    void noteScriptNode(oxCNode* node);
    void addNodeName(oxCName* nodeName);
    void removeNodeName(oxCName* nodeName);
    // Called by a node as it leaves the scene's tree: it is no longer the map nor due for
    // targeting, no waiting collision report names it, and every cached look-up of a node is
    // made again.
    void forgetNode(oxCNode* node);
    // Called by a linked node as it is renamed: every cached look-up of a node is made again.
    void noteRename(oxCNode* node, const oxCName& oldName);
    // How many times a node has left the scene's tree or been renamed in it; cached look-ups of
    // nodes taken at another count are made again.
    uint64_t getLookupChanges() const { return lookup_changes; }
    const oxCNameTable& getNodeNames() const { return node_names; }
    // Moves the first weather node to the end of the scene's children, so that it is updated and
    // drawn after everything else.
    void optimize();

    // ---- names made while reading scripts -------------------------------------------------------
    // The name, or its first version (numeric suffix raised) that clashes with nothing of its kind.
    void makeUniqueName(oxSceneTranslationType type, const oxCName& nodeName, oxCName& result);
    // result = the unique name; a rename is recorded for translateName.
    void addTranslation(oxSceneTranslationType type, const oxCName& nodeName, oxCName& result);
    // result = what the name was renamed to by this script, else the name.
    void translateName(oxSceneTranslationType type, const oxCName& nodeName, oxCName& result);
    void clearTranslations();
    int getNumTranslations() const { return translation_types.count; }

    // The scene that reads a script is the script's user pointer; none keeps every name as read.
    static oxCScene* ofScript(oxCScript* script) {
        return static_cast<oxCScene*>(script->getUserPtr());
    }
    // A block's own `name` record: the name read passes through the reading scene's
    // addTranslation of the kind (which may rename it to keep names unique), and the reading is
    // reported as "reading <kind> <name>", or "reading <kind> <name> renamed <new name>".
    static bool readName(oxCScript* script, oxSceneTranslationType type, const char* kind,
                         oxCName& name);
    // The same for a name already read (blocks that look at it first): the name to take.
    static oxCName takeName(oxCScript* script, oxSceneTranslationType type, const char* kind,
                            const oxCName& read);
    // A record that refers to a name of the kind: the name as this script renamed it.
    static bool readReference(oxCScript* script, oxSceneTranslationType type, oxCName& name);

    // The scene script: header, then one block per top-level node. Reading adds to what the
    // scene holds; it fails at the first block that fails, keeping what was read so far.
    bool readScript(oxCScript* script) override;
    // The whole scene, or in child mode the child-script parent's subtree with the resources it
    // uses; false when a write fails.
    bool writeScript(oxCScript* script) override;
    // The team palette list: ( palette ( size ( n ) name ( "text" ) colour ( r g b ) ... ) ... ).
    bool readTeamPaletteScript(oxCScript* script);
    bool writeTeamPaletteScript(oxCScript* script);

    // A copy of the node and its cloneable descendants, clipping planes inside the copy
    // redirected to the copied planes; null when the node itself is not cloneable. Unlinked.
    oxCNode* duplicateTree(oxCNode& node);

    // Child-script mode: a script merged under a given parent, or one subtree written.
    bool readChildScript(oxCScript* script, oxCNode* childParent);
    bool writeChildScript(oxCScript* script, oxCNode* node);
    // The child-script parent while in child-script mode, else null.
    oxCNode* getRCSParent() const;

    // ---- resource registries (the scene owns what is registered) -------------------------------
    int getNumMaterials() const { return materials.count; }
    int getNumTextures() const { return textures.count; }
    int getNumMeshes() const { return meshes.count; }
    int getNumKeyframeLists() const { return keyframe_lists.count; }
    // Entry n in registration order; null for an index outside the registry.
    oxCMaterial* getMaterial(int n) const;
    oxCTexture* getTexture(int n) const;
    oxCMesh* getMesh(int n) const;
    oxCKeyframeList* getKeyframeList(int n) const;
    // A new default object (a material with its device material), not registered; null when
    // it cannot be allocated.
    oxCMaterial* createMaterial();
    oxCTexture* createTexture();
    oxCMesh* createMesh();
    oxCKeyframeList* createKeyframeList();
    oxCObjectPart* createObjectPart();
    // Appends (no test for duplicates); the scene takes ownership. Null is ignored.
    void addMaterial(oxCMaterial* material);
    void addTexture(oxCTexture* texture);
    void addMesh(oxCMesh* mesh);
    void addKeyframeList(oxCKeyframeList* list);
    // The first registered object of that name, else null.
    oxCMaterial* findMaterial(const oxCName& resourceName) const;
    oxCTexture* findTexture(const oxCName& resourceName) const;
    oxCMesh* findMesh(const oxCName& resourceName) const;
    oxCKeyframeList* findKeyframeList(const oxCName& resourceName) const;
    // Every registered texture reads its file again at its next selection.
    void reloadTextures();

    // ---- team palettes (owned, each with a name) ----------------------------------------------
    int getNumTeamPalettes() const { return team_palettes.count; }
    // Null for an index outside the list.
    oxCPalette* getTeamPalette(int n) const;
    oxCName* getTeamPaletteName(int n) const;
    // Appends the palette (the scene takes ownership) with the name "UNNAMED"; a palette that
    // this scene or another holds already is refused and stays as it is.
    void addTeamPalette(oxCPalette* palette);
    void deleteTeamPalette(int n);
    // Moves entry n one place toward the end (later) or the front.
    void reorderTeamPalette(int n, bool later);
    void clearTeamPalettes();
    void refreshTeamPalettes() { team_palettes_changed = true; }
    bool getTeamPalettesChanged() const { return team_palettes_changed; }
    void setTeamPalettesChanged(bool changed) { team_palettes_changed = changed; }

    // ---- camera and map -------------------------------------------------------------------------
    void selectCamera(oxCCamera* camera) { selected_camera = camera; }
    void selectCamera(const oxCName&) {}
    oxCCamera* getCamera() const { return selected_camera; }
    // Called by a camera as it is destroyed: every scene that selected it forgets it, so that
    // no scene keeps drawing through a deleted camera.
    static void forgetCamera(const oxCCamera* camera);
    // The map found by the last update; null once that node has left the scene.
    oxCMap* getMap() const { return map; }

    // ---- settings -------------------------------------------------------------------------------
    const oxFogSettings& getFogSettings() const { return fog; }
    void setFogMode(int mode) { fog.mode = mode; }
    int getFogMode() const { return fog.mode; }
    void setFogColour(const oxCColour& c) { fog.colour = c; }
    const oxCColour& getFogColour() const { return fog.colour; }
    void setFogDensity(float v) { fog.density = v; }
    float getFogDensity() const { return fog.density; }
    void setFogDistance(float v) { fog.distance = v; }
    float getFogDistance() const { return fog.distance; }
    void setFogNearZ(float v) { fog.nearDistance = v; }
    float getFogNearZ() const { return fog.nearDistance; }
    void setFogFarZ(float v) { fog.farDistance = v; }
    float getFogFarZ() const { return fog.farDistance; }

    // A changed colour makes the terrain relight itself.
    void setAmbientColour(const oxCColour& c);
    const oxCColour& getAmbientColour() const { return ambient_colour; }
    void setShadowColour(const oxCColour& c) { shadow_colour = c; }
    const oxCColour& getShadowColour() const { return shadow_colour; }
    void setReflectionColour(const oxCColour& c) { reflection_colour = c; }
    const oxCColour& getReflectionColour() const { return reflection_colour; }

    const oxGridSettings& getGridSettings() const { return grid; }
    void setGridMode(int mode) { grid.mode = mode; }
    int getGridMode() const { return grid.mode; }
    void setGridSpacing(float halfExtent, float step, int majorInterval);
    void getGridSpacing(float& halfExtent, float& step, int& majorInterval) const;
    void setGridColours(const oxCColour& minorAbove, const oxCColour& majorAbove,
                        const oxCColour& minorBelow, const oxCColour& majorBelow);
    void getGridColours(oxCColour* minorAbove, oxCColour* majorAbove, oxCColour* minorBelow,
                        oxCColour* majorBelow) const;

    // Time-of-day tables, slots 0..3 for the clock at 0, 21600, 43200 and 64800 s. A slot outside
    // 0..3 is not stored, and reads as slot 0.
    void setTODFogColour(int slot, const oxCColour& c);
    const oxCColour& getTODFogColour(int slot) const { return tod_fog[slotIndex(slot)]; }
    void setTODAmbientColour(int slot, const oxCColour& c);
    const oxCColour& getTODAmbientColour(int slot) const { return tod_ambient[slotIndex(slot)]; }
    void setTODReflectionColour(int slot, const oxCColour& c);
    const oxCColour& getTODReflectionColour(int slot) const {
        return tod_reflection[slotIndex(slot)];
    }
    void setTODShadowColour(int slot, const oxCColour& c);
    const oxCColour& getTODShadowColour(int slot) const { return tod_shadow[slotIndex(slot)]; }
    void setTODReflectionStrength(int slot, float strength);
    float getTODReflectionStrength(int slot) const { return tod_strength[slotIndex(slot)]; }

    // The time of day in seconds, kept as fmod(seconds, 86400) (a negative value stays negative).
    void setClock(float seconds);
    float getClock() const { return time_of_day; }
    void setAutoClockRate(float rate) { auto_clock_rate = rate; }
    float getAutoClockRate() const { return auto_clock_rate; }

    // The full-screen colour overlay; opacity 0 draws none.
    void setVPostOpacity(float v) { overlay_opacity = v; }
    float getVPostOpacity() const { return overlay_opacity; }
    void setVPostColour(const oxCColour& c) { overlay_colour = c; }
    const oxCColour& getVPostColour() const { return overlay_colour; }

    const oxCMatrix4d& getReflectionMatrix() const { return reflection_matrix; }

    // True when any of the bits is set.
    bool getFlag(uint32_t mask) const { return (flags & mask) != 0; }
    void setFlag(uint32_t mask) { flags |= mask; }
    void clearFlag(uint32_t mask) { flags &= ~mask; }
    uint32_t getFlags() const { return flags; }

    // ---- collision registration -----------------------------------------------------------------
    // Keeps the two lists in step with the node's masks: registering adds a node whose mask is set
    // and removes one whose mask became 0; unregistering removes it from both.
    void updateCollisionNode(oxCNode* node, bool registering);
    const oxCList<oxCNode*>& getCollisionObjects() const { return collision_objects; }
    const oxCList<oxCNode*>& getCollisionTargets() const { return collision_targets; }
    // The pass of every update: reports each colliding (object, target) pair once to the node
    // collision callback, after the update (a pair whose node has left the scene by then is not
    // reported); nothing without a callback.
    void collisionDetection();
    // A node of the collision pass with the ground extent of its cell box.
    struct collisionEntry {
        oxCNode* node;
        float minX, maxX, minZ, maxZ;
    };
    // One cell of the quad tree over the ground plane.
    void collisionQuadTree(float minX, float minZ, float maxX, float maxZ,
                           oxCList<collisionEntry>& objects, oxCList<collisionEntry>& targets,
                           int depth);
    // Tests one pair by the two collision methods and reports it on contact.
    void collisionTest(oxCNode* object, oxCNode* target);
    // The shape tests (cylinder and line: the segment from the centre to the previous centre).
    static bool sphereSphereTest(const oxNodeCollisionBounds& a, const oxNodeCollisionBounds& b);
    static bool sphereBoxTest(const oxNodeCollisionBounds& sphere,
                              const oxNodeCollisionBounds& box);
    static bool sphereCylinderTest(const oxNodeCollisionBounds& sphere,
                                   const oxNodeCollisionBounds& cylinder);
    static bool boxBoxTest(const oxNodeCollisionBounds& a, const oxNodeCollisionBounds& b);
    static bool boxLineTest(const oxNodeCollisionBounds& box, const oxNodeCollisionBounds& line);
    // These pairs never collide.
    static bool boxCylinderTest(const oxNodeCollisionBounds&, const oxNodeCollisionBounds&) {
        return false;
    }
    static bool cylinderCylinderTest(const oxNodeCollisionBounds&, const oxNodeCollisionBounds&) {
        return false;
    }
    static bool sphereLineTest(const oxNodeCollisionBounds&, const oxNodeCollisionBounds&) {
        return false;
    }
    static bool cylinderLineTest(const oxNodeCollisionBounds&, const oxNodeCollisionBounds&) {
        return false;
    }
    static bool lineLineTest(const oxNodeCollisionBounds&, const oxNodeCollisionBounds&) {
        return false;
    }

    // ---- physics --------------------------------------------------------------------------------
    oxCPhysicsSystem& getPhysicsSystem() { return physics; }
    void resetPhysics() { physics.clear(oxCPhysicsSystem::kClearAll); }
    void updatePhysics() { physics.update(this); }

    bool registerContext(oxCRenderContext*) { return true; }
    void render_minimap(oxCRenderContext*) {}

  protected:
    // The first map node of the tree in depth-first order becomes the scene's map (null when
    // there is none): the first step of every update.
    void refreshMap();

  private:
    // A copy of one node by its type's copy constructor, named uniquely and unregistered from
    // collisions; null for a type that is never copied.
    oxCNode* clone(oxCNode& node);
    // One header entry; false fails the read, stop tells that a recorded error ends it.
    bool readHeaderEntry(oxCScript* script, int keyword, bool& stop);
    bool readTimeOfDay(oxCScript* script);
    // One node block after its keyword.
    bool readNodeEntry(oxCScript* script, int keyword, bool& stop);
    bool readTeamPalette(oxCScript* script);

    // Every scene alive in the process, so that a dying camera can be forgotten by all of them
    // and a palette is held by one of them at most.
    static std::vector<oxCScene*>& liveScenes();
    static int slotIndex(int slot) { return (slot >= 0 && slot < 4) ? slot : 0; }
    // Whether a registered resource of that kind bears the name.
    bool registryHolds(oxSceneTranslationType type, const oxCName& resourceName) const;
    // Deletes every registered material, texture, mesh and keyframe list.
    void deleteResources();
    // Takes the node out of the script's nodes when it is there under that name.
    void forgetScriptNode(oxCNode* node, const oxCName& nodeName);
    // The name, or its first version above its own that no node holds.
    void makeUniqueNodeName(oxCName& name);

    oxCCamera* selected_camera = nullptr;
    oxCMap* map = nullptr;
    oxFogSettings fog;
    oxGridSettings grid;
    oxCColour ambient_colour;
    oxCColour reflection_colour;
    oxCColour shadow_colour;
    uint32_t flags = OX_SCENE_UNIQUE_MESHES | OX_SCENE_UNIQUE_MATERIALS;
    oxCList<oxCMaterial*> materials;
    oxCList<oxCTexture*> textures;
    oxCList<oxCMesh*> meshes;
    oxCList<oxCKeyframeList*> keyframe_lists;
    oxCList<int> translation_types;
    oxCList<oxCName*> translation_sources;
    oxCList<oxCName*> translation_targets;
    oxCPhysicsSystem physics;
    oxCNode* rcs_parent = nullptr;
    oxCList<oxCPalette*> team_palettes;
    oxCList<oxCName*> team_palette_names;
    bool team_palettes_changed = true;
    oxCNameTable node_names;
    // The versions of each base the node names hold, for makeUniqueNodeName.
    oxCNameVersions node_versions;
    float time_of_day = 43200.0f; // the clock, in seconds of the day
    float auto_clock_rate = 3600.0f;
    oxCColour tod_fog[4];
    oxCColour tod_ambient[4];
    oxCColour tod_reflection[4];
    oxCColour tod_shadow[4];
    float tod_strength[4] = {0.6f, 0.6f, 0.6f, 0.6f};
    oxCList<oxCNode*> collision_objects;
    oxCList<oxCNode*> collision_targets;
    oxCList<oxCNode*> targeting_nodes; // filled and consumed within one update
    // The nodes updated by this frame's walk and by the last one, in the walk's order. The
    // storage only grows (its size is its capacity); the walk writes through a bare cursor and
    // reads the hints through another, kTrailLead steps ahead of it in the last walk.
    static constexpr size_t kTrailLead = 16;
    bool updating = false; // within update: the walk's steps are noted
    std::vector<oxCNode*> update_trail;
    std::vector<oxCNode*> last_update_trail;
    size_t last_trail_count = 0;
    oxCNode** trail_at = nullptr; // null but during a walk
    oxCNode** trail_end = nullptr;
    oxCNode* const* trail_ahead = nullptr;
    oxCNode* const* trail_ahead_end = nullptr;
    // Makes room for the next step of a walk under way: false, and no room, outside one.
    bool extendUpdateTrail();
    void beginUpdateTrail();
    void endUpdateTrail();
    uint64_t lookup_changes = 0;
    // The nodes linked by the script being read, by name; a node leaves the map as it leaves the
    // tree or is renamed.
    std::unordered_map<std::string, oxCNode*> script_nodes;
    // The collision pass's working lists: the root cell's copy of the two lists, then per
    // depth 0..7 the four child cells' objects and targets (storage kept between frames). Each
    // node goes with the ground extent of its cell box, worked out once a pass: nothing moves
    // while the pass runs.
    static constexpr int kCollisionDepth = 8;
    oxCList<collisionEntry> collision_root[2];
    oxCList<collisionEntry> collision_cells[kCollisionDepth][8];
    oxCMatrix4d reflection_matrix;
    float overlay_opacity = 0.0f;
    oxCColour overlay_colour;
    oxCLight* sun_light = nullptr;
    std::vector<oxCSceneWatcher*> watchers;
    oxCList<oxCTrailGenerator*> trails;
    oxCList<oxSceneTransparency*> transparencies;
    oxCList<oxCSplash*> splashes;

    static void (*splash_callback)(oxCVector3d);
};
