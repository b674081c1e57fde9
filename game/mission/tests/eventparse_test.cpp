// The host's decoding rules as tables of texts and what they give, with no host made; the float
// rule against an independent single-precision computation over random texts.
#include "dString.h"
#include "mission/comparisons.h"
#include "mission/eventaction.h"
#include "players/heroes.h"
#include "players/patrol.h"
#include "players/teams.h"
#include "players/territory.h"
#include "players/zones.h"
#include "shell/jx.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <typeinfo>

namespace {

// The rules are called on texts of the event model; null stands for a value the template lacks.
struct Text {
    // A null text is stored as an empty string with given false, so that a missing value and an
    // empty one remain two different cases.
    explicit Text(const char* t) : string(t ? t : ""), given(t != nullptr) {}
    // Overloading the operator lets a table row be passed as &Text(...), although the built-in &
    // does not take a temporary. The pointer it gives is good until the end of the full
    // expression, so a rule's result may be kept but not the pointer.
    const dCString* operator&() const { return given ? &string : nullptr; }
    dCString string;
    bool given;
};

TEST(decoding, TheRulesNeedNoHost) {
    ASSERT_EQ(eventHost, nullptr);
    const dCString five("5");
    EXPECT_EQ(eventaction::parseInt(&five), 5);
}

// Leading blanks and one sign are skipped, then digits are read up to the first other character,
// so "\t 3x4" gives 3. Without a digit the result is 0, the same as for a missing value, and a
// number too large stops at the limit of its sign.
TEST(decoding, Integers) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"  -17 apples", -17},
        {"+8", 8},
        {"\t 3x4", 3},
        {"x3", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647}, // saturates
        {"99999999999999999999", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventaction::parseInt(&Text(c.text)), c.value) << (c.text ? c.text : "null");
}

// The rule multiplies by ten, adds 0.5, cuts toward zero and multiplies by 0.1. For 2.25 that is
// 22.5 + 0.5 = 23, so 2.3. Negative values therefore do not mirror positive ones: -1.26 gives
// -12.6 + 0.5 = -12.1, cut to -12, so -1.2 and not -1.3.
TEST(decoding, FloatsAreRoundedToOneDecimal) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"2.25", 2.3f},  {"-1.26", -1.2f}, {"0.05", 0.1f},
        {"10", 10.0f},   {"abc", 0.0f},    {"", 0.0f},
        {"nan", 0.0f},   {"inf", 0.0f},    {"1e30", float(INT32_MAX) * 0.1f},
        {nullptr, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventaction::parseFloat(&Text(c.text)), c.value) << (c.text ? c.text : "null");
}

// The same rule spelt out independently: strtof, then the float arithmetic of the rounding.
float independentTenths(const std::string& text) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // An unmoved end means that no number was read. Infinity and NaN are parsed by strtof, so they
    // need the second check to become 0.
    if (end == text.c_str() || !std::isfinite(v))
        return 0.0f;
    // The volatile variable forces each step to be stored as a float. Without it the compiler
    // could carry extra precision through both steps, and a value near a half could land on the
    // other tenth.
    volatile float scaled = v * 10.0f;
    scaled = scaled + 0.5f;
    const double t = std::trunc(double(scaled));
    // The limits are checked in double, before the cast, because converting an out-of-range value
    // to int32_t is undefined.
    if (t >= 2147483647.0)
        return float(INT32_MAX) * 0.1f;
    if (t <= -2147483648.0)
        return float(INT32_MIN) * 0.1f;
    return float(int32_t(t)) * 0.1f;
}

TEST(decoding, FloatsAgreeWithAnIndependentComputationOverRandomTexts) {
    // The fixed seed makes a failing text come back on the next run with the same library.
    std::mt19937 random(20240611);
    // The exponents give magnitudes from 0.000001 to 1 000 000. Ten times that is far inside the
    // int32_t range, so the saturating branches are not reached here; 1e30 in the table above
    // covers the upper one.
    std::uniform_real_distribution<double> magnitude(-6.0, 6.0);
    std::uniform_int_distribution<int> digits(0, 9), style(0, 3);
    for (int i = 0; i < 20000; ++i) {
        char text[64];
        const double v = std::pow(10.0, magnitude(random)) * (digits(random) < 5 ? -1.0 : 1.0);
        switch (style(random)) {
        case 0:
            std::snprintf(text, sizeof text, "%.*f", digits(random), v);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%g", v);
            break;
        // The leading blank and the trailing word check that the rule skips the one and stops at
        // the other.
        case 2:
            std::snprintf(text, sizeof text, " %.3e tail", v);
            break;
        default:
            // The final 5 puts the text halfway between two tenths, where the rounding decides:
            // "12.25" gives 122.5 + 0.5 = 123, so 12.3.
            std::snprintf(text, sizeof text, "%d.%d5", int(v), digits(random));
            break;
        }
        const dCString t(text);
        ASSERT_EQ(eventaction::parseFloat(&t), independentTenths(text)) << text;
    }
}

