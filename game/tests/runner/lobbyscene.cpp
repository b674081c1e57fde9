/*
 * Drives one machine of a two-machine lobby game from the main menu to the level and back.
 * request() fixes the role, writes the settings file the game is pointed to through the
 * environment, and queues the steps; play(), called once per pass, lets the driver work through
 * them. Each step pairs a condition to wait for with an action, mostly clicks or keys. All parts
 * share the one scene object, which gathers the record lines and the first failure for shared()
 * and fault(). request() must come before the game starts.
 */
#include "lobbyscene.h"

#include "gui/jxcbutton.h"
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/lobbysettings.h"
#include "gui/multmenu.h"
#include "gui/multsetupgame.h"
#include "gui/objectdialog.h"
#include "ingame/keys.h"
#include "netsession.h"
#include "netsystem.h"
#include "nplobby.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "steps.h"
#include "syspath.h"
#include "tests/support/journal.h"
#include "tests/support/testkeys.h"
#include "winevent.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "oxlockstep.h"

namespace lobbyScene {

namespace {

// Space went down for the intro and waits to be let go.
bool spaceHeld = false;

using sceneSteps::standsOpen;

constexpr int kStepPasses = 6000;
constexpr int32_t kMainMenu = 16;
constexpr int32_t kPlayers = 4;
// Two machines with four lines each send eight, more than the six the list may keep, so the limit
// is really put to the test.
constexpr int kChatLinesEach = 4;
constexpr int32_t kEnter = 13;
constexpr int32_t kLeaveFrame = 20;
// Measured on the steady clock, so a change of the system time cannot shorten or stretch it.
constexpr auto kHostLeaveWait = std::chrono::seconds(60);

struct Scene {
    Role role = Role::None;
    sceneSteps::Driver steps;
    std::vector<std::string> shared;
    std::string fault;
    // Set once a close has been posted, by fail() or by the last step; play() then does nothing
    // more, and fail() posts no second close.
    bool closedByRunner = false;
    std::chrono::steady_clock::time_point leaveWaitStart{};
    bool leaveWaitStarted = false;
};

Scene scene;

// The typed chat lines begin with this name and allChatSeen() tells the two machines apart by it,
// so the two names must differ and neither may begin with the other.
const char* myName() {
    return scene.role == Role::Host ? "Host" : "Guest";
}

// Null while the dialog's slot is empty or holds another type, since dynamic_cast passes null
// through. It is looked up afresh at each use, because the lobby goes away when the level starts.
multSetupGame* lobby() {
    return dynamic_cast<multSetupGame*>(theObjectDialog.menus[multSetupGame::kDialogId]);
}

// Keeps only the first reason, as later failures are often its consequences, but prints each one
// with the chat list and the unsent entry text while the lobby is open.
void fail(const std::string& why) {
    if (scene.fault.empty())
        scene.fault = why;
    std::fprintf(stderr, "jxrunner: the lobby scene: %s\n", why.c_str());
    for (int32_t i = 0; lobby() && i < lobby()->getChatLineCount(); ++i)
        std::fprintf(stderr, "jxrunner:   chat line: %s\n", lobby()->getChatLine(i));
    if (lobby() && lobby()->getChatEntry())
        std::fprintf(stderr, "jxrunner:   chat entry: \"%s\"\n",
                     lobby()->getChatEntry()->getText());
    if (!scene.closedByRunner) {
        scene.closedByRunner = true;
        winPostMessage(mainWindow, kCloseMessage, 0, 0);
    }
}

// Only for values that come out the same on both machines: a line naming the own role, for
// example, would make the two records differ.
void share(const std::string& line) {
    scene.shared.push_back(line);
    jxtest::note("lobby: " + line);
    std::printf("jxrunner: lobby: %s\n", line.c_str());
}

// Both machines' last chat lines are in the lobby's chat list (every line has come).
bool allChatSeen() {
    bool mine = false, other = false;
    const std::string last = " line " + std::to_string(kChatLinesEach);
    for (int32_t i = 0; lobby() && i < lobby()->getChatLineCount(); ++i) {
        const std::string line = lobby()->getChatLine(i);
        if (line.size() < last.size() ||
            line.compare(line.size() - last.size(), last.size(), last) != 0)
            continue;
        (line.rfind(myName(), 0) == 0 ? mine : other) = true;
    }
    return mine && other;
}

// The lobby's OK responds (the lobby greys it while the session is not ready for it).
bool okResponds() {
    return lobby() && !(lobby()->getOkButton()->state & jxComponant::kDisabled);
}

// Aims at the middle of a line: entry 2 lies 2.5 line heights below the layout's position. The
// lobby must be open, since the pointer is not checked here.
void clickCountEntry(int entry) {
    const jxcComboBox* c = lobby()->getPlayerCountCombo();
    scene.steps.click(int32_t(c->layout->position.x) + 3,
                      int32_t(c->layout->position.z + c->lineHeight * (float(entry) + 0.5f)));
}

// The role must be set before this runs, as the host's and the guest's middle steps are chosen
// here and not while playing. The lambdas name scene.steps because they capture nothing and so
// cannot use the local s.
void buildSteps() {
    sceneSteps::Driver& s = scene.steps;
    s.add({"the main menu", [] { return GAME_STATE == GAME_FRONTEND && standsOpen(kMainMenu); },
           [] { scene.steps.click(320, 156); }});
    // The joined machine's network button fails until the host's session is there: the menu
    // stays, and the button is pressed again.
    s.add({"the lobby",
           [] {
               if (standsOpen(multSetupGame::kDialogId) && lobby())
                   return true;
               // The condition itself presses the button again, but only once the earlier input
               // has been used up; otherwise each pass would queue another click.
               if (standsOpen(kMainMenu) && !scene.steps.inputPending())
                   scene.steps.click(320, 156);
               return false;
           },
           [] {
               share(std::string("lobby of ") + std::to_string(lobbyPlayerCount) +
                     " players: terrain " + lobby()->getTerrainText() + ", size " +
                     lobby()->getSizeText());
           }});
    // The chat goes to the players in the session: both wait for each other.
    s.add({"the other player", [] { return networkSystem().getNumHumanPlayers() >= 2; },
           [] {
               // Enter ends the field's focus: each line is typed after a click on it.
               for (int i = 1; i <= kChatLinesEach; ++i) {
                   scene.steps.clickOn(lobby()->getChatEntry());
                   scene.steps.type(std::string(myName()) + " line " + std::to_string(i));
                   scene.steps.type(std::string(1, char(kEnter)));
               }
           }});
    // Waiting for the own input to drain as well keeps the next step's clicks from mixing with
    // typing still under way.
    s.add({"both machines' chat",
           [] { return lobby() && !scene.steps.inputPending() && allChatSeen(); },
           [] {
               share("chat lines " + std::to_string(lobby()->getChatLineCount()) + " at most");
               if (lobby()->getChatLineCount() > multSetupGame::kChatLines)
                   fail("the chat list holds more than six lines");
           }});
    if (scene.role == Role::Host) {
        s.add({"the host's player count", [] { return lobby() != nullptr; },
               [] { scene.steps.clickOn(lobby()->getPlayerCountCombo()); }});
        s.add({"the player count's list",
               [] { return lobby() && lobby()->getPlayerCountCombo()->open; },
               [] { clickCountEntry(2); }});
        s.add({"the other player ready",
               [] {
                   // All three are needed before the click: the count of four has taken effect,
                   // the other player has reported ready, and the button is not greyed.
                   return lobby() && lobbyPlayerCount == kPlayers &&
                          networkSystem().allPlayersReadyExceptMe() && okResponds();
               },
               [] { scene.steps.clickOn(lobby()->getOkButton(), 26, 13); }});
    } else {
        s.add({"the host's map",
               [] {
                   // The terrain reads "?" while there is no map, so a real name together with the
                   // count of four shows that the host's choice has arrived.
                   return lobby() && lobbyPlayerCount == kPlayers &&
                          std::strcmp(lobby()->getTerrainText(), "?") != 0 && okResponds();
               },
               [] { scene.steps.clickOn(lobby()->getOkButton(), 26, 13); }});
    }
    // Space skips the intro flight and its soundtrack, as a player does.
    s.add({"the level running", [] { return GAME_STATE == GAME_RUNNING; },
           [] {
               jxtest::pushKey(kScanSpace, true);
               spaceHeld = true;
           }});
    s.add(
        {"the level started",
         [] {
             // The key is let go on the first poll of this condition, whatever the rest of it
             // gives; spaceHeld keeps later polls from sending further releases.
             if (spaceHeld)
                 jxtest::pushKey(kScanSpace, false);
             spaceHeld = false;
             return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() >= kLeaveFrame &&
                    isTrackingCamDone();
         },
         [] {
             std::string names;
             for (int i = 0; i < kSkirmishSlots; ++i)
                 if (lobbyPlayerNames[i])
                     names += std::string(" ") + lobbyPlayerNames[i];
             share(
                 "game started: players" + names + ", credits " +
                 std::to_string(lobbyStartCredits) + ", tech " + std::to_string(lobbyTechLevel) +
                 ", map " +
                 networkSystem().getSessionInfo(networkSystem().getCurrentSession())->getMapName());
         }});
    // The joined machine leaves first; the host once it has gone.
    s.add({"the other machine gone",
           [] {
               // The guest passes at once and leaves. The host starts its wait at the first poll
               // and goes on when fewer than two players remain or after 60 seconds, so a guest
               // that never drops out cannot hold it here for good.
               if (scene.role == Role::Join)
                   return true;
               if (!scene.leaveWaitStarted) {
                   scene.leaveWaitStarted = true;
                   scene.leaveWaitStart = std::chrono::steady_clock::now();
               }
               return networkSystem().getNumHumanPlayers() < 2 ||
                      std::chrono::steady_clock::now() - scene.leaveWaitStart > kHostLeaveWait;
           },
           [] { leaveRequest = 1; }});
    s.add({"the menus again", [] { return GAME_STATE == GAME_FRONTEND && !gameInProgress; },
           [] {
               scene.closedByRunner = true;
               winPostMessage(mainWindow, kCloseMessage, 0, 0);
           }});
}

} // namespace

bool request(Role role) {
    scene.role = role;
    const std::string folder = sys::userFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "jxrunner: no user folder for the lobby's settings\n");
        return false;
    }
    npConnectionSettings settings;
    settings.role = role == Role::Host ? npLobbyHost : npLobbyJoin;
    std::snprintf(settings.playerName, sizeof settings.playerName, "%s", myName());
    std::snprintf(settings.map, sizeof settings.map, "demo02");
    std::snprintf(settings.desc.name, sizeof settings.desc.name, "jxlobby");
    settings.desc.application = netApplicationGuid;
    settings.desc.flags = netSessionFlags;
    settings.desc.maxPlayers = kPlayers;
    const std::string file = folder + "/lobby.txt";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // name goes into the environment.
    std::ofstream(file) << npWriteLobbySettings(settings);
    setenv("JX_LOBBY_SETTINGS", file.c_str(), 1);
    buildSteps();
    return true;
}

Role role() {
    return scene.role;
}

void play() {
    if (scene.role == Role::None || scene.closedByRunner)
        return;
    // A false return means the current step used up its passes; fail() then closes the game, and
    // the step's name tells where it stuck.
    if (!scene.steps.play(kStepPasses))
        fail(std::string("waited too long for ") + scene.steps.waitingFor());
}

const std::vector<std::string>& shared() {
    return scene.shared;
}

// A recorded failure goes before the unfinished step, because closing the game after a failure
// also leaves steps undone. Without a requested role the result is empty.
std::string fault() {
    if (scene.role == Role::None)
        return "";
    if (!scene.fault.empty())
        return "the lobby scene: " + scene.fault;
    if (!scene.steps.done())
        return std::string("the lobby scene: the game ended before ") + scene.steps.waitingFor();
    return "";
}

} // namespace lobbyScene
