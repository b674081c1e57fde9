// The animator: clock, positions by mode, play once, delayed start, pause, override, update
// modes, timed duration change, copies, the script block and the dump.
#include "animtestutil.h"

#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxscript.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using oxanimtest::AnimTest;
using oxtest::readBytes;
using oxtest::writeBytes;

namespace {

// Checks how an animator turns the shared clock into a position, when it changes its own mode, and
// how its state passes through copies, a script block and a dump. The clock, its frame counter and
// the callback are static, so they belong to all animators at once, and the tests set them with
// that in mind. Setting a mode starts a run at the current clock time, and asking for the position
// is what brings a run up to date. The fixture empties g_messages before each test, and
// recordMessage fills it with what the callback receives.
std::vector<std::pair<oxAnimatorMessage, uint32_t>> g_messages;

void recordMessage(oxAnimatorMessage message, uint32_t data) {
    g_messages.emplace_back(message, data);
}

class Animator : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        g_messages.clear();
    }
};

// With true, setTime restarts the clock: the delta and the frame counter go to 0. With false it
// makes a step: from 5.0 to 5.04 the delta is 0.04 and the counter goes to 1.
TEST_F(Animator, ClockMovesAndResets) {
    oxCAnimator::setTime(5.0f, true);
    oxCAnimator::setTime(5.04f, false);
    EXPECT_FLOAT_EQ(oxCAnimator::getTime(), 5.04f);
    EXPECT_NEAR(oxCAnimator::getDeltaTime(), 0.04f, 1e-6f);
    EXPECT_EQ(oxCAnimator::getFrameCount(), 1);
    oxCAnimator::setTime(7.0f, true);
    EXPECT_EQ(oxCAnimator::getDeltaTime(), 0.0f);
    EXPECT_EQ(oxCAnimator::getFrameCount(), 0);
}

// One run, started at clock time 8 and asked for its position elapsed seconds later. The mode is
// an int so that a row can also hold a number that names no mode.
struct PositionCase {
    const char* what;
    int mode;
    float phase;
    float duration;
    float elapsed;
    float expected;
};

// The looping rows rest on the fraction of phase + elapsed / duration: 0.25 + 3 / 2 = 1.75 gives
// 0.75. Backward is 1 minus that fraction, so 2.5 / 2 = 1.25 gives 0.75. Ping-pong doubles the
// fraction and folds it back at 1: 1.125 leaves 0.125 and gives 0.25, while 0.75 gives 1.5 and
// folds to 0.5. Play once leaves the phase out, so 1 / 2 gives 0.5 in spite of phase 0.3. A
// finished run answers its phase, or 1 when the phase is 0.
TEST_F(Animator, PositionByMode) {
    const PositionCase cases[] = {
        {"loop forward at start", oxANIMATOR_LOOPFORWARD, 0.25f, 2.0f, 0.0f, 0.25f},
        {"loop forward after 1 s", oxANIMATOR_LOOPFORWARD, 0.25f, 2.0f, 1.0f, 0.75f},
        {"loop forward wraps", oxANIMATOR_LOOPFORWARD, 0.25f, 2.0f, 3.0f, 0.75f},
        {"loop backward at start", oxANIMATOR_LOOPBACKWARD, 0.25f, 2.0f, 0.0f, 0.75f},
        {"loop backward after 1 s", oxANIMATOR_LOOPBACKWARD, 0.25f, 2.0f, 1.0f, 0.25f},
        {"loop backward wraps", oxANIMATOR_LOOPBACKWARD, 0.0f, 2.0f, 2.5f, 0.75f},
        {"ping-pong going out", oxANIMATOR_PINGPONG, 0.0f, 1.0f, 0.25f, 0.5f},
        {"ping-pong at the turn", oxANIMATOR_PINGPONG, 0.0f, 1.0f, 0.5f, 1.0f},
        {"ping-pong coming back", oxANIMATOR_PINGPONG, 0.0f, 1.0f, 0.75f, 0.5f},
        {"ping-pong next cycle", oxANIMATOR_PINGPONG, 0.0f, 1.0f, 1.125f, 0.25f},
        {"finished, phase 0", oxANIMATOR_FINISHED, 0.0f, 1.0f, 3.0f, 1.0f},
        {"finished, phase 0.3", oxANIMATOR_FINISHED, 0.3f, 1.0f, 3.0f, 0.3f},
        {"origin holds the phase", oxANIMATOR_ORIGIN, 0.4f, 1.0f, 5.0f, 0.4f},
        {"off holds the phase", oxANIMATOR_OFF, 0.4f, 1.0f, 5.0f, 0.4f},
        {"play once half way", oxANIMATOR_PLAYONCE, 0.3f, 2.0f, 1.0f, 0.5f},
        {"unknown mode gives seconds", 7, 0.0f, 1.0f, 1.5f, 1.5f},
    };
    for (const PositionCase& c : cases) {
        oxCAnimator::setTime(8.0f, true);
        oxCAnimator a;
        a.setPhase(c.phase);
        a.setDuration(c.duration);
        // The mode comes after the phase and duration and before the clock moves, because it fixes
        // the start from which elapsed is counted.
        a.setMode(oxAnimatorMode(c.mode));
        oxCAnimator::setTime(8.0f + c.elapsed, false);
        EXPECT_NEAR(a.getInterpolatedTime(), c.expected, 1e-5f) << c.what;
    }
}

