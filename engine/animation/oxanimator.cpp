// The animator clock and the per-object animation position.
#include "oxanimator.h"

#include "oxfile.h"
#include "oxkeywords.h"
#include "oxscriptblock.h"

#include <cmath>

#include "oxlockstep.h"

float oxCAnimator::current_time = 0.0f;
float oxCAnimator::prev_time = 0.0f;
int32_t oxCAnimator::frame_counter = 0;
oxAnimatorCallback oxCAnimator::message_callback = nullptr;

void oxCAnimator::setTime(float t, bool reset) {
    if (reset) {
        current_time = prev_time = t;
        frame_counter = 0;
        return;
    }
    prev_time = current_time;
    current_time = t;
    // Wraps instead of overflowing after 2^31 frames.
    frame_counter = int32_t(uint32_t(frame_counter) + 1u);
}

oxCAnimator::oxCAnimator() = default;

oxCAnimator::oxCAnimator(const oxCAnimator& other) : oxCAnimator() {
    *this = other;
    animData_ = 0;
    delay_active_ = false;
    durationChangeEnd_ = 0.0f;
}

oxCAnimator& oxCAnimator::operator=(const oxCAnimator& other) {
    mode_ = other.mode_;
    update_mode_ = other.update_mode_;
    frame_step_ = other.frame_step_;
    frame_rate_ = other.frame_rate_;
    start_time_ = other.start_time_;
    duration_ = other.duration_;
    phase_ = other.phase_;
    finished_ = other.finished_;
    oneshot_delay_ = other.oneshot_delay_;
    delay_active_ = other.delay_active_;
    override_active_ = other.override_active_;
    override_factor_ = other.override_factor_;
    animData_ = other.animData_;
    variableDuration_ = other.variableDuration_;
    durationStart_ = other.durationStart_;
    durationEnd_ = other.durationEnd_;
    durationChangeTime_ = other.durationChangeTime_;
    durationChangeEnd_ = other.durationChangeEnd_;
    pauseTime_ = other.pauseTime_;
    paused_ = other.paused_;
    return *this;
}

oxCAnimator::~oxCAnimator() = default;

void oxCAnimator::startRun() {
    if (mode_ == oxANIMATOR_PLAYONCE && oneshot_delay_ > 0.0f) {
        // The run waits, held, until the clock reaches its start.
        mode_ = oxANIMATOR_OFF;
        delay_active_ = true;
        start_time_ = current_time + oneshot_delay_;
    } else {
        start_time_ = current_time;
        delay_active_ = false;
    }
    if (variableDuration_) {
        duration_ = durationStart_;
        durationChangeEnd_ = start_time_ + durationChangeTime_;
    }
}

void oxCAnimator::setMode(oxAnimatorMode m) {
    mode_ = m;
    // OFF freezes without touching the run: a waiting delayed start still starts at its time.
    if (m != oxANIMATOR_OFF)
        startRun();
    finished_ = false;
}

void oxCAnimator::setVariableDuration(bool active, float start, float end, float changeTime) {
    variableDuration_ = active;
    durationStart_ = start;
    durationEnd_ = end;
    durationChangeTime_ = changeTime;
}

void oxCAnimator::getVariableDuration(bool& active, float& start, float& end, float& changeTime) const {
    active = variableDuration_;
    start = durationStart_;
    end = durationEnd_;
    changeTime = durationChangeTime_;
}

void oxCAnimator::setManualOverride(bool active, float factor) {
    override_active_ = active;
    override_factor_ = factor;
}

void oxCAnimator::pause() {
    if (paused_)
        return;
    pauseTime_ = current_time;
    paused_ = true;
}

void oxCAnimator::unpause() {
    if (!paused_)
        return;
    paused_ = false;
    // The run continues where it stopped.
    start_time_ += current_time - pauseTime_;
}

