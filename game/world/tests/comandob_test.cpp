// Command objects: construction and destruction in their steps, the archive form with every
// companion and the class-wide part, distances, the shared exit point, carrier chains, ownership
// transfer, panel orders and the small queries; the under-attack warning, stun, shields, the
// force generators' cover and the explosive charges.
#include "ai/battalion.h"
#include "audio/sfxtable.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "ingame/leadercam.h"
#include "mission/errorsinks.h"
#include "neterror.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/zones.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/wininit.h"
#include "tests/support/capturesink.h"
#include "tests/support/effecttable.h"
#include "tests/support/journal.h"
#include "tests/support/landmap.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "tests/support/transportmanager.h"
#include "tests/support/worldarchive.h"
#include "world/cloak.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/dummypanel.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/objstun.h"
#include "world/selectunit.h"
#include "world/shield.h"
#include "world/sob.h"
#include "world/tests/testobjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using jxtest::testCommand;

constexpr int kSniper = 5;
constexpr int kConstructionRobot = 9;
constexpr int kTank = 12;
constexpr int kDefTower = 40;
constexpr int kWall = 41;
constexpr int kForceGenerator = 49;
constexpr int kChargeShot = 97;

// The text is built from the handle's value, so it can be kept after the object itself is deleted.
std::string handleText(const commandObj* o) {
    return std::to_string(o->handleRecord.handle);
}

// A catalogue value changed for one test and put back after it.
template <class Get, class Set> struct tuned {
    // The members are set in their declaration order, set and then old, and the body runs last. So
    // get() reads the catalogue before the new value is written, and the destructor puts back the
    // value that stood there.
    tuned(Get get, Set set, float value) : set(set), old(get()) { set(value); }
    ~tuned() { set(old); }
    Set set;
    float old;
};
// A function template so that the types of the two lambdas can be deduced, as a lambda's type
// cannot be written out. The result must be kept in a named variable: as an unnamed temporary it
// would put the old value back at the end of the statement.
template <class Get, class Set> tuned<Get, Set> tune(Get get, Set set, float value) {
    return tuned<Get, Set>(get, set, value);
}

// A weapon of the test's: a real component the object owns and saves.
class testWeapon : public combat {
  public:
    // One statement serves both directions: loading decides whether weapon is read or written. A
    // field added here changes the saved form for saving and loading at once, which keeps the two
    // in step.
    void serialize(poCArchive& archive, bool loading) override {
        archive.serialize(weapon, loading);
    }
    int32_t getWeaponType() override { return weapon; }
    int32_t weapon = 0;
};
// Registers the class under a name for dynamic creation, so that an archive can build a testWeapon
// again when an object that carries one is loaded. EveryCompanionAndTheClassWidePartComeBack
// relies on this when it casts the loaded combat component.
poNDynCreate::factory<testWeapon> weaponFactory("commandTestWeapon");

// Gives each test an empty object map and three fresh players in the global tables. Player 1, red,
// is the local one, which matters for the under-attack warning and for the transfer between
// players. Tests delete the objects they make before TearDown takes the map away.
class commandObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        theObjectMap = new ObjectMap(16, 256.0f);
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        jxtest::clearJournal();
    }
    // The handler goes before the map and the players that its objects refer to. It is null unless
    // the archive fixture made one, and deleting null does nothing. The pending dialog is cleared
    // because the destruction test ends with a case that sets it to 3, which would hold back death
    // effects in later tests.
    void TearDown() override {
        delete theObjectHandler;
        theObjectHandler = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
        pendingFrontEndDialog = 0;
    }

    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
};

// ---- construction and destruction ------------------------------------------------------------

TEST_F(commandObjects, ConstructionFillsTheObjectFromItsTypeAndOwner) {
    // The three armour values are replaced by round ones, so the expected health does not hang on
    // the catalogue. The guards a1 to a3 last until the test ends and then restore the shared
    // records.
    objectInfo* sniper = objectInfoTable[kSniper];
    objectInfo* tower = objectInfoTable[kDefTower];
    objectInfo* robot = objectInfoTable[kConstructionRobot];
    auto a1 =
        tune([&] { return sniper->getArmour(); }, [&](float v) { sniper->setArmour(v); }, 80.0f);
    auto a2 =
        tune([&] { return tower->getArmour(); }, [&](float v) { tower->setArmour(v); }, 200.0f);
    auto a3 =
        tune([&] { return robot->getArmour(); }, [&](float v) { robot->setArmour(v); }, 40.0f);
    // Research lines: unit speed, unit armour, weapon, building armour, robot speed and armour.
    for (int line = 0; line < 6; ++line)
        red->setResearchLevel(line, line + 1);
    struct Case {
        int type;
        player* owner;
        int speed, armour, damage;
    } cases[] = {
        {kSniper, red, 1, 2, 3},   {kConstructionRobot, red, 5, 6, 0},
        {kDefTower, red, 0, 4, 3}, {game_object::kFlagType, red, 0, 0, 0},
        {kSniper, blue, 0, 0, 0},  {166, red, 0, 4, 3}, // a manufacture facility part: as type 68
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type);
        auto* o = new testCommand(c.owner, c.type, "o");
        // The expected record is looked up by the type the object ends up with, not by the one it
        // was asked for, because the constructor turns 166 into 68.
        const int32_t type = c.type == 166 ? 68 : c.type;
        EXPECT_EQ(o->objType, type);
        EXPECT_EQ(o->speedLevel, c.speed);
        EXPECT_EQ(o->armourLevel, c.armour);
        EXPECT_EQ(o->damageLevel, c.damage);
        // Each armour level adds 15 percent of the type's armour. The sniper at level 2 gets 80 *
        // 1.3 = 104, the tower at level 4 gets 200 * 1.6 = 320 and the robot at level 6 gets 40 *
        // 1.9 = 76. A type without a catalogue record is expected to have zero health.
        const float factor = 1.0f + 0.15f * float(c.armour);
        objectInfo* record = objectInfoTable[type];
        EXPECT_FLOAT_EQ(o->maxHealth, record ? record->getArmour() * factor : 0.0f);
        EXPECT_FLOAT_EQ(o->getMaxHealth(), o->maxHealth);
        // Ammunition per mount from the type's default weapon.
        const OBJ_TYPE weapon = record ? record->getDefaultWeapon() : 0;
        // Mounts beyond the type's own number, and all mounts of a type without a default weapon,
        // are expected to hold zero shots and not a leftover value.
        const int mounts = record ? record->getMaxWeapons() : 0;
        for (int i = 0; i < commandObj::kWeaponMounts; ++i)
            EXPECT_EQ(o->ammo[i],
                      i < mounts && weapon != 0 ? objectInfo::getNumShotsOf(weapon, i) : 0)
                << i;
        // The handle from the owner's colour range, filed among the command objects.
        const int colour = c.owner->getColourIndex();
        // The masked low bits of a handle are its slot in the index. Slots of one colour lie
        // kStride apart, starting from that colour's base id, so slot and base id must leave the
        // same remainder. This is how a handle alone tells its owner's colour range.
        const int32_t index = o->handleRecord.handle & obj_index_list::kIndexMask;
        EXPECT_EQ(obj_index_list::getObject(o->handleRecord.handle), o);
        EXPECT_EQ(index % obj_index_list::kStride,
                  obj_index_list::baseIds[colour] % obj_index_list::kStride);
        EXPECT_EQ(o->mapEntry.category, OBJMAP_COMMAND);
        ASSERT_NE(o->timer, nullptr);
        EXPECT_EQ(o->timer->kind, commandObjTimer::kIdle);
        EXPECT_EQ(o->timer->object, o);
        // A new object points at the shared dummy component and not at null. Code that asks for an
        // object's weapon can therefore call through combat without a check first.
        EXPECT_EQ(o->combat, getDummyCombat());
        EXPECT_EQ(o->selection.flags, jxselect::kMarked);
        EXPECT_EQ(o->groupNumber, -1);
        EXPECT_EQ(o->heroIndex, -1);
        EXPECT_EQ(o->level, 1);
        EXPECT_EQ(o->lastStatsFrame, -1);
        EXPECT_STREQ(o->stateFile, "NONE");
        EXPECT_TRUE(o->moved);
        EXPECT_TRUE(o->fireResponseToggle);
        delete o;
    }
}

