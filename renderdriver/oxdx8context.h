// oxCDX8RenderContext: the driver's one implementation of the engine's render interface. It
// owns the display (and through it the device), every object it hands out, the caches of
// render and texture-stage states with the state stack, the device buffers, the team palettes
// and the adapter records, and runs the frame: begin with lost-device recovery, clear, end and
// present. Its operations are spread over several files by subject (oxdx8context_*.cpp).
#pragma once

#include "oxadapterrecord.h"
#include "oxdx8devicebuffers.h"
#include "oxdx8devicestate.h"
#include "oxdx8draw3d.h"
#include "oxdx8statecache.h"
#include "oxdx8vertex.h"
#include "oxfogsettings.h"
#include "oxlist.h"
#include "oxrendercontext.h"

#include <cstdint>

class oxCDX8Display;
class oxCDX8Viewport;
class oxCDX8Window;

// One team's colours: the first 8 entries of a palette.
struct oxDX8TeamPalette {
    gfxPaletteEntry entries[8];
};

class oxCDX8RenderContext final : public oxCRenderContext {
  public:
    static constexpr int kStateStackSize = 100;
    static constexpr int kMaxAdapters = 6;
    static constexpr int kFrameCounters = 10;

    // Makes the default window, the graphics system, probes the adapters and fills the state
    // caches; no device exists yet.
    oxCDX8RenderContext();
    // Deletes the team palettes, every window and viewport, then closes.
    ~oxCDX8RenderContext();
    oxCDX8RenderContext(const oxCDX8RenderContext&) = delete;
    oxCDX8RenderContext& operator=(const oxCDX8RenderContext&) = delete;

