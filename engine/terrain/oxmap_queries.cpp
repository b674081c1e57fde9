// oxCMap: the ground queries over the grid: the height and normal interpolated on the two
// triangles of each cell, the water height, the slope of a cell, the line-of-sight descent of the
// block quad tree, the ray test over the rounded heights, and the map's own bounding box.
#include "oxmap.h"

#include "oxdda.h"
#include "oxmapnumbers.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Grid coordinate truncated toward zero, or false when it lies outside 0..n (NaN included).
bool truncatedIndex(float g, int n, int& out) {
    if (!(g > -1.0f && g < float(n) + 1.0f))
        return false;
    out = int(g);
    return true;
}

// A grid position's cell, the position within it and the cell's corner heights.
struct GridCell {
    int cx = 0, cz = 0;
    float fx = 0.0f, fz = 0.0f;
    float h00 = 0.0f, h10 = 0.0f, h01 = 0.0f, h11 = 0.0f;
};

// The cell and the position within it; false when the cell lies outside 0..n.
[[gnu::always_inline]] inline bool cellAt(float gx, float gz, int n, GridCell& c) {
    if (!truncatedIndex(gx, n, c.cx) || !truncatedIndex(gz, n, c.cz))
        return false;
    c.fx = gx - float(c.cx);
    c.fz = gz - float(c.cz);
    return true;
}

// All four corners lie inside the grid of n cells a side.
[[gnu::always_inline]] inline bool innerCell(int n, const GridCell& c) {
    return c.cx < n && c.cz < n;
}

[[gnu::always_inline]] inline void packedCorners(const float* packed, int n, GridCell& c) {
    const size_t row = size_t(n + 1);
    const float* h = packed + size_t(c.cx) + size_t(c.cz) * row;
    c.h00 = h[0];
    c.h10 = h[1];
    c.h01 = h[row];
    c.h11 = h[row + 1];
}

// The height on the cell's two triangles.
[[gnu::always_inline]] inline float heightIn(const GridCell& c) {
    const int cx = c.cx, cz = c.cz;
    const float fx = c.fx, fz = c.fz;
    const float h00 = c.h00, h10 = c.h10, h01 = c.h01, h11 = c.h11;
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

// Whether the position lies on the cell's second triangle (the one away from P10, or from P00).
[[gnu::always_inline]] inline bool upperTriangle(const GridCell& c) {
    return (c.cx + c.cz) % 2 == 0 ? !(c.fz <= c.fx) : !(c.fx + c.fz < 1.0f);
}

// The normal of the cell's triangle under the position, upper as upperTriangle gives it.
[[gnu::always_inline]] inline oxCVector3d normalIn(const GridCell& c, bool upper) {
    const oxCVector3d p00(0.0f, c.h00, 0.0f), p10(1.0f, c.h10, 0.0f);
    const oxCVector3d p01(0.0f, c.h01, 1.0f), p11(1.0f, c.h11, 1.0f);
    oxCVector3d n;
    if ((c.cx + c.cz) % 2 == 0) {
        if (!upper)
            n.normalOf3Points(p00, p10, p11);
        else
            n.normalOf3Points(p00, p11, p01);
    } else {
        if (!upper)
            n.normalOf3Points(p00, p10, p01);
        else
            n.normalOf3Points(p10, p11, p01);
    }
    return n;
}

[[gnu::always_inline]] inline oxCVector3d normalIn(const GridCell& c) {
    return normalIn(c, upperTriangle(c));
}

// The corners of one triangle of a cell (codes 0 P00, 1 P10, 2 P11, 3 P01) and the edge code of
// each of its edges (point i to point i + 1).
struct CellTriangle {
    int corner[3];
    int edge[3];
};

// Odd cells split along P10-P01, even cells along P00-P11; two triangles each, in test order.
constexpr CellTriangle kOddTriangles[2] = {{{0, 1, 3}, {0, 5, 3}}, {{1, 2, 3}, {1, 2, 5}}};
constexpr CellTriangle kEvenTriangles[2] = {{{0, 1, 2}, {0, 1, 4}}, {{0, 2, 3}, {4, 2, 3}}};

// The walk visits each cell with its eight neighbours, in this order.
constexpr int kNeighbourhood[9][2] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                      {0, 1}, {1, -1},  {1, 0},  {1, 1}};

// The segment a .. a + d (of length len) meets the box: the descent's test of every box, kept
// in line there.
[[gnu::always_inline]] inline bool rayMeetsBox(const oxCVector3d& min, const oxCVector3d& max,
                                               const oxCVector3d& a, const oxCVector3d& d,
                                               float len) {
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
    return (p - a).length() <= len && ((a + d) - p).length() <= len;
}

// The blocks of two cells a side (the descent's last level, centred on odd points) that a
// segment does not pass over by more than the margin.
struct lowBlocks {
    static constexpr int kMost = 16;
    int count = 0;
    int x[kMost], z[kMost];
};

