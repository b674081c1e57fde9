// The display: adapter probing, device creation, clearing, presentation and release.
#include "oxdx8display.h"

#include "oxadapterrecord.h"
#include "winwindow.h"

namespace {

// Positions are already in screen space (x, y, z and reciprocal w), followed by a colour and one
// u, v pair. The text quads fill their vertices in that same order, so the code and the vertex
// structure have to change together.
constexpr uint16_t kFvf2d = gfxFvfXyzRhw | gfxFvfDiffuse | gfxFvfTex1;
// The 3-D codes differ in what a vertex carries: normal and colour here, colour without a normal
// in the next, neither in the last.
constexpr uint16_t kFvf3d = gfxFvfXyz | gfxFvfNormal | gfxFvfDiffuse | gfxFvfTex1;
constexpr uint16_t kFvf3dUnlit = gfxFvfXyz | gfxFvfDiffuse | gfxFvfTex1;
constexpr uint16_t kFvf3dPlain = gfxFvfXyz | gfxFvfTex1;

// The texture formats worth offering, in the order they are tried.
const struct {
    oxImagePixelFormat engine;
    gfxFormat device;
} kTextureCandidates[] = {
    {OX_PIXEL_X8R8G8B8, gfxFmtX8R8G8B8}, {OX_PIXEL_A8R8G8B8, gfxFmtA8R8G8B8},
    {OX_PIXEL_X1R5G5B5, gfxFmtX1R5G5B5}, {OX_PIXEL_R5G6B5, gfxFmtR5G6B5},
    {OX_PIXEL_A1R5G5B5, gfxFmtA1R5G5B5}, {OX_PIXEL_A4R4G4B4, gfxFmtA4R4G4B4},
};

// These are the two formats probeAdapter accepts for format16. A mode in either one is listed as
// 16-bit, whichever of them was chosen.
bool is16Bit(gfxFormat f) {
    return f == gfxFmtR5G6B5 || f == gfxFmtX1R5G5B5;
}

} // namespace

oxCDX8Display::oxCDX8Display(oxDX8DeviceState& gfxState) : state(gfxState) {
    // The result may be null. The object still exists then, and probeAdapter and createDevice
    // answer false.
    state.system = gfxCreateSystem(gfxSdkVersion);
    if (state.system)
        state.system->getAdapterDisplayMode(state.adapter, &state.displayMode);
}

oxCDX8Display::~oxCDX8Display() {
    // The device goes before the system that created it. The pointers are cleared because the
    // state outlives this object and the next display starts from it.
    releaseDevice();
    if (state.system) {
        state.system->release();
        state.system = nullptr;
    }
}

void oxCDX8Display::releaseDevice() {
    // Surfaces are let go before the device they belong to. Clearing each pointer makes a second
    // call harmless, which matters because both createDevice and the destructor call this.
    if (state.depthSurface) {
        state.depthSurface->release();
        state.depthSurface = nullptr;
    }
    if (state.backBuffer) {
        state.backBuffer->release();
        state.backBuffer = nullptr;
    }
    if (state.device) {
        state.device->release();
        state.device = nullptr;
    }
}

