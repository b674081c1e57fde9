// The device's life and rules: creation with the driver's parameters, scenes, lost devices and
// resets, the default-pool rule, state defaults, the call log, resources and their locks,
// copies between surfaces, indexed and user-memory draws, software vertex processing.
#include "gfxfixture.h"

namespace {

using Device = GfxTest;

// The fixture has already made the device when the test body starts. The same 640 by 480 has to
// come back from the device's mode, the adapter's mode, the window's frame and the initial
// viewport, whose last two values, 0 and 1, are its depth range.
TEST_F(Device, DriverParametersMakeAFullScreenFrameOfThatSize) {
    gfxDisplayMode mode;
    ASSERT_EQ(device->getDisplayMode(&mode), gfxOk);
    EXPECT_EQ(mode.width, 640u);
    EXPECT_EQ(mode.height, 480u);
    EXPECT_EQ(mode.format, gfxFmtX8R8G8B8);
    // The adapter reports the frame's mode while the device exists.
    ASSERT_EQ(system->getAdapterDisplayMode(0, &mode), gfxOk);
    EXPECT_EQ(mode.width, 640u);
    int32_t w, h;
    winGetFrameSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    gfxViewport vp;
    ASSERT_EQ(device->getViewport(&vp), gfxOk);
    EXPECT_EQ(vp, (gfxViewport{0, 0, 640, 480, 0, 1}));
    gfxSurface* depth = nullptr;
    ASSERT_EQ(device->getDepthStencilSurface(&depth), gfxOk);
    gfxSurfaceDesc desc;
    depth->getDesc(&desc);
    EXPECT_EQ(desc.format, gfxFmtD16);
    gfxLockedRect locked;
    // The automatic D16 depth surface can be described but not locked, even with a null rectangle
    // and no flags. The release below gives back the reference that the getter added.
    EXPECT_EQ(depth->lockRect(&locked, nullptr, 0), gfxErrInvalidCall);
    depth->release();
}

TEST_F(Device, AWindowTakesOneDevice) {
    gfxPresentParams p = driverParams();
    gfxDevice* second = nullptr;
    // The fixture's device already occupies this window, so valid parameters are still refused.
    // The out pointer must stay null, so that a caller cannot mistake a failed creation for a
    // device.
    EXPECT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                   &p, &second),
              gfxErrInvalidCall);
    EXPECT_EQ(second, nullptr);
}

TEST_F(Device, DrawingNeedsAnOpenScene) {
    const TVertex v[3] = {};
    // Choosing the vertex format succeeds with no scene open, so the refusal of the next draw
    // comes from the missing scene and not from missing state.
    ASSERT_EQ(device->setVertexShader(kTVertexFvf), gfxOk);
    EXPECT_EQ(device->drawPrimitiveUp(gfxPrimTriangleList, 1, v, sizeof(TVertex)),
              gfxErrInvalidCall);
    EXPECT_EQ(device->endScene(), gfxErrInvalidCall);
    ASSERT_EQ(device->beginScene(), gfxOk);
    EXPECT_EQ(device->beginScene(), gfxErrInvalidCall);
    EXPECT_EQ(device->drawPrimitiveUp(gfxPrimTriangleList, 1, v, sizeof(TVertex)), gfxOk);
    EXPECT_EQ(device->endScene(), gfxOk);
    // The same draw was issued twice, but only the one inside the scene is counted; a refused draw
    // leaves the counter alone.
    EXPECT_EQ(gfxTestGetStats(device).drawCalls, 1u);
}

// Walks the whole recovery: poll until the device may be reset, fail while a default-pool buffer
// is held, fail again while the back buffer is held, then succeed. The order matters, as each
// release removes exactly one obstacle and the final counters depend on the two refusals.
TEST_F(Device, LostDeviceComesBackThroughAResetOnceDefaultPoolBuffersAreReleased) {
    gfxVertexBuffer* dynamic = nullptr;
    gfxVertexBuffer* managed = nullptr;
    ASSERT_EQ(device->createVertexBuffer(28 * 64, gfxUsageDynamic | gfxUsageWriteOnly, kTVertexFvf,
                                         gfxPoolDefault, &dynamic),
              gfxOk);
    ASSERT_EQ(device->createVertexBuffer(28 * 64, 0, kTVertexFvf, gfxPoolManaged, &managed), gfxOk);
    // The 2 is the number of polls that still answer "lost": the first and second calls of
    // testCooperativeLevel below do so, and the third reports that a reset is now possible.
    gfxTestLoseDevice(device, 2);
    EXPECT_EQ(device->testCooperativeLevel(), gfxErrDeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), gfxErrDeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), gfxErrDeviceNotReset);
    // While lost, frames go on and show nothing.
    ASSERT_EQ(device->beginScene(), gfxOk);
    EXPECT_EQ(device->clear(0, nullptr, gfxClearTarget, 0xFFFFFFFFu, 1, 0), gfxOk);
    EXPECT_EQ(device->endScene(), gfxOk);
    EXPECT_EQ(device->present(), gfxErrDeviceLost);

    gfxPresentParams p = driverParams(gfxFmtX8R8G8B8);
    EXPECT_EQ(device->reset(&p), gfxErrInvalidCall); // the dynamic buffer is still held
    EXPECT_NE(gfxTestLastMessage().find("default-pool"), std::string::npos);
    // A refused reset leaves the device waiting for one, so the caller can release what it holds
    // and try again without polling through the lost state a second time.
    EXPECT_EQ(device->testCooperativeLevel(), gfxErrDeviceNotReset);
    dynamic->release();
    // The getter adds a caller's reference to the back buffer. That reference alone is enough to
    // block the next reset, although the dynamic buffer is gone by now.
    gfxSurface* back = nullptr;
    device->getBackBuffer(0, &back);
    EXPECT_EQ(device->reset(&p), gfxErrInvalidCall); // and so is the back buffer
    back->release();
    EXPECT_EQ(device->reset(&p), gfxOk);
    EXPECT_EQ(device->testCooperativeLevel(), gfxOk);
    EXPECT_EQ(device->present(), gfxOk);
    const gfxDeviceStats s = gfxTestGetStats(device);
    EXPECT_EQ(s.resets, 1u);
    // One failure for the dynamic buffer and one for the back buffer; refused resets are counted
    // apart from the one that worked.
    EXPECT_EQ(s.failedResets, 2u);
    managed->release(); // managed buffers live through resets
}

