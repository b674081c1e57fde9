// The clocks and the five timers: their readings, the network and fixed-step frames, frozen
// steps, the mission-countdown time base, and each class through an archive and back.
#include "neterror.h"
#include "netsystem.h"
#include "poArchive.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/timers.h"
#include "systhread.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The game clock on the fixed step: every step is exactly 66 ms, whatever the real time.
class gameClockTest : public testing::Test {
  protected:
    // The clock is a global shared by every test, so it is set up again here before each one. A
    // value of 1 selects the fixed step. The first update is taken here, so tests compare
    // differences from a reading of their own instead of absolute times.
    void SetUp() override {
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.init();
        gameClock.update(false);
    }
    // Timers read the clock and do not move by themselves, so time passes in a fixture test only
    // through this call: n steps are n * 66 ms.
    static void steps(int n) {
        for (int i = 0; i < n; ++i)
            gameClock.update(false);
    }
};

TEST_F(gameClockTest, FixedStepsAdvanceBy66WhateverTheRealTime) {
    const int64_t start = gameClock.getTime();
    const int32_t frames = gameClock.getFrameCount();
    steps(30);
    EXPECT_EQ(gameClock.getTime() - start, 1980);
    EXPECT_EQ(gameClock.getFrameCount() - frames, 30);
    EXPECT_EQ(gameClock.getFrameTime(), 66);
}

TEST(gameClock, TheFrontEndRunsOnRealTimeEvenInFixedStepMode) {
    GAME_STATE = GAME_FRONTEND;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    interfaceClock.init();
    interfaceClock.update(false);
    const int64_t before = interfaceClock.getTime();
    sys::sleep(100);
    // The sleep must show up in the step although the fixed step is selected. The bound is 90 and
    // not 100 to leave room for timer rounding.
    interfaceClock.update(false);
    EXPECT_GE(interfaceClock.getTime() - before, 90);
    EXPECT_EQ(interfaceClock.getFrameTime(), interfaceClock.getTime() - before);
}

TEST(gameClock, ANetworkFrameTakesTheAgreedTimeAndReportsItsOwnMeasure) {
    GAME_STATE = GAME_RUNNING;
    networkGame = true;
    netCSystem& net = networkSystem();
    // 80 differs from the fixed step of 66, so a clock that ignored the agreed time would be
    // noticed.
    net.setPredictedFrameTime(80);
    gameClock.init();
    gameClock.update(false); // starts the stopwatch
    // Equal bounds ask for an exact value. A step with no measurable time and one of 1500 ms are
    // both reported as 66, while a plausible 40 ms is reported as measured, with some slack. The
    // upper bound comes first in each row.
    struct Case {
        int sleepMs;
        int64_t reportedAtMost, reportedAtLeast;
    } cases[] = {{0, 66, 66}, {1500, 66, 66}, {40, 1000, 35}};
    for (const Case& c : cases) {
        const int64_t before = gameClock.getTime();
        if (c.sleepMs)
            sys::sleep(c.sleepMs);
        gameClock.update(false);
        // The clock moves by the agreed 80 ms in all three rows. The local measurement goes only
        // to the network system, so a slow machine does not change its own game time.
        EXPECT_EQ(gameClock.getTime() - before, 80) << c.sleepMs;
        EXPECT_EQ(gameClock.getFrameTime(), 80);
        EXPECT_LE(net.getLastFrameTime(), c.reportedAtMost) << c.sleepMs;
        EXPECT_GE(net.getLastFrameTime(), c.reportedAtLeast) << c.sleepMs;
    }
}

