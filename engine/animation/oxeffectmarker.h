// The wireframe markers that effect nodes (forces, deflectors, emitters) show in editing views:
// the shared material and the opening every such node's render goes through.
#pragma once

#include "oxcolour.h"

class oxCRenderContext;

// Selects a wireframe material of the colour with culling off and turns clipping on against
// every plane, so that the marker lines are clipped wherever the node's box lies.
void oxSelectMarkerMaterial(oxCRenderContext* ctx, const oxCColour& colour);
