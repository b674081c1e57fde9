// oxCPhysicsFragmentCloud: cutting the objects below an exploder into pieces, their fixed-step
// flight with bounces, splits and splashes, their drawing and their terrain shadows.
#include "oxfragmentcloud.h"

#include "oxdevicemesh.h"
#include "oxexploder.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxnodeiterator.h"
#include "oxobject.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxviewport.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "oxlockstep.h"

namespace {

// Breaks the meshes under an exploder into separate pieces and carries them from launch to
// removal. A successful generate fills the fragment list through addPieces, using a generator it
// has reseeded. The update method then runs the physics steps of each piece, and stepFragment
// decides whether it flies on, rebounds, splits into two new entries or ends. The list owns its
// pieces through raw pointers, and update closes the gaps left by finished ones before it returns,
// because render and renderShadows dereference the entries without a null test.
constexpr float kStep = oxCPhysicsSystem::kStepLength;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A mass that is not above 0 (a piece of no size, a density or fixed mass of 0) counts as 1,
// so that no piece flies off at an infinite speed.
float usableMass(float m) {
    return m > 0.0f ? m : 1.0f;
}

// Whether a scaler or another exploder lies between the object and the exploder: effects inside
// scalers and the models of nested exploders are not broken by this one.
bool shielded(oxCNode* object, oxCNode* exploder) {
    // The walk starts at the parent, so the object's own type is not tested, and it stops before
    // the exploder, which would otherwise count as a shield itself.
    for (oxCNode* n = object->getParent(); n && n != exploder; n = n->getParent()) {
        const oxNodeType t = n->getNodeType();
        if (t == OX_NODE_TYPE_SCALER || t == OX_NODE_TYPE_EXPLODER)
            return true;
    }
    return false;
}

} // namespace

// The exploder is told first, so that it does not keep a pointer to a deleted cloud; then the
// pieces are freed.
oxCPhysicsFragmentCloud::~oxCPhysicsFragmentCloud() {
    if (exploder)
        exploder->forgetFragments(this);
    clear();
}

oxCNode* oxCPhysicsFragmentCloud::getGenerator() const {
    return exploder;
}

void oxCPhysicsFragmentCloud::clear() {
    for (int i = 0; i < fragments.count; ++i)
        delete fragments[i];
    fragments.count = 0;
}

// ---- generation ---------------------------------------------------------------------------------

bool oxCPhysicsFragmentCloud::generate() {
    // Cleared before the first return, so that a failed call leaves no end-of-debris message
    // pending for update.
    generated = false;
    if (!exploder)
        return false;
    random.setSeed(exploder->getSeed());
    clear();
    oxCNodeIterator it;
    it.setRootNode(exploder);
    bool found = false;
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_OBJECT); n; n = it.findNext()) {
        // Set before the shield test: if all the objects found are shielded, the call still
        // succeeds with an empty list, and the next update reports the end at once.
        found = true;
        if (shielded(n, exploder))
            continue;
        auto* object = static_cast<oxCObject*>(n);
        const bool whole = object->getOption(OX_NODE_SINGLE_FRAGMENT);
        const oxCMatrix4d& world = object->getGlobalMatrix();
        for (int p = 0; p < object->getNumParts(); ++p) {
            oxCObjectPart* part = object->getPart(p);
            if (part && part->getMesh() && part->getMaterial())
                addPieces(part->getMesh(), *part->getMaterial(), world, whole);
        }
    }
    if (!found)
        return false;
    generated = true;
    firstSplash = true;
    return true;
}

