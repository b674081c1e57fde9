// Tests of the dialog stand-in under SDL's offscreen driver: controls and their notifications,
// data exchange, the modal run driven by scripted input (steps from tests and from the file
// named by the environment, relative pictures from the folder it was read in), keys, nested
// dialogs, other windows in front, held messages, the picture a shot saves, message boxes as
// dialogs that take the steps meant for them, and the end of every dialog on a quit signal.
#include "dlgcontrols.h"
#include "dlgdataexchange.h"
#include "dlgdialog.h"
#include "dlgmessagebox.h"
#include "dlgscript.h"
#include "winevent.h"
#include "winmessagebox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// All but the last are control ids. kIconId is the number under which the fixture registers the
// icon that the picture control shows.
enum : int32_t {
    kTitle = 100,
    kGroupA = 101,
    kRadioA1 = 102,
    kRadioA2 = 103,
    kRadioB1 = 104,
    kRadioB2 = 105,
    kTick = 106,
    kCombo = 107,
    kList = 108,
    kChoices = 109,
    kHidden = 110,
    kDisabled = 111,
    kPicture = 112,
    kAction = 113,
    kIconId = 7,
};

// A control with dlgStyleGroup begins a group that runs up to the next one with that style: A1 and
// A2, then B1 and B2. The style on the check box ends the second group, so moving or dropping it
// changes what the radio tests see.
const dlgControlTemplate kControls[] = {
    {kTitle, dlgKindStaticText, 5, 5, 100, 10, "Caf\xE9 \x93quoted\x94", 0, 0},
    {kGroupA, dlgKindGroupBox, 5, 20, 100, 30, "Group", 0, 0},
    {kRadioA1, dlgKindRadioButton, 10, 30, 40, 10, "A1", dlgStyleGroup, 0},
    {kRadioA2, dlgKindRadioButton, 50, 30, 40, 10, "A2", 0, 0},
    {kRadioB1, dlgKindRadioButton, 10, 55, 40, 10, "B1", dlgStyleGroup, 0},
    {kRadioB2, dlgKindRadioButton, 50, 55, 40, 10, "B2", 0, 0},
    {kTick, dlgKindCheckBox, 10, 70, 60, 10, "Tick", dlgStyleGroup, 0},
    {kCombo, dlgKindComboBox, 110, 5, 100, 60, nullptr, 0, 0},
    {kList, dlgKindListBox, 110, 25, 100, 40, nullptr, dlgStyleNoSelect, 0},
    {kChoices, dlgKindListBox, 110, 70, 100, 30, nullptr, dlgStyleSort, 0},
    {kHidden, dlgKindPushButton, 10, 85, 40, 12, "Hidden", dlgStyleHidden, 0},
    {kDisabled, dlgKindPushButton, 55, 85, 40, 12, "Off", dlgStyleDisabled, 0},
    {kPicture, dlgKindPicture, 215, 5, 20, 20, nullptr, 0, kIconId},
    {kAction, dlgKindPushButton, 215, 70, 40, 12, "Act", 0, 0},
    {dlgIDOK, dlgKindDefPushButton, 215, 85, 40, 12, "OK", 0, 0},
};
const dlgTemplate kResource = {
    42, "Test dialog", 260, 105, 8, kControls, int32_t(std::size(kControls))};

// The four pixels of a 2 by 2 icon. The icon is registered with a pointer to them, so they are
// kept for the whole run of the program.
const uint32_t kIconPixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

// A dialog that records its notifications and exchanges three values.
class TestDialog : public dlgDialog {
  public:
    TestDialog() : dlgDialog(kResource) {}
    // The radio values are places within a group, counted from 0: 1 checks A2, and -1 checks none
    // of its group.
    int radioA = 1;
    int radioB = -1;
    int tick = 1;
    // Makes preTranslateKeyDown drop Escape before the dialog can cancel on it.
    bool throwAwayEscape = false;
    std::vector<std::pair<int32_t, dlgNotify>> seen;
    // Runs inside the click on kAction, while the step that caused it is still being carried out.
    // A test can open another dialog or pump a loop from here.
    std::function<void(TestDialog&)> onAction;
    int inits = 0;
    dlgComboBox combo;

