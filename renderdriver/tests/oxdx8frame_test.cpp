// The frame: lost-device recovery, present modes, clearing; the display-mode change,
// antialiasing, a second open; and the context's small settings (engine flag, team palettes,
// gamma).
#include "dx8fixture.h"
#include "oxdx8viewport.h"
#include "oxdx8window.h"
#include "oxpalette.h"

#include <gtest/gtest.h>

namespace {

using dx8test::countCalls;
using dx8test::deviceRenderState;
using dx8test::DX8Context;

using DX8Frame = DX8Context;

// Between the frames the device is lost and the next two resets are made to fail, so a single
// beginFrame has to carry the recovery through to a usable scene.
TEST_F(DX8Frame, ALostDeviceHoldsTheFrameUntilAResetSucceeds) {
    auto* v = static_cast<oxCDX8Viewport*>(ctx->createViewport("camera"));
    ctx->selectViewport(v);
    ctx->beginFrame();
    // A buffer bound as the drawing source, as drawing leaves it.
    device->setStreamSource(0, ctx->deviceBuffers().vertices2d, 28);
    ctx->endFrame();
    gfxTestResetStats(device);

    gfxTestLoseDevice(device, 1);
    // Two refusals are queued: beginFrame must run into both, wait 500 twice and get through on
    // the third attempt, which gives failedResets 2 and resets 1.
    gfxTestFailResets(device, 2);
    ctx->beginFrame();
    const gfxDeviceStats s = gfxTestGetStats(device);
    EXPECT_EQ(s.failedResets, 2u);
    EXPECT_EQ(s.resets, 1u);
    EXPECT_EQ(dx8test::sleeps(), (std::vector<int>{500, 500}));
    EXPECT_EQ(device->testCooperativeLevel(), gfxOk);
    EXPECT_TRUE(ctx->areDeviceObjectsValid());
    EXPECT_TRUE(ctx->deviceBuffers().complete());
    EXPECT_TRUE(ctx->isInScene());
    // The frame is ready to draw: default states on the device, the viewport's projection back.
    EXPECT_EQ(deviceRenderState(device, gfxRsZFunc), uint32_t(gfxCmpLess));
    EXPECT_EQ(deviceRenderState(device, gfxRsCullMode), uint32_t(gfxCullNone));
    gfxMatrix m;
    device->getTransform(gfxTransformProjection, &m);
    // A perspective projection has 1 in this cell, where an identity matrix has 0. The check
    // therefore fails if the reset device is left without the viewport's matrix.
    EXPECT_FLOAT_EQ(m.m[2][3], 1.0f);
    ctx->endFrame();
}

// Each row gives mode, animator steps, expected clears and expected presents. Mode 3 appears twice
// because its present depends on the animator: with one step since the restart the frame is shown,
// with none it is cleared but not presented.
TEST_F(DX8Frame, PresentModesDecideWhatIsClearedAndPresented) {
    struct Case {
        int mode;
        int frameCount;
        uint32_t clears, presents;
    };
    const Case cases[] = {
        {0, 1, 1, 1}, {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 1, 1, 1}, {3, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The restart puts the animator back to its beginning, so steps taken by the previous row
        // cannot count towards this one.
        oxCAnimator::setTime(0.0f, true);
        for (int i = 0; i < c.frameCount; ++i)
            oxCAnimator::setTime(0.1f, false);
        ctx->setPresentMode(c.mode);
        gfxTestResetStats(device);
        ctx->beginFrame();
        ctx->endFrame();
        const gfxDeviceStats s = gfxTestGetStats(device);
        EXPECT_EQ(s.clears, c.clears);
        EXPECT_EQ(s.presents, c.presents);
        // The render and depth modes are the same after the frame in each row, also in mode 1,
        // which neither clears nor presents.
        EXPECT_EQ(ctx->getRenderMode(), 1);
        EXPECT_EQ(ctx->getDepthMode(), 3);
    }
}

TEST_F(DX8Frame, ModesThatSelectTheDefaultWindowSetItsScale) {
    ctx->setPresentMode(3);
    ctx->beginFrame();
    EXPECT_EQ(ctx->getCurrentWindow(), ctx->getDefaultWindow());
    EXPECT_EQ(ctx->getWindowWidth(), 640);
    EXPECT_FLOAT_EQ(ctx->getScaleX(), 1.0f);
    EXPECT_EQ(ctx->getTeamPalette(), -1);
    EXPECT_EQ(ctx->getFrameStatistics()[2], 0);
    ctx->endFrame();
}

// clear(false) wipes colour and depth, clear(true) depth alone. Both must put the caller's depth
// mode back afterwards: mode 6 is still reported, and the device still compares with greater.
TEST_F(DX8Frame, ClearUsesTheBackgroundColourAndKeepsTheDepthMode) {
    ctx->setBackgroundColour(oxCColour(10, 20, 30, 255));
    ctx->beginFrame();
    ctx->setDepthMode(6);
    // Logging starts after beginFrame, so the frame's own clear is not among the two records
    // expected below.
    logCalls();
    ctx->clear(false);
    ctx->clear(true);
    const auto log = calls();
    std::vector<gfxCallRecord> clears;
    for (const gfxCallRecord& r : log)
        if (r.kind == gfxCallClear)
            clears.push_back(r);
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].a, uint32_t(gfxClearTarget | gfxClearZBuffer));
    EXPECT_EQ(clears[0].b, oxCColour(10, 20, 30, 255).getARGB());
    EXPECT_EQ(clears[1].a, uint32_t(gfxClearZBuffer));
    EXPECT_EQ(ctx->getDepthMode(), 6);
    EXPECT_EQ(deviceRenderState(device, gfxRsZFunc), uint32_t(gfxCmpGreater));
    ctx->endFrame();
}

