// A unit's attack moves: the attack orders on a position and on an object as tables (routes and
// free spots scripted), both firing-spot searches against a brute-force walk of their candidate
// order over random attribute maps with a scripted line of sight, the free spot next to a
// target, and the pursuit of the guarded object with its giving up.
#include "players/orders.h"
#include "shell/jx.h"
#include "tests/support/gridsight.h"
#include "tests/support/journal.h"
#include "world/apath.h"
#include "world/freespace.h"
#include "world/objindex.h"
#include "world/sobattack.h"
#include "world/tests/combattestworld.h"

#include "oxpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace combattest;

// The index of the type record whose footprint the free-spot test temporarily resizes, which makes
// it the building in that test.
constexpr int kFactory = 33;

// Places a red attacker at (100, 100) and blue targets east of it on an all-land map, so nearly
// all expected values are plain x distances from 100. Weapon and sight values belong to the type
// record, not to one tank, so a change made for the attacker also holds for tanks used as targets.
class attackMoves : public world {
  protected:
    void SetUp() override {
        world::SetUp();
        useLandMap();
        // Read before the overwrite below, because the type table outlives the test. A sight of 30
        // exceeds the weapon range of 20 used in the order tests, so sight does not shorten the
        // weapon's reach unless a test lowers it on purpose.
        savedSight = objectInfoTable[kTank]->visibleRange;
        objectInfoTable[kTank]->visibleRange = 30.0f;
    }
    void TearDown() override {
        objectInfoTable[kTank]->visibleRange = savedSight;
        world::TearDown();
    }
    // A red tank at (100, 0, 100) with one weapon index.
    unit* attacker(float minRange, float maxRange, int movement = 0) {
        // One weapon entry replaces the type's weapons, so a search has a single range band to
        // consider. Calling this again retunes tanks that already exist, since they share the
        // record.
        tuneWeapons(kTank, {{minRange, maxRange, 0xFF, movement}});
        unit* u = armed(red, kTank, objpos(100, 0, 100));
        // Zero stands for no request, so a later value in pendingState was asked for by the call
        // under test and not by the unit's creation.
        u->pendingState = 0;
        return u;
    }
    // The target is marked as seen by red, since an unseen target changes how a computer player's
    // unit attacks; the test that needs an unseen one clears the mark again.
    unit* enemy(float x, float z, int type = kTank) {
        unit* e = make(blue, type, objpos(x, 0, z));
        seenBy(e, red);
        return e;
    }
    // Cells are stored row by row with z first: block(135, 100) changes index 100 * 256 + 135 =
    // 25735. The bit is added, so the land bit of the cell stays.
    static void block(int x, int z) { attributeMap::cells[z * 256 + x] |= attributeMap::kBlocked; }
    // Gives the packet inside the queue, not a copy, so a destination that the order handler
    // writes back can be read here afterwards. The queue must not be empty.
    static orderPacket& headOf(unit* u) { return u->orders.head->packet; }
    // Without a path the result is -1 in x, which the tables use as their value for no route, so
    // one comparison covers both outcomes.
    static objpos routeEnd(unit* u) { return u->path ? u->path->endPosition : objpos(-1, -1, -1); }

    float savedSight = 0.0f;
};

// ---- Attacking a position ----

