// oxCScaler: the three-stage scale, opacity and ring colours of the first child, the box over
// the three sizes, the fading draw and the scaler block.
#include "oxscaler.h"

#include "oxdevicemesh.h"
#include "oxkeywords.h"
#include "oxmesh.h"
#include "oxmovers.h"
#include "oxnodeblock.h"
#include "oxobject.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "oxlockstep.h"

namespace {

// The flag symbols, beside their bits, in the order the writer puts them out.
const oxblock::FlagSymbol kOptionSymbols[] = {{OX_SCALER_SMOOTH, oxID_SINE},
                                              {OX_SCALER_FADE, oxID_DURATION},
                                              {OX_SCALER_COLOUR, oxID_COLOUR}};

// Through the three stages: the first half of the cycle from the first to the second value,
// the second half from the second to the third.
template <class T> T threeStage(float t, const T& first, const T& second, const T& third) {
    if (t < 0.5f)
        return first + (second - first) * (2.0f * t);
    return second + (third - second) * (2.0f * (t - 0.5f));
}

// opacity x 255, truncated and held to 0..255.
int alphaOf(float opacity) {
    const float a = std::trunc(opacity * 255.0f);
    return a >= 255.0f ? 255 : (a > 0.0f ? int(a) : 0);
}

} // namespace

oxCScaler::oxCScaler() {
    colours[0] = oxCColour(255, 0, 0, 255);
    colours[1] = oxCColour(255, 255, 0, 255);
    colours[2] = oxCColour(255, 255, 255, 255);
    colours[3] = oxCColour(255, 255, 255, 255);
    colours[4] = oxCColour(255, 255, 0, 255);
    colours[5] = oxCColour(255, 0, 0, 255);
}

oxCScaler::oxCScaler(const oxCScaler& other)
    : oxCNode(other), oxCAnimator(other), start_scale(other.start_scale),
      middle_scale(other.middle_scale), end_scale(other.end_scale),
      start_opacity(other.start_opacity), middle_opacity(other.middle_opacity),
      end_opacity(other.end_opacity), flag(other.flag) {
    std::copy(std::begin(other.colours), std::end(other.colours), colours);
}

oxCScaler::~oxCScaler() {
    deleteChildren();
}

void oxCScaler::setStartScale(const oxCVector3d& v) {
    start_scale = v;
    invalidateBoundingBox(false);
}

void oxCScaler::setMiddleScale(const oxCVector3d& v) {
    middle_scale = v;
    invalidateBoundingBox(false);
}

void oxCScaler::setEndScale(const oxCVector3d& v) {
    end_scale = v;
    invalidateBoundingBox(false);
}

// ---- update ------------------------------------------------------------------------------------

void oxCScaler::colourRings(oxCDeviceMesh* mesh, const oxCColour& inner, const oxCColour& outer) {
    const int n = mesh ? mesh->getVertexCount() : 0;
    if (n <= 0)
        return;
    float nearest = 0.0f, farthest = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float d = mesh->getPosition(i).lengthSquared();
        nearest = i == 0 ? d : std::min(nearest, d);
        farthest = i == 0 ? d : std::max(farthest, d);
    }
    const float threshold = (nearest + farthest) / 2.0f;
    for (int i = 0; i < n; ++i) {
        const oxCColour& c = mesh->getPosition(i).lengthSquared() >= threshold ? outer : inner;
        mesh->setColour(i, c);
        mesh->setAlpha(i, float(c.getAlpha()));
    }
    mesh->commit();
}

oxCDeviceMesh* oxCScaler::ringMesh() {
    auto* object = dynamic_cast<oxCObject*>(first_child);
    if (!object || object->getNumParts() < 1)
        return nullptr;
    oxCMesh* mesh = object->getPart(0)->getMesh();
    return mesh ? mesh->getDeviceMesh() : nullptr;
}

void oxCScaler::update() {
    if (needToUpdate() && first_child) {
        float t = getInterpolatedTime();
        if (flag & OX_SCALER_SMOOTH)
            t = oxSmoothTime(t);
        scaleFirstChild(threeStage(t, start_scale, middle_scale, end_scale));

        float opacity = 1.0f;
        if (flag & OX_SCALER_FADE) {
            opacity = threeStage(t, start_opacity, middle_opacity, end_opacity);
            first_child->setOpacityOverride(opacity);
            first_child->setShadowMode(oxSHADOW_NONE);
        }

        if (flag & OX_SCALER_COLOUR) {
            // The stage pair of this half of the cycle and the way through it.
            const bool first = t < 0.5f;
            const float f = first ? 2.0f * t : 2.0f * (t - 0.5f);
            const int from = first ? 0 : 1;
            oxCColour inner = interpolate(colours[from], colours[from + 1], f);
            oxCColour outer = interpolate(colours[3 + from], colours[4 + from], f);
            inner.setAlpha(alphaOf(opacity));
            outer.setAlpha(alphaOf(opacity));
            colourRings(ringMesh(), inner, outer);
        }
    }
    updateChildren();
}

