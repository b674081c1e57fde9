#include "menuscene.h"

#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "ingame/scriptedinput.h"
#include "scenekit.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "winevent.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "oxlockstep.h"

namespace menuScene {

namespace {

constexpr int kQuestionBox = 53;

struct Scene {
    bool requested = false;
    scriptedInput::Player player;
    bool started = false;
    // The menus' frame at which the script began, and the script's frame of the last pass.
    int32_t base = 0;
    int32_t frame = 0;
    // The hold: its frame (-1 none) and file.
    int32_t holdFrame = -1;
    std::string holdFile;
    bool held = false;
    // The message box (dialog 53) was seen open: noted once in the record.
    bool questionSeen = false;
    // The runner closed the game itself; why the run failed.
    bool closedByRunner = false;
    std::string fault;
};

Scene scene;

// The dialog manager is the game's keyboard handler's way in for typed characters.
bool typeIntoDialogs(int ch) {
    return theObjectDialog.typeChar(ch);
}

void closeGame(const std::string& why) {
    if (scene.fault.empty())
        scene.fault = why;
    scene.closedByRunner = true;
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
}

// Writes the hold file and waits for it to go. False when it could not be written or stayed.
bool holdHere() {
    FILE* out = std::fopen(scene.holdFile.c_str(), "w");
    if (!out || std::fprintf(out, "held at frame %d\n", int(scene.frame)) < 0 ||
        std::fclose(out) != 0) {
        scene.fault = "cannot write the hold file " + scene.holdFile;
        return false;
    }
    std::printf("jxrunner: held at the menus' frame %d until %s is removed\n", int(scene.frame),
                scene.holdFile.c_str());
    std::fflush(stdout);
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(kHoldSeconds);
    while (FILE* still = std::fopen(scene.holdFile.c_str(), "r")) {
        std::fclose(still);
        if (steady_clock::now() >= deadline) {
            scene.fault = "the hold file " + scene.holdFile + " was not removed in " +
                          std::to_string(kHoldSeconds) + " s";
            return false;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

} // namespace

bool request(const char* path) {
    std::vector<scriptedInput::Event> events;
    std::string error;
    if (!scriptedInput::load(path, events, error)) {
        std::fprintf(stderr, "jxrunner: %s\n", error.c_str());
        return false;
    }
    scene.player = scriptedInput::Player(std::move(events), typeIntoDialogs);
    scene.requested = true;
    return true;
}

bool requested() {
    return scene.requested;
}

bool requestHold(const char* frame, const char* file) {
    if (!sceneKit::readNumber(frame, 0, scriptedInput::kMaxFrame, scene.holdFrame)) {
        std::fprintf(stderr, "jxrunner: --hold-at needs a frame from 0 to %d, not %s\n",
                     int(scriptedInput::kMaxFrame), frame);
        return false;
    }
    scene.holdFile = file;
    return true;
}

bool holdRequested() {
    return scene.holdFrame >= 0;
}

void play() {
    if (!scene.requested || scene.closedByRunner || GAME_STATE != GAME_FRONTEND)
        return;
    if (!scene.started) {
        // The game opens its main menu as it enters the menus (the pump runs before, while the
        // game starts); the script begins once the menu's frame has slid open and its buttons
        // take the pointer.
        jxcMenu* menu = theObjectDialog.menus[DIALOG_MAIN_MENU];
        const bool open = menu && theObjectDialog.isActive(DIALOG_MAIN_MENU);
        if (!open || !menu->isFrameAnimationDone()) {
            if (interfaceClock.getFrameCount() > kOpeningFrames)
                closeGame(std::string(open ? "the main menu's frame was still opening"
                                           : "the main menu was not open") +
                          " after " + std::to_string(kOpeningFrames) + " frames of the menus");
            return;
        }
        scene.started = true;
        scene.base = interfaceClock.getFrameCount();
    }
    scene.frame = interfaceClock.getFrameCount() - scene.base;
    if (scene.holdFrame >= 0 && !scene.held && scene.frame >= scene.holdFrame) {
        scene.held = true;
        if (!holdHere()) {
            closeGame(scene.fault);
            return;
        }
    }
    if (!scene.questionSeen && theObjectDialog.menus[kQuestionBox]) {
        scene.questionSeen = true;
        jxtest::note("question box open");
    }
    scene.player.play(scene.frame);
    if (!scene.player.failure().empty())
        closeGame(scene.player.failure());
    else if (scene.player.done() && scene.frame > scene.player.lastFrame() + kFramesAfterScript)
        closeGame("the game still ran " + std::to_string(kFramesAfterScript) +
                  " frames after the script's last event (frame " +
                  std::to_string(scene.player.lastFrame()) + ")");
}

std::string fault() {
    if (!scene.requested)
        return "";
    if (!scene.fault.empty())
        return "the menu script: " + scene.fault;
    if (!scene.started)
        return "the menu script: the game ended before its main menu stood open";
    if (!scene.player.done())
        return "the menu script: the game ended at the menus' frame " +
               std::to_string(scene.frame) + " before the script's last event (frame " +
               std::to_string(scene.player.lastFrame()) + ")";
    if (scene.holdFrame >= 0 && !scene.held)
        return "the menu script: the game ended before the hold at frame " +
               std::to_string(scene.holdFrame);
    return "";
}

} // namespace menuScene
