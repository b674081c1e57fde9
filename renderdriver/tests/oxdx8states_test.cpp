// The render-state and texture-stage caches, render modes, depth modes, filtering, fog, line
// mode and the state stack, seen from the device (its call log and its states).
#include "dx8fixture.h"
#include "oxdx8viewport.h"
#include "oxdx8window.h"

#include <gtest/gtest.h>

namespace {

using dx8test::countCalls;
using dx8test::deviceRenderState;
using dx8test::deviceStageState;
using dx8test::DX8Context;
using dx8test::renderStateCalls;

using DX8States = DX8Context;

// The cache compares each value with the last one it sent, so three equal calls leave one device
// call in the log. Restoring the device objects makes it forget what it sent, and the same value
// then goes out once more.
TEST_F(DX8States, ARepeatedValueReachesTheDeviceOnceAndAgainAfterDeviceObjectsAreRestored) {
    logCalls();
    ctx->setCachedRenderState(gfxRsAmbient, 0x00406080);
    ctx->setCachedRenderState(gfxRsAmbient, 0x00406080);
    ctx->setCachedRenderState(gfxRsAmbient, 0x00406080);
    EXPECT_EQ(renderStateCalls(calls()).size(), 1u);

    // The log is cleared after the restore, so whatever the restore itself sends stays out of the
    // count below.
    ctx->restoreDeviceObjects();
    gfxTestClearCallLog(device);
    ctx->setCachedRenderState(gfxRsAmbient, 0x00406080);
    ctx->setCachedRenderState(gfxRsAmbient, 0x00406080);
    const auto sent = renderStateCalls(calls());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(uint32_t(gfxRsAmbient), 0x00406080u));
}

// Every 32-bit value is one some state takes: all bits set (white ambient, white fog, a full
// texture factor) must still reach a device that was reset and holds another value.
TEST_F(DX8States, AllBitsSetIsAValueLikeAnyOther) {
    const gfxRenderState states[] = {gfxRsAmbient, gfxRsFogColour, gfxRsTextureFactor};
    for (gfxRenderState s : states) {
        SCOPED_TRACE(s);
        // This first call puts the all-ones value in the cache. If it outlived the reset there, or
        // if all ones stood for "nothing cached", the later call would be wrongly dropped or
        // repeated.
        ctx->setCachedRenderState(s, 0xFFFFFFFFu);
        gfxTestLoseDevice(device, 0);
        ctx->beginFrame(); // reset, device objects restored
        ctx->endFrame();
        // Written straight to the device, so the cache does not learn of it. The device now
        // differs from the value about to be set, and only a real send can make the check below
        // pass.
        device->setRenderState(s, 0); // what the device holds now (ambient and fog start at 0)
        logCalls();
        ctx->setCachedRenderState(s, 0xFFFFFFFFu);
        EXPECT_EQ(deviceRenderState(device, s), 0xFFFFFFFFu);
        ctx->setCachedRenderState(s, 0xFFFFFFFFu);
        // Two equal calls since the log began, one send: the first reached the device and the
        // second was answered by the cache.
        EXPECT_EQ(renderStateCalls(calls()).size(), 1u);
        uint32_t cached = 0;
        ASSERT_TRUE(ctx->stateCache().renderState(s, &cached));
        EXPECT_EQ(cached, 0xFFFFFFFFu);
    }
}

// Four calls name three different pairs of stage and type, since (1, mag) comes twice, so three
// reach the device. A cache keyed by type alone would drop the call for stage 2.
TEST_F(DX8States, TextureStageCacheIsKeptPerStageModuloEightAndType) {
    logCalls();
    ctx->setCachedTextureStageState(1, gfxTssMagFilter, gfxTexfLinear);
    ctx->setCachedTextureStageState(1, gfxTssMagFilter, gfxTexfLinear);
    ctx->setCachedTextureStageState(1, gfxTssMinFilter, gfxTexfLinear);
    ctx->setCachedTextureStageState(2, gfxTssMagFilter, gfxTexfLinear);
    EXPECT_EQ(countCalls(calls(), gfxCallTextureStageState), 3u);
    EXPECT_EQ(deviceStageState(device, 2, gfxTssMagFilter), uint32_t(gfxTexfLinear));
    EXPECT_EQ(deviceStageState(device, 0, gfxTssMagFilter), uint32_t(gfxTexfLinear)); // filtering 1
    // Stage 3 was given no filter here and still has point sampling, so the values set for stages
    // 1 and 2 did not spill over.
    EXPECT_EQ(deviceStageState(device, 3, gfxTssMagFilter), uint32_t(gfxTexfPoint));
}

