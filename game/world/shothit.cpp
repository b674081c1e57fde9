// What a projectile does when it touches something: the collision callback (pickups, shields,
// walls, ground and hits), the hand-over of damage, the blast and its splash over an area with
// the mines it sets off, the blast marks, the impact effects and the clean-up of the shot's node;
// and the mines' own frame: the check for enemies near, and their showing to the local player.
#include "world/shothit.h"

#include "audio/sfxtable.h"
#include "buildings/alife.h"
#include "buildings/effectcleanup.h"
#include "buildings/objeffects.h"
#include "buildings/powerup.h"
#include "buildings/trails.h"
#include "buildings/wall.h"
#include "catalogue/objinfo.h"
#include "eError.h"
#include "mission/errorsinks.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "units/disrupteffect.h"
#include "world/comandob.h"
#include "world/gameobject.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objpos.h"
#include "world/shield.h"
#include "world/shot.h"

#include "oxanimator.h"
#include "oxmap.h"
#include "oxnode.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxvector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kExplosivesExpert = 6;
constexpr int32_t kFirstVehicle = 10;
constexpr int32_t kLastVehicle = 31;
constexpr int32_t kCruiser = 28;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kWall = 41;
constexpr int32_t kLaser = 92;
constexpr int32_t kSniperShot = 96;
constexpr int32_t kLandMine = 97;
constexpr int32_t kSeaMine = 117;
constexpr int32_t kFighterBullet = 127;
constexpr int32_t kFirstPickup = 141;
constexpr int32_t kLastPickup = 162;
constexpr int kLandMineWeapon = 2;
constexpr int kSeaMineWeapon = 1;
constexpr uint32_t kPickupMask = 0x20000;
// The mines keep these node options through their life.
constexpr uint32_t kMineOptions = OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND;
// A mine looks for enemies once in this many frames.
constexpr int32_t kMineCheckPeriod = 16;

// Effects and sounds of the impact.
constexpr int kOwnEffectKey = 347;
constexpr int kFirstImpactKey = 344;
constexpr int kFirstExplosionKey = 348;
constexpr int kPlainImpactKey = 345;
constexpr int kImpactSound = 141;
constexpr int kDisruptorSound = 270;
constexpr int kDisruptorModel = 253;
constexpr int kCraterTexture = 1;
constexpr float kExplosionLift = 0.25f;

// Blast marks: at most this many per blast, and kept.
constexpr int kMostMarks = 40;
constexpr size_t kKeptMarks = 256;
// A mark's decal: half its side against the blast's radius, within these limits.
constexpr float kMarkScale = 0.15f;
constexpr float kSmallestMark = 0.05f;
constexpr float kLargestMark = 0.4f;

std::vector<blastMark> marks;

void releaseShotNode(genericBullet& shot);

game_object* objectOfNode(oxCNode* node) {
    if (!node)
        return nullptr;
    auto* link = reinterpret_cast<objNodeLink*>(node->getData(0));
    return link ? link->object : nullptr;
}

bool isBuildingType(int32_t type) {
    return type >= kFirstBuilding && type <= kLastBuilding;
}

