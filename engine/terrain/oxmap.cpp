// oxCMap: the grid of points, the bridge decks, and the ground queries over the grid: the
// height and normal interpolated on the two triangles of each cell, the water height, and the
// line-of-sight descent of the block quad tree.
#include "oxmap.h"

#include "oxnodeiterator.h"
#include "oxscene.h"

#include <cmath>
#include <new>

namespace {

// Grid coordinate truncated toward zero, or false when it lies outside 0..n (NaN included).
bool truncatedIndex(float g, int n, int& out) {
    if (!(g > -1.0f && g < float(n) + 1.0f))
        return false;
    out = int(g);
    return true;
}

} // namespace

void _oxMapPoint::reset(float h) {
    height = h;
    d2 = 0.0f;
    morph = 0.0f;
    colour = oxCColour(255, 255, 255, 0);
    litColour = oxCColour(255, 255, 255, 0);
    normal = oxCVector3d();
    leaf = 0;
    water = 1;
    flags = 0;
    terrainType = 0;
    for (uint8_t& q : quadrantLayers)
        q = 0;
    vertexIndex = 0;
    minHeight = 0.0f;
    maxHeight = 0.0f;
}

oxCMap::oxCMap() {
    options |= OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION;
    invalidateBoundingBox(true);
}

oxCMap::~oxCMap() {
    deleteChildren();
    destroyBridges();
    delete[] points;
}

bool oxCMap::readScript(oxCScript* script) {
    return oxCNode::readScript(script);
}

bool oxCMap::writeScript(oxCScript* script) {
    return oxCNode::writeScript(script);
}

void oxCMap::update() {}

void oxCMap::render(oxCRenderContext*) {}

// ---- grid -------------------------------------------------------------------------------------

void oxCMap::createPointsArray(int n) {
    delete[] points;
    points = nullptr;
    grid_dim = 0;
    if (n > 0) {
        const size_t count = size_t(n + 1) * size_t(n + 1);
        points = new (std::nothrow) _oxMapPoint[count];
        if (points) {
            grid_dim = n;
            for (size_t i = 0; i < count; ++i)
                points[i].reset(0.0f);
        }
    }
    invalidate();
}

void oxCMap::invalidate() {
    built = false;
    lighting_stamp = -1;
}

void oxCMap::setHeightScale(float s) {
    height_scale = s;
    invalidate();
}

float oxCMap::getHeight(int x, int z) const {
    return is_valid_point(x, z) ? points[x + z * (grid_dim + 1)].height : 0.0f;
}

void oxCMap::setHeight(int x, int z, float h) {
    if (is_valid_point(x, z))
        points[x + z * (grid_dim + 1)].height = h;
}

bool oxCMap::getPointWater(int x, int z) const {
    return is_valid_point(x, z) && points[x + z * (grid_dim + 1)].water != 0;
}

// ---- interpolation in grid coordinates ----------------------------------------------------------

float oxCMap::get_interpolated_height(float gx, float gz) const {
    int cx = 0, cz = 0;
    if (!points || !truncatedIndex(gx, grid_dim, cx) || !truncatedIndex(gz, grid_dim, cz))
        return 0.0f;
    const float fx = gx - float(cx);
    const float fz = gz - float(cz);
    const float h00 = getHeight(cx, cz);
    const float h10 = getHeight(cx + 1, cz);
    const float h01 = getHeight(cx, cz + 1);
    const float h11 = getHeight(cx + 1, cz + 1);
    const float left = h00 + fz * (h01 - h00);
    const float right = h10 + fz * (h11 - h10);
    if ((cx + cz) % 2 == 0) {
        const float d = h00 + fz * (h11 - h00);
        // On the cell's first row (fz = 0) a point left of the cell extrapolates along it.
        if (fx >= fz || fz == 0.0f)
            return d + (right - d) * (fx - fz) / (1.0f - fz);
        return left + fx * (d - left) / fz;
    }
    const float d = h10 + fz * (h01 - h10);
    const float w = 1.0f - fx;
    if (w >= fz || fz == 0.0f)
        return d + (left - d) * (w - fz) / (1.0f - fz);
    return right + (d - right) * w / fz;
}

