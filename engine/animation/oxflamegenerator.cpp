// oxCFlameGenerator: the points of the jet at the current clock time, its box, its drawing as
// four fins per segment and the flame block.
#include "oxflamegenerator.h"

#include "oxanimator.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxvertex.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "oxlockstep.h"

namespace {

float sinDeg(float degrees) {
    return std::sin(oxDegToRad(degrees));
}

// The fractional part of the clock as the flicker takes it.
float clockFraction() {
    // Runs from 0 up to just under 1 and then wraps: a clock of 2.25 gives 0.25.
    return std::fmod(oxCAnimator::getTime(), 1.0f);
}

} // namespace

// ---- life --------------------------------------------------------------------------------------

oxCFlameGenerator::oxCFlameGenerator() {
    invalidateBoundingBox(true);
}

// The computed points are not copied. The new array holds default points, opacity 0 included,
// until the next update fills it. createPoints first frees the old array, so points must already
// be null here, which its member initializer ensures.
oxCFlameGenerator::oxCFlameGenerator(const oxCFlameGenerator& other)
    : oxCNode(other), flags(other.flags), texture(other.texture), rate(other.rate),
      scroll_rate(other.scroll_rate), radius(other.radius), spread(other.spread),
      tiling(other.tiling), noise(other.noise), bias(other.bias), arc(other.arc),
      start_opacity(other.start_opacity), end_opacity(other.end_opacity), drip(other.drip) {
    createPoints(other.segments);
}

oxCFlameGenerator::~oxCFlameGenerator() {
    destroyPoints();
    deleteChildren();
}

// The count is cleared before the allocation and set only once it succeeds. A count of 0 or below,
// or a failed allocation, therefore leaves segments at 0 beside a null array, and the loops over
// the points do nothing.
void oxCFlameGenerator::createPoints(int n) {
    destroyPoints();
    segments = 0;
    if (n <= 0)
        return;
    points = new (std::nothrow) oxFlamePoint[size_t(n)];
    if (points)
        segments = n;
}

// Does not touch segments: a caller has to set the count itself, or the loops would run over a
// null array.
void oxCFlameGenerator::destroyPoints() {
    delete[] points;
    points = nullptr;
}

void oxCFlameGenerator::setSegments(int n) {
    createPoints(n);
    invalidateBoundingBox(true);
}

void oxCFlameGenerator::reset() {
    destroyPoints();
    segments = 0;
    invalidateBoundingBox(true);
}

bool oxCFlameGenerator::usesTexture(oxCTexture* t, bool recurse) {
    if (recurse && oxCNode::usesTexture(t, true))
        return true;
    // The test of t keeps a null argument from matching a flame that has no texture.
    return t && t == texture;
}

// ---- update ------------------------------------------------------------------------------------

float oxCFlameGenerator::wave(float waveRate, float amplitude, float phase) const {
    // The absolute value folds the sine into humps of 180 degrees, so a rate of 1 gives two swells
    // per unit of clock. As the clock fraction wraps, the wave carries on smoothly only when the
    // rate is a multiple of 0.5.
    return amplitude * std::fabs(sinDeg(clockFraction() * waveRate * 360.0f + phase));
}

void oxCFlameGenerator::calcPoints() {
    // One seed per millisecond of clock: every flame of a frame flickers alike.
    random.setSeed(oxClockSeed(oxCAnimator::getTime()));
    const float frac = clockFraction();
    for (int i = 0; i < segments; ++i) {
        oxFlamePoint& p = points[i];
        // A jet of one point has only its nozzle.
        const float e = segments > 1 ? float(i) / float(segments - 1) : 0.0f;
        // Width profile, 0 at both ends for a positive bias. The bias moves the widest place,
        // which lies where e to the power of bias is 0.5: at e = 0.25 for a bias of 0.5, at the
        // middle for 1, nearer the far end for larger values.
        float shape = sinDeg(180.0f * std::pow(e, bias));
        if (!std::isfinite(shape)) // 0 to a negative power
            shape = 0.0f;
        const float envelope = (1.0f + random.get(noise)) * shape;
        // The phase falls by a full turn along the jet, so two humps lie on it at a time, and with
        // a positive rate they travel from the nozzle to the far end.
        const float w = wave(rate, spread, -360.0f * e);
        p.left = p.right = p.up = w * envelope;
        // The lower fin gets an extra random depth that grows from 0 at the nozzle to its full
        // share at the far end. The random number is drawn even when drip is 0, so changing drip
        // does not shift the sequence for the points after it.
        p.down = random.get(noise) * sinDeg(90.0f * e) * drip + w * envelope;
        p.v = e * tiling;
        // The centre line bows by arc at the middle and returns to the axis at both ends, so the
        // jet still ends on its target.
        p.lift = sinDeg(180.0f * e) * arc;
        // Stays within 129..255, which fits a colour byte. The sine turns once per unit of clock,
        // so the tint does not jump when the fraction wraps.
        const int g = int(std::trunc(sinDeg(360.0f * (e + frac)) * 63.0f + 192.0f));
        p.colour = oxCColour(255, g, g, 255);
        // Opacity climbs from the start value to full at the middle and falls to the end value.
        // With start_opacity 0.5, e = 0.25 gives 0.5 + 0.5 * 0.5 = 0.75, stored as 191.25.
        p.opacity = e < 0.5f ? (start_opacity + 2.0f * e * (1.0f - start_opacity)) * 255.0f
                             : (end_opacity + 2.0f * (1.0f - e) * (1.0f - end_opacity)) * 255.0f;
    }
    invalidateBoundingBox(true);
}