TEST_F(DX8States, DepthModesSetTheDepthStates) {
    struct Case {
        int mode;
        uint32_t test, func, write;
    };
    // func 0: unchanged from the mode before (always, set by mode 3 first).
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 1, gfxCmpLessEqual, 0},
        {2, 1, gfxCmpGreater, 0},
        {3, 1, gfxCmpAlways, 1},
        {4, 1, gfxCmpLessEqual, 1},
        {5, 1, gfxCmpLess, 1},
        {6, 1, gfxCmpGreater, 1},
        {7, 1, gfxCmpGreaterEqual, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Mode 3 first gives each case the same known start: test on, compare always, write on. A
        // mode that turns writing off, or leaves the compare function alone, then shows it.
        ctx->setDepthMode(3);
        ctx->setDepthMode(c.mode);
        EXPECT_EQ(ctx->getDepthMode(), c.mode);
        EXPECT_EQ(deviceRenderState(device, gfxRsZEnable), c.test);
        // A func of 0 in the table means the function left by mode 3. Mode 0, for example, expects
        // test 0, compare still always, and write 0.
        EXPECT_EQ(deviceRenderState(device, gfxRsZFunc), c.func ? c.func : uint32_t(gfxCmpAlways));
        EXPECT_EQ(deviceRenderState(device, gfxRsZWriteEnable), c.write);
    }
}

TEST_F(DX8States, DepthMode8TakesThePartnerOfTheModeInForce) {
    // Partners swap less-equal with greater and keep the write setting: 1 and 2 do not write
    // depth, 4 and 6 do.
    const std::pair<int, int> partners[] = {{1, 2}, {2, 1}, {4, 6}, {6, 4}};
    for (auto [from, to] : partners) {
        ctx->setDepthMode(from);
        ctx->setDepthMode(8);
        EXPECT_EQ(ctx->getDepthMode(), to) << "from " << from;
    }
    // Mode 5 is not among the pairs. Mode 8 is then stored as its own number and sends nothing, so
    // the device keeps the states of mode 5.
    ctx->setDepthMode(5);
    logCalls();
    ctx->setDepthMode(8);
    EXPECT_EQ(ctx->getDepthMode(), 8);
    EXPECT_TRUE(calls().empty());
}

TEST_F(DX8States, DepthMode1MakesTheCurrentWindowClampedToTheScreenTheViewport) {
    // The window spans x from -20 to 180 and y from 400 to 600. Cut to a screen 480 high, that
    // leaves x 0 to 180 and y 400 to 480, hence a viewport of 180 by 80 at (0, 400).
    oxCWindow* w = ctx->createWindow("panel");
    w->setPosition(-20, 400, false);
    w->setSize(200, 200, false);
    ctx->selectWindow(w);
    ctx->setDepthMode(1);
    gfxViewport v;
    ASSERT_EQ(device->getViewport(&v), gfxOk);
    EXPECT_EQ(v, (gfxViewport{0, 400, 180, 80, 0.0f, 1.0f}));
}

TEST_F(DX8States, Mode2AppliesThe2DStatesOnceUntilSomethingChanges) {
    // Mode 1 marks states as pending, so the switch to mode 2 has something to apply.
    ctx->setRenderMode(1);
    ctx->setRenderMode(2);
    EXPECT_EQ(ctx->getRenderMode(), 2);
    EXPECT_FALSE(ctx->isStatePending());
    EXPECT_EQ(deviceRenderState(device, gfxRsAlphaTestEnable), 1u);
    EXPECT_EQ(deviceRenderState(device, gfxRsAlphaFunc), uint32_t(gfxCmpGreaterEqual));
    EXPECT_EQ(deviceRenderState(device, gfxRsDestBlend), uint32_t(gfxBlendInvSrcAlpha));
    EXPECT_EQ(deviceRenderState(device, gfxRsClipping), 0u);
    EXPECT_EQ(deviceStageState(device, 0, gfxTssColourArg2), uint32_t(gfxTaDiffuse));
    // Unit scale: point sampling.
    EXPECT_EQ(ctx->getFiltering(), 0);

    // A state changed behind the cache's back shows whether the set is applied again.
    device->setRenderState(gfxRsAlphaTestEnable, 0);
    // Nothing is pending and the mode is the same, so the set is skipped and the 0 written
    // directly to the device survives.
    ctx->setRenderMode(2);
    EXPECT_EQ(deviceRenderState(device, gfxRsAlphaTestEnable), 0u);

    // Setting the colour already in force leaves nothing pending either.
    ctx->setColour(ctx->getColour());
    EXPECT_FALSE(ctx->isStatePending());
    // A different colour marks the states as pending, which makes the next call for mode 2 apply
    // its set again and clear the mark.
    ctx->setColour(oxCColour(10, 20, 30, 255));
    EXPECT_TRUE(ctx->isStatePending());
    logCalls();
    ctx->setRenderMode(2);
    EXPECT_FALSE(calls().empty());
    EXPECT_FALSE(ctx->isStatePending());
}

