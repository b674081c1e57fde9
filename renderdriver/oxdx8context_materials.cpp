// The render context's device-material family, the default material, and the application of
// the current material as texture-stage states, render states and the device material before
// 3-D drawing.
#include "oxdx8context.h"

#include "oxdx8family.h"
#include "oxdx8material.h"
#include "oxdx8texture.h"
#include "oxdx8viewport.h"
#include "oxmaterial.h"
#include "oxtexture.h"

#include <new>

// The default material joins the family like one made by createMaterial, so deleteMaterialFamily
// deletes it along with the rest. If the family refuses it, it is deleted here and defaultMaterial
// stays null.
void oxCDX8RenderContext::createDefaultMaterial() {
    auto* material = new oxCDX8Material(this, oxCName("_DEFAULTMATERIAL"));
    if (materials.add(material) < 0) {
        delete material;
        defaultMaterial = nullptr;
        return;
    }
    // A new engine material hands over every setting.
    oxCMaterial settings(false);
    // Both modes are set before update(), which passes them to the device material in one call.
    // defaultMaterial is set last, so it names a material that already has its settings.
    settings.setGeometryMode(OX_GEOMETRY_WIREFRAME);
    settings.setShadingMode(OX_SHADING_OFF);
    material->update(&settings);
    defaultMaterial = material;
}

oxCDeviceMaterial* oxCDX8RenderContext::createMaterial(const oxCName& name) {
    auto* material = new (std::nothrow) oxCDX8Material(this, name);
    if (!material)
        return nullptr;
    // A negative result means the family did not take the material. Nothing else holds it yet, so
    // it is deleted here and the caller gets null.
    if (materials.add(material) < 0) {
        delete material;
        return nullptr;
    }
    return material;
}

// Returns false for null and for a pointer that neither the family nor the set of live materials
// knows. A material that is live but no longer listed is still deleted.
bool oxCDX8RenderContext::destroyMaterial(oxCDeviceMaterial* material) {
    if (!material)
        return false;
    const bool listed = materials.find(material) >= 0;
    // A material a mode change or the context deleted already is not deleted twice.
    if (!listed && !oxCDX8Material::live().contains(material))
        return false;
    oxDX8RemoveFromFamily(materials, material);
    // Both pointers are cleared before the delete, so that neither keeps naming freed memory. With
    // currentMaterial null, applyMaterialStates returns without touching the device.
    if (currentMaterial == material)
        currentMaterial = nullptr;
    if (defaultMaterial == material)
        defaultMaterial = nullptr;
    delete static_cast<oxCDX8Material*>(material);
    return true;
}

// Selecting sends nothing to the device from here; it records the material and raises
// pendingStates, and applyPendingMaterialStates does the work later. Null is refused and leaves
// the current selection as it was.
bool oxCDX8RenderContext::selectMaterial(oxCDeviceMaterial* material) {
    if (!material)
        return false;
    // Selecting the current material again while its states are still pending runs this branch
    // too, which resets textureAfterMaterial and calls select() once more.
    if (material != currentMaterial || pendingStates) {
        currentMaterial = material;
        textureAfterMaterial = false;
        material->select();
        pendingStates = true;
    }
    // This catches a material that was already current but has been edited since: the pointer is
    // the same, yet its states must be applied again. With no change and nothing pending, a
    // repeated select leads to no new state work.
    if (material->takeChanged())
        pendingStates = true;
    return true;
}

oxCDeviceMaterial* oxCDX8RenderContext::findMaterial(const oxCName& name) {
    return oxDX8FindByName(materials, name);
}

oxCDeviceMaterial* oxCDX8RenderContext::getMaterial(int index) {
    return oxDX8GetByIndex(materials, index, currentMaterial);
}

// destroyMaterial takes the entry out of the family, so index 0 names the next one on each turn. A
// false result ends the loop instead of repeating it forever, and the count is then forced to
// zero.
void oxCDX8RenderContext::deleteMaterialFamily() {
    while (materials.count > 0 && destroyMaterial(materials[0])) {
    }
    materials.count = 0;
    currentMaterial = nullptr;
    defaultMaterial = nullptr;
}

