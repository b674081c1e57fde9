// The scene's deferred draws: a transparent mesh recorded while the tree draws and drawn after
// all opaque geometry (oxSceneTransparency), and a water splash that lives until it has faded
// (oxCSplash).
#pragma once

#include "oxmaterial.h"
#include "oxmatrix.h"
#include "oxvector.h"

#include <cstdint>

class oxCKeyframeList;
class oxCMesh;
class oxCPlane;
class oxCTexture;

struct oxSceneTransparency {
    oxCMatrix4d matrix;    // world matrix to draw with
    uint32_t clipMask = 0; // 0: clipping off; else the clip-plane mask
    oxCMaterial material;  // copied at record time: the caller's may change before the end
    oxCMesh* mesh = nullptr;
    oxCKeyframeList* keyframes = nullptr; // deforms the mesh before drawing, when set
    oxCPlane* clipPlane = nullptr;        // clips the draw, when set
    bool flip = false;                    // the clipping plane faces the other way
    int teamPalette = -1;                 // negative: none
    int frame = 0;
    float time = 0.0f;

    // A copy shares the source's device material while their settings agree.
    explicit oxSceneTransparency(const oxCMaterial& source) : material(source) {}
};

struct oxCSplash {
    float startTime = 0.0f; // animation time when it was made, seconds
    float duration = 1.0f;  // deleted once its age exceeds this
    float startSize = 0.0f; // half width at age 0
    float growth = 1.0f;    // half width added over the whole lifetime
    oxCVector3d position;   // impact point; y is ignored when drawing
    oxCTexture* texture = nullptr;
    bool report = false; // the splash callback is told of it
};
