// The adapters the system offers: the real one under the offscreen driver (identifier, modes,
// checks, capabilities) and made-up ones from the test hooks (what tests of the driver need).
#include "gfxfixture.h"

namespace {

// Each test asks a system about its adapters and, in some cases, creates a device on one,
// comparing the answers with the real adapter or with a list given to the test hooks. The adapter
// list is global state outside the fixture, so it is emptied both before and after each test.
// Tests with made-up adapters install them first and then call make(), which stores the system for
// TearDown() to release. Devices and textures belong to the test body, which releases them before
// the system and the window go.
class System : public testing::Test {
  protected:
    void SetUp() override {
        // An empty list selects the real adapter, whatever an earlier test had installed.
        gfxTestSetAdapters({});
        ASSERT_TRUE(winInitVideo()) << winLastError();
        window = winCreate("system test", 640, 480);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // Stays null when a test never calls make(), or when setting up stopped early, since
        // TearDown() runs even then.
        if (system)
            system->release();
        winDestroy(window);
        gfxTestSetAdapters({});
    }
    // Kept apart from SetUp() so that a test can install its adapters before the system exists.
    void make() {
        system = gfxCreateSystem(gfxSdkVersion);
        ASSERT_NE(system, nullptr);
    }
    winHandle window = nullptr;
    gfxSystem* system = nullptr;
};

TEST_F(System, WrongVersionMakesNoSystem) {
    EXPECT_EQ(gfxCreateSystem(gfxSdkVersion + 1), nullptr);
}

TEST_F(System, RealAdapterDescribesItselfAndOffersTheClassicModesInBothDepths) {
    make();
    ASSERT_GE(system->getAdapterCount(), 1u);
    gfxAdapterIdentifier id;
    ASSERT_EQ(system->getAdapterIdentifier(0, 0, &id), gfxOk);
    EXPECT_NE(std::string(id.description).find("llvmpipe"), std::string::npos) << id.description;
    const uint32_t n = system->getAdapterModeCount(0);
    // The checks below read modes[0] and modes[1], so fewer than two modes must stop the test
    // here.
    ASSERT_GE(n, 2u);
    std::vector<gfxDisplayMode> modes(n);
    for (uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(system->enumAdapterModes(0, i, &modes[i]), gfxOk);
    EXPECT_EQ(modes[0].width, 640u);
    EXPECT_EQ(modes[0].height, 480u);
    EXPECT_EQ(modes[0].format, gfxFmtR5G6B5);
    EXPECT_EQ(modes[1].format, gfxFmtX8R8G8B8);
    // Packs width and height into one number so that width decides first and height breaks ties:
    // 640x480 becomes 64000480. Equal neighbours are allowed because the same size appears once
    // per colour depth. The 64-bit type keeps a large width from overflowing the product.
    for (uint32_t i = 1; i < n; ++i)
        EXPECT_LE(uint64_t(modes[i - 1].width) * 100000 + modes[i - 1].height,
                  uint64_t(modes[i].width) * 100000 + modes[i].height);
    gfxDisplayMode m;
    // Valid indices end at n - 1, and adapter numbers likewise end at the count minus one, so both
    // calls go exactly one past the end.
    EXPECT_EQ(system->enumAdapterModes(0, n, &m), gfxErrInvalidCall);
    EXPECT_EQ(system->getAdapterIdentifier(system->getAdapterCount(), 0, &id), gfxErrInvalidCall);
}

TEST_F(System, ChecksAnswerForTheDriversFormats) {
    make();
    gfxDisplayMode desktop;
    ASSERT_EQ(system->getAdapterDisplayMode(0, &desktop), gfxOk);
    // The full-screen rows pass when display and back buffer share a format that can be displayed:
    // 5-6-5 with 8-8-8-8 fails for the mismatch, and 4-4-4-4 fails although the two are equal. The
    // windowed row takes its display format from the current desktop, as that depends on the
    // machine.
    struct Case {
        gfxFormat display, back;
        bool windowed;
        gfxResult want;
    } types[] = {{gfxFmtR5G6B5, gfxFmtR5G6B5, false, gfxOk},
                 {gfxFmtX1R5G5B5, gfxFmtX1R5G5B5, false, gfxOk},
                 {gfxFmtX8R8G8B8, gfxFmtX8R8G8B8, false, gfxOk},
                 {gfxFmtR5G6B5, gfxFmtX8R8G8B8, false, gfxErrNotAvailable},
                 {gfxFmtA4R4G4B4, gfxFmtA4R4G4B4, false, gfxErrNotAvailable},
                 {desktop.format, gfxFmtX8R8G8B8, true, gfxOk}};
    for (const Case& c : types)
        EXPECT_EQ(system->checkDeviceType(0, gfxDeviceHardware, c.display, c.back, c.windowed),
                  c.want)
            << c.display << " " << c.back;
    for (gfxFormat f : {gfxFmtX8R8G8B8, gfxFmtA8R8G8B8, gfxFmtX1R5G5B5, gfxFmtR5G6B5,
                        gfxFmtA1R5G5B5, gfxFmtA4R4G4B4})
        EXPECT_EQ(
            system->checkDeviceFormat(0, gfxDeviceHardware, gfxFmtR5G6B5, 0, gfxResourceTexture, f),
            gfxOk)
            << f;
    // A depth format is no texture format here, so the answer is that it is not available, rather
    // than that the call was invalid.
    EXPECT_EQ(system->checkDeviceFormat(0, gfxDeviceHardware, gfxFmtR5G6B5, 0, gfxResourceTexture,
                                        gfxFmtD16),
              gfxErrNotAvailable);
    EXPECT_EQ(system->checkDeviceMultiSampleType(0, gfxDeviceHardware, gfxFmtR5G6B5, false, 4),
              gfxOk);
    EXPECT_EQ(system->checkDeviceMultiSampleType(0, gfxDeviceHardware, gfxFmtR5G6B5, false, 8),
              gfxErrNotAvailable);
    gfxCaps caps;
    ASSERT_EQ(system->getDeviceCaps(0, gfxDeviceHardware, &caps), gfxOk);
    // Capability flags are tested bit by bit and the sizes as minimums, so a more capable adapter
    // still passes; the light count alone must match exactly.
    EXPECT_TRUE(caps.textureCaps & gfxTexCapMipMap);
    EXPECT_TRUE(caps.rasterCaps & gfxRasterFogTable);
    EXPECT_GE(caps.maxTextureHeight, 2048u);
    EXPECT_EQ(caps.maxActiveLights, 8u);
    EXPECT_GE(caps.maxUserClipPlanes, 2u);
    EXPECT_GE(caps.maxTextureBlendStages, 4u);
}

TEST_F(System, DisplayModeIsTheFramesWhileAFullScreenDeviceExists) {
    make();
    gfxDisplayMode before, during, after;
    ASSERT_EQ(system->getAdapterDisplayMode(0, &before), gfxOk);
    // These parameters ask for a full-screen 640x480 frame in 5-6-5, which is what the display
    // mode must report while the device lives.
    gfxPresentParams p = driverParams();
    gfxDevice* device = nullptr;
    ASSERT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                   &p, &device),
              gfxOk)
        << gfxTestLastMessage();
    ASSERT_EQ(system->getAdapterDisplayMode(0, &during), gfxOk);
    EXPECT_EQ(during.width, 640u);
    EXPECT_EQ(during.height, 480u);
    EXPECT_EQ(during.format, gfxFmtR5G6B5);
    // A count of 0 shows that this was the last reference; the desktop mode is expected back only
    // once the device is really gone.
    EXPECT_EQ(device->release(), 0u);
    ASSERT_EQ(system->getAdapterDisplayMode(0, &after), gfxOk);
    EXPECT_EQ(after, before);
}

