// oxCEmitter: the scene node that emits particles at a fixed rate from a small shape around
// it (point, cube, sphere, cone, cylinder or circle, filled or on its surface), along its
// direction or outward. The particles live in a particle cloud that the emitter adds to its
// scene's physics system; their look over their life comes from the emitter's attribute
// sequence. The animator part decides when it emits: while its position is below 1.
#pragma once

#include "oxanimator.h"
#include "oxattributesequence.h"
#include "oxnode.h"
#include "oxvector.h"

#include <cstdint>
#include <vector>

class oxCPhysicsParticleCloud;
class oxCTexture;

enum oxEmitterShapeMode : int32_t {
    OX_EMITTER_POINT = 0,
    OX_EMITTER_CUBE = 1,
    OX_EMITTER_SPHERE = 2,
    OX_EMITTER_CONE = 3,
    OX_EMITTER_CYLINDER = 4,
    OX_EMITTER_CIRCLE = 5
};

enum oxEmitterPlacementMode : int32_t { OX_EMITTER_VOLUME = 0, OX_EMITTER_SURFACE = 1 };

enum oxEmitterDirectionMode : int32_t {
    OX_EMITTER_FORWARD = 0, // along the node's direction
    OX_EMITTER_OUTWARD = 1, // outward from the shape's centre
    OX_EMITTER_FORWARD_TOO = 2
};

// Selects the device particle kind: 4 camera-facing squares, 5 velocity streaks.
enum oxEmitterRenderShape : int32_t {
    OX_EMITTER_RENDER_KIND0 = 0,
    OX_EMITTER_RENDER_KIND6 = 1,
    OX_EMITTER_RENDER_KIND8 = 2,
    OX_EMITTER_RENDER_KIND7 = 3,
    OX_EMITTER_RENDER_SQUARES = 4,
    OX_EMITTER_RENDER_STREAKS = 5
};

enum oxEmitterRenderMode : int32_t {
    OX_EMITTER_RENDER_COLOUR = 0,  // vertex colours, no texture
    OX_EMITTER_RENDER_TEXTURE = 1, // textured, vertex alpha
    OX_EMITTER_RENDER_ALPHA = 2,   // textured, modulated alpha
    OX_EMITTER_RENDER_ADDITIVE = 3 // additive texturing, modulated alpha
};

enum oxEmitterCollisionMode : int32_t { OX_EMITTER_DIE = 0, OX_EMITTER_BOUNCE = 1 };

enum oxEmitterSpawnMode : int32_t {
    OX_EMITTER_SPAWN_ON_IMPACT = 0,
    OX_EMITTER_SPAWN_AFTER_DELAY = 1
};

enum oxEmitterGenerationMode : int32_t {
    OX_EMITTER_FRESH_RANDOM = 0,
    OX_EMITTER_RANDOM_LIST = 1 // a repeating list of cycleLength values
};

enum oxEmitterFlag : uint32_t {
    OX_EMITTER_MARKER_HIDDEN = 0x1,
    OX_EMITTER_TRAILS = 0x2,
    OX_EMITTER_NO_FORCES = 0x4,
    OX_EMITTER_NO_COLLISIONS = 0x8
};

// A plain particle record for callers; the engine itself does not use it.
class oxCParticle {
  public:
    oxCParticle() = default;
    // The previous position starts at the position.
    oxCParticle(float birthtime, const oxCVector3d& pos, const oxCVector3d& vel, float size,
                uint32_t id);
    virtual ~oxCParticle() = default;

    // The current position becomes the previous one.
    void setPos(const oxCVector3d& pos) {
        prevPos = this->pos;
        this->pos = pos;
    }
    void setVel(const oxCVector3d& v) { vel = v; }
    void setSize(float s) { size = s; }
    float getBirthtime() const { return birthtime; }
    const oxCVector3d& getPos() const { return pos; }
    const oxCVector3d& getPrevPos() const { return prevPos; }
    const oxCVector3d& getVel() const { return vel; }
    float getSize() const { return size; }
    uint32_t getID() const { return id; }

  private:
    float birthtime = -1.0f;
    oxCVector3d pos;
    oxCVector3d vel;
    float size = 0.0f;
    uint32_t id = 0;
    oxCVector3d prevPos;
};

class oxCEmitter : public oxCNode, public oxCAnimator {
  public:
    // Counts that scripts may give (random list length, trails, children per burst).
    static constexpr int kMaxCount = 10000;

    // Stops every emitter; living particles finish their lives.
    static bool particlesDisabled;