TEST_F(commandObjects, HealthGrowsWithTheArmourLevel) {
    red->setResearchLevel(1, 2);
    auto* o = new testCommand(red, kSniper, "o");
    EXPECT_FLOAT_EQ(o->health, objectInfoTable[kSniper]->maxHealth * 1.3f);
    delete o;
}

TEST_F(commandObjects, DestructionEndsTheObjectsHoldOnTheWorld) {
    ASSERT_NE(theZoneList, nullptr); // made at start-up
    // Losses count in the first zone holding the place, by player number.
    auto* zone = new CZone(nullptr, 10.0f, 0.0f, 30.0f, 0.0f, 5.0f, 0.0f, 5.0f, "ford");
    // The second, wide zone is meant to hold the place as well. Its count staying at zero is what
    // shows that a loss goes to the first matching zone and not to each zone that matches.
    auto* later = new CZone(nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 50.0f, 0.0f, 50.0f, "wide");
    ASSERT_TRUE(theZoneList->addZone(zone) && theZoneList->addZone(later));
    // The cell is put into a known state, because the test later compares its whole value with
    // kMarkerBit. It is reset after each case for the same reason: otherwise a marker bit left by
    // one case would hide that the next one failed to set it.
    attributeMap::setSecondary(7, 9, 0x1FF, 0);
    // With stored false the owner has already dropped the object, so its death must report a
    // failed removal. With ending true a front-end dialog is pending, and with pooled false the
    // model is not from the pool; either one holds back the death effects. So the sniper and the
    // tower show them, while the wall and the tank do not.
    struct Case {
        int type;
        bool stored, ending, pooled;
    } cases[] = {
        {kSniper, true, false, true},
        {kWall, true, false, false},
        {kDefTower, false, false, true},
        {kTank, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type);
        auto* o = new testCommand(red, c.type, "o", objpos(12.0f, 0.0f, 34.0f));
        if (!c.stored)
            red->removeObject(o);
        o->markerCell.set = 1;
        o->markerCell.column = 7;
        o->markerCell.row = 9;
        // The object is in its owner's pool.
        auto* pool = new nullBattalion(red);
        red->setNullBattalion(pool);
        pool->addUnit(o);
        ASSERT_EQ(pool->countOfType(c.type), 1);
        patrolPath path("p", nullptr, 0, 0, 0);
        o->joinPatrolPath(&path, 0);
        o->addShield(2.0f, 100.0f);
        o->pooledModel = c.pooled ? 1 : 0;
        // A node of the test's (nothing gives it back without an engine), and a charge marker.
        std::unique_ptr<oxCNode> body(oxCNode::createNode(OX_NODE_TYPE_GROUP));
        std::unique_ptr<oxCNode> marker(oxCNode::createNode(OX_NODE_TYPE_GROUP));
        ASSERT_TRUE(body && marker);
        // The object gets a plain pointer while body keeps the ownership. That lets the test look
        // at the node after the object is gone, where the missing render info option is the sign
        // that the death effects ran.
        o->setNode(body.get());
        body->setOption(OX_NODE_RENDER_INFO);
        // A scale other than 1 is set so that the reset can be seen: after the delete the marker
        // must be back at scale 1, ready for another use.
        marker->setScale(oxCVector3d(2.0f, 2.0f, 2.0f), OX_TRANSFORM_SET);
        o->chargeNode = marker.get();
        // Made with new and never deleted here, because the object takes ownership of its combat
        // component and frees it in its own destructor.
        auto* weapon = new testWeapon;
        o->combat = weapon;
        pendingFrontEndDialog = c.ending ? 3 : 0;
        const int32_t allowance = red->getAllowance(c.type);
        // The counts are taken after the tower has been removed from its owner's list, yet they
        // are still expected to fall by one. Counting a loss must therefore not depend on the
        // object being found in that list.
        const int32_t units = red->getUnitCount(), buildings = red->getBuildingCount();
        const std::string h = handleText(o);
        // Losses are kept in one flat array with 70 entries per player. For red, player 1, the
        // sniper's entry is 1 * 70 + 5 = 75 and the wall's is 1 * 70 + 41 = 111.
        const int32_t entry = red->getPlayerNumber() * 70 + c.type;
        const uint16_t deaths = zone->getDeaths(entry);
        // Replaces the last report. Without this the tank's case, which must report nothing, would
        // still find the text that the tower's case before it left behind.
        theWininit.report_error("", false, "", nullptr, nullptr);
        // Smoke of its own, which it ends.
        jxtest::effectsList effectObjects;
        // Two placements followed by a blank one that ends the row, so two effects are attached
        // under key 3. The effect table must shrink by exactly these two when the object dies.
        static const effectPlacement smoke[] = {{79, objpos(), 0}, {79, objpos(), 0}, {}};
        static const effectListEntry smokeList = {smoke, 3};
        attachObjectEffects(o, &smokeList, 3);
        ASSERT_EQ(jxtest::effectsOf(o, 3), 2);
        const int16_t effects = effectTableCount();
        // The owner's transport manager has it waiting for a ride beside another rider.
        aiTransportManager* transport = jxtest::resetTransport(red);
        aiTransportManager::request& ride =
            jxtest::openRequest(transport, {uint32_t(o->handleRecord.handle), 0x7fff0001u}, 1, 2);
        jxtest::clearJournal();
        delete o;
        EXPECT_EQ(attributeMap::getSecondary(7, 9), attributeMap::kMarkerBit);
        attributeMap::setSecondary(7, 9, 0x1FF, 0);
        EXPECT_EQ(effectTableCount(), effects - 2);
        // It left the ride; the other rider still waits.
        EXPECT_EQ(ride.passengerCount, 1);
        // The passenger's slot is zeroed in place and the rest is not closed up: the count is 1
        // while slot 0 is empty and the other rider stays in slot 1. Code that walks the
        // passengers must skip zeros and must not stop at passengerCount.
        EXPECT_EQ(ride.passengers[0], 0u);
        EXPECT_TRUE(ride.inUse);
        // It left the pool.
        EXPECT_EQ(pool->countOfType(c.type), 0);
        // The owner lets go of the pool before the pool is deleted, so red is not left with a
        // pointer to freed memory when the next case or TearDown runs.
        red->setNullBattalion(nullptr);
        delete pool;
        EXPECT_EQ(zone->getDeaths(entry), deaths + 1);
        EXPECT_EQ(later->getDeaths(entry), 0);
        EXPECT_EQ(path.units.count, 0); // off the patrol path
        EXPECT_EQ(red->getAllowance(c.type) - allowance, 1);
        // Units and buildings are added together so that one check fits each type, whichever count
        // it belongs to. A wall belongs to neither, so its loss leaves the sum as it was.
        const int32_t lost = c.type == kWall ? 0 : -1;
        EXPECT_EQ(red->getUnitCount() + red->getBuildingCount() - units - buildings, lost);
        // Death effects only for a pooled model, in a game that goes on.
        // (they leave the model without its screen record)
        EXPECT_EQ(!body->getOption(OX_NODE_RENDER_INFO), c.pooled && !c.ending);
        EXPECT_EQ(marker->getScale().x, 1.0f);
        EXPECT_EQ(std::string(theWininit.getLastReport()).find("Can't find object to remove") !=
                      std::string::npos,
                  !c.stored);
    }
}

