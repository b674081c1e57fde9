// A command object's link to a patrol path: joining a path (leaving the old one first) and
// leaving it, keeping the path's unit list in step.
#include "players/patrol.h"
#include "world/comandob.h"

#include "oxlockstep.h"

void commandObj::joinPatrolPath(patrolPath* path, int32_t startIndex) {
    leavePatrolPath();
    if (!path)
        return;
    patrolLink = new unitPatrolPath(path, startIndex);
    const uint32_t handle = uint32_t(handleRecord.handle);
    if (path->units.find(handle) < 0)
        path->units.add(handle);
}

void commandObj::leavePatrolPath() {
    if (!patrolLink)
        return;
    // A path deleted before its unit (one whose list, which detaches its units, a saved game
    // need not have given the unit's handle) is not touched.
    patrolPath* path = patrolLink->path;
    if (path && patrolPath::isLive(path))
        path->units.removeAll(uint32_t(handleRecord.handle));
    delete patrolLink;
    patrolLink = nullptr;
}
