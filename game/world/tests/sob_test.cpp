// Mobile units: construction and destruction, the route requests, the order execution with its
// common tail, arrival (patrol, flag, service), stopping, dying by cause, the selection feedback,
// the target line, and the archive form with the unit hanging under its path node.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/resourcetables.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "gui/objectdialog.h"
#include "ingame/keys.h"
#include "ingame/leadercam.h"
#include "mission/heroblocks.h"
#include "oxnode.h"
#include "oxpath.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "recordingcontext.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/effecttable.h"
#include "tests/support/journal.h"
#include "tests/support/landmap.h"
#include "tests/support/overlayprobe.h"
#include "tests/support/playertable.h"
#include "tests/support/reconsightings.h"
#include "tests/support/stagedeffects.h"
#include "tests/support/testholders.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpanel.h"
#include "tests/support/testpointer.h"
#include "tests/support/testsob.h"
#include "tests/support/worldarchive.h"
#include "world/apath.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/selectunit.h"
#include "world/shield.h"
#include "world/sob.h"
#include "world/tests/testobjects.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Passed to initMap as the size of the route map. Positions in these tests stay well inside it;
// the largest x or z used is 41, so a new test that goes past 63 would need a larger map.
constexpr int kSide = 64;
constexpr uint32_t kLand = 0x1;
// Object type numbers. They are given to the unit constructors and also used directly as indices
// into objectInfoTable, so each must name an existing catalogue entry.
constexpr int kRobot = 1;
constexpr int kConstructionRobot = 9;
constexpr int kLightTank = 11;
constexpr int kTank = 12;
constexpr int kApc = 15;
constexpr int kTransportHelicopter = 22;
constexpr int kDefTower = 40;
constexpr int kFlagType = 138;
constexpr int kKillKey = 32;

// A real fighting component that also writes the calls the unit makes to the journal.
class recordingCombat : public combat {
  public:
    // Each override writes its note before it calls the base, so a nested call to another
    // overridden method is journaled after the one that caused it. The tests compare whole
    // entries, which makes the exact wording and the single spaces part of what they rely on.
    void stopAttack() override {
        jxtest::note("combat::stopAttack");
        combat::stopAttack();
    }
    // Both arguments go into the entry in decimal, weapon first. The weapon order with 3 in its
    // first word is therefore expected as "combat::setWeaponMount 3 0".
    void setWeaponMount(int weapon, int mount) override {
        jxtest::note("combat::setWeaponMount " + std::to_string(weapon) + " " +
                     std::to_string(mount));
        combat::setWeaponMount(weapon, mount);
    }
    // The bits are written in decimal, not hex: a call with 0x100 is journaled as
    // "combat::removeAggression 256", the entry the order test looks for.
    void removeAggression(uint16_t bits) override {
        jxtest::note("combat::removeAggression " + std::to_string(bits));
        combat::removeAggression(bits);
    }
    void toggleAggression(uint16_t bits) override {
        jxtest::note("combat::toggleAggression " + std::to_string(bits));
        combat::toggleAggression(bits);
    }
    void addDefaultAggression(uint16_t bits) override {
        jxtest::note("combat::addDefaultAggression " + std::to_string(bits));
        combat::addDefaultAggression(bits);
    }
    void removeDefaultAggression(uint16_t bits) override {
        jxtest::note("combat::removeDefaultAggression " + std::to_string(bits));
        combat::removeDefaultAggression(bits);
    }
    void toggleDefaultAggression(uint16_t bits) override {
        jxtest::note("combat::toggleDefaultAggression " + std::to_string(bits));
        combat::toggleDefaultAggression(bits);
    }
    void resetAggression() override {
        jxtest::note("combat::resetAggression");
        combat::resetAggression();
    }
};
// Registers the class for creation by name. The archive tests save units that carry this
// component, so the name has to be known before a load can build one again.
poNDynCreate::factory<recordingCombat> recordingCombatFactory("sobTestCombat");

// A unit of the test: what the unit classes decide (carrier, on the ground) is the test's; it
// stands in the live-object list so that the archive carries it. It fights with a real
// component that journals the unit's calls.
class unit : public jxtest::testSob {
  public:
    // The archive's; a node of the test's when asked (no engine makes models here).
    unit() {
        // nodesOnLoad is read here, while the object is being built, so a test has to set it
        // before the load starts and take it back afterwards. With the flag off, ownNode stays
        // null and getNode falls back to the inherited node.
        if (nodesOnLoad)
            ownNode = oxCNode::createNode(OX_NODE_TYPE_GROUP);
    }
    // Attaches the journaling component first, then places the unit. It joins the live-object list
    // only when a handler exists: the plain mobileUnits tests run without one, so their units can
    // live on the stack, while the archive tests create the handler and make their units with new.
    unit(player* owner, int type, objpos at = objpos(10, 0, 10)) : testSob(owner, type) {
        (new recordingCombat)->attachTo(this);
        position = at;
        if (theObjectHandler)
            theObjectHandler->addFirst(this);
    }
    // The unit owns ownNode and frees it before the base destructors run. Deleting null does
    // nothing, so units that never got a node need no check.
    ~unit() override { delete ownNode; }
    // A node given by the test takes precedence over the inherited one. The archive test depends
    // on this: it hangs getNode() under the path node and expects the same link after the load.
    oxCNode* getNode() const override { return ownNode ? ownNode : node; }
    bool isCarrier() override { return carrier; }
    bool isOnGround() override { return onGround; }
    // Notes the carrier's handle first and the passenger's second, and does nothing else. As the
    // base is not called, a passenger whose inCargo becomes 0 in a test had it cleared by its own
    // code, not by this method.
    void removeCargo(int handle) override {
        jxtest::note("removeCargo " + std::to_string(handleRecord.handle) + " " +
                     std::to_string(handle));
    }

    // The answer isCarrier gives. It starts false here, unlike in carrierUnit further down, where
    // it starts true.
    bool carrier = false;
    bool onGround = true;
    // Owned by the unit; null means that getNode answers the inherited node.
    oxCNode* ownNode = nullptr;
    // Static because the archive builds units through the default constructor, which leaves a test
    // no argument to pass.
    static bool nodesOnLoad;
};
bool unit::nodesOnLoad = false;
poNDynCreate::factory<unit> unitFactory("sobTestUnit");

// A territory flag that can be put at a chosen place. The base constructor takes no position, so
// it is written afterwards.
class flagObject : public terrFlag {
  public:
    flagObject(player* owner, objpos at) : terrFlag(owner, kFlagType) { position = at; }
    // Does nothing, so a flag in a test takes no action of its own and changes only through the
    // unit under test.
    int executeOrder() override { return 0; }
};

objpos at(float x, float y, float z) {
    return objpos(x, y, z);
}

// Shared ground for the tests: a route map, an object map and three players, of whom red is the
// local one. There is no engine and no object handler by default; a test that needs either sets it
// up itself, and one that sets the3dEngine has to put it back.
class mobileUnits : public ::testing::Test {
  protected:
    // The maps and players must exist before a test builds its first unit. The journal is cleared
    // last, so a test begins with no entries left over from an earlier test or from this setup.
    void SetUp() override {
        ASSERT_TRUE(attributeMap::routeManager.initMap(kSide, kLand));
        theObjectMap = new ObjectMap(16, 256.0f);
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        jxtest::clearJournal();
    }
    // The object handler goes first, while the object map and the players still exist, and the
    // player table goes last. The globals are set to null after the deletes because code such as
    // the unit constructor tests them. Without a handler the delete acts on null and has no
    // effect.
    void TearDown() override {
        networkGame = false;
        delete theObjectHandler;
        theObjectHandler = nullptr;
        apath::discard();
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
    }
    // Writes the words as integers from index 0 upward. With no words the packet carries its type
    // alone, which is how the tests give an order without a target or position.
    static orderPacket order(int32_t type, std::vector<int32_t> words = {}) {
        orderPacket p(type);
        for (size_t i = 0; i < words.size(); ++i)
            p.setInt(int(i), words[i]);
        return p;
    }
    // Puts the position at word 0, so it suits orders whose position comes first. An order that
    // starts with a handle, such as the flag order, keeps its position from word 1 on.
    static orderPacket moveTo(int32_t type, objpos to) {
        orderPacket p(type);
        p.setPositionAt(0, to);
        return p;
    }
    // Compares whole entries, not prefixes: "combat::removeAggression 25" would not match
    // "combat::removeAggression 256".
    static bool journaled(const std::string& entry) {
        for (const std::string& e : jxtest::journal())
            if (e == entry)
                return true;
        return false;
    }

