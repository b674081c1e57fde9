// Values and records of the graphics stand-in: results, pixel and index formats, pools, usages,
// lock flags, vertex layouts, primitive types, display modes, present parameters, capabilities,
// viewports, matrices, lights and materials.
//
// The stand-in offers the device the render driver was written for (a Direct3D 8 style device:
// adapters, a full-screen device with one back buffer, fixed-function states, managed and
// default-pool resources) on OpenGL's fixed-function pipeline. The names and values are ours; where
// the driver relies on a number (the pixel formats 21..26, the vertex format codes 0x144, 0x152,
// 0x142 and 0x102, state numbers below 255 and stage-state numbers below 32) the number is as
// the driver expects it.
#pragma once

#include <cstdint>

struct winWindow;

// ---------------------------------------------------------------------------------------------
// Results. Every call that can fail answers one; negative values are failures.
enum gfxResult : int32_t {
    gfxOk = 0,
    gfxErrInvalidCall = -1, // a bad argument, or a call out of order (gfxSetDebugCallback says why)
    gfxErrNotAvailable = -2, // the adapter or device cannot do what was asked
    gfxErrOutOfMemory = -3,
    gfxErrDeviceLost = -4,     // the device is lost and cannot be reset yet
    gfxErrDeviceNotReset = -5, // the device is lost and can be reset now
    gfxErrDriverInternal = -6, // OpenGL failed
};
inline bool gfxSucceeded(gfxResult r) {
    return r >= 0;
}
inline bool gfxFailed(gfxResult r) {
    return r < 0;
}

// The version number that gfxCreateSystem expects (the one the driver passes).
constexpr uint32_t gfxSdkVersion = 120;

// ---------------------------------------------------------------------------------------------
// Pixel, depth and index formats. Pixels are little-endian words: a 32-bit pixel 0xAARRGGBB lies
// in memory as the bytes B, G, R, A; a 16-bit pixel is one 16-bit word with red in the top bits.
// Behind every colour format OpenGL keeps 8 bits a channel; the 16-bit layouts are what locks,
// copies and read-backs show. "X" formats read as opaque (alpha 255); their X bits are written 1.
enum gfxFormat : uint32_t {
    gfxFmtUnknown = 0,
    gfxFmtA8R8G8B8 = 21,
    gfxFmtX8R8G8B8 = 22,
    gfxFmtR5G6B5 = 23,
    gfxFmtX1R5G5B5 = 24,
    gfxFmtA1R5G5B5 = 25,
    gfxFmtA4R4G4B4 = 26,
    gfxFmtD16 = 200,   // 16-bit depth
    gfxFmtD24S8 = 201, // 24-bit depth, 8-bit stencil
    gfxFmtIndex16 = 210,
    gfxFmtIndex32 = 211,
};

// Bytes of one pixel or index of a format; 0 for unknown formats.
uint32_t gfxFormatBytes(gfxFormat format);

// Whether a format is one of the six colour formats above, and whether it keeps alpha.
bool gfxIsColourFormat(gfxFormat format);
bool gfxFormatHasAlpha(gfxFormat format);

// ---------------------------------------------------------------------------------------------
// Devices, pools, usages, locks.
enum gfxDeviceType : uint32_t {
    gfxDeviceHardware = 1, // the only kind there is
};

// How vertices are processed; createDevice takes exactly one of the three.
enum : uint32_t {
    gfxCreateHardwareVertexProcessing = 0x1,
    gfxCreateMixedVertexProcessing = 0x2,
    gfxCreateSoftwareVertexProcessing = 0x4,
};

enum gfxPool : uint32_t {
    gfxPoolDefault = 0,   // device memory: lost at a reset, must be released before one
    gfxPoolManaged = 1,   // kept by the stand-in: survives resets
    gfxPoolSystemMem = 2, // system memory: survives resets
};

// Usage bits of buffers and textures.
enum : uint32_t {
    gfxUsageWriteOnly = 0x1,
    gfxUsageDynamic = 0x2,            // refilled often; locks may discard or promise no overwrite
    gfxUsageSoftwareProcessing = 0x4, // used with software vertex processing
    gfxUsagePoints = 0x8,             // drawn as points
};

// Lock flags.
enum : uint32_t {
    gfxLockReadOnly = 0x1,
    gfxLockDiscard = 0x2,        // dynamic buffers: the old contents may all go
    gfxLockNoOverwrite = 0x4,    // dynamic buffers: nothing a pending draw uses is written
    gfxLockNoSysLock = 0x8,      // accepted, no effect
    gfxLockNoDirtyUpdate = 0x10, // accepted, no effect
};

