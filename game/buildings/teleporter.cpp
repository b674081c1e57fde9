// The teleporter's exit points: a point given beside an unturned teleporter, turned with it.
#include "buildings/teleporter.h"

#include "oxnode.h"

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
