// The gun emplacements' shared steps (anti-tank gun, heavy gun, anti-air gun, gun tower,
// anti-missile gun): each class keeps its own overrides and calls these with what sets it
// apart from the others.
#pragma once

#include "world/building.h"
#include "world/turret.h"

#include <cstdint>

class oxCNode;
class poCArchive;
class turret;

namespace gunFamily {

struct traits {
    // The fixed turn rates while infected.
    float infectedTurretRate;
    float infectedBarrelRate;
    // The object's fire node is the barrel's "d_firenode*" (not for the heavy gun).
    bool findsFireNode;
    // The anti-air gun: one reload for a volley from all its fire nodes, on target at work, and
    // no blind fire.
    bool volley;
    // The heavy gun: the flash at fire node 0, the pending state copied as it is, combat for a
    // new owner by its own rule.
    bool heavy;
    // The anti-tank gun and the gun tower reveal themselves to their owner when they fire.
    bool revealsWhenFiring;
};

// What every gun is seen with after it fires: its owner's visibility entry.
constexpr int16_t kFiringVisibility = 6;
// The idle sweep's and the barrel's sweep scales.
constexpr float kSweepScale = 360.0f;
constexpr float kBarrelSweepScale = 2880.0f;

// The turret's rates and barrel limits from the gun type's default weapon (weapon index 0);
// a limit B of its own when given (the anti-missile gun's 45).
void setupTurret(building& gun, turret* t, const float* barrelLimitB = nullptr);
// The model look-ups: the turret's nodes, the fire node, the turret set-up.
void bindNodes(building& gun, turret* t, const traits& kind);
// The idle sweep, unless the owner is neutral or a sweep or reset runs; a command centre's gun
// sweeps without the random start.
void releaseTurret(building& gun, turret* t, bool randomStart);
// The pending state becomes the state; the turret's on-target flag follows it.
void applyPendingState(building& gun, turret* t, const traits& kind);
// GS_WORK: aim at the combat component's pick and fire when on target and reloaded.
void acquireAndFire(building& gun, turret* t, const traits& kind);
// GS_DYING: the turret turns in 45 degree steps until it points into sector 3, then the gun is
// destroyed.
void restTurn(building& gun, turret* t);
// After the state handler: the idle sweep of a gun that neither aimed nor sweeps.
void idleSweepIfResting(building& gun, turret* t);
// The fire at the point: flash, shot, the firing reveal.
void fireAt(building& gun, turret* t, const objpos& point, const traits& kind);
// The gun shows itself to its owner as it fires (the anti-tank gun's and gun tower's rule).
void revealFiring(building& gun);
// A loaded gun's look-ups (restoreAfterLoad); its turret keeps the rates it was saved with
// (an infected gun's slow ones, the anti-missile gun's search rate), which the turret set-up
// of the look-ups would replace.
void restoreKeepingRates(building& gun, turret* t);
// An infected gun's turret at rest with the slow fixed rates; cured, its own rates again.
void afterInfect(building& gun, turret* t, const traits& kind);
void afterCure(building& gun, turret* t);
// Stunned, the turret stops first.
void beforeStun(building& gun, turret* t);
// Unless neutral or infected, the turret may sweep again.
void clearTurretLock(building& gun, turret* t);
// A new owner's combat component; the gun works again unless stunned or being built.
void createCombat(building& gun, turret* t, const traits& kind);
// The point at the weapon's maximum range along the barrel's first child.
objpos barrelPoint(building& gun, turret* t);
// The maximum range of the gun's current weapon for its mount 0.
float weaponRange(building& gun);
bool isHeld(building& gun);

// The node a command centre publishes for the gun it is about to read (null when none).
oxCNode* takePublishedNode();

// A command centre's gun saves its turret's spinners behind their count: the gun may be read
// before its centre has bound it to its node, and the records then wait here for that node.
struct heldSpinners {
    using record = spinnerRecord;
    static constexpr int32_t kMost = 2;
    int32_t count = 0;
    record records[kMost];
};
// The loading gun's node (the node its centre published, else its own), its look-ups, and its
// turret's spinner records: counted for a centre's gun (parentHandle nonzero), as the turret
// writes them for a gun standing alone.
void serializeNodes(poCArchive& archive, building& gun, turret* t, int32_t parentHandle,
                    heldSpinners& held, bool loading);
// A centre's gun read before its centre: it moves onto the centre's node and its turret takes
// the records it holds.
void bindToCentreNode(building& gun, turret* t, oxCNode* target, heldSpinners& held);

} // namespace gunFamily