  protected:
    // Copies the members to the controls when the dialog opens, so values that a test sets
    // beforehand are what the run starts with.
    bool onInitDialog() override {
        ++inits;
        updateData(false);
        return true;
    }
    // Used for both directions; dx knows whether values go to the controls or come from them. A
    // radio group is named by its first control.
    void doDataExchange(dlgDataExchange& dx) override {
        // Attaches the member to its control, so combo can be used only after a first updateData
        // or a run of the dialog.
        ddxControl(dx, kCombo, combo);
        ddxRadio(dx, kRadioA1, radioA);
        ddxRadio(dx, kRadioB1, radioB);
        ddxCheck(dx, kTick, tick);
    }
    bool onCommand(int32_t id, dlgNotify code) override {
        // Recorded before the action runs, so the click is in the list ahead of whatever the
        // action causes.
        seen.push_back({id, code});
        if (id == kAction && onAction) {
            onAction(*this);
            return true;
        }
        // False leaves the notification to the base class, which is how a press of OK still ends
        // the dialog.
        return false;
    }
    // The key comes by reference; setting it to 0 takes it away from the handling that follows.
    void preTranslateKeyDown(uint32_t& hid) override {
        if (throwAwayEscape && hid == dlgKeyEscape)
            hid = 0;
    }
};

class DialogTest : public testing::Test {
  protected:
    // The icon must be registered before a TestDialog is built, because its picture control has
    // the icon from the start.
    void SetUp() override {
        ASSERT_TRUE(winInitVideo()) << winLastError();
        dlgClearSteps();
        dlgClearInputMessage();
        dlgRegisterIcon(kIconId, dlgIcon{2, 2, kIconPixels});
    }
    // A test may end with steps still queued, as the one with the step after a cancel does; they
    // must not reach the next dialog.
    void TearDown() override { dlgClearSteps(); }
    // The ASSERT leaves just this helper when a script is refused; the calling test is marked as
    // failed but goes on.
    static void queue(const char* script) {
        std::string error;
        ASSERT_TRUE(dlgQueueScript(script, error)) << error;
    }
};

TEST_F(DialogTest, ControlsStartAsTheResourceSays) {
    TestDialog d;
    EXPECT_EQ(d.getDlgItemText(kTitle), "Caf\xE9 \x93quoted\x94");
    EXPECT_FALSE(d.isItemVisible(kHidden));
    // Hidden and disabled are separate states: the hidden button counts as enabled, and the
    // disabled one as visible.
    EXPECT_TRUE(d.isItemEnabled(kHidden));
    EXPECT_TRUE(d.isItemVisible(kDisabled));
    EXPECT_FALSE(d.isItemEnabled(kDisabled));
    ASSERT_NE(d.control(kPicture), nullptr);
    EXPECT_EQ(d.control(kPicture)->icon, dlgLoadIcon(kIconId));
    EXPECT_EQ(d.control(999), nullptr);
    // An unknown id gives an empty text, while control() gives null for it, so callers of the
    // latter have to check.
    EXPECT_EQ(d.getDlgItemText(999), "");
    EXPECT_EQ(d.radioGroup(kRadioA1), (std::vector<int32_t>{kRadioA1, kRadioA2}));
    EXPECT_EQ(d.radioGroup(kRadioB1), (std::vector<int32_t>{kRadioB1, kRadioB2}));
}

TEST_F(DialogTest, ClicksChangeStatesAsTheControlKindSaysAndNotify) {
    TestDialog d;
    d.updateData(false); // A2 checked, no B, tick on
    EXPECT_TRUE(d.clickControl(kRadioA1));
    EXPECT_EQ(d.getCheck(kRadioA1), 1);
    EXPECT_EQ(d.getCheck(kRadioA2), 0);
    EXPECT_TRUE(d.clickControl(kRadioB2));
    EXPECT_EQ(d.getCheck(kRadioB2), 1);
    EXPECT_EQ(d.getCheck(kRadioA1), 1) << "another group is left alone";
    EXPECT_TRUE(d.clickControl(kTick));
    EXPECT_EQ(d.getCheck(kTick), 0);
    // The three refused clicks, on a hidden button, a disabled one and a static text, must leave
    // no entry in the list compared below.
    EXPECT_FALSE(d.clickControl(kHidden));
    EXPECT_FALSE(d.clickControl(kDisabled));
    EXPECT_FALSE(d.clickControl(kTitle));
    const std::vector<std::pair<int32_t, dlgNotify>> expected = {
        {kRadioA1, dlgClicked}, {kRadioB2, dlgClicked}, {kTick, dlgClicked}};
    EXPECT_EQ(d.seen, expected);
    // Reads the clicks back as values: A1 is place 0, B2 is place 1, and the check box was toggled
    // from 1 to 0.
    d.updateData(true);
    EXPECT_EQ(d.radioA, 0);
    EXPECT_EQ(d.radioB, 1);
    EXPECT_EQ(d.tick, 0);
}

