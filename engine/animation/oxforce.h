// oxCForce: the scene node of a force field that acts on the particles and fragments of its
// scene's physics system: a push along the node's direction or away from its position, over
// the whole scene or within a range with a linear falloff in the squared distance, optionally
// modulated over time by its own animator part. It registers with the physics system while it
// is linked under a scene.
#pragma once

#include "oxanimator.h"
#include "oxnode.h"
#include "oxvector.h"

#include <cstdint>

enum oxForceType : int32_t {
    OX_FORCE_DIRECTIONAL = 0, // along the node's direction
    OX_FORCE_POINT = 1        // away from the node's position
};

enum oxForceModulationMode : int32_t {
    OX_FORCE_MODULATION_NONE = 0,
    OX_FORCE_MODULATION_SINE = 1,
    OX_FORCE_MODULATION_SQUARE = 2,
    OX_FORCE_MODULATION_NOISE = 3
};

enum oxForceAffectMode : int32_t {
    OX_FORCE_AFFECT_GLOBAL = 0,
    OX_FORCE_AFFECT_RANGE = 1 // only within range
};

enum oxForceFlag : uint32_t { OX_FORCE_MARKER_HIDDEN = 0x1, OX_FORCE_ENABLED = 0x2 };

class oxCForce : public oxCNode, public oxCAnimator {
  public:
    oxCForce();
    // Copies the node part, the animator part and every field; the copy is unlinked.
    oxCForce(const oxCForce& other);
    // Nodes are never assigned (their links and registrations are their own).
    oxCForce& operator=(const oxCForce&) = delete;
    // Deletes the children.
    ~oxCForce() override;

    // The force block after its keyword.
    bool readScript(oxCScript* script) override;
    // "force", its block, then the children.
    bool writeScript(oxCScript* script) override;
    // Registers with the scene's physics system, then the node's own registrations.
    void onLinked() override;
    // Withdraws from the scene's physics system and from every object in it.
    void onUnlinked() override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_FORCE; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "force"; }
    void render(oxCRenderContext* ctx) override;
    // Caches the world position and direction, modulates the strength, updates the children.
    void update() override;
    using oxCNode::dump;

    void setStrength(float s) { strength = s; }
    float getStrength() const { return strength; }
    void setRange(float r) {
        range = r;
        rangeSquared = r * r;
    }
    float getRange() const { return range; }
    float getRangeSquared() const { return rangeSquared; }
    void setAttenuation(float a) { attenuation = a; }
    float getAttenuation() const { return attenuation; }
    void setType(oxForceType t) { type = t; }
    oxForceType getType() const { return type; }
    void setModulationMode(oxForceModulationMode m) { modulationMode = m; }
    oxForceModulationMode getModulationMode() const { return modulationMode; }
    void setModulationAmplitude(float a) { modulationAmplitude = a; }
    float getModulationAmplitude() const { return modulationAmplitude; }
    void setAffectMode(oxForceAffectMode m) { affectMode = m; }
    oxForceAffectMode getAffectMode() const { return affectMode; }
    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }
    // The strength after the last update's modulation.
    float getCurrentStrength() const { return currentStrength; }

    // Registers the force with its scene's physics system (nothing outside a scene).
    void apply();
    // Whether the point is within the force's reach, measured from where the node is now.
    bool inRange(const oxCVector3d& p);
    // The force at the point, from the position, direction and strength of the last update.
    oxCVector3d getForceOnPoint(const oxCVector3d& p) const;

  private:
    float strength = 1.0f;
    float range = 100.0f;
    float attenuation = 1.0f;
    oxForceType type = OX_FORCE_DIRECTIONAL;
    oxForceModulationMode modulationMode = OX_FORCE_MODULATION_NONE;
    float modulationAmplitude = 0.0f;
    oxForceAffectMode affectMode = OX_FORCE_AFFECT_GLOBAL;
    oxCVector3d position;
    oxCVector3d direction;
    float currentStrength = 1.0f;
    float rangeSquared = 10000.0f;
    uint32_t flags = OX_FORCE_ENABLED;
};
