// oxCNode: the cached boxes (own geometry, subtree in the node's frame, subtree in the world),
// the world-space collision shape, the collision settings and the ray test against the node's
// own box.
#include "oxnode.h"
#include "oxpolygon.h"
#include "oxscene.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Bit for bit: the same limits give the same transformed box again, a NaN among them too.
bool sameBits(const oxCBox3d& a, const oxCBox3d& b) {
    if (a.isEmpty() != b.isEmpty())
        return false;
    const float limits[2][6] = {
        {a.getMinX(), a.getMinY(), a.getMinZ(), a.getMaxX(), a.getMaxY(), a.getMaxZ()},
        {b.getMinX(), b.getMinY(), b.getMinZ(), b.getMaxX(), b.getMaxY(), b.getMaxZ()}};
    return std::memcmp(limits[0], limits[1], sizeof limits[0]) == 0;
}

bool sameBits(const oxCVector3d& a, const oxCVector3d& b) {
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    return ((bits(a.x) ^ bits(b.x)) | (bits(a.y) ^ bits(b.y)) | (bits(a.z) ^ bits(b.z))) == 0;
}

// The box around the eight corners of transformBox, as adding them in turn makes it, without
// making them all. Rounding keeps the order of sums, so the corner summing each row's smaller
// terms (in transformBox's order) is the smallest; its value is that of the first corner the
// box keeps, and so are its bits unless it is zero, whose sign the corners' order decides.
// Such a row, and one with a term that is not finite, is made from its corners (cornerLimits).
void cornerLimits(const float* row, const oxCVector3d& lo, const oxCVector3d& hi, float& low,
                  float& high) {
    const float x0 = row[0] * lo.x, x1 = row[0] * hi.x;
    const float y0 = row[1] * lo.y, y1 = row[1] * hi.y;
    const float z0 = row[2] * lo.z, z1 = row[2] * hi.z;
    const float t = row[3];
    const float x0y0 = x0 + y0, x1y0 = x1 + y0, x0y1 = x0 + y1, x1y1 = x1 + y1;
    const float corners[8] = {x0y0 + z0 + t, x1y0 + z0 + t, x1y0 + z1 + t, x0y0 + z1 + t,
                              x0y1 + z0 + t, x1y1 + z0 + t, x1y1 + z1 + t, x0y1 + z1 + t};
    low = high = corners[0];
    for (int i = 1; i < 8; ++i) {
        if (corners[i] < low)
            low = corners[i];
        if (corners[i] > high)
            high = corners[i];
    }
}

oxCBox3d transformedBox(const oxCMatrix4d& m, const oxCBox3d& b) {
    const oxCVector3d& lo = b.getMin();
    const oxCVector3d& hi = b.getMax();
    const float* e = &m.getElement(0, 0);
    oxCVector3d low, high;
#if defined(__SSE2__)
    // The three rows side by side, a lane each, every lane doing the scalar steps in their order:
    // min(b, a) and max(b, a) pick as std::min(a, b) and std::max(a, b) do, a NaN and a tie too.
    // Gathered from single floats: the matrix is often just made, and a wide load of what
    // narrow stores wrote waits for them to reach the cache.
    const __m128 cx = _mm_setr_ps(e[0], e[4], e[8], 0.0f), cy = _mm_setr_ps(e[1], e[5], e[9], 0.0f);
    const __m128 cz = _mm_setr_ps(e[2], e[6], e[10], 0.0f),
                 t = _mm_setr_ps(e[3], e[7], e[11], 0.0f);
    const __m128 x0 = _mm_mul_ps(cx, _mm_set1_ps(lo.x)), x1 = _mm_mul_ps(cx, _mm_set1_ps(hi.x));
    const __m128 y0 = _mm_mul_ps(cy, _mm_set1_ps(lo.y)), y1 = _mm_mul_ps(cy, _mm_set1_ps(hi.y));
    const __m128 z0 = _mm_mul_ps(cz, _mm_set1_ps(lo.z)), z1 = _mm_mul_ps(cz, _mm_set1_ps(hi.z));
    const __m128 lows = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_min_ps(x1, x0), _mm_min_ps(y1, y0)), _mm_min_ps(z1, z0)), t);
    const __m128 highs = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_max_ps(x1, x0), _mm_max_ps(y1, y0)), _mm_max_ps(z1, z0)), t);
    __m128 sum = _mm_add_ps(x0, x1); // not finite when a term is not
    sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(sum, y0), y1), z0), z1), t);
    const __m128 zero = _mm_setzero_ps();
    const __m128 summed =
        _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(sum, sum), zero),
                   _mm_and_ps(_mm_cmpneq_ps(lows, zero), _mm_cmpneq_ps(highs, zero)));
    float l[4], h[4];
    _mm_storeu_ps(l, lows);
    _mm_storeu_ps(h, highs);
    low = oxCVector3d(l[0], l[1], l[2]);
    high = oxCVector3d(h[0], h[1], h[2]);
    const int fromSums = _mm_movemask_ps(summed);
    for (int r = 0; r < 3; ++r)
        if (!(fromSums & (1 << r)))
            cornerLimits(e + 4 * r, lo, hi, low[r], high[r]);
