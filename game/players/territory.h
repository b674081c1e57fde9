// territory: one rectangle of the map that belongs to whoever owns its flag, the global table of
// territories and their iterators: set up by the level, re-scanned one at a time while a game
// runs, deleted at its end. Declared here as far as the shell uses them; their code comes with
// the players.
#pragma once

#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>

class player;
class terrFlag;

class territory : public poCPersistence {
  public:
    // A new flag for the box, owned by player 0, as home and current flag; registered in the
    // table without an owner slot.
    territory(const objpos& min, const objpos& max);
    ~territory() override;
    void serialize(poCArchive& archive, bool loading) override;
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

    // ---- What the mobile units use (declared ahead of the territories' code) ----
    // The territory goes to the player (reason 9: a flag taken), announced when asked.
    void changeOwner(player* newOwner, int reason, bool announce);
    // No capture of the territory is under way.
    bool isCaptureComplete();
    // ---- End of what the mobile units use ----

    objpos boxMin;
    objpos boxMax;
    // The owner of the territory is the owner of its current flag.
    terrFlag* currentFlag = nullptr;
    terrFlag* homeFlag = nullptr;
    // Byte 0 spare; 1..4 the edges low z, high x, high z, low x: 1 draws a border there.
    uint8_t borderFlags[5] = {0, 1, 1, 1, 1};
    int32_t priority = 3;
    char* name = nullptr;
    // The terrain map's registration: edge bits (-1 until registered), index in the map's
    // territory list, the team last sent.
    int32_t edgeBits = -1;
    int32_t mapIndex = 0;
    int32_t mapTeam = 0;
};

constexpr int MAX_TERRITORIES = 256;
// Entries 0 .. numTerritories + numJoinedTerritories - 1 are in use; a deleted one is null.
extern territory* territories[MAX_TERRITORIES];
extern int32_t numTerritories;
extern int32_t numJoinedTerritories;
// Set at every level load: territory borders are drawn on the terrain map.
extern int32_t showTerritories;
// The credits of held territories for one frame.
void payTerritoryIncome();

class terrIterator {
  public:
    static void createAll();
};
