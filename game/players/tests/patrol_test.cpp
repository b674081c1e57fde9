// Patrol paths: the level section's reader and its refusals as one table, the units joining
// from the level's object table, the walk along looping, back-and-forth and one-way paths,
// nearest starts, pause, resume and release, the cache look-ups, the debug lines and the saved
// form.
#include "players/patrol.h"

#include "oxfile.h"
#include "oxscript.h"
#include "poArchive.h"
#include "shell/textstrings.h"
#include "tests/support/handles.h"
#include "tests/support/testsob.h"
#include "testutil.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Smallest concrete unit the tests can put on a path. Its executeOrder does nothing, so a unit
// never moves by itself here and each step of its patrol link comes from a call in the test.
class patrolUnit : public jxtest::testSob {
  public:
    patrolUnit() { type = 1; }
    int executeOrder() override { return 0; }
};

// Corners in walking order, 10 apart, so waypoints 0 to 3 are easy to check by hand. Tests that
// want a shorter path pass a smaller count with the same array.
std::vector<objpos> square() {
    return {objpos(0, 0, 0), objpos(10, 0, 0), objpos(10, 0, 10), objpos(0, 0, 10)};
}

// The waypoints a unit visits from its first, n steps in all.
std::vector<int> walk(patrolPath& path, int steps) {
    unitPatrolPath link(&path, 0);
    // An explicit index starts the link on that waypoint; -1, as used in the loop below, lets the
    // path's flags choose the next one. The first visit is therefore recorded before the loop.
    link.nextWaypoint(0);
    std::vector<int> visited{link.index};
    for (int i = 1; i < steps; ++i) {
        link.nextWaypoint(-1);
        // Stepping past the end of a one-way path clears started but leaves index on the last
        // waypoint. Stopping here keeps that waypoint from being listed twice, so the result can
        // be shorter than steps.
        if (!link.started)
            break;
        visited.push_back(link.index);
    }
    return visited;
}

class patrol : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
    }
    void TearDown() override {
        // The paths hang on a static list that outlives the fixture, so any left behind would turn
        // up in the next test.
        patrolPath::deleteAll();
        GameRootTest::TearDown();
    }

    // The patrol section's text read as the level loader reads it (after its symbol).
    bool read(const std::string& section) {
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before openRead opens it.
        std::ofstream(root / "bin" / "p.qlv") << section << "\n";
        oxCScript script;
        // The symbols are loaded before the section is read. A false result can come from any of
        // the three steps, which is why the table also checks which paths were left behind.
        return script.openRead("p.qlv", true) && loadEditorSymbols() &&
               patrolPath::readLevelScript(&script);
    }
};

