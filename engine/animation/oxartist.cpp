// oxCArtist: the shared marker mesh, the marker drawing and the artist block.
#include "oxartist.h"

#include "oxdevicemesh.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"

#include "oxlockstep.h"

// Draws a scene node as an orange wireframe marker and passes updating and rendering on to its
// children. All artists share one static marker mesh, which createDummyMeshes builds and
// destroyDummyMeshes deletes; while there is none, only the children are drawn. One flag hides the
// marker, and it decides the node's own bounding box as well as the drawing.
oxCMesh* oxCArtist::marker_mesh = nullptr;
// Stays false when the build returned null, so a later createDummyMeshes call tries again.
bool oxCArtist::dummies_created = false;

oxCArtist::~oxCArtist() {
    deleteChildren();
}

void oxCArtist::createDummyMeshes() {
    if (dummies_created)
        return;
    // Without a render context there is nothing to build it with yet.
    marker_mesh = oxCMeshBuilder::dummyDummy();
    dummies_created = marker_mesh != nullptr;
}

void oxCArtist::destroyDummyMeshes() {
    if (!dummies_created)
        return;
    delete marker_mesh;
    marker_mesh = nullptr;
    dummies_created = false;
}

// Flags decide whether the marker counts in the node's own box, so each flag change invalidates
// the bounds.
void oxCArtist::setFlag(uint32_t bits) {
    flags |= bits;
    invalidateBoundingBox(true);
}

void oxCArtist::clearFlag(uint32_t bits) {
    flags &= ~bits;
    invalidateBoundingBox(true);
}

void oxCArtist::toggleFlag(uint32_t bits) {
    flags ^= bits;
    invalidateBoundingBox(true);
}

const oxCBox3d& oxCArtist::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds.reset();
        oxCDeviceMesh* dm = marker_mesh ? marker_mesh->getDeviceMesh() : nullptr;
        if (dm && !(flags & OX_ARTIST_MARKER_HIDDEN))
            own_bounds = dm->getBoundingBox();
        own_bounds_valid = true;
    }
    return own_bounds;
}

void oxCArtist::update() {
    updateChildren();
}

void oxCArtist::render(oxCRenderContext* ctx) {
    const bool markerHidden = (flags & OX_ARTIST_MARKER_HIDDEN) != 0;
    // A hidden marker alone needs no render setup, but with children beginRender must still run
    // before they are drawn.
    if (markerHidden && !first_child)
        return;
    if (!beginRender(ctx))
        return;
    if (!markerHidden) {
        oxCMaterial material(true);
        material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
        material.setColour(oxCColour(255, 128, 0, 255));
        if (marker_mesh) {
            material.select();
            ctx->drawMesh(marker_mesh);
        }
    }
    renderChildren(ctx);
}

bool oxCArtist::readScript(oxCScript* s) {
    static const oxblock::FlagSymbol kOptions[] = {{OX_ARTIST_MARKER_HIDDEN, oxID_INVISIBLE}};
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        if (keyword != oxID_OPTION)
            return oxblock::Entry::unknown;
        uint32_t bits = 0;
        const oxblock::Entry e = oxblock::readOption(s, kOptions, bits);
        // Options only add flags; a block without the option leaves the marker as it was.
        if (bits)
            setFlag(bits);
        return e;
    });
}

bool oxCArtist::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_ARTIST) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    if (flags & OX_ARTIST_MARKER_HIDDEN)
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_INVISIBLE);
    // The block is closed even after a failed write, and the children follow behind it, outside
    // the artist's own block.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
