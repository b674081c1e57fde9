// The profile screens: the list with the current profile chosen, each profile's level reached
// (31 shows 30) and missions; OK making the chosen profile current with its difficulty; Delete
// asking first (the only profile deleted leaves the two lines of advice, a file already gone is
// told); the new-player screen making a profile from typed keys, asking first for a name that
// exists in any case or by its file name, refusing blank and folder names, and Cancel.
#include "gui/profilemenus.h"

#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "gui/tests/captions.h"
#include "ingame/ingamemessage.h"
#include "oxfile.h"
#include "recordingfont.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"
#include "sysfile.h"
#include "syspath.h"
#include "tests/support/answeringbox.h"
#include "tests/support/testscreens.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

namespace fs = std::filesystem;

using jxtest::questionsAsked;
using jxtest::queueAnswers;
// The question box answers with the button pressed: A is yes, B is no.
constexpr int16_t kYes = ingameMessage::kButtonA;
constexpr int16_t kNo = ingameMessage::kButtonB;

// The fixture for the list of profiles and the new-player screen. Profiles are real files in the
// bin folder under the test's home, so a test writes them first, opens a screen, works its buttons
// and then checks the files, the profile in theJx and the campaign globals.
class profileScreens : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
        // The ending that fileOf() gives the profile files. The screens create and delete such
        // files, so it is registered before a screen opens.
        ASSERT_TRUE(sys::registerWritable("*.qcm"));
        ASSERT_TRUE(theGateway.openscreen());
        theGateway.loadFonts();
        static const int kSizes[kFontCount] = {8, 12, 16, 24, 32};
        // Gives the recording fonts fixed glyph measures; a font of another class is passed over
        // by the cast.
        for (int i = 0; i < kFontCount; ++i)
            if (auto* f = dynamic_cast<oxtest::RecordingFont*>(fonts[i]))
                f->setGlyphs(8, kSizes[i]);
        // Has to follow the loop above, so that the text writers take up the measures just set.
        for (int i = 0; i < kFontCount; ++i)
            textWriter::forFont(i)->refreshMetrics();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        // Both writeProfile() and the new-player screen need the folder to be there.
        fs::create_directories(home / "bin");
        // Owned by the fixture until TearDown. A profile that was given no name is called "Anon",
        // which the test of refused names relies on.
        theJx.profile = new camPlayer();
        for (int32_t id : {resumeMenu::kDialogId, newPlayerMenu::kDialogId})
            jxtest::useTestScreens().real.insert(id);
        jxtest::useAnsweringBox();
        GAME_STATE = GAME_FRONTEND;
        // Starting values that differ from what OK sets: gameType becomes 1, the levels those of
        // the profile, and the difficulty 2 for a hard one.
        gameType = 0;
        campaignLevelReached = campaignLevel = 0;
        campaignDifficulty = 1;
    }
    void TearDown() override {
        // The screens close before the profiles they list and the current profile go. The graphics
        // side is then taken down in the reverse of SetUp: the fonts were loaded after the screen
        // was opened, so they are released before it closes.
        theObjectDialog.closeAll();
        camPlayer::clearListedProfiles();
        delete theJx.profile;
        theJx.profile = nullptr;
        theGateway.flushTextQueue();
        theGateway.releaseFonts();
        theGateway.closeScreen();
        theGateway.frameBegun = false;
        GameRootTest::TearDown();
    }
    // The file name is derived by camPlayer and not taken from the name as it stands, so two names
    // can share a file: "a/b" and "a_b" both lead to that of "a_b".
    fs::path fileOf(const char* name) const {
        return home / "bin" / (camPlayer::fileNameOf(name) + ".qcm");
    }
    // A profile file with its level reached, missions played, current level and difficulty.
    void writeProfile(const char* name, int32_t reached, int32_t missions, int32_t current = 0,
                      const char* difficulty = "normal") const {
        // The level goes through scrambleProgress(), as the file doesn't hold the plain number.
        // The name is written inside the file as well, unchanged: for "Ada" with 3 missions the
        // text has name("Ada"), missions(3), currentlevel(0) and difficulty(normal).
        oxtest::writeBytes(fileOf(name), "profile ( name(\"" + std::string(name) + "\") progress(" +
                                             std::to_string(camPlayer::scrambleProgress(reached)) +
                                             ") missions(" + std::to_string(missions) +
                                             ") currentlevel(" + std::to_string(current) +
                                             ") difficulty(" + difficulty + ") )\n");
    }
    // Profiles have to be written before this call: the list is filled as the screen opens and
    // does not notice files that change later.
    template <class Screen> Screen* open() {
        theObjectDialog.closeAll();
        EXPECT_TRUE(theObjectDialog.openDialog(Screen::kDialogId, 0, 0x15, false));
        return dynamic_cast<Screen*>(theObjectDialog.menus[Screen::kDialogId]);
    }
    static int32_t release(jxcMenu& m, jxComponant* c) {
        return m.command(jxcMenu::kRelease, c, 0, 1);
    }
    static int32_t release(jxcMenu& m, uint16_t id) {
        return release(m, m.findComponant(int16_t(id)));
    }
    // A componant that isn't there counts as not greyed, so a check that expects grey also fails
    // when the button is missing.
    static bool greyed(jxcMenu& m, uint16_t id) {
        jxComponant* c = m.findComponant(int16_t(id));
        return c && (c->state & jxComponant::kDisabled) != 0;
    }
    // Follows two pointers, the scrollable list and the text list inside it; if either is null the
    // result is empty.
    static std::vector<std::string> linesOf(const resumeMenu& m) {
        std::vector<std::string> out;
        jxcTextList* l = m.getList() ? m.getList()->list : nullptr;
        for (int32_t i = 0; l && i < l->lines.count; ++i)
            out.emplace_back(l->lines[i]);
        return out;
    }
    // Value 0 is the level reached and 1 the missions; a missing text reads as empty, which
    // matches none of the expected values.
    static std::string valueOf(const resumeMenu& m, int i) {
        return m.getValueText(i) ? m.getValueText(i)->text : "";
    }
    // Sets the chosen line directly, -1 for none. That alone leaves the details and the buttons as
    // they were, so the release below is needed too.
    static void select(resumeMenu& m, int32_t line) {
        m.getList()->list->selected = line;
        // A click in the list: its release refreshes the details.
        release(m, m.getList());
    }
    // Types the name into the field as the dialog manager hands typed keys on.
    static void typeName(newPlayerMenu& m, const std::string& name) {
        // The field opens with a suggested text in it, which would otherwise stay in front of the
        // typed name.
        m.getField()->clearText();
        for (char c : name)
            theObjectDialog.typeChar(static_cast<unsigned char>(c));
    }
};

