// Spline editing, tangent rebuild and Hermite evaluation.
#include "oxspline.h"

namespace {

oxCVector3d hermitePos(const oxSplinePoint& a, const oxSplinePoint& b, float u) {
    // Between coincident points the curve stands still; the tangents would otherwise swing it out
    // and back.
    if (a.position == b.position)
        return a.position;
    const float u2 = u * u;
    const float u3 = u2 * u;
    // At u = 0 the weights are 1, 0, 0, 0 and at u = 1 they are 0, 1, 0, 0, so the curve meets
    // both points. At u = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
    return a.position * (2.0f * u3 - 3.0f * u2 + 1.0f) + b.position * (3.0f * u2 - 2.0f * u3) +
           a.tangent * (u3 - 2.0f * u2 + u) + b.tangent * (u3 - u2);
}

// The derivative of the hermitePos polynomial by u, the local parameter, without scaling by the
// segment's duration.
oxCVector3d hermiteDir(const oxSplinePoint& a, const oxSplinePoint& b, float u) {
    const float u2 = u * u;
    return a.position * (6.0f * (u2 - u)) + b.position * (6.0f * (u - u2)) +
           a.tangent * (3.0f * u2 - 4.0f * u + 1.0f) + b.tangent * (3.0f * u2 - 2.0f * u);
}

oxCVector3d hermiteBank(const oxSplinePoint& a, const oxSplinePoint& b, float u) {
    return a.position * (12.0f * u - 6.0f) + b.position * (6.0f - 12.0f * u) +
           a.tangent * (6.0f * u - 4.0f) + b.tangent * (6.0f * u - 2.0f);
}

} // namespace

void oxCSpline3d::clear() {
    points.clear();
    length = 0.0f;
}

bool oxCSpline3d::insertPoint(int i, const oxCVector3d& position) {
    if (i >= 0 && i <= getNumPoints()) {
        // The new point starts with relative time 0 and the other points keep theirs, so the times
        // have to be set again before the curve is evaluated.
        oxSplinePoint p;
        p.position = position;
        points.insert(points.begin() + i, p);
    }
    rebuild();
    return true;
}

void oxCSpline3d::removePoint(int i) {
    if (i >= 0 && i < getNumPoints())
        points.erase(points.begin() + i);
    rebuild();
}

void oxCSpline3d::setPos(int i, const oxCVector3d& position) {
    points[size_t(i)].position = position;
    rebuild();
}

void oxCSpline3d::setRelativeTime(int i, float t) {
    points[size_t(i)].relativeTime = t;
    rebuild();
}

void oxCSpline3d::setMode(int i, oxSplinePointMode mode) {
    points[size_t(i)].mode = mode;
    rebuild();
}

void oxCSpline3d::setLinearTime() {
    const int n = getNumPoints();
    // Five points get 0, 0.25, 0.5, 0.75 and 1; a single point gets 0, which avoids 0/0.
    for (int i = 0; i < n; ++i)
        points[size_t(i)].relativeTime = n > 1 ? float(i) / float(n - 1) : 0.0f;
    rebuild();
}

void oxCSpline3d::setProportionalTime() {
    rebuild();
}

// Derives length and tangents from the positions alone; times and modes play no part. Any change
// to a position has to be followed by this call.
void oxCSpline3d::rebuild() {
    length = 0.0f;
    const int n = getNumPoints();
    if (n < 2)
        return;
    for (int i = 0; i + 1 < n; ++i)
        length += (points[size_t(i) + 1].position - points[size_t(i)].position).length();
    if (n == 2) {
        // With two points the tangents have length 1 whatever the distance. For points 10 apart
        // hermiteDir gives 1 at the ends and 14.5 in the middle, so motion starts and stops
        // gently.
        const oxCVector3d t = (points[1].position - points[0].position).normalized();
        points[0].tangent = t;
        points[1].tangent = t;
        return;
    }
    points[0].tangent = points[1].position - points[0].position;
    // Inner tangents are half the chord between the neighbours, end tangents the whole adjoining
    // chord. Points at 0, 2 and 6 on a line get 2, 3 and 4.
    for (int i = 1; i + 1 < n; ++i)
        points[size_t(i)].tangent =
            (points[size_t(i) + 1].position - points[size_t(i) - 1].position) / 2.0f;
    points[size_t(n) - 1].tangent = points[size_t(n) - 1].position - points[size_t(n) - 2].position;
}

int oxCSpline3d::findSegment(float t, float& u) const {
    const int last = getNumPoints() - 2;
    int i = 0;
    while (i < last && !(t <= points[size_t(i) + 1].relativeTime))
        ++i;
    const float t0 = points[size_t(i)].relativeTime;
    const float t1 = points[size_t(i) + 1].relativeTime;
    // A segment of no duration would give 0/0: take its start.
    u = t1 != t0 ? (t - t0) / (t1 - t0) : 0.0f;
    return i;
}

oxCVector3d oxCSpline3d::getInterpolatedPos(float t) const {
    const int n = getNumPoints();
    if (n == 0)
        return oxCVector3d();
    // The curve starts at time 0 whatever time the first point carries, and ends at the last
    // point's time.
    if (n == 1 || t <= 0.0f)
        return points[0].position;
    if (t >= points[size_t(n) - 1].relativeTime)
        return points[size_t(n) - 1].position;
    float u;
    const int i = findSegment(t, u);
    return hermitePos(points[size_t(i)], points[size_t(i) + 1], u);
}

oxCVector3d oxCSpline3d::getInterpolatedDir(float t) const {
    const int n = getNumPoints();
    if (n == 0)
        return oxCVector3d(0.0f, 0.0f, 1.0f);
    if (n == 1 || t <= 0.0f)
        return points[0].tangent;
    if (t >= points[size_t(n) - 1].relativeTime)
        return points[size_t(n) - 1].tangent;
    float u;
    const int i = findSegment(t, u);
    return hermiteDir(points[size_t(i)], points[size_t(i) + 1], u);
}

oxCVector3d oxCSpline3d::getInterpolatedBank(float t) const {
    const int n = getNumPoints();
    if (n < 2)
        return oxCVector3d();
    // Points store no second derivative, so the end value comes from the last segment at u = 1.
    if (t >= points[size_t(n) - 1].relativeTime)
        return hermiteBank(points[size_t(n) - 2], points[size_t(n) - 1], 1.0f);
    float u;
    const int i = findSegment(t, u);
    return hermiteBank(points[size_t(i)], points[size_t(i) + 1], u);
}
