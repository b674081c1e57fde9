// The campaign profile: its file read back as written; the progress scrambled and checked (a
// tampered value reads as level 1); a win at index 30, an index of 150, 58 panel records, a text
// alpha of 10; the front end keeping the file's panels and a level taking the open ones; the
// progress above 30 never written; hostile names kept in the working folder; the listing of 33
// files; the first profile of the start-up.
#include "gui/camplayer.h"

#include "gui/gameoptions.h"
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "players/gameresults.h"
#include "shell/jx.h"
#include "syspath.h"
#include "tests/support/testscreens.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "oxlockstep.h"

namespace {

namespace fs = std::filesystem;

// Checks campaign profiles by writing them to disk and reading them back. Most tests set values on
// one camPlayer, save it and read the file into a second one, so that what is compared must have
// come from the file; malformed input is written as raw text instead. Some results land in globals
// such as campaignLevel, panelLayouts and theJx.profile, which tests set beforehand or inspect
// after a read. A derived fixture adds a panel layout and closes the dialogs afterwards.
class profiles : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // Saving depends on this path: the failed-save test resets the paths to make save return
        // false.
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
        ASSERT_TRUE(sys::registerWritable("*.qcm"));
    }
    fs::path fileOf(const char* name) const {
        // Goes through fileNameOf as the profile does, so the path also fits names that are
        // changed for the disk.
        return home / "bin" / (camPlayer::fileNameOf(name) + ".qcm");
    }
    void writeProfile(const char* name, const std::string& text) const {
        // The folder may not exist yet when a test writes its text before any save.
        fs::create_directories(home / "bin");
        oxtest::writeBytes(fileOf(name), text);
    }
    // Reads the named profile's file.
    static bool read(camPlayer& into, const char* name) {
        oxCScript script;
        // A file that doesn't open gives false without readScript being tried, so a false result
        // covers both kinds of failure.
        return script.openRead((camPlayer::fileNameOf(name) + ".qcm").c_str(), true) &&
               into.readScript(&script);
    }
};

TEST_F(profiles, AProfileReadsBackAsItWasWritten) {
    camPlayer out;
    out.setName("Ada");
    out.setLevelReached(7);
    out.setDifficulty(5);
    out.setPanelColour(oxCColour(1, 2, 3, 4));
    out.setTextColour(oxCColour(5, 6, 7, 10));
    campaignLevel = 6;
    deselectAfterOrderSwitch = 1;
    ASSERT_TRUE(out.save());
    EXPECT_TRUE(fs::is_directory(home / "savegames" / "Ada"));
    // Cleared between saving and reading, so the 1 expected below can only come from the file.
    deselectAfterOrderSwitch = 0;
    camPlayer in;
    ASSERT_TRUE(read(in, "Ada"));
    EXPECT_STREQ(in.getName(), "Ada");
    EXPECT_EQ(in.getLevelReached(), 7);
    EXPECT_EQ(in.getDifficulty(), 2) << "above 2 stores 2";
    EXPECT_EQ(in.getCurrentLevel(), 6);
    EXPECT_EQ(in.getPanelColour().getARGB(), oxCColour(1, 2, 3, 4).getARGB());
    EXPECT_EQ(in.getTextColour().getARGB(), oxCColour(5, 6, 7, 255).getARGB())
        << "the text alpha reads as 255";
    EXPECT_EQ(deselectAfterOrderSwitch, 1);
    // The progress is not stored as the number.
    EXPECT_EQ(oxtest::readBytes(fileOf("Ada")).find("progress(7)"), std::string::npos);
}

