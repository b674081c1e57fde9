// oxCSpinner: an animated node that turns its first child about one axis between two angles
// over its animation cycle (the doors of buildings).
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

class oxCSpinner : public oxCNode, public oxCAnimator {
  public:
    oxCSpinner() = default;
    oxCSpinner(const oxCSpinner& other);
    // Nodes are never assigned (see oxCNode).
    oxCSpinner& operator=(const oxCSpinner&) = delete;
    ~oxCSpinner() override;

    // The spinner block after its keyword; the node, animator and spinner entries.
    bool readScript(oxCScript* script) override;
    // "spinner", its block, then the children.
    bool writeScript(oxCScript* script) override;
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_SPINNER; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "spinner"; }
    void render(oxCRenderContext* ctx) override;
    void update() override;
    // While settled: the animation holds one angle and the first child holds its bits.
    bool updatesOnlyChildren() const override { return settled; }

    void setAxis(oxAxis a) {
        if (changeBits(axis, a))
            wakeUpdate();
    }
    oxAxis getAxis() const { return axis; }
    void setMinAngle(float degrees) {
        if (changeBits(min_angle, degrees))
            wakeUpdate();
    }
    float getMinAngle() const { return min_angle; }
    void setMaxAngle(float degrees) {
        if (changeBits(max_angle, degrees))
            wakeUpdate();
    }
    float getMaxAngle() const { return max_angle; }

  protected:
    void onSettingsChanged() override { wakeUpdate(); }

  private:
    oxAxis axis = OX_AXIS_X;
    float min_angle = 0.0f;
    float max_angle = 0.0f;
    // The last update found the animation holding still and the first child (if any) holding
    // the angle: the next would change nothing. Whatever can change that wakes the update: the
    // settings here and the animator's, a turn set on a child, the first child moved.
    bool settled = false;
};
