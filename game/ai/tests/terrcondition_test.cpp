// The territory filters over a 3 x 3 grid of territories (of 32 units each) whose owners each
// test sets: each class against a brute-force reading of its rule, the nearest flag with its
// strict limit and its sort, the priority filter's two modes, the pickers, captures the player
// already wants, equal keys in the iterator's order, the 256 limits, and seeded chains against
// a brute-force evaluation of the whole chain.
#include "ai/terrcondition.h"

#include "ai/tests/aiworld.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace {

using aitest::unit;

constexpr int kColumns = 3;
constexpr int kCells = kColumns * kColumns;
constexpr float kCell = 32.0f;

class filters : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        resetTerritories();
        territory::layoutGrid(oxCBox2d(0, 0, kCell * kColumns, kCell * kColumns), kColumns,
                              kColumns);
        terrIterator::createAll();
        territory::buildJoinedLists();
        territory::linkNeighbours();
        territory::linkAdjacentGroups();
        manager = giveAi(red);
        ASSERT_EQ(numTerritories + numJoinedTerritories, kCells);
    }
    // Territory of the column (x) and row (z).
    static territory* at(int column, int row) { return territories[column * kColumns + row]; }
    static int columnOf(const territory* t) { return int(t->getMinX() / kCell); }
    static int rowOf(const territory* t) { return int(t->getMinZ() / kCell); }
    // The owners by the letters of a 3 x 3 picture, rows of z from 0, columns of x from 0:
    // 'r' red, 'b' blue, '.' neutral.
    void own(const char* picture) {
        for (int row = 0; row < kColumns; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const char c = picture[row * kColumns + column];
                at(column, row)->currentFlag->owner = c == 'r' ? red : c == 'b' ? blue : neutral;
            }
    }
    // The territories the chain (narrowing conditions, then tcGetList) passes over the
    // iterator, in the order they come.
    std::vector<territory*> passed(std::vector<terrCondition*> narrowing, int iterator = 0) {
        terrConditionList chain;
        for (terrCondition* c : narrowing)
            chain.add(c);
        territory* out[terrCondition::kMaxCandidates];
        int n = -1;
        chain.add(new tcGetList(out, &n));
        EXPECT_EQ(n, 0);
        EXPECT_EQ(chain.find(iterator, red), nullptr);
        chain.deleteAll();
        chain.clear();
        return std::vector<territory*>(out, out + n);
    }
    // The edge neighbours of a territory on the grid.
    static std::vector<territory*> neighbours(const territory* t) {
        std::vector<territory*> out;
        const int c = columnOf(t), r = rowOf(t);
        for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (c + dc >= 0 && c + dc < kColumns && r + dr >= 0 && r + dr < kColumns)
                out.push_back(at(c + dc, r + dr));
        return out;
    }
    player* ownerOf(const territory* t) const { return t->currentFlag->owner; }
    aiResourceManager* manager = nullptr;
};

