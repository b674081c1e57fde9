// The computer players' battalion orders through the order messages of this machine's queue,
// read back byte by byte: a battalion's move in formation (the first member to the point, the
// rest keeping their offsets, strict cells, the member without a place, the records skipped,
// what a local command left in the shared formation), a flag capture (the leader, its taker, the
// engineers' building, the others' free spots, the recon radius by stance, the skirmish alert),
// and a machine of a network game that does not host sending nothing.
#include "ai/aimanagers.h"
#include "ai/skirmish.h"
#include "netsystem.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/gameclock.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/reconsightings.h"
#include "tests/support/sentorders.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/tests/formationtestworld.h"
#include "world/tests/testbattalion.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace combattest;
using namespace formationtest;
using jxtest::fieldAt;
using jxtest::sentOrder;
using jxtest::testBattalion;

objpos positionAt(const sentOrder& m, size_t at) {
    return objpos(fieldAt<float>(m, at), fieldAt<float>(m, at + 4), fieldAt<float>(m, at + 8));
}

bool samePlace(const objpos& a, const objpos& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A message as the battalion orders send it, in the fields that differ between them.
struct sent {
    int kind;
    int unit;
    uint16_t flags;
    objpos a;       // the move's first position, the attack's position
    int target = 0; // attack and grab
    int moveKind = 0;
    int mode = 0;
    // A move whose three positions are the same (else the second and third are zero).
    bool allThree = false;
};

// Each message against what it should be, byte by byte in its layout.
void expectMessages(const std::vector<sentOrder>& got, const std::vector<sent>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        const sentOrder& m = got[i];
        const sent& w = want[i];
        ASSERT_EQ(m[32], w.kind);
        EXPECT_EQ(fieldAt<uint16_t>(m, 33), w.flags);
        switch (w.kind) {
        case OM_SENDMOVE:
            ASSERT_EQ(m.size(), size_t(MultOrder::getKindLength(OM_SENDMOVE)));
            EXPECT_EQ(fieldAt<int32_t>(m, 35), 0); // build type
            EXPECT_EQ(fieldAt<int32_t>(m, 39), ORDER_MOVE);
            EXPECT_EQ(fieldAt<int32_t>(m, 43), w.unit);
            EXPECT_TRUE(samePlace(positionAt(m, 47), w.a));
            // Positions 2 and 3: zero for a battalion move, the spot again at a flag.
            EXPECT_TRUE(samePlace(positionAt(m, 59), w.allThree ? w.a : objpos()));
            EXPECT_TRUE(samePlace(positionAt(m, 71), w.allThree ? w.a : objpos()));
            EXPECT_EQ(fieldAt<int32_t>(m, 83), w.unit); // subject
            EXPECT_EQ(fieldAt<int32_t>(m, 87), w.mode);
            EXPECT_EQ(fieldAt<int32_t>(m, 91), w.moveKind);
            EXPECT_EQ(fieldAt<int32_t>(m, 95), 0); // leader
            EXPECT_EQ(fieldAt<int32_t>(m, 99), 0); // rotation
            break;
        case OM_SENDATTACK_NME:
            EXPECT_EQ(fieldAt<int32_t>(m, 39), ORDER_ATTACK_NME);
            EXPECT_EQ(fieldAt<int32_t>(m, 43), w.unit);
            EXPECT_TRUE(samePlace(positionAt(m, 47), w.a));
            EXPECT_TRUE(samePlace(positionAt(m, 59), w.a));
            EXPECT_EQ(fieldAt<int32_t>(m, 87), w.target);
            break;
        case OM_GRABFLAG:
            EXPECT_EQ(fieldAt<int32_t>(m, 35), ORDER_GRAB_FLAG);
            EXPECT_EQ(fieldAt<int32_t>(m, 39), w.unit);
            EXPECT_EQ(fieldAt<int32_t>(m, 43), w.target);
            break;
        default:
            ADD_FAILURE() << "kind " << w.kind;
        }
    }
}