    // The player table holds these three, and TearDown clears it, so the tests do not delete them.
    // They take the slots 0, 1 and 2 in this order.
    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
};

// ---- construction and destruction ------------------------------------------------------------

TEST_F(mobileUnits, ConstructionCountsTheUnitScalesItsHealthAndGivesItACloak) {
    objectInfo* tank = objectInfoTable[kTank];
    const int32_t unitClass = int32_t(tank->getUnitClassType());
    // The factor has to be set before the unit is built, since the health is read straight after
    // construction. A maxHealth of 200, for example, would give 300.
    red->setHealthFactor(unitClass, 1.5f);
    const int32_t units = red->getUnitCount();
    const int16_t inClass = red->getUnitClassCount(unitClass);
    // What a search left in the shared formation.
    theFormation.grid[3][4] = 1;
    // These values and the grid cell above differ from what a reset leaves, so the checks below
    // cannot pass on a formation nobody touched.
    theFormation.spread = 2.0f;
    theFormation.ignoreGrid = true;
    {
        // The inner block ends the unit's life before the last two checks, which then see the
        // counts after its destructor has run.
        unit u(red, kTank);
        EXPECT_EQ(red->getUnitCount(), units + 1);
        EXPECT_EQ(red->getUnitClassCount(unitClass), inClass + 1);
        EXPECT_FLOAT_EQ(u.health, tank->maxHealth * 1.5f);
        ASSERT_NE(u.cloakRecord, nullptr);
        EXPECT_EQ(u.cloakRecord->selfCloak, tank->getCanCloak());
        EXPECT_EQ(u.version(), -1);
        // The shared formation is reset.
        EXPECT_EQ(theFormation.grid[3][4], 0);
        // The reset does not leave the whole grid at zero: the cell 16,16 holds 1 afterwards,
        // while the dirtied cell 3,4 is back to 0.
        EXPECT_EQ(theFormation.grid[16][16], 1);
        EXPECT_EQ(theFormation.spread, 0.0f);
        EXPECT_FALSE(theFormation.ignoreGrid);
    }
    EXPECT_EQ(red->getUnitCount(), units);
    EXPECT_EQ(red->getUnitClassCount(unitClass), inClass);
}

TEST_F(mobileUnits, DestructionLetsGoOfTheRouteAndTheRadiation) {
    // Made with new so that the destruction happens at a chosen point and the number of parked
    // routes can be read after it.
    auto* u = new unit(red, kTank);
    u->startPathTo(at(30, 0, 30), true);
    u->irradiate();
    ASSERT_NE(u->path, nullptr);
    ASSERT_NE(u->getRadiation(), nullptr);
    EXPECT_EQ(u->getRadiation()->unitHandle, u->handleRecord.handle);
    delete u; // ASan: neither leaks
    EXPECT_EQ(apath::parkedCount(), 0);
}

// ---- route requests ----------------------------------------------------------------------------

TEST_F(mobileUnits, LightAndHoverTanksPullDestinationsOffACellsFarSide) {
    // Each axis depends on the side the unit comes from. Travelling up from 10 to 20.95, a light
    // tank would stop at the far edge of cell 20, so the end is pulled back by 0.1 to 20.85;
    // coming down from 30 to 20.05 it moves up to 20.15. A destination of 20.5 stays, as does
    // 20.95 when approached from 30, where it lies on the near side. Type 14 follows the same rule
    // and kTank does not.
    struct Case {
        int type;
        float from;
        float to;
        float expected;
    } cases[] = {
        {kLightTank, 10.0f, 20.95f, 20.85f}, {kLightTank, 30.0f, 20.05f, 20.15f},
        {14, 10.0f, 20.95f, 20.85f},         {kLightTank, 10.0f, 20.5f, 20.5f},
        {kLightTank, 30.0f, 20.95f, 20.95f}, {kTank, 10.0f, 20.95f, 20.95f},
        {kTank, 30.0f, 20.05f, 20.05f},
    };
    for (const Case& c : cases) {
        // Start and destination both lie on the diagonal, so x and z are approached from the same
        // side and one expected value serves both.
        unit u(red, c.type, at(c.from, 0, c.from));
        u.startPathTo(at(c.to, 0, c.to), false);
        ASSERT_NE(u.path, nullptr);
        EXPECT_NEAR(u.path->endPosition.x, c.expected, 1e-4) << c.type << " " << c.to;
        EXPECT_NEAR(u.path->endPosition.z, c.expected, 1e-4) << c.type << " " << c.to;
        EXPECT_EQ(u.pendingState, GS_WAIT_FOR_PATH);
    }
}

TEST_F(mobileUnits, RouteRequestsCarryTheUnitsTerrainLimits) {
    // Ground units pass their own team's cells; ships route over water at the water level.
    unit tank(red, kTank);
    // Set before the request, because the route takes its own copy of the value, which is read
    // back below.
    tank.routeVehicle.setGradientMult(2.5f);
    tank.startPathTo(at(30, 7, 30), false);
    ASSERT_NE(tank.path, nullptr);
    // The xor takes the unit's own colour bits out of the terrain it cannot go on. This works
    // because those bits are set in getCannotGoOn; where one was clear, xor would add it instead.
    EXPECT_EQ(tank.path->terrainFlags, tank.getCannotGoOn() ^ uint32_t(tank.colourMask));
    // With a mask of 0 the xor above would change nothing and the comparison would prove little,
    // so the mask is checked as well.
    EXPECT_NE(tank.colourMask, 0);
    EXPECT_EQ(tank.path->requestTag, 23);
    EXPECT_EQ(tank.path->maxGradientCopy, int16_t(objectInfoTable[kTank]->maxGradient));
    EXPECT_EQ(tank.path->maxLateralCopy, int16_t(objectInfoTable[kTank]->maxLateral));
    EXPECT_FLOAT_EQ(tank.path->routeRequest.getGradientMult(), 2.5f);
    // Asking for a route also ends the attack under way.
    EXPECT_TRUE(journaled("combat::stopAttack"));

    int ship = 0;
    // Takes the first catalogue type from 10 to 31 with either of the bits 2 and 4 set. Empty
    // table entries are skipped, and 0 can stand for "not found" because the search starts at 10.
    for (int t = 10; t <= 31 && !ship; ++t)
        if (objectInfoTable[t] && (objectInfoTable[t]->unitTypeBits & 6) != 0)
            ship = t;
    ASSERT_NE(ship, 0) << "the catalogue has a ship";
    C3dEngine engine;
    engine.waterHeight = 3.5f;
    C3dEngine* previous = the3dEngine;
    // The local engine is in place just for this one request and is taken out before the
    // assertions. A failed ASSERT returns from the test at once and would otherwise leave the
    // global pointing at a dead stack object.
    the3dEngine = &engine;
    unit boat(red, ship);
    boat.startPathTo(at(30, 0, 30), false);
    the3dEngine = previous;
    ASSERT_NE(boat.path, nullptr);
    EXPECT_EQ(boat.path->terrainFlags, 0xC0000001u);
    // The request asked for height 0; the end of a ship's route takes the engine's water height,
    // 3.5, instead.
    EXPECT_FLOAT_EQ(boat.path->endPosition.y, 3.5f);

    // A new request replaces the old one; unrestricted ones are straight at once.
    // (The new route may take the old one's freed address: its end tells them apart.)
    boat.startPathTo(at(40, 0, 40), true);
    ASSERT_NE(boat.path, nullptr);
    EXPECT_FLOAT_EQ(boat.path->endPosition.x, 40.0f);
    EXPECT_FLOAT_EQ(boat.path->endPosition.z, 40.0f);
    EXPECT_TRUE(boat.path->isReady());
    EXPECT_NE(boat.path->getPathNode(), nullptr);
}

// ---- the order execution ---------------------------------------------------------------------

enum class Target { none, live, stale, own };

