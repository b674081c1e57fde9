// Pickups and mission objects: the collection rules, the effects in their order and on whom they
// fall, the life and the collect animation, carrying and putting down a mission object, the saved
// forms of an object and of the shared state; and the random pickup spawner.
#include "buildings/nodeutil.h"
#include "buildings/powerup.h"
#include "buildings/tests/classworld.h"
#include "catalogue/objinfo.h"
#include "gui/lobbysettings.h"
#include "oxanimator.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/jx.h"
#include "tests/support/gameclock.h"
#include "tests/support/playertable.h"
#include "tests/support/testholders.h"
#include "world/objindex.h"
#include "world/tflag.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "oxlockstep.h"

namespace {

constexpr int kRobot = 4;
constexpr int kMissileShip = 31;
constexpr int kSenate = 70;
constexpr int kCommandCentre = 36;
constexpr int kFlightRecorder = 71;

// The seed whose next draw of the gameplay generator answers the bound itself (get(n) is n):
// the next state is 65535.
constexpr int kSeedDrawingTheBound = 18254;

// Looks after the globals the tests write: the game type is saved and put back, and the flag list
// and the territory count are emptied before the base class takes the world down. Game type 0
// means no mission, so a mission object is not taken by touch unless a derived fixture changes it.
class pickups : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        // Every pickup and mission object has a body and an item node with two spinners.
        for (int type : {71, 72, 143, 149, 150, 151, 156, 160})
            writeModel(type, ("pickup" + std::to_string(type) + ".oxs").c_str(),
                       ("pickupbody" + std::to_string(type)).c_str(), itemNode(type));
        writeModel(game_object::kFlagType, "flag.oxs", "flagpole", "");
        savedGameType = gameType;
        gameType = 0;
        jxtest::fixedStepGameClock();
    }
    void TearDown() override {
        gameType = savedGameType;
        // The list holds pointers to flags of the world about to end, so it may not outlive them.
        terrFlag::flagList.clear();
        numTerritories = 0;
        classWorld::TearDown();
    }
    // The nodes form a chain: body, spin_a, spin_b, poweritem. The body's name carries the type
    // number and has to match the one SetUp gives to writeModel, or spin_a would name a parent
    // that the model lacks.
    static std::string itemNode(int type) {
        const std::string body = "pickupbody" + std::to_string(type);
        return "spinner ( node ( name(\"spin_a\") parent(\"" + body +
               "\") ) axis(y) time(1.0) )\n"
               "spinner ( node ( name(\"spin_b\") parent(\"spin_a\") ) axis(y) time(1.0) )\n"
               "group ( node ( name(\"poweritem\") parent(\"spin_b\") ) )\n";
    }
    // The pickup belongs to the neutral player and is not to be deleted by the caller: it ends
    // through discard, runFor or the object handler.
    powerup* drop(int type, objpos at = objpos(30.5f, 0, 30.5f)) {
        return new powerup(at, type, neutral);
    }
    // A flag of the owner at the position, listed for the spawner and the teleport.
    terrFlag* flag(player* owner, objpos at) {
        // The list is built anew and the territory count set to its size at each call, so a test
        // that wants the two to differ must set numTerritories after its last flag.
        auto* f = new terrFlag(at, owner);
        terrFlag::buildFlagList();
        numTerritories = int32_t(terrFlag::flagList.size());
        return f;
    }
    // The object is taken by the collector and its next update applies the effects.
    static void take(powerup* p, game_object* collector) {
        // The taking only records what is to happen; the effects come with the update. Tests that
        // look at the recorded bits, or remove the collector in between, call the two steps
        // themselves.
        powerup::collect(p, collector, 0);
        p->update();
    }
    // Updates the object frame by frame for the time (ms), 66 ms a frame; true once it asks to
    // be deleted (it is deleted then).
    static bool runFor(powerup* p, int64_t ms) {
        // The number of frames is rounded up: 1900 ms takes 29 updates, 1914 ms of game time, and
        // 200 ms takes at most 4. After a result of true the pointer is dangling.
        for (int64_t t = 0; t < ms; t += 66) {
            jxtest::stepGameClock(1);
            if (p->update() == 1) {
                discard(p);
                return true;
            }
        }
        return false;
    }
    // The owner's stored objects of the type.
    static std::vector<commandObj*> stored(player* owner, int type) {
        // Slots can be empty, so the size of the store is not the number of objects.
        std::vector<commandObj*> found;
        for (int slot = 0; slot < owner->getStoreSize(type); ++slot)
            if (commandObj* o = owner->getStored(type, slot))
                found.push_back(o);
        return found;
    }
    // Destroyed as the live-object pass destroys it.
    static void discard(powerup* p) { EXPECT_FALSE(theObjectHandler->deleteObject(p)); }
    static bool hidden(oxCNode* n) { return n->getOption(OX_NODE_HIDDEN) != 0; }

    int32_t savedGameType = 0;
};

// 140 and 163 are the neighbours just outside the pickups' range, and 71 is a mission object,
// which has no pickup identifier either. The blank at the end belongs to the expected text.
TEST_F(pickups, EachTypeHasItsIdentifierAndEveryOtherTypeIsNoPickup) {
    const struct {
        int type;
        const char* text;
    } cases[] = {{141, "OT_PICK_EXPERIENCE_SLV "},
                 {149, "OT_PICK_HEALTH_SLV "},
                 {159, "OT_PICK_SUPER_HALLORAN_ROCKET_FUEL_SLV "},
                 {162, "OT_PICK_DEFENCELESS_SLV "},
                 {140, "not a pickup"},
                 {163, "not a pickup"},
                 {71, "not a pickup"}};
    for (const auto& c : cases)
        EXPECT_STREQ(pickupIdentifier(c.type), c.text) << c.type;
}

TEST_F(pickups, ANewPickupLiesInItsCategoryAndListWithLoopingSpinnersAndNoTarget) {
    powerup* p = drop(150);
    ASSERT_NE(p->node, nullptr);
    EXPECT_EQ(p->mapEntry.category, OBJMAP_PICKUP);
    ASSERT_EQ(pickupList.size(), 1u);
    EXPECT_EQ(pickupList[0], p);
    EXPECT_EQ(p->node->getCollisionObjectMask(), powerup::kCollisionMask);
    EXPECT_EQ(p->node->getCollisionTargetMask(), 0u);
    EXPECT_EQ(p->lifetime.getRemaining(), powerup::kPickupLife);
    EXPECT_TRUE(p->isAvailable());
    // Two spinners: the first loops backward, the second keeps its own mode.
    oxCNode* first = nodeUtil::findNodeOrNull(p->node, "spin_a*");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getAnimator(), nullptr);
    EXPECT_EQ(first->getAnimator()->getMode(), oxANIMATOR_LOOPBACKWARD);
    EXPECT_NE(p->findItemNode(), nullptr);

    powerup* mission = drop(kFlightRecorder);
    EXPECT_EQ(mission->lifetime.getRemaining(), powerup::kMissionObjectLife);
    // A destroyed pickup leaves its place blocked for 30 s; a mission object leaves none.
    const int64_t now = gameClock.getTime();
    discard(mission);
    EXPECT_TRUE(vacatedPickupTimes.empty());
    discard(p);
    EXPECT_TRUE(pickupList.empty());
    ASSERT_EQ(vacatedPickupTimes.size(), 1u);
    EXPECT_EQ(vacatedPickupTimes[0], now + powerup::kVacatedTime);
    EXPECT_FLOAT_EQ(vacatedPickupPositions[0].x, 30.5f);
}

