// The garrisons: their room, whom they take and how they change hands with their occupants.
#include "buildings/bunker.h"
#include "buildings/defTower.h"
#include "buildings/tests/classworld.h"
#include "players/orders.h"
#include "players/player.h"

#include <gtest/gtest.h>

#include "oxlockstep.h"

namespace {

class garrisons : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        // Type 1 is the robot that robot() makes, so it needs a model as well as the two
        // garrisons.
        plainModels({bunker::kType, defTower::kType, 1});
    }
    // Robots share one default spot; a test that makes many passes its own x to spread them.
    jxtest::testSob* robot(player* owner, float x = 10.0f) {
        return unit(owner, 1, objpos(x, 0, 10));
    }
};

TEST_F(garrisons, ABunkerTakesFourRobotsAndADefenceTowerSix) {
    const struct {
        cargoBuilding* g;
        int room;
    } cases[] = {{build<bunker>(human, objpos(20.5f, 0, 20.5f)), 4},
                 {build<defTower>(human, objpos(40.5f, 0, 40.5f)), 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.g->objType);
        EXPECT_EQ(c.g->getCargoLimit(), c.room);
        int taken = 0;
        // Eight attempts exceed both limits, and each accepted robot adds 1 to taken. The bunker
        // therefore refuses the last four and the tower the last two.
        for (int i = 0; i < 8; ++i)
            taken += c.g->loadPassenger(robot(human, 5.0f + float(i))->handleRecord.handle, false);
        EXPECT_EQ(taken, c.room);
        // The garrison's own count must agree with the number of accepted calls, so a refused
        // robot is not counted as aboard.
        EXPECT_EQ(c.g->getCargoCount(), c.room);
    }
}

TEST_F(garrisons, ANeutralGarrisonTakesAnyRobotAPlayersOnlyItsOwn) {
    auto* neutralBunker = build<bunker>(neutral, objpos(20.5f, 0, 20.5f));
    auto* humansBunker = build<bunker>(human, objpos(40.5f, 0, 40.5f));
    // canCarry() is only a question: nobody boards, so both bunkers keep their owners for the
    // checks that follow.
    EXPECT_TRUE(neutralBunker->canCarry(robot(human)));
    EXPECT_TRUE(neutralBunker->canCarry(robot(computer)));
    EXPECT_TRUE(humansBunker->canCarry(robot(human)));
    EXPECT_FALSE(humansBunker->canCarry(robot(computer)));
    // The tank has the bunker's own owner, so only its kind can be the reason for the refusal.
    EXPECT_FALSE(humansBunker->canCarry(unit(human, kTank, objpos(5, 0, 5)))) << "no vehicles";
}

TEST_F(garrisons, AGarrisonBelongsToWhoeverOccupiesItAndAnEmptyOneToNobody) {
    auto* g = build<defTower>(neutral, objpos(20.5f, 0, 20.5f));
    // A computer robot moves in: the tower is the computer player's at its next update.
    auto* r = robot(computer);
    ASSERT_TRUE(g->loadPassenger(r->handleRecord.handle, false));
    // Ownership is checked after an update, since that is where the garrison adapts to who is
    // inside.
    g->update();
    EXPECT_EQ(g->owner, computer);
    // Empty again: back to the neutral player...
    g->unloadSingle(r->handleRecord.handle);
    g->update();
    EXPECT_EQ(g->owner, neutral);
    // ...but not while it is being sold.
    auto* sold = build<bunker>(human, objpos(40.5f, 0, 40.5f));
    // This bunker is empty and would turn neutral at its update; the waiting sell order is what
    // keeps it with its owner.
    sold->orders.append(orderPacket(ORDER_SELL));
    sold->update();
    EXPECT_EQ(sold->owner, human);
    // With the order gone the same empty bunker changes hands at the next update, which shows that
    // nothing else was holding it.
    sold->orders.clear();
    sold->update();
    EXPECT_EQ(sold->owner, neutral);
}

} // namespace
