// The device's render states and texture-stage states, with the values each takes and the value
// a device starts with (and returns to at every reset).
//
// Render-state numbers lie in 1..254 and stage-state numbers in 1..31, so that a caller may keep
// a table indexed by them. Every value is a 32-bit word; states that hold a float (fog start,
// end and density, point size, mip-map level-of-detail bias) take the float's bit pattern
// (gfxFloatBits). Colours are 0xAARRGGBB words.
//
// Values that a state does not know are kept; the state then acts as at its start value and
// validateDevice reports it.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t gfxFloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float gfxBitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

enum gfxRenderState : uint32_t {
    // Depth buffer.
    gfxRsZEnable = 1,      // bool; start: 1 with an automatic depth buffer, else 0
    gfxRsZWriteEnable = 2, // bool; start 1
    gfxRsZFunc = 3,        // gfxCmp; start gfxCmpLessEqual
    gfxRsZBias = 4,        // 0..16, larger draws nearer; start 0

    // Rasterisation.
    gfxRsFillMode = 5,     // gfxFill; start gfxFillSolid
    gfxRsShadeMode = 6,    // gfxShade; start gfxShadeGouraud (flat takes the first vertex's colour)
    gfxRsCullMode = 7,     // gfxCull; start gfxCullCounterClockwise
    gfxRsDitherEnable = 8, // bool; start 0

    // Blending and alpha test.
    gfxRsAlphaBlendEnable = 9, // bool; start 0
    gfxRsSrcBlend = 10,        // gfxBlend; start gfxBlendOne
    gfxRsDestBlend = 11,       // gfxBlend; start gfxBlendZero
    gfxRsAlphaTestEnable = 12, // bool; start 0
    gfxRsAlphaRef = 13,        // 0..255; start 0
    gfxRsAlphaFunc = 14,       // gfxCmp (fragment alpha against the reference); start gfxCmpAlways

    // Lighting. Lit or not, a vertex without a diffuse colour counts as opaque white.
    gfxRsLighting = 15,               // bool; start 1 (only untransformed vertices are lit)
    gfxRsAmbient = 16,                // colour of the scene's ambient light; start 0
    gfxRsSpecularEnable = 17,         // bool; start 0
    gfxRsColourVertex = 18,           // bool: vertex colours may feed the material; start 1
    gfxRsLocalViewer = 19,            // bool: specular from the true eye direction; start 1
    gfxRsNormalizeNormals = 20,       // bool; start 0
    gfxRsDiffuseMaterialSource = 21,  // gfxMcs; start gfxMcsColour1
    gfxRsSpecularMaterialSource = 22, // gfxMcs; start gfxMcsColour2
    gfxRsAmbientMaterialSource = 23,  // gfxMcs; start gfxMcsMaterial
    gfxRsEmissiveMaterialSource = 24, // gfxMcs; start gfxMcsMaterial

    // Fog, by eye distance (table fog). gfxFogNone as table mode means no fog at all.
    gfxRsFogEnable = 25,    // bool; start 0
    gfxRsFogColour = 26,    // colour (alpha unused); start 0
    gfxRsFogTableMode = 27, // gfxFog; start gfxFogNone
    gfxRsFogStart = 28,     // float; start 0.0
    gfxRsFogEnd = 29,       // float; start 1.0
    gfxRsFogDensity = 30,   // float; start 1.0

    // Clipping of untransformed vertices.
    gfxRsClipping = 31,        // bool: user clip planes apply; start 1
    gfxRsClipPlaneEnable = 32, // bit i enables user clip plane i; start 0

    // Others.
    gfxRsTextureFactor = 33,        // colour for gfxTaFactor; start 0xFFFFFFFF
    gfxRsMultisampleAntialias = 34, // bool; start 1
    gfxRsColourWriteEnable = 35,    // bits 1 red, 2 green, 4 blue, 8 alpha; start 0xF
    gfxRsPointSize = 36,            // float pixels; start 1.0

    gfxRenderStateEnd = 37 // one past the last
};

enum gfxTextureStageState : uint32_t {
    gfxTssColourOp = 1,   // gfxTop; start gfxTopModulate on stage 0, gfxTopDisable on the others
    gfxTssColourArg1 = 2, // gfxTa; start gfxTaTexture
    gfxTssColourArg2 = 3, // gfxTa; start gfxTaCurrent
    gfxTssAlphaOp = 4,    // gfxTop; start gfxTopSelectArg1 on stage 0, gfxTopDisable on the others
    gfxTssAlphaArg1 = 5,  // gfxTa; start gfxTaTexture
    gfxTssAlphaArg2 = 6,  // gfxTa; start gfxTaCurrent
    gfxTssTexCoordIndex = 7, // vertex coordinate set | gfxTci generation; start = the stage
    gfxTssTextureTransformFlags =
        8,                    // gfxTtff; start gfxTtffDisable (texture matrices are identity)
    gfxTssAddressU = 9,       // gfxTaddress; start gfxTaddressWrap
    gfxTssAddressV = 10,      // gfxTaddress; start gfxTaddressWrap
    gfxTssMagFilter = 11,     // gfxTexf; start gfxTexfPoint
    gfxTssMinFilter = 12,     // gfxTexf; start gfxTexfPoint
    gfxTssMipFilter = 13,     // gfxTexf; start gfxTexfNone
    gfxTssMipMapLodBias = 14, // float; start 0.0

