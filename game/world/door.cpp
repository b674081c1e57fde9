// Doors: finding the leaves and the slider under a model, swinging and sliding them open and
// shut with their sounds, and the saved door and its saved animation.
#include "world/door.h"

#include "audio/sfxtable.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "world/comandob.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxshadow.h"
#include "oxslider.h"
#include "oxspinner.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<door> doorFactory("door");

constexpr char kLeafNames[] = "s_door*";

// The holders whose type picks the sound or the leaves.
constexpr int32_t kApc = 15;
constexpr int32_t kTransportHeli = 22;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kViperHq = 69;

constexpr int32_t kOpenSound = 67;
constexpr int32_t kCloseSound = 68;
constexpr int32_t kApcOpenSound = 14;
constexpr int32_t kApcCloseSound = 15;
constexpr int32_t kHeliOpenSound = 65;
constexpr int32_t kHeliCloseSound = 66;

static_assert(sizeof(oxCVector3d) == 12, "slide ends are saved as 12 raw bytes");

int32_t typeOf(const commandObj* by) {
    return by ? by->objType : 0;
}

// With three or more leaves the middle one (leaf 1) stays; the Viper HQ swings its first only.
bool leafMoves(int leaf, int leaves, int32_t byType) {
    if (leaves >= 3 && leaf == 1)
        return false;
    return byType != kViperHq || leaf == 0;
}

void playOnce(oxCAnimator& animator, float seconds) {
    animator.setDuration(seconds);
    animator.setMode(oxANIMATOR_PLAYONCE);
}

void shadowless(oxCNode* node) {
    if (oxCNode* child = node ? node->getFirstChild() : nullptr)
        child->setShadowMode(oxSHADOW_NONE);
}

// The pose an animated part's update sets on its first child: a leaf's turn, a slide's place.
oxCVector3d turnOf(const oxCNode* part) {
    const oxCNode* child = part ? part->getFirstChild() : nullptr;
    return child ? child->getRotation() : oxCVector3d();
}

oxCVector3d placeOf(const oxCNode* part) {
    const oxCNode* child = part ? part->getFirstChild() : nullptr;
    return child ? child->getTranslation() : oxCVector3d();
}

void turn(oxCNode* part, const oxCVector3d& pose) {
    if (oxCNode* child = part ? part->getFirstChild() : nullptr)
        child->setRotation(pose, OX_TRANSFORM_SET);
}

void place(oxCNode* part, const oxCVector3d& pose) {
    if (oxCNode* child = part ? part->getFirstChild() : nullptr)
        child->setTranslation(pose, OX_TRANSFORM_SET);
}

bool isAnimatorMode(int32_t mode) {
    return mode >= oxANIMATOR_OFF && mode <= oxANIMATOR_PLAYONCE;
}

} // namespace

door::door(float duration) : duration(duration) {}

door::door() = default;

// The leaf list owns only its storage; the nodes are the model's.
door::~door() = default;

void door::bindNodes(oxCNode* newModel) {
    if (newModel && newModel->getNodeType() == OX_NODE_TYPE_SLIDER)
        newModel = newModel->getFirstChild();
    model = newModel;
    leaves.count = 0;
    slider = nullptr;
    if (!model)
        return;
    oxCNodeIterator walk;
    walk.setRootNode(model);
    for (oxCNode* n = walk.findFirst(kLeafNames); n; n = walk.findNext()) {
        if (n->getNodeType() != OX_NODE_TYPE_SPINNER)
            continue;
        leaves.add(static_cast<oxCSpinner*>(n));
        shadowless(n);
    }
    slider = static_cast<oxCSlider*>(walk.findFirst(OX_NODE_TYPE_SLIDER));
    if (!slider)
        return;
    shadowless(slider);
    slideFrom = slider->getMinPos();
    slideTo = slider->getMaxPos();
}

void door::bindLoadedNodes(oxCNode* newModel) {
    const oxCVector3d from = slideFrom;
    const oxCVector3d to = slideTo;
    bindNodes(newModel);
    slideFrom = from;
    slideTo = to;
}

void door::open(commandObj* by) {
    if (open_)
        return;
    swing(by, true);
}

void door::close(commandObj* by) {
    if (!open_)
        return;
    swing(by, false);
}

// Opening runs each moving leaf from shut to open and the slider from its start to its end;
// closing runs them back. Only an opening turns the command centre's leaves about z.
void door::swing(commandObj* by, bool opening) {
    const int32_t byType = typeOf(by);
    for (int i = 0; i < leaves.count; ++i) {
        if (!leafMoves(i, leaves.count, byType))
            continue;
        oxCSpinner* leaf = leaves[i];
        if (opening && byType == kCommandCentre)
            leaf->setAxis(OX_AXIS_Z);
        const float wide = i == 0 ? openAngle : -openAngle;
        leaf->setMinAngle(opening ? closedAngle : wide);
        leaf->setMaxAngle(opening ? wide : closedAngle);
        playOnce(*leaf, duration);
    }
    if (slider) {
        slider->unpause();
        slider->setMinPos(opening ? slideFrom : slideTo);
        slider->setMaxPos(opening ? slideTo : slideFrom);
        playOnce(*slider, duration);
    }
    const int32_t sound = byType == kApc             ? (opening ? kApcOpenSound : kApcCloseSound)
                          : byType == kTransportHeli ? (opening ? kHeliOpenSound : kHeliCloseSound)
                                                     : (opening ? kOpenSound : kCloseSound);
    playSfxForObject(sound, by, true);
    open_ = opening ? 1 : 0;
}

