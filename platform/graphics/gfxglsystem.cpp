// The graphics system: adapters from SDL's displays and an OpenGL probe (or the test hooks'
// made-up ones), modes, format and device checks, and device creation.
#include "gfxglsystem.h"
#include "gfxdebug.h"
#include "gfxgldevice.h"
#include "gfxglfunctions.h"
#include "winwindow.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The made-up adapters of the test hooks (gfxtesthooks.cpp).
const std::vector<gfxTestAdapter>& gfxTestAdapterList();

namespace {

bool contains(const std::vector<gfxFormat>& list, gfxFormat f) {
    return std::find(list.begin(), list.end(), f) != list.end();
}

// Two formats stand for every display: SDL counts 16 bits for RGB565, which becomes R5G6B5, and 24
// for XRGB8888, which with all other counts becomes X8R8G8B8.
gfxFormat formatOfSdl(uint32_t sdlFormat) {
    return SDL_BITSPERPIXEL(sdlFormat) == 16 ? gfxFmtR5G6B5 : gfxFmtX8R8G8B8;
}

// What OpenGL offers, read once from a small hidden context.
const gfxGLProbe& probeOnce() {
    // Kept for the life of the process: the reference handed out stays good, and later calls make
    // no further window or context.
    static gfxGLProbe probe;
    static bool done = false;
    if (done)
        return probe;
    // Set before the work starts, so that a failed probe is not tried again either; later calls
    // get the same result with its reason in why.
    done = true;
    // Creating a context in SDL also makes it current, so whatever the calling thread had current
    // is noted here and put back at the end.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        probe.why = std::string("no window for OpenGL: ") + SDL_GetError();
        return probe;
    }
    // SDL reads these attributes when the context is created, so they have to be set before the
    // next call.
    gfxRequestContextAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context) {
        SDL_GL_MakeCurrent(window, context);
        probe = gfxProbeCurrentContext();
        // The context is let go of before it is deleted, and it is deleted before its window is
        // destroyed.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    } else {
        probe.why = std::string("no OpenGL context: ") + SDL_GetError();
    }
    SDL_DestroyWindow(window);
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    return probe;
}

// Makes one adapter per SDL display. They all share the one probe, so they differ only in name,
// desktop mode and mode list. Without video the list is empty; without usable OpenGL the displays
// are still listed, but stripped of what a device needs.
std::vector<gfxAdapterInfo> realAdapters() {
    std::vector<gfxAdapterInfo> adapters;
    if (!winInitVideo())
        return adapters;
    const gfxGLProbe& probe = probeOnce();
    if (!probe.ok)
        gfxReport("OpenGL is not usable: %s", probe.why.c_str());
    const int displays = SDL_GetNumVideoDisplays();
    for (int d = 0; d < displays; ++d) {
        gfxAdapterInfo a;
        const char* name = SDL_GetDisplayName(d);
        a.description = (probe.ok ? probe.renderer : std::string("OpenGL")) + " on " +
                        (name ? name : "display");
        SDL_DisplayMode m;
        // If SDL cannot tell, desktop keeps the values gfxAdapterInfo starts with. A refresh rate
        // of 0 is SDL's way of saying unknown and is taken as 60.
        if (SDL_GetDesktopDisplayMode(d, &m) == 0)
            a.desktop = {uint32_t(m.w), uint32_t(m.h),
                         uint32_t(m.refresh_rate > 0 ? m.refresh_rate : 60), formatOfSdl(m.format)};
        // The frame is scaled to the screen, so the classic sizes are there as well as the
        // display's own.
        std::vector<std::pair<uint32_t, uint32_t>> sizes{{640, 480}};
        // 640x480 is offered whatever the desktop, the larger two only where both sides fit: a
        // 1280x720 desktop gains 800x600 but not 1024x768, because 768 exceeds 720.
        for (auto [w, h] : {std::pair<uint32_t, uint32_t>{800, 600}, {1024, 768}})
            if (w <= a.desktop.width && h <= a.desktop.height)
                sizes.push_back({w, h});
        // SDL lists a size once for each refresh rate and pixel format it has. Only the size is
        // taken here, so repeats are expected. This loop also reuses m, so the desktop mode must
        // have been copied out before it.
        for (int i = 0; i < SDL_GetNumDisplayModes(d); ++i)
            if (SDL_GetDisplayMode(d, i, &m) == 0 && m.w > 0 && m.h > 0)
                sizes.push_back({uint32_t(m.w), uint32_t(m.h)});
        // std::unique drops only neighbouring repeats, hence the sort first. Pairs sort by width
        // and then height, which also fixes the order enumAdapterModes reports.
        std::sort(sizes.begin(), sizes.end());
        sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        a.modes.clear();
        // Each size yields two modes, 16-bit first, both at the desktop's refresh rate: 640x480
        // and 800x600 alone make four entries. Full-screen requests are matched against these
        // entries by size and format.
        for (auto [w, h] : sizes)
            for (gfxFormat f : {gfxFmtR5G6B5, gfxFmtX8R8G8B8})
                a.modes.push_back({w, h, a.desktop.refreshRate, f});
        // The empty lists and the zero mask are how the rest of the system learns that the adapter
        // cannot draw: checkDeviceType and createDevice test fullScreenFormats, checkDeviceFormat
        // tests both lists, and createDevice finds no kind of vertex processing.
        if (!probe.ok) {
            a.fullScreenFormats.clear();
            a.textureFormats.clear();
            a.vertexProcessing = 0;
        }
        a.multisample4 = probe.ok && probe.maxSamples >= 4;
        a.caps = gfxCapsOfProbe(probe, uint32_t(d));
        adapters.push_back(a);
    }
    return adapters;
}

} // namespace

