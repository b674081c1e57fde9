// The device buffers of the drawing operations.
#include "oxdx8devicebuffers.h"

#include "oxdx8devicestate.h"

namespace {

// Clearing the pointer along with the release lets release run twice, or after a create that made
// only some of the buffers.
template <class T> void releaseOne(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

} // namespace

bool oxDX8DeviceBuffers::create(gfxDevice* device, const oxDX8DeviceState& state) {
    if (!device)
        return false;
    const uint32_t dynamic = gfxUsageWriteOnly | gfxUsageDynamic;
    bool ok = true;
    // One failure keeps ok false to the end, but the creations after it are still tried.
    auto check = [&ok](gfxResult r) { ok = ok && gfxSucceeded(r); };

    if (state.hardwareVertexProcessing) {
        check(device->createVertexBuffer(kVertices3dBytes, dynamic, state.fvf3d, gfxPoolDefault,
                                         &vertices3d));
    } else {
        // Here the processor transforms the vertices: vertices3d is marked as a source for that,
        // and processed receives the transformed 2-D vertices.
        check(device->createVertexBuffer(kVertices3dBytes, dynamic | gfxUsageSoftwareProcessing,
                                         state.fvf3d, gfxPoolDefault, &vertices3d));
        check(device->createVertexBuffer(kProcessedBytes, 0, state.fvf2d, gfxPoolDefault,
                                         &processed));
    }
    check(device->createIndexBuffer(kFanIndexBytes, dynamic, gfxFmtIndex16, gfxPoolDefault,
                                    &fanIndices));
    check(device->createVertexBuffer(kVertices2dBytes, dynamic, state.fvf2d, gfxPoolDefault,
                                     &vertices2d));
    // The quad indices never change, so they are not dynamic, and the managed pool keeps a
    // system-memory copy.
    check(device->createIndexBuffer(kQuadIndexBytes, gfxUsageWriteOnly, gfxFmtIndex16,
                                    gfxPoolManaged, &quadIndices));
    // A quad takes six 16-bit indices, 12 bytes, so 3072 bytes hold 256 quads. Nothing is filled
    // once a creation has failed.
    ok = ok && fillQuadIndices(quadIndices, kQuadIndexBytes / 12);
    check(device->createVertexBuffer(kPointBytes, dynamic | gfxUsagePoints, state.fvf2d,
                                     gfxPoolDefault, &points));
    releaseOne(particleVertices);
    releaseOne(particleIndices);
    check(device->createVertexBuffer(kParticleVertexBytes, dynamic, state.fvf3d, gfxPoolDefault,
                                     &particleVertices));
    check(device->createIndexBuffer(kParticleIndexBytes, gfxUsageWriteOnly, gfxFmtIndex16,
                                    gfxPoolManaged, &particleIndices));
    // 12288 / 12 gives 1,024 quads, whose 4,096 corners are just what the particle vertex buffer
    // holds.
    ok = ok && fillQuadIndices(particleIndices, kParticleIndexBytes / 12);
    return ok;
}

void oxDX8DeviceBuffers::release() {
    releaseOne(vertices3d);
    releaseOne(processed);
    releaseOne(fanIndices);
    releaseOne(vertices2d);
    releaseOne(quadIndices);
    releaseOne(points);
    releaseOne(particleVertices);
    releaseOne(particleIndices);
}

// processed is left out, since create makes it only for software vertex processing.
bool oxDX8DeviceBuffers::complete() const {
    return vertices3d && fanIndices && vertices2d && quadIndices && points && particleVertices &&
           particleIndices;
}

bool oxDX8DeviceBuffers::fillQuadIndices(gfxIndexBuffer* buffer, uint32_t quads) {
    if (!buffer)
        return false;
    uint8_t* bytes = nullptr;
    if (gfxFailed(buffer->lock(0, quads * 12, &bytes, 0)) || !bytes)
        return false;
    auto* index = reinterpret_cast<uint16_t*>(bytes);
    for (uint32_t q = 0; q < quads; ++q) {
        // Each quad owns four consecutive vertices and is split along the diagonal from its first
        // to its third corner: quad 2 has base 8 and gives 8, 9, 10 and 8, 10, 11. The base must
        // fit 16 bits, which allows at most 16,384 quads.
        const uint16_t base = uint16_t(4 * q);
        index[6 * q + 0] = base;
        index[6 * q + 1] = uint16_t(base + 1);
        index[6 * q + 2] = uint16_t(base + 2);
        index[6 * q + 3] = base;
        index[6 * q + 4] = uint16_t(base + 2);
        index[6 * q + 5] = uint16_t(base + 3);
    }
    buffer->unlock();
    return true;
}
