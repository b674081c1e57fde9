// The teleporter's exit points (a point given beside an unturned teleporter, turned with it) and
// its test of a seen destination.
#include "buildings/teleporter.h"

#include "oxnode.h"
#include "players/player.h"
#include "world/combat.h"
#include "world/objindex.h"

#include "oxlockstep.h"

void teleporter::alignExit(objpos& p) {
    oxCNode* n = getNode();
    int h = n ? int(n->getRotation().y) % 360 : 0;
    if (h < 0)
        h += 360;
    const float px = position.x, pz = position.z;
    const float dx = p.x - px, dz = p.z - pz;
    switch (h) {
    case 90:
        p.x = px + dz;
        p.z = pz - dx;
        break;
    case 180:
        p.x = px - dx;
        p.z = pz - dz;
        break;
    case 270:
        p.x = px - dz;
        p.z = pz + dx;
        break;
    default:
        break;
    }
}

bool teleporter::canSeeDestination(const objpos& position) {
    const player* local = getLocalPlayer();
    if (!local)
        return false;
    // A walk of its own over the live handles: the shared walk may be running.
    int32_t cursor = 0, next = 0;
    for (commandObj* o = obj_index_list::peek(cursor, next); o || next != 0;
         o = obj_index_list::peek(cursor, next)) {
        if (o && o->owner && o->owner->isFriendOf(local) && o->combat &&
            o->combat->getWeaponType() != 0 && distanceToTarget(o, position, nullptr) &&
            hasLineOfFireToPosition(o, position, -1))
            return true;
        if (next == 0)
            break;
        cursor = next;
    }
    return false;
}
