// Immediate wire shapes for debug and editor views: rectangles, ellipses and circles, spheres,
// boxes, cones, cylinders, arrows, stars and bounding boxes, drawn line by line through a render
// context in the current world transform, in the default vertex colour (opaque white).
// Flat shapes lie in the plane of the two coordinates other than the axis: x -> (y, z),
// y -> (x, z), z -> (x, y); u and v are those two, w the coordinate along the axis.
#pragma once

#include "oxbox.h"
#include "oxmatrix.h" // oxAxis

class oxCRenderContext;

// The four corners (a, b), (c, b), (c, d), (a, d) in the plane at w = 0, closed.
void oxRenderRect(oxCRenderContext* ctx, float a, float b, float c, float d, oxAxis axis);
// 16 segments: u = sin(t + start) * radius1, v = cos(t + start) * radius2 for t in steps of
// 22.5 degrees, at w.
void oxRenderEllipse(oxCRenderContext* ctx, float radius1, float radius2, float startAngle,
                     oxAxis axis, float w);
void oxRenderCircle(oxCRenderContext* ctx, float radius, oxAxis axis, float w);
// Three circles through the origin, around x, y and z.
void oxRenderSphere(oxCRenderContext* ctx, float radius);
// The 12 edges of the axis-aligned box with the two corners.
void oxRenderCube(oxCRenderContext* ctx, float ax, float ay, float az, float bx, float by,
                  float bz);
// Apex at the origin, base circle at w = height.
void oxRenderCone(oxCRenderContext* ctx, float radius, float height, oxAxis axis);
void oxRenderCylinder(oxCRenderContext* ctx, float radius, float height, oxAxis axis);
// Shaft from the origin to w = length with a four-sided head.
void oxRenderArrow(oxCRenderContext* ctx, float length, oxAxis axis);
// 2n segments alternating between radius1 (even points) and radius2 (odd points).
void oxRenderStar(oxCRenderContext* ctx, int n, float radius1, float radius2, float startAngle,
                  oxAxis axis);
// Text labels are not drawn in 3-D views.
void oxRenderLabel(oxCRenderContext* ctx, const char* text);
// The box's 12 edges, or with cornersOnly three short strokes (a quarter of each edge) at each
// of its eight corners.
void oxRenderBounds(oxCRenderContext* ctx, const oxCBox3d& box, bool cornersOnly);
