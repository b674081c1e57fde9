// The mixer's arithmetic: volume and distance gains, panning and Doppler pitch of a positional
// buffer, one buffer resampled and added into the mix, and the mix saturated to 16 bits. Free
// of any device state, so that the device and the tests use the same code.
#pragma once

#include "sndsound.h"

#include <cstdint>

namespace sndmix {

// Doppler pitch is held between these.
constexpr float kMinPitch = 0.5f;
constexpr float kMaxPitch = 2.0f;
// Speed of sound in metres per second.
constexpr float kSpeedOfSound = 343.0f;

// 10^(mB/2000); 0 at sndVolumeMin and below.
float volumeGain(int32_t volume);

// The distance attenuation as a gain: 1 up to the minimum distance, then down by
// 20·log10(d/min)·rolloff dB, no further beyond the maximum distance, or 0 there when mute.
float distanceGain(float distance, float minDistance, float maxDistance, float rolloff,
                   bool muteBeyondMax);

// Left and right gains of a source seen from the listener: 1 and 1 straight ahead, behind,
// above or at the listener's place, the far channel falling to 0 as the source moves to one side
// (the listener's right is top × front).
void panGains(const sndListenerParams& listener, const sndVector& source, float& left,
              float& right);

// The pitch factor of a still source heard by the moving listener, held to kMinPitch..kMaxPitch.
float dopplerPitch(const sndListenerParams& listener, const sndVector& source);

// One buffer as the mixer reads it.
struct Voice {
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    sndFormat format;
    bool looping = false;
    // Gains of the output channels; a positional voice hears a stereo buffer as mono.
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    bool monoDownmix = false;
    // Source frames per output frame.
    double step = 1.0;
};

// Adds `frames` output frames (interleaved stereo) of the voice into acc, reading from position
// (in source frames, fractional) on. A looping voice wraps; a one-shot that reaches its end
// stops: the answer is then false and position 0.
bool mixVoice(const Voice& voice, double& position, float* acc, int frames);

// Rounds and saturates the mix to 16-bit samples.
void saturate(const float* acc, int16_t* out, int samples);

} // namespace sndmix