TEST_F(mobileUnits, OrdersBecomeRoutesStatesOrEffectsWithTheCommonTail) {
    // One row for each order and kind of target. A live target belongs to blue, an own one to red,
    // and a stale one is destroyed before the order runs, so that just its handle is left in the
    // packet.
    struct Case {
        const char* name;
        int32_t type;
        Target target;
        uint16_t state;    // the requested state; 0 none
        bool path;         // a route was asked for
        bool kept;         // the order is still at the head
        bool tail;         // the common tail ran
        const char* entry; // a call the order makes; "" none
    } cases[] = {
        {"move", ORDER_MOVE, Target::none, GS_WAIT_FOR_PATH, true, true, true, ""},
        {"unrestricted", ORDER_MOVE_UNRESTRICTED, Target::none, GS_WAIT_FOR_PATH, true, true, true,
         ""},
        {"flag", ORDER_GRAB_FLAG, Target::live, GS_WAIT_FOR_PATH, true, true, true, ""},
        {"flag gone", ORDER_GRAB_FLAG, Target::stale, GS_STAND, false, false, false, ""},
        {"reload", ORDER_RELOAD, Target::live, GS_WAIT_FOR_PATH, true, true, true, ""},
        {"reload gone", ORDER_RELOAD, Target::stale, GS_STAND, false, false, false, ""},
        {"capture", ORDER_CAPTURE, Target::live, GS_WAIT_FOR_PATH, true, true, true, ""},
        {"capture own", ORDER_CAPTURE, Target::own, GS_STAND, false, false, false, ""},
        {"capture gone", ORDER_CAPTURE, Target::stale, GS_STAND, false, false, false, ""},
        // The destination is where the unit stands: it attacks from there.
        {"attack", ORDER_ATTACK, Target::none, GS_ATTACK, false, true, true, ""},
        {"attack feature", ORDER_ATTACK_TFEAT, Target::none, GS_ATTACK, false, true, true, ""},
        // Out of range with no destination given: off to a spot on the line to the target.
        {"attack enemy", ORDER_ATTACK_NME, Target::live, GS_WAIT_FOR_PATH, true, true, true, ""},
        {"attack gone", ORDER_ATTACK_NME, Target::stale, 0, false, false, true, ""},
        {"board", ORDER_BOARD, Target::live, GS_WAIT_FOR_PATH, true, true, true, ""},
        {"guard", ORDER_GUARD, Target::live, 0, false, true, true, ""},
        {"await", ORDER_AWAIT_ALL_CLEAR, Target::none, GS_AWAIT_ALL_CLEAR, false, true, true, ""},
        {"service", ORDER_RELOADREPAIR, Target::none, GS_RELOAD, false, true, true, ""},
        {"unload single", ORDER_UNLOAD_SINGLE, Target::live, 0, false, true, true, ""},
        {"stop", ORDER_STOP, Target::none, GS_STAND, false, false, false, ""},
        {"weapon", ORDER_SWITCH_WEAPON, Target::none, GS_STAND, false, false, false,
         "combat::setWeaponMount 3 0"},
        {"shield", ORDER_SHIELD, Target::none, 0, false, false, false, ""},
        {"cloak", ORDER_CLOAK, Target::none, 0, false, false, false, ""},
        {"unknown", ORDER_SELL, Target::none, 0, false, true, false, ""},
    };
    // Ground for the orders that look for a free spot next to their building (the others run
    // without a terrain).
    C3dEngine engine;
    for (int32_t& id : engine.modelIds)
        id = -1;
    engine.gridSize[0] = 256;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Just these two orders look for free ground next to a building, so they alone get a land
        // map and an engine. The rest run with the3dEngine null.
        const bool searches = c.type == ORDER_RELOAD || c.type == ORDER_ATTACK_NME;
        // Declared before the unit and the target, so it is destroyed after both of them at the
        // end of the pass.
        std::optional<jxtest::landMap> ground;
        if (searches) {
            ground.emplace();
            the3dEngine = &engine;
        }
        unit u(red, kTank);
        int32_t handle = 0;
        std::unique_ptr<commandObj> target;
        const int targetType = c.type == ORDER_GRAB_FLAG ? kFlagType : kDefTower;
        if (c.target != Target::none) {
            player* owner = c.target == Target::own ? red : blue;
            if (targetType == kFlagType)
                target = std::make_unique<flagObject>(owner, at(40, 0, 40));
            else
                target =
                    std::make_unique<jxtest::testCommand>(owner, targetType, "t", at(40, 0, 40));
            // Read before the reset below, which is how a stale order comes to hold the number of
            // an object that no longer exists.
            handle = target->handleRecord.handle;
            if (c.target == Target::stale)
                target.reset();
        }
        orderPacket p = order(c.type, {handle});
        // The position starts at word 0 and so overwrites the handle of 0 put there above; a move
        // has no target.
        if (c.type == ORDER_MOVE || c.type == ORDER_MOVE_UNRESTRICTED)
            p.setPositionAt(0, at(30, 0, 31));
        if (c.type == ORDER_SWITCH_WEAPON)
            p.setInt(0, 3);
        // The free spot next to the building, facing the unit.
        objpos spot = at(40, 0, 40);
        // The search starts from the building's own place in spot and replaces it with the free
        // place found. It runs before the order, with the same unit and building, so the route's
        // end can be compared with it. A stale target is null here and is skipped.
        if (searches && target)
            ASSERT_TRUE(
                findFreeSpaceAround(&u, spot, target.get(), 0.0f, true, 1.0f, true, nullptr));
        u.orders.add(p, 0);
        // Values the common tail is expected to change. 55 names no unit of the test; it just has
        // to differ from 0, so that a cleared handle can be told from one left alone.
        u.chasingTarget = true;
        u.carrierHandle = 55;
        u.pendingState = 0;
        jxtest::clearJournal();
        // Created last, after the unit and the order are ready, so a panel rebuild it reports
        // comes from the execution and not from the preparation.
        jxtest::panelWatch panel;

        u.executeOrder();

        EXPECT_EQ(u.pendingState, c.state);
        EXPECT_EQ(u.path != nullptr, c.path);
        // Looks at the type as well as at the head itself, because an order may put another one in
        // front of its own.
        const bool kept = u.orders.head && u.orders.head->packet.type == c.type;
        EXPECT_EQ(kept, c.kept);
        // chasingTarget was set to true above, so finding it false is the sign that the tail ran.
        EXPECT_EQ(!u.chasingTarget, c.tail);
        const bool attack = c.type == ORDER_ATTACK || c.type == ORDER_ATTACK_NME;
        // The tail takes bit 256 away except after ORDER_ATTACK and ORDER_ATTACK_NME. The attack
        // on a feature is not among the exceptions, so its row expects the call; "attack gone"
        // reaches the tail but expects none.
        EXPECT_EQ(journaled("combat::removeAggression 256"), c.tail && !attack);
        // The tail keeps the carrier only for boarding; stop clears it as well.
        const bool carrierCleared = (c.tail && c.type != ORDER_BOARD) || c.type == ORDER_STOP ||
                                    c.type == ORDER_SWITCH_WEAPON;
        // For example, "move" runs the tail and clears the 55, "board" runs it and keeps the 55,
        // and "flag gone" ends in GS_STAND without the tail and keeps it too. The weapon order
        // clears it although it has no tail.
        EXPECT_EQ(u.carrierHandle == 0, carrierCleared);
        if (*c.entry)
            EXPECT_FALSE(jxtest::journalOf(c.entry).empty()) << c.entry;
        // The shield and the cloak change the panel's entries.
        if (c.type == ORDER_SHIELD || c.type == ORDER_CLOAK)
            EXPECT_TRUE(panel.takeRebuild());
        // Without a terrain nowhere round the flag will do: the flag answers its own place one
        // further in z.
        if (c.type == ORDER_GRAB_FLAG && c.path) {
            EXPECT_NEAR(u.path->endPosition.x, 40.0f, 0.01f);
            // In the flag order word 0 is the flag's handle and words 1 to 3 are x, y and z. The
            // order in the queue is rewritten with the place chosen: x stays 40 and z becomes 41.
            EXPECT_FLOAT_EQ(u.orders.head->packet.getFloat(1), 40.0f);
            EXPECT_FLOAT_EQ(u.orders.head->packet.getFloat(3), 41.0f);
        }
        // The unit remembers the building it is going to for service. When the building is gone
        // there is no route, and the handle has to be 0.
        if (c.type == ORDER_RELOAD)
            EXPECT_EQ(u.serviceHandle, c.path ? handle : 0);
        if (c.type == ORDER_RELOAD && c.path) {
            EXPECT_NEAR(u.path->endPosition.x, spot.x, 0.01f);
            EXPECT_NEAR(u.path->endPosition.z, spot.z, 0.01f);
        }
        if (c.type == ORDER_GUARD)
            EXPECT_EQ(u.guardHandle, handle);
        if (c.type == ORDER_SHIELD)
            EXPECT_NE(u.shield, nullptr);
        if (c.type == ORDER_CLOAK)
            EXPECT_TRUE(u.cloakRecord->active);
        // Clears what the pass left behind before the next one: the queue, the global engine
        // pointer, on which the rows without ground depend being null, and the shield that one row
        // gave the unit.
        u.orders.clear();
        the3dEngine = nullptr;
        u.removeShield();
    }
}

