// oxCTrailGenerator: taking, placing, ageing and dropping samples on the animation time, the
// trail pass's drawing of prints and ribbons, and the trail generator's script block.
#include "oxtrailgenerator.h"

#include "oxanimator.h"
#include "oxeffectblock.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"
#include "oxvertex.h"

#include <cmath>
#include <limits>
#include <new>

#include "oxlockstep.h"

// Lays quads in world space behind a moving node and draws them in a pass separate from the node
// tree. Each update removes expired samples, lays a new one if the node has moved and its time has
// come, ages the rest and records the generator with the scene; renderTrails later draws what the
// list holds. Samples are kept oldest first, so expiry and overflow both take index 0 and ribbons
// join neighbours by index. The generators share one counted material, which each sets up again
// before drawing.
oxCMaterial* oxCTrailGenerator::shared_material = nullptr;
int oxCTrailGenerator::live_generators = 0;

namespace {

// The placement symbols of the block, in mode order.
const int kPlacementSymbols[] = {oxID_FREE, oxID_TERRAIN, oxID_WATER, oxID_SURFACE};

// The flag symbols of the block, in the order the writer puts them out.
const oxblock::FlagSymbol kFlagSymbols[] = {{OX_TRAIL_FADE, oxID_DURATION},
                                            {OX_TRAIL_RIBBON, oxID_RIBBON},
                                            {OX_TRAIL_ADDITIVE, oxID_ADDITIVE},
                                            {OX_TRAIL_STRETCH, oxID_SCALE}};

// Lifted above the surface it lies on, so that it does not fight the terrain's depth.
constexpr float kSurfaceLift = 0.05f;

// A sample whose age a lifetime of 0 or less never ends.
bool ages(float lifetime) {
    // An undefined lifetime fails the comparison as well and so counts as endless. update() and
    // age() both ask here, so such samples neither expire nor fade nor taper; only the limit in
    // takeSample() removes them.
    return lifetime > 0.0f;
}

} // namespace

oxCTrailGenerator::oxCTrailGenerator() {
    acquireMaterial();
}

// The sample list is left out of the initialisers, because the samples are owned through plain
// pointers and two generators holding the same ones would delete them twice.
oxCTrailGenerator::oxCTrailGenerator(const oxCTrailGenerator& other)
    : oxCNode(other), num_samples(other.num_samples), sample_rate(other.sample_rate),
      texture(other.texture), placement_mode(other.placement_mode), lifetime(other.lifetime),
      flag(other.flag), opacity(other.opacity), taper(other.taper), tiling(other.tiling) {
    // The destructor releases once per object, so a copy has to be counted too; otherwise the
    // material would be deleted while another generator still draws with it.
    acquireMaterial();
    reset();
}

oxCTrailGenerator::~oxCTrailGenerator() {
    // By the time the base destructor runs, virtual calls no longer reach this class, so unlinking
    // there would skip the onUnlinked() below.
    if (parent)
        unlink(); // while whole: onUnlinked withdraws it
    deleteSamples();
    deleteChildren();
    // Only the scene it is registered with: one that was never in a scene touches none.
    if (scene)
        scene->removeTrail(this);
    releaseMaterial();
}

void oxCTrailGenerator::onUnlinked() {
    // Done before the base call, so that the withdrawal does not depend on what the base does with
    // the scene pointer.
    if (scene)
        scene->removeTrail(this);
    oxCNode::onUnlinked();
}

oxCMaterial* oxCTrailGenerator::acquireMaterial() {
    // Only the step from 0 to 1 allocates. If that fails the count still rises and the pointer
    // stays null, which renderTrails() checks; no new attempt is made until the count has gone
    // back to 0.
    if (live_generators++ == 0)
        shared_material = new (std::nothrow) oxCMaterial(true);
    return shared_material;
}

void oxCTrailGenerator::releaseMaterial() {
    if (--live_generators == 0) {
        delete shared_material;
        shared_material = nullptr;
    }
}

