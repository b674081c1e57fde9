// Territories: re-scanned one at a time while a game runs, deleted at its end. Declared here as
// far as the shell uses them; their code comes with the players.
#pragma once

class territory {
  public:
    // Re-scans one territory whenever its 200 ms timer ticks.
    static void rescanNext();
    // Every territory with its flag / every territory iterator.
    static void deleteAll();
};
