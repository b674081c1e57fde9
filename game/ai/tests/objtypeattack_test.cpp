// The object-type attack manager: which objects of its territories it asks to attack, its
// period and suspension, and its archive form.
#include "ai/objtypeattack.h"

#include "ai/tests/aiworld.h"
#include "catalogue/tuningvalues.h"
#include "world/comandob.h"

#include "poArchive.h"

#include <set>

namespace {

using aitest::kRobot;
using aitest::kTank;
using aitest::unit;

constexpr int kTimeBomb = 76;

class objTypeAttack : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        giveAi(red);
        managers = new aiBoltOnManagerManager();
        red->setBoltOns(managers);
        // Red owns territories 0 and 1, blue 2; 3 is the neutral player's.
        territories[0]->currentFlag->owner = red;
        territories[1]->currentFlag->owner = red;
        territories[2]->currentFlag->owner = blue;
        territories[3]->currentFlag->owner = neutral;
    }
    void TearDown() override {
        buildingRemovedOnZeroEnergy = false;
        aitest::world::TearDown();
    }
    // A manager started as "AOAM" starts it: the period, the type, the target slot, the data.
    aiObjTypeAttackManager* start(int32_t seconds, int32_t type, int32_t slot, int32_t data) {
        auto* m = dynamic_cast<aiObjTypeAttackManager*>(
            managers->addBoltOn(aiBoltOnManager::kObjTypeAttack, 0, 0));
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        m->setParameter(0, seconds);
        m->setParameter(1, type);
        m->setParameter(2, slot);
        m->setParameter(3, data);
        return m;
    }
    // A place inside the territory, a little off its middle by the offset.
    static objpos in(int territoryIndex, float offset = 0.0f) {
        const territory* t = territories[territoryIndex];
        return objpos((t->getMinX() + t->getMaxX()) / 2 + offset, 0,
                      (t->getMinZ() + t->getMaxZ()) / 2 + offset);
    }
    // The targets of the attack requests queued since the last call; every one must be an attack
    // on a building context with the data value.
    std::set<uint32_t> attacked(int32_t data) {
        std::set<uint32_t> out;
        for (const aitest::queuedRequest& r : takeRequests(red)) {
            EXPECT_EQ(r.kind, aiRequestManager::RP_ATTACK);
            EXPECT_EQ(r.context, AP_CTYPE_BUILDING);
            EXPECT_EQ(r.persistent, data);
            out.insert(r.target);
        }
        return out;
    }
    static uint32_t handleOf(const commandObj* o) { return uint32_t(o->handleRecord.handle); }
    aiBoltOnManagerManager* managers = nullptr;
};

