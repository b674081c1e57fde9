// oxCInstance: drawing, updating and the instance block of the scripts.
#include "oxinstance.h"

#include "oxkeywords.h"
#include "oxnodeblock.h"
#include "oxscriptblock.h"

// Draws and updates only what hangs below the node: render sets the world matrix, stops when
// clipToView returns false and otherwise draws the children. The script block adds no keywords of
// its own, so the callback answers unknown to whatever reaches it.
oxCInstance::~oxCInstance() {
    deleteChildren();
}

void oxCInstance::render(oxCRenderContext* ctx) {
    if (!ctx)
        return;
    applyWorldMatrix(ctx);
    if (!clipToView(ctx))
        return;
    renderChildren(ctx);
}

void oxCInstance::update() {
    updateChildren();
}

bool oxCInstance::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, nullptr, [](int) { return oxblock::Entry::unknown; });
}

bool oxCInstance::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_INSTANCE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
