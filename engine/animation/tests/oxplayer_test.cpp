// oxCPlayer: the parameters, each key's move or turn of the first child over the clock's step,
// ground and free movement, the walk and idle sequences of a morph child, the block.
#include "../../scenegraph/tests/framenodes.h"
#include "activecontext.h"
#include "animtestutil.h"
#include "morphfixture.h"
#include "nodescript.h"
#include "oxplayer.h"
#include "oxscene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using oxanimtest::AnimTest;

// Compares each component on its own, so a failure names the axis. Angles are checked with a wider
// tolerance than the default, which suits positions.
void expectNear(const oxCVector3d& got, const oxCVector3d& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(oxCPlayer, ParametersAndDefinitionsKeepToTheirRanges) {
    // Goes through the node factory, so the test also covers the registration of the player type.
    std::unique_ptr<oxCNode> made(oxCNode::createNode(OX_NODE_TYPE_PLAYER));
    ASSERT_NE(made, nullptr);
    auto* p = static_cast<oxCPlayer*>(made.get());
    EXPECT_STREQ(p->getTypeString(), "player");
    EXPECT_NE(p->getAnimator(), nullptr);
    // Listed in the order of the parameter numbers 0 to 6, since the loop uses the index as the
    // parameter.
    const float defaults[] = {1.0f, 1.0f, 90.0f, 90.0f, 2.0f, 2.0f, 4.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p->getParam(oxPlayerParam(i)), defaults[i]) << i;
    // Numbers outside 0 to 6 read as 0, and the writes below to 7 and -1 must be ignored rather
    // than land in neighbouring memory.
    EXPECT_EQ(p->getParam(oxPlayerParam(7)), 0.0f);
    EXPECT_EQ(p->getParam(oxPlayerParam(-1)), 0.0f);
    p->setParam(oxPlayerParam(7), 5.0f);
    p->setParam(oxPlayerParam(-1), 5.0f);
    p->setParam(OX_PLAYER_PARAM_6, 8.0f);
    EXPECT_EQ(p->getParam(oxPlayerParam(7)), 0.0f);
    EXPECT_EQ(p->getParam(OX_PLAYER_PARAM_6), 8.0f);
    // A write to one parameter leaves the others alone.
    EXPECT_EQ(p->getParam(OX_PLAYER_MOVE_SPEED), 1.0f);
    p->setSequenceDefinition(3, 9);
    // Valid sequence slots are 0 to 3, so this write is dropped and slot 4 still reads 0.
    p->setSequenceDefinition(4, 9);
    EXPECT_EQ(p->getSequenceDefinition(3), 9);
    EXPECT_EQ(p->getSequenceDefinition(4), 0);
    EXPECT_EQ(p->getSequenceDefinition(-1), 0);
    EXPECT_EQ(p->getMovementMode(), OX_PLAYER_GROUND);

    p->setMovementMode(OX_PLAYER_FREE);
    p->setKeyStates(0x24);
    // The copy must carry the mode, parameters, sequence definitions and even the keys currently
    // held.
    oxCPlayer copy(*p);
    EXPECT_EQ(copy.getMovementMode(), OX_PLAYER_FREE);
    EXPECT_EQ(copy.getParam(OX_PLAYER_PARAM_6), 8.0f);
    EXPECT_EQ(copy.getSequenceDefinition(3), 9);
    EXPECT_EQ(copy.getKeyStates(), 0x24u);
}

// Drives a player with one plain group node as its child; the keys act on that child, not on the
// player node.
class PlayerMove : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        child = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "walker");
        player.addChild(child);
    }
    // One frame of dt seconds with the keys held.
    void frame(uint32_t keys, float dt) {
        // The clock moves before update because the player takes the length of its step from it.
        // The time keeps growing from frame to frame, so each call sees exactly dt.
        clock += dt;
        oxCAnimator::setTime(clock, false);
        player.setKeyStates(keys);
        player.update();
    }
    oxCPlayer player;
    oxtest::FrameNode* child = nullptr;
    float clock = 0.0f;
};

