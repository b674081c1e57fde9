// The graphics device and its resources: surfaces, textures, vertex and index buffers.
//
// Objects are reference counted: a create or get call hands out one reference, addRef adds one,
// release drops one and answers how many are left; the object goes at 0. The device does not
// keep its resources alive, nor they the device: a resource (a texture level's surface too)
// released after its device is only freed, never drawn or uploaded again.
//
// Conventions the render driver relies on (all as a Direct3D 8 device has them):
// - Screen coordinates: pixels with the origin at the top left, y down; the centre of pixel
//   (x, y) is the point (x, y). A transformed quad from (x0, y0) to (x1, y1) with whole numbers
//   covers exactly the pixels x0..x1-1, y0..y1-1 and samples a texture of its size texel for texel
//   at u = (x - x0) / size. (OpenGL puts pixel centres at +0.5; the stand-in shifts for it.)
// - Camera space looks down +z; the projection maps depth to 0..1 with w = camera z. Matrices are
//   for row vectors (gfxMatrix). Facing and culling are judged by winding on the screen.
// - User clip planes and lights are given in world space; a point p is kept where
//   plane . (p, 1) >= 0.
// - Texture rows lie top row first; texture coordinate (0, 0) is the top-left corner of texel
//   (0, 0). Vertex colours and 32-bit pixels are B, G, R, A bytes in memory.
// - Drawing happens between beginScene and endScene. While the device is lost, draws and clears
//   succeed and do nothing, present answers gfxErrDeviceLost, and testCooperativeLevel tells
//   when a reset may be tried; a reset fails while any default-pool resource or a reference to
//   the back buffer or depth surface got from the device is still held.
// - The device keeps its own reference to the back buffer and the depth surface: they stay
//   whole when callers release theirs (release answers the callers' count), and one still held
//   when the device goes is kept, orphaned, until its last release.
// - After drawPrimitiveUp and drawIndexedPrimitiveUp the stream source (and, for the indexed
//   one, the index buffer) is unset: set them again before the next drawPrimitive.
// - A successful reset returns every state, transform, light, material, clip plane, texture
//   binding, the stream source, the index buffer and the viewport to their start values
//   (gfxstates.h). A failed reset leaves the device lost (testCooperativeLevel answers
//   gfxErrDeviceNotReset) and keeps all of these, the present parameters and the render
//   target as they were; only the frame's pixels may be lost.
// - The device draws into its window (winwindow.h): release the device before destroying the
//   window. The window is the one given to createDevice; the stand-in sets the window's frame
//   size to the back buffer's at creation and at every reset.
// All calls on the thread that made the device.
#pragma once

#include "gfxstates.h"
#include "gfxtypes.h"

class gfxObject {
  public:
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

  protected:
    virtual ~gfxObject() = default;
};

// A rectangle of pixels: the back buffer, the depth surface, an image surface in system memory,
// or one level of a texture.
class gfxSurface : public gfxObject {
  public:
    virtual gfxResult getDesc(gfxSurfaceDesc* desc) = 0;
    // Locks a rectangle (null: the whole surface) and hands out its pixels in the surface's
    // format. One lock at a time. The back buffer can be locked only when the device was made
    // with gfxPresentLockableBackBuffer; its pixels are read from the frame (a multisampled frame
    // is resolved first) and, unless the lock is read-only, written back at unlock. The depth
    // surface cannot be locked.
    virtual gfxResult lockRect(gfxLockedRect* locked, const gfxRect* rect, uint32_t flags) = 0;
    virtual gfxResult unlockRect() = 0;
};

// A texture of one or more levels, each half the size of the one before (levels of 1 pixel stay
// 1). Pixels locked and written reach the device at unlock.
class gfxTexture : public gfxObject {
  public:
    virtual uint32_t getLevelCount() = 0;
    virtual gfxResult getLevelDesc(uint32_t level, gfxSurfaceDesc* desc) = 0;
    virtual gfxResult getSurfaceLevel(uint32_t level, gfxSurface** surface) = 0;
    virtual gfxResult lockRect(uint32_t level, gfxLockedRect* locked, const gfxRect* rect,
                               uint32_t flags) = 0;
    virtual gfxResult unlockRect(uint32_t level) = 0;
};

