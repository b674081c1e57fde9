// oxCLight: the scene node of a light source (point, directional or spot) with a colour, an
// intensity that an animation effect can vary, a range for local lights, a night rule, and
// effects drawn at the light itself: a glow sprite, a lens flare across the screen and a
// translucent beam cone. Every light made by the constructor is kept in a class-wide list from
// which the scene gathers the lights of a frame; the render driver re-uploads a light only while
// its changed flag is up.
#pragma once

#include "oxanimator.h"
#include "oxcolour.h"
#include "oxlist.h"
#include "oxnode.h"

#include <cstdint>

class oxCMesh;
class oxCScene;
class oxCTexture;

enum oxLightType : int32_t {
    OX_LIGHT_POINT = 0,
    OX_LIGHT_DIRECTIONAL = 1,
    OX_LIGHT_SPOT = 2,
    OX_LIGHT_SPOT_ALT = 3 // drawn and uploaded as a spot light
};

enum oxLightState : int32_t { OX_LIGHT_OFF = 0, OX_LIGHT_ON = 1 };

enum oxLightFlag : uint32_t {
    OX_LIGHT_INVISIBLE = 0x1,      // no marker mesh
    OX_LIGHT_FREE = 0x2,           // kept and written back only
    OX_LIGHT_LOCAL = 0x4,          // reaches only nodes within its range
    OX_LIGHT_SHADOW = 0x8,         // casts node shadows
    OX_LIGHT_FLARE = 0x10,         // lens flare
    OX_LIGHT_GLOW = 0x20,          // glow sprite
    OX_LIGHT_BEAM = 0x40,          // beam cone (spot types)
    OX_LIGHT_NIGHT = 0x80,         // off during the day
    OX_LIGHT_MAP = 0x100,          // lights the terrain
    OX_LIGHT_SHINING = 0x10000000, // set by every update, cleared by the night rule
    OX_LIGHT_CHANGED = 0x20000000  // the driver must upload the light again
};

enum oxLightEffect : int32_t {
    OX_LIGHT_EFFECT_STEADY = 0,
    OX_LIGHT_EFFECT_FADE_IN = 1,
    OX_LIGHT_EFFECT_FADE_OUT = 2,
    OX_LIGHT_EFFECT_FLASH = 3,
    OX_LIGHT_EFFECT_BLINK = 4,
    OX_LIGHT_EFFECT_FLICKER = 5
};

class oxCLight : public oxCNode, public oxCAnimator {
  public:
    static constexpr int kMaxColours = 8;
    // The name under which the shared beam cone is registered with the scene.
    static constexpr const char* kBeamMeshName = "_BEAMMESH";

    // A white point light, on, changed flag up; appended to the list of all lights.
    oxCLight();
    // Copies the node, animator and light fields; the copy is not in the list of all lights.
    oxCLight(const oxCLight& other);
    oxCLight& operator=(const oxCLight&) = delete;
    // Deletes the children and leaves the list of all lights.
    ~oxCLight() override;

    // The light block after its keyword; the node, animator and light entries.
    bool readScript(oxCScript* script) override;
    // "light", its block, then the children.
    bool writeScript(oxCScript* script) override;
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_LIGHT; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "light"; }
    // The marker mesh of the light's type, once the markers exist.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // Night rule, effect factor, multiplier, then the children.
    void update() override;
    // Moving a light uploads it again.
    void onTransformed() override;
    bool usesTexture(oxCTexture* texture, bool deep) override;

    // ---- settings -----------------------------------------------------------------------------
    // n outside 0..7 gives colour 0.
    const oxCColour& getColour(int n = 0) const;
    oxLightType getType() const { return type; }
    float getBaseMultiplier() const { return base_multiplier; }
    float getMultiplier() const { return multiplier; }
    float getConeAngle() const { return cone_angle; }
    float getRange() const { return range; }
    float getAttenuation() const { return attenuation; }
    oxLightState getState() const { return light_state; }
    int getGradientSize() const { return gradient_size; }
    oxCTexture* getLensFlareTexture() const { return lens_flare_texture; }
    oxCTexture* getGlowTexture() const { return glow_texture; }
    oxLightEffect getEffect() const { return effect; }
    float getGlowSize() const { return glow_size; }
    float getBeamSize() const { return beam_size; }
    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    uint32_t getFlags() const { return flags; }

    // These raise the changed flag only when the value really changes. n outside 0..7 is
    // ignored.
    void setColour(const oxCColour& colour, int n = 0);
    // Also invalidates the bounds: the marker changes with the type.
    void setType(oxLightType t);
    // Sets the base and the current multiplier.
    void setBaseMultiplier(float m);
    void setConeAngle(float degrees);
    void setRange(float r);
    void setAttenuation(float a);
    void setState(oxLightState s);
    // Clamped to 1..8.
    void setGradientSize(int n);
    void setEffect(oxLightEffect e);

    // These only store.
    void setLensFlareTexture(oxCTexture* t) { lens_flare_texture = t; }
    void setGlowTexture(oxCTexture* t) { glow_texture = t; }
    void setGlowSize(float s) { glow_size = s; }
    void setBeamSize(float s) { beam_size = s; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }

    // Raises the changed flag.
    void hasChanged() { flags |= OX_LIGHT_CHANGED; }

    // How much of the light the selected camera sees: 1 for point lights; for directional and
    // spot lights from the direction toward the camera (0 or less: no glow, no flare).
    float getVisibility();

    // ---- class-wide ---------------------------------------------------------------------------
    // Every light made by the constructor, in construction order.
    static const oxCList<oxCLight*>& getAllLights() { return allLights; }
    // The marker meshes of the three kinds; made once through the active render context.
    static void createDummyMeshes();
    static void destroyDummyMeshes();
    static bool dummyMeshesCreated() { return dummies_created; }
    // The shared beam cone of the scene: the mesh registered there under "_BEAMMESH", made and
    // registered (and from then on owned by the scene) when the scene has none. Looked up every
    // time, so that a beam is never drawn with a mesh that the scene's clear has deleted.
    static oxCMesh* getBeamMesh(oxCScene* scene);

  private:
    bool changeFloat(float& field, float value);
    void renderBeam(oxCRenderContext* ctx);
    void renderGlowAndFlare(oxCRenderContext* ctx, float visibility);
    void renderFlare(oxCRenderContext* ctx, float visibility, bool underSkyBox);

    oxCColour colours[kMaxColours];
    int32_t gradient_size = 1;
    oxLightType type = OX_LIGHT_POINT;
    float base_multiplier = 1.0f;
    float multiplier = 1.0f;
    float cone_angle = 30.0f;
    float range = 100.0f;
    float attenuation = 1.0f;
    oxLightState light_state = OX_LIGHT_ON;
    uint32_t flags = OX_LIGHT_CHANGED;
    oxCTexture* lens_flare_texture = nullptr;
    oxCTexture* glow_texture = nullptr;
    float glow_size = 1.0f;
    oxLightEffect effect = OX_LIGHT_EFFECT_STEADY;
    float beam_size = 1.0f;

    static oxCList<oxCLight*> allLights;
    static oxCMesh* point_mesh;
    static oxCMesh* direct_mesh;
    static oxCMesh* spot_mesh;
    static bool dummies_created;
};
