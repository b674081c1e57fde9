// Target choice: the range band, the line of fire and its cache, the best target against a
// brute-force reference on random worlds, the target search with its back-off through the shared
// formation, validating and dropping targets, the live targets, engaging and chasing, guard
// engagement, the entry points as a table, and the free functions of the attack rules.
#include "buildings/weathercent.h"
#include "oxgroup.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/standdown.h"
#include "tests/support/gridsight.h"
#include "tests/support/journal.h"
#include "world/apath.h"
#include "world/cloak.h"
#include "world/formation.h"
#include "world/objindex.h"
#include "world/tests/combattestworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace combattest;

// A case places a red shooter at the fixed point (100, 0, 100) and blue enemies around it, so a
// distance in a case is the offset from 100. An enemy known to the player red is not yet in the
// sight list of a particular unit: cases in which the unit itself must find the enemy add it to
// that list as well.
class targets : public world {
  protected:
    // A red tank at (100, 0, 100) with one weapon index of the given ranges.
    unit* shooter(float minRange, float maxRange, UNIT_TYPE shoots = 0xFF, int movement = 0) {
        // The ranges go in by type and not by unit, so a later call also changes units already
        // made. The lead-point cases rely on this when they tune the tank again with the shooter
        // in place.
        tuneWeapons(kTank, {{minRange, maxRange, shoots, movement}});
        return armed(red, kTank, objpos(100, 0, 100));
    }
    unit* enemyAt(float x, float z, int type = kTank) {
        unit* e = make(blue, type, objpos(x, 0, z));
        // Visibility to red is a condition of its own. Without it validation refuses the enemy, as
        // the "unseen" rows show by clearing perPlayer[1].
        seenBy(e, red);
        return e;
    }
};

// ---- Range band and line of fire ----

TEST_F(targets, TheRangeBandHasItsToleranceOnTheSquaredDistances) {
    unit* s = shooter(3.0f, 10.0f);
    // The rows bracket the tolerance on both edges. At the far edge a squared distance of 100.005
    // passes and 100.02 does not; at the near edge 8.995 passes and 8.98 does not.
    struct Case {
        float dx;
        bool in;
    } cases[] = {
        {10.0f, true},                      // exactly the maximum range
        {std::sqrt(100.0f + 0.005f), true}, // within the tolerance
        {std::sqrt(100.0f + 0.02f), false},
        {3.0f, true},
        {std::sqrt(9.0f - 0.005f), true},
        {std::sqrt(9.0f - 0.02f), false},
        {6.0f, true},
    };
    for (const Case& c : cases) {
        // Starts at a value no squared distance can have, so a call that accepts the point without
        // writing the distance fails the check below.
        float d2 = -1;
        // The point is 50 high while the owner stands at 0, so a distance in three dimensions
        // would put every row out of the 10 range.
        EXPECT_EQ(distanceToTarget(s, objpos(100 + c.dx, 50, 100), &d2), c.in) << c.dx;
        if (c.in)
            EXPECT_NEAR(d2, c.dx * c.dx, 1e-3f);
    }
    // Heights do not count; an unarmed component has no band at all.
    s->combat->weaponType = 0;
    EXPECT_FALSE(distanceToTarget(s, objpos(100, 0, 100), nullptr));
}

TEST_F(targets, TheLineOfFireSkipsTheTestForIndirectWeaponsAndForAnUnmovedCachedTarget) {
    unit* s = shooter(0, 50);
    unit* e = enemyAt(120, 100);
    wallAt(110.0f); // between them
    // The weapon is given as -1 throughout this case, and the answer still follows slot 0, as the
    // movement type set in that slot further down shows.
    EXPECT_FALSE(hasLineOfFire(s, e, -1));
    // The marker nodes stood at the two eye points.
    EXPECT_FLOAT_EQ(markerA.getTranslation().x, 100.0f);
    EXPECT_FLOAT_EQ(markerB.getTranslation().x, 120.0f);
    // The target's eye point is at half the height of its size, not at its foot, so a change of
    // the type's size moves the line that is tested.
    EXPECT_FLOAT_EQ(markerB.getTranslation().y, 0.5f * e->info->size.y);
    // Cached where it stands, neither moved: no test (the wall would block it).
    s->combat->cachedTargetHandle = e->handleRecord.handle;
    // Handle and position must both match for the test to be skipped, so both are set here by
    // hand. findBestTarget leaves the same two fields behind after a search.
    s->combat->cachedTargetPosition = e->position;
    EXPECT_TRUE(hasLineOfFire(s, e, -1));
    // The owner moved, or the target stands elsewhere: tested again.
    s->moved = true;
    // The cache is still the one that matched a moment ago; the owner's moved flag alone is enough
    // to make it count for nothing.
    EXPECT_FALSE(hasLineOfFire(s, e, -1));
    s->moved = false;
    // The cached position stays at x 120 while the target now stands at 121, so the handle matches
    // and the position does not.
    e->place(objpos(121, 0, 100));
    EXPECT_FALSE(hasLineOfFire(s, e, -1));
    // A weapon that needs no sight.
    objectInfoTable[kShot]->setMovementType(1, 0);
    // The wall at 110 still stands between the two, so this can only be true because movement type
    // 1 leaves out the sight test, here for an object and in the next line for a bare position.
    EXPECT_TRUE(hasLineOfFire(s, e, -1));
    EXPECT_TRUE(hasLineOfFireToPosition(s, objpos(150, 0, 100), -1));
    // Back to a weapon that needs sight: x 150 lies behind the wall at 110 and is refused, x 105
    // lies before it and is accepted.
    objectInfoTable[kShot]->setMovementType(0, 0);
    EXPECT_FALSE(hasLineOfFireToPosition(s, objpos(150, 0, 100), -1));
    EXPECT_TRUE(hasLineOfFireToPosition(s, objpos(105, 0, 100), -1));
}

TEST_F(targets, TheFacingTestComparesTheShotPathHeadingWithTheOwners) {
    unit* s = shooter(0, 50);
    float heading = -1;
    // The last argument is the heading difference allowed: the heading 0 is within 5 of the
    // owner's, the 90 of the next call is not.
    EXPECT_TRUE(s->combat->checkLineOfFire(objpos(100, 0, 120), &heading, 5.0f));
    EXPECT_FLOAT_EQ(heading, 0.0f); // along +z, the owner's heading without a node
    EXPECT_FALSE(s->combat->checkLineOfFire(objpos(120, 0, 100), &heading, 5.0f));
    // The heading is written on a refusal as well, so a caller can read which way the shot would
    // have to go.
    EXPECT_FLOAT_EQ(heading, 90.0f);
    // Against a driving target of a leading weapon the shot-path test aims at the lead point
    // (here the target itself: it has no node to move by) and refuses one out of the weapon's
    // range or outside the map.
    objectInfo* weapon = objectInfoTable[kShot];
    // The weapon entry is shared by everything that fires kShot, so its speed is kept here and put
    // back at the end together with the lead setting.
    const float speed = weapon->getMovementSpeed(0);
    weapon->setUsesleadingtarget(true, 0);
    weapon->setMovementSpeed(10.0f, 0);
    unit* e = enemyAt(100, 120);
    // The lead point applies to a driving target that is also the last target, so the state and
    // the handle below are both set.
    e->state = GS_DRIVE;
    s->combat->lastTargetHandle = e->handleRecord.handle;
    // The target stands 20 away at z 120. Row one has room for both tests, row two fails because
    // 20 is beyond a range of 10, row three because z 120 lies outside a map of side 110.
    struct Case {
        int mapSide;
        float range;
        bool found;
    } cases[] = {{256, 50.0f, true}, {256, 10.0f, false}, {110, 50.0f, false}};
    for (const Case& c : cases) {
        engine.gridSize[0] = c.mapSide;
        // Tunes the type again with the unit already made; the shooter created above picks up the
        // new range.
        tuneWeapons(kTank, {{0.0f, c.range, 0xFF, 0}});
        EXPECT_EQ(s->combat->checkLineOfFire(objpos(100, 0, 120), &heading, 5.0f), c.found)
            << c.mapSide << " " << c.range;
    }
    engine.gridSize[0] = 64;
    weapon->setUsesleadingtarget(false, 0);
    weapon->setMovementSpeed(speed, 0);
}

