// The object type records: what each family answers and what the root's fallbacks answer for the
// rest, the assembly from partial records, the short-name rule, the upgrade table, the squared
// ranges, the building bit, the damage modifiers by class and the limit checks reported to the
// error object.
#include "catalogue/objinfo.h"
#include "catalogue/objleaves.h"
#include "eErrorSink.h"
#include "mission/errorsinks.h"
#include "shell/textstrings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records are given the address of this object, not a value, so it sits at namespace scope and
// outlives every record built here. The 3 is the voice set that the "voice set" row reads back
// through the record's sounds pointer.
const responseSounds someSounds = {{1, 2, 3, 4, 5, 6, 0x8014}, 3};
// The com family's getBuildList row reads element 0 and expects this 10.
const OBJ_TYPE buildsTen[] = {10, 0};

// Only the health varies between callers. 28, 0, 29 are the size, 1, 2, 3 the centre, 4, 5, 6 the
// second position and 17 the unit type bits. These numbers all differ, so a constructor that swaps
// two of them shows up in the readings: size z must be 29, centre y 2 and second position z 6.
objectInfo rootOf(float health) {
    return objectInfo(health, 28, 0, 29, 1, 2, 3, 4, 5, 6, 17, &someSounds);
}

// Only the text number varies, because the short-name rule depends on it. The other values come
// back through the com rows: cost 300, can go on 1, cannot go on 2, default weapon 101, armour
// 4.5, icon 0x801B, tech level 3, build time multiplier 7 in use and -1 available.
comInfo comOf(JXSTRING_TYPE text) {
    return comInfo(300.0f, buildsTen, 1, 2, nullptr, text, 101, 4.5f, 0x801B, 3, true, 7, -1);
}

// Holds one value per property. The shotInfo constructor copies each into all the weapon slots,
// which is why the rows below may ask for any slot from 0 to 5 and expect the same answer.
shotValues shotValuesOf() {
    shotValues v;
    // The 0x80 bit, which getCanShootBuildings tests, is clear in 0x19, so a fresh shot answers
    // false for buildings until the setter raises it.
    v.canShoot = 0x19;
    v.terrainCanShoot = 1;
    v.movementSpeed = 12.0f;
    // Kind 4 reads as a large missile and as neither a bomb nor a torpedo.
    v.shotKind = 4;
    // Both radius limits stay at or below 1.0. Anything larger would make the constructor report
    // to the error object and break the check that building a Catalogue is silent.
    v.damageRadiusUpperLimit = 0.75f;
    v.damageRadiusLowerLimit = 0.25f;
    // The four modifiers differ, so the test by unit class can tell which one was picked.
    v.airUnitDamageModifier = 0.5f;
    v.groundVehDamageModifier = 1.5f;
    v.groundRobDamageModifier = 2.5f;
    v.seaUnitDamageModifier = 3.5f;
    v.damage = 20.0f;
    // Ranges are set plain but read back squared: 12 gives 144 from getTargetMaxRangeSQ and the
    // minimum of 3 gives 9.
    v.targetMaxRange = 12.0f;
    v.targetMinRange = 3.0f;
    v.fireRate = 2.0f;
    v.numShots = -1;
    return v;
}

