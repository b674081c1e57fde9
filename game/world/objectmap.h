// ObjectMap: the ground plane of a level as a uniform grid of cells, each keeping the objects
// standing in it in one list per category and one list of them all. Neighbours are found by
// opening a query for a box or a circle and draining it object by object: results come cell by
// cell in row order (z, then x) and within a cell in the order of filing.
#pragma once

#include "oxbox.h"
#include "oxlist.h"
#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>
#include <memory>
#include <vector>

class game_object;
class ObjectMap;
class ObjectMapArea;
class player;

// Categories of entries, the list index in a cell.
enum : int32_t {
    OBJMAP_ALL = 0,         // every entry but projectiles, ghosts and terrain features
    OBJMAP_NEW = 1,         // a new entry before its owner files it under its own category
    OBJMAP_GAME_OBJECT = 2, // plain game objects
    OBJMAP_COMMAND = 3,     // units, buildings, flags, time bombs
    OBJMAP_SHOT = 7,
    OBJMAP_GHOST = 8,
    OBJMAP_TERRAIN_FEATURE = 9,
    OBJMAP_PICKUP = 10, // pickups and mission objects
};

// The registration of an object (or of a ghost building, or of one bridge segment) in the grid.
class ObjectMapEntry : public poCPersistence {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // 0 for an object's own entry; a bridge segment's number for a segment's entry.
    int32_t tag = 0;
    game_object* object = nullptr;
    // The ghost for a ghost building's entry, else null.
    poCPersistence* holder = nullptr;
    int32_t category = OBJMAP_NEW;
    // The cell the entry is filed in; null while not filed.
    ObjectMapArea* cell = nullptr;
    // When it was last appended to its cell's lists: the lists keep that order (not saved).
    uint64_t filingOrder = 0;
};

// One cell of the grid.
class ObjectMapArea : public poCPersistence {
  public:
    static constexpr int kLists = 11;

    // Nothing is saved: every loaded object files itself again.
    void serialize(poCArchive&, bool) override {}
    short version() const override { return 0; }

    // Append to / remove from the entry's category list and, unless the category is 7, 8 or 9,
    // list 0 (removal keeps the order of the rest). Used to change an entry's category in place.
    void addEntry(ObjectMapEntry* entry);
    void removeEntry(ObjectMapEntry* entry);

    oxCList<ObjectMapEntry*> lists[kLists];
    // The grid of the cell (told of changes to its command objects); null for a loaded cell.
    ObjectMap* grid = nullptr;
};

// A test of the matching queries.
struct objectFilter {
    int32_t kind = 0;
    int32_t value = 0;
};

class ObjectMap {
  public:
    static constexpr int kCellsPerSide = 16;

    // A grid over the level of the render front end (its map side in world units).
    explicit ObjectMap(int cellsPerSide);
    // A grid over a level of the given side; a side that is not a positive number puts
    // everything in cell (0, 0).
    ObjectMap(int cellsPerSide, float levelSide);
    ~ObjectMap();
    ObjectMap(const ObjectMap&) = delete;
    ObjectMap& operator=(const ObjectMap&) = delete;

    // Filing by the object's position (its mapEntry) or by a given position (an entry).
    void add(game_object* object);
    void addEntry(ObjectMapEntry* entry, float x, float z);
    void remove(game_object* object);
    void removeEntry(ObjectMapEntry* entry);
    // Re-files a filed entry when its position lies in another cell.
    void move(game_object* object);
    void moveEntry(ObjectMapEntry* entry, float x, float z);

    // Opening a query ends the one being drained.
    void beginBoxQuery(const oxCBox2d& box, int category);
    void beginRadiusQuery(const objpos& centre, float radius, int category);

    // Each answers the next object that passes its test, null once the cells are exhausted.
    game_object* nextInBox();
    game_object* nextInBoxTagged(int* tagOut);
    game_object* nextInBoxMatching(const objectFilter* filter);
    game_object* nextInRadius(float* distSqOut);
    game_object* nextInRadiusTagged(float* distSqOut, int* tagOut);
    // Objects whose owner is neither the owner nor its friend (any owner when none is given).
    // Buildings and flags pass too, so the answer is a game object, not a mobile unit.
    game_object* nextEnemyInRadius(float* distSqOut, player* owner);
    game_object* nextEnemyMatching(float* distSqOut, const objectFilter* filter, player* owner);