TEST_F(commandObjects, AnArchiveProbeTouchesNothing) {
    const uint32_t live = obj_index_list::liveCount;
    {
        // Objects made inside this scope exist just to be examined and have no owner. Neither
        // constructor nor destructor may leave the number of live handles changed. The braces
        // delete the object and end the scope before the count is compared.
        poNDynCreate::dynScope probe;
        auto* o = new testCommand;
        delete o;
    }
    EXPECT_EQ(obj_index_list::liveCount, live);
}

// ---- the archive -----------------------------------------------------------------------------

class commandArchive : public commandObjects {
  protected:
    // The base fixture goes first, since the map and the players must stand before a handler
    // collects objects. The inherited TearDown deletes the handler.
    void SetUp() override {
        commandObjects::SetUp();
        theObjectHandler = new jxCObjectHandler();
    }
    std::vector<unsigned char> save() { return jxtest::saveWorld(); }
    // The player pointers are fetched again after each load, also after a failed one, because
    // loading rebuilds the player table and the old pointers may no longer be valid. Object
    // pointers taken before a load are just as stale and must be looked up again with commands().
    bool load(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
        const bool ok = jxtest::reloadWorld(bytes, error);
        neutral = cJxGamePlayers::getPlayer(0);
        red = cJxGamePlayers::getPlayer(1);
        blue = cJxGamePlayers::getPlayer(2);
        return ok;
    }
    // Walks the handler's linked list and keeps the test's own class, skipping whatever else is
    // filed there. The order is that of the list, so a test with more than one object should tell
    // them apart by handle.
    static std::vector<testCommand*> commands() {
        std::vector<testCommand*> out;
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (auto* c = dynamic_cast<testCommand*>(e->object))
                out.push_back(c);
        return out;
    }
};

TEST_F(commandArchive, EveryCompanionAndTheClassWidePartComeBack) {
    heroInfo::add("Alpha", 0, 0, 0, 0, 0);
    auto* a = new testCommand(red, kSniper, "a", objpos(5, 0, 6));
    auto* b = new testCommand(blue, kDefTower, "b", objpos(50, 0, 60));
    auto* weapon = new testWeapon;
    weapon->weapon = 93;
    a->combat = weapon;
    a->timer->start(commandObjTimer::kRepair, 0, 4, 5);
    a->timer->progress = 12.5f;
    a->jobType = 17;
    a->pendingState = GS_WALK;
    a->state = GS_STAND;
    a->selection.flags = jxselect::kMarked | jxselect::kSelected;
    a->cloakRecord = new cloak(a);
    a->cloakRecord->radius = 7.5f;
    a->patrolLink = new unitPatrolPath(nullptr, 2);
    // Gives -1, 9, 19, 29, 39 and 49. The values all differ, so mounts saved in the wrong order
    // would show, and the first one checks that a negative number survives.
    for (int i = 0; i < 6; ++i)
        a->ammo[i] = 10 * i - 1;
    a->carrierHandle = b->handleRecord.handle;
    a->effectCount = 3;
    a->maxHealth = 123.0f;
    a->level = 3;
    a->killValue = 4500;
    a->repairPending = true;
    a->repairersSent = 2;
    a->addToBecameNeutralList();
    a->addShield(1.5f, 80.0f);
    a->stun(700);
    a->chargeCount = 2;
    a->chargeDamage = 90;
    a->boardingVehicle = true;
    a->heroIndex = 0;
    a->guardHandle = 77;
    a->groupNumber = 4;
    a->speedLevel = 1;
    a->armourLevel = 2;
    a->damageLevel = 3;
    a->moved = false;
    a->lastPosition = objpos(1, 2, 3);
    a->seen = 1;
    a->fireResponseToggle = false;
    a->serviceSoundPlayed = true;
    a->lastStatsFrame = 99;
    a->markerCell.set = 1;
    a->markerCell.column = 20;
    a->markerCell.row = 30;
    // Set in order to be lost: this field is not part of the saved form, and the loaded object is
    // expected to have 0 here.
    a->scratch[1] = 5;
    // The class-wide part.
    commandObj::controlGroups[4].add(a->handleRecord.handle);
    // Group 11 is the highest valid number. A saved group number of 12 is turned into -1 on
    // loading, as OutOfRangeValuesAreMendedOnLoading checks, so this entry covers the end of the
    // array.
    commandObj::controlGroups[11].add(b->handleRecord.handle);
    commandObj::selectionList.add(a->handleRecord.handle);
    commandObj::pendingSelectionList.add(b->handleRecord.handle);
    commandObj::currentGroup = 4;
    commandObj::groupFormation[4] = 3;
    commandObj::looseFormation = 2;
    commandObj::lastGroupMoveCount = 6;
    commandObj::currentCommandHandle = a->handleRecord.handle;
    commandObj::selecting = true;
    commandObj::lastAttackedHandle = b->handleRecord.handle;
    hoverHandle = b->handleRecord.handle;
    // The handles are copied as plain numbers, because a and b must not be touched once the world
    // has been reloaded. They are the one link between the objects saved and the objects that come
    // back.
    const int32_t ha = a->handleRecord.handle, hb = b->handleRecord.handle;
    const std::vector<unsigned char> bytes = save();

    // Everything class-wide is forgotten before the load.
    for (auto& g : commandObj::controlGroups)
        g.count = 0;
    // These are static members and globals, which outlive the objects. If they kept their values,
    // the checks below would pass even when the archive held nothing of them.
    commandObj::selectionList.count = commandObj::pendingSelectionList.count = 0;
    commandObj::currentGroup = -1;
    commandObj::groupFormation[4] = commandObj::looseFormation = 0;
    commandObj::lastGroupMoveCount = commandObj::currentCommandHandle = 0;
    commandObj::selecting = false;
    commandObj::lastAttackedHandle = hoverHandle = 0;
    jxtest::clearJournal();
    std::string error;
    ASSERT_TRUE(load(bytes, &error)) << error;

    const std::vector<testCommand*> back = commands();
    ASSERT_EQ(back.size(), 2u);
    // Which object comes first in the handler's list is not taken for granted; the saved handle
    // decides which one is a, and the remaining one must be b.
    testCommand* la = back[0]->handleRecord.handle == ha ? back[0] : back[1];
    testCommand* lb = la == back[0] ? back[1] : back[0];
    EXPECT_EQ(la->handleRecord.handle, ha);
    EXPECT_EQ(lb->handleRecord.handle, hb);
    EXPECT_EQ(obj_index_list::getObject(ha), la);
    ASSERT_NE(la->timer, nullptr);
    EXPECT_EQ(la->timer->object, la);
    EXPECT_EQ(la->timer->kind, commandObjTimer::kRepair);
    EXPECT_EQ(la->timer->progress, 12.5f);
    EXPECT_EQ(la->jobType, 17);
    EXPECT_EQ(la->pendingState, GS_WALK);
    EXPECT_EQ(la->state, GS_STAND);
    ASSERT_NE(dynamic_cast<testWeapon*>(la->combat), nullptr);
    EXPECT_EQ(la->combat->getWeaponType(), 93);
    EXPECT_EQ(lb->combat, getDummyCombat());
    EXPECT_EQ(la->selection.flags, jxselect::kMarked | jxselect::kSelected);
    ASSERT_NE(la->cloakRecord, nullptr);
    EXPECT_EQ(la->cloakRecord->radius, 7.5f);
    EXPECT_NE(la->patrolLink, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(la->ammo[i], 10 * i - 1);
    EXPECT_EQ(la->carrierHandle, hb);
    EXPECT_EQ(la->effectCount, 3);
    EXPECT_EQ(la->maxHealth, 123.0f);
    EXPECT_EQ(la->level, 3);
    EXPECT_EQ(la->killValue, 4500);
    EXPECT_TRUE(la->repairPending);
    EXPECT_EQ(la->repairersSent, 2);
    EXPECT_TRUE(la->becameNeutral);
    // This list holds object pointers, not handles, so a saved pointer would be worthless. The
    // loaded object has to enter itself again, and a count of 1 also shows that the object from
    // before the load is no longer listed.
    ASSERT_EQ(commandObj::becameNeutralList.count, 1);
    EXPECT_EQ(commandObj::becameNeutralList[0], la);
    ASSERT_NE(la->shield, nullptr);
    EXPECT_EQ(la->shield->maximum, 80.0f);
    EXPECT_EQ(la->shield->object, la);
    ASSERT_NE(la->stunEffect, nullptr);
    EXPECT_EQ(la->stunEffect->object, la);
    EXPECT_EQ(la->stunEffect->countdown.getDuration(), 700);
    EXPECT_EQ(la->chargeCount, 2);
    EXPECT_EQ(la->chargeDamage, 90);
    // No planter was ever set on the saved object, so null is expected here although two charges
    // and their damage are carried over.
    EXPECT_EQ(la->chargePlanter, nullptr);
    EXPECT_EQ(la->chargeNode, nullptr); // saved without a marker
    EXPECT_TRUE(la->boardingVehicle);
    EXPECT_FALSE(la->enteringBuilding);
    EXPECT_EQ(la->heroIndex, 0);
    EXPECT_EQ(la->guardHandle, 77);
    EXPECT_EQ(la->groupNumber, 4);
    EXPECT_EQ(la->speedLevel, 1);
    EXPECT_EQ(la->armourLevel, 2);
    EXPECT_EQ(la->damageLevel, 3);
    EXPECT_FALSE(la->moved);
    EXPECT_EQ(la->lastPosition.y, 2.0f);
    EXPECT_EQ(la->seen, 1);
    EXPECT_FALSE(la->fireResponseToggle);
    EXPECT_TRUE(la->serviceSoundPlayed);
    EXPECT_EQ(la->lastStatsFrame, 99);
    EXPECT_EQ(la->markerCell.set, 1);
    EXPECT_EQ(la->markerCell.column, 20);
    EXPECT_EQ(la->markerCell.row, 30);
    EXPECT_EQ(la->scratch[1], 0);
    EXPECT_EQ(la->mapEntry.category, OBJMAP_COMMAND);

    ASSERT_EQ(commandObj::controlGroups[4].count, 1);
    EXPECT_EQ(commandObj::controlGroups[4][0], uint32_t(ha));
    ASSERT_EQ(commandObj::controlGroups[11].count, 1);
    EXPECT_EQ(commandObj::controlGroups[11][0], uint32_t(hb));
    ASSERT_EQ(commandObj::selectionList.count, 1);
    EXPECT_EQ(commandObj::selectionList[0], uint32_t(ha));
    ASSERT_EQ(commandObj::pendingSelectionList.count, 1);
    EXPECT_EQ(commandObj::currentGroup, 4);
    EXPECT_EQ(commandObj::groupFormation[4], 3);
    EXPECT_EQ(commandObj::looseFormation, 2);
    EXPECT_EQ(commandObj::lastGroupMoveCount, 6);
    EXPECT_EQ(commandObj::currentCommandHandle, ha);
    EXPECT_TRUE(commandObj::selecting);
    EXPECT_EQ(commandObj::lastAttackedHandle, hb);
    EXPECT_EQ(hoverHandle, hb);
    // The objects go before the hero table is cleared, because one of them still carries hero
    // index 0 and should not outlive the entry it names.
    theObjectHandler->deleteAll();
    heroInfo::clearAll();
}

TEST_F(commandArchive, OutOfRangeValuesAreMendedOnLoading) {
    // The first row is sound and must come back unchanged. In the others hero 5 names nobody, as
    // no hero is registered here; group 12 is one past the last; and columns 256 and -1 lie off
    // the map. Bad indices become -1, while a bad marker cell has its set flag dropped. The load
    // itself still succeeds.
    struct Case {
        int32_t hero, group, column;
        int32_t heroBack, groupBack;
        uint8_t markerBack;
    } cases[] = {
        {-1, -1, 10, -1, -1, 1},
        {5, 12, 256, -1, -1, 0},
        {-7, -2, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hero << " " << c.group << " " << c.column);
        auto* o = new testCommand(red, kSniper, "o");
        o->heroIndex = c.hero;
        o->groupNumber = c.group;
        o->markerCell.set = 1;
        o->markerCell.column = c.column;
        // The row is valid in each case, so the column alone decides whether the marker survives.
        o->markerCell.row = 5;
        std::string error;
        ASSERT_TRUE(load(save(), &error)) << error;
        const std::vector<testCommand*> back = commands();
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0]->heroIndex, c.heroBack);
        EXPECT_EQ(back[0]->groupNumber, c.groupBack);
        EXPECT_EQ(back[0]->markerCell.set, c.markerBack);
        // Emptied before the next round, which again expects to find exactly one object.
        theObjectHandler->deleteAll();
    }
}

