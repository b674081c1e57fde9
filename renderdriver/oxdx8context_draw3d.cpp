// The render context's 3-D drawing with the current material: meshes, lines, quads, sprites,
// particles (camera-facing squares and streaks) and the triangle batch. Lines, quads, sprites
// and particles share one dynamic slot buffer of 1024 slots of four vertices, filled with
// no-overwrite locks until it wraps; the triangle batch has a buffer of its own.
#include "oxdx8context.h"

#include "oxdeviceparticle.h"
#include "oxdx8material.h"
#include "oxdx8mesh.h"
#include "oxdx8viewport.h"
#include "oxmaterial.h"
#include "oxmesh.h"

#include <cmath>
#include <new>

namespace {

using S = oxDX8Draw3dState;

// lockSlots counts in slots, so byte offsets and sizes are multiples of this. A slot is the room
// of one quad.
constexpr uint32_t kSlotBytes = S::kSlotVertices * sizeof(oxDX8Vertex3d);

// The rotation part of a matrix: translation taken out.
oxCMatrix4d withoutTranslation(const oxCMatrix4d& m) {
    // Clears both the last column and the last row, so that an inverse taken afterwards holds no
    // offset. Scale, if the matrix has one, stays in.
    oxCMatrix4d r = m;
    r.getElement(0, 3) = 0.0f;
    r.getElement(1, 3) = 0.0f;
    r.getElement(2, 3) = 0.0f;
    r.getElement(3, 0) = 0.0f;
    r.getElement(3, 1) = 0.0f;
    r.getElement(3, 2) = 0.0f;
    r.getElement(3, 3) = 1.0f;
    return r;
}

oxCVector3d column(const oxCMatrix4d& m, int c) {
    return oxCVector3d(m.getElement(0, c), m.getElement(1, c), m.getElement(2, c));
}

// A rotation in degrees as an index of the sine table: truncated, then taken into 0..359.
int degreeIndex(float degrees) {
    // Reducing first keeps the value inside the range of int, so the conversion below is defined
    // for large angles too. Infinity and NaN both come out as NaN and are taken as 0.
    const float turned = std::fmod(degrees, 360.0f);
    if (!std::isfinite(turned))
        return 0;
    // -30.7 truncates to -30 and becomes 330.
    int a = int(turned);
    if (a < 0)
        a += 360;
    return a % 360;
}

// Leaves the normal at zero. Particles are drawn unlit and don't need one; drawSprite writes its
// own afterwards.
void put(oxDX8Vertex3d& v, const oxCVector3d& p, uint32_t colour, float u, float w) {
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.nx = v.ny = v.nz = 0.0f;
    v.colour = colour;
    v.u = u;
    v.v = w;
}

// Shading and geometry modes of the current material; without one, smooth solid faces.
int shadingModeOf(const oxCDeviceMaterial* material) {
    // The cast is unchecked: the current material has to be an oxCDX8Material.
    return material ? static_cast<const oxCDX8Material*>(material)->getShadingMode() : -1;
}
int geometryModeOf(const oxCDeviceMaterial* material) {
    return material ? static_cast<const oxCDX8Material*>(material)->getGeometryMode() : 3;
}

} // namespace

// --- tables and shared helpers --------------------------------------------------------------

void oxCDX8RenderContext::rebuildDrawTables() {
    // Sets up what the 3-D drawing relies on and must run before particles are drawn, since their
    // corners are turned with this sine table. The tile tables stay as they are: they hold
    // fractions only and nothing of the device.
    oxDX8Draw3dState& s = draw3d;
    for (int i = 0; i < 360; ++i)
        s.sine[i] = std::sin(float(i) * 3.1415927f / 180.0f);
    // The first quarter is repeated after entry 359, so an index 90 degrees ahead, up to 359 + 90
    // = 449, needs no wrapping.
    for (int i = 0; i < 90; ++i)
        s.sine[360 + i] = s.sine[i];
    // The device buffers are new: nothing of them is in use or locked.
    s.slotCursor = 0;
    // A pointer into the old buffer must not survive, or addTriangle3d would go on writing through
    // it.
    s.batchCount = 0;
    s.batchStart = 0;
    s.batchVertices = nullptr;
    s.fanBuffer = nullptr;
    s.fanLengths.clear();
    s.fanTotal = 0;
    s.processedValid = false;
}

