// The in-game menu (see ingamemenu.h).
#include "ingame/ingamemenu.h"

#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "ingame/ingameoptions.h"
#include "ingame/keys.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "winevent.h"

#include "oxlockstep.h"

namespace {

// Pauses the game, offers four buttons and decides how the pause ends. Resume and Escape let the
// game run on, while Options closes this menu with the game still paused. Restart and Quit first
// ask through ingameMessage, with this menu deactivated so that it does not compete with the
// question. A confirmed choice is only noted, in restartRequest or in the game state and pending
// dialog, and is not carried out inside command.
constexpr JXSTRING_TYPE kTitleText = 227;
constexpr JXSTRING_TYPE kOptionsText = 268;
constexpr JXSTRING_TYPE kQuitText = 586;
constexpr JXSTRING_TYPE kRestartText = 587;
constexpr JXSTRING_TYPE kResumeText = 588;
constexpr JXSTRING_TYPE kRestartQuestion = 340;
constexpr JXSTRING_TYPE kQuitQuestion = 526;
constexpr JXSTRING_TYPE kToMenuQuestion = 527;
constexpr JXSTRING_TYPE kToDesktopQuestion = 528;
constexpr JXSTRING_TYPE kToDesktopText = 301;
constexpr JXSTRING_TYPE kToMenuText = 300;
constexpr JXSTRING_TYPE kYesText = 58;
constexpr JXSTRING_TYPE kNoText = 59;

constexpr int32_t kOptionsDialog = 32;
constexpr int32_t kMainMenuScreen = 16;
constexpr int32_t kPanels[] = {DIALOG_MINIMAP, DIALOG_PANEL_A, DIALOG_PANEL_B};
// Raise now, activate once the current pass of input routing is over.
constexpr int32_t kOpenAfterInput = DIALOG_RAISE | DIALOG_ACTIVATE_AFTER_INPUT;
constexpr int32_t kTitleFont = 2;

// The buttons' column: centred on the menu's 320 width, 32 wider than the 96 of the original
// design.
constexpr float kButtonX = 160.0f - 96.0f * 0.5f - 16.0f;
// The column starts at 160 - 48 - 16 = 96 and ends at 96 + 128 = 224, so its centre stays at 160.
// The 16 in kButtonX is half of the 32 added here, and the two must change together.
constexpr float kButtonWidth = 96.0f + 32.0f;

jxcMenu* makeInGameMenu(int32_t) {
    return new inGameMenu(dInfo(160, 120, 320, 260, 4, 0, 0));
}

[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(inGameMenu::kDialogId, makeInGameMenu);

// Called on the two ways back into the game, Resume and Escape. The other ways out leave the
// panels as they are.
void activatePanels() {
    for (int32_t id : kPanels)
        theObjectDialog.commandDialog(id, DIALOG_ACTIVATE);
}

bool leftOver(int32_t buttons) {
    return (buttons & frontEnd::kLeftButton) != 0;
}

constexpr int32_t kAnswerB = ingameMessage::kAnswerB;
constexpr int32_t kAnswerC = ingameMessage::kAnswerC;

} // namespace

// Draws one frame with the 3D scene alone and no dialogs. It is used after a confirmed restart or
// quit.
void drawBareFrame() {
    fence::clear();
    if (!renderContext)
        return;
    renderContext->beginFrame();
    // Without an engine or a scene the drawing is skipped, but the frame is still ended, so
    // beginFrame keeps its matching endFrame.
    if (the3dEngine && the3dEngine->scene) {
        renderContext->selectWindow(the3dEngine->window3d);
        renderContext->selectViewport(the3dEngine->viewport3d);
        the3dEngine->scene->render(renderContext);
    }
    renderContext->endFrame();
}

// The pause is taken here and not by the opener, so each path in command that returns to the game
// has to call resumeGameFromMenu.
inGameMenu::inGameMenu(const dInfo& layout) : jxcMenu(layout) {
    pauseGameForMenu();
    buildDefaultFrame();
    const oxCColour textColour = profileTextColour();
    auto* title = new jxcTextTest(frontEnd::record(4, 16, 320, 28, kTitle), getString(kTitleText),
                                  frontEnd::white(kTitleFont), 0, jxcText::kCentred, false);
    title->setColour(textColour);
    // When add returns a negative number the menu has not taken the title, so it has to be deleted
    // here. The buttons below follow the same rule.
    if (add(title) < 0)
        delete title;
    const struct {
        float y;
        uint16_t id;
        JXSTRING_TYPE caption;
    } rows[] = {{77, kOptionsButton, kOptionsText},
                {120, kQuitButton, kQuitText},
                {163, kRestartButton, kRestartText},
                {212, kResumeButton, kResumeText}};
    for (const auto& row : rows) {
        auto* button =
            new jxcPlasmaButton(frontEnd::record(kButtonX, row.y, kButtonWidth, 24, row.id),
                                getString(row.caption), labelStyleGold, labelStyleYellow);
        button->setColour(textColour);
        if (add(button) < 0)
            delete button;
    }
}

inGameMenu::~inGameMenu() = default;

int32_t inGameMenu::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    // Counts messages of each kind, not just key presses, so any earlier message is enough for
    // Escape to work.
    ++commands;
    // The first command may be the very key that opened the menu: it does not close it again.
    if (message == kCharacter && commands > 1 && theJx.keyboard &&
        theJx.keyboard->isKeyDown(kScanEscape)) {
        resumeGameFromMenu();
        activatePanels();
        return kClose;
    }
    // The buttons act on a left release over a component with a layout; the layout is tested
    // because the id is read from it.
    if (message == kRelease && leftOver(buttons) && componant && componant->layout) {
        switch (uint16_t(componant->layout->componantId)) {
        case kResumeButton:
            resumeGameFromMenu();
            componant->lostFocus(kPointer, 0);
            activatePanels();
            return kClose;
        case kOptionsButton:
            componant->lostFocus(kPointer, 0);
            // The game stays paused: the options lead back to this menu.
            theObjectDialog.openDialog(kOptionsDialog, 0, kOpenAfterInput, false);
            return kClose;
        case kRestartButton: {
            componant->lostFocus(kPointer, 0);
            theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
            // The answers are passed as No, then Yes, and kAnswerB stands for the second. Any
            // other result counts as a refusal, so the menu is activated again and stays open.
            const int32_t answer =
                ingameMessage::ask(nullptr, getString(kRestartQuestion), getString(kNoText),
                                   getString(kYesText), nullptr);
            if (answer != kAnswerB) {
                theObjectDialog.commandDialog(kDialogId, DIALOG_ACTIVATE);
                return kNothing;
            }
            theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
            drawBareFrame();
            restartRequest = true;
            return kClose;
        }
        case kQuitButton:
            theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
            // On yes, askQuit has already closed this dialog and set the new state. On no, it has
            // changed nothing, and the menu only needs to be activated again.
            if (askQuit()) {
                drawBareFrame();
                return kClose;
            }
            theObjectDialog.commandDialog(kDialogId, DIALOG_ACTIVATE);
            return kNothing;
        default:
            break;
        }
    }
    if (message == kPress) {
        if (leftOver(buttons) && componant)
            componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

// Asks where to go and then whether the player is sure. Nothing is changed until both are
// answered, so a refusal at either question simply returns false.
bool inGameMenu::askQuit() {
    const int32_t where = ingameMessage::askWide(getString(kQuitQuestion), getString(kNoText),
                                                 getString(kToDesktopText), getString(kToMenuText));
    if (where != kAnswerB && where != kAnswerC)
        return false;
    // The answers were passed as No, desktop, main menu, so kAnswerB is the desktop and kAnswerC
    // the menu. In the next question kAnswerB means Yes.
    const bool toDesktop = where == kAnswerB;
    const int32_t sure =
        ingameMessage::ask(nullptr, getString(toDesktop ? kToDesktopQuestion : kToMenuQuestion),
                           getString(kNoText), getString(kYesText), nullptr);
    if (sure != kAnswerB)
        return false;
    theObjectDialog.commandDialog(kDialogId, DIALOG_CLOSE);
    // The shell opens a pending screen only from this state: left paused, the game would stay
    // frozen with no menu to end it.
    GAME_STATE = GAME_TO_FRONTEND;
    // Both ways out make the main menu pending. Leaving for the desktop posts the close message to
    // the main window on top of that.
    pendingFrontEndDialog = kMainMenuScreen;
    if (toDesktop)
        winPostMessage(mainWindow, kCloseMessage, 0, 0);
    return true;
}
