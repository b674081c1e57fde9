// oxCAttributeStep and oxCAttributeSequence: the step list, the sampled tables and the step and
// sequence blocks of the scripts.
#include "oxattributesequence.h"

#include "oxkeywords.h"
#include "oxscriptblock.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "oxlockstep.h"

namespace {

// The frame modes by their value symbols, in mode order.
const int kFrameModeSymbols[] = {oxID_FREE, oxID_RANGE, oxID_EVERYFRAME};

// The float 1/30.
constexpr float kSampleLength = 1.0f / 30.0f;

// Saturates instead of wrapping: the callers add a 64-bit product or remainder to firstFrame, and
// that sum can lie outside int, where a plain cast would give an unrelated frame.
int clampToInt(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int(v));
}

// c + (c' - c) * k / n in whole numbers, per channel, alpha 255.
oxCColour interpolateColour(const oxCColour& a, const oxCColour& b, int k, int n) {
    // The product is formed in 64 bits and divided last, truncating toward zero: from 255 to 0 at
    // k = 15 of n = 30 gives 255 + (-3825 / 30) = 255 - 127 = 128. Since k stays below n, the
    // target b is approached but not reached here; the next step's own first sample supplies it.
    auto mix = [k, n](int x, int y) { return x + int((int64_t(y) - x) * k / n); };
    return oxCColour(mix(a.getRed(), b.getRed()), mix(a.getGreen(), b.getGreen()),
                     mix(a.getBlue(), b.getBlue()), 255);
}

// The tile frame of sample k of n within the step, i being the sample's index in the sequence.
int stepFrame(const oxCAttributeStep& s, int k, int n, int i) {
    // Both ends of the range count, so frames 0 to 3 give a span of 4. Widening before the
    // subtraction keeps extreme frame numbers from a script from overflowing.
    const int64_t span = int64_t(s.lastFrame) - s.firstFrame + 1;
    switch (s.frameMode) {
    case OX_FRAME_ONCE:
        // Spreads the span evenly over the step's n samples. With frames 0 to 3 and n = 30, sample
        // 8 gives 32 / 30 = frame 1 and the last sample, 29, gives 116 / 30 = frame 3, so the
        // frame after lastFrame is not reached.
        return clampToInt(s.firstFrame + span * k / n);
    case OX_FRAME_LOOP: {
        // A range of no frames, or a rate that gives no number, stays on the first frame.
        const double f = std::fmod(double(float(i) * kSampleLength * s.frameRate), double(span));
        // fmod by a span of 0 yields NaN, and converting NaN or infinity to an integer is
        // undefined, so this test has to come before the cast below.
        if (span <= 0 || !std::isfinite(f))
            return s.firstFrame;
        // The time comes from i, the index in the whole sequence, so the loop does not restart at
        // a step boundary. At frameRate 10 and i = 45, 1.5 s make 15 frames; with a span of 4 the
        // remainder 3 gives firstFrame + 3.
        return clampToInt(s.firstFrame + int64_t(f));
    }
    // OX_FRAME_FIXED lands here, as does any frameMode value outside the enum, because the field
    // is a plain int32_t.
    default:
        return s.firstFrame;
    }
}

// Reads "( r g b )" into a colour of alpha 255.
bool readColour(oxCScript* s, oxCColour& c) {
    int v[3];
    // The colour is assigned only after all three numbers were read, so a malformed entry leaves
    // the previous one in place.
    if (!oxblock::readInts(s, v, 3))
        return false;
    c = oxCColour(v[0], v[1], v[2], 255);
    return true;
}

} // namespace

// ---- step ---------------------------------------------------------------------------------------