TEST_F(Device, ResetsFailAsManyTimesAsAsked) {
    // Each reset uses up one of the two planned failures. The parameters are valid and nothing is
    // held, so the error is "device lost" and not "invalid call", and the third attempt succeeds.
    gfxTestFailResets(device, 2);
    gfxPresentParams p = driverParams(gfxFmtX8R8G8B8);
    EXPECT_EQ(device->reset(&p), gfxErrDeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), gfxErrDeviceNotReset);
    EXPECT_EQ(device->reset(&p), gfxErrDeviceLost);
    EXPECT_EQ(device->reset(&p), gfxOk);
    EXPECT_EQ(device->testCooperativeLevel(), gfxOk);
}

// The counterpart of the successful reset tested further down: there states return to defaults and
// the texture is unbound, here a failure must leave both as they were, along with the old display
// mode.
TEST_F(Device, AFailedResetKeepsEveryStateAndBinding) {
    device->setRenderState(gfxRsZFunc, gfxCmpGreater);
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, gfxFmtA4R4G4B4, gfxPoolManaged, &t), gfxOk);
    device->setTexture(0, t);
    gfxTestFailResets(device, 1);
    gfxPresentParams p = driverParams(gfxFmtX8R8G8B8);
    // A mode other than the current one is asked for, so that a reset which applied part of its
    // parameters before failing would show up as a width of 800 instead of 640.
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    ASSERT_EQ(device->reset(&p), gfxErrDeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), gfxErrDeviceNotReset);
    uint32_t v = 0;
    device->getRenderState(gfxRsZFunc, &v);
    EXPECT_EQ(v, uint32_t(gfxCmpGreater));
    gfxTexture* bound = nullptr;
    device->getTexture(0, &bound);
    EXPECT_EQ(bound, t);
    // getTexture hands out a reference of its own, which has to be returned. Otherwise the final
    // release of the texture, after it is unbound from stage 0, could not reach zero.
    bound->release();
    gfxDisplayMode mode;
    device->getDisplayMode(&mode);
    EXPECT_EQ(mode.width, 640u);
    device->setTexture(0, nullptr);
    EXPECT_EQ(t->release(), 0u);
}

// The device keeps its own reference to the frame's surfaces: callers count only their own.
TEST_F(Device, FrameSurfacesSurviveCallersReleasingThemToZero) {
    for (bool depth : {false, true}) {
        SCOPED_TRACE(depth ? "depth surface" : "back buffer");
        // Each call fetches the surface anew and so adds one caller's reference; the checks below
        // rely on that count starting from zero callers each time.
        auto get = [&] {
            gfxSurface* s = nullptr;
            EXPECT_EQ(depth ? device->getDepthStencilSurface(&s) : device->getBackBuffer(0, &s),
                      gfxOk);
            return s;
        };
        gfxSurface* first = get();
        EXPECT_EQ(first->release(), 0u);
        EXPECT_EQ(first->release(), 0u); // nothing left to release, and still whole
        gfxSurface* again = get();
        // The same pointer must come back after one release too many, which shows that the surface
        // was neither destroyed nor replaced, and the size check shows that it is still readable.
        EXPECT_EQ(again, first);
        gfxSurfaceDesc desc;
        ASSERT_EQ(again->getDesc(&desc), gfxOk);
        EXPECT_EQ(desc.width, 640u);
        EXPECT_EQ(again->release(), 0u);
    }
    // Clearing and reading back a frame proves that the device can still render to the surfaces
    // whose callers' counts were run down to zero.
    begin(0xFF204060u);
    end();
    EXPECT_EQ(pixel(frame(), 5, 5), 0xFF204060u);
    // With no caller holding them the device can be reset.
    gfxPresentParams p = driverParams(gfxFmtX8R8G8B8);
    EXPECT_EQ(device->reset(&p), gfxOk) << gfxTestLastMessage();
}

