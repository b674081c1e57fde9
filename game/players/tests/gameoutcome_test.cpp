// The game's outcome: the winner when all others have lost (with its time and message), the
// single-player loss, undecided games, a decision taken once; and the heroes of a hero game at
// their "mphero" zones.
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "neterror.h"
#include "players/gameplayers.h"
#include "players/gameresults.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/zones.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "tests/support/playerstores.h"
#include "tests/support/playertable.h"
#include "tests/support/refusingfactory.h"
#include "tests/support/resets.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up players with given result states or hero zones, lets cJxGamePlayers decide the game or
// place the heroes, and checks what this leaves in the players, the results, the message log and
// the hero entries. Slot 1 is the local player in the outcome tests, so a game counts as won or
// lost from its side. Nearly all of the state is global: game type, lobby settings, clock, zone
// list and dialog slots. Each test therefore sets what it depends on before the call, and the
// fixtures take their own objects out again afterwards.
player* playerAt(int32_t slot) {
    return cJxGamePlayers::getPlayer(slot);
}

class outcome : public testing::Test {
  protected:
    void SetUp() override {
        // The dialog slot gets a plain pointer while the fixture keeps the ownership, so
        // TearDown() has to empty the slot before the log is destroyed.
        log = std::make_unique<inventory>(inventory::layoutRecord());
        theObjectDialog.menus[objectDialog::kMessageLog] = log.get();
        jxtest::clearJournal();
    }
    void TearDown() override { theObjectDialog.menus[objectDialog::kMessageLog] = nullptr; }
    // Players in slots 1..kinds.size() (1 human, 2 computer) with their result states; the
    // first is this machine's.
    static void players(const std::vector<int32_t>& kinds, const std::vector<int32_t>& states) {
        // Slot 0 holds the neutral player, which is why the first entry of the lists lands in slot
        // 1. Both lists need the same length, as one index reads them both. In the states 1 is
        // still playing, 2 lost and 3 won.
        jxtest::playingPlayerAt(0, 0);
        for (size_t i = 0; i < kinds.size(); ++i) {
            player* p = jxtest::playingPlayerAt(int32_t(i) + 1, kinds[i]);
            p->setResultState(states[i]);
            // With units, a player's own evaluation keeps the state it was given.
            p->setUnitCount(1);
        }
        cJxGamePlayers::setLocalPlayer(1);
    }
    // What reached the message log.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const inventory::msgItem& m : log->history())
            texts.push_back(m.text);
        return texts;
    }
    std::unique_ptr<inventory> log;
};

TEST_F(outcome, TheLastPlayerStandingWinsWithItsTimeAndAHumanIsTold) {
    // Both computer players have lost already, which leaves the local human as the last one
    // standing.
    players({1, 2, 2}, {1, 2, 2});
    lobbyGameType = 3;
    // The limit is two minutes, or 120000 ms, and the clock below stops soon after 2500, so this
    // win comes from the others' defeat and not from the score.
    lobbyTimeLimit = 2;
    // The clock on its fixed step, as in a recorded game.
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    while (gameClock.getTime() < 2500)
        gameClock.update(true);
    EXPECT_TRUE(cJxGamePlayers::checkOutcome());
    EXPECT_EQ(playerAt(1)->getResultState(), 3);
    // End times are whole seconds: 2500 / 1000 gives 2.
    EXPECT_EQ(playerAt(1)->getEndTime(), int32_t(gameClock.getTime() / 1000));
    EXPECT_GE(playerAt(1)->getEndTime(), 2);
    EXPECT_EQ(playerAt(2)->getResultState(), 2);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("YOU WIN"), std::string::npos);
    EXPECT_EQ(gameOutcome, OUTCOME_WON);
    EXPECT_EQ(cJx::isResultShown(), OUTCOME_WON);
    EXPECT_TRUE(isEndCountdownRunning());
    // The game ended with its results.
    EXPECT_EQ(theGameResults.getOutcome(), OUTCOME_WON);
    // Three players are in the results; the neutral one in slot 0 is not counted.
    EXPECT_EQ(theGameResults.getCount(), 3);
    EXPECT_EQ(theGameResults.getLength(), int32_t(gameClock.getTime() / 1000));
    // Decided once: later updates only answer.
    jxtest::clearJournal();
    EXPECT_TRUE(cJxGamePlayers::checkOutcome());
    EXPECT_TRUE(jxtest::journal().empty());
}