TEST_F(attackMoves, APositionIsAttackedFromWhereTheWeaponReachesItElseFromTheDestination) {
    // P is the place to hit and D the place to go. With range 20 from x 100, P at 110 is 10 away
    // and fired at directly, unless a wall at 105 lies between; P at 150 is 50 away and needs the
    // route to D. In the last row D is the unit's own place, so it attacks although P is out of
    // range.
    struct Case {
        const char* what;
        objpos P, D;
        float wall;
        uint16_t state;
        bool routed;
    } cases[] = {
        {"in range and seen", {110, 0, 100}, {130, 0, 100}, 1000, GS_ATTACK, false},
        {"in range behind a wall", {110, 0, 100}, {130, 0, 100}, 105, GS_WAIT_FOR_PATH, true},
        {"out of range", {150, 0, 100}, {130, 0, 100}, 1000, GS_WAIT_FOR_PATH, true},
        {"the destination is here", {150, 0, 100}, {100, 0, 100}, 1000, GS_ATTACK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit* u = attacker(0, 20);
        wallAt(c.wall);
        orderPacket order(ORDER_ATTACK);
        // Slots count words, and a position takes three of them: the destination fills words 0 to
        // 2 and the attacked place words 3 to 5. The order on an object has another layout, with
        // its handle in word 0.
        order.setPositionAt(0, c.D);
        order.setPositionAt(3, c.P);
        u->orderAttackPosition(&order);
        EXPECT_EQ(u->pendingState, c.state);
        EXPECT_EQ(u->path != nullptr, c.routed);
        EXPECT_EQ(bool(u->combat->aggression & AGGRESSION_ATTACK_MOVE), c.routed);
        if (c.routed)
            EXPECT_NEAR(routeEnd(u).x, c.D.x, 0.01f);
        // The guard point is the attacked place in all four rows, also when the unit is first
        // routed to the destination at 130.
        EXPECT_EQ(u->combat->guardPoint.x, c.P.x);
    }
}

// ---- Attacking an object with a destination ----

TEST_F(attackMoves, AnAttackWithADestinationFollowsItsTargetOrFindsASpot) {
    // T and P differ when the target moved after the order was given. A shift of 0.4 leaves D at
    // 135, while a shift of 0.6 is added to it: 135 + (150 - 149.4) = 135.6. The ring spot 149 is
    // the target's x minus 1, the first column of ring 1. When the order is not kept, storedDx is
    // not read.
    struct Case {
        const char* what;
        objpos T, P, D; // target now, target when ordered, destination
        int movement;   // 1 needs no line of sight
        float wall;     // nothing west of it sees east of it
        bool blocked;   // every cell blocked
        uint16_t state; // requested state
        float routeX;   // where the route leads (-1 none)
        float storedDx; // the order's destination afterwards
        bool kept;      // the order stays
    } cases[] = {
        {"in reach",
         {110, 0, 100},
         {110, 0, 100},
         {105, 0, 100},
         0,
         1000,
         false,
         GS_ATTACK,
         -1,
         105,
         true},
        {"moved 0.4 keeps its destination",
         {150, 0, 100},
         {149.6f, 0, 100},
         {135, 0, 100},
         0,
         1000,
         false,
         GS_WAIT_FOR_PATH,
         135,
         135,
         true},
        {"moved 0.6 takes the destination along",
         {150, 0, 100},
         {149.4f, 0, 100},
         {135, 0, 100},
         0,
         1000,
         false,
         GS_WAIT_FOR_PATH,
         135.6f,
         135.6f,
         true},
        {"a blocked view sends it to a ring spot",
         {150, 0, 100},
         {150, 0, 100},
         {135, 0, 100},
         0,
         149.2f,
         false,
         GS_WAIT_FOR_PATH,
         149.0f,
         149.0f,
         true},
        {"a mortar needs no view",
         {150, 0, 100},
         {150, 0, 100},
         {135, 0, 100},
         1,
         149.2f,
         false,
         GS_WAIT_FOR_PATH,
         135,
         135,
         true},
        {"no spot anywhere",
         {150, 0, 100},
         {150, 0, 100},
         {135, 0, 100},
         0,
         149.2f,
         true,
         GS_STAND,
         -1,
         135,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The map is rebuilt for each row, because the last one blocks all cells and a block is
        // not undone by itself.
        useLandMap(c.blocked ? attributeMap::kLand | attributeMap::kBlocked : attributeMap::kLand);
        unit* u = attacker(0, 20, c.movement);
        unit* e = enemy(c.T.x, c.T.z);
        wallAt(c.wall);
        // Starts with the flag that the handler is expected to clear. From zero, the check at the
        // end of the loop would also pass if the handler never touched it.
        u->combat->aggression = AGGRESSION_NO_PURSUIT;
        orderPacket order(ORDER_ATTACK_NME, e->handleRecord.handle);
        order.setPositionAt(1, c.P);
        order.setPositionAt(4, c.D);
        u->orders.add(order, 0);
        // The queued packet is passed rather than the local one, because the handler stores a
        // moved destination in it and may take the order off the queue.
        u->order_attack_nme(&headOf(u));
        EXPECT_EQ(u->pendingState, c.state);
        EXPECT_NEAR(routeEnd(u).x, c.routeX, 0.01f);
        EXPECT_EQ(u->orders.head != nullptr, c.kept);
        // The head is null once the order has been dropped, so its destination may be read just in
        // the rows that keep it.
        if (c.kept) {
            EXPECT_NEAR(headOf(u).positionAt(4).x, c.storedDx, 0.01f);
            if (c.state == GS_WAIT_FOR_PATH)
                EXPECT_TRUE(u->combat->aggression & AGGRESSION_ATTACK_MOVE);
        }
        EXPECT_FALSE(u->combat->aggression & AGGRESSION_NO_PURSUIT); // a unit may be pursued
        EXPECT_EQ(u->combat->getOrderedTarget(), e);
        // The next row puts new tanks on the same places; leftovers would occupy the spots that
        // the searches try.
        units.clear();
    }
}

// A building gets the no-pursuit flag, the opposite of a unit. If the destination's cell at x 135
// is blocked, the route ends at the target's ordered place, x 150, and the order survives.
TEST_F(attackMoves, ABuildingIsNotPursuedAndABlockedDestinationFallsBackToItsPlace) {
    unit* u = attacker(0, 20);
    unit* tower = enemy(150, 100, kTower);
    // The free round has to come first: the block is not taken back, and the same unit and tower
    // serve both rounds.
    for (bool blockedDestination : {false, true}) {
        SCOPED_TRACE(blockedDestination);
        if (blockedDestination)
            block(135, 100);
        orderPacket order(ORDER_ATTACK_NME, tower->handleRecord.handle);
        order.setPositionAt(1, objpos(150, 0, 100));
        order.setPositionAt(4, objpos(135, 0, 100));
        // The previous round keeps its order in the queue, so it is removed before the new one
        // becomes the head.
        u->orders.clear();
        u->orders.add(order, 0);
        u->order_attack_nme(&headOf(u));
        EXPECT_TRUE(u->combat->aggression & AGGRESSION_NO_PURSUIT);
        EXPECT_EQ(u->pendingState, GS_WAIT_FOR_PATH);
        EXPECT_NEAR(routeEnd(u).x, blockedDestination ? 150.0f : 135.0f, 0.01f);
        EXPECT_EQ(u->combat->guardPoint.x, 150.0f);
    }
}

TEST_F(attackMoves, AGoneTargetOrAUnitInACarrierDropsTheOrder) {
    unit* u = attacker(0, 20);
    unit* carrier = make(red, 15, objpos(100, 0, 100));
    unit* e = enemy(150, 100);
    // Each round has one reason to drop the order: first the handle 4000, which belongs to no
    // object here, with the unit on the ground; then a live target with the unit inside a carrier.
    for (bool gone : {true, false}) {
        SCOPED_TRACE(gone);
        const int32_t handle = gone ? 4000 : e->handleRecord.handle;
        u->inCargo = gone ? 0 : carrier->handleRecord.handle;
        orderPacket order(ORDER_ATTACK_NME, handle);
        u->orders.add(order, 0);
        u->order_attack_nme(&headOf(u));
        EXPECT_EQ(u->orders.head, nullptr);
        EXPECT_EQ(u->path, nullptr);
        EXPECT_EQ(u->combat->getOrderedTarget(), nullptr);
    }
}

// ---- Attacking an object without a destination ----

TEST_F(attackMoves, WithoutADestinationTheUnitAttacksFromWithinRangeOrGoesToAChosenSpot) {
    // The target at 115 is 15 away: within the weapon's 20 but beyond the sight of 10 set below. A
    // human's unit fires from where it stands, while the computer's unit, whose owner does not see
    // the target, has to come closer.
    struct Case {
        const char* what;
        objpos T;
        int type;
        bool computer; // the owner is a computer player that does not see the target
        uint16_t state;
        bool routed;
    } cases[] = {
        {"within range", {115, 0, 100}, kTank, false, GS_ATTACK, false},
        {"a computer player's unit only as far as it sees",
         {115, 0, 100},
         kTank,
         true,
         GS_WAIT_FOR_PATH,
         true},
        {"beyond range: on the line", {150, 0, 100}, kTank, false, GS_WAIT_FOR_PATH, true},
        {"beyond range: next to a building", {150, 0, 100}, kTower, false, GS_WAIT_FOR_PATH, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        red->setKind(c.computer ? 2 : 1);
        unit* u = attacker(0, 20);
        // Set after the fixture's 30, so that sight becomes shorter than weapon reach; the
        // computer row depends on this difference.
        objectInfoTable[kTank]->visibleRange = 10.0f;
        unit* e = enemy(c.T.x, c.T.z, c.type);
        if (c.computer)
            e->perPlayer[red->getPlayerNumber()] = 0;
        orderPacket order(ORDER_ATTACK_NME, e->handleRecord.handle);
        order.setPositionAt(1, c.T);
        u->orders.add(order, 0);
        jxtest::clearJournal();
        u->order_attack_nme(&headOf(u));
        EXPECT_EQ(u->pendingState, c.state);
        ASSERT_EQ(u->path != nullptr, c.routed);
        // A unit that fires from its place has no route to compare, and the checks below would
        // read a null path.
        if (!c.routed) {
            units.clear();
            continue;
        }
        objpos expected;
        if (c.type == kTower) {
            // The free spot next to the building, facing the attacker.
            expected = c.T;
            ASSERT_TRUE(findFreeSpaceAround(u, expected, e, 0.0f, true, 1.0f, true, nullptr));
            EXPECT_GT(expected.distanceSquaredXZ(c.T), 1.0f);
        } else {
            // The same search is run again as the reference, with no weapon chosen (-1) and no
            // taken spots. Whether it picks the right spot is proved by the random-world test;
            // here it matters that the handler uses it.
            ASSERT_TRUE(sob::findFiringSpotOnLine(u, e, expected, -1, nullptr, 0));
        }
        EXPECT_NEAR(routeEnd(u).x, expected.x, 0.01f);
        EXPECT_NEAR(routeEnd(u).z, expected.z, 0.01f);
        // The chosen spot is also written into the order at word 4, so the order now carries a
        // destination as if it had been given with one.
        EXPECT_NEAR(headOf(u).positionAt(4).x, expected.x, 0.01f);
        EXPECT_TRUE(u->combat->aggression & AGGRESSION_ATTACK_MOVE);
        units.clear();
    }
    // The player's kind is put back to 1, since the last row is not what later code should depend
    // on.
    red->setKind(1);
}

TEST_F(attackMoves, WithoutADestinationOrSpotTheUnitStands) {
    // With all cells blocked neither search has a candidate, so the order is dropped and the unit
    // stands instead of keeping an attack it cannot carry out.
    useLandMap(attributeMap::kLand | attributeMap::kBlocked);
    unit* u = attacker(0, 20);
    unit* e = enemy(150, 100);
    orderPacket order(ORDER_ATTACK_NME, e->handleRecord.handle);
    order.setPositionAt(1, objpos(150, 0, 100));
    u->orders.add(order, 0);
    u->order_attack_nme(&headOf(u));
    EXPECT_EQ(u->pendingState, GS_STAND);
    EXPECT_EQ(u->orders.head, nullptr);
    EXPECT_EQ(u->path, nullptr);
}

// ---- The searches against a brute-force walk ----

// A random world: blocked cells, and pillars of high ground (one cell each) that block the lines
// over them.
struct randomWorld {
    // Cell coordinates of the high ground. sees() does not read this list: the test also writes
    // each pillar into the attribute map when it adds one.
    std::vector<std::pair<int, int>> pillars;
    // A copy of the map's blocked bits in the same z * 256 + x order. A cell blocked in one must
    // be blocked in the other, or the reference and the real search walk different worlds.
    std::vector<bool> blocked = std::vector<bool>(256 * 256, false);

    bool free(float x, float z) const {
        // The borders 0 and 256 count as outside, so the casts below stay within the vector. The
        // point (12.7, 3.2) falls in cell (12, 3), index 3 * 256 + 12 = 780.
        if (!(x > 0 && x < 256 && z > 0 && z < 256))
            return false;
        return !blocked[size_t(int(z)) * 256 + size_t(int(x))];
    }
    bool sees(float ax, float az, float bx, float bz) const {
        return jxtest::gridSees(ax, az, bx, bz);
    }
};

// The ring search as a sort: every half-unit point whose larger offset is a whole ring number,
// ordered by ring, then x, then z.
bool referenceAround(const randomWorld& w, objpos T, float minRange, float maxRange,
                     bool needsSight, objpos& out) {
    // The factor is the square root of 0.9, so R squared equals the far limit below. For a range
    // of 10, R is about 9.49 and far is 90.
    const float R = maxRange * 0.9486832980505138f;
    const float far = maxRange * maxRange * 0.9f;
    // The lower limit is widened too: a minimum range of 2 gives 4.4 instead of 4, which keeps a
    // spot about five percent outside the dead zone.
    const float near = minRange * minRange * 1.1f;
    // Two rings more than the whole part of R, so the list reaches past the search square and the
    // walk ends by its own rule and not for lack of points.
    const int rings = int(R) + 2;
    std::vector<std::tuple<int, int, int>> points; // ring, 2 x offset, 2 z offset
    for (int i = -2 * rings; i <= 2 * rings; ++i)
        for (int j = -2 * rings; j <= 2 * rings; ++j) {
            // Offsets are counted in half units. (-2, 1) has the larger offset 2 and so lies on
            // ring 1 at (-1, 0.5); (3, 1) has 3, which is no whole ring, and is left out. Ring 1
            // thus has 16 points, and the target's own place is excluded.
            const int m = std::max(std::abs(i), std::abs(j));
            if (m % 2 == 0 && m > 0)
                points.emplace_back(m / 2, i, j);
        }
    // Tuples compare from left to right, which gives ring, x, z without a comparison function. The
    // first candidate is the target's place minus 1 in both x and z.
    std::sort(points.begin(), points.end());
    for (auto [ring, i, j] : points) {
        const float x = T.x + float(i) * 0.5f;
        const float z = T.z + float(j) * 0.5f;
        // This ends the search and not just the candidate. It is first reached in the right column
        // of the ring beyond R; the earlier points of that ring lie outside the square, so nothing
        // usable is lost.
        if (x > T.x + R)
            return false;
        // The square is closed at its lower z edge and open at the upper one; the real search has
        // to match this at equality.
        if (x < T.x - R || z < T.z - R || z >= T.z + R || !w.free(x, z))
            continue;
        const float ox = std::fabs(x - T.x), oz = std::fabs(z - T.z);
        // The distance is tested for a small box around the point: its outer corner against the
        // far limit and its inner corner against the near one. An offset of 1 is tested as
        // 1.0078125 and as 0.9921875.
        const float fx = ox + 1.0f / 128, fz = oz + 1.0f / 128;
        const float nx = fx - 1.0f / 64, nz = fz - 1.0f / 64;
        if (fx * fx + fz * fz > far || nx * nx + nz * nz < near)
            continue;
        if (needsSight && !w.sees(x, z, T.x, T.z))
            continue;
        out = objpos(x, 0, z);
        return true;
    }
    return false;
}

bool referenceOnLine(const randomWorld& w, objpos U, objpos T, float minRange, float maxRange,
                     bool needsSight, const std::vector<objpos>& taken, objpos& out) {
    // This search shortens the range by 0.95, unlike the ring search. Range 20 gives R = 19, and
    // the accepted distance squared goes up to 361.
    const float R = maxRange * 0.95f;
    float dx = T.x - U.x, dz = T.z - U.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // If the unit stands exactly on the target, the direction stays zero instead of being divided
    // by zero, and all candidates fall on the target's own point.
    if (len > 0) {
        dx /= len;
        dz /= len;
    }
    const float near = (minRange * 1.05f) * (minRange * 1.05f);
    // Starts a little inside R so that rounding does not reject the point on the line. With the
    // unit at x 100, the target at 150 and R = 19, the start is 131.019. Its squared distance is
    // about 360.3 and passes, while one step sideways gives 361.3 and fails.
    float bx = T.x - dx * R * 0.999f, bz = T.z - dz * R * 0.999f;
    // Each round moves one unit along the line. Twice R rounds lead through the target to the far
    // side: with R = 19 the 38 rounds go from about 131 to 168.
    for (int round = 0; round < int(2.0f * R); ++round) {
        for (int i = int(R); i >= 0; --i)
            for (int side : {-1, 1}) {
                // Both sides give the same point when the sideways offset is zero, so it is tried
                // once.
                if (i == 0 && side == 1)
                    continue;
                // side (dir.z, -dir.x), taken away first
                const float x = bx + float(side) * dz * float(i);
                const float z = bz - float(side) * dx * float(i);
                const float d2 = (x - T.x) * (x - T.x) + (z - T.z) * (z - T.z);
                bool ok = w.free(x, z) && d2 >= near && d2 <= R * R;
                // A taken spot keeps others at least 2 units away, compared as the squared
                // distance 4.
                for (const objpos& p : taken)
                    ok = ok && (x - p.x) * (x - p.x) + (z - p.z) * (z - p.z) >= 4.0f;
                if (ok && (!needsSight || w.sees(x, z, T.x, T.z))) {
                    out = objpos(x, T.y, z);
                    return true;
                }
            }
        bx += dx;
        bz += dz;
    }
    return false;
}

TEST_F(attackMoves, BothSearchesWalkTheirCandidatesInOrderOnRandomWorlds) {
    // The fixed seed repeats the same worlds on each run with the same standard library, so a
    // failing round can be found again by its traced number.
    std::mt19937 random(4711);
    auto uniform = [&](float a, float b) {
        return std::uniform_real_distribution<float>(a, b)(random);
    };
    int foundAround = 0, foundOnLine = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        randomWorld w;
        useLandMap();
        // Filling 90 by 90 cells is enough: the target lies below 60 and the range stays below 12,
        // so candidates end well before 90.
        for (int z = 0; z < 90; ++z)
            for (int x = 0; x < 90; ++x)
                if (uniform(0, 1) < 0.3f) {
                    w.blocked[size_t(z) * 256 + size_t(x)] = true;
                    block(x, z);
                }
        for (int p = 0; p < 8; ++p) {
            w.pillars.emplace_back(int(uniform(20, 70)), int(uniform(20, 70)));
            attributeMap::cells[w.pillars.back().second * 256 + w.pillars.back().first] |=
                kHighGround;
        }
        const float minRange = uniform(0, 1) < 0.3f ? 0.0f : uniform(0, 3);
        // The band is at least 1 wide and the range at most 12, so a weapon never has an empty
        // band before the searches apply their margins.
        const float maxRange = minRange + uniform(1, 9);
        const int movement = uniform(0, 1) < 0.2f ? 1 : 0;
        tuneWeapons(kTank, {{minRange, maxRange, 0xFF, movement}});
        unit* u = armed(red, kTank, objpos(uniform(20, 70), 0, uniform(20, 70)));
        unit* e = make(blue, kTank, objpos(uniform(30, 60), 0, uniform(30, 60)));
        // Now and then the target stands in a pit of high ground that nobody can stand on: a
        // spot beyond it is out of sight.
        if (uniform(0, 1) < 0.3f) {
            const int cx = int(e->position.x), cz = int(e->position.z);
            for (int z = cz - 1; z <= cz + 1; ++z)
                for (int x = cx - 1; x <= cx + 1; ++x)
                    if (x != cx || z != cz) {
                        w.blocked[size_t(z) * 256 + size_t(x)] = true;
                        block(x, z);
                        attributeMap::cells[z * 256 + x] |= kHighGround;
                    }
        }
        std::vector<objpos> taken;
        for (int k = 0; k < 3; ++k)
            taken.emplace_back(e->position.x + uniform(-6, 6), 0, e->position.z + uniform(-6, 6));

        // The two start apart, so a search that reports success without writing its spot cannot
        // pass the comparison by chance.
        objpos got(-1, -1, -1), want(-2, -2, -2);
        const bool real = sob::findFiringSpotAround(u, e, got, -1);
        const bool ref = referenceAround(w, e->position, minRange, maxRange, movement != 1, want);
        // The walk stops here on a difference, because the coordinates mean nothing when one side
        // found a spot and the other did not.
        ASSERT_EQ(real, ref);
        if (real) {
            ++foundAround;
            // Exact equality is possible because the candidates are half-unit steps from the same
            // target position. The line search normalises a direction and is compared with a
            // tolerance instead.
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.z, want.z);
        }
        const bool realLine =
            sob::findFiringSpotOnLine(u, e, got, -1, taken.data(), int(taken.size()));
        const bool refLine = referenceOnLine(w, u->position, e->position, minRange, maxRange,
                                             movement != 1, taken, want);
        ASSERT_EQ(realLine, refLine);
        if (realLine) {
            ++foundOnLine;
            EXPECT_NEAR(got.x, want.x, 1e-4f);
            EXPECT_NEAR(got.z, want.z, 1e-4f);
        }
        units.clear();
    }
    // Both outcomes occur.
    EXPECT_GT(foundAround, 20);
    // 150 is the number of rounds, so this demands at least one world without a spot. It has to
    // change together with the loop's bound.
    EXPECT_LT(foundAround, 150);
    EXPECT_GT(foundOnLine, 20);
    EXPECT_LT(foundOnLine, 150);
}

// ---- The free spot next to a target ----

TEST_F(attackMoves, TheSpotNextToATargetIsTheFreeSpaceOrAFootprintSide) {
    // Null unit and null target are refused before anything is read. The temporary position lives
    // until the end of the statement, which is long enough for the reference parameter.
    EXPECT_FALSE(sob::recalculateMoveXYZ(nullptr, *std::make_unique<objpos>(), nullptr, 0));

    unit* u = attacker(2.5f, 20);
    unit* building = enemy(150, 100, kFactory);
    objectInfo* record = objectInfoTable[kFactory];
    // The record is shared by all objects of the type, so the whole size is kept and written back
    // at the end of the test.
    const objsize savedSize = record->size;
    record->size.x = 4;
    record->size.z = 2;
    // The mover east of the 4 x 2 footprint, level with it: side 2.
    u->place(objpos(160, 0, 100));

    // The free spot at the minimum range, on the mover's side.
    objpos spot(150, 0, 100);
    // The mover stands at x 160, east of the target, so the spot is the target's x plus the
    // minimum range: 150 + 2.5 = 152.5.
    EXPECT_TRUE(sob::recalculateMoveXYZ(u, spot, building, 0));
    EXPECT_FLOAT_EQ(spot.x, 152.5f);
    EXPECT_FLOAT_EQ(spot.z, 100.0f);

    // No free spot in the building's region (it is the only cell of it): a side of its
    // footprint.
    attributeMap::zoneGrid[150 * attributeMap::kGridSide + 100] = 7;
    // The rows block one footprint side after another, so each shows the next one tried. For the
    // first, half the width of 4 plus a margin of 1 gives x = 150 - 3 = 147.
    struct Case {
        std::vector<std::pair<int, int>> blocked;
        float x, z;
    } cases[] = {
        {{}, 147, 100},                         // side 2 first: x - 3.0
        {{{147, 100}}, 147, 98},                // then side 3
        {{{147, 100}, {147, 98}}, 147, 101.5f}, // then side 1
    };
    for (const Case& c : cases) {
        useLandMap();
        for (auto [x, z] : c.blocked)
            block(x, z);
        objpos p(150, 0, 100);
        EXPECT_TRUE(sob::recalculateMoveXYZ(u, p, building, 0));
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.z, c.z);
    }
    // With the sides blocked as well the call fails, and the position handed in keeps its x of
    // 150.
    useLandMap(attributeMap::kLand | attributeMap::kBlocked);
    objpos p(150, 0, 100);
    EXPECT_FALSE(sob::recalculateMoveXYZ(u, p, building, 0));
    EXPECT_EQ(p.x, 150.0f);
    // The zone grid is indexed with x first, unlike the attribute cells, which have z first. The
    // entry is shared state and goes back to 0.
    attributeMap::zoneGrid[150 * attributeMap::kGridSide + 100] = 0;
    record->size = savedSize;
}

