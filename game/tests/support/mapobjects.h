// Objects of the tests' own to file in an object map: a plain game object of a type at a place,
// and a command object (types 1..70 and the flag, 138) with or without a fighting component.
#pragma once

#include "world/comandob.h"
#include "world/combat.h"
#include "world/gameobject.h"
#include "world/objectmap.h"

namespace jxtest {

// A plain object of a type at a place, not yet filed.
class placed : public game_object {
  public:
    placed(int type, float x, float z, int32_t category) {
        objType = type;
        position = objpos(x, 0.0f, z);
        mapEntry.object = this;
        mapEntry.category = category;
    }
    int executeOrder() override { return 0; }
};

// A fighting component that fires one weapon type (0: none).
class testCombat : public combat {
  public:
    void serialize(poCArchive&, bool) override {}
    int32_t getWeaponType() override { return weapon; }
    int32_t weapon = 0;
};

// A command object with a component when given a weapon type (0 gives one without a weapon);
// without one it has no component at all.
class commanded : public commandObj {
  public:
    commanded(int type, float x, float z, int32_t weapon = -1) {
        objType = type;
        position = objpos(x, 0.0f, z);
        mapEntry.object = this;
        mapEntry.category = OBJMAP_COMMAND;
        if (weapon >= 0) {
            fight.weapon = weapon;
            combat = &fight;
        }
    }
    ~commanded() override { combat = nullptr; }
    int executeOrder() override { return 0; }
    testCombat fight;
};

} // namespace jxtest
