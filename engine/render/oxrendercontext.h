// oxCRenderContext: the abstract render interface through which the engine, the game and the
// set-up program draw. The engine declares it; a render driver module implements it and hands
// out its one instance through its only export, oxDriverEntry. Every caller reaches the
// operations by their position in the table, so the order below is the contract between
// separately built libraries: never reorder, insert or remove an operation. The interface has
// no data and no virtual destructor (the driver alone destroys its context).
#pragma once

#include "oxbox.h"
#include "oxcolour.h"
#include "oxgeom.h" // oxErrorCallback
#include "oxmatrix.h"
#include "oxname.h"
#include "oxpixelformat.h"
#include "oxvector.h"

#include <cstdint>

class oxCDeviceMaterial;
class oxCDeviceMesh;
class oxCDeviceParticle;
class oxCDeviceTexture;
class oxCDeviceVertexBuffer;
class oxCFont;
class oxCImage;
class oxCMesh;
class oxCPalette;
class oxCVertex;
class oxCViewport;
class oxCWindow;
struct oxAdapterRecord;
struct oxFogSettings;

// The bits of pushState.
enum : uint32_t { OX_STATE_WORLD_MATRIX = 1, OX_STATE_CLIPPING = 2 };

class oxCRenderContext {
  public:
    // --- set-up and frame ------------------------------------------------------------------
    virtual void setRenderMode(int mode) = 0;                   // 0
    virtual void reserved1(int unused) = 0;                     // 1
    virtual int getMaxTextureSize() = 0;                        // 2
    virtual int setErrorCallback(oxErrorCallback callback) = 0; // 3
    // window: the platform window (opaque here, so that the engine never sees SDL).
    virtual bool open(void* window, int width, int height, int unused, bool virtualCoordinates,
                      int virtualWidth, int virtualHeight) = 0; // 4
    virtual void close() = 0;                                   // 5
    virtual bool isEngineFlagSet() = 0;                         // 6
    virtual bool setEngineFlag() = 0;                           // 7
    virtual bool clearEngineFlag() = 0;                         // 8
    virtual void beginFrame() = 0;                              // 9
    virtual void setRenderMode3d() = 0;                         // 10
    virtual void endFrame() = 0;                                // 11
    virtual void finish() = 0;                                  // 12
    // Ten per-frame counters.
    virtual int32_t* getFrameStatistics() = 0;             // 13
    virtual int getScreenWidth() = 0;                      // 14
    virtual int getScreenHeight() = 0;                     // 15
    virtual oxImagePixelFormat getScreenPixelFormat() = 0; // 16

