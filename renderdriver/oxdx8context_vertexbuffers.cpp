// The render context's vertex-buffer family and its triangle fans: the engine fills a vertex
// buffer, then draws it as many indexed fans between beginFans and endFans (the terrain draws
// its whole level-of-detail mesh so). Fans are queued and drawn at the end, or earlier when the
// queue is full, as triangle lists of many fans each.
#include "oxdx8context.h"

#include "oxdevicevertexbuffer.h"
#include "oxdx8family.h"
#include "oxdx8vertexbuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

// --- the family -----------------------------------------------------------------------------

oxCDeviceVertexBuffer* oxCDX8RenderContext::createVertexBuffer(const oxCName& name) {
    auto* buffer = new (std::nothrow) oxCDX8VertexBuffer(this, name);
    if (!buffer)
        return nullptr;
    if (vertexBuffers.add(buffer) < 0) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

bool oxCDX8RenderContext::destroyVertexBuffer(oxCDeviceVertexBuffer* buffer) {
    if (!buffer)
        return false;
    auto* own = static_cast<oxCDX8VertexBuffer*>(buffer);
    if (draw3d.fanBuffer == own) {
        // A batch on a buffer that is going draws nothing more.
        draw3d.fanBuffer = nullptr;
        draw3d.fanLengths.clear();
        draw3d.fanTotal = 0;
    }
    if (draw3d.processedFrom == own)
        draw3d.processedValid = false;
    oxDX8RemoveFromFamily(vertexBuffers, buffer);
    delete own;
    return true;
}

oxCDeviceVertexBuffer* oxCDX8RenderContext::findVertexBuffer(const oxCName& name) {
    return oxDX8FindByName(vertexBuffers, name);
}

oxCDeviceVertexBuffer* oxCDX8RenderContext::getVertexBuffer(int index) {
    return oxDX8GetInRange(vertexBuffers, index);
}

void oxCDX8RenderContext::releaseVertexBufferFamily() {
    for (int i = 0; i < vertexBuffers.count; ++i)
        static_cast<oxCDX8VertexBuffer*>(vertexBuffers[i])->releaseBuffer();
    draw3d.processedValid = false;
}

void oxCDX8RenderContext::restoreVertexBufferFamily() {
    for (int i = 0; i < vertexBuffers.count; ++i)
        static_cast<oxCDX8VertexBuffer*>(vertexBuffers[i])->restoreBuffer();
}

void oxCDX8RenderContext::deleteMeshAndVertexBufferFamilies() {
    while (meshes.count > 0 && destroyMesh(meshes[0])) {
    }
    while (vertexBuffers.count > 0 && destroyVertexBuffer(vertexBuffers[0])) {
    }
}

// --- fan batches ----------------------------------------------------------------------------

bool oxCDX8RenderContext::processFanVertices(oxCDX8VertexBuffer* source, int count) {
    gfxDevice* d = gfxState.device;
    // The processed copy is made again only when something it was made from changed: the
    // vertices, the buffer, the transforms or the viewport.
    gfxMatrix world, view, projection;
    gfxViewport viewport;
    d->getTransform(gfxTransformWorld, &world);
    d->getTransform(gfxTransformView, &view);
    d->getTransform(gfxTransformProjection, &projection);
    d->getViewport(&viewport);
    oxDX8Draw3dState& s = draw3d;
    if (s.processedValid && s.processedFrom == source &&
        s.processedGeneration == source->getGeneration() && s.processedCount == count &&
        std::memcmp(&s.processedWorld, &world, sizeof world) == 0 &&
        std::memcmp(&s.processedView, &view, sizeof view) == 0 &&
        std::memcmp(&s.processedProjection, &projection, sizeof projection) == 0 &&
        s.processedViewport == viewport)
        return true;

    // The destination takes the 16,384 vertices of a triangle batch; a bigger fan buffer (the
    // terrain's has 30,000) needs a bigger one.
    const uint32_t needed = uint32_t(count) * 28;
    gfxBufferDesc desc;
    if (buffers.processed && gfxSucceeded(buffers.processed->getDesc(&desc)) &&
        desc.size < needed) {
        buffers.processed->release();
        buffers.processed = nullptr;
    }
    if (!buffers.processed &&
        gfxFailed(d->createVertexBuffer(std::max(needed, oxDX8DeviceBuffers::kProcessedBytes), 0,
                                        gfxState.fvf2d, gfxPoolDefault, &buffers.processed))) {
        buffers.processed = nullptr;
        return false;
    }
    gfxVertexBuffer* vertices = source->deviceBuffer();
    if (!vertices)
        return false;
    d->setStreamSource(0, vertices, oxVERTEX_BUFFER_STRIDE);
    d->setVertexShader(gfxState.fvf3dUnlit);
    setCachedRenderState(gfxRsSpecularEnable, 0);
    setCachedRenderState(gfxRsClipping, 1);
    s.processedValid =
        gfxSucceeded(d->processVertices(0, 0, uint32_t(count), buffers.processed, 0));
    s.processedFrom = source;
    s.processedGeneration = source->getGeneration();
    s.processedCount = count;
    s.processedWorld = world;
    s.processedView = view;
    s.processedProjection = projection;
    s.processedViewport = viewport;
    return s.processedValid;
}

void oxCDX8RenderContext::beginFans(oxCDeviceVertexBuffer* vertexBuffer) {
    begin3dDrawing();
    oxDX8Draw3dState& s = draw3d;
    s.fanBuffer = nullptr;
    s.fanLengths.clear();
    s.fanTotal = 0;
    s.fanVertices = 0;
    // The next triangle batch starts with a discard.
    s.batchCount = oxDX8Draw3dState::kBatchVertices;
    gfxDevice* d = gfxState.device;
    auto* source = static_cast<oxCDX8VertexBuffer*>(vertexBuffer);
    if (!d || !source || !buffers.fanIndices)
        return;
    source->unlock();
    if (source->getCapacity() <= 0)
        return;
    const int count = std::min(source->getVertexCount() + 1, source->getCapacity());
    if (gfxState.hardwareVertexProcessing) {
        if (!source->deviceBuffer())
            return;
    } else if (!processFanVertices(source, count)) {
        return;
    }
    s.fanBuffer = source;
    s.fanVertices = count;
    if (s.fanIndices.size() < size_t(oxDX8Draw3dState::kFanIndices))
        s.fanIndices.resize(size_t(oxDX8Draw3dState::kFanIndices));
    uint32_t passes = 0;
    d->validateDevice(&passes);
}

void oxCDX8RenderContext::addFan(int count, const uint16_t* indices, int) {
    oxDX8Draw3dState& s = draw3d;
    // A fan needs three corners, and one fan fills at most the whole index buffer.
    if (!s.fanBuffer || !indices || count < 3 || count > oxDX8Draw3dState::kFanIndices)
        return;
    for (int i = 0; i < count; ++i) {
        if (indices[i] >= s.fanVertices) {
            reportError("addFan : index %d is outside the %d vertices of the batch",
                        int(indices[i]), int(s.fanVertices));
            return;
        }
    }
    if (s.fanTotal + count > oxDX8Draw3dState::kFanIndices)
        drawQueuedFans();
    std::memcpy(s.fanIndices.data() + s.fanTotal, indices, size_t(count) * sizeof(uint16_t));
    s.fanLengths.push_back(count);
    s.fanTotal += count;
}

void oxCDX8RenderContext::drawQueuedFans() {
    oxDX8Draw3dState& s = draw3d;
    gfxDevice* d = gfxState.device;
    gfxIndexBuffer* indexBuffer = buffers.fanIndices;
    if (s.fanLengths.empty() || !d || !indexBuffer || !s.fanBuffer) {
        s.fanLengths.clear();
        s.fanTotal = 0;
        return;
    }
    // The queued fans are drawn as one triangle list, a draw per fill of the index buffer: a
    // draw call costs far more than its few triangles (a terrain is 7,396 fans), and fans
    // cannot share a draw. Fan triangle k, (centre, rim k, rim k + 1), is written as (rim k,
    // rim k + 1, centre): the same winding, and the vertex that colours a flat-shaded
    // triangle (rim k) comes first, as it is chosen in a fan.
    std::vector<uint16_t>& list = s.fanTriangles;
    list.clear();
    uint32_t start = 0;
    for (int32_t length : s.fanLengths) {
        const uint16_t* fan = s.fanIndices.data() + start;
        for (int32_t k = 1; k + 1 < length; ++k) {
            list.push_back(fan[k]);
            list.push_back(fan[k + 1]);
            list.push_back(fan[0]);
        }
        start += uint32_t(length);
    }
    s.fanLengths.clear();
    s.fanTotal = 0;
    // Bound again here: other drawing may have come between the start of the batch and now.
    if (gfxState.hardwareVertexProcessing) {
        d->setStreamSource(0, s.fanBuffer->deviceBuffer(), oxVERTEX_BUFFER_STRIDE);
        d->setVertexShader(gfxState.fvf3dUnlit);
    } else {
        d->setStreamSource(0, buffers.processed, 28);
        d->setVertexShader(gfxState.fvf2d);
    }
    d->setIndices(indexBuffer, 0);
    setCachedRenderState(gfxRsClipping, 1);
    constexpr size_t kPerDraw = size_t(oxDX8Draw3dState::kFanIndices) / 3 * 3;
    for (size_t done = 0; done < list.size();) {
        const size_t n = std::min(list.size() - done, kPerDraw);
        uint8_t* bytes = nullptr;
        if (gfxFailed(indexBuffer->lock(0, uint32_t(n * sizeof(uint16_t)), &bytes,
                                        gfxLockDiscard | gfxLockNoSysLock)) ||
            !bytes)
            return;
        std::memcpy(bytes, list.data() + done, n * sizeof(uint16_t));
        indexBuffer->unlock();
        d->drawIndexedPrimitive(gfxPrimTriangleList, 0, uint32_t(s.fanVertices), 0,
                                uint32_t(n / 3));
        done += n;
    }
}

void oxCDX8RenderContext::endFans() {
    drawQueuedFans();
    draw3d.fanBuffer = nullptr;
}
