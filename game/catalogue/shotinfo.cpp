// The projectile records: every weapon value as a row of six entries, one per weapon slot of the
// firing unit; the sam site's bullet, which is also bought and named; and the pickups' terrain.
#include "catalogue/objinfo.h"

#include "mission/errorsinks.h"
#include "shell/textstrings.h"

#include "oxlockstep.h"

namespace {

// Slots outside 0..5 read as 0 and are not written: a bad index must not reach past a row.
bool inSlots(int weapon) {
    // The index is signed, so both ends need a test: -1 and 6 fail, 0 and 5 pass.
    return weapon >= 0 && weapon < kWeaponSlots;
}

// Taking the row as a reference to an array of kWeaponSlots keeps its length in the type, so an
// array of another size does not compile. A caller can't tell the T() of a bad slot from a stored
// zero or false.
template <class T> T readSlot(const T (&row)[kWeaponSlots], int weapon) {
    return inSlots(weapon) ? row[weapon] : T();
}

// T is deduced from the row and from the value, and the two must agree exactly. That is why the
// setters below that take an int cast it to int32_t before the call.
template <class T> void writeSlot(T (&row)[kWeaponSlots], int weapon, T value) {
    // A write to a bad slot is dropped without any report, so the caller gets no sign that nothing
    // changed.
    if (inSlots(weapon))
        row[weapon] = value;
}

// The loop variable has to be a reference; a copy would leave the row as it was.
template <class T> void fillSlots(T (&row)[kWeaponSlots], T value) {
    for (T& entry : row)
        entry = value;
}

// Kinds of weapon the projectile code tells apart.
constexpr int32_t kBomb = 2;
constexpr int32_t kLargeMissile = 4;
constexpr int32_t kTorpedo = 6;
// The can-shoot bit that lets a weapon shoot buildings.
constexpr UNIT_TYPE kShootsBuildings = 0x80;

} // namespace

// Gives all six slots the same starting values from one set, so a record whose weapons differ must
// be changed slot by slot through the setters afterwards. A new field in the row needs its own
// line here.
shotInfo::shotInfo(const shotValues& v) {
    fillSlots(row.canShoot, v.canShoot);
    fillSlots(row.terrainCanShoot, v.terrainCanShoot);
    fillSlots(row.movementSpeed, v.movementSpeed);
    fillSlots(row.movementType, v.movementType);
    fillSlots(row.trailType, v.trailType);
    fillSlots(row.shotKind, v.shotKind);
    fillSlots(row.accuracy, v.accuracy);
    fillSlots(row.damageRadius, v.damageRadius);
    fillSlots(row.barrelMinElevation, v.barrelMinElevation);
    fillSlots(row.barrelMaxElevation, v.barrelMaxElevation);
    fillSlots(row.turretTurningSpeed, v.turretTurningSpeed);
    fillSlots(row.usesLeadingTarget, v.usesLeadingTarget);
    fillSlots(row.shotGraphics, v.shotGraphics);
    fillSlots(row.airUnitDamageModifier, v.airUnitDamageModifier);
    fillSlots(row.groundVehDamageModifier, v.groundVehDamageModifier);
    fillSlots(row.groundRobDamageModifier, v.groundRobDamageModifier);
    fillSlots(row.seaUnitDamageModifier, v.seaUnitDamageModifier);
    fillSlots(row.damage, v.damage);
    fillSlots(row.timeout, v.timeout);
    fillSlots(row.fireRate, v.fireRate);
    fillSlots(row.numShots, v.numShots);
    // These setters take one slot at a time, hence the loop. Called from a constructor, they run
    // as shotInfo defines them, even while a derived record is being built.
    for (int w = 0; w < kWeaponSlots; ++w) {
        // The limits go through their setters, which check them; the ranges keep their squares.
        setShotDamageRadiusUpperLimit(v.damageRadiusUpperLimit, w);
        setShotDamageRadiusLowerLimit(v.damageRadiusLowerLimit, w);
        setTargetMaxRange(v.targetMaxRange, w);
        setTargetMinRange(v.targetMinRange, w);
    }
}

// Joins the general part of one record with the weapon row of another. The row is copied whole,
// squares included, so nothing is recomputed or checked again, and later changes to part do not
// reach this record. Only the row of part is used; its own objectInfo values are ignored in favour
// of root.
shotInfo::shotInfo(const objectInfo& root, const shotInfo& part)
    : objectInfo(root), row(part.row) {}

