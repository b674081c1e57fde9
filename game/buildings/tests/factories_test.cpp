// The factories and the manufacture facility: their doors and command-centre slots, the
// computer player's notice when a factory starts work, a unit made through a real factory, and
// the shipyard on the water, its wreck, its rebuilding and its saved forms.
#include "ai/aimanagers.h"
#include "ai/resourcemanager.h"
#include "ai/resourcetables.h"
#include "buildings/ManF.h"
#include "buildings/ROBOTF.h"
#include "buildings/airhanger.h"
#include "buildings/buildingframe.h"
#include "buildings/researchf.h"
#include "buildings/shipyard.h"
#include "buildings/techcent.h"
#include "buildings/tests/classworld.h"
#include "buildings/weaponf.h"
#include "players/orders.h"
#include "tests/support/playerstores.h"
#include "world/comtimer.h"
#include "world/door.h"
#include "world/sob.h"

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// A building with two hinged door leaves.
const char* const kLeaves = "spinner ( node ( name(\"s_door01\") parent(\"%s\") ) axis(y) )\n"
                            "group ( node ( name(\"leafa\") parent(\"s_door01\") ) )\n"
                            "spinner ( node ( name(\"s_door02\") parent(\"%s\") ) axis(y) )\n"
                            "group ( node ( name(\"leafb\") parent(\"s_door02\") ) )\n";

std::string leavesOf(const char* root) {
    char text[512];
    std::snprintf(text, sizeof text, kLeaves, root, root);
    return text;
}

class factories : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        writeModel(weaponf::kType, "wf.oxs", "wfhouse", leavesOf("wfhouse"));
        writeModel(airhanger::kType, "ah.oxs", "ahhouse", leavesOf("ahhouse"));
        writeModel(robotf::kType, "rf.oxs", "rfhouse", leavesOf("rfhouse"));
        writeModel(shipyard::kType, "sy.oxs", "syhouse",
                   "group ( node ( name(\"pontoon01\") parent(\"syhouse\") ) )\n"
                   "group ( node ( name(\"deck\") parent(\"pontoon01\") ) )\n");
    }
};

TEST_F(factories, EachFactorySetsUpItsDoorsAndAnswersItsCommandCentreSlot) {
    const struct {
        const char* what;
        building* b;
        float openAngle;
        float duration;
        int slot;
    } cases[] = {
        {"robot factory", build<robotf>(human, objpos(10.5f, 0, 10.5f)), -90.0f, 0.5f, 1},
        {"weapons factory", build<weaponf>(human, objpos(20.5f, 0, 10.5f)), 90.0f, 0.5f, 2},
        {"air hangar", build<airhanger>(human, objpos(30.5f, 0, 10.5f)), -120.0f, 2.5f, 3},
        {"shipyard", build<shipyard>(human, objpos(40.5f, 0, 10.5f)), 0.0f, 0.0f, -1},
        {"facility", build<manF>(human, objpos(50.5f, 0, 10.5f), 166), 0.0f, 0.0f, -1},
        {"research facility", build<researchf>(human, objpos(10.5f, 0, 30.5f)), 0.0f, 0.0f, 4},
        {"tech centre", build<techCentre>(human, objpos(20.5f, 0, 30.5f)), 0.0f, 0.0f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.b->getCentreSlot(), c.slot);
        EXPECT_EQ(c.b->pendingState, GS_WORK);
        if (c.duration == 0.0f) {
            EXPECT_EQ(c.b->doors, nullptr);
            continue;
        }
        ASSERT_NE(c.b->doors, nullptr);
        EXPECT_EQ(c.b->doors->openAngle, c.openAngle);
        EXPECT_EQ(c.b->doors->duration, c.duration);
    }
}

TEST_F(factories, TheFacilityIsMadeFromItsPartAndCountsAsTheFacility) {
    writeModel(167, "mfpart.oxs", "mfpart", "");
    manF* part = build<manF>(computer, objpos(20.5f, 0, 20.5f), 167);
    EXPECT_EQ(part->objType, manF::kType);
    EXPECT_EQ(part->partType, 167);
    part->update();
    EXPECT_EQ(part->state, GS_WORK);
    // No unload entry: a facility in GS_UNLOAD does nothing there.
    part->state = GS_UNLOAD;
    part->update();
    EXPECT_EQ(part->state, GS_UNLOAD);
    EXPECT_EQ(part->pendingState, 0);
}

namespace {

// The unit types the computer player's unit table holds as waiting for a factory.
int waitingForFactory(aiResourceManager& manager) {
    auto* units = static_cast<unitResourceTable*>(manager.table(resourceTable::kUnits));
    int waiting = 0;
    for (int32_t type = 1; type <= unitResourceTable::kEntries; ++type)
        waiting += units->entryOf(type)->waitingForFactory ? 1 : 0;
    return waiting;
}

} // namespace

