// The text strings: the entry format (marks anywhere, texts over lines, the backslash-n), the
// table's bounds, reloading, the language suffix, the shipped file, the symbol loaders' boxes,
// the terrain names and the copies.
#include "gui/gameoptions.h"
#include "gui/settings/baseoptions.h"
#include "oxfile.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "testutil.h"
#include "winmessagebox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Loads small hand-written files into the table that getString reads, then checks the entries by
// number. Most tests go through loadText, which rewrites strings.h in the working directory and
// replaces the whole table. That table and theJx.settings are shared by the process, so a test
// loads its own texts before it reads any. The later tests cover the language suffix, the shipped
// file, the symbol loaders' error boxes, the terrain names and the bounded copies.
class textStrings : public oxtest::TempDirTest {};

bool loadText(const std::string& text) {
    oxtest::writeBytes("strings.h", text);
    return reloadTextStrings("strings.h");
}

TEST_F(textStrings, EntriesAreReadWhereverTheirMarksStand) {
    // A mark claims the next quoted text, however many lines away, and whatever stands outside the
    // quotes is skipped, such as "int x;" and "trailing". Entries are numbered in the order of
    // their marks, from 0.
    ASSERT_TRUE(loadText("// header\n"
                         "//+ \"zero\"\n"
                         "int x; //+\n\n  \"one\" //+\"two\"\n"
                         "//+ \"three\nlines\" trailing\n"
                         "//+ \"a\\nb\"\n"));
    ASSERT_EQ(getNumStrings(), 5);
    EXPECT_STREQ(getString(0), "zero");
    EXPECT_STREQ(getString(1), "one") << "a mark two lines before its text";
    EXPECT_STREQ(getString(2), "two") << "two marks on one line";
    EXPECT_STREQ(getString(3), "three\nlines");
    EXPECT_STREQ(getString(4), "a\n\rb") << "backslash-n becomes a line feed and a return";
}

TEST_F(textStrings, NumbersOutsideTheTableGiveAnEmptyText) {
    // With one entry only number 0 is valid. Number 1 is just past the end, and the answer must be
    // an empty text, not null, because EXPECT_STREQ tells the two apart.
    ASSERT_TRUE(loadText("//+ \"only\""));
    EXPECT_STREQ(getString(1), "");
    EXPECT_STREQ(getString(-1), "");
    EXPECT_STREQ(getString(1000000), "");
}

TEST_F(textStrings, AnUnclosedTextEndsAtTheFilesEndAndAMarkWithoutQuoteEndsTheReading) {
    // The missing closing quote costs nothing: the text up to the end of the file is still an
    // entry. A mark with no quote after it adds no entry, yet the load succeeds with what was read
    // before.
    ASSERT_TRUE(loadText("//+ \"first\" //+ \"runs to the end"));
    ASSERT_EQ(getNumStrings(), 2);
    EXPECT_STREQ(getString(1), "runs to the end");
    ASSERT_TRUE(loadText("//+ \"first\" //+ no quote follows"));
    EXPECT_EQ(getNumStrings(), 1);
}

TEST_F(textStrings, TextsTogetherMayHoldMoreThanSixtyFourKilobytes) {
    std::string file;
    const std::string text(1000, 'q');
    // Each text is 1000 letters plus its number, about 100,000 characters in all. The last entry
    // starts well past 65,535, so an offset cut to 16 bits would return the wrong text.
    for (int i = 0; i < 100; ++i)
        file += "//+ \"" + text + std::to_string(i) + "\"\n";
    ASSERT_TRUE(loadText(file));
    ASSERT_EQ(getNumStrings(), 100);
    EXPECT_EQ(std::string(getString(99)), text + "99");
}

TEST_F(textStrings, AReloadKeepsTheOldTableWhenTheNewFileIsMissing) {
    ASSERT_TRUE(loadText("//+ \"kept\""));
    EXPECT_FALSE(reloadTextStrings("missing.h"));
    EXPECT_STREQ(getString(0), "kept");
    // A reload replaces the table and does not append: had "kept" remained, number 1 would be
    // "new".
    ASSERT_TRUE(loadText("//+ \"new\" //+ \"table\""));
    EXPECT_STREQ(getString(1), "table");
}

