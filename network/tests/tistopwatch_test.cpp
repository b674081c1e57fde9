// The stopwatch: milliseconds on the counter, the tick-count form, moving the start, sharing a
// time base.
#include "tistopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(Stopwatch, CountsMillisecondsRunningOrNot) {
    tiCStopwatch w;
    EXPECT_FALSE(w.isRunning());
    EXPECT_TRUE(w.hasPerformanceCounter());
    w.start();
    EXPECT_TRUE(w.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int64_t first = w.elapsedMs();
    EXPECT_GE(first, 30);
    EXPECT_LT(first, 2000);
    w.stop();
    EXPECT_FALSE(w.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A stopped stopwatch still reads the time since its start.
    EXPECT_GE(w.elapsedMs(), first + 20);
}

TEST(Stopwatch, WithoutACounterItCountsTheMillisecondTick) {
    tiCStopwatch w(false);
    EXPECT_FALSE(w.hasPerformanceCounter());
    EXPECT_EQ(w.getFrequency(), 1000);
    w.start();
    const int64_t start = w.getStartCount();
    EXPECT_EQ(w.advance(250), 250);
    EXPECT_EQ(w.getStartCount(), start + 250);
    EXPECT_EQ(w.advanceUs(3000), 3);
    EXPECT_EQ(w.getStartCount(), start + 253);
}

TEST(Stopwatch, AdvanceDropsTheReadingAndTheSampleKeepsIt) {
    tiCStopwatch w;
    w.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    w.sample();
    const int64_t sampled = w.sampledMs();
    EXPECT_EQ(w.advance(25), 25 * w.getFrequency() / 1000);
    EXPECT_EQ(w.sampledMs(), sampled - 25);
}

TEST(Stopwatch, ElapsedSplitsIntoHoursMinutesSecondsAndMilliseconds) {
    tiCStopwatch w(false);
    w.start();
    // 1 h 2 min 3.456 s ago.
    w.advance(-(3600000 + 120000 + 3456));
    int64_t h = 0, m = 0, s = 0, ms = 0;
    w.elapsedHms(h, m, s, ms);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_GE(ms, 456);
    EXPECT_LT(ms, 456 + 500);
}

TEST(Stopwatch, ACopiedStartReadsOnTheOthersTimeBase) {
    tiCStopwatch a;
    a.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    tiCStopwatch b;
    b.start();
    b.copyStart(a);
    EXPECT_EQ(b.getStartCount(), a.getStartCount());
    EXPECT_GE(b.elapsedMs(), 30);
    // A copy is the whole value: it reads like the original.
    tiCStopwatch c = a;
    EXPECT_GE(c.elapsedMs(), 30);
    EXPECT_TRUE(c.isRunning());
}