void oxCFlameGenerator::update() {
    // A hidden flame keeps the points of its last update, and its children are not updated either.
    if (options & OX_NODE_HIDDEN)
        return;
    calcPoints();
    updateChildren();
}

// Built from the points only while the cached box is invalid; calcPoints and whatever replaces the
// array must therefore invalidate it.
const oxCBox3d& oxCFlameGenerator::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        float minX = 99999.0f, maxX = -99999.0f, minY = 99999.0f, maxY = -99999.0f;
        for (int i = 0; i < segments; ++i) {
            const oxFlamePoint& p = points[i];
            minX = std::min(minX, -p.left);
            maxX = std::max(maxX, p.right);
            minY = std::min(minY, p.lift - p.down);
            maxY = std::max(maxY, p.lift + p.up);
        }
        own_bounds = oxCBox3d(minX, minY, 0.0f, maxX, maxY, radius);
        own_bounds.sort_limits();
        own_bounds_valid = true;
    }
    return own_bounds;
}

// ---- render ------------------------------------------------------------------------------------

void oxCFlameGenerator::render(oxCRenderContext* ctx) {
    // The node's frame and clip test come first, so that children of a flame with nothing to
    // draw are still placed in it.
    if (!beginRender(ctx))
        return;
    drawJet(ctx);
    renderChildren(ctx);
}

// Draws the jet without the children and opens the node's frame itself. render() has already done
// that, so it goes straight to drawJet.
void oxCFlameGenerator::renderFlames(oxCRenderContext* ctx) {
    if (!ctx || !texture || segments < 2)
        return;
    if (!beginRender(ctx))
        return;
    drawJet(ctx);
}

void oxCFlameGenerator::drawJet(oxCRenderContext* ctx) {
    // At least two points are needed for one segment, and the step below divides by segments - 1.
    if (!texture || segments < 2 || !points)
        return;
    oxCMaterial material(true);
    material.setShadingMode(OX_SHADING_GOURAUD);
    material.setTexturingMode(OX_TEXTURING_ADDITIVE);
    material.setAlphaMode(OX_ALPHA_MODULATE);
    material.setTexture(texture);
    // The coordinate along the jet runs past 1 (up to 1 + tiling), so the texture has to repeat.
    material.setClampMode(OX_CLAMP_OFF);
    // The fins are flat sheets that can be seen from either side.
    material.setCullingMode(OX_CULLING_OFF);
    material.select();

    float length = radius;
    float k = 1.0f;
    // With a target, the jet is as long as the distance to it. A target nearer than radius also
    // flattens the bow: radius 10 and distance 4 give k = 0.4. The division by scale.x turns the
    // distance into the node's own units, in which the vertices are given.
    if (oxCNode* t = getTarget()) {
        length = (t->getPosition() - getPosition()).length();
        k = radius > 0.0f ? std::min(length / radius, 1.0f) : 1.0f;
        length /= scale.x;
    }
    // Also catches the infinite or undefined length that a scale.x of 0 produces.
    if (length == 0.0f || !std::isfinite(length))
        return;
    const float step = length / float(segments - 1);
    // Slides from 1 down towards 0 and jumps back by one whole texture, which does not show on a
    // repeating texture. A clock of 0.25 at scroll rate 2 gives 1 - 0.25 * 2 = 0.5.
    const float offset = 1.0f - std::fmod(oxCAnimator::getTime(), 1.0f / scroll_rate) * scroll_rate;

    // The context is shared with later drawing, so its depth mode is put back after the last quad.
    const int depthMode = ctx->getDepthMode();
    ctx->setDepthMode(1);
    auto vertex = [&](const oxFlamePoint& p, float x, float y, float z, float texV) {
        oxCVertex out;
        out.setCoords(oxCVector3d(x, y, z));
        out.setTCoords(oxCVector2d(offset + p.v, texV));
        out.setColour(p.colour, false);
        out.setAlpha(p.opacity);
        return out;
    };
    for (int i = 0; i + 1 < segments; ++i) {
        const oxFlamePoint& a = points[i];
        const oxFlamePoint& b = points[i + 1];
        const float za = float(i) * step, zb = float(i + 1) * step;
        const float ya = k * a.lift, yb = k * b.lift;
        // Across a fin the texture runs from 0.99 at the centre line to 0 at the outer edge. These
        // two vertices are shared by the four fins of the segment.
        const oxCVertex ca = vertex(a, 0.0f, ya, za, 0.99f);
        const oxCVertex cb = vertex(b, 0.0f, yb, zb, 0.99f);
        // Lower, left, right and upper fin: centre line to the outer edge.
        ctx->drawQuad3d(ca, cb, vertex(b, 0.0f, yb - b.down, zb, 0.0f),
                        vertex(a, 0.0f, ya - a.down, za, 0.0f));
        ctx->drawQuad3d(ca, cb, vertex(b, -b.left, yb, zb, 0.0f), vertex(a, -a.left, ya, za, 0.0f));
        ctx->drawQuad3d(ca, cb, vertex(b, b.right, yb, zb, 0.0f), vertex(a, a.right, ya, za, 0.0f));
        ctx->drawQuad3d(ca, cb, vertex(b, 0.0f, yb + b.up, zb, 0.0f),
                        vertex(a, 0.0f, ya + a.up, za, 0.0f));
    }
    ctx->setDepthMode(depthMode);
}

