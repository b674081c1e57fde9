// The game root and its tick: what one idle pass of the message loop does in each game state,
// and the requests the interface leaves for the end of the tick.
#include "shell/jx.h"

#include "ai/aimanagers.h"
#include "audio/ambientscape.h"
#include "audio/music.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "gui/camplayer.h"
#include "gui/gameoptions.h"
#include "gui/objectdialog.h"
#include "ingame/ingameoptions.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/userinterface.h"
#include "mission/eventaction.h"
#include "netsystem.h"
#include "oxanimator.h"
#include "oximage.h"
#include "oxmovie.h"
#include "oxrendercontext.h"
#include "players/battlestats.h"
#include "players/gameplayers.h"
#include "players/hiscores.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/levellist.h"
#include "shell/loadrequest.h"
#include "shell/recordedgame.h"
#include "shell/savegame.h"
#include "shell/syncwait.h"
#include "winevent.h"
#include "world/objecthandler.h"
#include "world/worldsync.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "oxlockstep.h"

int32_t GAME_STATE = GAME_TO_FRONTEND;
int32_t gameType = 1;
oxCRandom gameRandom;
oxCRandom effectRandom;
bool modalScreenDrawing = false;
int32_t maxTechLevel = 7;
winHandle mainWindow = nullptr;
bool attributeOverlaySwitch = false;

bool gameInProgress = false;
bool firstFramePending = false;
int32_t pendingFrontEndDialog = 0;
int32_t pendingCommand = 0;
int32_t leaveRequest = 0;
uint8_t ceaseFire = 0;
bool restartRequest = false;
bool resumeRequest = false;
bool quickSaveRequest = false;
int32_t screenshotCount = 0;
int32_t screenshotNumber = 0;
int64_t playStartTime = 0;
bool replaySwitch = false;
bool menuPauseActive = false;
bool pauseRequest = false;
bool networkGame = false;
bool aiEnabled = false;
uint8_t aiOnSwitch = 0;
int32_t inputRecordingMode = 0;
bool pingRequested = false;
int64_t frameTimes[4] = {};
int32_t localIncomePerMinute = 0;
int32_t localSpendingPerMinute = 0;
tiCCountdownTimer endCountdown;
int32_t campaignLevel = 0;
int32_t campaignLevelReached = 0;
int32_t campaignLevelIndex = -1;
int32_t campaignDifficulty = 0;
int32_t levelTerrainType = 0;

eventaction* eventHost = nullptr;

cJx theJx;

namespace {

// The game's result (0 none, 1 won, 2 lost), read by the win/lose logic, the statistics screens
// and the result remarks.
int32_t resultShown = 0;
// A running frame's simulation is done and its end-of-frame synchronisation still waits for
// the other machines: until it succeeds the ticks only draw.
bool frameSyncPending = false;
// The pointer buttons the dialogs saw held in the last frame.
int32_t pointerButtonsLastFrame = 0;
// The running frames' waits at the barrier (finishFrameSync).
frameSyncWaits syncWaits;

// Leaves a network game whose session failed: the close message then quits the program, since
// the state is no longer GAME_RUNNING.
void leaveFailedNetworkGame() {
    GAME_STATE = GAME_TO_FRONTEND;
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
}

bool networkFailed() {
    if (!isNetworkGame() || !networkSystem().dplayFail())
        return false;
    leaveFailedNetworkGame();
    return true;
}

// The end of a running frame's synchronisation, then the start of the next one's. False while
// the other machines have not answered, or when the game was left.
bool finishFrameSync() {
    if (!isNetworkGame()) {
        frameSyncPending = false;
        return true;
    }
    netCSystem& net = networkSystem();
    if (networkFailed())
        return false;
    const auto waitStarted = std::chrono::steady_clock::now();
    if (!net.endSync()) {
        networkFailed();
        return false;
    }
    syncWaits.lastUs = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - waitStarted)
                           .count();
    syncWaits.totalUs += syncWaits.lastUs;
    ++syncWaits.frames;
    frameSyncPending = false;
    net.beginSync();
    return !networkFailed();
}

