// Tests of the dialog stand-in's edits, up-downs, list double clicks, combo selection ends, key
// hooks, dialogs run by a procedure (modal, and modeless beside another dialog or the program's
// own loop) and the steps of scripted input that drive them.
#include "dlgcontrols.h"
#include "dlgdialog.h"
#include "dlgprocdialog.h"
#include "dlgscript.h"
#include "winevent.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// The ids kList and kDone stand in both dialogs below, so a script line must say with its "@302"
// prefix when it means the second one.
enum : int32_t {
    kEdit = 200,
    kOther = 201,
    kFixed = 202, // read-only
    kLabel = 203,
    kList = 204,
    kCombo = 205,
    kAct = 206,
    kNegative = 207,
    kDone = 1100,
};

const dlgControlTemplate kControls[] = {
    {kEdit, dlgKindEdit, 5, 5, 40, 12, "", 0, 0},
    {kOther, dlgKindEdit, 5, 20, 40, 12, "", 0, 0},
    {kFixed, dlgKindEdit, 5, 35, 40, 12, "4", dlgStyleReadOnly, 0},
    {kLabel, dlgKindStaticText, 50, 5, 40, 10, "Label", 0, 0},
    {kList, dlgKindListBox, 100, 5, 60, 40, nullptr, 0, 0},
    {kCombo, dlgKindComboBox, 100, 50, 60, 40, nullptr, 0, 0},
    {kAct, dlgKindPushButton, 5, 65, 40, 12, "Act", 0, 0},
    {kNegative, dlgKindEdit, 50, 35, 40, 12, "", 0, 0},
    {kDone, dlgKindDefPushButton, 50, 65, 40, 12, "&OK", 0, 0},
};
// The template's id, 301 here and 302 below, is what a "@<dialog id>" prefix in a script is
// matched with. The control count comes from std::size, so a row added to the table is counted
// without a change here.
const dlgTemplate kResource = {
    301, "Controls", 170, 85, 8, kControls, int32_t(std::size(kControls))};

// Both ids are also used by the main dialog. That overlap lets the tests show that a prefixed step
// reaches this dialog's OK and leaves the modal one running.
const dlgControlTemplate kSideControls[] = {
    {kList, dlgKindListBox, 5, 5, 60, 40, nullptr, 0, 0},
    {kDone, dlgKindPushButton, 5, 50, 40, 12, "&OK", 0, 0},
};
const dlgTemplate kSideResource = {
    302, "Beside", 80, 70, 8, kSideControls, int32_t(std::size(kSideControls))};

// What a procedure saw, in order.
struct Seen {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    // The defaulted comparison lets a test compare a whole recorded sequence with an expected
    // vector, so a missing, extra or reordered message fails it.
    bool operator==(const Seen&) const = default;
};
// The procedures are plain functions with no object of their own, so what they record lives in
// these globals. SetUp empties them, or one test would see the messages of the test before.
std::vector<Seen> seen;
std::vector<Seen> sideSeen;
std::vector<int32_t> scrollBuddies; // the buddy of each scroll message's up-down
// Set by mainProc when the action button is clicked, or by a test itself, and nulled by sideProc
// on the destroy message. The tests read null as "the modeless dialog is gone", and it must not be
// used after that.
dlgDialog* side = nullptr;

// Ends on the OK button; the action button opens the modeless dialog beside it.
intptr_t sideProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Recorded before anything is handled, so messages that the procedure leaves alone, such as
    // the Cancel command of an Escape, are in the list too.
    sideSeen.push_back({message, wParam, lParam});
    if (message == dlgMsgInitDialog) {
        dlgRowControl list;
        list.attach(&dialog, kList);
        list.addString("one");
        list.addString("two");
        return 1;
    }
    if (message == dlgMsgCommand && dlgLowWord(wParam) == kDone) {
        dialog.endDialog(kDone);
        return 1;
    }
    if (message == dlgMsgDestroy)
        side = nullptr;
    return 0;
}

