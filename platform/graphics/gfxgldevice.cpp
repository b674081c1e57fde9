// The graphics device on an OpenGL compatibility context: frames, state, resources and draws.
#include "gfxgldevice.h"
#include "gfxdebug.h"
#include "gfxpixels.h"
#include "winwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Carries out fixed-function device calls on an OpenGL context owned by each device. Setters store
// values in state_ and mark groups dirty; a draw checks its arguments, has prepareDraw apply the
// state, points the vertex arrays at their source, draws, and ends in finishDraw. Untransformed
// vertices go to OpenGL as they lie, while screen-space ones are first converted into scratch_.
// Frame work such as clears, locks and copies goes through frame_, and code that changes OpenGL
// behind state_ must tell it so. While lost_ is set, drawing calls still check their arguments but
// leave OpenGL alone.
std::vector<gfxGLDevice*> liveDevices;
// The device whose context was last made current here. The destructor clears it, so a later device
// at the same address is not taken for the current one.
gfxGLDevice* currentDevice = nullptr;

// An unknown type leaves *mode as it was; checkDraw has set it to 0 beforehand.
bool modeOf(gfxPrimitiveType type, GLenum* mode) {
    switch (type) {
    case gfxPrimTriangleList:
        *mode = GL_TRIANGLES;
        return true;
    case gfxPrimTriangleFan:
        *mode = GL_TRIANGLE_FAN;
        return true;
    case gfxPrimTriangleStrip:
        *mode = GL_TRIANGLE_STRIP;
        return true;
    case gfxPrimLineList:
        *mode = GL_LINES;
        return true;
    case gfxPrimLineStrip:
        *mode = GL_LINE_STRIP;
        return true;
    case gfxPrimPointList:
        *mode = GL_POINTS;
        return true;
    default:
        return false;
    }
}

