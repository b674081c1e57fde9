// oxCDeflector: the scene node of a collision surface for the particles and fragments of its
// scene's physics system: an infinite plane through the node (one- or two-sided) or the terrain
// of the scene with its water, with a bounce factor on the reversed vertical velocity and a
// friction factor on the horizontal one. It registers with the physics system while it is
// linked under a scene.
#pragma once

#include "oxnode.h"
#include "oxphysics.h"
#include "oxvector.h"

#include <cstdint>

class oxCMap;

enum oxDeflectorType : int32_t {
    OX_DEFLECTOR_PLANE = 0,
    OX_DEFLECTOR_TERRAIN = 1,
    OX_DEFLECTOR_NODE = 2 // never reports contact
};

enum oxDeflectorFlag : uint32_t { OX_DEFLECTOR_MARKER_HIDDEN = 0x1, OX_DEFLECTOR_TWO_SIDED = 0x2 };

class oxCDeflector : public oxCNode {
  public:
    oxCDeflector();
    // Copies the node part and every field; the copy is unlinked.
    oxCDeflector(const oxCDeflector& other);
    // Nodes are never assigned (their links and registrations are their own).
    oxCDeflector& operator=(const oxCDeflector&) = delete;
    ~oxCDeflector() override;

    // The deflector block after its keyword.
    bool readScript(oxCScript* script) override;
    // "deflector", its block, then the children.
    bool writeScript(oxCScript* script) override;
    // Registers with the scene's physics system, then the node's own registrations.
    void onLinked() override;
    // Withdraws from the scene's physics system and from every object in it.
    void onUnlinked() override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_DEFLECTOR; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "deflector"; }
    void render(oxCRenderContext* ctx) override;
    // Takes the scene's terrain, then updates the children.
    void update() override;
    using oxCNode::dump;

    void setType(oxDeflectorType t) { type = t; }
    oxDeflectorType getType() const { return type; }
    void setBounce(float b) { bounce = b; }
    float getBounce() const { return bounce; }
    void setFriction(float f) { friction = f; }
    float getFriction() const { return friction; }
    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }
    // The terrain of the last update while it is still the scene's map; null without one.
    oxCMap* getMap() const;

    // (n, d) with n the node's world direction and d = -(n . position).
    oxCVector4d getPlaneEquation();
    // The answer for an element of the radius moving from pos to the candidate newPos with the
    // candidate velocity newVel; on a bounce or a stop the candidate is replaced.
    oxDeflectorResult resolveCollision(float radius, oxCVector3d pos, oxCVector3d vel,
                                       oxCVector3d& newPos, oxCVector3d& newVel);

  private:
    // The bounced state: back at pos, vertical velocity reversed and scaled, horizontal slowed.
    void bounceOff(const oxCVector3d& pos, oxCVector3d& newPos, oxCVector3d& newVel) const;

    uint32_t flags = 0;
    float bounce = 1.0f;
    float friction = 0.0f;
    oxDeflectorType type = OX_DEFLECTOR_PLANE;
    oxCMap* map = nullptr;
};
