// The armoured personnel carrier: its door on land and when unloading, floating on water (the
// passengers kept from firing, the wake, the bobbing slider, the draught), who may board, the
// entry and exit points, the attack handed to the passengers, its terrain bits and its saved form.
#include "catalogue/objinfo.h"
#include "units/apc.h"
#include "units/tests/unitworld.h"

#include "world/combat.h"
#include "world/door.h"
#include "world/robot.h"

#include "oxslider.h"
#include "oxtrailgenerator.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

using namespace unittest;

constexpr float kPi = 3.14159265358979f;

// The fixture changes terrain by writing straight into the map's cells, so a test can put water
// under a standing carrier and see the effect on the next frame.
class apcs : public unitWorld {
  protected:
    // Cells lie row by row, kSide to a row, so x counts within the row and z picks it.
    void water(int x, int z) { cells[size_t(z) * kSide + size_t(x)] = attributeMap::kWater; }
    void land(int x, int z) { cells[size_t(z) * kSide + size_t(x)] = attributeMap::kLand; }
    // The default place is the middle of cell 20, 20, the one the tests turn into water or land.
    apc* carrier(objpos at = objpos(20.5f, 0, 20.5f)) {
        auto* a = make<apc>(red, apc::kType, at);
        EXPECT_NE(a, nullptr);
        return a;
    }
    // Loads the robot by its handle straight away, without a walk to the door. The robot is made 2
    // to the side on x, and a refused boarding is recorded as a failure here.
    commandObj* boarded(apc* a, int type) {
        commandObj* robot = make(red, type, objpos(a->position.x + 2, 0, a->position.z));
        EXPECT_NE(robot, nullptr);
        EXPECT_TRUE(a->loadPassenger(robot->handleRecord.handle, false));
        return robot;
    }
    // The slider is the root node of the carrier and the model hangs below it as its first child.
    // Null if the root is of another class.
    static oxCSlider* sliderOf(apc* a) { return dynamic_cast<oxCSlider*>(a->getNode()); }
};

TEST_F(apcs, ItIsMadeAsItsClassWithFourPlacesAndItsSliderAboveTheModel) {
    apc* a = carrier();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getCargoLimit(), 4);
    EXPECT_EQ(a->getCargoSpace(), 4);
    EXPECT_EQ(a->getHomeBaseType(), 51);
    EXPECT_FALSE(a->isFloating());
    oxCSlider* s = sliderOf(a);
    ASSERT_NE(s, nullptr);
    // The slider takes its name from the model it carries, with bob_ put in front.
    EXPECT_EQ(std::string(s->getName().getString()),
              std::string("bob_") + s->getFirstChild()->getName().getString());
    EXPECT_NEAR(s->getMaxPos().y, -0.05f, 1e-6f);
    ASSERT_NE(a->hatch, nullptr);
    EXPECT_FALSE(a->hatch->leaves.count == 0);
    ASSERT_NE(a->wake, nullptr);
    EXPECT_TRUE(a->wake->getOption(OX_NODE_HIDDEN));
    // Water added to what it may cross; forbidden ground keeps the structure bit, never water.
    EXPECT_EQ(a->getCanGoOn() & attributeMap::kWater, attributeMap::kWater);
    EXPECT_EQ(a->getCannotGoOn() & attributeMap::kWater, 0u);
    EXPECT_EQ(a->getCannotGoOn() & 0x80000000u, 0x80000000u);
}

TEST_F(apcs, TheDoorOpensStandingWithRoomClosesWhenFullAndOpensToUnload) {
    apc* a = carrier();
    frames(2);
    EXPECT_TRUE(a->hatch->isOpen());
    std::vector<commandObj*> riders;
    // Types 1 to 4 board one each, which uses up the four places and leaves a space of 0.
    for (int i = 0; i < 4; ++i)
        riders.push_back(boarded(a, 1 + i));
    EXPECT_EQ(a->getCargoSpace(), 0);
    frame();
    EXPECT_FALSE(a->hatch->isOpen());
    // Driving shuts it; unloading opens it again.
    a->setState(GS_DRIVE, __FILE__, __LINE__);
    frame();
    EXPECT_FALSE(a->hatch->isOpen());
    a->setState(GS_UNLOAD, __FILE__, __LINE__);
    frame();
    EXPECT_TRUE(a->hatch->isOpen());
}

