// Work timers: durations from the tuning rates, the remaining time per kind, one frame of work
// against the owner's budget and credits, the designers' estimates, the saved form, and long
// random job mixes against a double-precision model of budgets and credits.
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "neterror.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/records.h"
#include "tests/support/testpanel.h"
#include "world/comandob.h"
#include "world/comtimer.h"
#include "world/dummypanel.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A command object of a type, with its own maximum health and research cost.
class worker : public commandObj {
  public:
    worker() = default; // the archive's
    worker(int type, player* who, float maxHealth = 1000.0f)
        : commandObj(who, type), maxHealthValue(maxHealth) {
        health = maxHealth;
    }
    int executeOrder() override { return 0; }
    float getMaxHealth() override { return maxHealthValue; }
    int getResearchCost() override { return researchCost; }
    bool isInfected() override { return infected; }
    void die(int cause) override { deaths.push_back(cause); }
    void onKilled() override { ++killed; }
    void serialize(poCArchive&, bool) override {}

    float maxHealthValue = 1000.0f;
    int researchCost = 0;
    bool infected = false;
    std::vector<int> deaths;
    int killed = 0;
};

poNDynCreate::factory<worker> workerFactory("timerTestWorker");

// Types of the tests: a factory, a product, an upgradable building.
constexpr int kFactory = 40;
constexpr int kProduct = 13;

class workTimers : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every game-clock step is exactly 66 ms.
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.init();
        gameClock.update(false);
        record(kFactory, 500.0f, 0.0f);
        record(kProduct, 500.0f, 0.0f);
        owner.credits = rescrc(100000.0f, 100000.0f);
    }

    static comInfo& record(int type, float cost, float armour, bool useMultiplier = false,
                           uint32_t multiplier = 100) {
        comInfo& r = jxtest::placeRecord(type);
        r.setMaterialCost(cost);
        r.setArmour(armour);
        r.setUseBuildTimeMultiplier(useMultiplier);
        r.setBuildTimeMultiplier(multiplier);
        return r;
    }

    player owner;
};

// Durations by kind: 2500 credits per minute and a material cost of 500 build in 12,000 ms;
// with the multiplier of 200 in 24,000 ms.
TEST_F(workTimers, DurationsFollowTheRatesAndCosts) {
    struct Case {
        int kind;
        int product;
        bool useMultiplier;
        uint32_t multiplier;
        bool damageAdjusted;
        uint32_t expected;
    } cases[] = {
        {commandObjTimer::kPlainBuild, kProduct, true, 200, false, 12000},
        {commandObjTimer::kManufacture, kProduct, false, 200, false, 12000},
        {commandObjTimer::kManufacture, kProduct, true, 200, false, 24000},
        {commandObjTimer::kManufacture, kProduct, true, 50, false, 6000},
        {commandObjTimer::kManufacture, 0, true, 200, false, 12000}, // the factory's own record
        {commandObjTimer::kSell, 0, false, 100, false, 600},         // 500 / 50000 per minute
        {commandObjTimer::kUpgrade, 0, false, 100, false, 6000},     // half the cost
        {commandObjTimer::kRepair, 0, false, 100, false, 6000},
        {commandObjTimer::kResearch, 0, false, 100, false, 30000}, // research cost 1250
        {commandObjTimer::kResearch, 0, false, 100, true, 60000},  // at half health
        {commandObjTimer::kIdle, kProduct, false, 100, true, 0},
        {17, kProduct, false, 100, true, 0},
    };
    worker factory(kFactory, &owner);
    factory.researchCost = 1250;
    factory.health = 500.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " product " << c.product
                                          << " multiplier " << c.multiplier);
        record(kProduct, 500.0f, 0.0f, c.useMultiplier, c.multiplier);
        commandObjTimer timer(&factory);
        timer.kind = c.kind;
        timer.productType = c.product;
        EXPECT_EQ(timer.getDuration(c.damageAdjusted), c.expected);
    }
    // A rate of 0 gives no duration; so does a timer of no object working on itself.
    manufactureCreditsPerMinute = 0;
    EXPECT_EQ(commandObjTimer(commandObjTimer::kManufacture, kProduct).getDuration(false), 0u);
    manufactureCreditsPerMinute = 2500;
    EXPECT_EQ(commandObjTimer(commandObjTimer::kUpgrade, 0).getDuration(false), 0u);
    // A duration beyond 32 bits saturates.
    record(kProduct, 3.0e9f, 0.0f);
    EXPECT_EQ(commandObjTimer(commandObjTimer::kPlainBuild, kProduct).getDuration(false),
              std::numeric_limits<uint32_t>::max());
}

