// Test-only building classes on the frame, as the gun emplacements and the garrisons follow it:
// a turreted gun of the anti-tank gun's type and form, and a cargo building of the bunker's.
// Every point of the gun's update and its turret set-up goes to the journal, so that a test
// reads the order of the steps.
#pragma once

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"
#include "catalogue/objinfo.h"
#include "tests/support/journal.h"
#include "world/building.h"
#include "world/cargobuilding.h"
#include "world/turret.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <string>

namespace jxtest {

class testGun : public building {
  public:
    static constexpr int kType = 52;

    // For the archive only.
    testGun() = default;
    // The turreted form of the construction.
    testGun(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
        gunTurret = new turret(nullptr);
        setPositionFrom(at);
        buildingFrame::attachOwnCombat(*this);
        setState(GS_WORK, "testgun", __LINE__);
        buildingFrame::joinLiveList(*this);
        restoreAfterLoad();
        parentHandle = 0;
        if (buildingFrame::isNeutral(owner))
            gunTurret->reset();
    }
    // A stand-alone gun clears its own cell; the turret is the gun's.
    ~testGun() override {
        if (dyn)
            return;
        delete gunTurret;
        gunTurret = nullptr;
        updateMapFootprint(false, objType);
    }

    void restoreAfterLoad() override {
        if (gunTurret)
            buildingFrame::bindTurret(*this, *gunTurret, true);
    }
    void setupTurret() override {
        note("setupTurret");
        const OBJ_TYPE weapon = info ? info->getDefaultWeapon() : 0;
        if (gunTurret && weapon > 0 && weapon < kObjectTypes)
            gunTurret->setupFromWeapon(objectInfoTable[weapon], 0);
    }
    void applyPendingState() override {
        note("applyPendingState");
        building::applyPendingState();
    }
    // The common step's frame service shows the selection state.
    void updateSelectionState() override {
        note("commonStep");
        building::updateSelectionState();
    }

    int update() override {
        struct work : buildingFrame::classWork {
            testGun& gun;
            void first() {
                note("first");
                if (gun.gunTurret)
                    gun.gunTurret->update();
            }
            void afterBase() { note("afterBase"); }
            void afterPendingState() { note("afterPendingState " + std::to_string(gun.state)); }
            void beforeStates() {
                note("beforeStates kept " + std::to_string(gun.flags & game_object::kKeptFlag));
            }
            void afterStates() { note("afterStates"); }
        };
        return buildingFrame::update(*this, kStates, kStateCount, work{{}, *this});
    }

    int workStep() {
        note("workStep");
        return 0;
    }

    void serialize(poCArchive& archive, bool loading) override {
        if (archive.serializeBase(*this, loading))
            building::serialize(archive, loading);
        buildingFrame::serializeOwned(archive, gunTurret, loading);
        archive.serialize(parentHandle, loading);
        if (loading && !archive.isFailed())
            restoreAfterLoad();
        if (gunTurret)
            gunTurret->serializeNodes(archive, node, loading);
    }

    turret* gunTurret = nullptr;
    // The command centre's handle for a gun it mounts; 0 stands alone.
    int32_t parentHandle = 0;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];
};

inline const commandObj::stateHandler testGun::kStates[testGun::kStateCount] = {
    {static_cast<int (commandObj::*)()>(&testGun::workStep), GS_WORK},
    buildingFrame::kDyingEntry,
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry,
};

class testBunker : public cargoBuilding {
  public:
    static constexpr int kType = 46;

    // For the archive only.
    testBunker() = default;
    // The cargo form of the construction: no combat component of its own.
    testBunker(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
        setState(GS_WORK, "testbunker", __LINE__);
        setPositionFrom(at);
        buildingFrame::joinLiveList(*this);
        buildingFrame::setCapacities(*this, *findBuildingRow(kType));
    }

    int update() override { return buildingFrame::update(*this, kStates, kStateCount); }

    // No fields of its own.
    void serialize(poCArchive& archive, bool loading) override {
        if (archive.serializeBase(*this, loading))
            cargoBuilding::serialize(archive, loading);
        if (loading && !archive.isFailed())
            restoreAfterLoad();
    }

    static constexpr int kStateCount = 5;
    static const stateHandler kStates[kStateCount];
};

inline const commandObj::stateHandler testBunker::kStates[testBunker::kStateCount] = {
    buildingFrame::kUnloadEntry, buildingFrame::kAttackEntry, buildingFrame::kDyingEntry,
    buildingFrame::kDieEntry,    buildingFrame::kBuildEntry,
};

} // namespace jxtest
