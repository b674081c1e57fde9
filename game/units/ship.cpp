// The warships' frame: the hull on the water, its slider and wake, the stand entry and the turrets
// bound to their own nodes.
#include "units/ship.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxnode.h"
#include "oxslider.h"

#include "oxlockstep.h"

ship::ship(int32_t type, const objpos& at, player* unitOwner) : vehicle(type, at, unitOwner) {
    unitShape::applyGradient(*this);
    unitShape::attachOwnCombat(*this);
    unitShape::enterWorld(*this);
    homeBaseType = kShipyard;
}

ship::ship() {
    unitShape::reportDefaultUse();
}

bool ship::isNeutral() const {
    return unitShape::isNeutralOwned(*this);
}

void ship::bindHull() {
    oxCNode* model = getNode();
    if (!model)
        return;
    // Hits on the hull are hits on the ship.
    nodeLink.object = this;
    model->setData(reinterpret_cast<uintptr_t>(&nodeLink), 0);
    nodeUtil::setShadowModes(model, 0, 0);
    model->clearOption(OX_NODE_ON_GROUND);
    model->setOption(OX_NODE_REFLECTED);
    oxCNode* slider = unitShape::insertBobbingSlider(*this, oxCVector3d(0.0f, kBobLow, 0.0f),
                                                     oxCVector3d(0.0f, kBobHigh, 0.0f), kBobSeconds,
                                                     oxANIMATOR_PINGPONG);
    if (auto* s = dynamic_cast<oxCSlider*>(slider)) {
        s->setFlag(OX_SLIDER_SMOOTH);
        s->setPhase(0.0f);
        s->setOption(OX_NODE_RENDER_INFO);
        s->setOption(OX_NODE_PICKABLE);
    }
    nodeUtil::createTrail(this, objType);
}

void ship::noteKept() {
    if (extraQuery1())
        flags |= kKeptFlag;
}

int ship::reloadAtService() {
    repairAndRearm();
    return 0;
}

void ship::placeOnWater(const objpos& at) {
    objpos afloat = at;
    afloat.y = the3dEngine ? the3dEngine->getWaterHeight(at.x, at.z) : 0.0f;
    setPositionFrom(afloat);
}

void ship::enterStand(float baseSeconds) {
    if (!unitShape::isAboard(*this))
        combat->resetAggression();
    standWord = kStandWord;
    unitShape::restartIdleCountdown(idleCountdown, 30.0f, baseSeconds);
}

void ship::reloadInPlace(bool loading) {
    if (!loading)
        return;
    // The place and the fire node's centre as read: binding the model again and placing it
    // measure the centre anew from the model as the read left it (a ship read hidden got another
    // centre so), not where the game last measured it.
    const objpos kept = position;
    const objpos keptCentre = centre;
    restoreAfterLoad();
    setPositionFrom(kept);
    centre = keptCentre;
}

oxCNode* ship::findUnder(const char* pattern) const {
    oxCNode* root = getNode();
    return root ? nodeUtil::findNodeOrNull(root, pattern) : nullptr;
}

bool ship::bindTurret(turret* t, const char* pattern) {
    oxCNode* own = t ? findUnder(pattern) : nullptr;
    if (!own)
        return false;
    t->bindNodes(own);
    // Hits on the turret and its barrel are hits on the ship.
    const uintptr_t link = reinterpret_cast<uintptr_t>(&nodeLink);
    if (oxCNode* n = t->getTurretNode())
        n->setData(link, 0);
    if (oxCNode* n = t->getBarrelNode())
        n->setData(link, 0);
    return true;
}

void ship::setupTurretFrom(turret* t, int weaponSlot) {
    const OBJ_TYPE weapon = info ? info->getDefaultWeapon() : 0;
    if (t && weapon > 0 && weapon < kObjectTypes)
        t->setupFromWeapon(objectInfoTable[weapon], weaponSlot);
}

void ship::muzzleFlash(turret* t, int fireNodeIndex, int effect) {
    if (!the3dEngine || !t)
        return;
    if (oxCNode* at = t->getFireNode(fireNodeIndex))
        the3dEngine->getPooledEffectNode(at, effect);
}
