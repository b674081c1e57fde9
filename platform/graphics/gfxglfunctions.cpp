// Looks up the OpenGL entry points the stand-in needs beyond version 1.1.
#include "gfxglfunctions.h"

// Fills one global table of OpenGL function pointers by asking SDL for them by name, then checks
// that the driver lists the extensions in the loop below. The names of whatever is absent gather
// in one string that decides the result: an empty string marks the table as loaded, and otherwise
// the load fails. A success is remembered, so later calls return at once, while a failure lets the
// next call search again. A context must be current before the first call, as SDL looks the
// functions up for that context.
gfxGLFunctions gfxGL;

namespace {

// A null result adds the name to missing, with a comma before it unless it is the first. Passing
// null for missing makes the entry point optional.
template <typename T> void lookUp(T& slot, const char* name, std::string* missing) {
    slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    if (!slot && missing) {
        *missing += missing->empty() ? "" : ", ";
        *missing += name;
    }
}

} // namespace

bool gfxLoadGLFunctions(std::string* missing) {
    static bool loaded = false;
    static std::string missingOnce;
    if (loaded)
        return true;
    std::string absent;
    lookUp(gfxGL.ActiveTexture, "glActiveTexture", &absent);
    lookUp(gfxGL.ClientActiveTexture, "glClientActiveTexture", &absent);
    lookUp(gfxGL.MultiTexCoord2f, "glMultiTexCoord2f", &absent);
    lookUp(gfxGL.BindBuffer, "glBindBuffer", &absent);
    lookUp(gfxGL.GenBuffers, "glGenBuffers", &absent);
    lookUp(gfxGL.DeleteBuffers, "glDeleteBuffers", &absent);
    lookUp(gfxGL.BufferData, "glBufferData", &absent);
    lookUp(gfxGL.BufferSubData, "glBufferSubData", &absent);
    lookUp(gfxGL.MapBufferRange, "glMapBufferRange", &absent);
    lookUp(gfxGL.UnmapBuffer, "glUnmapBuffer", &absent);
    lookUp(gfxGL.GenFramebuffers, "glGenFramebuffers", &absent);
    lookUp(gfxGL.DeleteFramebuffers, "glDeleteFramebuffers", &absent);
    lookUp(gfxGL.BindFramebuffer, "glBindFramebuffer", &absent);
    lookUp(gfxGL.FramebufferRenderbuffer, "glFramebufferRenderbuffer", &absent);
    lookUp(gfxGL.FramebufferTexture2D, "glFramebufferTexture2D", &absent);
    lookUp(gfxGL.CheckFramebufferStatus, "glCheckFramebufferStatus", &absent);
    lookUp(gfxGL.GenRenderbuffers, "glGenRenderbuffers", &absent);
    lookUp(gfxGL.DeleteRenderbuffers, "glDeleteRenderbuffers", &absent);
    lookUp(gfxGL.BindRenderbuffer, "glBindRenderbuffer", &absent);
    lookUp(gfxGL.RenderbufferStorageMultisample, "glRenderbufferStorageMultisample", &absent);
    lookUp(gfxGL.BlitFramebuffer, "glBlitFramebuffer", &absent);
    lookUp(gfxGL.DrawElementsBaseVertex, "glDrawElementsBaseVertex", &absent);
    lookUp(gfxGL.ProvokingVertex, "glProvokingVertex", &absent);
    lookUp(gfxGL.GenSamplers, "glGenSamplers", &absent);
    lookUp(gfxGL.DeleteSamplers, "glDeleteSamplers", &absent);
    lookUp(gfxGL.BindSampler, "glBindSampler", &absent);
    lookUp(gfxGL.SamplerParameteri, "glSamplerParameteri", &absent);
    lookUp(gfxGL.SamplerParameterf, "glSamplerParameterf", &absent);
    lookUp(gfxGL.ClipControl, "glClipControl", &absent);
    lookUp(gfxGL.FogCoordPointer, "glFogCoordPointer", &absent);
    lookUp(gfxGL.SecondaryColorPointer, "glSecondaryColorPointer", &absent);
    // Null keeps this one out of the list, so a driver without debug output still loads; test the
    // slot before calling it.
    lookUp(gfxGL.DebugMessageCallback, "glDebugMessageCallback", nullptr);
    // Entry points can exist without the driver doing what they stand for.
    for (const char* ext :
         {"GL_ARB_clip_control", "GL_ARB_vertex_array_bgra", "GL_ARB_texture_swizzle",
          "GL_ARB_sampler_objects", "GL_ARB_framebuffer_object"}) {
        // Extensions join the same list, so a driver that returns glClipControl without listing
        // GL_ARB_clip_control fails the load.
        if (!SDL_GL_ExtensionSupported(ext)) {
            absent += absent.empty() ? "" : ", ";
            absent += ext;
        }
    }
    if (!absent.empty()) {
        missingOnce = absent;
        if (missing)
            *missing = absent;
        return false;
    }
    // Reached only with nothing absent; after a failure the slots already found stay filled.
    loaded = true;
    return true;
}
