// The research buildings: requests from the panel through the order messages, the paid work, the
// levels' effect on the owner and its objects, the tech centre's technologies, cancels and the
// saved forms.
#include "buildings/Senate.h"
#include "buildings/researchf.h"
#include "buildings/techcent.h"
#include "buildings/tests/classworld.h"
#include "catalogue/tuningvalues.h"
#include "players/multorder.h"
#include "shell/jx.h"
#include "tests/support/sentorders.h"
#include "world/comtimer.h"

#include <cmath>
#include <string>

#include "oxlockstep.h"

namespace {

constexpr int kArmourCode = 32844;
constexpr int kWeaponsCode = 32845;
constexpr int kSpeedCode = 32847;
constexpr int kBuildingArmourCode = 32848;
constexpr int kForceGeneratorCode = 32842;
constexpr int kRobot = 4;
constexpr int kConstructionRobot = 9;
constexpr int kMissShip = 31;

class research : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        human->credits.max = 2000000.0f;
        human->setCredits(1000000);
        jxtest::takeSentOrders();
    }
    // A research facility at work.
    researchf* facility() {
        researchf* f = build<researchf>(human, objpos(20.5f, 0, 20.5f));
        f->update();
        return f;
    }
    // Frames as the game runs them: the building's update with a second of paid work, then
    // the order messages; until the building is idle with an empty queue (at most frames).
    void runUntilIdle(building* b, int frames = 400) {
        for (int i = 0; i < frames; ++i) {
            theJx.orders.processFrame();
            b->owner->workBudget = 1000.0f;
            b->update();
            if (b->orders.count == 0 && b->state == GS_WORK && b->pendingState == 0)
                return;
        }
    }
    // The panel's button of the code: kind 1 asks, any other kind cancels.
    static void click(building* b, int code, int kind = 1) {
        b->panelOrder(kind, code, 0, false, 0);
    }
};

TEST_F(research, AnArmourResearchRaisesTheOwnersLevelAndItsUnitsKeepingTheirHealthShare) {
    researchf* f = facility();
    jxtest::testSob* damaged = unit(human, kRobot, objpos(10, 0, 10));
    damaged->health = 0.5f * damaged->getMaxHealth();
    jxtest::testSob* ship = unit(human, kMissShip, objpos(12, 0, 10));
    jxtest::testSob* none = unit(human, kRobot, objpos(14, 0, 10));
    none->maxHealth = none->health = 0.0f;
    click(f, kArmourCode);
    runUntilIdle(f);
    EXPECT_EQ(human->getResearchLevel(1), 1);
    EXPECT_EQ(damaged->armourLevel, 1);
    const float armour = damaged->info->getArmour();
    EXPECT_FLOAT_EQ(damaged->maxHealth, armour * 1.15f);
    EXPECT_FLOAT_EQ(damaged->health, 0.5f * armour * 1.15f);
    // The mission ship lies outside the pass; an object without a maximum keeps no share.
    EXPECT_EQ(ship->armourLevel, 0);
    EXPECT_EQ(none->health, 0.0f);
    EXPECT_EQ(f->currentResearch, researchf::kNoResearch);
    // A unit made after a second research starts at the owner's level.
    click(f, kArmourCode);
    runUntilIdle(f);
    jxtest::testSob* fresh = unit(human, kRobot, objpos(16, 0, 10));
    EXPECT_EQ(fresh->armourLevel, 2);
    EXPECT_FLOAT_EQ(fresh->getMaxHealth(), fresh->info->getArmour() * 1.3f);
}

