// oxCSwitch: choosing the shown child, the frame passes and the switch block of the scripts.
#include "oxswitch.h"

#include "oxcamera.h"
#include "oxkeywords.h"
#include "oxnodeblock.h"
#include "oxscene.h"
#include "oxscriptblock.h"

#include <cmath>

// Shows one child by setting the hidden option on the others. update picks an index by the
// switch's type and hands it to select, which clamps it and calls apply only when it changed; an
// index of -1 stands for no child. The children are updated after the choice, so they already
// carry this frame's hidden options.
oxCSwitch::~oxCSwitch() {
    deleteChildren();
}

// Without children last is -1, so the result is -1 for whatever n. With three children 7 becomes 2
// and -5 becomes -1.
int oxCSwitch::clampSelection(int n) const {
    const int last = getNumChildren() - 1;
    if (n > last)
        n = last;
    return n < -1 ? -1 : n;
}

void oxCSwitch::apply() {
    int i = 0;
    for (oxCNode* c = first_child; c; c = c->getNext(), ++i) {
        if (i == selection)
            c->clearOption(OX_NODE_HIDDEN);
        else
            c->setOption(OX_NODE_HIDDEN);
    }
    invalidateBoundingBox(true);
}

void oxCSwitch::select(int n) {
    const int previous = selection;
    selection = clampSelection(n);
    if (selection != previous)
        apply();
}

void oxCSwitch::setSelection(int n) {
    if (type != OX_SWITCH_MANUAL)
        return;
    selection = clampSelection(n);
    if (selection == -1)
        return;
    apply();
}

int oxCSwitch::getSelection() {
    validateSelection();
    return selection;
}

void oxCSwitch::update() {
    switch (type) {
    case OX_SWITCH_MANUAL:
        // Clamps again, as the number of children may have dropped: index 2 becomes 1 when only
        // two are left, and apply then shows that child.
        select(selection);
        break;
    case OX_SWITCH_ANIMATED:
        if (needToUpdate()) {
            const float t = getInterpolatedTime();
            // Taking 0.001 off the count keeps t = 1 on the last child: with 4 children 3.999
            // gives index 3, not 4.
            select(int(t * (float(getNumChildren()) - 0.001f)));
        }
        break;
    case OX_SWITCH_LOD: {
        oxCScene* s = getScene();
        oxCCamera* camera = s ? s->getCamera() : nullptr;
        if (!camera) {
            select(-1);
            break;
        }
        const oxCVector3d d = getPosition() - camera->getPosition();
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const int children = getNumChildren();
        // The limit doubles per child: with a scale of 10, child 0 shows below 10, child 1 from 10
        // to below 20, child 2 from 20 to below 40. Past the last limit, or with a scale of 0, no
        // child shows.
        float threshold = lod_scale;
        int i = 0;
        for (; i < children; ++i) {
            if (distance < threshold)
                break;
            threshold *= 2.0f;
        }
        select(i == children ? -1 : i);
        break;
    }
    }
    updateChildren();
}

void oxCSwitch::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    renderChildren(ctx);
}

bool oxCSwitch::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        switch (keyword) {
        case oxID_TYPE: {
            int symbol = 0;
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            // An unknown symbol leaves the type as it was; the result of setError decides whether
            // reading fails or goes on.
            if (symbol == oxID_MANUAL)
                type = OX_SWITCH_MANUAL;
            else if (symbol == oxID_ANIMATED)
                type = OX_SWITCH_ANIMATED;
            else if (symbol == oxID_LOD)
                type = OX_SWITCH_LOD;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_LODSCALE:
            if (!oxblock::readFloat(s, lod_scale))
                return oxblock::Entry::failed;
            break;
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCSwitch::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_SWITCH) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    if (type == OX_SWITCH_MANUAL)
        ok = ok && s->writeSymbolWithSymbol(oxID_TYPE, oxID_MANUAL);
    else if (type == OX_SWITCH_ANIMATED)
        ok = ok && s->writeSymbolWithSymbol(oxID_TYPE, oxID_ANIMATED);
    else
        ok = ok && s->writeSymbolWithSymbol(oxID_TYPE, oxID_LOD);
    ok = ok && s->writeSymbolWithFloat(oxID_LODSCALE, lod_scale, 10);
    // writeEnd stands before ok so that it runs even after an earlier write failed; the failure
    // still reaches the result.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
