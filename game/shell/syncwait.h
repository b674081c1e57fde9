// How long the running frames of the game in play waited at the lock-step barrier for the other
// machines' frame ends (the tick's synchronisation, shell/jx.cpp): for a benchmark or a person
// watching a network game's speed.
#pragma once

#include <cstdint>

// The last frame's wait and the sum, in microseconds, and the frames that passed the barrier.
// All 0 outside a network game; a game's first frame starts them again.
struct frameSyncWaits {
    int64_t lastUs = 0;
    int64_t totalUs = 0;
    int64_t frames = 0;
};
frameSyncWaits frameSyncWaitTimes();
