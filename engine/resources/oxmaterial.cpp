// oxCMaterial: settings with change bits, their hand-over to the device material, copying, and
// the material script block.
#include "oxmaterial.h"

#include "oxdeviceholder.h"
#include "oxkeywords.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"

namespace {

// The value keywords of each mode, indexed by the mode's value.
const int kGeometryIds[] = {oxID_POINTS, oxID_WIREFRAME, oxID_HIDDENLINE, oxID_SOLID};
// The position in each of these tables is the enum value from the header, so OX_TEXTURING_ADDITIVE
// (3) must find oxID_ADDITIVE at index 3. An entry put in the middle would change both what
// scripts mean when read and what is written for existing modes.
const int kTexturingIds[] = {oxID_OFF, oxID_AFFINE, oxID_PERSPECTIVE, oxID_ADDITIVE};
const int kShadingIds[] = {oxID_OFF, oxID_FLAT, oxID_GOURAUD, oxID_VERTEX, oxID_COLOUR};
// Masking, clamp, environment mapping and fogging share this table, which works because their
// enums all use 0 for off and 1 for on.
const int kOnOffIds[] = {oxID_OFF, oxID_ON};
const int kAlphaIds[] = {oxID_OFF, oxID_ON, oxID_VERTEX, oxID_MODULATE};
const int kCullingIds[] = {oxID_OFF, oxID_FRONT, oxID_BACK};

// A mode keyword of the block: the value keywords of its mode and how a read value is set.
struct ModeKeyword {
    // The symbol that opens the record; the lookup in modeKeyword compares against it.
    int keyword;
    const int* ids;
    int count;
    // A plain function pointer, so the lambdas in the table must not capture anything. Each casts
    // the index to its own enum and calls the public setter, which keeps the change bits right for
    // values that come from a script.
    void (*set)(oxCMaterial& material, int value);
};

// Takes the table by reference to array, so N is deduced from it and the count cannot drift from
// the number of ids when a mode gains a value.
template <size_t N>
constexpr ModeKeyword mode(int keyword, const int (&ids)[N], void (*set)(oxCMaterial&, int)) {
    return ModeKeyword{keyword, ids, int(N), set};
}

// Reading and writing both go through this table: readBlock turns a symbol into a value with
// modeOf, and writeMode indexes ids with the value. A mode added here is read at once, but
// writeScript still needs its own writeMode call.
const ModeKeyword kModeKeywords[] = {
    mode(oxID_GEOMETRY, kGeometryIds,
         [](oxCMaterial& m, int v) { m.setGeometryMode(oxGeometryMode(v)); }),
    mode(oxID_TEXTURING, kTexturingIds,
         [](oxCMaterial& m, int v) { m.setTexturingMode(oxTexturingMode(v)); }),
    mode(oxID_SHADING, kShadingIds,
         [](oxCMaterial& m, int v) { m.setShadingMode(oxShadingMode(v)); }),
    mode(oxID_MASKING, kOnOffIds,
         [](oxCMaterial& m, int v) { m.setMaskingMode(oxMaskingMode(v)); }),
    mode(oxID_ALPHA, kAlphaIds, [](oxCMaterial& m, int v) { m.setAlphaMode(oxAlphaMode(v)); }),
    mode(oxID_CLAMP, kOnOffIds, [](oxCMaterial& m, int v) { m.setClampMode(oxClampMode(v)); }),
    mode(oxID_ENVMAP, kOnOffIds, [](oxCMaterial& m, int v) { m.setEnvMapMode(oxEnvMapMode(v)); }),
    mode(oxID_FOGGING, kOnOffIds,
         [](oxCMaterial& m, int v) { m.setFoggingMode(oxFoggingMode(v)); }),
    mode(oxID_CULLING, kCullingIds,
         [](oxCMaterial& m, int v) { m.setCullingMode(oxCullingMode(v)); }),
};

// The entry of a mode keyword, or null.
const ModeKeyword* modeKeyword(int keyword) {
    for (const ModeKeyword& m : kModeKeywords)
        if (m.keyword == keyword)
            return &m;
    // Null tells readBlock to try its switch of other keywords, and tells writeMode to write an
    // empty list.
    return nullptr;
}

// The mode value of a value keyword, or -1.
int modeOf(const ModeKeyword& m, int id) {
    for (int i = 0; i < m.count; ++i)
        if (m.ids[i] == id)
            return i;
    return -1;
}

// value x channel truncated toward zero, clamped to 0..255 (checked before converting, so that
// no float is converted out of the int range).
int scaledChannel(float value, int channel) {
    // For example 0.5 x 255 is 127.5 and gives 127, while 1.5 x 200 is 300 and gives 255.
    const float v = value * float(channel);
    // Written as a negated comparison so that NaN, which fails every comparison, gives 0 here
    // instead of reaching the conversion to int.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return int(v);
}

oxCColour grey(float value) {
    const int g = scaledChannel(value, 255);
    return oxCColour(g, g, g, 255);
}

} // namespace