// Kinds of resource for format checks and descriptions.
enum gfxResourceType : uint32_t {
    gfxResourceSurface = 1,
    gfxResourceTexture = 2,
    gfxResourceVertexBuffer = 3,
    gfxResourceIndexBuffer = 4,
};

// What a surface is.
enum gfxSurfaceKind : uint32_t {
    gfxSurfaceBackBuffer = 1,
    gfxSurfaceDepthStencil = 2,
    gfxSurfaceImage = 3,        // made by createImageSurface, system memory
    gfxSurfaceTextureLevel = 4, // one level of a texture
};

// ---------------------------------------------------------------------------------------------
// Vertex layouts, as bits of a vertex format code. Fields lie in this order: position (3 floats,
// or 4 with the reciprocal w), normal (3 floats), diffuse colour (one 0xAARRGGBB word, so the
// bytes B, G, R, A), one texture-coordinate pair (2 floats).
enum : uint32_t {
    gfxFvfXyz = 0x002,    // untransformed position: x, y, z
    gfxFvfXyzRhw = 0x004, // transformed position: screen x, y in pixels, depth z 0..1, 1/w
    gfxFvfNormal = 0x010,
    gfxFvfDiffuse = 0x040,
    gfxFvfTex1 = 0x100,
};
// Size in bytes of a vertex of a format code; 0 when the code is not a valid combination.
uint32_t gfxFvfSize(uint32_t fvf);

enum gfxPrimitiveType : uint32_t {
    gfxPrimTriangleList = 1,
    gfxPrimTriangleFan = 2,
    gfxPrimTriangleStrip = 3,
    gfxPrimLineList = 4,
    gfxPrimLineStrip = 5,
    gfxPrimPointList = 6,
};
// Vertices (or indices) used by primCount primitives of a type.
uint32_t gfxPrimitiveVertexCount(gfxPrimitiveType type, uint32_t primCount);

// Clear flags.
enum : uint32_t {
    gfxClearTarget = 0x1,
    gfxClearZBuffer = 0x2,
    gfxClearStencil = 0x4,
};

// ---------------------------------------------------------------------------------------------
// Records.
struct gfxRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
};

struct gfxPoint {
    int32_t x = 0, y = 0;
};

struct gfxDisplayMode {
    uint32_t width = 0, height = 0;
    uint32_t refreshRate = 0; // Hz; 0 for the default
    gfxFormat format = gfxFmtUnknown;
    bool operator==(const gfxDisplayMode&) const = default;
};

struct gfxAdapterIdentifier {
    char driver[64] = {};
    char description[256] = {}; // what the set-up program shows
    uint32_t vendorId = 0, deviceId = 0;
};

enum gfxSwapEffect : uint32_t {
    gfxSwapDiscard = 1, // needed for multisampling
    gfxSwapFlip = 2,
    gfxSwapCopy = 3,
};

enum : uint32_t {
    gfxIntervalDefault = 0,   // as gfxIntervalOne
    gfxIntervalOne = 1,       // wait for the display's retrace
    gfxIntervalImmediate = 2, // do not wait
};

enum : uint32_t {
    gfxPresentLockableBackBuffer = 0x1, // the back buffer may be locked
};

// How the device presents. Full screen (windowed 0) means the stand-in's full screen: the frame
// of the back-buffer size, shown scaled in the window (see winwindow.h); its size and format
// must be one of the adapter's modes. Compare two with ==.
struct gfxPresentParams {
    uint32_t backBufferWidth = 0; // 0 in a window: the window's frame size
    uint32_t backBufferHeight = 0;
    gfxFormat backBufferFormat = gfxFmtUnknown; // in a window: unknown takes the desktop format
    uint32_t backBufferCount = 1;               // 0 is taken as 1; more than 1 acts as 1
    uint32_t multiSampleType = 0;               // 0 or the number of samples (2 or 4)
    gfxSwapEffect swapEffect = gfxSwapDiscard;
    winWindow* deviceWindow = nullptr; // null: the focus window given to createDevice
    int32_t windowed = 0;
    int32_t enableAutoDepthStencil = 0;
    gfxFormat autoDepthStencilFormat = gfxFmtUnknown;
    uint32_t flags = 0;                 // gfxPresentLockableBackBuffer
    uint32_t fullScreenRefreshRate = 0; // 0: the default
    uint32_t presentationInterval = gfxIntervalDefault;
    bool operator==(const gfxPresentParams&) const = default;
};

