// oxCGroup: gathers a model's nodes under one transform. Its box is the box of its children,
// and its one projected shadow is built from every object part below it.
#pragma once

#include "oxnode.h"
#include "oxshadow.h"

class oxCGroup : public oxCNode {
  public:
    oxCGroup() = default;
    oxCGroup(const oxCGroup& other) : oxCNode(other), shadow(other.shadow) {}
    oxCGroup& operator=(const oxCGroup&) = delete;
    ~oxCGroup() override;

    // The group block after its keyword.
    bool readScript(oxCScript* script) override;
    // "group", its block, then the children.
    bool writeScript(oxCScript* script) override;
    void destroyShadow() override { shadow.invalidate(); }
    // The shadow's texture, its mesh list made first when it has none.
    oxCTexture* getShadowTexture(oxCRenderContext* ctx) override;
    void setShadowMode(oxShadowMode mode) override { shadow.setShadowMode(mode); }
    oxShadowMode getShadowMode() override { return shadow.getShadowMode(); }
    oxCShadow* getShadow() override { return &shadow; }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_GROUP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "group"; }
    // The children's box; the group's own box plays no part.
    const oxCBox3d& getBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // A hidden group updates nothing below it.
    void update() final;
    bool updatesOnlyChildren() const final { return true; }

    oxCTexture* getCustomShadow() const { return shadow.getCustomShadow(); }
    void setCustomShadow(oxCTexture* texture);
    // Hands the shadow every part (with a mesh) of every object below the group, in depth-first
    // order, each with its object's transform relative to the group.
    using oxCNode::createShadow;
    void createShadow(oxCRenderContext* ctx);

  private:
    oxCShadow shadow;
};
