// aiReconManager: the computer players' map survey. Declared here as far as the shell uses it;
// its code comes with the computer players.
#pragma once

#include "world/objpos.h"

#include "oxlist.h"

#include <cstdint>

class sob;
class terrFlag;

// ---- Used by the battalion orders ----
// One sighting of the recon manager.
struct reconDataStruct {
    int32_t type = 0;
    int32_t handle = 0;
    objpos position;
};
// ---- End of the battalion orders' block ----

class aiReconManager {
  public:
    // Measures the map once per level, after the territories are set up.
    static void evaluateMap();
    // ---- What the mobile units use (declared ahead of the manager's code) ----
    // A scout arrived where it was sent.
    void recordUnitLost(sob* unit);
    // A dying unit's last look around.
    void scanAround(sob* unit);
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
    // Records a radar as a planned radar site.
    void addRadarSite(uint32_t handle, const objpos& position);
    // ---- What the radar uses (declared ahead of the manager's code) ----
    // A radar of the player stands / went.
    void radarBuilt(uint32_t handle, const objpos& position);
    void radarDestroyed(uint32_t handle);
};
