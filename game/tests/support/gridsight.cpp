#include "tests/support/gridsight.h"

#include "shell/attributemap.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "oxlockstep.h"

namespace jxtest {

namespace {

int cell(float v) {
    return int(std::trunc(v));
}

bool high(int x, int z) {
    return (attributeMap::getCell(x, z) & 0x10000000u) != 0;
}

} // namespace

highGround::highGround()
    : cells(256 * 256, 0u), savedCells(attributeMap::cells), savedSide(attributeMap::mapSide) {
    attributeMap::cells = cells.data();
    attributeMap::mapSide = 256;
}

highGround::~highGround() {
    attributeMap::cells = savedCells;
    attributeMap::mapSide = savedSide;
}

void highGround::raise(int x, int z) {
    cells[size_t(z) * 256 + size_t(x)] |= 0x10000000u;
}

void highGround::lower(int x, int z) {
    cells[size_t(z) * 256 + size_t(x)] &= ~0x10000000u;
}

std::vector<std::pair<int, int>> gridSightCells(float ax, float az, float bx, float bz) {
    const int sx = cell(ax), sz = cell(az), tx = cell(bx), tz = cell(bz);
    const int dx = tx - sx, dz = tz - sz;
    const bool alongX = std::abs(dx) >= std::abs(dz);
    const int n = alongX ? std::abs(dx) : std::abs(dz);
    std::vector<std::pair<int, int>> cells;
    if (n == 0)
        return cells;
    // Each step adds the same truncated 16.16 slope; the other coordinate is its floor.
    const int64_t slope = int64_t(alongX ? dz : dx) * 65536 / n;
    for (int i = 0; i < n; ++i) {
        const int side = int(std::floor(double(slope) * i / 65536.0));
        if (alongX)
            cells.emplace_back(sx + (dx > 0 ? i : -i), sz + side);
        else
            cells.emplace_back(sx + side, sz + (dz > 0 ? i : -i));
    }
    return cells;
}

bool gridSees(float ax, float az, float bx, float bz) {
    const std::vector<std::pair<int, int>> cells = gridSightCells(ax, az, bx, bz);
    if (cells.empty())
        return true;
    const bool fromHigh = high(cell(ax), cell(az));
    const bool toHigh = high(cell(bx), cell(bz));
    // The heights along the line as a run of changes.
    int changes = 0;
    bool anyHigh = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        const bool h = high(cells[i].first, cells[i].second);
        anyHigh = anyHigh || h;
        if (i > 0 && h != high(cells[i - 1].first, cells[i - 1].second))
            ++changes;
    }
    if (fromHigh && toHigh)
        return true;
    if (!fromHigh && !toHigh)
        return !anyHigh;
    // Low to high: low cells, then high ones (the start cell is low). High to low: high, then
    // low (the start cell is high). Either way at most one change.
    return changes <= 1;
}

} // namespace jxtest
