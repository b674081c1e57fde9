// The catalogue's derived tables and look-ups: the type names and their legacy aliases, cargo
// sizes, who may act on whom, the command panel's type sets, the class lists over a small
// hand-built catalogue and the lowest tech levels.
#include "catalogue/objinfo.h"
#include "handbuilt.h"
#include "shell/gateway.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Goes from type to name and back for the whole table. Names must be unique, because the search by
// name can return only one type for each.
TEST(objectTypeNames, EveryNameGivesItsTypeAndTheTableHoldsTheNamesInTypeOrder) {
    std::set<std::string> seen;
    for (OBJ_TYPE t = 0; t < kObjectTypes; ++t) {
        // An ASSERT, since building a std::string from a null pointer in the next line would be
        // undefined.
        ASSERT_NE(objTypeNames[t], nullptr) << t;
        EXPECT_TRUE(seen.insert(objTypeNames[t]).second) << "twice: " << objTypeNames[t];
        EXPECT_EQ(objectInfo::getObjectTypeByName(objTypeNames[t]), t) << objTypeNames[t];
    }
    // The odd spellings are the stored ones and are compared exactly. Respelling a name in the
    // table alone would fail here, and the old spelling would stop finding its type.
    const struct {
        OBJ_TYPE type;
        const char* name;
    } samples[] = {{0, "Null Object"},
                   {9, "Construction Robot"},
                   {12, "Meduim Tank"},
                   {31, "MissShip"},
                   {44, "teleporter"},
                   {62, "Prision"},
                   {73, "Video Cassette containing CCTV Footage"},
                   {92, "Robot laser"},
                   {129, "missShip bullet"},
                   {137, "Antimissilegun bullet"},
                   {159, "Super Halloran Rocket Fuel Power-up"},
                   {163, "Terr dummy"},
                   {168, "Manufacture Facilitye"}};
    for (const auto& s : samples)
        EXPECT_STREQ(objTypeNames[s.type], s.name) << s.type;
    EXPECT_STREQ(unitClassNames[0], "N/A");
    EXPECT_STREQ(unitClassNames[6], "Construction");
    EXPECT_STREQ(buildingClassNames[13], "Gnd Veh Repair Centre");
    EXPECT_STREQ(buildingClassNames[21], "Wall/Wall Part");
}

// An alias can differ from a table name by a single letter: "Manufacture Facility" gives 68, while
// the table's "Manufacture Facilitye" is type 168.
TEST(objectTypeNames, LegacyAliasesComeAfterTheTableAndOtherNamesGiveNone) {
    const struct {
        const char* name;
        OBJ_TYPE type;
    } aliases[] = {{"Grunt", 1},           {"Anti Air", 54},
                   {"Guntower", 52},       {"Supergun", 53},
                   {"Converter1", 48},     {"Heliport", 34},
                   {"Awacs", 24},          {"submarine", 31},
                   {"Store1", 59},         {"Manufacture Facility", 68},
                   {"Man Fac Pipe", 164},  {"man fac store", 165},
                   {"Man Fac Sea", 166},   {"Man Fac Tank", 167},
                   {"Man Fac Tank B", 168}};
    for (const auto& a : aliases)
        EXPECT_EQ(objectInfo::getObjectTypeByName(a.name), a.type) << a.name;
    // The match is exact, with no folding of case and no trimming: "Grunt" is found but "grunt"
    // and "GRUNT" are not. A failed search gives 0, the same number as the Null Object.
    for (const char* unknown : {"grunt", "GRUNT", "laser", "Laser ", "", "Man Fac Tank C"})
        EXPECT_EQ(objectInfo::getObjectTypeByName(unknown), 0) << '"' << unknown << '"';
    EXPECT_EQ(objectInfo::getObjectTypeByName(nullptr), 0);
}

TEST(objectTypeTables, CargoSizes) {
    // 1000 is the answer for a type without a cargo size of its own. Types 10 and 14 get it just
    // as the invalid -1 and 500 do.
    const struct {
        OBJ_TYPE type;
        int size;
    } cases[] = {{1, 1},     {9, 1},     {10, 1000}, {11, 4},    {12, 8},
                 {13, 8},    {14, 1000}, {15, 4},    {16, 4},    {17, 8},
                 {18, 1000}, {40, 1000}, {0, 1000},  {-1, 1000}, {500, 1000}};
    for (const auto& k : cases)
        EXPECT_EQ(objectInfo::getCargoSize(k.type), k.size) << k.type;
}

