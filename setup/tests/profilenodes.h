// Scene nodes for the profile run's tests and benchmark, of the types the run looks for whose
// classes the engine does not offer here: a node that reports any given type and remembers
// the shadow mode it was given (and hands out a given shadow texture), and a movie (an animated
// node of type 34 with a duration).
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

class typedNode : public oxCNode {
  public:
    explicit typedNode(oxNodeType nodeType) : type(nodeType) {}
    ~typedNode() override { deleteChildren(); }
    oxNodeType getNodeType() override { return type; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "typed"; }
    void render(oxCRenderContext*) override {}
    void update() override { updateChildren(); }
    void setShadowMode(oxShadowMode mode) override { shadow = mode; }
    oxShadowMode getShadowMode() override { return shadow; }
    oxCTexture* getShadowTexture(oxCRenderContext*) override { return shadowTexture; }
    oxNodeType type;
    oxShadowMode shadow = oxSHADOW_SIMPLE;
    oxCTexture* shadowTexture = nullptr;
};

// A movie: an animated node of type 34 with a duration.
class movieNode : public oxCNode, public oxCAnimator {
  public:
    explicit movieNode(float seconds) { setDuration(seconds); }
    ~movieNode() override { deleteChildren(); }
    bool readScript(oxCScript* s) override { return oxCNode::readScript(s); }
    bool writeScript(oxCScript* s) override { return oxCNode::writeScript(s); }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_MOVIE; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "movie"; }
    void render(oxCRenderContext* ctx) override { renderChildren(ctx); }
    void update() override { updateChildren(); }
};
