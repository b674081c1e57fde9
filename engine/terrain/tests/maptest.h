// What the terrain tests share: a map whose protected state the tests read, a node with a box of
// its own, random terrain, and the fixture with the recording context as the active context.
#pragma once

#include "oxcamera.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "recordingviewport.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace maptest {

// A map whose grid is made without terrain files, with its protected state readable.
class TestMap : public oxCMap {
  public:
    TestMap() = default;
    explicit TestMap(int n) { setGridDim(n, false); }

    using oxCMap::calculateLayering;
    using oxCMap::evaluate_d2;
    using oxCMap::get_interpolated_height;
    using oxCMap::get_interpolated_normal;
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

    // The frame.
    using oxCMap::FrameVertex;
    int frameVertexCount() const { return vertex_count; }
    const FrameVertex& frameVertex(int i) const { return frame_vertices[size_t(i)]; }
    float desiredRes() const { return desired_res; }
    float distanceFactor() const { return distance_factor; }
    const oxCMatrix4d& landMatrix() const { return land_matrix; }
    struct StoredFan {
        int position;
        uint16_t mask;
        std::vector<uint16_t> indices;
    };
    // The fan store in order, up to its terminating 0.
    std::vector<StoredFan> storedFans() const {
        std::vector<StoredFan> out;
        const uint16_t* s = fan_store.get();
        for (int at = 0; s[at] != 0; at += s[at] + 2)
            out.push_back({at, s[at + 1], std::vector<uint16_t>(s + at + 2, s + at + 2 + s[at])});
        return out;
    }
    // The store position of the fan that coverage entry (i, j) refers to, or -1.
    int coverageAt(int i, int j) const {
        return coverage[size_t(j) * size_t(grid_dim / 2) + size_t(i)] - 1;
    }
    bool anyCoverage() const {
        for (int j = 0; j < grid_dim / 2; ++j)
            for (int i = 0; i < grid_dim / 2; ++i)
                if (coverageAt(i, j) >= 0)
                    return true;
        return false;
    }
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

// A scene with a selected camera and a map, and the recording context opened with a viewport as
// the scene render sets it up before it draws the terrain: the camera's projection and view,
// the world matrix the identity.
class FrameTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        rc->open(nullptr, 640, 480, 3, true, 640, 480);
        viewport = static_cast<oxtest::RecordingViewport*>(rc->createViewport(oxCName("main")));
        rc->selectViewport(viewport);
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        camera->rename(oxCName("camera"));
        camera->setFarZ(2000.0f); // the whole map in depth from anywhere the tests look
        scene->addChild(camera);
        scene->selectCamera(camera);
    }
    void TearDown() override {
        scene.reset();
        MapTest::TearDown();
    }

    // A map of n made part of the scene.
    TestMap* addMap(int n) {
        TestMap* m = new TestMap(n);
        m->rename(oxCName("terrain"));
        scene->addChild(m);
        return m;
    }

    // A 16 map at 20 units with a basin at 4 units under water level 10 in its middle, the
    // second land texture on its right half, and land and water textures.
    TestMap* pond() {
        TestMap* map = addMap(16);
        for (int z = 0; z <= 16; ++z) {
            for (int x = 0; x <= 16; ++x) {
                const bool basin = x >= 5 && x <= 11 && z >= 5 && z <= 11;
                map->setPointHeight(x, z, basin ? 4 : 20);
                map->setPointWater(x, z, basin);
                map->setPointBlend(OX_MAP_LAYER_LAND2, x, z, x >= 8 ? 255 : 0);
            }
        }
        map->setWaterHeight(10);
        for (const char* file : {"grass.tga", "rock.tga", "water.tga"}) {
            oxCTexture* t = scene->createTexture();
            t->getName().setString(file);
            t->setFilename(file);
            scene->addTexture(t);
        }
        map->setTexture(OX_MAP_LAYER_LAND, scene->getTexture(0));
        map->setTexture(OX_MAP_LAYER_LAND2, scene->getTexture(1));
        map->setTexture(OX_MAP_LAYER_WATER, scene->getTexture(2));
        map->update();
        look(oxCVector3d(8.0f, 20.0f, -8.0f), 45.0f);
        return map;
    }

    // The camera at eye, turned down by pitch and about the vertical by yaw (degrees); the
    // viewport takes its view.
    void look(const oxCVector3d& eye, float pitch, float yaw = 0.0f) {
        camera->setTranslation(eye, OX_TRANSFORM_SET);
        camera->setRotation(oxCVector3d(pitch, yaw, 0.0f), OX_TRANSFORM_SET);
        camera->copyToViewport(viewport);
        viewport->setViewMatrix(camera->getGlobalInverse());
        viewport->resetWorldMatrix();
    }

    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
    oxtest::RecordingViewport* viewport = nullptr;
};

} // namespace maptest
