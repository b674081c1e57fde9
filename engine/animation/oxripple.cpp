// oxCRipple: the template's copy with the distances of its vertices, the wave applied each
// frame, the drawing in place of the children and the ripple block.
#include "oxripple.h"

#include "oxdevicemesh.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxnodeblock.h"
#include "oxobject.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxviewport.h"

#include <cmath>
#include <new>

#include "oxlockstep.h"

namespace {

// Indexed by the mode's value, for reading and for writing, so the order has to stay that of
// oxRippleMode.
const int kModeSymbols[] = {oxID_BAND, oxID_SPHERE};
const int kAxisSymbols[] = {oxID_X, oxID_Y, oxID_Z};

// A reference, so that apply can add the wave to one coordinate in place.
float& component(oxCVector3d& v, oxAxis a) {
    return a == OX_AXIS_Y ? v.y : (a == OX_AXIS_Z ? v.z : v.x);
}

} // namespace

// The mesh, the template's pointers and the distance tables are left at their defaults, so that
// two ripples never own, and delete, one local_mesh.
oxCRipple::oxCRipple(const oxCRipple& other)
    : oxCNode(other), oxCAnimator(other), mode(other.mode), axis(other.axis),
      amplitude(other.amplitude), wavelength(other.wavelength), decay(other.decay),
      radius(other.radius) {}

// Only local_mesh is the ripple's own; source_mesh and material belong to the child's part and are
// not deleted here.
oxCRipple::~oxCRipple() {
    destroyLocalMesh();
    deleteChildren();
}

// The copy has to go because its tables fit one mode only: directions are filled for a radial wave
// alone.
void oxCRipple::setMode(oxRippleMode m) {
    mode = m;
    destroyLocalMesh();
}

void oxCRipple::setAxis(oxAxis a) {
    axis = a;
    destroyLocalMesh();
}

// ---- the copy ----------------------------------------------------------------------------------

void oxCRipple::getSourceMesh() {
    // Cleared first, so that a failed search leaves both null and nothing stale is drawn or read.
    source_mesh = nullptr;
    material = nullptr;
    auto* object = dynamic_cast<oxCObject*>(first_child);
    if (!object)
        return;
    for (int i = 0; i < object->getNumParts(); ++i) {
        oxCObjectPart* part = object->getPart(i);
        // A part lacking either is passed over: when part 0 has no material and part 1 has both,
        // part 1 is the template.
        if (part && part->getMesh() && part->getMaterial()) {
            source_mesh = part->getMesh();
            material = part->getMaterial();
            return;
        }
    }
}

// The tables go with the mesh, since they describe its vertices one for one.
void oxCRipple::destroyLocalMesh() {
    distances.clear();
    directions.clear();
    delete local_mesh;
    local_mesh = nullptr;
    invalidateBoundingBox(true);
}

void oxCRipple::createLocalMesh() {
    destroyLocalMesh();
    getSourceMesh();
    oxCDeviceMesh* source = source_mesh ? source_mesh->getDeviceMesh() : nullptr;
    // Without a template local_mesh stays null, so each update that is due tries again.
    if (!source)
        return;
    local_mesh = new (std::nothrow) oxCMesh;
    if (!local_mesh)
        return;
    source_mesh->copyTo(local_mesh);
    const int n = source->getVertexCount();
    distances.resize(size_t(n > 0 ? n : 0));
    if (mode == OX_RIPPLE_RADIAL)
        directions.resize(distances.size());
    // Distances are stored in units of the radius. With axis Y and radius 2, the vertex (3, 7, 4)
    // is 5 from the axis and gets 2.5; its y plays no part.
    for (int i = 0; i < n; ++i) {
        const oxCVector3d v = source->getPosition(i);
        if (mode == OX_RIPPLE_RADIAL) {
            const float d = v.length();
            distances[size_t(i)] = d / radius;
            // A vertex at the origin has no direction: it keeps the zero vector, which avoids a
            // division by 0 and leaves it unmoved by the wave.
            directions[size_t(i)] = d == 0.0f ? v : v / d;
        } else {
            const float d = axis == OX_AXIS_X   ? std::sqrt(v.y * v.y + v.z * v.z)
                            : axis == OX_AXIS_Y ? std::sqrt(v.x * v.x + v.z * v.z)
                                                : std::sqrt(v.x * v.x + v.y * v.y);
            distances[size_t(i)] = d / radius;
        }
    }
    invalidateBoundingBox(true);
}

// ---- the wave ----------------------------------------------------------------------------------

float oxCRipple::wave(float distance, float elapsed, float waveDecay) const {
    // A radius of 0 makes distances that are not numbers: the copy then stays as it is.
    if (wavelength == 0.0f || !std::isfinite(distance))
        return 0.0f;
    // One unit of elapsed is one full cycle. With amplitude 2, wavelength 4, distance 1 and
    // elapsed 0 the angle is 90 degrees and the height 2. With a positive wavelength a growing
    // elapsed moves the crests towards smaller distances.
    float w = amplitude * std::sin(oxDegToRad((distance / wavelength + elapsed) * 360.0f));
    // The height shrinks exponentially with distance: a decay of 1 at distance 2 leaves about
    // 0.135 of it.
    if (waveDecay != 0.0f)
        w *= std::exp(-waveDecay * std::fabs(distance));
    return w;
}

