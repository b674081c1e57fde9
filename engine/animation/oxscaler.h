// oxCScaler: an animated node that scales its first child through a start, middle and end size
// over its cycle, and can fade the child's opacity and colour its mesh in an inner and an outer
// ring (the blasts and flashes of effect models).
#pragma once

#include "oxanimator.h"
#include "oxcolour.h"
#include "oxnode.h"

#include <cstdint>

class oxCDeviceMesh;

enum oxScalerFlag : int32_t {
    OX_SCALER_SMOOTH = 0x1,
    OX_SCALER_FADE = 0x2,  // the opacity runs through its three values too
    OX_SCALER_COLOUR = 0x4 // the first child's mesh is coloured in two rings
};

class oxCScaler : public oxCNode, public oxCAnimator {
  public:
    oxCScaler();
    oxCScaler(const oxCScaler& other);
    // Nodes are never assigned (see oxCNode).
    oxCScaler& operator=(const oxCScaler&) = delete;
    ~oxCScaler() override;

    // The scaler block after its keyword; the node, animator and scaler entries.
    bool readScript(oxCScript* script) override;
    // "scaler", its block, then the children.
    bool writeScript(oxCScript* script) override;
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_SCALER; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "scaler"; }
    // The children's box with the first child at each of the three sizes.
    const oxCBox3d& getBoundingBox() override;
    // Nothing once a fading run has finished.
    void render(oxCRenderContext* ctx) override;
    void update() override;

    void setStartScale(const oxCVector3d& v);
    void setMiddleScale(const oxCVector3d& v);
    void setEndScale(const oxCVector3d& v);
    const oxCVector3d& getStartScale() const { return start_scale; }
    const oxCVector3d& getMiddleScale() const { return middle_scale; }
    const oxCVector3d& getEndScale() const { return end_scale; }
    void setStartOpacity(float v) { start_opacity = v; }
    void setMiddleOpacity(float v) { middle_opacity = v; }
    void setEndOpacity(float v) { end_opacity = v; }
    float getStartOpacity() const { return start_opacity; }
    float getMiddleOpacity() const { return middle_opacity; }
    float getEndOpacity() const { return end_opacity; }
    void setStartInnerColour(const oxCColour& c) { colours[0] = c; }
    void setMidInnerColour(const oxCColour& c) { colours[1] = c; }
    void setEndInnerColour(const oxCColour& c) { colours[2] = c; }
    void setStartOuterColour(const oxCColour& c) { colours[3] = c; }
    void setMidOuterColour(const oxCColour& c) { colours[4] = c; }
    void setEndOuterColour(const oxCColour& c) { colours[5] = c; }
    const oxCColour& getStartInnerColour() const { return colours[0]; }
    const oxCColour& getMidInnerColour() const { return colours[1]; }
    const oxCColour& getEndInnerColour() const { return colours[2]; }
    const oxCColour& getStartOuterColour() const { return colours[3]; }
    const oxCColour& getMidOuterColour() const { return colours[4]; }
    const oxCColour& getEndOuterColour() const { return colours[5]; }
    // True when any of the bits is set.
    bool getFlag(oxScalerFlag bits) const { return (flag & bits) != 0; }
    void setFlag(oxScalerFlag bits) { flag |= bits; }
    void clearFlag(oxScalerFlag bits) { flag &= ~int32_t(bits); }

    // Every vertex as far from the origin as the mid-point of the nearest and farthest ones, or
    // farther, takes the outer colour; the nearer ones the inner.
    static void colourRings(oxCDeviceMesh* mesh, const oxCColour& inner, const oxCColour& outer);

  private:
    // The device mesh of the first child's first part, when the first child is an object.
    oxCDeviceMesh* ringMesh();
    // Sets the first child's size, keeping this node's box if it was made.
    void scaleFirstChild(const oxCVector3d& size);

    oxCVector3d start_scale{1.0f, 1.0f, 1.0f};
    oxCVector3d middle_scale{1.0f, 1.0f, 1.0f};
    oxCVector3d end_scale{1.0f, 1.0f, 1.0f};
    float start_opacity = 1.0f;
    float middle_opacity = 1.0f;
    float end_opacity = 0.0f;
    // Start, middle and end inner colour, then start, middle and end outer colour.
    oxCColour colours[6];
    int32_t flag = 0;
};
