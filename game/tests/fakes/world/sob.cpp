// Fake of the game objects' operations (world/sob.h) until the world objects land: a centre's
// level goes to its level byte (journaled).
#include "world/sob.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

int sob::executeOrder() {
    jxtest::note("sob::executeOrder " + std::to_string(handle));
    return 0;
}

void sob::setLevel(int32_t level) {
    levelByte = uint8_t(level);
    jxtest::note("sob::setLevel " + std::to_string(handle) + " " + std::to_string(level));
}
