// The fixed-step physics system and the base of its simulated objects.
#include "oxphysics.h"

#include "oxanimator.h"
#include "oxcallbackqueue.h"
#include "oxdeflector.h"
#include "oxforce.h"
#include "oxmaterial.h"
#include "oxrendercontext.h"

#include <climits>

#include "oxlockstep.h"

oxCPhysicsObject::oxCPhysicsObject() = default;

oxCPhysicsObject::~oxCPhysicsObject() = default;

oxCVector3d oxCPhysicsObject::computeForces(const oxCVector3d& point) const {
    oxCVector3d sum;
    for (int i = 0; i < forces.count; ++i)
        if (forces[i]->getFlag(OX_FORCE_ENABLED))
            sum += forces[i]->getForceOnPoint(point);
    return sum;
}

oxDeflectorResult oxCPhysicsObject::resolveCollisions(float radius, const oxCVector3d& pos,
                                                      const oxCVector3d& vel, oxCVector3d& newPos,
                                                      oxCVector3d& newVel) const {
    for (int i = 0; i < deflectors.count; ++i) {
        const oxDeflectorResult r =
            deflectors[i]->resolveCollision(radius, pos, vel, newPos, newVel);
        if (r != oxDEFLECTOR_NONE)
            return r;
    }
    return oxDEFLECTOR_NONE;
}

oxCPhysicsSystem::oxCPhysicsSystem() {
    clear(kClearAll);
}

oxCPhysicsSystem::~oxCPhysicsSystem() {
    clear(kClearAll);
}

void oxCPhysicsSystem::clear(uint32_t bits) {
    if (bits & kClearForces) {
        forces.count = 0;
        for (int i = 0; i < objects.count; ++i)
            objects[i]->clearForces();
    }
    if (bits & kClearDeflectors) {
        // Deflector nodes unregister themselves when they leave the scene, which the scene
        // does before it clears the system.
        deflectors.count = 0;
        for (int i = 0; i < objects.count; ++i)
            objects[i]->clearDeflectors();
    }
    if (bits & kClearObjects) {
        // Taken out of the list first, so that a destructor that removes its object finds
        // nothing left to change.
        oxCList<oxCPhysicsObject*> doomed(objects);
        objects.count = 0;
        for (int i = 0; i < doomed.count; ++i)
            delete doomed[i];
    }
    // A cleared system does not replay the time that passed while it was empty.
    latched = false;
    lastStepTime = 0.0f;
}

void oxCPhysicsSystem::addForce(oxCForce* force) {
    if (forces.find(force) >= 0)
        return;
    forces.add(force);
    for (int i = 0; i < objects.count; ++i)
        objects[i]->addForce(force);
}

void oxCPhysicsSystem::removeForce(oxCForce* force) {
    forces.removeAll(force);
    for (int i = 0; i < objects.count; ++i)
        objects[i]->removeForce(force);
}

void oxCPhysicsSystem::addDeflector(oxCDeflector* deflector) {
    if (deflectors.find(deflector) >= 0)
        return;
    deflectors.add(deflector);
    for (int i = 0; i < objects.count; ++i)
        objects[i]->addDeflector(deflector);
}

void oxCPhysicsSystem::removeDeflector(oxCDeflector* deflector) {
    deflectors.removeAll(deflector);
    for (int i = 0; i < objects.count; ++i)
        objects[i]->removeDeflector(deflector);
}

void oxCPhysicsSystem::addObject(oxCPhysicsObject* object) {
    if (!object)
        return;
    objects.add(object);
    for (int i = 0; i < forces.count; ++i)
        object->addForce(forces[i]);
    for (int i = 0; i < deflectors.count; ++i)
        object->addDeflector(deflectors[i]);
}

void oxCPhysicsSystem::removeObject(oxCPhysicsObject* object) {
    objects.removeAll(object);
}

void oxCPhysicsSystem::update(oxCScene* scene) {
    // A callback raised by an object waits until every object has stepped.
    oxCCallbackQueue::Pass pass;
    const float now = oxCAnimator::getTime();
    // Latch on the first update, and again when the clock has been set back, so that steps
    // are never owed for time that the clock took back.
    if (!latched || now < lastStepTime) {
        latched = true;
        lastStepTime = now;
    }
    const float due = (now - lastStepTime) / kStepLength;
    if (!(due >= 1.0f))
        return;
    const int steps = due < float(INT_MAX) ? int(due) : INT_MAX;
    // The remainder carries over to the next frame.
    lastStepTime += float(steps) * kStepLength;
    for (int i = 0; i < objects.count; ++i)
        objects[i]->update(steps, scene);
}

void oxCPhysicsSystem::render(oxCRenderContext* ctx) {
    if (!ctx)
        return;
    oxCMaterial material(true);
    material.setShadingMode(OX_SHADING_GOURAUD);
    material.select();
    for (int i = 0; i < objects.count; ++i) {
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        objects[i]->render(ctx);
        ctx->popState();
    }
}

void oxCPhysicsSystem::renderShadows(oxCMap* map, oxCLight* light) {
    for (int i = 0; i < objects.count; ++i)
        objects[i]->renderShadows(map, light);
}
