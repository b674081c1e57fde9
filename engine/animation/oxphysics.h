// The fixed-step physics of a scene: oxCPhysicsSystem holds the simulated objects (particle and
// fragment clouds) with the force and deflector nodes that act on them, and advances every
// object in steps of 1/60 s of animation-clock time, whatever the frame rate.
// oxCPhysicsObject is the base of the simulated objects and keeps their own force and
// deflector lists.
#pragma once

#include "oxbox.h"
#include "oxlist.h"
#include "oxvector.h"

#include <cstdint>

class oxCDeflector;
class oxCForce;
class oxCLight;
class oxCMap;
class oxCNode;
class oxCRenderContext;
class oxCScene;

// The answer of a deflector to a collision query.
enum oxDeflectorResult : int {
    oxDEFLECTOR_NONE = 0,          // no contact
    oxDEFLECTOR_BOUNCED = 1,       // new position and velocity are the bounce
    oxDEFLECTOR_STOPPED = 2,       // the element stays where it was, velocity 0
    oxDEFLECTOR_ENTERED_WATER = 3, // entered water from above
    oxDEFLECTOR_UNDER_WATER = 4    // moved under water
};

class oxCPhysicsObject {
  public:
    virtual ~oxCPhysicsObject();
    // Objects are registered by address and never copied.
    oxCPhysicsObject(const oxCPhysicsObject&) = delete;
    oxCPhysicsObject& operator=(const oxCPhysicsObject&) = delete;

    // "particles", "fragments" or "node_ref".
    virtual const char* getTypeString() const = 0;
    // The node that produced the object (emitter or exploder).
    virtual oxCNode* getGenerator() const = 0;
    // The number of live elements.
    virtual int getSize() const = 0;
    // World bounds.
    virtual oxCBox3d getBoundingBox() = 0;
    // Advances by that many fixed steps.
    virtual void update(int steps, oxCScene* scene) = 0;
    virtual void render(oxCRenderContext* ctx) = 0;
    // Records the object's shadows on the terrain for the given sun light.
    virtual void renderShadows(oxCMap* map, oxCLight* light) = 0;
    // Deletes all elements.
    virtual void clear() = 0;

    void invalidateBoundingBox() { boundingBoxValid = false; }
    bool isBoundingBoxValid() const { return boundingBoxValid; }

    // The lists hold node pointers only; the nodes are never touched.
    void clearForces() { forces.count = 0; }
    void clearDeflectors() { deflectors.count = 0; }
    void addForce(oxCForce* force) { forces.add(force); }
    void addDeflector(oxCDeflector* deflector) { deflectors.add(deflector); }
    // Removes every occurrence.
    void removeForce(oxCForce* force) { forces.removeAll(force); }
    void removeDeflector(oxCDeflector* deflector) { deflectors.removeAll(deflector); }

    int getNumForces() const { return forces.count; }
    oxCForce* getForce(int i) const { return i >= 0 && i < forces.count ? forces[i] : nullptr; }
    int getNumDeflectors() const { return deflectors.count; }
    oxCDeflector* getDeflector(int i) const {
        return i >= 0 && i < deflectors.count ? deflectors[i] : nullptr;
    }

    // The sum of the enabled forces at the point, in list order.
    oxCVector3d computeForces(const oxCVector3d& point) const;
    // The first answer other than none of the deflectors in list order; a deflector that
    // answers none leaves the candidate as it was for the next one.
    oxDeflectorResult resolveCollisions(float radius, const oxCVector3d& pos,
                                        const oxCVector3d& vel, oxCVector3d& newPos,
                                        oxCVector3d& newVel) const;

  protected:
    oxCPhysicsObject();

    oxCList<oxCForce*> forces;
    oxCList<oxCDeflector*> deflectors;
    oxCBox3d boundingBox; // empty until a subclass computes it
    bool boundingBoxValid = false;
};

// A physics object that stands for a scene node. Only a base: generator, size and clear are
// left to the class that derives from it.
class oxCPhysicsNodeRef : public oxCPhysicsObject {
  public:
    const char* getTypeString() const override { return "node_ref"; }
    oxCBox3d getBoundingBox() override { return boundingBox; }
    void update(int, oxCScene*) override {}
    void render(oxCRenderContext*) override {}
    void renderShadows(oxCMap*, oxCLight*) override {}

    oxCNode* getNode() const { return node; }
    void setNode(oxCNode* n) { node = n; }

  protected:
    explicit oxCPhysicsNodeRef(oxCNode* n = nullptr) : node(n) {}

    oxCNode* node;
};

class oxCPhysicsSystem {
  public:
    // The step length: the float 1/60.
    static constexpr float kStepLength = 1.0f / 60.0f;

    // Clear bits.
    static constexpr uint32_t kClearForces = 1;
    static constexpr uint32_t kClearDeflectors = 2;
    static constexpr uint32_t kClearObjects = 4;
    static constexpr uint32_t kClearAll = 7;

    oxCPhysicsSystem();
    // Deletes every object still registered.
    virtual ~oxCPhysicsSystem();
    // A system deletes its objects: two systems never share them.
    oxCPhysicsSystem(const oxCPhysicsSystem&) = delete;
    oxCPhysicsSystem& operator=(const oxCPhysicsSystem&) = delete;

    // Bit 1 drops the forces, bit 2 the deflectors (from the system and from every object),
    // bit 4 deletes every object. Any call unlatches the step clock.
    void clear(uint32_t bits);

    // A force or deflector is registered once and handed to every object.
    void addForce(oxCForce* force);
    void removeForce(oxCForce* force);
    void addDeflector(oxCDeflector* deflector);
    void removeDeflector(oxCDeflector* deflector);

    // The caller owns the object until clear(4), or until it removes and deletes it itself.
    // A new object receives every registered force and deflector, in registration order.
    void addObject(oxCPhysicsObject* object);
    // Takes out every occurrence; the object is neither deleted nor changed.
    void removeObject(oxCPhysicsObject* object);

    // Advances every object by the whole steps of 1/60 s since the last update; the first
    // update after construction or clear only latches the step clock to the animation clock.
    void update(oxCScene* scene);
    // Draws each object, in list order, with one Gouraud-shaded material selected first and the
    // render state saved around each object.
    void render(oxCRenderContext* ctx);
    // Each object's shadows, in list order.
    void renderShadows(oxCMap* map, oxCLight* light);

    int getNumObjects() const { return objects.count; }
    oxCPhysicsObject* getObject(int i) const {
        return i >= 0 && i < objects.count ? objects[i] : nullptr;
    }
    int getNumForces() const { return forces.count; }
    oxCForce* getForce(int i) const { return i >= 0 && i < forces.count ? forces[i] : nullptr; }
    int getNumDeflectors() const { return deflectors.count; }
    oxCDeflector* getDeflector(int i) const {
        return i >= 0 && i < deflectors.count ? deflectors[i] : nullptr;
    }
    // Whether the step clock follows the animation clock (after the first update).
    bool isLatched() const { return latched; }
    // The clock time up to which steps have been taken; 0 while not latched. Any time counts,
    // negative ones too: the animation clock may be set anywhere.
    float getLastStepTime() const { return lastStepTime; }

  private:
    bool latched = false;
    float lastStepTime = 0.0f;
    oxCList<oxCPhysicsObject*> objects;
    oxCList<oxCForce*> forces;
    oxCList<oxCDeflector*> deflectors;
};
