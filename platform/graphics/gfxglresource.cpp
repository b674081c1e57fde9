// Textures, surfaces and buffers of the device on OpenGL, each with its system-memory copy.
#include "gfxglresource.h"
#include "gfxdebug.h"
#include "gfxgldevice.h"

#include <algorithm>
#include <cstring>

namespace {

// Creates, locks and updates the textures, surfaces and buffers of a device, where textures and
// buffers keep a copy of their bytes in system memory beside the OpenGL object. A lock of these
// hands out a pointer into the copy, and the unlock sends the locked part to OpenGL unless the
// lock was read-only. Surfaces of texture levels pass locks on to their texture and hold a
// reference to it, while the back buffer is read and written through the device. Tracked objects
// register with the device, and once orphaned they live on with the memory copy alone.
gfxResult invalid(const char* text) {
    gfxReport("%s", text);
    return gfxErrInvalidCall;
}

// Rectangles exclude their right and bottom edges and must hold at least one pixel: {0, 0, 64, 64}
// fits a 64 x 64 level, while {64, 0, 64, 64} is empty and refused. The sign tests come before the
// casts, which would turn negative values into huge ones.
bool rectInside(const gfxRect& r, uint32_t w, uint32_t h) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           uint32_t(r.right) <= w && uint32_t(r.bottom) <= h;
}

} // namespace

