// The built-in object type records of types 1..162, assembled level by level from partial
// records as the record classes require, with the constant data they point at: the effect
// placement and effect lists, the default build lists and the response sound records.
#include "catalogue/builtin.h"

#include "catalogue/objinfo.h"
#include "catalogue/objleaves.h"

#include <iterator>
#include <new>

#include "oxlockstep.h"

namespace {

// The effect types the lists place.
constexpr OBJ_TYPE kSmoke16 = 79;
// Each effect type placed by the lists must have its row in effectRows, where its record is made.
// Type 80 shares the leaf genericEffectInfo with type 79, so the two differ by number only.
constexpr OBJ_TYPE kSmoke32 = 80;
constexpr OBJ_TYPE kFlame1 = 81;
constexpr OBJ_TYPE kFlame2 = 82;
constexpr OBJ_TYPE kExpa241 = 86;
constexpr OBJ_TYPE kExpa482 = 88;

// Effect keys: what the placed effects mark.
constexpr int32_t kBuildingKey = 1;
// In the lists below this key goes with the blast placements only, and kDamageKey with smoke or
// flames.
constexpr int32_t kDeathKey = 2;
constexpr int32_t kDamageKey = 3;

// Placement lists (offsets already scaled by 1/64), each ending with its terminator.
const effectPlacement smokeAtChimney[] = {{kSmoke16, objpos(0.46875f, 0, 0.15625f), 0}, {}};
// The offsets are whole 64ths: 10 / 64 = 0.15625 and 4 / 64 = 0.0625. A new offset has to be
// divided by 64 before it is written here.
const effectPlacement smokeAtRoof[] = {{kSmoke32, objpos(0.15625f, 0, 0.0625f), 0}, {}};
// The same placement stands three times, at 40 / 64 and 30 / 64, so the list holds three separate
// blasts for one spot. The empty braces must stay last, since the list carries no count.
const effectPlacement blastsAtCorner[] = {{kExpa482, objpos(0.625f, 0, 0.46875f), 0},
                                          {kExpa482, objpos(0.625f, 0, 0.46875f), 0},
                                          {kExpa482, objpos(0.625f, 0, 0.46875f), 0},
                                          {}};
// Like blastsAtCorner, but the third blast has x = 10 / 64 in place of 40 / 64, so it stands apart
// from the other two.
const effectPlacement radarBlasts[] = {{kExpa482, objpos(0.625f, 0, 0.46875f), 0},
                                       {kExpa482, objpos(0.625f, 0, 0.46875f), 0},
                                       {kExpa482, objpos(0.15625f, 0, 0.46875f), 0},
                                       {}};
const effectPlacement smallBlast[] = {{kExpa241, objpos(0.078125f, 0, 0.3125f), 0}, {}};
// The last value is 1 here and 0 in the other placement lists, so this entry can't be swapped for
// one of theirs by changing the type and offset alone.
const effectPlacement vehicleFlames[] = {{kFlame2, objpos(0.078125f, 0, 0), 1}, {}};
const effectPlacement gunFlames[] = {{kFlame1, objpos(0.0625f, 0, -0.0625f), 0}, {}};
const effectPlacement robotSmoke[] = {{kSmoke16, objpos(-0.25f, 0, -0.25f), 0}, {}};

// Effect lists, each ending with its terminator.
const effectListEntry effectsA[] = {{smokeAtChimney, kBuildingKey},
                                    {smokeAtRoof, kDamageKey},
                                    {blastsAtCorner, kDeathKey},
                                    {nullptr, 0}};
// Shared by all the vehicle rows, types 10 to 31, helicopters and ships included. A change here
// reaches every one of them.
const effectListEntry effectsB[] = {
    {smallBlast, kDeathKey}, {vehicleFlames, kDamageKey}, {nullptr, 0}};
// Used by type 9 alone. The other robot rows give a null list instead.
const effectListEntry effectsC[] = {{robotSmoke, kBuildingKey}, {nullptr, 0}};
const effectListEntry effectsD[] = {
    {radarBlasts, kDeathKey}, {smokeAtRoof, kDamageKey}, {nullptr, 0}};
// The entries equal those of effectsA, but the list is an array of its own for type 35, so one can
// be changed without touching the other.
const effectListEntry effectsE[] = {{smokeAtChimney, kBuildingKey},
                                    {smokeAtRoof, kDamageKey},
                                    {blastsAtCorner, kDeathKey},
                                    {nullptr, 0}};
// A list with nothing but its terminator, for the wall (type 41). It is a valid pointer to an
// empty list, unlike the null that types 1 to 8 carry.
const effectListEntry effectsF[] = {{nullptr, 0}};
// Shared by types 52 and 55. Types 54 and 56 have equal lists of their own, effectsI and effectsJ,
// so a change meant for all four guns has to be made in three places.
const effectListEntry effectsG[] = {{smallBlast, kDeathKey}, {gunFlames, kDamageKey}, {nullptr, 0}};
const effectListEntry effectsH[] = {
    {smallBlast, kDeathKey}, {smokeAtRoof, kDamageKey}, {nullptr, 0}};
const effectListEntry effectsI[] = {{smallBlast, kDeathKey}, {gunFlames, kDamageKey}, {nullptr, 0}};
const effectListEntry effectsJ[] = {{smallBlast, kDeathKey}, {gunFlames, kDamageKey}, {nullptr, 0}};
// The flag's list (type 138). It has no entry under kDeathKey, unlike the lists of the guns.
const effectListEntry effectsK[] = {{gunFlames, kDamageKey}, {nullptr, 0}};

// The default build lists until tuning gives the real ones.
const OBJ_TYPE sharedBuildList[] = {10, 0};
// Type 0 ends the list, which works because the records are numbered from 1. Only the robot
// factory, type 35, points here.
const OBJ_TYPE robotFactoryBuildList[] = {1, 0};

// What every command-object record starts with.
constexpr uint8_t kTechLevel = 1;
// Given to every unit and to the flag. The building rows write their limit themselves, as -1 or 4,
// and the time bomb has 10.
constexpr signed char kNoLimit = -1;

// --- Robots and vehicles ---

using unitMaker = objectInfo* (*)(const objectInfo&, const comInfo&, float speed,
                                  AGGRESSION_STATE aggression, objectInfo::unitClassType cls);

// Each leaf class gives its own function with the signature of unitMaker, so a table row can name
// the class it needs and installUnits can call them all alike.
template <class Leaf>
objectInfo* robot(const objectInfo& root, const comInfo& com, float speed,
                  AGGRESSION_STATE aggression, objectInfo::unitClassType cls) {
    // The robot's own values travel in a temporary robotInfo that the leaf's constructor takes as
    // its last part. The two flags are false for every robot, so they are no columns of the row.
    // With nothrow, a failed allocation gives null, which place then stores as the type's entry.
    return new (std::nothrow) Leaf(root, com, robotInfo(speed, aggression, cls, false, false));
}

// Serves tanks, helicopters and ships alike; what sets them apart is in the row: the terrain bits,
// the speed and the unit class. The part differs from the robot's by one more flag.
template <class Leaf>
objectInfo* vehicle(const objectInfo& root, const comInfo& com, float speed,
                    AGGRESSION_STATE aggression, objectInfo::unitClassType cls) {
    return new (std::nothrow)
        Leaf(root, com, vehicleInfo(speed, aggression, cls, false, false, false));
}

// The rows are filled by position, so the fields' order is part of the table's format. A field
// added or moved in the middle shifts the meaning of every number after it, and many of the types
// are close enough for the compiler to accept the result.
struct unitRow {
    // Both the slot in objectInfoTable and, through commandSoundsOf, the key to the row's sounds.
    OBJ_TYPE type;
    unitMaker make;
    float health;
    // The footprint only: installUnits passes 0 for the size in Y.
    float sizeX, sizeZ;
    // Becomes the root's bits. It has the type of shotRow::canShoot and the same range of values:
    // the tanks' 17 is 0x11, the canShoot of their own bullets.
    UNIT_TYPE targetBits;
    float cost;
    JXSTRING_TYPE text;
    // The type of a record in shotRows, or 0 for no weapon. Type 1 has 92 here, whose row there is
    // the robot laser.
    OBJ_TYPE weapon;
    BM_ID icon;
    // The two masks go together: 1 and 2 for most ground units, 2 and 1 for the ships, 3 and 0 for
    // type 15, and all bits set against 0 for the helicopters.
    TERRAIN_TYPE_BIT canGoOn, cannotGoOn;
    // Null for types 1 to 8. The array must outlive the records, which is why the lists are
    // globals and not locals of the installer.
    const effectListEntry* effects;
    // Null for all units but type 9, the only one here with a build list.
    const OBJ_TYPE* builds;
    float speed;
    AGGRESSION_STATE aggression;
    // Kept as a plain int so that the rows can hold bare numbers; installUnits casts it to
    // unitClassType, and the compiler checks nothing about its range.
    int unitClass;
};

// --- Buildings ---

constexpr float kBuildingHealth = 80;
// Among the shot rows only type 97, with canShoot 0xFFFF, has this bit; 0x11, 0x13, 0x19 and 0x1B
// all lack it.
constexpr UNIT_TYPE kBuildingBits = 128;
constexpr float kBuildingCost = 1000;

// Declared ahead because the two types need each other: the maker takes a row by reference, and
// the row holds a pointer to its maker.
struct buildingRow;
using buildingMaker = objectInfo* (*)(const objectInfo&, const comInfo&, const buildingInfo&,
                                      const buildingRow&);

// Health, bits and cost are no columns here, since all buildings share the constants above. As in
// unitRow, the values are matched to the fields by position.
struct buildingRow {
    OBJ_TYPE type;
    buildingMaker make;
    float sizeX, sizeZ;
    JXSTRING_TYPE text;
    // Set only in rows made by ownAggression, though not in all of them: type 49 has that maker
    // and no weapon.
    OBJ_TYPE weapon;
    BM_ID icon;
    TERRAIN_TYPE_BIT canGoOn, cannotGoOn;
    const effectListEntry* effects;
    const OBJ_TYPE* builds;
    // Types 59 to 70 have 4 and the earlier ones -1, the value of kNoLimit.
    signed char maxAvailable;
    // Follows the footprint in the present rows: 2 for the buildings of 128 by 128, 1 for those of
    // 96 or 64.
    uint32_t rowsClear;
    int buildingClass;
    // The leaf's own values: aggression bits, the refinery's credit increase, the mine's rate
    // and amount.
    uint32_t leafValue, secondLeafValue;
};

// The maker for leaves without values of their own. The row goes unused, but the parameter has to
// stay so that the function fits buildingMaker.
template <class Leaf>
objectInfo* building(const objectInfo& root, const comInfo& com, const buildingInfo& part,
                     const buildingRow&) {
    return new (std::nothrow) Leaf(root, com, part);
}

template <class Leaf>
objectInfo* ownAggression(const objectInfo& root, const comInfo& com, const buildingInfo& part,
                          const buildingRow& row) {
    // The row's leafValue is unsigned and serves several makers, so it is turned into an
    // aggression state only here. Type 52 passes 2, type 38 passes 0.
    const ownAggressionBuildingInfo own(static_cast<AGGRESSION_STATE>(row.leafValue));
    return new (std::nothrow) Leaf(root, com, part, own);
}

objectInfo* refinery(const objectInfo& root, const comInfo& com, const buildingInfo& part,
                     const buildingRow& row) {
    // The class plays two parts: this object carries only the credit increase (100 for type 48),
    // and the constructor below joins it with the root, command and building parts into the full
    // record.
    const refineryInfo own(row.leafValue);
    return new (std::nothrow) refineryInfo(root, com, part, own);
}

objectInfo* mine1(const objectInfo& root, const comInfo& com, const buildingInfo& part,
                  const buildingRow& row) {
    // The only maker that reads both leaf values, in the order rate, amount: type 57 gives 100 and
    // 20.
    const mine1Info own(row.leafValue, row.secondLeafValue);
    return new (std::nothrow) mine1Info(root, com, part, own);
}

// --- Projectiles ---

using shotMaker = objectInfo* (*)(const objectInfo&, const shotInfo&);

// Shots have no command part, so the leaf is built from the root and the shot part alone.
template <class Leaf> objectInfo* shot(const objectInfo& root, const shotInfo& part) {
    return new (std::nothrow) Leaf(root, part);
}

// The sam site's bullet is also bought and named.
objectInfo* samsiteBullet(const objectInfo& root, const shotInfo& part) {
    // Both constructors belong to the leaf: the inner one makes a partial record with just the
    // added values, the outer one the record that is kept. The inner object is a temporary and is
    // gone once the record is built.
    return new (std::nothrow) samsiteBulletInfo(root, part, samsiteBulletInfo(500, 0, 0));
}

// Holds what differs from shot to shot. Health 1, no target bits and noSounds are the same for all
// and are set in installShots.
struct shotRow {
    OBJ_TYPE type;
    shotMaker make;
    float sizeX, sizeZ;
    // A mask, so one shot can cover several kinds of target: 0x19 is 16 + 8 + 1. Type 107 has 0,
    // no bit at all.
    UNIT_TYPE canShoot;
    TERRAIN_TYPE_BIT terrainCanShoot;
    float speed;
    int32_t kind;
};

// Types 1 to 31 without a gap. The row's own number decides the slot, not its position, so a row
// can be moved without harm, but a missing type would leave its slot unfilled by this table.
const unitRow unitRows[] = {
    {1, robot<laserInfo>, 60, 28, 29, 17, 100, 80, 92, 0x8024, 1, 2, nullptr, nullptr, 1.5f, 2,
     4}, // "Laser"
    {2, robot<psychoInfo>, 60, 28, 29, 17, 100, 81, 93, 0x8025, 1, 2, nullptr, nullptr, 1.5f, 2,
     4}, // "Psycho"
    {3, robot<pyroInfo>, 60, 28, 29, 17, 100, 82, 94, 0x8026, 1, 2, nullptr, nullptr, 1.5f, 2,
     4}, // "Pyro"
    {4, robot<toughInfo>, 60, 28, 29, 17, 100, 83, 95, 0x8029, 1, 2, nullptr, nullptr, 1.5f, 2,
     4}, // "Tough"
    {5, robot<sniperInfo>, 60, 28, 29, 17, 100, 84, 96, 0x8027, 1, 2, nullptr, nullptr, 1.5f, 2,
     4}, // "Sniper"
    {6, robot<exexpertInfo>, 60, 28, 29, 17, 100, 85, 97, 0x8023, 1, 2, nullptr, nullptr, 1.5f, 3,
     4}, // "Exexpert"
    {7, robot<spyInfo>, 60, 28, 29, 17, 100, 86, 98, 0x8028, 1, 2, nullptr, nullptr, 1.5f, 2,
     4}, // "Spy"
    {8, robot<engineerInfo>, 60, 28, 29, 17, 100, 87, 99, 0x8022, 1, 2, nullptr, nullptr, 1.5f, 2,
     4}, // "Engineer"
    {9, robot<constRobInfo>, 6, 25, 30, 17, 100, 88, 0, 0x8021, 1, 2, effectsC, sharedBuildList,
     1.5f, 0, 6}, // "Construction Robot"
    {10, vehicle<htankInfo>, 14, 48, 33, 17, 300, 99, 101, 0x801B, 1, 2, effectsB, nullptr, 1.0f, 2,
     3}, // "Heavy Tank"
    {11, vehicle<ltankInfo>, 14, 45, 33, 17, 300, 100, 102, 0x801D, 1, 2, effectsB, nullptr, 1.5f,
     2, 3}, // "Light Tank"
    {12, vehicle<mediumtankInfo>, 14, 45, 33, 17, 300, 101, 103, 0x801E, 1, 2, effectsB, nullptr,
     1.5f, 2, 3}, // "Meduim Tank"
    {13, vehicle<mortartankInfo>, 14, 45, 33, 17, 300, 102, 104, 0x8020, 1, 2, effectsB, nullptr,
     1.5f, 2, 3}, // "Mortar Tank"
    {14, vehicle<mobmissInfo>, 14, 43, 28, 17, 300, 107, 111, 0x801F, 1, 2, effectsB, nullptr, 1.0f,
     2, 3}, // "Mobile Missile"
    {15, vehicle<apcInfo>, 14, 43, 28, 17, 300, 109, 0, 0x8019, 3, 0, effectsB, nullptr, 1.0f, 0,
     3}, // "APC"
    {16, vehicle<scoutvehicleInfo>, 14, 48, 33, 17, 300, 89, 113, 0x801C, 1, 2, effectsB, nullptr,
     1.0f, 2, 3}, // "Hummer"
    {17, vehicle<mradarInfo>, 14, 48, 33, 17, 300, 90, 0, 0x802F, 1, 2, effectsB, nullptr, 1.0f, 2,
     3}, // "Mradar"
    {18, vehicle<shockvInfo>, 14, 48, 33, 17, 300, 91, 115, 0x8030, 1, 2, effectsB, nullptr, 1.0f,
     2, 3}, // "Shockv"
    {19, vehicle<disrupterInfo>, 14, 48, 33, 17, 300, 92, 116, 0x801A, 1, 2, effectsB, nullptr,
     1.0f, 2, 3}, // "Disrupter"
    {20, vehicle<scoutheliInfo>, 14, 46, 35, 8, 300, 96, 121, 0x8002, 0xFFFFFFFF, 0, effectsB,
     nullptr, 3.0f, 3, 1}, // "Scout"
    {21, vehicle<attaheliInfo>, 14, 46, 35, 8, 300, 103, 105, 0x8000, 0xFFFFFFFF, 0, effectsB,
     nullptr, 3.0f, 3, 1}, // "Attack Copter"
    {22, vehicle<tranheliInfo>, 14, 48, 39, 8, 300, 105, 0, 0x8005, 0xFFFFFFFF, 0, effectsB,
     nullptr, 2.0f, 0, 1}, // "Bomber Copter"
    {23, vehicle<bugInfo>, 14, 48, 39, 8, 300, 104, 0, 0x8005, 0xFFFFFFFF, 0, effectsB, nullptr,
     2.0f, 0, 1}, // "Bug"
    {24, vehicle<waspInfo>, 14, 46, 35, 8, 300, 106, 108, 0x8006, 0xFFFFFFFF, 0, effectsB, nullptr,
     3.0f, 3, 1}, // "Wasp"
    {25, vehicle<stealthInfo>, 14, 46, 35, 8, 300, 97, 125, 0x8004, 0xFFFFFFFF, 0, effectsB,
     nullptr, 3.0f, 3, 1}, // "Stealth"
    {26, vehicle<fighterInfo>, 14, 46, 35, 8, 300, 98, 127, 0x8001, 0xFFFFFFFF, 0, effectsB,
     nullptr, 3.0f, 3, 1}, // "Fighter"
    {27, vehicle<gunboatInfo>, 14, 48, 43, 2, 300, 108, 110, 0x802D, 2, 1, effectsB, nullptr, 2.5f,
     2, 5}, // "Gunboat"
    {28, vehicle<cruiserInfo>, 14, 48, 43, 2, 300, 93, 117, 0x802B, 2, 1, effectsB, nullptr, 2.5f,
     2, 5}, // "Cruiser"
    {29, vehicle<destroyerInfo>, 14, 48, 43, 2, 300, 94, 119, 0x802C, 2, 1, effectsB, nullptr, 2.5f,
     2, 5}, // "Destroyer"
    {30, vehicle<battlecruiserInfo>, 14, 48, 43, 2, 300, 95, 120, 0x802A, 2, 1, effectsB, nullptr,
     2.5f, 2, 5}, // "Battlecruiser"
    {31, vehicle<missShipInfo>, 14, 48, 36, 6, 300, 110, 129, 0x802E, 2, 1, effectsB, nullptr, 1.0f,
     3, 5}, // "MissShip"
};
// Types 32 to 70 without a gap. The last two numbers of a row matter only to ownAggression,
// refinery and mine1; with the maker building they are ignored, so giving them a value there
// changes nothing.
const buildingRow buildingRows[] = {
    {32, building<radarInfo>, 96, 96, 111, 0, 0x8012, 1, 2, effectsD, nullptr, -1, 1, 15, 0,
     0}, // "Radar"
    {33, building<weaponfInfo>, 128, 128, 112, 0, 0x8018, 1, 2, effectsA, sharedBuildList, -1, 2, 5,
     0, 0}, // "Weapons Factory"
    {34, building<airhangerInfo>, 128, 128, 113, 0, 0x800D, 1, 2, effectsA, nullptr, -1, 2, 2, 0,
     0}, // "Air Hanger"
    {35, building<robotfInfo>, 128, 128, 114, 0, 0x8014, 1, 2, effectsE, robotFactoryBuildList, -1,
     2, 4, 0, 0}, // "Robot Factory"
    {36, building<commandCentreInfo>, 128, 128, 139, 0, 0x800A, 1, 2, effectsA, sharedBuildList, -1,
     2, 1, 0, 0}, // "Command Centre"
    {37, building<techCentreInfo>, 128, 128, 140, 0, 0x8016, 1, 2, effectsA, sharedBuildList, -1, 2,
     3, 0, 0}, // "Tech Centre"
    {38, ownAggression<weatherCentreInfo>, 128, 128, 141, 133, 0x8017, 1, 2, effectsA,
     sharedBuildList, -1, 2, 3, 0, 0}, // "Weather Centre"
    {39, building<wallTowerInfo>, 64, 64, 142, 0, 0x8037, 1, 2, effectsA, nullptr, -1, 1, 9, 0,
     0}, // "Wall Tower"
    {40, building<defTowerInfo>, 64, 64, 143, 0, 0x8038, 1, 2, effectsA, nullptr, -1, 1, 9, 0,
     0}, // "Def Tower"
    {41, building<wallInfo>, 64, 64, 145, 0, 0x8035, 1, 2, effectsF, nullptr, -1, 1, 9, 0,
     0}, // "Wall"
    {42, building<wallGateInfo>, 64, 64, 145, 0, 0x8036, 1, 2, effectsA, nullptr, -1, 1, 9, 0,
     0}, // "Wall Gate"
    {43, building<bridgeInfo>, 64, 64, 147, 0, 0x8031, 1, 2, effectsA, nullptr, -1, 1, 9, 0,
     0}, // "Bridge"
    {44, building<teleporterInfo>, 64, 64, 115, 0, 0x803A, 1, 2, effectsA, nullptr, -1, 1, 0, 0,
     0}, // "teleporter"
    {45, building<repairbayInfo>, 64, 64, 0, 0, 0x8031, 1, 2, effectsA, nullptr, -1, 1, 13, 0,
     0}, // "repairbay"
    {46, building<bunkerInfo>, 64, 64, 116, 0, 0x8009, 1, 2, effectsA, nullptr, -1, 1, 0, 0,
     0}, // "bunker"
    {47, building<researchfInfo>, 64, 64, 117, 0, 0x8013, 1, 2, effectsA, nullptr, -1, 1, 0, 0,
     0}, // "researchf"
    {48, refinery, 64, 64, 118, 0, 0x8032, 1, 2, effectsA, nullptr, -1, 1, 16, 100,
     0}, // "refinery"
    {49, ownAggression<forcegeneratorInfo>, 64, 64, 119, 0, 0x8033, 1, 2, effectsA, nullptr, -1, 1,
     0, 0, 0}, // "forcegenerator"
    {50, building<converter2Info>, 64, 64, 0, 0, 0x8034, 1, 2, effectsA, nullptr, -1, 1, 0, 0,
     0}, // "Converter2"
    {51, building<shipyardInfo>, 128, 128, 120, 0, 0x8015, 2, 1, effectsA, nullptr, -1, 2, 6, 0,
     0}, // "Shipyard"
    {52, ownAggression<antitankgunInfo>, 64, 64, 121, 130, 0x800B, 1, 2, effectsG, nullptr, -1, 1,
     9, 2, 0}, // "Anti Tank Gun"
    {53, ownAggression<heavygunInfo>, 64, 64, 123, 131, 0x800C, 1, 2, effectsH, nullptr, -1, 1, 9,
     2, 0}, // "Heavy Gun"
    {54, ownAggression<antiairgunInfo>, 64, 64, 124, 135, 0x8008, 1, 2, effectsI, nullptr, -1, 1, 7,
     2, 0}, // "Anti Air Gun"
    {55, ownAggression<gunTowerInfo>, 64, 64, 144, 136, 0x8039, 1, 2, effectsG, nullptr, -1, 1, 9,
     2, 0}, // "Gun Tower"
    {56, ownAggression<antimissilegunInfo>, 64, 64, 122, 137, 0x8007, 1, 2, effectsJ, nullptr, -1,
     1, 9, 2, 0}, // "Anti Missile Gun"
    {57, mine1, 96, 96, 125, 0, 0x800F, 1, 2, effectsA, nullptr, -1, 1, 0, 100, 20}, // "Mine1"
    {58, building<mine2Info>, 96, 96, 126, 0, 0x8010, 1, 2, effectsA, nullptr, -1, 1, 0, 0,
     0}, // "Mine2"
    {59, building<store1Info>, 64, 64, 127, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 18, 0,
     0}, // "Store1"
    {60, building<crashHeliInfo>, 64, 64, 128, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Atta Heli Debris"
    {61, building<trDebrisInfo>, 64, 64, 129, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Tran Heli Debris"
    {62, building<prisonInfo>, 64, 64, 130, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Prision"
    {63, building<powCampInfo>, 64, 64, 131, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "POW Camp"
    {64, building<commTowerInfo>, 64, 64, 132, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Comms Tower"
    {65, building<intelligInfo>, 64, 64, 133, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Intelligence"
    {66, building<interrogInfo>, 64, 64, 134, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Interrogation"
    {67, building<vaultInfo>, 64, 64, 135, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Vault"
    {68, building<manFInfo>, 64, 64, 136, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Manufacture Facility"
    {69, building<viperHqInfo>, 64, 64, 137, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Viper HQ"
    {70, building<senateInfo>, 64, 64, 138, 0, 0x8011, 1, 2, effectsA, nullptr, 4, 1, 0, 0,
     0}, // "Senate"
};
// Types 92 to 137 without a gap. The weapon numbers of unitRows and buildingRows refer to these
// types, so a renumbered shot needs the same change in the rows that fire it.
const shotRow shotRows[] = {
    {92, shot<laserBulletInfo>, 22, 15, 0x19, 1, 12, 5},          // "Robot laser"
    {93, shot<psychoBulletInfo>, 22, 15, 0x19, 1, 12, 5},         // "Psycho bullet"
    {94, shot<pyroBulletInfo>, 22, 15, 0x19, 1, 12, 5},           // "Pyro bullet"
    {95, shot<toughBulletInfo>, 22, 15, 0x19, 1, 12, 5},          // "Tough bullet"
    {96, shot<sniperBulletInfo>, 22, 15, 0x19, 1, 12, 5},         // "Sniper bullet"
    {97, shot<exexpertBulletInfo>, 22, 15, 0xFFFF, 1, 0, 22},     // "Exexpert bullet"
    {98, shot<spyBulletInfo>, 22, 15, 0x19, 1, 12, 5},            // "Spy bullet"
    {99, shot<engineerBulletInfo>, 22, 15, 0x19, 1, 12, 5},       // "Engineer bullet"
    {100, shot<constrobBulletInfo>, 22, 15, 0x19, 1, 12, 5},      // "Const rob bullet"
    {101, shot<htankBulletInfo>, 12, 11, 0x11, 1, 3, 1},          // "Htank bullet"
    {102, shot<ltankBulletInfo>, 12, 11, 0x11, 1, 3, 1},          // "Ltank bullet"
    {103, shot<medtankBulletInfo>, 12, 11, 0x11, 1, 3, 1},        // "Medium Tank bullet"
    {104, shot<mortankBulletInfo>, 12, 11, 0x11, 1, 3, 1},        // "Mortar Tank bullet"
    {105, shot<attaheliBulletInfo>, 10, 10, 0x1B, 3, 6, 3},       // "Attaheli bullet"
    {106, shot<attaheliBullet2Info>, 22, 15, 0x1B, 3, 12, 5},     // "Attaheli bullet 2"
    {107, shot<tranheliBulletInfo>, 12, 12, 0x0, 3, 6, 2},        // "Tranheli bomb"
    {108, shot<waspBulletInfo>, 10, 10, 0x1B, 3, 6, 3},           // "Wasp bullet"
    {109, shot<waspBullet2Info>, 22, 15, 0x1B, 3, 12, 5},         // "Wasp bullet 2"
    {110, shot<gunboatBulletInfo>, 10, 10, 0x13, 2, 4, 1},        // "Gunboat bullet"
    {111, shot<mobmissBulletInfo>, 4, 4, 0x8, 0, 2, 3},           // "Mobmiss bullet"
    {112, shot<apcBulletInfo>, 12, 11, 0x11, 1, 3, 1},            // "Apc bullet"
    {113, shot<scoutvehicleBulletInfo>, 12, 11, 0x11, 1, 3, 1},   // "Hummer bullet"
    {114, shot<mradarBulletInfo>, 12, 11, 0x11, 1, 3, 1},         // "Mradar bullet"
    {115, shot<shockvBulletInfo>, 12, 11, 0x11, 1, 3, 1},         // "Shockv bullet"
    {116, shot<disrupterBulletInfo>, 12, 11, 0x11, 1, 3, 1},      // "Disrupter bullet"
    {117, shot<cruiserBulletInfo>, 10, 10, 0x13, 2, 4, 1},        // "Cruiser bullet"
    {118, shot<cruiserBullet2Info>, 10, 10, 0x13, 2, 4, 1},       // "Cruiser bullet 2"
    {119, shot<destroyerBulletInfo>, 10, 10, 0x13, 2, 4, 1},      // "Destroyer bullet"
    {120, shot<battlecruiserBulletInfo>, 10, 10, 0x13, 2, 4, 1},  // "Battlecruiser bullet"
    {121, shot<scoutheliBulletInfo>, 10, 10, 0x1B, 3, 6, 3},      // "Scout bullet"
    {122, shot<scoutheliBullet2Info>, 22, 15, 0x1B, 3, 12, 5},    // "Scout bullet 2"
    {123, shot<awacsBulletInfo>, 10, 10, 0x1B, 3, 6, 3},          // "Awacs bullet"
    {124, shot<awacsBullet2Info>, 22, 15, 0x1B, 3, 12, 5},        // "Awacs bullet 2"
    {125, shot<stealthBulletInfo>, 10, 10, 0x1B, 3, 6, 3},        // "Stealth bullet"
    {126, shot<stealthBullet2Info>, 22, 15, 0x1B, 3, 12, 5},      // "Stealth bullet 2"
    {127, shot<fighterBulletInfo>, 10, 10, 0x1B, 3, 6, 3},        // "Fighter bullet"
    {128, shot<fighterBullet2Info>, 22, 15, 0x1B, 3, 12, 5},      // "Fighter bullet 2"
    {129, shot<missShipBulletInfo>, 40, 33, 0x2, 2, 2, 6},        // "missShip bullet"
    {130, shot<antitankgunBulletInfo>, 12, 11, 0x11, 1, 3, 1},    // "Anti Tankgun bullet"
    {131, shot<heavygunBulletInfo>, 12, 11, 0x11, 1, 3, 1},       // "Heavygun bullet"
    {132, samsiteBullet, 64, 64, 0x11, 1, 3, 4},                  // "Samsite bullet"
    {133, shot<weatherStationBulletInfo>, 4, 4, 0x8, 0, 3, 7},    // "WeatherCentre bullet"
    {134, shot<forcegenBulletInfo>, 4, 4, 0x8, 0, 3, 7},          // "Forcegen bullet"
    {135, shot<antiairgunBulletInfo>, 4, 4, 0x8, 0, 3, 7},        // "Antiair bullet"
    {136, shot<guntowerBulletInfo>, 12, 11, 0x11, 1, 3, 1},       // "Guntower bullet"
    {137, shot<antimissilegunBulletInfo>, 12, 11, 0x11, 1, 3, 1}, // "Antimissilegun bullet"
};
// Found by position, unlike the other tables: the number after each row is only a note. A row
// added or dropped in the middle shifts the sounds of all later types. There are 69 rows for 70
// types, and commandSoundsOf makes up the difference.
const responseSounds commandSounds[] = {
    {{0, 0x8042, 0x800B, 0, 109, 0, 0x8015}, 8},     // 1
    {{0, 0x8042, 0x800A, 0, 0, 0, 0x8014}, 2},       // 2
    {{0, 0x8042, 0x8009, 0, 0, 0, 0x8015}, 6},       // 3
    {{0, 0x8042, 0x8008, 0, 339, 0, 0x8013}, 10},    // 4
    {{0, 0x8042, 0x8007, 0, 108, 0, 0x8014}, 3},     // 5
    {{0, 0x8042, 0x8001, 0, 0x8041, 0, 0x8015}, 11}, // 6
    {{0, 0x8042, 0x8004, 0, 116, 0, 0x8014}, 4},     // 7
    {{0, 0x8042, 0x8005, 0, 109, 0, 0x8015}, 7},     // 8
    {{0, 0x8042, 0x8006, 0, 0, 0, 0x8016}, 12},      // 9
    {{0, 0x8087, 0x800E, 0, 90, 82, 0x8013}, 9},     // 10
    {{0, 0x8085, 0x800C, 0, 0, 81, 0x8014}, 1},      // 11
    {{0, 0x8086, 0x800D, 0, 89, 13, 0x8015}, 5},     // 12
    {{0, 0x8086, 0x800D, 0, 100, 69, 0x8015}, 5},    // 13
    {{0, 0x8087, 0x800E, 0, 147, 83, 0x8013}, 9},    // 14
    {{0, 0x8086, 0x800F, 0, 0, 13, 0x8015}, 5},      // 15
    {{0, 0x8085, 0x800C, 0, 0, 299, 0x8014}, 1},     // 16
    {{0, 0x8085, 0x800C, 0, 0, 208, 0x8014}, 1},     // 17
    {{0, 0x8087, 0x800E, 0, 320, 84, 0x8013}, 9},    // 18
    {{0, 0x8087, 0x800E, 0, 101, 85, 0x8013}, 9},    // 19
    {{0, 117, 0x800D, 0, 0, 1, 0x8015}, 5},          // 20
    {{0, 0x8086, 0x800D, 0, 104, 2, 0x8015}, 5},     // 21
    {{0, 118, 0x800F, 0, 0, 3, 0x8015}, 5},          // 22
    {{0, 0, 0, 0, 0, 0, 0}, 0x8085},                 // 23
    {{0, 0x8085, 0x800C, 0, 0, 4, 0x8014}, 1},       // 24
    {{0, 64, 0, 0, 41, 6, 0x8013}, 9},               // 25
    {{0, 64, 0, 0, 9, 6, 0x8015}, 5},                // 26
    {{0, 0x8085, 0x800C, 0, 0, 304, 0x8014}, 1},     // 27
    {{0, 0x8086, 42, 0, 0, 71, 0x8015}, 5},          // 28
    {{0, 0x8086, 305, 0, 102, 301, 0x8015}, 5},      // 29
    {{0, 0x8087, 43, 0, 103, 73, 0x8013}, 9},        // 30
    {{0, 0x8087, 0x800E, 0, 307, 72, 0x8013}, 9},    // 31
    {{0, 0x8083, 21, 0, 0, 0, 0}, 0},                // 32
    {{0, 0x8084, 19, 0, 0, 0, 0}, 0},                // 33
    {{0, 0x8084, 18, 0, 0, 0, 0}, 0},                // 34
    {{0, 0x8083, 19, 0, 0, 0, 0}, 0},                // 35
    {{0, 0x8084, 32, 0, 0, 0, 0}, 0},                // 36
    {{0, 0x8084, 32, 0, 0, 0, 0}, 0},                // 37
    {{0, 0x8083, 20, 0, 0, 0, 0}, 0},                // 38
    {{0, 0x8082, 39, 0, 0, 0, 0}, 0},                // 39
    {{0, 0x8082, 39, 0, 0, 0, 0}, 0},                // 40
    {{0, 0x8082, 39, 0, 0, 0, 0}, 0},                // 41
    {{0, 0x8082, 77, 0, 0, 0, 0}, 0},                // 42
    {{0, 0x8084, 0, 0, 0, 0, 0}, 0},                 // 43
    {{0, 0x8083, 34, 0, 0, 0, 0}, 0},                // 44
    {{0, 0x8083, 39, 0, 0, 0, 0}, 0},                // 45
    {{0, 0x8082, 39, 0, 0, 0, 0}, 0},                // 46
    {{0, 0x8084, 32, 0, 0, 0, 0}, 0},                // 47
    {{0, 0x8082, 0x8048, 0, 0, 0, 0}, 0},            // 48
    {{0, 0x8084, 231, 0, 0, 0, 0}, 0},               // 49
    {{0, 0, 0, 0, 0, 0, 0}, 0},                      // 50
    {{0, 0x8084, 19, 0, 0, 0, 0}, 0},                // 51
    {{0, 0x8082, 0x800D, 0, 110, 0, 0}, 5},          // 52
    {{0, 0x8082, 0x800E, 0, 98, 0, 0}, 9},           // 53
    {{0, 0x8082, 0x800C, 0, 111, 0, 0}, 1},          // 54
    {{0, 0x8084, 0x800E, 0, 110, 0, 0}, 9},          // 55
    {{0, 0x8082, 0x800D, 0, 148, 0, 0}, 5},          // 56
    {{0, 0, 0, 0, 0, 0, 0}, 0},                      // 57
    {{0, 0, 0, 0, 0, 0, 0}, 0},                      // 58
    {{0, 0x8082, 39, 0, 0, 0, 0}, 0},                // 59
    {{0, 0, 0, 0, 0, 0, 0}, 0},                      // 60
    {{0, 0x8082, 0, 0, 0, 0, 0}, 0},                 // 61
    {{0, 0x8084, 232, 0, 0, 0, 0}, 0},               // 62
    {{0, 0x8084, 31, 0, 0, 0, 0}, 0},                // 63
    {{0, 0x8083, 209, 0, 0, 0, 0}, 0},               // 64
    {{0, 0x8084, 142, 0, 0, 0, 0}, 0},               // 65
    {{0, 0x8084, 232, 0, 0, 0, 0}, 0},               // 66
    {{0, 0x8082, 38, 0, 0, 0, 0}, 0},                // 67
    {{0, 0x8084, 38, 0, 0, 0, 0}, 0},                // 69
    {{0, 0x8084, 32, 0, 0, 0, 0}, 0},                // 70
};

// The types without records of a class of their own: effects, markers, pickups and mission
// objects, which hold the root's values only.
using rootMaker = objectInfo* (*)(const objectInfo&);

// For leaves that add nothing to the root, so the root is the constructor's only argument.
template <class Leaf> objectInfo* plain(const objectInfo& root) {
    return new (std::nothrow) Leaf(root);
}

// The sounds of the types with the shared default record and of those with none.
const responseSounds defaultSounds = {{0, 0, 0, 0, 0, 0, 0x8014}, 1};
// Records without sounds point to this row of zeros and not to null, as do all the shots.
const responseSounds noSounds = {{0, 0, 0, 0, 0, 0, 0}, 0};

// One size serves for both X and Z, and the remaining root values are zero for each row.
struct plainRow {
    OBJ_TYPE type;
    rootMaker make;
    float size;
    const responseSounds* sounds;
};

constexpr float kPickupSize = 32;
constexpr float kMarkerSize = 16;

// Types 77 to 91, all of size 0. The sounds are picked row by row: types 79, 80 and 86 to 89 have
// noSounds, the rest defaultSounds.
const plainRow effectRows[] = {
    {77, plain<trailInfo>, 0, &defaultSounds},    {78, plain<disruptEffectInfo>, 0, &defaultSounds},
    {79, plain<genericEffectInfo>, 0, &noSounds}, {80, plain<genericEffectInfo>, 0, &noSounds},
    {81, plain<flame1Info>, 0, &defaultSounds},   {82, plain<flame2Info>, 0, &defaultSounds},
    {83, plain<htflareInfo>, 0, &defaultSounds},  {84, plain<ltflareInfo>, 0, &defaultSounds},
    {85, plain<expaInfo>, 0, &defaultSounds},     {86, plain<expa241Info>, 0, &noSounds},
    {87, plain<expa481Info>, 0, &noSounds},       {88, plain<expa482Info>, 0, &noSounds},
    {89, plain<expg481Info>, 0, &noSounds},       {90, plain<fire24Info>, 0, &defaultSounds},
    {91, plain<fire48Info>, 0, &defaultSounds},
};

// Apart from effectRows because their numbers lie after the shots and the flag, and
// installBuiltInCatalogue fills the table in ascending order.
const plainRow markerRows[] = {
    {139, plain<persCursInfo>, kMarkerSize, &defaultSounds},
    {140, plain<persBuildCursInfo>, kMarkerSize, &defaultSounds},
};

// Types 67 and 68 share one record.
const responseSounds* commandSoundsOf(OBJ_TYPE type) {
    // Up to 67 the index is the type less one; from 68 on it is the type less two, past the shared
    // row. So 67 and 68 both give 66, 69 gives 67 and 70 gives 68, the last row. The type must be
    // from 1 to 70, as nothing here checks it.
    return &commandSounds[type <= 67 ? type - 1 : type - 2];
}

// The table owns its records: the one handed over must come from new, and the caller must not
// delete it.
void place(OBJ_TYPE type, objectInfo* record) {
    // Deleting null does nothing, so an empty slot needs no test. On a repeated installation this
    // frees the earlier record, and pointers to it held elsewhere no longer hold.
    delete objectInfoTable[type];
    objectInfoTable[type] = record;
}

// Makes the part every record starts from. It is returned by value and lives only until the leaf
// has been built from it; the values that no built-in type sets are zero here.
objectInfo rootOf(float health, float sizeX, float sizeY, float sizeZ, UNIT_TYPE bits,
                  const responseSounds* sounds) {
    // The sounds go in as a pointer, so they have to be one of the constant tables of this file
    // and not a local.
    return objectInfo(health, sizeX, sizeY, sizeZ, 0, 0, 0, 0, 0, 0, bits, sounds);
}

comInfo comOf(float cost, const OBJ_TYPE* builds, TERRAIN_TYPE_BIT canGoOn,
              TERRAIN_TYPE_BIT cannotGoOn, const effectListEntry* effects, JXSTRING_TYPE text,
              OBJ_TYPE weapon, BM_ID icon, signed char maxAvailable) {
    // Four values are the same for all command objects and so are no parameters: 0.0f after the
    // weapon, the tech level, and the false and 0 that follow it.
    return comInfo(cost, builds, canGoOn, cannotGoOn, effects, text, weapon, 0.0f, icon, kTechLevel,
                   false, 0, maxAvailable);
}

void installUnits() {
    for (const unitRow& r : unitRows) {
        // root and com are locals of one pass through the loop: the maker builds the record from
        // them before they go.
        const objectInfo root =
            rootOf(r.health, r.sizeX, 0, r.sizeZ, r.targetBits, commandSoundsOf(r.type));
        const comInfo com = comOf(r.cost, r.builds, r.canGoOn, r.cannotGoOn, r.effects, r.text,
                                  r.weapon, r.icon, kNoLimit);
        // Type 10, for example, calls vehicle<htankInfo> with speed 1.0, aggression 2 and class 3,
        // and the result goes into slot 10.
        place(r.type, r.make(root, com, r.speed, r.aggression,
                             static_cast<objectInfo::unitClassType>(r.unitClass)));
    }
}

void installBuildings() {
    for (const buildingRow& r : buildingRows) {
        const objectInfo root =
            rootOf(kBuildingHealth, r.sizeX, 0, r.sizeZ, kBuildingBits, commandSoundsOf(r.type));
        const comInfo com = comOf(kBuildingCost, r.builds, r.canGoOn, r.cannotGoOn, r.effects,
                                  r.text, r.weapon, r.icon, r.maxAvailable);
        // Of the building part only the clear rows and the class vary; the 0 and the three flags
        // are the same for all buildings.
        const buildingInfo part(r.rowsClear,
                                static_cast<objectInfo::buildingClassType>(r.buildingClass), 0,
                                false, false, false);
        // The whole row goes along because some makers need its leaf values, which have no place
        // in the three common parts.
        place(r.type, r.make(root, com, part, r));
    }
}

void installPickups(OBJ_TYPE first, OBJ_TYPE last) {
    // last is included: 71 to 75 makes five records, and 141 to 162 makes 22. Equal bounds give
    // one record, and first above last gives none.
    for (OBJ_TYPE type = first; type <= last; ++type) {
        const objectInfo root = rootOf(0, kPickupSize, 0, kPickupSize, 0, &defaultSounds);
        // Each type gets an object of its own although the values are equal, because place deletes
        // slot by slot and a shared record would be deleted more than once.
        place(type, new (std::nothrow) powerupInfo(root));
    }
}

// end is one past the last row, as std::end gives it, in contrast to the inclusive last of
// installPickups.
void installPlain(const plainRow* rows, const plainRow* end) {
    for (const plainRow* r = rows; r != end; ++r)
        place(r->type, r->make(rootOf(0, r->size, 0, r->size, 0, r->sounds)));
}

void installTimebomb() {
    // The only built-in root with a size in Y that is not zero; the other calls of rootOf pass 0
    // there.
    const objectInfo root = rootOf(10, 1, 1, 1, 17, &defaultSounds);
    // Cost 0, no build list, no effects, text 153, no weapon and no icon, with at most 10
    // available. It is a command object without a table, since it is the only one of its kind.
    place(76,
          new (std::nothrow) timebombInfo(root, comOf(0, nullptr, 1, 2, nullptr, 153, 0, 0, 10)));
}

void installShots() {
    for (const shotRow& r : shotRows) {
        // Made anew for each row, so nothing carries over from the shot before. The four fields
        // set below come from the row; any others stay as shotValues starts them.
        shotValues values;
        values.canShoot = r.canShoot;
        values.terrainCanShoot = r.terrainCanShoot;
        values.movementSpeed = r.speed;
        values.shotKind = r.kind;
        // The conversion to shotInfo makes the part that the maker takes. For type 92 the call is
        // shot<laserBulletInfo> with a footprint of 22 by 15.
        place(r.type, r.make(rootOf(1, r.sizeX, 0, r.sizeZ, 0, &noSounds), shotInfo(values)));
    }
}

void installFlag() {
    const objectInfo root = rootOf(100, 24, 0, 64, 17, &defaultSounds);
    // All terrain bits are set and none are excluded, as for the helicopters. The cost of 1000 is
    // written out and does not follow kBuildingCost.
    const comInfo com = comOf(1000, nullptr, 0xFFFFFFFF, 0, effectsK, 353, 0, 0, kNoLimit);
    // The inner terrFlagInfo holds only the flag's own value, 100, and the outer one is the full
    // record, the same two-step build as for the refinery.
    place(138, new (std::nothrow) terrFlagInfo(root, com, terrFlagInfo(100)));
}

// Builds the records before the main function.
struct builtInCatalogue {
    // Globals of one source file are initialised in the order of their definition, so this object
    // must stay below the lists and tables that the installers read. Moved above them, it could
    // build records from rows not yet filled in.
    builtInCatalogue() { installBuiltInCatalogue(); }
} const builtIn;

} // namespace

// Can be called again to bring back the built-in values: place frees each old record and puts a
// new one in its slot, so record pointers taken before the call must be fetched again from the
// table.
void installBuiltInCatalogue() {
    // Ascending type order, as the records are numbered.
    installUnits();
    installBuildings();
    // The pickups come in two separate ranges, 71 to 75 here and 141 to 162 at the end, with the
    // same values in both.
    installPickups(71, 75);
    installTimebomb();
    // Types 77 to 91, between the time bomb (76) and the first shot (92).
    installPlain(std::begin(effectRows), std::end(effectRows));
    installShots();
    // Fills slot 138 alone, between the last shot, 137, and the first marker, 139.
    installFlag();
    installPlain(std::begin(markerRows), std::end(markerRows));
    // Ends at 162, the last built-in type. With it the calls cover 1 to 162, each type once: 1 to
    // 31, 32 to 70, 71 to 75, 76, 77 to 91, 92 to 137, 138, 139 to 140, 141 to 162. A type placed
    // twice would keep only the later record.
    installPickups(141, 162);
}
