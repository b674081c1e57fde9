// Fire on world objects.
#include "buildings/objburn.h"

#include "buildings/effectmodels.h"
#include "buildings/nodeutil.h"
#include "buildings/terrfeat.h"
#include "catalogue/objinfo.h"
#include "oxanimator.h"
#include "oxnode.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/objindex.h"

#include <algorithm>
#include <vector>

#include "oxlockstep.h"

namespace {

// Turns heat into a growing fire, and the fire into damage, spread and finally a kill. addHeat()
// gathers heat and raises the intensity between ticks; tick() then makes the model if one is
// needed, runs burnStep() and places or frees the model. For a commandable object burnStep() uses
// the gathered heat up, so one that gets none before its next tick counts as unfed and its fire
// shrinks.
poNDynCreate::factory<objburn> factory("objburn");

constexpr uint32_t kOptionFlag = 0x10000;
constexpr uint32_t kNotYetPlaced = 0x8000;
constexpr float kAnchorLift = 0.125f;
constexpr float kCoolFactor = 0.9f;
constexpr float kOut = 0.001f;
constexpr int kFlagType = game_object::kFlagType;

// The pyro bullet's rates: speed, timeout, damage and spread radius.
struct fireRates {
    // Half of it is the number of seconds a heated fire takes to full intensity, as long as that
    // half is above 1.
    float speed = 0.0f;
    // In tenths of a second: 50 lets an unfed fire at full intensity last 5 s.
    int timeout = 0;
    float damage = 0.0f;
    float radius = 0.0f;
};

// Without the catalogue entry the rates stay 0: growth then goes by the heat, and an unfed fire
// dies in one tick.
fireRates rates() {
    fireRates r;
    if (objectInfo* pyro = objectInfoTable[objburn::kPyroBullet]) {
        r.speed = pyro->getMovementSpeed(0);
        r.timeout = pyro->getTimeout(0);
        r.damage = pyro->getDamage(0);
        r.radius = pyro->getShotDamageRadius(0);
    }
    return r;
}

float frameSeconds() {
    return float(gameClock.getFrameTime()) * 0.001f;
}

commandObj* objectOf(uint32_t handle) {
    return handle == 0 || handle == uint32_t(-1) ? nullptr
                                                 : obj_index_list::getObject(int32_t(handle));
}

// Clears the caller's pointer even without an engine, so a second putOut() finds nothing left to
// free.
void freeNode(oxCNode*& node) {
    if (node && the3dEngine)
        the3dEngine->freeModel(node, 0);
    node = nullptr;
}

} // namespace

// Single types are settled first, then the ranges, and the rest get 352: 34 gives 355, 30 gives 0
// and 24, which nothing names, gives 352.
int fireModelKey(int type) {
    switch (type) {
    case 22:
    case 23:
    case 32:
    case 33:
    case 35:
    case 37:
    case 38:
    case 45:
    case 47:
    case 48:
    case 50:
    case 51:
    case 56:
        return 354;
    case 34:
    case 36:
    case 68:
        return 355;
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 46:
    case 49:
    case 55:
        return 353;
    default:
        break;
    }
    if (type >= 238 && type <= 243)
        return 353;
    if (type >= 1 && type <= 9)
        return 351;
    if (type >= 25 && type <= 31)
        return 0;
    return 352;
}

objburn::objburn() = default;

objburn::objburn(game_object* burning) : owner(burning) {}

objburn::~objburn() = default;

void objburn::serialize(poCArchive& archive, bool loading) {
    archive.serialize(owner, loading);
    archive.serialize(igniterPlayer, loading);
    archive.serialize(igniter, loading);
    for (int32_t& v : unused)
        archive.serialize(v, loading);
    archive.serialize(intensity, loading);
    archive.serialize(heat, loading);
    if (loading) {
        // The negated form also refuses a NaN, which fails both comparisons.
        if (!(intensity >= 0.0f && intensity <= 1.0f))
            archive.fail("objburn: intensity %g", double(intensity));
        // The fire model is made again by the next tick.
        fireModel = secondNode = anchor = nullptr;
    }
}

void objburn::addHeat(float amount) {
    if (!owner || (owner->flags & game_object::kKilledFlag))
        return;
    const float dt = frameSeconds();
    heat += dt * amount;
    const fireRates r = rates();
    // With a speed of 6 the fire is full after 3 s whatever the amount. Otherwise 50 heat a second
    // adds 0.25 a second to a command object of health 200, and 0.5 to any other object.
    if (r.speed / 2.0f > 1.0f) {
        intensity += float(gameClock.getFrameTime()) / (r.speed / 2.0f * 1000.0f);
    } else if (game_object::isCommandType(owner->objType)) {
        // A maximum health of 0 counts as 1.
        const float most = owner->getMaxHealth();
        intensity += dt * amount / (most > 0.0f ? most : 1.0f);
    } else {
        intensity += dt * amount * 0.01f;
    }
    intensity = std::min(intensity, 1.0f);
    if (intensity > 0.0f && !fireModel)
        createFire();
}

