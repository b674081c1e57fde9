// Fake of the game objects' operations (world/sob.h) until the world objects land: the heading
// is kept in the object's position record's sense (journaled), a centre's level in its level
// byte.
#include "world/sob.h"

#include "tests/support/journal.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

void sob::setHeading(float heading, int32_t) {
    char text[64];
    std::snprintf(text, sizeof text, "sob::setHeading %d %g", int(handle), double(heading));
    jxtest::note(text);
}

void sob::setLevel(int32_t level) {
    levelByte = uint8_t(level);
    jxtest::note("sob::setLevel " + std::to_string(handle) + " " + std::to_string(level));
}