TEST_F(commandArchive, ASaleInHandIsFinishedAfterALoad) {
    const struct {
        int kind;
        bool sold;
    } cases[] = {
        {commandObjTimer::kSell, true},
        {commandObjTimer::kUpgrade, false},
        {commandObjTimer::kIdle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* o = new testCommand(red, kSniper, "o");
        // The timer is started directly, without going through an order, so that the archive is
        // written while the work is in hand.
        o->timer->start(c.kind, 0, 0, 0);
        std::string error;
        ASSERT_TRUE(load(save(), &error)) << error;
        const std::vector<testCommand*> back = commands();
        ASSERT_EQ(back.size(), 1u);
        // Nothing left to sell: the sale ends on the next step.
        back[0]->health = 0.0f;
        // finishSell reports true for a sale alone and then puts the timer back to idle. For an
        // upgrade or an idle timer it returns false and must leave the kind as it was, so work of
        // another sort is not cut short after a load.
        EXPECT_EQ(back[0]->finishSell(), c.sold);
        EXPECT_EQ(back[0]->timer->kind, c.sold ? int(commandObjTimer::kIdle) : c.kind);
        theObjectHandler->deleteAll();
    }
}

TEST_F(commandArchive, HostileArchivesFailCleanly) {
    auto* o = new testCommand(red, kSniper, "o");
    o->addShield(1.0f, 2.0f);
    o->cloakRecord = new cloak(o);
    o->jobType = 500; // no such type
    std::string error;
    // The object itself accepts the wrong type number; it is the load that checks it. The load
    // must return false with a message that names the field, and not carry on with an index
    // outside the type table.
    EXPECT_FALSE(load(save(), &error));
    EXPECT_NE(error.find("job type"), std::string::npos) << error;

    // Every cut of a sound archive fails without a crash or a leak.
    o = new testCommand(red, kSniper, "o");
    o->addShield(1.0f, 2.0f);
    o->stun(5);
    const std::vector<unsigned char> bytes = save();
    // The cuts start half way and go up in steps of 37 bytes, always staying short of the full
    // length. An archive of 1000 bytes would be tried at 500, 537 and so on up to 981. The bytes
    // are saved once beforehand, so each round cuts the same archive.
    for (size_t cut = bytes.size() / 2; cut < bytes.size(); cut += 37) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(load(part)) << cut;
    }
    theObjectHandler->deleteAll();
}

// ---- queries ---------------------------------------------------------------------------------