TEST_F(profiles, TheProgressCheckTakesItsOwnValuesOnlyAndATamperedOneReadsAsLevel1) {
    // Each level from 0 to 255 must survive scrambling and checking unchanged.
    for (int32_t level = 0; level < 256; ++level)
        EXPECT_EQ(camPlayer::checkProgress(camPlayer::scrambleProgress(level)), level);
    // Arbitrary words: very few pass (one in 2^24 by construction).
    int passed = 0;
    // The multiplier is odd, so the roughly 28,600 words tried are all different. A result of 1
    // counts as rejected, which means a word that truly decodes to level 1 isn't counted either.
    for (uint32_t w = 12345; w < 12345 + 200000; w += 7)
        passed += camPlayer::checkProgress(int32_t(w * 2654435761u)) != 1 ? 1 : 0;
    EXPECT_LE(passed, 1);
    // Flips one bit of a valid value for level 9. The reader has to fall back to level 1 and still
    // take the missions that follow.
    writeProfile("Eve", "profile ( name(\"Eve\") progress(" +
                            std::to_string(camPlayer::scrambleProgress(9) ^ 0x100) +
                            ") missions(4) )\n");
    camPlayer p;
    ASSERT_TRUE(read(p, "Eve"));
    EXPECT_EQ(p.getLevelReached(), 1);
    EXPECT_EQ(p.getMissionsPlayed(), 4) << "everything else stays";
}

TEST_F(profiles, ReadingSkipsBadLevelEntriesKeepsFiftySevenPanelsAndClampsColours) {
    // Level index 150 is out of range and must be dropped without disturbing the entry for level 2
    // after it.
    std::string text = "profile ( name(\"Bo\") level(150, 3, 999) level(2, 5, 1200) "
                       "difficulty(hard) sparefour ( 1 2 3 ) panels ( "
                       "panelcolour(300, -4, 20, 90) textcolour(1, 2, 3, 10) ";
    // The x positions run from 0 to 57, which lets the checks below tell which record was left
    // out: slot 56 holds x = 56, so the last one was.
    for (int i = 0; i < 58; ++i)
        text += "panel ( key(minimap) position(" + std::to_string(i) + ", 2) ) ";
    text += ") )\n";
    writeProfile("Bo", text);
    camPlayer p;
    ASSERT_TRUE(read(p, "Bo"));
    EXPECT_EQ(p.getTimesPlayed(2), 5);
    EXPECT_EQ(p.getBestScore(2), 1200);
    EXPECT_EQ(p.getBestScore(150), 0);
    EXPECT_EQ(p.getDifficulty(), 2);
    // 300 is held to 255 and -4 to 0, while 20 and 90 pass unchanged.
    EXPECT_EQ(p.getPanelColour().getARGB(), oxCColour(255, 0, 20, 90).getARGB());
    int records = 0;
    for (const panelLayout* r : panelLayouts)
        records += r ? 1 : 0;
    EXPECT_EQ(records, 57);
    ASSERT_NE(panelLayouts[56], nullptr);
    EXPECT_EQ(panelLayouts[56]->x, 56);
    EXPECT_EQ(panelLayouts[56]->dialogId, 47);
    // A block that never closes is no profile.
    writeProfile("Cut", "profile ( name(\"Cut\") missions(1)");
    camPlayer cut;
    EXPECT_FALSE(read(cut, "Cut"));
}

TEST_F(profiles, AWinAtIndex30RaisesTheProgressButNoProgressAbove30IsWritten) {
    camPlayer p;
    p.setName("Kai");
    p.setLevelReached(30);
    ASSERT_TRUE(p.save());
    // Saving with 31 succeeds, but the file keeps the 30 written by the save before it.
    p.setLevelReached(31);
    ASSERT_TRUE(p.save());
    camPlayer back;
    ASSERT_TRUE(read(back, "Kai"));
    EXPECT_EQ(back.getLevelReached(), 30) << "the file's progress is kept";
    // No file to take the progress from: 30.
    camPlayer fresh;
    fresh.setName("New");
    // With no earlier file the limit itself is written, so 40 comes back as 30.
    fresh.setLevelReached(40);
    ASSERT_TRUE(fresh.save());
    ASSERT_TRUE(read(back, "New"));
    EXPECT_EQ(back.getLevelReached(), 30);
}

