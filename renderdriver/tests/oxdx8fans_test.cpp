// Fan batches: the queued fans are drawn as triangle lists, many fans to a draw, with the
// pixels fans would give; the batch takes more indices than the fan index buffer holds; bad
// fans are refused; with software vertex processing the buffer is transformed on the CPU, again
// whenever the camera or the vertices change.
#include "dx8scene.h"
#include "oxdx8vertexbuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using dx8golden::Picture;
using dx8scene::rgb;
using dx8scene::screenX;

std::vector<std::pair<uint32_t, uint32_t>> draws(const std::vector<gfxCallRecord>& log) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const gfxCallRecord& r : log)
        if (r.kind == gfxCallDraw)
            out.emplace_back(r.a, r.b);
    return out;
}

const uint16_t kDiamond[6] = {0, 1, 2, 3, 4, 5};
const uint16_t kSquare[4] = {6, 7, 8, 9};

// A red diamond (centre and five rim vertices: four triangles) around (-5, 0) and a green
// square (two triangles) around (5, 0), at depth 10, behind a blue quad that fills the frame
// at depth 20 (vertices 10..13), so that a fan drawn from the wrong indices shows.
void fillScene(oxCDeviceVertexBuffer* b) {
    const float diamond[6][2] = {{-5, 0}, {-2, 0}, {-5, 3}, {-8, 0}, {-5, -3}, {-2, 0}};
    for (int i = 0; i < 6; ++i)
        b->setVertex(i, diamond[i][0], diamond[i][1], 10, 255, 0, 0, 255, 0, 0);
    const float square[4][2] = {{3, -2}, {7, -2}, {7, 2}, {3, 2}};
    for (int i = 0; i < 4; ++i)
        b->setVertex(6 + i, square[i][0], square[i][1], 10, 0, 255, 0, 255, 0, 0);
    const float back[4][2] = {{-30, -20}, {30, -20}, {30, 20}, {-30, 20}};
    for (int i = 0; i < 4; ++i)
        b->setVertex(10 + i, back[i][0], back[i][1], 20, 0, 0, 160, 255, 0, 0);
}

const uint16_t kBack[4] = {10, 11, 12, 13};

class DX8Fans : public dx8test::DX8Context {
  protected:
    oxCDeviceVertexBuffer* scene() {
        oxCDeviceVertexBuffer* b = ctx->createVertexBuffer("terrain");
        b->create(16);
        fillScene(b);
        return b;
    }
    void drawScene(oxCDeviceVertexBuffer* b) {
        ctx->beginFans(b);
        ctx->addFan(4, kBack, 0);
        ctx->addFan(6, kDiamond, 0);
        ctx->addFan(4, kSquare, 0);
        ctx->endFans();
    }
};

// The indices of the fan index buffer, as the last draw left them.
std::vector<uint16_t> fanIndexBuffer(const oxCDX8RenderContext* ctx, uint32_t count) {
    gfxIndexBuffer* b = ctx->deviceBuffers().fanIndices;
    uint8_t* bytes = nullptr;
    if (gfxFailed(b->lock(0, count * 2, &bytes, gfxLockReadOnly)))
        return {};
    std::vector<uint16_t> out(count);
    std::memcpy(out.data(), bytes, count * 2);
    b->unlock();
    return out;
}

TEST_F(DX8Fans, QueuedFansAreOneTriangleListWithEachFansTriangles) {
    oxCDeviceVertexBuffer* b = scene();
    ctx->beginFrame();
    dx8scene::camera(ctx);
    logCalls();
    ctx->beginFans(b);
    EXPECT_EQ(ctx->draw3dState().batchCount, 16384); // the next triangle batch discards
    ctx->addFan(6, kDiamond, 0);
    ctx->addFan(4, kSquare, 0);
    EXPECT_TRUE(draws(calls()).empty()); // queued until the end of the batch
    ctx->endFans();
    const auto lists = draws(calls());
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], std::make_pair(uint32_t(gfxPrimTriangleList), 6u));
    // Fan triangle (centre, k, k + 1) as (k, k + 1, centre); the square from its own indices.
    EXPECT_EQ(fanIndexBuffer(ctx, 18),
              (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 7, 8, 6, 8, 9, 6}));
    const Picture p = dx8golden::readBackBuffer(device);
    EXPECT_EQ(rgb(p.at(screenX(-5, 10), 240)), 0xFF0000u);
    EXPECT_EQ(rgb(p.at(screenX(5, 10), 240)), 0x00FF00u);
    EXPECT_EQ(rgb(p.at(320, 240)), 0x000000u);
    ctx->endFrame();
    // Nothing is left queued for the next batch.
    logCalls();
    ctx->beginFrame();
    ctx->beginFans(b);
    ctx->endFans();
    EXPECT_TRUE(draws(calls()).empty());
    ctx->endFrame();
}