// The blocks of two cells a side within the margin round the segment a .. a + d on the ground
// that it does not pass higher than by more than the margin, into low; false when the bounds
// below or low's room leave the segment to the descent. The descent finds ground only through
// those blocks' ray tests, and the margin is far beyond their rounding: every block left out
// would miss, so the segment is clear unless one of the listed ones meets it.
template <class Range>
bool blocksUnder(const Range* ranges, int n, const oxCVector3d& a, const oxCVector3d& d,
                 float margin, lowBlocks& low) {
    const int major = std::fabs(d.x) >= std::fabs(d.z) ? 0 : 2;
    const int minor = 2 - major;
    const float inverse = 1.0f / d[major];
    // Ends far out (or not numbers) and single points are left to the descent; below these
    // bounds nothing overflows and no step gives a NaN.
    if (n < 2 || (n & (n - 1)) != 0 || !(margin < 1.0f) || !std::isfinite(inverse))
        return false;
    const float outer = float(n) + 4.0f;
    // The odd centres c on the grid whose blocks [c - 1, c + 1] meet [low, high]: from the odd
    // number at or above ceil(low) - 1 to the one at or below floor(high) + 1.
    const auto centres = [n, outer](float low, float high, int& first, int& last) {
        low = std::clamp(low, -4.0f, outer);
        high = std::clamp(high, -4.0f, outer);
        int up = int(low), down = int(high);
        up += float(up) < low ? 1 : 0;
        down -= float(down) > high ? 1 : 0;
        first = std::max(1, (up - 1) | 1);
        last = std::min(n - 1, down | 1);
    };
    const float end = a[major] + d[major];
    int first = 0, last = 0;
    centres(std::min(a[major], end) - margin, std::max(a[major], end) + margin, first, last);
    const size_t row = size_t(n) + 1;
    const size_t majorStride = major == 0 ? 1 : row, minorStride = major == 0 ? row : 1;
    const auto under = [&low, major](int column, int r) {
        if (low.count == lowBlocks::kMost)
            return false;
        low.x[low.count] = major == 0 ? column : r;
        low.z[low.count] = major == 0 ? r : column;
        ++low.count;
        return true;
    };
    int c = first;
#if defined(__SSE2__)
    // Four columns at a time, each lane by the scalar steps below, operation for operation: the
    // packed minimum and maximum take their operands in the order that picks what std::min,
    // std::max and std::clamp pick (NaN included, though the bounds above leave none), and the
    // clamped places convert as the scalar casts do.
    const __m128 vMargin = _mm_set1_ps(margin), vInverse = _mm_set1_ps(inverse);
    const __m128 vStart = _mm_set1_ps(a[major]);
    const __m128 vMinor = _mm_set1_ps(a[minor]), vMinorStep = _mm_set1_ps(d[minor]);
    const __m128 vY = _mm_set1_ps(a.y), vYStep = _mm_set1_ps(d.y);
    const __m128 vZero = _mm_setzero_ps(), vOne = _mm_set1_ps(1.0f);
    const __m128 vLeast = _mm_set1_ps(-4.0f), vOuter = _mm_set1_ps(outer);
    const __m128i vOneStep = _mm_set1_epi32(1), vLanes = _mm_setr_epi32(0, 2, 4, 6);
    for (; c <= last; c += 8) {
        const __m128i column = _mm_add_epi32(_mm_set1_epi32(c), vLanes);
        const __m128 below = _mm_cvtepi32_ps(_mm_sub_epi32(column, vOneStep));
        const __m128 above = _mm_cvtepi32_ps(_mm_add_epi32(column, vOneStep));
        const __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(below, vMargin), vStart), vInverse);
        const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(above, vMargin), vStart), vInverse);
        const __m128 swapped = _mm_cmpgt_ps(t0, t1);
        __m128 from = _mm_or_ps(_mm_and_ps(swapped, t1), _mm_andnot_ps(swapped, t0));
        __m128 to = _mm_or_ps(_mm_and_ps(swapped, t0), _mm_andnot_ps(swapped, t1));
        from = _mm_max_ps(vZero, from);
        to = _mm_min_ps(vOne, to);
        const int beyond = _mm_movemask_ps(_mm_cmpgt_ps(from, to));
        const __m128 m0 = _mm_add_ps(vMinor, _mm_mul_ps(from, vMinorStep));
        const __m128 m1 = _mm_add_ps(vMinor, _mm_mul_ps(to, vMinorStep));
        const __m128 y0 = _mm_add_ps(vY, _mm_mul_ps(from, vYStep));
        const __m128 y1 = _mm_add_ps(vY, _mm_mul_ps(to, vYStep));
        float lowest[4];
        _mm_storeu_ps(lowest, _mm_sub_ps(_mm_min_ps(y1, y0), vMargin));
        __m128 low = _mm_sub_ps(_mm_min_ps(m1, m0), vMargin);
        __m128 high = _mm_add_ps(_mm_max_ps(m1, m0), vMargin);
        low = _mm_min_ps(vOuter, _mm_max_ps(vLeast, low));
        high = _mm_min_ps(vOuter, _mm_max_ps(vLeast, high));
        __m128i up = _mm_cvttps_epi32(low), down = _mm_cvttps_epi32(high);
        up = _mm_sub_epi32(up, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(up), low)));
        down = _mm_add_epi32(down, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(down), high)));
        int ups[4], downs[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ups), up);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(downs), down);
        const int lanes = std::min(4, (last - c) / 2 + 1);
        for (int i = 0; i < lanes; ++i) {
            if (beyond & (1 << i))
                continue;
            const size_t at = size_t(c + 2 * i) * majorStride;
            const int r0 = std::max(1, (ups[i] - 1) | 1), r1 = std::min(n - 1, downs[i] | 1);
            for (int r = r0; r <= r1; r += 2)
                if (!(ranges[at + size_t(r) * minorStride].high < lowest[i]) &&
                    !under(c + 2 * i, r))
                    return false;
        }
    }
