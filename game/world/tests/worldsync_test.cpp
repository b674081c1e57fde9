// The world-state consistency check: the checksum against zlib's CRC-32 of the same bytes, the
// local report every 16 frames (one draw, one send per frame number), and the comparison of
// injected reports as a table.
#include "gui/lobbysettings.h"
#include "neterror.h"
#include "netplayer.h"
#include "netsystem.h"
#include "oxnode.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/patrol.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/handles.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/sentorders.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/worldsync.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class placedObject : public commandObj {
  public:
    placedObject(int t, float x, float y, float z) : commandObj(nullptr, t) {
        position = objpos(x, y, z);
    }
    int executeOrder() override { return 0; }
};

// The floats' bytes, then the integers' (little-endian).
uint32_t zlibCrc(const std::vector<float>& values, const std::vector<int32_t>& integers = {}) {
    std::vector<unsigned char> bytes;
    auto add = [&](uint32_t bits) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(bits >> (8 * i)));
    };
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    for (int32_t n : integers)
        add(uint32_t(n));
    return uint32_t(crc32(0L, bytes.data(), uInt(bytes.size())));
}

class worldSync : public ::testing::Test {
  protected:
    void SetUp() override {
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1); // 66 ms steps, also in a network game
        gameClock.init();
        resetSyncReports();
        lobbyGameType = 0;
        lobbyTimeLimit = 600000;
        jxtest::clearJournal();
    }
    void TearDown() override { networkSystem().getPlayerList().clear(); }

    static void toFrame(int32_t frame) {
        while (gameClock.getFrameCount() < frame)
            gameClock.update(false);
        ASSERT_EQ(gameClock.getFrameCount(), frame);
    }
    // Players of the table in the slots (each numbered as its slot), and network players with
    // the numbers.
    static void players(const std::vector<int>& slots, const std::vector<int>& netNumbers) {
        for (int s : slots)
            cJxGamePlayers::setPlayer(new player(s, nullptr, s), s);
        netCPlayerList& list = networkSystem().getPlayerList();
        uint32_t id = 100;
        for (int n : netNumbers) {
            list.addPlayer(id, nullptr);
            list.findPlayer(id++)->setNumber(int8_t(n));
        }
    }

    // The game was made a timed game with no time left (it ends at once with results).
    static bool endedOutOfSync() { return lobbyGameType == 3 && lobbyTimeLimit == 0; }

    std::vector<std::unique_ptr<placedObject>> objects;
};

TEST_F(worldSync, TheChecksumIsTheCrc32OfThePositionsInHandleOrder) {
    EXPECT_EQ(computeWorldCrc(), 0u) << "no command objects: the CRC of no bytes";
    struct Placed {
        int type;
        float x, y, z;
        int32_t handle;
    } placed[] = {
        {12, 1.5f, -2.0f, 1e6f, 21},  {40, 0.0f, -0.0f, 3.25f, 12}, // given first
        {77, 9.0f, 9.0f, 9.0f, 30},   {76, -7.5f, 0.125f, 2.0f, 39},  {138, 4.0f, 4.0f, 4.0f, 48},
        {70, 1e-30f, 5.0f, 6.0f, 57}, {1, 123.456f, 7.0f, -8.0f, 66},
    };
    for (const Placed& p : placed) {
        objects.push_back(std::make_unique<placedObject>(p.type, p.x, p.y, p.z));
        ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), p.handle));
    }
    // Types 1..70 and 76 count, in the order the handles were given.
    EXPECT_EQ(computeWorldCrc(), zlibCrc({1.5f, -2.0f, 1e6f, 0.0f, -0.0f, 3.25f, -7.5f, 0.125f,
                                          2.0f, 1e-30f, 5.0f, 6.0f, 123.456f, 7.0f, -8.0f}));
    // A moved object changes it; -0 and 0 are different bytes.
    objects[1]->position.y = 0.0f;
    EXPECT_EQ(computeWorldCrc(), zlibCrc({1.5f, -2.0f, 1e6f, 0.0f, 0.0f, 3.25f, -7.5f, 0.125f, 2.0f,
                                          1e-30f, 5.0f, 6.0f, 123.456f, 7.0f, -8.0f}));
    objects.clear();
    EXPECT_EQ(computeWorldCrc(), 0u);
}

