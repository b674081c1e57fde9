// The unit information panel over real units and buildings on the shipped tuning values: the
// selection it shows (dead entries dropped, another player's object shown as nothing), the models,
// the name, the second bar by kind of object, the minimised panel, and the pickup drop, which goes
// as an order message and happens only when the message is carried out.
#include "ingame/unitinfo.h"

#include "buildings/powerup.h"
#include "catalogue/objinfo.h"
#include "gui/jxcimage.h"
#include "gui/jxcprogress.h"
#include "gui/jxctext.h"
#include "oxnode.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "shell/fence.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/journal.h"
#include "tests/support/sentorders.h"
#include "units/tests/unitworld.h"
#include "world/cargovehicle.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using jxtest::fieldAt;
using jxtest::sentOrder;
using jxtest::takeSentOrders;

// Runs the panel against real units in a test world. Each test makes objects, puts their handles
// in the global selection, calls draw(10) and reads the panel's public fields, since draw
// refreshes them before it paints. Expected values come from the type table, the weapon data or
// the running timer where they can, so a change of tuning does not break them. The click test
// follows an order further: it takes the sent message, checks its bytes, puts it back and
// processes a frame to see the drop happen.
constexpr int kRobot = 1;
constexpr int kLightTank = 11; // cargo size 4
constexpr int kTank = 12;      // cargo size 8
constexpr int kScout = 16;     // cargo size 4
constexpr int kShockVehicle = 18;
constexpr int kTransportHelicopter = 22;

// Fixture with a panel of its own. The selection list is static and outlives each test, so it is
// emptied both before and after, or handles from one test would reach the next.
class unitPanel : public unittest::unitWorld {
  protected:
    void SetUp() override {
        // The world is set up before the panel, whose constructor already reads the game's
        // strings. TearDown goes the other way round, freeing the panel while the world still
        // stands.
        unitWorld::SetUp();
        panel = std::make_unique<unitInfo>(unitInfo::layoutRecord());
        commandObj::selectionList.count = 0;
        (void)takeSentOrders();
    }
    void TearDown() override {
        commandObj::selectionList.count = 0;
        panel.reset();
        unitWorld::TearDown();
    }
    static int32_t handleOf(const commandObj* o) { return o->handleRecord.handle; }
    // Replaces the whole selection and keeps the given order. Order matters, because the panel
    // only ever considers the entry at the head once dead ones are gone.
    void select(std::initializer_list<int32_t> handles) {
        commandObj::selectionList.count = 0;
        for (int32_t h : handles)
            commandObj::selectionList.add(uint32_t(h));
    }
    // An empty string here means the name widget is missing, while a panel showing nothing gives a
    // single space, so the two can be told apart.
    std::string shownName() const { return panel->name ? panel->name->text : ""; }
    // The same lookup nameOf falls back on for an object that is not a hero.
    static std::string typeName(int type) {
        return getString(objectInfoTable[type]->getTextString());
    }
    // The second bar as (value, maximum), or (-1, -1) when it is hidden.
    std::pair<float, float> secondBar() const {
        // The widget's flag has to be tested first: hiding the bar leaves second and secondMaximum
        // at their last values.
        if (!panel->secondBarWidget->shown)
            return {-1.0f, -1.0f};
        return {panel->second, panel->secondMaximum};
    }

    // Owned here and freed in TearDown before the world goes.
    std::unique_ptr<unitInfo> panel;
};

