// Hooks for tests of the render driver and of the stand-in itself: made-up adapters (their
// modes, formats and capabilities), counts and a log of the calls that reach a device, a device
// lost on request, resets that fail a given number of times, the stand-in's last diagnostic, and
// the back buffer saved as a TGA picture.
#pragma once

#include "gfxsystem.h"

#include <string>
#include <vector>

// A made-up adapter. Devices on it are real (OpenGL draws), but everything the system and the
// device report about the adapter comes from here, and the device refuses what it does not
// offer (texture formats, sizes above the largest texture, modes, multisampling, vertex
// processing kinds).
struct gfxTestAdapter {
    std::string description = "Test adapter";
    gfxDisplayMode desktop{1024, 768, 60, gfxFmtX8R8G8B8};
    std::vector<gfxDisplayMode> modes; // in enumeration order
    bool identifierFails = false;      // getAdapterIdentifier fails
    bool modeEnumerationFails = false; // enumAdapterModes fails
    std::vector<gfxFormat> fullScreenFormats{gfxFmtR5G6B5, gfxFmtX1R5G5B5, gfxFmtX8R8G8B8};
    std::vector<gfxFormat> textureFormats{gfxFmtX8R8G8B8, gfxFmtA8R8G8B8, gfxFmtX1R5G5B5,
                                          gfxFmtR5G6B5,   gfxFmtA1R5G5B5, gfxFmtA4R4G4B4};
    bool multisample4 = true;
    uint32_t vertexProcessing = gfxCreateHardwareVertexProcessing | gfxCreateMixedVertexProcessing |
                                gfxCreateSoftwareVertexProcessing; // kinds createDevice accepts
    gfxCaps caps;                                                  // see gfxTestDefaultAdapter
};

// An adapter like the real one: modes 640x480, 800x600, 1024x768 in 16 and 32 bits, all formats,
// mip-maps, table fog, 2048-pixel textures, 8 lights, 6 clip planes, 8 stages.
gfxTestAdapter gfxTestDefaultAdapter();

// Systems made after this call see these adapters instead of the real ones; an empty list brings
// the real ones back.
void gfxTestSetAdapters(const std::vector<gfxTestAdapter>& adapters);

// What reached a device.
struct gfxDeviceStats {
    uint32_t renderStates = 0;       // setRenderState calls
    uint32_t textureStageStates = 0; // setTextureStageState calls
    uint32_t textureBinds = 0;       // setTexture calls
    uint32_t transforms = 0;         // setTransform calls
    uint32_t lightCalls = 0;         // setLight and lightEnable calls
    uint32_t materials = 0;          // setMaterial calls
    uint32_t clipPlanes = 0;         // setClipPlane calls
    uint32_t viewports = 0;          // setViewport calls
    uint32_t drawCalls = 0;          // draws that drew
    uint32_t primitives = 0;         // primitives they drew
    uint32_t softwareLitDraws = 0;   // draws lit on the CPU (a ranged light took part)
    uint32_t clears = 0;
    uint32_t presents = 0;
    uint32_t resets = 0; // successful resets
    uint32_t failedResets = 0;
    uint32_t copies = 0;   // copyRects rectangles
    uint32_t glErrors = 0; // OpenGL errors seen (a fault of the stand-in)
};
gfxDeviceStats gfxTestGetStats(gfxDevice* device);
void gfxTestResetStats(gfxDevice* device);

// The OpenGL buffers behind a vertex buffer: the one draws read now, how many there are, and
// how many a buffer may have.
struct gfxTestBufferObjects {
    uint32_t current = 0;
    uint32_t count = 0;
    uint32_t limit = 0;
};
gfxTestBufferObjects gfxTestGetBufferObjects(gfxVertexBuffer* buffer);

// The call log: when on, each state-setting and drawing call is recorded in order.
enum gfxCallKind : uint32_t {
    gfxCallRenderState = 1,       // a = state, b = value
    gfxCallTextureStageState = 2, // a = stage, b = type, c = value
    gfxCallSetTexture = 3,        // a = stage, b = 1 when a texture, 0 when unbound
    gfxCallTransform = 4,         // a = type
    gfxCallLight = 5,             // a = index
    gfxCallLightEnable = 6,       // a = index, b = enable
    gfxCallMaterial = 7,
    gfxCallClipPlane = 8, // a = index
    gfxCallViewport = 9,
    gfxCallDraw = 10,  // a = primitive type, b = primitive count
    gfxCallClear = 11, // a = flags, b = colour
    gfxCallPresent = 12,
    gfxCallReset = 13, // a = 1 when it succeeded
};
struct gfxCallRecord {
    gfxCallKind kind;
    uint32_t a = 0, b = 0, c = 0;
};
void gfxTestEnableCallLog(gfxDevice* device, bool enable);
std::vector<gfxCallRecord> gfxTestGetCallLog(gfxDevice* device);
void gfxTestClearCallLog(gfxDevice* device);

// Loses the device now: testCooperativeLevel answers gfxErrDeviceLost for the next
// `lostChecks` calls, then gfxErrDeviceNotReset until a reset succeeds.
void gfxTestLoseDevice(gfxDevice* device, uint32_t lostChecks);

// The next `count` resets fail with gfxErrDeviceLost (the device stays lost).
void gfxTestFailResets(gfxDevice* device, uint32_t count);

// The last diagnostic text of the stand-in ("" when none since the last clear).
std::string gfxTestLastMessage();
void gfxTestClearMessages();

// The device made last and not yet destroyed, or null: for tests that drive a program's own
// drawing (a dialog's profile run) and look at what it drew.
gfxDevice* gfxTestLatestDevice();

// The device drawing into a window, or null: for tests that look at what a program's own
// drawing (a profile run) put there.
gfxDevice* gfxTestDeviceOnWindow(winWindow* window);

// What present put in the device's window (its drawable, 0xAARRGGBB, top row first). Meant
// for headless runs, where the window's framebuffer keeps what was presented.
std::vector<uint32_t> gfxTestReadPresented(gfxDevice* device, int32_t* width, int32_t* height);

// Writes the back buffer as an uncompressed 32-bit TGA picture (top row first). False on
// failure.
bool gfxTestSaveBackBuffer(gfxDevice* device, const char* path);