// Brings the device in line with the current material before vertices are drawn. Material changes
// left pending since the last draw take effect here.
void oxCDX8RenderContext::begin3dDrawing() {
    setRenderMode(1);
    applyPendingMaterialStates();
}

// Returns room for four vertices a slot at slotCursor, or null when the buffer is absent, the
// count is out of range or the lock fails. The cursor is not moved past the room: the caller fills
// it, unlocks, and then draws, which advances it.
oxDX8Vertex3d* oxCDX8RenderContext::lockSlots(int slots, uint32_t lockFlags) {
    gfxVertexBuffer* b = buffers.particleVertices;
    if (!b || slots <= 0 || slots > S::kSlots)
        return nullptr;
    uint32_t flags = lockFlags | gfxLockNoOverwrite;
    // Filling the buffer to the last slot is allowed: cursor 1020 with 4 slots still fits, with 5
    // it restarts at 0. Slots are not split across the end, and the discard leaves earlier draws
    // their old memory.
    if (draw3d.slotCursor + slots > S::kSlots) {
        draw3d.slotCursor = 0;
        flags = lockFlags | gfxLockDiscard;
    }
    uint8_t* bytes = nullptr;
    if (gfxFailed(b->lock(uint32_t(draw3d.slotCursor) * kSlotBytes, uint32_t(slots) * kSlotBytes,
                          &bytes, flags)) ||
        !bytes)
        return nullptr;
    return reinterpret_cast<oxDX8Vertex3d*>(bytes);
}

// Draws from the slots last returned by lockSlots, which must be unlocked by now. slots has to
// match the count locked, or the next lock would overlap this draw or leave a gap.
void oxCDX8RenderContext::drawFromSlots(gfxPrimitiveType type, uint32_t primitives, int slots) {
    gfxDevice* d = gfxState.device;
    d->setVertexShader(gfxState.fvf3d);
    d->setStreamSource(0, buffers.particleVertices, sizeof(oxDX8Vertex3d));
    d->drawPrimitive(type, uint32_t(draw3d.slotCursor) * S::kSlotVertices, primitives);
    // Advanced after the draw, because the first vertex is computed from the old value: slot 10
    // starts at vertex 40.
    draw3d.slotCursor = uint16_t(draw3d.slotCursor + slots);
}

// --- points, lines, quads -------------------------------------------------------------------

void oxCDX8RenderContext::drawPoint3d(const oxCVertex&) {
    begin3dDrawing();
}

void oxCDX8RenderContext::drawLine3d(const oxCVertex& from, const oxCVertex& to) {
    // Line mode 0 keeps the line states it set.
    if (lineMode == 2)
        begin3dDrawing();
    oxDX8Vertex3d* v = lockSlots(1, gfxLockNoSysLock);
    if (!v)
        return;
    oxDX8ConvertVertex(from, v[0]);
    oxDX8ConvertVertex(to, v[1]);
    // A line takes a whole slot although it has two vertices, so that the cursor stays on slot
    // boundaries. The rest is cleared and not drawn.
    v[2] = v[3] = oxDX8Vertex3d{};
    buffers.particleVertices->unlock();
    drawFromSlots(gfxPrimLineList, 1, 1);
}

// The corners go round the outline in order: the fan draws a, b, c and then a, c, d, so a crossed
// order would fold the quad over itself.
void oxCDX8RenderContext::drawQuad3d(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c,
                                     const oxCVertex& d) {
    begin3dDrawing();
    oxDX8Vertex3d* v = lockSlots(1, gfxLockNoSysLock);
    if (!v)
        return;
    oxDX8ConvertVertex(a, v[0]);
    oxDX8ConvertVertex(b, v[1]);
    oxDX8ConvertVertex(c, v[2]);
    oxDX8ConvertVertex(d, v[3]);
    buffers.particleVertices->unlock();
    drawFromSlots(gfxPrimTriangleFan, 2, 1);
}

