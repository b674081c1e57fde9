/*
 * Plays a whole game by pointer and keyboard through a list of steps, each a name, a condition to
 * wait for and an action to take once it holds. request fills the list before the loop runs; play
 * is then called pass after pass, records the world's checksum and lets the driver move along the
 * list. The actions send input, write notes and ask for pictures, and the next step's condition
 * waits for what they bring about. One Scene object holds everything that must last between
 * passes. The first fault is kept and closes the window; pictures are only read and compared in
 * fault, which is meant for after the game has ended.
 */
#include "frontendscene.h"

#include "gui/frontendscreens.h"
#include "gui/jxcbutton.h"
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/lobbysettings.h"
#include "gui/mpendstats.h"
#include "gui/multsetupgame.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemenu.h"
#include "ingame/ingamemessage.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
#include "ingame/minimapmenu.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/savegame.h"
#include "steps.h"
#include "tests/support/journal.h"
#include "tests/support/testkeys.h"
#include "winevent.h"
#include "world/comandob.h"
#include "world/worldsync.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace frontEndScene {

namespace {

// Space went down for the intro, or Escape for the in-game menu, and waits to be let go.
bool spaceHeld = false;
// Each flag is set by the action that presses the key and cleared by the condition of the step
// after it, so the release is pushed once although that condition may be asked on many passes.
bool escapeHeld = false;

using sceneSteps::standsOpen;
using sceneSteps::Step;

constexpr int kStepPasses = 4000;
constexpr auto kQuitWait = std::chrono::seconds(60);
// The frame numbers from here to kDecideFrame are lower bounds tested with >=, so a step that
// comes late still runs. They rise in the order of the steps (10, 30, 50, 55, 60, 70, 90); a
// number lower than an earlier step's would no longer make its step wait.
constexpr int32_t kSkipFrame = 10;
// A Radar of the local player's is finished at once, with a ping on the map's middle, so that
// the minimap panel shows the map (territories, units, the ping, the view cone) rather than the
// static; its picture some frames later.
constexpr int32_t kRadarFrame = 30;
constexpr int32_t kPanelFrame = 50;
constexpr int32_t kRadarType = 32;
// Added to both x and z of the player's land corner, so a corner at 20, 30 puts the Radar at 32,
// 42.
constexpr float kRadarInland = 12.0f;
// The quick save (the development key's request): its frame, the scene with the saving text
// over it, pictured.
constexpr int32_t kQuickSaveFrame = 55;
constexpr int32_t kPauseFrame = 60;
constexpr int32_t kMenuFrame = 70;
constexpr int32_t kDecideFrame = 90;
// Character codes, sent through type as strings of one character, unlike Space and Escape, which
// are pushed as scan codes.
constexpr int32_t kBackspace = 8;
constexpr int32_t kEnter = 13;
constexpr int32_t kPlayers = 4;
constexpr int32_t kMainMenu = 16;
// Edges may fall a pixel apart with other rounding (as the level's own picture allows).
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

struct Scene {
    bool requested = false;
    sceneSteps::Driver steps;
    // Starts at -1 so that frame 0 also counts as new. It keeps a frame that several passes see
    // from being recorded more than once.
    int32_t lastChecksumFrame = -1;
    // Set by the last step alone. Until then play does not start the wait for the game to end.
    bool quitClicked = false;
    // The zero time point means that the wait has not begun.
    std::chrono::steady_clock::time_point quitAt{};
    // Set by the first fault. It stops play from driving the game further and keeps the close
    // message from being posted twice.
    bool closedByRunner = false;
    std::string fault;
    // The pictures asked for: golden name, the game's file and the rectangle of the screen compared
    // (width 0: all of it).
    struct picture {
        // The golden image's name and the file that askForPicture named. The file is opened only
        // in fault, long after the request.
        std::string name, file;
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<picture> pictures;
};

Scene scene;

// Keeps the first fault for the report, as later ones often follow from it, but prints each. It
// does not leave the caller: an action that cannot go on after a fault has to return by itself, as
// the Radar step does.
void fail(const std::string& why) {
    if (scene.fault.empty())
        scene.fault = why;
    std::fprintf(stderr, "jxrunner: the front-end scene: %s\n", why.c_str());
    if (!scene.closedByRunner) {
        scene.closedByRunner = true;
        winPostMessage(mainWindow, kCloseMessage, 0, 0);
    }
}

void click(int32_t x, int32_t y) {
    scene.steps.click(x, y);
}

void clickOn(const jxComponant* c, int32_t dx = 3, int32_t dy = 3) {
    scene.steps.clickOn(c, dx, dy);
}

void type(const std::string& text) {
    scene.steps.type(text);
}

// Null while the dialog is not there or is of another type, so the lobby steps' conditions test it
// before their actions use it.
multSetupGame* lobby() {
    return dynamic_cast<multSetupGame*>(theObjectDialog.menus[multSetupGame::kDialogId]);
}

void note(const std::string& what) {
    jxtest::note("front end: " + what);
    std::printf("jxrunner: front end: %s\n", what.c_str());
}

// Leaves the rectangle at width 0, which stands for the whole screen. The picture is only asked
// for here, so the step after it waits for pictureTaken before any input changes the screen.
void askPicture(const char* name) {
    scene.pictures.push_back({name, sceneKit::askForPicture()});
}

// The picture of a dialog's rectangle alone.
void askPictureOf(const char* name, const jxcMenu& menu) {
    // A layout's z is the screen's y. Positions and sizes lose their fractions, so 10.7 becomes
    // 10.
    const dInfo& r = *menu.layout;
    scene.pictures.push_back({name, sceneKit::askForPicture(), int(r.position.x), int(r.position.z),
                              int(r.size.x), int(r.size.z)});
}

// Null when the dialog is not there, or when the look-up finds nothing. The look-up takes signed
// ids, so an id from 0x8000 up is passed as a negative number.
jxComponant* widgetOf(int32_t dialog, uint16_t id) {
    jxcMenu* m = theObjectDialog.menus[dialog];
    return m ? m->findComponant(int16_t(id)) : nullptr;
}

// True as well when no picture was asked for, so it tells something only in a step that follows a
// request.
bool pictureTaken() {
    return screenshotCount == 0;
}

// The conditions and actions look up dialogs and players afresh instead of capturing pointers,
// since these come and go while the list is played. Each step builds on the screen the one before
// it left, so steps cannot be moved alone. Every call appends the whole list, so it is to be
// called once.
void buildSteps() {
    sceneSteps::Driver& s = scene.steps;
    s.add({"the main menu", [] { return GAME_STATE == GAME_FRONTEND && standsOpen(kMainMenu); },
           [] { click(320, 200); }});
    s.add({"the skirmish lobby", [] { return standsOpen(multSetupGame::kDialogId) && lobby(); },
           [] { clickOn(lobby()->getPlayerCountCombo()); }});
    s.add({"the player count's list",
           [] { return lobby() && lobby()->getPlayerCountCombo()->open; },
           [] {
               const jxcComboBox* c = lobby()->getPlayerCountCombo();
               // The third line: four players.
               click(int32_t(c->layout->position.x) + 3,
                     int32_t(c->layout->position.z + c->lineHeight * 2.5f));
           }});
    s.add({"four players", [] { return lobby() && lobbyPlayerCount == kPlayers; },
           [] {
               note("lobby of " + std::to_string(lobbyPlayerCount) + " players, map row " +
                    std::to_string(lobby()->getMapCombo()->getValue()));
               clickOn(lobby()->getCreditsField());
               // Five backspaces clear up to five characters, enough for a value such as 10000.
               // What is left would stay in front of or behind the typed digits.
               for (int i = 0; i < 5; ++i)
                   type(std::string(1, char(kBackspace)));
               type("25000");
               type(std::string(1, char(kEnter)));
           }});
    s.add({"the credits typed", [] { return lobby() != nullptr; },
           [] {
               note(std::string("credits shown ") + lobby()->getCreditsField()->getText());
               // The typed 25000 must have been cut to the limit. The text is compared exactly, so
               // another way of writing the number fails too.
               if (std::string(lobby()->getCreditsField()->getText()) != "10000")
                   fail("25000 credits were not cut to 10000");
               clickOn(lobby()->getUnitsField());
               for (int i = 0; i < 3; ++i)
                   type(std::string(1, char(kBackspace)));
               type("250");
               type(std::string(1, char(kEnter)));
           }});
    s.add({"the unit limit typed", [] { return lobby() != nullptr; },
           [] {
               note(std::string("unit limit shown ") + lobby()->getUnitsField()->getText());
               if (std::string(lobby()->getUnitsField()->getText()) != "100")
                   fail("a unit limit of 250 was not cut to 100");
               clickOn(lobby()->getSlotCombo(1));
           }});
    s.add({"the second slot human", [] { return lobby() != nullptr; },
           [] {
               std::string states;
               // One number per slot, run together, so that the note and the fault show the whole
               // lobby at once.
               for (int i = 0; i < multSetupGame::kSlots; ++i)
                   states += std::to_string(lobby()->getSlotState(i));
               note("slots " + states);
               // Both slots are checked: making slot 1 the human one must also have turned slot 0
               // over to the computer.
               if (lobby()->getSlotState(0) != multSetupGame::kComputer ||
                   lobby()->getSlotState(1) != multSetupGame::kHuman)
                   fail("the second slot did not become the human one: " + states);
               clickOn(lobby()->getOkButton(), 26, 13);
           }});
    s.add({"the level's intro",
           [] { return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() >= kSkipFrame; },
           [] {
               // Space skips the intro flight, as a player does; it is let go next pass.
               jxtest::pushKey(kScanSpace, true);
               spaceHeld = true;
               click(600, 20);
           }});
    s.add(
        {"the intro skipped",
         [] {
             // The release comes before the camera test, so the key goes up on the first pass that
             // asks this condition, whether or not the intro is over.
             if (spaceHeld)
                 jxtest::pushKey(kScanSpace, false);
             spaceHeld = false;
             return isTrackingCamDone();
         },
         [] { note("the intro skipped at frame " + std::to_string(gameClock.getFrameCount())); }});
    s.add({"the local Radar",
           [] { return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() >= kRadarFrame; },
           [] {
               player* local = getLocalPlayer();
               // Without a local player the default position is used and no Radar is made, so one
               // test below covers a missing player, a failed creation and a type that is not a
               // Radar.
               const objpos corner = local ? sceneKit::landCorner(local) : objpos();
               const objpos at(corner.x + kRadarInland, 0.0f, corner.z + kRadarInland);
               commandObj* radar = local ? local->makeObject(kRadarType, at, 0, 1, 1, 1) : nullptr;
               if (!radar || !radar->isRadar()) {
                   fail("no working Radar was made for the local player");
                   return;
               }
               if (!theMinimap) {
                   fail("the running game has no minimap");
                   return;
               }
               // The middle is the sum of the two halves: bounds of 10 and 110 give 5 + 55 = 60.
               theMinimap->addPingAt(playableArea.getMin().x / 2 + playableArea.getMax().x / 2,
                                     playableArea.getMin().y / 2 + playableArea.getMax().y / 2,
                                     24.0f, 2, true);
               note("a Radar at " + std::to_string(int(at.x)) + "," + std::to_string(int(at.z)) +
                    " and a ping on the map's middle");
           }});
    s.add({"the minimap panel",
           [] {
               return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() >= kPanelFrame &&
                      minimapMenu::current();
           },
           [] {
               // Noted before the check, so the record shows the state even when the step fails.
               note(std::string("the minimap ") + (minimap::hasRadar ? "with" : "without") +
                    " the radar's map");
               if (!minimap::hasRadar)
                   fail("the Radar did not give the map");
               askPictureOf("minimap_panel", *minimapMenu::current());
           }});
    // An empty action: the step is there only to hold the list until the panel's picture is taken.
    s.add({"the minimap panel's picture", [] { return pictureTaken(); }, [] {}});
    s.add(
        {"the quick save's frame",
         [] { return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() >= kQuickSaveFrame; },
         [] {
             note("quick save asked at frame " + std::to_string(gameClock.getFrameCount()));
             // The save and the picture are requested in the same action, so that the picture can
             // catch the text shown while saving.
             quickSaveRequest = true;
             askPicture("quick_save");
         }});
    // Waits for the save request to be dropped as well as for the picture; looking for the file
    // sooner could report a save that was still to be written.
    s.add({"the quick save's picture", [] { return pictureTaken() && !quickSaveRequest; },
           [] {
               if (!saveGameExists(kQuickSaveName))
                   fail(std::string("the quick save wrote no save: ") + saveGameError());
           }});
    s.add({"the running level",
           [] { return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() >= kPauseFrame; },
           [] {
               // These values are only noted here, not tested; they show what the lobby handed to
               // the level.
               note("level started: credits " + std::to_string(lobbyStartCredits) +
                    ", unit limit " + std::to_string(lobbyMaxUnits) + ", slots " +
                    std::to_string(skirmishSlotKinds[0]) + std::to_string(skirmishSlotKinds[1]));
               // The pause key's effect.
               theObjectDialog.openDialog(pauseBox::kDialogId, 0, 0x15, false);
           }});
    s.add({"the pause box",
           [] { return GAME_STATE == GAME_PAUSED && theObjectDialog.menus[pauseBox::kDialogId]; },
           [] {
               note("paused at frame " + std::to_string(gameClock.getFrameCount()));
               askPicture("pause_box");
           }});
    s.add({"the pause box's picture", [] { return pictureTaken(); },
           [] {
               const jxcMenu* box = theObjectDialog.menus[pauseBox::kDialogId];
               // The middle of the box on both axes: a position of 200 and a size of 240 give 320.
               click(int32_t(box->layout->position.x + box->layout->size.x / 2),
                     int32_t(box->layout->position.z + box->layout->size.z / 2));
           }});
    s.add({"the in-game menu's key",
           [] { return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() >= kMenuFrame; },
           [] {
               // Escape opens the in-game menu, as a player opens it; let go next pass.
               jxtest::pushKey(kScanEscape, true);
               escapeHeld = true;
           }});
    s.add({"the in-game menu",
           [] {
               if (escapeHeld)
                   jxtest::pushKey(kScanEscape, false);
               escapeHeld = false;
               // The quit button must be found too, because the action passes it straight to
               // clickOn.
               return standsOpen(inGameMenu::kDialogId) &&
                      widgetOf(inGameMenu::kDialogId, inGameMenu::kQuitButton);
           },
           [] {
               note("the in-game menu at frame " + std::to_string(gameClock.getFrameCount()));
               clickOn(widgetOf(inGameMenu::kDialogId, inGameMenu::kQuitButton), 20, 8);
           }});
    s.add({"the in-game quit question", [] { return standsOpen(ingameMessage::kWideDialogId); },
           [] {
               note("the in-game quit question asked");
               askPicture("quit_box_in_game");
           }});
    s.add({"the in-game quit question's picture", [] { return pictureTaken(); },
           [] {
               // Its first answer, "No": back to the menu.
               clickOn(widgetOf(ingameMessage::kWideDialogId, uint16_t(ingameMessage::kButtonA)),
                       20, 8);
           }});
    s.add({"the in-game menu again",
           [] {
               // The question must be gone as well, since the menu's own state alone would not
               // show that the answer was taken.
               return !theObjectDialog.menus[ingameMessage::kWideDialogId] &&
                      standsOpen(inGameMenu::kDialogId);
           },
           [] {
               note("the quit question answered no");
               clickOn(widgetOf(inGameMenu::kDialogId, inGameMenu::kResumeButton), 20, 8);
           }});
    s.add({"the game resumed and decided",
           [] { return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() >= kDecideFrame; },
           [] {
               note("resumed; the game decided at frame " +
                    std::to_string(gameClock.getFrameCount()));
               // Decided as the win rules decide it: the local player won, the others
               // lost, at this second of the game.
               const int32_t second = int32_t(gameClock.getTime() / 1000);
               // Slot 0 is left out, and slots without a player are skipped.
               for (int32_t slot = 1; slot < cJxGamePlayers::kSlots; ++slot) {
                   player* p = cJxGamePlayers::getPlayer(slot);
                   if (!p)
                       continue;
                   p->setResultState(p == getLocalPlayer() ? player::kWon : player::kLost);
                   p->setEndTime(second);
               }
               gameOutcome = OUTCOME_WON;
               // Called last, so that every player's result, the end time and the outcome are
               // already set when the game goes over to its statistics.
               theJx.endGameWithResult(1, true);
           }});
    s.add({"the end statistics",
           [] {
               return GAME_STATE == GAME_END_STATS &&
                      theObjectDialog.menus[MPEndStats::kDialogId] &&
                      theObjectDialog.isActive(MPEndStats::kDialogId);
           },
           [] {
               const auto* stats =
                   dynamic_cast<MPEndStats*>(theObjectDialog.menus[MPEndStats::kDialogId]);
               // Without a statistics dialog of the right type no rows are noted, and the picture
               // is still asked for. Empty rows are skipped, but the others keep their own row
               // number.
               for (int i = 0; stats && i < MPEndStats::kRows; ++i)
                   if (!stats->getRow(i).empty())
                       note("row " + std::to_string(i) + ": " + stats->getRow(i).name + "|" +
                            stats->getRow(i).result + "|" + stats->getRow(i).score);
               askPicture("end_statistics");
           }});
    s.add({"the end statistics' picture", [] { return pictureTaken(); }, [] { click(70, 369); }});
    // The first step waited for the same menu; gameInProgress makes sure that the skirmish has
    // really been left.
    s.add({"the main menu again",
           [] { return GAME_STATE == GAME_FRONTEND && !gameInProgress && standsOpen(kMainMenu); },
           [] {
               note("back in the main menu");
               click(320, 376);
           }});
    s.add({"the quit question", [] { return standsOpen(ingameMessage::kDialogId); },
           [] {
               note("the quit question asked");
               askPicture("quit_box");
           }});
    // The quit question's box: its first answer (224, 348, 48 x 24) ends the game.
    s.add({"the quit question's picture", [] { return pictureTaken(); },
           [] {
               // Set before the click, so that the mark stands however soon the game acts on it.
               // The point is the answer's middle: 224 + 24 = 248 and 348 + 12 = 360.
               scene.quitClicked = true;
               click(248, 360);
           }});
}

} // namespace

void request() {
    scene.requested = true;
    buildSteps();
}

bool requested() {
    return scene.requested;
}

// The checksum is taken before the driver runs, so a frame's value does not yet include what this
// pass's action does to the world. After a fault nothing more is recorded or played.
void play() {
    if (!scene.requested || scene.closedByRunner)
        return;
    // The world checksum of every running frame, against the recorded regression.
    if (GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() != scene.lastChecksumFrame) {
        scene.lastChecksumFrame = gameClock.getFrameCount();
        char line[64];
        // The longest line is 15 characters of text, 11 of number, a space and 8 hex digits, 35 in
        // all, well within the buffer.
        std::snprintf(line, sizeof line, "world checksum %d %08x", int(scene.lastChecksumFrame),
                      unsigned(computeWorldCrc()));
        jxtest::note(line);
    }
    if (!scene.steps.play(kStepPasses)) {
        fail(std::string("waited too long for ") + scene.steps.waitingFor());
        return;
    }
    // The wait starts only when the list is finished, its input has been handed over and the quit
    // was clicked.
    if (!scene.steps.done() || scene.steps.inputPending() || !scene.quitClicked)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (scene.quitAt == std::chrono::steady_clock::time_point{})
        scene.quitAt = now;
    // Reached only while the loop still runs; a game that quits as asked stops calling play before
    // the minute is over.
    if (now - scene.quitAt > kQuitWait)
        fail("the game still ran after the quit was answered");
}

// The order matters: a recorded fault also leaves steps undone, so it is reported first and the
// unfinished list only when nothing else explains it. A run that never asked for the scene has no
// fault.
std::string fault(const char* copyStem) {
    if (!scene.requested)
        return "";
    if (!scene.fault.empty())
        return "the front-end scene: " + scene.fault;
    if (!scene.steps.done())
        return std::string("the front-end scene: the game ended before ") +
               scene.steps.waitingFor();
    for (const auto& p : scene.pictures) {
        const std::string& name = p.name;
        dx8golden::Picture picture;
        std::string why = sceneKit::readPicture(p.file, picture);
        // Only pictures asked for with a rectangle are cut; the others are compared whole.
        if (why.empty() && p.width > 0)
            picture = sceneKit::cutPicture(picture, p.x, p.y, p.width, p.height);
        // A stem of "out/run" and the name quit_box give "out/run_quit_box.png". Without a stem
        // matchGolden gets a null pointer instead of an empty name.
        const std::string copy = copyStem ? std::string(copyStem) + "_" + name + ".png" : "";
        if (why.empty())
            why = sceneKit::matchGolden(picture, copyStem ? copy.c_str() : nullptr, name.c_str(),
                                        kTolerance);
        // The first picture that cannot be read or does not match ends the loop, so those after it
        // are not looked at.
        if (!why.empty())
            return "the front-end scene's picture " + name + ": " + why;
    }
    return "";
}

} // namespace frontEndScene
