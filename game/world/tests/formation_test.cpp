// The shared formation: grid cells, the place test's steps as a table, the move search's order
// against a brute-force walk of the nine rings on random worlds, the shape-keeping offset and
// the strict switch, the ring walks with their budget and second round as tables, a helicopter
// target's narrower band, the destination search, and the saved record.
#include "ai/battalion.h"
#include "oxdummy.h"
#include "oxgroup.h"
#include "oxmap.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "world/formation.h"
#include "world/tests/formationtestworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace combattest;
using namespace formationtest;

// The eye marker of the sight tests. The terrain test asks for its box once per line that got
// past the attribute grid: it notes where it stands then and, for a spot the test refuses,
// answers a box around a point behind a ridge of the test's, so that the terrain blocks the
// line.
class eyeMarker : public oxCDummy {
  public:
    // Stands in for the engine's eye marker and turns the terrain's question into a probe: it logs
    // the spot, then either answers with the dummy's own box or with one that puts the line's
    // start behind the ridge. The order of the log is therefore the order in which spots were
    // tried.
    const oxCBox3d& getOwnBoundingBox() override {
        const oxCVector3d at = getTranslation();
        if (seen)
            seen->push_back({at.x, at.z});
        // Kept in a member because the method returns a reference; a local box would be gone by
        // the time the caller reads it.
        box = oxCDummy::getOwnBoundingBox();
        if (refuses && refuses(at.x, at.z)) {
            // A bounding box is in the marker's own space, so the marker's position is subtracted.
            // With the marker at x 40, z 32 and the point at x 32, z 62, the local point is x -8,
            // z 30.
            const oxCVector3d local = behindRidge - at;
            box = oxCBox3d(local, local);
        }
        return box;
    }
    // Null means that nothing is recorded.
    std::vector<std::pair<float, float>>* seen = nullptr;
    // An empty function refuses nothing; behindRidge matters only for a spot this one refuses.
    std::function<bool(float, float)> refuses;
    oxCVector3d behindRidge;

  private:
    oxCBox3d box;
};

// Ground world whose eye marker reports to the test. Sight questions asked by the shared formation
// arrive in sighted, and a test steers the answers through seesFrom; left empty, it lets the
// terrain decide. The shared formation is replaced by a fresh one on both sides of each test.
class formations : public groundWorld {
  protected:
    void SetUp() override {
        groundWorld::SetUp();
        // Every eye point the terrain is asked about, and the answer the test gives.
        eye.seen = &sighted;
        // The lambda reads seesFrom when it is called, so a test can set or change it long after
        // SetUp.
        eye.refuses = [this](float x, float z) { return seesFrom && !seesFrom(x, z); };
        engine.markerNodes[0] = &eye;
        theFormation = formation();
    }
    void TearDown() override {
        // The shared formation holds plain pointers to units and member records. Replacing it
        // before the world is torn down keeps it from pointing at objects of a finished test.
        theFormation = formation();
        groundWorld::TearDown();
    }
    // Adding up the bytes counts the taken cells because a cell holds 0 or 1. A fresh formation
    // gives 1, its centre cell.
    static int takenCells(const formation& f) {
        int n = 0;
        for (const auto& row : f.grid)
            for (uint8_t cell : row)
                n += cell;
        return n;
    }

    std::vector<std::pair<float, float>> sighted;
    std::function<bool(float, float)> seesFrom;
    eyeMarker eye;
};

