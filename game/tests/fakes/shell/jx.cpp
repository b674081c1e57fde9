// Fake of the game root's globals (shell/jx.h) until the game root lands.
#include "shell/jx.h"

#include "netsystem.h"
#include "tests/fakes/shell/control.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

// Supplies the globals and accessors that game code links against, so a test can run without the
// game root. Most accessors answer from one State object, which a test fills in before calling the
// code under test. reset() puts that object and the globals back to their starting values, while
// the object behind networkSystem() is left as it is.
int32_t GAME_STATE = GAME_FRONTEND;
int32_t gameType = 1;
oxCRandom gameRandom;
oxCRandom effectRandom;
bool modalScreenDrawing = false;
int32_t maxTechLevel = 7;
winHandle mainWindow = nullptr;
bool attributeOverlaySwitch = false;

namespace fakes::shell {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
    GAME_STATE = GAME_FRONTEND;
    gameType = 1;
    // Fixed seeds make both generators repeat the same sequence after a reset, so results that
    // depend on random draws stay reproducible.
    gameRandom.setSeed(12345);
    effectRandom.setSeed(678910);
    modalScreenDrawing = false;
    maxTechLevel = 7;
    mainWindow = nullptr;
    attributeOverlaySwitch = false;
}

namespace {
jxtest::Reset registered("fakes::shell", reset);
} // namespace

} // namespace fakes::shell

netCSystem& networkSystem() {
    static netCSystem system;
    return system;
}

bool isNetworkGame() {
    return fakes::shell::state().networkGame;
}

bool isTrackingCamRunning() {
    return fakes::shell::state().trackingCamRunning;
}

bool isTrackingCamDone() {
    return fakes::shell::state().trackingCamDone;
}

gameOptions* cJx::getSettings() {
    return fakes::shell::state().settings;
}

int32_t cJx::getLevelCount() {
    return int32_t(fakes::shell::state().levels.size());
}

levelData* cJx::getLevel(int32_t index) {
    const auto& levels = fakes::shell::state().levels;
    // With 3 levels, index 2 gives the last entry, while -1 and 3 give null.
    return index >= 0 && index < int32_t(levels.size()) ? levels[size_t(index)] : nullptr;
}

int32_t cJx::getCurrentLevelIndex() {
    return fakes::shell::state().currentLevel;
}
