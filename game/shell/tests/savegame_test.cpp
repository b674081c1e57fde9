// The saved-game information file: written and read back, read as outside data (a table of
// files, every cut of a whole one), written whole or not at all, and the places of a save's
// files in the profile's folder.
#include "gui/camplayer.h"
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/savegame.h"
#include "shell/timers.h"
#include "syspath.h"
#include "tests/support/gameclock.h"
#include "tests/support/levelrecords.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every test runs with theJx.profile pointing at the fixture's own profile, named Ada, so a save
// called one lands in savegames/Ada under the test's home folder. The tests save and load through
// savegameInfoFile by that short name and look at the same file on disk through folder().
class savegame : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
        profile.setName("Ada");
        theJx.profile = &profile;
    }
    void TearDown() override {
        // The profile is a member of this fixture, so the global pointer is cleared before the
        // fixture is destroyed and a later test cannot follow it.
        theJx.profile = nullptr;
        GameRootTest::TearDown();
    }
    // The profile's saved games as the user folder holds them.
    fs::path folder() const { return home / "savegames" / "Ada"; }
    // Puts the text straight into one.snf without going through save(), so that load() meets files
    // the writer would not make. The folder is created first because no save may have made it yet;
    // an existing folder is left alone.
    void writeInfo(const std::string& text) const {
        fs::create_directories(folder());
        oxtest::writeBytes(folder() / "one.snf", text);
    }
    camPlayer profile;
};

TEST_F(savegame, WhatIsSavedReadsBackWithTheKindOfThisGame) {
    savegameInfoFile out;
    out.title = "Ridge";
    out.symbol3Value = 4;
    out.symbol4Value = 2;
    out.symbol7Value = 91234;
    out.setExtraText("third wave");
    ASSERT_TRUE(out.save("one", "before the bridge"));
    // The kind is set by save() itself: the test never assigns it.
    EXPECT_EQ(out.symbol8Value, savegameInfoFile::kSavedKind);
    ASSERT_TRUE(fs::exists(folder() / "one.snf"));
    // The text goes to one.snf.new first, and a save that succeeds must not leave that file
    // behind.
    EXPECT_FALSE(fs::exists(folder() / "one.snf.new"));

    savegameInfoFile in;
    // A title already in the object must be replaced by the one in the file.
    in.title = "stale";
    ASSERT_TRUE(in.load("one", false));
    EXPECT_EQ(in.name, "one");
    EXPECT_EQ(in.description, "before the bridge");
    EXPECT_EQ(in.title, "Ridge");
    EXPECT_EQ(in.symbol3Value, 4);
    EXPECT_EQ(in.symbol4Value, 2);
    EXPECT_EQ(in.symbol7Value, 91234);
    // Written as a number rather than as kSavedKind, so that a change of the constant shows up
    // here.
    EXPECT_EQ(in.symbol8Value, 16);
    ASSERT_NE(in.getExtraText(), nullptr);
    EXPECT_STREQ(in.getExtraText(), "third wave");
    EXPECT_FALSE(in.hasSymbol10);

    // The exact name is the file as it is.
    savegameInfoFile exact;
    EXPECT_TRUE(exact.load((folder() / "one.snf").c_str(), true));
    EXPECT_EQ(exact.title, "Ridge");
    // With the exact flag set no extension is added, so the same path without .snf finds nothing.
    EXPECT_FALSE(exact.load((folder() / "one").c_str(), true));
}

// A null description is stored as the text "No description", while extra text that was never set
// reads back as null and not as an empty string. The numbers come back as their defaults, -1, -1
// and 0.
TEST_F(savegame, ASaveWithoutADescriptionOrExtraTextSaysSo) {
    savegameInfoFile out;
    ASSERT_TRUE(out.save("plain", nullptr));
    savegameInfoFile in;
    ASSERT_TRUE(in.load("plain", false));
    EXPECT_EQ(in.description, "No description");
    EXPECT_EQ(in.getExtraText(), nullptr);
    EXPECT_EQ(in.symbol3Value, -1);
    EXPECT_EQ(in.symbol4Value, -1);
    EXPECT_EQ(in.symbol7Value, 0);
}