// ---- settings -----------------------------------------------------------------------------------

void oxCTrailGenerator::deleteSamples() {
    // The list holds plain pointers and this class owns the samples, so each is deleted before the
    // count is cleared. The cached box covered them and goes stale with them.
    for (int i = 0; i < samples.count; ++i)
        delete samples[i];
    samples.count = 0;
    trail_box_valid = false;
}

// Leaves the generator as if new: first_update makes the next update() take its starting place and
// time from the node, so the 0 stored as next sample time is replaced before it is compared.
void oxCTrailGenerator::reset() {
    deleteSamples();
    first_update = true;
    last_position = getPosition();
    next_sample_time = 0.0f;
}

// The value is stored unchecked; 0 or less makes takeSample() return at once. The reset also
// guarantees that the list never holds more than the new limit.
void oxCTrailGenerator::setNumSamples(int n) {
    num_samples = n;
    reset();
}

// The reset matters here: a rate of 0 leaves the next sample time at infinity, and without a fresh
// start a new positive rate would never lay another sample.
void oxCTrailGenerator::setSampleRate(float perSecond) {
    sample_rate = perSecond;
    reset();
}

void oxCTrailGenerator::setPlacementMode(oxTrailPlacementMode mode) {
    placement_mode = mode;
    reset();
}

void oxCTrailGenerator::setLifetime(float seconds) {
    lifetime = seconds;
    reset();
}

const oxCBox3d& oxCTrailGenerator::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds.reset();
        own_bounds_valid = true;
    }
    return own_bounds;
}

const oxCBox3d& oxCTrailGenerator::getTrailBoundingBox() {
    if (!trail_box_valid) {
        // The box starts inside out, so that a corner can pull in both ends. With no samples it
        // stays that way; renderTrails() returns on an empty list before it asks for the box.
        oxCVector3d lo(99999.0f, 99999.0f, 99999.0f);
        oxCVector3d hi(-99999.0f, -99999.0f, -99999.0f);
        for (int i = 0; i < samples.count; ++i) {
            // Measured on the drawn corners, not the laid ones, since a taper above 1 grows a quad
            // beyond where it was laid.
            for (const oxCVector3d& c : samples[i]->current) {
                for (unsigned a = 0; a < 3; ++a) {
                    if (c[a] < lo[a])
                        lo[a] = c[a];
                    if (c[a] > hi[a])
                        hi[a] = c[a];
                }
            }
        }
        trail_box = oxCBox3d(lo, hi);
        trail_box_valid = true;
    }
    return trail_box;
}

// A null texture must not match a generator that has none, hence the check before the comparison.
bool oxCTrailGenerator::usesTexture(oxCTexture* t, bool subtree) {
    if (t && t == texture)
        return true;
    return oxCNode::usesTexture(t, subtree);
}

// ---- update -------------------------------------------------------------------------------------

