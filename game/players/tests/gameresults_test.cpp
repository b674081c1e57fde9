// The end-of-game results: each player's totals from its own counters and those it keeps for the
// other player numbers, the name of the local player's profile, the objectives' bonus for every
// player, the game's own values and the iteration over the filled slots.
#include "gui/camplayer.h"
#include "mission/objectives.h"
#include "players/gameplayers.h"
#include "players/gameresults.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "tests/support/levelrecords.h"
#include "tests/support/playertable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace {

player* playerAt(int32_t slot) {
    return cJxGamePlayers::getPlayer(slot);
}

void emptySlot(int32_t slot) {
    player* p = playerAt(slot);
    cJxGamePlayers::removePlayer(p);
    delete p;
}

class results : public testing::Test {
  protected:
    void SetUp() override {
        for (int n : {0, 1, 2, 4})
            jxtest::playingPlayerAt(n, n == 0 ? 0 : n == 1 ? 1 : 2);
        cJxGamePlayers::setLocalPlayer(1);
        gameObjectives = &objectives;
    }
    void TearDown() override { gameObjectives = nullptr; }
    static void kills(player* p, int32_t number, int32_t type, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            p->addKill(number, type);
    }
    objectiveList objectives;
};

TEST_F(results, APlayersTotalsCountItsOwnAndEveryOtherNumbersObjectsOfUnitsAndBuildings) {
    player* p = playerAt(2);
    p->addScore(1200);
    p->credits.peak = 7500.0f;
    // Own: units 1..30 and buildings 32..69; type 31, 70 and 0 are neither.
    for (auto [type, n] :
         {std::pair{1, 2}, {30, 3}, {31, 100}, {32, 4}, {69, 5}, {70, 100}, {0, 100}})
        p->setTypeCount(type, uint16_t(n));
    // Kept for other numbers 0..8: its own number 2 is skipped, player 8 counts; a number
    // outside the table is not kept.
    kills(p, 0, 5, 1);
    kills(p, 1, 40, 2);
    kills(p, 2, 5, 100);
    kills(p, 8, 12, 3);
    kills(p, 8, 33, 4);
    kills(p, 9, 5, 100);
    kills(p, 3, 31, 100);
    playerResult r;
    ASSERT_TRUE(r.fill(p));
    EXPECT_EQ(r.getOwnUnits(), 5);
    EXPECT_EQ(r.getOwnBuildings(), 9);
    EXPECT_EQ(r.getEnemyUnits(), 4);
    EXPECT_EQ(r.getEnemyBuildings(), 6);
    // Players have no name of their own; only the local player's result is named.
    EXPECT_STREQ(r.getName(), "");
    EXPECT_EQ(r.getKind(), 2);
    EXPECT_EQ(r.getScore(), 1200);
    EXPECT_FLOAT_EQ(r.getPeakCredits(), 7500.0f);
    EXPECT_FALSE(r.fill(nullptr));
}

TEST_F(results, TheLocalPlayerIsNamedAfterItsProfile) {
    theJx.profile = new camPlayer();
    theJx.profile->setName("Ada");
    playerResult local, other;
    local.fill(playerAt(1));
    other.fill(playerAt(2));
    delete theJx.profile;
    theJx.profile = nullptr;
    EXPECT_STREQ(local.getName(), "Ada");
    EXPECT_STREQ(other.getName(), "");
}

TEST_F(results, CompletedObjectivesWithATextAddTheirBonusToEveryPlayer) {
    objectives.setObjective(0, "Hold the ford");
    objectives.setState(0, 1);
    objectives.setObjective(3, "Take the hill");
    objectives.setState(3, 1);
    objectives.setObjective(4, "Lose nothing");
    objectives.setState(4, 2);
    objectives.setObjective(5, "");
    objectives.setState(5, 1);
    objectives.setState(6, 1); // no text
    playerAt(1)->addScore(300);
    playerResult a, b;
    a.fill(playerAt(1));
    b.fill(playerAt(2));
    EXPECT_EQ(a.getScore(), 10300);
    EXPECT_EQ(b.getScore(), 10000);
}

TEST_F(results, TheGameTakesEveryFilledSlotItsLevelAndItsObjectives) {
    emptySlot(2); // players 1 and 4
    levelData& level = jxtest::addLevel("demo02.qlv");
    std::snprintf(level.title, kLevelTextSize, "%s", "Twin Fords");
    level.levelNumber = 2;
    campaignLevelIndex = 0;
    gameOutcome = OUTCOME_WON;
    objectives.setObjective(2, "Hold the ford");
    objectives.setState(2, 1);
    playerAt(4)->addScore(77);
    theGameResults.collect();
    EXPECT_EQ(theGameResults.getCount(), 2);
    EXPECT_EQ(theGameResults.getLevelNumber(), 2);
    EXPECT_STREQ(theGameResults.getLevelName(), "Twin Fords");
    EXPECT_EQ(theGameResults.getOutcome(), OUTCOME_WON);
    EXPECT_NE(theGameResults.resultAt(0), nullptr);
    EXPECT_EQ(theGameResults.resultAt(1), nullptr);
    ASSERT_NE(theGameResults.resultAt(3), nullptr);
    EXPECT_EQ(theGameResults.resultAt(3)->getScore(), 5077);
    for (int32_t bad : {-1, 8})
        EXPECT_EQ(theGameResults.resultAt(bad), nullptr) << bad;
    const playerResult* first = theGameResults.firstResult();
    EXPECT_EQ(first, theGameResults.resultAt(0));
    EXPECT_EQ(theGameResults.nextResult(), theGameResults.resultAt(3));
    EXPECT_EQ(theGameResults.nextResult(), nullptr);
    EXPECT_EQ(theGameResults.nextResult(), nullptr);
    ASSERT_NE(theGameResults.objectiveAt(2), nullptr);
    EXPECT_EQ(theGameResults.objectiveAt(2)->text, "Hold the ford");
    EXPECT_EQ(theGameResults.objectiveAt(2)->state, 1);
    EXPECT_EQ(theGameResults.objectiveAt(0), nullptr);
    EXPECT_EQ(theGameResults.objectiveAt(8), nullptr);

    // A new collection frees the old results.
    emptySlot(4);
    gameObjectives = nullptr;
    theGameResults.collect();
    EXPECT_EQ(theGameResults.getCount(), 1);
    EXPECT_EQ(theGameResults.resultAt(3), nullptr);
    EXPECT_EQ(theGameResults.objectiveAt(2), nullptr);
}

} // namespace
