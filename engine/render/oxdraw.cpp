// The immediate wire shapes: each builds its points and issues one drawLine3d per segment.
#include "oxdraw.h"

#include "oxrendercontext.h"
#include "oxvertex.h"

#include <cmath>

namespace {

// The point with plane coordinates (u, v) at w along the axis.
oxCVector3d place(float u, float v, float w, oxAxis axis) {
    // For (u, v, w) = (1, 2, 3) the x axis gives (3, 1, 2), the y axis (1, 3, 2), and z or any
    // other value (1, 2, 3).
    switch (axis) {
    case OX_AXIS_X:
        return oxCVector3d(w, u, v);
    case OX_AXIS_Y:
        return oxCVector3d(u, w, v);
    default:
        return oxCVector3d(u, v, w);
    }
}

void line(oxCRenderContext* ctx, const oxCVector3d& a, const oxCVector3d& b) {
    oxCVertex from, to;
    from.setCoords(a);
    to.setCoords(b);
    ctx->drawLine3d(from, to);
}

void polyline(oxCRenderContext* ctx, const oxCVector3d* points, int count) {
    // Joins count points with count - 1 segments and does not close the shape, so callers repeat
    // the first point at the end. A count of 0 or 1 draws nothing.
    for (int i = 0; i + 1 < count; ++i)
        line(ctx, points[i], points[i + 1]);
}

float sinDeg(float degrees) {
    return std::sin(oxDegToRad(degrees));
}
float cosDeg(float degrees) {
    return std::cos(oxDegToRad(degrees));
}

// The four points (+k, +k), (-k, +k), (-k, -k), (+k, -k) at w.
void diagonalPoints(float k, float w, oxAxis axis, oxCVector3d out[4]) {
    // The order is the same for every w, so equal indices from two calls lie on one line parallel
    // to the axis; the cylinder's sides depend on that.
    out[0] = place(k, k, w, axis);
    out[1] = place(-k, k, w, axis);
    out[2] = place(-k, -k, w, axis);
    out[3] = place(k, -k, w, axis);
}

// About 1 / sqrt(2), which puts the diagonal points on the circle: radius 10 gives k = 7.07106,
// and (k, k) is then very nearly 10 from the axis.
constexpr float kDiagonal = 0.707106f;

} // namespace

void oxRenderRect(oxCRenderContext* ctx, float a, float b, float c, float d, oxAxis axis) {
    if (!ctx)
        return;
    const oxCVector3d p[5] = {place(a, b, 0.0f, axis), place(c, b, 0.0f, axis),
                              place(c, d, 0.0f, axis), place(a, d, 0.0f, axis),
                              place(a, b, 0.0f, axis)};
    polyline(ctx, p, 5);
}

void oxRenderEllipse(oxCRenderContext* ctx, float radius1, float radius2, float startAngle,
                     oxAxis axis, float w) {
    if (!ctx)
        return;
    oxCVector3d p[17];
    // The bound is inclusive: point 16 lies a full 360 degrees after point 0 and closes the ring
    // up to rounding. With a start angle of 0, point 0 is (0, radius2) and point 4, at 90 degrees,
    // is (radius1, 0).
    for (int i = 0; i <= 16; ++i) {
        const float a = float(i) * 22.5f + startAngle;
        p[i] = place(sinDeg(a) * radius1, cosDeg(a) * radius2, w, axis);
    }
    polyline(ctx, p, 17);
}

void oxRenderCircle(oxCRenderContext* ctx, float radius, oxAxis axis, float w) {
    // The null check on the context is left to oxRenderEllipse, which the sphere relies on as
    // well.
    oxRenderEllipse(ctx, radius, radius, 0.0f, axis, w);
}

void oxRenderSphere(oxCRenderContext* ctx, float radius) {
    oxRenderCircle(ctx, radius, OX_AXIS_X, 0.0f);
    oxRenderCircle(ctx, radius, OX_AXIS_Y, 0.0f);
    oxRenderCircle(ctx, radius, OX_AXIS_Z, 0.0f);
}

void oxRenderCube(oxCRenderContext* ctx, float ax, float ay, float az, float bx, float by,
                  float bz) {
    if (!ctx)
        return;
    // Both loops list their corners in the same order, so low[i] and high[i] differ only in y and
    // the last loop can join them: 4 + 4 + 4 edges. The fifth entry just closes each loop and gets
    // no upright.
    const oxCVector3d low[5] = {
        {ax, ay, az}, {bx, ay, az}, {bx, ay, bz}, {ax, ay, bz}, {ax, ay, az}};
    const oxCVector3d high[5] = {
        {ax, by, az}, {bx, by, az}, {bx, by, bz}, {ax, by, bz}, {ax, by, az}};
    polyline(ctx, low, 5);
    polyline(ctx, high, 5);
    for (int i = 0; i < 4; ++i)
        line(ctx, low[i], high[i]);
}

