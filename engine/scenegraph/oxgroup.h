// oxCGroup: gathers a model's nodes under one transform. Its box is the box of its children.
#pragma once

#include "oxnode.h"

class oxCGroup : public oxCNode {
  public:
    oxCGroup() = default;
    oxCGroup(const oxCGroup& other) : oxCNode(other) {}
    oxCGroup& operator=(const oxCGroup&) = delete;
    ~oxCGroup() override;

    // The group block after its keyword.
    bool readScript(oxCScript* script) override;
    // "group", its block, then the children.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_GROUP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "group"; }
    // The children's box; the group's own box plays no part.
    const oxCBox3d& getBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // A hidden group updates nothing below it.
    void update() override;
};
