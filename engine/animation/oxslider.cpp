// oxCSlider: the straight-line move of the first child, its box and the slider block.
#include "oxslider.h"

#include "oxkeywords.h"
#include "oxmovers.h"
#include "oxnodeblock.h"

#include "oxlockstep.h"

// Moves the first child along a straight line: update() turns the animator's interpolated time
// into a point between min_pos and max_pos and sets it as the child's translation. The bounding
// box is that child's box, cached behind bounds_valid, and both position setters invalidate it.
// readScript() and writeScript() use the same keywords for the two positions and the easing
// option, so a change to one needs its match in the other.
oxCSlider::oxCSlider(const oxCSlider& other)
    : oxCNode(other), oxCAnimator(other), min_pos(other.min_pos), max_pos(other.max_pos),
      flag(other.flag) {}

oxCSlider::~oxCSlider() {
    deleteChildren();
}

void oxCSlider::setMinPos(oxCVector3d v) {
    min_pos = v;
    invalidateBoundingBox(true);
}

void oxCSlider::setMaxPos(oxCVector3d v) {
    max_pos = v;
    invalidateBoundingBox(true);
}

const oxCBox3d& oxCSlider::getBoundingBox() {
    if (!bounds_valid) {
        bounds = first_child ? first_child->getTransformedBoundingBox() : oxCBox3d();
        bounds_valid = true;
    }
    return bounds;
}

void oxCSlider::update() {
    if (needToUpdate() && first_child) {
        float t = getInterpolatedTime();
        if (flag & OX_SLIDER_SMOOTH)
            t = oxSmoothTime(t);
        // The position is set, not added to the child's last one. With y running from 0 to 4, t =
        // 0.25 gives y = 1 when the smooth flag is clear.
        first_child->setTranslation(min_pos + (max_pos - min_pos) * t, OX_TRANSFORM_SET);
    }
    updateChildren();
}

void oxCSlider::render(oxCRenderContext* ctx) {
    // The slider clips nothing itself: its children test their own boxes.
    if (!ctx || (options & OX_NODE_HIDDEN))
        return;
    applyWorldMatrix(ctx);
    renderChildren(ctx);
}

bool oxCSlider::readScript(oxCScript* s) {
    static const oxblock::FlagSymbol kOptions[] = {{OX_SLIDER_SMOOTH, oxID_SINE}};
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        oxCVector3d v;
        float ignored = 0.0f;
        switch (keyword) {
        case oxID_STARTSCALE:
        case oxID_MAXPOSITION:
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            keyword == oxID_STARTSCALE ? setMinPos(v) : setMaxPos(v);
            return oxblock::Entry::read;
        // The number still has to be consumed so that reading goes on at the next entry; its value
        // is dropped.
        case oxID_TIME: // an older duration entry, superseded by the animator's
            return oxblock::entryOf(oxblock::readFloat(s, ignored));
        case oxID_OPTION: {
            return oxblock::readOption(s, kOptions, flag);
        }
        default:
            return oxblock::Entry::unknown;
        }
    });
}

bool oxCSlider::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_SLIDER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithVector3d(oxID_STARTSCALE, min_pos, 10);
    ok = ok && s->writeSymbolWithVector3d(oxID_MAXPOSITION, max_pos, 10);
    if (flag & OX_SLIDER_SMOOTH)
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_SINE);
    // writeEnd() stands first so that it runs even after a failed entry; the failure still reaches
    // the result.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
