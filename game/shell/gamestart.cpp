// The start and end of a game, the front end's loading, the lobby start, the end of a mission
// and the computer players' names.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "audio/music.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "buildings/powerup.h"
#include "buildings/targetmarker.h"
#include "buildings/terrfeat.h"
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "catalogue/tuningvalues.h"
#include "gui/camplayer.h"
#include "gui/frontendscreens.h"
#include "gui/jxcmenu.h"
#include "gui/lobbysettings.h"
#include "gui/multmenu.h"
#include "gui/objectdialog.h"
#include "ingame/inputrecorder.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
#include "ingame/mouse3d.h"
#include "ingame/persistcursor.h"
#include "ingame/userinterface.h"
#include "mission/countdowndisplay.h"
#include "mission/eventaction.h"
#include "mission/gamelists.h"
#include "mission/objectives.h"
#include "neterror.h"
#include "netsession.h"
#include "netsystem.h"
#include "oxanimator.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "players/gameplayers.h"
#include "players/gameresults.h"
#include "players/heroes.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/recordedgame.h"
#include "shell/textstrings.h"
#include "winevent.h"
#include "world/comandob.h"
#include "world/dummypanel.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/playerobjects.h"
#include "world/worldsync.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "oxlockstep.h"

// Builds a game's state from the chosen level, takes it down again, and brings the menus back.
// startGame resets what an earlier game left, adds the players for a replayed, networked,
// single-player or skirmish game, and only then gives the computer players their AI and names.
// endGame releases the level's objects, players and fonts and asks for the main menu; loadFrontEnd
// loads the fonts and menu frames again. startLobbyGame has to succeed before startGame can treat
// the game as networked, because it sets networkGame. Much of the state is global, so whatever one
// game changes has to be reset here for the next.
int32_t cpuNameSlots[8] = {};
// Owned here: startGame replaces it and endGame deletes it and sets it to null, so a second delete
// does no harm.
dummyPanel* gamePanel = nullptr;