// Reads one index through memcpy, because the indices may come from a caller's memory with no
// alignment promised. The size_t casts keep the byte offset from wrapping at 32 bits.
uint32_t indexAt(const uint8_t* indices, uint32_t i, bool wide) {
    if (wide) {
        uint32_t v;
        std::memcpy(&v, indices + size_t(i) * 4, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, indices + size_t(i) * 2, 2);
    return v;
}

// Finds the smallest and largest index used: 7, 3, 9 gives 3 and 9. With count 0 the answer is lo
// = ~0 and hi = 0, which is no range at all, so the caller must leave before that case.
void indexSpan(const uint8_t* indices, uint32_t first, uint32_t count, bool wide, uint32_t* lo,
               uint32_t* hi) {
    uint32_t mn = ~0u, mx = 0;
    for (uint32_t i = first; i < first + count; ++i) {
        const uint32_t v = indexAt(indices, i, wide);
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    *lo = mn;
    *hi = mx;
}

// Multiplies row-vector matrices: a * b.
gfxMatrix multiply(const gfxMatrix& a, const gfxMatrix& b) {
    // With row vectors p * a * b applies a first, so processVertices multiplies world, then view,
    // then projection. The order cannot be swapped.
    gfxMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Accepts only a non-empty rectangle wholly inside w x h. The signs are tested before the casts,
// since a negative edge cast to unsigned would become a huge number.
bool insideTarget(const gfxRect& r, uint32_t w, uint32_t h) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           uint32_t(r.right) <= w && uint32_t(r.bottom) <= h;
}

} // namespace

// Finds a device by its window, or answers null. A device is listed from the start of setUp until
// its destructor ends.
gfxGLDevice* gfxDeviceOnWindow(winWindow* window) {
    for (gfxGLDevice* d : liveDevices)
        if (d->window() == window)
            return d;
    return nullptr;
}

// Answers with the mode of the first full-screen device on the adapter. When there is none, *mode
// is left untouched.
bool gfxFullScreenModeOf(uint32_t adapter, gfxDisplayMode* mode) {
    for (gfxGLDevice* d : liveDevices)
        if (d->adapterIndex() == adapter && d->fullScreen()) {
            d->getDisplayMode(mode);
            return true;
        }
    return false;
}

// Reports a refused call and gives back gfxErrInvalidCall, so that a check can be written as one
// return statement. The finished text is passed on through "%s", because a percent sign in it must
// not be read as a format again. Text beyond 511 characters is cut.
gfxResult gfxGLDevice::fail(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gfxReport("%s", text);
    return gfxErrInvalidCall;
}

// -----------------------------------------------------------------------------------------
// Making and destroying.

gfxResult gfxGLDevice::create(const gfxAdapterInfo& adapter, uint32_t adapterIndex,
                              winWindow* window, uint32_t behaviour, const gfxPresentParams& params,
                              gfxGLDevice** out) {
    auto* d = new gfxGLDevice;
    d->adapter_ = adapter;
    d->adapterIndex_ = adapterIndex;
    d->window_ = window;
    d->sdlWindow_ = static_cast<SDL_Window*>(winGetNativeWindow(window));
    d->behaviour_ = behaviour;
    d->params_ = params;
    std::string why;
    const gfxResult r = d->setUp(&why);
    // setUp can stop at any of its steps, so the destructor reached through release() tests the
    // context, glReady_ and the surfaces before undoing each. *out is not written on failure.
    if (gfxFailed(r)) {
        gfxReport("createDevice: %s", why.c_str());
        d->release();
        return r;
    }
    *out = d;
    return gfxOk;
}

// Builds everything that needs the context, in the order it depends on: context, function
// pointers, limits, fixed conventions, frame, surfaces, and then the start values. It cleans up
// nothing itself on failure; create releases the device, and the destructor undoes what was made.
gfxResult gfxGLDevice::setUp(std::string* why) {
    liveDevices.push_back(this);
    gfxRequestContextAttributes();
    context_ = SDL_GL_CreateContext(sdlWindow_);
    if (!context_) {
        *why = std::string("no OpenGL context: ") + SDL_GetError();
        return gfxErrNotAvailable;
    }
    // SDL_GL_CreateContext leaves the new context current, so makeCurrent has nothing to do yet.
    currentDevice = this;
    std::string missing;
    if (!gfxLoadGLFunctions(&missing)) {
        *why = "OpenGL lacks " + missing;
        return gfxErrNotAvailable;
    }
    // From here on the destructor may call OpenGL to delete objects. Before this point the loaded
    // function pointers may be incomplete, so it must not.
    glReady_ = true;
    const gfxGLProbe probe = gfxProbeCurrentContext();
    caps_ = adapter_.caps;
    caps_.adapterOrdinal = adapterIndex_;
    // A device made for software vertex processing alone must not claim hardware transform in its
    // caps.
    if (!(behaviour_ & (gfxCreateHardwareVertexProcessing | gfxCreateMixedVertexProcessing)))
        caps_.devCaps &= ~uint32_t(gfxDevCapHardwareTransform);
    // The limits are the smaller of what the context offers and what the adapter's caps promise,
    // with at most 8 lights and 8 clip planes. The inner max keeps a negative probe result from
    // turning into a huge unsigned number, and at least one texture unit is assumed.
    limits_.textureUnits = uint32_t(std::max(1, probe.textureUnits));
    limits_.lights = std::min<uint32_t>(uint32_t(std::max(0, probe.maxLights)), 8);
    limits_.clipPlanes = std::min<uint32_t>(uint32_t(std::max(0, probe.maxClipPlanes)), 8);
    limits_.textureUnits = std::min(limits_.textureUnits, caps_.maxTextureBlendStages);
    limits_.lights = std::min(limits_.lights, caps_.maxActiveLights);
    limits_.clipPlanes = std::min(limits_.clipPlanes, caps_.maxUserClipPlanes);

    // The device's conventions in OpenGL terms: upper-left origin with depth 0..1, the first
    // vertex giving a flat-shaded primitive its colour.
    gfxGL.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    gfxGL.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Rows are packed without padding. Three 16-bit pixels take 6 bytes, and with OpenGL's default
    // alignment of 4 each row would be taken to start 8 bytes after the last.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gfxGL.GenSamplers(GLsizei(gfxMaxTextureStages), samplers_);
    // A single white texel that every draw hands to state_.apply. Its maximum level is set to 0 so
    // that the one level counts as a complete texture even under a mip-mapping filter.
    glGenTextures(1, &white_);
    bindTextureForEdit(white_);
    const uint32_t whitePixel = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    // gfxFmtUnknown as the depth format asks for a frame without a depth buffer. reset uses the
    // same convention.
    if (!frame_.create(params_.backBufferWidth, params_.backBufferHeight, params_.backBufferFormat,
                       params_.enableAutoDepthStencil ? params_.autoDepthStencilFormat
                                                      : gfxFmtUnknown,
                       params_.multiSampleType, why))
        return gfxErrNotAvailable;
    // The device's hold on these two surfaces is not part of their count: references() tells only
    // what callers hold, and reset relies on that.
    backBuffer_ = new gfxGLSurface(this, gfxSurfaceBackBuffer);
    if (params_.enableAutoDepthStencil)
        depthSurface_ = new gfxGLSurface(this, gfxSurfaceDepthStencil);
    applyFrameParams();
    checkGL("createDevice");
    return gfxOk;
}

// Puts the device into its start state for params_; setUp and reset both end with it. The frame
// must exist already, because the defaults depend on whether it has a depth buffer, and the
// context must be current for the swap interval.
void gfxGLDevice::applyFrameParams() {
    const uint32_t samples = params_.multiSampleType;
    backBuffer_->setFrame(params_.backBufferFormat, params_.backBufferWidth,
                          params_.backBufferHeight, samples);
    if (depthSurface_)
        depthSurface_->setFrame(params_.autoDepthStencilFormat, params_.backBufferWidth,
                                params_.backBufferHeight, samples);
    // True even when there is no depth surface, which is why users of this flag test
    // frame_.hasDepth() or frame_.hasStencil() along with it.
    depthBound_ = true;
    state_.setDefaults(frame_.hasDepth(), params_.backBufferWidth, params_.backBufferHeight,
                       limits_);
    winSetFrameSize(window_, int32_t(params_.backBufferWidth), int32_t(params_.backBufferHeight));
    // Only the immediate interval turns waiting off; all others wait for one refresh.
    SDL_GL_SetSwapInterval(params_.presentationInterval == gfxIntervalImmediate ? 0 : 1);
    // No layout is set after a reset, so a draw fails until setVertexShader is called again. A
    // scene left open across the reset counts as closed.
    fvf_ = 0;
    inScene_ = false;
}

// Gives back the references that setTexture, setStreamSource and setIndices took, and leaves the
// pointers null so that a second call does nothing.
void gfxGLDevice::releaseBindings() {
    for (uint32_t s = 0; s < gfxMaxTextureStages; ++s)
        if (gfxGLTexture* t = state_.textures[s]) {
            state_.textures[s] = nullptr;
            t->release();
        }
    if (stream_)
        stream_->release();
    stream_ = nullptr;
    if (indices_)
        indices_->release();
    indices_ = nullptr;
}

// Testing for 0 first keeps the count from wrapping below it. After the delete the member is gone,
// so a literal 0 is returned.
uint32_t gfxGLDevice::release() {
    if (refs_ == 0 || --refs_ > 0)
        return refs_;
    delete this;
    return 0;
}

// Takes the device down in reverse: bindings, resources, surfaces of the frame, OpenGL objects,
// and the context last. The context is made current first so that whatever is deleted on the way
// belongs to this device and not to another one.
gfxGLDevice::~gfxGLDevice() {
    if (context_)
        makeCurrent();
    releaseBindings();
    // Works on a copy, since a resource that untracks itself while being orphaned would change
    // resources_ under the loop.
    const std::vector<gfxGLResource*> left = resources_;
    for (gfxGLResource* r : left)
        r->orphan();
    resources_.clear();
    // A surface still held by a caller outlives the device, so it is let go here and not deleted
    // outright.
    if (backBuffer_)
        backBuffer_->dropFromDevice();
    if (depthSurface_)
        depthSurface_->dropFromDevice();
    if (glReady_) {
        frame_.destroy();
        gfxGL.DeleteSamplers(GLsizei(gfxMaxTextureStages), samplers_);
        glDeleteTextures(1, &white_);
    }
    if (context_) {
        SDL_GL_MakeCurrent(sdlWindow_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (currentDevice == this)
        currentDevice = nullptr;
    liveDevices.erase(std::remove(liveDevices.begin(), liveDevices.end(), this), liveDevices.end());
}

// Each context has its own objects and state, so a method calls this before it touches OpenGL. SDL
// is asked as well as currentDevice, because other code may have switched contexts without passing
// through here.
void gfxGLDevice::makeCurrent() {
    if (currentDevice == this && SDL_GL_GetCurrentContext() == context_)
        return;
    SDL_GL_MakeCurrent(sdlWindow_, context_);
    currentDevice = this;
}

// Skips the call when the buffer is bound already. That holds only as long as array buffers are
// bound through here; code that binds one directly must correct boundArray_ too.
void gfxGLDevice::bindArrayBuffer(GLuint id) {
    if (boundArray_ != id) {
        gfxGL.BindBuffer(GL_ARRAY_BUFFER, id);
        boundArray_ = id;
    }
}

// The same cache for index buffers. Binding 0 makes the draw calls take their index argument as an
// address in memory instead of an offset.
void gfxGLDevice::bindElementBuffer(GLuint id) {
    if (boundElements_ != id) {
        gfxGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, id);
        boundElements_ = id;
    }
}

// Takes over texture unit 0 for creating or filling a texture, and tells state_ that what it last
// bound there no longer holds.
void gfxGLDevice::bindTextureForEdit(GLuint id) {
    gfxGL.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    state_.textureUnitDisturbed();
}

void gfxGLDevice::untrack(gfxGLResource* resource) {
    resources_.erase(std::remove(resources_.begin(), resources_.end(), resource), resources_.end());
}

// The adapter's list decides, so the answer is the same for every device made on that adapter.
bool gfxGLDevice::textureFormatAllowed(gfxFormat format) const {
    return std::find(adapter_.textureFormats.begin(), adapter_.textureFormats.end(), format) !=
           adapter_.textureFormats.end();
}

// OpenGL can hold several error flags, so they are read until none is left. The bound of 8 ends
// the loop when a context goes on answering with errors, as a lost one can.
void gfxGLDevice::checkGL(const char* where) {
    for (int i = 0; i < 8; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR)
            return;
        ++stats.glErrors;
        gfxReport("OpenGL error 0x%x in %s", e, where);
    }
}

// -----------------------------------------------------------------------------------------
// Device state and frames.

gfxResult gfxGLDevice::testCooperativeLevel() {
    // While the device is lost, lostChecks_ gives the number of polls still answered with
    // gfxErrDeviceLost. With 2 left, the answers are lost, lost, then not-reset from there on.
    // Asking therefore changes the state.
    if (!lost_)
        return gfxOk;
    if (lostChecks_ > 0) {
        --lostChecks_;
        return gfxErrDeviceLost;
    }
    return gfxErrDeviceNotReset;
}

// Checks everything that can refuse the reset before touching the frame, and works on a copy of
// the parameters, so the bindings, states and params_ survive a failure. Only after the new frame
// stands are the bindings dropped, the parameters taken over and the states put back to their
// start values.
gfxResult gfxGLDevice::reset(gfxPresentParams* params) {
    auto failed = [&](gfxResult r) {
        // A failed reset leaves the device lost, ready for another try.
        lost_ = true;
        // With no polls left, testCooperativeLevel answers gfxErrDeviceNotReset at once, which
        // invites the caller to try again.
        lostChecks_ = 0;
        ++stats.failedResets;
        record(gfxCallReset, 0);
        return r;
    };
    if (!params) {
        fail("reset: no present parameters");
        return failed(gfxErrInvalidCall);
    }
    gfxPresentParams wanted = *params;
    // Takes a pointer because the check may fill in values in wanted. The caller's structure
    // receives them only on success.
    if (!gfxCheckPresentParams(adapter_, window_, &wanted))
        return failed(gfxErrInvalidCall);
    // Managed resources live through a reset; one default-pool resource is enough to refuse it.
    for (gfxGLResource* r : resources_)
        if (r->pool() == gfxPoolDefault) {
            fail("reset: a default-pool resource is still held");
            return failed(gfxErrInvalidCall);
        }
    if (backBuffer_->references() > 0 || (depthSurface_ && depthSurface_->references() > 0)) {
        fail("reset: a reference to the back buffer or depth surface is still held");
        return failed(gfxErrInvalidCall);
    }
    // Lets a test ask for a number of failures. It comes after the checks for held references, so
    // a reset that those refuse does not use one up.
    if (failResets > 0) {
        --failResets;
        gfxReport("reset: failing as the test asked");
        return failed(gfxErrDeviceLost);
    }
    makeCurrent();
    std::string why;
    if (!frame_.create(wanted.backBufferWidth, wanted.backBufferHeight, wanted.backBufferFormat,
                       wanted.enableAutoDepthStencil ? wanted.autoDepthStencilFormat
                                                     : gfxFmtUnknown,
                       wanted.multiSampleType, &why)) {
        gfxReport("reset: %s", why.c_str());
        // Keep a frame to draw into (the old parameters, as the render target had it), still
        // lost; only its pixels are new.
        frame_.create(params_.backBufferWidth, params_.backBufferHeight, params_.backBufferFormat,
                      params_.enableAutoDepthStencil ? params_.autoDepthStencilFormat
                                                     : gfxFmtUnknown,
                      params_.multiSampleType, nullptr);
        // setRenderTarget may have taken the depth buffer away, and the rebuilt frame must match
        // what depthBound_ still says.
        if (!depthBound_)
            frame_.attachDepth(false);
        // The frame was rebuilt behind state_, so its idea of what OpenGL currently holds is
        // dropped; the stored render states stay.
        state_.forgetGL();
        return failed(gfxErrNotAvailable);
    }
    releaseBindings();
    params_ = wanted;
    *params = wanted;
    // The depth surface comes and goes with the parameters. When both old and new frames have one,
    // the same object is kept and only its description is updated in applyFrameParams.
    if (wanted.enableAutoDepthStencil && !depthSurface_)
        depthSurface_ = new gfxGLSurface(this, gfxSurfaceDepthStencil);
    if (!wanted.enableAutoDepthStencil && depthSurface_) {
        depthSurface_->dropFromDevice();
        depthSurface_ = nullptr;
    }
    applyFrameParams();
    // ~0 stands for a binding that is not known, so the next bind of either kind is issued
    // whatever its id.
    boundArray_ = boundElements_ = ~0u;
    lost_ = false;
    lostChecks_ = 0;
    ++stats.resets;
    record(gfxCallReset, 1);
    checkGL("reset");
    return gfxOk;
}

// Scales the off-screen frame into the window's frame rectangle and swaps. The call is recorded
// even when the device is lost, so the test hooks see the attempt, but stats.presents counts only
// frames shown.
gfxResult gfxGLDevice::present() {
    record(gfxCallPresent);
    if (lost_)
        return gfxErrDeviceLost;
    makeCurrent();
    const winRect r = winGetFrameRect(window_);
    // The drawable size is asked separately because on high-density displays it can differ from
    // the window's size.
    int32_t dw = 0, dh = 0;
    winGetDrawableSize(window_, &dw, &dh);
    frame_.present(dw, dh, r.left, r.top, r.right, r.bottom);
    SDL_GL_SwapWindow(sdlWindow_);
    // Later draws go into the off-screen frame again, with the scissor test on as clear and the
    // draws expect it.
    frame_.bind();
    glEnable(GL_SCISSOR_TEST);
    state_.markDirty(gfxGLState::DirtyRaster); // the colour mask
    ++stats.presents;
    ++presentedFrames_;
    checkGL("present");
    return gfxOk;
}

gfxResult gfxGLDevice::beginScene() {
    // Only the pairing is checked here. The flag also changes while the device is lost, so a
    // caller's frame loop stays balanced.
    if (inScene_)
        return fail("beginScene: a scene is already open");
    inScene_ = true;
    return gfxOk;
}

gfxResult gfxGLDevice::endScene() {
    if (!inScene_)
        return fail("endScene: no scene is open");
    inScene_ = false;
    // glFlush starts the queued work without waiting for it to finish.
    if (!lost_) {
        makeCurrent();
        glFlush();
    }
    return gfxOk;
}

gfxResult gfxGLDevice::clear(uint32_t count, const gfxRect* rects, uint32_t flags, uint32_t colour,
                             float z, uint32_t stencil) {
    // Either no rectangles and a null pointer, which clears the viewport, or a count together with
    // an array; the mixed cases are refused.
    if ((count > 0) != (rects != nullptr))
        return fail("clear: %u rectangles but %s array", count, rects ? "an" : "no");
    if (flags & ~uint32_t(gfxClearTarget | gfxClearZBuffer | gfxClearStencil))
        return fail("clear: unknown flags 0x%x", flags);
    // A depth buffer that exists but was detached by setRenderTarget counts as missing, both here
    // and for the stencil below.
    if ((flags & gfxClearZBuffer) && !(frame_.hasDepth() && depthBound_))
        return fail("clear: no depth buffer to clear");
    if ((flags & gfxClearStencil) && !(frame_.hasStencil() && depthBound_))
        return fail("clear: no stencil buffer to clear");
    record(gfxCallClear, flags, colour);
    ++stats.clears;
    if (lost_ || flags == 0)
        return gfxOk;
    makeCurrent();
    GLbitfield bits = 0;
    // glClear obeys the write masks, while this call must ignore every render state. The mask of
    // each buffer to be cleared is therefore opened first, here and in the two blocks below.
    if (flags & gfxClearTarget) {
        const gfxRgba c = gfxRgbaOfArgb(colour);
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & gfxClearZBuffer) {
        glClearDepth(std::clamp(double(z), 0.0, 1.0));
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & gfxClearStencil) {
        glClearStencil(GLint(stencil));
        glStencilMask(~0u);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Within the viewport, whatever the render states say.
    const gfxViewport& vp = state_.viewport;
    const gfxRect whole{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width),
                        int32_t(vp.y + vp.height)};
    glEnable(GL_SCISSOR_TEST);
    // With count 0 the loop runs once, on the viewport alone. Otherwise each rectangle is cut to
    // the viewport: in a 640x480 one, (600, 400, 700, 500) becomes (600, 400, 640, 480), and one
    // that falls outside is skipped.
    for (uint32_t i = 0; i < std::max<uint32_t>(count, 1); ++i) {
        gfxRect r = whole;
        if (count) {
            r.left = std::max(r.left, rects[i].left);
            r.top = std::max(r.top, rects[i].top);
            r.right = std::min(r.right, rects[i].right);
            r.bottom = std::min(r.bottom, rects[i].bottom);
            if (r.left >= r.right || r.top >= r.bottom)
                continue;
        }
        // The upper-left clip origin puts the top row of the frame at 0, so the top edge serves as
        // the scissor's y without turning it over.
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(bits);
    }
    // The masks and the scissor rectangle were changed behind state_. Without this the next draw
    // would keep the open masks and the last cleared rectangle.
    state_.markDirty(gfxGLState::DirtyRaster | gfxGLState::DirtyDepth | gfxGLState::DirtyViewport);
    checkGL("clear");
    return gfxOk;
}

// -----------------------------------------------------------------------------------------
// Surfaces of the frame.

gfxResult gfxGLDevice::getBackBuffer(uint32_t index, gfxSurface** surface) {
    if (!surface || index != 0)
        return fail("getBackBuffer: there is one back buffer, index 0");
    // The reference belongs to the caller, and reset is refused until it is released.
    backBuffer_->addRef();
    *surface = backBuffer_;
    return gfxOk;
}

gfxResult gfxGLDevice::getDepthStencilSurface(gfxSurface** surface) {
    if (!surface)
        return fail("getDepthStencilSurface: no place for the answer");
    // A device without a depth buffer answers null and gfxErrNotAvailable, which is a different
    // result from the invalid-call error of a bad argument.
    if (!depthSurface_) {
        *surface = nullptr;
        gfxReport("getDepthStencilSurface: the device has no depth buffer");
        return gfxErrNotAvailable;
    }
    depthSurface_->addRef();
    *surface = depthSurface_;
    return gfxOk;
}

gfxResult gfxGLDevice::setRenderTarget(gfxSurface* colour, gfxSurface* depth) {
    // A null colour surface is refused too, since it is not the back buffer.
    if (colour != backBuffer_)
        return fail("setRenderTarget: only the device's back buffer can be drawn into");
    if (depth && depth != depthSurface_)
        return fail("setRenderTarget: only the device's depth surface can be used");
    if (!lost_) {
        makeCurrent();
        frame_.attachDepth(depth != nullptr);
    }
    // Kept up to date while lost as well, though the frame itself is not touched then. It has to
    // be set before setHasDepth below, which combines it with what the frame offers.
    depthBound_ = depth != nullptr;
    state_.setHasDepth(frame_.hasDepth() && depthBound_);
    state_.viewport = {0, 0, params_.backBufferWidth, params_.backBufferHeight, 0.0f, 1.0f};
    state_.setTargetSize(params_.backBufferWidth, params_.backBufferHeight);
    state_.forgetGL();
    return gfxOk;
}

// -----------------------------------------------------------------------------------------
// Queries.

gfxResult gfxGLDevice::getDeviceCaps(gfxCaps* caps) {
    if (!caps)
        return fail("getDeviceCaps: no place for the answer");
    *caps = caps_;
    return gfxOk;
}

gfxResult gfxGLDevice::getDisplayMode(gfxDisplayMode* mode) {
    if (!mode)
        return fail("getDisplayMode: no place for the answer");
    // A windowed device answers the desktop's mode. A full-screen one answers its back buffer's
    // size and format, and a refresh rate of 0 in the parameters is replaced by the desktop's.
    if (params_.windowed) {
        *mode = adapter_.desktop;
    } else {
        *mode = {params_.backBufferWidth, params_.backBufferHeight,
                 params_.fullScreenRefreshRate ? params_.fullScreenRefreshRate
                                               : adapter_.desktop.refreshRate,
                 params_.backBufferFormat};
    }
    return gfxOk;
}

gfxResult gfxGLDevice::validateDevice(uint32_t* passes) {
    std::string problem;
    // passes may be null. It becomes 0 when state_ finds a problem and 1 otherwise, since each
    // setup is drawn in a single pass.
    if (!state_.validate(&problem)) {
        if (passes)
            *passes = 0;
        gfxReport("validateDevice: %s", problem.c_str());
        return gfxErrNotAvailable;
    }
    if (passes)
        *passes = 1;
    return gfxOk;
}

// -----------------------------------------------------------------------------------------
// Fixed-function state.

gfxResult gfxGLDevice::setRenderState(gfxRenderState s, uint32_t value) {
    // All the setters below follow this pattern: check, store, mark the dirty group, count,
    // record. Nothing goes to OpenGL until prepareDraw, so they work while the device is lost and
    // need no current context. The value itself is not judged here; validateDevice does that.
    if (s == 0 || s >= gfxRenderStateEnd)
        return fail("setRenderState: no render state %u", s);
    state_.rs[s] = value;
    state_.markDirty(gfxGLState::groupOf(s));
    ++stats.renderStates;
    record(gfxCallRenderState, s, value);
    return gfxOk;
}

gfxResult gfxGLDevice::getRenderState(gfxRenderState s, uint32_t* value) {
    if (s == 0 || s >= gfxRenderStateEnd || !value)
        return fail("getRenderState: no render state %u", s);
    *value = state_.rs[s];
    return gfxOk;
}

gfxResult gfxGLDevice::setTextureStageState(uint32_t stage, gfxTextureStageState type,
                                            uint32_t value) {
    // State 0 and everything from the end marker up are refused, so the indexing of tss stays
    // within its bounds.
    if (stage >= gfxMaxTextureStages || type == 0 || type >= gfxTextureStageStateEnd)
        return fail("setTextureStageState: no state %u of stage %u", type, stage);
    state_.tss[stage][type] = value;
    state_.markDirty(gfxGLState::DirtyStages);
    ++stats.textureStageStates;
    record(gfxCallTextureStageState, stage, type, value);
    return gfxOk;
}

gfxResult gfxGLDevice::getTextureStageState(uint32_t stage, gfxTextureStageState type,
                                            uint32_t* value) {
    if (stage >= gfxMaxTextureStages || type == 0 || type >= gfxTextureStageStateEnd || !value)
        return fail("getTextureStageState: no state %u of stage %u", type, stage);
    *value = state_.tss[stage][type];
    return gfxOk;
}

gfxResult gfxGLDevice::setTexture(uint32_t stage, gfxTexture* texture) {
    if (stage >= gfxMaxTextureStages)
        return fail("setTexture: no stage %u", stage);
    auto* t = static_cast<gfxGLTexture*>(texture);
    if (t && t->owner() != this)
        return fail("setTexture: the texture belongs to another device");
    // The new reference is taken before the old one is dropped. When the same texture is set again
    // and the stage holds the last reference, the other order would free it in between.
    if (t)
        t->addRef();
    if (state_.textures[stage])
        state_.textures[stage]->release();
    state_.textures[stage] = t;
    state_.markDirty(gfxGLState::DirtyStages);
    ++stats.textureBinds;
    record(gfxCallSetTexture, stage, t ? 1 : 0);
    return gfxOk;
}

gfxResult gfxGLDevice::getTexture(uint32_t stage, gfxTexture** texture) {
    if (stage >= gfxMaxTextureStages || !texture)
        return fail("getTexture: no stage %u", stage);
    *texture = state_.textures[stage];
    // An empty stage answers null and still succeeds, so the caller has to test the pointer before
    // releasing it.
    if (*texture)
        (*texture)->addRef();
    return gfxOk;
}

gfxResult gfxGLDevice::setTransform(gfxTransformType type, const gfxMatrix& matrix) {
    switch (type) {
    case gfxTransformWorld:
        state_.world = matrix;
        state_.markDirty(gfxGLState::DirtyWorld);
        break;
    case gfxTransformView:
        state_.view = matrix;
        state_.markDirty(gfxGLState::DirtyView);
        break;
    case gfxTransformProjection:
        state_.projection = matrix;
        state_.markDirty(gfxGLState::DirtyProjection);
        break;
    // An unknown type returns before the counting and recording, so only accepted calls show up
    // there.
    default:
        return fail("setTransform: no transform %u", type);
    }
    ++stats.transforms;
    record(gfxCallTransform, type);
    return gfxOk;
}

gfxResult gfxGLDevice::getTransform(gfxTransformType type, gfxMatrix* matrix) {
    if (!matrix)
        return fail("getTransform: no place for the answer");
    switch (type) {
    case gfxTransformWorld:
        *matrix = state_.world;
        return gfxOk;
    case gfxTransformView:
        *matrix = state_.view;
        return gfxOk;
    case gfxTransformProjection:
        *matrix = state_.projection;
        return gfxOk;
    default:
        return fail("getTransform: no transform %u", type);
    }
}

gfxResult gfxGLDevice::setViewport(const gfxViewport& vp) {
    const uint32_t w = params_.backBufferWidth, h = params_.backBufferHeight;
    // The start is tested before the size, so w - vp.x cannot wrap, and no sum is formed that
    // could overflow. In a target 640 wide, x = 600 allows a width of 40 and refuses 41.
    if (vp.width == 0 || vp.height == 0 || vp.x >= w || vp.y >= h || vp.width > w - vp.x ||
        vp.height > h - vp.y)
        return fail("setViewport: (%u, %u, %u, %u) does not lie within the %ux%u target", vp.x,
                    vp.y, vp.width, vp.height, w, h);
    // Written as a negated condition so that a NaN depth, for which every comparison is false, is
    // refused too.
    if (!(vp.minZ >= 0.0f && vp.maxZ <= 1.0f && vp.minZ <= vp.maxZ))
        return fail("setViewport: depth range %g..%g is not within 0..1", double(vp.minZ),
                    double(vp.maxZ));
    state_.viewport = vp;
    // A new viewport also has the projection sent again at the next draw. Keep both flags
    // together.
    state_.markDirty(gfxGLState::DirtyViewport | gfxGLState::DirtyProjection);
    ++stats.viewports;
    record(gfxCallViewport);
    return gfxOk;
}

gfxResult gfxGLDevice::getViewport(gfxViewport* viewport) {
    if (!viewport)
        return fail("getViewport: no place for the answer");
    *viewport = state_.viewport;
    return gfxOk;
}

gfxResult gfxGLDevice::setMaterial(const gfxMaterial& material) {
    state_.material = material;
    state_.markDirty(gfxGLState::DirtyMaterial);
    ++stats.materials;
    record(gfxCallMaterial);
    return gfxOk;
}

gfxResult gfxGLDevice::getMaterial(gfxMaterial* material) {
    if (!material)
        return fail("getMaterial: no place for the answer");
    *material = state_.material;
    return gfxOk;
}

gfxResult gfxGLDevice::setLight(uint32_t index, const gfxLight& light) {
    if (light.type < gfxLightPoint || light.type > gfxLightDirectional)
        return fail("setLight: light %u has no type %u", index, light.type);
    // Writes only the light's values, so changing a light that is on leaves it on.
    state_.lights[index].light = light;
    state_.markDirty(gfxGLState::DirtyLights);
    ++stats.lightCalls;
    record(gfxCallLight, index);
    return gfxOk;
}

gfxResult gfxGLDevice::getLight(uint32_t index, gfxLight* light) {
    const auto it = state_.lights.find(index);
    if (!light || it == state_.lights.end())
        return fail("getLight: light %u was never set", index);
    *light = it->second.light;
    return gfxOk;
}

gfxResult gfxGLDevice::lightEnable(uint32_t index, bool enable) {
    auto it = state_.lights.find(index);
    // Switching off a light that was never set does nothing and succeeds. Switching one on creates
    // it with the default described in gfxdevice.h.
    if (it == state_.lights.end()) {
        if (!enable)
            return gfxOk;
        gfxLight white;
        white.type = gfxLightDirectional;
        white.diffuse = {1, 1, 1, 0};
        white.direction = {0, 0, 1};
        it = state_.lights.emplace(index, gfxGLState::LightSlot{white, false}).first;
    }
    // Counts the lights only when this one goes from off to on, so enabling a light twice is
    // accepted even at the limit. With a limit of 8 and eight on, a ninth is refused; if it was
    // created just above, it stays in the map switched off.
    if (enable && !it->second.enabled) {
        uint32_t on = 0;
        for (const auto& [i, slot] : state_.lights)
            on += slot.enabled ? 1 : 0;
        if (on >= caps_.maxActiveLights)
            return fail("lightEnable: %u lights are on already", on);
    }
    it->second.enabled = enable;
    state_.markDirty(gfxGLState::DirtyLights);
    ++stats.lightCalls;
    record(gfxCallLightEnable, index, enable ? 1 : 0);
    return gfxOk;
}

gfxResult gfxGLDevice::getLightEnable(uint32_t index, bool* enable) {
    const auto it = state_.lights.find(index);
    if (!enable || it == state_.lights.end())
        return fail("getLightEnable: light %u was never set", index);
    *enable = it->second.enabled;
    return gfxOk;
}

gfxResult gfxGLDevice::setClipPlane(uint32_t index, const float plane[4]) {
    if (index >= caps_.maxUserClipPlanes || !plane)
        return fail("setClipPlane: no clip plane %u", index);
    std::copy(plane, plane + 4, state_.clipPlanes[index]);
    state_.markDirty(gfxGLState::DirtyClipPlanes);
    ++stats.clipPlanes;
    record(gfxCallClipPlane, index);
    return gfxOk;
}

gfxResult gfxGLDevice::getClipPlane(uint32_t index, float plane[4]) {
    if (index >= caps_.maxUserClipPlanes || !plane)
        return fail("getClipPlane: no clip plane %u", index);
    std::copy(state_.clipPlanes[index], state_.clipPlanes[index] + 4, plane);
    return gfxOk;
}

void gfxGLDevice::setGammaRamp(uint32_t, const gfxGammaRamp& ramp) {
    gamma_ = ramp;
}

void gfxGLDevice::getGammaRamp(gfxGammaRamp* ramp) {
    if (ramp)
        *ramp = gamma_;
}

// -----------------------------------------------------------------------------------------
// Resources.

gfxResult gfxGLDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels,
                                     uint32_t usage, gfxFormat format, gfxPool pool,
                                     gfxTexture** texture) {
    if (!texture)
        return fail("createTexture: no place for the answer");
    *texture = nullptr;
    // The caller's pointer was cleared above and is set only on success, so a failed creation
    // leaves null. The local has the concrete type that the creating function fills in. The two
    // buffer calls below do the same.
    gfxGLTexture* t = nullptr;
    const gfxResult r = gfxGLTexture::create(this, width, height, levels, usage, format, pool, &t);
    if (gfxSucceeded(r))
        *texture = t;
    return r;
}