TEST_F(factories, AFactoryStartingWorkTellsItsOwnersComputerPlayerItsClass) {
    auto* manager = new aiResourceManager(computer);
    computer->setResourceManager(manager);
    const struct {
        building* b;
        int buildingClass;
        bool tells;
    } cases[] = {
        {build<robotf>(computer, objpos(10.5f, 0, 10.5f)), 4, true},
        {build<weaponf>(computer, objpos(20.5f, 0, 10.5f)), 5, true},
        {build<airhanger>(computer, objpos(30.5f, 0, 10.5f)), 2, true},
        {build<shipyard>(computer, objpos(40.5f, 0, 10.5f)), 6, true},
        // The manufacture facility makes parts: the vehicles lost with their factory still wait.
        {build<manF>(computer, objpos(50.5f, 0, 10.5f), 164), 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b->objType);
        if (c.tells)
            EXPECT_EQ(int(c.b->info->getBuildingClassType()), c.buildingClass);
        // The class's factory was lost: its units wait for one.
        manager->factoryLost(c.buildingClass);
        const int waitingBefore = waitingForFactory(*manager);
        ASSERT_GT(waitingBefore, 0);
        c.b->update();
        EXPECT_EQ(waitingForFactory(*manager), c.tells ? 0 : waitingBefore);
        if (!c.tells)
            continue;
        // Only the step into GS_WORK tells: once working, a lost factory stays lost.
        manager->factoryLost(c.buildingClass);
        c.b->update();
        EXPECT_EQ(waitingForFactory(*manager), waitingBefore);
        c.b->state = GS_MANUFACTURE;
        c.b->setState(GS_WORK, "test", __LINE__);
        c.b->update();
        EXPECT_EQ(waitingForFactory(*manager), 0);
    }
}

TEST_F(factories, ARobotFactoryMakesAQueuedRobotThroughItsManufactureState) {
    human->credits.amount = human->credits.max = 100000.0f;
    robotf* f = build<robotf>(human, objpos(20.5f, 0, 20.5f));
    f->update();
    orderPacket p(ORDER_BUILD);
    p.value = 4;
    ASSERT_NE(f->orders.add(p, 0), nullptr);
    // The order starts, then the work is paid frame by frame until the robot stands.
    for (int frame = 0; frame < 4000 && jxtest::playersUnits().empty(); ++frame) {
        human->workBudget = 40.0f;
        f->update();
    }
    ASSERT_EQ(jxtest::playersUnits().size(), 1u);
    EXPECT_EQ(jxtest::playersUnits()[0]->objType, 4);
    EXPECT_EQ(f->orders.countOrders(ORDER_BUILD, 4), 0);
    f->update();
    EXPECT_EQ(f->state, GS_WORK);
}

// ---- the shipyard ----------------------------------------------------------------------------

class shipyards : public factories {
  protected:
    // A shipyard the local player sees (the construction visual shows what the player sees).
    shipyard* yard(player* owner) {
        shipyard* s = build<shipyard>(owner, objpos(20.5f, 5.0f, 20.5f));
        s->perPlayer[human->getPlayerNumber()] = 2;
        return s;
    }
    static bool pontoonShown(shipyard* s) {
        oxCNode* p = s->findPontoon();
        return p && !p->getOption(OX_NODE_HIDDEN);
    }
};

TEST_F(shipyards, AShipyardFloatsAtTheWaterHeightAndDrawsAboveTheWater) {
    shipyard* s = yard(human);
    EXPECT_EQ(s->position.y, engine->getWaterHeight(20.5f, 20.5f));
    ASSERT_NE(s->node, nullptr);
    EXPECT_FALSE(s->node->getOption(OX_NODE_ON_GROUND));
    EXPECT_TRUE(s->node->getOption(OX_NODE_REFLECTED));
    EXPECT_TRUE(s->findPontoon()->getOption(OX_NODE_REFLECTED));
    EXPECT_TRUE(pontoonShown(s));
}