TEST_F(savegame, TheFileIsOutsideData) {
    // One text of the file and what load() must make of it. A level of -1 and an empty title are
    // the defaults of a fresh object, kept when the text has no such entry. In the row with
    // unknown keywords the skip has to follow nested brackets: stopping at the first closing one,
    // after the 2, would lose the place and level 5 would not be read.
    struct Case {
        const char* what;
        std::string text;
        bool read;
        const char* title;
        int32_t level;
        bool mark;
    } cases[] = {
        {"entries in any order", "savegame ( title ( \"T\" ) level ( 7 ) name ( \"n\" ) )", true,
         "T", 7, false},
        {"an empty block keeps the defaults", "savegame ( )", true, "", -1, false},
        {"symbol 10 is taken and its value ignored", "savegame ( mark ( 99 ) level ( 3 ) )", true,
         "", 3, true},
        {"unknown keywords are stepped over",
         "savegame ( spare ( 1 ( 2 ) \"x\" ) savegame ( 4 ) level ( 5 ) )", true, "", 5, false},
        {"a number where a text belongs", "savegame ( title ( 5 ) )", false, "", -1, false},
        {"a text where a number belongs", "savegame ( level ( \"5\" ) )", false, "", -1, false},
        {"another first keyword", "title ( \"T\" )", false, "", -1, false},
        {"no opening bracket", "savegame level ( 1 )", false, "", -1, false},
        {"a word that is no keyword", "savegame ( bogus ( 1 ) )", false, "", -1, false},
        {"not closed", "savegame ( level ( 1 )", false, "", 1, false},
        {"an empty file", "", false, "", -1, false},
    };
    for (const Case& c : cases) {
        writeInfo(c.text);
        savegameInfoFile in;
        EXPECT_EQ(in.load("one", false), c.read) << c.what;
        // The fields are compared just for texts that load; after a failed load the test asks
        // nothing of them.
        if (c.read) {
            EXPECT_EQ(in.title, c.title) << c.what;
            EXPECT_EQ(in.symbol3Value, c.level) << c.what;
            EXPECT_EQ(in.hasSymbol10, c.mark) << c.what;
        }
    }
    // A file that is not there, an empty name and a null name all give a plain false.
    savegameInfoFile missing;
    EXPECT_FALSE(missing.load("none", false));
    EXPECT_FALSE(missing.load("", false));
    EXPECT_FALSE(missing.load(nullptr, false));
}

// Every cut of a whole file fails: the closing bracket comes last.
TEST_F(savegame, EveryCutOfAWholeFileFails) {
    savegameInfoFile out;
    out.title = "Ridge";
    out.setExtraText("x");
    ASSERT_TRUE(out.save("one", "d"));
    const std::string whole = oxtest::readBytes(folder() / "one.snf");
    // Cuts longer than this position still hold the closing bracket and lose only what follows it,
    // so the loop stops before them.
    const size_t end = whole.find_last_of(')');
    ASSERT_NE(end, std::string::npos);
    for (size_t length = 0; length < end; ++length) {
        writeInfo(whole.substr(0, length));
        savegameInfoFile in;
        EXPECT_FALSE(in.load("one", false))
            << "cut at " << length << ": " << whole.substr(0, length);
    }
    // The whole text, written back the same way as the cuts, must load. This shows that the
    // failures came from the cutting and not from how the test writes the file.
    writeInfo(whole);
    savegameInfoFile in;
    EXPECT_TRUE(in.load("one", false));
}

// The old file is replaced only once the new one has been written, so a failure in the first step
// must leave one.snf the same byte for byte.
TEST_F(savegame, AWriteThatFailsKeepsTheOldFile) {
    savegameInfoFile out;
    out.title = "first";
    ASSERT_TRUE(out.save("one", "d"));
    const std::string before = oxtest::readBytes(folder() / "one.snf");
    // A directory where the new file is written first: the write cannot open it.
    const fs::path blocked = folder() / "one.snf.new";
    fs::create_directory(blocked);
    out.title = "second";
    EXPECT_FALSE(out.save("one", "d"));
    EXPECT_EQ(oxtest::readBytes(folder() / "one.snf"), before);
    // With the obstacle gone the same object saves again: the failed attempt leaves nothing behind
    // that blocks the next one.
    fs::remove(blocked);
    EXPECT_TRUE(out.save("one", "d"));
    savegameInfoFile in;
    ASSERT_TRUE(in.load("one", false));
    EXPECT_EQ(in.title, "second");
}