TEST_F(DX8States, FlatModesSelectTheDiffuseColourAndTakeTheDrawingColour) {
    ctx->setColour(oxCColour(1, 2, 3, 4));
    ctx->setRenderMode(3);
    EXPECT_EQ(deviceStageState(device, 0, gfxTssColourOp), uint32_t(gfxTopSelectArg1));
    EXPECT_EQ(deviceStageState(device, 0, gfxTssColourArg1), uint32_t(gfxTaDiffuse));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ctx->getScratchVertices()[i].colour, oxCColour(1, 2, 3, 4).getARGB());
    // Mode 1 only marks the 3-D states as pending.
    logCalls();
    ctx->setRenderMode(1);
    EXPECT_TRUE(ctx->isStatePending());
    EXPECT_TRUE(calls().empty());
}

TEST_F(DX8States, FilteringIsSentOnlyWhenItChanges) {
    // The context starts with filtering 1, so asking for 1 again must cost no device call.
    EXPECT_EQ(ctx->getFiltering(), 1);
    logCalls();
    ctx->setFiltering(1);
    EXPECT_TRUE(calls().empty());
    ctx->setFiltering(0);
    EXPECT_EQ(deviceStageState(device, 0, gfxTssMagFilter), uint32_t(gfxTexfPoint));
    EXPECT_EQ(deviceStageState(device, 0, gfxTssMinFilter), uint32_t(gfxTexfPoint));
}

TEST_F(DX8States, AfterALostDeviceTheFiltersAreAppliedAgain) {
    ASSERT_EQ(ctx->getFiltering(), 1);
    gfxTestLoseDevice(device, 0);
    ctx->beginFrame();
    // The reset put the device's filters back to point sampling; the context must not believe
    // they are still linear.
    EXPECT_EQ(ctx->getFiltering(), 1);
    // The context reports 1 before and after the loss, so its own answer proves nothing; only the
    // device's state shows that the filter was sent again.
    EXPECT_EQ(deviceStageState(device, 0, gfxTssMagFilter), uint32_t(gfxTexfLinear));
    ctx->endFrame();
}

// An adapter that differs from the default one in a single capability bit, table fog, so any
// change in behaviour comes from that bit.
class DX8NoTableFog : public DX8Context {
  protected:
    std::vector<gfxTestAdapter> adapters() override {
        gfxTestAdapter a = dx8test::defaultAdapter();
        a.caps.rasterCaps &= ~uint32_t(gfxRasterFogTable);
        return {a};
    }
};

TEST_F(DX8NoTableFog, FogChangesNothingWithoutTableFog) {
    oxFogSettings fog;
    fog.mode = OX_FOG_ON;
    const int before = ctx->getFogMode();
    logCalls();
    ctx->setFog(&fog);
    EXPECT_EQ(ctx->getFogMode(), before);
    EXPECT_TRUE(calls().empty());
}

TEST_F(DX8States, FogSetsTheTableFogStates) {
    oxFogSettings fog;
    fog.mode = OX_FOG_ON;
    fog.colour = oxCColour(0xFFFFFFFFu);
    fog.density = 0.5f;
    fog.nearDistance = 10.0f;
    fog.farDistance = 250.0f;
    ctx->setRenderMode(2); // clears the pending flag
    ctx->setFog(&fog);
    EXPECT_EQ(ctx->getFogMode(), 1);
    EXPECT_TRUE(ctx->isStatePending());
    EXPECT_EQ(deviceRenderState(device, gfxRsFogTableMode), uint32_t(gfxFogLinear));
    // Render states carry 32-bit integers, so distances and density travel as the raw bits of the
    // float: 10.0f is sent as 0x41200000, not as 10.
    EXPECT_EQ(deviceRenderState(device, gfxRsFogStart), gfxFloatBits(10.0f));
    EXPECT_EQ(deviceRenderState(device, gfxRsFogEnd), gfxFloatBits(250.0f));
    EXPECT_EQ(deviceRenderState(device, gfxRsFogDensity), gfxFloatBits(0.5f));
    EXPECT_EQ(deviceRenderState(device, gfxRsFogColour), 0xFFFFFFFFu);
}

