// The mixer's arithmetic (see sndmix.h).
#include "sndmix.h"

#include <algorithm>
#include <cmath>

namespace sndmix {

namespace {

sndVector minus(const sndVector& a, const sndVector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(const sndVector& a, const sndVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

sndVector cross(const sndVector& a, const sndVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const sndVector& v) {
    return std::sqrt(dot(v, v));
}

// One sample of frame `frame`, channel `channel`, as a 16-bit value.
float sampleAt(const Voice& v, uint32_t frame, int channel) {
    const uint8_t* p = v.data + size_t(frame) * v.format.blockAlign;
    // 8-bit samples are centred on 128 and scaled by 256, so both widths share the 16-bit range:
    // 128 gives 0, 255 gives 32512 and 0 gives -32768.
    if (v.format.bitsPerSample == 8)
        return float((int(p[channel]) - 128) * 256);
    // The low byte comes first whatever the host's byte order, and reading single bytes puts no
    // alignment demand on the data.
    const uint8_t* s = p + 2 * channel;
    return float(int16_t(uint16_t(s[0] | (s[1] << 8))));
}

// Left and right of one frame, before gains.
void frameAt(const Voice& v, uint32_t frame, float& left, float& right) {
    left = sampleAt(v, frame, 0);
    right = v.format.channels > 1 ? sampleAt(v, frame, 1) : left;
    if (v.monoDownmix && v.format.channels > 1)
        left = right = (left + right) * 0.5f;
}

} // namespace

float volumeGain(int32_t volume) {
    // The floor is cut to exact silence; the formula alone would still give 0.00001 at -10000.
    if (volume <= sndVolumeMin)
        return 0.0f;
    if (volume >= 0)
        return 1.0f;
    return std::pow(10.0f, float(volume) / 2000.0f);
}

float distanceGain(float distance, float minDistance, float maxDistance, float rolloff,
                   bool muteBeyondMax) {
    if (muteBeyondMax && distance > maxDistance)
        return 0.0f;
    // A minimum distance of zero or less ends here too, before it could become the divisor below.
    if (minDistance <= 0.0f || distance <= minDistance)
        return 1.0f;
    // The inner max keeps d at or above the minimum even when the maximum is set below it, so the
    // attenuation never turns into a boost. Distance 4 with minimum 2 and roll-off 1 gives 6.02
    // dB, a gain of 0.5.
    const float d = std::min(distance, std::max(maxDistance, minDistance));
    const float decibels = 20.0f * std::log10(d / minDistance) * std::max(rolloff, 0.0f);
    return std::pow(10.0f, -decibels / 20.0f);
}

void panGains(const sndListenerParams& listener, const sndVector& source, float& left,
              float& right) {
    // Both gains are set first, so the early return for a source at the listener, or for top and
    // front in parallel, leaves the sound centred.
    left = right = 1.0f;
    const sndVector toSource = minus(source, listener.position);
    const sndVector side = cross(listener.top, listener.front);
    const float d = length(toSource);
    const float s = length(side);
    if (d < 1e-6f || s < 1e-6f)
        return;
    // p is the cosine of the angle between the source and the listener's right. Rounding can push
    // it slightly past 1, and the clamp keeps the square roots below from receiving a negative
    // number.
    const float p = std::clamp(dot(toSource, side) / (d * s), -1.0f, 1.0f);
    // The near side is capped at 1, so panning only lowers the far side: at 45 degrees right p is
    // 0.7071, left is 0.541, and right would be 1.307 but stays 1.
    left = std::min(1.0f, std::sqrt(1.0f - p));
    right = std::min(1.0f, std::sqrt(1.0f + p));
}

float dopplerPitch(const sndListenerParams& listener, const sndVector& source) {
    const sndVector toSource = minus(source, listener.position);
    const float d = length(toSource);
    if (d < 1e-6f || listener.dopplerFactor <= 0.0f)
        return 1.0f;
    // The listener's speed toward the source, in metres per second.
    const float approach = dot(listener.velocity, toSource) / d * listener.distanceFactor;
    const float pitch = (kSpeedOfSound + approach * listener.dopplerFactor) / kSpeedOfSound;
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

bool mixVoice(const Voice& v, double& position, float* acc, int frames) {
    if (v.format.blockAlign == 0)
        return false;
    const uint32_t count = v.bytes / v.format.blockAlign;
    if (count == 0 || v.step <= 0.0) {
        position = 0.0;
        return false;
    }
    for (int i = 0; i < frames; ++i) {
        if (position >= double(count)) {
            if (!v.looping) {
                position = 0.0;
                return false;
            }
            // A remainder instead of one subtraction, because a large step can pass the end more
            // than once: with 3 frames, 7.5 becomes 1.5.
            position = std::fmod(position, double(count));
        }
        const uint32_t frame = uint32_t(position);
        const float fraction = float(position - double(frame));
        float left = 0, right = 0;
        frameAt(v, frame, left, right);
        if (fraction != 0.0f) {
            // The last frame blends toward the first when looping and toward itself in a one-shot,
            // so no read goes past the data.
            const uint32_t next = frame + 1 < count ? frame + 1 : (v.looping ? 0 : frame);
            float nextLeft = 0, nextRight = 0;
            frameAt(v, next, nextLeft, nextRight);
            left += (nextLeft - left) * fraction;
            right += (nextRight - right) * fraction;
        }
        acc[2 * i] += left * v.gainLeft;
        acc[2 * i + 1] += right * v.gainRight;
        position += v.step;
    }
    // Checked again after the loop so that a one-shot whose last frame was just mixed reports its
    // end in this call, not the next.
    if (position >= double(count)) {
        if (!v.looping) {
            position = 0.0;
            return false;
        }
        position = std::fmod(position, double(count));
    }
    return true;
}

void saturate(const float* acc, int16_t* out, int samples) {
    for (int i = 0; i < samples; ++i) {
        // In the default rounding mode ties go to the even number: 1.5 becomes 2 and -2.5 becomes
        // -2.
        const float r = std::nearbyint(acc[i]);
        // The clamp must precede the cast, since converting an out-of-range float to an integer is
        // undefined.
        out[i] = int16_t(std::clamp(r, -32768.0f, 32767.0f));
    }
}

} // namespace sndmix