// Texts the file form cannot hold are changed so that the save still reads back.
TEST_F(savegame, TextsTheFileCannotHoldAreCleaned) {
    savegameInfoFile out;
    // Texts stand between double quotes in the file, so a quote inside one becomes a single quote,
    // and the line break becomes a space.
    out.title = "say \"hi\"\nnow";
    // The byte 0xFF comes back as a question mark.
    ASSERT_TRUE(out.save("one", "a\xFF"));
    savegameInfoFile in;
    ASSERT_TRUE(in.load("one", false));
    EXPECT_EQ(in.title, "say 'hi' now");
    EXPECT_EQ(in.description, "a?");
}

TEST_F(savegame, ASavesFilesLiveInTheProfilesFolderUnderTheirFileName) {
    EXPECT_EQ(saveGamePath("one", ".sjx"), "..\\savegames\\Ada\\one.sjx");
    // A name cannot leave the folder.
    EXPECT_EQ(saveGamePath("../up", ".snf"), "..\\savegames\\Ada\\___up.snf");
    // Dots, slashes, backslashes and colons each become one underscore: the three characters
    // before up give three underscores, and the name stays a single part of the path.
    EXPECT_EQ(saveGamePath("a\\b:c", ".snf"), "..\\savegames\\Ada\\a_b_c.snf");
    // An empty name gives an empty path, not a file that is nothing but an extension.
    EXPECT_EQ(saveGamePath("", ".snf"), "");
    // Without a profile the files go into the savegames folder itself. The pointer is set back
    // below because the rest of the test looks in Ada's folder.
    theJx.profile = nullptr;
    EXPECT_EQ(saveGamePath("one", ".sjx"), "..\\savegames\\one.sjx");
    theJx.profile = &profile;

    EXPECT_FALSE(saveGameExists("one"));
    savegameInfoFile out;
    ASSERT_TRUE(out.save("one", "d"));
    // The description alone is no saved game.
    EXPECT_FALSE(saveGameExists("one"));
    // One byte is enough: what counts is that the .sjx file is there, not what it holds.
    oxtest::writeBytes(folder() / "one.sjx", "x");
    EXPECT_TRUE(saveGameExists("one"));
    EXPECT_FALSE(saveGameExists(""));
    EXPECT_FALSE(saveGameExists(nullptr));
}

// ---- The game root's record ----

struct RootValues {
    int32_t level, levelIndex, dialog, columns, rows, income, spending, result, colourDepth;
    bool ping, replay, ai;
    // The seeds of gameRandom and effectRandom, in that order.
    int32_t seeds[2];
    int64_t playStart;
    int64_t missionBase;
};

// Gathers values that live in separate globals. The result is filled by position, so the order
// here must follow the members of RootValues; two int32_t entries swapped would still compile.
RootValues currentRoot() {
    return {campaignLevel,
            campaignLevelIndex,
            pendingFrontEndDialog,
            territoryGridColumns,
            territoryGridRows,
            localIncomePerMinute,
            localSpendingPerMinute,
            cJx::isResultShown(),
            theJx.colourDepth,
            pingRequested,
            replaySwitch,
            aiEnabled,
            {gameRandom.getSeed(), effectRandom.getSeed()},
            playStartTime,
            tiCCountdownTimerEA::getTimeBase()};
}

// The inverse of currentRoot(). A value added to RootValues has to be added here, in currentRoot()
// and in expectRoot(), or the tests will not notice when it is lost.
void setRoot(const RootValues& v) {
    campaignLevel = v.level;
    campaignLevelIndex = v.levelIndex;
    pendingFrontEndDialog = v.dialog;
    territoryGridColumns = v.columns;
    territoryGridRows = v.rows;
    localIncomePerMinute = v.income;
    localSpendingPerMinute = v.spending;
    cJx::setResultShown(v.result);
    theJx.colourDepth = v.colourDepth;
    pingRequested = v.ping;
    replaySwitch = v.replay;
    aiEnabled = v.ai;
    gameRandom.setSeed(v.seeds[0]);
    effectRandom.setSeed(v.seeds[1]);
    playStartTime = v.playStart;
    tiCCountdownTimerEA::setTimeBase(v.missionBase);
}

