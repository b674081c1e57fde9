// The catalogue of the building classes: its 39 rows against the object types and their names,
// and every building class registered so far against its row.
#include "buildings/buildingcatalogue.h"
#include "buildings/tests/testbuildings.h"
#include "catalogue/objinfo.h"
#include "world/building.h"
#include "world/cargobuilding.h"

#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "oxlockstep.h"

namespace {

// A factory registered under a name that is not its class's.
poNDynCreate::factory<jxtest::testGun> misnamedFactory("antitankgunTest");

// A gun that counts the objects made of it, from the start of the program.
int countedGunsMade = 0;
class countedGun : public jxtest::testGun {
  public:
    // The count goes up for any object made this way, whoever asked for it, so a factory that
    // built a sample of its class at registration would leave the counter above 0 before the first
    // test runs.
    countedGun() { ++countedGunsMade; }
};
// countedGunsMade has a constant initialiser, so it already holds 0 when this factory's
// constructor runs at program start, and anything made there stays counted.
poNDynCreate::factory<countedGun> countedGunFactory("countedGun");

// The class name of the object, without its namespaces.
std::string classNameOf(const poCPersistence& object) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc that the caller must release, hence std::free as
    // the deleter and not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status), std::free);
    // When demangling fails the raw name is kept, so the comparison in mismatch fails with a
    // readable trace of what was found.
    std::string name = status == 0 && demangled ? demangled.get() : typeid(object).name();
    // For "jxtest::testGun" the last "::" is at 6 and the name starts at 8, giving "testGun"; a
    // name without "::" comes back whole.
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// What of the class registered under the factory name differs from the row; "" when nothing.
std::string mismatch(const buildingCatalogueRow& row, const char* factoryName) {
    // The row and the factory name come in separately, so a test can hold a class against a row
    // that is not its own.
    poNDynCreate::poCAbstractFactory* factory = poNDynCreate::poCAbstractFactory::find(factoryName);
    if (!factory)
        return "no factory";
    // From here on the object belongs to this function until the factory destroys it, so the
    // checks below collect text instead of returning early.
    poCPersistence* made = factory->create(factoryName);
    if (!made)
        return "the factory makes nothing";
    // The differences are appended one after another, so a class wrong in several ways names them
    // together, and a class that matches leaves the string empty.
    std::string fault;
    const auto* b = dynamic_cast<const building*>(made);
    if (classNameOf(*made) != factoryName)
        fault +=
            "registered as " + std::string(factoryName) + " but is " + classNameOf(*made) + ";";
    const bool cargo = dynamic_cast<const cargoBuilding*>(made) != nullptr;
    // An object that is no building gets only this message: its cargo base and version are not
    // compared, which keeps the result exact for the tests below.
    if (!b)
        fault += " not a building;";
    else if (cargo != (row.base == buildingBase::cargo))
        fault += cargo ? " a cargo building;" : " not a cargo building;";
    if (b && b->version() != row.version)
        fault += " version " + std::to_string(b->version()) + ";";
    // The checks above read the live object, so it is destroyed only after the text is complete,
    // by the factory that made it.
    factory->destroy(made);
    return fault;
}

// The counter is read at three moments: 0 after registration, and 1 after one createObject, which
// also shows that find and size made no object in between.
TEST(buildingFactory, RegisteringMakesNoInstanceAndTheClassIsMadeUnderItsExplicitName) {
    EXPECT_EQ(countedGunsMade, 0);
    poNDynCreate::poCAbstractFactory* factory =
        poNDynCreate::poCAbstractFactory::find("countedGun");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->size("countedGun"), sizeof(countedGun));
    poCPersistence* made = poNDynCreate::poCAbstractFactory::createObject("countedGun");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(countedGunsMade, 1);
    EXPECT_NE(dynamic_cast<countedGun*>(made), nullptr);
    factory->destroy(made);
}

TEST(buildingCatalogue, ThirtyNineRowsOneForEachStructureTypeInTypeOrder) {
    // An assertion and not an expectation, because the loop below indexes the table by this count.
    ASSERT_EQ(kBuildingCatalogueRows, 39);
    std::set<std::string> classes, files;
    for (int i = 0; i < kBuildingCatalogueRows; ++i) {
        const buildingCatalogueRow& row = buildingCatalogue[i];
        SCOPED_TRACE(row.className);
        EXPECT_EQ(row.type, kFirstBuildingType + i);
        // insert reports false for a value already in the set, so a class name or source file used
        // twice fails at its second row.
        EXPECT_TRUE(classes.insert(row.className).second);
        EXPECT_TRUE(files.insert(row.sourceFile).second);
        // The addresses are compared, so both lookups must lead to this very row of the table and
        // not to an equal one.
        EXPECT_EQ(findBuildingRow(row.type), &row);
        EXPECT_EQ(findBuildingClass(row.className), &row);
    }
    EXPECT_EQ(buildingCatalogue[kBuildingCatalogueRows - 1].type, kLastBuildingType);
}

TEST(buildingCatalogue, DisplayNamesAreTheTypesNamesInTheNameTable) {
    for (const buildingCatalogueRow& row : buildingCatalogue) {
        SCOPED_TRACE(row.className);
        // The type is the index into the name table, and the texts are compared, not the pointers.
        EXPECT_STREQ(row.displayName, objTypeNames[row.type]);
    }
}