// Every edge of the summed types, for an object that is only placed and for one on a patrol
// (which the checksum takes another way): out of range below, at either end of 1..70, around 76,
// around the last small type and far out either side.
TEST_F(worldSync, OnlyTheSummedTypesCountAtEveryEdgeOfTheirRange) {
    patrolPath path("a", nullptr, 0, 0, 0);
    patrolPath::allPaths = {&path};
    const struct {
        int type;
        bool summed;
    } cases[] = {
        {INT32_MIN, false}, {-1, false},        {0, false},   {1, true},    {2, true},
        {69, true},         {70, true},         {71, false},  {75, false},  {76, true},
        {77, false},        {126, false},       {127, false}, {128, false}, {255, false},
        {256 + 1, false},   {INT32_MAX, false},
    };
    for (const auto& c : cases) {
        objects.push_back(std::make_unique<placedObject>(c.type, 2.5f, -1.0f, 8.0f));
        ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), 21));
        EXPECT_EQ(computeWorldCrc(), c.summed ? zlibCrc({2.5f, -1.0f, 8.0f}) : 0u) << c.type;
        objects.back()->joinPatrolPath(&path, 0);
        objects.back()->patrolLink->index = 5;
        EXPECT_EQ(computeWorldCrc(), c.summed ? zlibCrc({2.5f, -1.0f, 8.0f}, {1, 5}) : 0u)
            << c.type << " on a patrol";
        objects.back()->leavePatrolPath();
        objects.clear();
    }
    patrolPath::allPaths.clear();
}

// Hundreds of objects, some on patrols: their words reach the checksum in batches, which must
// not show; nor must the handles given back among them, nor one given after them.
TEST_F(worldSync, ACrowdIsSummedAsOneRunOfBytes) {
    patrolPath path("a", nullptr, 0, 0, 0);
    patrolPath::allPaths = {&path};
    std::vector<std::vector<int32_t>> wordsOf;
    const auto add = [&](int i, int32_t handle) {
        const float x = float(i) * 0.37f, y = float(i % 7), z = -float(i) * 1.5f;
        objects.push_back(std::make_unique<placedObject>(1 + i % 70, x, y, z));
        ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), handle));
        std::vector<int32_t>& words = wordsOf.emplace_back();
        for (float v : {x, y, z}) {
            int32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            words.push_back(bits);
        }
        if (i % 7 == 3) {
            objects.back()->joinPatrolPath(&path, 0);
            objects.back()->patrolLink->index = i;
            words.insert(words.end(), {1, i});
        }
    };
    const auto expected = [&] {
        std::vector<int32_t> all;
        for (const auto& words : wordsOf)
            all.insert(all.end(), words.begin(), words.end());
        return zlibCrc({}, all);
    };
    for (int i = 0; i < 600; ++i)
        add(i, i + 1);
    EXPECT_EQ(computeWorldCrc(), expected());
    for (int i = 598; i >= 0; i -= 3) {
        if (objects[size_t(i)]->patrolLink)
            objects[size_t(i)]->leavePatrolPath();
        objects.erase(objects.begin() + i);
        wordsOf.erase(wordsOf.begin() + i);
    }
    add(1000, 2000);
    EXPECT_EQ(computeWorldCrc(), expected());
    for (auto& o : objects)
        if (o->patrolLink)
            o->leavePatrolPath();
    patrolPath::allPaths.clear();
    objects.clear();
}

// The order is the chain's also when other hands wrote it (as a load does); an entry without an
// object ends the sum there.
TEST_F(worldSync, TheChainAsWrittenGivesTheOrderAndAnEntryWithoutAnObjectEndsIt) {
    for (int i = 0; i < 3; ++i) {
        objects.push_back(std::make_unique<placedObject>(10 + i, float(i), 1.0f, 2.0f));
        ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), 21 + 9 * i));
    }
    EXPECT_EQ(computeWorldCrc(), zlibCrc({0.0f, 1.0f, 2.0f, 1.0f, 1.0f, 2.0f, 2.0f, 1.0f, 2.0f}));
    // 30 first, then 21 and 39.
    obj_index_list_struct* table = obj_index_list::table;
    obj_index_list::liveHead = 30;
    table[30].previous = 0;
    table[30].next = 21;
    table[21].previous = 30;
    table[21].next = 39;
    table[39].previous = 21;
    EXPECT_EQ(computeWorldCrc(), zlibCrc({1.0f, 1.0f, 2.0f, 0.0f, 1.0f, 2.0f, 2.0f, 1.0f, 2.0f}));
    table[21].object = nullptr;
    EXPECT_EQ(computeWorldCrc(), zlibCrc({1.0f, 1.0f, 2.0f}));
    table[21].object = objects[0].get();
    objects.clear();
}

