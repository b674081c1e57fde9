// The game's update of one frame. In a running game the order of the calls is part of the
// lock-step contract: every machine runs the same calls in the same order at the same frame.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/recon.h"
#include "ai/transport.h"
#include "audio/music.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "audio/voicelines.h"
#include "buildings/effectcleanup.h"
#include "buildings/targetmarker.h"
#include "gui/gameoptions.h"
#include "gui/objectdialog.h"
#include "ingame/inputrecorder.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
#include "ingame/mouse3d.h"
#include "ingame/persistcursor.h"
#include "ingame/userinterface.h"
#include "mission/countdowndisplay.h"
#include "mission/eventaction.h"
#include "netsystem.h"
#include "oxanimator.h"
#include "oxmovie.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/objecthandler.h"
#include "world/selectunit.h"

#include "oxlockstep.h"

namespace {

constexpr const char* kMenuSong = "..\\sfx\\menu\\menu01.dsf";

// The menus draw their own frame: the 2-D window at 640 x 480, the scene, the overlay. A game
// the dialogs started in this frame's input step is not drawn here: its scene's first update is
// its first running frame's, as for a game started any other way, so that the game plays alike
// however it started (an update here would run on the menus' clock and place the level's
// objects on the ground one update ahead of the game).
void drawMenuFrame() {
    if (renderContext && window2d && viewport2d) {
        renderContext->selectWindow(window2d);
        renderContext->selectViewport(viewport2d);
        window2d->setSize(640, 480, true);
    }
    routePointerToDialogs();
    if (GAME_STATE != GAME_FRONTEND)
        return;
    oxCScene* scene = the3dEngine ? the3dEngine->scene : nullptr;
    if (scene) {
        scene->update();
        scene->setGridMode(0);
    }
    if (renderContext) {
        renderContext->beginFrame();
        if (scene)
            scene->render(renderContext);
        theGateway.beginOverlay();
        renderContext->endFrame();
    }
}

// The frame after the animation time was reset: the pointer on top, the music, the intro.
void startSecondAnimationFrame(cJx& root) {
    if (gamePointer)
        gamePointer->setLayer(fence::getTopLayer());
    cJxGamePlayers::releaseLoadingSound();
    if (GAME_STATE == GAME_FRONTEND)
        musicPlayer::playSong(kMenuSong);
    streamOutput::restart();
    const float musicVolume = root.settings ? root.settings->getMusicVolume() : 127.0f;
    streamOutput::setVolume(musicVolume / 127.0f);
    if (the3dEngine && the3dEngine->movie) {
        the3dEngine->movie->play();
    } else if (root.keyboard) {
        root.keyboard->clearState();
        root.keyboard->flushInput(false);
    }
}

void runComputerPlayers() {
    if (!aiEnabled)
        return;
    ++aiFrameCounter;
    aiFrameCompanion = 0;
    const int32_t count = cJxGamePlayers::getNumPlayers();
    for (int32_t i = 0; i < count; ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (!p || !p->isComputer() || !p->getResourceManager())
            continue;
        if (aiBoltOnManagerManager* boltOns = p->getBoltOns())
            boltOns->process(p);
        p->processBattalions();
#ifdef JX_CHECKING
        // The battalions' and the pool's counts against their lists, the sightings' against the
        // recon grid, the transport requests' against their records.
        checkBattalionCounts(p);
        checkReconCounts(p);
        checkTransportCounts(p);
#endif
        p->getResourceManager()->process();
        if (aiRequestManager* requests = p->getRequestManager())
            requests->process();
        if (aiActionEngine* actions = p->getActionEngine())
            actions->process();
    }
}

int32_t perMinute(const advPM* ring) {
    return int32_t(advPM::getPerMinute(ring, player::kRing) + 0.5);
}

// Steps 1 to 10 of a running frame.
void updateRunningWorld(int64_t frameTime) {
    frameTimes[gameClock.getFrameCount() & 3] = frameTime;
    playResultRemarks();
    if (gameType == 0 || gameType == 2)
        cJxGamePlayers::checkOutcome();
    if (the3dEngine && the3dEngine->levelLoaded)
        the3dEngine->updateFrame();
    if (endCountdown.hasExpired())
        pendingCommand = gameType == 1 ? COMMAND_LEAVE_TO_MENU : DIALOG_END_STATS;
    else
        updateSpeech(false);
    territory::updateIncome();
    runComputerPlayers();
    countdownDisplay::updateAll();
    hideTargetMarker();
    if (theObjectHandler)
        theObjectHandler->update();
    updateOrderCursors();
    qALife::updateAll();
}

// Steps 13 to 18 of a running frame.
void updateRunningInterface(cJx& root) {
    territory::scanNext();
    if (theMinimap) {
        theMinimap->handlePointer();
        theMinimap->update();
    }
    if (pingRequested) {
        pingRequested = false;
        if (isNetworkGame())
            networkSystem().ping(0);
    }
    if (isNetworkGame())
        root.orders.receiveChat();
    if (const player* local = getLocalPlayer()) {
        localIncomePerMinute = perMinute(local->getIncomeRing());
        localSpendingPerMinute = perMinute(local->getSpendingRing());
    }
    if (!isTrackingCamRunning() && eventHost)
        eventHost->update();
    selectUnit::update();
}

} // namespace

void cJx::update() {
    const int64_t frameTime = gameClock.getFrameTime();
    // The overlay shows the rally line again while a building keeps asking for it.
    hideRallyLine();

    if (GAME_STATE == GAME_FRONTEND) {
        updateSpeech(true);
        tiCCountdownTimerEA::setTimeBase(0);
        oxCAnimator::setTime(float(double(interfaceClock.getTime()) * 0.001), false);
        drawMenuFrame();
        fence::clear();
        interfaceClock.update(false);
    } else if (GAME_STATE == GAME_PAUSED) {
        // The menus' clock runs while the game's is frozen.
        interfaceClock.update(true);
    }

    if (oxCAnimator::getFrameCount() == 2)
        startSecondAnimationFrame(*this);

    const bool running = GAME_STATE == GAME_RUNNING;
    if (running) {
        // Recording or playing a network game, the device reads are stamped with the frame.
        inputRecorder::setFrameSync(inputRecordingMode != 0 && isNetworkGame(),
                                    gameClock.getFrameCount());
        updateRunningWorld(frameTime);
    }

    if (gamePointer)
        gamePointer->update();
    if (panel) {
        const bool alt = keyboard && keyboard->isKeyDown(kScanLeftAlt);
        panel->handlePointer(cMousep::getX(), cMousep::getY(), int32_t(cMousep::getButtons()),
                             keyboard && keyboard->isShiftDown(),
                             keyboard && keyboard->isCtrlDown(), alt);
        panel->draw();
    }

    if (running)
        updateRunningInterface(*this);
}