// One record of every family, assembled from its partial records.
struct Catalogue {
    objectInfo root = rootOf(1.0f);
    timebombInfo bomb{rootOf(10.0f), comOf(153)};
    // The flags are cloak true and shield false. Text 80 is the first one with a separate short
    // form, 148, which the name tests rely on.
    laserInfo robot{rootOf(60.0f), comOf(80),
                    robotInfo(1.5f, 2, objectInfo::UNIT_CLASS_GROUND_ROBOT, true, false)};
    // The two true flags come back as getCanShield and getSnipable. A robot answers 0 to
    // getSnipable, so the vehicle shows that the value is really stored.
    htankInfo vehicle{
        rootOf(14.0f), comOf(99),
        vehicleInfo(1.0f, 3, objectInfo::UNIT_CLASS_GROUND_VEHICLE, true, false, true)};
    // Rows clear 2, class 15 and storage 500 are read back from the building part. The storage
    // matters as a contrast with the refinery, which ignores its part's figure.
    radarInfo building{rootOf(80.0f), comOf(111),
                       buildingInfo(2, objectInfo::BUILDING_CLASS_RADAR, 500, true, true, false)};
    // The building part asks for a storage of 0, yet the assembled record must answer 2000. The
    // 100 is the credit increase percentage.
    refineryInfo refinery{
        rootOf(80.0f), comOf(118),
        buildingInfo(1, objectInfo::BUILDING_CLASS_REFINERY, 0, false, false, false),
        refineryInfo(100)};
    mine1Info mine{rootOf(80.0f), comOf(125),
                   buildingInfo(1, objectInfo::BUILDING_CLASS_NONE, 0, false, false, false),
                   mine1Info(100, 20)};
    // The 2 is an aggression level, a value that the plain building above answers with the
    // fallback 0.
    gunTowerInfo gunTower{
        rootOf(80.0f), comOf(144),
        buildingInfo(1, objectInfo::BUILDING_CLASS_GROUND_DEFENCE, 0, false, false, false),
        gunTowerInfo(2)};
    // Assembled without a leaf part of its own. What sets it apart is its option table, where the
    // radar building answers null.
    researchfInfo research{
        rootOf(80.0f), comOf(117),
        buildingInfo(1, objectInfo::BUILDING_CLASS_NONE, 0, false, false, false)};
    // Has a command part but no building part, so it answers a credit increase of 100 while cloak
    // and extraction rate fall back to 0.
    terrFlagInfo flag{rootOf(100.0f), comOf(353), terrFlagInfo(100)};
    // Has no command part, so armour, name and maximum available come from the root's fallbacks:
    // 0, text 61 and 127.
    htankBulletInfo shot{rootOf(1.0f), shotInfo(shotValuesOf())};
    // Adds cost 500, icon 0x8011 and text 0 to the shot values. Text 0 is an answer of its own
    // here and must not be confused with the fallback, text 61.
    samsiteBulletInfo samsite{rootOf(1.0f), shotInfo(shotValuesOf()),
                              samsiteBulletInfo(500.0f, 0x8011, 0)};
    // Both this record and the effect are built from a root part alone, yet they differ: a pickup
    // answers 3 to getCanGoOn and 0xFF000 to getCannotGoOn, while the effect gives the all-bits
    // fallback for the latter.
    powerupInfo pickup{rootOf(0.0f)};
    expa241Info effect{rootOf(0.0f)};
};

// One row of the accessor table. The family and accessor strings serve only the failure message;
// the read function does the work.
struct Reading {
    const char* family;
    const char* accessor;
    // Every result is converted to double, so that floats, integers, enums, flags and null checks
    // fit one table. The expected values, including the 32-bit masks, are exact in a double.
    std::function<double(Catalogue&)> read;
    double expected;
};