TEST_F(Device, AFrameSurfaceHeldPastItsDeviceStaysValidUntilReleased) {
    gfxSurface* back = nullptr;
    gfxSurface* depth = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, &back), gfxOk);
    ASSERT_EQ(device->getDepthStencilSurface(&depth), gfxOk);
    // The device's count reaches zero although two of its surfaces are still held, so frame
    // surfaces do not keep the device alive.
    EXPECT_EQ(device->release(), 0u);
    device = nullptr;
    gfxSurfaceDesc desc;
    ASSERT_EQ(back->getDesc(&desc), gfxOk);
    EXPECT_EQ(desc.height, 480u);
    gfxLockedRect locked;
    // The description is kept by the surface itself and still answers, but the pixels went with
    // the device, so even a read-only lock is refused.
    EXPECT_EQ(back->lockRect(&locked, nullptr, gfxLockReadOnly), gfxErrInvalidCall);
    EXPECT_EQ(back->release(), 0u);
    EXPECT_EQ(depth->release(), 0u);
}

TEST_F(Device, ATextureLevelReleasedAfterItsDeviceIsOnlyFreed) {
    gfxTexture* t = nullptr;
    // A level count of 0 asks for the full chain, so level 1 exists here and is 8 by 8.
    ASSERT_EQ(device->createTexture(16, 16, 0, 0, gfxFmtA4R4G4B4, gfxPoolManaged, &t), gfxOk);
    gfxSurface* level = nullptr;
    ASSERT_EQ(t->getSurfaceLevel(1, &level), gfxOk);
    EXPECT_EQ(t->release(), 1u); // the level holds the texture
    EXPECT_EQ(device->release(), 0u);
    device = nullptr;
    // The pixels are still there to read and write; nothing goes to the device that is gone.
    gfxLockedRect locked;
    ASSERT_EQ(level->lockRect(&locked, nullptr, 0), gfxOk);
    // A4R4G4B4 packs a texel into 16 bits, hence the cast to uint16_t before writing the first
    // one.
    static_cast<uint16_t*>(locked.bits)[0] = 0xF0F0;
    EXPECT_EQ(level->unlockRect(), gfxOk);
    // This last release frees the level and, through the reference it held, the texture as well,
    // with no device left to tell.
    EXPECT_EQ(level->release(), 0u);
}

TEST_F(Device, ResetMovesToAnotherModeAndRestoresEveryState) {
    device->setRenderState(gfxRsZFunc, gfxCmpGreater);
    device->setTextureStageState(1, gfxTssColourOp, gfxTopModulate);
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, gfxFmtA4R4G4B4, gfxPoolManaged, &t), gfxOk);
    device->setTexture(0, t);
    gfxPresentParams p = driverParams(gfxFmtX8R8G8B8);
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    // Four samples need the discard swap effect; the same count with the driver's flip is refused
    // in the test of bad parameters below.
    p.multiSampleType = 4;
    p.swapEffect = gfxSwapDiscard;
    ASSERT_EQ(device->reset(&p), gfxOk) << gfxTestLastMessage();
    uint32_t v = 0;
    device->getRenderState(gfxRsZFunc, &v);
    // After a successful reset the value is the default, less-or-equal, and not the "greater" set
    // above; likewise stage 1 is back to disabled. A caller has to set its states again after each
    // reset that succeeds.
    EXPECT_EQ(v, uint32_t(gfxCmpLessEqual));
    device->getTextureStageState(1, gfxTssColourOp, &v);
    EXPECT_EQ(v, uint32_t(gfxTopDisable));
    // A pointer that is not null goes in, so the check passes only if getTexture really writes
    // null for an empty stage. It is never dereferenced.
    gfxTexture* bound = reinterpret_cast<gfxTexture*>(1);
    device->getTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(t->release(), 0u); // the reset let go of its reference
    int32_t w, h;
    winGetFrameSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // A multisampled frame still reads back (resolved).
    begin(0xFF123456u);
    end();
    gfxSurface* back = nullptr;
    device->getBackBuffer(0, &back);
    gfxSurfaceDesc desc;
    back->getDesc(&desc);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.multiSampleType, 4u);
    gfxLockedRect locked;
    ASSERT_EQ(back->lockRect(&locked, nullptr, gfxLockReadOnly), gfxOk);
    uint32_t first;
    std::memcpy(&first, locked.bits, 4);
    // The frame format has no alpha, so the top byte is not relied upon: it is forced to FF before
    // the colours are compared.
    EXPECT_EQ(first | 0xFF000000u, 0xFF123456u);
    back->unlockRect();
    back->release();
    EXPECT_EQ(device->present(), gfxOk);
}

TEST_F(Device, ParametersOutsideTheAdaptersModesAreRefused) {
    // Each case starts from parameters that a reset would accept and spoils them through one
    // function, so that a refusal can be traced to the rule named in the case.
    struct Case {
        const char* name;
        void (*change)(gfxPresentParams&);
    } cases[] = {
        {"size not a mode", [](gfxPresentParams& p) { p.backBufferWidth = 700; }},
        {"multisampling with flip", [](gfxPresentParams& p) { p.multiSampleType = 4; }},
        {"three samples",
         [](gfxPresentParams& p) { p.multiSampleType = 3, p.swapEffect = gfxSwapDiscard; }},
        {"depth format", [](gfxPresentParams& p) { p.autoDepthStencilFormat = gfxFmtR5G6B5; }},
        {"unknown flags", [](gfxPresentParams& p) { p.flags = 0x80; }},
    };
    for (const Case& c : cases) {
        // Parameters are built afresh in each round, otherwise the change of one case would carry
        // over and hide whether the next one is refused on its own account.
        gfxPresentParams p = driverParams(gfxFmtX8R8G8B8);
        c.change(p);
        EXPECT_EQ(device->reset(&p), gfxErrInvalidCall) << c.name;
    }
}

