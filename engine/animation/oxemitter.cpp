// oxCEmitter: the emission clock, the shapes particles start from, the marker and the emitter
// block of the scripts; and the plain particle record oxCParticle.
#include "oxemitter.h"

#include "oxdraw.h"
#include "oxeffectblock.h"
#include "oxeffectmarker.h"
#include "oxkeywords.h"
#include "oxnodeblock.h"
#include "oxparticlecloud.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"

#include <cmath>
#include <new>

#include "oxlockstep.h"

// One switch for all emitters: while it is true, update treats each emitter as hidden, so no
// particles are made and a cloud is removed once it is empty.
bool oxCEmitter::particlesDisabled = false;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Value symbols of the mode entries, in mode order.
const int kShapeSymbols[] = {oxID_POINT,     oxID_CUBE,     oxID_SPHERE,
                             oxID_CONEANGLE, oxID_CYLINDER, oxID_ORBIT};
// In this and the following tables the position is the mode value. readMode stores it and symbolOf
// writes it back, so reordering a table without its enum changes what scripts mean. The first
// entry is also what an invalid mode is written as.
const int kPlacementSymbols[] = {oxID_SPAREP, oxID_SURFACE};
const int kDirectionSymbols[] = {oxID_FORWARD, oxID_OUTWARD, oxID_LAND};
const int kRenderModeSymbols[] = {oxID_COLOUR, oxID_TEXTURE, oxID_ALPHA, oxID_ADDITIVE};
const int kCollisionSymbols[] = {oxID_STOP, oxID_REBOUND};
const int kRenderShapeSymbols[] = {oxID_KINDZERO, oxID_KINDSIX,      oxID_KINDEIGHT,
                                   oxID_LAYER,    oxID_CAMERAFACING, oxID_WIREFRAME};
// The first symbol also appears in kCollisionSymbols; which mode it means depends on the entry it
// is read in.
const int kSpawnSymbols[] = {oxID_STOP, oxID_STARTDELAY};
const int kGenerationSymbols[] = {oxID_SPAREAA, oxID_SPAREAB};
// Flag bits by their symbols, in the order they are written.
const oxblock::FlagSymbol kFlagSymbols[] = {{OX_EMITTER_MARKER_HIDDEN, oxID_INVISIBLE},
                                            {OX_EMITTER_TRAILS, oxID_TRAILCOLOUR},
                                            {OX_EMITTER_NO_FORCES, oxID_FORCE},
                                            {OX_EMITTER_NO_COLLISIONS, oxID_DEFLECTOR}};

// Answers the position of the symbol, which is the mode value, or -1 when the table does not have
// it.
template <size_t N> int indexOf(const int (&table)[N], int symbol) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == symbol)
            return int(i);
    return -1;
}

// The symbol of a mode, the first one for a value outside the table.
template <size_t N> int symbolOf(const int (&table)[N], int value) {
    return value >= 0 && size_t(value) < N ? table[value] : table[0];
}

// One platform random value as 0..1.
float unitRandom() {
    // The upper end 1 can occur, not just values below it. Code that scales this to pick a case
    // must cope with one index more than expected, as shapeOffset does.
    return float(oxRand()) / 32767.0f;
}

// v normalised, unless it is 0.
oxCVector3d normalisedOrZero(oxCVector3d v) {
    // Normalising a zero vector would divide by its zero length.
    if (!v.isZero())
        v.normalize();
    return v;
}

} // namespace

// ---- oxCParticle ------------------------------------------------------------------------------

oxCParticle::oxCParticle(float birth, const oxCVector3d& p, const oxCVector3d& v, float s,
                         uint32_t identifier)
    : birthtime(birth), pos(p), vel(v), size(s), id(identifier), prevPos(p) {}

// ---- emitter ----------------------------------------------------------------------------------

oxCEmitter::oxCEmitter() = default;

