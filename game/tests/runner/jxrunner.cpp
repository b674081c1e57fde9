// jxrunner: the game's own entry with every game library built so far and the fakes of the
// rest, run headless on the staged data. A script in the window's pump drives it the way a
// player would: the menus for some frames, optionally the skirmish level for 300 running frames
// and back to the menus, then the window is closed. The clock runs on its fixed step, so two
// runs record the same calls, the same game time and the same world checksums (one every 16
// running frames).
#include "ingame/levelfiles.h"
#include "neterror.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/startup.h"
#include "tests/support/journal.h"
#include "winevent.h"
#include "world/worldsync.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

constexpr const char* kUsage =
    "usage: jxrunner [--menu-frames N] [--level] [--record FILE]\n"
    "Runs the game headless on the staged data: start-up, the menus for N frames (default 30),\n"
    "with --level the first level of the level list for 300 running frames and back to the\n"
    "menus, then the window is closed. --record writes the calls made and the game time.\n"
    "Exits with the game's result, or 77 when the level path cannot run yet.\n";

// ctest's code for a skipped test.
constexpr int kSkipped = 77;
constexpr int32_t kLevelFrames = 300;

enum class Phase { Menus, Level, BackInMenus, Closing, Done };

struct Script {
    int menuFrames = 30;
    bool level = false;
    Phase phase = Phase::Menus;
    int passes = 0;
    int32_t menuTicks = 0;
    int32_t levelStartFrame = 0;
    int64_t levelEndTime = -1;
    int32_t levelEndFrame = -1;
    int32_t lastChecksumFrame = -1;
    bool skipped = false;
    std::string skipReason;
};

Script script;

void closeWindow() {
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
    script.phase = Phase::Closing;
}

// Starts the level as the players' level start does: the game's search paths, the level
// scene, the start of the game, the level's objects (they need the players).
bool startLevel() {
    if (theJx.levels.count == 0 || !the3dEngine) {
        script.skipReason = "no staged level (demo02.qlv) in the search paths";
        return false;
    }
    campaignLevelIndex = 0;
    const levelData* level = theJx.levels[0];
    the3dEngine->setGameSearchPaths();
    // The scene is the level's terrain map script, not its level script.
    const char* scene = getLevelFileName(0, -1);
    if (!scene || !the3dEngine->loadLevelScene(scene, true)) {
        script.skipReason = std::string("the level scene of ") + level->fileName + " did not load";
        return false;
    }
    theJx.startGame();
    if (!levelLoader::load()) {
        script.skipReason = std::string("the level script of ") + level->fileName + " did not load";
        return false;
    }
    return true;
}

void drive(void*) {
    ++script.passes;
    switch (script.phase) {
    case Phase::Menus:
        if (GAME_STATE != GAME_FRONTEND)
            return;
        if (++script.menuTicks < script.menuFrames)
            return;
        if (!script.level) {
            closeWindow();
            return;
        }
        if (!startLevel()) {
            script.skipped = true;
            if (gameInProgress || GAME_STATE == GAME_START) {
                gameInProgress = true;
                leaveRequest = 1;
                script.phase = Phase::BackInMenus;
            } else {
                closeWindow();
            }
            return;
        }
        script.levelStartFrame = gameClock.getFrameCount();
        script.phase = Phase::Level;
        return;
    case Phase::Level:
        // The world checksum every 16 frames: the two runs must agree on it too.
        if (GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() % 16 == 0 &&
            gameClock.getFrameCount() != script.lastChecksumFrame) {
            script.lastChecksumFrame = gameClock.getFrameCount();
            char line[64];
            std::snprintf(line, sizeof line, "world checksum %d %08x",
                          int(script.lastChecksumFrame), unsigned(computeWorldCrc()));
            jxtest::note(line);
        }
        if (GAME_STATE != GAME_RUNNING || gameClock.getFrameCount() < kLevelFrames)
            return;
        script.levelEndTime = gameClock.getTime();
        script.levelEndFrame = gameClock.getFrameCount();
        leaveRequest = 1;
        script.phase = Phase::BackInMenus;
        return;
    case Phase::BackInMenus:
        if (GAME_STATE == GAME_FRONTEND && !gameInProgress)
            closeWindow();
        return;
    case Phase::Closing:
    case Phase::Done:
        return;
    }
}

bool writeRecord(const char* path, int result) {
    FILE* out = std::fopen(path, "w");
    if (!out)
        return false;
    for (const std::string& entry : jxtest::journal())
        std::fprintf(out, "%s\n", entry.c_str());
    std::fprintf(out, "level frames %d, game time %lld ms, result %d\n", int(script.levelEndFrame),
                 static_cast<long long>(script.levelEndTime), result);
    // The menus' clock is the wall clock (the fixed step is the game's): only its frames count.
    std::fprintf(out, "menu frames %d\n", int(interfaceClock.getFrameCount()));
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* record = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--level") == 0) {
            script.level = true;
        } else if (std::strcmp(argv[i], "--menu-frames") == 0 && i + 1 < argc) {
            script.menuFrames = std::atoi(argv[++i]);
            if (script.menuFrames < 1) {
                std::fprintf(stderr, "jxrunner: --menu-frames needs a number above 0\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            record = argv[++i];
        } else {
            std::fprintf(stderr, "jxrunner: unknown argument %s\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // The fixed step: every frame is the same game time, whatever the machine's speed.
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    winSetPumpHook(drive, nullptr);
    char* programOnly[] = {argv[0], nullptr};
    const int result = jxMain(1, programOnly);
    winSetPumpHook(nullptr, nullptr);
    script.phase = Phase::Done;
    if (record && !writeRecord(record, result)) {
        std::fprintf(stderr, "jxrunner: cannot write %s\n", record);
        return 1;
    }
    if (script.skipped) {
        std::fprintf(stderr, "jxrunner: the level path is skipped: %s\n",
                     script.skipReason.c_str());
        return result == 0 ? kSkipped : result;
    }
    if (script.level && script.levelEndFrame < kLevelFrames) {
        std::fprintf(stderr, "jxrunner: the level ran %d frames, not %d\n",
                     int(script.levelEndFrame), int(kLevelFrames));
        return 1;
    }
    std::printf("jxrunner: %d passes of the loop, result %d\n", script.passes, result);
    return result;
}