// ---- The best target ----

TEST_F(targets, TheNearerConstructionRobotIsKeyedFiveTimesFartherAway) {
    // The robot's squared distance is 30 and its key 30 * 5000 = 150000; the tank's is 100 and its
    // key 100 * 1000 = 100000. The smaller key wins, so the tank is taken although it stands
    // farther away.
    unit* s = shooter(0, 20);
    unit* robot = enemyAt(100, 100 + std::sqrt(30.0f), 9);
    unit* tank = enemyAt(110, 100);
    sees(s, robot);
    sees(s, tank);
    objpos at;
    float score = 0;
    int w = -1;
    // The out values start at the opposite of what is expected, so a call that leaves them
    // untouched fails the checks.
    bool tooClose = true;
    EXPECT_EQ(s->combat->findBestTarget(at, &score, &w, &tooClose), tank);
    EXPECT_NEAR(score, 100.0f, 1e-3f);
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(tooClose);
    // The search leaves its find in the cache that hasLineOfFire reads, which is why the second
    // half of this case has to mark the owner as moved.
    EXPECT_EQ(s->combat->cachedTargetHandle, tank->handleRecord.handle);
    EXPECT_TRUE(s->combat->lineOfSightConfirmed);
    // With the tank behind a wall the robot is taken, scored by its distance.
    wallAt(105.0f);
    // The tank is cached and has not moved, so without this flag its line of fire would be taken
    // as clear and the new wall would go unnoticed.
    s->moved = true;
    EXPECT_EQ(s->combat->findBestTarget(at, &score, &w, &tooClose), robot);
    // The factor of five is taken out of the score again: 150000 * 0.0002 = 30, the plain squared
    // distance.
    EXPECT_NEAR(score, 30.0f, 1e-2f);
}

TEST_F(targets, AnEnemyAtExactlyTheMaximumRangeIsNoCandidate) {
    unit* s = shooter(0, 10);
    // The search needs a squared distance strictly below the square of the maximum range, and 100
    // is not below 100. distanceToTarget is wider: it accepts the same distance and a small
    // tolerance beyond it.
    sees(s, enemyAt(110, 100));
    objpos at;
    float score = 0;
    int w = 0;
    bool tooClose = false;
    EXPECT_EQ(s->combat->findBestTarget(at, &score, &w, &tooClose), nullptr);
    // Every weapon without ammunition: no range, no target.
    unit* t = shooter(0, 20);
    sees(t, enemyAt(105, 100));
    // Zero marks an empty slot, and the search radius is the longest range among the slots that
    // are not empty. With the one slot empty the radius is 0 and nothing can be nearer than that.
    t->ammo[0] = 0;
    EXPECT_EQ(t->combat->findBestTarget(at, &score, &w, &tooClose), nullptr);
}

TEST_F(targets, OnlyTooCloseEnemiesGiveTheNearestWithTheFlag) {
    unit* s = shooter(10, 30);
    // Both enemies are inside the minimum range of 10: this one at a squared distance of 25, the
    // next at 9.
    unit* a = enemyAt(105, 100);
    unit* b = enemyAt(100, 103);
    sees(s, a);
    sees(s, b);
    // A leftover from an earlier search, set so that the check at the end can show it being
    // cleared. A target that is too close must not stay cached as one that can be fired at.
    s->combat->cachedTargetHandle = a->handleRecord.handle;
    objpos at;
    float score = 0;
    int w = -1;
    bool tooClose = false;
    EXPECT_EQ(s->combat->findBestTarget(at, &score, &w, &tooClose), b);
    EXPECT_TRUE(tooClose);
    // Among targets that are too close the plain squared distance decides, here 3 * 3 = 9 against
    // 25.
    EXPECT_NEAR(score, 9.0f, 1e-3f);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(at.z, 103.0f);
    EXPECT_EQ(s->combat->cachedTargetHandle, 0);
}

// A sighted handle whose object now names another object by its handle: the candidate is that
// other object, judged where its node stands, not where its position was last refreshed.
TEST_F(targets, ACandidateNamedByAnotherHandleIsJudgedWhereItsNodeStands) {
    // In both rows the refreshed position and the node disagree about being on the map, so the
    // result tells which of the two was used.
    const struct {
        const char* what;
        objpos refreshed, live;
        bool chosen;
    } cases[] = {
        {"moved off the map", objpos(105, 0, 100), objpos(-1, 0, 100), false},
        {"moved onto the map", objpos(-1, 0, 100), objpos(105, 0, 100), true},
    };
    for (const auto& c : cases) {
        // Leaves one shooter and two enemies per row; units of the row before cannot become
        // candidates.
        units.clear();
        unit* s = shooter(0, 20);
        unit* seen = enemyAt(104, 100);
        unit* named = enemyAt(c.refreshed.x, c.refreshed.z);
        oxCGroup node;
        node.setTranslation(oxCVector3d(c.live.x, c.live.y, c.live.z), OX_TRANSFORM_SET);
        // The node lives on the stack of this pass and the unit only points to it, so the pointer
        // is reset at the end of the pass before the node goes out of scope.
        named->node = &node;
        const int32_t own = seen->handleRecord.handle;
        // The sight list gets the handle that seen was created with, while the record of seen now
        // carries the handle of named. Following the first leads to seen, and its record leads on
        // to named.
        seen->handleRecord.handle = named->handleRecord.handle;
        s->sightList.add(uint32_t(own));
        objpos at;
        float score = 0;
        int w = -1;
        bool tooClose = true;
        commandObj* got = s->combat->findBestTarget(at, &score, &w, &tooClose);
        EXPECT_EQ(got, c.chosen ? named : nullptr) << c.what;
        if (c.chosen)
            EXPECT_EQ(s->combat->cachedTargetPosition.x, c.live.x) << c.what;
        // Puts the unit's own handle back before the units are cleared for the next row.
        seen->handleRecord.handle = own;
        named->node = nullptr;
    }
}

// The best-target search by brute force: every candidate, every weapon, no sorting.
struct expected {
    std::set<commandObj*> anyOf; // ties of the key
    int weapon = -1;
    bool tooClose = false;
};

