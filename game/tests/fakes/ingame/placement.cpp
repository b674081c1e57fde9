// Fake of the placement grid state (ingame/placement.h) until the in-game interface lands: a
// plain record a test fills.
#include "ingame/placement.h"

#include "tests/support/resets.h"

#include "oxlockstep.h"

placementGridState placementGrid;

namespace {
jxtest::Reset registered("fakes::ingame::placement", [] { placementGrid = placementGridState(); });
} // namespace
