// The recording render context: an in-memory implementation of the render interface and of
// every device object, for the engine's and the game's tests. It logs each call in order (see
// recordinglog.h) and keeps the state that callers read back. Real, as the driver has them:
// windows and viewports with their projection, clip tests and screen-to-world; the state stack
// (world matrix, clipping flag and mask; 100 entries); the current window, viewport, texture,
// material and font; the object families; device meshes and vertex buffers with their data;
// pixels of images and textures. It decodes no image file and computes no normals.
#pragma once

#include "oxadapterrecord.h"
#include "oxfogsettings.h"
#include "oxrendercontext.h"
#include "recordinglog.h"

#include <string>
#include <vector>

namespace oxtest {

class RecordingFont;
class RecordingImage;
class RecordingMaterial;
class RecordingMesh;
class RecordingTexture;
class RecordingVertexBuffer;
class RecordingViewport;
class RecordingWindow;

class RecordingContext final : public oxCRenderContext {
public:
    // A 640 x 480 screen, the default window "_DEFAULTWINDOW" and the default material
    // "_DEFAULTMATERIAL" in their lists, one adapter; not open.
    RecordingContext();
    ~RecordingContext();
    RecordingContext(const RecordingContext&) = delete;
    RecordingContext& operator=(const RecordingContext&) = delete;

