// The root of the object type records: its own fields, the catalogue table, and the fallback
// of every accessor for a value the record's class does not hold. A fallback reports through the
// trace (which shows nothing) and answers a neutral value, so that play goes on.
#include "catalogue/objinfo.h"

#include "shell/textstrings.h"
#include "shell/trace.h"

#include "oxlockstep.h"

// Holds the table of record pointers and the root class that the concrete type records build on.
// The constructor and setModelExtents write real fields; the remaining setters discard their
// argument, so a value written through one cannot be read back through its getter here. Nearly all
// of these accessors pass their own signature to one file-local helper before answering a
// constant, while two getters answer silently because their constant is an ordinary answer. The
// table has static storage, so its entries are null until other code fills them, and a lookup
// before that must expect null.
objectInfo* objectInfoTable[kObjectTypes];

namespace {

// The text that stands for a name a type does not have.
constexpr JXSTRING_TYPE kFallbackText = 61;

// Takes the whole signature as text, so the trace names the accessor that was reached but not the
// object type or the argument values. Control returns to the caller, which then answers its own
// constant.
void fallback(const char* signature) {
    // The signature goes in as an argument to %s and not as the format itself, so a percent sign
    // inside it would be printed and not interpreted.
    trace("OBJECTINFO ERROR - %s", signature);
}

} // namespace

// Inside each initialiser the outer name is the member and the inner one the parameter, as in
// maxHealth(maxHealth). The three float triples follow the order size, centre, second position;
// since all nine are plain floats, a swapped triple compiles without complaint.
objectInfo::objectInfo(float maxHealth, float sizeX, float sizeY, float sizeZ, float centreX,
                       float centreY, float centreZ, float secondX, float secondY, float secondZ,
                       UNIT_TYPE unitTypeBits, const responseSounds* sounds)
    : maxHealth(maxHealth), size(sizeX, sizeY, sizeZ), centre(centreX, centreY, centreZ),
      secondPosition(secondX, secondY, secondZ), unitTypeBits(unitTypeBits), sounds(sounds) {}

// Runs after the destructor body of any derived record has finished, so whatever freeClassLists
// reaches must still be valid at that point.
objectInfo::~objectInfo() {
    freeClassLists();
}

// Replaces the three vectors given to the constructor and leaves health, type bits and sounds
// alone. The order differs from the constructor's: here the offset, which becomes secondPosition,
// comes before the middle, which becomes centre. All three parameters share one type, so the
// compiler does not catch a mix-up.
void objectInfo::setModelExtents(const objsize& extent, const objsize& offset,
                                 const objsize& middle) {
    size = extent;
    // Built component by component because the argument is an objsize while the value assigned is
    // an objpos.
    secondPosition = objpos(offset.x, offset.y, offset.z);
    centre = objpos(middle.x, middle.y, middle.z);
}

float objectInfo::getMovementSpeed() {
    fallback("INLINE\tfloat\tobjectInfo::getMovementSpeed() {");
    return 0.0f;
}

// Overload for one weapon's speed. A derived class that declares only one of the two
// getMovementSpeed forms hides the other for calls made through the derived type, unless it adds a
// using declaration.
float objectInfo::getMovementSpeed(int) {
    fallback("INLINE\tfloat\tobjectInfo::getMovementSpeed(int weapon) {");
    return 0.0f;
}

void objectInfo::setMovementSpeed(float) {
    fallback("INLINE\tvoid\tobjectInfo::setMovementSpeed(float speed) {");
}