// The cloud, its scene, the random list and the emission clock are left out. Two emitters holding
// one cloud would both delete it, so the copy makes its own on its first update in a scene. The
// texture pointer is shared.
oxCEmitter::oxCEmitter(const oxCEmitter& other)
    : oxCNode(other), oxCAnimator(other), rate(other.rate), shapeMode(other.shapeMode),
      placementMode(other.placementMode), directionMode(other.directionMode),
      renderShape(other.renderShape), renderMode(other.renderMode),
      collisionMode(other.collisionMode), spawnMode(other.spawnMode),
      generationMode(other.generationMode), texture(other.texture), lifetime(other.lifetime),
      velocity(other.velocity), variation(other.variation), mass(other.mass),
      spawnDelay(other.spawnDelay), spawnAmount(other.spawnAmount), cycleLength(other.cycleLength),
      buoyancy(other.buoyancy), numTrails(other.numTrails), trailDelay(other.trailDelay),
      trailSize(other.trailSize), noise(other.noise), tileDim(other.tileDim), flags(other.flags),
      sequence(other.sequence) {}

oxCEmitter::~oxCEmitter() {
    // Once the base destructor runs, the virtual call would no longer reach
    // oxCEmitter::onUnlinked.
    if (parent)
        unlink(); // while whole: onUnlinked deletes the cloud
    // A cloud still held stops referring to this emitter and is emptied by its next update.
    if (cloud)
        cloud->setEmitter(nullptr);
    deleteChildren();
}

void oxCEmitter::setSpawnAmount(int n) {
    // Held within 0..kMaxCount, so a negative count from a script turns into no spawning at all.
    spawnAmount = n < 0 ? 0 : (n > kMaxCount ? kMaxCount : n);
}

void oxCEmitter::setNumTrails(int n) {
    numTrails = n < 0 ? 0 : (n > kMaxCount ? kMaxCount : n);
}

void oxCEmitter::setCycleLength(int n) {
    // An empty list could not be indexed.
    cycleLength = n < 1 ? 1 : (n > kMaxCount ? kMaxCount : n);
    // The list's length is the cycle length, so the old one no longer fits; nextRandom draws a new
    // one on its next call. This happens even when n equals the current length.
    rndList.clear();
    rndIndex = 0;
}

void oxCEmitter::destroyCloud() {
    if (!cloud)
        return;
    oxCPhysicsParticleCloud* c = cloud;
    // Cleared before the removal, so nothing that runs during it can find the dying cloud through
    // the emitter.
    cloud = nullptr;
    // Uses the scene the cloud was registered in, kept by update, instead of asking for the
    // present one. The physics system must drop its pointer before the delete below.
    if (cloud_scene)
        cloud_scene->getPhysicsSystem().removeObject(c);
    cloud_scene = nullptr;
    delete c;
}

void oxCEmitter::onUnlinked() {
    // The cloud goes while the emitter is still being taken out of its old scene; after linking
    // under a scene again, update makes a new one there.
    destroyCloud();
    oxCNode::onUnlinked();
}

bool oxCEmitter::usesTexture(oxCTexture* t, bool subtree) {
    // The subtree question goes to the node part first; the emitter's own texture is compared in
    // either case.
    if (subtree && oxCNode::usesTexture(t, true))
        return true;
    return t == texture;
}

// Each component lies in 0..1. In list mode cycleLength triples are drawn once and then replayed
// in order, so with a length of 3 the particles 1, 4 and 7 start from the same triple.
oxCVector3d oxCEmitter::nextRandom() {
    if (generationMode == OX_EMITTER_RANDOM_LIST) {
        if (rndList.empty()) {
            const int n = cycleLength < 1 ? 1 : cycleLength;
            rndList.reserve(size_t(n));
            for (int i = 0; i < n; ++i) {
                // Three separate statements fix the order of the draws. Inside a constructor call
                // with parentheses the compiler may evaluate the arguments in any order, and the
                // same random sequence could then give other particles.
                const float ry = unitRandom();
                const float rx = unitRandom();
                const float rz = unitRandom();
                rndList.emplace_back(rx, ry, rz);
            }
            rndIndex = 0;
        }
        // Wraps to the start once the last triple was used; the index is left one past the end by
        // the increment below.
        if (rndIndex < 0 || rndIndex >= int(rndList.size()))
            rndIndex = 0;
        return rndList[size_t(rndIndex++)];
    }
    // The draws are taken for y, x and z in that order.
    const float ry = unitRandom();
    const float rx = unitRandom();
    const float rz = unitRandom();
    return oxCVector3d(rx, ry, rz);
}