void oxCDX8RenderContext::drawSprite(float x0, float y0, float x1, float y1, const oxCVector2d* uvA,
                                     const oxCVector2d* uvB, const oxCVector2d* uvC,
                                     const oxCVector2d* uvD, const oxCColour* colour) {
    begin3dDrawing();
    frameCounters[2] += 2;
    oxDX8Vertex3d* v = lockSlots(1, gfxLockNoSysLock);
    if (!v)
        return;
    // Camera axes into the current world frame: the quad faces the camera wherever the world
    // transform has put its origin.
    oxCMatrix4d turn;
    // Without a viewport the identity stays, and the quad lies in the x-y plane of the current
    // world frame.
    turn.identity();
    // The device applies world and then view to the vertices, so the product of the inverses, view
    // undone first and world second, cancels both. What remains is right and up as the camera sees
    // them, expressed in the frame the vertices are given in.
    if (currentViewport)
        turn = withoutTranslation(*currentViewport->getWorldMatrix()).inverse() *
               withoutTranslation(currentViewport->getView()).inverse();
    const oxCVector3d right = column(turn, 0);
    const oxCVector3d up = column(turn, 1);
    const oxCVector3d towardCamera = oxDX8FastNormalised(-column(turn, 2));
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    // Texture corners are taken in reverse: (x0, y0) gets uvD and (x0, y1) gets uvA. A null corner
    // reads as (0, 0) and a null colour as opaque white.
    const oxCVector2d* uvs[4] = {uvD, uvC, uvB, uvA};
    const uint32_t argb = colour ? colour->getARGB() : 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) {
        const oxCVector2d uv = uvs[i] ? *uvs[i] : oxCVector2d(0.0f, 0.0f);
        put(v[i], right * xs[i] + up * ys[i], argb, uv.x, uv.y);
        // All four corners share one normal pointing at the camera, so lighting falls evenly over
        // the sprite.
        v[i].nx = towardCamera.x;
        v[i].ny = towardCamera.y;
        v[i].nz = towardCamera.z;
    }
    buffers.particleVertices->unlock();
    drawFromSlots(gfxPrimTriangleFan, 2, 1);
}

// --- meshes ---------------------------------------------------------------------------------

void oxCDX8RenderContext::drawMesh(oxCMesh* mesh) {
    if (!mesh || !mesh->hasDeviceMesh())
        return;
    oxCDeviceMesh* device = mesh->getDeviceMesh();
    // A mesh of another context is not ours to draw.
    if (!device || device->getContext() != this)
        return;
    auto* m = static_cast<oxCDX8Mesh*>(device);
    begin3dDrawing();
    // Done before prepareBuffers, so that the buffers drawn below are readied after the normals
    // have been changed.
    if (shadingModeOf(currentMaterial) == OX_SHADING_FLAT)
        m->makeFlatNormals();
    // Counted before the checks below, so a mesh without vertices counts as well.
    frameCounters[4] += 1;
    gfxDevice* d = gfxState.device;
    const int vertexCount = m->getVertexCount();
    if (!d || vertexCount == 0 || !m->prepareBuffers())
        return;
    d->setVertexShader(gfxState.fvf3d);
    d->setStreamSource(0, m->getDeviceVertexBuffer(), sizeof(oxDX8Vertex3d));
    d->setIndices(m->getDeviceIndexBuffer(), 0);
    // Points draw each vertex once in buffer order and ignore the indices. Otherwise the faces are
    // drawn through the index buffer, and a mesh with no drawn faces issues no call.
    if (geometryModeOf(currentMaterial) == OX_GEOMETRY_POINTS)
        d->drawPrimitive(gfxPrimPointList, 0, uint32_t(vertexCount));
    else if (m->getDrawnFaceCount() > 0)
        d->drawIndexedPrimitive(gfxPrimTriangleList, 0, uint32_t(vertexCount), 0,
                                uint32_t(m->getDrawnFaceCount()));
}

// --- particles ------------------------------------------------------------------------------

