// oxCSpinner: the turn of the first child about one axis and the spinner block.
#include "oxspinner.h"

#include "oxkeywords.h"
#include "oxscriptblock.h"

namespace {

const int kAxisSymbols[] = {oxID_X, oxID_Y, oxID_Z};

} // namespace

oxCSpinner::oxCSpinner(const oxCSpinner& other)
    : oxCNode(other), oxCAnimator(other), axis(other.axis), min_angle(other.min_angle),
      max_angle(other.max_angle) {}

oxCSpinner::~oxCSpinner() {
    deleteChildren();
}

void oxCSpinner::update() {
    if (needToUpdate() && first_child) {
        const float t = getInterpolatedTime();
        first_child->setRotation(axis, min_angle + t * (max_angle - min_angle), OX_TRANSFORM_SET);
    }
    updateChildren();
}

void oxCSpinner::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    renderChildren(ctx);
}

bool oxCSpinner::readScript(oxCScript* s) {
    if (!oxblock::readOpen(s))
        return false;
    int keyword = 0;
    bool ok = true;
    while (oxblock::nextKeyword(s, keyword, ok)) {
        float value = 0.0f;
        int symbol = 0;
        switch (keyword) {
        case oxID_NODE:
            if (!oxCNode::readScript(s))
                return false;
            break;
        case oxID_ANIMATOR:
            if (!oxCAnimator::readScript(s))
                return false;
            break;
        case oxID_AXIS:
            if (!oxblock::readSymbolValue(s, symbol))
                return false;
            if (symbol == oxID_X || symbol == oxID_Y || symbol == oxID_Z)
                axis = oxAxis(symbol - oxID_X);
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return false;
            break;
        case oxID_STARTSCALE:
            if (!oxblock::readFloat(s, value))
                return false;
            min_angle = value;
            break;
        case oxID_MAXPOSITION:
            if (!oxblock::readFloat(s, value))
                return false;
            max_angle = value;
            break;
        case oxID_TIME: // an older form of the animator's duration
            if (!oxblock::readFloat(s, value))
                return false;
            setDuration(value);
            break;
        default:
            if (s->setError(oxSCRIPTERROR_KEYWORD))
                return false;
            break;
        }
    }
    return ok;
}

bool oxCSpinner::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_SPINNER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    const int a = (axis >= OX_AXIS_X && axis <= OX_AXIS_Z) ? int(axis) : 0;
    ok = ok && s->writeSymbolWithSymbol(oxID_AXIS, kAxisSymbols[a]);
    ok = ok && s->writeSymbolWithFloat(oxID_STARTSCALE, min_angle, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_MAXPOSITION, max_angle, 10);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