TEST_F(PlayerMove, EachKeyMovesOrTurnsTheChildByOneStep) {
    // dt 0.1 s: a step of 0.1 units, a turn of 9 degrees.
    const struct {
        uint32_t key;
        oxCVector3d move, turn;
    } cases[] = {
        {OX_PLAYER_TURN_LEFT, {0, 0, 0}, {0, -9, 0}},
        {OX_PLAYER_TURN_RIGHT, {0, 0, 0}, {0, 9, 0}},
        {OX_PLAYER_FORWARD, {0, 0, 0.1f}, {0, 0, 0}},
        {OX_PLAYER_BACKWARD, {0, 0, -0.1f}, {0, 0, 0}},
        {OX_PLAYER_SIDE_MINUS, {-0.1f, 0, 0}, {0, 0, 0}},
        {OX_PLAYER_SIDE_PLUS, {0.1f, 0, 0}, {0, 0, 0}},
        {OX_PLAYER_UP, {0, 0.1f, 0}, {0, 0, 0}},
        {OX_PLAYER_DOWN, {0, -0.1f, 0}, {0, 0, 0}},
        {OX_PLAYER_PITCH_PLUS, {0, 0, 0}, {9, 0, 0}},
        {OX_PLAYER_PITCH_MINUS, {0, 0, 0}, {-9, 0, 0}},
        {OX_PLAYER_ROLL_PLUS, {0, 0, 0}, {0, 0, 9}},
        {OX_PLAYER_ROLL_MINUS, {0, 0, 0}, {0, 0, -9}},
    };
    // The child returns to the origin without rotation before each key, so every case is measured
    // alone while the clock runs on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        child->setTranslation(oxCVector3d(0, 0, 0), OX_TRANSFORM_SET);
        child->setRotation(oxCVector3d(0, 0, 0), OX_TRANSFORM_SET);
        frame(c.key, 0.1f);
        expectNear(child->getTranslation(), c.move);
        // The default turn speed of 90 degrees per second over 0.1 s gives the 9 degrees in the
        // table.
        expectNear(child->getRotation(), c.turn, 1e-3f);
        // Both speeds are reported whichever key is held, so a pure turn still shows the move
        // speed.
        EXPECT_EQ(player.getCurrentSpeed(), 1.0f);
        EXPECT_EQ(player.getCurrentTurnSpeed(), 90.0f);
    }
}