// ---- Pursuit ----

TEST_F(attackMoves, PursuitStartsBeyondTenUnitsOfABuildingAndSixOfAUnit) {
    // The distance is measured to where the guarded unit is heading: a route end at 104 is 4 away
    // and gives no move even when forced, and one at 130 is 30 away and does. The direct call
    // ignores the route and also the force flag, so 5.5 gives no move there.
    struct Case {
        const char* what;
        int type;
        float distance;
        float routeEnd; // the guarded unit drives along a path to this x; 0 it stands
        bool force;
        bool direct;
        bool moves;
    } cases[] = {
        {"building within 10", kTower, 9.5f, 0, false, false, false},
        {"building beyond 10", kTower, 10.5f, 0, false, false, true},
        {"unit within 6", kTank, 5.5f, 0, false, false, false},
        {"unit beyond 6", kTank, 6.5f, 0, false, false, true},
        {"forced within 6", kTank, 5.5f, 0, true, false, true},
        {"forced, direct", kTank, 5.5f, 0, true, true, false},
        {"a driving unit is not forced", kTank, 5.5f, 104, true, false, false},
        {"a driving unit's route end counts", kTank, 5.5f, 130, false, false, true},
        {"directly, its position counts", kTank, 5.5f, 130, false, true, false},
    };
    // Straight routes of the guarded units need the route map's side.
    ASSERT_TRUE(attributeMap::routeManager.initMap(256, attributeMap::kLand));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit* u = attacker(0, 20);
        unit* g = make(red, c.type, objpos(100 + c.distance, 0, 100));
        if (c.routeEnd != 0) {
            g->path = new apath(g->position, objpos(c.routeEnd, 0, 100), g->routeVehicle);
            // The path alone is not the whole setup here: the guarded unit is also put into the
            // driving state, as the rows about a driving unit describe.
            g->state = GS_DRIVE;
        }
        u->guardHandle = g->handleRecord.handle;
        // The free spot within 3 of the reference point, from the same draw.
        const int seed = gameRandom.getSeed();
        // The spot is searched around the same reference point that the pursuit uses: the route's
        // end for a driving unit, else its place.
        objpos spot = c.routeEnd != 0 ? objpos(c.routeEnd, 0, 100) : g->position;
        ASSERT_TRUE(findFreeSpaceAround(u, spot, nullptr, 3.0f, true, 1.0f, true, nullptr));
        // The search above used up random draws. Going back to the saved seed lets the pursuit's
        // own search make the same draws and arrive at the same spot.
        gameRandom.setSeed(seed);
        if (c.direct)
            u->pursueTargetDirect(c.force);
        else
            u->pursueTarget(c.force);
        ASSERT_EQ(u->orders.head != nullptr, c.moves);
        if (c.moves) {
            EXPECT_EQ(headOf(u).type, ORDER_MOVE);
            EXPECT_EQ(headOf(u).getPosition().x, spot.x);
            EXPECT_EQ(headOf(u).getPosition().z, spot.z);
        }
        units.clear();
    }
    // Nowhere free gives no order; a gone object clears the guard.
    unit* u = attacker(0, 20);
    // About 11.2 away, beyond the 6 for a unit, so the pursuit does start and fails just because
    // all ground is blocked.
    unit* g = make(red, kTank, objpos(111, 0, 102));
    u->guardHandle = g->handleRecord.handle;
    useLandMap(attributeMap::kLand | attributeMap::kBlocked);
    u->pursueTarget(false);
    EXPECT_EQ(u->orders.head, nullptr);
    // No object has this handle. The pursuit then clears the guard, so the unit does not keep
    // looking for an object that is gone.
    u->guardHandle = 4000;
    u->pursueTarget(true);
    EXPECT_EQ(u->guardHandle, 0);
}

