// Immediate 3-D drawing: particles in batches through the shared slot buffer, billboard
// rotation from the sine table, streaks, the triangle batch in blocks of 128, quads, lines and
// camera-facing sprites.
#include "dx8scene.h"
#include "oxdeviceparticle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dx8golden::Picture;
using dx8scene::rgb;
using dx8scene::screenX;
using dx8scene::screenY;
using dx8scene::vertex;

std::vector<std::pair<uint32_t, uint32_t>> draws(const std::vector<gfxCallRecord>& log) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const gfxCallRecord& r : log)
        if (r.kind == gfxCallDraw)
            out.emplace_back(r.a, r.b);
    return out;
}

oxCDeviceParticle particle(float x, float y, float z, float size, float angle,
                           oxCColour colour = oxCColour(255, 255, 255, 255)) {
    oxCDeviceParticle p;
    p.setXYZRGBAUV(x, y, z, float(colour.getRed()), float(colour.getGreen()),
                   float(colour.getBlue()), float(colour.getAlpha()), 0, 0);
    p.size = size;
    p.angle = angle;
    return p;
}

// A frame with the camera of dx8scene::camera, its calls logged.
class DX8Draw3d : public dx8test::DX8Context {
  protected:
    void SetUp() override {
        DX8Context::SetUp();
        ctx->beginFrame();
        dx8scene::camera(ctx);
        logCalls();
    }
    void TearDown() override {
        if (ctx && ctx->isInScene())
            ctx->endFrame();
        DX8Context::TearDown();
    }
    Picture picture() { return dx8golden::readBackBuffer(device); }
    void clearFrame() { ctx->clear(false); }
};

TEST_F(DX8Draw3d, FifteenHundredParticlesGoOutAs256And256And988) {
    std::vector<oxCDeviceParticle> ps(1500, particle(0, 0, 10, 0.01f, 0));
    ctx->drawParticles(1500, ps.data(), 5, 0, 0, 1);
    const auto d = draws(calls());
    using P = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(d, (std::vector<P>{{gfxPrimTriangleList, 512},
                                 {gfxPrimTriangleList, 512},
                                 {gfxPrimTriangleList, 1976}}));
    EXPECT_EQ(ctx->getFrameStatistics()[2], 3000);
    // The last batch did not fit behind the first two: it went to slot 0 after a discard.
    EXPECT_EQ(ctx->draw3dState().slotCursor, 988);
}

TEST_F(DX8Draw3d, AFullBatchWrapsTheSlotBufferFirst) {
    ctx->drawLine3d(vertex(0, 0, 10), vertex(1, 1, 10));
    EXPECT_EQ(ctx->draw3dState().slotCursor, 1);
    std::vector<oxCDeviceParticle> ps(1024, particle(0, 0, 10, 0.01f, 0));
    ctx->drawParticles(1024, ps.data(), 5, 0, 0, 1);
    const auto d = draws(calls());
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].second, 2048u);
    EXPECT_EQ(ctx->draw3dState().slotCursor, 1024);
}

TEST_F(DX8Draw3d, ParticleRotationsAreTakenModulo360) {
    // A square turned by 30 degrees looks the same turned by 390 or -330, and not like 0.
    auto drawAt = [this](float angle) {
        clearFrame();
        const oxCDeviceParticle p = particle(0, 0, 10, 3, angle, oxCColour(255, 200, 0, 255));
        ctx->drawParticles(1, &p, 5, 0, 0, 1);
        return picture();
    };
    const Picture turned = drawAt(30);
    EXPECT_EQ(rgb(turned.at(320, 240)), 0xFFC800u);
    EXPECT_TRUE(dx8golden::samePicture(drawAt(390), turned));
    EXPECT_TRUE(dx8golden::samePicture(drawAt(-330), turned));
    EXPECT_FALSE(dx8golden::samePicture(drawAt(0), turned));
    // Size z makes a square of side 2z, here 6 units at depth 10: the unturned square reaches
    // 96 pixels to either side of the centre.
    const Picture upright = drawAt(0);
    EXPECT_EQ(rgb(upright.at(320 + 94, 240)), 0xFFC800u);
    EXPECT_EQ(rgb(upright.at(320 + 98, 240)), 0u);
    EXPECT_EQ(rgb(upright.at(320, 240 - 94)), 0xFFC800u);
    EXPECT_EQ(rgb(upright.at(320, 240 - 98)), 0u);
}

