// The spy: its cloak and how others see it, its fight, and the infection of enemy buildings with
// the beam.
#include "units/combatrobot.h"

#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/building.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/objindex.h"

#include "oxanimator.h"
#include "oxnode.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<spy> spyFactory("spy");

// The beam and its stand-in line leave the spy this high.
constexpr float kBeamHeight = 0.5f;
// A target's maximum health x this many ms is the infection's time.
constexpr float kInfectMsPerHealth = 10.0f;

} // namespace

const commandObj::stateHandler spy::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&combatRobot::waitHandler), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&spy::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&combatRobot::walkHandler), GS_WALK},
    {static_cast<int (commandObj::*)()>(&combatRobot::fireHandler), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&combatRobot::attackHandler), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&combatRobot::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&combatRobot::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&combatRobot::awaitAllClearHandler), GS_AWAIT_ALL_CLEAR},
    {static_cast<int (commandObj::*)()>(&spy::infect), GS_INFECT},
};

spy::spy(const objpos& at, player* robotOwner) : combatRobot(kType, at, robotOwner, true) {
    if (cloakRecord) {
        // The cloak covers the type's visible range, or 0 without a catalogue entry.
        cloakRecord->radius = info ? info->visibleRange : 0.0f;
        cloakRecord->active = cloakRecord->selfCloak = cloakRecord->cloaked = true;
    }
    infectStart = 0;
    spyShownTime = 0;
    bindFireNode();
    // A new spy gets its beam by the same path as a loaded one.
    restoreAfterLoad();
    playSequence(sequences().idle, 0.0f, true);
}

spy::spy() {
    unitShape::reportDefaultUse();
}

spy::~spy() {
    if (dyn)
        return;
    freeBeam(beam);
}

const combatRobot::fightSequences& spy::sequences() const {
    // The spy has sequences for the standing stance alone; the kNone entries fill the others, so
    // its handlers index with standing directly.
    static const fightSequences s{
        1, 16, 18, {2, kNone, kNone}, {3, kNone, kNone}, {4, kNone, kNone}};
    return s;
}

const commandObj::stateHandler* spy::stateTable(int& count) const {
    count = kStateCount;
    return kStates;
}

void spy::restoreAfterLoad() {
    bindFireNode();
    // The test keeps a repeated call from making a second beam over the first.
    if (!beam)
        beam = makeBeam(kBeamModel);
}

void spy::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeMount(archive, loading);
    // The time passes through a 32-bit local, which fixes its saved size; the member is assigned
    // from it just after a successful load.
    int32_t shown = int32_t(spyShownTime);
    archive.serialize(infectStart, loading);
    archive.serialize(shown, loading);
    if (!loading || archive.isFailed())
        return;
    spyShownTime = shown;
    restoreAfterLoad();
}

// ---------------------------------------------------------------------------------------------
// The update's own steps

void spy::enterState(uint16_t next) {
    // GS_STAND and GS_INFECT are handled here in full without calling the base; other states go to
    // combatRobot.
    switch (next) {
    case GS_STAND:
        if (!unitShape::isAboard(*this))
            combat->resetAggression();
        unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
        lastIdleCheck = int32_t(gameClock.getTime());
        break;
    case GS_INFECT:
        // infect() measures its progress from this stamp, so entering the state anew starts the
        // infection from zero.
        infectStart = int32_t(gameClock.getTime());
        playSequence(sequences().idle, 0.0f, true);
        break;
    default:
        combatRobot::enterState(next);
        break;
    }
}

// The beam is hidden ahead of the state handlers and has to be aimed again by infect() in each
// update. Leaving GS_INFECT therefore needs no step of its own to remove it.
void spy::beforeStates() {
    if (beam)
        beam->setOption(OX_NODE_HIDDEN);
}

void spy::afterStates() {
    aiBoltOnManagerManager* boltOns = owner ? owner->getBoltOns() : nullptr;
    if (aiReconManager* recon = boltOns ? boltOns->getReconManager() : nullptr)
        recon->scanAround(this);
    updateVisibility();
}

// A triangle wave with a period of two seconds, between 0.3 and 1.0: 0 s gives 0.3, 0.5 s gives
// 0.65, 1 s gives 1.0 and 1.5 s gives 0.65 again.
float spy::pulseAlpha(float seconds) {
    const float t = std::fmod(seconds, 2.0f);
    const float s = t <= 1.0f ? t : 2.0f - t;
    return 0.3f + 0.7f * s;
}

