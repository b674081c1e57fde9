// oxCMap: the frame's level-of-detail mesh: which blocks are refined from the viewer's distance
// and their roughness, the vertices with their geomorphs, the crack-free fans of every refined
// block in the fan store, and the coverage array through which overlays find the fans under an
// area.
#include "oxmap.h"

#include "oxcamera.h"
#include "oxdevicevertexbuffer.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxviewport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The largest number of fan-store values one block stores: a ring of ten, or two fans of four,
// each with its count and mask word.
constexpr int kBlockFanValues = 12;
// The points a refined block adds: four edge midpoints and its centre.
constexpr int kBlockVertices = 5;

// The four quadrants in the order the ring walks them: (-,-), (+,-), (+,+), (-,+).
constexpr int kWalkToPoint[4] = {0, 1, 3, 2}; // index into quadrantLayers
constexpr int kWalkDx[4] = {-1, 1, 1, -1};
constexpr int kWalkDz[4] = {-1, -1, 1, 1};

uint32_t packColour(float red, float green, float blue, float alpha) {
    // As the vertex buffer stores channels: truncated into their bytes.
    const auto byte = [](float v) -> uint32_t {
        if (!(v > 0.0f))
            return 0;
        return v >= 255.0f ? 255u : uint32_t(v);
    };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

float channelOf(uint32_t colour, int shift) {
    return float((colour >> shift) & 0xFF);
}

} // namespace

// ---- viewing values -----------------------------------------------------------------------------

void oxCMap::computeViewingValues(float coarsening) {
    const int n = grid_dim;
    oxCCamera* camera = getScene() ? getScene()->getCamera() : nullptr;
    const float fov = camera ? camera->getFieldOfView() : 90.0f;
    distance_factor = std::tan(fov * 3.1415927f / 360.0f) / 3.0f * coarsening;
    for (int i = 0; i <= n; ++i) {
        distance_x[size_t(i)] = distance_factor * std::fabs(float(i) - camera_grid.x);
        distance_z[size_t(i)] = distance_factor * std::fabs(float(i) - camera_grid.z);
    }
    distance_y = distance_factor * std::fabs(127.5f * height_scale - camera_grid.y);
    // Looking down asks for more detail than looking along the ground.
    const float pitch = camera ? std::fmod(camera->getRotation().x, 360.0f) : 0.0f;
    const float s = std::fabs(std::sin(pitch * 3.1415927f / 180.0f));
    desired_res = (1.0f - s) * desired_res_level + s * desired_res_down;
}

// ---- the tree -----------------------------------------------------------------------------------

void oxCMap::init_tree() {
    const size_t side = size_t(grid_dim) + 1;
    std::memset(visited.get(), 0, (side * side + 7) / 8);
    const size_t half = size_t(grid_dim) / 2;
    // Coverage entries hold a fan's store position + 1; 0 is empty.
    std::memset(coverage.get(), 0, half * half * sizeof(int32_t));
    fan_write = 0;
    vertex_count = 0;
    frame_overflow = false;
    std::fill(std::begin(fan_case_counts), std::end(fan_case_counts), 0);
}

void oxCMap::build_tree() {
    frame_context->setClipping(true, OX_CLIP_ALL_PLANES);
    build_subtree_recursive(grid_dim / 2, grid_dim / 2, grid_dim);
}

int oxCMap::clipBlock(const oxCVector3d& least, const oxCVector3d& greatest) {
    const uint32_t code = frame_viewport->clipTestMinMax(least, greatest);
    if (code & OX_CLIP_OUTSIDE)
        return -1;
    frame_context->pushState(OX_STATE_CLIPPING);
    if (code)
        frame_context->setClipping(true, int(code));
    else
        frame_context->setClipping(false, OX_CLIP_ALL_PLANES);
    return 1;
}

int oxCMap::clip_quad_build(int x, int z, int b) {
    if (b < 8 || frame_context->getClipping() != 1)
        return 0;
    // Three times the block's width and the whole height range a point can take.
    const float r = 1.5f * float(b);
    return clipBlock(oxCVector3d(float(x) - r, build_clip_min, float(z) - r),
                     oxCVector3d(float(x) + r, build_clip_max, float(z) + r));
}