void oxCTrailGenerator::update() {
    // While hidden nothing expires either; the first update after showing removes at once all that
    // outlived its lifetime in between.
    if (options & OX_NODE_HIDDEN)
        return;
    updateChildren();
    const float now = oxCAnimator::getTime();
    const oxCVector3d& position = getPosition();
    // The starting place equals the present one, so this update lays nothing. The sample time is
    // set to now, so the first movement after it is sampled without delay.
    if (first_update) {
        first_update = false;
        last_position = position;
        next_sample_time = now;
    }

    if (ages(lifetime)) {
        // Samples are appended as the clock advances, so checking the front is enough. With a
        // lifetime of 1, a sample born at 10 is still kept at exactly 11 and goes on the first
        // update after that.
        while (samples.count > 0 && samples[0]->birth_time + lifetime < now) {
            delete samples[0];
            samples.removeAt(0);
            trail_box_valid = false;
        }
    }

    oxCScene* s = getScene();
    oxCMap* map = s ? s->getMap() : nullptr;
    bool onBridge = false;
    // Asked at the parent's position where there is a parent, so that the generator's offset from
    // it does not change the answer. Free placement needs no answer, as its corners never follow
    // the map.
    if (placement_mode != OX_TRAIL_FREE && map)
        onBridge = map->isOnBridge(parent ? parent->getPosition() : position);
    const bool onWater =
        placement_mode == OX_TRAIL_WATER || placement_mode == OX_TRAIL_TERRAIN_OR_WATER;
    // A wake stops on a bridge deck: there is no water under the vehicle there.
    if (!(onBridge && onWater) && position != last_position) {
        // Stored on every movement, whether a sample is due or not, so the test compares with the
        // last update and not with the last sample. A node that stands still when its time comes
        // lays nothing until it moves again.
        last_position = position;
        if (now >= next_sample_time)
            takeSample(now, onBridge);
    }

    // Runs after takeSample(), so a sample laid in this update is faded and tapered from age 0
    // like the others.
    age(now);
    if (samples.count > 0 && s)
        s->recordTrail(this);
}

void oxCTrailGenerator::sampleCorners(oxCVector3d corners[4]) {
    const oxCVector3d& p = getPosition();
    const oxCVector3d& d = getDirection();
    const float w = scale.x;
    const float l = scale.z;
    // The direction turned a quarter about the vertical axis: facing (0, 0, 1) gives right = (1,
    // 0, 0). Both vectors drop the height and are not normalised again, so a steep direction makes
    // the quad smaller.
    const oxCVector3d right(d.z, 0.0f, -d.x);
    const oxCVector3d forward(d.x, 0.0f, d.z);
    // Corners 0 and 1 are the horizontal pair, 2 and 3 the top and bottom of the vertical one.
    // renderTrails() builds its two strips from this order, and the z scale plays no part.
    if (placement_mode == OX_TRAIL_FREE && (flag & OX_TRAIL_RIBBON)) {
        // A horizontal and a vertical cross-piece, so the ribbon shows from every side.
        corners[0] = p - right * w;
        corners[1] = p + right * w;
        corners[2] = p + oxCVector3d(0.0f, w, 0.0f);
        corners[3] = p - oxCVector3d(0.0f, w, 0.0f);
    } else {
        // Goes round the quad from the rear left, and the scales are half sizes. At the origin,
        // facing (0, 0, 1) with w = 1 and l = 2, the corners are (-1, 0, -2), (1, 0, -2), (1, 0,
        // 2) and (-1, 0, 2).
        corners[0] = p - right * w - forward * l;
        corners[1] = p + right * w - forward * l;
        corners[2] = p + right * w + forward * l;
        corners[3] = p - right * w + forward * l;
    }
}

void oxCTrailGenerator::placeCorners(oxCVector3d corners[4], bool onBridge) {
    oxCScene* s = getScene();
    oxCMap* map = s ? s->getMap() : nullptr;
    // Without a map the corners keep the node's height, whatever the mode.
    if (!map || placement_mode == OX_TRAIL_FREE)
        return;
    for (int i = 0; i < 4; ++i) {
        oxCVector3d& c = corners[i];
        float height = 0.0f;
        switch (placement_mode) {
        case OX_TRAIL_TERRAIN:
            height = map->getInterpolatedHeight(c.x, c.z, onBridge);
            break;
        case OX_TRAIL_WATER:
            height = map->getInterpolatedWaterHeight(c.x, c.z);
            break;
        default: {
            // Decided for each corner by itself, so a quad across a shoreline can rest partly on
            // ground and partly on water. Ground at 3 and water at 5 put the corner at 5.05.
            const float ground = map->getInterpolatedHeight(c.x, c.z, onBridge);
            const float water = map->getInterpolatedWaterHeight(c.x, c.z);
            height = ground > water ? ground : water;
            break;
        }
        }
        c.y = height + kSurfaceLift;
    }
}