// The lists give the pixels the same fans give drawn as fans by the device: with flat shading
// (each triangle takes its colour from the same vertex) and culling (the same winding).
TEST_F(DX8Fans, ListsDrawWhatFansDraw) {
    oxCDeviceVertexBuffer* b = ctx->createVertexBuffer("colours");
    b->create(16);
    // A hexagon fan around (-4, 0) and the same turned the other way round (-> culled) at
    // (4, 0), every vertex in a colour of its own.
    for (int i = 0; i < 7; ++i) {
        const float a = float(i) * 3.1415927f / 3, r = i == 0 ? 0.0f : 3.0f;
        const float c = float(40 * i);
        b->setVertex(i, -4 + r * std::cos(a), r * std::sin(a), 10, c, 255 - c, 128, 255, 0, 0);
        b->setVertex(8 + i, 4 + r * std::cos(a), -r * std::sin(a), 10, 255 - c, c, 60, 255, 0, 0);
    }
    const uint16_t fan[8] = {0, 1, 2, 3, 4, 5, 6, 1};
    const uint16_t mirrored[8] = {8, 9, 10, 11, 12, 13, 14, 9};
    ctx->beginFrame();
    dx8scene::camera(ctx);
    Picture pictures[2];
    for (int asFans = 0; asFans < 2; ++asFans) {
        ctx->clear(false);
        ctx->beginFans(b);
        device->setRenderState(gfxRsShadeMode, gfxShadeFlat);
        device->setRenderState(gfxRsCullMode, gfxCullCounterClockwise);
        if (asFans) {
            auto* own = static_cast<oxCDX8VertexBuffer*>(b);
            for (const uint16_t* f : {fan, mirrored})
                ASSERT_EQ(device->drawIndexedPrimitiveUp(gfxPrimTriangleFan, 0, 16, 6, f,
                                                         gfxFmtIndex16, own->vertices(),
                                                         oxVERTEX_BUFFER_STRIDE),
                          gfxOk);
        } else {
            ctx->addFan(8, fan, 0);
            ctx->addFan(8, mirrored, 0);
        }
        ctx->endFans();
        pictures[asFans] = dx8golden::readBackBuffer(device);
    }
    EXPECT_TRUE(dx8golden::samePicture(pictures[0], pictures[1]));
    // One of the two was culled, the other drawn in flat colours.
    EXPECT_NE(rgb(pictures[0].at(screenX(-4, 10), 240 - 20)) |
                  rgb(pictures[0].at(screenX(4, 10), 240 - 20)),
              0u);
    EXPECT_TRUE(rgb(pictures[0].at(screenX(-4, 10), 240 - 20)) == 0 ||
                rgb(pictures[0].at(screenX(4, 10), 240 - 20)) == 0);
    ctx->endFrame();
}

TEST_F(DX8Fans, GoldenImage) {
    oxCDeviceVertexBuffer* b = scene();
    ctx->beginFrame();
    dx8scene::camera(ctx);
    drawScene(b);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "fans"));
    ctx->endFrame();
}

TEST_F(DX8Fans, ABatchLargerThanTheIndexBufferIsDrawnWhole) {
    oxCDeviceVertexBuffer* b = scene();
    ctx->beginFrame();
    dx8scene::camera(ctx);
    logCalls();
    ctx->beginFans(b);
    // 5,000 fans of 4 indices: 20,000 indices, 16,384 fit in one lock.
    for (int i = 0; i < 5000; ++i)
        ctx->addFan(4, kSquare, 0);
    ctx->addFan(6, kDiamond, 0);
    ctx->endFans();
    // The queue is drawn when full (4,096 fans: 8,192 triangles, two index buffers' worth) and
    // at the end (904 fans and the diamond).
    const auto lists = draws(calls());
    using P = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(lists, (std::vector<P>{{gfxPrimTriangleList, 5461},
                                     {gfxPrimTriangleList, 2731},
                                     {gfxPrimTriangleList, 1812}}));
    EXPECT_EQ(gfxTestGetStats(device).primitives, 5000u * 2u + 4u);
    const Picture p = dx8golden::readBackBuffer(device);
    EXPECT_EQ(rgb(p.at(screenX(-5, 10), 240)), 0xFF0000u);
    ctx->endFrame();
}

