// jxrunner: the game's own entry with every game library, run headless on the staged data. A script
// in the window's pump drives it the way a player would: the menus for some frames, optionally the
// skirmish level for 300 running frames and back to the menus, then the window is closed. The clock
// runs on its fixed step, so two runs record the same calls, the same game time and the same world
// checksums (one every running frame, the level's also compared with a committed recording), and
// the level's running frame that the game's own screenshot takes is the same picture, compared with
// a golden image. What the sound output played is watched on the side (it never reaches the record:
// sound is wall-clock time), and so is the music: the menu song in the menus, the level song and
// the moods the runner asks of it in the level.
#include "aircraftscene.h"
#include "aiscene.h"
#include "audio/ambientscape.h"
#include "audio/musicplayer.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "basescene.h"
#include "buildings/terrfeat.h"
#include "buildingscene.h"
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "dlgmessagebox.h"
#include "duelscene.h"
#include "effectscene.h"
#include "factoryscene.h"
#include "frontendscene.h"
#include "golden.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "holderscene.h"
#include "infantryscene.h"
#include "ingame/inventory.h"
#include "ingame/levelfiles.h"
#include "ingame/mousep.h"
#include "landscene.h"
#include "livescene.h"
#include "lobbyscene.h"
#include "menuscene.h"
#include "mission/errorsinks.h"
#include "missionscene.h"
#include "neterror.h"
#include "netfilebuffer.h"
#include "netsession.h"
#include "netsystem.h"
#include "npguid.h"
#include "oxcamera.h"
#include "oxmovie.h"
#include "oxscene.h"
#include "players/advpm.h"
#include "players/battlestats.h"
#include "players/gameplayers.h"
#include "players/gameresults.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "previewscene.h"
#include "scenekit.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/modelcache.h"
#include "shell/startup.h"
#include "shipscene.h"
#include "skirmishscene.h"
#include "sndsound.h"
#include "structurescene.h"
#include "syspath.h"
#include "tests/support/journal.h"
#include "tests/support/playerstores.h"
#include "tests/support/resets.h"
#include "testtank.h"
#include "testvehicle.h"
#include "unitscene.h"
#include "winevent.h"
#include "winmessagebox.h"
#include "winwindow.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/dummypanel.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/selectunit.h"
#include "world/shield.h"
#include "world/shot.h"
#include "world/tflag.h"
#include "world/waysmith.h"
#include "world/worldsync.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr const char* kUsage =
    "usage: jxrunner [--menu-frames N] [--level | --timed | --host | --join] [--record FILE]\n"
    "                [--picture FILE] [--shared FILE] [--expect-sound | --expect-silence]\n"
    "                [--render-ticks N]\n"
    "                [--draw-every-frame | --draw-until-picture | --draw-every N]\n"
    "                [--building | --factory | --holder | --preview | --mission | --structures |\n"
    "                --ai [--disturb] [--reload-ai] |\n"
    "                --skirmish [--disturb] [--computers N] [--frames N | --long]\n"
    "                [--all-managers] |\n"
    "                --units | --infantry | --aircraft |\n"
    "                --ships | --land | --band | --effects |\n"
    "                --duels --duel-part K/6]\n"
    "                [--script FILE [--hold-at N FILE]] [--pump-twice] [--front-end]\n"
    "                [--lobby-host | --lobby-join] [--record-input | --play-input]\n"
    "                [--live STATUS]\n"
    "Runs the game headless on the staged data: start-up, the menus for N frames (default 30),\n"
    "with --level the skirmish level (the first of the list for several players; one human and\n"
    "three computer players) for 300 running frames and back to the menus, then the window is\n"
    "closed; every unit and building the level made must be in its owner's store, the test\n"
    "vehicle must drive its route and two players' test tanks must spot each other, take each\n"
    "other as targets and the two crowded ones step apart.\n"
    "--record writes the calls made and the game time. Paths of the command line are taken from\n"
    "the caller's folder.\n"
    "Any \"Fatal Error\" reported (a message box or the game's error report) fails the run. The\n"
    "level's own scenes compare the world checksum of every running frame with the recorded\n"
    "regression game/tests/runner/golden/level_checksums.txt, a scene played alone (but the\n"
    "duels and the band) with its own, golden/<scene>_checksums.txt, and the front-end scene\n"
    "with golden/frontend_checksums.txt, which holds its steps' notes too (JX_UPDATE_CHECKSUMS=1\n"
    "writes the file anew from the run).\n"
    "--render-ticks N draws every running frame N times (1 to 8, default 1): the extra ticks only\n"
    "draw the scene, as a network game's machine does while it waits for the others, and must\n"
    "change nothing in the world.\n"
    "The running level's scene is drawn only on the frames whose picture is taken (the others\n"
    "still update it, as when drawn); --draw-every-frame draws it on every running frame,\n"
    "--draw-until-picture on every one until the scene played alone asks for its picture (a\n"
    "picture that differs when the frames before it are not drawn), --draw-every N on every\n"
    "Nth (1 to 1000000).\n"
    "--pump-twice has the loop pump twice every running frame (a message the game ignores), as\n"
    "a message posted from another thread makes it, which must change nothing the game records.\n"
    "--timed plays the skirmish level as a timed game of one minute until it is decided and\n"
    "fails unless it ended with the results of its four players.\n"
    "With --level the game's screenshot of running frame 150 is compared with the golden image\n"
    "game/tests/runner/golden/running_frame.png (JX_UPDATE_GOLDEN=1 writes it anew; look at it\n"
    "before committing it); --picture also writes that frame as a PNG file.\n"
    "--record-input records what the game reads of the keyboard and mouse, and the clock's\n"
    "steps, in the user folder's input.rec as the level starts; --play-input plays that file back\n"
    "in place of the devices.\n"
    "--expect-sound fails unless the sound device opened and played samples, the menu song\n"
    "played in the menus and, with --level, the level song took the conditions the runner asked\n"
    "of it (2, then 3); --expect-silence fails unless the game ran without a sound device or\n"
    "a song.\n"
    "--host and --join play the skirmish level as one network game of two runners on the\n"
    "network settings of the environment (JX_NET_...): the host's player, the joined machine's\n"
    "and two computer players on the host, for 180 running frames, the computer players equipped\n"
    "as in the AI scene and fed its stream of wishes alike on both machines; a machine fails\n"
    "unless their messages were carried out, the host sent them and the joined machine sent\n"
    "none. The two human players' tanks fight the\n"
    "level's battle. Each machine orders two builds at its factory, removes one and sends its\n"
    "engineer on a build move, sends the other a chat line and a file, and fails unless both\n"
    "human players' books moved so on this machine, the other's chat line reached the message\n"
    "log and its file came whole; then the joined machine's player resigns, and every machine\n"
    "fails unless its objects in the world were killed and its flags handed on.\n"
    "--shared writes what both machines of a network game must record alike: the books at\n"
    "set frames, the world-state reports, the world checksum of every frame, the resign and the\n"
    "computer players' table totals.\n"
    "--building plays, in the skirmish level, the building scene instead of the others: a\n"
    "building goes up under its construction effect, is hit, calls its owner's tanks for help\n"
    "and falls to a ruin; its wire-frame construction is compared with the golden image\n"
    "game/tests/runner/golden/construction_frame.png (--picture writes that frame).\n"
    "--factory plays the factory scene in its place: a unit is clicked at a test factory with a\n"
    "rally point, made at a door of the factory, and walks from it to the rally point; the\n"
    "factory, selected, shows its rally beam.\n"
    "--holder plays the holder scene in its place: three robots board a test holder through\n"
    "its door, are let out one every 16 frames and walk back onto the map.\n"
    "--preview plays the placement preview in its place: the construction cursor's grid over a\n"
    "free site and over one a structure partly takes, side by side against the golden image\n"
    "game/tests/runner/golden/placement_preview.png (--picture writes that picture).\n"
    "--mission plays the shipped mission in place of the skirmish level: its event-system host\n"
    "is made, runs and goes with the game, and the briefing's objectives and messages are the\n"
    "game's; its start against golden/mission_start.png, and its log lines, goal and countdown\n"
    "each against a close golden image of its own (mission_log, mission_goal, mission_clock).\n"
    "--structures plays the level's structures in its place: a tank crosses the river by the\n"
    "bridge, the gate shuts for an enemy and opens for its owner, the guns fire at an enemy tank,\n"
    "the bridge collapses and is repaired, against the golden image\n"
    "game/tests/runner/golden/walls_gate_bridge.png (--picture writes that picture).\n"
    "--effects plays the effects scene in its place: a bunker burns beside the level's creatures\n"
    "with its range rings round it, two tanks beside it explode and the creatures roam, against\n"
    "the golden image game/tests/runner/golden/effects_frame.png.\n"
    "--band plays the band alone in its place, as early as the intro allows: the band's two\n"
    "vehicles banded with the pointer and driven round their square, in fewer frames.\n"
    "--ai plays the AI scene in its place: the computer players each start an upgrade manager\n"
    "and take a seeded stream of wishes; every frame notes their table totals, which must stay\n"
    "the sums of the tables' entries; --disturb draws from the effects' generator and the C\n"
    "library's every frame, which must change nothing the game records; --reload-ai archives\n"
    "the computer players' AI halfway and reads it back in place, which must change nothing.\n"
    "--skirmish plays the skirmish scene in its place: the computer players left to their\n"
    "skirmish managers, which start their territory managers; every frame notes what their AI\n"
    "is at as it changes and the order messages it sent (--disturb as for --ai); --computers N\n"
    "plays it with N computer players (2, 3 or 4; 3 unless asked for; with 4 the local player's\n"
    "slot is a computer player's too), each number against its own recorded regression\n"
    "(golden/skirmish2_..., skirmish_... and skirmish4_...); --frames N plays N running frames\n"
    "in place of the scene's 300, a long game by hand (say 2000, until a computer player\n"
    "launches its first wave), whose record is compared with no recorded regression; --long\n"
    "plays the long game of 2000 frames against its own (golden/skirmish2_long_... and so on,\n"
    "made by the optimised build), where the factories must grow and the computer player with\n"
    "the attack's territory share facing one enemy command centre must launch a wave.\n"
    "--all-managers has every computer player also start a building manager (bunkers at the\n"
    "level's ford and named positions) and an object-type attack manager (the light tanks of the\n"
    "player across the river) through the level script's actions, notes the territories that\n"
    "change owner and every 300th frame a summary per player, and fails unless a territory\n"
    "passed from one player to an enemy, a defence battalion formed, a gun stood beyond the\n"
    "level's and a raid was asked for, or when a manager had no running timer without being\n"
    "suspended as its kind suspends itself (a 20-minute game: --frames 18200).\n"
    "--units plays the unit scene in its place: tanks of two players fight and a construction\n"
    "robot ordered through the order messages builds a Wall Tower; the picture of both is\n"
    "compared with the golden image game/tests/runner/golden/units_frame.png.\n"
    "--infantry plays the infantry scene in its place: combat robots of two players fight,\n"
    "engineers take a gun, a spy infects one, and a construction robot closes a ring of wall\n"
    "posts and builds its towers and walls.\n"
    "--aircraft plays the aircraft scene in its place: an attack helicopter fights, rearms at\n"
    "the Air Hanger and lands, a transport helicopter carries two robots and a fighter flies a\n"
    "strike; the picture of the attack helicopter at its cruise height is compared with the\n"
    "golden image game/tests/runner/golden/copter_cruise.png.\n"
    "--ships plays the ship scene in its place: two fleets fight on the level's water; the\n"
    "picture of the ships on their sliders is compared with the golden image\n"
    "game/tests/runner/golden/ships_on_water.png.\n"
    "--land plays the land-unit scene in its place: an apc carries two robots across the lake,\n"
    "a disrupter and a shock vehicle fire at enemies; the picture of the disrupter's ridge is\n"
    "compared with the golden image game/tests/runner/golden/disrupter_ridge.png.\n"
    "--duels fights a part of the duel table in its place: every pair of armed ground unit\n"
    "types, and every armed aircraft type against every anti-air type, at equal total cost on\n"
    "the shipped values, headless, each duel from its own seed; --duel-part K/6 fights part K,\n"
    "K 0..3 the ground rows whose number leaves K when divided by 4, K 4 and 5 every second air\n"
    "row, one after another\n"
    "(a duel's outcome may depend on those fought before it in the process). It fails unless\n"
    "the winners are those of game/tests/runner/duels.txt and that table keeps the balance's\n"
    "promises (JX_UPDATE_DUELS=1 rewrites the part's rows from its winners).\n"
    "--script plays a scripted-input file in the menus instead of the menu frames: the game\n"
    "opens on its main menu and must end itself by the script's end (lines: a frame of the\n"
    "menus, then move X Y, down B, up B, key SCAN or char C); --hold-at writes FILE before the\n"
    "events of the menus' frame N and waits until it is removed (a test's picture of the window).\n"
    "--front-end plays the front-end scene: from the main menu through the skirmish lobby (four\n"
    "players, credits and unit limit typed beyond their limits, the second slot human) to the\n"
    "level (a Radar and a ping for the minimap panel, a quick save), the pause box, the in-game\n"
    "menu's quit question answered no, the game decided, its end statistics, the main menu and\n"
    "the quit; the minimap panel, the quick save's frame, the pause box, both quit questions and\n"
    "the end statistics are compared with their golden images\n"
    "(game/tests/runner/golden/minimap_panel.png, quick_save.png, pause_box.png,\n"
    "quit_box_in_game.png, end_statistics.png, quit_box.png).\n"
    "--lobby-host and --lobby-join set up a network game in the set-up lobby as two runners a\n"
    "lobby program launched (the runner writes the lobby's settings file into its user\n"
    "folder): the lobby without a map, six chat lines of eight, four players chosen by the\n"
    "host, the joined machine ready, the host's start; both start the level and leave it;\n"
    "--shared writes what both must record alike.\n"
    "--live plays the live scene: the game in its window takes the pointer and keyboard of the\n"
    "window system only (a person, or xdotool in a test), from the main menu through the\n"
    "skirmish lobby into the level, where two test vehicles of the player stand in view to be\n"
    "clicked, banded and sent over the ground; the runner appends what it sees, and where to\n"
    "point in the window's pixels, to STATUS (the lines are listed in livescene.h) and holds\n"
    "while STATUS.hold exists.\n"
    "Exits with the game's result, or 77 when the level path cannot run yet.\n";