TEST_F(PlayerMove, GroundMovementStaysLevelAndFreeMovementFollowsTheNose) {
    // With a step of 0.1 and a pitch of 30 degrees, cos gives 0.0866025 and sin gives 0.05. On the
    // ground, forward loses the vertical 0.05 and up is the plain y axis; in free mode both follow
    // the tilted child.
    const struct {
        oxPlayerMovementMode mode;
        oxCVector3d forward, up;
    } cases[] = {
        // Nose down by 30 degrees: forward keeps only its horizontal part (not normalised).
        {OX_PLAYER_GROUND, {0, 0, 0.0866025f}, {0, 0.1f, 0}},
        {OX_PLAYER_FREE, {0, -0.05f, 0.0866025f}, {0, 0.0866025f, 0.05f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        player.setMovementMode(c.mode);
        for (uint32_t key : {uint32_t(OX_PLAYER_FORWARD), uint32_t(OX_PLAYER_UP)}) {
            child->setTranslation(oxCVector3d(0, 0, 0), OX_TRANSFORM_SET);
            // Set again for each key, as the movement directions are derived from the child's
            // rotation.
            child->setRotation(oxCVector3d(30, 0, 0), OX_TRANSFORM_SET);
            frame(key, 0.1f);
            expectNear(child->getTranslation(), key == OX_PLAYER_FORWARD ? c.forward : c.up);
        }
    }
}

TEST_F(PlayerMove, NothingMovesWithoutKeysOrWithoutAChild) {
    child->setTranslation(oxCVector3d(1, 2, 3), OX_TRANSFORM_SET);
    // Half a second passes, so a step would be clearly visible if the player moved without a key.
    frame(0, 0.5f);
    expectNear(child->getTranslation(), oxCVector3d(1, 2, 3));
    oxCPlayer alone;
    alone.setKeyStates(OX_PLAYER_FORWARD);
    oxCAnimator::setTime(3.0f, false);
    alone.update();
    // With a child the speed reads 1.0 after a key, so 0 here shows that update stopped before
    // working out any movement.
    EXPECT_EQ(alone.getCurrentSpeed(), 0.0f) << "without a child nothing happens";
}

// ---- a morph child ------------------------------------------------------------------------------

class PlayerMorph : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        // The context is made active before the scene gets its resources, and TearDown goes the
        // other way: scene first, then context.
        active = std::make_unique<oxtest::ActiveContext>();
        ASSERT_NE(active->get(), nullptr);
        oxanimtest::addMorphResources(scene);
        player = new oxCPlayer;
        scene.addChild(player);
        morph = oxanimtest::readMorph(scene, oxanimtest::fullMorphBlock("\tsequence(2)\n"));
        ASSERT_NE(morph, nullptr);
        // Reading the block placed the morph in the scene; it is taken out there before it becomes
        // the player's first child.
        morph->unlink();
        player->addChild(morph);
        morph->setRotation(oxCVector3d(0, 90, 0), OX_TRANSFORM_SET); // facing +x
    }
    void TearDown() override {
        scene.clear();
        active.reset();
        AnimTest::TearDown();
    }
    void frame(uint32_t keys) {
        // At 1 unit and 90 degrees per second, a frame moves the child 0.04 units or turns it 3.6
        // degrees.
        clock += 0.04f; // 25 frames per second
        oxCAnimator::setTime(clock, false);
        player->setKeyStates(keys);
        player->update();
    }
    std::unique_ptr<oxtest::ActiveContext> active;
    oxCScene scene;
    oxCPlayer* player = nullptr;
    oxCMorph* morph = nullptr;
    float clock = 0.0f;
};

TEST_F(PlayerMorph, WalkingForwardPlaysTheWalkSequence) {
    // The block starts the morph in sequence 2, so finding 1 later proves that the player switched
    // it.
    ASSERT_EQ(morph->getCurrentSequence(), 2);
    for (int i = 1; i <= 3; ++i) {
        frame(OX_PLAYER_FORWARD);
        // The morph faces +x, so forward movement shows up in x and leaves z at 0.
        EXPECT_NEAR(morph->getTranslation().x, 0.04f * float(i), 1e-4f);
        EXPECT_NEAR(morph->getTranslation().z, 0.0f, 1e-4f);
        EXPECT_EQ(morph->getCurrentSequence(), 1);
        EXPECT_EQ(morph->getMode(), oxANIMATOR_LOOPFORWARD);
    }
    // The walk is not restarted while it plays.
    const float started = morph->getStartTime();
    frame(OX_PLAYER_FORWARD);
    // Compared exactly: any restart would replace the start time and make the walk stick at its
    // first frames while the key is held.
    EXPECT_EQ(morph->getStartTime(), started);

    frame(OX_PLAYER_BACKWARD);
    EXPECT_EQ(morph->getCurrentSequence(), 1);
    // Walking backward uses the same sequence played in reverse, not one of its own.
    EXPECT_EQ(morph->getMode(), oxANIMATOR_LOOPBACKWARD);
    // Four frames forward make 0.16 and one frame back takes off 0.04.
    EXPECT_NEAR(morph->getTranslation().x, 0.12f, 1e-4f);
}

