// The dialog manager over test screens: stacking positions, raising and lowering, the categories
// and the refusals of the modal, error-box and pause-box rules, the command flags in order,
// closeAll keeping positions; the input pass (press and release, capture, modal dialogs, text
// focus, tool tips, the timer pass, drags, Print Screen, the running game's gates) and typed
// characters; the label styles, the factory and the video callback.
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "ingame/minimapmenu.h"

#include "gui/frontendscreens.h"
#include "gui/jxceditabletext.h"
#include "gui/mainmenu.h"
#include "gui/mpendstats.h"
#include "gui/multmenu.h"
#include "gui/multsetupgame.h"
#include "gui/selectgame.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/mousex.h"
#include "ingame/userinterface.h"
#include "players/gameplayers.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/gameclock.h"
#include "tests/support/journal.h"
#include "tests/support/overlayprobe.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpanel.h"
#include "tests/support/testscreens.h"

#include "oxanimator.h"
#include "oxscript.h"
#include "testutil.h"
#include "winevent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using jxtest::journalOf;
using jxtest::screenOf;
using jxtest::testScreen;

// The tests work on the program's one global manager, so what a case leaves behind is still there
// for the next one unless it is cleared by hand.
objectDialog& dialogs = theObjectDialog;

// One input pass: the pointer in screen pixels and the button masks, where bit 1 is the left
// button and bit 2 the right. A click takes two frames, first with held 1, then with held 0 and
// released 1.
struct Frame {
    float x, y;
    int32_t held, released;
};

class dialogManager : public ::testing::Test {
  protected:
    // The front-end state is set first because a running game puts its own gates before the
    // dialogs, which the last pointer test covers.
    void SetUp() override {
        GAME_STATE = GAME_FRONTEND;
        screens = &jxtest::useTestScreens();
    }
    // Opens the dialog as a test screen at the place.
    testScreen* open(int32_t id, float x, float y, float w, float h, int32_t flags = 0x15,
                     bool modal = false) {
        // The layout has to be in place before openDialog, since the screen is made during that
        // call. The default flags 0x15 activate, raise and draw; flags 0 leave a new dialog in its
        // slot but inactive.
        screens->layouts[id] = dInfo(x, y, w, h, 4, 1, 0);
        // EXPECT is used because a fatal gtest assertion can only stand in a function returning
        // void. A refused opening is therefore reported and the helper still goes on to screenOf.
        EXPECT_TRUE(dialogs.openDialog(id, 0, flags, modal)) << id;
        return screenOf(id);
    }
    // Mind the two orders: Frame lists held before released, while processInput takes released
    // before held. The screen's y travels in the z of the position.
    static void frame(const Frame& f) {
        dialogs.processInput(objpos(f.x, 0, f.y), f.released, f.held);
    }
    static void frames(const std::vector<Frame>& fs) {
        for (const Frame& f : fs)
            frame(f);
    }
    // Every dialog closed and the positions given out from the start.
    static void startAgain() {
        // closeAll alone is not enough. It keeps zOrder and the modal flags, so a dialog opened
        // again would take its old position instead of one counted from kFirstZ. The journal is
        // cleared last because the closing itself writes destructor entries.
        dialogs.closeAll();
        for (int16_t& z : dialogs.zOrder)
            z = 0;
        for (bool& m : dialogs.modal)
            m = false;
        dialogs.nextZ = objectDialog::kFirstZ;
        jxtest::clearJournal();
    }
    // The result follows the order of the ids given, not the order of the stack: {10, 9} for ids 1
    // and 2 means that 1 lies above 2.
    static std::vector<int16_t> positions(std::initializer_list<int32_t> ids) {
        std::vector<int16_t> z;
        for (int32_t id : ids)
            z.push_back(dialogs.getZ(id));
        return z;
    }
    jxtest::TestScreens* screens = nullptr;
};

// ---- Stacking ----

TEST_F(dialogManager, TheFirstDialogsTakePositionsNineAndTenAndACloseMovesThemDown) {
    open(1, 0, 0, 10, 10);
    open(2, 0, 0, 10, 10);
    EXPECT_EQ(positions({1, 2}), (std::vector<int16_t>{9, 10}));
    // nextZ is the next free position, one above the highest one given out.
    EXPECT_EQ(dialogs.nextZ, 11);
    // The answer 1 means the dialog existed and was commanded; a missing one gives 0. Closing 1 at
    // position 9 moves each position above it down by one, so 2 goes from 10 to 9 and nextZ from
    // 11 to 10.
    EXPECT_EQ(dialogs.commandDialog(1, DIALOG_CLOSE), 1);
    EXPECT_EQ(dialogs.menus[1], nullptr);
    // An emptied slot goes back to category 1, which is also the category of the full screens.
    // Only menus tells whether a slot is in use.
    EXPECT_EQ(dialogs.category[1], 1);
    EXPECT_EQ(dialogs.active[1], 0);
    EXPECT_EQ(dialogs.getZ(2), 9);
    EXPECT_EQ(dialogs.nextZ, 10);
    EXPECT_EQ(journalOf("testScreen::~testScreen"),
              std::vector<std::string>{"testScreen::~testScreen 1"});
    // The next new dialog goes on top again.
    open(3, 0, 0, 10, 10);
    EXPECT_EQ(positions({2, 3}), (std::vector<int16_t>{9, 10}));
}

// A raise takes the dialog to 11 and moves those that were above it down by one: raising 1 turns
// 9, 10, 11 into 11, 9, 10. A lower does the reverse. One step swaps two neighbours, so
// raiseOneStep(1) gives 10, 9, 11, and at the end of the stack it changes nothing.
TEST_F(dialogManager, RaisingAndLoweringInAStackOfThree) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing and reach the manager
        // through the namespace's reference.
        void (*act)();
        std::vector<int16_t> after; // of 1, 2, 3
    } cases[] = {
        {"raise the top", [] { dialogs.commandDialog(3, DIALOG_RAISE); }, {9, 10, 11}},
        {"raise the bottom", [] { dialogs.commandDialog(1, DIALOG_RAISE); }, {11, 9, 10}},
        {"raise the middle", [] { dialogs.commandDialog(2, DIALOG_RAISE); }, {9, 11, 10}},
        {"lower the bottom", [] { dialogs.commandDialog(1, DIALOG_LOWER); }, {9, 10, 11}},
        {"lower the top", [] { dialogs.commandDialog(3, DIALOG_LOWER); }, {10, 11, 9}},
        {"one step up", [] { dialogs.raiseOneStep(1); }, {10, 9, 11}},
        {"one step up from the top", [] { dialogs.raiseOneStep(3); }, {9, 10, 11}},
        {"one step down", [] { dialogs.lowerOneStep(3); }, {9, 11, 10}},
        {"one step down from the bottom", [] { dialogs.lowerOneStep(1); }, {9, 10, 11}},
    };
    for (const Case& c : cases) {
        // Without this the ids would keep the positions of the case before, and the expected
        // numbers hold only for a stack built from 9 upward.
        startAgain();
        for (int id : {1, 2, 3})
            open(id, 0, 0, 10, 10);
        ASSERT_EQ(positions({1, 2, 3}), (std::vector<int16_t>{9, 10, 11}));
        c.act();
        EXPECT_EQ(positions({1, 2, 3}), c.after) << c.what;
        // With three active dialogs the top one is at position 11, so the conditional picks the id
        // whose expected position is 11.
        EXPECT_EQ(dialogs.topActiveDialog(), c.after[0] == 11   ? 1
                                             : c.after[1] == 11 ? 2
                                                                : 3)
            << c.what;
    }
}

