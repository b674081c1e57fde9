// The placement grid of the construction cursor (see placement.h).
#include "ingame/placement.h"

#include <algorithm>
#include <vector>

#include "oxlockstep.h"

placementGridState placementGrid;

namespace {
std::vector<uint8_t>& gridColours() {
    static std::vector<uint8_t> colours;
    return colours;
}
} // namespace

void sizePlacementGrid(int32_t columns, int32_t rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    std::vector<uint8_t>& colours = gridColours();
    colours.assign(size_t(columns) * size_t(rows) * 4, 0xFF);
    placementGrid.columns = columns;
    placementGrid.rows = rows;
    placementGrid.colours = colours.data();
}
