// The dialog manager: the slots, the stacking order, the modal and error-box rules, the factory,
// the closing animation's loop and the once-a-frame pass that draws the dialogs and routes the
// pointer and the typed characters to them.
//
// A call into a menu (its frame hooks, draw, command) may close dialogs, the menu itself
// included, through a nested tick; after every such call the slot is looked at again and a menu
// no longer held is never touched.
#include "gui/objectdialog.h"

#include "gui/jxceditabletext.h"
#include "gui/jxcmenu.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/onscreeninfo.h"
#include "ingame/userinterface.h"
#include "players/gameplayers.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "shell/wininit.h"
#include "winevent.h"

#include "oxvector.h"

#include <algorithm>
#include <utility>

#include "oxlockstep.h"

// Before the manager is built their colours read 0xFFFFFFFF.
textStyleParams labelStyleWhite;
textStyleParams labelStyleYellow;
textStyleParams labelStyleGold;
textStyleParams buttonStyle;

jxComponant* objectDialog::capturedComponant = nullptr;
jxcMenu* objectDialog::capturedMenu = nullptr;
// True while the captured componant has had press(0) without a matching release(0). Sliding the
// pointer off and back on with the button down therefore releases and presses it once per
// crossing, not once per pass.
bool objectDialog::capturedShownPressed = false;
// Mask of the buttons held when the capture began. Only the release of one of these completes the
// click.
int32_t objectDialog::capturedButtons = 0;
// Not owned. A close clears it before deleting the menu, so that updateDrag is not called on a
// deleted one.
jxcMenu* objectDialog::draggedMenu = nullptr;
objpos objectDialog::dragGrab;
tiTimer objectDialog::toolTipStopwatch;
int32_t objectDialog::timerCount = 0;

// Defined after the label styles on purpose: globals of one source file are built in order, and
// the constructor assigns those styles.
objectDialog theObjectDialog;

namespace {

constexpr int32_t kScanPrintScreen = 183;
// No input in a running game before this much game time (ms).
constexpr int64_t kFirstInputTime = 2;
constexpr int32_t kConnectionScreen = 5;
constexpr int32_t kNetworkCursor = 99;
// A timer componant is served once the shared counter has passed this.
constexpr int32_t kTimerVisits = 100;
constexpr int32_t kTimerResultHide = 1;
constexpr int32_t kTimerResultClose = 2;

textStyleParams labelStyle(oxCColour colour) {
    return textStyleParams{1, colour, 0, oxCColour(0, 0, 0, 255), 1};
}

bool alwaysModal(int32_t id) {
    return id == 14 || id == 15 || id == 53 || id == 54;
}

bool isTextField(const jxComponant* c) {
    return c && c->layout && c->layout->componantId == objectDialog::kTextFieldId;
}

// The id is tested before the cast, so a componant with the text field's id but another class
// still gives null.
jxcEditableText* asTextField(jxComponant* c) {
    return isTextField(c) ? dynamic_cast<jxcEditableText*>(c) : nullptr;
}

// The registered makers by dialog id; zero before any registration runs.
objectDialog::dialogMaker dialogMakers[objectDialog::kDialogs] = {};

} // namespace

objectDialog::objectDialog() {
    for (int id = 0; id < kDialogs; ++id)
        category[id] = 1;
    toolTipStopwatch.pause();
    toolTipStopwatch.reset();
    draggedMenu = nullptr;
    trace("End drag ?");
    labelStyleWhite = labelStyle(oxCColour(255, 255, 255, 255));
    labelStyleYellow = labelStyle(oxCColour(255, 250, 0, 255));
    labelStyleGold = labelStyle(oxCColour(238, 208, 0, 255));
    buttonStyle = labelStyle(oxCColour(255, 255, 255, 255));
}

// Each slot is emptied before its menu is deleted, so code reached from a menu's destructor does
// not find the dying menu here.
objectDialog::~objectDialog() {
    for (jxcMenu*& menu : menus) {
        jxcMenu* held = menu;
        menu = nullptr;
        delete held;
    }
}

// ---- The factory ----

jxcMenu* objectDialog::createDialog(int32_t id) {
    if (id < 0 || id >= kDialogs || !dialogMakers[id])
        return nullptr;
    return dialogMakers[id](id);
}

