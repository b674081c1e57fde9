// Shields and stuns of command objects: the shield's model under its object on the shipped model,
// its recharge and drain over the game clock, the switch, the saved form; the stun's order lock,
// its extension, its arcs and its end.
#include "neterror.h"
#include "oxfile.h"
#include "oxgroup.h"
#include "oxkeywords.h"
#include "oxnodeiterator.h"
#include "oxspinner.h"
#include "players/arclines.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "world/objectmap.h"
#include "world/objstun.h"
#include "world/shield.h"
#include "world/tests/testobjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using jxtest::testCommand;

constexpr int kTank = 12;
constexpr int kRobot = 3;
// A type whose model slot the tests leave empty: its objects have no node.
constexpr int kNoModel = 20;

class shields : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        ASSERT_TRUE(load(kTank, "htank.oxs"));
        ASSERT_TRUE(load(shield::kModelSlot, "fxshield.oxs"));
        theObjectMap = new ObjectMap(16, 256.0f);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        cJxGamePlayers::setLocalPlayer(1);
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1); // a fixed frame
        gameClock.init();
        frames(1);
        jxtest::clearJournal();
    }
    void TearDown() override {
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
        FrontEndTest::TearDown();
    }
    bool load(int slot, const char* file) {
        preloadRecord r{slot, {}};
        std::strncpy(r.file, file, sizeof r.file - 1);
        return the3dEngine->loadModelSlot(r, true);
    }
    // Steps the game clock; each step also runs the shield's frame when one is given.
    static void frames(int n, commandObj* withShield = nullptr) {
        for (int i = 0; i < n; ++i) {
            gameClock.update(false);
            if (withShield && withShield->shield)
                withShield->shield->update();
        }
    }
    static int framesFor(double ms) { return int(ms / double(gameClock.getFrameTime()) + 0.5); }

    player* red = nullptr;
};

TEST_F(shields, TheModelHangsUnderTheObjectNamesItAndCatchesShotsOnlyWhileUp) {
    testCommand tank(red, kTank, "tank");
    ASSERT_NE(tank.node, nullptr);
    const uintptr_t link = tank.node->getData(0);
    ASSERT_NE(link, 0u);
    tank.addShield(-1.0f, 150.0f);
    shield* s = tank.shield;
    ASSERT_NE(s->model, nullptr);
    EXPECT_EQ(s->model->getParent(), tank.node);
    // Size -1 is three times the radius of the object's collision bounds.
    const float radius = tank.node->getCollisionBounds().radius;
    ASSERT_GT(radius, 0.0f);
    EXPECT_FLOAT_EQ(s->size, 3.0f * radius);
    EXPECT_FLOAT_EQ(s->model->getScale().x, s->size);
    EXPECT_TRUE(s->model->getOption(OX_NODE_HIDDEN));
    EXPECT_FALSE(s->model->getOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND));
    int nodes = 0;
    oxCNodeIterator walk;
    walk.setRootNode(s->model);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext(), ++nodes) {
        EXPECT_EQ(n->getData(0), link) << n->getName().getString();
        EXPECT_FALSE(n->getOption(OX_NODE_PICKABLE)) << n->getName().getString();
    }
    EXPECT_EQ(nodes, 4);
    // The innermost node, three levels down, is the one shots meet.
    oxCNode* inner = s->getInnermostNode();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getParent()->getParent()->getParent(), s->model);
    // Instances carry the model's names with a number of their own.
    EXPECT_EQ(std::string(inner->getName().getString()).rfind("fxshield_dome", 0), 0u)
        << inner->getName().getString();
    EXPECT_EQ(inner->getCollisionTargetMask(), 0u) << "a new shield is down";
    EXPECT_TRUE(s->recharging);

    s->setActive(true);
    EXPECT_EQ(s->active, 1);
    EXPECT_EQ(s->recharging, 0);
    EXPECT_FALSE(s->model->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(inner->getCollisionTargetMask(), shield::kTargetMask);
    const oxCVector3d at = s->getPosition();
    EXPECT_FLOAT_EQ(at.x, tank.node->getPosition().x);
    s->setActive(false);
    EXPECT_TRUE(s->model->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(inner->getCollisionTargetMask(), 0u);

    // A removed shield's pooled model no longer names the object nor catches shots.
    s->setActive(true);
    oxCNode* model = s->model;
    tank.removeShield();
    walk.setRootNode(model);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext())
        EXPECT_EQ(n->getData(0), 0u);
    EXPECT_EQ(inner->getCollisionTargetMask(), 0u);
    EXPECT_NE(model->getParent(), tank.node);
}

