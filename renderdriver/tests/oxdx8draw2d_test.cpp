// 2-D drawing in layout units: the 2-D buffer fills with points and lines up to its 1024
// vertices and quads within its first 256 before it is discarded; rectangles, triangles and
// ellipses are made of lines and triangles; textured quads take the texture box or turn the
// whole texture; images are clipped to the window; positions are scaled onto the current
// window's pixels; the cursor is drawn at every frame end. Golden images of the primitives and
// the cursor.
#include "dx8fixture.h"
#include "golden.h"
#include "oxdevicematerial.h"
#include "oxdx8image.h"
#include "oxdx8texture.h"
#include "oxdx8window.h"
#include "oxmaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using dx8golden::Picture;

constexpr uint32_t kRed = 0xFFFF0000u;

struct Draw {
    uint32_t type, primitives;
};

std::vector<Draw> drawsOf(const std::vector<gfxCallRecord>& log) {
    std::vector<Draw> out;
    for (const gfxCallRecord& r : log)
        if (r.kind == gfxCallDraw)
            out.push_back({r.a, r.b});
    return out;
}

size_t countDraws(const std::vector<gfxCallRecord>& log, uint32_t type) {
    size_t n = 0;
    for (const Draw& d : drawsOf(log))
        n += d.type == type;
    return n;
}

class DX8Draw2d : public dx8test::DX8Context {
  protected:
    // The 2-D buffer's vertex i as it was written.
    oxDX8Vertex2d vertex2d(int i) {
        gfxVertexBuffer* b = ctx->deviceBuffers().vertices2d;
        uint8_t* bytes = nullptr;
        oxDX8Vertex2d v;
        if (gfxSucceeded(b->lock(uint32_t(i) * sizeof v, sizeof v, &bytes, gfxLockReadOnly))) {
            v = *reinterpret_cast<oxDX8Vertex2d*>(bytes);
            b->unlock();
        }
        return v;
    }
    static uint32_t rgb(uint32_t argb) { return argb & 0x00FFFFFFu; }
    // What the game does for a textured rectangle: a flat material (texturing 2, alpha
    // modulated, shading 3, no culling), whose states are applied before the texture is bound
    // (having no texture of its own, they unbind stage 0), then the texture.
    void useFlatMaterialWith(oxCDeviceTexture* texture) {
        oxCMaterial settings(false);
        settings.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        settings.setAlphaMode(OX_ALPHA_MODULATE);
        settings.setCullingMode(OX_CULLING_OFF);
        settings.setShadingMode(OX_SHADING_VERTEX);
        if (!flat)
            flat = ctx->createMaterial(oxCName("flat"));
        flat->update(&settings);
        ctx->selectMaterial(flat);
        ctx->setRenderMode(1);
        ctx->applyPendingMaterialStates();
        ctx->selectTexture(texture);
    }
    oxCDeviceMaterial* flat = nullptr;
    // A 16 x 16 picture of a black "F" on white, so that a turn shows.
    oxCDeviceTexture* letterTexture() {
        oxCImage* image = ctx->createImage(oxCName("letter"));
        image->convert(OX_PIXEL_X8R8G8B8, nullptr);
        image->setSize(16, 16);
        image->fill(oxCColour(255, 255, 255, 255));
        for (int y = 2; y < 14; ++y)
            for (int x = 3; x < 13; ++x)
                if (x < 6 || y < 5 || (y >= 7 && y < 9 && x < 10))
                    image->setPixel(x, y, oxCColour(0, 0, 0, 255));
        oxCDeviceTexture* texture = ctx->createTexture(oxCName("letter"));
        texture->loadImage(image, 0);
        return texture;
    }
    // A 2 x 2 texture of four colours: red, green (top), blue, white (bottom).
    oxCDeviceTexture* fourColourTexture() {
        oxCImage* image = ctx->createImage(oxCName("four"));
        image->convert(OX_PIXEL_X8R8G8B8, nullptr);
        image->setSize(2, 2);
        image->setPixel(0, 0, oxCColour(255, 0, 0, 255));
        image->setPixel(1, 0, oxCColour(0, 255, 0, 255));
        image->setPixel(0, 1, oxCColour(0, 0, 255, 255));
        image->setPixel(1, 1, oxCColour(255, 255, 255, 255));
        oxCDeviceTexture* texture = ctx->createTexture(oxCName("four"));
        texture->loadImage(image, 0);
        return texture;
    }
};