objectDialog::dialogMaker objectDialog::registerDialog(int32_t id, dialogMaker maker) {
    if (id < 0 || id >= kDialogs)
        return nullptr;
    // Hands back the maker that was there before, so a caller can put it back later. Null means
    // either that there was none or that the id was out of range.
    return std::exchange(dialogMakers[id], maker);
}

// The category decides how dialogs affect each other: opening one of category 1 or 5 deactivates
// the open ones of category 1, and an open one of category 4 blocks every opening. Ids not listed,
// such as 23 and 25, get 0.
int32_t objectDialog::getCategory(int32_t id) {
    switch (id) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 56:
        return 1;
    case 1:
    case 2:
    case 3:
    case 4:
    case 34:
    case 35:
    case 36:
    case 37:
        return 2;
    case 21:
        return 4;
    case 13:
    case 22:
    case 24:
    case 26:
    case 27:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 55:
        return 5;
    case 14:
    case 15:
    case 53:
    case 54:
        return 6;
    default:
        return 0;
    }
}

// ---- Opening, commanding, closing ----

bool objectDialog::exists(int32_t id) const {
    return valid(id) && menus[id] != nullptr;
}

int16_t objectDialog::topZ() const {
    int16_t top = kFirstZ;
    for (int16_t z : zOrder)
        if (z > top)
            top = z;
    return top;
}

// This acts as well as answers: a yes for category 1 or 5 has already deactivated the open
// category 1 dialogs. Opening 47 over 45, for example, leaves 45 open but without input until
// something activates it again.
bool objectDialog::canOpen(int32_t id) {
    if (isPauseBoxLive())
        return false;
    if (menus[14] || menus[15]) {
        trace("Cannot open dialog-Error dialog present");
        return false;
    }
    const int32_t opening = getCategory(id);
    if (opening == 1 || opening == 5)
        deactivateCategory(1);
    return true;
}

bool objectDialog::openDialog(int32_t id, int32_t value, int32_t flags, bool modalWanted) {
    // The test looks at the argument and not at alwaysModal, so even dialog 14 must be asked for
    // with modalWanted while a modal dialog is open.
    if (isModalLive() && !modalWanted) {
        trace("Cannot create MODELESS DIALOG whilst there is a MODAL live");
        return false;
    }
    if (!valid(id) || !canOpen(id))
        return false;
    // Id 0 stands for no dialog, as in topActiveDialog and commandDialog, so opening it succeeds
    // without making anything.
    if (id == 0)
        return true;
    if (menus[id]) {
        // canOpen may just have deactivated this very dialog along with its category, so one that
        // is already open is switched on again. A newly made one becomes active only through the
        // flags.
        commandDialog(id, DIALOG_ACTIVATE);
    } else {
        jxcMenu* made = createDialog(id);
        if (!made)
            return false;
        menus[id] = made;
        category[id] = getCategory(id);
    }
    jxcMenu* menu = menus[id];
    menu->setDialogId(id);
    modal[id] = alwaysModal(id) || modalWanted;
    menu->value = value;
    // Only a dialog without a position gets one, so reopening an open dialog does not move it;
    // that takes DIALOG_RAISE. The counter is then set from the real top: if topZ() gives 3, the
    // next new dialog gets 4.
    if (zOrder[id] == 0) {
        zOrder[id] = nextZ;
        nextZ = int16_t(topZ() + 1);
    }
    // The flags come last because raising, lowering and drawing need the slot and the position set
    // above.
    if (flags != 0)
        commandDialog(id, flags);
    return true;
}

