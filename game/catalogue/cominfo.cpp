// The command-object records: what every owned type holds (costs, texts, terrain, tech level,
// limits), the robots' and vehicles' speed, aggression and classes, the buildings' class,
// storage and upgrade table, the territory flag, and the building leaves with values of their
// own.
#include "catalogue/objinfo.h"
#include "catalogue/objleaves.h"

#include "shell/textstrings.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// Tech levels 2..7 give six entries, and level n sits at index n - 2, so level 7 uses index 5.
// This count and the range in isUpgradeTechLevel must change together.
constexpr int kUpgradeEntries = 6;
// A refinery always stores this much.
constexpr uint32_t kRefineryStorage = 2000;

// Gives the caller an array of its own to release with delete[]. The zero fill matters because
// getUpgradeAvailable reads a zero entry as "no upgrade to this level".
int8_t* newUpgradeTable() {
    int8_t* table = new int8_t[kUpgradeEntries];
    std::memset(table, 0, kUpgradeEntries);
    return table;
}

// Guards the index into the upgrade table: level 1 would give index -1 and level 8 would give
// index 6.
bool isUpgradeTechLevel(int techLevel) {
    return techLevel >= 2 && techLevel <= 7;
}

// Guards the index into a unit's class array. Entry 0 is the main class, and 1..6 are further
// subclasses.
bool isClassEntry(int n) {
    return n >= 0 && n < 7;
}

} // namespace

// --- comInfo ---

comInfo::comInfo(float materialCost, const OBJ_TYPE* buildList, TERRAIN_TYPE_BIT canGoOn,
                 TERRAIN_TYPE_BIT cannotGoOn, const effectListEntry* effectList,
                 JXSTRING_TYPE textString, OBJ_TYPE defaultWeapon, float armour, BM_ID buildIcon,
                 uint8_t techLevel, bool useBuildTimeMultiplier, uint32_t buildTimeMultiplier,
                 signed char maxAvailable)
    : materialCost(materialCost), buildList(buildList), canGoOn(canGoOn), cannotGoOn(cannotGoOn),
      effectList(effectList), textString(textString), defaultWeapon(defaultWeapon), armour(armour),
      buildIcon(buildIcon), techLevel(techLevel), useBuildTimeMultiplier(useBuildTimeMultiplier),
      buildTimeMultiplier(buildTimeMultiplier), maxAvailable(maxAvailable) {}

// Builds a complete record from two halves: the objectInfo values come from root, the owned-type
// values from part. The objectInfo half of part is ignored, its maxWeapons is not taken over (the
// new record starts at 1), and its user name is not copied here.
comInfo::comInfo(const objectInfo& root, const comInfo& part)
    : objectInfo(root), maxWeapons(1), materialCost(part.materialCost), buildList(part.buildList),
      canGoOn(part.canGoOn), cannotGoOn(part.cannotGoOn), effectList(part.effectList),
      textString(part.textString), defaultWeapon(part.defaultWeapon), armour(part.armour),
      buildIcon(part.buildIcon), techLevel(part.techLevel),
      useBuildTimeMultiplier(part.useBuildTimeMultiplier),
      buildTimeMultiplier(part.buildTimeMultiplier), maxAvailable(part.maxAvailable) {}

