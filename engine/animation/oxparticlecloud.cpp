// oxCPhysicsParticleCloud: the fixed-step simulation of an emitter's particles, their bursts
// into children, their bounds and their drawing in one batch.
#include "oxparticlecloud.h"

#include "oxattributesequence.h"
#include "oxdeflector.h"
#include "oxdraw.h"
#include "oxemitter.h"
#include "oxmaterial.h"
#include "oxrendercontext.h"
#include "oxviewport.h"

#include <cmath>
#include <new>

#include "oxlockstep.h"

// Simulates, bounds and draws the particles of one emitter. update runs stepParticle on each
// particle, lets the ones that are due burst through spawnChildren, then deletes the finished ones
// and closes the gaps in the list; addParticle brings in new ones. The forces, noise, burst rules
// and look are read from the emitter at the time of use, so without an emitter nothing is drawn
// and update empties the cloud. render fills this one array for whichever cloud is drawing, so its
// contents last only until the next cloud renders.
oxCDeviceParticle oxCPhysicsParticleCloud::dp_array[kMaxDeviceParticles];

namespace {

// The float 1/60.
constexpr float kStep = oxCPhysicsSystem::kStepLength;

// The device particle kind of each render shape.
const int kDeviceKinds[] = {0, 6, 8, 7, 5, 9};

} // namespace

// The cloud owns its particles through plain pointers, so they are deleted one by one.
oxCPhysicsParticleCloud::~oxCPhysicsParticleCloud() {
    if (emitter)
        emitter->forgetCloud(this);
    for (int i = 0; i < particles.count; ++i)
        delete particles[i];
}

oxCNode* oxCPhysicsParticleCloud::getGenerator() const {
    return emitter;
}

// The list keeps its own heap copy and the caller's particle stays the caller's. On false the list
// and the bounding box are as they were.
bool oxCPhysicsParticleCloud::addParticle(const oxCPhysicsParticle& p) {
    if (isFull())
        return false;
    oxCPhysicsParticle* copy = new (std::nothrow) oxCPhysicsParticle(p);
    if (!copy)
        return false;
    particles.add(copy);
    invalidateBoundingBox();
    return true;
}

void oxCPhysicsParticleCloud::clear() {
    for (int i = 0; i < particles.count; ++i)
        delete particles[i];
    particles.count = 0;
    invalidateBoundingBox();
}

bool oxCPhysicsParticleCloud::stepParticle(oxCPhysicsParticle& p, int steps, uint32_t emitterFlags,
                                           float noise) {
    const bool bounce = emitter->getCollisionMode() == OX_EMITTER_BOUNCE;
    // A mass of zero or less counts as 1, which keeps the division below defined.
    const float mass = p.mass > 0.0f ? p.mass : 1.0f;
    for (int n = 0; n < steps; ++n) {
        if (p.age >= p.lifetime)
            return true;
        // An age of -0.025 waits two steps, passing -0.0083 and reaching 0.0083, and the particle
        // first moves on the third.
        if (p.age < 0.0f) {
            // A trail particle waits in place until it is born.
            p.age += kStep;
            continue;
        }
        oxCVector3d force;
        // The flag switches off the particle's buoyancy along with the scene's forces.
        if (!(emitterFlags & OX_EMITTER_NO_FORCES)) {
            force = computeForces(p.position);
            force.y += p.buoyancy;
        }
        // The position advances with the velocity from before this step's force: at 6 units per
        // second it moves 0.1 a step, and the force shows in the position one step later.
        oxCVector3d newPos = p.position + p.velocity * kStep;
        oxCVector3d newVel = p.velocity + force * (kStep / mass);
        if (noise != 0.0f) {
            oxCVector3d n3;
            n3.randomNormal();
            // Added whole on each step, scaled by neither the step length nor the mass.
            newVel += n3 * noise;
        }
        // The new values stay in locals until the collision is settled. A particle that dies here
        // keeps its last position and age, and its children start from there.
        if (!(emitterFlags & OX_EMITTER_NO_COLLISIONS)) {
            const oxDeflectorResult r =
                resolveCollisions(kParticleRadius, p.position, p.velocity, newPos, newVel);
            // A bounce ends the particle unless the emitter is in bounce mode; a result other than
            // a bounce or none ends it in either mode.
            if (r == oxDEFLECTOR_BOUNCED && !bounce)
                return true;
            if (r != oxDEFLECTOR_NONE && r != oxDEFLECTOR_BOUNCED)
                return true;
        }
        p.position = newPos;
        p.velocity = newVel;
        p.age += kStep;
    }
    // Tested again after the last step, so a particle that has just reached its lifetime goes in
    // this update and not the next.
    return p.age >= p.lifetime;
}