// Vertices in one of the layouts of gfxtypes.h. Lock(offset, size) with size 0 locks from
// offset to the end. One lock at a time; what is written reaches the device at unlock. On a
// dynamic buffer gfxLockDiscard gives up the old contents of the whole buffer and
// gfxLockNoOverwrite promises not to touch what pending draws use; both let the device go on
// drawing without waiting.
class gfxVertexBuffer : public gfxObject {
  public:
    virtual gfxResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual gfxResult unlock() = 0;
    virtual gfxResult getDesc(gfxBufferDesc* desc) = 0;
};

// 16- or 32-bit vertex indices; locks as vertex buffers.
class gfxIndexBuffer : public gfxObject {
  public:
    virtual gfxResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual gfxResult unlock() = 0;
    virtual gfxResult getDesc(gfxBufferDesc* desc) = 0;
};

class gfxDevice : public gfxObject {
  public:
    // --- Device state and frames ---------------------------------------------------------
    // gfxOk while the device works; gfxErrDeviceLost while it is lost and cannot be reset yet;
    // gfxErrDeviceNotReset when a reset may now bring it back.
    virtual gfxResult testCooperativeLevel() = 0;
    // Makes the frame again with new present parameters (see gfxPresentParams); fails while
    // default-pool resources or back-buffer or depth-surface references are held. Zero sizes
    // and an unknown format of a windowed device are filled in and written back.
    virtual gfxResult reset(gfxPresentParams* params) = 0;
    // Shows the back buffer in the window (scaled to fit), then the frame's contents are
    // undefined for a discard swap effect and kept otherwise.
    virtual gfxResult present() = 0;
    virtual gfxResult beginScene() = 0;
    virtual gfxResult endScene() = 0;
    // Clears the viewport's rectangle (count 0) or the given rectangles within it; colour
    // 0xAARRGGBB, depth 0..1. Ignores every render state.
    virtual gfxResult clear(uint32_t count, const gfxRect* rects, uint32_t flags, uint32_t colour,
                            float z, uint32_t stencil) = 0;

    // --- Surfaces of the frame -------------------------------------------------------------
    virtual gfxResult getBackBuffer(uint32_t index, gfxSurface** surface) = 0; // index 0 only
    virtual gfxResult getDepthStencilSurface(gfxSurface** surface) = 0;        // fails without one
    // Draws into the back buffer with the given depth surface (null: none). Only the device's
    // own back buffer and depth surface are accepted; the viewport becomes the whole target.
    virtual gfxResult setRenderTarget(gfxSurface* colour, gfxSurface* depth) = 0;

    // --- Queries ---------------------------------------------------------------------------
    virtual gfxResult getDeviceCaps(gfxCaps* caps) = 0;
    virtual gfxResult getDisplayMode(gfxDisplayMode* mode) = 0; // size and format of the frame
    // Whether the states set can be drawn with; passes is set to 1. Fails naming (through the
    // debug callback) a state holding a value it does not know.
    virtual gfxResult validateDevice(uint32_t* passes) = 0;

    // --- Fixed-function state --------------------------------------------------------------
    virtual gfxResult setRenderState(gfxRenderState state, uint32_t value) = 0;
    virtual gfxResult getRenderState(gfxRenderState state, uint32_t* value) = 0;
    // stage 0..7
    virtual gfxResult setTextureStageState(uint32_t stage, gfxTextureStageState type,
                                           uint32_t value) = 0;
    virtual gfxResult getTextureStageState(uint32_t stage, gfxTextureStageState type,
                                           uint32_t* value) = 0;
    virtual gfxResult setTexture(uint32_t stage, gfxTexture* texture) = 0;  // null unbinds
    virtual gfxResult getTexture(uint32_t stage, gfxTexture** texture) = 0; // adds a reference
    virtual gfxResult setTransform(gfxTransformType type, const gfxMatrix& matrix) = 0;
    virtual gfxResult getTransform(gfxTransformType type, gfxMatrix* matrix) = 0;
    // The viewport must lie within the render target; minZ <= maxZ within 0..1.
    virtual gfxResult setViewport(const gfxViewport& viewport) = 0;
    virtual gfxResult getViewport(gfxViewport* viewport) = 0;
    virtual gfxResult setMaterial(const gfxMaterial& material) = 0;
    virtual gfxResult getMaterial(gfxMaterial* material) = 0;
    // Lights by any index; at most maxActiveLights may be on. Switching on an index that was
    // never set makes it a white directional light shining along +z.
    virtual gfxResult setLight(uint32_t index, const gfxLight& light) = 0;
    virtual gfxResult getLight(uint32_t index, gfxLight* light) = 0;
    virtual gfxResult lightEnable(uint32_t index, bool enable) = 0;
    virtual gfxResult getLightEnable(uint32_t index, bool* enable) = 0;
    // Plane (a, b, c, d) in world space; index below maxUserClipPlanes. Switched on through
    // gfxRsClipPlaneEnable.
    virtual gfxResult setClipPlane(uint32_t index, const float plane[4]) = 0;
    virtual gfxResult getClipPlane(uint32_t index, float plane[4]) = 0;
    // Gamma ramp: kept and answered; the stand-in does not change the screen's gamma.
    virtual void setGammaRamp(uint32_t flags, const gfxGammaRamp& ramp) = 0;
    virtual void getGammaRamp(gfxGammaRamp* ramp) = 0;