gfxResult gfxGLDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                          gfxPool pool, gfxVertexBuffer** buffer) {
    if (!buffer)
        return fail("createVertexBuffer: no place for the answer");
    *buffer = nullptr;
    gfxGLVertexBuffer* b = nullptr;
    const gfxResult r = gfxGLVertexBuffer::create(this, length, usage, fvf, pool, &b);
    if (gfxSucceeded(r))
        *buffer = b;
    return r;
}

gfxResult gfxGLDevice::createIndexBuffer(uint32_t length, uint32_t usage, gfxFormat format,
                                         gfxPool pool, gfxIndexBuffer** buffer) {
    if (!buffer)
        return fail("createIndexBuffer: no place for the answer");
    *buffer = nullptr;
    gfxGLIndexBuffer* b = nullptr;
    const gfxResult r = gfxGLIndexBuffer::create(this, length, usage, format, pool, &b);
    if (gfxSucceeded(r))
        *buffer = b;
    return r;
}

gfxResult gfxGLDevice::createImageSurface(uint32_t width, uint32_t height, gfxFormat format,
                                          gfxSurface** surface) {
    if (!surface)
        return fail("createImageSurface: no place for the answer");
    *surface = nullptr;
    if (!gfxIsColourFormat(format))
        return fail("createImageSurface: format %u is not a colour format", format);
    // The bound also keeps sizes within 32 bits: 16384 x 16384 at four bytes a pixel is 2^30
    // bytes.
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return fail("createImageSurface: %ux%u is not a size an image can have", width, height);
    *surface = new gfxGLSurface(this, format, width, height);
    return gfxOk;
}

