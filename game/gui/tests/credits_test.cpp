// The credits: the reader's entries by size, colour and picture, what stops it, the language's
// file; the screen's lines from the file, a picture centred on the screen, Escape and the end of
// the roll back to the calling screen.
#include "gui/credits.h"

#include "gui/gameoptions.h"
#include "gui/jxcautoscrolltextlist.h"
#include "gui/jxcimage.h"
#include "gui/objectdialog.h"
#include "ingame/kbx.h"
#include "oxfile.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The tests write small credits scripts to disk and follow them along two paths: through
// readCreditsFile() into a list of entries, and through a whole screen that turns those entries
// into scrolling lines. A script has to be written before the reader or the screen is started,
// because the screen reads its file while it is constructed. The screen depends on globals for the
// language, the Escape key and the dialog to return to, and the fixture sets or resets them around
// each test.
class creditsFile : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The search path has to be added before loadCampaignSymbols() is called, and a failed
        // load ends the test at once.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        ASSERT_TRUE(cJx::loadCampaignSymbols());
        creditsReturnDialogId = 16;
        GAME_STATE = GAME_FRONTEND;
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        keyState[unitLocator::kScanEscape] = 0;
        delete theJx.settings;
        // The pointer is cleared after the delete, since the next test begins with whatever is
        // left in this global.
        theJx.settings = nullptr;
        creditsReturnDialogId = 16;
        FrontEndTest::TearDown();
    }
    // Writes the script under the same bare name by which the reader then opens it.
    static void write(const char* name, const std::string& text) { oxtest::writeBytes(name, text); }
};

// The answer and the kinds are separate results: a script may fail and still leave the entries
// that came before the break.
struct readCase {
    const char* script;
    bool answer;
    // The entries read: 't' a text line, 'p' a picture.
    const char* kinds;
};

// Reading stops at the first fault and never resumes: with line(5) in the middle the first line is
// kept, the third is not reached and the answer is false. A picture's width must be above 0 and no
// more than 640, so both 0 and 641 are refused. A missing closing bracket also fails, though the
// line before it counts.
TEST_F(creditsFile, TheReaderTakesTheEntriesUpToTheFirstBrokenOne) {
    const readCase cases[] = {
        {"credits ( line(\"a\", 16, 1, 2, 3, 4) picture(\"x.tga\", 200, 10) )", true, "tp"},
        {"credits ( )", true, ""},
        // Another symbol's list is stepped over, nested brackets too.
        {"credits ( name(\"x\" (1 2)) line(\"a\", 8, 1, 1, 1, 1) )", true, "t"},
        {"credits ( line(\"a\", 8, 1, 1, 1, 1) line(5) line(\"b\", 8, 1, 1, 1, 1) )", false, "t"},
        {"credits ( line(\"a\", 8, 1, 1, 1) )", false, ""},
        {"credits ( picture(\"x.tga\", 0, 10) line(\"a\", 8, 1, 1, 1, 1) )", false, ""},
        {"credits ( picture(\"x.tga\", 641, 10) )", false, ""},
        {"credits ( line(\"a\", 8, 1, 1, 1, 1)", false, "t"},
        {"profile ( line(\"a\", 8, 1, 1, 1, 1) )", false, ""},
        {"credits line(\"a\", 8, 1, 1, 1, 1)", false, ""},
        {"", false, ""},
        {"credits ( 5 )", false, ""},
    };
    for (const readCase& c : cases) {
        write("case.dat", c.script);
        // A new list for each case, so the kinds show only what this script gave.
        std::vector<creditEntry> entries;
        EXPECT_EQ(readCreditsFile("case.dat", entries), c.answer) << c.script;
        std::string kinds;
        for (const creditEntry& e : entries)
            kinds += e.picture ? 'p' : 't';
        EXPECT_EQ(kinds, c.kinds) << c.script;
    }
}

