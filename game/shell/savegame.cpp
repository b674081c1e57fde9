// The saved-game information file and the places of a save's files. The file is outside data
// (another machine's, an edited or a cut one): reading fails on the first token that does not
// fit, and a file without its closing bracket is no file.
#include "shell/savegame.h"

#include "gui/camplayer.h"
#include "ingame/leadercam.h"
#include "mission/eventaction.h"
#include "mission/eventmessages.h"
#include "mission/objectives.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "players/gameplayers.h"
#include "players/teams.h"
#include "players/territory.h"
#include "players/zones.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/timers.h"
#include "sysatomic.h"
#include "sysfile.h"
#include "syspath.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "oxlockstep.h"

namespace {

bool readNumber(oxCScript* s, int32_t& value) {
    if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_NUMBER)
        return false;
    value = s->readInt();
    return s->readTokenType() == oxTOKEN_CLOSE;
}

bool readText(oxCScript* s, std::string& out) {
    if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_STRING)
        return false;
    out = s->readString();
    return s->readTokenType() == oxTOKEN_CLOSE;
}

// The text form has no escape for a double quote or a line feed and refuses the byte 255: a
// description holding one would make the save fail for good. They become an apostrophe, a space
// and a question mark; what is longer than a script string is cut.
std::string writable(const std::string& text) {
    std::string out = text.substr(0, size_t(oxCScript::kStringSize - 1));
    for (char& c : out) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
        else if (static_cast<unsigned char>(c) == 0xFF)
            c = '?';
    }
    return out;
}

// A value of the record that this game keeps nowhere: written as 0, read and dropped.
void spare(poCArchive& archive, bool loading) {
    int32_t value = 0;
    archive.serialize(&value, sizeof value, 1, loading);
}

void rawByte(poCArchive& archive, uint8_t& value, bool loading) {
    archive.serialize(&value, 1, 1, loading);
}

void rawWord(poCArchive& archive, int32_t& value, bool loading) {
    archive.serialize(&value, sizeof value, 1, loading);
}

// A list the game owns, through its pointer: reading replaces the list (the old one deleted)
// only with what a sound archive made and nobody else claimed.
template <class T> void ownedList(poCArchive& archive, T*& list, bool loading) {
    T* value = loading ? nullptr : list;
    archive.serialize(value, loading);
    if (!loading || archive.isFailed())
        return;
    if (value && !archive.claim(value)) {
        archive.fail("cJx: a list of the game named twice");
        return;
    }
    if (value != list)
        delete list;
    list = value;
}

// The leader camera's leader and shown object as the game root's record last read them.
int32_t readLeaderCamera[2] = {-1, -1};

} // namespace

void giveBackLeaderCamera() {
    leadercam::giveBack(readLeaderCamera[0], readLeaderCamera[1]);
}