// ctest's code for a skipped test.
constexpr int kSkipped = 77;
constexpr int32_t kLevelFrames = 300;
// The running frame whose screenshot is compared with the golden image.
constexpr int32_t kPictureFrame = 150;
constexpr const char* kPictureName = "running_frame";
// Edges may fall a pixel differently with another Mesa's or compiler's rounding (as the shell's
// own golden images allow).
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};
// The timed game: its limit in minutes, and the frames it may take at most (the limit's
// frames at the fixed step and some to spare).
constexpr int64_t kTimedMinutes = 1;
constexpr int32_t kTimedFrameLimit = 1200;
constexpr int32_t kSkirmishPlayers = 4;
// The draw interval of the running level's scene when only the pictures' frames are drawn (the
// gateway draws the frame a screenshot is wanted of whatever the interval): drawing is most of a
// frame's time under the software renderer and the sanitizers, and nobody watches these runs.
constexpr int32_t kPicturesOnly = std::numeric_limits<int32_t>::max();
// A private window message no part of the game answers: the loop takes it and ignores it.
constexpr uint32_t kIgnoredMessage = 0x8000 + 0x3F0;

enum class SoundExpected { Either, Sound, Silence };

enum class Phase { Menus, Level, BackInMenus, Closing, Done };

struct Script {
    int menuFrames = 30;
    // Render ticks per game frame: the tick's own and extra ones that only draw the scene, as a
    // network game's machine does while it waits for the others.
    int renderTicks = 1;
    int32_t lastExtraRenderFrame = -1;
    bool drawEveryFrame = false;
    // --draw-until-picture: every running frame drawn until the scene played alone asks for its
    // picture, then only the pictures' frames.
    bool drawUntilPicture = false;
    // The pictures the runner asked for itself (the running frame's), not the scene's.
    int32_t ownPictures = 0;
    // --draw-every N: the running level's scene drawn on every Nth frame (0: not asked for).
    int32_t drawEvery = 0;
    bool level = false;
    // The level is played as a timed game until its outcome.
    bool timed = false;
    // Why the timed game's results are not what they should be; empty when they are.
    std::string resultsFault = "the timed game was never decided";
    Phase phase = Phase::Menus;
    int passes = 0;
    int32_t levelStartFrame = 0;
    int64_t levelEndTime = -1;
    int32_t levelEndFrame = -1;
    int32_t lastChecksumFrame = -1;
    // Every running frame posts a message the game ignores, so the loop pumps twice before the
    // next tick, as a message the music thread posts at a wall-clock moment makes it.
    bool pumpTwice = false;
    // The running frame the level's scenes and checks last ran in.
    int32_t lastDrivenFrame = -1;
    bool skipped = false;
    std::string skipReason;
    std::string tuningFault;
    // The screenshot of the running frame, as the game names it ("c:\Jx_000.tga"); empty until
    // asked for.
    std::string pictureFile;
    // The level started, as the level list names it.
    std::string levelFile;
};

Script script;

// The scenes the level plays alone, in place of its own ones: their option and their steps,
// and the level they play in when it is not the skirmish level (its index in the level list).
struct AloneScene {
    const char* option;
    sceneKit::Start* start;
    void (*play)();
    void (*end)();
    std::string (*fault)(const char* pictureCopy);
    int32_t (*chooseLevel)();
    // The running frames the scene needs (0: the level's own).
    int32_t frames = 0;
    // The skirmish's tech level as the lobby sets it; 0 keeps the lobby's.
    int32_t techLevel = 0;
    // Its world checksums are compared with its recorded regression (the duels' parts and the
    // band's recordings check their runs otherwise).
    bool regression = true;
    // The skirmish's difficulty as the lobby sets it; -1 keeps the lobby's.
    int32_t difficulty = -1;
    // It compares pictures with golden images (made antialiased).
    bool pictures = true;
};

// The band alone (--band): its functions are with the band's below; its running frames.
constexpr int32_t kBandAloneFrames = 160;
namespace bandAlone {
extern sceneKit::Start start;
void play();
void end();
std::string fault(const char* pictureCopy);
} // namespace bandAlone

const AloneScene kAloneScenes[] = {
    {"--building", &buildingScene::start, buildingScene::play, buildingScene::end,
     buildingScene::fault, nullptr},
    {"--factory", &factoryScene::start, factoryScene::play, factoryScene::end, factoryScene::fault,
     nullptr},
    {"--holder", &holderScene::start, holderScene::play, holderScene::end, holderScene::fault,
     nullptr, 0, 0, true, -1, false},
    {"--duels", &duelScene::start, duelScene::play, duelScene::end, duelScene::fault, nullptr, 0, 0,
     false, -1, false},
    {"--preview", &previewScene::start, previewScene::play, previewScene::end, previewScene::fault,
     nullptr},
    {"--mission", &missionScene::start, missionScene::play, missionScene::end, missionScene::fault,
     missionScene::chooseLevel, missionScene::kFrames},
    {"--structures", &structureScene::start, structureScene::play, structureScene::end,
     structureScene::fault, nullptr, 0, structureScene::kTechLevel},
    // The AI scene's battalions need longer to be built and to gather than the other scenes take.
    {"--ai", &aiScene::start, aiScene::play, aiScene::end, aiScene::fault, nullptr,
     aiScene::kLevelFrames, 0, true, -1, false},
    // The infantry scene's ring needs its three towers welded one after another.
    {"--infantry", &infantryScene::start, infantryScene::play, infantryScene::end,
     infantryScene::fault, nullptr, infantryScene::kFrames, infantryScene::kTechLevel},
    // The aircraft scene's helicopter fights, flies back to rearm and lands again.
    {"--aircraft", &aircraftScene::start, aircraftScene::play, aircraftScene::end,
     aircraftScene::fault, nullptr, aircraftScene::kFrames},
    {"--units", &unitScene::start, unitScene::play, unitScene::end, unitScene::fault, nullptr,
     unitScene::kFrames},
    // The ship scene's fleets close on each other and fight on the level's water.
    {"--ships", &shipScene::start, shipScene::play, shipScene::end, shipScene::fault, nullptr,
     shipScene::kFrames},
    // The land scene's apc swims the lake while the disrupter and shock vehicle fire.
    {"--land", &landScene::start, landScene::play, landScene::end, landScene::fault, nullptr,
     landScene::kFrames},
    // The skirmish scene's managers need the level's frames to start and run one another.
    {"--skirmish", &skirmishScene::start, skirmishScene::play, skirmishScene::end,
     skirmishScene::fault, nullptr, skirmishScene::kFrames, skirmishScene::kTechLevel, true, -1,
     false},
    {"--effects", &effectScene::start, effectScene::play, effectScene::end, effectScene::fault,
     nullptr, effectScene::kFrames, effectScene::kTechLevel},
    // The base scene's strikes and pulse come after the centre's upgrades and the route.
    {"--base", &baseScene::start, baseScene::play, baseScene::end, baseScene::fault, nullptr,
     baseScene::kFrames, 0, true, baseScene::kDifficulty},
    // The band alone starts early and takes fewer frames than the level's own.
    {"--band", &bandAlone::start, bandAlone::play, bandAlone::end, bandAlone::fault, nullptr,
     kBandAloneFrames, 0, false, -1, false},
};

// The scene asked for; null when the level plays its own.
const AloneScene* aloneScene() {
    for (const AloneScene& scene : kAloneScenes)
        if (scene.start->requested())
            return &scene;
    return nullptr;
}

// The running frames of a single-player level: its own, or what the scene asked for needs.
int32_t levelFrames() {
    const AloneScene* scene = aloneScene();
    if (scene && scene->start == &skirmishScene::start)
        return skirmishScene::frames();
    return scene && scene->frames > 0 ? scene->frames : kLevelFrames;
}

// What the sound output did while the game ran, seen from the sound system's samples.
struct SoundWatch {
    SoundExpected expected = SoundExpected::Either;
    bool deviceOpen = false;
    std::set<std::string> played;
    // The ambient loop's play cursor: the mixer advanced it while the loop played.
    const soundSample* loop = nullptr;
    uint32_t loopCursor = 0;
    bool mixerAdvanced = false;
};

SoundWatch sound;

void watchSound() {
    if (!theSoundSystem.isInitialised())
        return;
    sound.deviceOpen = true;
    for (soundSample* sample : theSoundSystem.getLoadedSamples()) {
        uint32_t status = 0;
        if (sample->getBuffer() && sample->getBuffer()->getStatus(status) &&
            (status & sndStatusPlaying))
            sound.played.insert(sample->getName());
    }
    // The scape's loop is read only while the sound system still holds it.
    const std::vector<soundSample*>& loaded = theSoundSystem.getLoadedSamples();
    const soundSample* loop = theAmbientScape.getCurrentLoop();
    if (std::find(loaded.begin(), loaded.end(), loop) == loaded.end())
        loop = nullptr;
    uint32_t cursor = 0;
    if (!loop || !loop->getBuffer() || !loop->getBuffer()->getCurrentPosition(&cursor, nullptr)) {
        sound.loop = nullptr;
        return;
    }
    if (loop == sound.loop && cursor != sound.loopCursor)
        sound.mixerAdvanced = true;
    sound.loop = loop;
    sound.loopCursor = cursor;
}

// Empty when the sound output did what was expected, else what it did not do.
std::string soundFault() {
    switch (sound.expected) {
    case SoundExpected::Either:
        return "";
    case SoundExpected::Sound:
        if (!sound.deviceOpen)
            return std::string("no sound device opened: ") + sndLastError();
        if (sound.played.empty())
            return "the sound device played no sample";
        if (!sound.mixerAdvanced)
            return "the mixer never advanced the ambient loop";
        return "";
    case SoundExpected::Silence:
        return sound.deviceOpen ? "a sound device opened where none should" : "";
    }
    return "";
}

void reportSound() {
    if (!sound.deviceOpen) {
        std::printf("jxrunner: no sound device (%s): the game ran silent\n", sndLastError());
        return;
    }
    std::printf("jxrunner: the sound device played %zu samples%s\n", sound.played.size(),
                sound.mixerAdvanced ? ", the mixer advancing the ambient loop" : "");
    for (const std::string& name : sound.played)
        std::printf("  %s\n", name.c_str());
}

// The songs the game plays, as it names them.
constexpr const char* kMenuSong = "..\\sfx\\menu\\menu01.dsf";
constexpr const char* kLevelSong = "..\\sfx\\desert\\g02.dsf";
// The level song's conditions the runner asks for in turn, once the song has left its opening.
constexpr int32_t kAskedConditions[] = {2, 3};
// Turns of the stream's quarters (162.5 ms each) that show a song is being mixed.
constexpr int kQuarterTurnsToPlay = 4;
// The longest the runner waits for the music at the end of the menus or of the level (a
// condition is taken up within a pattern, 2 s, after the opening's 2 s).
constexpr std::chrono::seconds kMusicWait{20};

// What the music did, seen from the music engine and its stream.
struct MusicWatch {
    // The song open at the last pass and the stream's quarter then.
    std::string song;
    int quarter = -1;
    // Quarters the stream filled while the song played, in the menus and in the level.
    int menuTurns = 0;
    int levelTurns = 0;
    bool menuSongOpen = false;
    bool levelSongOpen = false;
    // The next of kAskedConditions to ask for, and whether it has been asked for.
    size_t asking = 0;
    bool asked = false;
    // The game's own music level when the runner last asked.
    int32_t gameLevelAsked = -1;
    // Where each asked condition was taken up (the reader's or the mixer's first pattern of it).
    songPosition followedAt[std::size(kAskedConditions)];
};

MusicWatch music;

// True when the level song plays on in condition c: a pattern of it was taken up and the
// reader goes on through it.
bool conditionFollowed(int32_t c) {
    return musicPlayer::getResumePoint(c).part >= 0 && musicPlayer::getRequested().condition == c;
}

// Asks the level song for its conditions in turn, each once the one before was followed.
void askConditions() {
    if (music.asking >= std::size(kAskedConditions))
        return;
    const int32_t c = kAskedConditions[music.asking];
    if (!music.asked) {
        // The opening hands over to condition 1 by itself: asking earlier would be overruled.
        if (musicPlayer::getRequested().condition < 1)
            return;
        musicPlayer::requestCondition(c);
        music.asked = true;
        music.gameLevelAsked = cBattleStats::getMusicLevel();
        return;
    }
    if (!conditionFollowed(c)) {
        // The game's battle intensity asks for conditions too, when its level changes; the later
        // request wins, so the runner asks again after one.
        if (cBattleStats::getMusicLevel() != music.gameLevelAsked) {
            music.gameLevelAsked = cBattleStats::getMusicLevel();
            musicPlayer::requestCondition(c);
        }
        return;
    }
    music.followedAt[music.asking] = musicPlayer::getResumePoint(c);
    ++music.asking;
    music.asked = false;
}

void watchMusic() {
    if (!musicPlayer::isSongOpen()) {
        music.song.clear();
        return;
    }
    const std::string& name = musicPlayer::getSong().getName();
    const int quarter = streamOutput::expectedQuarter();
    const bool turned = name == music.song && quarter != music.quarter;
    music.song = name;
    music.quarter = quarter;
    if (script.phase == Phase::Menus && GAME_STATE == GAME_FRONTEND && name == kMenuSong) {
        music.menuSongOpen = true;
        music.menuTurns += turned;
    } else if (script.phase == Phase::Level && GAME_STATE == GAME_RUNNING && name == kLevelSong) {
        music.levelSongOpen = true;
        music.levelTurns += turned;
        askConditions();
    }
}

// Gives the music the time to do what is watched for, whatever the speed of the frames: the
// wait draws no frame, so it changes nothing the game records. The music's read requests are
// served meanwhile as the window's handler would.
template <typename Done> void awaitMusic(Done done) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kMusicWait;
    while (musicPlayer::isSongOpen() && !done() && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
        musicPlayer::onReadRequest(0);
        watchMusic();
    }
}

