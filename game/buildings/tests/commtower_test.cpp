// The comms tower: one passenger, its tower part under a dummy of its own that follows the
// model, given back when it goes, bound again (once) after a load.
#include "buildings/commtower.h"
#include "buildings/tests/classworld.h"

#include "oxnode.h"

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

} // namespace