oxCVector3d oxCMap::get_interpolated_normal(float gx, float gz) const {
    int cx = 0, cz = 0;
    if (!points || !truncatedIndex(gx, grid_dim, cx) || !truncatedIndex(gz, grid_dim, cz))
        return oxCVector3d(0.0f, 1.0f, 0.0f);
    const float fx = gx - float(cx);
    const float fz = gz - float(cz);
    const float h00 = getHeight(cx, cz);
    const float h10 = getHeight(cx + 1, cz);
    const float h01 = getHeight(cx, cz + 1);
    const float h11 = getHeight(cx + 1, cz + 1);
    const oxCVector3d p00(0.0f, h00, 0.0f), p10(1.0f, h10, 0.0f);
    const oxCVector3d p01(0.0f, h01, 1.0f), p11(1.0f, h11, 1.0f);
    oxCVector3d n;
    if ((cx + cz) % 2 == 0) {
        if (fz <= fx)
            n.normalOf3Points(p00, p10, p11);
        else
            n.normalOf3Points(p00, p11, p01);
    } else {
        if (fx + fz < 1.0f)
            n.normalOf3Points(p00, p10, p01);
        else
            n.normalOf3Points(p10, p11, p01);
    }
    return n;
}

// ---- world queries ------------------------------------------------------------------------------

float oxCMap::getInterpolatedHeight(float x, float z, bool withBridges) {
    const float h = get_interpolated_height(x / scale.x, z / scale.z) * scale.y + translation.y;
    float deck = 0.0f;
    if (withBridges && hasBridges() && getBridgeHeight(x, z, deck) && deck > h)
        return deck;
    return h;
}

oxCVector3d oxCMap::getInterpolatedNormal(float x, float z, bool withBridges) {
    const float gx = x / scale.x;
    const float gz = z / scale.z;
    float deck = 0.0f;
    if (withBridges && hasBridges() && getBridgeHeight(x, z, deck) &&
        deck >= get_interpolated_height(gx, gz) * scale.y + translation.y)
        return oxCVector3d(0.0f, 1.0f, 0.0f); // decks are flat
    return get_interpolated_normal(gx, gz);
}

float oxCMap::getInterpolatedWaterHeight(float x, float z) {
    // Only the point the position truncates to decides; negative coordinates are outside.
    const float gx = x / scale.x;
    const float gz = z / scale.z;
    const float limit = float(grid_dim) + 1.0f;
    if (!(gx >= 0.0f && gx < limit) || !(gz >= 0.0f && gz < limit))
        return 0.0f;
    if (!getPointWater(int(gx), int(gz)))
        return 0.0f;
    return scale.y * water_level + translation.y;
}

// ---- line of sight ------------------------------------------------------------------------------

bool oxCMap::lineOfSight(oxCNode* a, oxCNode* b) {
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    if (!points)
        return true; // no terrain to block the view
    oxCVector3d pa = a->getGlobalCentre(true);
    oxCVector3d pb = b->getGlobalCentre(true);
    // A fixed order, so that both directions give the same answer.
    if (pa.x > pb.x || (pa.x == pb.x && (pa.y > pb.y || (pa.y == pb.y && pa.z > pb.z))))
        std::swap(pa, pb);
    return !testBoxIntersection(grid_dim / 2, grid_dim / 2, grid_dim, pa, pb - pa);
}

bool oxCMap::testBoxIntersection(int x, int z, int size, const oxCVector3d& a,
                                 const oxCVector3d& d) const {
    if (!is_valid_point(x, z))
        return false;
    const _oxMapPoint& centre = points[x + z * (grid_dim + 1)];
    const float half = float(size) / 2.0f;
    const oxCVector3d lo(float(x) - half, centre.minHeight, float(z) - half);
    const oxCVector3d hi(float(x) + half, centre.maxHeight, float(z) + half);
    if (!rayBoxIntersection(lo, hi, a, d))
        return false;
    // Blocks of two cells are tested triangle by triangle (also the smallest block of a grid
    // whose size is not a power of two, so that the descent always ends).
    if (size <= 2)
        return testQuad2Intersection(x, z, a, d);
    const int q = size / 4;
    const int child = size / 2;
    return testBoxIntersection(x - q, z - q, child, a, d) ||
           testBoxIntersection(x + q, z - q, child, a, d) ||
           testBoxIntersection(x - q, z + q, child, a, d) ||
           testBoxIntersection(x + q, z + q, child, a, d);
}