TEST_F(profileScreens, TheListShowsEachProfileWithTheCurrentOneChosen) {
    writeProfile("Ada", 7, 3);
    writeProfile("Bob", 31, 40);
    theJx.profile->setName("Bob");
    resumeMenu* m = open<resumeMenu>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(jxtest::emptyCaptions(*m).empty());
    EXPECT_EQ(linesOf(*m), (std::vector<std::string>{"Ada", "Bob"}));
    const struct {
        int32_t line;
        const char* reached;
        const char* missions;
    } cases[] = {{1, "30", "40"}, {0, "7", "3"}, {-1, "-", "-"}};
    for (const auto& c : cases) {
        // The first row checks the state as opened, so it must not select anything; the other two
        // go through select().
        if (c.line != 1)
            select(*m, c.line);
        EXPECT_EQ(m->selectedProfile(), c.line);
        EXPECT_EQ(valueOf(*m, 0), c.reached) << c.line;
        EXPECT_EQ(valueOf(*m, 1), c.missions) << c.line;
        EXPECT_EQ(greyed(*m, resumeMenu::kOkButton), c.line < 0) << c.line;
        EXPECT_EQ(greyed(*m, resumeMenu::kDeleteButton), c.line < 0) << c.line;
    }
    // With -1 the details turn to dashes, but the list must not fall back to the two lines of
    // advice.
    EXPECT_EQ(linesOf(*m).size(), 2u) << "nothing chosen keeps the profiles listed";
}