#endif
    for (; c <= last; c += 2) {
        // The part of the segment over the column, widened by the margin.
        float t0 = (float(c - 1) - margin - a[major]) * inverse;
        float t1 = (float(c + 1) + margin - a[major]) * inverse;
        if (t0 > t1)
            std::swap(t0, t1);
        t0 = std::max(t0, 0.0f);
        t1 = std::min(t1, 1.0f);
        if (t0 > t1)
            continue;
        const float m0 = a[minor] + t0 * d[minor], m1 = a[minor] + t1 * d[minor];
        const float lowest = std::min(a.y + t0 * d.y, a.y + t1 * d.y) - margin;
        int r0 = 0, r1 = 0;
        centres(std::min(m0, m1) - margin, std::max(m0, m1) + margin, r0, r1);
        for (int r = r0; r <= r1; r += 2)
            if (!(ranges[size_t(c) * majorStride + size_t(r) * minorStride].high < lowest) &&
                !under(c, r))
                return false;
    }
    return true;
}

} // namespace

// ---- interpolation in grid coordinates ----------------------------------------------------------

// The cell that grid position (gx, gz) truncates to, the position within it and its corner
// heights (0 for a corner outside the grid); false when the cell lies outside 0..N.
struct oxCMap::CellSample : GridCell {};

bool oxCMap::sampleCell(float gx, float gz, CellSample& c) const {
    if (!points || !cellAt(gx, gz, grid_dim, c))
        return false;
    // A cell on the last row or column has corners outside the grid: getHeight answers them.
    if (heights_stale || !innerCell(grid_dim, c)) {
        c.h00 = getHeight(c.cx, c.cz);
        c.h10 = getHeight(c.cx + 1, c.cz);
        c.h01 = getHeight(c.cx, c.cz + 1);
        c.h11 = getHeight(c.cx + 1, c.cz + 1);
        return true;
    }
    packedCorners(packed_heights.data(), grid_dim, c);
    return true;
}

float oxCMap::get_interpolated_height(float gx, float gz) const {
    CellSample c;
    if (!sampleCell(gx, gz, c))
        return 0.0f;
    return heightIn(c);
}

oxCVector3d oxCMap::get_interpolated_normal(float gx, float gz) const {
    CellSample c;
    if (!sampleCell(gx, gz, c))
        return oxCVector3d(0.0f, 1.0f, 0.0f);
    return normalIn(c);
}

// ---- world queries ------------------------------------------------------------------------------

// The ground's world height at (x, z), refreshHeights asked. Ground placement asks for eight
// heights a node: a cell inside the packed grid is sampled here in line, as sampleCell would.
[[gnu::always_inline]] inline float oxCMap::groundHeight(float x, float z, bool withBridges) {
    const float gx = x / scale.x;
    const float gz = z / scale.z;
    GridCell c;
    const bool inner =
        points && !heights_stale && cellAt(gx, gz, grid_dim, c) && innerCell(grid_dim, c);
    if (inner)
        packedCorners(packed_heights.data(), grid_dim, c);
    const float h =
        (inner ? heightIn(c) : get_interpolated_height(gx, gz)) * scale.y + translation.y;
    float deck = 0.0f;
    if (withBridges && hasBridges() && getBridgeHeight(x, z, deck) && deck > h)
        return deck;
    return h;
}

float oxCMap::getInterpolatedHeight(float x, float z, bool withBridges) {
    refreshHeights();
    return groundHeight(x, z, withBridges);
}

void oxCMap::getInterpolatedHeights(const oxCVector3d* at, int count, bool withBridges,
                                    float* out) {
    refreshHeights();
    for (int i = 0; i < count; ++i) {
        // Bit for bit the same x and z: the same answer.
        if (i >= 4 && std::bit_cast<uint32_t>(at[i].x) == std::bit_cast<uint32_t>(at[i - 4].x) &&
            std::bit_cast<uint32_t>(at[i].z) == std::bit_cast<uint32_t>(at[i - 4].z))
            out[i] = out[i - 4];
        else
            out[i] = groundHeight(at[i].x, at[i].z, withBridges);
    }
}