TEST_F(DX8Draw2d, PointsAndLinesUseTheWholeBufferBeforeItIsDiscarded) {
    ctx->beginFrame();
    ASSERT_EQ(ctx->getVertex2dCursor(), 0);
    for (int i = 0; i < 1023; ++i)
        ctx->drawPoint(i % 640, 7);
    EXPECT_EQ(ctx->getVertex2dCursor(), 1023);
    // 1023 + 1 reaches the limit: the buffer starts over, and the point lands on vertex 0.
    ctx->setColour(oxCColour(255, 0, 0, 255));
    ctx->drawPoint(5, 9);
    EXPECT_EQ(ctx->getVertex2dCursor(), 1);
    const oxDX8Vertex2d v = vertex2d(0);
    EXPECT_EQ(v.x, 5.0f);
    EXPECT_EQ(v.y, 9.0f);
    EXPECT_EQ(v.z, 1.0e-8f);
    EXPECT_EQ(v.rhw, 1.0f);
    EXPECT_EQ(v.colour, kRed);
    // After that discard 1023 points fit at vertices 0 to 1022.
    for (int i = 1; i < 1023; ++i)
        ctx->drawPoint(1, 1);
    EXPECT_EQ(ctx->getVertex2dCursor(), 1023);
    ctx->drawLine(0, 0, 10, 10);
    EXPECT_EQ(ctx->getVertex2dCursor(), 2);
    ctx->endFrame();
}

TEST_F(DX8Draw2d, QuadsStayWithinTheFirst256Vertices) {
    oxCDeviceTexture* texture = fourColourTexture();
    ctx->beginFrame();
    for (int i = 0; i < 126; ++i)
        ctx->drawLine(0, i, 10, i);
    EXPECT_EQ(ctx->getVertex2dCursor(), 252);
    ctx->selectTexture(texture);
    const oxCBox2d screen(10, 20, 50, 60), tex(0, 0, 1, 1);
    // 252 + 4 is not below 256: written at vertex 0 after a discard.
    ctx->drawTexturedQuad(screen, tex, 0.0f);
    EXPECT_EQ(ctx->getVertex2dCursor(), 4);
    EXPECT_EQ(vertex2d(0).x, 10.0f);
    EXPECT_EQ(vertex2d(2).y, 60.0f);
    for (int i = 0; i < 123; ++i)
        ctx->drawLine(0, i, 10, i);
    EXPECT_EQ(ctx->getVertex2dCursor(), 250);
    ctx->drawTexturedQuad(screen, tex, 0.0f); // 250 + 4 fits
    EXPECT_EQ(ctx->getVertex2dCursor(), 254);
    ctx->endFrame();
}

