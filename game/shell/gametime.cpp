// tiCGameTime: the clock's step on real time, on the networked frame time or on the fixed step,
// frozen steps, re-basing, and the clock in an archive.
#include "shell/gametime.h"

#include "neterror.h"
#include "netsystem.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"

#include <cstring>
#include <utility>
#include <vector>

#include "oxlockstep.h"

tiCGameTime gameClock;
tiCGameTime interfaceClock;

namespace {
poNDynCreate::factory<tiCGameTime> gameTimeFactory("tiCGameTime");

bool clockBeingRead = false;
std::vector<std::function<void()>> waitingForClock;
} // namespace

gameClockRead::gameClockRead() {
    clockBeingRead = true;
    waitingForClock.clear();
}

gameClockRead::~gameClockRead() {
    clockBeingRead = false;
    waitingForClock.clear();
}

void whenGameClockRead(std::function<void()> step) {
    if (clockBeingRead)
        waitingForClock.push_back(std::move(step));
    else
        step();
}

void tiCGameTime::init() {
    clockTime = 0;
    frameTime = 0;
    __atomic_store_n(&frameCount, 0, __ATOMIC_RELAXED);
    lastRaw = 0;
    refreshed = false;
    stopwatch.stop();
}

void tiCGameTime::rebase() {
    refreshed = true;
    stopwatch.start();
    stopwatch.advance(-clockTime);
    rebasePending = false;
}

void tiCGameTime::advance(bool noFreeze) {
    if (rebasePending)
        rebase();
    const bool frozen = !noFreeze && (GAME_STATE == GAME_PAUSED || GAME_STATE == GAME_END_STATS ||
                                      modalScreenDrawing);
    if (!stopwatch.isRunning()) {
        frameTime = 0;
        clockTime = 0;
        lastRaw = 0;
        __atomic_store_n(&frameCount, 0, __ATOMIC_RELAXED);
        refreshed = false;
        stopwatch.start();
    }
    if (isFixedStepClock()) {
        frameTime = kFixedFrame;
        clockTime += kFixedFrame;
        countFrame();
        refreshed = true;
        return;
    }
    if (isNetworkGame() && GAME_STATE != GAME_FRONTEND) {
        netCSystem& net = networkSystem();
        frameTime = net.getPredictedFrameTime();
        const int64_t reading = stopwatch.elapsedMs();
        int64_t measured = reading - lastRaw;
        lastRaw = reading;
        if (measured < kShortestFrame || measured > kLongestFrame)
            measured = kFixedFrame;
        net.setLastFrameTime(measured);
        clockTime += frameTime;
        countFrame();
        refreshed = true;
        return;
    }
    int64_t t = 0;
    if (frozen) {
        // The stopwatch is moved on so that it reads the clock's time again.
        stopwatch.advance(stopwatch.elapsedMs() - clockTime);
        t = clockTime;
    } else {
        t = stopwatch.elapsedMs();
    }
    frameTime = t - clockTime;
    if (recorder && !frozen) {
        // A played-back step takes the recorded frame time; the stopwatch is moved on so that
        // the next step measures from the clock's new time.
        const int64_t recorded = recorder->recordTime(frameTime);
        if (recorded != 0) {
            frameTime = recorded;
            t = clockTime + recorded;
            stopwatch.advance(stopwatch.elapsedMs() - t);
        }
    }
    clockTime = t;
    refreshed = true;
    if (!frozen)
        countFrame();
}

void tiCGameTime::skipAhead(int64_t ms) {
    clockTime += ms;
    // The stopwatch reads the clock's time again, so that the jump is no frame's length.
    if (stopwatch.isRunning())
        stopwatch.advance(-ms);
}

void tiCGameTime::serialize(poCArchive& archive, bool loading) {
    archive.serialize(refreshed, loading);
    // Three values and a flag of the stopwatch's own record that carry nothing here.
    int64_t unused[3] = {0, 0, 0};
    bool unusedFlag = false;
    for (int64_t& v : unused)
        archive.serialize(v, loading);
    archive.serialize(unusedFlag, loading);
    archive.serialize(frameCount, loading);
    archive.serialize(frameTime, loading);
    archive.serialize(clockTime, loading);
    // The stopwatch's 26 bytes (frequency, start, last sample, counter flag, running flag). A
    // loaded clock re-bases its stopwatch on its time and reads none of them: the start and the
    // sample go as the clock's own (start 0, sampled at its time), not as the machine's counter
    // read, so that a game saves the same bytes however long its frames took and whether it
    // was loaded just before.
    unsigned char raw[26] = {};
    if (!loading) {
        const int64_t frequency = stopwatch.getFrequency();
        const int64_t start = 0;
        const int64_t sampled = clockTime;
        std::memcpy(raw, &frequency, 8);
        std::memcpy(raw + 8, &start, 8);
        std::memcpy(raw + 16, &sampled, 8);
        raw[24] = stopwatch.hasPerformanceCounter() ? 1 : 0;
        raw[25] = stopwatch.isRunning() ? 1 : 0;
    }
    archive.serialize(raw, 1, sizeof raw, loading);
    if (!loading)
        return;
    rebasePending = true;
    if (this == &gameClock && clockBeingRead && !archive.isFailed()) {
        clockBeingRead = false;
        // Steps may ask for more (a step that waits runs at once now).
        std::vector<std::function<void()>> steps = std::move(waitingForClock);
        waitingForClock.clear();
        for (const auto& step : steps)
            step();
    }
}

bool isFixedStepClock() {
    return netCError::getNetERRORS_BEFORE_FLUSH() != 0 && GAME_STATE != GAME_FRONTEND;
}