TEST_F(System, MadeUpAdaptersAreWhatTheSystemReports) {
    gfxTestAdapter a = gfxTestDefaultAdapter();
    a.description = "First card";
    // The list is deliberately unsorted: by size, 640x400 would come first and 640x480 second.
    // Finding 800x600 in 8-8-8-8 at index 1 therefore shows that the given order is kept.
    a.modes = {{640, 480, 60, gfxFmtR5G6B5},
               {800, 600, 60, gfxFmtX8R8G8B8},
               {800, 600, 60, gfxFmtR5G6B5},
               {1280, 1024, 60, gfxFmtR5G6B5},
               {640, 400, 60, gfxFmtR5G6B5}};
    gfxTestAdapter b = gfxTestDefaultAdapter();
    b.description = "Second card";
    b.identifierFails = true;
    gfxTestAdapter c = gfxTestDefaultAdapter();
    c.modeEnumerationFails = true;
    gfxTestSetAdapters({a, b, c});
    make();
    // Adapters whose queries fail still count, so the failures show up only when adapter 1 is
    // asked for its identifier or adapter 2 for its modes.
    ASSERT_EQ(system->getAdapterCount(), 3u);
    gfxAdapterIdentifier id;
    ASSERT_EQ(system->getAdapterIdentifier(0, 0, &id), gfxOk);
    EXPECT_STREQ(id.description, "First card");
    EXPECT_EQ(system->getAdapterIdentifier(1, 0, &id), gfxErrNotAvailable);
    ASSERT_EQ(system->getAdapterModeCount(0), 5u);
    gfxDisplayMode m;
    ASSERT_EQ(system->enumAdapterModes(0, 1, &m), gfxOk);
    EXPECT_EQ(m, (gfxDisplayMode{800, 600, 60, gfxFmtX8R8G8B8}));
    EXPECT_EQ(system->enumAdapterModes(2, 0, &m), gfxErrNotAvailable);
}