TEST_F(DX8Draw3d, ParticlesThatCannotBeDrawnAreNot) {
    const oxCDeviceParticle p = particle(0, 0, 10, 1, 0);
    ctx->drawParticles(0, &p, 5, 0, 0, 1);
    ctx->drawParticles(-4, &p, 5, 0, 0, 1);
    ctx->drawParticles(1, nullptr, 5, 0, 0, 1);
    ctx->drawParticles(1, &p, 7, 0, 0, 1);
    ctx->setClipping(2, 255); // squares are drawn only with clipping 0 or 1
    ctx->drawParticles(1, &p, 5, 0, 0, 1);
    EXPECT_TRUE(draws(calls()).empty());
    EXPECT_EQ(ctx->getFrameStatistics()[2], 0);
    ctx->setClipping(0, 255);
    ctx->drawParticles(1, &p, 5, 0, 0, 1);
    EXPECT_EQ(draws(calls()).size(), 1u);
}

// The (u, v) pairs of the four corners of the last particle drawn, read back from the slot
// buffer.
std::vector<float> lastParticleCorners(const oxCDX8RenderContext* ctx) {
    gfxVertexBuffer* b = ctx->deviceBuffers().particleVertices;
    const uint32_t first = uint32_t(ctx->draw3dState().slotCursor - 1) * 4;
    uint8_t* bytes = nullptr;
    std::vector<float> uv;
    if (gfxFailed(b->lock(first * sizeof(oxDX8Vertex3d), 4 * sizeof(oxDX8Vertex3d), &bytes,
                          gfxLockReadOnly)))
        return uv;
    for (int k = 0; k < 4; ++k) {
        const auto* v = reinterpret_cast<const oxDX8Vertex3d*>(bytes) + k;
        uv.push_back(v->u);
        uv.push_back(v->v);
    }
    b->unlock();
    return uv;
}

// Tile counts take a frame's tile (2 to 256 a side, tables or not); any other count, however
// large, draws the whole texture without sizing or dividing anything by it.
TEST_F(DX8Draw3d, ParticleTileCountsAreBoundedBeforeUse) {
    oxCDeviceParticle p = particle(0, 0, 10, 1, 0);
    p.frame = 7;
    const std::vector<float> whole = {0, 1, 1, 1, 1, 0, 0, 0};
    struct Case {
        int tiles;
        std::vector<float> uv;
    };
    const Case cases[] = {
        {4, {0.75f, 0.5f, 1, 0.5f, 1, 0.25f, 0.75f, 0.25f}}, // frame 7: row 1, column 3
        {16, {7 / 16.0f, 1 / 16.0f, 8 / 16.0f, 1 / 16.0f, 8 / 16.0f, 0, 7 / 16.0f, 0}},
        {256, {7 / 256.0f, 1 / 256.0f, 8 / 256.0f, 1 / 256.0f, 8 / 256.0f, 0, 7 / 256.0f, 0}},
        {257, whole},
        {46341, whole}, // its square passes 2^31
        {65536, whole}, // its square is 2^32
        {2147483647, whole},
        {0, whole},
        {-3, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiles);
        ctx->drawParticles(1, &p, 5, 0, 0, c.tiles);
        EXPECT_EQ(lastParticleCorners(ctx), c.uv);
    }
    EXPECT_EQ(draws(calls()).size(), std::size(cases));
}

TEST_F(DX8Draw3d, StreaksAreLinesAlongTheNormal) {
    std::vector<oxCDeviceParticle> ps;
    for (int i = 0; i < 3; ++i) {
        ps.push_back(particle(-6.0f + 4.0f * float(i), 0, 10, 4, 0, oxCColour(0, 255, 255, 255)));
        ps.back().normal = oxCVector3d(0, 1, 0);
    }
    ctx->drawParticles(3, ps.data(), 9, 0, 0, 1);
    const auto d = draws(calls());
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], std::make_pair(uint32_t(gfxPrimLineList), 3u));
    // Six vertices in two slots.
    EXPECT_EQ(ctx->draw3dState().slotCursor, 2);
    // Each line runs up from its particle to position + normal * size.
    const Picture p = picture();
    EXPECT_NE(rgb(p.at(screenX(-6, 10), screenY(3, 10))), 0u);
    EXPECT_EQ(rgb(p.at(screenX(-6, 10), screenY(-1, 10))), 0u);
    EXPECT_EQ(rgb(p.at(screenX(-4, 10), screenY(2, 10))), 0u);
}

TEST_F(DX8Draw3d, TheTriangleBatchDrawsInBlocksOf128) {
    ctx->beginTriangles3d();
    for (int i = 0; i < 129; ++i)
        ctx->addTriangle3d(vertex(-1, 0, 10), vertex(1, 0, 10), vertex(0, 1, 10));
    ctx->endTriangles3d();
    using P = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(draws(calls()),
              (std::vector<P>{{gfxPrimTriangleList, 128}, {gfxPrimTriangleList, 1}}));
    EXPECT_EQ(ctx->draw3dState().batchCount, 129);
    // Outside a batch nothing is taken; an empty batch draws nothing.
    ctx->addTriangle3d(vertex(-1, 0, 10), vertex(1, 0, 10), vertex(0, 1, 10));
    ctx->beginTriangles3d();
    ctx->endTriangles3d();
    EXPECT_EQ(draws(calls()).size(), 2u);
    EXPECT_TRUE(dx8test::reported().empty());
    const Picture p = picture();
    EXPECT_EQ(rgb(p.at(320, screenY(0.5f, 10))), 0xFFFFFFu);
}