// At the end of the menus: a few quarters of the menu song.
void awaitMenuMusic() {
    awaitMusic([] { return music.menuTurns >= kQuarterTurnsToPlay; });
}

// At the end of the level: every condition asked for followed, after a few quarters.
void awaitLevelMusic() {
    awaitMusic([] {
        return music.levelTurns >= kQuarterTurnsToPlay &&
               music.asking >= std::size(kAskedConditions);
    });
}

// Empty when the music did what was expected, else what it did not do.
std::string musicFault() {
    switch (sound.expected) {
    case SoundExpected::Either:
        return "";
    case SoundExpected::Sound:
        if (!music.menuSongOpen)
            return std::string("the menus never played ") + kMenuSong;
        if (music.menuTurns < kQuarterTurnsToPlay)
            return "the music stream hardly advanced in the menus (" +
                   std::to_string(music.menuTurns) + " quarters)";
        if (!script.level)
            return "";
        if (!music.levelSongOpen)
            return std::string("the running level never played ") + kLevelSong;
        if (music.levelTurns < kQuarterTurnsToPlay)
            return "the music stream hardly advanced in the level (" +
                   std::to_string(music.levelTurns) + " quarters)";
        if (music.asking < std::size(kAskedConditions))
            return "the level song never followed condition " +
                   std::to_string(kAskedConditions[music.asking]) +
                   (music.asked ? " asked for" : " (never asked: it stayed in its opening)");
        return "";
    case SoundExpected::Silence:
        return music.menuSongOpen || music.levelSongOpen ? "a song opened without a sound device"
                                                         : "";
    }
    return "";
}

void reportMusic() {
    if (!music.menuSongOpen && !music.levelSongOpen) {
        std::printf("jxrunner: no song played\n");
        return;
    }
    std::printf("jxrunner: the menu song played %d quarters of the stream\n", music.menuTurns);
    if (!music.levelSongOpen)
        return;
    std::printf("jxrunner: the level song played %d quarters of the stream\n", music.levelTurns);
    for (size_t i = 0; i < music.asking; ++i) {
        const songPosition& at = music.followedAt[i];
        std::printf("  condition %d followed from part %d, pattern %d\n", int(at.condition),
                    int(at.part), int(at.pattern));
    }
}

// ---- Fatal errors ----------------------------------------------------------------------------
// A "Fatal Error" reported in a message box or to the game's error object fails the run: the game
// goes on after one (a headless box is answered at once), so only the report tells.
struct FatalWatch : eCErrorSink {
    int count = 0;
    std::string first;
    void see(const char* where, const char* text) {
        if (!text || !std::strstr(text, "Fatal Error"))
            return;
        if (count++ == 0)
            first = std::string(where) + ": " + text;
    }
    void outputString(int, const char* text) override { see("the error report", text); }
};

FatalWatch fatal;

winBoxAnswer watchedBox(winHandle owner, const char* text, const char* caption,
                        winBoxButtons buttons, winBoxIcon icon) {
    fatal.see(caption ? caption : "a message box", text);
    return dlgMessageBox(owner, text, caption, buttons, icon);
}

std::string fatalFault() {
    if (fatal.count == 0)
        return "";
    return "a Fatal Error was reported " + std::to_string(fatal.count) + " times, first in " +
           fatal.first;
}

// ---- The recorded regression -------------------------------------------------------------------
// The world checksum of every running frame, committed beside the golden images and compared by
// every run: the level's own scenes share one file, each scene the level plays alone has its own.
// A change of the world's behaviour that both runs of a scene would share still shows, and a
// scene run once still shows a world that runs differently from one run to the next.
// JX_UPDATE_CHECKSUMS=1 in the environment writes the file anew from the run (say in the commit
// why the world changed). A scene may record its own notes too: those that begin with `also`.
std::string checksumsFile(const char* name) {
    return std::string("game/tests/runner/golden/") + name + "_checksums.txt";
}

std::string checksumsFault(const char* name, const char* also = nullptr) {
    std::vector<std::string> ran;
    for (const std::string& entry : jxtest::journal())
        if (entry.rfind("world checksum ", 0) == 0 || (also && entry.rfind(also, 0) == 0))
            ran.push_back(entry);
    const std::string file = checksumsFile(name);
    const std::string path = std::string(JX_SOURCE_DIR) + "/" + file;
    const char* update = std::getenv("JX_UPDATE_CHECKSUMS");
    if (update && std::strcmp(update, "1") == 0) {
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& line : ran)
            out << line << "\n";
        if (!out.flush())
            return "cannot write " + path;
        std::printf("jxrunner: wrote the %zu checksums of the run to %s\n", ran.size(),
                    path.c_str());
        return "";
    }
    std::ifstream in(path);
    if (!in)
        return "no recorded checksums at " + path + " (JX_UPDATE_CHECKSUMS=1 writes them)";
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            recorded.push_back(line);
    for (size_t i = 0; i < ran.size() && i < recorded.size(); ++i)
        if (ran[i] != recorded[i])
            return "the run's \"" + ran[i] + "\" differs from the recorded \"" + recorded[i] +
                   "\" (" + file + "; JX_UPDATE_CHECKSUMS=1 writes it anew)";
    if (ran.size() != recorded.size())
        return "the run has " + std::to_string(ran.size()) + " world checksums, the recorded " +
               file + " " + std::to_string(recorded.size());
    return "";
}

// Compares the running frame's screenshot with the golden image and writes it as a PNG file
// when asked to. Empty when it matches, else why not.
std::string checkPicture(const char* copy) {
    if (script.pictureFile.empty())
        return "no screenshot of the running frame was asked for";
    dx8golden::Picture picture;
    if (std::string why = sceneKit::readPicture(script.pictureFile, picture); !why.empty())
        return why;
    return sceneKit::matchGolden(picture, copy, kPictureName, kPictureTolerance);
}

void closeWindow() {
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
    script.phase = Phase::Closing;
}

// The skirmish set-up as a player fills it: the first level of the list for several players,
// one human and three computer players. The index of the level, or -1 without one.
int32_t setUpSkirmish() {
    for (int32_t i = 0; i < theJx.levels.count; ++i) {
        const levelData* level = theJx.levels[i];
        if (!level || !level->valid || level->maxPlayers < 2)
            continue;
        gameType = 0;
        if (script.timed) {
            lobbyGameType = 3;
            lobbyTimeLimit = kTimedMinutes;
        }
        if (const AloneScene* scene = aloneScene(); scene && scene->techLevel > 0)
            lobbyTechLevel = scene->techLevel;
        if (const AloneScene* scene = aloneScene(); scene && scene->difficulty >= 0)
            lobbyDifficulty = scene->difficulty;
        int32_t kinds[kSkirmishSlots] = {1, 2, 2, 2};
        if (skirmishScene::start.requested())
            skirmishScene::slotKinds(kinds);
        std::copy(std::begin(kinds), std::end(kinds), skirmishSlotKinds);
        return i;
    }
    return -1;
}

// ---- The network pair ---------------------------------------------------------------------
// With --host or --join two runners play the skirmish level as one network game over the
// loopback, each in a process of its own (the networking library's statics are per process):
// the host's player, the joined machine's player and two computer players on the host. Each
// machine orders its own player's factory and engineer through the order messages at set
// frames, sends the other machine a chat line and a file, and writes what both machines must
// agree on (the books of both human players at set frames, the world-state reports, the
// computer players' messages carried out in each frame) to the file of --shared, which the
// pair's test compares.

enum class NetRole { None, Host, Join };

constexpr const char* kSessionName = "jxrunner";
// The longest the host waits for the other machine to join, and the joined machine for the
// host's session.
constexpr std::chrono::seconds kJoinWait{240};
// The longest the host plays on at the end waiting for the joined machine to leave first.
constexpr std::chrono::seconds kLeaveWait{60};
// What the builds and the build move order: a unit the factory makes, a building the
// engineer puts up.
constexpr const char* kFactoryName = "Weapons Factory";
constexpr const char* kEngineerName = "Engineer";
constexpr const char* kBuiltUnitName = "Light Tank";
// The file each machine sends the other: its id is the sender's player number.
constexpr int kFileBase = 700;
constexpr int kFileSize = 3000;
// The running frames of a network game: while a machine waits for the other the game draws its
// frame again, so a network frame costs several; the script is done by then.
constexpr int32_t kNetworkFrames = 180;

struct NetPair {
    NetRole role = NetRole::None;
    const char* sharedPath = nullptr;
    std::vector<std::string> shared;
    // Why the pair's game did not do what it should; empty while it does.
    std::string fault;
    size_t nextStep = 0;
    int32_t nextReportFrame = 16;
    // The next of the frames at which the computer players' table totals are shared.
    size_t nextAiTotals = 0;
    int32_t lastAiFeedFrame = -1;
    // The game's type as the lobby left it: the check of the world-state reports changes it
    // when two machines differ.
    int32_t lobbyTypeAtStart = 0;
    std::chrono::steady_clock::time_point endReached{};
    bool endWaitStarted = false;
    // The types the script orders (looked up by name in the catalogue).
    int32_t factoryType = 0;
    int32_t engineerType = 0;
    int32_t unitType = 0;
    // The books of each human player at the level's start, by player number.
    struct Books {
        int32_t number = 0;
        int32_t queued = 0;
        int32_t unitAllowance = 0;
        int32_t factoryAllowance = 0;
        int32_t pending = 0;
        // The player's units of the built type standing (the battle's dead give theirs back).
        int32_t standing = 0;
        bool operator==(const Books&) const = default;
    };
    std::vector<Books> atStart;
    bool chatSeen = false;
    bool fileTaken = false;
    // The last frame whose world checksum went to the shared record.
    int32_t lastChecksumFrame = 0;
};

NetPair pair;

// The message log the chat lines reach (the panel of the in-game interface is not open here).
inventory* chatLog = nullptr;

bool networked() {
    return pair.role != NetRole::None;
}

void pairFault(const std::string& what) {
    if (pair.fault.empty())
        pair.fault = what;
    std::fprintf(stderr, "jxrunner: %s\n", what.c_str());
}

// The test file's bytes: a pattern of the id, so that a file cut or mixed up shows.
std::string fileBytes(int id) {
    std::string bytes(kFileSize, '\0');
    for (int i = 0; i < kFileSize; ++i)
        bytes[size_t(i)] = char((i * 31 + id * 7 + i / 97) & 0xFF);
    return bytes;
}

template <typename Done> bool waitFor(std::chrono::seconds limit, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline || networkSystem().dplayFail())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Hosts the session (with the two computer players) and waits for the other machine, or looks
// for the host's session and joins it; then the host numbers the players (NEWID), which
// starts the game on both. Empty when the game can start, else why not.
std::string openSession() {
    if (!theJx.startLobbyGame())
        return "the network system did not start";
    netCSystem& net = networkSystem();
    if (net.enumerateConnections() != npOk)
        return "no network connection is listed";
    int tcp = -1;
    for (int i = 0; i < net.getNumConnections(); ++i)
        if (net.getConnectionInfo(i)->getGuid() == npProviderTcpIp)
            tcp = i;
    if (tcp < 0 || !net.setCurrentConnection(tcp))
        return "no TCP/IP connection";
    net.setInternetParams("");
    if (net.createInterface() != npOk)
        return "the network interface was not made";
    if (pair.role == NetRole::Host) {
        netCSession settings(npGuid(), kSessionName);
        if (const npResult r = net.hostSession("Host", &settings); r != npOk)
            return "hosting failed: " + std::to_string(r);
        for (const char* name : {"CPU", "CPU"}) {
            char unique[64];
            net.makeUniqueName(name, unique, sizeof unique);
            if (net.createPlayer(net.getCurrentSession(), unique) != npOk)
                return "a computer player was not made";
        }
        if (!waitFor(kJoinWait, [&] { return net.getNumPlayers() >= kSkirmishPlayers; }))
            return "the other machine did not join (" + std::to_string(net.getNumPlayers()) +
                   " players)";
    } else {
        npGuid session;
        const bool found = waitFor(kJoinWait, [&] {
            if (net.enumerateSessions() != npOk)
                return false;
            for (int i = 0; i < net.getNumSessions(); ++i) {
                const netCSession* s = net.getSessionInfo(i);
                if (s && std::strcmp(s->getGameName(), kSessionName) == 0) {
                    session = s->getGuid();
                    return true;
                }
            }
            return false;
        });
        if (!found)
            return "no session to join";
        if (const npResult r = net.joinSession(session, "Guest"); r != npOk)
            return "joining failed: " + std::to_string(r);
    }
    if (const npResult r = net.sendPlayerInfo(true); r != npOk)
        return "the players were not numbered: " + std::to_string(r);
    if (!net.gotStart())
        return "the game did not start";
    return "";
}

// The human players of the game, in slot order.
std::vector<player*> humanPlayers() {
    std::vector<player*> humans;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (p && p->getKind() == 1)
            humans.push_back(p);
    }
    return humans;
}

// The first object of the type the player made; null when none.
commandObj* madeObjectOf(const player* owner, int32_t type) {
    for (game_object* made : jxtest::playersObjects())
        if (made->owner == owner && made->objType == type)
            return static_cast<commandObj*>(made);
    return nullptr;
}

NetPair::Books booksOf(const player* p) {
    NetPair::Books books;
    books.number = p->getPlayerNumber();
    const commandObj* factory = madeObjectOf(p, pair.factoryType);
    books.queued = factory ? factory->orders.countOrders(ORDER_BUILD, pair.unitType) : -1;
    books.unitAllowance = p->getAllowance(pair.unitType);
    books.factoryAllowance = p->getAllowance(pair.factoryType);
    books.pending = p->getPendingObjects();
    for (const jxCObjectHandler::entry* e = theObjectHandler ? theObjectHandler->first() : nullptr;
         e && e != theObjectHandler->end(); e = e->next)
        if (e->object->owner == p && e->object->objType == pair.unitType &&
            !(e->object->flags & game_object::kKilledFlag))
            ++books.standing;
    return books;
}