class battalionOrders : public groundWorld {
  protected:
    void SetUp() override {
        groundWorld::SetUp();
        blue->setKind(2); // the computer player, with its managers
        blue->setBoltOns(new aiBoltOnManagerManager);
        gameClock.init();
        jxtest::takeSentOrders();
    }
    void TearDown() override {
        jxtest::takeSentOrders();
        flags.clear();
        groundWorld::TearDown();
    }
    unit* member(testBattalion& b, int type, objpos at) {
        unit* u = make(blue, type, at);
        b.addMemberOf(u);
        return u;
    }
    int handle(const commandObj* o) const { return o->handleRecord.handle; }
    terrFlag* flagAt(objpos at) {
        flags.push_back(std::make_unique<terrFlag>(at, neutral));
        return flags.back().get();
    }
    std::vector<std::unique_ptr<terrFlag>> flags;
};

// ---- Moving to a flag ----

TEST_F(battalionOrders, TheFirstMemberGoesToThePointAndTheOthersKeepTheirOffsets) {
    testBattalion b(blue, AP_ACTION_DEFEND, AP_CTYPE_FLAG);
    unit* first = member(b, kTank, objpos(20, 0, 20));
    unit* right = member(b, kTank, objpos(22, 0, 20));
    unit* ahead = member(b, kTank, objpos(20, 0, 22));
    unit* corner = member(b, kTank, objpos(22, 0, 22));
    setHeightAround(42, 42, 1.0f);
    const objpos p(40, 0, 40);
    sob::moveBattalionTo(&b, p, 3);
    expectMessages(jxtest::takeSentOrders(),
                   {{OM_SENDMOVE, handle(first), 0x20, p, 0, 0, 0},
                    {OM_SENDMOVE, handle(right), 0x20, objpos(42, 0, 40), 0, 1, 3},
                    {OM_SENDMOVE, handle(ahead), 0x20, objpos(40, 0, 42), 0, 1, 3},
                    {OM_SENDMOVE, handle(corner), 0x20, objpos(42, 1, 42), 0, 1, 3}});
    // The records keep the places; only the members after the first wait for their orders.
    EXPECT_TRUE(samePlace(b.firstMember->place, p));
    EXPECT_TRUE(samePlace(b.firstMember->next->place, objpos(42, 0, 40)));
    EXPECT_FALSE(first->orderPending);
    EXPECT_TRUE(right->orderPending && ahead->orderPending && corner->orderPending);
    // The shared formation is left reset, holding no record of the battalion.
    EXPECT_EQ(theFormation.member, nullptr);
    EXPECT_EQ(theFormation.grid[18][16], 0);
    EXPECT_EQ(theFormation.grid[16][16], 1);
}

TEST_F(battalionOrders, AGroupTakesFreeCellsOnlyAndAMemberWithoutAPlaceFollowsTheLastOne) {
    testBattalion b(blue, AP_ACTION_DEFEND, AP_CTYPE_FLAG);
    unit* first = member(b, kTank, objpos(20, 0, 20));
    // Where the first stands: the point's cell is taken, so the first free cell of the first
    // ring.
    unit* beside = member(b, kTank, objpos(20, 0, 20));
    // A ship on land has no place in nine rings: it follows the last place found.
    objectInfoTable[28]->setCanGoOn(2);
    unit* ship = member(b, 28, objpos(21, 0, 21));
    // Skipped: a building's record, a stale handle, a spare record without a unit.
    unit* tower = make(blue, kTower, objpos(25, 0, 25));
    b.addRecord(kTower, handle(tower), tower->position, false);
    b.addRecord(kTank, 4000, objpos(26, 0, 26), false);
    b.addRecord(kTank, 0, objpos(27, 0, 27), true);
    // The spare records continue the list.
    unit* late = make(blue, kTank, objpos(19, 0, 20));
    b.addRecord(kTank, handle(late), late->position, true);
    const objpos p(40, 0, 40);
    sob::moveBattalionTo(&b, p, 0);
    expectMessages(jxtest::takeSentOrders(),
                   {{OM_SENDMOVE, handle(first), 0x20, p, 0, 0, 0},
                    {OM_SENDMOVE, handle(beside), 0x20, objpos(39, 0, 39), 0, 1, 0},
                    {OM_SENDMOVE, handle(ship), 0x20, objpos(39, 0, 39), 0, 1, 0},
                    {OM_SENDMOVE, handle(late), 0x20, objpos(39, 0, 40), 0, 1, 0}});
    // The ship's record keeps its old place.
    EXPECT_TRUE(samePlace(b.firstMember->next->next->place, objpos(21, 0, 21)));
    EXPECT_FALSE(tower->orderPending);
}