TEST_F(DX8Draw3d, ABatchDiscardsTheBufferOnlyWhenItsLockWouldNotFit) {
    // 5333 triangles end at vertex 15,999: one more lock of 384 vertices fits exactly.
    for (int count : {5333, 5334}) {
        SCOPED_TRACE(count);
        ctx->beginFans(nullptr); // the next batch starts from a discarded buffer
        ctx->beginTriangles3d();
        for (int i = 0; i < count; ++i)
            ctx->addTriangle3d(vertex(-1, 0, 10), vertex(1, 0, 10), vertex(0, 1, 10));
        ctx->endTriangles3d();
        ASSERT_EQ(ctx->draw3dState().batchCount, count);
        ctx->beginTriangles3d();
        EXPECT_EQ(ctx->draw3dState().batchStart, count == 5333 ? 5333 : 0);
        ctx->addTriangle3d(vertex(-1, 0, 10), vertex(1, 0, 10), vertex(0, 1, 10));
        ctx->endTriangles3d();
    }
}

TEST_F(DX8Draw3d, QuadsAndLinesGoThroughTheSlotBuffer) {
    const oxCColour green(0, 255, 0, 255);
    ctx->drawQuad3d(vertex(-2, -2, 10, green), vertex(2, -2, 10, green), vertex(2, 2, 10, green),
                    vertex(-2, 2, 10, green));
    const oxCColour red(255, 0, 0, 255);
    ctx->drawLine3d(vertex(-8, -5, 10, red), vertex(8, -5, 10, red));
    using P = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(draws(calls()), (std::vector<P>{{gfxPrimTriangleFan, 2}, {gfxPrimLineList, 1}}));
    EXPECT_EQ(ctx->draw3dState().slotCursor, 2);
    const Picture p = picture();
    EXPECT_EQ(rgb(p.at(320, 240)), 0x00FF00u);
    EXPECT_EQ(rgb(p.at(320, screenY(-5, 10))), 0xFF0000u);
    EXPECT_EQ(rgb(p.at(320, screenY(-5, 10) + 3)), 0u);
}

TEST_F(DX8Draw3d, SpritesFaceTheCameraWhateverTheWorldTransform) {
    oxCDX8Viewport* v = dx8scene::camera(ctx);
    oxCMatrix4d place, turn;
    place.translation(oxCVector3d(0, 0, 10));
    turn.rotationY(60);
    v->setWorldMatrix(place * turn);
    const oxCColour blue(0, 0, 255, 255);
    const oxCVector2d a(0, 0), b(1, 0), c(1, 1), d(0, 1);
    ctx->drawSprite(-2, -1, 2, 1, &a, &b, &c, &d, &blue);
    EXPECT_EQ(ctx->getFrameStatistics()[2], 2);
    // 4 x 2 units at depth 10 straight on: 128 x 64 pixels around the centre.
    const Picture p = picture();
    EXPECT_EQ(rgb(p.at(320 + 62, 240)), 0x0000FFu);
    EXPECT_EQ(rgb(p.at(320 + 66, 240)), 0u);
    EXPECT_EQ(rgb(p.at(320, 240 - 30)), 0x0000FFu);
    EXPECT_EQ(rgb(p.at(320, 240 - 34)), 0u);
}

TEST_F(DX8Draw3d, GoldenImageOfParticles) {
    // A spiral of turned squares growing outwards, in colours round the wheel, and a fan of
    // streaks below it.
    std::vector<oxCDeviceParticle> ps;
    for (int i = 0; i < 60; ++i) {
        const float t = float(i) * 0.35f;
        const float r = 0.6f + float(i) * 0.1f;
        const int hue = (i * 17) % 255;
        ps.push_back(particle(r * std::cos(t), 1.5f + r * std::sin(t) * 0.8f, 12,
                              0.15f + 0.01f * float(i), float(i * 7),
                              oxCColour(255 - hue, hue, (hue * 3) % 255, 255)));
    }
    ctx->drawParticles(int(ps.size()), ps.data(), 5, 0, 0, 1);
    std::vector<oxCDeviceParticle> streaks;
    for (int i = 0; i < 15; ++i) {
        oxCDeviceParticle s = particle(-7.0f + float(i), -6.5f, 12, 2.5f, 0,
                                       oxCColour(255, 255, uint8_t(i * 17), 255));
        s.normal = oxCVector3d(0.15f * float(i - 7), 1, 0);
        streaks.push_back(s);
    }
    ctx->drawParticles(int(streaks.size()), streaks.data(), 9, 0, 0, 1);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "particles"));
}

} // namespace
