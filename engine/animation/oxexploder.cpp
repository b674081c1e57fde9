// oxCExploder: detonation, the blast after the delay, the debris's life in the physics system,
// the fragment pass of the render, and the exploder block of the scripts.
#include "oxexploder.h"

#include "oxeffectblock.h"
#include "oxfragmentcloud.h"
#include "oxkeywords.h"
#include "oxnodeblock.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"

#include <new>

#include "oxlockstep.h"

namespace {

// Flag bits by their symbols, in the order they are written.
const oxblock::FlagSymbol kFlagSymbols[] = {{OX_EXPLODER_OPTION_A, oxID_DURATION},
                                            {OX_EXPLODER_OPTION_B, oxID_GLOW},
                                            {OX_EXPLODER_FIXED_MASS, oxID_FIXEDMASS}};

// The index of a symbol is the enum value: readScript casts it to the shape, and writeScript picks
// the symbol by it. The order must follow the enum's values. The same holds for the collision
// table below.
const int kShapeSymbols[] = {oxID_CONEANGLE, oxID_BAND};
const int kCollisionSymbols[] = {oxID_STOP, oxID_REBOUND, oxID_SPLIT};

// The node types whose animators a detonation starts.
bool isBlastEffect(oxNodeType t) {
    // Nested exploders are absent here because detonate starts them through its own loop over the
    // direct children.
    return t == OX_NODE_TYPE_LIGHT || t == OX_NODE_TYPE_SPRITE || t == OX_NODE_TYPE_SCALER ||
           t == OX_NODE_TYPE_EMITTER;
}

// Gives the position of the symbol in the table, or -1 when it is absent, so callers must test for
// >= 0 before they cast the result to an enum.
template <size_t N> int indexOf(const int (&table)[N], int symbol) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == symbol)
            return int(i);
    return -1;
}

// Limits v to 0..hi. With hi 360, an input of 400 gives 360 and -5 gives 0.
float clampTo(float v, float hi) {
    return v < 0.0f ? 0.0f : (v > hi ? hi : v);
}

} // namespace

oxCExploder::oxCExploder() = default;

// The debris cloud and its scene are not copied. With PENDING and EXPLODED masked out, update on
// the copy makes no debris until the copy itself is detonated; the copied detonationTime is only
// read while PENDING is set.
oxCExploder::oxCExploder(const oxCExploder& other)
    : oxCNode(other), oxCAnimator(other),
      // The settings travel; the state of a blast does not.
      flags(other.flags & ~uint32_t(OX_EXPLODER_PENDING | OX_EXPLODER_EXPLODED)),
      emitterShape(other.emitterShape), strength(other.strength), chaos(other.chaos),
      spin(other.spin), angle(other.angle), fragmentation(other.fragmentation), delay(other.delay),
      collisionMode(other.collisionMode), maxRebounds(other.maxRebounds), lifetime(other.lifetime),
      density(other.density), mass(other.mass), damping(other.damping), seed(other.seed),
      glowColour(other.glowColour), shadowTexture(other.shadowTexture),
      splashTexture(other.splashTexture), detonationTime(other.detonationTime),
      shadowMode(other.shadowMode) {}

oxCExploder::~oxCExploder() {
    // Virtual calls reach this class's overrides only while its own destructor runs; from the base
    // destructor, unlink would no longer get to the onUnlinked here.
    if (parent)
        unlink(); // while whole: onUnlinked deletes the debris
    // A cloud can still be held here when the node had no parent to unlink from. It is not
    // deleted, only told to drop its pointer to this exploder.
    if (fragments)
        fragments->setExploder(nullptr);
    deleteChildren();
}

void oxCExploder::setSpin(float s) {
    spin = clampTo(s, 360.0f);
}

void oxCExploder::setAngle(float a) {
    angle = clampTo(a, 180.0f);
}

void oxCExploder::setFlag(uint32_t bits) {
    flags |= bits;
    invalidateBoundingBox(true);
}

// Clearing EXPLODED also cancels a waiting blast. Otherwise the next update past the delay would
// set EXPLODED again. The debris itself goes in the next update, which finds a cloud without the
// flag. Clearing PENDING alone stops a blast that is still waiting and leaves existing debris.
void oxCExploder::clearFlag(uint32_t bits) {
    if (bits & OX_EXPLODER_EXPLODED)
        bits |= OX_EXPLODER_PENDING;
    flags &= ~bits;
}

int oxCExploder::getActiveFragments() const {
    return fragments ? fragments->getSize() : 0;
}

