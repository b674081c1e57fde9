// The high-score table: its defaults from the level list, the file read as outside data (a
// table of hostile files), submissions, and the file written whole or not at all.
#include "players/hiscores.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "syspath.h"
#include "tests/support/levelrecords.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the high-score table against a level list and a text file that each test builds for
// itself. The fixture prepares a writable file under the test's home directory; a table then loads
// it, or falls back to defaults made from the level list when it is absent. Submissions change a
// table in memory and reach the disk through their save flag or a separate save. Tests confirm
// what was written by loading it into a second, fresh table, and expectEntry compares entries
// field by field with an Expected record.
struct Expected {
    // The id is the level number, or -1 for an entry read from a file that has given no level so
    // far.
    int32_t id, score;
    const char* name;
    const char* text;
    // Zero-based here, while getStat counts from 1: stats[0] is compared with getStat(1).
    int32_t stats[3];
};

void expectEntry(const hiscoreEntry* e, const Expected& x, const std::string& what) {
    // A missing entry ends only this helper, before the pointer is used; the calling test goes on.
    ASSERT_NE(e, nullptr) << what;
    EXPECT_EQ(e->getId(), x.id) << what;
    EXPECT_EQ(e->getScore(), x.score) << what;
    EXPECT_STREQ(e->getName(), x.name) << what;
    EXPECT_STREQ(e->getText(), x.text) << what;
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(e->getStat(k), x.stats[k - 1]) << what << " stat " << k;
}

class hiscores : public oxtest::GameRootTest {
  protected:
    // The base set-up comes first because the directory made here lies under the home it provides.
    // The file name must be registered as writable before any test saves.
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(sys::registerWritable(QHSC_FILE));
        fs::create_directories(home / "bin");
    }
    fs::path file() const { return home / "bin" / QHSC_FILE; }
    void writeFile(const std::string& text) const { oxtest::writeBytes(file(), text); }
    // Every level uses the same file name, so tests tell them apart only by title, number, player
    // count and validity.
    static void addLevel(const char* title, int32_t number, int32_t players, bool valid) {
        levelData& level = jxtest::addLevel("demo02.qlv");
        copyTitle(level, title);
        level.levelNumber = number;
        level.maxPlayers = players;
        level.valid = valid;
    }
    static void copyTitle(levelData& level, const char* title) {
        std::snprintf(level.title, kLevelTextSize, "%s", title);
    }
};

TEST_F(hiscores, WithoutAFileEveryMissionOfTheListGetsADefaultEntry) {
    addLevel("Recovery", 1, 1, true);
    addLevel("Twin Fords", 2, 4, true); // a skirmish map: no entry
    addLevel("Broken", 3, 1, false);    // its header did not read: no entry
    addLevel("Ridge", 4, 1, true);
    addLevel("Delta", 5, 1, true);
    addLevel("Outpost", 6, 1, true);
    hiscoreTable table;
    // False reports that no file was read, yet the table is filled with the defaults all the same.
    EXPECT_FALSE(table.load());
    ASSERT_EQ(table.getCount(), 4);
    // Default scores rise by 1000 per entry made, not per level number: Ridge is level 4 but the
    // second entry, so it gets 2000.
    const Expected wanted[] = {{1, 1000, "KEM", "Recovery", {10, 10, 10}},
                               {4, 2000, "KEM", "Ridge", {10, 10, 10}},
                               {5, 3000, "KEM", "Delta", {10, 10, 10}},
                               {6, 4000, "KEM", "Outpost", {10, 10, 10}}};
    for (int i = 0; i < 4; ++i)
        expectEntry(table.entryAt(i), wanted[i], "default " + std::to_string(i));
    // findByLevel takes a level number and entryAt a position: level 5 stands at position 2
    // because levels 2 and 3 were left out.
    EXPECT_EQ(table.findByLevel(5), table.entryAt(2));
    EXPECT_EQ(table.findByLevel(2), nullptr);
    EXPECT_EQ(table.entryAt(4), nullptr);
    EXPECT_EQ(table.entryAt(-1), nullptr);
}

// The trailing space parts an entry from whatever follows, including the closing bracket that
// tableOf adds directly.
std::string entry(const std::string& fields) {
    return "entry ( " + fields + " ) ";
}

std::string tableOf(const std::string& entries) {
    return "table ( " + entries + ")\n";
}

