// attributeMap: the level's grid of per-cell ground attributes (one 32-bit word per map cell:
// land, water, bridge, height level, blocked) with its 16-bit secondary grid (slope units and a
// marker bit), its zones and play area. Declared here as far as the world objects and the level
// loader use it; its code comes with the level attribute map.
#pragma once

#include "oxbox.h"

#include <cstdint>

class attributeMap {
  public:
    static constexpr int kMaxSide = 256;
    // The secondary grid's marker (level block 142), above the slope units of the low byte.
    static constexpr uint32_t kMarkerBit = 0x100;

    // Builds every cell from the terrain; false when the terrain's side cannot be taken.
    bool buildFromTerrain();
    void buildZones();
    // The word becomes bits | (keep & old); 0 for x or z outside 0..255.
    uint32_t setCell(int32_t x, int32_t z, uint32_t bits, uint32_t keep);
    // The cell word; 0x80000000 for x or z outside 0..255.
    uint32_t getCell(int x, int z);
    void setSecondary(int32_t x, int32_t z, uint32_t bits, uint32_t keep);
    // The secondary word of the cell (low byte the slope units); 0 outside 0..255.
    uint16_t getSecondary(int x, int z);
    // Cells per side of the level's map (128 or 256).
    int getSide();
    // Every cell to the route manager; from then on changes go there at once.
    void pushAll();

    int32_t levelWidth = 0;
    int32_t levelHeight = 0;
    // The playable rectangle in cells (the box's y is z).
    oxCBox2d playArea;
};

// The game's one attribute map.
extern attributeMap theAttributeMap;
