// Random numbers: oxCRandom, the deterministic 16-bit generator of the lock-step simulation
// (its whole state is one number, so every machine draws the same sequence), and oxRand, the
// project's 15-bit stand-in for the C library's rand for effects that only show.
#pragma once

#include "oxvector.h"

#include <cstdint>

class oxCRandom {
  public:
    oxCRandom() : state(12345) {}

    // Keeps the low 16 bits: setSeed(678910) gives 23550, setSeed(-1) gives 65535.
    void setSeed(int seed) { state = uint32_t(seed) & 0xFFFFu; }
    int getSeed() const { return int(state); }

    // One step, then a value in [0, x].
    float get(float x);
    // One step, then a value between a and b.
    float get(float a, float b);
    // A unit direction from three steps of the second recurrence; it moves the same state.
    oxCVector3d getNormal();

  private:
    // 1 / 65535 and 10000 / 65535 in single precision.
    static constexpr float k = 1.5259022e-5f;
    static constexpr float m = 0.15259022f;

    void step() { state = (state * 43u + 1509u) & 0xFFFFu; }
    void stepSecond() { state = (state * 13971u - 27047u) & 0xFFFFu; }

    uint32_t state;
};

// 0 .. 32767 from one process-wide linear congruential state (seed * 214013 + 2531011),
// the range the game's effects and the engine's unseeded randomness assume. Never use it for
// anything that must agree between machines: that is oxCRandom's job.
int oxRand();
// Restarts the oxRand sequence; the state starts at 1.
void oxSRand(unsigned seed);
