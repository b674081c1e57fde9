// oxCPhysicsParticle and oxCPhysicsParticleCloud: the particles of one emitter node as a
// physics object. Each particle moves under the scene's forces in fixed steps, bounces off or
// dies at the deflectors, may burst into children, and ages until its lifetime is over; the
// cloud draws its particles in one batch through the render context, their look taken from the
// emitter's attribute sequence by age.
#pragma once

#include "oxdeviceparticle.h"
#include "oxlist.h"
#include "oxphysics.h"
#include "oxvector.h"

#include <cstdint>

class oxCEmitter;

class oxCPhysicsParticle {
  public:
    oxCPhysicsParticle() = default;
    oxCPhysicsParticle(const oxCPhysicsParticle&) = default;
    oxCPhysicsParticle& operator=(const oxCPhysicsParticle&) = default;
    virtual ~oxCPhysicsParticle() = default;

    oxCVector3d position;
    oxCVector3d velocity; // world units per second
    float mass = 1.0f;
    float age = 0.0f; // negative: a trail particle not yet born
    float lifetime = 0.0f;
    int32_t spawnCount = 0;
    float buoyancy = 0.0f;
    float trailFactor = 1.0f; // 1 for a head particle
};

class oxCPhysicsParticleCloud : public oxCPhysicsObject {
  public:
    // The batch every cloud's render fills: the particles beyond it are not drawn.
    static constexpr int kMaxDeviceParticles = 1000;
    // The radius with which particles meet the deflectors.
    static constexpr float kParticleRadius = 0.1f;
    // The largest tile count a side that the render driver is handed.
    static constexpr int kMaxTiles = 10;
    // The most particles a cloud holds: a script's rate, trails or bursts cannot make more.
    static constexpr int kMaxParticles = 100000;

    oxCPhysicsParticleCloud() = default;
    // Deletes the particles; the emitter, if it still holds the cloud, lets go of it.
    ~oxCPhysicsParticleCloud() override;

    const char* getTypeString() const override { return "particles"; }
    oxCNode* getGenerator() const override;
    int getSize() const override { return particles.count; }
    // The box of the particle positions grown by twice the largest step size of the emitter's
    // sequence; recomputed only after a change.
    oxCBox3d getBoundingBox() override;
    void update(int steps, oxCScene* scene) override;
    void render(oxCRenderContext* ctx) override;
    // Particles cast no shadows.
    void renderShadows(oxCMap*, oxCLight*) override {}
    void clear() override;

    void setEmitter(oxCEmitter* e) { emitter = e; }
    oxCEmitter* getEmitter() const { return emitter; }
    // Appends a copy; false when the cloud is full (or out of memory).
    bool addParticle(const oxCPhysicsParticle& p);
    bool isFull() const { return particles.count >= kMaxParticles; }
    // Null outside 0..count-1.
    const oxCPhysicsParticle* getParticle(int i) const {
        return i >= 0 && i < particles.count ? particles[i] : nullptr;
    }
    // The device particles of the last render, shared by every cloud.
    static const oxCDeviceParticle* getDeviceParticles() { return dp_array; }

  private:
    // Runs one particle's steps; true when it is done.
    bool stepParticle(oxCPhysicsParticle& p, int steps, uint32_t emitterFlags, float noise);
    // Appends the children of a particle that bursts; upward turns their vertical velocity up.
    void spawnChildren(const oxCPhysicsParticle& parent, bool upward);

    oxCList<oxCPhysicsParticle*> particles;
    oxCEmitter* emitter = nullptr;

    static oxCDeviceParticle dp_array[kMaxDeviceParticles];
};