    // --- object families: count, create, destroy, select, find, get ------------------------
    // get with a negative index answers the current object where a family has one.
    virtual int getNumWindows() = 0;                          // 17
    virtual oxCWindow* createWindow(const oxCName& name) = 0; // 18
    virtual bool destroyWindow(oxCWindow* window) = 0;        // 19
    // Null selects the default window.
    virtual bool selectWindow(oxCWindow* window) = 0;                 // 20
    virtual oxCWindow* findWindow(const oxCName& name) = 0;           // 21
    virtual oxCWindow* getWindow(int index) = 0;                      // 22
    virtual int getNumViewports() = 0;                                // 23
    virtual oxCViewport* createViewport(const oxCName& name) = 0;     // 24
    virtual bool destroyViewport(oxCViewport* viewport) = 0;          // 25
    virtual bool selectViewport(oxCViewport* viewport) = 0;           // 26
    virtual oxCViewport* findViewport(const oxCName& name) = 0;       // 27
    virtual oxCViewport* getViewport(int index) = 0;                  // 28
    virtual int getNumTextures() = 0;                                 // 29
    virtual oxCDeviceTexture* createTexture(const oxCName& name) = 0; // 30
    virtual bool destroyTexture(oxCDeviceTexture* texture) = 0;       // 31
    // Null unbinds: untextured drawing.
    virtual bool selectTexture(oxCDeviceTexture* texture) = 0;                  // 32
    virtual oxCDeviceTexture* findTexture(const oxCName& name) = 0;             // 33
    virtual oxCDeviceTexture* getTexture(int index) = 0;                        // 34
    virtual int getNumFonts() = 0;                                              // 35
    virtual oxCFont* createFont(const oxCName& name) = 0;                       // 36
    virtual bool destroyFont(oxCFont* font) = 0;                                // 37
    virtual bool selectFont(oxCFont* font) = 0;                                 // 38
    virtual oxCFont* findFont(const oxCName& name) = 0;                         // 39
    virtual oxCFont* getFont(int index) = 0;                                    // 40
    virtual int getNumMaterials() = 0;                                          // 41
    virtual oxCDeviceMaterial* createMaterial(const oxCName& name) = 0;         // 42
    virtual bool destroyMaterial(oxCDeviceMaterial* material) = 0;              // 43
    virtual bool selectMaterial(oxCDeviceMaterial* material) = 0;               // 44
    virtual oxCDeviceMaterial* findMaterial(const oxCName& name) = 0;           // 45
    virtual oxCDeviceMaterial* getMaterial(int index) = 0;                      // 46
    virtual int getNumMeshes() = 0;                                             // 47
    virtual oxCDeviceMesh* createMesh(const oxCName& name) = 0;                 // 48
    virtual bool destroyMesh(oxCDeviceMesh* mesh) = 0;                          // 49
    virtual oxCDeviceMesh* findMesh(const oxCName& name) = 0;                   // 50
    virtual oxCDeviceMesh* getMesh(int index) = 0;                              // 51
    virtual int getNumVertexBuffers() = 0;                                      // 52
    virtual oxCDeviceVertexBuffer* createVertexBuffer(const oxCName& name) = 0; // 53
    virtual bool destroyVertexBuffer(oxCDeviceVertexBuffer* buffer) = 0;        // 54
    virtual oxCDeviceVertexBuffer* findVertexBuffer(const oxCName& name) = 0;   // 55
    virtual oxCDeviceVertexBuffer* getVertexBuffer(int index) = 0;              // 56
    virtual int getNumImages() = 0;                                             // 57
    virtual oxCImage* createImage(const oxCName& name) = 0;                     // 58
    virtual bool destroyImage(oxCImage* image) = 0;                             // 59
    virtual oxCImage* findImage(const oxCName& name) = 0;                       // 60
    virtual oxCImage* getImage(int index) = 0;                                  // 61

    // --- settings and render states --------------------------------------------------------
    virtual int getWindowWidth() = 0;                              // 62
    virtual int getWindowHeight() = 0;                             // 63
    virtual const oxCColour& getBackgroundColour() = 0;            // 64
    virtual void setBackgroundColour(const oxCColour& colour) = 0; // 65
    // The drawing colour of 2-D primitives.
    virtual const oxCColour& getColour() = 0;            // 66
    virtual void setColour(const oxCColour& colour) = 0; // 67
    virtual int getPresentMode() = 0;                    // 68
    virtual void setPresentMode(int mode) = 0;           // 69
    virtual int getDepthMode() = 0;                      // 70
    virtual void setDepthMode(int mode) = 0;             // 71
    // 1 bilinear, 0 point sampling.
    virtual int getFiltering() = 0;               // 72
    virtual void setFiltering(int filtering) = 0; // 73
    virtual int getStoredMode1() = 0;             // 74
    virtual void setStoredMode1(int mode) = 0;    // 75
    virtual int getClipping() = 0;                // 76
    // Clipping against the current viewport's planes in the mask (255 = all).
    virtual void setClipping(int enable, int planeMask) = 0; // 77
    virtual int getFogMode() = 0;                            // 78
    virtual void setFogMode(int mode) = 0;                   // 79
    virtual void setFog(const oxFogSettings* fog) = 0;       // 80
    virtual int getStoredMode2() = 0;                        // 81
    virtual void setStoredMode2(int mode) = 0;               // 82
    virtual void resetStateStack() = 0;                      // 83
    // Saves the current viewport's world matrix (bit 1) and the clipping flag and mask
    // (bit 2); at most 100 entries.
    virtual void pushState(uint32_t flags) = 0; // 84
    virtual void popState() = 0;                // 85