// Capability bits.
enum : uint32_t {
    gfxDevCapHardwareTransform = 0x1, // devCaps: transform and lighting in the device
    gfxRasterFogTable = 0x1,          // rasterCaps: per-pixel (table) fog
    gfxRasterFogVertex = 0x2,
    gfxRasterWFog = 0x4, // fog by eye distance
    gfxRasterZBias = 0x8,
    gfxRasterMipMapLodBias = 0x10,
    gfxTexCapMipMap = 0x1, // textureCaps: mip-mapped textures
    gfxTexCapAlpha = 0x2,
    gfxTexCapPow2 = 0x4,       // sizes must be powers of two (never set here)
    gfxTexCapSquareOnly = 0x8, // textures must be square (never set here)
};

struct gfxCaps {
    gfxDeviceType deviceType = gfxDeviceHardware;
    uint32_t adapterOrdinal = 0;
    uint32_t devCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t maxTextureBlendStages = 0;   // stages that may be active at once
    uint32_t maxSimultaneousTextures = 0; // textures that may be bound at once
    uint32_t maxActiveLights = 0;
    uint32_t maxUserClipPlanes = 0;
    uint32_t maxPrimitiveCount = 0;
    uint32_t maxVertexIndex = 0;
    float maxPointSize = 1.0f;
};

// The area of the render target drawn into, and the depth range of it.
struct gfxViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0; // pixels, origin at the top left
    float minZ = 0.0f, maxZ = 1.0f;
    bool operator==(const gfxViewport&) const = default;
};

// A 4 x 4 matrix for row vectors: a point p becomes p * M, the translation is m[3][0..2].
// (Transpose a matrix written for column vectors before handing it over.)
struct gfxMatrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

enum gfxTransformType : uint32_t {
    gfxTransformWorld = 1,      // object to world
    gfxTransformView = 2,       // world to camera: camera space looks down +z, y up, x right
    gfxTransformProjection = 3, // camera to clip: depth 0..1 from near to far, w = camera z
};

struct gfxColourValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct gfxVector3 {
    float x = 0, y = 0, z = 0;
};

// The largest range the device takes (the square root of the largest float).
constexpr float gfxLightRangeUnlimited = 1.8446743e19f;

enum gfxLightType : uint32_t {
    gfxLightPoint = 1,
    gfxLightSpot = 2,
    gfxLightDirectional = 3,
};

// A light in world space. Attenuation is 1 / (a0 + a1 d + a2 d^2). Spot lights: full light inside
// theta, none outside phi (angles of the whole cone, radians), falloff between. A point or spot
// light reaches no vertex farther from it than its range (a range from gfxLightRangeUnlimited
// on reaches every vertex).
struct gfxLight {
    gfxLightType type = gfxLightDirectional;
    gfxColourValue diffuse, specular, ambient;
    gfxVector3 position;
    gfxVector3 direction; // where the light travels
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

struct gfxMaterial {
    gfxColourValue diffuse, ambient, specular, emissive;
    float power = 0;
};

struct gfxLockedRect {
    int32_t pitch = 0; // bytes from one row to the next
    void* bits = nullptr;
};

struct gfxSurfaceDesc {
    gfxFormat format = gfxFmtUnknown;
    gfxSurfaceKind kind = gfxSurfaceImage;
    uint32_t usage = 0;
    gfxPool pool = gfxPoolSystemMem;
    uint32_t size = 0; // bytes
    uint32_t multiSampleType = 0;
    uint32_t width = 0, height = 0;
};

struct gfxBufferDesc {
    gfxFormat format = gfxFmtUnknown; // index format, or unknown for vertex buffers
    uint32_t usage = 0;
    gfxPool pool = gfxPoolDefault;
    uint32_t size = 0; // bytes
    uint32_t fvf = 0;  // vertex buffers
};

// 256 steps of each channel, 0..65535; gfxGammaCalibrate asks for calibration (not done here).
struct gfxGammaRamp {
    uint16_t red[256] = {}, green[256] = {}, blue[256] = {};
};
enum : uint32_t {
    gfxGammaNoCalibration = 0,
    gfxGammaCalibrate = 1,
};

// One palette entry of a palettised surface (not offered by this stand-in: palettes given to the
// surface helpers are ignored).
struct gfxPaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