// To be called before SDL_GL_CreateContext. The compatibility profile is needed because lights,
// clip planes and texture units of the fixed-function pipeline, which the probe asks about, are
// absent from a core profile.
void gfxRequestContextAttributes() {
    // Only the kind of context: the window's framebuffer was chosen when it was made.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // The version is a lower bound: a driver may hand back a later one that is compatible with
    // 2.1.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

// Needs a context current on the calling thread and leaves it current. Whether OpenGL is usable is
// decided by loading the functions, not by comparing version numbers; the first strings and limits
// are filled in even when that fails.
gfxGLProbe gfxProbeCurrentContext() {
    gfxGLProbe p;
    // glGetString answers null on an error, and a std::string must not be built from null, so that
    // case becomes an empty string.
    auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "");
    };
    p.renderer = text(GL_RENDERER);
    p.vendor = text(GL_VENDOR);
    p.version = text(GL_VERSION);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &p.maxTextureSize);
    glGetIntegerv(GL_MAX_SAMPLES, &p.maxSamples);
    glGetIntegerv(GL_MAX_LIGHTS, &p.maxLights);
    glGetIntegerv(GL_MAX_CLIP_PLANES, &p.maxClipPlanes);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &p.textureUnits);
    // A limit the driver does not know raises an error and leaves the field at its initial value.
    // The error flags are emptied here so that a later glGetError does not report them against
    // some other call.
    while (glGetError() != GL_NO_ERROR) {
    }
    std::string missing;
    p.ok = gfxLoadGLFunctions(&missing);
    if (!p.ok)
        p.why = "OpenGL " + p.version + " lacks " + missing;
    return p;
}

// Turns the probe's raw numbers into device limits. After a failed probe only the ordinal is set
// and everything else stays as gfxCaps starts out.
gfxCaps gfxCapsOfProbe(const gfxGLProbe& probe, uint32_t adapter) {
    gfxCaps c;
    c.adapterOrdinal = adapter;
    if (!probe.ok)
        return c;
    c.devCaps = gfxDevCapHardwareTransform;
    c.rasterCaps = gfxRasterFogTable | gfxRasterFogVertex | gfxRasterWFog | gfxRasterZBias |
                   gfxRasterMipMapLodBias;
    c.textureCaps = gfxTexCapMipMap | gfxTexCapAlpha;
    // Limits are raised to at least 1 while still signed: a -1 cast straight to uint32_t would
    // read as 4294967295.
    c.maxTextureWidth = c.maxTextureHeight = uint32_t(std::max(1, probe.maxTextureSize));
    c.maxTextureBlendStages = c.maxSimultaneousTextures =
        std::min<uint32_t>(gfxMaxTextureStages, uint32_t(std::max(1, probe.textureUnits)));
    // Here 0 is a valid answer, so only negatives are lifted. The cap of 8 matches the array
    // gfxGLState::activeLights fills: a driver with 16 lights still reports 8.
    c.maxActiveLights = std::min<uint32_t>(8, uint32_t(std::max(0, probe.maxLights)));
    c.maxUserClipPlanes = std::min<uint32_t>(6, uint32_t(std::max(0, probe.maxClipPlanes)));
    c.maxPrimitiveCount = 1u << 20;
    c.maxVertexIndex = 0xFFFFFF;
    c.maxPointSize = 64.0f;
    return c;
}