gfxResult gfxGLDevice::lockFrame(const gfxRect& rect, uint32_t flags,
                                 std::vector<uint8_t>* pixels) {
    if (!(params_.flags & gfxPresentLockableBackBuffer))
        return fail("lockRect: the back buffer was not made lockable");
    const uint32_t bpp = gfxFormatBytes(params_.backBufferFormat);
    // Tightly packed rows: a 10x4 rectangle at 2 bytes a pixel takes 80 bytes with a pitch of 20.
    // They are zeroed first because a lost device succeeds without reading the frame, and the
    // caller then gets zeros.
    pixels->assign(size_t(rect.right - rect.left) * (rect.bottom - rect.top) * bpp, 0);
    (void)flags;
    if (lost_)
        return gfxOk;
    makeCurrent();
    frame_.read(rect, params_.backBufferFormat, pixels->data(), (rect.right - rect.left) * bpp);
    checkGL("back-buffer lock");
    return gfxOk;
}

// Reads the whole frame in any format asked for, without needing the lockable flag. A lost device
// gives zeros, and a format of no known size gives an empty vector.
void gfxGLDevice::readFrame(gfxFormat format, std::vector<uint8_t>* pixels) {
    const uint32_t bpp = gfxFormatBytes(format);
    const uint32_t w = params_.backBufferWidth, h = params_.backBufferHeight;
    pixels->assign(size_t(w) * h * bpp, 0);
    if (lost_ || bpp == 0)
        return;
    makeCurrent();
    frame_.read({0, 0, int32_t(w), int32_t(h)}, format, pixels->data(), w * bpp);
    checkGL("frame read");
}

