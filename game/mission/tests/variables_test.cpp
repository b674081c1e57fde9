// Mission variables and comparisons: the six comparison classes as a table, the look-up that
// shares one variable between everything that names it (and who owns it), counters that wrap,
// and countdowns on the game clock: falling, pausing, stopping, resuming, odd durations.
#include "mission/comparisons.h"
#include "mission/variables.h"
#include "shell/timers.h"
#include "tests/support/gameclock.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

TEST(comparisons, EachWordComparesSignedValuesWithTheReference) {
    eaCondEq eq;
    eaCondGt gt;
    eaCondLt lt;
    eaCondNotEq ne;
    eaCondLtEq le;
    eaCondGtEq ge;
    eaCond* const all[] = {&eq, &gt, &lt, &ne, &le, &ge};
    const struct {
        int32_t value, reference;
        bool expected[6]; // =, >, <, !=, <=, >=
    } cases[] = {
        {5, 5, {true, false, false, false, true, true}},
        {6, 5, {false, true, false, true, false, true}},
        {4, 5, {false, false, true, true, true, false}},
        {-1, 0, {false, false, true, true, true, false}},
        {INT32_MIN, INT32_MAX, {false, false, true, true, true, false}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(all[i]->compare(c.value, c.reference), c.expected[i])
                << c.value << " against " << c.reference << ", word " << i;
}

TEST(comparisons, TheTableKeeps256AndDeletesTheRestAtOnce) {
    for (int i = 0; i < kMaxComparisons; ++i)
        ASSERT_NE(registerComparison(new eaCondEq()), nullptr);
    EXPECT_EQ(registerComparison(new eaCondGt()), nullptr);
    EXPECT_EQ(getComparisonCount(), kMaxComparisons);
    EXPECT_EQ(getComparison(kMaxComparisons), nullptr);
    EXPECT_EQ(getComparison(-1), nullptr);
    deleteComparisons();
    EXPECT_EQ(getComparisonCount(), 0);
}

// Something that names a variable: it keeps the look-up's answer and deletes what it created.
template <class T> struct Namer {
    explicit Namer(const char* name) {
        const dCString text(name);
        variable = T::findOrCreate(&text, created);
    }
    ~Namer() {
        if (created)
            delete variable;
    }
    T* variable = nullptr;
    bool created = false;
};

TEST(variables, EverythingThatNamesAVariableSharesOneAndTheFirstOwnsIt) {
    {
        auto first = std::make_unique<Namer<eaCFlag>>("door open");
        auto second = std::make_unique<Namer<eaCFlag>>("door open");
        auto other = std::make_unique<Namer<eaCFlag>>("Door open"); // names are exact
        auto third = std::make_unique<Namer<eaCFlag>>("door open");
        EXPECT_TRUE(first->created);
        EXPECT_FALSE(second->created);
        EXPECT_FALSE(third->created);
        EXPECT_TRUE(other->created);
        EXPECT_EQ(first->variable, second->variable);
        EXPECT_EQ(first->variable, third->variable);
        EXPECT_NE(first->variable, other->variable);
        EXPECT_STREQ(first->variable->getName(), "door open");
        EXPECT_FALSE(first->variable->get()); // new flags are false
        second->variable->set(true);
        EXPECT_TRUE(third->variable->get());
        ASSERT_EQ(eaCFlag::list().count, 2);
        EXPECT_EQ(eaCFlag::list()[0], first->variable);
        // The owner goes last here; the others only referred to it.
        second.reset();
        third.reset();
        EXPECT_EQ(eaCFlag::list().count, 2);
        first.reset();
        EXPECT_EQ(eaCFlag::list().count, 1);
    }
    EXPECT_EQ(eaCFlag::list().count, 0);
    // A name the template lacks is the empty name.
    bool created = false;
    eaCCounter* unnamed = eaCCounter::findOrCreate(nullptr, created);
    EXPECT_TRUE(created);
    EXPECT_STREQ(unnamed->getName(), "");
    const dCString empty("");
    EXPECT_EQ(eaCCounter::findOrCreate(&empty, created), unnamed);
    EXPECT_FALSE(created);
    delete unnamed;
    EXPECT_EQ(eaCCounter::list().count, 0);
}

TEST(variables, CountersWrapIn32Bits) {
    eaCCounter c(dCString("c"));
    EXPECT_EQ(c.get(), 0);
    c.set(INT32_MAX);
    c.add(1);
    EXPECT_EQ(c.get(), INT32_MIN);
    c.subtract(1);
    EXPECT_EQ(c.get(), INT32_MAX);
    c.set(10);
    c.subtract(-5);
    EXPECT_EQ(c.get(), 15);
}

// Countdowns on the game clock's fixed step of 66 ms.
class countdowns : public testing::Test {
  protected:
    void SetUp() override { jxtest::fixedStepGameClock(); }
    static void steps(int n) { jxtest::stepGameClock(n); }
    eaCCountdown countdown{dCString("raid")};
};

TEST_F(countdowns, ACountdownFallsByGameSecondsToZero) {
    EXPECT_FALSE(countdown.isRunning());
    countdown.start(90);
    EXPECT_TRUE(countdown.isRunning());
    const struct {
        int steps;
        int64_t ms, seconds;
    } path[] = {
        {0, 90000, 90},  // at once
        {15, 89010, 89}, // 990 ms later
        {1348, 42, 0},   // 89958 ms after the start
        {1, 0, 0},       // past the end
        {100, 0, 0},     // it stays at 0
    };
    for (const auto& p : path) {
        steps(p.steps);
        EXPECT_EQ(countdown.getRemainingMs(), p.ms) << p.steps;
        EXPECT_EQ(countdown.getRemainingSeconds(), p.seconds) << p.steps;
    }
    // Still running: only stop clears that.
    EXPECT_TRUE(countdown.isRunning());
}

TEST_F(countdowns, PausedItKeepsItsTimeAndResumedItGoesOn) {
    countdown.start(90);
    steps(455); // 30030 ms
    EXPECT_EQ(countdown.getRemainingMs(), 59970);
    countdown.pause();
    steps(303);
    EXPECT_EQ(countdown.getRemainingSeconds(), 59);
    EXPECT_TRUE(countdown.isRunning());
    countdown.resume();
    steps(152); // 10032 ms more
    EXPECT_EQ(countdown.getRemainingMs(), 49938);
}

TEST_F(countdowns, StoppedItIsNoLongerRunningAndItsTimeStays) {
    countdown.start(90);
    steps(152);
    countdown.stop();
    EXPECT_FALSE(countdown.isRunning());
    steps(455);
    EXPECT_EQ(countdown.getRemainingMs(), 79968);
}

TEST_F(countdowns, ResumingOneThatIsNotPausedStartsItsWholeDurationAgain) {
    countdown.start(90);
    steps(910);
    EXPECT_EQ(countdown.getRemainingSeconds(), 29);
    countdown.resume();
    EXPECT_EQ(countdown.getRemainingSeconds(), 90);
}

TEST_F(countdowns, OddDurations) {
    // Negative seconds count from 0; the milliseconds of a large number do not overflow.
    countdown.start(-5);
    EXPECT_EQ(countdown.getRemainingMs(), 0);
    countdown.start(INT32_MAX);
    EXPECT_EQ(countdown.getRemainingMs(), int64_t(INT32_MAX) * 1000);
    EXPECT_EQ(countdown.getRemainingSeconds(), INT32_MAX);
}

TEST_F(countdowns, BeforePlayBeginsACountdownDoesNotFall) {
    tiCCountdownTimerEA::setTimeBase(0);
    countdown.start(10);
    steps(100);
    EXPECT_EQ(countdown.getRemainingSeconds(), 10);
}

} // namespace