bool oxCDX8Display::probeAdapter(oxAdapterRecord* record, int adapter) {
    gfxSystem* system = state.system;
    if (!system || !record || adapter < 0)
        return false;
    const uint32_t a = uint32_t(adapter);
    record->spareFlag = 0;
    gfxAdapterIdentifier id;
    if (gfxFailed(system->getAdapterIdentifier(a, 0, &id)))
        return false;
    // Ends the fixed-size text before it is read as a string, even if the driver filled the whole
    // array.
    id.description[sizeof id.description - 1] = 0;
    record->setDescription(id.description);

    // 5-6-5 is preferred and 5-5-5 is the fallback. If neither runs, format16 keeps its earlier
    // value and the probe stops.
    if (gfxSucceeded(
            system->checkDeviceType(a, gfxDeviceHardware, gfxFmtR5G6B5, gfxFmtR5G6B5, false)))
        state.format16 = gfxFmtR5G6B5;
    else if (gfxSucceeded(system->checkDeviceType(a, gfxDeviceHardware, gfxFmtX1R5G5B5,
                                                  gfxFmtX1R5G5B5, false)))
        state.format16 = gfxFmtX1R5G5B5;
    else
        return false;
    if (gfxSucceeded(
            system->checkDeviceType(a, gfxDeviceHardware, gfxFmtX8R8G8B8, gfxFmtX8R8G8B8, false)))
        record->screen32Supported = 1;

    const uint32_t modeCount = system->getAdapterModeCount(a);
    for (uint32_t i = 0; i < modeCount; ++i) {
        gfxDisplayMode mode;
        // A failure here leaves the description and the modes added so far in the record, but
        // probed is not set.
        if (gfxFailed(system->enumAdapterModes(a, i, &mode)))
            return false;
        // Cross-multiplying tests for exactly 4:3 without division: 1024 x 768 gives 3072 on both
        // sides and stays, 1280 x 1024 gives 3840 against 4096 and is dropped.
        if (mode.width < 640 || mode.height < 480 || mode.width * 3 != mode.height * 4)
            continue;
        uint16_t bits;
        if (is16Bit(mode.format))
            bits = 16;
        else if (mode.format == gfxFmtX8R8G8B8)
            bits = 32;
        else
            continue;
        // The record stores 16-bit sizes. Without this test a width of 70000 would be cut to 4464.
        if (mode.width > 0xFFFF || mode.height > 0xFFFF)
            continue;
        record->addMode(uint16_t(mode.width), uint16_t(mode.height), bits);
    }
    // Set only once every mode has been read. The two queries below are optional extras: if one
    // fails, its field is left untouched and the probe still succeeds.
    record->probed = 1;

    if (gfxSucceeded(
            system->checkDeviceMultiSampleType(a, gfxDeviceHardware, state.format16, false, 4)))
        record->multisampleSupported = 1;
    gfxCaps caps;
    if (gfxSucceeded(system->getDeviceCaps(a, gfxDeviceHardware, &caps)) &&
        (caps.textureCaps & gfxTexCapMipMap))
        record->mipMapsSupported = 1;
    return true;
}

bool oxCDX8Display::createDevice(winWindow* window) {
    state.deviceWindow = window;
    // Our windows have no parents: the device window is its own top-level window.
    state.focusWindow = window;
    // The old parameters and device go before anything can fail, so a false return never leaves an
    // earlier device in the state.
    state.presentParams = gfxPresentParams{};
    releaseDevice();
    if (!state.system)
        return false;

    gfxPresentParams& p = state.presentParams;
    p.windowed = 0;
    state.windowed = false;
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = state.format16;
    p.backBufferCount = 1;
    p.swapEffect = gfxSwapFlip;
    p.presentationInterval = gfxIntervalOne;
    p.flags = gfxPresentLockableBackBuffer;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = gfxFmtD16;
    p.multiSampleType = 0;
    p.fullScreenRefreshRate = 0;
    p.deviceWindow = nullptr;

    const uint32_t behaviours[3] = {gfxCreateHardwareVertexProcessing,
                                    gfxCreateMixedVertexProcessing,
                                    gfxCreateSoftwareVertexProcessing};
    // Up to four rounds of three behaviours, twelve calls at most, from hardware to software
    // within each round. The first device made ends both loops.
    for (int attempt = 0; attempt < 4 && !state.device; ++attempt) {
        for (uint32_t behaviour : behaviours) {
            // Each attempt gets its own copy, so whatever a failed call writes into it cannot
            // reach the next one. The copy that worked is stored back.
            gfxPresentParams tried = p;
            if (gfxSucceeded(state.system->createDevice(state.adapter, gfxDeviceHardware,
                                                        state.focusWindow, behaviour, &tried,
                                                        &state.device)) &&
                state.device) {
                p = tried;
                // Mixed processing counts as hardware too; only the pure software behaviour clears
                // the flag.
                state.hardwareVertexProcessing = behaviour != gfxCreateSoftwareVertexProcessing;
                break;
            }
            state.device = nullptr;
        }
    }
    if (!state.device) {
        releaseDevice();
        return false;
    }

    state.device->getDeviceCaps(&state.caps);
    state.fvf2d = kFvf2d;
    state.fvf2dTextured = kFvf2d;
    state.fvf3d = kFvf3d;
    state.fvf3dUnlit = kFvf3dUnlit;
    state.fvf3dPlain = kFvf3dPlain;
    state.device->getViewport(&state.viewport);
    // Read again because creating a full-screen device can change the display mode. The screen
    // size and the texture-format checks below depend on the new values.
    state.system->getAdapterDisplayMode(state.adapter, &state.displayMode);
    screenWidth = float(state.displayMode.width);
    screenHeight = float(state.displayMode.height);

    // Restarting the count rebuilds the table for this device. Entries at or beyond the count may
    // be left from an earlier one and mean nothing.
    state.textureFormatCount = 0;
    state.adapterFormat = state.displayMode.format;
    for (const auto& c : kTextureCandidates) {
        if (state.textureFormatCount >= oxDX8DeviceState::kMaxTextureFormats)
            break;
        if (gfxSucceeded(state.system->checkDeviceFormat(state.adapter, gfxDeviceHardware,
                                                         state.adapterFormat, 0, gfxResourceTexture,
                                                         c.device))) {
            oxTextureFormatEntry& e = state.textureFormats[state.textureFormatCount++];
            e.engineFormat = c.engine;
            e.deviceFormat = c.device;
            e.usable = 1;
        }
    }
    return true;
}

