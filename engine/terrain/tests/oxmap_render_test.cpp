// oxCMap's render passes, read from the recording context's call log: a whole frame in the order
// the scene render without reflection calls them, each layer pass with its material and fans,
// the overlays' lift onto the fog surface, reflective water with and without clip planes,
// wireframe, the reflection, the edit cursors, the debug views, and frames that do not begin
// (hidden map, no grid, map out of view), in which every pass draws nothing.
#include "maptest.h"

#include "oximage.h"
#include "oxtexture.h"
#include "recordingimage.h"
#include "recordingmaterial.h"
#include "recordingvertexbuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using maptest::FrameTest;
using maptest::TestMap;
using oxtest::RecordingMaterial;

namespace {

// A node that counts its renders.
class CountingNode : public maptest::BoxNode {
  public:
    CountingNode() : BoxNode(oxCBox3d(0, 0, 0, 1, 1, 1), "counter") {}
    // Nothing is drawn here, so adding this node to a map leaves the call log to the map's own
    // passes and only the counter shows that it was visited.
    void render(oxCRenderContext*) override { ++renders; }
    int renders = 0;
};

// The cast is unchecked. It holds only while the material's device material is a
// RecordingMaterial, as it is under the recording context these tests draw through. The result is
// a reference into that material, so a later selection can change what it reads.
const RecordingMaterial::State& stateOf(oxCMaterial* m) {
    return static_cast<RecordingMaterial*>(m->getDeviceMaterial())->state();
}

// Tests take a mark from the log's size, run a pass, and look at what was added after it. The
// recording context, the scene, the viewport and the pond map come from FrameTest.
class MapPasses : public FrameTest {
  protected:
    // The calls of the log since the mark.
    std::vector<oxtest::Call> since(size_t mark) const {
        // Returns copies, so the result stays usable while more calls are logged. The mark has to
        // come from the same uncleared log, because a mark beyond the log's end would make an
        // invalid range.
        const auto& all = rc->log().calls();
        return std::vector<oxtest::Call>(all.begin() + long(mark), all.end());
    }

    // The stored fans whose mask has any of the bits.
    static std::vector<std::vector<uint16_t>> fansWith(const TestMap& map, int bits) {
        // The bits are OR-ed layer masks: 1 and 2 for the two land layers, 4 for water, 8 for fog.
        // With bits 3, a fan of mask 1, 2 or 3 is taken once, and a fan of mask 4 is left out.
        // Stored order is kept, because the tests compare it with the drawn order.
        std::vector<std::vector<uint16_t>> out;
        for (const auto& f : map.storedFans())
            if (f.mask & bits)
                out.push_back(f.indices);
        return out;
    }

    // Every pass after a renderBegin, as the scene calls them.
    void allPasses(TestMap* map) {
        // The reflection comes last here, and no state is pushed or popped around the passes. That
        // is enough for frames that have not begun, where the only question is whether a pass logs
        // anything.
        map->renderLand();
        map->renderWater();
        map->renderDetails(rc);
        map->render(rc);
        map->renderShadows(rc);
        map->adjustForFogAndMarkers();
        map->renderFogAndMarkers();
        map->renderEnd(rc);
        map->renderDebugInfo();
        map->renderReflection(rc);
    }
};

} // namespace

