// oxCDX8Material: the driver's copy of an engine material, kept up to date from the material's
// change bits: its modes, its textures, and the device material and cull value derived from its
// colours and opacity. The context applies it as render and texture-stage states before 3-D
// drawing (oxCDX8RenderContext::applyMaterialStates).
#pragma once

#include "gfxstates.h"
#include "gfxtypes.h"
#include "oxdevicematerial.h"

#include <cstdint>

class oxCTexture;
class oxDX8LiveObjects;

class oxCDX8Material final : public oxCDeviceMaterial {
  public:
    oxCDX8Material(oxCRenderContext* context, const oxCName& name);
    ~oxCDX8Material();
    oxCDX8Material(const oxCDX8Material&) = delete;
    oxCDX8Material& operator=(const oxCDX8Material&) = delete;

    // Takes the engine material's change bits and copies what changed; nothing when none.
    void update(oxCMaterial* material) override;
    bool takeChanged() override;
    void select() override {}
    bool supportsMultiTexture() override { return false; }

    // The device materials of this driver that exist now.
    static oxDX8LiveObjects& live();

    // What the states are made from.
    float getOpacity() const { return opacity; }
    float getHighlight() const { return highlight; }
    uint32_t getMaskColour() const { return maskColour; }
    uint32_t getMaskColourRGB() const { return maskColourRGB; }
    int getGeometryMode() const { return geometryMode; }
    int getTexturingMode() const { return texturingMode; }
    int getShadingMode() const { return shadingMode; }
    int getMaskingMode() const { return maskingMode; }
    int getAlphaMode() const { return alphaMode; }
    int getClampMode() const { return clampMode; }
    int getEnvMapMode() const { return envMapMode; }
    int getFoggingMode() const { return foggingMode; }
    oxCTexture* getTexture() const { return texture; }
    oxCTexture* getTexture2() const { return texture2; }
    float getFps() const { return fps; }
    const gfxMaterial& getDeviceMaterial() const { return deviceMaterial; }
    uint32_t getCull() const { return cull; }
    float getScaledOpacity() const { return scaledOpacity; }
    uint32_t getTextureFactor() const { return textureFactor; }
    // The texturing mode when there is a texture, else 0.
    int getEffectiveTexturingMode() const { return effectiveTexturingMode; }

  private:
    float opacity = 0.0f;
    float highlight = 0.0f;
    uint32_t maskColour = 0xFFFFFFFFu;
    int geometryMode = 0;
    int texturingMode = 0;
    int shadingMode = 0;
    int maskingMode = 0;
    int alphaMode = 0;
    int clampMode = 0;
    int envMapMode = 0;
    int foggingMode = 0;
    oxCTexture* texture = nullptr;
    oxCTexture* texture2 = nullptr;
    float fps = 0.0f;
    gfxMaterial deviceMaterial;
    uint32_t cull = 0;
    uint32_t maskColourRGB = 0;
    float scaledOpacity = 0.0f;
    uint32_t textureFactor = 0;
    int effectiveTexturingMode = 0;
    bool changed = false;
};
