// aiReconManager (bolt-on type 21): a computer player's memory of what it has seen and its sense
// of which territories matter. It keeps sightings of enemy and neutral objects in an 8 x 8 grid
// over the map and forgets them after a while, remembers the enemy command centres it saw, ranks
// every territory from 1 (most important) to 5, plans up to six radar sites, keeps a recon
// battalion that scouts the least visited cells, and measures the map once per level.
#pragma once

#include "ai/aimanagers.h"
#include "world/objpos.h"

#include "oxlist.h"

#include <cstdint>
#include <functional>
#include <vector>

class commandObj;
class player;
class sob;
class terrFlag;

// ---- Used by the battalion orders ----
// One sighting of the recon manager: archived as 32 raw bytes (type, handle, a word of no
// meaning, x, y, z, owner, time; little-endian).
struct reconDataStruct {
    int32_t type = 0;
    int32_t handle = 0;
    objpos position;
    // The owner's player number (0: the neutral player).
    int32_t owner = 0;
    // Game time (ms) of the last sighting.
    uint32_t seenAt = 0;
};
// ---- End of the battalion orders' block ----

class aiReconManager : public aiBoltOnManager {
  public:
    static constexpr int32_t kCells = 8;
    static constexpr int32_t kMaxRadarSites = 6;
    static constexpr int32_t kRecordBytes = 32;
    static constexpr int32_t kSiteBytes = 24;
    // A unit and a building other than a command centre are forgotten after these.
    static constexpr uint32_t kUnitMemoryMs = 30000;
    static constexpr uint32_t kBuildingMemoryMs = 120000;
    // A scout goes only to a cell not visited for this long.
    static constexpr uint32_t kRevisitMs = 60000;

    struct radarSite {
        int32_t handle = 0;
        objpos position;
        bool requested = false;
    };
    struct cellVisit {
        int32_t visits = 0;
        uint32_t lastVisit = 0;
    };
    // The measure of the level's map (evaluateMap); per territory table entry the fractions.
    struct mapStatistics {
        int32_t totalCells = 0;
        float water = 0.0f;
        float usable = 0.0f;
        std::vector<float> territoryWater;
        std::vector<float> territoryUsable;
        std::vector<float> territoryFlat;
    };

    // For the archive's factory only.
    aiReconManager();
    explicit aiReconManager(aiBoltOnManagerManager* owner);
    // Deletes the sightings.
    ~aiReconManager() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Recon Manager"; }
    void restartTimer() override;
    // 0: keep a recon battalion; 1: plan radars; 2: the level's territory marks count.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    // Measures the map once per level, after the territories are set up.
    static void evaluateMap();
    static const mapStatistics& statistics() { return mapStats; }
    static float getTerritoryWaterFraction(int32_t index);
    static float getTerritoryUsableFraction(int32_t index);
    static float getTerritoryFlatFraction(int32_t index);

    // ---- What the mobile units use (declared ahead of the manager's code) ----
    // A scout reached the end of its path: a recon battalion member's cell counts a visit.
    void recordUnitLost(sob* unit);
    // Records what the scanner sees: a unit or a radar building (only its type, owner and
    // position count).
    void scanAround(commandObj* scanner);
    // ---- End of what the mobile units use ----
    // ---- Used by the battalion orders ----
    // The sightings within radius of the centre on the ground plane (buildings and flags only
    // withBuildings, neutral owners only withNeutral). The list is the manager's and is
    // overwritten by the next query.
    oxCList<reconDataStruct*>& findSightings(const objpos& centre, float radius, bool withBuildings,
                                             bool withNeutral);
    // The lowest priority number of the territory entries the flag's territory is made of; 5 for
    // none.
    int32_t getBestTerritoryPriority(terrFlag* flag);
    // ---- End of the battalion orders' block ----
    // ---- What the territories use ----
    // Records a radar as a planned radar site (nothing when the six are taken).
    void addRadarSite(uint32_t handle, const objpos& position);
    // ---- End of what the territories use ----
    // The same as findSightings for the box of a territory table entry.
    oxCList<reconDataStruct*>& findSightingsInTerritory(int32_t index, bool withBuildings,
                                                        bool withNeutral);
    bool hasSightingOfType(int32_t type, int32_t index);
    float getMeanTerritoryPriority(terrFlag* flag);
    // 5 outside the table.
    int32_t getTerritoryPriority(int32_t index) const;
    // A radar station stands at the place: the sites there take its handle.
    void radarBuilt(int32_t handle, const objpos& where);
    void radarDestroyed(int32_t handle);
    // The cell of a position: false outside the map box (and before the first run).
    bool cellOf(const objpos& position, int32_t& row, int32_t& column) const;
    // The sightings in the grid, counted.
    int32_t countSightings() const;
    // Whether sightingCount agrees with the grid (the checking build asks every frame).
    bool countsAgree() const { return countSightings() == sightingCount; }

    bool scouting = true;
    bool buildRadars = true;
    bool useTerritoryMarks = true;
    int32_t territoryPriority[256];
    bool radarsListed = false;
    radarSite radarSites[kMaxRadarSites];
    int32_t radarSiteCount = 0;
    int32_t nextRadarScan = 0;
    oxCList<reconDataStruct*> sightingGrid[kCells * kCells];
    cellVisit cellVisits[kCells * kCells];
    int32_t gridRows = kCells;
    int32_t gridColumns = kCells;
    float cellWidth = 1.0f;
    float cellDepth = 1.0f;
    int32_t sightingCount = 0;
    int32_t nextUnitScan[31] = {};
    int32_t enemyCommandCentre[9] = {};
    int32_t neutralUnitsSeen = 0;
    objpos neutralUnitsMean;

  private:
    // The sightings that pass the kind filters and the place test, in grid order, into the
    // result list.
    oxCList<reconDataStruct*>& collect(bool withBuildings, bool withNeutral,
                                       const std::function<bool(const reconDataStruct&)>& where);
    void recordSighting(commandObj* object);
    // Takes the record of the handle out of its cell; null when none.
    reconDataStruct* takeOut(int32_t handle);
    void expireSightings();
    void updateTerritoryPriorities(player* p);
    bool findNewRadarPosition(player* p);
    objpos chooseReconDestination(sob* member);
    // Radars (step 4 of a run): true when the run stops.
    bool planRadars(player* p);
    void scout(player* p);
    void scanRadars(player* p);
    void scanUnits(player* p);
    void deleteSightings();

    oxCList<reconDataStruct*> resultList;
    static mapStatistics mapStats;
};

// The player's recon manager's sighting count agrees with its grid (true without one): the
// checking build asks every frame and reports a disagreement through the game's error object.
bool checkReconCounts(player* p);
