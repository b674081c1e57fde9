// oxCForce: registration with the physics system, the per-frame modulation, the force at a
// point, the marker and the force block of the scripts.
#include "oxforce.h"

#include "oxdraw.h"
#include "oxeffectmarker.h"
#include "oxkeywords.h"
#include "oxnodeblock.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The modulation modes by their value symbols, in mode order.
const int kModulationSymbols[] = {oxID_OFF, oxID_SINE, oxID_SQUARE, oxID_LAYERINTA};
// Flag bits by their symbols, in the order they are written.
const oxblock::FlagSymbol kFlagSymbols[] = {{OX_FORCE_MARKER_HIDDEN, oxID_INVISIBLE},
                                            {OX_FORCE_ENABLED, oxID_FADE}};

} // namespace

oxCForce::oxCForce() = default;

// Copies the values cached by update() as well, so the copy can answer getForceOnPoint before its
// own first update. Nothing is registered here; that happens in onLinked.
oxCForce::oxCForce(const oxCForce& other)
    : oxCNode(other), oxCAnimator(other), strength(other.strength), range(other.range),
      attenuation(other.attenuation), type(other.type), modulationMode(other.modulationMode),
      modulationAmplitude(other.modulationAmplitude), affectMode(other.affectMode),
      position(other.position), direction(other.direction), currentStrength(other.currentStrength),
      rangeSquared(other.rangeSquared), flags(other.flags) {}

// Unlinking cannot be left to the base destructor: by then a virtual call no longer reaches
// oxCForce::onUnlinked, and the physics system would keep a pointer to a deleted force.
oxCForce::~oxCForce() {
    if (parent)
        unlink(); // while whole: onUnlinked withdraws it
    deleteChildren();
}

// Without a scene there is no physics system to join, and the call does nothing.
void oxCForce::apply() {
    if (oxCScene* s = getScene())
        s->getPhysicsSystem().addForce(this);
}

void oxCForce::onLinked() {
    oxCNode::onLinked();
    apply();
}

// Withdraws the force before the base class handles the unlinking, the reverse of the order in
// onLinked.
void oxCForce::onUnlinked() {
    if (oxCScene* s = getScene())
        s->getPhysicsSystem().removeForce(this);
    oxCNode::onUnlinked();
}

// Takes the snapshot of position, direction and strength that getForceOnPoint works from. A change
// to the node or its strength therefore has no effect on the forces until the next update.
void oxCForce::update() {
    position = getPosition();
    direction = getDirection();
    // Starts again from the set strength each time, so the modulation does not add up from frame
    // to frame.
    currentStrength = strength;
    const float t = getInterpolatedTime();
    switch (modulationMode) {
    case OX_FORCE_MODULATION_SINE:
        // One full swing as t goes from 0 to 1: with strength 10 and amplitude 3, t = 0.25 gives
        // 13 and t = 0.75 gives 7.
        currentStrength += std::sin(t * 360.0f * kDegToRad) * modulationAmplitude;
        break;
    case OX_FORCE_MODULATION_SQUARE:
        // Adds the amplitude during the first half of the cycle and subtracts it from 0.5 on.
        currentStrength += t >= 0.5f ? -modulationAmplitude : modulationAmplitude;
        break;
    // A draw of 0 maps to -1 and one of 32767 to +1, so the strength varies to both sides of the
    // set value.
    case OX_FORCE_MODULATION_NOISE:
        // Only looks: the platform's generator, not the lock-step one.
        currentStrength += (2.0f * float(oxRand()) / 32767.0f - 1.0f) * modulationAmplitude;
        break;
    default:
        break;
    }
    updateChildren();
}

// Measures from the node's present position, not the one cached by update(), so it can differ from
// getForceOnPoint while the node has moved since. A point exactly on the edge counts as inside.
bool oxCForce::inRange(const oxCVector3d& p) {
    if (affectMode == OX_FORCE_AFFECT_GLOBAL)
        return true;
    if (affectMode == OX_FORCE_AFFECT_RANGE)
        return (p - getPosition()).lengthSquared() <= range * range;
    return false;
}

oxCVector3d oxCForce::getForceOnPoint(const oxCVector3d& p) const {
    // Points away from the force, so a positive strength pushes a point off and a negative one
    // draws it in.
    const oxCVector3d d = p - position;
    const float d2 = d.lengthSquared();
    float factor = 1.0f;
    // Example: attenuation 0.2, range 10 and a point 5 away give 1 - 0.8 * 25 / 100 = 0.8. Working
    // with squares avoids a square root here.
    if (affectMode == OX_FORCE_AFFECT_RANGE) {
        if (d2 > rangeSquared)
            return oxCVector3d();
        // Linear in the squared distance: 1 at the centre, the attenuation at the edge.
        if (attenuation != 1.0f)
            factor = 1.0f - (1.0f - attenuation) * d2 / rangeSquared;
    } else if (affectMode != OX_FORCE_AFFECT_GLOBAL) {
        return oxCVector3d();
    }
    const float s = factor * currentStrength;
    if (type == OX_FORCE_DIRECTIONAL)
        return direction * s;
    if (type == OX_FORCE_POINT) {
        // At the very centre there is no direction to push in, and the division below would be by
        // zero.
        if (d2 == 0.0f)
            return oxCVector3d();
        // Scales d to length s in one step: d = (3, 0, 4) with s = 10 is multiplied by 10 / 5 and
        // gives (6, 0, 8).
        return d * (s / std::sqrt(d2));
    }
    return oxCVector3d();
}

