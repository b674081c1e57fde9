// The graphics system on SDL and OpenGL: the adapters (real ones from SDL's displays and an
// OpenGL probe, or the test hooks' made-up ones), their modes, checks and capabilities, and the
// making of devices. Not for callers.
#pragma once

#include "gfxsystem.h"
#include "gfxtesthooks.h"

#include <string>
#include <vector>

// Everything the stand-in knows of an adapter; real adapters are described in the same record
// the test hooks use.
using gfxAdapterInfo = gfxTestAdapter;

// What OpenGL offers, as read from a context.
struct gfxGLProbe {
    bool ok = false;
    std::string why; // when not ok
    std::string renderer, vendor, version;
    int32_t maxTextureSize = 0, maxSamples = 0, maxLights = 0, maxClipPlanes = 0, textureUnits = 0;
};

// Reads the probe from the current context.
gfxGLProbe gfxProbeCurrentContext();

// The capabilities a real adapter offers with this OpenGL.
gfxCaps gfxCapsOfProbe(const gfxGLProbe& probe, uint32_t adapter);

// Sets SDL's context attributes for the compatibility context the stand-in draws with.
void gfxRequestContextAttributes();

// Checks present parameters for an adapter and a window, filling in what may be left open.
// False with the reason reported (gfxReport).
bool gfxCheckPresentParams(const gfxAdapterInfo& adapter, winWindow* window,
                           gfxPresentParams* params);

class gfxGLSystem final : public gfxSystem {
  public:
    gfxGLSystem(std::vector<gfxAdapterInfo> adapters, bool fake);

    uint32_t addRef() override { return ++refs_; }
    uint32_t release() override;
    uint32_t getAdapterCount() override { return uint32_t(adapters_.size()); }
    gfxResult getAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                   gfxAdapterIdentifier* identifier) override;
    uint32_t getAdapterModeCount(uint32_t adapter) override;
    gfxResult enumAdapterModes(uint32_t adapter, uint32_t mode,
                               gfxDisplayMode* displayMode) override;
    gfxResult getAdapterDisplayMode(uint32_t adapter, gfxDisplayMode* displayMode) override;
    gfxResult checkDeviceType(uint32_t adapter, gfxDeviceType type, gfxFormat displayFormat,
                              gfxFormat backBufferFormat, bool windowed) override;
    gfxResult checkDeviceFormat(uint32_t adapter, gfxDeviceType type, gfxFormat adapterFormat,
                                uint32_t usage, gfxResourceType resource,
                                gfxFormat checkFormat) override;
    gfxResult checkDeviceMultiSampleType(uint32_t adapter, gfxDeviceType type,
                                         gfxFormat surfaceFormat, bool windowed,
                                         uint32_t samples) override;
    gfxResult getDeviceCaps(uint32_t adapter, gfxDeviceType type, gfxCaps* caps) override;
    gfxResult createDevice(uint32_t adapter, gfxDeviceType type, winWindow* focusWindow,
                           uint32_t behaviour, gfxPresentParams* params,
                           gfxDevice** device) override;

  private:
    bool valid(uint32_t adapter, gfxDeviceType type, const char* call) const;

    std::vector<gfxAdapterInfo> adapters_;
    bool fake_;
    uint32_t refs_ = 1;
};