TEST_F(creditsFile, AMissingFileGivesNoLineAndNoFailure) {
    std::vector<creditEntry> entries;
    // A missing file is a success with no entries, whereas the table above shows that an existing
    // but empty one is a failure.
    EXPECT_TRUE(readCreditsFile("none.dat", entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(creditsFile, TheSizeChoosesTheStyleAndTheChannelsAreKeptInAByte) {
    // Only 8, 12, 16, 24 and 32 have a style of their own. Any other size, zero and negative ones
    // included, gets style 2, the same as 16.
    const struct {
        int size;
        int style;
    } sizes[] = {{8, 0}, {12, 1}, {16, 2}, {24, 3}, {32, 4}, {0, 2}, {-8, 2}, {31, 2}};
    for (const auto& s : sizes) {
        write("size.dat",
              "credits ( line(\"a\", " + std::to_string(s.size) + ", 300, -5, 128, 255) )");
        std::vector<creditEntry> entries;
        ASSERT_TRUE(readCreditsFile("size.dat", entries));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].style, s.style) << s.size;
        EXPECT_EQ(entries[0].text, "a");
        // Out of range channels are clamped and not wrapped: 300 becomes 255, where keeping its
        // low byte would give 44, and -5 becomes 0 instead of 251.
        EXPECT_EQ(entries[0].colour.getRed(), 255);
        EXPECT_EQ(entries[0].colour.getGreen(), 0);
        EXPECT_EQ(entries[0].colour.getBlue(), 128);
        EXPECT_EQ(entries[0].colour.getAlpha(), 255);
    }
}

TEST_F(creditsFile, TheLanguageSettingNamesTheFile) {
    const char* expected[] = {"credits.dat",     "credits.dat.fre", "credits.dat.ger",
                              "credits.dat.spa", "credits.dat.ita", "credits.dat.pol"};
    char name[32];
    // The name is built in the caller's buffer. Language 0 has no suffix, and the others add a dot
    // and three letters; the longest result is 15 characters plus the end mark.
    for (int language = 0; language < 6; ++language)
        EXPECT_STREQ(unitLocator::fileName(language, name), expected[language]);
}

TEST_F(creditsFile, TheScreenReadsTheGermanFileWithLanguageTwo) {
    // The two files differ in their number of lines as well as in their text, so the count below
    // already tells which one was read.
    write("credits.dat", "credits ( line(\"en\", 16, 1, 1, 1, 1) line(\"en\", 16, 1, 1, 1, 1) )");
    write("credits.dat.ger", "credits ( line(\"de\", 16, 1, 1, 1, 1) )");
    theJx.settings = new gameOptions();
    // The language must be set before the screen exists; afterwards the file has already been
    // chosen and read.
    theJx.settings->setLanguage(2);
    unitLocator screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    ASSERT_NE(screen.getList(), nullptr);
    ASSERT_EQ(screen.getList()->lines.count, 1);
    EXPECT_STREQ(screen.getList()->lines[0]->text, "de");
}

TEST_F(creditsFile, APictureIsCentredOnTheScreenWithItsSize) {
    write("credits.dat", "credits ( line(\"a\", 16, 1, 2, 3, 4) picture(\"x.tga\", 200, 64) )");
    unitLocator screen(dInfo(0, 0, 640, 480, 4, 0, 0));
    jxcAutoScrollTextList* list = screen.getList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->lines.count, 2);
    EXPECT_EQ(list->lines[0]->image, nullptr);
    // Size 16 in the script arrives as style 2, as the reader assigned it.
    EXPECT_EQ(list->lines[0]->style, 2);
    const jxcTexImage* picture = list->lines[1]->image;
    ASSERT_NE(picture, nullptr);
    // A line of the list holds either a text or an image, and the other pointer is null.
    EXPECT_EQ(list->lines[1]->text, nullptr);
    // Centred on the 640 wide screen: (640 - 200) / 2 = 220.
    EXPECT_FLOAT_EQ(picture->layout->position.x, 220.0f);
    EXPECT_FLOAT_EQ(picture->layout->size.x, 200.0f);
    EXPECT_FLOAT_EQ(picture->layout->size.z, 64.0f);
    EXPECT_EQ(picture->layout->componantId, unitLocator::kPictureId);
}

TEST_F(creditsFile, EscapeOpensTheCallingScreen) {
    write("credits.dat", "credits ( line(\"a\", 16, 1, 2, 3, 4) )");
    creditsReturnDialogId = 16;
    ASSERT_TRUE(theObjectDialog.openDialog(unitLocator::kDialogId, 0, 0x15, false));
    jxcMenu* screen = theObjectDialog.menus[unitLocator::kDialogId];
    ASSERT_NE(screen, nullptr);
    // The same message is sent twice in this test, first with the key up. The screen goes by
    // keyState, so a plain character must leave dialog 16 closed.
    EXPECT_EQ(screen->command(jxcMenu::kCharacter, nullptr, 'a', 0), jxcMenu::kNothing)
        << "a key without Escape held does nothing";
    EXPECT_FALSE((theObjectDialog.menus[16] != nullptr));
    keyState[unitLocator::kScanEscape] = 0x80;
    // The calling screen is already open when command() returns, and kClose tells the caller to
    // close this one.
    EXPECT_EQ(screen->command(jxcMenu::kCharacter, nullptr, 27, 0), jxcMenu::kClose);
    EXPECT_TRUE((theObjectDialog.menus[16] != nullptr));
}

TEST_F(creditsFile, AnEmptyRollEndsAtOnceInTheCallingScreen) {
    write("credits.dat", "credits ( )");
    creditsReturnDialogId = 16;
    ASSERT_TRUE(theObjectDialog.openDialog(unitLocator::kDialogId, 0, 0x15, false));
    // The loop below compares this pointer with the table before each draw, because the screen can
    // be closed from within draw() and must not be drawn after that. The limit of three frames
    // keeps a roll that never ends from hanging the test.
    jxcMenu* screen = theObjectDialog.menus[unitLocator::kDialogId];
    ASSERT_NE(screen, nullptr);
    // The list finishes at its first frame; the screen then hands over at its next draw.
    for (int frame = 0; frame < 3 && theObjectDialog.menus[unitLocator::kDialogId] == screen;
         ++frame)
        screen->draw(36);
    EXPECT_FALSE((theObjectDialog.menus[unitLocator::kDialogId] != nullptr));
    EXPECT_TRUE((theObjectDialog.menus[16] != nullptr));
}

TEST_F(creditsFile, TheShippedCreditsReadWhole) {
    std::vector<creditEntry> entries;
    // Reads the file straight from the source tree, so an edit that breaks its syntax fails here.
    ASSERT_TRUE(readCreditsFile((std::string(JX_SOURCE_DIR) + "/data/Symbols/credits.dat").c_str(),
                                entries));
    ASSERT_GT(entries.size(), 5u);
    int pictures = 0;
    for (const creditEntry& e : entries) {
        pictures += e.picture ? 1 : 0;
        // Pictures are held to this as well, so their entries must carry a text too, even though
        // the matching line on the screen has none.
        EXPECT_FALSE(e.text.empty());
    }
    // The number of entries has only a lower bound, but the number of pictures is exact: adding a
    // second one to the file means changing this line.
    EXPECT_EQ(pictures, 1);
}

} // namespace