TEST_F(mobileUnits, ABusyFlagMakesTheUnitWaitFirst) {
    flagObject flag(blue, at(40, 0, 40));
    unit u(red, kTank);
    // Any taker other than the unit itself makes the flag busy, so the next number after the
    // unit's own handle will do.
    flag.takerHandle = u.handleRecord.handle + 1;
    u.orders.add(order(ORDER_GRAB_FLAG, {flag.handleRecord.handle}), 0);
    u.executeOrder();
    EXPECT_EQ(u.path, nullptr);
    ASSERT_NE(u.orders.head, nullptr);
    // The wait goes in front and the flag order stays behind it, counted once below, so the unit
    // can take the flag up again when the wait ends.
    EXPECT_EQ(u.orders.head->packet.type, ORDER_AWAIT_ALL_CLEAR);
    EXPECT_EQ(u.orders.head->packet.getInt(0), 3);
    EXPECT_EQ(u.orders.countOrders(ORDER_GRAB_FLAG, 0), 1);
    u.orders.clear();
}

TEST_F(mobileUnits, TheStanceOrderWritesTheDefaultAggression) {
    // The level sets the two lowest default bits. Level 0 removes 1 and adds 2, level 1 does the
    // reverse, level 2 adds both in one call (1 + 2 = 3), and level 3 changes neither. Each then
    // resets the current aggression to the default, except for a carried unit, where the reset is
    // left out.
    struct Case {
        int32_t level;
        bool carried;
        std::vector<std::string> calls;
    } cases[] = {
        {0,
         false,
         {"combat::removeDefaultAggression 1", "combat::addDefaultAggression 2",
          "combat::resetAggression"}},
        {1,
         false,
         {"combat::addDefaultAggression 1", "combat::removeDefaultAggression 2",
          "combat::resetAggression"}},
        {2, false, {"combat::addDefaultAggression 3", "combat::resetAggression"}},
        {3, false, {"combat::resetAggression"}},
        {1, true, {"combat::addDefaultAggression 1", "combat::removeDefaultAggression 2"}},
    };
    for (const Case& c : cases) {
        unit u(red, kTank);
        // Any handle other than 0 marks the unit as carried; no carrier with the number 99 is
        // needed.
        u.inCargo = c.carried ? 99 : 0;
        u.orders.add(order(ORDER_SETAGGRLEVEL, {c.level}), 0);
        jxtest::clearJournal();
        u.executeOrder();
        // Compares the complete list of combat calls in their order, so an extra call or a swapped
        // pair fails as well as a missing one.
        EXPECT_EQ(jxtest::journalOf("combat::"), c.calls) << c.level << " " << c.carried;
        EXPECT_EQ(u.orders.head, nullptr);
    }
}

TEST_F(mobileUnits, AllClearEndsTheWait) {
    // The wait can show as a queued order or as the unit's current state, and either is enough for
    // the unit to be told to stand. In the last row it is not waiting: the all clear is used up
    // without asking for a new state.
    struct Case {
        bool waitQueued;
        uint16_t state;
        uint16_t expected; // the requested state; 0 none
    } cases[] = {
        {true, GS_WALK, GS_STAND},
        {false, GS_AWAIT_ALL_CLEAR, GS_STAND},
        {false, GS_WALK, 0},
    };
    for (const Case& c : cases) {
        unit u(red, kTank);
        u.state = c.state;
        u.orders.add(order(ORDER_ALL_CLEAR), 0);
        if (c.waitQueued)
            u.orders.add(order(ORDER_AWAIT_ALL_CLEAR, {3}), 0);
        u.executeOrder();
        // One execution has to empty the queue, which in the first row means that the queued wait
        // goes together with the all clear.
        EXPECT_EQ(u.orders.head, nullptr) << c.waitQueued;
        EXPECT_EQ(u.pendingState, c.expected) << c.waitQueued << " " << c.state;
    }
}

TEST_F(mobileUnits, UnloadingWhereTheCarrierStandsOrAtAPosition) {
    jxtest::testCargoVehicle here(kApc, at(10, 0, 10), red);
    // The order carries no position, so the vehicle unloads on the spot. The route given to it
    // next must be dropped, or it would drive on while unloading.
    here.orders.add(order(ORDER_UNLOAD), 0);
    here.startPathTo(at(30, 0, 30), true);
    here.executeOrder();
    EXPECT_EQ(here.path, nullptr);
    EXPECT_EQ(here.pendingState, GS_UNLOAD);
    EXPECT_TRUE(here.unloading);

    jxtest::testCargoVehicle there(kApc, at(10, 0, 10), red);
    // With a position the vehicle first asks for a route there. The unloading mark is set at once
    // in both cases, but GS_UNLOAD is requested only by the one that stays where it is.
    there.orders.add(moveTo(ORDER_UNLOAD, at(12, 0, 13)), 0);
    there.executeOrder();
    ASSERT_NE(there.path, nullptr);
    EXPECT_NEAR(there.path->endPosition.x, 12.0f, 0.01f);
    EXPECT_EQ(there.pendingState, GS_WAIT_FOR_PATH);
    EXPECT_TRUE(there.unloading);
}

// A cargo vehicle whose class decides whether it carries and whether it stands on the ground.
class carrierUnit : public jxtest::testCargoVehicle {
  public:
    using testCargoVehicle::testCargoVehicle;
    // The class under test asks these two questions; answering them from fields lets one vehicle
    // type appear as a carrier or not, on the ground or in the air.
    bool isCarrier() override { return carrier; }
    bool isOnGround() override { return onGround; }
    bool carrier = true;
    bool onGround = true;
};

TEST_F(mobileUnits, OnlyCarriersLetASinglePassengerOut) {
    // Letting out and dropping the order are separate results. The helicopter in the air keeps its
    // passenger but still uses up the order, while a vehicle that is no carrier, and the robot
    // type even when it answers that it is one, leave the order in the queue.
    struct Case {
        int type;
        bool carrier;
        bool onGround;
        bool lets;    // the passenger is let out
        bool dropped; // the order leaves the queue
    } cases[] = {
        {kTank, true, true, true, true},
        {kTransportHelicopter, true, true, true, true},
        {kTransportHelicopter, true, false, false, true},
        {kTank, false, true, false, false},
        {kRobot, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.carrier) + " " +
                     std::to_string(c.onGround));
        carrierUnit u(c.type, at(10, 0, 10), red);
        u.setCapacity(1, 10);
        u.carrier = c.carrier;
        u.onGround = c.onGround;
        unit rider(red, kRobot);
        ASSERT_TRUE(u.loadPassenger(rider.handleRecord.handle, false));
        u.orders.add(order(ORDER_UNLOAD_SINGLE, {rider.handleRecord.handle}), 0);
        u.executeOrder();
        // The passenger's own record and the carrier's count must agree, so both sides are checked
        // against the same column.
        EXPECT_EQ(rider.inCargo == 0, c.lets);
        EXPECT_EQ(u.getCargoCount() == 0, c.lets);
        EXPECT_EQ(u.orders.head == nullptr, c.dropped);
        u.orders.clear();
    }
}

