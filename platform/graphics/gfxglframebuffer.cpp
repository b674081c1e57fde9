// The device's frame: framebuffer objects, read-back, pixel writes and presentation.
#include "gfxglframebuffer.h"
#include "gfxglresource.h"

#include <cstdio>

namespace {

// Combined depth and stencil storage goes on the shared attachment point, a depth-only format on
// the plain depth point. create and attachDepth both choose through here, so a detach clears the
// same point that was filled.
GLenum depthAttachmentOf(gfxFormat depth) {
    return depth == gfxFmtD24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

} // namespace

// Builds the frame anew, so it can be called again with another size or format. On success the
// frame is left bound for drawing; on failure all objects are deleted, and why, if not null,
// receives the size, sample count and status.
bool gfxGLFramebuffer::create(uint32_t width, uint32_t height, gfxFormat colour, gfxFormat depth,
                              uint32_t samples, std::string* why) {
    destroy();
    width_ = width;
    height_ = height;
    samples_ = samples;
    colourFormat_ = colour;
    depthFormat_ = depth;
    // Only gfxFmtA8R8G8B8 gets stored alpha; any other colour format is kept as RGB.
    const GLenum colourInternal = colour == gfxFmtA8R8G8B8 ? GL_RGBA8 : GL_RGB8;
    gfxGL.GenFramebuffers(1, &fbo_);
    gfxGL.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gfxGL.GenRenderbuffers(1, &colour_);
    gfxGL.BindRenderbuffer(GL_RENDERBUFFER, colour_);
    // A sample count of 0 gives ordinary single-sampled storage, so one call serves both kinds of
    // frame.
    gfxGL.RenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), colourInternal,
                                         GLsizei(width), GLsizei(height));
    gfxGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    if (depth != gfxFmtUnknown) {
        gfxGL.GenRenderbuffers(1, &depth_);
        gfxGL.BindRenderbuffer(GL_RENDERBUFFER, depth_);
        gfxGL.RenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples),
                                             depth == gfxFmtD24S8 ? GL_DEPTH24_STENCIL8
                                                                  : GL_DEPTH_COMPONENT16,
                                             GLsizei(width), GLsizei(height));
        gfxGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachmentOf(depth), GL_RENDERBUFFER,
                                      depth_);
        depthAttached_ = true;
    }
    GLenum status = gfxGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // glReadPixels cannot read a multisampled framebuffer, so such a frame gets a second,
    // single-sampled one for readSource to resolve into. It has the same size and colour format
    // and needs no depth.
    if (status == GL_FRAMEBUFFER_COMPLETE && samples > 0) {
        gfxGL.GenFramebuffers(1, &resolveFbo_);
        gfxGL.BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        gfxGL.GenRenderbuffers(1, &resolveColour_);
        gfxGL.BindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
        gfxGL.RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, colourInternal, GLsizei(width),
                                             GLsizei(height));
        gfxGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      resolveColour_);
        status = gfxGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    gfxGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (why) {
            char text[128];
            std::snprintf(text, sizeof text, "the frame of %ux%u (%u samples) is incomplete (0x%x)",
                          width, height, samples, status);
            *why = text;
        }
        // Frees whatever was made before the check failed, including a complete main framebuffer
        // whose resolve partner was not.
        destroy();
        return false;
    }
    bind();
    return true;
}

void gfxGLFramebuffer::destroy() {
    if (fbo_)
        gfxGL.DeleteFramebuffers(1, &fbo_);
    if (resolveFbo_)
        gfxGL.DeleteFramebuffers(1, &resolveFbo_);
    for (GLuint* rb : {&colour_, &depth_, &resolveColour_})
        if (*rb)
            gfxGL.DeleteRenderbuffers(1, rb);
    // Zeroed names make a second destroy harmless, and a zero depth_ turns attachDepth into a
    // no-op.
    fbo_ = colour_ = depth_ = resolveFbo_ = resolveColour_ = 0;
    depthAttached_ = false;
}

// GL_FRAMEBUFFER sets both the read and the draw binding, which undoes the split bindings that
// readSource and read make.
void gfxGLFramebuffer::bind() const {
    gfxGL.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Only the attachment changes: the depth renderbuffer keeps its storage and contents while
// detached. Without a depth buffer, or when already in the wanted state, nothing is called and the
// binding stays as it was.
void gfxGLFramebuffer::attachDepth(bool on) {
    if (!depth_ || on == depthAttached_)
        return;
    bind();
    gfxGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachmentOf(depthFormat_), GL_RENDERBUFFER,
                                  on ? depth_ : 0);
    depthAttached_ = on;
}