// Returns 1 for what it handles and 0 for the rest. The Cancel command gets 0 and does not end the
// dialog, so OK and the close message are the ways out of it.
intptr_t mainProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    seen.push_back({message, wParam, lParam});
    switch (message) {
    case dlgMsgVScroll:
        // The up-downs are made inside this procedure and no test holds their pointers. Storing
        // the buddy's id instead tells the tests which of the two scrolled.
        scrollBuddies.push_back(dlgUpDownOfParam(lParam)->getBuddy());
        return 1;
    case dlgMsgInitDialog:
        // The numbers after the buddy are the upper bound, the lower bound and the start. Both
        // up-downs carry the id 1083, so they are told apart by their buddy and not by that id.
        dialog.createUpDown(dlgUpDownSetBuddyInt | dlgUpDownArrowKeys, 1083, kEdit, 10, 0, 3);
        dialog.createUpDown(dlgUpDownSetBuddyInt, 1083, kNegative, 90, -15, 0);
        return 1;
    case dlgMsgCommand:
        // The low word of wParam is the control and the high word the notification; both must
        // match before the second dialog is opened.
        if (dlgLowWord(wParam) == kAct && dlgHighWord(wParam) == dlgClicked) {
            side = dlgCreateDialog(kSideResource, dialog.getWindow(), sideProc);
            return 1;
        }
        if (dlgLowWord(wParam) == kDone) {
            dialog.endDialog(kDone);
            return 1;
        }
        return 0;
    case dlgMsgClose:
        // A result that differs from kDone and dlgIDCANCEL, so a test can tell that the close
        // message ended the dialog.
        dialog.endDialog(77);
        return 1;
    default:
        return 0;
    }
}

// Drops the parameters, for tests that check just which messages came and in what order.
std::vector<uint32_t> messagesOf(const std::vector<Seen>& list) {
    std::vector<uint32_t> out;
    for (const Seen& s : list)
        out.push_back(s.message);
    return out;
}

// A dialog that records its notifications and scroll messages as a procedure would see them.
class Recorder : public dlgDialog {
  public:
    Recorder() : dlgDialog(kResource) {}
    std::vector<Seen> got;

  protected:
    // The lParam is stored as 0 to match what command() builds. Returning false leaves the
    // notification to the base class.
    bool onCommand(int32_t id, dlgNotify code) override {
        got.push_back({dlgMsgCommand, dlgMakeWParam(uint32_t(id), uint32_t(code)), 0});
        return false;
    }
    // Packs the code into the low word and the position into the high word, with the up-down's
    // address as lParam, the same form in which mainProc gets a scroll message.
    void onScroll(dlgUpDown& upDown, uint32_t code, int32_t position) override {
        got.push_back({dlgMsgVScroll, dlgMakeWParam(code, uint32_t(position)),
                       reinterpret_cast<intptr_t>(&upDown)});
    }
};

Seen command(int32_t id, dlgNotify code) {
    return {dlgMsgCommand, dlgMakeWParam(uint32_t(id), uint32_t(code)), 0};
}
// Builds the expected scroll message. The address of the up-down is part of the comparison, so a
// message from the wrong up-down does not match.
Seen scroll(uint32_t code, int32_t position, const dlgUpDown* u) {
    return {dlgMsgVScroll, dlgMakeWParam(code, uint32_t(position)), reinterpret_cast<intptr_t>(u)};
}

class ControlsTest : public testing::Test {
  protected:
    // The step queue and the last input message are shared by the whole process, so both are
    // emptied before each test.
    void SetUp() override {
        ASSERT_TRUE(winInitVideo()) << winLastError();
        dlgClearSteps();
        dlgClearInputMessage();
        seen.clear();
        sideSeen.clear();
        scrollBuddies.clear();
        side = nullptr;
    }
    // Steps that a test leaves behind would otherwise be taken by the next dialog to run in this
    // process.
    void TearDown() override { dlgClearSteps(); }
    // A failed ASSERT leaves just this helper, not the test that called it; the test is marked as
    // failed and goes on with an empty or shorter queue.
    static void queue(const char* script) {
        std::string error;
        ASSERT_TRUE(dlgQueueScript(script, error)) << error;
    }
};

