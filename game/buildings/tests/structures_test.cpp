// The mission structures: which robots each holder takes (one table), their capacities, the
// wrecks' end, construction shown only by those that have it, and the release of passengers.
#include "buildings/Senate.h"
#include "buildings/Vault.h"
#include "buildings/VipeHQ.h"
#include "buildings/crashedHeli.h"
#include "buildings/intelligence.h"
#include "buildings/interrogation.h"
#include "buildings/powCamp.h"
#include "buildings/prison.h"
#include "buildings/tests/classworld.h"
#include "buildings/transportDebris.h"
#include "players/teams.h"

#include <functional>

#include "oxlockstep.h"

namespace {

// Object type number handed to unit() for every passenger these tests load.
constexpr int kRobot = 1;

class structures : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        plainModels({prison::kType, intelligence::kType, powCamp::kType, crashHeli::kType,
                     trDebris::kType});
        // A player allied with the human.
        ally = jxtest::playingPlayerAt(3, 1);
        // Membership has two ends: the team is given the player and the player its team. Both are
        // set so that the ally counts as friendly to the human's holders.
        humanTeam->addPlayer(ally);
        ally->setTeam(humanTeam);
    }
    // The holder of the kind for the owner.
    cargoBuilding* holder(int kind, player* owner) {
        // Kinds stand 4 apart, so kind 0 is at x 20.5 and kind 5 at 40.5. Two holders of one kind
        // share a spot whoever owns them.
        const objpos at(20.5f + 4.0f * float(kind), 0, 20.5f);
        switch (kind) {
        case 0:
            return build<prison>(owner, at);
        case 1:
            return build<intelligence>(owner, at);
        case 2:
            return build<interrogation>(owner, at);
        case 3:
            return build<viperHq>(owner, at);
        case 4:
            return build<vault>(owner, at);
        default:
            return build<senate>(owner, at);
        }
    }
    player* ally = nullptr;
};

TEST_F(structures, EachHolderTakesTheRobotsItsRuleAllows) {
    // Robots not hostile to the owner (prison, intelligence, interrogation, Viper HQ), or the
    // holders' own rule: the owner's robots, any while neutral (vault, senate).
    const char* const names[] = {"prison",  "intelligence", "interrogation",
                                 "viperHq", "vault",        "senate"};
    // Indexed by kind like the names. The allied robot is what tells the two rules apart: kinds 0
    // to 3 take it, 4 and 5 refuse it.
    const bool friendlyRule[] = {true, true, true, true, false, false};
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(names[kind]);
        cargoBuilding* owned = holder(kind, human);
        cargoBuilding* neutralOne = holder(kind, neutral);
        jxtest::testSob* own = unit(human, kRobot, objpos(5, 0, 5));
        jxtest::testSob* allied = unit(ally, kRobot, objpos(6, 0, 5));
        jxtest::testSob* enemy = unit(computer, kRobot, objpos(7, 0, 5));
        jxtest::testSob* tank = unit(human, kTank, objpos(8, 0, 5));
        EXPECT_TRUE(owned->canCarry(own));
        EXPECT_EQ(owned->canCarry(allied), friendlyRule[kind]);
        EXPECT_FALSE(owned->canCarry(enemy));
        EXPECT_FALSE(owned->canCarry(tank));
        EXPECT_FALSE(owned->canCarry(nullptr));
        // While neutral, all six kinds take the computer's robot that the human's own holder
        // refuses.
        EXPECT_TRUE(neutralOne->canCarry(enemy));
        // Being a carrier does not depend on having room: the senate is one too, though its limit
        // is 0.
        EXPECT_TRUE(owned->isCarrier());
    }
}

TEST_F(structures, CapacitiesCapTheRobotsInsideAndTheSenateHasNoRoom) {
    const struct {
        int kind;
        int16_t room;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        cargoBuilding* h = holder(c.kind, human);
        EXPECT_EQ(h->getCargoLimit(), c.room);
        EXPECT_EQ(h->getCargoSpace(), c.room);
        // Fills the holder to its limit with a new robot each time, so the refusal after the loop
        // can only come from the limit. For the senate the loop does not run and the very first
        // robot is refused.
        for (int i = 0; i < c.room; ++i)
            EXPECT_TRUE(
                h->loadPassenger(unit(human, kRobot, objpos(5, 0, 5))->handleRecord.handle, false));
        EXPECT_FALSE(
            h->loadPassenger(unit(human, kRobot, objpos(5, 0, 5))->handleRecord.handle, false));
        EXPECT_EQ(h->getCargoCount(), c.room);
    }
}

TEST_F(structures, AWreckDiesAndShowsNoConstructionWhileTheHoldersThatHaveItDo) {
    const struct {
        const char* what;
        // A function rather than a building, so that each one is built only when its own turn in
        // the loop comes.
        std::function<building*()> make;
        bool constructs;
    } cases[] = {
        {"helicopter wreck", [&] { return build<crashHeli>(human, objpos(10.5f, 0, 30.5f)); },
         false},
        {"transport wreck", [&] { return build<trDebris>(human, objpos(14.5f, 0, 30.5f)); }, false},
        {"camp", [&] { return build<powCamp>(human, objpos(18.5f, 0, 30.5f)); }, false},
        {"prison", [&] { return holder(0, human); }, false},
        {"intelligence", [&] { return holder(1, human); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        building* b = c.make();
        b->update();
        EXPECT_EQ(b->state, GS_WORK);
        // Construction is forced by hand: the build state with no health, then one update, after
        // which the effect either exists or does not.
        b->state = GS_BUILD;
        b->health = 0.0f;
        b->update();
        EXPECT_EQ(b->constructionEffect != nullptr, c.constructs);
        // Back at work before the kill, so that the end is reached from the normal state. The
        // first update after the kill gives dying, the second destroyed.
        b->state = GS_WORK;
        b->kill(0);
        b->update();
        EXPECT_EQ(b->state, GS_DYING);
        b->update();
        EXPECT_EQ(b->state, GS_DESTROYED);
    }
}

TEST_F(structures, AHolderLetsItsRobotsOutOneAtATime) {
    // The Viper HQ has room for four, so three robots fit.
    cargoBuilding* h = holder(3, human);
    h->update();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            h->loadPassenger(unit(human, kRobot, objpos(5, 0, 5))->handleRecord.handle, false));
    // The state is set directly, without an order. The first update already lets one robot out,
    // and the next 16 let out just one more, leaving 3, 2, then 1.
    h->state = GS_UNLOAD;
    h->update();
    EXPECT_EQ(h->getCargoCount(), 2);
    run(h, 16);
    EXPECT_EQ(h->getCargoCount(), 1);
}

} // namespace
