// oxCSwitch: shows exactly one of its children (or none) and hides the others. The host picks the
// child (manual), the switch's animation clock picks it (animated), or the distance to the
// scene's camera does (level of detail).
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

enum oxSwitchType : int32_t { OX_SWITCH_MANUAL = 0, OX_SWITCH_ANIMATED = 1, OX_SWITCH_LOD = 2 };

class oxCSwitch : public oxCNode, public oxCAnimator {
  public:
    oxCSwitch() = default;
    oxCSwitch(const oxCSwitch& other)
        : oxCNode(other), oxCAnimator(other), type(other.type), lod_scale(other.lod_scale),
          selection(other.selection) {}
    oxCSwitch& operator=(const oxCSwitch&) = delete;
    ~oxCSwitch() override;

    // The switch block after its keyword (node and animator blocks, type, lod scale).
    bool readScript(oxCScript* script) override;
    // "switch", its block, then the children. The selection is carried by the children's
    // hidden options.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_SWITCH; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "switch"; }
    void render(oxCRenderContext* ctx) override;
    // Picks the child by the switch's type, then updates the children.
    void update() override;

    void setType(oxSwitchType t) { type = t; }
    oxSwitchType getType() const { return type; }
    void setLodScale(float s) { lod_scale = s; }
    float getLodScale() const { return lod_scale; }
    // Manual switches only: shows child n (clamped to -1 .. children - 1; -1 shows none and
    // touches no child), even when it is already the selection.
    void setSelection(int n);
    // The selection clamped to the present children.
    int getSelection();

  private:
    int clampSelection(int n) const;
    // Stores n clamped and shows it when it differs from the previous selection.
    void select(int n);
    void validateSelection() { selection = clampSelection(selection); }
    // Shows the selected child, hides the others.
    void apply();

    oxSwitchType type = OX_SWITCH_MANUAL;
    float lod_scale = 0.0f;
    int selection = 0;
};