TEST_F(DialogTest, DataExchangeGoesBothWays) {
    TestDialog d;
    d.radioA = 5; // outside the group: none checked
    d.radioB = 0;
    d.tick = 0;
    d.updateData(false);
    EXPECT_EQ(d.getCheck(kRadioA1) + d.getCheck(kRadioA2), 0);
    EXPECT_EQ(d.getCheck(kRadioB1), 1);
    // The value 5 has no radio button in a group of two, so nothing was checked, and reading back
    // gives -1 and not the 5 that went in.
    d.updateData(true);
    EXPECT_EQ(d.radioA, -1);
    EXPECT_EQ(d.radioB, 0);
    EXPECT_TRUE(d.combo.isAttached());
}

TEST_F(DialogTest, RowsCarryDataAndChoicesNotify) {
    TestDialog d;
    d.updateData(false);
    dlgComboBox& combo = d.combo;
    // Set while no row is selected. The combo box shows this text until a row is chosen, and again
    // once the selection is cleared.
    combo.setWindowText("Pick one");
    EXPECT_EQ(combo.addString("first"), 0);
    EXPECT_EQ(combo.addString("second"), 1);
    EXPECT_TRUE(combo.setItemData(1, 77));
    // Two rows exist, 0 and 1, so row 2 is refused; reading the data of a missing row gives -1.
    EXPECT_FALSE(combo.setItemData(2, 1));
    EXPECT_EQ(combo.getItemData(1), 77);
    EXPECT_EQ(combo.getItemData(5), -1);
    EXPECT_EQ(combo.getWindowText(), "Pick one");
    EXPECT_TRUE(d.pickRow(kCombo, 1));
    EXPECT_EQ(combo.getCurSel(), 1);
    EXPECT_EQ(combo.getWindowText(), "second");
    EXPECT_FALSE(d.pickRow(kCombo, 2));
    // A row out of range clears the selection rather than keeping the old one, which is why the
    // text goes back to "Pick one".
    EXPECT_EQ(combo.setCurSel(9), -1);
    EXPECT_EQ(combo.getWindowText(), "Pick one");
    // A combo box's choice: the selection change, then the end of the selection.
    const std::vector<std::pair<int32_t, dlgNotify>> expected = {{kCombo, dlgSelChange},
                                                                 {kCombo, dlgSelEndOk}};
    // Just the pick of row 1 notifies. The refused pick and the selection changed by setCurSel
    // send nothing.
    EXPECT_EQ(d.seen, expected);

    dlgListBox shown;
    shown.attach(&d, kList);
    shown.addString("a line");
    EXPECT_FALSE(d.pickRow(kList, 0)) << "rows of a list without selection are not chosen";
    shown.resetContent();
    EXPECT_EQ(shown.getCount(), 0);

    dlgListBox sorted;
    sorted.attach(&d, kChoices);
    sorted.addString("pear");
    sorted.addString("apple");
    // The result is the row where the string ended up, not the number of rows before it: between
    // "apple" and "pear", "fig" becomes row 1.
    EXPECT_EQ(sorted.addString("fig"), 1);
    EXPECT_EQ(sorted.getText(0), "apple");
    EXPECT_EQ(sorted.getText(2), "pear");

    // A list object that was never attached has no control to work on; adding gives -1 and the
    // count stays 0.
    dlgListBox loose;
    EXPECT_EQ(loose.addString("x"), -1);
    EXPECT_EQ(loose.getCount(), 0);
}

