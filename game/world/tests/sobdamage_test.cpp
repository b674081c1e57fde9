// A unit's damage reactions, boarding and transport: the damage formula with the player's factor
// and the shot's modifier, where no damage is taken, kill credit and the kill table; turning on
// an attacker or moving to fire at it; the call for help (five helpers, once a second per owner,
// the teleporter); boarding buildings, vehicles and the command centre; capture; the end of a
// path; rides with the three reports; the flag wait; the escapes from bridges and footprints;
// service at a building.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "buildings/bridge.h"
#include "buildings/powerup.h"
#include "mission/errorsinks.h"
#include "oxgroup.h"
#include "oxnode.h"
#include "oxscene.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/teams.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/gameclock.h"
#include "tests/support/landmap.h"
#include "tests/support/sentorders.h"
#include "tests/support/testholders.h"
#include "tests/support/transportmanager.h"
#include "world/apath.h"
#include "world/shot.h"
#include "world/sobdamage.h"
#include "world/tests/formationtestworld.h"
#include "world/tests/testbattalion.h"
#include "world/tests/testobjects.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using combattest::kHeli;
using combattest::kShot;
using combattest::kTank;
using combattest::kTower;
using combattest::unit;
using jxtest::fieldAt;
using jxtest::testBattalion;

constexpr int kRobot = 1;
constexpr int kConstructionRobot = 9;
constexpr int kApc = 15;
constexpr int kCommandCentre = 36;
constexpr int kTeleporterType = 44;
constexpr int kBarracks = 33;
// These words go into cells through setCell. A test that writes one puts plain land back with a
// second setCell, since the map serves all rows of a table.
constexpr uint32_t kTaken = 0x80000000u;
constexpr uint32_t kFootprint = 0x10000000u;
constexpr uint32_t kNoStructure = 0x10;

// A deck with a box of its own: the map's bridges are made from such nodes.
class deckNode : public oxCNode {
  public:
    explicit deckNode(const oxCBox3d& b) : box(b) {}
    ~deckNode() override { deleteChildren(); }
    // The bounds are copied from the box on each call and marked valid, so a change to the box
    // takes effect without any notice to the node.
    const oxCBox3d& getOwnBoundingBox() override {
        own_bounds = box;
        own_bounds_valid = true;
        return own_bounds;
    }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_OBJECT; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "object"; }
    void render(oxCRenderContext*) override {}
    // A deck has nothing of its own to update but still passes the call on, so nodes hung below it
    // are not left out.
    void update() override { updateChildren(); }
    oxCBox3d box;
};

// A cargo building whose entry and passenger points are the command object's (its position, and
// 1.5 from it on the unit's side), as the boarding cases measure them.
class pointHolder : public jxtest::testCargoBuilding {
  public:
    using testCargoBuilding::testCargoBuilding;
    // The qualified calls pick the command object's own versions, passing over whatever the cargo
    // building puts in their place. The tests' distances of 0.5 and 1.5 are measured from these
    // points.
    objpos& getEntryPoint() override { return commandObj::getEntryPoint(); }
    objpos& getExitPointFor(commandObj* p) override { return commandObj::getExitPointFor(p); }
};

// Red and blue stand on different teams, the clock and the list of sent orders start from known
// values, and log lines go into a sink that tests can search. Objects made by the helpers are
// owned by the vectors here, so the raw pointers they return stay good until a test clears the
// vector or the fixture ends.
class damage : public formationtest::groundWorld {
  protected:
    void SetUp() override {
        groundWorld::SetUp();
        // Searched routes are asked of the route manager of a map of land.
        ASSERT_TRUE(attributeMap::routeManager.initMap(formationtest::kSide, attributeMap::kLand));
        // Red and blue are enemies: players of different teams.
        redTeam = new CTeam();
        blueTeam = new CTeam();
        redTeam->addPlayer(red);
        blueTeam->addPlayer(blue);
        // The help-call tests count from 10000: a call at 10999 is still within the same second
        // and one at 11000 is not.
        jxtest::setGameClock(10000, 16);
        // Empties what setup or an earlier test left, since tests compare the exact number of
        // orders taken.
        jxtest::takeSentOrders();
        capture = new jxtest::CaptureSink;
        ASSERT_TRUE(gameError.addSink(capture, true));
    }
    void TearDown() override {
        gameError.removeSink(capture);
        // The cease-fire is global; left on by a failed test, it would suppress the damage in the
        // tests that follow.
        ceaseFire = 0;
        jxtest::takeSentOrders();
        // Shots go first because they were made from a shooter; then holders, buildings and units
        // go, all before the base fixture is taken down. Tests that link a unit to a building have
        // to mind that buildings leave before units.
        shots.clear();
        holders.clear();
        buildings.clear();
        units.clear();
        apath::discard();
        groundWorld::TearDown();
        delete redTeam;
        delete blueTeam;
    }