// Maps one random triple to a start point in the node's own space. The shapes fit a cube of edge 1
// around the origin, so size, position and slant come from the node's matrix in createParticle.
oxCVector3d oxCEmitter::shapeOffset(const oxCVector3d& r) const {
    const bool surface = placementMode == OX_EMITTER_SURFACE;
    const oxCVector3d centred = r - oxCVector3d(0.5f, 0.5f, 0.5f);
    switch (shapeMode) {
    case OX_EMITTER_CUBE: {
        if (!surface)
            return centred;
        // r.x picks the face and the other two numbers the place on it. r.x = 0.55 gives 3.3, face
        // 3: odd, so side is +0.5, and the point is (a, 0.5, c). At exactly r.x = 1 the index is
        // 6, which falls through to the last pair with side -0.5 and still lies on the cube.
        const int face = int(r.x * 6.0f);
        const float a = r.y - 0.5f;
        const float c = r.z - 0.5f;
        const float side = (face & 1) ? 0.5f : -0.5f;
        if (face <= 1)
            return oxCVector3d(side, a, c);
        if (face <= 3)
            return oxCVector3d(a, side, c);
        return oxCVector3d(a, c, side);
    }
    case OX_EMITTER_SPHERE:
        return normalisedOrZero(centred) * 0.5f;
    case OX_EMITTER_CONE: {
        if (!surface) {
            const float A = r.x * 360.0f * kDegToRad;
            // The cone has its tip at the origin and opens along +Z to radius 0.5 at z = 0.5.
            // Multiplying by r.z narrows the radius toward the tip: r.y = 1 and r.z = 0.5 give
            // radius 0.25 at z = 0.25.
            const float k = 0.5f * r.y * r.z;
            return oxCVector3d(k * std::sin(A), k * std::cos(A), 0.5f * r.z);
        }
        const float A = r.y * 360.0f * kDegToRad;
        const float k = 0.5f * r.z;
        // r.x below a half puts the point on the slanted side, where radius and height are equal;
        // otherwise it lies on the flat end at z = 0.5, at a distance of up to 0.5 from the axis.
        if (int(r.x * 2.0f) == 0)
            return oxCVector3d(k * std::sin(A), k * std::cos(A), 0.5f * r.z);
        return oxCVector3d(k * std::sin(A), k * std::cos(A), 0.5f);
    }
    case OX_EMITTER_CYLINDER: {
        if (!surface) {
            const float A = r.x * 360.0f * kDegToRad;
            // The cylinder stands on the XY plane and reaches to z = 0.5, as a radius of up to 0.5
            // around the Z axis.
            return oxCVector3d(0.5f * r.y * std::sin(A), 0.5f * r.y * std::cos(A), 0.5f * r.z);
        }
        // Splits r.x in thirds: 0 is the curved wall, 1 the end at z = 0 and the rest the end at z
        // = 0.5. The value 3, which r.x = 1 gives, falls in with the last.
        const int k = int(r.x * 3.0f);
        const float A = r.y * 360.0f * kDegToRad;
        if (k == 0)
            return oxCVector3d(0.5f * std::sin(A), 0.5f * std::cos(A), 0.5f * r.z);
        return oxCVector3d(0.5f * r.z * std::sin(A), 0.5f * r.z * std::cos(A),
                           k == 1 ? 0.0f : 0.5f);
    }
    case OX_EMITTER_CIRCLE: {
        if (!surface) {
            // Normalising in three dimensions and then dropping z moves points inward from the
            // rim: a centred (0.3, 0, 0.4) becomes (0.6, 0, 0.8) and ends at (0.3, 0, 0).
            const oxCVector3d v = normalisedOrZero(centred);
            return oxCVector3d(0.5f * v.x, 0.5f * v.y, 0.0f);
        }
        // With z already 0 before normalising, the point lands on the rim at radius 0.5, or at the
        // centre if x and y are both 0.
        return normalisedOrZero(oxCVector3d(r.x - 0.5f, r.y - 0.5f, 0.0f)) * 0.5f;
    }
    // Any other shape mode starts its particles at the node's origin.
    default:
        return oxCVector3d();
    }
}

