// The gun emplacements' shared steps: turret set-up and look-ups, the sweeps, firing, the dying
// turn, infection and the turret's response to stuns and new owners.
#include "buildings/gunfamily.h"

#include "buildings/buildingframe.h"
#include "buildings/commandcent.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxnode.h"
#include "oxspinner.h"
#include "poArchive.h"

#include <cmath>

#include "oxlockstep.h"

namespace gunFamily {

namespace {

// Carries out the steps that the gun classes share, each function taking the building, its turret
// and, where the classes differ, a traits record. At work a gun picks a target, aims, asks for a
// reload and fires; one that did not aim goes back to its idle sweep. Infection, cure, stun and a
// new owner act on the same turret's rates and sweep, so the order of their calls matters. On
// loading, the model's nodes are bound before the spinner records are applied to them. A null
// turret is accepted throughout.
constexpr int kMuzzleFlash = 283;
constexpr int kSectorAtRest = 3;
constexpr float kRestStep = 45.0f;
constexpr int kRestRate = 250;

objectInfo* defaultWeaponRecord(building& gun) {
    // Type 0 stands for no weapon, so a gun without info, or a type outside the table, gives a
    // null record.
    const OBJ_TYPE weapon = gun.info ? gun.info->getDefaultWeapon() : 0;
    return weapon > 0 && weapon < kObjectTypes ? objectInfoTable[weapon] : nullptr;
}

int mountWeapon(building& gun) {
    return gun.combat ? gun.combat->getWeaponMount(0) : 0;
}

} // namespace

bool isHeld(building& gun) {
    return gun.getStun() || gun.isInfected();
}

void setupTurret(building& gun, turret* t, const float* barrelLimitB) {
    if (!t)
        return;
    // The weapon's set-up writes the barrel limits itself, so a limit of the gun's own has to be
    // stored after it.
    t->setupFromWeapon(defaultWeaponRecord(gun), 0);
    if (barrelLimitB)
        t->barrelMax = *barrelLimitB;
}

void bindNodes(building& gun, turret* t, const traits& kind) {
    if (t)
        buildingFrame::bindTurret(gun, *t, kind.findsFireNode);
}

void releaseTurret(building& gun, turret* t, bool randomStart) {
    // A turret whose idle flag is already set is left alone, so repeated calls do not restart its
    // sweep.
    if (!t || buildingFrame::isNeutral(gun.owner) || t->idle)
        return;
    t->startIdleSweep(kSweepScale, 1, randomStart);
    t->startBarrelSweep(kBarrelSweepScale, 0, true);
}

void applyPendingState(building& gun, turret* t, const traits& kind) {
    const uint16_t next = gun.pendingState;
    // Zero means that nothing is pending. A pending state equal to the current one returns here
    // too, and stays stored.
    if (next == 0 || next == gun.state)
        return;
    if (t && !kind.heavy) {
        if (next == GS_BUILD || next == GS_DESTROYED || next == GS_DIE)
            t->clearOnTarget();
        else if (kind.volley && next == GS_WORK)
            t->setOnTarget();
    }
    gun.state = next;
    gun.pendingState = 0;
}

void fireAt(building& gun, turret* t, const objpos& point, const traits& kind) {
    if (!t)
        return;
    oxCNode* muzzle = t->getFireNode(kind.heavy ? 0 : t->fireIndex);
    // The flash needs both a node and the engine; the shot below is fired without them.
    if (muzzle && the3dEngine)
        the3dEngine->getPooledEffectNode(muzzle, kMuzzleFlash);
    t->fire(&gun, point, true, mountWeapon(gun));
    if (kind.revealsWhenFiring)
        revealFiring(gun);
}

void revealFiring(building& gun) {
    if (!gun.owner)
        return;
    const int32_t slot = gun.owner->getPlayerNumber();
    // The range test keeps the player number inside the perPlayer array.
    if (slot >= 0 && slot < player::kPlayers)
        gun.perPlayer[slot] = kFiringVisibility;
}

void restoreKeepingRates(building& gun, turret* t) {
    // Both factors are read before restoreAfterLoad, whose turret set-up overwrites them, and
    // written back afterwards. The zeros for a missing turret are never used.
    const float turn = t ? t->turnFactor : 0.0f;
    const float barrel = t ? t->elevationFactor : 0.0f;
    gun.restoreAfterLoad();
    if (t) {
        t->turnFactor = turn;
        t->elevationFactor = barrel;
    }
}

void acquireAndFire(building& gun, turret* t, const traits& kind) {
    objpos target;
    // The combat component must exist here, as it is used without a test. A held gun still has a
    // target picked, but neither aims nor fires.
    if (!t || !gun.combat->pickTarget(target) || isHeld(gun))
        return;
    const int weapon = mountWeapon(gun);
    // Until the turret is on target the step ends here, before a reload is asked for.
    if (!t->aim(&gun, target, weapon, false))
        return;
    // The anti-air gun fires a volley, one shot from each node, for one reload.
    const bool asksReload = !kind.volley || t->fireIndex == 0;
    // In a volley only the shot at fire index 0 asks: at index 2, for example, asksReload is false
    // and the gun fires without calling startReload.
    if (asksReload && !gun.combat->startReload(weapon, 0))
        return;
    gun.combat->setGuardPointFrom(target);
    fireAt(gun, t, target, kind);
}

void restTurn(building& gun, turret* t) {
    // With no turret to turn, the gun is destroyed at once instead of waiting in GS_DYING.
    if (!t) {
        gun.setState(GS_DESTROYED, __FILE__, __LINE__);
        return;
    }
    // One step has to finish before the sector is tested or the next step is set, so the turn is
    // spread over many updates.
    if (!t->isOnTarget())
        return;
    if (t->getDirectionIndex() == kSectorAtRest) {
        gun.setState(GS_DESTROYED, __FILE__, __LINE__);
        return;
    }
    t->setTargetHeading(kRestStep, kRestRate);
    // The model follows the new heading (its turret node reads back the heading each tick).
    t->turnTowards(t->heading.heading);
}

void idleSweepIfResting(building& gun, turret* t) {
    // The call goes through the gun's own override, which decides whether its sweep has a random
    // start.
    if (t && !t->idle && gun.state != GS_BUILD && !t->aimedThisFrame)
        gun.releaseTurret();
}

void afterInfect(building& gun, turret* t, const traits& kind) {
    if (!t || gun.state == GS_BUILD)
        return;
    t->reset();
    // These slow rates stay in force, across a load too, until afterCure runs the weapon's set-up
    // again.
    t->turnFactor = kind.infectedTurretRate;
    t->elevationFactor = kind.infectedBarrelRate;
    t->deactivate();
}

void afterCure(building& gun, turret* t) {
    if (!t || gun.state == GS_BUILD)
        return;
    // The weapon's own rates must replace the infected ones before the new sweep starts.
    gun.setupTurret();
    t->deactivate();
    gun.releaseTurret();
}

void beforeStun(building& gun, turret* t) {
    // This has to run before the stun is recorded: afterwards isHeld would be true and the turret
    // would not be reset.
    if (t && !isHeld(gun))
        t->reset();
}

void clearTurretLock(building& gun, turret* t) {
    if (t && !buildingFrame::isNeutral(gun.owner) && !gun.isInfected())
        t->deactivate();
}

void createCombat(building& gun, turret* t, const traits& kind) {
    // The dummy component is shared between buildings, so only a component of the gun's own is
    // deleted.
    if (gun.combat && gun.combat != getDummyCombat())
        delete gun.combat;
    // The gun points at the dummy while the new component attaches, never at the deleted one.
    gun.combat = getDummyCombat();
    (new ::combat())->attachTo(&gun);
    const bool stunned = gun.getStun() != nullptr;
    // The heavy gun's turret is deactivated even when the gun is stunned or being built, but not
    // for a neutral owner or while infected. The other guns test only stun and GS_BUILD, and then
    // leave the turret untouched.
    if (kind.heavy) {
        if (t && !buildingFrame::isNeutral(gun.owner) && !gun.isInfected())
            t->deactivate();
        if (!stunned && gun.state != GS_BUILD)
            gun.setState(GS_WORK, __FILE__, __LINE__);
        return;
    }
    if (stunned || gun.state == GS_BUILD)
        return;
    if (t)
        t->deactivate();
    gun.setState(GS_WORK, __FILE__, __LINE__);
}

float weaponRange(building& gun) {
    // This is the weapon the combat component holds now, not the type's default. Without one the
    // range is 0, and barrelPoint then gives the gun's own position.
    const OBJ_TYPE weapon = gun.combat ? gun.combat->getWeaponType() : 0;
    objectInfo* record = weapon > 0 && weapon < kObjectTypes ? objectInfoTable[weapon] : nullptr;
    return record ? record->getTargetMaxRange(mountWeapon(gun)) : 0.0f;
}

objpos barrelPoint(building& gun, turret* t) {
    oxCNode* barrel = t ? t->getBarrelNode() : nullptr;
    oxCNode* child = barrel ? barrel->getFirstChild() : nullptr;
    if (!child)
        return gun.position;
    const oxCMatrix4d& m = child->getGlobalMatrix();
    const oxCVector3d from = m * oxCVector3d(0.0f, 0.0f, 0.0f);
    // Subtracting the transformed origin leaves only the direction of the child's z axis. It is
    // then cut to length 1, since the matrix may scale: with a scale of 2 and a range of 10 the
    // point would otherwise lie 20 away.
    oxCVector3d along = m * oxCVector3d(0.0f, 0.0f, 1.0f) - from;
    const float length = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
    if (length > 0.0f)
        along = along * (1.0f / length);
    const float range = weaponRange(gun);
    return objpos(gun.position.x + along.x * range, gun.position.y + along.y * range,
                  gun.position.z + along.z * range);
}

oxCNode* takePublishedNode() {
    oxCNode* published = commandCentreGunNode;
    // Clearing the global hands the node to one gun only; the next caller gets null until another
    // is published.
    commandCentreGunNode = nullptr;
    return published;
}

namespace {

oxCSpinner* spinnerOf(oxCNode* node) {
    return node && node->getNodeType() == OX_NODE_TYPE_SPINNER ? static_cast<oxCSpinner*>(node)
                                                               : nullptr;
}

// The node takes the gun's own model's two data words; the own model is returned.
void moveOnto(building& gun, turret* t, oxCNode* target) {
    // The target must not be null; both callers test it. A gun already on it keeps its model and
    // look-ups.
    if (gun.node == target)
        return;
    if (oxCNode* own = gun.node) {
        target->setData(own->getData(0), 0);
        target->setData(own->getData(1), 1);
        gun.node = nullptr;
        if (the3dEngine)
            the3dEngine->freeModel(own, 1);
    }
    gun.setNode(target);
    // The turret's nodes belonged to the old model, so they are looked up again on the new one.
    restoreKeepingRates(gun, t);
}

// The held records go to the turret's spinners in order (turret, then barrel); a model with
// fewer spinners than were saved drops the rest.
void applyHeld(turret* t, heldSpinners& held) {
    int next = 0;
    if (t)
        for (oxCNode* n : {t->getTurretNode(), t->getBarrelNode()}) {
            oxCSpinner* spin = spinnerOf(n);
            // With one record held, the turret's spinner takes record 0 and the barrel's, finding
            // next equal to count, is left as it is.
            if (!spin || next >= held.count)
                continue;
            held.records[next++].applyTo(spin);
        }
    // Each set of records is applied once; a later bind finds none.
    held.count = 0;
}

} // namespace

void serializeNodes(poCArchive& archive, building& gun, turret* t, int32_t parentHandle,
                    heldSpinners& held, bool loading) {
    if (parentHandle == 0) {
        if (loading && !archive.isFailed())
            restoreKeepingRates(gun, t);
        if (t)
            t->serializeNodes(archive, gun.node, loading);
        return;
    }
    oxCNode* published = nullptr;
    if (loading && !archive.isFailed()) {
        published = takePublishedNode();
        if (published)
            moveOnto(gun, t, published);
        else
            restoreKeepingRates(gun, t);
        if (t && gun.node)
            t->bindNodes(gun.node);
        if (t && t->fireIndex > t->fireNodeCount)
            t->fireIndex = 0;
    }
    held.count = 0;
    // Two nodes are visited, so at most kMost records are stored.
    if (!loading && t)
        for (oxCNode* n : {t->getTurretNode(), t->getBarrelNode()})
            if (oxCSpinner* spin = spinnerOf(n))
                held.records[held.count++] = spinnerRecord::of(spin);
    archive.serialize(held.count, loading);
    // The count is checked before any record is read, because the array has two places; a count of
    // 3 fails the archive and the loop below reads nothing.
    if (loading && !archive.isFailed() && (held.count < 0 || held.count > heldSpinners::kMost))
        archive.fail("command centre gun: %d spinner records", int(held.count));
    for (int i = 0; i < held.count && !archive.isFailed(); ++i)
        held.records[i].serialize(archive, loading, "command centre gun");
    if (!loading || archive.isFailed()) {
        held.count = 0;
        return;
    }
    // Without its centre's node yet, the records wait for bindToCentreNode.
    if (published)
        applyHeld(t, held);
}

void bindToCentreNode(building& gun, turret* t, oxCNode* target, heldSpinners& held) {
    if (!target)
        return;
    // The move binds the turret to the centre's node first, so that the records reach the new
    // spinners and not those of the freed model.
    moveOnto(gun, t, target);
    applyHeld(t, held);
}

} // namespace gunFamily