TEST_F(shields, DownItRechargesInTheMissingShareOfThreeMinutesUpAFullOneLastsThirtySeconds) {
    struct Case {
        float from; // the strength when put down; -1: a new shield
        float maximum;
    } cases[] = {{-1.0f, 150.0f}, {75.0f, 150.0f}, {1250.0f, 5000.0f}};
    for (const Case& c : cases) {
        // Without a model (no node) the strength works all the same.
        testCommand o(red, kNoModel, "o");
        ASSERT_EQ(o.node, nullptr);
        o.addShield(2.0f, c.maximum);
        shield* s = o.shield;
        EXPECT_EQ(s->model, nullptr);
        float from = 0.0f;
        if (c.from >= 0.0f) {
            s->setActive(true);
            s->strength = from = c.from;
            s->setActive(false);
        }
        const double full = double(c.maximum - from) / double(c.maximum) * shield::kRechargeTime;
        // Half way the strength is half way up (within one frame's gain).
        const float frameGain = c.maximum * float(gameClock.getFrameTime()) / shield::kRechargeTime;
        frames(framesFor(full / 2), &o);
        EXPECT_NEAR(s->strength, from + (c.maximum - from) / 2, frameGain) << c.from;
        EXPECT_NEAR(float(s->remaining), full / 2, double(gameClock.getFrameTime())) << c.from;
        frames(framesFor(full / 2) + 1, &o);
        EXPECT_NEAR(s->strength, c.maximum, frameGain) << c.from;
    }

    // Up and full, it drains in thirty seconds; once below nothing its object drops it.
    testCommand o(red, kNoModel, "up");
    o.addShield(2.0f, 150.0f);
    o.shield->setActive(true);
    o.shield->strength = 150.0f;
    const int64_t frame = gameClock.getFrameTime();
    const int64_t within = shield::kDrainTime / frame; // the last whole frame within 30 s
    frames(int(within), &o);
    ASSERT_NE(o.shield, nullptr);
    EXPECT_NEAR(o.shield->strength, 150.0f * float(shield::kDrainTime - within * frame) / 30000.0f,
                0.01f);
    frames(1, &o);
    EXPECT_EQ(o.shield, nullptr);
}

TEST_F(shields, TheSavedFormKeepsStrengthStateAndTimerAndMakesNoModel) {
    shield s(2.0f, 150.0f, nullptr);
    s.setActive(true);
    s.strength = 42.5f;
    s.setActive(false);
    s.remaining = 1234;
    poCArchive out;
    out.openMemory();
    shield* written = &s;
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    shield* back = nullptr;
    ASSERT_TRUE(in.serialize(back, true));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(in.claim(back));
    EXPECT_EQ(back->size, 2.0f);
    EXPECT_EQ(back->strength, 42.5f);
    EXPECT_EQ(back->maximum, 150.0f);
    EXPECT_EQ(back->active, 0);
    EXPECT_EQ(back->recharging, 1);
    EXPECT_EQ(back->remaining, 1234);
    EXPECT_EQ(back->rechargeTimer.getRemaining(), s.rechargeTimer.getRemaining());
    EXPECT_EQ(back->model, nullptr);
    // Saved again it gives the same bytes.
    poCArchive again;
    again.openMemory();
    again.serialize(back, false);
    ASSERT_TRUE(again.close());
    EXPECT_EQ(again.getBytes(), bytes);
    delete back;
}

// ---- stun -------------------------------------------------------------------------------------

// A unit that notes when its turret lock is cleared.
class stunned : public testCommand {
  public:
    using testCommand::testCommand;
    void clearTurretLock() override { jxtest::note("clearTurretLock " + name); }
};

TEST_F(shields, AStunLocksTheOrdersAndAnExtensionAddsToWhatRemains) {
    stunned o(red, kNoModel, "o");
    o.stun(1000);
    objstun* s = o.getStun();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->object, &o);
    EXPECT_TRUE(o.orders.flags & orderList::locked);
    frames(6);
    const int64_t passed = 6 * gameClock.getFrameTime();
    EXPECT_EQ(s->countdown.getRemaining(), 1000 - passed);
    o.stun(500);
    EXPECT_EQ(o.getStun(), s);
    EXPECT_EQ(s->countdown.getRemaining(), 1500 - passed) << "not 500 more than the first 1000";
}

