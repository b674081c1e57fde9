// The engineer on its generated body and the shipped values: the takeover of a building by one
// engineer and by two sharing the work, a leader that goes, the cease-fire, a target of no health,
// the stop when the target becomes the engineer's owner's, a flag taken with its territory, and
// the idle engineer's search for an enemy to take.
#include "units/combatrobot.h"
#include "units/tests/unitworld.h"

#include "players/orders.h"
#include "shell/jx.h"
#include "world/tests/testbuilding.h"

#include "oxemitter.h"
#include "oxnode.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "oxlockstep.h"

namespace {

using namespace unittest;

class engineers : public unitWorld {
  protected:
    // A blue building at (20, 20) whose conversion by one engineer takes the seconds.
    commandObj* target(float seconds) {
        auto* b = new jxtest::testBuilding(kFactory, objpos(20, 0, 20), blue);
        b->maxHealth = seconds / engineer::kSecondsPerHealth;
        b->health = b->maxHealth;
        return b;
    }
    engineer* next(commandObj* on, objpos at) {
        auto* e = make<engineer>(red, engineer::kType, at);
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        e->update();
        e->orders.add(orderPacket(ORDER_CONVERT, on->handleRecord.handle), 0);
        return e;
    }
    // Frames until the target is red's; the game time that took (-1 not within the limit).
    int64_t timeToTake(commandObj* on, int limit) {
        const int64_t start = gameClock.getTime();
        for (int i = 0; i < limit; ++i) {
            if (on->owner == red)
                return gameClock.getTime() - start;
            frame();
        }
        return on->owner == red ? gameClock.getTime() - start : -1;
    }
};

TEST_F(engineers, TwoEngineersTakeABuildingInHalfTheTimeOfOne) {
    int64_t took[2] = {};
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        commandObj* on = target(2.0f);
        std::vector<engineer*> team;
        for (int i = 0; i < count; ++i)
            team.push_back(next(on, objpos(15, 0, 19.0f + 2.0f * float(i))));
        took[count - 1] = timeToTake(on, 100);
        ASSERT_GT(took[count - 1], 0);
        // Only the leader took it over; all stand with nothing left to do.
        frames(2);
        for (engineer* e : team) {
            EXPECT_EQ(e->state, GS_STAND);
            EXPECT_EQ(e->getTargetHandle(), 0);
            EXPECT_EQ(e->orders.head, nullptr);
        }
        if (count == 2) {
            EXPECT_EQ(team[1]->getLeader(), 0);
        }
        for (engineer* e : team)
            theObjectHandler->deleteObject(e);
        theObjectHandler->deleteObject(on);
    }
    // One needs two seconds and the two frames of facing and starting; two, half of the work.
    EXPECT_NEAR(double(took[0]), 2000.0, 4 * 66.0);
    EXPECT_NEAR(double(took[1]), 1000.0, 4 * 66.0);
}

TEST_F(engineers, AnEngineerWhoseLeaderGoesLeadsOnFromItsCopyOfTheProgress) {
    commandObj* on = target(4.0f);
    engineer* first = next(on, objpos(15, 0, 19));
    engineer* second = next(on, objpos(15, 0, 21));
    const int64_t start = gameClock.getTime();
    for (int i = 0; i < 200 && first->getProgress() < 0.5f; ++i)
        frame();
    ASSERT_EQ(second->getLeader(), first->handleRecord.handle);
    EXPECT_FLOAT_EQ(second->getProgress(), first->getProgress());
    const float shared = second->getProgress();
    theObjectHandler->deleteObject(first);
    frame();
    EXPECT_EQ(second->getLeader(), second->handleRecord.handle);
    EXPECT_GT(second->getProgress(), shared);
    // The rest at one engineer's pace: half of four seconds.
    const int64_t rest = timeToTake(on, 200);
    ASSERT_GT(rest, 0);
    EXPECT_NEAR(double(gameClock.getTime() - start), 1000.0 + 2000.0, 6 * 66.0);
}

TEST_F(engineers, ACeaseFireHoldsTheTakeoverAndATargetOfNoHealthIsTakenAtOnce) {
    commandObj* on = target(0.5f);
    engineer* e = next(on, objpos(15, 0, 19));
    ceaseFire = 1;
    frames(40);
    EXPECT_EQ(on->owner, blue);
    EXPECT_GE(e->getProgress(), 1.0f);
    EXPECT_EQ(e->state, GS_FIRE);
    ceaseFire = 0;
    frames(2);
    EXPECT_EQ(on->owner, red);

    commandObj* empty = target(0.0f);
    ASSERT_EQ(empty->maxHealth, 0.0f);
    engineer* quick = next(empty, objpos(15, 0, 21));
    // Facing, then the first tick of the work takes it.
    frames(3);
    EXPECT_EQ(empty->owner, red);
    EXPECT_TRUE(quick->state == GS_STAND || quick->pendingState == GS_STAND);
    EXPECT_EQ(quick->getTargetHandle(), 0);
}

