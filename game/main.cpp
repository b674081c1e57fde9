// jx: the game program. Its options are whole words: "launch" (a lobby program started it) and
// "log" (the network log) go on to the game as its command line; the others start a level
// directly and run it headless on the clock's fixed step, printing the world checksum of every
// running frame, for tests and for comparing two machines' runs; --input plays a file of a
// player's pointer and keyboard steps; --record keeps a game's set-up, orders and world
// checksums in a file, which --replay plays again and compares. Ctrl-C and SIGTERM close the
// program as its window's close box does.
#include "ai/aimanagers.h"
#include "gui/jxcmenu.h"
#include "gui/lobbysettings.h"
#include "gui/mpendstats.h"
#include "gui/objectdialog.h"
#include "gui/screenwaits.h"
#include "gui/spendstats.h"
#include "ingame/scriptedinput.h"
#include "mission/missionstate.h"
#include "neterror.h"
#include "oxanimator.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/recordedgame.h"
#include "shell/savegame.h"
#include "shell/startup.h"
#include "shell/syncwait.h"
#include "sysmemory.h"
#include "winevent.h"
#include "winwindow.h"
#include "world/apath.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/waysmith.h"
#include "world/worldsync.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr const char* kUsage =
    "usage: jx [launch] [log] [--headless] [--level FILE [--humans N]] [--fixed-step]\n"
    "          [--frames N] [--checksums] [--sync-waits] [--routes] [--mission-state]\n"
    "          [--managers] [--save-at N NAME [--reload]] [--load NAME] [--resave NAME]\n"
    "          [--input FILE] [--record FILE] [--replay FILE] [--desync-at N]\n"
    "          [--draw-every N]\n"
    "Starts the game on the data beside its folder: the splash screens, then the main menu.\n"
    "  launch        a lobby program started the game: it joins the lobby's network game\n"
    "  log           writes the network log\n"
    "  --headless    runs without a window on the screen (nothing is shown; for tests)\n"
    "  --level FILE  starts the level of that file at once (its path under WorldData, such as\n"
    "                User\\demo02.qlv, or as much of its end as names one level): a level\n"
    "                for several players as a skirmish of one human and three computer\n"
    "                players, a level for one as its mission\n"
    "  --humans N    the skirmish's first N players (1 to 4) are human, the last of them\n"
    "                this machine's and the others idle, the rest computer players: with 4,\n"
    "                the players of a network game of four machines on the same level\n"
    "  --fixed-step  every running frame is 66 ms of game time, whatever the machine's speed,\n"
    "                and a unit's route is found in the frame it asks for it, so that two\n"
    "                runs play the same game\n"
    "  --draw-every N  draws the running level's scene on every Nth running frame only (and\n"
    "                whenever a screenshot is taken); the frames between play on as when\n"
    "                drawn: for long runs that nobody watches\n"
    "  --frames N    leaves the level after N running frames and ends the program (without a\n"
    "                level and without --input: after N passes of the menus' loop)\n"
    "  --checksums   prints \"frame N world checksum XXXXXXXX\" for every running frame\n"
    "                (a game's result is always printed: \"frame N the player wins\")\n"
    "  --sync-waits  prints \"frame N sync wait U us\" for every running frame: how long, in\n"
    "                microseconds, this machine waited at the lock-step barrier for the\n"
    "                other machines to end the frame (0 in a game of one machine)\n"
    "  --routes      prints the life of each unit's route: in a network game \"frame N route R\n"
    "                report from P done D\" when player P's report that it found route R in\n"
    "                its frame D arrives and \"frame N route R agreed\" when the game, asking\n"
    "                for the route, finds every human's report in and 8 frames passed since\n"
    "                the latest was found; \"frame N route R followed\" when a unit sets off\n"
    "                on it\n"
    "  --mission-state  prints \"frame N mission ...\" for every running frame of a mission:\n"
    "                its flags, counters, countdowns and the clocks shown, where each event's\n"
    "                actions stand (and the blocks they wait on), the scripts' battalions\n"
    "                and whether the level's movie plays (\"movie playing\" or \"movie still\")\n"
    "  --managers    prints \"frame N managers P: T/R ...\" for every running frame and every\n"
    "                computer player P: its managers in order, each as its type T and how\n"
    "                often it ran in this program R (an \"s\" after R: suspended for good)\n"
    "  --save-at N NAME  saves the game as NAME after running frame N (in the saved games'\n"
    "                folder of the profile, ..\\savegames)\n"
    "  --reload      after --save-at's save, ends the game, loads the save at once and\n"
    "                plays on from it (its checksums then show that nothing was lost)\n"
    "  --load NAME   starts the saved game NAME instead of the menus and plays on from its\n"
    "                saved frame (--frames counts from the game's start, as the save did)\n"
    "                After a load (--reload's or --load's) the program prints \"frame N loaded\n"
    "                world checksum XXXXXXXX\" for the saved frame N (and \"frame N loaded\n"
    "                mission ...\" with --mission-state)\n"
    "  --resave NAME saves the game as NAME right after a load (--reload's or --load's),\n"
    "                before its next frame runs, and prints \"frame N saved again as NAME\"\n"
    "                (a sound load writes again the very bytes it read)\n"
    "  --input FILE  plays the player's steps of FILE, one a line: \"<frame> move <x> <y>\"\n"
    "                (the pointer on the 640 x 480 screen), \"<frame> down <b>\" and\n"
    "                \"<frame> up <b>\" (button 0 left, 1 right, 2 middle), \"<frame> key\n"
    "                <scan>\" (a PC scan code held for that frame), \"<frame> char <c>\" (a\n"
    "                character typed, or its byte value), \"<frame> wait <what> <n> <s>\n"
    "                [click <x> <y>]\" (nothing more is played until \"screen <n>\" is at\n"
    "                the front, the lobby lists \"humans <n>\", lists \"ready <n>\" and its\n"
    "                OK answers, or the session list lists \"sessions <n>\"; clicking x, y\n"
    "                every 20 frames; the later steps' frames count from its end; after s\n"
    "                seconds the program ends with code 1); '#' begins a comment. Frame 0 is\n"
    "                the first at which the main menu stands open (with --level or --load,\n"
    "                the game's first running frame); frames count the menus' and the\n"
    "                game's frames and the end statistics' passes, but not those in which\n"
    "                a menu's frame slides. The game must end by the steps (the main\n"
    "                menu's quit) or by --frames: 300 frames after the last step it is\n"
    "                closed and the program ends with code 1. Each time another screen\n"
    "                comes to the front it prints \"step N screen D\" (D the screen's\n"
    "                dialog number, 0 for none: a running game); with the end statistics\n"
    "                of a game of several players (56) it also prints each row shown,\n"
    "                winners first: \"step N result <name> | <result> | <score> | <units> |\n"
    "                <credits>\"; a mission's end statistics print \"step N end statistics:\n"
    "                song FILE, time T, score S, marks ...\" (the song playing, the time and\n"
    "                score shown, a tick or cross for each objective)\n"
    "  --record FILE keeps the first game the program plays in FILE (a path from the working\n"
    "                folder) as the program ends, however it started (--level, the menus by\n"
    "                hand or by --input, a network lobby, --load or the load-game screen,\n"
    "                --replay): its set-up, its players (kinds, colours, teams, names), a\n"
    "                loaded save's name and digest, every order carried out at its frame\n"
    "                (every player's, a network game's other machines' too) and the world\n"
    "                checksum of every running frame; it plays on the fixed step (a replay\n"
    "                recorded so gives the file it replays); not with --reload\n"
    "  --replay FILE starts the game FILE recorded (its level with the recorded set-up and\n"
    "                players, a network game's on this machine alone, or the recorded save,\n"
    "                refused with code 2 when that save is no longer the one recorded) and\n"
    "                carries out its orders at their frames on the fixed step, in place of\n"
    "                the players' own (nothing is sent; the computer players think as they\n"
    "                did), comparing every frame's world checksum with the recorded one: the\n"
    "                first that differs is printed and the program ends with code 1; when all\n"
    "                match it says so and ends with 0. A file that is not a whole recording\n"
    "                of this program's version is refused (code 2)\n"
    "  --desync-at N a test option: after running frame N it moves this machine's first unit,\n"
    "                here only, so that a network game's machines go out of step (the\n"
    "                game's consistency check then ends the game on every machine with its\n"
    "                results; the program prints \"frame N unit moved out of step\")\n"
    "  --help        shows this text\n"
    "Without a display (neither DISPLAY nor WAYLAND_DISPLAY set, no SDL_VIDEODRIVER and no\n"
    "--headless) the game says so and does not start. Ctrl-C or SIGTERM close it as its\n"
    "window's close box does.\n";