void recordBooks(const char* when, int32_t frame) {
    for (const player* p : humanPlayers()) {
        const NetPair::Books b = booksOf(p);
        char line[160];
        std::snprintf(line, sizeof line,
                      "frame %d %s: player %d builds queued %d, allowance %d of the unit and %d "
                      "of the factory, pending %d",
                      int(frame), when, int(b.number), int(b.queued), int(b.unitAllowance),
                      int(b.factoryAllowance), int(b.pending));
        pair.shared.push_back(line);
    }
}

// Checks that every human player's books moved from the start by what the script ordered.
void expectBooks(const char* when, int32_t queued, int32_t unitTaken, int32_t factoryTaken,
                 int32_t pending) {
    const std::vector<player*> humans = humanPlayers();
    if (humans.size() != pair.atStart.size()) {
        pairFault(std::string(when) + ": the human players changed");
        return;
    }
    for (size_t i = 0; i < humans.size(); ++i) {
        NetPair::Books want = pair.atStart[i];
        want.queued += queued;
        want.unitAllowance -= unitTaken;
        want.factoryAllowance -= factoryTaken;
        want.pending += pending;
        const NetPair::Books got = booksOf(humans[i]);
        // A unit of the type killed in the battle since the start gave its allowance back.
        want.unitAllowance += want.standing - got.standing;
        want.standing = got.standing;
        if (!(got == want))
            pairFault(std::string(when) + ": player " + std::to_string(got.number) +
                      " has queued " + std::to_string(got.queued) + ", allowances " +
                      std::to_string(got.unitAllowance) + " and " +
                      std::to_string(got.factoryAllowance) + ", pending " +
                      std::to_string(got.pending) + "; expected " + std::to_string(want.queued) +
                      ", " + std::to_string(want.unitAllowance) + " and " +
                      std::to_string(want.factoryAllowance) + ", " + std::to_string(want.pending));
    }
}

// The world-state reports the machines exchanged for the frame (each human player's machine
// sends one every 16 frames): both machines hold the same ones, and they agree.
void recordReports(int32_t frame) {
    for (int slot = 0; slot < obj_index_list::kColours; ++slot) {
        const syncReport& r = obj_index_list::syncReports[slot];
        if (r.handleCount == -1)
            continue;
        char line[128];
        std::snprintf(line, sizeof line,
                      "frame %d report of slot %d: %d handles, crc %08x, draw %a", int(frame), slot,
                      int(r.handleCount), unsigned(r.worldCrc), double(r.randomDraw));
        pair.shared.push_back(line);
    }
}

int32_t localNumber() {
    const player* local = getLocalPlayer();
    return local ? local->getPlayerNumber() : 0;
}

void sendChatLine() {
    netChatText chat{};
    chat.mask = 255;
    std::snprintf(chat.text, sizeof chat.text, "hello from player %d", int(localNumber()));
    if (networkSystem().sendChatMessage(chat) != npOk)
        pairFault("the chat line was not sent");
}

void sendTestFile() {
    const int id = kFileBase + localNumber();
    const std::string bytes = fileBytes(id);
    netCFileBuffer file(id, "pairfile.bin", kFileSize);
    if (!file.loadMemory(id, "pairfile.bin", bytes.data(), kFileSize) ||
        !networkSystem().sendFile(&file))
        pairFault("the file was not sent");
}

// The other human player's number.
int32_t otherHumanNumber() {
    for (const player* p : humanPlayers())
        if (p != getLocalPlayer())
            return p->getPlayerNumber();
    return 0;
}

// Waits for the other machine's file: whole and unchanged in the received list, then taken out
// by receiveFile (the networking library's save writes nothing, so its answer is false).
void takeTestFile() {
    netCSystem& net = networkSystem();
    const int id = kFileBase + otherHumanNumber();
    netCFileBuffer* file = nullptr;
    waitFor(std::chrono::seconds(60), [&] {
        const int at = net.findFile(id);
        file = at >= 0 ? net.getFile(at, false) : nullptr;
        return file && file->isComplete();
    });
    if (!file || !file->isComplete()) {
        pairFault("the other machine's file " + std::to_string(id) + " never came whole");
        return;
    }
    const std::string want = fileBytes(id);
    if (file->getSize() != kFileSize || std::memcmp(file->getData(), want.data(), want.size()))
        pairFault("the other machine's file came changed");
    if (theJx.orders.receiveFile(id))
        pairFault("receiveFile reported a save the networking library never makes");
    if (net.findFile(id) >= 0)
        pairFault("receiveFile left the file in the received list");
    pair.fileTaken = true;
}

// The chat line of the other machine reached this machine's message log.
void checkChat() {
    const std::string line = "hello from player " + std::to_string(otherHumanNumber());
    if (const inventory* log = dummyPanel::openLog())
        for (const inventory::msgItem& m : log->history())
            if (m.text.find(line) != std::string::npos)
                pair.chatSeen = true;
    if (!pair.chatSeen)
        pairFault("the other machine's chat line \"" + line + "\" never reached the message log");
}

void orderBuild() {
    commandObj* factory = madeObjectOf(getLocalPlayer(), pair.factoryType);
    if (!factory) {
        pairFault("the local player has no factory");
        return;
    }
    theJx.orders.sendBuild(OM_BUILD, ORDER_BUILD, factory, pair.unitType);
}

void orderRemove() {
    if (commandObj* factory = madeObjectOf(getLocalPlayer(), pair.factoryType))
        theJx.orders.sendRemove(OM_REMOVE, ORDER_BUILD, factory, 1, pair.unitType);
}

// The engineer goes to put up another factory beside its own.
void orderBuildMove() {
    commandObj* engineer = madeObjectOf(getLocalPlayer(), pair.engineerType);
    if (!engineer) {
        pairFault("the local player has no engineer");
        return;
    }
    objpos at;
    engineer->getPosition(at);
    const objpos site(at.x + 6.0f, at.y, at.z);
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, engineer, 0, pair.factoryType, site, site, site,
                          0, 0, 0, 0, 0);
}

struct PairStep {
    int32_t frame;
    void (*act)(int32_t frame);
};

// The joined machine's player resigns, staying in the game.
void resignJoinedPlayer() {
    const player* local = getLocalPlayer();
    if (pair.role == NetRole::Join && local)
        theJx.orders.sendResign(local->getColourIndex(), 0);
}

// The resigned player's objects in the world: every one killed (they die and go), its territory
// flags handed to the neutral player. Both machines record what they see.
void checkResigned(int32_t frame) {
    int resigned = 0;
    for (const player* p : humanPlayers()) {
        if (!p->hasResigned())
            continue;
        ++resigned;
        int32_t standing = 0, flags = 0;
        for (const jxCObjectHandler::entry* e = theObjectHandler->first();
             e != theObjectHandler->end(); e = e->next) {
            const game_object* o = e->object;
            if (o->owner != p)
                continue;
            if (o->objType == game_object::kFlagType)
                ++flags;
            else if (game_object::isCommandType(o->objType) &&
                     !(o->flags & game_object::kKilledFlag))
                ++standing;
        }
        char line[160];
        std::snprintf(line, sizeof line,
                      "frame %d: player %d resigned: %d of its objects standing, %d flags",
                      int(frame), int(p->getPlayerNumber()), int(standing), int(flags));
        pair.shared.push_back(line);
        if (standing != 0 || flags != 0)
            pairFault(line);
    }
    if (resigned != 1)
        pairFault(std::to_string(resigned) + " players resigned, not the joined machine's one");
}

// The script, by running frame. Orders fall due six frames after they are sent; the books are
// read where nothing falls due, so both machines read them at the same point of the game.
const PairStep kPairSteps[] = {
    {1,
     [](int32_t frame) {
         for (const player* p : humanPlayers())
             pair.atStart.push_back(booksOf(p));
         recordBooks("at the start", frame);
     }},
    {40,
     [](int32_t) {
         sendChatLine();
         sendTestFile();
         orderBuild();
         orderBuild();
     }},
    {60,
     [](int32_t frame) {
         recordBooks("after two builds", frame);
         expectBooks("after two builds", 2, 2, 0, 2);
     }},
    {70, [](int32_t) { orderRemove(); }},
    {90,
     [](int32_t frame) {
         recordBooks("after a removal", frame);
         expectBooks("after a removal", 1, 1, 0, 1);
     }},
    {100, [](int32_t) { orderBuildMove(); }},
    {120,
     [](int32_t frame) {
         recordBooks("after a build move", frame);
         expectBooks("after a build move", 1, 1, 1, 2);
     }},
    {130, [](int32_t) { takeTestFile(); }},
    {150, [](int32_t) { checkChat(); }},
    {155, [](int32_t) { resignJoinedPlayer(); }},
    {172, checkResigned},
};

// Readies the pair's game before the level starts: the message log for the chat lines and the
// types the script orders.
void prepareNetworkLevel() {
    // The dialog manager owns it; the game's end deletes it.
    if (!theObjectDialog.menus[objectDialog::kMessageLog]) {
        chatLog = new inventory(inventory::layoutRecord());
        theObjectDialog.menus[objectDialog::kMessageLog] = chatLog;
    }
    pair.factoryType = objectInfo::getObjectTypeByName(kFactoryName);
    pair.engineerType = objectInfo::getObjectTypeByName(kEngineerName);
    pair.unitType = objectInfo::getObjectTypeByName(kBuiltUnitName);
    pair.lobbyTypeAtStart = lobbyGameType;
    aiScene::watchPairMessages(pair.role == NetRole::Host);
}

// The tanks' battle (below), which a network game plays too.
void orderBattle();
void watchShots();

// One pass of the running level of a network game: the script's next steps, the reports, the
// check that the machines stay in step.
void playNetworkLevel() {
    const int32_t frame = gameClock.getFrameCount();
    if (GAME_STATE != GAME_RUNNING)
        return;
    // The frame's world checksum first: both machines must agree on every frame's.
    if (frame >= 1 && frame <= kNetworkFrames && frame != pair.lastChecksumFrame) {
        pair.lastChecksumFrame = frame;
        char line[64];
        std::snprintf(line, sizeof line, "frame %d world checksum %08x", int(frame),
                      unsigned(computeWorldCrc()));
        pair.shared.push_back(line);
        // What the frames before carried out for the computer players, byte for byte.
        for (std::string& carried : aiScene::takeCarriedLines(frame))
            pair.shared.push_back(std::move(carried));
    }
    while (pair.nextStep < std::size(kPairSteps) && frame >= kPairSteps[pair.nextStep].frame)
        kPairSteps[pair.nextStep++].act(frame);
    // The tanks' battle moves and fights: its orders go out from both machines, and only the
    // owner's copy is carried out.
    orderBattle();
    watchShots();
    // The computer players' tables, fed and run alike on both machines.
    if (frame >= 20 && frame != pair.lastAiFeedFrame) {
        // First equipped alike on both machines, so that they order builds, moves and attacks.
        if (pair.lastAiFeedFrame < 0 && !aiScene::equipPairComputerPlayers())
            pairFault("a computer player's upgrade manager could not be started");
        pair.lastAiFeedFrame = frame;
        aiScene::feedComputerPlayers();
    }
    static constexpr int32_t kAiTotalsFrames[] = {30, 90, 150};
    if (pair.nextAiTotals < std::size(kAiTotalsFrames) &&
        frame == kAiTotalsFrames[pair.nextAiTotals]) {
        pair.shared.push_back("frame " + std::to_string(frame) + " " + aiScene::totalsLine());
        ++pair.nextAiTotals;
    }
    // A frame's reports are carried out six frames after it: read them before the next come.
    if (frame >= pair.nextReportFrame + 12 && pair.nextReportFrame + 12 <= kNetworkFrames) {
        recordReports(pair.nextReportFrame);
        pair.nextReportFrame += 16;
    }
    if (lobbyGameType != pair.lobbyTypeAtStart) {
        pairFault("the machines went out of step by frame " + std::to_string(frame));
        lobbyGameType = pair.lobbyTypeAtStart;
    }
}

// Leaves the pair's game at its end: the joined machine first, the host once it has gone (so
// the host's session stays while the joined machine finishes its last frame). True when left.
bool leaveNetworkLevel() {
    if (pair.role == NetRole::Join)
        return true;
    if (!pair.endWaitStarted) {
        pair.endWaitStarted = true;
        pair.endReached = std::chrono::steady_clock::now();
    }
    if (networkSystem().getNumPlayers() < kSkirmishPlayers)
        return true;
    if (std::chrono::steady_clock::now() - pair.endReached < kLeaveWait)
        return false;
    pairFault("the joined machine never left");
    return true;
}

bool writeShared() {
    FILE* out = std::fopen(pair.sharedPath, "w");
    if (!out)
        return false;
    for (const std::string& line : pair.shared)
        std::fprintf(out, "%s\n", line.c_str());
    return std::fclose(out) == 0;
}

// Starts the skirmish level through the game's level start. False, with the reason, when the
// level did not load.
bool startLevel() {
    const AloneScene* scene = aloneScene();
    const bool ownLevel = scene && scene->chooseLevel;
    const int32_t index = !the3dEngine ? -1 : ownLevel ? scene->chooseLevel() : setUpSkirmish();
    if (index < 0) {
        script.skipReason = ownLevel ? std::string("no staged level for ") + scene->option
                                     : "no staged skirmish level (demo02.qlv) in the search paths";
        return false;
    }
    const levelData* level = theJx.levels[index];
    script.levelFile = level->fileName ? level->fileName : "";
    const bool started = cJxGamePlayers::startLevel(index);
    if (!theTuning || !theTuning->lastLoadReadScript())
        script.tuningFault = "the game start did not read the shipped options script";
    if (!started) {
        script.skipReason = std::string("the level ") + level->fileName + " did not load";
        return false;
    }
    return true;
}

// Whether the level's objects were made and filed: the players' stores hold units or buildings,
// each of them its owner's and in the live-object list. Empty when they are, else what is wrong.
std::string levelStoreFault;

