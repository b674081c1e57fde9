// The construction robot on a small level with territories, on the shipped values: a build order
// from the move to the finished building, paid per tick (an empty account only slows it), the
// stunned robot, "Die on building manufacture" with and without queued tower moves, a site held
// by idle friends (sent off and waited for) or an enemy (refused), a group's builder and the robot
// that helps it, the jobs given back when they fail or are replaced, the death sequence, the weld
// sound's slots, and the saved wall posts checked when loaded.
#include "units/buildsites.h"
#include "units/const_rob.h"
#include "units/htank.h"
#include "units/tests/unitworld.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "catalogue/tuningvalues.h"
#include "ingame/mouse3d.h"
#include "ingame/placement.h"
#include "tests/support/silentsfx.h"
#include "world/comtimer.h"
#include "world/objstun.h"

#include "oxmorph.h"
#include "oxnode.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// The state an object was put in: still pending, or entered by its own update in the frame.
int32_t stateEntered(const commandObj* o) {
    return o->pendingState != 0 ? o->pendingState : o->state;
}

class constructionRobot : public unitWorld {
  protected:
    constRob* robot(player* owner, objpos at) {
        auto* r = make<constRob>(owner, constRob::kType, at);
        EXPECT_NE(r, nullptr);
        if (r)
            r->update();
        return r;
    }
    // Runs frames until the test holds (at most the frames given); whether it came.
    bool runUntil(const std::function<bool()>& done, int most) {
        for (int i = 0; i < most; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    // The build move the pointer sends: to the destination, the site and heading for the type,
    // built by the builder's handle.
    static orderPacket buildMove(const objpos& to, const objpos& site, int32_t type,
                                 int32_t builder) {
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, to);
        move.setPositionAt(3, site);
        move.setFloat(6, 0.0f);
        move.setInt(8, builder);
        move.value = type;
        return move;
    }
    static orderPacket buildNow(const objpos& site, int32_t type) {
        orderPacket now(ORDER_BUILD_NOW);
        now.setPositionAt(0, site);
        now.setFloat(3, 0.0f);
        now.value = type;
        return now;
    }
    // What the pointer books when it sends a build of the type: allowance down, pending up.
    static void book(player* p, int32_t type) { p->countPlacedObject(type); }
    // The building the robot works on, while it stands.
    static commandObj* target(constRob* r) { return obj_index_list::getObject(r->buildTarget); }
};

TEST_F(constructionRobot, ABuildOrderRunsFromTheMoveToTheFinishedBuildingPaidAsItGoes) {
    constRob* r = robot(red, objpos(10, 0, 10));
    const int32_t allowance = red->getAllowance(kWallTower);
    const int32_t pending = red->getPendingObjects();
    book(red, kWallTower);
    r->orders.add(orderPacket(ORDER_BUILD, 0), ORDER_ADD_IMMEDIATE);
    r->orders.head->packet.value = kWallTower;
    const objpos site(14.2f, 0, 10.6f);
    r->orders.add(buildMove(objpos(13, 0, 10), site, kWallTower, r->handleRecord.handle), 0);
    frame();
    EXPECT_EQ(r->buildJob, kWallTower);
    EXPECT_EQ(r->jobType, kWallTower);
    // It walks there, then places the building: a shell of health 0 under its build job.
    ASSERT_TRUE(runUntil([&] { return r->state == GS_MANUFACTURE; }, 200));
    commandObj* b = target(r);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->objType, kWallTower);
    EXPECT_EQ(b->owner, red);
    EXPECT_EQ(b->timer->kind, commandObjTimer::kManufacture);
    EXPECT_EQ(r->buildJob, 0);
    EXPECT_EQ(r->jobType, kWallTower);
    EXPECT_EQ(r->orders.head->packet.type, ORDER_BUILD_NOW);
    EXPECT_FALSE(r->weldNode->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(r->getSequence(), constRob::kWeldSequence);
    // Each tick pays a share of the material cost and raises the health by the same share.
    const float credits = red->credits.amount;
    const float health = b->health;
    frame();
    const float maximum = b->getMaxHealth();
    const float material = b->info->getMaterialCost();
    const float paid = credits - red->credits.amount;
    EXPECT_GT(paid, 0.0f);
    EXPECT_NEAR((b->health - health) / maximum, paid / material, 1e-4f);
    ASSERT_TRUE(runUntil([&] { return r->buildTarget == 0; }, 400));
    EXPECT_FLOAT_EQ(b->health, maximum);
    EXPECT_EQ(stateEntered(b), GS_WORK);
    EXPECT_EQ(b->timer->kind, commandObjTimer::kIdle);
    EXPECT_NEAR(credits + paid - red->credits.amount, material, material * 0.05f);
    frame();
    EXPECT_EQ(r->state, GS_STAND);
    EXPECT_EQ(r->orders.head, nullptr);
    EXPECT_EQ(r->jobType, 0);
    EXPECT_TRUE(r->weldNode->getOption(OX_NODE_HIDDEN));
    // The job was not given back.
    EXPECT_EQ(red->getAllowance(kWallTower), allowance - 1);
    EXPECT_EQ(red->getPendingObjects(), pending + 1);
}

class weldingRobot : public constructionRobot {
  protected:
    // A robot that has placed a Wall Tower beside itself and welds it.
    void SetUp() override {
        constructionRobot::SetUp();
        r = robot(red, objpos(10, 0, 10));
        book(red, kWallTower);
        r->orders.add(buildNow(objpos(11.3f, 0, 10.2f), kWallTower), 0);
        ASSERT_TRUE(runUntil([&] { return r->state == GS_MANUFACTURE; }, 10));
        b = target(r);
        ASSERT_NE(b, nullptr);
    }
    constRob* r = nullptr;
    commandObj* b = nullptr;
};

TEST_F(weldingRobot, AnEmptyAccountOnlySlowsTheJob) {
    frame();
    const float before = b->health;
    ASSERT_GT(before, 0.0f);
    red->credits.amount = 0.0f;
    frames(5);
    EXPECT_FLOAT_EQ(b->health, before);
    EXPECT_EQ(r->state, GS_MANUFACTURE);
    EXPECT_EQ(b->timer->kind, commandObjTimer::kManufacture);
    red->credits.amount = 5000.0f;
    frames(3);
    EXPECT_GT(b->health, before);
    EXPECT_LT(red->credits.amount, 5000.0f);
}

TEST_F(weldingRobot, AStunnedRobotNeitherWeldsNorPays) {
    frame();
    r->stun(2000);
    const float health = b->health, credits = red->credits.amount;
    frames(4);
    EXPECT_FLOAT_EQ(b->health, health);
    EXPECT_FLOAT_EQ(red->credits.amount, credits);
    EXPECT_EQ(r->state, GS_MANUFACTURE);
}

TEST_F(weldingRobot, DieOnBuildingManufactureSparesATowerBuilderWithMovesQueued) {
    robotDiesOnBuildingManufacture = true;
    // Another tower move waits: the robot goes on.
    r->orders.add(
        buildMove(objpos(16, 0, 10), objpos(17, 0, 10), kWallTower, r->handleRecord.handle), 0);
    ASSERT_TRUE(runUntil([&] { return r->buildTarget == 0; }, 400));
    frame();
    EXPECT_NE(r->state, GS_DIE);
    EXPECT_FALSE(r->flags & game_object::kDeadFlag);
}

TEST_F(weldingRobot, DieOnBuildingManufactureEndsTheRobotWithTheBuilding) {
    robotDiesOnBuildingManufacture = true;
    const int32_t handle = r->handleRecord.handle;
    ASSERT_TRUE(runUntil([&] { return !obj_index_list::getObject(handle); }, 400));
    EXPECT_EQ(stateEntered(b), GS_WORK);
}

TEST_F(weldingRobot, ATargetGoneOrFinishedOrTakenByAnotherEndsTheWeld) {
    frame();
    b->owner = blue;
    frame();
    frame();
    EXPECT_EQ(r->state, GS_STAND);
    b->owner = red;
}

TEST_F(constructionRobot, ASiteHeldByIdleFriendsIsClearedAndWaitedFor) {
    constRob* r = robot(red, objpos(10, 0, 10));
    auto* tank = make<htank>(red, 10, objpos(14.5f, 0, 14.5f));
    tank->update();
    book(red, kRadar);
    r->orders.add(buildNow(objpos(14.5f, 0, 14.5f), kRadar), 0);
    frame();
    ASSERT_NE(r->orders.head, nullptr);
    EXPECT_EQ(r->orders.head->packet.type, ORDER_AWAIT_ALL_CLEAR);
    EXPECT_EQ(r->orders.head->packet.getInt(0), constRob::kAwaitSite);
    ASSERT_NE(tank->orders.head, nullptr);
    EXPECT_EQ(tank->orders.head->packet.type, ORDER_MOVE_UNRESTRICTED);
    // Once the tank has driven off, the build-now runs again and places the building.
    ASSERT_TRUE(runUntil([&] { return r->state == GS_MANUFACTURE; }, 300));
    ASSERT_NE(target(r), nullptr);
    EXPECT_EQ(target(r)->objType, kRadar);
    oxCNode* model = target(r)->getNode();
    ASSERT_NE(model, nullptr);
    const buildSites::cellBox f = buildSites::footprintOf(model, kRadar);
    const objpos at = tank->updatePosition();
    EXPECT_FALSE(at.x >= f.x0 && at.x <= f.x1 && at.z >= f.z0 && at.z <= f.z1);
}

TEST_F(constructionRobot, AnEnemyOnTheSiteOrASiteOutsideTheLandGivesTheJobBack) {
    const struct {
        const char* what;
        objpos site;
        int32_t type;
        bool enemyThere;
    } cases[] = {{"an enemy on the site", {14.5f, 0, 14.5f}, kRadar, true},
                 {"a site in another's land", {44.5f, 0, 14.5f}, kRadar, false},
                 {"a type that is no building", {14.5f, 0, 20.5f}, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        constRob* r = robot(red, objpos(10, 0, 10));
        commandObj* enemy = c.enemyThere ? make(blue, 10, c.site) : nullptr;
        book(red, c.type);
        const int32_t allowance = red->getAllowance(c.type);
        const int32_t pending = red->getPendingObjects();
        r->orders.add(buildNow(c.site, c.type), 0);
        frame();
        EXPECT_EQ(r->buildTarget, 0);
        EXPECT_EQ(r->pendingState == GS_STAND || r->state == GS_STAND, true);
        EXPECT_EQ(r->orders.head, nullptr);
        EXPECT_EQ(red->getAllowance(c.type), allowance + 1);
        EXPECT_EQ(red->getPendingObjects(), pending - 1);
        theObjectHandler->deleteObject(r);
        if (enemy)
            theObjectHandler->deleteObject(enemy);
    }
}

TEST_F(constructionRobot, AGroupsBuilderBuildsAndTheOtherRobotHelpsOnceTheBuildingStands) {
    constRob* builder = robot(red, objpos(10, 0, 10));
    constRob* helper = robot(red, objpos(10, 0, 16));
    const objpos site(14.5f, 0, 13.5f);
    const int32_t by = builder->handleRecord.handle;
    // The helper gets there first: the builder has no building yet. Both stand off the Radar's
    // footprint (x 11.7 to 17.3), as the pointer's build move places them.
    helper->orders.add(buildMove(objpos(10.5f, 0, 15.5f), site, kRadar, by), 0);
    ASSERT_TRUE(runUntil([&] { return helper->state == GS_STAND && helper->orders.head; }, 200));
    EXPECT_EQ(helper->orders.head->packet.type, ORDER_MOVE);
    EXPECT_EQ(builder->buildTarget, 0);
    builder->orders.add(buildMove(objpos(10.5f, 0, 11.5f), site, kRadar, by), 0);
    ASSERT_TRUE(runUntil([&] { return builder->state == GS_MANUFACTURE; }, 200));
    commandObj* b = target(builder);
    ASSERT_NE(b, nullptr);
    // Then the helper works on it through a repair, its ticks advancing the same job.
    ASSERT_TRUE(runUntil([&] { return helper->state == GS_MANUFACTURE_REPAIR; }, 200));
    EXPECT_EQ(helper->buildTarget, b->handleRecord.handle);
    EXPECT_EQ(b->repairersSent, 1);
    const float before = b->health;
    frame();
    const float together = b->health - before;
    helper->stun(5000);
    const float alone0 = b->health;
    frame();
    const float alone = b->health - alone0;
    EXPECT_NEAR(together, 2.0f * alone, alone * 0.01f);
}

TEST_F(constructionRobot, ReplacingTheQueueGivesBackTheQueuedBuilds) {
    constRob* r = robot(red, objpos(10, 0, 10));
    const int32_t handle = r->handleRecord.handle;
    for (int32_t type : {kRadar, kWallTower})
        book(red, type);
    book(red, kFactory);
    const int32_t radars = red->getAllowance(kRadar), towers = red->getAllowance(kWallTower);
    const int32_t factories = red->getAllowance(kFactory);
    const int32_t pending = red->getPendingObjects();
    r->orders.flags |= orderList::locked;
    r->orders.flags &= uint8_t(~orderList::locked);
    r->orders.add(buildMove(objpos(12, 0, 12), objpos(13, 0, 13), kRadar, handle), 0);
    r->orders.add(buildMove(objpos(12, 0, 14), objpos(13, 0, 15), kWallTower, handle), 0);
    // Another robot's build and a plain move give nothing back; a queued build-now does.
    r->orders.add(buildMove(objpos(12, 0, 16), objpos(13, 0, 17), kFactory, handle + 1), 0);
    order* now = r->orders.add(buildNow(objpos(13, 0, 19), kFactory), 0);
    now->flags |= order::kNew;
    r->orders.add(orderPacket(ORDER_MOVE), ORDER_ADD_REPLACE);
    EXPECT_EQ(red->getAllowance(kRadar), radars + 1);
    EXPECT_EQ(red->getAllowance(kWallTower), towers + 1);
    EXPECT_EQ(red->getAllowance(kFactory), factories + 1);
    EXPECT_EQ(red->getPendingObjects(), pending - 3);
    EXPECT_EQ(r->orders.count, 1);
}

TEST_F(constructionRobot, AKilledRobotDiesThroughItsDeathSequence) {
    constRob* r = robot(red, objpos(10, 0, 10));
    ASSERT_NE(dynamic_cast<oxCMorph*>(r->getNode()), nullptr);
    const int32_t handle = r->handleRecord.handle;
    r->setState(GS_DYING, __FILE__, __LINE__);
    frame();
    EXPECT_EQ(r->state, GS_DYING);
    EXPECT_EQ(r->getSequence(), constRob::kDeathSequence);
    ASSERT_TRUE(runUntil([&] { return !obj_index_list::getObject(handle); }, 100));
}

TEST_F(constructionRobot, OnlyTheLocalPlayersRobotsWeldAloudTakingTheSlotsInTurn) {
    std::vector<int32_t> rows;
    for (const char* name : {"weld01.wav", "weld02.wav", "weld03.wav"})
        rows.push_back(findSfxRow(name));
    jxtest::silentSfxRows sound(dir, rows);
    constRob::weldSamples.clearSlots();
    constRob::weldSamples.next = 0;
    // A shell under construction that every robot welds (those of one sample far apart).
    commandObj* shell = make(red, kWallTower, objpos(20, 0, 20), false);
    shell->timer->start(commandObjTimer::kManufacture, 0, 100, constRob::kType);
    shell->health = 0.0f;
    std::vector<constRob*> welders;
    for (float x : {4.0f, 8.0f, 12.0f, 112.0f})
        welders.push_back(robot(red, objpos(x, 0, 4)));
    constRob* foreign = robot(green, objpos(16, 0, 4));
    for (constRob* w : welders) {
        w->buildTarget = shell->handleRecord.handle;
        w->state = GS_MANUFACTURE;
        w->build();
    }
    foreign->buildTarget = shell->handleRecord.handle;
    foreign->state = GS_MANUFACTURE;
    foreign->build();
    const int slots[] = {0, 1, 2, 0};
    for (size_t i = 0; i < welders.size(); ++i) {
        EXPECT_EQ(welders[i]->weldSound.slot, slots[i]) << i;
        EXPECT_TRUE(welders[i]->weldSound.isPlaying()) << i;
    }
    EXPECT_FALSE(foreign->weldSound.isPlaying());
    // Leaving the weld silences it.
    welders[0]->stand();
    EXPECT_FALSE(welders[0]->weldSound.isPlaying());
    delete theObjectHandler;
    theObjectHandler = nullptr;
}

// ---- the saved form ------------------------------------------------------------------------

class constructionRobotArchive : public constructionRobot {
  protected:
    void SetUp() override {
        constructionRobot::SetUp();
        reds.removePlayer(red);
        reds.removePlayer(green);
        blues.removePlayer(blue);
    }
    std::vector<unsigned char> save(constRob* r) {
        poCArchive out;
        out.openMemory();
        for (player* p : {neutral, red, blue, green}) {
            player* q = p;
            out.serialize(q, false);
        }
        out.serialize(r, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    }
    // The load's error; empty when it read.
    std::string load(const std::vector<unsigned char>& bytes) {
        poCArchive in;
        if (!in.openMemory(bytes.data(), bytes.size()))
            return "not opened";
        std::vector<player*> players;
        for (int i = 0; i < 4; ++i) {
            player* p = nullptr;
            in.serialize(p, true);
            if (in.claim(p))
                players.push_back(p);
        }
        constRob* copy = nullptr;
        in.serialize(copy, true);
        const bool claimed = in.claim(copy);
        const bool ok = in.close();
        const std::string error = in.getError();
        if (ok && claimed) {
            EXPECT_EQ(copy->postCount, saved.postCount);
            EXPECT_EQ(copy->posts[1].handle, saved.posts[1].handle);
            EXPECT_EQ(copy->posts[1].position.z, saved.posts[1].position.z);
            EXPECT_EQ(copy->placementDone, saved.placementDone);
        }
        // A robot read in part is the caller's to delete, as any claimed object.
        if (claimed)
            delete copy;
        for (player* p : players)
            delete p;
        return ok ? "" : error;
    }
    constRob saved;
};

TEST_F(constructionRobotArchive, TheWallPostsAreCheckedWhenLoaded) {
    constRob* r = robot(red, objpos(10, 0, 10));
    r->postCount = 3;
    r->posts[1] = {77, objpos(3, 1, 4)};
    r->nextPost = 1;
    r->placementDone = 0;
    // A chain with shift held has looked for a closing post and found none.
    r->closingIndex = -1;
    saved.postCount = 3;
    saved.posts[1] = r->posts[1];
    saved.placementDone = 0;
    EXPECT_EQ(load(save(r)), "");
    const struct {
        const char* what;
        std::function<void(constRob*)> forge;
        const char* error;
    } forged[] = {
        {"a next post beyond the count", [](constRob* c) { c->nextPost = 5; }, "wall post index"},
        {"a closing post beyond the array", [](constRob* c) { c->closingIndex = 16 + 4; },
         "closing post"},
        {"a build job that is no building", [](constRob* c) { c->buildJob = 10; }, "build job"},
    };
    for (const auto& f : forged) {
        SCOPED_TRACE(f.what);
        const int32_t next = r->nextPost, closing = r->closingIndex, job = r->buildJob;
        f.forge(r);
        const std::string error = load(save(r));
        EXPECT_NE(error.find(f.error), std::string::npos) << error;
        r->nextPost = next;
        r->closingIndex = closing;
        r->buildJob = job;
    }
    // A count beyond the array, as a hostile file holds it: the word after the order target
    // (found by a value of its own) is the post count.
    r->orderTarget = 0x5A17C0DE;
    std::vector<unsigned char> bytes = save(r);
    const unsigned char marker[4] = {0xDE, 0xC0, 0x17, 0x5A};
    auto at = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
    ASSERT_NE(at, bytes.end());
    const size_t count = size_t(at - bytes.begin()) + 4 + 1;
    ASSERT_LT(count + 4, bytes.size());
    ASSERT_EQ(bytes[count], 3);
    bytes[count] = 17;
    const std::string error = load(bytes);
    EXPECT_NE(error.find("wall posts"), std::string::npos) << error;
}

} // namespace

namespace {

using namespace unittest;

class buildChoice : public constructionRobot {
  protected:
    void SetUp() override {
        constructionRobot::SetUp();
        gamePointer = new cMouse3d();
        r = robot(red, objpos(10, 0, 10));
        commandObj::selectionList.add(uint32_t(r->handleRecord.handle));
    }
    void TearDown() override {
        commandObj::selectionList.count = 0;
        placementGrid = placementGridState();
        delete gamePointer;
        gamePointer = nullptr;
        constructionRobot::TearDown();
    }
    // The cursor grid's size the choice of the type asks for ("columns rows"), its cells all
    // 0xFFFFFFFF.
    std::string choose(int32_t type) {
        placementGrid = placementGridState();
        orderPacket build(ORDER_BUILD);
        build.value = type;
        r->orders.add(build, ORDER_ADD_IMMEDIATE);
        frame();
        if (!placementGrid.colours)
            return "";
        const int32_t cells = placementGrid.columns * placementGrid.rows;
        for (int32_t i = 0; i < cells * 4; ++i)
            if (placementGrid.colours[i] != 0xFF)
                return "a cell not 0xFFFFFFFF";
        return std::to_string(placementGrid.columns) + " " + std::to_string(placementGrid.rows);
    }
    constRob* r = nullptr;
};

TEST_F(buildChoice, TheCursorGridTakesTheTypesExtentWithinOneCellAndTheMapsSide) {
    objectInfo* record = objectInfoTable[kRadar];
    const objsize size = record->size;
    const struct {
        const char* what;
        float x, z;
        const char* grid;
    } cases[] = {{"the type's extent, rounded up", 4.2f, 3.0f, "5 3"},
                 {"a flat type", 0.0f, -2.0f, "1 1"},
                 {"beyond the map", 1000.0f, 65.0f, "64 64"},
                 {"not a number", std::nanf(""), 2.5f, "1 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record->size.x = c.x;
        record->size.z = c.z;
        EXPECT_EQ(choose(kRadar), c.grid);
        EXPECT_EQ(r->buildJob, kRadar);
    }
    record->size = size;
    // A Wall Tower takes one cell and opens a new wall placement.
    r->postCount = 4;
    r->placementDone = 1;
    EXPECT_EQ(choose(kWallTower), "1 1");
    EXPECT_EQ(r->postCount, 0);
    EXPECT_EQ(r->placementDone, 0);
}

TEST_F(buildChoice, AChoiceOrMoveOfATypeThatIsNoBuildingIsRefusedAndGivenBack) {
    for (int32_t type : {10, 200, -3}) {
        SCOPED_TRACE(type);
        r->buildJob = 0;
        EXPECT_EQ(choose(type), "");
        EXPECT_EQ(r->buildJob, 0);
        book(red, 10);
        const int32_t pending = red->getPendingObjects();
        r->orders.add(buildMove(objpos(12, 0, 12), objpos(13, 0, 13), type, r->handleRecord.handle),
                      0);
        frame();
        EXPECT_EQ(r->orders.head, nullptr);
        EXPECT_EQ(red->getPendingObjects(), pending - 1);
        EXPECT_EQ(r->path, nullptr);
    }
}

TEST_F(buildChoice, AHeadingThatIsNoNumberTurnsNothing) {
    book(red, kRadar);
    orderPacket now = buildNow(objpos(14.5f, 0, 14.5f), kRadar);
    now.setFloat(3, std::nanf(""));
    r->orders.add(now, 0);
    frame();
    commandObj* b = target(r);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getNode()->getRotation().y, 0.0f);
    EXPECT_EQ(creationHeading, 0.0f);
}

} // namespace