void oxCPhysicsFragmentCloud::addPieces(oxCMesh* source, const oxCMaterial& sourceMaterial,
                                        const oxCMatrix4d& world, bool whole) {
    oxCDeviceMesh* device = source->getDeviceMesh();
    const int faces = device ? device->getFaceCount() : 0;
    if (faces <= 0)
        return;
    // Capping at the face count keeps perPiece from rounding down to 0, which would stop the loop
    // from advancing. A remainder adds pieces: 10 faces with a fragmentation of 4 give 2 faces
    // each, so first runs through 0, 2, 4, 6, 8 and five pieces are made.
    const int pieces = std::min(whole ? 1 : exploder->getFragmentation(), faces);
    const int perPiece = faces / pieces;
    const float alpha = exploder->getAngle();
    const float impulse = exploder->getStrength();
    for (int first = 0; first < faces; first += perPiece) {
        auto* f = new (std::nothrow) oxCPhysicsFragment;
        if (!f)
            return;
        f->mesh.subMesh(source, first, perPiece);
        // World placement has to come before the box is read, so that position, radius and mass
        // are measured in world units and the object's scale counts.
        f->mesh.transformVertices(world);
        oxCDeviceMesh* own = f->mesh.getDeviceMesh();
        const oxCBox3d box = own ? own->getBoundingBox() : oxCBox3d();
        f->position = box.getCentre();
        const oxCVector3d extent = box.getSize();
        const float size = std::max({extent.x, extent.y, extent.z});
        // Density multiplies the longest box edge, not a volume: a 4 by 1 by 2 piece with density
        // 0.5 gets mass 2 and radius 2. A fixed mass ignores the size.
        f->mass =
            usableMass(exploder->getFlag(OX_EXPLODER_FIXED_MASS) ? exploder->getMass()
                                                                 : exploder->getDensity() * size);
        f->radius = size / 2.0f;
        f->damping = exploder->getDamping();
        f->age = 0.0f;
        f->lifetime = exploder->getLifetime();
        oxCMatrix4d centre;
        centre.translation(oxCVector3d() - f->position);
        f->mesh.transformVertices(centre);
        sourceMaterial.copyTo(&f->material);
        f->material.setCullingMode(OX_CULLING_OFF);
        // Heading, tilt, spin axis: in this order for every piece.
        const float h = random.get(360.0f) * kDegToRad;
        const float speed = impulse / f->mass;
        if (exploder->getEmitterShape() == OX_EXPLODER_CONE) {
            const float a = random.get(alpha) * kDegToRad;
            f->velocity =
                oxCVector3d(std::sin(a) * std::sin(h), std::cos(a), std::sin(a) * std::cos(h)) *
                speed;
        } else if (exploder->getEmitterShape() == OX_EXPLODER_BAND) {
            const float a = (random.get(2.0f * alpha) - alpha) * kDegToRad;
            f->velocity =
                oxCVector3d(std::cos(a) * std::sin(h), std::sin(a), std::cos(a) * std::cos(h)) *
                speed;
        } else {
            // The value is thrown away, but the draw takes the place of the tilt, so a piece uses
            // the same sequence of draws whatever the emitter shape.
            random.get(alpha);
            f->velocity = oxCVector3d();
        }
        f->spinAxis = random.getNormal();
        f->spinAngle = 0.0f;
        // Converted from a per-second rate to degrees per step, because stepFragment adds it once
        // per step.
        f->spinRate = exploder->getSpin() * kStep / f->mass;
        f->reboundsLeft = exploder->getMaxRebounds();
        fragments.add(f);
    }
}

// ---- simulation ---------------------------------------------------------------------------------

void oxCPhysicsFragmentCloud::recordSplash(oxCScene* scene, oxCTexture* splash,
                                           const oxCVector3d& position) {
    // Returning here, or when memory runs out, leaves firstSplash untouched, so the report passes
    // to the next splash that is really recorded.
    if (!scene || !splash)
        return;
    auto* s = new (std::nothrow) oxCSplash;
    if (!s)
        return;
    s->startTime = oxCAnimator::getTime();
    s->duration = 1.0f;
    s->startSize = 0.0f;
    s->growth = 1.0f;
    s->position = position;
    s->texture = splash;
    s->report = firstSplash;
    firstSplash = false; // only the cloud's first splash reaches the host
    scene->recordSplash(s);
}