TEST_F(mobileUnits, StopDropsEverything) {
    unit u(red, kTank);
    u.carrierHandle = 9;
    u.startPathTo(at(30, 0, 30), true);
    // Two orders, so that the test shows the whole queue going and not just its head.
    u.orders.add(order(ORDER_MOVE), 0);
    u.orders.add(order(ORDER_GUARD), 0);
    jxtest::clearJournal();
    u.stop();
    EXPECT_EQ(u.carrierHandle, 0);
    EXPECT_EQ(u.path, nullptr);
    EXPECT_EQ(u.orders.head, nullptr);
    EXPECT_EQ(u.pendingState, GS_STAND);
    EXPECT_TRUE(journaled("combat::stopAttack"));
}

// ---- arrival ---------------------------------------------------------------------------------

TEST_F(mobileUnits, ArrivalStepsOnAlongAnActivePatrolPath) {
    // A started link moves from waypoint 0 to 1 and notes the time. One not yet started has just
    // reached its first waypoint, so it keeps index 0 but still notes the time. On a paused path
    // neither changes.
    struct Case {
        bool active;
        bool started;
        int32_t expectedIndex;
        bool timed;
    } cases[] = {
        {true, true, 1, true},
        {true, false, 0, true},
        {false, true, 0, false},
    };
    const objpos points[] = {at(1, 0, 1), at(5, 0, 5), at(9, 0, 9)};
    for (const Case& c : cases) {
        auto* path = new patrolPath("walk", points, 3, 0, 0);
        patrolPath::allPaths.push_back(path);
        if (!c.active)
            patrolPath::pauseAll();
        unit u(red, kTank);
        u.patrolLink = new unitPatrolPath(path, 0);
        u.patrolLink->started = c.started;
        // A marker value: any later time written by the step differs from 1, which is what the
        // timed column checks.
        u.patrolLink->lastStepTime = 1;
        EXPECT_FALSE(u.onPathEnd());
        EXPECT_EQ(u.patrolLink->index, c.expectedIndex) << c.active << " " << c.started;
        EXPECT_EQ(u.patrolLink->lastStepTime != 1, c.timed) << c.active << " " << c.started;
        EXPECT_EQ(u.pendingState, GS_STAND);
        // The test made the link, so it frees it and clears the pointer before the unit is
        // destroyed. The paths go after the link, since the link refers to one of them.
        delete u.patrolLink;
        u.patrolLink = nullptr;
        patrolPath::deleteAll();
    }
}

// The walk along a patrol path as the frame service drives it: each move goes out as an order
// message, is carried out at its frame, and the arrival steps the link on to the next waypoint.
TEST_F(mobileUnits, APatrolWalksThroughTheOrderMessages) {
    const objpos points[] = {at(5, 0, 5), at(15, 0, 5), at(15, 0, 15)};
    auto* path = new patrolPath("walk", points, 3, 1, 0);
    patrolPath::allPaths.push_back(path);
    unit u(red, kTank, at(2, 0, 2));
    u.joinPatrolPath(path, 0);
    ASSERT_NE(u.patrolLink, nullptr);
    // Set by hand so that the very first arrival already steps the index on; an unstarted link
    // would stay at 0 for one arrival.
    u.patrolLink->started = true;
    MultOrder messages;
    std::vector<int32_t> visited;
    for (int step = 0; step < 4; ++step) {
        // Read before the move is sent, because the arrival at the end of the pass changes the
        // index.
        const objpos next = path->getWaypoint(u.patrolLink->index);
        messages.sendMove(OM_SENDMOVE, ORDER_MOVE, &u, 0, 0, next, next, objpos(), 0, 0, 0, 0, 0);
        // A message is carried out some frames after it is sent. The loop runs the clock and the
        // messages until the order is in the queue, and gives up after eight frames so that a lost
        // message fails the test instead of hanging it.
        for (int f = 0; f < 8 && !u.orders.head; ++f) {
            gameClock.update(false);
            messages.processFrame();
        }
        ASSERT_NE(u.orders.head, nullptr) << step;
        ASSERT_EQ(u.orders.head->packet.type, ORDER_MOVE);
        u.executeOrder();
        ASSERT_NE(u.path, nullptr) << step;
        EXPECT_NEAR(u.path->endPosition.x, next.x, 0.01f) << step;
        EXPECT_NEAR(u.path->endPosition.z, next.z, 0.01f) << step;
        EXPECT_EQ(u.pendingState, GS_WAIT_FOR_PATH);
        // The unit arrives; the movement handler reports the move done and the arrival.
        u.position = next;
        // The finished move must leave the queue here. Otherwise the frame loop of the next pass
        // would find it at the head and stop before the new message arrived.
        u.orders.nextOrder(0);
        EXPECT_FALSE(u.onPathEnd());
        EXPECT_TRUE(u.patrolLink->waiting);
        visited.push_back(u.patrolLink->index);
    }
    // The link starts at 0 and the path has three waypoints, so four arrivals give 1, 2, then back
    // to 0, and 1 again.
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 0, 1}));
    u.leavePatrolPath();
    patrolPath::deleteAll();
}

TEST_F(mobileUnits, ArrivalAtAFlagTakesItsTerritory) {
    // The flag is taken from up to 2.0 away, that distance included; at 2.1 it is not. A flag that
    // is already ours and fully raised is left alone, but one of ours still being captured is
    // taken up again.
    struct Case {
        const char* name;
        float distance;
        bool ours;
        bool complete;
        bool taken;
        int line;
    } cases[] = {
        {"near, enemy", 1.5f, false, true, true, 240},
        {"edge, enemy", 2.0f, false, true, true, 240},
        {"too far", 2.1f, false, true, false, 0},
        {"ours, done", 1.0f, true, true, false, 0},
        {"ours, under way", 1.0f, true, false, true, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flagObject flag(c.ours ? red : blue, at(20, 0, 20));
        auto land = std::make_unique<territory>(at(0, 0, 0), at(40, 0, 40));
        // The territory comes with a flag of its own. It is set aside while the test's flag stands
        // in, put back before the territory is destroyed, and then deleted here by hand.
        terrFlag* home = land->currentFlag;
        land->currentFlag = &flag;
        flag.attachedTerritory = land.get();
        // A flag still lowered: its capture is under way.
        flag.raised = c.complete ? 1 : 0;
        // The computer player ordered the capture of the flag.
        auto* manager = new aiResourceManager(red);
        red->setResourceManager(manager);
        // Gives the manager an open request, so the check below shows that it is closed when the
        // flag is taken and stays open in the rows where nothing happens.
        manager->noteFlagCaptureOrdered(&flag);
        unit u(red, kTank, at(20 + c.distance, 0, 20));
        u.orders.add(order(ORDER_GRAB_FLAG, {flag.handleRecord.handle}), 0);
        jxtest::clearJournal();
        EXPECT_FALSE(u.onPathEnd());
        // The territory's capture: its flag passes to the unit's owner.
        EXPECT_EQ(land->getOwner(), c.taken || c.ours ? red : blue);
        // The capture it wanted is over.
        EXPECT_EQ(manager->isFlagCaptureRequested(&flag), !c.taken);
        EXPECT_EQ(u.pendingState, GS_STAND);
        // The player lets go of the manager before it is deleted, so the player never points at a
        // freed one.
        red->setResourceManager(nullptr);
        delete manager;
        land->currentFlag = home;
        land.reset();
        delete home;
        u.orders.clear();
    }
}

TEST_F(mobileUnits, TheComputerPlayersManagersHearOfScoutsNewUnitsAndTheDead) {
    // The two halves are independent. The first five rows vary the type and the presence of a
    // recon manager, and show that a tank's arrival is not recorded as a scout's visit. The last
    // three concern a unit waiting for a battalion: a construction robot is counted as free, a
    // tank is not.
    struct Case {
        int type;
        bool recon;
        bool awaiting;
        bool recorded; // the recon manager hears of the arrival
        bool noteLost; // the resource manager notes a robot no battalion took
    } cases[] = {
        {7, true, false, true, false},
        {16, true, false, true, false},
        {17, true, false, true, false},
        {20, true, false, true, false},
        {20, false, false, false, false},
        {kTank, true, false, false, false},
        {kConstructionRobot, false, true, false, true},
        {kTank, false, true, false, false},
    };
    red->setResourceManager(new aiResourceManager(red));
    aiBoltOnManagerManager boltOns;
    // The manager object lives on this test's stack, so the player has to be detached from it
    // before the function ends.
    red->setBoltOns(&boltOns);
    // The map box the recon manager lays its grid over.
    C3dEngine engine;
    C3dEngine* const savedEngine = the3dEngine;
    the3dEngine = &engine;
    for (int& side : engine.gridSize)
        side = 256;
    // A neutral unit beside the unit, which the dying unit's last look records.
    unit enemy(neutral, kTank);
    // One unit of distance from where each tested unit will stand, well within the sight range of
    // 5 used below.
    enemy.position = at(41, 0, 40);
    theObjectMap->move(&enemy);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.recon ? " with" : " without")
                                        << " a recon manager");
        aiReconManager* recon = c.recon ? jxtest::giveRecon(red) : nullptr;
        if (!recon)
            boltOns.removeBoltOn(aiBoltOnManager::kRecon);
        unit u(red, c.type);
        u.position = at(40, 0, 40);
        theObjectMap->move(&u);
        const float sight = objectInfoTable[c.type]->visibleRange;
        // The catalogue entry is shared by all tests, so the range is changed for this pass and
        // the old value is put back at its end.
        objectInfoTable[c.type]->visibleRange = 5.0f;
        // A scout's arrival counts as a visit of its cell when it scouts for the recon manager.
        // (A unit waiting for a battalion is in none.)
        battalion* scouts = red->createBattalion(AP_ACTION_RECON, AP_CTYPE_TERR);
        if (!c.awaiting)
            scouts->addUnit(&u);
        u.awaitingBattalion = c.awaiting;
        // The count is global and carries over between rows, so each row compares with the value
        // just before its own arrival.
        const int32_t freeRobots = resourceTable::freeConstructionRobots;
        EXPECT_FALSE(u.onPathEnd());
        int32_t row = 0, column = 0;
        if (recon) {
            ASSERT_TRUE(recon->cellOf(u.position, row, column));
            // Visits are kept in one flat array, row after row: row 2, column 3 of a grid with 10
            // columns would be entry 23.
            EXPECT_EQ(recon->cellVisits[row * recon->gridColumns + column].visits,
                      c.recorded ? 1 : 0);
        }
        EXPECT_EQ(resourceTable::freeConstructionRobots, freeRobots + (c.noteLost ? 1 : 0))
            << c.type << " " << c.awaiting;
        // The waiting mark is gone after the arrival in every row, also for the tank that nobody
        // noted.
        EXPECT_FALSE(u.awaitingBattalion);
        red->removeBattalion(scouts, true);
        u.die(0);
        if (recon) {
            // Exactly one sighting is expected, the neutral unit. The dying unit itself must not
            // be among them. The count is checked before the entry is read, since an empty list
            // has no entry 0.
            oxCList<reconDataStruct*>& seen = recon->findSightings(u.position, 5.0f, true, true);
            EXPECT_EQ(seen.count, 1);
            if (seen.count == 1)
                EXPECT_EQ(seen[0]->handle, enemy.handleRecord.handle);
        }
        objectInfoTable[c.type]->visibleRange = sight;
        // Takes the manager away at the end of each pass, so the next row decides afresh whether
        // there is one.
        boltOns.removeBoltOn(aiBoltOnManager::kRecon);
    }
    the3dEngine = savedEngine;
    red->setBoltOns(nullptr);
    delete red->getResourceManager();
    red->setResourceManager(nullptr);
}

