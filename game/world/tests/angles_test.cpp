// The angle functions of the world objects: headings and pitches between points, the turning
// of a direction, smooth heading and pitch of a drawn object, and the side codes of squares
// and footprints.
#include "catalogue/objinfo.h"
#include "neterror.h"
#include "oxgroup.h"
#include "oxvector.h"
#include "poArchive.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/records.h"
#include "world/drawnobj.h"
#include "world/gameobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A drawn object without a model (no front end is open) that takes the test's node; the node
// is the test's to delete.
class testObject : public game_object {
  public:
    explicit testObject(oxCNode* n = nullptr) { node = n; }
    ~testObject() override { node = nullptr; }
    int executeOrder() override { return 0; }
};

// The game clock's last frame: 0 ms as reset, or the fixed 66 ms step.
void runOneFixedFrame() {
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    gameClock.update(false);
    ASSERT_EQ(gameClock.getFrameTime(), 66);
}

TEST(angles, HeadingsAndPitchesBetweenPoints) {
    struct Case {
        objpos to;
        float heading, pitch;
    } cases[] = {{{0, 0, 0}, 0, 0},      {{0, 0, 5}, 0, 90},    {{5, 0, 0}, 90, 90},
                 {{0, 0, -5}, 180, 90},  {{-5, 0, 0}, 270, 90}, {{3, 3, 3}, 45, 90 - 35.26439f},
                 {{0, 4, 0}, 0, 0},      {{0, -4, 0}, 0, 180},  {{1, 0, -1}, 135, 90},
                 {{-1, -1, 0}, 270, 135}};
    const objpos from(0, 0, 0);
    for (const Case& c : cases) {
        EXPECT_NEAR(direction::headingBetween(from, c.to), c.heading, 1e-3f) << c.to.x << c.to.z;
        EXPECT_NEAR(direction::pitchBetween(from, c.to), c.pitch, 1e-3f) << c.to.x << c.to.y;
        // The vector form gives the same heading from anywhere.
        const oxCVector3d a(100, 7, -50), b(100 + c.to.x, 7 + c.to.y, -50 + c.to.z);
        EXPECT_NEAR(direction::headingBetweenVectors(a, b), c.heading, 1e-3f) << c.to.x << c.to.z;
    }
}

TEST(angles, ADirectionTurnsTowardItsTargetByTheFrameTimeAndRate) {
    struct Case {
        float heading, target;
        uint8_t rate;
        bool fixedFrame; // 66 ms, else 0 ms
        float after;
        bool turning;
    } cases[] = {
        {10, 10, 100, true, 10, false},
        // 0.5 degrees a call at least, whatever the rate.
        {350, 10, 0, false, 350.5f, true},
        {10, 350, 100, false, 9.5f, true},
        {100, 10, 0, true, 99.5f, true},
        // 66 / 0.8888889 x 1.0 + 0.5 = 74.75 degrees at rate 100.
        {0, 90, 100, true, 74.75f, true},
        {80, 90, 100, true, 90, false},
        {300, 200, 100, true, 225.25f, true},
        // A step past the target stops on it, across 0 too.
        {0.2f, 359.9f, 0, false, 359.9f, false},
        {359.8f, 0.1f, 0, false, 0.1f, false},
    };
    for (const Case& c : cases) {
        GAME_STATE = GAME_FRONTEND;
        gameClock = tiCGameTime();
        if (c.fixedFrame)
            runOneFixedFrame();
        direction d;
        d.heading = c.heading;
        EXPECT_EQ(d.turnToward(c.target, c.rate), c.turning) << c.heading << " " << c.target;
        EXPECT_NEAR(d.heading, c.after, 1e-3f) << c.heading << " " << c.target;
    }
}

TEST(angles, From350Toward10TheHeadingGoesUpThrough360AndArrivesExactly) {
    direction d;
    d.heading = 350;
    int calls = 0;
    while (d.turnToward(10, 50) && calls < 100) {
        ++calls;
        EXPECT_GE(d.heading, 0.0f);
        EXPECT_LT(d.heading, 360.0f);
        EXPECT_TRUE(d.heading >= 350.0f || d.heading <= 10.0f) << d.heading;
    }
    EXPECT_EQ(calls + 1, 40) << "20 degrees at 0.5 a call";
    EXPECT_EQ(d.heading, 10.0f);
    // A heading that reaches 360 wraps to 0; headings between 359 and 360 stay as they are.
    d.heading = 359.5f;
    d.turnToward(0.25f, 0);
    EXPECT_EQ(d.heading, 0.0f);
    d.heading = 358.5f;
    d.turnToward(100.0f, 0);
    EXPECT_EQ(d.heading, 359.0f);
    d.turnToward(100.0f, 0);
    EXPECT_EQ(d.heading, 359.5f);
}