TEST_F(shields, AStunDrawsArcsEachFrameThenFreesTheRobotAndDeletesItself) {
    // The robot's own model: an animated root with a stun marker among its nodes.
    oxCSpinner root;
    root.setTranslation(oxCVector3d(3.0f, 1.0f, 4.0f), OX_TRANSFORM_SET);
    auto* body = new oxCGroup;
    root.addChild(body);
    auto* marker = new oxCGroup;
    marker->rename(oxCName("fx_stun01"));
    marker->setScale(oxCVector3d(2.0f, 2.0f, 2.0f), OX_TRANSFORM_SET);
    body->addChild(marker);
    stunned o(red, kRobot, "o");
    oxCNode* made = o.node;
    o.node = &root;
    o.stun(200);
    EXPECT_TRUE(root.isPaused()) << "the robot's body stops";
    objstun* s = o.getStun();
    int drawn = 0;
    while (o.getStun() && drawn < 100) {
        s->update();
        if (o.getStun())
            ++drawn;
        frames(1);
    }
    const int64_t frame = gameClock.getFrameTime();
    EXPECT_EQ(drawn, int((200 + frame - 1) / frame)) << "every frame that starts within 200 ms";
    // A root of no size of its own makes bursts without bolts.
    EXPECT_EQ(root.getCollisionBounds().radius, 0.0f);
    EXPECT_EQ(arcLines::newest().count, 0);
    EXPECT_EQ(o.getStun(), nullptr);
    EXPECT_FALSE(o.orders.flags & orderList::locked);
    EXPECT_FALSE(root.isPaused());
    EXPECT_EQ(body->getFirstChild(), nullptr) << "the marker went back to the engine";
    EXPECT_EQ(jxtest::journalOf("clearTurretLock"), std::vector<std::string>{"clearTurretLock o"});
    o.node = made;
}

TEST_F(shields, AStunnedTanksArcsAreABurstEachFrameInABoxOfItsSize) {
    stunned o(red, kTank, "tank");
    ASSERT_NE(o.node, nullptr);
    const float size = o.node->getCollisionBounds().radius;
    ASSERT_GE(size, 0.25f);
    const oxCVector3d centre = o.node->getPosition();
    // The box's half-width, and what the jitter adds at most (0.22 across, 0.43 up).
    const float reach = (size >= 1.2f ? size : size * 1.1f) + 0.5f;
    o.stun(300);
    objstun* s = o.getStun();
    ASSERT_NE(s, nullptr);
    int frames = 0;
    while (o.getStun() && frames < 100) {
        clearArcLines();
        const int seed = gameRandom.getSeed();
        s->update();
        if (!o.getStun())
            break;
        ++frames;
        const oxCList<oxCVector3d>& lines = arcLines::newest();
        // One burst: a bolt for each quarter of the size, each of 3 to 13 pieces, each piece a
        // line; one gameplay draw a bolt.
        const int bolts = int(size * 4.0f);
        EXPECT_GE(lines.count, 2 * 3 * bolts);
        EXPECT_LE(lines.count, 2 * 13 * bolts);
        EXPECT_NE(gameRandom.getSeed(), seed);
        for (int i = 0; i < lines.count; ++i) {
            EXPECT_LE(std::abs(lines[i].x - centre.x), reach);
            EXPECT_LE(std::abs(lines[i].y - centre.y), reach);
            EXPECT_LE(std::abs(lines[i].z - centre.z), reach);
        }
        shields::frames(1);
    }
    EXPECT_GE(frames, 2);
    clearArcLines();
}

TEST_F(shields, AStunComesBackFromItsSavedFormWithItsCountdown) {
    stunned o(red, kNoModel, "o");
    objstun s(&o, 900);
    frames(3);
    poCArchive out;
    out.openMemory();
    objstun* written = &s;
    // The victim is written as a reference: the test leaves it out.
    s.object = nullptr;
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    objstun* back = nullptr;
    ASSERT_TRUE(in.serialize(back, true));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(in.claim(back));
    EXPECT_EQ(back->countdown.getRemaining(), s.countdown.getRemaining());
    EXPECT_EQ(back->countdown.getDuration(), 900);
    delete back;
}

} // namespace