TEST_F(mobileUnits, ArrivalAtTheServiceBuildingQueuesTheService) {
    unit u(red, kTank);
    u.orders.add(order(ORDER_RELOAD, {5}), 0);
    u.orders.add(order(ORDER_MOVE), 0);
    u.formationMove = true;
    // True tells the caller that a service was queued and the arrival is not finished. The reload
    // order is replaced by the service order, while the move keeps its place behind it.
    EXPECT_TRUE(u.onPathEnd());
    ASSERT_NE(u.orders.head, nullptr);
    EXPECT_EQ(u.orders.head->packet.type, ORDER_RELOADREPAIR);
    EXPECT_EQ(u.orders.countOrders(ORDER_RELOAD, 0), 0);
    EXPECT_EQ(u.orders.countOrders(ORDER_MOVE, 0), 1);
    EXPECT_EQ(u.pendingState, GS_STAND);
    // The caller keeps the state: the rest of the arrival waits for the service.
    EXPECT_TRUE(u.formationMove);
    u.orders.clear();

    unit plain(red, kTank);
    plain.formationMove = true;
    plain.awaitingBattalion = true;
    // A hero's alight waits for the unit's path end.
    eaCHeroAlightBlock alight;
    // The block names its unit by handle and is linked in at the head of the global list, where
    // the arrival has to find it and finish it.
    alight.hero = plain.handleRecord.handle;
    alight.next = heroAlightBlockList;
    heroAlightBlockList = &alight;
    EXPECT_FALSE(plain.onPathEnd());
    EXPECT_FALSE(plain.formationMove);
    EXPECT_FALSE(plain.awaitingBattalion);
    EXPECT_TRUE(alight.isFinished());
}

// ---- dying -----------------------------------------------------------------------------------

TEST_F(mobileUnits, DyingByCause) {
    leadercam camera{leadercam::layoutRecord()};
    theObjectDialog.menus[leadercam::kDialogId] = &camera;
    // The robots pass through GS_DYING first, while vehicles and the helicopter go straight to
    // GS_DIE. Cause 4 overrides this: even a robot goes to GS_DIE, and the pooled model is given
    // up, where the other causes keep it.
    struct Case {
        int type;
        int cause;
        uint16_t state;
        bool pooledKept;
    } cases[] = {
        {kRobot, 0, GS_DYING, true},
        {kRobot, 2, GS_DYING, true},
        {kRobot, 4, GS_DIE, false},
        {kConstructionRobot, 0, GS_DYING, true},
        {kTank, 0, GS_DIE, true},
        {kTank, 4, GS_DIE, false},
        {kTransportHelicopter, 1, GS_DIE, true},
    };
    for (const Case& c : cases) {
        unit u(red, c.type);
        u.pooledModel = 1;
        u.selection.flags |= jxselect::kMarked;
        commandObj::pendingSelectionList.add(uint32_t(u.handleRecord.handle));
        u.orders.add(order(ORDER_MOVE), 0);
        // Its damage smoke ends with its death.
        jxtest::effectsList effects;
        static const effectPlacement smoke[] = {{79, objpos(), 0}, {}};
        static const effectListEntry smokeList = {smoke, 3};
        attachObjectEffects(&u, &smokeList, 3);
        // Confirms that the smoke is there before the death; without this the count of 0
        // afterwards would also hold for an effect that never started.
        ASSERT_EQ(jxtest::effectsOf(&u, 3), 1);
        camera.show(u.handleRecord.handle, -1);
        ASSERT_EQ(camera.getShownObject(), u.handleRecord.handle);
        jxtest::clearJournal();
        theJx.guardMode = 1;
        u.die(c.cause);
        EXPECT_EQ(u.pendingState, c.state) << c.type << " " << c.cause;
        EXPECT_EQ(u.pooledModel != 0, c.pooledKept) << c.type << " " << c.cause;
        EXPECT_NE(u.flags & sob::kDyingFlag, 0u);
        EXPECT_EQ(u.selection.flags & jxselect::kMarked, 0);
        EXPECT_EQ(u.orders.head, nullptr);
        // find answers -1 for a handle that is not in the list.
        EXPECT_EQ(commandObj::pendingSelectionList.find(uint32_t(u.handleRecord.handle)), -1);
        EXPECT_EQ(camera.getShownObject(), -1) << "a dying unit leaves the leader camera";
        EXPECT_EQ(jxtest::effectsOf(&u, 3), 0);
        EXPECT_EQ(theJx.guardMode, 0) << "the panel's guard request ends with the selection";
    }
    // The camera is a local object, so it has to leave the dialog table before the function
    // returns.
    theObjectDialog.menus[leadercam::kDialogId] = nullptr;
}