TEST_F(attackMoves, APursuitIsGivenUpWhenTheGuardedObjectAndItsRouteEndAreOutOfRange) {
    // A pursuit ends when both the object and its route end are out of reach: at 6.5 it stops, but
    // a route back to x 101 ends 1 from the pursuer and keeps it going. Taking a flag protects the
    // order in the ordinary check and not in the direct one.
    struct Case {
        const char* what;
        float distance;
        bool routeBack; // the guarded unit drives back toward the pursuer
        bool grabbing;  // the pursuer is taking a flag
        bool direct;
        bool stops;
    } cases[] = {
        {"within 6", 5.5f, false, false, false, false},
        {"beyond 6", 6.5f, false, false, false, true},
        {"beyond 6, coming back", 6.5f, true, false, false, false},
        {"taking a flag", 6.5f, false, true, false, false},
        {"taking a flag, direct", 6.5f, false, true, true, true},
    };
    ASSERT_TRUE(attributeMap::routeManager.initMap(256, attributeMap::kLand));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit* u = attacker(0, 20);
        unit* g = make(red, kTank, objpos(100 + c.distance, 0, 100));
        // The guarded unit gets a path but is not put into the driving state, so this check has to
        // find the route end from the path itself.
        if (c.routeBack)
            g->path = new apath(g->position, objpos(101, 0, 100), g->routeVehicle);
        u->guardHandle = g->handleRecord.handle;
        // A queued order makes giving up visible: the stop empties the queue and asks for the
        // standing state.
        u->orders.add(orderPacket(c.grabbing ? ORDER_GRAB_FLAG : ORDER_GUARD), 0);
        if (c.direct)
            u->checkPursuitDirect();
        else
            u->checkPursuit();
        EXPECT_EQ(u->orders.head == nullptr, c.stops);
        EXPECT_EQ(u->pendingState, c.stops ? GS_STAND : 0);
        units.clear();
    }
    unit* u = attacker(0, 20);
    u->guardHandle = 4000;
    u->checkPursuit();
    EXPECT_EQ(u->guardHandle, 0);
}

} // namespace