TEST_F(profileScreens, WithoutProfilesTheListAdvisesMakingOne) {
    resumeMenu* m = open<resumeMenu>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(linesOf(*m), (std::vector<std::string>{getString(531), getString(532)}));
    EXPECT_TRUE(greyed(*m, resumeMenu::kOkButton));
    EXPECT_TRUE(greyed(*m, resumeMenu::kDeleteButton));
    EXPECT_EQ(valueOf(*m, 0), "-");
    select(*m, 0);
    EXPECT_EQ(m->selectedProfile(), -1) << "an advice line is no profile";
    EXPECT_TRUE(greyed(*m, resumeMenu::kOkButton));
}

TEST_F(profileScreens, OkMakesTheChosenProfileCurrentWithItsOwnDifficulty) {
    // Ada's values differ from Bob's and from the fixture's, so each global checked below shows
    // that it came from the chosen profile: reached 12, current level 11, and "hard" as 2.
    writeProfile("Ada", 12, 5, 11, "hard");
    writeProfile("Bob", 2, 1);
    theJx.profile->setName("Bob");
    resumeMenu* m = open<resumeMenu>();
    ASSERT_NE(m, nullptr);
    select(*m, 0);
    EXPECT_EQ(release(*m, resumeMenu::kOkButton), jxcMenu::kClose);
    EXPECT_STREQ(theJx.profile->getName(), "Ada");
    EXPECT_EQ(gameType, 1);
    EXPECT_EQ(campaignLevelReached, 12);
    EXPECT_EQ(campaignLevel, 11);
    EXPECT_EQ(campaignDifficulty, 2);
    EXPECT_NE(theObjectDialog.menus[16], nullptr);
}

TEST_F(profileScreens, DeletingTheOnlyProfileAsksFirstAndLeavesTheAdvice) {
    writeProfile("Ada", 3, 1);
    theJx.profile->setName("Ada");
    resumeMenu* m = open<resumeMenu>();
    ASSERT_NE(m, nullptr);
    queueAnswers({kNo});
    release(*m, resumeMenu::kDeleteButton);
    ASSERT_EQ(questionsAsked().size(), 1u);
    // The question is text 313, then the name, then a closing quote mark.
    EXPECT_EQ(questionsAsked()[0], std::string(getString(313)) + "Ada'");
    EXPECT_TRUE(fs::exists(fileOf("Ada"))) << "no deletes nothing";
    EXPECT_EQ(linesOf(*m), std::vector<std::string>{"Ada"});

    // The same screen is used again: the refusal must have left it in a state where Delete still
    // works on Ada.
    queueAnswers({kYes});
    release(*m, resumeMenu::kDeleteButton);
    EXPECT_FALSE(fs::exists(fileOf("Ada")));
    EXPECT_EQ(linesOf(*m), (std::vector<std::string>{getString(531), getString(532)}));
    EXPECT_TRUE(greyed(*m, resumeMenu::kOkButton));
    EXPECT_TRUE(greyed(*m, resumeMenu::kDeleteButton));
    EXPECT_TRUE(theObjectDialog.isActive(resumeMenu::kDialogId));
}

