// oxCMap's shadows and details laid on the frame's terrain: the frame's shadow records, the fans
// under a parallelogram found through the coverage array, the projected texture coordinates,
// the distance and time fades, the colours, one triangle batch per texture, the clip height, and
// a map of another scale drawn through its own matrix.
#include "maptest.h"

#include "oxtexture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using maptest::FrameTest;
using maptest::TestMap;

namespace {

// Fixture for a map whose frame has begun. A test records shadows or details, notes the log's size
// as a mark, renders, and then reads back what was logged from that mark on.
class MapOverlays : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The two textures are fetched below by index, in the order of these names. The tests need
        // them just to be different, as batches are split by texture.
        for (const char* name : {"decal", "other"}) {
            oxCTexture* t = scene->createTexture();
            t->getName().setString(name);
            t->setFilename((std::string(name) + ".tga").c_str());
            scene->addTexture(t);
        }
        decal = scene->getTexture(0);
        other = scene->getTexture(1);
    }

    // A flat 16 map at 200 units (4 map units), seen from straight above (4, eyeY, 4).
    TestMap* flatMap(float eyeY) {
        TestMap* map = addMap(16);
        // Both loops run to 16 inclusive, because a grid of 16 cells has 17 points on a side.
        for (int z = 0; z <= 16; ++z)
            for (int x = 0; x <= 16; ++x)
                map->setPointHeight(x, z, 200);
        map->update();
        look(oxCVector3d(4.0f, eyeY, 4.0f), 90.0f);
        // The overlays are laid on the terrain that the frame has built, so the heights, the
        // update and the camera must all come before this call.
        map->renderBegin(rc);
        // An ASSERT can't be used in a function that returns a value, so a frame that failed to
        // begin is reported here and the test runs on.
        EXPECT_TRUE(map->isFrameBegun());
        return map;
    }

    // The triangles drawn since the mark, their vertices in order.
    std::vector<oxCVertex> triangles(size_t mark) const {
        // The mark is an index into the call log. Take it just before the render call under test,
        // or triangles from earlier calls are counted too.
        std::vector<oxCVertex> out;
        const auto& calls = rc->log().calls();
        for (size_t i = mark; i < calls.size(); ++i)
            if (calls[i].op == "addTriangle3d")
                out.insert(out.end(), calls[i].vertices.begin(), calls[i].vertices.end());
        return out;
    }

    oxCTexture* decal = nullptr;
    oxCTexture* other = nullptr;
};

} // namespace

TEST_F(MapOverlays, ShadowsAreKeptByTextureAndLastOneFrame) {
    TestMap* map = flatMap(30.0f);
    // The three points span a parallelogram: a is the shared corner, b ends the texture's x edge
    // and c its y edge. The fourth corner follows as (6, 4, 6).
    const oxCVector3d a(2, 4, 2), b(6, 4, 2), c(2, 4, 6);
    map->recordShadow(decal, a, b, c, nullptr, 1.0f, 0.0f);
    map->recordShadow(other, a, b, c, nullptr, 0.5f, 0.0f);
    map->recordShadow(decal, a, b, c, nullptr, 0.25f, 0.0f);
    // The third record joins the other one of its texture instead of going last, so the opacities
    // now stand as 0.25, 1.0, 0.5. Keeping a texture's records adjacent is what allows one batch
    // per texture.
    ASSERT_EQ(map->getNumShadowRecords(), 3);
    EXPECT_EQ(map->getShadowRecord(0)->opacity, 0.25f) << "in front of its texture's first";
    EXPECT_EQ(map->getShadowRecord(1)->texture, decal);
    EXPECT_EQ(map->getShadowRecord(2)->texture, other);

    size_t mark = rc->log().size();
    map->renderShadows(rc);
    // Rendering itself empties the list; it doesn't wait for the next renderBegin.
    EXPECT_EQ(map->getNumShadowRecords(), 0);
    EXPECT_FALSE(triangles(mark).empty());
    // This count takes no mark, so it also relies on flatMap having logged no batch of its own.
    EXPECT_EQ(rc->log().count("beginTriangles3d"), 2u) << "a batch per texture";
    EXPECT_EQ(rc->stateDepth(), 0);
    // The OR sets the alpha bits before the comparison, since the records differ in opacity and
    // just the colour matters here.
    for (const oxCVertex& v : triangles(mark))
        EXPECT_EQ(v.getColour().getARGB() | 0xFF000000, 0xFFFFFFFFu) << "shadows are white";

    // Not recorded again: the next frame draws none.
    map->renderBegin(rc);
    mark = rc->log().size();
    map->renderShadows(rc);
    EXPECT_TRUE(triangles(mark).empty());

    map->recordShadow(decal, a, b, c, nullptr, 1.0f, 0.0f);
    map->recordShadow(other, a, b, c, nullptr, 1.0f, 0.0f);
    // Deletion goes by texture, so the record of the other texture stays.
    map->deleteShadowRecord(decal);
    EXPECT_EQ(map->getNumShadowRecords(), 1);
    map->clearShadows();
    EXPECT_EQ(map->getNumShadowRecords(), 0);
}