TEST_F(apcs, OnWaterItFloatsAndItsPassengersHoldFireUntilLand) {
    // Set before the first frame, since the floating height checked below is worked out from it.
    engine->waterHeight = 1.5f;
    apc* a = carrier();
    commandObj* robot = boarded(a, 1);
    commandObj* enemy = make(blue, 1, objpos(25, 0, 25));
    ASSERT_NE(enemy, nullptr);
    frame();
    robot->combat->setBothTargets(enemy);
    ASSERT_NE(robot->combat->getAggression() & AGGRESSION_AUTO_TARGET, 0);
    // The repeated water step shows that floating holds over a further frame and is not undone or
    // toggled. The land step and the return to water cover the change in both directions.
    const struct {
        const char* where;
        bool wet;
    } steps[] = {{"water", true}, {"water still", true}, {"land", false}, {"water again", true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.where);
        if (s.wet)
            water(20, 20);
        else
            land(20, 20);
        // Given anew in every step, because going afloat takes the passenger's target away.
        robot->combat->setBothTargets(enemy);
        frame();
        EXPECT_EQ(a->isFloating(), s.wet);
        EXPECT_EQ(a->wake->getOption(OX_NODE_HIDDEN), !s.wet);
        EXPECT_EQ(sliderOf(a)->getMode(), s.wet ? oxANIMATOR_PINGPONG : oxANIMATOR_ORIGIN);
        EXPECT_EQ(a->getNode()->getOption(OX_NODE_ALIGN_TO_GROUND), !s.wet);
        EXPECT_EQ((robot->combat->getAggression() & AGGRESSION_AUTO_TARGET) != 0, !s.wet);
        // With the water at 1.5 the node has to sit at 1.27.
        if (s.wet) {
            // 0.23 below the water level (the test map's ground is at 0).
            EXPECT_NEAR(a->getNode()->getAltitude(), 1.5f - 0.23f, 1e-5f);
        } else {
            EXPECT_EQ(a->getNode()->getAltitude(), 0.0f);
        }
    }
    // Entering water stopped the attack at once; the target set on land afterwards held.
    land(20, 20);
    frame();
    // The target is set while still on land, so the single frame on water is what clears it.
    robot->combat->setBothTargets(enemy);
    water(20, 20);
    frame();
    EXPECT_EQ(robot->combat->getTarget(), nullptr);
    // Afloat a shut door stays shut even with room.
    a->hatch->close(a);
    // One robot is aboard, so three of the four places are free, and on land that would open the
    // door.
    frame();
    EXPECT_FALSE(a->hatch->isOpen());
}

