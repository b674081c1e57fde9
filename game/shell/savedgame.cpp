// The whole saved game: the running level's state in one archive ("<name>.sjx") beside its
// information file, and the steps that take the running game down and up again around reading
// it. Loading starts the saved level afresh (its scene, terrain and tables come from the level's
// files), empties what the level placed, then reads the saved state over it.
#include "buildings/alife.h"
#include "buildings/powerup.h"
#include "eaGameAction.h"
#include "eaGameCondition.h"
#include "gui/lobbysettings.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
#include "mission/countdowndisplay.h"
#include "mission/eventaction.h"
#include "mission/gamelists.h"
#include "mission/objectives.h"
#include "mission/scriptsupport.h"
#include "oxmovie.h"
#include "oxrendercontext.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/savegame.h"
#include "shell/standdown.h"
#include "shell/textstrings.h"
#include "winmessagebox.h"
#include "world/fogofwar.h"
#include "world/gameobject.h"
#include "world/gridorder.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/waysmith.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

std::string& lastError() {
    static std::string text;
    return text;
}

void serializeHeader(poCArchive& archive, savedGameHeader& header, bool loading) {
    archive.serialize(header.levelIndex, loading);
    archive.serialize(header.type, loading);
    for (int32_t& kind : header.slotKinds)
        archive.serialize(kind, loading);
}

// A table kept as its class's once-per-archive part: written through its first member (null for
// an empty table, which then stays empty when read).
template <class T> void serializeTableThrough(poCArchive& archive, T* first, bool loading) {
    T* entry = loading ? nullptr : first;
    archive.serialize(entry, loading);
}

void serializeCameras(poCArchive& archive, bool loading) {
    cam_list* cameras = the3dEngine ? the3dEngine->cameraList : nullptr;
    bool present = cameras != nullptr;
    archive.serialize(present, loading);
    if (!present)
        return;
    if (cameras) {
        archive.serialize(*cameras, loading);
        return;
    }
    // Read without an engine (a test's world): taken and dropped.
    cam_list dropped;
    archive.serialize(dropped, loading);
}

template <class T>
void serializeEventList(poCArchive& archive, const oxCList<T*>& list, void (*add)(T*), bool loading,
                        const char* what) {
    int32_t count = loading ? 0 : int32_t(list.count);
    archive.serialize(count, loading);
    if (loading && !archive.isFailed() &&
        (count < 0 || !archive.checkCount(uint64_t(count), 1, what)))
        archive.fail("%s: %d entries", what, int(count));
    for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
        T* entry = loading ? nullptr : list[i];
        archive.serialize(entry, loading);
        if (loading && entry && !archive.isFailed() && archive.claim(entry))
            add(entry);
    }
}

// A failed read's world objects that nothing took go before the rest the archive made: their
// destructors give back what they count with their owners, who may be among the rest.
void freeUnclaimedObjects(poCArchive& archive) {
    std::vector<game_object*> doomed;
    for (poCPersistence* made : archive.getMadeObjects()) {
        auto* object = dynamic_cast<game_object*>(made);
        if (object && !archive.isClaimed(object) && archive.claim(object))
            doomed.push_back(object);
    }
    for (game_object* object : doomed)
        delete object;
}

// The players a failed read made that were never filed (the table is filed whole from the
// minimap's record): claimed here, so that the archive keeps them until what was read of the game,
// whose territories' flags and objects may name them as owners, is taken down.
std::vector<player*> claimUnfiledPlayers(poCArchive& archive) {
    std::vector<player*> strays;
    for (poCPersistence* made : archive.getMadeObjects()) {
        auto* p = dynamic_cast<player*>(made);
        if (p && !archive.isClaimed(p) && archive.claim(p))
            strays.push_back(p);
    }
    return strays;
}

void report(const std::string& text) {
    lastError() = text;
    std::fprintf(stderr, "jx: %s\n", text.c_str());
}

} // namespace

