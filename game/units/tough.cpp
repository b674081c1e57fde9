// The tough robot: its shot leaves along its facing, and its standing raise is done at once.
#include "units/combatrobot.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/combat.h"

#include "oxlockstep.h"

namespace {
// Gives one combat robot its sequences, state table and stance rules, leaving walking, firing and
// dying to the shared combatRobot handlers. The standing state links the two sides: it waits out
// the lowering from a crouch, returns to idle, and from there looks for targets or follows up a
// guarded object.
poNDynCreate::factory<tough> toughFactory("tough");
} // namespace

const commandObj::stateHandler tough::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&combatRobot::waitHandler), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&tough::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&combatRobot::walkHandler), GS_WALK},
    {static_cast<int (commandObj::*)()>(&combatRobot::fireHandler), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&combatRobot::attackHandler), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&combatRobot::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&combatRobot::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&combatRobot::awaitAllClearHandler), GS_AWAIT_ALL_CLEAR},
};

tough::tough(const objpos& at, player* robotOwner) : combatRobot(kType, at, robotOwner, true) {
    bindFireNode();
    playSequence(sequences().idle, 0.0f, true);
}

tough::tough() {
    unitShape::reportDefaultUse();
}

const combatRobot::fightSequences& tough::sequences() const {
    // Built on the first call and shared by every tough, so the returned reference stays valid.
    static const fightSequences s{0, 10, 12, {1, 5, kNone}, {1, 6, kNone}, {kNone, 7, kNone}};
    return s;
}

const commandObj::stateHandler* tough::stateTable(int& count) const {
    count = kStateCount;
    return kStates;
}

void tough::raiseWeapon() {
    combatRobot::raiseWeapon();
    // The stance is read after the base has started the raise. Marking the sequence finished
    // spares whoever waits for its end; in other stances it plays on.
    if (currentStance() == standing)
        markSequenceFinished();
}

void tough::lowerAfterFight() {
    // stand() recognises this same lower[crouched] sequence and lets it finish before going to
    // idle, so both places must name the same entry.
    if (currentStance() == crouched)
        playSequence(sequences().lower[crouched], 0.0f, false);
    else
        playSequence(sequences().idle, 0.0f, true);
}

int tough::stand() {
    const int32_t idle = sequences().idle;
    // Targets are sought while idle is already playing. The call that starts idle does not search;
    // the next one does.
    if (currentSequence == idle) {
        if (combat->acquireTarget())
            setState(GS_ATTACK, __FILE__, __LINE__);
    } else if (currentSequence != sequences().lower[crouched] || isSequenceFinished()) {
        playSequence(idle, 0.0f, true);
    }
    // The state is tested again because the search above may have asked for GS_ATTACK; a guard
    // pursuit is for a robot that is still standing.
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

void tough::restoreAfterLoad() {
    bindFireNode();
}

void tough::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeMount(archive, loading);
    // The fire node is bound after both the robot and its mount have loaded, and not at all if
    // either failed.
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}