TEST_F(research, EachLevelResearchReachesItsOwnTypes) {
    const struct {
        const char* what;
        int code;
        int line;
        int type;
        bool raised;
        int commandObj::*field;
    } cases[] = {
        {"weapons for units", kWeaponsCode, 2, kRobot, true, &commandObj::damageLevel},
        {"but not for the construction robot", kWeaponsCode, 2, kConstructionRobot, false,
         &commandObj::damageLevel},
        {"speed for units", kSpeedCode, 0, kRobot, true, &commandObj::speedLevel},
        {"building armour for buildings", kBuildingArmourCode, 3, researchf::kType, true,
         &commandObj::armourLevel},
        {"but not for the senate", kBuildingArmourCode, 3, senate::kType, false,
         &commandObj::armourLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        researchf* f = facility();
        commandObj* target = c.type == senate::kType      ? build<senate>(human, objpos(5, 0, 5))
                             : c.type == researchf::kType ? static_cast<commandObj*>(f)
                                                          : unit(human, c.type, objpos(5, 0, 5));
        const int32_t level = human->getResearchLevel(c.line);
        const int32_t before = target->*c.field;
        click(f, c.code);
        runUntilIdle(f);
        EXPECT_EQ(human->getResearchLevel(c.line), level + 1);
        EXPECT_EQ(target->*c.field, c.raised ? level + 1 : before);
    }
    // Buildings never gain speed.
    researchf* f = facility();
    click(f, kSpeedCode);
    runUntilIdle(f);
    EXPECT_EQ(f->speedLevel, 0);
}

TEST_F(research, TheThirdRequestIsStillSentAndAFourthIsRefusedByTheQueuedCount) {
    researchf* f = facility();
    for (int i = 0; i < 4; ++i)
        click(f, kArmourCode);
    EXPECT_EQ(jxtest::takeSentOrders().size(), 4u);
    // The queued count is kept when the messages are carried out.
    for (int i = 0; i < 3; ++i)
        click(f, kArmourCode);
    theJx.orders.processFrame();
    EXPECT_EQ(f->orders.countOrders(ORDER_RESEARCH, researchf::kUnitArmour), 3);
    EXPECT_EQ(human->getQueuedResearch(researchf::kUnitArmour), 3);
    click(f, kArmourCode);
    EXPECT_TRUE(jxtest::takeSentOrders().empty());
    // At level 3 the panel sends nothing at all.
    f->orders.clear();
    human->setResearchLevel(1, 3);
    human->changeQueuedResearch(researchf::kUnitArmour, -3);
    click(f, kArmourCode);
    EXPECT_TRUE(jxtest::takeSentOrders().empty());
}

TEST_F(research, AFacilityUnderConstructionOrGivenAnotherCodeRequestsNothing) {
    researchf* f = facility();
    f->state = GS_BUILD;
    click(f, kArmourCode);
    f->state = GS_WORK;
    click(f, kForceGeneratorCode);
    click(f, 12345);
    EXPECT_TRUE(jxtest::takeSentOrders().empty());
}

TEST_F(research, AResearchCostsItsCreditsOverItsTimeAndWaitsWithoutThem) {
    researchf* f = facility();
    click(f, kArmourCode);
    theJx.orders.processFrame();
    f->update();
    f->update();
    ASSERT_EQ(f->state, GS_MANUFACTURE);
    EXPECT_EQ(f->getResearchCost(), 2500);
    const double minutes = 2500.0 / double(manufactureCreditsPerMinute);
    EXPECT_NEAR(double(f->timer->getDuration(false)), minutes * 60000.0, 1.0);
    // No credits: the work waits.
    human->setCredits(0);
    for (int i = 0; i < 20; ++i) {
        human->workBudget = 1000.0f;
        f->update();
    }
    EXPECT_EQ(f->timer->progress, 0.0f);
    EXPECT_EQ(f->currentResearch, researchf::kUnitArmour);
    human->setCredits(1000000);
    const float before = human->credits.amount;
    const float share = 2500.0f * 1000.0f / float(f->timer->getDuration(false));
    runUntilIdle(f);
    EXPECT_EQ(human->getResearchLevel(1), 1);
    // The whole cost, paid a second's share at a time (the last shares may pass the end).
    EXPECT_GE(before - human->credits.amount, 2500.0f - 0.5f);
    EXPECT_LE(before - human->credits.amount, 2500.0f + 2.0f * share);
}

TEST_F(research, ATechCentreGrantsItsTechnologyAndACancelledOneGrantsNothing) {
    techCentre* t = build<techCentre>(human, objpos(20.5f, 0, 20.5f));
    t->update();
    EXPECT_EQ(t->cargoLimit, 2);
    EXPECT_EQ(t->freeSpace, 2);
    // Through the order messages, a technology the research facility does not take.
    click(t, kForceGeneratorCode);
    click(t, kForceGeneratorCode);
    runUntilIdle(t);
    EXPECT_EQ(human->techFlags[2], 1);
    EXPECT_EQ(t->currentResearch, researchf::kNoResearch);
    // Granted once: asking again sends nothing.
    click(t, kForceGeneratorCode);
    EXPECT_TRUE(jxtest::takeSentOrders().empty());

    click(t, 32840);
    theJx.orders.processFrame();
    t->update();
    t->update();
    ASSERT_EQ(t->currentResearch, 170);
    click(t, 32840, 0);
    runUntilIdle(t);
    EXPECT_EQ(human->techFlags[0], 0);
    EXPECT_EQ(t->currentResearch, researchf::kNoResearch);
}

TEST_F(research, ResearchBuildingsAndTheCostTableAreSavedAndABadResearchFailsTheLoad) {
    researchf* f = facility();
    techCentre* t = build<techCentre>(human, objpos(30.5f, 0, 20.5f));
    f->currentResearch = researchf::kWeapons;
    t->currentResearch = 175;
    researchf::researchCost[researchf::kWeapons - researchf::kNoResearch] = 777;
    human->techFlags[5] = 1;
    researchf* loaded = reload<researchf>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->currentResearch, researchf::kWeapons);
    EXPECT_EQ(loaded->getResearchCost(), 777);
    EXPECT_EQ(findLive<techCentre>()->currentResearch, 175);
    EXPECT_EQ(cJxGamePlayers::getPlayer(1)->techFlags[5], 1);
    researchf::resetCosts();
    EXPECT_EQ(researchf::costOf(researchf::kWeapons), 2500);

    // A research beyond the last one fails the load.
    loaded->currentResearch = 182;
    const std::vector<unsigned char> bytes = jxtest::saveWorld();
    std::string error;
    EXPECT_FALSE(jxtest::reloadWorld(bytes, &error));
    EXPECT_NE(error.find("researchf: research 182"), std::string::npos) << error;
}

} // namespace