OBJ_TYPE comInfo::getDefaultWeapon() {
    return defaultWeapon;
}
void comInfo::setDefaultWeapon(OBJ_TYPE weapon) {
    defaultWeapon = weapon;
}
float comInfo::getArmour() {
    return armour;
}
void comInfo::setArmour(float value) {
    armour = value;
}
float comInfo::getMaterialCost() {
    return materialCost;
}
void comInfo::setMaterialCost(float cost) {
    materialCost = cost;
}
const OBJ_TYPE* comInfo::getBuildList() {
    return buildList;
}
// Keeps the pointer and makes no copy, so the array has to stay alive for as long as the record
// refers to it.
void comInfo::setBuildList(const OBJ_TYPE* list) {
    buildList = list;
}
TERRAIN_TYPE_BIT comInfo::getCanGoOn() {
    return canGoOn;
}
void comInfo::setCanGoOn(TERRAIN_TYPE_BIT bits) {
    canGoOn = bits;
}
TERRAIN_TYPE_BIT comInfo::getCannotGoOn() {
    return cannotGoOn;
}
void comInfo::setCannotGoOn(TERRAIN_TYPE_BIT bits) {
    cannotGoOn = bits;
}
const effectListEntry* comInfo::getEffectList() {
    return effectList;
}
const char* comInfo::getTextName() {
    return getString(textString);
}
// Works in two steps: the number of the long name is mapped to the number of the short one, then
// that text is fetched. Text 80, for example, is looked up as text 148.
const char* comInfo::getTextNameShort() {
    return getString(getShortText(textString));
}
JXSTRING_TYPE comInfo::getTextString() {
    return textString;
}
// Hands out the record's own buffer, so the text changes with the next setUserName and the pointer
// dies with the record.
const char* comInfo::getUserName() {
    return userName;
}
// The size passed is that of the array in the record, which keeps the limit right if the array is
// resized.
void comInfo::setUserName(const char* name) {
    copyText(userName, name, sizeof userName);
}
void comInfo::setMaxWeapons(int count) {
    maxWeapons = count;
}
int comInfo::getMaxWeapons() {
    return maxWeapons;
}
BM_ID comInfo::getBuildIcon() {
    return buildIcon;
}
uint8_t comInfo::getTechLevel() {
    return techLevel;
}
void comInfo::setTechLevel(uint8_t level) {
    techLevel = level;
}
bool comInfo::getUseBuildTimeMultiplier() {
    return useBuildTimeMultiplier;
}
void comInfo::setUseBuildTimeMultiplier(bool flag) {
    useBuildTimeMultiplier = flag;
}
uint32_t comInfo::getBuildTimeMultiplier() {
    return buildTimeMultiplier;
}
void comInfo::setBuildTimeMultiplier(uint32_t multiplier) {
    buildTimeMultiplier = multiplier;
}
signed char comInfo::getMaxAvailable() {
    return static_cast<signed char>(maxAvailable);
}
void comInfo::setMaxAvailable(signed char max) {
    maxAvailable = max;
}

JXSTRING_TYPE objectInfo::getShortText(JXSTRING_TYPE text) {
    // The short names follow the long ones in the text strings, in runs with a few swapped
    // pairs and gaps between them.
    if (text >= 80 && text <= 103)
        return text + 68;
    // This pair is swapped: an offset of 67 would give 172 for 105 and 173 for 106, but the short
    // texts stand the other way round.
    if (text == 105)
        return 173;
    if (text == 106)
        return 172;
    if (text >= 107 && text <= 112)
        return text + 67;
    // Another swapped pair: 113 goes to 181 and 114 to 180, while the runs on both sides of it
    // keep the offset of 67.
    if (text == 113)
        return 181;
    if (text == 114)
        return 180;
    if (text >= 115 && text <= 145)
        return text + 67;
    if (text == 146)
        return 212;
    if (text == 147)
        return 214;
    // A number with no short form comes back unchanged, so the long name is shown instead. Text
    // 104 takes this path because it lies between the first run and the first pair.
    return text;
}

// Can be called with any type number. A number outside the table, or an entry without a record,
// gives text 61.
const char* getObjectShortName(OBJ_TYPE type) {
    // The range tests must stay in front of the table access, since they keep the index valid. The
    // null test covers entries that hold no record.
    if (type < 0 || type >= kObjectTypes || !objectInfoTable[type])
        return getString(61);
    return objectInfoTable[type]->getTextNameShort();
}

// --- Units: robots and vehicles ---

mobileInfo::mobileInfo(float movementSpeed, AGGRESSION_STATE aggression, unitClassType cls,
                       bool canCloak, bool canShield)
    : movementSpeed(movementSpeed), canCloak(canCloak), canShield(canShield),
      aggressionLevelBits(aggression) {
    // Only the main class is set here; entries 1..6 are filled through setUnitSubClassType.
    unitClass[0] = cls;
}

// The comInfo values come from com and not from the comInfo half of part, which contributes only
// the unit's own fields.
mobileInfo::mobileInfo(const objectInfo& root, const comInfo& com, const mobileInfo& part)
    : comInfo(root, com), movementSpeed(part.movementSpeed), canCloak(part.canCloak),
      canShield(part.canShield), aggressionLevelBits(part.aggressionLevelBits) {
    // Just the main class is carried over. Subclasses already set on part have to be set again on
    // the new record.
    unitClass[0] = part.unitClass[0];
}