void oxCPhysicsParticleCloud::spawnChildren(const oxCPhysicsParticle& parent, bool upward) {
    const float speed = parent.velocity.length();
    oxCDeflector* first = getDeflector(0);
    const float bounce = first ? first->getBounce() : 1.0f;
    // The child takes over the parent's age and lifetime too: from a parent aged 1.5 out of 2 it
    // has 0.5 left to live.
    oxCPhysicsParticle child = parent;
    // Children never burst themselves, which also keeps the pass in update finite, since it steps
    // the children it appends.
    child.spawnCount = 0;
    child.trailFactor = 1.0f;
    for (int i = 0; i < parent.spawnCount; ++i) {
        oxCVector3d v;
        v.randomNormal();
        v *= speed;
        if (upward)
            v.y = std::fabs(v.y) * bounce; // the splash goes up
        child.velocity = v;
        // A full cloud cuts the burst short; the children already added stay.
        if (!addParticle(child))
            return;
    }
}

void oxCPhysicsParticleCloud::update(int steps, oxCScene*) {
    if (!emitter) {
        clear(); // the emitter has gone: nothing says how its particles move or look
        return;
    }
    const uint32_t emitterFlags = emitter->getFlags();
    const float noise = emitter->getNoise();
    const int spawnMode = emitter->getSpawnMode();
    const float spawnDelay = emitter->getSpawnDelay();
    bool removed = false;
    // Children appended during the pass are stepped in it too: the bound is read each time.
    for (int i = 0; i < particles.count; ++i) {
        oxCPhysicsParticle* p = particles[i];
        if (!p)
            continue;
        bool done = stepParticle(*p, steps, emitterFlags, noise);
        if (p->spawnCount > 0) {
            // Finished with lifetime to spare means that a deflector ended it; a particle that
            // died of age does not splash.
            if (spawnMode == OX_EMITTER_SPAWN_ON_IMPACT && done && p->age < p->lifetime) {
                spawnChildren(*p, true);
            } else if (spawnMode == OX_EMITTER_SPAWN_AFTER_DELAY && p->age > spawnDelay) {
                spawnChildren(*p, false);
                done = true;
            }
            p = particles[i]; // the list may have grown
        }
        if (done) {
            delete p;
            // Only a hole is left here, so the indexes of the running pass stay valid. The holes
            // are closed before update returns, because the bounding box and render dereference
            // the entries unchecked.
            particles[i] = nullptr;
            removed = true;
        }
    }
    if (removed) {
        // Moves the survivors down in their order: A, null, C becomes A, C with a count of 2.
        int kept = 0;
        for (int i = 0; i < particles.count; ++i)
            if (particles[i])
                particles[kept++] = particles[i];
        particles.count = kept;
    }
    invalidateBoundingBox();
}

oxCBox3d oxCPhysicsParticleCloud::getBoundingBox() {
    if (boundingBoxValid)
        return boundingBox;
    float largest = 0.0f;
    if (emitter) {
        const oxCAttributeSequence* seq = emitter->getSequence();
        for (int i = 0; i < seq->getNumSteps(); ++i)
            largest = std::fmax(largest, seq->getStep(i)->size);
    }
    oxCBox3d box;
    for (int i = 0; i < particles.count; ++i)
        box += particles[i]->position;
    box.enlarge(2.0f * largest);
    boundingBox = box;
    boundingBoxValid = true;
    return boundingBox;
}

