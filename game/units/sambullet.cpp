// The guided surface-to-air missile: its curved path, its straight phases and its burst.
#include "units/sambullet.h"

#include "buildings/nodeutil.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxpath.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<samBullet> factory("samBullet");

constexpr float kPi = 3.14159265358979f;
constexpr float kModelScale = 2.0f;
// The path ends this far above the target.
constexpr float kEndHeight = 4.0f;
constexpr float kMaxStartDelay = 0.6f;
// The straight climb's segment and the homing direction byte.
constexpr float kClimbX = 20.0f;
constexpr float kClimbZ = -50.0f;
// Agrees with the directionIndex of 4 that home sets: (128 + 16) >> 5 is 4.
constexpr int kHomingDirection = 128;

objectInfo* record() {
    return objectInfoTable[samBullet::kRecordType];
}

} // namespace

// The missile's health holds its damage: the record's value plus 15 percent per damage level of
// the shooter, so 40 at level 2 becomes 52. Without a shooter there is no bonus and no locked
// target, and the handle stays 0.
samBullet::samBullet(commandObj* shooter, int32_t weapon) : genericBullet(shooter, kType, weapon) {
    info = record();
    lockedTarget = shooter && shooter->combat ? shooter->combat->getOrderedTargetHandle() : 0;
    if (info) {
        health = info->getDamage(weapon);
        if (shooter)
            health *= 1.0f + 0.15f * float(shooter->damageLevel);
    }
    // The flight phases only read this position, so they steer for the point taken at launch and
    // do not follow a target that moves away.
    if (shooter && shooter->combat)
        shooter->combat->getTargetPosition(aimPosition);
    if (node) {
        node->setScale(oxCVector3d(kModelScale, kModelScale, kModelScale), OX_TRANSFORM_SET);
        node->setOption(OX_NODE_REFLECTED);
    }
    spareFlag = false;
    homing = false;
}

// The burst has to happen in this body, as it reads the node, and the base class is destroyed only
// afterwards.
samBullet::~samBullet() {
    if (dyn)
        return;
    burst();
}

oxCNode* samBullet::flightPathNode() const {
    oxCNode* parent = node ? node->getParent() : nullptr;
    return parent && parent->getNodeType() == OX_NODE_TYPE_PATH ? parent : nullptr;
}

// Puts the missile under a path node of its own and goes straight to the last phase, where expire
// waits for the path to end. If no path node can be made, the phase stays as it was and the
// straight segments are flown instead.
void samBullet::createFlightPath() {
    if (!node)
        return;
    const objpos from = position;
    const objpos to(aimPosition.x, aimPosition.y + kEndHeight, aimPosition.z);
    auto* run = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
    if (!run)
        return;
    // The start is entered twice; the two middle points lie a quarter and three quarters of the
    // way along, 3 and 2 above the end. From (0, 0, 0) to an aim at (100, 0, 0) the points are (0,
    // 0, 0) twice, (25, 7, 0), (75, 6, 0) and (100, 4, 0).
    const oxCVector3d points[5] = {
        {from.x, from.y, from.z},
        {from.x, from.y, from.z},
        {to.x + 0.75f * (from.x - to.x), to.y + 3.0f, to.z + 0.75f * (from.z - to.z)},
        {to.x + 0.25f * (from.x - to.x), to.y + 2.0f, to.z + 0.25f * (from.z - to.z)},
        {to.x, to.y, to.z}};
    for (int i = 0; i < 5; ++i) {
        run->insertWaypoint(i);
        run->setWaypointPosition(i, points[i]);
    }
    nodeUtil::insertParent("sampath", run, node);
    run->setFlag(0xF);
    // The sum begins at the second point because the first two are the same. It adds straight
    // distances, not the curve: the points above give about 26 + 50 + 25 = 101, which at a speed
    // of 50 takes about 2 seconds.
    float length = 0.0f;
    for (int i = 1; i < 4; ++i)
        length += (points[i + 1] - points[i]).length();
    const float speed = info ? info->getMovementSpeed(0) : 0.0f;
    // The delay is drawn from the shared generator, so adding or removing a draw here changes the
    // values that later callers get.
    run->setDelay(gameRandom.get(0.0f, kMaxStartDelay));
    // A speed of 0 or a path of no length plays in no time.
    run->setDuration(speed > 0.0f && std::isfinite(length / speed) ? length / speed : 0.0f);
    run->setProportionalTime();
    run->setMode(oxANIMATOR_PLAYONCE);
    // Links the path to this missile's nodeLink, whose animationDone is one of the signs expire
    // looks for.
    run->setData(reinterpret_cast<uintptr_t>(&nodeLink), 0);
    phase = kExpire;
}

