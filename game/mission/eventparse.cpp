// The host's decoding rules: the parameter texts of scripted conditions and actions turned into
// numbers, object types, areas, comparison objects, handles, colours, manager types and paths.
// None of them touches a host: the factories call them while the host is being made.
#include "mission/eventaction.h"

#include "dString.h"
#include "mission/comparisons.h"
#include "players/heroes.h"
#include "players/patrol.h"
#include "players/teams.h"
#include "players/territory.h"
#include "players/zones.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

namespace {

// Turns parameter texts into the numbers, handles and objects that conditions and actions work
// with. Each parser takes the plain characters out of its dCString here, with null for a missing
// text, and then searches a word table, reads a decimal or asks the zone, territory, hero, team or
// patrol path lookups. Words must match exactly, including case. A text that fits no rule gives
// that rule's own "none" value instead of an error, so a caller has to know which value that is.
// Lookups by name depend on the lists as they stand at the time of the call.
const char* textOf(const dCString* text) {
    return text ? text->get() : nullptr;
}

bool same(const char* text, const char* word) {
    return text && std::strcmp(text, word) == 0;
}

// Several words may share a value, such as "mortar tank" and "morter tank" for 13, but a word
// should stand once in a table, because the search stops at its first entry.
struct NamedValue {
    const char* word;
    int32_t value;
};

// The object-type words and category codes of the scripts.
constexpr NamedValue kObjectTypes[] = {
    {"laser", 1},
    {"psycho", 2},
    {"pyro", 3},
    {"tough", 4},
    {"sniper", 5},
    {"exexpert", 6},
    {"spy", 7},
    {"engineer", 8},
    {"construction robot", 9},
    {"heavy tank", 10},
    {"light tank", 11},
    {"medium tank", 12},
    {"mortar tank", 13},
    {"morter tank", 13},
    {"mobile missile", 14},
    {"mobile air def", 14},
    {"apc", 15},
    {"scout vehicle", 16},
    {"Scoutvehicle", 16},
    {"mobile radar", 17},
    {"mradar", 17},
    {"shockwave", 18},
    {"disrupter", 19},
    {"scout helicopter", 20},
    {"scoutheli", 20},
    {"attack helicopter", 21},
    {"transport helicopter", 22},
    {"bomber helicopter", 22},
    {"bug", 23},
    {"wasp", 24},
    {"stealth", 25},
    {"fighter", 26},
    {"gunboat", 27},
    {"cruiser", 28},
    {"destroyer", 29},
    {"battlecruiser", 30},
    {"missship", 31},
    {"radar", 32},
    {"weapon factory", 33},
    {"air hanger", 34},
    {"heliport", 34},
    {"robot factory", 35},
    {"command centre", 36},
    {"tech centre", 37},
    {"weather centre", 38},
    {"defence tower", 40},
    {"teleporter", 44},
    {"repairbay", 45},
    {"bunker", 46},
    {"research facility", 47},
    {"researchf", 47},
    {"refinery", 48},
    {"force generator", 49},
    {"forcegenerator", 49},
    {"power converter", 50},
    {"power converter 2", 50},
    {"shipyard", 51},
    {"anti tank gun", 52},
    {"heavy gun", 53},
    {"anti air gun", 54},
    {"air defence", 54},
    {"gun tower", 55},
    {"anti missile gun", 56},
    {"store 1", 59},
    {"crashed helicopter", 60},
    {"transport helicopter debris", 61},
    {"prison", 62},
    {"pow camp", 63},
    {"communications tower", 64},
    {"intelligence facility", 65},
    {"vault", 67},
    {"viper headquarters", 69},
    {"senate", 70},
    {"flight recorder", 71},
    {"electronic device", 72},
    {"video cassette", 73},
    {"hard disk", 74},
    {"case", 75},
    {"any object (eg smoke)", -1},
    {"hero", -2},
    {"any air unit", -3},
    {"any sea unit", -4},
    {"any ground vehicle", -5},
    {"any (ground) robot", -6},
    {"any building", -7},
    {"any allied unit", -10},
    {"any neutral unit", -11},
    {"any enemy unit", -12},
    {"any unowned unit", -13},
    {"any armed unit", -44},
    {"any armed building", -47},
    {"any unit", -48},
    {"all", -48},
    {"any unit or building", -49},
    {"any armed unit or armed building", -50},
    {"any unit, building or flag", -51},
};

constexpr NamedValue kManagers[] = {
    {"Aggression : Aggressive play", 5},
    {"Defence : Defensive play", 6},
    {"Territory : Defence of territories", 8},
    {"Territory : Defence of backline territories", 9},
    {"Territory : Attack of territories", 10},
    {"Territory : Take progressive", 11},
    {"Territory : Invasion of territories", 12},
    {"Territory : Take by raid", 17},
    {"Upgrade : Upgrade manager", 18},
    {"Upgrade : Upgrade To Level Manager", 19},
    {"Bunker : Bunker manager", 20},
};

constexpr NamedValue kColours[] = {
    {"red", 0},    {"blue", 1}, {"green", 2}, {"yellow", 3},
    {"purple", 4}, {"cyan", 5}, {"indgo", 6}, {"white", 7},
};
// One past the last colour in the table, since 0 is already red and cannot mean "none".
constexpr int32_t kNoColour = 8;

// The value of the first entry with the word; `none` when no entry has it.
template <size_t N>
int32_t valueOf(const char* text, const NamedValue (&table)[N], int32_t none = 0) {
    for (const NamedValue& entry : table)
        if (same(text, entry.word))
            return entry.value;
    // A null text matches no entry and ends here too. The default of 0 is free to mean "none" for
    // kObjectTypes and kManagers, as neither table uses 0 as a value.
    return none;
}

// The decimal number at the text, as parseInt reads it.
int32_t decimalAt(const char* text) {
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' ||
           *text == '\v')
        ++text;
    bool negative = false;
    // The pointer moves past the sign whether it is a plus or a minus; only a minus sets the flag.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Held at 2147483648, one above INT32_MAX, so that the next digit cannot overflow the
        // 64-bit value and -2147483648 can still be formed. "-3000000000" thus gives -2147483648
        // and "3000000000" gives 2147483647.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        return int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// The number after the first `skip` characters; `none` for a text no longer than that.
int32_t decimalAfter(const char* text, size_t skip, int32_t none) {
    // The length test keeps text + skip inside the text. The skipped characters themselves are not
    // compared with anything.
    if (!text || std::strlen(text) <= skip)
        return none;
    return decimalAt(text + skip);
}

// Gives every comparison class a maker of one signature, so kComparisons can hold plain function
// pointers and no object is made until its word matches.
template <class Comparison> eaCond* newComparison() {
    return registerComparison(new Comparison());
}

struct ComparisonWord {
    const char* word;
    eaCond* (*make)();
};

constexpr ComparisonWord kComparisons[] = {
    {"exactly", newComparison<eaCondEq>},
    {"more than", newComparison<eaCondGt>},
    {"fewer than", newComparison<eaCondLt>},
    {"not", newComparison<eaCondNotEq>},
    {"fewer than or exactly", newComparison<eaCondLtEq>},
    {"more than or exactly", newComparison<eaCondGtEq>},
};

} // namespace

