// Translation of the device's fixed-function state into OpenGL's, group by group, before draws.
#include "gfxglstate.h"
#include "gfxglresource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// An unknown value yields the caller's fallback instead of reaching OpenGL as a bad enum. The
// fallbacks passed by applyDepth and applyAlphaTest match what setDefaults stores, so a bad value
// behaves like the default one.
GLenum cmpOf(uint32_t v, GLenum fallback) {
    switch (v) {
    case gfxCmpNever:
        return GL_NEVER;
    case gfxCmpLess:
        return GL_LESS;
    case gfxCmpEqual:
        return GL_EQUAL;
    case gfxCmpLessEqual:
        return GL_LEQUAL;
    case gfxCmpGreater:
        return GL_GREATER;
    case gfxCmpNotEqual:
        return GL_NOTEQUAL;
    case gfxCmpGreaterEqual:
        return GL_GEQUAL;
    case gfxCmpAlways:
        return GL_ALWAYS;
    default:
        return fallback;
    }
}

// Serves both blend factors, so the caller picks the fallback: GL_ONE for the source and GL_ZERO
// for the destination, which together write the source colour unchanged.
GLenum blendOf(uint32_t v, GLenum fallback) {
    switch (v) {
    case gfxBlendZero:
        return GL_ZERO;
    case gfxBlendOne:
        return GL_ONE;
    case gfxBlendSrcColour:
        return GL_SRC_COLOR;
    case gfxBlendInvSrcColour:
        return GL_ONE_MINUS_SRC_COLOR;
    case gfxBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case gfxBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case gfxBlendDestAlpha:
        return GL_DST_ALPHA;
    case gfxBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case gfxBlendDestColour:
        return GL_DST_COLOR;
    case gfxBlendInvDestColour:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return fallback;
    }
}

