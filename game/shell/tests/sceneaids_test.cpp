// The aids drawn on the ground on the test driver: the placement grid's quads, their colours and
// chessboard corner order, and the build cursors' footprints.
#include "ingame/persistcursor.h"
#include "ingame/placement.h"
#include "oxmap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "world/objpos.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The fixture lends a sloping map to the3dEngine, lets it draw, and reads the quads back from the
// test driver's call log. The slope gives each x its own ground height, so a quad placed at the
// wrong corner's height is noticed.
class sceneAids : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(map.setGridDim(32, false));
        // Ground rising 0.5 a unit along x.
        for (int z = 0; z <= 32; ++z)
            for (int x = 0; x <= 32; ++x)
                map.setHeight(x, z, 0.5f * float(x));
        the3dEngine->map = &map;
        the3dEngine->gridSize[0] = 32;
    }
    void TearDown() override {
        // The map is a member of the fixture, so the engine must let go of it before it is
        // destroyed.
        the3dEngine->map = nullptr;
        FrontEndTest::TearDown();
    }
    std::vector<const oxtest::Call*> quads() const { return context()->log().all("drawQuad3d"); }
    // Fills four colour bytes a cell with 200; a grid of 2 by 3 takes 24 bytes. The grid keeps a
    // pointer into the vector, which must therefore not be resized between this call and the
    // drawing.
    void showGrid(int rows, int columns) {
        colours.assign(size_t(rows * columns * 4), 200);
        placementGrid.show = true;
        placementGrid.originX = 4.0f;
        placementGrid.originZ = 7.0f;
        placementGrid.rows = rows;
        placementGrid.columns = columns;
        placementGrid.spacing = 2.0f;
        placementGrid.colours = colours.data();
    }
    oxCMap map;
    std::vector<uint8_t> colours;
};

TEST_F(sceneAids, ThePlacementGridDrawsOneQuadACellInAChessboardOfDiagonals) {
    showGrid(2, 3);
    colours[0] = 10; // red of cell (0, 0)
    the3dEngine->drawPlacementGrid();
    const auto drawn = quads();
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(context()->log().first("setDepthMode")->args, "4");
    // Drawing writes the alpha into the caller's own buffer: bytes 3, 7 and so on to 23 were 200
    // before and are 33 now.
    for (size_t i = 3; i < colours.size(); i += 4)
        EXPECT_EQ(colours[i], 33) << "the alpha byte of every cell";
    // Corners (r, c) at (4 + 2c, ground + 0.3, 7 + 2r); the first corner drawn is (r, c) when
    // (c + 4) xor (r + 7) is even, else (r, c + 1).
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const oxtest::Call* q = drawn[size_t(r * 3 + c)];
            // For cell (0, 0), 4 xor 7 is 3, which is odd, so drawing starts at column 1 with x =
            // 6. For cell (0, 1), 5 xor 7 is 2, which is even, so it starts at its own column,
            // again x = 6.
            const bool odd = ((c + 4) ^ (r + 7)) & 1;
            const float x = 4.0f + 2.0f * float(c + (odd ? 1 : 0));
            const oxCVector3d first = q->vertices[0].getCoords();
            EXPECT_FLOAT_EQ(first.x, x) << r << "," << c;
            EXPECT_FLOAT_EQ(first.z, 7.0f + 2.0f * float(r));
            EXPECT_NEAR(first.y, the3dEngine->getGroundHeight(x, first.z) + 0.3f, 1e-5f);
            // The four corners go round the cell.
            const oxCVector3d third = q->vertices[2].getCoords();
            // The sign depends on which corner came first, so only the distance is compared.
            EXPECT_FLOAT_EQ(std::abs(third.x - first.x), 2.0f);
            EXPECT_FLOAT_EQ(std::abs(third.z - first.z), 2.0f);
        }
    EXPECT_EQ(drawn[0]->vertices[0].getColour().getRed(), 10);
    EXPECT_EQ(drawn[0]->vertices[0].getColour().getAlpha(), 33);
}

// Each case breaks a single condition and leaves the other met.
TEST_F(sceneAids, TheGridIsNotDrawnHiddenPausedOrOnTheStatistics) {
    struct {
        bool show;
        int32_t state;
    } cases[] = {{false, GAME_RUNNING}, {true, GAME_PAUSED}, {true, GAME_END_STATS}};
    for (const auto& c : cases) {
        showGrid(1, 1);
        placementGrid.show = c.show;
        GAME_STATE = c.state;
        the3dEngine->drawPlacementGrid();
        EXPECT_TRUE(quads().empty()) << c.show << " " << c.state;
    }
}

TEST_F(sceneAids, BuildCursorsCoverTheirFootprintsJustAboveTheGround) {
    the3dEngine->drawBuildCursors();
    EXPECT_TRUE(quads().empty()) << "no cursors";
    // Constructing a cursor is enough to put it in the chain the engine draws. A width of 2 gives
    // quads at x = 3 and x = 4, and the tower adds one more.
    persistantBuildCursor3D wide(objpos(3, 0, 5), 30, nullptr);
    wide.width = 2;
    persistantBuildCursor3D tower(objpos(10, 0, 1), 40, nullptr);
    the3dEngine->drawBuildCursors();
    const auto drawn = quads();
    ASSERT_EQ(drawn.size(), 3u);
    std::vector<oxCVector3d> firsts;
    for (const oxtest::Call* q : drawn) {
        const oxCVector3d p = q->vertices[0].getCoords();
        EXPECT_NEAR(p.y, the3dEngine->getGroundHeight(p.x, p.z) + 0.03f, 1e-5f);
        const oxCVector3d far = q->vertices[2].getCoords();
        EXPECT_EQ(far.x - p.x, 1.0f);
        EXPECT_EQ(far.z - p.z, 1.0f);
        // The height was checked above, so it is set to zero to compare only x and z.
        firsts.push_back(oxCVector3d(p.x, 0, p.z));
    }
    // The chain keeps the order the cursors were made in.
    EXPECT_EQ(firsts, (std::vector<oxCVector3d>{oxCVector3d(3, 0, 5), oxCVector3d(4, 0, 5),
                                                oxCVector3d(10, 0, 1)}));
}

} // namespace
