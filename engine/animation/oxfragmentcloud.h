// oxCPhysicsFragment and oxCPhysicsFragmentCloud: the debris of an exploder as a physics object.
// The cloud cuts the meshes of the objects below its exploder into pieces, throws them out in a
// cone or a band with its own generator seeded from the exploder, steps them in the fixed
// 1/60 s steps of the physics system (spin, forces, damping, bounces, splits, splashes into
// water), draws them with their own meshes and materials and records their terrain shadows.
// When its last piece is gone it tells the host once through the exploder's animator message.
#pragma once

#include "oxlist.h"
#include "oxmaterial.h"
#include "oxmatrix.h"
#include "oxmesh.h"
#include "oxphysics.h"
#include "oxrandom.h"
#include "oxvector.h"

#include <cstdint>

class oxCExploder;

class oxCPhysicsFragment {
  public:
    oxCPhysicsFragment() : material(true) {}
    virtual ~oxCPhysicsFragment() = default;
    oxCPhysicsFragment(const oxCPhysicsFragment&) = delete;
    oxCPhysicsFragment& operator=(const oxCPhysicsFragment&) = delete;

    oxCMesh mesh;         // the piece's own faces, vertices relative to its centre
    oxCMaterial material; // a copy of the source part's material, culling off
    oxCVector3d position; // world position of the centre
    oxCVector3d velocity; // world units per second
    float mass = 1.0f;
    float age = 0.0f;
    float lifetime = 0.0f;
    float damping = 0.0f; // per-second loss of velocity and spin
    oxCVector3d spinAxis;
    float spinAngle = 0.0f; // degrees
    float spinRate = 0.0f;  // degrees per step
    float radius = 0.0f;
    int32_t reboundsLeft = 0;
};

class oxCPhysicsFragmentCloud : public oxCPhysicsObject {
  public:
    oxCPhysicsFragmentCloud() = default;
    // Deletes the pieces; the exploder, if it still holds the cloud, lets go of it.
    ~oxCPhysicsFragmentCloud() override;

    const char* getTypeString() const override { return "fragments"; }
    oxCNode* getGenerator() const override;
    int getSize() const override { return fragments.count; }
    // The stored box, left empty: pieces are clip-tested one by one.
    oxCBox3d getBoundingBox() override { return boundingBox; }
    void update(int steps, oxCScene* scene) override;
    void render(oxCRenderContext* ctx) override;
    void renderShadows(oxCMap* map, oxCLight* light) override;
    void clear() override;

    void setExploder(oxCExploder* e) { exploder = e; }
    oxCExploder* getExploder() const { return exploder; }
    // Cuts the objects below the exploder into pieces; false without an exploder or without an
    // object to break.
    bool generate();
    // Null outside 0..count-1.
    const oxCPhysicsFragment* getFragment(int i) const {
        return i >= 0 && i < fragments.count ? fragments[i] : nullptr;
    }

  private:
    // The pieces of one part's mesh placed by the object's world matrix.
    void addPieces(oxCMesh* source, const oxCMaterial& sourceMaterial, const oxCMatrix4d& world,
                   bool whole);
    // Runs one piece's steps; true when it is done. Pieces that a split makes are appended.
    bool stepFragment(oxCPhysicsFragment& f, int steps, oxCScene* scene, oxCTexture* splash);
    // The two halves of a piece that splits at newPos with the speed of newVel.
    void split(const oxCPhysicsFragment& f, const oxCVector3d& newPos, const oxCVector3d& newVel);
    void recordSplash(oxCScene* scene, oxCTexture* splash, const oxCVector3d& position);

    oxCList<oxCPhysicsFragment*> fragments;
    oxCExploder* exploder = nullptr;
    oxCRandom random;
    bool generated = false;
    bool firstSplash = false;
};
