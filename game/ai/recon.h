// aiReconManager: the computer players' map survey. Declared here as far as the shell uses it;
// its code comes with the computer players.
#pragma once

#include <cstdint>

class objpos;
class sob;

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
    // ---- What the territories use ----
    // Records a radar as a planned radar site.
    void addRadarSite(uint32_t handle, const objpos& position);
};