// The development key's clock advance: the time jumps, and the step after is no longer for it
// (a step of three hours would move every unit three hours' way at once), on either clock.
TEST(gameClock, ASkipAheadMovesTheTimeButNotTheNextStepsLength) {
    const auto flushLines = netCError::getNetERRORS_BEFORE_FLUSH();
    for (const bool fixedStep : {false, true}) {
        GAME_STATE = GAME_RUNNING;
        // 1 selects the fixed step and 0 real time; the assertion below makes sure that the switch
        // took effect before anything is measured.
        netCError::setNetERRORS_BEFORE_FLUSH(fixedStep ? 1 : 0);
        ASSERT_EQ(isFixedStepClock(), fixedStep);
        gameClock.init();
        gameClock.update(false);
        const int64_t before = gameClock.getTime();
        const int32_t frames = gameClock.getFrameCount();
        // Three hours in milliseconds: 3 * 3600 * 1000.
        gameClock.skipAhead(10800000);
        EXPECT_EQ(gameClock.getTime(), before + 10800000) << fixedStep;
        gameClock.update(false);
        EXPECT_LT(gameClock.getFrameTime(), tiCGameTime::kLongestFrame) << fixedStep;
        // Not an exact sum, because the step after the jump adds 66 ms on the fixed clock and
        // possibly nothing on the real one.
        EXPECT_GE(gameClock.getTime(), before + 10800000) << fixedStep;
        // The jump itself counts no frame; the one extra frame belongs to the update after it.
        EXPECT_EQ(gameClock.getFrameCount(), frames + 1);
    }
    netCError::setNetERRORS_BEFORE_FLUSH(flushLines);
}

TEST(gameClock, FrozenStepsTakeNoTimeAndCountNoFrame) {
    GAME_STATE = GAME_RUNNING;
    gameClock.init();
    gameClock.update(false);
    // A paused game, the end statistics and a modal screen each freeze the step on their own. The
    // fourth row shows that the argument to update overrides the freeze: the same paused state
    // then runs on.
    struct Case {
        int32_t state;
        bool modal;
        bool noFreeze;
        bool frozen;
    } cases[] = {{GAME_PAUSED, false, false, true},
                 {GAME_END_STATS, false, false, true},
                 {GAME_RUNNING, true, false, true},
                 {GAME_PAUSED, false, true, false},
                 {GAME_RUNNING, false, false, false}};
    for (const Case& c : cases) {
        GAME_STATE = c.state;
        modalScreenDrawing = c.modal;
        const int64_t before = gameClock.getTime();
        const int32_t frames = gameClock.getFrameCount();
        // Gives the step real time to swallow or to count, so a frozen step differs visibly from a
        // running one.
        sys::sleep(20);
        gameClock.update(c.noFreeze);
        if (c.frozen) {
            EXPECT_EQ(gameClock.getTime(), before) << c.state;
            EXPECT_EQ(gameClock.getFrameTime(), 0);
            EXPECT_EQ(gameClock.getFrameCount(), frames);
        } else {
            EXPECT_GE(gameClock.getTime() - before, 15) << c.state;
            EXPECT_EQ(gameClock.getFrameCount(), frames + 1);
        }
        // The paused real time is not counted afterwards either.
        GAME_STATE = GAME_RUNNING;
        // Both causes of freezing are lifted, so the next update really runs, and the next row
        // starts from a clean state.
        modalScreenDrawing = false;
        const int64_t after = gameClock.getTime();
        gameClock.update(false);
        // If a frozen step left its start mark behind, the 20 ms slept above would turn up here
        // and break the bound.
        EXPECT_LT(gameClock.getTime() - after, 15) << c.state;
    }
}