bool oxCAttributeStep::readScript(oxCScript* s) {
    // Each entry overwrites one field and the others keep what they held, which is what lets
    // oxCAttributeSequence::readScript carry values from step to step through one scratch object.
    return oxblock::readBlock(s, [&](int keyword) {
        int symbol = 0;
        int n = 0;
        switch (keyword) {
        // Inside a step this keyword carries the step's duration in seconds; the tile animation's
        // rate has its own keyword, oxID_FRAMERATE, further down.
        case oxID_RATE:
            if (!oxblock::readFloat(s, duration))
                return oxblock::Entry::failed;
            break;
        case oxID_COLOUR:
            if (!readColour(s, colour))
                return oxblock::Entry::failed;
            break;
        case oxID_TRAILCOLOUR:
            if (!readColour(s, trailColour))
                return oxblock::Entry::failed;
            break;
        case oxID_OPACITY:
            if (!oxblock::readFloat(s, opacity))
                return oxblock::Entry::failed;
            break;
        case oxID_SIZE:
            if (!oxblock::readFloat(s, size))
                return oxblock::Entry::failed;
            break;
        case oxID_ANGLE:
            if (!oxblock::readFloat(s, angle))
                return oxblock::Entry::failed;
            break;
        case oxID_MODE: {
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            // Stays -1 for a symbol that is not in the table. The position found is the
            // oxFrameMode value itself, so the table order and the enum must change together.
            int mode = -1;
            for (int m = 0; m < 3; ++m)
                if (kFrameModeSymbols[m] == symbol)
                    mode = m;
            // An unknown mode keeps the current frameMode. Whether reading goes on after it is
            // decided by what setError returns: true ends the block as failed, false moves on to
            // the next entry.
            if (mode >= 0)
                frameMode = mode;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        }
        // In a step block this entry and oxID_FINISHED hold the first and last tile frame of the
        // range, both inclusive.
        case oxID_ORIGIN:
            if (!oxblock::readInt(s, firstFrame))
                return oxblock::Entry::failed;
            break;
        case oxID_FINISHED:
            if (!oxblock::readInt(s, lastFrame))
                return oxblock::Entry::failed;
            break;
        case oxID_FRAMERATE:
            if (!oxblock::readFloat(s, frameRate))
                return oxblock::Entry::failed;
            break;
        case oxID_TILEFRAME: // read and ignored
            // The number still has to be consumed, or the reader would be left in the middle of
            // the entry; n is then dropped.
            if (!oxblock::readInt(s, n))
                return oxblock::Entry::failed;
            break;
        default:
            return oxblock::Entry::skipped;
        }
        return oxblock::Entry::read;
    });
}

bool oxCAttributeStep::writeScript(oxCScript* s) {
    // A frameMode outside the table is written as the fixed mode, since it would otherwise index
    // past the three symbols. The field itself is not changed.
    const int mode = frameMode >= 0 && frameMode < 3 ? frameMode : OX_FRAME_FIXED;
    // Once a write fails, ok stops the entries after it. The entries mirror the keywords of
    // readScript; the field frame is left out because it is only the output of a lookup.
    bool ok = s->writeSymbol(oxID_STEP) && s->writeBegin();
    ok = ok && s->writeSymbolWithFloat(oxID_RATE, duration, 10);
    ok = ok && s->writeSymbolWithColour(oxID_COLOUR, colour);
    ok = ok && s->writeSymbolWithColour(oxID_TRAILCOLOUR, trailColour);
    ok = ok && s->writeSymbolWithFloat(oxID_OPACITY, opacity, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_SIZE, size, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_ANGLE, angle, 10);
    ok = ok && s->writeSymbolWithSymbol(oxID_MODE, kFrameModeSymbols[mode]);
    ok = ok && s->writeSymbolWithInt(oxID_ORIGIN, firstFrame);
    ok = ok && s->writeSymbolWithInt(oxID_FINISHED, lastFrame);
    ok = ok && s->writeSymbolWithFloat(oxID_FRAMERATE, frameRate, 10);
    // writeEnd stands first in the expression so that it runs even after an earlier failure, which
    // keeps begin and end paired.
    return s->writeEnd() && ok;
}

// ---- sequence -----------------------------------------------------------------------------------

oxCAttributeSequence::oxCAttributeSequence(const oxCAttributeSequence& other)
    : oxCScriptedObject(other) {
    // Every step is cloned through insertStep, so the two sequences own separate objects. The
    // tables are not copied and sampleCount starts at 0, which makes the first lookup build them.
    for (int i = 0; i < other.steps.count; ++i)
        insertStep(-1, *other.steps[i]);
}

oxCAttributeSequence& oxCAttributeSequence::operator=(const oxCAttributeSequence& other) {
    // Without this test a self-assignment would delete the steps in reset() before they could be
    // copied.
    if (this != &other) {
        reset();
        for (int i = 0; i < other.steps.count; ++i)
            insertStep(-1, *other.steps[i]);
    }
    return *this;
}