TEST_F(filters, EachNarrowingClassKeepsWhatItsRuleSays) {
    own("rb."
        ".r."
        "b..");
    auto enemyNext = [&](territory* t) {
        for (territory* n : neighbours(t))
            if (ownerOf(n) != red && ownerOf(n) != neutral)
                return true;
        return false;
    };
    auto otherNext = [&](territory* t) {
        for (territory* n : neighbours(t))
            if (ownerOf(n) != red)
                return true;
        return false;
    };
    auto neutralNext = [&](territory* t) {
        for (territory* n : neighbours(t))
            if (ownerOf(n) == neutral)
                return true;
        return false;
    };
    auto mineNext = [&](territory* t) {
        for (territory* n : neighbours(t))
            if (ownerOf(n) == red)
                return true;
        return false;
    };
    struct Case {
        const char* what;
        std::function<terrCondition*()> make;
        int type;
        std::function<bool(territory*)> rule;
    } cases[] = {
        {"least defended", [] { return new tcLeastDefended(7); }, 4,
         [](territory*) { return true; }},
        {"next to an enemy", [] { return new tcAdjacentNMEFlag; }, 5, enemyNext},
        {"next to an enemy or the neutral", [] { return new tcAdjacentNMEOrUnownedFlag; }, 6,
         otherNext},
        {"next to no enemy", [] { return new tcNotAdjacentNMEFlag; }, 7,
         [&](territory* t) { return !enemyNext(t); }},
        {"next to no neutral", [] { return new tcNotAdjacentUnownedFlag; }, 8,
         [&](territory* t) { return !neutralNext(t); }},
        {"next to one of mine", [] { return new tcAdjacentMyFlag; }, 9, mineNext},
        {"no capture pending", [] { return new tcNotPendingCapture; }, 12,
         [](territory*) { return true; }},
        {"no defence manager", [] { return new tcNoDefenceManager; }, 14,
         [](territory*) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        terrCondition* made = c.make();
        EXPECT_EQ(made->getType(), c.type);
        EXPECT_TRUE(made->listMode);
        EXPECT_FALSE(made->sorted);
        std::vector<territory*> expected;
        for (int i = 0; i < kCells; ++i)
            if (c.rule(territories[i]))
                expected.push_back(territories[i]);
        EXPECT_EQ(passed({made}), expected);
    }
    // The neutral player is never "mine": next to nothing of its own.
    terrConditionList chain;
    chain.add(new tcAdjacentMyFlag);
    chain.add(new tcGetFromList(0));
    EXPECT_EQ(chain.find(0, neutral), nullptr);
    chain.deleteAll();
}

TEST_F(filters, TheCaptureAndDefenceFiltersAskTheManagers) {
    own(".........");
    red->setBoltOns(new aiBoltOnManagerManager);
    aiBoltOnManager* defence =
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kTerritoryDefence, 0, 0);
    ASSERT_NE(defence, nullptr);
    defence->setTerritory(at(1, 1));
    manager->requestCaptureFlag(at(2, 2)->homeFlag, -2);
    std::vector<territory*> all(territories, territories + kCells);
    std::vector<territory*> withoutDefence = all;
    withoutDefence.erase(std::find(withoutDefence.begin(), withoutDefence.end(), at(1, 1)));
    // Captures the player already wants are skipped by every narrowing step before its test.
    std::vector<territory*> notWanted = all;
    notWanted.erase(std::find(notWanted.begin(), notWanted.end(), at(2, 2)));
    EXPECT_EQ(passed({new tcLeastDefended(0)}), notWanted);
    EXPECT_EQ(passed({new tcNotPendingCapture}), notWanted);
    withoutDefence.erase(std::find(withoutDefence.begin(), withoutDefence.end(), at(2, 2)));
    EXPECT_EQ(passed({new tcNoDefenceManager}), withoutDefence);
    // A picker alone walks the iterator as it is.
    terrConditionList chain;
    chain.add(new tcGetFromList(kCells - 1));
    EXPECT_EQ(chain.find(0, red), territories[kCells - 1]);
    chain.deleteAll();
}

