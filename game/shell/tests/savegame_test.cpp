// The saved-game information file: written and read back, read as outside data (a table of
// files, every cut of a whole one), written whole or not at all, and the places of a save's
// files in the profile's folder.
#include "gui/camplayer.h"
#include "shell/jx.h"
#include "shell/savegame.h"
#include "syspath.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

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
        theJx.profile = nullptr;
        GameRootTest::TearDown();
    }
    // The profile's saved games as the user folder holds them.
    fs::path folder() const { return home / "savegames" / "Ada"; }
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
    EXPECT_EQ(out.symbol8Value, savegameInfoFile::kSavedKind);
    ASSERT_TRUE(fs::exists(folder() / "one.snf"));
    EXPECT_FALSE(fs::exists(folder() / "one.snf.new"));

    savegameInfoFile in;
    in.title = "stale";
    ASSERT_TRUE(in.load("one", false));
    EXPECT_EQ(in.name, "one");
    EXPECT_EQ(in.description, "before the bridge");
    EXPECT_EQ(in.title, "Ridge");
    EXPECT_EQ(in.symbol3Value, 4);
    EXPECT_EQ(in.symbol4Value, 2);
    EXPECT_EQ(in.symbol7Value, 91234);
    EXPECT_EQ(in.symbol8Value, 16);
    ASSERT_NE(in.getExtraText(), nullptr);
    EXPECT_STREQ(in.getExtraText(), "third wave");
    EXPECT_FALSE(in.hasSymbol10);

    // The exact name is the file as it is.
    savegameInfoFile exact;
    EXPECT_TRUE(exact.load((folder() / "one.snf").c_str(), true));
    EXPECT_EQ(exact.title, "Ridge");
    EXPECT_FALSE(exact.load((folder() / "one").c_str(), true));
}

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
        if (c.read) {
            EXPECT_EQ(in.title, c.title) << c.what;
            EXPECT_EQ(in.symbol3Value, c.level) << c.what;
            EXPECT_EQ(in.hasSymbol10, c.mark) << c.what;
        }
    }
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
    const size_t end = whole.find_last_of(')');
    ASSERT_NE(end, std::string::npos);
    for (size_t length = 0; length < end; ++length) {
        writeInfo(whole.substr(0, length));
        savegameInfoFile in;
        EXPECT_FALSE(in.load("one", false))
            << "cut at " << length << ": " << whole.substr(0, length);
    }
    writeInfo(whole);
    savegameInfoFile in;
    EXPECT_TRUE(in.load("one", false));
}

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
    fs::remove(blocked);
    EXPECT_TRUE(out.save("one", "d"));
    savegameInfoFile in;
    ASSERT_TRUE(in.load("one", false));
    EXPECT_EQ(in.title, "second");
}

// Texts the file form cannot hold are changed so that the save still reads back.
TEST_F(savegame, TextsTheFileCannotHoldAreCleaned) {
    savegameInfoFile out;
    out.title = "say \"hi\"\nnow";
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
    EXPECT_EQ(saveGamePath("a\\b:c", ".snf"), "..\\savegames\\Ada\\a_b_c.snf");
    EXPECT_EQ(saveGamePath("", ".snf"), "");
    theJx.profile = nullptr;
    EXPECT_EQ(saveGamePath("one", ".sjx"), "..\\savegames\\one.sjx");
    theJx.profile = &profile;

    EXPECT_FALSE(saveGameExists("one"));
    savegameInfoFile out;
    ASSERT_TRUE(out.save("one", "d"));
    // The description alone is no saved game.
    EXPECT_FALSE(saveGameExists("one"));
    oxtest::writeBytes(folder() / "one.sjx", "x");
    EXPECT_TRUE(saveGameExists("one"));
    EXPECT_FALSE(saveGameExists(""));
    EXPECT_FALSE(saveGameExists(nullptr));
}

} // namespace