TEST(objectInfoAccessors, EachFamilyAnswersItsValuesAndTheRootsFallbacksTheRest) {
    auto catalogue = std::make_unique<Catalogue>();
    // This is 0xFFFFFFFF, the largest unsigned 32-bit value, as a double. It is the root's
    // fallback for the masks getCanGoOn, getCannotGoOn and getTerrainCanShoot.
    const double allBits = 4294967295.0;
    const std::vector<Reading> readings = {
        // The root's own fields, set by its value constructor.
        {"root", "maxHealth", [](Catalogue& c) { return c.vehicle.maxHealth; }, 14},
        {"root", "maxGradient", [](Catalogue& c) { return c.vehicle.maxGradient; }, 255},
        {"root", "maxLateral", [](Catalogue& c) { return c.vehicle.maxLateral; }, 255},
        {"root", "size z", [](Catalogue& c) { return c.vehicle.size.z; }, 29},
        {"root", "centre y", [](Catalogue& c) { return c.vehicle.centre.y; }, 2},
        {"root", "second position z", [](Catalogue& c) { return c.vehicle.secondPosition.z; }, 6},
        {"root", "unit type bits", [](Catalogue& c) { return c.vehicle.unitTypeBits; }, 17},
        {"root", "voice set", [](Catalogue& c) { return c.vehicle.sounds->voiceSet; }, 3},
        // Command objects.
        {"com", "getDefaultWeapon", [](Catalogue& c) { return c.bomb.getDefaultWeapon(); }, 101},
        {"com", "getArmour", [](Catalogue& c) { return c.bomb.getArmour(); }, 4.5},
        {"com", "getMaterialCost", [](Catalogue& c) { return c.bomb.getMaterialCost(); }, 300},
        {"com", "getBuildList", [](Catalogue& c) { return c.bomb.getBuildList()[0]; }, 10},
        {"com", "getCanGoOn", [](Catalogue& c) { return c.bomb.getCanGoOn(); }, 1},
        {"com", "getCannotGoOn", [](Catalogue& c) { return c.bomb.getCannotGoOn(); }, 2},
        {"com", "getTextString", [](Catalogue& c) { return c.bomb.getTextString(); }, 153},
        {"com", "getBuildIcon", [](Catalogue& c) { return c.bomb.getBuildIcon(); }, 0x801B},
        {"com", "getTechLevel", [](Catalogue& c) { return c.bomb.getTechLevel(); }, 3},
        {"com", "getUseBuildTimeMultiplier",
         [](Catalogue& c) { return c.bomb.getUseBuildTimeMultiplier(); }, 1},
        {"com", "getBuildTimeMultiplier",
         [](Catalogue& c) { return c.bomb.getBuildTimeMultiplier(); }, 7},
        {"com", "getMaxAvailable", [](Catalogue& c) { return c.bomb.getMaxAvailable(); }, -1},
        {"com", "getMaxWeapons", [](Catalogue& c) { return c.bomb.getMaxWeapons(); }, 1},
        // A command object holds no unit values: fallbacks.
        {"com", "getMovementSpeed", [](Catalogue& c) { return c.bomb.getMovementSpeed(); }, 0},
        {"com", "getCanCloak", [](Catalogue& c) { return c.bomb.getCanCloak(); }, 0},
        {"com", "getUnitClassType", [](Catalogue& c) { return c.bomb.getUnitClassType(); }, 0},
        {"com", "getBarrelminelevation",
         [](Catalogue& c) { return c.bomb.getBarrelminelevation(0); }, -15},
        {"com", "getBarrelmaxelevation",
         [](Catalogue& c) { return c.bomb.getBarrelmaxelevation(0); }, 90},
        {"com", "getTerrainCanShoot", [](Catalogue& c) { return c.bomb.getTerrainCanShoot(0); },
         allBits},
        // Robots and vehicles.
        {"robot", "getMovementSpeed", [](Catalogue& c) { return c.robot.getMovementSpeed(); }, 1.5},
        {"robot", "getAggressionLevelBits",
         [](Catalogue& c) { return c.robot.getAggressionLevelBits(); }, 2},
        {"robot", "getUnitClassType", [](Catalogue& c) { return c.robot.getUnitClassType(); }, 4},
        {"robot", "getUnitSubClassType(0)",
         [](Catalogue& c) { return c.robot.getUnitSubClassType(0); }, 4},
        {"robot", "getCanCloak", [](Catalogue& c) { return c.robot.getCanCloak(); }, 1},
        {"robot", "getCanShield", [](Catalogue& c) { return c.robot.getCanShield(); }, 0},
        {"robot", "getSnipable", [](Catalogue& c) { return c.robot.getSnipable(); }, 0},
        {"vehicle", "getSnipable", [](Catalogue& c) { return c.vehicle.getSnipable(); }, 1},
        {"vehicle", "getCanShield", [](Catalogue& c) { return c.vehicle.getCanShield(); }, 1},
        {"vehicle", "getAggressionLevelBits",
         [](Catalogue& c) { return c.vehicle.getAggressionLevelBits(); }, 3},
        {"vehicle", "getUnitSubClassType(0)",
         [](Catalogue& c) { return c.vehicle.getUnitSubClassType(0); }, 3},
        {"vehicle", "getRowsClear", [](Catalogue& c) { return c.vehicle.getRowsClear(); }, 0},
        // Buildings and their leaves.
        {"building", "getRowsClear", [](Catalogue& c) { return c.building.getRowsClear(); }, 2},
        {"building", "getBuildingClassType",
         [](Catalogue& c) { return c.building.getBuildingClassType(); }, 15},
        {"building", "getMaxStorage", [](Catalogue& c) { return c.building.getMaxStorage(); }, 500},
        {"building", "getSnipable", [](Catalogue& c) { return c.building.getSnipable(); }, 1},
        {"building", "getCanCloak", [](Catalogue& c) { return c.building.getCanCloak(); }, 1},
        {"building", "getAggressionLevelBits",
         [](Catalogue& c) { return c.building.getAggressionLevelBits(); }, 0},
        {"building", "getUnitClassType", [](Catalogue& c) { return c.building.getUnitClassType(); },
         0},
        {"building", "getResearchCentreOptionVariable",
         [](Catalogue& c) { return c.building.getResearchCentreOptionVariable() != nullptr; }, 0},
        {"refinery", "getMaxStorage", [](Catalogue& c) { return c.refinery.getMaxStorage(); },
         2000},
        {"refinery", "getCreditIncreasePercent",
         [](Catalogue& c) { return c.refinery.getCreditIncreasePercent(); }, 100},
        {"mine1", "getExtractionRate", [](Catalogue& c) { return c.mine.getExtractionRate(); },
         100},
        {"mine1", "getExtractionAmount", [](Catalogue& c) { return c.mine.getExtractionAmount(); },
         20},
        {"gun tower", "getAggressionLevelBits",
         [](Catalogue& c) { return c.gunTower.getAggressionLevelBits(); }, 2},
        {"researchf", "getResearchCentreOptionVariable",
         [](Catalogue& c) {
             // Reads through the returned pointer, so the row needs a real table and not just a
             // non-null answer. The entry's cost must start at zero.
             return c.research.getResearchCentreOptionVariable()->values[2][5][6].cost;
         },
         0},
        {"flag", "getCreditIncreasePercent",
         [](Catalogue& c) { return c.flag.getCreditIncreasePercent(); }, 100},
        {"flag", "getCanCloak", [](Catalogue& c) { return c.flag.getCanCloak(); }, 0},
        {"flag", "getExtractionRate", [](Catalogue& c) { return c.flag.getExtractionRate(); }, 0},
        // Projectiles: every slot holds the constructor's value.
        {"shot", "getCanShoot(5)", [](Catalogue& c) { return c.shot.getCanShoot(5); }, 0x19},
        {"shot", "getTerrainCanShoot(0)", [](Catalogue& c) { return c.shot.getTerrainCanShoot(0); },
         1},
        {"shot", "getMovementSpeed(3)", [](Catalogue& c) { return c.shot.getMovementSpeed(3); },
         12},
        {"shot", "getMovementSpeed()", [](Catalogue& c) { return c.shot.getMovementSpeed(); }, 0},
        {"shot", "getTargetMaxRangeSQ(2)",
         [](Catalogue& c) { return c.shot.getTargetMaxRangeSQ(2); }, 144},
        {"shot", "getTargetMinRangeSQ(4)",
         [](Catalogue& c) { return c.shot.getTargetMinRangeSQ(4); }, 9},
        {"shot", "getShotDamageRadiusUpperLimit(1)",
         [](Catalogue& c) { return c.shot.getShotDamageRadiusUpperLimit(1); }, 0.75},
        {"shot", "getShotDamageRadiusLowerLimit(1)",
         [](Catalogue& c) { return c.shot.getShotDamageRadiusLowerLimit(1); }, 0.25},
        {"shot", "getBarrelminelevation(0)",
         [](Catalogue& c) { return c.shot.getBarrelminelevation(0); }, -15},
        {"shot", "getNumShots(0)", [](Catalogue& c) { return c.shot.getNumShots(0); }, -1},
        {"shot", "getDamage(5)", [](Catalogue& c) { return c.shot.getDamage(5); }, 20},
        {"shot", "getFireRate(0)", [](Catalogue& c) { return c.shot.getFireRate(0); }, 2},
        {"shot", "isObjectALargeMissile(0)",
         [](Catalogue& c) { return c.shot.isObjectALargeMissile(0); }, 1},
        {"shot", "isObjectABomb(0)", [](Catalogue& c) { return c.shot.isObjectABomb(0); }, 0},
        {"shot", "isObjectATorpedo(0)", [](Catalogue& c) { return c.shot.isObjectATorpedo(0); }, 0},
        {"shot", "getCanShootBuildings(0)",
         [](Catalogue& c) { return c.shot.getCanShootBuildings(0); }, 0},
        {"shot", "getShotBuildingDamageModifier",
         [](Catalogue& c) {
             // shotValuesOf sets modifiers for units only, so the building modifier keeps its
             // value of 1.
             return c.shot.getShotBuildingDamageModifier(objectInfo::BUILDING_CLASS_RADAR, 3);
         },
         1},
        {"shot", "getMaxAvailable", [](Catalogue& c) { return c.shot.getMaxAvailable(); }, 127},
        {"shot", "getArmour", [](Catalogue& c) { return c.shot.getArmour(); }, 0},
        {"shot", "getTextString", [](Catalogue& c) { return c.shot.getTextString(); }, 61},
        {"shot", "getCanGoOn", [](Catalogue& c) { return c.shot.getCanGoOn(); }, allBits},
        // The sam site's bullet is also bought and named.
        {"samsite", "getMaterialCost", [](Catalogue& c) { return c.samsite.getMaterialCost(); },
         500},
        {"samsite", "getBuildIcon", [](Catalogue& c) { return c.samsite.getBuildIcon(); }, 0x8011},
        {"samsite", "getTextString", [](Catalogue& c) { return c.samsite.getTextString(); }, 0},
        {"samsite", "getArmour", [](Catalogue& c) { return c.samsite.getArmour(); }, 0},
        {"samsite", "getUseBuildTimeMultiplier",
         [](Catalogue& c) { return c.samsite.getUseBuildTimeMultiplier(); }, 0},
        {"samsite", "getSamReloadTime", [](Catalogue& c) { return c.samsite.getSamReloadTime(); },
         0},
        {"samsite", "getDamage(0)", [](Catalogue& c) { return c.samsite.getDamage(0); }, 20},
        // Pickups and effects.
        {"pickup", "getCanGoOn", [](Catalogue& c) { return c.pickup.getCanGoOn(); }, 3},
        {"pickup", "getCannotGoOn", [](Catalogue& c) { return c.pickup.getCannotGoOn(); }, 0xFF000},
        {"pickup", "getTechLevel", [](Catalogue& c) { return c.pickup.getTechLevel(); }, 0},
        {"effect", "getCannotGoOn", [](Catalogue& c) { return c.effect.getCannotGoOn(); }, allBits},
        {"effect", "getMaxAvailable", [](Catalogue& c) { return c.effect.getMaxAvailable(); }, 127},
        {"effect", "getBarrelmaxelevation",
         [](Catalogue& c) { return c.effect.getBarrelmaxelevation(2); }, 90},
        {"effect", "getBuildList", [](Catalogue& c) { return c.effect.getBuildList() != nullptr; },
         0},
        {"root", "getTextString", [](Catalogue& c) { return c.root.getTextString(); }, 61},
        {"root", "getUnitSubClassType(0)",
         [](Catalogue& c) { return c.root.getUnitSubClassType(0); }, 0},
    };
    // A failed EXPECT does not stop the loop, so one run lists all the wrong accessors, each named
    // by family and accessor.
    for (const Reading& r : readings)
        EXPECT_DOUBLE_EQ(r.read(*catalogue), r.expected) << r.family << " " << r.accessor;
}

