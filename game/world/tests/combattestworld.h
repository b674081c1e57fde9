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
#include "tests/fakes/players/control.h"
#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/testsob.h"
#include "world/combat.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace combattest {

// The shot type the test units fire: its six weapon indices are tuned by each test.
constexpr OBJ_TYPE kShot = 93;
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
        // The line of sight: a wall along x = wallX blocks every line that crosses it.
        fakes::world::state().lineOfSight = [this](oxCNode* a, oxCNode* b) {
            ++sightTests;
            const float ax = a->getTranslation().x;
            const float bx = b->getTranslation().x;
            return !((ax < wallX) != (bx < wallX));
        };
        jxtest::clearJournal();
    }
    void TearDown() override {
        units.clear();
        the3dEngine = nullptr;
        engine.markerNodes[0] = engine.markerNodes[1] = nullptr;
        attributeMap::playArea = savedArea;
        delete theObjectMap;
        theObjectMap = nullptr;
        fakes::players::deleteTable();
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
        auto* c = new combat;
        c->attachTo(u);
        c->weaponType = kShot;
        c->aggression = c->defaultAggression = AGGRESSION_AUTO_TARGET;
        for (int32_t& a : u->ammo)
            a = -1;
        return u;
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
    float wallX = 1000.0f;
    int sightTests = 0;
    std::vector<std::unique_ptr<unit>> units;
};

} // namespace combattest