// Flags may be combined and are carried out in the order written here, not in the caller's order:
// activating together with deactivating leaves the dialog inactive, and closing comes last because
// it deletes the menu. Returns 0 when there is no such dialog, else 1.
int32_t objectDialog::commandDialog(int32_t id, int32_t flags) {
    if (id == 0 || !valid(id))
        return 0;
    jxcMenu* menu = menus[id];
    if (!menu) {
        trace("objectDialog::commandDialog - Attempting to command a non-existant dialog");
        return 0;
    }
    if (flags & DIALOG_ACTIVATE)
        active[id] |= 1;
    // Takes effect at the end of processInput, so the dialog does not react to the press that is
    // being routed now.
    if (flags & DIALOG_ACTIVATE_AFTER_INPUT)
        menu->activatePending = true;
    // Goes further than deactivate(): every bit of the state is cleared and the pointer capture is
    // dropped, whichever dialog holds it.
    if (flags & DIALOG_DEACTIVATE) {
        active[id] = 0;
        endCapture();
    }
    // The dialogs above move down one and this one takes the top, which keeps the positions
    // distinct and without new gaps. With positions 1, 2 and 3, raising the one at 1 turns 2 into
    // 1 and 3 into 2, and the raised one gets 3.
    if (flags & DIALOG_RAISE) {
        const int16_t top = topZ();
        const int16_t p = zOrder[id];
        if (p != top) {
            for (int16_t& z : zOrder)
                if (z > p)
                    --z;
            zOrder[id] = top;
        }
    }
    // The mirror of raising: the open dialogs below move up one. With positions 1, 2 and 3,
    // lowering the one at 3 turns 1 into 2 and 2 into 3, and the lowered one gets 1.
    if (flags & DIALOG_LOWER) {
        int16_t bottom = zOrder[id];
        for (int i = 0; i < kDialogs; ++i)
            if (menus[i] && zOrder[i] > 0 && zOrder[i] < bottom)
                bottom = zOrder[i];
        const int16_t p = zOrder[id];
        if (p != bottom) {
            for (int i = 0; i < kDialogs; ++i)
                if (menus[i] && zOrder[i] > 0 && zOrder[i] < p)
                    ++zOrder[i];
            zOrder[id] = bottom;
        }
    }
    if (flags & DIALOG_DRAW) {
        menu->draw(9);
        // Drawing may have closed it.
        if (!stillHolds(id, menu))
            return 1;
    }
    // The closing dialog's position is zeroed first so that the loop leaves it alone while the
    // others close the gap: closing the one at 2 of 1, 2 and 3 turns 3 into 2. The zero also makes
    // openDialog give a fresh position next time.
    if (flags & DIALOG_CLOSE) {
        const int16_t p = zOrder[id];
        zOrder[id] = 0;
        if (p > 0)
            for (int i = 0; i < kDialogs; ++i)
                if (menus[i] && zOrder[i] >= p)
                    --zOrder[i];
        nextZ = int16_t(topZ() + 1);
        // The slot is emptied before the delete, so a caller further up the stack that asks
        // stillHolds learns that the menu is gone.
        menus[id] = nullptr;
        category[id] = 1;
        active[id] = 0;
        if (draggedMenu == menu)
            draggedMenu = nullptr;
        delete menu;
    }
    return 1;
}

// Plays the closing animation to its end by running nested ticks, and returns early when a tick
// has closed the dialog or takeWaitingMessages() answers true. It does not delete the menu; that
// still takes DIALOG_CLOSE.
void objectDialog::closeAnimated(int32_t id) {
    if (!exists(id))
        return;
    jxcMenu* menu = menus[id];
    if (menu->smallFrame)
        menu->closeSmallFrame();
    else
        menu->closeLargeFrame();
    menu->closing = true;
    // stillHolds must stay first in the condition, because a tick may have deleted the menu that
    // the next test reads.
    while (stillHolds(id, menu) && !menu->isFrameAnimationDone() &&
           !theWininit.takeWaitingMessages())
        theJx.tick();
}

void objectDialog::closeAll() {
    for (int id = 0; id < kDialogs; ++id) {
        jxcMenu* menu = menus[id];
        menus[id] = nullptr;
        active[id] = 0;
        category[id] = 1;
        delete menu;
    }
    draggedMenu = nullptr;
    dragGrab = objpos();
}

// ---- Queries ----

bool objectDialog::isDragging() const {
    return draggedMenu != nullptr;
}

jxComponant* objectDialog::getCapturedComponant() const {
    return capturedComponant;
}

void objectDialog::activate(int32_t id) {
    if (exists(id))
        active[id] |= 1;
}

// Clears only the active bit and leaves the capture alone, unlike DIALOG_DEACTIVATE.
void objectDialog::deactivate(int32_t id) {
    if (exists(id))
        active[id] &= ~1;
}

bool objectDialog::isActive(int32_t id) const {
    return exists(id) && (active[id] & 1) != 0;
}

// The slot is tested too because a close does not clear the modal flag.
bool objectDialog::isModalLive() const {
    for (int id = 0; id < kDialogs; ++id)
        if (menus[id] && modal[id])
            return true;
    return false;
}

bool objectDialog::isPauseBoxLive() const {
    for (int id = 0; id < kDialogs; ++id)
        if (menus[id] && category[id] == 4)
            return true;
    return false;
}

