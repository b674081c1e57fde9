// oxCPlane: the clipping plane node, its marker, its block and its departure from the scene.
#include "oxplane.h"

#include "oxdraw.h"
#include "oxkeywordids.h"
#include "oxmaterial.h"
#include "oxnodeblock.h"
#include "oxnodeiterator.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"

namespace {

// Reading and writing share this table, so an option added here is handled by both.
const oxblock::FlagSymbol kOptionSymbols[] = {{OX_PLANE_INVISIBLE, oxID_INVISIBLE}};

} // namespace

oxCPlane::~oxCPlane() {
    // Must happen in this destructor: once the base class's runs, the virtual call no longer
    // reaches oxCPlane::onUnlinked, and nodes would keep a pointer to a dead plane.
    if (parent)
        unlink(); // while whole: onUnlinked withdraws it
    deleteChildren();
}

oxCVector4d oxCPlane::getPlaneEquation(bool reversed) {
    oxCVector3d n = getDirection();
    if (reversed)
        n = -n;
    // A point p lies on the plane when n * p equals the fourth value. Normal (0,0,1) at (0,0,5)
    // gives (0,0,1,5), and reversed (0,0,-1,-5).
    return oxCVector4d(n.x, n.y, n.z, n * getPosition());
}

void oxCPlane::onUnlinked() {
    if (oxCScene* s = getScene()) {
        oxCNodeIterator it;
        it.setRootNode(s);
        // A node of any type anywhere in the scene may be clipped by this plane, so the whole tree
        // is searched.
        for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext())
            if (n->getClippingPlane() == this)
                n->setClippingPlane(oxCName());
    }
    oxCNode::onUnlinked();
}

void oxCPlane::render(oxCRenderContext* ctx) {
    // An invisible plane is still entered when it has children, which are drawn in its space.
    if (!ctx || (options & OX_NODE_HIDDEN) || ((flags & OX_PLANE_INVISIBLE) && !first_child))
        return;
    if (!beginRender(ctx))
        return;
    if (!(flags & OX_PLANE_INVISIBLE)) {
        oxCMaterial material(true);
        material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
        material.setColour(oxCColour(160, 80, 80, 255));
        material.select();
        ctx->setClipping(true, 255);
        oxRenderRect(ctx, -2.0f, -2.0f, 2.0f, 2.0f, OX_AXIS_Z);
        oxRenderArrow(ctx, 0.5f, OX_AXIS_Z);
    }
    renderChildren(ctx);
}

void oxCPlane::update() {
    // Hiding the plane also stops the updates of its subtree.
    if (!(options & OX_NODE_HIDDEN))
        updateChildren();
}

bool oxCPlane::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        switch (keyword) {
        case oxID_OPTION:
            return oxblock::readOption(s, kOptionSymbols, flags);
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCPlane::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_PLANE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flags);
    ok = ok && s->writeEnd();
    // Children are written after the plane's block has ended.
    for (oxCNode* c = first_child; c && ok; c = c->getNext())
        ok = c->writeScript(s);
    return ok;
}