TEST_F(mobileUnits, AKilledUnitDoesNotDieAgainAndACarriedOneLeavesItsCarrier) {
    unit dead(red, kTank);
    // The flag is set directly, without a first death. die must then return early, leaving no
    // requested state and no journal entry.
    dead.flags |= game_object::kKilledFlag;
    jxtest::clearJournal();
    dead.die(0);
    EXPECT_EQ(dead.pendingState, 0);
    EXPECT_TRUE(jxtest::journal().empty());

    unit carrier(red, kTank);
    unit passenger(red, kRobot);
    // Written straight into the passenger, without loading it. The carrier's class merely notes
    // removeCargo, so the call itself is what the journal check looks for.
    passenger.inCargo = carrier.handleRecord.handle;
    jxtest::clearJournal();
    passenger.die(0);
    EXPECT_EQ(passenger.inCargo, 0);
    EXPECT_TRUE(journaled("removeCargo " + std::to_string(carrier.handleRecord.handle) + " " +
                          std::to_string(passenger.handleRecord.handle)));
}

// ---- selection feedback and the target line --------------------------------------------------

// The owner whose unit gets the selection code without a click: an enemy's 4, the neutral
// player's 5, the local player's otherwise.
player* ownerForCode(int code, player* local, player* enemy, player* neutral) {
    // Codes 3, 4 and 5 are steered alike by the function below and differ just in the unit's
    // owner, so the tests use the two helpers as a pair with the same code.
    return code == 4 ? enemy : code == 5 ? neutral : local;
}

// Puts the unit where the selection pass answers the code (2 selected, 3 to 5 under the
// pointer, 1 neither).
void steerSelectionCode(commandObj& u, int code) {
    if (code == 2)
        u.selection.flags |= jxselect::kSelected;
    if (code >= 3)
        (&u)->nodeLink.inSelectionBox = 1;
}

TEST_F(mobileUnits, TheSelectionCodeDecidesWhatIsDrawn) {
    struct Case {
        int code;
        bool lead;  // the unit leads the selection
        bool hover; // the unit is under the pointer
        std::vector<std::string> draws;
    } cases[] = {
        // The lead's rings stay above the water, the hovered unit's follow the ground; a unit
        // neither leading nor hovered gets the short bar, drawn at once (no render context here).
        {2, true, false, {"bars", "rings above water"}},
        {2, false, true, {"bars", "rings"}},
        {2, false, false, {}},
        {3, false, true, {"bars", "rings"}},
        {3, false, false, {}},
        {4, false, true, {"bars"}},
        {5, false, true, {"bars"}},
        {1, false, true, {}},
    };
    jxtest::testPointer pointer;
    C3dEngine rings;
    for (int32_t& id : rings.modelIds)
        id = -1;
    jxtest::stagedEffectModels models(rings);
    // The rings need a sight range.
    const float sight = objectInfoTable[kTank]->visibleRange;
    // A shared catalogue value, like the team membership below; both are restored after the loop
    // so that other tests see the original state.
    objectInfoTable[kTank]->visibleRange = 12.0f;
    // Blue is red's enemy.
    CTeam reds, blues;
    reds.addPlayer(red);
    blues.addPlayer(blue);
    for (const Case& c : cases) {
        unit u(ownerForCode(c.code, red, blue, neutral), kTank);
        steerSelectionCode(u, c.code);
        const std::string h = std::to_string(u.handleRecord.handle);
        commandObj::selectionList.count = 0;
        // No object has this handle. When the unit leads, it is added second, so it can be at
        // index 0 afterwards only if the dead entry was removed.
        commandObj::selectionList.add(999999); // a dead head is dropped
        if (c.lead)
            commandObj::selectionList.add(uint32_t(u.handleRecord.handle));
        hoverHandle = c.hover ? u.handleRecord.handle : 0;
        // Set to 1 so that the check for 0 below shows the update clearing it.
        u.nodeLink.onScreen = 1;
        jxtest::clearOverlayDraws();
        u.updateSelectionState();
        EXPECT_EQ(jxtest::overlayDraws(), c.draws) << c.code << " " << c.lead << " " << c.hover;
        EXPECT_EQ(u.nodeLink.onScreen, 0);
        if (c.lead)
            EXPECT_EQ(commandObj::selectionList[0], uint32_t(u.handleRecord.handle));
        // The complement is an int, so it is cast back to the width of the flags. The mark is
        // taken off before the unit is destroyed at the end of the pass.
        u.selection.flags &= uint8_t(~jxselect::kSelected);
    }
    objectInfoTable[kTank]->visibleRange = sight;
    fence::clear();
    reds.removePlayer(red);
    blues.removePlayer(blue);
    commandObj::selectionList.count = 0;
    hoverHandle = 0;
}

TEST_F(mobileUnits, TheKillKeyAndTheStanceToggleActOnlyOutsideNetworkGames) {
    // Code 5 rows test the kill key, code 2 rows the stance toggle. Both are stopped in a network
    // game. The developer switch is needed for the kill key alone: without it the key does
    // nothing, while the last row still toggles the stance.
    struct Case {
        int code;
        bool network;
        bool acts;
        // The kill key is a developer's: it needs the switch.
        bool developer = true;
    } cases[] = {{5, false, true}, {5, true, false}, {5, false, false, false},
                 {2, false, true}, {2, true, false}, {2, false, true, false}};
    keysRelease keyboard;
    theJx.keyboard = &keyboard;
    jxtest::testPointer pointer;
    for (const Case& c : cases) {
        networkGame = c.network;
        // Set or removed anew in every pass, so a row never inherits the switch from the one
        // before.
        if (c.developer)
            setenv("JX_DEVELOPER", "1", 1);
        else
            unsetenv("JX_DEVELOPER");
        unit u(ownerForCode(c.code, red, blue, neutral), kTank);
        steerSelectionCode(u, c.code);
        jxtest::holdKey(kKillKey, true);
        // The kill key and the toggle are both active in every row. Which of them applies depends
        // on the selection code, and each row checks just the effect that belongs to its code.
        combat::toggleAutoTarget = true;
        jxtest::clearJournal();
        u.updateSelectionState();
        if (c.code == 5)
            EXPECT_EQ((u.flags & game_object::kKilledFlag) != 0, c.acts) << c.network;
        else
            EXPECT_EQ(journaled("combat::toggleAggression 2") &&
                          journaled("combat::toggleDefaultAggression 2"),
                      c.acts)
                << c.network;
        combat::toggleAutoTarget = false;
        jxtest::holdKey(kKillKey, false);
        u.selection.flags &= uint8_t(~jxselect::kSelected);
    }
    unsetenv("JX_DEVELOPER");
    theJx.keyboard = nullptr;
    networkGame = false;
}

TEST_F(mobileUnits, TheTargetLineJoinsAShownGuardToItsGuardedObject) {
    // A line needs a guarding unit of the local player, a guarded object that still exists, and
    // either the unit selected or the guarded object under the pointer. Each row without a line
    // breaks one of these: nothing shown, an enemy's unit, and a guarded object already destroyed.
    struct Case {
        bool local;
        bool unitSelected;
        bool guardedHovered;
        bool live;
        bool drawn;
    } cases[] = {
        {true, true, false, true, true},   {true, false, true, true, true},
        {true, false, false, true, false}, {false, true, false, true, false},
        {true, true, false, false, false},
    };
    C3dEngine engine;
    for (int32_t& id : engine.modelIds)
        id = -1;
    oxtest::RecordingContext context;
    engine.context = &context;
    the3dEngine = &engine;
    for (const Case& c : cases) {
        auto guarded = std::make_unique<jxtest::testCommand>(red, kDefTower, "g", at(4, 1, 5));
        unit u(c.local ? red : blue, kTank, at(8, 2, 9));
        // The handle is stored while the object lives. In the last row the object is destroyed
        // right after, which leaves the unit guarding a number with nothing behind it.
        u.guardHandle = guarded->handleRecord.handle;
        if (!c.live)
            guarded.reset();
        if (c.unitSelected)
            u.selection.flags |= jxselect::kSelected;
        hoverHandle = c.guardedHovered && guarded ? guarded->handleRecord.handle : 0;
        jxtest::effectsList effects;
        static const effectPlacement smoke[] = {{79, objpos(), 0}, {}};
        static const effectListEntry smokeList = {smoke, 3};
        attachObjectEffects(&u, &smokeList, 3);
        jxtest::clearJournal();
        context.log().clear();
        // The frame service's answer (always 0).
        EXPECT_EQ(u.showTargetMarker(), 0);
        const auto lines = context.log().all("drawLine3d");
        EXPECT_EQ(!lines.empty(), c.drawn) << c.local << c.unitSelected << c.guardedHovered;
        if (c.drawn) {
            ASSERT_EQ(lines[0]->vertices.size(), 2u);
            const oxCVector3d& from = lines[0]->vertices[0].getCoords();
            const oxCVector3d& to = lines[0]->vertices[1].getCoords();
            // The line runs from the guarded object to the unit, with x and z as they stand. Both
            // heights come out at 1.25 times that of the position: 1 gives 1.25, and 2 gives 2.5.
            EXPECT_EQ(from, oxCVector3d(4, 1.25f, 5));
            EXPECT_EQ(to, oxCVector3d(8, 2.5f, 9));
        }
        // The frame service ran: a healthy unit ends its damage smoke.
        EXPECT_EQ(jxtest::effectsOf(&u, 3), 0);
        u.selection.flags = 0;
    }
    the3dEngine = nullptr;
    hoverHandle = 0;
}

