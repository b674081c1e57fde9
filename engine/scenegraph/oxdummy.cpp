// oxCDummy: its flag word, marker mesh, drawing and the dummy block of the scripts.
#include "oxdummy.h"

#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscriptblock.h"

namespace {

// Draws one shared orange wire marker at a node's place in the tree and passes updates and drawing
// on to the children. The mesh is static: createDummyMeshes has to succeed before a marker shows
// or adds to a box, and destroyDummyMeshes releases it for all dummies at once. The invisible flag
// decides both whether the marker is drawn and whether it counts in the node's own box, so the
// flag setters invalidate the boxes. Reading and writing scripts use the same option table for
// that flag.
const oxblock::FlagSymbol kOptionSymbols[] = {{OX_DUMMY_INVISIBLE, oxID_INVISIBLE}};

} // namespace

oxCMesh* oxCDummy::dummy_mesh = nullptr;
bool oxCDummy::dummies_created = false;

oxCDummy::~oxCDummy() {
    deleteChildren();
}

void oxCDummy::setFlag(oxDummyFlag bit) {
    flags |= bit;
    invalidateBoundingBox(true);
}

void oxCDummy::clearFlag(oxDummyFlag bit) {
    flags &= ~uint32_t(bit);
    invalidateBoundingBox(true);
}

void oxCDummy::toggleFlag(oxDummyFlag bit) {
    flags ^= bit;
    invalidateBoundingBox(true);
}

const oxCBox3d& oxCDummy::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds.reset();
        if (dummy_mesh && !(flags & OX_DUMMY_INVISIBLE))
            if (oxCDeviceMesh* dm = dummy_mesh->getDeviceMesh())
                own_bounds += dm->getBoundingBox();
        own_bounds_valid = true;
    }
    return own_bounds;
}

void oxCDummy::render(oxCRenderContext* ctx) {
    // An invisible dummy without children has nothing to draw and leaves before beginRender; one
    // with children goes on, because the flag hides only the marker.
    if ((flags & OX_DUMMY_INVISIBLE) && !first_child)
        return;
    if (!beginRender(ctx))
        return;
    if (!(flags & OX_DUMMY_INVISIBLE) && dummy_mesh) {
        oxCMaterial material(true);
        material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
        material.setColour(oxCColour(255, 128, 0, 255));
        material.select();
        ctx->drawMesh(dummy_mesh);
    }
    renderChildren(ctx);
}

void oxCDummy::update() {
    updateChildren();
}

void oxCDummy::createDummyMeshes() {
    if (dummies_created)
        return;
    dummy_mesh = oxCMeshBuilder::dummyDummy();
    dummies_created = dummy_mesh != nullptr; // no render context yet: try again later
}

void oxCDummy::destroyDummyMeshes() {
    if (!dummies_created)
        return;
    delete dummy_mesh;
    dummy_mesh = nullptr;
    dummies_created = false;
}

bool oxCDummy::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        switch (keyword) {
        case oxID_OPTION: {
            return oxblock::readOption(s, kOptionSymbols, flags);
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCDummy::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_DUMMY) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flags);
    // The block is closed even after a failed write, and ok still carries the failure to the
    // caller.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
