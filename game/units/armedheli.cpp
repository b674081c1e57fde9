// The armed helicopters' shared shape.
#include "units/armedheli.h"

#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/robot.h"
#include "world/turret.h"

#include "oxanimator.h"
#include "oxnode.h"

#include "oxlockstep.h"

namespace {

// Gives the helicopter classes their common guns, rotors, update order and firing sound, while
// each class brings its own state table to updateWith. Construction has two steps: the constructor
// makes the parts, then the class calls finishConstruction to bind and enter them. The sound steps
// all depend on firingSamples and do nothing while it is null, so a silent class can share the
// same update.
constexpr float kRotorSeconds = 0.0333f;
// Guns A, B, C, D, as the node search compares them: lower case.
constexpr const char* kGunNodes[armedHeli::kMaxGuns] = {"d_firenodea*", "d_firenodeb*",
                                                        "d_firenodec*", "d_firenoded*"};

} // namespace

armedHeli::armedHeli(int32_t type, const objpos& at, player* unitOwner, int count, bool rotors)
    : heli(type, at, unitOwner) {
    unitShape::applyGradient(*this);
    if (rotors) {
        rotorA = new rotor3D();
        rotorB = new rotor3D();
    }
    // The array holds four guns, so a count of 6 is cut to 4.
    gunCount = count < kMaxGuns ? count : kMaxGuns;
    for (int i = 0; i < gunCount; ++i)
        guns[i] = new gun(getNode() ? nodeUtil::findNodeOrNull(getNode(), kGunNodes[i]) : nullptr);
}

armedHeli::armedHeli() = default;

armedHeli::~armedHeli() {
    if (dyn)
        return;
    // The sample slots are shared by the class and outlive this unit, so its own sounds have to be
    // stopped here.
    if (firingSamples)
        loop.stopAll(*firingSamples);
    for (gun*& g : guns) {
        delete g;
        g = nullptr;
    }
    deleteRotors();
}

// Must be called from the derived constructor's body: bindModelNodes is virtual, and from
// armedHeli's own constructor the call would not reach the derived override. Entering the world
// comes last, when the unit is complete.
void armedHeli::finishConstruction(const objpos& at) {
    bindModelNodes(false);
    setPositionFrom(at);
    homeBaseType = kAirHanger;
    unitShape::attachOwnCombat(*this);
    unitShape::enterWorld(*this);
}

void armedHeli::serializeGuns(poCArchive& archive, bool loading, int count) {
    // The count comes from the caller and is not in the archive, so saving and loading must pass
    // the same number.
    gunCount = count < kMaxGuns ? count : kMaxGuns;
    for (int i = 0; i < gunCount; ++i)
        buildingFrame::serializeOwned(archive, guns[i], loading);
}

void armedHeli::bindGuns() {
    oxCNode* unitNode = getNode();
    for (int i = 0; i < gunCount; ++i)
        if (guns[i])
            guns[i]->setNode(unitNode ? nodeUtil::findNodeOrNull(unitNode, kGunNodes[i]) : nullptr);
}

// Only setModel needs a rotor object; the shadows and the spin are set on whichever of the two
// nodes the model has.
void armedHeli::bindRotors(const char* first, const char* second) {
    oxCNode* unitNode = getNode();
    oxCNode* a = unitNode ? nodeUtil::findNodeOrNull(unitNode, first) : nullptr;
    oxCNode* b = unitNode ? nodeUtil::findNodeOrNull(unitNode, second) : nullptr;
    if (rotorA)
        rotorA->setModel(a);
    if (rotorB)
        rotorB->setModel(b);
    if (a && a->getFirstChild())
        a->getFirstChild()->setShadowMode(oxShadowMode(1));
    if (b) {
        b->setShadowMode(oxShadowMode(0));
        if (b->getFirstChild())
            b->getFirstChild()->setShadowMode(oxShadowMode(0));
    }
    for (oxCNode* r : {a, b})
        if (oxCAnimator* animator = r ? r->getAnimator() : nullptr) {
            animator->setDuration(kRotorSeconds);
            animator->setMode(oxANIMATOR_LOOPFORWARD);
        }
}

void armedHeli::resetLoop() {
    loop.slot = 0;
    // The turn is shared with the class's other units, so it is left alone while it is still
    // within 0 to 2.
    if (firingSamples && firingSamples->next > 2)
        firingSamples->next = 0;
    loop.countdown = firingLoop::kRefreshUpdates;
    for (uint32_t& instance : loop.instances)
        instance = 0;
}

void armedHeli::enterState(uint16_t newState) {
    if (newState != GS_STAND)
        return;
    combat->resetAggression();
    unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
}

int armedHeli::updateWith(const stateHandler* table, int count) {
    game_object::update();
    takeOverState([this](uint16_t s) { enterState(s); });
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(table, count);
    if (rotorA)
        rotorA->update();
    updateAltitude();
    combat->extraHook12();
    afterStates();
    // Refreshed after the handler, the altitude step and afterStates, so the sound is placed where
    // this update leaves the unit.
    if (firingSamples)
        loop.keep(*firingSamples, unitShape::soundPlace(*this));
    return vehicle::showTargetMarker();
}

objpos armedHeli::gunPosition(int index) {
    // The unit's own place stands as the answer for an index out of range, a missing gun or a gun
    // without a node.
    objpos from = position;
    if (index >= 0 && index < gunCount && guns[index] && guns[index]->getNode())
        guns[index]->getPosition(from);
    return from;
}

void armedHeli::attackWithoutTarget() {
    if (!path) {
        tryBoard();
        setState(GS_STAND, __FILE__, __LINE__);
        return;
    }
    chasingTarget = false;
    setState(path->isReady() ? GS_DRIVE : GS_WAIT_FOR_PATH, __FILE__, __LINE__);
}

void armedHeli::pursueFromStand() {
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
}

void armedHeli::stopLoop() {
    if (firingSamples)
        loop.stop(*firingSamples);
}

void armedHeli::startLoop() {
    if (firingSamples)
        loop.start(*firingSamples, unitShape::soundPlace(*this));
}

// This and the steps below stop the loop on each run of their state, not just on entry, so the
// firing sound ends whichever way the unit left its attack.
int armedHeli::quietTurn() {
    stopLoop();
    return turnTowardsPath();
}

int armedHeli::quietWaitForPath() {
    stopLoop();
    return wait_for_path();
}

int armedHeli::quietDrive() {
    stopLoop();
    return heliDrive();
}

int armedHeli::quietReload() {
    stopLoop();
    return reloadStep();
}

int armedHeli::quietTakeOff() {
    stopLoop();
    return takeOffOrLand();
}

int armedHeli::quietDie() {
    stopLoop();
    return markDead();
}
