// attributeMap: the level's grid of per-cell ground attributes, its secondary grid and zones.
// Declared here as far as the level loader uses it; its code comes with the attribute map.
#pragma once

#include "oxbox.h"

#include <cstdint>

class attributeMap {
  public:
    // The secondary grid's marker (level block 142), above the slope units of the low byte.
    static constexpr uint32_t kMarkerBit = 0x100;

    // Builds every cell from the terrain; false when the terrain's side cannot be taken.
    bool buildFromTerrain();
    void buildZones();
    // The word becomes bits | (keep & old); 0 for x or z outside 0..255.
    uint32_t setCell(int32_t x, int32_t z, uint32_t bits, uint32_t keep);
    uint32_t getCell(int32_t x, int32_t z);
    void setSecondary(int32_t x, int32_t z, uint32_t bits, uint32_t keep);
    // Every cell to the route manager; from then on changes go there at once.
    void pushAll();

    int32_t levelWidth = 0;
    int32_t levelHeight = 0;
    // The playable rectangle in cells (the box's y is z).
    oxCBox2d playArea;
};

// The level's attribute map.
extern attributeMap theAttributeMap;
