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
#include "recordingvertexbuffer.h"

#include <string>
#include <vector>

namespace oxtest {

// Stands in for a driver so that tests can run rendering code and then look at what it did. The
// engine talks to it through the render interface, while tests use the plain getters and setters
// at the top of the class. Device objects keep a pointer back to the context: fonts and images
// write their own calls to its log through that pointer, and images also ask it which pixel format
// to store. The context holds the object lists, the current selection, the state stack and the fan
// batches, which all its device objects share.
class RecordingFont;
class RecordingImage;
class RecordingMaterial;
class RecordingMesh;
class RecordingTexture;
class RecordingViewport;
class RecordingWindow;

// One object with two faces: driverEntry hands it out as oxCRenderContext, as the engine sees it,
// and driverContext as RecordingContext, with the reading methods. The getters defined inline here
// record nothing, so a test can read state between two calls without changing the log it compares.
class RecordingContext final : public oxCRenderContext {
  public:
    // A 640 x 480 screen, the default window "_DEFAULTWINDOW" and the default material
    // "_DEFAULTMATERIAL" in their lists, one adapter; not open.
    RecordingContext();
    // driverEntry(false) ends here by deleting the context. A pointer kept from an earlier
    // driverEntry(true) dangles from then on, so fetch it anew after each new creation.
    ~RecordingContext();
    // The object lists hold plain pointers and the device objects point back to their context. A
    // member-wise copy would name the same objects twice while they still reported to the first
    // context, so copying is ruled out.
    RecordingContext(const RecordingContext&) = delete;
    RecordingContext& operator=(const RecordingContext&) = delete;

    // --- for tests ---------------------------------------------------------------------------
    CallLog& log() { return call_log; }
    const CallLog& log() const { return call_log; }
    // The screen the context pretends to have (the device's back buffer); the default window
    // follows it.
    void setScreenSize(int width, int height);
    int screenWidth() const { return screen_width; }
    // The back buffer of the device the context pretends to have: 16-bit 5-6-5.
    oxImagePixelFormat screenPixelFormat() const { return OX_PIXEL_R5G6B5; }
    int screenHeight() const { return screen_height; }
    bool isOpen() const { return opened; }
    bool inFrame() const { return in_frame; }
    int frameCount() const { return frames; }
    bool usesVirtualCoordinates() const { return virtual_units; }
    int virtualWidth() const { return virtual_width; }
    int virtualHeight() const { return virtual_height; }
    float scaleX() const { return scale_x; }
    float scaleY() const { return scale_y; }
    int stateDepth() const { return state_depth; }
    int renderMode() const { return render_mode; }
    int lineMode() const { return line_mode; }
    uint32_t debugFlags() const { return debug_flags; }
    float gamma() const { return gamma_value; }
    // This is a reference to the live settings, which follows later changes. Take a copy to
    // compare the fog before and after a call.
    const oxFogSettings& fog() const { return fog_settings; }
    const oxCVector3d& viewReference() const { return view_reference; }
    int teamPaletteCount() const { return int(team_palettes.size()); }
    // The index must lie between 0 and teamPaletteCount() - 1, as no check is made here. A
    // negative index turns into a huge size_t.
    oxCPalette* teamPaletteAt(int i) const { return team_palettes[size_t(i)]; }
    // Null at first, so test it before calling through it.
    oxErrorCallback errorCallback() const { return error_callback; }
    // Every text the context reported through its error callback, also without a callback.
    const std::vector<std::string>& reportedErrors() const { return reported_errors; }
    int cursorShape() const { return cursor_shape; }
    int cursorX() const { return cursor_x; }
    int cursorY() const { return cursor_y; }
    oxCImage* cursorImage() const { return cursor_image; }
    const oxCColour& cursorColour() const { return cursor_colour; }
    bool antialiasing() const { return antialiasing_on; }
    void* windowHandle() const { return window_handle; }
    // The fans of the last batch from beginFans to endFans, and its buffer.
    const std::vector<std::vector<uint16_t>>& lastFans() const { return last_fans; }
    // This only names the buffer. Its contents are those of the moment of reading; for the
    // vertices as they were drawn, use fanBatches().
    oxCDeviceVertexBuffer* lastFanBuffer() const { return last_fan_buffer; }
    // Every fan batch drawn since the frame began (or since clearFanBatches), each with a copy
    // of the vertices it drew from (the buffer's vertices up to its used-vertex mark).
    struct FanBatch {
        // Use this to tell which buffer a batch came from. The vertices belong in the copy below,
        // because the buffer may be refilled for the next batch or destroyed.
        const oxCDeviceVertexBuffer* buffer = nullptr;
        // Each inner list is one fan, given as vertex numbers. The fan 0, 1, 2, 3 stands for the
        // triangles 0-1-2 and 0-2-3, so n indices make n - 2 triangles.
        std::vector<std::vector<uint16_t>> fans;
        // Vertex is nested in RecordingVertexBuffer and held by value, which is why that class
        // needs its full header here while the other device objects get by with a forward
        // declaration.
        std::vector<RecordingVertexBuffer::Vertex> vertices;
    };
    // The reference is to the live list, which clearFanBatches empties. Copy it if the batches
    // must outlast that.
    const std::vector<FanBatch>& fanBatches() const { return fan_batches; }
    void clearFanBatches() { fan_batches.clear(); }
    // Whether device materials answer that they apply both textures in one pass (the driver's
    // do not).
    void setMultiTextureSupport(bool on) { multi_texture = on; }
    bool multiTextureSupport() const { return multi_texture; }
    // Defined outside the header, unlike currentWindow(): the field is a RecordingWindow pointer,
    // and turning it into an oxCWindow pointer needs the full class, which is only forward
    // declared here.
    oxCWindow* defaultWindow() const;
    oxCDeviceMaterial* defaultMaterial() const;
    // Typed views of the current objects (null when none).
    RecordingViewport* currentViewport() const { return current_viewport; }
    RecordingWindow* currentWindow() const { return current_window; }

