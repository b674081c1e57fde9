// What the device draws, read back from the frame: clears, depth, lighting, fog, alpha test and
// blending, clip planes, 16-bit textures, reflection coordinates, pixel positions, culling,
// the two-texture blend and colour byte order. Every frame is saved as a TGA artefact.
#include "gfxfixture.h"

namespace {

// Starts every drawing test from plain vertex colours without lighting or culling; a test then
// changes only the states it is about. The usual course is begin, draw, end, and then frame to
// read the result.
class Render : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, and device may be
        // null then, so plainStates must not run.
        if (HasFatalFailure())
            return;
        plainStates();
    }
    // A camera at the origin looking down +z with a 60 degree view.
    void camera3d() {
        // Sets all three transforms, so nothing is left over from an earlier case. A point lands
        // at x = 320 + 415.7 * x / z and y = 240 - 415.7 * y / z, which the pixel positions in the
        // tests are worked out from.
        device->setTransform(gfxTransformWorld, gfxMatrix{});
        device->setTransform(gfxTransformView, gfxMatrix{});
        device->setTransform(gfxTransformProjection,
                             perspective(float(M_PI) / 3, 640.0f / 480.0f, 1.0f, 100.0f));
    }
    // The vector must hold as many vertices as the primitives use: three per triangle in a list,
    // two more than the triangle count in a fan.
    void drawUnlit(const std::vector<UVertex>& v, gfxPrimitiveType type, uint32_t prims) {
        ASSERT_EQ(device->setVertexShader(kUVertexFvf), gfxOk);
        ASSERT_EQ(device->drawPrimitiveUp(type, prims, v.data(), sizeof(UVertex)), gfxOk);
    }
};

TEST_F(Render, ClearedFrameReadsBackTheClearColour) {
    begin(0xFF336699u);
    end();
    const auto f = frame();
    // The four corners and the centre; the last column and row catch a clear that stops one pixel
    // short.
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}})
        EXPECT_EQ(pixel(f, x, y), 0xFF336699u) << x << "," << y;

    // A clear with rectangles touches only them, within the viewport.
    ASSERT_EQ(device->beginScene(), gfxOk);
    // The viewport covers pixels 100 to 299 both ways. The scene is opened without begin(), whose
    // full clear would wipe the colour that the untouched pixels are compared with.
    const gfxViewport vp{100, 100, 200, 200, 0, 1};
    ASSERT_EQ(device->setViewport(vp), gfxOk);
    // Cut to the viewport, the first rectangle leaves 100 to 149 and the second 250 to 299, so
    // (310, 310) lies in the second rectangle yet keeps the old colour.
    const gfxRect rects[2] = {{0, 0, 150, 150}, {250, 250, 400, 400}};
    ASSERT_EQ(device->clear(2, rects, gfxClearTarget, 0xFFFF0000u, 1, 0), gfxOk);
    end();
    const auto g = frame();
    EXPECT_EQ(pixel(g, 99, 120), 0xFF336699u);  // outside the viewport
    EXPECT_EQ(pixel(g, 120, 120), 0xFFFF0000u); // first rectangle within it
    EXPECT_EQ(pixel(g, 200, 200), 0xFF336699u); // between the rectangles
    EXPECT_EQ(pixel(g, 260, 260), 0xFFFF0000u);
    EXPECT_EQ(pixel(g, 310, 310), 0xFF336699u); // second rectangle past the viewport
    saveArtefact("clear");
}

TEST_F(Render, TransformedQuadAtWholePixelsCoversExactlyThosePixels) {
    begin();
    // Right and bottom edges are exclusive: columns 10 to 13 and rows 20 to 22, which is 4 * 3 =
    // 12 pixels.
    quad(10, 20, 14, 23, 0xFFFFFFFFu);
    quad(100.0f, 100.0f, 101.0f, 101.0f, 0xFF00FF00u); // one pixel
    end();
    const auto f = frame();
    int covered = 0;
    // The scan takes in a margin around the quad, so a row or column too many is found as well as
    // one missing.
    for (int y = 15; y < 30; ++y)
        for (int x = 5; x < 20; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 20 && y < 23;
            EXPECT_EQ(pixel(f, x, y) == 0xFFFFFFFFu, inside) << x << "," << y;
            covered += pixel(f, x, y) == 0xFFFFFFFFu;
        }
    EXPECT_EQ(covered, 12);
    EXPECT_EQ(pixel(f, 100, 100), 0xFF00FF00u);
    EXPECT_EQ(pixel(f, 101, 100), 0xFF000000u);
    EXPECT_EQ(pixel(f, 100, 101), 0xFF000000u);
    saveArtefact("pixel_coverage");
}

TEST_F(Render, HalfPixelOffsetQuadMapsTexelsOneToOneWithBilinearFiltering) {
    // The device's convention: a texel's centre is hit when the quad starts half a pixel early.
    std::vector<uint32_t> texels(16);
    // Red rises and blue falls by 16 per texel, so texel 5 is 0xFF5000AF. Neighbours in a row
    // differ by 16 and rows by 64, so sampling half a texel off would miss by far more than the
    // tolerance of 1.
    for (int i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16);
    gfxTexture* t = texture(gfxFmtX8R8G8B8, 4, 4, texels);
    device->setTexture(0, t);
    device->setTextureStageState(0, gfxTssColourOp, gfxTopSelectArg1);
    device->setTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
    device->setTextureStageState(0, gfxTssMagFilter, gfxTexfLinear);
    device->setTextureStageState(0, gfxTssMinFilter, gfxTexfLinear);
    begin();
    // The quad spans 49.5 to 53.5. Pixel 50 then gets u = 0.5 / 4 = 0.125, the centre of the first
    // of four texels, where bilinear filtering gives no weight to the neighbours.
    quad(50 - 0.5f, 60 - 0.5f, 54 - 0.5f, 64 - 0.5f, 0xFFFFFFFFu);
    end();
    const auto f = frame();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t want = texels[y * 4 + x], got = pixel(f, 50 + x, 60 + y);
            EXPECT_NEAR(red(got), red(want), 1) << x << "," << y;
            EXPECT_NEAR(blue(got), blue(want), 1) << x << "," << y;
        }
    // The texture is taken off the stage before its reference is released, so the device is not
    // left with it bound.
    device->setTexture(0, nullptr);
    t->release();
    saveArtefact("texel_mapping");
}