TEST_F(workTimers, RemainingTimePerKind) {
    record(kProduct, 500.0f, 200.0f);
    struct Case {
        int kind;
        int product;
        float progress;
        float health;
        uint32_t expected;
    } cases[] = {
        // 12,000 ms, armour 200: a quarter left.
        {commandObjTimer::kManufacture, kProduct, 150.0f, 1000.0f, 3000},
        // Construction: by the object's missing health.
        {commandObjTimer::kManufacture, 0, 0.0f, 250.0f, 9000},
        // Repair of the object itself: 6,000 ms, half the health missing.
        {commandObjTimer::kRepair, 0, 0.0f, 500.0f, 3000},
        {commandObjTimer::kRepair, kProduct, 50.0f, 1000.0f, 4500},
        // Selling ends at health 0: 600 ms at full health, 150 at a quarter.
        {commandObjTimer::kSell, 0, 0.0f, 1000.0f, 600},
        {commandObjTimer::kSell, 0, 0.0f, 250.0f, 150},
        {commandObjTimer::kUpgrade, 0, 40.0f, 1000.0f, 3600},
        {commandObjTimer::kResearch, 0, 75.0f, 1000.0f, 7500},
        // Progress past the target leaves nothing, not a wrapped number.
        {commandObjTimer::kUpgrade, 0, 140.0f, 1000.0f, 0},
        {commandObjTimer::kPlainBuild, kProduct, 0.0f, 500.0f, 0},
        {commandObjTimer::kIdle, 0, 0.0f, 500.0f, 0},
    };
    worker factory(kFactory, &owner);
    factory.researchCost = 1250;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " product " << c.product);
        factory.health = c.health;
        commandObjTimer timer(&factory);
        timer.start(c.kind, c.product, 0, 0);
        timer.progress = c.progress;
        EXPECT_EQ(timer.getRemaining(), c.expected);
    }
    // A product of armour 0 counts as 100 when manufactured, but not when repaired.
    record(kProduct, 500.0f, 0.0f);
    commandObjTimer made(&factory);
    made.start(commandObjTimer::kManufacture, kProduct, 0, 0);
    made.progress = 25.0f;
    EXPECT_EQ(made.getRemaining(), 9000u);
    made.kind = commandObjTimer::kRepair;
    EXPECT_EQ(made.getRemaining(), 0u);
    // A maximum health of 0 leaves nothing to do.
    worker empty(kFactory, &owner, 0.0f);
    commandObjTimer build(&empty);
    build.start(commandObjTimer::kManufacture, 0, 0, 0);
    EXPECT_EQ(build.getRemaining(), 0u);
}

