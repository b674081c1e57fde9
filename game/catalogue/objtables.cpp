// The tables derived from the object type records and the look-ups by type: model extents, the
// types of each unit and building class, each class's lowest tech level, cargo sizes, who may
// act on whom, the command panel's type sets, and the names of the object types.
#include "catalogue/objinfo.h"

#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// The lowest tech level every class starts from, and the highest there is.
constexpr uint8_t kTopTechLevel = 7;

// Type numbers are positions in objTypeNames: 1 is Laser, 9 Construction Robot, 31 MissShip, 32
// Radar, 70 Senate. Units and buildings are told apart by these ranges alone, so moving a name
// there means moving these bounds too.
constexpr OBJ_TYPE kFirstUnit = 1;
constexpr OBJ_TYPE kLastUnit = 31;
constexpr OBJ_TYPE kLastRobot = 9;
constexpr OBJ_TYPE kFirstBuilding = 32;
constexpr OBJ_TYPE kLastBuilding = 70;
constexpr OBJ_TYPE kConstructionRobot = 9;
constexpr OBJ_TYPE kShipyard = 51;
// The flag lies outside the building range, so isBuildingOrFlagType has to name it separately.
constexpr OBJ_TYPE kTerritoryFlag = 138;

// {count, type, type, ...} per class; entry 0 (N/A) is never built.
int32_t* buildingClassLists[kBuildingClasses];
// The tables own these arrays. As statics they start out null, so the first build deletes nothing.
// A pointer handed out by a getter dies at the next build or free.
int32_t* unitClassLists[kUnitClasses];

// Starting at the top lets lowerTo work as a running minimum; a class that no record belongs to
// stays at 7.
uint8_t minUnitClassTechLevel[kUnitClasses] = {7, 7, 7, 7, 7, 7, 7};
uint8_t minBuildingClassTechLevel[kBuildingClasses] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                                       7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// Both an out-of-range number and an empty table slot give null, so callers have one test to make
// before they use a record.
objectInfo* recordOf(OBJ_TYPE type) {
    return type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// Counts first, then fills, so the array is allocated once at its exact size. Both passes must
// apply the same test, or the second would write past the end. Both bounds are inclusive. Matches
// 1, 2 and 5 give {3, 1, 2, 5}; no match gives {0}, not null.
template <class Matches> int32_t* newClassList(OBJ_TYPE first, OBJ_TYPE last, Matches matches) {
    int32_t count = 0;
    for (OBJ_TYPE t = first; t <= last; ++t)
        if (objectInfoTable[t] && matches(*objectInfoTable[t]))
            ++count;
    int32_t* list = new int32_t[size_t(count) + 1];
    list[0] = count;
    int32_t at = 1;
    for (OBJ_TYPE t = first; t <= last; ++t)
        if (objectInfoTable[t] && matches(*objectInfoTable[t]))
            list[at++] = t;
    return list;
}

// A unit is listed under every class found in its seven sub-class slots, so it can stand in
// several lists. The lowest tech levels go by getUnitClassType instead, which gives one class per
// unit.
bool hasUnitClass(objectInfo& record, int cls) {
    for (int n = 0; n < 7; ++n)
        if (record.getUnitSubClassType(n) == cls)
            return true;
    return false;
}

// Only ever moves an entry down: levels 5, 3 and 4 in turn take a fresh entry from 7 to 5, then 3,
// and leave it there. A class outside the table is ignored.
void lowerTo(uint8_t* table, int entries, int cls, uint8_t techLevel) {
    if (cls >= 0 && cls < entries && table[cls] > techLevel)
        table[cls] = techLevel;
}

} // namespace

// --- Model extents ---

void objectInfo::computeModelExtents() {
    // Without an engine nothing can be measured, and each record keeps the size it already has.
    if (!the3dEngine)
        return;
    // Type 0 is the Null Object and is not measured.
    for (OBJ_TYPE t = 1; t < kObjectTypes; ++t) {
        if (!objectInfoTable[t])
            continue;
        oxCVector3d extent;
        // The whole model: its root alone (a group, mostly) would measure nothing, and the
        // line of fire would run along the ground.
        the3dEngine->getModelExtent(extent, t);
        // This overwrites the whole size, including one set earlier through setModelExtentOf.
        objectInfoTable[t]->size = objsize(extent.x, extent.y, extent.z);
    }
}

// --- Class lists and lowest tech levels ---