TEST_F(objTypeAttack, ItAsksToAttackEveryObjectOfTheTypeOfTheTargetInItsOwnTerritories) {
    unit* first = make(blue, kTank, in(0));
    unit* second = make(blue, kTank, in(1));
    unit* dyingOne = make(blue, kTank, in(1, 3.0f));
    dyingOne->state = GS_DYING;
    unit* destroyed = make(blue, kTank, in(0, 6.0f));
    destroyed->state = GS_DESTROYED;
    // Not asked for: in blue's or the neutral land, of another type or owner, killed or dying,
    // or already the target of an attack battalion of red.
    make(blue, kTank, in(2));
    make(blue, kTank, in(3));
    make(blue, kRobot, in(0, 2.0f));
    make(red, kTank, in(0, -2.0f));
    make(neutral, kTank, in(1, -2.0f));
    make(blue, kTank, in(0, 4.0f))->flags |= game_object::kKilledFlag;
    make(blue, kTank, in(0, -4.0f))->state = GS_DIE;
    make(blue, kTank, in(1, 4.0f))->state = GS_DIEXP1;
    unit* besieged = make(blue, kTank, in(1, -4.0f));
    red->createBattalionAroundUnit(AP_ACTION_ATTACK, AP_CTYPE_BUILDING, besieged, 0, 0);

    const struct {
        const char* what;
        int32_t data;
        bool removedAtZeroEnergy;
        std::set<uint32_t> expected;
    } cases[] = {
        {"dying ones count",
         1,
         false,
         {handleOf(first), handleOf(second), handleOf(dyingOne), handleOf(destroyed)}},
        {"dying ones are removed at zero energy", 0, true, {handleOf(first), handleOf(second)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        managers->removeBoltOn(aiBoltOnManager::kObjTypeAttack);
        start(30, kTank, blue->getPlayerNumber(), c.data);
        buildingRemovedOnZeroEnergy = c.removedAtZeroEnergy;
        runTo(gameClock.getTime() + 1000);
        managers->process(red);
        EXPECT_EQ(attacked(c.data ? -1 : 0), c.expected);
    }
}

TEST_F(objTypeAttack, ATimeBombOfTheTargetIsAttackedToo) {
    unit* bomb = make(blue, kTimeBomb, in(0));
    start(10, kTimeBomb, blue->getPlayerNumber(), 1);
    runTo(1000);
    managers->process(red);
    EXPECT_EQ(attacked(-1), std::set<uint32_t>{handleOf(bomb)});
}

// The first run a second after the start, then one every period, each asking again for a target
// no battalion attacks yet; period 0 runs once and suspends.
TEST_F(objTypeAttack, ItRunsASecondAfterTheStartThenEveryPeriodAskingAgainEachTime) {
    unit* tank = make(blue, kTank, in(0));
    const struct {
        int32_t seconds;
        std::vector<int64_t> runs; // the game times of the frames that ask
        bool suspended;
    } cases[] = {
        {5, {1056, 6072}, false},
        {0, {1056}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        gameClock.init();
        managers->removeBoltOn(aiBoltOnManager::kObjTypeAttack);
        aiObjTypeAttackManager* m = start(1, kTank, blue->getPlayerNumber(), 1);
        // A period of 0 seconds set by hand: "AOAM" would make it 1.
        if (c.seconds == 0)
            m->periodMs = 0;
        else
            m->setParameter(0, c.seconds);
        std::vector<int64_t> runs;
        while (gameClock.getTime() < 8000) {
            gameClock.update(false);
            managers->process(red);
            if (!attacked(-1).empty())
                runs.push_back(gameClock.getTime());
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(m->suspended, c.suspended);
    }
    EXPECT_NE(tank, nullptr);
}

TEST_F(objTypeAttack, AnEmptyOrImpossibleTargetSlotSuspendsItAndItsOwnSlotAsksNothing) {
    make(blue, kTank, in(0));
    make(red, kTank, in(1));
    const struct {
        const char* what;
        int32_t slot;
        bool suspended;
    } cases[] = {
        {"a slot without a player", 5, true},
        {"a slot past the table", aiObjTypeAttackManager::kLastSlot + 1, true},
        {"a negative slot", -1, true},
        {"its own player", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameClock.init();
        managers->removeBoltOn(aiBoltOnManager::kObjTypeAttack);
        aiObjTypeAttackManager* m = start(10, kTank, c.slot, 1);
        runTo(1000);
        managers->process(red);
        EXPECT_TRUE(attacked(-1).empty());
        EXPECT_EQ(m->suspended, c.suspended);
    }
    ASSERT_EQ(red->getPlayerNumber(), 1);
}

// Through an archive of the player's AI and back in place mid-game: the manager read keeps its
// fields and timer and, run on, asks what the written one would have asked.
TEST_F(objTypeAttack, ItComesBackThroughAnArchiveAndGoesOnAlike) {
    unit* tank = make(blue, kTank, in(1));
    aiObjTypeAttackManager* m = start(7, kTank, blue->getPlayerNumber(), 0);
    runTo(1000);
    managers->process(red);
    EXPECT_EQ(attacked(0), std::set<uint32_t>{handleOf(tank)});
    const int64_t period = m->timer.getPeriod();
    poCArchive out;
    out.openMemory();
    out.addKnownObject(red);
    ASSERT_TRUE(red->serializeAiInPlace(out, false));
    ASSERT_TRUE(out.close());
    // Changed after the write: the read gives the written fields back.
    m->objectType = kRobot;
    m->requestData = 1;
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    in.addKnownObject(red);
    ASSERT_TRUE(red->serializeAiInPlace(in, true)) << in.getError();
    ASSERT_TRUE(in.close()) << in.getError();
    auto* back = dynamic_cast<aiObjTypeAttackManager*>(red->getBoltOns()->first());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->periodMs, 7000);
    EXPECT_EQ(back->objectType, kTank);
    EXPECT_EQ(back->targetPlayer, blue->getPlayerNumber());
    EXPECT_EQ(back->requestData, 0);
    EXPECT_EQ(back->timer.getPeriod(), period);
    requestsSeen.clear();
    takeRequests(red);
    std::vector<int64_t> runs;
    while (gameClock.getTime() < 16000) {
        gameClock.update(false);
        red->getBoltOns()->process(red);
        if (attacked(0) == std::set<uint32_t>{handleOf(tank)})
            runs.push_back(gameClock.getTime());
    }
    EXPECT_EQ(runs, (std::vector<int64_t>{8118, 15180}));
}

TEST_F(objTypeAttack, AnArchiveOfAnotherTypeIdFailsTheReadAndKeepsTheManager) {
    aiObjTypeAttackManager* m = start(7, kTank, blue->getPlayerNumber(), 0);
    poCArchive out;
    out.openMemory();
    out.addKnownObject(red);
    ASSERT_TRUE(red->serializeAiInPlace(out, false));
    ASSERT_TRUE(out.close());
    std::vector<unsigned char> spoilt = out.getBytes();
    ASSERT_TRUE(aitest::patchAfter(spoilt, "aiObjTypeAttackManager",
                                   aiBoltOnManager::kObjTypeAttack, aiBoltOnManager::kUpgrade));
    poCArchive in;
    ASSERT_TRUE(in.openMemory(spoilt.data(), spoilt.size()));
    in.addKnownObject(red);
    EXPECT_FALSE(red->serializeAiInPlace(in, true));
    EXPECT_FALSE(in.close());
    EXPECT_NE(std::string(in.getError()).find("aiObjTypeAttackManager"), std::string::npos)
        << in.getError();
    EXPECT_EQ(red->getBoltOns()->first(), m);
}

} // namespace