oxCAttributeSequence::~oxCAttributeSequence() {
    // Only the steps need deleting by hand: the list holds raw pointers owned by the sequence,
    // while the tables are vectors.
    deleteSteps();
}

// Leaves the tables alone, so a caller that goes on using the sequence must also call
// invalidateGradients, as reset does.
void oxCAttributeSequence::deleteSteps() {
    for (int i = 0; i < steps.count; ++i)
        delete steps[i];
    steps.count = 0;
}

// The pointer stays owned by the sequence and dies with deleteStep or reset. Changing a step
// through it does not touch the tables: call invalidateGradients afterwards, or lookups keep the
// old values.
oxCAttributeStep* oxCAttributeSequence::getStep(int i) {
    return i >= 0 && i < steps.count ? steps[i] : nullptr;
}

const oxCAttributeStep* oxCAttributeSequence::getStep(int i) const {
    return i >= 0 && i < steps.count ? steps[i] : nullptr;
}

oxCAttributeStep* oxCAttributeSequence::insertStep(int i) {
    return insertStep(i, oxCAttributeStep());
}

oxCAttributeStep* oxCAttributeSequence::insertStep(int i, const oxCAttributeStep& step) {
    // The copy is taken before the list is touched, so a failed allocation leaves both steps and
    // tables as they were.
    oxCAttributeStep* made = new (std::nothrow) oxCAttributeStep(step);
    if (!made)
        return nullptr;
    if (i < 0 || i > steps.count)
        i = steps.count;
    // Adding the pointer at the end only makes room; the loop then moves the later steps up from
    // the back. Inserting N at 1 into A B C goes A B C N, A B C C, A B B C and finally A N B C.
    steps.add(made);
    for (int k = steps.count - 1; k > i; --k)
        steps[k] = steps[k - 1];
    steps[i] = made;
    invalidateGradients();
    return made;
}

void oxCAttributeSequence::deleteStep(int i) {
    if (i < 0 || i >= steps.count)
        return;
    // The object is deleted first, while the list still holds its pointer; removeAt then closes
    // the gap.
    delete steps[i];
    steps.removeAt(i);
    invalidateGradients();
}

void oxCAttributeSequence::reset() {
    deleteSteps();
    invalidateGradients();
}

// Setting sampleCount to 0 is what marks the tables as missing; makeGradients returns at once
// while it is positive. Anything that changes a step must end up here.
void oxCAttributeSequence::invalidateGradients() {
    sampleCount = 0;
    colourTable = {};
    trailColourTable = {};
    opacityTable = {};
    sizeTable = {};
    angleTable = {};
    frameTable = {};
}

