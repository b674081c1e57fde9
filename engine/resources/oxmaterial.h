// oxCMaterial: how a mesh or a drawn primitive is filled, textured, shaded, blended, culled and
// fogged, with its colours and up to two textures. Every setter records which setting really
// changed; select hands only those changes to the render driver's device material, then makes
// it current. Copies share one device material until their settings differ: a copy selected
// with settings the device material was not given takes one of its own. The last holder of a
// device material releases it.
#pragma once

#include "oxcolour.h"
#include "oxdeviceholder.h"
#include "oxname.h"
#include "oxscript.h"

#include <cstdint>
#include <memory>

class oxCDeviceMaterial;
class oxCTexture;

enum oxGeometryMode : int32_t {
    OX_GEOMETRY_POINTS = 0,
    OX_GEOMETRY_WIREFRAME = 1,
    OX_GEOMETRY_HIDDENLINE = 2,
    OX_GEOMETRY_SOLID = 3
};
enum oxTexturingMode : int32_t {
    OX_TEXTURING_OFF = 0,
    OX_TEXTURING_AFFINE = 1,
    OX_TEXTURING_PERSPECTIVE = 2,
    OX_TEXTURING_ADDITIVE = 3
};
enum oxShadingMode : int32_t {
    OX_SHADING_OFF = 0,
    OX_SHADING_FLAT = 1,
    OX_SHADING_GOURAUD = 2,
    OX_SHADING_VERTEX = 3,
    OX_SHADING_COLOUR = 4
};
enum oxMaskingMode : int32_t { OX_MASKING_OFF = 0, OX_MASKING_ON = 1 };
enum oxAlphaMode : int32_t {
    OX_ALPHA_OFF = 0,
    OX_ALPHA_ON = 1,
    OX_ALPHA_VERTEX = 2,
    OX_ALPHA_MODULATE = 3
};
enum oxClampMode : int32_t { OX_CLAMP_OFF = 0, OX_CLAMP_ON = 1 };
enum oxEnvMapMode : int32_t { OX_ENVMAP_OFF = 0, OX_ENVMAP_ON = 1 };
enum oxFoggingMode : int32_t { OX_FOGGING_OFF = 0, OX_FOGGING_ON = 1 };
enum oxCullingMode : int32_t { OX_CULLING_OFF = 0, OX_CULLING_FRONT = 1, OX_CULLING_BACK = 2 };

// The change bits, one per setting (0x1 is set only by the constructor).
enum : uint32_t {
    OX_MATERIAL_CHANGE_NEW = 0x1,
    OX_MATERIAL_CHANGE_OPACITY = 0x2,
    OX_MATERIAL_CHANGE_AMBIENT = 0x4,
    OX_MATERIAL_CHANGE_COLOUR = 0x8,
    OX_MATERIAL_CHANGE_SPECULAR = 0x10,
    OX_MATERIAL_CHANGE_HIGHLIGHT = 0x20,
    OX_MATERIAL_CHANGE_MASK_COLOUR = 0x40,
    OX_MATERIAL_CHANGE_CULLING = 0x80,
    OX_MATERIAL_CHANGE_GEOMETRY = 0x100,
    OX_MATERIAL_CHANGE_TEXTURING = 0x200,
    OX_MATERIAL_CHANGE_SHADING = 0x400,
    OX_MATERIAL_CHANGE_MASKING = 0x800,
    OX_MATERIAL_CHANGE_ALPHA = 0x1000,
    OX_MATERIAL_CHANGE_CLAMP = 0x2000,
    OX_MATERIAL_CHANGE_ENVMAP = 0x4000,
    OX_MATERIAL_CHANGE_FOGGING = 0x8000,
    OX_MATERIAL_CHANGE_TEXTURE = 0x10000,
    OX_MATERIAL_CHANGE_TEXTURE2 = 0x20000,
    OX_MATERIAL_CHANGE_FPS = 0x40000,
    OX_MATERIAL_CHANGE_SELF_ILLUMINATION = 0x80000
};

class oxCMaterial : public oxCScriptedObject {
  public:
    // With a device material made through the active render context (none without one),
    // named "UNNAMED"; without one, select does nothing. All change bits are set.
    explicit oxCMaterial(bool withDeviceMaterial = true);
    // The copy shares the device material (until either changes a setting).
    oxCMaterial(const oxCMaterial& other);
    oxCMaterial& operator=(const oxCMaterial& other);
    virtual ~oxCMaterial();

    // The material block (name through the reading scene's translation, textures found in the
    // scene's registry).
    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;