TEST_F(commandObjects, DistancesBetweenCommandObjects) {
    // distanceTo returns the square of the distance. From (1, 2) to (4, 6) on the ground it is 3 *
    // 3 + 4 * 4 = 25, not 5, and the heights 5 and -9 play no part. Between two buildings it is 0
    // however far apart they stand, so a caller cannot use it to compare those.
    struct Case {
        int typeA;
        objpos a;
        int typeB;
        objpos b;
        float distance;
    } cases[] = {
        {kDefTower, {0, 0, 0}, kDefTower, {100, 0, 100}, 0.0f}, // two buildings
        {kSniper, {1, 5, 2}, kTank, {4, -9, 6}, 25.0f},         // x and z only
        {kSniper, {3, 0, 4}, kDefTower, {0, 0, 0}, 25.0f},      // to a building without a node
        {kDefTower, {0, 0, 0}, kSniper, {0, 0, 2}, 4.0f},
    };
    for (const Case& c : cases) {
        auto* a = new testCommand(red, c.typeA, "a", c.a);
        auto* b = new testCommand(red, c.typeB, "b", c.b);
        // Measured from positions: the objects have no nodes here.
        ASSERT_EQ(a->getNode(), nullptr);
        EXPECT_FLOAT_EQ(a->distanceTo(b), c.distance) << c.typeA << " " << c.typeB;
        delete a;
        delete b;
    }
}

TEST_F(commandObjects, TheExitPointIsSharedAndFreedBesideTheCarrier) {
    auto* carrier = new testCommand(red, kTank, "carrier", objpos(10, 0, 10));
    auto* p1 = new testCommand(red, kSniper, "p1", objpos(10, 0, 20));
    auto* p2 = new testCommand(red, kSniper, "p2", objpos(0, 0, 10));
    // No ground to search (no engine): the spot stays where it was put.
    objpos& first = carrier->getExitPointFor(p1);
    // The point lies 1.5 from the carrier in the passenger's direction. From (10, 10) towards p1
    // at (10, 20) that is z = 11.5 with x unchanged; towards p2 at (0, 10) it is x = 10 - 1.5 =
    // 8.5.
    EXPECT_FLOAT_EQ(first.z, 11.5f);
    EXPECT_FLOAT_EQ(first.x, 10.0f);
    objpos& second = carrier->getExitPointFor(p2);
    // Both calls return a reference to the same storage, so the second call overwrites the first
    // answer. A caller that needs a point for longer must copy it before asking for another
    // passenger.
    EXPECT_EQ(&first, &second);
    EXPECT_FLOAT_EQ(first.x, 8.5f);
    EXPECT_FLOAT_EQ(first.z, 10.0f);
    // A passenger on the carrier's spot leaves at the spot itself, moved to the first free spot
    // round it: one that keeps 1.0 from the carrier.
    C3dEngine engine;
    for (int32_t& id : engine.modelIds)
        id = -1;
    engine.gridSize[0] = 256;
    the3dEngine = &engine;
    jxtest::landMap ground;
    auto* p3 = new testCommand(red, kSniper, "p3", objpos(10, 0, 10));
    // A copy of the game's generator is drawn from, so the test learns the angle the search is
    // about to use without taking that number from the sequence. The copy has to be made before
    // getExitPointFor draws.
    oxCRandom draw = gameRandom;
    const float a0 = draw.get(0.0f, 359.99f);
    objpos want;
    // Repeats the search on the test's side: it goes out along the spiral and takes the first spot
    // whose squared distance from the carrier is above 1.0. Spots nearer than that, such as the
    // carrier's own place, are passed over.
    for (int k = 0; k < 100; ++k) {
        want = jxtest::spiralSpot(objpos(10, 0, 10), a0, 0.0f, k);
        if (want.distanceSquaredXZ(carrier->position) > 1.0f)
            break;
    }
    objpos& third = carrier->getExitPointFor(p3);
    EXPECT_NEAR(third.x, want.x, 1e-3f);
    EXPECT_NEAR(third.z, want.z, 1e-3f);
    // The engine is a local variable, so the global pointer is cleared before the function ends.
    // The objects below are then destroyed without an engine, as in the other tests.
    the3dEngine = nullptr;
    EXPECT_EQ(&carrier->getEntryPoint(), &carrier->position);
    for (auto* o : {carrier, p1, p2, p3})
        delete o;
}

// A unit class for the carrier chains.
class rider : public jxtest::testSob {
  public:
    rider(player* who) : testSob(who, kTank) {}
    int executeOrder() override { return 0; }
};

TEST_F(commandObjects, TheOutermostCarrierFollowsLiveLinksOnly) {
    rider inner(red), middle(red), outer(red);
    // inner sits in middle, middle in outer; outer stands on the map.
    inner.inCargo = inner.carrierHandle = middle.handleRecord.handle;
    middle.inCargo = middle.carrierHandle = outer.handleRecord.handle;
    EXPECT_EQ(commandObj::findOutermostCarrier(&inner), &outer);
    EXPECT_EQ(commandObj::findOutermostCarrier(&outer), &outer);
    EXPECT_EQ(commandObj::findOutermostCarrier(nullptr), nullptr);
    // The carrier handles do not count: cleared aboard, or naming a carrier still walked to.
    middle.carrierHandle = 0;
    // Adding kEntries gives a handle with the same slot but one that no live object bears. If the
    // walk used carrierHandle it would stop here, so reaching outer shows that inCargo alone is
    // followed.
    inner.carrierHandle = inner.handleRecord.handle + obj_index_list::kEntries;
    EXPECT_EQ(commandObj::findOutermostCarrier(&inner), &outer);
    // The cargo handle is gone: the unit stands on its own.
    inner.inCargo = 12345 * obj_index_list::kEntries + 1;
    // A link that names no live object ends the walk, and the answer is the last unit reached,
    // here inner itself. Null is returned for a null argument.
    EXPECT_EQ(commandObj::findOutermostCarrier(&inner), &inner);
    // The riders are destroyed in reverse order: outer, then middle, then inner. The links are
    // cleared first, so that no destructor meets a handle of a rider that is already gone.
    inner.inCargo = middle.inCargo = 0;
}

TEST_F(commandObjects, SmallQueries) {
    auto* o = new testCommand(red, kSniper, "o");
    // Veteran levels.
    for (int lvl : {1, 2, 5}) {
        o->setLevel(lvl);
        EXPECT_EQ(o->getLevel(), lvl);
        // Accuracy starts at 0.5 and gains 0.1 per level above the first: 0.5 at level 1, 0.6 at
        // level 2 and 0.9 at level 5.
        EXPECT_FLOAT_EQ(o->getAccuracyFactor(), 0.5f + 0.1f * float(lvl - 1));
    }
    // Terrain: the structure bit is added to what the type cannot go on.
    EXPECT_EQ(o->getCannotGoOn(), o->info->getCannotGoOn() | 0x80000000u);
    EXPECT_EQ(o->getCanGoOn(), o->info->getCanGoOn());
    // Operational states.
    for (uint16_t s : {GS_STAND, GS_WORK, GS_UNDER_REPAIR, GS_DIE}) {
        o->state = s;
        EXPECT_EQ(o->isOperational(), s == GS_WORK || s == GS_UNDER_REPAIR) << s;
    }
    // Repair orders entering and leaving the queue.
    orderPacket repair(ORDER_REPAIR), move(ORDER_MOVE);
    // The packets are handed straight to the two notifications without entering the queue. A move
    // order passing through must leave repairPending as it is, whether it is set or not.
    o->orderAdded(&move);
    EXPECT_FALSE(o->repairPending);
    o->orderAdded(&repair);
    EXPECT_TRUE(o->repairPending);
    o->orderRemoved(&move);
    EXPECT_TRUE(o->repairPending);
    o->orderRemoved(&repair);
    EXPECT_FALSE(o->repairPending);
    // Selection bit and commandability.
    EXPECT_FALSE(o->isSelected());
    o->selection.flags |= jxselect::kSelected;
    EXPECT_TRUE(o->isSelected());
    EXPECT_TRUE(o->isCommandable());
    // Ammunition: full until a mount of the current weapon is below its load.
    testWeapon weapon;
    // The type's own default weapon is used, because the check compares each mount with that
    // weapon's full load, and the constructor has filled the mounts from the same figures.
    weapon.weapon = objectInfoTable[kSniper]->getDefaultWeapon();
    ASSERT_NE(weapon.weapon, 0);
    o->combat = &weapon;
    EXPECT_TRUE(o->isAmmoFull());
    const int full = objectInfo::getNumShotsOf(weapon.weapon, 0);
    o->ammo[0] = full - 1;
    EXPECT_FALSE(o->isAmmoFull());
    o->ammo[0] = full;
    o->ammo[5] = -100; // past the type's mounts: not asked
    EXPECT_EQ(o->isAmmoFull(), objectInfoTable[kSniper]->getMaxWeapons() <= 5);
    // The weapon is a local variable while the object frees its combat component when it dies, so
    // the pointer is taken away before the delete.
    o->combat = nullptr;
    delete o;
}

