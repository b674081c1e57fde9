// CZoneList: the zones and named positions of a level (level block 50). Declared here as far as
// the shell uses it; its code comes with the players.
#pragma once

#include <cstdint>

class oxCScene;
class oxCScript;

class CZoneList {
  public:
    CZoneList(oxCScene* scene, int mode);
    ~CZoneList();
    void clear();
    // Reads the block after symbol 50; false on a malformed block.
    bool readScript(oxCScript* script);
    int32_t getPositionCount() const;
    // The name and place of position zone i (0 <= i < getPositionCount()).
    const char* getPositionName(int32_t i) const;
    float getPositionX(int32_t i) const;
    float getPositionZ(int32_t i) const;

    // ---- Used by the command objects' destruction ----
    // The first zone containing the ground position counts a loss at the entry (owner colour
    // index x 70 + type) of its loss table.
    void countLoss(float x, float z, int32_t entry);
};

// The game's zone list (made at start-up); null while there is none.
extern CZoneList* theZoneList;
