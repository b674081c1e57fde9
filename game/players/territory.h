// The territories of a level and their iterators: set up by the level, re-scanned one at a time
// while a game runs, deleted at its end. Declared here as far as the shell uses them; their code
// comes with the players.
#pragma once

class territory {
  public:
    // Whether the level script defined territories.
    static bool levelHasTerritories();
    // Lays out a default grid of n x n territories.
    static void resetToGrid(int n);
    // Owners and flags of every territory.
    static void setUpOwnersAndFlags();
    static void linkNeighbours();
    static void linkJoinedParts();
    // Every territory's flag updates its look.
    static void updateAllFlags();
    // Re-scans one territory whenever its 200 ms timer ticks.
    static void rescanNext();
    // Every territory with its flag / every territory iterator.
    static void deleteAll();
};

class terrIterator {
  public:
    static void createAll();
};