    // --- Resources -------------------------------------------------------------------------
    // levels 0: the full chain down to 1 x 1 (1 level when the device has no mip-maps). The
    // format must be one the adapter accepts for textures; sizes up to maxTextureWidth/Height.
    virtual gfxResult createTexture(uint32_t width, uint32_t height, uint32_t levels,
                                    uint32_t usage, gfxFormat format, gfxPool pool,
                                    gfxTexture** texture) = 0;
    virtual gfxResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                         gfxPool pool, gfxVertexBuffer** buffer) = 0;
    virtual gfxResult createIndexBuffer(uint32_t length, uint32_t usage, gfxFormat format,
                                        gfxPool pool, gfxIndexBuffer** buffer) = 0;
    // A lockable surface in system memory, in any of the six colour formats.
    virtual gfxResult createImageSurface(uint32_t width, uint32_t height, gfxFormat format,
                                         gfxSurface** surface) = 0;
    // Copies rectangles of pixels between surfaces of the same format without scaling or
    // blending (the back buffer takes them as they are, whatever the states): src rects null
    // means the whole source, dst points null means the same places. Any pair of image
    // surfaces, texture levels and the back buffer (either side) is accepted.
    virtual gfxResult copyRects(gfxSurface* source, const gfxRect* sourceRects, uint32_t count,
                                gfxSurface* destination, const gfxPoint* destinationPoints) = 0;

    // --- Drawing ---------------------------------------------------------------------------
    // The vertex layout (a format code of gfxtypes.h) the draws read.
    virtual gfxResult setVertexShader(uint32_t fvf) = 0;
    virtual gfxResult getVertexShader(uint32_t* fvf) = 0;
    // Stream 0 only; stride at least the layout's size.
    virtual gfxResult setStreamSource(uint32_t stream, gfxVertexBuffer* buffer,
                                      uint32_t stride) = 0;
    // The index buffer of drawIndexedPrimitive; baseVertex is added to every index.
    virtual gfxResult setIndices(gfxIndexBuffer* buffer, uint32_t baseVertex) = 0;
    virtual gfxResult drawPrimitive(gfxPrimitiveType type, uint32_t startVertex,
                                    uint32_t primCount) = 0;
    // minIndex and numVertices give the range of indices used (relative to the base vertex);
    // indices are read from startIndex on. Indices that reach outside the vertex buffer make
    // the call fail without drawing.
    virtual gfxResult drawIndexedPrimitive(gfxPrimitiveType type, uint32_t minIndex,
                                           uint32_t numVertices, uint32_t startIndex,
                                           uint32_t primCount) = 0;
    // Draws from the caller's memory (see the note on the stream source above).
    virtual gfxResult drawPrimitiveUp(gfxPrimitiveType type, uint32_t primCount,
                                      const void* vertices, uint32_t stride) = 0;
    virtual gfxResult drawIndexedPrimitiveUp(gfxPrimitiveType type, uint32_t minIndex,
                                             uint32_t numVertices, uint32_t primCount,
                                             const void* indices, gfxFormat indexFormat,
                                             const void* vertices, uint32_t stride) = 0;
    // Software vertex processing: transforms count vertices of stream 0 from srcStart (the
    // layout set with setVertexShader, untransformed) into destination, from destIndex on, as
    // transformed vertices (gfxFvfXyzRhw | gfxFvfDiffuse | gfxFvfTex1, 28 bytes): world, view,
    // projection and the viewport are applied; colours and texture coordinates are copied (no
    // lighting: the layouts it serves are lit already). flags are unused.
    virtual gfxResult processVertices(uint32_t srcStart, uint32_t destIndex, uint32_t count,
                                      gfxVertexBuffer* destination, uint32_t flags) = 0;
};