TEST_F(MapOverlays, ASquareIsTexturedFromItsCornersOverTheFansUnderIt) {
    TestMap* map = flatMap(30.0f);
    const size_t mark = rc->log().size();
    map->recordShadow(decal, oxCVector3d(2, 4, 2), oxCVector3d(6, 4, 2), oxCVector3d(2, 4, 6),
                      nullptr, 1.0f, 0.0f);
    map->renderShadows(rc);
    // The fans the coverage entries (1, 1) .. (3, 3) refer to, each drawn once.
    std::set<int> fans;
    // The square runs from 2 to 6 on both axes. At two grid units an entry that gives 2 / 2 = 1 to
    // 6 / 2 = 3, the far edge included.
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i)
            if (map->coverageAt(i, j) >= 0)
                fans.insert(map->coverageAt(i, j));
    // A fan of n indices makes n - 2 triangles of three vertices: 6 indices give 4 triangles, so
    // 12 logged vertices.
    size_t expected = 0;
    for (const auto& f : map->storedFans())
        if (fans.count(f.position))
            expected += 3 * (f.indices.size() - 2);
    const auto drawn = triangles(mark);
    ASSERT_FALSE(fans.empty());
    EXPECT_EQ(drawn.size(), expected);
    for (const oxCVertex& v : drawn) {
        const oxCVector3d& p = v.getCoords();
        // Corner x = 2 maps to 0 and x = 6 to 1. Whole fans are drawn, not cut to the square, so a
        // vertex outside it gets a coordinate outside 0 to 1: x = 8 would give 1.5.
        EXPECT_FLOAT_EQ(v.getTCoords().x, (p.x - 2.0f) / 4.0f);
        EXPECT_FLOAT_EQ(v.getTCoords().y, (p.z - 2.0f) / 4.0f);
        EXPECT_FLOAT_EQ(p.y, 4.0f);
        EXPECT_EQ(v.getAlpha(), 255.0f);
    }
    // The world matrix was the identity while they were drawn.
    EXPECT_EQ(rc->log().last("addTriangle3d")->world,
              oxCMatrix4d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST_F(MapOverlays, DetailsFadeWithDistance) {
    const oxCVector3d a(2, 4, 2), b(6, 4, 2), c(2, 4, 6); // midpoint of b and c: (4, 4, 4)
    struct Case {
        float eyeY;
        float alpha; // < 0: not drawn
    };
    // The eye is straight above the midpoint at height 4, so the distances are 20, 40 and 56: full
    // opacity, half, and too far to draw.
    for (const Case& k : {Case{24.0f, 255.0f}, Case{44.0f, 127.5f}, Case{60.0f, -1.0f}}) {
        TestMap* map = flatMap(k.eyeY);
        map->addDetail(OX_DETAIL_PERMANENT, decal, a, b, c, 1.0f);
        const size_t mark = rc->log().size();
        map->renderDetails(rc);
        const auto drawn = triangles(mark);
        if (k.alpha < 0) {
            EXPECT_TRUE(drawn.empty()) << k.eyeY;
        } else {
            ASSERT_FALSE(drawn.empty()) << k.eyeY;
            for (const oxCVertex& v : drawn)
                EXPECT_FLOAT_EQ(v.getAlpha(), k.alpha) << k.eyeY;
        }
        EXPECT_EQ(map->getNumDetails(), 1) << "details stay";
        // Each pass adds a map of its own, so this one leaves the scene before it is deleted and
        // the next is added.
        map->unlink();
        delete map;
    }
}

TEST_F(MapOverlays, ATimedDetailFadesFromFourToFiveSecondsAfterItWasMade) {
    TestMap* map = flatMap(30.0f);
    // The clock is set before the detail is added, because its age counts from the time at which
    // it was made.
    oxCAnimator::setTime(10.0f, true);
    map->addDetail(OX_DETAIL_TIMED, decal, oxCVector3d(2, 4, 2), oxCVector3d(6, 4, 2),
                   oxCVector3d(2, 4, 6), 1.0f);
    // Made at 10, the detail has ages 0, 4, 4.5, 5 and 7 here. Half a second into the one-second
    // fade leaves 255 x 0.5 = 127.5, and past the end the alpha stays at 0 rather than going
    // negative. The eye is 26 from the midpoint, near enough for the distance not to dim it.
    for (const auto& [t, alpha] :
         {std::pair(10.0f, 255.0f), std::pair(14.0f, 255.0f), std::pair(14.5f, 127.5f),
          std::pair(15.0f, 0.0f), std::pair(17.0f, 0.0f)}) {
        oxCAnimator::setTime(t, true);
        const size_t mark = rc->log().size();
        map->renderDetails(rc);
        const auto drawn = triangles(mark);
        // A detail that has faded out by age is still drawn, with alpha 0, unlike one that is too
        // far away.
        ASSERT_FALSE(drawn.empty()) << t;
        EXPECT_NEAR(drawn[0].getAlpha(), alpha, 0.01f) << t;
    }
}

TEST_F(MapOverlays, DetailsTakeTheTerrainsColoursOrRedWhenSelected) {
    TestMap* map = flatMap(30.0f);
    oxCMapDetailRecord* d = map->addDetail(OX_DETAIL_PERMANENT, decal, oxCVector3d(2, 4, 2),
                                           oxCVector3d(6, 4, 2), oxCVector3d(2, 4, 6), 0.5f);
    size_t mark = rc->log().size();
    map->renderDetails(rc);
    // The colour of the terrain's vertex as the frame drew it (geomorphs included).
    for (const oxCVertex& v : triangles(mark)) {
        const oxCVector3d& p = v.getCoords();
        // The map is unscaled and the vertices lie on grid points, so the casts lose nothing and
        // give the point whose frame vertex was used.
        const int index = map->getPoint(int(p.x), int(p.z)).vertexIndex;
        EXPECT_EQ(v.getColour().getARGB() & 0xFFFFFF, map->frameVertex(index).colour & 0xFFFFFF);
        EXPECT_FLOAT_EQ(v.getAlpha(), 127.5f);
    }
    // addDetail returned the map's own record, so this change shows at the next render without
    // adding the detail again.
    d->selected = true;
    mark = rc->log().size();
    map->renderDetails(rc);
    for (const oxCVertex& v : triangles(mark))
        EXPECT_EQ(v.getColour().getARGB() & 0xFFFFFF, 0xFF0000u);
    // Switched off, none is drawn.
    oxCMap::detailsOn = false;
    mark = rc->log().size();
    map->renderDetails(rc);
    // An unchanged log size means that not even a batch or a state change was issued.
    EXPECT_EQ(rc->log().size(), mark);
}

TEST_F(MapOverlays, TwoTexturesTwoBatchesAndNothingOutsideTheMap) {
    TestMap* map = flatMap(30.0f);
    map->addDetail(OX_DETAIL_PERMANENT, decal, oxCVector3d(2, 4, 2), oxCVector3d(4, 4, 2),
                   oxCVector3d(2, 4, 4), 1.0f);
    map->addDetail(OX_DETAIL_PERMANENT, other, oxCVector3d(5, 4, 5), oxCVector3d(7, 4, 5),
                   oxCVector3d(5, 4, 7), 1.0f);
    // Added after the other texture on purpose: without grouping, the textures would alternate and
    // need a third batch.
    map->addDetail(OX_DETAIL_PERMANENT, decal, oxCVector3d(6, 4, 2), oxCVector3d(8, 4, 2),
                   oxCVector3d(6, 4, 4), 1.0f);
    // Off the map: its area is empty after clamping.
    map->addDetail(OX_DETAIL_PERMANENT, other, oxCVector3d(-9, 4, 2), oxCVector3d(-5, 4, 2),
                   oxCVector3d(-9, 4, 6), 1.0f);
    const size_t mark = rc->log().size();
    map->renderDetails(rc);
    std::vector<std::string> ops;
    for (size_t i = mark; i < rc->log().size(); ++i) {
        const std::string& op = rc->log()[i].op;
        if (op == "beginTriangles3d" || op == "endTriangles3d")
            ops.push_back(op);
    }
    // The pairs must follow one another without nesting, and the detail off the map must not open
    // a further batch.
    EXPECT_EQ(ops, (std::vector<std::string>{"beginTriangles3d", "endTriangles3d",
                                             "beginTriangles3d", "endTriangles3d"}));
    EXPECT_EQ(map->getDetail(0)->texture, map->getDetail(1)->texture);
    for (const oxCVertex& v : triangles(mark))
        EXPECT_GE(v.getCoords().x, 0.0f);
}

TEST_F(MapOverlays, AClipHeightKeepsTheShadowUnderIt) {
    TestMap* map = flatMap(30.0f);
    map->recordShadow(decal, oxCVector3d(2, 4, 2), oxCVector3d(6, 4, 2), oxCVector3d(2, 4, 6),
                      nullptr, 1.0f, 3.0f);
    const size_t mark = rc->log().size();
    map->renderShadows(rc);
    const oxtest::Call* plane = rc->log().last("setClipPlane");
    ASSERT_NE(plane, nullptr);
    // The search for the last call covers the whole log, so the sequence numbers show that this
    // plane was set during renderShadows and not before.
    EXPECT_GT(plane->sequence, rc->log()[mark].sequence);
    // Plane 0 passes through height 3 with its normal pointing down, which keeps what lies below.
    // The land at height 4 is above it.
    EXPECT_EQ(plane->args, "0,(0 3 0),(0 -1 0)");
    EXPECT_TRUE(rc->log().inOrder({"setClipPlane", "addTriangle3d", "disableClipPlane"}));
    // The plane must be off again afterwards, or later drawing would be clipped as well.
    EXPECT_FALSE(viewport->isClipPlaneEnabled(0));
}

TEST_F(MapOverlays, AScaledMapDrawsItsOverlaysThroughItsOwnMatrix) {
    TestMap* map = addMap(16);
    // The scale is set before the update and the frame, so flatMap can't be used here. Its y part
    // is 1, which leaves the land at height 4.
    map->setScale(oxCVector3d(2.0f, 1.0f, 2.0f), OX_TRANSFORM_SET);
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x)
            map->setPointHeight(x, z, 200);
    map->update();
    // 44 above the detail's middle at world (8, 4, 8): 40 in the map's frame, half opacity.
    look(oxCVector3d(8.0f, 44.0f, 8.0f), 90.0f);
    map->renderBegin(rc);
    ASSERT_TRUE(map->isFrameBegun());
    // Details are given in world coordinates: 4 to 12 divided by the scale of 2 is grid 2 to 6,
    // the same square as on the unscaled map.
    map->addDetail(OX_DETAIL_PERMANENT, decal, oxCVector3d(4, 4, 4), oxCVector3d(12, 4, 4),
                   oxCVector3d(4, 4, 12), 1.0f);
    const size_t mark = rc->log().size();
    map->renderDetails(rc);
    const auto drawn = triangles(mark);
    ASSERT_FALSE(drawn.empty());
    // The vertices stay in grid coordinates and this matrix applies the scale; with the identity
    // the overlay would cover the wrong part of the world.
    EXPECT_EQ(rc->log().last("addTriangle3d")->world, map->landMatrix());
    for (const oxCVertex& v : drawn) {
        // Grid (2, 2) .. (6, 6) carries the texture.
        EXPECT_FLOAT_EQ(v.getTCoords().x, (v.getCoords().x - 2.0f) / 4.0f);
        EXPECT_FLOAT_EQ(v.getAlpha(), 127.5f);
    }
}
