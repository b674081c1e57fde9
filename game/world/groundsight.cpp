/*
 * Passes height and sight questions on to the3dEngine: a sight test first places both markers,
 * then calls markersSeeEachOther, which takes no points and judges the marker nodes where they
 * stand, so nothing may move them in between.
 */
#include "world/groundsight.h"

#include "buildings/nodeutil.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/objpos.h"

#include "oxlockstep.h"

namespace groundSight {

float groundHeight(float x, float z) {
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

void placeMarkerA(const objpos& p) {
    if (the3dEngine)
        the3dEngine->placeMarkerA(p);
}

void placeMarkerB(const objpos& p) {
    if (the3dEngine)
        the3dEngine->placeMarkerB(p);
}

bool markersSeeEachOther(bool bothAir) {
    oxCNode* a = the3dEngine ? the3dEngine->markerNodes[0] : nullptr;
    oxCNode* b = the3dEngine ? the3dEngine->markerNodes[1] : nullptr;
    return nodeUtil::hasLineOfSight(a, b, bothAir);
}

} // namespace groundSight