int samBullet::update() {
    game_object::update();
    switch (phase) {
    case kClimb:
        return climb();
    case kCruise:
        return cruise();
    case kHome:
        return home();
    default:
        return expire();
    }
}

// The position is set before the end is tested, so when this returns true the missile already
// stands at the segment's last point and the next segment can start from there.
bool samBullet::followLine() {
    objpos at;
    flightLine.advanceByTime(at);
    setPositionFrom(at);
    return !flightLine.isMoving();
}

// At the end of the first segment the next is laid at the same height with a fixed offset: from
// (100, 30, 200) it leads to (120, 30, 150).
int samBullet::climb() {
    if (!followLine())
        return 0;
    const objpos to(position.x + kClimbX, position.y, position.z + kClimbZ);
    flightLine.start(position, to, info ? info->getMovementSpeed() : 0.0f, true);
    headingByte = float(flightLine.getDirectionByte());
    phase = kCruise;
    return 0;
}

int samBullet::cruise() {
    if (!followLine())
        return 0;
    flightLine.start(position, aimPosition, info ? info->getMovementSpeed() : 0.0f, true);
    // Adding 16 rounds the direction byte to the nearest of eight sectors of 32, and the mask
    // wraps the top one round: 100 gives 3, and 250 gives 8, which becomes 0.
    directionIndex = ((flightLine.getDirectionByte() + 16) >> 5) & 7;
    phase = kHome;
    return 0;
}

int samBullet::home() {
    if (!followLine()) {
        const objpos& end = flightLine.end;
        const float dx = end.x - position.x, dy = end.y - position.y, dz = end.z - position.z;
        setHeading(std::atan2(dx, dz) * 180.0f / kPi, true);
        // The 90 degrees taken off make a level course a pitch of -90 and a vertical climb a pitch
        // of 0.
        setPitch(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180.0f / kPi - 90.0f, true);
        return 0;
    }
    // Covers whatever distance to the aim is left after the segment that has just ended; expire
    // follows this line when the missile has no path node.
    flightLine.start(position, aimPosition, info ? info->getMovementSpeed() : 0.0f, true);
    headingByte = float(kHomingDirection);
    directionIndex = 4;
    phase = kExpire;
    homing = true;
    return 0;
}

// Sets homing here as well, because a missile on a path comes to this phase without passing
// through home. At the end it only marks itself dead; the burst follows from the destructor.
int samBullet::expire() {
    homing = true;
    const oxCNode* run = flightPathNode();
    // Without a path (no large missile) the last straight segment is its flight. A path of no
    // time (a speed of 0) has ended at once: the animator never finishes one, and the missile
    // would hang at its start for good.
    const auto* path = static_cast<const oxCPath*>(run);
    const bool ended = run ? nodeLink.animationDone == 1 ||
                                 path->getMode() == oxANIMATOR_FINISHED ||
                                 path->getDuration() <= 0.0f
                           : followLine();
    if (ended)
        flags |= kDeadFlag;
    return 0;
}

// A handle of 0 or less means no target. An object that is no sob also gives null, through the
// cast.
sob* samBullet::getLockedTarget() {
    return dynamic_cast<sob*>(lockedTarget > 0 ? obj_index_list::getObject(lockedTarget) : nullptr);
}