// ---- script ------------------------------------------------------------------------------------

bool oxCFlameGenerator::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        float f[2] = {0.0f, 0.0f};
        int n = 0;
        switch (keyword) {
        case oxID_TEXTURE:
            return oxblock::readTexture(s, texture);
        case oxID_SIZE:
            if (!oxblock::readInt(s, n))
                return oxblock::Entry::failed;
            // badRecord decides whether reading stops. If it goes on, the entry counts as read and
            // the present points stay.
            if (n > kMaxSegments)
                return oxblock::badRecord(s, "too many segments", "oxCFlameGenerator")
                           ? oxblock::Entry::failed
                           : oxblock::Entry::read;
            setSegments(n);
            return oxblock::Entry::read;
        case oxID_OPACITY:
            // Read into a buffer first, so a failed read leaves both opacities as they were.
            if (!oxblock::readFloats(s, f, 2))
                return oxblock::Entry::failed;
            start_opacity = f[0];
            end_opacity = f[1];
            return oxblock::Entry::read;
        case oxID_OPTION: {
            static const oxblock::FlagSymbol kOptions[] = {{OX_FLAME_INVISIBLE, oxID_INVISIBLE}};
            return oxblock::readOption(s, kOptions, flags);
        }
        default:
            if (float* field = floatField(keyword))
                return oxblock::entryOf(oxblock::readFloat(s, *field));
            return oxblock::Entry::unknown;
        }
    });
}

// Each keyword here must stay paired with the same field in writeScript, or a saved flame would
// load with its settings swapped.
float* oxCFlameGenerator::floatField(int keyword) {
    switch (keyword) {
    case oxID_RADIUS:
        return &radius;
    case oxID_EMISSIONRATE:
        return &rate;
    case oxID_HALFANGLE:
        return &spread;
    case oxID_TILING:
        return &tiling;
    case oxID_LAYERINTA:
        return &noise;
    case oxID_BIAS:
        return &bias;
    case oxID_LAYERINTC:
        return &arc;
    case oxID_SCROLLRATE:
        return &scroll_rate;
    case oxID_FLICKER:
        return &drip;
    default:
        return nullptr;
    }
}

// After a failed write the remaining entries are skipped, but the closing of the block and the
// children are still attempted; the result is true only if all of it succeeded.
bool oxCFlameGenerator::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_FLAMEGEN) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    if (texture)
        ok = ok && s->writeSymbolWithString(oxID_TEXTURE, texture->getName().getString());
    ok = ok && s->writeSymbolWithFloat(oxID_RADIUS, radius, 10);
    ok = ok && s->writeSymbolWithInt(oxID_SIZE, segments);
    ok = ok && s->writeSymbolWithFloat(oxID_EMISSIONRATE, rate, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_HALFANGLE, spread, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_TILING, tiling, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_LAYERINTA, noise, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_BIAS, bias, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_LAYERINTC, arc, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_SCROLLRATE, scroll_rate, 10);
    ok = ok && s->writeSymbol(oxID_OPACITY) && s->writeBeginList() &&
         s->writeFloat(start_opacity, 10) && s->writeFloat(end_opacity, 10) && s->writeEnd();
    ok = ok && s->writeSymbolWithFloat(oxID_FLICKER, drip, 10);
    if (flags & OX_FLAME_INVISIBLE)
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_INVISIBLE);
    // writeEnd stands first so that it runs even when ok is already false.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