TEST(angles, TurnByWrapsItsTarget) {
    runOneFixedFrame(); // 74.75 degrees a call at rate 100: every case arrives at once
    struct Case {
        float heading, delta, target;
    } cases[] = {{350, 20, 10}, {5, -10, 355}, {0, 359, 359}, {300, 59.5f, 359.5f},
                 {10, 360, 10}, {30, -30, 0},  {200, 50, 250}};
    for (const Case& c : cases) {
        direction d;
        d.heading = c.heading;
        EXPECT_FALSE(d.turnBy(c.delta, 100)) << c.heading << " " << c.delta;
        EXPECT_NEAR(d.heading, c.target, 1e-4f) << c.heading << " " << c.delta;
    }
}

TEST(angles, ADirectionComesBackFromAnArchive) {
    direction d;
    d.heading = 123.5f;
    poCArchive out;
    out.openMemory();
    poCPersistence* p = &d;
    out.serialize(p, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    direction* read = nullptr;
    in.serialize(read, true);
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<direction> owned(read);
    EXPECT_EQ(read->heading, 123.5f);
}

TEST(angles, SmoothHeadingAndPitchMoveAQuarterOfTheShortestWay) {
    oxCGroup group;
    testObject object(&group);
    struct Case {
        float current, target, heading, pitch;
    } cases[] = {{350, 10, 355, 355},     {10, 350, 5, 5},    {0, 90, 22.5f, 22.5f},
                 {-30, 10, 340, 340},     {90, -90, 135, 45}, {720, 0, 0, 0},
                 {370, 20, 12.5f, 12.5f}, {180, 0, 135, 135}, {0, 180, 45, 45}};
    for (const Case& c : cases) {
        group.setRotation(oxCVector3d(c.current, c.current, 0), OX_TRANSFORM_SET);
        object.setHeading(c.target, true);
        object.setPitch(c.target, true);
        EXPECT_NEAR(object.getHeading(), c.heading, 1e-3f) << c.current << " " << c.target;
        EXPECT_NEAR(object.getPitch(), c.pitch, 1e-3f) << c.current << " " << c.target;
    }
    // Without smoothing the angle is set as given.
    object.setHeading(400, false);
    object.setPitch(-20, false);
    EXPECT_EQ(object.getHeading(), 400.0f);
    EXPECT_EQ(object.getPitch(), -20.0f);
}

TEST(angles, SideOfSquareInAllNineRegions) {
    const objpos centre(10, 0, 20);
    struct Case {
        float x, z;
        uint8_t side;
    } cases[] = {
        {7, 17, 5},
        {7, 20, 6},
        {7, 23, 7},
        {13, 17, 3},
        {13, 20, 2},
        {13, 23, 1},
        {10, 17, 4},
        {10, 20, 0},
        {10, 23, 0},
        // The edges belong to the square.
        {8, 18, 0},
        {12, 22, 0},
        {7.99f, 22, 6},
        {12, 22.01f, 0},
        {12.01f, 17.99f, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sideOfSquare(objpos(c.x, 5, c.z), centre, 2.0f), c.side) << c.x << " " << c.z;
}

TEST(angles, SideOfFootprintUsesTheOthersRecordAndAnswers0xFFInside) {
    oxCGroup moverNode, otherNode;
    testObject mover(&moverNode), other(&otherNode);
    other.type = 40;
    other.position = objpos(99, 99, 99); // the node's translation counts, not the cache
    otherNode.setTranslation(oxCVector3d(10, 0, 20), OX_TRANSFORM_SET);
    jxtest::placeRecord(40).size = objsize(4, 1, 6); // half sizes 2 (x) and 3 (z)
    struct Case {
        float x, z;
        uint8_t side;
    } cases[] = {{10, 20, 0xFF}, {12, 23, 0xFF}, {8, 17, 0xFF},  {10, 23.5f, 0},
                 {10, 16.5f, 4}, {7.5f, 20, 6},  {12.5f, 25, 1}, {7, 10, 5}};
    for (const Case& c : cases) {
        moverNode.setTranslation(oxCVector3d(c.x, 3, c.z), OX_TRANSFORM_SET);
        EXPECT_EQ(sideOfFootprint(&mover, &other), c.side) << c.x << " " << c.z;
        EXPECT_EQ(mover.position.x, c.x) << "the mover's position is refreshed";
    }
}

} // namespace
