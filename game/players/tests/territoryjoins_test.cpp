// Joined territories, neighbours and borders; the iterators, the object search over joined parts
// and the census on the fixed-step game clock.
#include "players/territory.h"

#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/playertable.h"
#include "world/building.h"
#include "world/objectmap.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "neterror.h"

namespace {

// A command object of any type for the tests, standing where it is put.
class testObject : public building {
  public:
    // The object map files an object by its position, so the position is set before move is
    // called. Tests that shift an object later must keep the same order.
    testObject(player* owner, int type, const objpos& at) : building(type, at, owner) {
        position = at;
        if (theObjectMap)
            theObjectMap->move(this);
        // A null owner is allowed: the object then stands in the map but enters no player's store.
        if (owner)
            owner->storeObject(this);
    }
    int executeOrder() override { return 0; }
};

// Common ground for the joined-territory tests: three players, an object map and a fresh 25-entry
// grid for each test. The objects vector owns what place makes, and TearDown deletes it.
class joinedTerritories : public ::testing::Test {
  protected:
    void SetUp() override {
        neutral = jxtest::playingPlayerAt(0, 0);
        human = jxtest::playingPlayerAt(1, 1);
        computer = jxtest::playingPlayerAt(2, 2);
        // The map must exist before place is used, because the testObject constructor skips the
        // filing when there is no map.
        theObjectMap = new ObjectMap(16, 512.0f);
        // 5 x 5 over 500 x 400: entry 5 i + j is column i, row j, 100 x 80.
        territory::layoutGrid(oxCBox2d(0, 0, 500, 400), 5, 5);
    }
    void TearDown() override {
        resetTerritories();
        for (testObject* o : objects)
            delete o;
        delete theObjectMap;
        // The pointer is cleared because the testObject constructor tests it, and a stale value
        // would send later objects into a deleted map.
        theObjectMap = nullptr;
    }
    // The list is taken by value so that the end mark -1 can be added without touching the
    // caller's. The order matters: the first index named keeps its flag and the others come under
    // it.
    static void join(std::vector<int32_t> list) {
        list.push_back(-1);
        territory::joinTerritories(list.data());
    }
    // Copies the five bytes so that they compare as a whole. Byte 0 is the spare one and bytes 1
    // to 4 are the edges, 1 the low-z edge and 3 the high-z edge. That is not the numbering of
    // sideOf, where the high-z side is 1.
    static std::vector<int> borders(int index) {
        return std::vector<int>(territories[index]->borderFlags,
                                territories[index]->borderFlags + 5);
    }
    testObject* place(player* owner, int type, float x, float z) {
        objects.push_back(new testObject(owner, type, objpos(x, 0, z)));
        return objects.back();
    }
    player* neutral = nullptr;
    player* human = nullptr;
    player* computer = nullptr;
    std::vector<testObject*> objects;
};

TEST_F(joinedTerritories, JoiningTwoEntriesHidesTheSecondFlagCountsOnceAndDropsTheBorder) {
    // The owner is set before the join, so the counts below show that the joined part comes to the
    // human through 3's flag.
    territories[3]->setOwner(human, false);
    terrFlag* home4 = territories[4]->homeFlag;
    join({3, 4});
    EXPECT_EQ(territories[4]->currentFlag, territories[3]->homeFlag);
    // A flag's share count is the number of territories under it, its own included: 3 and 4 give
    // 2, and the flag that 4 left drops to 0.
    EXPECT_EQ(territories[3]->homeFlag->shareCount, 2);
    EXPECT_EQ(home4->shareCount, 0);
    EXPECT_NE(home4->flags & game_object::kKilledFlag, 0u);
    // The total counts groups, not table entries: 25 entries less one hidden part is 24, while
    // territories still holds 25. The player's counts split the same way, one main entry and one
    // joined part.
    EXPECT_EQ(numTerritories, 24);
    EXPECT_EQ(numJoinedTerritories, 1);
    EXPECT_EQ(human->getTerritoryCount(), 1);
    EXPECT_EQ(human->getJoinedCount(), 1);
    // 4 lies north of 3: 3's high-z edge and 4's low-z edge have no border.
    EXPECT_EQ(borders(3), (std::vector<int>{0, 1, 1, 0, 1}));
    EXPECT_EQ(borders(4), (std::vector<int>{0, 0, 1, 1, 1}));
    // A capture of 3's flag takes both.
    territories[3]->changeOwner(computer, 9, false);
    // Only 3 was given the new owner; 4 answers with it because both read the same flag.
    EXPECT_EQ(territories[4]->getOwner(), computer);
    EXPECT_EQ(computer->getTerritoryCount(), 1);
    EXPECT_EQ(computer->getJoinedCount(), 1);
    EXPECT_EQ(human->getTerritoryCount(), 0);
    EXPECT_EQ(human->getJoinedCount(), 0);
    // Attaching a joined part once more changes nothing.
    territories[4]->attachToFlag(territories[9]->currentFlag);
    // A part that already hangs on another's flag has to be detached before it can go elsewhere.
    // The refused call leaves both the part and 9's flag as they were.
    EXPECT_EQ(territories[4]->currentFlag, territories[3]->homeFlag);
    EXPECT_EQ(territories[9]->currentFlag->shareCount, 1);
    EXPECT_EQ(numJoinedTerritories, 1);
}

TEST_F(joinedTerritories, ListingOnePartOfAGroupBringsTheWholeGroupUnderTheFirstMembersFlag) {
    join({0, 1});
    // Only 2 and 1 are named here, but 1 already shares 0's flag, so 0 has to move too or it would
    // be left under a flag its group has given up. Naming 2 first makes its flag the one that
    // stays.
    join({2, 1});
    terrFlag* flag = territories[2]->homeFlag;
    for (int i : {0, 1, 2})
        EXPECT_EQ(territories[i]->currentFlag, flag) << i;
    EXPECT_EQ(flag->shareCount, 3);
    EXPECT_EQ(territories[0]->homeFlag->shareCount, 0);
    // Two of the 25 flags are now hidden, which gives 23 groups and 2 joined parts.
    EXPECT_EQ(numTerritories, 23);
    EXPECT_EQ(numJoinedTerritories, 2);
    std::vector<int32_t> group;
    // Mode 0 works from any member of this group and lists it in ascending index order, closed by
    // -1. Mode 1 puts the main entry first, hence 2, 0, 1 below.
    ASSERT_TRUE(territory::listGroup(0, group, 0));
    EXPECT_EQ(group, (std::vector<int32_t>{0, 1, 2, -1}));
    // Mode 1 only from the entry whose home flag holds the group.
    EXPECT_FALSE(territory::listGroup(0, group, 1));
    ASSERT_TRUE(territory::listGroup(2, group, 1));
    EXPECT_EQ(group, (std::vector<int32_t>{2, 0, 1, -1}));
    // Split: each part has its own flag, its owner and all four borders again.
    territories[2]->setOwner(human, false);
    // The split is asked for through 1, a part without its own flag, and still frees the whole
    // group. Only 2 was given an owner, so the human ownership checked below has been carried over
    // from the shared flag to the home flags.
    territory::splitGroup(1);
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(territories[i]->currentFlag, territories[i]->homeFlag) << i;
        EXPECT_EQ(territories[i]->getOwner(), human) << i;
        EXPECT_EQ(borders(i), (std::vector<int>{0, 1, 1, 1, 1})) << i;
        // The hidden flags were marked as killed, not destroyed, so a split can bring them back by
        // clearing the mark.
        EXPECT_EQ(territories[i]->homeFlag->flags & game_object::kKilledFlag, 0u) << i;
    }
    EXPECT_EQ(human->getTerritoryCount(), 3);
    EXPECT_EQ(human->getJoinedCount(), 0);
    EXPECT_EQ(numTerritories, 25);
    EXPECT_EQ(numJoinedTerritories, 0);
}

