// The game players' table of nine slots, the local player, the loading bar and the level start.
#include "players/gameplayers.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "catalogue/options.h"
#include "gui/camplayer.h"
#include "gui/frontendscreens.h"
#include "gui/gameoptions.h"
#include "gui/lobbysettings.h"
#include "ingame/ingameoptions.h"
#include "ingame/keys.h"
#include "ingame/levelfiles.h"
#include "ingame/mouse3d.h"
#include "oxanimator.h"
#include "oxrendercontext.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/recordedgame.h"
#include "world/apath.h"
#include "world/comandob.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

oxCBox2d playableArea;
bool levelLoading = false;

namespace {

player* table[cJxGamePlayers::kSlots] = {};
uint8_t filled = 0;
float loadingProgress = 0.0f;
winHandle gameWindow = nullptr;
// The looping sound of the level start, and the sound session it was loaded in (a sample of an
// earlier session no longer exists).
soundSample* loadingSound = nullptr;
uint32_t loadingSoundSession = 0;

constexpr const char* kLoadingSoundFile = "..\\sfx\\Generic\\wav\\l01a.wav";
constexpr int kBarX = 220;
constexpr int kBarY = 427;
constexpr int kBarWidth = 200;
constexpr int kBarHeight = 4;
// The present mode that begins a frame without clearing the screen and presents nothing by
// itself: the bar is drawn over the loading screen as it stands.
constexpr int kDrawOverMode = 1;
constexpr int32_t kCampaign = 1;
constexpr int32_t kLevelStartLoadingScreen = 0;
constexpr int32_t kInGameBitmaps = 0;

// Moves the animation clock on by one frame without moving its time: a frame the render
// context draws while the clock stands still is still presented.
void pushAnimationClock() {
    oxCAnimator::setTime(oxCAnimator::getTime(), false);
}

void drawLoadingBar() {
    if (!renderContext)
        return;
    pushAnimationClock();
    oxCRenderContext& c = *renderContext;
    const int mode = c.getPresentMode();
    c.setPresentMode(kDrawOverMode);
    c.beginFrame();
    c.setColour(oxCColour(64, 64, 64, 255));
    c.drawRectangle(kBarX, kBarY, kBarWidth, kBarHeight, true);
    c.setColour(oxCColour(255, 100, 64, 255));
    c.drawRectangle(kBarX, kBarY, int(std::trunc(loadingProgress * float(kBarWidth))), kBarHeight,
                    true);
    c.setPresentMode(mode);
    c.endFrame();
}

void drainKeyboard() {
    if (keysRelease* keys = theJx.keyboard) {
        keys->clearState();
        keys->flushInput(false);
    }
}

bool holdsSound(const soundSample* sample) {
    const std::vector<soundSample*>& loaded = theSoundSystem.getLoadedSamples();
    return std::find(loaded.begin(), loaded.end(), sample) != loaded.end();
}

// Step 2: the computer players' difficulty, from the profile in a campaign, else the set-up's.
void takeDifficulty() {
    if (gameType == kCampaign)
        campaignDifficulty = theJx.profile ? theJx.profile->getDifficulty() : campaignDifficulty;
    else
        campaignDifficulty = lobbyDifficulty;
}

// Step 4: everything of the previous game goes.
void stopPreviousGame() {
    cJxGamePlayers::releaseLoadingSound();
    theSoundSystem.releaseAll();
    streamOutput::stop();
    resetSfxChannels();
    theGateway.releaseFonts();
    theGateway.flushTextQueue();
    fence::releaseBitmaps();
    if (the3dEngine)
        the3dEngine->cleanScene();
    if (renderContext)
        renderContext->changeMode();
}

// Step 5: the loading sound loops at the music volume while the level loads.
void playLoadingSound() {
    loadingSound = theSoundSystem.loadSample(kLoadingSoundFile, 0);
    loadingSoundSession = theSoundSystem.getSession();
    if (loadingSound) {
        const float volume = theJx.settings ? theJx.settings->getMusicVolume() : 127.0f;
        loadingSound->play(volume / 127.0f, true);
    }
    if (renderContext)
        renderContext->setAntialiasing(false);
}

// Step 8's map box: the level header's play area, else the whole map.
void takePlayableArea(const levelData* level) {
    if (level && level->mapWidth > 0 && level->mapHeight > 0) {
        playableArea = level->playArea;
        return;
    }
    const float side = the3dEngine ? the3dEngine->mapSide() : 0.0f;
    playableArea = oxCBox2d(0.0f, 0.0f, side, side);
}

} // namespace

void cJxGamePlayers::setLoadingBar(float progress) {
    loadingProgress = progress;
    drawLoadingBar();
}