TEST(gameClock, ARecorderIsShownEachRealTimeStepAndANonZeroAnswerIsTheStepsTime) {
    struct Recorder : tiCRecorder {
        std::vector<int64_t> shown;
        int64_t answer = 0;
        // The clock passes in the step it measured. Returning 0 keeps that measurement; any other
        // value replaces it.
        int64_t recordTime(int64_t frameTime) override {
            shown.push_back(frameTime);
            return answer;
        }
    } recorder;
    GAME_STATE = GAME_RUNNING;
    interfaceClock.init();
    interfaceClock.setRecorder(&recorder);
    interfaceClock.update(false);
    interfaceClock.update(false);
    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(recorder.shown[1], interfaceClock.getFrameTime());
    // A played-back step: the recorded time, however long the real step took.
    const int64_t before = interfaceClock.getTime();
    // From here on the recorder plays back: the step must take exactly this value, far longer than
    // the real time between the two calls.
    recorder.answer = 4321;
    interfaceClock.update(false);
    EXPECT_EQ(interfaceClock.getFrameTime(), 4321);
    EXPECT_EQ(interfaceClock.getTime(), before + 4321);
    // The next real step measures from the clock's new time, not from the stopwatch's.
    recorder.answer = 0;
    interfaceClock.update(false);
    // The played-back step put the clock about four seconds ahead of real time. Measuring against
    // the old mark would give a step of roughly -4300 ms, so the clock has to take a new mark
    // after a playback.
    EXPECT_GE(interfaceClock.getFrameTime(), 0);
    EXPECT_LT(interfaceClock.getFrameTime(), 1000);
    // The clock outlives this test and the recorder is a local, so the pointer must be taken back
    // before the function ends.
    interfaceClock.setRecorder(nullptr);
}

TEST_F(gameClockTest, ACountdownOfDurationZeroCountsAndNeverExpires) {
    tiCCountdownTimer t;
    t.start(0);
    // Duration zero means no limit, not one that is already over: after 100 * 66 ms nothing has
    // expired, and only the uncapped reading shows the time passed.
    steps(100);
    EXPECT_TRUE(t.isCounting());
    EXPECT_FALSE(t.hasExpired());
    EXPECT_EQ(t.getRemaining(), 0);
    EXPECT_EQ(t.getElapsedUncapped(), 6600);
}

TEST_F(gameClockTest, APausedCountdownEndsAsMuchLater) {
    tiCCountdownTimer t;
    t.start(10000);
    steps(10);
    EXPECT_EQ(t.getRemaining(), 10000 - 660);
    t.pause();
    steps(76); // 5016 ms paused
    EXPECT_FALSE(t.isCounting());
    t.resume();
    // The 5016 ms of the pause must not be charged, so the remaining time is the same as just
    // before it.
    EXPECT_EQ(t.getRemaining(), 10000 - 660);
    steps(141); // 9306 ms more: 34 ms to go
    EXPECT_EQ(t.getRemaining(), 34);
    EXPECT_FALSE(t.hasExpired());
    // With 34 ms to go, a 66 ms step overshoots the end by 32 ms. The capped reading stops at the
    // duration, the uncapped one keeps the overshoot, and an expired countdown no longer counts.
    steps(1);
    EXPECT_TRUE(t.hasExpired());
    EXPECT_EQ(t.getRemaining(), 0);
    EXPECT_EQ(t.getElapsed(), 10000);
    EXPECT_EQ(t.getElapsedUncapped(), 10000 + 32);
    EXPECT_FALSE(t.isCounting());
}

TEST_F(gameClockTest, AResumedCountdownThatWasNotPausedStartsAfresh) {
    tiCCountdownTimer t(1000);
    steps(5);
    // The constructor sets a duration but starts nothing, so the five steps before this call do
    // not count. With no pause to continue from, resume begins at the current time and two steps
    // give 132 ms.
    t.resume();
    steps(2);
    EXPECT_EQ(t.getElapsed(), 132);
    t.clear();
    EXPECT_FALSE(t.isCounting());
    EXPECT_EQ(t.getDuration(), 0);
}

TEST_F(gameClockTest, TheMissionTimeBaseIsTakenOffOnce) {
    tiCCountdownTimerEA t(100000);
    t.start(100000);
    steps(10);
    EXPECT_EQ(t.getElapsed(), 0) << "no base yet: nothing elapsed";
    // Play begins now: the time before it does not count.
    tiCCountdownTimerEA::setTimeBase(660);
    // Fifteen steps since the start are 990 ms; less the base of 660 that leaves 330.
    steps(5);
    EXPECT_EQ(t.getElapsed(), 330);
    // The reading above moved the correction into the timer and left 1 as the mark for a base
    // already used. Without that mark the next reading would subtract 660 again.
    EXPECT_EQ(tiCCountdownTimerEA::getTimeBase(), 1);
    steps(5);
    EXPECT_EQ(t.getElapsed(), 660) << "later readings are not corrected again";
}

