// The level selection: the level filter (valid levels, one player in a campaign, names cut to 372
// units, at most 100 rows), the details of a row (objective lines, scores, facts, the preview's
// texture box), and the buttons (a level started, back to the main menu, the network screens).
#include "gui/selectgame.h"

#include "gui/camplayer.h"
#include "gui/jxcimage.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "gui/tests/listclick.h"
#include "ingame/mousep.h"
#include "mission/objectives.h"
#include "players/hiscores.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

class levelSelection : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        jxtest::useTestScreens().real.insert(SelectGameDialog::kDialogId);
        GAME_STATE = GAME_FRONTEND;
        theJx.hiscores = new hiscoreTable();
        theJx.profile = new camPlayer();
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        delete theJx.hiscores;
        theJx.hiscores = nullptr;
        delete theJx.profile;
        theJx.profile = nullptr;
        theJx.clearLevelList();
        FrontEndTest::TearDown();
    }
    // A level of the list: valid, its number, players and name.
    levelData* addLevel(int32_t number, int32_t players, const char* title, bool valid = true) {
        auto* level = new levelData();
        level->prepare(("..\\WorldData\\User\\level" + std::to_string(number) + ".qlv").c_str());
        std::strncpy(level->title, title, kLevelTextSize - 1);
        level->levelNumber = number;
        level->maxPlayers = players;
        level->valid = valid;
        level->mapWidth = 128;
        level->mapHeight = 96;
        level->playArea = oxCBox2d(16, 32, 240, 224);
        theJx.levels.add(level);
        return level;
    }
    SelectGameDialog* open() {
        EXPECT_TRUE(theObjectDialog.openDialog(SelectGameDialog::kDialogId, 0, 0x15, false));
        return dynamic_cast<SelectGameDialog*>(theObjectDialog.menus[SelectGameDialog::kDialogId]);
    }
    static int rows() {
        int n = 0;
        while (n < kLevelRows && levelRowNames[n])
            ++n;
        return n;
    }
};

TEST_F(levelSelection, TheFilterListsValidLevelsAndInACampaignOnlyThoseForOnePlayer) {
    addLevel(1, 1, "First");
    addLevel(2, 4, "Skirmish");
    addLevel(3, 1, "Unread", false);
    addLevel(4, 1, "Fourth");
    gameType = 1;
    EXPECT_TRUE(buildLevelRows(levelRowNames, levelRowIndex));
    ASSERT_EQ(rows(), 2);
    EXPECT_STREQ(levelRowNames[0], "First");
    EXPECT_EQ(levelRowIndex[1], 3);
    freeLevelRows();
    gameType = 0;
    EXPECT_TRUE(buildLevelRows(levelRowNames, levelRowIndex));
    EXPECT_EQ(rows(), 3);
    freeLevelRows();
    // A wide name is cut to the longest prefix of 372 units (46 glyphs of 8).
    theJx.clearLevelList();
    addLevel(5, 1, std::string(60, 'W').c_str());
    EXPECT_TRUE(buildLevelRows(levelRowNames, levelRowIndex));
    EXPECT_EQ(std::strlen(levelRowNames[0]), 46u);
    freeLevelRows();
    // At most 100 rows.
    theJx.clearLevelList();
    for (int i = 0; i < 105; ++i)
        addLevel(i, 1, "L");
    EXPECT_TRUE(buildLevelRows(levelRowNames, levelRowIndex));
    EXPECT_EQ(rows(), 100);
    EXPECT_EQ(levelRowNames[100], nullptr);
    freeLevelRows();
    theJx.clearLevelList();
    EXPECT_FALSE(buildLevelRows(levelRowNames, levelRowIndex));
}

TEST_F(levelSelection, TheDetailsOfARowFollowTheLevel) {
    levelData* a = addLevel(3, 1, "Ridge");
    a->objectives->setObjective(0, "Hold the ridge against every attack that comes from the "
                                   "north until the relief column has crossed the river");
    a->objectives->setObjective(2, "Keep the bridge");
    levelData* b = addLevel(150, 1, "Beyond");
    theJx.hiscores->appendEmpty();
    theJx.hiscores->submit(0, 4321, "ANN", "Ridge", 1, 1, 1, 3, false);
    theJx.hiscores->appendEmpty();
    theJx.hiscores->submit(1, 55, "BOB", "Beyond", 1, 1, 1, 150, false);
    theJx.profile->recordResult(3, false, nullptr);
    gameType = 1;
    campaignLevelReached = 9;
    SelectGameDialog* screen = open();
    ASSERT_NE(screen, nullptr);
    // Row 0: the first objective wrapped (its further lines indented), the empty slot's two
    // spaces, the third objective.
    const auto line = [&](int i) {
        const char* text = screen->getObjectiveLine(i);
        return std::string(text ? text : "(none)");
    };
    EXPECT_NE(line(0).rfind("    ", 0), 0u);
    int next = 1;
    while (line(next).rfind("    ", 0) == 0)
        ++next;
    EXPECT_GE(next, 3) << "the long objective takes three lines or more";
    EXPECT_EQ(line(next), "  ");
    EXPECT_EQ(line(next + 1), "Keep the bridge");
    EXPECT_STREQ(screen->getHighScore()->text, "004321");
    EXPECT_STREQ(screen->getBestScore()->text, "000000");
    // Row 1: a level number above 100 has no best score of the profile.
    screen->showLevel(1);
    EXPECT_STREQ(screen->getHighScore()->text, "000055");
    EXPECT_STREQ(screen->getBestScore()->text, "000000");
    // A level without a high score blanks both.
    b->levelNumber = 151;
    screen->showLevel(1);
    EXPECT_STREQ(screen->getHighScore()->text, " ");
    EXPECT_STREQ(screen->getBestScore()->text, " ");
    // The preview over the playable area, as every power-of-two size maps it: c / 256.
    const oxCBox2d box = screen->getPreview()->textureBox;
    EXPECT_FLOAT_EQ(box.getMin().x, 16.0f / 256.0f);
    EXPECT_FLOAT_EQ(box.getMax().y, 224.0f / 256.0f);
    EXPECT_STREQ(screen->getPreview()->fileName, "..\\WorldData\\User\\level150.qlv.tga");
    // Row -1 removes the preview only.
    screen->showLevel(-1);
    EXPECT_EQ(screen->getPreview(), nullptr);
}

