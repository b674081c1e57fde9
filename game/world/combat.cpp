// The combat component: its targets, aggression bits, aim point, reloads, ammunition, stopping
// and guarding, and its archive form; the shared weaponless component.
#include "world/combat.h"

#include "players/battlestats.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// The registered names are the same strings that each class's serialize passes to
// _isFirstSerialize, so a change to one belongs in the other and alters the archive form.
poNDynCreate::factory<combat> combatFactory("combat");
poNDynCreate::factory<CdummyCombatObj> dummyCombatFactory("CdummyCombatObj");

// A null object and one that is no command object both give 0, the value for no target, so the
// setters below can pass their argument on untested.
int32_t handleOfObject(game_object* object) {
    if (!object)
        return 0;
    // Only command objects have handles; anything else counts as none.
    commandObj* commanded = object->asCommandObj();
    return commanded ? commanded->handleRecord.handle : 0;
}

// Guards every index into reloadTimers and weaponMount. Methods given an index outside the range
// answer 0 or false, or do nothing.
bool isWeaponIndex(int weapon) {
    return weapon >= 0 && weapon < combat::kWeapons;
}

} // namespace

int32_t combat::classHandle = 0;
// One flag for all combat components, not one for each; clearFrameFlags drops it.
bool combat::toggleAutoTarget = false;

combat::combat() {
    guardPoint = objpos(0.0f, 0.0f, 0.0f);
    aimPoint = objpos(0.0f, 0.0f, 0.0f);
    cachedTargetPosition = objpos(0.0f, 0.0f, 0.0f);
    cachedTargetHandle = 0;
}

// Type 0 means no weapon, so the valid table entries start at 1. Callers must expect null.
objectInfo* combat::weaponInfo() const {
    if (weaponType <= 0 || weaponType >= kObjectTypes)
        return nullptr;
    return objectInfoTable[weaponType];
}

void combat::clearFrameFlags() {
    toggleAutoTarget = false;
}

// Saving and loading run the same sequence of calls, so the order and size of the fields are the
// archive format. Values read are checked only after the last field, once the archive is known not
// to have failed.
void combat::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    // The class-wide values go into the archive once, ahead of the fields of the first combat
    // component, however many follow.
    if (archive._isFirstSerialize("combat")) {
        archive.serialize(classHandle, loading);
        archive.serialize(toggleAutoTarget, loading);
    }
    archive.serialize(&weaponType, sizeof weaponType, 1, loading);
    archive.serialize(&spareWord, sizeof spareWord, 1, loading);
    for (tiCCountdownTimer& timer : reloadTimers)
        archive.serialize(timer, loading);
    archive.serialize(&aggression, sizeof aggression, 1, loading);
    archive.serialize(&defaultAggression, sizeof defaultAggression, 1, loading);
    archive.serialize(orderedTargetHandle, loading);
    archive.serialize(targetHandle, loading);
    archive.serialize(lastTargetHandle, loading);
    archive.serialize(spareHandle, loading);
    archive.serialize(guardPoint, loading);
    archive.serialize(aimPoint, loading);
    archive.serialize(cachedTargetHandle, loading);
    // Four bytes without meaning, then the three coordinates.
    struct cachedRecord {
        uint32_t unused;
        float x, y, z;
    } cached = {0, cachedTargetPosition.x, cachedTargetPosition.y, cachedTargetPosition.z};
    // The record is written as raw bytes, so its size must stay at four words for archives to
    // remain readable.
    static_assert(sizeof(cachedRecord) == 16);
    archive.serialize(&cached, sizeof cached, 1, loading);
    archive.serialize(cachedWeapon, loading);
    archive.serialize(targetWeapon, loading);
    for (int32_t& mount : weaponMount)
        archive.serialize(mount, loading);
    archive.serialize(reserveA, loading);
    archive.serialize(reserveB, loading);
    archive.serialize(lineOfSightConfirmed, loading);
    archive.serialize(owner, loading);
    // Saving ends here; what follows only moves the loaded copy into place and checks loaded
    // values.
    if (!loading || archive.isFailed())
        return;

    cachedTargetPosition = objpos(cached.x, cached.y, cached.z);
    // Type 0 passes, since a component may have no weapon. A type outside the table fails the
    // whole archive, while bad weapon indexes below are merely replaced.
    if (weaponType < 0 || weaponType >= kObjectTypes) {
        archive.fail("combat: weapon type %d outside 0..%d", int(weaponType), kObjectTypes - 1);
        return;
    }
    // Every mount indexes six-entry tables: a forged value must not reach them.
    for (int32_t& mount : weaponMount)
        if (!isWeaponIndex(mount))
            mount = 0;
    // -1 stands for no weapon chosen and is kept; other values outside the range become -1.
    if (targetWeapon < -1 || targetWeapon >= kWeapons)
        targetWeapon = -1;
    if (cachedWeapon < -1 || cachedWeapon >= kWeapons)
        cachedWeapon = -1;
}