// The first half takes the faces below half and the second takes the rest, so an odd face goes to
// the second: 7 faces give 3 and 4. Each gets half the mass but the full speed of newVel in its
// own random direction, level or upwards.
void oxCPhysicsFragmentCloud::split(const oxCPhysicsFragment& f, const oxCVector3d& newPos,
                                    const oxCVector3d& newVel) {
    oxCDeviceMesh* device = const_cast<oxCMesh&>(f.mesh).getDeviceMesh();
    const int faces = device ? device->getFaceCount() : 0;
    const int half = faces / 2;
    const float speed = newVel.length();
    for (int k = 0; k < 2; ++k) {
        auto* piece = new (std::nothrow) oxCPhysicsFragment;
        if (!piece)
            return;
        // The vertices are not recentred here as they are in addPieces, so both halves keep the
        // old centre as their origin and can share newPos and the spin angle.
        piece->mesh.subMesh(const_cast<oxCMesh*>(&f.mesh), k == 0 ? 0 : half,
                            k == 0 ? half : faces - half);
        f.material.copyTo(&piece->material);
        piece->age = f.age + kStep;
        piece->lifetime = f.lifetime;
        piece->position = newPos;
        piece->mass = f.mass / 2.0f;
        piece->radius = f.radius;
        piece->damping = f.damping;
        piece->spinAxis = f.spinAxis;
        piece->spinAngle = f.spinAngle;
        piece->spinRate = -0.5f * f.spinRate;
        // With no rebounds left, the next contact ends the half. Halves therefore never split
        // again, which bounds the growth of the list while update walks it.
        piece->reboundsLeft = 0;
        oxCVector3d v;
        v.randomNormal();
        v.y = std::fabs(v.y);
        piece->velocity = v * speed;
        fragments.add(piece);
    }
}

bool oxCPhysicsFragmentCloud::stepFragment(oxCPhysicsFragment& f, int steps, oxCScene* scene,
                                           oxCTexture* splash) {
    const int mode = exploder->getCollisionMode();
    for (int n = 0; n < steps; ++n) {
        if (f.age >= f.lifetime)
            return true;
        f.spinAngle += f.spinRate;
        const float mass = usableMass(f.mass);
        const oxCVector3d force = computeForces(f.position);
        // The move uses the velocity from before this step; force and damping go into newVel and
        // so affect the position from the next step on.
        oxCVector3d newPos = f.position + f.velocity * kStep;
        oxCVector3d newVel = f.velocity + force * (kStep / mass);
        if (f.damping != 0.0f) {
            const float k = f.damping * kStep;
            f.spinRate -= f.spinRate * k;
            newVel -= newVel * k;
        }
        const oxDeflectorResult r =
            resolveCollisions(f.radius, f.position, f.velocity, newPos, newVel);
        if (r == oxDEFLECTOR_NONE) {
            f.position = newPos;
            f.velocity = newVel;
            f.age += kStep;
            continue;
        }
        if (r == oxDEFLECTOR_STOPPED || r == oxDEFLECTOR_UNDER_WATER) {
            f.spinRate = 0.0f;
            f.spinAngle = 0.0f;
            f.age += kStep;
            return true;
        }
        // Bounced or entered water.
        if (--f.reboundsLeft < 0)
            return true;
        // The countdown above runs before the mode is looked at: a maximum of 0 ends the piece at
        // its first contact in every mode, without a splash, while a maximum of 2 lets two
        // contacts through to the mode tests below.
        const bool water = r == oxDEFLECTOR_ENTERED_WATER;
        if (mode == OX_EXPLODER_STOP) {
            if (water)
                recordSplash(scene, splash, f.position);
            return true;
        }
        if (mode == OX_EXPLODER_BOUNCE && water) {
            recordSplash(scene, splash, f.position);
            return true;
        }
        if (mode == OX_EXPLODER_SPLIT) {
            oxCDeviceMesh* device = f.mesh.getDeviceMesh();
            // Three faces are the least that split, giving 1 and 2. A smaller piece falls through
            // to the bounce below, on water too, and then records no splash.
            if (device && device->getFaceCount() > 2) {
                if (water)
                    recordSplash(scene, splash, f.position);
                split(f, newPos, newVel);
                return true;
            }
        }
        // A bounce (or a piece too small to split): the bounced state is taken.
        f.position = newPos;
        f.velocity = newVel;
        f.spinRate = -0.5f * f.spinRate;
        f.age += kStep;
    }
    return f.age >= f.lifetime;
}

