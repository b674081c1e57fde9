// The hand-weapon robots' shared fight, and the laser robot that fights exactly so.
#include "units/combatrobot.h"

#include "buildings/alife.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/shot.h"
#include "world/turret.h"

#include "oxmorph.h"
#include "oxnode.h"
#include "oxpath.h"
#include "oxrendercontext.h"

#include "oxlockstep.h"

namespace {
// A static object, so the class is registered under this name during start-up, before a saved game
// can ask for it.
poNDynCreate::factory<laser> laserFactory("laser");
} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the body

combatRobot::combatRobot(int32_t type, const objpos& at, player* robotOwner, bool withMount)
    : robot(type, at, robotOwner) {
    unitShape::applyGradient(*this);
    // The mount starts without a node. The fire node depends on virtual functions, which would not
    // yet reach the derived class here, so the derived constructor calls bindFireNode itself.
    if (withMount)
        mount = new gun(nullptr);
    setPositionFrom(at);
    unitShape::attachOwnCombat(*this);
    unitShape::enterWorld(*this);
}

combatRobot::combatRobot() = default;

combatRobot::~combatRobot() {
    if (dyn)
        return;
    delete mount;
    mount = nullptr;
}

const char* combatRobot::fireNodePattern() const {
    return variant ? "firecrouch*" : "firestraight*";
}

// The pattern follows the stance, so the stance must be settled first: drawn by the robot part in
// a new robot, read from the archive in a loaded one. Without a mount nothing happens.
void combatRobot::bindFireNode() {
    if (mount)
        mount->setNode(nodeUtil::findNode(fireNodePattern(), getNode()));
}

bool combatRobot::isFiringSequence(int32_t sequence) const {
    const fightSequences& s = sequences();
    // kNone marks a stance the class lacks and must not match a current sequence of -1. With the
    // laser's 3, 12 and kNone, 12 is a firing sequence and -1 is not.
    for (int32_t fire : s.fire)
        if (fire != kNone && fire == sequence)
            return true;
    return false;
}

void combatRobot::markSequenceFinished() {
    oxCNode* body = getNode();
    // The node type is tested first because the static cast checks nothing itself.
    if (body && body->getNodeType() == OX_NODE_TYPE_MORPH)
        static_cast<oxCMorph*>(body)->setMode(oxANIMATOR_FINISHED);
}