// Applies the states once however many selects came before: after selecting A and then B, a single
// call sets up B alone, and a second call does nothing until pendingStates is raised again.
void oxCDX8RenderContext::applyPendingMaterialStates() {
    if (!pendingStates)
        return;
    pendingStates = false;
    applyMaterialStates();
}

// The order of the steps matters, because later ones overwrite earlier ones: environment mapping
// replaces the mip filter of step 1, and the alpha modes of step 9 replace blend factors from step
// 8 and, in mode 3, the colour operation from step 7. Without a current material or a device
// nothing is set.
void oxCDX8RenderContext::applyMaterialStates() {
    auto* m = static_cast<oxCDX8Material*>(currentMaterial);
    gfxDevice* d = gfxState.device;
    if (!m || !d)
        return;
    const uint32_t mipFilter = gfxState.mipMaps ? gfxTexfPoint : gfxTexfNone;
    const int texturing = m->getEffectiveTexturingMode();

    // 1. Stage 0 by texturing mode; stage 1 unbound. The mip filter goes through the cache as
    // well, so that what the cache reports for it (the 2-D quad asks) is what the device holds.
    // A texture selected after an untextured material is what the material's draws show.
    if (texturing == 0 && !textureAfterMaterial) {
        // currentTexture is cleared together with the binding, so the context's record agrees with
        // the empty stage.
        d->setTexture(0, nullptr);
        currentTexture = nullptr;
    } else if (texturing >= 1 && texturing <= 3) {
        setCachedTextureStageState(0, gfxTssMipFilter, mipFilter);
        setCachedTextureStageState(0, gfxTssMipMapLodBias, gfxFloatBits(0.0f));
    }
    // This has to come before step 4, which binds the second texture to stage 1 again when there
    // are two.
    d->setTexture(1, nullptr);

    // 2. Geometry.
    switch (m->getGeometryMode()) {
    case 0:
        setCachedRenderState(gfxRsFillMode, gfxFillPoint);
        setCachedRenderState(gfxRsCullMode, gfxCullNone);
        break;
    // Wireframe without culling shows the edges of back faces as well; mode 2 below draws the same
    // lines but culls as the material asks.
    case 1:
        setCachedRenderState(gfxRsFillMode, gfxFillWireframe);
        setCachedRenderState(gfxRsCullMode, gfxCullNone);
        break;
    case 2:
        setCachedRenderState(gfxRsFillMode, gfxFillWireframe);
        setCachedRenderState(gfxRsCullMode, m->getCull());
        break;
    case 3:
        setCachedRenderState(gfxRsFillMode, gfxFillSolid);
        setCachedRenderState(gfxRsCullMode, m->getCull());
        break;
    default:
        break;
    }

    // 3. Clipping.
    setCachedRenderState(gfxRsClipping, clipping != 0 ? 1 : 0);

    // 4. Two textures: the first blended into the second by the vertex alpha, the result
    // modulated by the vertex colour.
    oxCTexture* first = m->getTexture();
    oxCTexture* second = m->getTexture2();
    // The same texture in both slots counts as one and takes the single-texture path below.
    if (first && second && first != second) {
        // Both textures are selected before either is bound to its stage, so the explicit binds
        // that follow have the last word on what stages 0 and 1 hold.
        first->select();
        second->select();
        auto* firstDevice = static_cast<oxCDX8Texture*>(first->getDeviceTexture());
        auto* secondDevice = static_cast<oxCDX8Texture*>(second->getDeviceTexture());
        if (firstDevice)
            firstDevice->bindTo(0);
        else
            d->setTexture(0, nullptr);
        if (secondDevice)
            secondDevice->bindTo(1);
        else
            d->setTexture(1, nullptr);
        setCachedTextureStageState(0, gfxTssTexCoordIndex, 0);
        setCachedTextureStageState(1, gfxTssTexCoordIndex, 0);
        // One and zero make the source replace the target, so the result is opaque even if an
        // earlier material left alpha blending enabled.
        setCachedRenderState(gfxRsSrcBlend, gfxBlendOne);
        setCachedRenderState(gfxRsDestBlend, gfxBlendZero);
        setCachedRenderState(gfxRsLighting, 0);
        setCachedRenderState(gfxRsNormalizeNormals, 0);
        setCachedRenderState(gfxRsShadeMode, gfxShadeGouraud);
        setCachedRenderState(gfxRsColourVertex, 1);
        // With lighting off and the diffuse colour taken from the vertex, the vertex alpha is free
        // to act as the blend weight between the textures.
        setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsColour1);
        setCachedRenderState(gfxRsSpecularEnable, 0);
        for (uint32_t stage = 0; stage < 2; ++stage) {
            setCachedTextureStageState(stage, gfxTssTexCoordIndex, 0);
            setCachedTextureStageState(stage, gfxTssTextureTransformFlags, 0);
            setCachedTextureStageState(stage, gfxTssAddressU, gfxTaddressWrap);
            setCachedTextureStageState(stage, gfxTssAddressV, gfxTaddressWrap);
            setCachedTextureStageState(stage, gfxTssMagFilter, gfxTexfLinear);
            setCachedTextureStageState(stage, gfxTssMinFilter, gfxTexfLinear);
            setCachedTextureStageState(stage, gfxTssMipFilter, mipFilter);
            setCachedTextureStageState(stage, gfxTssMipMapLodBias, gfxFloatBits(-1.0f));
        }
        // Stage 0 passes on the first texture, stage 1 computes second * a + first * (1 - a) with
        // the vertex alpha a, and stage 2 multiplies by the vertex colour. With first 0.8, second
        // 0.4 and a = 0.25 this gives 0.1 + 0.6 = 0.7, and a vertex colour of 0.5 makes it 0.35.
        // Alpha 0 shows the first texture alone, alpha 1 the second.
        setCachedTextureStageState(0, gfxTssColourOp, gfxTopSelectArg1);
        setCachedTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
        setCachedTextureStageState(0, gfxTssAlphaOp, gfxTopDisable);
        setCachedTextureStageState(1, gfxTssColourArg1, gfxTaTexture);
        setCachedTextureStageState(1, gfxTssColourOp, gfxTopBlendDiffuseAlpha);
        setCachedTextureStageState(1, gfxTssColourArg2, gfxTaCurrent);
        setCachedTextureStageState(1, gfxTssAlphaOp, gfxTopDisable);
        setCachedTextureStageState(2, gfxTssColourArg1, gfxTaCurrent);
        setCachedTextureStageState(2, gfxTssColourOp, gfxTopModulate);
        setCachedTextureStageState(2, gfxTssColourArg2, gfxTaDiffuse);
        setCachedTextureStageState(2, gfxTssAlphaOp, gfxTopDisable);
        // Disabling stage 3 ends the chain after the modulation in stage 2.
        setCachedTextureStageState(3, gfxTssColourOp, gfxTopDisable);
        setCachedTextureStageState(3, gfxTssAlphaOp, gfxTopDisable);
        setCachedRenderState(gfxRsAlphaTestEnable, 0);
        d->setMaterial(m->getDeviceMaterial());
        // The check looks at the states and textures as they are now set, so it must come after
        // them all. A failure is only reported; the setup stays in place.
        uint32_t passes = 0;
        if (gfxFailed(d->validateDevice(&passes)))
            reportError("oxCDX8RenderContext::applyMaterialStates : the device cannot blend "
                        "two textures");
        return;
    }

    // 5. One texture.
    setCachedTextureStageState(1, gfxTssColourOp, gfxTopDisable);
    setCachedTextureStageState(1, gfxTssAlphaOp, gfxTopDisable);
    if (first && m->getTexturingMode() != 0)
        first->select();
    // Environment mapping generates the coordinates from the camera-space reflection vector and
    // sends two of them through the texture transform. The other branch resets both settings,
    // since a previous reflecting material would otherwise leave its generated coordinates on.
    if (m->getEnvMapMode() == 1 && first) {
        setCachedTextureStageState(0, gfxTssTexCoordIndex, gfxTciCameraSpaceReflection);
        setCachedTextureStageState(0, gfxTssTextureTransformFlags, gfxTtffCount2);
        setCachedTextureStageState(0, gfxTssMipFilter, gfxTexfNone);
        setCachedTextureStageState(1, gfxTssMipFilter, gfxTexfNone);
    } else {
        for (uint32_t stage = 0; stage < 2; ++stage) {
            setCachedTextureStageState(stage, gfxTssTexCoordIndex, 0);
            setCachedTextureStageState(stage, gfxTssTextureTransformFlags, 0);
        }
    }
    const uint32_t address = m->getClampMode() == 0 ? gfxTaddressWrap : gfxTaddressClamp;
    setCachedTextureStageState(0, gfxTssAddressU, address);
    setCachedTextureStageState(0, gfxTssAddressV, address);

    // 6. Shading mode 0 shows the diffuse colour exactly: all of it through the ambient light.
    const int shading = m->getShadingMode();
    if (shading == 0) {
        // The diffuse part is black, so diffuse light adds nothing, and the material's own colour
        // sits in the ambient part under a full white ambient light. A diffuse red of 0.5 comes
        // out as 0.5 * 1.0 = 0.5.
        gfxMaterial flat;
        const gfxMaterial& own = m->getDeviceMaterial();
        flat.diffuse = gfxColourValue{0.0f, 0.0f, 0.0f, 1.0f};
        flat.ambient = gfxColourValue{own.diffuse.r, own.diffuse.g, own.diffuse.b, 1.0f};
        d->setMaterial(flat);
        setCachedRenderState(gfxRsAmbient, 0xFFFFFFFFu);
    } else {
        // The viewport's ambient must be set again here because shading mode 0 leaves it white.
        // With no viewport the ambient state is not touched.
        d->setMaterial(m->getDeviceMaterial());
        if (currentViewport)
            setCachedRenderState(gfxRsAmbient, currentViewport->getAmbient().getARGB());
    }

    // 7. Colour of stage 0.
    setCachedTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
    setCachedTextureStageState(0, gfxTssColourArg2, gfxTaDiffuse);
    switch (shading) {
    case 0:
        // An untextured material takes the lit diffuse colour, a textured one the texture colour
        // alone, without modulation.
        setCachedTextureStageState(0, gfxTssColourOp,
                                   texturing == 0 ? gfxTopSelectArg2 : gfxTopSelectArg1);
        setCachedRenderState(gfxRsShadeMode, gfxShadeFlat);
        setCachedRenderState(gfxRsLighting, 1);
        break;
    case 1:
        setCachedTextureStageState(0, gfxTssColourOp, gfxTopModulate);
        setCachedRenderState(gfxRsShadeMode, gfxShadeFlat);
        setCachedRenderState(gfxRsLighting, 1);
        break;
    case 2:
        setCachedTextureStageState(0, gfxTssColourOp, gfxTopModulate);
        setCachedRenderState(gfxRsShadeMode, gfxShadeGouraud);
        setCachedRenderState(gfxRsLighting, 1);
        break;
    // Same as mode 2 but with lighting off, so the diffuse colour comes from the vertices instead
    // of the lights.
    case 3:
        setCachedTextureStageState(0, gfxTssColourOp, gfxTopModulate);
        setCachedRenderState(gfxRsShadeMode, gfxShadeGouraud);
        setCachedRenderState(gfxRsLighting, 0);
        break;
    default:
        break;
    }

    // 8. Alpha of stage 0 and the blend; texturing mode 3 adds.
    setCachedTextureStageState(0, gfxTssAlphaArg1, gfxTaTexture);
    setCachedTextureStageState(0, gfxTssAlphaArg2, gfxTaDiffuse);
    // With source 0.8, target 0.4 and alpha 0.25, the normal blend gives 0.2 + 0.3 = 0.5, while
    // texturing mode 3 keeps the whole target and gives 0.2 + 0.4 = 0.6.
    setCachedRenderState(gfxRsSrcBlend, gfxBlendSrcAlpha);
    setCachedRenderState(gfxRsDestBlend, texturing == 3 ? gfxBlendOne : gfxBlendInvSrcAlpha);

    // 9. Alpha mode; a material that is not fully opaque blends even without one.
    const float opacity = m->getOpacity();
    // Only the local copy changes: a material in mode 0 with opacity 0.5 is drawn as mode 1, and
    // returns to mode 0 once its opacity is 1.0 again. Modes 2 and 3 are kept whatever the
    // opacity.
    int alphaMode = m->getAlphaMode();
    if (alphaMode == 0 && opacity != 1.0f)
        alphaMode = 1;
    // Where the alpha test is on, which is mode 1 only, pixels with alpha 0 to 3 of 255 are
    // dropped and 4 and above are drawn.
    setCachedRenderState(gfxRsAlphaRef, 4);
    setCachedRenderState(gfxRsAlphaFunc, gfxCmpGreaterEqual);
    switch (alphaMode) {
    case 0:
        setCachedRenderState(gfxRsAlphaTestEnable, 0);
        setCachedTextureStageState(0, gfxTssAlphaOp, gfxTopModulate);
        // These replace the factors from step 8, so an opaque material overwrites the target.
        setCachedRenderState(gfxRsSrcBlend, gfxBlendOne);
        setCachedRenderState(gfxRsDestBlend, gfxBlendZero);
        setCachedRenderState(gfxRsColourVertex, 1);
        setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsMaterial);
        setCachedRenderState(gfxRsAlphaBlendEnable, 0);
        break;
    case 1:
        setCachedRenderState(gfxRsAlphaTestEnable, 1);
        // An unlit, fully opaque material takes its alpha from the texture alone; otherwise
        // texture alpha and diffuse alpha are multiplied.
        setCachedTextureStageState(
            0, gfxTssAlphaOp, shading == 3 && opacity == 1.0f ? gfxTopSelectArg1 : gfxTopModulate);
        setCachedRenderState(gfxRsColourVertex, 0);
        setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsMaterial);
        setCachedRenderState(gfxRsAlphaBlendEnable, 1);
        break;
    case 2:
        setCachedRenderState(gfxRsAlphaTestEnable, 0);
        // Alpha comes from the diffuse colour alone, so the texture's own alpha has no effect in
        // this mode.
        setCachedTextureStageState(0, gfxTssAlphaOp, gfxTopSelectArg2);
        setCachedRenderState(gfxRsColourVertex, 1);
        setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsMaterial);
        setCachedRenderState(gfxRsAlphaBlendEnable, 1);
        break;
    case 3:
        setCachedRenderState(gfxRsAlphaTestEnable, 0);
        setCachedTextureStageState(0, gfxTssAlphaOp, gfxTopModulate);
        // This overrides the operation chosen in step 7, so the vertex colour tints the texture
        // even in shading mode 0.
        setCachedTextureStageState(0, gfxTssColourOp, gfxTopModulate);
        setCachedRenderState(gfxRsColourVertex, 1);
        setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsColour1);
        setCachedRenderState(gfxRsAlphaBlendEnable, 1);
        break;
    default:
        break;
    }
    if (alphaMode >= 0 && alphaMode <= 3)
        setCachedRenderState(gfxRsSpecularEnable, 0);

    // 10. Fog only where the scene, the material and the device all have it.
    const bool fog =
        fogMode == 1 && m->getFoggingMode() == 1 && (gfxState.caps.rasterCaps & gfxRasterFogTable);
    // The state is written in both cases, because fog left on by the previous material would
    // otherwise carry over to this one.
    setCachedRenderState(gfxRsFogEnable, fog ? 1 : 0);

    // 11.
    setCachedRenderState(gfxRsNormalizeNormals, 1);
}
