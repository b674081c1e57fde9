// oxCSpinner: the turn of the first child about one axis and the spinner block.
#include "oxspinner.h"

#include "oxkeywords.h"
#include "oxnodeblock.h"

#include "oxlockstep.h"

namespace {

// Turns the first child about one axis: update() maps the animator's time onto the range from
// min_angle to max_angle and sets the result as the child's rotation. It also works out settled,
// which updatesOnlyChildren() reports. This table gives the script symbol of each axis; reading
// casts its index to oxAxis and writing indexes it by axis, so its order must follow the enum.
const int kAxisSymbols[] = {oxID_X, oxID_Y, oxID_Z};

} // namespace

oxCSpinner::oxCSpinner(const oxCSpinner& other)
    : oxCNode(other), oxCAnimator(other), axis(other.axis), min_angle(other.min_angle),
      max_angle(other.max_angle) {}

oxCSpinner::~oxCSpinner() {
    deleteChildren();
}

void oxCSpinner::update() {
    // Asked before the steps below, which change nothing while it holds.
    bool still = holdsStill();
    if (needToUpdate()) {
        if (first_child) {
            const float t = getInterpolatedTime();
            // From 0 to 90 degrees, t = 0.5 gives 45. A max_angle below min_angle turns the other
            // way.
            const float angle = min_angle + t * (max_angle - min_angle);
            first_child->setRotation(axis, angle, OX_TRANSFORM_SET);
            // Asked after the turn is set, so settled needs both a still animation and a child
            // that holds this angle.
            still = still && first_child->holdsRotation(axis, angle);
        }
    } else {
        still = false; // a frame left out of a periodic update has no angle to compare
    }
    settled = still;
    updateChildren();
}

void oxCSpinner::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    renderChildren(ctx);
}

bool oxCSpinner::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        float value = 0.0f;
        int a = -1;
        switch (keyword) {
        case oxID_AXIS: {
            const oxblock::Entry e = oxblock::readSymbolOf(s, kAxisSymbols, a);
            // Without a matching symbol the index stays -1 and the axis keeps its value.
            if (a >= 0)
                axis = oxAxis(a);
            return e;
        }
        case oxID_STARTSCALE:
            return oxblock::entryOf(oxblock::readFloat(s, min_angle));
        case oxID_MAXPOSITION:
            return oxblock::entryOf(oxblock::readFloat(s, max_angle));
        case oxID_TIME: // an older form of the animator's duration
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setDuration(value);
            return oxblock::Entry::read;
        default:
            return oxblock::Entry::unknown;
        }
    });
}

bool oxCSpinner::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_SPINNER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    // An axis outside the table is written as x, which keeps the index in range.
    const int a = (axis >= OX_AXIS_X && axis <= OX_AXIS_Z) ? int(axis) : 0;
    ok = ok && s->writeSymbolWithSymbol(oxID_AXIS, kAxisSymbols[a]);
    ok = ok && s->writeSymbolWithFloat(oxID_STARTSCALE, min_angle, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_MAXPOSITION, max_angle, 10);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
