// attributeMap: the level's grid of per-cell ground attributes (one 32-bit word per map cell:
// land, water, bridge, height level, blocked) with its 16-bit secondary grid (slope units and a
// marker bit). Declared here as far as the world objects use it; its code comes with the level
// attribute map.
#pragma once

#include <cstdint>

class attributeMap {
  public:
    static constexpr int kMaxSide = 256;

    // The cell word; 0x80000000 for x or z outside 0..255.
    uint32_t getCell(int x, int z);
    // The secondary word of the cell (low byte the slope units); 0 outside 0..255.
    uint16_t getSecondary(int x, int z);
    // Cells per side of the level's map (128 or 256).
    int getSide();
};

// The game's one attribute map.
extern attributeMap theAttributeMap;