TEST_F(DX8Draw2d, ShapesAreMadeOfLinesAndTriangles) {
    ctx->beginFrame();
    logCalls();
    // A 1 x 1 outline: four lines of no length at (x, y).
    ctx->drawRectangle(30, 40, 1, 1, false);
    ASSERT_EQ(countDraws(calls(), gfxPrimLineList), 4u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(vertex2d(i).x, 30.0f);
        EXPECT_EQ(vertex2d(i).y, 40.0f);
    }
    logCalls();
    ctx->drawRectangle(30, 40, 10, 5, true);
    EXPECT_EQ(countDraws(calls(), gfxPrimTriangleList), 2u);

    // Segments by the larger radius: 8 below 16, 16 below 64, then 32.
    const struct {
        int rx, ry;
        size_t segments;
    } circles[] = {{15, 15, 8}, {16, 16, 16}, {63, 5, 16}, {64, 64, 32}, {3, 70, 32}};
    for (const auto& c : circles) {
        SCOPED_TRACE(c.rx);
        logCalls();
        ctx->drawEllipse(320, 240, c.rx, c.ry, false);
        EXPECT_EQ(countDraws(calls(), gfxPrimPointList), 1u);
        EXPECT_EQ(countDraws(calls(), gfxPrimLineList), c.segments);
        logCalls();
        ctx->drawEllipse(320, 240, c.rx, c.ry, true);
        EXPECT_EQ(countDraws(calls(), gfxPrimTriangleList), c.segments);
    }
    // The outline starts at (x + rx, y) and its last line ends there again.
    logCalls();
    const int before = ctx->getVertex2dCursor();
    ctx->drawCircle(100, 100, 15, false);
    EXPECT_EQ(vertex2d(before).x, 115.0f);
    EXPECT_EQ(vertex2d(before).y, 100.0f);
    EXPECT_EQ(vertex2d(before + 16).x, 115.0f);
    EXPECT_EQ(vertex2d(before + 16).y, 100.0f);
    ctx->endFrame();
}

TEST_F(DX8Draw2d, AFadedTriangleLooksTheSameEveryTime) {
    Picture first;
    for (int i = 0; i < 2; ++i) {
        ctx->beginFrame();
        ctx->setColour(oxCColour(255, 255, 255, 255));
        ctx->drawTriangle(100, 100, 300, 100, 200, 300, true, true);
        const Picture p = dx8golden::readBackBuffer(device);
        if (i == 0)
            first = p;
        else
            EXPECT_TRUE(dx8golden::samePicture(first, p));
        // The fade is for that draw only.
        EXPECT_EQ(ctx->getScratchVertices()[1].colour, 0xFFFFFFFFu);
        ctx->endFrame();
    }
    // White at the full corner, a quarter of the alpha at the others: darker towards them.
    EXPECT_GE(rgb(first.at(102, 101)) >> 16, 0xF0u);
    EXPECT_LT(rgb(first.at(290, 101)) >> 16, 0x60u);
}

TEST_F(DX8Draw2d, TexturedQuadsTakeTheTextureBoxOrTurnTheWholeTexture) {
    oxCDeviceTexture* texture = fourColourTexture();
    ctx->beginFrame();
    ctx->selectTexture(texture);
    const oxCBox2d screen(100, 100, 164, 164), tex(0.25f, 0.5f, 0.75f, 1.0f);
    ctx->drawTexturedQuad(screen, tex, 0.0f);
    const float u[4] = {0.25f, 0.75f, 0.75f, 0.25f}, v[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vertex2d(i).u, u[i]) << i;
        EXPECT_EQ(vertex2d(i).v, v[i]) << i;
        EXPECT_EQ(vertex2d(i).z, 0.999f);
        EXPECT_EQ(vertex2d(i).rhw, 0.999f);
    }
    // 360 degrees: the texture box is ignored, the whole texture shows upright, clamped.
    ctx->drawTexturedQuad(screen, tex, 360.0f);
    const float uu[4] = {0, 1, 1, 0}, vv[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(vertex2d(4 + i).u, uu[i], 1e-3) << i;
        EXPECT_NEAR(vertex2d(4 + i).v, vv[i], 1e-3) << i;
    }
    EXPECT_EQ(dx8test::deviceStageState(device, 0, gfxTssAddressU), uint32_t(gfxTaddressClamp));
    EXPECT_EQ(dx8test::deviceStageState(device, 0, gfxTssAddressV), uint32_t(gfxTaddressClamp));
    EXPECT_EQ(dx8test::deviceStageState(device, 0, gfxTssMipFilter), uint32_t(gfxTexfNone));
    ctx->endFrame();
}

