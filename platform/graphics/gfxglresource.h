// The device's resources on OpenGL: textures, surfaces (image surfaces, texture levels, the
// back buffer and the depth surface), vertex and index buffers. Each keeps a copy of its
// contents in system memory in the caller's layout (the 16-bit formats as 16-bit words), which
// locks hand out; what a lock wrote goes to OpenGL at unlock. Not for callers.
#pragma once

#include "gfxdevice.h"
#include "gfxglfunctions.h"

#include <vector>

class gfxGLDevice;

// How a colour format goes to and comes from OpenGL (8 bits a channel behind every format).
struct gfxGLPixelFormat {
    GLenum format = 0, type = 0;
    bool opaque = false; // alpha reads as 1 (X formats)
};
bool gfxGLPixelFormatOf(gfxFormat format, gfxGLPixelFormat* out);

// The part every resource shares: the reference count and the owning device, which keeps a list
// of its resources (for the reset rule and to free their OpenGL objects when it goes first).
class gfxGLResource {
  public:
    gfxGLResource(gfxGLDevice* owner, gfxPool pool, bool tracked);
    virtual ~gfxGLResource();
    gfxGLResource(const gfxGLResource&) = delete;
    gfxGLResource& operator=(const gfxGLResource&) = delete;

    gfxGLDevice* owner() const { return owner_; }
    gfxPool pool() const { return pool_; }
    // The callers' references (the device's own reference to a frame surface is not counted).
    uint32_t references() const { return refs_; }
    // The device is going: free the OpenGL objects and forget it.
    void orphan();

  protected:
    virtual void dropGL() {}
    uint32_t addReference() { return ++refs_; }
    uint32_t dropReference();

    gfxGLDevice* owner_;
    gfxPool pool_;
    bool tracked_;
    uint32_t refs_ = 1;
    // The device keeps the object alive whatever its callers' count (the frame's surfaces).
    bool heldByDevice_ = false;
};

class gfxGLTexture final : public gfxTexture, public gfxGLResource {
  public:
    static gfxResult create(gfxGLDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                            uint32_t usage, gfxFormat format, gfxPool pool, gfxGLTexture** out);

    uint32_t addRef() override { return addReference(); }
    uint32_t release() override { return dropReference(); }
    uint32_t getLevelCount() override { return uint32_t(levels_.size()); }
    gfxResult getLevelDesc(uint32_t level, gfxSurfaceDesc* desc) override;
    gfxResult getSurfaceLevel(uint32_t level, gfxSurface** surface) override;
    gfxResult lockRect(uint32_t level, gfxLockedRect* locked, const gfxRect* rect,
                       uint32_t flags) override;
    gfxResult unlockRect(uint32_t level) override;

    GLuint glId() const { return id_; }
    gfxFormat format() const { return format_; }
    uint32_t levelWidth(uint32_t level) const { return levels_[level].width; }
    uint32_t levelHeight(uint32_t level) const { return levels_[level].height; }
    uint8_t* levelPixels(uint32_t level) { return levels_[level].pixels.data(); }
    bool levelLocked(uint32_t level) const { return levels_[level].locked; }
    // Sends a rectangle of a level's system copy to OpenGL.
    void upload(uint32_t level, const gfxRect& rect);

  private:
    struct Level {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        bool locked = false;
        uint32_t lockFlags = 0;
        gfxRect lockRect;
    };
    gfxGLTexture(gfxGLDevice* device, gfxPool pool) : gfxGLResource(device, pool, true) {}
    void dropGL() override;

    GLuint id_ = 0;
    gfxFormat format_ = gfxFmtUnknown;
    uint32_t usage_ = 0;
    std::vector<Level> levels_;
};

class gfxGLSurface final : public gfxSurface, public gfxGLResource {
  public:
    // An image surface in system memory.
    gfxGLSurface(gfxGLDevice* device, gfxFormat format, uint32_t width, uint32_t height);
    // A level of a texture (holds a reference to it).
    gfxGLSurface(gfxGLTexture* texture, uint32_t level);
    // The back buffer or the depth surface of the device's frame. The device holds it: callers'
    // references start at 0, and releasing them all leaves it in place.
    gfxGLSurface(gfxGLDevice* device, gfxSurfaceKind kind);
    ~gfxGLSurface() override;
    // For a frame surface: the device lets go of it. It goes now when no caller holds it, else
    // with the last caller's release (orphaned, as other resources are when their device goes).
    void dropFromDevice();

    uint32_t addRef() override { return addReference(); }
    uint32_t release() override { return dropReference(); }
    gfxResult getDesc(gfxSurfaceDesc* desc) override;
    gfxResult lockRect(gfxLockedRect* locked, const gfxRect* rect, uint32_t flags) override;
    gfxResult unlockRect() override;