TEST_F(ControlsTest, EditsTellEveryChangeOfTheirText) {
    Recorder d;
    d.setDlgItemText(kEdit, "12");
    d.setDlgItemText(kEdit, "12"); // the same text: no change
    d.setDlgItemText(kLabel, "other");
    // Typing gives the edit the focus and counts as one change for the whole text, not one for
    // each character.
    EXPECT_TRUE(d.typeText(kOther, "Caf\xE9"));
    EXPECT_EQ(d.getDlgItemText(kOther), "Caf\xE9");
    EXPECT_EQ(d.getFocus(), kOther);
    EXPECT_FALSE(d.typeText(kFixed, "9")) << "read-only";
    EXPECT_FALSE(d.typeText(kLabel, "9")) << "not an edit";
    // The edit is enabled again before it is hidden, so each refusal below has a single cause.
    d.enableItem(kEdit, false);
    EXPECT_FALSE(d.typeText(kEdit, "9"));
    d.enableItem(kEdit, true);
    d.showItem(kEdit, false);
    EXPECT_FALSE(d.typeText(kEdit, "9"));
    EXPECT_EQ(d.getDlgItemText(kEdit), "12");
    d.setDlgItemText(kFixed, "5"); // the program may set a read-only edit
    // Three changes are expected from the many calls above: setting the same text, setting a
    // label's text and the refused typing add nothing to the list.
    const std::vector<Seen> expected = {command(kEdit, dlgEditChange),
                                        command(kOther, dlgEditChange),
                                        command(kFixed, dlgEditChange)};
    EXPECT_EQ(d.got, expected);
}

