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

    void setAxis(oxAxis a) { axis = a; }
    oxAxis getAxis() const { return axis; }
    void setMinAngle(float degrees) { min_angle = degrees; }
    float getMinAngle() const { return min_angle; }
    void setMaxAngle(float degrees) { max_angle = degrees; }
    float getMaxAngle() const { return max_angle; }

  private:
    oxAxis axis = OX_AXIS_X;
    float min_angle = 0.0f;
    float max_angle = 0.0f;
};