// Clamp maps to GL_CLAMP_TO_EDGE because plain GL_CLAMP would mix the border colour into the edge
// texels under linear filtering. Values other than mirror and clamp repeat.
GLenum addressOf(uint32_t v) {
    switch (v) {
    case gfxTaddressMirror:
        return GL_MIRRORED_REPEAT;
    case gfxTaddressClamp:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

void enableIf(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// Unpacks alpha from the top byte, then red, green and blue, into OpenGL's r, g, b, a order. For
// example 0x80FF4000 gives 1.0, 0.251, 0.0 and 0.502. The alpha shift needs no mask, since an
// unsigned shift by 24 leaves just 8 bits.
void colourOf(uint32_t argb, float out[4]) {
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = (argb >> 24) / 255.0f;
}

void valueOf(const gfxColourValue& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

bool isBool(uint32_t v) {
    return v <= 1;
}
bool isCmp(uint32_t v) {
    return v >= gfxCmpNever && v <= gfxCmpAlways;
}
bool isBlend(uint32_t v) {
    return v >= gfxBlendZero && v <= gfxBlendInvDestColour;
}
bool isMcs(uint32_t v) {
    return v <= gfxMcsColour2;
}
bool isTop(uint32_t v) {
    return v >= gfxTopDisable && v <= gfxTopBlendFactorAlpha;
}
// The selector must lie in range, and no bits may be set besides the selector, complement and
// alpha replicate. The second test catches stray high bits that sourceOf would silently ignore.
bool isTa(uint32_t v) {
    const uint32_t s = v & gfxTaSelectMask;
    return s >= gfxTaTexture && s <= gfxTaFactor &&
           (v & ~(gfxTaSelectMask | gfxTaComplement | gfxTaAlphaReplicate)) == 0;
}

// One input of a combiner: where the value comes from, and whether its colour or its alpha is
// read, straight or inverted.
struct Source {
    GLenum source, operand;
};

// A stage argument as a combiner source; for the alpha combiner only alpha operands count.
Source sourceOf(uint32_t arg, bool alpha) {
    // Also the answer for the current colour and for unknown selectors. On unit 0 OpenGL defines
    // GL_PREVIOUS as the primary colour, so a first stage that reads the current colour gets the
    // vertex colour.
    GLenum source = GL_PREVIOUS;
    switch (arg & gfxTaSelectMask) {
    case gfxTaTexture:
        source = GL_TEXTURE;
        break;
    case gfxTaDiffuse:
        source = GL_PRIMARY_COLOR;
        break;
    case gfxTaFactor:
        source = GL_CONSTANT;
        break;
    default:
        break;
    }
    // Complement reads one minus the value, so a channel of 0.25 enters the combiner as 0.75.
    // Alpha replicate feeds the source's alpha to all the colour channels; the alpha combiner
    // accepts just the alpha operands, whatever the argument says.
    const bool complement = (arg & gfxTaComplement) != 0;
    GLenum operand;
    if (alpha || (arg & gfxTaAlphaReplicate))
        operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    return {source, operand};
}

// One combiner (colour or alpha) of the bound unit from a stage operation.
void setCombiner(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
    // The colour and alpha combiners of a unit are set through parallel sets of names. Choosing
    // them here lets one switch serve both, but the right texture unit must already be active,
    // since glTexEnv works on that one.
    const GLenum modeName = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum scaleName = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    const GLenum srcName[3] = {GLenum(alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB),
                               GLenum(alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB),
                               GLenum(alpha ? GL_SRC2_ALPHA : GL_SRC2_RGB)};
    const GLenum opName[3] = {GLenum(alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB),
                              GLenum(alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB),
                              GLenum(alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB)};
    const GLenum alphaOperand = GL_SRC_ALPHA;
    auto set = [&](int i, Source s) {
        glTexEnvi(GL_TEXTURE_ENV, srcName[i], GLint(s.source));
        glTexEnvi(GL_TEXTURE_ENV, opName[i], GLint(s.operand));
    };
    GLenum mode = GL_MODULATE;
    // Sent on each call, even at 1, because the scale stays in the unit: a stage that goes from
    // modulate 2x back to modulate would otherwise remain doubled.
    float scale = 1.0f;
    switch (op) {
    case gfxTopSelectArg1:
        mode = GL_REPLACE;
        set(0, sourceOf(arg1, alpha));
        break;
    case gfxTopSelectArg2:
        mode = GL_REPLACE;
        set(0, sourceOf(arg2, alpha));
        break;
    case gfxTopModulate2x:
        scale = 2.0f;
        [[fallthrough]];
    case gfxTopModulate:
        mode = GL_MODULATE;
        set(0, sourceOf(arg1, alpha));
        set(1, sourceOf(arg2, alpha));
        break;
    case gfxTopAdd:
    case gfxTopSubtract:
        // The order of the arguments matters for subtraction: GL_SUBTRACT takes source 1 from
        // source 0, so arg1 - arg2 needs arg1 in slot 0.
        mode = op == gfxTopAdd ? GL_ADD : GL_SUBTRACT;
        set(0, sourceOf(arg1, alpha));
        set(1, sourceOf(arg2, alpha));
        break;
    case gfxTopBlendDiffuseAlpha:
    case gfxTopBlendTextureAlpha:
    case gfxTopBlendCurrentAlpha:
    case gfxTopBlendFactorAlpha: {
        // GL_INTERPOLATE computes source0 * f + source1 * (1 - f), with f from slot 2. With arg1 =
        // 0.8, arg2 = 0.2 and an alpha of 0.25 the result is 0.2 + 0.15 = 0.35. Slot 2 reads alpha
        // even in the colour combiner, as each of these operations blends by an alpha.
        mode = GL_INTERPOLATE;
        set(0, sourceOf(arg1, alpha));
        set(1, sourceOf(arg2, alpha));
        const GLenum by = op == gfxTopBlendDiffuseAlpha   ? GL_PRIMARY_COLOR
                          : op == gfxTopBlendTextureAlpha ? GL_TEXTURE
                          : op == gfxTopBlendFactorAlpha  ? GL_CONSTANT
                                                          : GL_PREVIOUS;
        set(2, {by, alphaOperand});
        break;
    }
    default: // disabled alpha (or a value not known): hand on what came before
        mode = GL_REPLACE;
        set(0, {GL_PREVIOUS, alpha ? alphaOperand : GLenum(GL_SRC_COLOR)});
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, modeName, GLint(mode));
    glTexEnvf(GL_TEXTURE_ENV, scaleName, scale);
}

} // namespace

// Puts the whole state block back to its starting values and then calls forgetGL, so that later
// draws do not rely on what was sent before. It makes no OpenGL call of its own in this body; the
// values go out through apply.
void gfxGLState::setDefaults(bool hasDepthBuffer, uint32_t targetWidth, uint32_t targetHeight,
                             const gfxGLLimits& limits) {
    hasDepth_ = hasDepthBuffer;
    limits_ = limits;
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    // States not named below start at 0, so blending, alpha test, fog, dithering, depth bias and
    // the clip plane bits begin switched off.
    std::fill(std::begin(rs), std::end(rs), 0u);
    rs[gfxRsZEnable] = hasDepthBuffer ? 1 : 0;
    rs[gfxRsZWriteEnable] = 1;
    rs[gfxRsZFunc] = gfxCmpLessEqual;
    rs[gfxRsFillMode] = gfxFillSolid;
    rs[gfxRsShadeMode] = gfxShadeGouraud;
    rs[gfxRsCullMode] = gfxCullCounterClockwise;
    rs[gfxRsSrcBlend] = gfxBlendOne;
    rs[gfxRsDestBlend] = gfxBlendZero;
    rs[gfxRsAlphaFunc] = gfxCmpAlways;
    rs[gfxRsLighting] = 1;
    rs[gfxRsColourVertex] = 1;
    rs[gfxRsLocalViewer] = 1;
    rs[gfxRsDiffuseMaterialSource] = gfxMcsColour1;
    rs[gfxRsSpecularMaterialSource] = gfxMcsColour2;
    rs[gfxRsAmbientMaterialSource] = gfxMcsMaterial;
    rs[gfxRsEmissiveMaterialSource] = gfxMcsMaterial;
    rs[gfxRsFogTableMode] = gfxFogNone;
    // The state array holds 32-bit words, so float states are stored as their bit patterns.
    // Readers must go through gfxBitsFloat; a plain integer 1 here would be read as a tiny
    // denormal, not 1.0.
    rs[gfxRsFogStart] = gfxFloatBits(0.0f);
    rs[gfxRsFogEnd] = gfxFloatBits(1.0f);
    rs[gfxRsFogDensity] = gfxFloatBits(1.0f);
    rs[gfxRsClipping] = 1;
    rs[gfxRsTextureFactor] = 0xFFFFFFFFu;
    rs[gfxRsMultisampleAntialias] = 1;
    rs[gfxRsColourWriteEnable] = 0xF;
    rs[gfxRsPointSize] = gfxFloatBits(1.0f);
    for (uint32_t s = 0; s < gfxMaxTextureStages; ++s) {
        uint32_t* t = tss[s];
        std::fill(t, t + gfxTextureStageStateEnd, 0u);
        // Stage 0 multiplies texture by current colour and the later stages are disabled, so
        // applyStages counts exactly one active unit. With no texture set, that unit multiplies by
        // the white texture.
        t[gfxTssColourOp] = s == 0 ? gfxTopModulate : gfxTopDisable;
        t[gfxTssColourArg1] = gfxTaTexture;
        t[gfxTssColourArg2] = gfxTaCurrent;
        t[gfxTssAlphaOp] = s == 0 ? gfxTopSelectArg1 : gfxTopDisable;
        t[gfxTssAlphaArg1] = gfxTaTexture;
        t[gfxTssAlphaArg2] = gfxTaCurrent;
        t[gfxTssTexCoordIndex] = s;
        t[gfxTssTextureTransformFlags] = gfxTtffDisable;
        t[gfxTssAddressU] = gfxTaddressWrap;
        t[gfxTssAddressV] = gfxTaddressWrap;
        t[gfxTssMagFilter] = gfxTexfPoint;
        t[gfxTssMinFilter] = gfxTexfPoint;
        t[gfxTssMipFilter] = gfxTexfNone;
        t[gfxTssMipMapLodBias] = gfxFloatBits(0.0f);
        textures[s] = nullptr;
    }
    world = view = projection = gfxMatrix{};
    viewport = gfxViewport{0, 0, targetWidth, targetHeight, 0.0f, 1.0f};
    material = gfxMaterial{};
    material.diffuse = {1, 1, 1, 1};
    lights.clear();
    for (auto& plane : clipPlanes)
        std::fill(plane, plane + 4, 0.0f);
    forgetGL();
}

// Names the dirty bit whose apply method reads the given state. A state mapped to the wrong group
// would be stored but not sent until something else marked the right group, so a new state needs a
// case here unless applyRaster is its reader.
uint32_t gfxGLState::groupOf(gfxRenderState state) {
    switch (state) {
    case gfxRsZEnable:
    case gfxRsZWriteEnable:
    case gfxRsZFunc:
        return DirtyDepth;
    case gfxRsAlphaBlendEnable:
    case gfxRsSrcBlend:
    case gfxRsDestBlend:
        return DirtyBlend;
    case gfxRsAlphaTestEnable:
    case gfxRsAlphaRef:
    case gfxRsAlphaFunc:
        return DirtyAlphaTest;
    case gfxRsFogEnable:
    case gfxRsFogColour:
    case gfxRsFogTableMode:
    case gfxRsFogStart:
    case gfxRsFogEnd:
    case gfxRsFogDensity:
        return DirtyFog;
    case gfxRsLighting:
    case gfxRsAmbient:
    case gfxRsSpecularEnable:
    case gfxRsColourVertex:
    case gfxRsLocalViewer:
    case gfxRsNormalizeNormals:
    case gfxRsDiffuseMaterialSource:
    case gfxRsSpecularMaterialSource:
    case gfxRsAmbientMaterialSource:
    case gfxRsEmissiveMaterialSource:
        return DirtyLighting;
    case gfxRsClipping:
    case gfxRsClipPlaneEnable:
        return DirtyClipPlanes;
    // The factor is the constant colour of the combiners, kept by OpenGL in each texture unit, so
    // a change has to go through applyStages.
    case gfxRsTextureFactor:
        return DirtyStages;
    default:
        return DirtyRaster;
    }
}

// Marks the viewport because transformed draws use the full target size as theirs. The stored
// viewport rectangle is left alone.
void gfxGLState::setTargetSize(uint32_t width, uint32_t height) {
    targetWidth_ = width;
    targetHeight_ = height;
    dirty_ |= DirtyViewport | DirtyProjection;
}

// Brings OpenGL in line with the stored state for one draw of the given vertex kind. Only groups
// marked dirty are sent, so a draw that repeats the last setup with nothing changed returns early.
// The samplers array needs an entry for each active stage; white stands in for stages without a
// texture.
void gfxGLState::apply(const gfxDrawSetup& s, GLuint white, const GLuint samplers[]) {
    // Settings that no dirty group covers are made once, when the state of OpenGL is not known.
    // The scissor test stays on from here, and applyViewport supplies its rectangle.
    if (!known_) {
        glEnable(GL_SCISSOR_TEST);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        identityMatrices_ = false;
    }
    // These groups depend on the vertex kind as well as on stored state: fog source, lighting,
    // matrices, viewport, clip planes and texture generation change between transformed and
    // untransformed vertices. A switch must resend them even if no state was set in between.
    if (!known_ || s.transformed != last_.transformed || s.hasNormal != last_.hasNormal ||
        s.hasDiffuse != last_.hasDiffuse || s.hasTexCoord != last_.hasTexCoord ||
        s.softwareLit != last_.softwareLit)
        dirty_ |= DirtyFog | DirtyLighting | DirtyWorld | DirtyProjection | DirtyViewport |
                  DirtyClipPlanes | DirtyStages;
    last_ = s;
    known_ = true;
    if (!dirty_)
        return;
    // The bits are copied and cleared first; the apply methods below work from the copy.
    const uint32_t d = dirty_;
    dirty_ = 0;
    if (d & DirtyDepth)
        applyDepth();
    if (d & DirtyBlend)
        applyBlend();
    if (d & DirtyAlphaTest)
        applyAlphaTest();
    if (d & DirtyRaster)
        applyRaster();
    if (d & DirtyFog)
        applyFog(s.transformed);
    if (d & (DirtyLighting | DirtyMaterial))
        applyLighting(s);
    // The viewport bit belongs in this test because shiftedProjection divides by the viewport's
    // size, so a resize changes the projection too.
    if (d & (DirtyWorld | DirtyView | DirtyProjection | DirtyLights | DirtyClipPlanes |
             DirtyViewport)) {
        // Lights and planes can be specified only with the view matrix loaded, which a transformed
        // draw does not do. Their bits are gathered here across draws so that a light changed
        // before a transformed draw still reaches OpenGL at the next untransformed one.
        pendingSpecs_ |= d & (DirtyView | DirtyLights | DirtyClipPlanes);
        applyMatrices(s.transformed);
    }
    if (d & DirtyViewport)
        applyViewport(s.transformed);
    if (d & DirtyClipPlanes)
        applyClipEnables(s.transformed);
    if (d & DirtyStages)
        applyStages(s.transformed, white, samplers);
}

void gfxGLState::applyDepth() {
    // Without a depth buffer the test stays off whatever the render state asks for. OpenGL also
    // writes no depth while the test is off, so the mask below matters only when it is on.
    enableIf(GL_DEPTH_TEST, hasDepth_ && rs[gfxRsZEnable] != 0);
    glDepthFunc(cmpOf(rs[gfxRsZFunc], GL_LEQUAL));
    glDepthMask(rs[gfxRsZWriteEnable] ? GL_TRUE : GL_FALSE);
}

void gfxGLState::applyBlend() {
    enableIf(GL_BLEND, rs[gfxRsAlphaBlendEnable] != 0);
    glBlendFunc(blendOf(rs[gfxRsSrcBlend], GL_ONE), blendOf(rs[gfxRsDestBlend], GL_ZERO));
}

void gfxGLState::applyAlphaTest() {
    enableIf(GL_ALPHA_TEST, rs[gfxRsAlphaTestEnable] != 0);
    // Only the low byte of the reference counts. Dividing by 255 matches how 8-bit alpha is
    // normalised: 0x80 becomes 0.502, the same as a stored alpha of 128, so equal comparisons line
    // up.
    glAlphaFunc(cmpOf(rs[gfxRsAlphaFunc], GL_ALWAYS), (rs[gfxRsAlphaRef] & 0xFF) / 255.0f);
}

void gfxGLState::applyRaster() {
    switch (rs[gfxRsFillMode]) {
    case gfxFillPoint:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case gfxFillWireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
    glShadeModel(rs[gfxRsShadeMode] == gfxShadeFlat ? GL_FLAT : GL_SMOOTH);
    // With the upper-left origin OpenGL judges winding as it appears on the screen.
    switch (rs[gfxRsCullMode]) {
    // Culling clockwise faces means declaring counter-clockwise as the front and removing the
    // back; the other case is the mirror of it. GL_BACK stays the culled side in both, and only
    // the front winding changes.
    case gfxCullClockwise:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        break;
    case gfxCullCounterClockwise:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    enableIf(GL_DITHER, rs[gfxRsDitherEnable] != 0);
    // The bias pulls geometry towards the viewer by that many of OpenGL's smallest depth steps: 3
    // gives an offset of -3 units, with no slope term. Values above 16 count as 16. All three
    // offset switches are set because the fill mode may turn triangles into lines or points.
    const uint32_t bias = std::min<uint32_t>(rs[gfxRsZBias], 16);
    enableIf(GL_POLYGON_OFFSET_FILL, bias != 0);
    enableIf(GL_POLYGON_OFFSET_LINE, bias != 0);
    enableIf(GL_POLYGON_OFFSET_POINT, bias != 0);
    glPolygonOffset(0.0f, -float(bias));
    // Bits 0 to 3 stand for red, green, blue and alpha, so 0xF writes everything and 0x7 leaves
    // the stored alpha untouched.
    const uint32_t mask = rs[gfxRsColourWriteEnable];
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE,
                mask & 4 ? GL_TRUE : GL_FALSE, mask & 8 ? GL_TRUE : GL_FALSE);
    const float size = gfxBitsFloat(rs[gfxRsPointSize]);
    // The finite test comes first because std::clamp hands a NaN straight through. A NaN or an
    // infinity gives size 1; other values are held between 1 and 64.
    glPointSize(std::isfinite(size) ? std::clamp(size, 1.0f, 64.0f) : 1.0f);
    enableIf(GL_MULTISAMPLE, rs[gfxRsMultisampleAntialias] != 0);
}

void gfxGLState::applyFog(bool transformed) {
    const uint32_t mode = rs[gfxRsFogTableMode];
    // Fog needs both the enable state and a known table mode, so enabling it with mode none leaves
    // it off. The parameters are then not sent; turning fog on later marks this group again, and
    // they go out at that point.
    const bool on = rs[gfxRsFogEnable] != 0 &&
                    (mode == gfxFogExp || mode == gfxFogExp2 || mode == gfxFogLinear);
    enableIf(GL_FOG, on);
    if (!on)
        return;
    glFogi(GL_FOG_MODE, mode == gfxFogExp ? GL_EXP : mode == gfxFogExp2 ? GL_EXP2 : GL_LINEAR);
    glFogf(GL_FOG_START, gfxBitsFloat(rs[gfxRsFogStart]));
    glFogf(GL_FOG_END, gfxBitsFloat(rs[gfxRsFogEnd]));
    glFogf(GL_FOG_DENSITY, gfxBitsFloat(rs[gfxRsFogDensity]));
    float colour[4];
    colourOf(rs[gfxRsFogColour], colour);
    glFogfv(GL_FOG_COLOR, colour);
    // Fog goes by eye distance: OpenGL's fragment depth is |camera z|; transformed vertices
    // hand their w (1 / rhw) over as the fog coordinate.
    glFogi(GL_FOG_COORD_SRC, transformed ? GL_FOG_COORD : GL_FRAGMENT_DEPTH);
}

void gfxGLState::applyLighting(const gfxDrawSetup& s) {
    // OpenGL lights only untransformed vertices that were not already lit on the CPU. For the rest
    // the vertex colour passes through as it is.
    const bool lit = rs[gfxRsLighting] != 0 && !s.transformed && !s.softwareLit;
    enableIf(GL_LIGHTING, lit);
    // Colours lit on the CPU bring their specular part as the secondary colour.
    enableIf(GL_COLOR_SUM, s.softwareLit && rs[gfxRsSpecularEnable] != 0);
    enableIf(GL_NORMALIZE, rs[gfxRsNormalizeNormals] != 0);
    float c[4];
    colourOf(rs[gfxRsAmbient], c);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[gfxRsLocalViewer] ? 1 : 0);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                  rs[gfxRsSpecularEnable] ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);

    // The material first, with colour tracking off: OpenGL keeps the last tracked colour in the
    // material when tracking stops.
    glDisable(GL_COLOR_MATERIAL);
    valueOf(material.diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    valueOf(material.ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    // With specular off the material gets a default colour value in place of its own, alongside
    // the single-colour mode chosen above.
    gfxColourValue specular = rs[gfxRsSpecularEnable] ? material.specular : gfxColourValue{};
    valueOf(specular, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
    valueOf(material.emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    // OpenGL rejects a shininess outside 0 to 128 and keeps the old one, so the power is clamped;
    // a value that is not finite becomes 0 before the clamp.
    const float power = std::isfinite(material.power) ? material.power : 0.0f;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(power, 0.0f, 128.0f));

    if (!lit)
        return;
    if (const GLenum mode = trackedMaterial(s)) {
        // The tracked property is chosen before tracking is enabled. Enabling copies the current
        // colour into that property at once, so the reverse order could overwrite whichever one
        // was tracked last.
        glColorMaterial(GL_FRONT_AND_BACK, mode);
        glEnable(GL_COLOR_MATERIAL);
    }
}

// Returns the material property that follows the vertex colour, or 0 for none. The tests run in
// order of precedence: if diffuse and emissive both name colour 1, diffuse is tracked and emissive
// keeps the material's value. Specular comes last and counts only while specular is enabled.
GLenum gfxGLState::trackedMaterial(const gfxDrawSetup& s) const {
    // Vertex colours stand for the material colours whose source is colour 1; OpenGL tracks
    // one property (or ambient and diffuse together).
    if (!rs[gfxRsLighting] || s.transformed || !rs[gfxRsColourVertex] || !s.hasDiffuse)
        return 0;
    const bool diffuse = rs[gfxRsDiffuseMaterialSource] == gfxMcsColour1;
    const bool ambient = rs[gfxRsAmbientMaterialSource] == gfxMcsColour1;
    if (diffuse && ambient)
        return GL_AMBIENT_AND_DIFFUSE;
    if (diffuse)
        return GL_DIFFUSE;
    if (ambient)
        return GL_AMBIENT;
    if (rs[gfxRsEmissiveMaterialSource] == gfxMcsColour1)
        return GL_EMISSION;
    if (rs[gfxRsSpecularMaterialSource] == gfxMcsColour1 && rs[gfxRsSpecularEnable])
        return GL_SPECULAR;
    return 0;
}

// Fills out with the enabled lights, up to the smaller of 8 and the OpenGL limit, and returns how
// many; further lights are left out. The pointers refer into the lights container, so they hold
// only until that entry is removed.
uint32_t gfxGLState::activeLights(const gfxLight* out[8]) const {
    uint32_t n = 0;
    for (const auto& [index, slot] : lights)
        if (slot.enabled && n < limits_.lights && n < 8)
            out[n++] = &slot.light;
    return n;
}

// Turns a light's range and cone settings into OpenGL's terms. Directional lights keep the default
// shape, and point lights return once their attenuation is settled; only spots go on to the cone.
gfxGLLightShape gfxGLLightShapeOf(const gfxLight& l) {
    gfxGLLightShape shape;
    if (l.type == gfxLightDirectional)
        return shape;
    // A light without attenuation is not attenuated.
    if (l.attenuation0 != 0 || l.attenuation1 != 0 || l.attenuation2 != 0) {
        shape.attenuation[0] = l.attenuation0;
        shape.attenuation[1] = l.attenuation1;
        shape.attenuation[2] = l.attenuation2;
    }
    if (l.type != gfxLightSpot)
        return shape;
    // OpenGL has a cut-off and a cosine power where the device ramps from theta to phi: the
    // cone is cut at phi, and the power leaves a tenth of the light at its edge.
    const double halfOuter = std::clamp<double>(l.phi, 0.0, 2 * M_PI) / 2;
    const double degrees = halfOuter * 180.0 / M_PI;
    // OpenGL accepts a cut-off of 0 to 90 degrees, or 180 for no cone, so a half angle of 90 or
    // more leaves the default cut-off and exponent.
    if (degrees >= 90.0)
        return shape;
    const double cosEdge = std::cos(halfOuter);
    // Solves cos(half)^n = 0.1 for n. A 90 degree cone has a half angle of 45, so n = ln 0.1 / ln
    // 0.7071, about 6.64. Near zero angle the cosine's logarithm approaches 0, so the division is
    // skipped and 128 used; the floor of 1e-3 keeps the logarithm finite near 90 degrees.
    const double exponent =
        cosEdge < 0.9999 ? std::log(0.1) / std::log(std::max(cosEdge, 1e-3)) : 128.0;
    shape.cutoff = float(degrees);
    // OpenGL's limit for the exponent is 128. Cones narrower than about 21.7 degrees in full hit
    // it, so their edge keeps more than a tenth of the light.
    shape.exponent = float(std::clamp(exponent, 0.0, 128.0));
    return shape;
}

// Returns the projection with the picture moved by pixelShift pixels. Clip space spans 2 units
// across the viewport, so a pixel is 2 / width of it. A zero width or height counts as 1 to avoid
// dividing by zero.
gfxMatrix gfxGLState::shiftedProjection() const {
    gfxMatrix p = projection;
    const float w = viewport.width ? float(viewport.width) : 1.0f;
    const float h = viewport.height ? float(viewport.height) : 1.0f;
    const float a = 2.0f * pixelShift / w, b = -2.0f * pixelShift / h;
    // Adding a multiple of the w column to x and y makes the offset survive the perspective
    // divide: x' = x + a * w becomes x / w + a, the same shift at every depth. The y term is
    // negative because clip-space y points up.
    for (int r = 0; r < 4; ++r) {
        p.m[r][0] += a * p.m[r][3];
        p.m[r][1] += b * p.m[r][3];
    }
    return p;
}

void gfxGLState::applyMatrices(bool transformed) {
    if (transformed) {
        // A run of transformed draws loads the identity matrices once; the flag is cleared when an
        // untransformed draw loads real ones, or when OpenGL's state is not known.
        if (!identityMatrices_) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            identityMatrices_ = true;
        }
        return; // lights and planes wait for the next untransformed draw (pendingSpecs_)
    }
    // Row-vector matrices laid out row by row are OpenGL's column-vector matrices laid out
    // column by column: they load as they are, and view then world gives world * view.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&view.m[0][0]);
    // A changed view forces both lights and planes to be given again, since OpenGL stored them in
    // eye space under the old view. This must happen before the world matrix is multiplied in, or
    // they would move with each object.
    if (pendingSpecs_ & (DirtyView | DirtyLights))
        specifyLights();
    if (pendingSpecs_ & (DirtyView | DirtyClipPlanes))
        specifyClipPlanes();
    pendingSpecs_ = 0;
    glMultMatrixf(&world.m[0][0]);
    const gfxMatrix p = shiftedProjection();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&p.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    identityMatrices_ = false;
}

void gfxGLState::specifyLights() {
    // Called with the view matrix alone on the model-view stack: OpenGL keeps positions and
    // directions in eye space, taking the world-space values through it.
    const gfxLight* on[8];
    const uint32_t count = activeLights(on);
    // Walks all of OpenGL's lights, not just the active ones, so that lights switched on by an
    // earlier draw are turned off when fewer are active now.
    for (uint32_t i = 0; i < limits_.lights; ++i) {
        const GLenum id = GL_LIGHT0 + i;
        if (i >= count) {
            glDisable(id);
            continue;
        }
        const gfxLight& l = *on[i];
        float c[4];
        valueOf(l.diffuse, c);
        glLightfv(id, GL_DIFFUSE, c);
        valueOf(l.specular, c);
        glLightfv(id, GL_SPECULAR, c);
        valueOf(l.ambient, c);
        glLightfv(id, GL_AMBIENT, c);
        if (l.type == gfxLightDirectional) {
            // OpenGL wants the direction towards the light, opposite to the way the light travels,
            // so it is negated. The w of 0 marks it as a direction, which the view's translation
            // does not move.
            const float towards[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
            glLightfv(id, GL_POSITION, towards);
        } else {
            const float position[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
            glLightfv(id, GL_POSITION, position);
        }
        if (l.type == gfxLightSpot) {
            const float direction[3] = {l.direction.x, l.direction.y, l.direction.z};
            glLightfv(id, GL_SPOT_DIRECTION, direction);
        }
        const gfxGLLightShape shape = gfxGLLightShapeOf(l);
        glLightf(id, GL_SPOT_CUTOFF, shape.cutoff);
        glLightf(id, GL_SPOT_EXPONENT, shape.exponent);
        glLightf(id, GL_CONSTANT_ATTENUATION, shape.attenuation[0]);
        glLightf(id, GL_LINEAR_ATTENUATION, shape.attenuation[1]);
        glLightf(id, GL_QUADRATIC_ATTENUATION, shape.attenuation[2]);
        glEnable(id);
    }
}

// OpenGL takes each plane through the inverse of the current model-view matrix, here the view
// alone, so planes are given in world space. It keeps the side where ax + by + cz + d >= 0: a
// plane of (0, 1, 0, -2) keeps points with y of 2 or more.
void gfxGLState::specifyClipPlanes() {
    for (uint32_t i = 0; i < limits_.clipPlanes && i < 8; ++i) {
        const double plane[4] = {clipPlanes[i][0], clipPlanes[i][1], clipPlanes[i][2],
                                 clipPlanes[i][3]};
        glClipPlane(GL_CLIP_PLANE0 + i, plane);
    }
}

// Transformed vertices are already placed on the target, so they map over all of it with the full
// depth range. The viewport rectangle still bounds them through the scissor, which is the same in
// both cases.
void gfxGLState::applyViewport(bool transformed) {
    if (transformed) {
        glViewport(0, 0, GLsizei(targetWidth_), GLsizei(targetHeight_));
        glDepthRange(0.0, 1.0);
    } else {
        glViewport(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width),
                   GLsizei(viewport.height));
        glDepthRange(viewport.minZ, viewport.maxZ);
    }
    glScissor(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width),
              GLsizei(viewport.height));
}

// Bit i of the enable state switches plane i, so 0x5 turns on planes 0 and 2. Planes are off for
// transformed vertices, which have no world position to test, and when clipping itself is
// disabled.
void gfxGLState::applyClipEnables(bool transformed) {
    const bool on = !transformed && rs[gfxRsClipping] != 0;
    for (uint32_t i = 0; i < limits_.clipPlanes && i < 8; ++i)
        enableIf(GL_CLIP_PLANE0 + i, on && ((rs[gfxRsClipPlaneEnable] >> i) & 1));
}

// Tells whether a stage takes texture coordinates from the vertices instead of generating them. It
// answers from what the last applyStages call recorded, so apply must have run for the draw in
// question. Transformed vertices count as reading them because generation is off for those.
bool gfxGLState::stageReadsCoordinates(uint32_t stage) const {
    if (stage >= activeStages_)
        return false;
    return lastTransformed_ ||
           (tss[stage][gfxTssTexCoordIndex] & gfxTciGenerationMask) == gfxTciPassThru;
}

void gfxGLState::applyStages(bool transformed, GLuint white, const GLuint samplers[]) {
    const uint32_t units = std::min<uint32_t>(limits_.textureUnits, gfxMaxTextureStages);
    // Active stages run from 0 up to the first disabled one. If stage 1 is disabled, stage 2 stays
    // off even when its own operation is set.
    uint32_t n = 0;
    while (n < units && tss[n][gfxTssColourOp] != gfxTopDisable)
        ++n;
    activeStages_ = n;
    lastTransformed_ = transformed;
    // Only what differs from what OpenGL holds is sent: changing sampler or texture state of a
    // unit makes the rasteriser finish the frame so far, which costs a whole frame's work.
    for (uint32_t unit = 0; unit < units; ++unit) {
        UnitShadow& g = units_[unit];
        bool selected = false;
        // Switches the active unit at most once per unit, and only when a call that depends on it
        // is about to be made. Any new glTexEnv, glBindTexture or texture generation call in this
        // loop must come after it.
        auto select = [&] {
            if (!selected)
                gfxGL.ActiveTexture(GL_TEXTURE0 + unit);
            selected = true;
        };
        const bool on = unit < n;
        if (!g.known || g.enabled != on) {
            select();
            if (on)
                glEnable(GL_TEXTURE_2D);
            else
                glDisable(GL_TEXTURE_2D);
            g.enabled = on;
        }
        // Generation applies to an active unit with untransformed vertices and a known mode;
        // otherwise the mode is 0, which setTexGen takes as off.
        const bool wantGen =
            on && !transformed && (tss[unit][gfxTssTexCoordIndex] & gfxTciGenerationMask) != 0 &&
            (tss[unit][gfxTssTexCoordIndex] & gfxTciGenerationMask) <= gfxTciCameraSpaceReflection;
        const uint32_t gen = wantGen ? tss[unit][gfxTssTexCoordIndex] & gfxTciGenerationMask : 0;
        if (!g.known || g.gen != gen) {
            select();
            setTexGen(gen);
            g.gen = gen;
        }
        if (!on) {
            g.known = true;
            continue;
        }
        const uint32_t* t = tss[unit];
        const GLuint texture = textures[unit] ? textures[unit]->glId() : white;
        if (!g.known || g.texture != texture) {
            select();
            glBindTexture(GL_TEXTURE_2D, texture);
            g.texture = texture;
        }
        const GLuint sampler = samplers[unit];
        // Sampler calls name their unit or sampler object directly, so no unit needs selecting.
        // While a sampler is bound, its filter and wrap settings replace those of the texture.
        if (!g.known || g.sampler != sampler) {
            gfxGL.BindSampler(unit, sampler);
            g.sampler = sampler;
        }
        const GLint wrapS = GLint(addressOf(t[gfxTssAddressU]));
        const GLint wrapT = GLint(addressOf(t[gfxTssAddressV]));
        const GLint mag = t[gfxTssMagFilter] == gfxTexfLinear ? GL_LINEAR : GL_NEAREST;
        const bool minLinear = t[gfxTssMinFilter] == gfxTexfLinear;
        // The minification filter joins two states: how texels are read within a level and how
        // levels are chosen. Linear with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST; with
        // no mip filter only the base level is read.
        GLint min = minLinear ? GL_LINEAR : GL_NEAREST;
        if (t[gfxTssMipFilter] == gfxTexfPoint)
            min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (t[gfxTssMipFilter] == gfxTexfLinear)
            min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        const float b = gfxBitsFloat(t[gfxTssMipMapLodBias]);
        const float bias = std::isfinite(b) ? b : 0.0f;
        if (!g.known || g.wrapS != wrapS)
            gfxGL.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, g.wrapS = wrapS);
        if (!g.known || g.wrapT != wrapT)
            gfxGL.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, g.wrapT = wrapT);
        if (!g.known || g.mag != mag)
            gfxGL.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, g.mag = mag);
        if (!g.known || g.min != min)
            gfxGL.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, g.min = min);
        if (!g.known || g.bias != bias)
            gfxGL.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, g.bias = bias);

        // The key for the whole combiner setup. It must hold every value that setCombiner and the
        // constant colour depend on, or a change in one left out would go unnoticed. Being plain
        // 32-bit words with no padding, it can be compared byte by byte.
        const uint32_t combiner[7] = {
            t[gfxTssColourOp],  t[gfxTssColourArg1], t[gfxTssColourArg2],   t[gfxTssAlphaOp],
            t[gfxTssAlphaArg1], t[gfxTssAlphaArg2],  rs[gfxRsTextureFactor]};
        if (!g.known || std::memcmp(g.combiner, combiner, sizeof combiner) != 0) {
            select();
            float factor[4];
            colourOf(rs[gfxRsTextureFactor], factor);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
            setCombiner(false, t[gfxTssColourOp], t[gfxTssColourArg1], t[gfxTssColourArg2]);
            setCombiner(true, t[gfxTssAlphaOp], t[gfxTssAlphaArg1], t[gfxTssAlphaArg2]);
            std::memcpy(g.combiner, combiner, sizeof combiner);
        }
        g.known = true;
    }
    // Unit 0 is left active however many units were touched, so code that binds a texture
    // afterwards does not depend on which stages changed.
    gfxGL.ActiveTexture(GL_TEXTURE0);
}

