// The device's fixed-function state as the caller set it (render states, stage states, textures,
// transforms, viewport, material, lights, clip planes) and its translation into OpenGL state,
// done lazily before each draw for the groups that changed. Not for callers.
//
// Where the pipelines differ:
// - Pixel centres: the device's pixel (x, y) has its centre at (x, y), OpenGL's at +0.5. Every
//   draw is shifted by half a pixel less 1/256, in the projection for untransformed vertices and
//   in the conversion of transformed ones, so that edges on whole pixels never fall on a pixel
//   centre (where OpenGL's and the device's tie rules differ).
// - Depth range and handedness: the context uses an upper-left origin with depth 0..1 (clip
//   control), so the device's matrices, viewport (y down) and depth go to OpenGL as they are;
//   the frame's rows lie top row first; facing is judged on the screen as the device does.
// - Clip planes and lights are given in world space: they are handed to OpenGL while the
//   model-view matrix holds the view transform only, which OpenGL takes them through.
// - Two-texture blend by diffuse alpha: the texture combiner's interpolate with the primary
//   colour's alpha; stages without a texture sample a white texture so that they still combine.
// - Camera-space reflection coordinates: OpenGL's reflection-map generation, in an eye space
//   that is the device's camera space.
// - Colours: vertex colours are read as B, G, R, A bytes (BGRA arrays).
#pragma once

#include "gfxdevice.h"
#include "gfxglfunctions.h"

#include <map>
#include <string>

class gfxGLTexture;

// What a draw hands over besides the state.
struct gfxDrawSetup {
    bool transformed = false; // the vertices carry screen positions (no transform, no lighting)
    bool hasNormal = false;
    bool hasDiffuse = false;
    bool hasTexCoord = false;
    bool softwareLit = false; // lit on the CPU (gfxgllighting.h): OpenGL takes the colours
};

// How OpenGL is given a device light's fall-off: the spot cone's cut-off angle in degrees (180:
// no cone) and cosine power, and the constant, linear and quadratic attenuation.
struct gfxGLLightShape {
    float cutoff = 180.0f;
    float exponent = 0.0f;
    float attenuation[3] = {1.0f, 0.0f, 0.0f};
};
gfxGLLightShape gfxGLLightShapeOf(const gfxLight& light);

// The OpenGL limits a device works within.
struct gfxGLLimits {
    uint32_t textureUnits = 1;
    uint32_t lights = 8;
    uint32_t clipPlanes = 6;
};

class gfxGLState {
  public:
    struct LightSlot {
        gfxLight light;
        bool enabled = false;
    };

    // The caller's state. Writers mark what they changed with markDirty.
    uint32_t rs[gfxRenderStateEnd] = {};
    uint32_t tss[gfxMaxTextureStages][gfxTextureStageStateEnd] = {};
    gfxGLTexture* textures[gfxMaxTextureStages] = {};
    gfxMatrix world, view, projection;
    gfxViewport viewport;
    gfxMaterial material;
    std::map<uint32_t, LightSlot> lights;
    float clipPlanes[8][4] = {};

    enum : uint32_t {
        DirtyDepth = 1u << 0,
        DirtyBlend = 1u << 1,
        DirtyAlphaTest = 1u << 2,
        DirtyRaster = 1u << 3,
        DirtyFog = 1u << 4,
        DirtyLighting = 1u << 5,
        DirtyMaterial = 1u << 6,
        DirtyLights = 1u << 7,
        DirtyWorld = 1u << 8,
        DirtyView = 1u << 9,
        DirtyProjection = 1u << 10,
        DirtyViewport = 1u << 11,
        DirtyClipPlanes = 1u << 12,
        DirtyStages = 1u << 13,
        DirtyAll = (1u << 14) - 1,
    };