void oxCPhysicsParticleCloud::render(oxCRenderContext* ctx) {
    if (!ctx || !emitter)
        return;
    uint32_t code = 0;
    if (ctx->getClipping() == 1 && !oxClipToView(ctx, getBoundingBox(), code))
        return;
    const int mode = emitter->getRenderMode();
    oxCMaterial material(true);
    material.setShadingMode(OX_SHADING_GOURAUD);
    material.setAlphaMode(mode >= OX_EMITTER_RENDER_ALPHA ? OX_ALPHA_MODULATE : OX_ALPHA_VERTEX);
    if (mode >= OX_EMITTER_RENDER_TEXTURE && mode <= OX_EMITTER_RENDER_ADDITIVE) {
        material.setTexturingMode(mode == OX_EMITTER_RENDER_ADDITIVE ? OX_TEXTURING_ADDITIVE
                                                                     : OX_TEXTURING_PERSPECTIVE);
        material.setTexture(emitter->getTexture());
    }
    material.select();

    const int shape = emitter->getRenderShape();
    const int kind = shape >= 0 && shape < 6 ? kDeviceKinds[shape] : 0;
    // The driver is handed tile counts and frames it has tables for.
    const int tileDim = emitter->getTileDim();
    const int tiles = tileDim < 1 ? 1 : (tileDim > kMaxTiles ? kMaxTiles : tileDim);
    const int frames = tiles * tiles;
    const float lifetime = emitter->getLifetime();
    const float trailSize = emitter->getTrailSize();
    oxCAttributeSequence* sequence = emitter->getSequence();
    oxCAttributeStep sample;
    int count = 0;
    // Runs from the end of the list, so when the batch is full the earliest entries are the ones
    // left out: of 1500 drawable particles, the first 500.
    for (int i = particles.count - 1; i >= 0 && count < kMaxDeviceParticles; --i) {
        const oxCPhysicsParticle& p = *particles[i];
        // Trail particles not yet born are skipped. The limit is the emitter's present lifetime,
        // not the one stored in the particle, since the sequence is sampled over the same span.
        if (!(p.age >= 0.0f && p.age < lifetime))
            continue;
        sequence->getInterpolatedStep(p.age, lifetime, sample);
        oxCDeviceParticle& d = dp_array[count++];
        d.coords = p.position;
        const bool head = p.trailFactor == 1.0f;
        const oxCColour& c = head ? sample.colour : sample.trailColour;
        d.red = float(c.getRed());
        d.green = float(c.getGreen());
        d.blue = float(c.getBlue());
        // A trail particle fades by its factor: opacity 0.5 and factor 0.5 give 63.75, where a
        // head particle gets 127.5.
        d.alpha = sample.opacity * (head ? 1.0f : p.trailFactor) * 255.0f;
        d.size = head ? sample.size : trailSize * sample.size * p.trailFactor;
        d.angle = sample.angle;
        // With 4 tiles a side the frames run from 0 to 15; a frame outside that range falls back
        // to 0.
        d.frame = sample.frame >= 0 && sample.frame < frames ? sample.frame : 0;
        if (kind == 9)
            d.setNormal(p.velocity);
    }
    const int depth = ctx->getDepthMode();
    ctx->setDepthMode(1);
    if (oxCWindow* window = ctx->getWindow(-1))
        window->apply();
    ctx->drawParticles(count, dp_array, kind, emitter->getFlag(OX_EMITTER_TRAILS) ? 1 : 0, 0,
                       tiles);
    // The depth mode is put back by hand, as it was changed without a pushState.
    ctx->setDepthMode(depth);

    if (emitter->getOption(OX_NODE_DRAW_BOUNDS)) {
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        ctx->setClipping(1, 255);
        oxCMaterial magenta(true);
        magenta.setColour(oxCColour(255, 0, 255, 255));
        magenta.select();
        oxRenderBounds(ctx, getBoundingBox(), false);
        ctx->popState();
    }
}