// Takes the cloud out of the physics system before deleting it, so the system is not left with a
// dangling pointer. The member is nulled first, which makes a repeated call, as from onUnlink and
// then onUnlinked, return at once.
void oxCExploder::destroyFragments() {
    if (!fragments)
        return;
    oxCPhysicsFragmentCloud* f = fragments;
    fragments = nullptr;
    // Uses the scene remembered when the cloud was added, so removal does not depend on the node
    // still being linked to it.
    if (fragments_scene)
        fragments_scene->getPhysicsSystem().removeObject(f);
    fragments_scene = nullptr;
    delete f;
}

void oxCExploder::onUnlink() {
    destroyFragments();
}

void oxCExploder::onUnlinked() {
    destroyFragments();
    oxCNode::onUnlinked();
}

// The exploder's own two textures are checked whatever subtree says; subtree only adds the search
// by the node part.
bool oxCExploder::usesTexture(oxCTexture* t, bool subtree) {
    if (subtree && oxCNode::usesTexture(t, true))
        return true;
    return t == shadowTexture || t == splashTexture;
}

// Only starts the countdown; update turns PENDING into EXPLODED and makes the debris once the
// delay has passed.
void oxCExploder::detonate() {
    if (flags & OX_EXPLODER_EXPLODED)
        destroyFragments();
    detonationTime = oxCAnimator::getTime();
    flags |= OX_EXPLODER_PENDING;
    invalidateBoundingBox(true);
    setMode(oxANIMATOR_OFF);
    // The effects start now, not when the delay ends. The walk covers the whole subtree, including
    // effects below nested exploders.
    oxCNodeIterator it;
    it.setRootNode(this);
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext())
        if (n != this && isBlastEffect(n->getNodeType()))
            if (oxCAnimator* a = n->getAnimator())
                a->setMode(oxANIMATOR_PLAYONCE);
    // Each nested exploder notes its own detonation time and waits for its own delay.
    for (oxCNode* c = first_child; c; c = c->getNext())
        if (c->getNodeType() == OX_NODE_TYPE_EXPLODER)
            static_cast<oxCExploder*>(c)->detonate();
}

void oxCExploder::update() {
    // Detonated at 2.0 with a delay of 0.5, the blast comes in the first update at time 2.5 or
    // later. A delay of 0 lets the same update go on to make the debris.
    if ((flags & OX_EXPLODER_PENDING) && oxCAnimator::getTime() >= detonationTime + delay) {
        flags = (flags & ~uint32_t(OX_EXPLODER_PENDING)) | OX_EXPLODER_EXPLODED;
        invalidateBoundingBox(true);
    }
    // Without a scene, or if the allocation fails, EXPLODED stays set and fragments stays null, so
    // the next update tries again.
    if ((flags & OX_EXPLODER_EXPLODED) && !fragments) {
        if (oxCScene* s = getScene()) {
            fragments = new (std::nothrow) oxCPhysicsFragmentCloud;
            if (fragments) {
                s->getPhysicsSystem().addObject(fragments);
                fragments_scene = s;
                // The cloud is given its exploder before generate runs.
                fragments->setExploder(this);
                fragments->generate();
            }
        }
    } else if (!(flags & OX_EXPLODER_EXPLODED) && fragments) {
        destroyFragments();
    }
    updateChildren();
}

void oxCExploder::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    // The scene flag is up only while the children of an exploded node render. Keeping s for both
    // tests makes the clear match the set.
    oxCScene* s = (flags & OX_EXPLODER_EXPLODED) ? getScene() : nullptr;
    if (s)
        s->setFlag(OX_SCENE_EXPLODER_PASS);
    renderChildren(ctx);
    if (s)
        s->clearFlag(OX_SCENE_EXPLODER_PASS);
}

// ---- script -------------------------------------------------------------------------------------

