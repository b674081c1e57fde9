// The device's frame on OpenGL: a framebuffer object of the back-buffer size with colour (8 bits
// a channel) and depth, multisampled when asked, read and written pixel for pixel, and shown in
// the window scaled to its frame rectangle. Rows are kept top row first (the context's upper-left
// origin). Not for callers.
#pragma once

#include "gfxglfunctions.h"
#include "gfxtypes.h"

#include <string>

class gfxGLFramebuffer {
  public:
    gfxGLFramebuffer() = default;
    gfxGLFramebuffer(const gfxGLFramebuffer&) = delete;
    gfxGLFramebuffer& operator=(const gfxGLFramebuffer&) = delete;
    ~gfxGLFramebuffer() { destroy(); }

    // Needs the device's context current. False with the reason.
    bool create(uint32_t width, uint32_t height, gfxFormat colour, gfxFormat depth,
                uint32_t samples, std::string* why);
    void destroy();

    // Makes the frame the target of drawing (and reading).
    void bind() const;
    // Attaches or detaches the depth buffer (the device's render target without depth).
    void attachDepth(bool on);
    bool hasDepth() const { return depth_ != 0 && depthAttached_; }
    bool hasStencil() const { return depthFormat_ == gfxFmtD24S8 && hasDepth(); }

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t samples() const { return samples_; }
    gfxFormat colourFormat() const { return colourFormat_; }
    gfxFormat depthFormat() const { return depthFormat_; }

    // Reads a rectangle in a colour format, rows `pitch` bytes apart, top row first.
    void read(const gfxRect& rect, gfxFormat format, uint8_t* out, uint32_t pitch);
    // Writes pixels as they are: no state of the device applies.
    void write(const gfxRect& rect, gfxFormat format, const uint8_t* pixels, uint32_t pitch);
    // Shows the frame in the window's drawable of the given size, scaled into the rectangle
    // (origin at the top left), the bars around it black; the caller swaps.
    void present(int32_t drawableWidth, int32_t drawableHeight, int32_t left, int32_t top,
                 int32_t right, int32_t bottom);

  private:
    GLuint readSource(); // the single-sampled framebuffer holding the frame

    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    GLuint resolveFbo_ = 0, resolveColour_ = 0;
    bool depthAttached_ = false;
    uint32_t width_ = 0, height_ = 0, samples_ = 0;
    gfxFormat colourFormat_ = gfxFmtUnknown, depthFormat_ = gfxFmtUnknown;
};