TEST_F(formations, GridCellsCountFromTheTruncatedCentre) {
    formation f;
    // The centre truncates to (10, -3), not to -4, and lands in cell 16. A coordinate's cell is
    // its truncated value minus the truncated centre plus 16: -5.9 gives -5 - 10 + 16 = 1, while
    // 26 gives 32, one past the last cell.
    f.gridCentre = objpos(10.7f, 0, -3.2f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, z;
        bool inside;
        int cx, cz;
    } cases[] = {
        {10.7f, -3.2f, true, 16, 16},  // the centre's own cell
        {11.0f, -3.2f, true, 17, 16},  // the next whole number
        {-5.9f, 0.0f, true, 1, 19},    // truncation toward zero
        {-6.0f, 0.0f, true, 0, 19},    // the first row
        {-7.0f, 0.0f, false, 0, 0},    // beyond it
        {25.99f, 12.5f, true, 31, 31}, // the last row and column
        {26.0f, 0.0f, false, 0, 0},    {10.0f, 13.0f, false, 0, 0},
        {nan, 0.0f, false, 0, 0}, // no number: outside, never converted
        {1e30f, 0.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows a cell that was never written. For a point outside, only the return
        // value is checked, so callers must not rely on the cell numbers then.
        int cx = -1, cz = -1;
        EXPECT_EQ(f.cellOf(objpos(c.x, 0, c.z), cx, cz), c.inside) << c.x << "," << c.z;
        if (c.inside) {
            EXPECT_EQ(cx, c.cx) << c.x;
            EXPECT_EQ(cz, c.cz) << c.z;
        }
    }
    // A grid centre that is no number puts everything outside.
    int cx = 0, cz = 0;
    f.gridCentre.x = nan;
    EXPECT_FALSE(f.cellOf(objpos(1, 0, 1), cx, cz));
}

TEST_F(formations, RegionNumbersComeFromTheMapCellAndZeroOutsideIt) {
    setRegion(3, 200, 7);
    // Both cells have clearly different x and z, so a lookup that swapped the axes would miss
    // them.
    setRegion(255, 0, 9);
    EXPECT_EQ(regionNumberAt(objpos(3.9f, 0, 200.1f)), 7);
    EXPECT_EQ(regionNumberAt(objpos(255.5f, 0, 0.0f)), 9);
    // Valid coordinates run from 0 up to but not including 256. -0.5 already counts as outside,
    // although truncation alone would bring it to column 0.
    EXPECT_EQ(regionNumberAt(objpos(-0.5f, 0, 200.0f)), 0);
    EXPECT_EQ(regionNumberAt(objpos(256.0f, 0, 0.0f)), 0);
    EXPECT_EQ(regionNumberAt(objpos(std::numeric_limits<float>::quiet_NaN(), 0, 200)), 0);
    EXPECT_EQ(regionNumberAt(objpos(3.5f, 0, std::numeric_limits<float>::infinity())), 0);
}

// The place (33.5, 32.5) on a grid centred at (32, 32): cell (17, 16).
TEST_F(formations, ThePlaceTestRejectsAtItsFirstFailingStep) {
    tuneWeapons(kTank, {{0, 50, 0xFF, 0}});
    // Each case changes a baseline that the loop sets up and that would be accepted. The count in
    // taken includes the centre cell, so 1 means that nothing was marked and 2 means the place's
    // cell is taken, either by the test itself or by the case beforehand.
    struct Case {
        const char* what;
        int type; // of the unit; negative: a member record of that type instead
        std::function<void(formations&, formation&)> setUp;
        bool accepted;
        int taken; // grid cells taken afterwards
    };
    // A wide ring that the place passes easily: its squared distance is 9, between 0 and 100. The
    // cases then tighten one limit or put a wall in the way.
    auto ring = [](formation& f) {
        f.ringMode = true;
        f.ringCentre = objpos(30.5f, 0, 32.5f); // 3 from the place along x
        f.outerSq = 100.0f;
        f.innerSq = 0.0f;
    };
    // The refusals by region, ground, group limits, ring and sight leave the count at 1: a place
    // is marked only when no step has refused it, so a failed try does not block the cell for
    // another unit.
    const Case cases[] = {
        {"a free cell is taken", kTank, nullptr, true, 2},
        {"a taken cell with strict", kTank,
         [](formations&, formation& f) {
             // 33 - 32 + 16 = 17 and 32 - 32 + 16 = 16. The cell is taken before the test runs, so
             // the count is 2 even though the place is refused.
             f.grid[17][16] = 1;
             f.strict = true;
         },
         false, 2},
        {"a taken cell without strict", kTank,
         [](formations&, formation& f) { f.grid[17][16] = 1; }, true, 2},
        {"outside the grid with strict", kTank,
         [](formations&, formation& f) {
             // Around (10, 10) the place would be cell 33 - 10 + 16 = 39, beyond 31.
             f.gridCentre = objpos(10, 0, 10);
             f.strict = true;
         },
         false, 1},
        {"outside the grid without strict: accepted, nothing marked", kTank,
         [](formations&, formation& f) { f.gridCentre = objpos(10, 0, 10); }, true, 1},
        {"the grid skipped: a taken cell passes strict", kTank,
         [](formations&, formation& f) {
             f.grid[17][16] = 1;
             f.strict = true;
             f.ignoreGrid = true;
         },
         true, 2},
        {"the grid skipped: a free cell is not marked", kTank,
         [](formations&, formation& f) { f.ignoreGrid = true; }, true, 1},
        {"another region", kTank, [](formations& w, formation&) { w.setRegion(33, 32, 5); }, false,
         1},
        {"the unit's region", kTank,
         [](formations& w, formation& f) {
             w.setRegion(33, 32, 5);
             f.unitRegion = 5;
         },
         true, 2},
        {"the destination's region", kTank,
         [](formations& w, formation& f) {
             w.setRegion(33, 32, 5);
             f.destRegion = 5;
         },
         true, 2},
        {"a ring search compares the target's region, not the destination's", kTank,
         [&](formations& w, formation& f) {
             // The same region number that let the place through as the destination's must not
             // help once the ring mode is on.
             w.setRegion(33, 32, 5);
             f.destRegion = 5;
             ring(f);
         },
         false, 1},
        {"the target's region", kTank,
         [&](formations& w, formation& f) {
             w.setRegion(33, 32, 5);
             f.targetRegion = 5;
             ring(f);
         },
         true, 2},
        {"a helicopter ignores regions", 20,
         [](formations& w, formation&) { w.setRegion(33, 32, 5); }, true, 2},
        {"a plane ignores regions", 26, [](formations& w, formation&) { w.setRegion(33, 32, 5); },
         true, 2},
        {"a ship does not", 27, [](formations& w, formation&) { w.setRegion(33, 32, 5); }, false,
         1},
        {"a member record's type counts without a unit", -25,
         [](formations& w, formation&) { w.setRegion(33, 32, 5); }, true, 2},
        {"water for a land unit", kTank,
         [](formations& w, formation&) { w.setCell(33, 32, attributeMap::kWater); }, false, 1},
        {"a blocked cell", kTank,
         [](formations& w, formation&) {
             // The cell is still land, so the refusal can come only from the blocked bit.
             w.setCell(33, 32, attributeMap::kLand | attributeMap::kBlocked);
         },
         false, 1},
        {"land the unit may not enter", kTank, [](formations&, formation& f) { f.cannotGoOn = 1; },
         false, 1},
        {"within 2.5 x the spread of the destination", kTank,
         [](formations&, formation& f) {
             // The squared distance is compared with 2.5 times the spread, limit included: 2.5 x
             // 22.5 = 56.25 just passes, while the next case's 22.4 gives 56 and fails.
             f.destination = objpos(33.5f, 0, 40.0f); // 7.5 away: 56.25
             f.spread = 22.5f;
         },
         true, 2},
        {"beyond it", kTank,
         [](formations&, formation& f) {
             f.destination = objpos(33.5f, 0, 40.0f);
             f.spread = 22.4f;
         },
         false, 1},
        {"a height 2 apart", kTank,
         [](formations& w, formation& f) {
             // The destination is 7 and 8 away, 113 squared against a limit of 250, so distance
             // cannot decide here. The record's y stays 0 in these cases; the height difference
             // comes from the terrain.
             w.setHeightAround(40, 40, 2.0f);
             f.destination = objpos(40.5f, 0, 40.5f);
             f.spread = 100.0f;
         },
         true, 2},
        {"higher than 2 apart", kTank,
         [](formations& w, formation& f) {
             w.setHeightAround(40, 40, 2.5f);
             f.destination = objpos(40.5f, 0, 40.5f);
             f.spread = 100.0f;
         },
         false, 1},
        {"a helicopter ignores heights", 22,
         [](formations& w, formation& f) {
             w.setHeightAround(40, 40, 2.5f);
             f.destination = objpos(40.5f, 0, 40.5f);
             f.spread = 100.0f;
         },
         true, 2},
        {"a ship too", 31,
         [](formations& w, formation& f) {
             w.setHeightAround(40, 40, 2.5f);
             f.destination = objpos(40.5f, 0, 40.5f);
             f.spread = 100.0f;
         },
         true, 2},
        {"a plane does not", 25,
         [](formations& w, formation& f) {
             w.setHeightAround(40, 40, 2.5f);
             f.destination = objpos(40.5f, 0, 40.5f);
             f.spread = 100.0f;
         },
         false, 1},
        {"no spread: no group limits", kTank,
         [](formations& w, formation& f) {
             w.setHeightAround(40, 40, 9.0f);
             // The squared distance is 26.5^2 + 27.5^2 = 1458.5, which a spread of 0 must not turn
             // into a limit of 0.
             f.destination = objpos(60, 0, 60);
         },
         true, 2},
        // (3 + 1/128)^2 + (1/128)^2 = 9.04699707
        {"outside the outer ring once pushed out", kTank,
         [&](formations&, formation& f) {
             ring(f);
             // The plain squared distance, 9, would pass this limit. Only the nudge of 1/128 away
             // from the centre on each axis makes it fail.
             f.outerSq = 9.04f;
         },
         false, 1},
        {"inside it", kTank,
         [&](formations&, formation& f) {
             ring(f);
             f.outerSq = 9.05f;
         },
         true, 2},
        // (3 - 1/128)^2 + (1/128)^2 = 8.95324707
        {"inside the inner ring once pulled in", kTank,
         [&](formations&, formation& f) {
             ring(f);
             // Here the nudge goes toward the centre: 9 lies outside 8.96, but 8.953 does not.
             f.innerSq = 8.96f;
         },
         false, 1},
        {"outside it", kTank,
         [&](formations&, formation& f) {
             ring(f);
             f.innerSq = 8.95f;
         },
         true, 2},
        {"no line of sight to the ring centre", kTank,
         [&](formations& w, formation& f) {
             ring(f);
             // The wall at x = 32 stands between the place at 33.5 and the ring centre at 30.5.
             w.wallAt(32.0f);
         },
         false, 1},
        {"a weapon that fires without sight needs none", kTank,
         [&](formations& w, formation& f) {
             ring(f);
             w.wallAt(32.0f);
             // The last number of the weapon entry is what lifts the need for sight; the wall
             // stays where it is.
             w.tuneWeapons(kTank, {{0, 50, 0xFF, 1}});
         },
         true, 2},
        {"nor does a member whose type's default weapon fires without it", -kTank,
         [&](formations& w, formation& f) {
             ring(f);
             w.wallAt(32.0f);
             w.tuneWeapons(kTank, {{0, 50, 0xFF, 1}});
             // A member record has no unit to ask about its weapons, so the default weapon of its
             // type decides.
             objectInfoTable[kTank]->setDefaultWeapon(kShot);
         },
         true, 2},
        {"a member whose default weapon needs sight", -kTank,
         [&](formations& w, formation& f) {
             ring(f);
             w.wallAt(32.0f);
             objectInfoTable[kTank]->setDefaultWeapon(kShot);
         },
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theFormation = formation();
        formation& f = theFormation;
        // Moves the wall far from the place, undoing what an earlier sight case did; the weapons
        // are put back for the same reason.
        wallAt(1000.0f);
        tuneWeapons(kTank, {{0, 50, 0xFF, 0}});
        f.gridCentre = objpos(32, 0, 32);
        // canGoOn and cannotGoOn are masks over the cell's bits. 1 admits the land cells here, and
        // a case that also sets it in cannotGoOn shows that the refusal wins.
        f.canGoOn = 1;
        battalionObject record;
        unit* u = nullptr;
        // A negative type takes the path without a unit, where type and position come from the
        // battalion's record.
        if (c.type > 0) {
            u = armed(red, c.type, objpos(40, 0, 40));
            f.unit = u;
        } else {
            record.type = -c.type;
            record.place = objpos(40, 0, 40);
            f.member = &record;
        }
        // Runs after the baseline so that a case can override any part of it. An empty function
        // means the baseline itself is tested.
        if (c.setUp)
            c.setUp(*this, f);
        f.candidate = objpos(33.5f, 0, 32.5f);
        EXPECT_EQ(f.testPlace(), c.accepted);
        EXPECT_EQ(takenCells(f), c.taken);
        // The record lives only for this round of the loop while the formation is shared, so the
        // pointer has to go before the record does.
        f.member = nullptr;
        f.unit = nullptr;
        // Regions, cells and terrain belong to the world and not to the formation, so a fresh
        // formation would not undo them for the next case.
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        std::fill(cells.begin(), cells.end(), attributeMap::kLand);
        map->setGridDim(kSide, false);
    }
}

TEST_F(formations, TheSightLineRunsFromTheEyeAboveThePlaceToTheTargetsMiddle) {
    setHeightAround(20, 20, 3.0f);
    unit* u = armed(red, kTank, objpos(40, 0, 40));
    unit* onGround = make(blue, kTank, objpos(10.5f, 0, 20.5f));
    // Planes are the objects off the ground.
    unit* airborne = make(blue, 25, objpos(10.5f, 7.0f, 20.5f));
    // Raised only after the target was made with y 0. The expected 1.0 plus half its height
    // therefore has to come from the terrain below it and not from its stored position.
    setHeightAround(10, 20, 1.0f);
    // Both ends of the line are raised by half a body height: the eye by the unit's own, the aim
    // point by the target's. A bare position has no body, so its y is used as it is.
    const float half = 0.5f * objectInfoTable[kTank]->size.y;
    const float planeHalf = 0.5f * objectInfoTable[25]->size.y;
    struct Case {
        const char* what;
        uint32_t target;
        float aimY;
    } cases[] = {
        {"a position", 0, 4.0f},
        {"a target on the ground", uint32_t(onGround->handleRecord.handle), 1.0f + half},
        {"an airborne target", uint32_t(airborne->handleRecord.handle), 7.0f + planeHalf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        formation& f = theFormation;
        f = formation();
        f.unit = u;
        // The line of sight is tested only for a ring search; a plain move would leave the markers
        // where they were.
        f.ringMode = true;
        f.ignoreGrid = true;
        // The y of 4 is the aim height only while there is no target handle; a target's own middle
        // replaces it.
        f.ringCentre = objpos(10.5f, 4.0f, 20.5f);
        f.targetHandle = c.target;
        // The place is 10 from the centre, 100 squared, well inside this limit, so the test gets
        // as far as the sight line.
        f.outerSq = 1000.0f;
        f.candidate = objpos(20.5f, 0, 20.5f);
        ASSERT_TRUE(f.testPlace());
        // testPlace leaves the two markers where the line was drawn, so its ends can be read from
        // them afterwards.
        EXPECT_FLOAT_EQ(eye.getTranslation().x, 20.5f);
        EXPECT_FLOAT_EQ(eye.getTranslation().y, 3.0f + half);
        EXPECT_FLOAT_EQ(markerB.getTranslation().x, 10.5f);
        EXPECT_FLOAT_EQ(markerB.getTranslation().y, c.aimY);
    }
}

// A brute-force place for a move whose candidate failed: the points of the square rings 1..9
// in ascending x, then z, the first on land in a free cell of the grid.
objpos bruteForcePlace(const std::vector<uint32_t>& cells, const formation& f, objpos b,
                       bool& found) {
    found = false;
    // Ring k holds the points whose larger offset is exactly k, 8k of them: 8 in the first ring
    // and 72 in the ninth.
    for (int k = 1; k <= 9; ++k) {
        std::vector<std::pair<int, int>> ring;
        for (int dx = -k; dx <= k; ++dx)
            for (int dz = -k; dz <= k; ++dz)
                if (std::max(std::abs(dx), std::abs(dz)) == k)
                    ring.emplace_back(dx, dz);
        // Pairs compare by x first and then by z, which is the order the search is expected to
        // keep within a ring.
        std::sort(ring.begin(), ring.end());
        for (auto [dx, dz] : ring) {
            const objpos p(b.x + float(dx), 0, b.z + float(dz));
            if (p.x <= 0 || p.z <= 0 || p.x >= kSide || p.z >= kSide)
                continue;
            if (!(cells[size_t(int(p.x) + kSide * int(p.z))] & attributeMap::kLand))
                continue;
            int cx = 0, cz = 0;
            // Outside the grid counts as taken, because the search runs strict. Offsets of at most
            // 9 stay within the grid, which reaches 16 cells one way and 15 the other.
            if (!f.cellOf(p, cx, cz) || f.grid[cx][cz])
                continue;
            found = true;
            return p;
        }
    }
    // Returned for want of a place; the caller has to look at found before using it.
    return b;
}

TEST_F(formations, TheMoveSearchWalksTheNineSquareRingsInOrder) {
    // A fixed seed, so that a failing world comes up again under the same number with the same
    // library.
    std::mt19937 random(4242);
    unit* u = make(red, kTank, objpos(20.5f, 0, 20.5f));
    for (int world = 0; world < 200; ++world) {
        SCOPED_TRACE(world);
        // Water over most of the map and a few taken cells, so that places lie far out.
        std::bernoulli_distribution land(world % 3 == 0 ? 0.05 : 0.3);
        for (uint32_t& cell : cells)
            cell = land(random) ? attributeMap::kLand : attributeMap::kWater;
        formation& f = theFormation;
        f = formation();
        // The middle of a cell, so that whole steps land in the middle of cells too. From 12.5 at
        // the least, nine rings go down to 3.5 and stay on the map.
        const objpos b(float(std::uniform_int_distribution<int>(12, 52)(random)) + 0.5f, 0,
                       float(std::uniform_int_distribution<int>(12, 52)(random)) + 0.5f);
        f.gridCentre = b;
        // The same cell may be drawn twice, so up to 40 cells are taken besides the centre.
        for (int i = 0; i < 40; ++i)
            f.grid[random() % 32][random() % 32] = 1;
        // The candidate itself is water.
        setCell(int(b.x), int(b.z), attributeMap::kWater);
        f.unit = u;
        f.canGoOn = 1;
        // With the group centre on the unit its offset is zero, and the search starts from b
        // itself.
        f.groupCentre = u->position;
        f.candidate = b;
        bool expectFound = false;
        // Has to be worked out before arrangeUnits, which marks the place it finds in the same
        // grid; afterwards the walk would skip the right answer.
        const objpos want = bruteForcePlace(cells, f, b, expectFound);
        EXPECT_EQ(f.arrangeUnits(), expectFound);
        // The first place has failed in each world, so strict is on whether or not a ring offers
        // another.
        EXPECT_TRUE(f.strict);
        if (expectFound) {
            EXPECT_EQ(f.candidate.x, want.x);
            EXPECT_EQ(f.candidate.z, want.z);
            int cx = 0, cz = 0;
            ASSERT_TRUE(f.cellOf(want, cx, cz));
            // The place is marked, so the next unit of a strict command cannot be given the same
            // cell.
            EXPECT_EQ(f.grid[cx][cz], 1);
        }
    }
}

TEST_F(formations, AMoveKeepsTheOffsetAndAFailureMakesTheRestOfTheCommandStrict) {
    setHeightAround(29, 31, 1.5f);
    unit* first = make(red, kTank, objpos(10, 0, 12));
    unit* second = make(red, kTank, objpos(11, 0, 11));
    formation& f = theFormation;
    f.gridCentre = objpos(30, 0, 30);
    f.groupCentre = objpos(11, 0, 11);
    f.canGoOn = 1;
    // The first keeps its offset (-1, +1) from the group centre, on the ground.
    f.unit = first;
    // The candidate goes in as the point the group was sent to and comes out as this unit's own
    // place: (30, 30) plus the offset (10, 12) - (11, 11) gives (29, 31).
    f.candidate = objpos(30, 0, 30);
    ASSERT_TRUE(f.arrangeUnits());
    EXPECT_FLOAT_EQ(f.candidate.x, 29.0f);
    EXPECT_FLOAT_EQ(f.candidate.z, 31.0f);
    EXPECT_FLOAT_EQ(f.candidate.y, 1.5f);
    EXPECT_FALSE(f.strict);
    // The second would stand on the grid centre's cell, taken but allowed while not strict.
    f.unit = second;
    // The second unit stands on the group centre, so it keeps the point unchanged. That is cell
    // (16, 16), taken from the start.
    f.candidate = objpos(30, 0, 30);
    ASSERT_TRUE(f.arrangeUnits());
    EXPECT_FLOAT_EQ(f.candidate.x, 30.0f);
    EXPECT_FALSE(f.strict);
    // A unit whose place (31, 29) is water fails there: strict from now on; the first point of
    // the first ring takes its place.
    setCell(31, 29, attributeMap::kWater);
    f.unit = first;
    // (32, 28) plus the offset (-1, +1) is the water cell (31, 29). The first ring around it
    // begins at its lowest x and z, (30, 28).
    f.candidate = objpos(32, 0, 28);
    ASSERT_TRUE(f.arrangeUnits());
    EXPECT_TRUE(f.strict);
    EXPECT_FLOAT_EQ(f.candidate.x, 30.0f);
    EXPECT_FLOAT_EQ(f.candidate.z, 28.0f);
    // The second, asked for the taken centre again, now needs a free cell: (29, 29) is the
    // first.
    f.unit = second;
    // The rings run around the unit's own place (30, 30), so the first point is (29, 29), which
    // none of the earlier units took.
    f.candidate = objpos(30, 0, 30);
    ASSERT_TRUE(f.arrangeUnits());
    EXPECT_FLOAT_EQ(f.candidate.x, 29.0f);
    EXPECT_FLOAT_EQ(f.candidate.z, 29.0f);
    EXPECT_TRUE(f.strict);
    // With water all round, nine rings find nothing.
    std::fill(cells.begin(), cells.end(), attributeMap::kWater);
    f.candidate = objpos(30, 0, 30);
    EXPECT_FALSE(f.arrangeUnits());
}

// The ring walks: every point tried, in order, as the line of sight is asked about it (the
// rings' squares let everything through, so only the sight test decides).
struct walkCase {
    const char* what;
    // One point for all three, so the unit's offset is zero and the walk depends on the band
    // alone.
    objpos at; // the unit's position, candidate and group centre
    float outerHalf, innerHalf;
    bool destinationSearch;
    std::vector<std::pair<float, float>> tried; // the unit's own position first
    // The walk has to stop at this entry, so an accepting case lists nothing after it.
    int acceptAt;                               // index into tried; -1 none
};

TEST_F(formations, TheRingWalksTryTheirPointsInOrderWithinTheirBudget) {
    using P = std::vector<std::pair<float, float>>;
    // In the first case the walk starts 1 inside the outer distance, at 32 + 1.5 - 1 = 32.5, and
    // moves in by 1, trying the middle, +1 and -1 on each column. From inside the band it starts
    // at 32 + 3 = 35 instead, and the destination search at 36. Points are compared exactly, which
    // is why the narrow case spells out its sum instead of writing 31.4.
    const walkCase cases[] = {
        {"columns toward the centre, nine tries, then three in a second round", objpos(40, 0, 32),
         1.5f, 0.0f, false,
         P{{40, 32},
           {32.5f, 32},
           {32.5f, 33},
           {32.5f, 31},
           {31.5f, 32},
           {31.5f, 33},
           {31.5f, 31},
           {30.5f, 32},
           {30.5f, 33},
           {30.5f, 31},
           {31.5f, 32},
           {31.5f, 33},
           {31.5f, 31}},
         -1},
        {"a band too narrow for a pair of tries still uses its budget up, line by line",
         objpos(40, 0, 32), 0.4f, 0.0f, false,
         P{{40, 32}, {40.0f - (8.0f - 0.4f + 1.0f), 32}, {40.0f - (8.0f - 0.4f + 1.0f) - 1.0f, 32}},
         -1},
        {"a diagonal walk when both axes lie outside", objpos(40, 0, 40), 1.5f, 0.0f, false,
         P{{40, 40},
           {32.5f, 32.5f},
           {31.5f, 31.5f},
           {32.5f, 31.5f},
           {31.5f, 32.5f},
           {30.5f, 30.5f},
           {31.5f, 30.5f},
           {30.5f, 31.5f},
           {32.5f, 30.5f},
           {30.5f, 32.5f},
           {31.5f, 31.5f},
           {32.5f, 31.5f},
           {31.5f, 32.5f}},
         -1},
        {"rows outward from inside the inner ring, ending where a point is accepted",
         objpos(32.5f, 0, 33), 3.0f, 2.0f, false,
         P{{32.5f, 33},
           {32.5f, 35},
           {33.5f, 35},
           {31.5f, 35},
           {34.5f, 35},
           {30.5f, 35},
           {29.5f, 35},
           {32.5f, 36}},
         7},
        {"inside the band, the dominant axis goes out to the outer distance", objpos(34, 0, 33),
         3.0f, 1.0f, false, P{{34, 33}, {35, 33}, {35, 34}, {35, 32}, {35, 31}}, 4},
        {"the destination search starts one beyond the outer distance", objpos(34, 0, 33), 3.0f,
         1.0f, true, P{{34, 33}, {36, 33}, {36, 34}, {36, 32}, {36, 31}, {36, 30}, {35, 33}}, 6},
        {"the destination search has no second round", objpos(40, 0, 32), 1.5f, 0.0f, true,
         P{{40, 32},
           {32.5f, 32},
           {32.5f, 33},
           {32.5f, 31},
           {31.5f, 32},
           {31.5f, 33},
           {31.5f, 31},
           {30.5f, 32},
           {30.5f, 33},
           {30.5f, 31}},
         -1},
    };
    unit* u = armed(red, kTank, objpos());
    // The aim marker hangs 16 north of where the formation puts it, so that no spot shares its
    // cell (the grid would let that one see at once) and every line reaches the terrain test,
    // where the eye notes it; to refuse a spot the eye stands behind a ridge along z = 56.
    oxCGroup aimFrame;
    // The formation places the aim marker at the ring centre, z 32, within this group, so in the
    // world it stands at z 48.
    aimFrame.setTranslation(oxCVector3d(0, 0, 16), OX_TRANSFORM_SET);
    auto* aim = new oxCDummy;
    aimFrame.addChild(aim);
    engine.markerNodes[1] = aim;
    // Heights sit on the corners of the cells, one more than there are cells, so the ridge runs
    // through kSide itself.
    for (int x = 0; x <= kSide; ++x)
        map->setHeight(x, 56, 50.0f);
    // The sight test descends through block bounds made here, so this has to follow the last
    // height change.
    map->preprocess();
    // At height 1 beyond the 50 high ridge: a line from z 62 to the aim at z 48 must cross z 56.
    // The spots tried lie at z 40 or less and do not cross it.
    eye.behindRidge = oxCVector3d(32.0f, 1.0f, 62.0f);
    for (const walkCase& c : cases) {
        SCOPED_TRACE(c.what);
        u->place(c.at);
        formation& f = theFormation;
        f = formation();
        f.unit = u;
        f.ringMode = true;
        // Set beforehand, so that the second round, which clears it, can be told from a first
        // round that found a place.
        f.strict = true;
        // The grid comes before sight. Were it to refuse a spot while strict is on, the eye would
        // never be asked and the spot would be missing from the list.
        f.ignoreGrid = true;
        f.canGoOn = 1;
        f.ringCentre = objpos(32, 0, 32);
        f.candidate = f.groupCentre = c.at;
        f.outerHalf = c.outerHalf;
        f.innerHalf = c.innerHalf;
        // The squares are set apart from the half widths on purpose: the half widths steer the
        // walk, while these limits refuse none of its spots.
        f.outerSq = 1e6f;
        f.innerSq = -1.0f;
        // Placing the unit and the cases before may have left entries, and the comparison below is
        // for the whole list.
        sighted.clear();
        // No spot of the tables lies at (-1, -1), so a case without an accepted entry refuses them
        // all.
        const std::pair<float, float> accept =
            c.acceptAt >= 0 ? c.tried[size_t(c.acceptAt)] : std::pair<float, float>(-1, -1);
        seesFrom = [&](float x, float z) { return x == accept.first && z == accept.second; };
        const bool found = c.destinationSearch ? f.setFormationDestination() : f.arrangeUnits();
        EXPECT_EQ(found, c.acceptAt >= 0);
        // Compares order and number as well as the points, so a spot tried twice or one too many
        // fails here.
        EXPECT_EQ(sighted, c.tried);
        if (found) {
            EXPECT_EQ(f.candidate.x, accept.first);
            EXPECT_EQ(f.candidate.z, accept.second);
        }
        // Only the second round clears strict.
        EXPECT_EQ(f.strict, found || c.destinationSearch);
        if (c.destinationSearch && found)
            EXPECT_EQ(f.result.x, f.candidate.x);
    }
    // The frame and its marker end with this test, so the engine gets the fixture's marker back
    // before they go.
    engine.markerNodes[1] = &markerB;
}

TEST_F(formations, AUnitAlreadyInTheRingStaysWhereItStands) {
    setHeightAround(36, 32, 2.0f);
    map->preprocess(); // the block bounds the terrain's sight test descends through
    // 4.5 and 0.5 from the centre make 20.5 squared, between 4 and 36. The unit floats 3 above its
    // ground, which tells the ground height from the stored one below.
    unit* u = armed(red, kTank, objpos(36.5f, 5.0f, 32.5f));
    // The ring centre is aimed at 4 up, so that the bump the unit stands on hides nothing.
    for (bool destinationSearch : {false, true}) {
        formation& f = theFormation;
        f = formation();
        f.unit = u;
        f.ringMode = true;
        f.ignoreGrid = true;
        f.canGoOn = 1;
        f.ringCentre = objpos(32, 4, 32);
        // Far from the ring, so a result near the unit cannot be a leftover of what was passed in.
        f.candidate = objpos(1, 0, 1);
        f.groupCentre = u->position;
        f.outerHalf = 6;
        f.outerSq = 36;
        f.innerHalf = 2;
        f.innerSq = 4;
        ASSERT_TRUE(destinationSearch ? f.setFormationDestination() : f.arrangeUnits());
        EXPECT_FLOAT_EQ(f.candidate.x, 36.5f);
        EXPECT_FLOAT_EQ(f.candidate.z, 32.5f);
        // The candidate is put on the ground, while the destination search's result keeps the
        // unit's own height.
        EXPECT_FLOAT_EQ(f.candidate.y, 2.0f);
        if (destinationSearch) // the result is the unit's position as it was
            EXPECT_FLOAT_EQ(f.result.y, 5.0f);
    }
}

TEST_F(formations, AHelicopterTargetNarrowsTheBandForOneUnit) {
    unit* u = armed(red, kTank, objpos(40, 0, 40));
    unit* heli = make(blue, 22, objpos(32, 0, 32));
    unit* tank = make(blue, kTank, objpos(32, 0, 32));
    struct Case {
        uint32_t target;
        float outer, outerSq, inner, innerSq;
    } cases[] = {
        {uint32_t(heli->handleRecord.handle), 4.5f, 33.75f, 3.5f, 6.25f},
        {uint32_t(tank->handleRecord.handle), 6.0f, 36.0f, 2.0f, 4.0f},
        {0, 6.0f, 36.0f, 2.0f, 4.0f},
        {12345, 6.0f, 36.0f, 2.0f, 4.0f}, // a stale handle
    };
    for (const Case& c : cases) {
        for (bool destinationSearch : {false, true}) {
            formation& f = theFormation;
            // The search writes the narrowed band back into the formation, so each round has to
            // start from a fresh one.
            f = formation();
            f.unit = u;
            f.ringMode = true;
            f.ringCentre = objpos(32, 0, 32);
            // At 128 squared from the centre the unit is outside the band, so it cannot simply
            // stay and the walk has to run.
            f.candidate = f.groupCentre = u->position;
            f.targetHandle = c.target;
            f.outerHalf = 6;
            f.outerSq = 36;
            f.innerHalf = 2;
            f.innerSq = 4;
            ASSERT_TRUE(destinationSearch ? f.setFormationDestination() : f.arrangeUnits());
            EXPECT_FLOAT_EQ(f.outerHalf, c.outer);
            EXPECT_FLOAT_EQ(f.outerSq, c.outerSq);
            EXPECT_FLOAT_EQ(f.innerHalf, c.inner);
            EXPECT_FLOAT_EQ(f.innerSq, c.innerSq);
            // The place lies in the narrowed band.
            const float d2 = f.candidate.distanceSquaredXZ(f.ringCentre);
            // The place is held to the squares, which the place test uses, and not to the half
            // widths. The 0.1 leaves room for rounding.
            EXPECT_LE(d2, c.outerSq + 0.1f);
            EXPECT_GE(d2, c.innerSq - 0.1f);
        }
    }
}

TEST_F(formations, ABandThatIsNoNumberEndsTheSearch) {
    unit* u = armed(red, kTank, objpos(40, 0, 40));
    formation& f = theFormation;
    f.unit = u;
    f.ringMode = true;
    f.ringCentre = objpos(32, 0, 32);
    f.candidate = f.groupCentre = u->position;
    // Comparisons with NaN come out false, so a walk that waits for a limit to be passed could go
    // on forever. Both searches have to return instead.
    f.outerHalf = std::numeric_limits<float>::quiet_NaN();
    // The unit is 128 squared from the centre, so this limit refuses its own position, which would
    // otherwise end the search before the walk.
    f.outerSq = 4;
    EXPECT_FALSE(f.arrangeUnits());
    EXPECT_FALSE(f.setFormationDestination());
}

TEST_F(formations, PlacesLieOnTheGroundRaisedByTheHover) {
    setHeightAround(5, 6, 2.25f);
    objpos p(5.5f, 40.0f, 6.5f);
    // The height passed in, 40, is discarded: the ground's 2.25 plus the hover of 0.5 gives 2.75.
    // Only y of the point changes.
    formation::placeOnGround(p, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 2.75f);
    EXPECT_FLOAT_EQ(p.x, 5.5f);
}

TEST_F(formations, ARecordForUseTakesTheCentreCellAndTheResetKeepsTheMember) {
    formation f;
    EXPECT_EQ(takenCells(f), 1);
    EXPECT_EQ(f.grid[16][16], 1);
    battalionObject record;
    f.member = &record;
    f.unit = make(red, kTank, objpos());
    f.spread = 3;
    f.ignoreGrid = true;
    f.strict = true;
    // One cell taken too many and the centre freed, so the reset has to do both: clear the grid
    // and take the centre again.
    f.grid[0][5] = 1;
    f.grid[16][16] = 0;
    f.reset();
    EXPECT_EQ(takenCells(f), 1);
    EXPECT_EQ(f.grid[16][16], 1);
    EXPECT_EQ(f.unit, nullptr);
    EXPECT_EQ(f.spread, 0.0f);
    EXPECT_FALSE(f.ignoreGrid);
    // strict survives the reset just as the member does; a caller that wants it off has to clear
    // it.
    EXPECT_TRUE(f.strict);
    EXPECT_EQ(f.member, &record);
    // The archive's factory leaves everything to the record read.
    std::unique_ptr<poCPersistence> loaded(
        poNDynCreate::poCAbstractFactory::createObject("formation"));
    // The cast gives null both when the factory knows no such name and when it makes another type.
    auto* made = dynamic_cast<formation*>(loaded.get());
    ASSERT_NE(made, nullptr);
    // Not even the centre cell is taken, unlike in a formation made for use: the grid is expected
    // from the record.
    EXPECT_EQ(takenCells(*made), 0);
}

TEST_F(formations, TheSavedRecordComesBackWholeAndACutOneFails) {
    // The fields get values that differ from their neighbours, so that two read in the wrong order
    // show up.
    formation* written = new formation;
    written->candidate = objpos(1, 2, 3);
    written->groupCentre = objpos(4, 5, 6);
    written->result = objpos(7, 8, 9);
    written->gridCentre = objpos(10, 11, 12);
    written->ringCentre = objpos(13, 14, 15);
    written->strict = true;
    written->ringMode = true;
    written->canGoOn = 0x11;
    written->cannotGoOn = 0x22;
    written->outerHalf = 6.5f;
    written->outerSq = 42.25f;
    written->innerHalf = 1.5f;
    written->innerSq = 2.25f;
    written->ignoreGrid = true;
    written->targetHandle = 0xABCD;
    // The two cells are not mirror images of each other or of a taken cell, so a grid read with
    // its axes swapped would differ.
    written->grid[3][30] = 1;
    written->grid[31][0] = 1;
    written->reserved = -7;
    written->unitRegion = 4;
    written->destRegion = 5;
    written->targetRegion = 6;
    written->spread = 12.5f;
    written->destination = objpos(16, 17, 18);
    // From here on an assertion that returns early still frees the record.
    std::unique_ptr<formation> owned(written);

    poCArchive out;
    out.openMemory();
    formation* root = written;
    out.serialize(root, false);
    // The bytes are taken only after a successful close.
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    formation* read = nullptr;
    in.serialize(read, true);
    // Called before the unique_ptr takes the object, so that it has one owner when the archive
    // closes.
    in.claim(read);
    std::unique_ptr<formation> back(read);
    ASSERT_TRUE(in.close()) << in.getError();
    ASSERT_NE(back, nullptr);
    // Unit and member come back null, so whoever loads a formation has to set one of them before
    // testing places.
    EXPECT_EQ(back->member, nullptr);
    EXPECT_EQ(back->unit, nullptr);
    for (auto [a, b] : {std::pair(&back->candidate, &written->candidate),
                        std::pair(&back->groupCentre, &written->groupCentre),
                        std::pair(&back->result, &written->result),
                        std::pair(&back->gridCentre, &written->gridCentre),
                        std::pair(&back->ringCentre, &written->ringCentre),
                        std::pair(&back->destination, &written->destination)}) {
        EXPECT_EQ(a->x, b->x);
        EXPECT_EQ(a->y, b->y);
        EXPECT_EQ(a->z, b->z);
    }
    EXPECT_TRUE(back->strict);
    EXPECT_TRUE(back->ringMode);
    EXPECT_EQ(back->canGoOn, 0x11u);
    EXPECT_EQ(back->cannotGoOn, 0x22u);
    EXPECT_EQ(back->outerHalf, 6.5f);
    EXPECT_EQ(back->outerSq, 42.25f);
    EXPECT_EQ(back->innerHalf, 1.5f);
    EXPECT_EQ(back->innerSq, 2.25f);
    EXPECT_TRUE(back->ignoreGrid);
    EXPECT_EQ(back->targetHandle, 0xABCDu);
    // Compares all 32 x 32 cells, including the centre cell that the constructor took.
    EXPECT_EQ(std::memcmp(back->grid, written->grid, sizeof written->grid), 0);
    EXPECT_EQ(back->reserved, -7);
    EXPECT_EQ(back->unitRegion, 4);
    EXPECT_EQ(back->destRegion, 5);
    EXPECT_EQ(back->targetRegion, 6);
    EXPECT_EQ(back->spread, 12.5f);

    // Every cut of the record fails cleanly (the sanitizers watch for leaks and overruns).
    for (size_t n = 0; n < bytes.size(); n += 7) {
        poCArchive cut;
        // A cut refused at opening has failed as it should and leaves nothing to read.
        if (!cut.openMemory(bytes.data(), n))
            continue;
        // Starts null because a cut may end before an object is made; the unique_ptr below copes
        // with both outcomes.
        formation* part = nullptr;
        cut.serialize(part, true);
        cut.claim(part);
        std::unique_ptr<formation> ownedPart(part);
        // The failure is reported by close, so a loader must check it even when serialize has
        // returned an object.
        EXPECT_FALSE(cut.close()) << n;
    }
}

} // namespace