TEST_F(gameClockTest, APeriodicTimerTicksOncePerPeriod) {
    tiCPeriodicTimer t;
    t.start(200);
    EXPECT_FALSE(t.hasTicked());
    steps(3); // 198
    EXPECT_FALSE(t.hasTicked());
    EXPECT_EQ(t.getPhase(), 198);
    EXPECT_EQ(t.getTimeToNext(), 2);
    // 264 ms passes the first boundary at 200. The first query reports the tick and uses it up, so
    // the second one is false.
    steps(1); // 264
    EXPECT_TRUE(t.hasTicked());
    EXPECT_FALSE(t.hasTicked());
    // The boundaries at 400 and 600 are both passed since the last query.
    steps(6); // 660: three periods
    EXPECT_TRUE(t.hasTicked());
    t.pause();
    steps(10);
    t.resume();
    // 660 modulo 200 is 60; the ten steps spent paused do not move the phase.
    EXPECT_EQ(t.getPhase(), 60);
    tiCPeriodicTimer none;
    // A period of zero has no phase to compute and must neither tick nor divide by the period.
    none.start(0);
    steps(2);
    EXPECT_EQ(none.getPhase(), 0);
    EXPECT_FALSE(none.hasTicked());
}

TEST_F(gameClockTest, AStopwatchTimerPausesAndResumes) {
    tiTimer t;
    // Resuming a timer that never ran starts it from zero. Reset, further down, both clears the
    // reading and stops the timer.
    t.resume();
    steps(2);
    EXPECT_EQ(t.getElapsed(), 132);
    t.pause();
    steps(5);
    EXPECT_EQ(t.getElapsed(), 132);
    t.resume();
    steps(1);
    EXPECT_EQ(t.getElapsed(), 198);
    EXPECT_TRUE(t.isRunning());
    t.reset();
    EXPECT_EQ(t.getElapsed(), 0);
    EXPECT_FALSE(t.isRunning());
}