// Works out what findBestTarget should return without calling it. It filters the sight list, picks
// one weapon per enemy, and then takes the minimum over the enemies in reach or, if there are
// none, over those too close. An empty anyOf means no target. The rules are written out a second
// time on purpose, so a rule changed in the search has to be changed here too.
expected bruteForce(unit* s, const std::vector<unit*>& enemies) {
    combat& c = *s->combat;
    objectInfo* shot = objectInfoTable[c.weaponType];
    // At most six slots are looked at, whatever number the type declares.
    const int weapons = std::min(6, s->info->getMaxWeapons());
    float maxRange = 0;
    for (int w = 0; w < weapons; ++w)
        if (s->ammo[w] != 0)
            maxRange = std::max(maxRange, shot->getTargetMaxRange(w));
    struct option {
        unit* e;
        int64_t key;
        float score;
        int weapon;
        bool inRange;
    };
    std::vector<option> options;
    // Counts the enemies that are seen and near enough. The check for the owner comes after it, so
    // red's own units use up places under the limit as well.
    int listed = 0;
    // The order of the sight list matters: once the limit on candidates is reached, the rest of
    // the list is ignored.
    for (uint32_t h :
         std::vector<uint32_t>(s->sightList.items, s->sightList.items + s->sightList.count)) {
        unit* e = nullptr;
        for (unit* x : enemies)
            if (uint32_t(x->handleRecord.handle) == h)
                e = x;
        // Skips handles that belong to none of the units of this round and units that red does not
        // see; entry 1 is red's.
        if (!e || e->perPlayer[1] == 0)
            continue;
        // Height counts here, unlike in distanceToTarget. The random worlds place units up to 2
        // high, so leaving out dy would change some distances.
        const float dx = e->position.x - s->position.x, dy = e->position.y - s->position.y,
                    dz = e->position.z - s->position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Strictly smaller, so an enemy at exactly the longest range is out. If all slots are
        // empty maxRange is 0 and every enemy is skipped here.
        if (!(d2 < maxRange * maxRange))
            continue;
        if (++listed > combat::kMaxCandidates)
            break;
        const bool low = e->objType == 9;
        // The key is cut to a whole number and the score is built from the cut key, not from d2. A
        // squared distance of 30.0625 gives a robot the key 150312 and the score 30.0624, and
        // another unit the key 30062 and the score 30.062. The range tests below use this score.
        const int64_t key = int64_t(double(d2) * (low ? 5000.0 : 1000.0));
        const float score = float(key) * (low ? 0.0002f : 0.001f);
        if (e->owner == s->owner)
            continue;
        const uint32_t cls = uint32_t(e->info->unitTypeBits);
        // A slot fits if the enemy is within its maximum range, it has ammunition and its mask
        // covers the enemy's class. A unit with class bit 8 that stands on the ground can also be
        // hit by a slot with bit 1 or 16. The minimum range is left to the caller, which has to
        // tell "too close" from "does not fit".
        auto fits = [&](int w) {
            return score <= shot->getTargetMaxRangeSQ(w) && s->ammo[w] != 0 &&
                   ((uint32_t(shot->getCanShoot(w)) & cls) ||
                    ((cls & 8) && (shot->getCanShoot(w) & 17) && e->isOnGround()));
        };
        const int cur = c.weaponMount[0];
        // If the mounted weapon reaches the enemy but is empty, the enemy is dropped altogether,
        // even when another slot could fire at it.
        if (score <= shot->getTargetMaxRangeSQ(cur) && s->ammo[cur] == 0)
            continue;
        int chosen = -1, close = -1;
        // The mounted weapon has precedence over lower slots when it fits and the enemy is not too
        // close, so a unit does not change weapons without need.
        if (fits(cur) && score >= shot->getTargetMinRangeSQ(cur))
            chosen = cur;
        // Otherwise the first slot that fits is taken. While none does, close is overwritten each
        // time, so it ends as the last slot for which the enemy is too close, not the first.
        for (int w = 0; w < weapons && chosen == -1; ++w)
            if (fits(w)) {
                if (score >= shot->getTargetMinRangeSQ(w))
                    chosen = w;
                else
                    close = w;
            }
        // Sight is tested for the chosen slot alone. If a wall blocks it the enemy is dropped, and
        // no further slot, not even an indirect one, is tried.
        if (chosen != -1) {
            const bool free =
                jxtest::gridSees(s->position.x, s->position.z, e->position.x, e->position.z);
            if (shot->getMovementType(chosen) == 1 || free)
                options.push_back({e, key, score, chosen, true});
        } else if (close != -1) {
            // No sight test here: an enemy that is too close is a candidate even behind a wall.
            options.push_back({e, key, score, close, false});
        }
    }
    // The nearest in reach by key (low threats later); else the nearest too close by distance.
    expected out;
    // Targets in reach come first. The second pass runs only if the first found none, so one enemy
    // in reach beats any number of nearer ones that are too close.
    for (bool inRange : {true, false}) {
        // The factor for construction robots is part of the key and not of the score, so it has no
        // effect among enemies that are too close.
        auto measure = [inRange](const option& o) { return inRange ? double(o.key) : o.score; };
        double best = std::numeric_limits<double>::max();
        for (const option& o : options)
            if (o.inRange == inRange)
                best = std::min(best, measure(o));
        for (const option& o : options)
            if (o.inRange == inRange && measure(o) == best) {
                // All enemies that share the minimum are kept, because the search may return any
                // of them. The weapon is that of the last one, so it can be compared only when
                // there is a single entry.
                out.anyOf.insert(o.e);
                out.weapon = o.weapon;
                out.tooClose = !inRange;
            }
        if (!out.anyOf.empty())
            return out;
    }
    return out;
}

TEST_F(targets, TheBestTargetMatchesABruteForceReferenceOnRandomWorlds) {
    // The fixed seed makes a failing round come up again in the next run. The numbers are drawn
    // with a plain remainder because the standard fixes the output of mt19937 but leaves that of
    // the distributions to the library.
    std::mt19937 random(4242);
    auto draw = [&](int n) { return int(random() % uint32_t(n)); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        units.clear();
        std::vector<weaponSlot> slots;
        const int weapons = 1 + draw(6);
        for (int w = 0; w < weapons; ++w) {
            // Maximum ranges run from 5 to 34 and minimum ranges from 0 to 7, so some slots have a
            // minimum above their maximum and can never have a target in reach. One slot in four
            // on average needs no sight.
            const float maxRange = float(5 + draw(30));
            slots.push_back({float(draw(8)), maxRange, UNIT_TYPE(draw(32)), draw(4) == 0 ? 1 : 0});
        }
        tuneWeapons(kTank, slots);
        unit* s = armed(red, kTank, objpos(100, 0, 100));
        for (int w = 0; w < weapons; ++w)
            s->ammo[w] = draw(5) == 0 ? 0 : -1;
        // Any slot may be the mounted one, including an empty one, which reaches the rule that
        // drops an enemy for an empty mounted weapon.
        s->combat->weaponMount[0] = draw(weapons);
        // Half of the rounds get a wall somewhere from x 80.5 to 119.5, on either side of the
        // shooter. In the others it stands at 1000, far beyond the units, which reach no farther
        // than x 129.75.
        wallAt(draw(2) ? float(80 + draw(40)) + 0.5f : 1000.0f);
        std::vector<unit*> enemies;
        const int count = draw(24);
        const int types[] = {1, 5, 9, 12, kHeli, 26};
        for (int i = 0; i < count; ++i) {
            // About one unit in six belongs to red and one in five is unseen, yet all of them go
            // into the sight list. The search has to sort them out itself.
            player* owner = draw(6) == 0 ? red : blue;
            unit* e = make(owner, types[draw(6)],
                           objpos(float(70 + draw(60)) + 0.25f * float(draw(4)), float(draw(3)),
                                  float(70 + draw(60))));
            if (draw(5) != 0)
                seenBy(e, red);
            s->sightList.add(uint32_t(e->handleRecord.handle));
            enemies.push_back(e);
        }
        const expected want = bruteForce(s, enemies);
        objpos at;
        float score = 0;
        int w = -1;
        bool tooClose = false;
        commandObj* got = s->combat->findBestTarget(at, &score, &w, &tooClose);
        if (want.anyOf.empty()) {
            EXPECT_EQ(got, nullptr);
            // Without a target the other out values carry no promise and are not compared.
            continue;
        }
        ASSERT_NE(got, nullptr);
        // On equal keys the search may pick either enemy, so membership is tested, and the weapon
        // is compared only when there was no tie.
        EXPECT_TRUE(want.anyOf.count(got));
        EXPECT_EQ(tooClose, want.tooClose);
        if (want.anyOf.size() == 1)
            EXPECT_EQ(w, want.weapon);
        // The position handed out is the target's centre, not its position field.
        EXPECT_EQ(at.x, got->centre.x);
    }
}

