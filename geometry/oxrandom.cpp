// The deterministic generator and the 15-bit process-wide generator.
#include "oxrandom.h"

#include <atomic>

float oxCRandom::get(float x) {
    step();
    return float(state) * x * k;
}

float oxCRandom::get(float a, float b) {
    step();
    return a + (b - a) * float(state) * k;
}

oxCVector3d oxCRandom::getNormal() {
    stepSecond();
    const float x = float(state) * m - 5000.0f;
    stepSecond();
    const float y = float(state) * m - 5000.0f;
    stepSecond();
    const float z = float(state) * m - 5000.0f;
    return oxCVector3d(x, y, z).normalized();
}

namespace {

// Atomic so that threads drawing at once (sound, effects) each advance the sequence once.
std::atomic<uint32_t> g_randState{1};

} // namespace

int oxRand() {
    uint32_t old = g_randState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = old * 214013u + 2531011u;
    } while (!g_randState.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return int((next >> 16) & 0x7FFFu);
}

void oxSRand(unsigned seed) {
    g_randState.store(seed, std::memory_order_relaxed);
}