struct Options {
    bool launch = false;
    bool log = false;
    bool headless = false;
    bool fixedStep = false;
    bool checksums = false;
    bool syncWaits = false;
    bool routes = false;
    bool missionState = false;
    bool managers = false;
    bool reload = false;
    int64_t frames = 0;
    int64_t saveAt = 0;
    int64_t humans = 0;
    int64_t desyncAt = 0;
    int64_t drawEvery = 1;
    std::string level;
    std::string saveName;
    std::string loadName;
    std::string resaveName;
    std::string input;
    std::string record;
    std::string replay;
};

// What the loop's hook drives.
struct Run {
    Options options;
    bool levelStarted = false;
    bool saved = false;
    bool desynced = false;
    bool leaving = false;
    bool closing = false;
    int32_t lastFrame = -1;
    int64_t menuPasses = 0;
    int result = 0;
    // The game's result as last printed (0 none, 1 won, 2 lost).
    int32_t resultSeen = 0;
};
Run run;

volatile std::sig_atomic_t closeAsked = 0;

// The skirmish a level for several players starts directly has this many players.
constexpr int32_t kDirectSkirmishPlayers = 4;

// ---- The player's steps (--input FILE) ----------------------------------------------------------

// Frames the game may still run after the last step before it is closed as failed.
constexpr int32_t kFramesAfterSteps = 300;
// The frames before and after an input step that are drawn, whatever --draw-every says.
constexpr int32_t kDrawnAroundStep = 8;

