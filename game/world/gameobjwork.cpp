// The game object's operations that the command objects' work reads: the catalogue record of a
// type, the maximum health and the upgrade level.
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "world/gameobject.h"

#include "oxlockstep.h"

objectInfo* game_object::infoOfType(int32_t type) {
    if (type >= 164 && type <= 168)
        type = 68;
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

float game_object::getMaxHealth() {
    objectInfo* info = infoOfType(objType);
    if (!info)
        return 0.0f;
    float m = info->maxHealth;
    if (objType >= 1 && objType <= 31 && owner)
        m *= owner->getArmourFactor(int32_t(info->getUnitClassType()));
    return m;
}

void game_object::addUpgradeLevel(int n) {
    upgradeLevel = ((upgradeLevel & 0xFF) + n) & 0xFF;
}