bool oxCExploder::readScript(oxCScript* s) {
    // The handler gets one keyword at a time and returns skipped for those it does not know. Each
    // keyword must agree with the one writeScript uses for the same field.
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        bool ok = true;
        float f = 0.0f;
        int n = 0;
        int symbol = 0;
        switch (keyword) {
        case oxID_SHAPE:
            ok = oxblock::readSymbolValue(s, symbol);
            if (ok && (n = indexOf(kShapeSymbols, symbol)) >= 0)
                emitterShape = oxExploderShape(n);
            else if (ok)
                ok = !s->setError(oxSCRIPTERROR_VALUE);
            break;
        case oxID_DENSITY:
            ok = oxblock::readFloat(s, density);
            break;
        // Here DELAY holds the lifetime; the wait before the blast is STARTDELAY. Likewise ANGLE
        // holds the spin and HALFANGLE the angle.
        case oxID_DELAY:
            ok = oxblock::readFloat(s, lifetime);
            break;
        case oxID_STRENGTH:
            ok = oxblock::readFloat(s, strength);
            break;
        case oxID_CHAOS:
            ok = oxblock::readFloat(s, chaos);
            break;
        case oxID_ANGLE:
            ok = oxblock::readFloat(s, f);
            // Goes through the setter so that script values are limited to 0..360 too.
            setSpin(f);
            break;
        case oxID_HALFANGLE:
            ok = oxblock::readFloat(s, f);
            setAngle(f);
            break;
        case oxID_STARTDELAY:
            ok = oxblock::readFloat(s, f);
            setDelay(f);
            break;
        case oxID_SIZE:
            ok = oxblock::readInt(s, n);
            setFragmentation(n);
            break;
        case oxID_MAXREBOUNDS:
            ok = oxblock::readInt(s, maxRebounds);
            break;
        case oxID_DAMPING:
            ok = oxblock::readFloat(s, damping);
            break;
        case oxID_SEED:
            ok = oxblock::readInt(s, seed);
            break;
        case oxID_COLOUR: {
            int c[3];
            ok = oxblock::readInts(s, c, 3);
            // Scripts give three components; the alpha is fixed at 255.
            if (ok)
                glowColour = oxCColour(c[0], c[1], c[2], 255);
            break;
        }
        case oxID_COLLISIONMODE:
            ok = oxblock::readSymbolValue(s, symbol);
            if (ok && (n = indexOf(kCollisionSymbols, symbol)) >= 0)
                collisionMode = oxExploderCollisionMode(n);
            else if (ok)
                ok = !s->setError(oxSCRIPTERROR_VALUE);
            break;
        case oxID_TEXTURE:
            ok = oxeffect::readTexture(s, shadowTexture);
            break;
        case oxID_RIPPLE:
            ok = oxeffect::readTexture(s, splashTexture);
            break;
        // The bits are gathered in a local and applied through setFlag, so the bounding box is
        // invalidated as well.
        case oxID_OPTION: {
            uint32_t bits = 0;
            const oxblock::Entry e = oxblock::readOption(s, kFlagSymbols, bits);
            if (bits)
                setFlag(bits);
            return e;
        }
        default:
            return oxblock::Entry::skipped;
        }
        return oxblock::entryOf(ok);
    });
}

bool oxCExploder::writeScript(oxCScript* s) {
    const int shape = emitterShape == OX_EXPLODER_BAND ? 1 : 0;
    // A mode outside the symbol table is written as 0, STOP, which keeps the index in range.
    const int mode = collisionMode >= 0 && collisionMode <= 2 ? int(collisionMode) : 0;
    // After the first failure the && chain skips the remaining settings.
    bool ok = s->writeSymbol(oxID_EXPLODER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithSymbol(oxID_SHAPE, kShapeSymbols[shape]);
    ok = ok && s->writeSymbolWithFloat(oxID_DENSITY, density, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_DELAY, lifetime, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_STRENGTH, strength, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_CHAOS, chaos, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_ANGLE, spin, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_HALFANGLE, angle, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_STARTDELAY, delay, 10);
    ok = ok && s->writeSymbolWithInt(oxID_SIZE, fragmentation);
    ok = ok && s->writeSymbolWithInt(oxID_MAXREBOUNDS, maxRebounds);
    ok = ok && s->writeSymbolWithFloat(oxID_DAMPING, damping, 10);
    ok = ok && s->writeSymbolWithInt(oxID_SEED, seed);
    ok = ok && s->writeSymbolWithColour(oxID_COLOUR, glowColour);
    ok = ok && s->writeSymbolWithSymbol(oxID_COLLISIONMODE, kCollisionSymbols[mode]);
    if (shadowTexture)
        ok = ok && oxeffect::writeTexture(s, oxID_TEXTURE, shadowTexture);
    if (splashTexture)
        ok = ok && oxeffect::writeTexture(s, oxID_RIPPLE, splashTexture);
    // The table has no symbols for PENDING and EXPLODED, so the state of a blast is not among the
    // options it can name.
    ok = ok && oxblock::writeOptions(s, kFlagSymbols, flags);
    // writeEnd and writeChildren stand left of the && so that they run even after a failure; the
    // children follow the closed block.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
