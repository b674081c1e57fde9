// oxCWeatherSystem: the particle field, its attributes drawn around the settings, the wrapped
// drift, the draw in the cube centred on the node, and the weather script block.
#include "oxweather.h"

#include "oxanimator.h"
#include "oxeffectblock.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscriptblock.h"
#include "oxtexture.h"
#include "oxviewport.h"

#include <cmath>
#include <new>

#include "oxlockstep.h"

namespace {

// The render mode symbols of the block, in mode order.
const int kRenderModeSymbols[] = {oxID_COLOUR, oxID_TEXTURE, oxID_ADDITIVE};

float clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// The device buffer is made once at the largest allowed size, so render() can fill it without
// allocating. No particles are created here; that is left to remakeParticles().
oxCWeatherSystem::oxCWeatherSystem() : device_particles(new oxCDeviceParticle[kMaxParticles]) {}

oxCWeatherSystem::oxCWeatherSystem(const oxCWeatherSystem& other)
    : oxCNode(other), device_particles(new oxCDeviceParticle[kMaxParticles]) {
    // The settings have to be in place first, since remaking reads the count, the extent and all
    // the ranges. The copy gets a newly drawn field, not the other system's particles.
    copySettings(other);
    remakeParticles();
}

oxCWeatherSystem::~oxCWeatherSystem() {
    clear_particles();
    deleteChildren();
}

// Takes over the settings only; the caller must remake the particles afterwards, as their number
// and positions still belong to the old count and extent. Box size and extent are copied together
// so that they stay in step.
void oxCWeatherSystem::copySettings(const oxCWeatherSystem& other) {
    texture = other.texture;
    colour1 = other.colour1;
    colour2 = other.colour2;
    size = other.size;
    spin = other.spin;
    opacity = other.opacity;
    velocity = other.velocity;
    variation = other.variation;
    render_mode = other.render_mode;
    box_size = other.box_size;
    extent = other.extent;
    splash_texture = other.splash_texture;
    particle_count = other.particle_count > kMaxParticles ? kMaxParticles : other.particle_count;
    own_bounds_valid = false;
}

// ---- particles ----------------------------------------------------------------------------------

void oxCWeatherSystem::clear_particles() {
    for (int i = 0; i < particles.count; ++i)
        delete particles[i];
    particles.count = 0;
}

// Fills in the position only; remakeParticles() draws the other attributes once all particles
// exist. A full list or failed allocation is not reported, and the caller notices it by the
// unchanged count.
void oxCWeatherSystem::create_particle() {
    if (particles.count >= kMaxParticles)
        return;
    oxWeatherParticle* p = new (std::nothrow) oxWeatherParticle;
    if (!p)
        return;
    // Positions are kept in a cube of edge extent that does not follow the node; render() brings
    // them around it. The three draws come one after another from the same source, so swapping
    // lines changes which axis gets which number.
    p->z = random.get(extent);
    p->y = random.get(extent);
    p->x = random.get(extent);
    if (particles.add(p) < 0)
        delete p;
}

// A factor around 1 from a percentage: a variation of 20 draws from -20 to 20 and gives 0.8 to
// 1.2, and 0 gives exactly 1. Above 100 it can turn negative.
float oxCWeatherSystem::random_variation() {
    return (random.get(-variation, variation) + 100.0f) * 0.01f;
}

// Redraws everything but the positions, so the field does not jump when a setting changes, though
// all angles start over. Each axis takes its own factor, so particles differ in direction as well
// as in speed.
void oxCWeatherSystem::set_particle_attributes() {
    for (int i = 0; i < particles.count; ++i) {
        oxWeatherParticle* p = particles[i];
        p->vz = velocity.z * random_variation();
        p->vy = velocity.y * random_variation();
        p->vx = velocity.x * random_variation();
        p->colour = interpolate(colour1, colour2, random.get(1.0f));
        p->opacity = clamp01(opacity * random_variation());
        // A variation above 100 can push the size below zero: size 2 with a factor of -0.5 would
        // give -1, which becomes 0.
        const float s = size * random_variation();
        p->size = s < 0.0f ? 0.0f : s;
        p->angle = 180.0f;
        p->spin = spin * random_variation();
    }
}

void oxCWeatherSystem::remakeParticles() {
    clear_particles();
    while (particles.count < particle_count) {
        const int before = particles.count;
        create_particle();
        if (particles.count == before)
            break; // out of memory: keep what was made
    }
    set_particle_attributes();
}

void oxCWeatherSystem::update_particles() {
    const float dt = oxCAnimator::getDeltaTime();
    for (int i = 0; i < particles.count; ++i) {
        oxWeatherParticle* p = particles[i];
        // fmod keeps the sign of its first argument, so the extent is added first to wrap a step
        // below zero. With extent 20, a particle at 1 moving by -3 lands at 18. A backward step
        // longer than the extent plus the position stays negative, which render() still folds
        // correctly.
        p->x = std::fmod(extent + p->x + dt * p->vx, extent);
        p->y = std::fmod(extent + p->y + dt * p->vy, extent);
        p->z = std::fmod(extent + p->z + dt * p->vz, extent);
        p->angle = std::fmod(p->angle + dt * p->spin, 360.0f);
    }
}

// ---- settings -----------------------------------------------------------------------------------

void oxCWeatherSystem::setBoxSize(float s) {
    box_size = s >= 1.0f ? s : 1.0f; // also refuses an undefined size
    // The extent is the full edge and the box size half of it; render() relies on this ratio. The
    // lower limit of 1 also keeps every fmod by the extent away from zero.
    extent = 2.0f * box_size;
    invalidateBoundingBox(true);
    remakeParticles();
}

// A new count remakes the whole field instead of adding or removing single particles. The same
// count after clamping leaves the present field alone.
void oxCWeatherSystem::setParticleCount(int count) {
    if (count > kMaxParticles)
        count = kMaxParticles;
    if (count < 0)
        count = 0;
    if (count == particle_count)
        return;
    particle_count = count;
    remakeParticles();
}

// Like the setters below, this draws every attribute of every particle again, so changing a colour
// also gives new speeds and sizes.
void oxCWeatherSystem::setColour1(const oxCColour& c) {
    colour1 = c;
    set_particle_attributes();
}

void oxCWeatherSystem::setColour2(const oxCColour& c) {
    colour2 = c;
    set_particle_attributes();
}

void oxCWeatherSystem::setSize(float s) {
    size = s;
    set_particle_attributes();
}

void oxCWeatherSystem::setSpin(float s) {
    spin = s;
    set_particle_attributes();
}

void oxCWeatherSystem::setOpacity(float o) {
    opacity = o;
    set_particle_attributes();
}

void oxCWeatherSystem::setVelocity(const oxCVector3d& v) {
    velocity = v;
    set_particle_attributes();
}

void oxCWeatherSystem::setVariation(float percent) {
    variation = percent;
    set_particle_attributes();
}

// ---- node operations ----------------------------------------------------------------------------

const oxCBox3d& oxCWeatherSystem::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        // The same range around the node that the inside test in render() lets through.
        own_bounds = oxCBox3d(-box_size, -box_size, -box_size, box_size, box_size, box_size);
        own_bounds_valid = true;
    }
    return own_bounds;
}