// The duration is left unset here and counts as 0. The position must then be 0 even in the modes
// that would hold the phase of 0.5, and a run without length has no end to report.
TEST_F(Animator, ZeroDurationGivesZeroInEveryModeAndNeverFinishes) {
    for (int mode = 0; mode <= 7; ++mode) {
        oxCAnimator::setTime(1.0f, true);
        oxCAnimator a;
        a.setPhase(0.5f);
        a.setMode(oxAnimatorMode(mode));
        oxCAnimator::setTime(100.0f, false);
        EXPECT_EQ(a.getInterpolatedTime(), 0.0f) << "mode " << mode;
        EXPECT_EQ(int(a.getMode()), mode);
    }
    oxCAnimator::setCallback(recordMessage);
    oxCAnimator once;
    once.setMode(oxANIMATOR_PLAYONCE);
    oxCAnimator::setTime(1000.0f, false);
    // Called for its side effect: the end of a run is noticed while the position is worked out, so
    // without this call the checks below would prove nothing.
    once.getInterpolatedTime();
    EXPECT_FALSE(once.isFinished());
    EXPECT_TRUE(g_messages.empty());
}

// The run lasts from 10 to 12 with the end included. It finishes at the first position asked for
// after 12, and the callback goes out at that moment.
TEST_F(Animator, PlayOnceEndsWithExactlyOneCallback) {
    oxCAnimator::setCallback(recordMessage);
    oxCAnimator::setTime(10.0f, true);
    oxCAnimator a;
    a.setDuration(2.0f);
    // This value comes back as the second argument of the callback, which lets a host tell its
    // animators apart.
    a.setAnimData(0xC0FFEEu);
    a.setMode(oxANIMATOR_PLAYONCE);
    EXPECT_FALSE(a.isFinished());

    oxCAnimator::setTime(11.0f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 0.5f);
    oxCAnimator::setTime(12.0f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 1.0f); // the end itself is still inside the run
    EXPECT_EQ(a.getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_TRUE(g_messages.empty());

    oxCAnimator::setTime(12.5f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 1.0f);
    EXPECT_EQ(a.getMode(), oxANIMATOR_FINISHED);
    EXPECT_TRUE(a.isFinished());
    // Finishing moves the start to the time at which the end was noticed, 12.5, and not to 12,
    // where the run was due to end.
    EXPECT_FLOAT_EQ(a.getStartTime(), 12.5f);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].first, oxANIMATOR_MSG_FINISHED);
    EXPECT_EQ(g_messages[0].second, 0xC0FFEEu);

    // A finished run stays at 1 and sends nothing more, however often it is asked.
    oxCAnimator::setTime(20.0f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 1.0f);
    EXPECT_EQ(g_messages.size(), 1u);

    a.forceCallback();
    EXPECT_EQ(g_messages.size(), 2u);
    oxCAnimator::setCallback(nullptr);
    a.forceCallback(); // no callback: nothing to call
    EXPECT_EQ(g_messages.size(), 2u);
}