    // --- 2-D drawing, in virtual units of the current window -------------------------------
    virtual void drawPoint(int x, int y) = 0; // 86
    // count pairs of ints: x, y.
    virtual void drawPoints(int count, const int32_t* xy) = 0;                        // 87
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;                        // 88
    virtual void drawRectangle(int x, int y, int width, int height, bool filled) = 0; // 89
    virtual void drawTexturedQuad(oxCBox2d screenBox, oxCBox2d textureBox,
                                  float angleDegrees) = 0; // 90
    virtual void drawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, bool filled,
                              bool fadeCorners) = 0;           // 91
    virtual void drawImage(int x, int y, oxCImage* image) = 0; // 92
    virtual void drawImageSection(int x, int y, oxCImage* image, int sourceX, int sourceY,
                                  int width, int height) = 0;                          // 93
    virtual void drawCircle(int x, int y, int radius, bool filled) = 0;                // 94
    virtual void drawEllipse(int x, int y, int radiusX, int radiusY, bool filled) = 0; // 95
    // printf-style text with the current font.
    virtual void print(int x, int y, const char* format, ...) = 0; // 96

    // --- 3-D drawing, with the current material, texture and world matrix ------------------
    virtual void drawPoint3d(const oxCVertex& point) = 0;                    // 97
    virtual void drawLine3d(const oxCVertex& from, const oxCVertex& to) = 0; // 98
    virtual void reserved99(int unused) = 0;                                 // 99
    virtual void reserved100(int unused) = 0;                                // 100
    // Appends a triangle fan (its first index the centre) to the batch of beginFans.
    virtual void addFan(int count, const uint16_t* indices, int unused) = 0; // 101
    virtual void addTriangle3d(const oxCVertex& a, const oxCVertex& b,
                               const oxCVertex& c) = 0; // 102
    virtual void beginTriangles3d();                    // 103
    virtual void endTriangles3d();                      // 104
    virtual void drawQuad3d(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c,
                            const oxCVertex& d) = 0; // 105
    virtual void drawMesh(oxCMesh* mesh) = 0;        // 106
    // kind 5 camera-facing squares, 9 streaks; tiles: texture tiles per side.
    virtual void drawParticles(int count, const oxCDeviceParticle* particles, int kind, int flag,
                               int unused, int tiles) = 0; // 107
    // A camera-facing quad (x0, y0)..(x1, y1) around the origin of the world matrix.
    virtual void drawSprite(float x0, float y0, float x1, float y1, const oxCVector2d* uvA,
                            const oxCVector2d* uvB, const oxCVector2d* uvC, const oxCVector2d* uvD,
                            const oxCColour* colour) = 0; // 108
    // Clip code of a box in the current world space against the current viewport: 0 inside,
    // 256 outside (also without a viewport), else the mask of the planes it crosses.
    virtual int clipTest(const oxCBox3d& box) = 0; // 109

    // --- cursor, screen, debug, palettes, adapters -----------------------------------------
    virtual void setCursorPosition(int x, int y) = 0;        // 110
    virtual void setCursor(int shape, oxCImage* image) = 0;  // 111
    virtual void setViewReference(const oxCVector3d& v) = 0; // 112
    virtual void setGamma(float factor) = 0;                 // 113
    virtual void clear(bool depthOnly) = 0;                  // 114
    virtual bool testDebugFlags(uint32_t bits) = 0;          // 115
    virtual void clearDebugFlags(uint32_t bits) = 0;         // 116
    virtual void setDebugFlags(uint32_t bits) = 0;           // 117
    virtual int reserved118() = 0;                           // 118
    virtual void reserved119(int unused) = 0;                // 119
    // -1 for none.
    virtual int getTeamPalette() = 0;           // 120
    virtual void setTeamPalette(int index) = 0; // 121
    virtual void clearTeamPalettes() = 0;       // 122
    // Appends the palette's first 8 colours as a team palette.
    virtual void addTeamPalette(oxCPalette* palette) = 0; // 123
    virtual void reserved124(int unused) = 0;             // 124
    virtual void setWindowHandle(void* window) = 0;       // 125
    virtual bool isFullscreen() = 0;                      // 126
    virtual void resetDepthBias() = 0;                    // 127
    virtual void reserved128(int unused) = 0;             // 128
    virtual void flushTriangles() = 0;                    // 129
    // The record is read and written in place by the caller.
    virtual oxAdapterRecord* selectAdapter(int index) = 0; // 130
    virtual void changeMode() = 0;                         // 131
    // The buffer's vertices up to its used-vertex mark feed the following fans.
    virtual void beginFans(oxCDeviceVertexBuffer* buffer) = 0; // 132
    virtual void endFans() = 0;                                // 133
    virtual int getNumAdapters();                              // 134
    virtual const char* getAdapterDescription(int index);      // 135
    virtual const char* getDriverInfo(int unused);             // 136
    virtual bool reservedQuery137(int unused);                 // 137
    virtual bool reservedQuery138(int unused);                 // 138
    virtual bool reservedQuery139(int unused);                 // 139
    virtual void reserved140();                                // 140
    virtual void setLineMode(int mode);                        // 141
    virtual void playMovie(const char* fileName, int volume);  // 142
    virtual bool isMoviePlaying();                             // 143
    virtual void stopMovie();                                  // 144
    virtual void setCursorColour(const oxCColour& colour);     // 145
    virtual void setAntialiasing(bool on);                     // 146

  protected:
    oxCRenderContext() = default;
    oxCRenderContext(const oxCRenderContext&) = default;
    oxCRenderContext& operator=(const oxCRenderContext&) = default;
    // Only the driver destroys its context, through its entry with false.
    ~oxCRenderContext() = default;
};

