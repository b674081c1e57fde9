// The computer players' AI as the game root drives it: made on the first running frame, run
// once a frame while the AI is enabled, deleted with the players. Declared here as far as the
// shell uses it; its code comes with the computer player AI.
#pragma once

#include <cstdint>

class aiReconManager;
class aiSkirmishManager;
class objpos;
class player;
class sob;
class terrFlag;

class aiResourceManager {
  public:
    explicit aiResourceManager(player* owner);
    ~aiResourceManager();
    void resetTable();
    void process();
    // The table drops one pending request (a queued build order of the player carries it).
    void cancelBuildRequest(int32_t table, int32_t request);
    // ---- What the mobile units use (declared ahead of the manager's code) ----
    // The player asked for the flag to be taken; a unit took it.
    bool isFlagCaptureRequested(terrFlag* flag);
    void cancelFlagCapture(terrFlag* flag);
    // A construction robot no battalion took.
    void noteUnitLost();
    // ---- End of what the mobile units use ----
    // ---- What the territory flags use (declared ahead of the manager's code) ----
    // A flag upgrade the manager ordered has completed.
    void flagUpgradeDone(terrFlag* flag);
    // ---- End of what the territory flags use ----
    // ---- Used by the buildings (declared ahead of the manager's code) ----
    // A factory of the building class is complete (or gone): unit types of its class stop
    // waiting; true when no factory of the kind the units wait for is left.
    bool factoryAvailable(int32_t buildingClass);
    // Clears the waiting-for-factory marks.
    void clearUnitsWaiting(int32_t techLevel);
    // One upgrade of the building type is done; the manager then refreshes its tables.
    void upgradeDone(int32_t type);
    void refreshTables();
    // ---- End of the buildings ----
    // ---- Used by the manufacture (declared ahead of the manager's code) ----
    // One unit of the type was built.
    void unitBuilt(int32_t type);
    // ---- End of the manufacture ----

  private:
    player* owner_ = nullptr;
};

class aiBoltOnManagerManager {
  public:
    aiBoltOnManagerManager();
    ~aiBoltOnManagerManager();
    // Adds a bolt-on manager of a type (21 recon, 22 transport, 23 skirmish).
    void addBoltOn(int32_t type, int32_t period, int32_t key);
    // Sets a parameter of the bolt-on of the type.
    void setParameter(int32_t type, int32_t index, int32_t value);
    void process(player* owner);
    // ---- What the mobile units use (declared ahead of the managers' code) ----
    // The recon manager (bolt-on type 21); null when the player has none.
    aiReconManager* getReconManager();
    // ---- End of what the mobile units use ----
    // ---- Used by the battalion orders ----
    // The skirmish manager (bolt-on type 23); null when the player has none.
    aiSkirmishManager* getSkirmishManager();
    // ---- End of the battalion orders' block ----
};

// ---- Used by the battalion orders ----
// The computer player's skirmish manager, as far as the units report to it.
class aiSkirmishManager {
  public:
    // An attack alert at the position: 1 on the command centre, 2 on another building, 3 from a
    // unit on an AI action.
    void reportAttack(const objpos& where, int32_t alert);
};
// ---- End of the battalion orders' block ----

class aiRequestManager {
  public:
    void process();
};

class aiActionEngine {
  public:
    void process();
};

// A computer player's unit pool.
class nullBattalion {
  public:
    explicit nullBattalion(player* owner);
    ~nullBattalion();
};

// ---- Used by the command objects' destruction ----
// The computer player's transport manager drops the handle from every request (nothing for
// other players).
void removeFromTransportRequests(player* owner, int32_t handle);

// ---- Used by the vehicles ----
// The computer player's transport manager (its bolt-on of type 22).
class cargoVehicle;
class aiTransportManager {
  public:
    // The unit no longer waits for or rides with the manager's transports.
    void removePassenger(int32_t handle);
    // ---- Used by the damage reactions ----
    // The unit of the handle wants a ride from one point to another: true when a transport
    // will come.
    bool requestTransport(uint32_t unit, const objpos& from, const objpos& to);
    // The unit wants to reach the target (either may be null) through the owner's teleporter
    // toward the destination: true when it is sent.
    bool tryTeleport(const objpos& destination, sob* unit, sob* target);
    // ---- End of the damage reactions' block ----
    // ---- Used by the cargo holders ----
    // The transport of the handle waits for the all-clear.
    void vehicleAwaitingAllClear(int32_t handle);
    // The transport is gone.
    void vehicleDestroyed(cargoVehicle* vehicle);
    // ---- End of the cargo holders ----
    // ---- Used by the bridges ----
    // The bridge of the handle stands again: every open request whose two ends a ground path
    // now joins is closed.
    void dropRequestsWithPath(int32_t bridgeHandle);
    // ---- End of the bridges ----
};
// The owner's transport manager; null for a player without one.
aiTransportManager* findTransportManager(player* owner);
// ---- End of the vehicles' block ----

// The unit-type effectiveness matrix, built at game start.
void buildEffectivenessMatrix();
// ---- Used by the buildings and the robots ----
// The row average of the effectiveness matrix for the type.
float getTypeEffectivenessAverage(int32_t type);
// ---- End of the buildings and the robots ----
// The strength of the enemy command objects within 10 units of the position over that of the
// local player's selection (each by its type's average effectiveness and its health); 0 for an
// empty selection.
float getSelectionThreatRatio(const objpos& position);

// The computer players' frame counter, raised once per running AI pass, and its companion.
extern int32_t aiFrameCounter;
extern int32_t aiFrameCompanion;