void oxCTrailGenerator::takeSample(float now, bool onBridge) {
    // A generator told to keep no samples keeps none.
    if (num_samples < 1)
        return;
    // Removing one is enough, since changing the limit resets the list and it can never be more
    // than full.
    if (samples.count >= num_samples) {
        delete samples[0];
        samples.removeAt(0);
    }
    oxTrailSample* sample = new (std::nothrow) oxTrailSample;
    if (!sample)
        return;
    sampleCorners(sample->laid);
    // Must come before the centre is computed, so that the centre has the height of the placed
    // corners.
    placeCorners(sample->laid, onBridge);
    oxCVector3d sum;
    for (int i = 0; i < 4; ++i) {
        sample->current[i] = sample->laid[i];
        sum += sample->laid[i];
    }
    sample->centre = sum * 0.25f;
    sample->birth_time = now;
    // age() rewrites this only when fading. Otherwise the sample keeps the opacity it was laid
    // with, for instance 127.5 for 0.5, and a later setOpacity() affects new samples only.
    sample->alpha = opacity * 255.0f;
    if (samples.add(sample) < 0)
        delete sample;
    trail_box_valid = false;
    advanceSampleTime(now);
}

void oxCTrailGenerator::advanceSampleTime(float now) {
    // Written as a negated test so that an undefined rate ends up here together with 0 and
    // negative ones, before the division.
    if (!(sample_rate > 0.0f)) {
        // No rate, no further samples (until a reset).
        next_sample_time = std::numeric_limits<float>::infinity();
        return;
    }
    // Whole steps counted at once: adding 1 / rate one step at a time never ends where a step
    // is below the float resolution of a late clock. The next time lies beyond now, so that a
    // sample taken exactly on its time is not followed by another one in the next frame.
    const double step = 1.0 / double(sample_rate);
    // With a rate of 4, a next time of 10 and now at 10.6, 0.6 / 0.25 floors to 2, plus one makes
    // 3 steps and the next time is 10.75. At exactly 10 a single step leads to 10.25.
    const double behind = double(now) - double(next_sample_time);
    const double steps = behind > 0.0 ? std::floor(behind / step) + 1.0 : 1.0;
    float next = float(double(next_sample_time) + steps * step);
    // Rounding to float can swallow the step. At 16777216, where neighbouring floats are 2 apart,
    // a step of 0.001 would give now again; the next larger float keeps the time strictly ahead.
    if (!(next > now))
        next = std::nextafter(now, std::numeric_limits<float>::infinity());
    next_sample_time = next;
}

// Alpha and corners are worked out afresh from the laid state and the age, never from the previous
// frame's values, so the result does not depend on how often this runs. The early return also
// keeps a lifetime of 0 out of the division.
void oxCTrailGenerator::age(float now) {
    const bool fade = (flag & OX_TRAIL_FADE) != 0;
    const bool tapers = taper != 1.0f;
    if (!(fade || tapers) || !ages(lifetime))
        return;
    for (int i = 0; i < samples.count; ++i) {
        oxTrailSample* sample = samples[i];
        // With lifetime 2, a sample 0.5 old has a = 0.25: at opacity 0.5 its alpha is 0.75 * 0.5 *
        // 255 = 95.625, and a taper of 3 scales it by 1.5.
        float a = (now - sample->birth_time) / lifetime;
        a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
        if (fade)
            sample->alpha = (1.0f - a) * opacity * 255.0f;
        if (tapers) {
            const float s = (taper - 1.0f) * a + 1.0f;
            // On terrain or water the corners keep the heights they were placed at and taper
            // sideways only. A free ribbon has to scale its vertical pair as well.
            const float sy = placement_mode == OX_TRAIL_FREE ? s : 1.0f;
            for (int k = 0; k < 4; ++k) {
                const oxCVector3d off = sample->laid[k] - sample->centre;
                sample->current[k] = sample->centre + oxCVector3d(off.x * s, off.y * sy, off.z * s);
            }
        }
    }
    // Fading moves no corner, so only a taper makes the box stale.
    if (tapers)
        trail_box_valid = false;
}