// The clip step of a drawing: the box's clip code against the view, kept in code (256: the box
// lies outside, and false is answered); otherwise clipping is switched off for a box wholly
// inside and on against the planes it crosses.
inline bool oxClipToView(oxCRenderContext* ctx, const oxCBox3d& box, uint32_t& code) {
    code = uint32_t(ctx->clipTest(box));
    if (code == 256)
        return false;
    ctx->setClipping(code != 0, code != 0 ? int(code) : 255);
    return true;
}

// The one export of a render driver module, looked up by this name: true answers the driver's
// context (made on first use), false destroys it and answers null.
extern "C" {
typedef oxCRenderContext* oxDriverEntryFunction(bool create);
// Defined by each driver module, never by the engine.
oxDriverEntryFunction oxDriverEntry;
}
inline constexpr const char* oxDRIVER_ENTRY_NAME = "oxDriverEntry";

// The version of the interface between the engine and a driver module: the slot order of the
// render context and of the device objects, and the layout of the records they hand over.
// Raised with every change to any of them: a module built against another version would call
// through the wrong slots, so the engine refuses it before its entry is called.
inline constexpr uint32_t oxDRIVER_INTERFACE_VERSION = 1;
// A driver module's second export, beside the entry: the version it was built against.
extern "C" {
typedef uint32_t oxDriverVersionFunction();
// Defined by each driver module, never by the engine.
oxDriverVersionFunction oxDriverInterfaceVersion;
}
inline constexpr const char* oxDRIVER_VERSION_NAME = "oxDriverInterfaceVersion";
