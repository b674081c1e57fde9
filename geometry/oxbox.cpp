// Growing, combining and testing axis-aligned boxes and rectangles.
#include "oxbox.h"

#include <climits>
#include <cmath>
#include <istream>
#include <ostream>

namespace {

// Swaps each axis on its own, so any two opposite corners will do: min (5, 0) and max (2, 3)
// become (2, 0) and (5, 3). A not-a-number compares false and stays where it is.
template <class V> void sortAxes(V& min, V& max, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        if (min[i] > max[i]) {
            const float t = min[i];
            min[i] = max[i];
            max[i] = t;
        }
}

// Rounding that stays defined for limits beyond the int range (and for not-a-numbers).
int toInt(double v) {
    // Tested first, because a not-a-number fails both range tests below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(v))
        return 0;
    if (v <= double(INT_MIN))
        return INT_MIN;
    if (v >= double(INT_MAX))
        return INT_MAX;
    // Callers pass floor or ceil results, so the cast has no fraction left to cut off.
    return int(v);
}

} // namespace

// --- oxCBox3d ---

oxCBox3d::oxCBox3d(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
    : min(minX, minY, minZ), max(maxX, maxY, maxZ), empty(false) {
    sort_limits();
}

oxCBox3d::oxCBox3d(const oxCVector3d& min_, const oxCVector3d& max_)
    : min(min_), max(max_), empty(false) {
    sort_limits();
}

void oxCBox3d::reset() {
    min = oxCVector3d();
    max = oxCVector3d();
    empty = true;
}

int oxCBox3d::getIntMinX() const {
    // Floor here and ceil for the max limits make the integer box enclose the real one: -1.5 ..
    // 1.5 becomes -2 .. 2.
    return toInt(std::floor(double(min.x)));
}
int oxCBox3d::getIntMinY() const {
    return toInt(std::floor(double(min.y)));
}
int oxCBox3d::getIntMinZ() const {
    return toInt(std::floor(double(min.z)));
}
int oxCBox3d::getIntMaxX() const {
    return toInt(std::ceil(double(max.x)));
}
int oxCBox3d::getIntMaxY() const {
    return toInt(std::ceil(double(max.y)));
}
int oxCBox3d::getIntMaxZ() const {
    return toInt(std::ceil(double(max.z)));
}

// A new min beyond the max swaps with it: setting 6 on an axis of 0 .. 4 gives 4 .. 6. After
// reset() the other limit is the origin, so that point becomes part of the box.
void oxCBox3d::setMin(const oxCVector3d& v) {
    min = v;
    empty = false;
    sort_limits();
}

void oxCBox3d::setMax(const oxCVector3d& v) {
    max = v;
    empty = false;
    sort_limits();
}

// Measured from the current min. A negative component reaches below it: min 3 with size -2 gives 1
// .. 3.
void oxCBox3d::setSize(const oxCVector3d& v) {
    max = min + v;
    empty = false;
    sort_limits();
}

// Both limits move alike, so their order holds; the empty flag is left as it was.
void oxCBox3d::addOffset(const oxCVector3d& v) {
    min += v;
    max += v;
}

oxCBox3d& oxCBox3d::operator+=(const oxCVector3d& point) {
    // The first point becomes both limits. Growing from the zero limits instead would drag the
    // origin into the box.
    if (empty) {
        min = max = point;
        empty = false;
        return *this;
    }
    for (unsigned i = 0; i < 3; ++i) {
        if (point[i] < min[i])
            min[i] = point[i];
        if (point[i] > max[i])
            max[i] = point[i];
    }
    return *this;
}

oxCBox3d& oxCBox3d::operator+=(const oxCBox3d& box) {
    if (box.empty)
        return *this;
    if (empty) {
        min = box.min;
        max = box.max;
        empty = false;
        return *this;
    }
    for (unsigned i = 0; i < 3; ++i) {
        if (box.min[i] < min[i])
            min[i] = box.min[i];
        if (box.max[i] > max[i])
            max[i] = box.max[i];
    }
    return *this;
}

void oxCBox3d::sort_limits() {
    sortAxes(min, max, 3);
}

bool oxCBox3d::contains(const oxCVector3d& p) const {
    if (empty)
        return false;
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z &&
           p.z <= max.z;
}

bool oxCBox3d::contains(const oxCBox3d& box) const {
    if (empty)
        return box.empty;
    return box.min.x >= min.x && box.min.y >= min.y && box.min.z >= min.z && box.max.x <= max.x &&
           box.max.y <= max.y && box.max.z <= max.z;
}

bool oxCBox3d::overlaps(const oxCBox3d& box) const {
    if (empty)
        return box.empty;
    // One axis with a gap between the boxes is enough to tell them apart.
    for (unsigned i = 0; i < 3; ++i)
        if (box.min[i] > max[i] || box.max[i] < min[i])
            return false;
    return true;
}

// A negative d shrinks the box and may carry the limits past each other, which the second sort
// puts right: 0 .. 4 with d = -3 gives 3 and 1, then 1 .. 3.
void oxCBox3d::enlarge(float d) {
    sort_limits();
    min -= oxCVector3d(d, d, d);
    max += oxCVector3d(d, d, d);
    sort_limits();
}

float oxCBox3d::getVolume() const {
    const oxCVector3d s = getSize();
    return s.x * s.y * s.z;
}

// Compares squared lengths over the eight corners, the bits of corner choosing max or min per
// axis, and takes a single root at the end.
float oxCBox3d::getRadius() const {
    float largest = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const oxCVector3d c((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                            (corner & 4) ? max.z : min.z);
        const float q = c.lengthSquared();
        if (q > largest)
            largest = q;
    }
    return float(std::sqrt(double(largest)));
}

// An empty box is neutral here; its zero limits must not enter the union.
oxCBox3d operator|(const oxCBox3d& a, const oxCBox3d& b) {
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    return oxCBox3d(minv(a.getMin(), b.getMin()), maxv(a.getMax(), b.getMax()));
}

oxCBox3d operator&(const oxCBox3d& a, const oxCBox3d& b) {
    if (a.isEmpty() || b.isEmpty())
        return oxCBox3d();
    const oxCVector3d lo = maxv(a.getMin(), b.getMin());
    const oxCVector3d hi = minv(a.getMax(), b.getMax());
    // This has to come before the constructor, which would sort crossed limits and turn a gap into
    // a box. Boxes that only touch give a flat box that is not empty: 0 .. 2 and 2 .. 5 meet in 2
    // .. 2.
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
        return oxCBox3d();
    return oxCBox3d(lo, hi);
}

std::ostream& operator<<(std::ostream& os, const oxCBox3d& box) {
    if (box.isEmpty())
        return os << "EMPTY";
    return os << box.getMin() << '-' << box.getMax();
}

std::istream& operator>>(std::istream& is, oxCBox3d& box) {
    return is >> box.min >> box.max;
}

// --- oxCBox2d ---

oxCBox2d::oxCBox2d(float minX, float minY, float maxX, float maxY)
    : min(minX, minY), max(maxX, maxY) {
    sort_limits();
}

oxCBox2d::oxCBox2d(const oxCVector2d& min_, const oxCVector2d& max_) : min(min_), max(max_) {
    sort_limits();
}

void oxCBox2d::setMin(const oxCVector2d& v) {
    min = v;
    sort_limits();
}

void oxCBox2d::setMax(const oxCVector2d& v) {
    max = v;
    sort_limits();
}

void oxCBox2d::setSize(const oxCVector2d& v) {
    max = min + v;
    sort_limits();
}

oxCBox2d& oxCBox2d::operator+=(const oxCVector2d& point) {
    for (unsigned i = 0; i < 2; ++i) {
        if (point[i] < min[i])
            min[i] = point[i];
        if (point[i] > max[i])
            max[i] = point[i];
    }
    return *this;
}

oxCBox2d& oxCBox2d::operator+=(const oxCBox2d& box) {
    for (unsigned i = 0; i < 2; ++i) {
        if (box.min[i] < min[i])
            min[i] = box.min[i];
        if (box.max[i] > max[i])
            max[i] = box.max[i];
    }
    return *this;
}

void oxCBox2d::sort_limits() {
    sortAxes(min, max, 2);
}

bool oxCBox2d::contains(const oxCVector2d& p) const {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

// With the max edge left out, neighbours sharing an edge never both claim a point: x = 1 belongs
// to 1 .. 2 and not to 0 .. 1. A rectangle of zero width or height contains nothing.
bool oxCBox2d::containsNGE(const oxCVector2d& p) const {
    return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y;
}

oxCBox2d oxCBox2d::intersect(const oxCBox2d& other) const {
    const oxCVector2d lo = maxv(min, other.min);
    const oxCVector2d hi = minv(max, other.max);
    // Stricter than the 3-D operator&, as equality already counts as no overlap. It must precede
    // the sorting constructor, which would hide crossed limits.
    if (lo.x >= hi.x || lo.y >= hi.y)
        return oxCBox2d(0.0f, 0.0f, 0.0f, 0.0f);
    return oxCBox2d(lo, hi);
}

std::ostream& operator<<(std::ostream& os, const oxCBox2d& box) {
    return os << box.getMin() << '-' << box.getMax();
}

std::istream& operator>>(std::istream& is, oxCBox2d& box) {
    return is >> box.min >> box.max;
}