TEST_F(dialogManager, EachIdHasTheCategoryOfItsTable) {
    // Category 3 has no ids. The categories decide how dialogs affect each other: opening one of 1
    // or 5 hides the active ones of 1, while one of 2 leaves them showing.
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> table = {
        {0, {0, 23, 25}},
        {1, {5,  6,  7,  8,  9,  10, 11, 12, 16, 17, 18, 19, 20, 28, 29,
             30, 31, 32, 33, 38, 39, 40, 41, 42, 43, 44, 45, 46, 56}},
        {2, {1, 2, 3, 4, 34, 35, 36, 37}},
        {4, {21}},
        {5, {13, 22, 24, 26, 27, 47, 48, 49, 50, 51, 52, 55}},
        {6, {14, 15, 53, 54}},
    };
    int listed = 0;
    for (const auto& [category, ids] : table)
        for (int32_t id : ids) {
            EXPECT_EQ(objectDialog::getCategory(id), category) << id;
            ++listed;
        }
    // The lists hold 3 + 29 + 8 + 1 + 12 + 4 = 57 ids, 0 to 56. A new dialog id needs an entry
    // here as well, or this count fails.
    EXPECT_EQ(listed, objectDialog::kDialogs) << "every id is in the table once";
    // An opened dialog takes its category; an empty slot has 1.
    open(23, 0, 0, 10, 10);
    EXPECT_EQ(dialogs.category[23], 0);
    // By its id 24 belongs to category 5, but the slot is empty and so reads 1. getCategory
    // answers for the id, the category array for the slot.
    EXPECT_EQ(dialogs.category[24], 1);
}

TEST_F(dialogManager, AFullScreenOrAPanelHidesTheOpenFullScreensAndKeepsThem) {
    // 30 and 39 are both of category 1, so the second opening takes the first one off the screen
    // without destroying it.
    open(30, 0, 0, 640, 480);
    open(39, 0, 0, 640, 480);
    EXPECT_FALSE(dialogs.isActive(30));
    EXPECT_NE(dialogs.menus[30], nullptr) << "kept in its slot";
    EXPECT_TRUE(dialogs.isActive(39));
    open(1, 0, 0, 10, 10); // coexists
    EXPECT_TRUE(dialogs.isActive(39));
    open(47, 0, 0, 10, 10); // an in-game panel
    EXPECT_FALSE(dialogs.isActive(39));
    EXPECT_TRUE(dialogs.isActive(1));
    // Opened again, a hidden screen comes back at its own place with the new value.
    const int16_t before = dialogs.getZ(30);
    // The flags are 0, so nothing here asks for activation or a raise. That the dialog exists
    // already is what makes it active again, and without the raise flag it stays at position 9
    // below the later ones.
    EXPECT_TRUE(dialogs.openDialog(30, 7, 0, false));
    EXPECT_TRUE(dialogs.isActive(30));
    EXPECT_EQ(dialogs.getZ(30), before);
    EXPECT_EQ(dialogs.menus[30]->value, 7);
    EXPECT_EQ(dialogs.menus[30]->dialogId, 30);
}

// Three rules are told apart. A live modal dialog lets only modal ones open. An error box, 14 or
// 15, and the pause box 21 refuse modal ones too. A question box such as 53 counts as an ordinary
// modal dialog, so a modal one may open beside it.
TEST_F(dialogManager, TheModalErrorBoxAndPauseBoxRulesRefuseOpening) {
    struct Case {
        const char* what;
        int32_t present; // opened first (modal as the case says)
        bool presentModal;
        int32_t opened;
        bool openedModal;
        bool allowed;
    } cases[] = {
        {"modeless under a modal", 1, true, 2, false, false},
        {"modal under a modal", 1, true, 2, true, true},
        {"under error box 14", 14, false, 2, true, false},
        {"under error box 15", 15, false, 15, true, false},
        {"under the pause box", 21, false, 2, false, false},
        {"modal under the pause box", 21, false, 53, true, false},
        {"beside a question box", 53, false, 2, true, true},
        {"modeless beside a question box", 53, false, 2, false, false},
    };
    for (const Case& c : cases) {
        startAgain();
        open(c.present, 0, 0, 10, 10, 0x15, c.presentModal);
        // The layout is set by hand because open() expects success, and several of these openings
        // must be refused.
        screens->layouts[c.opened] = dInfo(0, 0, 10, 10, 4, 1, 0);
        // In the case that opens 15 over itself the slot is full before the attempt, so a full
        // slot afterwards would say nothing about the refusal. The slot is checked only where it
        // was empty before.
        const bool existed = dialogs.menus[c.opened] != nullptr;
        EXPECT_EQ(dialogs.openDialog(c.opened, 0, 0x15, c.openedModal), c.allowed) << c.what;
        if (!existed) {
            EXPECT_EQ(dialogs.menus[c.opened] != nullptr, c.allowed) << c.what;
        }
    }
    // 14, 15, 53 and 54 are modal whatever the caller says.
    for (int32_t id : {14, 15, 53, 54}) {
        // Each of these boxes has to be closed before the next: with 14 still open, 15 would be
        // refused.
        startAgain();
        open(id, 0, 0, 10, 10, 0x15, false);
        EXPECT_TRUE(dialogs.modal[id]) << id;
        EXPECT_TRUE(dialogs.isModalLive()) << id;
    }
    EXPECT_FALSE(dialogs.modal[1]);
}

TEST_F(dialogManager, AnIdWithoutAClassLeavesTheSlotEmpty) {
    // The test factory now makes no screen for id 7, which stands for an id that has no dialog
    // class.
    screens->refused[7] = true;
    EXPECT_FALSE(dialogs.openDialog(7, 0, 0x15, false));
    EXPECT_EQ(dialogs.menus[7], nullptr);
    // A failed opening must not use up a position. If it did, the stack would have a gap that no
    // close could take away.
    EXPECT_EQ(dialogs.zOrder[7], 0);
    EXPECT_EQ(dialogs.nextZ, objectDialog::kFirstZ);
    EXPECT_EQ(dialogs.commandDialog(7, DIALOG_ACTIVATE), 0);
    EXPECT_FALSE(dialogs.isActive(7));
    // Id 0 opens as nothing; ids outside the table are refused.
    EXPECT_TRUE(dialogs.openDialog(0, 0, 0x15, false));
    // For id 0 openDialog answers true and still makes no dialog, so a true answer alone does not
    // prove that the slot is filled.
    EXPECT_EQ(dialogs.menus[0], nullptr);
    EXPECT_FALSE(dialogs.openDialog(-1, 0, 0x15, false));
    // kDialogs is one past the last id, so this and the command below test the upper bound of the
    // slot arrays.
    EXPECT_FALSE(dialogs.openDialog(objectDialog::kDialogs, 0, 0x15, false));
    EXPECT_EQ(dialogs.commandDialog(objectDialog::kDialogs, DIALOG_CLOSE), 0);
}

