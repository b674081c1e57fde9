// The shape test that the scene's collision pass makes for a pair of nodes, without the contact
// it records: what tests and benchmarks compare the pass against, pair by pair.
#pragma once

#include "oxnode.h"
#include "oxscene.h"

namespace oxtest {

inline bool shapesMeet(oxCNode* object, oxCNode* target) {
    const oxNodeCollisionBounds& a = object->getCollisionBounds();
    const oxNodeCollisionBounds& b = target->getCollisionBounds();
    switch (object->getCollisionMethod() * 4 + target->getCollisionMethod()) {
    case OX_COLLISION_SPHERE * 4 + OX_COLLISION_SPHERE:
        return oxCScene::sphereSphereTest(a, b);
    case OX_COLLISION_SPHERE * 4 + OX_COLLISION_BOX:
        return oxCScene::sphereBoxTest(a, b);
    case OX_COLLISION_SPHERE * 4 + OX_COLLISION_CYLINDER:
        return oxCScene::sphereCylinderTest(a, b);
    case OX_COLLISION_BOX * 4 + OX_COLLISION_SPHERE:
        return oxCScene::sphereBoxTest(b, a);
    case OX_COLLISION_BOX * 4 + OX_COLLISION_BOX:
        return oxCScene::boxBoxTest(a, b);
    case OX_COLLISION_BOX * 4 + OX_COLLISION_LINE:
        return oxCScene::boxLineTest(a, b);
    case OX_COLLISION_CYLINDER * 4 + OX_COLLISION_SPHERE:
        return oxCScene::sphereCylinderTest(b, a);
    case OX_COLLISION_LINE * 4 + OX_COLLISION_BOX:
        return oxCScene::boxLineTest(b, a);
    default: // the other pairs of shapes never meet
        return false;
    }
}

} // namespace oxtest