// A delay turns play once into a waiting run: the mode reads as off and the start lies ahead, at
// 10 + 3 = 13. The wait ends at 13 exactly, and the run then lasts until 15.
TEST_F(Animator, DelayedStartWaitsThenRunsFromZero) {
    oxCAnimator::setCallback(recordMessage);
    oxCAnimator::setTime(10.0f, true);
    oxCAnimator a;
    a.setDuration(2.0f);
    a.setDelay(3.0f);
    a.setMode(oxANIMATOR_PLAYONCE);
    EXPECT_EQ(a.getMode(), oxANIMATOR_OFF);
    EXPECT_TRUE(a.isDelayActive());
    EXPECT_FLOAT_EQ(a.getStartTime(), 13.0f);

    oxCAnimator::setTime(12.5f, false);
    EXPECT_FALSE(a.needToUpdate());
    EXPECT_EQ(a.getInterpolatedTime(), 0.0f);
    EXPECT_EQ(a.getMode(), oxANIMATOR_OFF);

    // Freezing a waiting run keeps it waiting for its time.
    a.setMode(oxANIMATOR_OFF);
    EXPECT_TRUE(a.isDelayActive());

    oxCAnimator::setTime(13.0f, false);
    // This question also changes the animator: it notices that the wait is over and switches the
    // mode, before any position is asked for.
    EXPECT_TRUE(a.needToUpdate());
    EXPECT_EQ(a.getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_EQ(a.getInterpolatedTime(), 0.0f);
    oxCAnimator::setTime(14.0f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 0.5f);
    oxCAnimator::setTime(15.5f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 1.0f);
    EXPECT_EQ(a.getMode(), oxANIMATOR_FINISHED);
    EXPECT_FALSE(a.isDelayActive());
    EXPECT_EQ(g_messages.size(), 1u);
}

// Here needToUpdate is not called, so the position itself has to end the wait. The run counts from
// its planned start and not from the moment of noticing: (14 - 13) / 2 = 0.5.
TEST_F(Animator, DelayedStartAlsoNoticedByThePosition) {
    oxCAnimator::setTime(10.0f, true);
    oxCAnimator a;
    a.setDuration(2.0f);
    a.setDelay(3.0f);
    a.setMode(oxANIMATOR_PLAYONCE);
    oxCAnimator::setTime(14.0f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 0.5f);
    EXPECT_EQ(a.getMode(), oxANIMATOR_PLAYONCE);
}

// The pause at 4 holds the position at 4 / 10 = 0.4. Unpausing at 9 moves the start on by the 5
// seconds spent paused, so the run goes on where it stopped: at 10 the position is (10 - 5) / 10 =
// 0.5.
TEST_F(Animator, PauseHoldsThePositionAndUnpauseShiftsTheStart) {
    oxCAnimator::setTime(0.0f, true);
    oxCAnimator a;
    a.setDuration(10.0f);
    a.setMode(oxANIMATOR_LOOPFORWARD);
    oxCAnimator::setTime(4.0f, false);
    a.pause();
    EXPECT_TRUE(a.isPaused());
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 0.4f);
    oxCAnimator::setTime(6.0f, false);
    a.pause(); // already paused: the pause time stays 4
    oxCAnimator::setTime(9.0f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 0.4f);
    a.unpause();
    EXPECT_FALSE(a.isPaused());
    EXPECT_FLOAT_EQ(a.getStartTime(), 5.0f);
    a.unpause(); // not paused: nothing moves
    EXPECT_FLOAT_EQ(a.getStartTime(), 5.0f);
    oxCAnimator::setTime(10.0f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 0.5f);
}

// The override factor takes the place of elapsed / duration, while the phase still counts: 0.25 +
// 0.5 = 0.75 at every clock time.
TEST_F(Animator, ManualOverrideIgnoresTheClock) {
    oxCAnimator a;
    a.setDuration(2.0f);
    a.setPhase(0.25f);
    a.setMode(oxANIMATOR_LOOPFORWARD);
    a.setManualOverride(true, 0.5f);
    EXPECT_TRUE(a.getManualOverrideActive());
    EXPECT_EQ(a.getManualOverrideFactor(), 0.5f);
    for (float t : {0.0f, 7.3f, 100.0f}) {
        oxCAnimator::setTime(t, false);
        EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 0.75f) << t;
    }
    a.setManualOverride(false, 0.5f);
    oxCAnimator::setTime(101.0f, false);
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), std::fmod(0.25f + 101.0f / 2.0f, 1.0f));
}