// The new material starts with its own content id, synced at 0 and every change bit set, so its
// first select passes the full set of settings to the device material.
oxCMaterial::oxCMaterial(bool withDeviceMaterial)
    : ambient_colour(25, 25, 25, 255), colour(255, 255, 255, 255), specular_colour(0, 0, 0, 255),
      mask_colour(0, 0, 0, 255), self_illumination_colour(0, 0, 0, 255), content(oxNewContentId()) {
    if (!withDeviceMaterial)
        return;
    if (oxCRenderContext* ctx = oxCRenderDevice::getActiveContext())
        share = oxShareDevice(ctx, ctx->createMaterial(oxCName("UNNAMED")));
}

// The memberwise copy takes the share, the content id, the synced id and the pending bits
// together. select relies on that: equal content ids mean equal settings, so two unchanged copies
// can keep using one device material.
oxCMaterial::oxCMaterial(const oxCMaterial& other) = default;

oxCMaterial& oxCMaterial::operator=(const oxCMaterial& other) = default;

// The last copy to go releases the device material (see oxHoldDevice).
oxCMaterial::~oxCMaterial() = default;

// ---- setters -----------------------------------------------------------------------------------

void oxCMaterial::markChanged(uint32_t bits) {
    // Bits gather until they are taken, so several setters before one select end in a single
    // update. The new content id is what separates this material from copies that still carry the
    // old one; a field changed without this call would go unnoticed by select.
    state_changes |= bits;
    content = oxNewContentId();
}

// Generates one setter per mode. The comparison matters beyond saving work: storing an equal value
// must not issue a new content id, or copies with the same settings would stop sharing their
// device material.
#define OX_MODE_SETTER(Name, Type, field, bit)                                                     \
    void oxCMaterial::Name(Type mode) {                                                            \
        if (field != mode) {                                                                       \
            field = mode;                                                                          \
            markChanged(bit);                                                                      \
        }                                                                                          \
    }

OX_MODE_SETTER(setGeometryMode, oxGeometryMode, geometry_mode, OX_MATERIAL_CHANGE_GEOMETRY)
OX_MODE_SETTER(setTexturingMode, oxTexturingMode, texturing_mode, OX_MATERIAL_CHANGE_TEXTURING)
OX_MODE_SETTER(setShadingMode, oxShadingMode, shading_mode, OX_MATERIAL_CHANGE_SHADING)
OX_MODE_SETTER(setMaskingMode, oxMaskingMode, masking_mode, OX_MATERIAL_CHANGE_MASKING)
OX_MODE_SETTER(setAlphaMode, oxAlphaMode, alpha_mode, OX_MATERIAL_CHANGE_ALPHA)
OX_MODE_SETTER(setClampMode, oxClampMode, clamp_mode, OX_MATERIAL_CHANGE_CLAMP)
OX_MODE_SETTER(setEnvMapMode, oxEnvMapMode, envmap_mode, OX_MATERIAL_CHANGE_ENVMAP)
OX_MODE_SETTER(setFoggingMode, oxFoggingMode, fogging_mode, OX_MATERIAL_CHANGE_FOGGING)
OX_MODE_SETTER(setCullingMode, oxCullingMode, culling_mode, OX_MATERIAL_CHANGE_CULLING)

#undef OX_MODE_SETTER

void oxCMaterial::setColourField(oxCColour& field, const oxCColour& c, uint32_t bit) {
    // Compares the packed ARGB value, so a difference in alpha alone also counts as a change.
    if (field.getARGB() != c.getARGB()) {
        field = c;
        markChanged(bit);
    }
}

void oxCMaterial::setColour(const oxCColour& c) {
    setColourField(colour, c, OX_MATERIAL_CHANGE_COLOUR);
}

void oxCMaterial::setAmbientColour(const oxCColour& c) {
    setColourField(ambient_colour, c, OX_MATERIAL_CHANGE_AMBIENT);
}

