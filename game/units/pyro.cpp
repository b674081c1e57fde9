// The pyro robot: a flame in place of shots. It burns its target every tick the line of fire
// holds (no reload), or sets fire to the ground and objects around a position it attacks; the
// flame model shows only in those ticks. Its flame sound is a firing loop.
#include "units/combatrobot.h"

#include "buildings/nodeutil.h"
#include "buildings/objburn.h"
#include "buildings/terrfeat.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/shot.h"

#include "oxnode.h"
#include "oxscene.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<pyro> pyroFactory("pyro");

// The highest object type whose unit class alters the flame's damage in flameHeat. Higher types
// take the damage without that factor.
constexpr int32_t kLastUnit = 31;
// What each weapon upgrade level adds to the damage.
constexpr float kUpgradeStep = 0.15f;

} // namespace

loopSamples pyro::samples = {{"..\\sfx\\Generic\\wav\\PYRO_01.wav",
                              "..\\sfx\\Generic\\wav\\PYRO_02.wav",
                              "..\\sfx\\Generic\\wav\\PYRO_03.wav"},
                             {"pyro_01.WAV", "pyro_02.WAV", "pyro_03.WAV"}};

// There is no row for kIdleTimerState here. The number of rows must agree with kStateCount, as the
// array is sized by it and stateTable reports it.
const commandObj::stateHandler pyro::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&combatRobot::waitHandler), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&pyro::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&combatRobot::walkHandler), GS_WALK},
    // The flame burns from the attack: a pyro in GS_FIRE does nothing.
    {static_cast<int (commandObj::*)()>(&pyro::fireNothing), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&pyro::flameAttack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&combatRobot::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&combatRobot::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&combatRobot::awaitAllClearHandler), GS_AWAIT_ALL_CLEAR},
};

pyro::pyro(const objpos& at, player* robotOwner) : combatRobot(kType, at, robotOwner, false) {
    restoreAfterLoad();
    playSequence(sequences().idle, 0.0f, true);
}

pyro::pyro() {
    unitShape::reportDefaultUse();
}

// The two nodes are released in different ways: the flame came from the engine's createModel and
// goes back through freeModel, while the target node was made directly and has to be unlinked from
// the scene before it is deleted.
pyro::~pyro() {
    if (dyn)
        return;
    if (flame && the3dEngine)
        the3dEngine->freeModel(flame, 0);
    flame = nullptr;
    if (flameTarget) {
        flameTarget->unlink();
        delete flameTarget;
        flameTarget = nullptr;
    }
    loop.stopAll(samples);
}

const combatRobot::fightSequences& pyro::sequences() const {
    static const fightSequences s{0, 9, 11, {1, 4, kNone}, {2, 5, kNone}, {3, 6, kNone}};
    return s;
}

const commandObj::stateHandler* pyro::stateTable(int& count) const {
    count = kStateCount;
    return kStates;
}

// Serves both a new robot and a loaded one. The null checks make each node only once, so a
// repeated call keeps the existing nodes and just resets the loop. The target node comes first
// because the flame is pointed at it.
void pyro::restoreAfterLoad() {
    oxCScene* scene = the3dEngine ? the3dEngine->scene : nullptr;
    if (!flameTarget && scene && getNode()) {
        oxCName name;
        // The flame finds its target by name, so two pyros must not have target nodes of the same
        // name, or one flame could point at the other's aim.
        scene->makeUniqueName(OX_TRANSLATE_NODE, getNode()->getName(), name);
        flameTarget = oxCNode::createNode(OX_NODE_TYPE_DUMMY);
        if (flameTarget) {
            flameTarget->rename(name);
            scene->addChild(flameTarget);
        }
    }
    // A flame that cannot be made, or without a target node to point at, stays unseen.
    if (!flame && flameTarget && the3dEngine) {
        flame = the3dEngine->createModel(0.0f, 0.0f, 0.0f, kFlameModel, oxCColour(0, 0, 0, 255));
        if (flame) {
            flame->setTarget(flameTarget->getName());
            flame->clearOption(OX_NODE_ON_GROUND);
            flame->setOption(OX_NODE_HIDDEN);
        }
    }
    loop = firingLoop();
    if (samples.next > 2)
        samples.next = 0;
}

// The flame and its target node are not saved; they are built again once the base has loaded
// without failure.
void pyro::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (loading && !archive.isFailed()) {
        restoreAfterLoad();
        samples.clearSlots();
    }
}

void pyro::stopLoop() {
    loop.stop(samples);
}

void pyro::keepLoop() {
    loop.keep(samples, unitShape::soundPlace(*this));
}

void pyro::stun(int duration) {
    stopLoop();
    combatRobot::stun(duration);
}

// Putting the flame out ahead of the state handlers spares each of them from doing it. A
// flameAttack that burns shows it again in the same tick.
void pyro::beforeStates() {
    hideFlame();
}

void pyro::hideFlame() {
    if (flame)
        flame->setOption(OX_NODE_HIDDEN);
}

void pyro::raiseWeapon() {
    playSequence(sequences().raise[currentStance()], 0.0f, false);
}