struct InputSteps {
    scriptedInput::Player player;
    bool started = false;
    int32_t frame = 0;
    // The clocks' frame counts of the last frame counted.
    int32_t menusFrame = -1;
    int32_t gameFrame = -1;
    // The screen last printed (-1 none yet).
    int32_t screen = -1;
    // The last frame drawn whole after the step last played.
    int32_t drawnUntil = -1;
};
InputSteps steps;

// The screen in front: the topmost active full screen or question box; 0 for none (a running
// game shows only its panels). In the front end the screens of the in-game panels' category
// (the load-game screen, the credits) count too.
int32_t frontScreen() {
    int32_t front = 0;
    int16_t frontZ = -1;
    for (int32_t id = 1; id < objectDialog::kDialogs; ++id) {
        const int32_t category = objectDialog::getCategory(id);
        const bool screen =
            category == 1 || category == 6 || (category == 5 && GAME_STATE == GAME_FRONTEND);
        if (!screen || !theObjectDialog.menus[id] || !theObjectDialog.isActive(id))
            continue;
        if (const int16_t z = theObjectDialog.getZ(id); z > frontZ) {
            front = id;
            frontZ = z;
        }
    }
    return front;
}

// The rows the end statistics of a game of several players show, in their order, so that the
// machines of a network game can be compared.
void reportEndStatistics() {
    const auto* stats =
        dynamic_cast<const MPEndStats*>(theObjectDialog.menus[MPEndStats::kDialogId]);
    if (!stats)
        return;
    for (int i = 0; i < MPEndStats::kRows; ++i) {
        const MPEndStats::row& r = stats->getRow(i);
        if (!r.empty())
            std::printf("step %d result %s | %s | %s | %s | %s\n", int(steps.frame), r.name.c_str(),
                        r.result.c_str(), r.score.c_str(), r.units.c_str(), r.credits.c_str());
    }
}

