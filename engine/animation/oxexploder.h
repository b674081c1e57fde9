// oxCExploder: the scene node that blows the model below it into debris on command. Detonating
// starts the blast effects below it (lights, sprites, scalers, emitters) and its child
// exploders; after its delay it hides the intact meshes and hands the model to a fragment
// cloud, which cuts it into pieces that fly, spin, bounce and splash, seeded so that one
// exploder always breaks up the same way.
#pragma once

#include "oxanimator.h"
#include "oxcolour.h"
#include "oxnode.h"

#include <cstdint>

class oxCPhysicsFragmentCloud;
class oxCTexture;

enum oxExploderShape : int32_t {
    OX_EXPLODER_CONE = 0, // around +y
    OX_EXPLODER_BAND = 1  // around the horizontal
};

enum oxExploderCollisionMode : int32_t {
    OX_EXPLODER_STOP = 0,
    OX_EXPLODER_BOUNCE = 1,
    OX_EXPLODER_SPLIT = 2
};

enum oxExploderFlag : uint32_t {
    OX_EXPLODER_OPTION_A = 0x1, // kept and written, never tested
    OX_EXPLODER_OPTION_B = 0x2, // kept and written, never tested
    OX_EXPLODER_FIXED_MASS = 0x4,
    OX_EXPLODER_PENDING = 0x4000,
    OX_EXPLODER_EXPLODED = 0x8000
};

class oxCExploder : public oxCNode, public oxCAnimator {
  public:
    oxCExploder();
    // Copies every setting; the copy is intact (neither pending nor exploded) with no debris.
    oxCExploder(const oxCExploder& other);
    // Nodes are never assigned (their links and registrations are their own).
    oxCExploder& operator=(const oxCExploder&) = delete;
    // Deletes the children; debris still held is left empty, without its exploder.
    ~oxCExploder() override;

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    // Leaving the scene removes the debris from its physics system, as onUnlink does.
    void onUnlinked() override;
    void setShadowMode(oxShadowMode mode) override { shadowMode = mode; }
    oxShadowMode getShadowMode() override { return oxShadowMode(shadowMode); }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_EXPLODER; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "exploder"; }
    // While exploded the children are drawn in the scene's fragment pass: only the effects
    // inside scalers show, the intact meshes do not.
    void render(oxCRenderContext* ctx) override;
    // The blast once the delay is over, the debris made or dropped, then the children.
    void update() override;
    bool usesTexture(oxCTexture* t, bool subtree) override;
    using oxCNode::dump;

    // Starts the effects below and the child exploders; the blast follows after the delay.
    void detonate();
    // The pieces still flying; 0 before the blast and once the debris is gone.
    int getActiveFragments() const;
    // Removes the debris from the scene's physics system and deletes it.
    void onUnlink();

    void setEmitterShape(oxExploderShape s) { emitterShape = s; }
    oxExploderShape getEmitterShape() const { return emitterShape; }
    void setStrength(float s) { strength = s; }
    float getStrength() const { return strength; }
    void setChaos(float c) { chaos = c; }
    float getChaos() const { return chaos; }
    // Kept to 0..360.
    void setSpin(float s);
    float getSpin() const { return spin; }
    // Kept to 0..180.
    void setAngle(float a);
    float getAngle() const { return angle; }
    // At least 1.
    void setFragmentation(int f) { fragmentation = f < 1 ? 1 : f; }
    int getFragmentation() const { return fragmentation; }
    void setGlowColour(const oxCColour& c) { glowColour = c; }
    const oxCColour& getGlowColour() const { return glowColour; }
    // Never below 0.
    void setDelay(float d) { delay = d > 0.0f ? d : 0.0f; }
    float getDelay() const { return delay; }
    void setLifetime(float l) { lifetime = l; }
    float getLifetime() const { return lifetime; }
    void setDensity(float d) { density = d; }
    float getDensity() const { return density; }
    void setMaxRebounds(int n) { maxRebounds = n; }
    int getMaxRebounds() const { return maxRebounds; }
    void setSeed(int s) { seed = s; }
    int getSeed() const { return seed; }
    void setDamping(float d) { damping = d; }
    float getDamping() const { return damping; }
    void setMass(float m) { mass = m; }
    float getMass() const { return mass; }
    void setCollisionMode(oxExploderCollisionMode m) { collisionMode = m; }
    oxExploderCollisionMode getCollisionMode() const { return collisionMode; }
    void setShadowTexture(oxCTexture* t) { shadowTexture = t; }
    oxCTexture* getShadowTexture() const { return shadowTexture; }
    void setSplashTexture(oxCTexture* t) { splashTexture = t; }
    oxCTexture* getSplashTexture() const { return splashTexture; }
    float getDetonationTime() const { return detonationTime; }

    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    // Setting changes the bounds (the intact model shows or not).
    void setFlag(uint32_t bits);
    // Clearing the exploded bit also clears the pending one.
    void clearFlag(uint32_t bits);

    oxCPhysicsFragmentCloud* getFragments() const { return fragments; }
    // Called by a fragment cloud as it is deleted.
    void forgetFragments(const oxCPhysicsFragmentCloud* cloud) {
        if (fragments == cloud)
            fragments = nullptr;
    }

  private:
    void destroyFragments();

    uint32_t flags = 0;
    oxCPhysicsFragmentCloud* fragments = nullptr;
    oxExploderShape emitterShape = OX_EXPLODER_CONE;
    float strength = 6.0f;
    float chaos = 0.0f;
    float spin = 360.0f;
    float angle = 20.0f;
    int32_t fragmentation = 1;
    float delay = 0.0f;
    oxExploderCollisionMode collisionMode = OX_EXPLODER_STOP;
    int32_t maxRebounds = 3;
    float lifetime = 5.0f;
    float density = 1.0f;
    float mass = 1.0f;
    float damping = 0.0f;
    int32_t seed = 12345;
    oxCColour glowColour = oxCColour(0, 0, 0, 255);
    oxCTexture* shadowTexture = nullptr;
    oxCTexture* splashTexture = nullptr;
    float detonationTime = 0.0f;
    int32_t shadowMode = 0;
    oxCScene* fragments_scene = nullptr; // the scene whose physics system holds the debris
};
