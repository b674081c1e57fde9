// The five timers: their readings against the game clock, pauses, the mission-countdown time
// base, and each in an archive.
#include "shell/timers.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<tiTimer> timerFactory("tiTimer");
poNDynCreate::factory<tiCCountdownTimer> countdownFactory("tiCCountdownTimer");
poNDynCreate::factory<tiCCountdownTimerEA> missionCountdownFactory("tiCCountdownTimerEA");
poNDynCreate::factory<tiCPeriodicTimer> periodicFactory("tiCPeriodicTimer");
poNDynCreate::factory<tiCTime> timeFactory("tiCTime");

// The mission-countdown time base: 0 not set yet, 1 used.
int64_t missionTimeBase = 0;

int64_t clockNow() {
    return gameClock.getTime();
}

} // namespace

// ---- tiTimer ------------------------------------------------------------------------------

void tiTimer::resume() {
    if (running)
        return;
    // The start moves forward by the time spent paused, so the elapsed time carries on unchanged.
    // Paused at 800 with start 500, the timer reads 300; resumed at 1000, the start becomes 700
    // and it still reads 300.
    startTime += clockNow() - now;
    running = true;
}

void tiTimer::pause() {
    // A second pause must not move the moment kept by the first, or the time between them would
    // count as elapsed.
    if (!running)
        return;
    now = clockNow();
    running = false;
}

void tiTimer::reset() {
    startTime = 0;
    now = 0;
    running = false;
}

int64_t tiTimer::getElapsed() {
    if (running)
        now = clockNow();
    return now - startTime;
}

void tiTimer::serialize(poCArchive& archive, bool loading) {
    // The elapsed time is stored instead of the start, so the reading does not depend on the clock
    // values at the time of saving.
    int64_t elapsed = loading ? 0 : getElapsed();
    archive.serialize(elapsed, loading);
    archive.serialize(running, loading);
    // This value holds a place in the archive: zero is written, and whatever is read is dropped.
    // Removing it would shift everything stored after it.
    int64_t unused = 0;
    archive.serialize(unused, loading);
    // The start can only be worked out from the clock once that has been read. The callback keeps
    // a pointer to this timer, so the timer must still exist when it runs.
    if (loading)
        whenGameClockRead([this, elapsed] {
            now = clockNow();
            startTime = now - elapsed;
        });
}

// ---- tiCCountdownTimer --------------------------------------------------------------------

int64_t tiCCountdownTimer::readElapsed() {
    // While the timer is stopped, now stays at its last reading, which freezes the result.
    if (running)
        now = clockNow();
    if (gameClock.isRebasePending())
        return 0;
    // Started at 100, paused at 400 and resumed at 600, the timer has a pausedTotal of 200. At 700
    // it reads 700 - 200 - 100 = 400.
    return now - pausedTotal - startTime;
}

void tiCCountdownTimer::start(int64_t d) {
    duration = d;
    startTime = clockNow();
    now = startTime;
    pausedTotal = 0;
    paused = false;
    running = true;
}

void tiCCountdownTimer::resume() {
    if (paused) {
        pausedTotal += clockNow() - now;
    } else {
        // Without a pause before it, a resume starts the count again from zero with the same
        // duration, even when the timer is already running.
        startTime = clockNow();
        pausedTotal = 0;
    }
    running = true;
    paused = false;
}

void tiCCountdownTimer::pause() {
    // The moment of the pause is kept, so that the resume adds exactly the time paused.
    if (running)
        now = clockNow();
    running = false;
    paused = true;
}

void tiCCountdownTimer::clear() {
    // The start and the last reading stay as they were; a zero duration is enough to make
    // getRemaining give 0 and hasExpired false.
    duration = 0;
    running = false;
    paused = false;
}

int64_t tiCCountdownTimer::getElapsedUncapped() {
    return readElapsed();
}

int64_t tiCCountdownTimer::getRemaining() {
    const int64_t elapsed = readElapsed();
    return elapsed < duration ? duration - elapsed : 0;
}

int64_t tiCCountdownTimer::getElapsed() {
    const int64_t elapsed = readElapsed();
    return elapsed < duration ? elapsed : duration;
}

bool tiCCountdownTimer::hasExpired() {
    const int64_t elapsed = readElapsed();
    // A zero duration means no limit, so such a timer never expires, while isCounting stays true
    // for as long as it runs.
    return duration != 0 && elapsed >= duration;
}

bool tiCCountdownTimer::isCounting() {
    if (!running)
        return false;
    return duration == 0 || readElapsed() < duration;
}

void tiCCountdownTimer::serialize(poCArchive& archive, bool loading) {
    // The same calls save and load, so their order is the archive layout and must not change on
    // one side only. The clock readings are stored as they are, unlike in tiTimer.
    archive.serialize(duration, loading);
    archive.serialize(startTime, loading);
    archive.serialize(pausedTotal, loading);
    archive.serialize(paused, loading);
    archive.serialize(running, loading);
    archive.serialize(now, loading);
}

