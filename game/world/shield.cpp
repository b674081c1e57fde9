// The energy shield of a command object: its model, the drain while up and the recharge while
// down, the switch, and the saved form.
#include "world/shield.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "world/comandob.h"

#include "oxanimator.h"
#include "oxcolour.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxvector.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<shield> shieldFactory("shield");

constexpr float kDisplayScale = 6.3f;

// Every node of the model, root first.
template <class F> void forEachNode(oxCNode* root, F&& f) {
    oxCNodeIterator walk;
    walk.setRootNode(root);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext())
        f(n);
}

} // namespace

// Starts with strength 0 and the full 180000 ms on the timer, and has no model until makeModel is
// called. The timer is the source of strength while recharging, so the two must be set together.
shield::shield(float s, float m, commandObj* owner) : size(s), maximum(m), object(owner) {
    rechargeTimer.start(kRechargeTime);
    recharging = 1;
}

shield::shield() = default;

shield::~shield() {
    releaseModel();
}

void shield::releaseModel() {
    if (!model)
        return;
    // A pooled copy must not keep naming the object or catching shots.
    forEachNode(model, [](oxCNode* n) {
        n->setData(0, 0);
        n->setCollisionTargetMask(0);
    });
    // Without an engine there is no pool to return the model to, so the pointer is just dropped.
    if (the3dEngine)
        the3dEngine->freeModel(model, 1);
    model = nullptr;
}

oxCNode* shield::getInnermostNode() const {
    oxCNode* n = model;
    // Stops early when the model has fewer levels and returns null, which the callers test for.
    for (int level = 0; level < 3 && n; ++level)
        n = n->getFirstChild();
    return n;
}

void shield::makeModel(oxCNode* node) {
    // Releasing first lets the method be called again for a new node without leaking the earlier
    // model.
    releaseModel();
    if (!node || !the3dEngine)
        return;
    model = the3dEngine->createModel(0.0f, 0.0f, 0.0f, kModelSlot, oxCColour(0, 0, 0, 255));
    if (!model)
        return;
    model->relink(node);
    model->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    // Word 0 of the object's node identifies the object; copying it to each model node makes a hit
    // on the shield lead to the same object.
    const uintptr_t link = node->getData(0);
    model->clearOption(OX_NODE_PICKABLE | OX_NODE_ALIGN_TO_GROUND | OX_NODE_ON_GROUND);
    model->setOption(OX_NODE_HIDDEN);
    forEachNode(model, [link](oxCNode* n) {
        n->setData(link, 0);
        n->setShadowMode(oxSHADOW_NONE);
        n->clearOption(OX_NODE_PICKABLE);
    });
    // The sentinel is replaced by the computed size, so a later call or a saved shield uses the
    // number: a radius of 2 gives 6.
    if (size == -1.0f)
        size = 3.0f * node->getCollisionBounds().radius;
    model->setScale(oxCVector3d(size, size, size), OX_TRANSFORM_SET);
    // Taken from the current state because the model may be made for a shield that is already up,
    // such as one just loaded.
    if (oxCNode* inner = getInnermostNode())
        inner->setCollisionTargetMask(active ? kTargetMask : 0);
    if (model->isAnimated())
        if (oxCAnimator* animator = model->getAnimator())
            animator->setMode(oxANIMATOR_LOOPFORWARD);
}

void shield::update() {
    if (model)
        model->setScale(oxCVector3d(kDisplayScale, kDisplayScale, kDisplayScale), OX_TRANSFORM_SET);
    if (recharging) {
        remaining = int32_t(rechargeTimer.getRemaining());
        if (model)
            model->setOption(OX_NODE_HIDDEN);
        // Worked out afresh from the timer instead of being added up. With a maximum of 200 and
        // 45000 ms remaining, strength is 135000 x 200 / 180000 = 150.
        if (!rechargeTimer.hasExpired())
            strength = float(kRechargeTime - remaining) * maximum / float(kRechargeTime);
        return;
    }
    if (model)
        model->clearOption(OX_NODE_HIDDEN);
    // A frame of 50 ms with a maximum of 200 takes off about 0.33, so a full shield lasts 30
    // seconds.
    strength -= float(gameClock.getFrameTime()) * maximum / float(kDrainTime);
    // removeShield deletes this shield, so it must remain the last thing the method does.
    if (strength < 0.0f && object)
        object->removeShield();
}

void shield::setActive(bool up) {
    oxCNode* inner = getInnermostNode();
    if (up) {
        active = 1;
        if (model)
            model->clearOption(OX_NODE_HIDDEN);
        if (inner)
            inner->setCollisionTargetMask(kTargetMask);
        // Strength is left as the recharge had it, so a shield raised early starts partly filled.
        recharging = 0;
        return;
    }
    active = 0;
    if (model)
        model->setOption(OX_NODE_HIDDEN);
    if (inner)
        inner->setCollisionTargetMask(0);
    // The timer is set to the time that the missing part needs. With 50 of 200 left this is 150 x
    // 180000 / 200 = 135000 ms, from which update() gets 50 again, so strength does not jump. A
    // maximum of 0 would divide by zero, hence the test.
    const float missing =
        maximum > 0.0f ? (maximum - strength) * float(kRechargeTime) / maximum : 0.0f;
    rechargeTimer.start(int64_t(missing));
    recharging = 1;
}

oxCVector3d shield::getPosition() {
    return model ? model->getPosition() : oxCVector3d(0.0f, 0.0f, 0.0f);
}

void shield::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    archive.serialize(size, loading);
    archive.serialize(strength, loading);
    archive.serialize(maximum, loading);
    archive.serialize(active, loading);
    archive.serialize(recharging, loading);
    archive.serialize(rechargeTimer, loading);
    archive.serialize(remaining, loading);
    // The model is not part of the record; makeModel has to supply one after loading.
    archive.serialize(object, loading);
    if (loading) {
        // Any nonzero byte from the archive is brought back to 1.
        active = active ? 1 : 0;
        recharging = recharging ? 1 : 0;
    }
}