TEST_F(pickups, TheCollectorAndTheTypeDecideWhatTheTakingSets) {
    // local: the slot of this machine's player; the collector is the human's tank.
    const struct {
        const char* what;
        int type;
        // Null stands for the computer player, whose unit uses the pickup up without an effect.
        player* pickupOwner; // the collector's owner
        int localSlot;
        bool collected;
        // Where it is written in hex the bit is 1 << (type - 141): type 143 gives 1 << 2 = 0x4,
        // type 161 gives 1 << 20 = 0x100000. 0 means that the taking leaves no effect for the
        // update to apply.
        int32_t bits;
        float cash;
        bool collectorNamed, teleportNamed, tinted;
    } cases[] = {
        {"a computer player's unit uses it up", 150, nullptr, 1, true, 0, 0, false, false, false},
        {"silver experience", 141, human, 1, true, 0, 0, false, false, false},
        {"gold experience", 142, human, 1, true, 0, 0, false, false, false},
        {"radiation", 157, human, 1, true, 0, 0, false, false, false},
        {"silver strength", 143, human, 1, true, 0x4, 0, true, false, false},
        {"gold armour", 146, human, 1, true, 0x20, 0, true, false, false},
        {"silver cash", 151, human, 1, true, 0x400, 2000, true, false, false},
        {"gold cash", 152, human, 1, true, 0x800, 5000, true, false, false},
        {"air strike", 155, human, 1, true, 0x4000, 0, true, false, false},
        {"teleport", 156, human, 1, true, 0x8000, 0, false, true, false},
        {"reveal map", 158, human, 1, true, 0, 0, false, false, false},
        {"rocket fuel", 159, human, 1, true, powerup::kRocketFuel, 2000, true, false, false},
        {"shades taken here", 160, human, 1, true, 0, 0, false, false, false},
        {"shades taken on another machine", 160, human, 2, true, 0, 0, false, false, true},
        {"virus", 161, human, 1, true, 0x100000, 0, true, false, false},
        {"disable defences", 162, human, 1, true, 0x200000, 0, true, false, false},
        {"a mission object outside a mission", 72, human, 1, false, 0, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This is shared state: a tint left over from the case before would pass for one set by
        // this taking.
        shadesUntil = 0;
        cJxGamePlayers::setLocalPlayer(c.localSlot);
        jxtest::testSob* tank =
            unit(c.pickupOwner ? c.pickupOwner : computer, kTank, objpos(20, 0, 20));
        powerup* p = drop(c.type);
        // No update follows, since it would go on to apply the effects; only what the taking
        // itself records is compared.
        powerup::collect(p, tank, 0);
        EXPECT_EQ(p->collected, c.collected);
        EXPECT_EQ(p->effectBits, c.bits);
        EXPECT_EQ(p->cashAmount, c.cash);
        EXPECT_EQ(p->collectorHandle, c.collectorNamed ? tank->handleRecord.handle : 0);
        EXPECT_EQ(p->teleportHandle, c.teleportNamed ? tank->handleRecord.handle : 0);
        // The tint falls on the machine whose player does not own the collector: with the human's
        // tank and local slot 2 the time is set, with slot 1 it stays 0.
        EXPECT_EQ(shadesUntil, c.tinted ? gameClock.getTime() + powerup::kShadesTime : 0);
        // A second touch changes nothing.
        const int32_t bits = p->effectBits;
        // A different unit touches it, so bits written over by a late touch would show.
        powerup::collect(p, unit(human, kRobot, objpos(22, 0, 20)), 0);
        EXPECT_EQ(p->effectBits, bits);
        discard(p);
    }
}

TEST_F(pickups, SomethingThatIsNoCommandObjectUsesUpAPickupButNotAMissionObject) {
    powerup* p = drop(143);
    powerup* mission = drop(72);
    powerup::consume(p);
    EXPECT_TRUE(p->collected);
    EXPECT_EQ(p->effectBits, 0);
    EXPECT_FALSE(mission->collected);
    // The collect animation runs 2 s, then the pickup goes; a mission object stays.
    EXPECT_FALSE(runFor(p, 1900));
    // The first run ended at 1914 ms, so the second frame of this one, at 2046 ms, is past the 2
    // s. The pickup is deleted by then.
    EXPECT_TRUE(runFor(p, 200));
}

// The types are picked at the edges of the ranges: 70 lies just past 1..69 and 31 just past 1..30.
// The pickups are taken one after another over the same objects, so later expectations build on
// the levels and health that earlier ones left.
TEST_F(pickups, EachEffectFallsOnItsOwnTargetsAndLevelsStopAtThree) {
    jxtest::testSob* collector = unit(human, kTank, objpos(20, 0, 20));
    jxtest::testSob* ownRobot = unit(human, kRobot, objpos(40, 0, 40));
    jxtest::testSob* ship = unit(human, kMissileShip, objpos(42, 0, 40));
    auto* senate = make(kSenate, objpos(50, 0, 10), human);
    auto* ownGun = make(53, objpos(50, 0, 30), human);
    auto* enemyGun = make(53, objpos(10, 0, 50), computer);
    auto* enemyPlain = make(kPlainType, objpos(20, 0, 50), computer);
    jxtest::testSob* enemyTank = unit(computer, kTank, objpos(30, 0, 50));
    // Half health leaves room for both healing pickups to show; the casts give the list one
    // element type.
    for (commandObj* o : {(commandObj*)collector, (commandObj*)ownRobot, (commandObj*)ship})
        o->health = 0.5f * o->getMaxHealth();

    take(drop(144), collector); // gold strength: own types 1..69
    EXPECT_EQ(ownRobot->damageLevel, 1);
    EXPECT_EQ(ownGun->damageLevel, 1);
    EXPECT_EQ(senate->damageLevel, 0);
    EXPECT_EQ(enemyTank->damageLevel, 0);
    // The gold strength above has already put the collector at 1, so three silver ones would make
    // 4 without the limit.
    for (int i = 0; i < 3; ++i)
        take(drop(143), collector); // the fourth strength leaves the level at 3
    EXPECT_EQ(collector->damageLevel, 3);

    take(drop(148), collector); // gold speed: own types 1..30
    EXPECT_EQ(ownRobot->speedLevel, 1);
    EXPECT_EQ(ship->speedLevel, 0);
    EXPECT_EQ(ownGun->speedLevel, 0);

    // Read before the armour is applied: the health must follow the new maximum in the same
    // proportion, here one half.
    const float robotShare = ownRobot->health / ownRobot->getMaxHealth();
    take(drop(146), collector); // gold armour: own types 1..69
    EXPECT_EQ(ownRobot->armourLevel, 1);
    EXPECT_FLOAT_EQ(ownRobot->maxHealth, ownRobot->info->getArmour() * 1.15f);
    EXPECT_FLOAT_EQ(ownRobot->health / ownRobot->maxHealth, robotShare);
    EXPECT_EQ(senate->armourLevel, 0);

    take(drop(150), collector); // gold health: own types 1..30, 10 % of the maximum
    // Ten percent of the maximum is added to the kept half, giving 0.6 of the raised maximum. The
    // ship, type 31, is outside the range of the healing and stays at one half.
    EXPECT_FLOAT_EQ(ownRobot->health, (robotShare + 0.1f) * ownRobot->getMaxHealth());
    EXPECT_FLOAT_EQ(ship->health, 0.5f * ship->getMaxHealth());
    take(drop(149), collector); // silver health: the collector full
    EXPECT_FLOAT_EQ(collector->health, collector->getMaxHealth());

    take(drop(162), collector); // disable defences: the enemies' guns alone
    // The plain building shows that belonging to an enemy is not enough to be stunned; it has to
    // be a gun as well.
    ASSERT_NE(enemyGun->getStun(), nullptr);
    EXPECT_EQ(ownGun->getStun(), nullptr);
    EXPECT_EQ(enemyPlain->getStun(), nullptr);

    take(drop(161), collector); // virus: every enemy building of types 32..69
    EXPECT_TRUE(enemyGun->isInfected());
    EXPECT_TRUE(enemyPlain->isInfected());
    EXPECT_FALSE(ownGun->isInfected());
}

// With 0 health out of 0 the share to keep would be 0 / 0, which is NaN and would spread into the
// health and its maximum. The level still goes up.
TEST_F(pickups, ArmourOnAnObjectWithoutMaximumHealthLeavesItsHealthZero) {
    jxtest::testSob* collector = unit(human, kTank, objpos(20, 0, 20));
    collector->maxHealth = 0.0f;
    collector->health = 0.0f;
    take(drop(145), collector);
    EXPECT_EQ(collector->armourLevel, 1);
    EXPECT_EQ(collector->health, 0.0f);
    EXPECT_FALSE(std::isnan(collector->maxHealth));
}

// A maximum of -1 marks an object that cannot be destroyed. Working out a new maximum as for
// others would lose the mark, so two armours raise the level to 2 and leave both health values
// alone.
TEST_F(pickups, ArmourLeavesAnIndestructibleObjectIndestructible) {
    jxtest::testSob* collector = unit(human, kTank, objpos(20, 0, 20));
    collector->maxHealth = -1.0f;
    collector->health = 50.0f;
    take(drop(145), collector);
    take(drop(146), collector);
    EXPECT_EQ(collector->armourLevel, 2);
    EXPECT_EQ(collector->maxHealth, -1.0f);
    EXPECT_EQ(collector->health, 50.0f);
}

TEST_F(pickups, TheVirusInfectsTheEnemysBuildingsAndNothingElseFiledAmongThem) {
    jxtest::testSob* collector = unit(human, kTank, objpos(20, 0, 20));
    auto* enemyGun = make(53, objpos(10, 0, 50), computer);
    // Not a building, though filed under a building's type.
    jxtest::testSob* filedAsGun = unit(computer, 53, objpos(30, 0, 50));
    // Makes sure that both are filed under type 53, so the virus does come across the unit and has
    // to tell it from a building by more than the type number.
    ASSERT_EQ(stored(computer, 53).size(), 2u);
    take(drop(161), collector);
    EXPECT_TRUE(enemyGun->isInfected());
    EXPECT_FALSE(filedAsGun->isInfected());
}

// The maximum has to be raised before the credits are added: with 10000 and 9000 the silver 2000
// gives 12000 and 11000, which is above the old maximum. 19000 + 5000 stops at 20000 and cuts
// 23000 credits to it; a maximum of 30000 is already higher and stays.
TEST_F(pickups, CashRaisesTheAccountsMaximumUpToTwentyThousandAndAddsTheCredits) {
    const struct {
        float max, amount;
        int type;
        float newMax, newAmount;
    } cases[] = {
        {10000, 9000, 151, 12000, 11000},
        {19000, 18000, 152, 20000, 20000},
        {30000, 1000, 152, 30000, 6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        human->credits.max = c.max;
        human->credits.amount = c.amount;
        take(drop(c.type), unit(human, kTank, objpos(20, 0, 20)));
        EXPECT_EQ(human->credits.max, c.newMax);
        EXPECT_EQ(human->credits.amount, c.newAmount);
    }
}

// The distance counts from the collector, not from the pickup: near is 5 and far 15 from the tank,
// while both are between 11 and 12 from the pickup at (30.5, 30.5). The centre stands 7 from the
// tank and keeps its owner.
TEST_F(pickups, AllegianceTurnsNearbyEnemiesButNotACommandCentreOrFarOnes) {
    jxtest::testSob* collector = unit(human, kTank, objpos(20, 0, 20));
    jxtest::testSob* near = unit(computer, kRobot, objpos(25, 0, 20));
    jxtest::testSob* far = unit(computer, kRobot, objpos(35, 0, 20));
    auto* centre = make(kCommandCentre, objpos(20, 0, 27), computer);
    take(drop(154), collector);
    EXPECT_EQ(near->owner, human);
    EXPECT_EQ(far->owner, computer);
    EXPECT_EQ(centre->owner, computer);
}

TEST_F(pickups, RobotsAndTheAirStrikeAreMadeByTheCollectorsOwner) {
    // The type with the higher tech level of the two flies the strike, 25 when they are equal.
    const int32_t aircraft =
        objectInfo::getTechLevelOf(26) > objectInfo::getTechLevelOf(25) ? 26 : 25;
    for (int type : {9, 25, 26}) {
        // A type limit with room and a model are set up first, so neither can be the reason that
        // nothing is made.
        human->setTypeLimit(type, 20);
        writeModel(type, ("made" + std::to_string(type) + ".oxs").c_str(),
                   ("made" + std::to_string(type)).c_str(), "");
    }
    jxtest::testSob* collector = unit(human, kTank, objpos(20, 0, 20));
    take(drop(155), collector); // no enemy building: no aircraft
    EXPECT_TRUE(stored(human, aircraft).empty());
    take(drop(153), collector);
    const std::vector<commandObj*> robots = stored(human, 9);
    ASSERT_EQ(robots.size(), 2u);
    for (commandObj* made : robots)
        EXPECT_LT(std::fabs(made->livePosition().x - 20.0f), 4.0f);
    EXPECT_NE(robots[0]->livePosition().x, robots[1]->livePosition().x);

    // With an enemy building on the map the same pickup now makes one aircraft, and for the
    // collector's owner only.
    make(kPlainType, objpos(40, 0, 50), computer);
    take(drop(155), collector);
    EXPECT_EQ(stored(human, aircraft).size(), 1u);
    EXPECT_TRUE(stored(computer, aircraft).empty());
}

// Landing beside the flag is enough: x within 3 of it, and z more than 30 from the start at 10,
// the flags being at 50.5, which tells a teleport from a unit that stayed.
TEST_F(pickups, TeleportPrefersANeutralFlagThenAnotherPlayersThenAnOwnOne) {
    const struct {
        const char* what;
        bool neutralFlag, otherFlag, ownFlag;
        float expectedX; // the flag's x; 0: the unit stays
    } cases[] = {
        {"all three", true, true, true, 10.5f},
        {"no neutral flag", false, true, true, 50.5f},
        {"only an own flag", false, false, true, 30.5f},
        {"no flag", false, false, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags go with the other objects, so the list of pointers to them has to be emptied
        // along with them.
        theObjectHandler->deleteAll();
        terrFlag::flagList.clear();
        numTerritories = 0;
        if (c.neutralFlag)
            flag(neutral, objpos(10.5f, 0, 50.5f));
        if (c.otherFlag)
            flag(computer, objpos(50.5f, 0, 50.5f));
        if (c.ownFlag)
            flag(human, objpos(30.5f, 0, 50.5f));
        jxtest::testSob* u = unit(human, kTank, objpos(20, 0, 10));
        take(drop(156), u);
        const float x = u->livePosition().x;
        if (c.expectedX == 0.0f) {
            EXPECT_EQ(x, 20.0f);
        } else {
            EXPECT_LT(std::fabs(x - c.expectedX), 3.0f);
            EXPECT_GT(std::fabs(u->livePosition().z - 10.0f), 30.0f);
        }
    }
}

// The flags are read up to the smaller of the flag list's and the territories' counts, and a
// draw that answers the count itself takes the last of them.
TEST_F(pickups, TeleportReadsTheFlagsOfTheTerritoriesAndADrawOfTheCountTakesTheLast) {
    // In {2, 4} the territory count must not lead past the list; in {4, 2} index 1 is the last
    // that counts, although the list has two flags more.
    const struct { int flagCount, territories; } cases[] = {{2, 4}, {4, 2}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flagCount) + " flags, " + std::to_string(c.territories) +
                     " territories");
        theObjectHandler->deleteAll();
        terrFlag::flagList.clear();
        // The flags stand 15 apart along x, at 10.5, 25.5, 40.5 and 55.5, so a landing within 3
        // names one of them.
        for (int i = 0; i < c.flagCount; ++i)
            flag(neutral, objpos(10.5f + 15.0f * float(i), 0, 50.5f));
        // Must follow the calls of flag, which set the count themselves.
        numTerritories = c.territories;
        // Nothing past the list's end may be read as a flag.
        terrFlag::flagList.shrink_to_fit();
        const int candidates = std::min(c.flagCount, c.territories);
        oxCRandom probe;
        // 43 * 18254 + 1509 = 786431 = 12 * 65536 - 1, so the next state is 65535 and the draw is
        // the upper bound. For three flags that gives 3, one past the last index, which has to be
        // brought back to 2.
        probe.setSeed(kSeedDrawingTheBound);
        ASSERT_EQ(probe.get(float(candidates)), float(candidates));
        const float lastX = terrFlag::flagList[size_t(candidates - 1)]->position.x;
        jxtest::testSob* u = unit(human, kTank, objpos(20, 0, 10));
        // Seeded after the unit is made and just before the taking, so that the flag is drawn from
        // this very state.
        gameRandom.setSeed(kSeedDrawingTheBound);
        take(drop(156), u);
        EXPECT_LT(std::fabs(u->livePosition().x - lastX), 3.0f);
        EXPECT_GT(std::fabs(u->livePosition().z - 10.0f), 30.0f);
    }
}

TEST_F(pickups, AnEffectWhoseCollectorIsGoneDoesNothingAndItsBitsAreCleared) {
    jxtest::testSob* collector = unit(human, kTank, objpos(20, 0, 20));
    jxtest::testSob* other = unit(human, kRobot, objpos(24, 0, 20));
    powerup* p = drop(144);
    powerup::collect(p, collector, 0);
    // The collector goes between the taking and the update, so the handle kept in the pickup no
    // longer finds an object. The other robot would have gained a level from the gold strength had
    // it been applied.
    EXPECT_FALSE(theObjectHandler->deleteObject(collector));
    p->update();
    EXPECT_EQ(p->effectBits, 0);
    EXPECT_EQ(other->damageLevel, 0);
}

TEST_F(pickups, AnUntakenPickupBlinksSlowlyThenFastAndVanishesAfterItsLife) {
    jxtest::fixedStepGameClock();
    powerup* p = drop(150);
    oxCNode* item = p->findItemNode();
    ASSERT_NE(item, nullptr);
    // Until 10 s before the end the item stays shown.
    bool hiddenEarly = false;
    // One frame is kept in hand: with more than 10066 ms left before the step, the update still
    // sees more than 10000.
    while (p->lifetime.getRemaining() > 10000 + 66) {
        jxtest::stepGameClock(1);
        ASSERT_EQ(p->update(), 0);
        hiddenEarly = hiddenEarly || hidden(item);
    }
    EXPECT_FALSE(hiddenEarly);
    // Then the item follows bit 4 of the frame number, in the last 2.5 s bit 3.
    int slowMismatch = 0, fastMismatch = 0, frames = 0;
    while (true) {
        jxtest::stepGameClock(1);
        // Read after the clock step and before the update, so it is the time left that the update
        // goes by.
        const int64_t left = p->lifetime.getRemaining();
        if (p->update() == 1)
            break;
        ++frames;
        // Bit 4 changes every 16 frames, about 1 s at 66 ms a frame, and bit 3 every 8 frames,
        // about half a second.
        const int32_t frame = gameClock.getFrameCount();
        if (left >= 2500)
            slowMismatch += hidden(item) != ((frame & 16) != 0);
        else
            fastMismatch += hidden(item) != ((frame & 8) != 0);
    }
    discard(p);
    EXPECT_EQ(slowMismatch, 0);
    EXPECT_EQ(fastMismatch, 0);
    // 10 s hold about 151 frames, so a count of 100 or fewer would mean that the blinking was cut
    // short.
    EXPECT_GT(frames, 100);
    EXPECT_TRUE(pickupList.empty());
}

TEST_F(pickups, ACollectedPickupGrowsItsItemThenBlinksAndGoesAfterTwoSeconds) {
    powerup* p = drop(143);
    jxtest::testSob* collector = unit(human, kTank, objpos(20, 0, 20));
    oxCNode* item = p->findItemNode();
    take(p, collector);
    EXPECT_TRUE(p->node->getOption(OX_NODE_OPACITY_OVERRIDE));
    EXPECT_EQ(p->node->getOpacityOverride(), 0.0f);
    // Read after the first update, so the growth is measured from the start of the animation. The
    // next run takes 7 frames, 462 ms, and the last one up to 26 more, to 2178 ms, past the 2 s.
    const float scale = item->getScale().x;
    EXPECT_FALSE(runFor(p, 400));
    EXPECT_GT(item->getScale().x, scale + 0.5f);
    EXPECT_GT(item->getTranslation().y, 0.1f);
    EXPECT_TRUE(runFor(p, 1700));
}

// Game type 1 is set after the base class has set 0. The base class's tear-down puts the saved one
// back, so none is needed here.
class missionObjects : public pickups {
  protected:
    void SetUp() override {
        pickups::SetUp();
        gameType = 1;
    }
};

// The tank fails by its type and the enemy robot by its owner; neither may mark the object as
// collected, or the right robot would come too late.
TEST_F(missionObjects, OnlyTheLocalPlayersRobotsTakeOneAndNotWithinNineSecondsOfADrop) {
    jxtest::testSob* tank = unit(human, kTank, objpos(20, 0, 20));
    jxtest::testSob* enemyRobot = unit(computer, kRobot, objpos(20, 0, 22));
    jxtest::testSob* robot = unit(human, kRobot, objpos(22, 0, 20));
    powerup* p = drop(72);
    powerup::collect(p, tank, 0);
    powerup::collect(p, enemyRobot, 0);
    EXPECT_FALSE(p->collected);
    powerup::collect(p, robot, 0);
    ASSERT_TRUE(p->collected);
    EXPECT_TRUE(p->isCarried());
    EXPECT_FALSE(p->isAvailable());
    // The link is held on both sides, a pointer in the carrier and a handle in the object, and the
    // two must agree.
    EXPECT_EQ(robot->carriedPowerup, p);
    EXPECT_EQ(p->carrierHandle, robot->handleRecord.handle);
    p->update();
    EXPECT_EQ(p->owner, human);

    // Dropped from the panel: down, neutral again, not to be taken for 9 s.
    p->placeOnGround();
    // The carrier's pointer is cleared by hand, so that the robot is empty-handed when it tries
    // again.
    robot->carriedPowerup = nullptr;
    EXPECT_FALSE(p->isCarried());
    p->update();
    EXPECT_EQ(p->owner, neutral);
    powerup::collect(p, robot, 0);
    EXPECT_FALSE(p->collected);
    // 138 frames make 9108 ms, just past the 9 s, and the object must outlast them.
    EXPECT_FALSE(runFor(p, 9100));
    EXPECT_TRUE(p->isAvailable());
    powerup::collect(p, robot, 0);
    EXPECT_TRUE(p->collected);
}

// The third argument of 1 forces the taking: the computer's tank is neither the local player's nor
// a robot and still becomes the carrier.
TEST_F(missionObjects, AForcedCollectionSkipsThePlayerAndRobotTests) {
    jxtest::testSob* enemyTank = unit(computer, kTank, objpos(20, 0, 22));
    powerup* p = drop(73);
    powerup::collect(p, enemyTank, 1);
    EXPECT_TRUE(p->collected);
    EXPECT_EQ(enemyTank->carriedPowerup, p);
}

// The passenger loaded first is the one to receive the object. On land nothing is taken, and in
// neither place does the carrier hold the object itself.
TEST_F(missionObjects, InWaterACarriersFirstRobotPassengerTakesTheObjectInItsPlace) {
    setCell(40, 40, attributeMap::kWater);
    const struct {
        const char* what;
        int carrierType;
        bool wet;
    } cases[] = {
        {"an APC on land", 15, false},
        {"an APC in water", 15, true},
        {"a helicopter on land", 22, false},
        {"a helicopter in water", 22, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // (40.5, 40.5) lies in cell (40, 40), the one made water above; (20.5, 40.5) does not.
        const objpos at = c.wet ? objpos(40.5f, 0, 40.5f) : objpos(20.5f, 0, 40.5f);
        auto* carrier = new jxtest::testCargoVehicle(c.carrierType, at, human);
        carrier->setCapacity(4, 4);
        jxtest::testSob* first = unit(human, kRobot, objpos(at.x + 1, 0, at.z));
        jxtest::testSob* second = unit(human, kRobot, objpos(at.x - 1, 0, at.z));
        ASSERT_TRUE(carrier->loadPassenger(first->handleRecord.handle, false));
        ASSERT_TRUE(carrier->loadPassenger(second->handleRecord.handle, false));
        powerup* p = drop(72, at);
        powerup::collect(p, carrier, 0);
        EXPECT_EQ(p->collected, c.wet);
        EXPECT_EQ(first->carriedPowerup == p, c.wet);
        EXPECT_EQ(p->carrierHandle, c.wet ? first->handleRecord.handle : 0);
        EXPECT_EQ(second->carriedPowerup, nullptr);
        EXPECT_EQ(carrier->carriedPowerup, nullptr);
        discard(p);
    }
}

TEST_F(missionObjects, ACarriedObjectHoversAboveItsCarrierAndFallsWhenTheCarrierGoes) {
    jxtest::testSob* robot = unit(human, kRobot, objpos(22, 0, 20));
    // The object is raised by its carrier's height, so a robot without a model is given one. It is
    // then placed again, now that it has a node to move.
    if (!robot->node)
        robot->node = engine->createModel(22.0f, 0.0f, 20.0f, kPlainType, drawnObj::teamColour(8));
    ASSERT_NE(robot->node, nullptr);
    robot->setPositionFrom(objpos(22, 0, 20));
    // Slot 1 is the local player's: 1 keeps the carrier in that player's sight, and the 0 written
    // later takes it out.
    robot->perPlayer[1] = 1;
    powerup* p = drop(72, objpos(22.5f, 0, 20.5f));
    powerup::collect(p, robot, 0);
    // 32 frames, 2112 ms, carry the object past the 2 s of the collect animation into hovering.
    EXPECT_FALSE(runFor(p, 2100));
    const oxCVector3d at = p->node->getPosition();
    EXPECT_FLOAT_EQ(at.x, 22.0f);
    EXPECT_GT(at.y, 1.0f); // raised by the carrier's height
    EXPECT_FALSE(hidden(p->node));
    robot->perPlayer[1] = 0;
    p->update();
    EXPECT_TRUE(hidden(p->node)); // the carrier is out of the local player's sight

    // The carrier goes: the object comes down where it hovered, neutral again.
    EXPECT_FALSE(theObjectHandler->deleteObject(robot));
    // The update finds the carrier's handle dead and puts the object down at x = 22, where it
    // hovered, not at 22.5, where it was picked up. The delay before it can be taken again starts
    // as after a drop.
    p->update();
    EXPECT_FALSE(p->isCarried());
    EXPECT_FALSE(p->collected);
    EXPECT_EQ(p->owner, neutral);
    EXPECT_FLOAT_EQ(p->node->getPosition().x, 22.0f);
    EXPECT_TRUE(p->dropDelay.isCounting());
}

// The carrier's pointer has to be cleared as the object goes; left set, it would lead the robot to
// freed memory.
TEST_F(missionObjects, ADestroyedObjectLeavesItsCarrierCarryingNothing) {
    jxtest::testSob* robot = unit(human, kRobot, objpos(22, 0, 20));
    powerup* p = drop(72, objpos(22.5f, 0, 20.5f));
    powerup::collect(p, robot, 0);
    p->update();
    ASSERT_EQ(robot->carriedPowerup, p);
    discard(p);
    EXPECT_EQ(robot->carriedPowerup, nullptr);
}

// ---- saved forms ---------------------------------------------------------------------------

class savedPickups : public missionObjects {
  protected:
    // The players, the live-object list and the shared state through one archive.
    std::vector<unsigned char> save() {
        // The players are read anew: no team may point at the old ones.
        delete humanTeam;
        delete computerTeam;
        // With both pointers null, a second save in the same test deletes nothing.
        humanTeam = computerTeam = nullptr;
        poCArchive out;
        out.openMemory();
        // Players, then objects, then the shared state: load has to read in this same order.
        for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
            player* p = cJxGamePlayers::getPlayer(i);
            out.serialize(p, false);
        }
        out.serialize(*theObjectHandler, false);
        serializePickupState(out, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    }
    bool load(const std::vector<unsigned char>& bytes, std::string& error) {
        // Counted before the table is cleared, since save does not write the number of players.
        const int32_t players = cJxGamePlayers::getNumPlayers();
        // The objects end before the players who own them. The pickup state is reset after both,
        // so that places vacated by the old world's pickups do not mix with what is read.
        jxtest::endWorldObjects();
        jxtest::clearPlayersTable();
        resetPickups();
        poCArchive in;
        if (!in.openMemory(bytes.data(), bytes.size()))
            return false;
        for (int32_t i = 0; i < players; ++i) {
            player* p = nullptr;
            in.serialize(p, true);
            in.claim(p);
            if (p)
                cJxGamePlayers::setPlayer(p, i);
        }
        in.serialize(*theObjectHandler, true);
        serializePickupState(in, true);
        const bool ok = in.close();
        error = in.getError();
        // The old players are gone, so the fixture's pointers are taken again from the slots.
        human = cJxGamePlayers::getPlayer(1);
        neutral = cJxGamePlayers::getPlayer(0);
        computer = cJxGamePlayers::getPlayer(2);
        return ok;
    }
};

TEST_F(savedPickups, ACarriedMissionObjectAndTheSharedStateComeBack) {
    jxtest::testSob* robot = unit(human, kRobot, objpos(22, 0, 20));
    powerup* p = drop(74);
    powerup::collect(p, robot, 0);
    p->update();
    discard(drop(150, objpos(40.5f, 0, 40.5f))); // a vacated place
    // Values unlike those of a fresh state, so that one left out of the archive would show. The
    // mask has to stay below 1 << 21, or the load refuses it.
    pickupSpawnerPending = false;
    nextPickupCheckTime = 130000;
    pickupTypeMask = 0x1F0F0F;
    shadesUntil = 44000;
    const int32_t carrier = p->carrierHandle;

    std::string error;
    ASSERT_TRUE(load(save(), error)) << error;
    ASSERT_EQ(pickupList.size(), 1u);
    powerup* back = pickupList[0];
    EXPECT_EQ(back->objType, 74);
    EXPECT_TRUE(back->collected);
    EXPECT_EQ(back->carrierHandle, carrier);
    EXPECT_EQ(back->owner, human);
    EXPECT_EQ(back->mapEntry.category, OBJMAP_PICKUP);
    // The taking has replaced the first lifetime by that of the collect animation, and the loaded
    // timer keeps this length.
    EXPECT_EQ(back->lifetime.getDuration(), powerup::kCollectAnimation);
    // The handle is the same after the load but the robot is a new object, and its pointer must
    // lead to the new mission object.
    commandObj* loadedRobot = obj_index_list::getObject(carrier);
    ASSERT_NE(loadedRobot, nullptr);
    // Stored with its owner again, as a whole load files it.
    loadedRobot->owner->storeObject(loadedRobot);
    EXPECT_EQ(loadedRobot->carriedPowerup, back);
    EXPECT_FALSE(pickupSpawnerPending);
    EXPECT_EQ(nextPickupCheckTime, 130000);
    EXPECT_EQ(pickupTypeMask, 0x1F0F0F);
    EXPECT_EQ(shadesUntil, 44000);
    ASSERT_EQ(vacatedPickupPositions.size(), 1u);
    EXPECT_FLOAT_EQ(vacatedPickupPositions[0].z, 40.5f);
    EXPECT_EQ(vacatedPickupTimes.size(), 1u);
}

TEST_F(savedPickups, TheSharedStateIsSavedWithoutAnyPickupAndBadCountsFailTheLoad) {
    pickupSpawnerPending = false;
    nextPickupCheckTime = 99000;
    vacatedPickupPositions.push_back(oxCVector3d(1, 2, 3));
    vacatedPickupTimes.push_back(5000);
    poCArchive out;
    out.openMemory();
    serializePickupState(out, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();
    poCArchive empty;
    empty.openMemory();
    ASSERT_TRUE(empty.close());
    // The size of an archive with nothing in it is taken as the header, which makes the offsets
    // below count from the first value.
    const size_t header = empty.getBytes().size();
    // pending, next time, mask, shades, 0 pickups, 1 time, 1 position: each value behind its
    // one-byte tag, the position a raw block.
    ASSERT_GT(bytes.size(), header + 1 + 8 + 4 + 8 + 4 + 4 + 8 + 4 + 12);

    // Takes the bytes by value and resets the shared state first, so nothing from the round before
    // can pass for loaded data.
    const auto read = [](std::vector<unsigned char> b) {
        resetPickups();
        poCArchive in;
        EXPECT_TRUE(in.openMemory(b.data(), b.size()));
        serializePickupState(in, true);
        const bool ok = in.close();
        return ok;
    };
    // The untouched bytes must load, so that the failures below come from the patched values
    // alone.
    EXPECT_TRUE(read(bytes));
    EXPECT_EQ(nextPickupCheckTime, 99000);
    ASSERT_EQ(vacatedPickupPositions.size(), 1u);
    EXPECT_EQ(vacatedPickupPositions[0].y, 2.0f);

    // Offsets count a tag before each value: pending at 1, next time at 3, mask at 12, shades at
    // 17, pickup count at 26, time count at 31, the one time at 36, position count at 45. 0x400000
    // is bit 22, while 21 types use bits 0 to 20.
    const struct {
        const char* what;
        size_t at;
        int32_t value;
    } faults[] = {
        {"pickups beyond the data", 26, 1000},        {"times beyond the data", 31, 70000},
        {"a negative position count", 45, -1},        {"more positions than times", 45, 2},
        {"a mask beyond the 21 types", 12, 0x400000},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        std::vector<unsigned char> bad = bytes;
        std::memcpy(bad.data() + header + f.at, &f.value, sizeof f.value);
        EXPECT_FALSE(read(bad));
    }
}

TEST_F(savedPickups, ASavedObjectOfATypeThatIsNoPickupFailsTheLoad) {
    for (int type : {140, 163, 76}) {
        SCOPED_TRACE(type);
        powerup* p = drop(150);
        // The wrong type is there only while the object is saved; it is put back before load,
        // which ends the old world's objects.
        p->objType = type;
        const std::vector<unsigned char> bytes = save();
        p->objType = 150;
        std::string error;
        EXPECT_FALSE(load(bytes, error));
        EXPECT_NE(error.find("neither a pickup nor a mission object"), std::string::npos) << error;
        theObjectHandler->deleteAll();
        resetPickups();
    }
}

// ---- the spawner ---------------------------------------------------------------------------

// The gameplay generator's sequence computed on its own: x' = (43 x + 1509) mod 65536, a value
// a + (b - a) x / 65535.
struct referenceGenerator {
    // The state is advanced before it is used: 12345 gives 43 * 12345 + 1509 = 532344, mod 65536 =
    // 8056, and between(0, 1) answers about 0.123. x stays below 65536, so the product fits into
    // 32 bits.
    uint32_t x;
    float between(float a, float b) {
        x = (x * 43u + 1509u) % 65536u;
        return a + (b - a) * float(x) * (1.0f / 65535.0f);
    }
};

// The deal of type indexes as a pile of cards: every index not yet dealt in the cycle; a draw
// that hits a dealt one is thrown away; the last card of a cycle is left out of the next.
struct referenceDeal {
    referenceGenerator random;
    std::set<int> pile;
    int draws = 0;
    int next() {
        if (pile.empty())
            for (int k = 0; k <= 20; ++k)
                pile.insert(k);
        for (int i = 0; i < 1000; ++i) {
            ++draws;
            // The fraction is cut off, so index 20 comes only from 20 up to 20.9 and is a little
            // rarer in a draw than the others.
            int k = int(random.between(0.0f, 20.9f));
            k = k > 20 ? 20 : k;
            // A draw of a dealt index yields nothing, but it has moved the generator on and is
            // counted in draws.
            if (pile.erase(k) == 0)
                continue;
            // Refilled at the moment the last card goes, without that card, so the same index
            // cannot come twice running across two cycles.
            if (pile.empty())
                for (int other = 0; other <= 20; ++other)
                    if (other != k)
                        pile.insert(other);
            return k;
        }
        return 0;
    }
};

TEST(pickupDeal, DrawsFollowAnIndependentDealAndEachCycleHoldsEveryIndexOnce) {
    for (int seed : {12345, 1, 40000, 65535}) {
        SCOPED_TRACE(seed);
        pickupTypeMask = 0;
        gameRandom.setSeed(seed);
        referenceDeal reference{{uint32_t(seed)}, {}, 0};
        std::vector<int> dealt;
        // One cycle of 21 and four of 20, 101 draws in all.
        for (int i = 0; i < 21 + 20 * 4; ++i) {
            const int k = drawPickupTypeIndex();
            ASSERT_EQ(k, reference.next()) << "draw " << i;
            dealt.push_back(k);
        }
        // Equal states show that the thrown-away draws were made in step as well.
        EXPECT_EQ(gameRandom.getSeed(), int(reference.random.x));
        // The first cycle deals the 21 indexes; each later one the 20 but the last dealt.
        EXPECT_EQ(std::set<int>(dealt.begin(), dealt.begin() + 21).size(), 21u);
        for (size_t start = 21; start + 20 <= dealt.size(); start += 20) {
            const std::set<int> cycle(dealt.begin() + std::ptrdiff_t(start),
                                      dealt.begin() + std::ptrdiff_t(start) + 20);
            EXPECT_EQ(cycle.size(), 20u);
            EXPECT_EQ(cycle.count(dealt[start - 1]), 0u);
        }
    }
}

// Sets what the spawner depends on: the lowest difficulty, a tech level, a fixed seed and a reset
// pickup state. The saved settings are put back before the base class's tear-down.
class spawner : public pickups {
  protected:
    void SetUp() override {
        pickups::SetUp();
        savedDifficulty = campaignDifficulty;
        savedTech = lobbyTechLevel;
        campaignDifficulty = 0;
        lobbyTechLevel = 7;
        gameRandom.setSeed(12345);
        resetPickups();
    }
    void TearDown() override {
        campaignDifficulty = savedDifficulty;
        lobbyTechLevel = savedTech;
        pickups::TearDown();
    }
    // Flags on a grid of the count, 20 apart from (12.5, 12.5), owned by nobody.
    void flags(int count) {
        // Three to a row: the fifth flag, i = 4, stands at (32.5, 32.5).
        for (int i = 0; i < count; ++i)
            flag(neutral, objpos(12.5f + 20.0f * float(i % 3), 0, 12.5f + 20.0f * float(i / 3)));
    }
    // One frame of 40 ms, then the spawner.
    static void frame() {
        jxtest::setGameClock(gameClock.getTime() + 40, 40);
        updatePickupSpawner();
    }
    // What the spawner makes over the frames: the pickups' types and places in order; the
    // oldest pickup is destroyed every churn frames. check runs after every frame.
    std::vector<std::tuple<int, float, float>> run(int frames, int churn,
                                                   const std::function<void()>& check = {}) {
        std::vector<std::tuple<int, float, float>> made;
        size_t seen = pickupList.size();
        for (int i = 1; i <= frames; ++i) {
            frame();
            // A new pickup is found by the growth of the list, so seen is read again after the
            // churn; otherwise a pickup made after a discard would only bring the list back to its
            // old length and be missed.
            if (pickupList.size() > seen) {
                const powerup* p = pickupList.back();
                made.emplace_back(p->objType, p->position.x, p->position.z);
            }
            if (check)
                check();
            if (churn > 0 && i % churn == 0 && !pickupList.empty())
                discard(pickupList.front());
            seen = pickupList.size();
        }
        return made;
    }
    int32_t savedDifficulty = 0;
    int32_t savedTech = 0;
};

TEST_F(spawner, NothingComesInTheFirstTwoMinutesInAMissionOrAboveTheLowestDifficulty) {
    flags(3);
    const struct {
        const char* what;
        int32_t type, difficulty;
        size_t made;
    } cases[] = {
        {"a skirmish", 0, 0, 1},
        {"a mission", 1, 0, 0},
        {"difficulty 1", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        theObjectHandler->deleteAll();
        terrFlag::flagList.clear();
        flags(3);
        resetPickups();
        gameType = c.type;
        campaignDifficulty = c.difficulty;
        // The first frame makes nothing and only sets the time of the first check, two minutes on.
        frame();
        if (c.made) {
            EXPECT_FALSE(pickupSpawnerPending);
            EXPECT_EQ(nextPickupCheckTime, gameClock.getTime() + 120000);
        }
        // 119900 ms and two frames of 40 make 119980, still short of 120000; the third frame, at
        // 120020, is the first that may make a pickup.
        jxtest::setGameClock(gameClock.getTime() + 119900, 40);
        frame();
        frame();
        EXPECT_TRUE(pickupList.empty());
        frame();
        EXPECT_EQ(pickupList.size(), c.made);
    }
}

TEST_F(spawner, TheStockStaysWithinTheRoomAndNoTypeIsBarredOrMadeThrice) {
    // The room is the play area's diagonal / 30; pickups are fewer than the territories too.
    const struct {
        float side;
        int flagCount;
        // 256 * 1.414 / 30 = 12.07 gives a room of 12, and 64 * 1.414 / 30 = 3.02 one of 3. The
        // most that lie at once is the smaller of the room and the number of flags.
        size_t room, most;
    } cases[] = {{256, 9, 12, 9}, {64, 9, 3, 3}, {256, 4, 12, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        theObjectHandler->deleteAll();
        terrFlag::flagList.clear();
        resetPickups();
        attributeMap::playArea = oxCBox2d(0.0f, 0.0f, c.side, c.side);
        flags(c.flagCount);
        jxtest::setGameClock(10000, 40);
        frame();
        // Jumps to the due time, so the run need not go through the two minutes.
        jxtest::setGameClock(nextPickupCheckTime, 40);
        std::map<int, int> types;
        size_t largest = 0;
        // 6000 frames are 240 s, with the oldest pickup destroyed every 4.8 s. A vacated place
        // stays listed for 30 s and counts against the room, so the check adds the two lists.
        const auto made = run(6000, 120, [&] {
            EXPECT_LE(pickupList.size() + vacatedPickupTimes.size(), c.room);
            EXPECT_LE(pickupList.size(), c.most);
            std::map<int, int> now;
            for (const powerup* p : pickupList)
                EXPECT_LE(++now[p->objType], 2) << p->objType;
            largest = std::max(largest, pickupList.size());
        });
        for (const auto& m : made)
            ++types[std::get<0>(m)];
        // The limit must also be reached, or a spawner that makes too few would pass.
        EXPECT_EQ(largest, c.most);
        for (int barred : {141, 142, 157})
            EXPECT_EQ(types.count(barred), 0u) << barred;
        EXPECT_GT(types.size(), 10u);
    }
}

TEST_F(spawner, APickupAtOneFlagBarsAFlagFiveAway) {
    flag(neutral, objpos(20.5f, 0, 20.5f));
    flag(neutral, objpos(25.5f, 0, 20.5f));
    attributeMap::playArea = oxCBox2d(0.0f, 0.0f, 256.0f, 256.0f);
    frame();
    jxtest::setGameClock(nextPickupCheckTime, 40);
    // 8 s with two flags lead to one pickup, because the other flag, 5 away, stays barred.
    run(200, 0);
    EXPECT_EQ(pickupList.size(), 1u);
    // Its destruction keeps the place barred for 30 s.
    discard(pickupList.front());
    // 748 frames are 29.92 s, still within the 30 s; the three that follow reach 30.04 s.
    run(30000 / 40 - 2, 0);
    EXPECT_TRUE(pickupList.empty());
    run(3, 0);
    EXPECT_EQ(pickupList.size(), 1u);
}

TEST_F(spawner, TheAirStrikeFollowsTheSetUpsTechLevel) {
    // One of the two aircraft is enough for the strike, so the lower of their levels decides.
    const int32_t needed = std::min(objectInfo::getTechLevelOf(25), objectInfo::getTechLevelOf(26));
    ASSERT_GT(needed, 1);
    attributeMap::playArea = oxCBox2d(0.0f, 0.0f, 256.0f, 256.0f);
    for (int32_t tech : {needed - 1, needed}) {
        SCOPED_TRACE(tech);
        theObjectHandler->deleteAll();
        terrFlag::flagList.clear();
        resetPickups();
        gameRandom.setSeed(12345);
        lobbyTechLevel = tech;
        flags(9);
        frame();
        jxtest::setGameClock(nextPickupCheckTime, 40);
        int strikes = 0;
        // 800 s with a pickup destroyed every 1.2 s give so many new ones that a type which does
        // not come up can be taken as barred.
        for (const auto& m : run(20000, 30))
            strikes += std::get<0>(m) == 155;
        if (tech < needed)
            EXPECT_EQ(strikes, 0);
        else
            EXPECT_GT(strikes, 0);
    }
}

// The two rounds stand for two machines in one game: seed, clock, flags and lobby level are equal,
// and only the human player's own tech level differs. If that level entered the choice, the
// machines would come apart.
TEST_F(spawner, TwoMachinesWithDifferentLocalTechLevelsMakeTheSamePickups) {
    const int32_t needed = std::min(objectInfo::getTechLevelOf(25), objectInfo::getTechLevelOf(26));
    attributeMap::playArea = oxCBox2d(0.0f, 0.0f, 256.0f, 256.0f);
    lobbyTechLevel = needed;
    std::vector<std::vector<std::tuple<int, float, float>>> machines;
    std::vector<int> seeds;
    for (int32_t localTech : {1, 7}) {
        theObjectHandler->deleteAll();
        terrFlag::flagList.clear();
        resetPickups();
        gameRandom.setSeed(12345);
        jxtest::setGameClock(10000, 40);
        human->setTechLevel(localTech);
        flags(9);
        frame();
        jxtest::setGameClock(nextPickupCheckTime, 40);
        machines.push_back(run(20000, 30));
        // A different number of draws would show in the state even where the pickups agree.
        seeds.push_back(gameRandom.getSeed());
    }
    ASSERT_GT(machines[0].size(), 100u);
    EXPECT_EQ(machines[0], machines[1]);
    EXPECT_EQ(seeds[0], seeds[1]);
}

} // namespace

// The flags are read up to the smaller of the flag list's and the territories' counts, and a
// draw that answers the count itself takes the last of them.
TEST_F(spawner, TheFlagsOfTheTerritoriesAreReadAndADrawOfTheCountTakesTheLast) {
    // With {5, 3} the last flag that counts is index 2 at (52.5, 12.5), with {5, 5} it is index 4
    // at (32.5, 32.5).
    const struct { int flagCount, territories; } cases[] = {{3, 5}, {5, 3}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flagCount) + " flags, " + std::to_string(c.territories) +
                     " territories");
        theObjectHandler->deleteAll();
        terrFlag::flagList.clear();
        resetPickups();
        attributeMap::playArea = oxCBox2d(0.0f, 0.0f, 256.0f, 256.0f);
        flags(c.flagCount);
        numTerritories = c.territories;
        // Nothing past the list's end may be read as a flag.
        terrFlag::flagList.shrink_to_fit();
        const int candidates = std::min(c.flagCount, c.territories);
        oxCRandom probe;
        probe.setSeed(kSeedDrawingTheBound);
        ASSERT_EQ(probe.get(float(candidates)), float(candidates));
        jxtest::setGameClock(10000, 40);
        frame();
        jxtest::setGameClock(nextPickupCheckTime, 40);
        // Set after the frame that starts the waiting time, so that the flag is the first thing
        // drawn from this state.
        gameRandom.setSeed(kSeedDrawingTheBound);
        frame();
        ASSERT_EQ(pickupList.size(), 1u);
        const objpos last = terrFlag::flagList[size_t(candidates - 1)]->position;
        EXPECT_LT(std::fabs(pickupList[0]->position.x - last.x), 3.0f);
        EXPECT_LT(std::fabs(pickupList[0]->position.z - last.z), 3.0f);
    }
}

// With two of every type that can be made, every type is refused: the spawner gives up after
// 200 type draws, each drawn as the deal draws it, the air strike's, shades' and virus's
// fractions drawn with them, and makes nothing.
TEST_F(spawner, WhenEveryTypeIsRefusedTheChoiceGivesUpAfterTwoHundredDraws) {
    // 1024 * 1.414 / 30 = 48.3. The 36 pickups stay below that and below the 40 territories set by
    // hand, so the spawner does try, with one flag to choose from.
    attributeMap::playArea = oxCBox2d(0.0f, 0.0f, 1024.0f, 1024.0f); // room 48
    flags(1);
    numTerritories = 40;
    for (int type = powerup::kFirstPickup; type <= powerup::kFirstPickup + 20; ++type) {
        if (type == 141 || type == 142 || type == 157)
            continue;
        // The pairs stand at z = 40.5 and 44.5, far from the flag at (12.5, 12.5), so that its
        // place is not what bars a pickup. 21 types less 3 make 18, and two of each 36.
        for (int i = 0; i < 2; ++i)
            drop(type, objpos(30.5f + 1.5f * float(type - 141), 0, 40.5f + 4.0f * float(i)));
    }
    ASSERT_EQ(pickupList.size(), 36u);
    jxtest::setGameClock(10000, 40);
    frame();
    jxtest::setGameClock(nextPickupCheckTime, 40);
    // An empty mask is a fresh deal, which is how the reference below begins.
    ASSERT_EQ(pickupTypeMask, 0);
    const int seed = gameRandom.getSeed();
    frame();
    EXPECT_EQ(pickupList.size(), 36u);

    referenceDeal reference{{uint32_t(seed)}, {}, 0};
    reference.random.between(0.0f, 1.0f); // the flag
    // One try can take several draws of the generator, as next throws away dealt indexes; the
    // limit of 200 counts the tries.
    for (int tries = 0; tries < 200; ++tries) {
        const int type = powerup::kFirstPickup + reference.next();
        // The fraction is drawn although the type is then refused, so it has to be followed here,
        // or the two states would part at the first of these types.
        if (type == 155 || type == 159 || type == 161)
            reference.random.between(0.0f, 1.0f);
    }
    EXPECT_EQ(gameRandom.getSeed(), int(reference.random.x));
}
