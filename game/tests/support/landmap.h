// Ground for tests whose code searches a free spot: an attribute map of one word everywhere
// (land by default) that gives the previous map back when it goes, and the spiral of candidate
// spots that a search without a target walks, written out from its rule for the expectations.
#pragma once

#include "shell/attributemap.h"
#include "world/objpos.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace jxtest {

class landMap {
  public:
    // The map's extent is the engine's: the fixture sets its grid to at least the side.
    explicit landMap(int side = 256, uint32_t word = attributeMap::kLand)
        : cells(size_t(side) * size_t(side), word), savedCells(attributeMap::cells),
          savedSide(attributeMap::mapSide), side(side) {
        attributeMap::cells = cells.data();
        attributeMap::mapSide = side;
    }
    ~landMap() {
        attributeMap::cells = savedCells;
        attributeMap::mapSide = savedSide;
    }
    landMap(const landMap&) = delete;
    landMap& operator=(const landMap&) = delete;

    void set(int x, int z, uint32_t word) { cells[size_t(x) + size_t(side) * size_t(z)] = word; }
    void fill(uint32_t word) { cells.assign(cells.size(), word); }

  private:
    std::vector<uint32_t> cells;
    uint32_t* savedCells;
    int32_t savedSide;
    int side;
};

// The k-th candidate of a free-spot search around the position without a target: its first
// heading a0 (the draw), its radius r0 + 0.2 k, its heading a0 + 55 k degrees.
inline objpos spiralSpot(const objpos& at, float a0, float r0, int k) {
    const double r = double(r0) + 0.2 * k;
    const double a = (double(a0) + 55.0 * k) * 3.14159265358979323846 / 180.0;
    return objpos(at.x + float(r * std::sin(a)), at.y, at.z + float(r * std::cos(a)));
}

} // namespace jxtest
