// The buildings' test world: the engine with a few building models written by the test (a door
// leaf, a pair of exits, one exit, none), a human player (the local one) and a computer player
// on teams of their own, a 64 x 64 attribute map, the object map and the live-object list; a
// test-only building and units.
#pragma once

#include "ai/aimanagers.h"
#include "catalogue/objinfo.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnodeiterator.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/gameclock.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "testutil.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/tests/testbuilding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace jxtest {

// A model: a root group, a hull whose box is (-2, 0, -2)..(2, 2, 2) around it, and the extra
// nodes given (each "group ( node ( ... ) )" text).
inline std::string buildingModel(const char* root, const std::string& extra) {
    // One triangle is enough: its three corners between them reach all six sides of the box. Extra
    // nodes have to name the root, or a node under it, as parent to become part of the model.
    return std::string("scene ( mesh ( name(\"hm\") size(3,1) vertex(-2,0,-2,0,0) "
                       "vertex(2,0,-2,1,0) vertex(0,2,2,0,1) face(0,1,2) ) )\n"
                       "group ( node ( name(\"") +
           root + "\") parent(\"scene\") ) )\n" + "object ( node ( name(\"hull\") parent(\"" +
           root + "\") ) part ( mesh(\"hm\") ) )\n" + extra;
}

// Catalogue values a test changes, put back by restore.
struct recordTuning {
    // Like the other setters here, it reads the old value and stores the step that puts it back
    // before writing the new one. The record is shared by all objects of the type, so the change
    // holds for every one of them until restore.
    void maxStorage(int type, uint32_t value) {
        objectInfo* r = objectInfoTable[type];
        const uint32_t old = r->getMaxStorage();
        undo.push_back([r, old] { r->setMaxStorage(old); });
        r->setMaxStorage(value);
    }
    void visibleRange(int type, float value) {
        objectInfo* r = objectInfoTable[type];
        const float old = r->visibleRange;
        undo.push_back([r, old] { r->visibleRange = old; });
        r->visibleRange = value;
    }
    // The shooter type fires its default shot type from weapon 0 over the range at the kinds.
    void weapon(int shooterType, float minRange, float maxRange, UNIT_TYPE kinds) {
        objectInfo* shooter = objectInfoTable[shooterType];
        // The ranges and target kinds belong to the shot's record, not the shooter's. Any other
        // type with the same default weapon gets them too.
        objectInfo* shot = objectInfoTable[shooter->getDefaultWeapon()];
        const int weapons = shooter->getMaxWeapons();
        const float oldMin = shot->getTargetMinRange(0), oldMax = shot->getTargetMaxRange(0);
        const UNIT_TYPE oldKinds = shot->getCanShoot(0);
        // Everything is captured by value because the step runs long after these locals are gone.
        undo.push_back([=] {
            shooter->setMaxWeapons(weapons);
            shot->setTargetMinRange(oldMin, 0);
            shot->setTargetMaxRange(oldMax, 0);
            shot->setCanShoot(oldKinds, 0);
        });
        // Only a type without weapons is given one; a type that has several keeps its number.
        if (weapons < 1)
            shooter->setMaxWeapons(1);
        shot->setTargetMinRange(minRange, 0);
        shot->setTargetMaxRange(maxRange, 0);
        shot->setCanShoot(kinds, 0);
    }
    void buildingClass(int type, objectInfo::buildingClassType value) {
        objectInfo* r = objectInfoTable[type];
        const objectInfo::buildingClassType old = r->getBuildingClassType();
        undo.push_back([r, old] { r->setBuildingClassType(old); });
        r->setBuildingClassType(value);
    }
    void maxWeapons(int type, int count) {
        objectInfo* r = objectInfoTable[type];
        const int old = r->getMaxWeapons();
        undo.push_back([r, old] { r->setMaxWeapons(old); });
        r->setMaxWeapons(count);
    }
    void restore() {
        // Backwards, so that a value changed twice ends at its first one: after 10, 20, 30 the
        // steps write 20 and then 10. In the other order 20 would remain.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
        // Makes a second restore do nothing, and lets the same object be used for new changes.
        undo.clear();
    }
    // Nothing runs these steps when the struct is destroyed; its user has to call restore, as the
    // fixture does in TearDown.
    std::vector<std::function<void()>> undo;
};

