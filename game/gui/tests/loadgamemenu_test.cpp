// The load-game screen: the profile's saves by their titles under its heading, a heading line
// that cannot be chosen, the load question (the second answer keeps the screen usable, the first
// hands the save to the shell and closes the front end), and Delete asking first and then
// deleting the save and its information file.
#include "gui/loadgamemenu.h"

#include "gui/camplayer.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "gui/tests/captions.h"
#include "gui/tests/listclick.h"
#include "ingame/ingamemessage.h"
#include "ingame/mousep.h"
#include "oxfile.h"
#include "recordingfont.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/loadrequest.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"
#include "sysfile.h"
#include "syspath.h"
#include "tests/support/answeringbox.h"
#include "tests/support/testscreens.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

namespace fs = std::filesystem;

// The symbols that the information files are read with. The words used in save(), such as
// savegame, name, valuea and title, are these names without their prefix.
constexpr const char* kInfoSymbols = "#define Version 5\n"
                                     "#define qsnfID_savegame 0\n#define qsnfID_name 1\n"
                                     "#define qsnfID_description 2\n#define qsnfID_valuea 3\n"
                                     "#define qsnfID_valueb 4\n#define qsnfID_spare 5\n"
                                     "#define qsnfID_title 6\n#define qsnfID_valuec 7\n"
                                     "#define qsnfID_valued 8\n#define qsnfID_extra 9\n"
                                     "#define qsnfID_flag 10\n";

class loadGame : public oxtest::GameRootTest {
  protected:
    // The order matters: the fonts must be loaded before their glyphs are set, and the writers'
    // metrics refreshed after that, or they would keep the earlier sizes. The symbol file and the
    // save folder have to exist before a test opens the screen.
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
        ASSERT_TRUE(theGateway.openscreen());
        theGateway.loadFonts();
        // Glyphs of their own: 8 wide, as tall as the font's size.
        static const int kSizes[kFontCount] = {8, 12, 16, 24, 32};
        for (int i = 0; i < kFontCount; ++i)
            if (auto* f = dynamic_cast<oxtest::RecordingFont*>(fonts[i]))
                f->setGlyphs(8, kSizes[i]);
        for (int i = 0; i < kFontCount; ++i)
            textWriter::forFont(i)->refreshMetrics();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        oxtest::writeBytes(root / "bin" / "qsnf_sym.h", kInfoSymbols);
        // The fixture owns this profile and deletes it in TearDown. Its name must match the folder
        // made below, which is where the screen looks for the saves.
        theJx.profile = new camPlayer();
        theJx.profile->setName("Ada");
        folder = home / "savegames" / "Ada";
        fs::create_directories(folder);
        jxtest::useTestScreens().real.insert(loadGameMenu::kDialogId);
        jxtest::useAnsweringBox();
        resumeRequest = false;
        GAME_STATE = GAME_FRONTEND;
    }
    // The dialogs are closed first, while the profile, the fonts and the screen they were opened
    // with still exist.
    void TearDown() override {
        theObjectDialog.closeAll();
        delete theJx.profile;
        theJx.profile = nullptr;
        resumeRequest = false;
        theGateway.flushTextQueue();
        theGateway.releaseFonts();
        theGateway.closeScreen();
        theGateway.frameBegun = false;
        GameRootTest::TearDown();
    }
    // Writes both files of a save, the information and the archive. A null title leaves the title
    // entry out, which is how the tests get a save without one.
    void save(const char* name, const char* title) const {
        std::string text = "savegame ( name(\"" + std::string(name) + "\") valuea(-1) ";
        if (title)
            text += "title(\"" + std::string(title) + "\") ";
        text += ")";
        oxtest::writeBytes(folder / (std::string(name) + ".snf"), text);
        oxtest::writeBytes(folder / (std::string(name) + ".sjx"), "archive");
    }
    // Closes whatever is open and opens the screen anew, so saves must be written before this call
    // to be listed. The result is null if the slot holds no load-game menu, hence the check after
    // each call.
    loadGameMenu* open() {
        theObjectDialog.closeAll();
        EXPECT_TRUE(theObjectDialog.openDialog(loadGameMenu::kDialogId, 0, 0x15, false));
        return dynamic_cast<loadGameMenu*>(theObjectDialog.menus[loadGameMenu::kDialogId]);
    }
    static std::vector<std::string> lines(const loadGameMenu& m) {
        std::vector<std::string> out;
        for (const loadGameMenu::savedGame& s : m.getSaves())
            out.push_back(s.line);
        return out;
    }
    // Sends the release of a button straight to the menu's command and returns its answer, without
    // going through the pointer.
    static int32_t release(loadGameMenu& m, uint16_t id) {
        return m.command(jxcMenu::kRelease, m.findComponant(int16_t(id)), 0, 1);
    }
    // Sets the selection directly, past the click handling that would turn a heading down.
    static void select(loadGameMenu& m, int32_t line) { m.getList()->list->selected = line; }

    fs::path folder;
};

