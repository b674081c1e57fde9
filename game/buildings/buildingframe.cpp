// The building classes' shared construction steps.
#include "buildings/buildingframe.h"

#include "ai/aimanagers.h"
#include "buildings/buildingcatalogue.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/turret.h"

#include "oxlockstep.h"

namespace buildingFrame {

bool isNeutral(const player* owner) {
    return !owner || owner->getPlayerNumber() == 0;
}

void attachOwnCombat(commandObj& object) {
    if (isNeutral(object.owner))
        return;
    // Attaching makes it the object's component.
    (new ::combat())->attachTo(&object);
}

void joinLiveList(game_object& object) {
    if (theObjectHandler)
        theObjectHandler->addLast(&object);
}

void bindTurret(commandObj& gun, turret& gunTurret, bool findFireNode) {
    // The turret's nodes are bound first because the fire node search below starts from the barrel
    // node, which is asked of the turret just bound.
    gunTurret.bindNodes(gun.getNode());
    if (findFireNode)
        gun.fireNode = nodeUtil::findNode("d_FireNode*", gunTurret.getBarrelNode());
    gun.setupTurret();
}

void setCapacities(cargoBuilding& holder, const buildingCatalogueRow& row) {
    if (!row.setsCapacities)
        return;
    holder.cargoLimit = row.cargoLimit;
    holder.initialSpace = row.cargoTotal;
    holder.freeSpace = row.cargoFree;
}

bool isFriendlyRobot(const building& holder, const game_object* object) {
    if (!object || object->objType < 1 || object->objType > 9)
        return false;
    // isEnemyOf is asked only when both owners exist, so a missing owner on either side counts as
    // friendly.
    return !(holder.owner && object->owner && holder.owner->isEnemyOf(object->owner));
}

void passTo(building& b, player* newOwner) {
    // The old owner's store and type count are settled while b.owner still names that player;
    // setOwner then replaces it. With a null newOwner the building is added to no store and no
    // count.
    if (player* old = b.owner) {
        old->removeObject(&b);
        old->changeTypeCount(b.objType, -1);
    }
    b.setOwner(newOwner);
    if (newOwner) {
        newOwner->storeObject(&b);
        newOwner->changeTypeCount(b.objType, 1);
    }
}

void followGarrison(cargoBuilding& g) {
    player* neutral = cJxGamePlayers::getPlayer(0);
    // This part changes only the look. Control goes on to the passenger checks, where the GS_BUILD
    // test keeps an empty garrison from changing hands before it is built.
    if (g.state == GS_BUILD) {
        if (neutral)
            neutral->applyTeamLogo(g.node);
        if (oxCNode* coloured = g.colouredNode())
            coloured->setPaletteOverride(-1);
    }
    if (g.getCargoCount() == 0) {
        if (!isNeutral(g.owner) && g.state != GS_BUILD && g.state != GS_NO_STATE &&
            g.orders.countOrders(ORDER_SELL, 0) == 0)
            passTo(g, neutral);
        return;
    }
    // At least one passenger is aboard here. The first one alone decides, and an owner other than
    // the garrison's takes it over, whether ally or enemy.
    commandObj* first = g.getCargo(0);
    if (first && first->owner && first->owner != g.owner)
        passTo(g, first->owner);
}

void startWork(building& b, const objpos& at, bool placeNode) {
    b.setState(GS_WORK, "buildingframe", __LINE__);
    if (placeNode)
        b.setPositionFrom(at);
    joinLiveList(b);
}

void takePendingStateAnnouncingFactory(building& factory) {
    if (factory.pendingState == 0 || factory.pendingState == factory.state)
        return;
    // The announcement belongs to the change into GS_WORK: a pending state equal to the current
    // one has already returned above, so a factory at work is not announced again.
    if (factory.pendingState == GS_WORK && factory.owner && factory.info)
        if (aiResourceManager* manager = factory.owner->getResourceManager())
            manager->factoryAvailable(int32_t(factory.info->getBuildingClassType()));
    factory.state = factory.pendingState;
    factory.pendingState = 0;
}

} // namespace buildingFrame
