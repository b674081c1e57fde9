// aiReconManager: the computer players' map survey. Declared here as far as the shell uses it;
// its code comes with the computer players.
#pragma once

#include "ai/aimanagers.h"

#include <cstdint>

class objpos;

class aiReconManager : public aiBoltOnManager {
  public:
    // Records a radar as a planned radar site.
    void addRadarSite(uint32_t handle, const objpos& position);
    // Measures the map once per level, after the territories are set up.
    static void evaluateMap();
};
