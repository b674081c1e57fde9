// Repairs by construction robots on the shipped values: the one repair tick (who pays, whose work
// time, the fire cooled a tenth a paid tick, the overshoot given back, the degenerate records),
// the repair state's stops, what a robot may repair, auto repair with its limits of 10, 3 and 1
// and its Command Centre first, a poor owner's robots, and the repair-order counts.
#include "units/const_rob.h"
#include "units/htank.h"
#include "units/tests/unitworld.h"

#include "buildings/objburn.h"
#include "catalogue/tuningvalues.h"

#include <algorithm>
#include <map>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// Fixture that works out the expected share and price of a repair tick from the catalogue record
// and the tuning values, so the tests hold repairStep to the formula and not to fixed numbers.
class repairs : public unitWorld {
  protected:
    constRob* robot(player* owner, objpos at) {
        auto* r = make<constRob>(owner, constRob::kType, at);
        r->update();
        return r;
    }
    // A frame's work for every player: the budget the live-object list settles.
    void budget(float ms) {
        // The neutral player needs a budget too, because a repair runs on the work time of the
        // target's owner, and a bridge belongs to neutral.
        for (player* p : {neutral, red, green, blue})
            p->workBudget = ms;
    }
    // The repair's share of a frame of ms for the target: f = ms / T.
    static double share(commandObj* target, double ms) {
        // T is the time of a full repair from nothing to the maximum, in milliseconds. With a
        // material cost of 600 and a rate of 300 a minute, T is 120000, so a frame of 40 ms
        // repairs 1/3000 of the maximum. Holding the cost as a double keeps the division
        // fractional.
        const double material = target->info->getMaterialCost();
        return ms / (material / repairCreditsPerMinute * 60000.0);
    }
    // The price of a whole repair, from no health to the maximum; a tick is charged this times its
    // share f. At 50 percent, a material cost of 600 gives 300 credits.
    static double cost(commandObj* target) {
        return target->info->getMaterialCost() * repairCostPercent / 100.0;
    }
};

// With a null repairer the target pays for itself: one tick must take cost x f from its owner and
// add maximum x f to its health. The demand it leaves is the price of one millisecond of work,
// cost / T.
TEST_F(repairs, WithoutARepairerTheTargetsOwnerPaysAtItsOwnWorkTime) {
    auto* tank = make<htank>(red, 10, objpos(20, 0, 20));
    budget(40.0f);
    tank->health = tank->getMaxHealth() * 0.5f;
    // An odd heading is set beforehand so that the check below shows that a repair without a robot
    // leaves the target's facing alone.
    tank->getNode()->setRotation(oxCVector3d(0, 33, 0), OX_TRANSFORM_SET);
    const float credits = red->credits.amount, health = tank->health;
    repairStep(tank, nullptr);
    const double f = share(tank, 40.0);
    EXPECT_NEAR(red->credits.amount, credits - cost(tank) * f, 0.01);
    EXPECT_NEAR(tank->health, health + tank->getMaxHealth() * f, 0.01);
    EXPECT_FLOAT_EQ(tank->getHeading(), 33.0f);
    // The demand of a repair not finished asks for the rest of the frame.
    EXPECT_NEAR(red->workDemand,
                cost(tank) / (tank->info->getMaterialCost() / repairCreditsPerMinute * 60000.0),
                1e-6);
}

// Payer and pace come from different players here: red owns the robot and pays, while neutral owns
// the bridge and its work time sets the share.
TEST_F(repairs, ARobotTurnsToItsTargetPaysForItAndWorksAtTheTargetOwnersPace) {
    constRob* r = robot(red, objpos(10, 0, 10));
    commandObj* bridge = make(neutral, kBridge, objpos(14, 0, 10));
    bridge->health = bridge->getMaxHealth() * 0.5f;
    budget(0.0f);
    // The two budgets differ so that the result tells which one was used: the expected share is
    // worked out from 20 ms, and a repair paced by red's 66 ms would heal and charge more than
    // three times as much.
    neutral->workBudget = 20.0f;
    red->workBudget = 66.0f;
    const float credits = red->credits.amount, neutralCredits = neutral->credits.amount;
    const float health = bridge->health;
    repairStep(bridge, r);
    EXPECT_NEAR(r->getHeading(), direction::headingBetween(r->position, bridge->position), 0.01);
    const double f = share(bridge, 20.0);
    EXPECT_NEAR(red->credits.amount, credits - cost(bridge) * f, 0.01);
    EXPECT_EQ(neutral->credits.amount, neutralCredits);
    EXPECT_NEAR(bridge->health, health + bridge->getMaxHealth() * f, 0.01);
    // No work time for the target's owner this frame: nothing at all.
    neutral->workBudget = 0.0f;
    const float still = bridge->health;
    repairStep(bridge, r);
    EXPECT_EQ(bridge->health, still);
}