TEST_F(dialogManager, TheCommandFlagsApplyInTheirOrder) {
    // Activate, raise and draw: on top, then drawn on layer 9.
    open(1, 0, 0, 10, 10, 0);
    // With flags 0 both dialogs get positions, 1 at 9 and 2 at 10, but neither becomes active.
    open(2, 0, 0, 10, 10, 0);
    EXPECT_FALSE(dialogs.isActive(1));
    jxtest::clearJournal();
    dialogs.commandDialog(1, 0x15);
    EXPECT_TRUE(dialogs.isActive(1));
    EXPECT_EQ(positions({1, 2}), (std::vector<int16_t>{10, 9}));
    // The second number is the layer. A draw asked for by command uses layer 9 whatever the
    // position, here 10, while the input pass draws a dialog on its position times 4.
    EXPECT_EQ(journalOf("testScreen::draw"), std::vector<std::string>{"testScreen::draw 1 9"});

    // Raise now, activate after the input pass.
    dialogs.commandDialog(2, 0x804);
    EXPECT_FALSE(dialogs.isActive(2));
    EXPECT_TRUE(dialogs.menus[2]->activatePending);
    EXPECT_EQ(dialogs.getZ(2), 10);
    // The pointer is outside both dialogs, so the only thing this pass has to do for 2 is to carry
    // out the pending activation.
    frame({500, 400, 0, 0});
    EXPECT_TRUE(dialogs.isActive(2));
    EXPECT_FALSE(dialogs.menus[2]->activatePending);

    // Deactivating forgets the captured componant.
    objectDialog::capturedComponant = dialogs.menus[2];
    // The capture is set by hand instead of by a press. A dialog that goes inactive while holding
    // it would otherwise get the release of a press it can no longer show.
    objectDialog::capturedMenu = dialogs.menus[2];
    dialogs.commandDialog(2, DIALOG_DEACTIVATE);
    EXPECT_EQ(dialogs.active[2], 0);
    EXPECT_EQ(dialogs.getCapturedComponant(), nullptr);

    // Draw, then close: the draw comes first.
    jxtest::clearJournal();
    // Both flags go in one command. In the other order the draw would come to a screen that is
    // already destroyed.
    dialogs.commandDialog(1, DIALOG_DRAW | DIALOG_CLOSE);
    EXPECT_TRUE(jxtest::journalInOrder({"testScreen::draw 1 9", "testScreen::~testScreen 1"}));
    EXPECT_EQ(dialogs.menus[1], nullptr);
    // A missing dialog and id 0 are not commanded.
    EXPECT_EQ(dialogs.commandDialog(1, DIALOG_ACTIVATE), 0);
    // Id 0 never has a dialog, so it answers 0 like an empty slot.
    EXPECT_EQ(dialogs.commandDialog(0, DIALOG_ACTIVATE), 0);
    EXPECT_FALSE(dialogs.isActive(1));
}

TEST_F(dialogManager, ClosingEverythingKeepsThePositionsAndTheModalFlags) {
    open(1, 0, 0, 10, 10);
    open(2, 0, 0, 10, 10, 0x15, true);
    open(3, 0, 0, 10, 10, 0x15, true);
    // A drag is under way when everything closes. draggedMenu points into a slot, so closeAll has
    // to drop it together with the grab offset.
    objectDialog::draggedMenu = dialogs.menus[1];
    objectDialog::dragGrab = objpos(3, 0, 4);
    dialogs.closeAll();
    for (int id : {1, 2, 3}) {
        EXPECT_EQ(dialogs.menus[id], nullptr) << id;
        EXPECT_EQ(dialogs.active[id], 0) << id;
        EXPECT_EQ(dialogs.category[id], 1) << id;
    }
    EXPECT_EQ(journalOf("testScreen::~testScreen").size(), 3u);
    EXPECT_FALSE(dialogs.isDragging());
    EXPECT_EQ(objectDialog::dragGrab.x, 0.0f);
    // The flags of 2 and 3 are still set, but isModalLive also needs the dialog to exist. Old
    // flags in empty slots therefore do not block later openings.
    EXPECT_FALSE(dialogs.isModalLive()) << "no dialog exists";
    // This differs from DIALOG_CLOSE, which moves the positions above down. Here 1, 2 and 3 keep
    // 9, 10 and 11 with their slots empty.
    EXPECT_EQ(dialogs.zOrder[2], 10);
    EXPECT_TRUE(dialogs.modal[2]);
    // Opened again, a dialog takes its former position.
    open(2, 0, 0, 10, 10, 0x1, true);
    EXPECT_EQ(dialogs.getZ(2), 10);
}

TEST_F(dialogManager, TheQueriesOfTheSlots) {
    EXPECT_EQ(dialogs.topActiveDialog(), 0);
    open(1, 0, 0, 10, 10);
    open(2, 0, 0, 10, 10);
    EXPECT_EQ(dialogs.topActiveDialog(), 2);
    dialogs.deactivate(2);
    // Dialog 2 still holds the higher position 10, but an inactive dialog does not count, so 1 at
    // 9 is the answer.
    EXPECT_EQ(dialogs.topActiveDialog(), 1);
    dialogs.activate(2);
    EXPECT_TRUE(dialogs.isActive(2));
    EXPECT_FALSE(dialogs.isPauseBoxLive());
    open(21, 0, 0, 10, 10);
    EXPECT_TRUE(dialogs.isPauseBoxLive());
    // The pause box has to be closed before 47 can open, which is why the command below comes
    // before the second attempt.
    EXPECT_FALSE(dialogs.openDialog(47, 0, 0x1, false)) << "refused while the pause box is live";
    EXPECT_EQ(dialogs.menus[47], nullptr);
    dialogs.commandDialog(21, DIALOG_CLOSE);
    open(47, 0, 0, 10, 10, 0x1);
    open(48, 0, 0, 10, 10, 0x1);
    dialogs.deactivateCategory(5);
    EXPECT_FALSE(dialogs.isActive(47));
    EXPECT_FALSE(dialogs.isActive(48));
    // Dialog 1 is of category 2 and so is left alone when category 5 is switched off.
    EXPECT_TRUE(dialogs.isActive(1));
    // Activating a missing dialog does nothing.
    dialogs.activate(9);
    EXPECT_EQ(dialogs.active[9], 0);
    EXPECT_EQ(dialogs.getZ(9), 0);
}

// ---- The input pass ----

// Screen 1 at (100, 100) 200 x 100 with componants A (id 101) at x 110..160 and B (id 102) at
// x 200..250, both at y 130..150.
class pointerInput : public dialogManager {
  protected:
    void SetUp() override {
        dialogManager::SetUp();
        screen = open(1, 100, 100, 200, 100);
        // Places are relative to the screen's corner: 100 + 10 gives the left edge 110, and 100 +
        // 30 gives the top edge 130.
        a = screen->addComponant(101, 10, 30, 50, 20);
        b = screen->addComponant(102, 100, 30, 50, 20);
        jxtest::clearJournal();
    }
    // These point into what slot 1 holds. Once dialog 1 is closed they must not be used; a test
    // that opens it again sets screen anew and leaves a and b alone.
    testScreen* screen = nullptr;
    jxComponant* a = nullptr;
    jxComponant* b = nullptr;
};

// kOnNothing is still inside screen 1, which reaches to x 300 and y 200, but lies below and beside
// its componants. It tests an empty part of a dialog, not a place outside of it.
constexpr Frame kOnA{120, 140, 0, 0}, kOnB{210, 140, 0, 0}, kOnNothing{250, 180, 0, 0};

// The frame is taken by value, so the shared constants stay as they are. The masks come in the
// order held, released, as in Frame.
Frame with(Frame f, int32_t held, int32_t released) {
    f.held = held;
    f.released = released;
    return f;
}