// An object with a node sums the node's place, not the one it had kept, and keeps it from then
// on; with a patrol as well the link's words follow; of a type that is not summed it adds nothing
// either way. After two objects without one, which the checksum copies another way.
TEST_F(worldSync, AnObjectWithANodeSumsTheNodesPlace) {
    patrolPath path("a", nullptr, 0, 0, 0);
    patrolPath::allPaths = {&path};
    const struct {
        int type;
        bool patrol;
        bool summed;
    } cases[] = {
        {12, false, true},  {12, true, true},   {76, false, true},
        {71, false, false}, {138, true, false},
    };
    for (const auto& c : cases) {
        objects.push_back(std::make_unique<placedObject>(30, 1.0f, 2.0f, 3.0f));
        ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), 21));
        objects.push_back(std::make_unique<placedObject>(40, 7.0f, 8.0f, 9.0f));
        ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), 30));
        objects.push_back(std::make_unique<placedObject>(c.type, -4.0f, -5.0f, -6.0f));
        placedObject& placed = *objects.back();
        ASSERT_TRUE(jxtest::fileUnderHandle(placed, 39));
        std::unique_ptr<oxCNode> body(oxCNode::createNode(OX_NODE_TYPE_GROUP));
        ASSERT_TRUE(body);
        body->setTranslation(oxCVector3d(10.5f, 20.25f, -30.0f), OX_TRANSFORM_SET);
        placed.setNode(body.get());
        if (c.patrol) {
            placed.joinPatrolPath(&path, 0);
            placed.patrolLink->index = 2;
        }
        std::vector<float> floats{1.0f, 2.0f, 3.0f, 7.0f, 8.0f, 9.0f};
        std::vector<int32_t> integers;
        if (c.summed) {
            floats.insert(floats.end(), {10.5f, 20.25f, -30.0f});
            if (c.patrol)
                integers = {1, 2};
        }
        EXPECT_EQ(computeWorldCrc(), zlibCrc(floats, integers)) << c.type << " " << c.patrol;
        if (c.summed)
            EXPECT_EQ(placed.position.x, 10.5f) << c.type << " keeps the node's place";
        placed.leavePatrolPath();
        placed.setNode(nullptr);
        objects.clear();
    }
    patrolPath::allPaths.clear();
}

TEST_F(worldSync, AUnitOnAPatrolAddsThePathsPlaceAndItsWaypoint) {
    objects.push_back(std::make_unique<placedObject>(12, 1.5f, 2.0f, 3.0f));
    ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), 21));
    const uint32_t alone = computeWorldCrc();
    EXPECT_EQ(alone, zlibCrc({1.5f, 2.0f, 3.0f}));
    patrolPath first("a", nullptr, 0, 0, 0), second("b", nullptr, 0, 0, 0);
    patrolPath::allPaths = {&first, &second};
    objects.back()->joinPatrolPath(&second, 0);
    objects.back()->patrolLink->index = 3;
    EXPECT_EQ(computeWorldCrc(), zlibCrc({1.5f, 2.0f, 3.0f}, {2, 3}));
    objects.back()->patrolLink->index = 4;
    EXPECT_EQ(computeWorldCrc(), zlibCrc({1.5f, 2.0f, 3.0f}, {2, 4}));
    // Off the patrol (as a transfer leaves it): the positions alone again.
    objects.back()->leavePatrolPath();
    EXPECT_EQ(computeWorldCrc(), alone);
    patrolPath::allPaths.clear();
    objects.clear();
}

TEST_F(worldSync, ASinglePlayerGameNeverDrawsOrReports) {
    players({1, 2}, {1, 2});
    cJxGamePlayers::setLocalPlayer(1);
    networkGame = false;
    toFrame(16);
    checkGameSync();
    EXPECT_EQ(gameRandom.getSeed(), 12345);
    EXPECT_TRUE(jxtest::takeSentOrders().empty());
    // Not even a mismatch ends it.
    storeSyncReport(1, 5, 1.0f, 2);
    storeSyncReport(2, 6, 1.0f, 2);
    toFrame(24);
    checkGameSync();
    EXPECT_FALSE(endedOutOfSync());
}

TEST_F(worldSync, EverySixteenFramesOneDrawAndOneReport) {
    players({1, 2}, {1, 2});
    cJxGamePlayers::setLocalPlayer(1);
    networkGame = true;
    objects.push_back(std::make_unique<placedObject>(12, 1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), 12));
    oxCRandom expected;
    expected.setSeed(12345);
    for (int32_t frame = 15; frame <= 33; ++frame) {
        toFrame(frame);
        // The game tick may run a frame number twice while it waits for the other machines.
        checkGameSync();
        checkGameSync();
        if (frame % 16 == 0) {
            const float draw = expected.get(1000.0f);
            const std::vector<jxtest::sentOrder> sent = jxtest::takeSentOrders();
            ASSERT_EQ(sent.size(), 1u) << frame;
            EXPECT_EQ(sent[0][32], OM_SEND_MY_UN_TOTAL);
            EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 33), 1);
            EXPECT_EQ(jxtest::fieldAt<float>(sent[0], 37), draw);
            EXPECT_EQ(jxtest::fieldAt<uint32_t>(sent[0], 41), zlibCrc({1.0f, 2.0f, 3.0f}));
        }
        EXPECT_EQ(gameRandom.getSeed(), expected.getSeed()) << frame;
    }
    // A local player who left, or none: the draw goes on, nothing is sent.
    cJxGamePlayers::getPlayer(1)->setResigned(true);
    toFrame(48);
    checkGameSync();
    cJxGamePlayers::setLocalPlayer(0);
    toFrame(64);
    checkGameSync();
    expected.get(1000.0f);
    expected.get(1000.0f);
    EXPECT_EQ(gameRandom.getSeed(), expected.getSeed());
    EXPECT_TRUE(jxtest::takeSentOrders().empty());
}