TEST_F(DX8Fans, FansThatCannotBeDrawnAreRefused) {
    oxCDeviceVertexBuffer* b = scene();
    ctx->beginFrame();
    dx8scene::camera(ctx);
    ctx->addFan(4, kSquare, 0); // outside a batch
    logCalls();
    ctx->beginFans(b);
    const uint16_t two[2] = {0, 1};
    const uint16_t beyond[4] = {6, 7, 8, 14}; // vertex 14 was never written: 0..13 are used
    std::vector<uint16_t> huge(16385, 0);
    ctx->addFan(2, two, 0);
    ctx->addFan(4, nullptr, 0);
    ctx->addFan(-3, kSquare, 0);
    ctx->addFan(4, beyond, 0);
    ctx->addFan(16385, huge.data(), 0);
    ctx->addFan(4, kSquare, 0);
    ctx->endFans();
    const auto lists = draws(calls());
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].second, 2u);
    ASSERT_EQ(dx8test::reported().size(), 1u);
    EXPECT_EQ(dx8test::reported()[0], "addFan : index 14 is outside the 14 vertices of the batch");
    // A batch on no buffer, or on an empty one, draws nothing.
    logCalls();
    ctx->beginFans(nullptr);
    ctx->addFan(4, kSquare, 0);
    ctx->endFans();
    oxCDeviceVertexBuffer* empty = ctx->createVertexBuffer("empty");
    ctx->beginFans(empty);
    ctx->addFan(4, kSquare, 0);
    ctx->endFans();
    EXPECT_TRUE(draws(calls()).empty());
    ctx->endFrame();
}

TEST_F(DX8Fans, DestroyingTheBufferOfABatchEndsIt) {
    oxCDeviceVertexBuffer* b = scene();
    ctx->beginFrame();
    dx8scene::camera(ctx);
    logCalls();
    ctx->beginFans(b);
    ctx->addFan(4, kSquare, 0);
    ctx->destroyVertexBuffer(b);
    ctx->addFan(4, kSquare, 0);
    ctx->endFans();
    EXPECT_TRUE(draws(calls()).empty());
    ctx->endFrame();
}

// A device that only processes vertices in software: fans are drawn from the transformed copy
// the device makes of the buffer.
class DX8SoftwareFans : public DX8Fans {
  protected:
    std::vector<gfxTestAdapter> adapters() override {
        gfxTestAdapter a = dx8test::defaultAdapter();
        a.vertexProcessing = gfxCreateSoftwareVertexProcessing;
        return {a};
    }
};

TEST_F(DX8SoftwareFans, DrawTheSamePictureAsHardwareProcessing) {
    ASSERT_FALSE(ctx->deviceState().hardwareVertexProcessing);
    oxCDeviceVertexBuffer* b = scene();
    ctx->beginFrame();
    dx8scene::camera(ctx);
    drawScene(b);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "fans"));
    ctx->endFrame();
}

TEST_F(DX8SoftwareFans, AreTransformedAgainWhenTheCameraMoves) {
    oxCDeviceVertexBuffer* b = scene();
    for (float shift : {0.0f, 3.0f}) {
        SCOPED_TRACE(shift);
        ctx->beginFrame();
        oxCDX8Viewport* v = dx8scene::camera(ctx);
        oxCMatrix4d view;
        view.translation(oxCVector3d(shift, 0, 0)); // the scene moves right by `shift`
        v->setViewMatrix(view);
        drawScene(b);
        const Picture p = dx8golden::readBackBuffer(device);
        EXPECT_EQ(rgb(p.at(screenX(-5 + shift, 10), 240)), 0xFF0000u);
        EXPECT_EQ(rgb(p.at(screenX(5 + shift, 10), 240)), 0x00FF00u);
        ctx->endFrame();
    }
    // And when the vertices change.
    b->setVertex(6, -9, -2, 10, 0, 255, 0, 255, 0, 0);
    b->setVertex(9, -9, 2, 10, 0, 255, 0, 255, 0, 0);
    ctx->beginFrame();
    dx8scene::camera(ctx);
    drawScene(b);
    const Picture p = dx8golden::readBackBuffer(device);
    EXPECT_EQ(rgb(p.at(screenX(0, 10), 240)), 0x00FF00u);
    ctx->endFrame();
}

TEST_F(DX8SoftwareFans, ABufferLargerThanTheProcessingBufferIsDrawn) {
    oxCDeviceVertexBuffer* b = ctx->createVertexBuffer("terrain");
    ASSERT_TRUE(b->create(30000));
    fillScene(b);
    // The diamond again at the far end of the buffer.
    for (int i = 0; i < 6; ++i) {
        const float* v = b->getVertexData(i);
        b->setVertex(29994 + i, v[0], v[1], v[2], 255, 0, 0, 255, 0, 0);
    }
    ctx->beginFrame();
    dx8scene::camera(ctx);
    const uint16_t far[6] = {29994, 29995, 29996, 29997, 29998, 29999};
    gfxTestResetStats(device);
    ctx->beginFans(b);
    ctx->addFan(6, far, 0);
    ctx->endFans();
    EXPECT_EQ(gfxTestGetStats(device).primitives, 4u);
    const Picture p = dx8golden::readBackBuffer(device);
    EXPECT_EQ(rgb(p.at(screenX(-5, 10), 240)), 0xFF0000u);
    ctx->endFrame();
}

} // namespace