// Prints "step N screen D" when another screen came to the front, so that a check can follow
// where the steps went (and what the end statistics of a mission play and show).
void reportFrontScreen() {
    const int32_t screen = frontScreen();
    if (screen == steps.screen)
        return;
    steps.screen = screen;
    std::printf("step %d screen %d\n", int(steps.frame), int(screen));
    if (screen == MPEndStats::kDialogId)
        reportEndStatistics();
    // A mission's end statistics also say what they play and show.
    if (const auto* stats = screen == SPEndStats::kDialogId
                                ? dynamic_cast<const SPEndStats*>(theObjectDialog.menus[screen])
                                : nullptr)
        std::printf("step %d end statistics: %s\n", int(steps.frame), stats->describe().c_str());
    std::fflush(stdout);
}

bool typeIntoDialogs(int ch) {
    return theObjectDialog.typeChar(ch);
}

// The menus' frame slides open or shut on the wall clock: its frames are not counted, so that
// a step lands on the same screen however fast the machine draws.
bool menuFrameSliding() {
    return menuFrameAnimator && menuFrameAnimator->getMode() != oxANIMATOR_FINISHED &&
           !menuFrameAnimator->isFinished();
}

// Whether what a wait step waits for is so.
bool waitMet(scriptedInput::Until until, int32_t number) {
    switch (until) {
    case scriptedInput::Until::Screen:
        return frontScreen() == number;
    case scriptedInput::Until::Humans:
        return screenWaits::lobbyHumans() >= number;
    case scriptedInput::Until::Ready:
        return screenWaits::lobbyHumans() >= number && screenWaits::lobbyOkAnswers();
    case scriptedInput::Until::Sessions:
        return screenWaits::listedSessions() >= number;
    }
    return false;
}

// Plays the steps due; false when the game outlived its steps.
bool playInputSteps() {
    if (!steps.started) {
        // A game started directly (--level, --load) is played from its first running frame.
        if (!run.options.level.empty() || !run.options.loadName.empty()) {
            if (GAME_STATE != GAME_RUNNING)
                return true;
        } else {
            jxcMenu* menu = theObjectDialog.menus[DIALOG_MAIN_MENU];
            if (GAME_STATE != GAME_FRONTEND || !menu ||
                !theObjectDialog.isActive(DIALOG_MAIN_MENU) || menuFrameSliding())
                return true;
        }
        steps.started = true;
        steps.menusFrame = interfaceClock.getFrameCount();
        steps.gameFrame = gameClock.getFrameCount();
    } else {
        const int32_t menus = interfaceClock.getFrameCount();
        const int32_t game = gameClock.getFrameCount();
        // The end statistics stop both clocks: there every pass of the loop draws a frame and
        // counts as one.
        if (menus == steps.menusFrame && game == steps.gameFrame && GAME_STATE != GAME_END_STATS)
            return true;
        steps.menusFrame = menus;
        steps.gameFrame = game;
        if (menuFrameSliding())
            return true;
        ++steps.frame;
    }
    reportFrontScreen();
    const int32_t due = steps.player.nextFrame();
    steps.player.play(steps.frame);
    // What a click picks depends on the frames drawn before it (the pointer's picks over the
    // drawn scene): the frames around the steps are all drawn, however rarely the others are.
    if (steps.player.nextFrame() != due)
        steps.drawnUntil = steps.frame + kDrawnAroundStep;
    const int32_t next = steps.player.nextFrame();
    const bool stepNear =
        steps.frame <= steps.drawnUntil || (next >= 0 && next - steps.frame <= kDrawnAroundStep);
    theGateway.sceneDrawInterval = stepNear ? 1 : int32_t(run.options.drawEvery);
    return !steps.player.done() || steps.frame <= steps.player.lastFrame() + kFramesAfterSteps;
}

bool loadInputSteps(const std::string& path) {
    std::vector<scriptedInput::Event> events;
    std::string error;
    if (!scriptedInput::load(path, events, error)) {
        std::fprintf(stderr, "jx: %s\n", error.c_str());
        return false;
    }
    steps.player = scriptedInput::Player(std::move(events), typeIntoDialogs, waitMet);
    return true;
}

// ---- ---------------------------------------------------------------------------------------------

void onSignal(int) {
    closeAsked = 1;
}

