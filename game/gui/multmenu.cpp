// The network screens' base: the shared multiplayer state, the map table and the session lines.
#include "gui/multmenu.h"

#include "netsession.h"
#include "netsystem.h"
#include "oxfile.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/textstrings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "oxlockstep.h"

// State shared by the network screens. It lives outside the dialogs, so the name and connection
// chosen in multprotocol are still there after that screen closes; refreshSessions uses
// multConnectionIndex to pick the connection it searches.
char multPlayerName[kMultPlayerNameSize] = {};
int32_t multConnectionIndex = 0;
npGuid multConnectionGuid;
int32_t selectedMapLevel = 0;
bool multIsHost = false;
mapRecord mapTable[kMapRecords];
const char* mapNames[kMapRecords + 1] = {};

namespace {

// The first of six consecutive texts: terrain 0 uses text 274 and terrain 5 uses text 279.
constexpr JXSTRING_TYPE kTerrainNames = 274;
constexpr int32_t kTerrainTypes = 6;
const oxCColour kOpenSession(0, 255, 0, 255);
const oxCColour kFullSession(255, 0, 0, 255);
const oxCColour kNoColour(128, 128, 128, 255);
constexpr const char* kBlankLine = " ";

// Returns a new array that the caller must release with delete[]; freeLines does this for the
// session and player lines. A null text becomes an empty string.
char* copyOf(const char* text) {
    const size_t n = std::strlen(text ? text : "");
    char* copy = new char[n + 1];
    std::memcpy(copy, text ? text : "", n);
    copy[n] = 0;
    return copy;
}

} // namespace

int32_t mapTableCount() {
    int32_t n = 0;
    // buildMapTable fills records from the front without gaps, so the first unused one marks the
    // end.
    while (n < kMapRecords && mapTable[n].used)
        ++n;
    return n;
}

multmenu::multmenu(const dInfo& layout) : jxcMenu(layout) {}

multmenu::~multmenu() {
    freeLines();
}

void multmenu::freeMapTable() {
    for (int32_t i = 0; i < kMapRecords; ++i) {
        mapTable[i] = mapRecord();
        // The names point into the records' own strings, so both are cleared together.
        mapNames[i] = nullptr;
    }
    mapNames[kMapRecords] = nullptr;
}

bool multmenu::buildMapTable(int32_t playerCount) {
    freeMapTable();
    int32_t next = 0;
    const oxCList<levelData*>& levels = theJx.levels;
    for (int32_t i = 0; i < levels.count && next < kMapRecords; ++i) {
        const levelData* level = levels[i];
        if (!level || level->maxPlayers != playerCount || !level->fileName)
            continue;
        oxCFile file;
        if (!file.open(level->fileName, oxFILE_READ))
            continue;
        // next moves on only after a record is complete, so levels skipped above leave no gap.
        mapRecord& r = mapTable[next];
        char stamp[64] = {};
        file.getTimeString(oxFILETIME_WRITE, stamp);
        r.timeText = stamp;
        r.crc = file.getCRC();
        file.close();
        const int32_t terrain = level->terrainType;
        // A terrain type outside 0 to 5 gets an empty name instead of an unrelated text.
        r.terrainName = terrain >= 0 && terrain < kTerrainTypes
                            ? getString(JXSTRING_TYPE(kTerrainNames + terrain))
                            : "";
        r.displayName = level->title ? level->title : "";
        r.fileName = level->fileName;
        r.width = level->mapWidth;
        r.height = level->mapHeight;
        r.playerCount = level->maxPlayers;
        // The position in the level list, not in this table: if only levels 3 and 7 match, records
        // 0 and 1 hold 3 and 7.
        r.levelIndex = i;
        r.terrainType = terrain;
        r.playArea = level->playArea;
        r.used = true;
        // Points into the record itself, so it holds only until the table is next freed or
        // rebuilt.
        mapNames[next] = r.displayName.c_str();
        ++next;
    }
    return next > 0;
}

