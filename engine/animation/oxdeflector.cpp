// oxCDeflector: registration with the physics system, the plane and terrain collision
// answers, the marker and the deflector block of the scripts.
#include "oxdeflector.h"

#include "oxdraw.h"
#include "oxeffectmarker.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"

#include "oxlockstep.h"

namespace {

// The order must match the values of oxDeflectorType: readScript casts the position found to the
// enum and writeScript indexes with it.
const int kTypeSymbols[] = {oxID_PLANE, oxID_TERRAIN, oxID_NODE};
// Flag bits by their symbols, in the order they are written.
const oxblock::FlagSymbol kFlagSymbols[] = {{OX_DEFLECTOR_MARKER_HIDDEN, oxID_INVISIBLE},
                                            {OX_DEFLECTOR_TWO_SIDED, oxID_TWOSIDED}};

} // namespace

oxCDeflector::oxCDeflector() = default;

// map starts null because the copy is in no scene yet; its own update takes the terrain once it is
// linked.
oxCDeflector::oxCDeflector(const oxCDeflector& other)
    : oxCNode(other), flags(other.flags), bounce(other.bounce), friction(other.friction),
      type(other.type), map(nullptr) {}

oxCDeflector::~oxCDeflector() {
    // This has to happen in this destructor: by the time the oxCNode destructor runs, virtual
    // calls no longer reach oxCDeflector::onUnlinked, and the physics system would keep a pointer
    // to a dead deflector.
    if (parent)
        unlink(); // while whole: onUnlinked withdraws it
    deleteChildren();
}

void oxCDeflector::onLinked() {
    oxCNode::onLinked();
    // Linking under a parent that belongs to no scene leaves no physics system to register with,
    // so the null case simply does nothing.
    if (oxCScene* s = getScene())
        s->getPhysicsSystem().addDeflector(this);
}

// Undoes onLinked in reverse: first the physics registration, then the node's own part.
void oxCDeflector::onUnlinked() {
    if (oxCScene* s = getScene())
        s->getPhysicsSystem().removeDeflector(this);
    map = nullptr; // the terrain belongs to the scene left behind
    oxCNode::onUnlinked();
}

oxCMap* oxCDeflector::getMap() const {
    // The map node may have gone since the update took it: the scene forgets its map at once,
    // so the one taken is used only while it is still the scene's.
    return map && scene && scene->getMap() == map ? map : nullptr;
}

void oxCDeflector::update() {
    oxCScene* s = getScene();
    // Taken anew on every update. Until the first one a terrain deflector has no map, and
    // resolveCollision answers oxDEFLECTOR_NONE.
    map = s ? s->getMap() : nullptr;
    updateChildren();
}

oxCVector4d oxCDeflector::getPlaneEquation() {
    oxCVector3d n = getDirection();
    // A direction of zero length is left as it is, since normalising would divide by zero; the
    // plane then comes out as all zeros.
    if (n.lengthSquared() != 0.0f)
        n.normalize();
    const oxCVector3d& p = getPosition();
    // With the unit normal, n * point + d is the signed distance from the plane, positive on the
    // side the node faces. A node at (0, 2, 0) facing +Y gives (0, 1, 0, -2), so a point at height
    // 5 lies 3 in front.
    return oxCVector4d(n, -(n * p));
}

void oxCDeflector::bounceOff(const oxCVector3d& pos, oxCVector3d& newPos,
                             oxCVector3d& newVel) const {
    // In world axes whatever the plane's slant: the vertical part is reversed.
    newPos = pos;
    // newVel comes in as the candidate velocity and is replaced. With bounce 0.5 and friction 0.2,
    // (10, -4, 0) becomes (8, 2, 0). Friction 0 keeps the horizontal speed and 1 removes it.
    newVel =
        oxCVector3d((1.0f - friction) * newVel.x, -bounce * newVel.y, (1.0f - friction) * newVel.z);
}