// ---- bounds and render -------------------------------------------------------------------------

// The box holds the first child at all three sizes, whatever its size now: the update's setting
// of that size leaves a box still made as it is. Made again, it set the child's size four times
// (each making the child's matrix and box in this frame anew), every frame for a unit's scaler.
// The ancestors' boxes are dropped all the same: some changes below a unit leave them kept (an
// option such as hidden, a matrix set outright), and this drop has them made again with those
// changes in, each frame, which the game's course depends on.
void oxCScaler::scaleFirstChild(const oxCVector3d& size) {
    const bool made = bounds_valid;
    first_child->setScale(size, OX_TRANSFORM_SET);
    bounds_valid = made;
}

const oxCBox3d& oxCScaler::getBoundingBox() {
    if (!bounds_valid) {
        oxCBox3d box;
        if (first_child) {
            const oxCVector3d own = first_child->getScale();
            for (const oxCVector3d* s : {&start_scale, &middle_scale, &end_scale}) {
                first_child->setScale(*s, OX_TRANSFORM_SET);
                box += getBoundingBoxOfChildren();
            }
            first_child->setScale(own, OX_TRANSFORM_SET);
        }
        bounds = box;
        bounds_valid = true;
    }
    return bounds;
}

void oxCScaler::render(oxCRenderContext* ctx) {
    const bool fading = (flag & OX_SCALER_FADE) != 0;
    if (fading && getMode() == oxANIMATOR_FINISHED)
        return;
    if (!beginRender(ctx))
        return;
    // The first child draws with the node opacity this scaler gave it, for this draw only.
    oxCNode* faded = fading ? first_child : nullptr;
    if (faded)
        faded->setOption(OX_NODE_OPACITY_OVERRIDE);
    renderChildren(ctx);
    if (faded && faded == first_child)
        faded->clearOption(OX_NODE_OPACITY_OVERRIDE);
}

// ---- script ------------------------------------------------------------------------------------

bool oxCScaler::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        oxCVector3d v;
        float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int rgb[18] = {};
        switch (keyword) {
        case oxID_STARTSCALE:
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            setStartScale(v);
            return oxblock::Entry::read;
        case oxID_MAXPOSITION:
            // An older script has no middle entry: the middle lies half way.
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            setEndScale(v);
            setMiddleScale((start_scale + end_scale) / 2.0f);
            return oxblock::Entry::read;
        case oxID_OPACITY:
            if (!oxblock::readFloats(s, f, 2))
                return oxblock::Entry::failed;
            start_opacity = f[0];
            end_opacity = f[1];
            middle_opacity = (f[0] + f[1]) / 2.0f;
            return oxblock::Entry::read;
        case oxID_CENTRE:
            if (!oxblock::readFloats(s, f, 4))
                return oxblock::Entry::failed;
            setMiddleScale(oxCVector3d(f[0], f[1], f[2]));
            middle_opacity = f[3];
            return oxblock::Entry::read;
        case oxID_COLOUR:
            if (!oxblock::readInts(s, rgb, 18))
                return oxblock::Entry::failed;
            for (int i = 0; i < 6; ++i)
                colours[i] = oxCColour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255);
            return oxblock::Entry::read;
        case oxID_OPTION: {
            return oxblock::readOption(s, kOptionSymbols, flag);
        }
        default:
            return oxblock::Entry::unknown;
        }
    });
}

bool oxCScaler::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_SCALER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithVector3d(oxID_STARTSCALE, start_scale, 10);
    ok = ok && s->writeSymbolWithVector3d(oxID_MAXPOSITION, end_scale, 10);
    ok = ok && s->writeSymbol(oxID_OPACITY) && s->writeBeginList() &&
         s->writeFloat(start_opacity, 10) && s->writeFloat(end_opacity, 10) && s->writeEnd();
    ok = ok && s->writeSymbol(oxID_CENTRE) && s->writeBeginList() &&
         s->writeFloat(middle_scale.x, 10) && s->writeFloat(middle_scale.y, 10) &&
         s->writeFloat(middle_scale.z, 10) && s->writeFloat(middle_opacity, 10) && s->writeEnd();
    ok = ok && s->writeSymbol(oxID_COLOUR) && s->writeBeginList();
    for (const oxCColour& c : colours)
        ok = ok && s->writeInt(c.getRed()) && s->writeInt(c.getGreen()) && s->writeInt(c.getBlue());
    ok = ok && s->writeEnd();
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flag);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