    // --- used by the device objects ----------------------------------------------------------
    void reportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool isPixelFormatSupported(oxImagePixelFormat format) const;
    oxImagePixelFormat resolveTextureFormat(oxImagePixelFormat format);
    // RecordingImage stores its pixels in the format answered here, when it is constructed and in
    // convertFrom. The answer therefore also decides the bytes per pixel and the size of the
    // image's buffer.
    oxImagePixelFormat resolveImageFormat(oxImagePixelFormat format);
    // A texture's select makes it the current texture.
    void makeCurrentTexture(RecordingTexture* texture) { current_texture = texture; }
    // The driver-wide mip-map switch, taken from the selected adapter by changeMode.
    bool mipMapSwitch() const { return mip_maps; }
    // The driver-wide flag of the viewports' setGlobalFlag and clearGlobalFlag.
    bool viewportGlobalFlag() const { return global_flag; }
    // One flag serves all viewports of the context. Setting it here touches nothing else and
    // leaves no entry in the log.
    void setViewportGlobalFlag(bool on) { global_flag = on; }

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
    // The eight object families follow one pattern: count, create, destroy, find by name and get
    // by index. Windows, viewports, textures, fonts and materials can also be selected, and just
    // these five have a current_ pointer below. A new family needs its list, and a current_
    // pointer if it can be selected.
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
    // Belongs between beginFans and endFans. The indices count into the buffer given to beginFans;
    // being 16-bit, they reach no further than vertex 65535.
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
    // One slot of the state stack. popState takes no argument, so the flags of the matching
    // pushState have to be kept with the values they concern.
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
    Call* recordDraw(const char* op, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void noteDrawState(Call* call);
    void applyDefaultStates();
    void destroyAll();

    // As the first data member it is built before the others and destroyed after them, so whatever
    // runs while they are built or torn down can still write to the log.
    CallLog call_log;
    oxErrorCallback error_callback = nullptr;
    std::vector<std::string> reported_errors;
    bool enabled = false;
    bool engine_flag = false;
    bool opened = false;
    bool in_frame = false;
    int frames = 0;

    // A fixed array whose valid slots are 0 to 99, so the depth has to be checked before a slot is
    // used. The world matrix and the plane mask have no member outside this array, while the
    // clipping flag also has one below; a change to clipping has to consider both places.
    StateEntry state_stack[100];
    int state_depth = 0;
    int32_t frame_counters[10] = {};

    // These lists hold plain pointers. Dropping an entry does not delete the object, and deleting
    // an object clears neither its entry nor a current_ or default_ pointer that names it. Code
    // that destroys an object must look after all of these.
    std::vector<RecordingWindow*> windows;
    std::vector<RecordingViewport*> viewports;
    std::vector<RecordingTexture*> textures;
    std::vector<RecordingFont*> fonts;
    std::vector<RecordingMaterial*> materials;
    std::vector<RecordingMesh*> meshes;
    std::vector<RecordingVertexBuffer*> vertex_buffers;
    std::vector<RecordingImage*> images;

    RecordingWindow* current_window = nullptr;
    RecordingViewport* current_viewport = nullptr;
    RecordingFont* current_font = nullptr;
    // makeCurrentTexture stores what it is given, null included, without looking it up in the
    // texture list.
    RecordingTexture* current_texture = nullptr;
    RecordingMaterial* current_material = nullptr;
    RecordingWindow* default_window = nullptr;
    RecordingMaterial* default_material = nullptr;

    bool pending = true;
    int screen_width = 640;
    int screen_height = 480;
    bool virtual_units = false;
    int virtual_width = 640;
    int virtual_height = 480;
    // A scale of 1 fits the starting sizes, where screen and virtual screen are both 640 x 480.
    float scale_x = 1.0f;
    float scale_y = 1.0f;

    // The values are red, green, blue and alpha: opaque black here, opaque white for the drawing
    // colour below.
    oxCColour background_colour{0, 0, 0, 255};
    oxCColour current_colour{255, 255, 255, 255};
    int present_mode = 3;
    int depth_mode = 9;
    int filter_mode = 2;
    int stored_mode1 = 2;
    int clipping = 0;
    int fog_mode = 2;
    int stored_mode2 = 3;
    int render_mode = 4;
    int line_mode = 2;
    oxFogSettings fog_settings;
    oxCVector3d view_reference;
    uint32_t debug_flags = 0;
    float gamma_value = 1.0f;
    void* window_handle = nullptr;
    bool antialiasing_on = false;
    bool global_flag = false;
    bool mip_maps = false;

    std::vector<oxCPalette*> team_palettes;
    // At -1 the index names no entry. Test for it before passing it to teamPaletteAt, which would
    // turn it into a huge index.
    int team_palette = -1;

    // Growing this vector can move its records, so an oxAdapterRecord pointer into it, kept from
    // before, would go stale. The starting selection of 0 is valid only while there is at least
    // one record.
    std::vector<oxAdapterRecord> adapters;
    int selected_adapter = 0;

    int cursor_shape = 0;
    int cursor_x = 0;
    int cursor_y = 0;
    // A plain pointer that does not keep the image alive.
    oxCImage* cursor_image = nullptr;
    oxCColour cursor_colour{255, 255, 255, 255};

    bool in_triangles = false;
    // Held as the recording type, since the batches need its vertices. beginFans receives just the
    // base pointer, so the buffer must be a RecordingVertexBuffer.
    RecordingVertexBuffer* fan_buffer = nullptr;
    // lastFans() reads last_fans and not this list, so fans standing here stay out of a test's
    // sight until they are handed over.
    std::vector<std::vector<uint16_t>> fans;
    std::vector<std::vector<uint16_t>> last_fans;
    oxCDeviceVertexBuffer* last_fan_buffer = nullptr;
    // Each entry owns copies of its indices and vertices, so the list grows with everything drawn
    // until it is emptied.
    std::vector<FanBatch> fan_batches;
    std::vector<RecordingVertexBuffer::Vertex> fan_vertices;
    bool multi_texture = false;
};

} // namespace oxtest