TEST_F(Device, CallLogRecordsEveryStateCallThatReachesTheDevice) {
    gfxTestEnableCallLog(device, true);
    device->setRenderState(gfxRsLighting, 0);
    device->setRenderState(gfxRsLighting, 0); // the device does not filter repeats
    device->setTextureStageState(1, gfxTssMagFilter, gfxTexfLinear);
    device->setTexture(0, nullptr);
    ASSERT_EQ(device->beginScene(), gfxOk);
    device->clear(0, nullptr, gfxClearTarget, 0xFF000000u, 1, 0);
    const TVertex v[3] = {};
    device->setVertexShader(kTVertexFvf);
    device->drawPrimitiveUp(gfxPrimTriangleList, 1, v, sizeof(TVertex));
    device->endScene();
    const auto log = gfxTestGetCallLog(device);
    // Nine device calls were made but six entries are expected: beginScene, setVertexShader and
    // endScene are not logged. The indices below follow the order of the calls.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].kind, gfxCallRenderState);
    EXPECT_EQ(log[0].a, uint32_t(gfxRsLighting));
    EXPECT_EQ(log[1].kind, gfxCallRenderState);
    EXPECT_EQ(log[2].kind, gfxCallTextureStageState);
    // For a texture stage state the entry holds the stage in a, the state in b and the value in c;
    // for a render state, a is the state.
    EXPECT_EQ(log[2].a, 1u);
    EXPECT_EQ(log[2].b, uint32_t(gfxTssMagFilter));
    EXPECT_EQ(log[2].c, uint32_t(gfxTexfLinear));
    EXPECT_EQ(log[3].kind, gfxCallSetTexture);
    EXPECT_EQ(log[4].kind, gfxCallClear);
    EXPECT_EQ(log[5].kind, gfxCallDraw);
    EXPECT_EQ(log[5].b, 1u);
    const gfxDeviceStats s = gfxTestGetStats(device);
    // The repeated lighting call counts twice here too, so the statistics measure traffic to the
    // device and not changes of state.
    EXPECT_EQ(s.renderStates, 2u);
    EXPECT_EQ(s.textureStageStates, 1u);
    EXPECT_EQ(s.drawCalls, 1u);
    gfxTestClearCallLog(device);
    EXPECT_TRUE(gfxTestGetCallLog(device).empty());
}

TEST_F(Device, UnknownStateValuesFailValidation) {
    // Starts at a value that neither outcome gives, so both the 1 on success and the 0 on failure
    // must have been written by the call.
    uint32_t passes = 7;
    EXPECT_EQ(device->validateDevice(&passes), gfxOk);
    EXPECT_EQ(passes, 1u);
    // The bad operation only comes to light in validateDevice, which names the value 99 in its
    // message. An unknown render state, by contrast, is refused by the setter itself.
    device->setTextureStageState(2, gfxTssColourOp, 99);
    EXPECT_EQ(device->validateDevice(&passes), gfxErrNotAvailable);
    EXPECT_EQ(passes, 0u);
    EXPECT_NE(gfxTestLastMessage().find("99"), std::string::npos);
    // Zero and the end marker lie just outside the two ends of the valid range of render states.
    EXPECT_EQ(device->setRenderState(gfxRenderState(0), 1), gfxErrInvalidCall);
    EXPECT_EQ(device->setRenderState(gfxRenderStateEnd, 1), gfxErrInvalidCall);
}

TEST_F(Device, LightsBeyondTheLimitAndUnsetLightsFollowTheRules) {
    bool on = false;
    // Asking about a light that was never set or enabled is an error, not an answer of "off".
    EXPECT_EQ(device->getLightEnable(3, &on), gfxErrInvalidCall);
    ASSERT_EQ(device->lightEnable(3, true), gfxOk); // a default white light
    gfxLight l;
    ASSERT_EQ(device->getLight(3, &l), gfxOk);
    EXPECT_EQ(l.type, gfxLightDirectional);
    EXPECT_EQ(l.direction.z, 1.0f);
    // Lights 10 to 16 are seven more, which with light 3 makes the eight that may be on together.
    // The limit is on how many are enabled, not on the index, so index 16 is accepted.
    for (uint32_t i = 10; i < 17; ++i)
        ASSERT_EQ(device->lightEnable(i, true), gfxOk);
    EXPECT_EQ(device->lightEnable(20, true), gfxErrInvalidCall); // the ninth
    EXPECT_EQ(device->lightEnable(3, false), gfxOk);
    // Turning light 3 off frees one of the eight places, so the same call that was just refused
    // now succeeds.
    EXPECT_EQ(device->lightEnable(20, true), gfxOk);
}