unsigned oxCMap::getCornerHeights(const oxCVector3d (&at)[8], bool withBridges, float (&out)[8]) {
    refreshHeights();
    for (int i = 0; i < 4; ++i)
        out[i] = groundHeight(at[i].x, at[i].z, withBridges);
    // The proof holds for the ground alone, over the inner cells at positive scales: a corner
    // from 0 to n - 1 cells along x and z has its grid position in [0, n) and its cell in the
    // grid.
    const float sx = scale.x, sz = scale.z, sy = std::fabs(scale.y);
    const bool provable = !(withBridges && hasBridges()) && points && grid_dim >= 1 && sx > 0.0f &&
                          sx <= FLT_MAX && sz > 0.0f && sz <= FLT_MAX;
    const float xEnd = float(grid_dim - 1) * sx, zEnd = float(grid_dim - 1) * sz;
    // On a cell's triangles the slope along x and along z is a step between neighbours: between
    // two positions the height changes by at most step_bound times their distance along x plus
    // along z. A height as worked out differs from that at the exact position by under 32
    // roundings of the largest height, and the rounding of its grid position (under n cells'
    // worth of one rounding) moves it by under n roundings of a step: the margin allows 64 of
    // each for each of the two heights, the translation's rounding with them. The slack of
    // 1/10000 outweighs the roundings of the few operations here.
    constexpr float kRounding = 1.0f / float(1 << 23);
    const float slope = step_bound * sy;
    const float kx = slope / sx, kz = slope / sz;
    const float margin =
        128.0f * kRounding *
            (sy * (height_bound + float(grid_dim) * step_bound) + std::fabs(translation.y)) +
        1e-30f;
    // Bit k: upper corner 4 + k has the lower one's x and z bit for bit (the same answer), or
    // its clearance, its y less its ground, is no less than the lower one's (rounding keeps the
    // order of two differences). The climb is finite: below an infinite depth, a NaN clearance
    // could stand aside for the upper corner's.
    unsigned same = 0, higher = 0;
#if defined(__SSE2__)
    // The four lower corners and the four upper ones, a lane each, by the scalar steps below.
    const auto lanes = [](const float* f, __m128& x, __m128& y, __m128& z) {
        const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
        x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)),
                           _MM_SHUFFLE(2, 0, 3, 0));
        y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                           _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
        z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                           _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
    };
    static_assert(sizeof(oxCVector3d) == 3 * sizeof(float));
    __m128 lx, ly, lz, hx, hy, hz;
    lanes(&at[0].x, lx, ly, lz);
    lanes(&at[4].x, hx, hy, hz);
    const auto bitsEqual = [](__m128 p, __m128 q) {
        return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(p), _mm_castps_si128(q)));
    };
    same = unsigned(_mm_movemask_ps(_mm_and_ps(bitsEqual(hx, lx), bitsEqual(hz, lz))));
    if (provable) {
        const __m128 zero = _mm_setzero_ps(), xLast = _mm_set1_ps(xEnd), zLast = _mm_set1_ps(zEnd);
        const auto within = [&](__m128 v, __m128 last) {
            return _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmple_ps(v, last));
        };
        const __m128 inner = _mm_and_ps(_mm_and_ps(within(lx, xLast), within(hx, xLast)),
                                        _mm_and_ps(within(lz, zLast), within(hz, zLast)));
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 climb = _mm_sub_ps(hy, ly);
        const __m128 rise = _mm_mul_ps(
            _mm_add_ps(
                _mm_add_ps(_mm_mul_ps(_mm_set1_ps(kx), _mm_and_ps(_mm_sub_ps(hx, lx), magnitude)),
                           _mm_mul_ps(_mm_set1_ps(kz), _mm_and_ps(_mm_sub_ps(hz, lz), magnitude))),
                _mm_set1_ps(margin)),
            _mm_set1_ps(1.0001f));
        const __m128 clears =
            _mm_and_ps(_mm_cmple_ps(climb, _mm_set1_ps(FLT_MAX)), _mm_cmpge_ps(climb, rise));
        higher = unsigned(_mm_movemask_ps(_mm_and_ps(inner, clears)));
    }
#else
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    const auto within = [](float v, float last) { return v >= 0.0f && v <= last; };
    for (int k = 0; k < 4; ++k) {
        const oxCVector3d& low = at[k];
        const oxCVector3d& high = at[k + 4];
        if (bits(high.x) == bits(low.x) && bits(high.z) == bits(low.z))
            same |= 1u << k;
        const float climb = high.y - low.y;
        if (provable && within(low.x, xEnd) && within(high.x, xEnd) && within(low.z, zEnd) &&
            within(high.z, zEnd) && climb <= FLT_MAX &&
            climb >= (kx * std::fabs(high.x - low.x) + kz * std::fabs(high.z - low.z) + margin) *
                         1.0001f)
            higher |= 1u << k;
    }
#endif
    unsigned held = 0xFu;
    for (int k = 0; k < 4; ++k) {
        if (same >> k & 1u)
            out[k + 4] = out[k];
        else if (higher >> k & 1u)
            continue;
        else
            out[k + 4] = groundHeight(at[k + 4].x, at[k + 4].z, withBridges);
        held |= 1u << (k + 4);
    }
    return held;
}

oxCVector3d oxCMap::getInterpolatedNormal(float x, float z, bool withBridges) {
    NormalMemo fresh;
    return getInterpolatedNormal(x, z, withBridges, fresh);
}