TEST_F(MapPasses, AFrameInTheOrderOfTheSceneWithoutReflection) {
    TestMap* map = pond();
    CountingNode* child = new CountingNode;
    map->addChild(child);
    map->showLayer(OX_MAP_LAYER_FOG, true);
    map->showLayer(OX_MAP_LAYER_MARKERS, true);
    oxCTexture* decal = scene->getTexture(0);
    map->addDetail(OX_DETAIL_PERMANENT, decal, oxCVector3d(2, 0, 2), oxCVector3d(6, 0, 2),
                   oxCVector3d(2, 0, 6), 1.0f);
    map->addEditCursor(3, 3, 1);
    map->setDebugLevel(4);
    // The setup above may log calls of its own. Clearing here makes the draw list and the draw
    // indices used below count from the start of the frame.
    rc->log().clear();

    rc->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    // The shadow is recorded after renderBegin and before the shadow pass, inside the frame it
    // belongs to. The count of zero further down then shows that the frame used it up.
    map->recordShadow(decal, oxCVector3d(8, 0, 8), oxCVector3d(10, 0, 8), oxCVector3d(8, 0, 10),
                      nullptr, 1.0f, 0.0f);
    rc->setDepthMode(4);
    map->renderLand();
    map->renderWater();
    rc->popState();
    rc->setDepthMode(1);
    map->renderDetails(rc);
    // Triangles still pending are closed before the depth mode changes, so that details are not
    // drawn under the next pass's mode. The expected list accordingly has one triangle batch for
    // details and a separate one for shadows.
    rc->flushTriangles();
    rc->setDepthMode(4);
    map->render(rc);
    rc->setDepthMode(1);
    map->renderShadows(rc);
    rc->flushTriangles();
    rc->resetDepthBias();
    map->adjustForFogAndMarkers();
    rc->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    map->renderFogAndMarkers();
    map->renderEnd(rc);
    rc->flushTriangles();
    map->renderDebugInfo();
    rc->popState();

    EXPECT_EQ(rc->stateDepth(), 0);
    // A count of 1 shows that a single pass of the frame visits the children. If another pass
    // visited them too, the child would be drawn twice.
    EXPECT_EQ(child->renders, 1);
    EXPECT_EQ(map->getNumShadowRecords(), 0) << "shadows last one frame";
    // Land (two layers), water, fog and markers as fan batches; details, shadow and cursors as
    // triangle batches; the debug image last.
    std::vector<std::string> draws;
    // Only the closing call of a batch is kept, so a batch counts once however many fans or
    // triangles it holds.
    for (const auto& c : rc->log().calls())
        if (c.op == "endFans" || c.op == "endTriangles3d" || c.op == "drawImage")
            draws.push_back(c.op);
    EXPECT_EQ(draws, (std::vector<std::string>{"endFans", "endFans", "endFans", "endTriangles3d",
                                               "endTriangles3d", "endFans", "endFans",
                                               "endTriangles3d", "drawImage"}));
    const auto& batches = rc->fanBatches();
    ASSERT_EQ(batches.size(), 5u);
    // For the first four batches the index gives the layer bit: batch i holds the fans with bit 1
    // << i, so batch 2 is water with mask 4. A fan with mask 3 lies on both land layers and
    // appears in batches 0 and 1.
    EXPECT_EQ(batches[0].fans, fansWith(*map, 1));
    EXPECT_EQ(batches[1].fans, fansWith(*map, 2));
    EXPECT_EQ(batches[2].fans, fansWith(*map, 4));
    EXPECT_EQ(batches[3].fans, fansWith(*map, 8));
    EXPECT_EQ(batches[4].fans.size(), map->storedFans().size()) << "markers cover everything";
    EXPECT_FALSE(batches[2].fans.empty());
    EXPECT_TRUE(map->isWaterOnScreen());
    // Land at the land matrix; water flattened onto the water surface.
    const auto landDraws = rc->log().all("endFans");
    EXPECT_EQ(landDraws[0]->world, map->landMatrix());
    // With 0 as the height factor and the water level as the offset, a vertex at height h lands at
    // 0 * h + level. The water pass can therefore reuse the land's vertices, whatever their
    // heights.
    EXPECT_EQ(landDraws[2]->world.getElement(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(landDraws[2]->world.getElement(1, 3), map->getWaterLevel());
    // Index 3 is the fog because only fan batches are in this list: land, second land, water, fog,
    // markers. Details, shadows and cursors end with endTriangles3d and do not shift the index.
    EXPECT_EQ(landDraws[3]->depthMode, 1) << "fog over the land";
    EXPECT_TRUE(rc->log().problems().empty());
}

TEST_F(MapPasses, WithOnlyWaterVisibleTheLandPassDrawsNothing) {
    TestMap* map = pond();
    map->showLayer(OX_MAP_LAYER_LAND, false);
    map->showLayer(OX_MAP_LAYER_LAND2, false);
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    const size_t mark = rc->log().size();
    map->renderLand();
    // This counts over the whole log, so it also shows that renderBegin issues no fans itself. The
    // mark is not used here; it serves the last check, that the water pass did log something.
    EXPECT_EQ(rc->log().count("beginFans") + rc->log().count("addFan"), 0u);
    map->renderWater();
    ASSERT_EQ(rc->fanBatches().size(), 1u);
    EXPECT_EQ(rc->fanBatches()[0].fans, fansWith(*map, 4));
    // Equal counts mean that each stored fan carries the water bit. With both land layers hidden,
    // the frame keeps no fans that only land would have needed.
    EXPECT_EQ(rc->fanBatches()[0].fans.size(), map->storedFans().size());
    EXPECT_GT(rc->log().size(), mark);
}

TEST_F(MapPasses, TheOverlaysLiftTheVerticesOntoTheFogSurface) {
    TestMap* map = pond();
    map->setFogOffset(0.5f);
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    std::vector<TestMap::FrameVertex> before;
    // The heights must be copied before the pass, because the adjustment rewrites the frame's
    // vertices in place and the originals are needed to work out the expected values.
    for (int i = 0; i < map->frameVertexCount(); ++i)
        before.push_back(map->frameVertex(i));
    // Fog and markers hidden: nothing changes.
    const size_t mark = rc->log().size();
    map->adjustForFogAndMarkers();
    EXPECT_EQ(rc->log().size(), mark);

    map->showLayer(OX_MAP_LAYER_FOG, true);
    map->adjustForFogAndMarkers();
    // The adjusted vertices exist twice, in the frame's own array and in the context's vertex
    // buffer 0. Both are checked below, since the overlays would be drawn at the old heights if
    // only the array changed.
    auto* buffer = static_cast<oxtest::RecordingVertexBuffer*>(rc->getVertexBuffer(0));
    ASSERT_NE(buffer, nullptr);
    bool under = false, over = false;
    for (int i = 0; i < map->frameVertexCount(); ++i) {
        const auto& was = before[size_t(i)];
        // The fog surface is the higher of land and water, plus the offset. With water at 2, a
        // vertex at 1 goes to 2.5 and one at 3 goes to 3.5. The texture coordinates span the
        // 16-cell grid once, so x = 8 gives u = 0.5.
        const float want = (was.y >= map->getWaterLevel() ? was.y : map->getWaterLevel()) + 0.5f;
        under = under || was.y < map->getWaterLevel();
        over = over || was.y > map->getWaterLevel();
        ASSERT_EQ(map->frameVertex(i).y, want) << i;
        ASSERT_EQ(buffer->vertex(i).y, want) << i;
        ASSERT_EQ(buffer->vertex(i).u, was.x / 16.0f) << i;
        ASSERT_EQ(buffer->vertex(i).v, was.z / 16.0f) << i;
        ASSERT_EQ(buffer->vertex(i).colour, was.colour) << i;
    }
    // Without vertices on both sides of the water level, one branch of the maximum would go
    // untested and the loop would still pass.
    EXPECT_TRUE(under && over);
}

TEST_F(MapPasses, ReflectiveWaterNeedsClipPlanesElseItIsOpaqueWithTheCompanion) {
    TestMap* map = pond();
    map->setFlag(OX_MAP_REFLECTION);
    oxCTexture* water = map->getTexture(OX_MAP_LAYER_WATER);
    oxCTexture* companion = map->getWaterCompanion();
    ASSERT_NE(companion, nullptr);
    EXPECT_STREQ(companion->getFilename(), "waternr.tga");
    oxCMaterial* m = map->getMaterial(OX_MAP_LAYER_WATER);

    map->renderBegin(rc);
    map->renderWater();
    EXPECT_EQ(stateOf(m).alphaMode, OX_ALPHA_ON);
    EXPECT_EQ(stateOf(m).shadingMode, OX_SHADING_VERTEX);
    EXPECT_EQ(stateOf(m).texture, water);

    // The same material serves both frames, so the second has to overwrite the blended,
    // vertex-shaded state left by the first. Support is switched off before renderBegin so that
    // the whole new frame sees the change.
    viewport->setClipPlaneSupport(false);
    map->renderBegin(rc);
    map->renderWater();
    EXPECT_EQ(stateOf(m).alphaMode, OX_ALPHA_OFF);
    EXPECT_EQ(stateOf(m).shadingMode, OX_SHADING_OFF);
    EXPECT_EQ(stateOf(m).texture, companion);
    EXPECT_EQ(stateOf(m).texture2, companion);
}

TEST_F(MapPasses, WireframeIsForLandAndWaterOnly) {
    TestMap* map = pond();
    map->setFlag(OX_MAP_WIREFRAME);
    map->renderBegin(rc);
    // Layers 0 to 2 are the two land layers and water; fog and markers, 3 and 4, stay solid. No
    // draw pass runs before the check, so renderBegin alone has set the modes.
    for (int layer = 0; layer < 5; ++layer)
        EXPECT_EQ(map->getMaterial(oxMapLayerType(layer))->getGeometryMode(),
                  layer <= OX_MAP_LAYER_WATER ? OX_GEOMETRY_WIREFRAME : OX_GEOMETRY_SOLID)
            << layer;
    map->clearFlag(OX_MAP_WIREFRAME);
    // A material keeps its geometry mode between frames. Clearing the flag is therefore not enough
    // on its own: the next renderBegin has to write the solid mode back.
    map->renderBegin(rc);
    EXPECT_EQ(map->getMaterial(OX_MAP_LAYER_LAND)->getGeometryMode(), OX_GEOMETRY_SOLID);
}

TEST_F(MapPasses, BothLandTexturesInOnePassWhereTheDeviceCan) {
    TestMap* map = pond();
    rc->setMultiTextureSupport(true);
    map->renderBegin(rc);
    map->renderLand();
    ASSERT_EQ(rc->fanBatches().size(), 1u);
    // Mask 3 is 1 | 2, the fans of either land layer. A fan on both layers is sent once here,
    // where two separate passes would send it twice.
    EXPECT_EQ(rc->fanBatches()[0].fans, fansWith(*map, 3));
    // Drawn with a material of its own, not a layer's.
    const oxtest::Call* draw = rc->log().last("endFans");
    for (int layer = 0; layer < 5; ++layer)
        EXPECT_NE(draw->material, map->getMaterial(oxMapLayerType(layer))->getDeviceMaterial());
}

TEST_F(MapPasses, TheReflectionDrawsTheBaseLandWithFrontCulling) {
    TestMap* map = pond();
    map->renderBegin(rc);
    // Batches recorded so far are dropped, so the single batch expected below can only come from
    // the reflection pass.
    rc->clearFanBatches();
    map->renderReflection(rc);
    ASSERT_EQ(rc->fanBatches().size(), 1u);
    EXPECT_EQ(rc->fanBatches()[0].fans, fansWith(*map, 3));
    oxCMaterial* land = map->getMaterial(OX_MAP_LAYER_LAND);
    // Mirroring reverses the winding of the triangles, so the faces to cull change sides. The
    // device state still shows the culling used for the draw, while the material's own setting is
    // already back to its usual value for whoever selects it next.
    EXPECT_EQ(stateOf(land).cull, RecordingMaterial::CullCounterClockwise);
    EXPECT_EQ(land->getCullingMode(), OX_CULLING_BACK) << "the next selection culls the back";
    EXPECT_EQ(rc->log().last("endFans")->world, scene->getReflectionMatrix() * oxCMatrix4d());
    EXPECT_EQ(rc->stateDepth(), 0);
}

TEST_F(MapPasses, EditCursorsAreDrawnOverTheirCellsAtTheEnd) {
    TestMap* map = pond();
    map->setFogOffset(1.0f);
    // Whether x + z is odd or even decides which diagonal splits the cell: 2 + 3 = 5 is odd, 4 + 4
    // = 8 is even. One cursor of each kind covers both triangle layouts.
    map->addEditCursor(2, 3, 5); // odd cell
    map->addEditCursor(4, 4, 0); // even cell
    map->setPointFlag(5, 5, OX_MAP_POINT_LOCKED);
    map->renderBegin(rc);
    const size_t mark = rc->log().size();
    const int filtering = rc->getFiltering();
    map->renderEnd(rc);
    EXPECT_EQ(rc->getFiltering(), filtering);
    std::vector<oxCVertex> v;
    for (const auto& c : since(mark))
        if (c.op == "addTriangle3d")
            v.insert(v.end(), c.vertices.begin(), c.vertices.end());
    // Two cursors, each two triangles of three vertices. The odd cell fills 0 to 5 and the even
    // cell 6 to 11, in the order the cursors were added.
    ASSERT_EQ(v.size(), 12u);
    const auto corner = [&](int x, int z) {
        return oxCVector3d(float(x), map->getHeight(x, z) + 1.0f + 0.05f, float(z));
    };
    // Odd cell (2, 3): (P00, P10, P01), (P10, P11, P01); cursor 5 is atlas cell (1, 1).
    EXPECT_EQ(v[0].getCoords(), corner(2, 3));
    EXPECT_EQ(v[1].getCoords(), corner(3, 3));
    EXPECT_EQ(v[2].getCoords(), corner(2, 4));
    EXPECT_EQ(v[4].getCoords(), corner(3, 4));
    // The atlas is four cells wide: cursor 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so it runs
    // from 0.25 to 0.5 in both directions. Vertex 0 is the near corner and vertex 4 the opposite
    // one.
    EXPECT_EQ(v[0].getTCoords(), oxCVector2d(0.25f, 0.25f));
    EXPECT_EQ(v[4].getTCoords(), oxCVector2d(0.5f, 0.5f));
    // Even cell (4, 4): (P00, P10, P11), (P00, P11, P01); the locked corner (5, 5) is red.
    EXPECT_EQ(v[8].getCoords(), corner(5, 5));
    EXPECT_EQ(v[8].getColour().getARGB(), oxCColour(255, 0, 0, 255).getARGB());
    EXPECT_EQ(v[6].getColour().getARGB(), oxCColour(255, 255, 255, 255).getARGB());
    EXPECT_EQ(v[11].getCoords(), corner(4, 5));
    EXPECT_TRUE(rc->log().inOrder({"pushState", "setFiltering", "beginTriangles3d",
                                   "endTriangles3d", "setFiltering", "popState"}));
    EXPECT_EQ(rc->stateDepth(), 0);
}

TEST_F(MapPasses, DebugViewsShowTheFrameInAnImageOfTheGrid) {
    TestMap* map = pond();
    map->renderBegin(rc);
    // The log holds only the image's address, which is read back while the map still has the
    // image. If a level drew nothing, this would return the previous level's image, so the pixel
    // checks have to tell the levels apart.
    const auto drawn = [&](int level) {
        map->setDebugLevel(level);
        map->renderDebugInfo();
        const oxtest::Call* c = rc->log().last("drawImage");
        return c ? static_cast<oxCImage*>(const_cast<void*>(c->pointers.at(0))) : nullptr;
    };
    oxCImage* image = drawn(8);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), 17);
    for (int y = 0; y <= 16; ++y)
        for (int x = 0; x <= 16; ++x)
            ASSERT_EQ(image->getPixel(x, y).getARGB(), oxCColour(0, 0, 128, 255).getARGB());
    EXPECT_TRUE(rc->log().inOrder({"setRenderMode", "drawImage", "setRenderMode"}));
    EXPECT_EQ(rc->renderMode(), 1);

    image = drawn(7); // coverage, a pixel per entry
    // The 16-cell grid has 8 by 8 coverage entries. Image rows run downwards while z runs upwards,
    // so entry j = 0 is on pixel row 7. The views by grid point flip the same way with 16 - z.
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(image->getPixel(i, 7 - j).getRed(), map->coverageAt(i, j) >= 0 ? 128 : 0);
    // Layers of the size-2 blocks: in the basin water and fog only, on the left land only.
    image = drawn(4);
    EXPECT_EQ(image->getPixel(7, 16 - 7).getARGB(), oxCColour(0, 0, 128, 255).getARGB());
    EXPECT_EQ(image->getPixel(1, 16 - 1).getARGB(), oxCColour(128, 0, 0, 255).getARGB());
    image = drawn(6);
    EXPECT_EQ(image->getPixel(3, 16 - 2).getARGB() & 0xFFFFFF,
              map->getPoint(3, 2).litColour.getARGB() & 0xFFFFFF);
    // From far away only the root is refined: its diagonals in green, its children white.
    look(oxCVector3d(8.0f, 1500.0f, 8.0f), 90.0f);
    map->renderBegin(rc);
    image = drawn(1);
    // The green fades with the block's size: the root is 16 cells wide, which gives 255 - 64 =
    // 191.
    const uint32_t green = oxCColour(0, 255 - 16 * 4, 0, 255).getARGB();
    const uint32_t white = oxCColour(255, 255, 255, 255).getARGB();
    // Both pixels lie on the map's x = z diagonal once the rows are flipped. The loop stops at 3
    // because a step of 4 reaches the centre of a child block, at pixel (4, 12) for example, which
    // is white and not green.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(image->getPixel(8 + i, 8 - i).getARGB(), green) << i;
        EXPECT_EQ(image->getPixel(8 - i, 8 + i).getARGB(), green) << i;
    }
    for (const auto& [x, z] : {std::pair(4, 4), std::pair(12, 4), std::pair(4, 12)})
        EXPECT_EQ(image->getPixel(x, 16 - z).getARGB(), white) << x << "," << z;
    EXPECT_EQ(image->getPixel(8, 8).getARGB(), oxCColour(0, 0, 128, 255).getARGB());
    EXPECT_EQ(rc->stateDepth(), 0);
}

