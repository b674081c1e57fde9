// The single-player end statistics: the game time in minutes and seconds, the score, a comment
// of the outcome's table, the objectives wrapped with one mark per objective, the two columns
// (no opponent's column without a second record), and the two exits: the score entered in the
// high-score table, the campaign moved on after a win and the tick asked to leave.
#include "gui/spendstats.h"

#include "gui/camplayer.h"
#include "gui/jxcimage.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "gui/tests/captions.h"
#include "mission/objectives.h"
#include "oxfile.h"
#include "players/gameresults.h"
#include "players/hiscores.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/gameclock.h"
#include "tests/support/playertable.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

class spEndStats : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        theJx.profile = new camPlayer();
        theJx.profile->setName("Ada");
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        newGameObjectives();
        jxtest::localPlayerAt(1)->addScore(300);
        jxtest::setGameClock(3725000, 66);
        campaignLevel = 4;
        campaignLevelReached = 4;
        leaveRequest = 0;
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        deleteGameObjectives();
        jxtest::deleteTablePlayers();
        delete theJx.profile;
        theJx.profile = nullptr;
        delete theJx.hiscores;
        theJx.hiscores = nullptr;
        cJx::setResultShown(0);
        leaveRequest = 0;
        FrontEndTest::TearDown();
    }
    static void collect(int32_t outcome) {
        cJx::setResultShown(outcome);
        theGameResults.collect();
    }
    static std::string columnLine(JXSTRING_TYPE text, int value) {
        char out[128];
        std::snprintf(out, sizeof out, "%s %3d", getString(text), value);
        return out;
    }
};

TEST_F(spEndStats, TheTimeTheScoreAndACommentOfTheOutcome) {
    for (int32_t outcome : {1, 2}) {
        collect(outcome);
        SPEndStats screen(dInfo(0, 0, 640, 480, 4, 0, 0));
        EXPECT_EQ(GAME_STATE, GAME_END_STATS);
        EXPECT_TRUE(jxtest::emptyCaptions(screen).empty());
        ASSERT_TRUE(screen.getTimeText() && screen.getScoreText() && screen.getCommentText());
        // 3725 s: 62 minutes and 5 seconds.
        EXPECT_EQ(std::string(screen.getTimeText()->text),
                  "62 " + std::string(getString(469)) + " :  5 " + getString(470));
        EXPECT_STREQ(screen.getScoreText()->text, "000300");
        const int32_t table = outcome == 1 ? SPEndStats::kWinComments : SPEndStats::kLoseComments;
        bool inTable = false;
        for (int32_t i = 0; i < SPEndStats::kComments; ++i)
            inTable = inTable || std::string(getString(JXSTRING_TYPE(table + i))) ==
                                     screen.getCommentText()->text;
        EXPECT_TRUE(inTable) << outcome << ": " << screen.getCommentText()->text;
    }
}

TEST_F(spEndStats, AnObjectiveOfThreeLinesTakesThreeLinesAndOneMark) {
    // Glyphs are 8 wide: 360 units hold 45 characters.
    const std::string longText = "Hold the bridge at the river crossing until the relief column "
                                 "arrives from the north and then escort the convoy to the base";
    gameObjectives->setObjective(0, "Destroy the radar");
    gameObjectives->setState(0, 1);
    gameObjectives->setObjective(2, longText.c_str());
    gameObjectives->setState(2, 0);
    collect(1);
    SPEndStats screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    jxcTextList* list = screen.getObjectiveList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->lines.count, 4);
    EXPECT_STREQ(list->lines[0], "Destroy the radar");
    // The lines keep the spaces they were cut at.
    std::string joined;
    for (int i = 1; i < 4; ++i) {
        std::string part = list->lines[i];
        part.erase(part.find_last_not_of(' ') + 1);
        joined += (i > 1 ? " " : "") + part;
    }
    EXPECT_EQ(joined, longText);
    // A tick on the first, a cross on the first line of the second, nothing further.
    const bool shown[SPEndStats::kMarks] = {true, true, false, false, false, false, false, false};
    for (int i = 0; i < SPEndStats::kMarks; ++i) {
        ASSERT_NE(screen.getMark(i), nullptr);
        EXPECT_EQ(screen.getMark(i)->shown, shown[i]) << i;
    }
    EXPECT_NE(screen.getMark(0)->textureBox.getMin().x, screen.getMark(1)->textureBox.getMin().x)
        << "a tick and a cross";
}

