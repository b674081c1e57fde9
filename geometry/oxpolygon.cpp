// Polygon normal and the ray and segment tests used by node and terrain hit testing.
#include "oxpolygon.h"

// Builds convex polygons point by point and meets them with rays and segments. Every constructor
// starts from the empty polygon and goes through addPoint, which drops the cached normal so that
// getNormal recomputes it on demand. The hit tests share one scheme: find where the line crosses
// the plane through point 0, then check that crossing against the outward direction of each edge.
// A triangle's normal and edge directions can be taken once with frameOfTriangle and passed to
// intersectTriangle for many rays.
oxCPolygon3d::oxCPolygon3d(const oxCVector3d& p0, const oxCVector3d& p1, const oxCVector3d& p2)
    : oxCPolygon3d() {
    addPoint(p0);
    addPoint(p1);
    addPoint(p2);
}

oxCPolygon3d::oxCPolygon3d(const oxCVector3d& p0, const oxCVector3d& p1, const oxCVector3d& p2,
                           const oxCVector3d& p3)
    : oxCPolygon3d(p0, p1, p2) {
    addPoint(p3);
}

oxCPolygon3d::oxCPolygon3d(int n, const oxCVector3d* pts) : oxCPolygon3d() {
    for (int i = 0; i < n && i < maxPoints; ++i)
        addPoint(pts[i]);
}

bool oxCPolygon3d::addPoint(const oxCVector3d& p) {
    if (count >= maxPoints)
        return false;
    points[count++] = p;
    normalValid = false;
    return true;
}

const oxCVector3d& oxCPolygon3d::getNormal() const {
    if (!normalValid) {
        // Only the first three points decide the normal, so they must not lie on one line; later
        // points are taken to be in the same plane.
        if (count >= 3)
            normal = ((points[2] - points[1]) ^ (points[1] - points[0])).normalized();
        normalValid = true;
    }
    return normal;
}

namespace {

// The direction from edge p..q away from the inside of a polygon of normal n.
oxCVector3d outwardOf(const oxCVector3d& n, const oxCVector3d& p, const oxCVector3d& q) {
    // Follows the winding that getNormal uses: for (0,0,0), (1,0,0), (1,1,0) the first edge gives
    // (0,-1,0), away from the third point.
    return (n ^ (q - p)).normalized();
}

// The ray against the plane of normal n through corner(0), then inside every edge i (corner(i)
// and the direction outward(i)): intersectRay's test, the edges' directions given or made.
template <class Corner, class Outward>
bool meetRay(int count, const oxCVector3d& n, Corner corner, Outward outward,
             const oxCVector3d& origin, const oxCVector3d& dir, float& t, int& edge, float margin,
             oxCVector3d& hit) {
    const float d = n * dir;
    if (d == 0.0f)
        return false;
    // t counts in lengths of dir, which need not be a unit vector.
    t = (n * (corner(0) - origin)) / d;
    if (t < 0.0f)
        return false;
    const oxCVector3d h = origin + t * dir;
    edge = -1;
    for (int i = 0; i < count; ++i) {
        // Distance from the hit to the edge's line, positive inside; exactly 0 still counts as a
        // hit.
        const float g = outward(i) * (corner(i) - h);
        if (g < 0.0f)
            return false;
        if (g < margin) {
            edge = i;
            // Lowering margin leaves the nearest edge at the end: margin 0.5 with distances 0.3,
            // 0.4, 0.1 picks edge 0, then edge 2. On a tie the earlier edge stays.
            margin = g;
        }
    }
    hit = h;
    return true;
}

} // namespace

oxCPolygon3d::triangleFrame oxCPolygon3d::frameOfTriangle() const {
    triangleFrame f;
    f.normal = getNormal();
    for (int i = 0; i < 3; ++i)
        f.outward[i] = outwardOf(f.normal, points[i], points[(i + 1) % 3]);
    return f;
}

bool oxCPolygon3d::intersectTriangle(const oxCVector3d& p0, const oxCVector3d& p1,
                                     const oxCVector3d& p2, const triangleFrame& frame,
                                     const oxCVector3d& origin, const oxCVector3d& dir, float& t,
                                     int& edge, float margin, oxCVector3d& hit) {
    const oxCVector3d* corners[3] = {&p0, &p1, &p2};
    return meetRay(
        3, frame.normal, [&](int i) -> const oxCVector3d& { return *corners[i]; },
        [&](int i) -> const oxCVector3d& { return frame.outward[i]; }, origin, dir, t, edge, margin,
        hit);
}

bool oxCPolygon3d::intersectRay(const oxCVector3d& origin, const oxCVector3d& dir, float& t,
                                int& edge, float margin, oxCVector3d& hit) const {
    // Fewer than three points have no area (a cleared polygon may still hold an old normal).
    if (count < 3)
        return false;
    const oxCVector3d n = getNormal();
    return meetRay(
        count, n, [&](int i) -> const oxCVector3d& { return points[i]; },
        [&](int i) { return outwardOf(n, points[i], points[(i + 1) % count]); }, origin, dir, t,
        edge, margin, hit);
}

bool oxCPolygon3d::intersectLine(const oxCVector3d& a, const oxCVector3d& b,
                                 oxCVector3d& hit) const {
    if (count < 3)
        return false;
    const oxCVector3d n = getNormal();
    // With a unit direction t is a distance, so it can be compared with len: from (0,0,2) to
    // (0,0,-2) the plane z = 0 is met at t = 2 of 4.
    const oxCVector3d u = (b - a).normalized();
    const float len = (b - a).length();
    const float d = u * n;
    if (d == 0.0f)
        return false;
    const float t = (n * (points[0] - a)) / d;
    if (t < 0.0f || t > len)
        return false;
    const oxCVector3d h = a + t * u;
    for (int i = 0; i < count; ++i) {
        const oxCVector3d& p = points[i];
        const oxCVector3d& q = points[(i + 1) % count];
        const oxCVector3d outward = (n ^ (q - p)).normalized();
        // Measured from the edge to the hit, so the sign is the reverse of meetRay's: positive
        // means outside.
        if (outward * (h - p) > 0.0f)
            return false;
    }
    hit = h;
    return true;
}