void gfxGLDevice::readWindow(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    int32_t w = 0, h = 0;
    winGetDrawableSize(window_, &w, &h);
    *width = w;
    *height = h;
    pixels->assign(size_t(w) * h, 0);
    if (w <= 0 || h <= 0)
        return;
    makeCurrent();
    // Framebuffer 0 is the window itself, not the off-screen frame the draws go to. frame_ is
    // bound again at the end so that later draws do not land in the window.
    gfxGL.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    std::vector<uint32_t> rows(size_t(w) * h);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // Turns the picture over: with h = 480, output row 0 comes from row 479.
    for (int32_t y = 0; y < h; ++y) // the window's rows lie bottom row first
        std::copy_n(&rows[size_t(h - 1 - y) * w], w, &(*pixels)[size_t(y) * w]);
    frame_.bind();
    checkGL("window read");
}

// Expects pixels packed as lockFrame delivered them, for the same rectangle. While the device is
// lost they are dropped.
void gfxGLDevice::unlockFrame(const gfxRect& rect, const std::vector<uint8_t>& pixels) {
    if (lost_)
        return;
    makeCurrent();
    const uint32_t bpp = gfxFormatBytes(params_.backBufferFormat);
    frame_.write(rect, params_.backBufferFormat, pixels.data(), (rect.right - rect.left) * bpp);
    // Writing to the frame uses a texture unit, so state_ must not trust its record of what is
    // bound there.
    state_.textureUnitDisturbed();
    checkGL("back-buffer unlock");
}

