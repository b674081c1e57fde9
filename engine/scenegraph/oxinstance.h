// oxCInstance: a bare transform node. It refers to no other node, model or resource; its
// children are its content. It is drawn even while hidden.
#pragma once

#include "oxnode.h"

class oxCInstance : public oxCNode {
  public:
    oxCInstance() = default;
    oxCInstance(const oxCInstance& other) : oxCNode(other) {}
    oxCInstance& operator=(const oxCInstance&) = delete;
    ~oxCInstance() override;

    // The instance block after its keyword: the node block.
    bool readScript(oxCScript* script) override;
    // "instance", its block, then the children.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_INSTANCE; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "instance"; }
    // No hidden test: a hidden instance and its subtree are still drawn.
    void render(oxCRenderContext* ctx) override;
    void update() final;
    bool updatesOnlyChildren() const final { return true; }
};