// The third value marks formats without alpha, for which texture creation makes alpha read as 1.
// For a format not listed the answer is false and out stays untouched.
bool gfxGLPixelFormatOf(gfxFormat format, gfxGLPixelFormat* out) {
    // The little-endian layouts of the device's formats are OpenGL's packed BGRA types (and
    // 5-6-5 RGB, red in the top bits); OpenGL widens them to 8 bits a channel as the device
    // would (v << 3 | v >> 2 and so on).
    switch (format) {
    case gfxFmtA8R8G8B8:
        *out = {GL_BGRA, GL_UNSIGNED_BYTE, false};
        return true;
    case gfxFmtX8R8G8B8:
        *out = {GL_BGRA, GL_UNSIGNED_BYTE, true};
        return true;
    case gfxFmtR5G6B5:
        *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
        return true;
    case gfxFmtX1R5G5B5:
        *out = {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true};
        return true;
    case gfxFmtA1R5G5B5:
        *out = {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
        return true;
    case gfxFmtA4R4G4B4:
        *out = {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
        return true;
    default:
        return false;
    }
}

// -----------------------------------------------------------------------------------------

gfxGLResource::gfxGLResource(gfxGLDevice* owner, gfxPool pool, bool tracked)
    : owner_(owner), pool_(pool), tracked_(tracked) {
    if (tracked_ && owner_)
        owner_->track(this);
}

gfxGLResource::~gfxGLResource() {
    if (tracked_ && owner_)
        owner_->untrack(this);
}

// Cuts the object loose from a device that is going away; a second call does nothing. It does not
// make the context current, so the caller must have done that.
void gfxGLResource::orphan() {
    if (!owner_)
        return;
    // Must come before owner_ is cleared, because the buffers pass owner_ on so that the device
    // can forget their names.
    dropGL();
    owner_ = nullptr;
}

uint32_t gfxGLResource::dropReference() {
    // A release too many is answered with 0 and does not wrap the count.
    if (refs_ == 0)
        return 0;
    // An object the device holds outlives its last outside reference; dropFromDevice deletes it
    // later.
    if (--refs_ > 0 || (heldByDevice_ && owner_))
        return refs_;
    // The OpenGL names go before the delete, since a destructor of the base could no longer reach
    // the derived class's dropGL. An orphan has dropped them already.
    if (owner_) {
        owner_->makeCurrent();
        dropGL();
    }
    delete this;
    return 0;
}

// -----------------------------------------------------------------------------------------
// Textures.

gfxResult gfxGLTexture::create(gfxGLDevice* device, uint32_t width, uint32_t height,
                               uint32_t levels, uint32_t usage, gfxFormat format, gfxPool pool,
                               gfxGLTexture** out) {
    const gfxCaps& caps = device->caps();
    if (!gfxIsColourFormat(format) || !device->textureFormatAllowed(format)) {
        gfxReport("createTexture: format %u is not offered for textures", format);
        return gfxErrNotAvailable;
    }
    if (width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight) {
        gfxReport("createTexture: %ux%u is outside 1..%ux%u", width, height, caps.maxTextureWidth,
                  caps.maxTextureHeight);
        return gfxErrInvalidCall;
    }
    // Relies on gfxPoolSystemMem being the highest valid value of the pools.
    if (pool > gfxPoolSystemMem)
        return invalid("createTexture: no such pool");
    // Counts the levels down to 1 x 1 from the longer side: 256 x 64 halves eight times, which
    // makes 9 levels.
    uint32_t chain = 1;
    for (uint32_t s = std::max(width, height); s > 1; s >>= 1)
        ++chain;
    if (levels > chain)
        return invalid("createTexture: more levels than the size has");
    // Zero asks for the full chain.
    if (levels == 0)
        levels = chain;
    // Without mipmap support the texture gets a single level whatever was asked, and the caller is
    // not told.
    if (!(caps.textureCaps & gfxTexCapMipMap))
        levels = 1;

    // The result is not tested, so a format that textureFormatAllowed lets through must also be
    // known to gfxGLPixelFormatOf.
    gfxGLPixelFormat pf;
    gfxGLPixelFormatOf(format, &pf);
    auto* t = new gfxGLTexture(device, pool);
    t->format_ = format;
    t->usage_ = usage;
    t->levels_.resize(levels);
    device->makeCurrent();
    glGenTextures(1, &t->id_);
    device->bindTextureForEdit(t->id_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // OpenGL expects a full chain by default and would treat a shorter one as incomplete; this
    // names the last level that exists.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    // The unused top bits of these formats can hold anything, so sampling takes alpha as 1 instead
    // of reading them.
    if (pf.opaque)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    const uint32_t bpp = gfxFormatBytes(format);
    uint32_t w = width, h = height;
    // Sides halve but stop at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1. The OpenGL storage
    // is 8 bits a channel for all formats, while the memory copy keeps the device's own layout;
    // both start as zeros.
    for (uint32_t l = 0; l < levels; ++l) {
        Level& level = t->levels_[l];
        level.width = w;
        level.height = h;
        level.pixels.assign(size_t(w) * h * bpp, 0);
        glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA8, GLsizei(w), GLsizei(h), 0, pf.format,
                     pf.type, level.pixels.data());
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    device->checkGL("createTexture");
    *out = t;
    return gfxOk;
}

// The pixels in levels_ stay, so an orphaned texture can still be locked and read.
void gfxGLTexture::dropGL() {
    if (id_)
        glDeleteTextures(1, &id_);
    id_ = 0;
}

gfxResult gfxGLTexture::getLevelDesc(uint32_t level, gfxSurfaceDesc* desc) {
    if (level >= levels_.size() || !desc)
        return invalid("getLevelDesc: no such level");
    const Level& l = levels_[level];
    *desc = {format_, gfxSurfaceTextureLevel, usage_, pool_, uint32_t(l.pixels.size()), 0, l.width,
             l.height};
    return gfxOk;
}

// Makes a new surface object at each call, which the caller must release. Surfaces of the same
// level share its pixels and its lock, as both lie in the texture.
gfxResult gfxGLTexture::getSurfaceLevel(uint32_t level, gfxSurface** surface) {
    if (level >= levels_.size() || !surface)
        return invalid("getSurfaceLevel: no such level");
    *surface = new gfxGLSurface(this, level);
    return gfxOk;
}

gfxResult gfxGLTexture::lockRect(uint32_t level, gfxLockedRect* locked, const gfxRect* rect,
                                 uint32_t flags) {
    if (level >= levels_.size() || !locked)
        return invalid("lockRect: no such texture level");
    Level& l = levels_[level];
    if (l.locked)
        return invalid("lockRect: the texture level is locked already");
    const gfxRect r = rect ? *rect : gfxRect{0, 0, int32_t(l.width), int32_t(l.height)};
    if (!rectInside(r, l.width, l.height))
        return invalid("lockRect: the rectangle leaves the texture level");
    const uint32_t bpp = gfxFormatBytes(format_);
    // The pitch is that of the whole level even for a partial lock. In a level 64 wide with 4
    // bytes a pixel it is 256, and a rectangle at left 8, top 2 starts at byte 2 * 256 + 32 = 544.
    locked->pitch = int32_t(l.width * bpp);
    locked->bits = l.pixels.data() + size_t(r.top) * l.width * bpp + size_t(r.left) * bpp;
    l.locked = true;
    l.lockFlags = flags;
    // Kept for the unlock, which uploads this rectangle and nothing else, so writes outside it
    // would stay in the memory copy.
    l.lockRect = r;
    return gfxOk;
}

gfxResult gfxGLTexture::unlockRect(uint32_t level) {
    if (level >= levels_.size() || !levels_[level].locked)
        return invalid("unlockRect: the texture level is not locked");
    Level& l = levels_[level];
    l.locked = false;
    if (!(l.lockFlags & gfxLockReadOnly))
        upload(level, l.lockRect);
    return gfxOk;
}

void gfxGLTexture::upload(uint32_t level, const gfxRect& r) {
    // After orphaning there is no OpenGL texture to update, and the memory copy is all that
    // remains.
    if (!owner_ || !id_ || level >= levels_.size())
        return;
    const Level& l = levels_[level];
    gfxGLPixelFormat pf;
    gfxGLPixelFormatOf(format_, &pf);
    const uint32_t bpp = gfxFormatBytes(format_);
    owner_->makeCurrent();
    owner_->bindTextureForEdit(id_);
    // Rows are packed without padding: three 16-bit pixels take 6 bytes, which the default
    // alignment of 4 would read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The rows of the rectangle lie a full level's width apart in memory, not the rectangle's
    // width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l.width));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                    pf.format, pf.type,
                    l.pixels.data() + size_t(r.top) * l.width * bpp + size_t(r.left) * bpp);
    // This setting belongs to the context, so later uploads of other widths would step through
    // memory wrongly if it stayed.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    owner_->checkGL("texture upload");
}

// -----------------------------------------------------------------------------------------
// Surfaces.

gfxGLSurface::gfxGLSurface(gfxGLDevice* device, gfxFormat format, uint32_t width, uint32_t height)
    : gfxGLResource(device, gfxPoolSystemMem, true), kind_(gfxSurfaceImage), format_(format),
      width_(width), height_(height) {
    image_.assign(size_t(width) * height * gfxFormatBytes(format), 0);
}

// Tracked, so that a level released after its device never reaches the device that is gone.
gfxGLSurface::gfxGLSurface(gfxGLTexture* texture, uint32_t level)
    : gfxGLResource(texture->owner(), texture->pool(), true), kind_(gfxSurfaceTextureLevel),
      format_(texture->format()), width_(texture->levelWidth(level)),
      height_(texture->levelHeight(level)), texture_(texture), level_(level) {
    // Keeps the texture alive while the surface exists, even if the caller has released it; the
    // destructor gives the reference back.
    texture_->addRef();
}

gfxGLSurface::gfxGLSurface(gfxGLDevice* device, gfxSurfaceKind kind)
    : gfxGLResource(device, gfxPoolDefault, false), kind_(kind) {
    // The device's own surfaces start without a counted reference: the flag keeps them alive, and
    // the count covers outside users alone.
    refs_ = 0;
    heldByDevice_ = true;
}

// Ends the device's hold. With no outside user the object goes at once; otherwise the last release
// deletes it, with owner_ null so that the device is no longer touched.
void gfxGLSurface::dropFromDevice() {
    heldByDevice_ = false;
    if (refs_ == 0) {
        delete this;
        return;
    }
    owner_ = nullptr;
}

gfxGLSurface::~gfxGLSurface() {
    if (texture_)
        texture_->release();
}

void gfxGLSurface::setFrame(gfxFormat format, uint32_t width, uint32_t height, uint32_t samples) {
    format_ = format;
    width_ = width;
    height_ = height;
    samples_ = samples;
}

gfxResult gfxGLSurface::getDesc(gfxSurfaceDesc* desc) {
    if (!desc)
        return invalid("getDesc: no place for the answer");
    *desc = {format_,  kind_,  0,      pool_, width_ * height_ * gfxFormatBytes(format_),
             samples_, width_, height_};
    return gfxOk;
}

// Null for the back buffer and the depth surface, which have no memory copy; callers must expect
// that.
uint8_t* gfxGLSurface::pixels() {
    if (kind_ == gfxSurfaceImage)
        return image_.data();
    if (kind_ == gfxSurfaceTextureLevel)
        return texture_->levelPixels(level_);
    return nullptr;
}

// To be called after changing bytes through pixels(). A texture level must then be sent to OpenGL,
// while an image surface has nothing more to update.
void gfxGLSurface::written(const gfxRect& rect) {
    if (kind_ == gfxSurfaceTextureLevel)
        texture_->upload(level_, rect);
}

gfxResult gfxGLSurface::lockRect(gfxLockedRect* locked, const gfxRect* rect, uint32_t flags) {
    if (!locked)
        return invalid("lockRect: no place for the answer");
    // A level may be locked through the texture or another surface of it, so the texture's flag is
    // asked as well as this object's own.
    if (locked_ || (kind_ == gfxSurfaceTextureLevel && texture_->levelLocked(level_)))
        return invalid("lockRect: the surface is locked already");
    if (kind_ == gfxSurfaceDepthStencil)
        return invalid("lockRect: the depth surface cannot be locked");
    const gfxRect r = rect ? *rect : gfxRect{0, 0, int32_t(width_), int32_t(height_)};
    if (!rectInside(r, width_, height_))
        return invalid("lockRect: the rectangle leaves the surface");
    const uint32_t bpp = gfxFormatBytes(format_);
    if (kind_ == gfxSurfaceTextureLevel) {
        const gfxResult res = texture_->lockRect(level_, locked, &r, flags);
        if (gfxFailed(res))
            return res;
    } else if (kind_ == gfxSurfaceBackBuffer) {
        if (!owner_)
            return invalid("lockRect: the device is gone");
        // The device fills frameLock_ with the rectangle alone, so the pitch follows its width:
        // 100 pixels of 4 bytes give 400, however wide the frame is.
        const gfxResult res = owner_->lockFrame(r, flags, &frameLock_);
        if (gfxFailed(res))
            return res;
        locked->pitch = int32_t(uint32_t(r.right - r.left) * bpp);
        locked->bits = frameLock_.data();
    } else {
        locked->pitch = int32_t(width_ * bpp);
        locked->bits = image_.data() + size_t(r.top) * width_ * bpp + size_t(r.left) * bpp;
    }
    // Set after the branches, so a lock that failed in the texture or the device leaves the
    // surface unlocked.
    locked_ = true;
    lockFlags_ = flags;
    lockRect_ = r;
    return gfxOk;
}

gfxResult gfxGLSurface::unlockRect() {
    if (!locked_)
        return invalid("unlockRect: the surface is not locked");
    locked_ = false;
    if (kind_ == gfxSurfaceTextureLevel)
        return texture_->unlockRect(level_);
    if (kind_ == gfxSurfaceBackBuffer) {
        // If the device has gone since the lock, the changes have nowhere to go and are dropped
        // with the temporary pixels.
        if (owner_ && !(lockFlags_ & gfxLockReadOnly))
            owner_->unlockFrame(lockRect_, frameLock_);
        frameLock_.clear();
    }
    return gfxOk;
}

// -----------------------------------------------------------------------------------------
// Buffers.

gfxResult gfxGLBufferStore::init(gfxGLDevice* device, bool isIndices, uint32_t size,
                                 uint32_t bufferUsage) {
    // The kind must be set before the binding below, and the zeroed copy before BufferData, which
    // fills the OpenGL buffer from it.
    indices = isIndices;
    usage = bufferUsage;
    data.assign(size, 0);
    device->makeCurrent();
    gfxGL.GenBuffers(1, &id);
    if (indices)
        device->bindElementBuffer(id);
    else
        device->bindArrayBuffer(id);
    gfxGL.BufferData(indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, GLsizeiptr(size),
                     data.data(), (usage & gfxUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    device->checkGL("buffer creation");
    return gfxOk;
}

gfxResult gfxGLBufferStore::lock(uint32_t offset, uint32_t size, uint8_t** out, uint32_t flags) {
    if (!out)
        return invalid("lock: no place for the answer");
    if (locked)
        return invalid("lock: the buffer is locked already");
    // Size 0 means the rest of the buffer: offset 600 of 1000 bytes locks 400. Testing the offset
    // first keeps the unsigned subtraction from wrapping.
    if (size == 0) {
        if (offset > data.size())
            return invalid("lock: the offset lies past the buffer");
        size = uint32_t(data.size()) - offset;
    }
    // Added in 64 bits, since in 32 bits an offset of 4294967290 plus 16 would wrap to 10 and
    // pass.
    if (uint64_t(offset) + size > data.size())
        return invalid("lock: the range leaves the buffer");
    *out = data.data() + offset;
    locked = true;
    lockOffset_ = offset;
    lockSize_ = size;
    lockFlags_ = flags;
    return gfxOk;
}

gfxResult gfxGLBufferStore::unlock(gfxGLDevice* device) {
    if (!locked)
        return invalid("unlock: the buffer is not locked");
    locked = false;
    // Counted even when the upload below is skipped, because indexRange relies on it to notice
    // changed bytes.
    if (!(lockFlags_ & gfxLockReadOnly))
        ++writes;
    if ((lockFlags_ & gfxLockReadOnly) || lockSize_ == 0 || !device || !id)
        return gfxOk;
    device->makeCurrent();
    const GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    bindTo(device, id);
    const uint8_t* from = data.data() + lockOffset_;
    // The discard and no-overwrite hints matter for dynamic buffers alone; others take the plain
    // upload at the end.
    const bool dynamic = (usage & gfxUsageDynamic) != 0;
    if (dynamic && (lockFlags_ & gfxLockDiscard)) {
        // Another buffer: draws still queued keep reading the old one and nobody waits.
        takeFreshBuffer(device, target);
        // Nothing but the locked range reaches the other buffer, so draws after a discard may use
        // only bytes written since then.
        gfxGL.BufferSubData(target, GLintptr(lockOffset_), GLsizeiptr(lockSize_), from);
    } else if (dynamic && (lockFlags_ & gfxLockNoOverwrite)) {
        // The caller promised to leave bytes of queued draws alone, so the mapping does not wait
        // for them. Breaking that promise could change what those draws read.
        void* to = gfxGL.MapBufferRange(target, GLintptr(lockOffset_), GLsizeiptr(lockSize_),
                                        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                                            GL_MAP_INVALIDATE_RANGE_BIT);
        // A failed mapping falls back to the plain upload, which gives the same bytes but may
        // wait.
        if (to) {
            std::memcpy(to, from, lockSize_);
            gfxGL.UnmapBuffer(target);
        } else {
            gfxGL.BufferSubData(target, GLintptr(lockOffset_), GLsizeiptr(lockSize_), from);
        }
    } else {
        // Without a hint the driver must keep earlier draws on the old bytes, at the cost of a
        // possible wait or copy.
        gfxGL.BufferSubData(target, GLintptr(lockOffset_), GLsizeiptr(lockSize_), from);
    }
    device->checkGL("buffer upload");
    return gfxOk;
}

// Orphaning the storage (a new store of the whole size) would be the plain way, but a
// software driver allocates and clears the new storage at every discard, many times a frame;
// a few buffers taken in turn cost that once each.
void gfxGLBufferStore::takeFreshBuffer(gfxGLDevice* device, GLenum target) {
    const uint64_t frame = device->presentedFrames();
    for (retiredBuffer& r : retired_) {
        // Only a buffer retired in an earlier frame is taken: at frame 12 one stamped 11 qualifies
        // and one stamped 12 does not. The swap puts the current buffer in its slot under today's
        // stamp, and the storage is already of full size.
        if (r.frame < frame) {
            std::swap(r.id, id);
            r.frame = frame;
            bindTo(device, id);
            return;
        }
    }
    GLuint fresh = 0;
    // The 1 counts the buffer in use, so that one and the retired ones together stay within
    // kMaxGLBuffers.
    if (retired_.size() + 1 < kMaxGLBuffers)
        gfxGL.GenBuffers(1, &fresh);
    // With no new name, at the limit or on failure, id stays the current buffer, which unlock has
    // already bound for the BufferData below.
    if (fresh) {
        retired_.push_back({id, frame});
        id = fresh;
        bindTo(device, id);
    }
    // A new buffer gets its storage here; at the limit the current one is orphaned.
    gfxGL.BufferData(target, GLsizeiptr(data.size()), nullptr, GL_DYNAMIC_DRAW);
}

void gfxGLBufferStore::bindTo(gfxGLDevice* device, GLuint buffer) const {
    if (indices)
        device->bindElementBuffer(buffer);
    else
        device->bindArrayBuffer(buffer);
}

// The device forgets a name before it is deleted, because OpenGL may give the same number to a
// later buffer. A null device skips that step but not the deletion.
void gfxGLBufferStore::dropGL(gfxGLDevice* device) {
    for (const retiredBuffer& r : retired_) {
        if (device)
            device->forgetBuffer(r.id);
        gfxGL.DeleteBuffers(1, &r.id);
    }
    retired_.clear();
    if (device && id)
        device->forgetBuffer(id);
    if (id)
        gfxGL.DeleteBuffers(1, &id);
    id = 0;
}

gfxResult gfxGLVertexBuffer::create(gfxGLDevice* device, uint32_t length, uint32_t usage,
                                    uint32_t fvf, gfxPool pool, gfxGLVertexBuffer** out) {
    if (length == 0 || length > (1u << 28))
        return invalid("createVertexBuffer: the length must be 1 byte to 256 MiB");
    // Layout 0 is accepted as a buffer without a fixed vertex format, and the check for one whole
    // vertex is then skipped.
    if (fvf != 0 && gfxFvfSize(fvf) == 0)
        return invalid("createVertexBuffer: not a vertex layout");
    if (fvf != 0 && length < gfxFvfSize(fvf))
        return invalid("createVertexBuffer: shorter than one vertex");
    if (pool > gfxPoolSystemMem)
        return invalid("createVertexBuffer: no such pool");
    auto* b = new gfxGLVertexBuffer(device, pool);
    b->fvf = fvf;
    b->store.init(device, false, length, usage);
    *out = b;
    return gfxOk;
}

void gfxGLVertexBuffer::dropGL() {
    store.dropGL(owner_);
}

gfxResult gfxGLVertexBuffer::getDesc(gfxBufferDesc* desc) {
    if (!desc)
        return invalid("getDesc: no place for the answer");
    *desc = {gfxFmtUnknown, store.usage, pool_, uint32_t(store.data.size()), fvf};
    return gfxOk;
}

gfxResult gfxGLIndexBuffer::create(gfxGLDevice* device, uint32_t length, uint32_t usage,
                                   gfxFormat format, gfxPool pool, gfxGLIndexBuffer** out) {
    if (format != gfxFmtIndex16 && format != gfxFmtIndex32)
        return invalid("createIndexBuffer: not an index format");
    // At least one index must fit: 2 bytes for 16-bit indices, 4 for 32-bit ones.
    if (length < gfxFormatBytes(format) || length > (1u << 28))
        return invalid("createIndexBuffer: the length must be one index to 256 MiB");
    if (pool > gfxPoolSystemMem)
        return invalid("createIndexBuffer: no such pool");
    auto* b = new gfxGLIndexBuffer(device, pool);
    b->format = format;
    b->store.init(device, true, length, usage);
    *out = b;
    return gfxOk;
}

void gfxGLIndexBuffer::dropGL() {
    store.dropGL(owner_);
}

// Finds the lowest and highest index of a run and remembers the last answer, so repeated draws of
// one run skip the scan. Indices 5, 9, 7 give 5 and 9; a count of 0 gives the largest uint32_t and
// 0. The run must lie within the buffer, as nothing here checks it.
void gfxGLIndexBuffer::indexRange(uint32_t first, uint32_t count, uint32_t* lo, uint32_t* hi) {
    // The write count is part of the key, so an unlock after writing makes the next call scan
    // again even for the same run.
    if (rangeWrites_ != store.writes || rangeFirst_ != first || rangeCount_ != count) {
        const bool wide = format == gfxFmtIndex32;
        uint32_t mn = ~0u, mx = 0;
        for (uint32_t i = first; i < first + count; ++i) {
            uint32_t v;
            if (wide) {
                std::memcpy(&v, store.data.data() + size_t(i) * 4, 4);
            } else {
                uint16_t s;
                std::memcpy(&s, store.data.data() + size_t(i) * 2, 2);
                v = s;
            }
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        rangeWrites_ = store.writes;
        rangeFirst_ = first;
        rangeCount_ = count;
        rangeLo_ = mn;
        rangeHi_ = mx;
    }
    *lo = rangeLo_;
    *hi = rangeHi_;
}

gfxResult gfxGLIndexBuffer::getDesc(gfxBufferDesc* desc) {
    if (!desc)
        return invalid("getDesc: no place for the answer");
    *desc = {format, store.usage, pool_, uint32_t(store.data.size()), 0};
    return gfxOk;
}
