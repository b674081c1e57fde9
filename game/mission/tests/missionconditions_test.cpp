// The conditions the factories make, decoded from the staged grammar's templates and tested on
// a small world: the players' measures, the game time, countdowns, objectives, the set of
// players, named objects and places.
#include "eaCuewire.h"
#include "eaGameCondition.h"
#include "eaPlayer.h"
#include "mission/conditions.h"
#include "mission/factories.h"
#include "mission/namedconditions.h"
#include "mission/objectives.h"
#include "mission/tests/scriptitems.h"
#include "mission/variables.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/gametime.h"
#include "tests/support/gameclock.h"
#include "tests/support/playertable.h"
#include "world/objpos.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using missiontest::scriptItems;

eaCGameCondition* make(scriptItems& items, const char* ident, std::vector<std::string> values) {
    eaCGameCondition* made = createGameCondition(items.condition(ident, values));
    EXPECT_NE(made, nullptr) << ident;
    return made;
}

TEST(missionConditions, ThePlayersMeasuresCompareWithTheReference) {
    struct Case {
        const char* what;
        const char* ident;
        std::vector<std::string> values;
        std::function<void(player*)> setUp;
        bool holds;
    } cases[] = {
        {"territories: 2 exactly 2",
         "HSNT",
         {"current player", "exactly", "2"},
         [](player* p) { p->addTerritory(), p->addTerritory(); },
         true},
        {"territories: 1 is not more than 1",
         "HSNT",
         {"current player", "more than", "1"},
         [](player* p) { p->addTerritory(); },
         false},
        {"share: 99 fewer than 100",
         "PERC",
         {"current player", "fewer than", "100"},
         [](player* p) { p->setTerritoryPercent(99); },
         true},
        {"credits 500.7 truncated: more than 499",
         "HSCD",
         {"current player", "more than", "499"},
         [](player* p) { p->credits.amount = 500.7f; },
         true},
        {"credits 499.9 truncated: not more than 499",
         "HSCD",
         {"current player", "more than", "499"},
         [](player* p) { p->credits.amount = 499.9f; },
         false},
        {"credits -0.5 truncate toward zero: exactly 0",
         "HSCD",
         {"current player", "exactly", "0"},
         [](player* p) { p->credits.amount = -0.5f; },
         true},
        {"three light tanks",
         "HSOB",
         {"current player", "exactly", "3", "light tank"},
         [](player* p) { p->setTypeCount(11, 3); },
         true},
        {"a category code has no count",
         "HSOB",
         {"current player", "fewer than", "5", "any object (eg smoke)"},
         [](player*) {},
         false},
        {"an unknown hero measures 0",
         "HSOB",
         {"current player", "exactly", "0", "Nobody"},
         [](player*) {},
         true},
        {"two lasers lost",
         "DETH",
         {"current player", "more than or exactly", "2", "laser"},
         [](player* p) { p->addLoss(1), p->addLoss(1); },
         true},
        {"one laser lost",
         "DETH",
         {"current player", "more than or exactly", "2", "laser"},
         [](player* p) { p->addLoss(1); },
         false},
        {"apcs anywhere",
         "EXSF",
         {"not", "0", "apc", "current player"},
         [](player* p) { p->setTypeCount(15, 1); },
         true},
        {"an unknown comparison word",
         "HSNT",
         {"current player", "about", "0"},
         [](player*) {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jxtest::clearPlayersTable();
        player* p = jxtest::playingPlayerAt(1, 1);
        ASSERT_NE(p, nullptr);
        scriptItems items;
        eaCGameCondition* condition = make(items, c.ident, c.values);
        ASSERT_NE(condition, nullptr);
        c.setUp(p);
        EXPECT_EQ(condition->test(1), c.holds);
        // An empty slot holds nothing.
        EXPECT_FALSE(condition->test(4));
    }
    jxtest::clearPlayersTable();
}

TEST(missionConditions, TheTerritoryShareOfAllOfThreeIs99) {
    struct Case {
        int territories;
        int32_t expected;
    } cases[] = {{3, 99}, {4, 100}, {7, 99}, {1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.territories);
        jxtest::clearPlayersTable();
        jxtest::playingPlayerAt(0, 0);
        player* holder = jxtest::playingPlayerAt(1, 1);
        for (int i = 0; i < c.territories; ++i)
            new territory(objpos(float(i) * 10, 0, 0), objpos(float(i) * 10 + 10, 0, 10), 1,
                          objpos(float(i) * 10 + 5, 0, 5));
        territory::updatePercentages();
        // Independently: 100 / N rounded to single precision, times N, truncated.
        const float f = 100.0f / float(c.territories);
        EXPECT_EQ(int32_t(double(f) * c.territories), c.expected);
        EXPECT_EQ(holder->getTerritoryPercent(), c.expected);
        scriptItems items;
        EXPECT_TRUE(make(items, "PERC", {"current player", "exactly", std::to_string(c.expected)})
                        ->test(1));
        resetTerritories();
    }
    jxtest::clearPlayersTable();
}

TEST(missionConditions, TheElapsedTimeIsExactlyTheThresholdInTheFrameThatPassesIt) {
    scriptItems items;
    auto* exactly = make(items, "EGTM", {"players", "exactly", "60"});
    auto* more = make(items, "EGTM", {"players", "more than", "60"});
    auto* fewer = make(items, "EGTM", {"players", "fewer than", "60"});
    struct Step {
        int64_t now, frame;
        bool exactly, more, fewer;
    } steps[] = {
        {59990, 66, false, false, true},
        {60040, 66, true, false, false}, // passes 60 000 in this frame
        {60106, 66, false, true, false},
        {60000, 10, true, false, false}, // lands on it
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        jxtest::setGameClock(s.now, s.frame);
        EXPECT_EQ(exactly->test(1), s.exactly);
        EXPECT_EQ(more->test(1), s.more);
        EXPECT_EQ(fewer->test(1), s.fewer);
    }
    // Past 24 days of play the difference no longer fits 32 bits: still "more than".
    jxtest::setGameClock(int64_t(30) * 24 * 3600 * 1000, 66);
    EXPECT_TRUE(more->test(1));
    EXPECT_FALSE(fewer->test(1));
    // A clock that has not started holds nothing.
    gameClock.init();
    EXPECT_FALSE(exactly->test(1));
    EXPECT_FALSE(fewer->test(1));
}

TEST(missionConditions, ACountdownConditionReadsOnlyARunningCountdownInWholeSeconds) {
    jxtest::fixedStepGameClock();
    scriptItems items;
    auto* reached =
        dynamic_cast<eaCCountdownReached*>(make(items, "CNDN", {"bomb", "exactly", "1"}));
    auto* fewer = make(items, "CNDN", {"bomb", "fewer than", "100"});
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(reached->created);
    // Never started: false whatever the comparison.
    EXPECT_FALSE(fewer->test(1));
    reached->countdown->start(2);
    jxtest::stepGameClock(1); // 66 ms on: 1 934 ms left
    EXPECT_TRUE(reached->test(1));
    EXPECT_TRUE(fewer->test(1));
    reached->countdown->stop();
    EXPECT_FALSE(fewer->test(1));
}

TEST(missionConditions, AnObjectiveHoldsInTheWantedStateOnlyInASlotThatHasOne) {
    scriptItems items;
    auto* done = make(items, "COBJ", {"2", "complete"});
    auto* open = make(items, "COBJ", {"2", "incomplete"});
    auto* empty = make(items, "COBJ", {"3", "incomplete"});
    auto* outside = make(items, "COBJ", {"9", "incomplete"});
    // No objective list outside a game.
    EXPECT_FALSE(open->test(1));
    objectiveList list;
    gameObjectives = &list;
    list.setObjective(2, "Hold the bridge");
    EXPECT_TRUE(open->test(1));
    EXPECT_FALSE(done->test(1));
    list.setState(2, 1);
    EXPECT_TRUE(done->test(1));
    EXPECT_FALSE(open->test(1));
    EXPECT_FALSE(empty->test(1));
    EXPECT_FALSE(outside->test(1));
    gameObjectives = nullptr;
}

TEST(missionConditions, DestroyedObjectsSumTheCurrentPlayersKillsOverTheOwnersGroup) {
    jxtest::clearPlayersTable();
    player* killer = jxtest::playingPlayerAt(1, 1);
    jxtest::playingPlayerAt(2, 2);
    jxtest::playingPlayerAt(3, 2);
    // Player 1 destroyed two light tanks of player 2 and one of player 3, a laser of player 2.
    killer->addKill(2, 11), killer->addKill(2, 11), killer->addKill(3, 11), killer->addKill(2, 1);
    eaCPlayer records[eaCCuewire::kMaxPlayers];
    for (int i = 0; i < 3; ++i) {
        records[i].active = 1;
        records[i].kind = 1;
    }
    eaCCuewire system(createGameCondition, createGameAction, "none", records,
                      eaCCuewire::kMaxPlayers);
    scriptItems items;
    struct Case {
        std::vector<std::string> values;
        bool holds;
    } cases[] = {
        {{"current player", "exactly", "3", "light tank", "players"}, true},
        {{"current player", "exactly", "2", "light tank", "player 2"}, true},
        {{"current player", "exactly", "1", "light tank", "player 3"}, true},
        {{"current player", "exactly", "1", "laser", "players"}, true},
        // Kills are kept of types 0..74: a category code holds nothing.
        {{"current player", "more than or exactly", "0", "any building", "players"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values[4] + " " + c.values[3]);
        auto* destroyed = make(items, "DEST", c.values);
        EXPECT_EQ(destroyed->testGroup(&system, 1), c.holds);
        // The kills are the current player's: player 2 destroyed nothing.
        if (c.holds)
            EXPECT_FALSE(destroyed->testGroup(&system, 2));
    }
    jxtest::clearPlayersTable();
}

TEST(missionConditions, ActivePlayersAreCountedByTheirGroupWord) {
    jxtest::clearPlayersTable();
    jxtest::playingPlayerAt(0, 0);
    jxtest::playingPlayerAt(1, 1);
    jxtest::playingPlayerAt(2, 2);
    scriptItems items;
    struct Case {
        std::vector<std::string> values;
        bool holds;
    } cases[] = {
        {{"exactly", "1", "computer controlled players"}, true},
        {{"exactly", "1", "human controlled players"}, true},
        {{"exactly", "2", "players"}, true},
        {{"exactly", "1", "player 2"}, true},
        {{"exactly", "0", "player 3"}, true},
        // Without teams every occupied slot counts as a player without a team, slot 0 too.
        {{"exactly", "3", "neutral players"}, true},
        // An unknown word holds nothing, whatever the comparison.
        {{"more than or exactly", "0", "some players"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values[2] + " " + c.values[1]);
        EXPECT_EQ(make(items, "PLAC", c.values)->test(1), c.holds);
    }
    jxtest::clearPlayersTable();
}

TEST(missionConditions, NamedObjectsAndPlacesThatNameNothing) {
    jxtest::clearPlayersTable();
    jxtest::playingPlayerAt(2, 1);
    scriptItems items;
    struct Case {
        const char* ident;
        std::vector<std::string> values;
        bool holds;
    } cases[] = {
        {"NOBD", {"Nobody"}, true},
        {"NOBX", {"Nobody"}, false},
        {"NOBS", {"Nobody"}, false},
        {"NOBP", {"Nobody", "player 2"}, false},
        {"NONP", {"Nobody", "player 2"}, true},
        // A player past the nine slots: nobody's object belongs to it.
        {"NOBP", {"Nobody", "player 12"}, false},
        {"NONP", {"Nobody", "player 12"}, true},
        {"NOXL", {"Nobody", "Nowhere", "current player"}, false},
        {"NABC", {"Nobody", "Nothing"}, false},
        {"ABOA", {"Nobody", "Nothing"}, false},
        {"ABOU", {"fewer than", "1", "any object (eg smoke)", "Nothing"}, true},
        // No zone: no terrain feature, and so "no terrain features" holds.
        {"TFEL", {"Nowhere"}, false},
        {"TFNL", {"Nowhere"}, true},
        {"FOGA", {"players", "Nowhere"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ident);
        EXPECT_EQ(make(items, c.ident, c.values)->test(2), c.holds);
    }
    jxtest::clearPlayersTable();
}

} // namespace
