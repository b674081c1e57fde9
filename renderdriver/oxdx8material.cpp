// The driver's device materials: taking an engine material's changes.
#include "oxdx8material.h"

#include "oxdx8liveobjects.h"
#include "oxmaterial.h"

namespace {

// Red, green and blue bytes over 256 (not 255), as the device material has always taken them.
void takeColour(gfxColourValue& out, const oxCColour& c) {
    // Alpha is left alone, because it has other sources: opacity for diffuse and ambient, the
    // colour's own alpha for emissive.
    out.r = float(c.getRed()) / 256.0f;
    out.g = float(c.getGreen()) / 256.0f;
    out.b = float(c.getBlue()) / 256.0f;
}

} // namespace

// The set is built on the first call, so it is ready for the first constructor that registers
// itself, whatever the order of static initialisation.
oxDX8LiveObjects& oxCDX8Material::live() {
    static oxDX8LiveObjects objects;
    return objects;
}

oxCDX8Material::oxCDX8Material(oxCRenderContext* context_, const oxCName& name_)
    : oxCDeviceMaterial(context_, name_) {
    deviceMaterial = gfxMaterial{};
    // Never drawn with before the first update; culling nothing is the harmless value.
    cull = gfxCullNone;
    live().add(this);
}

oxCDX8Material::~oxCDX8Material() {
    live().remove(this);
}

// A value whose bit is not set keeps what an earlier update gave it, so the fields add up to the
// material's state over many calls. The values at the end depend on several fields and are worked
// out again whenever any bit is set.
void oxCDX8Material::update(oxCMaterial* material) {
    if (!material)
        return;
    const uint32_t bits = material->getStateChanges();
    if (bits == 0)
        return;
    changed = true;
    const float override = material->getOpacityOverride();
    if (bits & OX_MATERIAL_CHANGE_OPACITY) {
        opacity = material->getOpacity();
        // A negative override means there is none. Otherwise it scales the material's own opacity:
        // 0.5 with an override of 0.5 gives 0.25.
        if (override >= 0.0f)
            opacity *= override;
        deviceMaterial.diffuse.a = opacity;
        deviceMaterial.ambient.a = opacity;
        scaledOpacity = opacity * 255.0f;
        textureFactor = uint32_t(int64_t(opacity * 255.0f * 255.0f)) << 24;
    }
    if (bits & OX_MATERIAL_CHANGE_AMBIENT)
        takeColour(deviceMaterial.ambient, material->getAmbientColour());
    if (bits & OX_MATERIAL_CHANGE_COLOUR)
        takeColour(deviceMaterial.diffuse, material->getDiffuseColour());
    if (bits & OX_MATERIAL_CHANGE_SPECULAR) {
        // Any override in force removes the highlight, even an override of 1 that leaves the
        // opacity as it was.
        if (override >= 0.0f)
            deviceMaterial.specular.r = deviceMaterial.specular.g = deviceMaterial.specular.b =
                0.0f;
        else
            takeColour(deviceMaterial.specular, material->getSpecularColour());
    }
    if (bits & OX_MATERIAL_CHANGE_HIGHLIGHT) {
        highlight = material->getHighlight();
        // The power is the reciprocal, so a smaller highlight value gives a tighter spot: 0.05
        // becomes a power of 20.
        deviceMaterial.power = 1.0f / highlight;
    }
    if (bits & OX_MATERIAL_CHANGE_MASK_COLOUR) {
        maskColour = material->getMaskColour().getARGB();
        // The second copy has its alpha byte cleared: 0xFFFF00FF is kept as 0x00FF00FF.
        maskColourRGB = maskColour & 0x00FFFFFFu;
    }
    if (bits & OX_MATERIAL_CHANGE_SELF_ILLUMINATION) {
        const oxCColour& c = material->getSelfIlluminationColour();
        takeColour(deviceMaterial.emissive, c);
        deviceMaterial.emissive.a = float(c.getAlpha()) / 256.0f;
    }
    if (bits & OX_MATERIAL_CHANGE_CULLING) {
        // A mode outside these three leaves the cull value of the last update in place.
        switch (material->getCullingMode()) {
        case OX_CULLING_OFF:
            cull = gfxCullNone;
            break;
        case OX_CULLING_FRONT:
            cull = gfxCullCounterClockwise;
            break;
        case OX_CULLING_BACK:
            cull = gfxCullClockwise;
            break;
        default:
            break;
        }
    }
    if (bits & OX_MATERIAL_CHANGE_GEOMETRY)
        geometryMode = material->getGeometryMode();
    if (bits & OX_MATERIAL_CHANGE_TEXTURING)
        texturingMode = material->getTexturingMode();
    if (bits & OX_MATERIAL_CHANGE_SHADING)
        shadingMode = material->getShadingMode();
    if (bits & OX_MATERIAL_CHANGE_MASKING)
        maskingMode = material->getMaskingMode();
    if (bits & OX_MATERIAL_CHANGE_ALPHA)
        alphaMode = material->getAlphaMode();
    if (bits & OX_MATERIAL_CHANGE_CLAMP)
        clampMode = material->getClampMode();
    if (bits & OX_MATERIAL_CHANGE_ENVMAP)
        envMapMode = material->getEnvMapMode();
    if (bits & OX_MATERIAL_CHANGE_FOGGING)
        foggingMode = material->getFoggingMode();
    // Both texture pointers are stored as they come and never deleted by this class.
    if (bits & OX_MATERIAL_CHANGE_TEXTURE)
        texture = material->getTexture();
    if (bits & OX_MATERIAL_CHANGE_TEXTURE2)
        texture2 = material->getTexture2();
    if (bits & OX_MATERIAL_CHANGE_FPS)
        fps = material->getFps();

    // Whatever changed: the texturing mode counts only with a texture, and blending or an
    // opacity below 1 leaves no highlight.
    effectiveTexturingMode = texture ? texturingMode : 0;
    // This has to follow the opacity, alpha mode and specular steps: a change to blending alone
    // must clear a specular colour taken in an earlier update. Opacity starts at 0, so the colour
    // is also cleared until an opacity of exactly 1 has been taken.
    if (alphaMode != 0 || opacity != 1.0f)
        deviceMaterial.specular.r = deviceMaterial.specular.g = deviceMaterial.specular.b = 0.0f;
}

// Reading resets the flag, so a second call gives false until an update with at least one bit set
// comes in between.
bool oxCDX8Material::takeChanged() {
    const bool was = changed;
    changed = false;
    return was;
}