    // Each setter stores the value and sets its change bit when the value differs.
    void setGeometryMode(oxGeometryMode mode);
    void setTexturingMode(oxTexturingMode mode);
    void setShadingMode(oxShadingMode mode);
    void setMaskingMode(oxMaskingMode mode);
    void setAlphaMode(oxAlphaMode mode);
    void setClampMode(oxClampMode mode);
    void setEnvMapMode(oxEnvMapMode mode);
    void setFoggingMode(oxFoggingMode mode);
    void setCullingMode(oxCullingMode mode);
    oxGeometryMode getGeometryMode() const { return geometry_mode; }
    oxTexturingMode getTexturingMode() const { return texturing_mode; }
    oxShadingMode getShadingMode() const { return shading_mode; }
    oxMaskingMode getMaskingMode() const { return masking_mode; }
    oxAlphaMode getAlphaMode() const { return alpha_mode; }
    oxClampMode getClampMode() const { return clamp_mode; }
    oxEnvMapMode getEnvMapMode() const { return envmap_mode; }
    oxFoggingMode getFoggingMode() const { return fogging_mode; }
    oxCullingMode getCullingMode() const { return culling_mode; }

    // setColour and setDiffuseColour write the same (main) colour.
    void setColour(const oxCColour& c);
    void setDiffuseColour(const oxCColour& c) { setColour(c); }
    void setAmbientColour(const oxCColour& c);
    void setSpecularColour(const oxCColour& c);
    void setMaskColour(const oxCColour& c);
    void setSelfIlluminationColour(const oxCColour& c);
    const oxCColour& getColour() const { return colour; }
    const oxCColour& getDiffuseColour() const { return colour; }
    const oxCColour& getAmbientColour() const { return ambient_colour; }
    const oxCColour& getSpecularColour() const { return specular_colour; }
    const oxCColour& getMaskColour() const { return mask_colour; }
    const oxCColour& getSelfIlluminationColour() const { return self_illumination_colour; }

    // Grey of value x 255 (truncated, clamped to 0..255), alpha 255.
    void setAmbient(float value);
    void setDiffuse(float value);
    void setSpecular(float value);
    // The colour's intensity / 255.
    float getAmbient() const;
    float getDiffuse() const;
    float getSpecular() const;

    void setOpacity(float value);
    void setHighlight(float value);
    void setFps(float value);
    float getOpacity() const { return opacity; }
    float getHighlight() const { return highlight; }
    float getFps() const { return fps; }

    // 0 or more multiplies the opacity and suppresses the specular colour; -1 is none. Always
    // marks opacity and specular changed.
    void setOpacityOverride(float value);
    float getOpacityOverride() const { return opacity_override; }

    void setTexture(oxCTexture* texture);
    void setTexture2(oxCTexture* texture);
    oxCTexture* getTexture() const { return texture; }
    oxCTexture* getTexture2() const { return texture2; }

    oxCName& getName() { return name; }
    const oxCName& getName() const { return name; }

    // Answers the change bits and clears them; for the device material alone.
    uint32_t getStateChanges();
    // Opacity below 1, an override in force, or an alpha mode.
    bool isTransparent() const;
    bool usesTexture(oxCTexture* t) const { return t == texture || t == texture2; }
    bool supportMultiTexture();
    oxCDeviceMaterial* getDeviceMaterial() const { return share ? share->device.get() : nullptr; }

    // Hands pending changes to the device material, then makes it current. A device material
    // that another copy has since given other settings is left to that copy: this material
    // takes one of its own and hands it everything.
    void select();
    // Copies every setting (not the name nor the device material) through the setters, so
    // the target's change bits show what really changed.
    void copyTo(oxCMaterial* target) const;

  private:
    // Records changed settings: their bits, and a new content id.
    void markChanged(uint32_t bits);
    void setColourField(oxCColour& field, const oxCColour& c, uint32_t bit);
    bool readBlock(oxCScript* script);

    oxCName name;
    uint32_t state_changes = 0xFFFFFFFFu;
    float opacity = 1.0f;
    oxCColour ambient_colour;
    oxCColour colour;
    oxCColour specular_colour;
    float highlight = 1.0f;
    oxCColour mask_colour;
    oxGeometryMode geometry_mode = OX_GEOMETRY_SOLID;
    oxTexturingMode texturing_mode = OX_TEXTURING_OFF;
    oxShadingMode shading_mode = OX_SHADING_OFF;
    oxMaskingMode masking_mode = OX_MASKING_OFF;
    oxAlphaMode alpha_mode = OX_ALPHA_OFF;
    oxClampMode clamp_mode = OX_CLAMP_OFF;
    oxEnvMapMode envmap_mode = OX_ENVMAP_OFF;
    oxFoggingMode fogging_mode = OX_FOGGING_ON;
    oxCullingMode culling_mode = OX_CULLING_BACK;
    oxCTexture* texture = nullptr;
    oxCTexture* texture2 = nullptr;
    float fps = 0.0f;
    oxCColour self_illumination_colour;
    float opacity_override = -1.0f;
    std::shared_ptr<oxDeviceShare<oxCDeviceMaterial>> share;
    uint64_t content;    // the settings as they stand (copies keep it until they change)
    uint64_t synced = 0; // the content this material last handed to the device material
};