TEST(objectTypeTables, CommandPanelSets) {
    // These types are left out of the panel's lists. Types 36 and 51 are in both sets, so being a
    // factory does not imply being listed.
    const std::set<OBJ_TYPE> unlisted = {23, 36, 37, 39, 41, 42, 43, 45, 51, 60,
                                         61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
    const std::set<OBJ_TYPE> factories = {33, 34, 35, 36, 51};
    // Runs over every type, so a type wrongly added to a set fails just as a missing one does.
    for (OBJ_TYPE t = 0; t < kObjectTypes; ++t) {
        EXPECT_EQ(objectInfo::isClassListed(t), unlisted.count(t) == 0) << t;
        EXPECT_EQ(objectInfo::isFactoryType(t), factories.count(t) == 1) << t;
        EXPECT_EQ(objectInfo::isRobotType(t), t >= 1 && t <= 9) << t;
        EXPECT_EQ(objectInfo::isBuildingOrFlagType(t), (t >= 32 && t <= 70) || t == 138) << t;
    }
}

// A small catalogue: units of every kind and a few buildings, a projectile for the armed ones.
class handBuiltCatalogue : public ::testing::Test {
  protected:
    // The record table is global, so it is emptied first. The class lists are built last because
    // they are made from the records present at that moment.
    void SetUp() override {
        handbuilt::clearTable();
        // The projectile that the armed units below carry as weapon 92. Its mask 0x11 is read back
        // later through getCanShootOf.
        handbuilt::shot(92, 0x11);
        // The arguments are type, class, tech level, weapon and unit type bits; the last two may
        // be left out.
        handbuilt::unit(1, objectInfo::UNIT_CLASS_GROUND_ROBOT, 1, 92);
        handbuilt::unit(2, objectInfo::UNIT_CLASS_GROUND_ROBOT, 2, 92);
        handbuilt::unit(9, objectInfo::UNIT_CLASS_CONSTRUCTION, 1);
        // A ground vehicle that also counts as a robot, and one listed twice under its own class.
        handbuilt::unit(10, objectInfo::UNIT_CLASS_GROUND_VEHICLE, 3, 92)
            .setUnitSubClassType(2, objectInfo::UNIT_CLASS_GROUND_ROBOT);
        // The class and a subclass entry are equal here, so a list builder that did not check for
        // repeats would enter type 11 twice.
        handbuilt::unit(11, objectInfo::UNIT_CLASS_GROUND_VEHICLE, 2, 92)
            .setUnitSubClassType(1, objectInfo::UNIT_CLASS_GROUND_VEHICLE);
        handbuilt::unit(20, objectInfo::UNIT_CLASS_AIR, 3, 92, 8);
        handbuilt::unit(27, objectInfo::UNIT_CLASS_SEA, 4, 92, 2);
        handbuilt::building(32, objectInfo::BUILDING_CLASS_RADAR, 2);
        handbuilt::building(33, objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY, 3);
        handbuilt::building(36, objectInfo::BUILDING_CLASS_COMMAND_CENTRE, 1);
        handbuilt::building(39, objectInfo::BUILDING_CLASS_GROUND_DEFENCE, 4);
        handbuilt::building(40, objectInfo::BUILDING_CLASS_GROUND_DEFENCE, 2);
        handbuilt::building(44, objectInfo::BUILDING_CLASS_NONE, 1);
        handbuilt::building(51, objectInfo::BUILDING_CLASS_SEA_FACTORY, 3);
        // Records outside the class lists' ranges never count.
        handbuilt::unit(76, objectInfo::UNIT_CLASS_GROUND_ROBOT, 1);
        objectInfo::buildUnitClassLists();
        objectInfo::buildBuildingClassLists();
    }
    // A class list starts with its length, followed by that many types. The copy keeps the length,
    // so {2, 10, 11} means two types. A null list becomes {-1}, which no real list can equal.
    static std::vector<int32_t> listOf(const int32_t* list) {
        if (!list)
            return {-1};
        return std::vector<int32_t>(list, list + 1 + list[0]);
    }
};

TEST_F(handBuiltCatalogue, ClassListsHoldTheirTypesInOrderOnce) {
    // Indexed by class, with an unused entry for class 0. Type 10 appears under class 3 by its
    // class and under class 4 by its subclass, while the robot 76 is in neither.
    const std::vector<std::vector<int32_t>> units = {
        {}, {1, 20}, {0}, {2, 10, 11}, {3, 1, 2, 10}, {1, 27}, {1, 9},
    };
    for (int cls = 1; cls < kUnitClasses; ++cls)
        EXPECT_EQ(listOf(objectInfo::getUnitClassList(cls)), units[cls]) << cls;
    // A valid class without members has a list of length zero, not a null pointer. Type 44, whose
    // class is none, appears nowhere.
    std::vector<std::vector<int32_t>> buildings(kBuildingClasses, std::vector<int32_t>{0});
    buildings[1] = {1, 36};
    buildings[5] = {1, 33};
    buildings[6] = {1, 51};
    buildings[9] = {2, 39, 40};
    buildings[15] = {1, 32};
    for (int cls = 1; cls < kBuildingClasses; ++cls)
        EXPECT_EQ(listOf(objectInfo::getBuildingClassList(cls)), buildings[cls]) << cls;
    // Class 0 and numbers outside the range have no list at all.
    for (int cls : {0, 7, -1})
        EXPECT_EQ(objectInfo::getUnitClassList(cls), nullptr) << cls;
    for (int cls : {0, 22})
        EXPECT_EQ(objectInfo::getBuildingClassList(cls), nullptr) << cls;

    // Rebuilding follows the records; deleting any record frees the lists.
    objectInfo::buildUnitClassLists();
    EXPECT_EQ(listOf(objectInfo::getUnitClassList(5)), units[5]);
    // Type 44 is in no list, yet deleting its record still frees them all, so pointers obtained
    // earlier must not be used after a deletion. The slot is cleared so that nothing reaches the
    // deleted record.
    delete objectInfoTable[44];
    objectInfoTable[44] = nullptr;
    EXPECT_EQ(objectInfo::getUnitClassList(5), nullptr);
    EXPECT_EQ(objectInfo::getBuildingClassList(9), nullptr);
}

TEST_F(handBuiltCatalogue, LowestTechLevelsOnlyEverFall) {
    // 7 is the starting level, and it stays for classes without members.
    for (int cls = 0; cls < kUnitClasses; ++cls)
        EXPECT_EQ(objectInfo::getMinUnitClassTechLevel(cls), 7) << cls;
    objectInfo::computeMinTechLevels();
    // Class 3 gets 2, the lower of type 10 at level 3 and type 11 at level 2. Class 4 gets 1 from
    // type 1.
    const uint8_t units[kUnitClasses] = {7, 3, 7, 2, 1, 4, 1};
    for (int cls = 0; cls < kUnitClasses; ++cls)
        EXPECT_EQ(objectInfo::getMinUnitClassTechLevel(cls), units[cls]) << cls;
    const struct {
        int cls;
        uint8_t level;
    } buildings[] = {{0, 7}, {1, 1}, {5, 3}, {6, 3}, {9, 2}, {15, 2}, {21, 7}};
    for (const auto& b : buildings)
        EXPECT_EQ(objectInfo::getMinBuildingClassTechLevel(b.cls), b.level) << b.cls;

    // Raising a type's level leaves its class where it was; lowering one lowers it.
    objectInfoTable[1]->setTechLevel(5);
    objectInfoTable[2]->setTechLevel(5);
    objectInfoTable[10]->setTechLevel(1);
    // Type 40 goes from 2 to 6, which leaves type 39 at 4 as the lowest in class 9. The stored
    // minimum still reads 2, since a new computation starts from the old result.
    objectInfoTable[40]->setTechLevel(6);
    objectInfo::computeMinTechLevels();
    EXPECT_EQ(objectInfo::getMinUnitClassTechLevel(4), 1);
    EXPECT_EQ(objectInfo::getMinUnitClassTechLevel(3), 1);
    EXPECT_EQ(objectInfo::getMinBuildingClassTechLevel(9), 2);
    // A class a tuning file gives out of range changes nothing.
    objectInfoTable[11]->setUnitClassType(objectInfo::unitClassType(40));
    objectInfoTable[32]->setBuildingClassType(objectInfo::buildingClassType(-3));
    objectInfo::computeMinTechLevels();
    objectInfo::buildUnitClassLists();
    objectInfo::buildBuildingClassLists();
    // Asking for an out-of-range class gives 0, not the starting level 7.
    EXPECT_EQ(objectInfo::getMinUnitClassTechLevel(40), 0);
}

TEST_F(handBuiltCatalogue, WhoMayActOnWhom) {
    // The construction robot and the time bomb carry no weapon.
    objectInfoTable[9]->setMaxWeapons(0);
    objectInfoTable[76]->setMaxWeapons(0);
    const struct {
        OBJ_TYPE actor, target;
        bool can;
    } cases[] = {
        {9, 1, true}, // the construction robot has no weapon but may act on ground units
        {9, 10, true},   {9, 20, false},  {1, 10, true},
        {1, 20, false},  {1, 27, false},  {10, 1, true},
        {10, 27, false}, {27, 51, true}, // a ship may act on the shipyard only among buildings
        {27, 36, false}, {27, 20, false}, {27, 27, true},
        {27, 1, false},  {20, 27, true}, // aircraft act on everything
        {20, 1, true},   {20, 36, true},  {20, 138, true},
        {36, 1, false},                  // buildings act on nothing
        {39, 1, false},  {76, 1, false}, // no weapon
        {3, 1, false},                   // no record
    };
    // The pair is printed in the message, because many rows share the same actor.
    for (const auto& k : cases)
        EXPECT_EQ(objectInfo::canActOn(k.actor, k.target), k.can) << k.actor << " on " << k.target;
}

// These static look-ups take a type number and find the record themselves, so they must cope with
// empty slots and with numbers outside the table.
TEST_F(handBuiltCatalogue, LookUpsByTypeAnswerNoneWithoutARecord) {
    EXPECT_EQ(objectInfo::getUnitClassOf(10), objectInfo::UNIT_CLASS_GROUND_VEHICLE);
    EXPECT_EQ(objectInfo::getUnitSubClassOf(10, 2), objectInfo::UNIT_CLASS_GROUND_ROBOT);
    EXPECT_EQ(objectInfo::getBuildingClassOf(39), objectInfo::BUILDING_CLASS_GROUND_DEFENCE);
    EXPECT_EQ(objectInfo::getTechLevelOf(27), 4);
    EXPECT_EQ(objectInfo::getDefaultWeaponOf(1), 92);
    EXPECT_EQ(objectInfo::getCanShootOf(92, 5), 0x11);
    EXPECT_EQ(objectInfo::getNumShotsOf(92, 0), -1);
    EXPECT_EQ(objectInfo::getUnitTypeBitsOf(20), 8);
    // The three extents differ, so reading y as 5 and z as 6 shows that the axes are not mixed up.
    objectInfo::setModelExtentOf(32, objsize(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(objectInfo::getModelExtentYOf(32), 5.0f);
    EXPECT_EQ(objectInfo::getModelExtentZOf(32), 6.0f);
    // Without the engine front object there are no models to measure: nothing changes.
    ASSERT_EQ(the3dEngine, nullptr);
    objectInfo::computeModelExtents();
    EXPECT_EQ(objectInfo::getModelExtentZOf(32), 6.0f);
    // Types 0, 3 and 168 are valid numbers with an empty slot, while -1 and 169 lie just outside
    // the table.
    for (OBJ_TYPE none : {0, 3, 168, -1, 169}) {
        EXPECT_EQ(objectInfo::getUnitClassOf(none), objectInfo::UNIT_CLASS_NONE) << none;
        EXPECT_EQ(objectInfo::getTechLevelOf(none), 0) << none;
        EXPECT_EQ(objectInfo::getMaxWeaponsOf(none), 0) << none;
        EXPECT_EQ(objectInfo::getModelExtentYOf(none), 0.0f) << none;
        // The setter has no record to write to here and must simply return.
        objectInfo::setModelExtentOf(none, objsize(1.0f, 1.0f, 1.0f));
    }
}

} // namespace