oxCNode* combatRobot::makeBeam(int key) {
    oxCNode* beam = the3dEngine
                        ? the3dEngine->createModel(0.0f, 0.0f, 0.0f, key, oxCColour(0, 0, 0, 255))
                        : nullptr;
    if (beam)
        beam->setOption(OX_NODE_HIDDEN);
    return beam;
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void combatRobot::freeBeam(oxCNode*& beam) {
    if (beam && the3dEngine)
        the3dEngine->freeModel(beam, 0);
    beam = nullptr;
}

// The beam must not be null. Translation and rotation are set, not added, so it can be called
// again each time an end moves.
void combatRobot::aimBeam(oxCNode* beam, const oxCVector3d& from, const oxCVector3d& to) {
    oxCVector3d toward(to.x - from.x, to.y - from.y, to.z - from.z);
    const float length = toward.length();
    // With both points equal there is no direction, and the test avoids a division by zero.
    if (length > 0.0f)
        toward = toward * (1.0f / length);
    float pitch = 0.0f, heading = 0.0f;
    toward.toAngles(pitch, heading);
    beam->clearOption(OX_NODE_HIDDEN);
    beam->clearOption(OX_NODE_ON_GROUND);
    beam->setTranslation(from, OX_TRANSFORM_SET);
    beam->setRotation(oxCVector3d(pitch, heading, 0.0f), OX_TRANSFORM_SET);
}

void combatRobot::drawBeamLine(const oxCVector3d& from, const oxCVector3d& to,
                               const oxCColour& colour) {
    if (!the3dEngine || !the3dEngine->context)
        return;
    oxCVertex a, b;
    a.setCoords(from);
    b.setCoords(to);
    a.setColour(colour, true);
    b.setColour(colour, true);
    the3dEngine->context->drawLine3d(a, b);
}

void combatRobot::serializeMount(poCArchive& archive, bool loading) {
    buildingFrame::serializeOwned(archive, mount, loading);
}

objpos combatRobot::muzzle() {
    objpos at;
    if (mount)
        mount->getPosition(at);
    return at;
}

// ---------------------------------------------------------------------------------------------
// Orders, the update and the entry actions

int combatRobot::executeOrder() {
    return sob::executeOrder();
}

void combatRobot::enterState(uint16_t next) {
    const fightSequences& s = sequences();
    // A robot without a route has no path node, so the walk and attack entries test it.
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    switch (next) {
    case GS_WAIT_FOR_PATH:
    case GS_AWAIT_ALL_CLEAR:
        playSequence(s.idle, 0.0f, true);
        break;
    // No idle sequence is started here: the weapon may still be raised, and standHandler brings it
    // down step by step through finishWeaponMovement.
    case GS_STAND:
        if (!unitShape::isAboard(*this))
            combat->resetAggression();
        unitShape::restartIdleCountdown(idleTimer, 50.0f, 10.0f);
        unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
        lastIdleCheck = int32_t(gameClock.getTime());
        break;
    case GS_WALK:
        playSequence(s.walk, 0.0f, true);
        // The path node carries the robot along.
        if (pathNode) {
            pathNode->unpause();
            pathNode->setFlag(OX_PATH_ORIENT);
        }
        break;
    case GS_ATTACK:
        raiseWeapon();
        if (pathNode) {
            // The robot stops on its route to fight. With the orient flag left on, the path could
            // turn the body against the aim that attackHandler sets. GS_WALK undoes both.
            pathNode->pause();
            pathNode->clearFlag(OX_PATH_ORIENT);
        }
        break;
    case GS_DYING:
        playSequence(s.dying, 0.0f, false);
        break;
    default:
        break;
    }
}

void combatRobot::raiseWeapon() {
    const stance st = currentStance();
    // fireOnce goes back to GS_ATTACK after every shot. While the firing sequence is still the
    // current one, the weapon is up already and must not be raised again.
    if (!playing(sequences().fire[st]))
        playSequence(sequences().raise[st], 0.0f, false);
}

// One update takes over a new state through enterState, lets the class prepare, runs the handler
// of the state from the class's table, and then does the follow-up steps. keepLoop comes last,
// after the handlers have had their chance to call stopLoop.
int combatRobot::update() {
    game_object::update();
    takeOverState([this](uint16_t next) { enterState(next); });
    if (extraQuery1())
        flags |= kKeptFlag;
    beforeStates();
    int count = 0;
    const stateHandler* table = stateTable(count);
    runStateHandler(table, count);
    combat->extraHook12();
    afterStates();
    leaveBlockedCell();
    keepLoop();
    return robot::showTargetMarker();
}

// ---------------------------------------------------------------------------------------------
// The state handlers

int combatRobot::waitHandler() {
    stopLoop();
    return unitShape::waitForPath(*this, unitShape::routeFollower::robot, noPathTrace());
}

int combatRobot::standHandler() {
    stopLoop();
    // Sequences 0 and 1 count as being at rest. With any other one the weapon movement is finished
    // first, and no target is taken until then.
    if (currentSequence != 0 && currentSequence != 1) {
        finishWeaponMovement();
    } else if (combat->acquireTarget()) {
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else {
        standIdle();
    }
    // Pursuit is left to a robot that is still standing, not to one that has just gone over to the
    // attack.
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

// Brings the body to rest over several updates: firing, then lowering, then idle, each waiting for
// the one before to end. For a standing laser that is 3, 4, 1. Any other sequence, such as the
// walk (16) or an unfinished raise (2), gives way to idle at once.
void combatRobot::finishWeaponMovement() {
    const fightSequences& s = sequences();
    const int32_t lowering = s.lower[currentStance()];
    bool lowering_now = false;
    // Looks through the lowering of every stance, not just the current one, so a lowering begun in
    // another stance is also played to its end.
    for (int32_t l : s.lower)
        lowering_now = lowering_now || playing(l);
    if (isFiringSequence(currentSequence)) {
        if (isSequenceFinished())
            playSequence(lowering, 0.0f, false);
    } else if (lowering_now) {
        if (isSequenceFinished())
            playSequence(s.idle, 0.0f, true);
    } else {
        playSequence(s.idle, 0.0f, true);
    }
}

void combatRobot::standIdle() {
    if (!unitShape::isAboard(*this) && currentSequence == 0 && isSequenceFinished())
        playSequence(sequences().idle, 0.0f, true);
}

int combatRobot::attackHandler() {
    // The state is kept, so the attack goes on from here once the stun is over.
    if (getStun()) {
        stopLoop();
        return 0;
    }
    objpos aim;
    if (!combat->chooseTarget(aim)) {
        // A robot with a route resumes it and keeps out of GS_STAND. Only one without a route
        // tries to board, stands and lowers its weapon.
        if (!backOnRoute()) {
            tryBoard();
            setState(GS_STAND, __FILE__, __LINE__);
            // Entering GS_STAND starts no sequence of its own, so this lowering plays on and
            // finishWeaponMovement sees it through to idle.
            lowerAfterFight();
        }
        return 0;
    }
    float heading = 0.0f;
    // Out of line, the test supplies the heading to turn to, and the robot tries again next
    // update. Closing a quarter of the angle each time, a robot 40 degrees off needs eight turns
    // to come within 5.
    if (!combat->checkLineOfFire(aim, &heading, kAimTolerance)) {
        setHeading(heading, smoothTurn());
        return 0;
    }
    if (sequenceAllowsAttack())
        onTargetInLine(aim);
    return 0;
}

// True tells attackHandler that the state has been set already. A route that is still being worked
// out leads to GS_WAIT_FOR_PATH instead of GS_WALK.
bool combatRobot::backOnRoute() {
    if (!path)
        return false;
    chasingTarget = false;
    setState(path->isReady() ? GS_WALK : GS_WAIT_FOR_PATH, __FILE__, __LINE__);
    return true;
}

bool combatRobot::sequenceAllowsAttack() {
    // A raise must play to its end before the attack goes on, while a firing sequence from the
    // last shot holds nothing up.
    return isSequenceFinished() || isFiringSequence(currentSequence);
}

void combatRobot::onTargetInLine(const objpos& aim) {
    // Until the weapon is reloaded the robot stays in GS_ATTACK and comes back here on later
    // updates, still following its target.
    if (combat->startReload(combat->getWeaponMount(0), 0)) {
        // The aim is stored because the shot is fired from another state, where fireOnce reads it
        // back as the guard record.
        combat->setGuardPointFrom(aim);
        setState(GS_FIRE, __FILE__, __LINE__);
    }
}

void combatRobot::lowerAfterFight() {
    playSequence(sequences().lower[currentStance()], 0.0f, false);
}

int combatRobot::fireHandler() {
    if (sequenceAllowsFire())
        fireOnce();
    return 0;
}

bool combatRobot::sequenceAllowsFire() {
    return isSequenceFinished() || isFiringSequence(currentSequence);
}

void combatRobot::fireOnce() {
    playSequence(sequences().fire[currentStance()], 0.0f, false);
    const objpos* aim = combat->getGuardRecord();
    const objpos target = aim ? *aim : objpos();
    fireShot(this, muzzle(), target, shotDirectionNode(), 0);
    // Back to the attack for the next shot. The firing sequence started above keeps raiseWeapon
    // from raising the weapon again.
    setState(GS_ATTACK, __FILE__, __LINE__);
    combat->releaseTargets();
}

// Hunts a creature over several updates: raise the weapon, turn until in line, wait for the raise
// to end, fire and stand. The creature is looked up afresh each time, so one that dies or leaves
// ends the hunt at any step.
int combatRobot::huntHandler() {
    stopLoop();
    const objpos here = updatePosition();
    const qALife* nearest = findNearestCreature(here, kAnyCreature, true);
    const objpos* creature = nearest ? &nearest->position : nullptr;
    // Both sides are squared, so the reach is 6 units on the ground, and a creature at exactly 6
    // is already too far.
    if (!creature || here.distanceSquaredXZ(*creature) >= kHuntReachSquared) {
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    const fightSequences& s = sequences();
    if (currentSequence == 0 || currentSequence == 1) {
        // The hunt uses the standing sequences even for a robot that crouches in a normal fight.
        // Once the raise plays, the test above no longer holds and later updates go on to the
        // aiming.
        playSequence(s.raise[standing], 0.0f, false);
        return 0;
    }
    float heading = 0.0f;
    if (!combat->checkLineOfFire(*creature, &heading, kAimTolerance)) {
        setHeading(heading, true);
        return 0;
    }
    if (isSequenceFinished()) {
        playSequence(s.fire[standing], 0.0f, false);
        fireShot(this, muzzle(), *creature, nullptr, 0);
        // The weapon is still up here. standHandler lowers it before it looks for a new target.
        setState(GS_STAND, __FILE__, __LINE__);
    }
    return 0;
}

int combatRobot::walkHandler() {
    stopLoop();
    return walkAlongPath();
}

int combatRobot::dieHandler() {
    stopLoop();
    return markDead();
}

int combatRobot::dyingHandler() {
    stopLoop();
    // Entry into GS_DYING has started the dying sequence, so the handler only has to wait for its
    // end.
    dieWhenSequenceEnds();
    return 0;
}

int combatRobot::awaitAllClearHandler() {
    stopLoop();
    return advanceOrderChain();
}

// ---------------------------------------------------------------------------------------------
// The laser robot

const commandObj::stateHandler laser::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&combatRobot::waitHandler), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&combatRobot::standHandler), GS_STAND},
    {static_cast<int (commandObj::*)()>(&combatRobot::walkHandler), GS_WALK},
    {static_cast<int (commandObj::*)()>(&combatRobot::fireHandler), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&combatRobot::attackHandler), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&combatRobot::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&combatRobot::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&combatRobot::huntHandler), kIdleTimerState},
    {static_cast<int (commandObj::*)()>(&combatRobot::awaitAllClearHandler), GS_AWAIT_ALL_CLEAR},
};

laser::laser(const objpos& at, player* robotOwner) : combatRobot(kType, at, robotOwner, true) {
    // Done here and not in the base constructor, because sequences() has no version to call until
    // the laser part is being constructed.
    bindFireNode();
    playSequence(sequences().idle, 0.0f, true);
}

laser::laser() {
    unitShape::reportDefaultUse();
}

const combatRobot::fightSequences& laser::sequences() const {
    // Idle, walk and dying come first, then raise, fire and lower for standing, crouched and
    // prone. A crouched laser thus runs 11, 12, 13. The idle number has to be 0 or 1, since
    // standHandler and huntHandler take only these as being at rest.
    static const fightSequences s{1, 16, 18, {2, 11, kNone}, {3, 12, kNone}, {4, 13, kNone}};
    return s;
}

const commandObj::stateHandler* laser::stateTable(int& count) const {
    count = kStateCount;
    return kStates;
}

void laser::restoreAfterLoad() {
    bindFireNode();
}

void laser::serialize(poCArchive& archive, bool loading) {
    // Calls the robot's part directly, since combatRobot adds no serialize of its own and its
    // mount is handled below.
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeMount(archive, loading);
    // The mount and the stance must both be loaded before the fire node can be bound. After a
    // failed read nothing is bound.
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}