TEST_F(PlayerMorph, ReleasingTheKeysKeepsTheSequenceATurnSelectsIdle) {
    frame(OX_PLAYER_FORWARD);
    ASSERT_EQ(morph->getCurrentSequence(), 1);
    // Frames without keys leave the sequence untouched; it takes the turn below to leave the walk.
    frame(0);
    frame(0);
    EXPECT_EQ(morph->getCurrentSequence(), 1);
    frame(OX_PLAYER_TURN_RIGHT);
    EXPECT_EQ(morph->getCurrentSequence(), 0);
    EXPECT_NEAR(morph->getRotation().y, 90.0f + 3.6f, 1e-3f);

    // setSequence itself: backward playing of the idle sequence.
    player->setSequence(0, false);
    EXPECT_EQ(morph->getMode(), oxANIMATOR_LOOPBACKWARD);
    EXPECT_EQ(morph->getDuration(), 2.0f);
}

// ---- render and script --------------------------------------------------------------------------

class PlayerRender : public oxtest::ActiveContextTest {};

TEST_F(PlayerRender, AsASpinnerItDrawsItsChildrenUnlessHidden) {
    oxCPlayer player;
    auto* child = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "child");
    // A box around z = 10 gives the clip test something to work with.
    child->setOwnBox(oxCBox3d(oxCVector3d(-1, -1, 9), oxCVector3d(1, 1, 11)));
    player.addChild(child);
    player.render(rc);
    EXPECT_EQ(child->renders, 1);
    // The world matrix has to be multiplied first, so that the clip test sees the child's box in
    // the player's space.
    EXPECT_TRUE(rc->log().inOrder({"multiplyWorldMatrix", "clipTest"})) << rc->log().dump();
    player.setOption(OX_NODE_HIDDEN);
    player.render(rc);
    // The count stays at 1 because a hidden player skips its children too.
    EXPECT_EQ(child->renders, 1);
}

TEST_F(AnimTest, ThePlayerBlockRoundTripsInBothForms) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        oxCScene scene;
        auto* p = new oxCPlayer;
        scene.addChild(p);
        p->rename(oxCName("pilot"));
        p->setMovementMode(OX_PLAYER_FREE);
        // Every parameter gets a different value, 0.5 to 6.5, so two that were swapped in writing
        // or reading would show.
        for (int i = 0; i < 7; ++i)
            p->setParam(oxPlayerParam(i), 0.5f + float(i));
        ASSERT_TRUE(oxanimtest::writeNode(p, "player.oxs", binary, &scene));
        // Read into a fresh scene, so nothing can be picked up from the one that was written.
        oxCScene into;
        const auto r = oxanimtest::readNodes("player.oxs", into);
        ASSERT_TRUE(r.ok);
        auto* read = static_cast<oxCPlayer*>(r.nodes[0]);
        EXPECT_EQ(read->getName(), oxCName("pilot"));
        EXPECT_EQ(read->getMovementMode(), OX_PLAYER_FREE);
        // Exact comparison works because halves have an exact float representation, in text as
        // well as in binary.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(read->getParam(oxPlayerParam(i)), 0.5f + float(i)) << i;
    }
    // A known keyword with a bad value, an unknown keyword, and a string where a number belongs.
    // The last one fails without setting an error code, so callers must check ok and not the code
    // alone.
    const struct {
        const char* text;
        oxScriptError error;
    } bad[] = {{"player (\n\tmode(loop)\n)\n", oxSCRIPTERROR_VALUE},
               {"player (\n\tbank(1.0)\n)\n", oxSCRIPTERROR_KEYWORD},
               {"player (\n\tmovespeed(\"fast\")\n)\n", oxSCRIPTERROR_NONE}};
    for (const auto& c : bad) {
        oxtest::writeBytes("bad.oxs", c.text);
        oxCScene scene;
        const auto r = oxanimtest::readNodes("bad.oxs", scene);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

} // namespace