TEST_F(textStrings, TheLanguageSuffixFollowsTheSettings) {
    char name[64];
    cJx::addLanguageSuffix("..\\Symbols\\jxstrings.h", name, sizeof name);
    EXPECT_STREQ(name, "..\\Symbols\\jxstrings.h") << "no settings, no suffix";
    gameOptions settings;
    theJx.settings = &settings;
    // The two arrays run in step. Language 0 and the values outside 1 to 5, including -1, add no
    // suffix.
    const char* expected[] = {"", ".fre", ".ger", ".spa", ".ita", ".pol", "", "", ""};
    const int languages[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (int i = 0; i < 9; ++i) {
        settings.setLanguage(languages[i]);
        cJx::addLanguageSuffix("jxstrings.h", name, sizeof name);
        EXPECT_EQ(std::string(name), std::string("jxstrings.h") + expected[i]) << languages[i];
    }
    // The copy is cut to its buffer.
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the name itself is cut and nothing
    // of ".ger" fits.
    settings.setLanguage(2);
    cJx::addLanguageSuffix("jxstrings.h", small, sizeof small);
    EXPECT_STREQ(small, "jxstrin");
}

TEST_F(textStrings, TheFileOfTheLanguageIsRead) {
    oxtest::writeBytes("Symbols/jxstrings.h", "//+ \"English\"");
    oxtest::writeBytes("Symbols/jxstrings.h.ger", "//+ \"Deutsch\"");
    // The strings are looked up in the Symbols directory beside the working directory, so the test
    // steps into bin before it loads.
    std::filesystem::create_directories("bin");
    std::filesystem::current_path("bin");
    EXPECT_TRUE(loadTextStrings());
    EXPECT_STREQ(getString(0), "English");
    gameOptions settings;
    settings.setLanguage(2);
    theJx.settings = &settings;
    EXPECT_TRUE(loadTextStrings());
    EXPECT_STREQ(getString(0), "Deutsch");
    // Language 6 has no suffix, so the plain file is read again and the German table is replaced.
    settings.setLanguage(6);
    EXPECT_TRUE(loadTextStrings());
    EXPECT_STREQ(getString(0), "English");
}

// Walks the shipped file line by line next to the real loader. Each "// number" line must equal
// the count of entries seen so far, so the first is 0, and an inserted or removed entry shows at
// the first number that no longer fits.
TEST(textStringsShipped, EachCommentNumberIsItsEntrysOrdinal) {
    std::ifstream in(std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    ASSERT_TRUE(
        reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    std::istringstream lines(text.str());
    std::string line;
    int expected = 0;
    bool commentPending = false;
    const std::regex number("^// ([0-9]+)$");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, number)) {
            EXPECT_EQ(std::stoi(m[1]), expected) << line;
            commentPending = true;
        } else if (line.rfind("//+", 0) == 0) {
            EXPECT_TRUE(commentPending) << "entry " << expected << " has no number before it";
            // A number serves one entry only; the next entry needs its own.
            commentPending = false;
            ++expected;
        }
    }
    // The scan counts one entry per line that begins with the mark, while the loader finds marks
    // anywhere. The totals agree only if the file keeps each entry's mark at the start of its own
    // line.
    EXPECT_EQ(getNumStrings(), expected);
    EXPECT_GE(expected, 734) << "every number the game uses has its entry";
}

TEST_F(textStrings, AMissingSymbolHeaderShowsItsBox) {
    struct Case {
        // Each loader runs without its header present, and must both return false and show exactly
        // one box naming the file it wanted. The boxes are reset per case so that the count
        // belongs to one loader.
        bool (*load)();
        const char* text;
    } cases[] = {{loadEngineSymbols, "File (oxc_symbols.h) Load Failure"},
                 {cJx::loadCampaignSymbols, "File (qcmp_symbols.h) Load Failure"},
                 {loadEditorSymbols, "File (qedt_sym.h) Load Failure"},
                 {loadSaveInfoSymbols, "File (qsnf_sym.h) Load Failure"}};
    for (const Case& c : cases) {
        winTestResetBoxes();
        EXPECT_FALSE(c.load()) << c.text;
        EXPECT_EQ(winTestBoxCount(), 1) << c.text;
        EXPECT_STREQ(winTestLastBoxText(), c.text);
        EXPECT_STREQ(winTestLastBoxCaption(), "Error");
    }
    winTestResetBoxes();
    reportSymbolFailure();
    EXPECT_EQ(winTestBoxCount(), 1);
    EXPECT_STREQ(winTestLastBoxText(), "File (oxc_symbols.h) Load Failure");
}

TEST_F(textStrings, AHeaderThatLoadsShowsNoBox) {
    oxtest::writeBytes("qsnf_sym.h", "#define qsnfID_Version 5\n#define qsnfID_Level 1\n");
    winTestResetBoxes();
    EXPECT_TRUE(loadSaveInfoSymbols());
    EXPECT_EQ(winTestBoxCount(), 0);
}

TEST(terrainTypeFromName, KnowsTheSixNamesExactly) {
    const char* names[] = {"Desert", "Forest", "Volcanic", "Snow", "Jungle", "Outland"};
    // The position in the list is the type's value, from Desert 0 to Outland 5. Starting from -1
    // proves that the value was written, even for 0.
    for (int32_t i = 0; i < 6; ++i) {
        int32_t out = -1;
        EXPECT_TRUE(terrainTypeFromName(names[i], out));
        EXPECT_EQ(out, i);
    }
    for (const char* other : {"desert", "SNOW", "Swamp", ""}) {
        // A failed lookup, here through wrong case, an unknown name or an empty one, must leave
        // the caller's value alone; 77 is no valid type, so a write would show.
        int32_t out = 77;
        EXPECT_FALSE(terrainTypeFromName(other, out)) << other;
        EXPECT_EQ(out, 77);
    }
    int32_t out = 77;
    EXPECT_FALSE(terrainTypeFromName(nullptr, out));
}

TEST(copyText, CopiesCutToTheBuffer) {
    // Six bytes leave room for five characters and the terminator, so "abcdefghij" becomes
    // "abcde".
    char buffer[6];
    copyText(buffer, "abc", sizeof buffer);
    EXPECT_STREQ(buffer, "abc");
    copyText(buffer, "abcdefghij", sizeof buffer);
    EXPECT_STREQ(buffer, "abcde");
    copyText(buffer, nullptr, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    copyText(nullptr, "abc", 6); // nothing happens
    std::strcpy(buffer, "keep");
    // copyTextOrClear takes the source first and the buffer second, the reverse of copyText. With
    // size 0 nothing may be written, not even a terminator, so "keep" survives.
    copyTextOrClear("x", buffer, 0);
    EXPECT_STREQ(buffer, "keep");
    copyTextOrClear(nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    copyTextOrClear("longer than six", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "longe");
    // A null destination is accepted and ignored, as in copyText; the call only has to return.
    copyTextOrClear("x", nullptr, 4);
}

} // namespace
