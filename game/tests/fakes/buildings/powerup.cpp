// Fake of the pickups (buildings/powerup.h) until they land: no shades tint.
#include "buildings/powerup.h"

#include "tests/support/resets.h"

#include "oxlockstep.h"

int64_t shadesUntil = 0;

namespace {
jxtest::Reset registered("fakes::buildings::powerup", [] { shadesUntil = 0; });
} // namespace
