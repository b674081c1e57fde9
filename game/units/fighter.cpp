// The fighter: its single bomb, its shot at aircraft ahead and its bomb's infection of the enemy
// buildings in the blast.
#include "units/fighter.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "poDynCreate.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include "oxnode.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Flies a strike with two weapons: approach() compares the squared distance to strikeTarget with
// weapon 0's range, then either drops the bomb or looks for an aircraft to shoot at with weapon 1.
// The aircraft search and the bullet's blast both begin a radius query on theObjectMap and drain
// it with nextEnemyInRadius(). The blast is a method of genericBullet, so it works from the
// bullet's position and owner, not the fighter's.
poNDynCreate::factory<fighter> factory("fighter");

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kFirstAircraft = 20;
constexpr int32_t kLastAircraft = 26;
constexpr int kInfectSeconds = 30;

} // namespace

loopSamples fighter::samples = {{"..\\sfx\\Generic\\wav\\AIR006.wav",
                                 "..\\sfx\\Generic\\wav\\AIR007.wav",
                                 "..\\sfx\\Generic\\wav\\AIR008.wav"},
                                {"air006.WAV", "air007.WAV", "air008.WAV"}};

fighter::fighter(const objpos& at, player* unitOwner)
    : strikePlane(kType, at, unitOwner, "d_firenode*") {
    firingSamples = &samples;
    restoreNodes();
}

void fighter::restoreNodes() {
    // Set here too because an object made by the default constructor never runs the assignment in
    // the other one.
    firingSamples = &samples;
    if (oxCNode* model = getNode()) {
        model->clearOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
        nodeUtil::setTreeOption100000(model, true);
        mount.setNode(nodeUtil::findNodeOrNull(model, "d_firenode*"));
    }
    resetLoop();
}

commandObj* fighter::findAircraftAhead() {
    const float r1 = weaponRange(1);
    if (!theObjectMap || !getNode() || r1 <= 0.0f)
        return nullptr;
    const float h = getNode()->getRotation().y * kPi / 180.0f;
    const objpos& here = updatePosition();
    // The centre lies two ranges ahead, so the circle spans one to three ranges: with r1 = 10 it
    // reaches from 10 to 30 units in front. Heading 0 points along +z.
    const objpos probe(here.x + std::sin(h) * 2.0f * r1, here.y, here.z + std::cos(h) * 2.0f * r1);
    theObjectMap->beginRadiusQuery(probe, r1, OBJMAP_COMMAND);
    commandObj* farthest = nullptr;
    float best = 0.0f;
    float distance = 0.0f;
    while (game_object* o = theObjectMap->nextEnemyInRadius(&distance, nullptr)) {
        auto* other = dynamic_cast<commandObj*>(o);
        if (!other || !other->owner || !owner || !owner->isEnemyOf(other->owner))
            continue;
        if (other->objType < kFirstAircraft || other->objType > kLastAircraft)
            continue;
        const objpos& at = other->updatePosition();
        if (!(at.y > here.y - kHeightWindow && at.y < here.y + kHeightWindow))
            continue;
        // Measured from the fighter, while the query is centred on the probe. The squared value is
        // enough for a comparison.
        const float d = here.distanceSquaredXZ(at);
        if (!farthest || d > best) {
            farthest = other;
            best = d;
        }
    }
    return farthest;
}

void fighter::approach() {
    const float r0 = weaponRange(0);
    if (position.distanceSquaredXZ(strikeTarget) < r0 * r0) {
        combat->setLastTarget(nullptr);
        fireShot(this, position, strikeTarget, nullptr, 0);
        bombDropped = true;
        return;
    }
    commandObj* aircraft = findAircraftAhead();
    if (!aircraft)
        return;
    combat->setLastTarget(aircraft);
    if (combat->startReload(1, 0))
        fireShot(this, position, aircraft->updatePosition(), getNode(), 1);
    // The aircraft is the last target only while its shot is made, whether or not the reload
    // allowed one.
    combat->setLastTarget(nullptr);
}

void genericBullet::fighterBulletBlast() {
    objectInfo* info = objectInfoTable[fighter::kBulletType];
    const float radius = info ? info->getShotDamageRadius(weaponIndex) : 0.0f;
    // A bullet without a catalogue entry has radius 0 and ends here.
    if (!theObjectMap || radius <= 0.0f)
        return;
    player* shooterOwner = owner;
    theObjectMap->beginRadiusQuery(position, radius, OBJMAP_COMMAND);
    float distance = 0.0f;
    // Hits are collected first and infected after the loop, so nothing infect() does can disturb
    // the running query.
    std::vector<building*> hit;
    while (game_object* o = theObjectMap->nextEnemyInRadius(&distance, nullptr)) {
        auto* b = dynamic_cast<building*>(o);
        if (!b || !b->owner || !shooterOwner || !shooterOwner->isEnemyOf(b->owner))
            continue;
        if (b->objType < 32 || b->objType > 70 || sob::isCoveredByShield(b))
            continue;
        hit.push_back(b);
    }
    for (building* b : hit)
        b->infect(kInfectSeconds);
}
