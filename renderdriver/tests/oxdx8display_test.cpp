// Adapter probing into records, the device that open makes, the texture-format table, the
// present parameters of a mode change and presentation.
#include "dx8fixture.h"
#include "oxdx8display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using dx8test::DX8Context;

// The third field is 60 in each mode built here, so the modes of a test's list differ only in size
// and format.
gfxDisplayMode mode(uint32_t w, uint32_t h, gfxFormat f) {
    return gfxDisplayMode{w, h, 60, f};
}

// Flattens a record's modes to {width, height, bits} so that one EXPECT_EQ checks contents and
// order together. Bits stand in for the format, so R5G6B5 and X1R5G5B5 both come out as 16.
std::vector<std::array<int, 3>> modesOf(const oxAdapterRecord& r) {
    std::vector<std::array<int, 3>> out;
    for (int i = 0; i < r.modes.count; ++i)
        out.push_back({r.modes[i].width, r.modes[i].height, r.modes[i].bitsPerPixel});
    return out;
}

// Records are probed when the context is built; no device is needed.
class DX8Probe : public testing::Test {
  protected:
    // The adapter list is set by a free function and outlives the context, which is local to each
    // test body, so it is emptied here lest the next test probe these adapters.
    void TearDown() override { gfxTestSetAdapters({}); }
};

TEST_F(DX8Probe, TheModeListKeepsOne43ModePerSizeOfAtLeast640x480With640x480First) {
    gfxTestAdapter a = dx8test::defaultAdapter();
    a.modes = {mode(512, 384, gfxFmtR5G6B5),   mode(640, 400, gfxFmtR5G6B5),
               mode(800, 600, gfxFmtX8R8G8B8), mode(800, 600, gfxFmtR5G6B5),
               mode(1280, 1024, gfxFmtR5G6B5), mode(640, 480, gfxFmtX8R8G8B8),
               mode(1024, 768, gfxFmtR5G6B5),  mode(1600, 1200, gfxFmtA8R8G8B8),
               mode(1152, 864, gfxFmtX1R5G5B5)};
    gfxTestSetAdapters({a});
    oxCDX8RenderContext ctx;
    oxAdapterRecord* r = ctx.selectAdapter(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->probed, 1);
    EXPECT_STREQ(r->description, "Driver test adapter");
    // Of the nine modes, 512 x 384 and 640 x 400 are too small and 1280 x 1024 is 5:4. The first
    // 800 x 600 listed, in 32 bits, wins over the 16-bit one after it. 640 x 480 comes sixth in
    // the adapter's list but first here, and at 16 bits although the adapter lists it in X8R8G8B8.
    // 1600 x 1200 in A8R8G8B8 is left out although it is 4:3.
    const std::vector<std::array<int, 3>> expected = {
        {640, 480, 16}, {800, 600, 32}, {1024, 768, 16}, {1152, 864, 16}};
    EXPECT_EQ(modesOf(*r), expected);
    EXPECT_EQ(r->screen32Supported, 1);
    EXPECT_EQ(r->multisampleSupported, 1);
    EXPECT_EQ(r->mipMapsSupported, 1);
    EXPECT_EQ(r->spareFlag, 0);
}

