// The combat tests' world with ground under it: a 64-unit terrain map whose heights and attribute
// cells (land unless a test says otherwise) and region numbers the tests set, for the shared
// formation and its users.
#pragma once

#include "oxmap.h"
#include "shell/attributemap.h"
#include "world/formation.h"
#include "world/tests/combattestworld.h"

#include <cstring>
#include <memory>
#include <vector>

namespace formationtest {

constexpr int kSide = 64;

class groundWorld : public combattest::world {
  public:
    void SetUp() override {
        world::SetUp();
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(kSide, false));
        engine.map = map.get();
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kSide;
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        savedCells = attributeMap::cells;
        savedSide = attributeMap::mapSide;
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
    }
    void TearDown() override {
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        attributeMap::cells = savedCells;
        attributeMap::mapSide = savedSide;
        engine.map = nullptr;
        world::TearDown();
    }

    void setCell(int x, int z, uint32_t word) { cells[size_t(x + kSide * z)] = word; }
    void setRegion(int x, int z, uint16_t region) {
        attributeMap::zoneGrid[x * attributeMap::kGridSide + z] = region;
    }
    // Every map corner of the cell gets the height (so the cell's ground is flat at h).
    void setHeightAround(int x, int z, float h) {
        for (int cz = z; cz <= z + 1; ++cz)
            for (int cx = x; cx <= x + 1; ++cx)
                map->setHeight(cx, cz, h);
    }

    std::unique_ptr<oxCMap> map;
    std::vector<uint32_t> cells;
    uint32_t* savedCells = nullptr;
    int32_t savedSide = 0;
};

} // namespace formationtest