int oxCMap::clip_quad(int x, int z, int b) {
    if (b < 8 || frame_context->getClipping() != 1)
        return 0;
    const _oxMapPoint& centre = pointRecord(x, z);
    const float r = 0.5f * float(b);
    return clipBlock(oxCVector3d(float(x) - r, centre.minHeight, float(z) - r),
                     oxCVector3d(float(x) + r, centre.maxHeight, float(z) + r));
}

void oxCMap::build_subtree_recursive(int x, int z, int b) {
    const int r = clip_quad_build(x, z, b);
    _oxMapPoint& centre = pointRecord(x, z);
    if (r < 0) {
        centre.leaf = 1;
        return;
    }
    const float distance = distance_x[size_t(x)] + distance_z[size_t(z)] + distance_y;
    const float f =
        distance / (float(b) * min_global_res * std::max(desired_res * centre.d2, 1.0f));
    // The root is always refined; a frame rebuilt at its coarsest refines nothing else.
    if (b != grid_dim && (f >= 1.0f || root_only)) {
        centre.leaf = 1;
    } else {
        centre.leaf = 0;
        const float m = 2.0f * (1.0f - f);
        centre.morph = m > 0.0f ? (m < 1.0f ? m : 1.0f) : 0.0f;
        if (b > 2) {
            const int q = b / 4;
            build_subtree_recursive(x - q, z - q, b / 2);
            build_subtree_recursive(x + q, z - q, b / 2);
            build_subtree_recursive(x - q, z + q, b / 2);
            build_subtree_recursive(x + q, z + q, b / 2);
        }
    }
    if (r > 0)
        frame_context->popState();
}

// ---- vertices -----------------------------------------------------------------------------------

void oxCMap::writeVertex(int i, int x, int z, float y, float red, float green, float blue,
                         float alpha) {
    const float u = float(x) * texture_scale;
    const float v = float(z) * texture_scale;
    frame_vertices[size_t(i)] =
        FrameVertex{float(x), y, float(z), packColour(red, green, blue, alpha), u, v};
    vertex_buffer->setVertex(i, float(x), y, float(z), red, green, blue, alpha, u, v);
}

int oxCMap::claimVertex(int x, int z) {
    const size_t bit = size_t(x) + size_t(z) * (size_t(grid_dim) + 1);
    if (visited[bit >> 3] & (1u << (bit & 7)))
        return -1;
    if (vertex_count >= kVertexBufferSize) {
        frame_overflow = true;
        return -2;
    }
    visited[bit >> 3] |= uint8_t(1u << (bit & 7));
    pointRecord(x, z).vertexIndex = uint16_t(vertex_count);
    return vertex_count++;
}

uint16_t oxCMap::fillVert(int x, int z) {
    const _oxMapPoint& p = pointRecord(x, z);
    const int i = claimVertex(x, z);
    if (i < 0)
        return i == -1 ? p.vertexIndex : 0;
    writeVertex(i, x, z, p.height, float(p.litColour.getRed()), float(p.litColour.getGreen()),
                float(p.litColour.getBlue()), float(p.colour.getAlpha()));
    return uint16_t(i);
}

uint16_t oxCMap::fillVertInterpolated(int x, int z, uint16_t vA, uint16_t vB, float blend) {
    if (blend == 0.0f || blend == 1.0f)
        return fillVert(x, z);
    const _oxMapPoint& p = pointRecord(x, z);
    // A point keeps the vertex made first this frame, whatever blend a later block brings.
    const int i = claimVertex(x, z);
    if (i < 0)
        return i == -1 ? p.vertexIndex : 0;
    // From the middle of the coarser edge (or diagonal) towards the point's own values.
    const FrameVertex& a = frame_vertices[vA];
    const FrameVertex& b = frame_vertices[vB];
    const float w = (1.0f - blend) / 2.0f;
    const auto mix = [&](int shift, float own) {
        return w * (channelOf(a.colour, shift) + channelOf(b.colour, shift)) + blend * own;
    };
    writeVertex(i, x, z, w * (a.y + b.y) + blend * p.height, mix(16, float(p.litColour.getRed())),
                mix(8, float(p.litColour.getGreen())), mix(0, float(p.litColour.getBlue())),
                mix(24, float(p.colour.getAlpha())));
    return uint16_t(i);
}