int32_t eventaction::parseInt(const dCString* text) {
    return decimalAt(textOf(text));
}

float eventaction::parseFloat(const dCString* text) {
    const char* t = textOf(text);
    float value = 0.0f;
    // The "%f" format also accepts words such as "inf" and "nan", which is why the value must be
    // finite as well as read.
    if (!t || std::sscanf(t, "%f", &value) != 1 || !std::isfinite(value))
        return 0.0f;
    // Values are kept to tenths: 1.24 becomes 12.9 here, is cut to 12 and returns as about 1.2,
    // while 2.25 becomes 23 and returns as about 2.3.
    const float scaled = value * 10.0f + 0.5f;
    // Beyond the 32-bit range the tenths saturate.
    int32_t tenths = 0;
    // The limits are tested before the cast, because converting a float outside the range of
    // int32_t is undefined. 2147483648 is used since a float cannot hold INT32_MAX exactly.
    if (scaled >= 2147483648.0f)
        tenths = INT32_MAX;
    else if (scaled <= -2147483648.0f)
        tenths = INT32_MIN;
    else
        tenths = int32_t(scaled);
    return float(tenths) * 0.1f;
}

int32_t eventaction::parseArea(const dCString* text) {
    const char* t = textOf(text);
    if (!t)
        return 0;
    // The high bits tell the kind of area and the low bits its index: index 3 gives 0x10000003 for
    // a zone, 0x40000003 for a position and 0x80000003 for a territory. Thanks to the mark, index
    // 0 differs from the 0 that means "not found". A name used by more than one kind goes to the
    // zone first, then the position, then the territory.
    if (theZoneList) {
        const int32_t zone = theZoneList->indexOfZoneByName(t);
        if (zone >= 0)
            return zone | 0x10000000;
        const int32_t position = theZoneList->indexOfPositionByName(t);
        if (position >= 0)
            return position | 0x40000000;
    }
    const int32_t index = territory::findByName(t);
    // Combined as unsigned because the top bit is the sign bit of int32_t; a territory's area is
    // therefore a negative number, and a test for "greater than 0" would miss it.
    if (index >= 0)
        return int32_t(uint32_t(index) | 0x80000000u);
    return 0;
}

