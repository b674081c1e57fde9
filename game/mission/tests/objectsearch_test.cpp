// The object search over an area: the filter each object-type code sets, every code's search in
// a zone, a territory and a position against a brute-force scan of what the rules let through,
// and the queries refused (with an earlier query ended).
#include "catalogue/objinfo.h"
#include "mission/objectsearch.h"
#include "players/territory.h"
#include "players/zones.h"
#include "tests/support/mapobjects.h"
#include "world/objectmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using jxtest::commanded;
using jxtest::placed;

TEST(objectSearchFilter, EachCodeSetsItsKindTypeAndCategory) {
    // Kind 1 keeps the code as its type, even for 0, -1, -2 and -99. Kind 2 turns the code into a
    // class number, and not in order: -3 gives 1, -5 gives 3, -6 gives 4 and -4 gives 5. The
    // higher kinds keep the code again. Code 61 is the one row with a category other than 0.
    const struct {
        int32_t code, kind, type, category;
    } cases[] = {
        {12, 1, 12, 0},    {75, 1, 75, 0},    {61, 1, 61, 9},    {-1, 1, -1, 0},
        {-2, 1, -2, 0},    {0, 1, 0, 0},      {-99, 1, -99, 0},  {-3, 2, 1, 0},
        {-5, 2, 3, 0},     {-6, 2, 4, 0},     {-4, 2, 5, 0},     {-44, 4, -44, 0},
        {-7, 6, -7, 0},    {-47, 7, -47, 0},  {-48, 8, -48, 0},  {-49, 9, -49, 0},
        {-50, 10, -50, 0}, {-51, 11, -51, 0}, {-10, 11, -10, 0}, {-11, 11, -11, 0},
        {-12, 11, -12, 0}, {-13, 11, -13, 0},
    };
    for (const auto& c : cases) {
        // A new search for each code, so that a field setFilter failed to write could not pass
        // with the value of the row before.
        objectSearch s;
        s.setFilter(nullptr, c.code);
        EXPECT_EQ(s.kind, c.kind) << c.code;
        EXPECT_EQ(s.type, c.type) << c.code;
        EXPECT_EQ(s.category, c.category) << c.code;
    }
}

// What the rules let an object through for a code, read from the tables of the rules directly.
bool passes(int32_t code, const game_object* o) {
    const int32_t type = o->objType;
    const bool robot = type >= 1 && type <= 9, vehicle = type >= 10 && type <= 31;
    const bool building = type >= 32 && type <= 70, flag = type == 138;
    // An object that is no commandObj gives null here and counts as unarmed, as does one without a
    // combat part or with weapon type 0.
    const auto* c = dynamic_cast<const commandObj*>(o);
    const bool armed = c && c->combat && const_cast<combat*>(c->combat)->getWeaponType() != 0;
    const bool killed = (o->flags & 0x8) != 0;
    // The searched category: the terrain features' for the debris, every other object else.
    const bool debrisSearch = code == 61;
    // Terrain features pass for code 61 alone, and other objects for the remaining codes. A
    // building of type 61 is therefore refused for code 61 here, while a terrain feature of type
    // 30 gets past this line and is refused in the default case, as 30 is not 61.
    if ((o->mapEntry.category == OBJMAP_TERRAIN_FEATURE) != debrisSearch)
        return false;
    // Types 80 and 150 leave here, so they are expected for every code except 61.
    if (!robot && !vehicle && !building && !flag)
        return true; // other types are not filtered
    // The range test comes first, so the class table is read for types 1 to 31 and a building or
    // flag belongs to no class.
    auto unitClass = [&](int32_t wanted) {
        return (robot || vehicle) && objectInfoTable[type]->getUnitClassType() == wanted;
    };
    switch (code) {
    case -3:
        return unitClass(1);
    case -5:
        return unitClass(3);
    case -6:
        // Type 9 belongs to this code whatever class the table gives it.
        return unitClass(4) || type == 9;
    case -4:
        return unitClass(5);
    case -44:
        return (robot || vehicle) && armed;
    case -7:
        return building;
    case -47:
        return building && armed;
    case -48:
        return robot || vehicle;
    case -49:
        return robot || vehicle || building;
    case -50:
        return (robot || vehicle || building) && armed;
    case -51:
    case -10:
    case -11:
    case -12:
    case -13:
        // This is the one group of codes that lets a flag through, and the one where the killed
        // bit counts.
        return (robot || vehicle || building || flag) && !killed;
    default:
        // Code 138 finds no flag because of the first test. Codes 0, -1 and -2 equal no type in
        // the ranges above, so they bring back just the unfiltered types.
        return !flag && type == code;
    }
}