void closeWindow() {
    if (run.closing || !mainWindow)
        return;
    run.closing = true;
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
}

// Leaves a running game for the menus, then closes: as the in-game menu's quit does.
void leaveThenClose() {
    if (gameInProgress || GAME_STATE == GAME_START) {
        if (!run.leaving) {
            run.leaving = true;
            leaveRequest = 1;
        }
        return;
    }
    closeWindow();
}

// Whether the level file's name is the given one, or ends in it after a backslash (the list
// names files as "..\WorldData\User\demo02.qlv"; "User\demo02.qlv" and "demo02.qlv" name it
// too). '/' is taken for '\'.
bool namesLevel(const char* file, const std::string& asked) {
    std::string name = asked;
    std::replace(name.begin(), name.end(), '/', '\\');
    const size_t length = std::strlen(file);
    if (name.empty() || name.size() > length)
        return false;
    const char* tail = file + (length - name.size());
    return strcasecmp(tail, name.c_str()) == 0 && (tail == file || tail[-1] == '\\');
}

// The list index of the one level the name gives; -1 (and why) for none or several.
int32_t findLevel(const std::string& name) {
    int32_t found = -1;
    int32_t matches = 0;
    for (int32_t i = 0; i < theJx.levels.count; ++i) {
        const levelData* level = theJx.levels[i];
        if (level && level->valid && level->fileName && namesLevel(level->fileName, name)) {
            found = i;
            ++matches;
        }
    }
    if (matches == 1)
        return found;
    std::fprintf(stderr, matches ? "jx: %s names several levels\n" : "jx: no level %s\n",
                 name.c_str());
    return -1;
}

void listLevels() {
    std::fprintf(stderr, "jx: the levels are:");
    if (theJx.levels.count == 0)
        std::fprintf(stderr, " none");
    for (int32_t i = 0; i < theJx.levels.count; ++i) {
        const levelData* level = theJx.levels[i];
        if (level && level->valid && level->fileName)
            std::fprintf(stderr, " %s", level->fileName);
    }
    std::fprintf(stderr, "\n");
}

// Starts the asked level as the skirmish set-up or the campaign would; false when it cannot.
bool startLevel() {
    const int32_t index = findLevel(run.options.level);
    if (index < 0) {
        listLevels();
        return false;
    }
    const levelData* level = theJx.levels[index];
    if (level->maxPlayers >= 2) {
        gameType = 0;
        const int64_t humans = std::max<int64_t>(run.options.humans, 1);
        std::fill(std::begin(skirmishSlotKinds), std::end(skirmishSlotKinds), 0);
        for (int32_t slot = 0; slot < kDirectSkirmishPlayers; ++slot)
            skirmishSlotKinds[slot] = slot < humans ? 1 : 2;
    } else {
        gameType = 1;
    }
    if (!cJxGamePlayers::startLevel(index)) {
        std::fprintf(stderr, "jx: the level %s did not load\n", run.options.level.c_str());
        return false;
    }
    return true;
}

// --managers: each computer player's managers after the frame.
void printManagers(int32_t frame) {
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (p && p->isComputer() && p->getBoltOns())
            std::printf("frame %d managers %d: %s\n", int(frame), int(p->getPlayerNumber()),
                        p->getBoltOns()->describe().c_str());
    }
    std::fflush(stdout);
}

// The loaded game's frame and world checksum before it runs a frame; the frame is not printed
// again as a running one.
// After a load: the loaded frame's checksum, and --resave's save of the game as it was read.
// False when that save failed.
bool afterLoad() {
    const int32_t frame = gameClock.getFrameCount();
    run.lastFrame = frame;
    std::printf("frame %d loaded world checksum %08x\n", int(frame), unsigned(computeWorldCrc()));
    if (run.options.missionState && eventHost)
        std::printf("frame %d loaded mission %s\n", int(frame), describeMissionState().c_str());
    std::fflush(stdout);
    const std::string& name = run.options.resaveName;
    if (name.empty())
        return true;
    if (!saveGame(name.c_str(), nullptr))
        return false;
    std::printf("frame %d saved again as %s\n", int(frame), name.c_str());
    std::fflush(stdout);
    return true;
}

