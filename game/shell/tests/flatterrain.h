// A flat dry terrain under an engine front object of the test's own, as the level scene leaves
// it for the level script's game reader (which builds the attribute map from it).
#pragma once

#include "oxmap.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"

#include <gtest/gtest.h>

#include <memory>

namespace jxtest {

struct FlatTerrain {
    // grid x grid cells at height 10, the engine made the game's (none for 0).
    void make(int grid) {
        the3dEngine = nullptr;
        map.reset();
        if (grid == 0)
            return;
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(grid, false));
        map->setHeightScale(0.25f);
        engine.map = map.get();
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = grid;
        engine.mapScale = oxCVector3d(1.0f, 1.0f, 1.0f);
        engine.waterHeight = -100.0f;
        for (int z = 0; z <= grid; ++z) {
            for (int x = 0; x <= grid; ++x) {
                map->setHeight(x, z, 10.0f);
                map->setPointWater(x, z, false);
            }
        }
        the3dEngine = &engine;
    }
    ~FlatTerrain() {
        if (the3dEngine == &engine)
            the3dEngine = nullptr;
        attributeMap::clear();
    }

    C3dEngine engine;
    std::unique_ptr<oxCMap> map;
};

} // namespace jxtest