// Fills in what the caller left open and then checks the result, reporting the first thing that is
// wrong. It writes into *params as it goes, so after a false answer some fields may already be
// changed; a caller that must keep its values passes a copy, as createDevice does.
bool gfxCheckPresentParams(const gfxAdapterInfo& adapter, winWindow* window,
                           gfxPresentParams* params) {
    gfxPresentParams& p = *params;
    if (p.backBufferCount == 0)
        p.backBufferCount = 1;
    if (p.backBufferCount > 3) {
        gfxReport("present parameters: %u back buffers (at most 3)", p.backBufferCount);
        return false;
    }
    if (p.swapEffect < gfxSwapDiscard || p.swapEffect > gfxSwapCopy) {
        gfxReport("present parameters: no swap effect %u", p.swapEffect);
        return false;
    }
    if (p.windowed) {
        // Each side is filled in on its own: asking for 800x0 in a window whose frame is 640x480
        // gives 800x480. A frame without area leaves a 0, which the size check below refuses.
        if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
            int32_t w = 0, h = 0;
            winGetFrameSize(window, &w, &h);
            p.backBufferWidth = p.backBufferWidth ? p.backBufferWidth : uint32_t(std::max(0, w));
            p.backBufferHeight = p.backBufferHeight ? p.backBufferHeight : uint32_t(std::max(0, h));
        }
        // Only windowed devices may leave the format open. This has to come before the format
        // check, which does not accept gfxFmtUnknown.
        if (p.backBufferFormat == gfxFmtUnknown)
            p.backBufferFormat = adapter.desktop.format;
        if (p.backBufferFormat != gfxFmtX8R8G8B8 && p.backBufferFormat != gfxFmtA8R8G8B8 &&
            p.backBufferFormat != gfxFmtR5G6B5 && p.backBufferFormat != gfxFmtX1R5G5B5) {
            gfxReport("present parameters: format %u cannot be a back buffer", p.backBufferFormat);
            return false;
        }
        if (p.backBufferWidth == 0 || p.backBufferHeight == 0 || p.backBufferWidth > 16384 ||
            p.backBufferHeight > 16384) {
            gfxReport("present parameters: back buffer %ux%u", p.backBufferWidth,
                      p.backBufferHeight);
            return false;
        }
    } else {
        // Full screen nothing is filled in: the size and format must equal one listed mode
        // exactly. The refresh rate is not compared.
        if (!contains(adapter.fullScreenFormats, p.backBufferFormat)) {
            gfxReport("present parameters: format %u is not offered full screen",
                      p.backBufferFormat);
            return false;
        }
        const bool listed =
            std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const gfxDisplayMode& m) {
                return m.width == p.backBufferWidth && m.height == p.backBufferHeight &&
                       m.format == p.backBufferFormat;
            });
        if (!listed) {
            gfxReport("present parameters: %ux%u in format %u is not a mode of the adapter",
                      p.backBufferWidth, p.backBufferHeight, p.backBufferFormat);
            return false;
        }
    }
    // One flag covers both sample counts, so 2 samples are refused too on an adapter whose OpenGL
    // offers fewer than 4.
    if (p.multiSampleType != 0) {
        if ((p.multiSampleType != 2 && p.multiSampleType != 4) || !adapter.multisample4) {
            gfxReport("present parameters: %u samples are not offered", p.multiSampleType);
            return false;
        }
        if (p.swapEffect != gfxSwapDiscard) {
            gfxReport("present parameters: multisampling needs the discard swap effect");
            return false;
        }
    }
    // The depth format matters only when a depth buffer is asked for; otherwise any value passes.
    if (p.enableAutoDepthStencil && p.autoDepthStencilFormat != gfxFmtD16 &&
        p.autoDepthStencilFormat != gfxFmtD24S8) {
        gfxReport("present parameters: %u is not a depth format", p.autoDepthStencilFormat);
        return false;
    }
    if (p.presentationInterval > gfxIntervalImmediate) {
        gfxReport("present parameters: no presentation interval %u", p.presentationInterval);
        return false;
    }
    if (p.flags & ~uint32_t(gfxPresentLockableBackBuffer)) {
        gfxReport("present parameters: unknown flags 0x%x", p.flags);
        return false;
    }
    // Null stands for the window given. In createDevice this cannot fail, since window was itself
    // taken from deviceWindow when that was set.
    if (p.deviceWindow && p.deviceWindow != window) {
        gfxReport("present parameters: the device window cannot change");
        return false;
    }
    return true;
}

