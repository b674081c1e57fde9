// Scene aids and terrain queries: the terrain-following line, the level's water flag and the
// camera helpers. The queries and aids themselves are C3dEngine's (shell/c3dengine.h).
#pragma once

#include "oxvector.h"

#include <cstdint>

// A terrain-following line: count points in an array of count + 1 that the caller owns
// (delete[]).
struct groundLine {
    int32_t count = 0;
    oxCVector3d* points = nullptr;
};

// Set when a cell of the level proved to be water (C3dEngine::isWaterCell); cleared at every
// level load.
extern bool levelHasWater;

class drawnObj;

// Move the player camera (the head of the level's camera list) towards the object's node, the
// point, or (x, y, z); nothing without a camera.
void centreCameraOn(drawnObj* object);
void centreCameraAt(const oxCVector3d& point);
void centreCameraAtXYZ(float x, float y, float z);