// Positions are read from the source and written to the target, so each call starts from the
// undeformed shape and offsets never add up from frame to frame.
void oxCRipple::apply(oxCMesh* target, oxCMesh* source, float elapsed, float waveDecay) {
    oxCDeviceMesh* to = target ? target->getDeviceMesh() : nullptr;
    oxCDeviceMesh* from = source ? source->getDeviceMesh() : nullptr;
    if (!to || !from)
        return;
    const int n = from->getVertexCount();
    // The template may have changed since the tables were built; a different vertex count would
    // index past their end. The target then keeps its last shape.
    if (n != to->getVertexCount() || size_t(n) != distances.size())
        return;
    const bool radial = mode == OX_RIPPLE_RADIAL;
    if (radial && directions.size() != distances.size())
        return;
    for (int i = 0; i < n; ++i) {
        oxCVector3d p = from->getPosition(i);
        const float w = wave(distances[size_t(i)], elapsed, waveDecay);
        if (radial)
            p += directions[size_t(i)] * w;
        else
            component(p, axis) += w;
        to->setPosition(i, p);
    }
    // The normals depend on the positions just written, so they come after the loop and before the
    // commit.
    to->computeNormals();
    to->commit();
    invalidateBoundingBox(true);
}

void oxCRipple::update() {
    if (needToUpdate()) {
        // A copy built here is deformed in the same frame, so it is not first drawn flat.
        if (!local_mesh)
            createLocalMesh();
        // The template is looked up again each frame, so that a child that has gone or
        // changed is never reached through an old pointer.
        getSourceMesh();
        if (local_mesh)
            apply(local_mesh, source_mesh, getInterpolatedTime(), decay);
    }
    updateChildren();
}

// The box is cached until invalidated; with no copy the reset box is cached too, and building a
// copy drops it.
const oxCBox3d& oxCRipple::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds.reset();
        oxCDeviceMesh* dm = local_mesh ? local_mesh->getDeviceMesh() : nullptr;
        if (dm)
            own_bounds = dm->getBoundingBox();
        own_bounds_valid = true;
    }
    return own_bounds;
}

void oxCRipple::render(oxCRenderContext* ctx) {
    if (!local_mesh || !beginRender(ctx))
        return;
    transformLights(ctx, false, 0.0f);
    // Looked up here as well, because update skips the lookup in frames when the animator is not
    // due.
    getSourceMesh();
    if (!material)
        return;
    // A transparent copy is recorded with the scene under the current world matrix instead of
    // being drawn here; without a scene or viewport it is not drawn.
    if (material->isTransparent()) {
        oxCScene* s = getScene();
        oxCViewport* viewport = ctx->getViewport(-1);
        if (s && viewport)
            s->recordTransparency(*viewport->getWorldMatrix(), clip_flags, material, local_mesh,
                                  nullptr, 0, 0.0f, nullptr, false, -1);
        return;
    }
    material->select();
    ctx->drawMesh(local_mesh);
}

// ---- script ------------------------------------------------------------------------------------

bool oxCRipple::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        int index = -1;
        oxblock::Entry e = oxblock::Entry::read;
        switch (keyword) {
        case oxID_MODE:
            e = oxblock::readSymbolOf(s, kModeSymbols, index);
            // The index goes straight into the enumeration, so a negative one must not pass. The
            // setter is used, not the field, to drop a copy built for the old mode.
            if (index >= 0)
                setMode(oxRippleMode(index));
            return e;
        case oxID_AXIS:
            e = oxblock::readSymbolOf(s, kAxisSymbols, index);
            if (index >= 0)
                setAxis(oxAxis(index));
            return e;
        case oxID_AMPLITUDE:
            // Amplitude, wavelength and decay are used afresh at each deformation, so reading them
            // needs no rebuild.
            return oxblock::entryOf(oxblock::readFloat(s, amplitude));
        case oxID_WAVELENGTH:
            return oxblock::entryOf(oxblock::readFloat(s, wavelength));
        case oxID_DECAY:
            return oxblock::entryOf(oxblock::readFloat(s, decay));
        case oxID_RADIUS:
            return oxblock::entryOf(oxblock::readFloat(s, radius));
        default:
            return oxblock::Entry::unknown;
        }
    });
}

bool oxCRipple::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_RIPPLE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithSymbol(oxID_MODE, kModeSymbols[mode == OX_RIPPLE_RADIAL ? 1 : 0]);
    // An axis outside X to Z is written as X, which keeps the index within the table.
    const int a = (axis >= OX_AXIS_X && axis <= OX_AXIS_Z) ? int(axis) : 0;
    ok = ok && s->writeSymbolWithSymbol(oxID_AXIS, kAxisSymbols[a]);
    ok = ok && s->writeSymbolWithFloat(oxID_AMPLITUDE, amplitude, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_WAVELENGTH, wavelength, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_DECAY, decay, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_RADIUS, radius, 10);
    // After a failed write the remaining entries are skipped, but the block is still closed and
    // the children still written; the failure is kept in the result.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
