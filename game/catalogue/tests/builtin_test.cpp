// The built-in catalogue: every record's class and values against tables transcribed on their
// own, the null entries, the effect lists with their placements and terminators, the shared
// build lists, the response sound records and what the tables derived from the records answer.
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "catalogue/objleaves.h"
#include "shell/textstrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using uc = objectInfo::unitClassType;
using bc = objectInfo::buildingClassType;

// One row per unit type. The rows fill these fields by position, and neighbouring fields are
// mostly plain numbers, so moving a field without moving its column in each row can still compile
// and compare the wrong values.
struct unitExpect {
    OBJ_TYPE type;
    // Held by pointer because type_info cannot be copied. The objects live for the whole program,
    // so the addresses taken in the tables stay valid.
    const std::type_info* cls;
    float health, sizeX, sizeZ;
    // A bit mask, not a running number: 17 is 16 + 1 for the ground types, while the cruise ship
    // rows carry 2 and type 31 carries 6, which is 4 + 2.
    UNIT_TYPE bits;
    float cost;
    JXSTRING_TYPE text;
    // The object type of the projectile fired, from the 92 to 137 block checked by the shots
    // table, or 0 for a type without a weapon.
    OBJ_TYPE weapon;
    BM_ID icon;
    TERRAIN_TYPE_BIT goOn, notOn;
    // Names a list in expectedList. A '-' is not a list there; it means the record must answer a
    // null effect list, so callers test for it first.
    char effects;
    OBJ_TYPE builds; // the one type of its build list, 0 none
    int max;
    float speed;
    int aggression, unitClass;
};

// One row per building type. Health 80, type bits 128 and cost 1000 have no column because
// BuildingsAnswerTheirRows expects the same three numbers of each building.
struct buildingExpect {
    OBJ_TYPE type;
    const std::type_info* cls;
    float sizeX, sizeZ;
    JXSTRING_TYPE text;
    OBJ_TYPE weapon;
    BM_ID icon;
    TERRAIN_TYPE_BIT goOn, notOn;
    char effects;
    OBJ_TYPE builds;
    int max;
    uint32_t rowsClear;
    int buildingClass;
    // Two columns whose meaning depends on the record. leaf is the aggression bits for an
    // ownAggressionBuildingInfo, the credit percentage for type 48 and the extraction rate for
    // type 57, whose extraction amount is secondLeaf. Type 57's row ends in 100, 20, so rate 100
    // and amount 20. In rows where none of these applies the columns are not read.
    uint32_t leaf, secondLeaf;
};

// One row per projectile type, giving the answers expected alike from each weapon slot.
struct shotExpect {
    OBJ_TYPE type;
    const std::type_info* cls;
    float sizeX, sizeZ;
    UNIT_TYPE canShoot;
    TERRAIN_TYPE_BIT terrain;
    float speed;
    // Only three values are told apart: 2 must answer as a bomb, 4 as a large missile and 6 as a
    // torpedo. Others in the table, such as 1, 5 or 22, mean that all three questions must answer
    // false, so a mix-up between them would not show.
    int kind;
};

// ids is indexed by the sound kind, 0 to 6, in the same order as the record's own ids array.
struct soundsExpect {
    OBJ_TYPE type;
    uint32_t ids[7];
    int32_t voiceSet;
};