    gfxSurfaceKind kind() const { return kind_; }
    gfxFormat format() const { return format_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    bool locked() const { return locked_; }
    // The frame surfaces follow the device's frame through resets.
    void setFrame(gfxFormat format, uint32_t width, uint32_t height, uint32_t samples);
    // System copy of an image surface or texture level (null for the frame's surfaces).
    uint8_t* pixels();
    uint32_t pitch() const { return width_ * gfxFormatBytes(format_); }
    // After pixels of a texture level were written directly: send them on.
    void written(const gfxRect& rect);

  private:
    gfxSurfaceKind kind_;
    gfxFormat format_ = gfxFmtUnknown;
    uint32_t width_ = 0, height_ = 0, samples_ = 0;
    std::vector<uint8_t> image_; // image surfaces
    gfxGLTexture* texture_ = nullptr;
    uint32_t level_ = 0;
    bool locked_ = false;
    uint32_t lockFlags_ = 0;
    gfxRect lockRect_;
    std::vector<uint8_t> frameLock_; // pixels of a locked back buffer
};

// What vertex and index buffers share: the system copy, the OpenGL buffer and the lock.
class gfxGLBufferStore {
  public:
    gfxResult init(gfxGLDevice* device, bool indices, uint32_t size, uint32_t usage);
    gfxResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    gfxResult unlock(gfxGLDevice* device);
    // Frees every OpenGL buffer of the store; the device (if any) forgets them as bound.
    void dropGL(gfxGLDevice* device);
    // The OpenGL buffers the store holds: the current one and those left to queued draws.
    uint32_t glBuffers() const { return id ? uint32_t(1 + retired_.size()) : 0; }

    // At most this many OpenGL buffers per store; past it a discarding lock orphans the
    // current buffer's storage instead.
    static constexpr uint32_t kMaxGLBuffers = 8;

    std::vector<uint8_t> data;
    GLuint id = 0; // the buffer draws read now
    bool indices = false;
    uint32_t usage = 0;
    bool locked = false;
    uint64_t writes = 0; // counts unlocks that may have changed the contents

  private:
    void takeFreshBuffer(gfxGLDevice* device, GLenum target);
    void bindTo(gfxGLDevice* device, GLuint buffer) const;

    uint32_t lockOffset_ = 0, lockSize_ = 0, lockFlags_ = 0;
    // Buffers a discarding lock moved away from, with the frame (the device's count of
    // presents) in which draws last read them: one is written again only once that frame has
    // been presented, so no write waits for a queued draw and no storage is made anew.
    struct retiredBuffer {
        GLuint id;
        uint64_t frame;
    };
    std::vector<retiredBuffer> retired_;
};

class gfxGLVertexBuffer final : public gfxVertexBuffer, public gfxGLResource {
  public:
    static gfxResult create(gfxGLDevice* device, uint32_t length, uint32_t usage, uint32_t fvf,
                            gfxPool pool, gfxGLVertexBuffer** out);
    uint32_t addRef() override { return addReference(); }
    uint32_t release() override { return dropReference(); }
    gfxResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override {
        return store.lock(offset, size, data, flags);
    }
    gfxResult unlock() override { return store.unlock(owner_); }
    gfxResult getDesc(gfxBufferDesc* desc) override;

    gfxGLBufferStore store;
    uint32_t fvf = 0;

  private:
    gfxGLVertexBuffer(gfxGLDevice* device, gfxPool pool) : gfxGLResource(device, pool, true) {}
    void dropGL() override;
};

class gfxGLIndexBuffer final : public gfxIndexBuffer, public gfxGLResource {
  public:
    static gfxResult create(gfxGLDevice* device, uint32_t length, uint32_t usage, gfxFormat format,
                            gfxPool pool, gfxGLIndexBuffer** out);
    uint32_t addRef() override { return addReference(); }
    uint32_t release() override { return dropReference(); }
    gfxResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override {
        return store.lock(offset, size, data, flags);
    }
    gfxResult unlock() override { return store.unlock(owner_); }
    gfxResult getDesc(gfxBufferDesc* desc) override;

    gfxGLBufferStore store;
    gfxFormat format = gfxFmtIndex16;
    // The smallest and largest index of a range, remembered for the last range asked for (a
    // mesh draws the same range every frame) until the buffer is written again.
    void indexRange(uint32_t first, uint32_t count, uint32_t* lo, uint32_t* hi);

  private:
    uint64_t rangeWrites_ = ~0ull;
    uint32_t rangeFirst_ = 0, rangeCount_ = 0, rangeLo_ = 0, rangeHi_ = 0;
    gfxGLIndexBuffer(gfxGLDevice* device, gfxPool pool) : gfxGLResource(device, pool, true) {}
    void dropGL() override;
};