TEST(buildingCatalogue, OnlyCargoClassesSetCapacitiesAndOnlyTheRadarIsVersionOne) {
    // The senate is listed although its three values are 0: it sets them, while a row with
    // setsCapacities false merely leaves them at 0.
    const struct {
        const char* className;
        int16_t limit, total, free;
    } capacities[] = {
        {"techCentre", 2, 2, 2},   {"defTower", 6, 6, 6},      {"teleporter", 4, 4000, 4000},
        {"bunker", 4, 4, 4},       {"prison", 2, 2, 2},        {"commTower", 1, 1, 1},
        {"intelligence", 2, 2, 2}, {"interrogation", 2, 2, 2}, {"vault", 4, 4, 4},
        {"viperHq", 4, 4, 4},      {"senate", 0, 0, 0},
    };
    int setting = 0;
    for (const buildingCatalogueRow& row : buildingCatalogue) {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(row.version, std::strcmp(row.className, "radar") == 0 ? 1 : 0);
        if (row.setsCapacities) {
            ++setting;
            EXPECT_EQ(row.base, buildingBase::cargo);
        } else {
            EXPECT_EQ(row.cargoLimit, 0);
            EXPECT_EQ(row.cargoTotal, 0);
            EXPECT_EQ(row.cargoFree, 0);
        }
    }
    // The equal count closes the list: the loop below shows that each name here sets its
    // capacities, so no further row can do so unnoticed.
    EXPECT_EQ(setting, int(std::size(capacities)));

    for (const auto& c : capacities) {
        SCOPED_TRACE(c.className);
        const buildingCatalogueRow* row = findBuildingClass(c.className);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->setsCapacities);
        EXPECT_EQ(row->cargoLimit, c.limit);
        EXPECT_EQ(row->cargoTotal, c.total);
        EXPECT_EQ(row->cargoFree, c.free);
    }
}

TEST(buildingCatalogue, FacilityPartsAreTheFacilitysRowAndOtherTypesHaveNone) {
    for (int32_t part = 164; part <= 168; ++part)
        EXPECT_EQ(findBuildingRow(part), findBuildingClass("manF")) << part;
    // These types sit just outside the known ranges: 31 and 71 on either side of the 39 rows, 163
    // and 169 on either side of the facility parts.
    for (int32_t type : {-1, 0, 31, 71, 138, 163, 169})
        EXPECT_EQ(findBuildingRow(type), nullptr) << type;
    // The lookup by class name tells upper from lower case, as "bunker" is a row, and it takes a
    // null name as no match.
    EXPECT_EQ(findBuildingClass("Bunker"), nullptr);
    EXPECT_EQ(findBuildingClass(nullptr), nullptr);
}

TEST(buildingCatalogue, EveryRegisteredBuildingClassMatchesItsRow) {
    for (const buildingCatalogueRow& row : buildingCatalogue) {
        // A row whose class has no factory is passed over here; the next test names the classes
        // that must have one, so a lost registration still fails.
        if (!poNDynCreate::poCAbstractFactory::find(row.className))
            continue;
        SCOPED_TRACE(row.className);
        EXPECT_EQ(mismatch(row, row.className), "");
    }
}

TEST(buildingCatalogue, TheFactoriesResearchEconomyStructuresGunsBridgeAndWallsAreRegistered) {
    for (const char* name :
         {"weaponf",  "airhanger",    "robotf",        "techCentre", "wallTower", "wall",
          "wallgate", "bridge",       "repairbay",     "researchf",  "refinery",  "converter2",
          "shipyard", "antitankgun",  "heavygun",      "antiairgun", "gunTower",  "antimissilegun",
          "mine1",    "mine2",        "store1",        "crashHeli",  "trDebris",  "prison",
          "powCamp",  "intelligence", "interrogation", "vault",      "manF",      "viperHq",
          "senate"}) {
        SCOPED_TRACE(name);
        const buildingCatalogueRow* row = findBuildingClass(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(mismatch(*row, name), "");
    }
}

// The helper is tried on pairs that must differ, since a mismatch that returned "" for everything
// would let the two tests above pass.
TEST(buildingCatalogue, TheClassCheckFindsAWrongNameBaseOrVersionAndAMissingFactory) {
    const buildingCatalogueRow& gunRow = *findBuildingRow(52);
    const buildingCatalogueRow& bunkerRow = *findBuildingRow(46);
    EXPECT_EQ(mismatch(gunRow, "testGun"), "");
    EXPECT_EQ(mismatch(bunkerRow, "testBunker"), "");
    // Comparing the whole string shows that the base is the single difference reported: the name
    // and the version agree.
    EXPECT_EQ(mismatch(gunRow, "testBunker"), " a cargo building;");
    EXPECT_EQ(mismatch(bunkerRow, "testGun"), " not a cargo building;");
    EXPECT_EQ(mismatch(bunkerRow, "testSob"), " not a building;");
    EXPECT_NE(mismatch(gunRow, "antitankgunTest").find("registered as antitankgunTest"),
              std::string::npos);
    // The test gun reports version 0, so a version message appears only because row 32 holds
    // another number.
    EXPECT_NE(mismatch(*findBuildingRow(32), "testGun").find("version 0"), std::string::npos);
    EXPECT_EQ(mismatch(gunRow, "noSuchBuilding"), "no factory");
}

} // namespace
