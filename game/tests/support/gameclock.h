// The game clock set for a test, as a saved game leaves it.
#pragma once

#include <cstdint>

namespace jxtest {

// The game clock reads now (ms) and the last frame's duration (ms), at frame count 1.
void setGameClock(int64_t now, int64_t frame);

} // namespace jxtest