TEST_F(joinedTerritories, DetachingReturnsAPartToItsHomeFlag) {
    join({10, 11});
    territories[10]->setOwner(human, false);
    // The part leaves with the owner of the shared flag: the human goes from one territory and one
    // joined part to two territories and none.
    territories[11]->detachFromFlag();
    EXPECT_EQ(territories[11]->currentFlag, territories[11]->homeFlag);
    EXPECT_EQ(territories[11]->homeFlag->shareCount, 1);
    EXPECT_EQ(territories[10]->homeFlag->shareCount, 1);
    EXPECT_EQ(human->getTerritoryCount(), 2);
    EXPECT_EQ(human->getJoinedCount(), 0);
    EXPECT_EQ(numTerritories, 25);
    // A territory on its own flag stays as it is.
    territories[11]->detachFromFlag();
    EXPECT_EQ(territories[11]->homeFlag->shareCount, 1);
    EXPECT_EQ(numTerritories, 25);
}

TEST_F(joinedTerritories, NeighboursOnEdgesAndCornersAndTwiceLinkedCountsDouble) {
    territory::linkNeighbours();
    // Entry 6 is column 1, row 1, an inner cell with x from 100 to 200 and z from 80 to 160, so it
    // has a neighbour in all eight directions.
    const territory* t = territories[6];
    const struct {
        const territory* neighbour;
        int expected;
    } slots[] = {{t->north, 7},      {t->south, 5},     {t->east, 11},      {t->west, 1},
                 {t->northEast, 12}, {t->northWest, 2}, {t->southEast, 10}, {t->southWest, 0}};
    for (const auto& s : slots)
        EXPECT_EQ(territory::indexOf(s.neighbour), s.expected);
    EXPECT_EQ(t->edgeNeighbourCount, 4);
    EXPECT_EQ(t->cornerNeighbourCount, 4);
    // Here the sides are numbered 1 for north and 4 for west, whereas sideOf gives 2 for the same
    // west neighbour. The two results must not be mixed. A diagonal neighbour has no side and
    // gives 0.
    EXPECT_EQ(t->sideOfNeighbour(territories[7]), 1);
    EXPECT_EQ(t->sideOfNeighbour(territories[1]), 4);
    EXPECT_EQ(t->sideOfNeighbour(territories[12]), 0);
    EXPECT_EQ(t->cornerOfNeighbour(territories[0]), 4);
    EXPECT_EQ(territories[0]->edgeNeighbourCount, 2);
    EXPECT_EQ(territories[0]->cornerNeighbourCount, 1);
    territory::linkNeighbours();
    // Linking adds to the counts without clearing them first, so a second call turns 4 into 8.
    // Code that needs true counts must link once per layout.
    EXPECT_EQ(t->edgeNeighbourCount, 8);
    EXPECT_EQ(t->cornerNeighbourCount, 8);
}