void oxCMaterial::setSpecularColour(const oxCColour& c) {
    setColourField(specular_colour, c, OX_MATERIAL_CHANGE_SPECULAR);
}

void oxCMaterial::setMaskColour(const oxCColour& c) {
    setColourField(mask_colour, c, OX_MATERIAL_CHANGE_MASK_COLOUR);
}

void oxCMaterial::setSelfIlluminationColour(const oxCColour& c) {
    setColourField(self_illumination_colour, c, OX_MATERIAL_CHANGE_SELF_ILLUMINATION);
}

// These three replace the whole colour with a grey, so an earlier hue is lost: setDiffuse(0.5)
// after a red leaves 127, 127, 127.
void oxCMaterial::setAmbient(float value) {
    setAmbientColour(grey(value));
}
void oxCMaterial::setDiffuse(float value) {
    setColour(grey(value));
}
void oxCMaterial::setSpecular(float value) {
    setSpecularColour(grey(value));
}

// Whole channel values limit the precision: setAmbient(0.5) stores 127, which is about 0.498 of
// full, so a value does not come back exactly as it was set.
float oxCMaterial::getAmbient() const {
    return float(ambient_colour.getIntensity()) * (1.0f / 255.0f);
}
float oxCMaterial::getDiffuse() const {
    return float(colour.getIntensity()) * (1.0f / 255.0f);
}
float oxCMaterial::getSpecular() const {
    return float(specular_colour.getIntensity()) * (1.0f / 255.0f);
}

void oxCMaterial::setOpacity(float value) {
    if (opacity != value) {
        opacity = value;
        markChanged(OX_MATERIAL_CHANGE_OPACITY);
    }
}

void oxCMaterial::setHighlight(float value) {
    if (highlight != value) {
        highlight = value;
        markChanged(OX_MATERIAL_CHANGE_HIGHLIGHT);
    }
}

void oxCMaterial::setFps(float value) {
    if (fps != value) {
        fps = value;
        markChanged(OX_MATERIAL_CHANGE_FPS);
    }
}

// Marks specular as well as opacity because an override in force also suppresses the specular
// colour, although the stored specular colour itself stays the same.
void oxCMaterial::setOpacityOverride(float value) {
    opacity_override = value;
    markChanged(OX_MATERIAL_CHANGE_OPACITY | OX_MATERIAL_CHANGE_SPECULAR);
}

// Only the pointer is stored and compared. The material does not own the texture, and a change
// inside the same texture object sets no bit here.
void oxCMaterial::setTexture(oxCTexture* t) {
    if (texture != t) {
        texture = t;
        markChanged(OX_MATERIAL_CHANGE_TEXTURE);
    }
}

void oxCMaterial::setTexture2(oxCTexture* t) {
    if (texture2 != t) {
        texture2 = t;
        markChanged(OX_MATERIAL_CHANGE_TEXTURE2);
    }
}

// ---- state -------------------------------------------------------------------------------------

uint32_t oxCMaterial::getStateChanges() {
    // Reading empties the set, so a second caller would get 0 and the device material would miss
    // those changes.
    const uint32_t changes = state_changes;
    state_changes = 0;
    return changes;
}

bool oxCMaterial::isTransparent() const {
    // Stated as the negation of the opaque case, so a NaN opacity counts as transparent. Any
    // override other than exactly -1 counts too, even one of 1.0 that would leave the opacity as
    // it is.
    return !(opacity >= 1.0f && opacity_override == -1.0f && alpha_mode == OX_ALPHA_OFF);
}

bool oxCMaterial::supportMultiTexture() {
    oxCDeviceMaterial* device = getDeviceMaterial();
    return device && device->supportsMultiTexture();
}

void oxCMaterial::select() {
    oxCRenderContext* ctx = oxCRenderDevice::getActiveContext();
    // Needs both a device material and an active context; otherwise the pending bits stay set for
    // a later select.
    if (!getDeviceMaterial() || !ctx)
        return;
    // share->given is the content id the device material last received, from whichever copy. When
    // it equals this material's id, the device already holds these settings and no split is
    // needed.
    if (share->given != content) {
        // Another copy has given the shared device material its own settings: this material
        // takes one of its own rather than draw with them.
        if (share.use_count() > 1 && share->given != 0)
            if (auto own = oxShareDevice(ctx, ctx->createMaterial(oxCName("UNNAMED"))))
                share = std::move(own);
        // A device material that holds what this material never gave is given everything.
        if (share->given != synced)
            state_changes = 0xFFFFFFFFu;
    }
    // Fetched after the block above, since share may have been replaced there.
    oxCDeviceMaterial* device = getDeviceMaterial();
    if (state_changes != 0)
        device->update(this);
    // Recording both ids lets the next select tell whether another copy used the device material
    // in between.
    share->given = synced = content;
    ctx->selectMaterial(device);
}

