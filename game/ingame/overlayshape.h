// overlayShape: the record the interface hands to the 2-D overlay (fence::addShape) for one shape:
// what each shape type reads of it is told in shell/fence.h.
#pragma once

#include "catalogue/objsize.h"
#include "oxbox.h"
#include "oxcolour.h"
#include "oxdatabase.h"
#include "oxvector.h"
#include "world/objpos.h"

#include <cstdint>

class cam_map;

struct overlayShape {
    uint32_t colour = 0; // 0x00RRGGBB
    objsize size;        // x = width, z = height; the source position of a bitmap section
    objpos point;        // a line's second point; a bitmap section's width (x) and height (z)
    int32_t bitmap = 0;  // GUI bitmap id
    int32_t texture = 0; // shared-texture index
    oxCBox2d textureBox;
    uint8_t drawColour[4] = {255, 255, 255, 255}; // red, green, blue, alpha
    uint8_t flags[4] = {};                        // flag bytes (filtering, blending)
    float angle = 0.0f;                           // a textured quad's rotation, degrees
    // A model preview.
    int32_t modelSlot = -1;
    bool spin = false;
    float modelAngle = 0.0f;
    SHOW_DIST_TYPE distanceType = SHOW_DIST_DIAGONAL;
    float distance = 0.0f;
    oxCVector3d offset;
    oxCColour previewColour;
    // The animation time the preview is shown at (a model image's turn); -1 the clock's own.
    float animationTime = -1.0f;
    // A secondary camera view.
    cam_map* view = nullptr;
};