void objectDialog::deactivateCategory(int32_t wanted) {
    for (int id = 0; id < kDialogs; ++id)
        if (menus[id] && category[id] == wanted)
            commandDialog(id, DIALOG_DEACTIVATE);
}

void objectDialog::raiseOneStep(int32_t id) {
    swapWithNeighbour(id, true);
}

void objectDialog::lowerOneStep(int32_t id) {
    swapWithNeighbour(id, false);
}

// Finds the nearest open dialog on the wanted side and trades positions with it. From position 1,
// with others at 2 and 3, a step up trades with 2. A dialog already at that end has no neighbour
// and stays.
void objectDialog::swapWithNeighbour(int32_t id, bool above) {
    if (!exists(id))
        return;
    int neighbour = -1;
    for (int other = 0; other < kDialogs; ++other) {
        if (!menus[other] || other == id || zOrder[other] <= 0)
            continue;
        const bool onSide = above ? zOrder[other] > zOrder[id] : zOrder[other] < zOrder[id];
        const bool nearer = neighbour < 0 || (above ? zOrder[other] < zOrder[neighbour]
                                                    : zOrder[other] > zOrder[neighbour]);
        if (onSide && nearer)
            neighbour = other;
    }
    if (neighbour >= 0)
        std::swap(zOrder[id], zOrder[neighbour]);
}

int16_t objectDialog::getZ(int32_t id) const {
    return exists(id) ? zOrder[id] : int16_t(0);
}

// Gives 0 when no dialog is active, which callers can tell apart because slot 0 is never filled by
// openDialog.
int32_t objectDialog::topActiveDialog() const {
    int32_t top = 0;
    int16_t topPosition = 0;
    for (int id = 0; id < kDialogs; ++id)
        if (menus[id] && (active[id] & 1) && zOrder[id] > topPosition) {
            top = id;
            topPosition = zOrder[id];
        }
    return top;
}

bool objectDialog::isTextEntryActive() {
    for (int id = 0; id < kDialogs; ++id) {
        if (!menus[id] || !(active[id] & 1))
            continue;
        for (int i = 0; i < jxcMenu::kMaxComponants; ++i)
            if (const jxcEditableText* field = asTextField(menus[id]->componants.get(i));
                field && field->isFocused())
                return true;
    }
    return false;
}

void objectDialog::callback() {
    if (gamePointer)
        gamePointer->setCursor(kNetworkCursor);
    // Asked for as modeless, so it does not open over a modal dialog. Being of category 1 it
    // deactivates the other open dialogs of that category, itself included, and the flags then
    // make it active.
    openDialog(kConnectionScreen, 0, DIALOG_ACTIVATE | DIALOG_RAISE | DIALOG_DRAW, false);
}

// ---- The tool-tip stopwatch ----

bool objectDialog::toolTipDue() {
    return toolTipStopwatch.getElapsed() > kToolTipDelay;
}

void objectDialog::keepToolTipRunning() {
    // Resumes without a reset, so the time adds up over the passes until resetToolTip.
    if (!toolTipStopwatch.isRunning())
        toolTipStopwatch.resume();
}

void objectDialog::resetToolTip() {
    toolTipStopwatch.pause();
    toolTipStopwatch.reset();
}

// ---- Typed characters ----

bool objectDialog::typeChar(int32_t ch) {
    // While a level loads, characters are reported as taken and reach no dialog.
    if (levelLoading)
        return true;
    const int32_t target = topActiveDialog();
    if (target == 0 || menus[target]->closing)
        return false;
    jxcMenu* menu = menus[target];
    // A focused field gets the character only when the topmost active dialog is also the topmost
    // of all. With an inactive dialog above it, the character goes to the menu as kCharacter
    // instead.
    if (zOrder[target] == topZ() && ch > 0) {
        for (int i = 0; i < jxcMenu::kMaxComponants; ++i) {
            jxcEditableText* field = asTextField(menu->componants.get(i));
            if (!field || !field->isFocused())
                continue;
            // The answer is kept before the Enter command runs, since that command may close the
            // dialog and delete the field.
            const bool taken = field->typeChar(ch);
            if (ch == jxcEditableText::kEnter)
                menu->command(jxcMenu::kTextFinished, field, ch, 0);
            return taken;
        }
    }
    // Only a kClose answer counts as taken. The command may already have closed the dialog itself,
    // hence the check before closing it.
    if (menu->command(jxcMenu::kCharacter, nullptr, ch, 0) != jxcMenu::kClose)
        return false;
    if (stillHolds(target, menu))
        commandDialog(target, DIALOG_CLOSE);
    return true;
}

