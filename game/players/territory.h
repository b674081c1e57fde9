// territory: one rectangle of the map that belongs to whoever owns its flag; the global table of
// territories with its level section, default grids, change of owner, income and percentages;
// joined territories sharing one flag, neighbours and borders; the census of the units inside
// each territory and the shared iterators over the table.
#pragma once

#include "poPersistence.h"
#include "world/objectmap.h"
#include "world/objpos.h"

#include "oxbox.h"

#include <cstdint>
#include <functional>
#include <vector>

class game_object;
class oxCScript;
class player;
class poCArchive;
class terrFlag;

class territory : public poCPersistence {
  public:
    // A new flag for the box, owned by player 0, as home and current flag; registered in the
    // table without an owner slot.
    territory(const objpos& min, const objpos& max);
    // A new flag at the position for the player of the slot, registered for that slot.
    territory(const objpos& min, const objpos& max, int ownerSlot, const objpos& flagAt);
    // For the archive's factory only.
    territory();
    ~territory() override;
    territory(const territory&) = delete;
    territory& operator=(const territory&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- the table ----
    // Files the territory at the end of the table (owner slot -1: none).
    void registerInTable(int ownerSlot);
    static void deleteAt(int index, bool deleteFlag);
    static void deleteAll(bool deleteFlags = true);
    static void layoutGrid(int columns, int rows);
    static void layoutGrid(const oxCBox2d& ground, int columns, int rows);
    static void resetToGrid();
    static void layoutDiamondGrid(int columns, int rows);
    static void layoutStaggeredGrid(int columns, int rows);
    // The box territories are laid out over: the terrain map's ground.
    static oxCBox2d groundBox();
    static float mapSize();

    // ---- look-ups ----
    static int findAt(const objpos& position);
    static int findAtXZ(float x, float z);
    static int indexOf(const territory* t);
    // A saved game's territory table files its entries only when all are read, and the owners
    // named by their flags (so their computer players) are read inside it: `step` runs once the
    // table is filled when it is being read, else at once.
    static void whenTableRead(std::function<void()> step);
    // The territory of a number kept in a saved game (-1 none) into `slot`, when the table is
    // read. False for a number outside the counts or an empty entry (read later: the load fails).
    static bool readNumber(poCArchive& archive, int32_t number, territory*& slot);
    static int findByName(const char* text);
    static bool isPositionOwnedBy(const objpos& position, const player* p);
    void setCorners(const objpos& min, const objpos& max);
    bool contains(float x, float z) const;
    float getMinX() const { return boxMin.x < boxMax.x ? boxMin.x : boxMax.x; }
    float getMaxX() const { return boxMin.x < boxMax.x ? boxMax.x : boxMin.x; }
    float getMinZ() const { return boxMin.z < boxMax.z ? boxMin.z : boxMax.z; }
    float getMaxZ() const { return boxMin.z < boxMax.z ? boxMax.z : boxMin.z; }
    // The owner of the current flag (null without one).
    player* getOwner() const;
    // Whether the territory keeps its own flag (its home flag holds at least one part).
    bool keepsOwnFlag() const;

    // ---- ownership ----
    void changeOwner(player* newOwner, int reason, bool announce);
    // No capture of the territory is under way: its flag stands raised.
    bool isCaptureComplete();
    void setOwner(player* newOwner, bool keepOldOwnersCounts);
    static void giveTerritoryAt(const objpos& position, player* p);

    // ---- level and updates ----
    static bool loadFromLevel();
    // Reads the territory section of an open level script (see loadFromLevel).
    static bool readSection(oxCScript* script);
    static void updateIncome();
    // Credits per territory per minute: the level's when it sets one (1 or more), else the
    // tuning value.
    static int32_t creditInput();
    // What a player's territory income is multiplied by: 1, plus the refinery type's increase
    // while the player has a working refinery.
    static double incomeFactor(player* p);
    static void updatePercentages();
    static void showOnMinimap(int index);
    static void showAllOnMinimap();

    // ---- joins, neighbours and borders ----
    static void linkNeighbours();
    static void linkAdjacentGroups();
    int setAdjacentGroups(territory* const* groups, int count);
    static void buildJoinedLists();
    static bool listGroup(int index, std::vector<int32_t>& out, int mode);
    static void joinTerritories(const int32_t* list);
    static void splitGroup(int index);
    void attachToFlag(terrFlag* flag);
    void detachFromFlag();
    static int sideOf(const territory* a, const territory* b);
    static int sideTowardsBox(const territory* a, const territory* b);
    int sideOfNeighbour(const territory* t) const;
    int cornerOfNeighbour(const territory* t) const;
    territory* getJoinedPart(int position) const;
    int countJoinedList() const;
    void setJoinedList(const int32_t* list);

    // ---- object searches and the census ----
    void firstObject(int32_t filterKind, int32_t filterValue, int32_t category);
    game_object* nextObject();
    void takeCensus();
    static void scanNext();
    static void scanAll();
    void scanIfNeeded();
    // The census list of a player number (null before the first census or outside it).
    const std::vector<uint32_t>* censusOf(int32_t playerNumber) const;

    // The census lists of the players that are not computer players, one after the other.
    class terrObjIter : public poCPersistence {
      public:
        // Starts at the first slot from 1 holding a player that is not a computer player.
        terrObjIter();
        void serialize(poCArchive& archive, bool loading) override;
        short version() const override { return 0; }
        int8_t slot = 0;
        int32_t position = 0;
    };
    uint32_t nextObjectOf(player* unused, terrObjIter& iterator) const;

    objpos boxMin;
    objpos boxMax;
    // The owner of the territory is the owner of its current flag.
    terrFlag* currentFlag = nullptr;
    terrFlag* homeFlag = nullptr;
    // Byte 0 spare; 1..4 the edges low z, high x, high z, low x: 1 draws a border there.
    uint8_t borderFlags[5] = {0, 1, 1, 1, 1};
    int32_t priority = 3;
    // The computer players' territory filters sort by it (the nearest-flag filter writes the
    // squared distance); not saved.
    float sortKey = 0.0f;
    char* name = nullptr;
    // The terrain map's registration: edge bits (-1 until registered), index in the map's
    // territory list, the team last sent.
    int32_t edgeBits = -1;
    int32_t mapIndex = 0;
    int32_t mapTeam = 0;
    // Edge neighbours (beyond high z, low z, high x, low x) and corner neighbours.
    territory* north = nullptr;
    territory* south = nullptr;
    territory* east = nullptr;
    territory* west = nullptr;
    int32_t edgeNeighbourCount = 0;
    territory* northEast = nullptr;
    territory* northWest = nullptr;
    territory* southEast = nullptr;
    territory* southWest = nullptr;
    int32_t cornerNeighbourCount = 0;
    // Table indices of every entry sharing this entry's current flag, then -1; empty: none yet.
    std::vector<int32_t> joinedList;
    // One territory of each other flag group touching this one's parts.
    std::vector<territory*> adjacentGroups;
    // The object search: map category, filter and the position in the joined list.
    int32_t searchCategory = 0;
    objectFilter searchFilter;
    int32_t searchPart = 0;
    // Object handles per player number, from the last census.
    std::vector<std::vector<uint32_t>> census;
    uint8_t censusTaken = 0;
    poCPersistence* spare = nullptr;

  private:
    // Opens the box query of a joined part (false after the last).
    bool beginPartQuery();
    // The home flag, hidden by a join, becomes the current flag again.
    void restoreHomeFlag();
    // The flag's scene node becomes an instance of the territory dummy's model.
    static void showDummyModelOf(terrFlag* flag);
};

// Appends the value and a new -1 to a list ending with -1 unless the value is listed already.
void addUniqueIndex(std::vector<int32_t>& list, int32_t value);

constexpr int MAX_TERRITORIES = 256;
// Entries 0 .. numTerritories + numJoinedTerritories - 1 are in use; a deleted one is null.
extern territory* territories[MAX_TERRITORIES];
extern int32_t numTerritories;
extern int32_t numJoinedTerritories;
// Credits per territory per minute set by the level's script (used when 1 or more).
extern int32_t levelTerritoryCredits;
// Set at every level load: territory borders are drawn on the terrain map.
extern int32_t showTerritories;
extern int32_t territoryGridColumns;
extern int32_t territoryGridRows;
// The census cursor and its 200 ms timer.
extern int32_t territoryScanIndex;
// The opposite of a side 1..4 (0 for 0).
extern int32_t oppositeSide[5];
// Empties the table and the statics (a new game, a test).
void resetTerritories();
// Restarts the census timer with its cursor at 0.
void restartTerritoryScan();

// The shared iterators over the table; the caller keeps the cursor (a table index).
class terrIterator {
  public:
    virtual ~terrIterator() = default;
    virtual territory* first(int* cursor, player* p);
    virtual territory* next(int* cursor, player* p);

    enum : int { ALL = 0, MINE = 1, NOT_MINE = 2, UNOWNED = 3, USE_LIST = 4, NOT_MINE_OWNED = 5 };
    static constexpr int kShared = 6;
    static void createAll();
    static void deleteAll();
    // The shared iterator of an index 0..5; null outside or while none exist.
    static terrIterator* get(int index);
};

class tiAllTerritories : public terrIterator {
  public:
    territory* next(int* cursor, player* p) override;
};
class tiMyTerritories : public terrIterator {
  public:
    territory* next(int* cursor, player* p) override;
};
class tiNotMyTerritories : public terrIterator {
  public:
    territory* next(int* cursor, player* p) override;
};
class tiUnownedTerritories : public terrIterator {
  public:
    territory* next(int* cursor, player* p) override;
};
class tiNotMyOwnedTerritories : public terrIterator {
  public:
    territory* next(int* cursor, player* p) override;
};
class tiUseList : public terrIterator {
  public:
    territory* next(int* cursor, player* p) override;
    // Set by its user; not owned.
    territory** list = nullptr;
    int32_t count = 0;
};
