// The line stepper on the game clock's fixed 66 ms frames: the rate and the end of a segment,
// a start that cannot move, the heading byte, the carried overshoot, a chain of ten segments
// against an independent sum of the distance travelled, and the archive form.
#include "neterror.h"
#include "poArchive.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/bresline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int64_t kFrame = tiCGameTime::kFixedFrame;

class lineStepper : public ::testing::Test {
  protected:
    void SetUp() override {
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1); // the fixed 66 ms frame
        gameClock.init();
        gameClock.update(false);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            gameClock.update(false);
    }
    static objpos at(bresline& line) {
        objpos p;
        return line.advanceByTime(p);
    }
};

TEST_F(lineStepper, ASegmentIsCoveredAtItsRateAndEndsWithTheOvershootKept) {
    // The rate of speed 1000 over 10 units: 0.0625 of the segment per millisecond.
    bresline fast;
    fast.start(objpos(0, 0, 0), objpos(10, 0, 0), 1000.0f, false);
    EXPECT_FLOAT_EQ(fast.rate, 0.0625f);
    EXPECT_FLOAT_EQ(fast.velocity[0], 0.625f);

    // Speed 125 over 10 units: 0.0078125 per ms, so 0.515625 after one frame and past the end
    // (1.03125) after two, overshooting the end by 0.03125 of the segment: 0.3125 units.
    bresline line;
    line.start(objpos(2, 1, 3), objpos(2, 1, 13), 125.0f, false);
    EXPECT_TRUE(line.isMoving());
    EXPECT_EQ(line.current.z, 3.0f);
    frames(1);
    objpos p = at(line);
    EXPECT_FLOAT_EQ(line.progress, 0.515625f);
    EXPECT_FLOAT_EQ(p.z, 3.0f + 5.15625f);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 1.0f);
    EXPECT_TRUE(line.isMoving());
    frames(1);
    p = at(line);
    EXPECT_EQ(p.z, 13.0f);
    EXPECT_FALSE(line.isMoving());
    EXPECT_FLOAT_EQ(line.overshoot, 0.3125f);
    objpos current;
    line.getCurrentPosition(current);
    EXPECT_EQ(current.z, 13.0f);
}

TEST_F(lineStepper, EqualEndsOrSpeedZeroLeaveTheLineStillAndUnchanged) {
    struct Case {
        objpos from, to;
        float speed;
    } cases[] = {{objpos(1, 2, 3), objpos(1, 2, 3), 50.0f},
                 {objpos(1, 2, 3), objpos(4, 2, 3), 0.0f},
                 {objpos(0, 0, 0), objpos(1e-30f, 0, 0), 50.0f}};
    for (const Case& c : cases) {
        bresline line;
        line.current = objpos(7, 8, 9);
        line.start(c.from, c.to, c.speed, false);
        EXPECT_FALSE(line.isMoving());
        EXPECT_FALSE(line.started);
        EXPECT_EQ(line.rate, 0.0f);
        // Before a valid start the position is the current one, unchanged.
        frames(3);
        const objpos p = at(line);
        EXPECT_EQ(p.x, 7.0f);
        EXPECT_EQ(p.z, 9.0f);
        EXPECT_EQ(line.progress, 0.0f);
    }
}

TEST_F(lineStepper, TheDirectionByteCountsTheHeadingIn256thsFromMinusZ) {
    struct Case {
        objpos to;
        int byte;
    } cases[] = {{objpos(1, 0, 0), 64}, {objpos(0, 0, 1), 128}, {objpos(-1, 0, 0), 192},
                 {objpos(0, 0, -1), 0}, {objpos(1, 5, 1), 96},  {objpos(-1, 0, -1), -32}};
    for (const Case& c : cases) {
        bresline line;
        line.start(objpos(0, 0, 0), c.to, 100.0f, false);
        EXPECT_EQ(line.getDirectionByte(), c.byte) << c.to.x << " " << c.to.z;
    }
}

TEST_F(lineStepper, ANormalisedSegmentStartsTheOvershootBeyondItsStart) {
    bresline line;
    line.start(objpos(0, 0, 0), objpos(0, 0, 10), 125.0f, false);
    frames(2);
    at(line);
    const float carried = line.overshoot;
    ASSERT_GT(carried, 0.0f);
    line.start(objpos(0, 0, 10), objpos(10, 0, 10), 125.0f, true);
    EXPECT_EQ(line.overshoot, 0.0f);
    EXPECT_FLOAT_EQ(line.origin[0], carried);
    EXPECT_EQ(line.current.x, 0.0f); // the start passed in
    EXPECT_FLOAT_EQ(line.delta.x, 10.0f - carried);
    // The rate covers the shortened segment at the same pace.
    EXPECT_FLOAT_EQ(line.rate * (10.0f - carried), 0.000625f * 125.0f);
    EXPECT_FLOAT_EQ(at(line).x, carried);
}

