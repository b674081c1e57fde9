// Test-only node types for the frame passes, standing in for node types that are not built yet
// (groups, sky boxes, arrays, objects, paths, sliders): each reports its type, updates and draws
// by the usual pattern of a node type (the node's render opening: hidden test, world transform,
// clip test; then the shared step), and notes what it did. And a fixture with the recording render
// context loaded as the active driver's context, with a viewport looking along +z.
#pragma once

#include "activecontext.h"
#include "oxnode.h"
#include "oxviewport.h"
#include "recordingcontext.h"
#include "recordingviewport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oxtest {

// What the frame nodes did, in order: "update <name>" and "render <name>".
inline std::vector<std::string>& frameEvents() {
    static std::vector<std::string> events;
    return events;
}

class FrameNode : public oxCNode {
  public:
    explicit FrameNode(oxNodeType t = OX_NODE_TYPE_GROUP, const char* nodeName = nullptr)
        : type(t) {
        if (nodeName)
            name.setString(nodeName);
    }
    ~FrameNode() override { deleteChildren(); }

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
    const char* getTypeString() override { return "frametest"; }

    void update() override {
        frameEvents().push_back(std::string("update ") + name.getString());
        if (onUpdate)
            onUpdate(this);
        if (!(options & OX_NODE_HIDDEN))
            updateChildren();
    }

    void render(oxCRenderContext* ctx) override {
        ++renders;
        frameEvents().push_back(std::string("render ") + name.getString());
        lightsSeen = getLightList() ? getLightList()->count : -1;
        if (!beginRender(ctx))
            return;
        renderChildren(ctx);
    }

    using oxCNode::placeOnGround;
    using oxCNode::returnRenderInfo;
    using oxCNode::transformLights;

    oxNodeType type;
    oxCBox3d box;
    int renders = 0;
    int lightsSeen = -2; // the light list's size during the last render; -1 for none
    std::function<void(FrameNode*)> onUpdate;
};

// A frame node whose update is the shared step alone: its parent's walk passes it by once it
// and its siblings were found idle, and each update it does get is logged.
class IdleFrameNode : public FrameNode {
  public:
    using FrameNode::FrameNode;
    bool updatesOnlyChildren() const override { return true; }
};

// The recording context as the active context of a loaded test driver, open in virtual
// 640 x 480 units, with the viewport "camera" selected: the eye at the origin looking along +z
// (near 1, far 100, field of view 90), clipping on against all planes.
class ActiveContextTest : public testing::Test {
  protected:
    void SetUp() override {
        active = std::make_unique<ActiveContext>();
        rc = active->get();
        ASSERT_NE(rc, nullptr) << "the test driver module did not load";
        rc->open(nullptr, 640, 480, 3, true, 640, 480);
        viewport = static_cast<RecordingViewport*>(rc->createViewport("camera"));
        rc->selectWindow(nullptr);
        rc->selectViewport(viewport);
        rc->setClipping(1, 255);
        frameEvents().clear();
        rc->log().clear();
    }
    void TearDown() override { active.reset(); }

    // Places the eye: the camera's world matrix (the view is its inverse).
    void placeEye(const oxCMatrix4d& cameraToWorld) {
        viewport->setViewMatrix(cameraToWorld.inverse());
        rc->log().clear();
    }

    std::unique_ptr<ActiveContext> active;
    RecordingContext* rc = nullptr;
    RecordingViewport* viewport = nullptr;
};

inline oxCMatrix4d translationMatrix(float x, float y, float z) {
    oxCMatrix4d m;
    m.translation(oxCVector3d(x, y, z));
    return m;
}

} // namespace oxtest
