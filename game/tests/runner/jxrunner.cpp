// jxrunner: the game's own entry with every game library built so far and the fakes of the
// rest, run headless on the staged data. A script in the window's pump drives it the way a
// player would: the menus for some frames, optionally the skirmish level for 300 running frames
// and back to the menus, then the window is closed. The clock runs on its fixed step, so two
// runs record the same calls, the same game time and the same world checksums (one every 16
// running frames), and the level's running frame that the game's own screenshot takes is the
// same picture, compared with a golden image. What the sound output played is watched on the
// side (it never reaches the record: sound is wall-clock time), and so is the music: the menu
// song in the menus, the level song and the moods the runner asks of it in the level.
#include "audio/ambientscape.h"
#include "audio/musicplayer.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "catalogue/options.h"
#include "golden.h"
#include "gui/lobbysettings.h"
#include "ingame/levelfiles.h"
#include "neterror.h"
#include "players/battlestats.h"
#include "players/gameplayers.h"
#include "players/gameresults.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/startup.h"
#include "sndsound.h"
#include "syspath.h"
#include "tests/support/journal.h"
#include "tests/support/player3d.h"
#include "tests/support/resets.h"
#include "winevent.h"
#include "world/comandob.h"
#include "world/worldsync.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr const char* kUsage =
    "usage: jxrunner [--menu-frames N] [--level | --timed] [--record FILE] [--picture FILE]\n"
    "                [--expect-sound | --expect-silence]\n"
    "Runs the game headless on the staged data: start-up, the menus for N frames (default 30),\n"
    "with --level the skirmish level (the first of the list for several players; one human and\n"
    "three computer players) for 300 running frames and back to the menus, then the window is\n"
    "closed; every unit and building the level made must be in its owner's store.\n"
    "--record writes the calls made and the game time.\n"
    "--timed plays the skirmish level as a timed game of one minute until it is decided and\n"
    "fails unless it ended with the results of its four players.\n"
    "With --level the game's screenshot of running frame 150 is compared with the golden image\n"
    "game/tests/runner/golden/running_frame.png (JX_UPDATE_GOLDEN=1 writes it anew; look at it\n"
    "before committing it); --picture also writes that frame as a PNG file.\n"
    "--expect-sound fails unless the sound device opened and played samples, the menu song\n"
    "played in the menus and, with --level, the level song took the conditions the runner asked\n"
    "of it (2, then 3); --expect-silence fails unless the game ran without a sound device or\n"
    "a song.\n"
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

enum class SoundExpected { Either, Sound, Silence };

enum class Phase { Menus, Level, BackInMenus, Closing, Done };

struct Script {
    int menuFrames = 30;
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

// The game's own screenshot of this frame: the tick saves it once the frame is drawn.
void askForPicture() {
    char name[32];
    std::snprintf(name, sizeof name, "c:\\Jx_%03d.tga", int(screenshotNumber % 1000));
    script.pictureFile = name;
    screenshotCount = 1;
}

// Compares the running frame's screenshot with the golden image and writes it as a PNG file
// when asked to. Empty when it matches, else why not.
std::string checkPicture(const char* copy) {
    if (script.pictureFile.empty())
        return "no screenshot of the running frame was asked for";
    std::string path;
    dx8golden::Picture picture;
    if (!sys::mapPath(script.pictureFile.c_str(), sys::PathUse::Read, path) ||
        !dx8golden::loadTga(path, &picture))
        return "the screenshot " + script.pictureFile + " cannot be read";
    if (copy && !dx8golden::savePng(copy, picture))
        return std::string("cannot write ") + copy;
    const testing::AssertionResult same =
        dx8golden::matchesGolden(picture, std::string(JX_SOURCE_DIR) + "/game/tests/runner/golden",
                                 kPictureName, kPictureTolerance);
    return same ? "" : same.message();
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
        const int32_t kinds[kSkirmishSlots] = {1, 2, 2, 2};
        std::copy(std::begin(kinds), std::end(kinds), skirmishSlotKinds);
        return i;
    }
    return -1;
}