// Returns the framebuffer whose pixels can be read: the frame itself, or the resolve copy brought
// up to date by a blit. The caller must still bind the result for reading, because the
// multisampled path ends with the frame bound.
GLuint gfxGLFramebuffer::readSource() {
    if (samples_ == 0)
        return fbo_;
    glDisable(GL_SCISSOR_TEST); // blits are scissored
    gfxGL.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gfxGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    gfxGL.BlitFramebuffer(0, 0, GLint(width_), GLint(height_), 0, 0, GLint(width_), GLint(height_),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Scissoring is switched on whatever it was before, so a caller that needs it off must disable
    // it after this call, as present does.
    glEnable(GL_SCISSOR_TEST);
    bind();
    return resolveFbo_;
}

// Rows are written to out pitch bytes apart, top row first. A format without an OpenGL equivalent
// leaves out untouched.
void gfxGLFramebuffer::read(const gfxRect& rect, gfxFormat format, uint8_t* out, uint32_t pitch) {
    gfxGLPixelFormat pf;
    const uint32_t bpp = gfxFormatBytes(format);
    if (!gfxGLPixelFormatOf(format, &pf) || bpp == 0)
        return;
    const GLuint source = readSource();
    gfxGL.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts row length in pixels: a pitch of 2560 bytes at 4 bytes per pixel gives 640.
    // The pitch must therefore be a whole multiple of the pixel size.
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / bpp));
    // With the upper-left origin, window row y is the frame's row y from the top.
    glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pf.format,
                 pf.type, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    bind();
}

// Draws into whichever framebuffer is bound, so the frame must be bound beforehand. An empty
// rectangle or an unsupported format returns before any state changes.
void gfxGLFramebuffer::write(const gfxRect& rect, gfxFormat format, const uint8_t* pixels,
                             uint32_t pitch) {
    gfxGLPixelFormat pf;
    const uint32_t bpp = gfxFormatBytes(format);
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!gfxGLPixelFormatOf(format, &pf) || bpp == 0 || w <= 0 || h <= 0)
        return;
    // A textured quad rather than a blit: blits cannot write into a multisampled frame. All
    // state it touches is saved and restored.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // The attribute stack saves the matrix mode but not the matrices, so both are pushed by hand.
    // With identity matrices the quad's corners are given directly in clip space.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Counting down leaves unit 0 active, the one the quad is textured from.
    for (GLint u = units - 1; u >= 0; --u) {
        gfxGL.ActiveTexture(GL_TEXTURE0 + u);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
    }
    // A bound sampler object would override the nearest filtering and edge clamping set on the
    // texture below.
    gfxGL.BindSampler(0, 0);
    for (GLenum cap :
         {GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_FOG, GL_LIGHTING, GL_CULL_FACE,
          GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_POLYGON_OFFSET_FILL, GL_DITHER, GL_COLOR_MATERIAL})
        glDisable(cap);
    for (GLint i = 0; i < 8; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, GLsizei(width_), GLsizei(height_));
    glDepthRange(0.0, 1.0);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / bpp));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, pf.format, pf.type, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The texel replaces the vertex colour, so the pixels arrive unmodulated.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    // Corners on whole pixels: every covered pixel centre samples one texel's centre.
    const float x0 = 2.0f * rect.left / width_ - 1.0f, x1 = 2.0f * rect.right / width_ - 1.0f;
    // Rows count downwards while clip space counts upwards. In a frame 480 high, top 120 gives 0.5
    // and bottom 360 gives -0.5.
    const float y0 = 1.0f - 2.0f * rect.top / height_, y1 = 1.0f - 2.0f * rect.bottom / height_;
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y1);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y1);
    glEnd();
    glDeleteTextures(1, &texture);

    // The matrices are popped before the attributes, since popping those restores the caller's
    // matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

// Copies the frame into the window's back buffer, which is dw by dh; the target rectangle is
// measured from the window's top. Swapping is left to the caller. The window stays bound for
// drawing, so bind must come before the next drawing into the frame.
void gfxGLFramebuffer::present(int32_t dw, int32_t dh, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) {
    // This comes first because resolving rebinds the frame and enables scissoring, which would
    // undo the settings below.
    const GLuint source = readSource();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gfxGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // The blit writes every pixel of its rectangle: the window is cleared only when the frame
    // leaves bars beside or above it (a software renderer pays for each pixel cleared).
    if (left > 0 || top > 0 || right < dw || bottom < dh) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    gfxGL.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
    // A 640x480 frame shown at 640x480 is copied exactly; at 1280x960 it is filtered. For the
    // flip, a window 600 high with top 60 and bottom 540 sends the frame's first row to y 540 and
    // its last to y 60.
    const bool scaled = right - left != int32_t(width_) || bottom - top != int32_t(height_);
    // The window's framebuffer has its origin at the bottom left: the frame's top row goes up.
    gfxGL.BlitFramebuffer(0, 0, GLint(width_), GLint(height_), left, dh - top, right, dh - bottom,
                          GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
}
