// The game object's operations that the command objects' work reads: the maximum health and the
// upgrade level.
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "world/gameobject.h"

#include "oxlockstep.h"

float game_object::getMaxHealth() {
    const int type = objType >= 164 && objType <= 168 ? 68 : objType;
    objectInfo* info = type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
    if (!info)
        return 0.0f;
    float m = info->maxHealth;
    if (type >= 1 && type <= 31 && owner)
        m *= owner->getArmourFactor(int32_t(info->getUnitClassType()));
    return m;
}

void game_object::addUpgradeLevel(int n) {
    upgradeLevel = ((upgradeLevel & 0xFF) + n) & 0xFF;
}
