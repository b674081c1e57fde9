// A small world for the combat tests: three players (neutral, red, blue), an object map over a
// 256-unit level whose whole area is playable, an engine front whose two marker nodes the scripted
// line of sight reads, and test units that stand where they are put (position and centre), armed
// with a real combat component firing a tuned shot type.
#pragma once

#include "catalogue/objinfo.h"
#include "oxdummy.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/journal.h"
#include "tests/support/playerstores.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "world/combat.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace combattest {

// The shot type the test units fire: its six weapon indices are tuned by each test.
constexpr OBJ_TYPE kShot = 93;
// The attribute grid's high ground, over which lines of sight are decided.
constexpr uint32_t kHighGround = 0x10000000;
constexpr int kTank = 12;
constexpr int kTower = 40;
constexpr int kHeli = 21;

// A unit that stands where it is put; filed in the object map and its owner's store.
class unit : public jxtest::testSob {
  public:
    unit() = default; // the archive's
    unit(player* owner, int type, objpos at) : testSob(owner, type) {
        place(at);
        if (this->owner)
            this->owner->storeObject(this);
    }
    // The unit lets go of its route, as a unit does when it goes.
    ~unit() override { cancelPath(); }
    void place(objpos at) {
        position = at;
        centre = at;
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
    }
    void serialize(poCArchive& archive, bool loading) override {
        if (!archive.serializeBase(*this, loading))
            return;
        commandObj::serialize(archive, loading);
    }
};

// One weapon index of the shot type.
struct weaponSlot {
    float minRange = 0.0f;
    float maxRange = 0.0f;
    UNIT_TYPE canShoot = 0;
    int movementType = 0;
};

class world : public ::testing::Test {
  public:
    void SetUp() override {
        theObjectMap = new ObjectMap(16, 256.0f);
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        savedArea = attributeMap::playArea;
        attributeMap::playArea = oxCBox2d(0.0f, 0.0f, 256.0f, 256.0f);
        engine.markerNodes[0] = &markerA;
        engine.markerNodes[1] = &markerB;
        the3dEngine = &engine;
        jxtest::clearJournal();
    }
    void TearDown() override {
        units.clear();
        // What the players made (there is no live-object list) goes while the map is there.
        jxtest::deleteUnlistedObjects();
        if (landMap) {
            delete[] attributeMap::cells;
            attributeMap::cells = nullptr;
            attributeMap::mapSide = 0;
        }
        the3dEngine = nullptr;
        engine.markerNodes[0] = engine.markerNodes[1] = nullptr;
        attributeMap::playArea = savedArea;
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
    }

    // Tunes the shot type's weapon indices and the shooter type's weapon count.
    void tuneWeapons(int shooterType, const std::vector<weaponSlot>& slots) {
        objectInfo* shot = objectInfoTable[kShot];
        for (int w = 0; w < combat::kWeapons; ++w) {
            const weaponSlot s = w < int(slots.size()) ? slots[size_t(w)] : weaponSlot();
            shot->setTargetMinRange(s.minRange, w);
            shot->setTargetMaxRange(s.maxRange, w);
            shot->setCanShoot(s.canShoot, w);
            shot->setMovementType(s.movementType, w);
        }
        objectInfoTable[shooterType]->setMaxWeapons(int(slots.size()));
    }

    unit* make(player* owner, int type, objpos at) {
        units.push_back(std::make_unique<unit>(owner, type, at));
        unit* u = units.back().get();
        u->moved = false;
        return u;
    }
    // A unit with a real component firing kShot, unlimited ammunition, automatic targeting.
    unit* armed(player* owner, int type, objpos at) {
        unit* u = make(owner, type, at);
        combat* c = giveWeapon(u);
        c->aggression = c->defaultAggression = AGGRESSION_AUTO_TARGET;
        return u;
    }
    // A real component firing kShot with unlimited ammunition, attached to the unit.
    static combat* giveWeapon(unit* u) {
        auto* c = new combat;
        c->attachTo(u);
        c->weaponType = kShot;
        for (int32_t& a : u->ammo)
            a = -1;
        return c;
    }
    // An attribute map over the whole level with every cell the given word (land by default):
    // the ground tests of the firing-spot searches read it.
    void useLandMap(uint32_t word = attributeMap::kLand) {
        constexpr int kSide = 256;
        engine.gridSize[0] = kSide;
        if (!landMap) {
            delete[] attributeMap::cells;
            attributeMap::cells = new uint32_t[size_t(kSide) * size_t(kSide)];
            attributeMap::mapSide = kSide;
            landMap = true;
        }
        std::fill_n(attributeMap::cells, size_t(kSide) * size_t(kSide), word);
        raiseWall();
    }
    // A wall of high ground over the column of cells at x, every row (beyond the map: none): a
    // line between two low points on either side crosses it and is blocked. Without an
    // attribute map, one of the test's whose cells read as a missing map's do.
    void wallAt(float x) {
        wallX = x;
        if (attributeMap::cells)
            raiseWall();
        else if (x >= 0.0f && x < 256.0f)
            useLandMap(attributeMap::kBlocked);
    }
    void raiseWall() {
        const int side = attributeMap::mapSide;
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x) {
                uint32_t& cell = attributeMap::cells[size_t(z) * size_t(side) + size_t(x)];
                cell = x == int(std::floor(wallX)) ? cell | kHighGround : cell & ~kHighGround;
            }
    }
    // The viewer's player sees the object.
    static void seenBy(commandObj* o, player* viewer) {
        o->perPlayer[viewer->getPlayerNumber()] = 2;
    }
    static void sees(commandObj* viewer, commandObj* o) {
        viewer->sightList.add(uint32_t(o->handleRecord.handle));
        seenBy(o, viewer->owner);
    }

    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    oxCBox2d savedArea;
    C3dEngine engine;
    oxCDummy markerA, markerB;
    // Where wallAt put the wall.
    float wallX = 1000.0f;
    bool landMap = false;
    std::vector<std::unique_ptr<unit>> units;
};

} // namespace combattest