// -----------------------------------------------------------------------------------------

gfxGLSystem::gfxGLSystem(std::vector<gfxAdapterInfo> adapters, bool fake)
    : adapters_(std::move(adapters)), fake_(fake) {}

// The last release deletes the object, so it must have come from new, and the 0 is returned as a
// constant because refs_ is gone by then. A count already at 0 is not lowered further.
uint32_t gfxGLSystem::release() {
    if (refs_ == 0 || --refs_ > 0)
        return refs_;
    delete this;
    return 0;
}

// Guards the public calls: once it answers true, adapters_ may be indexed with adapter. call is
// the name put into the report.
bool gfxGLSystem::valid(uint32_t adapter, gfxDeviceType type, const char* call) const {
    if (adapter >= adapters_.size()) {
        gfxReport("%s: no adapter %u", call, adapter);
        return false;
    }
    if (type != gfxDeviceHardware) {
        gfxReport("%s: no device type %u", call, type);
        return false;
    }
    return true;
}

gfxResult gfxGLSystem::getAdapterIdentifier(uint32_t adapter, uint32_t,
                                            gfxAdapterIdentifier* identifier) {
    // This call has no device type, so the hardware type is passed and only the adapter number can
    // fail. A null identifier is refused without a report.
    if (!valid(adapter, gfxDeviceHardware, "getAdapterIdentifier") || !identifier)
        return gfxErrInvalidCall;
    const gfxAdapterInfo& a = adapters_[adapter];
    if (a.identifierFails) {
        gfxReport("getAdapterIdentifier: the adapter does not say who it is");
        return gfxErrNotAvailable;
    }
    *identifier = gfxAdapterIdentifier{};
    // snprintf cuts long names to the field and always ends them with a zero; passing the name
    // through "%s" keeps a percent sign in it from being read as a format.
    std::snprintf(identifier->driver, sizeof identifier->driver, "%s",
                  fake_ ? "test adapter" : "OpenGL stand-in");
    std::snprintf(identifier->description, sizeof identifier->description, "%s",
                  a.description.c_str());
    return gfxOk;
}

uint32_t gfxGLSystem::getAdapterModeCount(uint32_t adapter) {
    // An unknown adapter counts 0 modes without a report, so a loop over its modes simply does not
    // run.
    return adapter < adapters_.size() ? uint32_t(adapters_[adapter].modes.size()) : 0;
}

gfxResult gfxGLSystem::enumAdapterModes(uint32_t adapter, uint32_t mode,
                                        gfxDisplayMode* displayMode) {
    if (!valid(adapter, gfxDeviceHardware, "enumAdapterModes") || !displayMode)
        return gfxErrInvalidCall;
    const gfxAdapterInfo& a = adapters_[adapter];
    // Tested before the mode number, so such an adapter answers gfxErrNotAvailable for every
    // number, even though getAdapterModeCount still gives its count.
    if (a.modeEnumerationFails) {
        gfxReport("enumAdapterModes: the adapter's modes cannot be read");
        return gfxErrNotAvailable;
    }
    if (mode >= a.modes.size()) {
        gfxReport("enumAdapterModes: no mode %u", mode);
        return gfxErrInvalidCall;
    }
    *displayMode = a.modes[mode];
    return gfxOk;
}