TEST_F(Render, ThreeDimensionalDrawingFillsExactlyItsViewport) {
    // Clip-space corners (identity transforms) map to the viewport's edges, which lie on pixel
    // centres in the device's convention: the viewport's pixels and no others are covered.
    device->setTransform(gfxTransformWorld, gfxMatrix{});
    // With all three transforms at identity, the vertex positions below are already clip
    // coordinates from -1 to 1.
    device->setTransform(gfxTransformView, gfxMatrix{});
    device->setTransform(gfxTransformProjection, gfxMatrix{});
    device->setRenderState(gfxRsZEnable, 1);
    begin();
    // Set after begin(), so that the clear covers the whole frame and the pixels around the
    // viewport are known to be black.
    ASSERT_EQ(device->setViewport({100, 50, 200, 100, 0.0f, 1.0f}), gfxOk);
    const std::vector<UVertex> all = {{-1, -1, 0.5f, 0xFFFFFFFFu, 0, 0},
                                      {-1, 1, 0.5f, 0xFFFFFFFFu, 0, 0},
                                      {1, 1, 0.5f, 0xFFFFFFFFu, 0, 0},
                                      {1, -1, 0.5f, 0xFFFFFFFFu, 0, 0}};
    drawUnlit(all, gfxPrimTriangleFan, 2);
    // Depth 0.5 in a viewport of depth range 0.25..0.5 is stored as 0.375: a second quad at
    // 0.6 (stored 0.4) fails the less-or-equal test, one at 0.4 (0.35) passes.
    ASSERT_EQ(device->setViewport({100, 50, 200, 100, 0.25f, 0.5f}), gfxOk);
    // A quad of full viewport height from x0 to x1, so that the left and right halves can be
    // tested at different depths.
    auto at = [](float x0, float x1, float z, uint32_t c) {
        return std::vector<UVertex>{
            {x0, -1, z, c, 0, 0}, {x0, 1, z, c, 0, 0}, {x1, 1, z, c, 0, 0}, {x1, -1, z, c, 0, 0}};
    };
    // Clears depth alone; the colour already drawn stays.
    ASSERT_EQ(device->clear(0, nullptr, gfxClearZBuffer, 0, 1.0f, 0), gfxOk);
    drawUnlit(at(-1, 1, 0.5f, 0xFFFFFFFFu), gfxPrimTriangleFan, 2);
    // The viewport maps depth as 0.25 + z * 0.25. The red left half gets 0.4 against the stored
    // 0.375 and is rejected; the green right half gets 0.35 and replaces the white.
    drawUnlit(at(-1, 0, 0.6f, 0xFFFF0000u), gfxPrimTriangleFan, 2);
    drawUnlit(at(0, 1, 0.4f, 0xFF00FF00u), gfxPrimTriangleFan, 2);
    end();
    const auto f = frame();
    int covered = 0;
    for (int y = 40; y < 160; ++y)
        for (int x = 90; x < 310; ++x) {
            // White and green both count as covered, so this checks the outline of the viewport
            // whichever quad won.
            const bool inside = x >= 100 && x < 300 && y >= 50 && y < 150;
            EXPECT_EQ(pixel(f, x, y) != 0xFF000000u, inside) << x << "," << y;
            covered += pixel(f, x, y) != 0xFF000000u;
        }
    EXPECT_EQ(covered, 200 * 100);
    // Column 150 lies in the left half, which must still be white, and column 250 in the right
    // half, which must be green.
    EXPECT_EQ(pixel(f, 150, 100), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(f, 250, 100), 0xFF00FF00u);
    saveArtefact("viewport");
}

TEST_F(Render, VertexColoursAreReadAsBgraBytes) {
    begin();
    // The word 0xFF102030 lies in memory as the bytes 30 20 10 FF. The three channels differ, so
    // any swap of them shows.
    quad(0, 0, 10, 10, 0xFF102030u);
    end();
    const uint32_t p = pixel(frame(), 5, 5);
    EXPECT_EQ(red(p), 0x10);
    EXPECT_EQ(green(p), 0x20);
    EXPECT_EQ(blue(p), 0x30);
}

TEST_F(Render, DepthTestPutsTheNearerTriangleInFront) {
    camera3d();
    device->setRenderState(gfxRsZEnable, 1);
    device->setRenderState(gfxRsZFunc, gfxCmpLessEqual);
    // An upright triangle two units wide and high at depth z, shifted sideways by dx so that the
    // pair overlaps only in part.
    const auto tri = [](float z, uint32_t c, float dx) {
        return std::vector<UVertex>{
            {-1 + dx, -1, z, c, 0, 0}, {0 + dx, 1, z, c, 0, 0}, {1 + dx, -1, z, c, 0, 0}};
    };
    // Both orders are needed. With the far triangle first, plain overdrawing would give the right
    // picture too; with the near one first, only the depth test keeps the far one out.
    for (bool nearFirst : {true, false}) {
        begin();
        const auto nearTri = tri(4, 0xFF0000FFu, -0.3f), farTri = tri(8, 0xFFFF0000u, 0.3f);
        if (nearFirst) {
            drawUnlit(nearTri, gfxPrimTriangleList, 1);
            drawUnlit(farTri, gfxPrimTriangleList, 1);
        } else {
            drawUnlit(farTri, gfxPrimTriangleList, 1);
            drawUnlit(nearTri, gfxPrimTriangleList, 1);
        }
        end();
        const auto f = frame();
        // This pixel lies in both triangles. At depth 4 it is the point (0, -0.19), at depth 8 the
        // point (0, -0.38), and each triangle spans x = 0 at that height.
        EXPECT_EQ(pixel(f, 320, 260), 0xFF0000FFu) << "near first " << nearFirst;
        saveArtefact(nearFirst ? "depth_near_first" : "depth_far_first");
    }
}