gfxResult gfxGLDevice::copyRects(gfxSurface* source, const gfxRect* sourceRects, uint32_t count,
                                 gfxSurface* destination, const gfxPoint* destinationPoints) {
    auto* src = static_cast<gfxGLSurface*>(source);
    auto* dst = static_cast<gfxGLSurface*>(destination);
    if (!src || !dst || src == dst)
        return fail("copyRects: needs two different surfaces");
    if (src->owner() != this || dst->owner() != this)
        return fail("copyRects: the surfaces belong to another device");
    if (src->kind() == gfxSurfaceDepthStencil || dst->kind() == gfxSurfaceDepthStencil)
        return fail("copyRects: the depth surface cannot be copied");
    if (src->format() != dst->format())
        return fail("copyRects: formats differ (%u and %u)", src->format(), dst->format());
    // A locked surface may be half written, or have its pixels put back at unlock over what is
    // copied here.
    if (src->locked() || dst->locked())
        return fail("copyRects: a surface is locked");
    if (count > 0 && !sourceRects)
        return fail("copyRects: %u rectangles but no array", count);
    const gfxRect whole{0, 0, int32_t(src->width()), int32_t(src->height())};
    // A null array means one copy of the whole source whatever count says, placed at the first
    // destination point if points are given. An array with count 0 copies nothing.
    const uint32_t n = sourceRects ? count : 1;
    const uint32_t bpp = gfxFormatBytes(src->format());
    // Check all before copying any.
    for (uint32_t i = 0; i < n; ++i) {
        const gfxRect r = sourceRects ? sourceRects[i] : whole;
        const gfxPoint p = destinationPoints ? destinationPoints[i] : gfxPoint{r.left, r.top};
        const gfxRect to{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
        // The target rectangle has the source's size, as nothing is scaled. A 32x32 source sent to
        // (40, 0) of a surface 64 wide would end at 72 and is refused, before any earlier
        // rectangle has been copied.
        if (!insideTarget(r, src->width(), src->height()) ||
            !insideTarget(to, dst->width(), dst->height()))
            return fail("copyRects: rectangle %u (%d, %d, %d, %d) to (%d, %d) leaves a surface", i,
                        r.left, r.top, r.right, r.bottom, p.x, p.y);
    }
    // While the device is lost, only copies that involve the back buffer are skipped; those
    // between image surfaces and texture levels still take place.
    if (lost_ && (src->kind() == gfxSurfaceBackBuffer || dst->kind() == gfxSurfaceBackBuffer))
        return gfxOk;
    std::vector<uint8_t> temp;
    for (uint32_t i = 0; i < n; ++i) {
        const gfxRect r = sourceRects ? sourceRects[i] : whole;
        const gfxPoint p = destinationPoints ? destinationPoints[i] : gfxPoint{r.left, r.top};
        const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
        const uint8_t* from;
        uint32_t fromPitch;
        // The frame's pixels are not in memory, so they are read into temp as packed rows. Other
        // surfaces are read in place, at their own pitch.
        if (src->kind() == gfxSurfaceBackBuffer) {
            temp.resize(size_t(w) * h * bpp);
            makeCurrent();
            frame_.read(r, src->format(), temp.data(), w * bpp);
            from = temp.data();
            fromPitch = w * bpp;
        } else {
            fromPitch = src->pitch();
            from = src->pixels() + size_t(r.top) * fromPitch + size_t(r.left) * bpp;
        }
        const gfxRect to{p.x, p.y, p.x + int32_t(w), p.y + int32_t(h)};
        if (dst->kind() == gfxSurfaceBackBuffer) {
            makeCurrent();
            frame_.write(to, dst->format(), from, fromPitch);
            state_.textureUnitDisturbed();
        } else {
            uint8_t* into = dst->pixels() + size_t(p.y) * dst->pitch() + size_t(p.x) * bpp;
            // Goes row by row because the two pitches can differ, and copies only the w * bpp
            // bytes that belong to the rectangle.
            for (uint32_t y = 0; y < h; ++y)
                std::memmove(into + size_t(y) * dst->pitch(), from + size_t(y) * fromPitch,
                             size_t(w) * bpp);
            // Tells the destination which pixels changed, since they were written without a lock
            // and unlock.
            dst->written(to);
        }
        ++stats.copies;
    }
    checkGL("copyRects");
    return gfxOk;
}

// -----------------------------------------------------------------------------------------
// Drawing.

gfxResult gfxGLDevice::setVertexShader(uint32_t fvf) {
    // A size of 0 means the code is no known layout. Such codes never reach fvf_, so 0 there can
    // stand for no layout set.
    if (gfxFvfSize(fvf) == 0)
        return fail("setVertexShader: 0x%x is not a vertex layout", fvf);
    fvf_ = fvf;
    return gfxOk;
}

gfxResult gfxGLDevice::getVertexShader(uint32_t* fvf) {
    if (!fvf)
        return fail("getVertexShader: no place for the answer");
    *fvf = fvf_;
    return gfxOk;
}

gfxResult gfxGLDevice::setStreamSource(uint32_t stream, gfxVertexBuffer* buffer, uint32_t stride) {
    if (stream != 0)
        return fail("setStreamSource: there is one stream, 0");
    auto* b = static_cast<gfxGLVertexBuffer*>(buffer);
    if (b && b->owner() != this)
        return fail("setStreamSource: the buffer belongs to another device");
    // As in setTexture, the new reference comes first so that setting the same buffer again cannot
    // free it.
    if (b)
        b->addRef();
    if (stream_)
        stream_->release();
    stream_ = b;
    // The stride is not checked here, because the layout it has to fit may be set afterwards; the
    // draw calls compare the two.
    stride_ = stride;
    return gfxOk;
}

gfxResult gfxGLDevice::setIndices(gfxIndexBuffer* buffer, uint32_t baseVertex) {
    auto* b = static_cast<gfxGLIndexBuffer*>(buffer);
    if (b && b->owner() != this)
        return fail("setIndices: the buffer belongs to another device");
    if (b)
        b->addRef();
    if (indices_)
        indices_->release();
    indices_ = b;
    // The base vertex is set only together with an index buffer, and drawIndexedPrimitive adds it
    // to each index. Like the stream source, the buffer is referenced until it is replaced.
    baseVertex_ = baseVertex;
    return gfxOk;
}

gfxResult gfxGLDevice::checkDraw(const char* call, gfxPrimitiveType type, uint32_t primCount,
                                 GLenum* mode, uint32_t* count) {
    // Set on every path, so that no caller can read them unset, whatever it does with a failure.
    *mode = 0;
    *count = 0;
    // These checks are common to all four draw calls, which run them before their own. On success
    // *count is the number of vertices or indices to read: a fan of 2 triangles needs 4.
    if (!inScene_)
        return fail("%s: drawing outside beginScene and endScene", call);
    if (!modeOf(type, mode))
        return fail("%s: no primitive type %u", call, type);
    if (fvf_ == 0)
        return fail("%s: no vertex layout set", call);
    if (primCount > caps_.maxPrimitiveCount)
        return fail("%s: %u primitives are more than %u", call, primCount, caps_.maxPrimitiveCount);
    *count = gfxPrimitiveVertexCount(type, primCount);
    return gfxOk;
}

namespace {

// Where an array starts: an address in client memory or, with a buffer bound (base null), the
// offset into the buffer, which GL takes in the pointer's place. Added as integers, since an
// offset applied to a null pointer is undefined.
const void* arrayAt(const uint8_t* base, uint32_t offset) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
}

} // namespace

// Points the arrays at interleaved vertices, either in a buffer object (base null) or in memory
// (buffer 0). The buffer has to be bound first, because each pointer call remembers the binding in
// force at that moment. Offsets grow by each part present: with normal, colour and coordinates
// these are 12, 24 and 28.
void gfxGLDevice::setArrays(GLuint buffer, const uint8_t* base, uint32_t fvf, uint32_t stride) {
    bindArrayBuffer(buffer);
    const bool rhw = (fvf & gfxFvfXyzRhw) != 0;
    uint32_t offset = rhw ? 16 : 12;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(rhw ? 4 : 3, GL_FLOAT, GLsizei(stride), base);
    if (fvf & gfxFvfNormal) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, GLsizei(stride), arrayAt(base, offset));
        offset += 12;
    } else {
        // An array left enabled by an earlier draw would still be read, so a part the layout lacks
        // is switched off and given a fixed value.
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0, 0, 0);
    }
    if (fvf & gfxFvfDiffuse) {
        glEnableClientState(GL_COLOR_ARRAY);
        // GL_BGRA makes OpenGL read the bytes in the order they lie in memory: blue, green, red,
        // alpha.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), arrayAt(base, offset));
        offset += 4;
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        // White has to be set anew each time, as OpenGL leaves the current colour undefined after
        // a draw that used a colour array.
        glColor4f(1, 1, 1, 1);
    }
    const bool tex = (fvf & gfxFvfTex1) != 0;
    for (uint32_t unit = 0; unit < limits_.textureUnits; ++unit) {
        gfxGL.ClientActiveTexture(GL_TEXTURE0 + unit);
        // The layout has one coordinate pair, so all units that read coordinates share the same
        // offset.
        if (tex && state_.stageReadsCoordinates(unit)) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), arrayAt(base, offset));
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            gfxGL.MultiTexCoord2f(GL_TEXTURE0 + unit, 0, 0);
        }
    }
    gfxGL.ClientActiveTexture(GL_TEXTURE0);
    // convertTransformed switches this array on; left on, it would point at scratch_ during a draw
    // that does not fill it.
    glDisableClientState(GL_FOG_COORD_ARRAY);
}