TEST_F(loadGame, TheSavesShowTheirTitlesUnderTheProfilesHeading) {
    // The saves are written out of order and come back ordered by name: a, b, c. The one without a
    // title shows its name, and so does c, because a title starting with a bracket would pass for
    // a heading.
    save("b", "Dust Storm, day 2");
    save("a", nullptr);
    save("c", "[looks like a heading]");
    // A file that is not a save must not appear in the list.
    oxtest::writeBytes(folder / "notes.txt", "x");
    loadGameMenu* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(lines(*m), (std::vector<std::string>{"[Ada]", "a", "Dust Storm, day 2", "c"}));
    // The line shows the title, while the entry keeps the file's name, which loading and deleting
    // need.
    EXPECT_EQ(m->getSaves()[2].name, "b");
    EXPECT_TRUE(jxtest::emptyCaptions(*m).empty());
    for (uint16_t id : {loadGameMenu::kLoadButton, loadGameMenu::kDeleteButton,
                        loadGameMenu::kBackButton, loadGameMenu::kListId})
        EXPECT_NE(m->findComponant(int16_t(id)), nullptr) << id;
}

TEST_F(loadGame, WithoutSavesOnlyTheHeadingShows) {
    loadGameMenu* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(lines(*m), std::vector<std::string>{"[Ada]"});
    EXPECT_EQ(m->selectedLine(), -1) << "a heading is never selected";
    // Load asks, but a yes without a chosen save changes nothing.
    jxtest::queueAnswers({ingameMessage::kButtonA});
    // The yes is answered, but with no line selected there is no save to hand over: the request
    // stays unset and the screen stays open.
    EXPECT_EQ(release(*m, loadGameMenu::kLoadButton), jxcMenu::kNothing);
    EXPECT_FALSE(resumeRequest);
    EXPECT_TRUE((theObjectDialog.menus[loadGameMenu::kDialogId] != nullptr));
}

TEST_F(loadGame, ClickingTheHeadingKeepsThePreviousSelection) {
    save("a", "First");
    save("b", "Second");
    loadGameMenu* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->selectedLine(), 1) << "the first save is selected at first";
    // What the list selected on taking a click (previous, clicked) and the line then selected.
    const struct {
        int32_t previous, clicked, after;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {-1, 0, -1}, {1, 2, 2}, {2, 1, 1}};
    for (const auto& c : cases) {
        select(*m, c.clicked);
        m->keepChoosable(c.previous);
        EXPECT_EQ(m->selectedLine(), c.after) << c.previous << " " << c.clicked;
    }
}