TEST_F(DX8Frame, AModeChangeResetsTheDeviceToTheRecordsChoice) {
    oxAdapterRecord* r = ctx->selectAdapter(0);
    r->modeIndex = 2; // 1024 x 768
    r->screenDepth = 32;
    r->mipMapping = 1;
    oxCWindow* panel = ctx->createWindow("panel");
    // Asked before the change on purpose: an answer remembered from the 16-bit screen would show
    // up in the X8R8G8B8 check after it.
    ctx->getScreenPixelFormat();
    gfxTestResetStats(device);
    ctx->changeMode();
    const gfxDeviceStats s = gfxTestGetStats(device);
    EXPECT_EQ(s.resets, 1u);
    EXPECT_EQ(s.presents, 4u); // every buffer of the chain cleared
    EXPECT_EQ(ctx->getScreenWidth(), 1024);
    EXPECT_EQ(ctx->getScreenHeight(), 768);
    EXPECT_EQ(ctx->getDefaultWindow()->getWidth(), 1024);
    EXPECT_EQ(ctx->deviceState().viewport.width, 1024u);
    EXPECT_TRUE(ctx->deviceState().mipMaps);
    EXPECT_EQ(ctx->getScreenPixelFormat(), OX_PIXEL_X8R8G8B8);
    EXPECT_EQ(ctx->findWindow("panel"), panel); // windows survive
    EXPECT_TRUE(ctx->areDeviceObjectsValid());
    EXPECT_EQ(ctx->getFiltering(), 1);

    // The same choice again: no reset.
    gfxTestResetStats(device);
    // changeMode compares the record with the mode in use. With nothing changed it must leave the
    // device alone, since a reset would mean making the device objects again.
    ctx->changeMode();
    EXPECT_EQ(gfxTestGetStats(device).resets, 0u);
    EXPECT_TRUE(ctx->areDeviceObjectsValid());

    ctx->beginFrame();
    ctx->endFrame();
}

// Mode 1 of the record is 800 wide. A reset cannot happen in an open scene, so changeMode has to
// close it, reset and open it again; the endFrame that follows then still finds its scene.
TEST_F(DX8Frame, AModeChangeInsideAFrameReopensTheScene) {
    oxAdapterRecord* r = ctx->selectAdapter(0);
    r->modeIndex = 1;
    ctx->beginFrame();
    ctx->changeMode();
    EXPECT_TRUE(ctx->isInScene());
    EXPECT_EQ(ctx->getScreenWidth(), 800);
    ctx->endFrame();
    EXPECT_FALSE(ctx->isInScene());
}

TEST_F(DX8Frame, AModeTheDeviceRefusesKeepsTheOldOne) {
    oxAdapterRecord* r = ctx->selectAdapter(0);
    r->addMode(1600, 1200, 16); // listed, but the adapter has no such mode
    // addMode appends, so the last index is the mode just added. After the refusal the device must
    // be working at 640 again, not left lost by the failed reset.
    r->modeIndex = int16_t(r->modes.count - 1);
    ctx->changeMode();
    EXPECT_EQ(ctx->getScreenWidth(), 640);
    EXPECT_EQ(device->testCooperativeLevel(), gfxOk);
    ctx->beginFrame();
    EXPECT_TRUE(ctx->isInScene());
    ctx->endFrame();
}

// The adapter's support and the user's choice are separate bytes. With support alone the request
// is ignored without a reset; once both are 1 it resets the device.
TEST_F(DX8Frame, AntialiasingNeedsBothRecordBytes) {
    oxAdapterRecord* r = ctx->selectAdapter(0);
    ASSERT_EQ(r->multisampleSupported, 1);
    gfxTestResetStats(device);
    ctx->setAntialiasing(true);
    EXPECT_EQ(gfxTestGetStats(device).resets, 0u);
    r->antialiasing = 1;
    ctx->setAntialiasing(true);
    EXPECT_EQ(gfxTestGetStats(device).resets, 1u);
    EXPECT_EQ(ctx->deviceState().presentParams.multiSampleType, 4u);
    // Direct3D allows multisampling only with the discard swap effect, so the two parameters have
    // to change together, and go back together when antialiasing is switched off.
    EXPECT_EQ(ctx->deviceState().presentParams.swapEffect, gfxSwapDiscard);
    EXPECT_TRUE(ctx->areDeviceObjectsValid());
    ctx->setAntialiasing(false);
    EXPECT_EQ(ctx->deviceState().presentParams.multiSampleType, 0u);
    EXPECT_EQ(ctx->deviceState().presentParams.swapEffect, gfxSwapFlip);
    ctx->beginFrame();
    ctx->endFrame();
}

