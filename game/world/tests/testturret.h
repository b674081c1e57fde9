// The test turret model: a hull with a turret spinner ("s_turret01") turning its body, a barrel
// spinner ("s_barrel01") under it tilting the barrel body, and three fire nodes
// ("d_firenode01".."03") at the barrel's mouth, side by side.
#pragma once

#include "oxname.h"
#include "oxnode.h"
#include "oxspinner.h"

namespace turrettest {

struct model {
    oxCNode* hull = nullptr;
    oxCSpinner* turretSpinner = nullptr;
    oxCNode* turretBody = nullptr;
    oxCSpinner* barrelSpinner = nullptr;
    oxCNode* barrelBody = nullptr;
    oxCNode* fire[3] = {};
};

inline oxCNode* named(oxCNode* node, const char* name) {
    node->rename(oxCName(name));
    return node;
}

// The hull stands at the position; the caller owns the hull (and with it the whole tree).
inline model makeTurretModel(const oxCVector3d& at = oxCVector3d()) {
    model m;
    m.hull = named(oxCNode::createNode(OX_NODE_TYPE_GROUP), "testtank");
    m.hull->setTranslation(at, OX_TRANSFORM_SET);
    m.turretSpinner = new oxCSpinner;
    named(m.turretSpinner, "s_turret01");
    m.turretSpinner->setAxis(OX_AXIS_Y);
    m.turretSpinner->setTranslation(oxCVector3d(0.0f, 1.0f, 0.0f), OX_TRANSFORM_SET);
    m.hull->addChild(m.turretSpinner);
    m.turretBody = named(oxCNode::createNode(OX_NODE_TYPE_GROUP), "turretbody");
    m.turretSpinner->addChild(m.turretBody);
    m.barrelSpinner = new oxCSpinner;
    named(m.barrelSpinner, "s_barrel01");
    m.barrelSpinner->setAxis(OX_AXIS_X);
    m.turretBody->addChild(m.barrelSpinner);
    m.barrelBody = named(oxCNode::createNode(OX_NODE_TYPE_GROUP), "barrelbody");
    m.barrelSpinner->addChild(m.barrelBody);
    const char* names[3] = {"d_firenode01", "d_firenode02", "d_firenode03"};
    for (int i = 0; i < 3; ++i) {
        m.fire[i] = named(oxCNode::createNode(OX_NODE_TYPE_DUMMY), names[i]);
        m.fire[i]->setTranslation(oxCVector3d(0.25f * float(i - 1), 0.0f, 1.5f), OX_TRANSFORM_SET);
        m.barrelBody->addChild(m.fire[i]);
    }
    return m;
}

} // namespace turrettest