namespace {

// The input recording the shell was asked for: the recorder becomes the game clock's frame-time
// source and records or plays "c:\\input.rec".
void applyInputRecording() {
    // Mode 1 records and mode 2 plays back; any other value leaves the clock's recorder as it was.
    // Since gameClock.init() does not touch the recorder, startGame can call this after it.
    if (inputRecordingMode != 1 && inputRecordingMode != 2)
        return;
    gameClock.setRecorder(inputRecorder::clockSource());
    if (inputRecordingMode == 1)
        inputRecorder::startRecording(inputRecorder::kFileName);
    else
        inputRecorder::startPlayback(inputRecorder::kFileName);
}

// "Lumen (CPU)" stands at both 14 and 19, so the twenty entries hold nineteen different names.
// That is still enough for the eight slots to differ.
constexpr const char* kCpuNames[20] = {
    "Tamsin (CPU)", "Oswin (CPU)",  "Perrin (CPU)", "Ulla (CPU)",   "Brann (CPU)",
    "Corvin (CPU)", "Ilse (CPU)",   "Faro (CPU)",   "Mirela (CPU)", "Yu (CPU) ",
    "Talon (CPU)",  "Sorrel (CPU)", "Quill (CPU)",  "Brisa (CPU)",  "Lumen (CPU)",
    "Varga (CPU)",  "Nerys (CPU)",  "Oriel (CPU)",  "Petra (CPU)",  "Lumen (CPU)",
};
constexpr const char* kDefaultCpuName = "CPU";
constexpr const char* kLevelSong = "..\\sfx\\desert\\g02.dsf";

int32_t drawUpTo20(oxCRandom& generator) {
    // The cast drops the fraction, so 7.9 gives 7. The caller limits the index to 19 before it
    // reads the table.
    return int32_t(generator.get(20.0f));
}

// Compares the texts and not the indices, so that the name held at both 14 and 19 is given out
// once. Only the first slotsFilled entries are looked at, because the later ones may still hold
// the previous game's choice.
bool nameTaken(const char* name, int32_t slotsFilled) {
    for (int32_t i = 0; i < slotsFilled; ++i)
        if (std::strcmp(kCpuNames[cpuNameSlots[i]], name) == 0)
            return true;
    return false;
}

// The players of the game. False when a network game cannot start.
bool addPlayers(const levelData* level) {
    const int32_t credits = level ? level->startCredits : 0;
    // A replayed network game's players are the recorded ones, on this machine alone.
    if (recordedGame::addReplayedPlayers(credits))
        return true;
    if (isNetworkGame()) {
        netCSystem& net = networkSystem();
        const int32_t players = net.getNumPlayers();
        // The player count must match the level's maximum exactly: three players on a map for four
        // are refused.
        if (net.dplayFail() || !level || players != level->maxPlayers)
            return false;
        for (int32_t i = 0; i < players; ++i) {
            const netCPlayer* p = net.getPlayer(i);
            const int32_t colour = p ? p->getColour() : 0;
            // Kind 1 is a human and kind 2 a computer. A player the network system cannot find is
            // added as a computer with lobby colour 0, so the later players keep their positions.
            player* added = cJxGamePlayers::addPlayer(p && p->isHuman() ? 1 : 2, 0,
                                                      colourIndexOfLobbyColour(colour));
            if (added)
                added->setCredits(credits);
        }
        const netCPlayer* me = net.getMyPlayer();
        // Falls back to player 1 when the network system knows no player for this machine.
        cJxGamePlayers::setLocalPlayer(me ? int32_t(me->getNumber()) : 1);
        aiEnabled = true;
        return true;
    }
    // A game type other than 0, or a level for one player, gets one human and one computer player.
    // Their credits are not set here, and aiEnabled is switched off, unlike in the network and
    // skirmish cases.
    if (gameType != 0 || (level && level->maxPlayers == 1)) {
        cJxGamePlayers::addPlayer(1, 0, 0);
        cJxGamePlayers::addPlayer(2, 0, 1);
        cJxGamePlayers::setLocalPlayer(1);
        aiEnabled = false;
        return true;
    }
    // Starting at -1 makes the local player 0 when no slot is human. A human in slot 0 gives 1,
    // and with several human slots the last one counts.
    int32_t lastHuman = -1;
    for (int32_t slot = 0; slot < kSkirmishSlots; ++slot) {
        const int32_t kind = skirmishSlotKinds[slot];
        if (kind != 1 && kind != 2)
            continue;
        if (player* added = cJxGamePlayers::addPlayer(kind, 0, kind == 1 ? 0 : 1))
            added->setCredits(credits);
        if (kind == 1)
            lastHuman = slot;
    }
    cJxGamePlayers::setLocalPlayer(lastHuman + 1);
    aiEnabled = true;
    return true;
}

void giveComputerPlayersTheirAi() {
    // Bolt-ons 21 and 22 go to every computer player; 23 and the parameters are added only for
    // network-style games and game type 0.
    const bool skirmishManagers = playsAsNetworkGame() || gameType == 0;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (!p || !p->isComputer())
            continue;
        p->setNullBattalion(new nullBattalion(p));
        auto* boltOns = new aiBoltOnManagerManager();
        boltOns->addBoltOn(21, 0, 0);
        boltOns->addBoltOn(22, 0, 0);
        if (skirmishManagers) {
            // 23 is added before its parameters are set, as they are addressed by that same
            // number.
            boltOns->addBoltOn(23, 0, 0);
            boltOns->setParameter(23, 0, 1);
            boltOns->setParameter(23, 1, 1);
            boltOns->setParameter(21, 0, 1);
            boltOns->setParameter(21, 1, 1);
        }
        p->setBoltOns(boltOns);
    }
}

const levelData* currentLevel(const cJx& root) {
    // An index outside the list gives null, which callers must expect: a network game then refuses
    // to start, while other games go on with 0 starting credits.
    if (campaignLevelIndex < 0 || campaignLevelIndex >= root.levels.count)
        return nullptr;
    return root.levels[campaignLevelIndex];
}

} // namespace