// ---- drawing ------------------------------------------------------------------------------------

void oxCTrailGenerator::render(oxCRenderContext* ctx) {
    if (!ctx || (options & OX_NODE_HIDDEN))
        return;
    renderChildren(ctx);
}

// The texture runs across from a to b and along from v0 at a and b to v1 at c and d. Corners must
// go round the quad, which is why callers pass the far pair in reverse.
void oxCTrailGenerator::drawQuad(oxCRenderContext* ctx, const oxCVector3d& a, const oxCVector3d& b,
                                 const oxCVector3d& c, const oxCVector3d& d, float alpha, float v0,
                                 float v1) {
    oxCVertex v[4];
    const oxCVector3d* corners[4] = {&a, &b, &c, &d};
    const float uv[4][2] = {{0.0f, v0}, {1.0f, v0}, {1.0f, v1}, {0.0f, v1}};
    for (int i = 0; i < 4; ++i)
        v[i].setXYZRGBAUV(corners[i]->x, corners[i]->y, corners[i]->z, 255.0f, 255.0f, 255.0f,
                          alpha, uv[i][0], uv[i][1]);
    ctx->drawQuad3d(v[0], v[1], v[2], v[3]);
}

void oxCTrailGenerator::renderTrails(oxCRenderContext* ctx) {
    if (!ctx || !texture || !shared_material || samples.count == 0)
        return;
    uint32_t code = 0;
    if (!oxClipToView(ctx, getTrailBoundingBox(), code))
        return;

    oxCMaterial& m = *shared_material;
    // Everything is set again for each generator, because the shared material still carries the
    // texture and mode of the one drawn before.
    m.setTexture(texture);
    m.setClampMode(OX_CLAMP_OFF);
    m.setTexturingMode((flag & OX_TRAIL_ADDITIVE) ? OX_TEXTURING_ADDITIVE
                                                  : OX_TEXTURING_PERSPECTIVE);
    m.setAlphaMode(OX_ALPHA_MODULATE);
    m.setCullingMode(OX_CULLING_OFF);
    m.select();

    const int n = samples.count;
    if (!(flag & OX_TRAIL_RIBBON)) {
        for (int i = 0; i < n; ++i) {
            const oxTrailSample* s = samples[i];
            drawQuad(ctx, s->current[0], s->current[1], s->current[2], s->current[3], s->alpha,
                     0.0f, 1.0f);
        }
        return;
    }

    // The closing piece: a sample laid now, where the node is, at its own height.
    oxCVector3d head[4];
    sampleCorners(head);
    const oxTrailSample* newest = samples[n - 1];

    if (placement_mode != OX_TRAIL_FREE) {
        // Only the rear edges, corners 0 and 1, are joined here; 2 and 3 matter to separate
        // prints. Three samples give two pieces plus the closing one below, and a single sample
        // gives just the closing one.
        for (int i = 0; i + 1 < n; ++i) {
            const oxTrailSample* s = samples[i];
            const oxTrailSample* t = samples[i + 1];
            drawQuad(ctx, s->current[0], s->current[1], t->current[1], t->current[0], s->alpha,
                     0.0f, 1.0f);
        }
        drawQuad(ctx, newest->current[0], newest->current[1], head[1], head[0], newest->alpha, 0.0f,
                 1.0f);
        return;
    }

    const int depth = ctx->getDepthMode();
    ctx->setDepthMode(1);
    const bool stretched = (flag & OX_TRAIL_STRETCH) != 0;
    // Segment i runs from sample i to sample i + 1; segment n - 1 closes at the node.
    for (int i = 0; i < n; ++i) {
        const oxTrailSample* s = samples[i];
        const oxCVector3d* next = i + 1 < n ? samples[i + 1]->current : head;
        // Each segment starts at the v where the one before it ended, so the texture has no seam.
        // For segment 1 of 4, stretching gives 0.25 to 0.5, while a tiling of 2 gives 2 to 4.
        const float v0 = stretched ? float(i) / float(n) : float(i) * tiling;
        const float v1 = stretched ? float(i + 1) / float(n) : float(i + 1) * tiling;
        drawQuad(ctx, s->current[0], s->current[1], next[1], next[0], s->alpha, v0, v1);
        // The vertical strip, from bottom and top of this sample to top and bottom of the next.
        drawQuad(ctx, s->current[3], s->current[2], next[2], next[3], s->alpha, v0, v1);
    }
    ctx->setDepthMode(depth);
}