TEST_F(engineers, AnOrderToWalkToABuildingEndsInItsConversion) {
    commandObj* on = target(0.5f);
    auto* e = make<engineer>(red, engineer::kType, objpos(8, 0, 20));
    ASSERT_NE(e, nullptr);
    e->update();
    orderPacket attack(ORDER_ATTACK_NME, on->handleRecord.handle);
    e->orders.add(attack, 0);
    EXPECT_GT(timeToTake(on, 400), 0);
}

TEST_F(engineers, TheBeamsParticlesLiveAsLongAsTheyTakeToReachTheTarget) {
    commandObj* on = target(4.0f);
    engineer* e = next(on, objpos(15, 0, 19));
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 100 && e->state != GS_FIRE; ++i)
        frame();
    ASSERT_EQ(e->state, GS_FIRE);
    frame();
    ASSERT_NE(e->beam, nullptr);
    EXPECT_FALSE(e->beam->getOption(OX_NODE_HIDDEN));
    oxCNode* first = e->beam->getFirstChild();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getNodeType(), OX_NODE_TYPE_EMITTER);
    auto* stream = static_cast<oxCEmitter*>(first);
    ASSERT_GT(stream->getVelocity(), 0.0f);
    const objpos& centre = on->getGlobalCentre();
    const float reach = std::sqrt(e->position.distanceSquaredXZ(centre));
    EXPECT_NEAR(stream->getLifetime(), reach / stream->getVelocity(), 1e-3f);
}

TEST_F(engineers, AnEngineerTakesAFlagAndItsTerritoryForItsOwner) {
    const int index = territory::findAt(objpos(60, 0, 60));
    ASSERT_GE(index, 0);
    territory* land = territories[index];
    ASSERT_NE(land->currentFlag, nullptr);
    commandObj* flag = land->currentFlag;
    ASSERT_EQ(flag->owner, blue);
    auto* e = next(flag, objpos(54, 0, 58));
    ASSERT_NE(e, nullptr);
    // The flag's health at the conversion rate, and the frames of facing and starting.
    const int limit = int(flag->maxHealth * engineer::kSecondsPerHealth * 1000.0f / 66.0f) + 10;
    for (int i = 0; i < limit && land->getOwner() != red; ++i)
        frame();
    EXPECT_EQ(land->getOwner(), red);
    EXPECT_EQ(land->currentFlag->owner, red);
    EXPECT_TRUE(territory::isPositionOwnedBy(objpos(50, 0, 40), red));
    frames(2);
    EXPECT_EQ(e->state, GS_STAND);
    EXPECT_EQ(e->getTargetHandle(), 0);
    EXPECT_EQ(e->orders.head, nullptr);
}

TEST_F(engineers, AnIdleEngineerGoesForTheCommandCentreOrElseTheNearestEnemyItSees) {
    const struct {
        const char* name;
        // The objects placed, from the engineer: their owners, types and offsets.
        std::vector<std::tuple<player*, int, objpos>> placed;
        // The index of the one chosen; -1 for none.
        int chosen;
    } cases[] = {
        {"the nearest of two enemy buildings",
         {{blue, kFactory, objpos(0, 0, 6)}, {blue, kRadar, objpos(4, 0, 0)}},
         1},
        {"an enemy command centre before a nearer building",
         {{blue, kRadar, objpos(0, 0, 4)}, {blue, kCommandCentre, objpos(6, 0, 0)}},
         1},
        {"no own, allied or neutral building",
         {{red, kRadar, objpos(0, 0, 4)},
          {green, kRadar, objpos(4, 0, 0)},
          {neutral, kRadar, objpos(-4, 0, 0)}},
         -1},
        {"no enemy beyond sight", {{blue, kRadar, objpos(10, 0, 0)}}, -1},
    };
    // Each case stands apart, beyond the sight of the others.
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const objpos from(8.0f + 18.0f * float(at % 2), 0, 8.0f + 18.0f * float(at / 2));
        ++at;
        auto* e = make<engineer>(red, engineer::kType, from);
        ASSERT_NE(e, nullptr);
        e->update();
        std::vector<commandObj*> objects;
        for (const auto& [owner, type, offset] : c.placed) {
            commandObj* o = make(owner, type, objpos(from.x + offset.x, 0, from.z + offset.z));
            ASSERT_NE(o, nullptr);
            objects.push_back(o);
        }
        // The search runs once every few seconds of standing.
        frames(int(engineer::kIdleCheckInterval / 66) + 2);
        const order* head = e->orders.head;
        if (c.chosen < 0) {
            EXPECT_TRUE(head == nullptr || head->packet.type != ORDER_ATTACK_NME);
        } else {
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(head->packet.type, ORDER_ATTACK_NME);
            EXPECT_EQ(head->packet.getInt(0), objects[size_t(c.chosen)]->handleRecord.handle);
        }
        theObjectHandler->deleteObject(e);
    }
}

} // namespace