bool oxCWeatherSystem::usesTexture(oxCTexture* t, bool subtree) {
    // Null is ruled out first, since it would match a system that lacks either texture.
    if (t && (t == texture || t == splash_texture))
        return true;
    return oxCNode::usesTexture(t, subtree);
}

// The particles drift on while the node is hidden and only the children pause, so the field has
// moved on when it is shown again.
void oxCWeatherSystem::update() {
    update_particles();
    if (!(options & OX_NODE_HIDDEN))
        updateChildren();
}

void oxCWeatherSystem::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    ctx->setClipping(true, 255);

    oxCMaterial material(true);
    material.setShadingMode(OX_SHADING_GOURAUD);
    // Plain colour mode leaves the material without a texture and without the alpha mode set here.
    if (render_mode == OX_WEATHER_TEXTURED || render_mode == OX_WEATHER_TEXTURED_ADDITIVE) {
        material.setTexturingMode(render_mode == OX_WEATHER_TEXTURED ? OX_TEXTURING_PERSPECTIVE
                                                                     : OX_TEXTURING_ADDITIVE);
        material.setAlphaMode(OX_ALPHA_MODULATE);
        material.setTexture(texture);
    }
    material.select();

    // Each particle in the copy of its cube that is centred on the node.
    const oxCVector3d& node = getPosition();
    // Folds a stored position into the range around the node. With box size 10, stored 3 and the
    // node at 18, the remainder 5 gives -5; at 19 it gives -6, so the particle stays put in the
    // world while the node passes. A negative remainder is shifted up: the node at 50 gives -7 and
    // then 3.
    auto centred = [this](float stored, float at) {
        const float c = std::fmod(extent - at + stored, extent);
        return c >= 0.0f ? c - box_size : c + box_size;
    };
    // After folding, this catches undefined coordinates and a tiny negative remainder that rounds
    // up to exactly box_size. The upper face is left out because it is the same place as the lower
    // one.
    auto inside = [this](float c) { return c >= -box_size && c < box_size; };
    int filled = 0;
    for (int i = 0; i < particles.count && filled < kMaxParticles; ++i) {
        const oxWeatherParticle* p = particles[i];
        const float x = centred(p->x, node.x);
        const float y = centred(p->y, node.y);
        const float z = centred(p->z, node.z);
        if (!inside(x) || !inside(y) || !inside(z))
            continue;
        // Advances only for particles that are kept, so the buffer has no gaps and filled is the
        // number to draw.
        oxCDeviceParticle& d = device_particles[filled++];
        d.setXYZRGBAUV(x, y, z, float(p->colour.getRed()), float(p->colour.getGreen()),
                       float(p->colour.getBlue()), p->opacity * 255.0f, 0.0f, 0.0f);
        d.size = p->size;
        d.angle = p->angle;
        d.frame = 0;
    }

    // Put back before the children are drawn, so that they get the mode that was active on entry.
    const int depth = ctx->getDepthMode();
    ctx->setDepthMode(1);
    ctx->drawParticles(filled, device_particles.get(), 5, 0, 0, 1);
    ctx->setDepthMode(depth);
    renderChildren(ctx);
}