// Links both ways and puts targets, mounts and aggression back to their starting values. The owner
// must be set first, because getDefaultWeapon and the aggression bits are read from its type.
// Reload timers, guard point and aim point are left as they were.
void combat::attachTo(commandObj* newOwner) {
    owner = newOwner;
    if (owner)
        owner->combat = this;
    weaponType = getDefaultWeapon();
    orderedTargetHandle = 0;
    clearTarget();
    targetWeapon = -1;
    lastTargetHandle = 0;
    for (int32_t& mount : weaponMount)
        mount = 0;
    const uint16_t bits = owner && owner->info ? owner->info->getAggressionLevelBits() : 0;
    defaultAggression = bits;
    aggression = bits;
    cachedWeapon = 0;
    cachedTargetHandle = 0;
    lineOfSightConfirmed = false;
    reserveA = kReserve;
    reserveB = kReserve;
}

// Targets are held as handles and looked up on each call, so the result can be null even when the
// handle is not 0.
commandObj* combat::getTarget() {
    return targetHandle ? obj_index_list::getObject(targetHandle) : nullptr;
}

commandObj* combat::getOrderedTarget() {
    return orderedTargetHandle ? obj_index_list::getObject(orderedTargetHandle) : nullptr;
}

int combat::getOrderedTargetHandle() {
    return orderedTargetHandle;
}

int combat::getTargetHandle() {
    return targetHandle;
}

// A null target also resets the chosen weapon to -1; a real one leaves targetWeapon as it was.
void combat::setBothTargets(game_object* target) {
    if (!target) {
        targetHandle = 0;
        orderedTargetHandle = 0;
        targetWeapon = -1;
        return;
    }
    targetHandle = handleOfObject(target);
    orderedTargetHandle = targetHandle;
}

void combat::clearAllTargets() {
    targetHandle = 0;
    targetWeapon = -1;
    orderedTargetHandle = 0;
}

void combat::setTargetWithWeapon(game_object* target, int weapon) {
    targetHandle = handleOfObject(target);
    targetWeapon = weapon;
}

void combat::setTargetObject(game_object* target) {
    targetHandle = handleOfObject(target);
}

void combat::setTargetHandleWithWeapon(int handle, int weapon) {
    targetHandle = handle;
    targetWeapon = weapon;
}

void combat::setTargetHandle(int handle) {
    targetHandle = handle;
}

// Drops only the current target and its weapon. The ordered target stays, unlike in
// clearAllTargets.
void combat::clearTarget() {
    targetHandle = 0;
    targetWeapon = -1;
}

void combat::setOrderedTargetHandle(int handle) {
    orderedTargetHandle = handle;
}

void combat::setOrderedTarget(game_object* target) {
    orderedTargetHandle = handleOfObject(target);
}

void combat::setGuardPoint(float x, float y, float z) {
    guardPoint = objpos(x, y, z);
}

void combat::setGuardPointFrom(const objpos& p) {
    guardPoint = p;
}

// Judges by the coordinates alone: a zero x or z counts as no point set, and out is then
// untouched. The guard bit plays no part here, whereas getGuardPoint goes by that bit and ignores
// the coordinates.
bool combat::getGuardPointIfSet(objpos& out) {
    if (guardPoint.x == 0.0f || guardPoint.z == 0.0f)
        return false;
    out = guardPoint;
    return true;
}

bool combat::getGuardPoint(objpos& out) {
    if (!(aggression & AGGRESSION_GUARD))
        return false;
    out = guardPoint;
    return true;
}

uint16_t combat::getAggression() {
    return aggression;
}

void combat::addAggression(uint16_t bits) {
    aggression |= bits;
}

void combat::addDefaultAggression(uint16_t bits) {
    defaultAggression |= bits;
}

void combat::toggleAggression(uint16_t bits) {
    aggression ^= bits;
}

void combat::toggleDefaultAggression(uint16_t bits) {
    defaultAggression ^= bits;
}

void combat::removeAggression(uint16_t bits) {
    aggression &= uint16_t(~bits);
}

void combat::removeDefaultAggression(uint16_t bits) {
    defaultAggression &= uint16_t(~bits);
}

void combat::resetAggression() {
    aggression = defaultAggression;
}

void combat::setDefaultAggression(uint16_t bits) {
    defaultAggression = bits;
}

// Replaces only the low four bits of the current word and keeps the higher ones, while the default
// takes the type's bits whole. With aggression 0x0035 and type bits 0x0012, aggression becomes
// 0x0032 and the default 0x0012.
void combat::initAggressionFromInfo() {
    const uint16_t bits = owner && owner->info ? owner->info->getAggressionLevelBits() : 0;
    defaultAggression = bits;
    aggression = uint16_t((aggression & ~0x000Fu) | (bits & 0x000Fu));
}