    // The column or row of a coordinate: clamped into the grid before it is truncated; a
    // coordinate that is not a finite number gives 0.
    int cellIndex(float coordinate) const;
    ObjectMapArea* cellAt(int column, int row) const { return &cells[row * cellsPerSide + column]; }
    // Ends the open query before it is drained (a search that stops at its first find).
    void endQuery() { queryOpen = false; }

    // ---- The sight index ----------------------------------------------------------------------
    // The spotting of the live-object pass asks, for every command object, which enemies stand
    // within its reach. The cells are a sixteenth of the level a side, so on a large level a
    // query reads many objects far outside the reach. The sight index files every command
    // object's entry once more, by the object's position, in a finer grid; made while nothing
    // moves (the pass prepares every object before it updates any), it answers the same objects
    // in the same order as the radius query, reading only the buckets within the reach.

    // One answer of the enemy query: the object and its squared ground distance.
    struct sighting {
        game_object* object;
        float distanceSquared;
    };
    // Makes the index from where the command objects stand now and whose they are; it holds
    // until dropIndex, or until a command object's entry is filed, removed or changes its
    // category (other than by a move to another cell), which drops it. A command object given to
    // another owner drops it too.
    void indexCommandObjects();
    void dropIndex() { indexed = false; }
    bool hasIndex() const { return indexed; }
    // Every command object nextEnemyInRadius would give for the circle (category 3), in its
    // order, from the index; ends an open query as opening one does. In the checking build the
    // radius query itself is asked too, and a difference is reported.
    void enemiesInRadius(const objpos& centre, float radius, player* owner,
                         std::vector<sighting>& out);
    // Whether a query is open and not yet drained.
    bool isQueryOpen() const { return queryOpen; }

    // The checking mode reports a query opened while another was being drained: callers that
    // call out while draining (blasts, calls for help) must collect their objects first. On in
    // the checking (sanitizer) build.
    static bool checking;

    oxCBox2d queryBox;
    int32_t queryCategory = 0;
    float minCellX = 0.0f;
    float minCellZ = 0.0f;
    float maxCellX = 0.0f;
    float maxCellZ = 0.0f;
    int32_t cursorX = 0;
    int32_t cursorZ = 0;
    int32_t cursorIndex = 0;
    ObjectMapArea* cursorCell = nullptr;
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    objpos centre;
    ObjectMapArea* cells = nullptr;
    int32_t cellsPerSide = kCellsPerSide;
    float cellsPerUnit = 0.0f;

  private:
    friend class ObjectMapArea;
    // A command object's entry changed its cell's lists.
    void commandFilingChanged() {
        if (!moving)
            indexed = false;
    }
    void setQueryRange(float minX, float minZ, float maxX, float maxZ, int category);
    void fileEntry(ObjectMapEntry* entry, float x, float z);
    void unfile(ObjectMapEntry* entry);
    void beginQuery(float minX, float minZ, float maxX, float maxZ, int category);
    float clampedCell(float coordinate) const;
    void enterCell();
    // The next entry of the range, null at its end.
    ObjectMapEntry* nextEntry();
    bool inRadius(game_object* object, float* distSqOut);
    bool inRadiusAt(const objpos& at, float* distSqOut);

    bool queryOpen = false;

    // The sight index's buckets and records (its layout is the query's own business).
    struct sightIndex;
    std::unique_ptr<sightIndex> sight;
    // Moves the record of a command entry filed anew at x, z (filed before as stamp) to the
    // entry's new cell and stamp.
    void indexedMoved(const ObjectMapEntry* entry, uint64_t stamp, float x, float z);
    bool indexed = false;
    // A move between cells is under way (the index holds: the object stands where it stood).
    bool moving = false;
};

// The filter's test as the enemy query applies it, and as the box query applies it.
bool enemyFilterAccepts(const objectFilter& filter, game_object* object);
bool boxFilterAccepts(const objectFilter& filter, game_object* object);

// The game's object map; null while there is none.
extern ObjectMap* theObjectMap;