void clearBeforeLoad() {
    delete eventHost;
    eventHost = nullptr;
    countdownDisplay::resetList();
    deleteAllGameActions();
    deleteAllGameConditions();
    territory::deleteAll(true);
    terrIterator::deleteAll();
    patrolPath::deleteAll();
    if (theObjectHandler)
        theObjectHandler->deleteAll();
    qALife::deleteAll();
    heroInfo::clearAll();
    stopRouteWorker();
    resetObjectHandles();
    cJxGamePlayers::deletePlayers();
    // The zone list stays the started level's until the game root's record replaces it: the
    // computer players' building managers, read before that record, check the zones and
    // positions their places name against it.
    if (theTeamList)
        theTeamList->deleteAll();
}

namespace {

// The grid's filing order read with the game, for the loaded game to take back.
std::vector<gridFiling> loadedGridOrder;

// The loaded game runs on from its saved frame: the start's first frame (heroes placed, event
// system made, clock started) is not run again.
void restoreAfterLoad() {
    // The root's record clears the scene-loaded flag while it is read; the started level's scene
    // is the loaded game's, and without the flag the engine's frame (which seats every building
    // on the ground) would not run again.
    if (the3dEngine && the3dEngine->scene)
        the3dEngine->levelLoaded = true;
    // The started level read its intro movie, never played: a loaded game is past its intro (a
    // save made while it played too, as if it had been skipped). Left unplayed, the game would
    // wait on an intro that never ends (the mission's clock, territory income and sound effects
    // wait for its end): a mission saved during it never ran its events again.
    if (the3dEngine && the3dEngine->movie)
        the3dEngine->movie->setMode(oxANIMATOR_FINISHED);
    // Every node where it was saved: the objects' set-up steps while reading seat some of them
    // on the ground of that moment, and the game would play on from other heights.
    if (theObjectHandler)
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            e->object->putBackLoadedPlace();
    // The bridges lay their spans out again and add their zones (the map keeps none of them);
    // then the route manager takes the whole map.
    for (int32_t slot = 0; slot < obj_index_list::kColours; ++slot)
        if (player* owner = cJxGamePlayers::getPlayer(slot))
            owner->rebuildBridges();
    if (attributeMap::getSide() > 0)
        attributeMap::pushAll();
    // Every object (every bridge segment too) is filed again: the grid's lists take back the
    // order they held when the game was saved.
    if (theObjectMap)
        refileInOrder(*theObjectMap, loadedGridOrder);
    loadedGridOrder.clear();
    // The load stopped the route worker before it deleted the started level's objects: routes
    // asked from now on are searched again (without it each would fail at once, and the unit
    // would stand until it asked once more).
    waysmith::start();
    // The clock read from the archive waits for its re-base, and until then every timer reads
    // no time gone: its first frame would find the countdowns at their full length.
    gameClock.rebase();
    firstFramePending = false;
    gameInProgress = true;
    GAME_STATE = GAME_RUNNING;
    theJx.orders.setSendingDisabled(false);
    if (theJx.keyboard) {
        theJx.keyboard->clearState();
        theJx.keyboard->flushInput(false);
    }
}

} // namespace