class objectSearchArea : public testing::Test {
  protected:
    void SetUp() override {
        // Zones and territories first: a territory makes its flag, which stays off the map.
        theZoneList->addZone(new CZone(nullptr, 20, 0, 30, 0, 60, 0, 40, "field"));
        theZoneList->addPositionZone(new positionZone(nullptr, 50, 0, 50, "spot"));
        new territory(objpos(0, 0, 0), objpos(128, 0, 128));
        // The second territory made has index 1 in the table, which the area code AREA_TERRITORY |
        // 1 refers to.
        new territory(objpos(128, 0, 100), objpos(256, 0, 200));
        theObjectMap = new ObjectMap(16, 256.0f);
        // The fixed seed gives the same objects on each run with the same standard library, so a
        // mismatch can be repeated.
        std::mt19937 random(87);
        // Positions stay a quarter unit inside the 256 by 256 map, so no object lies on its outer
        // edge.
        std::uniform_real_distribution<float> where(0.25f, 255.75f);
        std::uniform_int_distribution<int> weapon(-1, 2), dice(0, 9);
        std::vector<int32_t> types;
        for (int32_t t = 1; t <= 70; ++t)
            types.push_back(t);
        types.push_back(138);
        for (int i = 0; i < 600; ++i) {
            // There are 71 types, 1 to 70 and 138. Over 600 objects the first 32 types come up
            // nine times and the others eight.
            const int32_t type = types[size_t(i) % types.size()];
            auto o = std::make_unique<commanded>(type, where(random), where(random),
                                                 weapon(random) * 100);
            // Draws 0, 1 and 2 out of 0 to 9 set the bit that passes() reads as killed, about
            // three objects in ten.
            if (dice(random) < 3)
                o->flags |= 0x8;
            objects.push_back(std::move(o));
        }
        for (int i = 0; i < 60; ++i) {
            objects.push_back(
                std::make_unique<placed>(80, where(random), where(random), OBJMAP_GAME_OBJECT));
            objects.push_back(
                std::make_unique<placed>(150, where(random), where(random), OBJMAP_PICKUP));
            objects.push_back(
                std::make_unique<placed>(61, where(random), where(random), OBJMAP_TERRAIN_FEATURE));
            objects.push_back(std::make_unique<placed>(30, where(random), where(random),
                                                       OBJMAP_TERRAIN_FEATURE)); // not the debris
        }
        // The map is handed raw pointers. The vector stays the owner and must keep the objects as
        // long as they are searched.
        for (const auto& o : objects)
            theObjectMap->add(o.get());
    }
    void TearDown() override {
        objects.clear();
        delete theObjectMap;
        // Clearing the global matters beyond this fixture: objectSearchWithoutAMap asserts that it
        // is null.
        theObjectMap = nullptr;
        resetTerritories();
    }
    std::set<game_object*> search(int32_t area, int32_t code) {
        objectSearch s;
        s.startInArea(area, nullptr, code);
        // The set doubles as a check: an object handed out twice fails the insert, which comparing
        // two finished sets would hide.
        std::set<game_object*> found;
        while (game_object* o = objectMapNextContaining(s))
            EXPECT_TRUE(found.insert(o).second) << "handed out twice";
        return found;
    }
    std::set<game_object*> scan(const oxCBox2d& box, int32_t code) {
        std::set<game_object*> out;
        // The box is flat, so x and z decide and the height plays no part.
        for (const auto& o : objects)
            if (box.contains(oxCVector2d(o->position.x, o->position.z)) && passes(code, o.get()))
                out.insert(o.get());
        return out;
    }
    std::vector<std::unique_ptr<game_object>> objects;
};