void cJx::startGame() {
    const levelData* level = currentLevel(*this);
    // Tested before anything is reset, so a refused network start leaves the present state as it
    // is. addPlayers makes the same test again later.
    if (isNetworkGame() && (networkSystem().dplayFail() || !level ||
                            networkSystem().getNumPlayers() != level->maxPlayers))
        return;

    // Stops the clock's stopwatch and sets its time and frame count to 0; the clock's next step
    // starts the stopwatch again.
    gameClock.init();
    std::fill(std::begin(frameTimes), std::end(frameTimes), 0);
    applyInputRecording();
    oxCAnimator::setTime(0.0f, true);
    endCountdown.clear();
    gameOutcome = OUTCOME_OPEN;
    deleteGameObjectives();
    newGameObjectives();
    pendingCommand = 0;
    // A new game starts with no request to leave it, nor a menu waiting to end it.
    pendingFrontEndDialog = 0;
    leaveRequest = 0;
    ceaseFire = 0;
    aiOnSwitch = 0;
    guardMode = rallyMode = 0;
    setResultShown(0);
    resetObjectHandles();
    resetSyncReports();
    commandObj::resetGroups();
    // The game's pointer is the active one, over an empty selection.
    activePointer = gamePointer;
    commandObj::selectionList.count = 0;
    // Order numbers start again with every game.
    order::clearUONTable();
    // The list must be empty before player 0 is added below, or the new players would follow those
    // of the last game.
    cJxGamePlayers::clearPlayers();
    levelTerritoryCredits = 0;

    attributeMap::setScreenSize(objsize(640.0f, 0.0f, 480.0f));
    delete theObjectMap;
    theObjectMap = new ObjectMap(16);
    if (theTuning)
        theTuning->loadAndApply();
    resetTechLevelsForGame();
    objectInfo::computeModelExtents();
    objectInfo::buildBuildingClassLists();
    objectInfo::buildUnitClassLists();
    objectInfo::computeMinTechLevels();
    // Player 0 goes in ahead of those from addPlayers, which is why the local player in a
    // one-human game is number 1 and not 0.
    cJxGamePlayers::addPlayer(0, 0, 8);
    for (int32_t owner = 0; owner < 7; ++owner)
        setObjectNumberBase(owner, owner * 1000);
    loadWeather();

    // By now the old players and object map are gone, but GAME_STATE has not been changed, so a
    // failure here does not enter GAME_START.
    if (!addPlayers(level))
        return;
    // Needs the final player count, so it has to follow addPlayers.
    if (!isNetworkGame() && !recordedGame::replaysNetworkGame())
        networkSystem().createSP(cJxGamePlayers::getNumPlayers());

    // Fixed seeds start both generators at the same point in every game, which lock-step and
    // replays depend on. Seeding has to come before chooseCpuNames, which can draw from
    // gameRandom; a draw added or removed in between shifts all later ones.
    gameRandom.setSeed(12345);
    effectRandom.setSeed(678910);
    // Reset before the computer players' battalions are created just below.
    battalion::resetIdCounter();

    giveComputerPlayersTheirAi();

    buildEffectivenessMatrix();
    delete theMinimap;
    theMinimap = new minimap();
    resetSpeechStamps();
    musicPlayer::playSong(kLevelSong);
    delete gamePanel;
    gamePanel = new dummyPanel();
    theObjectDialog.openDialog(DIALOG_MINIMAP, 0, 5, false);
    theObjectDialog.openDialog(DIALOG_PANEL_A, 0, 5, false);
    theObjectDialog.openDialog(DIALOG_PANEL_B, 0, 5, false);
    if (profile)
        profile->restorePanelLayout();

    firstFramePending = true;
    // Set only after the last early return, so the state changes once the players, their AI and
    // the panels exist.
    GAME_STATE = GAME_START;
    // The engine draws no scene until a game has started.
    if (the3dEngine)
        the3dEngine->renderSuspended = false;
    networkSystem().getStore()->setSave();
    userInterface::preloadCommandModels();
    createTargetMarker();
    resetPickups();
    qALife::resetAll();
    if (panel)
        panel->resetForGame();
    cJxGamePlayers::setLoadingBar(0.7f);
    chooseCpuNames();
}