// With no credits neither health nor account may change, yet the demand must still be raised, so
// that the owner's need for work is seen although nothing was paid.
TEST_F(repairs, AnEmptyAccountPaysNothingAndOnlyAsks) {
    auto* tank = make<htank>(red, 10, objpos(20, 0, 20));
    budget(40.0f);
    tank->health = tank->getMaxHealth() * 0.5f;
    red->credits.amount = 0.0f;
    const float health = tank->health;
    repairStep(tank, nullptr);
    EXPECT_EQ(tank->health, health);
    EXPECT_EQ(red->credits.amount, 0.0f);
    EXPECT_GT(red->workDemand, 0.0f);
}

TEST_F(repairs, ARepairPastTheMaximumStopsThereAndGivesTheExcessBack) {
    auto* tank = make<htank>(red, 10, objpos(20, 0, 20));
    budget(66.0f);
    const double maximum = tank->getMaxHealth();
    // The share a full tick would repair. The missing health is set to a quarter of it, so the
    // tick is sure to overshoot by three quarters.
    const double f = share(tank, 66.0);
    // A quarter of a tick's health is still missing.
    tank->health = float(maximum - maximum * f * 0.25);
    // Read back from the field because health is a float: the rounding of the stored value then
    // enters the expected excess as well.
    const double before = double(tank->health);
    const float credits = red->credits.amount;
    repairStep(tank, nullptr);
    EXPECT_FLOAT_EQ(tank->health, float(maximum));
    const double excess = before + maximum * f - maximum;
    // The full tick is charged first and the excess is refunded at the same price per point of
    // health. The excess is 0.75 x maximum x f, so 0.75 x cost x f comes back and a quarter of the
    // tick's price remains, as the second check on the charge confirms.
    const double charged = cost(tank) * f - excess * cost(tank) / maximum;
    EXPECT_NEAR(red->credits.amount, credits - charged, 0.01);
    EXPECT_NEAR(charged, cost(tank) * f * 0.25, 0.01);
    // A finished repair leaves no demand behind, unlike the unfinished one in the first test.
    EXPECT_EQ(red->workDemand, 0.0f);
}

TEST_F(repairs, ABurningTargetIsCooledATenthAPaidTickUntilTheFireIsOut) {
    auto* tank = make<htank>(red, 10, objpos(20, 0, 20));
    budget(40.0f);
    tank->setOnFire(1);
    ASSERT_NE(tank->burn, nullptr);
    ASSERT_TRUE(tank->burn->isBurning());
    constRob* r = robot(red, objpos(18.5f, 0, 20));
    commandObj* target = tank;
    // At full health a burning unit still needs the robot.
    EXPECT_TRUE(r->canRepair(&target));
    const float heat = tank->burn->getIntensity();
    repairStep(tank, r);
    EXPECT_NEAR(tank->burn->getIntensity(), heat * 0.9f, 1e-4f);
    // Starts at 1 because the tick checked just above already cooled the fire once. The bound of
    // 500 ends the loop if the fire never goes out.
    int ticks = 1;
    while (tank->burn->isBurning() && ticks < 500) {
        repairStep(tank, r);
        ++ticks;
    }
    // The tick count is the smallest n with heat x 0.9^n below 0.001. For a heat of 1 that is
    // ln(0.001) / ln(0.9) = 65.6, rounded up to 66.
    EXPECT_FALSE(tank->burn->isBurning());
    // 0.9^n of the fire's intensity falls below 0.001.
    EXPECT_EQ(ticks, int(std::ceil(std::log(0.001 / heat) / std::log(0.9))));
    EXPECT_FALSE(r->canRepair(&target));
}