void objectInfo::freeClassLists() {
    // The loop variable is a reference so that the null lands in the table itself. A plain copy
    // would leave the freed pointer behind, and the next build would delete it a second time.
    for (int32_t*& list : buildingClassLists) {
        delete[] list;
        list = nullptr;
    }
    for (int32_t*& list : unitClassLists) {
        delete[] list;
        list = nullptr;
    }
}

void objectInfo::buildBuildingClassLists() {
    for (int cls = 1; cls < kBuildingClasses; ++cls) {
        // Freeing the old list first lets the build be repeated after the records change. Anyone
        // who kept a pointer from getBuildingClassList must fetch it again.
        delete[] buildingClassLists[cls];
        buildingClassLists[cls] =
            newClassList(kFirstBuilding, kLastBuilding, [cls](objectInfo& record) {
                // A building has a single class, so it appears in at most one list, unlike a unit.
                return record.getBuildingClassType() == cls;
            });
    }
}

void objectInfo::buildUnitClassLists() {
    for (int cls = 1; cls < kUnitClasses; ++cls) {
        // As with the buildings, a rebuild replaces the array, so lists fetched earlier are no
        // longer valid.
        delete[] unitClassLists[cls];
        unitClassLists[cls] = newClassList(
            kFirstUnit, kLastUnit, [cls](objectInfo& record) { return hasUnitClass(record, cls); });
    }
}

// Levels can only sink here. If the records' tech levels have risen since the last run,
// resetDerivedTables must come first, or the old minimum stays in place.
void objectInfo::computeMinTechLevels() {
    for (OBJ_TYPE t = kFirstUnit; t <= kLastUnit; ++t)
        if (objectInfo* record = objectInfoTable[t])
            lowerTo(minUnitClassTechLevel, kUnitClasses, record->getUnitClassType(),
                    record->getTechLevel());
    for (OBJ_TYPE t = kFirstBuilding; t <= kLastBuilding; ++t) {
        objectInfo* record = objectInfoTable[t];
        // Buildings of BUILDING_CLASS_NONE set no minimum. The unit loop makes no such exception
        // and relies on the range check in lowerTo.
        if (record && record->getBuildingClassType() != BUILDING_CLASS_NONE)
            lowerTo(minBuildingClassTechLevel, kBuildingClasses, record->getBuildingClassType(),
                    record->getTechLevel());
    }
}

// Null is returned for class 0, for a class out of range, and also for a valid class before the
// lists are built or after they are freed. Otherwise the first element is the count and the types
// follow it. The caller must not delete the array.
const int32_t* objectInfo::getBuildingClassList(int cls) {
    return cls >= 1 && cls < kBuildingClasses ? buildingClassLists[cls] : nullptr;
}

const int32_t* objectInfo::getUnitClassList(int cls) {
    return cls >= 1 && cls < kUnitClasses ? unitClassLists[cls] : nullptr;
}

// 0 means the class is out of range, while a valid class without any unit reports 7. Class 0 is
// accepted here, though getUnitClassList refuses it.
uint8_t objectInfo::getMinUnitClassTechLevel(int cls) {
    return cls >= 0 && cls < kUnitClasses ? minUnitClassTechLevel[cls] : 0;
}

uint8_t objectInfo::getMinBuildingClassTechLevel(int cls) {
    return cls >= 0 && cls < kBuildingClasses ? minBuildingClassTechLevel[cls] : 0;
}

// Leaves the tables empty, not rebuilt: the list getters return null until both build methods have
// run again, and the minima stand at 7 until computeMinTechLevels has run.
void objectInfo::resetDerivedTables() {
    freeClassLists();
    // memset sets bytes, which is right only because the entries are uint8_t. With a wider type
    // each entry would become a pattern of repeated sevens.
    std::memset(minUnitClassTechLevel, kTopTechLevel, sizeof minUnitClassTechLevel);
    std::memset(minBuildingClassTechLevel, kTopTechLevel, sizeof minBuildingClassTechLevel);
}

// --- Cargo, orders and the command panel's sets ---

int objectInfo::getCargoSize(OBJ_TYPE type) {
    // Robots are types 1 to 9 and are settled here, so the switch only has to name vehicles.
    if (isRobotType(type))
        return 1;
    // A Hummer (16) gives 4, a Mortar Tank (13) gives 8, and a type not named, such as the Heavy
    // Tank (10), gives 1000.
    switch (type) {
    case 11:
    case 15:
    case 16:
        return 4;
    case 12:
    case 13:
    case 17:
        return 8;
    default:
        return 1000;
    }
}