#else
    for (int r = 0; r < 3; ++r) {
        const float* row = e + 4 * r;
        const float x0 = row[0] * lo.x, x1 = row[0] * hi.x;
        const float y0 = row[1] * lo.y, y1 = row[1] * hi.y;
        const float z0 = row[2] * lo.z, z1 = row[2] * hi.z;
        const float t = row[3];
        low[r] = std::min(x0, x1) + std::min(y0, y1) + std::min(z0, z1) + t;
        high[r] = std::max(x0, x1) + std::max(y0, y1) + std::max(z0, z1) + t;
        const float sum = x0 + x1 + y0 + y1 + z0 + z1 + t; // not finite when a term is not
        if (!(sum - sum == 0.0f && low[r] != 0.0f && high[r] != 0.0f))
            cornerLimits(row, lo, hi, low[r], high[r]);
    }
#endif
    return oxCBox3d(low, high);
}

} // namespace

const oxCBox3d& oxCNode::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds.reset(); // the base node has no geometry
        own_bounds_valid = true;
    }
    return own_bounds;
}

const oxCBox3d& oxCNode::getBoundingBox() {
    if (!bounds_valid) {
        oxCBox3d b = getBoundingBoxOfChildren();
        b += getOwnBoundingBox();
        bounds = b;
        bounds_valid = true;
    }
    return bounds;
}

oxCBox3d oxCNode::getBoundingBoxOfChildren() {
    oxCBox3d box;
    for (oxCNode* c = first_child; c; c = c->next) {
        if ((c->options & OX_NODE_HIDDEN) || c->getNodeType() == OX_NODE_TYPE_PLANE)
            continue;
        box += c->getTransformedBoundingBox();
    }
    return box;
}

oxCBox3d oxCNode::getTransformedBoundingBox() {
    // Neither the box nor the matrix made again since the kept box was made from them: the same
    // answer, without the box's and its source's lines (a parent made again reads every child).
    if (bounds_valid.framed() && parent_frame_valid && (state & kStateMatrix))
        return parent_frame_bounds;
    const oxCBox3d& box = getBoundingBox();
    const oxCBox3d b = box;
    const oxCMatrix4d& m = getMatrix(); // clears parent_frame_valid when it makes the matrix
    if (!parent_frame_valid || !sameBits(b, parent_frame_source)) {
        parent_frame_bounds = transformedBox(m, b);
        parent_frame_source = b;
        parent_frame_valid = true;
    }
    // A type whose box is not the kept one is asked each time.
    if (&box == &bounds && bounds_valid)
        bounds_valid.setFramed();
    return parent_frame_bounds;
}

oxCBox3d oxCNode::getGlobalBoundingBox(bool ownOnly) {
    if (ownOnly) {
        const oxCBox3d b = getOwnBoundingBox();
        return transformedBox(getGlobalMatrix(), b);
    }
    if (!global_bounds_valid) {
        const oxCBox3d b = getBoundingBox();
        global_bounds = transformedBox(getGlobalMatrix(), b);
        global_bounds_valid = true;
        noteCaches(kWorldBoundsCached);
    }
    return global_bounds;
}

oxCVector3d oxCNode::getGlobalCentre(bool ownOnly) {
    const oxCVector3d centre = (ownOnly ? getOwnBoundingBox() : getBoundingBox()).getCentre();
    // The same centre, bit for bit, under the same world matrix: the point made from them.
    const KeptCentre& k = world_centre[ownOnly ? 1 : 0];
    if (k.kept && (state & kStateGlobalMatrix) && sameBits(centre, k.from))
        return k.world;
    return keepGlobalCentre(ownOnly ? 1 : 0, centre);
}

oxCVector3d oxCNode::keepGlobalCentre(int slot, const oxCVector3d& centre) {
    const oxCVector3d world = getGlobalMatrix() * centre; // drops both kept centres when made
    KeptCentre& k = world_centre[slot];
    k.world = world;
    k.from = centre;
    k.kept = true;
    return world;
}

float oxCNode::getGlobalMinY() {
    const oxCBox3d b = getBoundingBox();
    oxCVector3d corners[8];
    getGlobalMatrix().transformBox(b.getMin(), b.getMax(), corners);
    float low = corners[0].y;
    for (const oxCVector3d& c : corners)
        if (c.y < low)
            low = c.y;
    return low;
}