TEST_F(Animator, PeriodicUpdateEveryFrameStepFrames) {
    oxCAnimator a;
    a.setUpdateMode(oxANIMATOR_PERIODIC);
    a.setFrameStep(3);
    std::vector<int> updated;
    for (int frame = 0; frame <= 7; ++frame) {
        // The fixture leaves the frame counter at 0, so frame 0 is tested before the first step of
        // the clock.
        if (frame > 0)
            oxCAnimator::setTime(float(frame), false);
        ASSERT_EQ(oxCAnimator::getFrameCount(), frame);
        if (a.needToUpdate())
            updated.push_back(frame);
    }
    // An update is due when the frame counter is a multiple of the step, and 0 counts as one.
    EXPECT_EQ(updated, (std::vector<int>{0, 3, 6}));
}

TEST_F(Animator, UpdateModes) {
    struct {
        int updateMode;
        int frameStep;
        bool expected; // on frame 1 of the clock
    } cases[] = {
        {oxANIMATOR_EVERYFRAME, 5, true},
        {oxANIMATOR_CONTINUOUS, 5, true},
        {oxANIMATOR_PERIODIC, 2, false},
        // A step below 1 cannot divide the frame counter: such an animator updates every frame.
        {oxANIMATOR_PERIODIC, 0, true},
        {oxANIMATOR_PERIODIC, -3, true},
        {3, 1, false},
    };
    // One step brings the counter to 1, which a period of 2 does not divide. The last row has step
    // 1, which would be due on any frame, so its false comes from the unknown update mode alone.
    oxCAnimator::setTime(1.0f, false);
    for (const auto& c : cases) {
        oxCAnimator a;
        a.setUpdateMode(oxAnimatorUpdateMode(c.updateMode));
        a.setFrameStep(c.frameStep);
        EXPECT_EQ(a.needToUpdate(), c.expected) << c.updateMode << " step " << c.frameStep;
        EXPECT_EQ(a.getFrameStep(), c.frameStep); // kept as given
    }
}

// Setting the mode starts the change and replaces the duration of 7 by 2. At 25, 5 of the 10
// seconds are over: 2 + (4 - 2) * 0.5 = 3. At 31 the change is over and the duration stays at 4.
TEST_F(Animator, TimedDurationChange) {
    oxCAnimator::setTime(20.0f, true);
    oxCAnimator a;
    a.setDuration(7.0f);
    a.setVariableDuration(true, 2.0f, 4.0f, 10.0f);
    a.setMode(oxANIMATOR_LOOPFORWARD);
    EXPECT_EQ(a.getDuration(), 2.0f);
    oxCAnimator::setTime(25.0f, false);
    // The position is asked for because that moves the duration along; the result itself is not
    // needed.
    a.getInterpolatedTime();
    EXPECT_FLOAT_EQ(a.getDuration(), 3.0f);
    oxCAnimator::setTime(31.0f, false);
    a.getInterpolatedTime();
    EXPECT_EQ(a.getDuration(), 4.0f);

    bool active = false;
    float start = 0, end = 0, change = 0;
    // These are the settings of the change and not its progress, so the start is still 2 after the
    // duration has reached 4.
    a.getVariableDuration(active, start, end, change);
    EXPECT_TRUE(active);
    EXPECT_EQ(start, 2.0f);
    EXPECT_EQ(end, 4.0f);
    EXPECT_EQ(change, 10.0f);
}

TEST_F(Animator, DurationChangeOverNoTimeIsCompleteAtOnce) {
    // The change would otherwise divide 0 by 0 and make every position NaN.
    oxCAnimator::setTime(20.0f, true);
    oxCAnimator a;
    a.setVariableDuration(true, 2.0f, 4.0f, 0.0f);
    a.setMode(oxANIMATOR_LOOPFORWARD);
    const float position = a.getInterpolatedTime();
    EXPECT_TRUE(std::isfinite(position));
    EXPECT_EQ(a.getDuration(), 4.0f);
}