TEST_F(outcome, DecisionsByTheStatesOfThePlayers) {
    // The outcome is the local player's, and "after" lists the states from slot 1 on. In the
    // fourth row player 2 is the only one left and goes from playing to won (1 to 3), while the
    // local player keeps its 2. The row where everybody lost is decided too, though nobody wins.
    struct Case {
        const char* what;
        bool network;
        std::vector<int32_t> kinds, states;
        bool decided;
        int32_t outcome;
        const char* message;
        std::vector<int32_t> after;
    } cases[] = {
        {"everybody still plays",
         false,
         {1, 2, 2},
         {1, 1, 1},
         false,
         OUTCOME_OPEN,
         nullptr,
         {1, 1, 1}},
        {"alone, the local human lost while others play",
         false,
         {1, 2, 2},
         {2, 1, 1},
         true,
         OUTCOME_LOST,
         nullptr,
         {2, 1, 1}},
        {"in a network game the others play on",
         true,
         {1, 1, 2},
         {2, 1, 1},
         false,
         OUTCOME_OPEN,
         nullptr,
         {2, 1, 1}},
        {"the local human lost to the last one standing",
         true,
         {1, 2, 2},
         {2, 1, 2},
         true,
         OUTCOME_LOST,
         "YOU LOST",
         {2, 3, 2}},
        {"a winner makes everyone still playing a winner",
         false,
         {1, 2, 2},
         {1, 3, 1},
         true,
         OUTCOME_WON,
         "YOU WIN",
         {3, 3, 3}},
        {"everybody lost", true, {1, 2}, {2, 2}, true, OUTCOME_LOST, "YOU LOST", {2, 2}},
        {"a computer player of this machine is told nothing",
         false,
         {2, 2},
         {1, 2},
         true,
         OUTCOME_WON,
         nullptr,
         {3, 2}},
    };
    for (const Case& c : cases) {
        // The log is the test's own: out of the slot before the reset closes every dialog.
        TearDown();
        jxtest::resetAll();
        // A new log for each row keeps earlier messages out of the counts, and it leaves the
        // fixture as the framework's own closing TearDown() expects it.
        SetUp();
        networkGame = c.network;
        players(c.kinds, c.states);
        EXPECT_EQ(cJxGamePlayers::checkOutcome(), c.decided) << c.what;
        EXPECT_EQ(gameOutcome, c.outcome) << c.what;
        EXPECT_EQ(cJx::isResultShown(), c.outcome) << c.what;
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(playerAt(int32_t(i) + 1)->getResultState(), c.after[i]) << c.what << i;
        if (c.message) {
            ASSERT_EQ(messages().size(), 1u) << c.what;
            EXPECT_NE(messages()[0].find(c.message), std::string::npos) << c.what;
        } else {
            // A row without a message demands an empty log, not just a different text.
            EXPECT_TRUE(messages().empty()) << c.what;
        }
    }
    // The flag is global and would otherwise reach the tests that run later.
    networkGame = false;
}

// The limit is given in minutes: the players decide a timed game by score once the game clock
// reaches it in milliseconds, not before.
TEST_F(outcome, ATimedGameIsDecidedByScoreAtItsLimitInMinutes) {
    players({1, 2}, {1, 1});
    // Neither player has lost, so only the scores can decide: 20 beats 10, and the local player in
    // slot 1 loses.
    playerAt(1)->addScore(10);
    playerAt(2)->addScore(20);
    lobbyGameType = 3;
    lobbyTimeLimit = 1;
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    // One minute is 60000 ms. The clock stops at the first step at or past 59000, which has to lie
    // below the limit for the undecided check to mean anything.
    while (gameClock.getTime() < 59000)
        gameClock.update(true);
    EXPECT_FALSE(cJxGamePlayers::checkOutcome());
    EXPECT_EQ(playerAt(2)->getResultState(), player::kPlaying);
    while (gameClock.getTime() < 60000)
        gameClock.update(true);
    EXPECT_TRUE(cJxGamePlayers::checkOutcome());
    EXPECT_EQ(playerAt(1)->getResultState(), player::kLost);
    EXPECT_EQ(playerAt(2)->getResultState(), player::kWon);
    EXPECT_EQ(gameOutcome, OUTCOME_LOST);
}

TEST_F(outcome, WithoutPlayersNothingIsDecided) {
    // With only the neutral player in the table, having no opponents must not pass for having
    // beaten them all.
    jxtest::playingPlayerAt(0, 0);
    EXPECT_FALSE(cJxGamePlayers::checkOutcome());
    EXPECT_EQ(gameOutcome, OUTCOME_OPEN);
}