TEST_F(DialogTest, ScriptedStepsRunTheDialogAndOkTakesTheValues) {
    TestDialog d;
    // A check step sets a state and does not toggle it: if the second one clicked again, the box
    // would end ticked and the value checked below would be 1. Enter then presses the default
    // button, OK.
    queue("# set the values, then close\n"
          "press 102\n"
          "check 106 0\n"
          "check 106 0   # already so: nothing happens\n"
          "wait 2\n"
          "key enter\n");
    EXPECT_EQ(d.doModal(), dlgIDOK);
    EXPECT_EQ(d.inits, 1);
    // Press 102 chose A1, place 0. The members hold the new values after the run because OK copies
    // them from the controls.
    EXPECT_EQ(d.radioA, 0);
    EXPECT_EQ(d.tick, 0);
    EXPECT_EQ(dlgPendingSteps(), 0);
    EXPECT_EQ(d.getWindow(), nullptr);
    EXPECT_FALSE(d.isRunning());
    EXPECT_STREQ(dlgLastInputMessage(), "");
}

TEST_F(DialogTest, WithoutADisplayADialogWithNoStepsLeftIsCancelled) {
    // With a display the dialog would wait for a user here, so the test first makes sure that
    // there is none.
    ASSERT_TRUE(winIsHeadless());
    TestDialog d;
    EXPECT_EQ(d.doModal(), dlgIDCANCEL);
    EXPECT_EQ(d.inits, 1);
    EXPECT_TRUE(d.seen.empty());
    // A cancel for want of steps can be told from one that was asked for: wasUsed stays false
    // until a step is taken, and even a wait counts.
    EXPECT_FALSE(d.wasUsed()) << "nobody saw it and no step drove it";
    queue("wait 1\n");
    // The same object can be run a second time.
    EXPECT_EQ(d.doModal(), dlgIDCANCEL);
    EXPECT_TRUE(d.wasUsed());
}

TEST_F(DialogTest, EscapeCancelsUnlessTheDialogThrowsItAway) {
    TestDialog d;
    d.throwAwayEscape = true;
    queue("key escape\n");
    // This call comes after the Escape in the queue, so it would not be reached in this dialog if
    // the key had ended it.
    dlgQueueCall([](dlgDialog& front) { EXPECT_TRUE(front.isRunning()); });
    queue("press 1\n");
    EXPECT_EQ(d.doModal(), dlgIDOK);

    TestDialog plain;
    queue("key escape\npress 1\n");
    EXPECT_EQ(plain.doModal(), dlgIDCANCEL);
    EXPECT_EQ(dlgPendingSteps(), 1) << "the step after the cancel is left";
}

// A step that cannot be taken is reported and skipped, and the steps behind it still run. The
// message holds the latest failure, so the first one is checked from a queued call.
TEST_F(DialogTest, StepsOnControlsThatCannotTakeThemAreReported) {
    TestDialog d;
    queue("press 111\n");
    dlgQueueCall([](dlgDialog&) {
        EXPECT_STREQ(dlgLastInputMessage(), "line 1: press 111: no visible, enabled button there");
    });
    queue("pick 108 0\ncheck 107 1\n");
    d.doModal();
    EXPECT_STREQ(dlgLastInputMessage(), "line 2: check 107 1: not a check box");
}

TEST_F(DialogTest, BadScriptsNameTheirLineAndQueueNothing) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"press\n", "line 1: expected \"press <control id>\""},
        {"press 1\npick 5 -1\n", "line 2: expected \"pick <control id> <row from 0>\""},
        {"check 4 2\n", "line 1: expected \"check <control id> <0 or 1>\""},
        {"key banana\n", "line 1: expected \"key <escape, enter, up, down or a key number>\""},
        {"wait 0\n", "line 1: expected \"wait <passes from 1>\""},
        {"shot   \n", "line 1: expected \"shot <file>\""},
        {"\n\njump 3\n", "line 3: unknown step \"jump\""},
        {"press 99999999999\n", "line 1: expected \"press <control id>\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(dlgQueueScript(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(dlgPendingSteps(), 0);
    }
}