float shotInfo::getMovementSpeed(int weapon) {
    return readSlot(row.movementSpeed, weapon);
}
void shotInfo::setMovementSpeed(float speed, int weapon) {
    writeSlot(row.movementSpeed, weapon, speed);
}
UNIT_TYPE shotInfo::getCanShoot(int weapon) {
    return readSlot(row.canShoot, weapon);
}
// Replaces the whole mask. Called after setCanShootBuildings, it drops the buildings bit unless
// kinds contains it, so the order of the two calls matters.
void shotInfo::setCanShoot(UNIT_TYPE kinds, int weapon) {
    writeSlot(row.canShoot, weapon, kinds);
}
TERRAIN_TYPE_BIT shotInfo::getTerrainCanShoot(int weapon) {
    return readSlot(row.terrainCanShoot, weapon);
}
void shotInfo::setTerrainCanShoot(TERRAIN_TYPE_BIT bits, int weapon) {
    writeSlot(row.terrainCanShoot, weapon, bits);
}
int shotInfo::getMovementType(int weapon) {
    return readSlot(row.movementType, weapon);
}
void shotInfo::setMovementType(int type, int weapon) {
    writeSlot(row.movementType, weapon, int32_t(type));
}
int shotInfo::getTrailType(int weapon) {
    return readSlot(row.trailType, weapon);
}
void shotInfo::setTrailType(int type, int weapon) {
    writeSlot(row.trailType, weapon, int32_t(type));
}
int shotInfo::getTimeout(int weapon) {
    return readSlot(row.timeout, weapon);
}
void shotInfo::setTimeout(int value, int weapon) {
    writeSlot(row.timeout, weapon, int32_t(value));
}
float shotInfo::getTargetMaxRange(int weapon) {
    return readSlot(row.targetMaxRange, weapon);
}
// Reads the stored square, ready to compare with a squared distance without taking a root.
float shotInfo::getTargetMaxRangeSQ(int weapon) {
    return readSlot(row.targetMaxRangeSQ, weapon);
}
// The range and its square must change together, so any new code that alters the range should come
// through here. A range of 12 stores 12 and 144; writing the first row alone would leave the two
// getters disagreeing.
void shotInfo::setTargetMaxRange(float range, int weapon) {
    writeSlot(row.targetMaxRange, weapon, range);
    writeSlot(row.targetMaxRangeSQ, weapon, range * range);
}
float shotInfo::getTargetMinRange(int weapon) {
    return readSlot(row.targetMinRange, weapon);
}
float shotInfo::getTargetMinRangeSQ(int weapon) {
    return readSlot(row.targetMinRangeSQ, weapon);
}
// Keeps the same pairing as the maximum: a range of 3 stores 3 and 9. The minimum and maximum are
// not compared here, so they can be set in either order.
void shotInfo::setTargetMinRange(float range, int weapon) {
    writeSlot(row.targetMinRange, weapon, range);
    writeSlot(row.targetMinRangeSQ, weapon, range * range);
}
// Stored without reference to the maximum, so either elevation may be set first.
void shotInfo::setBarrelminelevation(int min, int weapon) {
    writeSlot(row.barrelMinElevation, weapon, int32_t(min));
}
void shotInfo::setBarrelmaxelevation(int max, int weapon) {
    writeSlot(row.barrelMaxElevation, weapon, int32_t(max));
}
void shotInfo::setTurretturningspeed(int speed, int weapon) {
    writeSlot(row.turretTurningSpeed, weapon, int32_t(speed));
}
void shotInfo::setUsesleadingtarget(bool use, int weapon) {
    writeSlot(row.usesLeadingTarget, weapon, use);
}
void shotInfo::setShotgraphics(int graphics, int weapon) {
    writeSlot(row.shotGraphics, weapon, int32_t(graphics));
}
int shotInfo::getBarrelminelevation(int weapon) {
    return readSlot(row.barrelMinElevation, weapon);
}
int shotInfo::getBarrelmaxelevation(int weapon) {
    return readSlot(row.barrelMaxElevation, weapon);
}
int shotInfo::getTurretturningspeed(int weapon) {
    return readSlot(row.turretTurningSpeed, weapon);
}
bool shotInfo::getUsesleadingtarget(int weapon) {
    return readSlot(row.usesLeadingTarget, weapon);
}
int shotInfo::getShotgraphics(int weapon) {
    return readSlot(row.shotGraphics, weapon);
}
float shotInfo::getFireRate(int weapon) {
    return readSlot(row.fireRate, weapon);
}
void shotInfo::setFireRate(float rate, int weapon) {
    writeSlot(row.fireRate, weapon, rate);
}
int shotInfo::getNumShots(int weapon) {
    return readSlot(row.numShots, weapon);
}
void shotInfo::setNumShots(int count, int weapon) {
    writeSlot(row.numShots, weapon, int32_t(count));
}
// Tests one bit of the can-shoot mask: 0x83 & 0x80 is 0x80, so true, while 0x03 gives 0, so false.
// A bad slot reads as an empty mask and therefore gives false.
bool shotInfo::getCanShootBuildings(int weapon) {
    return (readSlot(row.canShoot, weapon) & kShootsBuildings) != 0;
}
// Reads the mask, adds the bit and writes it back, so the other kinds survive: 0x03 becomes 0x83.
// With a bad slot the read gives 0 and the write is dropped.
void shotInfo::setCanShootBuildings(bool, int weapon) {
    // The flag sets the bit whatever it says; only setCanShoot clears it.
    writeSlot(row.canShoot, weapon, readSlot(row.canShoot, weapon) | kShootsBuildings);
}
float shotInfo::getShotAccuracy(int weapon) {
    return readSlot(row.accuracy, weapon);
}
void shotInfo::setShotAccuracy(float value, int weapon) {
    writeSlot(row.accuracy, weapon, value);
}
void shotInfo::setShotDamageRadius(float radius, int weapon) {
    writeSlot(row.damageRadius, weapon, radius);
}
float shotInfo::getShotDamageRadius(int weapon) {
    return readSlot(row.damageRadius, weapon);
}
void shotInfo::setDamage(float value, int weapon) {
    writeSlot(row.damage, weapon, value);
}
float shotInfo::getDamage(int weapon) {
    return readSlot(row.damage, weapon);
}
// The comparison is strict, so 1.0 passes and 1.01 meets the error condition. The value is checked
// before the slot is looked at, so a bad slot does not skip the check.
void shotInfo::setShotDamageRadiusUpperLimit(float multiplier, int weapon) {
    gameError.ignoreIf(multiplier > 1.0f,
                       "shotInfo::setShotDamageRadiusUpperLimit: parameter out of bounds.");
    writeSlot(row.damageRadiusUpperLimit, weapon, multiplier);
}
// Returns the multiplier as stored; the damage radius is not applied to it here.
float shotInfo::getShotDamageRadiusUpperLimit(int weapon) {
    return readSlot(row.damageRadiusUpperLimit, weapon);
}
// Has the same upper bound of 1.0 as the upper limit. The two limits are not compared with each
// other.
void shotInfo::setShotDamageRadiusLowerLimit(float multiplier, int weapon) {
    gameError.ignoreIf(multiplier > 1.0f,
                       "shotInfo::setShotDamageRadiusLowerLimit: parameter out of bounds.");
    writeSlot(row.damageRadiusLowerLimit, weapon, multiplier);
}
float shotInfo::getShotDamageRadiusLowerLimit(int weapon) {
    return readSlot(row.damageRadiusLowerLimit, weapon);
}
void shotInfo::setShotAirUnitDamageModifier(float mod, int weapon) {
    writeSlot(row.airUnitDamageModifier, weapon, mod);
}
float shotInfo::getShotAirUnitDamageModifier(int weapon) {
    return readSlot(row.airUnitDamageModifier, weapon);
}
void shotInfo::setShotGroundVehDamageModifier(float mod, int weapon) {
    writeSlot(row.groundVehDamageModifier, weapon, mod);
}
float shotInfo::getShotGroundVehDamageModifier(int weapon) {
    return readSlot(row.groundVehDamageModifier, weapon);
}
void shotInfo::setShotGroundRobDamageModifier(float mod, int weapon) {
    writeSlot(row.groundRobDamageModifier, weapon, mod);
}
float shotInfo::getShotGroundRobDamageModifier(int weapon) {
    return readSlot(row.groundRobDamageModifier, weapon);
}
void shotInfo::setShotSeaUnitDamageModifier(float mod, int weapon) {
    writeSlot(row.seaUnitDamageModifier, weapon, mod);
}
float shotInfo::getShotSeaUnitDamageModifier(int weapon) {
    return readSlot(row.seaUnitDamageModifier, weapon);
}