void oxCDX8RenderContext::drawParticles(int count, const oxCDeviceParticle* particles, int kind,
                                        int, int, int tiles) {
    setRenderMode(1);
    setCachedRenderState(gfxRsFogEnable, 0);
    if (count <= 0 || !particles || !gfxState.device)
        return;
    // Bounded before it sizes a table or divides frames: the square of a larger count would
    // overflow.
    if (tiles < 2 || tiles > S::kMaxTiles)
        tiles = 1;
    // Built once for each tile count and kept for later calls. With 2 tiles a side, frame 1 (row
    // 0, column 1) spans u 0.5 to 1 and v 0 to 0.5. If the allocation fails, drawParticleSquares
    // works out the same corners for each particle.
    if (tiles > 1 && tiles <= S::kMaxTableTiles && !draw3d.tiles[tiles]) {
        const int n = tiles;
        float* table = new (std::nothrow) float[size_t(n) * size_t(n) * 8];
        if (table) {
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) {
                    float* e = table + size_t(r * n + c) * 8;
                    const float u0 = float(c) / float(n), u1 = float(c + 1) / float(n);
                    const float v0 = float(r) / float(n), v1 = float(r + 1) / float(n);
                    const float corners[8] = {u0, v1, u1, v1, u1, v0, u0, v0};
                    for (int k = 0; k < 8; ++k)
                        e[k] = corners[k];
                }
            }
            draw3d.tiles[tiles].reset(table);
        }
    }
    // The material's states, whether pending or not. Particles change some of them, so the
    // next drawing applies the material again.
    applyMaterialStates();
    // Other kinds draw nothing, but the material is still marked for applying again below.
    if (kind == 5)
        drawParticleSquares(count, particles, tiles);
    else if (kind == 9)
        drawParticleStreaks(count, particles);
    pendingStates = true;
}

void oxCDX8RenderContext::drawParticleSquares(int count, const oxCDeviceParticle* particles,
                                              int tiles) {
    if (clipping != 0 && clipping != 1)
        return;
    gfxDevice* d = gfxState.device;
    oxCMatrix4d turn;
    turn.identity();
    // Only the view is undone here, not the world matrix as in drawSprite, so the squares face the
    // camera as long as the world transform does not turn them.
    if (currentViewport)
        turn = withoutTranslation(currentViewport->getView()).inverse();
    const oxCVector3d right = column(turn, 0);
    const oxCVector3d up = column(turn, 1);

    // Colour comes straight from the vertices with lighting off, since put() leaves zero normals
    // that would give lighting nothing to work with. These override the material states applied
    // just before.
    setCachedRenderState(gfxRsColourVertex, 1);
    setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsColour1);
    setCachedRenderState(gfxRsLighting, 0);
    setCachedRenderState(gfxRsSpecularEnable, 0);
    setCachedRenderState(gfxRsCullMode, gfxCullNone);

    const int n = tiles > 1 && tiles <= S::kMaxTiles ? tiles : 1;
    const float* table = n <= S::kMaxTableTiles ? draw3d.tiles[n].get() : nullptr;
    const int tileCount = n * n;
    int done = 0;
    while (done < count) {
        const int remaining = count - done;
        // Up to 1024 particles go in one lock, larger counts in parts of 256 until the rest fits.
        // 3000 particles make eight parts of 256 and a last one of 952.
        const int batch = remaining <= S::kSlots ? remaining : 256;
        oxDX8Vertex3d* v = lockSlots(batch, 0);
        if (!v)
            return;
        for (int i = 0; i < batch; ++i) {
            const oxCDeviceParticle& p = particles[done + i];
            const int a = degreeIndex(p.angle);
            const float s = draw3d.sinDegrees(a), c = draw3d.cosDegrees(a), z = p.size;
            // The corners turned by the angle, measured along right and up. size is half a side:
            // at 0 degrees they are (-z, z), (z, z), (z, -z), (-z, -z). At 90 degrees the first
            // moves to (-z, -z), so the square turns counterclockwise as the camera sees it.
            const float offsets[4][2] = {{-(s + c) * z, (c - s) * z},
                                         {(c - s) * z, (s + c) * z},
                                         {(s + c) * z, -(c - s) * z},
                                         {-(c - s) * z, -(s + c) * z}};
            float uv[8] = {0, 1, 1, 1, 1, 0, 0, 0};
            if (n > 1) {
                // Frames beyond the tiles start again from the first.
                int frame = p.frame % tileCount;
                // The remainder of a negative frame is negative in C++: with 4 tiles, frame -1
                // becomes 3. Without this the table would be read before its start.
                if (frame < 0)
                    frame += tileCount;
                // Tiles are numbered row by row: with 2 a side, frame 3 is row 1, column 1.
                const int r = frame / n, col = frame % n;
                if (table) {
                    for (int k = 0; k < 8; ++k)
                        uv[k] = table[size_t(frame) * 8 + size_t(k)];
                } else {
                    const float u0 = float(col) / float(n), u1 = float(col + 1) / float(n);
                    const float v0 = float(r) / float(n), v1 = float(r + 1) / float(n);
                    const float corners[8] = {u0, v1, u1, v1, u1, v0, u0, v0};
                    for (int k = 0; k < 8; ++k)
                        uv[k] = corners[k];
                }
            }
            const uint32_t argb = p.getColour().getARGB();
            for (int k = 0; k < 4; ++k)
                put(v[4 * i + k], p.coords + right * offsets[k][0] + up * offsets[k][1], argb,
                    uv[2 * k], uv[2 * k + 1]);
        }
        buffers.particleVertices->unlock();
        // Two triangles a particle, in the same counter that drawSprite adds to.
        frameCounters[2] += 2 * batch;
        // Drawn through indices, because separate squares cannot share one fan. The draw relies on
        // six indices for each slot, naming vertices from the start of the buffer: a batch at slot
        // 10 starts at vertex 40 and index 60.
        const uint32_t first = draw3d.slotCursor;
        d->setVertexShader(gfxState.fvf3d);
        d->setStreamSource(0, buffers.particleVertices, sizeof(oxDX8Vertex3d));
        d->setIndices(buffers.particleIndices, 0);
        d->drawIndexedPrimitive(gfxPrimTriangleList, first * 4, uint32_t(batch) * 4, first * 6,
                                uint32_t(batch) * 2);
        draw3d.slotCursor = uint16_t(first + uint32_t(batch));
        done += batch;
    }
}