TEST_F(DialogTest, TheFileNamedByTheEnvironmentIsReadByTheFirstDialog) {
    const std::string path = testing::TempDir() + "dialog-input.txt";
    {
        std::ofstream out(path);
        out << "press 113\nkey enter\n";
    }
    setenv(dlgInputVariable, path.c_str(), 1);
    // The file is read once per process; this makes the next dialog look at the variable again.
    dlgResetInputFile();
    TestDialog d;
    EXPECT_EQ(d.doModal(), dlgIDOK);
    // The action button is the first control in the list, which shows that the file's first step
    // was taken.
    EXPECT_EQ(d.seen.front().first, kAction);
    TestDialog again; // read once only
    // The variable is still set, but the file is not read a second time, so this dialog finds no
    // steps and is cancelled.
    EXPECT_EQ(again.doModal(), dlgIDCANCEL);

    setenv(dlgInputVariable, (path + ".missing").c_str(), 1);
    dlgResetInputFile();
    TestDialog missing;
    EXPECT_EQ(missing.doModal(), dlgIDCANCEL);
    // A file that cannot be read does not stop the dialog; the failure is found in the last input
    // message.
    EXPECT_NE(std::string(dlgLastInputMessage()).find("cannot be read"), std::string::npos);
    unsetenv(dlgInputVariable);
    std::remove(path.c_str());
}

TEST_F(DialogTest, NestedDialogsTakeTheStepsWhileTheyAreInFront) {
    TestDialog outer;
    int innerResult = 0;
    // The inner dialog runs inside the outer one's first step. While its doModal has not returned,
    // the steps that follow go to it.
    outer.onAction = [&innerResult](TestDialog&) {
        TestDialog inner;
        innerResult = inner.doModal();
        EXPECT_EQ(inner.tick, 0);
    };
    queue("press 113\n"   // opens the inner dialog
          "press 106\n"   // in the inner one
          "press 1\n"     // closes the inner one
          "press 106\n"); // back in the outer one
    // After the last step the outer dialog has none left and is cancelled. Its control still shows
    // the toggled state, though its window is gone.
    EXPECT_EQ(outer.doModal(), dlgIDCANCEL);
    EXPECT_EQ(innerResult, dlgIDOK);
    EXPECT_EQ(outer.getCheck(kTick), 0);
}

TEST_F(DialogTest, KeysGoToAnotherWindowInFrontThroughItsPump) {
    TestDialog d;
    bool escapeSeen = false;
    d.onAction = [&escapeSeen](TestDialog&) {
        // A loop of the program's own, as a timed run pumps its window.
        winHandle own = winCreate("own loop", 64, 48);
        ASSERT_NE(own, nullptr);
        // The steps are taken by winPumpEvents while this window is in front, so the waits pass
        // here and Escape becomes a key event of this window. The limit of 50 passes ends the loop
        // if the key never comes.
        for (int pass = 0; pass < 50 && !escapeSeen; ++pass) {
            winPumpEvents();
            winEvent e;
            while (winPeekEvent(&e, true))
                if (e.type == winEventKeyDown && e.window == own && e.scanCode == 0x01)
                    escapeSeen = true;
        }
        winDestroy(own);
    };
    // The last step must be left for the dialog: the loop above stops at the Escape, and then the
    // press ends the dialog with OK.
    queue("press 113\nwait 2\nkey escape\npress 1\n");
    EXPECT_EQ(d.doModal(), dlgIDOK);
    EXPECT_TRUE(escapeSeen);
}

TEST_F(DialogTest, MessagesPostedDuringTheRunArePostedAgainAfterIt) {
    TestDialog d;
    d.onAction = [](TestDialog&) { winPostMessage(nullptr, 0x83FF, 5, 6); };
    // The wait lets the dialog's own loop run for some passes with the message already posted, so
    // a loop that dropped it would be noticed.
    queue("press 113\nwait 3\npress 1\n");
    EXPECT_EQ(d.doModal(), dlgIDOK);
    // The message comes back with its number and both values unchanged once doModal has returned.
    winEvent e;
    ASSERT_TRUE(winPeekEvent(&e, true));
    EXPECT_EQ(e.type, winEventMessage);
    EXPECT_EQ(e.message, 0x83FFu);
    EXPECT_EQ(e.a, 5u);
    EXPECT_EQ(e.b, 6);
}

TEST_F(DialogTest, ClosingTheWindowCancels) {
    TestDialog d;
    dlgQueueCall([](dlgDialog& front) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        // SDL tells windows apart by their id, so the event must carry that of the dialog's own
        // window, which can be asked for only during the run.
        e.window.windowID =
            SDL_GetWindowID(static_cast<SDL_Window*>(winGetNativeWindow(front.getWindow())));
        SDL_PushEvent(&e);
    });
    // If the close were ignored, the press would end the dialog with OK and the check below would
    // fail.
    queue("wait 5\npress 1\n");
    EXPECT_EQ(d.doModal(), dlgIDCANCEL);
}