void samBullet::burst() {
    if (!node)
        return;
    const oxCVector3d& p = node->getPosition();
    const objpos at(p.x, p.y, p.z);
    objectInfo* r = record();
    // A health of exactly 0 still releases the sub-munitions; below 0 only the effect is shown.
    if (health >= 0.0f && r) {
        const float radius = r->getShotDamageRadius(0);
        const float step = r->getMovementSpeed(1);
        oxCNode* firstChild = node->getFirstChild();
        for (int i = 0; i < kSubmunitions; ++i) {
            // Ten steps of 36 degrees run from 0 to 324 and close the ring, each with its own
            // random distance. Piece 5, at 180 degrees, lands straight towards negative z.
            const float a = 36.0f * float(i) * kPi / 180.0f;
            const float d = gameRandom.get(radius);
            const float gx = at.x + d * std::sin(a), gz = at.z + d * std::cos(a);
            const objpos ground(gx, the3dEngine ? the3dEngine->getGroundHeight(gx, gz) : 0.0f, gz);
            // The pieces are plain genericBullets, not samBullets, so they do not burst into
            // further pieces in their turn.
            auto* piece = new genericBullet(nullptr, kRecordType, 1);
            piece->setPositionFrom(at);
            if (oxCNode* n = piece->getNode()) {
                if (firstChild)
                    n->setCollisionObjectMask(firstChild->getCollisionObjectMask());
                n->setShadowMode(oxShadowMode(0));
                n->clearOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
                n->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
            }
            piece->flightLine.start(at, ground, step, false);
            if (theObjectHandler)
                theObjectHandler->addLast(piece);
        }
    }
    // An effect that cannot be made is left out.
    if (oxCNode* effect = createEffectModel(kBurstEffect)) {
        effect->setTranslation(p, OX_TRANSFORM_SET);
        for (int i = 0; i < 3; ++i)
            effect->update();
        if (the3dEngine)
            the3dEngine->freeModel(effect, 0);
    }
}

// The path flag and, if it is set, the path's own record come before the plain fields. Loading
// must read in that same order, so a new field may not slip in between.
void samBullet::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
    if (archive.isFailed())
        return;
    oxCNode* run = loading ? nullptr : flightPathNode();
    bool onPath = run && node && node->getFirstChild();
    if (!loading && run)
        flightTime = oxCAnimator::getTime() - static_cast<oxCPath*>(run)->getStartTime();
    oxCPath* loadedRun = nullptr;
    archive.serialize(onPath, loading);
    if (onPath) {
        if (loading) {
            auto* made = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
            if (!made) {
                archive.fail("samBullet: no path node");
                return;
            }
            archive.serialize(*made, loading);
            // The path is not yet linked to anything at this point, so it has to be deleted here.
            // After insertParent it belongs to the node tree.
            if (archive.isFailed() || !node) {
                delete made;
                return;
            }
            // An address means nothing in a later run, so the link to nodeLink is made again by
            // hand.
            made->setData(reinterpret_cast<uintptr_t>(&nodeLink), 0);
            nodeUtil::insertParent("sampath", made, node);
            loadedRun = made;
        } else {
            archive.serialize(*static_cast<oxCPath*>(run), loading);
        }
    }
    archive.serialize(sparePosition, loading);
    archive.serialize(spareWord, loading);
    archive.serialize(spareBytes, 1, 4, loading);
    archive.serialize(spareFlag, loading);
    archive.serialize(lockedTarget, loading);
    archive.serialize(directionIndex, loading);
    archive.serialize(aimPosition, loading);
    archive.serialize(flightTime, loading);
    archive.serialize(phase, loading);
    archive.serialize(homing, loading);
    if (!loading || archive.isFailed())
        return;
    // The switch in update treats an unknown phase as expire, so a bad value would go unnoticed if
    // it were not refused here.
    if (phase < kClimb || phase > kExpire) {
        archive.fail("samBullet: phase %d outside 0..3", int(phase));
        return;
    }
    if (!std::isfinite(flightTime)) {
        archive.fail("samBullet: a flight time that is not a number");
        return;
    }
    // The path goes on from where it was: started as many seconds ago as it had flown.
    if (loadedRun && loadedRun->getMode() != oxANIMATOR_FINISHED) {
        loadedRun->setMode(oxANIMATOR_PLAYONCE);
        loadedRun->setStartTime(oxCAnimator::getTime() - flightTime);
    }
}