TEST_F(battalionOrders, ABattalionOfOneMovesItsMemberToThePointWithoutStrictCells) {
    testBattalion b(blue, AP_ACTION_DEFEND, AP_CTYPE_FLAG);
    unit* only = member(b, kTank, objpos(20, 0, 20));
    // A live spare record standing where the member stands: with strict cells off it may take
    // the point's own cell.
    unit* spare = make(blue, kTank, objpos(20, 0, 20));
    b.addRecord(kTank, handle(spare), spare->position, true);
    const objpos p(40, 0, 40);
    sob::moveBattalionTo(&b, p, 0);
    expectMessages(jxtest::takeSentOrders(), {{OM_SENDMOVE, handle(only), 0x20, p, 0, 0, 0},
                                              {OM_SENDMOVE, handle(spare), 0x20, p, 0, 1, 0}});
    EXPECT_FALSE(theFormation.strict);
}

TEST_F(battalionOrders, WhatALocalCommandLeftInTheFormationChangesNothing) {
    auto run = [&](bool dirty) {
        testBattalion b(blue, AP_ACTION_DEFEND, AP_CTYPE_FLAG);
        member(b, kTank, objpos(20, 0, 20));
        member(b, kTank, objpos(20, 0, 20));
        member(b, kTank, objpos(23, 0, 21));
        member(b, kTank, objpos(17, 0, 18));
        // Region 1 everywhere the battalion goes, but for one cell of region 2.
        for (int x = 10; x < 60; ++x)
            for (int z = 10; z < 60; ++z)
                setRegion(x, z, 1);
        setRegion(39, 39, 2);
        if (dirty) {
            formation& f = theFormation;
            f.ringMode = true;
            f.ringCentre = objpos(5, 0, 5);
            f.outerSq = 1.0f;
            f.spread = 0.5f;
            f.destination = objpos(1, 0, 1);
            f.strict = false;
            f.ignoreGrid = true;
            f.targetHandle = 99;
            f.destRegion = f.targetRegion = f.unitRegion = 2;
            f.gridCentre = objpos(100, 0, 100);
            for (auto& row : f.grid)
                for (uint8_t& cell : row)
                    cell = 1;
        }
        sob::moveBattalionTo(&b, objpos(40, 0, 40), 0);
        std::vector<objpos> places;
        for (const sentOrder& m : jxtest::takeSentOrders())
            places.push_back(positionAt(m, 47));
        return places;
    };
    const std::vector<objpos> clean = run(false);
    const std::vector<objpos> dirty = run(true);
    ASSERT_EQ(clean.size(), 4u);
    ASSERT_EQ(dirty.size(), clean.size());
    for (size_t i = 0; i < clean.size(); ++i)
        EXPECT_TRUE(samePlace(clean[i], dirty[i])) << i;
    // The second member skipped (39, 39) of the other region.
    EXPECT_TRUE(samePlace(clean[1], objpos(39, 0, 40)));
}

// ---- Capturing a flag ----

