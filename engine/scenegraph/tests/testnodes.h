// Small node classes for the scene graph's tests: a node of any type with an optional box of its
// own, an animated node, and a scene whose script is a list of such nodes (so that child-script
// mode can be exercised before the real scene script exists).
#pragma once

#include "oxanimator.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxnode.h"
#include "oxscene.h"

#include <vector>

namespace oxtest {

class TestNode : public oxCNode {
  public:
    explicit TestNode(oxNodeType t = OX_NODE_TYPE_GROUP, const char* nodeName = nullptr) : type(t) {
        if (nodeName)
            name.setString(nodeName);
    }
    TestNode(const TestNode& other) : oxCNode(other), type(other.type), box(other.box) {}
    ~TestNode() override { deleteChildren(); }

    // A box of the node's own geometry; none (the base's empty box) by default.
    void setOwnBox(const oxCBox3d& b) {
        box = b;
        invalidateBoundingBox(true);
    }
    const oxCBox3d& getOwnBoundingBox() override {
        if (box.isEmpty())
            return oxCNode::getOwnBoundingBox();
        if (!own_bounds_valid) {
            own_bounds = box;
            own_bounds_valid = true;
        }
        return own_bounds;
    }

    oxNodeType getNodeType() override { return type; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "test"; }
    void render(oxCRenderContext*) override {}
    void update() override {}
    void onTransformed() override {
        ++transformed;
        oxCNode::onTransformed();
    }
    void setShadowMode(oxShadowMode m) override { shadowMode = m; }
    oxShadowMode getShadowMode() override { return shadowMode; }
    void destroyShadow() override { ++shadowsDestroyed; }

    // A class block holding the node block, as the node types write theirs.
    bool readScript(oxCScript* s) override {
        if (s->readTokenType() != oxTOKEN_OPEN)
            return false;
        for (;;) {
            const oxTokenType t = s->readTokenType();
            if (t == oxTOKEN_CLOSE)
                return true;
            if (t != oxTOKEN_SYMBOL || s->readSymbol() != oxID_NODE)
                return false;
            if (!oxCNode::readScript(s))
                return false;
        }
    }
    bool writeScript(oxCScript* s) override {
        bool ok = s->writeSymbol(oxID_GROUP) && s->writeBegin() && oxCNode::writeScript(s) &&
                  s->writeEnd();
        for (oxCNode* c = getFirstChild(); c; c = c->getNext())
            ok = ok && c->writeScript(s);
        return ok;
    }

    using oxCNode::invalidateState;
    using oxCNode::placeOnGround;
    using oxCNode::setPitchAndRoll;

    oxNodeType type;
    oxCBox3d box;
    int transformed = 0;
    int shadowsDestroyed = 0;
    oxShadowMode shadowMode = oxSHADOW_NONE;
};

// A node type that animates, with its animator as second base.
class TestAnimatedNode : public oxCNode, public oxCAnimator {
  public:
    ~TestAnimatedNode() override { deleteChildren(); }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_SPINNER; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "spinner"; }
    void render(oxCRenderContext*) override {}
    void update() override {}
    bool readScript(oxCScript* s) override { return oxCNode::readScript(s); }
    bool writeScript(oxCScript* s) override { return oxCNode::writeScript(s); }
    // Both bases have a dump: the node's writes the node and then its animator.
    using oxCNode::dump;
};

// A scene whose script is a list of group blocks (the real scene script comes later).
class TestScene : public oxCScene {
  public:
    bool readScript(oxCScript* s) override {
        s->setUserPtr(this);
        for (;;) {
            const oxTokenType t = s->readTokenType();
            if (t == oxTOKEN_END)
                return true;
            if (t != oxTOKEN_SYMBOL || s->readSymbol() != oxID_GROUP)
                return false;
            TestNode* n = new TestNode;
            if (!n->readScript(s)) {
                if (!n->getParent())
                    delete n;
                return false;
            }
            if (!n->getParent()) {
                oxCNode* under = getRCSParent() ? getRCSParent() : this;
                under->addChild(n);
            }
            read.push_back(n);
        }
    }
    bool writeScript(oxCScript* s) override {
        s->setUserPtr(this);
        if (oxCNode* root = getRCSParent())
            return root->writeScript(s);
        bool ok = true;
        for (oxCNode* c = getFirstChild(); c; c = c->getNext())
            ok = ok && c->writeScript(s);
        return ok;
    }
    using oxCScene::refreshMap;
    std::vector<TestNode*> read;
};

// A map whose grid can be made without the terrain files.
class TestMap : public oxCMap {
  public:
    using oxCMap::createPointsArray;
    int lightingStamp() const { return lighting_stamp; }
    void setLightingStamp(int v) { lighting_stamp = v; }
};

inline oxCBox3d unitBox() {
    return oxCBox3d(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
}

} // namespace oxtest