TEST_F(Device, GammaRampIsKept) {
    gfxGammaRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(std::min(65535, i * 300));
    device->setGammaRamp(gfxGammaNoCalibration, ramp);
    gfxGammaRamp got;
    device->getGammaRamp(&got);
    EXPECT_EQ(std::memcmp(&got, &ramp, sizeof ramp), 0);
}

TEST_F(Device, TexturesHaveTheirLevelsAndKeepWhatWasWritten) {
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(64, 64, 0, 0, gfxFmtA1R5G5B5, gfxPoolManaged, &t), gfxOk);
    // The full chain halves down to a single texel: 64, 32, 16, 8, 4, 2, 1.
    EXPECT_EQ(t->getLevelCount(), 7u);
    gfxSurfaceDesc desc;
    ASSERT_EQ(t->getLevelDesc(3, &desc), gfxOk);
    EXPECT_EQ(desc.width, 8u);
    // Level 3 is 64 halved three times, so 8 by 8 texels of two bytes, 128 bytes in all.
    EXPECT_EQ(desc.size, 8u * 8 * 2);
    gfxLockedRect locked;
    const gfxRect r{2, 3, 6, 5};
    ASSERT_EQ(t->lockRect(0, &locked, &r, 0), gfxOk);
    // The pitch is that of the whole level, 64 texels of 2 bytes, although the locked rectangle is
    // only 4 texels wide. Code that steps through rows must use it and not the rectangle's width.
    EXPECT_EQ(locked.pitch, 128);
    EXPECT_EQ(t->lockRect(0, &locked, nullptr, 0), gfxErrInvalidCall); // locked already
    static_cast<uint16_t*>(locked.bits)[0] = 0x8123;
    ASSERT_EQ(t->unlockRect(0), gfxOk);
    EXPECT_EQ(t->unlockRect(0), gfxErrInvalidCall);
    gfxSurface* level0 = nullptr;
    ASSERT_EQ(t->getSurfaceLevel(0, &level0), gfxOk);
    ASSERT_EQ(level0->lockRect(&locked, nullptr, gfxLockReadOnly), gfxOk);
    // The rectangle began at column 2, row 3, so its first texel is number 3 * 64 + 2 = 194 of the
    // level. Reading it through the surface shows that texture and level share one set of pixels.
    EXPECT_EQ(static_cast<uint16_t*>(locked.bits)[3 * 64 + 2], 0x8123);
    level0->unlockRect();
    EXPECT_EQ(t->release(), 1u); // the level still holds the texture
    level0->release();
    EXPECT_EQ(device->createTexture(0, 8, 1, 0, gfxFmtA1R5G5B5, gfxPoolManaged, &t),
              gfxErrInvalidCall);
    EXPECT_EQ(device->createTexture(8, 8, 5, 0, gfxFmtA1R5G5B5, gfxPoolManaged, &t),
              gfxErrInvalidCall); // 8 x 8 has 4 levels
    // A depth format gets another error than bad sizes or level counts do, so a caller can tell
    // "not supported" from "wrong call".
    EXPECT_EQ(device->createTexture(8, 8, 1, 0, gfxFmtD16, gfxPoolManaged, &t), gfxErrNotAvailable);
}

TEST_F(Device, CopyRectsMovesPixelsBetweenImagesAndTheFrame) {
    gfxSurface* image = nullptr;
    ASSERT_EQ(device->createImageSurface(4, 2, gfxFmtX8R8G8B8, &image), gfxOk);
    gfxLockedRect locked;
    ASSERT_EQ(image->lockRect(&locked, nullptr, 0), gfxOk);
    // Two rows of four pixels, with distinct values so that a shifted or flipped copy is noticed.
    const uint32_t px[8] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF,
                            0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, px + y * 4, 16);
    image->unlockRect();
    gfxSurface* back = nullptr;
    device->getBackBuffer(0, &back);
    // Whatever the render states, the copy writes the pixels as they are.
    device->setRenderState(gfxRsAlphaBlendEnable, 1);
    // A source factor of zero would drop the copied pixels if the copy were drawn with blending
    // on.
    device->setRenderState(gfxRsSrcBlend, gfxBlendZero);
    begin(0xFF000000u);
    end();
    // Right and bottom are exclusive: columns 1 and 2 of both rows are taken. Green therefore
    // lands at 100, 50, red at 101, 50 and 202020 just below the green.
    const gfxRect part{1, 0, 3, 2};
    const gfxPoint at{100, 50};
    ASSERT_EQ(device->copyRects(image, &part, 1, back, &at), gfxOk);
    auto f = frame();
    EXPECT_EQ(pixel(f, 100, 50), 0xFF00FF00u);
    EXPECT_EQ(pixel(f, 101, 50), 0xFFFF0000u);
    EXPECT_EQ(pixel(f, 100, 51), 0xFF202020u);
    // The pixels on either side of the two copied columns must keep the clear colour, which
    // catches a copy that is one pixel too wide or misplaced.
    EXPECT_EQ(pixel(f, 102, 50), 0xFF000000u);
    EXPECT_EQ(pixel(f, 99, 50), 0xFF000000u);
    saveArtefact("copy_rects");
    // And back from the frame into another image.
    gfxSurface* grab = nullptr;
    ASSERT_EQ(device->createImageSurface(2, 2, gfxFmtX8R8G8B8, &grab), gfxOk);
    const gfxRect from{100, 50, 102, 52};
    // With no list of points the rectangle keeps its source position, and 100, 50 lies outside a 2
    // by 2 image. An explicit origin is needed to bring it to the corner.
    ASSERT_EQ(device->copyRects(back, &from, 1, grab, nullptr),
              gfxErrInvalidCall); // lands at 100, 50
    const gfxPoint origin{0, 0};
    ASSERT_EQ(device->copyRects(back, &from, 1, grab, &origin), gfxOk);
    ASSERT_EQ(grab->lockRect(&locked, nullptr, gfxLockReadOnly), gfxOk);
    // Pixel 1 of the grabbed image is 101, 50 of the frame, the red one written by the first copy.
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[1] | 0xFF000000u, 0xFFFF0000u);
    grab->unlockRect();
    // Formats must agree.
    gfxSurface* other = nullptr;
    ASSERT_EQ(device->createImageSurface(4, 2, gfxFmtR5G6B5, &other), gfxOk);
    // No rectangles and a count of 0 stand for the whole surface. Both images are 4 by 2, so only
    // the formats differ.
    EXPECT_EQ(device->copyRects(image, nullptr, 0, other, nullptr), gfxErrInvalidCall);
    other->release();
    grab->release();
    back->release();
    image->release();
}