void cJx::endGame() {
    // Removes the pick-up tint, which the gateway otherwise updates only while it renders the
    // level's scene.
    if (the3dEngine && the3dEngine->scene)
        the3dEngine->scene->setVPostOpacity(0.0f);
    theSoundSystem.resumeAll();
    // A game left from its menu ends that menu's pause: the next game must pause for its own
    // menu and take the pointer.
    if (menuPauseActive) {
        menuPauseActive = false;
        inputRecorder::setPaused(false);
    }
    streamOutput::stop();
    if (gamePointer)
        gamePointer->clearBuildingDests();
    delete eventHost;
    eventHost = nullptr;
    countdownDisplay::resetList();
    deleteAllGameActions();
    deleteAllGameConditions();

    if (isNetworkGame()) {
        // The session survives only when the leave request asks to keep it and the program was not
        // launched from a lobby; otherwise the whole network system is destroyed. leaveRequest is
        // still valid here because startGame is what clears it.
        if (netCSystem::isLobbyLaunch() || leaveRequest != LEAVE_KEEP_SESSION)
            networkSystem().destroy();
        else
            networkSystem().closeMe();
    }

    territory::deleteAll(true);
    terrIterator::deleteAll();
    patrolPath::deleteAll();
    if (theObjectHandler)
        theObjectHandler->deleteAll();
    theSoundSystem.releaseAll();
    qALife::deleteAll();
    deleteTargetMarker();
    heroInfo::clearAll();
    deleteGameObjectives();
    stopRouteWorker();
    // The zones and the bridges' zones are the level's: the next level's bridges add their own.
    attributeMap::clear();
    delete theMinimap;
    theMinimap = nullptr;
    deleteAllObjectEffects();

    GAME_STATE = GAME_TO_FRONTEND;
    pendingFrontEndDialog = DIALOG_MAIN_MENU;
    gameInProgress = false;
    theObjectDialog.closeAll();
    resetTerrainFeatures();
    cJxGamePlayers::deletePlayers();
    if (theZoneList)
        theZoneList->clear();
    if (theTeamList)
        theTeamList->deleteAll();
    levelLoader::clearLevelData();
    delete gamePanel;
    gamePanel = nullptr;
    // Fonts are destroyed through the render context, so this precedes its mode change. It also
    // sets their pointers to null, without which loadFonts would return at once and load nothing
    // for the menus.
    theGateway.releaseFonts();
    theGateway.flushTextQueue();
    fence::releaseBitmaps();
    if (the3dEngine)
        the3dEngine->cleanScene();
    if (renderContext)
        renderContext->changeMode();
}

void cJx::loadFrontEnd() {
    if (renderContext)
        renderContext->setAntialiasing(false);
    if (keyboard) {
        keyboard->clearState();
        keyboard->flushInput(false);
    }
    // The first load shows screens 2 to 4; each later one, after a game, shows 5 and 6 instead.
    if (!frontEndLoadedBefore) {
        showSplashScreen(2, 2000, 150);
        showSplashScreen(3, 2000, 150);
        showSplashScreen(4, 3000, 150);
        frontEndLoadedBefore = true;
    } else {
        showSplashScreen(5, 15000, 250);
        showSplashScreen(6, 30000, 250);
    }
    theGateway.loadFonts();
    showLoadingScreen(3);
    fence::loadBitmaps(1);
    if (gamePointer)
        gamePointer->setLayer(fence::getTopLayer());
    // The close is only posted, so this function returns normally first. The menus are left
    // unprepared and antialiasing stays off.
    if (!loadEngineSymbols()) {
        // Its box is shown; the program closes.
        winPostMessage(mainWindow, kCloseMessage, 0, 0);
        return;
    }
    prepareFrontEndScreens();
    interfaceClock.init();
    oxCAnimator::setTime(0.0f, true);
    if (renderContext)
        renderContext->setAntialiasing(true);
    // At start-up, and after a game whose end cleaned the scene and changed the display mode:
    // the menus' 3-D frames are read into the front end's scene again.
    jxcMenu::loadMenuFrames();
}

