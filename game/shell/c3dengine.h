// C3dEngine: the game's single front object over the engine library. It owns the model
// database, the render device and context, the 2-D window with its two viewports, the script
// reader for scenes and the scene root; it installs the engine's callbacks, keeps the file search
// paths of the front end and of a game, and clears the scene between levels. The render front end
// (gateway) makes the one instance when it opens the screen.
//
// The level's scene loading, the model cache and the scene aids are members of this class too;
// their code comes with their parts (shell/levelscene.h, shell/modelcache.h, shell/sceneaids.h).
#pragma once

#include "oxdatabase.h"
#include "oxlist.h"
#include "oxvector.h"

#include <cstdint>

class cam_list;
class cam_map;
class oxCCamera;
class oxCLight;
class oxCMap;
class oxCMovie;
class oxCNode;
class oxCRenderContext;
class oxCRenderDevice;
class oxCScene;
class oxCScript;
class oxCTexture;
class oxCViewport;
class oxCWindow;
class objpos;
class sob;
struct MovieSound;
struct groundLine;
struct preloadRecord;

// The language of the settings as the data folders know it: 1 French ... 5 Polish, else 0
// (English).
int folderLanguage();
// The word that names a language in the data folders: "eng", "fre", "ger", "spa", "ita",
// "pol" (English for any other value).
const char* folderLanguageWord(int language);

class C3dEngine {
  public:
    static constexpr int kModelSlots = 340;
    static constexpr int kLights = 8;
    static constexpr int kEffectRings = 6;

    // Render suspended, no level, the front-end search paths, the splash callback installed.
    C3dEngine();
    // Tears everything down: the splash callback, the leader view, the database, the scene,
    // the script reader, the context and the device, the search paths.
    virtual ~C3dEngine();
    C3dEngine(const C3dEngine&) = delete;
    C3dEngine& operator=(const C3dEngine&) = delete;

    // Opens the render device and context on the window (a screen of width x height pixels in a
    // 640 x 480 virtual space) and builds the engine objects. False on the first failure, leaving
    // what was made so far in place.
    bool init(void* window, int width, int height);
    // Clears the level: soundtrack (unless a sound still plays), camera list, fog of war, object
    // map, path markers, database, scene, parking nodes, effect rings.
    void cleanScene();
    static void setFrontEndSearchPaths();
    void setGameSearchPaths();
    // The campaign folder with the language's subfolder (the English one without language).
    void addCampaignPath(bool withLanguage);
    void debugNode(oxCNode* node);
    void debugPoint(const objpos& position);
    // Makes a script reader and discards it; 0.
    int loadScript(const char* fileName);
    static oxCVector3d& toVector3d(oxCVector3d& out, float x, float y, float z);

    // ---- Level scene loading (shell/levelscene.h) -------------------------------------------
    bool loadLevelScene(const char* fileName, bool noMovie);
    MovieSound* findMovieSound(const char* name);
    oxCMovie* startTrackingCam();
    void setMapScale(float x, float y, float z);
    void updateFrame();
    void updateTerritories();

    // ---- The model cache (shell/modelcache.h) ----------------------------------------------
    // Object types up to this slot take their model extents from their master copies.
    static constexpr int kLastSizedType = 70;
    // Loads the preload table's models: object types above the level's tech level are only
    // looked up (createModel loads them when first asked).
    void preloadModels();
    // Names the record's slot and loads (or, without load, only looks up) its model; false when
    // the slot has no model in the database.
    bool loadModelSlot(const preloadRecord& record, bool load);
    // The database id of the file (its master copy prepared), or what the database answered.
    int addModel(const char* fileName);
    // An instance of the slot's model at the position, turned by the creation heading; null for
    // slot 0, a slot outside the cache or a model the database refused.
    oxCNode* createModel(float x, float y, float z, int slot, const oxCColour& colour);
    // Takes an instance back (to the effect pool while frees are deferred); 0.
    int freeModel(oxCNode* node, int unused);
    // Restarts the next node of the firing-flash ring of slot 283 or 284 at the node's place
    // and direction; the restarted node, or null for another slot.
    oxCNode* getPooledEffectNode(oxCNode* at, int slot);
    // The box of the slot's master copy without its children: size and minimum corner (zero
    // when the slot has no model).
    oxCVector3d& getModelSize(oxCVector3d& out, int slot);
    oxCVector3d& getModelMin(oxCVector3d& out, int slot);
    // The size of the slot's whole master copy, its children included (zero when the slot has no
    // model): the type's extent. A model's root is mostly a group with no geometry of its own.
    oxCVector3d& getModelExtent(oxCVector3d& out, int slot);