oxCVector3d oxCMap::getInterpolatedNormal(float x, float z, bool withBridges, NormalMemo& memo) {
    refreshHeights();
    const float gx = x / scale.x;
    const float gz = z / scale.z;
    float deck = 0.0f;
    if (withBridges && hasBridges() && getBridgeHeight(x, z, deck) &&
        deck >= get_interpolated_height(gx, gz) * scale.y + translation.y)
        return oxCVector3d(0.0f, 1.0f, 0.0f); // decks are flat
    // Aligned ground placement asks for a normal a node: in line as for the height.
    GridCell c;
    if (points && !heights_stale && cellAt(gx, gz, grid_dim, c) && innerCell(grid_dim, c)) {
        // The normal is the triangle's, made from its corners' heights alone.
        const bool upper = upperTriangle(c);
        if (memo.serial == serial && memo.heights == height_changes && memo.cx == c.cx &&
            memo.cz == c.cz && memo.upper == upper)
            return memo.normal;
        packedCorners(packed_heights.data(), grid_dim, c);
        memo = {serial, height_changes, c.cx, c.cz, upper, normalIn(c, upper)};
        return memo.normal;
    }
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

float oxCMap::getGradient(int x, int z) const {
    if (!points || x < 0 || x >= grid_dim || z < 0 || z >= grid_dim)
        return 0.0f;
    const float h00 = getHeight(x, z);
    const float h10 = getHeight(x + 1, z);
    const float h01 = getHeight(x, z + 1);
    const float h11 = getHeight(x + 1, z + 1);
    // The four edges, not the diagonals; a cell is one unit across.
    const float m = std::max(
        {std::fabs(h10 - h00), std::fabs(h11 - h01), std::fabs(h01 - h00), std::fabs(h11 - h10)});
    return std::atan(m / 1.0f) * 180.0f / 3.1415927f;
}

// ---- line of sight ------------------------------------------------------------------------------

bool oxCMap::lineOfSight(oxCNode* a, oxCNode* b) {
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    return lineOfSightFrom(a->getGlobalCentre(true), b);
}

bool oxCMap::lineOfSightFrom(const oxCVector3d& from, oxCNode* b) {
    if (!b)
        return false;
    if (!points)
        return true; // no terrain to block the view
    refreshHeights();
    oxCVector3d pa = from;
    oxCVector3d pb = b->getGlobalCentre(true);
    // The descent works in grid units and map heights: a scaled map takes the two ends into its
    // frame first, as the height queries do.
    if (scale != oxCVector3d(1.0f, 1.0f, 1.0f)) {
        const auto toGrid = [this](const oxCVector3d& p) {
            return oxCVector3d(p.x / scale.x, (p.y - translation.y) / scale.y, p.z / scale.z);
        };
        pa = toGrid(pa);
        pb = toGrid(pb);
    }
    // A fixed order, so that both directions give the same answer.
    if (pa.x > pb.x || (pa.x == pb.x && (pa.y > pb.y || (pa.y == pb.y && pa.z > pb.z))))
        std::swap(pa, pb);
    if (!sight_memo_on)
        return sightClear(pa, pb);
    // Two units that spot each other ask the same segment twice in a pass.
    uint32_t ends[6];
    for (int i = 0; i < 3; ++i) {
        ends[i] = std::bit_cast<uint32_t>(pa[i]);
        ends[i + 3] = std::bit_cast<uint32_t>(pb[i]);
    }
    // Grown (the recent answers kept) before a pass asks more than the table has buckets.
    if (sight_memo.size() < ++sight_memo_asks && sight_memo.size() < kSightMemoBuckets) [[unlikely]]
        resizeSightMemo(std::max(kSightMemoLeastBuckets, 2 * sight_memo.size()));
    bool found = false;
    sightMemoSlot* slot = findSightMemoSlot(ends, found);
    if (found) {
        if (sight_memo_verify && sightClear(pa, pb) != slot->clear)
            ++sight_memo_differences;
        slot->stamp = sight_memo_stamp;
        slot->again = true;
        return slot->clear;
    }
    const bool clear = sightClear(pa, pb);
    if (slot) {
        std::memcpy(slot->ends, ends, sizeof ends);
        slot->stamp = sight_memo_stamp;
        slot->clear = clear;
        slot->again = false;
    }
    return clear;
}

void oxCMap::beginSightMemo(bool verify) {
    sight_memo_on = true;
    sight_memo_verify = verify;
    if (++sight_memo_stamp == 0) {
        // Came round, once in four billion passes: all are let go.
        sight_memo_stamp = 1;
        std::fill(sight_memo.begin(), sight_memo.end(), sightMemoBucket());
    }
    if (sight_memo_stamp == 1 || height_changes != sight_memo_heights) {
        sight_memo_from = sight_memo_stamp;
        sight_memo_heights = height_changes;
    }
    // A table grown for many more asks than the last pass's (units died) is made smaller: kept
    // small, it stays in the caches (kept large, it made a battle of 250 units 18 to 25 % slower).
    const size_t asked = sight_memo_asks;
    sight_memo_asks = 0;
    if (sight_memo.size() > std::max(kSightMemoLeastBuckets, 4 * asked))
        resizeSightMemo(std::max(kSightMemoLeastBuckets, std::bit_ceil(asked + 1)));
}

void oxCMap::endSightMemo() {
    sight_memo_on = false;
}

void oxCMap::resizeSightMemo(size_t buckets) {
    std::vector<sightMemoBucket> old(buckets);
    old.swap(sight_memo);
    // The older answers first, so that the newer ones win where two meet.
    for (const uint32_t age : {2u, 1u, 0u})
        for (const sightMemoBucket& bucket : old)
            for (const sightMemoSlot& kept : bucket.slots) {
                if (kept.stamp < sight_memo_from || sight_memo_stamp - kept.stamp != age)
                    continue;
                bool found = false;
                if (sightMemoSlot* slot = findSightMemoSlot(kept.ends, found))
                    *slot = kept;
            }
}

oxCMap::sightMemoSlot* oxCMap::findSightMemoSlot(const uint32_t (&ends)[6], bool& found) {
    // The six words taken two at a time: half the hash's steps of the one a word.
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 6; i += 2)
        h = (h ^ (uint64_t(ends[i]) | uint64_t(ends[i + 1]) << 32)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    sightMemoSlot(&slots)[2] = sight_memo[size_t(h) & (sight_memo.size() - 1)].slots;
    for (sightMemoSlot& slot : slots)
        if (slot.stamp >= sight_memo_from && std::memcmp(slot.ends, ends, sizeof ends) == 0) {
            found = true;
            return &slot;
        }
    found = false;
    // What a slot is worth keeping: nothing when let go or not asked for two passes (a unit that
    // moved), more when asked again than when only added.
    const auto worth = [this](const sightMemoSlot& s) {
        if (s.stamp < sight_memo_from || sight_memo_stamp - s.stamp > 2)
            return 0;
        return s.again ? 2 : 1;
    };
    const int w0 = worth(slots[0]), w1 = worth(slots[1]);
    if (w0 != w1)
        return w0 < w1 ? &slots[0] : &slots[1];
    if (w0 == 2)
        return nullptr; // both asked again lately: a new answer is less likely asked again
    return slots[0].stamp <= slots[1].stamp ? &slots[0] : &slots[1];
}

// The box's own test, in two steps: its height range against the segment's box (its ground
// square was tested so by the caller), and the ray test. A box clear of the segment's box (by
// more than any rounding of the ray test) is one the ray test would miss: most of the descent's
// boxes, cheaply.
struct oxCMap::sightDescent {
    const oxCMap& map;
    const sightSegment& s;
    // The packed ranges when in step with the records, else null.
    const heightRange* ranges;
    size_t row;

    // The box's height range, when the box lies on the grid and its range meets the segment's
    // box.
    bool admits(int x, int z, heightRange& range) const {
        if (!map.is_valid_point(x, z))
            return false;
        range = ranges ? ranges[size_t(x) + size_t(z) * row] : map.blockRange(x, z);
        return !(range.high < s.low[1] || range.low > s.high[1]);
    }

    bool enter(int x, int z, int size) const {
        heightRange range;
        return admits(x, z, range) && walk(x, z, size, range);
    }

    // The tests of a block of two cells a side of the descent's last level: the segment meets
    // the ground there if the boxes above it let the descent reach it.
    bool blockMeets(int x, int z) const {
        heightRange range;
        return admits(x, z, range) && groundMeets(x, z, 2, range);
    }

    // The last level's blocks are tested triangle by triangle.
    bool groundMeets(int x, int z, int size, const heightRange& range) const {
        return met(x, z, size, range) && map.testQuad2Intersection(x, z, s.a, s.d);
    }

    [[gnu::always_inline]] bool met(int x, int z, int size, const heightRange& range) const {
        const float half = float(size) / 2.0f;
        const oxCVector3d lo(float(x) - half, range.low, float(z) - half);
        const oxCVector3d hi(float(x) + half, range.high, float(z) + half);
        return rayMeetsBox(lo, hi, s.a, s.d, s.length);
    }

    // The children of a box whose ground square overlaps [low, high] on one axis, the lower and
    // the upper, by the test of each child's square (centre c -+ size / 4, half width size / 4):
    // the grid's side is a power of two up to 512 (setGridDim and the reader check it), so above
    // the blocks of two cells the sizes are multiples of four and the squares' sums exact, their
    // edges the box's own and its centre.
    void children(int c, int size, float low, float high, bool& lower, bool& upper) const {
        const int half = size / 2;
        const float centre = float(c);
        lower = !(centre < low || float(c - half) > high);
        upper = !(float(c + half) < low || centre > high);
    }

    // The boxes that hold the segment's box within one child (the short segments' descent, down
    // to the level of their length: most of the boxes a descent visits) are walked down in a
    // loop; each one's ray test, which passes for nearly every box round a segment that met the
    // ground, waits for an answer below that met it.
    bool walk(int x, int z, int size, heightRange range) const {
        struct held {
            int x, z, size;
            heightRange range;
        };
        held chain[32];
        int depth = 0;
        bool hit = false;
        for (;;) {
            if (size <= 2) {
                hit = groundMeets(x, z, size, range);
                break;
            }
            // A child whose ground square is clear of the segment's box is left out before the
            // call: most of them are. The two columns and the two rows are tested once.
            bool west, east, south, north;
            children(x, size, s.low[0], s.high[0], west, east);
            children(z, size, s.low[2], s.high[2], south, north);
            if (!(west || east) || !(south || north))
                return false;
            const int q = size / 4;
            const int child = size / 2;
            if (west != east && south != north && depth < int(std::size(chain))) {
                chain[depth++] = {x, z, size, range};
                x = west ? x - q : x + q;
                z = south ? z - q : z + q;
                size = child;
                if (!admits(x, z, range))
                    return false;
                continue;
            }
            if (!met(x, z, size, range))
                return false;
            hit = (west && south && enter(x - q, z - q, child)) ||
                  (east && south && enter(x + q, z - q, child)) ||
                  (west && north && enter(x - q, z + q, child)) ||
                  (east && north && enter(x + q, z + q, child));
            break;
        }
        while (hit && depth > 0) {
            const held& h = chain[--depth];
            hit = met(h.x, h.z, h.size, h.range);
        }
        return hit;
    }
};

bool oxCMap::sightClear(const oxCVector3d& pa, const oxCVector3d& pb) const {
    const oxCVector3d d = pb - pa;
    sightSegment segment{pa, d, d.length(), pa, pa};
    // The margin grows with the magnitudes the box test rounds.
    float magnitude = float(grid_dim);
    if (is_valid_point(grid_dim / 2, grid_dim / 2)) {
        const _oxMapPoint& root = pointRecord(grid_dim / 2, grid_dim / 2);
        magnitude += std::max(std::fabs(root.minHeight), std::fabs(root.maxHeight));
    }
    for (int i = 0; i < 3; ++i)
        magnitude += std::fabs(pa[i]) + std::fabs(pb[i]);
    const float margin = kSightMargin + magnitude * 1e-5f;
    for (int i = 0; i < 3; ++i) {
        const float e = pa[i] + d[i];
        segment.low[i] = std::min(pa[i], e) - margin;
        segment.high[i] = std::max(pa[i], e) + margin;
    }
    // The root's ground square against the segment's box, as each box tests its children's.
    const int centre = grid_dim / 2;
    const float half = float(grid_dim) / 2.0f;
    for (int i : {0, 2})
        if (float(centre) + half < segment.low[i] || float(centre) - half > segment.high[i])
            return true;
    // Most of the spotting's segments pass over the ground they cross but for a few blocks (those
    // round their ends, low over the ground): clear when none of those meets the segment by its
    // own tests of the descent, without the rest of the descent. A block that meets it leaves the
    // answer to the descent, which tests the boxes above it too.
    lowBlocks low;
    if (!heights_stale && blocksUnder(packed_ranges.data(), grid_dim, pa, d, margin, low)) {
        const sightDescent descent{*this, segment, packed_ranges.data(), size_t(grid_dim + 1)};
        bool met = false;
        for (int i = 0; i < low.count && !met; ++i)
            met = descent.blockMeets(low.x[i], low.z[i]);
        if (!met)
            return true;
    }
    return !testBoxIntersection(centre, centre, grid_dim, segment);
}

bool oxCMap::testBoxIntersection(int x, int z, int size, const sightSegment& s) const {
    const sightDescent d{*this, s, heights_stale ? nullptr : packed_ranges.data(),
                         size_t(grid_dim + 1)};
    return d.enter(x, z, size);
}

bool oxCMap::rayBoxIntersection(const oxCVector3d& min, const oxCVector3d& max,
                                const oxCVector3d& a, const oxCVector3d& d, float len) {
    return rayMeetsBox(min, max, a, d, len);
}

const oxCPolygon3d::triangleFrame* oxCMap::sightFrames(int x, int z, const oxCVector3d& c,
                                                       const oxCVector3d (&ring)[8]) const {
    const int perSide = grid_dim / 2;
    if (perSide <= 0 || x < 1 || z < 1 || x >= grid_dim || z >= grid_dim || x % 2 == 0 ||
        z % 2 == 0)
        return nullptr;
    if (sightBlocks.size() != size_t(perSide) * size_t(perSide))
        sightBlocks.assign(size_t(perSide) * size_t(perSide), sightBlock());
    sightBlock& block = sightBlocks[size_t(z / 2) * size_t(perSide) + size_t(x / 2)];
    float heights[9];
    heights[0] = c.y;
    for (int i = 0; i < 8; ++i)
        heights[i + 1] = ring[i].y;
    // Compared bit for bit: the frames are those of exactly these points.
    bool same = block.made;
    for (int i = 0; i < 9 && same; ++i)
        same = std::bit_cast<uint32_t>(heights[i]) == std::bit_cast<uint32_t>(block.heights[i]);
    if (!same) {
        for (int i = 0; i < 8; ++i)
            block.frames[i] = oxCPolygon3d(ring[i], ring[(i + 1) % 8], c).frameOfTriangle();
        std::memcpy(block.heights, heights, sizeof heights);
        block.made = true;
    }
    return block.frames;
}

bool oxCMap::testQuad2Intersection(int x, int z, const oxCVector3d& a, const oxCVector3d& d) const {
    // getHeight's own answer, read here rather than through the library's exported call: nine
    // of them a block, for every block a line of sight reaches.
    const float* packed = heights_stale ? nullptr : packed_heights.data();
    const size_t row = size_t(grid_dim + 1);
    auto pt = [&](int i, int j) {
        const int px = x + i, pz = z + j;
        float h = 0.0f;
        if (is_valid_point(px, pz))
            h = packed ? packed[size_t(px) + size_t(pz) * row] : pointRecord(px, pz).height;
        return oxCVector3d(float(px), h, float(pz));
    };
    const oxCVector3d c = pt(0, 0);
    const oxCVector3d ring[8] = {pt(-1, -1), pt(0, -1), pt(1, -1), pt(1, 0),
                                 pt(1, 1),   pt(0, 1),  pt(-1, 1), pt(-1, 0)};
    // Many lines of sight cross the same block: its triangles' frames are made once.
    const oxCPolygon3d::triangleFrame* frames = sightFrames(x, z, c, ring);
    for (int i = 0; i < 8; ++i) {
        const oxCVector3d& next = ring[(i + 1) % 8];
        if (!frames) {
            float t = 0.0f;
            int edge = -1;
            oxCVector3d hit;
            if (oxCPolygon3d(ring[i], next, c).intersectRay(a, d, t, edge, 0.5f, hit) && t < 1.0f)
                return true;
            continue;
        }
        // intersectTriangle's steps, the same operations, in line: the segment meets the
        // triangle's plane beyond its ends for most triangles, left out after the first two; and
        // only whether the point lies within the three edges is asked, not the edge it is nearest.
        const oxCPolygon3d::triangleFrame& f = frames[i];
        const float towards = f.normal * d;
        if (towards == 0.0f)
            continue;
        const float at = (f.normal * (ring[i] - a)) / towards;
        if (!(at >= 0.0f && at < 1.0f))
            continue;
        const oxCVector3d h = a + at * d;
        const oxCVector3d* corners[3] = {&ring[i], &next, &c};
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k)
            inside = !(f.outward[k] * (*corners[k] - h) < 0.0f);
        if (inside)
            return true;
    }
    return false;
}

