// The free spot near a position or an object: the candidates' order (facing the mover, the
// spiral, the bridge's fan, the shipyard's dock), what rejects a candidate, the hundred tries and
// which generator draws the heading.
#include "shell/jx.h"
#include "tests/support/landmap.h"
#include "world/freespace.h"
#include "world/tests/sitetestworld.h"

#include "oxdummy.h"
#include "oxrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "oxlockstep.h"

namespace {

using namespace sitetest;
using combattest::unit;

constexpr uint32_t kLand = attributeMap::kLand;
constexpr uint32_t kBlocked = attributeMap::kBlocked;
constexpr float kPi = 3.14159265358979f;

float sinDeg(float d) {
    return std::sin(d * kPi / 180.0f);
}
float cosDeg(float d) {
    return std::cos(d * kPi / 180.0f);
}

struct cellXZ {
    int x, z;
    bool operator==(const cellXZ&) const = default;
};
cellXZ cellOf(const objpos& p) {
    return {int(p.x), int(p.z)};
}

class freeSpots : public siteWorld {
  public:
    void SetUp() override {
        siteWorld::SetUp();
        gameRandom.setSeed(4321);
        effectRandom.setSeed(8765);
    }
    void TearDown() override {
        for (auto& n : nodes)
            n.first->setNode(nullptr);
        siteWorld::TearDown();
    }
    // A target of the type whose node stands at its position, turned to the heading.
    unit* targetWithNode(int type, objpos at, float heading) {
        unit* t = make(blue, type, at);
        auto node = std::make_unique<oxCDummy>();
        node->setTranslation(oxCVector3d(at.x, at.y, at.z), OX_TRANSFORM_SET);
        node->setRotation(oxCVector3d(0.0f, heading, 0.0f), OX_TRANSFORM_SET);
        t->setNode(node.get());
        nodes.emplace_back(t, std::move(node));
        return t;
    }
    // Every cell blocked but the one of the point.
    void onlyFree(const objpos& p, uint32_t word = kLand) {
        cells.assign(cells.size(), kLand | kBlocked);
        setCell(int(p.x), int(p.z), word);
    }
    std::vector<std::pair<unit*, std::unique_ptr<oxCDummy>>> nodes;
};

// The first candidate up to k that falls in candidate k's cell (the one the search answers when
// only that cell is free).
int firstInCellOf(const std::vector<objpos>& candidates, int k) {
    for (int j = 0; j <= k; ++j)
        if (cellOf(candidates[size_t(j)]) == cellOf(candidates[size_t(k)]))
            return j;
    return k;
}

TEST_F(freeSpots, WithATargetTheFirstCandidateFacesTheMover) {
    struct Case {
        objpos mover;
        objpos spot;
    } cases[] = {
        {{40.5f, 0, 30.5f}, {32.5f, 0, 30.5f}},
        {{30.5f, 0, 10.5f}, {30.5f, 0, 28.5f}},
        {{40.5f, 0, 40.5f}, {30.5f + 2 * sinDeg(45), 0, 30.5f + 2 * cosDeg(45)}},
    };
    unit* target = make(blue, combattest::kTank, objpos(30.5f, 0, 30.5f));
    for (const Case& c : cases) {
        unit* mover = make(red, combattest::kTank, c.mover);
        objpos p = target->position;
        const int seed = gameRandom.getSeed();
        ASSERT_TRUE(findFreeSpaceAround(mover, p, target, 2.0f, true, 1.0f, true, nullptr));
        EXPECT_NEAR(p.x, c.spot.x, 1e-4f);
        EXPECT_NEAR(p.z, c.spot.z, 1e-4f);
        // Facing needs no draw.
        EXPECT_EQ(gameRandom.getSeed(), seed);
    }
}

TEST_F(freeSpots, TheCandidatesSpiralOutAndAHundredAreTriedAtMost) {
    unit* mover = make(red, combattest::kTank, objpos(5.5f, 0, 5.5f));
    const objpos at(32.5f, 1.0f, 32.5f);
    oxCRandom draw = gameRandom;
    const float a0 = draw.get(0.0f, 359.99f);
    std::vector<objpos> candidates;
    for (int k = 0; k <= 100; ++k)
        candidates.push_back(jxtest::spiralSpot(at, a0, 5.0f, k));
    for (int k : {0, 1, 2, 3, 7, 31, 99}) {
        SCOPED_TRACE(k);
        onlyFree(candidates[size_t(k)]);
        gameRandom.setSeed(4321);
        objpos p = at;
        ASSERT_TRUE(findFreeSpaceAround(mover, p, nullptr, 5.0f, true, 1.0f, true, nullptr));
        const objpos& want = candidates[size_t(firstInCellOf(candidates, k))];
        EXPECT_NEAR(p.x, want.x, 1e-3f);
        EXPECT_NEAR(p.z, want.z, 1e-3f);
        EXPECT_EQ(p.y, at.y);
    }
    // The hundred-and-first would pass, but is never tried; the position stays.
    ASSERT_EQ(firstInCellOf(candidates, 100), 100);
    onlyFree(candidates[100]);
    gameRandom.setSeed(4321);
    objpos p = at;
    EXPECT_FALSE(findFreeSpaceAround(mover, p, nullptr, 5.0f, true, 1.0f, true, nullptr));
    EXPECT_EQ(p.x, at.x);
    EXPECT_EQ(p.z, at.z);
}

TEST_F(freeSpots, TheGameplayGeneratorDrawsOnlyWhenAskedAndTwoRunsAgree) {
    unit* mover = make(red, combattest::kTank, objpos(5.5f, 0, 5.5f));
    const objpos at(32.5f, 0, 32.5f);
    objpos first = at, second = at;
    ASSERT_TRUE(findFreeSpaceAround(mover, first, nullptr, 3.0f, true, 1.0f, true, nullptr));
    EXPECT_NE(gameRandom.getSeed(), 4321);
    EXPECT_EQ(effectRandom.getSeed(), 8765);
    gameRandom.setSeed(4321);
    ASSERT_TRUE(findFreeSpaceAround(mover, second, nullptr, 3.0f, true, 1.0f, true, nullptr));
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.z, second.z);