// The first running frame after a start: the computer players' AI, the event system, and the
// machines synchronised before the clock starts. False when the game was left.
bool runFirstFrame(cJx& root) {
    root.orders.resetSequence();
    root.orders.setSendingDisabled(false);
    syncWaits = {};

    const uint8_t sfxWas = sfxPlayEnabled;
    sfxPlayEnabled = 0;
    cJxGamePlayers::placeHeroes();
    sfxPlayEnabled = sfxWas;

    if (root.settings)
        root.settings->applyVideoOptions(root.settings->getCurrentDisplay(), true);
    delete eventHost;
    eventHost = new eventaction();

    const int32_t count = cJxGamePlayers::getNumPlayers();
    for (int32_t i = 0; i < count; ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (p && p->isComputer() && !p->getResourceManager())
            p->setResourceManager(new aiResourceManager(p));
    }
    for (int32_t i = 0; i < count; ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (p && p->isComputer() && p->getResourceManager())
            p->getResourceManager()->resetTable();
    }

    for (bool synchronised = false; !synchronised;) {
        synchronised = true;
        if (isNetworkGame()) {
            if (networkFailed())
                return false;
            synchronised = networkSystem().updateSync();
        }
        const int32_t before = root.orders.nextSequence();
        int32_t sequence = before;
        if (replaySwitch) {
            short counter = short(sequence);
            networkSystem().load(counter);
            sequence = counter;
        }
        root.orders.setSequence(sequence);
        if (sequence != before)
            root.orders.setSendingDisabled(true);
    }

    gameClock.init();
    oxCAnimator::setTime(0.0f, true);
    firstFramePending = false;
    return true;
}

// Every other running frame. False when the tick ends here (waiting for the other machines, or
// the game was left).
// The pointer hides while the level's intro flies and comes back as the plain pointer after it.
void showIntroCursor() {
    if (!gamePointer)
        return;
    if (isTrackingCamRunning()) {
        if (cMousep::cursorMode != cMousep::kHidden)
            gamePointer->setCursorForAction(cMousep::kHidden);
    } else if (cMousep::cursorMode == cMousep::kHidden) {
        cMousep::destCode = 0;
        gamePointer->setCursorForAction(cMousep::kPlainPointer);
    }
}

bool runFrame(cJx& root) {
    if (frameSyncPending) {
        // The frame's simulation ran; until the other machines answer, the scene is only drawn.
        fence::clear();
        theGateway.beginFrame();
        theGateway.renderFrame();
        theGateway.endFrame();
        return finishFrameSync();
    }
    fence::clear();
    routePointerToDialogs();
    theGateway.beginFrame();
    theGateway.renderFrame();
    checkGameSync();
    if (GAME_STATE != GAME_END_STATS)
        cBattleStats::updateIntensity();
    ++aiFrameCompanion;
    showIntroCursor();
    root.update();
    gameClock.update(false);
    if (isTrackingCamDone() && tiCCountdownTimerEA::getTimeBase() == 0) {
        tiCCountdownTimerEA::setTimeBase(gameClock.getTime());
        if (root.keyboard) {
            root.keyboard->clearState();
            root.keyboard->flushInput(false);
        }
        playStartTime = gameClock.getTime();
    }
    theGateway.endFrame();
    frameSyncPending = isNetworkGame();
    return finishFrameSync();
}

void runFrozenFrame() {
    fence::clear();
    if (the3dEngine && the3dEngine->levelLoaded)
        the3dEngine->updateFrame();
    routePointerToDialogs();
    theGateway.beginFrame();
    if (GAME_STATE != GAME_PAUSED || menuPauseActive)
        theGateway.renderFrame();
    theJx.update();
    theGateway.endFrame();
}

void stopIntroCamera() {
    if (the3dEngine && the3dEngine->movie)
        the3dEngine->movie->setMode(oxANIMATOR_FINISHED);
}