TEST_F(profiles, AMissionResultIsRecordedByItsLevelIndex) {
    // A win at 30 raises the progress to 31. A loss at 4 and a win at 31 count as played but leave
    // it at 1. Indexes 150 and -1 record nothing at all.
    struct Case {
        int32_t index;
        bool won;
        int32_t reached, missions, plays;
    } cases[] = {{30, true, 31, 1, 1},
                 {4, false, 1, 1, 1},
                 {31, true, 1, 1, 1},
                 {150, true, 1, 0, 0},
                 {-1, true, 1, 0, 0}};
    for (const Case& c : cases) {
        camPlayer p;
        p.recordResult(c.index, c.won, nullptr);
        EXPECT_EQ(p.getLevelReached(), c.reached) << c.index;
        EXPECT_EQ(p.getMissionsPlayed(), c.missions) << c.index;
        EXPECT_EQ(p.getTimesPlayed(c.index), c.plays) << c.index;
    }
    // With a player's score the best one is kept and the profile saved.
    camPlayer p;
    p.setName("Score");
    const int32_t low = 100, high = 900;
    // The high score goes first, so the lower one that follows would replace it if the best
    // weren't kept. No save is called here: the read below depends on recordResult having written
    // the file.
    p.recordResult(3, true, &high);
    p.recordResult(3, true, &low);
    EXPECT_EQ(p.getBestScore(3), 900);
    camPlayer back;
    ASSERT_TRUE(read(back, "Score"));
    EXPECT_EQ(back.getBestScore(3), 900);
    EXPECT_EQ(back.getTimesPlayed(3), 2);
}

TEST_F(profiles, HostileNamesStayInTheWorkingFolder) {
    const std::string longName(300, 'n');
    for (const char* name : {"../x", "a\\b", "..", ".hidden", "tab\tname", longName.c_str()}) {
        SCOPED_TRACE(name);
        camPlayer p;
        p.setName(name);
        ASSERT_TRUE(p.save());
        const std::string file = p.fileName();
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_EQ(file.find('\\'), std::string::npos);
        EXPECT_NE(file[0], '.');
        // The limit covers the whole file name with its extension, so a 300-character name has to
        // be cut further than the 255 characters that setName keeps.
        EXPECT_LE(file.size(), 255u);
        EXPECT_TRUE(fs::exists(home / "bin" / file));
        EXPECT_TRUE(fs::is_directory(home / "savegames" / camPlayer::fileNameOf(p.getName())));
    }
    // This is where "../x" would land if it were followed from the bin folder.
    EXPECT_FALSE(fs::exists(home / "x.qcm"));
    EXPECT_EQ(std::string(camPlayer().getName()), "Anon");
    camPlayer cut;
    cut.setName(longName.c_str());
    EXPECT_EQ(std::string(cut.getName()).size(), 255u);
}

TEST_F(profiles, AFailedSaveKeepsTheOldFile) {
    camPlayer p;
    p.setName("Old");
    p.setLevelReached(3);
    ASSERT_TRUE(p.save());
    const std::string before = oxtest::readBytes(fileOf("Old"));
    // The symbols cannot be found: nothing is touched.
    oxCFile::resetPaths();
    p.setLevelReached(4);
    EXPECT_FALSE(p.save());
    // The comparison is of the file's bytes, so a partly written or emptied file would fail as
    // well as one holding level 4.
    EXPECT_EQ(oxtest::readBytes(fileOf("Old")), before);
}

TEST_F(profiles, ThirtyThreeFilesListThirtyTwoInNameOrder) {
    // Saved from P32 down to P00, so the order found below can't simply be the order of creation.
    for (int i = 32; i >= 0; --i) {
        camPlayer p;
        char name[16];
        std::snprintf(name, sizeof name, "P%02d", i);
        p.setName(name);
        p.setLevelReached(i % 20 + 1);
        ASSERT_TRUE(p.save());
    }
    writeProfile("Broken", "not a profile");
    // The 33 saved files and the unreadable one are all counted, yet the list itself stops at 32
    // readable profiles.
    EXPECT_EQ(camPlayer::countProfiles(), 34);
    std::vector<listedProfile> list;
    EXPECT_EQ(camPlayer::listProfiles(list), 34);
    ASSERT_EQ(list.size(), 32u);
    // "Broken" comes first by name and does not read: P00 to P30 follow.
    for (size_t i = 0; i < list.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d", int(i));
        EXPECT_EQ(list[i].displayName, name);
        // The level ties each entry to its own file: entry 25 must be P25 with level 25 % 20 + 1 =
        // 6.
        EXPECT_EQ(list[i].profile->getLevelReached(), int32_t(i) % 20 + 1);
    }
    // The search ignores case, and the unreadable file takes up no index, so P07 is found at 7.
    EXPECT_EQ(camPlayer::findProfile("p07"), 7);
    EXPECT_EQ(camPlayer::findProfile("Nobody"), -1);
}