    gameRandom.setSeed(4321);
    objpos local = at;
    ASSERT_TRUE(findFreeSpaceAround(mover, local, nullptr, 3.0f, true, 1.0f, false, nullptr));
    EXPECT_EQ(gameRandom.getSeed(), 4321);
    EXPECT_NE(effectRandom.getSeed(), 8765);
    // A target without a mover has no side to face: the heading is drawn.
    unit* target = make(blue, combattest::kTank, at);
    objpos p = at;
    EXPECT_TRUE(findFreeSpaceAround(nullptr, p, target, 3.0f, true, 1.0f, true, nullptr));
    EXPECT_NE(gameRandom.getSeed(), 4321);
}

TEST_F(freeSpots, ACandidateIsRejectedByRegionGroundObjectsAndExclusions) {
    unit* mover = make(red, combattest::kTank, objpos(5.5f, 0, 5.5f));
    const objpos at(30.5f, 0, 30.5f);
    oxCRandom draw = gameRandom;
    const float a0 = draw.get(0.0f, 359.99f);
    auto search = [&](bool sameRegion, float clear, exclusionList* exclusions) {
        gameRandom.setSeed(4321);
        objpos p = at;
        EXPECT_TRUE(
            findFreeSpaceAround(mover, p, nullptr, 0.0f, sameRegion, clear, true, exclusions));
        return p;
    };
    auto expectCandidate = [&](const objpos& p, int k) {
        const objpos want = jxtest::spiralSpot(at, a0, 0.0f, k);
        EXPECT_NEAR(p.x, want.x, 1e-3f) << k;
        EXPECT_NEAR(p.z, want.z, 1e-3f) << k;
    };
    // Nothing in the way: the position itself (radius 0).
    expectCandidate(search(true, 0.9f, nullptr), 0);
    // The mover standing there is no obstacle; another unit is, up to 0.9 away.
    mover->place(at);
    expectCandidate(search(true, 0.9f, nullptr), 0);
    mover->place(objpos(5.5f, 0, 5.5f));
    unit* other = make(blue, combattest::kTank, at);
    expectCandidate(search(true, 0.9f, nullptr), 5);
    other->place(objpos(50.5f, 0, 50.5f));
    // A place given before keeps the same distance.
    exclusionList given;
    given.positions.add(at);
    expectCandidate(search(true, 0.9f, &given), 5);
    // A blocked cell.
    setCell(30, 30, kLand | kBlocked);
    const objpos p = search(true, 0.9f, nullptr);
    EXPECT_NE(cellOf(p), (cellXZ{30, 30}));
    setCell(30, 30, kLand);
    // Another region: refused only when the same region is asked for.
    for (int x = 0; x < formationtest::kSide; ++x)
        for (int z = 0; z < formationtest::kSide; ++z)
            setRegion(x, z, 1);
    const objpos c0 = jxtest::spiralSpot(objpos(20.5f, 0, 20.5f), a0, 3.0f, 0);
    setRegion(int(c0.x), int(c0.z), 2);
    const objpos c1 = jxtest::spiralSpot(objpos(20.5f, 0, 20.5f), a0, 3.0f, 1);
    ASSERT_NE(cellOf(c0), cellOf(c1));
    for (bool same : {true, false}) {
        gameRandom.setSeed(4321);
        objpos q(20.5f, 0, 20.5f);
        ASSERT_TRUE(findFreeSpaceAround(mover, q, nullptr, 3.0f, same, 1.0f, true, nullptr));
        const objpos& want = same ? c1 : c0;
        EXPECT_NEAR(q.x, want.x, 1e-3f) << same;
        EXPECT_NEAR(q.z, want.z, 1e-3f) << same;
    }
}

