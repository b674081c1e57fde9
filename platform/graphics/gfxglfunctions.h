// The OpenGL entry points beyond version 1.1 that the stand-in calls, looked up once through SDL
// after the first context is made. Not for callers.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <string>

// Entry points of the compatibility profile that SDL's extension header leaves out.
using gfxPfnClientActiveTexture = void(APIENTRY*)(GLenum);
using gfxPfnMultiTexCoord2f = void(APIENTRY*)(GLenum, GLfloat, GLfloat);

struct gfxGLFunctions {
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    gfxPfnClientActiveTexture ClientActiveTexture = nullptr;
    gfxPfnMultiTexCoord2f MultiTexCoord2f = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
    PFNGLMAPBUFFERRANGEPROC MapBufferRange = nullptr;
    PFNGLUNMAPBUFFERPROC UnmapBuffer = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    PFNGLDRAWELEMENTSBASEVERTEXPROC DrawElementsBaseVertex = nullptr;
    PFNGLPROVOKINGVERTEXPROC ProvokingVertex = nullptr;
    PFNGLGENSAMPLERSPROC GenSamplers = nullptr;
    PFNGLDELETESAMPLERSPROC DeleteSamplers = nullptr;
    PFNGLBINDSAMPLERPROC BindSampler = nullptr;
    PFNGLSAMPLERPARAMETERIPROC SamplerParameteri = nullptr;
    PFNGLSAMPLERPARAMETERFPROC SamplerParameterf = nullptr;
    PFNGLCLIPCONTROLPROC ClipControl = nullptr;
    PFNGLFOGCOORDPOINTERPROC FogCoordPointer = nullptr;
    PFNGLSECONDARYCOLORPOINTERPROC SecondaryColorPointer = nullptr;
    PFNGLDEBUGMESSAGECALLBACKPROC DebugMessageCallback = nullptr; // may stay null
};

// The entry points; valid once gfxLoadGLFunctions succeeded.
extern gfxGLFunctions gfxGL;

// Looks the entry points up (once; a current context is needed). False with the names of the
// missing ones (and of missing extensions) in `missing`.
bool gfxLoadGLFunctions(std::string* missing);