gfxResult gfxGLSystem::getAdapterDisplayMode(uint32_t adapter, gfxDisplayMode* displayMode) {
    if (!valid(adapter, gfxDeviceHardware, "getAdapterDisplayMode") || !displayMode)
        return gfxErrInvalidCall;
    // gfxFullScreenModeOf writes the mode when it answers true; otherwise the adapter's desktop
    // mode is the answer.
    if (!gfxFullScreenModeOf(adapter, displayMode))
        *displayMode = adapters_[adapter].desktop;
    return gfxOk;
}

gfxResult gfxGLSystem::checkDeviceType(uint32_t adapter, gfxDeviceType type,
                                       gfxFormat displayFormat, gfxFormat backBufferFormat,
                                       bool windowed) {
    if (!valid(adapter, type, "checkDeviceType"))
        return gfxErrInvalidCall;
    const gfxAdapterInfo& a = adapters_[adapter];
    bool ok;
    // In a window the back buffer may differ from the desktop: with an X8R8G8B8 desktop, an R5G6B5
    // back buffer passes, while the same pair full screen fails because the two must be equal. The
    // four formats are those gfxCheckPresentParams accepts for windows, so the two lists have to
    // change together.
    if (windowed)
        ok = !a.fullScreenFormats.empty() && displayFormat == a.desktop.format &&
             (backBufferFormat == gfxFmtX8R8G8B8 || backBufferFormat == gfxFmtA8R8G8B8 ||
              backBufferFormat == gfxFmtR5G6B5 || backBufferFormat == gfxFmtX1R5G5B5);
    else
        ok = displayFormat == backBufferFormat && contains(a.fullScreenFormats, displayFormat);
    return ok ? gfxOk : gfxErrNotAvailable;
}

gfxResult gfxGLSystem::checkDeviceFormat(uint32_t adapter, gfxDeviceType type, gfxFormat, uint32_t,
                                         gfxResourceType resource, gfxFormat checkFormat) {
    if (!valid(adapter, type, "checkDeviceFormat"))
        return gfxErrInvalidCall;
    const gfxAdapterInfo& a = adapters_[adapter];
    // Stays false for a resource type that has no case below.
    bool ok = false;
    switch (resource) {
    case gfxResourceTexture:
        ok = contains(a.textureFormats, checkFormat);
        break;
    // Colour surfaces depend on the adapter having texture formats, depth surfaces on its having
    // full-screen formats; a failed probe empties both lists, so neither is offered then.
    case gfxResourceSurface:
        ok = (!a.textureFormats.empty() && gfxIsColourFormat(checkFormat)) ||
             (!a.fullScreenFormats.empty() &&
              (checkFormat == gfxFmtD16 || checkFormat == gfxFmtD24S8));
        break;
    // Buffer answers depend on the format alone, so they hold even for an adapter that cannot
    // draw.
    case gfxResourceIndexBuffer:
        ok = checkFormat == gfxFmtIndex16 || checkFormat == gfxFmtIndex32;
        break;
    case gfxResourceVertexBuffer:
        ok = checkFormat == gfxFmtUnknown;
        break;
    }
    return ok ? gfxOk : gfxErrNotAvailable;
}

gfxResult gfxGLSystem::checkDeviceMultiSampleType(uint32_t adapter, gfxDeviceType type,
                                                  gfxFormat surfaceFormat, bool, uint32_t samples) {
    if (!valid(adapter, type, "checkDeviceMultiSampleType"))
        return gfxErrInvalidCall;
    // No multisampling is available with every format, so the surface format is not looked at.
    if (samples == 0)
        return gfxOk;
    const gfxAdapterInfo& a = adapters_[adapter];
    const bool ok = (samples == 2 || samples == 4) && a.multisample4 &&
                    (gfxIsColourFormat(surfaceFormat) || surfaceFormat == gfxFmtD16 ||
                     surfaceFormat == gfxFmtD24S8);
    return ok ? gfxOk : gfxErrNotAvailable;
}

