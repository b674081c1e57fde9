// The radar: its field reveals enemies within its type's range, its computer player tracks it,
// its radar data is saved; the force generator's shield and its order.
#include "ai/aimanagers.h"
#include "buildings/forcegenerator.h"
#include "buildings/radar.h"
#include "buildings/tests/classworld.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "world/cloak.h"
#include "world/shield.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

class defences : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        plainModels({radar::kType, forcegenerator::kType, kTank});
    }
};

TEST_F(defences, ARadarRevealsEnemiesWithinItsRangeAndItsComputerPlayerTracksIt) {
    const float range = objectInfoTable[radar::kType]->visibleRange;
    ASSERT_GT(range, 2.0f) << "the shipped radar sees";
    fakes::ai::state().reconManager = true;
    computer->setBoltOns(new aiBoltOnManagerManager());
    auto* r = build<radar>(computer, objpos(20.5f, 0, 20.5f));
    const std::string h = std::to_string(r->handleRecord.handle);
    EXPECT_EQ(jxtest::journalOf("aiReconManager::radarBuilt"),
              std::vector<std::string>{"aiReconManager::radarBuilt " + h + " 20,20"});
    EXPECT_TRUE(r->isRadar());
    ASSERT_NE(r->cloakRecord, nullptr);
    EXPECT_FLOAT_EQ(r->cloakRecord->radius, range);
    auto* inside = unit(human, kTank, objpos(20.5f + range - 1.0f, 0, 20.5f));
    auto* outside = unit(human, kTank, objpos(20.5f, 0, 20.5f + range + 1.0f));
    r->update();
    EXPECT_EQ(inside->cloakRecord->revealedBy, r->handleRecord.handle);
    EXPECT_EQ(outside->cloakRecord->revealedBy, 0);
    // The radar data is saved.
    r->setRadarData(77);
    radar* loaded = reload<radar>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getRadarData(), 77);
    EXPECT_EQ(loaded->version(), 1);
    jxtest::clearJournal();
    const std::string lh = std::to_string(loaded->handleRecord.handle);
    theObjectHandler->deleteObject(loaded);
    EXPECT_EQ(jxtest::journalOf("aiReconManager::radarDestroyed"),
              std::vector<std::string>{"aiReconManager::radarDestroyed " + lh});
}

TEST_F(defences, TheForceGeneratorMakesItsShieldOnceBuiltAndItsOrderTogglesIt) {
    auto* g = build<forcegenerator>(human, objpos(20.5f, 0, 20.5f));
    // An order before there is a shield is only taken off the queue.
    g->orders.append(orderPacket(ORDER_SHIELD));
    g->executeOrder();
    EXPECT_EQ(g->orders.head, nullptr);
    EXPECT_EQ(g->shield, nullptr);
    g->update();
    ASSERT_NE(g->shield, nullptr);
    EXPECT_FLOAT_EQ(g->shield->maximum, forcegenerator::kShieldStrength);
    EXPECT_FALSE(g->shield->active);
    for (bool up : {true, false}) {
        jxtest::clearJournal();
        g->orders.append(orderPacket(ORDER_SHIELD));
        g->executeOrder();
        EXPECT_EQ(g->shield->active != 0, up);
        EXPECT_EQ(g->orders.head, nullptr);
        EXPECT_EQ(jxtest::journalOf("refreshCommandPanel").size(), 1u);
    }
}

} // namespace