std::string storeFault() {
    std::set<const game_object*> live;
    for (auto* e = theObjectHandler ? theObjectHandler->first() : nullptr;
         e && e != theObjectHandler->end(); e = e->next)
        live.insert(e->object);
    size_t commandObjects = 0;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        const player* p = cJxGamePlayers::getPlayer(i);
        for (int32_t type = 1; p && type <= 70; ++type)
            for (int32_t slot = 0; slot < p->getStoreSize(type); ++slot) {
                const commandObj* stored = p->getStored(type, slot);
                if (!stored)
                    continue;
                ++commandObjects;
                if (stored->owner != p || stored->objType != type || !live.count(stored))
                    return "an object of type " + std::to_string(type) +
                           " in a store is not its owner's live object of that type";
            }
    }
    return commandObjects ? "" : "the level made no unit or building";
}

// ---- Terrain features (zones51) ----
// The level's scenery and its special feature: every scenery model of the level made a feature,
// burnable ones among them, one at the water's edge; the Prison stands for a computer player.
// Empty when they are there, else what is missing.
std::string levelFeatureFault;

std::string featureFault() {
    constexpr size_t kLevelScenery = 6;
    if (terrainFeatureList.size() != kLevelScenery)
        return "the level made " + std::to_string(terrainFeatureList.size()) +
               " terrain features, not " + std::to_string(kLevelScenery);
    size_t burnable = 0, atWater = 0;
    for (const CTerrFeat* f : terrainFeatureList) {
        burnable += f->isFlammable() ? 1 : 0;
        atWater += f->getNode() && f->getNode()->getOption(CTerrFeat::kInWater) ? 1 : 0;
    }
    if (burnable != 5 || atWater == 0)
        return "the level's features: " + std::to_string(burnable) + " burnable, " +
               std::to_string(atWater) + " at the water's edge";
    for (const jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (const auto* special = dynamic_cast<const CTerrSpecial*>(e->object))
            return special->objType == 62 && special->owner && special->owner->isComputer()
                       ? ""
                       : "the Prison is not a computer player's";
    return "the level made no Prison";
}
// ---- End of terrain features ----

// The front end's ticks so far: each counts a frame of the interface clock. The pump also runs
// for the messages other threads post (the music stream's read requests), as many as the wall
// clock brings, so the hook's passes cannot measure the menus.
int32_t frontEndTicks() {
    return interfaceClock.getFrameCount();
}

// The results a decided timed game shows: one per player, the level's name, the outcome, a
// length of at least the limit. Empty when they are sound.
std::string timedResultsFault() {
    if (gameOutcome != OUTCOME_WON && gameOutcome != OUTCOME_LOST)
        return "the game was not decided";
    if (theGameResults.getOutcome() != gameOutcome)
        return "the results hold outcome " + std::to_string(theGameResults.getOutcome()) +
               ", the game " + std::to_string(gameOutcome);
    if (theGameResults.getCount() != kSkirmishPlayers)
        return "the results hold " + std::to_string(theGameResults.getCount()) + " players, not " +
               std::to_string(kSkirmishPlayers);
    if (theGameResults.getLength() < kTimedMinutes * 60)
        return "the game lasted " + std::to_string(theGameResults.getLength()) + " s only";
    const levelData* level = theJx.levels[campaignLevelIndex];
    if (!level || std::strcmp(theGameResults.getLevelName(), level->title) != 0)
        return std::string("the results name the level ") + theGameResults.getLevelName();
    int32_t filled = 0;
    for (const playerResult* r = theGameResults.firstResult(); r; r = theGameResults.nextResult())
        ++filled;
    if (filled != kSkirmishPlayers)
        return "the results list " + std::to_string(filled) + " players";
    return "";
}

// ---- The test vehicle ---------------------------------------------------------------------
// In the single-player level a test vehicle of the local player is ordered by a move message to
// the inside of the north gate's corner: it gets its route from the route worker, drives along
// it and must stand at the destination by the level's end; it notes where it is every frame.

constexpr const char* kVehicleTypeName = "Light Tank";
constexpr float kVehicleSpeed = 6.0f;
constexpr int32_t kVehicleOrderFrame = 20;
// Its start, north of the gate's wall, and its destination within the wall's corner.
const objpos kVehicleStart(48.5f, 0.0f, 30.5f);
const objpos kVehicleDestination(48.5f, 0.0f, 48.5f);

struct VehicleRun {
    std::unique_ptr<testVehicle> vehicle;
    bool ordered = false;
};

VehicleRun vehicleRun;

void makeTestVehicle() {
    player* local = getLocalPlayer();
    const int32_t type = objectInfo::getObjectTypeByName(kVehicleTypeName);
    if (!local || type <= 0)
        return;
    vehicleRun.vehicle = std::make_unique<testVehicle>(local, type, kVehicleSpeed);
    vehicleRun.vehicle->placeAt(kVehicleStart);
    local->storeObject(vehicleRun.vehicle.get());
}

void orderTestVehicle() {
    if (vehicleRun.ordered || !vehicleRun.vehicle || gameClock.getFrameCount() < kVehicleOrderFrame)
        return;
    vehicleRun.ordered = true;
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, vehicleRun.vehicle.get(), 0, 0,
                          kVehicleDestination, kVehicleDestination, kVehicleDestination, 0, 0, 0, 0,
                          0);
}

// Empty when the vehicle drove its route to the destination and stands there, else what it
// did not do.
std::string vehicleFault() {
    const testVehicle* v = vehicleRun.vehicle.get();
    if (!v)
        return "no test vehicle was made";
    if (!vehicleRun.ordered)
        return "the test vehicle was never ordered";
    if (v->failedRoutes != 0)
        return "the test vehicle's route failed";
    if (v->arrivals != 1)
        return "the test vehicle did not reach the end of its route (state " +
               std::to_string(v->state) + ")";
    const float dx = v->position.x - kVehicleDestination.x;
    const float dz = v->position.z - kVehicleDestination.z;
    if (dx * dx + dz * dz > 0.25f)
        return "the test vehicle stands at " + std::to_string(v->position.x) + ", " +
               std::to_string(v->position.z) + ", not at its destination";
    if (v->state != GS_STAND || v->orders.head)
        return "the test vehicle did not stand after arriving";
    return "";
}

// ---- The tanks' battle ----------------------------------------------------------------------
// Two tanks of the local player stand crowded together; a tank of another player drives toward
// them by a move message. With the vehicle's handlers and the real combat component they must
// spot each other, take targets and the crowded pair must step apart; every tank notes its state,
// place, health and shield each frame, every shot it fires and every hit it takes, and the world
// checksums of the runs must agree.
// Apart from them, in the open middle of the map, the fight: three more tanks of the local player
// stand facing a shielded tank of the other player across a row of land mines. All of them fire
// real shots, which must fly and hit: both sides fire, the shield stops some, tanks take others
// and lose health by them, and at least one dies; a tank of the other player standing by a mine
// sets it off. The runner notes the shots in flight and the mines
// left whenever they change, and no tank may rise off the ground. Everything fights on the shipped
// balance values.

// East of the local player's base, clear of its robots, which stand in any line of fire by the
// base and hold the tanks' fire.
constexpr int32_t kTankOrderFrame = 24;
const objpos kRedTankA(48.5f, 0.0f, 28.5f);
const objpos kRedTankB(48.8f, 0.0f, 28.7f);
// Within sight of the red tanks.
const objpos kBlueTankStart(48.5f, 0.0f, 37.5f);
const objpos kBlueTankDestination(48.5f, 0.0f, 33.0f);
// The fight, in the open middle of the map: the three gunners west of the shielded target,
// across the slope, the mines between them. Up the slope from the target the gunners would look
// down at it more steeply than a barrel dips (15 degrees), and a shot at the foot of a target up
// a slope goes into the slope: across it the ground between them stays within a metre of the
// target's.
const objpos kGunners[] = {{56.5f, 0.0f, 59.4f}, {56.7f, 0.0f, 61.9f}, {57.8f, 0.0f, 64.2f}};
const objpos kShieldedTarget(62.0f, 0.0f, 60.5f);
const objpos kMines[] = {
    {58.9f, 0.0f, 58.7f}, {59.3f, 0.0f, 60.2f}, {59.7f, 0.0f, 61.6f}, {60.1f, 0.0f, 63.1f}};
// A vehicle of the target's side stands by the second mine, within its reach, and in the line
// of the target's fire at the first gunner: the mine goes off under it, and the target's shots
// that it stops bring it down.
const objpos kMineRunnerStart(60.2f, 0.0f, 60.1f);
// The target's shield: its strength in shots of the tanks' weapon (each shot crossing it takes a
// shot's health away). Its surface lies at 0.9 of its size from the tank's node; a shot meets
// whatever it touches first, so the surface must lie this far beyond the farthest corner of the
// tank for the gunners' shots to cross it before they could touch the hull (a shot touching the
// hull outside it is a hit, as in the game).
constexpr float kShieldShots = 3.5f;
constexpr float kShieldReach = 0.9f;
constexpr float kShieldClearance = 0.4f;
// A tank's height: its eyes, half way up, must stand clear of the slopes the tanks fight on. The
// test tank carries the test turret model rather than its own, so its height is given.
constexpr float kTankHeight = 2.0f;
// The land mine's weapon index, and the model slot of its model, which the preload table leaves
// out: the battle loads the staged model into it.
constexpr int kMineType = 97;
constexpr int kMineModelSlot = 76;
constexpr const char* kMineModel = "landmine.oxs";

// A tank of the battle: live until it dies, then only its record.
struct Role {
    testTank* tank = nullptr;
    int32_t handle = 0;
};

struct Battle {
    // The catalogue's own values, given back when the battle ends.
    sceneKit::Loans loans;
    int32_t tankType = 0;
    objectInfo* tankInfo = nullptr;
    objectInfo* weaponInfo = nullptr;
    // The object handler owns the tanks, as it owns every live object.
    Role redA, redB, blue;
    bool ordered = false;
    Role gunners[std::size(kGunners)];
    Role target;
    float shieldSize = 0.0f;
    // Shots and mines in the world as last noted, and what the battle saw of them.
    int32_t shotsInFlight = -1;
    int32_t minesLeft = -1;
    int32_t mostShotsInFlight = 0;
    Role mineRunner;
    // The records of the tanks that died and went.
    std::map<int32_t, testTank::Record> gone;
};

Battle battle;

// Every tank of the battle and the fight.
std::vector<Role*> roles() {
    std::vector<Role*> all{&battle.redA, &battle.redB, &battle.blue};
    for (Role& g : battle.gunners)
        all.push_back(&g);
    all.push_back(&battle.target);
    all.push_back(&battle.mineRunner);
    return all;
}

const testTank::Record& recordOf(const Role& r) {
    static const testTank::Record none;
    if (r.tank)
        return r.tank->record;
    const auto it = battle.gone.find(r.handle);
    return it != battle.gone.end() ? it->second : none;
}

// A tank that died goes from the world: its record stays, its role forgets it.
void tankGone(const testTank::Record& record) {
    battle.gone[record.handle] = record;
    for (Role* r : roles())
        if (r->tank && r->handle == record.handle)
            r->tank = nullptr;
}

// A tank of the battle, in the live-object list and in its owner's store as the game's object
// factory files them.
Role enlist(int32_t type, const objpos& at, player* owner) {
    auto* t = new testTank(type, at, owner);
    theObjectHandler->addLast(t);
    owner->storeObject(t);
    return Role{t, t->handleRecord.handle};
}

// The battle of the red side (the local player in a level of one human) against the blue one,
// the tanks of each in its owner's store as the game's object factory files them.
// The size of a shield whose surface lies the clearance beyond every corner of the box that
// shots touch.
float shieldSizeAround(oxCNode* node) {
    const oxNodeCollisionBounds& hull = node->getCollisionBounds();
    const oxCVector3d at = node->getPosition();
    float reach = 0.0f;
    for (const oxCVector3d& corner : hull.corners)
        reach = std::max(reach, (corner - at).length());
    return (reach + kShieldClearance) / kShieldReach;
}

void makeBattle(player* local, player* enemy) {
    const int32_t type = objectInfo::getObjectTypeByName(kVehicleTypeName);
    if (!local || !enemy || type <= 0 || !theObjectHandler)
        return;
    const OBJ_TYPE weapon = objectInfo::getDefaultWeaponOf(type);
    if (weapon <= 0 || weapon >= kObjectTypes || !objectInfoTable[type] || !objectInfoTable[weapon])
        return;
    battle.tankType = type;
    battle.tankInfo = objectInfoTable[type];
    battle.weaponInfo = objectInfoTable[weapon];
    if (!objectInfoTable[kMineType])
        return;
    battle.loans.lend(battle.tankInfo->size.y, kTankHeight);
    if (the3dEngine->modelIds[kMineModelSlot] == 0) {
        preloadRecord record{kMineModelSlot, {}};
        std::snprintf(record.file, sizeof record.file, "%s", kMineModel);
        the3dEngine->loadModelSlot(record, true);
    }
    testTank::onGone = tankGone;
    battle.loans.onGiveBack([] { testTank::onGone = nullptr; });
    battle.redA = enlist(type, kRedTankA, local);
    battle.redB = enlist(type, kRedTankB, local);
    battle.blue = enlist(type, kBlueTankStart, enemy);
    for (size_t i = 0; i < std::size(kGunners); ++i)
        battle.gunners[i] = enlist(type, kGunners[i], local);
    battle.target = enlist(type, kShieldedTarget, enemy);
    battle.mineRunner = enlist(type, kMineRunnerStart, enemy);
    battle.redA.tank->watchedEnemy = battle.blue.handle;
    battle.redB.tank->watchedEnemy = battle.blue.handle;
    battle.blue.tank->watchedEnemy = battle.redA.handle;
    for (Role& gunner : battle.gunners)
        gunner.tank->watchedEnemy = battle.target.handle;
    battle.target.tank->watchedEnemy = battle.gunners[0].handle;
    // The shield is up at full strength from the start (a new one is down and empty).
    testTank* target = battle.target.tank;
    if (!target->node)
        return;
    battle.shieldSize = shieldSizeAround(target->node);
    target->addShield(battle.shieldSize, kShieldShots * battle.weaponInfo->getDamage(0));
    if (::shield* s = target->shield) {
        s->strength = s->maximum;
        s->setActive(true);
    }
    for (const objpos& at : kMines)
        layMine(at);
}