// Needs a cloud; update calls it only while one exists. birthtime may lie before the present time,
// because update makes up the emissions due since the last frame.
void oxCEmitter::createParticle(float birthtime) {
    const oxCVector3d r = nextRandom();
    const oxCVector3d p = shapeOffset(r);
    const oxCMatrix4d& m = getGlobalMatrix();
    oxCVector3d d;
    // Subtracting the transformed origin takes the translation out of the matrix and leaves
    // rotation and scale. A start point at the origin has no outward direction, so it uses the
    // node's direction as the other modes do.
    if (directionMode == OX_EMITTER_OUTWARD && !p.isZero())
        d = m * normalisedOrZero(p) - m * oxCVector3d();
    else
        d = getDirection();

    oxCPhysicsParticle particle;
    particle.age = oxCAnimator::getTime() - birthtime;
    particle.mass = getParticleMass();
    particle.lifetime = lifetime;
    particle.spawnCount = spawnAmount;
    particle.buoyancy = buoyancy;
    particle.trailFactor = 1.0f;
    // The emitter's velocity acts like an impulse: 10 with a particle mass of 2 starts at speed 5.
    particle.velocity = d * (velocity / particle.mass);
    if (variation != 0.0f) {
        // variation is a percentage to either side. With variation 20 and a draw of 0.75, u is 0.5
        // * 20 = 10 and the speed is multiplied by 1.1. The draw bypasses nextRandom, so speeds
        // differ even when the start points repeat from the list.
        const float u = (2.0f * unitRandom() - 1.0f) * variation;
        particle.velocity *= (100.0f + u) / 100.0f;
    }
    // The particle has already flown for its age.
    particle.position = m * p + particle.velocity * particle.age;
    cloud->addParticle(particle);

    // The trail elements are further entries of the cloud made from the same record: they share
    // start position and velocity and differ in age and trailFactor.
    if ((flags & OX_EMITTER_TRAILS) && numTrails > 0) {
        const float head = particle.age;
        for (int i = 1; i <= numTrails; ++i) {
            particle.age = head - float(i) * trailDelay;
            // Falls evenly and never reaches 0: three trails get 3/4, 2/4 and 1/4, after the 1 of
            // the head. With a trailDelay of 0.1 their ages lie 0.1, 0.2 and 0.3 behind it.
            particle.trailFactor = float(numTrails - i + 1) / float(numTrails + 1);
            // A refused element ends the trail, since the later ones would go to the same cloud.
            if (!cloud->addParticle(particle))
                break;
        }
    }
}

void oxCEmitter::update() {
    // Hidden means the global switch, this node's own option or that of any ancestor; the walk up
    // stops at the first one found.
    bool hidden = particlesDisabled || (options & OX_NODE_HIDDEN);
    for (oxCNode* n = parent; n && !hidden; n = n->getParent())
        hidden = n->getOption(OX_NODE_HIDDEN);
    if (hidden) {
        // The living particles finish their lives; then the cloud goes.
        if (cloud && cloud->getSize() == 0)
            destroyCloud();
        return;
    }
    oxCScene* s = getScene();
    // Created on the first visible update inside a scene. If the allocation fails, cloud stays
    // null, nothing is emitted and the next update tries again.
    if (!cloud && s) {
        cloud = new (std::nothrow) oxCPhysicsParticleCloud;
        if (cloud) {
            cloud->setEmitter(this);
            s->getPhysicsSystem().addObject(cloud);
            // Remembered for destroyCloud, which must withdraw the cloud from this same physics
            // system.
            cloud_scene = s;
        }
    }
    if (cloud) {
        const float t = getInterpolatedTime();
        // A play-once run standing at its start gets a new random list, so each run draws its own
        // pattern.
        if (getMode() == oxANIMATOR_PLAYONCE && t == 0.0f) {
            rndList.clear();
            rndIndex = 0;
        }
        const float now = oxCAnimator::getTime();
        // A negative value means that no run has begun. At the end of the run the clock is kept at
        // the present, so that no backlog has built up when the animator starts again.
        if (lastEmission < 0.0f || t == 1.0f)
            lastEmission = now;
        if (needToUpdate() && rate > 0.0f && t < 1.0f) {
            // Besides restarting, this bounds the loop below to less than one second of emissions.
            // Nothing is made in this update, as the clock now equals the present.
            if (now - lastEmission >= 1.0f) {
                // Not updated for a long while: start afresh from now.
                cloud->clear();
                lastEmission = now;
            } else {
                // The clock advances by whole intervals, not to now, which keeps the average rate
                // independent of the frame length. At rate 50 and 0.05 s since the last emission,
                // particles are made at 0, 0.02 and 0.04, and the clock ends at 0.06, so the next
                // frame waits the remaining 0.01.
                const float interval = 1.0f / rate;
                while (lastEmission < now) {
                    if (cloud->isFull()) {
                        // The rest of the backlog is dropped rather than made later.
                        lastEmission = now;
                        break;
                    }
                    // The emission's own time is passed, not the present one, so particles made in
                    // one frame get different ages and are spread along their path.
                    createParticle(lastEmission);
                    const float next = lastEmission + interval;
                    // A late clock and a high rate: the step no longer moves the time on.
                    if (!(next > lastEmission))
                        break;
                    lastEmission = next;
                }
            }
        }
    }
    updateChildren();
}

