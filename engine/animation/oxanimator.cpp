// The animator clock and the per-object animation position.
#include "oxanimator.h"

#include "oxcallbackqueue.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxscriptblock.h"

#include <cmath>

#include "oxlockstep.h"

// Turns the class-wide clock into each object's position in its cycle, and reads and writes that
// object's settings as a script block. The host calls setTime once per frame; after that an owner
// asks needToUpdate and then getInterpolatedTime, which both work from the same static clock. The
// two are not plain queries: they start a delayed run, move a variable duration and end a
// play-once run, so mode, duration and start_time can change while being read. A finished run
// sends its message through forceCallback. Settings changed from outside go through
// onSettingsChanged, so that an owner that stopped updating can wake up.
int oxClockSeed(float seconds) {
    // In double the product of a float and 1000 is exact, so the truncation sees the true number
    // of milliseconds.
    const double ms = std::trunc(double(seconds) * 1000.0);
    // NaN and infinity have no remainder, and converting them to int would be undefined, so they
    // give seed 0.
    if (!std::isfinite(ms))
        return 0;
    // The low 16 bits of the whole number, also for values beyond 64 bits.
    const double wrapped = std::fmod(ms, 65536.0);
    // fmod keeps the sign of the time, so negative remainders are moved up by one period: 70 s is
    // 70000 ms and gives 4464, -0.001 s is -1 ms and gives 65535.
    return int(wrapped < 0.0 ? wrapped + 65536.0 : wrapped) & 0xFFFF;
}

float oxCAnimator::current_time = 0.0f;
float oxCAnimator::prev_time = 0.0f;
int32_t oxCAnimator::frame_counter = 0;
oxAnimatorCallback oxCAnimator::message_callback = nullptr;

// A reset leaves a delta time of 0, so the first frame after it does not see the jump from the old
// time.
void oxCAnimator::setTime(float t, bool reset) {
    if (reset) {
        current_time = prev_time = t;
        frame_counter = 0;
        return;
    }
    // The old time must be saved before it is overwritten, since getDeltaTime is the difference of
    // the two.
    prev_time = current_time;
    current_time = t;
    // Wraps instead of overflowing after 2^31 frames.
    frame_counter = int32_t(uint32_t(frame_counter) + 1u);
}

oxCAnimator::oxCAnimator() = default;

// Assignment copies the whole state, then the parts that belong to the other object's run are
// cleared. A copy of an animator waiting for its delayed start therefore has mode OFF and stays
// held at its phase until setMode is called.
oxCAnimator::oxCAnimator(const oxCAnimator& other) : oxCAnimator() {
    *this = other;
    animData = 0;
    delay_active = false;
    durationChangeEnd = 0.0f;
}

oxCAnimator& oxCAnimator::operator=(const oxCAnimator& other) {
    mode = other.mode;
    update_mode = other.update_mode;
    frame_step = other.frame_step;
    frame_rate = other.frame_rate;
    start_time = other.start_time;
    duration = other.duration;
    phase = other.phase;
    finished = other.finished;
    oneshot_delay = other.oneshot_delay;
    delay_active = other.delay_active;
    override_active = other.override_active;
    override_factor = other.override_factor;
    animData = other.animData;
    variableDuration = other.variableDuration;
    durationStart = other.durationStart;
    durationEnd = other.durationEnd;
    durationChangeTime = other.durationChangeTime;
    durationChangeEnd = other.durationChangeEnd;
    pauseTime = other.pauseTime;
    paused = other.paused;
    // During copy construction this virtual call reaches the empty base version, because the
    // derived part does not exist yet.
    onSettingsChanged();
    return *this;
}

oxCAnimator::~oxCAnimator() = default;

