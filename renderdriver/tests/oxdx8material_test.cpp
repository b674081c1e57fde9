// Device materials: what an update takes from the engine material, the selection that marks
// states pending, and the states the device receives when the material is applied (alpha
// modes, additive texturing, flat colour, geometry, two textures, fog), checked in the
// device's own state and call log.
#include "dx8fixture.h"
#include "oxdx8material.h"
#include "oxdx8viewport.h"
#include "oxmaterial.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using dx8test::deviceRenderState;
using dx8test::deviceStageState;

// Each test sets up an engine material, passes it through apply, then reads the result back from
// the device with rs, ts or deviceMaterial. The device keeps its state between two applies in one
// test, so a later check also shows that the states of the earlier material were replaced.
class DX8Material : public dx8test::DX8Context {
  protected:
    // The engine material's device material (one for each, as the engine keeps them), updated
    // with what changed, made current and applied.
    oxCDX8Material* apply(oxCMaterial& engine) {
        // The reference points into the map: a first lookup inserts null, and the assignment below
        // fills that entry. The key is the address, so a material declared inside a loop body may
        // find the device material of the previous pass. That does no harm, because a new engine
        // material has every setting pending and the update takes them all.
        oxCDX8Material*& m = devices[&engine];
        if (!m)
            m = static_cast<oxCDX8Material*>(ctx->createMaterial(oxCName("material")));
        // The update has to come before the selection. Selecting the material that is already
        // current marks states pending only if the material has changed, and without pending
        // states the last call sends nothing.
        m->update(&engine);
        EXPECT_TRUE(ctx->selectMaterial(m));
        ctx->applyPendingMaterialStates();
        return m;
    }
    uint32_t rs(gfxRenderState s) { return deviceRenderState(device, s); }
    uint32_t ts(uint32_t stage, gfxTextureStageState t) {
        return deviceStageState(device, stage, t);
    }
    std::map<const oxCMaterial*, oxCDX8Material*> devices;
    // What the device was last given, which can differ from the device material's own
    // getDeviceMaterial: with shading off the colour arrives as ambient and the diffuse red as
    // zero.
    gfxMaterial deviceMaterial() {
        gfxMaterial m;
        device->getMaterial(&m);
        return m;
    }
};

TEST_F(DX8Material, TheDefaultMaterialIsWireframeWithoutShading) {
    auto* m = static_cast<oxCDX8Material*>(ctx->getDefaultMaterial());
    ASSERT_NE(m, nullptr);
    // Index 0 is the default material; index -1, used further down, asks for the current one.
    EXPECT_EQ(ctx->getMaterial(0), m);
    EXPECT_EQ(ctx->findMaterial(oxCName("_DEFAULTMATERIAL")), m);
    EXPECT_EQ(m->getGeometryMode(), OX_GEOMETRY_WIREFRAME);
    EXPECT_EQ(m->getShadingMode(), OX_SHADING_OFF);
    EXPECT_EQ(m->getOpacity(), 1.0f);
}