// Compares field by field, so that a failure points at the value that differs; a is what was found
// and b what was expected.
void expectRoot(const RootValues& a, const RootValues& b, const std::string& what) {
    EXPECT_EQ(a.level, b.level) << what;
    EXPECT_EQ(a.levelIndex, b.levelIndex) << what;
    EXPECT_EQ(a.dialog, b.dialog) << what;
    EXPECT_EQ(a.columns, b.columns) << what;
    EXPECT_EQ(a.rows, b.rows) << what;
    EXPECT_EQ(a.income, b.income) << what;
    EXPECT_EQ(a.spending, b.spending) << what;
    EXPECT_EQ(a.result, b.result) << what;
    EXPECT_EQ(a.colourDepth, b.colourDepth) << what;
    EXPECT_EQ(a.ping, b.ping) << what;
    EXPECT_EQ(a.replay, b.replay) << what;
    EXPECT_EQ(a.ai, b.ai) << what;
    EXPECT_EQ(a.seeds[0], b.seeds[0]) << what;
    EXPECT_EQ(a.seeds[1], b.seeds[1]) << what;
    EXPECT_EQ(a.playStart, b.playStart) << what;
    EXPECT_EQ(a.missionBase, b.missionBase) << what;
}

// theJx.serialize() works on values shared by the whole process, so the fixture notes them before
// each test and puts them back afterwards. A test sets one state, turns it into bytes with
// write(), sets another state and calls read() to see what the bytes bring back.
class rootRecord : public testing::Test {
  protected:
    void SetUp() override {
        saved = currentRoot();
        // Two level records make 0 and 1 the valid level indexes; the tests of ranges count on 2
        // being the first one past the list.
        jxtest::addLevel("demo02.qlv");
        jxtest::addLevel("level01.qlv");
    }
    void TearDown() override {
        setRoot(saved);
        // The global pointer owns its list, and a read may have put a new one there, so whichever
        // list is present at the end is deleted. A null pointer is fine here.
        delete theTeamList;
        theTeamList = nullptr;
    }
    static std::vector<unsigned char> write() {
        poCArchive out;
        out.openMemory();
        // The flag gives the direction: false writes the game's values out, true reads them in.
        theJx.serialize(out, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    }
    // True when the bytes read back soundly.
    static bool read(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
        poCArchive in;
        if (!in.openMemory(bytes.data(), bytes.size()))
            return false;
        theJx.serialize(in, true);
        // Whether the read succeeded is known from close(), and the archive keeps the message that
        // explains a failure.
        const bool ok = in.close();
        if (error)
            *error = in.getError();
        return ok;
    }
    RootValues saved{};
};

// Each value differs from its counterpart in kOther, so a field that is not read back shows up.
// The level index 1 is valid with two records, and the dialog 0x34 fits into one byte.
const RootValues kPlayed = {3,  1,    0x34,  4,    6,           900,    450, 1,
                            32, true, false, true, {4321, 777}, 123456, 8184};
// The state of the game that is running when a record is read over it.
const RootValues kOther = {0, 0, 16, 5, 5, 0, 0, 0, 16, false, true, false, {1, 2}, 0, 0};

TEST_F(rootRecord, WhatIsWrittenReadsBackInPlaceOfTheGameRunning) {
    setRoot(kPlayed);
    const std::vector<unsigned char> bytes = write();
    setRoot(kOther);
    std::string error;
    ASSERT_TRUE(read(bytes, &error)) << error;
    expectRoot(currentRoot(), kPlayed, "read back");
    // Writing what was read gives the same bytes.
    EXPECT_EQ(write(), bytes);
}

// A loaded game's frame-time ring is its clock's last frame time four times, whatever the
// loading process ran before (a fresh one has zeros): the game then plays on as it would have.
TEST_F(rootRecord, TheFrameTimeRingReadsAsTheLoadedClocksLastFrame) {
    setRoot(kPlayed);
    // The second argument, 66, is the last frame time, which the ring must show four times after
    // the read.
    jxtest::setGameClock(120 * 66, 66);
    const std::vector<unsigned char> bytes = write();
    for (const std::vector<int64_t>& before :
         {std::vector<int64_t>{0, 0, 0, 0}, std::vector<int64_t>{17, 900, 3, 66}}) {
        // The clock is zeroed and the ring filled with other values first, so the 66 found
        // afterwards can come only from the record.
        jxtest::setGameClock(0, 0);
        std::copy(before.begin(), before.end(), frameTimes);
        ASSERT_TRUE(read(bytes));
        EXPECT_EQ(std::vector<int64_t>(std::begin(frameTimes), std::end(frameTimes)),
                  (std::vector<int64_t>{66, 66, 66, 66}));
    }
    // The clock and the ring are not part of RootValues, so TearDown does not restore them and the
    // test resets both itself.
    gameClock.init();
    std::fill(std::begin(frameTimes), std::end(frameTimes), 0);
}

TEST_F(rootRecord, TheDialogWaitingToOpenKeepsItsLowByte) {
    RootValues v = kPlayed;
    // The record keeps one byte of this value: 0x1234 goes in and 0x34 comes out.
    v.dialog = 0x1234;
    setRoot(v);
    const std::vector<unsigned char> bytes = write();
    setRoot(kOther);
    ASSERT_TRUE(read(bytes));
    EXPECT_EQ(pendingFrontEndDialog, 0x34);
}

// A list the game owns is replaced by the one read; the one it had goes.
TEST_F(rootRecord, TheTeamListReadReplacesTheGamesOwn) {
    setRoot(kPlayed);
    // Without a list to begin with, there would be nothing to replace.
    ASSERT_NE(theTeamList, nullptr);
    const std::vector<unsigned char> bytes = write();
    const CTeamList* before = theTeamList;
    std::string error;
    ASSERT_TRUE(read(bytes, &error)) << error;
    ASSERT_NE(theTeamList, nullptr);
    // The old pointer is only compared, never followed, as the list it named is gone.
    EXPECT_NE(theTeamList, before);
    delete theTeamList;
    theTeamList = nullptr;
    // A game without a team list reads back without one: null, not an empty list.
    ASSERT_TRUE(read(write()));
    EXPECT_EQ(theTeamList, nullptr);
}

// Every cut of a sound record fails and leaves the values taken at its end as they were.
TEST_F(rootRecord, EveryCutFailsAndTakesNothing) {
    setRoot(kPlayed);
    const std::vector<unsigned char> bytes = write();
    for (size_t length = 0; length < bytes.size(); ++length) {
        // Every round starts again from kOther, because a failed read may have changed values that
        // are not compared here.
        setRoot(kOther);
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(length));
        EXPECT_FALSE(read(cut)) << "cut at " << length;
        const RootValues now = currentRoot();
        EXPECT_EQ(now.columns, kOther.columns) << "cut at " << length;
        EXPECT_EQ(now.seeds[0], kOther.seeds[0]) << "cut at " << length;
        EXPECT_EQ(now.levelIndex, kOther.levelIndex) << "cut at " << length;
    }
}