// Expects mode to be set already, and may replace it. With the clock at 10, a delay of 2 and a
// change time of 3, a play-once run gets start_time 12 and durationChangeEnd 15.
void oxCAnimator::startRun() {
    if (mode == oxANIMATOR_PLAYONCE && oneshot_delay > 0.0f) {
        // The run waits, held, until the clock reaches its start.
        mode = oxANIMATOR_OFF;
        // OFF together with this flag means waiting; OFF without it means simply held.
        // needToUpdate and getInterpolatedTime tell the two apart by the flag.
        delay_active = true;
        start_time = current_time + oneshot_delay;
    } else {
        start_time = current_time;
        delay_active = false;
    }
    // Must follow the choice of start_time, so that the change is counted from the delayed start
    // and not from now.
    if (variableDuration) {
        duration = durationStart;
        durationChangeEnd = start_time + durationChangeTime;
    }
}

void oxCAnimator::setMode(oxAnimatorMode m) {
    mode = m;
    // OFF freezes without touching the run: a waiting delayed start still starts at its time.
    if (m != oxANIMATOR_OFF)
        startRun();
    finished = false;
    onSettingsChanged();
}

// Starts no change by itself: durationChangeEnd is set by the next run. A change already running
// uses the new values from the next getInterpolatedTime on.
void oxCAnimator::setVariableDuration(bool active, float start, float end, float changeTime) {
    variableDuration = active;
    durationStart = start;
    durationEnd = end;
    durationChangeTime = changeTime;
    onSettingsChanged();
}

void oxCAnimator::getVariableDuration(bool& active, float& start, float& end,
                                      float& changeTime) const {
    active = variableDuration;
    start = durationStart;
    end = durationEnd;
    changeTime = durationChangeTime;
}

oxCAnimator::runState oxCAnimator::getRunState() const {
    return {start_time, delay_active, durationChangeEnd, paused, pauseTime, finished};
}

// The mode is not part of the state, so a caller restoring both must set the mode first: setMode
// would overwrite start_time and clear finished.
void oxCAnimator::setRunState(const runState& state) {
    start_time = state.startTime;
    delay_active = state.delayActive;
    durationChangeEnd = state.durationChangeEnd;
    paused = state.paused;
    pauseTime = state.pauseTime;
    finished = state.finished;
    onSettingsChanged();
}

void oxCAnimator::setManualOverride(bool active, float factor) {
    override_active = active;
    override_factor = factor;
    onSettingsChanged();
}

// A second call must not move pauseTime, or the time already spent in the pause would count as
// played.
void oxCAnimator::pause() {
    if (paused)
        return;
    pauseTime = current_time;
    paused = true;
    onSettingsChanged();
}

// Shifts the start by the length of the pause. A run started at 2, paused at 5 and resumed at 9
// gets start 6, so its elapsed time is still 3.
void oxCAnimator::unpause() {
    if (!paused)
        return;
    paused = false;
    // The run continues where it stopped.
    start_time += current_time - pauseTime;
    onSettingsChanged();
}

bool oxCAnimator::needToUpdate() {
    if (delay_active) {
        if (current_time < start_time)
            return false;
        // delay_active stays set while the run plays; getInterpolatedTime clears it when the run
        // passes its end.
        mode = oxANIMATOR_PLAYONCE;
    }
    switch (update_mode) {
    case oxANIMATOR_EVERYFRAME:
    case oxANIMATOR_CONTINUOUS:
        return true;
    case oxANIMATOR_PERIODIC:
        // A step below 1 has no period to wait for: every frame.
        if (frame_step <= 1)
            return true;
        // The counter is shared, so animators with the same step update on the same frames: step 3
        // gives frames 0, 3, 6 after a reset.
        return frame_counter % frame_step == 0;
    default:
        return false;
    }
}