    // The player's pool of units in no battalion (the player owns it).
    static nullBattalion* givePool(player* p) {
        auto* pool = new nullBattalion(p);
        p->setNullBattalion(pool);
        return pool;
    }
    // A shot of the type fired by the shooter (its owner's when null) with the weapon and damage.
    shot* fire(commandObj* shooter, int32_t type, int weapon, float damage) {
        // The vector owns the shot. Growing it moves the owning pointers and not the shots, so
        // pointers returned earlier remain usable.
        shots.push_back(std::make_unique<shot>(shooter, type));
        shot* s = shots.back().get();
        s->weaponIndex = weapon;
        // A shot carries its damage in its health field, which is why no separate damage value is
        // set.
        s->health = damage;
        return s;
    }
    jxtest::testCommand* building(player* owner, int type, objpos at) {
        buildings.push_back(std::make_unique<jxtest::testCommand>(owner, type, "b", at));
        // The centre is set apart from the position, so both agree and a point measured from
        // either gives the same result.
        buildings.back()->centre = at;
        return buildings.back().get();
    }
    // A unit armed with kShot whose first weapon reaches 20 and shoots ground and buildings.
    unit* fighter(player* owner, objpos at) {
        // Tunes the whole tank type and not this unit alone, so tanks made as attackers or helpers
        // get the same weapon.
        tuneWeapons(kTank, {{0.0f, 20.0f, 1 | 16 | 128, 0}});
        unit* u = armed(owner, kTank, at);
        u->combat->aggression = 0;
        return u;
    }
    // A null target gives handle 0, which the tests use for orders that name no object.
    static orderPacket orderOn(int32_t type, const commandObj* target) {
        return orderPacket(type, target ? target->handleRecord.handle : 0);
    }
    // The position starts at word 0; orders that begin with a handle have theirs one word later.
    static orderPacket moveTo(int32_t type, objpos to) {
        orderPacket p(type);
        p.setPositionAt(0, to);
        return p;
    }
    bool reported(const std::string& text) const {
        // A line counts if it contains the text anywhere, so a test may pass just the fixed part
        // of a message.
        for (const std::string& line : capture->lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    jxtest::CaptureSink* capture = nullptr;
    CTeam* redTeam = nullptr;
    CTeam* blueTeam = nullptr;
    std::vector<std::unique_ptr<shot>> shots;
    std::vector<std::unique_ptr<jxtest::testCommand>> buildings;
    std::vector<std::unique_ptr<commandObj>> holders;
};

// ---- damage ------------------------------------------------------------------------------------

TEST_F(damage, TheShotsDamageIsScaledByTheOwnersFactorAndTheTypesModifier) {
    objectInfo* shotInfo = objectInfoTable[kShot];
    // The victim's class decides which factor and modifier apply. If the tank were of another
    // class, the values set below would have no effect and the rows would fail for a misleading
    // reason.
    ASSERT_EQ(objectInfoTable[kTank]->getUnitClassType(), objectInfo::UNIT_CLASS_GROUND_VEHICLE);
    const float savedModifier = shotInfo->getShotGroundVehDamageModifier(1);
    // The loss is the product of all four: 1.5 * 2 * 0.5 * 20 = 30 in the fourth row. The other
    // rows leave two of the three multipliers at 1, so a wrong one can be told from its row.
    struct Case {
        float factor, modifier, scale, shotDamage, loss;
    } cases[] = {
        {1.0f, 1.0f, 1.0f, 30.0f, 30.0f},  {2.0f, 1.0f, 1.0f, 30.0f, 60.0f},
        {1.0f, 0.5f, 1.0f, 30.0f, 15.0f},  {1.5f, 2.0f, 0.5f, 20.0f, 30.0f},
        {1.0f, 1.0f, 0.25f, 40.0f, 10.0f},
    };
    unit* shooter = make(blue, kTank, objpos(30, 0, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loss);
        unit* victim = make(red, kTank, objpos(20, 0, 20));
        // Far more than the largest loss of 60, so no row turns into a kill.
        victim->health = 500.0f;
        blue->setDamageFactor(objectInfo::UNIT_CLASS_GROUND_VEHICLE, c.factor);
        // Another class's factor and another weapon's modifier play no part.
        blue->setDamageFactor(objectInfo::UNIT_CLASS_AIR, 9.0f);
        // The shots use weapon index 1. Index 0 gets 7 below, so reading the wrong index would
        // show as a loss several times too large.
        shotInfo->setShotGroundVehDamageModifier(c.modifier, 1);
        shotInfo->setShotGroundVehDamageModifier(7.0f, 0);
        victim->takeDamage(fire(shooter, kShot, 1, c.shotDamage), c.scale);
        EXPECT_FLOAT_EQ(victim->health, 500.0f - c.loss);
        EXPECT_EQ(victim->flags & game_object::kKilledFlag, 0u);
    }
    // Without a source the amount itself is drained.
    unit* victim = make(red, kTank, objpos(20, 0, 20));
    victim->health = 50.0f;
    // With no shot the second argument is the damage itself and not a scale: 50 - 20 leaves 30,
    // and the next 40 is more than what is left and kills.
    victim->takeDamage(nullptr, 20.0f);
    EXPECT_FLOAT_EQ(victim->health, 30.0f);
    victim->takeDamage(nullptr, 40.0f);
    EXPECT_NE(victim->flags & game_object::kKilledFlag, 0u);
    blue->setDamageFactor(objectInfo::UNIT_CLASS_GROUND_VEHICLE, 1.0f);
    blue->setDamageFactor(objectInfo::UNIT_CLASS_AIR, 1.0f);
    shotInfo->setShotGroundVehDamageModifier(savedModifier, 1);
    shotInfo->setShotGroundVehDamageModifier(savedModifier, 0);
}

TEST_F(damage, NoDamageInsideACarrierDuringACeaseFireOrOnceKilled) {
    unit* carrier = make(red, kApc, objpos(25, 0, 25));
    struct Case {
        const char* what;
        // A carrier protects the unit inside it as long as its handle finds an object. Once the
        // carrier is gone the unit counts as being in the open and is hurt.
        int spoil; // 0 none, 1 in a live carrier, 2 in a carrier gone, 3 cease-fire, 4 killed
        bool damaged;
    } cases[] = {
        {"in the open", 0, true}, {"inside a carrier", 1, false}, {"the carrier is gone", 2, true},
        {"cease-fire", 3, false}, {"already killed", 4, false},
    };
    unit* shooter = make(blue, kTank, objpos(30, 0, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit* victim = make(red, kTank, objpos(20, 0, 20));
        victim->health = 100.0f;
        if (c.spoil == 1)
            victim->inCargo = carrier->handleRecord.handle;
        // An offset handle that finds no object stands for a carrier destroyed with the link still
        // set.
        if (c.spoil == 2)
            victim->inCargo = carrier->handleRecord.handle + 4096;
        // Set for one row and reset at the end of the loop, because the flag is global and would
        // otherwise shield the victims of later rows.
        ceaseFire = c.spoil == 3;
        if (c.spoil == 4)
            victim->flags |= game_object::kKilledFlag;
        victim->takeDamage(fire(shooter, kShot, 0, 10.0f), 1.0f);
        // Damage without a shot is tried as well, so a protected row passes just when both ways
        // are refused.
        victim->takeDamage(nullptr, 10.0f);
        EXPECT_EQ(victim->health < 100.0f, c.damaged);
        ceaseFire = 0;
    }
}

TEST_F(damage, AKillCountsForTheShotsOwnerCreditsTheShooterAndMarksTheBattalion) {
    objectInfo* shotInfo = objectInfoTable[kShot];
    const float savedModifier = shotInfo->getShotGroundVehDamageModifier(0);
    // With modifier 1 the shot of 10 takes more than the victim's 5, so each round ends in a kill
    // whatever the type table says.
    shotInfo->setShotGroundVehDamageModifier(1.0f, 0);
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished);
        // A player who has finished no longer earns kills or kill value, but the victim still dies
        // and its battalion still learns the killer's type.
        blue->setFinished(finished);
        testBattalion group(red, AP_ACTION_ATTACK, AP_CTYPE_NULL);
        // The shooter is a helicopter and the victim a tank, so killerType cannot be confused with
        // the victim's type.
        unit* shooter = make(blue, kHeli, objpos(30, 0, 30));
        unit* victim = make(red, kTank, objpos(20, 0, 20));
        battalionObject* record = group.addMemberOf(victim);
        record->active = true;
        // The link is needed both ways: the record names the unit, and the unit names the record
        // through which the battalion is told of the kill.
        victim->battalion = record;
        victim->health = 5.0f;
        // The kill table lives in the player and keeps counting over both rounds, so the checks
        // compare with the value before the shot.
        const int16_t kills = blue->getKills(red->getPlayerNumber(), kTank);
        victim->takeDamage(fire(shooter, kShot, 0, 10.0f), 1.0f);
        EXPECT_NE(victim->flags & game_object::kKilledFlag, 0u);
        EXPECT_EQ(victim->pendingState, GS_DIE);
        EXPECT_EQ(blue->getKills(red->getPlayerNumber(), kTank), kills + (finished ? 0 : 1));
        EXPECT_EQ(group.killerType, kHeli);
        // The credit is the victim's material cost cut to a whole number.
        const int32_t value = int32_t(objectInfoTable[kTank]->getMaterialCost());
        EXPECT_EQ(shooter->killValue, finished ? 0 : value);
        // The battalion and its record end with this round, while the victim stays in the
        // fixture's list, so the pointer must not outlive them.
        victim->battalion = nullptr;
        // A killed unit takes no more.
        victim->takeDamage(fire(shooter, kShot, 0, 10.0f), 1.0f);
        EXPECT_EQ(blue->getKills(red->getPlayerNumber(), kTank), kills + (finished ? 0 : 1));
    }
    blue->setFinished(false);
    shotInfo->setShotGroundVehDamageModifier(savedModifier, 0);
}

// ---- attackers ---------------------------------------------------------------------------------

TEST_F(damage, AnUnengagedUnitMovesWhereItCanFireAndQueuesTheAttack) {
    for (int attackerType : {kTank, kTower}) {
        SCOPED_TRACE(attackerType);
        unit* u = fighter(red, objpos(20, 0, 20));
        commandObj* attacker = attackerType == kTank
                                   ? static_cast<commandObj*>(make(blue, kTank, objpos(35, 0, 20)))
                                   : building(blue, kTower, objpos(35, 0, 20));
        // The flag starts as the opposite of what is expected: set for a tank, which must clear
        // it, and clear for a tower, which must set it.
        u->combat->aggression = attackerType == kTank ? AGGRESSION_NO_PURSUIT : 0;
        u->onHitBy(fire(attacker, kShot, 0, 1.0f));
        ASSERT_NE(u->orders.head, nullptr);
        const orderPacket& attack = u->orders.head->packet;
        EXPECT_EQ(attack.type, ORDER_ATTACK_NME);
        EXPECT_EQ(attack.getInt(0), attacker->handleRecord.handle);
        EXPECT_EQ(attack.positionAt(1).x, 35.0f);
        const objpos D = attack.positionAt(4);
        // The chosen place lies within the weapon's reach of 20. The attacker is 15 away and so
        // already in reach, yet the unit is sent to a place of its own choice and the attack waits
        // in the queue.
        EXPECT_LE(D.distanceSquaredXZ(attacker->position), 20.0f * 20.0f);
        EXPECT_EQ(u->combat->orderedTargetHandle, attacker->handleRecord.handle);
        EXPECT_EQ(u->combat->guardPoint.x, 35.0f);
        EXPECT_EQ(u->pendingState, GS_WAIT_FOR_PATH);
        ASSERT_NE(u->path, nullptr);
        // The route ends at the destination stored in the order, so the unit arrives where the
        // queued attack expects it.
        EXPECT_NEAR(u->path->endPosition.x, D.x, 0.01f);
        const bool noPursuit = (u->combat->aggression & AGGRESSION_NO_PURSUIT) != 0;
        EXPECT_EQ(noPursuit, attackerType == kTower);
        u->orders.clear();
    }
}

TEST_F(damage, ASoldierFiringFromABunkerTurnsTheUnitOnTheBunkerThatHoldsIt) {
    // The call for help is checked at the end, and an owner without this pool does not call.
    givePool(red);
    unit* u = fighter(red, objpos(20, 0, 20));
    commandObj* bunker = building(blue, kTower, objpos(35, 0, 20));
    unit* soldier = make(blue, kRobot, objpos(35, 0, 20));
    // Both links are set, as for a passenger. The reaction must follow them from the shooter to
    // the bunker, since the shot itself still names the soldier.
    soldier->inCargo = soldier->carrierHandle = bunker->handleRecord.handle;
    u->onHitBy(fire(soldier, kShot, 0, 1.0f));
    ASSERT_NE(u->orders.head, nullptr);
    EXPECT_EQ(u->orders.head->packet.type, ORDER_ATTACK_NME);
    EXPECT_EQ(u->orders.head->packet.getInt(0), bunker->handleRecord.handle);
    EXPECT_EQ(u->combat->orderedTargetHandle, bunker->handleRecord.handle);
    EXPECT_NE(u->combat->aggression & AGGRESSION_NO_PURSUIT, 0) << "a building attacker";
    EXPECT_NE(red->lastHelpCallTime, player::kNoHelpCall) << "the unit called for help";
    u->orders.clear();
    // Undone before the fixture ends, because it releases the bunker ahead of the soldier.
    soldier->inCargo = soldier->carrierHandle = 0;
}

TEST_F(damage, AStandingOrEngagedUnitDoesNotMoveButStillCallsForHelp) {
    givePool(red);
    struct Case {
        // Standing ground, a current target, a formation move and firing each keep the unit from
        // moving, but not from calling for help. Of these just the stand-ground row takes the
        // attacker as its target. A friend's shot and the quiet shot cause no reaction at all.
        const char* what;
        int setting; // 0 stand ground, 1 has a current target, 2 in formation, 3 firing,
                     // 4 a friend's shot, 5 a quiet shot
        bool targets;
        bool calls;
    } cases[] = {
        {"stand ground: targets it from where it stands", 0, true, true},
        {"a current target", 1, false, true},
        {"a formation move", 2, false, true},
        {"firing", 3, false, true},
        {"a friend's shot", 4, false, false},
        {"the quiet weapon of type 97", 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        // The clock stands still during the loop, so without this reset the rule of one call a
        // second would silence the rows after the first.
        red->lastHelpCallTime = player::kNoHelpCall;
        unit* u = fighter(red, objpos(20, 0, 20));
        unit* attacker = make(c.setting == 4 ? red : blue, kTank, objpos(30, 0, 20));
        // A second enemy to be the current target, so the check can tell keeping a target from
        // taking the new attacker.
        unit* other = make(blue, kTank, objpos(22, 0, 22));
        if (c.setting == 0)
            u->combat->aggression = AGGRESSION_STAND_GROUND;
        if (c.setting == 1)
            u->combat->targetHandle = other->handleRecord.handle;
        u->formationMove = c.setting == 2;
        if (c.setting == 3)
            u->state = GS_FIRE;
        shot* hit = fire(attacker, c.setting == 5 ? 97 : kShot, c.setting == 5 ? 2 : 0, 1.0f);
        u->onHitBy(hit);
        // None of the six settings may give an order or a route; the difference between them lies
        // in the target and the call for help.
        EXPECT_EQ(u->orders.head, nullptr);
        EXPECT_EQ(u->path, nullptr);
        EXPECT_EQ(u->combat->targetHandle == attacker->handleRecord.handle, c.targets);
        EXPECT_EQ(red->lastHelpCallTime != player::kNoHelpCall, c.calls);
    }
}

// ---- calls for help ----------------------------------------------------------------------------

TEST_F(damage, AtMostFiveHelpersAreSentAndAnOwnerCallsOnceASecond) {
    givePool(red);
    // Neighbours without a weapon against the attacker are not asked, so this must hold before the
    // number of helpers means anything.
    ASSERT_NE(selectWeaponIndex(kTank, kTank), -1);
    unit* caller = make(red, kTank, objpos(20, 0, 20));
    unit* attacker = make(blue, kTank, objpos(35, 0, 20));
    std::vector<unit*> helpers;
    // Seven are in reach, two more than the limit, so the five sent show the limit and not a lack
    // of helpers.
    for (int i = 0; i < 7; ++i)
        helpers.push_back(make(red, kTank, objpos(22.0f + float(i), 0, 24)));
    caller->callForHelp(attacker);
    // Taking the orders also empties the list, so each later count covers one call.
    const std::vector<jxtest::sentOrder> sent = jxtest::takeSentOrders();
    ASSERT_EQ(sent.size(), 5u);
    for (const jxtest::sentOrder& m : sent) {
        // The numbers are byte offsets into the packed message. The checks cover the message kind,
        // the order's type, a helper that is not the caller, the attacker's x of 35 twice, as
        // target place and as destination, and its handle.
        EXPECT_EQ(m[32], OM_SENDATTACK_NME);
        EXPECT_EQ(fieldAt<uint16_t>(m, 33), 2);
        EXPECT_EQ(fieldAt<int32_t>(m, 39), ORDER_ATTACK_NME);
        EXPECT_NE(fieldAt<int32_t>(m, 43), caller->handleRecord.handle);
        EXPECT_EQ(fieldAt<float>(m, 47), 35.0f);
        EXPECT_EQ(fieldAt<float>(m, 59), 35.0f);
        EXPECT_EQ(fieldAt<int32_t>(m, 87), attacker->handleRecord.handle);
    }
    // Within the second nothing more; after it the owner may call again.
    jxtest::setGameClock(10999, 16);
    caller->callForHelp(attacker);
    EXPECT_TRUE(jxtest::takeSentOrders().empty());
    jxtest::setGameClock(11000, 16);
    // Exactly 1000 after the first call, so the limit itself already allows a new one.
    caller->callForHelp(attacker);
    EXPECT_EQ(jxtest::takeSentOrders().size(), 5u);
    // An owner without a null battalion never calls.
    std::unique_ptr<nullBattalion> gone(red->getNullBattalion());
    // The pool was just taken over by the local pointer, so the player must forget it, or two
    // owners would delete it.
    red->setNullBattalion(nullptr);
    // Far beyond a second after the last call, so the silence comes from the missing pool and not
    // from the time limit.
    jxtest::setGameClock(20000, 16);
    caller->callForHelp(attacker);
    EXPECT_TRUE(jxtest::takeSentOrders().empty());
}

TEST_F(damage, OnlyIdleArmedNeighboursOnFreeGroundAreAsked) {
    nullBattalion* pool = givePool(red);
    testBattalion attackGroup(red, AP_ACTION_ATTACK, AP_CTYPE_NULL);
    testBattalion defendGroup(red, AP_ACTION_DEFEND, AP_CTYPE_NULL);
    struct Case {
        // Each row spoils one condition of a neighbour that would otherwise be asked. The function
        // gets the fixture, the helper and the attacker; rows without one are set up by name in
        // the loop below.
        const char* what;
        std::function<void(damage&, unit*, unit*)> spoil;
        bool asked;
    } cases[] = {
        {"an idle neighbour", [](damage&, unit*, unit*) {}, true},
        {"another owner's", [](damage& t, unit* h, unit*) { h->owner = t.blue; }, false},
        {"the caller itself", nullptr, false},
        {"inside a carrier",
         [](damage& t, unit* h, unit*) {
             // The carrier is placed away at (40, 40) so that it does not stand in the group
             // around the caller.
             h->inCargo = t.make(t.red, kApc, objpos(40, 0, 40))->handleRecord.handle;
         },
         false},
        {"with a target", [](damage&, unit* h, unit*) { h->combat->targetHandle = 1; }, false},
        {"guarding", [](damage&, unit* h, unit*) { h->guardHandle = 5; }, false},
        {"boarding", [](damage&, unit* h, unit*) { h->carrierHandle = 5; }, false},
        {"on taken ground", [](damage& t, unit*, unit*) { t.setCell(24, 24, kTaken); }, false},
        {"already attacking",
         [](damage&, unit* h, unit* a) { h->orders.add(damage::orderOn(ORDER_ATTACK_NME, a), 0); },
         false},
        {"moving unrestricted",
         [](damage&, unit* h, unit*) {
             // An unrestricted move is the escape from blocked ground, so a call for help must not
             // interrupt it.
             h->orders.add(damage::moveTo(ORDER_MOVE_UNRESTRICTED, objpos(5, 0, 5)), 0);
         },
         false},
        {"without a weapon for it",
         [](damage&, unit* h, unit*) { h->objType = kConstructionRobot; }, false},
        {"in the pool", nullptr, true},
        {"in another battalion's attack", nullptr, false},
        {"in a battalion defending", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        red->lastHelpCallTime = player::kNoHelpCall;
        unit* caller = armed(red, kTank, objpos(20, 0, 20));
        unit* attacker = make(blue, kTank, objpos(35, 0, 20));
        // In this row the caller is the one red unit near the attacker, so an order sent would
        // show that it asked itself. Otherwise the helper stands at 24.5, inside cell (24, 24),
        // which the row about taken ground changes.
        unit* helper = std::string(c.what) == "the caller itself"
                           ? caller
                           : armed(red, kTank, objpos(24.5f, 0, 24.5f));
        battalionObject record;
        record.active = true;
        // The row's text serves as a key here. Renaming a row without changing these comparisons
        // would leave the helper without a battalion and test something else.
        if (std::string(c.what) == "in the pool")
            record.owner = pool;
        if (std::string(c.what) == "in another battalion's attack")
            record.owner = &attackGroup;
        if (std::string(c.what) == "in a battalion defending")
            record.owner = &defendGroup;
        if (record.owner)
            helper->battalion = &record;
        if (c.spoil)
            c.spoil(*this, helper, attacker);
        caller->callForHelp(attacker);
        EXPECT_EQ(jxtest::takeSentOrders().size(), c.asked ? 1u : 0u);
        // The record ends with this iteration, so the helper must let go of it. Type and owner are
        // put back before the next round destroys the unit, so that it leaves as what it was made.
        helper->battalion = nullptr;
        helper->objType = kTank;
        helper->owner = red;
        setCell(24, 24, attributeMap::kLand);
        helper->orders.clear();
    }
}

// A teleporter that is always ready.
class readyGate : public jxtest::testCommand {
  public:
    using testCommand::testCommand;
    // Takes waiting for readiness out of the test, so whether a trip starts depends on the helpers
    // and the attacker alone.
    bool isTeleportReady() override { return true; }
};

TEST_F(damage, FewHelpersOnTheGroundSendTheCallerThroughTheTeleporter) {
    nullBattalion* pool = givePool(red);
    // Up to three helpers on the ground still leave the caller using the teleporter, and four are
    // enough without it. An attacker in the air gets no trip even when there is no helper.
    struct Case {
        const char* what;
        int helpers;
        int attackerType;
        bool teleports;
    } cases[] = {
        {"no helper", 0, kTank, true},
        {"three helpers", 3, kTank, true},
        {"four helpers", 4, kTank, false},
        {"an air attacker", 0, kHeli, false},
    };
    // The teleporter far from the fight, one idle unit of the pool beside it: a trip the
    // manager starts sends that unit and leaves the teleporter busy.
    auto gate = std::make_unique<readyGate>(red, kTeleporterType, "gate", objpos(20, 0, 60));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        // A new manager for each row, so a teleporter left busy by the row before does not hide a
        // trip that should not start.
        aiTransportManager* transport = jxtest::resetTransport(red);
        transport->setTeleporter(uint32_t(gate->handleRecord.handle));
        // It stands beside the teleporter and about 38 from the caller. The count of sent orders
        // shows that it is not one of the helpers on the ground.
        unit* idle = make(red, kTank, objpos(21, 0, 58));
        // The trip takes its passengers from the pool, so making the unit is not enough; it has to
        // be entered there.
        pool->addUnit(idle);
        red->lastHelpCallTime = player::kNoHelpCall;
        unit* caller = make(red, kTank, objpos(20, 0, 20));
        unit* attacker = make(blue, c.attackerType, objpos(40, 0, 20));
        for (int i = 0; i < c.helpers; ++i)
            make(red, kTank, objpos(22.0f + float(i), 0, 24));
        caller->callForHelp(attacker);
        EXPECT_EQ(jxtest::takeSentOrders().size(), size_t(c.helpers));
        EXPECT_EQ(transport->teleporterBusy, c.teleports);
        EXPECT_EQ(transport->teleporterQueue[0],
                  c.teleports ? uint32_t(idle->handleRecord.handle) : 0u);
        // The trip goes toward the attacker.
        if (c.teleports)
            EXPECT_EQ(transport->teleportDestination.x, 40.0f);
        // The teleporter lives through all rows, and an order left from one trip would reach into
        // the next.
        gate->orders.clear();
    }
    // The teleporter is local to this test and ends before the fixture does, so the units and the
    // manager that knows its handle are removed first.
    units.clear();
    if (red->getBoltOns())
        red->getBoltOns()->removeBoltOn(aiBoltOnManager::kTransport);
}

// ---- boarding, leaving and capture -------------------------------------------------------------

TEST_F(damage, BoardingRoutesToThePassengerPointAndStopsACarrierVehicle) {
    // A vehicle that is already waiting for all clear keeps its order and path. One on an ordinary
    // move is stopped, or the unit would walk to a point the carrier has left.
    for (bool awaiting : {false, true}) {
        SCOPED_TRACE(awaiting);
        unit* u = fighter(red, objpos(20, 0, 20));
        // Any value but zero will do; the check is that boarding drops the current target.
        u->combat->targetHandle = 77;
        unit* carrier = make(red, kApc, objpos(30, 0, 20));
        carrier->orders.add(moveTo(awaiting ? ORDER_AWAIT_ALL_CLEAR : ORDER_MOVE, objpos(5, 0, 5)),
                            0);
        carrier->startPathTo(objpos(5, 0, 5), true);
        u->orders.add(orderOn(ORDER_BOARD, carrier), 0);
        // Goes through the order dispatch and not directly to boardCarrier, so the handling of the
        // order type is covered too.
        u->executeOrder();
        EXPECT_EQ(u->combat->targetHandle, 0);
        EXPECT_EQ(u->carrierHandle, carrier->handleRecord.handle);
        EXPECT_EQ(u->pendingState, GS_WAIT_FOR_PATH);
        ASSERT_NE(u->path, nullptr);
        // The passenger point lies 1.5 from the carrier on the unit's side; the entry point after.
        EXPECT_NEAR(u->path->endPosition.x, 28.5f, 0.01f);
        // The route ends beside the carrier and the last step to its entry point is kept apart as
        // an extra end, since that point lies within the carrier's own place.
        EXPECT_EQ(u->path->extraEnd.x, 30.0f);
        EXPECT_EQ(carrier->orders.head != nullptr, awaiting);
        EXPECT_EQ(carrier->path != nullptr, awaiting);
        EXPECT_EQ(carrier->pendingState == GS_STAND, !awaiting);
    }
    // A carrier gone: the order goes and the unit stands.
    unit* u = make(red, kTank, objpos(20, 0, 20));
    u->orders.add(orderPacket(ORDER_BOARD, 4095), 0);
    // The handle finds no object. The unit must not keep an order that it can never finish.
    u->boardCarrier(4095);
    EXPECT_EQ(u->orders.head, nullptr);
    EXPECT_EQ(u->pendingState, GS_STAND);
    EXPECT_EQ(u->path, nullptr);
}

TEST_F(damage, LeavingUnloadingAndCaptureAskRoutesWithTheirPointsAndFlags) {
    unit* u = make(red, kTank, objpos(20, 0, 20));
    // The exclusive or turns over the bits of the unit's own colour in its forbidden ground, so
    // cells marked with that colour change between closed and open for this route.
    const uint32_t flipped = u->getCannotGoOn() ^ uint32_t(u->colourMask);

    jxtest::testCargoVehicle apc(kApc, objpos(20, 0, 20), red);
    apc.unloadAt(objpos(40, 0, 41));
    ASSERT_NE(apc.path, nullptr);
    // The z is compared because it differs from x here: 41 against 40.
    EXPECT_NEAR(apc.path->endPosition.z, 41.0f, 0.01f);
    EXPECT_EQ(apc.path->terrainFlags, apc.getCannotGoOn() ^ uint32_t(apc.colourMask));
    EXPECT_TRUE(apc.unloading);

    jxtest::testCommand* holder = building(red, kBarracks, objpos(30, 0, 20));
    u->leaveBuilding(holder, objpos(40, 0, 30));
    ASSERT_NE(u->path, nullptr);
    // The holder is at x 30 and the unit at 20, so the exit point lies 1.5 toward the unit: 30 -
    // 1.5 = 28.5. The route begins there, and the unit's present place becomes the extra start.
    EXPECT_NEAR(u->path->startPosition.x, 28.5f, 0.01f);
    EXPECT_EQ(u->path->extraStart.x, 20.0f);
    // Zero closes no ground to the route; the start lies at a building, whose cells the usual
    // flags could refuse.
    EXPECT_EQ(u->path->terrainFlags, 0u);
    EXPECT_TRUE(u->enteringBuilding);
    EXPECT_EQ(u->pendingState, GS_WAIT_FOR_PATH);

    // A unit whose home base is of type 34 gets a route with nothing closed; others get the flags
    // with their own colour turned over.
    for (int base : {0, 34}) {
        u->homeBaseType = base;
        u->pathFromPoint(objpos(25, 0, 25), objpos(40, 0, 40));
        ASSERT_NE(u->path, nullptr);
        EXPECT_NEAR(u->path->startPosition.x, 25.0f, 0.01f);
        EXPECT_EQ(u->path->extraStart.x, 20.0f);
        EXPECT_EQ(u->path->terrainFlags, base == 34 ? 0u : flipped);
    }

    jxtest::testCommand* prize = building(neutral, kBarracks, objpos(45, 0, 45));
    // A building as the target also gets a route with no closed ground, while the vehicle below is
    // reached with the unit's ordinary flags and without the colour change.
    u->captureTarget(prize->handleRecord.handle);
    ASSERT_NE(u->path, nullptr);
    EXPECT_EQ(u->path->terrainFlags, 0u);
    unit* vehicle = make(neutral, kTank, objpos(46, 0, 20));
    u->captureTarget(vehicle->handleRecord.handle);
    ASSERT_NE(u->path, nullptr);
    EXPECT_NEAR(u->path->endPosition.x, 46.0f, 0.01f);
    EXPECT_EQ(u->path->terrainFlags, u->getCannotGoOn());
    // A stale target changes nothing.
    apath* before = u->path;
    // A handle without an object leaves the earlier route as it is, the same object and not an
    // equal one.
    u->captureTarget(4095);
    EXPECT_EQ(u->path, before);
}

TEST_F(damage, AtThePathsEndTheUnitBoardsByOwnerKindAndPlace) {
    // A human's unit has to be at the entry point: 0.5 is enough and 1.5 is not. A computer's unit
    // may also board from the passenger point 1.5 away, but not from 4. For a vehicle this second
    // way also logs the miss.
    struct Case {
        const char* what;
        bool computer;
        int carrierType;
        float distance; // from the carrier's entry point, toward the unit
        bool boards;
        bool reportsMiss;
    } cases[] = {
        {"a human's unit at a building's entry", false, kBarracks, 0.5f, true, false},
        {"a human's unit away from a building", false, kBarracks, 1.5f, false, false},
        {"a computer's unit at a building's passenger point", true, kBarracks, 1.5f, true, false},
        {"a human's unit 1.5 from a vehicle", false, kApc, 1.5f, false, false},
        {"a computer's unit at a vehicle's passenger point", true, kApc, 1.5f, true, true},
        {"a computer's unit far from a vehicle", true, kApc, 4.0f, false, false},
        {"a human's unit at a vehicle's entry", false, kApc, 0.5f, true, false},
    };
    // Each case on a row of its own: a unit left standing by an earlier case would crowd the
    // passenger point, and the free-spot search would move it.
    float row = 5.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->lines.clear();
        jxtest::clearJournal();
        // Carrier and unit share this owner, so the rows differ by the kind of player and not by
        // whose carrier it is.
        player* owner = c.computer ? blue : red;
        commandObj* carrier = nullptr;
        if (c.carrierType == kApc) {
            auto v = std::make_unique<jxtest::testCargoVehicle>(kApc, objpos(30, 0, row), owner);
            v->setCapacity(4, 8);
            // The plain pointer is taken before the ownership moves into the list, which keeps the
            // carrier until the fixture ends.
            carrier = v.get();
            holders.push_back(std::move(v));
        } else {
            auto b = std::make_unique<pointHolder>(c.carrierType, objpos(30, 0, row), owner);
            b->setCapacity(4, 8);
            carrier = b.get();
            holders.push_back(std::move(b));
        }
        unit* u = make(owner, kTank, objpos(30.0f - c.distance, 0, row));
        row += 8.0f;
        u->orders.add(orderOn(ORDER_BOARD, carrier), 0);
        // The result is true and the order goes in all rows, also when the unit does not board.
        // The handle of the carrier and its cargo count tell whether it did.
        EXPECT_TRUE(u->tryBoard());
        EXPECT_EQ(u->orders.head, nullptr);
        EXPECT_EQ(u->inCargo == carrier->handleRecord.handle, c.boards);
        EXPECT_EQ(carrier->getCargoCount(), c.boards ? 1 : 0);
        EXPECT_EQ(u->boardingVehicle, c.boards);
        EXPECT_EQ(reported("Thingy missed da wotsit!"), c.reportsMiss);
    }
    // At the command centre the unit disappears into it, with the mission object it carries.
    jxtest::testCommand* centre = building(red, kCommandCentre, objpos(30, 0, 30));
    // Half a unit from the centre, which counts as having arrived there.
    unit* u = make(red, kTank, objpos(30.5f, 0, 30));
    u->orders.add(orderOn(ORDER_BOARD, centre), 0);
    // The carried object has to disappear along with the unit; the check is the hidden option on
    // its node.
    powerup carried(objpos(30.5f, 0, 30), 72, nullptr);
    oxCGroup carriedNode;
    carried.node = &carriedNode;
    u->carriedPowerup = &carried;
    jxtest::clearJournal();
    EXPECT_TRUE(u->tryBoard());
    EXPECT_TRUE(carriedNode.getOption(OX_NODE_HIDDEN));
    // These objects are local, while the unit stays in the fixture's list. The group is declared
    // after the powerup and so destroyed before it, which is why the powerup must let go of its
    // node as well.
    u->carriedPowerup = nullptr;
    carried.node = nullptr;
    EXPECT_NE(u->flags & game_object::kKilledFlag, 0u);
    EXPECT_EQ(u->pendingState, GS_DIE);
    // The unit is not a passenger: it is marked killed, taken to x 0 and has no carrier handle,
    // although the boarding flag is set.
    EXPECT_EQ(u->position.x, 0.0f);
    EXPECT_TRUE(u->boardingVehicle);
    EXPECT_EQ(u->inCargo, 0);
}

TEST_F(damage, TheEndOfAPathFinishesKeepsOrDropsTheOrder) {
    // The result and the order are separate answers: unloading and infecting return false and keep
    // the order, while an attack move returns true and keeps it as well. The same attack order
    // waits for the APC and ends for a tank.
    struct Case {
        const char* what;
        int32_t order; // ORDER_NULL none
        int unitType;
        int setting; // 1 attack move, 2 chasing
        bool result;
        bool kept;
    } cases[] = {
        {"no order", ORDER_NULL, kTank, 0, true, false},
        {"unloading waits", ORDER_UNLOAD, kTank, 0, false, true},
        {"infecting waits", ORDER_INFECT, kTank, 0, false, true},
        {"the APC's attack waits", ORDER_ATTACK_NME, kApc, 0, false, true},
        {"another's attack ends", ORDER_ATTACK_NME, kTank, 0, true, false},
        {"an attack move goes on", ORDER_MOVE, kTank, 1, true, true},
        {"a chase ends its chase", ORDER_MOVE, kTank, 2, true, true},
        {"a move ends", ORDER_MOVE, kTank, 0, true, false},
        {"a capture away from the target ends", ORDER_CAPTURE, kTank, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit* u = fighter(red, objpos(20, 0, 20));
        // Just the type number changes; the unit is still built as a tank. It is set back at the
        // end of the iteration, before the unit is released.
        u->objType = c.unitType;
        // It stands about 28 away, so the capture row fails by distance although the target is
        // neutral.
        unit* prize = make(neutral, kRobot, objpos(40, 0, 40));
        if (c.order != ORDER_NULL)
            u->orders.add(orderOn(c.order, prize), 0);
        if (c.setting == 1)
            u->combat->aggression = AGGRESSION_ATTACK_MOVE;
        u->chasingTarget = c.setting == 2;
        EXPECT_EQ(u->tryBoard(), c.result);
        EXPECT_EQ(u->orders.head != nullptr, c.kept);
        // The chase flag is cleared in all rows, also where it was not set, so arriving never
        // leaves a chase running.
        EXPECT_FALSE(u->chasingTarget);
        u->objType = kTank;
        u->orders.clear();
    }
}

TEST_F(damage, ACaptureAtTheNeutralTargetTakesItAndTheCaptorGoes) {
    unit* u = make(red, kTank, objpos(20, 0, 20));
    unit* prize = make(neutral, kRobot, objpos(20.5f, 0, 20.5f));
    // The captor is the one member of a capture of the prize.
    battalion* group =
        red->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_UNIT, prize, 0, 0);
    // The battalion must want a tank before takeUnit can accept this one; the next line checks
    // that it did.
    group->addUnitCount(kTank, 1);
    ASSERT_EQ(group->takeUnit(u), 1);
    u->orders.add(orderOn(ORDER_CAPTURE, prize), 0);
    // False although the capture succeeded, because the captor is used up by it: its flags and
    // state below show that it dies.
    EXPECT_FALSE(u->tryBoard());
    // The prize changes hands at once, within the call. The battalion pointer must not be used
    // after this, since finishing the capture removes the battalion.
    EXPECT_EQ(prize->owner, red);
    // Its battalion is done and gone.
    EXPECT_EQ(red->getFirstBattalion(), nullptr);
    EXPECT_EQ(u->battalion, nullptr);
    EXPECT_NE(u->flags & game_object::kKilledFlag, 0u);
    EXPECT_EQ(u->pendingState, GS_DIE);
    // Another player's unit is no capture at the end of a path: the order ends.
    unit* other = make(blue, kRobot, objpos(30.5f, 0, 30.5f));
    unit* captor = make(red, kTank, objpos(30, 0, 30));
    captor->orders.add(orderOn(ORDER_CAPTURE, other), 0);
    // The other unit is as close as the prize was, so the refusal comes from its owner. The order
    // still ends, so the captor is not stuck with it.
    EXPECT_TRUE(captor->tryBoard());
    EXPECT_EQ(other->owner, blue);
    EXPECT_EQ(captor->orders.head, nullptr);
}

TEST_F(damage, AFinishedPathIsDroppedCountedForTheBattalionAndEndsTheOrder) {
    testBattalion group(red, AP_ACTION_ATTACK, AP_CTYPE_NULL);
    nullBattalion* pool = givePool(red);
    unit* u = make(red, kTank, objpos(20, 0, 20));
    // Without a path there is nothing to drop, and the call reports success.
    EXPECT_TRUE(u->abandonPath());

    // A new request is pending: the path stays.
    u->startPathTo(objpos(30, 0, 30), true);
    // The state is still driving while the request for the new path is pending, so the path
    // belongs to that request and dropping it would lose the new route.
    u->state = GS_DRIVE;
    EXPECT_FALSE(u->abandonPath());
    EXPECT_NE(u->path, nullptr);

    battalionObject* record = group.addMemberOf(u);
    record->active = true;
    u->battalion = record;
    // The second round arrives with the record already marked, which shows that one member is not
    // counted twice.
    for (int round = 0; round < 2; ++round) {
        u->startPathTo(objpos(30, 0, 30), true);
        // Now the state agrees with the pending one, so the path is no longer protected as a new
        // request and may be dropped.
        u->state = GS_WAIT_FOR_PATH;
        u->orders.add(moveTo(ORDER_MOVE, objpos(30, 0, 30)), 0);
        EXPECT_TRUE(u->abandonPath());
        EXPECT_EQ(u->path, nullptr);
        EXPECT_EQ(u->orders.head, nullptr);
        EXPECT_TRUE(record->arrived);
        // Counted once.
        EXPECT_EQ(group.arrivedCount, 1);
    }
    // In the pool nothing is counted; arrival that changed the orders keeps them.
    record->owner = pool;
    // Cleared so that a mark set in the pool would be seen.
    record->arrived = false;
    u->startPathTo(objpos(30, 0, 30), true);
    u->state = GS_WAIT_FOR_PATH;
    jxtest::testCommand* base = building(red, 34, objpos(40, 0, 40));
    u->orders.add(orderOn(ORDER_RELOAD, base), 0);
    // Arriving at the base turns the reload order into one for service. Since the head changed
    // during the arrival, the call returns false and keeps the new order instead of ending it.
    EXPECT_FALSE(u->abandonPath());
    EXPECT_FALSE(record->arrived);
    ASSERT_NE(u->orders.head, nullptr);
    EXPECT_EQ(u->orders.head->packet.type, ORDER_RELOADREPAIR);
    // The record goes with the local battalion, so the unit gives up its pointer first.
    u->battalion = nullptr;
}

// ---- rides -------------------------------------------------------------------------------------

TEST_F(damage, TheOrdersDestinationByType) {
    unit* u = make(red, kTank, objpos(20, 0, 20));
    jxtest::testCommand* tower = building(blue, kTower, objpos(50, 0, 50));
    unit* enemy = make(blue, kTank, objpos(50, 0, 50));
    // The expected x names the word where the destination starts: 1 is word 0, 2 is word 1 after a
    // handle, and 5 is word 4 in an attack. An attack on a unit gives none, as its target can
    // move.
    struct Case {
        int32_t type;
        commandObj* target;
        float x; // the destination's x; 0 none
    } cases[] = {
        {ORDER_MOVE, nullptr, 1.0f},          {ORDER_MOVE_UNRESTRICTED, nullptr, 1.0f},
        {ORDER_GRAB_FLAG, nullptr, 2.0f},     {ORDER_REPAIR_BUILDING, nullptr, 2.0f},
        {ORDER_REPAIR_BRIDGE, nullptr, 2.0f}, {ORDER_ATTACK_NME, tower, 5.0f},
        {ORDER_ATTACK_NME, enemy, 0.0f},      {ORDER_BOARD, nullptr, 0.0f},
        {ORDER_ATTACK, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        capture->lines.clear();
        orderPacket p(c.type);
        // Each word holds its index plus one, so a result tells where it was read: x = 5 with z =
        // 7 means words 4 to 6.
        for (int w = 0; w < 9; ++w)
            p.setFloat(w, float(w + 1));
        // The handle takes over word 0, so this must come after the loop has filled it.
        if (c.target)
            p.setInt(0, c.target->handleRecord.handle);
        u->orders.add(p, 0);
        // Nines differ from all expected values, so an output left untouched is not mistaken for
        // one set to zero.
        objpos out(9, 9, 9);
        u->getOrderDestination(out);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.z, c.x == 0.0f ? 0.0f : c.x + 2.0f);
        EXPECT_EQ(reported("WARNING - transport requested to get to transport!"),
                  c.type == ORDER_BOARD);
        u->orders.clear();
    }
    // With an empty queue the output is still written, and its x becomes 0.
    objpos none(9, 9, 9);
    u->getOrderDestination(none);
    EXPECT_EQ(none.x, 0.0f);
}

TEST_F(damage, ARideIsAskedOnlyForAReachableDestinationFromFreeGround) {
    testBattalion recon(blue, AP_ACTION_RECON, AP_CTYPE_NULL);
    testBattalion defend(blue, AP_ACTION_DEFEND, AP_CTYPE_NULL);
    jxtest::testCommand* tower = building(red, kTower, objpos(50, 0, 50));
    // Asked and result differ in the refused row: the manager is reached but takes no request.
    // Where a report is given, the denial is logged; the other rows have to stay silent.
    struct Case {
        const char* what;
        int32_t order;
        objpos destination;
        int setting; // 1 recon, 2 defend, 3 unit on taken ground, 4 destination taken,
                     // 5 no manager, 6 refused, 7 defend across regions
        bool asked;
        bool result;
        const char* report;
    } cases[] = {
        {"accepted", ORDER_MOVE, objpos(40, 0, 40), 0, true, true, ""},
        {"refused", ORDER_MOVE, objpos(40, 0, 40), 6, true, false, ""},
        {"no manager", ORDER_MOVE, objpos(40, 0, 40), 5, false, false, ""},
        {"no order", ORDER_NULL, objpos(), 0, false, false, ""},
        {"waiting already", ORDER_AWAIT_ALL_CLEAR, objpos(40, 0, 40), 0, false, false, ""},
        {"recon", ORDER_MOVE, objpos(40, 0, 40), 1, false, false, ""},
        {"defending within a region", ORDER_MOVE, objpos(40, 0, 40), 2, false, false, ""},
        {"defending across regions", ORDER_MOVE, objpos(40, 0, 40), 7, true, true, ""},
        {"on taken ground", ORDER_MOVE, objpos(40, 0, 40), 3, false, false,
         "%s(%d) on nogo(20.00, 20.00), transport denied!"},
        {"to attack a unit", ORDER_ATTACK_NME, objpos(), 0, false, false,
         "Transport requested to attack unit by (%s, %d), transport denied!"},
        {"to taken ground", ORDER_MOVE, objpos(40, 0, 40), 4, false, false,
         "Invalid destination requested by (%s, %d), transport denied!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->lines.clear();
        jxtest::clearJournal();
        unit* u = make(blue, kTank, objpos(20, 0, 20));
        battalionObject record;
        // The record gets an owner just in the recon and defend rows, and the unit is linked to it
        // in those alone.
        record.active = true;
        record.owner = c.setting == 1                       ? &recon
                       : (c.setting == 2 || c.setting == 7) ? &defend
                                                            : nullptr;
        if (record.owner)
            u->battalion = &record;
        // Puts the destination in another region than the unit. A defender gets a ride across
        // regions, but not within one.
        if (c.setting == 7)
            setRegion(40, 40, 3);
        if (c.setting == 3)
            setCell(20, 20, kTaken);
        if (c.setting == 4)
            setCell(40, 40, kTaken);
        // With setting 5 the manager is removed right after this, and the pointer no longer names
        // a living one; the later uses leave that setting out.
        aiTransportManager* transport = jxtest::resetTransport(blue);
        if (c.setting == 5)
            blue->getBoltOns()->removeBoltOn(aiBoltOnManager::kTransport);
        // Fills the manager's requests beforehand, so it refuses for lack of room.
        if (c.setting == 6)
            jxtest::fillTransportRequests(transport);
        if (c.order == ORDER_ATTACK_NME)
            u->orders.add(orderPacket(ORDER_ATTACK_NME,
                                      make(red, kTank, objpos(40, 0, 40))->handleRecord.handle),
                          0);
        else if (c.order != ORDER_NULL)
            u->orders.add(moveTo(c.order, c.destination), 0);
        // Counted after the filling, so the refused row can also show that no request was added.
        const int32_t before = c.setting == 5 ? 0 : transport->activeRequests;
        EXPECT_EQ(u->requestTransport(), c.result);
        // Asked and accepted: the rider is in a request from its place to the destination.
        const aiTransportManager::request* ride =
            c.setting == 5 ? nullptr
                           : jxtest::requestOf(transport, uint32_t(u->handleRecord.handle));
        // The manager's own list is searched for the rider, so a true result without a request
        // would be found out.
        EXPECT_EQ(ride != nullptr, c.asked && c.result);
        if (ride) {
            EXPECT_EQ(ride->pickup.x, 20.0f);
            EXPECT_EQ(ride->pickup.z, 20.0f);
            EXPECT_EQ(ride->dropOff.x, 40.0f);
            EXPECT_EQ(ride->dropOff.z, 40.0f);
        }
        if (c.setting != 5)
            EXPECT_EQ(transport->activeRequests, before + (ride ? 1 : 0));
        if (c.result) {
            ASSERT_NE(u->orders.head, nullptr);
            EXPECT_EQ(u->orders.head->packet.type, ORDER_AWAIT_ALL_CLEAR);
            // The value 1 marks a wait for a ride; the flag wait uses 3 in the same word. The move
            // stays behind it in the queue for when the wait is over.
            EXPECT_EQ(u->orders.head->packet.getInt(0), 1);
            EXPECT_EQ(u->orders.countOrders(ORDER_MOVE, 0), 1);
        }
        if (*c.report) {
            char text[160];
            // The expected line is built from the row's format with the tank's type name and this
            // unit's handle, which is known at run time.
            std::snprintf(text, sizeof text, c.report, objTypeNames[kTank],
                          int(u->handleRecord.handle));
            EXPECT_TRUE(reported(text)) << text;
        } else {
            EXPECT_TRUE(capture->lines.empty());
        }
        // The record ends with the iteration. The cells and the region are put back for all rows,
        // whichever of them was changed.
        u->battalion = nullptr;
        u->orders.clear();
        setCell(20, 20, attributeMap::kLand);
        setCell(40, 40, attributeMap::kLand);
        setRegion(40, 40, 0);
    }
    (void)tower;
    if (blue->getBoltOns())
        blue->getBoltOns()->removeBoltOn(aiBoltOnManager::kTransport);
}

TEST_F(damage, TheFlagWaitEndsWhenTheFlagIsFree) {
    terrFlag flag(objpos(40, 0, 40), neutral);
    // Zero means that nobody is taking the flag. The value 99 is any other handle, and the unit
    // must go on waiting.
    for (int32_t taker : {0, 99}) {
        SCOPED_TRACE(taker);
        unit* u = make(red, kTank, objpos(20, 0, 20));
        flag.takerHandle = taker;
        u->orders.add(orderOn(ORDER_GRAB_FLAG, &flag), 0);
        // The interrupt puts the wait ahead of the order to take the flag, so ending the wait
        // brings that order back to the head.
        u->orders.add(orderPacket(ORDER_AWAIT_ALL_CLEAR, 3), ORDER_ADD_INTERRUPT);
        u->checkFlagWait();
        ASSERT_NE(u->orders.head, nullptr);
        EXPECT_EQ(u->orders.head->packet.type,
                  taker == 0 ? ORDER_GRAB_FLAG : ORDER_AWAIT_ALL_CLEAR);
        EXPECT_EQ(u->pendingState == GS_STAND, taker == 0);
        // Another wait is not the flag's.
        u->orders.clear();
        // The first part may have left a request to stand, and it is cleared before the second
        // wait is checked.
        u->pendingState = 0;
        u->orders.add(orderOn(ORDER_GRAB_FLAG, &flag), 0);
        // The same order type with value 1 waits for a ride; the flag being free must not end it.
        u->orders.add(orderPacket(ORDER_AWAIT_ALL_CLEAR, 1), ORDER_ADD_INTERRUPT);
        u->checkFlagWait();
        EXPECT_EQ(u->orders.head->packet.type, ORDER_AWAIT_ALL_CLEAR);
        u->orders.clear();
    }
    flag.takerHandle = 0;
}

// ---- blocked ground ----------------------------------------------------------------------------

TEST_F(damage, AnEnclosedUnitLeavesOnTheSecondFrame) {
    // A footprint of 3 x 3 cells around (21, 21).
    const auto footprint = [this](uint32_t word) {
        for (int z = 20; z <= 22; ++z)
            for (int x = 20; x <= 22; ++x)
                setCell(x, z, word);
    };
    unit* u = make(red, kTank, objpos(15.5f, 0, 15.5f));
    // On free ground the call just remembers the place, which later serves as the way out.
    u->leaveBlockedCell();
    EXPECT_EQ(u->lastFreePosition.x, 15.5f);
    footprint(kFootprint);
    // The unit at 21.5 is in the middle cell with footprint on all sides. At 20.2 it is in the
    // edge cell and can leave by itself, so it is not counted. An enclosed unit also needs an
    // order or the standing state to be moved.
    struct Case {
        const char* what;
        objpos at;
        int32_t order; // ORDER_NULL none
        uint16_t state;
        bool moves;
    } cases[] = {
        {"enclosed with a move", objpos(21.5f, 0, 21.5f), ORDER_MOVE, GS_DRIVE, true},
        {"enclosed standing", objpos(21.5f, 0, 21.5f), ORDER_NULL, GS_STAND, true},
        {"enclosed idle and not standing", objpos(21.5f, 0, 21.5f), ORDER_NULL, GS_DRIVE, false},
        {"near the footprint's edge", objpos(20.2f, 0, 21.5f), ORDER_MOVE, GS_DRIVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u->place(c.at);
        u->state = c.state;
        // Written anew for each row, so each escape has the same known goal.
        u->lastFreePosition = objpos(15.5f, 0, 15.5f);
        if (c.order != ORDER_NULL)
            u->orders.add(moveTo(c.order, objpos(50, 0, 50)), 0);
        u->leaveBlockedCell();
        EXPECT_EQ(u->orders.countOrders(ORDER_MOVE_UNRESTRICTED, 0), 0);
        // The first frame counts and gives no order, so a unit that is blocked for a single frame
        // is not disturbed.
        EXPECT_EQ(u->blockedCount, c.at.x == 20.2f ? 0 : 1);
        u->leaveBlockedCell();
        // The count returns to zero on the second frame also in the row where no escape is
        // ordered.
        EXPECT_EQ(u->blockedCount, 0);
        EXPECT_EQ(u->orders.countOrders(ORDER_MOVE_UNRESTRICTED, 0), c.moves ? 1 : 0);
        if (c.moves) {
            // First, ahead of the order it interrupts.
            EXPECT_EQ(u->orders.head->packet.type, ORDER_MOVE_UNRESTRICTED);
            EXPECT_EQ(u->orders.head->packet.getPosition().x, 15.5f);
        }
        // The footprint is no free place to remember.
        EXPECT_EQ(u->lastFreePosition.x, 15.5f);
        u->orders.clear();
    }
    // No place remembered: the free spot nearest where it stands, off the footprint; a blocked
    // destination is moved off its cell. Both are the first fitting spots of the searches'
    // spirals, the destination's drawn first.
    const objpos here(21.5f, 0, 21.5f);
    u->place(here);
    // A zero position means that no place is remembered, which makes the unit search for one.
    u->lastFreePosition = objpos();
    setCell(50, 50, kTaken);
    u->orders.add(moveTo(ORDER_MOVE, objpos(50, 0, 50)), 0);
    // The first of the two frames; it comes before the generator is copied, so the copy stands
    // where the second frame begins.
    u->leaveBlockedCell();
    // A copy can be drawn from without moving the game's own generator, so the second frame makes
    // the same draws as the reference below.
    oxCRandom draw = gameRandom;
    const float destinationHeading = draw.get(0.0f, 359.99f);
    const float standHeading = draw.get(0.0f, 359.99f);
    const auto firstSpot = [](const objpos& at, float a0, float r0, auto fits) {
        // Walks the spiral until a point fits. If none of the 100 does, the result is the zero
        // position, which the checks against 0 further down would report.
        for (int k = 0; k < 100; ++k)
            if (const objpos c = jxtest::spiralSpot(at, a0, r0, k); fits(c))
                return c;
        return objpos();
    };
    const objpos destination =
        firstSpot(objpos(50, 0, 50), destinationHeading, 1.0f,
                  [](const objpos& c) { return int(c.x) != 50 || int(c.z) != 50; });
    const objpos away = firstSpot(here, standHeading, 0.0f, [](const objpos& c) {
        return int(c.x) < 20 || int(c.x) > 22 || int(c.z) < 20 || int(c.z) > 22;
    });
    u->leaveBlockedCell();
    // The escape is the head and the old move follows it with its new destination; the move was
    // changed in place and not added again.
    ASSERT_EQ(u->orders.count, 2);
    EXPECT_NE(away.x, 0.0f);
    EXPECT_NEAR(u->orders.head->packet.getPosition().x, away.x, 1e-3f);
    EXPECT_NEAR(u->orders.head->packet.getPosition().z, away.z, 1e-3f);
    EXPECT_NE(destination.x, 0.0f);
    EXPECT_NEAR(u->orders.head->next->packet.getPosition().x, destination.x, 1e-3f);
    EXPECT_NEAR(u->orders.head->next->packet.getPosition().z, destination.z, 1e-3f);
    u->orders.clear();
    // Boarding the building whose footprint it stands on: left to board.
    jxtest::testCommand* barracks = building(red, kBarracks, objpos(21.5f, 0, 22.0f));
    u->orders.add(orderOn(ORDER_BOARD, barracks), 0);
    u->leaveBlockedCell();
    u->leaveBlockedCell();
    // Two frames would have been enough for an escape, so the single order shows that boarding was
    // left alone.
    EXPECT_EQ(u->orders.count, 1);
    u->orders.clear();
    // Helicopters fly over footprints; a unit moving unrestricted or carried is left alone.
    u->objType = kHeli;
    u->leaveBlockedCell();
    u->leaveBlockedCell();
    EXPECT_EQ(u->orders.count, 0);
    EXPECT_EQ(u->blockedCount, 0);
    u->objType = kTank;
    u->orders.add(moveTo(ORDER_MOVE_UNRESTRICTED, objpos(5, 0, 5)), 0);
    // An unrestricted move is already an escape, and a second one would pile up in front of it.
    u->leaveBlockedCell();
    EXPECT_EQ(u->blockedCount, 0);
    u->orders.clear();
}

// Adds a real deck above some river cells and, on request, a bridge object that is found either by
// itself or through one segment. Height then decides what a unit at (21.5, 21.5) stands on: at 0
// it is under the deck and at 3 on it. The nodes are freed by hand, since several bridge fields
// can point to the same one.
class bridgeCells : public damage {
  protected:
    void SetUp() override {
        damage::SetUp();
        scene = std::make_unique<oxCScene>();
        scene->addChild(map.get());
        // A deck 3 high over (20..24, 20..24); the cells under it are the river's.
        deck = new deckNode(oxCBox3d(20, 0, 20, 24, 3, 24));
        deck->setOption(OX_NODE_BRIDGE);
        scene->addChild(deck);
        // The bridges are made from the nodes in the scene, so the deck must already have its
        // option and its place there.
        map->createBridges();
        for (int z = 20; z < 24; ++z)
            for (int x = 20; x < 24; ++x)
                setCell(x, z, attributeMap::kLand | kNoStructure);
        segment = oxCNode::createNode(OX_NODE_TYPE_GROUP);
        segment->setTranslation(kSegment, OX_TRANSFORM_SET);
    }
    void TearDown() override {
        // The entry is a member of the fixture and must not stay linked in the object map after
        // it; a set cell tells that it is still filed.
        if (entry.cell)
            theObjectMap->removeEntry(&entry);
        // The nodes are the test's own.
        for (auto& b : spans) {
            // Segments 1 and 2 of all spans share one node, which is deleted once below. The
            // pointers are cleared so that no bridge still refers to it when released.
            b->segments[1].node = b->segments[2].node = nullptr;
            dropNode(b.get());
        }
        spans.clear();
        delete segment;
        map->destroyBridges();
        // The map belongs to the base fixture and not to the scene, so it is taken out before the
        // scene is released.
        map->unlink();
        scene.reset();
        damage::TearDown();
    }
    // The bridge by the unit, with a node where it stands and its deck segments 1 and 2 at the
    // segment node; found through its own entry (tag 0) or through the entry of its segment of
    // the tag, which is measured from where that segment lies.
    bridge* bridgeAt(int tag, const oxCVector3d& segmentAt = kSegment) {
        spans.push_back(std::make_unique<bridge>(objpos(22, 3, 22), neutral));
        span = spans.back().get();
        span->node = oxCNode::createNode(OX_NODE_TYPE_GROUP);
        span->node->setTranslation(oxCVector3d(22, 3, 22), OX_TRANSFORM_SET);
        span->segmentCount = 3;
        // Filed where it stands, as the owner's factory files what it made.
        theObjectMap->move(span);
        // The segment node is shared, so moving it for this bridge moves it for bridges made
        // earlier as well.
        segment->setTranslation(segmentAt, OX_TRANSFORM_SET);
        for (int i : {1, 2}) {
            span->segments[i].node = segment;
            // The segment keeps its place a second time beside its node, and both have to agree,
            // whichever of them a distance is measured from.
            span->segments[i].position[0] = segmentAt.x;
            span->segments[i].position[1] = segmentAt.y;
            span->segments[i].position[2] = segmentAt.z;
        }
        if (tag != 0) {
            // The bridge's own filing is removed, so the search can find it just through the entry
            // and its tag. There is one entry, so an earlier one must be removed before the next
            // tagged bridge.
            theObjectMap->remove(span);
            entry.tag = tag;
            entry.object = span;
            theObjectMap->addEntry(&entry, 22.0f, 22.0f);
        }
        return span;
    }
    void dropNode(bridge* b) {
        // Setting the pointer to null makes a second call harmless: a test may drop the node
        // itself and the teardown does it again for all spans.
        delete b->node;
        b->node = nullptr;
    }
    static inline const oxCVector3d kSegment{22.5f, 3.0f, 22.0f};
    std::unique_ptr<oxCScene> scene;
    deckNode* deck = nullptr;
    oxCNode* segment = nullptr;
    ObjectMapEntry entry;
    std::vector<std::unique_ptr<bridge>> spans;
    bridge* span = nullptr;
};

TEST_F(bridgeCells, AUnitOnABridgeCellWithoutABridgeDiesAndOneWithoutOrdersLeavesTheDeck) {
    // Under the deck (on the river's ground): nothing.
    unit* below = make(red, kTank, objpos(21.5f, 0, 21.5f));
    below->leaveBlockedCell();
    EXPECT_EQ(below->flags & game_object::kKilledFlag, 0u);
    EXPECT_EQ(below->orders.count, 0);
    // The cell under the deck is not remembered as a free place, although the unit is left in
    // peace there.
    EXPECT_EQ(below->lastFreePosition.x, 0.0f);

    // On the deck with no bridge object within 1.5: it dies.
    unit* lost = make(red, kTank, objpos(21.5f, 3.0f, 21.5f));
    lost->leaveBlockedCell();
    EXPECT_NE(lost->flags & game_object::kKilledFlag, 0u);

    // A segment entry farther than 1.5 is no bridge in reach, though the bridge stands by.
    bridgeAt(2, oxCVector3d(23.5f, 3.0f, 22.0f));
    // The segment lies 2 away in x and 0.5 in z, about 2.06 in all and beyond 1.5. The bridge
    // itself is just 0.7 away, so the distance must have been taken to the segment.
    unit* farFromIt = make(red, kTank, objpos(21.5f, 3.0f, 21.5f));
    farFromIt->leaveBlockedCell();
    EXPECT_NE(farFromIt->flags & game_object::kKilledFlag, 0u);
    // Frees the single entry for the next bridge.
    theObjectMap->removeEntry(&entry);

    // With the bridge: to a free spot by the segment, or standing when there is none.
    bridge* span = bridgeAt(2);
    // With the segment back at x 22.5 the distance is about 1.12, within reach. Having no order,
    // the unit is sent off the deck instead of being left there.
    unit* u = make(red, kTank, objpos(21.5f, 3.0f, 21.5f));
    u->startPathTo(objpos(5, 0, 5), true);
    jxtest::clearJournal();
    // The spot: the first of the spiral from 2 round the segment (22.5, 3, 22) that keeps 1 from
    // the unit below the deck.
    oxCRandom draw = gameRandom;
    // The copied generator gives the heading that the unit's own search is about to draw.
    const float a0 = draw.get(0.0f, 359.99f);
    objpos want;
    for (int k = 0; k < 100; ++k) {
        want = jxtest::spiralSpot(objpos(22.5f, 3, 22), a0, 2.0f, k);
        if (want.distanceSquaredXZ(below->position) > 1.0f)
            break;
    }
    u->leaveBlockedCell();
    EXPECT_EQ(u->path, nullptr);
    ASSERT_EQ(u->orders.count, 1);
    EXPECT_EQ(u->orders.head->packet.type, ORDER_MOVE_UNRESTRICTED);
    EXPECT_NEAR(u->orders.head->packet.getPosition().x, want.x, 1e-3f);
    // The spot keeps the height of the deck; with 0 the unit would be sent to the ground beneath.
    EXPECT_NEAR(u->orders.head->packet.getPosition().y, 3.0f, 1e-3f);
    EXPECT_NEAR(u->orders.head->packet.getPosition().z, want.z, 1e-3f);
    u->orders.clear();
    // Blocked ground all round: no spot.
    for (uint32_t& word : cells)
        word |= attributeMap::kBlocked;
    // The unit is driving, so the request to stand comes from the failed search and not from a
    // unit that stood already.
    u->state = GS_DRIVE;
    u->leaveBlockedCell();
    EXPECT_EQ(u->orders.count, 0);
    EXPECT_EQ(u->pendingState, GS_STAND);
    dropNode(span);
}

TEST_F(bridgeCells, AMovingUnitHeadingAlongTheBridgeGetsAFreeSpotFirst) {
    bridge* span = bridgeAt(0);
    span->node->setRotation(oxCVector3d(0, 90, 0), OX_TRANSFORM_SET);
    // The bridge is turned to 90. A heading of 100 is 10 off and counts as along it, 155 is 65 off
    // and does not, and 180 is square to it. Found through segment 1 the direction is reversed, so
    // 270 fits and 90 does not.
    struct Case {
        const char* what;
        int tag;
        float heading;
        bool moved;
        bool sent;
    } cases[] = {
        {"along the bridge", 0, 100.0f, true, true},
        {"at the window's edge", 0, 155.0f, true, false},
        {"across it", 0, 180.0f, true, false},
        {"standing still", 0, 100.0f, false, false},
        {"a segment turns the bridge round", 1, 270.0f, true, true},
        {"a segment: the bridge's own heading is across", 1, 90.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Done once, at the first row with a tag, and not undone. Rows that find the bridge by
        // itself therefore have to come before the tagged ones.
        if (c.tag != 0 && !entry.cell) {
            theObjectMap->remove(span);
            entry.tag = c.tag;
            entry.object = span;
            theObjectMap->addEntry(&entry, 22.0f, 22.0f);
        }
        unit* u = make(red, kTank, objpos(21.5f, 3.0f, 21.5f));
        // The heading is read from the node's rotation, so the unit needs a node of its own here.
        u->node = oxCNode::createNode(OX_NODE_TYPE_GROUP);
        u->node->setTranslation(oxCVector3d(21.5f, 3.0f, 21.5f), OX_TRANSFORM_SET);
        u->node->setRotation(oxCVector3d(0, c.heading, 0), OX_TRANSFORM_SET);
        u->moved = c.moved;
        u->orders.add(moveTo(ORDER_MOVE, objpos(40, 0, 40)), 0);
        // Clears the mark that adding the order may have set, so a new mark on the head can come
        // just from the escape put before it.
        u->orders.head->flags = 0;
        u->leaveBlockedCell();
        EXPECT_EQ(u->orders.count, c.sent ? 2 : 1);
        EXPECT_EQ(u->orders.head->packet.type, c.sent ? ORDER_MOVE_UNRESTRICTED : ORDER_MOVE);
        EXPECT_EQ((u->orders.head->flags & order::kNew) != 0, c.sent);
        u->orders.clear();
        // The unit stays in the fixture's list after this iteration, so its pointer is cleared
        // together with the node.
        delete u->node;
        u->node = nullptr;
    }
    dropNode(span);
}

// ---- service -----------------------------------------------------------------------------------

TEST_F(damage, ServiceRepairsAircraftAndShipsAndRearmsEveryone) {
    // A hangar of another player: the unit's own owner pays for its repair; the hangar only hosts
    // it.
    jxtest::testCommand* hangar = building(blue, 34, objpos(40, 0, 40));
    // Repair and rearming exclude each other in one call: a damaged helicopter is repaired and
    // gets no shots yet, and a sound one gets its shots. A tank is not repaired here even when
    // damaged. A service that is gone does neither.
    struct Case {
        const char* what;
        int type;
        bool damaged;
        bool serviceGone;
        bool repaired;
        bool rearmed;
    } cases[] = {
        {"a damaged helicopter is repaired", kHeli, true, false, true, false},
        {"a sound helicopter is rearmed", kHeli, false, false, false, true},
        {"a damaged tank is only rearmed", kTank, true, false, false, true},
        {"the service is gone", kHeli, true, true, false, false},
    };
    const OBJ_TYPE weapon = objectInfo::getDefaultWeaponOf(kHeli);
    // A frame's work for the repair tick; the unit's owner pays it, the hangar only hosts it.
    red->workBudget = 40.0f;
    red->credits.amount = 5000.0f;
    blue->credits.amount = 5000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jxtest::clearJournal();
        unit* u = armed(red, c.type, objpos(40, 0, 41));
        // The tank gets the helicopter's weapon too, so one expected shot count serves all rows.
        u->combat->weaponType = weapon;
        for (int32_t& a : u->ammo)
            a = 0;
        u->maxHealth = 200.0f;
        // Measured from getMaxHealth and not from the field, so a sound unit is exactly at the
        // limit that the unit itself reports.
        u->health = u->getMaxHealth() - (c.damaged ? 10.0f : 0.0f);
        u->serviceHandle = c.serviceGone ? 4095 : hangar->handleRecord.handle;
        u->serviceSoundPlayed = true;
        u->orders.add(orderPacket(ORDER_RELOADREPAIR), 0);
        const float before = u->health;
        const float credits = red->credits.amount;
        u->repairAndRearm();
        EXPECT_EQ(u->health > before, c.repaired);
        // The credits fall for the unit's owner just in the row with a repair; the hangar's owner
        // stays at 5000 in all of them.
        EXPECT_EQ(red->credits.amount < credits, c.repaired);
        EXPECT_EQ(blue->credits.amount, 5000.0f);
        // A repair under way keeps its order for the next frame. In the other rows the service is
        // over, and the unit drops the order and stands.
        EXPECT_EQ(u->orders.head != nullptr, c.repaired);
        EXPECT_EQ(u->pendingState == GS_STAND, !c.repaired);
        EXPECT_EQ(u->serviceSoundPlayed, c.repaired);
        // The handle is cleared when its service no longer exists; a live hangar stays recorded
        // even after the service has ended.
        EXPECT_EQ(u->serviceHandle == 0, c.serviceGone);
        const int mounts = objectInfoTable[c.type]->getMaxWeapons();
        ASSERT_GT(mounts, 0);
        // All mounts were emptied, so a full count on the first can just have come from this call.
        EXPECT_EQ(u->ammo[0], c.rearmed ? objectInfo::getNumShotsOf(weapon, 0) : 0);
        u->orders.clear();
    }
}

} // namespace