void oxRenderCone(oxCRenderContext* ctx, float radius, float height, oxAxis axis) {
    if (!ctx)
        return;
    oxRenderCircle(ctx, radius, axis, height);
    oxCVector3d base[4];
    // The diagonals fall at 45, 135, 225 and 315 degrees, which are points 2, 6, 10 and 14 of the
    // 16-segment circle, so the slanted lines meet its corners rather than the middle of a
    // segment.
    diagonalPoints(radius * kDiagonal, height, axis, base);
    for (const oxCVector3d& p : base)
        line(ctx, oxCVector3d(), p);
}

void oxRenderCylinder(oxCRenderContext* ctx, float radius, float height, oxAxis axis) {
    if (!ctx)
        return;
    oxRenderCircle(ctx, radius, axis, 0.0f);
    oxRenderCircle(ctx, radius, axis, height);
    oxCVector3d bottom[4], top[4];
    diagonalPoints(radius * kDiagonal, 0.0f, axis, bottom);
    diagonalPoints(radius * kDiagonal, height, axis, top);
    for (int i = 0; i < 4; ++i)
        line(ctx, bottom[i], top[i]);
}

void oxRenderArrow(oxCRenderContext* ctx, float length, oxAxis axis) {
    if (!ctx)
        return;
    const oxCVector3d tip = place(0.0f, 0.0f, length, axis);
    line(ctx, oxCVector3d(), tip);
    // The head scales with the shaft: length 8 puts its square at w = 6, reaching from -2 to 2
    // both ways. A negative length mirrors the whole arrow.
    const float q = 0.25f * length;
    const float w = 0.75f * length;
    const oxCVector3d head[5] = {place(-q, -q, w, axis), place(q, -q, w, axis),
                                 place(q, q, w, axis), place(-q, q, w, axis),
                                 place(-q, -q, w, axis)};
    // Stops at four because head[4] repeats head[0] only to close the outline.
    for (int i = 0; i < 4; ++i)
        line(ctx, tip, head[i]);
    polyline(ctx, head, 5);
}

void oxRenderStar(oxCRenderContext* ctx, int n, float radius1, float radius2, float startAngle,
                  oxAxis axis) {
    // Rejecting n <= 0 also keeps the angle step below from dividing by zero.
    if (!ctx || n <= 0)
        return;
    // One point more than there are segments: n = 5 gives 11 points 36 degrees apart. The last
    // index, 2n, is even, so it takes radius1 like point 0 and closes the star.
    const int points = 2 * n + 1;
    oxCVector3d previous;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) * 360.0f / float(2 * n) + startAngle;
        const float r = (i % 2 == 0) ? radius1 : radius2;
        const oxCVector3d p = place(sinDeg(a) * r, cosDeg(a) * r, 0.0f, axis);
        if (i > 0)
            line(ctx, previous, p);
        previous = p;
    }
}

void oxRenderLabel(oxCRenderContext*, const char*) {}

void oxRenderBounds(oxCRenderContext* ctx, const oxCBox3d& box, bool cornersOnly) {
    if (!ctx)
        return;
    const oxCVector3d& lo = box.getMin();
    const oxCVector3d& hi = box.getMax();
    if (!cornersOnly) {
        oxRenderCube(ctx, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
        return;
    }
    const oxCVector3d corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z},
                                    {lo.x, lo.y, hi.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                                    {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Corners 0..3 go round the bottom face, 4..7 round the top one; a corner's neighbours are
    // the two beside it on its own face and the one above or below it (by number, so that a
    // flat box still gets its three strokes).
    for (int i = 0; i < 8; ++i) {
        // The ring bit keeps the face while & 3 wraps round it. Corner 5 has ring 4 and neighbours
        // 4 | 2 = 6, 4 | 0 = 4 and 5 ^ 4 = 1.
        const int ring = i & 4;
        const int neighbours[3] = {ring | ((i + 1) & 3), ring | ((i + 3) & 3), i ^ 4};
        for (int j : neighbours) {
            const oxCVector3d& a = corners[i];
            // Each edge is visited from both ends, so an edge from 0 to 8 gets strokes 0 to 2 and
            // 8 to 6, with the middle half left open.
            line(ctx, a, a + (corners[j] - a) * 0.25f);
        }
    }
}