// Each setter is followed by a read through the matching getter. The second group calls setters on
// families that lack the value and expects the getters to go on giving the fallback.
TEST(objectInfoAccessors, SettersStoreInTheirFamilyAndDoNothingElsewhere) {
    auto c = std::make_unique<Catalogue>();
    c->vehicle.setMovementSpeed(2.5f);
    // Changes one subclass entry only; the main class must still read as ground vehicle
    // afterwards.
    c->vehicle.setUnitSubClassType(4, objectInfo::UNIT_CLASS_GROUND_ROBOT);
    c->shot.setMovementSpeed(7.0f, 3);
    // The setter takes the plain range, so slot 1 reads back as 10 * 10 = 100 while slot 0 keeps
    // 12 * 12 = 144.
    c->shot.setTargetMaxRange(10.0f, 1);
    c->bomb.setMaxAvailable(-5);
    c->bomb.setMaxWeapons(6);
    c->building.setBuildingClassType(objectInfo::BUILDING_CLASS_STORE);
    // Values a family does not hold are not kept anywhere.
    c->shot.setArmour(9.0f);
    // A building holds no movement speed. The call must be accepted and dropped, leaving the
    // getter at 0.
    c->building.setMovementSpeed(9.0f);
    c->effect.setTechLevel(5);
    c->pickup.setDamage(9.0f, 0);

    EXPECT_EQ(c->vehicle.getMovementSpeed(), 2.5f);
    EXPECT_EQ(c->vehicle.getUnitSubClassType(4), objectInfo::UNIT_CLASS_GROUND_ROBOT);
    EXPECT_EQ(c->vehicle.getUnitClassType(), objectInfo::UNIT_CLASS_GROUND_VEHICLE);
    EXPECT_EQ(c->shot.getMovementSpeed(3), 7.0f);
    EXPECT_EQ(c->shot.getMovementSpeed(2), 12.0f) << "other slots keep theirs";
    EXPECT_EQ(c->shot.getTargetMaxRangeSQ(1), 100.0f);
    EXPECT_EQ(c->shot.getTargetMaxRangeSQ(0), 144.0f);
    EXPECT_EQ(c->bomb.getMaxAvailable(), -5);
    // Reads the field itself as well as the getter, because a negative count stored without its
    // sign would come back as a large positive number.
    EXPECT_EQ(c->bomb.maxAvailable, -5) << "stored sign-extended";
    EXPECT_EQ(c->bomb.getMaxWeapons(), 6);
    EXPECT_EQ(c->building.getBuildingClassType(), objectInfo::BUILDING_CLASS_STORE);
    EXPECT_EQ(c->shot.getArmour(), 0.0f);
    EXPECT_EQ(c->building.getMovementSpeed(), 0.0f);
    EXPECT_EQ(c->effect.getTechLevel(), 0);
    EXPECT_EQ(c->pickup.getDamage(0), 0.0f);
    // A weapon slot outside 0..5 neither reads nor writes past the rows.
    c->shot.setDamage(99.0f, 6);
    // Slots 6 and -1 lie just past either end of the six. After both writes, slot 6 reads 0 and
    // each real slot still holds 20, which shows that no neighbour was overwritten.
    c->shot.setDamage(99.0f, -1);
    EXPECT_EQ(c->shot.getDamage(6), 0.0f);
    for (int w = 0; w < kWeaponSlots; ++w)
        EXPECT_EQ(c->shot.getDamage(w), 20.0f) << w;
    // Subclass entries have the same kind of bounds check: an index outside them answers no class
    // instead of reading past the record.
    EXPECT_EQ(c->vehicle.getUnitSubClassType(7), objectInfo::UNIT_CLASS_NONE);
}