// Types 1 to 31, one row each. Records are looked up by the type column, so row order does not
// matter, but a type without a row loses its value checks without any test failing. Keep a row for
// each unit.
const unitExpect units[] = {
    {1, &typeid(laserInfo), 60, 28, 29, 17, 100, 80, 92, 0x8024, 1, 2, '-', 0, -1, 1.5f, 2, 4},
    {2, &typeid(psychoInfo), 60, 28, 29, 17, 100, 81, 93, 0x8025, 1, 2, '-', 0, -1, 1.5f, 2, 4},
    {3, &typeid(pyroInfo), 60, 28, 29, 17, 100, 82, 94, 0x8026, 1, 2, '-', 0, -1, 1.5f, 2, 4},
    {4, &typeid(toughInfo), 60, 28, 29, 17, 100, 83, 95, 0x8029, 1, 2, '-', 0, -1, 1.5f, 2, 4},
    {5, &typeid(sniperInfo), 60, 28, 29, 17, 100, 84, 96, 0x8027, 1, 2, '-', 0, -1, 1.5f, 2, 4},
    {6, &typeid(exexpertInfo), 60, 28, 29, 17, 100, 85, 97, 0x8023, 1, 2, '-', 0, -1, 1.5f, 3, 4},
    {7, &typeid(spyInfo), 60, 28, 29, 17, 100, 86, 98, 0x8028, 1, 2, '-', 0, -1, 1.5f, 2, 4},
    {8, &typeid(engineerInfo), 60, 28, 29, 17, 100, 87, 99, 0x8022, 1, 2, '-', 0, -1, 1.5f, 2, 4},
    {9, &typeid(constRobInfo), 6, 25, 30, 17, 100, 88, 0, 0x8021, 1, 2, 'C', 10, -1, 1.5f, 0, 6},
    {10, &typeid(htankInfo), 14, 48, 33, 17, 300, 99, 101, 0x801B, 1, 2, 'B', 0, -1, 1.0f, 2, 3},
    {11, &typeid(ltankInfo), 14, 45, 33, 17, 300, 100, 102, 0x801D, 1, 2, 'B', 0, -1, 1.5f, 2, 3},
    {12, &typeid(mediumtankInfo), 14, 45, 33, 17, 300, 101, 103, 0x801E, 1, 2, 'B', 0, -1, 1.5f, 2,
     3},
    {13, &typeid(mortartankInfo), 14, 45, 33, 17, 300, 102, 104, 0x8020, 1, 2, 'B', 0, -1, 1.5f, 2,
     3},
    {14, &typeid(mobmissInfo), 14, 43, 28, 17, 300, 107, 111, 0x801F, 1, 2, 'B', 0, -1, 1.0f, 2, 3},
    {15, &typeid(apcInfo), 14, 43, 28, 17, 300, 109, 0, 0x8019, 3, 0, 'B', 0, -1, 1.0f, 0, 3},
    {16, &typeid(scoutvehicleInfo), 14, 48, 33, 17, 300, 89, 113, 0x801C, 1, 2, 'B', 0, -1, 1.0f, 2,
     3},
    {17, &typeid(mradarInfo), 14, 48, 33, 17, 300, 90, 0, 0x802F, 1, 2, 'B', 0, -1, 1.0f, 2, 3},
    {18, &typeid(shockvInfo), 14, 48, 33, 17, 300, 91, 115, 0x8030, 1, 2, 'B', 0, -1, 1.0f, 2, 3},
    {19, &typeid(disrupterInfo), 14, 48, 33, 17, 300, 92, 116, 0x801A, 1, 2, 'B', 0, -1, 1.0f, 2,
     3},
    {20, &typeid(scoutheliInfo), 14, 46, 35, 8, 300, 96, 121, 0x8002, 0xFFFFFFFF, 0, 'B', 0, -1,
     3.0f, 3, 1},
    {21, &typeid(attaheliInfo), 14, 46, 35, 8, 300, 103, 105, 0x8000, 0xFFFFFFFF, 0, 'B', 0, -1,
     3.0f, 3, 1},
    {22, &typeid(tranheliInfo), 14, 48, 39, 8, 300, 105, 0, 0x8005, 0xFFFFFFFF, 0, 'B', 0, -1, 2.0f,
     0, 1},
    {23, &typeid(bugInfo), 14, 48, 39, 8, 300, 104, 0, 0x8005, 0xFFFFFFFF, 0, 'B', 0, -1, 2.0f, 0,
     1},
    {24, &typeid(waspInfo), 14, 46, 35, 8, 300, 106, 108, 0x8006, 0xFFFFFFFF, 0, 'B', 0, -1, 3.0f,
     3, 1},
    {25, &typeid(stealthInfo), 14, 46, 35, 8, 300, 97, 125, 0x8004, 0xFFFFFFFF, 0, 'B', 0, -1, 3.0f,
     3, 1},
    {26, &typeid(fighterInfo), 14, 46, 35, 8, 300, 98, 127, 0x8001, 0xFFFFFFFF, 0, 'B', 0, -1, 3.0f,
     3, 1},
    {27, &typeid(gunboatInfo), 14, 48, 43, 2, 300, 108, 110, 0x802D, 2, 1, 'B', 0, -1, 2.5f, 2, 5},
    {28, &typeid(cruiserInfo), 14, 48, 43, 2, 300, 93, 117, 0x802B, 2, 1, 'B', 0, -1, 2.5f, 2, 5},
    {29, &typeid(destroyerInfo), 14, 48, 43, 2, 300, 94, 119, 0x802C, 2, 1, 'B', 0, -1, 2.5f, 2, 5},
    {30, &typeid(battlecruiserInfo), 14, 48, 43, 2, 300, 95, 120, 0x802A, 2, 1, 'B', 0, -1, 2.5f, 2,
     5},
    {31, &typeid(missShipInfo), 14, 48, 36, 6, 300, 110, 129, 0x802E, 2, 1, 'B', 0, -1, 1.0f, 3, 5},
};
// Types 32 to 70, one row each. The rows needing two clear rows are exactly the ones sized 128 by
// 128; those sized 64 and 96 need one. Type 51 is the one row with the two terrain masks swapped,
// 2 allowed and 1 forbidden, as the ships have them.
const buildingExpect buildings[] = {
    {32, &typeid(radarInfo), 96, 96, 111, 0, 0x8012, 1, 2, 'D', 0, -1, 1, 15, 0, 0},
    {33, &typeid(weaponfInfo), 128, 128, 112, 0, 0x8018, 1, 2, 'A', 10, -1, 2, 5, 0, 0},
    {34, &typeid(airhangerInfo), 128, 128, 113, 0, 0x800D, 1, 2, 'A', 0, -1, 2, 2, 0, 0},
    {35, &typeid(robotfInfo), 128, 128, 114, 0, 0x8014, 1, 2, 'E', 1, -1, 2, 4, 0, 0},
    {36, &typeid(commandCentreInfo), 128, 128, 139, 0, 0x800A, 1, 2, 'A', 10, -1, 2, 1, 0, 0},
    {37, &typeid(techCentreInfo), 128, 128, 140, 0, 0x8016, 1, 2, 'A', 10, -1, 2, 3, 0, 0},
    {38, &typeid(weatherCentreInfo), 128, 128, 141, 133, 0x8017, 1, 2, 'A', 10, -1, 2, 3, 0, 0},
    {39, &typeid(wallTowerInfo), 64, 64, 142, 0, 0x8037, 1, 2, 'A', 0, -1, 1, 9, 0, 0},
    {40, &typeid(defTowerInfo), 64, 64, 143, 0, 0x8038, 1, 2, 'A', 0, -1, 1, 9, 0, 0},
    {41, &typeid(wallInfo), 64, 64, 145, 0, 0x8035, 1, 2, 'F', 0, -1, 1, 9, 0, 0},
    {42, &typeid(wallGateInfo), 64, 64, 145, 0, 0x8036, 1, 2, 'A', 0, -1, 1, 9, 0, 0},
    {43, &typeid(bridgeInfo), 64, 64, 147, 0, 0x8031, 1, 2, 'A', 0, -1, 1, 9, 0, 0},
    {44, &typeid(teleporterInfo), 64, 64, 115, 0, 0x803A, 1, 2, 'A', 0, -1, 1, 0, 0, 0},
    {45, &typeid(repairbayInfo), 64, 64, 0, 0, 0x8031, 1, 2, 'A', 0, -1, 1, 13, 0, 0},
    {46, &typeid(bunkerInfo), 64, 64, 116, 0, 0x8009, 1, 2, 'A', 0, -1, 1, 0, 0, 0},
    {47, &typeid(researchfInfo), 64, 64, 117, 0, 0x8013, 1, 2, 'A', 0, -1, 1, 0, 0, 0},
    {48, &typeid(refineryInfo), 64, 64, 118, 0, 0x8032, 1, 2, 'A', 0, -1, 1, 16, 100, 0},
    {49, &typeid(forcegeneratorInfo), 64, 64, 119, 0, 0x8033, 1, 2, 'A', 0, -1, 1, 0, 0, 0},
    {50, &typeid(converter2Info), 64, 64, 0, 0, 0x8034, 1, 2, 'A', 0, -1, 1, 0, 0, 0},
    {51, &typeid(shipyardInfo), 128, 128, 120, 0, 0x8015, 2, 1, 'A', 0, -1, 2, 6, 0, 0},
    {52, &typeid(antitankgunInfo), 64, 64, 121, 130, 0x800B, 1, 2, 'G', 0, -1, 1, 9, 2, 0},
    {53, &typeid(heavygunInfo), 64, 64, 123, 131, 0x800C, 1, 2, 'H', 0, -1, 1, 9, 2, 0},
    {54, &typeid(antiairgunInfo), 64, 64, 124, 135, 0x8008, 1, 2, 'I', 0, -1, 1, 7, 2, 0},
    {55, &typeid(gunTowerInfo), 64, 64, 144, 136, 0x8039, 1, 2, 'G', 0, -1, 1, 9, 2, 0},
    {56, &typeid(antimissilegunInfo), 64, 64, 122, 137, 0x8007, 1, 2, 'J', 0, -1, 1, 9, 2, 0},
    {57, &typeid(mine1Info), 96, 96, 125, 0, 0x800F, 1, 2, 'A', 0, -1, 1, 0, 100, 20},
    {58, &typeid(mine2Info), 96, 96, 126, 0, 0x8010, 1, 2, 'A', 0, -1, 1, 0, 0, 0},
    {59, &typeid(store1Info), 64, 64, 127, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 18, 0, 0},
    {60, &typeid(crashHeliInfo), 64, 64, 128, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {61, &typeid(trDebrisInfo), 64, 64, 129, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {62, &typeid(prisonInfo), 64, 64, 130, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {63, &typeid(powCampInfo), 64, 64, 131, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {64, &typeid(commTowerInfo), 64, 64, 132, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {65, &typeid(intelligInfo), 64, 64, 133, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {66, &typeid(interrogInfo), 64, 64, 134, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {67, &typeid(vaultInfo), 64, 64, 135, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {68, &typeid(manFInfo), 64, 64, 136, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {69, &typeid(viperHqInfo), 64, 64, 137, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
    {70, &typeid(senateInfo), 64, 64, 138, 0, 0x8011, 1, 2, 'A', 0, 4, 1, 0, 0, 0},
};
// Types 92 to 137, one row each. Some of these, such as 100 and 107, are not the default weapon of
// any unit or building row, yet their records are still checked here.
const shotExpect shots[] = {
    {92, &typeid(laserBulletInfo), 22, 15, 0x19, 1, 12, 5},
    {93, &typeid(psychoBulletInfo), 22, 15, 0x19, 1, 12, 5},
    {94, &typeid(pyroBulletInfo), 22, 15, 0x19, 1, 12, 5},
    {95, &typeid(toughBulletInfo), 22, 15, 0x19, 1, 12, 5},
    {96, &typeid(sniperBulletInfo), 22, 15, 0x19, 1, 12, 5},
    {97, &typeid(exexpertBulletInfo), 22, 15, 0xFFFF, 1, 0, 22},
    {98, &typeid(spyBulletInfo), 22, 15, 0x19, 1, 12, 5},
    {99, &typeid(engineerBulletInfo), 22, 15, 0x19, 1, 12, 5},
    {100, &typeid(constrobBulletInfo), 22, 15, 0x19, 1, 12, 5},
    {101, &typeid(htankBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {102, &typeid(ltankBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {103, &typeid(medtankBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {104, &typeid(mortankBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {105, &typeid(attaheliBulletInfo), 10, 10, 0x1B, 3, 6, 3},
    {106, &typeid(attaheliBullet2Info), 22, 15, 0x1B, 3, 12, 5},
    {107, &typeid(tranheliBulletInfo), 12, 12, 0x0, 3, 6, 2},
    {108, &typeid(waspBulletInfo), 10, 10, 0x1B, 3, 6, 3},
    {109, &typeid(waspBullet2Info), 22, 15, 0x1B, 3, 12, 5},
    {110, &typeid(gunboatBulletInfo), 10, 10, 0x13, 2, 4, 1},
    {111, &typeid(mobmissBulletInfo), 4, 4, 0x8, 0, 2, 3},
    {112, &typeid(apcBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {113, &typeid(scoutvehicleBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {114, &typeid(mradarBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {115, &typeid(shockvBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {116, &typeid(disrupterBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {117, &typeid(cruiserBulletInfo), 10, 10, 0x13, 2, 4, 1},
    {118, &typeid(cruiserBullet2Info), 10, 10, 0x13, 2, 4, 1},
    {119, &typeid(destroyerBulletInfo), 10, 10, 0x13, 2, 4, 1},
    {120, &typeid(battlecruiserBulletInfo), 10, 10, 0x13, 2, 4, 1},
    {121, &typeid(scoutheliBulletInfo), 10, 10, 0x1B, 3, 6, 3},
    {122, &typeid(scoutheliBullet2Info), 22, 15, 0x1B, 3, 12, 5},
    {123, &typeid(awacsBulletInfo), 10, 10, 0x1B, 3, 6, 3},
    {124, &typeid(awacsBullet2Info), 22, 15, 0x1B, 3, 12, 5},
    {125, &typeid(stealthBulletInfo), 10, 10, 0x1B, 3, 6, 3},
    {126, &typeid(stealthBullet2Info), 22, 15, 0x1B, 3, 12, 5},
    {127, &typeid(fighterBulletInfo), 10, 10, 0x1B, 3, 6, 3},
    {128, &typeid(fighterBullet2Info), 22, 15, 0x1B, 3, 12, 5},
    {129, &typeid(missShipBulletInfo), 40, 33, 0x2, 2, 2, 6},
    {130, &typeid(antitankgunBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {131, &typeid(heavygunBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {132, &typeid(samsiteBulletInfo), 64, 64, 0x11, 1, 3, 4},
    {133, &typeid(weatherStationBulletInfo), 4, 4, 0x8, 0, 3, 7},
    {134, &typeid(forcegenBulletInfo), 4, 4, 0x8, 0, 3, 7},
    {135, &typeid(antiairgunBulletInfo), 4, 4, 0x8, 0, 3, 7},
    {136, &typeid(guntowerBulletInfo), 12, 11, 0x11, 1, 3, 1},
    {137, &typeid(antimissilegunBulletInfo), 12, 11, 0x11, 1, 3, 1},
};
// Types 1 to 70, units and buildings together. Equal rows do not imply one shared record: only the
// pair 67 and 68 is also checked for that, in ResponseSoundsOfTheCommandTypes.
const soundsExpect commandSounds[] = {
    {1, {0, 0x8042, 0x800B, 0, 109, 0, 0x8015}, 8},
    {2, {0, 0x8042, 0x800A, 0, 0, 0, 0x8014}, 2},
    {3, {0, 0x8042, 0x8009, 0, 0, 0, 0x8015}, 6},
    {4, {0, 0x8042, 0x8008, 0, 339, 0, 0x8013}, 10},
    {5, {0, 0x8042, 0x8007, 0, 108, 0, 0x8014}, 3},
    {6, {0, 0x8042, 0x8001, 0, 0x8041, 0, 0x8015}, 11},
    {7, {0, 0x8042, 0x8004, 0, 116, 0, 0x8014}, 4},
    {8, {0, 0x8042, 0x8005, 0, 109, 0, 0x8015}, 7},
    {9, {0, 0x8042, 0x8006, 0, 0, 0, 0x8016}, 12},
    {10, {0, 0x8087, 0x800E, 0, 90, 82, 0x8013}, 9},
    {11, {0, 0x8085, 0x800C, 0, 0, 81, 0x8014}, 1},
    {12, {0, 0x8086, 0x800D, 0, 89, 13, 0x8015}, 5},
    {13, {0, 0x8086, 0x800D, 0, 100, 69, 0x8015}, 5},
    {14, {0, 0x8087, 0x800E, 0, 147, 83, 0x8013}, 9},
    {15, {0, 0x8086, 0x800F, 0, 0, 13, 0x8015}, 5},
    {16, {0, 0x8085, 0x800C, 0, 0, 299, 0x8014}, 1},
    {17, {0, 0x8085, 0x800C, 0, 0, 208, 0x8014}, 1},
    {18, {0, 0x8087, 0x800E, 0, 320, 84, 0x8013}, 9},
    {19, {0, 0x8087, 0x800E, 0, 101, 85, 0x8013}, 9},
    {20, {0, 117, 0x800D, 0, 0, 1, 0x8015}, 5},
    {21, {0, 0x8086, 0x800D, 0, 104, 2, 0x8015}, 5},
    {22, {0, 118, 0x800F, 0, 0, 3, 0x8015}, 5},
    {23, {0, 0, 0, 0, 0, 0, 0}, 0x8085},
    {24, {0, 0x8085, 0x800C, 0, 0, 4, 0x8014}, 1},
    {25, {0, 64, 0, 0, 41, 6, 0x8013}, 9},
    {26, {0, 64, 0, 0, 9, 6, 0x8015}, 5},
    {27, {0, 0x8085, 0x800C, 0, 0, 304, 0x8014}, 1},
    {28, {0, 0x8086, 42, 0, 0, 71, 0x8015}, 5},
    {29, {0, 0x8086, 305, 0, 102, 301, 0x8015}, 5},
    {30, {0, 0x8087, 43, 0, 103, 73, 0x8013}, 9},
    {31, {0, 0x8087, 0x800E, 0, 307, 72, 0x8013}, 9},
    {32, {0, 0x8083, 21, 0, 0, 0, 0}, 0},
    {33, {0, 0x8084, 19, 0, 0, 0, 0}, 0},
    {34, {0, 0x8084, 18, 0, 0, 0, 0}, 0},
    {35, {0, 0x8083, 19, 0, 0, 0, 0}, 0},
    {36, {0, 0x8084, 32, 0, 0, 0, 0}, 0},
    {37, {0, 0x8084, 32, 0, 0, 0, 0}, 0},
    {38, {0, 0x8083, 20, 0, 0, 0, 0}, 0},
    {39, {0, 0x8082, 39, 0, 0, 0, 0}, 0},
    {40, {0, 0x8082, 39, 0, 0, 0, 0}, 0},
    {41, {0, 0x8082, 39, 0, 0, 0, 0}, 0},
    {42, {0, 0x8082, 77, 0, 0, 0, 0}, 0},
    {43, {0, 0x8084, 0, 0, 0, 0, 0}, 0},
    {44, {0, 0x8083, 34, 0, 0, 0, 0}, 0},
    {45, {0, 0x8083, 39, 0, 0, 0, 0}, 0},
    {46, {0, 0x8082, 39, 0, 0, 0, 0}, 0},
    {47, {0, 0x8084, 32, 0, 0, 0, 0}, 0},
    {48, {0, 0x8082, 0x8048, 0, 0, 0, 0}, 0},
    {49, {0, 0x8084, 231, 0, 0, 0, 0}, 0},
    {50, {0, 0, 0, 0, 0, 0, 0}, 0},
    {51, {0, 0x8084, 19, 0, 0, 0, 0}, 0},
    {52, {0, 0x8082, 0x800D, 0, 110, 0, 0}, 5},
    {53, {0, 0x8082, 0x800E, 0, 98, 0, 0}, 9},
    {54, {0, 0x8082, 0x800C, 0, 111, 0, 0}, 1},
    {55, {0, 0x8084, 0x800E, 0, 110, 0, 0}, 9},
    {56, {0, 0x8082, 0x800D, 0, 148, 0, 0}, 5},
    {57, {0, 0, 0, 0, 0, 0, 0}, 0},
    {58, {0, 0, 0, 0, 0, 0, 0}, 0},
    {59, {0, 0x8082, 39, 0, 0, 0, 0}, 0},
    {60, {0, 0, 0, 0, 0, 0, 0}, 0},
    {61, {0, 0x8082, 0, 0, 0, 0, 0}, 0},
    {62, {0, 0x8084, 232, 0, 0, 0, 0}, 0},
    {63, {0, 0x8084, 31, 0, 0, 0, 0}, 0},
    {64, {0, 0x8083, 209, 0, 0, 0, 0}, 0},
    {65, {0, 0x8084, 142, 0, 0, 0, 0}, 0},
    {66, {0, 0x8084, 232, 0, 0, 0, 0}, 0},
    {67, {0, 0x8082, 38, 0, 0, 0, 0}, 0},
    {68, {0, 0x8082, 38, 0, 0, 0, 0}, 0},
    {69, {0, 0x8084, 38, 0, 0, 0, 0}, 0},
    {70, {0, 0x8084, 32, 0, 0, 0, 0}, 0},
};

// Effect lists as {key, placements}; a placement is {type, x, y, z, value}.
struct placementExpect {
    // Never 0 in an expected placement, since a type of 0 is what ends a placement array in the
    // records.
    OBJ_TYPE type;
    float x, y, z;
    int value;
};
// One entry of an effect list without its terminator. The length of the vector tells expectList
// where the terminating placement must stand.
struct keyedExpect {
    int key;
    std::vector<placementExpect> placements;
};

// The offsets in these shared placements are whole 64ths: 0.46875 is 30/64, 0.15625 is 10/64 and
// 0.078125 is 5/64. Such fractions are exact in binary, so the literals lose nothing as floats.
const placementExpect smoke16 = {79, 0.46875f, 0, 0.15625f, 0};
const placementExpect smoke32 = {80, 0.15625f, 0, 0.0625f, 0};
const placementExpect expa482 = {88, 0.625f, 0, 0.46875f, 0};
const placementExpect expa241 = {86, 0.078125f, 0, 0.3125f, 0};
const placementExpect flame1 = {81, 0.0625f, 0, -0.0625f, 0};

// Builds the expected content for one letter. Entries are in the order the record must hold them,
// not sorted by key: list A runs 1, 3, 2. Letters with the same content share a case here although
// the records keep separate lists; which records share a pointer is checked in
// TheEffectListsAreSharedWhereTheirTypesShareThem.
std::vector<keyedExpect> expectedList(char letter) {
    switch (letter) {
    case 'A':
    case 'E':
        return {{1, {smoke16}}, {3, {smoke32}}, {2, {expa482, expa482, expa482}}};
    case 'B':
        return {{2, {expa241}}, {3, {{82, 0.078125f, 0, 0, 1}}}};
    case 'C':
        return {{1, {{79, -0.25f, 0, -0.25f, 0}}}};
    case 'D':
        // Differs from list A in order, in having no key 1 entry, and in its last placement, which
        // sits at x 0.15625 instead of 0.625.
        return {{2, {expa482, expa482, {88, 0.15625f, 0, 0.46875f, 0}}}, {3, {smoke32}}};
    // An empty list is not a null one. The record of type 41 must still point at a list, whose
    // very first entry is the terminator.
    case 'F':
        return {};
    case 'G':
    case 'I':
    case 'J':
        return {{2, {expa241}}, {3, {flame1}}};
    case 'H':
        return {{2, {expa241}}, {3, {smoke32}}};
    case 'K':
        return {{3, {flame1}}};
    }
    // Reached by a letter with no case, such as a typing slip in a table row. The failure is
    // recorded without stopping, and the empty result lets the caller carry on.
    ADD_FAILURE() << "no list " << letter;
    return {};
}

// Walks a record's list up to its terminators, checking each entry on the way.
void expectList(const effectListEntry* list, char letter, OBJ_TYPE type) {
    // Prefixes each failure below with the type and letter, for instance "type 33 list A", since
    // the same checks run for many records.
    SCOPED_TRACE("type " + std::to_string(type) + " list " + letter);
    // An ASSERT leaves only this function, which is why the helper returns void. The calling test
    // goes on with its next check.
    ASSERT_NE(list, nullptr);
    const std::vector<keyedExpect> expected = expectedList(letter);
    // Declared outside the loop because its final value is the index where the terminator must be.
    size_t i = 0;
    for (; i < expected.size(); ++i) {
        // A null placements pointer ends the list, so it has to be ruled out before the entry is
        // used. Stopping here keeps the walk from reading past a list that is shorter than
        // expected.
        ASSERT_NE(list[i].placements, nullptr) << "list ends early at " << i;
        EXPECT_EQ(list[i].key, expected[i].key) << i;
        const effectPlacement* p = list[i].placements;
        size_t j = 0;
        for (; j < expected[i].placements.size(); ++j) {
            const placementExpect& e = expected[i].placements[j];
            // The same guard one level down: type 0 ends the placements, and whatever follows it
            // must not be read.
            ASSERT_NE(p[j].type, 0) << "placements end early at " << i << ", " << j;
            EXPECT_EQ(p[j].type, e.type) << i << ", " << j;
            EXPECT_FLOAT_EQ(p[j].offset.x, e.x) << i << ", " << j;
            EXPECT_FLOAT_EQ(p[j].offset.y, e.y) << i << ", " << j;
            EXPECT_FLOAT_EQ(p[j].offset.z, e.z) << i << ", " << j;
            EXPECT_EQ(p[j].value, e.value) << i << ", " << j;
        }
        // j now equals the number of expected placements, so this catches a record holding too
        // many. For the key 2 entry of list A, with three placements, it looks at p[3].
        EXPECT_EQ(p[j].type, 0) << "placement terminator of entry " << i;
    }
    // Likewise catches surplus entries. For list A i is 3 here, and for the empty list F it is 0.
    EXPECT_EQ(list[i].placements, nullptr) << "list terminator";
    EXPECT_EQ(list[i].key, 0) << "list terminator";
}

// A build list is an array of types ended by 0. With builds at 0 the record must answer a null
// pointer, not an array holding only the 0. With builds at 10 the array must read 10, 0, so a
// second buildable type would fail the last check.
void expectBuildList(objectInfo& record, OBJ_TYPE builds, OBJ_TYPE type) {
    const OBJ_TYPE* list = record.getBuildList();
    if (builds == 0) {
        EXPECT_EQ(list, nullptr) << type;
        return;
    }
    ASSERT_NE(list, nullptr) << type;
    EXPECT_EQ(list[0], builds) << type;
    EXPECT_EQ(list[1], 0) << type;
}

// What every command-object record starts with, whatever its family.
void expectCommandDefaults(objectInfo& r, OBJ_TYPE type) {
    // Needed because these checks mostly carry no message of their own, and the same ones run for
    // each unit and building.
    SCOPED_TRACE("type " + std::to_string(type));
    EXPECT_EQ(r.getTechLevel(), 1);
    EXPECT_FALSE(r.getUseBuildTimeMultiplier());
    EXPECT_EQ(r.getBuildTimeMultiplier(), 0u);
    EXPECT_EQ(r.getArmour(), 0.0f);
    EXPECT_EQ(r.visibleRange, 0.0f);
    EXPECT_EQ(r.maxGradient, 255);
    EXPECT_EQ(r.maxLateral, 255);
    // Only the y size is fixed for the whole family; x and z differ by type and are compared with
    // the table rows.
    EXPECT_EQ(r.size.y, 0.0f);
    for (float v : {r.centre.x, r.centre.y, r.centre.z, r.secondPosition.x, r.secondPosition.y,
                    r.secondPosition.z})
        EXPECT_EQ(v, 0.0f);
    // The default name is the four-letter text NULL, not a null pointer, hence the string
    // comparison.
    EXPECT_STREQ(r.getUserName(), "NULL");
    EXPECT_EQ(r.getMaxWeapons(), 1);
    // Subclass slot 0 must repeat the main unit class and slots 1 to 6 must hold none. For type 10
    // that means 3 followed by six times none. A building's main class is itself none, so all
    // seven agree.
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(r.getUnitSubClassType(n), n == 0 ? r.getUnitClassType() : uc::UNIT_CLASS_NONE);
    EXPECT_FALSE(r.getSnipable());
    EXPECT_FALSE(r.getCanCloak());
    EXPECT_FALSE(r.getCanShield());
}

// Looks up a record for the tests that need one. The type is used directly as an index, so it must
// lie below kObjectTypes.
objectInfo& recordOf(OBJ_TYPE type) {
    objectInfo* record = objectInfoTable[type];
    // Throws because an ASSERT cannot be used in a function that returns a value. It also ends the
    // test before a null record is dereferenced.
    if (!record)
        throw std::string("no record for type ") + std::to_string(type);
    return *record;
}

// Covers the whole table, so index 0 and everything from 163 up must be null. The second part
// compares each pair of records once, by address, and stops at the first shared one: two types on
// one record would make a change to either change both.
TEST(builtInCatalogue, TypesOneToOneSixtyTwoHaveRecordsAndTheRestAreNull) {
    for (int type = 0; type < kObjectTypes; ++type) {
        const bool built = type >= 1 && type <= 162;
        EXPECT_EQ(objectInfoTable[type] != nullptr, built) << type;
    }
    // Each record is of its own, never shared.
    for (int a = 1; a <= 162; ++a)
        for (int b = a + 1; b <= 162; ++b)
            ASSERT_NE(objectInfoTable[a], objectInfoTable[b]) << a << " " << b;
}

TEST(builtInCatalogue, UnitsAnswerTheirRows) {
    for (const unitExpect& e : units) {
        SCOPED_TRACE("type " + std::to_string(e.type));
        objectInfo& r = recordOf(e.type);
        // typeid on a reference to a polymorphic object gives its actual class, so a record built
        // from a base or a sibling class fails even when all its values agree.
        EXPECT_EQ(typeid(r), *e.cls);
        EXPECT_EQ(r.maxHealth, e.health);
        EXPECT_EQ(r.size.x, e.sizeX);
        EXPECT_EQ(r.size.z, e.sizeZ);
        EXPECT_EQ(r.unitTypeBits, e.bits);
        EXPECT_EQ(r.getMaterialCost(), e.cost);
        EXPECT_EQ(r.getTextString(), e.text);
        EXPECT_EQ(r.getDefaultWeapon(), e.weapon);
        EXPECT_EQ(r.getBuildIcon(), e.icon);
        EXPECT_EQ(r.getCanGoOn(), e.goOn);
        EXPECT_EQ(r.getCannotGoOn(), e.notOn);
        // The '-' has to be handled before expectList, which would fail both on the null pointer
        // and on the unknown letter.
        if (e.effects == '-')
            EXPECT_EQ(r.getEffectList(), nullptr);
        else
            expectList(r.getEffectList(), e.effects, e.type);
        expectBuildList(r, e.builds, e.type);
        EXPECT_EQ(r.getMaxAvailable(), e.max);
        // Exact float comparison is sound here, since the speeds 1, 1.5, 2, 2.5 and 3 are all
        // exact in binary.
        EXPECT_EQ(r.getMovementSpeed(), e.speed);
        EXPECT_EQ(r.getAggressionLevelBits(), e.aggression);
        EXPECT_EQ(r.getUnitClassType(), e.unitClass);
        EXPECT_EQ(r.getBuildingClassType(), bc::BUILDING_CLASS_NONE);
        // Splits the units into two families: types 1 to 9 derive from robotInfo, and types 10 to
        // 31, aircraft and ships included, from vehicleInfo. Each cast must also fail for the
        // other family.
        EXPECT_EQ(dynamic_cast<robotInfo*>(&r) != nullptr, e.type <= 9);
        EXPECT_EQ(dynamic_cast<vehicleInfo*>(&r) != nullptr, e.type >= 10);
        expectCommandDefaults(r, e.type);
    }
}

TEST(builtInCatalogue, BuildingsAnswerTheirRows) {
    for (const buildingExpect& e : buildings) {
        SCOPED_TRACE("type " + std::to_string(e.type));
        objectInfo& r = recordOf(e.type);
        EXPECT_EQ(typeid(r), *e.cls);
        // These three values are the same for each building and so stand here instead of in the
        // table.
        EXPECT_EQ(r.maxHealth, 80.0f);
        EXPECT_EQ(r.unitTypeBits, 128);
        EXPECT_EQ(r.getMaterialCost(), 1000.0f);
        EXPECT_EQ(r.size.x, e.sizeX);
        EXPECT_EQ(r.size.z, e.sizeZ);
        EXPECT_EQ(r.getTextString(), e.text);
        EXPECT_EQ(r.getDefaultWeapon(), e.weapon);
        EXPECT_EQ(r.getBuildIcon(), e.icon);
        EXPECT_EQ(r.getCanGoOn(), e.goOn);
        EXPECT_EQ(r.getCannotGoOn(), e.notOn);
        expectList(r.getEffectList(), e.effects, e.type);
        expectBuildList(r, e.builds, e.type);
        EXPECT_EQ(r.getMaxAvailable(), e.max);
        EXPECT_EQ(r.getRowsClear(), e.rowsClear);
        EXPECT_EQ(r.getBuildingClassType(), e.buildingClass);
        EXPECT_EQ(r.getUnitClassType(), uc::UNIT_CLASS_NONE);
        // Type 48 is the only building with storage; the others must answer 0.
        EXPECT_EQ(r.getMaxStorage(), e.type == 48 ? 2000u : 0u);
        // Asks for tech levels 2 to 7, none of which may offer an upgrade.
        for (int t = 2; t <= 7; ++t)
            EXPECT_EQ(r.getUpgradeAvailability(t), 0) << t;
        // Runs only when the cast succeeds. A building that lost this base class would simply skip
        // the check, which is why the test counts such buildings at the end.
        if (auto* own = dynamic_cast<ownAggressionBuildingInfo*>(&r))
            EXPECT_EQ(own->getAggressionLevelBits(), e.leaf);
        if (e.type == 48)
            EXPECT_EQ(r.getCreditIncreasePercent(), e.leaf);
        if (e.type == 57) {
            EXPECT_EQ(r.getExtractionRate(), e.leaf);
            EXPECT_EQ(r.getExtractionAmount(), e.secondLeaf);
        }
        expectCommandDefaults(r, e.type);
    }
    // The seven buildings with aggression bits of their own, and no other.
    int own = 0;
    // The initial own is 0 and each successful cast adds 1. Giving a further building its own
    // aggression bits means changing the expected 7 as well as its row.
    for (const buildingExpect& e : buildings)
        own += dynamic_cast<ownAggressionBuildingInfo*>(&recordOf(e.type)) != nullptr;
    EXPECT_EQ(own, 7);
}

// Projectile values are asked for per weapon slot, so each row is checked kWeaponSlots times. A
// record that filled only slot 0 would fail from slot 1 on.
TEST(builtInCatalogue, ProjectilesAnswerTheirRowsInEveryWeaponSlot) {
    for (const shotExpect& e : shots) {
        SCOPED_TRACE("type " + std::to_string(e.type));
        objectInfo& r = recordOf(e.type);
        EXPECT_EQ(typeid(r), *e.cls);
        EXPECT_EQ(r.maxHealth, 1.0f);
        EXPECT_EQ(r.unitTypeBits, 0);
        EXPECT_EQ(r.size.x, e.sizeX);
        EXPECT_EQ(r.size.z, e.sizeZ);
        for (int w = 0; w < kWeaponSlots; ++w) {
            SCOPED_TRACE("weapon " + std::to_string(w));
            EXPECT_EQ(r.getCanShoot(w), e.canShoot);
            EXPECT_EQ(r.getTerrainCanShoot(w), e.terrain);
            EXPECT_EQ(r.getMovementSpeed(w), e.speed);
            // Each of the three questions is asked for each kind, so a projectile must answer true
            // to its own and false to the others. In the table only type 107 is a bomb, 132 a
            // large missile and 129 a torpedo.
            EXPECT_EQ(r.isObjectABomb(w), e.kind == 2);
            EXPECT_EQ(r.isObjectALargeMissile(w), e.kind == 4);
            EXPECT_EQ(r.isObjectATorpedo(w), e.kind == 6);
            // All of these start at zero in each slot. A failure here names only the type and the
            // slot, from the traces above, and not which of the getters answered.
            for (float zero :
                 {r.getShotAccuracy(w), r.getShotDamageRadius(w),
                  r.getShotDamageRadiusUpperLimit(w), r.getShotDamageRadiusLowerLimit(w),
                  r.getShotAirUnitDamageModifier(w), r.getShotGroundVehDamageModifier(w),
                  r.getShotGroundRobDamageModifier(w), r.getShotSeaUnitDamageModifier(w),
                  r.getDamage(w), r.getTargetMaxRange(w), r.getTargetMinRange(w),
                  r.getTargetMaxRangeSQ(w), r.getTargetMinRangeSQ(w), r.getFireRate(w)})
                EXPECT_EQ(zero, 0.0f);
            for (int zero : {r.getMovementType(w), r.getTrailType(w), r.getTimeout(w),
                             r.getTurretturningspeed(w), r.getShotgraphics(w)})
                EXPECT_EQ(zero, 0);
            EXPECT_FALSE(r.getUsesleadingtarget(w));
            // The defaults that are not zero: the barrel runs from -15 to 90, and the number of
            // shots is -1.
            EXPECT_EQ(r.getBarrelminelevation(w), -15);
            EXPECT_EQ(r.getBarrelmaxelevation(w), 90);
            EXPECT_EQ(r.getNumShots(w), -1);
        }
    }
    // Type 132 is asked again for three answers that the shots table has no columns for.
    objectInfo& sam = recordOf(132);
    EXPECT_EQ(sam.getMaterialCost(), 500.0f);
    EXPECT_EQ(sam.getBuildIcon(), 0u);
    EXPECT_EQ(sam.getTextString(), 0);
}

// Two single records that fit none of the tables. Type 76 cannot go through expectCommandDefaults,
// which wants a y size of 0 where the bomb has 1, so the values of both are spelled out.
TEST(builtInCatalogue, TheTimeBombAndTheFlag) {
    objectInfo& bomb = recordOf(76);
    EXPECT_EQ(typeid(bomb), typeid(timebombInfo));
    EXPECT_EQ(bomb.maxHealth, 10.0f);
    EXPECT_EQ(bomb.size.x, 1.0f);
    EXPECT_EQ(bomb.size.y, 1.0f);
    EXPECT_EQ(bomb.size.z, 1.0f);
    EXPECT_EQ(bomb.unitTypeBits, 17);
    EXPECT_EQ(bomb.getMaterialCost(), 0.0f);
    EXPECT_EQ(bomb.getTextString(), 153);
    EXPECT_EQ(bomb.getDefaultWeapon(), 0);
    EXPECT_EQ(bomb.getBuildIcon(), 0u);
    EXPECT_EQ(bomb.getCanGoOn(), 1u);
    EXPECT_EQ(bomb.getCannotGoOn(), 2u);
    EXPECT_EQ(bomb.getEffectList(), nullptr);
    EXPECT_EQ(bomb.getBuildList(), nullptr);
    EXPECT_EQ(bomb.getMaxAvailable(), 10);
    EXPECT_EQ(bomb.getTechLevel(), 1);
    EXPECT_STREQ(bomb.getUserName(), "NULL");

    objectInfo& flag = recordOf(138);
    EXPECT_EQ(typeid(flag), typeid(terrFlagInfo));
    EXPECT_EQ(flag.maxHealth, 100.0f);
    EXPECT_EQ(flag.size.x, 24.0f);
    EXPECT_EQ(flag.size.y, 0.0f);
    EXPECT_EQ(flag.size.z, 64.0f);
    EXPECT_EQ(flag.unitTypeBits, 17);
    EXPECT_EQ(flag.getMaterialCost(), 1000.0f);
    EXPECT_EQ(flag.getTextString(), 353);
    EXPECT_EQ(flag.getDefaultWeapon(), 0);
    // All bits set and nothing forbidden, the same pair of masks as the aircraft rows 20 to 26.
    EXPECT_EQ(flag.getCanGoOn(), 0xFFFFFFFFu);
    EXPECT_EQ(flag.getCannotGoOn(), 0u);
    // List K is used by this record alone: a single key 3 entry with the flame placement.
    expectList(flag.getEffectList(), 'K', 138);
    EXPECT_EQ(flag.getBuildList(), nullptr);
    EXPECT_EQ(flag.getMaxAvailable(), -1);
    EXPECT_EQ(flag.getCreditIncreasePercent(), 100u);
    EXPECT_EQ(flag.getTechLevel(), 1);
    EXPECT_FALSE(flag.getCanCloak());
    EXPECT_FALSE(flag.getCanShield());
}

TEST(builtInCatalogue, EffectsMarkersPickupsAndMissionObjectsHoldOnlyTheirSizes) {
    // Together these ranges take in what the other tests leave of 71 to 162: the bomb at 76, the
    // projectiles at 92 to 137 and the flag at 138 are left out because they carry more values.
    // Both ends of a range are included.
    struct {
        OBJ_TYPE first, last;
        const std::type_info* cls; // null: checked one by one below
        float size;
    } const ranges[] = {
        {71, 75, &typeid(powerupInfo), 32},    {77, 91, nullptr, 0},
        {139, 139, &typeid(persCursInfo), 16}, {140, 140, &typeid(persBuildCursInfo), 16},
        {141, 162, &typeid(powerupInfo), 32},
    };
    for (const auto& range : ranges)
        for (OBJ_TYPE type = range.first; type <= range.last; ++type) {
            SCOPED_TRACE("type " + std::to_string(type));
            objectInfo& r = recordOf(type);
            // The effects at 77 to 91 share a size of 0 but not a class, so their null entry skips
            // this check and the array below covers them.
            if (range.cls)
                EXPECT_EQ(typeid(r), *range.cls);
            EXPECT_EQ(r.maxHealth, 0.0f);
            EXPECT_EQ(r.unitTypeBits, 0);
            EXPECT_EQ(r.size.x, range.size);
            EXPECT_EQ(r.size.y, 0.0f);
            EXPECT_EQ(r.size.z, range.size);
            EXPECT_EQ(r.visibleRange, 0.0f);
            // These records are not command objects. TheShippedTextsNameEveryTypeThatHasAText
            // relies on the same cast to pass over them.
            EXPECT_EQ(dynamic_cast<comInfo*>(&r), nullptr);
        }
    // Indexed by type minus 77, so the order matters: type 81 takes index 4, flame1Info. The 15
    // entries match types 77 to 91, and adding an effect means extending both the array and the
    // loop. Types 79 and 80 share one class while still having a record each.
    const std::type_info* effects[] = {
        &typeid(trailInfo),         &typeid(disruptEffectInfo), &typeid(genericEffectInfo),
        &typeid(genericEffectInfo), &typeid(flame1Info),        &typeid(flame2Info),
        &typeid(htflareInfo),       &typeid(ltflareInfo),       &typeid(expaInfo),
        &typeid(expa241Info),       &typeid(expa481Info),       &typeid(expa482Info),
        &typeid(expg481Info),       &typeid(fire24Info),        &typeid(fire48Info)};
    for (OBJ_TYPE type = 77; type <= 91; ++type) {
        const objectInfo& effect = recordOf(type);
        EXPECT_EQ(typeid(effect), *effects[type - 77]) << type;
    }
}

// Compares addresses, not contents. A record given its own copy of a list would pass expectList in
// the row tests and fail only here.
TEST(builtInCatalogue, TheEffectListsAreSharedWhereTheirTypesShareThem) {
    // Every vehicle, aircraft and ship points at one list B.
    for (OBJ_TYPE type = 11; type <= 31; ++type)
        EXPECT_EQ(recordOf(type).getEffectList(), recordOf(10).getEffectList()) << type;
    // The buildings not named by a list of their own share A; the robot factory's E and the
    // guns' G, I, J are lists of their own even where they read the same.
    for (OBJ_TYPE type : {33, 34, 36, 70})
        EXPECT_EQ(recordOf(type).getEffectList(), recordOf(33).getEffectList()) << type;
    EXPECT_NE(recordOf(35).getEffectList(), recordOf(33).getEffectList());
    // Both rows carry the letter G, and here that must be one list in memory.
    EXPECT_EQ(recordOf(52).getEffectList(), recordOf(55).getEffectList());
    EXPECT_NE(recordOf(54).getEffectList(), recordOf(52).getEffectList());
    EXPECT_NE(recordOf(56).getEffectList(), recordOf(54).getEffectList());
}

TEST(builtInCatalogue, TheDefaultBuildListIsSharedAndTheRobotFactoryHasItsOwn) {
    // The list of type 9 serves as the reference, and it holds type 10 according to that row.
    const OBJ_TYPE* shared = recordOf(9).getBuildList();
    for (OBJ_TYPE type : {33, 36, 37, 38})
        EXPECT_EQ(recordOf(type).getBuildList(), shared) << type;
    const OBJ_TYPE* robots = recordOf(35).getBuildList();
    // Stops the test before the elements are read if the factory has no list.
    ASSERT_NE(robots, nullptr);
    EXPECT_NE(robots, shared);
    EXPECT_EQ(robots[0], 1);
    EXPECT_EQ(robots[1], 0);
}

TEST(builtInCatalogue, ResponseSoundsOfTheCommandTypes) {
    for (const soundsExpect& e : commandSounds) {
        // The record holds a pointer to its sounds, so it has to be non-null before the ids are
        // compared.
        const responseSounds* s = recordOf(e.type).sounds;
        ASSERT_NE(s, nullptr) << e.type;
        for (int kind = 0; kind < 7; ++kind)
            EXPECT_EQ(s->ids[kind], e.ids[kind]) << e.type << " kind " << kind;
        EXPECT_EQ(s->voiceSet, e.voiceSet) << e.type;
    }
    // Types 67 and 68 must point at one sound record, while 66 and 67 must not.
    EXPECT_EQ(recordOf(67).sounds, recordOf(68).sounds);
    EXPECT_NE(recordOf(66).sounds, recordOf(67).sounds);
    // The bug's record holds a sound id where the voice set stands.
    EXPECT_EQ(recordOf(23).sounds->voiceSet, 0x8085);
}

// Types 71 to 162 fall into two groups: those that use one common sound record, and those whose
// ids and voice set are all zero. The common one is taken from type 71 and its content is checked
// first, since the loop afterwards compares only addresses with it.
TEST(builtInCatalogue, ResponseSoundsOfTheOtherTypes) {
    const responseSounds* shared = recordOf(71).sounds;
    ASSERT_NE(shared, nullptr);
    const uint32_t defaults[7] = {0, 0, 0, 0, 0, 0, 0x8014};
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_EQ(shared->ids[kind], defaults[kind]) << kind;
    EXPECT_EQ(shared->voiceSet, 1);
    // The effect types that are silent. With the 46 projectiles they make 52 zero types, leaving
    // 40 of the 92 on the shared record.
    const std::vector<OBJ_TYPE> silent = {79, 80, 86, 87, 88, 89};
    for (OBJ_TYPE type = 71; type <= 162; ++type) {
        const responseSounds* s = recordOf(type).sounds;
        ASSERT_NE(s, nullptr) << type;
        const bool zeros = (type >= 92 && type <= 137) ||
                           std::find(silent.begin(), silent.end(), type) != silent.end();
        if (!zeros) {
            EXPECT_EQ(s, shared) << type;
            continue;
        }
        // Values are compared rather than addresses, so the test does not settle whether the
        // silent types share a record.
        for (uint32_t id : s->ids)
            EXPECT_EQ(id, 0u) << type;
        EXPECT_EQ(s->voiceSet, 0) << type;
    }
}

// Checks the weapon numbers against the projectile block itself instead of a transcribed row, so a
// weapon pointing at a non-projectile would show even if the row repeated the error.
TEST(builtInCatalogue, ArmedTypesFireProjectilesAndTheUnarmedNone) {
    const std::vector<OBJ_TYPE> unarmed = {9, 15, 17, 22, 23};
    for (OBJ_TYPE type = 1; type <= 31; ++type) {
        const OBJ_TYPE weapon = recordOf(type).getDefaultWeapon();
        if (std::find(unarmed.begin(), unarmed.end(), type) != unarmed.end()) {
            EXPECT_EQ(weapon, 0) << type;
            continue;
        }
        EXPECT_GE(weapon, 92) << type;
        EXPECT_LE(weapon, 137) << type;
    }
    // Buildings may be armed or not, so 0 is accepted for each. Which ones are armed is settled by
    // the weapon column of the buildings table.
    for (OBJ_TYPE type = 32; type <= 70; ++type) {
        const OBJ_TYPE weapon = recordOf(type).getDefaultWeapon();
        EXPECT_TRUE(weapon == 0 || (weapon >= 92 && weapon <= 137)) << type << " " << weapon;
    }
}

// The short name has a text number of its own, 148, unrelated to the long name's 80. The record's
// method and the free function must both arrive at it.
TEST(builtInCatalogue, TheLasersShortNameIsText148) {
    EXPECT_EQ(recordOf(1).getTextString(), 80);
    EXPECT_EQ(recordOf(1).getTextNameShort(), getString(148));
    EXPECT_EQ(getObjectShortName(1), getString(148));
}

TEST(builtInCatalogue, TheShippedTextsNameEveryTypeThatHasAText) {
    // The names below depend on the loaded text file, so a failed load ends the test at once
    // instead of reporting each type.
    ASSERT_TRUE(reloadTextStrings((std::string(JX_STAGE_DIR) + "/Symbols/jxstrings.h").c_str()));
    for (OBJ_TYPE type = 1; type <= 162; ++type) {
        objectInfo& r = recordOf(type);
        // Passes over records that are not command objects and those with text number 0, such as
        // types 45, 50 and 132, which have no name to look up.
        if (!dynamic_cast<comInfo*>(&r) || r.getTextString() == 0)
            continue;
        EXPECT_STRNE(r.getTextName(), "") << type;
        EXPECT_STRNE(r.getTextNameShort(), "") << type;
    }
    // Non-empty names alone would not reveal texts shifted by a line. These two pin text numbers
    // 80 and 353 to their known words.
    EXPECT_STREQ(recordOf(1).getTextName(), "Laser");
    EXPECT_STREQ(recordOf(138).getTextName(), "Territory Flag");
}

TEST(builtInCatalogue, TheClassTablesFollowTheBuiltInRecords) {
    // The class lists and minimum levels are derived from the records, so these three calls have
    // to run before the getters are asked.
    objectInfo::buildUnitClassLists();
    objectInfo::buildBuildingClassLists();
    objectInfo::computeMinTechLevels();
    // Turns a counted array into a vector: element 0 is the count and the types follow, so 2, 37,
    // 38 becomes {37, 38}. A null list becomes {-1}, which equals no expected list and so shows up
    // as a failure instead of a crash.
    const auto listOf = [](const int32_t* list) {
        return list ? std::vector<int32_t>(list + 1, list + 1 + list[0]) : std::vector<int32_t>{-1};
    };
    // Indexed by unit class, with the types of each class in ascending order. Index 0 is a filler
    // the loop skips, and class 2 is empty because no unit row carries it.
    const std::vector<std::vector<int32_t>> unitLists = {
        {},
        {20, 21, 22, 23, 24, 25, 26},
        {},
        {10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
        {1, 2, 3, 4, 5, 6, 7, 8},
        {27, 28, 29, 30, 31},
        {9},
    };
    for (int cls = 1; cls <= 6; ++cls) {
        const int32_t* list = objectInfo::getUnitClassList(cls);
        // Here a null list counts as empty, so a class without units may answer either null or a
        // count of 0.
        EXPECT_EQ(list ? listOf(list) : std::vector<int32_t>{}, unitLists[cls]) << cls;
    }
    // These are the rows with building class 9. Type 54 is absent from the run of guns because its
    // class is 7.
    EXPECT_EQ(listOf(objectInfo::getBuildingClassList(9)),
              (std::vector<int32_t>{39, 40, 41, 42, 43, 52, 53, 55, 56}));
    EXPECT_EQ(listOf(objectInfo::getBuildingClassList(3)), (std::vector<int32_t>{37, 38}));
    EXPECT_EQ(listOf(objectInfo::getBuildingClassList(16)), (std::vector<int32_t>{48}));
    // Each unit and building record starts at tech level 1, as expectCommandDefaults checks, so
    // the minimum over a class that has members is 1.
    EXPECT_EQ(objectInfo::getMinUnitClassTechLevel(1), 1);
    EXPECT_EQ(objectInfo::getMinBuildingClassTechLevel(9), 1);
}

} // namespace