TEST_F(objectSearchArea, EveryCodeInAZoneAndATerritoryAsABruteForceScanFindsIt) {
    const int32_t codes[] = {1,  9,  12, 31,  33,  61,  70,  71,  138, 0,   -1,  -2,  -3, -4,
                             -5, -6, -7, -10, -11, -12, -13, -44, -47, -48, -49, -50, -51};
    // The boxes restate what SetUp made. The zone is given by its corner (20, 30) and its size 60
    // by 40, hence 20..80 by 30..70. The territory is given by its two corners directly.
    const struct {
        int32_t area;
        oxCBox2d box;
    } areas[] = {
        {int32_t(AREA_ZONE), oxCBox2d(20, 30, 80, 70)},
        {int32_t(AREA_TERRITORY | 1u), oxCBox2d(128, 100, 256, 200)},
    };
    size_t total = 0;
    for (const auto& a : areas) {
        for (int32_t code : codes) {
            const std::set<game_object*> found = search(a.area, code);
            EXPECT_EQ(found, scan(a.box, code))
                << "area " << std::hex << a.area << std::dec << " code " << code;
            total += found.size();
        }
    }
    // Two empty sets would compare equal, so the sum proves that the searches really found
    // objects.
    EXPECT_GT(total, 1000u);
}

TEST_F(objectSearchArea, PositionsNoneAndMissingAreasYieldNothingAndEndAnEarlierQuery) {
    // One zone and two territories exist, so zone index 1 and territory index 2 are the first
    // missing ones. The last code carries two area kinds at once.
    const int32_t refused[] = {int32_t(AREA_POSITION), 0, int32_t(AREA_ZONE | 1u),
                               int32_t(AREA_TERRITORY | 2u), int32_t(AREA_TERRITORY | AREA_ZONE)};
    for (int32_t area : refused) {
        // An earlier query, half drained.
        theObjectMap->beginBoxQuery(oxCBox2d(0, 0, 256, 256), OBJMAP_ALL);
        // Taking one object leaves the query open with more to give, which is what a refused
        // search must not hand on.
        ASSERT_NE(theObjectMap->nextInBox(), nullptr);
        objectSearch s;
        s.area = area;
        s.setFilter(nullptr, -48);
        // beginQuery is called directly to see its result. Returning false is not enough: it must
        // also end the open query, or the next line would receive what that one had left.
        EXPECT_FALSE(s.beginQuery()) << std::hex << area;
        EXPECT_EQ(objectMapNextContaining(s), nullptr) << std::hex << area;
    }
}

TEST_F(objectSearchArea, ATerritorySearchIsTheSearchOfItsAreaCode) {
    objectSearch byTerritory;
    byTerritory.startInTerritory(territories[1], nullptr, -49);
    EXPECT_EQ(uint32_t(byTerritory.area), AREA_TERRITORY | 1u);
    std::set<game_object*> found;
    while (game_object* o = objectMapNextContaining(byTerritory))
        found.insert(o);
    // The query state sits in the shared map, so the first search is drained before search()
    // starts another.
    EXPECT_EQ(found, search(int32_t(AREA_TERRITORY | 1u), -49));
    // A territory not in the table has no code.
    objectSearch none;
    none.startInTerritory(nullptr, nullptr, -49);
    // 0 is the area code that names nothing, one of those refused in the test above.
    EXPECT_EQ(none.area, 0);
    EXPECT_EQ(objectMapNextContaining(none), nullptr);
}

TEST(objectSearchWithoutAMap, NothingIsStartedAndNothingYielded) {
    ASSERT_EQ(theObjectMap, nullptr);
    // The zone does exist, so the missing map is the one reason left for the refusal.
    theZoneList->addZone(new CZone(nullptr, 0, 0, 0, 0, 10, 0, 10, "z"));
    objectSearch s;
    s.startInArea(int32_t(AREA_ZONE), nullptr, -48);
    EXPECT_FALSE(s.beginQuery());
    EXPECT_EQ(objectMapNextContaining(s), nullptr);
}

} // namespace
