// The test-only leaf classes of the buildings: a building with the buildings' state table and a
// factory made of it. The world's tests and the runner's scenes make them.
#pragma once

#include "catalogue/objinfo.h"
#include "players/player.h"
#include "poArchive.h"
#include "tests/support/journal.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include <string>

namespace jxtest {

// The building classes' part a test needs: the state table of the buildings (construction,
// manufacture, the ruin and the end), the common step, and a gun of its own when its type is
// armed.
class testBuilding : public building {
  public:
    testBuilding() = default; // the archive's
    testBuilding(int type, const objpos& at, player* owner) : building(type, at, owner) {
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        if (this->owner)
            this->owner->storeObject(this);
        if (theObjectHandler)
            theObjectHandler->addFirst(this);
        createCombat();
    }
    void createCombat() override {
        if (!info || info->getDefaultWeapon() == 0 || combat != getDummyCombat())
            return;
        combat = new ::combat();
        combat->attachTo(this);
    }
    void resetTurret() override { note("resetTurret " + std::to_string(handleRecord.handle)); }
    void restoreAfterLoad() override {
        note("restoreAfterLoad " + std::to_string(handleRecord.handle));
    }
    int update() override {
        takeOverState();
        const int dead = runStateHandler(kStates, 4);
        if (dead == 1 || (flags & kDeadFlag))
            return 1;
        updateDoor();
        return 0;
    }
    int manufactureStep() {
        processManufacture();
        return 0;
    }
    void serialize(poCArchive& archive, bool loading) override {
        if (archive.serializeBase(*this, loading))
            building::serialize(archive, loading);
    }
    static const stateHandler kStates[4];
};

inline const commandObj::stateHandler testBuilding::kStates[4] = {
    {static_cast<int (commandObj::*)()>(&building::constructionStep), GS_BUILD},
    {static_cast<int (commandObj::*)()>(&testBuilding::manufactureStep), GS_MANUFACTURE},
    {&commandObj::dyingToDestroyed, GS_DYING},
    {static_cast<int (commandObj::*)()>(&game_object::markDead), GS_DIE},
};

// A factory as the building classes make one: the buildings' state table (manufacture in
// GS_MANUFACTURE), complete and idle.
class testFactory : public testBuilding {
  public:
    testFactory(int type, const objpos& at, player* owner) : testBuilding(type, at, owner) {
        state = GS_WORK;
    }
};

} // namespace jxtest
