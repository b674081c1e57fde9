// The resets of the in-game interface's own globals: the key state and Backspace's repeat time,
// the order-target marker, the build cursors, the path markers and the minimap's class-wide state.
#include "ingame/kbx.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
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
    theMinimap = nullptr;
    pointerOverMinimap = false;
    for (oxCVector3d& c : minimap::viewCorners)
        c = oxCVector3d();
    minimap::viewCornersValid = false;
    minimap::showMinimap = minimap::showBuildings = minimap::showRobots = true;
    minimap::showVehicles = minimap::fillTerritories = minimap::showPickups = true;
    minimap::showFlags = minimap::showTerrain = minimap::showShots = true;
    minimap::fittedScale = true;
    minimap::revealAll = minimap::hasRadar = minimap::magnified = false;
    minimap::offsetX = minimap::offsetZ = 0.0f;
    minimap::frameCounter = 0;
    for (bool& b : minimap::commandCentreSpotted)
        b = false;
});

} // namespace