TEST_F(Device, BuffersDrawWhatTheirLocksWrote) {
    plainStates();
    gfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(device->createVertexBuffer(sizeof(TVertex) * 8, gfxUsageDynamic | gfxUsageWriteOnly,
                                         kTVertexFvf, gfxPoolDefault, &vb),
              gfxOk);
    gfxIndexBuffer* ib = nullptr;
    ASSERT_EQ(device->createIndexBuffer(12 * 2, 0, gfxFmtIndex16, gfxPoolManaged, &ib), gfxOk);
    uint8_t* data = nullptr;
    ASSERT_EQ(ib->lock(0, 0, &data, 0), gfxOk);
    // Two quads of two triangles each. Indices 6 to 11 name vertices 4 to 7; with the base vertex
    // of 4 set later they would mean vertices 8 to 11, past the end of an 8-vertex buffer, which
    // is why the draw starting at index 6 is refused.
    const uint16_t quads[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    std::memcpy(data, quads, sizeof quads);
    ASSERT_EQ(ib->unlock(), gfxOk);
    // Writes a 10 by 10 square with its left edge at x into four vertices from first on. The
    // corners go round the square, so the same data serves as a fan and as the indexed pair of
    // triangles.
    auto write = [&](uint32_t first, float x, uint32_t colour, uint32_t flags) {
        const TVertex q[4] = {{x, 10, 0.5f, 1, colour, 0, 0},
                              {x + 10, 10, 0.5f, 1, colour, 0, 0},
                              {x + 10, 20, 0.5f, 1, colour, 0, 0},
                              {x, 20, 0.5f, 1, colour, 0, 0}};
        uint8_t* p = nullptr;
        ASSERT_EQ(vb->lock(first * sizeof(TVertex), sizeof q, &p, flags), gfxOk);
        std::memcpy(p, q, sizeof q);
        ASSERT_EQ(vb->unlock(), gfxOk);
    };
    begin();
    device->setVertexShader(kTVertexFvf);
    write(0, 10, 0xFFFF0000u, gfxLockDiscard);
    ASSERT_EQ(device->setStreamSource(0, vb, sizeof(TVertex)), gfxOk);
    ASSERT_EQ(device->drawPrimitive(gfxPrimTriangleFan, 0, 2), gfxOk);
    // The green square goes into vertices 4 to 7, which the red draw did not use, so the lock can
    // keep the rest of the buffer as it is.
    write(4, 30, 0xFF00FF00u, gfxLockNoOverwrite);
    ASSERT_EQ(device->drawPrimitive(gfxPrimTriangleFan, 4, 2), gfxOk);
    // Indexed, the second quad through a base vertex of 4 and indices 0..3.
    ASSERT_EQ(device->setIndices(ib, 4), gfxOk);
    write(4, 50, 0xFF0000FFu, gfxLockNoOverwrite);
    ASSERT_EQ(device->drawIndexedPrimitive(gfxPrimTriangleList, 0, 4, 0, 2), gfxOk);
    // Indices that reach past the buffer are refused.
    EXPECT_EQ(device->drawIndexedPrimitive(gfxPrimTriangleList, 0, 8, 6, 2), gfxErrInvalidCall);
    // A locked buffer cannot be drawn from.
    uint8_t* p = nullptr;
    // An offset and size of 0 lock the whole buffer.
    ASSERT_EQ(vb->lock(0, 0, &p, 0), gfxOk);
    EXPECT_EQ(device->drawPrimitive(gfxPrimTriangleFan, 0, 2), gfxErrInvalidCall);
    vb->unlock();
    // A draw from user memory unsets the stream source.
    const TVertex v[3] = {};
    ASSERT_EQ(device->drawPrimitiveUp(gfxPrimTriangleList, 1, v, sizeof(TVertex)), gfxOk);
    EXPECT_EQ(device->drawPrimitive(gfxPrimTriangleFan, 0, 2), gfxErrInvalidCall);
    end();
    const auto f = frame();
    // Each sample is the middle of its square: the squares start at x = 10, 30 and 50 and span 10
    // pixels.
    EXPECT_EQ(pixel(f, 15, 15), 0xFFFF0000u);
    EXPECT_EQ(pixel(f, 35, 15), 0xFF00FF00u);
    EXPECT_EQ(pixel(f, 55, 15), 0xFF0000FFu);
    saveArtefact("buffers");
    // The index buffer is still bound and is unset before its release; the stream source needs no
    // such call, since the user-memory draw has already unset it.
    device->setIndices(nullptr, 0);
    ib->release();
    vb->release();
}

// A discarding lock of a dynamic buffer moves it to another OpenGL buffer, so that draws of the
// frame still read what their own lock wrote; the buffers are taken again once their frame was
// presented, and a store keeps only a few (past them the storage is orphaned as before).
TEST_F(Device, DiscardingLocksRotateBuffersFreedByAPresent) {
    plainStates();
    gfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(device->createVertexBuffer(sizeof(TVertex) * 4, gfxUsageDynamic | gfxUsageWriteOnly,
                                         kTVertexFvf, gfxPoolDefault, &vb),
              gfxOk);
    device->setVertexShader(kTVertexFvf);
    ASSERT_EQ(device->setStreamSource(0, vb, sizeof(TVertex)), gfxOk);
    // Quad i of a row of 10-pixel squares, in its own colour, through a discarding lock.
    auto draw = [&](int i, uint32_t colour) {
        // Squares stand 12 pixels apart, 40 to a row. Quad 41, for example, starts at 22, 22, and
        // expectDrawn samples it 5 pixels further in, at 27, 27.
        const float x = float(10 + 12 * (i % 40)), y = float(10 + 12 * (i / 40));
        const TVertex q[4] = {{x, y, 0.5f, 1, colour, 0, 0},
                              {x + 10, y, 0.5f, 1, colour, 0, 0},
                              {x + 10, y + 10, 0.5f, 1, colour, 0, 0},
                              {x, y + 10, 0.5f, 1, colour, 0, 0}};
        uint8_t* p = nullptr;
        ASSERT_EQ(vb->lock(0, sizeof q, &p, gfxLockDiscard), gfxOk);
        std::memcpy(p, q, sizeof q);
        ASSERT_EQ(vb->unlock(), gfxOk);
        ASSERT_EQ(device->drawPrimitive(gfxPrimTriangleFan, 0, 2), gfxOk);
    };
    // Full or empty channels, which every frame format keeps; a draw that read another lock's
    // vertices leaves its own square black.
    auto colourOf = [](int i) {
        // c runs from 1 to 7 and is never 0, so no quad is black: quad 0 is red, quad 1 green,
        // quad 2 yellow. Colours repeat after seven quads.
        const int c = i % 7 + 1;
        return 0xFF000000u | (c & 1 ? 0xFF0000u : 0) | (c & 2 ? 0xFF00u : 0) | (c & 4 ? 0xFFu : 0);
    };
    auto expectDrawn = [&](int count) {
        const auto f = frame();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(pixel(f, 15 + 12 * (i % 40), 15 + 12 * (i / 40)), colourOf(i))
                << "quad " << i;
    };
    // The object in use before any discard, kept to show that even the first discarding lock moves
    // away from it.
    const uint32_t first = gfxTestGetBufferObjects(vb).current;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(gfxTestGetBufferObjects(vb).count, 1u);

    // Within one frame every discard takes a buffer not yet read by it.
    begin();
    std::vector<uint32_t> used;
    for (int i = 0; i < 3; ++i) {
        draw(i, colourOf(i));
        used.push_back(gfxTestGetBufferObjects(vb).current);
    }
    end();
    expectDrawn(3);
    // The initial buffer plus one for each of the three discards.
    EXPECT_EQ(gfxTestGetBufferObjects(vb).count, 4u);
    EXPECT_NE(used[0], first);
    EXPECT_NE(used[1], used[0]);
    EXPECT_NE(used[2], used[1]);
    EXPECT_NE(used[2], used[0]);

    // After the present the frame's buffers are free again: no new one is made.
    ASSERT_EQ(device->present(), gfxOk);
    begin();
    for (int i = 0; i < 3; ++i)
        draw(i, colourOf(i));
    end();
    expectDrawn(3);
    EXPECT_EQ(gfxTestGetBufferObjects(vb).count, 4u);
    // The last discard of this frame must not end on the buffer that the last draw of the previous
    // frame used.
    EXPECT_NE(gfxTestGetBufferObjects(vb).current, used[2]);

    // Many discards in one frame: the store stops at its limit and still draws each lock.
    ASSERT_EQ(device->present(), gfxOk);
    begin();
    const uint32_t limit = gfxTestGetBufferObjects(vb).limit;
    // Four buffers exist by now, so a smaller limit would contradict the counts checked above.
    ASSERT_GE(limit, 4u);
    // Three times the limit makes sure that most locks come after the store has stopped growing,
    // where each draw must still show its own vertices.
    const int kMany = 3 * int(limit);
    for (int i = 0; i < kMany; ++i)
        draw(i, colourOf(i));
    end();
    expectDrawn(kMany);
    EXPECT_EQ(gfxTestGetBufferObjects(vb).count, limit);
    EXPECT_EQ(gfxTestGetStats(device).glErrors, 0u);
    vb->release();
}

TEST_F(Device, IndexedUserMemoryDrawsStayInTheirRange) {
    plainStates();
    const TVertex v[4] = {{200, 200, 0.5f, 1, 0xFFFFFF00u, 0, 0},
                          {210, 200, 0.5f, 1, 0xFFFFFF00u, 0, 0},
                          {210, 210, 0.5f, 1, 0xFFFFFF00u, 0, 0},
                          {200, 210, 0.5f, 1, 0xFFFFFF00u, 0, 0}};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    begin();
    device->setVertexShader(kTVertexFvf);
    EXPECT_EQ(device->drawIndexedPrimitiveUp(gfxPrimTriangleList, 0, 4, 2, idx, gfxFmtIndex16, v,
                                             sizeof(TVertex)),
              gfxOk);
    // The indices are the same, but only vertices 0 to 2 are declared, and index 3 falls outside
    // them. The whole draw is refused even though its first triangle would be in range.
    EXPECT_EQ(device->drawIndexedPrimitiveUp(gfxPrimTriangleList, 0, 3, 2, idx, gfxFmtIndex16, v,
                                             sizeof(TVertex)),
              gfxErrInvalidCall);
    end();
    EXPECT_EQ(pixel(frame(), 205, 205), 0xFFFFFF00u);
}

TEST_F(Device, SoftwareVertexProcessingGivesScreenPositions) {
    // The view moves the origin 5 units in front of the camera, so w is 5 for both vertices; this
    // gives the rhw of 1/5 and the distance used for the second vertex.
    device->setTransform(gfxTransformView, translation(0, 0, 5));
    device->setTransform(gfxTransformProjection, perspective(float(M_PI) / 2, 4.0f / 3, 1, 100));
    gfxVertexBuffer* src = nullptr;
    gfxVertexBuffer* dst = nullptr;
    ASSERT_EQ(device->createVertexBuffer(sizeof(UVertex) * 2, gfxUsageSoftwareProcessing,
                                         kUVertexFvf, gfxPoolSystemMem, &src),
              gfxOk);
    ASSERT_EQ(device->createVertexBuffer(sizeof(TVertex) * 2, 0, kTVertexFvf, gfxPoolDefault, &dst),
              gfxOk);
    uint8_t* p = nullptr;
    ASSERT_EQ(src->lock(0, 0, &p, 0), gfxOk);
    const UVertex in[2] = {{0, 0, 0, 0xFF112233u, 0.25f, 0.5f}, {5, 0, 0, 0xFF445566u, 1, 1}};
    std::memcpy(p, in, sizeof in);
    src->unlock();
    device->setVertexShader(kUVertexFvf);
    device->setStreamSource(0, src, sizeof(UVertex));
    // Runs with no scene open, as it only writes transformed vertices into the destination buffer
    // and draws nothing.
    ASSERT_EQ(device->processVertices(0, 0, 2, dst, 0), gfxOk);
    ASSERT_EQ(dst->lock(0, 0, &p, gfxLockReadOnly), gfxOk);
    TVertex out[2];
    std::memcpy(out, p, sizeof out);
    dst->unlock();
    // The first vertex lies on the view axis and so lands at the middle of the 640 by 480
    // viewport. Its colour and texture coordinates pass through unchanged.
    EXPECT_FLOAT_EQ(out[0].x, 320);
    EXPECT_FLOAT_EQ(out[0].y, 240);
    EXPECT_NEAR(out[0].rhw, 1.0f / 5, 1e-6);
    EXPECT_EQ(out[0].colour, 0xFF112233u);
    EXPECT_EQ(out[0].u, 0.25f);
    // x = 5 at distance 5 with a 90-degree view and aspect 4:3: ndc 0.75.
    EXPECT_NEAR(out[1].x, 320 + 0.75f * 320, 1e-3);
    device->setStreamSource(0, nullptr, 0);
    src->release();
    dst->release();
}

TEST_F(Device, WindowedDeviceTakesTheFrameSizeAndDesktopFormat) {
    // A window takes one device at a time, so the fixture's full-screen one has to go before the
    // windowed one can be created on the same window.
    device->release();
    device = nullptr;
    // Size and format are left unset on purpose: creation takes them from the window's frame and
    // the desktop, and writes them back into p, where the checks below read them.
    gfxPresentParams p;
    p.windowed = 1;
    p.swapEffect = gfxSwapDiscard;
    ASSERT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                   &p, &device),
              gfxOk)
        << gfxTestLastMessage();
    EXPECT_EQ(p.backBufferWidth, 640u);
    EXPECT_EQ(p.backBufferHeight, 480u);
    gfxDisplayMode desktop;
    gfxTestResetStats(device);
    ASSERT_EQ(system->getAdapterDisplayMode(0, &desktop), gfxOk);
    EXPECT_EQ(p.backBufferFormat, desktop.format);
    EXPECT_NE(desktop.width, 0u);
}

} // namespace