float mobileInfo::getMovementSpeed() {
    return movementSpeed;
}
void mobileInfo::setMovementSpeed(float speed) {
    movementSpeed = speed;
}
bool mobileInfo::getCanCloak() {
    return canCloak;
}
void mobileInfo::setCanCloak(bool use) {
    canCloak = use;
}
bool mobileInfo::getCanShield() {
    return canShield;
}
void mobileInfo::setCanShield(bool use) {
    canShield = use;
}
AGGRESSION_STATE mobileInfo::getAggressionLevelBits() {
    return aggressionLevelBits;
}
void mobileInfo::setAggressionLevelBits(AGGRESSION_STATE bits) {
    aggressionLevelBits = bits;
}
objectInfo::unitClassType mobileInfo::getUnitClassType() {
    return unitClass[0];
}
void mobileInfo::setUnitClassType(unitClassType cls) {
    unitClass[0] = cls;
}
// An index outside 0..6 answers UNIT_CLASS_NONE. Index 0 reads the same entry as getUnitClassType.
objectInfo::unitClassType mobileInfo::getUnitSubClassType(int subClassNum) {
    return isClassEntry(subClassNum) ? unitClass[subClassNum] : UNIT_CLASS_NONE;
}
// Index 0 overwrites the main class, and an index outside 0..6 is ignored without a sign to the
// caller.
void mobileInfo::setUnitSubClassType(int subClassNum, unitClassType cls) {
    if (isClassEntry(subClassNum))
        unitClass[subClassNum] = cls;
}

vehicleInfo::vehicleInfo(float movementSpeed, AGGRESSION_STATE aggression, unitClassType cls,
                         bool snipable, bool canCloak, bool canShield)
    : mobileInfo(movementSpeed, aggression, cls, canCloak, canShield), snipable(snipable) {}

// The same part serves twice: its mobileInfo half goes to the base constructor, and its own field
// is copied here.
vehicleInfo::vehicleInfo(const objectInfo& root, const comInfo& com, const vehicleInfo& part)
    : mobileInfo(root, com, part), snipable(part.snipable) {}

bool vehicleInfo::getSnipable() {
    return snipable;
}
void vehicleInfo::setSnipable(bool value) {
    snipable = value;
}

// --- Buildings ---

buildingInfo::buildingInfo() : upgradeTable(newUpgradeTable()) {}

// The upgrade table is not a parameter: each new building starts with six zero entries, to be
// filled through setUpgrade.
buildingInfo::buildingInfo(uint32_t rowsClear, buildingClassType cls, uint32_t maxStorage,
                           bool snipable, bool canCloak, bool canShield)
    : snipable(snipable), canCloak(canCloak), canShield(canShield), rowsClear(rowsClear),
      buildingClass(cls), maxStorage(maxStorage), upgradeTable(newUpgradeTable()) {}

// The new record gets an empty table of its own, not the one of part. Sharing the pointer would
// make both destructors delete the same array, and upgrades set on part must be set again here.
buildingInfo::buildingInfo(const objectInfo& root, const comInfo& com, const buildingInfo& part)
    : comInfo(root, com), snipable(part.snipable), canCloak(part.canCloak),
      canShield(part.canShield), rowsClear(part.rowsClear), buildingClass(part.buildingClass),
      maxStorage(part.maxStorage), upgradeTable(newUpgradeTable()) {}

// Each constructor in this file allocates a separate table, so the record is its one owner and
// releases it here.
buildingInfo::~buildingInfo() {
    delete[] upgradeTable;
}

bool buildingInfo::getSnipable() {
    return snipable;
}
void buildingInfo::setSnipable(bool value) {
    snipable = value;
}
bool buildingInfo::getCanCloak() {
    return canCloak;
}
void buildingInfo::setCanCloak(bool use) {
    canCloak = use;
}
bool buildingInfo::getCanShield() {
    return canShield;
}
void buildingInfo::setCanShield(bool use) {
    canShield = use;
}
uint32_t buildingInfo::getRowsClear() {
    return rowsClear;
}
objectInfo::buildingClassType buildingInfo::getBuildingClassType() {
    return buildingClass;
}
void buildingInfo::setBuildingClassType(buildingClassType cls) {
    buildingClass = cls;
}

void buildingInfo::setUpgrade(int techLevel, int commCentreTechLevel) {
    // The table has one entry per tech level 2..7; nothing else is stored.
    if (isUpgradeTechLevel(techLevel))
        upgradeTable[techLevel - 2] = static_cast<int8_t>(commCentreTechLevel);
}

// A level outside 2..7 answers 0, the same as a level whose entry was not set.
int buildingInfo::getUpgradeAvailability(int techLevel) {
    return isUpgradeTechLevel(techLevel) ? upgradeTable[techLevel - 2] : 0;
}

