// Fan batches: each queued fan is one indexed fan draw from where the fans before it end; the
// batch takes more indices than the fan index buffer holds; bad fans are refused; with
// software vertex processing the buffer is transformed on the CPU, again whenever the camera
// or the vertices change.
#include "dx8scene.h"
#include "oxdx8vertexbuffer.h"

#include <gtest/gtest.h>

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

TEST_F(DX8Fans, EachFanIsOneDrawStartingWhereTheFansBeforeItEnd) {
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
    const auto fans = draws(calls());
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_EQ(fans[0], std::make_pair(uint32_t(gfxPrimTriangleFan), 4u));
    EXPECT_EQ(fans[1], std::make_pair(uint32_t(gfxPrimTriangleFan), 2u));
    // The second fan is drawn from indices 6..9 (its own square), not 0..3 again.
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
    const auto fans = draws(calls());
    ASSERT_EQ(fans.size(), 5001u);
    EXPECT_EQ(fans.back(), std::make_pair(uint32_t(gfxPrimTriangleFan), 4u));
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
    const auto fans = draws(calls());
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].second, 2u);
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