// Picks the modifier row by the target's class. Plain ground units share the vehicle row, and
// construction units share the robot row, so tuning either row moves both classes. A class without
// a case gets 1.0, which leaves damage unchanged when multiplied in. A bad slot differs: for a
// listed class it gives 0, so 20 damage would become 0.
float shotInfo::getShotUnitDamageModifier(unitClassType cls, int weapon) {
    switch (cls) {
    case UNIT_CLASS_AIR:
        return getShotAirUnitDamageModifier(weapon);
    case UNIT_CLASS_GROUND:
    case UNIT_CLASS_GROUND_VEHICLE:
        return getShotGroundVehDamageModifier(weapon);
    case UNIT_CLASS_GROUND_ROBOT:
    case UNIT_CLASS_CONSTRUCTION:
        return getShotGroundRobDamageModifier(weapon);
    case UNIT_CLASS_SEA:
        return getShotSeaUnitDamageModifier(weapon);
    default:
        return 1.0f;
    }
}

// Building class and slot are both ignored, so damage to buildings is never scaled here, and even
// a bad slot gives 1.0.
float shotInfo::getShotBuildingDamageModifier(buildingClassType, int) {
    return 1.0f;
}

// A bad slot reads as kind 0, which equals none of the three kinds tested here and in the next two
// methods, so all of them answer false. A slot holds one kind, so at most one of them is true.
bool shotInfo::isObjectABomb(int weapon) {
    return readSlot(row.shotKind, weapon) == kBomb;
}
bool shotInfo::isObjectALargeMissile(int weapon) {
    return readSlot(row.shotKind, weapon) == kLargeMissile;
}
bool shotInfo::isObjectATorpedo(int weapon) {
    return readSlot(row.shotKind, weapon) == kTorpedo;
}