TEST_F(ControlsTest, UpDownsStepBetweenTheirBoundsAndTellTheirBuddy) {
    // Positive steps move towards the upper bound, even when it is the smaller number: with upper
    // 0 and lower 90, two steps up from 30 end at 28. A wrapping one goes from 9 over 10 and 0 to
    // 1 in three steps between 0 and 10.
    struct Case {
        const char* what;
        int32_t upper, lower, start;
        uint32_t style;
        const char* typed; // into the buddy before the clicks; null: nothing typed
        int32_t steps;
        int32_t end;
        // A step that cannot move sends nothing. From 9 with an upper bound of 10, three steps up
        // give one pair: the first reaches 10 and the other two change nothing.
        int32_t scrolls; // pairs of scroll messages sent
    } cases[] = {
        {"up", 10, 0, 3, dlgUpDownSetBuddyInt, nullptr, 2, 5, 2},
        {"down", 10, 0, 3, dlgUpDownSetBuddyInt, nullptr, -1, 2, 1},
        {"the start is brought into the bounds", 10, 0, 40, dlgUpDownSetBuddyInt, nullptr, -1, 9,
         1},
        {"stops at the upper bound", 10, 0, 9, dlgUpDownSetBuddyInt, nullptr, 3, 10, 1},
        {"stops at the lower bound", 10, 0, 0, dlgUpDownSetBuddyInt, nullptr, -2, 0, 0},
        {"wraps past the upper bound", 10, 0, 9, dlgUpDownSetBuddyInt | dlgUpDownWrap, nullptr, 3,
         1, 3},
        {"wraps past the lower bound", 10, 0, 0, dlgUpDownSetBuddyInt | dlgUpDownWrap, nullptr, -1,
         10, 1},
        {"inverted: up lowers", 0, 90, 30, dlgUpDownSetBuddyInt, nullptr, 2, 28, 2},
        {"inverted: down raises to the bound", 0, 90, 89, dlgUpDownSetBuddyInt, nullptr, -3, 90, 1},
        {"negative positions", 90, -15, -14, dlgUpDownSetBuddyInt, nullptr, -2, -15, 1},
        {"a typed number is the position", 10, 0, 3, dlgUpDownSetBuddyInt, "7", 1, 8, 1},
        {"a typed word is not", 10, 0, 3, dlgUpDownSetBuddyInt, "Total", 1, 4, 1},
        {"a typed number out of range is not", 10, 0, 3, dlgUpDownSetBuddyInt, "50", 1, 4, 1},
    };
    for (const Case& c : cases) {
        Recorder d;
        dlgUpDown* u = d.createUpDown(c.style, 1083, kEdit, c.upper, c.lower, c.start);
        ASSERT_NE(u, nullptr) << c.what;
        // Typed after the up-down is made, because making it writes the start position into the
        // buddy and would replace the typed text.
        if (c.typed)
            d.typeText(kEdit, c.typed);
        // Setting up the buddy and typing into it are changes of the edit too; they are dropped so
        // that the list holds just what the clicks cause.
        d.got.clear();
        // True means that the clicks were taken, not that the position moved: the case that starts
        // on its lower bound expects true with no scroll message.
        EXPECT_TRUE(d.spinUpDown(u, c.steps)) << c.what;
        EXPECT_EQ(u->getPos(), c.end) << c.what;
        EXPECT_EQ(d.getDlgItemText(kEdit), std::to_string(c.end)) << c.what;
        int32_t scrolls = 0;
        int32_t lastThumb = c.start;
        // Looks for each thumb message and checks its neighbours, which gives the order of one
        // step: the edit's change, the new position, the end of the scroll.
        for (size_t i = 0; i < d.got.size(); ++i)
            if (d.got[i].message == dlgMsgVScroll &&
                dlgLowWord(d.got[i].wParam) == dlgScrollThumbPosition) {
                ++scrolls;
                // The buddy changed first; the end of the scroll follows the position.
                ASSERT_GE(i, 1u) << c.what;
                EXPECT_EQ(d.got[i - 1], command(kEdit, dlgEditChange)) << c.what;
                // Guards the read of the next entry, as the line above the change check does for
                // the one before.
                ASSERT_LT(i + 1, d.got.size()) << c.what;
                EXPECT_EQ(dlgLowWord(d.got[i + 1].wParam), dlgScrollEnd) << c.what;
                lastThumb = dlgScrollPosition(d.got[i].wParam);
            }
        EXPECT_EQ(scrolls, c.scrolls) << c.what;
        // With no scroll message lastThumb still holds the start, which says nothing about what
        // was sent.
        if (scrolls > 0)
            EXPECT_EQ(lastThumb, c.end) << c.what;
    }
}