// Scans upwards from level 2 and returns the lowest level whose entry is set and is within the
// command centre's level. With entries 3, 5, 0, 0, 0, 0, a centre at level 4 gives 2, because 3 <=
// 4 at index 0; a centre at level 2 meets neither 3 nor 5 and gives 0.
int buildingInfo::getUpgradeAvailable(int commCentreTechLevel) {
    for (int i = 0; i < kUpgradeEntries; ++i)
        if (upgradeTable[i] != 0 && upgradeTable[i] <= commCentreTechLevel)
            return i + 2;
    return 0;
}

void buildingInfo::setMaxStorage(uint32_t max) {
    maxStorage = max;
}
uint32_t buildingInfo::getMaxStorage() {
    return maxStorage;
}

ownAggressionBuildingInfo::ownAggressionBuildingInfo(AGGRESSION_STATE aggression)
    : aggressionLevelBits(aggression) {}

// Three sources are joined: com for the owned-type values, building for the building values, and
// part for nothing but the aggression level.
ownAggressionBuildingInfo::ownAggressionBuildingInfo(const objectInfo& root, const comInfo& com,
                                                     const buildingInfo& building,
                                                     const ownAggressionBuildingInfo& part)
    : buildingInfo(root, com, building), aggressionLevelBits(part.aggressionLevelBits) {}

AGGRESSION_STATE ownAggressionBuildingInfo::getAggressionLevelBits() {
    return aggressionLevelBits;
}
void ownAggressionBuildingInfo::setAggressionLevelBits(AGGRESSION_STATE bits) {
    aggressionLevelBits = bits;
}

refineryInfo::refineryInfo() {
    // The base constructor has already run and set its own value, so the storage is assigned in
    // the body and not in an initializer.
    maxStorage = kRefineryStorage;
}

refineryInfo::refineryInfo(uint32_t creditIncreasePercent)
    : creditIncreasePercent(creditIncreasePercent) {
    maxStorage = kRefineryStorage;
}

refineryInfo::refineryInfo(const objectInfo& root, const comInfo& com, const buildingInfo& building,
                           const refineryInfo& part)
    : buildingInfo(root, com, building), creditIncreasePercent(part.creditIncreasePercent) {
    // Replaces the storage just copied from building: one that holds 500 still yields a refinery
    // with 2000.
    maxStorage = kRefineryStorage;
}

void refineryInfo::setCreditIncreasePercent(uint32_t percent) {
    creditIncreasePercent = percent;
}
uint32_t refineryInfo::getCreditIncreasePercent() {
    return creditIncreasePercent;
}

// Gives access to the options inside the record, not to a copy. Changes through the pointer take
// effect in this record, and the pointer is valid only while the record exists.
researchCentreOptionVariable* researchfInfo::getResearchCentreOptionVariable() {
    return &options;
}

mine1Info::mine1Info(uint32_t extractionRate, uint32_t extractionAmount)
    : extractionRate(extractionRate), extractionAmount(extractionAmount) {}

// The storage limit still comes from building; part supplies only the extraction rate and amount.
mine1Info::mine1Info(const objectInfo& root, const comInfo& com, const buildingInfo& building,
                     const mine1Info& part)
    : buildingInfo(root, com, building), extractionRate(part.extractionRate),
      extractionAmount(part.extractionAmount) {}

uint32_t mine1Info::getExtractionRate() {
    return extractionRate;
}
uint32_t mine1Info::getExtractionAmount() {
    return extractionAmount;
}
void mine1Info::setExtractionRate(uint32_t rate) {
    extractionRate = rate;
}
void mine1Info::setExtractionAmount(uint32_t amount) {
    extractionAmount = amount;
}

// --- The territory flag ---

terrFlagInfo::terrFlagInfo(uint32_t creditIncreasePercent)
    : creditIncreasePercent(creditIncreasePercent) {}

// A flag is built straight on comInfo, with no building half, so it has no upgrade table or
// storage and keeps cloak and shield flags of its own.
terrFlagInfo::terrFlagInfo(const objectInfo& root, const comInfo& com, const terrFlagInfo& part)
    : comInfo(root, com), creditIncreasePercent(part.creditIncreasePercent),
      canCloak(part.canCloak), canShield(part.canShield) {}

bool terrFlagInfo::getCanCloak() {
    return canCloak;
}
void terrFlagInfo::setCanCloak(bool use) {
    canCloak = use;
}
bool terrFlagInfo::getCanShield() {
    return canShield;
}
void terrFlagInfo::setCanShield(bool use) {
    canShield = use;
}
void terrFlagInfo::setCreditIncreasePercent(uint32_t percent) {
    creditIncreasePercent = percent;
}
uint32_t terrFlagInfo::getCreditIncreasePercent() {
    return creditIncreasePercent;
}