bool objectInfo::canActOn(OBJ_TYPE actor, OBJ_TYPE target) {
    // Having no weapons rules an actor out, except for the construction robot. A type without a
    // record counts as having no weapons, so it is turned away here too.
    if (getMaxWeaponsOf(actor) == 0 && actor != kConstructionRobot)
        return false;
    if (isBuildingOrFlagType(actor))
        return false;
    const unitClassType actorClass = getUnitClassOf(actor);
    // Buildings and the flag are settled before unit classes are compared. A sea unit may act on
    // the shipyard alone among them; any other actor that got this far may act on them all.
    if (isBuildingOrFlagType(target))
        return actorClass != UNIT_CLASS_SEA || target == kShipyard;
    const unitClassType targetClass = getUnitClassOf(target);
    switch (actorClass) {
    case UNIT_CLASS_GROUND:
    case UNIT_CLASS_GROUND_VEHICLE:
    case UNIT_CLASS_GROUND_ROBOT:
    case UNIT_CLASS_CONSTRUCTION:
        // Only air and sea targets are refused. A target without a record has UNIT_CLASS_NONE and
        // therefore passes, whereas the sea case below turns it down.
        return targetClass != UNIT_CLASS_AIR && targetClass != UNIT_CLASS_SEA;
    case UNIT_CLASS_SEA:
        return targetClass == UNIT_CLASS_SEA;
    default:
        // Air units end here, as do armed actors of no class, and they may act on any target that
        // is left.
        return true;
    }
}

// Works by exclusion: a number that is neither named here nor within 60 to 70 counts as listed,
// units included. So 59 is listed, 60 and 70 are not, and 71 is again.
bool objectInfo::isClassListed(OBJ_TYPE type) {
    switch (type) {
    case 23:
    case 36:
    case 37:
    case 39:
    case 41:
    case 42:
    case 43:
    case 45:
    case 51:
        return false;
    default:
        return type < 60 || type > 70;
    }
}

bool objectInfo::isFactoryType(OBJ_TYPE type) {
    // The range takes in Weapons Factory, Air Hanger, Robot Factory and Command Centre; the
    // shipyard, at 51, stands apart from them.
    return (type >= 33 && type <= 36) || type == kShipyard;
}

bool objectInfo::isRobotType(OBJ_TYPE type) {
    return type >= kFirstUnit && type <= kLastRobot;
}

bool objectInfo::isBuildingOrFlagType(OBJ_TYPE type) {
    return (type >= kFirstBuilding && type <= kLastBuilding) || type == kTerritoryFlag;
}

// --- Look-ups by type ---

objectInfo::buildingClassType objectInfo::getBuildingClassOf(OBJ_TYPE type) {
    // Like the other look-ups here, this accepts any type number: one outside the table or without
    // a record yields a neutral value instead of an error. A caller that must tell a missing
    // record from a real zero or none cannot do so from the result.
    objectInfo* record = recordOf(type);
    return record ? record->getBuildingClassType() : BUILDING_CLASS_NONE;
}

objectInfo::unitClassType objectInfo::getUnitClassOf(OBJ_TYPE type) {
    objectInfo* record = recordOf(type);
    return record ? record->getUnitClassType() : UNIT_CLASS_NONE;
}

objectInfo::unitClassType objectInfo::getUnitSubClassOf(OBJ_TYPE type, int n) {
    objectInfo* record = recordOf(type);
    // Only the type is checked here; n goes to the record as it is.
    return record ? record->getUnitSubClassType(n) : UNIT_CLASS_NONE;
}

uint8_t objectInfo::getTechLevelOf(OBJ_TYPE type) {
    objectInfo* record = recordOf(type);
    return record ? record->getTechLevel() : 0;
}

int objectInfo::getMaxWeaponsOf(OBJ_TYPE type) {
    objectInfo* record = recordOf(type);
    return record ? record->getMaxWeapons() : 0;
}

OBJ_TYPE objectInfo::getDefaultWeaponOf(OBJ_TYPE type) {
    objectInfo* record = recordOf(type);
    // The fallback 0 is also the number of the Null Object.
    return record ? record->getDefaultWeapon() : 0;
}

