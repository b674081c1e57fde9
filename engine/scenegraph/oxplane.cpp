// oxCPlane: the clipping plane node, its marker, its block and its departure from the scene.
#include "oxplane.h"

#include "oxdraw.h"
#include "oxkeywordids.h"
#include "oxmaterial.h"
#include "oxnodeiterator.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"

oxCPlane::~oxCPlane() {
    if (parent)
        unlink(); // while whole: onUnlinked withdraws it
    deleteChildren();
}

oxCVector4d oxCPlane::getPlaneEquation(bool reversed) {
    oxCVector3d n = getDirection();
    if (reversed)
        n = -n;
    return oxCVector4d(n.x, n.y, n.z, n * getPosition());
}

void oxCPlane::onUnlinked() {
    if (oxCScene* s = getScene()) {
        oxCNodeIterator it;
        it.setRootNode(s);
        for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext())
            if (n->getClippingPlane() == this)
                n->setClippingPlane(oxCName());
    }
    oxCNode::onUnlinked();
}

void oxCPlane::render(oxCRenderContext* ctx) {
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
    if (!(options & OX_NODE_HIDDEN))
        updateChildren();
}

bool oxCPlane::readScript(oxCScript* s) {
    if (!oxblock::readOpen(s))
        return false;
    int keyword = 0;
    bool ok = true;
    while (oxblock::nextKeyword(s, keyword, ok)) {
        int symbol = 0;
        switch (keyword) {
        case oxID_NODE:
            if (!oxCNode::readScript(s))
                return false;
            break;
        case oxID_OPTION:
            if (!oxblock::readSymbolValue(s, symbol))
                return false;
            if (symbol == oxID_INVISIBLE)
                flags |= OX_PLANE_INVISIBLE;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return false;
            break;
        default:
            if (s->setError(oxSCRIPTERROR_KEYWORD))
                return false;
            break;
        }
    }
    return ok;
}

bool oxCPlane::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_PLANE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    if (flags & OX_PLANE_INVISIBLE)
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_INVISIBLE);
    ok = ok && s->writeEnd();
    for (oxCNode* c = first_child; c && ok; c = c->getNext())
        ok = c->writeScript(s);
    return ok;
}