void oxCPhysicsFragmentCloud::update(int steps, oxCScene* scene) {
    if (!exploder) {
        clear(); // the exploder has gone: nothing says how its pieces move
        return;
    }
    // Tested before this call's stepping, so the message goes out in the update after the one that
    // removed the last piece.
    if (generated && fragments.count == 0) {
        // The debris is gone: the host hears of it once.
        exploder->setDuration(0.0f);
        exploder->setMode(oxANIMATOR_PLAYONCE);
        exploder->forceCallback();
        generated = false;
    }
    oxCTexture* splash = scene && scene->getMap() ? exploder->getSplashTexture() : nullptr;
    bool removed = false;
    // Pieces that splits append are stepped in the same pass: the bound is read each time.
    for (int i = 0; i < fragments.count; ++i) {
        // The list holds pointers, so the piece itself stays where it is even if a split makes the
        // list grow during its step.
        oxCPhysicsFragment* f = fragments[i];
        if (f && stepFragment(*f, steps, scene, splash)) {
            delete fragments[i];
            fragments[i] = nullptr;
            removed = true;
        }
    }
    if (removed) {
        int kept = 0;
        for (int i = 0; i < fragments.count; ++i)
            if (fragments[i])
                fragments[kept++] = fragments[i];
        fragments.count = kept;
    }
}

// ---- drawing ------------------------------------------------------------------------------------

void oxCPhysicsFragmentCloud::render(oxCRenderContext* ctx) {
    if (!ctx || fragments.count == 0)
        return;
    ctx->setClipping(1, 255);
    for (int i = 0; i < fragments.count; ++i) {
        oxCPhysicsFragment& f = *fragments[i];
        oxCDeviceMesh* device = f.mesh.getDeviceMesh();
        if (!device)
            continue;
        // Saved for each piece because multiplyWorldMatrix builds on the current matrix; without
        // the pop below, one piece would be placed relative to the one before.
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        if (oxCViewport* viewport = ctx->getViewport(-1)) {
            oxCMatrix4d place, turn;
            place.translation(f.position);
            turn.rotation(f.spinAxis, f.spinAngle);
            viewport->multiplyWorldMatrix(place * turn);
        }
        uint32_t code = 0;
        if (oxClipToView(ctx, device->getBoundingBox(), code)) {
            f.material.select();
            ctx->drawMesh(&f.mesh);
        }
        ctx->popState();
    }
}

void oxCPhysicsFragmentCloud::renderShadows(oxCMap* map, oxCLight* light) {
    if (!map || !light || !exploder || exploder->getShadowMode() == oxSHADOW_NONE ||
        !exploder->getShadowTexture() || fragments.count == 0)
        return;
    const oxCVector3d d = light->getDirection();
    for (int i = 0; i < fragments.count; ++i) {
        oxCPhysicsFragment& f = *fragments[i];
        const oxCVector3d& p = f.position;
        const float h = map->getInterpolatedHeight(p.x, p.z, true);
        oxCDeviceMesh* device = f.mesh.getDeviceMesh();
        if (h > p.y || !device)
            continue;
        const oxCBox3d& box = device->getBoundingBox();
        // Three corners of the box at the height of the piece's centre fix the shadow's
        // parallelogram. The box is taken unturned, so the spin does not show in the shadow.
        const oxCVector3d corners[3] = {
            oxCVector3d(p.x + box.getMinX(), p.y, p.z + box.getMinZ()),
            oxCVector3d(p.x + box.getMaxX(), p.y, p.z + box.getMinZ()),
            oxCVector3d(p.x + box.getMinX(), p.y, p.z + box.getMaxZ()),
        };
        oxCVector3d projected[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = ok && projectY(corners[k], d, h, projected[k], true);
        if (ok)
            map->recordShadow(exploder->getShadowTexture(), projected[0], projected[1],
                              projected[2], nullptr, 1.0f, 0.0f);
    }
}