TEST_F(DX8Draw2d, ImagesAreClippedToTheWindowOnlyWithClippingOne) {
    oxCImage* image = ctx->createImage(oxCName("block"));
    image->setSize(20, 10);
    image->fill(oxCColour(0, 255, 0, 255));
    ctx->beginFrame();
    auto copiesOf = [&](int clipping, int x) {
        gfxTestResetStats(device);
        ctx->setClipping(clipping, 255);
        ctx->drawImage(x, 50, image);
        return gfxTestGetStats(device).copies;
    };
    EXPECT_EQ(copiesOf(1, 100), 1u);
    EXPECT_EQ(copiesOf(1, -21), 0u); // (x + width) x scale < 0
    EXPECT_EQ(copiesOf(1, -19), 1u); // one column shows
    EXPECT_EQ(copiesOf(1, 641), 0u);
    EXPECT_EQ(copiesOf(0, -19), 1u);
    EXPECT_EQ(copiesOf(2, 100), 0u); // other values draw nothing
    // Sections: wholly inside the window, unscaled, or nothing.
    auto sectionCopies = [&](int clipping, int x) {
        gfxTestResetStats(device);
        ctx->setClipping(clipping, 255);
        ctx->drawImageSection(x, 50, image, 5, 0, 10, 10);
        return gfxTestGetStats(device).copies;
    };
    EXPECT_EQ(sectionCopies(1, 630), 1u);
    EXPECT_EQ(sectionCopies(1, 631), 0u);
    EXPECT_EQ(sectionCopies(1, -1), 0u);
    EXPECT_EQ(sectionCopies(0, 200), 1u);
    EXPECT_EQ(sectionCopies(3, 200), 0u);
    ctx->endFrame();
}

TEST_F(DX8Draw2d, PositionsAreScaledOntoTheCurrentWindowFromItsCorner) {
    // A window over the bottom-right quarter: its 640 x 480 layout is half a pixel a unit.
    oxCWindow* quarter = ctx->createWindow(oxCName("quarter"));
    quarter->setPosition(320, 240, false);
    quarter->setSize(320, 240, false);
    ctx->setBackgroundColour(oxCColour(0, 0, 0, 255));
    ctx->beginFrame();
    ctx->selectWindow(quarter);
    EXPECT_FLOAT_EQ(ctx->getScaleX(), 0.5f);
    ctx->setColour(oxCColour(255, 0, 0, 255));
    ctx->drawRectangle(0, 0, 641, 481, true);
    const Picture p = dx8golden::readBackBuffer(device);
    EXPECT_EQ(rgb(p.at(320, 240)), 0xFF0000u);
    EXPECT_EQ(rgb(p.at(639, 479)), 0xFF0000u);
    EXPECT_EQ(rgb(p.at(319, 300)), 0u);
    EXPECT_EQ(rgb(p.at(400, 239)), 0u);
    ctx->endFrame();
}