TEST_F(DX8States, LineMode0SetsTheAdditiveStatesAndOtherModesAreOnlyStored) {
    logCalls();
    ctx->setLineMode(5);
    EXPECT_EQ(ctx->getLineMode(), 5);
    EXPECT_TRUE(calls().empty());
    ctx->setLineMode(0);
    EXPECT_EQ(ctx->getLineMode(), 0);
    EXPECT_EQ(deviceRenderState(device, gfxRsDestBlend), uint32_t(gfxBlendOne));
    EXPECT_EQ(deviceStageState(device, 1, gfxTssColourOp), uint32_t(gfxTopDisable));
    EXPECT_EQ(deviceStageState(device, 0, gfxTssAddressU), uint32_t(gfxTaddressWrap));
    // Restoring the device objects also puts the line mode back to 2, so a mode chosen earlier
    // does not outlast it.
    ctx->restoreDeviceObjects();
    EXPECT_EQ(ctx->getLineMode(), 2);
}

TEST_F(DX8States, ClippingAndDepthBiasGoThroughTheCache) {
    oxCViewport* v = ctx->createViewport("camera");
    // The clip mask is kept by the selected viewport, while the on/off value is read from the
    // context, so a viewport is selected before clipping is set.
    ctx->selectViewport(v);
    ctx->setClipping(0, 7);
    EXPECT_EQ(ctx->getClipping(), 0);
    EXPECT_EQ(static_cast<oxCDX8Viewport*>(v)->getClipMask(), 7u);
    EXPECT_EQ(deviceRenderState(device, gfxRsClipping), 0u);
    ctx->resetDepthBias();
    // The cache still holds the 0 sent by the reset above and would skip another. The restore
    // makes it forget, so the second reset can replace this 5.
    device->setRenderState(gfxRsZBias, 5);
    ctx->restoreDeviceObjects();
    ctx->resetDepthBias();
    EXPECT_EQ(deviceRenderState(device, gfxRsZBias), 0u);
}

TEST_F(DX8States, A101stPushReportsOneOverflowAndAnEmptyPopAnUnderflow) {
    // The stack holds 100 entries. The last push is refused with one report, and the depth stays
    // at 100.
    for (int i = 0; i < 101; ++i)
        ctx->pushState(0);
    EXPECT_EQ(ctx->getStateDepth(), 100);
    EXPECT_EQ(dx8test::reported(), std::vector<std::string>{"State stack overflow!!"});
    // Emptying the stack first makes the next pop the one that finds nothing; the depth then stays
    // at 0 instead of going negative.
    ctx->resetStateStack();
    dx8test::reported().clear();
    ctx->popState();
    EXPECT_EQ(ctx->getStateDepth(), 0);
    EXPECT_EQ(dx8test::reported(), std::vector<std::string>{"State stack underflow!!"});
    // Without a callback nothing is reported, and nothing breaks.
    ctx->setErrorCallback(nullptr);
    ctx->popState();
    // The one entry is the underflow reported earlier; the pop without a callback added none.
    EXPECT_EQ(dx8test::reported().size(), 1u);
}

TEST_F(DX8States, PushAndPopRestoreTheWorldMatrixAndClipping) {
    oxCViewport* v = ctx->createViewport("camera");
    ctx->selectViewport(v);
    oxCMatrix4d a;
    a.translation(oxCVector3d(1, 2, 3));
    v->setWorldMatrix(a);
    ctx->setClipping(1, 255);
    // Both parts are saved here, then changed below, so the pop has to bring back matrix, clipping
    // value and clip mask together.
    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    oxCMatrix4d b;
    b.rotationY(40);
    v->multiplyWorldMatrix(b);
    ctx->setClipping(0, 3);
    ctx->popState();
    EXPECT_EQ(*v->getWorldMatrix(), a);
    EXPECT_EQ(ctx->getClipping(), 1);
    EXPECT_EQ(static_cast<oxCDX8Viewport*>(v)->getClipMask(), 255u);
    EXPECT_EQ(deviceRenderState(device, gfxRsClipping), 1u);
    // The device's world transform follows.
    gfxMatrix world;
    device->getTransform(gfxTransformWorld, &world);
    // The translation sits in the fourth row of the device's matrix: x is 1 and z is 3, as set in
    // the first matrix.
    EXPECT_FLOAT_EQ(world.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(world.m[3][2], 3.0f);

    // Only the bits pushed are restored.
    ctx->pushState(OX_STATE_CLIPPING);
    v->setWorldMatrix(b);
    ctx->setClipping(0, 1);
    ctx->popState();
    // The matrix was not pushed, so the pop leaves the new one in place, while clipping goes from
    // 0 back to 1.
    EXPECT_EQ(*v->getWorldMatrix(), b);
    EXPECT_EQ(ctx->getClipping(), 1);
}

} // namespace