TEST_F(shipyards, APlayersShipyardSinksIntoANeutralWreckWithOneBlastAndStays) {
    shipyard* s = yard(human);
    s->update();
    jxtest::testSob* near = unit(computer, kTank, objpos(23.5f, 0, 20.5f));
    near->centre = near->position;
    near->health = near->maxHealth = 1000.0f;
    const float healthy = near->health;
    const int32_t humanCount = human->getTypeCount(shipyard::kType);
    s->kill(0);
    EXPECT_EQ(s->flags & game_object::kKilledFlag, 0u);
    for (int i = 0; i < 6; ++i)
        theObjectHandler->update();
    // One blast: 100 x (1 - 9 / 100) for a unit 3 away, its first blast only.
    EXPECT_NEAR(near->health, healthy - 91.0f, 0.01f);
    ASSERT_TRUE(isLive(s));
    EXPECT_EQ(s->state, GS_DESTROYED);
    EXPECT_EQ(s->owner, neutral);
    EXPECT_EQ(human->getTypeCount(shipyard::kType), humanCount - 1);
    EXPECT_FALSE(pontoonShown(s));
    // The stand-in that threw the blast is gone; the wreck is the only shipyard left.
    EXPECT_EQ(findLive<shipyard>(), s);
    // A wreck dies no more.
    s->kill(0);
    for (int i = 0; i < 6; ++i)
        theObjectHandler->update();
    EXPECT_NEAR(near->health, healthy - 91.0f, 0.01f);
    EXPECT_TRUE(isLive(s));
}

TEST_F(shipyards, ASoldShipyardSinksWithoutItsBlast) {
    shipyard* s = yard(human);
    s->update();
    jxtest::testSob* near = unit(computer, kTank, objpos(23.5f, 0, 20.5f));
    near->centre = near->position;
    near->health = near->maxHealth = 1000.0f;
    const float healthy = near->health;
    s->kill(3);
    for (int i = 0; i < 6; ++i)
        theObjectHandler->update();
    EXPECT_EQ(near->health, healthy);
    EXPECT_EQ(s->owner, neutral);
}

TEST_F(shipyards, TheWreckIsRebuiltForTheRepairingPlayerAndWorksAtFullHealth) {
    shipyard* s = yard(human);
    s->update();
    s->kill(0);
    for (int i = 0; i < 6; ++i)
        theObjectHandler->update();
    ASSERT_EQ(s->state, GS_DESTROYED);
    // A construction robot of the computer player takes it over and repairs it.
    buildingFrame::passTo(*s, computer);
    s->perPlayer[human->getPlayerNumber()] = 2;
    s->setState(GS_UNDER_SHIPYARD_REPAIR, "test", __LINE__);
    s->health = 0.25f * s->getMaxHealth();
    s->update();
    EXPECT_TRUE(pontoonShown(s));
    EXPECT_FALSE(s->findPontoon()->getOption(OX_NODE_REFLECTED));
    ASSERT_NE(s->constructionEffect, nullptr);
    EXPECT_EQ(s->state, GS_UNDER_SHIPYARD_REPAIR);
    s->health = s->getMaxHealth();
    s->update();
    s->update();
    EXPECT_EQ(s->state, GS_WORK);
    EXPECT_EQ(s->constructionEffect, nullptr);
    EXPECT_EQ(s->owner, computer);
}

TEST_F(shipyards, AShipyardOrderedToBuildWhileNeutralOrWreckedDropsTheOrder) {
    shipyard* s = yard(neutral);
    s->update();
    orderPacket p(ORDER_BUILD);
    p.value = 27;
    s->orders.add(p, 0);
    s->orders.process();
    EXPECT_EQ(s->orders.count, 0);
    EXPECT_NE(s->state, GS_MANUFACTURE);
}

// A shipyard saved at a stage of its life (0 working, 1 a neutral wreck, 2 under repair),
// loaded and updated once.
class savedShipyards : public shipyards {
  protected:
    shipyard* saved(int stage) {
        shipyard* s = yard(human);
        s->update();
        if (stage >= 1) {
            s->kill(0);
            for (int i = 0; i < 6; ++i)
                theObjectHandler->update();
        }
        if (stage == 2) {
            buildingFrame::passTo(*s, human);
            s->setState(GS_UNDER_SHIPYARD_REPAIR, "test", __LINE__);
            s->health = 0.5f * s->getMaxHealth();
            s->update();
        }
        shipyard* loaded = reload<shipyard>();
        if (loaded)
            loaded->update();
        return loaded;
    }
};

TEST_F(savedShipyards, AWorkingShipyardLoadsWorkingWithItsPontoon) {
    shipyard* loaded = saved(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->state, GS_WORK);
    EXPECT_TRUE(pontoonShown(loaded));
}

TEST_F(savedShipyards, AWreckLoadsAsTheNeutralPlayersWreck) {
    shipyard* loaded = saved(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->state, GS_DESTROYED);
    EXPECT_EQ(loaded->owner, cJxGamePlayers::getPlayer(0));
    EXPECT_FALSE(pontoonShown(loaded));
}

TEST_F(savedShipyards, AShipyardUnderRepairShowsItsPontoonAgainAtItsNextUpdate) {
    shipyard* loaded = saved(2);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->state, GS_UNDER_SHIPYARD_REPAIR);
    // Seen by the local player again (its fog comes back with the frame pass).
    loaded->perPlayer[1] = 2;
    loaded->update();
    EXPECT_TRUE(pontoonShown(loaded));
}

} // namespace