class buildingWorld : public FrontEndTest {
  protected:
    // The types whose models the test writes: a door leaf, two exits, one exit, none.
    static constexpr int kLeafType = 34;
    static constexpr int kPairType = 33;
    static constexpr int kOneExitType = 35;
    static constexpr int kPlainType = 48;
    static constexpr int kGunType = 53;
    static constexpr int kSide = 64;
    static constexpr int kTank = 10;

    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        // The search path is set before the keywords are loaded, and both come before the first
        // model, which the engine reads from text.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        writeModel(kLeafType, "leaf.oxs", "leafhouse",
                   "group ( node ( name(\"s_door01\") parent(\"leafhouse\") ) )\n"
                   "group ( node ( name(\"leafpanel\") parent(\"s_door01\") "
                   "translation(0,0,-3) ) )\n");
        writeModel(kPairType, "pair.oxs", "pairhouse",
                   "group ( node ( name(\"d_doora01\") parent(\"pairhouse\") "
                   "translation(-2,0,-3) ) )\n"
                   "group ( node ( name(\"d_doorb01\") parent(\"pairhouse\") "
                   "translation(2,0,-3) ) )\n");
        writeModel(kOneExitType, "one.oxs", "onehouse",
                   "group ( node ( name(\"d_door01\") parent(\"onehouse\") "
                   "translation(0,0,-4) ) )\n"
                   "group ( node ( name(\"d_build01\") parent(\"onehouse\") "
                   "translation(1,3,0) ) )\n");
        writeModel(kPlainType, "plain.oxs", "plainhouse", "");
        writeModel(kGunType, "gun.oxs", "gunhouse", "");
        neutral = playingPlayerAt(0, 0);
        human = playingPlayerAt(1, 1);
        computer = playingPlayerAt(2, 2);
        // The number is the slot the human player was given two lines up; the two have to agree.
        cJxGamePlayers::setLocalPlayer(1);
        humanTeam = new CTeam();
        computerTeam = new CTeam();
        // Membership is kept on both sides, so each team is told of its player and each player of
        // its team.
        humanTeam->addPlayer(human);
        computerTeam->addPlayer(computer);
        human->setTeam(humanTeam);
        computer->setTeam(computerTeam);
        // One word a cell, 64 x 64 = 4096, all land. The map gets a bare pointer into the vector,
        // which must not be resized while the fixture lives.
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        engine->gridSize[0] = engine->gridSize[1] = engine->gridSize[2] = kSide;
        savedArea = attributeMap::playArea;
        attributeMap::playArea = oxCBox2d(0.0f, 0.0f, float(kSide), float(kSide));
        // The object map and the live-object list have to be in place before make or unit is
        // called, since what those create is entered in them.
        theObjectMap = new ObjectMap(16, float(kSide));
        theObjectHandler = new jxCObjectHandler();
        setGameClock(10000, 40);
        networkGame = false;
        ceaseFire = 0;
        clearJournal();
    }
    void TearDown() override {
        // The catalogue is put back first, while everything the stored steps point to still
        // exists.
        tuning.restore();
        // The list owns the buildings and units, so it goes while the object map and the players
        // they belong to are still there.
        delete theObjectHandler;
        theObjectHandler = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        // The cells vector ends with the fixture, so the static pointer into it is cleared for
        // whatever runs next.
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
        attributeMap::playArea = savedArea;
        delete humanTeam;
        delete computerTeam;
        deleteTablePlayers();
        FrontEndTest::TearDown();
    }
    void writeModel(int slot, const char* file, const char* root, const std::string& extra) {
        oxtest::writeBytes(file, buildingModel(root, extra));
        // The empty braces zero the name, and copying at most one byte less than its size leaves
        // the last zero in place, so the name is terminated even when it has to be cut.
        preloadRecord r{slot, {}};
        std::strncpy(r.file, file, sizeof r.file - 1);
        ASSERT_TRUE(engine->loadModelSlot(r, true)) << file;
    }
    // A building of the type; the live-object list owns it.
    testBuilding* make(int type, objpos at, player* owner) {
        return new testBuilding(type, at, owner);
    }
    // A unit of the owner standing at the position; the live-object list owns it.
    testSob* unit(player* owner, int type, objpos at) {
        auto* u = new testSob(owner, type);
        u->position = at;
        u->setPositionFrom(at);
        // The unit was constructed before it had its position. If it is already filed in the
        // object map, it must be moved to the cell of the new place, or searches by position would
        // look for it in the wrong one.
        if (theObjectMap && u->mapEntry.cell)
            theObjectMap->move(u);
        // A null owner is allowed and gives a unit that no player has stored.
        if (owner)
            owner->storeObject(u);
        if (theObjectHandler)
            theObjectHandler->addFirst(u);
        return u;
    }

  public:
    // Adds bits to what the cell holds and cannot take any away: a land cell given kBlocked stays
    // land. Rows run along z, so cell (3, 2) is word 2 * 64 + 3 = 131; both coordinates must lie
    // in 0 to 63, as nothing checks them.
    void setCell(int x, int z, uint32_t bits) { cells[size_t(z) * kSide + size_t(x)] |= bits; }

  protected:
    C3dEngine* engine = nullptr;
    player* neutral = nullptr;
    player* human = nullptr;
    player* computer = nullptr;
    CTeam* humanTeam = nullptr;
    CTeam* computerTeam = nullptr;
    std::vector<uint32_t> cells;
    recordTuning tuning;
    oxCBox2d savedArea;
};

} // namespace jxtest
