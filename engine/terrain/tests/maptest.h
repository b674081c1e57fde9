// What the terrain tests share: a map whose protected state the tests read, a node with a box of
// its own, random terrain, and the fixture with the recording context as the active context.
#pragma once

#include "oxmap.h"
#include "oxscene.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace maptest {

// A map whose grid is made without terrain files, with its protected state readable.
class TestMap : public oxCMap {
  public:
    TestMap() = default;
    explicit TestMap(int n) { setGridDim(n, false); }

    using oxCMap::calculateLayering;
    using oxCMap::evaluate_d2;
    using oxCMap::get_interpolated_height;
    using oxCMap::update_lighting;
    using oxCMap::update_normals;
    using oxCMap::update_point_lighting;

    int lightingStamp() const { return lighting_stamp; }
    void setLightingStamp(int v) { lighting_stamp = v; }
    void setWaterLevel(float mapUnits) { water_level = mapUnits; }
    int sectorsPerSide() const { return sectors_per_side; }
    bool sectorMarked(int i, int j) const {
        return sector_marks && sector_marks[size_t(i + j * sectors_per_side)] != 0;
    }
    int markedSectorCount() const {
        int n = 0;
        for (int j = 0; j < sectors_per_side; ++j)
            for (int i = 0; i < sectors_per_side; ++i)
                n += sectorMarked(i, j) ? 1 : 0;
        return n;
    }
    bool territoriesDrawn() const { return territories_drawn; }
    const oxMapTerritory& territory(int i) const { return *territories[i]; }
    int editCursorCount() const { return edit_cursors.count; }
    const oxMapEditCursor& editCursor(int i) const { return *edit_cursors[i]; }
    oxCImage* markerImage(int m) const { return marker_images[m]; }
    float noiseAt(int table, int x, int z) const { return noise[table][x][z]; }
    uint32_t visibilityWord() const { return layer_visibility; }
    bool hasFanStore() const { return fan_store != nullptr; }
};

// A node with a box of its own geometry.
class BoxNode : public oxCNode {
  public:
    explicit BoxNode(const oxCBox3d& b, const char* n = "box") : box(b) { name.setString(n); }
    ~BoxNode() override { deleteChildren(); }
    const oxCBox3d& getOwnBoundingBox() override {
        if (!own_bounds_valid) {
            own_bounds = box;
            own_bounds_valid = true;
        }
        return own_bounds;
    }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_OBJECT; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "object"; }
    void render(oxCRenderContext*) override {}
    void update() override { updateChildren(); }
    oxCBox3d box;
};

// A tiny node standing at p.
inline BoxNode* pointAt(const oxCVector3d& p, const char* n = "p") {
    BoxNode* b = new BoxNode(oxCBox3d(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f), n);
    b->setTranslation(p, OX_TRANSFORM_SET);
    return b;
}

// Random integer heights 0..top (in height units) on every point.
inline void randomHeights(oxCMap& map, std::mt19937& rng, int top) {
    std::uniform_int_distribution<int> h(0, top);
    const int n = map.getGridDim();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            map.setHeight(x, z, float(h(rng)) * map.getHeightScale());
}

// Hills and a basin: a smooth generated terrain of heights 0..200 units, for the pictures.
inline void rollingHills(oxCMap& map) {
    const int n = map.getGridDim();
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) {
            const float u = float(x) / float(n) * 6.2831853f;
            const float v = float(z) / float(n) * 6.2831853f;
            const float h = 100.0f + 60.0f * std::sin(u * 1.5f) * std::cos(v) +
                            40.0f * std::sin(v * 2.0f + u * 0.5f);
            map.setPointHeight(x, z, int(h));
        }
    }
}

// The recording context as the engine's active render context, in a private working folder with
// the engine symbol header on the search path.
class MapTest : public oxtest::ResourceTest {
  protected:
    void TearDown() override {
        oxCMap::detailsOn = true;
        oxCAnimator::setTime(0.0f, true);
        oxtest::ResourceTest::TearDown();
    }
};

} // namespace maptest