TEST_F(joinedTerritories, EdgesThatDoNotLineUpAreNoNeighboursAndJoinClearsOnlyTheSpareByte) {
    // The fixture's grid is dropped so that the three boxes made here become entries 0, 1 and 2.
    resetTerritories();
    new territory(objpos(0, 0, 0), objpos(10, 0, 10));
    new territory(objpos(10, 0, 5), objpos(20, 0, 15));
    new territory(objpos(0, 0, 10), objpos(8, 0, 20));
    territory::linkNeighbours();
    // The first two touch with different min z: no neighbours. The third has the first's
    // min x: it is the first's north neighbour, whatever its width.
    const int edges[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(territories[i]->edgeNeighbourCount, edges[i]) << i;
        EXPECT_EQ(territories[i]->cornerNeighbourCount, 0) << i;
    }
    EXPECT_EQ(territories[0]->north, territories[2]);
    EXPECT_EQ(territory::sideOf(territories[0], territories[1]), 0);
    EXPECT_EQ(territory::sideOf(territories[0], territories[2]), 1);
    // Byte 0 is set by hand to make the join's effect visible. 0 and 1 share no side, so sideOf
    // gives 0 and the join clears byte 0 in both, leaving the four real borders standing.
    territories[0]->borderFlags[0] = territories[1]->borderFlags[0] = 1;
    join({0, 1});
    EXPECT_EQ(borders(0), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_EQ(borders(1), (std::vector<int>{0, 1, 1, 1, 1}));
}

TEST_F(joinedTerritories, SideTablesAndJoinedListHelpers) {
    const struct {
        // The last two rows are the cases without a side: a diagonal neighbour and the territory
        // itself.
        int a, b, side;
    } sides[] = {{6, 7, 1}, {6, 1, 2}, {6, 5, 3}, {6, 11, 4}, {6, 12, 0}, {6, 6, 0}};
    for (const auto& s : sides) {
        EXPECT_EQ(territory::sideOf(territories[s.a], territories[s.b]), s.side) << s.a << s.b;
        if (s.side)
            EXPECT_EQ(territory::sideOf(territories[s.b], territories[s.a]), oppositeSide[s.side]);
    }
    // A's corners inside B: (min x, max z) first.
    EXPECT_EQ(territory::sideTowardsBox(territories[6], territories[7]), 1);
    // The corners of 6 at x 200 lie on the near edge of 11 and those at x 100 do not, so the first
    // corner is passed over and the second gives 2. The corner (200, 160) also touches 7, but
    // there the first corner has already decided.
    EXPECT_EQ(territory::sideTowardsBox(territories[6], territories[11]), 2);
    EXPECT_EQ(territory::sideTowardsBox(territories[6], territories[24]), 0);
    // A list needs its -1 before the first addition: new indices go in front of it, and one that
    // is already present is left out.
    std::vector<int32_t> list{-1};
    addUniqueIndex(list, 4);
    addUniqueIndex(list, 9);
    addUniqueIndex(list, 4);
    EXPECT_EQ(list, (std::vector<int32_t>{4, 9, -1}));
    territory* t = territories[3];
    t->setJoinedList(list.data());
    EXPECT_EQ(t->countJoinedList(), 4);
    EXPECT_EQ(t->getJoinedPart(1), territories[9]);
    EXPECT_EQ(t->getJoinedPart(2), nullptr);
    territory* groups[] = {territories[1], territories[2]};
    EXPECT_EQ(t->setAdjacentGroups(groups, 2), 2);
    // Once set, the groups stay: the second call offers one group and still gets 2, the size kept
    // from the first.
    EXPECT_EQ(t->setAdjacentGroups(groups, 1), 2);
    EXPECT_EQ(t->adjacentGroups.size(), 2u);
}

// The flags of the groups touching a group, by grid cells sharing a side.
std::set<const terrFlag*> touchingFlags(int root) {
    // Reckons the answer from grid positions and current flags alone, without the neighbour links,
    // so that it can check linkAdjacentGroups independently.
    std::set<const terrFlag*> out;
    const terrFlag* own = territories[root]->currentFlag;
    for (int p = 0; p < 25; ++p) {
        if (territories[p]->currentFlag != own)
            continue;
        for (int q = 0; q < 25; ++q) {
            // Column and row are compared apart because consecutive indices need not touch: 4 and
            // 5 are one column and four rows apart, a sum of 5, while 6 and 11 are one column
            // apart and touch.
            const int dc = std::abs(p / 5 - q / 5), dr = std::abs(p % 5 - q % 5);
            if (dc + dr == 1 && territories[q]->currentFlag != own)
                out.insert(territories[q]->currentFlag);
        }
    }
    return out;
}

TEST_F(joinedTerritories, AdjacentGroupsMatchEveryPairOfTouchingCells) {
    join({0, 1, 5});
    join({12, 13, 17, 18});
    join({24, 19});
    join({3, 4, 9});
    // The joins come first and the links after them, as the group lists are made from the flags
    // the territories hold at that moment.
    territory::linkNeighbours();
    territory::linkAdjacentGroups();
    int roots = 0;
    for (int r = 0; r < 25; ++r) {
        const territory* t = territories[r];
        if (!t->keepsOwnFlag()) {
            EXPECT_TRUE(t->adjacentGroups.empty()) << r;
            continue;
        }
        ++roots;
        std::set<const terrFlag*> listed;
        for (const territory* g : t->adjacentGroups) {
            // The set alone would swallow a repeated group, so the result of insert is what
            // catches one.
            EXPECT_TRUE(listed.insert(g->currentFlag).second) << r << " lists a group twice";
            EXPECT_EQ(g->currentFlag->attachedTerritory, g) << r;
        }
        EXPECT_EQ(listed, touchingFlags(r)) << r;
    }
    // A group of n hides n - 1 flags: the groups of 3, 4, 2 and 3 take 2, 3, 1 and 2 from 25,
    // which leaves 17 main entries.
    EXPECT_EQ(roots, 25 - 2 - 3 - 1 - 2);
}

// ---- iterators -------------------------------------------------------------------------------

std::vector<int> walk(int which, player* p) {
    std::vector<int> out;
    // The odd start value shows that first sets the cursor itself and does not depend on what the
    // caller left there.
    int cursor = 99;
    terrIterator* it = terrIterator::get(which);
    for (territory* t = it->first(&cursor, p); t; t = it->next(&cursor, p))
        out.push_back(territory::indexOf(t));
    return out;
}

TEST_F(joinedTerritories, TheSixIteratorsReturnMainEntriesOnceAndTheUseListAsStored) {
    resetTerritories();
    territory::layoutGrid(oxCBox2d(0, 0, 300, 100), 3, 2);
    join({0, 1});
    territories[0]->setOwner(human, false);
    territories[3]->setOwner(computer, false);
    // The iterators must be created before get can hand one out; after deleteAll it gives null
    // again.
    terrIterator::createAll();
    const struct {
        int which;
        player* p;
        // Entry 1 is missing from the table iterators' lists because it is a part under 0's flag.
        // Ownership is judged against the player passed in, so the computer's entry 3 is NOT_MINE
        // for the human.
        std::vector<int> entries;
    } cases[] = {
        {terrIterator::ALL, human, {0, 2, 3, 4, 5}},   {terrIterator::MINE, human, {0}},
        {terrIterator::NOT_MINE, human, {2, 3, 4, 5}}, {terrIterator::UNOWNED, computer, {2, 4, 5}},
        {terrIterator::NOT_MINE_OWNED, human, {3}},    {terrIterator::USE_LIST, human, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(c.which, c.p), c.entries) << c.which;
    auto* useList = static_cast<tiUseList*>(terrIterator::get(terrIterator::USE_LIST));
    territory* stored[] = {territories[1], territories[5]};
    // The iterator only points at the array, which must outlive the walk. Entry 1 comes back
    // although it is a joined part: this list is not filtered.
    useList->list = stored;
    useList->count = 2;
    EXPECT_EQ(walk(terrIterator::USE_LIST, nullptr), (std::vector<int>{1, 5}));
    // The cursor stays past the last entry at the end.
    int cursor = -1;
    // Starting at -1 makes next begin with entry 0. With six entries the cursor ends at 6, so it
    // is no valid index after the loop.
    while (terrIterator::get(terrIterator::ALL)->next(&cursor, nullptr)) {
    }
    EXPECT_EQ(cursor, 6);
    EXPECT_EQ(terrIterator::get(6), nullptr);
    terrIterator::deleteAll();
    EXPECT_EQ(terrIterator::get(0), nullptr);
}

// ---- the object search and the census ----------------------------------------------------------

TEST_F(joinedTerritories, TheObjectSearchOverJoinedPartsEqualsABoxTestOfTheLiveObjects) {
    join({6, 7, 11});
    // The search from 6 finds its other parts through these lists, so they are built after the
    // join and before the first search.
    territory::buildJoinedLists();
    // Objects on a lattice that puts some on shared edges, of unit, building and flag types.
    const int types[] = {3, 12, 40, 55, 75, 138};
    int n = 0;
    // Eleven columns by eleven rows make 121 objects. The rows at z 160 lie exactly on the edge
    // shared by 6 and 7; steps of 12.5 and 10 are exact in float, so they do not drift off it.
    for (float x = 90; x <= 215; x += 12.5f)
        for (float z = 70; z <= 170; z += 10, ++n)
            place(n % 2 ? human : computer, types[n % 6], x, z);
    // Kind 9: command objects of types 1..70; kind 3: buildings (the map's own filter test).
    for (const int kind : {9, 3}) {
        const objectFilter filter{kind, 0};
        // A multiset keeps repeats, so an object on a shared edge must be found exactly as often
        // as the parts that contain it.
        std::multiset<const game_object*> found;
        territory* t = territories[6];
        // This call only sets the search up; the objects, the first one included, come from
        // nextObject.
        t->firstObject(kind, 0, OBJMAP_COMMAND);
        while (game_object* o = t->nextObject())
            found.insert(o);
        std::multiset<const game_object*> expected;
        for (int part : {6, 7, 11})
            for (testObject* o : objects)
                if (boxFilterAccepts(filter, o) &&
                    territories[part]->contains(o->position.x, o->position.z))
                    expected.insert(o);
        EXPECT_EQ(found, expected) << kind;
        // Guards against a pass in which both sides are empty.
        EXPECT_FALSE(expected.empty());
    }
}

class territoryCensus : public joinedTerritories {
  protected:
    void SetUp() override {
        joinedTerritories::SetUp();
        // Fixed steps of 66 ms on the game clock.
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        // The clock takes its first step before the scan is restarted, which is why the times in
        // the tests are written as 66 plus the span.
        gameClock.update(false);
        restartTerritoryScan();
    }
    // Frames of the game update until the game clock reaches the time (on the frame that
    // passes it).
    static void runUntil(int64_t ms) {
        // Time moves in whole steps, so the loop ends at or a little past the target: for 4966 it
        // stops after 76 frames at 5016, which is 4950 ms of scanning and 24 censuses.
        while (gameClock.getTime() < ms) {
            gameClock.update(false);
            territory::scanNext();
        }
    }
};

TEST_F(territoryCensus, EveryTerritoryIsCountedOnceInFiveSeconds) {
    // The timer started with the first frame, at 66 ms: one census every 200 ms from then.
    // Just under 5 s: one territory waits.
    runUntil(66 + 4900);
    int taken = 0;
    for (int i = 0; i < 25; ++i)
        taken += territories[i]->censusTaken;
    EXPECT_EQ(taken, 24);
    runUntil(66 + 5000);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(territories[i]->censusTaken, 1) << i;
}

TEST_F(territoryCensus, AJoinedGroupIsCountedOnceAtItsMainEntryWithAllItsParts) {
    join({3, 4});
    // The point (50, 350) is in column 0, row 4, so in entry 4, yet the object must be listed
    // under 3, the main entry of the group.
    testObject* inJoinedPart = place(human, 3, 50, 350);
    testObject* tower = place(computer, 40, 150, 40);
    place(human, 138, 150, 45);
    territory::scanAll();
    EXPECT_EQ(territoryScanIndex, 0);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(territories[i]->censusTaken, i == 4 ? 0 : 1) << i;
    // A census is kept per player slot and holds handles, not pointers.
    EXPECT_EQ(*territories[3]->censusOf(1),
              (std::vector<uint32_t>{uint32_t(inJoinedPart->handleRecord.handle)}));
    EXPECT_EQ(*territories[5]->censusOf(2),
              (std::vector<uint32_t>{uint32_t(tower->handleRecord.handle)}));
    // The human's object of type 138 stands inside this territory but does not enter the census.
    EXPECT_TRUE(territories[5]->censusOf(1)->empty());
    // A slot without a list gives null, unlike a player with nothing here, who has an empty list.
    EXPECT_EQ(territories[5]->censusOf(9), nullptr);
    // The scan steps over the joined part: 24 censuses in 24 ticks.
    for (int i = 0; i < 25; ++i)
        territories[i]->censusTaken = 0;
    // If the joined part used up a tick, entry 24 would still be at 0 after 24 of them.
    runUntil(66 + 24 * 200);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(territories[i]->censusTaken, i == 4 ? 0 : 1) << i;
    // An object that has left is still listed until the next census.
    tower->position = objpos(450, 0, 350);
    theObjectMap->move(tower);
    EXPECT_EQ(territories[5]->censusOf(2)->size(), 1u);
    // A census replaces the old list and does not add to it, so the tower, now in entry 24, drops
    // out.
    territories[5]->takeCensus();
    EXPECT_TRUE(territories[5]->censusOf(2)->empty());
}

TEST_F(territoryCensus, NextObjectOfWalksTheCensusOfPlayersThatAreNotComputers) {
    jxtest::playingPlayerAt(3, 1);
    testObject* a = place(human, 3, 10, 10);
    testObject* b = place(human, 5, 20, 10);
    testObject* c = place(cJxGamePlayers::getPlayer(3), 3, 30, 10);
    // This object stands in the same territory but belongs to the computer in slot 2, so the walk
    // must go from slot 1 straight to slot 3.
    place(computer, 3, 40, 10);
    territory* t = territories[0];
    t->takeCensus();
    territory::terrObjIter it;
    // Slot 0 is passed over at the start, before any object is asked for.
    EXPECT_EQ(it.slot, 1);
    std::vector<uint32_t> walked;
    // Handle 0 marks the end of the walk. The iterator carries the slot and place between calls,
    // so a new walk needs a new iterator.
    while (uint32_t handle = t->nextObjectOf(nullptr, it))
        walked.push_back(handle);
    EXPECT_EQ(walked, (std::vector<uint32_t>{uint32_t(a->handleRecord.handle),
                                             uint32_t(b->handleRecord.handle),
                                             uint32_t(c->handleRecord.handle)}));
    // With only computer players beside player 0 the iterator starts past the last slot.
    human->setKind(2);
    cJxGamePlayers::getPlayer(3)->setKind(2);
    // The starting slot is chosen when the iterator is made, so the kinds have to be changed
    // before this line.
    territory::terrObjIter none;
    EXPECT_EQ(none.slot, player::kPlayers);
    EXPECT_EQ(t->nextObjectOf(nullptr, none), 0u);
}

TEST_F(territoryCensus, AScanOfATableWithoutOwnFlagsTakesNoCensusAndEnds) {
    resetTerritories();
    runUntil(1000);
    // Parts whose flags are all hidden: one pass, no census.
    auto* t = new territory(objpos(0, 0, 0), objpos(10, 0, 10));
    // A share count of 0 is the state of a flag hidden by a join. Here no entry is left to stop
    // at, so a scan that kept looking for one would not return.
    t->homeFlag->shareCount = 0;
    runUntil(2000);
    EXPECT_EQ(t->censusTaken, 0);
    // The count goes back to that of a territory on its own flag before TearDown resets the table.
    t->homeFlag->shareCount = 1;
}

} // namespace
