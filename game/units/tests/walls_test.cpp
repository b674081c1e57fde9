// The construction robot's wall chains on the small level: click sequences (with and without
// shift, on post 0, on an own tower outside the chain, on another player's tower, the full chain)
// with the walls laid as the queued towers are finished; a ring ordered as the pointer orders it
// and built by the robot; a tower that does not come; alignment; leaving the selection with an
// open placement.
#include "units/const_rob.h"
#include "units/tests/unitworld.h"

#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "players/orders.h"
#include "tests/support/testkeys.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "oxlockstep.h"

namespace {

using namespace unittest;

class wallChain : public unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        theJx.keyboard = new keysRelease();
        gamePointer = new cMouse3d();
        r = make<constRob>(red, constRob::kType, objpos(10, 0, 10));
        ASSERT_NE(r, nullptr);
        r->update();
        // The selected robot leads: its choice opens the placement.
        commandObj::selectionList.add(uint32_t(r->handleRecord.handle));
        choose();
    }
    void TearDown() override {
        commandObj::selectionList.count = 0;
        delete gamePointer;
        gamePointer = nullptr;
        jxtest::holdKey(kScanLeftShift, false);
        delete theJx.keyboard;
        theJx.keyboard = nullptr;
        unitWorld::TearDown();
    }
    // The player chooses the Wall Tower: the placement opens with no posts.
    void choose() {
        orderPacket build(ORDER_BUILD);
        build.value = kWallTower;
        r->orders.add(build, 0);
        r->update();
        r->orders.clear();
        ASSERT_EQ(r->buildJob, kWallTower);
        ASSERT_EQ(r->placementDone, 0);
    }
    int click(const objpos& at, bool shift) {
        jxtest::holdKey(kScanLeftShift, shift);
        return r->addWallPost(at, 0);
    }
    // The queued tower of the post is finished and its build-now ends.
    int32_t finishTower(int post) {
        commandObj* tower = make(red, kWallTower, r->posts[post].position);
        EXPECT_NE(tower, nullptr);
        r->buildTarget = tower ? tower->handleRecord.handle : 0;
        endBuildNow();
        return tower ? tower->handleRecord.handle : 0;
    }
    void endBuildNow() {
        orderPacket now(ORDER_BUILD_NOW);
        now.value = kWallTower;
        r->orderRemoved(&now);
    }
    // A wall between two towers, either way round.
    static std::string wall(int32_t a, int32_t b) {
        return "wall " + std::to_string(std::min(a, b)) + " " + std::to_string(std::max(a, b));
    }
    // The walls laid: every pair of the towers with a wall piece on the line between them.
    static std::vector<std::string> wallsLaid(const std::vector<int32_t>& towers) {
        std::vector<const commandObj*> pieces;
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next)
            if (auto* o = dynamic_cast<commandObj*>(e->object); o && o->objType == kWall)
                pieces.push_back(o);
        std::vector<std::string> laid;
        for (size_t i = 0; i < towers.size(); ++i)
            for (size_t j = i + 1; j < towers.size(); ++j) {
                commandObj* a = obj_index_list::getObject(towers[i]);
                commandObj* b = obj_index_list::getObject(towers[j]);
                if (!a || !b)
                    continue;
                const auto between = [&](const objpos& at) {
                    const float dx = b->position.x - a->position.x;
                    const float dz = b->position.z - a->position.z;
                    const float length2 = dx * dx + dz * dz;
                    const float px = at.x - a->position.x, pz = at.z - a->position.z;
                    const float t = length2 > 0.0f ? (px * dx + pz * dz) / length2 : -1.0f;
                    const float side = std::fabs(px * dz - pz * dx) / std::sqrt(length2);
                    return t > 0.05f && t < 0.95f && side < 0.5f;
                };
                // Only neighbours: no other tower on the line between them.
                bool neighbours = true;
                for (int32_t other : towers)
                    if (commandObj* o = obj_index_list::getObject(other); o && o != a && o != b)
                        neighbours = neighbours && !between(o->position);
                for (const commandObj* p : pieces)
                    if (neighbours && between(p->position)) {
                        laid.push_back(wall(towers[i], towers[j]));
                        break;
                    }
            }
        std::sort(laid.begin(), laid.end());
        return laid;
    }
    static bool isWallBetween(int32_t a, int32_t b) { return !wallsLaid({a, b}).empty(); }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    constRob* r = nullptr;
};

struct clickAt {
    float x, z;
    bool shift;
};