// Beside a bridge: 1.5 out along it, then the fan from its heading h up to h + 67.5, and then
// from h - 67.5 to h + 67.5 half a unit further out each time.
TEST_F(freeSpots, BesideABridgeTheSpotsFanOutAlongIt) {
    for (float h : {0.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(h);
        unit* mover = make(red, combattest::kTank, objpos(5.5f, 0, 5.5f));
        const objpos bridgeAt(30.5f, 0, 30.5f);
        unit* bridge = targetWithNode(43, bridgeAt, h);
        const objpos start(31.2f, 0, 30.7f);
        const objpos base(start.x + 1.5f * sinDeg(h), 0, start.z + 1.5f * cosDeg(h));
        std::vector<objpos> candidates;
        for (int k = 0; k < 12; ++k) {
            const int step = k < 4 ? k + 3 : (k - 4) % 7;
            const float r = 4.0f + (k < 4 ? 0.0f : 0.5f * float(1 + (k - 4) / 7));
            const float heading = h - 67.5f + 22.5f * float(step);
            candidates.push_back(
                objpos(base.x + r * sinDeg(heading), 0, base.z + r * cosDeg(heading)));
        }
        for (int k : {0, 1, 3, 4, 5, 10, 11}) {
            SCOPED_TRACE(k);
            onlyFree(candidates[size_t(k)]);
            // Another region is no hindrance here.
            setRegion(int(candidates[size_t(k)].x), int(candidates[size_t(k)].z), 9);
            objpos p = start;
            ASSERT_TRUE(findFreeSpaceAround(mover, p, bridge, 4.0f, true, 1.0f, true, nullptr));
            const objpos& want = candidates[size_t(firstInCellOf(candidates, k))];
            EXPECT_NEAR(p.x, want.x, 1e-3f);
            EXPECT_NEAR(p.z, want.z, 1e-3f);
            setRegion(int(candidates[size_t(k)].x), int(candidates[size_t(k)].z), 0);
        }
        // A cell with a bridge bit is refused beside a bridge.
        ASSERT_NE(cellOf(candidates[0]), cellOf(candidates[1]));
        onlyFree(candidates[0], kLand | 0x8);
        setCell(int(candidates[1].x), int(candidates[1].z), kLand);
        objpos p = start;
        ASSERT_TRUE(findFreeSpaceAround(mover, p, bridge, 4.0f, true, 1.0f, true, nullptr));
        EXPECT_NEAR(p.x, candidates[1].x, 1e-3f);
    }
}

TEST_F(freeSpots, AtTheBridgesOwnPositionTheSearchLooksTheOtherWay) {
    unit* mover = make(red, combattest::kTank, objpos(5.5f, 0, 5.5f));
    const objpos bridgeAt(30.5f, 0, 30.5f);
    unit* bridge = targetWithNode(43, bridgeAt, 90.0f);
    objpos p = bridgeAt;
    ASSERT_TRUE(findFreeSpaceAround(mover, p, bridge, 4.0f, true, 1.0f, true, nullptr));
    // Heading 270: 1.5 and then 4 along -x.
    EXPECT_NEAR(p.x, 30.5f - 5.5f, 1e-3f);
    EXPECT_NEAR(p.z, 30.5f, 1e-3f);
}

TEST_F(freeSpots, AShipyardIsApproachedAtItsDock) {
    // Heading 90: the dock lies 4 behind the node, at (26.5, 30.5); the mover is west of it.
    unit* shipyard = targetWithNode(51, objpos(30.5f, 0, 30.5f), 90.0f);
    unit* mover = make(red, combattest::kTank, objpos(20.5f, 0, 30.5f));
    // The region is read at the dock, not where the search was asked.
    setRegion(26, 30, 5);
    setRegion(25, 30, 5);
    objpos p = shipyard->position;
    ASSERT_TRUE(findFreeSpaceAround(mover, p, shipyard, 1.0f, true, 0.5f, true, nullptr));
    EXPECT_NEAR(p.x, 25.5f, 1e-3f);
    EXPECT_NEAR(p.z, 30.5f, 1e-3f);
    // Nowhere to go: the position stays at the dock.
    cells.assign(cells.size(), kLand | kBlocked);
    p = shipyard->position;
    EXPECT_FALSE(findFreeSpaceAround(mover, p, shipyard, 1.0f, true, 0.5f, true, nullptr));
    EXPECT_NEAR(p.x, 26.5f, 1e-3f);
}

} // namespace
