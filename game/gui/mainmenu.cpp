// The main menu: its layout records, its widgets and the command handler that leads to every
// other front-end screen.
#include "gui/mainmenu.h"

#include "gui/frontendscreens.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "ingame/ingamemessage.h"
#include "ingame/keys.h"
#include "netsystem.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/version.h"
#include "sysdebug.h"
#include "winevent.h"

#include "oxlockstep.h"

namespace {

// The screens the buttons lead to.
enum : int32_t {
    kConnectionChoice = 5,
    kLoadGame = 27,
    kLevelSelection = 18,
    kHighScores = 29,
    kProfileList = 30,
    kOptions = 39,
    kSetUpLobby = 45,
};
// Open flags: activate, raise and draw at once; activate and raise.
using frontEnd::kLeftButton;
using frontEnd::kOpenDrawn;
using frontEnd::kRightButton;
constexpr int32_t kOpenRaised = 0x5;
// Game kinds.
constexpr int32_t kSkirmish = 0;
constexpr int32_t kCampaign = 1;
constexpr int32_t kNetworkGame = 2;

// Texts.
constexpr JXSTRING_TYPE kTitleText = 270;
constexpr JXSTRING_TYPE kQuitQuestion = 303;
constexpr JXSTRING_TYPE kYes = 58;
constexpr JXSTRING_TYPE kNo = 59;

// The closing pictures: picture, time shown and fade (ms).
struct splash {
    int32_t picture, durationMs, fadeMs;
};
constexpr splash kClosingPictures[] = {{5, 15000, 250}, {6, 30000, 250}};

using frontEnd::record;

// The screen-title record the front-end screens share, and the main menu's own records: the
// buttons from the top, 44 units apart, with their captions, and the version text.
const dInfo screenTitleLayout = frontEnd::titleRecord(mainMenu::kTitle);
struct buttonRecord {
    dInfo layout;
    JXSTRING_TYPE caption;
};
const buttonRecord buttonRecords[] = {
    {record(256, 100, 128, 24, mainMenu::kCampaignButton), 265},
    {record(256, 144, 128, 24, mainMenu::kNetworkButton), 266},
    {record(256, 188, 128, 24, mainMenu::kSkirmishButton), 292},
    {record(256, 232, 128, 24, mainMenu::kProfilesButton), 576},
    {record(256, 276, 128, 24, mainMenu::kHighScoresButton), 309},
    {record(256, 320, 128, 24, mainMenu::kOptionsButton), 268},
    {record(256, 364, 128, 24, mainMenu::kQuitButton), 264},
    // Beside the campaign, whose saves it loads: the column has no free place.
    {record(392, 100, 96, 24, mainMenu::kLoadGameButton), 735},
};
const dInfo versionLayout = record(40, 460, 0, 0, mainMenu::kVersion);

void drainKeyboard() {
    if (theJx.keyboard)
        theJx.keyboard->flushInput(false);
}

// The whole screen, from the dialog manager's factory.
jxcMenu* makeMainMenu(int32_t) {
    return new mainMenu(dInfo(0, 0, 640, 480, 4, 0, 0));
}

[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(mainMenu::kDialogId, makeMainMenu);

} // namespace

mainMenu::mainMenu(const dInfo& layout) : jxcMenu(layout) {
    // The content shows once the frame has slid open.
    frontEnd::setUpBackdrop(*this);
    add(new jxcTextBloo(screenTitleLayout, getString(kTitleText), frontEnd::gold(FONT16), 0,
                        jxcText::kCentredX, false));
    for (const buttonRecord& b : buttonRecords)
        add(new jxcPlasmaButton(b.layout, getString(b.caption), labelStyleGold, labelStyleYellow));
    add(new jxcTextBloo(versionLayout, kVersionText, frontEnd::gold(FONT12), 0, jxcText::kNone,
                        false));
}

mainMenu::~mainMenu() = default;

void mainMenu::draw(int32_t layer) {
    jxcMenu::draw(layer);
}

int32_t mainMenu::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    if (buttons & kLeftButton)
        sys::debugOutput("LEFT\n");
    if (buttons & kRightButton)
        sys::debugOutput("RIGHT\n");
    replaySwitch = false;
    const bool left = (buttons & kLeftButton) != 0;
    if (message == kPress && left && componant)
        componant->gainedFocus(kPointer, key);
    // Only releases act; presses, typed keys and timers change nothing.
    if (message != kRelease)
        return kNothing;
    if (!left || !componant)
        return SecondaryCommandProc(kRelease, componant, key, buttons);

    switch (uint16_t(componant->layout->componantId)) {
    case kCampaignButton:
        gameType = kCampaign;
        return leave(componant, kLevelSelection, kOpenDrawn);
    case kNetworkButton:
        if (!theJx.startLobbyGame()) {
            componant->lostFocus(kPointer, 0);
            return kNothing;
        }
        gameType = kNetworkGame;
        // A game started from a lobby program goes straight to the set-up lobby, and back from
        // there to this menu.
        if (netCSystem::isLobbyLaunch()) {
            returnDialogId = kDialogId;
            return leave(componant, kSetUpLobby, kOpenDrawn);
        }
        return leave(componant, kConnectionChoice, kOpenDrawn);
    case kSkirmishButton:
        levelTerrainType = 0;
        componant->lostFocus(kPointer, 0);
        gameType = kSkirmish;
        returnDialogId = kDialogId;
        return leave(nullptr, kSetUpLobby, kOpenDrawn);
    case kProfilesButton:
        return leave(componant, kProfileList, kOpenDrawn);
    case kLoadGameButton:
        leave(componant, kLoadGame, kOpenDrawn);
        gameType = kCampaign;
        return kClose;
    case kHighScoresButton:
        componant->lostFocus(kPointer, 0);
        return leave(nullptr, kHighScores, kOpenRaised);
    case kOptionsButton:
        componant->lostFocus(kPointer, 0);
        return leave(nullptr, kOptions, kOpenRaised);
    case kQuitButton:
        return quit(componant);
    default:
        return SecondaryCommandProc(kRelease, componant, key, buttons);
    }
}

int32_t mainMenu::leave(jxComponant* button, int32_t next, int32_t flags) {
    jxcMenu* const self = this;
    theObjectDialog.closeAnimated(kDialogId);
    theObjectDialog.openDialog(next, 0, flags, false);
    // A tick of the animation may have closed the menu, and its widgets with it.
    if (button && theObjectDialog.menus[kDialogId] == self)
        button->lostFocus(kPointer, 0);
    return kClose;
}

int32_t mainMenu::quit(jxComponant* button) {
    button->lostFocus(kPointer, 0);
    theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
    const int32_t answer = ingameMessage::ask("Jx", getString(kQuitQuestion), getString(kYes),
                                              getString(kNo), nullptr);
    if (answer != 0) {
        theObjectDialog.commandDialog(kDialogId, DIALOG_ACTIVATE);
        return kNothing;
    }
    drainKeyboard();
    for (const splash& s : kClosingPictures)
        showSplashScreen(s.picture, s.durationMs, s.fadeMs);
    drainKeyboard();
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
    return kClose;
}