TEST_F(loadGame, AClickOnTheHeadingLineKeepsTheSelectedSave) {
    save("a", "First");
    save("b", "Second");
    loadGameMenu* m = open();
    ASSERT_NE(m, nullptr);
    jxcTextList* list = m->getList()->list;
    // The list takes its place and measures its lines when drawn.
    m->draw(36);
    // The click is placed at (line + 0.5) times the line height, so with a height of 0 each click
    // would land on the list's top edge.
    ASSERT_GT(list->lineHeight, 0.0f);
    const auto click = [&](int32_t line) { guitest::clickListLine(*list, line); };
    click(2);
    EXPECT_EQ(m->selectedLine(), 2);
    // Here the click passes through the dialogs' input, so the menu itself must remember the
    // selection of 2 and restore it.
    click(0);
    EXPECT_EQ(m->selectedLine(), 2) << "the heading keeps the previous selection";
    click(1);
    EXPECT_EQ(m->selectedLine(), 1);
}

TEST_F(loadGame, TheSecondAnswerLeavesTheListUsableTheFirstHandsTheSaveToTheShell) {
    save("a", "First");
    save("b", "Second");
    loadGameMenu* m = open();
    ASSERT_NE(m, nullptr);
    select(*m, 2);
    jxtest::queueAnswers({ingameMessage::kButtonB});
    EXPECT_EQ(release(*m, loadGameMenu::kLoadButton), jxcMenu::kNothing);
    EXPECT_FALSE(resumeRequest);
    ASSERT_TRUE((theObjectDialog.menus[loadGameMenu::kDialogId] != nullptr));
    EXPECT_TRUE(theObjectDialog.isActive(loadGameMenu::kDialogId));
    EXPECT_EQ(m->selectedLine(), 2);
    ASSERT_EQ(jxtest::questionsAsked().size(), 1u);
    EXPECT_NE(jxtest::questionsAsked()[0].find(getString(273)), std::string::npos);

    jxtest::queueAnswers({ingameMessage::kButtonA});
    release(*m, loadGameMenu::kLoadButton);
    EXPECT_TRUE(resumeRequest);
    // The shell gets the file's name "b", not the title "Second" that the player saw.
    EXPECT_STREQ(pendingLoadName(), "b");
    // The screen's slot is empty after the yes, so m must not be used from here on.
    EXPECT_FALSE((theObjectDialog.menus[loadGameMenu::kDialogId] != nullptr));
}

TEST_F(loadGame, DeleteAsksThenDeletesTheSaveAndItsInformation) {
    save("a", "First");
    save("b", "Second");
    loadGameMenu* m = open();
    ASSERT_NE(m, nullptr);
    select(*m, 1);
    jxtest::queueAnswers({ingameMessage::kButtonB});
    release(*m, loadGameMenu::kDeleteButton);
    EXPECT_TRUE(fs::exists(folder / "a.snf")) << "no: nothing deleted";
    ASSERT_EQ(jxtest::questionsAsked().size(), 1u);
    // The question is string 306 followed directly by the title of the selected save.
    EXPECT_NE(jxtest::questionsAsked()[0].find(std::string(getString(306)) + "First"),
              std::string::npos);
    EXPECT_TRUE(theObjectDialog.isActive(loadGameMenu::kDialogId));

    jxtest::queueAnswers({ingameMessage::kButtonA});
    release(*m, loadGameMenu::kDeleteButton);
    EXPECT_FALSE(fs::exists(folder / "a.snf"));
    EXPECT_FALSE(fs::exists(folder / "a.sjx"));
    EXPECT_TRUE(fs::exists(folder / "b.snf"));
    EXPECT_EQ(lines(*m), (std::vector<std::string>{"[Ada]", "Second"}));
    EXPECT_TRUE(theObjectDialog.isActive(loadGameMenu::kDialogId));
}

TEST_F(loadGame, BackReturnsToTheMainMenu) {
    loadGameMenu* m = open();
    ASSERT_NE(m, nullptr);
    // The command answers kClose, and by then the main menu, dialog 16, is already open.
    EXPECT_EQ(release(*m, loadGameMenu::kBackButton), jxcMenu::kClose);
    EXPECT_TRUE((theObjectDialog.menus[16] != nullptr));
}

} // namespace