// Notes the shots in flight and the land mines left whenever either changes.
void watchShots() {
    if (!battle.target.handle || !theObjectHandler)
        return;
    int32_t flying = 0, mines = 0;
    for (const jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next) {
        const game_object* o = e->object;
        if (!o || o->objType < shot::kFirstType || o->objType > shot::kLastType)
            continue;
        if (dynamic_cast<const mineBullet*>(o))
            ++mines;
        else
            ++flying;
    }
    battle.mostShotsInFlight = std::max(battle.mostShotsInFlight, flying);
    if (flying == battle.shotsInFlight && mines == battle.minesLeft)
        return;
    battle.shotsInFlight = flying;
    battle.minesLeft = mines;
    char line[96];
    std::snprintf(line, sizeof line, "frame %d: %d shots in flight, %d mines",
                  int(gameClock.getFrameCount()), int(flying), int(mines));
    jxtest::note(line);
}

void orderBattle() {
    if (battle.ordered || !battle.blue.tank || gameClock.getFrameCount() < kTankOrderFrame)
        return;
    battle.ordered = true;
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, battle.blue.tank, 0, 0, kBlueTankDestination,
                          kBlueTankDestination, kBlueTankDestination, 0, 0, 0, 0, 0);
}

float distanceXZ(const objpos& a, const objpos& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Empty when the battle went as it must, else what it missed.
std::string fightFault();

std::string battleFault() {
    if (!battle.redA.handle || !battle.blue.handle || !battle.target.handle ||
        !battle.mineRunner.handle)
        return "the tanks' battle was not set up";
    if (!battle.ordered)
        return "the blue tank was never ordered";
    const testTank::Record& redA = recordOf(battle.redA);
    const testTank::Record& redB = recordOf(battle.redB);
    const testTank::Record& blue = recordOf(battle.blue);
    if (redA.firstSpottedFrame < 0 && redB.firstSpottedFrame < 0)
        return "no red tank spotted the blue tank";
    if (blue.firstSpottedFrame < 0)
        return "the blue tank never spotted the red tanks";
    const auto took = [](const testTank::Record& tank, int32_t target) {
        return std::find(tank.targetsTaken.begin(), tank.targetsTaken.end(), target) !=
               tank.targetsTaken.end();
    };
    if (!took(blue, redA.handle) && !took(blue, redB.handle))
        return "the blue tank never took a red tank as its target";
    if (!took(redA, blue.handle) && !took(redB, blue.handle))
        return "no red tank took the blue tank as its target";
    const float apart = distanceXZ(redA.position, redB.position);
    if (apart < commandObj::crowdingRadius(battle.tankType))
        return "the crowded red tanks did not step apart (" + std::to_string(apart) + " apart)";
    return fightFault();
}

// How high a tank's node may stand over the ground under its centre (a tank pitched on a slope
// rests on a corner).
constexpr float kGroundReach = 0.25f;

// Empty when the battle's shots flew and hit and hurt, both sides of the fight fired, the shield
// stopped a shot, a tank died, a mine went off and the tanks stood on the ground, else what
// did not happen.
std::string fightFault() {
    int32_t fired = 0, hits = 0, hurt = 0;
    for (const Role* r : roles()) {
        fired += recordOf(*r).shotsFired;
        hits += recordOf(*r).hitsTaken;
        hurt += recordOf(*r).hitsThatHurt;
    }
    if (fired == 0)
        return "no tank ever fired";
    if (battle.mostShotsInFlight == 0)
        return "no shot ever flew";
    if (hits == 0)
        return "no shot hit a tank";
    if (hurt == 0)
        return "no hit lowered a tank's health";
    int32_t gunnersFired = 0;
    for (const Role& g : battle.gunners)
        gunnersFired += recordOf(g).shotsFired;
    const testTank::Record& target = recordOf(battle.target);
    if (gunnersFired == 0 || target.shotsFired == 0)
        return "a side of the fight never fired (the gunners " + std::to_string(gunnersFired) +
               " shots, the target " + std::to_string(target.shotsFired) + ")";
    // The gunners' shots must come from outside the shield to cross it.
    for (const objpos& at : kGunners)
        if (distanceXZ(at, kShieldedTarget) <= kShieldReach * battle.shieldSize)
            return "a gunner stands inside the target's shield (size " +
                   std::to_string(battle.shieldSize) + ")";
    if (target.shieldStops == 0)
        return "the target's shield stopped no shot (size " + std::to_string(battle.shieldSize) +
               ")";
    bool died = false;
    for (const Role* r : roles())
        died = died || recordOf(*r).diedFrame >= 0;
    if (!died)
        return "no tank died (the target's health " + std::to_string(target.health) + ")";
    if (battle.minesLeft >= int32_t(std::size(kMines)))
        return "no mine went off";
    // The shielded target stands out: its shield's bubble reaches under it and lifts it.
    for (const Role* r : roles())
        if (r != &battle.target && recordOf(*r).highestOverGround > kGroundReach)
            return "tank " + std::to_string(r->handle) + " rose " +
                   std::to_string(recordOf(*r).highestOverGround) + " over the ground";
    return "";
}

std::string battleFaultText = "the level never ended";

void endBattle() {
    if (!battle.redA.handle)
        return;
    // The network game's battle is no scene with faults of its own (a resigned player's tanks
    // are gone by then).
    if (!networked())
        battleFaultText = battleFault();
    for (const Role* r : roles()) {
        const testTank::Record& t = recordOf(*r);
        std::printf("jxrunner: tank %d spotted at frame %d, took %d targets from frame %d, "
                    "aimed %d times, fired %d shots, was hit %d times (%d hurt, health %.1f), its "
                    "shield stopped %d, stands at %.2f, %.2f in state %d, at most %.3f over the "
                    "ground, died at frame %d\n",
                    int(r->handle), int(t.firstSpottedFrame), int(t.targetsTaken.size()),
                    int(t.firstTargetFrame), int(t.aims), int(t.shotsFired), int(t.hitsTaken),
                    int(t.hitsThatHurt), double(t.health), int(t.shieldStops), double(t.position.x),
                    double(t.position.z), int(t.state), double(t.highestOverGround),
                    int(t.diedFrame));
    }
    std::printf("jxrunner: at most %d shots flew at once; %d of %zu mines left; the shield's "
                "size %.2f\n",
                int(battle.mostShotsInFlight), int(battle.minesLeft), std::size(kMines),
                double(battle.shieldSize));
    for (Role* r : roles())
        if (r->tank && theObjectHandler) {
            testTank* t = r->tank;
            theObjectHandler->deleteObject(t);
        }
    for (Role* r : roles())
        *r = Role{};
    battle.gone.clear();
    battle.loans.giveBackAll();
}

// ---- The flag taker ---------------------------------------------------------------------------
// A test vehicle of the local player is sent by a flag-grab message to the flag of a neutral
// territory south of the gate. Driving up to it takes the territory for the local player, whose
// income per minute must then rise by a territory's worth.

// The earliest frame of the order; it waits further for the income, which starts after the
// intro flight.
constexpr int32_t kTakerOrderFrame = 22;
const objpos kTakerStart(56.5f, 0.0f, 10.5f);
// A point inside the neutral territory whose flag is taken.
const objpos kTakenTerritoryAt(48.0f, 0.0f, 16.0f);

struct FlagTaker {
    std::unique_ptr<testVehicle> vehicle;
    terrFlag* flag = nullptr;
    int32_t territoryIndex = -1;
    bool ordered = false;
    int32_t orderFrame = -1;
    // The local player's territories and income per minute when the taker was ordered.
    int32_t territoriesBefore = 0;
    double incomeBefore = 0.0;
};

FlagTaker taker;

double incomePerMinute(const player* p) {
    return p ? advPM::getPerMinute(p->getIncomeRing(), player::kRing) : 0.0;
}

void makeFlagTaker() {
    player* local = getLocalPlayer();
    const int32_t type = objectInfo::getObjectTypeByName(kVehicleTypeName);
    taker.territoryIndex = territory::findAt(kTakenTerritoryAt);
    if (!local || type <= 0 || taker.territoryIndex < 0)
        return;
    taker.flag = territories[taker.territoryIndex]->currentFlag;
    taker.vehicle = std::make_unique<testVehicle>(local, type, kVehicleSpeed);
    taker.vehicle->placeAt(kTakerStart);
    local->storeObject(taker.vehicle.get());
}

void orderFlagTaker() {
    const player* local = getLocalPlayer();
    if (taker.ordered || !taker.vehicle || !taker.flag ||
        gameClock.getFrameCount() < kTakerOrderFrame || !(incomePerMinute(local) > 0.0))
        return;
    taker.ordered = true;
    taker.orderFrame = gameClock.getFrameCount();
    taker.territoriesBefore = local ? local->getTerritoryCount() : 0;
    taker.incomeBefore = incomePerMinute(local);
    theJx.orders.sendTargetOrder(OM_GRABFLAG, ORDER_GRAB_FLAG, taker.vehicle.get(), 0x20,
                                 taker.flag);
}

// Empty when the taker took the neutral territory and the income rose with it.
std::string flagTakerFault() {
    const player* local = getLocalPlayer();
    if (!taker.vehicle || !taker.flag || !local)
        return "the flag taker was not set up";
    if (!taker.ordered)
        return "the flag taker was never ordered (the local player had no income)";
    const territory* land = territories[taker.territoryIndex];
    if (!land || land->getOwner() != local)
        return "the flag taker did not take the territory (" +
               std::to_string(taker.vehicle->arrivals) + " arrivals, at " +
               std::to_string(taker.vehicle->position.x) + ", " +
               std::to_string(taker.vehicle->position.z) + ")";
    if (local->getTerritoryCount() != taker.territoriesBefore + 1)
        return "the local player holds " + std::to_string(local->getTerritoryCount()) +
               " territories, not " + std::to_string(taker.territoriesBefore + 1);
    const double after = incomePerMinute(local);
    const double expected = taker.incomeBefore * double(taker.territoriesBefore + 1) /
                            double(taker.territoriesBefore > 0 ? taker.territoriesBefore : 1);
    if (!(after > taker.incomeBefore) || std::fabs(after - expected) > 0.01 * expected)
        return "the income went from " + std::to_string(taker.incomeBefore) + " to " +
               std::to_string(after) + " a minute, not to " + std::to_string(expected);
    return "";
}

std::string flagTakerFaultText = "the level never ended";

void endFlagTaker() {
    if (!taker.vehicle)
        return;
    flagTakerFaultText = flagTakerFault();
    std::printf("jxrunner: the flag taker, ordered at frame %d, stands at %.2f, %.2f; income "
                "%.1f -> %.1f a minute\n",
                int(taker.orderFrame), double(taker.vehicle->position.x),
                double(taker.vehicle->position.z), taker.incomeBefore,
                incomePerMinute(getLocalPlayer()));
    taker.vehicle.reset();
    taker.flag = nullptr;
}

// ---- The band ----------------------------------------------------------------------------
// Two test vehicles of the local player stand side by side. A rubber band is dragged over them
// with the game's own pointer, on mouse events pushed through the window stand-in: the left
// button goes down beyond one corner of the pair on screen, the pointer is dragged past the
// other and the button let go. Every frame the runner offers each vehicle to the selection pass
// at its projected screen place, as the render's picking callback will; the pointer's band, its
// ground corners (picked on the terrain) and its release make the selection. The selection is
// then moved by the selection's move command round the four corners of a square, each leg once
// both vehicles stand. The record shows the selection and each order.

constexpr int32_t kBandStartFrame = 140;
// Played alone, the intro is skipped from the first frame and the band starts once the view
// stands (it flies from the intro's camera to the player's in 20 frames).
constexpr int32_t kIntroSkipFrame = 10;
constexpr int32_t kBandAloneStartFrame = 40;
// The frames from the press to the frame whose pump lets the button go: the pointer ends the band
// in that frame, the selection takes it in the next, and the runner counts it in the pump after.
constexpr int32_t kBandDragFrames = 15;
constexpr int32_t kBandCountFrames = kBandDragFrames + 2;
// The band's margin around the vehicles on screen (pixels).
constexpr float kBandScreenMargin = 16.0f;
// How far from a corner the selection's members may stand, in their formation.
constexpr float kCornerReach = 2.5f;
const objpos kSquadStart[] = {{44.5f, 0.0f, 36.5f}, {46.5f, 0.0f, 36.5f}};
const objpos kSquare[] = {
    {44.5f, 0.0f, 40.5f}, {40.5f, 0.0f, 40.5f}, {40.5f, 0.0f, 36.5f}, {44.5f, 0.0f, 36.5f}};

struct Band {
    std::unique_ptr<testVehicle> squad[std::size(kSquadStart)];
    // The band's corners on screen, taken when the button goes down.
    int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    bool pressed = false;
    bool released = false;
    bool counted = false;
    // The next corner of the square to order, and the frame of the last order.
    size_t corner = 0;
    int32_t orderFrame = -1;
    int32_t selected = 0;
    // The frame of the last step: one step a frame.
    int32_t lastFrame = -1;
    // The earliest frame of the press (later while the intro flies), and the press's frame.
    int32_t earliestFrame = kBandStartFrame;
    int32_t startFrame = -1;
    // The press waits until the view has flown from the intro's camera to the player's.
    bool waitForView = false;
};

Band band;

void makeSquad() {
    player* local = getLocalPlayer();
    const int32_t type = objectInfo::getObjectTypeByName(kVehicleTypeName);
    if (!local || type <= 0)
        return;
    for (size_t i = 0; i < std::size(kSquadStart); ++i) {
        band.squad[i] = std::make_unique<testVehicle>(local, type, kVehicleSpeed);
        band.squad[i]->placeAt(kSquadStart[i]);
        local->storeObject(band.squad[i].get());
    }
}

// The vehicle's place on screen, as the render's picking callback keeps it; false off screen.
bool placeOnScreen(testVehicle& v) {
    oxCCamera* camera =
        the3dEngine && the3dEngine->scene ? the3dEngine->scene->getCamera() : nullptr;
    if (!camera || !the3dEngine->viewport3d)
        return false;
    int x = 0, y = 0;
    if (!camera->worldToScreen(the3dEngine->viewport3d,
                               oxCVector3d(v.position.x, v.position.y, v.position.z), x, y))
        return false;
    v.nodeLink.screenX = int16_t(x);
    v.nodeLink.screenY = int16_t(y);
    return true;
}

int32_t onScreen(float v, int32_t limit) {
    return std::clamp(int32_t(v), 1, limit - 1);
}

// The button goes down beyond the pair's top left corner on screen.
void pressAtBandStart() {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (auto& v : band.squad) {
        if (!v || !placeOnScreen(*v))
            continue;
        minX = std::min(minX, float(v->nodeLink.screenX));
        maxX = std::max(maxX, float(v->nodeLink.screenX));
        minY = std::min(minY, float(v->nodeLink.screenY));
        maxY = std::max(maxY, float(v->nodeLink.screenY));
    }
    if (minX > maxX)
        return;
    band.fromX = onScreen(minX - kBandScreenMargin, 640);
    band.fromY = onScreen(minY - kBandScreenMargin, 480);
    band.toX = onScreen(maxX + kBandScreenMargin, 640);
    band.toY = onScreen(maxY + kBandScreenMargin, 480);
    winPushMouseMove(mainWindow, band.fromX, band.fromY);
    winPushMouseButton(mainWindow, winButtonLeft, true);
    band.pressed = true;
}

// The pointer drags toward the far corner in two moves, then holds it.
void dragTowardBandEnd(int32_t frame) {
    const int32_t step = frame - band.startFrame;
    if (step == 2)
        winPushMouseMove(mainWindow, (band.fromX + band.toX) / 2, (band.fromY + band.toY) / 2);
    else if (step == 4)
        winPushMouseMove(mainWindow, band.toX, band.toY);
}

// The render's picking callback of the squad: each vehicle at its place on screen.
void offerSquadToSelection() {
    for (auto& v : band.squad)
        if (v && placeOnScreen(*v))
            theSelectUnit.testObject(v.get());
}

// The selection the band left.
void countBandSelection() {
    band.counted = true;
    for (auto& v : band.squad)
        if (v && v->isSelected())
            ++band.selected;
    char line[96];
    std::snprintf(line, sizeof line, "frame %d: the band selected %d units",
                  int(gameClock.getFrameCount()), int(commandObj::selectionList.count));
    jxtest::note(line);
    for (int i = 0; i < commandObj::selectionList.count; ++i)
        jxtest::note("selected " + std::to_string(commandObj::selectionList[i]));
}

// The next leg of the square once every vehicle of the squad stands.
void orderSquare() {
    if (band.corner >= std::size(kSquare))
        return;
    for (auto& v : band.squad)
        if (!v || v->state != GS_STAND || v->orders.head)
            return;
    if (band.orderFrame >= 0 && gameClock.getFrameCount() <= band.orderFrame + 6)
        return;
    const objpos& to = kSquare[band.corner++];
    band.orderFrame = gameClock.getFrameCount();
    char line[96];
    std::snprintf(line, sizeof line, "frame %d: the selection moves to corner %d at %g %g",
                  int(band.orderFrame), int(band.corner), double(to.x), double(to.z));
    jxtest::note(line);
    sob::moveSelection(to, 0);
}

void playBand() {
    const int32_t frame = gameClock.getFrameCount();
    // The pump passes a frame more than once as the music's read requests come (wall-clock
    // time): the band steps at the frame's first pass only, so that the release and the first
    // order fall in the same frames in every run.
    if (frame == band.lastFrame)
        return;
    band.lastFrame = frame;
    // The selection takes nothing while the intro flies.
    if (!band.pressed && (frame < band.earliestFrame || !isTrackingCamDone()))
        return;
    if (!band.pressed && band.waitForView) {
        const camera* view =
            the3dEngine && the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr;
        if (!view || view->isAutopilot() || view->isFlightValid())
            return;
    }
    if (!band.pressed) {
        band.startFrame = frame;
        pressAtBandStart();
    } else if (!band.released) {
        dragTowardBandEnd(frame);
        if (frame >= band.startFrame + kBandDragFrames) {
            winPushMouseButton(mainWindow, winButtonLeft, false);
            band.released = true;
        }
    }
    const int32_t countFrame = band.startFrame + kBandCountFrames;
    if (!band.counted || frame < countFrame)
        offerSquadToSelection();
    if (!band.counted && frame >= countFrame)
        countBandSelection();
    if (band.counted)
        orderSquare();
}

// Empty when the band selected both vehicles and they drove the square, else what they did not.
std::string bandFault() {
    if (!band.squad[0] || !band.squad[1])
        return "the band's vehicles were not made";
    if (!band.counted)
        return "the band was never let go";
    if (band.selected != int32_t(std::size(band.squad)))
        return "the band selected " + std::to_string(band.selected) + " of " +
               std::to_string(std::size(band.squad)) + " vehicles";
    if (band.corner < std::size(kSquare))
        return "the selection was moved to " + std::to_string(band.corner) + " corners of 4";
    for (auto& v : band.squad) {
        if (v->failedRoutes != 0 || v->arrivals != int32_t(std::size(kSquare)))
            return "a vehicle of the band drove " + std::to_string(v->arrivals) + " legs, " +
                   std::to_string(v->failedRoutes) + " failed";
        if (v->state != GS_STAND)
            return "a vehicle of the band did not stand at the end";
    }
    // A group's members stand at their formation places around the corner.
    const objpos& last = kSquare[std::size(kSquare) - 1];
    for (auto& v : band.squad) {
        const float dx = v->position.x - last.x, dz = v->position.z - last.z;
        if (dx * dx + dz * dz > kCornerReach * kCornerReach)
            return "a vehicle of the band stands at " + std::to_string(v->position.x) + ", " +
                   std::to_string(v->position.z) + ", not at the last corner";
    }
    return "";
}

std::string bandFaultText = "the level never ended";

void endBand() {
    if (!band.squad[0])
        return;
    bandFaultText = bandFault();
    for (auto& v : band.squad)
        std::printf("jxrunner: a vehicle of the band drove %d legs, stands at %.2f, %.2f\n",
                    int(v->arrivals), double(v->position.x), double(v->position.z));
    commandObj::deselectAll();
    for (auto& v : band.squad)
        v.reset();
}

// The band alone: the squad, its band and its square in the level, without the level's other
// scenes, starting as early as it can (the input recording's runs).
namespace bandAlone {

sceneKit::Start start;

void play() {
    // Alone, the band starts as early as it can, once the view has come down.
    band.earliestFrame = kBandAloneStartFrame;
    band.waitForView = true;
    if (!band.squad[0])
        makeSquad();
    // The intro flight is ended as Space ends it, but without a key event: an event's time
    // stamp is the wall clock's, and the input replay compares two recordings byte for byte.
    if (gameClock.getFrameCount() >= kIntroSkipFrame && isTrackingCamRunning() &&
        the3dEngine->movie)
        the3dEngine->movie->setMode(oxANIMATOR_FINISHED);
    playBand();
}

void end() {
    endBand();
}

std::string fault(const char*) {
    return bandFaultText;
}

} // namespace bandAlone

std::string testVehicleFault = "the level never ended";

// Leaves the running game. The runner's own vehicles go before their owners, as the game's own
// object list takes its objects down first.
void leaveLevel() {
    if (vehicleRun.vehicle) {
        testVehicleFault = vehicleFault();
        std::printf("jxrunner: the test vehicle drove a route of %d waypoints\n",
                    int(vehicleRun.vehicle->lastWaypointCount));
        vehicleRun.vehicle.reset();
    }
    endFlagTaker();
    endBattle();
    endBand();
    if (const AloneScene* scene = aloneScene())
        scene->end();
    leaveRequest = 1;
    script.phase = Phase::BackInMenus;
}

// The timed game runs until its limit decides it; once the result shows, the runner leaves.
void playTimedGame() {
    const bool running = GAME_STATE == GAME_RUNNING || GAME_STATE == GAME_END_STATS;
    if (!running)
        return;
    const bool decided = gameOutcome != OUTCOME_OPEN && cJx::isResultShown();
    if (!decided && gameClock.getFrameCount() < kTimedFrameLimit)
        return;
    script.resultsFault = decided ? timedResultsFault()
                                  : "the timed game was not decided in " +
                                        std::to_string(kTimedFrameLimit) + " frames";
    script.levelEndTime = gameClock.getTime();
    script.levelEndFrame = gameClock.getFrameCount();
    leaveLevel();
}

// The extra render ticks of this game frame, once per frame: drawn, not simulated.
void renderAgain() {
    if (script.renderTicks < 2 || gameClock.getFrameCount() == script.lastExtraRenderFrame)
        return;
    script.lastExtraRenderFrame = gameClock.getFrameCount();
    for (int i = 1; i < script.renderTicks; ++i) {
        theGateway.beginFrame();
        theGateway.renderFrame();
        theGateway.endFrame();
    }
}

void drive(void*) {
    ++script.passes;
    watchSound();
    watchMusic();
    if (frontEndScene::requested()) {
        frontEndScene::play();
        return;
    }
    if (liveScene::requested()) {
        liveScene::play();
        return;
    }
    if (lobbyScene::role() != lobbyScene::Role::None) {
        lobbyScene::play();
        return;
    }
    switch (script.phase) {
    case Phase::Menus:
        if (GAME_STATE != GAME_FRONTEND)
            return;
        if (menuScene::requested()) {
            menuScene::play();
            return;
        }
        if (frontEndTicks() < script.menuFrames)
            return;
        awaitMenuMusic();
        if (!script.level) {
            closeWindow();
            return;
        }
        if (networked()) {
            if (const std::string why = openSession(); !why.empty()) {
                pairFault(why);
                closeWindow();
                return;
            }
            prepareNetworkLevel();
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
        levelStoreFault = storeFault();
        // zones51: the skirmish level's features.
        if (!aloneScene() || !aloneScene()->chooseLevel)
            levelFeatureFault = featureFault();
        if (!networked() && !script.timed && !aloneScene()) {
            makeTestVehicle();
            makeFlagTaker();
            makeBattle(getLocalPlayer(), sceneKit::enemyOf(getLocalPlayer()));
            makeSquad();
        } else if (networked()) {
            // Both machines make the same tanks in the same order: the two human players'.
            const std::vector<player*> humans = humanPlayers();
            if (humans.size() == 2)
                makeBattle(humans[0], humans[1]);
        }
        script.levelStartFrame = gameClock.getFrameCount();
        script.phase = Phase::Level;
        return;
    case Phase::Level:
        if (script.timed) {
            playTimedGame();
            return;
        }
        if (networked()) {
            playNetworkLevel();
            if (GAME_STATE != GAME_RUNNING || gameClock.getFrameCount() < kNetworkFrames ||
                !leaveNetworkLevel())
                return;
            script.levelEndTime = gameClock.getTime();
            script.levelEndFrame = gameClock.getFrameCount();
            leaveLevel();
            return;
        }
        // The loop pumps again for every message it takes (the music thread's come at wall-clock
        // moments): the scenes and checks run on a running frame's first pass only.
        if (GAME_STATE == GAME_RUNNING) {
            if (gameClock.getFrameCount() == script.lastDrivenFrame)
                return;
            script.lastDrivenFrame = gameClock.getFrameCount();
            if (script.pumpTwice)
                winPostMessage(mainWindow, kIgnoredMessage, 0, 0);
            sceneKit::settleRoutes();
        }
        if (GAME_STATE == GAME_RUNNING && aloneScene()) {
            aloneScene()->play();
            // The scene's picture asked for is drawn whatever the interval (its frame takes a
            // screenshot): the frames after it need not be.
            if (script.drawUntilPicture && sceneKit::picturesAsked() > script.ownPictures)
                theGateway.sceneDrawInterval = kPicturesOnly;
        } else if (GAME_STATE == GAME_RUNNING) {
            orderTestVehicle();
            orderFlagTaker();
            orderBattle();
            watchShots();
            playBand();
        }
        // The world checksum of every frame: the two runs must agree on it too.
        if (GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() != script.lastChecksumFrame) {
            script.lastChecksumFrame = gameClock.getFrameCount();
            char line[64];
            std::snprintf(line, sizeof line, "world checksum %d %08x",
                          int(script.lastChecksumFrame), unsigned(computeWorldCrc()));
            jxtest::note(line);
        }
        // After the frame's records: the extra ticks draw the state the update left.
        if (GAME_STATE == GAME_RUNNING)
            renderAgain();
        if (GAME_STATE == GAME_RUNNING && script.pictureFile.empty() &&
            gameClock.getFrameCount() >= kPictureFrame) {
            script.pictureFile = sceneKit::askForPicture();
            ++script.ownPictures;
        }
        if (GAME_STATE != GAME_RUNNING || gameClock.getFrameCount() < levelFrames())
            return;
        awaitLevelMusic();
        script.levelEndTime = gameClock.getTime();
        script.levelEndFrame = gameClock.getFrameCount();
        leaveLevel();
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

// Whether the run compares a picture with a golden image: the level's running frame, the front
// end's screens, a scene's own pictures.
bool comparesPictures() {
    if (const AloneScene* scene = aloneScene())
        return scene->pictures;
    return frontEndScene::requested() || liveScene::requested() || (script.level && !networked());
}

// "options.qed" in the user folder when there is none. Antialiasing stays on (the display's
// default) where pictures are compared, as their golden images were made so; elsewhere it is
// off, which spares the software renderer resolving the samples of every frame it shows.
bool writeSettingsFile() {
    const std::string folder = sys::userFolder();
    if (folder.empty())
        return true;
    const std::string file = folder + "/bin/options.qed";
    if (FILE* existing = std::fopen(file.c_str(), "r")) {
        std::fclose(existing);
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder + "/bin", ec);
    FILE* out = std::fopen(file.c_str(), "w");
    const char* text =
        comparesPictures() ? "options ( )\n" : "options ( display ( antialiasing ( off ) ) )\n";
    if (!out || std::fputs(text, out) < 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "jxrunner: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

bool writeRecord(const char* path, int result) {
    FILE* out = std::fopen(path, "w");
    if (!out)
        return false;
    for (const std::string& entry : jxtest::journal())
        std::fprintf(out, "%s\n", entry.c_str());
    std::fprintf(out, "level %s\n", script.levelFile.c_str());
    std::fprintf(out, "level frames %d, game time %lld ms, result %d\n", int(script.levelEndFrame),
                 static_cast<long long>(script.levelEndTime), result);
    // The menus' clock is the wall clock (the fixed step is the game's): only its frames count.
    std::fprintf(out, "menu frames %d\n", int(interfaceClock.getFrameCount()));
    return std::fclose(out) == 0;
}

} // namespace

// A path of the command line as the caller meant it: the game changes to its own folder before
// it runs, so a relative one is taken from the caller's folder now.
std::string fromCallersFolder(const char* path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string(path) : absolute.string();
}

int main(int argc, char** argv) {
    // Two runs must record the same: the unit classes look for a route in the frame they ask.
    waysmith::setSearchInFrame(true);
    std::string recordPath, picturePath, sharedPath, holdPath, livePath;
    const char* record = nullptr;
    const char* pictureCopy = nullptr;
    bool computersChosen = false;
    bool framesChosen = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--level") == 0) {
            script.level = true;
        } else if (std::strcmp(argv[i], "--timed") == 0) {
            script.level = script.timed = true;
        } else if (std::strcmp(argv[i], "--menu-frames") == 0 && i + 1 < argc) {
            script.menuFrames = std::atoi(argv[++i]);
            if (script.menuFrames < 1) {
                std::fprintf(stderr, "jxrunner: --menu-frames needs a number above 0\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--render-ticks") == 0 && i + 1 < argc) {
            script.renderTicks = std::atoi(argv[++i]);
            if (script.renderTicks < 1 || script.renderTicks > 8) {
                std::fprintf(stderr, "jxrunner: --render-ticks needs a number from 1 to 8\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--draw-every-frame") == 0) {
            script.drawEveryFrame = true;
        } else if (std::strcmp(argv[i], "--draw-until-picture") == 0) {
            script.drawUntilPicture = true;
        } else if (std::strcmp(argv[i], "--draw-every") == 0 && i + 1 < argc) {
            if (!sceneKit::readNumber(argv[++i], 1, 1000000, script.drawEvery)) {
                std::fprintf(stderr, "jxrunner: --draw-every needs a number from 1 to 1000000\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--duel-part") == 0 && i + 1 < argc) {
            if (!duelScene::choosePart(argv[++i])) {
                std::fprintf(stderr, "jxrunner: --duel-part needs K/%d with 0 <= K < %d\n",
                             duelScene::kTableParts, duelScene::kTableParts);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--pump-twice") == 0) {
            script.pumpTwice = true;
        } else if (std::strcmp(argv[i], "--front-end") == 0) {
            frontEndScene::request();
        } else if (std::strcmp(argv[i], "--live") == 0 && i + 1 < argc) {
            livePath = fromCallersFolder(argv[++i]);
            liveScene::request(livePath.c_str());
        } else if (std::strcmp(argv[i], "--lobby-host") == 0 ||
                   std::strcmp(argv[i], "--lobby-join") == 0) {
            if (!lobbyScene::request(argv[i][8] == 'h' ? lobbyScene::Role::Host
                                                       : lobbyScene::Role::Join))
                return 2;
        } else if (const AloneScene* scene = std::find_if(
                       std::begin(kAloneScenes), std::end(kAloneScenes),
                       [&](const AloneScene& s) { return std::strcmp(argv[i], s.option) == 0; });
                   scene != std::end(kAloneScenes)) {
            if (aloneScene() && aloneScene() != scene) {
                std::fprintf(stderr, "jxrunner: one scene at a time\n");
                return 2;
            }
            script.level = true;
            scene->start->request();
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            recordPath = fromCallersFolder(argv[++i]);
            record = recordPath.c_str();
        } else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) {
            picturePath = fromCallersFolder(argv[++i]);
            pictureCopy = picturePath.c_str();
        } else if (std::strcmp(argv[i], "--host") == 0 || std::strcmp(argv[i], "--join") == 0) {
            pair.role = argv[i][2] == 'h' ? NetRole::Host : NetRole::Join;
            script.level = true;
        } else if (std::strcmp(argv[i], "--shared") == 0 && i + 1 < argc) {
            sharedPath = fromCallersFolder(argv[++i]);
            pair.sharedPath = sharedPath.c_str();
        } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            if (!menuScene::request(argv[++i]))
                return 2;
        } else if (std::strcmp(argv[i], "--hold-at") == 0 && i + 2 < argc) {
            holdPath = fromCallersFolder(argv[i + 2]);
            if (!menuScene::requestHold(argv[i + 1], holdPath.c_str()))
                return 2;
            i += 2;
        } else if (std::strcmp(argv[i], "--record-input") == 0) {
            inputRecordingMode = 1;
        } else if (std::strcmp(argv[i], "--play-input") == 0) {
            inputRecordingMode = 2;
        } else if (std::strcmp(argv[i], "--disturb") == 0) {
            aiScene::requestDisturbance();
            skirmishScene::requestDisturbance();
        } else if (std::strcmp(argv[i], "--computers") == 0 && i + 1 < argc) {
            if (!skirmishScene::chooseComputers(argv[++i])) {
                std::fprintf(stderr, "jxrunner: --computers needs 2, 3 or 4\n");
                return 2;
            }
            computersChosen = true;
        } else if (std::strcmp(argv[i], "--long") == 0) {
            skirmishScene::chooseLongGame();
            framesChosen = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            if (!skirmishScene::chooseFrames(argv[++i])) {
                std::fprintf(stderr, "jxrunner: --frames needs a number of frames from 1\n");
                return 2;
            }
            framesChosen = true;
        } else if (std::strcmp(argv[i], "--all-managers") == 0) {
            skirmishScene::requestAllManagers();
            framesChosen = true;
        } else if (std::strcmp(argv[i], "--reload-ai") == 0) {
            aiScene::requestReload();
        } else if (std::strcmp(argv[i], "--expect-sound") == 0) {
            sound.expected = SoundExpected::Sound;
        } else if (std::strcmp(argv[i], "--expect-silence") == 0) {
            sound.expected = SoundExpected::Silence;
        } else {
            std::fprintf(stderr, "jxrunner: unknown argument %s\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (menuScene::requested() ? script.level : menuScene::holdRequested()) {
        std::fprintf(stderr, "jxrunner: --script plays the menus only, without a level; "
                             "--hold-at needs --script\n");
        return 2;
    }
    if ((computersChosen || framesChosen) && !skirmishScene::start.requested()) {
        std::fprintf(stderr, "jxrunner: --computers, --frames, --long and --all-managers "
                             "need --skirmish\n");
        return 2;
    }
    if (networked() && script.timed) {
        std::fprintf(stderr, "jxrunner: --timed plays no network game\n");
        return 2;
    }
    if (frontEndScene::requested() && (script.level || menuScene::requested())) {
        std::fprintf(stderr, "jxrunner: --front-end plays its own way through the game\n");
        return 2;
    }
    if (liveScene::requested() &&
        (script.level || menuScene::requested() || frontEndScene::requested())) {
        std::fprintf(stderr, "jxrunner: --live takes the window's input only\n");
        return 2;
    }
    // The game's globals start from the state every game test gives them.
    jxtest::resetAll();
    // The live scene's window is pictured from outside, by the window system: every frame drawn.
    theGateway.sceneDrawInterval =
        script.drawEveryFrame || script.drawUntilPicture || liveScene::requested() ? 1
        : script.drawEvery > 0 ? script.drawEvery
                               : kPicturesOnly;
    // The settings file exists, so that the game starts no set-up program (a file whose main
    // block is empty changes nothing).
    if (!writeSettingsFile())
        return 1;
    // The fixed step: every frame is the same game time, whatever the machine's speed.
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    // Headless, the window is never seen: presenting copies the frame instead of scaling it up
    // (with the software renderer, the smoothed scaling was the dearest part of a frame).
    winFitHeadlessWindows(true);
    winSetPumpHook(drive, nullptr);
    winSetBoxHandler(watchedBox);
    gameError.addSink(&fatal, false);
    // A lobby program launches the game with "launch" on its command line.
    char launch[] = "launch";
    char* programOnly[] = {argv[0], nullptr, nullptr};
    const bool lobbyLaunched = lobbyScene::role() != lobbyScene::Role::None;
    if (lobbyLaunched)
        programOnly[1] = launch;
    const int result = jxMain(lobbyLaunched ? 2 : 1, programOnly);
    gameError.removeSink(&fatal);
    winSetBoxHandler(dlgMessageBox);
    winSetPumpHook(nullptr, nullptr);
    script.phase = Phase::Done;
    if (chatLog && theObjectDialog.menus[objectDialog::kMessageLog] == chatLog) {
        theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
        delete chatLog;
    }
    chatLog = nullptr;
    if (record && !writeRecord(record, result)) {
        std::fprintf(stderr, "jxrunner: cannot write %s\n", record);
        return 1;
    }
    if (lobbyLaunched) {
        if (pair.sharedPath) {
            pair.shared = lobbyScene::shared();
            if (!writeShared()) {
                std::fprintf(stderr, "jxrunner: cannot write %s\n", pair.sharedPath);
                return 1;
            }
        }
        const std::string fault = lobbyScene::fault();
        if (!fault.empty()) {
            std::fprintf(stderr, "jxrunner: %s\n", fault.c_str());
            return 1;
        }
        std::printf("jxrunner: the lobby scene ended with result %d\n", result);
        return result;
    }
    if (liveScene::requested()) {
        std::string fault = liveScene::fault();
        if (fault.empty())
            fault = fatalFault();
        if (!fault.empty()) {
            std::fprintf(stderr, "jxrunner: %s\n", fault.c_str());
            return 1;
        }
        std::printf("jxrunner: the live scene ended with result %d\n", result);
        return result;
    }
    if (frontEndScene::requested()) {
        const std::string stem =
            pictureCopy ? std::string(pictureCopy).substr(0, std::string(pictureCopy).rfind('.'))
                        : std::string();
        std::string fault = frontEndScene::fault(pictureCopy ? stem.c_str() : nullptr);
        // Its level's world checksums and its steps (what each showed, at which frame) against
        // its recorded regression.
        if (fault.empty())
            fault = checksumsFault("frontend", "front end: ");
        if (!fault.empty()) {
            std::fprintf(stderr, "jxrunner: %s\n", fault.c_str());
            return 1;
        }
        std::printf("jxrunner: the front-end scene ended with result %d\n", result);
        return result;
    }
    if (script.skipped) {
        std::fprintf(stderr, "jxrunner: the level path is skipped: %s\n",
                     script.skipReason.c_str());
        return result == 0 ? kSkipped : result;
    }
    if (const std::string fault = fatalFault(); !fault.empty()) {
        std::fprintf(stderr, "jxrunner: %s\n", fault.c_str());
        return 1;
    }
    if (script.timed) {
        if (!script.resultsFault.empty()) {
            std::fprintf(stderr, "jxrunner: the timed game: %s\n", script.resultsFault.c_str());
            return 1;
        }
        std::printf("jxrunner: the timed game ended after %d frames with its results, result %d\n",
                    int(script.levelEndFrame), result);
        return result;
    }
    if (networked()) {
        for (std::string& carried : aiScene::takeCarriedLines(kNetworkFrames))
            pair.shared.push_back(std::move(carried));
        aiScene::stopWatchingPairMessages();
        if (const std::string why = aiScene::pairMessagesFault(); !why.empty())
            pairFault(why);
        if (pair.sharedPath && !writeShared()) {
            std::fprintf(stderr, "jxrunner: cannot write %s\n", pair.sharedPath);
            return 1;
        }
        if (pair.fault.empty() && pair.nextStep < std::size(kPairSteps))
            pair.fault = "the level ended before frame " +
                         std::to_string(kPairSteps[pair.nextStep].frame) + " of the script";
        if (!pair.fault.empty()) {
            std::fprintf(stderr, "jxrunner: the network game: %s\n", pair.fault.c_str());
            return 1;
        }
    }
    const int32_t framesRun = networked() ? kNetworkFrames : levelFrames();
    if (script.level && script.levelEndFrame < framesRun) {
        std::fprintf(stderr, "jxrunner: the level ran %d frames, not %d\n",
                     int(script.levelEndFrame), int(framesRun));
        return 1;
    }
    reportSound();
    reportMusic();
    // The level's own scenes, or the scene asked for in their place.
    const bool levelScenes = script.level && !networked() && !aloneScene();
    const std::string vehicle = levelScenes ? testVehicleFault : "";
    const std::string tanks = levelScenes ? battleFaultText : "";
    const std::string flagTaken = levelScenes ? flagTakerFaultText : "";
    const std::string bandMove = levelScenes ? bandFaultText : "";
    const std::string alone = aloneScene() ? aloneScene()->fault(pictureCopy) : "";
    const std::string checksums =
        levelScenes ? checksumsFault("level")
        : aloneScene() && aloneScene()->regression && !skirmishScene::byHand()
            ? checksumsFault(aloneScene()->start == &skirmishScene::start
                                 ? skirmishScene::recordName()
                                 : aloneScene()->option + 2)
            : "";
    for (const std::string& fault :
         {soundFault(), musicFault(), script.tuningFault, levelStoreFault, levelFeatureFault,
          vehicle, tanks, flagTaken, bandMove, alone, menuScene::fault(), checksums}) {
        if (!fault.empty()) {
            std::fprintf(stderr, "jxrunner: %s\n", fault.c_str());
            return 1;
        }
    }
    // A network game's frame shows the local player's start: no golden image of it.
    if (levelScenes) {
        if (const std::string fault = checkPicture(pictureCopy); !fault.empty()) {
            std::fprintf(stderr, "jxrunner: the running frame: %s\n", fault.c_str());
            return 1;
        }
    }
    std::printf("jxrunner: %d passes of the loop, result %d\n", script.passes, result);
    return result;
}