// The copy constructor keeps the settings (phase, frame rate, delay), the start time and the
// pause, but drops the mode, the anim data, the wait and the duration change. Assignment takes
// those along too. Code that needs a running duplicate therefore has to assign.
TEST_F(Animator, CopyStartsAFreshRunAssignmentCopiesAll) {
    oxCAnimator::setTime(10.0f, true);
    oxCAnimator a;
    a.setDuration(2.0f);
    a.setPhase(0.125f);
    a.setDelay(3.0f);
    a.setAnimData(42);
    a.setFrameRate(25);
    a.setVariableDuration(true, 1.0f, 3.0f, 4.0f);
    a.setMode(oxANIMATOR_PLAYONCE); // waiting, with a duration change running
    a.pause();

    oxCAnimator copy(a);
    EXPECT_EQ(copy.getMode(), oxANIMATOR_OFF);
    EXPECT_EQ(copy.getAnimData(), 0u);
    EXPECT_FALSE(copy.isDelayActive());
    EXPECT_TRUE(copy.isPaused());
    EXPECT_EQ(copy.getPhase(), 0.125f);
    EXPECT_EQ(copy.getFrameRate(), 25);
    EXPECT_EQ(copy.getStartTime(), a.getStartTime());
    // No duration change runs in the copy: its duration stays where it is.
    oxCAnimator::setTime(15.0f, false);
    EXPECT_EQ(copy.getDelay(), 3.0f);
    // Unpaused before the position is asked for, so that the pause cannot be what keeps the
    // duration still. The assigned animator below gets the same treatment.
    copy.unpause();
    copy.getInterpolatedTime();
    EXPECT_EQ(copy.getDuration(), 1.0f);

    oxCAnimator assigned;
    assigned = a;
    EXPECT_EQ(assigned.getAnimData(), 42u);
    EXPECT_TRUE(assigned.isDelayActive());
    EXPECT_TRUE(assigned.isPaused());
    assigned.unpause();
    assigned.getInterpolatedTime();
    EXPECT_NE(assigned.getDuration(), 1.0f); // its duration change goes on
}

// ---- script block --------------------------------------------------------------------------

class AnimatorScript : public Animator {
  protected:
    // The script is local, so it has ended by the time a test looks at the file.
    bool write(oxCAnimator& a, const char* file, bool binary) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        return s.openWrite(file, binary) && a.writeScript(&s);
    }

    // Takes the keyword off the script first, because the animator's reader starts at the opening
    // bracket. The error code is kept on success as well as on failure, but when the keywords or
    // the file cannot be loaded, lastError still holds the code of the read before.
    bool read(oxCAnimator& a, const char* file, oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead(file, true))
            return false;
        s.setErrorLevel(level);
        const bool ok = s.readTokenType() == oxTOKEN_SYMBOL && s.readSymbol() == oxID_ANIMATOR &&
                        a.readScript(&s);
        lastError = s.getError();
        return ok;
    }

    bool readText(oxCAnimator& a, const std::string& text,
                  oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL) {
        writeBytes("hand.oxs", text);
        return read(a, "hand.oxs", level);
    }

    oxScriptError lastError = oxSCRIPTERROR_NONE;
};

oxCAnimator sampleAnimator() {
    oxCAnimator a;
    a.setVariableDuration(true, 1.5f, 3.25f, 6.0f);
    a.setMode(oxANIMATOR_LOOPBACKWARD); // starts the duration change at 1.5
    a.setUpdateMode(oxANIMATOR_PERIODIC);
    a.setFrameStep(4);
    a.setFrameRate(25);
    // Set after the mode, so it replaces the 1.5 that the change had just put in. The block then
    // has to carry two different numbers: 2.5 as the duration and 1.5 as the start of the change.
    a.setDuration(2.5f);
    a.setPhase(0.125f);
    a.setDelay(0.75f);
    return a;
}

TEST_F(AnimatorScript, RoundTripTextAndBinary) {
    for (bool binary : {false, true}) {
        // With the clock at 50, the start time of 0 found after loading cannot simply be the time
        // of loading.
        oxCAnimator::setTime(50.0f, true);
        oxCAnimator a = sampleAnimator();
        const char* file = binary ? "anim.oxb" : "anim.oxs";
        ASSERT_TRUE(write(a, file, binary)) << binary;
        if (!binary) {
            const std::string text = readBytes(file);
            EXPECT_NE(text.find("animator"), std::string::npos) << text;
            EXPECT_NE(text.find("loopbackward"), std::string::npos) << text;
            EXPECT_NE(text.find("0.1250000000"), std::string::npos) << text;
        }
        oxCAnimator b;
        ASSERT_TRUE(read(b, file)) << binary;
        EXPECT_EQ(b.getMode(), oxANIMATOR_LOOPBACKWARD);
        EXPECT_EQ(b.getUpdateMode(), oxANIMATOR_PERIODIC);
        EXPECT_EQ(b.getFrameStep(), 4);
        EXPECT_EQ(b.getFrameRate(), 25);
        // The sample's numbers are sums of powers of two that ten decimals hold exactly, so even
        // the text form can be compared without a tolerance.
        EXPECT_EQ(b.getDuration(), 2.5f);
        EXPECT_EQ(b.getPhase(), 0.125f);
        EXPECT_EQ(b.getDelay(), 0.75f);
        bool active = false;
        float start = 0, end = 0, change = 0;
        b.getVariableDuration(active, start, end, change);
        EXPECT_TRUE(active);
        EXPECT_EQ(start, 1.5f);
        EXPECT_EQ(end, 3.25f);
        EXPECT_EQ(change, 6.0f);
        // Loaded running animators are locked to clock time 0.
        EXPECT_EQ(b.getStartTime(), 0.0f);
        EXPECT_FALSE(b.isFinished());
    }
}