void cJx::serialize(poCArchive& archive, bool loading) {
    if (!archive._isFirstSerialize("cJx"))
        return;
    // 1. The game clock; the animations take its time at once.
    archive.serialize(gameClock, loading);
    if (loading && !archive.isFailed())
        oxCAnimator::setTime(float(double(gameClock.getTime()) * 0.001), false);
    // 2. The shell's six flags: only the ping is this game's.
    uint8_t flags[6] = {0, 0, 0, uint8_t(pingRequested ? 1 : 0), 0, 0};
    archive.serialize(flags, 1, 6, loading);
    // 3. The kind of level being loaded: this game's loader keeps none.
    spare(archive, loading);
    // 4, 5.
    int32_t level = campaignLevel, levelIndex = campaignLevelIndex;
    rawWord(archive, level, loading);
    archive.serialize(levelIndex, loading);
    // 6.
    archive.serialize(orders, loading);
    // 7, 8.
    for (int i = 0; i < 5; ++i)
        spare(archive, loading);
    // 9. The dialog waiting to open (its low byte).
    uint8_t dialog = uint8_t(pendingFrontEndDialog & 0xFF);
    rawByte(archive, dialog, loading);
    // 10.
    uint8_t switch10 = 0;
    rawByte(archive, switch10, loading);
    // 11.
    int32_t columns = territoryGridColumns, rows = territoryGridRows;
    rawWord(archive, columns, loading);
    rawWord(archive, rows, loading);
    // 12.
    uint8_t switch12 = 0;
    rawByte(archive, switch12, loading);
    // 13.
    spare(archive, loading);
    int32_t income = localIncomePerMinute, spending = localSpendingPerMinute;
    rawWord(archive, income, loading);
    rawWord(archive, spending, loading);
    spare(archive, loading);
    if (loading)
        cJxGamePlayers::advanceLoadingBar(0.05f);
    // 14.
    ownedList(archive, eventHost, loading);
    ownedList(archive, theZoneList, loading);
    ownedList(archive, gameObjectives, loading);
    // 15. The 640x480 base.
    int32_t width = 640, height = 480;
    rawWord(archive, width, loading);
    rawWord(archive, height, loading);
    // 16, 17.
    for (int i = 0; i < 4; ++i)
        spare(archive, loading);
    // 18.
    uint8_t lobbyFlag = 0, replay = uint8_t(replaySwitch ? 1 : 0), loaded = 0;
    rawByte(archive, lobbyFlag, loading);
    spare(archive, loading);
    rawByte(archive, replay, loading);
    rawByte(archive, loaded, loading);
    // 19.
    ownedList(archive, theTeamList, loading);
    ownedList(archive, gameEventMessages, loading);
    // 20.
    int32_t result = isResultShown();
    rawWord(archive, result, loading);
    // 21.
    bool ai = aiEnabled, developer = false;
    archive.serialize(ai, loading);
    archive.serialize(developer, loading);
    // 22. The generators go on from where they were.
    int32_t seeds[2] = {gameRandom.getSeed(), effectRandom.getSeed()};
    archive.serialize(seeds[0], loading);
    archive.serialize(seeds[1], loading);
    // 23.
    bool switch23 = false;
    archive.serialize(switch23, loading);
    // 24.
    archive.serialize(endCountdown, loading);
    // 25. The world's damage switch: this game's objects always take damage.
    bool damage = false;
    archive.serialize(damage, loading);
    // 26.
    archive.serialize(playStartTime, loading);
    archive.serialize(colourDepth, loading);
    // The leader camera's leader and shown object, after the rest of the record.
    int32_t leaderCamera[2] = {-1, -1};
    if (!loading)
        leadercam::keptHandles(leaderCamera[0], leaderCamera[1]);
    archive.serialize(leaderCamera[0], loading);
    archive.serialize(leaderCamera[1], loading);
    // The mission clock's start of play: a countdown's record keeps it only while one exists,
    // and without it a loaded game would take its first frame as the start and end a later
    // mission countdown that much later than the game never saved.
    int64_t missionBase = tiCCountdownTimerEA::getTimeBase();
    archive.serialize(missionBase, loading);
    if (!loading || archive.isFailed())
        return;
    // What was read becomes the game's only once the record is whole.
    if (width != 640 || height != 480) {
        archive.fail("cJx: a screen of %dx%d, not the 640x480 base", int(width), int(height));
        return;
    }
    if (columns < 1 || rows < 1 || columns * int64_t(rows) > MAX_TERRITORIES) {
        archive.fail("cJx: a territory grid of %d by %d", int(columns), int(rows));
        return;
    }
    if (levelIndex < 0 || levelIndex >= levels.count) {
        archive.fail("cJx: level index %d outside the level list's %d", int(levelIndex),
                     int(levels.count));
        return;
    }
    if (result < 0 || result > 2) {
        archive.fail("cJx: result flag %d", int(result));
        return;
    }
    campaignLevel = level;
    campaignLevelIndex = levelIndex;
    pingRequested = flags[3] != 0;
    pendingFrontEndDialog = dialog;
    territoryGridColumns = columns;
    territoryGridRows = rows;
    localIncomePerMinute = income;
    localSpendingPerMinute = spending;
    replaySwitch = replay != 0;
    setResultShown(result);
    aiEnabled = ai;
    std::copy(std::begin(leaderCamera), std::end(leaderCamera), std::begin(readLeaderCamera));
    tiCCountdownTimerEA::setTimeBase(missionBase);
    gameRandom.setSeed(seeds[0]);
    effectRandom.setSeed(seeds[1]);
    // The record keeps no frame-time ring: the frames before the save were the clock's steps,
    // as long as its last (the fixed step's, in a network game too), not the times the loading
    // process ran before.
    std::fill(std::begin(frameTimes), std::end(frameTimes), gameClock.getFrameTime());
    if (the3dEngine)
        the3dEngine->levelLoaded = false;
}

void savegameInfoFile::clear() {
    title.clear();
    name.clear();
    description.clear();
    extraText.clear();
    hasExtraText = false;
    hasSymbol10 = false;
    symbol3Value = -1;
    symbol7Value = 0;
    symbol4Value = -1;
    symbol8Value = 0;
}

void savegameInfoFile::setExtraText(const char* text) {
    hasExtraText = text != nullptr;
    extraText = text ? text : "";
}