eaCond* eventaction::parseComparison(const dCString* text) {
    const char* t = textOf(text);
    // Each match makes a new object, so two conditions with the same word do not share a
    // comparison.
    for (const ComparisonWord& c : kComparisons)
        if (same(t, c.word))
            return c.make();
    return nullptr;
}

int32_t eventaction::parseObjectType(const dCString* text) {
    return valueOf(textOf(text), kObjectTypes);
}

uint32_t eventaction::parseHeroName(const dCString* text) {
    const char* t = textOf(text);
    return t ? uint32_t(heroInfo::findObjectHandle(t)) : 0xFFFFFFFFu;
}

void eventaction::parseObjectTypeOrHero(const dCString* text, int32_t& type, uint32_t& handle) {
    type = parseObjectType(text);
    // The handle is written only when the text is no object type, so the caller must set it
    // beforehand. The word "hero" is itself a type, -2, and leaves the handle alone.
    if (type == 0)
        handle = parseHeroName(text);
}

int32_t eventaction::parseManagerType(const dCString* text) {
    return valueOf(textOf(text), kManagers);
}

bool eventaction::parseBool(const dCString* text) {
    return same(textOf(text), "true");
}

bool eventaction::parseComplete(const dCString* text) {
    return same(textOf(text), "complete");
}

int32_t eventaction::parseBattalionNumber(const dCString* text) {
    // Skips ten characters, the length of "battalion " with its space, so "battalion 12" gives 12.
    // Nothing after them gives -1.
    return decimalAfter(textOf(text), 10, -1);
}

int32_t eventaction::parsePlayerNumber(const dCString* text) {
    // Skips the seven characters of "player " and returns the number as written: "player 3" gives
    // 3, where parseColour gives 2 for the same text.
    return decimalAfter(textOf(text), 7, 0);
}

int32_t eventaction::parseColour(const dCString* text) {
    const char* t = textOf(text);
    if (!t)
        return kNoColour;
    // Asks for -1 as "none" because the usual 0 would look like red.
    const int32_t colour = valueOf(t, kColours, -1);
    if (colour >= 0)
        return colour;
    if (theTeamList)
        if (const CTeam* team = theTeamList->findTeamByName(t))
            return team->getTeamNumber();
    // Tried last, so a team that bears such a name wins. Exactly one digit from 1 to 8 may follow:
    // "player 3" gives 2, while "player 12" fails on its second digit and gives kNoColour.
    if (std::strncmp(t, "player ", 7) == 0 && t[7] >= '1' && t[7] <= '8' && !t[8])
        return t[7] - '1';
    return kNoColour;
}

patrolPath* eventaction::parsePatrolPath(const dCString* text) {
    return patrolPath::findByName(textOf(text));
}
