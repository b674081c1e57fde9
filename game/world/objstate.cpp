// Object states: the request rule, the take-over, the state tables' dispatch, the state names and
// the two handlers many tables share.
#include "world/apath.h"
#include "world/comandob.h"
#include "world/sob.h"

#include <cstdint>

#include "oxlockstep.h"

namespace {

// Filters state requests for command objects and dispatches the current state to its handler.
// setState() does not touch state itself: it records the caller and stores the request in
// pendingState if the rules allow it. runStateHandler() works from state, so a request made inside
// a handler does not change which entry is being run. A pending value with bit 0x8000 set belongs
// to the final family and resists replacement, which keeps a later ordinary request from undoing
// it.
bool isFinalFamily(uint16_t s) {
    return (s & 0x8000) != 0;
}

bool isBuilding(int type) {
    return type >= 32 && type <= 70;
}

} // namespace

void commandObj::setState(uint16_t requested, const char* sourceFile, int line) {
    // The caller is recorded before any rule is applied, so these two fields name the last request
    // made, even one that is refused below.
    stateLine = line;
    stateFile = sourceFile;
    // A unit (types 1 to 31) that leaves its wait for a path drops a ready path whose status has
    // bit 0x80. This also happens before the refusals below.
    if (state == GS_WAIT_FOR_PATH && objType >= 1 && objType <= 31) {
        if (sob* unit = dynamic_cast<sob*>(this);
            unit && unit->path && unit->path->isReady() && (unit->path->status & 0x80) != 0)
            cancelPath();
    }
    // A dying object only dies. A ruin, though, is repaired out of GS_DYING and its own dying
    // handler asks for GS_DESTROYED, so a building accepts those two as well.
    auto dyingAccepts = [&] {
        return requested == GS_DIE ||
               (isBuilding(objType) && (requested == GS_UNDER_REPAIR || requested == GS_DESTROYED));
    };
    if (state == GS_DYING && !dyingAccepts())
        return;
    // The request may still be pending when the next one arrives, so the dying rule is applied to
    // pendingState as well as to state.
    if (pendingState == GS_DYING && !dyingAccepts())
        return;
    // With 0x8001 pending, a request for 0x0003 is dropped; with 0x0002 pending it replaces it.
    // Types 43 and 51 may replace even a final request, though the dying checks above still bind
    // them.
    if (objType == 51 || objType == 43 || !isFinalFamily(pendingState))
        pendingState = requested;
}

void commandObj::cancelPath() {
    // Objects that are not a sob have no path, so the call does nothing for them. The pointer is
    // cleared after the cancel so that later path checks see no route.
    if (sob* unit = dynamic_cast<sob*>(this)) {
        apath::cancel(unit->path);
        unit->path = nullptr;
    }
}

// The first entry matching state wins, and its handler's own result is returned. Without a match
// the result is count, and an empty table gives 0.
int commandObj::runStateHandler(const stateHandler* table, int count) {
    if (count < 1)
        return 0;
    for (int i = 0; i < count; ++i)
        if (table[i].state == state)
            return (this->*table[i].handler)();
    return count;
}

int commandObj::dyingToDestroyed() {
    setState(GS_DESTROYED, __FILE__, __LINE__);
    return 0;
}

// Sets the flag and nothing else; the object is not deleted here. The int result gives it the
// shape of a state handler.
int game_object::markDead() {
    flags |= kDeadFlag;
    return 0;
}

const char* commandObj::getStateName(uint16_t s) {
    switch (s) {
    case GS_NO_STATE:
        return "GS_NO_STATE";
    case GS_WAIT_FOR_PATH:
        return "GS_WAIT_FOR_PATH";
    case GS_STAND:
        return "GS_STAND";
    case GS_LOOK:
        return "GS_LOOK";
    case GS_WALK:
        return "GS_WALK";
    case GS_FIRE:
        return "GS_FIRE";
    case GS_TURN:
        return "GS_TURN";
    case GS_HOVER_ATTACK:
        return "GS_HOVER_ATTACK";
    case GS_MANOEUVRE:
        return "GS_MANOEUVRE";
    case GS_BUILD:
        return "GS_BUILD";
    case GS_ATTACK:
        return "GS_ATTACK";
    case GS_WORK:
        return "GS_WORK";
    case GS_FALL:
        return "GS_FALL";
    case GS_DRIVE:
        return "GS_DRIVE";
    case GS_UNDER_REPAIR:
        return "GS_UNDER_REPAIR";
    case GS_DESTROYED:
        return "GS_DESTROYED";
    case GS_DYING:
        return "GS_DYING";
    case GS_SUBMERGE:
        return "GS_SUBMERGE";
    case GS_SURFACE:
        return "GS_SURFACE";
    case GS_RELOAD:
        return "GS_RELOAD";
    case GS_SELL:
        return "GS_SELL";
    case GS_MANUFACTURE:
        return "GS_MANUFACTURE";
    case GS_UNLOAD:
        return "GS_UNLOAD";
    case GS_MANUFACTURE_REPAIR:
        return "GS_MANUFACTURE_REPAIR";
    case GS_AIM:
        return "GS_AIM";
    case GS_TAKEOFF:
        return "GS_TAKEOFF";
    case GS_LAYMINE:
        return "GS_LAYMINE";
    case GS_PLACEBOMB:
        return "GS_PLACEBOMB";
    case GS_WADE:
        return "GS_WADE";
    case GS_RUN:
        return "GS_RUN";
    case GS_TIPTOE:
        return "GS_TIPTOE";
    case GS_CRAWL:
        return "GS_CRAWL";
    case GS_HIT:
        return "GS_HIT";
    case GS_PUNCH:
        return "GS_PUNCH";
    case GS_KICK:
        return "GS_KICK";
    case GS_AWAIT_ALL_CLEAR:
        return "GS_AWAIT_ALL_CLEAR";
    case GS_UNDER_BRIDGE_REPAIR:
        return "GS_UNDER_BRIDGE_REPAIR";
    case GS_UNDER_SHIPYARD_REPAIR:
        return "GS_UNDER_SHIPYARD_REPAIR";
    case GS_INFECT:
        return "GS_INFECT";
    case GS_DIE:
        return "GS_DIE";
    case GS_DIEXP1:
        return "GS_DIEXP1";
    case GS_LASER_DIE:
        return "GS_LASER_DIE";
    default:
        return "unknown state";
    }
}