    // Start values of every state (gfxstates.h); all of OpenGL's state counts as unknown.
    void setDefaults(bool hasDepthBuffer, uint32_t targetWidth, uint32_t targetHeight,
                     const gfxGLLimits& limits);
    // The group a render state belongs to.
    static uint32_t groupOf(gfxRenderState state);
    void markDirty(uint32_t groups) { dirty_ |= groups; }
    // OpenGL's state was changed behind the translator's back.
    void forgetGL() {
        dirty_ = DirtyAll;
        pendingSpecs_ = DirtyView | DirtyLights | DirtyClipPlanes;
        known_ = false;
        for (UnitShadow& u : units_)
            u.known = false;
    }
    // Unit 0's texture or sampler binding was changed (uploads bind on unit 0).
    void textureUnitDisturbed() {
        dirty_ |= DirtyStages;
        units_[0].known = false;
    }

    void setTargetSize(uint32_t width, uint32_t height);
    // Whether a depth buffer is attached (depth tests need one).
    void setHasDepth(bool on) {
        hasDepth_ = on;
        dirty_ |= DirtyDepth;
    }
    uint32_t targetWidth() const { return targetWidth_; }
    uint32_t targetHeight() const { return targetHeight_; }

    // Brings OpenGL's state up to the caller's for a draw. white is the texture of stages that
    // have none; samplers the eight sampler objects of the stages.
    void apply(const gfxDrawSetup& setup, GLuint white, const GLuint samplers[]);

    // After apply: how many stages take part, and whether a stage reads the vertex's texture
    // coordinates (rather than generating them).
    uint32_t activeStages() const { return activeStages_; }
    bool stageReadsCoordinates(uint32_t stage) const;

    // The projection handed to OpenGL for untransformed vertices (shifted by the pixel offset).
    gfxMatrix shiftedProjection() const;

    // The lights that take part in lit draws: the first ones switched on, in index order, as
    // many as OpenGL has (at most 8). Answers how many.
    uint32_t activeLights(const gfxLight* out[8]) const;
    // The material colour a lit draw's vertex colours stand for: GL_AMBIENT_AND_DIFFUSE,
    // GL_DIFFUSE, GL_AMBIENT, GL_EMISSION, GL_SPECULAR, or 0 for none.
    GLenum trackedMaterial(const gfxDrawSetup& setup) const;

    // False, with the first state holding a value it does not know described in *problem.
    bool validate(std::string* problem) const;

    // The pixel offset of the device's pixel centres against OpenGL's.
    static constexpr float pixelShift = 0.5f - 1.0f / 256.0f;

  private:
    void applyDepth();
    void applyBlend();
    void applyAlphaTest();
    void applyRaster();
    void applyFog(bool transformed);
    void applyLighting(const gfxDrawSetup& setup);
    void applyMatrices(bool transformed);
    void applyViewport(bool transformed);
    void applyClipEnables(bool transformed);
    void applyStages(bool transformed, GLuint white, const GLuint samplers[]);
    static void setTexGen(uint32_t generation);
    void specifyLights();
    void specifyClipPlanes();

    uint32_t dirty_ = DirtyAll;
    bool known_ = false;
    bool hasDepth_ = false;
    gfxGLLimits limits_;
    uint32_t targetWidth_ = 0, targetHeight_ = 0;
    gfxDrawSetup last_;
    bool identityMatrices_ = false; // OpenGL holds identity matrices (transformed draws)
    uint32_t pendingSpecs_ = 0;     // lights or clip planes to give OpenGL at the next 3-D draw
    uint32_t activeStages_ = 0;
    // What each texture unit of OpenGL holds, so that unchanged values are not sent again.
    struct UnitShadow {
        bool known = false;
        bool enabled = false;
        uint32_t gen = 0;
        GLuint texture = 0, sampler = 0;
        GLint wrapS = 0, wrapT = 0, mag = 0, min = 0;
        float bias = 0;
        uint32_t combiner[7] = {};
    };
    UnitShadow units_[gfxMaxTextureStages];
    bool lastTransformed_ = false;
};
