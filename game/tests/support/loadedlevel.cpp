/*
 * Brings the game's globals to the state of a running skirmish and tears them down again. The load
 * fills the level list, seats the players, runs the level loader over flat ground and only then
 * marks the game as running; a save writes that live game to disk and hands back the file's bytes.
 * Nearly all of this state is global, so two of these objects alive at once would share and delete
 * the same things.
 */
#include "tests/support/loadedlevel.h"

#include "ingame/minimap.h"
#include "mission/objectives.h"
#include "oxfile.h"
#include "players/gameplayers.h"
#include "shell/c3dengine.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/savegame.h"
#include "shell/tests/flatterrain.h"
#include "syspath.h"
#include "tests/support/playertable.h"
#include "world/objecthandler.h"

#include <fstream>
#include <iterator>

#include "oxlockstep.h"

namespace jxtest {

namespace {

constexpr const char* kSkirmishFile = "..\\WorldData\\User\\demo02.qlv";
constexpr int kSkirmishSide = 128;

} // namespace

struct loadedSkirmish::terrain {
    FlatTerrain flat;
};

loadedSkirmish::loadedSkirmish() : ground(new terrain()) {}

// Also right after a load that stopped early, since deleting a null pointer does nothing. The
// ground goes last because the level was loaded over it.
loadedSkirmish::~loadedSkirmish() {
    clearBeforeLoad();
    delete theMinimap;
    theMinimap = nullptr;
    delete theObjectHandler;
    theObjectHandler = nullptr;
    theJx.clearLevelList();
    gameInProgress = false;
    delete ground;
}

bool loadedSkirmish::load(std::string& why) {
    ground->flat.make(kSkirmishSide);
    if (!the3dEngine) {
        why = "no terrain of the level's size";
        return false;
    }
    the3dEngine->setGameSearchPaths();
    theJx.readLevelList();
    // Reset so that a second load cannot keep the index of an earlier list. The search does not
    // stop at a match: of two records with the same file, the later one counts.
    index = -1;
    for (int32_t i = 0; i < theJx.levels.count; ++i)
        if (theJx.levels[i]->fileName && std::string(theJx.levels[i]->fileName) == kSkirmishFile)
            index = i;
    if (index < 0) {
        why = std::string("the level list holds no ") + kSkirmishFile;
        return false;
    }
    newGameObjectives();
    // As the game starts a skirmish: the neutral player, the human and three computer players.
    for (int32_t n = 0; n <= 4; ++n)
        playingPlayerAt(n, n == 0 ? 0 : (n == 1 ? 0 : 1));
    cJxGamePlayers::setLocalPlayer(1);
    campaignLevelIndex = index;
    gameType = 0;
    if (!theObjectHandler)
        theObjectHandler = new jxCObjectHandler();
    // The game's start makes the minimap after the players: its part of a save holds their table.
    delete theMinimap;
    theMinimap = new minimap();
    if (!levelLoader::load()) {
        why = std::string("the level loader did not load ") + kSkirmishFile;
        return false;
    }
    // Set only once the loader has succeeded, so a failed load returns before the game is marked
    // as in progress.
    gameInProgress = true;
    GAME_STATE = GAME_RUNNING;
    firstFramePending = false;
    return true;
}

std::vector<unsigned char> loadedSkirmish::save(const char* name, std::string& why) {
    if (!sys::registerWritable("..\\savegames\\")) {
        why = "the saved games' folder cannot be written";
        return {};
    }
    oxCFile::createDirectory("..\\savegames");
    if (!saveGame(name, nullptr)) {
        why = saveGameError();
        return {};
    }
    // The first candidate with any bytes wins. One that cannot be opened yields no bytes and is
    // passed over like an empty file.
    for (const std::string& file :
         sys::readCandidates(saveGamePath(name, kSaveGameExtension).c_str())) {
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        if (!bytes.empty())
            return bytes;
    }
    why = "the saved game's file does not read back";
    return {};
}

} // namespace jxtest