TEST_F(DX8Probe, AdaptersThatCannotBeReadOrRun16BitsStayUnprobed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each one
        // spoils a single property of a fresh default adapter, so a failure points to that
        // property.
        void (*spoil)(gfxTestAdapter&);
    };
    const Case cases[] = {
        {"identifier fails", [](gfxTestAdapter& a) { a.identifierFails = true; }},
        {"modes fail", [](gfxTestAdapter& a) { a.modeEnumerationFails = true; }},
        {"no 16-bit full screen",
         [](gfxTestAdapter& a) { a.fullScreenFormats = {gfxFmtX8R8G8B8}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gfxTestAdapter bad = dx8test::defaultAdapter();
        c.spoil(bad);
        // The sound adapter comes first, which shows that a failed probe of the second leaves the
        // first one's record intact.
        gfxTestSetAdapters({dx8test::defaultAdapter(), bad});
        oxCDX8RenderContext ctx;
        // An adapter that fails its probe still counts and still has a record to select; only
        // probed tells the two apart.
        EXPECT_EQ(ctx.getNumAdapters(), 2);
        EXPECT_EQ(ctx.selectAdapter(0)->probed, 1);
        EXPECT_EQ(ctx.selectAdapter(1)->probed, 0);
    }
}

TEST_F(DX8Probe, CapabilitiesTheAdapterLacksAreNotClaimed) {
    gfxTestAdapter a = dx8test::defaultAdapter();
    // With X1R5G5B5 as the only full-screen format there is no 32-bit screen, and format16 has to
    // follow the adapter instead of being R5G6B5.
    a.fullScreenFormats = {gfxFmtX1R5G5B5};
    a.modes = {mode(640, 480, gfxFmtX1R5G5B5)};
    a.multisample4 = false;
    // Replaces the whole set of texture capabilities, so the mip-map capability goes because it is
    // not named.
    a.caps.textureCaps = gfxTexCapAlpha;
    gfxTestSetAdapters({a});
    oxCDX8RenderContext ctx;
    const oxAdapterRecord* r = ctx.selectAdapter(0);
    EXPECT_EQ(r->probed, 1);
    EXPECT_EQ(r->screen32Supported, 0);
    EXPECT_EQ(r->multisampleSupported, 0);
    EXPECT_EQ(r->mipMapsSupported, 0);
    EXPECT_EQ(ctx.deviceState().format16, gfxFmtX1R5G5B5);
}

TEST_F(DX8Probe, OnlySixAdaptersHaveRecords) {
    gfxTestSetAdapters(std::vector<gfxTestAdapter>(7, dx8test::defaultAdapter()));
    oxCDX8RenderContext ctx;
    // The count is of the adapters that have a record, every one of which can be selected.
    EXPECT_EQ(ctx.getNumAdapters(), 6);
    EXPECT_EQ(ctx.selectAdapter(5)->probed, 1);
    // Indices the driver has no record for are refused rather than read past the table.
    EXPECT_EQ(ctx.selectAdapter(6), nullptr);
    EXPECT_EQ(ctx.selectAdapter(-1), nullptr);
    // The two refused calls above leave the selection where the last successful one put it, at 5.
    EXPECT_EQ(ctx.getSelectedAdapter(), 5);
    EXPECT_STREQ(ctx.getAdapterDescription(6), "");
}

// What a caller such as the set-up program does: select every adapter below the count.
TEST_F(DX8Probe, EveryAdapterBelowTheCountCanBeSelectedAndNoOther) {
    // Counts of 1 and 2 leave indices below six that must be refused; 6 fills the table exactly,
    // and 8 goes past it, where min(8, 6) gives 6.
    for (size_t n : {1u, 2u, 6u, 8u}) {
        SCOPED_TRACE(n);
        gfxTestSetAdapters(std::vector<gfxTestAdapter>(n, dx8test::defaultAdapter()));
        oxCDX8RenderContext ctx;
        const int count = ctx.getNumAdapters();
        EXPECT_EQ(count, int(std::min<size_t>(n, 6)));
        for (int i = 0; i < 6; ++i) {
            oxAdapterRecord* r = ctx.selectAdapter(i);
            EXPECT_EQ(r != nullptr, i < count) << i;
            if (r)
                EXPECT_STREQ(ctx.getAdapterDescription(i), "Driver test adapter");
            else
                EXPECT_STREQ(ctx.getAdapterDescription(i), "");
        }
    }
}

TEST_F(DX8Context, OpenMakesA640x480DeviceIn16BitsWhateverTheRecordSays) {
    // The record asks for 1024 x 768 in 32 bits; only a mode change would apply that.
    oxAdapterRecord* r = ctx->selectAdapter(0);
    // This is the context's own record, not a copy, so the values would be there for open to pick
    // up if it read them.
    r->modeIndex = 2;
    r->screenDepth = 32;
    ctx->close();
    ASSERT_TRUE(ctx->open(window, 1024, 768, 3, true, 640, 480));
    // The fixture's device pointer dates from before the close, so it is fetched again after
    // reopening.
    device = ctx->device();
    const gfxPresentParams& p = ctx->deviceState().presentParams;
    EXPECT_EQ(p.backBufferWidth, 640u);
    EXPECT_EQ(p.backBufferHeight, 480u);
    EXPECT_EQ(p.backBufferFormat, gfxFmtR5G6B5);
    EXPECT_EQ(p.windowed, 0);
    EXPECT_EQ(p.swapEffect, gfxSwapFlip);
    EXPECT_EQ(p.enableAutoDepthStencil, 1);
    EXPECT_EQ(p.autoDepthStencilFormat, gfxFmtD16);
    EXPECT_EQ(ctx->getScreenWidth(), 640);
    EXPECT_EQ(ctx->getScreenHeight(), 480);
    EXPECT_TRUE(ctx->isFullscreen());
    EXPECT_EQ(ctx->getScreenPixelFormat(), OX_PIXEL_R5G6B5);
    EXPECT_EQ(ctx->getMaxTextureSize(), 2048);
}

class DX8NoAlphaTextures : public DX8Context {
  protected:
    std::vector<gfxTestAdapter> adapters() override {
        gfxTestAdapter a = dx8test::defaultAdapter();
        // The order differs on purpose from the one expected below: the table follows the driver's
        // probing order, with X8R8G8B8 first, not the order in which the adapter lists its
        // formats.
        a.textureFormats = {gfxFmtR5G6B5, gfxFmtX8R8G8B8, gfxFmtX1R5G5B5};
        return {a};
    }
};

TEST_F(DX8NoAlphaTextures, TheTextureFormatTableListsWhatTheAdapterTakesInProbeOrder) {
    const oxDX8DeviceState& s = ctx->deviceState();
    ASSERT_EQ(s.textureFormatCount, 3);
    EXPECT_EQ(s.textureFormats[0].engineFormat, OX_PIXEL_X8R8G8B8);
    EXPECT_EQ(s.textureFormats[0].deviceFormat, gfxFmtX8R8G8B8);
    EXPECT_EQ(s.textureFormats[1].engineFormat, OX_PIXEL_X1R5G5B5);
    EXPECT_EQ(s.textureFormats[2].engineFormat, OX_PIXEL_R5G6B5);
    // A format that is missing from the table maps to gfxFmtUnknown, so a caller has to check the
    // result before creating a texture with it.
    EXPECT_EQ(s.deviceFormatOf(OX_PIXEL_A8R8G8B8), gfxFmtUnknown);
}

class DX8SoftwareOnly : public DX8Context {
  protected:
    std::vector<gfxTestAdapter> adapters() override {
        gfxTestAdapter a = dx8test::defaultAdapter();
        a.vertexProcessing = gfxCreateSoftwareVertexProcessing;
        return {a};
    }
};

TEST_F(DX8SoftwareOnly, ADeviceWithoutHardwareProcessingGetsTheProcessedVertexBuffer) {
    EXPECT_FALSE(ctx->deviceState().hardwareVertexProcessing);
    const oxDX8DeviceBuffers& b = ctx->deviceBuffers();
    EXPECT_TRUE(b.complete());
    // This buffer exists only without hardware processing; on the default adapter the same pointer
    // is null while complete() is still true.
    ASSERT_NE(b.processed, nullptr);
    gfxBufferDesc d;
    b.vertices3d->getDesc(&d);
    EXPECT_TRUE(d.usage & gfxUsageSoftwareProcessing);
}

TEST_F(DX8Context, DeviceBuffersHaveTheirSizesAndTheQuadIndices) {
    const oxDX8DeviceBuffers& b = ctx->deviceBuffers();
    ASSERT_TRUE(b.complete());
    EXPECT_EQ(b.processed, nullptr);
    struct Case {
        const char* what;
        gfxVertexBuffer* buffer;
        uint32_t size;
        gfxPool pool;
    };
    const Case vertexCases[] = {
        {"3-D", b.vertices3d, 589824, gfxPoolDefault},
        {"2-D", b.vertices2d, 28672, gfxPoolDefault},
        {"points", b.points, 28672, gfxPoolDefault},
        {"particles", b.particleVertices, 147456, gfxPoolDefault},
    };
    for (const Case& c : vertexCases) {
        SCOPED_TRACE(c.what);
        gfxBufferDesc d;
        ASSERT_EQ(c.buffer->getDesc(&d), gfxOk);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.pool, c.pool);
        EXPECT_TRUE(d.usage & gfxUsageDynamic);
    }
    gfxBufferDesc d;
    b.fanIndices->getDesc(&d);
    // At 2 bytes an index this is room for 16384 indices.
    EXPECT_EQ(d.size, 32768u);
    EXPECT_EQ(d.format, gfxFmtIndex16);

    // The quads' indices: 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3, for all 1024 particle quads.
    uint8_t* bytes = nullptr;
    // Offset 0 and size 0 lock the whole buffer, which the reads up to index 6143 below rely on.
    ASSERT_EQ(b.particleIndices->lock(0, 0, &bytes, gfxLockReadOnly), gfxOk);
    const auto* index = reinterpret_cast<const uint16_t*>(bytes);
    // The last quad is q = 1023, so its first corner is 4 x 1023 = 4092 and its six indices start
    // at 6 x 1023 = 6138.
    const uint16_t last[6] = {4092, 4093, 4094, 4092, 4094, 4095};
    // Indices 6 to 11 belong to quad 1, which runs from its first corner, 4, to its last, 7.
    EXPECT_EQ(index[6], 4);
    EXPECT_EQ(index[11], 7);
    EXPECT_TRUE(std::equal(last, last + 6, index + 6 * 1023));
    b.particleIndices->unlock();
}

