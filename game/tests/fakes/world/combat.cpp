// Fake of the combat component (world/combat.h) until it lands.
#include "world/combat.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

combat::~combat() = default;

void combat::serialize(poCArchive&, bool) {}

void combat::addAggression(int32_t bits) {
    jxtest::note("combat::addAggression " + std::to_string(bits));
}