// ---- The input pass ----

void objectDialog::endCapture() {
    capturedComponant = nullptr;
    capturedMenu = nullptr;
}

// Runs once a frame: timers first, then the in-game panel, then the dialogs from the top position
// down, then the delayed activations. The two masks hold mouse buttons, with bit 1 for the left
// one: released lists those that went up, held those that are down.
void objectDialog::processInput(const objpos& pointer, int32_t released, int32_t held) {
    // The timer pass: one counter for every timer componant of every active dialog.
    for (int id = 0; id < kDialogs; ++id) {
        jxcMenu* menu = menus[id];
        if (!menu || !(active[id] & 1))
            continue;
        for (int i = 0; i < jxcMenu::kMaxComponants && stillHolds(id, menu); ++i) {
            jxComponant* c = menu->componants.get(i);
            if (!c || !c->layout || !c->layout->timer.isRunning())
                continue;
            // The old value is compared, so visits 1 to 101 see 0 to 100 and are skipped, and
            // visit 102 sees 101 and is served. The count is shared: two running timers reach it
            // in 51 passes instead of 102.
            if (timerCount++ <= kTimerVisits)
                continue;
            timerCount = 0;
            const int32_t result = menu->command(jxcMenu::kTimer, c, 0, 0);
            if (!stillHolds(id, menu))
                break;
            if (result == kTimerResultHide) {
                commandDialog(id, DIALOG_DEACTIVATE);
                break;
            }
            if (result == kTimerResultClose) {
                commandDialog(id, DIALOG_CLOSE);
                break;
            }
        }
    }

    // Starts each pass at no dialog; processDialog reports the one it finds under the pointer.
    reportDialogUnderPointer(0);
    // Print Screen pictures the menus and a running game (not a paused one: its menu's frame
    // would be pictured half drawn).
    if ((GAME_STATE == GAME_FRONTEND || GAME_STATE == GAME_RUNNING) && theJx.keyboard &&
        theJx.keyboard->isKeyDown(kScanPrintScreen))
        screenshotCount = 1;

    bool panelTook = false;
    if (GAME_STATE == GAME_RUNNING) {
        // Leaving here skips the dialogs altogether, so they are not drawn either, and delayed
        // activations wait for a later pass.
        if (isTrackingCamRunning() || isCameraScripted() || gameClock.getTime() < kFirstInputTime)
            return;
        // The panel is asked before the dialogs. When it takes the click, processDialog still
        // draws each dialog but routes nothing to it.
        panelTook = theJx.panel && theJx.panel->click(oxCVector2d(pointer.x, pointer.z), 1);
    }

    // Read once for the whole walk, so a modal dialog opened during it does not shut out the
    // dialogs visited later in the same pass.
    const bool modalLive = isModalLive();
    bool handled = false;
    // Nothing stands above the top position; a dialog raised or opened during the pass goes
    // above the position being visited, as it would from the highest one.
    for (int16_t z = std::min(kHighestZ, topZ()); z >= 1; --z) {
        for (int id = 0; id < kDialogs; ++id) {
            if (!menus[id] || !(active[id] & 1) || zOrder[id] != z)
                continue;
            // A false answer, from kStopRouting, ends the search at this position only. Lower
            // positions are still visited, because drawing happens in the same call.
            if (!processDialog(id, z, pointer, released, held, handled, modalLive, panelTook))
                break;
        }
    }

    for (int id = 0; id < kDialogs; ++id)
        if (menus[id] && menus[id]->activatePending) {
            jxcMenu* menu = menus[id];
            commandDialog(id, DIALOG_ACTIVATE);
            menu->activatePending = false;
        }
    // Covers a button let go outside every dialog, where no dialog's own branch would end the
    // capture.
    if (dialogUnderPointer == 0 && held == 0)
        endCapture();
}

void objectDialog::reportDialogUnderPointer(int32_t id) {
    dialogUnderPointer = id;
    if (gamePointer)
        gamePointer->setDialogUnderPointer(id);
}