// Starts the skirmish level through the game's level start. False, with the reason, when the
// level did not load.
bool startLevel() {
    const int32_t index = the3dEngine ? setUpSkirmish() : -1;
    if (index < 0) {
        script.skipReason = "no staged skirmish level (demo02.qlv) in the search paths";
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

// Whether the level's objects were made and filed: every unit and building the players' factory
// made is in its owner's store. Empty when they are, else what is wrong.
std::string levelStoreFault;

std::string storeFault() {
    size_t commandObjects = 0;
    for (const game_object* made : jxtest::madeObjects()) {
        const int32_t type = made->objType;
        if (type < 1 || type > 70)
            continue;
        ++commandObjects;
        const player* owner = made->owner;
        bool stored = false;
        for (int32_t slot = 0; owner && slot < owner->getStoreSize(type) && !stored; ++slot)
            stored = owner->getStored(type, slot) == static_cast<const commandObj*>(made);
        if (!stored)
            return "an object of type " + std::to_string(type) + " is not in its owner's store";
    }
    return commandObjects ? "" : "the level made no unit or building";
}

// The front end's ticks so far, from the journal (each tick's input pass is recorded). The pump
// also runs for the messages other threads post (the music stream's read requests), as many as
// the wall clock brings, so the hook's passes cannot measure the menus.
int32_t frontEndTicks() {
    const std::vector<std::string>& entries = jxtest::journal();
    return int32_t(std::count_if(entries.begin(), entries.end(), [](const std::string& e) {
        return e.rfind("objectDialog::processInput", 0) == 0;
    }));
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

// Leaves the running game. The objects the test factory made go before their owners, as the
// game's own object list takes its objects down first.
void leaveLevel() {
    jxtest::deleteMadeObjects();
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

void drive(void*) {
    ++script.passes;
    watchSound();
    watchMusic();
    switch (script.phase) {
    case Phase::Menus:
        if (GAME_STATE != GAME_FRONTEND)
            return;
        if (frontEndTicks() < script.menuFrames)
            return;
        awaitMenuMusic();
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
        levelStoreFault = storeFault();
        script.levelStartFrame = gameClock.getFrameCount();
        script.phase = Phase::Level;
        return;
    case Phase::Level:
        if (script.timed) {
            playTimedGame();
            return;
        }
        // The world checksum every 16 frames: the two runs must agree on it too.
        if (GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() % 16 == 0 &&
            gameClock.getFrameCount() != script.lastChecksumFrame) {
            script.lastChecksumFrame = gameClock.getFrameCount();
            char line[64];
            std::snprintf(line, sizeof line, "world checksum %d %08x",
                          int(script.lastChecksumFrame), unsigned(computeWorldCrc()));
            jxtest::note(line);
        }
        if (GAME_STATE == GAME_RUNNING && script.pictureFile.empty() &&
            gameClock.getFrameCount() >= kPictureFrame)
            askForPicture();
        if (GAME_STATE != GAME_RUNNING || gameClock.getFrameCount() < kLevelFrames)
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

int main(int argc, char** argv) {
    const char* record = nullptr;
    const char* pictureCopy = nullptr;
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
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            record = argv[++i];
        } else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) {
            pictureCopy = argv[++i];
        } else if (std::strcmp(argv[i], "--expect-sound") == 0) {
            sound.expected = SoundExpected::Sound;
        } else if (std::strcmp(argv[i], "--expect-silence") == 0) {
            sound.expected = SoundExpected::Silence;
        } else {
            std::fprintf(stderr, "jxrunner: unknown argument %s\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // The fakes start from the state every game test gives them.
    jxtest::resetAll();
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
    if (script.timed) {
        if (!script.resultsFault.empty()) {
            std::fprintf(stderr, "jxrunner: the timed game: %s\n", script.resultsFault.c_str());
            return 1;
        }
        std::printf("jxrunner: the timed game ended after %d frames with its results, result %d\n",
                    int(script.levelEndFrame), result);
        return result;
    }
    if (script.level && script.levelEndFrame < kLevelFrames) {
        std::fprintf(stderr, "jxrunner: the level ran %d frames, not %d\n",
                     int(script.levelEndFrame), int(kLevelFrames));
        return 1;
    }
    reportSound();
    reportMusic();
    for (const std::string& fault :
         {soundFault(), musicFault(), script.tuningFault, levelStoreFault}) {
        if (!fault.empty()) {
            std::fprintf(stderr, "jxrunner: %s\n", fault.c_str());
            return 1;
        }
    }
    if (script.level) {
        if (const std::string fault = checkPicture(pictureCopy); !fault.empty()) {
            std::fprintf(stderr, "jxrunner: the running frame: %s\n", fault.c_str());
            return 1;
        }
    }
    std::printf("jxrunner: %d passes of the loop, result %d\n", script.passes, result);
    return result;
}