    // --- for tests ---------------------------------------------------------------------------
    CallLog& log() { return log_; }
    const CallLog& log() const { return log_; }
    // The screen the context pretends to have (the device's back buffer); the default window
    // follows it.
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    // The back buffer of the device the context pretends to have: 16-bit 5-6-5.
    oxImagePixelFormat screenPixelFormat() const { return OX_PIXEL_R5G6B5; }
    int screenHeight() const { return screenHeight_; }
    bool isOpen() const { return open_; }
    bool inFrame() const { return inFrame_; }
    int frameCount() const { return frames_; }
    bool usesVirtualCoordinates() const { return virtual_; }
    int virtualWidth() const { return virtualWidth_; }
    int virtualHeight() const { return virtualHeight_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    int stateDepth() const { return stateDepth_; }
    int renderMode() const { return renderMode_; }
    int lineMode() const { return lineMode_; }
    uint32_t debugFlags() const { return debugFlags_; }
    float gamma() const { return gamma_; }
    const oxFogSettings& fog() const { return fog_; }
    const oxCVector3d& viewReference() const { return viewReference_; }
    int teamPaletteCount() const { return int(teamPalettes_.size()); }
    oxCPalette* teamPaletteAt(int i) const { return teamPalettes_[size_t(i)]; }
    oxErrorCallback errorCallback() const { return errorCallback_; }
    // Every text the context reported through its error callback, also without a callback.
    const std::vector<std::string>& reportedErrors() const { return reportedErrors_; }
    int cursorShape() const { return cursorShape_; }
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    oxCImage* cursorImage() const { return cursorImage_; }
    const oxCColour& cursorColour() const { return cursorColour_; }
    bool antialiasing() const { return antialiasing_; }
    void* windowHandle() const { return windowHandle_; }
    // The fans of the last batch from beginFans to endFans, and its buffer.
    const std::vector<std::vector<uint16_t>>& lastFans() const { return lastFans_; }
    oxCDeviceVertexBuffer* lastFanBuffer() const { return lastFanBuffer_; }
    oxCWindow* defaultWindow() const;
    oxCDeviceMaterial* defaultMaterial() const;
    // Typed views of the current objects (null when none).
    RecordingViewport* currentViewport() const { return currentViewport_; }
    RecordingWindow* currentWindow() const { return currentWindow_; }

    // --- used by the device objects ----------------------------------------------------------
    void reportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool isPixelFormatSupported(oxImagePixelFormat format) const;
    oxImagePixelFormat resolveTextureFormat(oxImagePixelFormat format);
    oxImagePixelFormat resolveImageFormat(oxImagePixelFormat format);
    // A texture's select makes it the current texture.
    void makeCurrentTexture(RecordingTexture* texture) { currentTexture_ = texture; }
    // The driver-wide mip-map switch, taken from the selected adapter by changeMode.
    bool mipMapSwitch() const { return mipMaps_; }
    // The driver-wide flag of the viewports' setGlobalFlag and clearGlobalFlag.
    bool viewportGlobalFlag() const { return globalFlag_; }
    void setViewportGlobalFlag(bool on) { globalFlag_ = on; }

    // --- the render interface ---------------------------------------------------------------
    void setRenderMode(int mode) override;
    void reserved1(int unused) override;
    int getMaxTextureSize() override;
    int setErrorCallback(oxErrorCallback callback) override;
    bool open(void* window, int width, int height, int unused, bool virtualCoordinates,
              int virtualWidth, int virtualHeight) override;
    void close() override;
    bool isEngineFlagSet() override;
    bool setEngineFlag() override;
    bool clearEngineFlag() override;
    void beginFrame() override;
    void setRenderMode3d() override;
    void endFrame() override;
    void finish() override;
    int32_t* getFrameStatistics() override;
    int getScreenWidth() override;
    int getScreenHeight() override;
    oxImagePixelFormat getScreenPixelFormat() override;
    int getNumWindows() override;
    oxCWindow* createWindow(const oxCName& name) override;
    bool destroyWindow(oxCWindow* window) override;
    bool selectWindow(oxCWindow* window) override;
    oxCWindow* findWindow(const oxCName& name) override;
    oxCWindow* getWindow(int index) override;
    int getNumViewports() override;
    oxCViewport* createViewport(const oxCName& name) override;
    bool destroyViewport(oxCViewport* viewport) override;
    bool selectViewport(oxCViewport* viewport) override;
    oxCViewport* findViewport(const oxCName& name) override;
    oxCViewport* getViewport(int index) override;
    int getNumTextures() override;
    oxCDeviceTexture* createTexture(const oxCName& name) override;
    bool destroyTexture(oxCDeviceTexture* texture) override;
    bool selectTexture(oxCDeviceTexture* texture) override;
    oxCDeviceTexture* findTexture(const oxCName& name) override;
    oxCDeviceTexture* getTexture(int index) override;
    int getNumFonts() override;
    oxCFont* createFont(const oxCName& name) override;
    bool destroyFont(oxCFont* font) override;
    bool selectFont(oxCFont* font) override;
    oxCFont* findFont(const oxCName& name) override;
    oxCFont* getFont(int index) override;
    int getNumMaterials() override;
    oxCDeviceMaterial* createMaterial(const oxCName& name) override;
    bool destroyMaterial(oxCDeviceMaterial* material) override;
    bool selectMaterial(oxCDeviceMaterial* material) override;
    oxCDeviceMaterial* findMaterial(const oxCName& name) override;
    oxCDeviceMaterial* getMaterial(int index) override;
    int getNumMeshes() override;
    oxCDeviceMesh* createMesh(const oxCName& name) override;
    bool destroyMesh(oxCDeviceMesh* mesh) override;
    oxCDeviceMesh* findMesh(const oxCName& name) override;
    oxCDeviceMesh* getMesh(int index) override;
    int getNumVertexBuffers() override;
    oxCDeviceVertexBuffer* createVertexBuffer(const oxCName& name) override;
    bool destroyVertexBuffer(oxCDeviceVertexBuffer* buffer) override;
    oxCDeviceVertexBuffer* findVertexBuffer(const oxCName& name) override;
    oxCDeviceVertexBuffer* getVertexBuffer(int index) override;
    int getNumImages() override;
    oxCImage* createImage(const oxCName& name) override;
    bool destroyImage(oxCImage* image) override;
    oxCImage* findImage(const oxCName& name) override;
    oxCImage* getImage(int index) override;
    int getWindowWidth() override;
    int getWindowHeight() override;
    const oxCColour& getBackgroundColour() override;
    void setBackgroundColour(const oxCColour& colour) override;
    const oxCColour& getColour() override;
    void setColour(const oxCColour& colour) override;
    int getPresentMode() override;
    void setPresentMode(int mode) override;
    int getDepthMode() override;
    void setDepthMode(int mode) override;
    int getFiltering() override;
    void setFiltering(int filtering) override;
    int getStoredMode1() override;
    void setStoredMode1(int mode) override;
    int getClipping() override;
    void setClipping(int enable, int planeMask) override;
    int getFogMode() override;
    void setFogMode(int mode) override;
    void setFog(const oxFogSettings* fog) override;
    int getStoredMode2() override;
    void setStoredMode2(int mode) override;
    void resetStateStack() override;
    void pushState(uint32_t flags) override;
    void popState() override;
    void drawPoint(int x, int y) override;
    void drawPoints(int count, const int32_t* xy) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRectangle(int x, int y, int width, int height, bool filled) override;
    void drawTexturedQuad(oxCBox2d screenBox, oxCBox2d textureBox, float angleDegrees) override;
    void drawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, bool filled,
                      bool fadeCorners) override;
    void drawImage(int x, int y, oxCImage* image) override;
    void drawImageSection(int x, int y, oxCImage* image, int sourceX, int sourceY, int width,
                          int height) override;
    void drawCircle(int x, int y, int radius, bool filled) override;
    void drawEllipse(int x, int y, int radiusX, int radiusY, bool filled) override;
    void print(int x, int y, const char* format, ...) override
        __attribute__((format(printf, 4, 5)));
    void drawPoint3d(const oxCVertex& point) override;
    void drawLine3d(const oxCVertex& from, const oxCVertex& to) override;
    void reserved99(int unused) override;
    void reserved100(int unused) override;
    void addFan(int count, const uint16_t* indices, int unused) override;
    void addTriangle3d(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c) override;
    void beginTriangles3d() override;
    void endTriangles3d() override;
    void drawQuad3d(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c,
                    const oxCVertex& d) override;
    void drawMesh(oxCMesh* mesh) override;
    void drawParticles(int count, const oxCDeviceParticle* particles, int kind, int flag,
                       int unused, int tiles) override;
    void drawSprite(float x0, float y0, float x1, float y1, const oxCVector2d* uvA,
                    const oxCVector2d* uvB, const oxCVector2d* uvC, const oxCVector2d* uvD,
                    const oxCColour* colour) override;
    int clipTest(const oxCBox3d& box) override;
    void setCursorPosition(int x, int y) override;
    void setCursor(int shape, oxCImage* image) override;
    void setViewReference(const oxCVector3d& v) override;
    void setGamma(float factor) override;
    void clear(bool depthOnly) override;
    bool testDebugFlags(uint32_t bits) override;
    void clearDebugFlags(uint32_t bits) override;
    void setDebugFlags(uint32_t bits) override;
    int reserved118() override;
    void reserved119(int unused) override;
    int getTeamPalette() override;
    void setTeamPalette(int index) override;
    void clearTeamPalettes() override;
    void addTeamPalette(oxCPalette* palette) override;
    void reserved124(int unused) override;
    void setWindowHandle(void* window) override;
    bool isFullscreen() override;
    void resetDepthBias() override;
    void reserved128(int unused) override;
    void flushTriangles() override;
    oxAdapterRecord* selectAdapter(int index) override;
    void changeMode() override;
    void beginFans(oxCDeviceVertexBuffer* buffer) override;
    void endFans() override;
    int getNumAdapters() override;
    const char* getAdapterDescription(int index) override;
    const char* getDriverInfo(int unused) override;
    bool reservedQuery137(int unused) override;
    bool reservedQuery138(int unused) override;
    bool reservedQuery139(int unused) override;
    void reserved140() override;
    void setLineMode(int mode) override;
    void playMovie(const char* fileName, int volume) override;
    bool isMoviePlaying() override;
    void stopMovie() override;
    void setCursorColour(const oxCColour& colour) override;
    void setAntialiasing(bool on) override;

private:
    struct StateEntry {
        uint32_t flags = 0;
        int32_t clipping = 0;
        int32_t mask = 0;
        oxCMatrix4d world;
    };