// Turns screen-space vertices back into clip space, so that OpenGL's own divide and viewport step
// put them on the same pixels, and then points the arrays at the result. scratch_ must stay
// unchanged until the draw has been issued. Vertex 0 of scratch_ is the one at first, so callers
// have to renumber their vertices to match.
void gfxGLDevice::convertTransformed(const uint8_t* first, uint32_t count, uint32_t fvf,
                                     uint32_t stride) {
    scratch_.resize(count);
    const float tw = float(state_.targetWidth()), th = float(state_.targetHeight());
    // The colour follows the four position floats, and the coordinates move up to 16 when there is
    // no colour.
    const uint32_t colourAt = 16, texAt = (fvf & gfxFvfDiffuse) ? 20 : 16;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* v = first + size_t(i) * stride;
        float p[4];
        std::memcpy(p, v, sizeof p);
        Transformed& t = scratch_[i];
        // Screen pixels to clip space, with the pixel-centre shift; 1 / rhw restores w so that
        // colours and texture coordinates are interpolated in perspective.
        const float w = p[3] > 0.0f && std::isfinite(1.0f / p[3]) ? 1.0f / p[3] : 1.0f;
        // Maps 0..width to -1..1, and y the other way up. Leaving the shift aside, x = 320 in a
        // target 640 wide gives 0, and y = 0 gives +1, the top edge. The target's size is used and
        // not the viewport's, because the positions are already in screen pixels.
        const float nx = 2.0f * (p[0] + gfxGLState::pixelShift) / tw - 1.0f;
        const float ny = 1.0f - 2.0f * (p[1] + gfxGLState::pixelShift) / th;
        // Multiplied by w because OpenGL divides by it again.
        t.x = nx * w;
        t.y = ny * w;
        t.z = p[2] * w;
        t.w = w;
        // Fog for these vertices goes by w, which is the depth in front of the camera.
        t.fog = w;
        t.colour = 0xFFFFFFFFu;
        if (fvf & gfxFvfDiffuse)
            std::memcpy(&t.colour, v + colourAt, 4);
        t.u = t.v = 0;
        if (fvf & gfxFvfTex1) {
            std::memcpy(&t.u, v + texAt, 4);
            std::memcpy(&t.v, v + texAt + 4, 4);
        }
    }
    const auto* base = reinterpret_cast<const uint8_t*>(scratch_.data());
    const GLsizei stride2 = sizeof(Transformed);
    // The pointers set below are addresses in memory, so no array buffer may be bound when they
    // are given.
    bindArrayBuffer(0);
    disableSecondaryColours();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, stride2, base);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride2, base + offsetof(Transformed, colour));
    for (uint32_t unit = 0; unit < limits_.textureUnits; ++unit) {
        gfxGL.ClientActiveTexture(GL_TEXTURE0 + unit);
        if (state_.stageReadsCoordinates(unit)) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride2, base + offsetof(Transformed, u));
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    gfxGL.ClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_FOG_COORD_ARRAY);
    gfxGL.FogCoordPointer(GL_FLOAT, stride2, base + offsetof(Transformed, fog));
}

// Describes the vertex layout to state_ and has it apply what changed. It comes before the arrays
// are set, because it makes the context current, and because setLitColours later reads setup_.
void gfxGLDevice::prepareDraw(uint32_t fvf) {
    makeCurrent();
    gfxDrawSetup& setup = setup_;
    setup.transformed = (fvf & gfxFvfXyzRhw) != 0;
    setup.hasNormal = (fvf & gfxFvfNormal) != 0;
    setup.hasDiffuse = (fvf & gfxFvfDiffuse) != 0;
    setup.hasTexCoord = (fvf & gfxFvfTex1) != 0;
    // setup_ is kept between draws, so the previous answer is cleared before needed() is given the
    // structure to look at.
    setup.softwareLit = false;
    setup.softwareLit = gfxGLVertexLighting::needed(state_, setup);
    state_.apply(setup, white_, samplers_);
}

void gfxGLDevice::setLitColours(const uint8_t* vertices, uint32_t stride, uint32_t first,
                                uint32_t count) {
    // Runs after setArrays, because it replaces the colour array set there. Without software
    // lighting, the vertex colours stay as they are and only a leftover secondary array is
    // switched off.
    if (!setup_.softwareLit) {
        disableSecondaryColours();
        return;
    }
    ++stats.softwareLitDraws;
    lighting_.light(state_, setup_, vertices, fvf_, stride, first, count);
    bindArrayBuffer(0); // the colours come from memory, whatever the positions come from
    glEnableClientState(GL_COLOR_ARRAY);
    // Positions and colours are fetched with the same vertex number, so primary() has to be
    // indexed like the vertex data and not from the start of the lit range.
    glColorPointer(4, GL_FLOAT, 0, lighting_.primary());
    if (lighting_.separateSpecular()) {
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        gfxGL.SecondaryColorPointer(3, GL_FLOAT, 0, lighting_.secondary());
        secondaryColours_ = true;
    } else {
        disableSecondaryColours();
    }
}

void gfxGLDevice::disableSecondaryColours() {
    // secondaryColours_ remembers whether the array is on, which saves the OpenGL call for the
    // many draws that never used it.
    if (secondaryColours_)
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    secondaryColours_ = false;
}

void gfxGLDevice::finishDraw(const char* call, gfxPrimitiveType type, uint32_t primCount) {
    // Reached only by draws that were issued, so failed, empty and lost ones are not counted or
    // recorded.
    ++stats.drawCalls;
    stats.primitives += primCount;
    record(gfxCallDraw, type, primCount);
    checkGL(call);
}

gfxResult gfxGLDevice::drawPrimitive(gfxPrimitiveType type, uint32_t startVertex,
                                     uint32_t primCount) {
    GLenum mode;
    uint32_t count;
    if (gfxResult r = checkDraw("drawPrimitive", type, primCount, &mode, &count); gfxFailed(r))
        return r;
    if (!stream_)
        return fail("drawPrimitive: no stream source");
    const uint32_t size = gfxFvfSize(fvf_);
    if (stride_ < size)
        return fail("drawPrimitive: stride %u is below the layout's %u bytes", stride_, size);
    if (stream_->store.locked)
        return fail("drawPrimitive: the vertex buffer is locked");
    // Only whole vertices count, so a remainder at the end of the buffer is not drawable. The sum
    // below is made in 64 bits, since startVertex + count could wrap in 32 and pass.
    const uint64_t vertices = stream_->store.data.size() / stride_;
    if (uint64_t(startVertex) + count > vertices)
        return fail("drawPrimitive: vertices %u..%u are outside the buffer of %u", startVertex,
                    startVertex + count, uint32_t(vertices));
    // Comes after the checks, so a wrong call is reported on a lost device just as on a working
    // one.
    if (count == 0 || lost_)
        return gfxOk;
    prepareDraw(fvf_);
    if (fvf_ & gfxFvfXyzRhw) {
        // Conversion begins at startVertex, so the draw then begins at 0. With start 8, count 4
        // and a stride of 28, it reads from byte 224 and draws scratch vertices 0..3. The other
        // branch leaves the buffer in place and passes startVertex on.
        convertTransformed(stream_->store.data.data() + size_t(startVertex) * stride_, count, fvf_,
                           stride_);
        glDrawArrays(mode, 0, GLsizei(count));
    } else {
        setArrays(stream_->store.id, nullptr, fvf_, stride_);
        setLitColours(stream_->store.data.data(), stride_, startVertex, count);
        glDrawArrays(mode, GLint(startVertex), GLsizei(count));
    }
    finishDraw("drawPrimitive", type, primCount);
    return gfxOk;
}

gfxResult gfxGLDevice::drawIndexedPrimitive(gfxPrimitiveType type, uint32_t minIndex,
                                            uint32_t numVertices, uint32_t startIndex,
                                            uint32_t primCount) {
    GLenum mode;
    uint32_t count;
    if (gfxResult r = checkDraw("drawIndexedPrimitive", type, primCount, &mode, &count);
        gfxFailed(r))
        return r;
    (void)minIndex;
    (void)numVertices;
    if (!stream_ || !indices_)
        return fail("drawIndexedPrimitive: no stream source or no index buffer");
    const uint32_t size = gfxFvfSize(fvf_);
    if (stride_ < size)
        return fail("drawIndexedPrimitive: stride %u is below the layout's %u bytes", stride_,
                    size);
    if (stream_->store.locked || indices_->store.locked)
        return fail("drawIndexedPrimitive: a buffer is locked");
    // The index size comes from the buffer's format, and with it the byte offset and the type
    // given to OpenGL.
    const bool wide = indices_->format == gfxFmtIndex32;
    const uint32_t indexSize = wide ? 4 : 2;
    if (uint64_t(startIndex) + count > indices_->store.data.size() / indexSize)
        return fail("drawIndexedPrimitive: indices %u..%u are outside the index buffer", startIndex,
                    startIndex + count);
    // Must come before the range is looked up, as an empty range has no smallest or largest index.
    if (count == 0)
        return gfxOk;
    uint32_t lo, hi;
    // The range is taken from the indices themselves; the one the caller states is ignored.
    // Checking the largest is enough: base 100 with a highest index of 50 needs 151 vertices.
    indices_->indexRange(startIndex, count, &lo, &hi);
    const uint64_t vertices = stream_->store.data.size() / stride_;
    if (uint64_t(baseVertex_) + hi >= vertices)
        return fail("drawIndexedPrimitive: index %u (base %u) is outside the buffer of %u "
                    "vertices",
                    hi, baseVertex_, uint32_t(vertices));
    if (lost_)
        return gfxOk;
    prepareDraw(fvf_);
    bindElementBuffer(indices_->store.id);
    // With an element buffer bound, OpenGL takes this pointer as a byte offset: start 6 with
    // 16-bit indices gives 12.
    const auto* offset = reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize);
    const GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (fvf_ & gfxFvfXyzRhw) {
        // Converts only the vertices from lo to hi. With indices 100..103 and base 0, four are
        // converted, and the base of -100 turns index 102 into scratch vertex 2. The index buffer
        // itself stays as it is.
        convertTransformed(stream_->store.data.data() + (size_t(baseVertex_) + lo) * stride_,
                           hi - lo + 1, fvf_, stride_);
        gfxGL.DrawElementsBaseVertex(mode, GLsizei(count), indexType, offset, -GLint(lo));
    } else {
        setArrays(stream_->store.id, nullptr, fvf_, stride_);
        setLitColours(stream_->store.data.data(), stride_, baseVertex_ + lo, hi - lo + 1);
        gfxGL.DrawElementsBaseVertex(mode, GLsizei(count), indexType, offset, GLint(baseVertex_));
    }
    finishDraw("drawIndexedPrimitive", type, primCount);
    return gfxOk;
}