    // --- for the rest of the driver ---------------------------------------------------------
    // Formats into one buffer and hands the text to the error callback (nothing without one).
    void reportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Fetches the frame's surfaces, makes the device buffers, applies the default states and
    // forgets every cached state (the device has just been made or reset).
    void restoreDeviceObjects();
    // Unbinds what the device holds of ours and releases the buffers and surface references;
    // a reset needs this first.
    void releaseDeviceObjects();
    void applyDefaultStates();
    void setCachedRenderState(uint32_t state, uint32_t value) {
        cache.setRenderState(gfxState.device, state, value);
    }
    void setCachedTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
        cache.setTextureStageState(gfxState.device, stage, type, value);
    }

    gfxDevice* device() const { return gfxState.device; }
    const oxDX8DeviceState& deviceState() const { return gfxState; }
    oxCDX8Display* getDisplay() const { return display; }
    const oxDX8StateCache& stateCache() const { return cache; }
    const oxDX8DeviceBuffers& deviceBuffers() const { return buffers; }

    int getScreenWidthPixels() const { return screenWidth; }
    int getScreenHeightPixels() const { return screenHeight; }
    bool usesVirtualCoordinates() const { return virtualCoordinates; }
    int getVirtualWidth() const { return virtualWidth; }
    int getVirtualHeight() const { return virtualHeight; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    oxCDX8Window* getDefaultWindow() const { return defaultWindow; }
    oxCDX8Window* getCurrentWindow() const { return currentWindow; }
    oxCDX8Viewport* getCurrentViewport() const { return currentViewport; }
    bool isStatePending() const { return pendingStates; }
    void setStatePending() { pendingStates = true; }
    int getRenderMode() const { return renderMode; }
    int getLineMode() const { return lineMode; }
    int getStateDepth() const { return stateDepth; }
    bool isInScene() const { return inScene; }
    bool areDeviceObjectsValid() const { return deviceObjectsValid; }
    int getSelectedAdapter() const { return selectedAdapter; }
    // The current team's palette; null for none.
    const oxDX8TeamPalette* getTeamPaletteTable() const;
    int getTeamPaletteCount() const { return teamPalettes.count; }
    // The gamma ramp last sent to the device.
    const gfxGammaRamp& getGammaRamp() const { return gammaRamp; }
    bool getViewportGlobalFlag() const { return viewportGlobalFlag; }
    void setViewportGlobalFlag(bool on) { viewportGlobalFlag = on; }
    // The three vertices of 2-D primitives.
    oxDX8Vertex2d* getScratchVertices() { return scratch; }

    // --- textures, materials, images, cursor texture (oxdx8context_textures/_materials/
    // _images/_cursor.cpp) ---
    oxCDeviceTexture* getCurrentTexture() const { return currentTexture; }
    // A device texture that binds itself makes itself current.
    void setCurrentTexture(oxCDeviceTexture* texture) { currentTexture = texture; }
    // A texture selected after the material keeps its stage when the material's states are
    // applied at the next draw (as if they had been applied when it was selected).
    void noteTextureAfterMaterial() { textureAfterMaterial = true; }
    oxCDeviceMaterial* getCurrentMaterial() const { return currentMaterial; }
    oxCDeviceMaterial* getDefaultMaterial() const { return defaultMaterial; }
    // Sets the texture stages, render states and device material for the current material;
    // nothing without one.
    void applyMaterialStates();
    // What a drawing operation in render mode 1 runs: when states are pending, clears the flag
    // and applies the current material's states.
    void applyPendingMaterialStates();
    // A record read without selecting its adapter; index 0..kMaxAdapters-1.
    const oxAdapterRecord& getAdapterRecord(int index) const { return adapters[index]; }
    oxCDeviceTexture* getCursorTexture() const { return cursorTexture; }
    oxCImage* getCursorImage() const { return cursorImage; }
    int getCursorShape() const { return cursorShape; }
    int getCursorX() const { return cursorX; }
    int getCursorY() const { return cursorY; }
    const oxCColour& getCursorColour() const { return cursorColour; }

    // --- 2-D drawing and text (oxdx8context_draw2d/_fonts.cpp) ---
    // Next free vertex of the 2-D buffer, and next free quad of the text buffer that all fonts
    // share.
    int getVertex2dCursor() const { return vertex2dCursor; }
    int getTextCursor() const { return textCursor; }
    // Locks room for up to `quads` quads (at most the whole buffer) in the text buffer: at the
    // text cursor while they fit, else at its start with the old contents given up. *granted
    // tells how many; null when the buffer cannot be locked.
    oxDX8Vertex2d* lockTextQuads(int quads, int* granted);
    // Unlocks the text buffer and draws its first `quads` locked quads with the texture bound
    // now; the text cursor moves past them.
    void drawTextQuads(int quads);
    // The pixel of a position in layout units of the current window.
    float toPixelX(float x) const;
    float toPixelY(float y) const;

    // --- 3-D drawing, fans, meshes, vertex buffers (oxdx8context_draw3d/_vertexbuffers/
    // _meshes.cpp) ---
    const oxDX8Draw3dState& draw3dState() const { return draw3d; }

    // How the frame start waits between failed resets of a lost device (tests count instead of
    // sleeping). Null restores the real sleep.
    using SleepFunction = void (*)(int milliseconds);
    void setSleepFunction(SleepFunction fn);

    // --- the render interface ---------------------------------------------------------------
    void setRenderMode(int mode) override;
    void reserved1(int) override {}
    int getMaxTextureSize() override;
    int setErrorCallback(oxErrorCallback callback) override;
    bool open(void* window, int width, int height, int unused, bool virtualCoordinates,
              int virtualWidth, int virtualHeight) override;
    void close() override;
    bool isEngineFlagSet() override { return engineFlag; }
    bool setEngineFlag() override;
    bool clearEngineFlag() override;
    void beginFrame() override;
    void setRenderMode3d() override { setRenderMode(1); }
    void endFrame() override;
    void finish() override {}
    int32_t* getFrameStatistics() override { return frameCounters; }
    int getScreenWidth() override { return screenWidth; }
    int getScreenHeight() override { return screenHeight; }
    oxImagePixelFormat getScreenPixelFormat() override;

    int getNumWindows() override { return windows.count; }
    oxCWindow* createWindow(const oxCName& name) override;
    bool destroyWindow(oxCWindow* window) override;
    bool selectWindow(oxCWindow* window) override;
    oxCWindow* findWindow(const oxCName& name) override;
    oxCWindow* getWindow(int index) override;
    int getNumViewports() override { return viewports.count; }
    oxCViewport* createViewport(const oxCName& name) override;
    bool destroyViewport(oxCViewport* viewport) override;
    bool selectViewport(oxCViewport* viewport) override;
    oxCViewport* findViewport(const oxCName& name) override;
    oxCViewport* getViewport(int index) override;
    int getNumTextures() override { return textures.count; }
    oxCDeviceTexture* createTexture(const oxCName& name) override;
    bool destroyTexture(oxCDeviceTexture* texture) override;
    bool selectTexture(oxCDeviceTexture* texture) override;
    oxCDeviceTexture* findTexture(const oxCName& name) override;
    oxCDeviceTexture* getTexture(int index) override;
    int getNumFonts() override { return fonts.count; }
    oxCFont* createFont(const oxCName& name) override;
    bool destroyFont(oxCFont* font) override;
    bool selectFont(oxCFont* font) override;
    oxCFont* findFont(const oxCName& name) override;
    oxCFont* getFont(int index) override;
    int getNumMaterials() override { return materials.count; }
    oxCDeviceMaterial* createMaterial(const oxCName& name) override;
    bool destroyMaterial(oxCDeviceMaterial* material) override;
    bool selectMaterial(oxCDeviceMaterial* material) override;
    oxCDeviceMaterial* findMaterial(const oxCName& name) override;
    oxCDeviceMaterial* getMaterial(int index) override;
    int getNumMeshes() override { return meshes.count; }
    oxCDeviceMesh* createMesh(const oxCName& name) override;
    bool destroyMesh(oxCDeviceMesh* mesh) override;
    oxCDeviceMesh* findMesh(const oxCName& name) override;
    oxCDeviceMesh* getMesh(int index) override;
    int getNumVertexBuffers() override { return vertexBuffers.count; }
    oxCDeviceVertexBuffer* createVertexBuffer(const oxCName& name) override;
    bool destroyVertexBuffer(oxCDeviceVertexBuffer* buffer) override;
    oxCDeviceVertexBuffer* findVertexBuffer(const oxCName& name) override;
    oxCDeviceVertexBuffer* getVertexBuffer(int index) override;
    int getNumImages() override { return images.count; }
    oxCImage* createImage(const oxCName& name) override;
    bool destroyImage(oxCImage* image) override;
    oxCImage* findImage(const oxCName& name) override;
    oxCImage* getImage(int index) override;

    int getWindowWidth() override;
    int getWindowHeight() override;
    const oxCColour& getBackgroundColour() override { return backgroundColour; }
    void setBackgroundColour(const oxCColour& colour) override;
    const oxCColour& getColour() override { return drawingColour; }
    void setColour(const oxCColour& colour) override;
    int getPresentMode() override { return presentMode; }
    void setPresentMode(int mode) override;
    int getDepthMode() override { return depthMode; }
    void setDepthMode(int mode) override;
    int getFiltering() override { return filtering; }
    void setFiltering(int filtering) override;
    int getStoredMode1() override { return storedMode1; }
    void setStoredMode1(int mode) override;
    int getClipping() override { return clipping; }
    void setClipping(int enable, int planeMask) override;
    int getFogMode() override { return fogMode; }
    void setFogMode(int mode) override;
    void setFog(const oxFogSettings* fog) override;
    int getStoredMode2() override { return storedMode2; }
    void setStoredMode2(int mode) override;
    void resetStateStack() override { stateDepth = 0; }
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
    void reserved99(int) override {}
    void reserved100(int) override {}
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
    void setViewReference(const oxCVector3d& v) override { viewReference = v; }
    void setGamma(float factor) override;
    void clear(bool depthOnly) override;
    bool testDebugFlags(uint32_t bits) override { return (debugFlags & bits) != 0; }
    void clearDebugFlags(uint32_t bits) override { debugFlags &= ~bits; }
    void setDebugFlags(uint32_t bits) override { debugFlags |= bits; }
    int reserved118() override { return 0; }
    void reserved119(int) override {}
    int getTeamPalette() override { return teamPalette; }
    void setTeamPalette(int index) override;
    void clearTeamPalettes() override;
    void addTeamPalette(oxCPalette* palette) override;
    void reserved124(int) override {}
    void setWindowHandle(void* window) override;
    bool isFullscreen() override { return !gfxState.windowed; }
    void resetDepthBias() override;
    void reserved128(int) override {}
    void flushTriangles() override;
    oxAdapterRecord* selectAdapter(int index) override;
    void changeMode() override;
    void beginFans(oxCDeviceVertexBuffer* buffer) override;
    void endFans() override;
    int getNumAdapters() override;
    const char* getAdapterDescription(int index) override;
    const char* getDriverInfo(int unused) override;
    bool reservedQuery137(int) override { return false; }
    bool reservedQuery138(int) override { return true; }
    bool reservedQuery139(int) override { return false; }
    void reserved140() override {}
    void setLineMode(int mode) override;
    void setCursorColour(const oxCColour& colour) override;
    void setAntialiasing(bool on) override;

  private:
    struct StateEntry {
        uint32_t flags = 0;
        int32_t clipping = 0;
        int32_t clipMask = 0;
        oxCMatrix4d world;
    };

    // Steps of the frame and the mode change that belong to the object families and drawing
    // (each defined in the file of its subject).
    void createDefaultMaterial();
    void createCursorObjects();
    void destroyCursorTexture();
    void drawCursor();
    void rebuildDrawTables();
    void releaseVertexBufferFamily();
    void restoreVertexBufferFamily();
    void destroyAllImages();
    // The destructor's end of the font family.
    void deleteFontFamily();
    // Appends k vertices to the 2-D buffer (at the cursor while cursor + k stays below the
    // limit, else at its start with a discard) and draws them.
    void drawVertices2d(const oxDX8Vertex2d* vertices, int k, int limit, gfxPrimitiveType type,
                        uint32_t primitives);
    // Draws the three scratch vertices as one triangle, straight from memory.
    void drawScratchTriangle();
    // The steps of the 3-D drawing (oxdx8context_draw3d.cpp and _vertexbuffers.cpp).
    void begin3dDrawing();
    oxDX8Vertex3d* lockSlots(int slots, uint32_t lockFlags);
    void drawFromSlots(gfxPrimitiveType type, uint32_t primitives, int slots);
    void drawParticleSquares(int count, const oxCDeviceParticle* particles, int tiles);
    void drawParticleStreaks(int count, const oxCDeviceParticle* particles);
    void drawQueuedFans();
    bool processFanVertices(oxCDX8VertexBuffer* source, int count);
    // Meshes give up their device buffers when the device goes (close); they make them again,
    // from their own copies, at their next draw.
    void releaseMeshBuffers();
    // The destructor's end of the mesh and vertex-buffer families.
    void deleteMeshAndVertexBufferFamilies();
    // Device textures give up their device parts when the device goes (close); they are built
    // again from their pixel copies by the next select.
    void releaseTextureSurfaces();
    // The destructor's end of the texture and material families (default material included).
    void deleteTextureFamily();
    void deleteMaterialFamily();

    // Resets the device with the given parameters, released objects around it; the result.
    gfxResult resetDevice(gfxPresentParams* params);
    void resizeDefaultWindow();

    // reporting
    oxErrorCallback errorCallback = nullptr;
    bool enabled = false;
    bool engineFlag = false;

    // state stack
    StateEntry stateStack[kStateStackSize];
    int32_t stateDepth = 0;

    int32_t frameCounters[kFrameCounters] = {};

    // families
    oxCList<oxCDX8Window*> windows;
    oxCList<oxCDX8Viewport*> viewports;
    oxCList<oxCDeviceTexture*> textures;
    oxCList<oxCDeviceMesh*> meshes;
    oxCList<oxCDeviceMaterial*> materials;
    oxCList<oxCFont*> fonts;
    oxCList<oxCImage*> images;
    oxCList<oxCDeviceVertexBuffer*> vertexBuffers;

    // current objects
    oxCDX8Window* currentWindow = nullptr;
    oxCDX8Viewport* currentViewport = nullptr;
    oxCFont* currentFont = nullptr;
    oxCDeviceTexture* currentTexture = nullptr;
    oxCDeviceMaterial* currentMaterial = nullptr;
    oxCDX8Window* defaultWindow = nullptr;
    oxCDeviceMaterial* defaultMaterial = nullptr;

    // caches
    oxDX8StateCache cache;
    bool pendingStates = true;
    bool textureAfterMaterial = false;

    // screen
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    bool virtualCoordinates = false;
    int32_t virtualWidth = 640;
    int32_t virtualHeight = 480;
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    // settings
    oxCColour backgroundColour{0, 0, 0, 255};
    oxCColour drawingColour{255, 255, 255, 255};
    int32_t presentMode = 3;
    int32_t depthMode = 9;
    int32_t filtering = 2;
    int32_t storedMode1 = 2;
    int32_t clipping = 0;
    int32_t fogMode = 2;
    int32_t storedMode2 = 3;
    int32_t renderMode = 4;
    int32_t lineMode = 2;
    oxCVector3d viewReference{0, 0, 0};
    uint32_t debugFlags = 0;
    oxImagePixelFormat screenPixelFormat = OX_PIXEL_UNKNOWN;
    bool viewportGlobalFlag = false;
    oxDX8Vertex2d scratch[3];
    gfxGammaRamp gammaRamp;

    // team palettes
    oxCList<oxDX8TeamPalette*> teamPalettes;
    int32_t teamPalette = -1;

    // adapters
    int32_t selectedAdapter = 0;
    oxAdapterRecord adapters[kMaxAdapters];
    // The adapters that have a record: those the system reported at construction, at most
    // kMaxAdapters. getNumAdapters answers it, and selectAdapter takes the indices below it.
    int32_t adapterCount = 0;
    int32_t probedAdapters = 0;

    // presentation
    oxDX8DeviceState gfxState;
    oxCDX8Display* display = nullptr;
    winWindow* windowHandle = nullptr;
    bool inScene = false;
    bool deviceObjectsValid = false;
    gfxMaterial defaultMaterialRecord;

    oxDX8DeviceBuffers buffers;
    int32_t vertex2dCursor = 0;
    int32_t textCursor = 0;
    oxDX8Draw3dState draw3d;
    SleepFunction sleeper = nullptr;

    // cursor: shape 0 none, 1 arrow, 2 cross, 3 hand, 4 the caller's image
    int32_t cursorShape = 0;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    oxCColour cursorColour{0xFFFFFFFFu};
    oxCImage* cursorImage = nullptr;
    oxCImage* defaultCursors[3] = {nullptr, nullptr, nullptr}; // arrow, cross, hand
    oxCDeviceTexture* cursorTexture = nullptr;                 // "cursor", outside the list
};