// --- The sam site's bullet ---

samsiteBulletInfo::samsiteBulletInfo(float materialCost, BM_ID buildIcon, JXSTRING_TYPE textString)
    : materialCost(materialCost), buildIcon(buildIcon), textString(textString) {}

// Built from three sources: the general values from root, the weapon row from shot, and the cost,
// icon and name from part. The weapon row that part itself carries is not used, so passing the
// right shot matters.
samsiteBulletInfo::samsiteBulletInfo(const objectInfo& root, const shotInfo& shot,
                                     const samsiteBulletInfo& part)
    : shotInfo(root, shot), materialCost(part.materialCost), buildIcon(part.buildIcon),
      textString(part.textString) {}

float samsiteBulletInfo::getArmour() {
    return 0.0f;
}
float samsiteBulletInfo::getMaterialCost() {
    return materialCost;
}
void samsiteBulletInfo::setMaterialCost(float cost) {
    materialCost = cost;
}
// The record holds a text identifier, not the text, so the string is looked up on each call.
const char* samsiteBulletInfo::getTextName() {
    return getString(textString);
}
// Two steps: getShortText turns the full name's identifier into that of the short name, and
// getString then fetches the text.
const char* samsiteBulletInfo::getTextNameShort() {
    return getString(getShortText(textString));
}
JXSTRING_TYPE samsiteBulletInfo::getTextString() {
    return textString;
}
BM_ID samsiteBulletInfo::getBuildIcon() {
    return buildIcon;
}
bool samsiteBulletInfo::getUseBuildTimeMultiplier() {
    return false;
}

// --- Pickups and mission objects ---

powerupInfo::powerupInfo() = default;

// Only the general part comes from root. The two terrain masks are not in the initialiser list, so
// a caller that needs particular terrain must set them after construction.
powerupInfo::powerupInfo(const objectInfo& root) : objectInfo(root) {}

TERRAIN_TYPE_BIT powerupInfo::getCanGoOn() {
    return canGoOn;
}
// Replaces the whole mask and leaves cannotGoOn alone. The masks are independent: a bit set here
// is not cleared there, so a caller moving a terrain from one to the other must set both.
void powerupInfo::setCanGoOn(TERRAIN_TYPE_BIT bits) {
    canGoOn = bits;
}
TERRAIN_TYPE_BIT powerupInfo::getCannotGoOn() {
    return cannotGoOn;
}
void powerupInfo::setCannotGoOn(TERRAIN_TYPE_BIT bits) {
    cannotGoOn = bits;
}