// ---- fans ---------------------------------------------------------------------------------------

int oxCMap::store_fan(int mask, int n, const uint16_t* indices) {
    if ((mask & 0xFF) == 0)
        return -1;
    water_on_screen |= uint8_t(mask);
    const int at = fan_write;
    uint16_t* out = fan_store.get() + at;
    out[0] = uint16_t(n);
    out[1] = uint16_t((mask & 0xFF) | (frame_context->getClipping() == 1 ? 0x8000 : 0));
    std::memcpy(out + 2, indices, size_t(n) * sizeof(uint16_t));
    fan_write += n + 2;
    return at;
}

void oxCMap::mark_coverage(int x, int z, int w, int h, int fan) {
    if (w < 2 || h < 2)
        return;
    const int half = grid_dim / 2;
    for (int j = z / 2; j < z / 2 + h / 2; ++j)
        for (int i = x / 2; i < x / 2 + w / 2; ++i)
            coverage[size_t(j) * size_t(half) + size_t(i)] = fan + 1;
}

void oxCMap::render_tree() {
    frame_context->setClipping(true, OX_CLIP_ALL_PLANES);
    const int n = grid_dim;
    const uint16_t a = fillVert(0, 0);
    const uint16_t b = fillVert(n, 0);
    const uint16_t c = fillVert(0, n);
    const uint16_t d = fillVert(n, n);
    render_subtree_recursive(n / 2, n / 2, n, a, b, c, d);
}

