// The terrain queries of the engine front object, its two marker nodes, the range-ring marker
// and the terrain-following lines of patrol paths.
#include "buildings/effectmodels.h"
#include "oxmap.h"
#include "oxnode.h"
#include "shell/c3dengine.h"
#include "shell/sceneaids.h"
#include "world/objpos.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

// Added to both the ground and the water height, so a line runs just above whichever surface is
// higher.
constexpr float kLineClearance = 0.05f;
// A line gets a new point only where the terrain changes by more than this...
constexpr float kHeightChange = 0.1f;
// ...and bends the line by more than this many degrees.
constexpr float kBend = 1.0f;
// Bounds the point buffer too: the start, at most 1023 points in between and the end make 1025,
// exactly kLineSteps + 1.
constexpr int kLineSteps = 1024;
constexpr float kPi = 3.14159265358979f;

void placeMarker(oxCNode* marker, const objpos& position) {
    if (marker)
        marker->setTranslation(oxCVector3d(position.x, position.y, position.z), OX_TRANSFORM_SET);
}

} // namespace

float C3dEngine::getGroundHeight(float x, float z) {
    return map ? map->getInterpolatedHeight(x, z, false) : 0.0f;
}

float C3dEngine::getWaterHeight(float x, float z) {
    return map ? map->getInterpolatedWaterHeight(x, z) : 0.0f;
}

// Ground at the cell's centre that lies above the water level rules water out before the map's own
// flag is read.
bool C3dEngine::isWaterCell(int cellX, int cellZ) {
    if (!map || getGroundHeight(float(cellX) + 0.5f, float(cellZ) + 0.5f) > waterHeight)
        return false;
    const bool water = map->getPointWater(cellX, cellZ);
    // Latched: one wet cell sets it, and a dry one doesn't clear it.
    if (water)
        levelHasWater = true;
    return water;
}

// Scales degrees so that 90 becomes 256, truncating: 45 degrees gives 128, 44.7 gives 127.
int C3dEngine::getSlopeUnits(int cellX, int cellZ) {
    return map ? int(map->getGradient(cellX, cellZ) * 256.0f / 90.0f) : 0;
}

void C3dEngine::placeMarkerA(const objpos& position) {
    placeMarker(markerNodes[0], position);
}

void C3dEngine::placeMarkerB(const objpos& position) {
    placeMarker(markerNodes[1], position);
}

void C3dEngine::drawGroundMarker(float x, float y, float z, float radius1, float radius2,
                                 float radius3, bool aboveWater) {
    if (aboveWater)
        showRangeRingsAboveWater(x, y, z, radius1, radius2, radius3);
    else
        showRangeRings(x, y, z, radius1, radius2, radius3);
}

float C3dEngine::mapSide() const {
    return mapScale.x * float(gridSize[0]);
}

// The unnamed parameters are ignored, since heights come from the terrain. The points are handed
// over in a new[] array.
bool C3dEngine::buildGroundLine(groundLine& out, float startX, float, float startZ, float endX,
                                float, float endZ) {
    // One side serves x and z alike, so the map is taken as square. With a side of 64, -3 becomes
    // 0.01 and 70 becomes 63.99.
    const float side = mapSide();
    auto clamp = [side](float v) {
        if (v <= 0.0f)
            return 0.01f;
        return v >= side ? side - 0.01f : v;
    };
    startX = clamp(startX);
    startZ = clamp(startZ);
    endX = clamp(endX);
    endZ = clamp(endZ);
    // Returns the height to draw at, but passes the ground out separately, because the change test
    // follows the ground even under water.
    auto lineHeight = [this](float x, float z, float& ground) {
        ground = getGroundHeight(x, z) + kLineClearance;
        return std::max(ground, getWaterHeight(x, z) + kLineClearance);
    };

    oxCVector3d points[kLineSteps + 1];
    const float stepX = (endX - startX) / float(kLineSteps);
    const float stepZ = (endZ - startZ) / float(kLineSteps);
    float x = startX, z = startZ;
    float previousH = 0.0f;
    points[0] = oxCVector3d(x, lineHeight(x, z, previousH), z);
    int count = 1;
    // Beyond any real angle, so the first change appends a point instead of overwriting the start.
    float previousAngle = 1000000.0f;
    for (int i = 1; i < kLineSteps; ++i) {
        x += stepX;
        z += stepZ;
        float h = 0.0f;
        const float y = lineHeight(x, z, h);
        // previousH moves only when a change is accepted, so a gentle slope adds up over several
        // steps until it counts.
        if (std::fabs(h - previousH) <= kHeightChange)
            continue;
        const oxCVector3d& last = points[count - 1];
        const float across = std::sqrt((x - last.x) * (x - last.x) + (z - last.z) * (z - last.z));
        // Measured from straight down: level is 90, and a rise of 1 over a distance of 1 gives
        // 135.
        const float angle = std::atan2(across, last.y - y) * 180.0f / kPi;
        if (std::fabs(angle - previousAngle) > kBend)
            points[count++] = oxCVector3d(x, y, z);
        else
            points[count - 1] = oxCVector3d(x, y, z);
        previousAngle = angle;
        previousH = h;
    }
    float ground = 0.0f;
    // Added unconditionally, so the line reaches the exact end even over flat ground.
    points[count++] = oxCVector3d(endX, lineHeight(endX, endZ, ground), endZ);

    out.count = count;
    out.points = new oxCVector3d[size_t(count) + 1];
    std::copy(points, points + count, out.points);
    return true;
}
