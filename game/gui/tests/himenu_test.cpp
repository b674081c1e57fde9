// The high-score screen: one row per level from the first 30 entries (a later entry of a shown
// level gets none), the columns' texts and places, the title cut after its last backslash, and
// Back to the main menu by a click or a key.
#include "gui/himenu.h"

#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/tests/captions.h"
#include "players/hiscores.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

// Each test gets a new, empty score table hung on theJx and must fill it through addEntry before
// it builds a hiMenu, because the screen makes its rows while it is constructed.
class highScores : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        theJx.hiscores = new hiscoreTable();
    }
    void TearDown() override {
        // Screens are closed while the score table still exists; the pointer is then cleared so
        // that theJx holds no deleted table during the base teardown.
        theObjectDialog.closeAll();
        delete theJx.hiscores;
        theJx.hiscores = nullptr;
        FrontEndTest::TearDown();
    }
    // Grows the table by one slot and submits into that last slot, so entries keep the order of
    // the calls. A failed ASSERT here leaves only this helper, and the calling test runs on.
    static void addEntry(int32_t level, int32_t score, const char* name, const char* text) {
        hiscoreTable& t = *theJx.hiscores;
        t.appendEmpty();
        ASSERT_TRUE(t.submit(t.getCount() - 1, score, name, text, 1, 1, 1, level, false));
    }
    static std::string cell(const hiMenu& m, int32_t row, int32_t column) {
        const jxcText* t = m.rowText(row, column);
        // A missing row or text becomes a readable marker, since a std::string must not be made
        // from a null pointer.
        return t && t->text ? t->text : "<none>";
    }
};

TEST_F(highScores, TwoEntriesOfLevelThreeShowOnlyTheFirst) {
    // The second entry of level 3 has the higher score, so the row with 004200 proves that the
    // table's order decides and not the score.
    addEntry(3, 4200, "Ada", "Levels\\Campaign\\Dust Storm");
    addEntry(3, 9999, "Bob", "Second");
    addEntry(7, 12, "Cy", "Plain title");
    hiMenu screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    ASSERT_EQ(screen.getRowCount(), 2);
    // The level is two digits after five blanks, and the score is filled with zeros to six digits:
    // 12 becomes 000012.
    const char* expected[2][4] = {{"     03", "Dust Storm", "Ada", "004200"},
                                  {"     07", "Plain title", "Cy", "000012"}};
    const float xs[4] = {112, 160, 420, 492};
    const float widths[4] = {64, 224, 64, 64};
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(cell(screen, row, c), expected[row][c]) << row << "," << c;
            const jxComponant* t = screen.rowText(row, c);
            ASSERT_NE(t, nullptr);
            EXPECT_FLOAT_EQ(t->layout->position.x, xs[c]);
            EXPECT_FLOAT_EQ(t->layout->position.z, 108.0f + 9.0f * float(row));
            EXPECT_FLOAT_EQ(t->layout->size.x, widths[c]);
        }
    EXPECT_EQ(screen.rowText(2, 0), nullptr);
}

TEST_F(highScores, OnlyTheFirstThirtyEntriesAreLookedAtAndTheTableIsBuiltAnew) {
    // Levels 0 to 34 are all different, so no row is dropped as a repeat and only the limit on
    // entries can bring 35 down to 30.
    for (int32_t i = 0; i < 35; ++i)
        addEntry(i, 100 + i, "N", "T");
    hiMenu screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    EXPECT_EQ(screen.getRowCount(), 30);
    EXPECT_EQ(cell(screen, 29, 0), "     29");
    screen.buildTable();
    EXPECT_EQ(screen.getRowCount(), 30) << "a second build replaces the rows";
}

TEST_F(highScores, ALevelNumberOutsideTheFlagsGetsNoRow) {
    // -1 and 100 lie just outside the accepted range and 99 is its last level. The skipped entries
    // leave no gap: the third entry fills row 0.
    addEntry(-1, 5, "A", "x");
    addEntry(100, 6, "B", "y");
    addEntry(99, 7, "C", "z");
    hiMenu screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    ASSERT_EQ(screen.getRowCount(), 1);
    EXPECT_EQ(cell(screen, 0, 0), "     99");
}

TEST_F(highScores, TheTitlePartFollowsTheLastBackslash) {
    EXPECT_STREQ(hiMenu::titlePart("a\\b\\c"), "c");
    EXPECT_STREQ(hiMenu::titlePart("abc"), "abc");
    EXPECT_STREQ(hiMenu::titlePart("abc\\"), "");
    EXPECT_STREQ(hiMenu::titlePart(nullptr), "");
}

TEST_F(highScores, BackReturnsToTheMainMenuByAClickOrAKey) {
    jxtest::useTestScreens().real.insert(hiMenu::kDialogId);
    for (bool byKey : {false, true}) {
        // The first pass leaves the main menu open; without closing it the second pass would find
        // dialog 16 whatever the key did.
        theObjectDialog.closeAll();
        ASSERT_TRUE(theObjectDialog.openDialog(hiMenu::kDialogId, 0, 0x15, false));
        jxcMenu* screen = theObjectDialog.menus[hiMenu::kDialogId];
        ASSERT_NE(screen, nullptr);
        jxComponant* back = screen->findComponant(int16_t(hiMenu::kBackButton));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(jxtest::emptyCaptions(*screen).empty());
        if (byKey) {
            // Character 13 is the Enter key, given to the screen with Back as the component
            // concerned.
            EXPECT_EQ(screen->command(jxcMenu::kCharacter, back, 13, 0), jxcMenu::kClose);
        } else {
            const objpos middle(back->layout->position.x + back->layout->size.x / 2, 0,
                                back->layout->position.z + back->layout->size.z / 2);
            theObjectDialog.processInput(middle, 0, 1);
            theObjectDialog.processInput(middle, 1, 0);
        }
        // A command called directly leaves the closing to its caller, the manager.
        if (!byKey)
            EXPECT_EQ(theObjectDialog.menus[hiMenu::kDialogId], nullptr);
        // On the key pass the high-score screen has not been closed, yet the main menu must be
        // there already: the command opens it before it returns kClose.
        EXPECT_TRUE((theObjectDialog.menus[16] != nullptr)) << byKey;
    }
}

} // namespace