float oxCAnimator::getInterpolatedTime() {
    if (variableDuration && durationChangeEnd > 0.0f) {
        // Past its end the change is pinned to durationEnd and marked as over, which also lets
        // holdsStill answer true for a held mode.
        if (current_time > durationChangeEnd) {
            duration = durationEnd;
            durationChangeEnd = 0.0f;
        } else {
            // A change over no time is complete at once.
            float f = 1.0f;
            if (durationChangeTime > 0.0f) {
                // With the change ending at 12, a change time of 4 and the clock at 9, f is 1 -
                // 3/4 = 0.25, and a duration going from 2 to 6 is 3. Before a delayed start f is
                // negative and is clamped to the start value.
                f = 1.0f - (durationChangeEnd - current_time) / durationChangeTime;
                if (f < 0.0f)
                    f = 0.0f;
                else if (f > 1.0f)
                    f = 1.0f;
            }
            duration = durationStart + f * (durationEnd - durationStart);
        }
    }

    // Keeps the divisions below from dividing by zero. The mode is not looked at, so a play-once
    // run without a duration neither ends nor sends its message here.
    if (duration == 0.0f)
        return 0.0f;

    float elapsed;
    // The override replaces only the elapsed time, and the mode still shapes the result: factor
    // 0.25 with duration 8 counts as 2 seconds played.
    if (override_active)
        elapsed = override_factor * duration;
    else
        elapsed = (paused ? pauseTime : current_time) - start_time;
    // The clock may stand before start_time, after a jump back or while a delayed start waits; the
    // run then holds at its beginning.
    if (elapsed < 0.0f)
        elapsed = 0.0f;

    // Repeats the start made in needToUpdate, for a caller that asks for the position directly.
    if (delay_active && current_time >= start_time)
        mode = oxANIMATOR_PLAYONCE;

    switch (mode) {
    case oxANIMATOR_OFF:
        return delay_active ? 0.0f : phase;
    case oxANIMATOR_ORIGIN:
        return phase;
    case oxANIMATOR_FINISHED: {
        // Phase 0 gives 1, the end of the cycle and not its beginning; phase 0.25 gives 1.25,
        // which wraps to 0.25.
        float p = phase + 1.0f;
        return p <= 1.0f ? p : p - 1.0f;
    }
    case oxANIMATOR_LOOPFORWARD:
        return std::fmod(phase + elapsed / duration, 1.0f);
    case oxANIMATOR_LOOPBACKWARD:
        return 1.0f - std::fmod(phase + elapsed / duration, 1.0f);
    case oxANIMATOR_PINGPONG: {
        // One cycle goes up and back down within the duration: with phase 0, duration 4 and 3
        // elapsed, q is 1.5 and the position 0.5 on the way back.
        float q = 2.0f * std::fmod(phase + elapsed / duration, 1.0f);
        return q <= 1.0f ? q : 2.0f - q;
    }
    // The phase plays no part in this mode; the run goes from 0 to 1 over the duration.
    case oxANIMATOR_PLAYONCE:
        if (elapsed <= duration)
            return elapsed / duration;
        // The end is noticed by the first call after it.
        mode = oxANIMATOR_FINISHED;
        start_time = current_time;
        delay_active = false;
        // Puts the duration back to its start value and arms its change again from this moment, as
        // startRun does.
        if (variableDuration) {
            duration = durationStart;
            durationChangeEnd = start_time + durationChangeTime;
        }
        finished = true;
        // Comes after the state is settled, so the host finds the run finished, and no member is
        // touched after it.
        forceCallback();
        return 1.0f;
    default:
        return elapsed;
    }
}

void oxCAnimator::forceCallback() {
    // During an update pass the message waits for the pass's end, so that the host may delete
    // the node that sends it.
    if (oxAnimatorCallback fn = message_callback) {
        // The word is copied and the lambda does not capture this, because the animator may be
        // gone when the queue runs it.
        const uint32_t data = animData;
        oxCCallbackQueue::raise([fn, data] { fn(oxANIMATOR_MSG_FINISHED, data); });
    }
}