// ---- The target search ----

TEST_F(targets, ATooCloseTargetSendsTheUnitBackThroughTheSharedFormation) {
    // Land over the whole 256-unit map.
    std::vector<uint32_t> cells(256 * 256, attributeMap::kLand);
    // The attribute map is made to point into a vector local to this case, so the old pointer and
    // side are kept to be put back at the end.
    uint32_t* savedCells = attributeMap::cells;
    const int32_t savedSide = attributeMap::mapSide;
    attributeMap::cells = cells.data();
    attributeMap::mapSide = 256;
    engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = 256;

    unit* s = shooter(10, 30);
    unit* e = enemyAt(104, 100);
    sees(s, e);
    // Set beforehand so that the check below can show the search taking the flag away when it
    // starts a move of its own.
    s->combat->aggression |= AGGRESSION_ATTACK_MOVE;
    // Left over from a selection command on this machine: a spread that would bar every place
    // farther than 3 from the target, a strict grid with every cell taken, a member record.
    theFormation.spread = 3.6f;
    theFormation.destination = objpos(104, 0, 100);
    theFormation.strict = true;
    theFormation.gridCentre = objpos(104, 0, 100);
    for (auto& row : theFormation.grid)
        for (uint8_t& cell : row)
            cell = 1;
    objpos at;
    float score = 0;
    // The enemy is 4 away and the minimum range is 10, so there is nothing to fire at. The search
    // returns null and plans a move instead.
    EXPECT_EQ(s->combat->searchTarget(at, &score), nullptr);
    // The unit moves to a place in the ring 10.5 .. 28.5 around the target.
    EXPECT_TRUE(s->formationMove);
    ASSERT_NE(s->path, nullptr);
    const objpos to = s->path->endPosition;
    const float d = std::sqrt(to.distanceSquaredXZ(e->position));
    // The ring is kept 5 percent inside the band at both ends: 1.05 * 10 = 10.5 and 0.95 * 30 =
    // 28.5. The extra 0.05 allows for rounding of the place found.
    EXPECT_GE(d, 1.05f * 10 - 0.05f);
    EXPECT_LE(d, 0.95f * 30 + 0.05f);
    EXPECT_EQ(s->pendingState, GS_WAIT_FOR_PATH);
    EXPECT_FALSE(s->combat->aggression & AGGRESSION_ATTACK_MOVE);
    // Reset afterwards for the next user.
    EXPECT_EQ(theFormation.unit, nullptr);
    EXPECT_FALSE(theFormation.ringMode);
    // The leftover spread of 3.6 must be gone as well, or the next user of the shared formation
    // would place its units by it.
    EXPECT_EQ(theFormation.spread, 0.0f);
    EXPECT_EQ(theFormation.grid[16][16], 1);
    EXPECT_EQ(theFormation.grid[0][0], 0);
    // While it moves to its firing place it searches nothing.
    EXPECT_EQ(s->combat->searchTarget(at, &score), nullptr);

    attributeMap::cells = savedCells;
    attributeMap::mapSide = savedSide;
}

TEST_F(targets, TheSearchTakesATargetAsTheUnitsStanceAllows) {
    // Found means that the search returns the enemy; taken means that it also becomes the current
    // target and the unit goes to attack. A building and a unit standing its ground may return a
    // target without taking it.
    struct Case {
        const char* what;
        int ownerType;
        uint16_t aggression;
        float enemyX;
        bool found;
        bool taken;
        uint16_t state;
    } cases[] = {
        {"in range", kTank, AGGRESSION_AUTO_TARGET | AGGRESSION_CHASING, 120, true, true,
         GS_ATTACK},
        {"standing its ground", kTank, AGGRESSION_AUTO_TARGET | AGGRESSION_STAND_GROUND, 120, true,
         false, 0},
        {"no automatic targets", kTank, AGGRESSION_STAND_GROUND, 120, false, false, 0},
        {"a building", kTower, AGGRESSION_AUTO_TARGET, 120, true, false, 0},
        {"a building with a too close target", kTower, AGGRESSION_AUTO_TARGET, 103, false, false,
         0},
        {"a unit standing with a too close target", kTank,
         AGGRESSION_AUTO_TARGET | AGGRESSION_STAND_GROUND, 103, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        // Tuned for the type of the row, before the unit is made. Both slots have a minimum range
        // of 5, so an enemy at x 103 is too close for either and changing weapons does not help.
        tuneWeapons(c.ownerType, {{5, 30, 0xFF}, {5, 40, 0xFF}});
        unit* s = armed(red, c.ownerType, objpos(100, 0, 100));
        s->combat->aggression = c.aggression;
        s->pendingState = 0;
        unit* e = enemyAt(c.enemyX, 100);
        sees(s, e);
        objpos at;
        float score = 0;
        game_object* t = s->combat->searchTarget(at, &score);
        EXPECT_EQ(t, c.found ? e : nullptr);
        EXPECT_EQ(s->combat->targetHandle, c.taken ? e->handleRecord.handle : 0);
        EXPECT_EQ(s->pendingState, c.state);
        // Taking a target marks the unit as chasing but clears the chasing bit in the aggression
        // flags, so the two do not say the same thing.
        EXPECT_EQ(s->chasingTarget, c.taken);
        if (c.taken) {
            EXPECT_FALSE(s->combat->aggression & AGGRESSION_CHASING);
            // The guard point moves to the target that was taken.
            EXPECT_EQ(s->combat->guardPoint.x, c.enemyX);
        }
        EXPECT_EQ(s->path, nullptr); // no move planned
    }
}

TEST_F(targets, TheSearchMakesTheChosenWeaponCurrent) {
    // The enemy will stand 20 away: slot 0 reaches 5, slot 1 reaches 30 but its mask is empty,
    // slot 2 has both the range and the mask.
    tuneWeapons(kTank, {{0, 5, 0xFF}, {0, 30, 0}, {0, 30, 0xFF}});
    unit* s = armed(red, kTank, objpos(100, 0, 100));
    sees(s, enemyAt(120, 100));
    objpos at;
    float score;
    EXPECT_NE(s->combat->searchTarget(at, &score), nullptr);
    EXPECT_EQ(s->combat->getWeaponMount(0), 2); // weapon 1 shoots nothing
    EXPECT_EQ(s->combat->targetWeapon, 2);
}

// ---- Validating, releasing and dropping ----

TEST_F(targets, AHandleIsValidatedAsAnAttackableEnemy) {
    // Each row starts from an enemy that would be accepted and spoils one thing about it, so a
    // refusal can be traced to that one condition.
    struct Case {
        const char* what;
        std::function<void(targets&, unit*)> spoil;
        bool accepted;
    } cases[] = {
        {"an enemy", [](targets&, unit*) {}, true},
        {"unseen", [](targets&, unit* e) { e->perPlayer[1] = 0; }, false},
        {"off the map", [](targets&, unit* e) { e->place(objpos(300, 0, 100)); }, false},
        {"dying", [](targets&, unit* e) { e->state = GS_DYING; }, false},
        {"asked to die", [](targets&, unit* e) { e->pendingState = GS_DIE; }, false},
        {"being made neutral", [](targets&, unit* e) { e->becameNeutral = true; }, false},
        {"the owner's own", [](targets& t, unit* e) { e->owner = t.red; }, false},
        {"air only against a weapon without air",
         [](targets&, unit* e) { e->info->unitTypeBits = 8; }, false},
        {"air only against an air weapon",
         [](targets&, unit* e) {
             // This changes the entry of the type, which the other tanks share. The loop sets the
             // class bits back at the start of each row, and shooter() sets the weapon's mask
             // again.
             e->info->unitTypeBits = 8;
             objectInfoTable[kShot]->setCanShoot(8, 0);
         },
         true},
    };
    const UNIT_TYPE tankBits = objectInfoTable[kTank]->unitTypeBits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        objectInfoTable[kTank]->unitTypeBits = tankBits;
        unit* s = shooter(0, 30, 1);
        unit* e = enemyAt(120, 100);
        c.spoil(*this, e);
        // The enemy is made the current target first, because dropping that target is the side
        // effect of a refusal that the checks below look for.
        s->combat->setTargetHandleWithWeapon(e->handleRecord.handle, 0);
        s->combat->setGuardPoint(1, 1, 1);
        s->pendingState = 0;
        // What the unit was doing: a refusal finishes it (the end of a path).
        s->orders.add(orderPacket(ORDER_MOVE), 0);
        commandObj* out = nullptr;
        EXPECT_EQ(s->combat->resolveTarget(e->handleRecord.handle, out), c.accepted);
        EXPECT_EQ(out, c.accepted ? e : nullptr);
        // A refused current target is dropped: the unit stops and stands.
        EXPECT_EQ(s->combat->targetHandle, c.accepted ? e->handleRecord.handle : 0);
        // The guard point of 1 set above tells the two outcomes apart: a refusal clears it to 0,
        // an accepted target leaves it alone.
        EXPECT_EQ(s->combat->guardPoint.x, c.accepted ? 1.0f : 0.0f);
        EXPECT_EQ(s->pendingState, c.accepted ? 0 : GS_STAND);
        EXPECT_EQ(s->orders.countOrders(ORDER_MOVE, 0), c.accepted ? 1 : 0);
        s->orders.clear();
        jxtest::clearJournal();
        // One row hands the enemy to red. It goes back to blue, the player it was made for, before
        // the units are cleared.
        e->owner = blue;
    }
    commandObj* out = nullptr;
    // Handle 0 stands for no target and is refused at once. The shooter of the last row is still
    // in the list, at the front because it was made first.
    EXPECT_FALSE(units[0]->combat->resolveTarget(0, out));
}