gfxResult gfxGLDevice::drawPrimitiveUp(gfxPrimitiveType type, uint32_t primCount,
                                       const void* vertices, uint32_t stride) {
    GLenum mode;
    uint32_t count;
    if (gfxResult r = checkDraw("drawPrimitiveUp", type, primCount, &mode, &count); gfxFailed(r))
        return r;
    if (!vertices || stride < gfxFvfSize(fvf_))
        return fail("drawPrimitiveUp: no vertices, or stride %u below the layout's size", stride);
    // Done before the early return, so the stream is unset on a lost device too. A call refused by
    // the checks above leaves it in place.
    setStreamSource(0, nullptr, 0);
    if (count == 0 || lost_)
        return gfxOk;
    prepareDraw(fvf_);
    const auto* base = static_cast<const uint8_t*>(vertices);
    if (fvf_ & gfxFvfXyzRhw) {
        convertTransformed(base, count, fvf_, stride);
    } else {
        // Buffer 0 makes base a real address. OpenGL reads such memory during the draw call, so
        // the caller may reuse it afterwards.
        setArrays(0, base, fvf_, stride);
        setLitColours(base, stride, 0, count);
    }
    glDrawArrays(mode, 0, GLsizei(count));
    finishDraw("drawPrimitiveUp", type, primCount);
    return gfxOk;
}

gfxResult gfxGLDevice::drawIndexedPrimitiveUp(gfxPrimitiveType type, uint32_t minIndex,
                                              uint32_t numVertices, uint32_t primCount,
                                              const void* indices, gfxFormat indexFormat,
                                              const void* vertices, uint32_t stride) {
    GLenum mode;
    uint32_t count;
    if (gfxResult r = checkDraw("drawIndexedPrimitiveUp", type, primCount, &mode, &count);
        gfxFailed(r))
        return r;
    if (!indices || !vertices || stride < gfxFvfSize(fvf_))
        return fail("drawIndexedPrimitiveUp: no indices or vertices, or stride %u too small",
                    stride);
    if (indexFormat != gfxFmtIndex16 && indexFormat != gfxFmtIndex32)
        return fail("drawIndexedPrimitiveUp: %u is not an index format", indexFormat);
    setStreamSource(0, nullptr, 0);
    setIndices(nullptr, 0);
    if (count == 0)
        return gfxOk;
    const bool wide = indexFormat == gfxFmtIndex32;
    uint32_t lo, hi;
    indexSpan(static_cast<const uint8_t*>(indices), 0, count, wide, &lo, &hi);
    // The caller's vertices are known only by the range it gives.
    if (lo < minIndex || uint64_t(hi) >= uint64_t(minIndex) + numVertices)
        return fail("drawIndexedPrimitiveUp: indices %u..%u leave the range %u..%u", lo, hi,
                    minIndex, minIndex + numVertices);
    if (lost_)
        return gfxOk;
    prepareDraw(fvf_);
    const auto* base = static_cast<const uint8_t*>(vertices);
    // With no element buffer bound, indices is read as an address in the caller's memory.
    bindElementBuffer(0);
    const GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (fvf_ & gfxFvfXyzRhw) {
        // Rebased as in drawIndexedPrimitive: the converted range starts at lo, and the negative
        // base vertex takes that off each index.
        convertTransformed(base + size_t(lo) * stride, hi - lo + 1, fvf_, stride);
        gfxGL.DrawElementsBaseVertex(mode, GLsizei(count), indexType, indices, -GLint(lo));
    } else {
        setArrays(0, base, fvf_, stride);
        setLitColours(base, stride, lo, hi - lo + 1);
        glDrawElements(mode, GLsizei(count), indexType, indices);
    }
    finishDraw("drawIndexedPrimitiveUp", type, primCount);
    return gfxOk;
}

gfxResult gfxGLDevice::processVertices(uint32_t srcStart, uint32_t destIndex, uint32_t count,
                                       gfxVertexBuffer* destination, uint32_t) {
    auto* dst = static_cast<gfxGLVertexBuffer*>(destination);
    if (!stream_ || !dst || dst->owner() != this)
        return fail("processVertices: needs a stream source and a destination of this device");
    // Vertices already on the screen cannot be transformed again, so only layouts with a plain
    // position are taken.
    if ((fvf_ & gfxFvfXyzRhw) || !(fvf_ & gfxFvfXyz))
        return fail("processVertices: the layout set is not untransformed");
    const uint32_t destFvf = gfxFvfXyzRhw | gfxFvfDiffuse | gfxFvfTex1;
    if (dst->fvf != destFvf)
        return fail("processVertices: the destination's layout is not 0x%x", destFvf);
    if (stream_->store.locked || dst->store.locked)
        return fail("processVertices: a buffer is locked");
    const uint32_t destStride = gfxFvfSize(destFvf);
    // Both ranges are checked in 64-bit sums before anything is written, so a refused call changes
    // no vertex of the destination.
    if (stride_ < gfxFvfSize(fvf_) ||
        uint64_t(srcStart) + count > stream_->store.data.size() / stride_ ||
        uint64_t(destIndex) + count > dst->store.data.size() / destStride)
        return fail("processVertices: vertices outside a buffer");
    const gfxMatrix m = multiply(multiply(state_.world, state_.view), state_.projection);
    const gfxViewport& vp = state_.viewport;
    // The colour lies after the position and, if present, the normal: with both normal and colour,
    // the colour is at 24 and the coordinates at 28.
    uint32_t colourAt = 12 + ((fvf_ & gfxFvfNormal) ? 12 : 0);
    const uint32_t texAt = colourAt + ((fvf_ & gfxFvfDiffuse) ? 4 : 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* v = stream_->store.data.data() + size_t(srcStart + i) * stride_;
        uint8_t* out = dst->store.data.data() + size_t(destIndex + i) * destStride;
        float p[3];
        std::memcpy(p, v, sizeof p);
        float c[4];
        // Multiplies the row vector (x, y, z, 1) by the combined matrix, which gives the
        // clip-space position.
        for (int j = 0; j < 4; ++j)
            c[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
        // Behind the eye there is no screen position; such vertices are put at w = 1e-6.
        const float w = c[3] > 1e-6f ? c[3] : 1e-6f;
        const float rhw = 1.0f / w;
        // Divides by w and maps to the viewport: a point in the middle of the view lands at (320,
        // 240) in a 640x480 viewport at the origin, and y is turned over so that up becomes a
        // smaller row. rhw is stored as the fourth value, from which convertTransformed recovers w
        // when the result is drawn.
        const float screen[4] = {vp.x + (1.0f + c[0] * rhw) * vp.width * 0.5f,
                                 vp.y + (1.0f - c[1] * rhw) * vp.height * 0.5f,
                                 vp.minZ + c[2] * rhw * (vp.maxZ - vp.minZ), rhw};
        std::memcpy(out, screen, sizeof screen);
        uint32_t colour = 0xFFFFFFFFu;
        if (fvf_ & gfxFvfDiffuse)
            std::memcpy(&colour, v + colourAt, 4);
        // The output layout is fixed: position and rhw in bytes 0..15, colour at 16, coordinates
        // at 20. Parts the source lacks become white and (0, 0).
        std::memcpy(out + 16, &colour, 4);
        float uv[2] = {0, 0};
        if (fvf_ & gfxFvfTex1)
            std::memcpy(uv, v + texAt, sizeof uv);
        std::memcpy(out + 20, uv, sizeof uv);
    }
    // The destination is read on the CPU when drawn (transformed layout), so its copy is all.
    return gfxOk;
}