// Reads the members directly, so that a dump cannot start or end a run as getInterpolatedTime
// could.
void oxCAnimator::dump(oxCFile* file) {
    if (!file)
        return;
    file->writeString("----------------------\n");
    file->writeString("Animator Dump:\n\n");
    file->writeString("time %.10f\n", double(current_time));
    file->writeString("prev_time %.10f\n", double(prev_time));
    file->writeString("frame_counter %i\n", int(frame_counter));
    file->writeString("mode %i\n", int(mode));
    file->writeString("update_mode %i\n", int(update_mode));
    file->writeString("frame_step %i\n", int(frame_step));
    file->writeString("frame_rate %i\n", int(frame_rate));
    file->writeString("start_time %.10f\n", double(start_time));
    file->writeString("duration %.10f\n", double(duration));
    file->writeString("phase %.10f\n", double(phase));
    file->writeString("finished %i\n", int(finished));
    file->writeString("oneshot_delay %.10f\n", double(oneshot_delay));
    file->writeString("delay_active %i\n", int(delay_active));
    file->writeString("override_active %i\n", int(override_active));
    file->writeString("override_factor %.10f\n", double(override_factor));
    file->writeString("----------------------\n");
}

// ---- script block --------------------------------------------------------------------------

namespace {

constexpr int kFloatDecimals = 10;

struct SymbolValue {
    int symbol;
    int32_t value;
};

// Searched in both directions, by keyword when reading and by value when writing, so each keyword
// and each value may appear once only.
const SymbolValue kModeSymbols[] = {
    {oxID_OFF, oxANIMATOR_OFF},
    {oxID_ORIGIN, oxANIMATOR_ORIGIN},
    {oxID_FINISHED, oxANIMATOR_FINISHED},
    {oxID_LOOPFORWARD, oxANIMATOR_LOOPFORWARD},
    {oxID_LOOPBACKWARD, oxANIMATOR_LOOPBACKWARD},
    {oxID_PINGPONG, oxANIMATOR_PINGPONG},
    {oxID_PLAYONCE, oxANIMATOR_PLAYONCE},
};

const SymbolValue kUpdateModeSymbols[] = {
    {oxID_EVERYFRAME, oxANIMATOR_EVERYFRAME},
    {oxID_PERIODIC, oxANIMATOR_PERIODIC},
    {oxID_CONTINUOUS, oxANIMATOR_CONTINUOUS},
};

// On a miss value is left untouched and the caller must not use it.
template <size_t N> bool valueOfSymbol(const SymbolValue (&table)[N], int symbol, int32_t& value) {
    for (const SymbolValue& e : table)
        if (e.symbol == symbol) {
            value = e.value;
            return true;
        }
    return false;
}

template <size_t N> int symbolOfValue(const SymbolValue (&table)[N], int32_t value) {
    for (const SymbolValue& e : table)
        if (e.value == value)
            return e.symbol;
    return -1;
}

} // namespace

