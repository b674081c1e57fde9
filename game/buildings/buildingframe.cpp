// The building classes' shared construction steps.
#include "buildings/buildingframe.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/nodeutil.h"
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

} // namespace buildingFrame