// The value comes first and the weapon number second, the order kept by the other per-weapon
// setters below.
void objectInfo::setMovementSpeed(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setMovementSpeed(float speed, int weapon) {");
}

// A caller cannot tell this 0 from a record that really holds type number 0; only the trace call
// marks the difference.
OBJ_TYPE objectInfo::getDefaultWeapon() {
    fallback("INLINE\tOBJ_TYPE\tobjectInfo::getDefaultWeapon() {");
    return 0;
}

void objectInfo::setDefaultWeapon(OBJ_TYPE) {
    fallback("INLINE\tvoid\tobjectInfo::setDefaultWeapon(OBJ_TYPE weapon) {");
}

float objectInfo::getArmour() {
    fallback("INLINE\tfloat\tobjectInfo::getArmour() {");
    return 0.0f;
}

void objectInfo::setArmour(float) {
    fallback("INLINE\tvoid\tobjectInfo::setArmour(float armour) {");
}

float objectInfo::getMaterialCost() {
    fallback("INLINE\tfloat\tobjectInfo::getMaterialCost() {");
    return 0.0f;
}

void objectInfo::setMaterialCost(float) {
    fallback("INLINE\tvoid\tobjectInfo::setMaterialCost(float cost) {");
}

// Null means there is no list at all, which is not the same as an empty list, so a caller has to
// test the pointer before walking it.
const OBJ_TYPE* objectInfo::getBuildList() {
    fallback("INLINE\tconst OBJ_TYPE*\tobjectInfo::getBuildList() {");
    return nullptr;
}

void objectInfo::setBuildList(const OBJ_TYPE*) {
    fallback("INLINE\tvoid\tobjectInfo::setBuildList(const OBJ_TYPE* list) {");
}

// Inverting zero sets every bit, so a test of any single terrain bit against the result succeeds.
// In eight bits, for example, 00000000 becomes 11111111.
TERRAIN_TYPE_BIT objectInfo::getCanGoOn() {
    fallback("INLINE\tTERRAIN_TYPE_BIT\tobjectInfo::getCanGoOn() {");
    return ~TERRAIN_TYPE_BIT(0);
}

void objectInfo::setCanGoOn(TERRAIN_TYPE_BIT) {
    fallback("INLINE\tvoid\tobjectInfo::setCanGoOn(TERRAIN_TYPE_BIT bits) {");
}

// Gives the same all-ones mask as getCanGoOn, not its complement. For a record that reaches both
// fallbacks, code that tests the two masks sees each terrain bit set in both.
TERRAIN_TYPE_BIT objectInfo::getCannotGoOn() {
    fallback("INLINE\tTERRAIN_TYPE_BIT\tobjectInfo::getCannotGoOn() {");
    return ~TERRAIN_TYPE_BIT(0);
}

void objectInfo::setCannotGoOn(TERRAIN_TYPE_BIT) {
    fallback("INLINE\tvoid\tobjectInfo::setCannotGoOn(TERRAIN_TYPE_BIT bits) {");
}

// Null again stands for no list, and must be tested before the first entry is read.
const effectListEntry* objectInfo::getEffectList() {
    fallback("INLINE\tconst effectListEntry*\tobjectInfo::getEffectList() {");
    return nullptr;
}

// The text is looked up on each call and not kept here, so the answer is whatever getString gives
// for number 61 at that moment.
const char* objectInfo::getTextName() {
    fallback("INLINE\tconst char*\tobjectInfo::getTextName() {");
    return getString(kFallbackText);
}

// The reported signature has no INLINE prefix, tabs or return type, unlike the others, so a search
// of trace calls by that prefix misses this one.
const char* objectInfo::getTextNameShort() {
    fallback("objectInfo::getTextNameShort()");
    return getString(kFallbackText);
}

// Answers the text number and not the text. Passing the result to getString gives the same lookup
// as getTextName, which keeps the two fallbacks in step.
JXSTRING_TYPE objectInfo::getTextString() {
    fallback("INLINE\tJXSTRING_TYPE\tobjectInfo::getTextString() {");
    return kFallbackText;
}

const char* objectInfo::getUserName() {
    fallback("INLINE\tconst char*\tobjectInfo::getUserName() {");
    return getString(kFallbackText);
}

// The name is dropped, so getUserName goes on answering the shared fallback text afterwards.
void objectInfo::setUserName(const char*) {
    fallback("INLINE\tvoid\tobjectInfo::setUserName(const char* name) {");
}

bool objectInfo::getSnipable() {
    fallback("INLINE\tbool\tobjectInfo::getSnipable() {");
    return false;
}

void objectInfo::setSnipable(bool) {
    fallback("INLINE\tvoid\tobjectInfo::setSnipable(bool snipable) {");
}

bool objectInfo::getCanCloak() {
    fallback("INLINE\tbool\tobjectInfo::getCanCloak() {");
    return false;
}

void objectInfo::setCanCloak(bool) {
    fallback("INLINE\tvoid\tobjectInfo::setCanCloak(bool use) {");
}

bool objectInfo::getCanShield() {
    fallback("INLINE\tbool\tobjectInfo::getCanShield() {");
    return false;
}

void objectInfo::setCanShield(bool) {
    fallback("INLINE\tvoid\tobjectInfo::setCanShield(bool use) {");
}

void objectInfo::setMaxWeapons(int) {
    fallback("INLINE\tvoid\tobjectInfo::setMaxWeapons(int count) {");
}

// With a count of 0, a loop that runs from weapon 0 up to this count does no passes, and so never
// reaches the per-weapon fallbacks below.
int objectInfo::getMaxWeapons() {
    fallback("INLINE\tint\tobjectInfo::getMaxWeapons() {");
    return 0;
}

AGGRESSION_STATE objectInfo::getAggressionLevelBits() {
    fallback("INLINE\tAGGRESSION_STATE\tobjectInfo::getAggressionLevelBits() {");
    return 0;
}

void objectInfo::setAggressionLevelBits(AGGRESSION_STATE) {
    fallback("INLINE\tvoid\tobjectInfo::setAggressionLevelBits(AGGRESSION_STATE bits) {");
}

// Makes no trace call: having no unit class is a normal answer for a record, so callers may ask
// any type for its class without raising a report.
objectInfo::unitClassType objectInfo::getUnitClassType() {
    return UNIT_CLASS_NONE;
}

void objectInfo::setUnitClassType(unitClassType) {
    fallback("INLINE\tvoid\tobjectInfo::setUnitClassType(unitClassType cls) {");
}

// Unlike getUnitClassType this one reports, and it answers the enumerator value 0 by cast instead
// of naming UNIT_CLASS_NONE. Check the enum before relying on the two being equal.
objectInfo::unitClassType objectInfo::getUnitSubClassType(int) {
    fallback("INLINE\tunitClassType\tobjectInfo::getUnitSubClassType(int subClassNum) {");
    return unitClassType(0);
}

// The index comes first and the value second, the reverse of the per-weapon setters.
void objectInfo::setUnitSubClassType(int, unitClassType) {
    fallback("INLINE\tvoid\tobjectInfo::setUnitSubClassType(int subClassNum, unitClassType cls) {");
}

BM_ID objectInfo::getBuildIcon() {
    fallback("INLINE\tBM_ID\tobjectInfo::getBuildIcon() {");
    return 0;
}

uint8_t objectInfo::getTechLevel() {
    fallback("INLINE\tuint8_t\tobjectInfo::getTechLevel() {");
    return 0;
}

void objectInfo::setTechLevel(uint8_t) {
    fallback("INLINE\tvoid\tobjectInfo::setTechLevel(uint8_t level) {");
}

// False goes together with the 0 from getBuildTimeMultiplier: a caller that checks this flag first
// does not apply a zero multiplier.
bool objectInfo::getUseBuildTimeMultiplier() {
    fallback("INLINE\tbool\tobjectInfo::getUseBuildTimeMultiplier() {");
    return false;
}

void objectInfo::setUseBuildTimeMultiplier(bool) {
    fallback("INLINE\tvoid\tobjectInfo::setUseBuildTimeMultiplier(bool flag) {");
}

uint32_t objectInfo::getBuildTimeMultiplier() {
    fallback("INLINE\tuint32_t\tobjectInfo::getBuildTimeMultiplier() {");
    return 0;
}

void objectInfo::setBuildTimeMultiplier(uint32_t) {
    fallback("INLINE\tvoid\tobjectInfo::setBuildTimeMultiplier(uint32_t multiplier) {");
}

// Answers without a trace call. 127 is the largest value an eight-bit signed char can hold, so it
// acts as the widest limit this return type allows; raising it would need a wider type here, in
// the setter and in the overrides.
signed char objectInfo::getMaxAvailable() {
    return 127;
}

void objectInfo::setMaxAvailable(signed char) {
    fallback("INLINE\tvoid\tobjectInfo::setMaxAvailable(signed char max) {");
}

uint32_t objectInfo::getRowsClear() {
    fallback("INLINE\tuint32_t\tobjectInfo::getRowsClear() {");
    return 0;
}

// The 0 is cast to the enum, so its meaning depends on which building class has that value.
// Reordering the enum would change this answer without any error.
objectInfo::buildingClassType objectInfo::getBuildingClassType() {
    fallback("INLINE\tbuildingClassType\tobjectInfo::getBuildingClassType() {");
    return buildingClassType(0);
}

void objectInfo::setBuildingClassType(buildingClassType) {
    fallback("INLINE\tvoid\tobjectInfo::setBuildingClassType(buildingClassType cls) {");
}

void objectInfo::setUpgrade(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setUpgrade(int techLevel, int commCentreTechLevel) {");
}

// Looks up by tech level, whereas getUpgradeAvailable takes the command centre's level as named in
// its signature. Both arguments are plain ints, so the compiler does not notice if the two calls
// are confused.
int objectInfo::getUpgradeAvailability(int) {
    fallback("INLINE\tint\tobjectInfo::getUpgradeAvailability(int techLevel) {");
    return 0;
}

int objectInfo::getUpgradeAvailable(int) {
    fallback("INLINE\tint\tobjectInfo::getUpgradeAvailable(int commCentreTechLevel) {");
    return 0;
}

void objectInfo::setMaxStorage(uint32_t) {
    fallback("INLINE\tvoid\tobjectInfo::setMaxStorage(uint32_t max) {");
}

uint32_t objectInfo::getMaxStorage() {
    fallback("INLINE\tuint32_t\tobjectInfo::getMaxStorage() {");
    return 0;
}

// An empty mask, so testing any unit kind against it fails. It is the opposite choice to
// getTerrainCanShoot, which sets every bit: with both fallbacks in play, the unit kinds rule a
// target out and the terrain does not.
UNIT_TYPE objectInfo::getCanShoot(int) {
    fallback("INLINE\tUNIT_TYPE\tobjectInfo::getCanShoot(int weapon) {");
    return 0;
}

void objectInfo::setCanShoot(UNIT_TYPE, int) {
    fallback("INLINE\tvoid\tobjectInfo::setCanShoot(UNIT_TYPE kinds, int weapon) {");
}

TERRAIN_TYPE_BIT objectInfo::getTerrainCanShoot(int) {
    fallback("INLINE\tTERRAIN_TYPE_BIT\tobjectInfo::getTerrainCanShoot(int weapon) {");
    return ~TERRAIN_TYPE_BIT(0);
}

void objectInfo::setTerrainCanShoot(TERRAIN_TYPE_BIT, int) {
    fallback("INLINE\tvoid\tobjectInfo::setTerrainCanShoot(TERRAIN_TYPE_BIT bits, int weapon) {");
}

int objectInfo::getMovementType(int) {
    fallback("INLINE\tint\tobjectInfo::getMovementType(int weapon) {");
    return 0;
}

// Both parameters are ints, type first and weapon second, so swapped arguments compile. The same
// holds for setTrailType and setTimeout.
void objectInfo::setMovementType(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setMovementType(int type, int weapon) {");
}

int objectInfo::getTrailType(int) {
    fallback("INLINE\tint\tobjectInfo::getTrailType(int weapon) {");
    return 0;
}

void objectInfo::setTrailType(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setTrailType(int type, int weapon) {");
}

int objectInfo::getTimeout(int) {
    fallback("INLINE\tint\tobjectInfo::getTimeout(int weapon) {");
    return 0;
}

void objectInfo::setTimeout(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setTimeout(int timeout, int weapon) {");
}

float objectInfo::getTargetMaxRange(int) {
    fallback("INLINE\tfloat\tobjectInfo::getTargetMaxRange(int weapon) {");
    return 0.0f;
}

// Stays consistent with getTargetMaxRange, since 0 squared is 0. An override of one needs a
// matching override of the other, or comparisons by range and by squared range will disagree.
float objectInfo::getTargetMaxRangeSQ(int) {
    fallback("INLINE\tfloat\tobjectInfo::getTargetMaxRangeSQ(int weapon) {");
    return 0.0f;
}

void objectInfo::setTargetMaxRange(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setTargetMaxRange(float range, int weapon) {");
}

// Equals the maximum range fallback, so the span between the two is empty: only a distance of
// exactly 0 lies within 0 to 0.
float objectInfo::getTargetMinRange(int) {
    fallback("INLINE\tfloat\tobjectInfo::getTargetMinRange(int weapon) {");
    return 0.0f;
}

float objectInfo::getTargetMinRangeSQ(int) {
    fallback("INLINE\tfloat\tobjectInfo::getTargetMinRangeSQ(int weapon) {");
    return 0.0f;
}

void objectInfo::setTargetMinRange(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setTargetMinRange(float range, int weapon) {");
}

void objectInfo::setBarrelminelevation(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setBarrelminelevation(int min, int weapon) {");
}

void objectInfo::setBarrelmaxelevation(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setBarrelmaxelevation(int max, int weapon) {");
}

void objectInfo::setTurretturningspeed(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setTurretturningspeed(int speed, int weapon) {");
}

void objectInfo::setUsesleadingtarget(bool, int) {
    fallback("INLINE\tvoid\tobjectInfo::setUsesleadingtarget(bool use, int weapon) {");
}

void objectInfo::setShotgraphics(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setShotgraphics(int graphics, int weapon) {");
}

// Not zero, unlike most numeric fallbacks. Together with the 90 from getBarrelmaxelevation it
// forms a usable interval, -15 to 90, a span of 105; changing one end must keep it below the
// other.
int objectInfo::getBarrelminelevation(int) {
    fallback("INLINE\tint\tobjectInfo::getBarrelminelevation(int weapon) {");
    return -15;
}

int objectInfo::getBarrelmaxelevation(int) {
    fallback("INLINE\tint\tobjectInfo::getBarrelmaxelevation(int weapon) {");
    return 90;
}

int objectInfo::getTurretturningspeed(int) {
    fallback("INLINE\tint\tobjectInfo::getTurretturningspeed(int weapon) {");
    return 0;
}

bool objectInfo::getUsesleadingtarget(int) {
    fallback("INLINE\tbool\tobjectInfo::getUsesleadingtarget(int weapon) {");
    return false;
}

int objectInfo::getShotgraphics(int) {
    fallback("INLINE\tint\tobjectInfo::getShotgraphics(int weapon) {");
    return 0;
}

// Code that divides by this rate has to handle 0 first, because the fallback gives no usable
// divisor.
float objectInfo::getFireRate(int) {
    fallback("INLINE\tfloat\tobjectInfo::getFireRate(int weapon) {");
    return 0.0f;
}

void objectInfo::setFireRate(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setFireRate(float rate, int weapon) {");
}

int objectInfo::getNumShots(int) {
    fallback("INLINE\tint\tobjectInfo::getNumShots(int weapon) {");
    return 0;
}

void objectInfo::setNumShots(int, int) {
    fallback("INLINE\tvoid\tobjectInfo::setNumShots(int count, int weapon) {");
}

bool objectInfo::getCanShootBuildings(int) {
    fallback("INLINE\tbool\tobjectInfo::getCanShootBuildings(int weapon) {");
    return false;
}

void objectInfo::setCanShootBuildings(bool, int) {
    fallback("INLINE\tvoid\tobjectInfo::setCanShootBuildings(bool canShoot, int weapon) {");
}

float objectInfo::getShotAccuracy(int) {
    fallback("INLINE\tfloat\tobjectInfo::getShotAccuracy(int weapon) {");
    return 0.0f;
}

void objectInfo::setShotAccuracy(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setShotAccuracy(float accuracy, int weapon) {");
}

void objectInfo::setShotDamageRadius(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setShotDamageRadius(float radius, int weapon) {");
}

float objectInfo::getShotDamageRadius(int) {
    fallback("INLINE\tfloat\tobjectInfo::getShotDamageRadius(int weapon) {");
    return 0.0f;
}

void objectInfo::setDamage(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setDamage(float damage, int weapon) {");
}

float objectInfo::getDamage(int) {
    fallback("INLINE\tfloat\tobjectInfo::getDamage(int weapon) {");
    return 0.0f;
}

void objectInfo::setShotDamageRadiusUpperLimit(float, int) {
    fallback(
        "INLINE\tvoid\tobjectInfo::setShotDamageRadiusUpperLimit(float multiplier, int weapon) {");
}

// Both radius limits answer 0, so the lower limit never exceeds the upper when neither is
// overridden.
float objectInfo::getShotDamageRadiusUpperLimit(int) {
    fallback("INLINE\tfloat\tobjectInfo::getShotDamageRadiusUpperLimit(int weapon) {");
    return 0.0f;
}

void objectInfo::setShotDamageRadiusLowerLimit(float, int) {
    fallback(
        "INLINE\tvoid\tobjectInfo::setShotDamageRadiusLowerLimit(float multiplier, int weapon) {");
}

float objectInfo::getShotDamageRadiusLowerLimit(int) {
    fallback("INLINE\tfloat\tobjectInfo::getShotDamageRadiusLowerLimit(int weapon) {");
    return 0.0f;
}

void objectInfo::setShotAirUnitDamageModifier(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setShotAirUnitDamageModifier(float mod, int weapon) {");
}

// This and the modifier getters after it answer 0 and not 1. Used as a factor, that removes the
// damage altogether: 50 times 0 is 0, where a factor of 1 would leave 50.
float objectInfo::getShotAirUnitDamageModifier(int) {
    fallback("INLINE\tfloat\tobjectInfo::getShotAirUnitDamageModifier(int weapon) {");
    return 0.0f;
}

void objectInfo::setShotGroundVehDamageModifier(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setShotGroundVehDamageModifier(float mod, int weapon) {");
}

float objectInfo::getShotGroundVehDamageModifier(int) {
    fallback("INLINE\tfloat\tobjectInfo::getShotGroundVehDamageModifier(int weapon) {");
    return 0.0f;
}

void objectInfo::setShotGroundRobDamageModifier(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setShotGroundRobDamageModifier(float mod, int weapon) {");
}

float objectInfo::getShotGroundRobDamageModifier(int) {
    fallback("INLINE\tfloat\tobjectInfo::getShotGroundRobDamageModifier(int weapon) {");
    return 0.0f;
}

void objectInfo::setShotSeaUnitDamageModifier(float, int) {
    fallback("INLINE\tvoid\tobjectInfo::setShotSeaUnitDamageModifier(float mod, int weapon) {");
}

float objectInfo::getShotSeaUnitDamageModifier(int) {
    fallback("INLINE\tfloat\tobjectInfo::getShotSeaUnitDamageModifier(int weapon) {");
    return 0.0f;
}

// Selects by class value instead of having one getter per kind. The class is ignored here, so all
// classes get the same 0.
float objectInfo::getShotUnitDamageModifier(unitClassType, int) {
    fallback(
        "INLINE\tfloat\tobjectInfo::getShotUnitDamageModifier(unitClassType cls, int weapon) {");
    return 0.0f;
}

float objectInfo::getShotBuildingDamageModifier(buildingClassType, int) {
    // The compiler joins the two adjacent literals into one string; the space that ends the first
    // piece keeps int and weapon apart in the reported text.
    fallback("INLINE\tfloat\tobjectInfo::getShotBuildingDamageModifier(buildingClassType cls, int "
             "weapon) {");
    return 0.0f;
}

// With the two tests that follow, a record without weapon data counts as none of the three kinds,
// so a caller falls through to its ordinary case.
bool objectInfo::isObjectABomb(int) {
    fallback("INLINE\tbool\tobjectInfo::isObjectABomb(int weapon) {");
    return false;
}

bool objectInfo::isObjectALargeMissile(int) {
    fallback("INLINE\tbool\tobjectInfo::isObjectALargeMissile(int weapon) {");
    return false;
}

bool objectInfo::isObjectATorpedo(int) {
    fallback("INLINE\tbool\tobjectInfo::isObjectATorpedo(int weapon) {");
    return false;
}

// The pointer is not const, so a caller could write through it; it has to check for null before
// doing so.
researchCentreOptionVariable* objectInfo::getResearchCentreOptionVariable() {
    fallback(
        "INLINE\tresearchCentreOptionVariable*\tobjectInfo::getResearchCentreOptionVariable() {");
    return nullptr;
}

uint32_t objectInfo::getSamReloadTime() {
    fallback("INLINE\tuint32_t\tobjectInfo::getSamReloadTime() {");
    return 0;
}

void objectInfo::setSamReloadTime(uint32_t) {
    fallback("INLINE\tvoid\tobjectInfo::setSamReloadTime(uint32_t time) {");
}

// Rate and amount both fall back to 0, so code that divides by the rate needs its own check, while
// a sum that adds the amount stays unchanged.
uint32_t objectInfo::getExtractionRate() {
    fallback("INLINE\tuint32_t\tobjectInfo::getExtractionRate() {");
    return 0;
}

uint32_t objectInfo::getExtractionAmount() {
    fallback("INLINE\tuint32_t\tobjectInfo::getExtractionAmount() {");
    return 0;
}

void objectInfo::setExtractionRate(uint32_t) {
    fallback("INLINE\tvoid\tobjectInfo::setExtractionRate(uint32_t rate) {");
}

void objectInfo::setExtractionAmount(uint32_t) {
    fallback("INLINE\tvoid\tobjectInfo::setExtractionAmount(uint32_t amount) {");
}

void objectInfo::setCreditIncreasePercent(uint32_t) {
    fallback("INLINE\tvoid\tobjectInfo::setCreditIncreasePercent(uint32_t percent) {");
}

// As a percentage added on top, 0 leaves a sum as it was: 200 plus 0 percent is still 200.
uint32_t objectInfo::getCreditIncreasePercent() {
    fallback("INLINE\tuint32_t\tobjectInfo::getCreditIncreasePercent() {");
    return 0;
}