void oxCNode::invalidateOwnBounds() {
    collision_bounds_valid = false;
    bounds_valid = false;
    global_bounds_valid = false;
}

void oxCNode::invalidateBoundingBox(bool ownToo) {
    if (ownToo)
        own_bounds_valid = false;
    invalidateOwnBounds();
    for (oxCNode* a = parent; a; a = a->parent)
        a->invalidateOwnBounds();
}

// ---- collision settings ------------------------------------------------------------------------

void oxCNode::setCollisionObjectMask(uint32_t mask) {
    collision_object_mask = mask;
    if (scene)
        scene->updateCollisionNode(this, true);
}

void oxCNode::setCollisionTargetMask(uint32_t mask) {
    collision_target_mask = mask;
    if (scene)
        scene->updateCollisionNode(this, true);
}

void oxCNode::setCollisionMethod(oxCollisionMethod method) {
    // Only the four shapes exist; any other value would index past the scene's pair table.
    if (method < OX_COLLISION_SPHERE || method > OX_COLLISION_LINE)
        return;
    collision_method = method;
    collision_bounds.reset = true;
}

const oxNodeCollisionBounds& oxCNode::getCollisionBounds() {
    if (!collision_bounds_valid)
        recomputeCollisionBounds();
    return collision_bounds;
}

void oxCNode::recomputeCollisionBounds() {
    oxCBox3d b = getNodeType() == OX_NODE_TYPE_GROUP ? getBoundingBox() : getOwnBoundingBox();
    oxCVector3d lo = b.getMin();
    oxCVector3d hi = b.getMax();
    if (getNodeType() == OX_NODE_TYPE_SPRITE) {
        // Sprites turn to face the camera: their shape is the cube around every facing.
        const float l = std::min(lo.x, std::min(lo.y, lo.z));
        const float h = std::max(hi.x, std::max(hi.y, hi.z));
        lo = oxCVector3d(l, l, l);
        hi = oxCVector3d(h, h, h);
    }
    const oxCMatrix4d& g = getGlobalMatrix();
    oxNodeCollisionBounds& cb = collision_bounds;
    g.transformBox(lo, hi, cb.corners);
    cb.previousCentre = cb.centre;
    cb.centre = g * ((lo + hi) / 2.0f);
    if (cb.reset) {
        cb.previousCentre = cb.centre;
        cb.reset = false;
    }
    // The farthest corner by its square: the root (lengths take it of a double) never falls as
    // the square grows, so one root gives the bits of the largest length.
    float farthest = 0.0f;
    for (const oxCVector3d& c : cb.corners) {
        const float d = (c - cb.centre).lengthSquared();
        if (d > farthest)
            farthest = d;
    }
    const float radius = oxDetail::squareRoot(farthest);
    cb.radius = radius;
    cb.scaledRadius = radius * collision_scale_factor;
    collision_bounds_valid = true;
    noteCaches(kCollisionBoundsCached);
}

// ---- ray test -----------------------------------------------------------------------------------

bool oxCNode::hitTest(const oxCVector3d& start, const oxCVector3d& ray, int& face, int& edge,
                      int& part, float& distance, oxCVector3d& point, bool nearest) {
    const oxCMatrix4d& gi = getGlobalInverse();
    const oxCVector3d s = gi * start;
    const oxCVector3d d = gi * (start + ray) - s;
    const oxCBox3d& b = getOwnBoundingBox();
    const float x0 = b.getMinX(), y0 = b.getMinY(), z0 = b.getMinZ();
    const float x1 = b.getMaxX(), y1 = b.getMaxY(), z1 = b.getMaxZ();

    // Each face's corners, and the box edge under each of the polygon's edges.
    const oxCVector3d corners[6][4] = {
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}},
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}},
        {{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}},
        {{x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}},
        {{x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}},
    };
    static const int boxEdges[6][4] = {{2, 1, 0, 3},  {4, 5, 6, 7},   {0, 9, 4, 8},
                                       {1, 10, 5, 9}, {2, 11, 6, 10}, {3, 8, 7, 11}};

    face = -1;
    edge = -1;
    distance = nearest ? 100000.0f : -99999.0f;
    for (int f = 0; f < 6; ++f) {
        const oxCPolygon3d quad(corners[f][0], corners[f][1], corners[f][2], corners[f][3]);
        float t = 0.0f;
        int e = -1;
        oxCVector3d hit;
        if (!quad.intersectRay(s, d, t, e, 0.1f, hit))
            continue;
        if (nearest ? !(t < distance) : !(t > distance))
            continue;
        face = f;
        edge = (e >= 0 && e < 4) ? boxEdges[f][e] : -1;
        distance = t;
        point = hit;
    }
    if (face < 0)
        return false;
    part = face;
    return true;
}
