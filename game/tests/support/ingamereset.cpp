// The resets of the in-game interface's own globals: the key state and Backspace's repeat time,
// the order-target marker, the build cursors and the path markers.
#include "ingame/kbx.h"
#include "ingame/keys.h"
#include "ingame/pathmarkers.h"
#include "ingame/persistcursor.h"
#include "tests/support/resets.h"

#include <cstring>

namespace {

jxtest::Reset registered("ingame", [] {
    std::memset(keyState, 0, sizeof keyState);
    keys::lastBackspaceRepeat = 0;
    persistantCursor::markerNode = nullptr;
    persistantBuildCursor::current = nullptr;
    persistantBuildCursor::lastPosition = objpos();
    buildCursorChain = nullptr;
    clearPathMarkers();
});

} // namespace
