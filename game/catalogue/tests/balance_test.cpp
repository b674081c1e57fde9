// The shipped balance, read the way a game start reads it (the shipped options script through the
// tuning layer into the catalogue): every armed type sees what it fires at, every weapon can hurt
// some enemy, every buildable type can be reached from a command centre through the factories
// and the technology levels, and every factory offers only units of its own class.
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "testutil.h"

#include "oxfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr OBJ_TYPE kCommandCentre = 36;
constexpr OBJ_TYPE kTechCentre = 37;
constexpr int kMaxTech = 7;

// The unit kinds a weapon's can-shoot bits name, with the unit class whose damage modifier
// applies to them.
struct TargetKind {
    UNIT_TYPE bit;
    objectInfo::unitClassType unitClass;
};

class shippedBalance : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        theTuning = new options();
        theTuning->loadAndApply();
        ASSERT_TRUE(theTuning->lastLoadReadScript());
        objectInfo::buildUnitClassLists();
        objectInfo::buildBuildingClassLists();
    }
    void TearDown() override {
        delete theTuning;
        theTuning = nullptr;
        GameRootTest::TearDown();
    }

    static objectInfo* record(OBJ_TYPE type) { return objectInfoTable[type]; }
    static bool isUnit(OBJ_TYPE type) { return type >= 1 && type <= 31; }
    static bool isBuilding(OBJ_TYPE type) { return type >= 32 && type <= 70; }
    static int weaponsOf(OBJ_TYPE type) { return std::min(record(type)->getMaxWeapons(), 6); }
    static const char* nameOf(OBJ_TYPE type) { return objTypeNames[type]; }
};

// Indirect fire (a lobbed shot) aims at what its player sees, not at what the shooter sees: the
// shooter needs no sight of its own to its full range.
bool firesIndirectly(objectInfo* weapon, int w) {
    return weapon->getMovementType(w) == 1;
}

TEST_F(shippedBalance, EveryArmedTypeSeesAsFarAsItFiresOrFiresIndirectly) {
    for (OBJ_TYPE type = 1; type <= 70; ++type) {
        const OBJ_TYPE weaponType = record(type)->getDefaultWeapon();
        if (weaponType == 0)
            continue;
        objectInfo* weapon = record(weaponType);
        for (int w = 0; w < weaponsOf(type); ++w) {
            if (firesIndirectly(weapon, w))
                continue;
            EXPECT_GE(record(type)->visibleRange, weapon->getTargetMaxRange(w))
                << nameOf(type) << " weapon " << w;
        }
    }
}

// A weapon hurts a target type when its bits name the target's kind, its terrain bits cover the
// ground the target stands on and its damage under the target's modifier is above 0; the
// engineer's beam converts rather than hurts, so it only has to reach.
TEST_F(shippedBalance, EveryWeaponCanHitSomeKindOfEnemy) {
    constexpr OBJ_TYPE kEngineer = 8;
    for (OBJ_TYPE type = 1; type <= 70; ++type) {
        const OBJ_TYPE weaponType = record(type)->getDefaultWeapon();
        if (weaponType == 0)
            continue;
        objectInfo* weapon = record(weaponType);
        for (int w = 0; w < weaponsOf(type); ++w) {
            const float maxRange = weapon->getTargetMaxRange(w);
            EXPECT_GT(maxRange, 0.0f) << nameOf(type) << " weapon " << w;
            EXPECT_LE(weapon->getTargetMinRange(w), maxRange) << nameOf(type) << " weapon " << w;
            EXPECT_GT(weapon->getFireRate(w), 0.0f) << nameOf(type) << " weapon " << w;
            std::vector<std::string> victims;
            for (OBJ_TYPE target = 1; target <= 70; ++target) {
                const UNIT_TYPE kind = objectInfo::getUnitTypeBitsOf(target);
                if (!(weapon->getCanShoot(w) & kind))
                    continue;
                // Ships float on the sea; everything else stands on the ground or flies.
                const uint32_t terrain = kind == 2 || kind == 6 ? 2u : 1u;
                if (kind != 8 && !(weapon->getTerrainCanShoot(w) & terrain))
                    continue;
                const float modifier =
                    isBuilding(target)
                        ? weapon->getShotBuildingDamageModifier(
                              record(target)->getBuildingClassType(), w)
                        : weapon->getShotUnitDamageModifier(record(target)->getUnitClassType(), w);
                if (type == kEngineer || weapon->getDamage(w) * modifier > 0.0f)
                    victims.push_back(nameOf(target));
            }
            EXPECT_FALSE(victims.empty()) << nameOf(type) << " weapon " << w << " hurts nobody";
        }
    }
}