TEST_F(battalionOrders, TheLeaderTakesTheFlagAfterAttackingItsTaker) {
    terrFlag* flag = flagAt(objpos(30.5f, 0, 30.5f));
    unit* leader = make(blue, 2, objpos(25, 0, 25));
    unit* taker = make(red, 3, objpos(31, 0, 29));
    struct Case {
        const char* what;
        int leaderHandle;
        int takerHandle;
        bool flagLive;
        std::vector<sent> want;
    };
    const objpos takerAt = taker->position;
    const Case cases[] = {
        {"nobody takes the flag",
         handle(leader),
         0,
         true,
         {{OM_GRABFLAG, handle(leader), 0x20, {}, handle(flag)}}},
        {"a taker: attacked first, then the flag, queued behind",
         handle(leader),
         handle(taker),
         true,
         {{OM_SENDATTACK_NME, handle(leader), 0x20, takerAt, handle(taker)},
          {OM_GRABFLAG, handle(leader), 0, {}, handle(flag)}}},
        {"a taker that is gone",
         handle(leader),
         3999,
         true,
         {{OM_GRABFLAG, handle(leader), 0x20, {}, handle(flag)}}},
        {"no leader", 0, handle(taker), true, {}},
        {"a leader that is gone", 3998, 0, true, {}},
        {"the flag is gone", handle(leader), 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testBattalion b(blue, AP_ACTION_CAPTURE, AP_CTYPE_FLAG);
        b.targetHandle = c.flagLive ? handle(flag) : 3997;
        b.leaderHandle = c.leaderHandle;
        flag->takerHandle = c.takerHandle;
        sob::performAiAction(&b);
        expectMessages(jxtest::takeSentOrders(), c.want);
    }
    // Carried out, the leader's queue holds the attack, then the grab.
    testBattalion b(blue, AP_ACTION_CAPTURE, AP_CTYPE_FLAG);
    b.targetHandle = handle(flag);
    b.leaderHandle = handle(leader);
    flag->takerHandle = handle(taker);
    sob::performAiAction(&b);
    theJx.orders.processFrame();
    ASSERT_NE(leader->orders.head, nullptr);
    EXPECT_EQ(leader->orders.head->packet.type, ORDER_ATTACK_NME);
    ASSERT_NE(leader->orders.head->next, nullptr);
    EXPECT_EQ(leader->orders.head->next->packet.type, ORDER_GRAB_FLAG);
    leader->orders.clear();
}

TEST_F(battalionOrders, MembersGatherAroundTheFlagOrAttackItsTakerAndEngineersGoForABuilding) {
    // A type that can hit a command centre and one that cannot.
    int armedType = 0, unarmedType = 0;
    for (int t = 1; t <= 31; ++t) {
        if (t == 8)
            continue;
        if (!armedType && selectWeaponIndex(t, 36) != -1)
            armedType = t;
        if (!unarmedType && selectWeaponIndex(t, 36) == -1)
            unarmedType = t;
    }
    ASSERT_TRUE(armedType && unarmedType);
    terrFlag* flag = flagAt(objpos(30.5f, 0, 30.5f));
    unit* taker = make(red, 3, objpos(31, 0, 29));
    unit* factory = make(red, 33, objpos(35, 0, 35));
    aiReconManager* recon = jxtest::giveRecon(blue);
    jxtest::plantSighting(recon, 33, handle(factory), factory->position, 1);

    struct Case {
        const char* what;
        int type;
        bool taken, spotFound, sighting;
        int kind; // the order the member gets; -1 none
    } cases[] = {
        {"an armed member, nobody taking the flag: to a free spot", armedType, false, true, true,
         OM_SENDMOVE},
        {"an armed member against the taker", armedType, true, true, true, OM_SENDATTACK_NME},
        {"a member that cannot hit a command centre", unarmedType, true, true, true, OM_SENDMOVE},
        {"no free spot, no order", armedType, true, false, true, -1},
        {"an engineer goes for the building", 8, true, false, true, OM_SENDATTACK_NME},
        {"an engineer without one gathers like the others", 8, false, true, false, OM_SENDMOVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testBattalion b(blue, AP_ACTION_CAPTURE, AP_CTYPE_FLAG);
        b.targetHandle = handle(flag);
        unit* u = member(b, c.type, objpos(20, 0, 20));
        flag->takerHandle = c.taken ? handle(taker) : 0;
        cells.assign(cells.size(), c.spotFound ? attributeMap::kLand
                                               : attributeMap::kLand | attributeMap::kBlocked);
        if (!c.sighting)
            jxtest::clearSightings(recon);
        // The free spot within 5 of the flag, from the draw the order will make.
        const int seed = gameRandom.getSeed();
        objpos spot = flag->position;
        EXPECT_EQ(findFreeSpaceAround(u, spot, nullptr, 5.0f, true, 1.0f, true, nullptr),
                  c.spotFound);
        gameRandom.setSeed(seed);
        sob::performAiAction(&b);
        std::vector<sent> want;
        if (c.kind == OM_SENDMOVE)
            want.push_back({OM_SENDMOVE, handle(u), 0x20, spot, 0, 1, 0, true});
        else if (c.kind == OM_SENDATTACK_NME && c.type == 8)
            want.push_back(
                {OM_SENDATTACK_NME, handle(u), 0x20, factory->position, handle(factory)});
        else if (c.kind == OM_SENDATTACK_NME)
            want.push_back({OM_SENDATTACK_NME, handle(u), 0x20, taker->position, handle(taker)});
        expectMessages(jxtest::takeSentOrders(), want);
        jxtest::clearSightings(recon);
        jxtest::plantSighting(recon, 33, handle(factory), factory->position, 1);
    }
}

TEST_F(battalionOrders, TheEngineersBuildingIsTheFirstReplacedByOneTheOwnerLacksOrOfHigherTech) {
    struct building {
        int type;
        int owned; // of the type by the battalion's owner
        int tech;
        bool live = true;
    };
    struct Case {
        const char* what;
        std::vector<building> sightings;
        int chosen; // index into sightings; -1 none
    } cases[] = {
        {"the first, when the later is owned and not of higher tech", {{33, 1, 2}, {34, 1, 2}}, 0},
        {"a later one of higher tech", {{33, 1, 1}, {34, 1, 3}}, 1},
        {"a later one the owner has none of", {{34, 1, 3}, {35, 0, 1}}, 1},
        {"the first one the owner lacks is replaced only on those terms",
         {{35, 0, 3}, {47, 2, 1}},
         0},
        {"other types and gone buildings do not count",
         {{36, 0, 5}, {48, 1, 4, false}, {49, 1, 1}},
         2},
        {"nothing valuable", {{36, 0, 5}, {40, 0, 5}}, -1},
    };
    terrFlag* flag = flagAt(objpos(30.5f, 0, 30.5f));
    aiReconManager* recon = jxtest::giveRecon(blue);
    // Nowhere free: an engineer without a building to go for gets no order.
    cells.assign(cells.size(), attributeMap::kLand | attributeMap::kBlocked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unit*> made;
        jxtest::clearSightings(recon);
        for (const building& s : c.sightings) {
            unit* o = make(red, s.type, objpos(35, 0, float(35 + made.size())));
            made.push_back(o);
            blue->setTypeCount(s.type, uint16_t(s.owned));
            objectInfoTable[s.type]->setTechLevel(uint8_t(s.tech));
            jxtest::plantSighting(recon, s.type, s.live ? handle(o) : 3990, o->position, 1);
        }
        testBattalion b(blue, AP_ACTION_CAPTURE, AP_CTYPE_FLAG);
        b.targetHandle = handle(flag);
        unit* engineer = member(b, 8, objpos(20, 0, 20));
        sob::performAiAction(&b);
        if (c.chosen < 0) {
            expectMessages(jxtest::takeSentOrders(), {});
        } else {
            unit* target = made[size_t(c.chosen)];
            expectMessages(jxtest::takeSentOrders(), {{OM_SENDATTACK_NME, handle(engineer), 0x20,
                                                       target->position, handle(target)}});
        }
        for (const building& s : c.sightings)
            blue->setTypeCount(s.type, 0);
    }
}

TEST_F(battalionOrders, TheReconRadiusFollowsTheAttackStance) {
    terrFlag* flag = flagAt(objpos(30.5f, 0, 12.5f));
    // A factory of the enemy's sighted just inside or just outside the stance's radius; an
    // engineer goes for it only inside. Nowhere else is free.
    cells.assign(cells.size(), attributeMap::kLand | attributeMap::kBlocked);
    struct Case {
        int stance;
        float distance;
        bool reached;
    } cases[] = {
        {3, 9.5f, true},  {3, 10.5f, false}, {1, 19.5f, true}, {1, 20.5f, false},
        {2, 14.5f, true}, {2, 15.5f, false}, {0, 14.5f, true}, {0, 15.5f, false},
    };
    unit* factory = make(red, 33, objpos(30.5f, 0, 12.5f));
    for (bool withRecon : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "stance " << c.stance << " at " << c.distance
                                            << (withRecon ? "" : " without a recon manager"));
            factory->position = objpos(30.5f + c.distance, 0, 12.5f);
            if (withRecon) {
                aiReconManager* recon = jxtest::giveRecon(blue);
                jxtest::clearSightings(recon);
                jxtest::plantSighting(recon, 33, handle(factory), factory->position, 1);
            } else {
                blue->getBoltOns()->removeBoltOn(aiBoltOnManager::kRecon);
            }
            blue->aiAttackStance = c.stance;
            testBattalion b(blue, AP_ACTION_CAPTURE, AP_CTYPE_FLAG);
            b.targetHandle = handle(flag);
            unit* engineer = member(b, 8, objpos(20, 0, 20));
            sob::performAiAction(&b);
            if (withRecon && c.reached)
                expectMessages(jxtest::takeSentOrders(),
                               {{OM_SENDATTACK_NME, handle(engineer), 0x20, factory->position,
                                 handle(factory)}});
            else
                expectMessages(jxtest::takeSentOrders(), {});
        }
    }
}

