// oxCGroup: its box, the frame passes and the group block of the scripts.
#include "oxgroup.h"

#include "oxkeywords.h"
#include "oxscriptblock.h"

oxCGroup::~oxCGroup() {
    deleteChildren();
}

const oxCBox3d& oxCGroup::getBoundingBox() {
    if (!bounds_valid) {
        bounds = getBoundingBoxOfChildren();
        bounds_valid = true;
    }
    return bounds;
}

void oxCGroup::render(oxCRenderContext* ctx) {
    if (!ctx || (options & OX_NODE_HIDDEN))
        return;
    applyWorldMatrix(ctx);
    if (!clipToView(ctx))
        return;
    renderChildren(ctx);
}

void oxCGroup::update() {
    if (!(options & OX_NODE_HIDDEN))
        updateChildren();
}

bool oxCGroup::readScript(oxCScript* s) {
    if (!oxblock::readOpen(s))
        return false;
    int keyword = 0;
    bool ok = true;
    while (oxblock::nextKeyword(s, keyword, ok)) {
        switch (keyword) {
        case oxID_NODE:
            if (!oxCNode::readScript(s))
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

bool oxCGroup::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_GROUP) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