// Sets coordinate generation on the active texture unit, so the caller must have selected it. A
// mode of 0 turns generation off; modes other than normal and position are treated as reflection.
void gfxGLState::setTexGen(uint32_t gen) {
    if (gen == 0) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        return;
    }
    GLint mode = GL_REFLECTION_MAP;
    if (gen == gfxTciCameraSpaceNormal)
        mode = GL_NORMAL_MAP;
    else if (gen == gfxTciCameraSpacePosition)
        mode = GL_EYE_LINEAR;
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
    if (mode == GL_EYE_LINEAR) {
        // Eye planes are taken through the model-view matrix in force: give them with none.
        static const float sPlane[4] = {1, 0, 0, 0}, tPlane[4] = {0, 1, 0, 0};
        // With the identity loaded the planes are stored unchanged, so s and t become eye-space x
        // and y: a vertex at (3, -2, -5) in eye space gets s = 3 and t = -2. The push and pop keep
        // the draw's own model-view matrix, which applyMatrices has already loaded.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glTexGenfv(GL_S, GL_EYE_PLANE, sPlane);
        glTexGenfv(GL_T, GL_EYE_PLANE, tPlane);
        glPopMatrix();
    }
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

// Checks the stored states for values outside their ranges and stops at the first one. It changes
// nothing and calls no OpenGL. The check is useful because the apply methods replace many unknown
// values with a fallback, which would otherwise hide the mistake.
bool gfxGLState::validate(std::string* problem) const {
    char text[160];
    // Builds the message, stores it if the caller gave a string, and returns false so that a
    // failing check can return its result directly. For stage states the index is the number of
    // the state, not of the stage.
    auto bad = [&](const char* what, uint32_t index, uint32_t value) {
        std::snprintf(text, sizeof text, "%s %u holds %u, which is not a value it knows", what,
                      index, value);
        if (problem)
            *problem = text;
        return false;
    };
    for (uint32_t s : {gfxRsZWriteEnable, gfxRsDitherEnable, gfxRsAlphaBlendEnable,
                       gfxRsAlphaTestEnable, gfxRsLighting, gfxRsSpecularEnable, gfxRsColourVertex,
                       gfxRsLocalViewer, gfxRsNormalizeNormals, gfxRsFogEnable, gfxRsClipping,
                       gfxRsMultisampleAntialias, gfxRsZEnable})
        if (!isBool(rs[s]))
            return bad("render state", s, rs[s]);
    for (uint32_t s : {gfxRsZFunc, gfxRsAlphaFunc})
        if (!isCmp(rs[s]))
            return bad("render state", s, rs[s]);
    for (uint32_t s : {gfxRsSrcBlend, gfxRsDestBlend})
        if (!isBlend(rs[s]))
            return bad("render state", s, rs[s]);
    for (uint32_t s : {gfxRsDiffuseMaterialSource, gfxRsSpecularMaterialSource,
                       gfxRsAmbientMaterialSource, gfxRsEmissiveMaterialSource})
        if (!isMcs(rs[s]))
            return bad("render state", s, rs[s]);
    if (rs[gfxRsFillMode] < gfxFillPoint || rs[gfxRsFillMode] > gfxFillSolid)
        return bad("render state", gfxRsFillMode, rs[gfxRsFillMode]);
    if (rs[gfxRsShadeMode] < gfxShadeFlat || rs[gfxRsShadeMode] > gfxShadeGouraud)
        return bad("render state", gfxRsShadeMode, rs[gfxRsShadeMode]);
    if (rs[gfxRsCullMode] < gfxCullNone || rs[gfxRsCullMode] > gfxCullCounterClockwise)
        return bad("render state", gfxRsCullMode, rs[gfxRsCullMode]);
    if (rs[gfxRsFogTableMode] > gfxFogLinear)
        return bad("render state", gfxRsFogTableMode, rs[gfxRsFogTableMode]);
    // All stages are checked, including those after the first disabled one that applyStages would
    // not use.
    for (uint32_t stage = 0; stage < gfxMaxTextureStages; ++stage) {
        const uint32_t* t = tss[stage];
        for (uint32_t k : {gfxTssColourOp, gfxTssAlphaOp})
            if (!isTop(t[k]))
                return bad("stage state", k, t[k]);
        for (uint32_t k : {gfxTssColourArg1, gfxTssColourArg2, gfxTssAlphaArg1, gfxTssAlphaArg2})
            if (!isTa(t[k]))
                return bad("stage state", k, t[k]);
        for (uint32_t k : {gfxTssAddressU, gfxTssAddressV})
            if (t[k] < gfxTaddressWrap || t[k] > gfxTaddressClamp)
                return bad("stage state", k, t[k]);
        for (uint32_t k : {gfxTssMagFilter, gfxTssMinFilter, gfxTssMipFilter})
            if (t[k] > gfxTexfLinear)
                return bad("stage state", k, t[k]);
        // Only the generation bits are tested; the coordinate set number held in the remaining
        // bits is not.
        if ((t[gfxTssTexCoordIndex] & gfxTciGenerationMask) > gfxTciCameraSpaceReflection)
            return bad("stage state", gfxTssTexCoordIndex, t[gfxTssTexCoordIndex]);
    }
    return true;
}
