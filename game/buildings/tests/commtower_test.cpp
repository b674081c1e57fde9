// The comms tower: one passenger, its tower part under a dummy of its own that follows the
// model, given back when it goes, bound again (once) after a load.
#include "buildings/commtower.h"
#include "buildings/tests/classworld.h"
#include "world/door.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxspinner.h"

#include <gtest/gtest.h>

#include "oxlockstep.h"

namespace {

class commsTower : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        writeModel(commTower::kType, "comms.oxs", "comms",
                   "group ( node ( name(\"tower01\") parent(\"comms\") translation(0,2,0) ) )\n");
        plainModels({1});
    }
};

TEST_F(commsTower, TheTowerPartStandsUnderItsOwnDummyAndGoesBackWithTheBuilding) {
    auto* c = build<commTower>(human, objpos(20.5f, 0, 20.5f));
    EXPECT_EQ(c->getCargoLimit(), 1);
    oxCNode* tower = c->getTowerNode();
    ASSERT_NE(tower, nullptr);
    oxCNode* dummy = c->getTowerParent();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(tower->getParent(), dummy);
    EXPECT_NE(dummy, c->node);
    EXPECT_FLOAT_EQ(dummy->getScale().x, 1.5f);
    EXPECT_FLOAT_EQ(dummy->getTranslation().x, c->node->getPosition().x);
    EXPECT_EQ(tower->getData(0), c->node->getData(0)) << "a hit on the tower finds the building";
    // A second binding reuses what the first made.
    c->restoreAfterLoad();
    EXPECT_EQ(c->getTowerParent(), dummy);
    // The tower follows the model's look.
    c->node->setOpacityOverride(0.25f);
    c->node->setOption(OX_NODE_OPACITY_OVERRIDE);
    c->update();
    EXPECT_FLOAT_EQ(tower->getOpacityOverride(), 0.25f);
    EXPECT_TRUE(tower->getOption(OX_NODE_OPACITY_OVERRIDE));
    // One passenger.
    auto* first = unit(human, 1, objpos(10, 0, 10));
    auto* second = unit(human, 1, objpos(11, 0, 10));
    EXPECT_TRUE(c->loadPassenger(first->handleRecord.handle, false));
    EXPECT_FALSE(c->loadPassenger(second->handleRecord.handle, false));
    // Gone: the tower is the model's again, where it stood.
    oxCNode* model = c->node;
    c->node = nullptr; // the model stays with the test to be looked at
    theObjectHandler->deleteObject(c);
    EXPECT_EQ(tower->getParent(), model);
    EXPECT_FLOAT_EQ(tower->getTranslation().y, 2.0f);
    EXPECT_EQ(tower->getData(0), 0u);
    engine->database.freeModel(model);
}

TEST_F(commsTower, AModelWithoutATowerIsAPlainOnePassengerBuilding) {
    writeModel(commTower::kType, "plaincomms.oxs", "plaincomms", "");
    auto* c = build<commTower>(human, objpos(20.5f, 0, 20.5f));
    EXPECT_EQ(c->getTowerNode(), nullptr);
    EXPECT_EQ(c->getTowerParent(), nullptr);
    EXPECT_EQ(c->getCargoLimit(), 1);
    EXPECT_EQ(c->update(), 0);
}

TEST_F(commsTower, ALoadedTowerBindsItsPartAgain) {
    build<commTower>(human, objpos(20.5f, 0, 20.5f));
    commTower* loaded = reload<commTower>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->getTowerNode(), nullptr);
    EXPECT_EQ(loaded->getTowerNode()->getParent(), loaded->getTowerParent());
}

// A tower saved while its door swings is read at another clock (a load reads the objects before
// the game's clock), and binding its tower part updates its model: its leaf keeps the turn the
// last update before the save gave it, so that a save right after the load writes the same bytes.
TEST_F(commsTower, ATowerLoadedMidSwingKeepsItsLeafsTurn) {
    writeModel(commTower::kType, "swingcomms.oxs", "swingcomms",
               "group ( node ( name(\"tower01\") parent(\"swingcomms\") translation(0,2,0) ) )\n"
               "spinner ( node ( name(\"s_door01\") parent(\"swingcomms\") ) axis(y) "
               "startscale(0.0) maxposition(0.0) )\n"
               "group ( node ( name(\"swingpanel\") parent(\"s_door01\") "
               "translation(0,0,-3) ) )\n");
    oxCAnimator::setTime(5.0f, true);
    auto* c = build<commTower>(human, objpos(20.5f, 0, 20.5f));
    ASSERT_NE(c->doors, nullptr);
    ASSERT_EQ(c->doors->leaves.count, 1);
    oxCNode* panel = c->doors->leaves[0]->getFirstChild();
    ASSERT_NE(panel, nullptr);
    oxCAnimator::setTime(5.2f, false);
    c->node->update();
    const oxCVector3d turned = panel->getRotation();
    ASSERT_NEAR(turned.y, -48.0f, 1e-3f) << "the leaf is two fifths open";

    oxCAnimator::setTime(0.0f, true);
    commTower* loaded = reload<commTower>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->getTowerNode(), nullptr);
    ASSERT_NE(loaded->doors, nullptr);
    ASSERT_EQ(loaded->doors->leaves.count, 1);
    EXPECT_EQ(loaded->doors->leaves[0]->getFirstChild()->getRotation(), turned);
    oxCAnimator::setTime(0.0f, true);
}

} // namespace