// Each case puts a zero or negative value into the formula for f, where a plain division would
// give an infinite, undefined or negative share. The step must then either fill the health for
// nothing or leave it alone, and never charge.
TEST_F(repairs, DegenerateRecordsRepairAtOnceOrNotAtAll) {
    auto* tank = make<htank>(red, 10, objpos(20, 0, 20));
    budget(40.0f);
    objectInfo* record = tank->info;
    const float material = record->getMaterialCost();
    const int32_t rate = repairCreditsPerMinute;
    struct Case {
        const char* what;
        float material;
        int32_t rate;
        float maximum;
        bool full, untouched;
    } cases[] = {{"no material cost: full at once, free", 0.0f, rate, 300.0f, true, false},
                 {"a rate of 0", material, 0, 300.0f, false, true},
                 {"a negative rate", material, -5, 300.0f, false, true},
                 {"no maximum health", material, rate, 0.0f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record->setMaterialCost(c.material);
        repairCreditsPerMinute = c.rate;
        tank->maxHealth = c.maximum;
        // Half of the case's own maximum, so the case without a maximum starts at 0 health, where
        // a ratio of health to maximum would be 0 / 0. The finite check below would catch the
        // resulting NaN.
        tank->health = c.maximum * 0.5f;
        const float credits = red->credits.amount, health = tank->health;
        repairStep(tank, nullptr);
        EXPECT_EQ(red->credits.amount, credits);
        EXPECT_TRUE(std::isfinite(tank->health));
        if (c.full)
            EXPECT_EQ(tank->health, c.maximum);
        if (c.untouched)
            EXPECT_EQ(tank->health, health);
    }
    // The record and the global rate are changed in place, so both are put back. The loop uses
    // only EXPECT checks, which do not leave the function on failure, so these lines are still
    // reached.
    record->setMaterialCost(material);
    repairCreditsPerMinute = rate;
}

TEST_F(repairs, WhatARobotMayRepair) {
    constRob* r = robot(red, objpos(10, 0, 10));
    // canRepair takes the address of a pointer. The lambda hands it its own parameter, so the
    // variables of the test stay as they are whatever is done through that address.
    const auto may = [r](commandObj* o) { return r->canRepair(&o); };
    auto* own = make<htank>(red, 10, objpos(14, 0, 10));
    auto* ally = make<htank>(green, 10, objpos(14, 0, 14));
    auto* enemy = make<htank>(blue, 10, objpos(40, 0, 10));
    commandObj* neutralUnit = make(neutral, 10, objpos(14, 0, 18));
    commandObj* building = make(red, kRadar, objpos(20, 0, 20));
    commandObj* shipyard = make(red, kShipyard, objpos(20, 0, 40));
    commandObj* foreignShipyard = make(red, kShipyard, objpos(44, 0, 40));
    // The casts give the list a single element type; htank and commandObj pointers mixed in one
    // braced list would not compile here.
    for (commandObj* o : {static_cast<commandObj*>(own), static_cast<commandObj*>(ally),
                          static_cast<commandObj*>(enemy), neutralUnit, building})
        o->health = o->maxHealth * 0.5f;
    EXPECT_FALSE(r->canRepair(nullptr));
    EXPECT_FALSE(may(r));
    EXPECT_TRUE(may(own));
    EXPECT_TRUE(may(ally));
    EXPECT_FALSE(may(enemy));
    EXPECT_FALSE(may(neutralUnit));
    EXPECT_TRUE(may(building));
    own->health = own->maxHealth;
    EXPECT_FALSE(may(own));
    // Another builder's shell is helped, the robot's own one is built.
    building->state = GS_BUILD;
    // Full health rules out damage as the reason, so the building can be accepted only for its
    // build state.
    building->health = building->maxHealth;
    EXPECT_TRUE(may(building));
    r->buildTarget = building->handleRecord.handle;
    EXPECT_FALSE(may(building));
    r->buildTarget = 0;
    // A destroyed Shipyard only in the robot's owner's land.
    shipyard->state = foreignShipyard->state = GS_DESTROYED;
    // Both Shipyards belong to red and are equally destroyed; only their place differs, so the
    // land must decide.
    shipyard->health = foreignShipyard->health = 0.0f;
    EXPECT_TRUE(may(shipyard));
    EXPECT_FALSE(may(foreignShipyard));
}

// Each change is made to a repair already running, and repair() is then called directly, so no
// frame comes between the change and the stop. Stopping means two things: GS_STAND is pending and
// the order is gone from the queue.
TEST_F(repairs, TheRepairStopsWhenTheTargetMovesLeavesOrBelongsToAnother) {
    const struct {
        const char* what;
        std::function<void(commandObj*)> change;
    } changes[] = {
        {"it drives", [](commandObj* t) { t->state = GS_DRIVE; }},
        {"it will walk", [](commandObj* t) { t->pendingState = GS_WAIT_FOR_PATH; }},
        {"it is far", [](commandObj* t) { t->position.x += 4.0f; }},
        {"it changed owner", [this](commandObj* t) { t->owner = green; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        constRob* r = robot(red, objpos(10, 0, 10));
        auto* tank = make<htank>(red, 10, objpos(11.5f, 0, 10));
        tank->health = tank->maxHealth * 0.5f;
        r->orders.add(orderPacket(ORDER_REPAIR, tank->handleRecord.handle), 0);
        frame();
        frame();
        ASSERT_EQ(r->state, GS_MANUFACTURE_REPAIR);
        c.change(tank);
        r->repair();
        EXPECT_EQ(r->pendingState, GS_STAND);
        EXPECT_EQ(r->orders.head, nullptr);
        // The last case wrote the owner field directly, so the tank is given back to red before it
        // is deleted.
        tank->owner = red;
        theObjectHandler->deleteObject(r);
        theObjectHandler->deleteObject(tank);
    }
    // An ally's building passes the test, but its repair stops at once.
    constRob* r = robot(red, objpos(10, 0, 10));
    // Beside the robot, which stands off its footprint (x 11.2 to 16.8).
    commandObj* house = make(green, kRadar, objpos(14, 0, 10));
    house->health = house->maxHealth * 0.5f;
    commandObj* target = house;
    EXPECT_TRUE(r->canRepair(&target));
    r->orders.add(orderPacket(ORDER_REPAIR, house->handleRecord.handle), 0);
    // The loop above finds the robot in the repair state after two frames; the third leaves time
    // for the repair to stop again.
    frame();
    frame();
    frame();
    EXPECT_NE(r->state, GS_MANUFACTURE_REPAIR);
    EXPECT_EQ(r->orders.head, nullptr);
}

TEST_F(repairs, AutoRepairTakesTenForTheCentreThreeForABuildingOneForAUnit) {
    const struct {
        const char* what;
        int32_t type;
        int limit;
    } cases[] = {{"a Command Centre", kCommandCentre, 10},
                 {"another building", kRadar, 3},
                 {"a unit", 10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        commandObj* target = make(red, c.type, objpos(20, 0, 20));
        target->health = target->maxHealth * 0.5f;
        // Twelve robots within their sight of it (8 on the shipped values).
        std::vector<constRob*> robots;
        // Four columns and three rows, 1.2 apart. The farthest robot, at (15, 15), is about 7.1
        // from the target at (20, 20), so sight does not limit the number sent.
        for (int i = 0; i < 12; ++i)
            robots.push_back(
                robot(red, objpos(15.0f + float(i % 4) * 1.2f, 0, 15.0f + float(i / 4) * 1.2f)));
        // The next check is due at once.
        for (constRob* r : robots)
            r->lastIdleCheck = int32_t(gameClock.getTime()) - constRob::kRepairCheckInterval;
        // The robots are asked one after another with no frame between, so each finds the count
        // left by those before it. With twelve robots and a limit of at most 10, some must be
        // refused.
        for (constRob* r : robots)
            r->idleUpdate();
        int sent = 0;
        for (constRob* r : robots)
            if (r->orders.head && r->orders.head->packet.type == ORDER_REPAIR_BUILDING &&
                r->orders.head->packet.getInt(0) == target->handleRecord.handle)
                ++sent;
        EXPECT_EQ(sent, c.limit);
        EXPECT_EQ(target->repairersSent, c.limit);
        // Another check within three seconds does nothing.
        constRob* idle = robots.back();
        // The last robot asked is one of those refused, since the limit was reached before its
        // turn.
        ASSERT_EQ(idle->orders.head, nullptr);
        // Clearing the count opens the target to another repairer while it is still damaged, so
        // only the interval since the last check can hold the robot back.
        target->repairersSent = 0;
        idle->idleUpdate();
        EXPECT_EQ(idle->orders.head, nullptr);
        for (constRob* r : robots) {
            r->orders.clear();
            theObjectHandler->deleteObject(r);
        }
        // Sound again, it is no candidate of the next case.
        target->health = target->maxHealth;
        // The count was zeroed above while orders were still queued, so it is set again after they
        // are cleared and the next case starts from a known value.
        target->repairersSent = 0;
    }
}

TEST_F(repairs, AutoRepairPrefersTheCentreThenTheWeakestAndAPoorOwnerOnlyTheCentre) {
    // All within the robot's sight (8 on the shipped values).
    commandObj* centre = make(red, kCommandCentre, objpos(19, 0, 18));
    // Both tanks are about 2.8 from the robot at (14, 14), so distance cannot decide between them
    // and only their health does. The Command Centre is farther away, at about 6.4.
    auto* weak = make<htank>(red, 10, objpos(16, 0, 12));
    auto* weaker = make<htank>(red, 10, objpos(16, 0, 16));
    weak->health = weak->maxHealth * 0.6f;
    weaker->health = weaker->maxHealth * 0.3f;
    // Returns the handle of the target a fresh robot picks, or 0 if it takes no repair order. The
    // centre is damaged only to 0.9, far less than the tanks, so picking it shows that its rank
    // goes before the degree of damage.
    const auto firstChoice = [&](bool damagedCentre, float credits) {
        centre->health = centre->maxHealth * (damagedCentre ? 0.9f : 1.0f);
        red->credits.amount = credits;
        constRob* r = robot(red, objpos(14, 0, 14));
        r->lastIdleCheck = int32_t(gameClock.getTime()) - constRob::kRepairCheckInterval;
        r->idleUpdate();
        const int32_t chosen =
            r->orders.head && r->orders.head->packet.type == ORDER_REPAIR_BUILDING
                ? r->orders.head->packet.getInt(0)
                : 0;
        // The order is dropped before the next call, because a repairer still counted on a tank
        // would fill its limit of one and change the next choice.
        r->orders.clear();
        theObjectHandler->deleteObject(r);
        return chosen;
    };
    EXPECT_EQ(firstChoice(true, 10000.0f), centre->handleRecord.handle);
    EXPECT_EQ(firstChoice(false, 10000.0f), weaker->handleRecord.handle);
    // A POOR owner (credits enough for POOR, not AVERAGE) repairs only its Command Centre.
    EXPECT_EQ(red->getCreditRating(), RICH);
    // Two damaged tanks are in sight, so the 0 comes from the owner's rating. The rating checks
    // read the credits that the call before them left on the account.
    EXPECT_EQ(firstChoice(false, 600.0f), 0);
    EXPECT_EQ(red->getCreditRating(), POOR);
    EXPECT_EQ(firstChoice(true, 600.0f), centre->handleRecord.handle);
}

// The count must follow the queue itself: it rises when the order is added and falls when
// nextOrder takes it off, without the robot being updated in between. Each pass ends at 0, so the
// three order types are tested independently.
TEST_F(repairs, TheRepairOrdersCountOnTheirTargetWhileTheyAreQueued) {
    constRob* r = robot(red, objpos(10, 0, 10));
    commandObj* house = make(red, kRadar, objpos(20, 0, 20));
    for (int32_t type : {ORDER_REPAIR, ORDER_REPAIR_BUILDING, ORDER_REPAIR_BRIDGE}) {
        SCOPED_TRACE(type);
        r->orders.add(orderPacket(type, house->handleRecord.handle), 0);
        EXPECT_EQ(house->repairersSent, 1);
        r->orders.nextOrder(0);
        EXPECT_EQ(house->repairersSent, 0);
    }
}

} // namespace
