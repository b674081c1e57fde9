// oxCRipple: a travelling sine wave over a copy of a template mesh (ponds, shock rings). The
// first child is an object whose first part gives the template; the ripple draws its deformed
// copy with the template's material in place of its children, which it never draws.
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

#include <cstdint>
#include <vector>

class oxCMaterial;
class oxCMesh;

enum oxRippleMode : int32_t {
    OX_RIPPLE_AXIAL = 0, // rings around an axis; vertices move along it
    OX_RIPPLE_RADIAL = 1 // spheres around the origin; vertices move away from it
};

class oxCRipple : public oxCNode, public oxCAnimator {
  public:
    oxCRipple() = default;
    // The six settings; the copy builds its own mesh on its first update.
    oxCRipple(const oxCRipple& other);
    // Nodes are never assigned (see oxCNode).
    oxCRipple& operator=(const oxCRipple&) = delete;
    ~oxCRipple() override;

    // The ripple block after its keyword; the node, animator and ripple entries.
    bool readScript(oxCScript* script) override;
    // "ripple", its block, then the children.
    bool writeScript(oxCScript* script) override;
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_RIPPLE; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "ripple"; }
    // The deformed copy's box; empty without one.
    const oxCBox3d& getOwnBoundingBox() override;
    // The copy, never the children.
    void render(oxCRenderContext* ctx) override;
    void update() override;

    // Both drop the copy, which the next update builds afresh.
    void setMode(oxRippleMode m);
    // The animator's mode stays reachable under its own enumeration; its getMode is the
    // animator part's (oxCAnimator::getMode), since this one answers the wave's mode.
    using oxCAnimator::setMode;
    void setAxis(oxAxis a);
    void setAmplitude(float v) { amplitude = v; }
    void setWavelength(float v) { wavelength = v; }
    void setDecay(float v) { decay = v; }
    // Takes effect when the copy is next built.
    void setRadius(float v) { radius = v; }
    oxRippleMode getMode() const { return mode; }
    oxAxis getAxis() const { return axis; }
    float getAmplitude() const { return amplitude; }
    float getWavelength() const { return wavelength; }
    float getDecay() const { return decay; }
    float getRadius() const { return radius; }

    // The template: the first part of the first child with both a mesh and a material, when
    // the first child is an object; otherwise none.
    void getSourceMesh();
    // The deformed copy; null until an update has built it.
    oxCMesh* getLocalMesh() const { return local_mesh; }
    // The copy of the template with each vertex's distance (and direction, radial).
    void createLocalMesh();
    void destroyLocalMesh();
    void refresh() { destroyLocalMesh(); }

    // The height of the wave at a distance and time: 0 when the wavelength is 0 or the
    // distance is not a number (a radius of 0).
    float wave(float distance, float time, float waveDecay) const;
    // The source's positions moved by the wave into the target; nothing unless both have
    // device meshes of as many vertices as the distances.
    void apply(oxCMesh* target, oxCMesh* source, float time, float waveDecay);

  private:
    oxRippleMode mode = OX_RIPPLE_AXIAL;
    oxAxis axis = OX_AXIS_X;
    float amplitude = 1.0f;
    float wavelength = 1.0f;
    float decay = 0.0f;
    float radius = 1.0f;
    oxCMaterial* material = nullptr;
    oxCMesh* source_mesh = nullptr;
    oxCMesh* local_mesh = nullptr;
    std::vector<float> distances;
    std::vector<oxCVector3d> directions; // radial mode only
};