TEST_F(wallChain, ClickSequencesLayTheWallsBetweenTheFinishedTowers) {
    // Where the sequences end: an own tower outside the chain, and one of blue's, each in the
    // middle of the clicked cell, where the closing test looks. Each case builds on a row of its
    // own (z from 4 on), clear of the towers of the cases before.
    float row = 0.0f;
    enum ending { open, onPostZero, onOwnTower, onBlueTower };
    const struct {
        const char* what;
        std::vector<clickAt> clicks;
        // The answer of the last click, the posts and whether the placement stays open.
        int lastAnswer;
        int posts;
        bool open;
        ending end;
    } cases[] = {
        {"one click without shift", {{12, 4, false}}, 0, 1, false, open},
        {"a line with shift, ended by a plain click",
         {{12, 4, true}, {14, 4, true}, {16, 4, false}},
         int(uint32_t(-1) << 8),
         3,
         false,
         open},
        {"a ring closed on post 0",
         {{12, 4, true}, {14, 4, true}, {14, 6, true}, {12, 4, false}},
         1,
         3,
         false,
         onPostZero},
        {"post 0 held with shift goes on as a new post",
         {{12, 4, true}, {14, 4, true}, {14, 6, true}, {12, 4, true}},
         0,
         4,
         true,
         open},
        {"two posts end as a closing click on post 0 but lay no closing wall",
         {{12, 4, true}, {14, 4, true}, {12, 4, false}},
         1,
         2,
         false,
         open},
        {"an own tower outside the chain ends it with a wall",
         {{14, 4, true}, {16, 4, true}, {18, 4, true}, {19.5f, 3.5f, false}},
         4 << 8 | 1,
         3,
         false,
         onOwnTower},
        {"another player's tower ends it without one",
         {{30, 4, true}, {32, 4, true}, {34, 4, true}, {36, 4, false}},
         4 << 8 | 1,
         3,
         false,
         onBlueTower},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        choose();
        jxtest::clearJournal();
        std::vector<commandObj*> standing;
        if (c.end == onOwnTower)
            standing.push_back(make(red, kWallTower, objpos(20, 0, 4 + row)));
        if (c.end == onBlueTower)
            standing.push_back(make(blue, kWallTower, objpos(36.5f, 0, 4.5f + row)));
        int answer = -2;
        for (const clickAt& k : c.clicks)
            answer = click(objpos(k.x, 0, k.z + row), k.shift);
        EXPECT_EQ(answer, c.lastAnswer);
        EXPECT_EQ(r->postCount, c.posts);
        EXPECT_EQ(r->placementDone == 0, c.open);
        EXPECT_EQ(r->wallMode, c.posts > 1 ? 1 : 0);
        // The towers of the chain are finished in their order.
        std::vector<int32_t> towers;
        for (int i = 0; i < c.posts; ++i)
            towers.push_back(finishTower(i));
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int i = 1; i < c.posts; ++i)
            expected.push_back({towers[size_t(i - 1)], towers[size_t(i)]});
        if (c.end == onPostZero)
            expected.push_back({towers.back(), towers.front()});
        if (c.end == onOwnTower)
            expected.push_back({towers.back(), standing[0]->handleRecord.handle});
        for (const auto& [a, b] : expected)
            EXPECT_TRUE(isWallBetween(a, b)) << a << " " << b;
        // Another player's tower gets no wall from the chain.
        if (c.end == onBlueTower)
            EXPECT_FALSE(isWallBetween(towers.back(), standing[0]->handleRecord.handle));
        // A chain is over with its last tower; a lone post is no chain and waits for the next
        // choice of the type.
        EXPECT_EQ(r->wallMode, 0);
        EXPECT_EQ(r->postCount, c.posts > 1 ? 0 : 1);
        EXPECT_EQ(r->nextPost, 0);
        EXPECT_EQ(r->buildJob, 0);
        row += 8.0f;
    }
}

TEST_F(wallChain, ARingOrderedClickByClickIsBuiltTowerByTowerAndClosed) {
    // As the pointer orders it: each click books a tower and sends a build move to its post,
    // unless it closed the ring.
    const objpos clicks[] = {objpos(14, 0, 4), objpos(16, 0, 4), objpos(16, 0, 6),
                             objpos(14, 0, 4)};
    for (size_t i = 0; i < std::size(clicks); ++i) {
        jxtest::holdKey(kScanLeftShift, i + 1 < std::size(clicks));
        if (r->addWallPost(clicks[i], 0) & 0xFF)
            continue;
        red->countPlacedObject(kWallTower);
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, objpos(clicks[i].x - 1.0f, 0, clicks[i].z + 1.0f));
        move.setPositionAt(3, clicks[i]);
        move.setFloat(6, 0.0f);
        move.setInt(8, r->handleRecord.handle);
        move.value = kWallTower;
        r->orders.add(move, 0);
    }
    ASSERT_EQ(r->postCount, 3);
    ASSERT_EQ(r->ringClosed, 1);
    jxtest::clearJournal();
    for (int i = 0; i < 3000 && (r->wallMode || r->orders.head); ++i)
        frame();
    ASSERT_EQ(r->wallMode, 0) << "the chain was never finished";
    int32_t towers[3] = {};
    for (int i = 0; i < 3; ++i) {
        towers[i] = r->findOwnWallTowerAt(clicks[i]);
        ASSERT_NE(towers[i], 0) << i;
    }
    EXPECT_EQ(wallsLaid({towers[0], towers[1], towers[2]}),
              sorted({wall(towers[0], towers[1]), wall(towers[1], towers[2]),
                      wall(towers[2], towers[0])}));
}