// --desync-at: moves this machine's player's first unit (in the handles' order) by 8 along x and
// z, on this machine alone; false when it has none.
bool moveOneUnitOutOfStep() {
    const player* local = getLocalPlayer();
    int32_t cursor = 0;
    while (commandObj* object = obj_index_list::iterator::next(cursor)) {
        sob* unit = dynamic_cast<sob*>(object);
        if (unit && local && unit->owner == local) {
            unit->moveByXYZ(8.0f, 0.0f, 8.0f);
            return true;
        }
    }
    return false;
}

// Runs at the start of every pass of the window's pump, on the main thread.
void drive(void*) {
    if (closeAsked) {
        leaveThenClose();
        return;
    }
    if (run.closing || !mainWindow)
        return;
    if (run.leaving) {
        leaveThenClose();
        return;
    }
    const Options& o = run.options;
    if (!o.input.empty()) {
        const bool stepsLeft = playInputSteps();
        if (!steps.player.failure().empty()) {
            std::fprintf(stderr, "jx: %s: %s\n", o.input.c_str(), steps.player.failure().c_str());
            run.result = 1;
            return leaveThenClose();
        }
        if (!stepsLeft) {
            std::fprintf(stderr, "jx: the game still ran %d frames after the last input step\n",
                         int(kFramesAfterSteps));
            run.result = 1;
            return leaveThenClose();
        }
    }
    // Start-up pumps the window before the loop runs: the menus are up once the interface
    // clock has counted a frame of them.
    if (GAME_STATE == GAME_FRONTEND && interfaceClock.getFrameCount() < 1)
        return;
    if (GAME_STATE == GAME_FRONTEND && !gameInProgress) {
        if (!o.loadName.empty()) {
            if (run.levelStarted)
                return closeWindow();
            run.levelStarted = true;
            // A replay loads the save it was recorded from, and no other.
            if (std::string error;
                recordedGame::isReplaying() && !recordedGame::checkReplaySave(error)) {
                std::fprintf(stderr, "jx: %s\n", error.c_str());
                run.result = 2;
                return closeWindow();
            }
            if (!loadGame(o.loadName.c_str())) {
                run.result = 1;
                return closeWindow();
            }
            recordedGame::afterLoad(o.loadName.c_str());
            if (!afterLoad()) {
                run.result = 1;
                return leaveThenClose();
            }
            return;
        }
        if (!o.level.empty()) {
            if (run.levelStarted)
                return closeWindow();
            run.levelStarted = true;
            if (!startLevel()) {
                run.result = 1;
                if (gameInProgress || GAME_STATE == GAME_START)
                    leaveThenClose();
                else
                    closeWindow();
            }
            return;
        }
        // Input steps lead through the menus to a level: then --frames counts its frames.
        if (o.frames > 0 && o.input.empty() && ++run.menuPasses >= o.frames)
            closeWindow();
        return;
    }
    if (GAME_STATE != GAME_RUNNING)
        return;
    // The loop pumps more than once a frame when messages come: one line per frame.
    const int32_t frame = gameClock.getFrameCount();
    if (frame == run.lastFrame)
        return;
    run.lastFrame = frame;
    const bool recorded = recordedGame::isRecording() || recordedGame::isReplaying();
    const uint32_t checksum = o.checksums || recorded ? computeWorldCrc() : 0;
    if (o.checksums) {
        std::printf("frame %d world checksum %08x\n", int(frame), unsigned(checksum));
        std::fflush(stdout);
    }
    if (o.syncWaits) {
        std::printf("frame %d sync wait %lld us\n", int(frame),
                    (long long)frameSyncWaitTimes().lastUs);
        std::fflush(stdout);
    }
    if (o.missionState && eventHost) {
        std::printf("frame %d mission %s\n", int(frame), describeMissionState().c_str());
        std::fflush(stdout);
    }
    if (o.managers)
        printManagers(frame);
    // A mission's events decide its end: the frame that did it is printed once.
    if (const int32_t result = cJx::isResultShown(); result != run.resultSeen) {
        run.resultSeen = result;
        if (result == 1 || result == 2) {
            std::printf("frame %d the player %s\n", int(frame), result == 1 ? "wins" : "loses");
            std::fflush(stdout);
        }
    }
    if (recorded) {
        const recordedGame::Verdict verdict = recordedGame::runningFrame(frame, checksum);
        if (verdict == recordedGame::Verdict::Failed)
            run.result = 1;
        if (verdict != recordedGame::Verdict::Going)
            return leaveThenClose();
    }
    if (o.saveAt > 0 && frame == o.saveAt && !run.saved) {
        run.saved = true;
        if (!saveGame(o.saveName.c_str(), nullptr)) {
            run.result = 1;
            return leaveThenClose();
        }
        std::printf("frame %d saved as %s\n", int(frame), o.saveName.c_str());
        std::fflush(stdout);
        if (o.reload) {
            if (!loadGame(o.saveName.c_str())) {
                run.result = 1;
                return closeWindow();
            }
            if (!afterLoad()) {
                run.result = 1;
                return leaveThenClose();
            }
        }
    }
    if (o.desyncAt > 0 && frame == o.desyncAt && !run.desynced) {
        run.desynced = true;
        if (!moveOneUnitOutOfStep()) {
            std::fprintf(stderr, "jx: --desync-at: this machine's player has no unit to move\n");
            run.result = 1;
            return leaveThenClose();
        }
        std::printf("frame %d unit moved out of step\n", int(frame));
        std::fflush(stdout);
    }
    if (o.frames > 0 && frame >= o.frames)
        leaveThenClose();
}