// ---- script -------------------------------------------------------------------------------------

bool oxCTrailGenerator::readScript(oxCScript* s) {
    // Size, rate, lifetime and placement go through their setters and so discard the samples; the
    // other entries are stored directly and leave a running trail in place.
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        float value = 0.0f;
        int symbol = 0;
        switch (keyword) {
        case oxID_SIZE: {
            int n = 0;
            if (!oxblock::readInt(s, n))
                return oxblock::Entry::failed;
            setNumSamples(n);
            break;
        }
        case oxID_EMISSIONRATE:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setSampleRate(value);
            break;
        case oxID_DELAY:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setLifetime(value);
            break;
        case oxID_PLACEMENT: {
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            // An unknown symbol leaves -1 and is reported through setError(), whose result decides
            // whether reading stops or goes on with the placement unchanged.
            int mode = -1;
            for (int m = 0; m < 4; ++m)
                if (symbol == kPlacementSymbols[m])
                    mode = m;
            if (mode >= 0)
                setPlacementMode(oxTrailPlacementMode(mode));
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_TEXTURE:
            if (!oxeffect::readTexture(s, texture))
                return oxblock::Entry::failed;
            break;
        case oxID_OPACITY:
            if (!oxblock::readFloat(s, opacity))
                return oxblock::Entry::failed;
            break;
        case oxID_TAPER:
            if (!oxblock::readFloat(s, taper))
                return oxblock::Entry::failed;
            break;
        case oxID_TILING:
            if (!oxblock::readFloat(s, tiling))
                return oxblock::Entry::failed;
            break;
        case oxID_OPTION: {
            return oxblock::readOption(s, kFlagSymbols, flag);
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

// After a failure the remaining entries are skipped, but the closing and the children are still
// attempted; the calls stand to the left of ok so that they run regardless.
bool oxCTrailGenerator::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_TRAILGEN) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && s->writeSymbolWithInt(oxID_SIZE, num_samples);
    ok = ok && oxeffect::writeFloat(s, oxID_EMISSIONRATE, sample_rate);
    ok = ok && oxeffect::writeFloat(s, oxID_DELAY, lifetime);
    // The mode is used as a table index, so a value outside the enum is written as free placement
    // instead of reading past the table.
    const bool knownMode =
        placement_mode >= OX_TRAIL_FREE && placement_mode <= OX_TRAIL_TERRAIN_OR_WATER;
    ok = ok && s->writeSymbolWithSymbol(oxID_PLACEMENT,
                                        kPlacementSymbols[knownMode ? placement_mode : 0]);
    if (texture)
        ok = ok && oxeffect::writeTexture(s, oxID_TEXTURE, texture);
    ok = ok && oxeffect::writeFloat(s, oxID_OPACITY, opacity);
    ok = ok && oxeffect::writeFloat(s, oxID_TAPER, taper);
    ok = ok && oxeffect::writeFloat(s, oxID_TILING, tiling);
    ok = ok && oxblock::writeOptions(s, kFlagSymbols, flag);
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
