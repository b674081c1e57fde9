// The graphics system: the adapters (one per display that SDL reports), their identifiers,
// display modes and capabilities, format checks, and the making of a device on a window.
//
// Display modes are the sizes SDL reports for the display together with 640 x 480, 800 x 600 and
// 1024 x 768 where the desktop is as large, each in the 16-bit format R5G6B5 and then the 32-bit
// format X8R8G8B8, smallest first. A full-screen device does not change the real display: its
// frame of the mode's size is shown scaled in the window (winwindow.h), and the adapter's current
// display mode is that frame's size and format while the device exists.
//
// Back-buffer formats: R5G6B5, X1R5G5B5, X8R8G8B8 (A8R8G8B8 in a window). Texture and image
// formats: the six colour formats. Depth: D16, D24S8. Multisampling: 2 or 4 samples when OpenGL
// offers them. Capabilities come from the OpenGL context (a small hidden context is made once,
// when one is asked for before any device exists).
#pragma once

#include "gfxdevice.h"

class gfxSystem : public gfxObject {
  public:
    virtual uint32_t getAdapterCount() = 0;
    // flags are unused.
    virtual gfxResult getAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                           gfxAdapterIdentifier* identifier) = 0;
    virtual uint32_t getAdapterModeCount(uint32_t adapter) = 0;
    virtual gfxResult enumAdapterModes(uint32_t adapter, uint32_t mode,
                                       gfxDisplayMode* displayMode) = 0;
    // The desktop mode, or the frame's while a full-screen device exists on the adapter.
    virtual gfxResult getAdapterDisplayMode(uint32_t adapter, gfxDisplayMode* displayMode) = 0;
    // Whether a device can run with this display and back-buffer format: full screen, both
    // must be the same 16- or 32-bit format; in a window, the display format must be the
    // desktop's.
    virtual gfxResult checkDeviceType(uint32_t adapter, gfxDeviceType type, gfxFormat displayFormat,
                                      gfxFormat backBufferFormat, bool windowed) = 0;
    // Whether a resource of the kind can have the format (usage is not examined).
    virtual gfxResult checkDeviceFormat(uint32_t adapter, gfxDeviceType type,
                                        gfxFormat adapterFormat, uint32_t usage,
                                        gfxResourceType resource, gfxFormat checkFormat) = 0;
    virtual gfxResult checkDeviceMultiSampleType(uint32_t adapter, gfxDeviceType type,
                                                 gfxFormat surfaceFormat, bool windowed,
                                                 uint32_t samples) = 0;
    virtual gfxResult getDeviceCaps(uint32_t adapter, gfxDeviceType type, gfxCaps* caps) = 0;
    // Makes the device: an OpenGL context on the device window (params->deviceWindow, else
    // focusWindow), which must be a window of winwindow.h with no device on it. behaviour is
    // one gfxCreate...VertexProcessing value. params is checked as reset checks it and written
    // back completed.
    virtual gfxResult createDevice(uint32_t adapter, gfxDeviceType type, winWindow* focusWindow,
                                   uint32_t behaviour, gfxPresentParams* params,
                                   gfxDevice** device) = 0;
};

// Makes the graphics system (starting SDL's video when needed). Null when the version is not
// gfxSdkVersion or there is no video.
gfxSystem* gfxCreateSystem(uint32_t sdkVersion);

// Receives the stand-in's diagnostics: why a call failed (always) and what the OpenGL layer
// reported. Null to stop. The texts are also kept for gfxTestLastMessage.
using gfxDebugCallback = void (*)(const char* text);
void gfxSetDebugCallback(gfxDebugCallback callback);
