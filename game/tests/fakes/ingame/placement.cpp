// Fake of the placement grid state (ingame/placement.h): a plain record a test fills. It goes when
// "In-game I: the input stand-in and input devices, input recording and playback, pointer logic,
// the 3-D pointer, the cursor animator" lands.
#include "ingame/placement.h"

#include "tests/support/resets.h"

#include "oxlockstep.h"

placementGridState placementGrid;

namespace {
jxtest::Reset registered("fakes::ingame::placement", [] { placementGrid = placementGridState(); });
} // namespace