// Works down from the fight by the sequence now playing: a firing sequence changes to the lowering
// one of the same stance, a lowering one runs to its end, and whatever else is playing goes to
// idle. Targets are looked for only in idle, so a pyro that has just stopped burning finishes
// lowering first.
int pyro::stand() {
    stopLoop();
    const fightSequences& s = sequences();
    const int32_t seq = currentSequence;
    if (seq == s.idle) {
        if (combat->acquireTarget())
            setState(GS_ATTACK, __FILE__, __LINE__);
    } else if (seq == s.fire[standing]) {
        playSequence(s.lower[standing], 0.0f, false);
    } else if (seq == s.fire[crouched]) {
        playSequence(s.lower[crouched], 0.0f, false);
    } else if (seq != s.lower[standing] && seq != s.lower[crouched]) {
        playSequence(s.idle, 0.0f, true);
    } else if (isSequenceFinished()) {
        playSequence(s.idle, 0.0f, true);
    }
    // The state is tested again because a target acquired above has already moved the robot to
    // GS_ATTACK, and it must not set off in pursuit then.
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

int pyro::flameAttack() {
    if (getStun()) {
        stopLoop();
        return 0;
    }
    objpos aim;
    commandObj* target = combat->chooseTarget(aim);
    if (!target) {
        // If backOnRoute takes over, the attack is left as it is. Otherwise the attack ends here
        // and the robot returns to standing.
        if (!backOnRoute()) {
            combat->stopAttack();
            tryBoard();
            setState(GS_STAND, __FILE__, __LINE__);
            hideFlame();
            lowerAfterFight();
        }
        return 0;
    }
    float heading = 0.0f;
    // A target out of line costs this tick: the robot turns to the heading the check worked out,
    // and burns only once a later check succeeds.
    if (!combat->checkLineOfFire(aim, &heading, kAimTolerance)) {
        setHeading(heading, true);
        return 0;
    }
    const fightSequences& s = sequences();
    // Read before playSequence below, which would replace the sequence the answer belongs to.
    const bool finished = isSequenceFinished();
    // A raising sequence has to finish before the flame may burn, while a firing sequence lets it
    // burn at any point. With any other sequence, such as idle, nothing burns in this tick.
    const bool goesOn =
        (currentSequence == s.raise[crouched] && finished) || currentSequence == s.fire[crouched] ||
        (currentSequence == s.raise[standing] && finished) || currentSequence == s.fire[standing];
    if (!goesOn)
        return 0;
    if (currentSequence == s.raise[standing])
        playSequence(s.fire[standing], 0.0f, true);
    else if (currentSequence == s.raise[crouched])
        playSequence(s.fire[crouched], 0.0f, true);
    if (!loop.isPlaying())
        loop.start(samples, unitShape::soundPlace(*this));
    showFlame(aim);
    burn(target, aim);
    return 0;
}

// The flame is moved to the fire node and its target node to the aim, which gives it its
// direction. If the fire node is not found, the flame shows where it last was.
void pyro::showFlame(const objpos& aim) {
    if (!flame)
        return;
    flame->clearOption(OX_NODE_HIDDEN);
    if (oxCNode* fireNode = nodeUtil::findNode(fireNodePattern(), getNode())) {
        const oxCVector3d& p = fireNode->getPosition();
        flame->setTranslation(p, OX_TRANSFORM_SET);
    }
    if (flameTarget)
        flameTarget->setTranslation(oxCVector3d(aim.x, aim.y, aim.z), OX_TRANSFORM_SET);
}

// A target equal to the robot itself stands for a position. That case has to return early, or the
// pyro would set itself on fire and report an attack on itself.
void pyro::burn(commandObj* target, const objpos& aim) {
    // The combat component names its owner when it engages a position.
    if (target == this) {
        CTerrFeat::igniteInRadius(aim, kGroundFireRadius);
        igniteArea(handleRecord.handle, aim, kGroundFireRadius);
        return;
    }
    // Taken before setOnFire, which may start the fire. The pyro is recorded as igniter only of a
    // fire that was not burning before, so a fire already lit keeps the igniter it had.
    const bool wasBurning = target->burn && target->burn->isBurning();
    target->setOnFire(int(flameHeat(target)));
    if (!wasBurning && target->burn)
        target->burn->setIgniter(handleRecord.handle);
    target->onAttackedBy(this);
}

// Damage grows by 0.15 of the base for each upgrade level: a weapon of 20 at level 2 gives 20 *
// 1.3 = 26. A unit class modifier of 0.5 makes that 13, and the campaign difficulty factor comes
// last. An unknown weapon type gives 0. The caller drops the fraction.
float pyro::flameHeat(commandObj* target) {
    const OBJ_TYPE weaponType = combat->getWeaponType();
    objectInfo* weapon =
        weaponType > 0 && weaponType < kObjectTypes ? objectInfoTable[weaponType] : nullptr;
    if (!weapon)
        return 0.0f;
    const int mount = combat->getWeaponMount(0);
    float amount = weapon->getDamage(mount) * (1.0f + kUpgradeStep * float(damageLevel));
    if (target && target->objType >= 1 && target->objType <= kLastUnit &&
        objectInfoTable[target->objType])
        amount *= weapon->getShotUnitDamageModifier(
            objectInfoTable[target->objType]->getUnitClassType(), mount);
    return amount * campaignDifficultyFactor(this);
}