TEST_F(battalionOrders, TheSkirmishManagerHearsOfTheCaptureAfterTheOpening) {
    terrFlag* flag = flagAt(objpos(30.5f, 0, 12.5f));
    unit* leader = make(blue, 2, objpos(25, 0, 25));
    struct Case {
        int64_t now;
        bool leader, manager, told;
    } cases[] = {
        {120001, true, true, true},   {120000, true, true, false}, {500000, false, true, false},
        {500000, true, false, false}, {0, true, true, false},
    };
    for (const Case& c : cases) {
        jxtest::setGameClock(c.now, 66);
        blue->getBoltOns()->removeBoltOn(aiBoltOnManager::kSkirmish);
        aiSkirmishManager* skirmish =
            c.manager ? static_cast<aiSkirmishManager*>(
                            blue->getBoltOns()->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0))
                      : nullptr;
        testBattalion b(blue, AP_ACTION_CAPTURE, AP_CTYPE_FLAG);
        b.targetHandle = handle(flag);
        b.leaderHandle = c.leader ? handle(leader) : 0;
        sob::performAiAction(&b);
        if (skirmish) {
            EXPECT_EQ(skirmish->alertHandled, !c.told) << c.now;
            EXPECT_EQ(skirmish->alertLevel, c.told ? 3 : 5) << c.now;
            if (c.told) {
                EXPECT_EQ(skirmish->alertPosition.x, 30.5f);
                EXPECT_EQ(skirmish->alertPosition.z, 12.5f);
            }
        }
        jxtest::takeSentOrders();
    }
}