TEST_F(worldSync, InjectedReportsAreComparedEightFramesLater) {
    // Two machines with the same world, one of them with an extra draw of the generator.
    oxCRandom first, second;
    second.get(1000.0f);
    const float same = first.get(1000.0f);
    const float extra = second.get(1000.0f);
    ASSERT_NE(same, extra);
    struct Report {
        int slot;
        int32_t handles;
        float draw;
        uint32_t crc;
    };
    struct Case {
        const char* what;
        std::vector<int> tableSlots;
        std::vector<int> netNumbers;
        std::vector<int> left;
        std::vector<Report> reports;
        bool ends;
    } cases[] = {
        {"equal", {1, 2}, {1, 2}, {}, {{1, 40, same, 7}, {2, 40, same, 7}}, false},
        {"an extra draw", {1, 2}, {1, 2}, {}, {{1, 40, same, 7}, {2, 40, extra, 7}}, true},
        {"checksums", {1, 2}, {1, 2}, {}, {{1, 40, same, 7}, {2, 40, same, 8}}, true},
        {"handle counts", {1, 2}, {1, 2}, {}, {{1, 40, same, 7}, {2, 41, same, 7}}, true},
        {"three, one apart",
         {1, 2, 3},
         {1, 2, 3},
         {},
         {{1, 40, same, 7}, {2, 40, same, 7}, {3, 40, same, 9}},
         true},
        {"no network player 2", {1, 2}, {1}, {}, {{1, 40, same, 7}, {2, 41, extra, 8}}, false},
        {"no table player 2", {1}, {1, 2}, {}, {{1, 40, same, 7}, {2, 41, extra, 8}}, false},
        {"player 2 left", {1, 2}, {1, 2}, {2}, {{1, 40, same, 7}, {2, 41, extra, 8}}, false},
        {"slot 0 is never compared",
         {0, 1},
         {0, 1},
         {},
         {{0, 1, 0.0f, 0}, {1, 40, same, 7}},
         false},
        {"one report", {1, 2}, {1, 2}, {}, {{2, 40, same, 7}}, false},
        {"none", {1, 2}, {1, 2}, {}, {}, false},
    };
    networkGame = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jxtest::clearPlayersTable();
        networkSystem().getPlayerList().clear();
        SetUp();
        players(c.tableSlots, c.netNumbers);
        for (int s : c.left)
            cJxGamePlayers::getPlayer(s)->setResigned(true);
        for (const Report& r : c.reports)
            storeSyncReport(r.slot, r.handles, r.draw, r.crc);
        toFrame(8);
        checkGameSync();
        checkGameSync();
        EXPECT_EQ(endedOutOfSync(), c.ends);
        // Slots without two participants are blanked.
        for (int slot = 0; slot < 9; ++slot) {
            bool compared = false;
            for (int s : c.tableSlots)
                for (int n : c.netNumbers)
                    compared |= s == slot && n == slot && slot != 0;
            for (int s : c.left)
                compared &= s != slot;
            if (!compared)
                EXPECT_EQ(obj_index_list::syncReports[slot].handleCount, -1) << slot;
        }
    }
}

TEST_F(worldSync, ReportsOutsideTheNineSlotsAreIgnored) {
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_EQ(obj_index_list::syncReports[slot].handleCount, -1);
    storeSyncReport(4, 12, 0.5f, 99);
    storeSyncReport(9, 13, 0.5f, 98);
    storeSyncReport(-1, 14, 0.5f, 97);
    for (int slot = 0; slot < 9; ++slot) {
        const syncReport& r = obj_index_list::syncReports[slot];
        EXPECT_EQ(r.handleCount, slot == 4 ? 12 : -1) << slot;
        EXPECT_EQ(r.worldCrc, slot == 4 ? 99u : 0u) << slot;
    }
    resetSyncReports();
    EXPECT_EQ(obj_index_list::syncReports[4].handleCount, -1);
    EXPECT_EQ(obj_index_list::syncReports[4].randomDraw, 0.0f);
    EXPECT_EQ(obj_index_list::syncReports[4].worldCrc, 0u);
}

} // namespace