// A profile of a long name is deleted like any other; deleting the profile in use empties it, so
// that nothing writes it back, while deleting another leaves the one in use alone.
TEST_F(profileScreens, DeletingALongNamedOrTheCurrentProfile) {
    // Far longer than the other names, to show that the list, the question and the file name cope
    // with 200 letters.
    const std::string longName(200, 'L');
    const struct {
        std::string deleted;
        bool isCurrent;
    } cases[] = {{longName, true}, {longName, false}, {"Bob", true}, {"Bob", false}};
    for (const auto& c : cases) {
        // Cuts the long name to 8 letters, so that a failure message stays readable.
        SCOPED_TRACE(c.deleted.substr(0, 8) + (c.isCurrent ? " current" : " other"));
        writeProfile(longName.c_str(), 3, 1);
        writeProfile("Bob", 5, 2);
        // Of the two profiles written, the one that is not deleted.
        const std::string kept = c.deleted == "Bob" ? longName : "Bob";
        theJx.profile->setName(c.isCurrent ? c.deleted.c_str() : kept.c_str());
        // Marks the profile in memory. When another one is deleted, the 2 must still be there
        // afterwards.
        theJx.profile->setDifficulty(2);
        resumeMenu* m = open<resumeMenu>();
        ASSERT_NE(m, nullptr);
        const std::vector<std::string> lines = linesOf(*m);
        // Looks the line up by name, so that the test doesn't depend on how the list is sorted.
        const auto at = std::find(lines.begin(), lines.end(), c.deleted);
        ASSERT_NE(at, lines.end());
        select(*m, int32_t(at - lines.begin()));
        queueAnswers({kYes});
        release(*m, resumeMenu::kDeleteButton);
        EXPECT_FALSE(fs::exists(fileOf(c.deleted.c_str())));
        EXPECT_TRUE(fs::exists(fileOf(kept.c_str())));
        EXPECT_EQ(linesOf(*m), std::vector<std::string>{kept});
        if (c.isCurrent) {
            // A freshly made camPlayer is the measure of an emptied profile; the object in theJx
            // stays, with the name and the level of a new one.
            EXPECT_STREQ(theJx.profile->getName(), camPlayer().getName());
            EXPECT_EQ(theJx.profile->getLevelReached(), camPlayer().getLevelReached());
        } else {
            EXPECT_EQ(theJx.profile->getName(), kept);
            EXPECT_EQ(theJx.profile->getDifficulty(), 2);
        }
        // Leaves the folder without profiles for the next pass.
        fs::remove(fileOf(kept.c_str()));
    }
}

TEST_F(profileScreens, AProfileFileAlreadyGoneIsToldAndTheListStays) {
    writeProfile("Ada", 3, 1);
    writeProfile("Bob", 3, 1);
    resumeMenu* m = open<resumeMenu>();
    ASSERT_NE(m, nullptr);
    select(*m, 1);
    fs::remove(fileOf("Bob"));
    // Two answers, as the notice that the file could not be deleted goes through the same box as
    // the question: text 315 is the second entry asked.
    queueAnswers({kYes, kYes});
    release(*m, resumeMenu::kDeleteButton);
    ASSERT_EQ(questionsAsked().size(), 2u);
    EXPECT_EQ(questionsAsked()[1], getString(315));
    EXPECT_EQ(linesOf(*m), (std::vector<std::string>{"Ada", "Bob"}));
    EXPECT_TRUE(fs::exists(fileOf("Ada")));
}

TEST_F(profileScreens, NewLeadsToTheNewPlayerScreenAndCancelBack) {
    resumeMenu* m = open<resumeMenu>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(release(*m, resumeMenu::kNewButton), jxcMenu::kClose);
    // The new screen is already in the manager's table when the command returns kClose for the old
    // one.
    auto* n = dynamic_cast<newPlayerMenu*>(theObjectDialog.menus[newPlayerMenu::kDialogId]);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(jxtest::emptyCaptions(*n).empty());
    ASSERT_NE(n->getField(), nullptr);
    EXPECT_STREQ(n->getField()->getText(), getString(728));
    EXPECT_EQ(release(*n, frontEnd::kBackButton), jxcMenu::kClose);
    EXPECT_NE(theObjectDialog.menus[resumeMenu::kDialogId], nullptr);
}

