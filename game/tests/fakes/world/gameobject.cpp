// Fake of the game object's catalogue reads and upgrade level (world/gameobject.h) until the game
// object lands: the record's maximum health and visible range, without the owner's factors; the
// upgrade level goes to the journal.
#include "world/gameobject.h"

#include "catalogue/objinfo.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

namespace {
objectInfo* infoOf(int type) {
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}
} // namespace

float game_object::getMaxHealth() {
    objectInfo* info = infoOf(objType);
    return info ? info->maxHealth : 0.0f;
}

float game_object::getVisibleRange() {
    objectInfo* info = infoOf(objType);
    return info ? info->visibleRange : 0.0f;
}

void game_object::addUpgradeLevel(int n) {
    jxtest::note("game_object::addUpgradeLevel " + std::to_string(n));
}