void oxCDX8RenderContext::drawParticleStreaks(int count, const oxCDeviceParticle* particles) {
    gfxDevice* d = gfxState.device;
    setCachedRenderState(gfxRsColourVertex, 1);
    setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsColour1);
    setCachedRenderState(gfxRsLighting, 0);
    setCachedRenderState(gfxRsSpecularEnable, 0);
    setCachedRenderState(gfxRsCullMode, gfxCullNone);
    // Blending by vertex alpha is what makes a streak fade, as its two ends differ only in alpha
    // and position.
    setCachedRenderState(gfxRsSrcBlend, gfxBlendSrcAlpha);
    setCachedRenderState(gfxRsDestBlend, gfxBlendInvSrcAlpha);
    // Streaks are plain coloured lines. The context's record is cleared along with the device's
    // texture, so that the two agree for the next selection.
    d->setTexture(0, nullptr);
    currentTexture = nullptr;

    // Two vertices a streak; the whole slot buffer holds 2048 streaks, so more go in parts.
    const int perLock = S::kSlots * S::kSlotVertices / 2;
    int done = 0;
    while (done < count) {
        const int batch = std::min(count - done, perLock);
        // Rounded up to whole slots: 3 streaks are 6 vertices and take (6 + 3) / 4 = 2 slots. The
        // full 2048 streaks take exactly 1024.
        const int slots = (2 * batch + 3) / 4;
        oxDX8Vertex3d* v = lockSlots(slots, gfxLockNoSysLock);
        if (!v)
            return;
        for (int i = 0; i < batch; ++i) {
            const oxCDeviceParticle& p = particles[done + i];
            const uint32_t argb = p.getColour().getARGB();
            // The end at coords is fully transparent and the other, size along normal, has the
            // full colour, so the streak fades towards the particle's position.
            put(v[2 * i], p.coords, argb & 0x00FFFFFFu, 0.0f, 0.0f);
            put(v[2 * i + 1], p.coords + p.normal * p.size, argb, 1.0f, 0.0f);
        }
        buffers.particleVertices->unlock();
        d->setVertexShader(gfxState.fvf3d);
        d->setStreamSource(0, buffers.particleVertices, sizeof(oxDX8Vertex3d));
        d->drawPrimitive(gfxPrimLineList, uint32_t(draw3d.slotCursor) * S::kSlotVertices,
                         uint32_t(batch));
        // Gives the same number as slots above, because 2 * batch is even: for 3 streaks (6 + 2) /
        // 4 = 2.
        draw3d.slotCursor = uint16_t(draw3d.slotCursor + (2 * batch + 2) / 4);
        done += batch;
    }
}

// --- the triangle batch ---------------------------------------------------------------------