TEST_F(pointerInput, PressAndReleaseReachTheMenuOnlyOnTheSameComponant) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        // An entry reads screen id, then message, componant id, a zero and the button mask. 128 is
        // the press and 64 the release, so "1 64,102,0,2" is the right button let go on B in
        // screen 1.
        std::vector<std::string> commands;
    } cases[] = {
        {"left on A",
         {with(kOnA, 1, 0), with(kOnA, 0, 1)},
         {"testScreen::command 1 128,101,0,1", "testScreen::command 1 64,101,0,1"}},
        {"right on B",
         {with(kOnB, 2, 0), with(kOnB, 0, 2)},
         {"testScreen::command 1 128,102,0,2", "testScreen::command 1 64,102,0,2"}},
        {"pressed on A, released on B",
         {with(kOnA, 1, 0), with(kOnB, 1, 0), with(kOnB, 0, 1)},
         {"testScreen::command 1 128,101,0,1"}},
        {"pressed on B, released on A",
         {with(kOnB, 1, 0), with(kOnA, 1, 0), with(kOnA, 0, 1)},
         {"testScreen::command 1 128,102,0,1"}},
        {"out of A and back before the release",
         {with(kOnA, 1, 0), with(kOnNothing, 1, 0), with(kOnA, 1, 0), with(kOnA, 0, 1)},
         {"testScreen::command 1 128,101,0,1", "testScreen::command 1 64,101,0,1"}},
        {"hovering only", {kOnA, kOnB, kOnNothing}, {}},
    };
    for (const Case& c : cases) {
        jxtest::clearJournal();
        // The capture decides about the release. It is set by the press and kept while the button
        // is held, so leaving A and coming back still gives a release, while a release over
        // another componant gives no command to either.
        frames(c.frames);
        EXPECT_EQ(journalOf("testScreen::command"), c.commands) << c.what;
        // The release ends the capture wherever the pointer is. A capture left over would spoil
        // the next case, as the same dialog is used for all of them.
        EXPECT_EQ(dialogs.getCapturedComponant(), nullptr) << c.what;
    }
}

TEST_F(pointerInput, TheCapturedComponantShowsItsPressedLookWhileThePointerIsOnIt) {
    frame(with(kOnA, 1, 0));
    EXPECT_EQ(dialogs.getCapturedComponant(), a);
    EXPECT_EQ(objectDialog::capturedButtons, 1);
    EXPECT_TRUE(a->pressed);
    frame(with(kOnB, 1, 0));
    // Moving off only takes away the pressed look. The capture stays, so B does not light up as
    // pressed nor take over the click.
    EXPECT_FALSE(a->pressed);
    EXPECT_EQ(dialogs.getCapturedComponant(), a) << "kept while the button is held";
    frame(with(kOnA, 1, 0));
    EXPECT_TRUE(a->pressed);
    // There is one call for the press itself and one for coming back onto A.
    EXPECT_EQ(journalOf("testComponant::press"),
              (std::vector<std::string>{"testComponant::press 101", "testComponant::press 101"}));
    frame(with(kOnA, 0, 1));
    EXPECT_FALSE(a->pressed);
    EXPECT_EQ(dialogs.getCapturedComponant(), nullptr);
    // The hover is drawn on the dialog's layer (position 9 x 4).
    EXPECT_EQ(journalOf("testComponant::drawHover").front(), "testComponant::drawHover 101 36");
    EXPECT_EQ(dialogs.dialogUnderPointer, 1);
}

TEST_F(pointerInput, TheCommandsResultHidesClosesOrStopsTheLevel) {
    struct Case {
        int32_t result;
        bool open, active;
    } cases[] = {{0, true, true}, {1, true, false}, {4, true, true}, {2, false, false}};
    // The answer 2 has to be last. It destroys the screen, so screen is no longer valid afterwards
    // and the loop cannot go on.
    for (const Case& c : cases) {
        screen->answer = c.result;
        frame(with(kOnA, 1, 0));
        EXPECT_EQ(dialogs.menus[1] != nullptr, c.open) << c.result;
        EXPECT_EQ(dialogs.isActive(1), c.active) << c.result;
        if (!c.open) {
            EXPECT_EQ(dialogs.getCapturedComponant(), nullptr);
        }
        // The release ends the capture before the next case. The screen gives the same answer to
        // this command too, so after the answer 1 it has to be activated again below.
        frame(with(kOnA, 0, 1));
        frame(kOnNothing);
        if (!c.open)
            break;
        dialogs.activate(1);
    }
}

TEST_F(pointerInput, AResultOfFourSkipsTheOtherDialogsAtThatPosition) {
    open(2, 400, 300, 50, 50);
    // Opening gives each dialog a position of its own, so two on the same one have to be forced by
    // hand.
    dialogs.zOrder[2] = dialogs.zOrder[1];
    screen->answer = jxcMenu::kStopRouting;
    jxtest::clearJournal();
    // Screen 1 is served first. Its answer to the press ends the work on this position before
    // screen 2 has even begun its frame.
    frame(with(kOnA, 1, 0));
    EXPECT_EQ(journalOf("testScreen::beginFrame"),
              std::vector<std::string>{"testScreen::beginFrame 1"});
    // With the ordinary answer both screens begin the next frame, which shows that the skip lasts
    // only for the pass in which it was answered.
    screen->answer = jxcMenu::kNothing;
    frame(with(kOnA, 0, 1));
    jxtest::clearJournal();
    frame(kOnNothing);
    EXPECT_EQ(journalOf("testScreen::beginFrame").size(), 2u);
}

TEST_F(pointerInput, UnderAModalDialogOrAnErrorBoxTheOthersAreDrawnButTakeNoInput) {
    for (int32_t box : {53, 14}) {
        // 53 is a question box and 14 an error box. Both block the input of the dialogs below and
        // let them be drawn.
        testScreen* front = open(box, 400, 300, 100, 100, 0x15, true);
        front->addComponant(103, 10, 30, 50, 20);
        jxtest::clearJournal();
        frames({with(kOnA, 1, 0), with(kOnA, 0, 1)});
        EXPECT_TRUE(journalOf("testScreen::command").empty()) << box;
        // The space after the id matters: without it the search for screen 1 would also match the
        // entries of screen 14. Two draws are one for each frame.
        EXPECT_EQ(journalOf("testScreen::draw 1 ").size(), 2u) << box;
        EXPECT_EQ(journalOf("testScreen::draw " + std::to_string(box) + " ").size(), 2u) << box;
        // The box starts at (400, 300), so its componant covers x 410 to 460 and y 330 to 350, and
        // this point lies on it.
        frames({{420, 340, 1, 0}, {420, 340, 0, 1}});
        EXPECT_EQ(journalOf("testScreen::command"),
                  (std::vector<std::string>{
                      "testScreen::command " + std::to_string(box) + " 128,103,0,1",
                      "testScreen::command " + std::to_string(box) + " 64,103,0,1"}))
            << box;
        // The box must go before the next one opens, and the click after the loop shows that
        // closing it gives screen 1 its input back.
        dialogs.commandDialog(box, DIALOG_CLOSE);
    }
    jxtest::clearJournal();
    frames({with(kOnA, 1, 0), with(kOnA, 0, 1)});
    EXPECT_EQ(journalOf("testScreen::command").size(), 2u);
}

TEST_F(pointerInput, TheTopDialogUnderThePointerTakesThePress) {
    // Screen 2 covers A; a press there goes to 2 and not to 1.
    testScreen* cover = open(2, 100, 120, 100, 60);
    // Componant 104 covers x 110 to 140 and y 130 to 160, so kOnA lies on it and on A at once.
    // Only the positions, 10 for screen 2 and 9 for screen 1, decide who gets the press.
    cover->addComponant(104, 10, 10, 30, 30);
    frames({with(kOnA, 1, 0), with(kOnA, 0, 1)});
    EXPECT_EQ(journalOf("testScreen::command"),
              (std::vector<std::string>{"testScreen::command 2 128,104,0,1",
                                        "testScreen::command 2 64,104,0,1"}));
    EXPECT_EQ(dialogs.dialogUnderPointer, 2);
    // Drawn bottom first on their layers.
    EXPECT_TRUE(jxtest::journalInOrder({"testScreen::draw 2 40", "testScreen::draw 1 36"}));
    // The pointer object hears of the dialog under the pointer.
    gamePointer = new cMouse3d();
    // Screen 2 ends at x 200, so at x 210 the pointer is on screen 1 again. The point (600, 20)
    // below is on neither and gives 0.
    frame(kOnB);
    EXPECT_EQ(gamePointer->getPanelUnderPointer(), 1);
    frame({600, 20, 0, 0});
    EXPECT_EQ(gamePointer->getPanelUnderPointer(), 0);
    delete gamePointer;
    // The global is cleared because later passes would otherwise work with the deleted pointer
    // object.
    gamePointer = nullptr;
}