// The device pointer stays the same, but settings made through the context do not survive: present
// mode 2 falls back to 0 and the selected viewport is dropped.
TEST_F(DX8Frame, ASecondOpenKeepsTheDeviceButPreparesTheContextAgain) {
    gfxDevice* before = ctx->device();
    ctx->setPresentMode(2);
    auto* v = ctx->createViewport("camera");
    ctx->selectViewport(v);
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    EXPECT_EQ(ctx->device(), before);
    EXPECT_EQ(ctx->getPresentMode(), 0);
    EXPECT_EQ(ctx->getViewport(-1), nullptr);
    EXPECT_TRUE(ctx->deviceBuffers().complete());
}

TEST_F(DX8Frame, CloseReleasesTheDeviceAndAnotherOpenMakesOne) {
    ctx->close();
    EXPECT_EQ(ctx->device(), nullptr);
    EXPECT_EQ(ctx->getDisplay(), nullptr);
    ctx->beginFrame(); // nothing to draw on: nothing happens
    EXPECT_FALSE(ctx->isInScene());
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    // The fixture's pointer still names the device that close released, so it has to be fetched
    // again before anything uses it.
    device = ctx->device();
    ctx->beginFrame();
    ctx->endFrame();
}

TEST_F(DX8Frame, OpenFailsWithoutAWindowAndTheContextStaysUsable) {
    // The failed open must leave no half-made device behind, or the good open after it would not
    // start from a clean state.
    ctx->close();
    EXPECT_FALSE(ctx->open(nullptr, 640, 480, 3, true, 640, 480));
    EXPECT_EQ(ctx->device(), nullptr);
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    device = ctx->device();
}

// Both calls return the value from before the call, so a caller can save the flag and restore it.
// Setting twice answers false, then true.
TEST_F(DX8Frame, TheEngineFlagAnswersItsOldValue) {
    EXPECT_FALSE(ctx->isEngineFlagSet());
    EXPECT_FALSE(ctx->setEngineFlag());
    EXPECT_TRUE(ctx->setEngineFlag());
    EXPECT_TRUE(ctx->isEngineFlagSet());
    EXPECT_TRUE(ctx->clearEngineFlag());
    EXPECT_FALSE(ctx->isEngineFlagSet());
    EXPECT_FALSE(ctx->clearEngineFlag());
}

TEST_F(DX8Frame, TeamPalettesKeepTheFirstEightColours) {
    // An index past the end is clamped to the last palette: with none stored the result is -1,
    // with two stored 5 becomes 1.
    ctx->setTeamPalette(5);
    EXPECT_EQ(ctx->getTeamPalette(), -1);
    oxCPalette p(16);
    for (int i = 0; i < 16; ++i)
        p.setColour(i, oxCColour(i, 2 * i, 3 * i, 200 + i));
    ctx->addTeamPalette(&p);
    ctx->addTeamPalette(&p);
    // A null palette is ignored, which is why the count stays at 2 after three calls.
    ctx->addTeamPalette(nullptr);
    EXPECT_EQ(ctx->getTeamPaletteCount(), 2);
    ctx->setRenderMode(2);
    ctx->setTeamPalette(5);
    EXPECT_EQ(ctx->getTeamPalette(), 1);
    EXPECT_TRUE(ctx->isStatePending());
    const oxDX8TeamPalette* t = ctx->getTeamPaletteTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->entries[7].red, 7);
    EXPECT_EQ(t->entries[7].green, 14);
    EXPECT_EQ(t->entries[7].blue, 21);
    // The flags byte carries the colour's alpha: entry 7 was given 200 + 7 = 207.
    EXPECT_EQ(t->entries[7].flags, 207);
    ctx->clearTeamPalettes();
    EXPECT_EQ(ctx->getTeamPaletteCount(), 0);
    EXPECT_EQ(ctx->getTeamPaletteTable(), nullptr);
}

// An entry is index times factor times 256, capped at 65535. With factor 2, entry 64 gives 32768,
// while entry 128 would give 65536 and is capped.
TEST_F(DX8Frame, GammaRampsGrowByTheFactorAndSaturate) {
    ctx->setGamma(1.0f);
    gfxGammaRamp ramp;
    device->getGammaRamp(&ramp);
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.green[100], 100 * 256);
    EXPECT_EQ(ramp.blue[255], 255 * 256);
    ctx->setGamma(2.0f);
    device->getGammaRamp(&ramp);
    EXPECT_EQ(ramp.red[64], 128 * 256);
    EXPECT_EQ(ramp.red[128], 65535);
    EXPECT_EQ(ramp.red[255], 65535);
    ctx->setGamma(0.5f);
    device->getGammaRamp(&ramp);
    // 3 * 0.5 * 256 = 384. The half step survives because the scaling is not rounded to whole
    // multiples of 256 first.
    EXPECT_EQ(ramp.red[3], 384);
}

} // namespace