TEST_F(Render, CullingFollowsTheWindingOnTheScreen) {
    // Clockwise on the screen (y down): (0,0) (10,0) (0,10).
    const TVertex cw[3] = {{100, 100, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                           {140, 100, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                           {100, 140, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    // Swapping the last two corners reverses the winding and leaves the covered area the same, so
    // one sample pixel serves both.
    const TVertex ccw[3] = {cw[0], cw[2], cw[1]};
    // The state names the winding that is removed, so culling counter-clockwise leaves the
    // clockwise triangle visible.
    struct Case {
        uint32_t cull;
        bool cwDrawn, ccwDrawn;
    } cases[] = {{gfxCullNone, true, true},
                 {gfxCullCounterClockwise, true, false},
                 {gfxCullClockwise, false, true}};
    device->setVertexShader(kTVertexFvf);
    for (const Case& c : cases) {
        device->setRenderState(gfxRsCullMode, c.cull);
        // Each triangle gets a freshly cleared frame; otherwise the first one's pixels would still
        // be there when the second is culled.
        begin();
        device->drawPrimitiveUp(gfxPrimTriangleList, 1, cw, sizeof(TVertex));
        end();
        // The point (105, 105) is 5 pixels in from both short sides, well away from the edges.
        EXPECT_EQ(pixel(frame(), 105, 105) == 0xFFFFFFFFu, c.cwDrawn) << c.cull;
        begin();
        device->drawPrimitiveUp(gfxPrimTriangleList, 1, ccw, sizeof(TVertex));
        end();
        EXPECT_EQ(pixel(frame(), 105, 105) == 0xFFFFFFFFu, c.ccwDrawn) << c.cull;
    }
}

TEST_F(Render, LitTriangleIsBrighterFacingTheLight) {
    camera3d();
    device->setRenderState(gfxRsLighting, 1);
    // Makes the lighting take its colour from the material. The vertices below carry colour 0,
    // which would otherwise turn the result black.
    device->setRenderState(gfxRsColourVertex, 0);
    device->setRenderState(gfxRsZEnable, 0);
    device->setTextureStageState(0, gfxTssColourOp, gfxTopSelectArg1);
    device->setTextureStageState(0, gfxTssColourArg1, gfxTaDiffuse);
    gfxMaterial m;
    m.diffuse = {1, 1, 1, 1};
    device->setMaterial(m);
    gfxLight light;
    light.type = gfxLightDirectional;
    light.diffuse = {1, 1, 1, 1};
    // A directional light points the way the light travels, so a normal of (0, 0, -1) faces it
    // squarely and its diffuse factor is 1.
    light.direction = {0, 0, 1}; // travelling away from the camera
    ASSERT_EQ(device->setLight(0, light), gfxOk);
    ASSERT_EQ(device->lightEnable(0, true), gfxOk);
    // Two triangles side by side; the left one's normal faces the light (towards the camera),
    // the right one's is turned 70 degrees away.
    const float s = std::sin(70 * float(M_PI) / 180), c = std::cos(70 * float(M_PI) / 180);
    // All three corners of a triangle share one normal, so each triangle has an even shade and the
    // exact sample position matters little.
    const std::vector<LVertex> v = {
        {-2.0f, -1, 6, 0, 0, -1, 0, 0, 0}, {-1.0f, 1, 6, 0, 0, -1, 0, 0, 0},
        {-0.2f, -1, 6, 0, 0, -1, 0, 0, 0}, {0.2f, -1, 6, s, 0, -c, 0, 0, 0},
        {1.0f, 1, 6, s, 0, -c, 0, 0, 0},   {2.0f, -1, 6, s, 0, -c, 0, 0, 0}};
    begin();
    device->setVertexShader(kLVertexFvf);
    ASSERT_EQ(device->drawPrimitiveUp(gfxPrimTriangleList, 2, v.data(), sizeof(LVertex)), gfxOk);
    end();
    const auto f = frame();
    // Projected centres of the two triangles.
    const uint32_t facing = pixel(f, 320 - 66, 260), turned = pixel(f, 320 + 66, 260);
    // The facing triangle should come out near 255 per channel, 765 in all. The turned one gets
    // cos 70 = 0.342, about 87 per channel or 262 in all, hence the gap of more than 300.
    EXPECT_GT(brightness(facing), 700);
    EXPECT_GT(brightness(facing), brightness(turned) + 300);
    EXPECT_NEAR(red(turned), 255 * c, 6);
    saveArtefact("lighting");
}

// A point or spot light with a range reaches no vertex beyond it: two triangles, one within
// 3 units of the light and one beyond, with no ambient light, the far one black.
TEST_F(Render, RangedLightsLightNothingBeyondTheirRange) {
    // Both light types go through the same scene; the spot must be dark beyond its range because
    // of the range and not because of its cone.
    for (gfxLightType type : {gfxLightPoint, gfxLightSpot}) {
        SCOPED_TRACE(type == gfxLightPoint ? "point" : "spot");
        camera3d();
        device->setRenderState(gfxRsLighting, 1);
        device->setRenderState(gfxRsColourVertex, 0);
        device->setRenderState(gfxRsZEnable, 0);
        gfxMaterial m;
        m.diffuse = {1, 1, 1, 1};
        device->setMaterial(m);
        gfxLight light;
        light.type = type;
        light.diffuse = {1, 1, 1, 1};
        // The light stands two units in front of the triangles' plane at z = 6, on the axis of the
        // view.
        light.position = {0, 0, 4};
        // Together with phi this gives the spot a half angle of about 74 degrees. The farthest
        // corner, (4, -1, 6), lies about 64 degrees off the axis, so it is inside the cone.
        light.direction = {0, 0, 1};
        light.phi = 2.6f; // a cone of 150 degrees: both triangles inside it
        light.attenuation0 = 1;
        // The near triangle's farthest corner is sqrt(1 + 1 + 4) = 2.45 units away and the far
        // triangle's nearest is sqrt(9 + 1 + 4) = 3.74, so the range falls clearly between them.
        light.range = 3;
        ASSERT_EQ(device->setLight(0, light), gfxOk);
        ASSERT_EQ(device->lightEnable(0, true), gfxOk);
        // Facing the camera (and the light) at depth 6: the near one about the light's axis
        // (corners 2.4 units away at most), the far one 3.5 to 4.7 units to its right.
        const std::vector<LVertex> v = {
            {-1.0f, -1, 6, 0, 0, -1, 0, 0, 0}, {0.0f, 1, 6, 0, 0, -1, 0, 0, 0},
            {1.0f, -1, 6, 0, 0, -1, 0, 0, 0},  {3.0f, -1, 6, 0, 0, -1, 0, 0, 0},
            {3.5f, 1, 6, 0, 0, -1, 0, 0, 0},   {4.0f, -1, 6, 0, 0, -1, 0, 0, 0}};
        // Reset in each round, so that the count checked after the scene belongs to this one draw.
        gfxTestResetStats(device);
        begin();
        device->setVertexShader(kLVertexFvf);
        ASSERT_EQ(device->drawPrimitiveUp(gfxPrimTriangleList, 2, v.data(), sizeof(LVertex)),
                  gfxOk);
        end();
        // Shows that the draw took the CPU lighting path, so the pixels below test that path.
        EXPECT_EQ(gfxTestGetStats(device).softwareLitDraws, 1u);
        const auto f = frame();
        // Projected centres: x = 320 + 415.7 * x / 6 (60-degree view), y = 240 + 26 below.
        EXPECT_GT(brightness(pixel(f, 320, 263)), 300);
        // The far triangle's middle, x = 3.5 at depth 6, projects to 415.7 * 3.5 / 6 = 242 pixels
        // right of the centre.
        EXPECT_EQ(pixel(f, 320 + 242, 263), 0xFF000000u);
        saveArtefact(type == gfxLightPoint ? "ranged_point" : "ranged_spot");
    }
}

// Lighting on the CPU gives what OpenGL's fixed function gives when the range reaches every
// vertex: a curved, coloured grid drawn once with an unlimited light (OpenGL lights it) and once
// with a range just past the farthest vertex (lit on the CPU), through an indexed buffer with a
// base vertex; the two frames agree.
TEST_F(Render, LightingOnTheCpuMatchesOpenGLsWhereTheRangeReaches) {
    // The first kBase vertices stay zero and belong to no triangle. If a lighting path ignored the
    // base vertex, it would pull these into the grid and the frames would differ.
    constexpr int kSide = 12, kBase = 5;
    std::vector<LVertex> grid(kBase + kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Both run from -1 to 1 across the grid: column 0 gives -1 and column 11 gives 1.
            const float u = float(x) / (kSide - 1) * 2 - 1, w = float(y) / (kSide - 1) * 2 - 1;
            // The normals lean outwards and are not of unit length, which is why the draws below
            // turn normalising on.
            gfxVector3 n{std::sin(1.2f * u), 0.8f * w, -1.0f};
            // The largest values are 225 for red, 200 for green and, with x ^ y at most 15, 210
            // for blue, so no channel spills into the next.
            const uint32_t colour = 0xFF000000u | uint32_t(60 + 15 * x) << 16 |
                                    uint32_t(200 - 10 * y) << 8 | uint32_t(90 + 8 * (x ^ y));
            grid[kBase + y * kSide + x] = {
                2.4f * u, 1.8f * w, 6 + 0.8f * u * u, n.x, n.y, n.z, colour, 0, 0};
        }
    std::vector<uint16_t> indices;
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            // The corners of one cell: a and b on one row, c and d on the next. The indices count
            // from the start of the grid; the base vertex is added at draw time.
            const uint16_t a = uint16_t(y * kSide + x), b = uint16_t(a + 1),
                           c = uint16_t(a + kSide), d = uint16_t(c + 1);
            // Two triangles sharing the diagonal b to c. The 11 * 11 cells give 242 triangles and
            // 726 indices.
            for (uint16_t i : {a, c, b, b, c, d})
                indices.push_back(i);
        }
    gfxVertexBuffer* vb = nullptr;
    gfxIndexBuffer* ib = nullptr;
    ASSERT_EQ(device->createVertexBuffer(uint32_t(grid.size() * sizeof(LVertex)), 0, kLVertexFvf,
                                         gfxPoolManaged, &vb),
              gfxOk);
    ASSERT_EQ(device->createIndexBuffer(uint32_t(indices.size() * 2), 0, gfxFmtIndex16,
                                        gfxPoolManaged, &ib),
              gfxOk);
    // Both buffers are filled once, before the loop, and both lighting paths draw from them, so
    // the input to the two frames is the same.
    uint8_t* p = nullptr;
    vb->lock(0, 0, &p, 0);
    std::memcpy(p, grid.data(), grid.size() * sizeof(LVertex));
    vb->unlock();
    ib->lock(0, 0, &p, 0);
    std::memcpy(p, indices.data(), indices.size() * 2);
    ib->unlock();

    // Here a0, a1 and a2 are the constant, linear and quadratic attenuation. The flags switch on
    // the parts of the lighting sum that the CPU path has to reproduce.
    struct Case {
        const char* name;
        gfxLightType type;
        float a0, a1, a2;
        bool specular, colourVertex, localViewer, scaled;
    };
    const Case cases[] = {
        {"point", gfxLightPoint, 1, 0, 0, false, false, true, false},
        {"attenuated point", gfxLightPoint, 0.2f, 0.15f, 0.02f, false, true, true, false},
        {"spot", gfxLightSpot, 1, 0, 0, false, true, true, false},
        {"specular", gfxLightPoint, 0.5f, 0.1f, 0, true, false, true, false},
        {"specular, far viewer", gfxLightSpot, 1, 0, 0, true, true, false, false},
        {"scaled world", gfxLightPoint, 1, 0.05f, 0, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera3d();
        gfxMatrix world;
        // Scaling by 1.25 and moving back by 1.6 puts the grid's depths at 5.9 to 6.9 in place of
        // 6 to 6.8, so it stays in view while the world matrix stretches its normals.
        if (c.scaled) {
            world.m[0][0] = world.m[1][1] = world.m[2][2] = 1.25f;
            world.m[3][2] = -1.6f;
        }
        device->setTransform(gfxTransformWorld, world);
        device->setRenderState(gfxRsLighting, 1);
        device->setRenderState(gfxRsZEnable, 1);
        device->setRenderState(gfxRsCullMode, gfxCullNone);
        // Ambient light, an emissive material and the second light below are present in both
        // frames, so the comparison covers the whole sum and not just one light's diffuse term.
        device->setRenderState(gfxRsAmbient, 0xFF182030u);
        device->setRenderState(gfxRsSpecularEnable, c.specular);
        device->setRenderState(gfxRsColourVertex, c.colourVertex);
        device->setRenderState(gfxRsLocalViewer, c.localViewer);
        // Needed because the grid's normals are not of unit length, and the scaled case lengthens
        // them further.
        device->setRenderState(gfxRsNormalizeNormals, 1);
        gfxMaterial m;
        m.diffuse = {0.9f, 0.8f, 0.7f, 1};
        m.ambient = {0.6f, 0.6f, 0.8f, 1};
        m.specular = {0.8f, 0.8f, 0.8f, 1};
        m.emissive = {0.05f, 0, 0.1f, 0};
        m.power = 12;
        device->setMaterial(m);
        gfxLight light;
        light.type = c.type;
        light.diffuse = {1, 0.9f, 0.8f, 1};
        light.specular = {1, 1, 1, 1};
        light.ambient = {0.1f, 0.1f, 0.1f, 1};
        // The farthest grid corner, (2.4, -1.8, 6.8), is about 6.8 units from here, and about 7.4
        // in the scaled case.
        light.position = {-1.5f, 1.0f, 2.0f};
        light.direction = {0.25f, -0.15f, 1};
        light.phi = 1.4f;
        light.attenuation0 = c.a0;
        light.attenuation1 = c.a1;
        light.attenuation2 = c.a2;
        // A second light without a range of its own set here. It goes into slot 1, leaving slot 0
        // to the light whose range changes between the two frames.
        gfxLight sun;
        sun.diffuse = {0.2f, 0.2f, 0.3f, 1};
        sun.direction = {0.5f, 0.3f, 1};
        ASSERT_EQ(device->setLight(1, sun), gfxOk);
        ASSERT_EQ(device->lightEnable(1, true), gfxOk);
        std::vector<uint32_t> frames[2];
        for (int cpu = 0; cpu < 2; ++cpu) {
            // The only difference between the two frames. A range of 12 lies beyond every vertex,
            // so it must not darken anything, yet it moves the draw to the CPU path.
            light.range = cpu ? 12.0f : gfxLightRangeUnlimited;
            ASSERT_EQ(device->setLight(0, light), gfxOk);
            ASSERT_EQ(device->lightEnable(0, true), gfxOk);
            gfxTestResetStats(device);
            begin(0xFF000000u);
            device->setVertexShader(kLVertexFvf);
            device->setStreamSource(0, vb, sizeof(LVertex));
            // The device adds kBase to each index, so index 0 fetches the first real grid vertex.
            device->setIndices(ib, kBase);
            ASSERT_EQ(device->drawIndexedPrimitive(gfxPrimTriangleList, 0, kSide * kSide, 0,
                                                   uint32_t(indices.size() / 3)),
                      gfxOk);
            end();
            // Confirms that the two frames came from different paths; without it the comparison
            // could be between two identical draws.
            EXPECT_EQ(gfxTestGetStats(device).softwareLitDraws, cpu ? 1u : 0u);
            frames[cpu] = frame();
        }
        // Here lit counts the pixels of the first frame that are clearly brighter than the
        // background, and off those where the frames disagree.
        size_t lit = 0, off = 0;
        int worst = 0;
        for (size_t i = 0; i < frames[0].size(); ++i) {
            const uint32_t a = frames[0][i], b = frames[1][i];
            lit += brightness(a) > 90 ? 1 : 0;
            int d = 0;
            // The difference of a pixel is that of its worst channel, so errors of opposite sign
            // in two channels cannot cancel out.
            for (int shift : {16, 8, 0})
                d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            worst = std::max(worst, d);
            // Two steps per channel are allowed for rounding; one pixel beyond that fails the
            // case.
            off += d > 2 ? 1 : 0;
        }
        // Two black frames would agree perfectly, so the grid must be shown to be there.
        EXPECT_GT(lit, 20000u); // the grid is there and lit
        EXPECT_EQ(off, 0u) << "largest difference " << worst;
    }
    // The stream and the index buffer are unbound before the references to them are released.
    device->setStreamSource(0, nullptr, 0);
    device->setIndices(nullptr, 0);
    vb->release();
    ib->release();
}

TEST_F(Render, FogDarkensWithDistance) {
    camera3d();
    device->setRenderState(gfxRsZEnable, 0);
    device->setRenderState(gfxRsFogEnable, 1);
    device->setRenderState(gfxRsFogTableMode, gfxFogLinear);
    // Render states are 32-bit integers, so a float is passed as its bit pattern and not converted
    // to a whole number.
    device->setRenderState(gfxRsFogStart, gfxFloatBits(2.0f));
    device->setRenderState(gfxRsFogEnd, gfxFloatBits(20.0f));
    device->setRenderState(gfxRsFogColour, 0xFF000000u);
    // The half width grows with depth, so each square is about 42 pixels to either side of its
    // centre on the screen, whatever its distance.
    const auto square = [](float x, float z) {
        const float h = z * 0.1f;
        return std::vector<UVertex>{{x - h, -h, z, 0xFFFFFFFFu, 0, 0},
                                    {x - h, h, z, 0xFFFFFFFFu, 0, 0},
                                    {x + h, h, z, 0xFFFFFFFFu, 0, 0},
                                    {x + h, -h, z, 0xFFFFFFFFu, 0, 0}};
    };
    begin(0xFF000000u);
    // At depths 2 (no fog), 11 (half) and 18 (mostly fog), each drawn at the same screen size.
    drawUnlit(square(-0.4f * 2, 2), gfxPrimTriangleFan, 2);
    // A centre at x = 0.4 * z projects to 415.7 * 0.4 = 166 pixels from the middle at any depth,
    // which gives the three sample columns.
    drawUnlit(square(0, 11), gfxPrimTriangleFan, 2);
    drawUnlit(square(0.4f * 18, 18), gfxPrimTriangleFan, 2);
    end();
    const auto f = frame();
    const int nearBright = red(pixel(f, 320 - 166, 240));
    const int midBright = red(pixel(f, 320, 240));
    const int farBright = red(pixel(f, 320 + 166, 240));
    // Linear fog leaves (20 - z) / 18 of the white: all of it at depth 2, half or about 128 at
    // depth 11, and 2 / 18 or about 28 at depth 18.
    EXPECT_GE(nearBright, 250);
    EXPECT_NEAR(midBright, 128, 8);
    EXPECT_NEAR(farBright, 28, 8);
    saveArtefact("fog");
}

TEST_F(Render, AlphaTestAndTheDriversBlendModesGiveTheExpectedPixels) {
    // In the blend rows a source alpha of 0x80 weighs 0.502. Red of the alpha blend is 192 * 0.502
    // + 32 * 0.498 = 112, and of the additive row 192 * 0.502 + 32 = 128.
    struct Case {
        const char* name;
        uint32_t blend, src, dst, test, ref;
        uint32_t colour; // drawn over a background of 0xFF204060
        uint32_t want;
    } cases[] = {
        {"opaque", 0, gfxBlendOne, gfxBlendZero, 0, 0, 0x80C08040u, 0xFFC08040u},
        {"alpha blend", 1, gfxBlendSrcAlpha, gfxBlendInvSrcAlpha, 0, 0, 0x80C08040u, 0xFF716050u},
        {"additive", 1, gfxBlendSrcAlpha, gfxBlendOne, 0, 0, 0x80C08040u, 0xFF808080u},
        {"one zero blend", 1, gfxBlendOne, gfxBlendZero, 0, 0, 0x10C08040u, 0xFFC08040u},
        {"alpha test keeps alpha 1", 0, gfxBlendOne, gfxBlendZero, 1, 1, 0x01C08040u, 0xFFC08040u},
        {"alpha test drops alpha 0", 0, gfxBlendOne, gfxBlendZero, 1, 1, 0x00C08040u, 0xFF204060u},
        {"material alpha test (ref 4)", 1, gfxBlendSrcAlpha, gfxBlendInvSrcAlpha, 1, 4, 0x03C08040u,
         0xFF204060u},
    };
    for (const Case& c : cases) {
        // Every case sets all six states, so none depends on the one before it and rows can be
        // added or reordered freely.
        device->setRenderState(gfxRsAlphaBlendEnable, c.blend);
        device->setRenderState(gfxRsSrcBlend, c.src);
        device->setRenderState(gfxRsDestBlend, c.dst);
        device->setRenderState(gfxRsAlphaTestEnable, c.test);
        device->setRenderState(gfxRsAlphaRef, c.ref);
        // A pixel is kept when its alpha is at least the reference: alpha 1 passes a reference of
        // 1, while alpha 0 against 1 and alpha 3 against 4 are dropped and leave the background.
        device->setRenderState(gfxRsAlphaFunc, gfxCmpGreaterEqual);
        begin(0xFF204060u);
        quad(10, 10, 20, 20, c.colour);
        end();
        const uint32_t got = pixel(frame(), 15, 15);
        // The tolerance of 2 allows for rounding in the blend.
        EXPECT_NEAR(red(got), red(c.want), 2) << c.name;
        EXPECT_NEAR(green(got), green(c.want), 2) << c.name;
        EXPECT_NEAR(blue(got), blue(c.want), 2) << c.name;
    }
}

TEST_F(Render, ClipPlaneInWorldSpaceCutsOnTheRightSide) {
    // The camera stands to the left and looks at the origin, so that world and camera axes
    // differ: a plane that keeps x >= 0 in the world must cut where world x = 0 is on screen.
    const gfxVector3 eye{-4, 0, -8};
    device->setTransform(gfxTransformWorld, gfxMatrix{});
    device->setTransform(gfxTransformView, lookAt(eye, {0, 0, 0}));
    device->setTransform(gfxTransformProjection,
                         perspective(float(M_PI) / 3, 640.0f / 480.0f, 1.0f, 100.0f));
    // The four numbers are a, b, c and d, and points with a * x + b * y + c * z + d >= 0 are kept.
    const float plane[4] = {1, 0, 0, 0}; // keep x >= 0
    ASSERT_EQ(device->setClipPlane(0, plane), gfxOk);
    device->setRenderState(gfxRsClipPlaneEnable, 1);
    device->setRenderState(gfxRsZEnable, 0);
    // The wall lies in the plane z = 0 and reaches two units to either side of the cut. Uncut, it
    // covers roughly columns 228 to 396 of the middle row.
    const std::vector<UVertex> wall = {{-2, -1, 0, 0xFFFFFFFFu, 0, 0},
                                       {-2, 1, 0, 0xFFFFFFFFu, 0, 0},
                                       {2, 1, 0, 0xFFFFFFFFu, 0, 0},
                                       {2, -1, 0, 0xFFFFFFFFu, 0, 0}};
    // World x = 0 lies at the centre of the screen: the cut must fall there.
    begin();
    drawUnlit(wall, gfxPrimTriangleFan, 2);
    end();
    auto f = frame();
    // Stays at -1 if nothing was drawn, which fails the check below. Keeping the wrong half would
    // stop the scan at about column 228.
    int firstLit = -1;
    for (int x = 0; x < 640; ++x)
        if (pixel(f, x, 240) == 0xFFFFFFFFu) {
            firstLit = x;
            break;
        }
    EXPECT_NEAR(firstLit, 320, 2);
    saveArtefact("clip_plane");
    // With clipping off (as the driver's 2-D modes set it) the plane cuts nothing.
    device->setRenderState(gfxRsClipping, 0);
    begin();
    drawUnlit(wall, gfxPrimTriangleFan, 2);
    end();
    f = frame();
    // Column 250 lies in the half that the plane removed from the first frame.
    EXPECT_EQ(pixel(f, 250, 240), 0xFFFFFFFFu);
}

TEST_F(Render, SixteenBitTexelsComeBackAsTheirLayoutsSay) {
    struct Case {
        gfxFormat format;
        uint32_t texels[4];
        // Narrow channels widen by repeating their top bits. In 0x8410 the five-bit 16 becomes
        // 0x84 and the six-bit 32 becomes 0x82; a four-bit 8 becomes 0x88. A format without alpha
        // reads as opaque.
        uint32_t want[4]; // 0xAARRGGBB after widening
    } cases[] = {
        {gfxFmtR5G6B5,
         {0xF800, 0x07E0, 0x001F, 0x8410},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284}},
        {gfxFmtX1R5G5B5,
         {0x7C00, 0x03E0, 0x001F, 0x0421},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF080808}},
        {gfxFmtA1R5G5B5,
         {0xFC00, 0x83E0, 0x001F, 0xFFFF},
         {0xFFFF0000, 0xFF00FF00, 0x000000FF, 0xFFFFFFFF}},
        {gfxFmtA4R4G4B4,
         {0xFF00, 0x80F0, 0x400F, 0xF842},
         {0xFFFF0000, 0x8800FF00, 0x440000FF, 0xFF884422}},
    };
    // Colour and alpha both come from the texture, so the vertex colour has no part in the result.
    device->setTextureStageState(0, gfxTssColourOp, gfxTopSelectArg1);
    device->setTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
    device->setTextureStageState(0, gfxTssAlphaOp, gfxTopSelectArg1);
    device->setTextureStageState(0, gfxTssAlphaArg1, gfxTaTexture);
    // Blending by the texel's alpha over white shows the alpha: result = white - a * (white - c).
    device->setRenderState(gfxRsAlphaBlendEnable, 1);
    device->setRenderState(gfxRsSrcBlend, gfxBlendSrcAlpha);
    device->setRenderState(gfxRsDestBlend, gfxBlendInvSrcAlpha);
    for (const Case& c : cases) {
        gfxTexture* t =
            texture(c.format, 2, 2, {c.texels[0], c.texels[1], c.texels[2], c.texels[3]});
        device->setTexture(0, t);
        begin(0xFFFFFFFFu);
        // The quad is 40 pixels wide for two texels, so each texel fills a square of 20 pixels,
        // and it starts half a pixel early like the one in the texel mapping test.
        quad(20 - 0.5f, 20 - 0.5f, 60 - 0.5f, 60 - 0.5f, 0xFFFFFFFFu);
        end();
        const auto f = frame();
        // One point inside each texel's square, in the order of the texel list: top left, top
        // right, bottom left, bottom right.
        const int at[4][2] = {{25, 25}, {55, 25}, {25, 55}, {55, 55}};
        for (int i = 0; i < 4; ++i) {
            const uint32_t w = c.want[i], got = pixel(f, at[i][0], at[i][1]);
            const float a = alpha(w) / 255.0f;
            // The expected blend over white. For 0x8800FF00 the alpha is 136 / 255 = 0.533, so red
            // becomes 255 * 0.467 = 119 and green stays 255.
            auto over = [a](int channel) { return int(std::lround(channel * a + 255 * (1 - a))); };
            EXPECT_NEAR(red(got), over(red(w)), 2) << c.format << " texel " << i;
            EXPECT_NEAR(green(got), over(green(w)), 2) << c.format << " texel " << i;
            EXPECT_NEAR(blue(got), over(blue(w)), 2) << c.format << " texel " << i;
        }
        saveArtefact("texels_" + std::to_string(c.format));
        // The texels themselves stay as written.
        gfxLockedRect locked;
        ASSERT_EQ(t->lockRect(0, &locked, nullptr, gfxLockReadOnly), gfxOk);
        // Reads the first row only: two texels of two bytes each. The values must match exactly,
        // since a lock should show the stored layout and not the widened colours.
        uint16_t raw[2];
        std::memcpy(raw, locked.bits, 4);
        EXPECT_EQ(raw[0], c.texels[0]);
        EXPECT_EQ(raw[1], c.texels[1]);
        t->unlockRect(0);
        device->setTexture(0, nullptr);
        t->release();
    }
}

TEST_F(Render, TwoTexturesBlendByTheDiffuseAlpha) {
    gfxTexture* first = texture(gfxFmtX8R8G8B8, 1, 1, {0xFFFF0000u});  // red
    gfxTexture* second = texture(gfxFmtX8R8G8B8, 1, 1, {0xFF0000FFu}); // blue
    device->setTexture(0, first);
    device->setTexture(1, second);
    // Stage 0 passes the first texture on unchanged. Stage 1 mixes the second over it by the
    // vertex alpha, stage 2 multiplies by the vertex colour, and stage 3 ends the chain.
    device->setTextureStageState(0, gfxTssColourOp, gfxTopSelectArg1);
    device->setTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
    device->setTextureStageState(0, gfxTssAlphaOp, gfxTopDisable);
    device->setTextureStageState(1, gfxTssColourArg1, gfxTaTexture);
    device->setTextureStageState(1, gfxTssColourOp, gfxTopBlendDiffuseAlpha);
    // The current value is the result of the stage before, which is what carries the first texture
    // into the mix.
    device->setTextureStageState(1, gfxTssColourArg2, gfxTaCurrent);
    device->setTextureStageState(1, gfxTssAlphaOp, gfxTopDisable);
    device->setTextureStageState(2, gfxTssColourArg1, gfxTaCurrent);
    device->setTextureStageState(2, gfxTssColourOp, gfxTopModulate);
    device->setTextureStageState(2, gfxTssColourArg2, gfxTaDiffuse);
    device->setTextureStageState(2, gfxTssAlphaOp, gfxTopDisable);
    device->setTextureStageState(3, gfxTssColourOp, gfxTopDisable);
    // Asked after all stages are set, because the answer concerns the state as it stands. The
    // whole chain must fit into a single pass.
    uint32_t passes = 0;
    EXPECT_EQ(device->validateDevice(&passes), gfxOk);
    EXPECT_EQ(passes, 1u);
    begin();
    // Vertex alpha 0.25: a quarter of the second texture, three quarters of the first, then
    // modulated by the vertex colour (half green kept at full).
    quad(0, 0, 20, 20, 0x40FFFFFFu);
    // Alpha 0xC0 weighs 0.753, leaving 63 of the red and taking 192 of the blue. Neither texture
    // has any green, so the vertex's green has nothing to scale and the result is 0.
    quad(20, 0, 40, 20, 0xC0FF80FFu);
    end();
    const auto f = frame();
    EXPECT_NEAR(red(pixel(f, 10, 10)), 191, 2);
    EXPECT_NEAR(blue(pixel(f, 10, 10)), 64, 2);
    EXPECT_NEAR(red(pixel(f, 30, 10)), 63, 2);
    EXPECT_NEAR(blue(pixel(f, 30, 10)), 192, 2);
    EXPECT_EQ(green(pixel(f, 30, 10)), 0);
    saveArtefact("two_textures");
    device->setTexture(0, nullptr);
    device->setTexture(1, nullptr);
    first->release();
    second->release();
}

TEST_F(Render, CameraSpaceReflectionCoordinatesMoveWithTheView) {
    // Four quadrants: u < 0.5 / v < 0.5 red, u >= 0.5 / v < 0.5 green, u < 0.5 / v >= 0.5 blue,
    // u >= 0.5 / v >= 0.5 white; wrapped, so negative coordinates land in the upper half.
    std::vector<uint32_t> texels(64 * 64);
    // Each quadrant has its own colour, so one pixel tells which half both coordinates fell in.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            texels[y * 64 + x] = y < 32 ? (x < 32 ? 0xFFFF0000u : 0xFF00FF00u)
                                        : (x < 32 ? 0xFF0000FFu : 0xFFFFFFFFu);
    gfxTexture* t = texture(gfxFmtX8R8G8B8, 64, 64, texels);
    device->setTexture(0, t);
    device->setTextureStageState(0, gfxTssColourOp, gfxTopSelectArg1);
    device->setTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
    // The coordinates are generated from the position and normal in camera space; the zero pair in
    // each vertex is not used.
    device->setTextureStageState(0, gfxTssTexCoordIndex, gfxTciCameraSpaceReflection);
    device->setTextureStageState(0, gfxTssTextureTransformFlags, gfxTtffCount2);
    device->setRenderState(gfxRsNormalizeNormals, 1);
    device->setRenderState(gfxRsZEnable, 0);
    device->setTransform(gfxTransformWorld, gfxMatrix{});
    // With a 90 degree view, pixels lie at 320 + 240 * x / z. The wall's edges at x = 20 and depth
    // 5 fall far outside the frame, so the wall fills it.
    device->setTransform(gfxTransformProjection,
                         perspective(float(M_PI) / 2, 640.0f / 480.0f, 1.0f, 100.0f));
    // A big wall at z = 5 facing -z.
    std::vector<LVertex> wall = {{-20, -20, 5, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                 {-20, 20, 5, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                 {20, 20, 5, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                 {20, -20, 5, 0, 0, -1, 0xFFFFFFFFu, 0, 0}};
    // Draws the wall under the given view, saves the picture and returns the frame. The check
    // inside must be an EXPECT, since the lambda returns a value.
    auto draw = [&](const gfxMatrix& view, const char* name) {
        device->setTransform(gfxTransformView, view);
        begin();
        device->setVertexShader(kLVertexFvf);
        EXPECT_EQ(device->drawPrimitiveUp(gfxPrimTriangleFan, 2, wall.data(), sizeof(LVertex)),
                  gfxOk);
        end();
        saveArtefact(name);
        return frame();
    };
    // Looking straight at the wall the coordinates are the view direction's x and y: up and
    // to the right of the centre they are small and positive (the red quadrant), up and to
    // the left u is negative (wrapped: green).
    const auto straight = draw(gfxMatrix{}, "reflection_straight");
    // This pixel meets the wall at x = y = 100 * 5 / 240 = 2.08. The corners are 28.7 units away,
    // so both coordinates come to about 2.08 / 28.7 = 0.07. Left of the centre u is -0.07, which
    // wraps to 0.93.
    EXPECT_EQ(pixel(straight, 320 + 100, 240 - 100), 0xFFFF0000u);
    EXPECT_EQ(pixel(straight, 320 - 100, 240 - 100), 0xFF00FF00u);
    EXPECT_EQ(pixel(straight, 320 + 100, 240 + 100), 0xFF0000FFu);
    // Turning the camera turns the wall's normal in camera space: the reflection moves.
    const auto turned = draw(rotationY(0.6f), "reflection_turned");
    // After the turn u at this pixel is about -0.13, which wraps to 0.87 and leaves the red
    // quadrant.
    EXPECT_NE(pixel(turned, 320 + 100, 240 - 100), pixel(straight, 320 + 100, 240 - 100));
    device->setTexture(0, nullptr);
    t->release();
}

TEST_F(Render, FlatShadingTakesTheFirstVertexColour) {
    // With flat shading the whole triangle takes one vertex's colour. OpenGL's own default is the
    // last vertex, which would give blue here, so the device has to choose the first.
    device->setRenderState(gfxRsShadeMode, gfxShadeFlat);
    const TVertex v[3] = {{100, 100, 0.5f, 1, 0xFFFF0000u, 0, 0},
                          {200, 100, 0.5f, 1, 0xFF00FF00u, 0, 0},
                          {100, 200, 0.5f, 1, 0xFF0000FFu, 0, 0}};
    begin();
    device->setVertexShader(kTVertexFvf);
    device->drawPrimitiveUp(gfxPrimTriangleList, 1, v, sizeof(TVertex));
    end();
    // Smooth shading would mix all three colours at this point, with red at only 0.6.
    EXPECT_EQ(pixel(frame(), 120, 120), 0xFFFF0000u);
}

TEST_F(Render, PointsAndLinesLandOnTheirPixels) {
    // Whole coordinates name a pixel, so each point must fill that one pixel and none beside it.
    const TVertex pts[2] = {{5, 7, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                            {300, 200, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    const TVertex line[2] = {{10, 50, 0.5f, 1, 0xFF00FF00u, 0, 0},
                             {20, 50, 0.5f, 1, 0xFF00FF00u, 0, 0}};
    begin();
    device->setVertexShader(kTVertexFvf);
    device->drawPrimitiveUp(gfxPrimPointList, 2, pts, sizeof(TVertex));
    device->drawPrimitiveUp(gfxPrimLineList, 1, line, sizeof(TVertex));
    end();
    const auto f = frame();
    EXPECT_EQ(pixel(f, 5, 7), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(f, 6, 7), 0xFF000000u);
    EXPECT_EQ(pixel(f, 5, 8), 0xFF000000u);
    EXPECT_EQ(pixel(f, 300, 200), 0xFFFFFFFFu);
    // The line fills columns 10 to 19 and leaves out its end point at 20, so that joined lines do
    // not draw the shared pixel twice.
    for (int x = 10; x < 20; ++x)
        EXPECT_EQ(pixel(f, x, 50), 0xFF00FF00u) << x;
    EXPECT_EQ(pixel(f, 20, 50), 0xFF000000u);
    EXPECT_EQ(pixel(f, 15, 49), 0xFF000000u);
}

// The driver's own device: a 16-bit frame.
class Render16 : public Render {
  protected:
    // The base SetUp calls this when it creates the device. The tests of this class read the
    // surface themselves, because frame() copies four bytes per pixel.
    gfxFormat frameFormat() const override { return gfxFmtR5G6B5; }
};

TEST_F(Render16, SixteenBitFrameReadsBackInItsLayout) {
    begin(0xFFFF00FFu);
    quad(10, 10, 20, 20, 0xFF808080u);
    end();
    gfxSurface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, &back), gfxOk);
    gfxSurfaceDesc desc;
    back->getDesc(&desc);
    EXPECT_EQ(desc.format, gfxFmtR5G6B5);
    gfxLockedRect locked;
    ASSERT_EQ(back->lockRect(&locked, nullptr, gfxLockReadOnly), gfxOk);
    EXPECT_EQ(locked.pitch, 640 * 2);
    // The first pixel of the surface shows the clear colour, and the one at (15, 15) lies inside
    // the quad.
    uint16_t corner, grey;
    std::memcpy(&corner, locked.bits, 2);
    std::memcpy(&grey, static_cast<uint8_t*>(locked.bits) + 15 * locked.pitch + 15 * 2, 2);
    // Magenta keeps all five bits of red and blue: 31 << 11 | 31 = 0xF81F. Grey 0x80 shortens to
    // 16, 32 and 16, which packs to 0x8410.
    EXPECT_EQ(corner, 0xF81F);
    EXPECT_EQ(grey, 0x8410);
    back->unlockRect();
    back->release();
    saveArtefact("frame16");
}

} // namespace

namespace {

// Presentation: the frame shown in the window, scaled to fit with bars, the right way up.
TEST(Present, FrameIsShownScaledCentredAndUpright) {
    gfxTestAdapter a = gfxTestDefaultAdapter();
    // The three sizes are the frame sizes used below. The parameters ask for full screen, so the
    // adapter is given a matching mode for each.
    a.modes = {{320, 240, 60, gfxFmtX8R8G8B8},
               {400, 100, 60, gfxFmtX8R8G8B8},
               {100, 400, 60, gfxFmtX8R8G8B8}};
    gfxTestSetAdapters({a});
    ASSERT_TRUE(winInitVideo());
    winHandle window = winCreate("present test", 640, 480);
    ASSERT_NE(window, nullptr);
    gfxSystem* system = gfxCreateSystem(gfxSdkVersion);
    ASSERT_NE(system, nullptr);
    gfxPresentParams p = driverParams(gfxFmtX8R8G8B8);
    p.backBufferWidth = 320;
    p.backBufferHeight = 240;
    gfxDevice* device = nullptr;
    ASSERT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                   &p, &device),
              gfxOk)
        << gfxTestLastMessage();
    // Paints red, green, blue and white into the four quarters and presents. Since the quarters
    // differ, a mirrored or upside-down picture cannot pass.
    auto quadrants = [&](uint32_t w, uint32_t h) {
        const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        ASSERT_EQ(device->beginScene(), gfxOk);
        for (int i = 0; i < 4; ++i) {
            // The low bit of i picks the column and i / 2 the row. For i = 1 on a 320 x 240 frame
            // the rectangle is 160 to 320 across and 0 to 120 down.
            const gfxRect r{int32_t(i % 2 * w / 2), int32_t(i / 2 * h / 2),
                            int32_t((i % 2 + 1) * w / 2), int32_t((i / 2 + 1) * h / 2)};
            ASSERT_EQ(device->clear(1, &r, gfxClearTarget, colours[i], 1, 0), gfxOk);
        }
        ASSERT_EQ(device->endScene(), gfxOk);
        ASSERT_EQ(device->present(), gfxOk);
    };
    quadrants(320, 240);
    int32_t w, h;
    auto shown = gfxTestReadPresented(device, &w, &h);
    // What is read back has the size of the window, not of the frame: 320 x 240 is doubled in both
    // directions.
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // The four points are the centres of the window's quarters, far from the seams where scaling
    // may mix colours.
    EXPECT_EQ(shown[120 * 640 + 160] | 0xFF000000u, 0xFFFF0000u); // top left
    EXPECT_EQ(shown[120 * 640 + 480] | 0xFF000000u, 0xFF00FF00u); // top right
    EXPECT_EQ(shown[360 * 640 + 160] | 0xFF000000u, 0xFF0000FFu); // bottom left
    EXPECT_EQ(shown[360 * 640 + 480] | 0xFF000000u, 0xFFFFFFFFu); // bottom right

    // Frames with bars: a wide one (rows 160..319 of the window) and a tall one (columns
    // 260..379); the bars are black where the frames before showed colours. Points are (x, y)
    // in the window with the colour expected there.
    const struct {
        uint32_t width, height;
        struct {
            int32_t x, y;
            uint32_t colour;
        } points[4];
    } barred[] = {
        {400,
         100,
         {{320, 100, 0xFF000000u},
          {100, 200, 0xFFFF0000u},
          {540, 300, 0xFFFFFFFFu},
          {320, 400, 0xFF000000u}}},
        {100,
         400,
         {{100, 200, 0xFF000000u},
          {280, 100, 0xFFFF0000u},
          {360, 400, 0xFFFFFFFFu},
          {540, 300, 0xFF000000u}}},
    };
    for (const auto& frame : barred) {
        SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height));
        p.backBufferWidth = frame.width;
        p.backBufferHeight = frame.height;
        // The same device and window are kept and only the frame size changes, so whatever the
        // last picture left in the bars would show.
        ASSERT_EQ(device->reset(&p), gfxOk) << gfxTestLastMessage();
        quadrants(frame.width, frame.height);
        shown = gfxTestReadPresented(device, &w, &h);
        for (const auto& point : frame.points)
            EXPECT_EQ(shown[size_t(point.y) * 640 + size_t(point.x)] | 0xFF000000u, point.colour)
                << point.x << ", " << point.y;
    }
    EXPECT_EQ(gfxTestGetStats(device).glErrors, 0u);
    device->release();
    system->release();
    winDestroy(window);
    // The adapter list outlives this test, so the made-up one is replaced before the next test
    // runs.
    gfxTestSetAdapters({});
}

// A fitted headless window (see winFitHeadlessWindows) shows a multisampled frame pixel for
// pixel, the right way up, at the frame's size rather than the size the window was asked for.
TEST(Present, FittedWindowShowsTheFrameUnscaled) {
    ASSERT_TRUE(winInitVideo());
    // Switched on only around the creation of this window, so that windows made by later tests
    // keep the size they ask for.
    winFitHeadlessWindows(true);
    winHandle window = winCreate("fitted present test", 960, 720);
    winFitHeadlessWindows(false);
    ASSERT_NE(window, nullptr);
    gfxSystem* system = gfxCreateSystem(gfxSdkVersion);
    ASSERT_NE(system, nullptr);
    gfxPresentParams p = driverParams(gfxFmtX8R8G8B8);
    p.multiSampleType = 4;
    // Direct3D allows multisampling only together with the discard swap effect, so the flip
    // setting from driverParams has to go.
    p.swapEffect = gfxSwapDiscard;
    gfxDevice* device = nullptr;
    ASSERT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                   &p, &device),
              gfxOk)
        << gfxTestLastMessage();
    // Stripes one and two pixels wide, which a scaling would blend.
    ASSERT_EQ(device->beginScene(), gfxOk);
    ASSERT_EQ(device->clear(0, nullptr, gfxClearTarget, 0xFF102030u, 1, 0), gfxOk);
    for (int32_t x = 0; x < 640; x += 5) {
        // Tops, bottoms and widths vary from stripe to stripe, so a flipped or shifted picture
        // differs too. At x = 5 the stripe covers columns 5 and 6 and rows 80 to 329.
        const gfxRect r{x, x % 3 * 40, x + 1 + x % 2, 480 - x % 7 * 30};
        // Gives neighbouring stripes unlike colours; at x = 5 it is 0xFF031713. For large x the
        // product reaches into the top byte, but the OR keeps alpha at 0xFF.
        ASSERT_EQ(device->clear(1, &r, gfxClearTarget, 0xFF000000u | uint32_t(x * 40503), 1, 0),
                  gfxOk);
    }
    ASSERT_EQ(device->endScene(), gfxOk);
    ASSERT_EQ(device->present(), gfxOk);
    int32_t w = 0, h = 0;
    const auto shown = gfxTestReadPresented(device, &w, &h);
    // The window was asked for at 960 x 720, so this size shows that it took on the frame's.
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    gfxSurface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, &back), gfxOk);
    gfxLockedRect locked;
    ASSERT_EQ(back->lockRect(&locked, nullptr, gfxLockReadOnly), gfxOk);
    // Mismatches are counted and checked once after the loops, so a bad picture gives one message
    // and not one per pixel.
    int differing = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t frame;
            // Addresses the row by the surface's pitch, while the presented image is packed at w
            // pixels per row.
            std::memcpy(&frame, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4,
                        4);
            // Alpha is masked out on both sides, since only the colours shown are compared.
            differing += (shown[size_t(y) * w + x] | 0xFF000000u) != (frame | 0xFF000000u);
        }
    back->unlockRect();
    back->release();
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(gfxTestGetStats(device).glErrors, 0u);
    // Released in the same order as in the fixture: the device first, then the system, then the
    // window it drew to.
    device->release();
    system->release();
    winDestroy(window);
}

} // namespace