void oxCDX8Display::clear(uint32_t argb, bool depthOnly) {
    if (!state.device)
        return;
    // With depthOnly the colour is passed but has no effect. Depth is reset to 1.0, the far end of
    // the range.
    const uint32_t flags = depthOnly ? gfxClearZBuffer : (gfxClearTarget | gfxClearZBuffer);
    state.device->clear(0, nullptr, flags, argb, 1.0f, 0);
}

bool oxCDX8Display::present() {
    if (!state.device)
        return true;
    if (state.focusWindow) {
        // A 640 x 480 back buffer gives the rectangle 1, 1, 639, 479. It is set again on every
        // frame.
        winRect r;
        r.left = 1;
        r.top = 1;
        r.right = int32_t(state.presentParams.backBufferWidth) - 1;
        r.bottom = int32_t(state.presentParams.backBufferHeight) - 1;
        winClipCursor(state.focusWindow, &r);
    }
    state.device->present();
    return true;
}

gfxPresentParams oxCDX8Display::modeParams(const oxAdapterRecord& record) {
    gfxPresentParams p;
    // A mode index the caller left outside the list takes the first mode, which always exists.
    oxAdapterMode mode{640, 480, 16};
    // The 640 x 480 default survives only when the list is empty. Only the size is taken from the
    // mode; the depth comes from the record's own screenDepth.
    if (record.modeIndex >= 0 && record.modeIndex < record.modes.count)
        mode = record.modes[record.modeIndex];
    else if (record.modes.count > 0)
        mode = record.modes[0];
    p.backBufferWidth = mode.width;
    p.backBufferHeight = mode.height;
    // Any depth other than 16 selects the 32-bit format.
    p.backBufferFormat = record.screenDepth == 16 ? state.format16 : gfxFmtX8R8G8B8;
    // A side effect on the shared state: the format changes as soon as the parameters are built,
    // before they are applied to a device.
    state.adapterFormat = p.backBufferFormat;
    p.windowed = 0;
    p.backBufferCount = 1;
    p.flags = gfxPresentLockableBackBuffer;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = gfxFmtD16;
    p.fullScreenRefreshRate = 0;
    p.presentationInterval = record.waitForRetrace ? gfxIntervalOne : gfxIntervalImmediate;
    // Direct3D 8 allows multisampling only with the discard swap effect, so the two are chosen
    // together. The 4 matches the sample count probeAdapter asked about.
    if (record.multisampleSupported && record.antialiasing) {
        p.multiSampleType = 4;
        p.swapEffect = gfxSwapDiscard;
    } else {
        p.multiSampleType = 0;
        p.swapEffect = gfxSwapFlip;
    }
    p.deviceWindow = state.deviceWindow;
    return p;
}
