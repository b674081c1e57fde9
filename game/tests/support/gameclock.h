// The game clock (or another) set for a test, as a saved game leaves it.
#pragma once

#include <cstdint>

class tiCGameTime;

namespace jxtest {

// The game clock reads now (ms) and the last frame's duration (ms), at frame count 1.
void setGameClock(int64_t now, int64_t frame);
// The same for another clock (the interface clock).
void setClock(tiCGameTime& clock, int64_t now, int64_t frame);
// A running game's clock on the fixed step (66 ms a step, whatever the real time), started;
// play has begun for the mission countdowns.
void fixedStepGameClock();
// Steps it n times.
void stepGameClock(int n);

} // namespace jxtest