void cJxGamePlayers::advanceLoadingBar(float step) {
    loadingProgress = std::min(loadingProgress + step, 1.0f);
    drawLoadingBar();
}

float cJxGamePlayers::getLoadingBar() {
    return loadingProgress;
}

bool cJxGamePlayers::isLoadingLevel() {
    return levelLoading;
}

void cJxGamePlayers::releaseLoadingSound() {
    soundSample* sample = loadingSound;
    loadingSound = nullptr;
    if (sample && loadingSoundSession == theSoundSystem.getSession() && holdsSound(sample))
        theSoundSystem.releaseSample(sample);
}

player* cJxGamePlayers::addPlayer(int32_t kind, int32_t, int32_t colour) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (table[slot])
            continue;
        player* made = createPlayerOfKind(slot, kind, nullptr, colour);
        if (made) {
            table[slot] = made;
            ++filled;
        }
        return made;
    }
    return nullptr;
}

void cJxGamePlayers::removePlayer(player* p) {
    if (!p)
        return;
    for (player*& slot : table) {
        if (slot == p) {
            slot = nullptr;
            --filled;
        }
    }
}

void cJxGamePlayers::setPlayer(player* p, int32_t slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    // A slot counts once, whatever was filed in it before.
    if (!table[slot] && p)
        ++filled;
    else if (table[slot] && !p)
        --filled;
    table[slot] = p;
}

void cJxGamePlayers::clearPlayers() {
    std::fill(std::begin(table), std::end(table), nullptr);
    filled = 0;
}

void cJxGamePlayers::deletePlayers() {
    // A player filed in two slots is deleted once.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        player* p = table[slot];
        if (!p)
            continue;
        std::replace(std::begin(table), std::end(table), p, static_cast<player*>(nullptr));
        delete p;
    }
    clearPlayers();
}

int32_t cJxGamePlayers::getNumPlayers() {
    return filled;
}

player* cJxGamePlayers::getPlayer(int32_t index) {
    return index >= 0 && index < kSlots ? table[index] : nullptr;
}

void cJxGamePlayers::setLocalPlayer(int32_t index) {
    player::localPlayerIndex = index;
}

// The neutral player is never this machine's: an index of 0 (a game of computer players only)
// has no local player.
player* getLocalPlayer() {
    const int32_t index = player::localPlayerIndex;
    return index > 0 ? cJxGamePlayers::getPlayer(index) : nullptr;
}

// The level places player n's start as "Player_n_Start": the start position is the player's
// number.
int32_t getLocalStartPosition() {
    const player* local = getLocalPlayer();
    return local ? local->getPlayerNumber() : 0;
}

// A game without a local player (computer players only) reads the lowest level.
int32_t getLocalTechLevel() {
    const player* local = getLocalPlayer();
    return local ? local->getTechLevel() : 1;
}

void cJxGamePlayers::setWindow(winHandle window) {
    gameWindow = window;
}

winHandle cJxGamePlayers::getWindow() {
    return gameWindow;
}

bool cJxGamePlayers::startLevel(int32_t levelIndex) {
    campaignLevelIndex = levelIndex;
    const levelData* level =
        levelIndex >= 0 && levelIndex < theJx.levels.count ? theJx.levels[levelIndex] : nullptr;
    // A recording notes the game's set-up; a replay puts the recorded one in place.
    recordedGame::beforeLevelStart(level ? level->fileName : nullptr);
    // 1.
    drainKeyboard();
    levelLoading = true;
    // 2.
    takeDifficulty();
    // 3.
    resumeGameFromMenu();
    // 4.
    stopPreviousGame();
    // 5.
    playLoadingSound();
    // 6.
    theGateway.loadFonts();
    showLoadingScreen(kLevelStartLoadingScreen);
    setLoadingBar(0.0f);
    // 7.
    bool loaded = false;
    if (the3dEngine) {
        the3dEngine->setGameSearchPaths();
        if (theTuning)
            theTuning->loadAndApply();
        const char* scene = getLevelFileName(0, -1);
        loaded = scene && the3dEngine->loadLevelScene(scene, false);
    }
    // 8.
    setLoadingBar(0.5f);
    fence::loadBitmaps(kInGameBitmaps);
    theGateway.loadFonts();
    takePlayableArea(level);
    if (gamePointer) {
        gamePointer->clearClickCapture();
        gamePointer->clearBuildingDests();
    }
    commandObj::deselectAll();
    apath::discard();
    // 9.
    setLoadingBar(0.6f);
    theJx.startGame();
    loaded = levelLoader::load() && loaded;
    // 10.
    levelLoading = false;
    pushAnimationClock();
    if (renderContext)
        renderContext->setAntialiasing(true);
    drainKeyboard();
    recordedGame::afterLevelStart();
    return loaded;
}
