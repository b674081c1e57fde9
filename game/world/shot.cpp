// The shots: the class of each shot type, construction and model, firing with scatter and
// spread, the lead aim, the four flight models, spent and detonation, and the archive forms.
#include "world/shot.h"

#include "audio/sfxtable.h"
#include "buildings/antimissilegun.h"
#include "buildings/terrfeat.h"
#include "catalogue/objinfo.h"
#include "oxanimator.h"
#include "oxdummy.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxsprite.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "units/sambullet.h"
#include "units/shockv.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"

#include <cmath>

#include "oxlockstep.h"

// Creates shots, moves them frame by frame and ends them with a blast or fire. fireShot lets
// createShot choose the class from the shooter's weapon type, prepares the node, fixes the aim,
// derives the flight state in restoreAfterLoad and hands the shot to the live-object list. From
// then on update() calls the step for the movement type until the flight line stops or the ground
// is reached, and a later update detonates the shot. Shooter and target are kept as handles and
// looked up at each use, so either may disappear during the flight. Loading rebuilds the model
// from the saved type and weapon.
uint8_t genericBullet::impactEffectFlag = 0;

namespace {

poNDynCreate::factory<shot> shotFactory("shot");
poNDynCreate::factory<genericBullet> genericBulletFactory("genericBullet");
poNDynCreate::factory<flameBullet> flameBulletFactory("flameBullet");
poNDynCreate::factory<sniperBullet> sniperBulletFactory("sniperBullet");
poNDynCreate::factory<mineBullet> mineBulletFactory("mineBullet");
poNDynCreate::factory<seaMineBullet> seaMineBulletFactory("seaMineBullet");
poNDynCreate::factory<disruptorBullet> disruptorBulletFactory("disruptorBullet");
poNDynCreate::factory<stunBullet> stunBulletFactory("stunBullet");

constexpr int32_t kLaser = 92;
constexpr int32_t kFlame = 94;
constexpr int32_t kTough = 95;
constexpr int32_t kSniper = 96;
constexpr int32_t kExpert = 97;
constexpr int32_t kShockv = 115;
constexpr int32_t kDisrupter = 116;
constexpr int32_t kCruiser = 117;
constexpr int32_t kMissShip = 129;
constexpr int32_t kSamsite = 132;
constexpr int32_t kAntimissile = 137;
constexpr int32_t kMaxWeapon = 5;
// The trail model's slot, attached under some shots' main node.
constexpr int kTrailSlot = 250;
// The node type tag (low half of user data word 1) of a shot that makes no blast when spent.
constexpr uint32_t kNoBlastTag = 116;
// A shot's node collides as a cylinder and touches what the owner's mask and these bits name.
constexpr oxCollisionMethod kShotCollision = OX_COLLISION_CYLINDER;
constexpr uint32_t kShotObjectBits = 0x50200;
// The players' collision bits (the foreign mask's others are not players').
constexpr uint32_t kPlayerBits = 0x1FF;
constexpr uint32_t kGroundOptions = OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND;
constexpr float kDegrees = 57.29577951f;
// The drawn-object node options a shot's record keeps after its model.
constexpr uint32_t kNodeOptions[5] = {OX_NODE_HIDDEN, OX_NODE_ON_GROUND, OX_NODE_ALIGN_TO_GROUND,
                                      OX_NODE_HIGHLIGHT, OX_NODE_REFLECTED};

bool isShotType(int32_t type) {
    return type >= shot::kFirstType && type <= shot::kLastType;
}

// The main and child models of a shot type and weapon, model slots of the render front end.
struct shotModels {
    int main = 0;
    int child = 0;
    bool smallChild = false;
};

shotModels modelsFor(int32_t type, int32_t weapon) {
    switch (type) {
    case 92:
    case 108:
        return {260};
    case 93:
    case 96:
    case 98:
    case 110:
    case 113:
    case 121:
        return {249};
    case 95:
    case 105:
    case 111:
    case 135:
        return {95, kTrailSlot};
    case kExpert:
        if (weapon == 0)
            return {265, kTrailSlot, true};
        return weapon == 2 ? shotModels{76} : shotModels{};
    case 101:
    case 119:
    case 130:
    case 136:
        return {255};
    case 102:
        return {259};
    case 103:
        return {256};
    case 104:
    case 120:
        return {257};
    case kShockv:
        return {254};
    case kDisrupter:
        return {252};
    case kCruiser:
        return weapon == 0 ? shotModels{95, kTrailSlot} : shotModels{268};
    case 125:
    case 127:
    case 129:
        return {263};
    case 131:
        return {258};
    case kSamsite:
        return {266, kTrailSlot};
    default:
        return {};
    }
}

// Only these types stay filed in the object map, where radius queries find them.
bool staysFiled(int32_t type) {
    switch (type) {
    case 95:
    case 97:
    case 111:
    case 125:
    case 127:
    case 129:
    case 132:
    case 135:
        return true;
    default:
        return false;
    }
}

// The trail instance under the main node, when there is one.
oxCNode* attachedTrail(oxCNode* main) {
    // Searches direct children only and recognises the trail by the slot number in user data word
    // 1.
    for (int i = 0; oxCNode* n = main->getChild(i); ++i)
        if (n->getData(1) == uintptr_t(kTrailSlot))
            return n;
    return nullptr;
}

oxCNode* makeModel(int slot) {
    if (slot == 0 || !the3dEngine)
        return nullptr;
    return the3dEngine->createModel(0.0f, 0.0f, 0.0f, slot, oxCColour(0, 0, 0, 255));
}

// A shot of a type without a model (the flame) flies, collides and detonates all the same, on an
// invisible node of its own in the scene. Its model word names no model of the database, so
// that the node is deleted, not kept for reuse, when it is given back.
oxCNode* makeStandIn() {
    if (!the3dEngine || !the3dEngine->scene)
        return nullptr;
    auto* standIn = new oxCDummy;
    standIn->setFlag(OX_DUMMY_INVISIBLE);
    standIn->setData(uintptr_t(-1), 2);
    the3dEngine->scene->addChild(standIn);
    return standIn;
}

float groundHeight(float x, float z) {
    // Without an engine the ground counts as height 0.
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

oxCVector3d terrainNormal(const oxCVector3d& p) {
    if (the3dEngine && the3dEngine->map)
        return the3dEngine->map->getInterpolatedNormal(p.x, p.z, false);
    return oxCVector3d(0.0f, 1.0f, 0.0f);
}

objpos toObjpos(const oxCVector3d& v) {
    return objpos(v.x, v.y, v.z);
}

oxCVector3d toVector(const objpos& p) {
    return oxCVector3d(p.x, p.y, p.z);
}

oxCVector3d toVector(const float (&v)[3]) {
    return oxCVector3d(v[0], v[1], v[2]);
}

void store(float (&to)[3], const oxCVector3d& v) {
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

// The node turned to look along v: (pitch, heading, 0).
void faceAlong(oxCNode* n, const oxCVector3d& v) {
    float pitch = 0.0f, heading = 0.0f;
    v.toAngles(pitch, heading);
    n->setRotation(oxCVector3d(pitch, heading, 0.0f), OX_TRANSFORM_SET);
}

commandObj* liveObject(int32_t handle) {
    // The handle is validated before the lookup, so a stale or zero handle gives null and callers
    // need just one test.
    return obj_index_list::isValidHandle(handle) ? obj_index_list::getObject(handle) : nullptr;
}

objectInfo* recordOf(int32_t type) {
    return type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// A flag byte through the archive's byte form.
void serializeByte(poCArchive& archive, uint8_t& value, bool loading) {
    unsigned char b = value;
    archive.serialize(b, loading);
    value = b;
}

// The node set-up that fired shots and laid mines share: the bits of the players other than
// the owner (a unit's node is a target by its owner's bit), no target bits, the game's collision
// handler, and the position. With the owner's own bit a shot could only meet its own side.
void prepareNode(shot* s, const objpos& at) {
    s->position = at;
    oxCNode::setCollisionCallback(shotCollisionHandler);
    if (!s->node)
        return;
    // A shot without an owner, such as a mine from layMine, gets no player bits and keeps the
    // fixed object bits alone.
    const uint32_t ownerBits = s->owner ? s->owner->getForeignMask() & kPlayerBits : 0;
    s->node->setCollisionObjectMask(ownerBits | kShotObjectBits);
    s->node->setCollisionTargetMask(0);
    s->setPositionFrom(at);
}

// The shot enters the world: its node collides as a shot and the live-object list updates it.
void launch(shot* s) {
    // Called last by the firing functions, when the masks, position and flight data are in place,
    // because from here the shot can collide and be updated.
    if (s->node)
        s->node->setCollisionMethod(kShotCollision);
    if (theObjectHandler)
        theObjectHandler->addLast(s);
}

// The firing response: every shot, but every second one for the types that fire in pairs.
void playFiringResponse(commandObj* shooter) {
    const int32_t t = shooter->objType;
    if (t == 2 || t == 11 || t == 20) {
        // Starting from false, the first shot sets the flag and stays silent, the second clears it
        // and sounds. Other types reset the flag, so the alternation begins afresh.
        const bool sounds = shooter->fireResponseToggle;
        shooter->fireResponseToggle = !sounds;
        if (!sounds)
            return;
    } else {
        shooter->fireResponseToggle = false;
    }
    playUnitResponse(4, shooter, true);
}

// The aim point of a lobbed shot: scattered around the target, the farther the wider.
objpos scatterAround(genericBullet* s, const objpos& target) {
    objectInfo* info = s->info;
    const float rangeSq = info->getTargetMaxRangeSQ(s->weaponIndex);
    // A weapon without range scatters nowhere rather than to a point at infinity.
    const float rMax = rangeSq > 0.0f ? s->position.distanceSquaredXZ(target) / rangeSq *
                                            info->getShotAccuracy(s->weaponIndex) * 10.0f
                                      : 0.0f;
    const float angle = gameRandom.get(0.0f, 359.99f) / kDegrees;
    const float r = gameRandom.get(rMax);
    return objpos(target.x + r * std::cos(angle), target.y, target.z + r * std::sin(angle));
}

// The aim point of a direct shot: 1.3 times the target's distance along the barrel (or the line
// to the target), spread by the weapon's accuracy and the shooter's experience.
objpos spreadToward(genericBullet* s, commandObj* shooter, const objpos& from, const objpos& target,
                    oxCNode* barrel) {
    const oxCVector3d to = toVector(target) - toVector(from);
    // The line runs past the target, so a shot that misses flies on instead of stopping beside it.
    // The length depends on the target even when the barrel gives the direction.
    const float reach = 1.3f * to.length();
    oxCVector3d dir = barrel ? barrel->getDirection() : to.normalized();
    float pitch = 0.0f, heading = 0.0f;
    dir.toAngles(pitch, heading);
    // Each level above the first narrows the spread by 5 percent. Accuracy 0.2 gives 1.0 at level
    // 1 and 0.8 at level 5, and subtracting half below centres it, so level 1 strays by at most
    // 0.5 either way in pitch and in heading.
    const float spread = s->info->getShotAccuracy(s->weaponIndex) * 10.0f * 0.5f *
                         (1.0f - 0.05f * float(shooter->level - 1));
    pitch += gameRandom.get(0.0f, spread) - spread / 2.0f;
    heading += gameRandom.get(0.0f, spread) - spread / 2.0f;
    dir.fromAngles(pitch, heading);
    dir.normalize();
    return toObjpos(toVector(from) + dir * reach);
}

} // namespace

float campaignDifficultyFactor(commandObj* shooter) {
    // Applies to shooters owned by a computer player with gameType 1; other shooters keep a factor
    // of 1, so a human player's damage does not depend on the difficulty. The shooter must not be
    // null.
    if (!shooter->owner || !shooter->owner->isComputer() || gameType != 1)
        return 1.0f;
    if (campaignDifficulty == 0)
        return 0.8f;
    return campaignDifficulty == 2 ? 1.25f : 1.0f;
}

// ---- shot -----------------------------------------------------------------------------------

shot::shot(commandObj* shooter, int32_t t) : game_object(shooter ? shooter->owner : nullptr, 0) {
    type = t;
    objType = t;
    info = recordOf(t);
    if (owner) {
        // The base class was constructed with type 0, so the owner's count is moved from that type
        // to the real one.
        owner->changeTypeCount(0, -1);
        owner->changeTypeCount(t, 1);
    }
    // A handle is stored instead of the pointer because the shooter may be destroyed while the
    // shot is still in the air.
    shooterHandle = shooter ? shooter->handleRecord.handle : 0;
    fileUnder(OBJMAP_SHOT);
}

shot::shot() = default;

shot::~shot() = default;

commandObj* shot::getShooter() {
    return liveObject(shooterHandle);
}

commandObj* shot::getTarget() {
    return liveObject(targetHandle);
}

bool shot::canHit(game_object* object) {
    if (!object)
        return false;
    const int32_t t = object->objType;
    // The ranges match the object types: 1 to 31 for kUnits and 32 to 70 for kBuildings. Any other
    // filter lets every object through.
    switch (targetFilter) {
    case kUnits:
        return t >= 1 && t <= 31;
    case kBuildings:
        return t >= 32 && t <= 70;
    case kFlag:
        return t == kFlagType;
    default:
        return true;
    }
}

bool shot::recordHitNode(oxCNode* n) {
    commandObj* shooter = getShooter();
    // The first hit is the one that counts. Contact with the shooter's own node is ignored, and
    // once the shooter no longer exists nothing is recorded.
    if (!shooter || hitNode || n == shooter->node)
        return false;
    hitNode = n;
    return true;
}

void shot::markSpent() {
    // Both parts are needed: a stopped line keeps update() from flying further, and the spent flag
    // makes the next update detonate at once.
    flightLine.stop();
    spent = 1;
}

void shot::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    game_object::serialize(archive, loading);
    archive.serialize(weaponIndex, loading);
    archive.serialize(flightLine, loading);
    archive.serialize(&targetPosition, sizeof(float), 3, loading);
    archive.serialize(headingByte, loading);
    archive.serialize(shooterHandle, loading);
    serializeByte(archive, spent, loading);
    archive.serialize(targetHandle, loading);
    archive.serialize(&targetFilter, sizeof targetFilter, 1, loading);
    if (!loading || archive.isFailed())
        return;
    // A node pointer has no meaning across a save, so the hit starts empty.
    hitNode = nullptr;
    // The weapon index selects entries in the type's record, so it is checked before anything uses
    // it. The shot is filed in the object map only after all three checks pass, so a bad record
    // never gets there.
    if (weaponIndex < 0 || weaponIndex > kMaxWeapon)
        archive.fail("shot: weapon index %d outside 0..%d", int(weaponIndex), kMaxWeapon);
    else if (targetFilter < kUnits || targetFilter > kAnything)
        archive.fail("shot: target filter %d outside 0..3", int(targetFilter));
    else if (!isShotType(objType))
        archive.fail("shot: object type %d is no shot type", int(objType));
    else
        fileUnder(OBJMAP_SHOT);
}

// ---- genericBullet: construction and model ---------------------------------------------------

genericBullet::genericBullet(commandObj* shooter, int32_t t, int32_t weapon) : shot(shooter, t) {
    weaponIndex = weapon;
    if (info) {
        // health carries the damage the shot will do. A base of 40 from a shooter with damageLevel
        // 2 becomes 40 x 1.3 = 52, before createShot applies the difficulty.
        health = info->getDamage(weapon);
        if (shooter)
            health *= 1.0f + 0.15f * float(shooter->damageLevel);
        // The distance covered in one homing substep: a speed of 30 gives 0.3.
        stepLength = info->getMovementSpeed(weapon) * 0.01f;
        movementType = info->getMovementType(weapon);
        shotGraphics = t == kSamsite ? 4 : info->getShotgraphics(weapon);
    }
    attachModel(shotGraphics);
    // Without an engine's scene nothing can fly: the shot goes at its first update, quietly.
    if (!node)
        markSpent();
}

genericBullet::genericBullet() = default;

genericBullet::~genericBullet() {
    if (dyn)
        return;
    playImpactEffects();
    // The trail model attached under the main node goes back on its own, so that neither
    // pool hands out a model still linked under the other.
    if (node && the3dEngine)
        while (oxCNode* child = attachedTrail(node))
            the3dEngine->freeModel(child, 0);
}

// Used by the constructor and by loading, and reads objType and weaponIndex, so both must be set
// before the call.
void genericBullet::attachModel(int graphics) {
    const shotModels m = modelsFor(objType, weaponIndex);
    oxCNode* main = makeModel(m.main);
    if (main) {
        if (oxCNode* child = makeModel(m.child)) {
            child->clearOption(OX_NODE_PICKABLE | OX_NODE_ON_GROUND);
            const float scale = m.smallChild ? 0.125f : 1.0f;
            child->setScale(oxCVector3d(scale, scale, scale), OX_TRANSFORM_SET);
            // The new instance hangs under the scene: it moves under the main node.
            child->relink(main);
        }
        // Sprites are drawn additively except for graphics 16.
        if (main->getNodeType() == OX_NODE_TYPE_SPRITE && graphics != 16)
            static_cast<oxCSprite*>(main)->setFlag(OX_SPRITE_ADDITIVE);
    } else {
        main = makeStandIn();
    }
    setNode(main);
    // The node's word 0 receives the address of this member, which is how a contact with the node
    // finds the shot. The link must be reset before that address is published.
    nodeLink = objNodeLink{};
    nodeLink.object = this;
    if (main)
        main->setData(reinterpret_cast<uintptr_t>(&nodeLink), 0);
    game_object::setOwner(owner);
    // The shot constructor filed every shot in the map; those that radius queries need not find
    // are taken out here. The cell test skips shots that are not filed at the moment.
    if (!staysFiled(objType) && theObjectMap && mapEntry.cell)
        theObjectMap->remove(this);
}

void genericBullet::setHomingTarget(game_object* object) {
    // The cast is valid only after the type test; an object that is not a command object clears
    // the target.
    homingTargetHandle = object && isCommandType(object->objType)
                             ? static_cast<commandObj*>(object)->handleRecord.handle
                             : 0;
}

// ---- Firing ---------------------------------------------------------------------------------

genericBullet* createShot(commandObj* shooter, int weapon) {
    if (!shooter || !shooter->combat)
        return nullptr;
    const int32_t t = shooter->combat->getWeaponType();
    genericBullet* made = nullptr;
    switch (t) {
    case kFlame:
        made = new flameBullet(shooter, t, weapon);
        break;
    case kSniper:
        made = new sniperBullet(shooter, t, weapon);
        break;
    case kExpert:
        // Weapons other than 0 and 2 create nothing, so createShot returns null and no firing
        // response is played.
        if (weapon == 0)
            made = new genericBullet(shooter, t, 0);
        else if (weapon == 2)
            made = new mineBullet(shooter, t, weapon);
        break;
    case kShockv:
        made = new shockvBullet(shooter, t, weapon);
        break;
    case kDisrupter:
        made = new disruptorBullet(shooter, t, weapon);
        break;
    case kCruiser:
        if (weapon == 0)
            made = new genericBullet(shooter, t, 0);
        else
            made = new seaMineBullet(shooter, t, weapon);
        break;
    case kMissShip:
        made = new samBullet(shooter, weapon);
        break;
    case kSamsite:
        // The weapon argument is ignored and weapon 0 is used for this type.
        made = new samBullet(shooter, 0);
        break;
    case kAntimissile:
        made = new antimissilegunBullet(shooter, t, weapon);
        break;
    default:
        if (isShotType(t))
            made = new genericBullet(shooter, t, weapon);
        break;
    }
    if (!made)
        return nullptr;
    playFiringResponse(shooter);
    // Scaled after construction because the constructor sets health from the record. The 52 from
    // above becomes 65 for a computer shooter at campaign difficulty 2.
    made->health *= campaignDifficultyFactor(shooter);
    return made;
}

shot* fireShot(commandObj* shooter, const objpos& firingPoint, const objpos& target,
               oxCNode* barrel, int weapon) {
    genericBullet* s = createShot(shooter, weapon);
    if (!s)
        return nullptr;
    prepareNode(s, firingPoint);
    s->targetPosition = toVector(target);
    // Must be set before createFlightPath or restoreAfterLoad runs, since the starting direction
    // of a homing shot depends on it.
    s->setHomingTargetHandle(shooter->combat->getLastTargetHandle());
    objectInfo* info = s->info;
    // The guided missile flies on the record of another type: its own type's record says
    // whether it is a large missile.
    objectInfo* kind = recordOf(s->objType);
    // A large missile makes its own flight path, so it returns here without scatter, spread or a
    // straight flight line.
    if ((kind ? kind : info)->isObjectALargeMissile(s->weaponIndex)) {
        s->createFlightPath();
        if (s->node)
            s->node->clearOption(kGroundOptions);
        launch(s);
        return s;
    }
    if (s->node) {
        // The mine keeps the ground options its constructor set; other shots must leave the
        // ground, so theirs are cleared.
        if (!(s->objType == kExpert && s->weaponIndex == 2))
            s->node->clearOption(kGroundOptions);
        s->node->setShadowMode(oxSHADOW_NONE);
    }
    // Arcing shots scatter around the landing point, while the rest spread by angle from the
    // muzzle. kLaser counts as direct whatever its movement type.
    const bool lobbed =
        (s->movementType == genericBullet::kArc || s->movementType == genericBullet::kBouncing) &&
        s->objType != kLaser;
    const objpos aim =
        lobbed ? scatterAround(s, target) : spreadToward(s, shooter, firingPoint, target, barrel);
    // Has to start before restoreAfterLoad, because startArc copies the line's origin and end.
    s->flightLine.start(firingPoint, aim, info->getMovementSpeed(s->weaponIndex), false);
    s->headingByte = float(s->flightLine.getDirectionByte());
    s->setPitch(direction::pitchBetween(firingPoint, aim) - 90.0f, false);
    // Despite its name it also sets up new shots: clocks, first direction and bounce state come
    // from here.
    s->restoreAfterLoad();
    launch(s);
    return s;
}

shot* layMine(const objpos& position) {
    // Goes past createShot, so there is no firing response, no difficulty factor, and with no
    // shooter the mine has no owner.
    auto* mine = new mineBullet(nullptr, kExpert, 2);
    prepareNode(mine, position);
    launch(mine);
    return mine;
}

uint32_t getWeaponTerrainMask(int32_t t, int weapon) {
    objectInfo* info = t == 0 ? nullptr : recordOf(t);
    return info ? info->getTerrainCanShoot(weapon) : 0;
}

bool predictLeadAim(commandObj* shooter, const objpos& shooterPosition, commandObj* target,
                    objpos& aim, int32_t shotType, int weapon, float* heading,
                    float shooterHeading) {
    // A true result with aim untouched means the target can be shot at directly. These early exits
    // also leave heading unwritten, so the caller must have given it a value.
    if (!target || target == shooter || !shooter)
        return true;
    const int32_t t = target->objType;
    if ((t >= 32 && t <= 70) || t == game_object::kFlagType)
        return true;
    if (target->state != GS_DRIVE && target->state != GS_WALK)
        return true;
    // Whether to lead is decided by the record of the shooter's current weapon; the speed and
    // range used below come from shotType instead.
    objectInfo* current = shooter->combat ? recordOf(shooter->combat->getWeaponType()) : nullptr;
    if (!current || !current->getUsesleadingtarget(shooter->combat->getWeaponMount(0)))
        return true;
    // Written for the unled aim first, so a caller that gets false still has a heading to where
    // the target is now.
    if (heading)
        *heading = direction::headingBetween(shooterPosition, aim) - shooterHeading;
    objectInfo* shotInfo = recordOf(shotType);
    const float shotSpeed = shotInfo ? shotInfo->getMovementSpeed(weapon) : 0.0f;
    oxCVector3d targetVelocity;
    if (target->node && target->info)
        targetVelocity =
            target->node->getDirection().normalized() * 1.8f * target->info->getMovementSpeed();
    oxCVector3d direction, intercept;
    if (!oxLeadingTarget(toVector(aim), targetVelocity, toVector(shooterPosition), shotSpeed,
                         direction, intercept))
        return false;
    // aim is replaced before the range and map tests, so after a false result from either of them
    // it holds the rejected intercept, not the original point.
    aim = toObjpos(intercept);
    // With shotType 0 or no record the range is 0, which rejects any intercept away from the
    // shooter.
    const float range = shotType != 0 && shotInfo ? shotInfo->getTargetMaxRange(weapon) : 0.0f;
    if (shooterPosition.distanceSquaredXZ(aim) > range * range)
        return false;
    const float side = the3dEngine ? the3dEngine->mapSide() : 0.0f;
    // The edges themselves count as outside. Without an engine the side is 0, so no point passes.
    if (!(aim.x > 0.0f && aim.x < side && aim.z > 0.0f && aim.z < side))
        return false;
    if (heading)
        *heading = direction::headingBetween(shooterPosition, aim) - shooterHeading;
    return true;
}

// ---- genericBullet: flight start and update ---------------------------------------------------

oxCVector3d genericBullet::nodePosition() {
    return node ? node->getPosition() : toVector(position);
}

void genericBullet::startArc() {
    startPoint = toVector(flightLine.origin);
    endPoint = toVector(flightLine.end);
    // For arcs velocity holds the whole way from start to end, not a speed; its length sets the
    // apex height and the bounce data.
    velocity = endPoint - startPoint;
    apexPoint = startPoint + velocity * 0.5f;
    apexPoint.y += velocity.length();
}

void genericBullet::restoreAfterLoad() {
    // Both clocks restart at the present time, so the timeout below is counted from this call.
    launchTime = lastStepTime = gameClock.getTime();
    switch (movementType) {
    case kArc:
        startArc();
        break;
    case kHeld:
        // Held shots set their flag and then share the aiming of homing shots.
        flightFlags |= 1;
        [[fallthrough]];
    case kHoming: {
        oxCVector3d aim = targetPosition;
        commandObj* homing = liveObject(homingTargetHandle);
        // A target equal to the shooter, or a bridge, is not followed; the fixed target position
        // is used in its place.
        if (homing && homing != getShooter() && homing->objType != kBridgeType)
            aim = toVector(homing->updatePosition());
        if (objType == kTough)
            aim.y += 5.0f;
        // A unit vector, which stepHoming multiplies by stepLength.
        velocity = (aim - nodePosition()).normalized();
        turnRate = 0.2f;
        break;
    }
    case kBouncing:
        bouncePhase = 1;
        startArc();
        bounceFactor = 0.5f;
        break;
    case kBouncingFromBelow:
        bouncePhase = 0;
        startArc();
        // Lowered after startArc, so the apex and velocity still belong to the original start. The
        // type then becomes kBouncing, because flightStep has no case for the other one.
        startPoint.y -= velocity.length();
        bounceFactor = 0.5f;
        movementType = kBouncing;
        break;
    default:
        break;
    }
    store(launchPosition, nodePosition());
    // A record timeout of 50 becomes 5000 ms.
    flightDuration = info ? info->getTimeout(weaponIndex) * 100 : 0;
    if ((flightFlags & 2) && node) {
        node->setOption(kGroundOptions);
        node->setAltitude(0.3f);
    }
}

int genericBullet::update() {
    game_object::update();
    if (!node) {
        pooledModel = 0;
        return 1;
    }
    const oxCVector3d p = node->getPosition();
    // The shot flies while it is strictly above the ground and its line still moves. When either
    // ends, one update sets spent and returns 0, and the next one detonates and returns 1; a shot
    // already marked spent by its step skips the first of these.
    if (groundHeight(p.x, p.z) < p.y && flightLine.isMoving()) {
        flightStep();
    } else if (!spent) {
        spent = 1;
    } else {
        // Flames set terrain features alight within radius 1 instead of making a blast, and a node
        // with the no-blast tag ends without either.
        if (isFlame())
            CTerrFeat::igniteInRadius(toObjpos(p), 1.0f);
        else if ((node->getData(1) & 0xFFFF) != kNoBlastTag)
            blast(nullptr);
        pooledModel = 1;
        return 1;
    }
    flags = (flags & ~kKeptFlag) | (extraQuery1() ? kKeptFlag : 0);
    return 0;
}

// ---- genericBullet: flight models -------------------------------------------------------------

void genericBullet::flightStep() {
    // Saved before the move, because the arc and bounce steps take their direction from the
    // difference between the two positions.
    store(previousPosition, node->getPosition());
    switch (movementType) {
    case kArc:
        stepArc();
        break;
    case kHoming:
        stepHoming();
        break;
    // A held shot gets no movement from this method.
    case kHeld:
        break;
    case kBouncing:
        stepBouncing();
        break;
    default: {
        objpos p;
        flightLine.advanceByTime(p);
        setPositionFrom(p);
        if (shotGraphics == 20)
            faceAlong(node, toVector(flightLine.velocity));
        break;
    }
    }
}

oxCVector3d genericBullet::pointOnArc(float t) const {
    oxCVector3d p = startPoint + (endPoint - startPoint) * t;
    // The apex is a control value, not a point on the path. For level ends 10 apart it lies 10
    // above the start, yet at t = 0.5 the height is 10 x 0.25 = 2.5. At t = 0 and t = 1 the added
    // term vanishes, so the ends are met exactly.
    p.y = startPoint.y + t * (endPoint.y - startPoint.y) +
          (apexPoint.y - startPoint.y) * t * (1.0f - t);
    return p;
}

void genericBullet::stepArc() {
    objpos along;
    flightLine.advanceByTime(along);
    const float t = flightLine.progress;
    oxCVector3d p = toVector(along);
    // Past the end the curve would plunge steeply, so the shot continues on the straight flight
    // line. The progress must be read after advanceByTime has updated it.
    if (t <= 1.0f) {
        p = pointOnArc(t);
        faceAlong(node, p - toVector(previousPosition));
    }
    setPositionFrom(toObjpos(p));
}

void genericBullet::stepHoming() {
    const int64_t now = gameClock.getTime();
    if (now > launchTime + flightDuration) {
        markSpent();
        return;
    }
    // Homing does not advance the line, but update() ends a shot whose line is not moving, so it
    // is marked as moving here.
    flightLine.moving = 1;
    oxCVector3d p = toVector(getGlobalCentre());
    oxCVector3d aim = targetPosition;
    commandObj* homing = liveObject(homingTargetHandle);
    if (homing && homing != getShooter() && homing->objType != kBridgeType) {
        aim = toVector(homing->getGlobalCentre());
        // Remembering the last place lets the shot fly on to it if the target is destroyed on the
        // way.
        targetPosition = aim;
    } else if (homing && homing->objType == kBridgeType) {
        aim.y += 0.7f;
    }
    if (objType == kTough) {
        const float dx = aim.x - p.x, dz = aim.z - p.z;
        // Lifts the aim by the squared ground distance over 30: 7.5 at a distance of 15 and about
        // 0.8 at 5. The shot therefore flies high at first and comes down as it closes in; within
        // a distance of 1 there is no lift.
        const float q = dx * dx + dz * dz;
        if (q > 1.0f)
            aim.y += q / 30.0f;
    }
    // Three substeps are made per update whatever the frame time, so with a stepLength of 0.3 the
    // shot covers at most about 0.9 per update.
    for (int i = 0; i < 3; ++i) {
        const oxCVector3d d = aim - p;
        // Within 0.1 of the aim the shot has arrived. The position is still stored after the loop,
        // so the blast happens at the point reached.
        if (d.lengthSquared() < 0.010000001f) {
            markSpent();
            break;
        }
        // Turns gradually: with a turnRate of 0.2, a velocity of (1,0,0) and a wanted direction of
        // (0,0,1) give (0.8,0,0.2), then (0.64,0,0.36). Sharp turns also slow the shot for a
        // while.
        velocity += (d.normalized() - velocity) * turnRate;
        faceAlong(node, velocity);
        p += velocity * stepLength;
        lastStepTime += kSubstepMs;
    }
    setPositionFrom(toObjpos(p));
}

void genericBullet::stepBouncing() {
    const int64_t now = gameClock.getTime();
    if (now > launchTime + flightDuration) {
        markSpent();
        return;
    }
    flightLine.moving = 1;
    switch (bouncePhase) {
    case 0:
    case 1: {
        oxCVector3d p = node->getPosition();
        if (flightLine.progress < 1.0f) {
            objpos along;
            flightLine.advanceByTime(along);
            p = flightLine.progress <= 1.0f ? pointOnArc(flightLine.progress) : toVector(along);
            const oxCVector3d before = toVector(previousPosition);
            const float heading = direction::pitchBetween(toObjpos(before), toObjpos(p)) - 90.0f;
            node->setRotation(oxCVector3d(0.0f, heading, 0.0f), OX_TRANSFORM_SET);
            setPositionFrom(toObjpos(p));
            // This frame's displacement; after landing only its direction is kept.
            velocity = p - before;
        }
        // Tested separately from the flight above, so the phase changes in the same update in
        // which the arc ends.
        if (flightLine.progress >= 1.0f) {
            lastStepTime = now;
            bouncePhase = 2;
            // The bounce speed depends on the length of the throw and not on the last frame: a
            // throw of 20 gives 0.9 per step. The same number becomes the share of speed kept at a
            // bounce.
            const float d = 0.045f * (endPoint - startPoint).length();
            velocity.normalize();
            velocity *= d;
            bounceFactor = d;
            store(previousPosition, p);
        }
        break;
    }
    case 2:
        bounce(now);
        break;
    case kRolling:
        roll();
        break;
    default:
        break;
    }
}

void genericBullet::bounce(int64_t now) {
    oxCVector3d p = node->getPosition();
    // The elapsed time is turned into whole steps at 30 per second, so 100 ms gives 3 and 20 ms
    // gives none. lastStepTime moves by the steps made, not to the present, so leftover time
    // counts in the next update.
    const int64_t steps = int64_t(std::floor(float(now - lastStepTime) * 0.001f * 30.0f));
    for (int64_t i = 0; i < steps; ++i) {
        oxCVector3d q = p + velocity;
        const float g = groundHeight(q.x, q.z);
        if (g > q.y) {
            q.y = g;
            // After the step is lifted to the ground only 5 percent of it is kept, and the
            // reflected velocity then carries the shot away from the surface.
            q = p + (q - p) * 0.05f;
            const oxCVector3d n = terrainNormal(q);
            const float along = n.x * velocity.x + n.y * velocity.y + n.z * velocity.z;
            // Mirrors the velocity at the surface and damps it. On level ground with a factor of
            // 0.9, (1,-1,0) turns into (0.9,0.9,0).
            velocity = (velocity - n * (2.0f * along)) * bounceFactor;
            q += velocity;
        }
        // The factor shrinks at every step, so later bounces are weaker; the constant 0.01 below
        // acts as gravity.
        bounceFactor *= 0.98f;
        velocity.y = velocity.y * 0.98f - 0.01f;
        velocity.x *= 0.99f;
        velocity.z *= 0.99f;
        p = q;
        lastStepTime += kSubstepMs;
    }
    setPosition(p.x, p.y, p.z);
}

void genericBullet::roll() {
    const oxCVector3d p = node->getPosition();
    const oxCVector3d n = terrainNormal(p);
    oxCVector3d d(-n.x * n.y, n.x * n.x - n.z * n.z, n.z * n.y);
    // Makes the direction point down, never up. On level ground the normal is (0,1,0) and the
    // direction is zero, so the shot stays where it is.
    if (d.y >= 0.0f)
        d = -d;
    const oxCVector3d q = p + d * bounceFactor;
    setPosition(q.x, q.y, q.z);
    // Gaining 3 percent while descending and losing 10 percent otherwise brings the shot to rest
    // on level ground.
    bounceFactor *= p.y > q.y ? 1.03f : 0.9f;
}

// ---- Archive forms ----------------------------------------------------------------------------

void genericBullet::serializeNodeState(poCArchive& archive, bool loading) {
    oxCVector3d at, turn;
    if (!loading && node) {
        at = node->getTranslation();
        turn = node->getRotation();
    }
    archive.serialize(at, loading);
    archive.serialize(turn, loading);
    for (uint32_t option : kNodeOptions) {
        // Without a node the same fields are still written as zero and false, and loading reads
        // them all, so the archive stays in step whether or not a node exists.
        bool on = !loading && node && node->getOption(option);
        archive.serialize(on, loading);
        if (!loading || !node || archive.isFailed())
            continue;
        if (on)
            node->setOption(option);
        else
            node->clearOption(option);
    }
    // The placement is applied only after everything was read without failure.
    if (loading && node && !archive.isFailed()) {
        node->setTranslation(at, OX_TRANSFORM_SET);
        node->setRotation(turn, OX_TRANSFORM_SET);
    }
}

void genericBullet::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    shot::serialize(archive, loading);
    archive.serialize(reserved1, loading);
    archive.serialize(homingTargetHandle, loading);
    archive.serialize(&movementType, sizeof movementType, 1, loading);
    // This slot is kept for the record's layout: it passes through the archive as a float, and the
    // loaded value is dropped.
    float reserved = float(reserved2);
    archive.serialize(reserved, loading);
    reserved2 = 0;
    archive.serialize(turnRate, loading);
    archive.serialize(&startPoint, sizeof(float), 3, loading);
    archive.serialize(&velocity, sizeof(float), 3, loading);
    archive.serialize(&flightFlags, sizeof flightFlags, 1, loading);
    archive.serialize(previousPosition, sizeof(float), 3, loading);
    // The flag is static, so each shot saves the same shared value and loading any shot replaces
    // it for all.
    serializeByte(archive, impactEffectFlag, loading);
    archive.serialize(reserved3, loading);
    archive.serialize(&apexPoint, sizeof(float), 3, loading);
    archive.serialize(&endPoint, sizeof(float), 3, loading);
    archive.serialize(launchPosition, sizeof(float), 3, loading);
    archive.serialize(&bouncePhase, sizeof bouncePhase, 1, loading);
    archive.serialize(bounceFactor, loading);
    archive.serialize(flightDuration, loading);
    archive.serialize(&launchTime, sizeof launchTime, 1, loading);
    archive.serialize(stepLength, loading);
    archive.serialize(reserved4, sizeof(float), 3, loading);
    archive.serialize(&lastStepTime, sizeof lastStepTime, 1, loading);
    archive.serialize(&shotGraphics, sizeof shotGraphics, 1, loading);
    if (loading && !archive.isFailed()) {
        // Both values select cases in the flight steps, so they are checked before a model is made
        // for the shot.
        if (movementType < 0 || movementType > kBouncingFromBelow) {
            archive.fail("genericBullet: movement type %d outside 0..5", int(movementType));
            return;
        }
        if (bouncePhase < 0 || bouncePhase > kLastBouncePhase) {
            archive.fail("genericBullet: bounce phase %d outside 0..3", int(bouncePhase));
            return;
        }
        // The model is not saved. It must be made before serializeNodeState, which applies the
        // saved placement and options to the new node.
        attachModel(shotGraphics);
    }
    serializeNodeState(archive, loading);
}

void flameBullet::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
}