TEST_F(pointerInput, ACaptureInADialogBelowEndsOverTheDialogAboveIt) {
    // A press on A; then screen 2 comes up over A: the release there reaches neither menu (A is
    // not 2's to command).
    testScreen* cover = open(2, 100, 120, 100, 60);
    cover->addComponant(104, 10, 10, 30, 30);
    // Screen 1 has to be on top for the press to reach A. Raising 2 afterwards puts it between the
    // pointer and the captured componant.
    dialogs.commandDialog(1, DIALOG_RAISE);
    frame(with(kOnA, 1, 0));
    ASSERT_EQ(dialogs.getCapturedComponant(), a);
    dialogs.commandDialog(2, DIALOG_RAISE);
    frame(with(kOnA, 1, 0));
    EXPECT_FALSE(a->pressed) << "outside while under the other dialog";
    frame(with(kOnA, 0, 1));
    EXPECT_EQ(journalOf("testScreen::command"),
              std::vector<std::string>{"testScreen::command 1 128,101,0,1"});
    EXPECT_EQ(dialogs.getCapturedComponant(), nullptr);
}

TEST_F(pointerInput, APressOnNothingTellsTheComponantsOfThePressElsewhere) {
    frame(with(kOnNothing, 1, 0));
    EXPECT_EQ(journalOf("testComponant::clickedElsewhere"),
              (std::vector<std::string>{"testComponant::clickedElsewhere 101",
                                        "testComponant::clickedElsewhere 102"}));
    jxtest::clearJournal();
    // The release goes between the two presses so that the second one counts as a new press. That
    // one is on A, so only B hears of it.
    frame(with(kOnNothing, 0, 1));
    frame(with(kOnA, 1, 0));
    EXPECT_EQ(journalOf("testComponant::clickedElsewhere"),
              std::vector<std::string>{"testComponant::clickedElsewhere 102"});
}

TEST_F(pointerInput, AToolTipShowsAfterMoreThanASecondOnTheComponant) {
    a->toolTip = "tip";
    jxtest::setGameClock(1000, 20);
    frame(kOnA);
    // Exactly 1000 ms after the pointer came onto A is not yet enough. The tip needs more than
    // that, so it first shows at 2001.
    jxtest::setGameClock(2000, 20);
    frame(kOnA);
    EXPECT_TRUE(jxtest::shownToolTips().empty());
    jxtest::setGameClock(2001, 20);
    frame(kOnA);
    std::vector<jxtest::shownToolTip> tips = jxtest::shownToolTips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].text, "tip");
    EXPECT_EQ(tips[0].x, jxtest::centredToolTipX("tip", 110));
    // The tip is 10 above A's top edge at 130. Its x is worked out from A's left edge at 110.
    EXPECT_EQ(tips[0].y, 120);
    // Moving onto another componant keeps the wait; onto an empty part resets it.
    b->toolTip = "other";
    frame(kOnB);
    // The list keeps growing through the test. B's tip comes at once, without a second wait,
    // because the stopwatch ran on from A.
    EXPECT_EQ(jxtest::shownToolTips().size(), 2u);
    // This point is on screen 1 but above both componants, so the stopwatch is reset. At 2500 the
    // wait has only begun again and the count stays at 2.
    frame({250, 110, 0, 0});
    jxtest::setGameClock(2500, 20);
    frame(kOnA);
    EXPECT_EQ(jxtest::shownToolTips().size(), 2u) << "the wait began again";
    // A disabled componant stops it and takes no press.
    a->state |= jxComponant::kDisabled;
    jxtest::clearJournal();
    frame(with(kOnA, 1, 0));
    EXPECT_FALSE(objectDialog::toolTipStopwatch.isRunning());
    EXPECT_EQ(dialogs.getCapturedComponant(), nullptr);
    EXPECT_TRUE(journalOf("testScreen::command").empty());
}