void oxCMap::render_subtree_recursive(int x, int z, int b, uint16_t vA, uint16_t vB, uint16_t vC,
                                      uint16_t vD) {
    if (frame_overflow)
        return;
    _oxMapPoint& centre = pointRecord(x, z);
    // The visible layers of each quadrant, in quadrantLayers order.
    uint8_t masked[4];
    uint32_t any = 0;
    for (int k = 0; k < 4; ++k) {
        masked[k] = uint8_t((layer_visibility >> (8 * k)) & centre.quadrantLayers[k]);
        any |= masked[k];
    }
    if (!any)
        return;
    const int r = clip_quad(x, z, b);
    if (r < 0)
        return;
    // A frame that would not fit is abandoned whole and built again coarser.
    if (vertex_count + kBlockVertices > kVertexBufferSize ||
        fan_write + kBlockFanValues + 1 > kFanStoreSize) {
        frame_overflow = true;
        if (r > 0)
            frame_context->popState();
        return;
    }
    const int h = b / 2;
    const int q = b / 4;

    // Same-size neighbours across the four edges: refined, and the blend of the shared
    // midpoint. Outside the grid a neighbour counts as refined with blend 0.
    struct Side {
        bool refined;
        float blend;
    };
    const auto side = [&](int nx, int nz) {
        if (!is_valid_point(nx, nz))
            return Side{true, 0.0f};
        const _oxMapPoint& p = pointRecord(nx, nz);
        return Side{p.leaf == 0, std::min(centre.morph, p.morph)};
    };
    const Side xPlus = side(x + b, z);
    const Side xMinus = side(x - b, z);
    const Side zMinus = side(x, z - b);
    const Side zPlus = side(x, z + b);

    // Leaf quadrants, in walk order.
    bool leaf[4] = {true, true, true, true};
    if (b >= 4)
        for (int k = 0; k < 4; ++k)
            leaf[k] = pointRecord(x + kWalkDx[k] * q, z + kWalkDz[k] * q).leaf != 0;

    const uint16_t mZMinus = fillVertInterpolated(x, z - h, vA, vB, zMinus.blend);
    const uint16_t mXMinus = fillVertInterpolated(x - h, z, vA, vC, xMinus.blend);
    // The centre morphs from the diagonal that runs through the parent's centre.
    const bool mainDiagonal = (x & b) == (z & b);
    const uint16_t vO =
        fillVertInterpolated(x, z, mainDiagonal ? vA : vB, mainDiagonal ? vD : vC, centre.morph);
    const uint16_t mXPlus = fillVertInterpolated(x + h, z, vB, vD, xPlus.blend);
    const uint16_t mZPlus = fillVertInterpolated(x, z + h, vC, vD, zPlus.blend);

    const int key = (leaf[1] ? 0x01 : 0) | (leaf[0] ? 0x02 : 0) | (leaf[2] ? 0x04 : 0) |
                    (leaf[3] ? 0x08 : 0) | (zPlus.refined ? 0 : 0x10) |
                    (zMinus.refined ? 0 : 0x20) | (xMinus.refined ? 0 : 0x40) |
                    (xPlus.refined ? 0 : 0x80);
    ++fan_case_counts[fan_table[key]];

    // The block's rim in walk order: corner A, the (z -) midpoint, B, (x +), D, (z +), C, (x -).
    // Quadrant k runs from rim[2k - 1] over its corner rim[2k] to rim[2k + 1]; the midpoint
    // between quadrants k and k + 1 is rim[2k + 1], drawn only when the block across it is
    // refined.
    const uint16_t rim[8] = {vA, mZMinus, vB, mXPlus, vD, mZPlus, vC, mXMinus};
    const bool across[4] = {zMinus.refined, xPlus.refined, zPlus.refined, xMinus.refined};
    const auto quadrantCells = [&](int k, int fan) {
        mark_coverage(kWalkDx[k] < 0 ? x - h : x, kWalkDz[k] < 0 ? z - h : z, h, h, fan);
    };

    uint16_t fan[10];
    if (leaf[0] && leaf[1] && leaf[2] && leaf[3]) {
        // One closed ring from corner A back to it.
        int n = 0;
        fan[n++] = vO;
        fan[n++] = rim[0];
        int mask = 0;
        for (int k = 0; k < 4; ++k) {
            mask |= masked[kWalkToPoint[k]];
            if (across[k])
                fan[n++] = rim[2 * k + 1];
            fan[n++] = rim[(2 * k + 2) % 8];
        }
        const int at = store_fan(mask, n, fan);
        if (at >= 0)
            mark_coverage(x - h, z - h, b, b, at);
    } else {
        // Each run of consecutive leaf quadrants is one fan; the walk starts after the last
        // refined quadrant, so that runs come in walk order as far as the ring allows.
        int start = 3;
        while (leaf[start])
            --start;
        for (int step = 1; step <= 4;) {
            const int first = (start + step) % 4;
            if (!leaf[first]) {
                ++step;
                continue;
            }
            int n = 0;
            fan[n++] = vO;
            fan[n++] = rim[(2 * first + 7) % 8];
            fan[n++] = rim[2 * first];
            int mask = masked[kWalkToPoint[first]];
            int last = first;
            ++step;
            while (step <= 4 && leaf[(start + step) % 4]) {
                const int k = (start + step) % 4;
                if (across[last])
                    fan[n++] = rim[2 * last + 1];
                fan[n++] = rim[2 * k];
                mask |= masked[kWalkToPoint[k]];
                last = k;
                ++step;
            }
            fan[n++] = rim[2 * last + 1];
            const int at = store_fan(mask, n, fan);
            if (at >= 0) {
                for (int k = first;; k = (k + 1) % 4) {
                    quadrantCells(k, at);
                    if (k == last)
                        break;
                }
            }
        }
    }

    // The refined quadrants, each with its own four corners.
    if (b >= 4) {
        if (!leaf[0])
            render_subtree_recursive(x - q, z - q, h, vA, mZMinus, mXMinus, vO);
        if (!leaf[1])
            render_subtree_recursive(x + q, z - q, h, mZMinus, vB, vO, mXPlus);
        if (!leaf[3])
            render_subtree_recursive(x - q, z + q, h, mXMinus, vO, vC, mZPlus);
        if (!leaf[2])
            render_subtree_recursive(x + q, z + q, h, vO, mXPlus, mZPlus, vD);
    }
    if (r > 0)
        frame_context->popState();
}