TEST_F(hiscores, TheFileIsOutsideDataReadUpToItsFirstFault) {
    const std::string full = "level ( 3 ) text ( \"Ridge\" ) score ( 900 ) "
                             "name ( \"Ada\" ) stat ( 1 40 ) stat ( 2 50 ) "
                             "stat ( 3 60 )";
    const Expected ada = {3, 900, "Ada", "Ridge", {40, 50, 60}};
    // These are the longest name and text kept: 40 characters are cut to 31, and 80 to 63. Both
    // strings must outlive the cases, since Expected holds bare pointers into them.
    const std::string longName(31, 'n'), longText(63, 't');
    // Levels 0 to 104 are offered; only the first hundred are kept, so the last entry is level 99.
    std::string many;
    for (int i = 0; i < 105; ++i)
        many += entry("level ( " + std::to_string(i) + " ) score ( 5 )");
    struct Case {
        const char* what;
        std::string text;
        // What load returns. False does not mean an empty table: entries completed before the
        // fault stay. Reaching the end of the file inside a bracket is no fault, and the entry
        // left open there is dropped.
        bool read;
        std::vector<Expected> entries;
    } cases[] = {
        {"a whole entry", tableOf(entry(full)), true, {ada}},
        {"no entry", tableOf(""), true, {}},
        {"an entry without a name is ANON",
         tableOf(entry("score ( 10 )")),
         true,
         {{-1, 10, "ANON", "", {0, 0, 0}}}},
        {"omitted fields carry over, the name does not",
         tableOf(entry("score ( 700 ) name ( \"Bo\" )") + entry("level ( 2 )")),
         true,
         {{-1, 700, "Bo", "", {0, 0, 0}}, {2, 700, "ANON", "", {0, 0, 0}}}},
        {"a statistic above 100 is 0, other k ignored",
         tableOf(entry("stat ( 2 150 ) stat ( 1 100 ) stat ( 9 5 )")),
         true,
         {{-1, 0, "ANON", "", {100, 0, 0}}}},
        {"texts are cut",
         tableOf(entry("name ( \"" + std::string(40, 'n') + "\" ) text ( \"" +
                       std::string(80, 't') + "\" )")),
         true,
         {{-1, 0, longName.c_str(), longText.c_str(), {0, 0, 0}}}},
        {"unknown keywords are stepped over",
         tableOf(entry("table ( 1 ( 2 ) \"x\" ) score ( 8 )")),
         true,
         {{-1, 8, "ANON", "", {0, 0, 0}}}},
        {"at most a hundred entries", tableOf(many), true, {}},
        {"another first keyword", "entry ( )", false, {}},
        {"no opening bracket", "table entry", false, {}},
        {"an entry inside an entry", tableOf(entry(full) + "entry ( entry ( ) )"), false, {ada}},
        {"a bad number", tableOf(entry(full) + entry("score ( many )")), false, {ada}},
        {"a score without its bracket", tableOf(entry(full) + entry("score 5")), false, {ada}},
        {"a statistic of one number", tableOf(entry("stat ( 1 )")), false, {}},
        {"an unclosed entry at the end", "table ( " + entry(full) + "entry ( ", true, {ada}},
        {"an unclosed table", "table ( " + entry(full), true, {ada}},
        {"bytes that are no script", std::string("\x01\xff(((\"\0)", 8), false, {}},
    };
    for (const Case& c : cases) {
        writeFile(c.text);
        hiscoreTable table;
        EXPECT_EQ(table.load(), c.read) << c.what;
        // Chosen by the row's label, so the two texts must change together; otherwise this row
        // would be compared with its empty list and fail with 100 against 0.
        if (std::string(c.what) == "at most a hundred entries") {
            ASSERT_EQ(table.getCount(), 100) << c.what;
            EXPECT_EQ(table.entryAt(99)->getId(), 99);
            continue;
        }
        ASSERT_EQ(table.getCount(), int32_t(c.entries.size())) << c.what;
        for (size_t i = 0; i < c.entries.size(); ++i)
            expectEntry(table.entryAt(int32_t(i)), c.entries[i], c.what);
        // The script symbols are shared beyond one table, so a read, even of a broken file, must
        // leave other words such as this one registered.
        EXPECT_GE(oxCScript::symbol2id("node"), 0) << c.what;
    }
}