TEST_F(System, MadeUpAdapterRefusesWhatItDoesNotOffer) {
    gfxTestAdapter a = gfxTestDefaultAdapter();
    // 8-8-8-8 with alpha is left out, while 4-4-4-4 stays as the format that the size and mip-map
    // checks below can use.
    a.textureFormats = {gfxFmtR5G6B5, gfxFmtA1R5G5B5, gfxFmtA4R4G4B4};
    a.caps.maxTextureWidth = a.caps.maxTextureHeight = 256;
    // Masking clears this one flag and leaves the adapter's other capabilities as the default
    // gives them.
    a.caps.rasterCaps &= ~uint32_t(gfxRasterFogTable);
    a.caps.textureCaps &= ~uint32_t(gfxTexCapMipMap);
    a.multisample4 = false;
    a.vertexProcessing = gfxCreateSoftwareVertexProcessing;
    gfxTestSetAdapters({a});
    make();
    EXPECT_EQ(system->checkDeviceFormat(0, gfxDeviceHardware, gfxFmtR5G6B5, 0, gfxResourceTexture,
                                        gfxFmtA8R8G8B8),
              gfxErrNotAvailable);
    EXPECT_EQ(system->checkDeviceFormat(0, gfxDeviceHardware, gfxFmtR5G6B5, 0, gfxResourceTexture,
                                        gfxFmtA4R4G4B4),
              gfxOk);
    EXPECT_EQ(system->checkDeviceMultiSampleType(0, gfxDeviceHardware, gfxFmtR5G6B5, false, 4),
              gfxErrNotAvailable);
    gfxCaps caps;
    system->getDeviceCaps(0, gfxDeviceHardware, &caps);
    EXPECT_FALSE(caps.rasterCaps & gfxRasterFogTable);

    // The driver tries hardware, mixed, then software vertex processing.
    gfxPresentParams p = driverParams();
    gfxDevice* device = nullptr;
    EXPECT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                   &p, &device),
              gfxErrNotAvailable);
    EXPECT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateMixedVertexProcessing, &p,
                                   &device),
              gfxErrNotAvailable);
    ASSERT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateSoftwareVertexProcessing,
                                   &p, &device),
              gfxOk)
        << gfxTestLastMessage();
    // The device is asked here, not the system, as it was made with software vertex processing.
    device->getDeviceCaps(&caps);
    EXPECT_FALSE(caps.devCaps & gfxDevCapHardwareTransform);
    gfxTexture* t = nullptr;
    // The size is within the limit of 256, so the format is the only reason to refuse, and the
    // result differs from that for a bad size.
    EXPECT_EQ(device->createTexture(64, 64, 1, 0, gfxFmtA8R8G8B8, gfxPoolManaged, &t),
              gfxErrNotAvailable);
    // The format is offered this time, so 512 against the limit of 256 is what makes the call
    // invalid.
    EXPECT_EQ(device->createTexture(512, 512, 1, 0, gfxFmtA4R4G4B4, gfxPoolManaged, &t),
              gfxErrInvalidCall);
    // Exactly the largest size allowed. Zero levels asks for the full chain, which would be 9
    // levels from 256 down to 1, but without the mip-map capability only the top one is made.
    ASSERT_EQ(device->createTexture(256, 256, 0, 0, gfxFmtA4R4G4B4, gfxPoolManaged, &t), gfxOk);
    EXPECT_EQ(t->getLevelCount(), 1u); // no mip-maps on this adapter
    t->release();
    gfxPresentParams aa = driverParams();
    // Four samples were switched off above. The check function reports that as not available,
    // whereas reset() treats it as an invalid call.
    aa.multiSampleType = 4;
    aa.swapEffect = gfxSwapDiscard;
    EXPECT_EQ(device->reset(&aa), gfxErrInvalidCall);
    EXPECT_EQ(device->release(), 0u);
}

TEST_F(System, FullScreenNeedsOneOfTheAdaptersModes) {
    gfxTestAdapter a = gfxTestDefaultAdapter();
    a.modes = {{800, 600, 60, gfxFmtR5G6B5}};
    gfxTestSetAdapters({a});
    make();
    gfxPresentParams p = driverParams();
    gfxDevice* device = nullptr;
    EXPECT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                   &p, &device),
              gfxErrInvalidCall);
    // The message must name the refused size, so that a failure log shows which mode was missing.
    EXPECT_NE(gfxTestLastMessage().find("640x480"), std::string::npos) << gfxTestLastMessage();
    // Only the size changes, which shows that it alone caused the first refusal.
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    ASSERT_EQ(system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                   &p, &device),
              gfxOk);
    device->release();
}

} // namespace