// Positive values are single types and negative ones are groups, while 0 means no match. The whole
// text must agree letter by letter, as a capital or one trailing blank already gives 0.
TEST(decoding, ObjectTypesAndCategories) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"laser", 1},
        {"light tank", 11},
        {"Light tank", 0}, // case counts
        {"light tank ", 0},
        {"morter tank", 13},
        {"Scoutvehicle", 16},
        {"bomber helicopter", 22},
        {"power converter 2", 50},
        {"senate", 70},
        {"case", 75},
        {"any object (eg smoke)", -1},
        {"hero", -2},
        {"any sea unit", -4},
        {"all", -48},
        {"any unit", -48},
        {"any unit, building or flag", -51},
        {"nonsense", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventaction::parseObjectType(&Text(c.text)), c.value)
            << (c.text ? c.text : "null");
}

TEST(decoding, Areas) {
    // The zone list's zones and positions and the territory table, all named by the level.
    theZoneList->addZone(new CZone(nullptr, 0, 0, 0, 0, 4, 0, 4, "north"));
    theZoneList->addZone(new CZone(nullptr, 1, 0, 0, 0, 4, 0, 4, "shared"));
    // The position zones are given the numbers 1 and 2, yet "drop" is expected as 0x40000000: the
    // low part of a code is the place in its list, not this number. The high bits tell the kind, 1
    // for an area zone, 4 for a position and 8 for a territory.
    theZoneList->addPositionZone(new positionZone(nullptr, 1, 0, 1, "drop"));
    theZoneList->addPositionZone(new positionZone(nullptr, 2, 0, 2, "shared"));
    for (int i = 0; i < 3; ++i)
        new territory(objpos(float(i * 10), 0, 0), objpos(float(i * 10 + 10), 0, 10));
    // The arrays count the closing zero, 6 + 1 here and 5 + 1 below. Territory 0 is given no name,
    // so the search has to pass over it to reach the others.
    territories[1]->name = new char[7]{'s', 'h', 'a', 'r', 'e', 'd', 0};
    territories[2]->name = new char[6]{'v', 'a', 'l', 'e', 'y', 0};
    const struct {
        const char* text;
        uint32_t code;
    } cases[] = {
        {"north", 0x10000000u},
        {"shared", 0x10000001u}, // an area zone before a position or a
                                 // territory
        {"drop", 0x40000000u},
        {"valey", 0x80000002u},
        {"North", 0},
        {"", 0},
        {nullptr, 0},
    };
    // Territory codes have the top bit set, so the comparison is made unsigned.
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(eventaction::parseArea(&Text(c.text))), c.code)
            << (c.text ? c.text : "null");
    resetTerritories();
}