// ---- the archive -----------------------------------------------------------------------------

class mobileArchive : public mobileUnits {
  protected:
    // The handler is created after the base setup and before any unit, since a unit joins the
    // live-object list in its constructor. The base TearDown deletes it.
    void SetUp() override {
        mobileUnits::SetUp();
        theObjectHandler = new jxCObjectHandler();
    }
    std::vector<unsigned char> save() { return jxtest::saveWorld(); }
    // Fetches red from the player table again after the reload, whether it worked or not. neutral
    // and blue are not fetched again, so a test should not use them after a load.
    bool load(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
        const bool ok = jxtest::reloadWorld(bytes, error);
        red = cJxGamePlayers::getPlayer(1);
        return ok;
    }
    // Collects the test's units in list order and passes over other objects. New units are put in
    // with addFirst, so callers should tell them apart by type rather than by position.
    static std::vector<unit*> units() {
        std::vector<unit*> out;
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (auto* u = dynamic_cast<unit*>(e->object))
                out.push_back(u);
        return out;
    }
};

TEST_F(mobileArchive, AUnitComesBackWithItsRouteParametersAndHangsUnderItsPathNode) {
    auto* u = new unit(red, kTank, at(10, 0, 10));
    auto* other = new unit(red, kLightTank, at(20, 0, 20));
    u->ownNode = oxCNode::createNode(OX_NODE_TYPE_GROUP);
    u->startPathTo(at(30, 0, 40), true);
    ASSERT_NE(u->path->getPathNode(), nullptr);
    // Hangs the unit's node under the route's node, the link the load has to restore.
    u->getNode()->relink(u->path->getPathNode());
    // Nearly all the values from here on differ from one another, so two fields swapped between
    // saving and loading would show up.
    u->routeVehicle.setSpeed(3.25f);
    u->routeVehicle.setMaxGradient(40);
    u->routeVehicle.setMaxLateral(12);
    u->routeVehicle.setGradientMult(1.5f);
    u->routeVehicle.setBuildingMult(4.0f);
    u->routeVehicle.setSmoothing(2);
    u->routeVehicle.setRequiredBitmask(0x10);
    u->routeVehicle.setAllowedBitmask(0x20);
    u->routeVehicle.setStartRoutePoint(rfCRoutePoint(1.5f, 2.5f, RF_LAYER_BRIDGE));
    u->facing.heading = 123.0f;
    u->formationMove = true;
    u->orderPending = true;
    u->blockedCount = 4;
    u->lastFreePosition = at(7, 8, 9);
    u->serviceHandle = 66;
    u->homeBaseType = 34;
    u->chasingTarget = true;
    u->awaitingBattalion = true;
    u->moveTimer.start(900);
    sob::memberCount = 6;
    other->homeBaseType = 51;

    const std::vector<unsigned char> bytes = save();
    // Changed after the save, so the 6 found after the load can only have come from the archive.
    sob::memberCount = 0;
    unit::nodesOnLoad = true;
    std::string error;
    const bool loaded = load(bytes, &error);
    // Switched off before the assertion, because a failed ASSERT leaves the test at once and the
    // static flag would stay on for later ones.
    unit::nodesOnLoad = false;
    ASSERT_TRUE(loaded) << error;

    std::vector<unit*> back = units();
    ASSERT_EQ(back.size(), 2u);
    unit* a = back[0]->objType == kTank ? back[0] : back[1];
    unit* b = a == back[0] ? back[1] : back[0];
    EXPECT_EQ(sob::memberCount, 6);
    ASSERT_NE(a->path, nullptr);
    EXPECT_FLOAT_EQ(a->path->endPosition.z, 40.0f);
    ASSERT_NE(a->getNode(), nullptr);
    EXPECT_EQ(a->getNode()->getParent(), a->path->getPathNode());
    EXPECT_FLOAT_EQ(a->routeVehicle.getSpeed(), 3.25f);
    EXPECT_EQ(a->routeVehicle.getMaxGradient(), 40);
    EXPECT_EQ(a->routeVehicle.getMaxLateral(), 12);
    EXPECT_FLOAT_EQ(a->routeVehicle.getGradientMult(), 1.5f);
    EXPECT_FLOAT_EQ(a->routeVehicle.getBuildingMult(), 4.0f);
    EXPECT_EQ(a->routeVehicle.getSmoothing(), 2);
    EXPECT_EQ(a->routeVehicle.getRequiredBitmask(), 0x10u);
    EXPECT_EQ(a->routeVehicle.getAllowedBitmask(), 0x20u);
    EXPECT_EQ(a->routeVehicle.getStartRoutePointLayer(), RF_LAYER_BRIDGE);
    EXPECT_FLOAT_EQ(a->routeVehicle.getStartRoutePointZ(), 2.5f);
    EXPECT_FLOAT_EQ(a->facing.heading, 123.0f);
    EXPECT_TRUE(a->formationMove);
    EXPECT_TRUE(a->orderPending);
    EXPECT_EQ(a->blockedCount, 4);
    EXPECT_FLOAT_EQ(a->lastFreePosition.y, 8.0f);
    EXPECT_EQ(a->serviceHandle, 66);
    EXPECT_EQ(a->getHomeBaseType(), 34);
    EXPECT_TRUE(a->chasingTarget);
    EXPECT_TRUE(a->awaitingBattalion);
    EXPECT_EQ(a->moveTimer.getDuration(), 900);
    // The second unit never asked for a route, so a missing route has to come back as null and
    // must not pick up the first unit's.
    EXPECT_EQ(b->path, nullptr);
    EXPECT_EQ(b->getHomeBaseType(), 51);
}

TEST_F(mobileArchive, AHostileArchiveFailsWithoutLeaksOrCrashes) {
    auto* u = new unit(red, kTank);
    u->startPathTo(at(30, 0, 40), true);
    u->routeVehicle.setSpeed(2.0f);
    const std::vector<unsigned char> good = save();
    // Every byte in turn, changed: each load either succeeds or fails with a text (ASan: no
    // leak, no bad access).
    int failed = 0;
    // The offsets run 8, 11, 14 and so on; the first eight bytes are left as they are. Each pass
    // starts from a new copy of the good archive, so exactly one byte differs.
    for (size_t i = 8; i < good.size(); i += 3) {
        std::vector<unsigned char> bad = good;
        // The xor with a value other than 0 always changes the byte: 0x00 becomes 0x5A and 0x5A
        // becomes 0x00.
        bad[i] ^= 0x5A;
        std::string error;
        if (!load(bad, &error)) {
            ++failed;
            EXPECT_FALSE(error.empty()) << i;
        }
    }
    // If every load succeeded, the check for an error text would never have run, so at least one
    // failure is required.
    EXPECT_GT(failed, 0);
    // A non-number in the route parameters fails the load by name.
    float nan = std::nanf("");
    auto* again = new unit(cJxGamePlayers::getPlayer(1), kTank);
    again->routeVehicle.setGradientMult(nan);
    const std::vector<unsigned char> poisoned = save();
    std::string error;
    EXPECT_FALSE(load(poisoned, &error));
    // Requiring these words in the text makes sure that the load failed because of the NaN
    // multiplier and not for some other reason.
    EXPECT_NE(error.find("route parameter"), std::string::npos) << error;
}

} // namespace