TEST_F(AnimatorScript, EveryModeAndUpdateModeRoundTrips) {
    for (int mode = 0; mode <= 6; ++mode) {
        for (int update = 0; update <= 2; ++update) {
            oxCAnimator a;
            a.setDuration(1.0f);
            a.setUpdateMode(oxAnimatorUpdateMode(update));
            a.setMode(oxAnimatorMode(mode));
            ASSERT_TRUE(write(a, "modes.oxs", false));
            oxCAnimator b;
            // Starting from ping-pong, a mode that the reader failed to set would show up in each
            // round that writes another mode.
            b.setMode(oxANIMATOR_PINGPONG);
            ASSERT_TRUE(read(b, "modes.oxs")) << mode << " " << update;
            EXPECT_EQ(int(b.getMode()), mode);
            EXPECT_EQ(int(b.getUpdateMode()), update);
        }
    }
}

TEST_F(AnimatorScript, WithoutDurationChangeNoEntryIsWritten) {
    oxCAnimator a;
    ASSERT_TRUE(write(a, "plain.oxs", false));
    EXPECT_EQ(readBytes("plain.oxs").find("variableduration"), std::string::npos);
}

TEST_F(AnimatorScript, LoopForwardLoadsLockedToClockZero) {
    oxCAnimator::setTime(50.0f, true);
    oxCAnimator a;
    ASSERT_TRUE(readText(a, "animator (\n\tmode (loopforward)\n\trate (2.0)\n)\n"));
    EXPECT_EQ(a.getMode(), oxANIMATOR_LOOPFORWARD);
    EXPECT_EQ(a.getStartTime(), 0.0f);
    oxCAnimator::setTime(51.0f, false);
    // The rate entry is the duration in seconds: 51 / 2 = 25.5 gives 0.5.
    EXPECT_FLOAT_EQ(a.getInterpolatedTime(), 0.5f);
}

// The entries take effect in the order they are read. The delay is already 3 when the mode starts
// the run, so the run waits until 10 + 3 = 13, and the rate that follows leaves the wait alone.
TEST_F(AnimatorScript, DelayReadBeforePlayOnceMakesAWaitingRun) {
    oxCAnimator::setTime(10.0f, true);
    oxCAnimator a;
    ASSERT_TRUE(readText(a, "animator (startdelay (3.0) mode (playonce) rate (2.0))"));
    EXPECT_EQ(a.getMode(), oxANIMATOR_OFF);
    EXPECT_TRUE(a.isDelayActive());
    EXPECT_EQ(a.getStartTime(), 13.0f); // a waiting run keeps its start
}

TEST_F(AnimatorScript, OffClearsFinishedAndUnknownModeIsSkipped) {
    oxCAnimator a;
    // A new animator counts as finished until something starts it or switches it off.
    ASSERT_TRUE(a.isFinished());
    ASSERT_TRUE(readText(a, "animator (mode (off))"));
    EXPECT_FALSE(a.isFinished());
    EXPECT_EQ(a.getMode(), oxANIMATOR_OFF);

    // A word that is no mode leaves the mode as it was, and the reader goes on to the phase. An
    // unknown update mode is treated differently: it fails the block, as the table below shows.
    oxCAnimator b;
    b.setMode(oxANIMATOR_PINGPONG);
    ASSERT_TRUE(readText(b, "animator (mode (texture) phase (0.5))"));
    EXPECT_EQ(b.getMode(), oxANIMATOR_PINGPONG);
    EXPECT_EQ(b.getPhase(), 0.5f);
}

// The level decides whether the reader stops at an entry it does not know. ok is the result of the
// read and error the code left in the script, which can be set even when ok is true.
struct BadBlock {
    const char* what;
    const char* text;
    oxScriptErrorLevel level;
    bool ok;
    oxScriptError error;
};