TEST(objectInfoAccessors, TheBuildingBitIsSetByItsSetterAndClearedOnlyByTheWholeMask) {
    auto c = std::make_unique<Catalogue>();
    // The call raises the bit even though it is given false: 0x19 | 0x80 = 0x99. Callers who want
    // it cleared must write the whole mask with setCanShoot.
    c->shot.setCanShootBuildings(false, 2);
    EXPECT_TRUE(c->shot.getCanShootBuildings(2));
    EXPECT_EQ(c->shot.getCanShoot(2), 0x99);
    // The mask is kept per slot, so raising the bit in slot 2 leaves slot 1 alone.
    EXPECT_FALSE(c->shot.getCanShootBuildings(1));
    // Replaces the whole mask of slot 2, which takes the building bit away along with the rest.
    c->shot.setCanShoot(0, 2);
    EXPECT_FALSE(c->shot.getCanShootBuildings(2));
}

// The class of the target picks the modifier: 1 takes the air value, 2 and 3 the ground vehicle
// value, 4 and 6 the robot value and 5 the sea value. Class 0 and the out-of-range 7 give 1.0,
// which leaves damage unscaled.
TEST(objectInfoAccessors, UnitDamageModifiersByClass) {
    auto c = std::make_unique<Catalogue>();
    const struct {
        int cls;
        float expected;
    } cases[] = {{0, 1.0f}, {1, 0.5f}, {2, 1.5f}, {3, 1.5f},
                 {4, 2.5f}, {5, 3.5f}, {6, 2.5f}, {7, 1.0f}};
    for (const auto& k : cases)
        EXPECT_EQ(c->shot.getShotUnitDamageModifier(objectInfo::unitClassType(k.cls), 4),
                  k.expected)
            << k.cls;
}

