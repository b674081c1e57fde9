// aiResourceManager: a computer player's one entry point for wishes (build units or buildings,
// repair, upgrade, capture a flag) and for the news that ends a wish (finished, failed, a
// factory available). It keeps the wishes in its resource tables, refuses object types above
// the game's maximum tech level and once a frame lets the tables turn one wish into a request.
// Made at level start for every computer player; it makes the player's request manager.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;
class mainResourceTable;
class objpos;
class oxCRenderContext;
class player;
class resourceTable;
class terrFlag;
class territory;

class aiResourceManager : public poCPersistence {
  public:
    static constexpr int32_t kDebugPages = 7;

    // For the archive's factory only.
    aiResourceManager();
    explicit aiResourceManager(player* owner);
    ~aiResourceManager() override;
    aiResourceManager(const aiResourceManager&) = delete;
    aiResourceManager& operator=(const aiResourceManager&) = delete;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- upkeep ----
    // At level start: the shared count of free construction robots and every pending count 0.
    void resetTable();
    // Once a frame: at most one new request.
    void process();
    // A construction robot that no battalion took.
    void noteUnitLost();

    // ---- wishes ----
    // Units 1..31 to the unit table, buildings 32..70 at the command centre; false for a type
    // above the tech limit or outside both.
    bool requestBuildObject(int32_t type, int32_t count);
    void requestBuildUnit(int32_t type, int32_t count);
    // A unit the player makes already counts as wanted and requested.
    void noteUnitInProduction(int32_t type);
    // At the command centre (nothing without a live one); near a unit (null: the map's middle);
    // in a territory; at a position.
    void requestBuildBuilding(int32_t type, int32_t count);
    void requestBuildBuilding(int32_t type, int32_t count, commandObj* near);
    void requestBuildBuilding(int32_t type, int32_t count, territory* where);
    void requestBuildBuilding(int32_t type, int32_t count, const objpos& position,
                              bool alternative);
    // A building the player placed through the pointer: wanted and requested at once.
    void noteBuildingOrdered(int32_t type);
    void requestRepair(int32_t table, int32_t count, commandObj* building);
    void requestUpgrade(int32_t type);
    void noteUpgradeStarted(int32_t type);
    void upgradeDone(int32_t type);
    void requestFlagUpgrade(terrFlag* flag);
    void flagUpgradeDone(terrFlag* flag);
    int32_t getTerritoryUpgrades(terrFlag* flag);
    void requestCaptureFlag(terrFlag* flag, int32_t parameter);
    void noteFlagCaptureOrdered(terrFlag* flag);
    void withdrawFlagCapture(terrFlag* flag);
    // A unit ended its path at the flag.
    void cancelFlagCapture(terrFlag* flag);
    bool isFlagCaptureRequested(terrFlag* flag);
    int32_t getCapturesWanted();

    // ---- news about wishes ----
    // One unit of the type was built.
    void unitBuilt(int32_t type);
    void objectBuiltForBuilder(int32_t table, int32_t type, int32_t unitHandle);
    void objectBuiltForTerritory(int32_t table, int32_t type, territory* where);
    void objectBuiltAtPosition(int32_t table, int32_t type, const objpos& position);
    void withdrawBuildingForBuilder(int32_t table, int32_t type, int32_t unitHandle);
    void withdrawBuildingForTerritory(int32_t table, int32_t type, territory* where);
    void withdrawBuildingAtPosition(int32_t table, int32_t type, const objpos& position);
    // A request of the table for the type failed: it is open again.
    void cancelBuildRequest(int32_t table, int32_t type);
    void requeueForBuilder(int32_t table, int32_t type, int32_t unitHandle);
    void requeueForTerritory(int32_t table, int32_t type, territory* where);
    void requeueAtPosition(int32_t table, int32_t type, const objpos& position);
    void noteWaiting(int32_t table, int32_t type);
    bool isClassWaiting(int32_t table, int32_t buildingClass);
    // A factory of the building class is complete: its units stop waiting. True when the class
    // is no factory class (no unit waits for it).
    bool factoryAvailable(int32_t buildingClass);
    void factoryLost(int32_t buildingClass);
    // The units' tech marks again for the tech level: cleared, then set for the types above it.
    void clearUnitsWaiting(int32_t techLevel);
    void markUnitsAboveTechLevel(int32_t level);
    void clearBuildingTechWaiting();
    void markBuildingsAboveTechLevel(int32_t level);
    // After an upgrade: the buildings' and upgrades' tech marks again for the player's level.
    void refreshTables();
    bool isCommandCentreUpgradeWanted();

    // ---- queries ----
    int32_t getUnitValue(int32_t type);
    int32_t getBuildingValue(int32_t type);
    int32_t getBuildingClassValue(int32_t buildingClass);
    int32_t countBuildingsInTerritory(int32_t type, territory* where);
    int32_t countBuildingsAtPosition(int32_t type, const objpos& position);
    int32_t getBuildingsWanted();

    // ---- the debug pages ----
    // 0 (none) to 6, wrapping.
    void nextDebugPage();
    int32_t getDebugPage() const { return debugPage; }
    // The current page on the active render context.
    void debugDraw();
    void debugDraw(oxCRenderContext* context);

    player* getPlayer() const { return owner; }
    mainResourceTable* getTables() const { return tables; }
    // The table of a number 1..5; null for another.
    resourceTable* table(int32_t number) const;

  private:
    resourceTable* buildingTable(int32_t number) const;
    // The type is within the game's maximum tech level; else the trace names the operation.
    bool techAllows(int32_t type, const char* refusal) const;
    // The player's live command centre; null without one.
    commandObj* commandCentre() const;
    void objectBuilt(int32_t table, int32_t type);
    void unblockWhenNeeded(int32_t type);

    int32_t debugPage = 0;
    mainResourceTable* tables = nullptr;
    player* owner = nullptr;
};
