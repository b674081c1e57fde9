// The device on OpenGL: an OpenGL compatibility context on the window, the frame, the state
// translator, the resources it made, the draws, and what the test hooks read and set.
// Not for callers.
#pragma once

#include "gfxdevice.h"
#include "gfxglframebuffer.h"
#include "gfxgllighting.h"
#include "gfxglresource.h"
#include "gfxglstate.h"
#include "gfxglsystem.h"
#include "gfxtesthooks.h"

#include <vector>

class gfxGLDevice final : public gfxDevice {
  public:
    // Makes a device; params were checked by gfxCheckPresentParams.
    static gfxResult create(const gfxAdapterInfo& adapter, uint32_t adapterIndex, winWindow* window,
                            uint32_t behaviour, const gfxPresentParams& params, gfxGLDevice** out);

    uint32_t addRef() override { return ++refs_; }
    uint32_t release() override;

    gfxResult testCooperativeLevel() override;
    gfxResult reset(gfxPresentParams* params) override;
    gfxResult present() override;
    gfxResult beginScene() override;
    gfxResult endScene() override;
    gfxResult clear(uint32_t count, const gfxRect* rects, uint32_t flags, uint32_t colour, float z,
                    uint32_t stencil) override;
    gfxResult getBackBuffer(uint32_t index, gfxSurface** surface) override;
    gfxResult getDepthStencilSurface(gfxSurface** surface) override;
    gfxResult setRenderTarget(gfxSurface* colour, gfxSurface* depth) override;
    gfxResult getDeviceCaps(gfxCaps* caps) override;
    gfxResult getDisplayMode(gfxDisplayMode* mode) override;
    gfxResult validateDevice(uint32_t* passes) override;
    gfxResult setRenderState(gfxRenderState state, uint32_t value) override;
    gfxResult getRenderState(gfxRenderState state, uint32_t* value) override;
    gfxResult setTextureStageState(uint32_t stage, gfxTextureStageState type,
                                   uint32_t value) override;
    gfxResult getTextureStageState(uint32_t stage, gfxTextureStageState type,
                                   uint32_t* value) override;
    gfxResult setTexture(uint32_t stage, gfxTexture* texture) override;
    gfxResult getTexture(uint32_t stage, gfxTexture** texture) override;
    gfxResult setTransform(gfxTransformType type, const gfxMatrix& matrix) override;
    gfxResult getTransform(gfxTransformType type, gfxMatrix* matrix) override;
    gfxResult setViewport(const gfxViewport& viewport) override;
    gfxResult getViewport(gfxViewport* viewport) override;
    gfxResult setMaterial(const gfxMaterial& material) override;
    gfxResult getMaterial(gfxMaterial* material) override;
    gfxResult setLight(uint32_t index, const gfxLight& light) override;
    gfxResult getLight(uint32_t index, gfxLight* light) override;
    gfxResult lightEnable(uint32_t index, bool enable) override;
    gfxResult getLightEnable(uint32_t index, bool* enable) override;
    gfxResult setClipPlane(uint32_t index, const float plane[4]) override;
    gfxResult getClipPlane(uint32_t index, float plane[4]) override;
    void setGammaRamp(uint32_t flags, const gfxGammaRamp& ramp) override;
    void getGammaRamp(gfxGammaRamp* ramp) override;
    gfxResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            gfxFormat format, gfxPool pool, gfxTexture** texture) override;
    gfxResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, gfxPool pool,
                                 gfxVertexBuffer** buffer) override;
    gfxResult createIndexBuffer(uint32_t length, uint32_t usage, gfxFormat format, gfxPool pool,
                                gfxIndexBuffer** buffer) override;
    gfxResult createImageSurface(uint32_t width, uint32_t height, gfxFormat format,
                                 gfxSurface** surface) override;
    gfxResult copyRects(gfxSurface* source, const gfxRect* sourceRects, uint32_t count,
                        gfxSurface* destination, const gfxPoint* destinationPoints) override;
    gfxResult setVertexShader(uint32_t fvf) override;
    gfxResult getVertexShader(uint32_t* fvf) override;
    gfxResult setStreamSource(uint32_t stream, gfxVertexBuffer* buffer, uint32_t stride) override;
    gfxResult setIndices(gfxIndexBuffer* buffer, uint32_t baseVertex) override;
    gfxResult drawPrimitive(gfxPrimitiveType type, uint32_t startVertex,
                            uint32_t primCount) override;
    gfxResult drawIndexedPrimitive(gfxPrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                   uint32_t startIndex, uint32_t primCount) override;
    gfxResult drawPrimitiveUp(gfxPrimitiveType type, uint32_t primCount, const void* vertices,
                              uint32_t stride) override;
    gfxResult drawIndexedPrimitiveUp(gfxPrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t primCount, const void* indices, gfxFormat indexFormat,
                                     const void* vertices, uint32_t stride) override;
    gfxResult processVertices(uint32_t srcStart, uint32_t destIndex, uint32_t count,
                              gfxVertexBuffer* destination, uint32_t flags) override;

    // --- For the resources ---------------------------------------------------------------
    void makeCurrent();
    void bindArrayBuffer(GLuint id);
    void bindElementBuffer(GLuint id);
    // A buffer is being deleted: forget it as bound.
    void forgetBuffer(GLuint id) {
        if (boundArray_ == id)
            boundArray_ = ~0u;
        if (boundElements_ == id)
            boundElements_ = ~0u;
    }
    // Frames presented since the device was made (never reset, unlike the test counts).
    uint64_t presentedFrames() const { return presentedFrames_; }
    // Binds a texture on unit 0 to change it; the stages are bound again before the next draw.
    void bindTextureForEdit(GLuint id);
    void track(gfxGLResource* resource) { resources_.push_back(resource); }
    void untrack(gfxGLResource* resource);
    const gfxCaps& caps() const { return caps_; }
    bool textureFormatAllowed(gfxFormat format) const;
    // Back-buffer locks.
    gfxResult lockFrame(const gfxRect& rect, uint32_t flags, std::vector<uint8_t>* pixels);
    void unlockFrame(const gfxRect& rect, const std::vector<uint8_t>& pixels);
    // What the window's framebuffer holds (after present), 0xAARRGGBB, top row first.
    void readWindow(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);
    // The whole frame in a colour format, top row first (for the test hooks).
    void readFrame(gfxFormat format, std::vector<uint8_t>* pixels);
    // Reports an OpenGL error, if one happened, as a fault of the stand-in.
    void checkGL(const char* where);

    winWindow* window() const { return window_; }
    uint32_t adapterIndex() const { return adapterIndex_; }
    bool fullScreen() const { return !params_.windowed; }
    const gfxPresentParams& params() const { return params_; }

    // --- For the test hooks --------------------------------------------------------------
    gfxDeviceStats stats;
    bool logCalls = false;
    std::vector<gfxCallRecord> callLog;
    void loseDevice(uint32_t lostChecks) {
        lost_ = true;
        lostChecks_ = lostChecks;
    }
    uint32_t failResets = 0;

  private:
    gfxGLDevice() = default;
    ~gfxGLDevice() override;
    gfxResult setUp(std::string* why);
    gfxResult fail(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void record(gfxCallKind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
        if (logCalls)
            callLog.push_back({kind, a, b, c});
    }
    void applyFrameParams();
    void releaseBindings();
    gfxResult checkDraw(const char* call, gfxPrimitiveType type, uint32_t primCount, GLenum* mode,
                        uint32_t* count);
    // Sets up vertex arrays from a buffer (id != 0, at `base` as an offset) or from memory.
    void setArrays(GLuint buffer, const uint8_t* base, uint32_t fvf, uint32_t stride);
    // Transformed vertices, converted for OpenGL, then set up as arrays.
    void convertTransformed(const uint8_t* first, uint32_t count, uint32_t fvf, uint32_t stride);
    void prepareDraw(uint32_t fvf);
    // After setArrays for a draw lit on the CPU: lights vertices first .. first + count - 1 of
    // the caller's copy and hands their colours over in place of the vertex colours.
    void setLitColours(const uint8_t* vertices, uint32_t stride, uint32_t first, uint32_t count);
    void disableSecondaryColours();
    void finishDraw(const char* call, gfxPrimitiveType type, uint32_t primCount);

    uint32_t refs_ = 1;
    gfxAdapterInfo adapter_;
    uint32_t adapterIndex_ = 0;
    winWindow* window_ = nullptr;
    SDL_Window* sdlWindow_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool glReady_ = false; // the OpenGL entry points were found
    uint32_t behaviour_ = 0;
    gfxPresentParams params_;
    gfxCaps caps_;
    gfxGLLimits limits_;
    gfxGLFramebuffer frame_;
    gfxGLState state_;
    GLuint samplers_[gfxMaxTextureStages] = {};
    GLuint white_ = 0;
    GLuint boundArray_ = ~0u, boundElements_ = ~0u;
    gfxGLSurface* backBuffer_ = nullptr;
    gfxGLSurface* depthSurface_ = nullptr;
    bool depthBound_ = true;
    std::vector<gfxGLResource*> resources_;
    gfxGLVertexBuffer* stream_ = nullptr;
    uint32_t stride_ = 0;
    gfxGLIndexBuffer* indices_ = nullptr;
    uint32_t baseVertex_ = 0;
    uint32_t fvf_ = 0;
    bool inScene_ = false;
    uint64_t presentedFrames_ = 0;
    bool lost_ = false;
    uint32_t lostChecks_ = 0;
    gfxGammaRamp gamma_;
    struct Transformed {
        float x, y, z, w;
        uint32_t colour;
        float u, v;
        float fog;
    };
    std::vector<Transformed> scratch_;
    gfxDrawSetup setup_; // of the draw being made
    gfxGLVertexLighting lighting_;
    bool secondaryColours_ = false; // the secondary colour array is on
};

// The device made on a window, if any.
gfxGLDevice* gfxDeviceOnWindow(winWindow* window);
// The frame's mode while a full-screen device exists on the adapter.
bool gfxFullScreenModeOf(uint32_t adapter, gfxDisplayMode* mode);