TEST_F(profiles, TheFirstProfileOfTheStartUpBecomesTheCurrentOne) {
    theJx.profile = new camPlayer();
    // Starts at 0 so that the 1 expected below shows that createProfile set it.
    campaignDifficulty = 0;
    ASSERT_TRUE(camPlayer::createProfile("ndemo", false));
    EXPECT_TRUE(fs::exists(fileOf("ndemo")));
    EXPECT_STREQ(theJx.profile->getName(), "ndemo");
    EXPECT_EQ(campaignDifficulty, 1);
    EXPECT_EQ(camPlayer::countProfiles(), 1);
    EXPECT_EQ(camPlayer::listProfiles(), 1);
    EXPECT_EQ(camPlayer::getLevelReached(0), 1);
    EXPECT_EQ(camPlayer::getLevelReached(5), 1) << "no such profile";
    camPlayer copy;
    copy.copyProfile(0);
    EXPECT_STREQ(copy.getName(), "ndemo");
    // The profile is a global, so it is deleted and set to null to leave nothing behind for later
    // tests.
    delete theJx.profile;
    theJx.profile = nullptr;
}

// The panels: saved from the front end the file's layout stays; saved in a level the open
// panels' places are stored.
class profilePanels : public profiles {
  protected:
    void SetUp() override {
        profiles::SetUp();
        // Gives dialog 47 a known place, (10, 20), which the test expects in the file after saving
        // with the panel open.
        jxtest::useTestScreens().layouts[47] = dInfo(10, 20, 100, 80, 4, 1, 0);
    }
    void TearDown() override {
        // Closes the dialogs before the base fixture is taken down.
        theObjectDialog.closeAll();
        profiles::TearDown();
    }
};

TEST_F(profilePanels, TheFrontEndKeepsTheFilesLayoutAndALevelStoresTheOpenPanels) {
    camPlayer p;
    p.setName("Pan");
    // Stores a panel other than the minimap, so dialog 51 and dialog 47 show which layout a save
    // has kept.
    writeProfile("Pan", "profile ( name(\"Pan\") panels ( panel ( key(messagelog) "
                        "position(300, 40) ) ) )\n");
    ASSERT_TRUE(p.save());
    camPlayer back;
    ASSERT_TRUE(read(back, "Pan"));
    ASSERT_NE(panelLayouts[0], nullptr);
    EXPECT_EQ(panelLayouts[0]->dialogId, 51);
    EXPECT_EQ(panelLayouts[0]->x, 300);

    // In a level: the minimap panel stands open at (10, 20).
    ASSERT_TRUE(theObjectDialog.openDialog(47, 0, DIALOG_ACTIVATE, false));
    ASSERT_TRUE(p.save());
    ASSERT_TRUE(read(back, "Pan"));
    ASSERT_NE(panelLayouts[0], nullptr);
    EXPECT_EQ(panelLayouts[0]->dialogId, 47);
    EXPECT_EQ(panelLayouts[0]->x, 10);
    EXPECT_EQ(panelLayouts[0]->z, 20);
    // The open panels replace the file's layout instead of joining it: the message log's record is
    // gone.
    EXPECT_EQ(panelLayouts[1], nullptr);
    // Restored: the panel moves to the stored place.
    panelLayouts[0]->x = 200;
    panelLayouts[0]->z = 100;
    back.restorePanelLayout();
    EXPECT_EQ(theObjectDialog.menus[47]->layout->position.x, 200.0f);
    EXPECT_EQ(theObjectDialog.menus[47]->layout->position.z, 100.0f);
}

} // namespace