bool oxCMap::rayBoxIntersection(const oxCVector3d& min, const oxCVector3d& max,
                                const oxCVector3d& a, const oxCVector3d& d) {
    bool inside = true;
    bool outside[3] = {false, false, false};
    oxCVector3d plane;
    for (unsigned i = 0; i < 3; ++i) {
        if (a[i] < min[i]) {
            plane[i] = min[i];
            outside[i] = true;
            inside = false;
        } else if (a[i] > max[i]) {
            plane[i] = max[i];
            outside[i] = true;
            inside = false;
        }
    }
    if (inside)
        return true;
    float t[3];
    for (unsigned i = 0; i < 3; ++i)
        t[i] = (outside[i] && d[i] != 0.0f) ? (plane[i] - a[i]) / d[i] : -1.0f;
    unsigned k = 0;
    for (unsigned i = 1; i < 3; ++i)
        if (t[i] > t[k])
            k = i;
    if (t[k] < 0.0f)
        return false;
    oxCVector3d p;
    for (unsigned i = 0; i < 3; ++i) {
        if (i == k) {
            p[i] = plane[i];
            continue;
        }
        p[i] = a[i] + t[k] * d[i];
        if (p[i] < min[i] || p[i] > max[i])
            return false;
    }
    const float len = d.length();
    return (p - a).length() <= len && ((a + d) - p).length() <= len;
}

bool oxCMap::testQuad2Intersection(int x, int z, const oxCVector3d& a, const oxCVector3d& d) const {
    auto pt = [&](int i, int j) {
        return oxCVector3d(float(x + i), getHeight(x + i, z + j), float(z + j));
    };
    const oxCVector3d c = pt(0, 0);
    const oxCVector3d ring[8] = {pt(-1, -1), pt(0, -1), pt(1, -1), pt(1, 0),
                                 pt(1, 1),   pt(0, 1),  pt(-1, 1), pt(-1, 0)};
    for (int i = 0; i < 8; ++i) {
        const oxCPolygon3d tri(ring[i], ring[(i + 1) % 8], c);
        float t = 0.0f;
        int edge = -1;
        oxCVector3d hit;
        if (tri.intersectRay(a, d, t, edge, 0.5f, hit) && t < 1.0f)
            return true;
    }
    return false;
}

// ---- bridges ------------------------------------------------------------------------------------

void oxCMap::destroyBridges() {
    for (int i = 0; i < bridges.count; ++i)
        delete bridges[i];
    bridges.count = 0;
}

void oxCMap::createBridges() {
    destroyBridges();
    oxCScene* s = getScene();
    if (!s)
        return;
    oxCNodeIterator it;
    it.setRootNode(s);
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext()) {
        if (!n->getOption(OX_NODE_BRIDGE) || n->getOption(OX_NODE_HIDDEN))
            continue;
        const oxCBox3d own = n->getOwnBoundingBox();
        oxCVector3d corners[8];
        n->getGlobalMatrix().transformBox(own.getMin(), own.getMax(), corners);
        oxCVector3d lo = corners[0], hi = corners[0];
        for (const oxCVector3d& c : corners) {
            lo = minv(lo, c);
            hi = maxv(hi, c);
        }
        oxMapBridge* b = new (std::nothrow) oxMapBridge;
        if (!b)
            return;
        const float top = hi.y / scale.y;
        b->deck.addPoint(oxCVector3d(lo.x / scale.x, top, lo.z / scale.z));
        b->deck.addPoint(oxCVector3d(hi.x / scale.x, top, lo.z / scale.z));
        b->deck.addPoint(oxCVector3d(hi.x / scale.x, top, hi.z / scale.z));
        b->deck.addPoint(oxCVector3d(lo.x / scale.x, top, hi.z / scale.z));
        b->node = n;
        b->min = b->max = b->deck.getPoint(0);
        for (int i = 1; i < 4; ++i) {
            b->min = minv(b->min, b->deck.getPoint(i));
            b->max = maxv(b->max, b->deck.getPoint(i));
        }
        if (bridges.add(b) < 0) {
            delete b;
            return;
        }
    }
}

bool oxCMap::getBridgeHeight(float x, float z, float& height) {
    const float gx = x / scale.x;
    const float gz = z / scale.z;
    const oxMapBridge* best = nullptr;
    for (int i = 0; i < bridges.count; ++i) {
        const oxMapBridge* b = bridges[i];
        if (gx < b->min.x || gx > b->max.x || gz < b->min.z || gz > b->max.z)
            continue;
        if (!best || b->min.y > best->min.y)
            best = b;
    }
    if (!best)
        return false;
    height = scale.y * best->min.y + translation.y;
    return true;
}
