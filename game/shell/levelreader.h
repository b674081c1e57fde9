// What the level script's readers share: checked token reading on the engine's script reader,
// and the state of one game read (object records, wall tables, colours, tech level).
#pragma once

#include "shell/levelloader.h"

#include "oxscript.h"

#include <cstddef>
#include <cstdint>

namespace levelread {

// The symbol ids of the editor's symbol header at its version 21.
enum : int {
    SYM_LEVEL = 0,
    SYM_TERRAIN = 1,
    SYM_MAPSIZE = 2,
    SYM_PLAYERCOUNT = 3,
    SYM_TITLE = 4,
    SYM_CREDITS = 9,
    SYM_LEVELNUMBER = 10,
    SYM_OBJECTS = 11,
    SYM_OBJECTTYPE = 12,
    SYM_PLAYER = 13,
    SYM_ROTATION = 14,
    SYM_UNITLEVEL = 15,
    SYM_HEALTH = 16,
    SYM_ZONELIST = 50,
    SYM_HERONAMED = 57,
    SYM_INACTIVE = 58,
    SYM_PATROLPATHS = 100,
    SYM_WEATHER = 102,
    SYM_OBJECTIVE = 104,
    SYM_BRIEFINGTEXT = 105,
    SYM_SPECIAL = 106,
    SYM_SCENERY = 107,
    SYM_BRIDGES = 110,
    SYM_BRIDGE = 111,
    SYM_HERO = 114,
    SYM_HEROENTRY = 115,
    SYM_TECHLEVEL = 120,
    SYM_CARGO = 121,
    SYM_WALLS = 124,
    SYM_WALLGROUP = 125,
    SYM_WALLNAME = 126,
    SYM_WALLSEGMENT = 127,
    SYM_WALLPIECES = 128,
    SYM_GATE = 131,
    SYM_MISSIONSCRIPT = 135,
    SYM_EDITORVERSION = 138,
    SYM_PLAYAREA = 141,
    SYM_BLOCKING = 142,
    SYM_BLOCKINGROW = 143,
    SYM_MARKED = 148,
    SYM_WALLOWNER = 150,
    SYM_DEPTH = 152,
    SYM_OBJECTID = 156,
    SYM_OBJECT = 158,
    SYM_PLAYERSETUP = 160,
    SYM_KINDFIRST = 161,
    SYM_KINDLAST = 167,
    SYM_TEAM = 168,
    SYM_SCALE = 172,
    SYM_CAMERAS = 173,
    SYM_BRIEFING = 175,
    SYM_MESSAGES = 176,
    SYM_NEUTRAL = 178,
};

// Reads tokens of the expected kinds; each answers false (and takes nothing more) on any other
// token, so a reader stops at the first token that does not fit.
class Tokens {
  public:
    explicit Tokens(oxCScript* s) : script(s) {}
    oxTokenType next() { return script->readTokenType(); }
    bool expect(oxTokenType kind) { return next() == kind; }
    bool open() { return expect(oxTOKEN_OPEN); }
    bool close() { return expect(oxTOKEN_CLOSE); }
    bool symbol(int& id);
    bool number(float& value);
    bool integer(int32_t& value);
    // The string cut to size - 1 characters.
    bool text(char* out, size_t size);
    // The current token's values.
    int lastSymbol() const { return script->readSymbol(); }
    const char* lastString() const { return script->readString(); }
    // Reads to the closing bracket of the list whose "(" was already read (nesting counted,
    // never deeper than the bound); false at the end of the data.
    bool skipRest();
    // "(" ... ")" as one step (the engine's step-over).
    bool stepOver() { return script->stepOverParameterList(); }
    oxCScript* get() const { return script; }

    // A list of entries each named by one symbol: "(" symbol entry symbol entry ... ")", every
    // entry read by `entry`. Another token fails the list; another symbol too, unless
    // `othersEndIt`, when the rest of the list is skipped.
    template <typename Entry> bool entries(int symbolId, bool othersEndIt, Entry&& entry) {
        if (!open())
            return false;
        for (;;) {
            const oxTokenType kind = next();
            if (kind == oxTOKEN_CLOSE)
                return true;
            if (kind != oxTOKEN_SYMBOL)
                return false;
            if (lastSymbol() != symbolId)
                return othersEndIt && skipRest();
            if (!entry())
                return false;
        }
    }

  private:
    oxCScript* script;
};

// A block's text with every "@" made a carriage return, cut to size - 1 characters.
void briefingText(const char* in, char* out, size_t size);

// The state of one game read.
struct ReadState {
    std::vector<std::unique_ptr<mapCommObj>> records;
    int32_t current = -1;
    int32_t cargoLeader = -1;
    int32_t depth = 0;
    int32_t nextId = 0;
    int32_t techLevel = 1;
    int32_t colourIndex[9] = {-1, 0, 1, 2, 3, 4, 5, 6, 7};
    wallNode nodes[levelLoader::kWallNodes];
    int32_t nodeCount = 0;
    wallSegment segments[levelLoader::kWallSegments];
    int32_t segmentCount = 0;
};

ReadState& state();
// Starts a new read: records freed, tables emptied, colours back to their defaults.
void resetState();

bool readBridges(Tokens& t);
bool readWalls(Tokens& t);
// Towers, walls and gates of the wall tables (after the placement pass).
void buildWalls();

} // namespace levelread