OBJ_TYPE combat::getWeaponType() {
    return weaponType;
}

void combat::setWeaponType(OBJ_TYPE type) {
    weaponType = type;
}

float combat::getAimX() {
    return aimPoint.x;
}

float combat::getAimY() {
    return aimPoint.y;
}

float combat::getAimZ() {
    return aimPoint.z;
}

objpos* combat::getAimPointRef() {
    return &aimPoint;
}

void combat::getAimPoint(objpos& out) {
    out = aimPoint;
}

void combat::setAimX(const float* x) {
    aimPoint.x = *x;
}

void combat::setAimY(const float* y) {
    aimPoint.y = *y;
}

void combat::setAimZ(const float* z) {
    aimPoint.z = *z;
}

void combat::setAimPoint(const objpos& p) {
    aimPoint = p;
}

// Asks the timer whether or not it is counting; getReloadRemaining answers 0 for one that is not.
int64_t combat::getReloadTime(int weapon) {
    return isWeaponIndex(weapon) ? reloadTimers[weapon].getRemaining() : 0;
}

// A reload already running is not restarted: the call returns false and changes nothing. The
// second argument is ignored.
bool combat::startReload(int weapon, int) {
    if (!isWeaponIndex(weapon) || reloadTimers[weapon].isCounting())
        return false;
    const double f = owner ? double(owner->getAccuracyFactor()) : 0.5;
    const double r = double(getFireRate(weapon));
    // The time is the fire rate stretched by what the owner lacks in accuracy. For a rate of 2000,
    // level 1 (factor 0.5) gives 2000 x 0.5 + 2000 = 3000, and level 6 (factor 1.0) gives 2000.
    // Higher levels go below the rate itself.
    reloadTimers[weapon].start(int64_t(r * (1.0 - f) + r));
    reserveA = kReserve;
    reserveB = kReserve;
    return true;
}

bool combat::useAmmo(int count) {
    if (!owner)
        return false;
    const int w = currentWeapon();
    // -1 marks unlimited ammunition, so nothing may be subtracted from it.
    if (owner->ammo[w] == -1)
        return true;
    owner->ammo[w] -= count;
    // Tells whether shots remain after this use: from 3, a count of 1 leaves 2 and gives true;
    // from 1 it leaves 0 and gives false.
    return owner->ammo[w] > 0;
}

int64_t combat::getReloadRemaining(int weapon) {
    if (!isWeaponIndex(weapon) || !reloadTimers[weapon].isCounting())
        return 0;
    return reloadTimers[weapon].getRemaining();
}

bool combat::startReloadDefault(int weapon) {
    return startReload(weapon, 0);
}

void combat::clearReload(int weapon) {
    if (isWeaponIndex(weapon))
        reloadTimers[weapon].clear();
}

// Each call with a target and an owner counts as an attack in the battle statistics, even when the
// target is the same as before. Clearing with null counts nothing.
void combat::setLastTarget(game_object* target) {
    if (!target) {
        lastTargetHandle = 0;
        return;
    }
    lastTargetHandle = handleOfObject(target);
    if (owner)
        cBattleStats::countAttack(owner, target);
}

commandObj* combat::getLastTarget() {
    return lastTargetHandle ? obj_index_list::getObject(lastTargetHandle) : nullptr;
}

int combat::getLastTargetHandle() {
    return lastTargetHandle;
}

void combat::releaseTargets() {
    releaseTarget(orderedTargetHandle);
    releaseTarget(targetHandle);
}

namespace {

// The first step the three stopping operations share.
void standWhileEngaged(combat& c) {
    bool engaged = c.targetHandle != 0;
    if (!engaged)
        if (commandObj* ordered = c.getOrderedTarget())
            engaged = distanceToTarget(c.owner, ordered->updatePosition(), nullptr);
    if (engaged)
        c.addAggression(AGGRESSION_STAND_GROUND);
}

} // namespace

// Besides the targets, the guard point is zeroed, so getGuardPointIfSet also reports none
// afterwards.
void combat::stopAttack() {
    standWhileEngaged(*this);
    removeAggression(AGGRESSION_GUARD | AGGRESSION_NO_PURSUIT);
    clearAllTargets();
    guardPoint = objpos(0.0f, 0.0f, 0.0f);
}

void combat::guardPosition(const objpos& p) {
    standWhileEngaged(*this);
    clearAllTargets();
    addAggression(AGGRESSION_GUARD);
    removeAggression(AGGRESSION_NO_PURSUIT);
    guardPoint = p;
}