void takePendingCommand(cJx& root) {
    switch (pendingCommand) {
    case 0:
        break;
    case COMMAND_LEAVE_TO_MENU:
    case DIALOG_END_STATS:
        theObjectDialog.commandDialog(DIALOG_MINIMAP, DIALOG_DEACTIVATE);
        theObjectDialog.commandDialog(DIALOG_PANEL_A, DIALOG_DEACTIVATE);
        theObjectDialog.commandDialog(DIALOG_PANEL_B, DIALOG_DEACTIVATE);
        if (root.panel)
            root.panel->hideItem(0);
        // A campaign mission's statistics lead on to the next mission or the main menu; without
        // them the game leaves for the main menu at once.
        if (!theObjectDialog.openDialog(pendingCommand, 0, 21, false) &&
            pendingCommand == COMMAND_LEAVE_TO_MENU)
            leaveRequest = 1;
        break;
    case DIALOG_IN_GAME_MENU: {
        // The in-game menu is a single-player dialog: a network game never pauses for it (the
        // other machines would wait for a pause nothing ends).
        if (isNetworkGame())
            break;
        pauseGameForMenu();
        const bool introWasPlaying = isTrackingCamRunning();
        if (introWasPlaying)
            stopIntroCamera();
        // A menu that cannot be opened must not leave the game paused with nothing to end it.
        if (introWasPlaying || isCameraScripted() ||
            !theObjectDialog.openDialog(DIALOG_IN_GAME_MENU, 0, 21, false))
            resumeGameFromMenu();
        break;
    }
    case LEAVE_KEEP_SESSION:
        // Escape in a network game's front-end state: the session was left already.
        leaveRequest = LEAVE_KEEP_SESSION;
        break;
    default:
        pauseGameForMenu();
        if (!theObjectDialog.openDialog(pendingCommand, 0, 21, false))
            resumeGameFromMenu();
        break;
    }
    pendingCommand = 0;
}

void skipIntro(cJx& root) {
    if (GAME_STATE != GAME_RUNNING || !isTrackingCamRunning() || !root.keyboard)
        return;
    if (!root.keyboard->isSpaceDown() && !root.keyboard->isEscapeDown())
        return;
    oxCMovie::setCallback(nullptr);
    stopIntroCamera();
    theSoundSystem.stopAll();
    theAmbientScape.stop();
    root.keyboard->clearState();
    root.keyboard->flushInput(false);
    playStartTime = gameClock.getTime();
}

void flushKeyboard(cJx& root) {
    if (!root.keyboard)
        return;
    root.keyboard->clearState();
    root.keyboard->flushInput(false);
}

// The load-game screen asked for a saved game: it replaces the running game (or the menus) and
// runs on from its saved frame. A save that does not load leaves the front end up, its reason
// shown.
void resumeSavedGame(cJx& root) {
    const std::string name = pendingLoadName();
    flushKeyboard(root);
    const bool loaded = loadGame(name.c_str());
    if (!loaded && !gameInProgress)
        return;
    if (loaded)
        recordedGame::afterLoad(name.c_str());
    if (renderContext)
        renderContext->setAntialiasing(true);
    flushKeyboard(root);
    gameInProgress = true;
    resumeGameFromMenu();
}

void takeRequests(cJx& root) {
    // The quick save comes first: a leave asked in the same tick leaves the game it saved.
    if (quickSaveRequest) {
        quickSaveRequest = false;
        quickSave();
    }
    if (leaveRequest == 0 && !restartRequest && !resumeRequest)
        return;
    streamOutput::stop();
    if (gamePointer)
        gamePointer->clearClickCapture();
    if (resumeRequest) {
        leaveRequest = 0;
        restartRequest = false;
        resumeRequest = false;
        resumeSavedGame(root);
        return;
    }
    const bool goOn = restartRequest || leaveRequest == LEAVE_NEXT_LEVEL;
    if (gameInProgress) {
        root.endGame();
        if (!goOn)
            root.loadFrontEnd();
    }
    if (restartRequest) {
        cJxGamePlayers::startLevel(campaignLevelIndex);
        gameInProgress = true;
        GAME_STATE = GAME_RUNNING;
    } else if (leaveRequest == LEAVE_NEXT_LEVEL) {
        cJxGamePlayers::startLevel(campaignLevelIndex);
    }
    leaveRequest = 0;
    restartRequest = false;
    resumeRequest = false;
}

} // namespace

void takePendingScreenshot() {
    if (screenshotCount <= 0 || !renderContext)
        return;
    renderContext->finish();
    char name[32];
    std::snprintf(name, sizeof name, "c:\\Jx_%03d.tga", int(screenshotNumber % 1000));
    if (oxCImage* image = renderContext->createImage(oxCName("screenshot"))) {
        image->setSize(renderContext->getScreenWidth(), renderContext->getScreenHeight());
        image->grabScreen(0, 0);
        image->save(name);
        renderContext->destroyImage(image);
    }
    ++screenshotNumber;
    --screenshotCount;
}