TEST_F(targets, ALostOrderedTargetMarksTheLossOrStandsDownByTheSwitch) {
    // The loss itself is the same in both passes and the ordered handle and the guard point are
    // cleared in both. What differs is how the unit learns of it.
    for (bool standDown : {false, true}) {
        SCOPED_TRACE(standDown);
        units.clear();
        standDownSwitch = standDown;
        unit* s = shooter(0, 30);
        unit* e = enemyAt(120, 100);
        e->perPlayer[1] = 0; // lost from sight
        combat& c = *s->combat;
        c.attackObject(e);
        // The same enemy is the ordered and the current target, so the checks can tell whether the
        // loss of the first also drops the second.
        c.setTargetHandle(e->handleRecord.handle);
        c.aggression = 0;
        s->pendingState = GS_ATTACK;
        s->chasingTarget = true;
        s->orders.add(orderPacket(ORDER_MOVE), 0);
        commandObj* out = nullptr;
        EXPECT_FALSE(c.resolveTarget(c.orderedTargetHandle, out));
        EXPECT_EQ(c.orderedTargetHandle, 0);
        EXPECT_EQ(c.guardPoint.x, 0.0f);
        // With the switch off the loss is recorded in the aggression flags and the current target
        // is dropped, while the attack state and the chase stay as they were.
        if (!standDown) {
            EXPECT_EQ(c.aggression, AGGRESSION_STAND_GROUND | AGGRESSION_TARGET_LOST);
            EXPECT_EQ(c.targetHandle, 0);
            EXPECT_EQ(s->pendingState, GS_ATTACK);
            EXPECT_TRUE(s->chasingTarget);
        } else {
            // With the switch on it is the other way round: flags and current handle stay
            // untouched, and the unit is sent to stand.
            EXPECT_EQ(c.aggression, 0);
            EXPECT_EQ(c.targetHandle, e->handleRecord.handle);
            EXPECT_EQ(s->pendingState, GS_STAND);
            // The end of the path ends the chase (the order goes on).
            EXPECT_FALSE(s->chasingTarget);
        }
        s->orders.clear();
        jxtest::clearJournal();
    }
}

TEST_F(targets, ReleasingKeepsWhatCanStillBeAttacked) {
    unit* s = shooter(0, 30);
    unit* kept = enemyAt(120, 100);
    unit* gone = enemyAt(125, 100);
    combat& c = *s->combat;
    c.setOrderedTarget(kept);
    c.setTargetHandle(gone->handleRecord.handle);
    // A negative coordinate is off the map, which makes this target invalid. The ordered one is
    // untouched and must survive the same call.
    gone->place(objpos(-5, 0, 100)); // off the map
    s->chasingTarget = true;         // a chasing unit keeps its path and state
    s->pendingState = 0;
    c.releaseTargets();
    EXPECT_EQ(c.orderedTargetHandle, kept->handleRecord.handle);
    EXPECT_EQ(c.targetHandle, 0);
    EXPECT_EQ(s->pendingState, 0);
    c.releaseTarget(0); // nothing
    // A hidden spy is released.
    unit* spy = enemyAt(110, 100, 7);
    // Cloaked, and last seen more than three seconds ago.
    ASSERT_NE(spy->cloakRecord, nullptr);
    spy->cloakRecord->cloaked = true;
    spy->spyShownTime = gameClock.getTime() - 4000;
    c.setTargetHandle(spy->handleRecord.handle);
    // Now the unit is not chasing, so the release also changes its state: it is sent to stand,
    // where the chasing unit above kept its state.
    s->chasingTarget = false;
    c.releaseTarget(spy->handleRecord.handle);
    EXPECT_EQ(c.targetHandle, 0);
    EXPECT_EQ(s->pendingState, GS_STAND);
}

TEST_F(targets, TheOrderedTargetLeavingTheBandEndsTheAttackOrder) {
    unit* s = shooter(0, 30);
    unit* e = enemyAt(120, 100);
    orderPacket attack(ORDER_ATTACK_NME, e->handleRecord.handle);
    s->orders.add(attack, 0);
    combat& c = *s->combat;
    c.setOrderedTarget(e);
    objpos out;
    EXPECT_EQ(c.getLiveOrderedTarget(out), e);
    EXPECT_EQ(out.x, 120.0f);
    // The enemy is now 40 away with a range of 30. The handle is still good, so it is the distance
    // alone that ends the order.
    e->place(objpos(140, 0, 100));
    EXPECT_EQ(c.getLiveOrderedTarget(out), nullptr);
    EXPECT_EQ(c.orderedTargetHandle, 0);
    // The attack order leaves the queue together with the handle; otherwise the unit would go on
    // with an order whose target it no longer has.
    EXPECT_EQ(s->orders.count, 0);
    // The current target only loses its handle.
    c.setTargetHandleWithWeapon(e->handleRecord.handle, 0);
    EXPECT_EQ(c.getLiveTarget(out), nullptr);
    EXPECT_EQ(c.targetHandle, 0);
    // Weapon -1 goes with handle 0: the slot chosen for a target has no meaning without that
    // target.
    EXPECT_EQ(c.targetWeapon, -1);
}

// ---- Engaging and chasing ----

