// The electric arcs through the recording context: the bolt count and box by size, nothing for
// a size below a quarter or not a number, the pieces drawn bright in the overlay line mode, each
// line drawn again in exactly the three following frames at 192, 128 and 64, and the scene's
// clean-up emptying all three lists.
#include "players/arclines.h"
#include "tests/support/frontend.h"

#include "oxcolour.h"
#include "oxvertex.h"
#include "shell/jx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "oxlockstep.h"

namespace {

class arcs : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        clearArcLines();
        context()->log().clear();
    }
    void TearDown() override {
        clearArcLines();
        FrontEndTest::TearDown();
    }
    std::vector<const oxtest::Call*> lines() const { return context()->log().all("drawLine3d"); }
};

TEST_F(arcs, TheBoltsAndTheirBoxFollowTheSize) {
    const oxCVector3d centre(10.0f, 2.0f, -4.0f);
    const struct {
        float size;
        int bolts;
        float halfWidth;
    } cases[] = {{0.2f, 0, 0.0f},    {0.25f, 1, 0.275f}, {1.0f, 4, 1.1f},
                 {1.19f, 4, 1.309f}, {1.2f, 4, 1.2f},    {2.0f, 8, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        clearArcLines();
        context()->log().clear();
        const int seed = gameRandom.getSeed();
        drawArcBolts(centre, c.size);
        // One gameplay draw, the amplitude, for each bolt.
        oxCRandom model;
        model.setSeed(seed);
        for (int i = 0; i < c.bolts; ++i)
            model.get(1.7f);
        EXPECT_EQ(gameRandom.getSeed(), model.getSeed());
        const oxCList<oxCVector3d>& queued = arcLines::newest();
        const auto drawn = lines();
        EXPECT_EQ(int(drawn.size()) * 2, queued.count);
        if (c.bolts == 0) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        // Each bolt has 3 to 13 pieces, and each piece starts where the last one ended.
        EXPECT_GE(int(drawn.size()), 3 * c.bolts);
        EXPECT_LE(int(drawn.size()), 13 * c.bolts);
        int starts = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const oxCVertex& from = drawn[i]->vertices[0];
            const oxCColour colour = from.getColour();
            EXPECT_EQ(colour.getRed(), 230);
            EXPECT_EQ(colour.getBlue(), 255);
            const oxCVector3d a = from.getCoords();
            // A bolt's start lies inside the box itself; a piece's end may stray by the jitter.
            const bool chained =
                i > 0 && (drawn[i - 1]->vertices[1].getCoords() - a).length() < 1e-5f;
            const float slack = chained ? 0.43f : 1e-4f;
            if (!chained)
                ++starts;
            EXPECT_LE(std::abs(a.x - centre.x), c.halfWidth + slack);
            EXPECT_LE(std::abs(a.y - centre.y), c.halfWidth + slack);
            EXPECT_LE(std::abs(a.z - centre.z), c.halfWidth + slack);
        }
        EXPECT_LE(starts, c.bolts);
        // Overlay lines while drawing, then the normal mode again.
        EXPECT_TRUE(context()->log().inOrder({"setLineMode", "drawLine3d", "setLineMode"}));
        EXPECT_EQ(context()->lineMode(), 2);
    }
}

TEST_F(arcs, ABurstIsDrawnAgainInExactlyTheThreeFollowingFramesFading) {
    drawArcBolts(oxCVector3d(0, 0, 0), 1.0f);
    const int pieces = arcLines::newest().count / 2;
    ASSERT_GT(pieces, 0);
    const oxCVector3d first = arcLines::newest()[0];
    for (int alpha : {192, 128, 64}) {
        SCOPED_TRACE(alpha);
        context()->log().clear();
        drawFadingArcLines();
        const auto drawn = lines();
        ASSERT_EQ(int(drawn.size()), pieces);
        EXPECT_EQ(drawn[0]->vertices[0].getCoords().x, first.x);
        for (const oxtest::Call* line : drawn)
            EXPECT_EQ(line->vertices[0].getColour().getAlpha(), alpha);
    }
    context()->log().clear();
    drawFadingArcLines();
    EXPECT_TRUE(lines().empty());
}

TEST_F(arcs, ThreeBurstsInARowAreDrawnOldestFirstAndTheCleanUpEmptiesAll) {
    for (int frame = 0; frame < 3; ++frame) {
        drawArcBolts(oxCVector3d(0, 0, 0), 1.0f);
        if (frame < 2)
            drawFadingArcLines();
    }
    ASSERT_GT(arcLines::newest().count, 0);
    ASSERT_GT(arcLines::middle().count, 0);
    ASSERT_GT(arcLines::oldest().count, 0);
    context()->log().clear();
    drawFadingArcLines();
    int previous = 0;
    for (const oxtest::Call* line : lines()) {
        const int alpha = line->vertices[0].getColour().getAlpha();
        EXPECT_GE(alpha, previous) << "oldest first";
        previous = alpha;
    }
    clearArcLines();
    EXPECT_EQ(arcLines::newest().count + arcLines::middle().count + arcLines::oldest().count, 0);
}

TEST_F(arcs, ASizeThatIsNoNumberDrawsNothing) {
    const int seed = gameRandom.getSeed();
    for (float size :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3.0f}) {
        drawArcBolts(oxCVector3d(0, 0, 0), size);
        EXPECT_EQ(arcLines::newest().count, 0) << size;
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(gameRandom.getSeed(), seed);
}

} // namespace