void oxCEmitter::render(oxCRenderContext* ctx) {
    // Only the marker and the children are drawn here; the particles are in the cloud, which the
    // physics system holds.
    const bool marker = !(flags & OX_EMITTER_MARKER_HIDDEN);
    if ((!marker && !hasChildren()) || !beginRender(ctx))
        return;
    if (marker) {
        oxSelectMarkerMaterial(ctx, oxCColour(0, 80, 160, 255));
        // The outlines use the same half-unit extents as shapeOffset, so the marker shows where
        // particles start.
        switch (shapeMode) {
        case OX_EMITTER_CUBE:
            oxRenderCube(ctx, -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
            break;
        case OX_EMITTER_SPHERE:
            oxRenderSphere(ctx, 0.5f);
            break;
        case OX_EMITTER_CONE:
            oxRenderCone(ctx, 0.5f, 0.5f, OX_AXIS_Z);
            break;
        case OX_EMITTER_CYLINDER:
            oxRenderCylinder(ctx, 0.5f, 0.5f, OX_AXIS_Z);
            break;
        case OX_EMITTER_CIRCLE:
            oxRenderCircle(ctx, 0.5f, OX_AXIS_Z, 0.0f);
            break;
        // A shape without extent gets a small sphere, just to be visible.
        default:
            oxRenderSphere(ctx, 0.1f);
            break;
        }
        oxRenderArrow(ctx, 0.5f, OX_AXIS_Z);
    }
    renderChildren(ctx);
}

// ---- script -------------------------------------------------------------------------------------

namespace {

// Reads "( symbol )" and maps it through the table; -1 (with the value error recorded) for a
// symbol outside it. False when the entry is malformed or the error stops reading.
template <size_t N> bool readMode(oxCScript* s, const int (&table)[N], int& value) {
    int symbol = 0;
    if (!oxblock::readSymbolValue(s, symbol))
        return false;
    // value is written only once the symbol was read, so a caller that starts with -1 can tell in
    // every case whether there is a mode to store.
    value = indexOf(table, symbol);
    // True with value -1 is possible: the symbol was unknown but setError let reading go on.
    // Callers must therefore test value as well as the result.
    return value >= 0 || !s->setError(oxSCRIPTERROR_VALUE);
}

// A count of a script is kept when it is at most the limit; a larger one is a value error.
bool readCount(oxCScript* s, int limit, int& value, bool& accepted) {
    int n = 0;
    if (!oxblock::readInt(s, n))
        return false;
    // Only the upper limit is tested here; negative counts pass and are raised to 0 or 1 by the
    // setters. Refused counts leave value alone.
    accepted = n <= limit;
    if (accepted)
        value = n;
    else
        s->printMessage("count %d above %d", n, limit);
    return accepted || !s->setError(oxSCRIPTERROR_VALUE);
}

} // namespace

bool oxCEmitter::readScript(oxCScript* s) {
    // Passes the object twice, once as the node and once as the animator, so that the block's
    // shared entries reach both parts. The lambda handles what is the emitter's own.
    const bool ok = oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        bool ok = true;
        float f = 0.0f;
        // Starts at -1 so that the mode cases store nothing after a malformed or unknown entry and
        // the present mode stays.
        int v = -1;
        bool accepted = false;
        switch (keyword) {
        case oxID_ATTRIBUTES:
            // Appends to the steps already there; it does not replace them.
            ok = sequence.readScript(s);
            break;
        case oxID_EMISSIONRATE:
            ok = oxblock::readFloat(s, rate);
            break;
        case oxID_SHAPE:
            ok = readMode(s, kShapeSymbols, v);
            if (v >= 0)
                shapeMode = oxEmitterShapeMode(v);
            break;
        case oxID_PLACEMENT:
            ok = readMode(s, kPlacementSymbols, v);
            if (v >= 0)
                placementMode = oxEmitterPlacementMode(v);
            break;
        case oxID_DIRECTION:
            ok = readMode(s, kDirectionSymbols, v);
            if (v >= 0)
                directionMode = oxEmitterDirectionMode(v);
            break;
        case oxID_VELOCITY:
            ok = oxblock::readFloat(s, velocity);
            break;
        // This keyword holds the particle lifetime; the delay between spawns is read from
        // oxID_SPAWNDELAY.
        case oxID_DELAY:
            ok = oxblock::readFloat(s, lifetime);
            break;
        case oxID_LAYERINTA:
            ok = oxblock::readFloat(s, noise);
            break;
        case oxID_LAYERINTB:
            ok = oxblock::readInt(s, tileDim);
            break;
        case oxID_RENDERMODE:
            ok = readMode(s, kRenderModeSymbols, v);
            if (v >= 0)
                renderMode = oxEmitterRenderMode(v);
            break;
        case oxID_MASS:
            ok = oxblock::readFloat(s, mass);
            break;
        case oxID_COLLISIONMODE:
            ok = readMode(s, kCollisionSymbols, v);
            if (v >= 0)
                collisionMode = oxEmitterCollisionMode(v);
            break;
        case oxID_RENDERSHAPE:
            ok = readMode(s, kRenderShapeSymbols, v);
            if (v >= 0)
                renderShape = oxEmitterRenderShape(v);
            break;
        case oxID_SPAWNAMOUNT:
            ok = readCount(s, kMaxCount, v, accepted);
            if (accepted)
                setSpawnAmount(v);
            break;
        case oxID_SPAWNDELAY:
            ok = oxblock::readFloat(s, spawnDelay);
            break;
        case oxID_SPAWNMODE:
            ok = readMode(s, kSpawnSymbols, v);
            if (v >= 0)
                spawnMode = oxEmitterSpawnMode(v);
            break;
        // Holds the speed variation in percent that createParticle applies, not a length of time.
        case oxID_VARIABLEDURATION:
            ok = oxblock::readFloat(s, variation);
            break;
        case oxID_TRAILCOLOUR: {
            int n = 0;
            // The entry mixes an int and a float, so the parentheses and the bare numbers are read
            // one by one. Both are kept in locals, so that count and delay are taken together or
            // not at all.
            ok = oxblock::readOpen(s) && oxblock::readIntsBare(s, &n, 1) &&
                 oxblock::readFloatsBare(s, &f, 1) && oxblock::readClose(s);
            if (!ok)
                break;
            if (n <= kMaxCount) {
                setNumTrails(n);
                trailDelay = f;
            } else {
                s->printMessage("count %d above %d", n, kMaxCount);
                ok = !s->setError(oxSCRIPTERROR_VALUE);
            }
            break;
        }
        case oxID_CYCLELENGTH:
            ok = readCount(s, kMaxCount, v, accepted);
            if (accepted)
                setCycleLength(v);
            break;
        case oxID_GENERATIONMODE:
            ok = readMode(s, kGenerationSymbols, v);
            if (v >= 0)
                generationMode = oxEmitterGenerationMode(v);
            break;
        case oxID_BUOYANCY:
            ok = oxblock::readFloat(s, buoyancy);
            break;
        case oxID_TRAILSIZE:
            ok = oxblock::readFloat(s, trailSize);
            break;
        case oxID_TEXTURE:
            ok = oxeffect::readTexture(s, texture);
            break;
        case oxID_OPTION: {
            // Returns the answer of readOption directly, since it is already an Entry and needs no
            // conversion from ok.
            return oxblock::readOption(s, kFlagSymbols, flags);
        }
        case oxID_SCROLLRATE: {
            // The older form of a step: an ignored int, duration, colour, opacity, size, angle.
            int i[4];
            float g[4];
            // The reads follow the order of the record: i[0], g[0], i[1..3], g[1..3]. The numbers
            // 0 1.5 255 128 0 1 2 0 give duration 1.5, colour (255, 128, 0), opacity 1, size 2 and
            // angle 0.
            ok = oxblock::readOpen(s) && oxblock::readIntsBare(s, i, 1) &&
                 oxblock::readFloatsBare(s, g, 1) && oxblock::readIntsBare(s, i + 1, 3) &&
                 oxblock::readFloatsBare(s, g + 1, 3) && oxblock::readClose(s);
            if (!ok)
                break;
            oxCAttributeStep step;
            step.duration = g[0];
            step.colour = oxCColour(i[1], i[2], i[3], 255);
            step.opacity = g[1];
            step.size = g[2];
            step.angle = g[3];
            // The fields this form does not have, such as the trail colour and the frames, keep
            // the step's defaults. writeScript puts such steps out in the newer form, inside the
            // attributes block.
            sequence.insertStep(-1, step);
            break;
        }
        case oxID_TILEFRAME: // read and ignored
            ok = oxblock::readInt(s, v);
            break;
        default:
            return oxblock::Entry::skipped;
        }
        return oxblock::entryOf(ok);
    });
    // A script's emitter starts a fresh run with a fresh random list.
    rndList.clear();
    rndIndex = 0;
    // The negative value makes the next update set the clock to the present, so time that passed
    // before the script was read is not made up. This is done even when reading failed.
    lastEmission = -1.0f;
    return ok;
}