// What a factory or construction unit offers, by the in-game build menus' rules: a construction
// unit every listed building with a building class, a factory the units of its class (main
// class or a sub class), each up to the owner's technology level.
std::vector<OBJ_TYPE> offeredBy(OBJ_TYPE maker, int tech) {
    std::vector<OBJ_TYPE> offered;
    objectInfo* m = objectInfoTable[maker];
    if (maker <= 31) {
        if (m->getUnitClassType() != objectInfo::UNIT_CLASS_CONSTRUCTION)
            return offered;
        for (OBJ_TYPE b = 32; b <= 70; ++b)
            if (objectInfoTable[b]->getBuildingClassType() != 0 && objectInfo::isClassListed(b) &&
                objectInfoTable[b]->getTechLevel() <= tech)
                offered.push_back(b);
        return offered;
    }
    static const std::pair<int, int> kFactoryClass[] = {
        {objectInfo::BUILDING_CLASS_COMMAND_CENTRE, objectInfo::UNIT_CLASS_CONSTRUCTION},
        {objectInfo::BUILDING_CLASS_AIR_FACTORY, objectInfo::UNIT_CLASS_AIR},
        {objectInfo::BUILDING_CLASS_GROUND_FACTORY, objectInfo::UNIT_CLASS_GROUND},
        {objectInfo::BUILDING_CLASS_GROUND_ROBOT_FACTORY, objectInfo::UNIT_CLASS_GROUND_ROBOT},
        {objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY, objectInfo::UNIT_CLASS_GROUND_VEHICLE},
        {objectInfo::BUILDING_CLASS_SEA_FACTORY, objectInfo::UNIT_CLASS_SEA}};
    int wanted = -1;
    for (const auto& [building, unit] : kFactoryClass)
        if (m->getBuildingClassType() == building)
            wanted = unit;
    if (wanted < 0)
        return offered;
    for (OBJ_TYPE u = 1; u <= 31; ++u) {
        objectInfo* r = objectInfoTable[u];
        bool ofClass = false;
        for (int n = 0; n <= 4; ++n)
            ofClass = ofClass || r->getUnitSubClassType(n) == wanted;
        if (r->getUnitClassType() != 0 && objectInfo::isClassListed(u) && ofClass &&
            r->getTechLevel() <= tech)
            offered.push_back(u);
    }
    return offered;
}

// Level-placed buildings: the menus never offer them (a level places the tech centre, the
// shipyard on water, bridges, repair bays and the mission structures), and the resource mines
// and converter, which have no building class to be offered under.
bool isLevelPlaced(OBJ_TYPE type) {
    return type >= 32 && type <= 70 &&
           (!objectInfo::isClassListed(type) || objectInfoTable[type]->getBuildingClassType() == 0);
}

TEST_F(shippedBalance, EveryTypeIsReachableFromTheCommandCentreThroughTheMenusAndTechLevels) {
    // The walls, their gate and tower come from the construction robot's wall mode.
    const OBJ_TYPE wallMode[] = {39, 41, 42};
    // The building whose completion lets the command centre rise from each level.
    const OBJ_TYPE gate[kMaxTech + 1] = {0, 35, 33, 34, 47, kTechCentre, 38, 44};
    std::set<OBJ_TYPE> made{kCommandCentre};
    for (OBJ_TYPE b = 32; b <= 70; ++b)
        if (isLevelPlaced(b) && b != kTechCentre)
            made.insert(b);
    int tech = 1;
    for (bool grew = true; grew;) {
        grew = false;
        for (OBJ_TYPE maker : std::vector<OBJ_TYPE>(made.begin(), made.end())) {
            for (OBJ_TYPE t : offeredBy(maker, tech))
                grew = made.insert(t).second || grew;
            if (maker <= 31 &&
                record(maker)->getUnitClassType() == objectInfo::UNIT_CLASS_CONSTRUCTION)
                for (OBJ_TYPE w : wallMode)
                    if (record(w)->getTechLevel() <= tech)
                        grew = made.insert(w).second || grew;
        }
        if (tech < kMaxTech && made.count(gate[tech])) {
            ++tech;
            grew = true;
        }
    }
    // Without a tech centre from the level the command centre stops at level 5: everything
    // a menu offers must be had by then.
    EXPECT_EQ(tech, 5);
    for (OBJ_TYPE type = 1; type <= 70; ++type) {
        if (isLevelPlaced(type) || type == kTechCentre || !objectInfo::isClassListed(type))
            continue;
        EXPECT_TRUE(made.count(type)) << nameOf(type) << " (tech level "
                                      << int(record(type)->getTechLevel()) << ") is never offered";
    }
    // A level's shipyard offers every ship.
    for (OBJ_TYPE ship = 27; ship <= 31; ++ship) {
        const auto offered = offeredBy(51, 5);
        EXPECT_NE(std::find(offered.begin(), offered.end(), ship), offered.end()) << nameOf(ship);
    }
}

TEST_F(shippedBalance, FactoriesOfferOnlyUnitsOfTheirOwnClass) {
    for (OBJ_TYPE factory = 32; factory <= 70; ++factory) {
        const int buildingClass = record(factory)->getBuildingClassType();
        for (OBJ_TYPE u : offeredBy(factory, kMaxTech)) {
            const int unitClass = record(u)->getUnitClassType();
            const bool matches =
                (buildingClass == objectInfo::BUILDING_CLASS_COMMAND_CENTRE &&
                 unitClass == objectInfo::UNIT_CLASS_CONSTRUCTION) ||
                (buildingClass == objectInfo::BUILDING_CLASS_AIR_FACTORY &&
                 unitClass == objectInfo::UNIT_CLASS_AIR) ||
                (buildingClass == objectInfo::BUILDING_CLASS_GROUND_ROBOT_FACTORY &&
                 unitClass == objectInfo::UNIT_CLASS_GROUND_ROBOT) ||
                (buildingClass == objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY &&
                 unitClass == objectInfo::UNIT_CLASS_GROUND_VEHICLE) ||
                (buildingClass == objectInfo::BUILDING_CLASS_SEA_FACTORY &&
                 unitClass == objectInfo::UNIT_CLASS_SEA);
            EXPECT_TRUE(matches) << nameOf(factory) << " offers " << nameOf(u);
        }
    }
    // Each unit is made by one factory at least.
    for (OBJ_TYPE u = 1; u <= 31; ++u) {
        if (!objectInfo::isClassListed(u))
            continue;
        bool offered = false;
        for (OBJ_TYPE factory = 32; factory <= 70 && !offered; ++factory) {
            const auto list = offeredBy(factory, kMaxTech);
            offered = std::find(list.begin(), list.end(), u) != list.end();
        }
        EXPECT_TRUE(offered) << nameOf(u);
    }
}

} // namespace
