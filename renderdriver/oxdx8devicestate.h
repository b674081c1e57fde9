// oxDX8DeviceState: what the driver knows of the graphics system and its device, one per loaded
// driver. It outlives the display object (close deletes the display, open makes a new one),
// so that the probe's choices and the adapter in use survive; the display writes it, every
// other part of the driver reads it.
#pragma once

#include "gfxsystem.h"
#include "oxpixelformat.h"

#include <cstdint>

// One texture format the device accepts, as the engine names it and as the device does.
struct oxTextureFormatEntry {
    oxImagePixelFormat engineFormat = OX_PIXEL_UNKNOWN;
    gfxFormat deviceFormat = gfxFmtUnknown;
    uint8_t usable = 0;
};

struct oxDX8DeviceState {
    static constexpr int kMaxTextureFormats = 64;

    gfxSystem* system = nullptr;
    gfxDevice* device = nullptr;
    // Set by selectAdapter; 0 until then.
    uint32_t adapter = 0;
    // Read from the adapter when the display is made and again after the device is.
    gfxDisplayMode displayMode;
    gfxPresentParams presentParams;
    // The parameters in force before the last mode change.
    gfxPresentParams previousParams;
    gfxCaps caps;
    // Read back after device creation and after a mode change; windows clamp to it.
    gfxViewport viewport;
    // Kept by the context between restoring and releasing its device objects.
    gfxSurface* backBuffer = nullptr;
    gfxSurface* depthSurface = nullptr;
    // The 16-bit back-buffer format the last probed adapter runs full screen.
    gfxFormat format16 = gfxFmtR5G6B5;
    // The display mode's format, for texture-format checks.
    gfxFormat adapterFormat = gfxFmtUnknown;
    bool hardwareVertexProcessing = false;
    winWindow* deviceWindow = nullptr;
    winWindow* focusWindow = nullptr;
    // Presentation is always full screen (the stand-in scales the frame into the window).
    bool windowed = false;
    // Copied from the selected adapter record at every mode change.
    bool mipMaps = false;

    oxTextureFormatEntry textureFormats[kMaxTextureFormats];
    int textureFormatCount = 0;

    // Vertex format codes of the drawing layouts.
    uint16_t fvf2d = 0;
    uint16_t fvf2dTextured = 0;
    uint16_t fvf3d = 0;
    uint16_t fvf3dUnlit = 0;
    uint16_t fvf3dPlain = 0;

    // The engine's format of a device format in the texture-format table; OX_PIXEL_UNKNOWN when
    // it is not listed.
    oxImagePixelFormat engineFormatOf(gfxFormat deviceFormat) const;
    // The device format of an engine format in the table; gfxFmtUnknown when it is not listed.
    gfxFormat deviceFormatOf(oxImagePixelFormat engineFormat) const;
};