TEST_F(ControlsTest, UpDownsAreKnownByHandleAndNeedAnEditAsBuddy) {
    Recorder d;
    dlgUpDown* first = d.createUpDown(dlgUpDownSetBuddyInt, 1083, kEdit, 100, 0, 0);
    // Two up-downs with the same id 1083 on different edits must stay separate objects. The
    // negative start is written into the buddy at once, as the check of "-10" below shows.
    dlgUpDown* second = d.createUpDown(dlgUpDownSetBuddyInt, 1083, kNegative, 90, -15, -10);
    EXPECT_EQ(d.createUpDown(0, 1084, kLabel, 1, 0, 0), nullptr) << "a static text is no buddy";
    EXPECT_EQ(d.createUpDown(0, 1084, 999, 1, 0, 0), nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(d.upDownOf(kNegative), second);
    EXPECT_EQ(d.upDownOf(kOther), nullptr);
    EXPECT_EQ(d.getDlgItemText(kNegative), "-10");
    d.got.clear();
    d.spinUpDown(second, -1);
    // One step makes three messages: the change of the buddy from "-10" to "-11", the thumb
    // position and the end of the scroll.
    ASSERT_EQ(d.got.size(), 3u);
    EXPECT_EQ(d.got[1], scroll(dlgScrollThumbPosition, -11, second));
    // The position shares wParam with the scroll code and must come back with its sign.
    EXPECT_EQ(dlgScrollPosition(d.got[1].wParam), -11);
    EXPECT_EQ(dlgUpDownOfParam(d.got[1].lParam), second);
    // Setting a position goes through the bounds as well: 500 becomes the upper bound 100, and the
    // buddy shows it.
    d.setUpDownPos(first, 500);
    EXPECT_EQ(d.getDlgItemText(kEdit), "100");
    d.enableItem(kEdit, false);
    EXPECT_FALSE(d.spinUpDown(first, 1)) << "the buddy is disabled";
    EXPECT_FALSE(d.spinUpDown(nullptr, 1));
    // A dialog has to check that an up-down is its own, since the pointer is valid here but
    // belongs to d.
    Recorder other;
    EXPECT_FALSE(other.spinUpDown(first, 1)) << "another dialog's up-down";
}

TEST_F(ControlsTest, ListDoubleClicksAndComboChoicesNotifyInOrder) {
    Recorder d;
    dlgListBox list;
    list.attach(&d, kList);
    list.addString("a");
    list.addString("b");
    dlgComboBox combo;
    combo.attach(&d, kCombo);
    combo.addString("x");
    // The double click selects the row first, so the selection change comes before the double
    // click and a handler of the latter finds the row already current.
    EXPECT_TRUE(d.doubleClickRow(kList, 1));
    EXPECT_EQ(list.getCurSel(), 1);
    EXPECT_TRUE(d.pickRow(kCombo, 0));
    EXPECT_FALSE(d.doubleClickRow(kCombo, 0)) << "a combo box takes no double click";
    // The list has rows 0 and 1. This refused click, like the one on the combo box, must not add a
    // notification to the list compared below.
    EXPECT_FALSE(d.doubleClickRow(kList, 2));
    const std::vector<Seen> expected = {
        command(kList, dlgSelChange), command(kList, dlgDoubleClick), command(kCombo, dlgSelChange),
        command(kCombo, dlgSelEndOk)};
    EXPECT_EQ(d.got, expected);
}

struct HookCall {
    int32_t id;
    uint32_t message;
    uintptr_t key;
    std::string text; // the edit's text when the hook ran
    bool operator==(const HookCall&) const = default;
};
// The hook is a plain function, so its calls are kept in a global. SetUp does not empty this one;
// the test that uses it does so itself.
std::vector<HookCall> hookCalls;

intptr_t recordKeys(dlgDialog& dialog, int32_t id, uint32_t message, uintptr_t wParam, intptr_t) {
    // The text is read while the hook runs, which is how the test can tell that the up-down moved
    // before the hook was called.
    hookCalls.push_back({id, message, wParam, dialog.getDlgItemText(id)});
    return 0;
}

TEST_F(ControlsTest, AKeyHookSeesTheKeysOfItsEditAfterTheUpDownTookThem) {
    hookCalls.clear();
    Recorder d;
    // The bounds are 7 and 1 and the start is 4, so one Up key gives "5".
    d.createUpDown(dlgUpDownSetBuddyInt | dlgUpDownArrowKeys, 1026, kEdit, 7, 1, 4);
    d.createUpDown(dlgUpDownSetBuddyInt, 1027, kOther, 7, 1, 4); // no arrow keys
    d.setKeyHook(kEdit, recordKeys);
    d.setFocus(kEdit);
    d.keyDown(dlgKeyUp);
    d.keyUp(dlgKeyUp);
    d.setFocus(kOther);
    d.keyDown(dlgKeyUp); // another edit: no hook, and its up-down takes no keys
    d.keyUp(dlgKeyUp);
    EXPECT_EQ(d.getDlgItemText(kOther), "4");
    // Both calls see "5": the key going down had moved the position before the hook ran, and the
    // key coming up does not move it again.
    const std::vector<HookCall> expected = {{kEdit, dlgMsgKeyDown, dlgKeyUp, "5"},
                                            {kEdit, dlgMsgKeyUp, dlgKeyUp, "5"}};
    EXPECT_EQ(hookCalls, expected);
    d.setKeyHook(kEdit, nullptr);
    d.setFocus(kEdit);
    // Removing the hook leaves the up-down's own handling of the arrow keys in place, so the
    // position goes from 5 back to 4.
    d.keyDown(dlgKeyDown);
    EXPECT_EQ(hookCalls.size(), 2u) << "removed";
    EXPECT_EQ(d.getDlgItemText(kEdit), "4");
}

TEST_F(ControlsTest, AProcedureRunsTheDialogAndSeesEveryEventAsAMessage) {
    queue("type 200 9\n"
          "spin 207 -2\n"
          "key escape\n" // Cancel (2) goes to the procedure, which leaves it
          "press 1100\n");
    EXPECT_EQ(dlgDialogBox(kResource, nullptr, mainProc, 42), kDone);
    EXPECT_STREQ(dlgLastInputMessage(), "");
    ASSERT_FALSE(seen.empty());
    // The value 42 given to dlgDialogBox arrives as the lParam of the init message.
    EXPECT_EQ(seen.front(), (Seen{dlgMsgInitDialog, 0, 42}));
    EXPECT_EQ(seen.back().message, dlgMsgDestroy);
    // The typed text and the scrolled buddy, each a change; the two scroll messages per click
    // name the second up-down.
    std::vector<Seen> middle(seen.begin() + 1, seen.end() - 1);
    ASSERT_GE(middle.size(), 2u);
    EXPECT_EQ(middle[0], command(kEdit, dlgEditChange));
    // Two steps down on edit 207 with two scroll messages each make four entries, and each must
    // name kNegative.
    EXPECT_EQ(scrollBuddies, std::vector<int32_t>(4, kNegative));
    // Escape arrives as a click of Cancel. The run still ended with kDone, so a Cancel that the
    // procedure does not handle leaves the dialog open.
    EXPECT_NE(std::find(middle.begin(), middle.end(), command(dlgIDCANCEL, dlgClicked)),
              middle.end());
}

TEST_F(ControlsTest, ClosingTheWindowOfAProcedureDialogSendsClose) {
    // The close event needs the id of the dialog's SDL window, which exists only while the dialog
    // runs, so the event is pushed from a queued call.
    dlgQueueCall([](dlgDialog& front) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID =
            SDL_GetWindowID(static_cast<SDL_Window*>(winGetNativeWindow(front.getWindow())));
        SDL_PushEvent(&e);
    });
    // The wait gives the pushed event passes to arrive in. If it were ignored, the press would end
    // the dialog with kDone, and the result 77 below would fail instead of the test hanging.
    queue("wait 5\npress 1100\n");
    EXPECT_EQ(dlgDialogBox(kResource, nullptr, mainProc), 77);
    EXPECT_NE(std::find(messagesOf(seen).begin(), messagesOf(seen).end(), dlgMsgClose),
              messagesOf(seen).end());
}