TEST_F(MapPasses, AFrameThatDoesNotBeginDrawsNothing) {
    struct Case {
        const char* what;
        int n;
        bool hidden;
        bool away;
    };
    const Case cases[] = {{"hidden", 16, true, false},
                          {"without a grid", 0, false, false},
                          {"out of view", 16, false, true}};
    for (const Case& c : cases) {
        // Only a zero n matters here, as it selects the map without a grid; the other cases use
        // the pond. The cursor, detail and shadow added below give the passes something to draw if
        // they failed to check the frame.
        TestMap* map = c.n ? pond() : addMap(0);
        if (c.hidden)
            map->setOption(OX_NODE_HIDDEN);
        map->setDebugLevel(8);
        map->addEditCursor(1, 1, 0);
        if (oxCTexture* t = map->getTexture(OX_MAP_LAYER_LAND)) {
            map->addDetail(OX_DETAIL_PERMANENT, t, oxCVector3d(1, 0, 1), oxCVector3d(3, 0, 1),
                           oxCVector3d(1, 0, 3), 1.0f);
            map->recordShadow(t, oxCVector3d(1, 0, 1), oxCVector3d(3, 0, 1), oxCVector3d(1, 0, 3),
                              nullptr, 1.0f, 0.0f);
        }
        if (c.away)
            look(oxCVector3d(8.0f, 20.0f, -8.0f), -60.0f); // at the sky
        map->renderBegin(rc);
        EXPECT_FALSE(map->isFrameBegun()) << c.what;
        // The mark is taken after renderBegin, so only calls made by the passes themselves count.
        const size_t mark = rc->log().size();
        allPasses(map);
        std::vector<std::string> calls;
        for (const auto& call : since(mark))
            calls.push_back(call.op);
        // The streamed message is evaluated only when the check fails, and then the list has at
        // least one entry, so front() is not called on an empty vector.
        EXPECT_TRUE(calls.empty()) << c.what << ": " << calls.front();
        EXPECT_EQ(map->getNumShadowRecords(), 0) << c.what;
        // The map is taken out of the scene before it is deleted, so the next case starts without
        // it and the scene keeps no pointer to it.
        map->unlink();
        delete map;
    }
}

TEST_F(MapPasses, ANewGridEndsTheFrame) {
    TestMap* map = pond();
    // With a debug level set, a frame still marked as begun would make renderDebugInfo draw. At
    // level 0 the unchanged log would prove less.
    map->setDebugLevel(1);
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    // The frame's fans and coverage were the old grid's.
    map->setGridDim(0, false);
    EXPECT_FALSE(map->isFrameBegun());
    const size_t mark = rc->log().size();
    map->renderLand();
    map->renderDebugInfo();
    map->renderDetails(rc);
    EXPECT_EQ(rc->log().size(), mark);
}