void multmenu::freeLines() {
    for (int i = 0; i < kSessionLines; ++i) {
        // The lines are copies made by copyOf, and delete[] accepts the nulls of unused places.
        // The extra last place of each array is never filled, so a full list still ends in null.
        delete[] sessionLines[i];
        delete[] playerLines[i];
        sessionLines[i] = playerLines[i] = nullptr;
        sessionSlots[i] = npGuid();
    }
    sessionLineCount = playerLineCount = 0;
}

bool multmenu::addSessionLine(const char* text, oxCColour colour, const npGuid& session) {
    // A full list refuses the line and stays unchanged.
    if (sessionLineCount >= kSessionLines)
        return false;
    sessionLines[sessionLineCount] = copyOf(text);
    sessionColours[sessionLineCount] = colour;
    sessionSlots[sessionLineCount] = session;
    ++sessionLineCount;
    return true;
}

bool multmenu::addPlayerLine(const char* text, oxCColour colour) {
    if (playerLineCount >= kSessionLines)
        return false;
    playerLines[playerLineCount] = copyOf(text);
    playerColours[playerLineCount] = colour;
    ++playerLineCount;
    return true;
}

void multmenu::refreshSessions(npGuid& keep) {
    netCSystem& net = networkSystem();
    net.setCurrentConnection(multConnectionIndex);
    net.enumerateSessions();
    // Checked after the new enumeration, so a session that has disappared is not kept.
    if (!npIsNullGuid(keep) && !net.getSessionInfo(keep))
        keep = npGuid();
    freeLines();
    for (int32_t s = 0; s < net.getNumSessions(); ++s) {
        if (sessionLineCount >= kSessionLines || playerLineCount >= kSessionLines)
            break;
        const netCSession* session = net.getSessionInfo(s);
        if (!session || session->isLocked() || npIsNullGuid(session->getGuid()))
            continue;
        const npGuid guid = session->getGuid();
        // With 3 of 4 players a session is shown as open, with 4 of 4 as full.
        const oxCColour colour =
            session->getCurrentPlayers() < session->getMaxPlayers() ? kOpenSession : kFullSession;
        addSessionLine(session->getGameName(), colour, guid);
        if (!net.canIHostOrJoin()) {
            // A machine in a session lists no players; the lists stay aligned.
            addPlayerLine(kBlankLine, kNoColour);
            addSessionLine(kBlankLine, kNoColour, npGuid());
            addPlayerLine(kBlankLine, kNoColour);
            continue;
        }
        net.enumeratePlayers(guid, true);
        struct named {
            std::string name;
            int32_t colour;
        };
        std::vector<named> players;
        for (int i = 0; i < net.getNumPlayers(); ++i)
            if (const netCPlayer* p = net.getPlayer(i))
                players.push_back({p->getName(), p->getColour()});
        // Orders by colour number; the stable sort leaves players with equal numbers in the order
        // they were enumerated.
        std::stable_sort(players.begin(), players.end(),
                         [](const named& a, const named& b) { return a.colour < b.colour; });
        if (players.empty())
            addPlayerLine(kBlankLine, kNoColour);
        // Both lists grow by the same number of lines per session, which keeps them aligned. Three
        // players give three player lines beside the session's name and two blanks; the separator
        // then makes four lines in each list.
        for (size_t i = 0; i < players.size(); ++i) {
            const int32_t c = players[i].colour;
            // Colours 1 to 7 map to entries 0 to 6 of teamColours; any other number is shown grey.
            const oxCColour shown = c >= 1 && c <= 7 ? player::teamColours[c - 1] : kNoColour;
            addPlayerLine(players[i].name.c_str(), shown);
            // The session list keeps a blank line beside each further player.
            if (i > 0)
                addSessionLine(kBlankLine, kNoColour, npGuid());
        }
        addSessionLine(kBlankLine, kNoColour, npGuid());
        addPlayerLine(kBlankLine, kNoColour);
    }
}