// Two kinds of dead handle stand ahead of the tank: one whose object was deleted and one that was
// never given out. Both fail the handle lookup, so three entries shrink to one.
TEST_F(unitPanel, TheFirstLiveSelectedObjectIsShownAndTheDeadAheadOfItLeaveTheSelection) {
    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* gone = make(red, kRobot, objpos(12.5f, 0, 12.5f));
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(gone, nullptr);
    // Read before the deletion, so that the object is not touched afterwards.
    const int32_t goneHandle = handleOf(gone);
    theObjectHandler->deleteObject(gone);
    select({goneHandle, 987654, handleOf(tank)});
    panel->draw(10);
    EXPECT_EQ(panel->shownHandle, handleOf(tank));
    ASSERT_EQ(commandObj::selectionList.count, 1);
    EXPECT_EQ(int32_t(commandObj::selectionList[0]), handleOf(tank));
    EXPECT_EQ(shownName(), typeName(kTank));
    EXPECT_TRUE(panel->healthBar->shown);
    EXPECT_TRUE(panel->healthIcon->shown);
    EXPECT_EQ(panel->health, tank->health);
    EXPECT_EQ(panel->healthMaximum, tank->getMaxHealth());
    EXPECT_GT(panel->healthMaximum, 0.0f);
    // The big model is the one the unit's scene node carries.
    EXPECT_EQ(panel->modelView->modelType, unitInfo::modelNumberOf(tank));
    EXPECT_EQ(panel->modelView->modelType, kTank);
}

// Only dead entries are skipped. A live enemy at the head stays there and blanks the panel, even
// though the player's own tank is next in the list. The first draw shows the own tank, so the
// second proves that old contents are cleared.
TEST_F(unitPanel, AnotherPlayersObjectAtTheHeadShowsAnEmptyPanel) {
    commandObj* own = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* enemy = make(blue, kTank, objpos(40.5f, 0, 10.5f));
    select({handleOf(own)});
    panel->draw(10);
    ASSERT_EQ(panel->shownHandle, handleOf(own));
    select({handleOf(enemy), handleOf(own)});
    panel->draw(10);
    EXPECT_EQ(panel->shownHandle, 0);
    EXPECT_EQ(shownName(), " ");
    for (jxComponant* w : std::initializer_list<jxComponant*>{
             panel->healthBar, panel->secondBarWidget, panel->healthIcon, panel->secondIcon})
        EXPECT_FALSE(w->shown);
    EXPECT_EQ(panel->modelView->modelType, 0);
    EXPECT_EQ(panel->smallModel->modelType, 0);
}

// Walks the branches of fillSecondBar that need no timer and no passengers. The shock vehicle is
// caught by its type before its weapon is looked at, giving 0 of 50, and the empty helicopter
// falls through every branch to a hidden bar.
TEST_F(unitPanel, TheSecondBarShowsAmmunitionChargeOrNothingByObject) {
    struct Case {
        const char* name;
        int type;
        int ammunition; // given to the current weapon; -2 leaves it as made
        float value;    // -1 hidden
        float maximum;
    };
    // This tank only supplies the expected maximum, read from the weapon data for its current
    // weapon; it is never selected.
    commandObj* probe = make(red, kTank, objpos(30.5f, 0, 30.5f));
    ASSERT_NE(probe->combat, nullptr);
    ASSERT_NE(probe->combat->getWeaponType(), 0);
    const float tankShots = float(
        objectInfo::getNumShotsOf(probe->combat->getWeaponType(), probe->combat->currentWeapon()));
    const Case cases[] = {
        {"unlimited ammunition is a full bar", kTank, -1, 1.0f, 1.0f},
        {"three shots left, of what the weapon holds", kTank, 3, 3.0f, tankShots},
        {"a shock vehicle", kShockVehicle, -2, 0.0f, 50.0f},
        {"an empty transport helicopter", kTransportHelicopter, -2, -1.0f, -1.0f},
    };
    // Earlier units stay in the world, so each case is placed 4 further along.
    float y = 10.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commandObj* o = make(red, c.type, objpos(10.5f, 0, y));
        y += 4.0f;
        ASSERT_NE(o, nullptr);
        if (c.ammunition != -2)
            o->ammo[o->combat->currentWeapon()] = c.ammunition;
        select({handleOf(o)});
        panel->draw(10);
        EXPECT_EQ(secondBar(), std::make_pair(c.value, c.maximum));
        // The icon must follow the bar: shown for a value of 0, hidden for the -1 that stands for
        // no bar.
        EXPECT_EQ(panel->secondIcon->shown, c.value >= 0.0f);
    }
}