void door::serialize(poCArchive& archive, bool loading) {
    bool isOpenNow = open_ != 0;
    archive.serialize(isOpenNow, loading);
    open_ = isOpenNow ? 1 : 0;
    archive.serialize(openAngle, loading);
    archive.serialize(closedAngle, loading);
    archive.serialize(duration, loading);
    archive.serialize(&slideFrom, sizeof(float), 3, loading);
    archive.serialize(&slideTo, sizeof(float), 3, loading);
}

void door::serializeAnimation(poCArchive& archive, bool loading) {
    // A model may have lost or gained leaves since the game was saved: every saved leaf is
    // read, and applied only where a leaf of that position exists.
    uint32_t count = loading ? 0 : uint32_t(leaves.count);
    archive.serialize(count, loading);
    if (loading && !archive.checkCount(count, 24, "door: leaves"))
        return;
    for (uint32_t i = 0; i < count && !archive.isFailed(); ++i) {
        oxCSpinner* leaf = i < uint32_t(leaves.count) ? leaves[int(i)] : nullptr;
        float phase = 0.0f, startTime = 0.0f, seconds = 0.0f, from = 0.0f, to = 0.0f;
        int32_t mode = 0;
        int32_t axis = 0;
        oxCVector3d pose;
        if (!loading) {
            phase = leaf->getPhase();
            startTime = leaf->getStartTime();
            mode = leaf->getMode();
            seconds = leaf->getDuration();
            from = leaf->getMinAngle();
            to = leaf->getMaxAngle();
            axis = int32_t(leaf->getAxis());
            pose = turnOf(leaf);
        }
        archive.serialize(phase, loading);
        archive.serialize(startTime, loading);
        archive.serialize(&mode, sizeof mode, 1, loading);
        archive.serialize(seconds, loading);
        archive.serialize(from, loading);
        archive.serialize(to, loading);
        // The axis the leaf turns about: the command centre's opening turns it from the model's.
        archive.serialize(axis, loading);
        // The leaf's turn as its last update left it: the holder's box until the next one.
        archive.serialize(pose, loading);
        if (!loading || archive.isFailed())
            continue;
        if (!isAnimatorMode(mode)) {
            archive.fail("door: leaf %u has animator mode %d", unsigned(i), int(mode));
            return;
        }
        if (axis < OX_AXIS_X || axis > OX_AXIS_Z) {
            archive.fail("door: leaf %u turns about axis %d", unsigned(i), int(axis));
            return;
        }
        if (!leaf)
            continue;
        // Setting a mode starts a run now: the saved start time goes in after it.
        leaf->setDuration(seconds);
        leaf->setMode(oxAnimatorMode(mode));
        leaf->setStartTime(startTime);
        leaf->setPhase(phase);
        leaf->setMinAngle(from);
        leaf->setMaxAngle(to);
        leaf->setAxis(oxAxis(axis));
        turn(leaf, pose);
    }
    uint32_t hasSlider = slider ? 1 : 0;
    archive.serialize(hasSlider, loading);
    if (loading && hasSlider > 1) {
        archive.fail("door: slider count %u is neither 0 nor 1", unsigned(hasSlider));
        return;
    }
    if (hasSlider == 0 || archive.isFailed())
        return;
    int32_t mode = slider && !loading ? int32_t(slider->getMode()) : 0;
    float seconds = slider && !loading ? slider->getDuration() : 0.0f;
    oxCVector3d maxPos = slider && !loading ? slider->getMaxPos() : oxCVector3d();
    oxCVector3d minPos = slider && !loading ? slider->getMinPos() : oxCVector3d();
    float phase = slider && !loading ? slider->getPhase() : 0.0f;
    float startTime = slider && !loading ? slider->getStartTime() : 0.0f;
    oxCVector3d pose = loading ? oxCVector3d() : placeOf(slider);
    archive.serialize(&mode, sizeof mode, 1, loading);
    archive.serialize(seconds, loading);
    archive.serialize(maxPos, loading);
    archive.serialize(minPos, loading);
    // Where the slide is in its run: without it a loaded slide would start again.
    archive.serialize(phase, loading);
    archive.serialize(startTime, loading);
    archive.serialize(pose, loading);
    if (!loading || archive.isFailed())
        return;
    if (!isAnimatorMode(mode)) {
        archive.fail("door: slider has animator mode %d", int(mode));
        return;
    }
    if (!slider)
        return;
    slider->setMaxPos(maxPos);
    slider->setMinPos(minPos);
    slider->setDuration(seconds);
    // Setting a mode starts a run now: the saved start time goes in after it.
    slider->setMode(oxAnimatorMode(mode));
    slider->setStartTime(startTime);
    slider->setPhase(phase);
    place(slider, pose);
}