// newPos and newVel are both input and output: they hold the candidate move and are rewritten only
// for a bounce or a stop. The velocity before the move is an unnamed parameter because no answer
// depends on it.
oxDeflectorResult oxCDeflector::resolveCollision(float radius, oxCVector3d pos, oxCVector3d,
                                                 oxCVector3d& newPos, oxCVector3d& newVel) {
    const float r = radius;
    if (type == OX_DEFLECTOR_PLANE) {
        const oxCVector4d plane = getPlaneEquation();
        const oxCVector3d n(plane.x, plane.y, plane.z);
        // Signed distances of the element's centre before and after the move; contact begins when
        // the centre is closer than the radius.
        const float dOld = n * pos + plane.w;
        const float dNew = n * newPos + plane.w;
        if (!(flags & OX_DEFLECTOR_TWO_SIDED)) {
            if (dNew >= r)
                return oxDEFLECTOR_NONE;
            // The element already started within its radius of the plane or behind it, so going
            // back to pos would not clear the surface; it is held there with zero velocity. With r
            // = 0.5, moving from 0.3 to 0.2 stops, 0.8 to 0.3 bounces and 0.3 to 0.6 is free.
            if (dOld < r) {
                newPos = pos;
                newVel = oxCVector3d();
                return oxDEFLECTOR_STOPPED;
            }
        } else if ((dOld >= r && dNew >= r) || (dOld <= -r && dNew <= -r)) {
            // For a two-sided plane the move is free only when both ends clear the plane on the
            // same side. With r = 0.5, going from 0.8 to -0.9 clears it at both ends but on
            // opposite sides, so it counts as a crossing and bounces.
            return oxDEFLECTOR_NONE;
        }
        bounceOff(pos, newPos, newVel);
        return oxDEFLECTOR_BOUNCED;
    }
    oxCMap* terrain = getMap();
    if (type == OX_DEFLECTOR_TERRAIN && terrain) {
        // Ground and water are sampled once, below the midpoint of the move, and that height
        // stands for the whole of it.
        const oxCVector3d m = (pos + newPos) * 0.5f;
        const float h = terrain->getInterpolatedHeight(m.x, m.z, true);
        const float w = terrain->getInterpolatedWaterHeight(m.x, m.z);
        // Water at or above the ground hides it, so only the water surface is tested. These
        // answers leave newPos and newVel alone. With water at 3 and r = 0.5 the surface is 3.5:
        // moving from 4 to 3.2 enters the water, 3.2 to 3 is under it.
        if (w >= h) {
            const float surface = w + r;
            if (newPos.y >= surface)
                return oxDEFLECTOR_NONE;
            return pos.y >= surface ? oxDEFLECTOR_ENTERED_WATER : oxDEFLECTOR_UNDER_WATER;
        }
        // Dry ground follows the rule of the one-sided plane, measured vertically: bounce when the
        // start was clear, stop when it was not.
        const float ground = h + r;
        if (newPos.y >= ground)
            return oxDEFLECTOR_NONE;
        if (pos.y >= ground) {
            bounceOff(pos, newPos, newVel);
            return oxDEFLECTOR_BOUNCED;
        }
        newPos = pos;
        newVel = oxCVector3d();
        return oxDEFLECTOR_STOPPED;
    }
    // Reached by the node type and by a terrain deflector whose scene has no map.
    return oxDEFLECTOR_NONE;
}

void oxCDeflector::render(oxCRenderContext* ctx) {
    const bool marker = !(flags & OX_DEFLECTOR_MARKER_HIDDEN);
    // Nothing to draw is tested first, so beginRender is not called for it. Hiding the marker does
    // not hide the children.
    if ((!marker && !hasChildren()) || !beginRender(ctx))
        return;
    if (marker) {
        oxSelectMarkerMaterial(ctx, oxCColour(0, 80, 160, 255));
        oxRenderCircle(ctx, 2.0f, OX_AXIS_Z, 0.0f);
        oxRenderArrow(ctx, 0.5f, OX_AXIS_Z);
    }
    renderChildren(ctx);
}

// ---- script -------------------------------------------------------------------------------------

bool oxCDeflector::readScript(oxCScript* s) {
    // The null stands where oxCEmitter passes itself as an animator; a deflector has no animator
    // part.
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        float f = 0.0f;
        int symbol = 0;
        switch (keyword) {
        case oxID_TYPE: {
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            int value = -1;
            for (int i = 0; i < 3; ++i)
                if (kTypeSymbols[i] == symbol)
                    value = i;
            if (value >= 0)
                type = oxDeflectorType(value);
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_BOUNCE:
            // Read through a local, so that bounce changes only after a successful read.
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            bounce = f;
            break;
        case oxID_FRICTION:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            friction = f;
            break;
        case oxID_OPTION: {
            return oxblock::readOption(s, kFlagSymbols, flags);
        }
        default:
            return oxblock::Entry::skipped;
        }
        return oxblock::Entry::read;
    });
}

bool oxCDeflector::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_DEFLECTOR) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    // An unknown type is written as the plane, the first symbol, instead of indexing outside the
    // table.
    const int t = type >= 0 && type < 3 ? int(type) : 0;
    ok = ok && s->writeSymbolWithSymbol(oxID_TYPE, kTypeSymbols[t]);
    ok = ok && s->writeSymbolWithFloat(oxID_BOUNCE, bounce, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_FRICTION, friction, 10);
    ok = ok && oxblock::writeOptions(s, kFlagSymbols, flags);
    ok = s->writeEnd() && ok;
    // The children follow after the block's end and are written even when the block failed; ok
    // still carries that failure to the caller.
    return writeChildren(s) && ok;
}