void spy::updateVisibility() {
    const bool hidden = isSpyHidden();
    const player* local = getLocalPlayer();
    // A spy owned by player number 0 counts as the owner's view on every machine, so its cloak
    // does not hide it from anyone. The pulse below asks for the local owner and does not follow
    // this exception.
    const bool ownersView = owner && (owner == local || owner->getPlayerNumber() == 0);
    if (hidden && !ownersView) {
        hide();
        return;
    }
    // Tested after the cloak, so a spy aboard a carrier is hidden even from its owner.
    if (unitShape::isAboard(*this)) {
        hide();
        return;
    }
    show();
    // The pulse runs on the animator's time, not the game clock, and changes nothing but the drawn
    // alpha.
    if (hidden && owner == local)
        nodeUtil::setTreeAlpha(getNode(), false, pulseAlpha(oxCAnimator::getTime()));
}

// ---------------------------------------------------------------------------------------------
// The state handlers and the orders

int spy::stand() {
    const fightSequences& s = sequences();
    const int32_t seq = currentSequence;
    if (seq == s.idle) {
        if (!unitShape::isAboard(*this) && idleCountdown.hasExpired()) {
            playSequence(kFidget, 0.0f, false);
            setSequenceDuration(kFidgetSeconds);
        }
    } else if (seq == kFidget || seq == s.lower[standing]) {
        if (isSequenceFinished())
            playSequence(s.idle, 0.0f, true);
    } else if (seq == s.fire[standing]) {
        if (isSequenceFinished())
            playSequence(s.lower[standing], 0.0f, false);
    } else {
        playSequence(s.idle, 0.0f, true);
    }
    // seq is the sequence the call began with, so a fidget started a few lines above does not stop
    // this search, while a spy that began the call fidgeting or lowering its weapon waits.
    if (state == GS_STAND && seq == s.idle && combat->acquireTarget())
        setState(GS_ATTACK, __FILE__, __LINE__);
    return 0;
}

// Just ORDER_INFECT is handled here: it sends the spy towards the target, and onPathEnd() starts
// the infection on arrival. Other orders go to sob.
int spy::executeOrder() {
    if (!orders.head || orders.head->packet.type != ORDER_INFECT)
        return sob::executeOrder();
    commandObj* target = unitShape::liveObject(orders.head->packet.getInt(0));
    if (!target)
        return 0;
    objpos destination = target->updatePosition();
    // A building needs a free place beside it to walk to; with none, or when the object is not
    // really a building, no path is started. For other targets the destination is adjusted by
    // recalculateMoveXYZ.
    if (unitShape::isBuildingOrFlag(target->objType)) {
        auto* b = dynamic_cast<building*>(target);
        if (!b || !b->findRepairSpaceAroundBuilding(this, destination))
            return 0;
    } else {
        sob::recalculateMoveXYZ(this, destination, target, 0);
    }
    startPathTo(destination, false);
    return 0;
}

bool spy::onPathEnd() {
    if (orders.head && orders.head->packet.type == ORDER_INFECT) {
        // Switching state here, with the order still at the head, lets infect() read its target
        // from that order.
        setState(GS_INFECT, __FILE__, __LINE__);
        return true;
    }
    return sob::onPathEnd();
}

int spy::infect() {
    commandObj* target =
        orders.head ? unitShape::liveObject(orders.head->packet.getInt(0)) : nullptr;
    // The target is looked up afresh in each call, so one destroyed during the infection ends the
    // order and returns the spy to GS_STAND.
    if (!target) {
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    playSequence(sequences().fire[standing], 0.0f, false);
    showBeam(target);
    // A maximum health of 600 needs 6000 ms. Maximum health is used, so damage to the target does
    // not shorten the time.
    const float needed = target->maxHealth * kInfectMsPerHealth;
    // The times are subtracted as integers before the conversion to float, which keeps the
    // difference exact when the clock values are large.
    if (float(int32_t(gameClock.getTime()) - infectStart) > needed) {
        // A target that is not a building takes the same time and ends the order, but nothing is
        // infected.
        if (auto* infected = dynamic_cast<building*>(target))
            infected->infect(kVirusSeconds);
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
    }
    return 0;
}

void spy::showBeam(commandObj* target) {
    const objpos& centre = target->getGlobalCentre();
    const oxCVector3d to(centre.x, centre.y, centre.z);
    oxCNode* body = getNode();
    oxCVector3d from = body ? body->getPosition() : oxCVector3d(position.x, position.y, position.z);
    from.y += kBeamHeight;
    // Turned in each call, so the spy keeps facing a target that moves.
    setHeading(direction::headingBetweenVectors(from, to), true);
    // Without a beam model a plain line stands in, its far end raised by the same height as its
    // start.
    if (beam)
        aimBeam(beam, from, to);
    else
        drawBeamLine(from, oxCVector3d(to.x, to.y + kBeamHeight, to.z),
                     oxCColour(0, 255, 255, 255));
}
