// oxCInstance: drawing, updating and the instance block of the scripts.
#include "oxinstance.h"

#include "oxkeywords.h"
#include "oxscriptblock.h"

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

bool oxCInstance::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_INSTANCE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