bool parseCount(const char* text, int64_t& out) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (!*text || *end || value < 1)
        return false;
    out = value;
    return true;
}

// --record keeps the first game however it starts, but not one --reload replaces; --replay
// starts its game itself.
int checkRecordOptions(const Options& o) {
    if (!o.record.empty() && o.reload) {
        std::fprintf(stderr, "jx: --record keeps one game, and --reload would start another\n");
        return 2;
    }
    if (!o.replay.empty() && (!o.level.empty() || !o.loadName.empty() || o.saveAt > 0 || o.launch ||
                              !o.input.empty() || o.frames > 0)) {
        std::fprintf(stderr, "jx: --replay starts the recorded game and runs its frames: it "
                             "takes no --level, --load, --save-at, launch, --input or --frames\n");
        return 2;
    }
    return 0;
}

// 0 to run, else the program's exit code (2 for a wrong command line).
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (a == "launch") {
            o.launch = true;
        } else if (a == "log") {
            o.log = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--checksums") {
            o.checksums = true;
        } else if (a == "--sync-waits") {
            o.syncWaits = true;
        } else if (a == "--routes") {
            o.routes = true;
        } else if (a == "--humans" && hasValue) {
            if (!parseCount(argv[++i], o.humans) || o.humans > kDirectSkirmishPlayers) {
                std::fprintf(stderr, "jx: --humans needs a number from 1 to %d, not %s\n",
                             int(kDirectSkirmishPlayers), argv[i]);
                return 2;
            }
        } else if (a == "--desync-at" && hasValue) {
            if (!parseCount(argv[++i], o.desyncAt)) {
                std::fprintf(stderr, "jx: --desync-at needs a frame above 0, not %s\n", argv[i]);
                return 2;
            }
        } else if (a == "--draw-every" && hasValue) {
            if (!parseCount(argv[++i], o.drawEvery) || o.drawEvery > 1000000) {
                std::fprintf(stderr, "jx: --draw-every needs a number from 1 to 1000000, not %s\n",
                             argv[i]);
                return 2;
            }
        } else if (a == "--mission-state") {
            o.missionState = true;
        } else if (a == "--managers") {
            o.managers = true;
        } else if (a == "--reload") {
            o.reload = true;
        } else if (a == "--load" && hasValue) {
            o.loadName = argv[++i];
        } else if (a == "--resave" && hasValue) {
            o.resaveName = argv[++i];
        } else if (a == "--save-at" && i + 2 < argc) {
            if (!parseCount(argv[++i], o.saveAt)) {
                std::fprintf(stderr, "jx: --save-at needs a frame above 0, not %s\n", argv[i]);
                return 2;
            }
            o.saveName = argv[++i];
        } else if (a == "--input" && hasValue) {
            o.input = argv[++i];
        } else if (a == "--record" && hasValue) {
            o.record = recordedGame::userPath(argv[++i]);
        } else if (a == "--replay" && hasValue) {
            o.replay = recordedGame::userPath(argv[++i]);
        } else if (a == "--level" && hasValue) {
            o.level = argv[++i];
        } else if (a == "--frames" && hasValue) {
            if (!parseCount(argv[++i], o.frames)) {
                std::fprintf(stderr, "jx: --frames needs a number above 0, not %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "jx: unknown option %s\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (!o.resaveName.empty() && !o.reload && o.loadName.empty()) {
        std::fprintf(stderr, "jx: --resave saves a loaded game: it needs --load or --reload\n");
        return 2;
    }
    if (o.reload && o.saveAt == 0) {
        std::fprintf(stderr, "jx: --reload loads the save of --save-at, which is missing\n");
        return 2;
    }
    if (o.humans > 0 && o.level.empty()) {
        std::fprintf(stderr, "jx: --humans sets the players of the level --level starts\n");
        return 2;
    }
    if (!o.level.empty() && !o.loadName.empty()) {
        std::fprintf(stderr, "jx: --level and --load both start a game; give one\n");
        return 2;
    }
    if (o.launch && (!o.level.empty() || !o.loadName.empty())) {
        std::fprintf(stderr, "jx: a lobby's game starts no level of its own\n");
        return 2;
    }
    return checkRecordOptions(o);
}

// Opens the file of --record or reads the one of --replay (whose level the game then starts), both
// on the fixed step; 0, else the program's exit code.
int startRecordOrReplay(Options& o) {
    std::string error;
    if (!o.record.empty() && !recordedGame::startRecording(o.record, error)) {
        std::fprintf(stderr, "jx: %s\n", error.c_str());
        return 1;
    }
    if (!o.replay.empty()) {
        if (!recordedGame::startReplay(o.replay, error)) {
            std::fprintf(stderr, "jx: %s\n", error.c_str());
            return 2;
        }
        o.level = recordedGame::replayLevel();
        o.loadName = recordedGame::replaySave();
    }
    if (!o.record.empty() || !o.replay.empty())
        o.fixedStep = true;
    return 0;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Before the game allocates: its objects then lie on large pages.
    sys::preferLargePages();
    if (const int code = parse(argc, argv, run.options); code != 0)
        return code < 0 ? 0 : code;
    const Options& o = run.options;
    if (!o.input.empty() && !loadInputSteps(o.input))
        return 2;
    if (const int code = startRecordOrReplay(run.options); code != 0)
        return code;
    if (o.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Nothing is shown: the window keeps the frame's size, which spares presenting the
        // scaling to the window's size.
        winFitHeadlessWindows(true);
    } else if (!hasDisplay()) {
        std::fprintf(stderr, "jx: there is no display to show the game on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set); run it on a desktop, or with --headless\n");
        return 1;
    }
    // The clock's fixed step is the one of a recorded game; and the route worker's answers come
    // in the frame that asked, not when the thread is done, so that two runs play alike.
    if (o.fixedStep) {
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        waysmith::setSearchInFrame(true);
    }
    theGateway.sceneDrawInterval = int32_t(o.drawEvery);
    apath::printsRoutes = o.routes;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    winSetPumpHook(drive, nullptr);
    // Only the two words the game itself reads go on: it looks for them anywhere in its
    // command line, so a level's name must not reach it.
    std::vector<char*> words = {argv[0]};
    char launch[] = "launch";
    char log[] = "log";
    if (o.launch)
        words.push_back(launch);
    if (o.log)
        words.push_back(log);
    words.push_back(nullptr);
    const int result = jxMain(int(words.size()) - 1, words.data());
    winSetPumpHook(nullptr, nullptr);
    if (!recordedGame::finish() && run.result == 0)
        run.result = 1;
    return run.result != 0 ? run.result : result;
}