    oxCEmitter();
    // Copies the node part, the animator part, every setting and the sequence; the copy has no
    // cloud and no random list, and restarts its emission clock.
    oxCEmitter(const oxCEmitter& other);
    // Nodes are never assigned (their links and registrations are their own).
    oxCEmitter& operator=(const oxCEmitter&) = delete;
    // Deletes the children; a cloud still held is left empty, without its emitter.
    ~oxCEmitter() override;

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    // Removes the cloud from the scene's physics system and deletes it.
    void onUnlinked() override;
    // An emitter takes no part in collision detection: the masks are only stored.
    void setCollisionObjectMask(uint32_t mask) override { collision_object_mask = mask; }
    void setCollisionTargetMask(uint32_t mask) override { collision_target_mask = mask; }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_EMITTER; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "emitter"; }
    void render(oxCRenderContext* ctx) override;
    void update() override;
    bool usesTexture(oxCTexture* t, bool subtree) override;
    using oxCNode::dump;

    void setRate(float r) { rate = r; }
    float getRate() const { return rate; }
    void setShapeMode(oxEmitterShapeMode m) { shapeMode = m; }
    oxEmitterShapeMode getShapeMode() const { return shapeMode; }
    void setPlacementMode(oxEmitterPlacementMode m) { placementMode = m; }
    oxEmitterPlacementMode getPlacementMode() const { return placementMode; }
    void setDirectionMode(oxEmitterDirectionMode m) { directionMode = m; }
    oxEmitterDirectionMode getDirectionMode() const { return directionMode; }
    void setRenderShape(oxEmitterRenderShape s) { renderShape = s; }
    oxEmitterRenderShape getRenderShape() const { return renderShape; }
    void setRenderMode(oxEmitterRenderMode m) { renderMode = m; }
    oxEmitterRenderMode getRenderMode() const { return renderMode; }
    void setGenerationMode(oxEmitterGenerationMode m) { generationMode = m; }
    oxEmitterGenerationMode getGenerationMode() const { return generationMode; }
    void setCollisionMode(oxEmitterCollisionMode m) { collisionMode = m; }
    oxEmitterCollisionMode getCollisionMode() const { return collisionMode; }
    void setSpawnMode(oxEmitterSpawnMode m) { spawnMode = m; }
    oxEmitterSpawnMode getSpawnMode() const { return spawnMode; }
    void setTexture(oxCTexture* t) { texture = t; }
    oxCTexture* getTexture() const { return texture; }
    void setLifetime(float l) { lifetime = l; }
    float getLifetime() const { return lifetime; }
    void setVelocity(float v) { velocity = v; }
    float getVelocity() const { return velocity; }
    void setVariation(float v) { variation = v; }
    float getVariation() const { return variation; }
    void setMass(float m) { mass = m; }
    float getMass() const { return mass; }
    void setSpawnDelay(float d) { spawnDelay = d; }
    float getSpawnDelay() const { return spawnDelay; }
    // Kept to 0..kMaxCount.
    void setSpawnAmount(int n);
    int getSpawnAmount() const { return spawnAmount; }
    void setBouyancy(float b) { buoyancy = b; }
    float getBouyancy() const { return buoyancy; }
    // Kept to 0..kMaxCount.
    void setNumTrails(int n);
    int getNumTrails() const { return numTrails; }
    void setTrailDelay(float d) { trailDelay = d; }
    float getTrailDelay() const { return trailDelay; }
    void setTrailSize(float s) { trailSize = s; }
    float getTrailSize() const { return trailSize; }
    void setNoise(float n) { noise = n; }
    float getNoise() const { return noise; }
    void setTileDim(int n) { tileDim = n; }
    int getTileDim() const { return tileDim; }
    // Kept to 1..kMaxCount; drops the random list.
    void setCycleLength(int n);
    int getCycleLength() const { return cycleLength; }
    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }
    uint32_t getFlags() const { return flags; }
    oxCAttributeSequence* getSequence() { return &sequence; }
    // The next update restarts the emission clock.
    void reset() { lastEmission = -1.0f; }

    // The mass the particles get: one that is not above 0 counts as 1.
    float getParticleMass() const { return mass > 0.0f ? mass : 1.0f; }
    oxCPhysicsParticleCloud* getCloud() const { return cloud; }
    float getLastEmission() const { return lastEmission; }
    // Called by a cloud as it is deleted.
    void forgetCloud(const oxCPhysicsParticleCloud* c) {
        if (cloud == c)
            cloud = nullptr;
    }

  private:
    // Removes the cloud from the physics system of the scene and deletes it.
    void destroyCloud();
    // The next random vector, each component 0..1.
    oxCVector3d nextRandom();
    // A point of the unit shape around the node.
    oxCVector3d shapeOffset(const oxCVector3d& r) const;
    void createParticle(float birthtime);

    float rate = 10.0f;
    oxEmitterShapeMode shapeMode = OX_EMITTER_POINT;
    oxEmitterPlacementMode placementMode = OX_EMITTER_VOLUME;
    oxEmitterDirectionMode directionMode = OX_EMITTER_FORWARD;
    oxEmitterRenderShape renderShape = OX_EMITTER_RENDER_KIND0;
    oxEmitterRenderMode renderMode = OX_EMITTER_RENDER_COLOUR;
    oxEmitterCollisionMode collisionMode = OX_EMITTER_BOUNCE;
    oxEmitterSpawnMode spawnMode = OX_EMITTER_SPAWN_ON_IMPACT;
    oxEmitterGenerationMode generationMode = OX_EMITTER_FRESH_RANDOM;
    oxCTexture* texture = nullptr;
    float lifetime = 5.0f;
    float velocity = 1.0f;
    float variation = 0.0f;
    float mass = 1.0f;
    float spawnDelay = 0.0f;
    int32_t spawnAmount = 0;
    int32_t cycleLength = 10;
    float buoyancy = 0.0f;
    int32_t numTrails = 2;
    float trailDelay = 0.5f;
    float trailSize = 0.5f;
    float noise = 0.0f;
    int32_t tileDim = 1;
    uint32_t flags = 0;
    oxCAttributeSequence sequence;
    oxCPhysicsParticleCloud* cloud = nullptr;
    float lastEmission = -1.0f;
    std::vector<oxCVector3d> rndList;
    int32_t rndIndex = 0;
    oxCScene* cloud_scene = nullptr; // the scene whose physics system holds the cloud
};