void oxCMaterial::copyTo(oxCMaterial* target) const {
    if (!target || target == this)
        return;
    // Each setter compares first, so a setting the target already has leaves its bit alone.
    target->setGeometryMode(geometry_mode);
    target->setTexturingMode(texturing_mode);
    target->setShadingMode(shading_mode);
    target->setMaskingMode(masking_mode);
    target->setAlphaMode(alpha_mode);
    target->setClampMode(clamp_mode);
    target->setEnvMapMode(envmap_mode);
    target->setFoggingMode(fogging_mode);
    target->setColour(colour);
    target->setOpacity(opacity);
    target->setAmbientColour(ambient_colour);
    target->setColour(colour);
    target->setSpecularColour(specular_colour);
    target->setHighlight(highlight);
    target->setCullingMode(culling_mode);
    target->setMaskColour(mask_colour);
    target->setTexture(texture);
    target->setTexture2(texture2);
    target->setFps(fps);
    target->setSelfIlluminationColour(self_illumination_colour);
    // This setter marks its bits without comparing, so the target ends with opacity and specular
    // pending and a new content id even when nothing differed.
    target->setOpacityOverride(opacity_override);
}

// ---- script ------------------------------------------------------------------------------------

bool oxCMaterial::readScript(oxCScript* s) {
    if (!oxblock::readOpen(s))
        return false;
    return readBlock(s);
}