TEST_F(pointerInput, TheTimerPassServesOneTimerComponantEvery102Visits) {
    struct Case {
        int32_t result;
        bool open, active;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    for (const Case& c : cases) {
        startAgain();
        screen = open(1, 100, 100, 200, 100);
        // The last value of the layout, 1000, starts its timer. Componants with 0 there, such as
        // the text field further down, are not timed.
        auto* timed = new jxtest::testComponant(dInfo(0, 0, 5, 5, 105, 1, 1000));
        ASSERT_TRUE(timed->layout->timer.isRunning());
        screen->add(timed);
        screen->answer = c.result;
        // The counter is static and outlives the dialogs, so passes of earlier tests would shift
        // the visit on which the timer is served.
        objectDialog::timerCount = 0;
        // Visits 0 to 100 are 101 passes. They bring the counter to 101 with no command sent; the
        // next one, the 102nd, sends message 512 for componant 105 and sets the counter back to 0.
        for (int visit = 0; visit <= 100; ++visit)
            frame(kOnNothing);
        EXPECT_TRUE(journalOf("testScreen::command").empty()) << c.result;
        EXPECT_EQ(objectDialog::timerCount, 101);
        frame(kOnNothing);
        EXPECT_EQ(journalOf("testScreen::command"),
                  std::vector<std::string>{"testScreen::command 1 512,105,0,0"})
            << c.result;
        EXPECT_EQ(objectDialog::timerCount, 0);
        // A timer command's answer is treated like that of a click: 1 hides the dialog and 2
        // closes it.
        EXPECT_EQ(dialogs.menus[1] != nullptr, c.open) << c.result;
        EXPECT_EQ(dialogs.isActive(1), c.active) << c.result;
    }
}

TEST_F(pointerInput, ATitleStripPressRaisesAndDragsThePanelUntilTheButtonIsUp) {
    testScreen* panel = open(47, 300, 300, 150, 100);
    // Dialog 2 is opened later so that the panel is not on top, or the raise by the press could
    // not be seen.
    open(2, 0, 0, 10, 10);
    jxtest::clearJournal();
    frame({350, 310, 1, 0});
    EXPECT_EQ(dialogs.topActiveDialog(), 47) << "raised";
    EXPECT_TRUE(dialogs.isDragging());
    EXPECT_EQ(objectDialog::draggedMenu, panel);
    // The grab is the pointer's offset from the panel's corner: 350 - 300 = 50 and 310 - 300 = 10.
    EXPECT_FLOAT_EQ(objectDialog::dragGrab.x, 50);
    EXPECT_FLOAT_EQ(objectDialog::dragGrab.z, 10);
    frame({360, 330, 1, 0});
    // The corner follows the pointer less the grab: 360 - 50 = 310 and 330 - 10 = 320. The panel
    // therefore does not jump to the pointer when the drag begins.
    EXPECT_FLOAT_EQ(panel->layout->position.x, 310);
    EXPECT_FLOAT_EQ(panel->layout->position.z, 320);
    EXPECT_EQ(dialogs.dialogUnderPointer, 47);
    EXPECT_TRUE(journalOf("testScreen::command").empty());
    frame({360, 330, 0, 1});
    EXPECT_FALSE(dialogs.isDragging());
    EXPECT_TRUE(journalOf("testScreen::command").empty());
}

TEST_F(pointerInput, PrintScreenInTheFrontEndOrARunningGameAsksForAScreenshot) {
    theJx.keyboard = new keysRelease();
    // At 1 ms a running game does not draw its dialogs yet, as the next test shows, but the key is
    // still heard.
    jxtest::setGameClock(1, 20);
    struct Case {
        int32_t state, key, wanted;
    } cases[] = {{GAME_FRONTEND, 183, 1},
                 {GAME_FRONTEND, 56, 0},
                 {GAME_RUNNING, 183, 1},
                 {GAME_RUNNING, 56, 0},
                 {GAME_PAUSED, 183, 0}};
    for (const Case& c : cases) {
        GAME_STATE = c.state;
        // The keys of the other cases are let go first, since a 183 still held from an earlier
        // case would count in this one.
        for (const Case& other : cases)
            jxtest::holdKey(other.key, false);
        jxtest::holdKey(c.key, true);
        screenshotCount = 0;
        frame(kOnNothing);
        EXPECT_EQ(screenshotCount, c.wanted) << c.state << " " << c.key;
    }
}

TEST_F(pointerInput, ARunningGameGatesTheDialogs) {
    GAME_STATE = GAME_RUNNING;
    theJx.panel = new userInterface();
    jxtest::setGameClock(1, 20);
    // The clock is at 1 ms, so the running game passes over the dialogs altogether.
    frames({with(kOnA, 1, 0), with(kOnA, 0, 1)});
    EXPECT_TRUE(journalOf("testScreen::draw").empty()) << "the first 2 ms";
    jxtest::setGameClock(100, 20);
    // The command panel now has something under the click point. The dialogs are drawn again, once
    // a frame, but the panel comes first for the click.
    jxtest::coverWithPanel(*theJx.panel, float(kOnA.x), float(kOnA.y));
    frames({with(kOnA, 1, 0), with(kOnA, 0, 1)});
    EXPECT_EQ(journalOf("testScreen::draw").size(), 2u);
    EXPECT_TRUE(journalOf("testScreen::command").empty()) << "the command panel took the click";
    // Each gate is opened before the next is tried, so that the missing command can be put down to
    // one cause. The last click passes them all.
    theJx.panel->menu()->dropItems();
    gamePointer = new cMouse3d();
    cMouse3d::bandShown = 1;
    frames({with(kOnA, 1, 0), with(kOnA, 0, 1)});
    EXPECT_TRUE(journalOf("testScreen::command").empty()) << "the selection band is dragged";
    cMouse3d::bandShown = 0;
    frames({with(kOnA, 1, 0), with(kOnA, 0, 1)});
    EXPECT_EQ(journalOf("testScreen::command").size(), 2u);
    delete gamePointer;
    gamePointer = nullptr;
}

// ---- Text fields and typed characters ----

// A text field that notes the focus it is given ("field::lostFocus <kind>").
class recordingField : public jxcEditableText {
  public:
    // On screen 1 the field covers x 110 to 210 and y 160 to 180. Its id 28 is the one that
    // appears in the menu's commands.
    recordingField()
        : jxcEditableText(dInfo(10, 60, 100, 20, 28, 1, 0), "name", labelStyleWhite, 0x0F, 20) {}
    void lostFocus(int32_t kind, int32_t arg) override {
        // The note is made before the real handling, so it also comes before anything that
        // handling writes to the journal.
        jxtest::note("field::lostFocus " + std::to_string(kind));
        jxcEditableText::lostFocus(kind, arg);
    }
};

class textInput : public pointerInput {
  protected:
    void SetUp() override {
        pointerInput::SetUp();
        field = new recordingField();
        screen->add(field);
        jxtest::clearJournal();
    }
    // The point lies on the field, and both the press and the release are needed to give it the
    // focus.
    void clickField() { frames({{150, 170, 1, 0}, {150, 170, 0, 1}}); }
    recordingField* field = nullptr;
};

TEST_F(textInput, AClickGivesTheFieldTheFocusAndAPressElsewhereEndsTheText) {
    EXPECT_FALSE(dialogs.isTextEntryActive());
    clickField();
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(dialogs.isTextEntryActive());
    // Despite its name, lostFocus is also called when the field is clicked: the first call has
    // kind 1, and the field is focused afterwards.
    EXPECT_EQ(journalOf("field::lostFocus").front(), "field::lostFocus 1");
    EXPECT_TRUE(journalOf("testScreen::command").empty()) << "the field takes the click";
    jxtest::clearJournal();
    frame(with(kOnNothing, 1, 0));
    // Message 4096 tells the menu that the entry into field 28 has ended. The third value is the
    // key that ended it: 0 for a press elsewhere, 13 for Enter.
    EXPECT_EQ(journalOf("testScreen::command"),
              std::vector<std::string>{"testScreen::command 1 4096,28,0,0"});
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(dialogs.isTextEntryActive());
}

TEST_F(textInput, APressOnAnotherComponantTakesTheFocusAway) {
    clickField();
    frame(with(kOnA, 1, 0));
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(dialogs.isTextEntryActive());
}

TEST_F(textInput, TypedCharactersGoToTheFocusedFieldOrTheTopMenu) {
    struct Case {
        // A character goes to the focused field, and otherwise to the menu as message 256 with
        // componant -1 and the character. The menu's answer 0 means not taken, and 2 closes the
        // menu and counts as taken. A negative value is a key's release and goes to the menu even
        // when a field has the focus.
        const char* what;
        bool focused;
        int32_t ch;
        int32_t answer;
        bool taken;
        const char* text; // the field's afterwards
        std::vector<std::string> commands;
        bool open;
    } cases[] = {
        {"Escape without focus",
         false,
         27,
         0,
         false,
         "name",
         {"testScreen::command 1 256,-1,27,0"},
         true},
        {"Escape closing the menu",
         false,
         27,
         2,
         true,
         nullptr,
         {"testScreen::command 1 256,-1,27,0"},
         false},
        {"a letter to the field", true, 'x', 0, true, "namex", {}, true},
        {"Enter in the field",
         true,
         13,
         0,
         true,
         "name",
         {"testScreen::command 1 4096,28,13,0"},
         true},
        {"a pound sign", true, 163, 0, true, "name\xA3", {}, true},
        {"a key's release",
         true,
         -65,
         0,
         false,
         "name",
         {"testScreen::command 1 256,-1,-65,0"},
         true},
    };
    for (const Case& c : cases) {
        startAgain();
        screen = open(1, 100, 100, 200, 100);
        field = new recordingField();
        screen->add(field);
        // The focus is set directly, so no click adds entries to the journal that the case
        // compares.
        field->focused = c.focused;
        screen->answer = c.answer;
        jxtest::clearJournal();
        EXPECT_EQ(dialogs.typeChar(c.ch), c.taken) << c.what;
        EXPECT_EQ(journalOf("testScreen::command"), c.commands) << c.what;
        EXPECT_EQ(dialogs.menus[1] != nullptr, c.open) << c.what;
        // The field went with its menu, so nothing of it may be read any more.
        if (!c.open)
            continue;
        EXPECT_STREQ(field->getText(), c.text) << c.what;
        if (c.ch == 13) {
            EXPECT_FALSE(field->isFocused()) << "Enter ends the entry";
        }
    }
}

TEST_F(textInput, OnlyTheTopOfAllSlotsFeedsItsFieldWhileClosingOrLoadingNothingDoes) {
    field->focused = true;
    // A hidden dialog above: the character goes to the menu's command.
    open(2, 0, 0, 10, 10);
    dialogs.deactivate(2);
    // For the field the topmost slot counts, hidden or not, and that is 2 at position 10. For the
    // menu's command the hidden one is passed over, so screen 1 gets the character, 120 being 'x'.
    EXPECT_FALSE(dialogs.typeChar('x'));
    EXPECT_STREQ(field->getText(), "name");
    EXPECT_EQ(journalOf("testScreen::command"),
              std::vector<std::string>{"testScreen::command 1 256,-1,120,0"});
    dialogs.commandDialog(2, DIALOG_CLOSE);
    // A closing menu takes nothing; nor does an empty screen.
    jxtest::clearJournal();
    // closing is what a screen has set while its closing animation runs. Here it is set by hand
    // and taken back before the next check.
    screen->closing = true;
    EXPECT_FALSE(dialogs.typeChar('x'));
    screen->closing = false;
    dialogs.deactivate(1);
    EXPECT_FALSE(dialogs.typeChar('x'));
    EXPECT_TRUE(journalOf("testScreen::command").empty());
    // While a level loads every character is swallowed.
    dialogs.activate(1);
    levelLoading = true;
    // The answer is true, unlike in the cases above, so the caller takes the character as used
    // although neither field nor menu saw it.
    EXPECT_TRUE(dialogs.typeChar('x'));
    levelLoading = false;
    EXPECT_STREQ(field->getText(), "name");
}

// ---- Built in ----

TEST(dialogManagerBuilt, TheLabelStylesAreFilled) {
    struct Case {
        // The styles are held by reference, so the checks read the global objects themselves and
        // not copies made with the table.
        const textStyleParams& style;
        oxCColour colour;
    } cases[] = {{labelStyleWhite, oxCColour(255, 255, 255, 255)},
                 {labelStyleYellow, oxCColour(255, 250, 0, 255)},
                 {labelStyleGold, oxCColour(238, 208, 0, 255)},
                 {buttonStyle, oxCColour(255, 255, 255, 255)}};
    for (const Case& c : cases) {
        // The four styles share all their values but the first colour.
        EXPECT_EQ(c.style.font, 1);
        EXPECT_EQ(c.style.colour.getARGB(), c.colour.getARGB());
        EXPECT_EQ(c.style.flag, 0);
        EXPECT_EQ(c.style.secondColour.getARGB(), oxCColour(0, 0, 0, 255).getARGB());
        EXPECT_EQ(c.style.secondFlag, 1);
    }
}

TEST(dialogManagerBuilt, TheFactoryMakesTheScreensThatExistAndNothingForOtherIds) {
    GAME_STATE = GAME_FRONTEND;
    jxcMenu* made = objectDialog::createDialog(objectDialog::kMainMenu);
    // The cast also gives null when nothing was made, so this one check covers both a missing
    // screen and a wrong class.
    ASSERT_NE(dynamic_cast<mainMenu*>(made), nullptr);
    EXPECT_EQ(made->layout->position.x, 0.0f);
    EXPECT_EQ(made->layout->size.x, 640.0f);
    EXPECT_EQ(made->layout->size.z, 480.0f);
    EXPECT_EQ(made->layout->flags, 0);
    // What createDialog returns is in no slot of the manager, so the caller has to delete it.
    delete made;
    const struct {
        int32_t id;
        bool (*isOfClass)(jxcMenu*);
    } screens[] = {
        {5, [](jxcMenu* m) { return dynamic_cast<multprotocol*>(m) != nullptr; }},
        {18, [](jxcMenu* m) { return dynamic_cast<SelectGameDialog*>(m) != nullptr; }},
        {21, [](jxcMenu* m) { return dynamic_cast<pauseBox*>(m) != nullptr; }},
        {45, [](jxcMenu* m) { return dynamic_cast<multSetupGame*>(m) != nullptr; }},
        {56, [](jxcMenu* m) { return dynamic_cast<MPEndStats*>(m) != nullptr; }},
        {47,
         [](jxcMenu* m) {
             // The map lies in the bottom right corner of a 640 x 480 screen: 490 + 150 = 640 and
             // 330 + 150 = 480.
             return dynamic_cast<minimapMenu*>(m) && m->layout->position.x == 490.0f &&
                    m->layout->position.z == 330.0f && m->layout->size.x == 150.0f &&
                    m->layout->size.z == 150.0f;
         }},
    };
    for (const auto& s : screens) {
        jxcMenu* screen = objectDialog::createDialog(s.id);
        EXPECT_TRUE(screen && s.isOfClass(screen)) << s.id;
        delete screen;
    }
    GAME_STATE = GAME_FRONTEND;
    // Id 13 is inside the table and has a category, but no class is registered for it. The other
    // two lie just outside the table.
    for (int32_t id : {-1, 13, objectDialog::kDialogs})
        EXPECT_EQ(objectDialog::createDialog(id), nullptr) << id;
    // The message boxes: their menu rectangle by the game state.
    const struct {
        int32_t state, id;
        // All the boxes are centred across the 640 wide screen: 208 + 224 / 2 and 160 + 320 / 2
        // both give 320.
        float x, y, w, h;
    } boxes[] = {
        {GAME_FRONTEND, 53, 208, 128, 224, 256}, {GAME_FRONTEND, 54, 160, 128, 320, 256},
        {GAME_RUNNING, 53, 160, 120, 320, 260},  {GAME_RUNNING, 54, 160, 120, 320, 260},
        {GAME_PAUSED, 53, 160, 120, 320, 260},
    };
    for (const auto& b : boxes) {
        // The state has to be set before the box is made, since the rectangle is chosen at that
        // moment.
        GAME_STATE = b.state;
        jxcMenu* box = objectDialog::createDialog(b.id);
        ASSERT_NE(dynamic_cast<ingameMessage*>(box), nullptr) << b.id;
        EXPECT_EQ(box->layout->position.x, b.x) << b.id << " in state " << b.state;
        EXPECT_EQ(box->layout->position.z, b.y) << b.id << " in state " << b.state;
        EXPECT_EQ(box->layout->size.x, b.w) << b.id << " in state " << b.state;
        EXPECT_EQ(box->layout->size.z, b.h) << b.id << " in state " << b.state;
        delete box;
    }
    GAME_STATE = GAME_FRONTEND;
}

TEST(dialogManagerBuilt, ADialogClassRegistersItsMakerAndThePreviousOneComesBack) {
    // It is static so that the maker can write to it without a capture. A lambda with a capture
    // would not convert to the plain function pointer that registerDialog takes.
    static int32_t askedFor = -1;
    const objectDialog::dialogMaker maker = [](int32_t id) -> jxcMenu* {
        askedFor = id;
        return new jxcMenu(dInfo(1, 2, 3, 4, 4, 0, 0));
    };
    EXPECT_EQ(objectDialog::registerDialog(13, maker), nullptr);
    std::unique_ptr<jxcMenu> made(objectDialog::createDialog(13));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(askedFor, 13);
    EXPECT_EQ(made->layout->position.x, 1.0f);
    // Registering returns the maker that was there before. Passing nullptr also empties the entry
    // again, so the table is left as the test found it.
    EXPECT_EQ(objectDialog::registerDialog(13, nullptr), maker);
    EXPECT_EQ(objectDialog::createDialog(13), nullptr);
    // Outside the table nothing is registered.
    EXPECT_EQ(objectDialog::registerDialog(objectDialog::kDialogs, maker), nullptr);
    EXPECT_EQ(objectDialog::registerDialog(-1, maker), nullptr);
    EXPECT_EQ(objectDialog::createDialog(objectDialog::kDialogs), nullptr);
}

TEST_F(dialogManager, TheVideoCallbackOpensTheConnectionScreen) {
    gamePointer = new cMouse3d();
    cMousep::cursorMode = cMousep::kTarget;
    // The array belongs to a temporary that is gone after this statement. It puts an animated
    // cursor in place so that the callback has something to undo.
    gamePointer->setAnimatedCursor(std::vector<int32_t>{1, 2, 3, 0}.data(), 0, 2);
    dialogs.callback();
    // The plain pointer's image, still.
    EXPECT_FALSE(gamePointer->animating);
    EXPECT_EQ(gamePointer->frames[0], 0);
    EXPECT_TRUE(dialogs.isActive(5));
    // Layer 9 shows that the draw came from the opening command and not from an input pass.
    EXPECT_EQ(journalOf("testScreen::draw"), std::vector<std::string>{"testScreen::draw 5 9"});
    delete gamePointer;
    gamePointer = nullptr;
}

// ---- The closing animation's nested ticks ----

// The staged game root with the front end's screen open and both 3-D frames loaded, so that a
// closing frame takes ticks to end; the front end's tick draws the dialogs again.
class closingLoop : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        ASSERT_TRUE(theGateway.openscreen());
        // The search paths have to be set before the menu frames are loaded.
        C3dEngine::setFrontEndSearchPaths();
        jxcMenu::loadMenuFrames();
        GAME_STATE = GAME_FRONTEND;
        screens = &jxtest::useTestScreens();
        screen = open(30);
        // The frame animation is what makes closeAnimated run ticks of its own instead of ending
        // at once.
        screen->enableFrameAnimation();
        button = screen->addComponant(201, 100, 100, 50, 20);
        // Its release closes the screen with its animation, then asks for the close.
        screen->onCommand = [](testScreen&, int32_t message, jxComponant*, int32_t, int32_t) {
            // Both returns are cast to int32_t because a lambda without a stated return type must
            // return the same type everywhere.
            if (message != jxcMenu::kRelease)
                return int32_t(jxcMenu::kNothing);
            // This call returns only when the nested ticks have ended. By then the screen may
            // already be gone, so the close answered below has to cope with an empty slot.
            theObjectDialog.closeAnimated(30);
            return int32_t(jxcMenu::kClose);
        };
        jxtest::clearJournal();
    }
    void TearDown() override {
        // The dialogs go first, while the frames and the screen they were opened on still exist.
        // The rest is undone after them, with the base fixture last.
        theObjectDialog.closeAll();
        forgetMenuFrames();
        oxCScript::unloadSymbols();
        theGateway.closeScreen();
        theGateway.frameBegun = false;
        oxtest::GameRootTest::TearDown();
    }
    // This fixture does not derive from dialogManager, so it has its own helper, with a layout
    // that fills the screen.
    testScreen* open(int32_t id) {
        screens->layouts[id] = dInfo(0, 0, 640, 480, 4, 1, 0);
        EXPECT_TRUE(theObjectDialog.openDialog(id, 0, 0x15, false));
        return screenOf(id);
    }
    void clickButton() {
        theObjectDialog.processInput(objpos(120, 0, 110), 0, 1);
        // The release starts the closing, so this one call contains the whole nested loop and
        // returns after it.
        theObjectDialog.processInput(objpos(120, 0, 110), 1, 0);
    }
    // The closing frame's end, so that a loop that would not end otherwise does.
    static void finishFrame() {
        if (menuFrameAnimator)
            menuFrameAnimator->setMode(oxANIMATOR_FINISHED);
    }
    jxtest::TestScreens* screens = nullptr;
    testScreen* screen = nullptr;
    jxComponant* button = nullptr;
    int draws = 0;
};