TEST_F(patrol, TheReaderAndItsRefusals) {
    // Builds 256 points (0 1) to (255 1), one more than the limit. Points are x z pairs ended by a
    // pair whose x is -1; the two numbers after that pair are the looping and back-and-forth
    // flags.
    std::string longPath = "patrolpath ( \"long\"";
    for (int i = 0; i < 256; ++i) {
        longPath += ' ';
        longPath += std::to_string(i);
        longPath += " 1";
    }
    longPath += " -1 -1 0 0 )";
    struct Case {
        const char* what;
        std::string text;
        bool result;
        // Each path read: name and waypoint count; the first path's unit entries.
        std::vector<std::pair<std::string, int>> paths;
        // At this stage these are indexes into the level's object table, not handles; resolveUnits
        // turns them into handles later.
        std::vector<uint32_t> units;
    };
    // Two kinds of bad input are told apart. A refused entry (unknown path name, too many points)
    // is skipped, reading goes on and the result stays true, so "d" is still read after the long
    // path. Broken syntax returns false, yet what was read before it stays: the last case keeps
    // path "a" with unit 4.
    const std::vector<Case> cases = {
        {"empty", "( )", true, {}, {}},
        {"two paths and units",
         "( patrolpath ( \"a\" 1 2 3 4 5 6 -1 -1 1 0 ) patrolpath ( \"b\" 7 8 -1 0 0 1 ) "
         "patrolpoint ( \"a\" 4 9 -1 ) )",
         true,
         {{"a", 3}, {"b", 1}},
         {4, 9}},
        {"a looping path that closes on its start",
         "( patrolpath ( \"c\" 1 2 3 4 1 2 -1 0 1 0 ) )",
         true,
         {{"c", 2}},
         {}},
        {"units of an unknown path are refused",
         "( patrolpath ( \"a\" 1 2 -1 0 0 0 ) patrolpoint ( \"zz\" 4 -1 ) )",
         true,
         {{"a", 1}},
         {}},
        {"units replace the earlier ones",
         "( patrolpath ( \"a\" 1 2 -1 0 0 0 ) patrolpoint ( \"a\" 4 -1 ) "
         "patrolpoint ( \"a\" 5 -1 ) )",
         true,
         {{"a", 1}},
         {5}},
        {"over 255 points is refused",
         "( " + longPath + " patrolpath ( \"d\" 1 1 -1 0 0 0 ) )",
         true,
         {{"d", 1}},
         {}},
        {"no opening bracket", "patrolpath", false, {}, {}},
        {"a number where an entry starts", "( 5 )", false, {}, {}},
        {"another symbol", "( weather ( ) )", false, {}, {}},
        {"points cut short", "( patrolpath ( \"a\" 1 2 3 ) )", false, {}, {}},
        {"no name", "( patrolpath ( 1 2 -1 0 0 0 ) )", false, {}, {}},
        {"units cut short",
         "( patrolpath ( \"a\" 1 2 -1 0 0 0 ) patrolpoint ( \"a\" 4 ) )",
         false,
         {{"a", 1}},
         {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed read can leave paths on the list, and they would spoil the next case's count.
        patrolPath::deleteAll();
        EXPECT_EQ(read(c.text), c.result);
        // Has to be an ASSERT, since the loop below indexes allPaths by the expected size.
        ASSERT_EQ(patrolPath::allPaths.size(), c.paths.size());
        for (size_t i = 0; i < c.paths.size(); ++i) {
            EXPECT_STREQ(patrolPath::allPaths[i]->getName(), c.paths[i].first.c_str());
            EXPECT_EQ(patrolPath::allPaths[i]->getWaypointCount(), c.paths[i].second);
        }
        if (!c.paths.empty()) {
            const oxCList<uint32_t>& units = patrolPath::allPaths[0]->units;
            EXPECT_EQ(std::vector<uint32_t>(units.items, units.items + units.count), c.units);
        }
    }
    // Points are (x, 0, z).
    patrolPath::deleteAll();
    ASSERT_TRUE(read("( patrolpath ( \"a\" 1.5 2 -1 0 0 0 ) )"));
    const objpos& p = patrolPath::allPaths[0]->getWaypoint(0);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 2.0f);
}

TEST_F(patrol, LevelObjectsJoinTheirPathAndHeadForTheFirstWaypoint) {
    const std::vector<objpos> points = square();
    // A path pushed onto allPaths belongs to that list and is freed by deleteAll, so it must come
    // from new. Paths made on the stack in other tests are never pushed.
    auto* path = new patrolPath("a", points.data(), 4, 1, 0);
    patrolPath::allPaths.push_back(path);
    patrolUnit first, second;
    ASSERT_TRUE(jxtest::fileUnderHandle(first, 201));
    ASSERT_TRUE(jxtest::fileUnderHandle(second, 202));
    commandObj* table[] = {nullptr, &first, &second};
    // Entry 0 has no object (scenery) and 7 lies outside the table: both are dropped.
    for (uint32_t index : {2u, 0u, 1u, 7u})
        path->units.add(index);
    // Replaces each index in the list by the handle of the object at that place, keeping the
    // order: 2 becomes 202, 0 is dropped, 1 becomes 201, and 7 is dropped because the table has 3
    // entries.
    patrolPath::resolveUnits(table, 3);
    EXPECT_EQ(std::vector<uint32_t>(path->units.items, path->units.items + path->units.count),
              (std::vector<uint32_t>{202, 201}));
    for (patrolUnit* u : {&first, &second}) {
        ASSERT_NE(u->patrolLink, nullptr);
        EXPECT_EQ(u->patrolLink->path, path);
        EXPECT_EQ(u->patrolLink->index, 0);
        EXPECT_TRUE(u->patrolLink->started);
        EXPECT_TRUE(u->patrolLink->waiting);
    }
    // Joining again keeps one entry; leaving takes it out; a unit that goes leaves.
    first.joinPatrolPath(path, 2);
    EXPECT_EQ(path->units.count, 2);
    EXPECT_EQ(first.patrolLink->index, 2);
    first.leavePatrolPath();
    EXPECT_EQ(first.patrolLink, nullptr);
    EXPECT_EQ(path->units.count, 1);
    first.joinPatrolPath(path, 0);
    // Both units are on the path again at this point. Releasing them empties the list and clears
    // their links, while the path itself stays alive.
    patrolPath::releaseAllUnits();
    EXPECT_EQ(path->units.count, 0);
    EXPECT_EQ(first.patrolLink, nullptr);
    EXPECT_EQ(second.patrolLink, nullptr);
}

TEST_F(patrol, TheWalkByTheFlags) {
    const std::vector<objpos> points = square();
    struct Case {
        const char* what;
        int32_t looping, backAndForth;
        int count;
        std::vector<int> visits;
    };
    // A back-and-forth walk turns at either end without repeating it: 3 is followed by 2, and 0 by
    // 1. With a single looping waypoint the index cannot change, but the link stays started, so
    // three steps give three visits.
    const Case cases[] = {
        {"looping", 1, 0, 4, {0, 1, 2, 3, 0, 1}},
        {"back and forth", 0, 1, 4, {0, 1, 2, 3, 2, 1, 0, 1}},
        {"looping wins over back and forth", 1, 1, 4, {0, 1, 2, 3, 0}},
        {"neither: the last waypoint ends it", 0, 0, 4, {0, 1, 2, 3}},
        {"one waypoint stays on its index", 1, 0, 1, {0, 0, 0}},
        {"back and forth on two", 0, 1, 2, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        patrolPath path("p", points.data(), c.count, c.looping, c.backAndForth);
        // The number of steps is the length of the expected list, so a walk that ends early shows
        // up as a shorter vector.
        const std::vector<int> visited = walk(path, int(c.visits.size()));
        EXPECT_EQ(visited, c.visits);
    }
    // After the last waypoint of a one-way path the link stands on it, no longer started.
    patrolPath once("p", points.data(), 4, 0, 0);
    unitPatrolPath link(&once, 0);
    link.nextWaypoint(3);
    // Cleared by hand so that the check below proves the ending step sets it again.
    link.waiting = false;
    link.nextWaypoint(-1);
    EXPECT_FALSE(link.started);
    EXPECT_EQ(link.index, 3);
    EXPECT_TRUE(link.waiting);
    // A link not yet started starts where it is.
    unitPatrolPath fresh(&once, 2);
    fresh.nextWaypoint(-1);
    EXPECT_TRUE(fresh.started);
    EXPECT_EQ(fresh.index, 2);
}

TEST_F(patrol, ALoopingPathDropsARepeatedStart) {
    std::vector<objpos> points = square();
    points.push_back(points[0]);
    // The fifth point equals the first. Kept on a looping path, it would add a leg of no length
    // between index 4 and index 0; a one-way path may really end where it began, so it keeps all
    // five.
    const patrolPath looping("l", points.data(), 5, 1, 0);
    EXPECT_EQ(looping.getWaypointCount(), 4);
    const patrolPath oneWay("o", points.data(), 5, 0, 0);
    EXPECT_EQ(oneWay.getWaypointCount(), 5);
}

TEST_F(patrol, StartAtTheNearestWaypoint) {
    const std::vector<objpos> points = square();
    patrolPath path("p", points.data(), 4, 1, 0);
    // From (9, 1) the squared distance to waypoint 1 is 1 + 1 = 2, against 82 to waypoint 0. From
    // (5, 0) waypoints 0 and 1 are both 5 away, and the lower index wins.
    struct Case {
        objpos from;
        int expected;
    } cases[] = {
        {objpos(9, 0, 1), 1},
        {objpos(1, 0, 9), 3},
        // Equal distances: the first.
        {objpos(5, 0, 0), 0},
    };
    for (const Case& c : cases) {
        // Index 2 is the answer to none of the cases, so a call that left the index alone would
        // fail each of them.
        unitPatrolPath link(&path, 2);
        link.startAtNearest(c.from);
        EXPECT_EQ(link.index, c.expected);
        EXPECT_TRUE(link.started);
    }
    patrolPath empty("e", nullptr, 0, 0, 0);
    unitPatrolPath link(&empty, 0);
    // No waypoint: the link starts where it stands.
    link.startAtNearest(objpos(1, 0, 1));
    EXPECT_EQ(link.index, 0);
    EXPECT_TRUE(link.started);
}

TEST_F(patrol, APausedPathKeepsItsUnitsAndResumingRestartsThem) {
    const std::vector<objpos> points = square();
    auto* path = new patrolPath("a", points.data(), 4, 1, 0);
    patrolPath::allPaths.push_back(path);
    patrolUnit u;
    ASSERT_TRUE(jxtest::fileUnderHandle(u, 203));
    u.joinPatrolPath(path, 2);
    u.patrolLink->nextWaypoint(2);
    u.patrolLink->waiting = false;
    patrolPath::pauseAll();
    EXPECT_FALSE(path->isActive());
    EXPECT_FALSE(u.patrolLink->started);
    EXPECT_TRUE(u.patrolLink->waiting);
    // The unit goes on with waypoint 2, the one it held when paused, and does not skip to 3.
    patrolPath::resumeAll();
    EXPECT_TRUE(path->isActive());
    EXPECT_TRUE(u.patrolLink->started);
    EXPECT_EQ(u.patrolLink->index, 2);
    // Names must match in full and in case; anything else gives null.
    EXPECT_EQ(patrolPath::findByName("a"), path);
    EXPECT_EQ(patrolPath::findByName("A"), nullptr);
    EXPECT_EQ(patrolPath::findByName("ab"), nullptr);
    // Deleting the path takes the link from its unit.
    patrolPath::deleteAll();
    EXPECT_EQ(u.patrolLink, nullptr);
}

// A saved game keeps a unit's link and its path's list of units apart: a unit its path does not
// list still leaves it safely once the path is gone.
TEST_F(patrol, AUnitItsDeletedPathDidNotListLeavesIt) {
    const std::vector<objpos> points = square();
    auto* path = new patrolPath("a", points.data(), 4, 1, 0);
    patrolPath::allPaths.push_back(path);
    patrolUnit u;
    ASSERT_TRUE(jxtest::fileUnderHandle(u, 204));
    u.joinPatrolPath(path, 0);
    // Empties the list behind the unit's back, which leaves the unit with a link the path knows
    // nothing about.
    path->units.count = 0;
    // Links are taken away by way of the path's own list, so this unit keeps its link after the
    // path is gone.
    patrolPath::deleteAll();
    ASSERT_NE(u.patrolLink, nullptr) << "the path did not know the unit";
    u.leavePatrolPath();
    EXPECT_EQ(u.patrolLink, nullptr);
}

TEST_F(patrol, NothingIsCachedSoNothingIsFound) {
    const std::vector<objpos> points = square();
    patrolPath path("p", points.data(), 4, 1, 0);
    EXPECT_EQ(path.findCachedRoute(objpos(0, 0, 0), objpos(10, 0, 0)), nullptr);
    EXPECT_FALSE(path.hasCachedSegment(0, 0, 10, 0));
    // Without an engine there is nothing to draw on.
    path.drawDebug();
}

TEST_F(patrol, PathsAndLinksComeBackFromAnArchive) {
    const std::vector<objpos> points = square();
    // The two paths differ in name, count and flags, so fields that were swapped or read from the
    // wrong path would show.
    patrolPath::allPaths.push_back(new patrolPath("first", points.data(), 4, 0, 1));
    patrolPath::allPaths.push_back(new patrolPath("second", points.data(), 2, 1, 0));
    // No object has to exist for 77: the list is saved and loaded as plain numbers.
    patrolPath::allPaths[1]->units.add(77);
    unitPatrolPath link(patrolPath::allPaths[1], 1);
    link.nextWaypoint(1);
    link.direction = -1;
    link.lastStepTime = 4000;

    poCArchive out;
    out.openMemory();
    unitPatrolPath* written = &link;
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    // Empties the list so that the paths found after reading can only have come from the archive.
    patrolPath::deleteAll();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    unitPatrolPath* read = nullptr;
    in.serialize(read, true);
    // The link is claimed before the archive is closed; from then on the test owns it and hands it
    // to the unique_ptr.
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<unitPatrolPath> owned(read);
    // Only the link was written, and it points to "second" alone, yet "first" comes back too:
    // saving a link brings the whole path list with it, in order.
    ASSERT_EQ(patrolPath::allPaths.size(), 2u);
    // The link must point at the path on the list, not at a second copy of it.
    EXPECT_EQ(read->path, patrolPath::allPaths[1]);
    EXPECT_EQ(read->index, 1);
    EXPECT_TRUE(read->started);
    EXPECT_EQ(read->direction, -1);
    EXPECT_TRUE(read->waiting);
    EXPECT_EQ(read->lastStepTime, 4000u);
    const patrolPath& first = *patrolPath::allPaths[0];
    EXPECT_STREQ(first.getName(), "first");
    EXPECT_EQ(first.getWaypointCount(), 4);
    EXPECT_EQ(first.getWaypoint(2).x, 10.0f);
    EXPECT_EQ(first.getWaypoint(2).z, 10.0f);
    EXPECT_TRUE(first.isBackAndForth());
    EXPECT_FALSE(first.isLooping());
    EXPECT_EQ(patrolPath::allPaths[1]->units.count, 1);
    EXPECT_EQ(patrolPath::allPaths[1]->units[0], 77u);
}

TEST_F(patrol, ACorruptArchiveFailsWithoutLeaks) {
    const std::vector<objpos> points = square();
    patrolPath::allPaths.push_back(new patrolPath("first", points.data(), 4, 0, 1));
    poCArchive out;
    out.openMemory();
    patrolPath* written = patrolPath::allPaths[0];
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    patrolPath::deleteAll();
    // A reference into out, which must therefore outlive the loop.
    const std::vector<unsigned char>& bytes = out.getBytes();
    // Every cut of the archive fails cleanly (the sanitizers see any leak or overrun).
    for (size_t cut = 8; cut < bytes.size(); cut += 3) {
        poCArchive in;
        // A cut may already be refused on opening, which counts as a clean failure. The cuts grow
        // by three bytes and stay below the full size, so the complete archive is never tried.
        if (!in.openMemory(bytes.data(), cut))
            continue;
        patrolPath* read = nullptr;
        // Nothing is claimed or deleted through this pointer here, so whatever was built before
        // the cut has to be freed by the archive or by deleteAll.
        in.serialize(read, true);
        // The failure is read from close, not from serialize.
        EXPECT_FALSE(in.close()) << cut;
        patrolPath::deleteAll();
    }
}

} // namespace