bool oxCAnimator::needToUpdate() {
    if (delay_active_) {
        if (current_time < start_time_)
            return false;
        mode_ = oxANIMATOR_PLAYONCE;
    }
    switch (update_mode_) {
    case oxANIMATOR_EVERYFRAME:
    case oxANIMATOR_CONTINUOUS:
        return true;
    case oxANIMATOR_PERIODIC:
        // A step below 1 has no period to wait for: every frame.
        if (frame_step_ <= 1)
            return true;
        return frame_counter % frame_step_ == 0;
    default:
        return false;
    }
}

float oxCAnimator::getInterpolatedTime() {
    if (variableDuration_ && durationChangeEnd_ > 0.0f) {
        if (current_time > durationChangeEnd_) {
            duration_ = durationEnd_;
            durationChangeEnd_ = 0.0f;
        } else {
            // A change over no time is complete at once.
            float f = 1.0f;
            if (durationChangeTime_ > 0.0f) {
                f = 1.0f - (durationChangeEnd_ - current_time) / durationChangeTime_;
                if (f < 0.0f)
                    f = 0.0f;
                else if (f > 1.0f)
                    f = 1.0f;
            }
            duration_ = durationStart_ + f * (durationEnd_ - durationStart_);
        }
    }

    if (duration_ == 0.0f)
        return 0.0f;

    float elapsed;
    if (override_active_)
        elapsed = override_factor_ * duration_;
    else
        elapsed = (paused_ ? pauseTime_ : current_time) - start_time_;
    if (elapsed < 0.0f)
        elapsed = 0.0f;

    if (delay_active_ && current_time >= start_time_)
        mode_ = oxANIMATOR_PLAYONCE;

    switch (mode_) {
    case oxANIMATOR_OFF:
        return delay_active_ ? 0.0f : phase_;
    case oxANIMATOR_ORIGIN:
        return phase_;
    case oxANIMATOR_FINISHED: {
        float p = phase_ + 1.0f;
        return p <= 1.0f ? p : p - 1.0f;
    }
    case oxANIMATOR_LOOPFORWARD:
        return std::fmod(phase_ + elapsed / duration_, 1.0f);
    case oxANIMATOR_LOOPBACKWARD:
        return 1.0f - std::fmod(phase_ + elapsed / duration_, 1.0f);
    case oxANIMATOR_PINGPONG: {
        float q = 2.0f * std::fmod(phase_ + elapsed / duration_, 1.0f);
        return q <= 1.0f ? q : 2.0f - q;
    }
    case oxANIMATOR_PLAYONCE:
        if (elapsed <= duration_)
            return elapsed / duration_;
        // The end is noticed by the first call after it.
        mode_ = oxANIMATOR_FINISHED;
        start_time_ = current_time;
        delay_active_ = false;
        if (variableDuration_) {
            duration_ = durationStart_;
            durationChangeEnd_ = start_time_ + durationChangeTime_;
        }
        finished_ = true;
        forceCallback();
        return 1.0f;
    default:
        return elapsed;
    }
}

void oxCAnimator::forceCallback() {
    if (message_callback)
        message_callback(oxANIMATOR_MSG_FINISHED, animData_);
}

void oxCAnimator::dump(oxCFile* file) {
    if (!file)
        return;
    file->writeString("----------------------\n");
    file->writeString("Animator Dump:\n\n");
    file->writeString("time %.10f\n", double(current_time));
    file->writeString("prev_time %.10f\n", double(prev_time));
    file->writeString("frame_counter %i\n", int(frame_counter));
    file->writeString("mode %i\n", int(mode_));
    file->writeString("update_mode %i\n", int(update_mode_));
    file->writeString("frame_step %i\n", int(frame_step_));
    file->writeString("frame_rate %i\n", int(frame_rate_));
    file->writeString("start_time %.10f\n", double(start_time_));
    file->writeString("duration %.10f\n", double(duration_));
    file->writeString("phase %.10f\n", double(phase_));
    file->writeString("finished %i\n", int(finished_));
    file->writeString("oneshot_delay %.10f\n", double(oneshot_delay_));
    file->writeString("delay_active %i\n", int(delay_active_));
    file->writeString("override_active %i\n", int(override_active_));
    file->writeString("override_factor %.10f\n", double(override_factor_));
    file->writeString("----------------------\n");
}