UNIT_TYPE objectInfo::getCanShootOf(OBJ_TYPE shotType, int weapon) {
    objectInfo* record = recordOf(shotType);
    return record ? record->getCanShoot(weapon) : 0;
}

int objectInfo::getNumShotsOf(OBJ_TYPE shotType, int weapon) {
    objectInfo* record = recordOf(shotType);
    return record ? record->getNumShots(weapon) : 0;
}

UNIT_TYPE objectInfo::getUnitTypeBitsOf(OBJ_TYPE type) {
    objectInfo* record = recordOf(type);
    return record ? record->unitTypeBits : 0;
}

float objectInfo::getModelExtentYOf(OBJ_TYPE type) {
    objectInfo* record = recordOf(type);
    // The height is whatever computeModelExtents or setModelExtentOf stored last; nothing is
    // measured at this point.
    return record ? record->size.y : 0.0f;
}

float objectInfo::getModelExtentZOf(OBJ_TYPE type) {
    objectInfo* record = recordOf(type);
    return record ? record->size.z : 0.0f;
}

void objectInfo::setModelExtentOf(OBJ_TYPE type, const objsize& extent) {
    // Without a record the extent is dropped silently. A later computeModelExtents with an engine
    // present replaces what is stored here.
    if (objectInfo* record = recordOf(type))
        record->size = extent;
}

int objectInfo::getMaxTechLevel() {
    return maxTechLevel;
}

// --- Names ---

const char* const unitClassNames[kUnitClasses] = {
    "N/A", "Air", "Ground", "Ground Vehicle", "Ground Robot", "Sea", "Construction",
};

// The array's size is fixed by kBuildingClasses, so a string left out would compile and leave a
// null pointer at the end, with every later name moved up by one.
const char* const buildingClassNames[kBuildingClasses] = {
    "N/A",
    "Command Centre",
    "Air Factory",
    "Ground Factory",
    "Ground Robot Factory",
    "Ground Vehicle Factory",
    "Sea Factory",
    "Air Defence",
    "Ground Attack",
    "Ground Defence",
    "Missile Defence",
    "Cargo Building",
    "Comms Tower",
    "Gnd Veh Repair Centre",
    "Misc Mission Structure",
    "Radar",
    "Refinery",
    "Research Centre",
    "Store",
    "Teleporter",
    "Upgraded Wall Tower",
    "Wall/Wall Part",
};