void objburn::createFire() {
    oxCNode* model = owner ? owner->node : nullptr;
    // findNode() answers the root when no part matches, so the anchor is null only without a
    // model.
    anchor = model ? nodeUtil::findNode("d_fxfire*", model) : nullptr;
    const int key = owner ? fireModelKey(owner->objType) : 0;
    fireModel = key ? createEffectModel(key) : nullptr;
    if (!fireModel)
        return;
    fireModel->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    fireModel->clearOption(OX_NODE_PICKABLE | kOptionFlag | kNotYetPlaced | OX_NODE_HIDDEN);
    fireModel->setShadowMode(oxShadowMode(0));
    if (oxCAnimator* animator = fireModel->getAnimator())
        animator->setDuration(1.0f);
    fireModel->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
}

void objburn::tick() {
    if (intensity > 0.0f && !fireModel && owner)
        createFire();
    burnStep();
    if (!fireModel)
        return;
    if (anchor)
        fireModel->setTranslation(anchor->getGlobalCentre(false), OX_TRANSFORM_SET);
    fireModel->setRotation(OX_AXIS_X, -90.0f, OX_TRANSFORM_SET);
    if (intensity == 0.0f && owner && owner->objType != 0)
        putOut();
}

void objburn::burnStep() {
    if (!owner)
        return;
    if (anchor && the3dEngine) {
        const oxCVector3d at = anchor->getPosition();
        if (the3dEngine->getGroundHeight(at.x, at.z) >= at.y) {
            anchor->setOption(kNotYetPlaced);
            anchor->setAltitude(kAnchorLift);
        }
    }
    const fireRates r = rates();
    // A record at intensity 0 spreads nothing: two objects within reach would otherwise hand
    // records back and forth for ever.
    if (intensity > 0.0f) {
        const objpos c = owner->livePosition();
        CTerrFeat::igniteInRadius(c, r.radius);
        igniteArea(int32_t(igniter), c, r.radius);
    }
    // Taken before heat is filled in below, so it tells whether heat came from outside.
    const bool fed = heat != 0.0f;
    if (!fed && owner->objType != 0) {
        // An unfed fire dies in T x 100 ms; with no timeout at once.
        const float step =
            r.timeout > 0 ? float(gameClock.getFrameTime()) / (float(r.timeout) * 100.0f) : 1.0f;
        intensity = std::max(0.0f, intensity - step);
    }
    if (!owner->isCommandable())
        return;
    // Type 0 loses a flat 1 per tick and takes no part in the drain and kill credit below.
    if (owner->objType == 0) {
        owner->takeDamage(nullptr, 1.0f);
        return;
    }
    auto* burning = dynamic_cast<commandObj*>(owner);
    if (!burning)
        return;
    // A fire left to itself makes its own heat: a damage rate of 20 and a 50 ms frame give 1, and
    // at intensity 0.5 the object loses 0.5.
    if (!fed && intensity > 0.0f)
        heat = r.damage * float(gameClock.getFrameTime()) * 0.001f;
    const float damage = intensity * heat;
    // Cleared ahead of the returns below; heat left over would make the next tick count as fed.
    heat = 0.0f;
    if (owner->flags & game_object::kKilledFlag)
        return;
    if (!burning->drainHealth(damage)) {
        burning->warnUnderAttack();
        return;
    }
    if (owner->objType == kFlagType)
        return;
    if (commandObj* lighter = objectOf(igniter))
        lighter->creditKill(burning);
    // Fetched before kill(), so the tally names the side that owned the object as it burned down.
    player* victimOwner = burning->owner;
    burning->kill(0);
    // The player is remembered apart from the handle, so the kill still counts when the lighter
    // itself is gone.
    if (igniterPlayer && !igniterPlayer->isFinished() && victimOwner)
        igniterPlayer->addKill(victimOwner->getPlayerNumber(), burning->objType);
}

// Multiplying alone only creeps towards 0, so the cut-off ends it: from full intensity the 66th
// step falls below 0.001.
void objburn::cool() {
    intensity *= kCoolFactor;
    if (intensity < kOut)
        intensity = 0.0f;
}

// A handle that no longer names an object leaves the remembered player as it was.
void objburn::setIgniter(int32_t handle) {
    igniter = uint32_t(handle);
    if (commandObj* lighter = objectOf(igniter))
        igniterPlayer = lighter->owner;
}

void objburn::putOut() {
    freeNode(fireModel);
    freeNode(secondNode);
}

void igniteArea(int32_t igniter, const objpos& centre, float radius) {
    if (!theObjectMap)
        return;
    // Gathered first, so the query has run out before records are made and bridges set on fire.
    std::vector<game_object*> reached;
    theObjectMap->beginRadiusQuery(centre, radius, 0);
    float d2 = 0.0f;
    while (game_object* o = theObjectMap->nextInRadius(&d2))
        reached.push_back(o);
    const fireRates r = rates();
    for (game_object* o : reached) {
        if (o->inCargo && obj_index_list::getObject(o->inCargo))
            continue;
        // An existing record keeps its igniter. A new one starts at intensity 0 and does not burn
        // until heat arrives.
        if (!o->burn) {
            o->burn = new objburn(o);
            o->burn->setIgniter(igniter);
        }
        if (o->objType == game_object::kBridgeType)
            o->setOnFire(int(r.damage));
    }
}