// Robots take 1, small vehicles 4 and large ones 8 of a room of 8. A light tank and two robots
// give 4 + 1 + 1 = 6 of 8, while two small vehicles or one large one switch to the full bar, 1 of
// 1.
TEST_F(unitPanel, ATransportHelicopterCountsItsPassengersByTheRoomTheyTake) {
    struct Case {
        const char* name;
        std::vector<int> passengers;
        float value;
        float maximum;
    };
    const Case cases[] = {
        {"one robot", {kRobot}, 1.0f, 8.0f},
        {"a small vehicle and two robots", {kLightTank, kRobot, kRobot}, 6.0f, 8.0f},
        {"two small vehicles fill it", {kLightTank, kScout}, 1.0f, 1.0f},
        {"a large vehicle fills it", {kTank}, 1.0f, 1.0f},
    };
    float y = 10.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* helicopter =
            dynamic_cast<cargoVehicle*>(make(red, kTransportHelicopter, objpos(10.5f, 0, y)));
        ASSERT_NE(helicopter, nullptr);
        for (int type : c.passengers) {
            commandObj* p = make(red, type, objpos(14.5f, 0, y));
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(helicopter->loadPassenger(handleOf(p), false)) << type;
        }
        // Advanced only after loading, because the passengers are placed at the same y as their
        // helicopter.
        y += 6.0f;
        select({handleOf(helicopter)});
        panel->draw(10);
        EXPECT_EQ(secondBar(), std::make_pair(c.value, c.maximum));
    }
}

// Covers the factory before and during manufacture. The small model depends on the timer's kind
// and product, the bar on what the timer has left.
TEST_F(unitPanel, AFactoryShowsItsBuildProgressAndWhatItMakes) {
    commandObj* factory = make(red, unittest::kFactory, objpos(20.5f, 0, 20.5f));
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(factory->timer, nullptr);
    select({handleOf(factory)});
    panel->draw(10);
    EXPECT_EQ(panel->smallModel->modelType, 0) << "a factory making nothing shows no small model";
    EXPECT_FALSE(panel->secondBarWidget->shown);

    factory->timer->start(commandObjTimer::kManufacture, kTank, 0, 0);
    // The game clock is moved on and the timer ticked by hand, so that part of the build is done
    // when the panel is drawn.
    jxtest::stepGameClock(30);
    factory->timer->tick(true, 0, 0);
    panel->draw(10);
    EXPECT_EQ(panel->smallModel->modelType, kTank);
    // Both figures are read from the timer itself, so the check holds whatever the build time of a
    // tank is.
    const float full = float(factory->timer->getDuration(true));
    const float left = float(factory->timer->getRemaining());
    ASSERT_GT(full, 0.0f);
    EXPECT_EQ(secondBar(), std::make_pair(full - left, full)) << "the part done of the whole";
    EXPECT_EQ(panel->secondIcon->texture, 8) << "the build timer's icon";
}

// The open pass is the control: it proves that layer 11 does receive shapes, so finding none in
// the minimised pass means something.
TEST_F(unitPanel, AMinimisedPanelDrawsNothingButStillCleansTheSelection) {
    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "open");
        // draw stops early only when minimiseShown is set as well as minimised, so setting the
        // second alone would not be enough.
        panel->enableMinimise(true);
        panel->setMinimised(minimised);
        select({987654, handleOf(tank)});
        // Cleared so that shapes left by the open pass cannot be taken for this one's. The widgets
        // draw one layer above the panel's 10, hence 11 below.
        fence::clear();
        panel->draw(10);
        EXPECT_EQ(commandObj::selectionList.count, 1);
        EXPECT_EQ(fence::getLayerShapes(11) != nullptr, !minimised);
    }
}