TEST_F(closingLoop, TheLoopTicksUntilTheFrameHasClosed) {
    screen->onDraw = [this](testScreen& self, int32_t) {
        // closing is tested first, so draws made before the animation began are not counted.
        if (self.closing && ++draws == 3)
            finishFrame();
    };
    clickButton();
    // The frame may also end on its own clock first.
    EXPECT_GE(draws, 1) << "drawn by the nested ticks";
    EXPECT_LE(draws, 3) << "no tick once the frame ended";
    EXPECT_EQ(theObjectDialog.menus[30], nullptr) << "closed by the command's answer";
    // One entry means that the screen was destroyed once, although both the animation and the
    // command's answer had to do with its closing.
    EXPECT_EQ(jxtest::journalOf("testScreen::~testScreen"),
              std::vector<std::string>{"testScreen::~testScreen 30"});
}

TEST_F(closingLoop, AMenuClosingItselfInItsDrawEndsTheLoop) {
    screen->onDraw = [this](testScreen& self, int32_t) {
        if (self.closing && ++draws == 2)
            theObjectDialog.commandDialog(30, DIALOG_CLOSE);
    };
    clickButton();
    // The loop has to notice that its screen is gone. A further tick would draw again or work on a
    // deleted screen.
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(theObjectDialog.menus[30], nullptr);
    // The command still answers kClose after the loop, and that must not lead to a second
    // destruction.
    EXPECT_EQ(jxtest::journalOf("testScreen::~testScreen").size(), 1u);
    // The pass goes on for the next frames.
    theObjectDialog.processInput(objpos(120, 0, 110), 0, 0);
    EXPECT_EQ(theObjectDialog.getCapturedComponant(), nullptr);
}