TEST_F(wallChain, AFullChainTakesNoMorePostsAndEndsAsAClosingClick) {
    for (int i = 0; i < constRob::kWallPosts - 1; ++i)
        EXPECT_EQ(click(objpos(2.0f + 2.0f * float(i), 0, 40), true) & 0xFF, 0) << i;
    ASSERT_EQ(r->postCount, constRob::kWallPosts - 1);
    ASSERT_EQ(r->placementDone, 0);
    EXPECT_EQ(click(objpos(2, 0, 44), true), 1);
    EXPECT_EQ(r->postCount, constRob::kWallPosts - 1);
    EXPECT_EQ(r->placementDone, 1);
    EXPECT_EQ(r->ringClosed, 0);
}

TEST_F(wallChain, TheChainKeepsItsLowestHeight) {
    click(objpos(12, 3, 4), true);
    click(objpos(14, 2, 4), true);
    EXPECT_EQ(r->posts[0].position.y, 2.0f);
    EXPECT_EQ(r->posts[1].position.y, 2.0f);
    click(objpos(16, 5, 4), true);
    EXPECT_EQ(r->posts[0].position.y, 2.0f);
    EXPECT_EQ(r->posts[2].position.y, 5.0f);
}

TEST_F(wallChain, APostWhoseTowerDidNotComeWaitsAndAStandingTowerIsTakenLater) {
    click(objpos(12, 0, 4), true);
    click(objpos(14, 0, 4), false);
    const int32_t first = finishTower(0);
    // The second build ends with no tower: nothing is joined and the post waits.
    r->buildTarget = 0;
    endBuildNow();
    EXPECT_EQ(r->nextPost, 1);
    EXPECT_EQ(r->wallMode, 1);
    // A tower of the owner's standing on the post is found when the next build ends.
    commandObj* second = make(red, kWallTower, objpos(14, 0, 4));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(wallsLaid({first, second->handleRecord.handle}).empty());
    endBuildNow();
    EXPECT_EQ(wallsLaid({first, second->handleRecord.handle}),
              std::vector<std::string>{wall(first, second->handleRecord.handle)});
    EXPECT_EQ(r->wallMode, 0);
}

TEST_F(wallChain, TowersAndAlignment) {
    commandObj* own = make(red, kWallTower, objpos(20, 0, 20));
    commandObj* enemy = make(blue, kWallTower, objpos(40, 0, 20));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(r->findOwnWallTowerAt(objpos(20.3f, 0, 20)), own->handleRecord.handle);
    EXPECT_EQ(r->findOwnWallTowerAt(objpos(40, 0, 20)), 0);
    EXPECT_EQ(r->findOwnWallTowerAt(objpos(22, 0, 20)), 0);
    EXPECT_TRUE(r->isWallTowerSite(objpos(20, 0, 20)));
    EXPECT_FALSE(r->isWallTowerSite(objpos(24, 0, 24)));

    r->posts[0].position = objpos(10, 0, 10);
    const struct {
        float x, z;
        bool aligned;
    } points[] = {{10, 30, true}, {-4, 10, true},  {13, 13, true},    {7, 13, true},
                  {4, 4, true},   {12, 13, false}, {10.5f, 11, false}};
    for (const auto& p : points)
        EXPECT_EQ(r->isAlignedWithPost(0, objpos(p.x, 0, p.z)), p.aligned) << p.x << " " << p.z;
}

TEST_F(wallChain, LeavingTheSelectionCancelsAnOpenPlacementAndItsQueue) {
    click(objpos(12, 0, 4), true);
    click(objpos(14, 0, 4), true);
    orderPacket now(ORDER_BUILD_NOW);
    now.value = kWallTower;
    r->orders.add(now, 0);
    jxtest::clearJournal();
    r->onDeselect();
    EXPECT_EQ(r->buildJob, 0);
    EXPECT_EQ(r->postCount, 0);
    EXPECT_EQ(r->wallMode, 0);
    EXPECT_EQ(r->placementDone, 1);
    EXPECT_EQ(r->orders.head, nullptr);
    EXPECT_FALSE(cMouse3d::isPlacementMode());
}

} // namespace