TEST_F(targets, AnOrderedTargetWithoutPursuitIsNeitherChasedNorDropped) {
    unit* s = shooter(0, 30);
    unit* e = enemyAt(150, 100);
    combat& c = *s->combat;
    c.setOrderedTarget(e);
    // The target is 50 away with a range of 30. The flag forbids the chase, but the order stands,
    // so the unit waits for the target to come into the band.
    c.aggression = AGGRESSION_NO_PURSUIT;
    objpos out;
    EXPECT_EQ(c.updateNmeAttack(out, GS_ATTACK), nullptr);
    EXPECT_EQ(c.orderedTargetHandle, e->handleRecord.handle);
    EXPECT_EQ(s->path, nullptr);
    // In the band it is engaged: cached, guarded, the fire state entered.
    e->place(objpos(120, 0, 100));
    s->pendingState = 0;
    // The state passed in is the one the unit enters when it engages, so the same call serves for
    // attacking and for firing.
    EXPECT_EQ(c.updateNmeAttack(out, GS_FIRE), e);
    EXPECT_EQ(out.x, 120.0f);
    EXPECT_EQ(c.guardPoint.x, 120.0f);
    EXPECT_EQ(c.cachedTargetHandle, e->handleRecord.handle);
    EXPECT_EQ(s->pendingState, GS_FIRE);
}

TEST_F(targets, TheFirstChaseOfTheCurrentTargetMovesToAFreeSpot) {
    unit* s = shooter(0, 30);
    unit* e = enemyAt(150, 100);
    combat& c = *s->combat;
    c.setTargetHandleWithWeapon(e->handleRecord.handle, 0);
    // No flag forbids the chase here; standing its ground or not pursuing would each stop it.
    c.aggression = 0;
    useLandMap();
    // Nothing west of the high column 149 sees the target, a spot on it does: the first ring's
    // first seeing spot is (149, 99).
    wallAt(149.2f);
    objpos out;
    // Null although the target is still valid: the result says whether it can be engaged now, not
    // whether the unit has a target.
    EXPECT_EQ(c.updateNmeAttack(out, GS_ATTACK), nullptr);
    EXPECT_TRUE(c.aggression & AGGRESSION_CHASING);
    EXPECT_TRUE(s->chasingTarget);
    ASSERT_NE(s->path, nullptr);
    EXPECT_NEAR(s->path->endPosition.x, 149.0f, 0.01f);
    EXPECT_NEAR(s->path->endPosition.z, 99.0f, 0.01f);
    EXPECT_EQ(s->pendingState, GS_WAIT_FOR_PATH);
    EXPECT_EQ(c.guardPoint.x, 150.0f);
    // Chasing with a path and nothing changed: no new plan.
    const apath* planned = s->path;
    EXPECT_EQ(c.updateNmeAttack(out, GS_ATTACK), nullptr);
    EXPECT_EQ(s->path, planned);
    // A standing unit, or one told to hold its ground, drops the target instead.
    c.aggression |= AGGRESSION_STAND_GROUND;
    // The chase is already under way with a path, and the flag still makes the unit drop the
    // target on the next update.
    EXPECT_EQ(c.updateNmeAttack(out, GS_ATTACK), nullptr);
    EXPECT_EQ(c.targetHandle, 0);
}

TEST_F(targets, TheAttackOrderFollowsItsTargetToAFiringPlace) {
    unit* s = shooter(0, 30);
    unit* e = enemyAt(150, 100);
    // Given when the target stood at (140, 100): go to (115, 100).
    orderPacket attack(ORDER_ATTACK_NME, e->handleRecord.handle);
    // Place 1 of the packet is where the target stood and place 4 is where the attacker goes. The
    // target has moved by 150 - 140 = 10, so the destination moves along with it, 115 + 10 = 125,
    // before it is tested for sight.
    attack.setPositionAt(1, objpos(140, 0, 100));
    attack.setPositionAt(4, objpos(115, 0, 100));
    s->orders.add(attack, 0);
    combat& c = *s->combat;
    c.setOrderedTarget(e);
    c.aggression = 0;
    useLandMap();
    // The moved destination (125, 100) cannot see the target past the wall: the ring search's
    // first seeing spot (149, 99), on the wall's column, replaces it.
    wallAt(149.2f);
    objpos out;
    // The call that starts the attack move returns the target although it is still out of range.
    // The later call in this case, with the move already under way, returns null.
    EXPECT_EQ(c.updateNmeAttack(out, GS_ATTACK), e);
    EXPECT_TRUE(c.aggression & AGGRESSION_ATTACK_MOVE);
    // Read from the queue and not from the local packet: the update rewrites the stored order, so
    // the next update measures the target's movement from the new place.
    const orderPacket& stored = s->orders.head->packet;
    EXPECT_EQ(stored.positionAt(1).x, 150.0f); // the target's new place
    EXPECT_EQ(stored.positionAt(4).x, 149.0f); // the free spot
    ASSERT_NE(s->path, nullptr);
    EXPECT_NEAR(s->path->endPosition.x, 149.0f, 0.01f);
    EXPECT_EQ(s->pendingState, GS_WAIT_FOR_PATH);
    // Already moving: a new plan, but not a new attack move.
    s->pendingState = GS_STAND;
    EXPECT_EQ(c.updateNmeAttack(out, GS_ATTACK), nullptr);
    // No spot anywhere: the unit stands.
    useLandMap(attributeMap::kLand | attributeMap::kBlocked);
    s->pendingState = GS_STAND;
    EXPECT_EQ(c.updateNmeAttack(out, GS_ATTACK), nullptr);
    EXPECT_EQ(s->pendingState, GS_STAND);
    EXPECT_EQ(s->path, nullptr);
    // The target's place is handed out even when no move could be planned.
    EXPECT_EQ(out.x, 150.0f);
}

// ---- Guard engagement ----