TEST_F(ControlsTest, AModelessDialogBesideAModalOneTakesTheStepsMeantForIt) {
    queue("press 206\n");
    // Queued calls keep their place among the scripted steps, so this one runs after the press
    // that opened the second dialog and before the steps meant for it.
    dlgQueueCall([](dlgDialog& front) {
        ASSERT_NE(side, nullptr);
        EXPECT_TRUE(dlgIsModelessLive(side));
        EXPECT_TRUE(side->isModeless());
        EXPECT_EQ(side->getParent(), front.getWindow());
        // Placed beside the dialog that opened it, at its top.
        const winRect by = front.getWindowRect();
        side->moveWindow(by.right + 5, by.top);
        EXPECT_EQ(side->getWindowRect().left, by.right + 5);
    });
    queue("@302 dblclick 204 1\n"
          "@302 press 1100\n" // the modeless one's OK, not the modal one's
          "wait 2\n");
    dlgQueueCall([](dlgDialog& front) {
        EXPECT_EQ(side, nullptr) << "forgotten when it was destroyed";
        EXPECT_TRUE(front.isRunning());
    });
    // Without a prefix the step goes to the modal dialog, whose OK ends the run.
    queue("press 1100\n");
    EXPECT_EQ(dlgDialogBox(kResource, nullptr, mainProc), kDone);
    EXPECT_STREQ(dlgLastInputMessage(), "");
    // The init message carries 0 because no parameter was given, and the double click on row 1
    // brings two commands. The press of the modal dialog's OK must not show up here.
    const std::vector<Seen> expected = {
        {dlgMsgInitDialog, 0, 0},   command(kList, dlgSelChange), command(kList, dlgDoubleClick),
        command(kDone, dlgClicked), {dlgMsgDestroy, 0, 0},
    };
    EXPECT_EQ(sideSeen, expected);
}