TEST_F(filters, TheNearestFlagOfAnotherComesFirstAndTheLimitIsStrict) {
    own("r........");
    unit* scout = make(red, aitest::kRobot, objpos(5, 0, 5));
    // The nearest territory not red's: its flag nearest on the ground plane.
    auto nearestWanted = [&](int maximum) {
        terrConditionList chain;
        chain.add(new tcNearestFlag(maximum, scout));
        chain.add(new tcGetFromList(0));
        territory* found = chain.find(terrIterator::NOT_MINE, red);
        chain.deleteAll();
        return found;
    };
    // (0,1) and (1,0) are equally near: the first the iterator gives ((0, 1), index 1) wins.
    EXPECT_EQ(nearestWanted(0), at(0, 1));
    // Its capture is wanted already: the other one.
    manager->requestCaptureFlag(at(0, 1)->homeFlag, -2);
    EXPECT_EQ(nearestWanted(0), at(1, 0));
    // The sort key is the squared ground distance, height ignored.
    const objpos flag = at(1, 0)->homeFlag->position;
    scout->position.y = 50.0f;
    EXPECT_EQ(nearestWanted(0), at(1, 0));
    EXPECT_FLOAT_EQ(at(1, 0)->sortKey, scout->position.distanceSquaredXZ(flag));
    // 20 units away exactly (400 squared) is not below 400; a little nearer is.
    scout->position = objpos(flag.x - 20.0f, 0, flag.z);
    theObjectMap->move(scout);
    const objpos other = at(2, 0)->homeFlag->position;
    ASSERT_GT(scout->position.distanceSquaredXZ(other), 400.0f);
    EXPECT_EQ(nearestWanted(400), nullptr);
    scout->position.x += 0.01f;
    EXPECT_EQ(nearestWanted(400), at(1, 0));
    // Sorted smallest first: the whole list by distance.
    scout->position = objpos(90, 0, 90);
    const std::vector<territory*> byDistance = passed({new tcNearestFlag(0, scout)});
    ASSERT_FALSE(byDistance.empty());
    for (size_t i = 1; i < byDistance.size(); ++i)
        EXPECT_LE(byDistance[i - 1]->sortKey, byDistance[i]->sortKey) << i;
    EXPECT_EQ(byDistance.front(), at(2, 2));
}

TEST_F(filters, ThePriorityFilterTakesItsNumberOrBelowSmallestFirst) {
    own(".........");
    const int priorities[kCells] = {3, 2, 1, 2, 5, 1, 0, 2, 4};
    for (int i = 0; i < kCells; ++i)
        territories[i]->priority = priorities[i];
    // Mode 1: up to 2, smallest first; equal numbers in the iterator's order.
    EXPECT_EQ(passed({new tcHiPriFlag(2, 1)}),
              (std::vector<territory*>{territories[6], territories[2], territories[5],
                                       territories[1], territories[3], territories[7]}));
    // Mode 0: only 2.
    EXPECT_EQ(passed({new tcHiPriFlag(2, 0)}),
              (std::vector<territory*>{territories[1], territories[3], territories[7]}));
    // Two narrowing steps: the second works on what the first left, in its order.
    EXPECT_EQ(passed({new tcHiPriFlag(2, 1), new tcHiPriFlag(1, 1)}),
              (std::vector<territory*>{territories[6], territories[2], territories[5]}));
}

TEST_F(filters, PickersAndChainsEnds) {
    own(".........");
    terrConditionList chain;
    // The picker's counter goes on from call to call: a condition of a new chain starts at 0.
    auto* third = new tcGetFromList(2);
    EXPECT_EQ(third->getType(), 2);
    EXPECT_FALSE(third->listMode);
    chain.add(third);
    EXPECT_EQ(chain.find(0, red), territories[2]);
    EXPECT_EQ(chain.find(0, red), nullptr) << "the counter is past 2";
    chain.deleteAll();
    chain.clear();
    // A chain that ends with a narrowing condition answers nothing, but counts what passed.
    chain.add(new tcLeastDefended(0));
    EXPECT_EQ(chain.find(0, red), nullptr);
    EXPECT_EQ(chain.count, kCells);
    // An iterator number outside 0..5 answers nothing.
    EXPECT_EQ(chain.find(6, red), nullptr);
    EXPECT_EQ(chain.find(-1, red), nullptr);
    chain.deleteAll();
    chain.clear();
    // The shared use list holds what its user gave it once a run is over.
    auto* useList = dynamic_cast<tiUseList*>(terrIterator::get(terrIterator::USE_LIST));
    ASSERT_NE(useList, nullptr);
    territory* mine[2] = {territories[4], territories[0]};
    useList->list = mine;
    useList->count = 2;
    EXPECT_EQ(passed({new tcLeastDefended(0)}, terrIterator::USE_LIST),
              (std::vector<territory*>{territories[4], territories[0]}));
    EXPECT_EQ(useList->list, mine);
    EXPECT_EQ(useList->count, 2);
    useList->list = nullptr;
    useList->count = 0;
}

