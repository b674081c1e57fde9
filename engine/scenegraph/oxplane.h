// oxCPlane: a scene node standing for the infinite plane through its position, facing its
// direction. Nodes that name it as their clipping plane are clipped to its front while they
// draw; editing views show it as a small rectangle with an arrow along its normal.
#pragma once

#include "oxnode.h"

#include <cstdint>

enum oxPlaneFlag : uint32_t {
    OX_PLANE_INVISIBLE = 0x1 // no marker
};

class oxCPlane : public oxCNode {
  public:
    oxCPlane() = default;
    oxCPlane(const oxCPlane& other) : oxCNode(other), flags(other.flags) {}
    oxCPlane& operator=(const oxCPlane&) = delete;

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    // Before the plane leaves its scene: no node of the scene keeps it as its clipping plane.
    void onUnlinked() override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_PLANE; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "plane"; }
    void render(oxCRenderContext* ctx) override;
    void update() override;
    ~oxCPlane() override;

    // (nx, ny, nz, d): n the world direction (negated when reversed), d = n . world position,
    // so that a point x lies on the plane when n . x = d.
    oxCVector4d getPlaneEquation(bool reversed);

    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }

  private:
    uint32_t flags = 0;
};
