// oxCTrigger: the children's passes and the trigger block.
#include "oxtrigger.h"

#include "oxkeywords.h"
#include "oxscriptblock.h"

oxCTrigger::~oxCTrigger() {
    deleteChildren();
}

const oxCBox3d& oxCTrigger::getBoundingBox() {
    if (!bounds_valid) {
        bounds = getBoundingBoxOfChildren();
        bounds_valid = true;
    }
    return bounds;
}

void oxCTrigger::update() {
    if (!(options & OX_NODE_HIDDEN))
        updateChildren();
}

void oxCTrigger::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    renderChildren(ctx);
}

bool oxCTrigger::readScript(oxCScript* s) {
    if (!oxblock::readOpen(s))
        return false;
    int keyword = 0;
    bool ok = true;
    while (oxblock::nextKeyword(s, keyword, ok)) {
        if (keyword == oxID_NODE) {
            if (!oxCNode::readScript(s))
                return false;
        } else if (s->setError(oxSCRIPTERROR_KEYWORD)) {
            return false;
        }
    }
    return ok;
}

bool oxCTrigger::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_TRIGGER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