void oxCForce::render(oxCRenderContext* ctx) {
    const bool marker = !(flags & OX_FORCE_MARKER_HIDDEN);
    // With neither a marker nor children to draw, the node's frame is not even opened.
    if ((!marker && !hasChildren()) || !beginRender(ctx))
        return;
    if (marker) {
        oxSelectMarkerMaterial(ctx, oxCColour(85, 170, 255, 255));
        oxRenderSphere(ctx, type == OX_FORCE_POINT ? 0.5f : 0.1f);
        oxRenderArrow(ctx, 0.5f, OX_AXIS_Z);
    }
    renderChildren(ctx);
}

// ---- script -------------------------------------------------------------------------------------

bool oxCForce::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        float f = 0.0f;
        int symbol = 0;
        switch (keyword) {
        case oxID_ATTENUATION:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            attenuation = f;
            break;
        case oxID_STRENGTH:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            strength = f;
            break;
        case oxID_RANGE:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            // Goes through the setter because the range is held twice: getForceOnPoint compares
            // with rangeSquared, which must follow range.
            setRange(f);
            break;
        case oxID_MODULATION: {
            // The entry is a list of a mode symbol and an amplitude. It is read to its end before
            // the symbol is judged, so after an unknown mode the reader already stands behind the
            // entry.
            if (!oxblock::readOpen(s) || s->readTokenType() != oxTOKEN_SYMBOL)
                return oxblock::Entry::failed;
            symbol = s->readSymbol();
            if (!oxblock::readFloatsBare(s, &f, 1) || !oxblock::readClose(s))
                return oxblock::Entry::failed;
            // The index in kModulationSymbols is the mode's value, so the table must keep the
            // order of the enum, and the bound of 4 its length.
            int mode = -1;
            for (int i = 0; i < 4; ++i)
                if (kModulationSymbols[i] == symbol)
                    mode = i;
            if (mode >= 0) {
                modulationMode = oxForceModulationMode(mode);
                modulationAmplitude = f;
            } else if (s->setError(oxSCRIPTERROR_VALUE)) {
                // setError decides whether reading stops. If it goes on, the mode and amplitude
                // keep their former values.
                return oxblock::Entry::failed;
            }
            break;
        }
        case oxID_AFFECTMODE:
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            if (symbol == oxID_GLOBAL)
                affectMode = OX_FORCE_AFFECT_GLOBAL;
            else if (symbol == oxID_LOCAL)
                affectMode = OX_FORCE_AFFECT_RANGE;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        case oxID_TYPE:
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            if (symbol == oxID_DIRECTIONAL)
                type = OX_FORCE_DIRECTIONAL;
            else if (symbol == oxID_POINT)
                type = OX_FORCE_POINT;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        case oxID_OPTION: {
            return oxblock::readOption(s, kFlagSymbols, flags);
        }
        default:
            return oxblock::Entry::skipped;
        }
        return oxblock::Entry::read;
    });
}

bool oxCForce::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_FORCE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithFloat(oxID_ATTENUATION, attenuation, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_STRENGTH, strength, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_RANGE, range, 10);
    // A mode outside the table is written as off, which keeps the index below within bounds.
    const int mode = modulationMode >= 0 && modulationMode < 4 ? int(modulationMode) : 0;
    ok = ok && s->writeSymbol(oxID_MODULATION) && s->writeBeginList() &&
         s->writeSymbol(kModulationSymbols[mode]) && s->writeFloat(modulationAmplitude, 10) &&
         s->writeEnd();
    // Modes other than range are written as global, and in the next entry types other than point
    // as directional.
    ok = ok && s->writeSymbolWithSymbol(
                   oxID_AFFECTMODE, affectMode == OX_FORCE_AFFECT_RANGE ? oxID_LOCAL : oxID_GLOBAL);
    ok = ok && s->writeSymbolWithSymbol(oxID_TYPE,
                                        type == OX_FORCE_POINT ? oxID_POINT : oxID_DIRECTIONAL);
    ok = ok && oxblock::writeOptions(s, kFlagSymbols, flags);
    // The block is closed even after a failed write, and the children are still attempted.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