// ---- Network games ----

TEST_F(battalionOrders, OnlyTheHostSendsTheComputerPlayersOrders) {
    jxtest::loopbackNetwork loopback;
    netCSystem other;
    auto orderBoth = [&] {
        testBattalion move(blue, AP_ACTION_DEFEND, AP_CTYPE_FLAG);
        member(move, kTank, objpos(20, 0, 20));
        member(move, kTank, objpos(22, 0, 20));
        sob::moveBattalionTo(&move, objpos(40, 0, 40), 0);
        testBattalion capture(blue, AP_ACTION_CAPTURE, AP_CTYPE_FLAG);
        capture.targetHandle = handle(flagAt(objpos(30.5f, 0, 30.5f)));
        capture.leaderHandle = handle(member(capture, 2, objpos(25, 0, 25)));
        member(capture, kTank, objpos(26, 0, 25));
        sob::performAiAction(&capture);
        return jxtest::takeSentOrders().size();
    };
    // The host sends them (and keeps a copy in its own queue).
    ASSERT_TRUE(jxtest::hostLoopbackSession(networkSystem(), "battalions"));
    ASSERT_TRUE(networkSystem().amIHost());
    EXPECT_EQ(orderBoth(), 4u);
    networkSystem().destroy();
    // A machine that joined sends none of them.
    ASSERT_TRUE(jxtest::hostLoopbackSession(other, "battalions"));
    ASSERT_TRUE(jxtest::joinLoopbackSession(networkSystem(), "Client"));
    ASSERT_FALSE(networkSystem().amIHost());
    EXPECT_EQ(orderBoth(), 0u);
    other.destroy();
    networkSystem().destroy();
}

} // namespace