// Entries may be missing, and a setting without an entry keeps its value. Where setError answers
// true the read ends; otherwise the offending entry is skipped.
bool oxCAnimator::readScript(oxCScript* script) {
    if (!script || script->readTokenType() != oxTOKEN_OPEN)
        return false;
    // Told first: a block that fails half-way has changed settings too.
    onSettingsChanged();
    for (;;) {
        oxTokenType token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            break;
        if (token != oxTOKEN_SYMBOL) {
            // Nothing can be read past the end of the data.
            if (script->setError(oxSCRIPTERROR_TOKEN) || token == oxTOKEN_END)
                return false;
            continue;
        }
        bool ok = true;
        switch (script->readSymbol()) {
        case oxID_MODE: {
            int symbol = 0;
            int32_t value = 0;
            ok = oxblock::readSymbolValue(script, symbol);
            if (!ok)
                break;
            // An unknown mode leaves the animator as it is.
            if (!valueOfSymbol(kModeSymbols, symbol, value))
                break;
            if (value == oxANIMATOR_OFF) {
                mode = oxANIMATOR_OFF;
                finished = false;
            } else {
                // Starts the run with the delay and the variable duration known at this point in
                // the block.
                setMode(oxAnimatorMode(value));
            }
            break;
        }
        case oxID_UPDATEMODE: {
            int symbol = 0;
            int32_t value = 0;
            ok = oxblock::readSymbolValue(script, symbol);
            if (!ok)
                break;
            // Unlike an unknown mode, an unknown update mode is reported; if reading goes on, the
            // old one stays.
            if (valueOfSymbol(kUpdateModeSymbols, symbol, value))
                update_mode = oxAnimatorUpdateMode(value);
            else if (script->setError(oxSCRIPTERROR_VALUE))
                return false;
            break;
        }
        case oxID_FRAMESTEP:
            ok = oxblock::readInt(script, frame_step);
            break;
        case oxID_FRAMERATE:
            ok = oxblock::readInt(script, frame_rate);
            break;
        case oxID_RATE:
            ok = oxblock::readFloat(script, duration);
            break;
        case oxID_PHASE:
            ok = oxblock::readFloat(script, phase);
            break;
        case oxID_STARTDELAY:
            ok = oxblock::readFloat(script, oneshot_delay);
            break;
        case oxID_VARIABLEDURATION: {
            int active = 0;
            // Filled with the current settings because the assignments below also run after a
            // failed read.
            float times[3] = {durationStart, durationEnd, durationChangeTime};
            ok = oxblock::readOpen(script) && oxblock::readIntsBare(script, &active, 1) &&
                 oxblock::readFloatsBare(script, times, 3) && oxblock::readClose(script);
            durationStart = times[0];
            durationEnd = times[1];
            durationChangeTime = times[2];
            variableDuration = active != 0;
            break;
        }
        default:
            if (script->setError(oxSCRIPTERROR_KEYWORD) || !script->stepOverParameterList())
                return false;
            break;
        }
        // A malformed parameter list leaves the reader out of step with the block.
        if (!ok) {
            script->setError(oxSCRIPTERROR_TOKEN);
            return false;
        }
    }
    // Loaded running animators are phase-locked to clock time 0; a waiting delayed run keeps
    // its start because its mode is OFF.
    if (mode != oxANIMATOR_OFF)
        start_time = 0.0f;
    return true;
}

// Stores settings only: start time and pause are not written and have to be kept through
// getRunState. The first failed write stops the rest.
bool oxCAnimator::writeScript(oxCScript* script) {
    if (!script)
        return false;
    int modeSymbol = symbolOfValue(kModeSymbols, mode);
    int updateSymbol = symbolOfValue(kUpdateModeSymbols, update_mode);
    bool ok = script->writeSymbol(oxID_ANIMATOR) && script->writeBegin();
    // A value without a keyword is left out; the reader then keeps its default.
    if (ok && modeSymbol >= 0)
        ok = script->writeSymbolWithSymbol(oxID_MODE, modeSymbol);
    if (ok && updateSymbol >= 0)
        ok = script->writeSymbolWithSymbol(oxID_UPDATEMODE, updateSymbol);
    ok = ok && script->writeSymbolWithInt(oxID_FRAMESTEP, frame_step) &&
         script->writeSymbolWithInt(oxID_FRAMERATE, frame_rate) &&
         script->writeSymbolWithFloat(oxID_RATE, duration, kFloatDecimals) &&
         script->writeSymbolWithFloat(oxID_PHASE, phase, kFloatDecimals) &&
         script->writeSymbolWithFloat(oxID_STARTDELAY, oneshot_delay, kFloatDecimals);
    if (ok && variableDuration) {
        ok = script->writeSymbol(oxID_VARIABLEDURATION) && script->writeBeginList() &&
             script->writeInt(1) && script->writeFloat(durationStart, kFloatDecimals) &&
             script->writeFloat(durationEnd, kFloatDecimals) &&
             script->writeFloat(durationChangeTime, kFloatDecimals) && script->writeEnd();
    }
    return ok && script->writeEnd();
}
