// oxDX8Draw3dState: what the context's 3-D drawing keeps between calls: the sine table of the
// billboards, the particle tile tables, the cursor into the shared 3-D slot buffer, the
// triangle batch, and the fan batch with its queued fans.
#pragma once

#include "gfxtypes.h"
#include "oxdx8vertex.h"

#include <cstdint>
#include <memory>
#include <vector>

class oxCDX8VertexBuffer;

struct oxDX8Draw3dState {
    // The slot buffer: 1024 slots of 4 vertices.
    static constexpr int kSlots = 1024;
    static constexpr int kSlotVertices = 4;
    // The triangle batch: 16,384 vertices, written 128 triangles (384 vertices) a lock.
    static constexpr int kBatchVertices = 16384;
    static constexpr int kBatchLockTriangles = 128;
    // The fan index buffer holds 16,384 indices.
    static constexpr int kFanIndices = 16384;
    // Tile tables exist for 2 to 10 tiles a side.
    static constexpr int kMaxTableTiles = 10;
    // Particles are tiled 2 to 256 tiles a side (65,536 frames); any other tile count draws
    // the whole texture on each particle.
    static constexpr int kMaxTiles = 256;

    // sin(i degrees) for i = 0..359, then 0..89 again: cos(i) is entry i + 90.
    float sine[450] = {};
    float sinDegrees(int i) const { return sine[i]; }
    float cosDegrees(int i) const { return sine[i + 90]; }

    // Per tile count n: n * n entries of four (u, v) pairs, made on first use.
    std::unique_ptr<float[]> tiles[kMaxTableTiles + 1];

    // Next free slot of the slot buffer.
    uint16_t slotCursor = 0;

    // Triangle batch: triangles written since the last discard, and that count when the
    // current lock began; the locked vertices while a batch is open.
    int32_t batchCount = 0;
    int32_t batchStart = 0;
    oxDX8Vertex3d* batchVertices = nullptr;

    // Fan batch: the buffer drawn from (null outside a batch), the vertices a fan may use,
    // the queued indices and the length of each fan, and the queued fans as a triangle list
    // (kept between batches so that drawing them allocates nothing).
    oxCDX8VertexBuffer* fanBuffer = nullptr;
    int32_t fanVertices = 0;
    std::vector<uint16_t> fanIndices;
    std::vector<int32_t> fanLengths;
    int32_t fanTotal = 0;
    std::vector<uint16_t> fanTriangles;

    // Software vertex processing: what the processed copy of a fan buffer was made from, so
    // that it is made again only when the vertices, the transforms or the viewport changed.
    const oxCDX8VertexBuffer* processedFrom = nullptr;
    uint32_t processedGeneration = 0;
    int32_t processedCount = 0;
    gfxMatrix processedWorld, processedView, processedProjection;
    gfxViewport processedViewport;
    bool processedValid = false;
};