TEST_F(DX8Context, ModeParametersFollowTheRecord) {
    oxCDX8Display* display = ctx->getDisplay();
    // A copy, so the edits below leave the context's record alone; modeParams works from the
    // record it is given.
    oxAdapterRecord r = *ctx->selectAdapter(0);
    r.modeIndex = 1;
    r.screenDepth = 32;
    r.waitForRetrace = 0;
    r.antialiasing = 1; // with multisampleSupported: 4 samples
    gfxPresentParams p = display->modeParams(r);
    EXPECT_EQ(p.backBufferWidth, 800u);
    EXPECT_EQ(p.backBufferHeight, 600u);
    EXPECT_EQ(p.backBufferFormat, gfxFmtX8R8G8B8);
    EXPECT_EQ(p.presentationInterval, gfxIntervalImmediate);
    EXPECT_EQ(p.multiSampleType, 4u);
    // Direct3D allows multisampling only with the discard swap effect, so the effect has to change
    // together with the sample count.
    EXPECT_EQ(p.swapEffect, gfxSwapDiscard);
    EXPECT_EQ(p.deviceWindow, window);

    // Antialiasing alone changes nothing; a mode index outside the list takes the first mode.
    r.multisampleSupported = 0;
    r.screenDepth = 16;
    r.modeIndex = 99;
    p = display->modeParams(r);
    EXPECT_EQ(p.multiSampleType, 0u);
    EXPECT_EQ(p.swapEffect, gfxSwapFlip);
    EXPECT_EQ(p.backBufferFormat, gfxFmtR5G6B5);
    // Index 99 falls back to mode 0, the 640 x 480 that probing puts first.
    EXPECT_EQ(p.backBufferWidth, 640u);
}

TEST_F(DX8Context, PresentingConfinesThePointerToTheFrameInsetByOnePixel) {
    oxCAnimator::setTime(0.1f, false);
    ctx->beginFrame();
    ctx->endFrame();
    // Exactly one present for the begin and end pair, so beginning a frame does not present by
    // itself.
    EXPECT_EQ(gfxTestGetStats(device).presents, 1u);
    winRect clip;
    ASSERT_TRUE(winGetCursorClip(window, &clip));
    // For the 640 x 480 frame the left and top edges move in from 0 to 1, the right from 640 to
    // 639 and the bottom from 480 to 479.
    EXPECT_EQ(clip, (winRect{1, 1, 639, 479}));
}

} // namespace
