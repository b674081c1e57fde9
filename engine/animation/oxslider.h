// oxCSlider: an animated node that moves its first child in a straight line between two
// positions over its animation cycle, evenly or eased at both ends (the hover bob of helicopters).
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

#include <cstdint>

enum oxSliderFlag : int32_t { OX_SLIDER_SMOOTH = 0x1 };

class oxCSlider : public oxCNode, public oxCAnimator {
  public:
    oxCSlider() = default;
    oxCSlider(const oxCSlider& other);
    // Nodes are never assigned (see oxCNode).
    oxCSlider& operator=(const oxCSlider&) = delete;
    ~oxCSlider() override;

    // The slider block after its keyword; the node, animator and slider entries.
    bool readScript(oxCScript* script) override;
    // "slider", its block, then the children.
    bool writeScript(oxCScript* script) override;
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_SLIDER; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "slider"; }
    // The first child's box in this node's frame; empty without a child.
    const oxCBox3d& getBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    void update() override;

    void setMinPos(oxCVector3d v);
    void setMaxPos(oxCVector3d v);
    oxCVector3d getMinPos() const { return min_pos; }
    oxCVector3d getMaxPos() const { return max_pos; }
    // True when any of the bits is set.
    bool getFlag(oxSliderFlag bits) const { return (flag & bits) != 0; }
    void setFlag(oxSliderFlag bits) { flag |= bits; }
    void clearFlag(oxSliderFlag bits) { flag &= ~int32_t(bits); }

  private:
    oxCVector3d min_pos;
    oxCVector3d max_pos;
    int32_t flag = 0;
};