    gfxTextureStageStateEnd = 15 // one past the last
};

// Stages of texture blending; stage i samples the texture set on stage i. The first stage whose
// colour operation is gfxTopDisable ends the cascade: it and all later stages do nothing. A stage
// that takes gfxTaTexture without a texture set reads opaque white.
constexpr uint32_t gfxMaxTextureStages = 8;

enum gfxCmp : uint32_t {
    gfxCmpNever = 1,
    gfxCmpLess = 2,
    gfxCmpEqual = 3,
    gfxCmpLessEqual = 4,
    gfxCmpGreater = 5,
    gfxCmpNotEqual = 6,
    gfxCmpGreaterEqual = 7,
    gfxCmpAlways = 8,
};

enum gfxBlend : uint32_t {
    gfxBlendZero = 1,
    gfxBlendOne = 2,
    gfxBlendSrcColour = 3,
    gfxBlendInvSrcColour = 4,
    gfxBlendSrcAlpha = 5,
    gfxBlendInvSrcAlpha = 6,
    gfxBlendDestAlpha = 7,
    gfxBlendInvDestAlpha = 8,
    gfxBlendDestColour = 9,
    gfxBlendInvDestColour = 10,
};

// Which faces are culled, by their winding as seen on the screen (y down).
enum gfxCull : uint32_t {
    gfxCullNone = 1,
    gfxCullClockwise = 2,
    gfxCullCounterClockwise = 3,
};

enum gfxFill : uint32_t {
    gfxFillPoint = 1,
    gfxFillWireframe = 2,
    gfxFillSolid = 3,
};

enum gfxShade : uint32_t {
    gfxShadeFlat = 1,
    gfxShadeGouraud = 2,
};

// Where a material colour comes from when lighting.
enum gfxMcs : uint32_t {
    gfxMcsMaterial = 0, // the material set with setMaterial
    gfxMcsColour1 = 1,  // the vertex's diffuse colour (when it has one and gfxRsColourVertex is on)
    gfxMcsColour2 = 2,  // a second vertex colour: no layout here has one, so the material
};

enum gfxFog : uint32_t {
    gfxFogNone = 0,
    gfxFogExp = 1,
    gfxFogExp2 = 2,
    gfxFogLinear = 3,
};

// Texture blending operations; arg1 and arg2 are the stage's arguments.
enum gfxTop : uint32_t {
    gfxTopDisable = 1,
    gfxTopSelectArg1 = 2,
    gfxTopSelectArg2 = 3,
    gfxTopModulate = 4,           // arg1 * arg2
    gfxTopModulate2x = 5,         // arg1 * arg2 * 2
    gfxTopAdd = 6,                // arg1 + arg2
    gfxTopSubtract = 7,           // arg1 - arg2
    gfxTopBlendDiffuseAlpha = 8,  // arg1 * a + arg2 * (1 - a), a the diffuse alpha
    gfxTopBlendTextureAlpha = 9,  // the same with the stage's texture alpha
    gfxTopBlendCurrentAlpha = 10, // the same with the alpha of the stages before
    gfxTopBlendFactorAlpha = 11,  // the same with the alpha of gfxRsTextureFactor
};

// Texture blending arguments, with optional modifier bits.
enum : uint32_t {
    gfxTaTexture = 1, // the stage's texture
    gfxTaDiffuse = 2, // the (lit) vertex colour
    gfxTaCurrent = 3, // the result of the stages before (the diffuse colour on stage 0)
    gfxTaFactor = 4,  // gfxRsTextureFactor
    gfxTaSelectMask = 0xF,
    gfxTaComplement = 0x100,     // 1 - x
    gfxTaAlphaReplicate = 0x200, // the argument's alpha in every channel
};

// Texture-coordinate index: the low 16 bits choose the vertex's coordinate set (there is one);
// a generation mode in the high bits replaces them with a vector in camera space.
enum : uint32_t {
    gfxTciPassThru = 0,
    gfxTciCameraSpaceNormal = 1u << 20,
    gfxTciCameraSpacePosition = 2u << 20,
    gfxTciCameraSpaceReflection = 3u << 20, // u, v = x, y of the reflected view vector
    gfxTciGenerationMask = 0xFu << 20,
};

// Texture-transform flags: how many coordinates the (identity) texture matrix hands on.
enum : uint32_t {
    gfxTtffDisable = 0,
    gfxTtffCount1 = 1,
    gfxTtffCount2 = 2,
    gfxTtffCount3 = 3,
    gfxTtffCount4 = 4,
    gfxTtffProjected = 0x100,
};

enum gfxTaddress : uint32_t {
    gfxTaddressWrap = 1,
    gfxTaddressMirror = 2,
    gfxTaddressClamp = 3,
};

enum gfxTexf : uint32_t {
    gfxTexfNone = 0, // for the mip filter: no mip-mapping
    gfxTexfPoint = 1,
    gfxTexfLinear = 2,
};