TEST_F(commandObjects, APositionRefreshFollowsEveryMoveOfTheNodeOrItsParent) {
    // Radius queries ask through the table, the target search directly: both must see a move
    // made after the last refresh, of the node or of a node above it.
    struct Case {
        const char* what;
        void (*move)(oxCNode& parent, oxCNode& body);
    } cases[] = {
        {"nothing moved", [](oxCNode&, oxCNode&) {}},
        {"the node moved",
         [](oxCNode&, oxCNode& body) {
             body.setTranslation(oxCVector3d(1.5f, 0.25f, -2.0f), OX_TRANSFORM_ADD);
         }},
        {"the parent moved",
         [](oxCNode& parent, oxCNode&) {
             parent.setTranslation(OX_AXIS_Z, 7.0f, OX_TRANSFORM_ADD);
         }},
        {"the parent turned",
         [](oxCNode& parent, oxCNode&) { parent.setRotation(OX_AXIS_Y, 30.0f, OX_TRANSFORM_ADD); }},
    };
    auto* o = new testCommand(red, kSniper, "o", objpos(9, 9, 9));
    std::unique_ptr<oxCNode> parent(oxCNode::createNode(OX_NODE_TYPE_GROUP));
    oxCNode* body = oxCNode::createNode(OX_NODE_TYPE_GROUP);
    ASSERT_TRUE(parent && body);
    parent->addChild(body);
    parent->setTranslation(oxCVector3d(10.0f, 0.0f, 20.0f), OX_TRANSFORM_SET);
    body->setTranslation(oxCVector3d(3.0f, 1.0f, 4.0f), OX_TRANSFORM_SET);
    o->setNode(body);
    // The same object seen as its base class, so the call goes through virtual dispatch, while o->
    // names the test class directly. Both ways have to give the same fresh answer.
    game_object& asked = *o;
    for (bool direct : {false, true}) {
        const auto refresh = [&]() -> objpos& {
            return direct ? o->updatePosition() : asked.updatePosition();
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // A refresh just before the move brings any remembered position up to date. A refresh
            // that then trusted its memory, and missed the change, would return the old place and
            // fail.
            refresh();
            c.move(*parent, *body);
            oxCMatrix4d world;
            // The expected place is worked out from the nodes themselves, with null as the
            // reference so that all parents count. The moves add up from case to case, so no fixed
            // numbers could stand here.
            body->getRelativeMatrix(world, nullptr);
            const objpos& got = refresh();
            EXPECT_EQ(oxCVector3d(got.x, got.y, got.z), world.getTranslation()) << direct;
            // The answer is a reference to the object's own position field, so a refresh also
            // updates what other code reads from that field.
            EXPECT_EQ(&got, &o->position);
        }
    }
    // Without a node the kept position stands.
    o->setNode(nullptr);
    o->position = objpos(1, 2, 3);
    EXPECT_EQ(asked.updatePosition().z, 3.0f);
    EXPECT_EQ(o->updatePosition().x, 1.0f);
    delete o;
}

TEST_F(commandObjects, EffectsAreFoundByKeyUntilTheListEnds) {
    // The end of the list is an entry with both a null placement and key 0. Entry 1 has key 0 too,
    // but its placement is not null, so a search for 0 finds it and goes no further. Key 4 stands
    // behind the end and is not found. The address 8 just has to differ from null and is never
    // followed.
    static const effectListEntry list[] = {
        {nullptr, 1}, {reinterpret_cast<const effectPlacement*>(8), 0}, {nullptr, 3}, {nullptr, 0},
        {nullptr, 4},
    };
    auto* o = new testCommand(red, kSniper, "o");
    struct listed : public comInfo {
        const effectListEntry* getEffectList() override { return list; }
    } record;
    objectInfo* builtIn = o->info;
    o->info = &record;
    EXPECT_EQ(o->findEffect(1), &list[0]);
    EXPECT_EQ(o->findEffect(3), &list[2]);
    EXPECT_EQ(o->findEffect(0), &list[1]);
    EXPECT_EQ(o->findEffect(4), nullptr); // behind the end
    EXPECT_EQ(o->findEffect(9), nullptr);
    o->info = builtIn;
    delete o;
}

// ---- ownership and orders --------------------------------------------------------------------

TEST_F(commandObjects, TransferToHandsARobotOverAndLeavesOthersAlone) {
    // The sniper and the construction robot can change hands; the tank, the tower and the flag
    // cannot. A refused transfer has to return false and leave the owner, the orders and the
    // patrol untouched, so a caller need not undo anything.
    struct Case {
        int type;
        bool moves;
    } cases[] = {{kSniper, true},
                 {kConstructionRobot, true},
                 {kTank, false},
                 {kDefTower, false},
                 {game_object::kFlagType, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type);
        auto* o = new testCommand(red, c.type, "o");
        o->orders.add(orderPacket(ORDER_MOVE), 0);
        patrolPath path("p", nullptr, 0, 0, 0);
        o->joinPatrolPath(&path, 0);
        // The constructor sets kMarked by itself, so the flags are cleared first. Finding kMarked
        // afterwards then proves that the transfer set it.
        o->selection.flags = 0;
        const int32_t redCount = red->getTypeCount(c.type), blueCount = blue->getTypeCount(c.type);
        jxtest::clearJournal();
        EXPECT_EQ(o->transferTo(blue), c.moves);
        EXPECT_EQ(o->owner, c.moves ? blue : red);
        if (c.moves) {
            EXPECT_EQ(red->getTypeCount(c.type), redCount - 1);
            EXPECT_EQ(blue->getTypeCount(c.type), blueCount + 1);
            EXPECT_EQ(red->findFirstObjectOfType(c.type), nullptr);
            EXPECT_EQ(blue->findFirstObjectOfType(c.type), o);
            EXPECT_EQ(o->orders.count, 0);
            // The old owner's orders are dropped, but the list must be left open, or the new
            // owner's orders could not be added.
            EXPECT_EQ(o->orders.flags & orderList::open, orderList::open);
            EXPECT_EQ(o->pendingState, GS_STAND);
            EXPECT_EQ(o->selection.flags, jxselect::kMarked);
            EXPECT_EQ(o->patrolLink, nullptr);
            EXPECT_EQ(path.units.count, 0);
        } else {
            EXPECT_EQ(o->orders.count, 1);
            EXPECT_NE(o->patrolLink, nullptr);
            EXPECT_EQ(path.units.count, 1);
        }
        // The object goes while the path is still alive. The path is a local of this round, and in
        // the refused cases the object is still on it, so its destructor has to take it off a path
        // that exists.
        delete o;
    }
    // A robot of another player than the local one leaves its patrol too, on every machine
    // alike.
    ASSERT_NE(getLocalPlayer(), blue);
    auto* given = new testCommand(blue, kSniper, "given");
    patrolPath path("p", nullptr, 0, 0, 0);
    given->joinPatrolPath(&path, 0);
    EXPECT_TRUE(given->transferTo(red));
    EXPECT_EQ(given->patrolLink, nullptr);
    EXPECT_EQ(path.units.count, 0);
    delete given;
}