TEST_F(hiscores, OnlyABetterScoreReplacesAnEntryAndTheSaveFlagWritesTheFile) {
    addLevel("Recovery", 1, 1, true);
    hiscoreTable table;
    table.load();
    ASSERT_EQ(table.getCount(), 1);
    // The arguments are position, score, name, text, the three statistics, level number and save
    // flag. An equal score is refused, so the first to reach it keeps the entry.
    EXPECT_FALSE(table.submit(0, 1000, "Ada", "Recovery", 1, 2, 3, 1, true)); // equal
    EXPECT_FALSE(table.submit(0, 999, "Ada", "Recovery", 1, 2, 3, 1, true));
    EXPECT_FALSE(table.submit(1, 5000, "Ada", "Recovery", 1, 2, 3, 1, true)); // no entry
    EXPECT_FALSE(table.submit(-1, 5000, "Ada", "Recovery", 1, 2, 3, 1, true));
    // The refused submissions all had the save flag set, and still no file may appear.
    EXPECT_FALSE(fs::exists(file()));
    // One point more than the default 1000 is enough. The statistic 300 is above 100 and is stored
    // as 0, the same rule as for a file.
    EXPECT_TRUE(table.submit(0, 1001, "Bo", "Recovery", 1, 2, 300, 1, false));
    expectEntry(table.entryAt(0), {1, 1001, "Bo", "Recovery", {1, 2, 0}}, "without saving");
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(table.submit(0, 2500, "Cy", "Recovery", 1, 2, 3, 1, true));
    ASSERT_TRUE(fs::exists(file()));
    hiscoreTable again;
    EXPECT_TRUE(again.load());
    ASSERT_EQ(again.getCount(), 1);
    expectEntry(again.entryAt(0), {1, 2500, "Cy", "Recovery", {1, 2, 3}}, "read back");
}

TEST_F(hiscores, AWriteThatFailsKeepsTheOldFile) {
    addLevel("Recovery", 1, 1, true);
    addLevel("Ridge", 2, 1, true);
    hiscoreTable table;
    table.load();
    ASSERT_TRUE(table.save());
    const std::string before = oxtest::readBytes(file());
    // A directory where the new file is written first: the write cannot open it.
    const fs::path blocked = file().string() + ".new";
    fs::create_directory(blocked);
    // Changes the table in memory only, so the failed save below has different contents to write
    // and an overwritten file would show.
    ASSERT_TRUE(table.submit(1, 9000, "Ada", "Ridge", 1, 1, 1, 2, false));
    EXPECT_FALSE(table.save());
    EXPECT_EQ(oxtest::readBytes(file()), before);
    // The failed save must not clear away what stands at the temporary name either.
    EXPECT_TRUE(fs::is_directory(blocked));
    fs::remove(blocked);
    // The same table saves once the path is free, so one failure does not block later attempts.
    EXPECT_TRUE(table.save());
}

// Names come from profiles and titles from level files; the text form cannot hold a double
// quote, a line feed or the byte 255, so they are replaced and every save still reads back.
TEST_F(hiscores, NamesAndTitlesTheFileCannotHoldAreCleanedSoSavesKeepWorking) {
    addLevel("Recovery", 1, 1, true);
    addLevel("Ridge", 2, 1, true);
    hiscoreTable table;
    table.load();
    const struct {
        const char* name;
        const char* text;
        const char* storedName;
        const char* storedText;
    } cases[] = {
        {"A \"quoted\" name", "Ridge", "A 'quoted' name", "Ridge"},
        {"two\nlines", "The \"Ridge\"", "two lines", "The 'Ridge'"},
        {"J\xFFrgen", "Ridge\n", "J?rgen", "Ridge "},
    };
    // Raised before each submission, giving 5001, 5002 and 5003, because the same entry is
    // replaced each time and only a higher score is accepted.
    int32_t score = 5000;
    for (const auto& c : cases) {
        ASSERT_TRUE(table.submit(1, ++score, c.name, c.text, 1, 1, 1, 2, true)) << c.storedName;
        // The replacement is already visible in memory after submit, so the table and its file
        // agree without a reload.
        expectEntry(table.entryAt(1), {2, score, c.storedName, c.storedText, {1, 1, 1}},
                    c.storedName);
        hiscoreTable again;
        ASSERT_TRUE(again.load()) << c.storedName;
        ASSERT_EQ(again.getCount(), 2) << c.storedName;
        expectEntry(again.entryAt(1), {2, score, c.storedName, c.storedText, {1, 1, 1}},
                    c.storedName);
    }
    // A later submission is saved as well.
    ASSERT_TRUE(table.submit(0, 9999, "Bo", "Recovery", 1, 2, 3, 1, true));
    // Saving entry 0 writes the whole table, so entry 1 must still hold the name from the last
    // case.
    hiscoreTable last;
    ASSERT_TRUE(last.load());
    EXPECT_STREQ(last.entryAt(0)->getName(), "Bo");
    EXPECT_STREQ(last.entryAt(1)->getName(), "J?rgen");
}

} // namespace