TEST_F(profileScreens, ANewNameMakesTheCurrentProfile) {
    newPlayerMenu* n = open<newPlayerMenu>();
    ASSERT_NE(n, nullptr);
    typeName(*n, "Cleo");
    EXPECT_STREQ(n->getField()->getText(), "Cleo");
    EXPECT_EQ(release(*n, frontEnd::kOkButton), jxcMenu::kClose);
    // No file of that name exists, so nothing is asked and the profile is made at once.
    EXPECT_TRUE(questionsAsked().empty());
    EXPECT_TRUE(fs::exists(fileOf("Cleo")));
    EXPECT_STREQ(theJx.profile->getName(), "Cleo");
    // A new profile has reached level 1, while the current level starts at 0.
    EXPECT_EQ(theJx.profile->getLevelReached(), 1);
    EXPECT_EQ(gameType, 1);
    EXPECT_EQ(campaignLevelReached, 1);
    EXPECT_EQ(campaignLevel, 0);
    EXPECT_NE(theObjectDialog.menus[16], nullptr);
}

TEST_F(profileScreens, AnExistingNameAsksFirstAndNoLeavesEverythingAsItWas) {
    writeProfile("Ada", 9, 4);
    writeProfile("a_b", 5, 2);
    // Bob has no file here, just a name in memory, which a No must leave in place.
    theJx.profile->setName("Bob");
    // The row answered with Yes comes last because it replaces Ada; the rows before it need her
    // file unchanged.
    const struct {
        const char* typed;
        const char* existing;
        int16_t answer;
    } cases[] = {
        {"ADA", "Ada", kNo},
        {"a/b", "a_b", kNo}, // its file would be that of "a_b"
        {"ada", "Ada", kYes},
    };
    for (const auto& c : cases) {
        // The whole file is kept for comparison, so that after No even a rewrite with other values
        // would show.
        const std::string before = oxtest::readBytes(fileOf(c.existing));
        newPlayerMenu* n = open<newPlayerMenu>();
        ASSERT_NE(n, nullptr);
        typeName(*n, c.typed);
        queueAnswers({c.answer});
        EXPECT_EQ(release(*n, frontEnd::kOkButton),
                  c.answer == kYes ? jxcMenu::kClose : jxcMenu::kNothing);
        ASSERT_EQ(questionsAsked().size(), 1u) << c.typed;
        // The question names what was typed, "ADA" for instance, and not the profile found.
        EXPECT_EQ(questionsAsked().back(), std::string(getString(312)) + c.typed);
        if (c.answer == kNo) {
            EXPECT_EQ(oxtest::readBytes(fileOf(c.existing)), before) << c.typed;
            EXPECT_STREQ(theJx.profile->getName(), "Bob");
            EXPECT_TRUE(theObjectDialog.isActive(newPlayerMenu::kDialogId));
        } else {
            // The new profile takes the typed spelling, "ada", and starts at level 1 in place of
            // Ada's 9.
            EXPECT_STREQ(theJx.profile->getName(), c.typed);
            EXPECT_EQ(theJx.profile->getLevelReached(), 1) << "made anew";
        }
    }
}

TEST_F(profileScreens, BlankAndFolderNamesAreRefused) {
    // "." and ".." stand for folders in a path, and the last name is ".." with blanks around it,
    // so the blanks must not hide it.
    for (const char* typed : {" ", ".", "..", "  ..  "}) {
        newPlayerMenu* n = open<newPlayerMenu>();
        ASSERT_NE(n, nullptr);
        typeName(*n, typed);
        // The refusal is shown through the same box. Even a Yes to it must not make the profile.
        queueAnswers({kYes});
        EXPECT_EQ(release(*n, frontEnd::kOkButton), jxcMenu::kNothing) << typed;
        ASSERT_EQ(questionsAsked().size(), 1u) << typed;
        EXPECT_EQ(questionsAsked().back(), getString(738));
        EXPECT_STREQ(theJx.profile->getName(), "Anon") << typed;
    }
    // Counted once after the four names, so a file left by one of them would be found here; the
    // folder itself exists from SetUp.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(home / "bin"))
        files += e.path().extension() == ".qcm" ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

} // namespace