// The level is copied at firing, so later promotion or loss of the shooter does not change it.
sniperBullet::sniperBullet(commandObj* shooter, int32_t t, int32_t weapon)
    : genericBullet(shooter, t, weapon), shooterLevel(shooter ? shooter->level : 0) {}

void sniperBullet::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    genericBullet::serialize(archive, loading);
    archive.serialize(shooterLevel, loading);
}

mineBullet::mineBullet(commandObj* shooter, int32_t t, int32_t weapon)
    : genericBullet(shooter, t, weapon) {
    // The base constructor has already made the node, and fireShot leaves these options in place
    // so that the mine stays on the ground.
    if (node)
        node->setOption(kGroundOptions);
}

void mineBullet::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    genericBullet::serialize(archive, loading);
    serializeByte(archive, revealed, loading);
    serializeByte(archive, shown, loading);
    // Replaces the launch time just read with the present time, so a loaded mine's timeout starts
    // over. It needs the node and flight data, hence its place after the base record.
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}

void seaMineBullet::serialize(poCArchive& archive, bool loading) {
    // The class step is taken twice, as the record was always written.
    if (!archive.serializeBase(*this, loading) || !archive.serializeBase(*this, loading))
        return;
    mineBullet::serialize(archive, loading);
}

void disruptorBullet::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
}

void stunBullet::serialize(poCArchive& archive, bool loading) {
    // The class step comes first, and if it returns false nothing of the base record is read or
    // written.
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
}