cJx::cJx() = default;

cJx::~cJx() {
    delete eventHost;
    eventHost = nullptr;
    deleteParts();
    clearLevelList();
}

void cJx::createParts() {
    if (!keyboard)
        keyboard = new keysRelease();
    if (!gamePointer)
        gamePointer = new cMouse3d();
    if (!profile)
        profile = new camPlayer();
    if (!panel)
        panel = new userInterface();
}

void cJx::deleteParts() {
    delete panel;
    panel = nullptr;
    delete profile;
    profile = nullptr;
    delete gamePointer;
    gamePointer = nullptr;
    delete keyboard;
    keyboard = nullptr;
}

void cJx::resetTick() {
    frameSyncPending = false;
    pointerButtonsLastFrame = 0;
}

frameSyncWaits frameSyncWaitTimes() {
    return syncWaits;
}

void routePointerToDialogs() {
    // The pointer on the 640x480 base as the last frame's input step left it; only the left and
    // right buttons reach the dialogs.
    const int32_t held = int32_t(cMousep::getButtons() & 3u);
    const int32_t released = pointerButtonsLastFrame & ~held;
    pointerButtonsLastFrame = held;
    theObjectDialog.processInput(objpos(float(cMousep::getX()), 0.0f, float(cMousep::getY())),
                                 released, held);
}

void cJx::setResultShown(int32_t shown) {
    resultShown = shown;
}

int32_t cJx::isResultShown() {
    return resultShown;
}

gameOptions* cJx::getSettings() {
    return theJx.settings;
}

netCSystem& networkSystem() {
    static netCSystem system;
    return system;
}

bool isNetworkGame() {
    return networkGame;
}

bool isTrackingCamRunning() {
    if (!the3dEngine || !the3dEngine->movie)
        return false;
    const oxAnimatorMode mode = the3dEngine->movie->getMode();
    return mode != oxANIMATOR_OFF && mode != oxANIMATOR_ORIGIN && mode != oxANIMATOR_FINISHED;
}

bool isTrackingCamDone() {
    return !the3dEngine || !the3dEngine->movie ||
           the3dEngine->movie->getMode() == oxANIMATOR_FINISHED;
}

void onCloseMessage() {
    if (GAME_STATE != GAME_RUNNING) {
        winPostQuit(0);
        return;
    }
    if (isNetworkGame()) {
        resignAndLeave();
        return;
    }
    pendingCommand = DIALOG_IN_GAME_MENU;
}

void resignAndLeave() {
    const player* local = getLocalPlayer();
    theJx.orders.sendResign(local ? local->getColourIndex() : 0, 1);
}

void cJx::tick() {
    switch (GAME_STATE) {
    case GAME_TO_FRONTEND:
        if (pendingFrontEndDialog != 0) {
            if (gameInProgress) {
                pendingCommand = 0;
                leaveRequest = LEAVE_KEEP_SESSION;
            } else {
                GAME_STATE = GAME_FRONTEND;
                resetSfxChannels();
                const int32_t dialog = pendingFrontEndDialog;
                // Consumed: left set, the next game would count as ending all along (and its
                // destroyed objects would play no death effects).
                pendingFrontEndDialog = 0;
                theObjectDialog.openDialog(dialog, 0, 21, false);
            }
        }
        break;
    case GAME_FRONTEND:
        update();
        break;
    case GAME_PAUSED:
    case GAME_END_STATS:
        runFrozenFrame();
        break;
    case GAME_START:
        GAME_STATE = GAME_RUNNING;
        gameInProgress = true;
        [[fallthrough]];
    case GAME_RUNNING:
        if (firstFramePending ? !runFirstFrame(*this) : !runFrame(*this))
            return;
        orders.processFrame();
        break;
    default:
        break;
    }

    if (keyboard) {
        keyboard->poll();
        keyboard->forgetLastChar();
    }
    takePendingCommand(*this);
    skipIntro(*this);
    takeRequests(*this);
    takePendingScreenshot();
}
