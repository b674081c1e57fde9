// The multiplayer end statistics: the rows' order (winners first, then the later decision, then
// the higher score), a player still playing without a result text, the credits' whole part, the
// local player under the profile's name, a network game's session players each with their own
// game player's result, and OK back to the front end.
#include "gui/mpendstats.h"

#include "gui/camplayer.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/playertable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

MPEndStats::row rowOf(const char* name, bool won, int32_t decided, int32_t score) {
    MPEndStats::row r;
    r.name = name;
    r.won = won;
    r.decisionSeconds = decided;
    r.scoreValue = score;
    return r;
}

TEST(endStatistics, WinnersComeFirstThenTheLaterDecisionThenTheHigherScore) {
    MPEndStats::row rows[] = {rowOf("lost early", false, 100, 900),
                              rowOf("won early", true, 200, 5), rowOf("won late", true, 300, 1),
                              rowOf("won late, more", true, 300, 7),
                              rowOf("lost late", false, 400, 2)};
    MPEndStats::sortRows(rows, 5);
    const char* expected[] = {"won late, more", "won late", "won early", "lost late", "lost early"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i].name, expected[i]) << i;
}

class endStatisticsScreen : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        theJx.profile = new camPlayer();
        theJx.profile->setName("Ada");
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        jxtest::deleteTablePlayers();
        delete theJx.profile;
        theJx.profile = nullptr;
        FrontEndTest::TearDown();
    }
    static player* playerWith(int32_t number, int32_t kind, int32_t state, int32_t seconds,
                              int32_t score, float peak) {
        player* p = jxtest::playingPlayerAt(number, kind);
        p->setResultState(state);
        p->setEndTime(seconds);
        p->addScore(score);
        p->credits.peak = peak;
        return p;
    }
    // OK closes the screen and leads to the front end's screen.
    static void expectOkLeadsTo(MPEndStats& screen, int32_t dialog) {
        jxComponant* ok = screen.findComponant(int16_t(MPEndStats::kOkButton));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(screen.command(jxcMenu::kRelease, ok, 0, 1), jxcMenu::kClose);
        EXPECT_EQ(pendingFrontEndDialog, dialog);
        EXPECT_EQ(GAME_STATE, GAME_TO_FRONTEND);
    }
};

TEST_F(endStatisticsScreen, TheRowsOfASkirmishShowEachPlayersResult) {
    gameType = 0;
    chooseCpuNames();
    playerWith(1, 1, player::kWon, 125, 300, 1234.9f);
    playerWith(2, 2, player::kPlaying, 0, 50, 10.0f);
    playerWith(3, 2, player::kLost, 61, 80, 99.5f);
    cJxGamePlayers::setLocalPlayer(1);
    GAME_STATE = GAME_RUNNING;
    MPEndStats screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    EXPECT_EQ(GAME_STATE, GAME_END_STATS);
    const MPEndStats::row& first = screen.getRow(0);
    EXPECT_EQ(first.name, "Ada");
    EXPECT_EQ(first.result, getString(692));
    EXPECT_EQ(first.credits, "001234");
    EXPECT_EQ(first.score.find("000300"), 3u);
    // The lost player decided at 61 s goes before the one still playing (decided at 0).
    EXPECT_EQ(screen.getRow(1).name, getCpuName(2));
    char lost[64];
    std::snprintf(lost, sizeof lost, getString(693), 1, 1);
    EXPECT_EQ(screen.getRow(1).result, lost);
    EXPECT_EQ(screen.getRow(2).name, getCpuName(1));
    EXPECT_EQ(screen.getRow(2).result, " ") << "still playing";
    EXPECT_TRUE(screen.getRow(3).empty());
    // OK: back to the main menu after a skirmish.
    expectOkLeadsTo(screen, 16);
}

// A network game's rows are the session's players as the lobby listed them, by name and lobby
// colour; the game start put the session's player i in slot i + 1 with the colour index one less
// than its lobby colour (colours need not follow the list after players left and came). Each
// row shows its own player's result, and OK leads back to the session list.
TEST_F(endStatisticsScreen, TheRowsOfANetworkGameShowEachSessionPlayersOwnResult) {
    gameType = 2;
    const struct SessionPlayer {
        const char* name;
        int32_t lobbyColour;
        int32_t kind;
        int32_t state;
        int32_t decided;
        int32_t score;
    } session[] = {
        {"Host", 1, 1, player::kWon, 200, 500},
        {"Guest", 3, 1, player::kLost, 90, 40},
        {"Sentinel", 2, 2, player::kLost, 60, 30},
        {"Warden", 4, 2, player::kLost, 30, 20},
    };
    for (int32_t i = 0; i < 4; ++i) {
        const SessionPlayer& s = session[i];
        lobbyPlayerNames[i] = new char[std::strlen(s.name) + 1];
        std::strcpy(lobbyPlayerNames[i], s.name);
        lobbyPlayerColours[i] = s.lobbyColour;
        player* p = playerWith(i + 1, s.kind, s.state, s.decided, s.score, 0.0f);
        p->setColourIndex(s.lobbyColour - 1);
    }
    cJxGamePlayers::setLocalPlayer(2);
    GAME_STATE = GAME_RUNNING;
    MPEndStats screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    // The winner first, then the later decisions first.
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(session[i].name);
        const MPEndStats::row& r = screen.getRow(i);
        EXPECT_EQ(r.name, session[i].name);
        EXPECT_EQ(r.won, session[i].state == player::kWon);
        EXPECT_EQ(r.decisionSeconds, session[i].decided);
        EXPECT_EQ(r.scoreValue, session[i].score);
        const player* own = cJxGamePlayers::getPlayer(i + 1);
        EXPECT_EQ(r.colour.getARGB(), own->getColour() | 0xFF000000u);
    }
    char guestOut[64];
    std::snprintf(guestOut, sizeof guestOut, getString(693), 1, 30);
    EXPECT_EQ(screen.getRow(1).result, guestOut);
    EXPECT_TRUE(screen.getRow(4).empty());
    expectOkLeadsTo(screen, 46);
    gameType = 1;
}

} // namespace