TEST(tiCTime, SplitsIntoHoursMinutesSecondsAndMilliseconds) {
    // The units are counts per second. So 250 at 100 per second is 2.5 seconds, and 25 hours read
    // as 1. Negative values round toward zero, which gives every part the same sign: -1500 becomes
    // -1 and -500.
    struct Case {
        int64_t value, units, h, m, s, ms;
    } cases[] = {
        {(25 * 3600 + 60 + 1) * 1000 + 1, 1000, 1, 1, 1, 1}, // hours wrap at 24
        {90061, 1, 1, 1, 1, 0},                              // whole seconds
        {250, 100, 0, 0, 2, 500},                            // centiseconds
        {-1500, 1000, 0, 0, -1, -500},
        {12345, 0, 0, 0, 0, 0}, // no units: zeros
        {12345, -5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 9 shows that split writes all four outputs, even when the units are zero
        // or negative.
        int64_t h = 9, m = 9, s = 9, ms = 9;
        tiCTime(c.value, c.units).split(h, m, s, ms);
        EXPECT_EQ(h, c.h) << c.value;
        EXPECT_EQ(m, c.m) << c.value;
        EXPECT_EQ(s, c.s) << c.value;
        EXPECT_EQ(ms, c.ms) << c.value;
    }
}

// Writes the object to a memory archive and reads it back into a fresh object of its class
// (made by its factory, as a saved game reads it).
template <class T> std::unique_ptr<T> roundTrip(T& object) {
    poCArchive out;
    out.openMemory();
    // Written through a base class pointer, not as a plain object, so that reading can create the
    // object instead of filling an existing one.
    poCPersistence* p = &object;
    out.serialize(p, false);
    EXPECT_TRUE(out.close()) << out.getError();
    poCArchive in;
    EXPECT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    T* read = nullptr;
    in.serialize(read, true);
    // Takes the object over from the archive, so the unique_ptr returned below is its only owner.
    EXPECT_TRUE(in.claim(read));
    EXPECT_TRUE(in.close()) << in.getError();
    return std::unique_ptr<T>(read);
}

TEST_F(gameClockTest, EachTimerComesBackFromAnArchive) {
    tiTimer stopwatchTimer;
    stopwatchTimer.resume();
    tiCCountdownTimer countdown;
    countdown.start(5000);
    tiCPeriodicTimer periodic;
    periodic.start(100);
    tiCCountdownTimerEA mission(7000);
    mission.start(7000);
    // 1 marks the base as already used, so the mission countdown reads its full 660 ms
    // uncorrected.
    tiCCountdownTimerEA::setTimeBase(1);
    steps(10);
    EXPECT_EQ(mission.getElapsed(), 660);
    // Uses up the six periods passed in 660 ms. If the count were not saved, the copy would report
    // a tick below.
    periodic.hasTicked();

    // The game clock does not step during the round trips, so each copy must read exactly what its
    // original reads.
    auto t = roundTrip(stopwatchTimer);
    EXPECT_EQ(t->getElapsed(), 660);
    EXPECT_TRUE(t->isRunning());
    auto c = roundTrip(countdown);
    EXPECT_EQ(c->getRemaining(), 5000 - 660);
    EXPECT_EQ(c->getDuration(), 5000);
    auto p = roundTrip(periodic);
    EXPECT_FALSE(p->hasTicked()) << "the count of periods came along";
    EXPECT_EQ(p->getPhase(), 60);
    auto m = roundTrip(mission);
    EXPECT_EQ(m->getElapsed(), 660);
    tiCTime value(3723004, 1000);
    auto v = roundTrip(value);
    int64_t h, min, s, ms;
    v->split(h, min, s, ms);
    // Packs the four parts into one decimal number, 10203004, so a single comparison checks them
    // all.
    EXPECT_EQ(h * 10000000 + min * 100000 + s * 1000 + ms,
              1 * 10000000 + 2 * 100000 + 3 * 1000 + 4);

    // The copy is tied to the running game clock, not just a stored number: three more steps take
    // another 198 ms off it.
    steps(3);
    EXPECT_EQ(c->getRemaining(), 5000 - 660 - 198);
}

TEST(gameClock, TheMissionTimeBaseTravelsOnceWithTheMissionCountdowns) {
    tiCCountdownTimerEA a(100), b(200);
    tiCCountdownTimerEA::setTimeBase(4321);
    poCArchive out;
    out.openMemory();
    out.serialize(a, false);
    out.serialize(b, false);
    tiCCountdownTimer plain(300);
    out.serialize(plain, false);
    ASSERT_TRUE(out.close());
    // Clears the shared base, so the 4321 expected below can only have come from the archive.
    tiCCountdownTimerEA::setTimeBase(0);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    tiCCountdownTimerEA ra, rb;
    tiCCountdownTimer rplain;
    // Records carry on in the order they were written, so the reads must follow the same order.
    in.serialize(ra, true);
    in.serialize(rb, true);
    in.serialize(rplain, true);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_EQ(tiCCountdownTimerEA::getTimeBase(), 4321);
    EXPECT_EQ(rb.getDuration(), 200);
    EXPECT_EQ(rplain.getDuration(), 300);
    // Written once: the three records are as long as three plain countdowns and one base.
    const auto sizeOf = [](std::initializer_list<tiCCountdownTimer*> timers) {
        poCArchive a;
        a.openMemory();
        for (tiCCountdownTimer* t : timers)
            a.serialize(*t, false);
        EXPECT_TRUE(a.close());
        return a.getBytes().size();
    };
    // A mission countdown and a plain one differ in size only by the base, so the difference is
    // the size of one base. A second copy for the other mission countdown would make the archive
    // longer than the sum below.
    const size_t oneBase = sizeOf({&a}) - sizeOf({&plain});
    EXPECT_GT(oneBase, 0u);
    EXPECT_EQ(out.getBytes().size(), sizeOf({&plain, &plain, &plain}) + oneBase);
}

TEST(gameClock, ALoadedClockIsReBasedOnItsOwnTime) {
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    tiCGameTime saved;
    saved.init();
    for (int i = 0; i < 10; ++i)
        saved.update(false);
    auto loaded = roundTrip(saved);
    // Reading leaves the clock marked, because its time no longer matches this machine's counter;
    // the time and frame count are already the saved ones.
    EXPECT_TRUE(loaded->isRebasePending());
    EXPECT_EQ(loaded->getTime(), 660);
    EXPECT_EQ(loaded->getFrameCount(), 10);
    // On real time the first step after loading goes on from the saved time.
    netCError::setNetERRORS_BEFORE_FLUSH(0);
    loaded->update(false);
    EXPECT_FALSE(loaded->isRebasePending());
    EXPECT_GE(loaded->getTime(), 660);
    // The step is measured from the moment of rebasing, so it is short. A stale mark could give a
    // step of any length.
    EXPECT_LT(loaded->getTime(), 660 + 500);
    EXPECT_EQ(loaded->getFrameCount(), 11);
}

// A clock written, read back, re-based as a load does and written again some real time later
// gives the same bytes: nothing of the machine's counter goes into them.
TEST(gameClock, ALoadedClockWritesTheBytesItWasReadFrom) {
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    const auto bytesOf = [](tiCGameTime& clock) {
        poCArchive a;
        a.openMemory();
        a.serialize(clock, false);
        EXPECT_TRUE(a.close()) << a.getError();
        return a.getBytes();
    };
    tiCGameTime saved;
    saved.init();
    for (int i = 0; i < 10; ++i)
        saved.update(false);
    const std::vector<unsigned char> first = bytesOf(saved);
    auto loaded = roundTrip(saved);
    // Lets the real counter move on, so that any trace of it in the archive would change the
    // bytes.
    sys::sleep(20);
    loaded->rebase();
    EXPECT_EQ(bytesOf(*loaded), first);
    // Writing must not alter the clock either: the original still gives the same bytes.
    EXPECT_EQ(bytesOf(saved), first);
}

TEST_F(gameClockTest, CountdownsReadZeroWhileTheClockWaitsForItsRebase) {
    tiCCountdownTimer t;
    t.start(1000);
    steps(3);
    gameClock.markRebase();
    // A pending rebase makes time differences unreliable, so the countdown reads as if just
    // started.
    EXPECT_EQ(t.getElapsed(), 0);
    EXPECT_EQ(t.getRemaining(), 1000);
    steps(1);
    // The step does the pending rebase, and the earlier 198 ms come back with the new 66: the zero
    // was only a reading, not a restart.
    EXPECT_EQ(t.getElapsed(), 264);
}

TEST_F(gameClockTest, ARebaseDoneAtOnceLetsTheTimersReadTheirTimeBeforeTheNextStep) {
    tiCCountdownTimer t;
    t.start(1000);
    steps(3);
    const int64_t time = gameClock.getTime();
    const int32_t frames = gameClock.getFrameCount();
    gameClock.markRebase();
    // Clears the mark without a step: time and frame count stay as they were and the countdown is
    // readable again at once.
    gameClock.rebase();
    EXPECT_FALSE(gameClock.isRebasePending());
    EXPECT_EQ(gameClock.getTime(), time);
    EXPECT_EQ(gameClock.getFrameCount(), frames);
    EXPECT_EQ(t.getElapsed(), 198);
    EXPECT_EQ(t.getRemaining(), 802);
    steps(1);
    // Only one step is added to the 198 ms, so the rebase is not applied a second time by the
    // update.
    EXPECT_EQ(t.getElapsed(), 264);
}

} // namespace