// A frame's work: f = budget / duration of the whole job is done and paid.
TEST_F(workTimers, ManufactureConstructionUpgradeAndResearchPayTheirShare) {
    record(kProduct, 500.0f, 200.0f);
    struct Case {
        int kind;
        int product;
        bool free;
        float cost;   // what the whole job costs
        float target; // progress of the whole job
    } cases[] = {
        {commandObjTimer::kManufacture, kProduct, false, 500.0f, 200.0f},
        {commandObjTimer::kManufacture, 0, false, 500.0f, 1000.0f},
        {commandObjTimer::kUpgrade, 0, false, 250.0f, 100.0f},
        {commandObjTimer::kUpgrade, 0, true, 0.0f, 100.0f},
        {commandObjTimer::kResearch, 0, false, 500.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << c.kind << " product " << c.product << (c.free ? " free" : ""));
        worker factory(kFactory, &owner);
        factory.researchCost = 500;
        if (c.kind == commandObjTimer::kManufacture && c.product == 0)
            factory.health = 0.0f;
        commandObjTimer timer(&factory);
        timer.start(c.kind, c.product, 1, 2);
        owner.credits = rescrc(1000.0f, 1000.0f);
        owner.workDemand = 0.0f;
        owner.workBudget = 1200.0f; // a tenth of every 12,000 ms job; 6,000 ms jobs a fifth
        const uint32_t d = timer.getDuration(true);
        const float share = 1200.0f / float(d);
        EXPECT_FALSE(timer.tick(c.free, 7, 8));
        EXPECT_EQ(timer.data, 7);
        EXPECT_EQ(timer.value, 8);
        const float paid = c.free ? 0.0f : c.cost * share;
        EXPECT_FLOAT_EQ(owner.credits.amount, 1000.0f - paid);
        EXPECT_FLOAT_EQ(timer.spent, (c.free ? 250.0f : c.cost) * share);
        EXPECT_FLOAT_EQ(timer.progress, c.target * share);
        // An unfinished paid job asks for its whole rate.
        EXPECT_FLOAT_EQ(owner.workDemand, c.free ? 0.0f : c.cost / float(d));
        if (c.kind == commandObjTimer::kManufacture && c.product == 0)
            EXPECT_FLOAT_EQ(factory.health, 1000.0f * share);
        // It completes on the frame that reaches the target and is idle then.
        int frames = 1;
        while (!timer.tick(c.free, 0, 0) && frames < 100)
            ++frames;
        EXPECT_EQ(frames + 1, int(std::lround(1.0f / share)));
        EXPECT_EQ(timer.kind, commandObjTimer::kIdle);
        if (c.kind == commandObjTimer::kManufacture && c.product == 0)
            EXPECT_EQ(factory.health, 1000.0f);
        EXPECT_NEAR(owner.credits.amount, 1000.0f - (c.free ? 0.0f : c.cost), 0.01f);
    }
}

