// oxCTrigger: a grouping node with an animator part that moves nothing itself; nodes hang under
// it and the host drives its animator.
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

class oxCTrigger : public oxCNode, public oxCAnimator {
  public:
    oxCTrigger() = default;
    oxCTrigger(const oxCTrigger& other) : oxCNode(other), oxCAnimator(other) {}
    // Nodes are never assigned (see oxCNode).
    oxCTrigger& operator=(const oxCTrigger&) = delete;
    ~oxCTrigger() override;

    // The trigger block after its keyword: the node block only (its animator is not stored).
    bool readScript(oxCScript* script) override;
    // "trigger", its block, then the children.
    bool writeScript(oxCScript* script) override;
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_TRIGGER; }
    // It carries an animator but does not hand it out.
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "trigger"; }
    // The box of the children.
    const oxCBox3d& getBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // The children, unless the trigger is hidden.
    void update() override;
};