TEST_F(closingLoop, AMenuClosingItselfAndTheClosingScreenInItsCommandEndsTheLoop) {
    // Small, away from the button.
    screens->layouts[1] = dInfo(600, 400, 20, 20, 4, 1, 0);
    ASSERT_TRUE(theObjectDialog.openDialog(1, 0, 0x15, false));
    testScreen* other = screenOf(1);
    // The running timer makes this componant the one that the timer pass finds.
    other->add(new jxtest::testComponant(dInfo(0, 0, 5, 5, 202, 1, 1000)));
    // Its next timer command closes both, itself first.
    other->onCommand = [](testScreen&, int32_t message, jxComponant*, int32_t, int32_t) {
        if (message == jxcMenu::kTimer) {
            // After this line the screen whose command is running no longer exists, so the rest
            // uses only the global manager and constants.
            theObjectDialog.commandDialog(1, DIALOG_CLOSE);
            theObjectDialog.commandDialog(30, DIALOG_CLOSE);
        }
        return int32_t(jxcMenu::kNothing);
    };
    // The timer is due in the first nested tick's timer pass.
    screen->onCommand = [](testScreen&, int32_t message, jxComponant*, int32_t, int32_t) {
        if (message != jxcMenu::kRelease)
            return int32_t(jxcMenu::kNothing);
        // At 101 the next visit is the 102nd, the one that serves a timer. This makes it fall in
        // the first nested tick.
        objectDialog::timerCount = 101;
        theObjectDialog.closeAnimated(30);
        return int32_t(jxcMenu::kClose);
    };
    screen->onDraw = [this](testScreen& self, int32_t) {
        // This is only a way out: a loop that misses the closing ends after 50 draws instead of
        // hanging the test run.
        if (self.closing && ++draws > 50)
            finishFrame();
    };
    // Starting from 0 keeps the passes of the click itself from serving the timer too early.
    objectDialog::timerCount = 0;
    clickButton();
    EXPECT_EQ(theObjectDialog.menus[1], nullptr);
    EXPECT_EQ(theObjectDialog.menus[30], nullptr);
    EXPECT_EQ(draws, 0) << "closed in the timer pass, before the draws";
    EXPECT_EQ(
        jxtest::journalOf("testScreen::~testScreen"),
        (std::vector<std::string>{"testScreen::~testScreen 1", "testScreen::~testScreen 30"}));
}

TEST_F(closingLoop, AQuitAskedForDuringTheAnimationEndsTheLoop) {
    screen->onDraw = [this](testScreen& self, int32_t) {
        if (!self.closing)
            return;
        if (++draws == 1) {
            // The quit is posted during the first closing draw, so it is waiting when the loop
            // decides on a second tick. The fatal assertion is allowed here because the lambda
            // returns void.
            ASSERT_TRUE(winPostQuit(3));
        }
        if (draws > 50)
            finishFrame();
    };
    clickButton();
    EXPECT_EQ(draws, 1) << "no tick after the quit";
    // The loop stopped before the animation had ended, yet the command's answer still closes the
    // screen.
    EXPECT_EQ(theObjectDialog.menus[30], nullptr);
    // The quit is left for the message loop.
    winEvent event;
    ASSERT_TRUE(winPeekEvent(&event, true));
    EXPECT_EQ(event.type, winEventQuit);
    // The quit's code, 3, comes through unchanged in the event's message.
    EXPECT_EQ(event.message, 3u);
}

} // namespace
