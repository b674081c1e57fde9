// The building placement grid that the pointer shows while a building is being placed: where it
// lies and the colour of each cell. The construction robot fills it; the front end draws it and
// the pointer books a placed site's decal over it.
#pragma once

#include <cstdint>

struct placementGridState {
    bool show = false;
    // The corner of cell (0, 0) in map x and z.
    float originX = 0.0f;
    float originZ = 0.0f;
    int32_t rows = 0;
    int32_t columns = 0;
    float spacing = 1.0f;
    // One RGBA colour (red first) per cell, rows x columns, row by row.
    uint8_t* colours = nullptr;
};

extern placementGridState placementGrid;

// The grid becomes columns x rows cells (each at least 1), every colour byte 0xFF, in storage the
// grid keeps; where and whether it shows is left as it was.
void sizePlacementGrid(int32_t columns, int32_t rows);