TEST_F(DialogTest, AShotSavesWhatTheDialogShows) {
    const std::string path = testing::TempDir() + "dialog-shot.tga";
    // A picture left by an earlier run would let the test pass without a new one being saved.
    std::remove(path.c_str());
    TestDialog d;
    int32_t width = 0, height = 0;
    // The size is read while the window exists; after doModal there is none to ask. The call may
    // fill the locals because it runs before this test returns.
    dlgQueueCall([&](dlgDialog& front) { winGetDrawableSize(front.getWindow(), &width, &height); });
    queue((std::string("shot ") + path + "\npress 1\n").c_str());
    EXPECT_EQ(d.doModal(), dlgIDOK);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::vector<unsigned char> tga((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    ASSERT_GT(width, 0);
    // A TGA file starts with 18 bytes of header. With 4 bytes for each pixel, a picture of 10 by 5
    // would make 18 + 200 = 218 bytes.
    ASSERT_EQ(tga.size(), 18u + size_t(width) * size_t(height) * 4u);
    // Type 2 is an uncompressed true-colour picture, so the pixels can be compared byte by byte
    // below.
    EXPECT_EQ(tga[2], 2);
    // The size is stored low byte first, and the shift is done before the or: bytes 0x04 and 0x01
    // give 0x04 | 0x100 = 260.
    EXPECT_EQ(tga[12] | tga[13] << 8, width);
    EXPECT_EQ(tga[14] | tga[15] << 8, height);
    // The face colour fills most of it; the texts and frames draw other colours.
    size_t other = 0;
    // Takes the first pixel as the face colour and counts those that differ from it in one of
    // three bytes; the fourth byte is left out.
    for (size_t i = 18; i + 3 < tga.size(); i += 4)
        if (tga[i] != tga[18] || tga[i + 1] != tga[19] || tga[i + 2] != tga[20])
            ++other;
    EXPECT_GT(other, 500u);
    std::remove(path.c_str());
}

TEST_F(DialogTest, PicturesOfAFileAreTakenFromTheFolderItWasReadIn) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(testing::TempDir()) / "dialog-relative";
    fs::create_directories(base / "elsewhere");
    {
        std::ofstream out(base / "steps.txt");
        out << "shot picture.tga\npress 1\n";
    }
    // The current folder belongs to the whole process, so it is kept here and set back before the
    // checks and before the folder is removed.
    const fs::path old = fs::current_path();
    fs::current_path(base);
    setenv(dlgInputVariable, "steps.txt", 1);
    dlgResetInputFile();
    std::string error;
    // The file is read here and not by the dialog, because its relative name can be found only
    // from this folder.
    ASSERT_TRUE(dlgReadInputFile(error)) << error;
    EXPECT_TRUE(dlgIsScripted());
    fs::current_path(base / "elsewhere"); // as a program enters its own folder
    TestDialog d;
    EXPECT_EQ(d.doModal(), dlgIDOK);
    fs::current_path(old);
    unsetenv(dlgInputVariable);
    // The relative picture name was tied to the folder at the time of reading, not to the one that
    // was current when the shot was taken.
    EXPECT_TRUE(fs::exists(base / "picture.tga"));
    EXPECT_FALSE(fs::exists(base / "elsewhere" / "picture.tga"));
    fs::remove_all(base);
}

TEST_F(DialogTest, AnUnreadableOrBadFileIsAnErrorAndQueuesNothing) {
    const std::string path = testing::TempDir() + "dialog-bad.txt";
    {
        std::ofstream out(path);
        // The first line is good and the second is not, so an empty queue shows that nothing of a
        // bad file is kept.
        out << "press 1\npush 2\n";
    }
    for (const std::string& name : {path, path + ".missing"}) {
        setenv(dlgInputVariable, name.c_str(), 1);
        dlgResetInputFile();
        std::string error;
        EXPECT_FALSE(dlgReadInputFile(error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_EQ(dlgPendingSteps(), 0);
        // The second call succeeds although the first failed, because the file counts as read; the
        // same error is not given twice.
        EXPECT_TRUE(dlgReadInputFile(error)) << "read once only";
    }
    unsetenv(dlgInputVariable);
    std::remove(path.c_str());
    // Files that cannot be used are errors of reading and are not counted as failed steps.
    EXPECT_EQ(dlgInputFailures(), 0);
    TestDialog d;
    // Button 111 is disabled and 110 hidden, which makes two failures; the third step closes the
    // dialog.
    queue("press 111\npress 110\npress 1\n");
    d.doModal();
    EXPECT_EQ(dlgInputFailures(), 2) << "steps that could not be taken are counted";
}

TEST_F(DialogTest, MessageBoxesTakeTheStepsMeantForThemAndOtherwiseTheirFirstButton) {
    const struct {
        const char* steps;
        winBoxButtons buttons;
        winBoxAnswer answer;
        // The steps still queued after the box has answered: 0 if the box took them, 1 if the step
        // was not meant for it.
        int32_t left;
    } cases[] = {
        {"press 7\n", winBoxYesNo, winAnswerNo, 0},
        {"press 2\n", winBoxYesNoCancel, winAnswerCancel, 0},
        {"key escape\n", winBoxOkCancel, winAnswerCancel, 0},
        {"key escape\n", winBoxYesNo, winAnswerNo, 0},
        {"key escape\n", winBoxOk, winAnswerOk, 0},
        {"key enter\n", winBoxYesNoCancel, winAnswerYes, 0},
        {"wait 3\npress 2\n", winBoxOkCancel, winAnswerCancel, 0},
        // Not for the box: its first button at once, the step left for the dialog after it.
        {"pick 107 0\n", winBoxOkCancel, winAnswerOk, 1},
        {"press 6\n", winBoxOkCancel, winAnswerOk, 1},
        {"", winBoxYesNo, winAnswerYes, 0},
    };
    // Escape gives Cancel where there is one, No for a Yes/No box and OK when that is the sole
    // button. "press 6" on an OK/Cancel box names no button of that box, so the box answers OK and
    // the step stays queued.
    for (const auto& c : cases) {
        // Needed because some cases leave their step in the queue on purpose.
        dlgClearSteps();
        queue(c.steps);
        EXPECT_EQ(winMessageBox(nullptr, "Go on?", "Box", c.buttons, winIconQuestion), c.answer)
            << c.steps;
        EXPECT_EQ(dlgPendingSteps(), c.left) << c.steps;
    }
}

TEST_F(DialogTest, AQuitSignalEndsEveryRunningDialog) {
    TestDialog outer;
    int innerResult = 0;
    bool innerUsed = true;
    outer.onAction = [&](TestDialog&) {
        TestDialog inner;
        // Raised from a step, so the signal comes while both dialogs are running.
        dlgQueueCall([](dlgDialog&) { std::raise(SIGINT); });
        // Without steps left the inner dialog would be cancelled anyway. The long wait keeps it
        // open, so an early end must come from the signal.
        queue("wait 100000\n");
        innerResult = inner.doModal();
        innerUsed = inner.wasUsed();
    };
    queue("press 113\n");
    EXPECT_EQ(outer.doModal(), dlgIDCANCEL);
    EXPECT_EQ(innerResult, dlgIDCANCEL);
    EXPECT_TRUE(innerUsed) << "a step was taken in it";
    EXPECT_EQ(winQuitSignal(), SIGINT);
    // A box asked for now takes its close answer without showing.
    dlgClearSteps();
    // The signal is still pending, so the box answers as if closed, which for Yes/No is No.
    // Without the signal and with no steps it would have been Yes, its first button.
    EXPECT_EQ(dlgMessageBox(nullptr, "Save?", "Box", winBoxYesNo, winIconQuestion), winAnswerNo);
    // The signal stays set until it is cleared, and would end the dialogs of the tests that
    // follow.
    winTestClearQuitSignal();
}

TEST_F(DialogTest, MessageBoxesBelongToTheDialog) {
    // The count of boxes is shared between tests, so it is reset before exactly one is expected.
    winTestResetBoxes();
    TestDialog d;
    d.onAction = [](TestDialog& self) { self.messageBox("Something", "Caption"); };
    queue("press 113\npress 1\n");
    d.doModal();
    EXPECT_EQ(winTestBoxCount(), 1);
    EXPECT_STREQ(winTestLastBoxText(), "Something");
}

} // namespace
