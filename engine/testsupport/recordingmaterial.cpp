// Device materials of the recording context.
#include "recordingmaterial.h"

#include "oxmaterial.h"
#include "recordingcontext.h"

namespace oxtest {

namespace {

// Divides by 256 and not 255, so a full channel of 255 becomes 0.99609375 and never reaches 1.
// Without withAlpha, out[3] is left as it was, which keeps the opacity that update puts in the
// diffuse and ambient alpha.
void takeColour(float* out, const oxCColour& c, bool withAlpha) {
    out[0] = float(c.getRed()) / 256.0f;
    out[1] = float(c.getGreen()) / 256.0f;
    out[2] = float(c.getBlue()) / 256.0f;
    if (withAlpha)
        out[3] = float(c.getAlpha()) / 256.0f;
}

// Clears only red, green and blue; the fourth element keeps its value.
void zeroColour(float* out) {
    out[0] = out[1] = out[2] = 0.0f;
}

} // namespace

RecordingMaterial::RecordingMaterial(RecordingContext* context, const oxCName& name)
    : oxCDeviceMaterial(context, name), log_label(std::string("material:") + name.getString()) {}

RecordingMaterial::~RecordingMaterial() = default;

// The cast holds because the constructor accepts only a RecordingContext and passes it on to the
// base class.
RecordingContext& RecordingMaterial::rc() const {
    return *static_cast<RecordingContext*>(context);
}

void RecordingMaterial::update(oxCMaterial* material) {
    CallLog::Scope scope(rc().log());
    ++updates;
    last_update = material;
    // Fetched once and kept, since reading the changes also clears them; a second read would lose
    // them. A null material counts as having no changes, which makes the return below come before
    // the first dereference.
    const uint32_t bits = material ? material->getStateChanges() : 0;
    last_taken = bits;
    // The record is null when this update runs inside another operation, so the pointer is
    // attached only to a call that was logged.
    if (Call* c = rc().log().record(this, log_label, "update", "%#x", bits))
        c->pointers.push_back(material);
    if (bits == 0)
        return;
    ++takes;
    // Stays set over further updates until takeChanged collects it; an update that finds no bits
    // does not reset it.
    changed = true;
    State& s = material_state;
    // A negative override means none is in force; zero is a real override and makes the material
    // fully transparent.
    const float override = material->getOpacityOverride();
    if (bits & OX_MATERIAL_CHANGE_OPACITY) {
        s.opacity = material->getOpacity();
        if (override >= 0.0f)
            s.opacity *= override;
        // The opacity lives in the alpha of both colours, which is why the ambient and diffuse
        // steps below copy only red, green and blue. An opacity of 0.8 with an override of 0.5
        // gives 0.4 in each.
        s.diffuse[3] = s.ambient[3] = s.opacity;
        s.scaledOpacity = s.opacity * 255.0f;
        s.textureFactor = uint32_t(int(s.opacity * 255.0f * 255.0f)) << 24;
    }
    if (bits & OX_MATERIAL_CHANGE_AMBIENT)
        takeColour(s.ambient, material->getAmbientColour(), false);
    if (bits & OX_MATERIAL_CHANGE_COLOUR)
        takeColour(s.diffuse, material->getDiffuseColour(), false);
    if (bits & OX_MATERIAL_CHANGE_SPECULAR) {
        // Any override in force suppresses the highlight, whatever specular colour the material
        // has.
        if (override >= 0.0f)
            zeroColour(s.specular);
        else
            takeColour(s.specular, material->getSpecularColour(), false);
    }
    if (bits & OX_MATERIAL_CHANGE_HIGHLIGHT) {
        s.highlight = material->getHighlight();
        s.power = 1.0f / s.highlight;
    }
    if (bits & OX_MATERIAL_CHANGE_MASK_COLOUR) {
        s.maskColour = material->getMaskColour().getARGB();
        // Drops the alpha byte: 0xFF102030 becomes 0x00102030.
        s.maskColourRGB = s.maskColour & 0x00FFFFFFu;
    }
    if (bits & OX_MATERIAL_CHANGE_SELF_ILLUMINATION)
        takeColour(s.emissive, material->getSelfIlluminationColour(), true);
    if (bits & OX_MATERIAL_CHANGE_CULLING) {
        // The culled side is turned into the winding to discard: front faces map to
        // counter-clockwise and back faces to clockwise. An unknown mode keeps the previous value.
        switch (material->getCullingMode()) {
        case OX_CULLING_OFF:
            s.cull = CullNone;
            break;
        case OX_CULLING_FRONT:
            s.cull = CullCounterClockwise;
            break;
        case OX_CULLING_BACK:
            s.cull = CullClockwise;
            break;
        default:
            break;
        }
    }
    if (bits & OX_MATERIAL_CHANGE_GEOMETRY)
        s.geometryMode = material->getGeometryMode();
    if (bits & OX_MATERIAL_CHANGE_TEXTURING)
        s.texturingMode = material->getTexturingMode();
    if (bits & OX_MATERIAL_CHANGE_SHADING)
        s.shadingMode = material->getShadingMode();
    if (bits & OX_MATERIAL_CHANGE_MASKING)
        s.maskingMode = material->getMaskingMode();
    if (bits & OX_MATERIAL_CHANGE_ALPHA)
        s.alphaMode = material->getAlphaMode();
    if (bits & OX_MATERIAL_CHANGE_CLAMP)
        s.clampMode = material->getClampMode();
    if (bits & OX_MATERIAL_CHANGE_ENVMAP)
        s.envMapMode = material->getEnvMapMode();
    if (bits & OX_MATERIAL_CHANGE_FOGGING)
        s.foggingMode = material->getFoggingMode();
    if (bits & OX_MATERIAL_CHANGE_TEXTURE)
        s.texture = material->getTexture();
    if (bits & OX_MATERIAL_CHANGE_TEXTURE2)
        s.texture2 = material->getTexture2();
    if (bits & OX_MATERIAL_CHANGE_FPS)
        s.fps = material->getFps();
    // Whatever changed: the texturing mode counts only with a texture, and blending or an
    // opacity below 1 leaves no specular highlight.
    s.effectiveTexturingMode = s.texture ? s.texturingMode : 0;
    // Runs after every update that took bits, since either input may have changed earlier. The
    // colour is overwritten and not saved, so going back to opaque restores it only when the
    // specular bit arrives again.
    if (s.alphaMode != 0 || s.opacity != 1.0f)
        zeroColour(s.specular);
}

// Reads and resets the flag in one step, so a second call returns false until another update takes
// bits.
bool RecordingMaterial::takeChanged() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "takeChanged");
    const bool was = changed;
    changed = false;
    return was;
}

void RecordingMaterial::select() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "select");
    ++selects;
}

bool RecordingMaterial::supportsMultiTexture() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "supportsMultiTexture");
    return rc().multiTextureSupport();
}

} // namespace oxtest
