// The sniper: three stances (prone about one time in five, never crouched then), the settle and
// the rise around a prone fight, and the fidget of an idle sniper.
#include "units/combatrobot.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "units/unitshape.h"
#include "world/combat.h"

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<sniper> sniperFactory("sniper");
} // namespace

// Each handler is cast to a commandObj member pointer to fit the shared table type. Such a pointer
// may be called just on an object that really has the handler's class, so this table must serve
// snipers alone.
const commandObj::stateHandler sniper::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&combatRobot::waitHandler), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&sniper::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&combatRobot::walkHandler), GS_WALK},
    {static_cast<int (commandObj::*)()>(&combatRobot::fireHandler), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&combatRobot::attackHandler), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&combatRobot::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&combatRobot::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&combatRobot::huntHandler), kIdleTimerState},
    {static_cast<int (commandObj::*)()>(&combatRobot::awaitAllClearHandler), GS_AWAIT_ALL_CLEAR},
};

sniper::sniper(const objpos& at, player* robotOwner) : combatRobot(kType, at, robotOwner, true) {
    // Made in lock-step: every machine draws the stance alike.
    if (gameRandom.get(0.0f, 1.0f) > 0.8f) {
        // variant has to be cleared along with setting the flag: currentStance() and
        // fireNodePattern() test variant first, and a nonzero value would make the sniper crouched
        // despite the flag.
        proneFlag = 1;
        variant = 0;
    }
    // Bound after the stance is drawn, because the node's name pattern depends on it.
    bindFireNode();
    playSequence(sequences().idle, 0.0f, true);
}

sniper::sniper() {
    unitShape::reportDefaultUse();
}

const combatRobot::fightSequences& sniper::sequences() const {
    static const fightSequences s{1, 19, 21, {2, 14, 8}, {3, 15, 11}, {4, 16, 12}};
    return s;
}

const commandObj::stateHandler* sniper::stateTable(int& count) const {
    count = kStateCount;
    return kStates;
}

combatRobot::stance sniper::currentStance() const {
    if (variant)
        return crouched;
    return proneFlag ? prone : standing;
}

const char* sniper::fireNodePattern() const {
    if (variant)
        return "firecrouch*";
    return proneFlag ? "fireground*" : "firestraight*";
}

// Walks the sniper back to idle one finished sequence at a time, and looks for targets once it is
// idle or fidgeting. After a prone shot the chain is firing, lower[prone], kRise, idle; the other
// stances go from their lower sequence straight to idle. An unexpected sequence is replaced by
// idle at once.
int sniper::stand() {
    const fightSequences& s = sequences();
    const int32_t seq = currentSequence;
    if (seq != kFidget && seq != s.idle) {
        const bool finished = isSequenceFinished();
        if (isFiringSequence(seq)) {
            if (finished)
                playSequence(s.lower[currentStance()], 0.0f, false);
        } else if (seq == s.lower[prone]) {
            if (finished)
                playSequence(kRise, 0.0f, false);
        } else if (seq == s.lower[standing] || seq == s.lower[crouched] || seq == kRise) {
            if (finished)
                playSequence(s.idle, 0.0f, true);
        } else {
            playSequence(s.idle, 0.0f, true);
        }
    } else {
        if (combat->acquireTarget())
            setState(GS_ATTACK, __FILE__, __LINE__);
        if (seq == kFidget) {
            if (isSequenceFinished()) {
                playSequence(s.idle, 0.0f, true);
                // The timer restarts when the fidget ends, not when it starts, so the next wait is
                // counted from the return to idle.
                unitShape::restartIdleCountdown(idleTimer, 50.0f, 10.0f);
            }
        } else if (!unitShape::isAboard(*this) && idleTimer.hasExpired() &&
                   gameRandom.get(1.0f) > 0.5f) {
            // Once the timer has expired, each call draws again until a draw exceeds 0.5. The draw
            // stands last in the condition, so gameRandom advances just for an expired sniper not
            // aboard; reordering the tests would change the shared random sequence.
            playSequence(kFidget, 0.0f, false);
            setSequenceDuration(kFidgetSeconds);
        }
    }
    // The state is tested again because the target search above may have switched to GS_ATTACK.
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

// A prone sniper needs two finished sequences before attacking: the end of raise[prone] starts
// kSettle and still refuses, and the end of kSettle allows it. In the other stances the end of the
// raise is enough.
bool sniper::sequenceAllowsAttack() {
    if (!isSequenceFinished())
        return false;
    if (currentSequence == sequences().raise[prone]) {
        playSequence(kSettle, 0.0f, false);
        return false;
    }
    return true;
}

void sniper::fireOnce() {
    combatRobot::fireOnce();
    // Set after the base has fired, so that the duration applies to the sequence playing by then.
    if (currentStance() == prone)
        setSequenceDuration(kProneFireSeconds);
}

void sniper::restoreAfterLoad() {
    bindFireNode();
}

void sniper::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeMount(archive, loading);
    archive.serialize(proneFlag, loading);
    if (loading && !archive.isFailed()) {
        // Checked before the restore, since the fire node is chosen by this flag.
        if (proneFlag > 1) {
            archive.fail("sniper: prone flag %d is neither 0 nor 1", int(proneFlag));
            return;
        }
        restoreAfterLoad();
    }
}
