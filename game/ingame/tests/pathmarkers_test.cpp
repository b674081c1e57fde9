// The path markers: the loop laid round a group (waypoints at even headings, each at the reach of
// the unit chosen for that heading, closed by a repeat of the last), loops reused by index across
// frames, groups and the units' links gone after every pass, a fresh loop after the clean-up.
#include "ingame/pathmarkers.h"
#include "oxpath.h"
#include "world/comandob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

// A unit at a place with a reach of its own.
class reachingUnit : public commandObj {
  public:
    reachingUnit(float x, float y, float z, float reach) : reach(reach) {
        position = objpos(x, y, z);
    }
    int executeOrder() override { return 0; }
    float getVisibleRange() override { return reach; }
    float reach;
};

// The point at the unit's reach along heading a (0 along +z, 90 along +x).
oxCVector3d reachAt(const reachingUnit& unit, float a) {
    const float r = a * 3.14159265f / 180.0f;
    return oxCVector3d(unit.position.x + unit.reach * std::sin(r), unit.position.y,
                       unit.position.z + unit.reach * std::cos(r));
}

void expectNear(const oxCVector3d& got, const oxCVector3d& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

oxCList<commandObj*>* groupOf(std::vector<reachingUnit*> units) {
    oxCList<commandObj*>* group = addPathMarkerGroup();
    for (reachingUnit* unit : units) {
        group->add(unit);
        unit->markerGroup = group;
    }
    return group;
}

struct markerTest : ::testing::Test {
    ~markerTest() override { clearPathMarkers(); }
};

TEST_F(markerTest, OneUnitGetsSixWaypointsAtItsReachAndTheClosingOne) {
    reachingUnit unit(10, 2, 20, 5);
    groupOf({&unit});
    updatePathMarkers();
    ASSERT_EQ(pathMarkerPaths().count, 1);
    oxCPath* path = pathMarkerPaths()[0];
    // Each heading's waypoint went in at the front: the last heading first, the closing repeat of
    // the first heading before all.
    ASSERT_EQ(path->getNumWaypoints(), 7);
    expectNear(path->getWaypointPosition(0), reachAt(unit, 0), "closing");
    for (int k = 0; k < 6; ++k)
        expectNear(path->getWaypointPosition(1 + k), reachAt(unit, 300.0f - 60.0f * float(k)),
                   "heading");
    EXPECT_EQ(path->getFlags() & (OX_PATH_HIDE_LINES | OX_PATH_SPLINE), OX_PATH_SPLINE);
    EXPECT_EQ(path->getOptions() & (OX_NODE_HIDDEN | OX_NODE_ON_GROUND), OX_NODE_ON_GROUND);
    EXPECT_EQ(path->getMode(), oxANIMATOR_LOOPFORWARD);
    EXPECT_FLOAT_EQ(path->getDuration(), 3.0f);
    // Times follow the distance: the first is 0, the last 1, rising in between.
    EXPECT_FLOAT_EQ(path->getWaypointRelativeTime(0), 0.0f);
    EXPECT_FLOAT_EQ(path->getWaypointRelativeTime(6), 1.0f);
    for (int i = 1; i < 7; ++i)
        EXPECT_GT(path->getWaypointRelativeTime(i), path->getWaypointRelativeTime(i - 1));
    // Without a level there is no marker model: the loop is laid all the same.
    EXPECT_EQ(path->getFirstChild(), nullptr);
}

TEST_F(markerTest, EachHeadingTakesTheNearestUnitInAngleUnlessTheOthersReachLiesFarther) {
    // Two units either side of the centre (headings 270 and 90), eight headings 45 apart. Equal
    // angles keep the first unit; a nearer one in angle wins only with a reach at least as far
    // from the centre.
    struct Case {
        const char* name;
        float westReach, eastReach;
        int chosen[8]; // 0 west, 1 east, for headings 0, 45 ... 315
    };
    const Case cases[] = {
        {"equal reaches", 1, 1, {0, 1, 1, 1, 0, 0, 0, 0}},
        {"a long western reach", 40, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a long eastern reach", 1, 40, {0, 1, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        reachingUnit west(-10, 0, 0, c.westReach);
        reachingUnit east(10, 0, 0, c.eastReach);
        groupOf({&west, &east});
        updatePathMarkers();
        oxCPath* path = pathMarkerPaths()[0];
        ASSERT_EQ(path->getNumWaypoints(), 9) << c.name;
        for (int k = 0; k < 8; ++k) {
            const float a = 45.0f * float(k);
            const reachingUnit& unit = c.chosen[k] == 0 ? west : east;
            expectNear(path->getWaypointPosition(8 - k), reachAt(unit, a), c.name);
        }
        expectNear(path->getWaypointPosition(0), path->getWaypointPosition(8), c.name);
    }
}

TEST_F(markerTest, LoopsAreReusedByIndexAndTheGroupsAndLinksGoEveryPass) {
    reachingUnit a(0, 0, 0, 2), b(50, 0, 0, 3), c(100, 0, 0, 4), d(-60, 0, 5, 1);
    groupOf({&a});
    groupOf({}); // an empty group takes no loop
    groupOf({&b});
    groupOf({&c});
    updatePathMarkers();
    for (reachingUnit* unit : {&a, &b, &c})
        EXPECT_EQ(unit->markerGroup, nullptr);
    ASSERT_EQ(pathMarkerPaths().count, 3);
    const oxCList<oxCPath*> first = pathMarkerPaths();
    expectNear(first[1]->getWaypointPosition(1), reachAt(b, 300), "b's loop");
    expectNear(first[2]->getWaypointPosition(1), reachAt(c, 300), "c's loop");

    // The next frame's one group lays loop 0 again; loops 1 and 2 keep their last loops.
    groupOf({&d});
    updatePathMarkers();
    EXPECT_EQ(d.markerGroup, nullptr);
    ASSERT_EQ(pathMarkerPaths().count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pathMarkerPaths()[i], first[i]);
    expectNear(first[0]->getWaypointPosition(1), reachAt(d, 300), "d's loop");
    expectNear(first[1]->getWaypointPosition(1), reachAt(b, 300), "b's kept loop");
    expectNear(first[2]->getWaypointPosition(1), reachAt(c, 300), "c's kept loop");

    // A frame without groups changes nothing.
    updatePathMarkers();
    expectNear(first[0]->getWaypointPosition(1), reachAt(d, 300), "d's loop kept");

    // Groups still waiting and every loop go with the clean-up; the next group gets a new loop.
    groupOf({&a});
    clearPathMarkers();
    EXPECT_EQ(a.markerGroup, nullptr);
    EXPECT_EQ(pathMarkerPaths().count, 0);
    updatePathMarkers();
    EXPECT_EQ(pathMarkerPaths().count, 0);
    groupOf({&b});
    updatePathMarkers();
    ASSERT_EQ(pathMarkerPaths().count, 1);
    expectNear(pathMarkerPaths()[0]->getWaypointPosition(1), reachAt(b, 300), "fresh loop");
}

} // namespace