// Draws one dialog and then passes the input through a series of tests, each of which may end its
// turn. Setting handled tells the dialogs below that the input is used; they are still drawn. The
// result is true except when dispatch answers false.
bool objectDialog::processDialog(int32_t id, int16_t z, const objpos& pointer, int32_t released,
                                 int32_t held, bool& handled, bool modalLive, bool panelTook) {
    jxcMenu* menu = menus[id];
    const bool leftHeld = (held & 1) != 0;

    // Done before drawing, so the dragged menu is drawn where this pass has moved it.
    if (!capturedComponant && draggedMenu) {
        if (!leftHeld) {
            trace("End drag...");
            draggedMenu = nullptr;
        } else {
            if (draggedMenu == menu) {
                reportDialogUnderPointer(id);
                updateDrag(menu, pointer);
                if (!stillHolds(id, menu))
                    return true;
            }
            // Set for every dialog visited during a drag, so that the pointer passing over other
            // dialogs does not operate them.
            handled = true;
        }
    }

    menu->beginFrame();
    if (!stillHolds(id, menu))
        return true;
    menu->afterBeginFrame();
    if (!stillHolds(id, menu))
        return true;
    // Each position gets its own span of four layers, so a dialog at position 3 draws at 12, above
    // one at position 2 drawing at 8.
    menu->draw(z * 4);
    if (!stillHolds(id, menu))
        return true;

    if (GAME_STATE == GAME_RUNNING && gamePointer && gamePointer->isRubberBanding())
        return true;
    if (panelTook)
        return true;
    // While dialog 14 or 15 is open, the other dialogs are drawn but get no input.
    if ((menus[14] && id != 14) || (menus[15] && id != 15))
        return true;
    if (modalLive && !modal[id])
        return true;

    // Asked before the test of handled, so a dialog beneath the one that used the input still gets
    // this call.
    if (menu->titleBarInput(held, released, pointer))
        handled = true;
    if (!stillHolds(id, menu))
        return true;
    if (leftHeld && (!draggedMenu || draggedMenu == menu) && menu->titleHit(pointer)) {
        commandDialog(id, DIALOG_RAISE);
        startDrag(menu, pointer, id);
        handled = true;
        return true;
    }
    if (handled)
        return true;

    // A frame that has not started playing counts as animating.
    const bool frameAnimating = (menu->frameAnimated && !menu->animating) ||
                                (menu->animating && !menu->isFrameAnimationDone());
    // When skipFrameAnimation() answers true, the press is spent on that and does not reach the
    // componants.
    if (frameAnimating && held != 0 && menu->skipFrameAnimation())
        return true;

    if (!menu->hitTest(pointer)) {
        pressElsewhere(id, held);
        return true;
    }
    reportDialogUnderPointer(id);

    // A click in progress owns the pointer. The componant looks pressed only while the pointer is
    // on it, and letting go elsewhere ends the capture without a command.
    if (capturedComponant) {
        jxComponant* c = capturedComponant;
        // A componant of another dialog is outside wherever the pointer is over this one.
        const bool inside = capturedMenu == menu && c->hitTest(pointer);
        handled = true;
        if (!inside) {
            if (capturedShownPressed) {
                c->release(0);
                capturedShownPressed = false;
            }
            if (held == 0)
                endCapture();
            return true;
        }
        if (!capturedShownPressed) {
            c->press(0);
            capturedShownPressed = true;
        }
        // With the left button captured (1), letting go of the right one (2) gives 0 and the click
        // goes on waiting.
        if (!(capturedButtons & released))
            return true;
        capturedButtons = 0;
        c->release(0);
        commandDialog(id, DIALOG_RAISE);
        return dispatch(id, pointer, released, held);
    }

    // A minimised dialog responds through its title bar only, which was served above.
    if (menu->isMinimised())
        return true;

    jxComponant* found = nullptr;
    // The lowest index wins where componants overlap. Nothing is found while the frame animates,
    // yet the dialog still counts as having handled the input.
    if (!frameAnimating)
        for (int i = 0; i < jxcMenu::kMaxComponants && !found; ++i) {
            jxComponant* c = menu->componants.get(i);
            if (c && c->shown && c->hitTest(pointer))
                found = c;
        }
    handled = true;
    if (!found) {
        resetToolTip();
        pressElsewhere(id, held);
        return true;
    }
    keepToolTipRunning();
    if (found->toolTip && toolTipDue())
        drawToolTip(found->toolTip, true, int32_t(found->layout->position.x),
                    int32_t(found->layout->position.z) - 10, -1);
    // A disabled componant counts as empty space: the tool-tip time starts over and a press
    // finishes any text being typed.
    if (found->state & jxComponant::kDisabled) {
        resetToolTip();
        pressElsewhere(id, held);
        return true;
    }
    found->drawHover(z * 4);
    if (!stillHolds(id, menu))
        return true;
    // Only the two lowest buttons start a capture. The dispatch below then sends kPress in this
    // same pass, and kRelease follows from the capture branch when the button goes up.
    if (held & 3) {
        capturedComponant = found;
        capturedMenu = menu;
        capturedButtons = held;
        capturedShownPressed = true;
        found->press(0);
    }
    if (held == 0 || !capturedComponant)
        return true;
    return dispatch(id, pointer, released, held);
}