float distance(const oxCVector3d& a, const oxCVector3d& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

objectInfo* infoOf(const game_object* o) {
    return o->objType >= 0 && o->objType < player::kTypes ? objectInfoTable[o->objType] : nullptr;
}

// The shot's damage radius for its weapon; 0 without a record.
float damageRadius(const shot* s) {
    objectInfo* info = infoOf(s);
    return info ? info->getShotDamageRadius(s->weaponIndex) : 0.0f;
}

// Step 4 of the handler: a shot crossing the surface of an enemy's active shield, either way,
// loses against it and stops there.
void shieldTest(shot* s, game_object* victim) {
    auto* owner = dynamic_cast<commandObj*>(victim);
    if (!owner || victim->owner == s->owner || !owner->shield || !s->node)
        return;
    shield* sh = owner->shield;
    const float reach = 0.9f * sh->size;
    const oxCVector3d centre = sh->getPosition();
    const oxCVector3d now = s->node->getPosition();
    oxCVector3d before = now;
    if (auto* g = dynamic_cast<genericBullet*>(s))
        before =
            oxCVector3d(g->previousPosition[0], g->previousPosition[1], g->previousPosition[2]);
    const bool insideNow = distance(centre, now) < reach;
    const bool insideBefore = distance(centre, before) < reach;
    if (insideNow == insideBefore)
        return;
    sh->strength -= s->getMaxHealth();
    gameError.ignore("Shield down to %i", int(sh->strength));
    s->flightLine.stop();
}

// Step 3: a pickup touched by a command object is collected; any other touch marks it.
void pickupContact(game_object* pickup, game_object* other) {
    if (game_object::isCommandType(other->objType))
        powerup::collect(pickup, other, 0);
    else if (pickup->objType >= kFirstPickup && pickup->objType <= kLastPickup)
        powerup::consume(pickup);
}

// Step 5f: a contact with the ground counts only near the map's edge, where the shot's height
// test cannot see the ground.
bool groundAllAround(const oxCVector3d& at) {
    static const float kOffsets[5][2] = {
        {0.0f, 0.0f}, {-0.4f, -0.4f}, {-0.4f, 0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}};
    for (const auto& o : kOffsets) {
        const int x = int(at.x + o[0]), z = int(at.z + o[1]);
        if (x < 0 || z < 0 || x >= attributeMap::getSide() || z >= attributeMap::getSide())
            return false;
    }
    return true;
}

// Step 5d: the sniper's crew kill against a snipable enemy vehicle.
bool crewKilled(shot* s, game_object* victim) {
    if (!s->isSniper() || victim->objType < kFirstVehicle || victim->objType > kLastVehicle)
        return false;
    objectInfo* info = infoOf(victim);
    if (!info || !info->getSnipable() || (victim->owner && victim->owner->getPlayerNumber() == 0))
        return false;
    objectInfo* sniper = objectInfoTable[kSniperShot];
    const float chance = sniper ? float(sniper->getTimeout(0)) : 0.0f;
    if (!(gameRandom.get(1.0f) < chance * 0.01f))
        return false;
    if (auto* c = dynamic_cast<commandObj*>(victim))
        c->makeNeutral();
    return true;
}

// Step 5: shot s hit the victim through node b.
void hit(shot* s, game_object* victim, oxCNode* b) {
    // A shot leaves its muzzle inside its shooter's own bounds: touching its shooter is no hit,
    // as the shooter's node is never a hit node.
    if (s->hitNode || victim == s->getShooter())
        return;
    // A bridge learns which of its segments was hit (the number above the node's model key).
    if (b)
        victim->setBridgeRepairer(int32_t(uint32_t(b->getData(1) >> 16)));
    s->hitNode = victim->objType == kWall ? b : victim->node;
    const bool neutralised = crewKilled(s, victim);
    if (!neutralised) {
        const bool landMineOnExpert = s->objType == kLandMine &&
                                      s->weaponIndex == kLandMineWeapon &&
                                      victim->objType == kExplosivesExpert;
        const bool seaMineOnCruiser = s->objType == kSeaMine && s->weaponIndex == kSeaMineWeapon &&
                                      victim->objType == kCruiser;
        if (landMineOnExpert || seaMineOnCruiser)
            return;
        if (victim->objType == 0 && s->node && groundAllAround(s->node->getPosition())) {
            s->hitNode = nullptr;
            return;
        }
        if (victim->objType != game_object::kFlagType)
            victim->takeDamage(s, 1.0f);
        if (victim->objType != 0)
            s->blast(victim);
    }
    const bool stopsLaser =
        isBuildingType(victim->objType) || victim->objType == game_object::kFlagType;
    if (s->objType == kLaser && !stopsLaser) {
        s->hitNode = nullptr;
        s->health *= 0.5f;
    } else {
        s->flags |= game_object::kDeadFlag;
        if (s->node)
            s->node->setOption(OX_NODE_HIDDEN);
    }
    if (game_object::isCommandType(victim->objType))
        if (auto* c = dynamic_cast<commandObj*>(victim))
            s->setTarget(c->handleRecord.handle);
}

// The objects of a radius query, drained before any of them is touched: what they do when hit
// (a call for help, a death) may open queries of its own.
std::vector<std::pair<game_object*, float>> collect(const objpos& centre, float r, int category) {
    std::vector<std::pair<game_object*, float>> found;
    theObjectMap->beginRadiusQuery(centre, r, category);
    float d2 = 0.0f;
    while (game_object* o = theObjectMap->nextEnemyInRadius(&d2, nullptr))
        found.emplace_back(o, d2);
    return found;
}

// Places an effect at the point, plays it once and hands it to the running effects.
void playEffect(int key, const oxCVector3d& at) {
    oxCNode* effect = createEffectModel(key);
    if (!effect)
        return;
    effect->clearOption(OX_NODE_ON_GROUND);
    effect->setTranslation(at, OX_TRANSFORM_SET);
    effect->setRotation(oxCVector3d(-90.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    if (oxCAnimator* animator = effect->getAnimator())
        animator->setMode(oxANIMATOR_PLAYONCE);
    startEffect(effect);
}

int randomImpactKey(int first) {
    return first + std::min(2, int(effectRandom.get(3.0f)));
}

void addCrater(oxCMap* map, const oxCVector3d& at, float c) {
    if (map && c > 0.0f)
        map->addDetail(OX_DETAIL_TIMED, getSharedTexture(kCraterTexture), at, c, 0.0f, 1.0f);
}

oxCMap* sceneMap() {
    return the3dEngine && the3dEngine->scene ? the3dEngine->scene->getMap() : nullptr;
}

// A mark shows as a small scorch on the terrain that fades as the map's timed details do; none
// where the blast went off on a bridge's deck, above the ground the decal would lie on.
void layBlastMark(const blastMark& m, float blastRadius, float blastHeight) {
    oxCMap* map = sceneMap();
    if (!map || map->isOnBridge(oxCVector3d(m.x, blastHeight, m.z)))
        return;
    const oxCVector3d at(m.x, the3dEngine->getGroundHeight(m.x, m.z), m.z);
    const float size = std::clamp(blastRadius * kMarkScale, kSmallestMark, kLargestMark);
    map->addDetail(OX_DETAIL_TIMED, getSharedTexture(kCraterTexture), at, size, 0.0f, 1.0f);
}

} // namespace

// ---- the collision callback ----------------------------------------------------------------

void shotCollisionHandler(oxNodeCollisionMessage, oxCNode* a, oxCNode* b) {
    game_object* mover = objectOfNode(a);
    game_object* victim = objectOfNode(b);
    if (!mover || !victim)
        return;
    auto* s = dynamic_cast<shot*>(mover);
    if (victim->objType == kWall) {
        auto* piece = dynamic_cast<commandObj*>(victim);
        if (!piece || !wall::containsPoint(piece, a->getPosition()))
            return;
        if (s && victim->owner == s->owner && damageRadius(s) == 0.0f) {
            s->flightLine.stop();
            return;
        }
    }
    if (a->getCollisionObjectMask() & kPickupMask) {
        pickupContact(mover, victim);
        return;
    }
    if (!s)
        return;
    if (b->getCollisionTargetMask() & shield::kTargetMask) {
        shieldTest(s, victim);
        return;
    }
    hit(s, victim, b);
}

// ---- blasts ---------------------------------------------------------------------------------

void shot::blast(game_object* spared) {
    objectInfo* record = infoOf(this);
    if (!record)
        return;
    const float r = record->getShotDamageRadius(weaponIndex) * 0.5f;
    objpos centre = position;
    if (node) {
        oxCNode* at = node;
        if (at->getNodeType() == OX_NODE_TYPE_PATH && at->getFirstChild())
            at = at->getFirstChild();
        const oxCVector3d p = at->getPosition();
        centre = objpos(p.x, p.y, p.z);
    }
    scareCreaturesAt(centre, r * r);
    if (r > 0.2f)
        applySplashDamage(this, spared, centre, r,
                          record->getShotDamageRadiusUpperLimit(weaponIndex),
                          record->getShotDamageRadiusLowerLimit(weaponIndex), health);
}

void applySplashDamage(shot* source, game_object* spared, const objpos& centre, float r,
                       float upper, float lower, float d) {
    if (ceaseFire)
        return;
    if (the3dEngine && the3dEngine->cameraList)
        if (camera* view = the3dEngine->cameraList->getCamera())
            view->shake(centre.x, centre.y, centre.z, d);
    if (!theObjectMap || !(r > 0.0f))
        return;
    const float r2 = r * r;
    std::vector<std::pair<game_object*, float>> victims;
    for (const auto& [o, d2] : collect(centre, r, OBJMAP_ALL)) {
        if (o->objType == game_object::kFlagType || o == spared ||
            (o->flags & game_object::kKilledFlag))
            continue;
        const objpos& at = o->getGlobalCentre();
        const float dx = at.x - centre.x, dy = at.y - centre.y, dz = at.z - centre.z;
        if (!(dx * dx + dy * dy + dz * dz < r2))
            continue;
        victims.emplace_back(o, d2);
    }
    for (const auto& [o, d2] : victims) {
        // An earlier victim's fall may have finished this one.
        if (o->flags & game_object::kKilledFlag)
            continue;
        float amount = upper - d2 / r2 * (upper - lower);
        if (!source)
            amount *= d;
        o->takeDamage(source, amount);
    }
    for (const auto& [o, d2] : collect(centre, r, OBJMAP_SHOT)) {
        (void)d2;
        if (o->objType == kLandMine || o->objType == kSeaMine)
            if (auto* mine = dynamic_cast<shot*>(o))
                mine->markSpent();
    }
    if (auto* bullet = dynamic_cast<genericBullet*>(source))
        bullet->scatterBlastMarks(r);
}

// ---- blast marks -----------------------------------------------------------------------------

const std::vector<blastMark>& blastMarks() {
    return marks;
}

void clearBlastMarks() {
    marks.clear();
}

void genericBullet::scatterBlastMarks(float r) {
    if (!(r > 0.0f))
        return;
    const float side = 2.0f * r;
    const int count = std::max(1, std::min(kMostMarks, int(std::floor(side * side))));
    const int32_t tag = r >= 0.2f ? objType : 0;
    for (int i = 0; i < count; ++i) {
        // Uniform over the disc: the root of a uniform draw for the distance.
        const float along = r * std::sqrt(effectRandom.get(1.0f));
        const float angle = effectRandom.get(6.2831853f);
        if (marks.size() >= kKeptMarks)
            marks.erase(marks.begin());
        marks.push_back(
            {position.x + along * std::cos(angle), position.z + along * std::sin(angle), tag});
        layBlastMark(marks.back(), r, position.y);
    }
}

// ---- impact effects and the node's clean-up ----------------------------------------------------

void genericBullet::playImpactEffects() {
    if (dyn)
        return;
    if (!pooledModel || !node) {
        impactEffectFlag = 0;
    } else {
        oxCVector3d p = node->getPosition();
        float depth = 0.0f;
        const float ground = the3dEngine ? the3dEngine->getGroundHeight(p.x, p.z) : 0.0f;
        if (ground > p.y)
            p.y = ground;
        else
            depth = p.y - ground;
        oxCMap* map = sceneMap();
        if (!(map && map->isOnBridge(p))) {
            const float radius = damageRadius(this);
            if (getTarget()) {
                switch (objType) {
                case 93:
                case 96:
                case 98:
                case 102:
                case 110:
                case 113:
                case 121:
                    playEffect(kOwnEffectKey, p);
                    break;
                default:
                    playEffect(randomImpactKey(kFirstImpactKey), p);
                }
                if (!hitNode)
                    addCrater(map, p, radius * 0.5f - depth);
            } else {
                switch (objType) {
                case 0:
                case 102:
                case 121:
                    playEffect(randomImpactKey(kFirstImpactKey), p);
                    break;
                case 95:
                case 97:
                case 101:
                case 103:
                case 104:
                case 105:
                case 111:
                case 119:
                case 120:
                case 125:
                    playSoundAt(kImpactSound, p.x, p.y, p.z);
                    if (oxCNode* explosion =
                            createEffectModel(randomImpactKey(kFirstExplosionKey))) {
                        explosion->setTranslation(oxCVector3d(p.x, p.y + kExplosionLift, p.z),
                                                  OX_TRANSFORM_SET);
                        explosion->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
                        startExplosion(explosion);
                    }
                    break;
                default:
                    playEffect(kPlainImpactKey, p);
                }
                addCrater(map, p, std::max(radius * 0.5f, 0.05f) - depth);
            }
        }
    }
    if (objType == kFighterBullet && weaponIndex == 0)
        fighterBulletBlast();
    releaseShotNode(*this);
}

namespace {

// The shot's node out of its flight path and wrappers, collisions off, and back to the engine
// after the frame (a mine keeps its node, which its own destruction returns).
void releaseShotNode(genericBullet& shot) {
    oxCNode*& node = shot.node;
    if (!node)
        return;
    if (oxCNode* parent = node->getParent(); parent && parent->getNodeType() == OX_NODE_TYPE_PATH) {
        // Out of its flight path, where it is, and the path goes back.
        oxCNode* above = parent->getParent();
        const oxCMatrix4d world = node->getGlobalMatrix();
        if (above)
            node->relink(above);
        node->setMatrix(world);
        if (the3dEngine)
            the3dEngine->freeModel(parent, 1);
    }
    while (
        (node->getNodeType() == OX_NODE_TYPE_PATH || node->getNodeType() == OX_NODE_TYPE_OBJECT) &&
        node->getFirstChild()) {
        oxCNode* old = node;
        oxCNode* child = old->getFirstChild();
        const oxCMatrix4d world = child->getGlobalMatrix();
        if (oxCNode* above = old->getParent())
            child->relink(above);
        child->setMatrix(world);
        node = child;
        if (the3dEngine) {
            the3dEngine->database.validateAgainstOriginal(old, int(old->getData(2)), true);
            the3dEngine->database.freeModel(old);
        }
    }
    node->setCollisionObjectMask(0);
    node->setCollisionTargetMask(0);
    const bool keptMine = shot.objType == kLandMine && shot.weaponIndex != 0;
    if (!keptMine) {
        deferModelFree(node);
        node = nullptr;
    }
}

} // namespace

disruptorBullet::~disruptorBullet() {
    if (dyn)
        return;
    genericBullet::impactEffectFlag = 1;
    // The ground wave sets off where the projectile ended, away from its shooter, with the values
    // of the projectile type's weapon 0. The flight's last segment cannot tell the way: a
    // projectile that passed its end comes back onto it, and a wave along that ran onto its own
    // shooter. Without a shooter, along the last segment.
    const objpos at = updatePosition();
    oxCVector3d along;
    if (commandObj* shooter = getShooter())
        along = oxCVector3d(at.x - shooter->position.x, 0.0f, at.z - shooter->position.z);
    if (along.x == 0.0f && along.z == 0.0f)
        along = oxCVector3d(flightLine.delta.x, 0.0f, flightLine.delta.z);
    if (along.x == 0.0f && along.z == 0.0f)
        along = oxCVector3d(targetPosition.x - at.x, 0.0f, targetPosition.z - at.z);
    // The live-object list owns the wave: without one there is no world for it.
    if (theObjectHandler) {
        auto* wave = new disruptEffect(at, owner);
        wave->setShooter(shooterHandle);
        if (info)
            wave->launch(along, info->getShotDamageRadius(0), info->getMovementSpeed(0),
                         float(info->getTimeout(0)), info->getDamage(0));
    }
    if (!node)
        return;
    const oxCVector3d p = node->getPosition();
    playSoundAt(kDisruptorSound, p.x, p.y, p.z);
    if (the3dEngine)
        if (oxCNode* shock =
                the3dEngine->createModel(p.x, p.y, p.z, kDisruptorModel, oxCColour(0, 0, 0, 255)))
            startExplosion(shock);
}

// ---- mines ----------------------------------------------------------------------------------

int32_t mineCheckPhase(const objpos& at) {
    const int32_t sum = int32_t(at.x) + int32_t(at.z);
    return ((sum % kMineCheckPeriod) + kMineCheckPeriod) % kMineCheckPeriod;
}

int mineBullet::update() {
    const int gone = game_object::update();
    if (spent) {
        blast(nullptr);
        return 1;
    }
    if (gone)
        return 1;
    if ((mineCheckPhase(position) + gameClock.getFrameCount()) % kMineCheckPeriod == 0 &&
        theObjectMap) {
        objectInfo* record = infoOf(this);
        const float r = record ? record->getShotDamageRadius(weaponIndex) * 0.5f : 0.0f;
        theObjectMap->beginRadiusQuery(position, r, OBJMAP_ALL);
        float d2 = 0.0f;
        game_object* first = theObjectMap->nextEnemyInRadius(&d2, nullptr);
        theObjectMap->endQuery();
        if (first) {
            const bool sea = dynamic_cast<seaMineBullet*>(this) != nullptr;
            const bool spares =
                sea ? first->objType == kCruiser : first->objType == kExplosivesExpert;
            const bool friendly = owner && first->owner && owner->isFriendOf(first->owner);
            if (!friendly && !spares && first->isOnGround())
                spent = 1;
        }
    }
    if (!owner || owner->getPlayerNumber() != player::localPlayerIndex) {
        if (revealed && !shown) {
            setOpacity(0.5f);
            if (node)
                node->clearOption(OX_NODE_HIDDEN);
            shown = 1;
        } else if (!revealed && shown) {
            setOpacity(1.0f);
            if (node)
                node->setOption(OX_NODE_HIDDEN);
            shown = 0;
        }
    }
    revealed = 0;
    if (extraQuery1())
        flags |= game_object::kKeptFlag;
    else
        flags &= ~game_object::kKeptFlag;
    return 0;
}

void mineBullet::reveal() {
    revealed = 1;
}

void mineBullet::restoreAfterLoad() {
    if (node)
        node->setOption(kMineOptions);
}