    // ---- Scene aids and terrain queries (shell/sceneaids.h) ---------------------------------
    // World heights of the ground and the water at world (x, z); 0 without a map.
    float getGroundHeight(float x, float z);
    float getWaterHeight(float x, float z);
    // Whether the cell is under water (never when its ground is above the water level); false
    // without a map.
    bool isWaterCell(int cellX, int cellZ);
    // The cell's slope, 0 (flat) to 256 (upright).
    int getSlopeUnits(int cellX, int cellZ);
    // Move the first / second marker node to the position.
    void placeMarkerA(const objpos& position);
    void placeMarkerB(const objpos& position);
    // The three range rings around the position: above the water, or following the terrain.
    void drawGroundMarker(float x, float y, float z, float radius1, float radius2, float radius3,
                          bool aboveWater);
    // A line from start to end that keeps 0.05 above ground and water, clamped into the map,
    // with a point wherever the terrain bends it by more than a degree. True.
    bool buildGroundLine(groundLine& out, float startX, float startY, float startZ, float endX,
                         float endY, float endZ);
    // The map's side in world units.
    float mapSide() const;
    void attachCamera(sob* unit);
    void releaseAttachedCamera();
    void drawPlacementGrid();
    void drawBuildCursors();

    // ---- Members, in order ------------------------------------------------------------------
    oxCDatabase database;
    int32_t modelIds[kModelSlots] = {};
    int32_t driverIndex = 0;
    bool levelLoaded = false;
    bool renderSuspended = true;
    cam_list* cameraList = nullptr;
    cam_map* leaderView = nullptr;
    oxCRenderDevice* device = nullptr;
    oxCRenderContext* context = nullptr;
    oxCWindow* window2d = nullptr;
    oxCWindow* window3d = nullptr;
    oxCViewport* viewport2d = nullptr;
    oxCViewport* viewport3d = nullptr;
    oxCScene* scene = nullptr;
    oxCScript* script = nullptr;
    oxCNode* parkingNodes[kModelSlots] = {};
    // The level's members.
    oxCTexture* shadowTexture = nullptr;
    oxCMovie* movie = nullptr;
    int32_t territoryCount = 0;
    int32_t mapLessFlag = 0;
    uint8_t placementGridData[6] = {};
    oxCNode* movieNode = nullptr;
    oxCMap* map = nullptr;
    int32_t gridSize[3] = {64, 64, 64};
    oxCVector3d mapScale{1.0f, 1.0f, 1.0f};
    float waterHeight = 0.0f;
    float waterHeightCopy = 0.0f;
    oxCLight* lights[kLights] = {};
    oxCNode* attachedCameraNode = nullptr;
    oxCCamera* savedCamera = nullptr;
    bool cameraAttached = false;
    oxCNode* markerNodes[2] = {};
    // The effect rings: six node lists (two of them the firing-flash rings) and their indices.
    oxCList<oxCNode*> effectRings[kEffectRings];
    int32_t effectRingIndex[kEffectRings] = {};

  private:
    // Hides the master copy and puts it at the origin unturned; objects, morphs and switches
    // are scaled, and morphs get the level's shadow when giveShadow is set.
    void prepareMasterCopy(int id, bool giveShadow);
    // Gives an object type's record the size and centre of its master copy with children.
    void sizeObjectType(int slot);
};