bool cJx::startLobbyGame() {
    netCSystem& net = networkSystem();
    if (netCSystem::isLobbyLaunch()) {
        // The lobby's role is read before create starts the system afresh.
        const bool host = net.isLobbyHost();
        netCError::report("Lobby Launch !!");
        // The session may be null, so each value logged from it has a fallback.
        const netCSession* session = net.getSessionInfo(net.getCurrentSession());
        netCError::report("Lobby : flags   = %s", host ? "host" : "join");
        netCError::report("Lobby : name    = %s", session ? session->getGameName() : "");
        netCError::report("Lobby : map     = %s", session ? session->getMapName() : "");
        netCError::report("Lobby : maximum = %i", session ? int(session->getMaxPlayers()) : 0);
        netCError::report("Lobby : current = %i", session ? int(session->getCurrentPlayers()) : 0);
        if (!net.create(8))
            return false;
        const npResult result = host ? net.hostLobbySession() : net.joinLobbySession();
        if (result != npOk) {
            // Down again, receive thread and all: the button may be pressed again, and a
            // second create would start a second thread over the first.
            net.destroy();
            return false;
        }
        multIsHost = host;
    } else {
        netCError::report("No Lobby Launch !!");
        if (!net.create(8))
            return false;
    }
    // Reached only when the network system is up and any lobby session was hosted or joined; each
    // failure returns earlier and leaves the flag unchanged.
    networkGame = true;
    return true;
}

void cJx::endGameWithResult(int32_t seconds, bool won) {
    // -1 means no countdown. Otherwise seconds become milliseconds, 10 giving 10000, and widening
    // first keeps values above 2147483 from overflowing 32 bits.
    if (seconds != -1)
        endCountdown.start(int64_t(seconds) * 1000);
    // 1 stands for won and 2 for lost; startGame puts it back to 0.
    setResultShown(won ? 1 : 2);
    theGameResults.collect();
    if (profile)
        profile->recordMissionResult(won);
}

bool isEndCountdownRunning() {
    return endCountdown.isCounting();
}

void chooseCpuNames() {
    oxCRandom sessionGenerator;
    oxCRandom* first = &gameRandom;
    // Games of a type other than 0 that play as network games take the first draw and all redraws
    // from a generator seeded by the session, with seed 0 if there is none. The second draw still
    // comes from gameRandom, so choosing names advances the gameplay sequence.
    if (gameType != 0 && playsAsNetworkGame()) {
        const netCSession* session =
            networkSystem().getSessionInfo(networkSystem().getCurrentSession());
        sessionGenerator.setSeed(session ? session->getRandomStart() : 0);
        first = &sessionGenerator;
    }
    for (int32_t slot = 0; slot < 8; ++slot) {
        int32_t index;
        // Scales a draw to the table: 16383 gives 9 and 16384 gives 10, while 32767 gives 20 and
        // is cut to 19 below.
        if (gameType == 0)
            index = int32_t(int64_t(oxRand()) * 20 / 32767);
        else
            index = drawUpTo20(*first) + drawUpTo20(gameRandom);
        // Ends when a name not used by an earlier slot turns up. At most seven are taken, so a
        // free one exists. A redraw is a single draw and not a sum.
        for (;;) {
            if (index > 19)
                index = 19;
            if (!nameTaken(kCpuNames[index], slot))
                break;
            index = gameType == 0 ? int32_t(int64_t(oxRand()) * 20 / 32767) : drawUpTo20(*first);
        }
        cpuNameSlots[slot] = index;
    }
}

const char* getCpuName(int32_t slot) {
    // Slots outside 0 to 7 get the plain default, so the result is never null. Before any names
    // are chosen all slots hold index 0 and give the first name.
    if (slot < 0 || slot >= 8)
        return kDefaultCpuName;
    return kCpuNames[cpuNameSlots[slot]];
}