// Every primitive once: points, lines, outline and filled rectangles, triangles (one faded),
// circles and ellipses, textured quads (the texture box, a turned texture) and an image.
TEST_F(DX8Draw2d, GoldenPrimitives) {
    oxCDeviceTexture* texture = fourColourTexture();
    oxCDeviceTexture* letter = letterTexture();
    oxCImage* image = ctx->createImage(oxCName("stripes"));
    image->setSize(48, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x)
            image->setPixel(x, y,
                            (x / 6 + y / 6) % 2 ? oxCColour(240, 240, 240, 255)
                                                : oxCColour(200, 40, 160, 255));
    ctx->setBackgroundColour(oxCColour(30, 30, 40, 255));
    ctx->beginFrame();
    ctx->setColour(oxCColour(255, 255, 0, 255));
    for (int i = 0; i < 40; ++i)
        ctx->drawPoint(20 + 3 * i, 20 + (i % 5) * 3);
    const int32_t points[] = {20, 50, 30, 50, 40, 50, 50, 52, 60, 54};
    ctx->drawPoints(5, points);
    ctx->setColour(oxCColour(0, 255, 255, 255));
    for (int i = 0; i < 8; ++i)
        ctx->drawLine(180, 20 + 6 * i, 300, 20 + 12 * i);
    ctx->setColour(oxCColour(255, 80, 80, 255));
    ctx->drawRectangle(320, 20, 100, 60, false);
    ctx->setColour(oxCColour(80, 200, 80, 160));
    ctx->drawRectangle(340, 40, 100, 60, true);
    ctx->setColour(oxCColour(120, 120, 255, 255));
    ctx->drawTriangle(470, 20, 620, 40, 500, 110, false, false);
    ctx->setColour(oxCColour(255, 160, 0, 255));
    ctx->drawTriangle(20, 130, 200, 150, 60, 260, true, true);
    ctx->setColour(oxCColour(255, 255, 255, 255));
    ctx->drawCircle(280, 190, 12, false);
    ctx->drawCircle(330, 190, 30, false);
    ctx->drawCircle(420, 190, 64, false);
    ctx->setColour(oxCColour(60, 160, 255, 255));
    ctx->drawEllipse(560, 190, 60, 25, true);
    ctx->setColour(oxCColour(255, 255, 255, 255));
    useFlatMaterialWith(texture);
    ctx->drawTexturedQuad(oxCBox2d(40, 300, 140, 400), oxCBox2d(0, 0, 1, 1), 0.0f);
    useFlatMaterialWith(letter);
    ctx->drawTexturedQuad(oxCBox2d(180, 290, 240, 350), oxCBox2d(0, 0, 1, 1), 0.0f);
    ctx->drawTexturedQuad(oxCBox2d(180, 360, 240, 420), oxCBox2d(0, 0, 1, 1), 30.0f);
    ctx->setColour(oxCColour(255, 255, 255, 128));
    useFlatMaterialWith(texture);
    ctx->drawTexturedQuad(oxCBox2d(500, 300, 600, 400), oxCBox2d(0, 0, 0.5f, 0.5f), 0.0f);
    ctx->setClipping(0, 255);
    ctx->drawImage(320, 320, image);
    ctx->drawImageSection(400, 320, image, 12, 6, 24, 12);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "draw2d"));
    ctx->endFrame();
}

// The cursor at three frame ends drawn into one picture (present mode 1 neither clears nor
// presents): the arrow, the cross tinted red, the hand half transparent, each 24 units square
// over a checkered background.
TEST_F(DX8Draw2d, GoldenCursor) {
    ctx->setBackgroundColour(oxCColour(70, 110, 70, 255));
    ctx->beginFrame();
    for (int y = 0; y < 480; y += 20)
        for (int x = 0; x < 640; x += 20) {
            ctx->setColour((x + y) / 20 % 2 ? oxCColour(90, 140, 90, 255)
                                            : oxCColour(60, 90, 60, 255));
            ctx->drawRectangle(x, y, 20, 20, true);
        }
    ctx->setCursor(1, nullptr);
    ctx->setCursorPosition(100, 100);
    ctx->endFrame();
    EXPECT_EQ(ctx->getTexture(-1), nullptr); // the frame ends without a current texture

    ctx->setPresentMode(1);
    ctx->beginFrame();
    ctx->setCursor(2, nullptr);
    ctx->setCursorPosition(200, 100);
    ctx->setCursorColour(oxCColour(255, 80, 80, 255));
    ctx->endFrame();

    ctx->beginFrame();
    ctx->setCursor(3, nullptr);
    ctx->setCursorPosition(300, 100);
    ctx->setCursorColour(oxCColour(255, 255, 255, 128));
    ctx->endFrame();
    EXPECT_TRUE(dx8golden::matchesGolden(device, "cursor"));

    // No cursor picture: nothing drawn at the frame end.
    ctx->beginFrame();
    ctx->setCursor(0, nullptr);
    logCalls();
    ctx->endFrame();
    EXPECT_EQ(drawsOf(calls()).size(), 0u);
}

} // namespace