// Keeps each reported text as a std::string copy, so the lines can be examined after the reporting
// call has returned. The integer argument is ignored.
struct CaptureSink : eCErrorSink {
    std::vector<std::string> lines;
    void outputString(int, const char* text) override { lines.push_back(text); }
};

TEST(objectInfoAccessors, DamageRadiusLimitsAboveOneAreReportedAndKept) {
    // The sink is attached before the Catalogue is built, so that reports made inside the shot
    // constructors would be caught too.
    auto* capture = new CaptureSink;
    ASSERT_TRUE(gameError.addSink(capture, true));
    auto c = std::make_unique<Catalogue>();
    ASSERT_TRUE(capture->lines.empty()) << "limits within 1.0 are silent";
    // The limit is inclusive: only values above 1.0 are reported.
    c->shot.setShotDamageRadiusUpperLimit(1.0f, 0);
    c->shot.setShotDamageRadiusLowerLimit(1.0f, 0);
    EXPECT_TRUE(capture->lines.empty()) << "exactly 1.0 is silent";
    c->shot.setShotDamageRadiusUpperLimit(1.5f, 1);
    c->shot.setShotDamageRadiusLowerLimit(1.25f, 2);
    ASSERT_EQ(capture->lines.size(), 2u);
    // Searches for the message inside the line, so any text the error object may put around it
    // does not matter.
    EXPECT_NE(
        capture->lines[0].find("shotInfo::setShotDamageRadiusUpperLimit: parameter out of bounds."),
        std::string::npos);
    EXPECT_NE(
        capture->lines[1].find("shotInfo::setShotDamageRadiusLowerLimit: parameter out of bounds."),
        std::string::npos);
    // A report does not clamp or reject the value; 1.5 and 1.25 are stored as given.
    EXPECT_EQ(c->shot.getShotDamageRadiusUpperLimit(1), 1.5f);
    EXPECT_EQ(c->shot.getShotDamageRadiusLowerLimit(2), 1.25f);
    // The value constructor checks every slot through the setters.
    capture->lines.clear();
    // Only the upper limit is out of bounds here. Each of the six slots must then report once, and
    // the untouched lower limit must add nothing to the count.
    shotValues v;
    v.damageRadiusUpperLimit = 2.0f;
    shotInfo limits(v);
    EXPECT_EQ(capture->lines.size(), size_t(kWeaponSlots));
    EXPECT_EQ(limits.getShotDamageRadiusUpperLimit(5), 2.0f);
    // The error object is shared by the whole process, so the sink is taken out again before later
    // tests report anything.
    EXPECT_TRUE(gameError.removeSink(capture));
}