TEST(previewBox, EverySizeMapsTheAreaOntoAMapOf256) {
    const oxCBox2d area(8, 16, 128, 200);
    for (int32_t size : {1, 2, 64, 128, 256, 512, 1024}) {
        const oxCBox2d box = previewTextureBox(area, size);
        EXPECT_FLOAT_EQ(box.getMin().x, 8.0f / 256.0f) << size;
        EXPECT_FLOAT_EQ(box.getMin().y, 16.0f / 256.0f) << size;
        EXPECT_FLOAT_EQ(box.getMax().x, 128.0f / 256.0f) << size;
        EXPECT_FLOAT_EQ(box.getMax().y, 200.0f / 256.0f) << size;
    }
}

// A click on a row through the dialog manager selects it, and the details follow: in a campaign
// the row of the level reached shows first, so a player who wants another mission clicks it.
TEST_F(levelSelection, AClickOnARowSelectsItsLevel) {
    addLevel(1, 1, "First")->objectives->setObjective(0, "Find it");
    addLevel(2, 1, "Second")->objectives->setObjective(0, "Hold it");
    gameType = 1;
    campaignLevelReached = 1;
    SelectGameDialog* screen = open();
    ASSERT_NE(screen, nullptr);
    jxcTextList* list = screen->getLevelList()->list;
    // The list takes its place and measures its lines when drawn.
    screen->draw(36);
    ASSERT_GT(list->lineHeight, 0.0f);
    ASSERT_EQ(list->selected, 1) << "the row at the level list's position 1 shows first";
    EXPECT_STREQ(screen->getObjectiveLine(0), "Hold it");
    const auto click = [&](int32_t line) { guitest::clickListLine(*list, line); };
    click(0);
    EXPECT_EQ(list->selected, 0);
    EXPECT_STREQ(screen->getObjectiveLine(0), "Find it");
    click(1);
    EXPECT_EQ(list->selected, 1);
    EXPECT_STREQ(screen->getObjectiveLine(0), "Hold it");
}

TEST_F(levelSelection, SkirmishFactsListTheLevelsNumbers) {
    levelData* level = addLevel(7, 4, "Open");
    std::strncpy(level->dateText, "v2", kLevelTextSize - 1);
    std::strncpy(level->terrainText, "Desert", kLevelTextSize - 1);
    gameType = 0;
    SelectGameDialog* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::string(screen->getFact(0)), std::string(getString(465)) + " :7");
    EXPECT_EQ(std::string(screen->getFact(1)), std::string(getString(466)) + " :v2");
    EXPECT_EQ(std::string(screen->getFact(2)), std::string(getString(467)) + " : W-128,H-96");
    EXPECT_EQ(std::string(screen->getFact(3)), std::string(getString(4)) + " :4");
    EXPECT_EQ(std::string(screen->getFact(4)), std::string(getString(5)) + " :Desert");
}

TEST_F(levelSelection, BackReturnsToTheMainMenuAndTheNetworkKindToItsScreens) {
    addLevel(1, 2, "Net");
    gameType = 2;
    nextDialogId = 45;
    returnDialogId = 46;
    SelectGameDialog* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getLevelList(), nullptr) << "no list in a network game";
    jxComponant* ok = screen->findComponant(int16_t(36875));
    jxComponant* back = screen->findComponant(int16_t(36899));
    ASSERT_TRUE(ok && back);
    EXPECT_EQ(screen->command(jxcMenu::kRelease, ok, 0, 1), jxcMenu::kClose);
    EXPECT_TRUE(theObjectDialog.isActive(45));
    EXPECT_EQ(screen->command(jxcMenu::kRelease, back, 0, 1), jxcMenu::kClose);
    EXPECT_TRUE(theObjectDialog.isActive(46));
    // A right button is only written out.
    EXPECT_EQ(screen->command(jxcMenu::kRelease, ok, 0, 2), jxcMenu::kNothing);
}

TEST_F(levelSelection, OkWithoutARowDoesNothingAndWithOneStartsTheLevel) {
    gameType = 1;
    SelectGameDialog* empty = open();
    ASSERT_NE(empty, nullptr);
    jxComponant* ok = empty->findComponant(int16_t(36875));
    EXPECT_NE(empty->command(jxcMenu::kRelease, ok, 0, 1), jxcMenu::kClose);
    theObjectDialog.closeAll();

    addLevel(12, 1, "Go");
    SelectGameDialog* screen = open();
    ASSERT_NE(screen, nullptr);
    ok = screen->findComponant(int16_t(36875));
    screen->getLevelList()->list->setValue(0);
    EXPECT_EQ(screen->command(jxcMenu::kRelease, ok, 0, 1), jxcMenu::kClose);
    // The level start ran: its number is the game's and its index the current one.
    EXPECT_EQ(campaignLevel, 12);
    EXPECT_EQ(campaignLevelIndex, 0);
    theJx.endGame();
}

} // namespace
