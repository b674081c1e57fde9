// aiReconManager: the computer players' map survey. Declared here as far as the shell uses it;
// its code comes with the computer players.
#pragma once

class aiReconManager {
  public:
    // Measures the map once per level, after the territories are set up.
    static void evaluateMap();
};