TEST(decoding, ComparisonsAreMadeAndFiledUntilTheTableIsFull) {
    const struct {
        const char* word;
        const std::type_info& type;
    } words[] = {
        {"exactly", typeid(eaCondEq)},
        {"more than", typeid(eaCondGt)},
        {"fewer than", typeid(eaCondLt)},
        {"not", typeid(eaCondNotEq)},
        {"fewer than or exactly", typeid(eaCondLtEq)},
        {"more than or exactly", typeid(eaCondGtEq)},
    };
    for (const auto& w : words) {
        eaCond* c = eventaction::parseComparison(&Text(w.word));
        ASSERT_NE(c, nullptr) << w.word;
        EXPECT_EQ(typeid(*c), w.type) << w.word;
        // A successful call files its object at the end of the table. The table keeps it, so the
        // test does not delete it.
        EXPECT_EQ(getComparison(getComparisonCount() - 1), c);
    }
    // Words that do not match must file nothing either, which the count of 6 below confirms.
    for (const char* other : {"Exactly", "more", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(eventaction::parseComparison(&Text(other)), nullptr);
    EXPECT_EQ(getComparisonCount(), 6);
    // A repeated word gets a new entry each time instead of sharing one. With 6 filed, 250 more
    // fill the 256 places.
    while (getComparisonCount() < kMaxComparisons)
        ASSERT_NE(eventaction::parseComparison(&Text("not")), nullptr);
    // The 257th word of a game gives none (the object made for it is deleted at once).
    EXPECT_EQ(eventaction::parseComparison(&Text("exactly")), nullptr);
    EXPECT_EQ(getComparisonCount(), kMaxComparisons);
}

TEST(decoding, HeroesByTheirWholeName) {
    heroInfo::add("Kestrel", 0, 0, 0, 0, 0);
    // The handle is written straight into the record, so the lookup must read it from there.
    // 0xFFFFFFFF stands for no hero.
    heroInfo::get(heroInfo::findIndex("Kestrel"))->objectHandle = 0x3005;
    // A text of 3000 characters checks that a name far longer than any hero's is simply not found.
    const std::string longName(3000, 'K');
    const struct {
        const char* text;
        uint32_t handle;
    } cases[] = {
        {"Kestrel", 0x3005},
        {"kestrel", 0xFFFFFFFFu},
        {"Kestrel and more", 0xFFFFFFFFu},
        {longName.c_str(), 0xFFFFFFFFu},
        {nullptr, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventaction::parseHeroName(&Text(c.text)), c.handle);

    // A type word leaves the handle as it was; a hero's name gives type 0 and its handle.
    int32_t type = -9;
    // The odd starting values show what each call writes. As a type word does not touch the
    // handle, a caller has to set it beforehand.
    uint32_t handle = 7;
    eventaction::parseObjectTypeOrHero(&Text("heavy tank"), type, handle);
    EXPECT_EQ(type, 10);
    EXPECT_EQ(handle, 7u);
    eventaction::parseObjectTypeOrHero(&Text("Kestrel"), type, handle);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(handle, 0x3005u);
}

TEST(decoding, WordsOfManagersTruthAndCompletion) {
    // The words before the colon belong to the match: "Bunker" alone gives 0, which means no
    // manager.
    EXPECT_EQ(eventaction::parseManagerType(&Text("Territory : Take by raid")), 17);
    EXPECT_EQ(eventaction::parseManagerType(&Text("Bunker : Bunker manager")), 20);
    EXPECT_EQ(eventaction::parseManagerType(&Text("Bunker")), 0);
    EXPECT_EQ(eventaction::parseManagerType(&Text(nullptr)), 0);
    EXPECT_TRUE(eventaction::parseBool(&Text("true")));
    for (const char* t : {"false", "True", "1", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(eventaction::parseBool(&Text(t)));
    EXPECT_TRUE(eventaction::parseComplete(&Text("complete")));
    for (const char* t : {"incomplete", "Complete", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(eventaction::parseComplete(&Text(t)));
}

// Each text goes through both rules. No player is 0, but no battalion is -1, since battalion 0
// exists. The rules look at the length and then read from a fixed place: "battalion 7" is long
// enough for a player, but its eighth character is a letter, so the player is 0. The battalion
// number is not held to the table's range, as 12 comes back unchanged.
TEST(decoding, PlayerAndBattalionNumbers) {
    const struct {
        const char* text;
        int32_t player, battalion;
    } cases[] = {
        {"player 8", 8, -1},     {"player 3", 3, -1},
        {"player", 0, -1},                              // seven characters or fewer: none
        {"player ", 0, -1},                             // exactly seven
        {"player x4", 0, -1},                           // the number must start at the eighth
        {"battalion 7", 0, 7},                          // eleven characters
        {"battalion 12", 0, 12}, {"battalion ", 0, -1}, // ten: none
        {nullptr, 0, -1},
    };
    for (const auto& c : cases) {
        const char* name = c.text ? c.text : "null";
        EXPECT_EQ(eventaction::parsePlayerNumber(&Text(c.text)), c.player) << name;
        EXPECT_EQ(eventaction::parseBattalionNumber(&Text(c.text)), c.battalion) << name;
    }
}

TEST(decoding, Colours) {
    CTeam* raiders = new CTeam();
    theTeamList->addTeam(raiders);
    raiders->setName("Raiders");
    // The team's number is what its name decodes to, so "raiders" gives 5. Colour words, unlike
    // team names, must match in case, and 8 stands for no colour.
    raiders->setTeamNumber(5);
    const struct {
        const char* text;
        int32_t colour;
    } cases[] = {
        {"red", 0},       {"indgo", 6},    {"white", 7},    {"raiders", 5}, // a team, any case
        {"RED", 8},       {"player 1", 0}, {"player 8", 7}, {"player 9", 8},
        {"player 1 ", 8}, {"Neutral", 8},  {"grey", 8},     {nullptr, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventaction::parseColour(&Text(c.text)), c.colour) << (c.text ? c.text : "null");
}

TEST(decoding, PatrolPathsByExactName) {
    const objpos points[2] = {objpos(1, 0, 1), objpos(5, 0, 5)};
    auto* longer = new patrolPath("route 2", points, 2, 0, 0);
    auto* first = new patrolPath("route", points, 2, 0, 0);
    // The longer name stands first so that a search by beginning would wrongly stop at "route 2"
    // when asked for "route". The third path repeats the name "route", and the earlier one must
    // win.
    patrolPath::allPaths = {longer, first, new patrolPath("route", points, 2, 0, 0)};
    EXPECT_EQ(eventaction::parsePatrolPath(&Text("route")), first);
    EXPECT_EQ(eventaction::parsePatrolPath(&Text("route 2")), longer);
    EXPECT_EQ(eventaction::parsePatrolPath(&Text("rout")), nullptr);
    EXPECT_EQ(eventaction::parsePatrolPath(&Text(nullptr)), nullptr);
    patrolPath::deleteAll();
}

} // namespace