// ---- ray test -----------------------------------------------------------------------------------

bool oxCMap::hitTest(const oxCVector3d& origin, const oxCVector3d& direction, int& face, int& edge,
                     int& part, float& distance, oxCVector3d& point, bool) {
    if (!points)
        return false;
    // Started well behind the origin, the ray enters the box even from inside it.
    const oxCVector3d start = origin - direction * 1000.0f;
    int nearFace = -1, farFace = -1;
    oxCVector3d entry, exit;
    if (!oxCNode::hitTest(start, direction, nearFace, edge, part, distance, entry, true) ||
        !oxCNode::hitTest(start, direction, farFace, edge, part, distance, exit, false) ||
        nearFace == farFace)
        return false;

    const int n = grid_dim;
    const auto cell = [n](float v) { return std::min(oxMapTruncate(v), n - 1); };
    oxCDDA3d walk;
    walk.setEndPoints(cell(entry.x), 0, cell(entry.z), cell(exit.x), 0, cell(exit.z));

    // In the map's frame along the unit direction. Lengths stay in that one unit: the part of
    // the ray before the given origin and the far face's distance are measured in it too.
    const oxCMatrix4d& inverse = getGlobalInverse();
    const oxCVector3d o = inverse * start;
    // The direction is carried on its own, not as the difference of two far-off points, which
    // would lose most of its precision 1000 lengths from the origin.
    oxCVector3d u = inverse * direction - inverse * oxCVector3d();
    const float length = u.length();
    if (length == 0.0f)
        return false;
    u /= length;
    const float before = 1000.0f * length;
    distance *= length;

    const float lift = translation.y / scale.y;
    const auto corner = [&](int i, int j) {
        return oxCVector3d(float(i), float(getPointHeightQ(i, j)) * height_scale - lift, float(j));
    };
    bool hit = false;
    int wx = 0, wy = 0, wz = 0;
    while (walk.getNext(wx, wy, wz)) {
        for (const auto& offset : kNeighbourhood) {
            const int m = wx + offset[0];
            const int l = wz + offset[1];
            if (m < 0 || m >= n || l < 0 || l >= n)
                continue;
            const oxCVector3d p[4] = {corner(m, l), corner(m + 1, l), corner(m + 1, l + 1),
                                      corner(m, l + 1)};
            const CellTriangle* triangles = ((m + l) % 2) ? kOddTriangles : kEvenTriangles;
            for (int k = 0; k < 2; ++k) {
                const CellTriangle& tri = triangles[k];
                const oxCPolygon3d polygon(p[tri.corner[0]], p[tri.corner[1]], p[tri.corner[2]]);
                float t = 0.0f;
                int e = -1;
                oxCVector3d h;
                if (!polygon.intersectRay(o, u, t, e, 0.5f, h))
                    continue;
                if (!(t >= before && t < distance && h.x >= 0.0f && h.x < float(n) && h.z >= 0.0f &&
                      h.z < float(n)))
                    continue;
                distance = t;
                point = h;
                face = 0;
                hit = true;
                if (e != -1)
                    edge = tri.edge[e];
                int nearest = 0;
                for (int c = 1; c < 3; ++c)
                    if ((p[tri.corner[c]] - h).lengthSquared() <
                        (p[tri.corner[nearest]] - h).lengthSquared())
                        nearest = c;
                part = tri.corner[nearest];
            }
        }
    }
    return hit;
}

// ---- own bounds ---------------------------------------------------------------------------------

const oxCBox3d& oxCMap::getOwnBoundingBox() {
    if (own_bounds_valid)
        return own_bounds;
    float low = 0.0f, high = 0.0f;
    if (points) {
        const _oxMapPoint& root = pointRecord(grid_dim / 2, grid_dim / 2);
        low = std::min(root.minHeight, water_level);
        high = std::max(root.maxHeight, water_level);
    }
    const float n = float(grid_dim);
    own_bounds = oxCBox3d(0.0f, low, 0.0f, n, high + fog_offset, n);
    own_bounds_valid = true;
    return own_bounds;
}