// getObjectTypeByName returns the position of a match as the type number, so entries may not be
// reordered or dropped. Spellings count as well: names are compared exactly, and changing "Meduim
// Tank" or "Prision" would stop files that use those words from finding their type.
const char* const objTypeNames[kObjectTypes] = {
    "Null Object",
    "Laser",
    "Psycho",
    "Pyro",
    "Tough",
    "Sniper",
    "Exexpert",
    "Spy",
    "Engineer",
    "Construction Robot",
    "Heavy Tank",
    "Light Tank",
    "Meduim Tank",
    "Mortar Tank",
    "Mobile Missile",
    "APC",
    "Hummer",
    "Mradar",
    "Shockv",
    "Disrupter",
    "Scout",
    "Attack Copter",
    "Bomber Copter",
    "Bug",
    "Wasp",
    "Stealth",
    "Fighter",
    "Gunboat",
    "Cruiser",
    "Destroyer",
    "Battlecruiser",
    "MissShip",
    "Radar",
    "Weapons Factory",
    "Air Hanger",
    "Robot Factory",
    "Command Centre",
    "Tech Centre",
    "Weather Centre",
    "Wall Tower",
    "Def Tower",
    "Wall",
    "Wall Gate",
    "Bridge",
    "teleporter",
    "repairbay",
    "bunker",
    "researchf",
    "refinery",
    "forcegenerator",
    "Converter2",
    "Shipyard",
    "Anti Tank Gun",
    "Heavy Gun",
    "Anti Air Gun",
    "Gun Tower",
    "Anti Missile Gun",
    "Mine1",
    "Mine2",
    "Store1",
    "Atta Heli Debris",
    "Tran Heli Debris",
    "Prision",
    "POW Camp",
    "Comms Tower",
    "Intelligence",
    "Interrogation",
    "Vault",
    "Manufacture Facility",
    "Viper HQ",
    "Senate",
    "Black Box Flight Recorder",
    "Electronic Device",
    "Video Cassette containing CCTV Footage",
    "Storage Device",
    "Bulletproof Case",
    "Timebomb",
    "Trail",
    "DisruptEffect",
    "Smoke 16",
    "Smoke 32",
    "Flame1",
    "Flame2",
    "HTFlare",
    "LTFlare",
    "Expa",
    "Expa241",
    "Expa481",
    "Expa482",
    "Expg481",
    "Fire24",
    "Fire48",
    "Robot laser",
    "Psycho bullet",
    "Pyro bullet",
    "Tough bullet",
    "Sniper bullet",
    "Exexpert bullet",
    "Spy bullet",
    "Engineer bullet",
    "Const rob bullet",
    "Htank bullet",
    "Ltank bullet",
    "Medium Tank bullet",
    "Mortar Tank bullet",
    "Attaheli bullet",
    "Attaheli bullet 2",
    "Tranheli bomb",
    "Wasp bullet",
    "Wasp bullet 2",
    "Gunboat bullet",
    "Mobmiss bullet",
    "Apc bullet",
    "Hummer bullet",
    "Mradar bullet",
    "Shockv bullet",
    "Disrupter bullet",
    "Cruiser bullet",
    "Cruiser bullet 2",
    "Destroyer bullet",
    "Battlecruiser bullet",
    "Scout bullet",
    "Scout bullet 2",
    "Awacs bullet",
    "Awacs bullet 2",
    "Stealth bullet",
    "Stealth bullet 2",
    "Fighter bullet",
    "Fighter bullet 2",
    "missShip bullet",
    "Anti Tankgun bullet",
    "Heavygun bullet",
    "Samsite bullet",
    "WeatherCentre bullet",
    "Forcegen bullet",
    "Antiair bullet",
    "Guntower bullet",
    "Antimissilegun bullet",
    "Terr flag",
    "Persist cursor",
    "Persist build cursor",
    "Silver Experience Power-up",
    "Gold Experience Power-up",
    "Silver Strength Power-up",
    "Gold Strength Power-up",
    "Silver Armour Power-up",
    "Gold Armour Power-up",
    "Silver Speed Power-up",
    "Gold Speed Power-up",
    "Silver Health Power-up",
    "Gold Health Power-up",
    "Silver Cash Power-up",
    "Gold Cash Power-up",
    "Silver Construction Robots Power-up",
    "Silver Allegiance Change Power-up",
    "Silver Air-strike Power-up",
    "Silver Teleport Power-up",
    "Silver Radiation Power-up",
    "Silver Reveal Map Power-up",
    "Super Halloran Rocket Fuel Power-up",
    "Northlight Shades Power-up",
    "Silver Viral Attack Power-up",
    "Silver Disable Defences Power-up",
    "Terr dummy",
    "Manufacture Facilitya",
    "Manufacture Facilityb",
    "Manufacture Facilityc",
    "Manufacture Facilityd",
    "Manufacture Facilitye",
};

namespace {

// A second name for a type. The number is written out, so it does not follow when objTypeNames is
// rearranged.
struct alias {
    const char* name;
    OBJ_TYPE type;
};

// Names older level and tuning files use, tried after the table in this order.
constexpr alias legacyAliases[] = {
    {"Grunt", 1},
    {"Anti Air", 54},
    {"Guntower", 52},
    {"Supergun", 53},
    {"Converter1", 48},
    {"Heliport", 34},
    {"Awacs", 24},
    {"submarine", 31},
    {"Store1", 59},
    {"Manufacture Facility", 68},
    {"Man Fac Pipe", 164},
    {"man fac store", 165},
    {"Man Fac Sea", 166},
    {"Man Fac Tank", 167},
    {"Man Fac Tank B", 168},
};

} // namespace

// The match is exact and case-sensitive: "teleporter" is found, "Teleporter" is not. Null and
// unknown names both give 0, which is also the answer for "Null Object", so 0 does not prove that
// the name was found.
OBJ_TYPE objectInfo::getObjectTypeByName(const char* name) {
    if (!name)
        return 0;
    // The table goes first, so a current name wins over an alias spelled the same.
    for (OBJ_TYPE t = 0; t < kObjectTypes; ++t)
        if (std::strcmp(objTypeNames[t], name) == 0)
            return t;
    // "Grunt", for example, is not in the table, reaches this loop and comes back as type 1, the
    // Laser.
    for (const alias& a : legacyAliases)
        if (std::strcmp(a.name, name) == 0)
            return a.type;
    return 0;
}