// Only the ordered target changes; the current target and its weapon stay. A null target withdraws
// the order and keeps the old guard point.
void combat::attackObject(commandObj* target) {
    standWhileEngaged(*this);
    orderedTargetHandle = handleOfObject(target);
    removeAggression(AGGRESSION_GUARD);
    // The target's present position is stored although the guard bit has just been removed, so
    // getGuardPointIfSet can return it while getGuardPoint returns false.
    if (target)
        guardPoint = target->updatePosition();
}

objpos* combat::getGuardRecord() {
    return &guardPoint;
}

// Takes the first handle set, in the order current, ordered, last target, then the guard point. A
// handle whose object is gone ends the search and leaves out unchanged, so callers should fill out
// beforehand.
void combat::getTargetPosition(objpos& out) {
    if (targetHandle) {
        if (commandObj* target = obj_index_list::getObject(targetHandle))
            out = target->updatePosition();
        else
            targetHandle = 0;
        return;
    }
    if (orderedTargetHandle) {
        if (commandObj* ordered = obj_index_list::getObject(orderedTargetHandle))
            out = ordered->updatePosition();
        return;
    }
    const int32_t own = owner ? owner->handleRecord.handle : 0;
    // The owner itself as last target is passed over, which leaves the guard point as the
    // remaining choice.
    if (lastTargetHandle && lastTargetHandle != own) {
        if (commandObj* last = obj_index_list::getObject(lastTargetHandle))
            out = last->updatePosition();
        return;
    }
    if (aggression & AGGRESSION_GUARD)
        out = guardPoint;
}

int combat::getWeaponMount(int mount) {
    return isWeaponIndex(mount) ? weaponMount[mount] : 0;
}

void combat::setWeaponMount(int weapon, int mount) {
    // The target search mounts its pick every time, nearly always the weapon already there:
    // whether or not the owner's type has it, the mount keeps it.
    if (isWeaponIndex(mount) && weaponMount[mount] == weapon)
        return;
    // The weapon indexes six-entry tables and must be one the owner's type has.
    int weapons = owner && owner->info ? owner->info->getMaxWeapons() : 0;
    // The type's count is capped to the size of the tables. A type with 2 weapons accepts 0 and 1;
    // a request for 2 leaves the mount as it was.
    if (weapons > kWeapons)
        weapons = kWeapons;
    if (!isWeaponIndex(mount) || weapon < 0 || weapon >= weapons)
        return;
    weaponMount[mount] = weapon;
}

OBJ_TYPE combat::getDefaultWeapon() {
    return owner && owner->info ? owner->info->getDefaultWeapon() : 0;
}

// Without a weapon record the rate is 0, which makes the time computed in startReload 0 as well.
float combat::getFireRate(int weapon) {
    objectInfo* record = weaponInfo();
    return record ? record->getFireRate(weapon) : 0.0f;
}

// ---- The shared weaponless component ----

CdummyCombatObj::CdummyCombatObj(sharedTag) {
    owner = nullptr;
    guardPoint = objpos(0.0f, 0.0f, 0.0f);
    aimPoint = objpos(0.0f, 0.0f, 0.0f);
}

CdummyCombatObj& CdummyCombatObj::shared() {
    // Built on the first call, so initialisers of other static objects can use it whatever order
    // they run in.
    static CdummyCombatObj instance{sharedTag{}};
    return instance;
}

combat* getDummyCombat() {
    return &CdummyCombatObj::shared();
}

namespace {
// Made before the main function, as the program's one instance.
[[maybe_unused]] const CdummyCombatObj& sharedAtStart = CdummyCombatObj::shared();
} // namespace

// The owner is not recorded, because many objects point to this one component at the same time.
void CdummyCombatObj::attachTo(commandObj* newOwner) {
    if (newOwner)
        newOwner->combat = this;
}

// Callers get a record apart from guardPoint, so writes through the pointer do not reach the
// component's own guard point. It is shared by all callers.
objpos* CdummyCombatObj::getGuardRecord() {
    static objpos record(0.0f, 0.0f, 0.0f);
    return &record;
}

void CdummyCombatObj::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    if (archive._isFirstSerialize("CdummyCombatObj")) {
        // The one instance an archive holds is the shared one; on reading the copy the archive
        // made stands for it.
        CdummyCombatObj* sharedOne = loading ? nullptr : &shared();
        // When loading, the pointer starts as null and the archive fills it in; it must then name
        // the very object being read.
        archive.serialize(sharedOne, loading);
        if (loading && sharedOne != this && !archive.isFailed())
            archive.fail("CdummyCombatObj: the shared component is not the one read");
    }
    combat::serialize(archive, loading);
    if (!loading)
        return;
    // The shared component belongs to no one; what the copy read is the shared one's aim.
    owner = nullptr;
    // Objects keep using this program's shared instance, so the aim point read into the copy is
    // carried over to it.
    if (!archive.isFailed() && this != &shared())
        shared().aimPoint = aimPoint;
}