// Assembly does not copy everything from the parts. The weapon count and user name start afresh
// and the subclass entries are dropped, while the unit class and the material cost carry over.
TEST(objectInfoAssembly, ACommandRecordGetsOneWeaponAndNoUserNameWhateverItsPartsHeld) {
    comInfo part = comOf(80);
    // These two values differ from what a fresh record holds, so a constructor that copied them
    // from the part would be noticed.
    part.maxWeapons = 5;
    part.setUserName("Bob");
    vehicleInfo unitPart(1.0f, 2, objectInfo::UNIT_CLASS_SEA, false, false, false);
    // Set on the part only, to show that the assembled record takes the class from it but not the
    // subclasses.
    unitPart.setUnitSubClassType(2, objectInfo::UNIT_CLASS_AIR);
    gunboatInfo record(rootOf(14.0f), part, unitPart);
    EXPECT_EQ(record.getMaxWeapons(), 1);
    // The default user name is the four-letter text NULL, not a null pointer.
    EXPECT_STREQ(record.getUserName(), "NULL");
    EXPECT_EQ(record.getUnitClassType(), objectInfo::UNIT_CLASS_SEA);
    EXPECT_EQ(record.getUnitSubClassType(2), objectInfo::UNIT_CLASS_NONE) << "only the class";
    EXPECT_EQ(record.getMaterialCost(), 300.0f);

    // The name is cut at 31 characters. The 31st is the space after "thirty-one", so the kept text
    // ends in a space.
    record.setUserName("A name of more than thirty-one characters");
    EXPECT_EQ(std::string(record.getUserName()), "A name of more than thirty-one ");
}

TEST(objectInfoAssembly, EveryBuildingHasAZeroedUpgradeTableOfItsOwn) {
    buildingInfo part(1, objectInfo::BUILDING_CLASS_COMMAND_CENTRE, 0, false, false, false);
    // Gives the shared part a non-zero entry. If assembly copied the table or its pointer, tech
    // level 4 would read 3 in both command centres.
    part.setUpgrade(4, 3);
    commandCentreInfo first(rootOf(80.0f), comOf(139), part);
    commandCentreInfo second(rootOf(80.0f), comOf(139), part);
    // Compares addresses, not contents: the part and the two records must each have a separate
    // table, or a change to one building type would alter another.
    EXPECT_NE(first.upgradeTable, part.upgradeTable);
    EXPECT_NE(first.upgradeTable, second.upgradeTable);
    for (int t = 2; t <= 7; ++t)
        EXPECT_EQ(first.getUpgradeAvailability(t), 0) << t;
    // Writing to the first table must leave the second at zero, which confirms the separation by
    // behaviour as well as by address.
    first.setUpgrade(3, 2);
    EXPECT_EQ(second.getUpgradeAvailability(3), 0);
    // The refinery stores 2000 whatever its building part says.
    refineryInfo refinery(rootOf(80.0f), comOf(118), part, refineryInfo(50));
    EXPECT_EQ(refinery.getMaxStorage(), 2000u);
    // Even a partial refinery record, built from the percentage alone, already answers 2000.
    EXPECT_EQ(refineryInfo(7).getMaxStorage(), 2000u);
}

// Entry t holds the command centre level that upgrade t needs, with zero meaning there is none.
// getUpgradeAvailable(c) returns the lowest t whose entry is non-zero and at most c, or 0 when no
// entry qualifies.
TEST(objectInfoUpgrades, TheTableNamesTheLowestUpgradeACommandCentreAllows) {
    radarInfo record(rootOf(80.0f), comOf(111),
                     buildingInfo(1, objectInfo::BUILDING_CLASS_RADAR, 0, false, false, false));
    for (int c = 0; c <= 9; ++c)
        EXPECT_EQ(record.getUpgradeAvailable(c), 0) << "all zero, c " << c;
    // Upgrade 3 now needs command centre level 2, so level 1 gets 0 and level 2 gets 3.
    record.setUpgrade(3, 2);
    EXPECT_EQ(record.getUpgradeAvailable(1), 0);
    EXPECT_EQ(record.getUpgradeAvailable(2), 3);

    // The table {0, 3, 5, 0, 0, 0}.
    record.setUpgrade(3, 3);
    // Upgrade 4 needs level 5. At level 5 both upgrades are allowed and the answer is still 3, the
    // lower of the two.
    record.setUpgrade(4, 5);
    const struct { int commCentre, expected; } cases[] = {{2, 0}, {3, 3}, {4, 3}, {5, 3}, {9, 3}};
    for (const auto& k : cases)
        EXPECT_EQ(record.getUpgradeAvailable(k.commCentre), k.expected) << k.commCentre;

    // Tech levels outside 2..7 are neither stored nor read; the six entries stay as they were.
    for (int t : {-1, 0, 1, 8, 200})
        record.setUpgrade(t, 6);
    // Index 0 stands for tech level 2, hence the t - 2 below. The table must look just as it did
    // before the out-of-range writes.
    const int expected[] = {0, 3, 5, 0, 0, 0};
    for (int t = 2; t <= 7; ++t)
        EXPECT_EQ(record.getUpgradeAvailability(t), expected[t - 2]) << t;
    for (int t : {1, 8})
        EXPECT_EQ(record.getUpgradeAvailability(t), 0) << t;
    // Tech level 7 is the last valid one, and a negative entry must come back with its sign.
    record.setUpgrade(7, -3);
    EXPECT_EQ(record.getUpgradeAvailability(7), -3) << "a signed byte";
}