void oxCDX8RenderContext::beginTriangles3d() {
    // A batch still open is drawn first, so its triangles are not lost and the buffer is not
    // locked a second time.
    if (draw3d.batchVertices)
        endTriangles3d();
    begin3dDrawing();
    gfxDevice* d = gfxState.device;
    gfxVertexBuffer* b = buffers.vertices3d;
    if (!d || !b)
        return;
    d->setVertexShader(gfxState.fvf3d);
    d->setStreamSource(0, b, sizeof(oxDX8Vertex3d));
    // The lock takes the largest batch, whatever the caller adds. Room not written is used again,
    // since the next lock starts at batchCount.
    constexpr int lockVertices = S::kBatchLockTriangles * 3;
    const uint32_t lockBytes = lockVertices * sizeof(oxDX8Vertex3d);
    uint8_t* bytes = nullptr;
    oxDX8Draw3dState& s = draw3d;
    // batchCount counts triangles since the last discard, hence the factor 3 for vertices. The
    // whole lock has to fit behind them; otherwise writing starts again at 0 in new memory.
    if (s.batchCount * 3 + lockVertices > S::kBatchVertices) {
        if (gfxFailed(b->lock(0, lockBytes, &bytes, gfxLockDiscard | gfxLockNoSysLock)))
            bytes = nullptr;
        s.batchCount = 0;
        s.batchStart = 0;
    } else {
        if (gfxFailed(b->lock(uint32_t(s.batchCount) * 3 * sizeof(oxDX8Vertex3d), lockBytes, &bytes,
                              gfxLockNoOverwrite | gfxLockNoSysLock)))
            bytes = nullptr;
        s.batchStart = s.batchCount;
    }
    // Null after a failed lock, which makes addTriangle3d drop its triangles until another batch
    // is begun.
    s.batchVertices = reinterpret_cast<oxDX8Vertex3d*>(bytes);
}

void oxCDX8RenderContext::addTriangle3d(const oxCVertex& a, const oxCVertex& b,
                                        const oxCVertex& c) {
    oxDX8Draw3dState& s = draw3d;
    // Outside a batch (or after its buffer went with the device) there is nowhere to write.
    if (!s.batchVertices || !buffers.vertices3d)
        return;
    // batchVertices points at the start of the lock, not of the buffer, so the index counts from
    // batchStart.
    oxDX8Vertex3d* v = s.batchVertices + size_t(s.batchCount - s.batchStart) * 3;
    oxDX8ConvertVertex(a, v[0]);
    oxDX8ConvertVertex(b, v[1]);
    oxDX8ConvertVertex(c, v[2]);
    ++s.batchCount;
    // A full lock is drawn and a new one opened at once, so the caller can add any number of
    // triangles and the next write stays inside the locked range.
    if (s.batchCount - s.batchStart >= S::kBatchLockTriangles) {
        endTriangles3d();
        beginTriangles3d();
    }
}

void oxCDX8RenderContext::endTriangles3d() {
    oxDX8Draw3dState& s = draw3d;
    gfxVertexBuffer* b = buffers.vertices3d;
    gfxDevice* d = gfxState.device;
    // With no batch open there is nothing to draw, so an extra call does no harm. Clearing the
    // pointer also closes a batch whose buffer or device is gone.
    if (!s.batchVertices || !b || !d) {
        s.batchVertices = nullptr;
        return;
    }
    // Unlocked before the draw, and also for an empty batch, which returns below without a draw
    // call.
    b->unlock();
    s.batchVertices = nullptr;
    const int32_t triangles = s.batchCount - s.batchStart;
    if (triangles <= 0)
        return;
    d->setVertexShader(gfxState.fvf3d);
    d->setStreamSource(0, b, sizeof(oxDX8Vertex3d));
    // batchStart still marks the first triangle of this batch. On failure the triangles are
    // reported and lost; batchCount is not taken back, so their room stays used until the next
    // discard.
    if (gfxFailed(
            d->drawPrimitive(gfxPrimTriangleList, uint32_t(s.batchStart) * 3, uint32_t(triangles))))
        reportError("oxCDX8RenderContext::endTriangles3d : DrawPrimitive failed (%d triangles)",
                    int(triangles));
}

void oxCDX8RenderContext::flushTriangles() {}