TEST_F(spEndStats, TheColumnsOfThePlayerAndTheOpponent) {
    for (bool opponent : {false, true}) {
        if (opponent)
            jxtest::playingPlayerAt(2, 2)->credits.peak = 77.9f;
        jxtest::localPlayerAt(1)->credits.peak = 1234.6f;
        collect(2);
        SPEndStats screen(dInfo(0, 0, 640, 480, 4, 0, 0));
        ASSERT_NE(screen.getColumn(0), nullptr);
        EXPECT_EQ(screen.getColumnLine(0, 0), columnLine(475, 0));
        EXPECT_EQ(screen.getColumnLine(0, 1), columnLine(473, 0));
        EXPECT_EQ(screen.getColumnLine(0, 2), columnLine(474, 1234)) << "whole credits";
        EXPECT_EQ(screen.getColumnLine(0, 3), nullptr);
        EXPECT_EQ(screen.getColumn(1) != nullptr, opponent);
        if (opponent)
            EXPECT_EQ(screen.getColumnLine(1, 2), columnLine(474, 77));
    }
}

TEST_F(spEndStats, TheExitsEnterTheScoreAndAskTheTickToLeave) {
    // The campaign's levels 4 and 5 (at indexes 0 and 1), and 7 with no level after it. The
    // mission just played stands at index 0, where the score goes.
    theJx.clearLevelList();
    for (int32_t n : {4, 5, 7}) {
        theJx.levels.add(new levelData());
        theJx.levels[theJx.levels.count - 1]->levelNumber = n;
    }
    const struct {
        uint16_t button;
        int32_t outcome;
        int32_t current; // the campaign's current level before, and after it
        int32_t request;
        int32_t reached; // the campaign's level reached after it
        int32_t currentAfter;
        int32_t index; // the level played next (0 the mission just played)
    } cases[] = {
        {SPEndStats::kMainMenuButton, 1, 4, 1, 5, 4, 1},
        {SPEndStats::kNextButton, 1, 4, LEAVE_NEXT_LEVEL, 5, 5, 1}, // the next mission
        {SPEndStats::kNextButton, 2, 4, LEAVE_NEXT_LEVEL, 4, 4, 0}, // the same one again
        {SPEndStats::kMainMenuButton, 2, 4, 1, 4, 4, 0},
        {SPEndStats::kNextButton, 1, 7, 1, 8, 7, -1}, // the last: the main menu
    };
    for (const auto& c : cases) {
        delete theJx.hiscores;
        theJx.hiscores = new hiscoreTable();
        theJx.hiscores->appendEmpty();
        // The table's row of the mission just played (level 4).
        ASSERT_TRUE(theJx.hiscores->submit(0, 100, "KEM", "Level", 10, 10, 10, 4, false));
        campaignLevel = c.current;
        campaignLevelReached = c.current;
        campaignLevelIndex = 0;
        leaveRequest = 0;
        collect(c.outcome);
        SPEndStats screen(dInfo(0, 0, 640, 480, 4, 0, 0));
        jxComponant* button = screen.findComponant(int16_t(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(screen.command(jxcMenu::kRelease, button, 0, 0), jxcMenu::kNothing)
            << "a release away from it";
        EXPECT_EQ(leaveRequest, 0);
        EXPECT_EQ(screen.command(jxcMenu::kRelease, button, 0, 1), jxcMenu::kClose);
        EXPECT_EQ(leaveRequest, c.request) << c.button << " " << c.outcome;
        EXPECT_EQ(campaignLevelReached, c.reached) << c.button << " " << c.outcome;
        EXPECT_EQ(campaignLevel, c.currentAfter) << c.button << " " << c.outcome;
        EXPECT_EQ(campaignLevelIndex, c.index) << c.button << " " << c.outcome;
        const hiscoreEntry* e = theJx.hiscores->entryAt(0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getScore(), 300);
        EXPECT_STREQ(e->getName(), "Ada");
        EXPECT_STREQ(e->getText(), "Level");
    }
    theJx.clearLevelList();
}

} // namespace
