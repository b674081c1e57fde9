// oxCDatabase: the game's store of models. Each model is a node tree read once from its own
// script file into a hidden group of the scene ("dBaseGroup"); the game asks for instances by
// index or name and gives them back, and given-back instances wait hidden in the model's "cache"
// group for the next request. The database also draws one model into a small preview window.
// The database watches its scene: clearing the scene, or destroying it first, leaves the database
// empty and holding no node, so that either may end first.
#pragma once

#include "oxcolour.h"
#include "oxlist.h"
#include "oxname.h"
#include "oxscene.h"
#include "oxvector.h"

#include <cstdint>

class oxCCamera;
class oxCGroup;
class oxCNode;
class oxCRenderContext;
class oxCScene;
class oxCScript;
class oxCViewport;
class oxCWindow;

// How showModel measures the model it shows.
enum SHOW_DIST_TYPE : int32_t {
    SHOW_DIST_DIAGONAL = 0, // the length of its box's diagonal
    SHOW_DIST_HEIGHT = 1,   // the height of its world box
    SHOW_DIST_RADIUS = 2,   // 1.5 times its collision radius (every value not listed)
    SHOW_DIST_GIVEN = 3     // the distance argument
};

struct oxDatabaseModel {
    oxCNode* master = nullptr; // the tree read from the file, hidden under "dBaseGroup"
    oxCName name;              // the file name given to addModel
    oxCGroup* cache = nullptr; // the free instances; made by the first request
    oxCList<oxCNode*> in_use;  // instances handed out and not given back
    uint32_t cache_setting = 1;
    int count = 0; // instances out
    float preview_size = 0.0f;
};

class oxCDatabase : public oxCSceneWatcher {
  public:
    // A list holding only the placeholder of index 0.
    oxCDatabase();
    virtual ~oxCDatabase();
    oxCDatabase(const oxCDatabase&) = delete;
    oxCDatabase& operator=(const oxCDatabase&) = delete;

    // Binds the database to the scene and context: the hidden group, the preview window
    // "dbWINDOW" (320 x 240 pixels at 0, 0) and the preview viewport "dbVIEWPORT".
    void initialize(oxCScene* scene, oxCRenderContext* ctx);
    // Deletes every model with its cache (instances handed out stay where they are), the hidden
    // group and the preview camera, and starts again with the placeholder.
    void clear();
    // The scene is about to delete every node: the database lets go of its own (they go with
    // the scene) and starts again with the placeholder; a scene that goes is forgotten.
    void sceneClearing(oxCScene* scene, bool gone) override;

    // The index of the model of that file name, or -1 (as unsigned).
    uint32_t findModel(const oxCName& name);
    // Reads the model file once as a child script into the hidden group; its index, or -1 (as
    // unsigned) when it cannot be read. A name already in the database gives its index.
    uint32_t addModel(const oxCName& name);
    // Deletes the model; its slot stays empty so that later indexes keep their meaning.
    bool removeModel(const oxCName& name);

    // The database list: database ( model ( "file" n ) ... ), at most kMaxListEntries entries.
    // Reading loads every model named, in order, once the whole list has been read.
    bool readScript(oxCScript* script);
    // Every model, each with 1; false when a write fails.
    bool writeScript(oxCScript* script);
    // Only models with instances out, each with the number out.
    bool writeScriptTrimed(oxCScript* script);

    // An instance of the model, shown and linked under the scene: a waiting one from the cache,
    // else a new copy of the model's tree. Null for an index or name without a model.
    oxCNode* getModel(int index);
    oxCNode* getModel(const oxCName& name);
    // Gives an instance back to its model's cache; a node that is no pooled instance is deleted
    // (after its first child, when that is one, was given back). Null is ignored.
    void freeModel(oxCNode* node);
    void setModelCache(int index, uint32_t value);

    // Whether the instance has the node types of the model's tree in the same walk order; with
    // repair, nodes that differ are taken out of the instance until it matches.
    bool validateAgainstOriginal(oxCNode* node, int index, bool repair);
    // The file name of the model the node belongs to (its data word 2).
    oxCName& getFileName(oxCNode* node);
    oxCNode* getOriginal(int index);
    oxCNode* getOriginal(const oxCName& name);
    oxCWindow* getWindow() { return window; }

    // Draws the model into the preview window through the preview camera "dbCamera"; the
    // scene's camera and the context's window are selected again afterwards.
    bool showModel(uint32_t index, bool spin, float angle, SHOW_DIST_TYPE distanceType,
                   float distance, oxCVector3d position, float time, oxCColour colour, int palette);

    // Records, including the placeholder and empty slots.
    int getNumModels() const { return models.count; }
    const oxDatabaseModel* getRecord(int index) const;
    oxCGroup* getGroup() const { return group; }

    static constexpr int kMaxListEntries = 512;

  private:
    void initGroup();
    // Back to the placeholder alone, without the hidden group and camera; their nodes are deleted
    // unless the scene deletes them itself.
    void reset(bool deleteNodes);
    void deleteRecord(oxDatabaseModel* record, bool deleteNodes);
    oxDatabaseModel* recordOf(int index) const;
    // Moves the map to the front of the scene's children and the hidden group right behind it,
    // so that the terrain draws first; once after each initialize or clear.
    void moveMapToFront();
    bool writeList(oxCScript* script, bool trimmed);
    void createPreviewCamera();

    oxCList<oxDatabaseModel*> models;
    oxCScene* scene = nullptr;
    oxCRenderContext* context = nullptr;
    oxCViewport* viewport = nullptr;
    oxCCamera* camera = nullptr;
    oxCWindow* window = nullptr;
    oxCGroup* group = nullptr;

    // Shared by every database, as the game has one.
    static bool moved_to_front;
};
