// oxDX8DeviceBuffers: the vertex and index buffers the drawing operations fill, made once per
// device (and again after every reset): most of them dynamic in the default pool, so they are
// released before a reset and made again after it. What goes into them belongs to the drawing
// code; the two index buffers of quads are filled here, once, as they never change.
#pragma once

#include "gfxdevice.h"

#include <cstdint>

struct oxDX8DeviceState;

struct oxDX8DeviceBuffers {
    static constexpr uint32_t kVertices3dBytes = 589824;     // 16,384 3-D vertices
    static constexpr uint32_t kProcessedBytes = 458752;      // 16,384 2-D vertices
    static constexpr uint32_t kFanIndexBytes = 32768;        // 16,384 indices
    static constexpr uint32_t kVertices2dBytes = 28672;      // 1,024 2-D vertices
    static constexpr uint32_t kQuadIndexBytes = 3072;        // 256 quads
    static constexpr uint32_t kPointBytes = 28672;           // 1,024 2-D vertices
    static constexpr uint32_t kParticleVertexBytes = 147456; // 4,096 3-D vertices
    static constexpr uint32_t kParticleIndexBytes = 12288;   // 1,024 quads

    // 3-D vertices (the triangle batch); with software vertex processing also the 2-D buffer
    // that processing writes into.
    gfxVertexBuffer* vertices3d = nullptr;
    gfxVertexBuffer* processed = nullptr;
    gfxIndexBuffer* fanIndices = nullptr;
    gfxVertexBuffer* vertices2d = nullptr;
    gfxIndexBuffer* quadIndices = nullptr;
    gfxVertexBuffer* points = nullptr;
    gfxVertexBuffer* particleVertices = nullptr;
    gfxIndexBuffer* particleIndices = nullptr;

    // Makes every buffer, in the order above; false when one could not be made (those made are
    // kept, so that release frees them).
    bool create(gfxDevice* device, const oxDX8DeviceState& state);
    void release();
    bool complete() const;

    // Writes the indices of `quads` quads (4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3) into a buffer.
    static bool fillQuadIndices(gfxIndexBuffer* buffer, uint32_t quads);
};