void cJx::serializeGame(poCArchive& archive, bool loading) {
    // The objects' stopwatches take the loaded clock's time, which the game root holds.
    std::optional<gameClockRead> clockRead;
    if (loading)
        clockRead.emplace();
    // The level's tables: territories (first: the players' computer players check territory
    // numbers against them), patrol paths, heroes.
    serializeTableThrough(archive, numTerritories > 0 ? territories[0] : nullptr, loading);
    // The territory searches the computer players walk, made again for the table read (the load
    // deleted the started level's with its territories; they hold nothing of the game).
    if (loading && !archive.isFailed())
        terrIterator::createAll();
    serializeTableThrough(archive, patrolPath::allPaths.empty() ? nullptr : patrolPath::allPaths[0],
                          loading);
    serializeTableThrough(archive, heroInfo::get(0), loading);
    // The minimap (owned); its part holds the players' table, which it files when read whole.
    minimap* map = loading ? nullptr : theMinimap;
    archive.serialize(map, loading);
    if (loading && !archive.isFailed() && map && archive.claim(map)) {
        delete theMinimap;
        theMinimap = map;
    }
    // The level's attribute map as the game left it: the buildings' footprints, walls and
    // bridges' decks are marked in it (the started level's objects took theirs with them when
    // the load deleted them, and the loaded ones do not mark again). Its cells already hold the
    // terrain's words: made again now, against the level's play area, they would mark the cells
    // outside it, which the level's own build (before its play area is read) never did, and the
    // loaded game would route otherwise. The route manager takes the cells after the objects.
    if (!archive.isFailed())
        attributeMap::serialize(archive, loading);
    // Every world object.
    if (theObjectHandler)
        archive.serialize(*theObjectHandler, loading);
    // The game root.
    archive.serialize(*this, loading);
    serializeCameras(archive, loading);
    // The fog of war keeps only its switch.
    bool fog = theFogOfWar ? theFogOfWar->enabled : true;
    archive.serialize(fog, loading);
    if (loading && theFogOfWar)
        theFogOfWar->enabled = fog;
    // The event system's conditions and actions, owned by the game's lists.
    serializeEventList(archive, gameConditions(), &registerGameCondition, loading,
                       "saved game: conditions");
    serializeEventList(archive, gameActions(), &registerGameAction, loading, "saved game: actions");
    archive.serialize(theCountdownDisplay, loading);
    theCountdownDisplay.serializeStyle(archive, loading);
    int32_t campaign = gameType == 1 ? 1 : 0;
    archive.serialize(campaign, loading);
    for (int32_t& slot : cpuNameSlots)
        archive.serialize(slot, loading);
    for (int32_t& value : panelState)
        archive.serialize(value, loading);
    // What earlier parts of the game keep beside the objects.
    archive.serialize(ceaseFire, loading);
    archive.serialize(aiOnSwitch, loading);
    serializeStandDownSwitch(archive, loading);
    qALife::serializeAll(archive, loading);
    serializePickupState(archive, loading);
    // The order the grid's lists held their objects in, taken back once the game is whole.
    serializeGridFilingOrder(theObjectMap, archive, loading, loadedGridOrder);
    // Every object is read: the leader camera follows what it followed.
    if (loading && !archive.isFailed())
        giveBackLeaderCamera();
    if (loading && archive.isFailed()) {
        // Nothing of a failed read stays: what the tables took goes with the unfiled players
        // still there, then those players, and the minimap that names the game's players.
        loadedGridOrder.clear();
        const std::vector<player*> strays = claimUnfiledPlayers(archive);
        freeUnclaimedObjects(archive);
        clearBeforeLoad();
        for (player* p : strays)
            delete p;
        delete theMinimap;
        theMinimap = nullptr;
    }
}

namespace {

bool runningGame() {
    return gameInProgress && GAME_STATE == GAME_RUNNING && !firstFramePending;
}

// The scene once more as it stands, with the saving text over it, presented; the game clock
// takes no time for it (the modal-screen flag freezes it) and the scene is not updated (the
// next game frame's update would otherwise come early and the game play on otherwise).
void beforeSave() {
    modalScreenDrawing = true;
    theGateway.beginFrame();
    theGateway.renderFrame(true);
    theGateway.printAt(objpos(float(kSavingTextX), 0.0f, float(kSavingTextY)),
                       getString(kSavingText), 0, 0, kSavingTextLayer, kSavingTextFont);
    theGateway.endFrame();
    modalScreenDrawing = false;
}

// The keys pressed while saving run no command; the clock plays on from the game's time, not
// from the time the save took. It is re-based at once, as after a load: the next frame's update
// runs before its clock step, and until a re-base every timer would read no time gone in it (a
// wait ending in that frame would end a frame late, the countdown shown its full length).
void afterSave() {
    if (theJx.keyboard) {
        theJx.keyboard->clearState();
        theJx.keyboard->flushInput(false);
    }
    gameClock.rebase();
    if (renderContext)
        renderContext->setAntialiasing(true);
}

} // namespace

bool quickSave() {
    lastError().clear();
    if (!runningGame()) {
        report("there is no running game to save");
        return false;
    }
    beforeSave();
    takePendingScreenshot();
    const bool saved = saveGame(kQuickSaveName, nullptr);
    afterSave();
    return saved;
}