gfxResult gfxGLSystem::getDeviceCaps(uint32_t adapter, gfxDeviceType type, gfxCaps* caps) {
    if (!valid(adapter, type, "getDeviceCaps") || !caps)
        return gfxErrInvalidCall;
    *caps = adapters_[adapter].caps;
    // Overwritten so that the ordinal agrees with the number asked for, whatever the adapter's
    // entry holds.
    caps->adapterOrdinal = adapter;
    return gfxOk;
}

// Refuses in steps, from cheap argument checks to the adapter's abilities and the present
// parameters, and makes the device last. Once the first check has passed, *device is null on every
// failure, and *params is changed only on success.
gfxResult gfxGLSystem::createDevice(uint32_t adapter, gfxDeviceType type, winWindow* focusWindow,
                                    uint32_t behaviour, gfxPresentParams* params,
                                    gfxDevice** device) {
    if (!valid(adapter, type, "createDevice") || !device || !params)
        return gfxErrInvalidCall;
    *device = nullptr;
    winWindow* window = params->deviceWindow ? params->deviceWindow : focusWindow;
    if (!winGetNativeWindow(window)) {
        gfxReport("createDevice: no window to draw in");
        return gfxErrInvalidCall;
    }
    if (gfxDeviceOnWindow(window)) {
        gfxReport("createDevice: the window has a device already");
        return gfxErrInvalidCall;
    }
    const uint32_t kinds = gfxCreateHardwareVertexProcessing | gfxCreateMixedVertexProcessing |
                           gfxCreateSoftwareVertexProcessing;
    const uint32_t kind = behaviour & kinds;
    // Exactly one bit must be set. kind & (kind - 1) clears the lowest one: binary 0110 & 0101
    // leaves 0100, so two kinds are refused, while 0100 & 0011 leaves 0. Other bits of behaviour
    // are neither checked nor passed on.
    if (kind == 0 || (kind & (kind - 1)) != 0) {
        gfxReport("createDevice: behaviour 0x%x names no one kind of vertex processing", behaviour);
        return gfxErrInvalidCall;
    }
    const gfxAdapterInfo& a = adapters_[adapter];
    if (!(a.vertexProcessing & kind)) {
        gfxReport("createDevice: the adapter does not offer vertex processing 0x%x", kind);
        return gfxErrNotAvailable;
    }
    if (a.fullScreenFormats.empty()) {
        gfxReport("createDevice: the adapter cannot draw");
        return gfxErrNotAvailable;
    }
    // Checked on a copy, because gfxCheckPresentParams may fill in fields before it fails. The
    // caller gets the completed values, such as the actual back buffer size, once the device
    // exists.
    gfxPresentParams checked = *params;
    if (!gfxCheckPresentParams(a, window, &checked))
        return gfxErrInvalidCall;
    gfxGLDevice* d = nullptr;
    const gfxResult r = gfxGLDevice::create(a, adapter, window, kind, checked, &d);
    if (gfxFailed(r))
        return r;
    *params = checked;
    *device = d;
    return gfxOk;
}

// Answers null for another version or when video cannot start; otherwise the caller owns the
// system and gives it up through release.
gfxSystem* gfxCreateSystem(uint32_t sdkVersion) {
    if (sdkVersion != gfxSdkVersion) {
        gfxReport("gfxCreateSystem: version %u, expected %u", sdkVersion, gfxSdkVersion);
        return nullptr;
    }
    if (!winInitVideo()) {
        gfxReport("gfxCreateSystem: %s", winLastError());
        return nullptr;
    }
    const std::vector<gfxTestAdapter>& fakes = gfxTestAdapterList();
    // Made-up adapters replace the real ones entirely, so the displays are not listed and OpenGL
    // is not probed here. Video must have started in either case.
    if (!fakes.empty())
        return new gfxGLSystem(fakes, true);
    return new gfxGLSystem(realAdapters(), false);
}