TEST_F(lineStepper, AnOvershootLongerThanTheNextSegmentLeavesThePointAtItsEnd) {
    bresline line;
    // Speed 1000 over 1 unit: 41.25 units' worth of a frame, so 40.25 units are overshot.
    line.start(objpos(0, 0, 0), objpos(1, 0, 0), 1000.0f, false);
    frames(1);
    at(line);
    EXPECT_FLOAT_EQ(line.overshoot, 40.25f);
    line.start(objpos(1, 0, 0), objpos(1, 0, 3), 1000.0f, true);
    EXPECT_FALSE(line.isMoving());
    EXPECT_FLOAT_EQ(line.overshoot, 37.25f);
    frames(2);
    const objpos p = at(line);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_FALSE(line.isMoving());
    EXPECT_FLOAT_EQ(line.overshoot, 37.25f);
    EXPECT_TRUE(std::isfinite(line.rate));
}

// Ten chained segments, each started with normalising from the end of the last when the point
// reaches it: at every frame the point lies where the distance 0.000625 x speed x time puts it
// along the whole polyline.
TEST_F(lineStepper, TenChainedSegmentsKeepASteadyPace) {
    const std::vector<objpos> corners = {objpos(0, 0, 0),   objpos(3, 0, 0),  objpos(3, 1, 4),
                                         objpos(8, 1, 4),   objpos(8, 0, 9),  objpos(2, 0, 9),
                                         objpos(2, 2, 2),   objpos(12, 2, 2), objpos(12, 2, 12),
                                         objpos(13, 3, 14), objpos(20, 3, 14)};
    const float speed = 40.0f; // 1.65 units a frame
    const double perMs = 0.000625 * speed;
    // The independent reference: the point at a distance along the polyline.
    auto along = [&](double s) {
        for (size_t i = 0; i + 1 < corners.size(); ++i) {
            const objpos& a = corners[i];
            const objpos& b = corners[i + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (s <= len || i + 2 == corners.size()) {
                const double f = std::min(s / len, 1.0);
                return std::vector<double>{a.x + f * dx, a.y + f * dy, a.z + f * dz};
            }
            s -= len;
        }
        return std::vector<double>{0, 0, 0};
    };
    bresline line;
    size_t segment = 0;
    line.start(corners[0], corners[1], speed, true);
    int checked = 0;
    for (int frame = 1; segment + 1 < corners.size(); ++frame) {
        frames(1);
        objpos p = at(line);
        while (!line.isMoving() && segment + 2 < corners.size()) {
            ++segment;
            line.start(corners[segment], corners[segment + 1], speed, true);
            p = at(line);
        }
        if (!line.isMoving() && segment + 2 >= corners.size())
            break;
        const std::vector<double> expected = along(perMs * double(frame * kFrame));
        EXPECT_NEAR(p.x, expected[0], 1e-3) << "frame " << frame;
        EXPECT_NEAR(p.y, expected[1], 1e-3) << "frame " << frame;
        EXPECT_NEAR(p.z, expected[2], 1e-3) << "frame " << frame;
        ++checked;
    }
    EXPECT_EQ(segment, corners.size() - 2) << "all ten segments were flown";
    EXPECT_GT(checked, 30);
}

TEST_F(lineStepper, TheArchiveKeepsEveryFieldAndRefusesABadMovingFlag) {
    bresline line;
    line.start(objpos(1, 2, 3), objpos(4, 6, 3), 50.0f, false);
    frames(1);
    at(line);
    poCArchive out;
    out.openMemory();
    out.serialize(line, false);
    ASSERT_TRUE(out.close());

    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    bresline copy;
    in.serialize(copy, true);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_EQ(copy.current.x, line.current.x);
    EXPECT_EQ(copy.end.y, 6.0f);
    EXPECT_EQ(copy.delta.y, 4.0f);
    EXPECT_EQ(copy.origin[2], 3.0f);
    EXPECT_EQ(copy.velocity[0], line.velocity[0]);
    EXPECT_EQ(copy.rate, line.rate);
    EXPECT_EQ(copy.progress, line.progress);
    EXPECT_TRUE(copy.started);
    EXPECT_TRUE(copy.isMoving());
    // It goes on where the original goes.
    frames(1);
    EXPECT_EQ(at(copy).x, at(line).x);

    line.moving = 7;
    poCArchive bad;
    bad.openMemory();
    bad.serialize(line, false);
    ASSERT_TRUE(bad.close());
    poCArchive badIn;
    ASSERT_TRUE(badIn.openMemory(bad.getBytes().data(), bad.getBytes().size()));
    badIn.serialize(copy, true);
    EXPECT_FALSE(badIn.close());
    EXPECT_NE(std::string(badIn.getError()).find("moving flag 7"), std::string::npos);
}

} // namespace