// Adds three players and three hero entries to the outcome fixture, in the settings of a hero game
// (game type 0, lobby type 4). The entry for a player is its slot less one, so player 3 uses entry
// 2.
class heroPlacement : public outcome {
  protected:
    void SetUp() override {
        outcome::SetUp();
        gameType = 0;
        lobbyGameType = 4;
        for (int n = 0; n <= 3; ++n)
            jxtest::playingPlayerAt(n, n == 0 ? 0 : 1);
        for (int n = 0; n < 3; ++n)
            heroInfo::add(("hero" + std::to_string(n)).c_str(), 0, 0, 0, 0, 0);
    }
    // The heroes made (no live-object list owns them) go before their owners.
    void TearDown() override {
        jxtest::deleteUnlistedObjects();
        outcome::TearDown();
    }
    struct position {
        const char* name;
        float x, z;
    };
    static void zones(const std::vector<position>& list) {
        // Each call replaces the whole list, so a test can go through several layouts.
        theZoneList->clear();
        for (const position& p : list)
            theZoneList->addPositionZone(new positionZone(nullptr, p.x, 0.0f, p.z, p.name));
    }
};

TEST_F(heroPlacement, EachPlayerWithItsZoneGetsItsHero) {
    // Player 2 has no zone; "mphero" and "mphero10" are no hero zones of any player.
    zones({{"mphero", 1, 1},
           {"mphero3", 30, 31},
           {"mphero1", 10, 11},
           {"mphero1", 90, 91},
           {"mphero10", 5, 5}});
    // Heroes come in the order of the players, not of the zones: player 1's is first although
    // "mphero3" stands earlier in the list. Of the two "mphero1" zones the first, at 10 and 11, is
    // used.
    cJxGamePlayers::placeHeroes();
    ASSERT_EQ(jxtest::playersObjects().size(), 2u);
    std::vector<sob*> made;
    for (game_object* o : jxtest::playersObjects())
        made.push_back(static_cast<sob*>(o));
    EXPECT_EQ(made[0]->owner, playerAt(1));
    EXPECT_EQ(made[1]->owner, playerAt(3));
    EXPECT_EQ(made[0]->objType, 2);
    EXPECT_EQ(made[0]->heroIndex, 0);
    EXPECT_EQ(made[1]->heroIndex, 2);
    EXPECT_EQ(made[0]->position.x, 10.0f);
    EXPECT_EQ(made[0]->position.y, 0.0f);
    EXPECT_EQ(made[0]->position.z, 11.0f);
    EXPECT_EQ(made[1]->position.x, 30.0f);
    EXPECT_EQ(made[1]->position.z, 31.0f);
    EXPECT_EQ(heroInfo::get(0)->objectHandle, made[0]->handleRecord.handle);
    // An entry whose hero was not made keeps the handle 0.
    EXPECT_EQ(heroInfo::get(1)->objectHandle, 0);
    EXPECT_EQ(heroInfo::get(2)->objectHandle, made[1]->handleRecord.handle);
    EXPECT_EQ(playerAt(1)->getPendingObjects(), 1);
    EXPECT_EQ(playerAt(2)->getPendingObjects(), 0);
    EXPECT_EQ(playerAt(3)->getPendingObjects(), 1);
}

TEST_F(heroPlacement, OnlyAHeroGameOutsideTheCampaignWithHeroZonesPlacesHeroes) {
    // Only the first row meets every condition; each of the others breaks at least one and must
    // place nothing.
    struct Case {
        const char* what;
        int32_t gameType, lobbyType;
        const char* zone;
        bool placed;
    } cases[] = {
        {"a hero game", 0, 4, "mphero1", true},
        {"a campaign", 1, 4, "mphero1", false},
        {"a timed game", 2, 3, "mphero1", false},
        {"no hero zone", 0, 4, "mphero", false},
    };
    for (const Case& c : cases) {
        jxtest::clearJournal();
        // The hero of the row before has to go first, or it would be counted again in this one.
        jxtest::deleteUnlistedObjects();
        gameType = c.gameType;
        lobbyGameType = c.lobbyType;
        zones({{c.zone, 1, 2}});
        cJxGamePlayers::placeHeroes();
        EXPECT_EQ(jxtest::playersObjects().size(), c.placed ? 1u : 0u) << c.what;
    }
}

TEST_F(heroPlacement, AHeroThatCannotBeMadeLeavesItsEntryAlone) {
    // The reference is kept because the factory notes the types it was asked for during the
    // placement.
    const jxtest::refusingFactory& factory = jxtest::refuseMakes(*playerAt(1));
    zones({{"mphero1", 1, 2}});
    cJxGamePlayers::placeHeroes();
    EXPECT_EQ(factory.asked, std::vector<int32_t>{2});
    EXPECT_EQ(heroInfo::get(0)->objectHandle, 0);
    // The pending count goes up to 1 even though the factory made no object; only the hero's entry
    // stays untouched.
    EXPECT_EQ(playerAt(1)->getPendingObjects(), 1);
}

} // namespace