const char* saveGameError() {
    return lastError().c_str();
}

bool saveGame(const char* saveName, const char* description) {
    lastError().clear();
    const std::string path = saveGamePath(saveName, kSaveGameExtension);
    if (path.empty()) {
        report("a saved game needs a name");
        return false;
    }
    if (!runningGame()) {
        report("there is no running game to save");
        return false;
    }
    poCArchive archive;
    if (!archive.open(path.c_str(), false)) {
        report("the saved game " + path + " cannot be written");
        return false;
    }
    savedGameHeader header;
    header.levelIndex = campaignLevelIndex;
    header.type = gameType;
    for (int32_t i = 0; i < kSkirmishSlots; ++i)
        header.slotKinds[i] = skirmishSlotKinds[i];
    serializeHeader(archive, header, false);
    theJx.serializeGame(archive, false);
    const bool failedBefore = archive.isFailed();
    const std::string error = archive.getError();
    if (!archive.close() || failedBefore) {
        report("the game could not be saved as " + path + ": " + error);
        return false;
    }
    savegameInfoFile info;
    info.symbol3Value = campaignLevelIndex;
    info.symbol7Value = int32_t(gameClock.getTime() / 1000);
    if (campaignLevelIndex >= 0 && campaignLevelIndex < theJx.levels.count &&
        theJx.levels[campaignLevelIndex] && theJx.levels[campaignLevelIndex]->fileName)
        info.title = theJx.levels[campaignLevelIndex]->fileName;
    if (!info.save(saveName, description)) {
        report("the description of the saved game " + std::string(saveName) + " cannot be written");
        return false;
    }
    return true;
}

bool readSavedGameHeader(poCArchive& archive, savedGameHeader& header) {
    serializeHeader(archive, header, true);
    if (!archive.isFailed() &&
        (header.levelIndex < 0 || header.levelIndex >= theJx.levels.count ||
         !theJx.levels[header.levelIndex] || !theJx.levels[header.levelIndex]->valid))
        archive.fail("saved game: level %d is not in the level list of %d", int(header.levelIndex),
                     int(theJx.levels.count));
    if (!archive.isFailed() && (header.type < 0 || header.type > 2))
        archive.fail("saved game: game type %d", int(header.type));
    return !archive.isFailed();
}

bool readSavedGame(poCArchive& archive) {
    clearBeforeLoad();
    theJx.serializeGame(archive, true);
    return !archive.isFailed();
}

bool loadGame(const char* saveName) {
    lastError().clear();
    const std::string path = saveGamePath(saveName, kSaveGameExtension);
    if (path.empty()) {
        report("a saved game needs a name");
        return false;
    }
    poCArchive archive;
    if (!archive.open(path.c_str(), true)) {
        report("the saved game " + path + " cannot be read: " + archive.getError());
        return false;
    }
    savedGameHeader header;
    if (!readSavedGameHeader(archive, header)) {
        report("the saved game " + path + " is damaged: " + archive.getError());
        archive.close();
        return false;
    }
    const bool wasInGame = gameInProgress || GAME_STATE == GAME_START;
    if (wasInGame)
        theJx.endGame();
    gameType = header.type;
    for (int32_t i = 0; i < kSkirmishSlots; ++i)
        skirmishSlotKinds[i] = header.slotKinds[i];
    const bool levelStarted = cJxGamePlayers::startLevel(header.levelIndex);
    bool sound = false;
    if (levelStarted)
        sound = readSavedGame(archive);
    else
        clearBeforeLoad();
    const std::string error = levelStarted ? archive.getError() : "its level did not load";
    if (!archive.close() || !sound) {
        // A failed read left nothing of itself (and a failed close took nothing that was read):
        // ending the game takes the started level down.
        theJx.endGame();
        theJx.loadFrontEnd();
        report("the saved game " + path + " cannot be loaded: " + error);
        winMessageBox(mainWindow, lastError().c_str(), "Error", winBoxOk, winIconNone);
        return false;
    }
    restoreAfterLoad();
    return true;
}