bool oxCEmitter::writeScript(oxCScript* s) {
    // The keywords are those of readScript, so a new entry has to be added in both places. After
    // the first failure the remaining entries are left out.
    bool ok = s->writeSymbol(oxID_EMITTER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithFloat(oxID_DELAY, lifetime, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_VARIABLEDURATION, variation, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_VELOCITY, velocity, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_EMISSIONRATE, rate, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_BUOYANCY, buoyancy, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_MASS, mass, 10);
    ok = ok && s->writeSymbolWithInt(oxID_SPAWNAMOUNT, spawnAmount);
    ok = ok && s->writeSymbolWithFloat(oxID_SPAWNDELAY, spawnDelay, 10);
    ok = ok && s->writeSymbolWithInt(oxID_LAYERINTB, tileDim);
    ok = ok &&
         s->writeSymbolWithSymbol(oxID_COLLISIONMODE, symbolOf(kCollisionSymbols, collisionMode));
    ok = ok && s->writeSymbolWithSymbol(oxID_DIRECTION, symbolOf(kDirectionSymbols, directionMode));
    ok = ok && s->writeSymbolWithSymbol(oxID_PLACEMENT, symbolOf(kPlacementSymbols, placementMode));
    ok = ok && s->writeSymbolWithSymbol(oxID_RENDERMODE, symbolOf(kRenderModeSymbols, renderMode));
    ok = ok &&
         s->writeSymbolWithSymbol(oxID_RENDERSHAPE, symbolOf(kRenderShapeSymbols, renderShape));
    ok = ok && s->writeSymbolWithSymbol(oxID_SHAPE, symbolOf(kShapeSymbols, shapeMode));
    ok = ok && s->writeSymbolWithSymbol(oxID_SPAWNMODE, symbolOf(kSpawnSymbols, spawnMode));
    ok = ok && s->writeSymbolWithSymbol(oxID_GENERATIONMODE,
                                        symbolOf(kGenerationSymbols, generationMode));
    ok = ok && s->writeSymbolWithInt(oxID_CYCLELENGTH, cycleLength);
    // Written by hand because the list holds a count and a float, in the order in which readScript
    // takes them.
    ok = ok && s->writeSymbol(oxID_TRAILCOLOUR) && s->writeBeginList() && s->writeInt(numTrails) &&
         s->writeFloat(trailDelay, 10) && s->writeEnd();
    ok = ok && s->writeSymbolWithFloat(oxID_TRAILSIZE, trailSize, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_LAYERINTA, noise, 10);
    // writeTexture dereferences the pointer, so an emitter without a texture writes no entry.
    if (texture)
        ok = ok && oxeffect::writeTexture(s, oxID_TEXTURE, texture);
    ok = ok && oxblock::writeOptions(s, kFlagSymbols, flags);
    ok = ok && sequence.writeScript(s);
    // The block is closed even after a failure; the children come after its end, outside the
    // emitter's own block.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