TEST_F(commandObjects, PanelOrdersSendShieldAndCloakOrdersOnly) {
    auto* o = new testCommand(red, kTank, "o");
    // The kind is looked at before the code. Kind 1 sends the two known codes and reports an
    // unknown one as an error; kind 2 is passed over in silence, even with a code that kind 1
    // would send.
    struct Case {
        int kind, code;
        bool sent, reported;
    } cases[] = {
        {1, 32840, true, false},
        {1, 32841, true, false},
        {1, 32842, false, true},
        {2, 32840, false, false},
    };
    auto* capture = new jxtest::CaptureSink;
    ASSERT_TRUE(gameError.addSink(capture, true));
    for (const Case& c : cases) {
        capture->lines.clear();
        // A message sent takes the next sequence number.
        const int32_t before = theJx.orders.nextSequence();
        // nextSequence() takes a number itself, so the number is put back before the order. If it
        // were not, before and after would differ in each case. With 7 as the next number, a
        // silent order gives 7 again and a sent one gives 8.
        theJx.orders.setSequence(before);
        o->panelOrder(c.kind, c.code, 0, false, 0);
        const int32_t after = theJx.orders.nextSequence();
        theJx.orders.setSequence(after);
        EXPECT_EQ(after != before, c.sent) << c.code;
        ASSERT_EQ(capture->lines.size(), c.reported ? 1u : 0u) << c.code;
        if (c.reported)
            EXPECT_NE(capture->lines[0].find("commandObj::panelOrder, unhandled!!"),
                      std::string::npos);
    }
    // The error output is global and outlasts this test, so the sink is taken out before later
    // tests report anything.
    gameError.removeSink(capture);
    delete o;
}

TEST_F(commandObjects, TheBecameNeutralListHoldsObjectsOnceAndForgetsDeletedOnes) {
    auto* a = new testCommand(neutral, kTank, "a");
    auto* b = new testCommand(neutral, kDefTower, "b");
    a->addToBecameNeutralList();
    a->addToBecameNeutralList();
    b->addToBecameNeutralList();
    // Three calls, two entries: adding the same object again must not list it twice, as emptying
    // the list or deleting the object would then meet it a second time.
    EXPECT_EQ(commandObj::becameNeutralList.count, 2);
    delete b; // gone before the list was emptied
    // The destructor takes the object out of the list. The list holds bare pointers, so an entry
    // left behind would make emptyBecameNeutralList() write to freed memory.
    ASSERT_EQ(commandObj::becameNeutralList.count, 1);
    commandObj::emptyBecameNeutralList();
    EXPECT_EQ(commandObj::becameNeutralList.count, 0);
    EXPECT_FALSE(a->becameNeutral);
    delete a;
}

// ---- warnings, stun, shields, cover, charges --------------------------------------------------

TEST_F(commandObjects, TheUnderAttackWarningComesOnceUntilAnotherObject) {
    inventory log{inventory::layoutRecord()};
    leadercam camera{leadercam::layoutRecord()};
    // The camera and the log are locals put into the global dialog table. Both slots are set back
    // to null at the end, before the two go out of scope.
    theObjectDialog.menus[leadercam::kDialogId] = &camera;
    auto* unit = new testCommand(red, kTank, "unit");
    auto* tower = new testCommand(red, kDefTower, "tower");
    auto* flag = new testCommand(red, game_object::kFlagType, "flag");
    auto* enemy = new testCommand(blue, kTank, "enemy");
    struct Case {
        testCommand* object;
        bool logOpen;
        bool shown; // the leader camera shows it, for 10 seconds
        int logged; // 1 a line reached the log, 0 none, -1 not asked (a test object is no unit:
                    // the log cannot tell whose it is)
        bool voice; // the under-attack line was asked for (it starts its stamp)
    } cases[] = {
        {unit, true, true, 1, true},
        {unit, true, false, 0, false}, // the same object again: nothing
        {tower, true, true, 1, true},
        {flag, false, true, 0, false},   // no log to post to: no voice
        {enemy, true, false, -1, false}, // not the local player's
        {unit, true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->name);
        theObjectDialog.menus[objectDialog::kMessageLog] = c.logOpen ? &log : nullptr;
        // Each case starts with an idle camera: a running showing would hold the view.
        camera.stopShowing();
        // Clears the announcement stamps, so a stamp found after the call comes from this case and
        // not from a line asked for in an earlier one.
        resetSfxChannels();
        const size_t before = log.history().size();
        c.object->warnUnderAttack();
        EXPECT_EQ(sfxAnnouncementStamps[0] != 0, c.voice);
        EXPECT_EQ(camera.getShownObject(), c.shown ? c.object->handleRecord.handle : -1);
        EXPECT_EQ(camera.isTimed(), c.shown);
        if (c.logged >= 0)
            EXPECT_EQ(log.history().size(), before + size_t(c.logged));
        // The last attacked object is noted in each case, also when no warning is given. That is
        // why the repeated unit stays silent in the second row, yet warns again in the last one:
        // the tower, the flag and the enemy were noted in between.
        EXPECT_EQ(commandObj::lastAttackedHandle, c.object->handleRecord.handle);
    }
    for (auto* o : {unit, tower, flag, enemy})
        delete o;
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
    theObjectDialog.menus[leadercam::kDialogId] = nullptr;
}

TEST_F(commandObjects, StunIsMadeThenExtendedAndShieldsComeAndGo) {
    auto* o = new testCommand(red, kTank, "o");
    o->stun(300);
    objstun* first = o->getStun();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object, o);
    o->stun(200);
    EXPECT_EQ(o->getStun(), first);
    // A second stun adds its time to the one running, 300 + 200 = 500, and keeps the same effect
    // object. The clock does not move between the calls, so nothing has been used up yet.
    EXPECT_EQ(first->countdown.getRemaining(), 500);
    o->removeStun();
    EXPECT_EQ(o->getStun(), nullptr);

    o->addShield(3.0f, 150.0f);
    ASSERT_NE(o->shield, nullptr);
    EXPECT_EQ(o->shield->object, o);
    EXPECT_EQ(o->shield->size, 3.0f);
    EXPECT_EQ(o->shield->maximum, 150.0f);
    o->removeShield();
    EXPECT_EQ(o->shield, nullptr);
    delete o;
}

TEST_F(commandObjects, ForceGeneratorsCoverUnitsWithinTwentyWhileTheirShieldIsUp) {
    rider unit(red);
    unit.position = objpos(100, 0, 100);
    EXPECT_FALSE(unit.findCoveringShield());
    // The distance is taken in three dimensions from (100, 0, 100) and must be below 20. (110, 0,
    // 110) is about 14.1 away and covers; (110, 0, 118) is about 20.6 away and does not. Straight
    // up, 19 covers and exactly 20 does not. A shield that is down, a generator without one and
    // another player's generator give no cover.
    struct Case {
        objpos at;
        bool shielded;
        uint8_t up;
        player* owner;
        bool covers;
    } cases[] = {
        {{110, 0, 110}, true, 1, red, true},   {{110, 0, 118}, true, 1, red, false},
        {{100, 19, 100}, true, 1, red, true},  {{100, 20, 100}, true, 1, red, false},
        {{105, 0, 105}, true, 0, red, false},  {{105, 0, 105}, false, 0, red, false},
        {{105, 0, 105}, true, 1, blue, false},
    };
    for (const Case& c : cases) {
        auto* g = new testCommand(c.owner, kForceGenerator, "g", c.at);
        if (c.shielded) {
            g->addShield(1.0f, 1.0f);
            g->shield->active = c.up;
        }
        EXPECT_EQ(unit.findCoveringShield(), c.covers) << c.at.x << " " << c.at.y << " " << c.at.z;
        // Removed at the end of each round, so that a generator that covers cannot answer for the
        // next case.
        delete g;
    }
}