// ---- tiCCountdownTimerEA ------------------------------------------------------------------

void tiCCountdownTimerEA::setTimeBase(int64_t base) {
    missionTimeBase = base;
}

int64_t tiCCountdownTimerEA::getTimeBase() {
    return missionTimeBase;
}

int64_t tiCCountdownTimerEA::readElapsed() {
    // Until a base is set the timer reads 0, so getRemaining gives the full duration. A running
    // timer still keeps now up to date.
    if (missionTimeBase == 0) {
        if (running)
            now = clockNow();
        return 0;
    }
    if (missionTimeBase != 1) {
        // Counted from the start of play: the time before it is taken off this timer once.
        startTime += missionTimeBase;
        // The base is shared by all timers of this class, so the first one read uses it up and the
        // others are not shifted. With start 100 and base 2000, the start becomes 2100, and a
        // clock of 2500 reads 400 when nothing was paused.
        missionTimeBase = 1;
    }
    return tiCCountdownTimer::readElapsed();
}

void tiCCountdownTimerEA::serialize(poCArchive& archive, bool loading) {
    // The base belongs to the class and not to one timer, so it is kept apart from the fields of
    // each timer.
    if (archive._isFirstSerialize("tiCCountdownTimerEA"))
        archive.serialize(missionTimeBase, loading);
    if (archive.serializeBase(*this, loading))
        tiCCountdownTimer::serialize(archive, loading);
}

// ---- tiCPeriodicTimer ---------------------------------------------------------------------

int64_t tiCPeriodicTimer::readElapsed() {
    if (running)
        now = clockNow();
    if (gameClock.isRebasePending())
        return 0;
    return now - pausedTotal - startTime;
}

void tiCPeriodicTimer::start(int64_t p) {
    period = p;
    startTime = clockNow();
    now = startTime;
    pausedTotal = 0;
    lastCount = 0;
    paused = false;
    running = true;
}

void tiCPeriodicTimer::resume() {
    if (paused) {
        pausedTotal += clockNow() - now;
    } else {
        startTime = clockNow();
        pausedTotal = 0;
        // A fresh start counts periods from zero again, so the count last seen by hasTicked must
        // go too. After a pause it is kept, because the elapsed time carries on.
        lastCount = 0;
    }
    running = true;
    paused = false;
}

void tiCPeriodicTimer::pause() {
    if (running)
        now = clockNow();
    running = false;
    paused = true;
}

void tiCPeriodicTimer::clear() {
    period = 0;
    running = false;
    paused = false;
}

int64_t tiCPeriodicTimer::getPhase() {
    const int64_t elapsed = readElapsed();
    return period == 0 ? 0 : elapsed % period;
}

int64_t tiCPeriodicTimer::getTimeToNext() {
    // With period 1000 and 2300 elapsed, the phase is 300 and 700 remain. Exactly on a tick the
    // result is the full period, not 0.
    return period - getPhase();
}

bool tiCPeriodicTimer::hasTicked() {
    const int64_t elapsed = readElapsed();
    const int32_t count = period == 0 ? 0 : int32_t(elapsed / period);
    // Asking uses up the tick, and several periods passed since the last call give only one true.
    // With period 1000, a first call at 2500 sees count 2 against 0 and answers true; a call at
    // 2900 answers false.
    const bool ticked = count != lastCount;
    lastCount = count;
    return ticked;
}

void tiCPeriodicTimer::serialize(poCArchive& archive, bool loading) {
    archive.serialize(period, loading);
    // Saved so that a tick already reported before saving is not reported again after loading.
    archive.serialize(lastCount, loading);
    archive.serialize(startTime, loading);
    archive.serialize(now, loading);
    archive.serialize(pausedTotal, loading);
    archive.serialize(paused, loading);
    archive.serialize(running, loading);
}

// ---- tiCTime ------------------------------------------------------------------------------

void tiCTime::split(int64_t& hours, int64_t& minutes, int64_t& seconds,
                    int64_t& milliseconds) const {
    // Without a positive unit the divisions below have no meaning, and zero would divide by zero,
    // so all parts are 0.
    if (unitsPerSecond <= 0) {
        hours = minutes = seconds = milliseconds = 0;
        return;
    }
    // Whole days are dropped from the hours. A value of 90061500 at 1000 units per second is 90061
    // seconds, which gives 1 hour, 1 minute, 1 second and 500 milliseconds.
    const int64_t totalSeconds = value / unitsPerSecond;
    hours = (totalSeconds / 3600) % 24;
    minutes = (totalSeconds / 60) % 60;
    seconds = totalSeconds % 60;
    // (value x 1000 / units) mod 1000, without the product that could overflow.
    milliseconds = (value % unitsPerSecond) * 1000 / unitsPerSecond;
}

void tiCTime::serialize(poCArchive& archive, bool loading) {
    archive.serialize(value, loading);
    archive.serialize(unitsPerSecond, loading);
}