    Call* record(const char* op);
    Call* record(const char* op, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A drawing operation: also notes the state it draws with.
    Call* recordDraw(const char* op);
    Call* recordDraw(const char* op, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void noteDrawState(Call* call);
    void applyDefaultStates();
    void destroyAll();

    CallLog log_;
    oxErrorCallback errorCallback_ = nullptr;
    std::vector<std::string> reportedErrors_;
    bool enabled_ = false;
    bool engineFlag_ = false;
    bool open_ = false;
    bool inFrame_ = false;
    int frames_ = 0;

    StateEntry stateStack_[100];
    int stateDepth_ = 0;
    int32_t frameCounters_[10] = {};

    std::vector<RecordingWindow*> windows_;
    std::vector<RecordingViewport*> viewports_;
    std::vector<RecordingTexture*> textures_;
    std::vector<RecordingFont*> fonts_;
    std::vector<RecordingMaterial*> materials_;
    std::vector<RecordingMesh*> meshes_;
    std::vector<RecordingVertexBuffer*> vertexBuffers_;
    std::vector<RecordingImage*> images_;

    RecordingWindow* currentWindow_ = nullptr;
    RecordingViewport* currentViewport_ = nullptr;
    RecordingFont* currentFont_ = nullptr;
    RecordingTexture* currentTexture_ = nullptr;
    RecordingMaterial* currentMaterial_ = nullptr;
    RecordingWindow* defaultWindow_ = nullptr;
    RecordingMaterial* defaultMaterial_ = nullptr;

    bool pending_ = true;
    int screenWidth_ = 640;
    int screenHeight_ = 480;
    bool virtual_ = false;
    int virtualWidth_ = 640;
    int virtualHeight_ = 480;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;

    oxCColour backgroundColour_{0, 0, 0, 255};
    oxCColour colour_{255, 255, 255, 255};
    int presentMode_ = 3;
    int depthMode_ = 9;
    int filtering_ = 2;
    int storedMode1_ = 2;
    int clipping_ = 0;
    int fogMode_ = 2;
    int storedMode2_ = 3;
    int renderMode_ = 4;
    int lineMode_ = 2;
    oxFogSettings fog_;
    oxCVector3d viewReference_;
    uint32_t debugFlags_ = 0;
    float gamma_ = 1.0f;
    void* windowHandle_ = nullptr;
    bool antialiasing_ = false;
    bool globalFlag_ = false;
    bool mipMaps_ = false;

    std::vector<oxCPalette*> teamPalettes_;
    int teamPalette_ = -1;

    std::vector<oxAdapterRecord> adapters_;
    int selectedAdapter_ = 0;

    int cursorShape_ = 0;
    int cursorX_ = 0;
    int cursorY_ = 0;
    oxCImage* cursorImage_ = nullptr;
    oxCColour cursorColour_{255, 255, 255, 255};

    bool inTriangles_ = false;
    RecordingVertexBuffer* fanBuffer_ = nullptr;
    std::vector<std::vector<uint16_t>> fans_;
    std::vector<std::vector<uint16_t>> lastFans_;
    oxCDeviceVertexBuffer* lastFanBuffer_ = nullptr;
};

} // namespace oxtest