TEST_F(workTimers, WithoutCreditsPaidWorkStandsStillAndASaleStillCompletes) {
    worker factory(kFactory, &owner);
    factory.researchCost = 500;
    owner.credits = rescrc(0.0f, 1000.0f);
    owner.workBudget = 66.0f;
    for (int kind :
         {commandObjTimer::kManufacture, commandObjTimer::kUpgrade, commandObjTimer::kResearch}) {
        SCOPED_TRACE(kind);
        commandObjTimer timer(&factory);
        timer.start(kind, kind == commandObjTimer::kManufacture ? kProduct : 0, 0, 0);
        owner.workDemand = 0.0f;
        EXPECT_FALSE(timer.tick(false, 0, 0));
        EXPECT_EQ(timer.progress, 0.0f);
        EXPECT_EQ(timer.spent, 0.0f);
        // The failed payment asks for the job's rate, which lowers the next budget.
        EXPECT_GT(owner.workDemand, 0.0f);
    }
    // With a budget of 0 nothing happens at all, research included.
    owner.workBudget = 0.0f;
    owner.workDemand = 0.0f;
    for (int kind : {commandObjTimer::kManufacture, commandObjTimer::kUpgrade}) {
        commandObjTimer timer(&factory);
        timer.start(kind, 0, 0, 0);
        EXPECT_FALSE(timer.tick(false, 0, 0));
        EXPECT_EQ(owner.workDemand, 0.0f);
    }
    commandObjTimer research(&factory);
    research.start(commandObjTimer::kResearch, 0, 0, 0);
    EXPECT_FALSE(research.tick(false, 0, 0));
    EXPECT_EQ(research.progress, 0.0f);

    // A sale of 600 ms at 66 ms a frame: ten frames, the owner gets the whole return.
    commandObjTimer sale(&factory);
    sale.start(commandObjTimer::kSell, 0, 0, 0);
    int frames = 1;
    while (!sale.tick(false, 0, 0) && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(factory.health, 0.0f);
    EXPECT_EQ(sale.kind, commandObjTimer::kIdle);
    EXPECT_NEAR(owner.credits.amount, 500.0f * 66.0f * 10.0f / 600.0f, 0.01f);
}

TEST_F(workTimers, SellingAtHalfHealthTakesHalfTheTimeForHalfTheReturn) {
    // 1,000 health, 6,600 ms of selling (5,500 credits at 50,000 a minute): 100 frames in all.
    record(kFactory, 5500.0f, 0.0f);
    worker half(kFactory, &owner);
    half.health = 500.0f;
    owner.credits = rescrc(0.0f, 100000.0f);
    commandObjTimer timer(&half);
    timer.start(commandObjTimer::kSell, 0, 0, 0);
    EXPECT_EQ(timer.getDuration(true), 6600u);
    int frames = 1;
    while (!timer.tick(false, 0, 0) && frames < 1000)
        ++frames;
    EXPECT_EQ(frames, 50);
    EXPECT_NEAR(owner.credits.amount, 5500.0f / 2, 0.1f);
    EXPECT_EQ(half.health, 0.0f);
}

// Two factories asking 10 credits a frame each with 15 credits left: the budget that follows
// gives each three quarters of a frame.
TEST_F(workTimers, ShortCreditsSlowEveryJobOfThePlayerAlike) {
    constexpr float kFrame = 240.0f; // 500 credits over 12,000 ms: 10 credits a frame
    std::unique_ptr<worker> factories[2];
    std::unique_ptr<commandObjTimer> timers[2];
    for (int i = 0; i < 2; ++i) {
        factories[i] = std::make_unique<worker>(kFactory, &owner);
        timers[i] = std::make_unique<commandObjTimer>(factories[i].get());
        timers[i]->start(commandObjTimer::kManufacture, kProduct, 0, 0);
    }
    owner.workBudget = kFrame;
    owner.credits = rescrc(1000.0f, 1000.0f);
    for (auto& t : timers)
        EXPECT_FALSE(t->tick(false, 0, 0));
    EXPECT_FLOAT_EQ(owner.credits.amount, 980.0f);
    EXPECT_FLOAT_EQ(owner.workDemand * kFrame, 20.0f);
    // The budget rule of the frame pass: frame × credits ÷ what the jobs asked.
    owner.credits.amount = 15.0f;
    owner.workBudget = kFrame * owner.credits.amount / (kFrame * owner.workDemand);
    owner.workDemand = 0.0f;
    EXPECT_FLOAT_EQ(owner.workBudget, kFrame * 0.75f);
    for (auto& t : timers) {
        const float before = t->progress;
        EXPECT_FALSE(t->tick(false, 0, 0));
        EXPECT_FLOAT_EQ(t->progress - before, 100.0f * 0.75f * kFrame / 12000.0f);
    }
    EXPECT_NEAR(owner.credits.amount, 0.0f, 1e-4f);
}

TEST_F(workTimers, AFreeUpgradeTakesTheSameTimeAndNoCredits) {
    int framesTaken[2] = {};
    for (bool free : {false, true}) {
        worker building(kFactory, &owner);
        owner.credits = rescrc(1000.0f, 1000.0f);
        owner.workBudget = 66.0f;
        commandObjTimer timer(&building);
        timer.start(commandObjTimer::kUpgrade, 0, 0, 0);
        int frames = 1;
        while (!timer.tick(free, 0, 0) && frames < 1000)
            ++frames;
        framesTaken[free] = frames;
        if (free)
            EXPECT_EQ(owner.credits.amount, 1000.0f);
        else
            EXPECT_NEAR(owner.credits.amount, 1000.0f - 250.0f * frames * 66.0f / 6000.0f, 0.01f);
    }
    EXPECT_EQ(framesTaken[0], framesTaken[1]);
    EXPECT_EQ(framesTaken[0], 91); // 6,000 ms in frames of 66
}

TEST_F(workTimers, IdleRepairAndPlainBuildTimersOnlyRecordTheirWords) {
    worker factory(kFactory, &owner);
    owner.workBudget = 66.0f;
    for (int kind : {int(commandObjTimer::kIdle), int(commandObjTimer::kRepair),
                     int(commandObjTimer::kPlainBuild), 12}) {
        SCOPED_TRACE(kind);
        commandObjTimer timer(&factory);
        timer.start(kind, kProduct, 0, 0);
        timer.progress = 3.0f;
        EXPECT_FALSE(timer.tick(false, 5, 6));
        EXPECT_EQ(timer.data, 5);
        EXPECT_EQ(timer.value, 6);
        EXPECT_EQ(timer.kind, kind);
        EXPECT_EQ(timer.progress, 3.0f);
        EXPECT_EQ(timer.spent, 0.0f);
        EXPECT_EQ(owner.credits.amount, 100000.0f);
        EXPECT_EQ(owner.workDemand, 0.0f);
    }
    // A timer of no object does nothing either.
    commandObjTimer estimate(commandObjTimer::kManufacture, kProduct);
    EXPECT_FALSE(estimate.tick(false, 1, 1));
}

// A rate or a cost of 0 makes a job of no time: it is done on its first tick and pays nothing.
TEST_F(workTimers, AJobOfNoTimeIsDoneAtOnceForNothing) {
    record(kProduct, 0.0f, 80.0f);
    struct Case {
        int kind;
        int product;
        int32_t* rate;
    } cases[] = {
        {commandObjTimer::kManufacture, kProduct, nullptr},
        {commandObjTimer::kManufacture, 0, &manufactureCreditsPerMinute},
        {commandObjTimer::kUpgrade, 0, &upgradeCreditsPerMinute},
        {commandObjTimer::kSell, 0, &sellCreditsPerMinute},
        {commandObjTimer::kResearch, 0, nullptr}, // research cost 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " product " << c.product);
        worker factory(kFactory, &owner);
        factory.health = 400.0f;
        owner.credits = rescrc(1000.0f, 1000.0f);
        owner.workBudget = 66.0f;
        owner.workDemand = 0.0f;
        const int32_t saved = c.rate ? *c.rate : 0;
        if (c.rate)
            *c.rate = 0;
        commandObjTimer timer(&factory);
        timer.start(c.kind, c.product, 0, 0);
        EXPECT_EQ(timer.getDuration(true), 0u);
        EXPECT_TRUE(timer.tick(false, 0, 0));
        EXPECT_EQ(timer.kind, commandObjTimer::kIdle);
        EXPECT_EQ(owner.credits.amount, 1000.0f);
        EXPECT_EQ(owner.workDemand, 0.0f);
        if (c.kind == commandObjTimer::kManufacture && c.product == 0)
            EXPECT_EQ(factory.health, 1000.0f);
        if (c.kind == commandObjTimer::kSell)
            EXPECT_EQ(factory.health, 0.0f);
        if (c.rate)
            *c.rate = saved;
    }
}

TEST_F(workTimers, EstimatesForTheDesignersDialogs) {
    struct Case {
        int kind;
        int cost;
        int modifier;
        int64_t expected;
    } cases[] = {
        {commandObjTimer::kPlainBuild, 500, 200, 12000},
        {commandObjTimer::kManufacture, 500, 200, 24000},
        {commandObjTimer::kManufacture, 500, 0, 12000},
        {commandObjTimer::kUpgrade, 500, 0, 6000},
        {commandObjTimer::kSell, 500, 0, 600},
        {commandObjTimer::kRepair, 500, 0, 6000},
        {commandObjTimer::kResearch, 500, 0, 0},
        {commandObjTimer::kManufacture, 2000000000, -1, -480000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " cost " << c.cost);
        EXPECT_EQ(commandObjTimer(c.kind, 0).compute(c.cost, c.modifier), c.expected);
    }
    // Beyond the 64-bit range, and a rate of 0: the smallest value.
    sellCostPercent = 2000000000;
    sellCreditsPerMinute = 1;
    EXPECT_EQ(commandObjTimer(commandObjTimer::kSell, 0).compute(2000000000, 0),
              std::numeric_limits<int64_t>::min());
    sellCreditsPerMinute = 0;
    EXPECT_EQ(commandObjTimer(commandObjTimer::kSell, 0).compute(500, 0),
              std::numeric_limits<int64_t>::min());
    sellCreditsPerMinute = 50000;
    sellCostPercent = 100;

    // Five durations as hours, minutes, seconds, milliseconds: plain, modified, upgrade, sell,
    // repair. A cost of 200,000 builds in 80 minutes.
    int out[20];
    commandObjTimer(commandObjTimer::kIdle, 0).estimate(0, out, 200000, 150);
    const int expected[20] = {1, 20, 0, 0, 2, 0, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 40, 0, 0};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    record(kProduct, 525.0f, 0.0f, true, 200);
    commandObjTimer(commandObjTimer::kIdle, 0).estimateForType(kProduct, out);
    const int forType[20] = {0, 0,   12, 600, 0, 0,   25, 200, 0, 0,
                             6, 300, 0,  0,   0, 630, 0,  0,   6, 300};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(out[i], forType[i]) << i;
}

TEST_F(workTimers, ATimerComesBackFromAnArchive) {
    worker factory(kFactory, &owner);
    commandObjTimer timer(&factory);
    timer.start(commandObjTimer::kResearch, 21, -5, 77);
    timer.spent = 12.5f;
    timer.progress = 33.25f;
    poCArchive out;
    out.openMemory();
    commandObjTimer* p = &timer;
    out.serialize(p, false);
    ASSERT_TRUE(out.close());
    std::vector<unsigned char> bytes = out.getBytes();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    commandObjTimer* back = nullptr;
    in.serialize(back, true);
    ASSERT_NE(back, nullptr);
    in.claim(back);
    in.claim(back->object);
    ASSERT_TRUE(in.close());
    std::unique_ptr<commandObjTimer> owned(back);
    std::unique_ptr<commandObj> object(back->object);
    EXPECT_NE(back->object, nullptr);
    EXPECT_EQ(back->kind, commandObjTimer::kResearch);
    EXPECT_EQ(back->productType, 21);
    EXPECT_EQ(back->data, -5);
    EXPECT_EQ(back->value, 77);
    EXPECT_EQ(back->spent, 12.5f);
    EXPECT_EQ(back->progress, 33.25f);

    // A saved value that is no number fails the load.
    timer.progress = std::numeric_limits<float>::quiet_NaN();
    poCArchive bad;
    bad.openMemory();
    bad.serialize(p, false);
    ASSERT_TRUE(bad.close());
    bytes = bad.getBytes();
    poCArchive again;
    ASSERT_TRUE(again.openMemory(bytes.data(), bytes.size()));
    commandObjTimer* broken = nullptr;
    again.serialize(broken, true);
    EXPECT_FALSE(again.close());
}

// The completion steps: a finished sale posts its line, drops the sell order and kills a building
// or flag; nothing runs while the object is stunned, or a building or flag is infected.
TEST_F(workTimers, SellAndUpgradeCompletion) {
    record(kFactory, 50.0f, 0.0f); // a sale of 60 ms, an upgrade of 600 ms
    ASSERT_TRUE(
        reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    std::unique_ptr<inventory> log;
    struct Case {
        int type;
        bool stunned, infected;
        bool upgrade;
        bool completes;
    } cases[] = {
        {12, false, false, false, true},  {40, false, false, false, true},
        {138, false, false, false, true}, {12, false, true, false, true},
        {40, false, true, false, false},  {138, false, true, false, false},
        {12, true, false, false, false},  {40, false, false, true, true},
        {138, false, false, true, true},  {40, true, false, true, false},
        {40, false, true, true, false},   {12, false, true, true, true},
    };
    jxtest::panelWatch panel;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << c.type << (c.stunned ? " stunned" : "")
                     << (c.infected ? " infected" : "") << (c.upgrade ? " upgrade" : " sale"));
        record(c.type, 50.0f, 0.0f);
        jxtest::clearJournal();
        // Each case on an empty log.
        log = std::make_unique<inventory>(inventory::layoutRecord());
        theObjectDialog.menus[objectDialog::kMessageLog] = log.get();
        worker object(c.type, &owner);
        object.infected = c.infected;
        // Any stun effect will do: it is only asked whether there is one.
        if (c.stunned)
            object.stunEffect = reinterpret_cast<objstun*>(&object);
        commandObjTimer timer(&object);
        // In place of the timer it was made with.
        delete object.timer;
        object.timer = &timer;
        const int job = c.upgrade ? ORDER_UPGRADE : ORDER_SELL;
        object.orders.add(orderPacket(ORDER_MOVE), 0);
        object.orders.add(orderPacket(job), 0);
        timer.start(c.upgrade ? commandObjTimer::kUpgrade : commandObjTimer::kSell, 0, 0, 0);
        owner.workBudget = 600.0f;
        // The other step does nothing with this job.
        EXPECT_FALSE(c.upgrade ? object.finishSell() : object.finishUpgrade(false));
        EXPECT_EQ(c.upgrade ? object.finishUpgrade(false) : object.finishSell(), c.completes);
        EXPECT_EQ(timer.kind, c.completes ? commandObjTimer::kIdle : int(timer.kind));
        EXPECT_EQ(object.orders.count, c.completes ? 1 : 2);
        EXPECT_EQ(object.orders.head->packet.type, ORDER_MOVE);
        const std::vector<std::string> line{getString(c.upgrade ? 239 : 244)};
        std::vector<std::string> logged;
        for (const inventory::msgItem& m : log->history())
            logged.push_back(m.text);
        EXPECT_EQ(logged, c.completes ? line : std::vector<std::string>{});
        const bool dies = c.completes && !c.upgrade && c.type != 12;
        EXPECT_EQ(object.deaths, dies ? std::vector<int>{3} : std::vector<int>{});
        EXPECT_EQ(object.killed, dies ? 1 : 0);
        EXPECT_EQ(object.pendingState, dies ? GS_DIE : 0);
        const bool upgraded = c.completes && c.upgrade;
        EXPECT_EQ(object.upgradeLevel, upgraded ? 1 : 0);
        EXPECT_EQ(panel.takeRebuild(), upgraded);
        object.stunEffect = nullptr;
        object.timer = nullptr;
        object.orders.clear();
    }
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

TEST_F(workTimers, AnUpgradedTerritoryFlagIsRaisedAgain) {
    class flag : public terrFlag {
      public:
        explicit flag(player* who) : terrFlag(who, 138) {}
        float getMaxHealth() override { return 100.0f; }
        int executeOrder() override { return 0; }
    } taken(&owner);
    record(138, 50.0f, 0.0f);
    commandObjTimer timer(&taken);
    // In place of the timer it was made with.
    delete taken.timer;
    taken.timer = &timer;
    timer.start(commandObjTimer::kUpgrade, 0, 0, 0);
    owner.workBudget = 600.0f;
    taken.raised = 0;
    EXPECT_TRUE(taken.finishUpgrade(true));
    EXPECT_EQ(taken.raised, 1) << "a lowered flag stands again";
    EXPECT_EQ(taken.upgradeLevel, 1);
    EXPECT_EQ(owner.credits.amount, 100000.0f) << "a free upgrade";
    taken.timer = nullptr;
}

// Long random mixes of jobs of two players, with income, against a model that keeps budgets,
// demands, credits and progress in double precision.
TEST_F(workTimers, LongJobMixesAgreeWithADoublePrecisionModel) {
    struct Job {
        std::unique_ptr<worker> object;
        std::unique_ptr<commandObjTimer> timer;
        int kind = 0;
        bool free = false;
        double progress = 0.0, health = 0.0, whole = 0.0, target = 0.0, duration = 0.0;
        bool done = false;
        player* who = nullptr;
    };
    struct Account {
        double credits = 0.0, demand = 0.0, budget = 66.0;
    };
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        player players[2];
        Account model[2];
        std::vector<Job> jobs;
        for (int p = 0; p < 2; ++p) {
            model[p].credits = 200.0 + 400.0 * p;
            players[p].credits = rescrc(float(model[p].credits), 1.0e6f);
            players[p].workBudget = 66.0f;
        }
        auto addJob = [&](int p) {
            Job j;
            j.who = &players[p];
            j.object = std::make_unique<worker>(kFactory, j.who);
            j.object->researchCost = 100 + int(random() % 900);
            j.timer = std::make_unique<commandObjTimer>(j.object.get());
            const int pick = int(random() % 5);
            const int kinds[5] = {0, 0, 1, 2, 5};
            j.kind = kinds[pick];
            j.free = j.kind == 2 && random() % 2 == 0;
            const int product = pick == 1 ? kProduct : 0;
            if (pick == 0)
                j.object->health = 0.0f;
            j.health = j.object->health;
            j.timer->start(j.kind, product, 0, 0);
            j.duration = j.timer->getDuration(true);
            j.whole = j.kind == 5 ? j.object->researchCost : j.kind == 2 ? 250.0 : 500.0;
            j.target = pick == 0 ? 1000.0 : pick == 1 ? 200.0 : 100.0;
            jobs.push_back(std::move(j));
        };
        record(kProduct, 500.0f, 200.0f);
        for (int i = 0; i < 12; ++i)
            addJob(i % 2);
        for (int frame = 0; frame < 3000; ++frame) {
            for (Job& j : jobs) {
                if (j.done)
                    continue;
                Account& a = model[j.who == &players[0] ? 0 : 1];
                const float heldBefore = j.who->credits.amount;
                const float progressBefore = j.timer->progress;
                const bool finished = j.timer->tick(j.free, 0, 0);
                // The model's frame of this job.
                bool modelDone = false;
                if (j.kind == 1) {
                    const double f = 66.0 / j.duration;
                    a.credits += 500.0 * f;
                    j.health -= 1000.0 * f;
                    modelDone = j.health <= 0.0;
                } else if (a.budget != 0.0 || j.kind == 5) {
                    const double f = a.budget / j.duration;
                    const bool pays = !j.free;
                    const double cost = j.whole * f;
                    // When a budget drains the account exactly, the last payment of the frame
                    // is a tie that rounding decides: there the model takes the timer's word.
                    const bool tie = std::fabs(cost - a.credits) <= 1e-4 * (1.0 + a.credits);
                    const bool paid = !pays || (tie ? j.timer->progress != progressBefore ||
                                                          j.who->credits.amount != heldBefore
                                                    : cost <= a.credits);
                    if (!paid) {
                        a.demand += j.whole / j.duration;
                    } else {
                        if (pays)
                            a.credits = std::max(0.0, a.credits - cost);
                        j.progress += j.target * f;
                        modelDone = j.progress >= j.target;
                        if (!modelDone && pays)
                            a.demand += j.whole / j.duration;
                    }
                    ASSERT_NEAR(j.timer->progress, j.progress, 1e-3 * (1.0 + j.target))
                        << "frame " << frame << " kind " << j.kind;
                }
                ASSERT_EQ(finished, modelDone) << "frame " << frame << " kind " << j.kind;
                j.done = finished;
            }
            // The frame pass's budget, then now and then income.
            for (int p = 0; p < 2; ++p) {
                Account& a = model[p];
                ASSERT_NEAR(players[p].workDemand, a.demand, 1e-4 * (1.0 + a.demand));
                const double w = 66.0 * a.demand;
                a.budget = a.credits == 0.0 ? 0.0 : w > a.credits ? 66.0 * a.credits / w : 66.0;
                a.demand = 0.0;
                players[p].workBudget = float(a.budget);
                a.budget = players[p].workBudget; // the budget as the player holds it
                players[p].workDemand = 0.0f;
                ASSERT_NEAR(players[p].credits.amount, a.credits, 1e-3 * (1.0 + a.credits))
                    << "frame " << frame;
                // Keep the credits as the model has them, so that float rounding never
                // decides a payment differently.
                players[p].credits.amount = float(a.credits);
                a.credits = players[p].credits.amount;
                if (random() % 40 == 0) {
                    const double income = double(random() % 300);
                    a.credits += income;
                    players[p].credits.amount = float(a.credits);
                    a.credits = players[p].credits.amount;
                }
            }
            if (frame % 50 == 0)
                addJob(int(random() % 2));
        }
        int completed = 0;
        for (const Job& j : jobs)
            completed += j.done;
        EXPECT_GT(completed, 20);
    }
}

} // namespace