void oxCAttributeSequence::makeGradients(float lifetime) {
    // Tables once built serve every later call, even one with another lifetime. A change of
    // lifetime takes effect only after invalidateGradients.
    if (sampleCount > 0)
        return;
    const float wanted = lifetime * float(kSamplesPerSecond);
    // Written as a negated comparison so that NaN is refused too, along with lifetimes shorter
    // than one sample, 1/30 s.
    if (!(wanted >= 1.0f))
        return; // no table: lookups give the defaults
    // The limit is tested while the value is still a float, because converting a float too large
    // for int is undefined. A lifetime of 2.5 gives 75 samples.
    const int count = wanted < float(kMaxSamples) ? int(wanted) : kMaxSamples;
    colourTable.resize(count);
    trailColourTable.resize(count);
    opacityTable.resize(count);
    sizeTable.resize(count);
    angleTable.resize(count);
    frameTable.resize(count);
    int i = 0;
    // i runs on through all the steps, while k counts within one. Steps that reach past the
    // particle's life are cut off at count: with a life of 1 s, a single step of 2 s fills only
    // its first 30 of 60 samples.
    for (int si = 0; si < steps.count && i < count; ++si) {
        const oxCAttributeStep& s = *steps[si];
        const float stepSamples = s.duration * float(kSamplesPerSecond);
        // A step shorter than one sample gets no entries, and skipping it keeps n from being 0 in
        // the divisions below. It still serves as the target of the step before it: size 1 for 1 s
        // followed by size 3 with duration 0 ramps up to 1 + 29 * 2 / 30, about 2.93.
        if (!(stepSamples >= 1.0f))
            continue;
        const int n = stepSamples < float(kMaxSamples) ? int(stepSamples) : kMaxSamples;
        // The last step interpolates toward itself.
        const oxCAttributeStep& t = si + 1 < steps.count ? *steps[si + 1] : s;
        for (int k = 0; k < n && i < count; ++k, ++i) {
            colourTable[i] = interpolateColour(s.colour, t.colour, k, n);
            trailColourTable[i] = interpolateColour(s.trailColour, t.trailColour, k, n);
            opacityTable[i] = s.opacity + float(k) * (t.opacity - s.opacity) / float(n);
            sizeTable[i] = s.size + float(k) * (t.size - s.size) / float(n);
            angleTable[i] = s.angle + float(k) * (t.angle - s.angle) / float(n);
            frameTable[i] = stepFrame(s, k, n, i);
        }
    }
    // No step was long enough to give a sample, or there are none. One default sample is stored so
    // that the fill below has an entry i - 1 to repeat; count is at least 1 here, so index 0
    // exists.
    if (i == 0) {
        const oxCAttributeStep defaults;
        colourTable[0] = defaults.colour;
        trailColourTable[0] = defaults.trailColour;
        opacityTable[0] = defaults.opacity;
        sizeTable[0] = defaults.size;
        angleTable[0] = defaults.angle;
        frameTable[0] = 0;
        i = 1;
    }
    // Samples after the last step repeat the last one computed.
    for (int k = i; k < count; ++k) {
        colourTable[k] = colourTable[i - 1];
        trailColourTable[k] = trailColourTable[i - 1];
        opacityTable[k] = opacityTable[i - 1];
        sizeTable[k] = sizeTable[i - 1];
        angleTable[k] = angleTable[i - 1];
        frameTable[k] = frameTable[i - 1];
    }
    // Set last, when all six tables hold count valid entries; getInterpolatedStep bounds its index
    // by this number alone.
    sampleCount = count;
}

void oxCAttributeSequence::getInterpolatedStep(float age, float lifetime, oxCAttributeStep& out) {
    makeGradients(lifetime);
    // Still 0 after the build when the lifetime was too short or not a number. Only the six
    // looked-up fields of out are written, here and below; its duration and frame range stay as
    // the caller had them.
    if (sampleCount == 0) {
        const oxCAttributeStep defaults;
        out.colour = defaults.colour;
        out.trailColour = defaults.trailColour;
        out.opacity = defaults.opacity;
        out.size = defaults.size;
        out.angle = defaults.angle;
        out.frame = 0;
        return;
    }
    const float at = age * float(kSamplesPerSecond);
    // Below 0 (or no number) reads the first sample, past the end the last one.
    int s = 0;
    // Compared as floats before the cast, so a very large age cannot overflow the int. An age of
    // 1.25 gives 37.5 and reads sample 37; there is no blending between neighbouring samples.
    if (at >= float(sampleCount))
        s = sampleCount - 1;
    else if (at > 0.0f)
        s = int(at);
    out.colour = colourTable[s];
    out.trailColour = trailColourTable[s];
    out.opacity = opacityTable[s];
    out.size = sizeTable[s];
    out.angle = angleTable[s];
    out.frame = frameTable[s];
}

bool oxCAttributeSequence::readScript(oxCScript* s) {
    // Each step block starts from the values of the step read before it in this block.
    oxCAttributeStep scratch;
    return oxblock::readBlock(s, [&](int keyword) {
        // Only step blocks belong here; any other keyword is reported as skipped.
        if (keyword != oxID_STEP)
            return oxblock::Entry::skipped;
        if (!scratch.readScript(s))
            return oxblock::Entry::failed;
        // Appends a copy, so scratch can go on to the next block and steps already in the sequence
        // stay in front. insertStep also drops the tables. Steps read before a later failure
        // remain.
        insertStep(-1, scratch);
        return oxblock::Entry::read;
    });
}

bool oxCAttributeSequence::writeScript(oxCScript* s) {
    // The steps are written in list order, which is their order in time, with every field spelled
    // out, so reading back does not depend on values inherited from the step before.
    bool ok = s->writeSymbol(oxID_ATTRIBUTES) && s->writeBegin();
    for (int i = 0; i < steps.count; ++i)
        ok = ok && steps[i]->writeScript(s);
    return s->writeEnd() && ok;
}