TEST_F(ControlsTest, AModelessDialogIsServedByTheProgramsOwnPump) {
    winHandle own = winCreate("own loop", 64, 48);
    ASSERT_NE(own, nullptr);
    side = dlgCreateDialog(kSideResource, own, sideProc);
    ASSERT_NE(side, nullptr);
    queue("@302 pick 204 0\n@302 key escape\n@302 press 1100\n");
    // No modal run is active, so the steps are taken by winPumpEvents itself. The loop stops once
    // sideProc has nulled the pointer; the limit of 20 passes keeps a failure from hanging.
    for (int pass = 0; pass < 20 && side; ++pass)
        winPumpEvents();
    EXPECT_EQ(side, nullptr);
    EXPECT_EQ(dlgPendingSteps(), 0);
    // The three commands are the list's selection change, the Cancel of the Escape, which sideProc
    // leaves, and the click on OK.
    const std::vector<uint32_t> expected = {dlgMsgInitDialog, dlgMsgCommand, dlgMsgCommand,
                                            dlgMsgCommand, dlgMsgDestroy};
    EXPECT_EQ(messagesOf(sideSeen), expected);
    // Destroyed last, because it is the parent window of the modeless dialog.
    winDestroy(own);
}

TEST_F(ControlsTest, TheNewStepsReadFromTheirLinesAndBadOnesAreNamed) {
    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"type 200\n", "line 1: expected \"type <control id> <text>\""},
        {"spin 200 0\n", "line 1: expected \"spin <edit id> <steps, not 0>\""},
        {"dblclick 204\n", "line 1: expected \"dblclick <control id> <row from 0>\""},
        {"focus\n", "line 1: expected \"focus <control id>\""},
        {"@x press 1\n", "line 1: expected \"@<dialog id> <step>\""},
        {"@302\n", "line 1: expected \"@<dialog id> <step>\""},
    };
    // A refused line must leave the queue empty as well as name its number and the form that was
    // expected.
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_FALSE(dlgQueueScript(b.text, error)) << b.text;
        EXPECT_EQ(error, b.error);
        EXPECT_EQ(dlgPendingSteps(), 0);
    }
    // Checks how a line is split: the prefix gives the dialog, spaces before the text and the
    // comment with the spaces before it are dropped, and single spaces inside the text stay. The
    // two UTF-8 bytes C3 A9 become the one byte E9.
    queue("@302 type 200   Caf\xC3\xA9 au lait  # typed\nkey up\n");
    ASSERT_EQ(dlgPendingSteps(), 2);
    const dlgStep* typed = dlgNextStep();
    EXPECT_EQ(typed->kind, dlgStep::Type);
    EXPECT_EQ(typed->dialogId, 302);
    EXPECT_EQ(typed->id, 200);
    // A type step carries its text in the field named path.
    EXPECT_EQ(typed->path, "Caf\xE9 au lait") << "the text in Windows-1252";
}

TEST_F(ControlsTest, StepsOnControlsThatCannotTakeThemAreReported) {
    queue("type 202 1\n");
    // Checked from a queued call, before the failing step that follows replaces the message.
    dlgQueueCall([](dlgDialog&) {
        EXPECT_STREQ(dlgLastInputMessage(),
                     "line 1: type 202: no visible, enabled edit taking text there");
    });
    queue("spin 201 1\n"
          "press 1100\n");
    dlgDialogBox(kResource, nullptr, mainProc);
    EXPECT_STREQ(dlgLastInputMessage(),
                 "line 1: spin 201: no up-down on a visible, enabled edit there");
}

} // namespace