bool savegameInfoFile::readScript(oxCScript* s) {
    if (s->readTokenType() != oxTOKEN_SYMBOL || s->readSymbol() != QSNF_SAVEGAME ||
        s->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (;;) {
        const oxTokenType token = s->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return true;
        // The end of the data before the block closed: a cut file.
        if (token != oxTOKEN_SYMBOL)
            return false;
        bool ok = true;
        switch (s->readSymbol()) {
        case QSNF_NAME:
            ok = readText(s, name);
            break;
        case QSNF_DESCRIPTION:
            ok = readText(s, description);
            break;
        case QSNF_LEVEL:
            ok = readNumber(s, symbol3Value);
            break;
        case QSNF_SLOT:
            ok = readNumber(s, symbol4Value);
            break;
        case QSNF_TITLE:
            ok = readText(s, title);
            break;
        case QSNF_TIME:
            ok = readNumber(s, symbol7Value);
            break;
        case QSNF_KIND:
            ok = readNumber(s, symbol8Value);
            break;
        case QSNF_EXTRA:
            ok = readText(s, extraText);
            hasExtraText = ok;
            break;
        case QSNF_MARK: {
            int32_t ignored = 0;
            ok = readNumber(s, ignored);
            hasSymbol10 = ok;
            break;
        }
        default:
            ok = s->stepOverParameterList();
            break;
        }
        if (!ok)
            return false;
    }
}

bool savegameInfoFile::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(QSNF_SAVEGAME) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(QSNF_NAME, writable(name).c_str());
    ok = ok && s->writeSymbolWithInt(QSNF_LEVEL, symbol3Value);
    ok = ok && s->writeSymbolWithInt(QSNF_SLOT, symbol4Value);
    ok = ok && s->writeSymbolWithString(QSNF_DESCRIPTION, writable(description).c_str());
    ok = ok && s->writeSymbolWithString(QSNF_TITLE, writable(title).c_str());
    ok = ok && s->writeSymbolWithInt(QSNF_TIME, symbol7Value);
    ok = ok && s->writeSymbolWithInt(QSNF_KIND, symbol8Value);
    if (hasExtraText)
        ok = ok && s->writeSymbolWithString(QSNF_EXTRA, writable(extraText).c_str());
    return s->writeEnd() && ok;
}

bool savegameInfoFile::save(const char* saveName, const char* description_) {
    name = saveName ? saveName : "";
    description = description_ && *description_ ? description_ : kNoDescription;
    symbol8Value = kSavedKind;
    const std::string file = saveGamePath(saveName, kSaveInfoExtension);
    if (file.empty())
        return false;
    // The folders, without the closing separator.
    std::string folder = saveGameFolder();
    folder.pop_back();
    oxCFile::createDirectory("..\\savegames");
    oxCFile::createDirectory(folder.c_str());
    std::string target;
    if (!sys::mapPath(file.c_str(), sys::PathUse::Write, target))
        return false;
    // Written whole beside the file, then renamed over it in one step: a failed write keeps the
    // old description of the old save.
    const std::string temporary = target + ".new";
    bool ok = false;
    {
        oxCScript script; // unloads the file's symbols when it goes
        ok = loadSaveInfoSymbols() && script.openWrite(temporary.c_str(), false) &&
             writeScript(&script);
        script.close();
    }
    ok = ok && sys::replaceFile(temporary.c_str(), file.c_str());
    if (!ok)
        sys::deleteFile(temporary.c_str());
    // The rest of the game reads with the engine's symbols.
    loadEngineSymbols();
    return ok;
}

bool savegameInfoFile::load(const char* fileName, bool exact) {
    clear();
    if (!fileName || !*fileName)
        return false;
    const std::string file =
        exact ? std::string(fileName) : saveGamePath(fileName, kSaveInfoExtension);
    bool read = false;
    {
        oxCScript script;
        read = loadSaveInfoSymbols() && script.openRead(file.c_str(), true) && readScript(&script);
    }
    loadEngineSymbols();
    return read;
}

std::string saveGameFolder() {
    std::string folder = camPlayer::kSaveFolder;
    if (theJx.profile)
        theJx.profile->appendFolder(folder);
    return folder;
}

std::string saveGamePath(const char* saveName, const char* extension) {
    if (!saveName || !*saveName)
        return "";
    return saveGameFolder() + camPlayer::fileNameOf(saveName) + (extension ? extension : "");
}

bool saveGameExists(const char* saveName) {
    const std::string file = saveGamePath(saveName, kSaveGameExtension);
    return !file.empty() && sys::pathExists(file.c_str());
}
