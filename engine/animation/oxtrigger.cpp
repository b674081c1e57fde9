// oxCTrigger: the children's passes and the trigger block.
#include "oxtrigger.h"

#include "oxkeywords.h"
#include "oxnodeblock.h"

#include "oxlockstep.h"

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
    // Only the node block: the trigger's animator is neither read nor written.
    return oxblock::readNodeBlock(s, *this, nullptr, [](int) { return oxblock::Entry::unknown; });
}

bool oxCTrigger::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_TRIGGER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