// ---- script -------------------------------------------------------------------------------------

// Every setting read but the box size and the count draws the particles' attributes again, the
// textures and the render mode too.
bool oxCWeatherSystem::readScript(oxCScript* s) {
    // -1 marks a block without a count. A negative count in the script is raised to 0, so the two
    // cases stay apart.
    int requestedCount = -1;
    const bool ok = oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        float value = 0.0f;
        switch (keyword) {
        case oxID_BOXSIZE:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setBoxSize(value);
            break;
        case oxID_TEXTURE:
            if (!oxeffect::readTexture(s, texture))
                return oxblock::Entry::failed;
            set_particle_attributes();
            break;
        case oxID_RIPPLE:
            if (!oxeffect::readTexture(s, splash_texture))
                return oxblock::Entry::failed;
            set_particle_attributes();
            break;
        case oxID_COLOUR: {
            int v[4];
            if (!oxblock::readInts(s, v, 4))
                return oxblock::Entry::failed;
            const oxCColour c(v[1], v[2], v[3], 255);
            // The first number of the list selects the colour; with anything but 1 or 2 the entry
            // is read and has no effect.
            if (v[0] == 1)
                setColour1(c);
            else if (v[0] == 2)
                setColour2(c);
            break;
        }
        case oxID_SIZE:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setSize(value);
            break;
        case oxID_ANGLE:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setSpin(value);
            break;
        case oxID_OPACITY:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setOpacity(value);
            break;
        case oxID_VELOCITY: {
            oxCVector3d v;
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            setVelocity(v);
            break;
        }
        case oxID_VARIABLEDURATION:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setVariation(value);
            break;
        case oxID_FRAMERANGE:
            if (!oxblock::readInt(s, requestedCount))
                return oxblock::Entry::failed;
            if (requestedCount < 0)
                requestedCount = 0;
            break;
        case oxID_RENDERMODE: {
            int symbol = 0;
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            // A symbol that is not in the table keeps the present mode, and reading goes on.
            for (int m = 0; m < 3; ++m)
                if (symbol == kRenderModeSymbols[m])
                    render_mode = oxWeatherRenderMode(m);
            set_particle_attributes();
            break;
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
    // The count comes last, so that a box size read after it makes no field of its own.
    if (requestedCount >= 0)
        setParticleCount(requestedCount);
    // A count read before a later entry failed has been applied by now, so a failed result does
    // not mean that nothing changed.
    return ok;
}

bool oxCWeatherSystem::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_WEATHER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxeffect::writeFloat(s, oxID_BOXSIZE, box_size);
    if (texture)
        ok = ok && oxeffect::writeTexture(s, oxID_TEXTURE, texture);
    if (splash_texture)
        ok = ok && oxeffect::writeTexture(s, oxID_RIPPLE, splash_texture);
    const oxCColour* colours[2] = {&colour1, &colour2};
    // Colours are numbered from 1, as readScript() expects. Alpha is not written; reading sets it
    // to 255.
    for (int i = 0; i < 2; ++i)
        ok = ok && s->writeSymbol(oxID_COLOUR) && s->writeBeginList() && s->writeInt(i + 1) &&
             s->writeInt(colours[i]->getRed()) && s->writeInt(colours[i]->getGreen()) &&
             s->writeInt(colours[i]->getBlue()) && s->writeEnd();
    ok = ok && oxeffect::writeFloat(s, oxID_SIZE, size);
    ok = ok && oxeffect::writeFloat(s, oxID_ANGLE, spin);
    ok = ok && oxeffect::writeFloat(s, oxID_OPACITY, opacity);
    ok = ok && s->writeSymbolWithVector3d(oxID_VELOCITY, velocity, 10);
    ok = ok && oxeffect::writeFloat(s, oxID_VARIABLEDURATION, variation);
    ok = ok && s->writeSymbolWithInt(oxID_FRAMERANGE, particle_count);
    // A mode outside the table is written as its first symbol, plain colour, instead of indexing
    // past the end.
    const bool knownMode = render_mode >= 0 && render_mode < 3;
    ok = ok &&
         s->writeSymbolWithSymbol(oxID_RENDERMODE, kRenderModeSymbols[knownMode ? render_mode : 0]);
    // Closes the block even after an earlier failure, and the children are attempted in any case;
    // ok still carries the failure to the caller.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