// At oxSCRIPTLEVEL_ALL an unknown entry or a stray number ends the read; at oxSCRIPTLEVEL_NONE it
// is passed over with its nested brackets, as in texture (1 (2)). Wrong values, unclosed lists and
// a missing end fail even at that level. A block without its opening bracket fails without leaving
// a code.
TEST_F(AnimatorScript, BadBlocks) {
    const BadBlock cases[] = {
        {"no open bracket", "animator mode (loopforward)", oxSCRIPTLEVEL_ALL, false,
         oxSCRIPTERROR_NONE},
        {"unknown entry stops", "animator (texture (1) phase (0.5))", oxSCRIPTLEVEL_ALL, false,
         oxSCRIPTERROR_KEYWORD},
        {"unknown entry skipped", "animator (texture (1 (2)) phase (0.5))", oxSCRIPTLEVEL_NONE,
         true, oxSCRIPTERROR_KEYWORD},
        {"number instead of entry", "animator (5 phase (0.5))", oxSCRIPTLEVEL_ALL, false,
         oxSCRIPTERROR_TOKEN},
        {"number skipped", "animator (5 phase (0.5))", oxSCRIPTLEVEL_NONE, true,
         oxSCRIPTERROR_TOKEN},
        {"unknown update mode", "animator (updatemode (texture) phase (0.5))", oxSCRIPTLEVEL_ALL,
         false, oxSCRIPTERROR_VALUE},
        {"end of data in the block", "animator (phase (0.5)\n", oxSCRIPTLEVEL_NONE, false,
         oxSCRIPTERROR_TOKEN},
        {"text where a number belongs", "animator (phase (\"x\"))", oxSCRIPTLEVEL_NONE, false,
         oxSCRIPTERROR_TOKEN},
        {"list not closed", "animator (framestep (1 2) phase (0.5))", oxSCRIPTLEVEL_NONE, false,
         oxSCRIPTERROR_TOKEN},
        {"short duration change", "animator (variableduration (1, 2.0) phase (0.5))",
         oxSCRIPTLEVEL_NONE, false, oxSCRIPTERROR_TOKEN},
    };
    for (const BadBlock& c : cases) {
        oxCAnimator a;
        EXPECT_EQ(readText(a, c.text, c.level), c.ok) << c.what;
        EXPECT_EQ(lastError, c.error) << c.what;
        if (c.ok) {
            // The phase comes after the skipped part, so reading it proves that the reader picked
            // up again at the right place.
            EXPECT_EQ(a.getPhase(), 0.5f) << c.what;
        }
    }
}

// ---- dump ----------------------------------------------------------------------------------

TEST_F(Animator, DumpWritesEveryLine) {
    // The restart and the step give the dump a previous time of 2, a time of 2.5 and a frame
    // counter of 1. The mode is set after the step, so start_time is 2.5 too.
    oxCAnimator::setTime(2.0f, true);
    oxCAnimator::setTime(2.5f, false);
    oxCAnimator a;
    a.setDuration(4.0f);
    a.setPhase(0.25f);
    a.setMode(oxANIMATOR_LOOPFORWARD);
    a.setManualOverride(true, 0.5f);
    {
        // The file object ends with this block, before the dump is read back.
        oxCFile f;
        ASSERT_TRUE(f.open("dump.txt", oxFILE_WRITE));
        a.dump(&f);
    }
    // The whole text is compared, so a new, renamed or moved line in the dump has to be entered
    // here as well. The update mode, frame step and frame rate are not set above and show a new
    // animator's values: 0, 1 and 60.
    const std::string expected = "----------------------\n"
                                 "Animator Dump:\n\n"
                                 "time 2.5000000000\n"
                                 "prev_time 2.0000000000\n"
                                 "frame_counter 1\n"
                                 "mode 3\n"
                                 "update_mode 0\n"
                                 "frame_step 1\n"
                                 "frame_rate 60\n"
                                 "start_time 2.5000000000\n"
                                 "duration 4.0000000000\n"
                                 "phase 0.2500000000\n"
                                 "finished 0\n"
                                 "oneshot_delay 0.0000000000\n"
                                 "delay_active 0\n"
                                 "override_active 1\n"
                                 "override_factor 0.5000000000\n"
                                 "----------------------\n";
    EXPECT_EQ(readBytes("dump.txt"), expected);
}

} // namespace