// ---- script block --------------------------------------------------------------------------

namespace {

constexpr int kFloatDecimals = 10;

struct SymbolValue {
    int symbol;
    int32_t value;
};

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

template <size_t N>
bool valueOfSymbol(const SymbolValue (&table)[N], int symbol, int32_t& value) {
    for (const SymbolValue& e : table)
        if (e.symbol == symbol) {
            value = e.value;
            return true;
        }
    return false;
}

template <size_t N>
int symbolOfValue(const SymbolValue (&table)[N], int32_t value) {
    for (const SymbolValue& e : table)
        if (e.value == value)
            return e.symbol;
    return -1;
}

} // namespace

bool oxCAnimator::readScript(oxCScript* script) {
    if (!script || script->readTokenType() != oxTOKEN_OPEN)
        return false;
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
                mode_ = oxANIMATOR_OFF;
                finished_ = false;
            } else {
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
            if (valueOfSymbol(kUpdateModeSymbols, symbol, value))
                update_mode_ = oxAnimatorUpdateMode(value);
            else if (script->setError(oxSCRIPTERROR_VALUE))
                return false;
            break;
        }
        case oxID_FRAMESTEP: ok = oxblock::readInt(script, frame_step_); break;
        case oxID_FRAMERATE: ok = oxblock::readInt(script, frame_rate_); break;
        case oxID_RATE: ok = oxblock::readFloat(script, duration_); break;
        case oxID_PHASE: ok = oxblock::readFloat(script, phase_); break;
        case oxID_STARTDELAY: ok = oxblock::readFloat(script, oneshot_delay_); break;
        case oxID_VARIABLEDURATION: {
            int active = 0;
            float times[3] = {durationStart_, durationEnd_, durationChangeTime_};
            ok = oxblock::readOpen(script) && oxblock::readIntsBare(script, &active, 1) &&
                 oxblock::readFloatsBare(script, times, 3) && oxblock::readClose(script);
            durationStart_ = times[0];
            durationEnd_ = times[1];
            durationChangeTime_ = times[2];
            variableDuration_ = active != 0;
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
    if (mode_ != oxANIMATOR_OFF)
        start_time_ = 0.0f;
    return true;
}

bool oxCAnimator::writeScript(oxCScript* script) {
    if (!script)
        return false;
    int modeSymbol = symbolOfValue(kModeSymbols, mode_);
    int updateSymbol = symbolOfValue(kUpdateModeSymbols, update_mode_);
    bool ok = script->writeSymbol(oxID_ANIMATOR) && script->writeBegin();
    // A value without a keyword is left out; the reader then keeps its default.
    if (ok && modeSymbol >= 0)
        ok = script->writeSymbolWithSymbol(oxID_MODE, modeSymbol);
    if (ok && updateSymbol >= 0)
        ok = script->writeSymbolWithSymbol(oxID_UPDATEMODE, updateSymbol);
    ok = ok && script->writeSymbolWithInt(oxID_FRAMESTEP, frame_step_) &&
         script->writeSymbolWithInt(oxID_FRAMERATE, frame_rate_) &&
         script->writeSymbolWithFloat(oxID_RATE, duration_, kFloatDecimals) &&
         script->writeSymbolWithFloat(oxID_PHASE, phase_, kFloatDecimals) &&
         script->writeSymbolWithFloat(oxID_STARTDELAY, oneshot_delay_, kFloatDecimals);
    if (ok && variableDuration_) {
        ok = script->writeSymbol(oxID_VARIABLEDURATION) && script->writeBeginList() && script->writeInt(1) &&
             script->writeFloat(durationStart_, kFloatDecimals) && script->writeFloat(durationEnd_, kFloatDecimals) &&
             script->writeFloat(durationChangeTime_, kFloatDecimals) && script->writeEnd();
    }
    return ok && script->writeEnd();
}