TEST_F(DX8Material, AnUpdateTakesEverySettingOfANewMaterialAndThenOnlyChanges) {
    oxCMaterial engine(false);
    auto* m = static_cast<oxCDX8Material*>(ctx->createMaterial(oxCName("m")));
    // takeChanged reads the flag and clears it. A material just created has nothing to report
    // until its first update.
    EXPECT_FALSE(m->takeChanged());
    m->update(&engine);
    EXPECT_EQ(engine.getStateChanges(), 0u);
    EXPECT_TRUE(m->takeChanged());
    EXPECT_FALSE(m->takeChanged());
    // A reference to the live structure, so the checks after each later update see the new values
    // through it.
    const gfxMaterial& d = m->getDeviceMaterial();
    EXPECT_EQ(m->getOpacity(), 1.0f);
    // Colour channels are divided by 256, not 255: full red gives 255/256, just under 1, and 128
    // gives exactly 0.5. Alpha in the diffuse colour comes from the opacity instead and reaches 1.
    EXPECT_FLOAT_EQ(d.diffuse.r, 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(d.ambient.g, 25.0f / 256.0f);
    EXPECT_EQ(d.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(d.power, 1.0f);
    EXPECT_EQ(m->getCull(), uint32_t(gfxCullClockwise));
    EXPECT_EQ(m->getGeometryMode(), OX_GEOMETRY_SOLID);
    EXPECT_EQ(m->getFoggingMode(), OX_FOGGING_ON);
    EXPECT_EQ(m->getEffectiveTexturingMode(), 0);

    // Nothing pending: nothing taken.
    m->update(&engine);
    EXPECT_FALSE(m->takeChanged());

    oxCTexture texture;
    engine.setSpecularColour(oxCColour(128, 128, 128, 255));
    engine.setOpacity(0.8f);
    engine.setOpacityOverride(0.5f);
    engine.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    engine.setMaskColour(oxCColour(1, 2, 3, 4));
    engine.setSelfIlluminationColour(oxCColour(64, 0, 0, 128));
    engine.setCullingMode(OX_CULLING_FRONT);
    m->update(&engine);
    EXPECT_TRUE(m->takeChanged());
    // The override multiplies the opacity: 0.8 * 0.5 = 0.4. The product goes into the alpha of
    // both diffuse and ambient.
    EXPECT_FLOAT_EQ(m->getOpacity(), 0.4f);
    EXPECT_FLOAT_EQ(d.diffuse.a, 0.4f);
    EXPECT_FLOAT_EQ(d.ambient.a, 0.4f);
    EXPECT_FLOAT_EQ(m->getScaledOpacity(), 0.4f * 255.0f);
    // Worked through: 0.4 * 255 * 255 = 26010, or 0x659A. The shift by 24 keeps only the low byte
    // of that in 32 bits, so the expected factor is 0x9A000000.
    EXPECT_EQ(m->getTextureFactor(), uint32_t(int64_t(0.4f * 255.0f * 255.0f)) << 24);
    EXPECT_EQ(d.specular.r, 0.0f);                // an override in force
    EXPECT_EQ(m->getEffectiveTexturingMode(), 0); // no texture yet
    // Packed as ARGB: alpha 4 is the top byte, followed by 1, 2, 3. The RGB form has the top byte
    // cleared.
    EXPECT_EQ(m->getMaskColour(), 0x04010203u);
    EXPECT_EQ(m->getMaskColourRGB(), 0x00010203u);
    EXPECT_FLOAT_EQ(d.emissive.r, 0.25f);
    EXPECT_FLOAT_EQ(d.emissive.a, 0.5f);
    EXPECT_EQ(m->getCull(), uint32_t(gfxCullCounterClockwise));

    // A negative override means none. The specular colour set earlier was only held back, so it
    // returns as 128/256 = 0.5 without being set again, and the texturing mode set earlier takes
    // effect once there is a texture.
    engine.setOpacityOverride(-1.0f);
    engine.setOpacity(1.0f);
    engine.setTexture(&texture);
    m->update(&engine);
    EXPECT_FLOAT_EQ(d.specular.r, 0.5f);
    EXPECT_EQ(m->getEffectiveTexturingMode(), OX_TEXTURING_PERSPECTIVE);
    EXPECT_EQ(m->getTexture(), &texture);

    engine.setAlphaMode(OX_ALPHA_ON); // blending leaves no highlight
    m->update(&engine);
    EXPECT_EQ(d.specular.r, 0.0f);
}

TEST_F(DX8Material, SelectingMarksTheStatesPending) {
    auto* a = ctx->createMaterial(oxCName("a"));
    auto* b = ctx->createMaterial(oxCName("b"));
    EXPECT_FALSE(ctx->selectMaterial(nullptr));
    EXPECT_TRUE(ctx->selectMaterial(a));
    EXPECT_EQ(ctx->getMaterial(-1), a);
    EXPECT_TRUE(ctx->isStatePending());
    ctx->applyPendingMaterialStates();
    EXPECT_FALSE(ctx->isStatePending());
    ctx->selectMaterial(a); // the same, unchanged
    EXPECT_FALSE(ctx->isStatePending());
    oxCMaterial engine(false);
    // The update alone marks nothing in the context; the selection after it notices the change,
    // even though this material is already current.
    a->update(&engine); // changed
    ctx->selectMaterial(a);
    EXPECT_TRUE(ctx->isStatePending());
    ctx->applyPendingMaterialStates();
    ctx->selectMaterial(b);
    EXPECT_TRUE(ctx->isStatePending());
    // Destroying the current material also leaves the context without one. A second destroy of the
    // same pointer finds nothing and returns false.
    EXPECT_TRUE(ctx->destroyMaterial(b));
    EXPECT_EQ(ctx->getMaterial(-1), nullptr);
    EXPECT_FALSE(ctx->destroyMaterial(b));
}

TEST_F(DX8Material, AlphaModesSetTestBlendAndSources) {
    // Each row gives the engine settings, then the states expected from them. Colour from the
    // vertices is off exactly in the rows that alpha test, and only OX_ALPHA_MODULATE takes the
    // diffuse colour from the vertex. With OX_ALPHA_ON, full opacity needs just the first alpha
    // argument, while 0.75 has to be multiplied in.
    const struct {
        oxAlphaMode alpha;
        float opacity;
        oxShadingMode shading;
        uint32_t test, blend, colourVertex, source, alphaOp, srcBlend, destBlend;
    } cases[] = {
        // Opaque: neither tested nor blended.
        {OX_ALPHA_OFF, 1.0f, OX_SHADING_GOURAUD, 0, 0, 1, gfxMcsMaterial, gfxTopModulate,
         gfxBlendOne, gfxBlendZero},
        // Mode 0 with opacity 0.5 counts as mode 1: tested and blended.
        {OX_ALPHA_OFF, 0.5f, OX_SHADING_GOURAUD, 1, 1, 0, gfxMcsMaterial, gfxTopModulate,
         gfxBlendSrcAlpha, gfxBlendInvSrcAlpha},
        {OX_ALPHA_ON, 1.0f, OX_SHADING_VERTEX, 1, 1, 0, gfxMcsMaterial, gfxTopSelectArg1,
         gfxBlendSrcAlpha, gfxBlendInvSrcAlpha},
        {OX_ALPHA_ON, 0.75f, OX_SHADING_VERTEX, 1, 1, 0, gfxMcsMaterial, gfxTopModulate,
         gfxBlendSrcAlpha, gfxBlendInvSrcAlpha},
        {OX_ALPHA_VERTEX, 1.0f, OX_SHADING_GOURAUD, 0, 1, 1, gfxMcsMaterial, gfxTopSelectArg2,
         gfxBlendSrcAlpha, gfxBlendInvSrcAlpha},
        {OX_ALPHA_MODULATE, 1.0f, OX_SHADING_GOURAUD, 0, 1, 1, gfxMcsColour1, gfxTopModulate,
         gfxBlendSrcAlpha, gfxBlendInvSrcAlpha},
    };
    // The order of the rows matters a little: the vertex alpha row follows rows that switched the
    // alpha test on, so it also checks that the test is switched off again.
    for (const auto& c : cases) {
        oxCMaterial engine(false);
        engine.setAlphaMode(c.alpha);
        engine.setOpacity(c.opacity);
        engine.setShadingMode(c.shading);
        apply(engine);
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " opacity " << c.opacity);
        EXPECT_EQ(rs(gfxRsAlphaTestEnable), c.test);
        EXPECT_EQ(rs(gfxRsAlphaBlendEnable), c.blend);
        EXPECT_EQ(rs(gfxRsColourVertex), c.colourVertex);
        EXPECT_EQ(rs(gfxRsDiffuseMaterialSource), c.source);
        EXPECT_EQ(ts(0, gfxTssAlphaOp), c.alphaOp);
        EXPECT_EQ(rs(gfxRsSrcBlend), c.srcBlend);
        EXPECT_EQ(rs(gfxRsDestBlend), c.destBlend);
        // These four hold for every row. Where the test is on, an alpha of 3 is rejected and 4
        // passes.
        EXPECT_EQ(rs(gfxRsAlphaRef), 4u);
        EXPECT_EQ(rs(gfxRsAlphaFunc), uint32_t(gfxCmpGreaterEqual));
        EXPECT_EQ(rs(gfxRsSpecularEnable), 0u);
        EXPECT_EQ(rs(gfxRsNormalizeNormals), 1u);
    }
}

TEST_F(DX8Material, TexturingModeThreeBlendsAdditively) {
    oxCTexture texture;
    oxCMaterial engine(false);
    engine.setTexture(&texture);
    engine.setTexturingMode(OX_TEXTURING_ADDITIVE);
    engine.setAlphaMode(OX_ALPHA_MODULATE);
    apply(engine);
    // The source is scaled by its alpha and added to the full destination, so the picture behind
    // is brightened and never dimmed.
    EXPECT_EQ(rs(gfxRsSrcBlend), uint32_t(gfxBlendSrcAlpha));
    EXPECT_EQ(rs(gfxRsDestBlend), uint32_t(gfxBlendOne));
    EXPECT_EQ(rs(gfxRsAlphaBlendEnable), 1u);
    EXPECT_EQ(ts(0, gfxTssColourOp), uint32_t(gfxTopModulate));
    // Perspective texturing blends over what is there.
    engine.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    apply(engine);
    EXPECT_EQ(rs(gfxRsDestBlend), uint32_t(gfxBlendInvSrcAlpha));
}

TEST_F(DX8Material, ShadingModeZeroShowsTheDiffuseColourFlat) {
    oxCMaterial engine(false);
    engine.setShadingMode(OX_SHADING_OFF);
    engine.setColour(oxCColour(128, 64, 32, 255));
    apply(engine);
    // Selecting the second argument, the diffuse colour, leaves the texture out of the result.
    EXPECT_EQ(ts(0, gfxTssColourOp), uint32_t(gfxTopSelectArg2));
    EXPECT_EQ(ts(0, gfxTssColourArg2), uint32_t(gfxTaDiffuse));
    EXPECT_EQ(rs(gfxRsShadeMode), uint32_t(gfxShadeFlat));
    EXPECT_EQ(rs(gfxRsLighting), 1u);
    // Flat colour is made with lighting left on: the ambient light is full white, the material's
    // diffuse is zero and its colour sits in ambient. So (128, 64, 32) comes out of the ambient
    // term as (0.5, 0.25, 0.125).
    EXPECT_EQ(rs(gfxRsAmbient), 0xFFFFFFFFu);
    const gfxMaterial flat = deviceMaterial();
    EXPECT_EQ(flat.diffuse.r, 0.0f);
    EXPECT_EQ(flat.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(flat.ambient.r, 0.5f);
    EXPECT_FLOAT_EQ(flat.ambient.g, 0.25f);
    EXPECT_FLOAT_EQ(flat.ambient.b, 0.125f);
    EXPECT_EQ(flat.ambient.a, 1.0f);
    EXPECT_EQ(flat.power, 0.0f);
    // Textured, the texture shows unmodulated.
    oxCTexture texture;
    engine.setTexture(&texture);
    engine.setTexturingMode(OX_TEXTURING_AFFINE);
    apply(engine);
    EXPECT_EQ(ts(0, gfxTssColourOp), uint32_t(gfxTopSelectArg1));

    // Lit shading: the material itself and the viewport's ambient light.
    oxCViewport* viewport = ctx->createViewport(oxCName("view"));
    viewport->setAmbient(oxCColour(10, 20, 30, 255));
    // The ambient light comes from the selected viewport, so the selection must precede the apply.
    ctx->selectViewport(viewport);
    oxCMaterial lit(false);
    lit.setShadingMode(OX_SHADING_GOURAUD);
    lit.setColour(oxCColour(128, 64, 32, 255));
    apply(lit);
    EXPECT_EQ(rs(gfxRsAmbient), oxCColour(10, 20, 30, 255).getARGB());
    EXPECT_FLOAT_EQ(deviceMaterial().diffuse.r, 0.5f);
    EXPECT_EQ(rs(gfxRsShadeMode), uint32_t(gfxShadeGouraud));
    EXPECT_EQ(ts(0, gfxTssColourOp), uint32_t(gfxTopModulate));
    lit.setShadingMode(OX_SHADING_VERTEX);
    apply(lit);
    EXPECT_EQ(rs(gfxRsLighting), 0u);
    // Vertex shading has just switched lighting off; flat shading must bring it back. Unlike
    // shading off, this mode is lit, with one colour for each face.
    lit.setShadingMode(OX_SHADING_FLAT);
    apply(lit);
    EXPECT_EQ(rs(gfxRsShadeMode), uint32_t(gfxShadeFlat));
    EXPECT_EQ(rs(gfxRsLighting), 1u);
}

TEST_F(DX8Material, GeometryClampReflectionAndFog) {
    // Points and wireframe drop the culling asked for, so back faces show too. Hidden line also
    // fills as wireframe but keeps culling, and solid follows the culling mode as set.
    const struct {
        oxGeometryMode geometry;
        oxCullingMode culling;
        uint32_t fill, cull;
    } geometry[] = {
        {OX_GEOMETRY_POINTS, OX_CULLING_BACK, gfxFillPoint, gfxCullNone},
        {OX_GEOMETRY_WIREFRAME, OX_CULLING_BACK, gfxFillWireframe, gfxCullNone},
        {OX_GEOMETRY_HIDDENLINE, OX_CULLING_BACK, gfxFillWireframe, gfxCullClockwise},
        {OX_GEOMETRY_SOLID, OX_CULLING_FRONT, gfxFillSolid, gfxCullCounterClockwise},
        {OX_GEOMETRY_SOLID, OX_CULLING_OFF, gfxFillSolid, gfxCullNone},
    };
    for (const auto& g : geometry) {
        oxCMaterial engine(false);
        engine.setGeometryMode(g.geometry);
        engine.setCullingMode(g.culling);
        apply(engine);
        EXPECT_EQ(rs(gfxRsFillMode), g.fill) << g.geometry;
        EXPECT_EQ(rs(gfxRsCullMode), g.cull) << g.geometry;
    }

    oxCTexture texture;
    oxCMaterial engine(false);
    // Without a texture the effective texturing mode would be 0, whatever mode is set below.
    engine.setTexture(&texture);
    engine.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    engine.setClampMode(OX_CLAMP_ON);
    engine.setEnvMapMode(OX_ENVMAP_ON);
    apply(engine);
    EXPECT_EQ(ts(0, gfxTssAddressU), uint32_t(gfxTaddressClamp));
    EXPECT_EQ(ts(0, gfxTssAddressV), uint32_t(gfxTaddressClamp));
    // The coordinates are generated from the reflection vector instead of read from the vertices,
    // and the texture matrix then yields two of them.
    EXPECT_EQ(ts(0, gfxTssTexCoordIndex), uint32_t(gfxTciCameraSpaceReflection));
    EXPECT_EQ(ts(0, gfxTssTextureTransformFlags), uint32_t(gfxTtffCount2));
    EXPECT_EQ(ts(1, gfxTssColourOp), uint32_t(gfxTopDisable));
    // Switching both off must restore wrapping, coordinate set 0 and no transform, or the next
    // material drawn would inherit the reflection setup.
    engine.setClampMode(OX_CLAMP_OFF);
    engine.setEnvMapMode(OX_ENVMAP_OFF);
    apply(engine);
    EXPECT_EQ(ts(0, gfxTssAddressU), uint32_t(gfxTaddressWrap));
    EXPECT_EQ(ts(0, gfxTssTexCoordIndex), 0u);
    EXPECT_EQ(ts(0, gfxTssTextureTransformFlags), 0u);

    // Fog only when the scene's fog mode is 1 and the material is fogged.
    EXPECT_EQ(rs(gfxRsFogEnable), 0u);
    // The engine material has not changed since the last apply, so the fog mode itself has to make
    // the new state reach the device.
    ctx->setFogMode(1);
    apply(engine);
    EXPECT_EQ(rs(gfxRsFogEnable), 1u);
    engine.setFoggingMode(OX_FOGGING_OFF);
    apply(engine);
    EXPECT_EQ(rs(gfxRsFogEnable), 0u);
}

TEST_F(DX8Material, TwoDifferentTexturesBlendByTheVertexAlpha) {
    oxCTexture first, second;
    oxCMaterial engine(false);
    engine.setTexture(&first);
    engine.setTexture2(&second);
    engine.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    logCalls();
    apply(engine);
    // The stages run as a chain: stage 0 passes its texture on, stage 1 blends over that result by
    // the vertex alpha (at alpha 0 the stage 0 result stays), stage 2 multiplies by the vertex
    // colour and stage 3 ends the chain.
    EXPECT_EQ(ts(0, gfxTssColourOp), uint32_t(gfxTopSelectArg1));
    EXPECT_EQ(ts(0, gfxTssAlphaOp), uint32_t(gfxTopDisable));
    EXPECT_EQ(ts(1, gfxTssColourOp), uint32_t(gfxTopBlendDiffuseAlpha));
    EXPECT_EQ(ts(1, gfxTssColourArg2), uint32_t(gfxTaCurrent));
    EXPECT_EQ(ts(2, gfxTssColourOp), uint32_t(gfxTopModulate));
    EXPECT_EQ(ts(2, gfxTssColourArg2), uint32_t(gfxTaDiffuse));
    EXPECT_EQ(ts(3, gfxTssColourOp), uint32_t(gfxTopDisable));
    // The bias is a float stored bit for bit in a 32-bit state, so it must be reinterpreted, not
    // converted, before comparing.
    EXPECT_EQ(gfxBitsFloat(ts(1, gfxTssMipMapLodBias)), -1.0f);
    EXPECT_EQ(ts(1, gfxTssMagFilter), uint32_t(gfxTexfLinear));
    // The blend needs the alpha of the vertices themselves, so lighting is off and the diffuse
    // colour is read from the vertex.
    EXPECT_EQ(rs(gfxRsLighting), 0u);
    EXPECT_EQ(rs(gfxRsDiffuseMaterialSource), uint32_t(gfxMcsColour1));
    EXPECT_EQ(rs(gfxRsAlphaTestEnable), 0u);
    EXPECT_EQ(rs(gfxRsSrcBlend), uint32_t(gfxBlendOne));
    EXPECT_TRUE(dx8test::reported().empty()); // the device validates the blend

    // The same texture twice is the one-texture path.
    engine.setTexture2(&first);
    engine.setShadingMode(OX_SHADING_GOURAUD);
    apply(engine);
    EXPECT_EQ(ts(1, gfxTssColourOp), uint32_t(gfxTopDisable));
    EXPECT_EQ(ts(0, gfxTssColourOp), uint32_t(gfxTopModulate));
}

TEST_F(DX8Material, ReapplyingAnUnchangedMaterialSetsNoState) {
    oxCTexture texture;
    oxCMaterial engine(false);
    engine.setTexture(&texture);
    engine.setTexturingMode(OX_TEXTURING_AFFINE);
    engine.setAlphaMode(OX_ALPHA_ON);
    oxCDX8Material* m = apply(engine);
    // Logging starts after the first apply, so only the calls of the second one are counted.
    logCalls();
    // Selecting the same unchanged material marks nothing pending, so the change of render mode is
    // what makes the apply below do any work.
    ctx->setRenderMode(1);
    ctx->selectMaterial(m);
    ctx->applyPendingMaterialStates();
    const auto log = calls();
    EXPECT_EQ(dx8test::countCalls(log, gfxCallRenderState), 0u);
    EXPECT_EQ(dx8test::countCalls(log, gfxCallTextureStageState), 0u);
    // The single material call proves that the apply ran, so the two zeros above mean that equal
    // states were held back and not that nothing was attempted.
    EXPECT_EQ(dx8test::countCalls(log, gfxCallMaterial), 1u);
}

TEST_F(DX8Material, TexturingModeZeroUnbindsAndNoMaterialAppliesNothing) {
    logCalls();
    // Called directly, not through the pending check, so the empty log shows that the function
    // itself stops when there is no current material.
    ctx->applyMaterialStates(); // no current material
    EXPECT_TRUE(calls().empty());
    oxCMaterial engine(false);
    engine.setTexturingMode(OX_TEXTURING_OFF);
    apply(engine);
    // Checked twice: the context's own record of the current texture, then what the device really
    // has bound at stage 0.
    EXPECT_EQ(ctx->getTexture(-1), nullptr);
    gfxTexture* bound = nullptr;
    device->getTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}

} // namespace