// The game clock after frames steps of its fixed frame.
void advanceClock(int frames) {
    for (int i = 0; i < frames; ++i)
        gameClock.update(false);
}

// A running game on the fixed frame, its clock one frame in: the frame's length.
int64_t startGameClock() {
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1); // the fixed frame
    gameClock.init();
    // One step is taken after init so that a frame has passed and its length can be read. Callers
    // divide their waiting time by that length to get a number of frames.
    advanceClock(1);
    return gameClock.getFrameTime();
}

TEST_F(commandObjects, ChargesDetonateTogetherAtTheFirstOnesTimeout) {
    const int64_t frame = startGameClock();
    ASSERT_GT(frame, 0);
    objectInfo* charge = objectInfoTable[kChargeShot];
    ASSERT_NE(charge, nullptr);
    // The catalogue record is shared by all tests. The values changed here are kept first and
    // written back at the end.
    const int timeout = charge->getTimeout(1);
    const float damage = charge->getDamage(1);
    charge->setTimeout(10, 1); // one second
    // The fraction is dropped as each charge is attached: one charge counts 40 and two count 80,
    // not 81.
    charge->setDamage(40.5f, 1);
    auto* o = new testCommand(red, kDefTower, "o", objpos(4, 0, 6));
    o->health = 500.0f;
    // Charges blast with radius 4 between multipliers 1.5 and 0.5.
    const float radius = charge->getShotDamageRadius(1);
    const float upper = charge->getShotDamageRadiusUpperLimit(1);
    const float lower = charge->getShotDamageRadiusLowerLimit(1);
    charge->setShotDamageRadius(4.0f, 1);
    charge->setShotDamageRadiusUpperLimit(1.5f, 1);
    charge->setShotDamageRadiusLowerLimit(0.5f, 1);
    // The tower itself stands outside its own splash: its centre is elsewhere.
    o->centre = objpos(40, 0, 60);
    // It stands 2 away from the tower at (4, 0, 6), half of the blast radius 4. The square of one
    // half is 0.25, which gives the multiplier 1.5 - 0.25 = 1.25. With 80 damage it loses 100 of
    // its 200 health.
    auto* bystander = new testCommand(blue, kDefTower, "bystander", objpos(4, 0, 8));
    bystander->centre = bystander->position;
    bystander->health = 200.0f;
    rider planter(blue);
    o->attachCharge(&planter);
    EXPECT_EQ(o->chargePlanter, &planter);
    EXPECT_EQ(o->chargeCount, 1);
    EXPECT_EQ(o->chargeDamage, 40);
    // Half way, a second charge adds its damage without a new countdown.
    advanceClock(int(500 / frame));
    o->attachCharge(nullptr);
    EXPECT_EQ(o->chargeCount, 2);
    EXPECT_EQ(o->chargeDamage, 80);
    // The first planter is kept. The later charge was attached with null, which must not wipe out
    // who is to be credited for the blast.
    EXPECT_EQ(o->chargePlanter, &planter);
    o->updateCharges();
    EXPECT_EQ(o->chargeCount, 2);
    EXPECT_EQ(o->health, 500.0f);
    // Together with the first wait this makes about 1100 milliseconds since the first charge but
    // just 600 since the second. Both going off now shows that the one-second countdown belongs to
    // the first.
    advanceClock(int(600 / frame));
    jxtest::clearJournal();
    o->updateCharges();
    // Both charges hit as one blow of 80, taking 500 to 420. The count, the damage and the planter
    // are cleared with it, so the next update finds nothing to set off again.
    EXPECT_EQ(o->health, 420.0f);
    EXPECT_EQ(o->chargeCount, 0);
    EXPECT_EQ(o->chargeDamage, 0);
    EXPECT_EQ(o->chargePlanter, nullptr);
    // The splash of the charges' damage reached the bystander half way out: a quarter of the
    // way (the square of the distance) from the upper multiplier to the lower, times the damage.
    EXPECT_FLOAT_EQ(bystander->health, 200.0f - (1.5f - 0.25f * (1.5f - 0.5f)) * 80.0f);
    // Nothing more happens until a new charge.
    jxtest::clearJournal();
    o->updateCharges();
    EXPECT_TRUE(jxtest::journal().empty());
    EXPECT_EQ(o->health, 420.0f);
    charge->setTimeout(timeout, 1);
    charge->setDamage(damage, 1);
    charge->setShotDamageRadius(radius, 1);
    charge->setShotDamageRadiusUpperLimit(upper, 1);
    charge->setShotDamageRadiusLowerLimit(lower, 1);
    delete bystander;
    delete o;
}

TEST_F(commandObjects, TheCompanionsStepRunsTheChargesWhileAChargeOrItsMarkerIsLeft) {
    const int64_t frame = startGameClock();
    ASSERT_GT(frame, 0);
    // A count of 0 with a marker means a leftover, and the step removes the marker. A count of -1
    // is not treated as none: count and marker both stay. With charges present nothing changes
    // until the countdown has ended.
    struct Case {
        int32_t charges;
        bool expired;
        bool marker;
        int32_t chargesAfter;
        bool markerKept;
        float healthAfter;
    } cases[] = {
        {0, false, false, 0, false, 500.0f},
        {0, false, true, 0, false, 500.0f}, // a marker left over is taken away
        {-1, false, true, -1, true, 500.0f},
        {1, false, true, 1, true, 500.0f}, // counting down
        {1, true, true, 0, false, 460.0f}, // the countdown ended: the charge blasts
        {1, true, false, 0, false, 460.0f},
        {2, true, false, 0, false, 460.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.charges << " " << c.expired << " " << c.marker);
        auto* o = new testCommand(red, kDefTower, "o", objpos(4, 0, 6));
        o->centre = objpos(40, 0, 60); // outside its own splash
        o->health = 500.0f;
        std::unique_ptr<oxCNode> holder(oxCNode::createNode(OX_NODE_TYPE_GROUP));
        std::unique_ptr<oxCNode> marker(oxCNode::createNode(OX_NODE_TYPE_GROUP));
        ASSERT_TRUE(holder && marker);
        if (c.marker) {
            holder->addChild(marker.get());
            o->chargeNode = marker.get();
        }
        o->chargeCount = c.charges;
        // This is the sum for all charges, not the damage of each. The last case has two charges
        // and still loses 40, from 500 to 460.
        o->chargeDamage = 40;
        // The wait further down is 200 milliseconds in frames plus one more frame, so it passes
        // this countdown even if the division rounds down to zero.
        o->chargeTimer.start(100);
        if (c.expired)
            advanceClock(int(200 / frame) + 1);
        o->updateCompanions();
        EXPECT_EQ(o->chargeCount, c.chargesAfter);
        EXPECT_EQ(o->chargeNode != nullptr, c.markerKept);
        // The marker's parent shows whether the step really took it out of the scene, not just
        // forgot its pointer. In the cases without a marker it was never added, so its parent is
        // null as expected.
        EXPECT_EQ(marker->getParent() != nullptr, c.markerKept);
        EXPECT_EQ(o->health, c.healthAfter);
        // The nodes belong to the test, so the object lets go of the marker before it dies.
        // Unlinking then takes the marker off its holder, as the marker is freed first and the
        // holder must not keep a freed child.
        o->chargeNode = nullptr;
        marker->unlink();
        delete o;
    }
}

} // namespace