bool oxCMaterial::readBlock(oxCScript* s) {
    oxCScene* scene = oxCScene::ofScript(s);
    // The colour that a later diffuse scales: white until the block names one.
    int base[3] = {255, 255, 255};
    // Entry::failed ends the reading, and Entry::unknown leaves a keyword this block does not
    // handle to readEntries. Settings read before a failure stay in the material.
    return oxblock::readEntries(s, [&](int keyword) {
        // Mode keywords: a value symbol out of the table is error 2, the mode stays.
        if (const ModeKeyword* m = modeKeyword(keyword)) {
            int id = 0;
            if (!oxblock::readSymbolValue(s, id))
                return oxblock::Entry::failed;
            const int value = modeOf(*m, id);
            if (value >= 0)
                m->set(*this, value);
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            return oxblock::Entry::read;
        }

        switch (keyword) {
        case oxID_NAME:
            if (!oxCScene::readName(s, OX_TRANSLATE_MATERIAL, "material", name))
                return oxblock::Entry::failed;
            break;
        case oxID_TEXTURE:
        case oxID_SECONDTEXTURE: {
            oxCName textureName;
            if (!oxCScene::readReference(s, OX_TRANSLATE_TEXTURE, textureName))
                return oxblock::Entry::failed;
            // A texture that is not in the scene's registry, or a script without a scene, sets
            // null and so drops any texture the material had. The name is read in every case to
            // keep the script at the next keyword.
            oxCTexture* found = scene ? scene->findTexture(textureName) : nullptr;
            if (keyword == oxID_TEXTURE)
                setTexture(found);
            else
                setTexture2(found);
            break;
        }
        case oxID_VERTEX: {
            // The value is read only to move past it; no setting follows from it.
            int ignored;
            if (!oxblock::readSymbolValue(s, ignored))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_COLOUR:
            // Changes nothing on its own; it only sets the base for a diffuse that follows. Order
            // therefore counts: colour 200 100 0 and then diffuse 0.5 gives 100 50 0, while the
            // same diffuse placed first gives 127 127 127.
            if (!oxblock::readInts(s, base, 3))
                return oxblock::Entry::failed;
            break;
        case oxID_OPACITY:
        case oxID_AMBIENT:
        case oxID_DIFFUSE:
        case oxID_SPECULAR:
        case oxID_HIGHLIGHT:
        case oxID_FPS: {
            float v;
            if (!oxblock::readFloat(s, v))
                return oxblock::Entry::failed;
            switch (keyword) {
            case oxID_OPACITY:
                setOpacity(v);
                break;
            case oxID_AMBIENT:
                setAmbient(v);
                break;
            case oxID_DIFFUSE:
                // Goes through setColour with the base rather than setDiffuse, which would make a
                // grey and ignore the block's colour.
                setColour(oxCColour(scaledChannel(v, base[0]), scaledChannel(v, base[1]),
                                    scaledChannel(v, base[2]), 255));
                break;
            case oxID_SPECULAR:
                setSpecular(v);
                break;
            case oxID_HIGHLIGHT:
                setHighlight(v);
                break;
            default:
                setFps(v);
                break;
            }
            break;
        }
        case oxID_BACKFACECULL: {
            int v;
            if (!oxblock::readInt(s, v))
                return oxblock::Entry::failed;
            // Only 1 turns back-face culling on and any other number turns culling off; front
            // culling can be had only through the culling keyword.
            setCullingMode(v == 1 ? OX_CULLING_BACK : OX_CULLING_OFF);
            break;
        }
        case oxID_MASKCOLOUR:
        case oxID_AMBIENTCOLOUR:
        case oxID_SELFILLUMINATION:
        case oxID_DIFFUSECOLOUR:
        case oxID_SPECULARCOLOUR: {
            int c[3];
            if (!oxblock::readInts(s, c, 3))
                return oxblock::Entry::failed;
            const oxCColour value(c[0], c[1], c[2], 255);
            switch (keyword) {
            case oxID_MASKCOLOUR:
                setMaskColour(value);
                break;
            case oxID_AMBIENTCOLOUR:
                setAmbientColour(value);
                break;
            case oxID_SELFILLUMINATION:
                setSelfIlluminationColour(value);
                break;
            case oxID_DIFFUSECOLOUR:
                // Replaces the main colour outright, without the base, so a later diffuse still
                // scales the base and not this value.
                setColour(value);
                break;
            default:
                setSpecularColour(value);
                break;
            }
            break;
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

namespace {

// Uses the same tables as reading, so a mode comes back with its value: alpha mode 3 is written as
// oxID_MODULATE, which modeOf finds at index 3 again.
bool writeMode(oxCScript* s, int keyword, int value) {
    const ModeKeyword* m = modeKeyword(keyword);
    if (m && value >= 0 && value < m->count)
        return s->writeSymbolWithSymbol(keyword, m->ids[value]);
    // A value outside the table writes an empty list.
    return s->writeSymbol(keyword) && s->writeBeginList() && s->writeEnd();
}

} // namespace

bool oxCMaterial::writeScript(oxCScript* s) {
    // Each step runs only while ok holds, so nothing more is written after the first failure. The
    // opacity override is not part of the block.
    bool ok = s->writeSymbol(oxID_MATERIAL) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(oxID_NAME, name.getString());
    ok = ok && writeMode(s, oxID_GEOMETRY, geometry_mode);
    ok = ok && writeMode(s, oxID_TEXTURING, texturing_mode);
    ok = ok && writeMode(s, oxID_SHADING, shading_mode);
    ok = ok && writeMode(s, oxID_MASKING, masking_mode);
    ok = ok && writeMode(s, oxID_ALPHA, alpha_mode);
    ok = ok && writeMode(s, oxID_CLAMP, clamp_mode);
    ok = ok && writeMode(s, oxID_ENVMAP, envmap_mode);
    ok = ok && writeMode(s, oxID_FOGGING, fogging_mode);
    // Writes the final colour under diffusecolour, which is read back as it stands and does not
    // depend on a base colour as diffuse does.
    ok = ok && s->writeSymbolWithColour(oxID_DIFFUSECOLOUR, colour);
    ok = ok && s->writeSymbolWithColour(oxID_AMBIENTCOLOUR, ambient_colour);
    ok = ok && s->writeSymbolWithColour(oxID_SPECULARCOLOUR, specular_colour);
    ok = ok && s->writeSymbolWithFloat(oxID_OPACITY, opacity, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_HIGHLIGHT, highlight, 10);
    ok = ok && writeMode(s, oxID_CULLING, culling_mode);
    ok = ok && s->writeSymbolWithColour(oxID_MASKCOLOUR, mask_colour);
    // Textures are written by name and found again by name when read, so a texture that is absent
    // from the reading scene comes back as null.
    if (texture)
        ok = ok && s->writeSymbolWithString(oxID_TEXTURE, texture->getName().getString());
    if (texture2)
        ok = ok && s->writeSymbolWithString(oxID_SECONDTEXTURE, texture2->getName().getString());
    ok = ok && s->writeSymbolWithFloat(oxID_FPS, fps, 10);
    ok = ok && s->writeSymbolWithColour(oxID_SELFILLUMINATION, self_illumination_colour);
    return ok && s->writeEnd();
}
