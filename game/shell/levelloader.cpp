// The level script's readers: the header and briefing readers of the menus, the game reader, the
// game's briefing reader and the hero table, and the whole level load around them.
#include "shell/levelloader.h"

#include "ai/recon.h"
#include "buildings/alife.h"
#include "catalogue/objinfo.h"
#include "gui/lobbysettings.h"
#include "ingame/levelfiles.h"
#include "ingame/minimap.h"
#include "mission/errorsinks.h"
#include "mission/eventmessages.h"
#include "mission/objectives.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "players/zones.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelreader.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "world/fogofwar.h"
#include "world/tflag.h"
#include "world/waysmith.h"

#include "oxmap.h"
#include "oxscene.h"

#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

using namespace levelread;

namespace levelread {

// The token is taken even when its kind is wrong, and id then keeps its old value. The next reader
// would therefore start one token late, so a false here has to end the reading of the script.
bool Tokens::symbol(int& id) {
    if (next() != oxTOKEN_SYMBOL)
        return false;
    id = script->readSymbol();
    return true;
}

bool Tokens::number(float& value) {
    if (next() != oxTOKEN_NUMBER)
        return false;
    value = script->readFloat();
    return true;
}

// Takes the same token kind as number(); only the way the value is read differs, so a number with
// a fraction is not refused here by its kind.
bool Tokens::integer(int32_t& value) {
    if (next() != oxTOKEN_NUMBER)
        return false;
    value = script->readInt();
    return true;
}

bool Tokens::text(char* out, size_t size) {
    if (next() != oxTOKEN_STRING)
        return false;
    copyText(out, script->readString(), size);
    return true;
}

// For a caller that has already taken the opening bracket, hence the depth of 1 at the start. With
// "5 (6) 7)" left to read, the depth goes 1, 2, 1, 0 and the script then stands behind the last
// bracket. The end of the script or an unknown token before that gives false, otherwise a missing
// bracket would keep the loop running.
bool Tokens::skipRest() {
    // Counted, not recursive: any depth of brackets is stepped over.
    long depth = 1;
    while (depth > 0) {
        switch (next()) {
        case oxTOKEN_END:
        case oxTOKEN_UNKNOWN:
            return false;
        case oxTOKEN_OPEN:
            ++depth;
            break;
        case oxTOKEN_CLOSE:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

// Turns each '@' into a carriage return and cuts the text to size - 1 characters, leaving room for
// the ending zero. A size of 0 writes nothing at all.
void briefingText(const char* in, char* out, size_t size) {
    size_t i = 0;
    for (; in[i] && i + 1 < size; ++i)
        out[i] = in[i] == '@' ? '\r' : in[i];
    if (size)
        out[i] = 0;
}

// The one read state that the block readers fill and the getters of levelLoader answer from. It is
// made at the first call, so it does not depend on the order in which the program's globals are
// built.
ReadState& state() {
    static ReadState s;
    return s;
}

// Assigning a fresh state also destroys the object records held by the old one, so pointers taken
// from getRecords() do not outlive this call.
void resetState() {
    state() = ReadState();
}

} // namespace levelread

namespace {

constexpr int kBriefingTextSize = 1025; // the first 1024 characters
constexpr int kStringSize = oxCScript::kStringSize;
constexpr int kMaxSide = 256;
// True only after the hero file was read up to its closing bracket; loadHeroes clears it first, so
// a failed reload does not keep an earlier success.
bool heroesWereLoaded = false;

// Skirmish and multiplayer take credits and tech level from the lobby settings; the campaign takes
// them from the level script.
bool isGameTypeWithSetUp() {
    return gameType == 0 || gameType == 2;
}

bool isPowerOfTwoSide(int32_t side) {
    // A power of two shares no bit with the number below it: 64 & 63 is 0 and passes, 96 & 95 is
    // 64 and fails. The test for side > 0 is needed because 0 would pass the bit test as well.
    return side > 0 && side <= kMaxSide && (side & (side - 1)) == 0;
}

// "(" symbol 0 "(": the start of every level script.
bool readLevelStart(Tokens& t) {
    int id = -1;
    // The && chain fixes the order in which the tokens are taken. The script is left inside the
    // second bracket, so the loops of readHeader and readLevel end at that bracket's close; the
    // outer one is not read.
    return t.open() && t.symbol(id) && id == SYM_LEVEL && t.open();
}

// Block 160's kind symbol as the three flags (the header reader's 167 gives none).
bool kindFlags(int id, bool header, uint8_t flags[3]) {
    // Indexed by the distance from SYM_KINDFIRST, so the symbols up to SYM_KINDLAST must stay
    // seven consecutive numbers in the order of these rows.
    static const uint8_t kKinds[7][3] = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1},
                                         {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    // The flags stay untouched for a symbol outside the range, so a caller may use them only after
    // true or must have set them before.
    if (id < SYM_KINDFIRST || id > SYM_KINDLAST)
        return false;
    std::memcpy(flags, kKinds[id - SYM_KINDFIRST], 3);
    // The last row is {0, 0, 1}, so clearing its third flag leaves 0, 0, 0 for the menus, while
    // the game reader keeps the 1.
    if (header && id == SYM_KINDLAST)
        flags[2] = 0;
    return true;
}

// "c1".."c9" as the colour index 0..8; -1 for anything else.
int32_t colourFromText(const char* text) {
    // "c3" gives 2; "c10" fails because its third character is not the ending zero. The tests run
    // from left to right, so a shorter text is not read past its end.
    if (text[0] == 'c' && text[1] >= '1' && text[1] <= '9' && text[2] == 0)
        return text[1] - '1';
    return -1;
}

bool readObjectiveEntry(Tokens& t, objectiveList* list) {
    int32_t i = 0;
    char text[kStringSize];
    if (!t.open() || !t.integer(i) || !t.text(text, sizeof text) || !t.close())
        return false;
    // An index out of range or a null list drops the entry but still counts as read, since its
    // tokens are gone and the script stands at the next entry.
    if (list && i >= 0 && i < objectiveList::kObjectives)
        list->setObjective(i, text);
    return true;
}

bool readStringBlock(Tokens& t, char* out, size_t size) {
    return t.open() && t.text(out, size) && t.close();
}

bool readIntBlock(Tokens& t, int32_t& value) {
    // The value is already stored when the closing bracket turns out to be missing, so after false
    // it may have changed.
    return t.open() && t.integer(value) && t.close();
}

bool readFourInts(Tokens& t, int32_t v[4]) {
    return t.open() && t.integer(v[0]) && t.integer(v[1]) && t.integer(v[2]) && t.integer(v[3]) &&
           t.close();
}

// ---- game reader blocks ----------------------------------------------------------------------

bool readMapSize(Tokens& t) {
    int32_t width = 0, height = 0;
    if (!t.open() || !t.integer(width) || !t.integer(height) || !t.close())
        return false;
    // The attribute map and the route manager hold at most 256 cells a side, as powers of two.
    if (!isPowerOfTwoSide(width) || !isPowerOfTwoSide(height))
        return false;
    theAttributeMap.levelWidth = width;
    theAttributeMap.levelHeight = height;
    if (!theAttributeMap.buildFromTerrain())
        return false;
    theAttributeMap.buildZones();
    // Replaces the fog of an earlier level, or of an earlier map-size block in the same script;
    // deleting null does nothing.
    delete theFogOfWar;
    theFogOfWar = new fogOfWar(512);
    return true;
}

bool readCredits(Tokens& t) {
    int32_t credits = 0;
    if (!readIntBlock(t, credits))
        return false;
    // The script's figure is read even when the lobby's replaces it, because the block's tokens
    // must be taken either way.
    if (isGameTypeWithSetUp())
        credits = lobbyStartCredits;
    const int32_t count = cJxGamePlayers::getNumPlayers();
    // Starts at 1, so player 0 gets no credits from this block; empty places in the player table
    // are passed over.
    for (int32_t n = 1; n < count; ++n) {
        if (player* p = cJxGamePlayers::getPlayer(n))
            p->setResources(float(credits), 0.0f);
    }
    return true;
}

bool readPlayArea(Tokens& t) {
    int32_t v[4];
    if (!readFourInts(t, v))
        return false;
    // The script gives a corner and a size, the box holds two corners: 10 20 100 50 becomes (10,
    // 20) to (110, 70). The minimap is scaled again only after the new area is stored.
    theAttributeMap.playArea =
        oxCBox2d(float(v[0]), float(v[1]), float(v[0]) + float(v[2]), float(v[1]) + float(v[3]));
    if (theMinimap)
        theMinimap->setupScale();
    return true;
}

bool readBlocking(Tokens& t) {
    // Each entry is one row of cells: its number z and a text whose character at position x
    // describes cell (x, z). A row number outside 0..255 is dropped and the reading goes on.
    return t.entries(SYM_BLOCKINGROW, false, [&t] {
        int32_t z = 0;
        char row[kStringSize];
        if (!t.open() || !t.integer(z) || !t.text(row, sizeof row) || !t.close())
            return false;
        if (z < 0 || z >= kMaxSide)
            return true;
        // Ends with the text or at the map's largest side, whichever comes first; a short row
        // leaves the cells behind it as they were.
        for (int32_t x = 0; x < kMaxSide && row[x]; ++x) {
            // The values for '1' and '3' differ in one bit, 0x10000000, which only '1' carries.
            // Characters without a case leave the cell alone.
            switch (row[x]) {
            case '1':
                theAttributeMap.setCell(x, z, 0x90000000u, 0xFFFFFFFFu);
                break;
            case '3':
                theAttributeMap.setCell(x, z, 0x80000000u, 0xFFFFFFFFu);
                break;
            case '4':
                // The marker sits above the slope byte, which stays as it is.
                theAttributeMap.setSecondary(x, z, attributeMap::kMarkerBit, 0x00FFu);
                break;
            default:
                break;
            }
        }
        return true;
    });
}

bool readPlayerSetUp(Tokens& t) {
    int32_t number = 0;
    char team[kStringSize];
    if (!t.open() || !t.integer(number) || !t.text(team, sizeof team))
        return false;
    // Players 0..8 only: the table and the colour list hold no others.
    if (number < 0 || number > 8)
        return t.skipRest();
    player* p = cJxGamePlayers::getPlayer(number);
    // Looks among the teams added so far, so a script has to name its teams in team blocks before
    // the player set-up that uses them.
    CTeam* found = theTeamList ? theTeamList->findTeamByName(team) : nullptr;
    // With neither a player nor a team there is nothing to set. The opening bracket is already
    // taken, so skipRest passes the remainder; stepOver would look for a bracket of its own. If
    // just one of the two exists, the block is read on.
    if (!p && !found)
        return t.skipRest();
    int kind = 0;
    char colour[kStringSize];
    if (!t.symbol(kind) || !t.text(colour, sizeof colour) || !t.close())
        return false;
    if (p && found)
        found->addPlayer(p);
    uint8_t flags[3];
    if (kindFlags(kind, false, flags)) {
        // When the team exists but the numbered player does not, the kind flags go to player 0, if
        // there is one.
        player* target = p ? p : cJxGamePlayers::getPlayer(0);
        if (target)
            target->setKindFlags(flags[0], flags[1], flags[2]);
    }
    const int32_t index = colourFromText(colour);
    if (index >= 0) {
        // Kept by number even if no such player exists, so getColourIndex can still answer for it.
        // Player 0's colour is only recorded here and not set on the player.
        state().colourIndex[number] = index;
        if (p && number != 0)
            p->setColourIndex(index);
    }
    return true;
}

bool readTeam(Tokens& t) {
    int32_t number = 0;
    char name[kStringSize];
    if (!t.open() || !t.integer(number) || !t.text(name, sizeof name) || !t.close())
        return false;
    // A number outside the team range, or no team list, drops the block without failing the level.
    if (number >= 0 && number < levelData::kTeams && theTeamList) {
        CTeam* team = new CTeam();
        theTeamList->addTeam(team);
        team->setTeamNumber(number);
        team->setName(name);
    }
    return true;
}

bool readObjectsBlock(Tokens& t) {
    return t.entries(SYM_OBJECT, false, [&t] { return levelLoader::readObjects(t.get()); });
}

// Carries out one block whose symbol readLevel has just taken. That loop expects another symbol or
// the closing bracket next, so a new case has to take its whole parameter bracket, also when its
// target object is missing; false ends the reading of the level.
bool readGameBlock(Tokens& t, int id) {
    switch (id) {
    case SYM_MAPSIZE:
        return readMapSize(t);
    case SYM_CREDITS:
        return readCredits(t);
    case SYM_OBJECTS:
        return readObjectsBlock(t);
    case SYM_ZONELIST:
        return theZoneList ? theZoneList->readScript(t.get()) : t.stepOver();
    case SYM_PATROLPATHS:
        return patrolPath::readLevelScript(t.get());
    case SYM_OBJECTIVE:
        return readObjectiveEntry(t, gameObjectives);
    case SYM_BRIEFINGTEXT: {
        char text[kStringSize];
        if (!readStringBlock(t, text, sizeof text))
            return false;
        // The first briefing text wins; a further block is read for its tokens and dropped.
        if (gameObjectives && !gameObjectives->getText())
            gameObjectives->setText(text);
        return true;
    }
    case SYM_BRIDGES:
        return readBridges(t);
    case SYM_TECHLEVEL: {
        int32_t tech = 0;
        if (!readIntBlock(t, tech))
            return false;
        state().techLevel = isGameTypeWithSetUp() ? lobbyTechLevel : tech;
        return true;
    }
    case SYM_WALLS:
        return readWalls(t);
    case SYM_MISSIONSCRIPT:
        // Not stepped over: a level holding it stops at its parameter list.
        gameError.ignore("NOT YET IMPLEMENTED");
        return true;
    case SYM_PLAYAREA:
        return readPlayArea(t);
    case SYM_BLOCKING:
        return readBlocking(t);
    case SYM_PLAYERSETUP:
        return readPlayerSetUp(t);
    case SYM_TEAM:
        return readTeam(t);
    case SYM_CAMERAS:
        if (the3dEngine && the3dEngine->cameraList)
            return the3dEngine->cameraList->readScript(t.get());
        return t.stepOver();
    default:
        // Blocks without effect (terrain name, player count, title, level number, weather)
        // and unknown blocks.
        return t.stepOver();
    }
}

// The position zones named "alife" and five more characters bring their wildlife.
void createWildlife() {
    if (!theZoneList)
        return;
    const int32_t count = theZoneList->getPositionCount();
    for (int32_t i = 0; i < count; ++i) {
        // The name must have exactly ten characters: "alife12345" matches, "alife1" does not. The
        // whole name is passed on, and the wildlife starts at the zone's place at height 0.
        const positionZone* zone = theZoneList->getPositionZone(i);
        const char* name = zone->getName();
        if (name && std::strlen(name) == 10 && std::strncmp(name, "alife", 5) == 0)
            qALife::createByName(name, objpos(zone->getX(), 0.0f, zone->getZ()));
    }
}

levelData* currentLevelRecord() {
    const oxCList<levelData*>& levels = theJx.levels;
    // selectCampaignLevel sets the index to -1 when no record has the wanted number, so null is an
    // ordinary answer here and callers have to test for it.
    return campaignLevelIndex >= 0 && campaignLevelIndex < levels.count ? levels[campaignLevelIndex]
                                                                        : nullptr;
}

// ---- header reader blocks --------------------------------------------------------------------

bool readHeaderPlayer(Tokens& t, levelData* level) {
    int32_t number = 0;
    char team[kStringSize];
    char colour[kStringSize];
    int kind = 0;
    if (!t.open() || !t.integer(number) || !t.text(team, sizeof team) || !t.symbol(kind) ||
        !t.text(colour, sizeof colour) || !t.close())
        return false;
    // The whole entry has been read by now, closing bracket included, so a foreign number can
    // simply be ignored; readPlayerSetUp tests earlier and has to skip the rest.
    if (number < 0 || number > 8)
        return true;
    // Players 1..8 take slots 0..7, so player 3 goes to slot 2. Player 0 shares slot 0 with player
    // 1, and the later entry of the two stays.
    const int32_t slot = number == 0 ? 0 : number - 1;
    int32_t index = -1;
    // The first team of that name wins. Empty names do not match, so a player with an empty team
    // text gets -1 and not the first unused team. Team blocks must come before the players here
    // too.
    for (int i = 0; i < levelData::kTeams && index < 0; ++i) {
        if (std::strcmp(level->teamNames[i], team) == 0 && level->teamNames[i][0])
            index = i;
    }
    level->slotTeam[slot] = index;
    // The result may be ignored: an unknown kind leaves the slot's flags as they were, which is
    // all zero in a new record.
    kindFlags(kind, true, level->slotKind[slot]);
    return true;
}

// The record's texts exist once the level list prepared it; a bare record keeps none.
void setRecordText(char* field, const char* text) {
    if (field)
        copyText(field, text, kLevelTextSize);
}

bool readHeaderBlock(Tokens& t, int id, levelData* level) {
    char text[kStringSize];
    switch (id) {
    case SYM_TERRAIN: {
        if (!readStringBlock(t, text, 32))
            return false;
        int32_t type = 0;
        // An unknown terrain name is no error; the record keeps its type and text. The display
        // names follow each other by type, so type 2 shows string 276.
        if (terrainTypeFromName(text, type)) {
            level->terrainType = type;
            setRecordText(level->terrainText, getString(JXSTRING_TYPE(274 + type)));
        }
        return true;
    }
    case SYM_MAPSIZE: {
        int32_t w = 0, h = 0;
        if (!t.open() || !t.integer(w) || !t.integer(h) || !t.close())
            return false;
        // The figures of the block are read but not used: both sides become 256. A play-area block
        // sets the sides to its own width and height, so whichever of the two blocks comes later
        // decides.
        level->mapWidth = level->mapHeight = kMaxSide;
        return true;
    }
    case SYM_PLAYERCOUNT:
        return readIntBlock(t, level->maxPlayers);
    case SYM_TITLE:
        if (!readStringBlock(t, text, 64))
            return false;
        setRecordText(level->title, text);
        return true;
    case SYM_LEVELNUMBER:
        return readIntBlock(t, level->levelNumber);
    case SYM_WEATHER:
        if (!readStringBlock(t, text, 120))
            return false;
        level->weatherIndex = objectInfo::getWeatherIndex(text);
        return true;
    case SYM_OBJECTIVE:
        return readObjectiveEntry(t, level->objectives);
    case SYM_BRIEFINGTEXT: {
        if (!readStringBlock(t, text, sizeof text))
            return false;
        // As in the game reader the first text wins, but here its '@' marks become line breaks for
        // the menus.
        if (level->objectives && !level->objectives->getText()) {
            char converted[kBriefingTextSize];
            briefingText(text, converted, sizeof converted);
            level->objectives->setText(converted);
        }
        return true;
    }
    case SYM_TECHLEVEL:
        return readIntBlock(t, level->techLevel);
    case SYM_EDITORVERSION: {
        if (!readStringBlock(t, text, sizeof text))
            return false;
        // The text after "Jx Editor.Version "; a shorter text gives an empty date.
        constexpr size_t kPrefix = 18;
        const size_t n = std::strlen(text);
        char date[65];
        // Only the length of the prefix is tested, not its words: "Jx Editor.Version 1.2" has 21
        // characters and gives "1.2". The empty date of a shorter text is not "Unknown", so
        // readRecord does not put the file's time in its place.
        copyText(date, n >= kPrefix ? text + kPrefix : "", sizeof date);
        setRecordText(level->dateText, date);
        return true;
    }
    case SYM_PLAYAREA: {
        int32_t v[4];
        if (!readFourInts(t, v))
            return false;
        level->playArea = oxCBox2d(float(v[0]), float(v[1]), float(v[0]) + float(v[2]),
                                   float(v[1]) + float(v[3]));
        level->mapWidth = v[2];
        level->mapHeight = v[3];
        return true;
    }
    case SYM_PLAYERSETUP:
        return readHeaderPlayer(t, level);
    case SYM_TEAM: {
        int32_t i = 0;
        if (!t.open() || !t.integer(i) || !t.text(text, sizeof text) || !t.close())
            return false;
        if (i >= 0 && i < levelData::kTeams)
            copyText(level->teamNames[i], text, levelData::kTeamNameSize);
        return true;
    }
    default:
        return t.stepOver();
    }
}

// Symbol 175's entries; the front end keeps them in the record (null: the game drops them).
bool readBriefingEntries(Tokens& t, objectiveList* list) {
    if (!t.open())
        return false;
    // The first briefing line is the text, each further one is added to it.
    bool firstLine = true;
    // Runs to the bracket that closes the block; any token other than a symbol or an opening
    // bracket, the end of the script included, makes the briefing fail.
    for (;;) {
        const oxTokenType kind = t.next();
        if (kind == oxTOKEN_CLOSE)
            return true;
        if (kind == oxTOKEN_OPEN) {
            // The parameters of a symbol that is skipped alone.
            if (!t.skipRest())
                return false;
            continue;
        }
        if (kind != oxTOKEN_SYMBOL)
            return false;
        // A symbol that is neither of the two takes no branch; its bracket then arrives as the
        // next token and is skipped above.
        if (t.lastSymbol() == SYM_OBJECTIVE) {
            if (!readObjectiveEntry(t, list))
                return false;
        } else if (t.lastSymbol() == SYM_BRIEFINGTEXT) {
            char text[kStringSize];
            if (!readStringBlock(t, text, sizeof text))
                return false;
            if (list) {
                char converted[kBriefingTextSize];
                briefingText(text, converted, sizeof converted);
                // The first line starts the text anew, so for the menus the briefing file goes
                // before a text that the level script's header gave.
                if (firstLine)
                    list->setText(converted);
                else
                    list->appendText(converted);
            }
            firstLine = false;
        }
    }
}

bool readBriefingStart(Tokens& t) {
    int id = -1;
    // Unlike a level script, a briefing begins with its symbol directly, without a bracket in
    // front.
    return t.symbol(id) && id == SYM_BRIEFING;
}

} // namespace

// ---- levelLoader -------------------------------------------------------------------------------

bool levelLoader::readHeader(oxCScript* script, levelData& record) {
    levelData* level = &record;
    if (!script)
        return false;
    // Set before the reading, so that a script without an editor-version block leaves "Unknown",
    // which readRecord then replaces with the file's write time.
    setRecordText(level->dateText, "Unknown");
    Tokens t(script);
    if (!readLevelStart(t))
        return false;
    for (;;) {
        const oxTokenType kind = t.next();
        if (kind == oxTOKEN_CLOSE)
            return true;
        // Stops at the first bad block. What was read before it stays in the record, and
        // readRecord marks the record as not valid.
        if (kind != oxTOKEN_SYMBOL || !readHeaderBlock(t, t.lastSymbol(), level))
            return false;
    }
}

bool levelLoader::readBriefingInfo(oxCScript* script, levelData& record) {
    levelData* level = &record;
    if (!script)
        return false;
    Tokens t(script);
    // Fills the list entry by entry, so a failure further on does not take back what was stored;
    // readBriefingOf does not look at the result.
    if (!readBriefingStart(t) || !readBriefingEntries(t, level->objectives))
        return false;
    oxTokenType kind = t.next();
    if (kind == oxTOKEN_END)
        return true;
    // The parts behind the entries are optional but have a fixed order: messages, then title. A
    // title without messages before it gives false. The menus pass over the messages.
    if (kind != oxTOKEN_SYMBOL || t.lastSymbol() != SYM_MESSAGES || !t.stepOver())
        return false;
    kind = t.next();
    if (kind == oxTOKEN_END)
        return true;
    if (kind != oxTOKEN_SYMBOL || t.lastSymbol() != SYM_TITLE)
        return false;
    char title[kLevelTextSize];
    if (!readStringBlock(t, title, sizeof title))
        return false;
    // Replaces the title from the level script, so the menus show the one from the briefing of the
    // chosen language.
    setRecordText(level->title, title);
    trace("Level OK");
    return true;
}

bool levelLoader::readBriefing(oxCScript* script) {
    if (!script)
        return false;
    Tokens t(script);
    // The null list drops objectives and texts: the game takes only the messages from here, and
    // its objectives come from the level's record in readLevel.
    if (!readBriefingStart(t) || !readBriefingEntries(t, nullptr))
        return false;
    const oxTokenType kind = t.next();
    if (kind == oxTOKEN_END)
        return true;
    if (kind != oxTOKEN_SYMBOL || t.lastSymbol() != SYM_MESSAGES)
        return false;
    return gameEventMessages ? gameEventMessages->readScript(script) : t.stepOver();
}

void levelLoader::loadHeroes() {
    // The table is emptied first, so no hero of an earlier load remains. If the file breaks off
    // halfway, the heroes added so far stay, but heroesLoaded() says false.
    heroInfo::clearAll();
    heroesWereLoaded = false;
    {
        oxCScript script;
        if (script.openRead("..\\symbols\\heros.oxs", false) && loadEditorSymbols()) {
            Tokens t(&script);
            bool complete = t.open();
            while (complete) {
                const oxTokenType kind = t.next();
                if (kind == oxTOKEN_CLOSE)
                    break;
                if (kind != oxTOKEN_SYMBOL) {
                    complete = false;
                } else if (t.lastSymbol() != SYM_HEROENTRY) {
                    complete = t.stepOver();
                } else {
                    char unused[kStringSize], name[kStringSize];
                    float a = 0.0f;
                    int32_t b = 0, c = 0, d = 0;
                    complete = t.open() && t.text(unused, sizeof unused) &&
                               t.text(name, sizeof name) && t.number(a) && t.integer(b) &&
                               t.integer(c) && t.integer(d) && t.close();
                    // The first number is read with its fraction and cut to a whole one, 2.9 to 2.
                    // The last two numbers are handed over in the opposite order to that of the
                    // file.
                    if (complete)
                        heroInfo::add(name, int32_t(a), b, d, c, 0);
                }
            }
            heroesWereLoaded = complete;
        }
    }
    // Must come after the block above: the script unloads the symbol table when it is destroyed,
    // which would take the engine's symbols with it.
    loadEngineSymbols();
}

bool levelLoader::heroesLoaded() {
    return heroesWereLoaded;
}

bool levelLoader::readLevel(oxCScript* script) {
    if (!script)
        return false;
    script->setUserPtr(script);
    if (!loadEditorSymbols())
        return false;
    resetState();
    // The lobby's tech level holds even if the script has no tech-level block; with one,
    // readGameBlock stores the same value again.
    if (isGameTypeWithSetUp())
        state().techLevel = lobbyTechLevel;
    Tokens t(script);
    if (!readLevelStart(t))
        return false;
    for (;;) {
        const oxTokenType kind = t.next();
        if (kind == oxTOKEN_CLOSE)
            break;
        if (kind != oxTOKEN_SYMBOL || !readGameBlock(t, t.lastSymbol()))
            return false;
    }
    cJxGamePlayers::setLoadingBar(0.7f);
    if (the3dEngine && the3dEngine->scene)
        the3dEngine->scene->update();
    // Placing waits until the closing bracket has been read, so a script that fails in any block
    // places nothing here.
    placeObjects();

    loadEditorSymbols();
    if (const levelData* level = currentLevelRecord();
        level && level->objectives && gameObjectives) {
        // The record's objectives, which the menus' reading took from header and briefing, go over
        // those of the script just read. Empty entries are left out, so the script's own objective
        // stays there.
        for (int32_t i = 0; i < objectiveList::kObjectives; ++i) {
            if (const char* text = level->objectives->getObjective(i))
                gameObjectives->setObjective(i, text);
        }
    }
    buildWalls();
    theAttributeMap.pushAll();
    waysmith::start();
    {
        // One pointer per record, in the order of the records. It has to be built before the
        // records are cleared below, since it reads them.
        std::vector<commandObj*> table;
        for (const std::unique_ptr<mapCommObj>& record : state().records)
            table.push_back(record->object);
        patrolPath::resolveUnits(table.data(), int32_t(table.size()));
    }
    // Destroys the records, so getRecords() is empty after a complete read; the colours and the
    // tech level stay in the state for their getters.
    state().records.clear();
    createWildlife();
    if (the3dEngine && the3dEngine->map)
        the3dEngine->map->invalidate();
    return true;
}

bool levelLoader::load() {
    loadHeroes();
    const char* scriptName = getLevelFileName(LEVEL_FILE_SCRIPT, -1);
    if (!scriptName)
        return false;
    char name[oxCFile::kMaxName + 1];
    copyText(name, scriptName, sizeof name);
    bool result = false;
    {
        oxCScript script;
        if (!script.openRead(name, false))
            return false;
        // A failed level does not return here: the briefing, the bridges and the territories below
        // are still worked through, and the caller gets false at the end.
        result = loadEditorSymbols() && readLevel(&script);
    }
    cJxGamePlayers::setLoadingBar(0.98f);

    // A briefing name that does not fit is no briefing (a cut name would open another file).
    char briefingBase[oxCFile::kMaxName + 1];
    // snprintf returns the length it would have needed, so a value of the buffer's size or more
    // means a cut name, and a negative one an error. In both cases briefingName stays empty and no
    // briefing is opened.
    const int baseLength = std::snprintf(briefingBase, sizeof briefingBase, "%s.brf", name);
    char briefingName[oxCFile::kMaxName + 1] = "";
    if (baseLength >= 0 && baseLength < int(sizeof briefingBase))
        cJx::addLanguageSuffix(briefingBase, briefingName, sizeof briefingName);
    {
        oxCScript briefing;
        if (briefingName[0] && briefing.openRead(briefingName, false)) {
            // A good briefing does not make a failed level script a success.
            const bool read = loadEditorSymbols() && readBriefing(&briefing);
            result = result && read;
        } else if (gameObjectives && !gameObjectives->getText()) {
            // Reached only when no briefing could be opened and the level script gave no text
            // either; the placeholder then also overwrites each objective.
            gameObjectives->setText("NONE");
            for (int32_t i = 0; i < objectiveList::kObjectives; ++i)
                gameObjectives->setObjective(i, "NONE");
        }
    }
    // Both scripts are gone by now, and the symbol table with them, so the engine's own table is
    // loaded for what follows.
    loadEngineSymbols();

    if (the3dEngine && the3dEngine->map)
        the3dEngine->map->createBridges();
    if (!territory::loadFromLevel()) {
        // A level without territories of its own is divided into a grid of 5 by 5; the two sizes
        // must be set before the grid is built from them.
        territoryGridColumns = territoryGridRows = 5;
        territory::resetToGrid();
    }
    showTerritories = 1;
    terrFlag::buildFlagList();
    terrIterator::createAll();
    territory::buildJoinedLists();
    restartTerritoryScan();
    territory::linkNeighbours();
    territory::linkAdjacentGroups();
    territory::scanAll();
    aiReconManager::evaluateMap();
    const int32_t players = cJxGamePlayers::getNumPlayers();
    // Runs from 0, so player 0 takes part here, unlike in the sharing out of the credits.
    for (int32_t n = 0; n < players; ++n) {
        if (player* p = cJxGamePlayers::getPlayer(n))
            p->runBuildingTerritoryHooks();
    }
    // Single and joined territories lie in one table: with 25 and 3 of them the loop covers 0..27.
    // The second test keeps it inside the table, and empty places or territories without a flag
    // are passed over.
    for (int32_t i = 0; i < numTerritories + numJoinedTerritories && i < MAX_TERRITORIES; ++i) {
        if (territories[i] && territories[i]->currentFlag)
            territories[i]->currentFlag->updateModel();
    }

    // Without a current record no weather is applied here.
    if (const levelData* level = currentLevelRecord())
        objectInfo::applyWeather(level->weatherIndex);
    cJxGamePlayers::setLoadingBar(1.0f);
    return result;
}

void levelLoader::clearLevelData() {
    // Puts tech level and colours back to their starting values and destroys records that a
    // broken-off readLevel left behind.
    resetState();
}

int32_t levelLoader::getTechLevel() {
    return state().techLevel;
}

int32_t levelLoader::getColourIndex(int32_t playerNumber) {
    // Covers player 0 as well, so nine entries in all. A player for whom the script gave no usable
    // colour answers with the state's starting value.
    if (playerNumber < 0 || playerNumber > 8)
        return -1;
    return state().colourIndex[playerNumber];
}

const std::vector<std::unique_ptr<mapCommObj>>& levelLoader::getRecords() {
    // A reference into the shared state, not a copy: readLevel empties it when it completes, and
    // resetState replaces its contents, so callers should not hold on to elements.
    return state().records;
}