// Sends the click to the captured componant, so a capture must be set on entry, and carries out
// the menu's answer. Returns false only for kStopRouting, which leaves the capture as the command
// left it.
bool objectDialog::dispatch(int32_t id, const objpos& pointer, int32_t released, int32_t held) {
    jxcMenu* menu = menus[id];
    jxComponant* c = capturedComponant;

    // Every text field of every active dialog loses its focus first, so at most the field being
    // clicked can have it afterwards.
    for (int other = 0; other < kDialogs; ++other) {
        if (!menus[other] || !(active[other] & 1))
            continue;
        for (int i = 0; i < jxcMenu::kMaxComponants; ++i)
            if (jxcEditableText* field = asTextField(menus[other]->componants.get(i)))
                field->unfocus();
    }

    // Left going down gives held 1, so kPress with 1. Left going up gives held 0 and released 1,
    // so kRelease with 1.
    const int32_t buttons = held != 0 ? held : released;
    const int32_t message = held != 0 ? jxcMenu::kPress : jxcMenu::kRelease;
    int32_t result = jxcMenu::kNothing;
    // A text field gets no menu command, only this call, with kPointer when the left button is
    // among those pressed.
    if (isTextField(c)) {
        c->lostFocus((buttons & 1) ? jxComponant::kPointer : jxComponant::kKeyboard, 0);
    } else if (c->layout && c->layout->componantId == kAnywhereId) {
        // This id skips the hit test, so its command is sent wherever the pointer is, with 2
        // instead of 0 to tell the two cases apart.
        result = menu->command(message, c, 2, buttons);
    } else if (c->hitTest(pointer)) {
        result = menu->command(message, c, 0, buttons);
    }
    if (!stillHolds(id, menu))
        return true;
    if (result == jxcMenu::kStopRouting)
        return false;
    // Tested again because the command may have ended the capture, for instance by deactivating a
    // dialog.
    if (message == jxcMenu::kRelease && capturedComponant) {
        capturedComponant->release(0);
        endCapture();
    }
    if (result == jxcMenu::kHide) {
        commandDialog(id, DIALOG_DEACTIVATE);
    } else if (result == jxcMenu::kClose) {
        commandDialog(id, DIALOG_CLOSE);
        // Closing does not drop the capture, and after a press it would still point at a componant
        // of the menu just closed.
        endCapture();
    } else {
        pressElsewhere(id, held);
    }
    return true;
}

// Tells the rest of the dialog that a left press landed somewhere else: a focused text field is
// finished and loses its focus, and other componants get clickedElsewhere(). The captured
// componant is left out, since the press was its own.
void objectDialog::pressElsewhere(int32_t id, int32_t held) {
    if (!(held & 1))
        return;
    jxcMenu* menu = menus[id];
    for (int i = 0; i < jxcMenu::kMaxComponants && stillHolds(id, menu); ++i) {
        jxComponant* c = menu->componants.get(i);
        if (!c || c == capturedComponant)
            continue;
        jxcEditableText* field = asTextField(c);
        if (!field) {
            c->clickedElsewhere();
            continue;
        }
        if (!field->isFocused())
            continue;
        // The character is 0 here, while typeChar passes the Enter key, so a menu can tell
        // clicking away from Enter.
        menu->command(jxcMenu::kTextFinished, field, 0, 0);
        // The command may have removed the field or closed the dialog.
        if (stillHolds(id, menu) && menu->componants.get(i) == field)
            field->unfocus();
    }
}