// Guards the difference between smallModelOf, which reads just the pickup's own node, and
// modelNumberOf, which falls back on the first child.
TEST_F(unitPanel, ACarriedPickupShowsTheModelItsOwnNodeCarriesWithoutLookingAtItsChildren) {
    struct Case {
        const char* name;
        int type;
        bool emptyRoot; // the pickup's node made to hold no model number
        int32_t shown;
    };
    const Case cases[] = {
        {"a mission object", 71, false, 71},
        {"a pickup", 150, false, 150},
        {"a node holding none shows none, whatever its children hold", 150, true, 0},
    };
    float x = 10.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commandObj* robot = make(red, kRobot, objpos(x, 0, 10.5f));
        x += 4.0f;
        ASSERT_NE(robot, nullptr);
        auto* pickup = new powerup(robot->position, c.type, nullptr);
        oxCNode* node = pickup->getNode();
        ASSERT_NE(node, nullptr) << "the test world gives pickups their scene nodes";
        ASSERT_NE(node->getFirstChild(), nullptr);
        if (c.emptyRoot) {
            // The child gets 150 while its parent gets 0. A fallback to children would show 150;
            // the expected answer is 0.
            node->getFirstChild()->setData(uintptr_t(c.type), 1);
            node->setData(0, 1);
        }
        robot->carriedPowerup = pickup;
        select({handleOf(robot)});
        panel->draw(10);
        EXPECT_EQ(panel->smallModel->modelType, c.shown);
        EXPECT_EQ(panel->modelView->modelType, kRobot) << "the big model is still the carrier";
        // Dropped, the carrier shows no small model.
        robot->carriedPowerup = nullptr;
        panel->draw(10);
        EXPECT_EQ(panel->smallModel->modelType, 0);
    }
}

// Separates sending from acting: the click alone must leave the unit unchanged until the order is
// processed.
TEST_F(unitPanel, AClickOnTheSmallModelSendsOneDropOrderThatActsWhenCarriedOut) {
    commandObj* robot = make(red, kRobot, objpos(10.5f, 0, 10.5f));
    commandObj* empty = make(red, kRobot, objpos(12.5f, 0, 10.5f));
    ASSERT_NE(robot, nullptr);
    auto* pickup = new powerup(robot->position, 71, nullptr);
    robot->carriedPowerup = pickup;
    jxComponant* small = panel->smallModel;

    // Nothing shown: a press takes no focus, a release sends nothing.
    panel->draw(10);
    // With shownHandle at 0 there is no unit to act for, so both halves of the click are ignored.
    panel->command(jxcMenu::kPress, small, 0, 1);
    EXPECT_FALSE(small->pointerFocus);
    panel->command(jxcMenu::kRelease, small, 0, 1);
    EXPECT_TRUE(takeSentOrders().empty());

    // Without a pickup nothing is sent either.
    select({handleOf(empty)});
    panel->draw(10);
    panel->command(jxcMenu::kRelease, small, 0, 1);
    EXPECT_TRUE(takeSentOrders().empty());

    select({handleOf(robot)});
    panel->draw(10);
    panel->command(jxcMenu::kPress, small, 0, 1);
    panel->command(jxcMenu::kRelease, small, 0, 1);
    // Only the release sends, so a press and a release together make one message.
    std::vector<sentOrder> sent = takeSentOrders();
    ASSERT_EQ(sent.size(), 1u);
    // The message kind is the byte at 32; the order is a four-byte field at 35, which puts the
    // handle at 39.
    EXPECT_EQ(sent[0][32], OM_O);
    EXPECT_EQ(fieldAt<int32_t>(sent[0], 35), ORDER_DROP_PICKUP);
    EXPECT_EQ(fieldAt<int32_t>(sent[0], 39), handleOf(robot));
    // Sent, not yet carried out: the unit still carries it.
    EXPECT_EQ(robot->carriedPowerup, pickup);
    EXPECT_TRUE(pickup->isAvailable());
    // Taking the orders removed them from the outgoing side, so they are put back for processFrame
    // to find.
    jxtest::putBackSentOrders(sent);
    jxtest::clearJournal();
    theJx.orders.processFrame();
    EXPECT_EQ(robot->carriedPowerup, nullptr);
    // Down on the ground: its re-pickup delay runs.
    EXPECT_FALSE(pickup->isAvailable());
    EXPECT_EQ(robot->orders.countOrders(ORDER_DROP_PICKUP, 0), 0) << "the drop is never queued";
}

} // namespace