// Texts 80 to 103 map to the number plus 68, so 80 gives 148 and 103 gives 171. After that the
// offset varies: 105 and 106 cross over to 173 and 172, 113 and 114 to 181 and 180, and 145 and
// 146 share 212. Texts 104, 148 and those below 80 have no short form and return themselves.
TEST(objectInfoTexts, TheShortNameFollowsTheLongOneAtEachBoundaryOfItsRanges) {
    const struct {
        JXSTRING_TYPE text, shortText;
    } cases[] = {{0, 0},     {79, 79},   {80, 148},  {103, 171}, {104, 104}, {105, 173},
                 {106, 172}, {107, 174}, {112, 179}, {113, 181}, {114, 180}, {115, 182},
                 {145, 212}, {146, 212}, {147, 214}, {148, 148}, {353, 353}};
    for (const auto& k : cases)
        EXPECT_EQ(objectInfo::getShortText(k.text), k.shortText) << k.text;
}

class objectInfoNames : public oxtest::TempDirTest {
  protected:
    // The base class goes first, since the text file is written into the temporary directory it
    // prepares.
    void SetUp() override {
        TempDirTest::SetUp();
        // Texts "t0" .. "t219", numbered as the file orders them.
        std::string file;
        // 220 texts cover the highest short name the rule can give here, and each text spells its
        // own number, so a wrong look-up shows which entry it hit.
        for (int i = 0; i < 220; ++i)
            file += "//+ \"t" + std::to_string(i) + "\"\n";
        oxtest::writeBytes("texts.h", file);
        ASSERT_TRUE(reloadTextStrings("texts.h"));
    }
};

TEST_F(objectInfoNames, NamesComeFromTheTextStrings) {
    auto c = std::make_unique<Catalogue>();
    EXPECT_STREQ(c->robot.getTextName(), "t80");
    // Text 80 plus 68 is 148, so the short name comes from a different string than the long one.
    EXPECT_STREQ(c->robot.getTextNameShort(), "t148");
    // Text 104 has no short form, so both accessors must return the same string.
    comInfo part = comOf(104);
    timebombInfo noShortForm(rootOf(1.0f), part);
    EXPECT_STREQ(noShortForm.getTextNameShort(), noShortForm.getTextName());
    EXPECT_STREQ(c->samsite.getTextName(), "t0");
    // The fallback name is text 61, for every text accessor of a family without texts.
    EXPECT_STREQ(c->shot.getTextName(), "t61");
    EXPECT_STREQ(c->effect.getTextNameShort(), "t61");
    EXPECT_STREQ(c->pickup.getUserName(), "t61");
    // The free look-up by type.
    delete objectInfoTable[1];
    objectInfoTable[1] =
        new laserInfo(rootOf(60.0f), comOf(80),
                      robotInfo(1.5f, 2, objectInfo::UNIT_CLASS_GROUND_ROBOT, false, false));
    EXPECT_STREQ(getObjectShortName(1), "t148");
    // Type 163 has an empty slot and 500 lies beyond the table; both must give the fallback text.
    EXPECT_STREQ(getObjectShortName(163), "t61") << "no record";
    EXPECT_STREQ(getObjectShortName(500), "t61") << "no such type";
}

TEST(objectInfoNamesShipped, TheFallbackNameIsAText) {
    // Loads the real text file in place of any numbered test texts, because the point is that
    // entry 61 exists there and is not empty.
    ASSERT_TRUE(reloadTextStrings((std::string(JX_STAGE_DIR) + "/Symbols/jxstrings.h").c_str()));
    EXPECT_STRNE(getString(61), "");
    // A default-built root must give that same text as its name.
    objectInfo root;
    EXPECT_STREQ(root.getTextName(), getString(61));
}

} // namespace