TEST_F(filters, OnlyTheFirst256TerritoriesAreConsideredAndListed) {
    own(".........");
    std::vector<territory*> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(territories[i % kCells]);
    auto* useList = dynamic_cast<tiUseList*>(terrIterator::get(terrIterator::USE_LIST));
    useList->list = many.data();
    useList->count = int32_t(many.size());
    const std::vector<territory*> first = passed({new tcLeastDefended(0)}, terrIterator::USE_LIST);
    EXPECT_EQ(first, std::vector<territory*>(many.begin(), many.begin() + 256));
    // The list picker alone takes at most 256 of what it is offered.
    terrConditionList chain;
    territory* out[terrCondition::kMaxCandidates + 1] = {};
    int n = 0;
    chain.add(new tcGetList(out, &n));
    EXPECT_EQ(chain.find(terrIterator::USE_LIST, red), nullptr);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(out[256], nullptr);
    chain.deleteAll();
    useList->list = nullptr;
    useList->count = 0;
}

// Seeded chains of narrowing conditions with a picker at the end, against the chain's meaning
// worked out directly: each narrowing step keeps, in order, the territories that are not
// wanted captures and pass, sorted stably by the step's key; the picker takes the n-th.
TEST_F(filters, SeededChainsAgreeWithABruteForceReading) {
    std::mt19937 random(20240);
    const char kOwners[] = "rb.";
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        char picture[kCells + 1] = {};
        for (char& c : picture)
            c = kOwners[random() % 3];
        picture[kCells] = 0;
        own(picture);
        for (int i = 0; i < kCells; ++i)
            territories[i]->priority = int(random() % 4);
        objpos from(float(random() % 96), 0, float(random() % 96));
        unit* scout = make(red, aitest::kRobot, from);
        const int iterator = int(random() % 4);
        // The iterator's territories as the table gives them.
        std::vector<territory*> list;
        for (int i = 0; i < kCells; ++i) {
            territory* t = territories[i];
            const bool mine = ownerOf(t) == red, unowned = ownerOf(t) == neutral;
            if (iterator == 0 || (iterator == 1 && mine) || (iterator == 2 && !mine) ||
                (iterator == 3 && unowned))
                list.push_back(t);
        }
        terrConditionList chain;
        const int steps = 1 + int(random() % 3);
        for (int s = 0; s < steps; ++s) {
            std::vector<territory*> kept;
            switch (random() % 4) {
            case 0: {
                const int p = int(random() % 4), m = int(random() % 2);
                chain.add(new tcHiPriFlag(p, m));
                for (territory* t : list)
                    if (t->priority == p || (m == 1 && t->priority < p))
                        kept.push_back(t);
                std::stable_sort(kept.begin(), kept.end(), [](territory* a, territory* b) {
                    return a->priority < b->priority;
                });
                break;
            }
            case 1: {
                chain.add(new tcNearestFlag(0, scout));
                kept = list;
                auto d = [&](territory* t) {
                    return t->homeFlag->position.distanceSquaredXZ(from);
                };
                std::stable_sort(kept.begin(), kept.end(),
                                 [&](territory* a, territory* b) { return d(a) < d(b); });
                break;
            }
            case 2:
                chain.add(new tcAdjacentNMEOrUnownedFlag);
                for (territory* t : list) {
                    bool other = false;
                    for (territory* n : neighbours(t))
                        other = other || ownerOf(n) != red;
                    if (other)
                        kept.push_back(t);
                }
                break;
            default:
                chain.add(new tcAdjacentMyFlag);
                for (territory* t : list) {
                    bool mine = false;
                    for (territory* n : neighbours(t))
                        mine = mine || ownerOf(n) == red;
                    if (mine)
                        kept.push_back(t);
                }
                break;
            }
            list = kept;
        }
        const int n = int(random() % 4);
        chain.add(new tcGetFromList(n));
        territory* expected = n < int(list.size()) ? list[size_t(n)] : nullptr;
        EXPECT_EQ(chain.find(iterator, red), expected);
        chain.deleteAll();
        removeUnit(scout);
    }
}

} // namespace