TEST_F(apcs, WhoMayBoard) {
    apc* a = carrier();
    commandObj* robot = make(red, 1, objpos(30, 0, 30));
    commandObj* tank = make(red, 10, objpos(34, 0, 30));
    ASSERT_NE(robot, nullptr);
    ASSERT_NE(tank, nullptr);
    // A hero index of -1 means no hero. With hero 2 on the carrier, heroes 0 and 12 are taken and
    // 13 is not, which pins the upper end of the accepted range. The hero 3 case shows that
    // floating refuses even a hero.
    const struct {
        const char* what;
        commandObj* unit;
        int32_t carrierHero, unitHero;
        bool afloat, takes;
    } cases[] = {
        {"no unit", nullptr, -1, -1, false, false},
        {"a robot", robot, -1, -1, false, true},
        {"a robot, afloat", robot, -1, -1, true, false},
        {"a tank", tank, -1, -1, false, false},
        {"a robot, hero apc", robot, 2, -1, false, false},
        {"hero 0, hero apc", robot, 2, 0, false, true},
        {"hero 12, hero apc", robot, 2, 12, false, true},
        {"hero 13, hero apc", robot, 2, 13, false, false},
        {"hero 3, hero apc afloat", robot, 2, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a->heroIndex = c.carrierHero;
        // Written directly instead of through terrain: canCarry() is asked with no frame in
        // between, so the value set here is the one it sees.
        a->floating = c.afloat;
        // The first case passes a null unit, which canCarry() has to refuse without reading it.
        if (c.unit)
            c.unit->heroIndex = c.unitHero;
        EXPECT_EQ(a->canCarry(c.unit), c.takes);
    }
}

// At heading 0 the carrier faces +z, so the entry lies at 20, 19.7 and the exit at 20, 19.1. At
// heading 90 it faces +x and they lie at 19.7, 20 and 19.1, 20.
TEST_F(apcs, EntryAndExitPointsLieBehindAtAnyHeading) {
    apc* a = carrier(objpos(20, 0, 20));
    for (float heading : {0.0f, 90.0f, 215.0f, 330.0f}) {
        SCOPED_TRACE(heading);
        const float h = heading * kPi / 180.0f;
        a->getNode()->setRotation(OX_AXIS_Y, heading, OX_TRANSFORM_SET);
        const objpos& in = a->getEntryPoint();
        // The entry has to be checked before the exit is asked for: both calls return a reference
        // to the same point, and the second overwrites the first.
        EXPECT_NEAR(in.x, 20.0f - std::sin(h) * 0.3f, 1e-4f);
        EXPECT_NEAR(in.z, 20.0f - std::cos(h) * 0.3f, 1e-4f);
        const objpos& out = a->getExitPointFor(nullptr);
        EXPECT_NEAR(out.x, 20.0f - std::sin(h) * 0.9f, 1e-4f);
        EXPECT_NEAR(out.z, 20.0f - std::cos(h) * 0.9f, 1e-4f);
        EXPECT_EQ(&in, &out);
    }
}

TEST_F(apcs, AnAttackOrderIsHandedToThePassengersThatCanHitAndDroppedWithItsTarget) {
    apc* a = carrier();
    commandObj* robot = boarded(a, 1);
    commandObj* enemy = make(blue, 1, objpos(26, 0, 20));
    ASSERT_NE(enemy, nullptr);
    // A premise of the test: without a weapon for this pairing the passenger could not take the
    // target, and the checks below would say nothing about handing it over.
    ASSERT_NE(selectWeaponIndex(1, 1), -1);
    frame();
    // The order holds the enemy's handle, not a pointer, so it can stay queued after the enemy is
    // deleted.
    orderPacket attack(ORDER_ATTACK_NME, enemy->handleRecord.handle);
    a->orders.add(attack, 0);
    a->attack();
    EXPECT_EQ(robot->combat->getTarget(), enemy);
    EXPECT_EQ(robot->combat->getOrderedTarget(), enemy);
    EXPECT_NE(a->orders.head, nullptr);
    // The target gone: the order goes and the apc stands.
    robot->combat->clearAllTargets();
    theObjectHandler->deleteObject(enemy);
    a->attack();
    EXPECT_EQ(a->orders.head, nullptr);
    // attack() was called outside a frame, so the new state is still pending here and state itself
    // has not changed yet.
    EXPECT_EQ(a->pendingState, GS_STAND);
    // No order at all: it stands too.
    a->setState(GS_ATTACK, __FILE__, __LINE__);
    // Here the state goes through whole frames instead of a direct call, so the check below reads
    // state and not pendingState.
    frames(2);
    EXPECT_EQ(a->state, GS_STAND);
}

TEST_F(apcs, AtTheEndOfAnAttackOrdersRouteItAttacks) {
    apc* a = carrier();
    commandObj* enemy = make(blue, 1, objpos(26, 0, 20));
    orderPacket attack(ORDER_ATTACK_NME, enemy->handleRecord.handle);
    a->orders.add(attack, 0);
    // The end of the route is reported by hand, so no path has to be driven. True comes back and
    // the attack is only pending.
    EXPECT_TRUE(a->onPathEnd());
    EXPECT_EQ(a->pendingState, GS_ATTACK);
}

class apcArchive : public archiveWorld {};

// The test runs no frame of its own after the load, so what is checked below has to come from the
// saved data and the restore steps.
TEST_F(apcArchive, AFloatingApcComesBackAfloatWithItsDoor) {
    engine->waterHeight = 1.0f;
    auto* a = make<apc>(red, apc::kType, objpos(20.5f, 0, 20.5f));
    ASSERT_NE(a, nullptr);
    cells[size_t(20) * kSide + 20] = attributeMap::kWater;
    // The carrier notices the water only in a frame, and it has to be afloat before it is saved.
    frame();
    ASSERT_TRUE(a->isFloating());
    a->hatch->open(a);
    const std::vector<unsigned char> bytes = save(a, {neutral, red, blue, green});
    std::string error;
    // The cast gives null both for a failed load and for an object of another class. The error
    // text tells the two apart.
    auto* back = dynamic_cast<apc*>(load(bytes, &error));
    ASSERT_NE(back, nullptr) << error;
    EXPECT_TRUE(back->isFloating());
    ASSERT_NE(back->hatch, nullptr);
    EXPECT_TRUE(back->hatch->isOpen());
    EXPECT_FALSE(back->hatch->leaves.count == 0);
    auto* s = dynamic_cast<oxCSlider*>(back->getNode());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getMode(), oxANIMATOR_PINGPONG);
    ASSERT_NE(back->wake, nullptr);
    EXPECT_FALSE(back->wake->getOption(OX_NODE_HIDDEN));
    EXPECT_NEAR(back->position.x, 20.5f, 1e-4f);
    EXPECT_NEAR(back->position.z, 20.5f, 1e-4f);
}

} // namespace