TEST_F(targets, TheGuardPointIsEngagedFromWithinTheBand) {
    struct Case {
        const char* what;
        objpos guard;
        uint16_t aggression;
        bool bomb;
        bool engaged;
    } cases[] = {
        {"in the band", objpos(120, 0, 100), AGGRESSION_GUARD, false, true},
        {"too close", objpos(102, 0, 100), AGGRESSION_GUARD, false, false},
        {"too far", objpos(140, 0, 100), AGGRESSION_GUARD, false, false},
        {"not guarding", objpos(120, 0, 100), 0, false, false},
        {"z unset", objpos(120, 0, 0), AGGRESSION_GUARD, false, false},
        {"a bomb right above", objpos(102, 0, 101), AGGRESSION_GUARD, true, true},
        // The bomb's z test is one-sided: dz itself below 4.
        {"a bomb far behind", objpos(102, 0, 150), AGGRESSION_GUARD, true, true},
        {"a bomb ahead", objpos(102, 0, 90), AGGRESSION_GUARD, true, false},
    };
    // A shot type of the catalogue that drops bombs.
    OBJ_TYPE bomb = 0;
    // Takes the first bomb found in the catalogue instead of naming a type, so the case does not
    // depend on which entry it is.
    for (OBJ_TYPE t = 92; t <= 137 && bomb == 0; ++t)
        if (objectInfoTable[t] && objectInfoTable[t]->isObjectABomb(0))
            bomb = t;
    // Without a bomb in the table the bomb rows would test weapon type 0, so the case stops here.
    ASSERT_NE(bomb, 0);
    ASSERT_FALSE(objectInfoTable[kShot]->isObjectABomb(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        unit* s = shooter(5, 30);
        // Exchanged after the unit has been armed, so the unit keeps its ammunition and mount and
        // differs in the shot type alone.
        if (c.bomb)
            s->combat->weaponType = bomb;
        s->combat->guardPoint = c.guard;
        s->combat->aggression = c.aggression;
        s->pendingState = 0;
        objpos out;
        EXPECT_EQ(s->combat->canEngage(out, GS_FIRE), c.engaged);
        // The guard point is handed out on a refusal too, so the result has to be checked before
        // out is used.
        EXPECT_EQ(out.z, c.guard.z);
        EXPECT_EQ(s->pendingState, c.engaged ? GS_FIRE : 0);
    }
}

// ---- Entry points ----

TEST_F(targets, TheEntryPointsAsATable) {
    // The order of the names is that of the want array below, which is indexed by them.
    enum target { none, ordered, current, searched, self };
    enum entry { acquire, choose, chooseToAttack, pick };
    struct Case {
        const char* what;
        entry call;
        // These four switch on the sources of a target independently, so a row with several of
        // them shows which one wins.
        bool orderedThere, currentThere, enemyInSight, guardInRange;
        uint16_t aggression;
        target result;
        uint16_t state;
        // Bits the call adds; the ordered target stands off the map.
        uint16_t added = 0;
        bool orderedLost = false;
    } cases[] = {
        {"choose: a lost ordered target is marked lost", choose, true, false, false, false,
         AGGRESSION_AUTO_TARGET, none, 0, AGGRESSION_TARGET_LOST, true},
        {"choose: a lost ordered target while attacking holds the ground", choose, true, false,
         false, false, AGGRESSION_AUTO_TARGET, none, GS_ATTACK,
         AGGRESSION_TARGET_LOST | AGGRESSION_STAND_GROUND, true},
        {"acquire: the ordered target first", acquire, true, true, true, false,
         AGGRESSION_AUTO_TARGET, ordered, 0},
        {"acquire: then the current one", acquire, false, true, true, false, AGGRESSION_AUTO_TARGET,
         current, 0},
        {"acquire: then a search", acquire, false, false, true, false, AGGRESSION_AUTO_TARGET,
         searched, GS_ATTACK},
        {"acquire: nothing", acquire, false, false, false, false, AGGRESSION_AUTO_TARGET, none, 0},
        {"choose: the ordered target engaged without a fire state", choose, true, false, true,
         false, AGGRESSION_AUTO_TARGET, ordered, 0},
        {"choose: a search", choose, false, false, true, false, AGGRESSION_AUTO_TARGET, searched,
         GS_ATTACK},
        {"choose: nothing but the guard point", choose, false, false, false, true,
         AGGRESSION_AUTO_TARGET | AGGRESSION_GUARD, self, 0},
        {"choose: guarding wins over a found target", choose, false, false, true, true,
         AGGRESSION_AUTO_TARGET | AGGRESSION_GUARD, self, GS_ATTACK},
        {"choose to attack: the ordered target with the attack state", chooseToAttack, true, false,
         false, false, 0, ordered, GS_ATTACK},
        {"choose to attack: a found target beats the guard point", chooseToAttack, false, false,
         true, true, AGGRESSION_AUTO_TARGET | AGGRESSION_GUARD, searched, GS_ATTACK},
        {"choose to attack: the guard point", chooseToAttack, false, false, false, true,
         AGGRESSION_GUARD, self, GS_ATTACK},
        {"pick: the ordered target", pick, true, true, true, false, AGGRESSION_AUTO_TARGET, ordered,
         0},
        {"pick: the current target", pick, false, true, true, false, AGGRESSION_AUTO_TARGET,
         current, 0},
        {"pick: nothing, guarding", pick, false, false, false, true, AGGRESSION_GUARD, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        unit* s = shooter(5, 30);
        // All three enemies are seen by red and within the band of 5 to 30, the first two at 20
        // and the third at about 14. Which one is returned therefore depends on precedence and not
        // on reach.
        unit* o = enemyAt(120, 100);
        unit* cur = enemyAt(100, 120);
        unit* found = enemyAt(90, 90);
        combat& k = *s->combat;
        if (c.orderedThere)
            k.setOrderedTarget(o);
        if (c.orderedLost)
            o->place(objpos(-10, 0, 100));
        if (c.currentThere)
            k.setTargetHandleWithWeapon(cur->handleRecord.handle, 0);
        // Just this one enters the sight list, so a result of found can have come from the search
        // alone.
        if (c.enemyInSight)
            sees(s, found);
        // (110, 110) is about 14 from the shooter and in its band; (5, 5) is about 134 away and
        // cannot be engaged.
        k.guardPoint = c.guardInRange ? objpos(110, 0, 110) : objpos(5, 0, 5);
        k.aggression = c.aggression;
        s->pendingState = c.orderedLost ? c.state : 0;
        objpos out;
        commandObj* got = nullptr;
        switch (c.call) {
        case acquire:
            got = k.acquireTarget();
            break;
        case choose:
            got = k.chooseTarget(out);
            break;
        case chooseToAttack:
            got = k.chooseTargetToAttack(out);
            break;
        case pick:
            // pickTarget reports success as a bool, so its choice is read back from the last
            // target. With no handle there the shooter stands for "fire at the guard point", as it
            // does in the other entry points.
            got = k.pickTarget(out) ? (k.lastTargetHandle ? k.getLastTarget() : s) : nullptr;
            break;
        }
        commandObj* want[] = {nullptr, o, cur, found, s};
        if (c.call == pick && c.result == none) {
            // Nothing to shoot: the guard point answers, the last target is cleared.
            EXPECT_EQ(k.lastTargetHandle, 0);
            EXPECT_EQ(out.x, 110.0f);
        } else {
            EXPECT_EQ(got, want[c.result]);
            // The last target has to agree with what was returned, also when that is the shooter
            // itself, which stands for firing at the guard point.
            EXPECT_EQ(k.getLastTarget(), want[c.result]);
        }
        // Firing at the guard point: out is where it stands now (a search moves it to its find).
        if (c.result == self)
            EXPECT_EQ(out.x, k.guardPoint.x);
        EXPECT_EQ(s->pendingState, c.state);
        // The flags are compared as a whole, so a bit that is set or cleared without being named
        // in the row fails. The cast is needed because the two 16-bit values are combined as int.
        EXPECT_EQ(k.aggression, uint16_t(c.aggression | c.added));
        if (c.orderedLost)
            EXPECT_EQ(k.orderedTargetHandle, 0);
    }
}

// ---- The attack rules ----

TEST_F(targets, TheAttackFilter) {
    struct Case {
        const char* what;
        int ownerType;
        int targetType;
        // Left null in rows that change nothing, which is why it is tested before the call.
        std::function<void(targets&, unit*, unit*)> setUp;
        bool result;
    } cases[] = {
        {"a tank against a tank", kTank, kTank, nullptr, true},
        {"no weapon", kTank, kTank, [](targets&, unit* s, unit*) { s->combat->weaponType = 0; },
         false},
        {"no ammunition", kTank, kTank, [](targets&, unit* s, unit*) { s->ammo[0] = 0; }, false},
        {"unseen", kTank, kTank, [](targets&, unit*, unit* t) { t->perPlayer[1] = 0; }, false},
        {"a neutral defence tower", kTank, kTower,
         [](targets& w, unit*, unit* t) { t->owner = w.neutral; }, false},
        {"a defence tower of the other player", kTank, kTower, nullptr, true},
        {"an engineer against a teleporter", 8, 44, nullptr, false},
        {"an engineer against a tank", 8, kTank, nullptr, true},
        {"a spy against a bridge", 7, 43, nullptr, false},
        // A carrier's answer is its passengers' (the cargo holders' tests): none here.
        {"an APC that holds nobody", 15, kTank, nullptr, false},
        {"an unarmed bunker asks its passengers", 46, kTank,
         [](targets&, unit* s, unit*) { s->combat->weaponType = 0; }, false},
        {"a weather centre not at work", 38, kTank, nullptr, false},
        {"a force generator without the research", 49, kTank, nullptr, false},
        {"a force generator with the research", 49, kTank,
         [](targets& w, unit*, unit*) { w.red->techFlags[player::kForceGeneratorTechnology] = 1; },
         true},
        {"a bridge whatever fails", 43, kTank,
         [](targets&, unit* s, unit*) { s->combat->weaponType = 0; }, true},
        {"an aircraft on the ground by a ground weapon", kTank, kHeli, nullptr, true},
        {"an aircraft in the air", kTank, 26, nullptr, false},
        {"a building in its band", 39, kTank, nullptr, true},
        {"a building out of its band", 39, kTank,
         [](targets&, unit*, unit* t) { t->place(objpos(150, 0, 100)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        // The mask holds bits 1, 16 and 128 but not 8, so an aircraft can be hit only through the
        // rule for units standing on the ground.
        tuneWeapons(c.ownerType, {{0, 30, 1 | 16 | 128}});
        unit* s = armed(red, c.ownerType, objpos(100, 0, 100));
        unit* t = enemyAt(120, 100, c.targetType);
        // Also what makes the weather centre row fail, since that building has to be in the work
        // state to attack.
        s->pendingState = 0;
        if (c.setUp)
            c.setUp(*this, s, t);
        // Read after the set-up, so the rows that take the weapon away pass type 0 to the filter.
        OBJ_TYPE shot = s->combat->weaponType;
        float d2 = -1;
        objpos at;
        EXPECT_EQ(canAttack(s, t, &shot, &d2, &at), c.result);
        jxtest::clearJournal();
        // The set-up may have given the target to the neutral player; it goes back to blue before
        // the units are cleared.
        t->owner = blue;
    }
}

TEST_F(targets, AWeatherCentreAttacksAtWorkWithAFullCharge) {
    tuneWeapons(38, {{0, 30, 0xFF}});
    // Built directly as its own class, so its weapon, ammunition and position have to be filled in
    // by hand. The filter table uses a generic unit of this type, which has no charge to test.
    weatherCentre centre(objpos(100, 0, 100), red);
    centre.centre = centre.position = objpos(100, 0, 100);
    ASSERT_NE(centre.combat, nullptr);
    centre.combat->weaponType = kShot;
    centre.ammo[0] = -1;
    unit* t = enemyAt(120, 100);
    OBJ_TYPE shot = kShot;
    // The charge is full when no time is left. Each of the last two rows breaks one of the two
    // conditions, so both are shown to be needed.
    struct Case {
        uint16_t state;
        int64_t chargeLeft;
        bool result;
    } cases[] = {{GS_WORK, 0, true}, {GS_WORK, 5, false}, {GS_STAND, 0, false}};
    for (const Case& k : cases) {
        centre.pendingState = k.state;
        centre.chargeTimer.start(k.chargeLeft);
        EXPECT_EQ(centre.getChargeTimeLeft(), k.chargeLeft);
        // The distance and the position are optional: both pointers may be null.
        EXPECT_EQ(canAttack(&centre, t, &shot, nullptr, nullptr), k.result) << k.chargeLeft;
        // Firing at the ground needs the same state and charge, and also the weapon's bit for the
        // terrain there. The top bit belongs to class 31, which is what a place outside every map
        // has.
        EXPECT_EQ(canShootAt(&centre, objpos(120, 0, 100), &shot),
                  k.result && (objectInfoTable[kShot]->getTerrainCanShoot(0) & 0x80000000u))
            << k.chargeLeft;
    }
}

TEST_F(targets, WeaponsAgainstAKnownTargetAndByTypes) {
    // The slots cover four cases: short range, a minimum range of 8, a mask for class bit 8 only,
    // and a plain long range.
    tuneWeapons(kTank, {{0, 5, 1}, {8, 30, 1}, {0, 30, 8}, {0, 30, 1}});
    unit* s = armed(red, kTank, objpos(100, 0, 100));
    unit* t = enemyAt(120, 100);
    OBJ_TYPE shot = kShot;
    bool tooClose = false;
    // A squared distance of 400 is beyond slot 0, whose limit is 25, and within slot 1, from 64 to
    // 900.
    EXPECT_EQ(chooseWeaponAgainst(s, t, &shot, 400.0f, &tooClose), 1);
    EXPECT_FALSE(tooClose);
    EXPECT_EQ(chooseWeaponAgainst(s, t, &shot, 16.0f, &tooClose), 0);
    s->ammo[0] = 0;
    // Slot 0 is empty, slot 1 is too close because 16 is below 64, slot 2 does not fit the tank's
    // class, so slot 3 is left.
    EXPECT_EQ(chooseWeaponAgainst(s, t, &shot, 16.0f, &tooClose), 3);
    s->ammo[3] = 0;
    EXPECT_EQ(chooseWeaponAgainst(s, t, &shot, 16.0f, &tooClose), 1); // only too close
    EXPECT_TRUE(tooClose);
    OBJ_TYPE none = 0;
    EXPECT_EQ(chooseWeaponAgainst(s, t, &none, 16.0f, &tooClose), -1);

    // By types: the first weapon of the shooter's default shot that hits the target's kind.
    objectInfoTable[kTank]->setDefaultWeapon(kShot);
    // Slot 0 of the shooter above is empty and still chosen here: with types alone there is no
    // unit, and so neither ammunition nor distance to consider.
    EXPECT_EQ(selectWeaponIndex(kTank, kTank), 0);
    // Slot 2 is the first with bit 8 in its mask. If the helicopter type does not carry that bit
    // no slot fits it, so the expectation is read from the table.
    EXPECT_EQ(selectWeaponIndex(kTank, kHeli), objectInfoTable[kHeli]->unitTypeBits & 8 ? 2 : -1);
    // Without a default shot there are no slots to look through, and the answer is -1.
    objectInfoTable[kTank]->setDefaultWeapon(0);
    EXPECT_EQ(selectWeaponIndex(kTank, kTank), -1);
}

TEST_F(targets, GroundTargetsByTerrainClass) {
    tuneWeapons(kTower, {{0, 30}});
    unit* tower = armed(red, kTower, objpos(100, 0, 100));
    unit* tank = armed(red, kTank, objpos(100, 0, 100));
    // Outside every map the terrain class is 31.
    OBJ_TYPE shot = kShot;
    // Bit 31 of the mask stands for terrain class 31, so this lets the weapon fire at the places
    // used here.
    objectInfoTable[kShot]->setTerrainCanShoot(0x80000000u, 0);
    EXPECT_TRUE(canShootAt(tank, objpos(120, 0, 100), &shot));
    EXPECT_TRUE(canShootAt(tower, objpos(120, 0, 100), &shot));
    EXPECT_FALSE(canShootAt(tower, objpos(150, 0, 100), &shot)); // beyond the tower's band
    wallAt(110.0f);
    EXPECT_FALSE(canShootAt(tower, objpos(120, 0, 100), &shot)); // no line of fire
    // Bit 0 allows terrain class 0 alone, so the target's ground in class 31 is refused.
    objectInfoTable[kShot]->setTerrainCanShoot(0x1, 0);
    EXPECT_FALSE(canShootAt(tank, objpos(120, 0, 100), &shot));
    tank->ammo[0] = 0;
    // The terrain is allowed again, so the next refusal comes from the empty slot.
    objectInfoTable[kShot]->setTerrainCanShoot(0x80000000u, 0);
    EXPECT_FALSE(canShootAt(tank, objpos(120, 0, 100), &shot));
    EXPECT_FALSE(canShootAt(tank, objpos(std::nanf(""), 0, 100), &shot));
}

} // namespace