// Each case spoils one field of the otherwise sound kPlayed. Writing does not refuse such a value,
// since write() expects a sound archive; it is the read that must fail, with a message containing
// the given words.
TEST_F(rootRecord, ValuesOutsideTheGamesRangesFail) {
    struct Case {
        const char* what;
        void (*change)(RootValues&);
        const char* error;
    } cases[] = {
        {"a level index past the list", [](RootValues& v) { v.levelIndex = 2; }, "level index"},
        {"a negative level index", [](RootValues& v) { v.levelIndex = -1; }, "level index"},
        {"an empty territory grid", [](RootValues& v) { v.columns = 0; }, "territory grid"},
        {"a territory grid past 256", [](RootValues& v) { v.rows = 300; }, "territory grid"},
    };
    for (const Case& c : cases) {
        RootValues v = kPlayed;
        c.change(v);
        setRoot(v);
        const std::vector<unsigned char> bytes = write();
        setRoot(kOther);
        std::string error;
        EXPECT_FALSE(read(bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // The old values stay in place: 5 columns and level index 0, even when the record's own
        // value for that field was valid.
        EXPECT_EQ(territoryGridColumns, kOther.columns) << c.what;
        EXPECT_EQ(campaignLevelIndex, kOther.levelIndex) << c.what;
    }
}

} // namespace
