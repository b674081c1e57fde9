// The radar: its field reveals enemies within its type's range, its computer player tracks it,
// its radar data is saved; the force generator's shield and its order.
#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "buildings/forcegenerator.h"
#include "buildings/radar.h"
#include "buildings/tests/classworld.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "tests/support/testpanel.h"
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
    computer->setBoltOns(new aiBoltOnManagerManager());
    auto* recon = static_cast<aiReconManager*>(
        computer->getBoltOns()->addBoltOn(aiBoltOnManager::kRecon, 0, 0));
    ASSERT_NE(recon, nullptr);
    // The computer player planned a radar site there: the radar takes it.
    recon->addRadarSite(0, objpos(20.5f, 0, 20.5f));
    auto* r = build<radar>(computer, objpos(20.5f, 0, 20.5f));
    EXPECT_EQ(recon->radarSites[0].handle, r->handleRecord.handle);
    // A radar's end frees its site.
    recon->addRadarSite(0, objpos(40.5f, 0, 40.5f));
    auto* other = build<radar>(computer, objpos(40.5f, 0, 40.5f));
    EXPECT_EQ(recon->radarSites[1].handle, other->handleRecord.handle);
    theObjectHandler->deleteObject(other);
    EXPECT_EQ(recon->radarSites[1].handle, 0);
    EXPECT_FALSE(recon->radarSites[1].requested);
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
    jxtest::panelWatch panel;
    for (bool up : {true, false}) {
        panel.takeRebuild();
        g->orders.append(orderPacket(ORDER_SHIELD));
        g->executeOrder();
        EXPECT_EQ(g->shield->active != 0, up);
        EXPECT_EQ(g->orders.head, nullptr);
        EXPECT_TRUE(panel.takeRebuild()) << "the panel shows the shield's state anew";
    }
}

} // namespace
