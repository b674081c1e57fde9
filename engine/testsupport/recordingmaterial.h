// The recording context's device materials: they take an engine material's changes through its
// getters as the driver's device material does (reading and clearing the change bits, copying
// what changed and deriving the device's values), note what each update took, and count their
// selections. Nothing here applies the states.
#pragma once

#include "oxcolour.h"
#include "oxdevicematerial.h"

#include <cstdint>
#include <string>

class oxCTexture;

namespace oxtest {

class RecordingContext;

class RecordingMaterial final : public oxCDeviceMaterial {
  public:
    enum Cull : int { CullNone = 1, CullClockwise = 2, CullCounterClockwise = 3 };

    // What the device keeps of the engine material, as the driver keeps it.
    struct State {
        float opacity = 0.0f; // the effective opacity (override applied)
        float highlight = 0.0f;
        uint32_t maskColour = 0xFFFFFFFFu;
        uint32_t maskColourRGB = 0;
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
        // The device's material: red, green, blue, alpha each, then the power.
        float diffuse[4] = {0, 0, 0, 0};
        float ambient[4] = {0, 0, 0, 0};
        float specular[4] = {0, 0, 0, 0};
        float emissive[4] = {0, 0, 0, 0};
        float power = 0.0f;
        int cull = 0; // a Cull value once the culling mode came
        float scaledOpacity = 0.0f;
        uint32_t textureFactor = 0;
        int effectiveTexturingMode = 0;
    };

    RecordingMaterial(RecordingContext* context, const oxCName& name);
    ~RecordingMaterial();

    const std::string& label() const { return log_label; }
    int updateCount() const { return updates; }
    int selectCount() const { return selects; }
    oxCMaterial* lastUpdate() const { return last_update; }
    // The change bits the last update took (0 when it found none) and how many updates took
    // any.
    uint32_t lastTakenBits() const { return last_taken; }
    int takeCount() const { return takes; }
    const State& state() const { return material_state; }

    void update(oxCMaterial* material) override;
    bool takeChanged() override;
    void select() override;
    bool supportsMultiTexture() override;

  private:
    RecordingContext& rc() const;

    std::string log_label;
    bool changed = false;
    int updates = 0;
    int selects = 0;
    int takes = 0;
    uint32_t last_taken = 0;
    oxCMaterial* last_update = nullptr;
    State material_state;
};

} // namespace oxtest
