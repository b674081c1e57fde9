// ship: what the warships share (the gunboat, cruiser, destroyer, battlecruiser and missile
// ship): placed at the water height, a slider that bobs the hull, the wake, service at a shipyard,
// the stand entry (aggression, the saved word, the idle countdown), the turrets bound to their own
// model nodes with their arcs, and the reload that keeps the saved place although the slider is
// inserted again.
#pragma once

#include "world/vehicle.h"

#include <cstdint>

class oxCNode;
class turret;

class ship : public vehicle {
  public:
    // Ships are serviced at a shipyard.
    static constexpr int32_t kShipyard = 51;
    // What every entry into GS_STAND writes into the saved word.
    static constexpr int32_t kStandWord = 16;
    // The muzzle flashes of the effect ring.
    static constexpr int kMuzzleFlash = 283;
    static constexpr int kSmallMuzzleFlash = 284;
    // The hull's slider: between these offsets over the seconds, back and forth.
    static constexpr float kBobLow = -0.04f;
    static constexpr float kBobHigh = -0.005f;
    static constexpr float kBobSeconds = 3.0f;

    // The vehicle of the type for the owner with the class's gradient, a combat component of
    // its own (none for the neutral player), GS_STAND asked for, the live-object list joined and
    // the shipyard as its base. The leaf binds its model and then floats (placeOnWater).
    ship(int32_t type, const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    ship();

    // The frame's part of restoring the model: the model linked to the ship, its shadow and
    // draw options, the bobbing slider above it (the unit's node from then on) and the wake.
    void bindHull();
    // The kept flag of the frame, as every unit class notes it after taking over its state.
    void noteKept();
    // The GS_RELOAD handler: repaired and rearmed at the service building.
    int reloadAtService();
    // The given ground point at the water height there.
    void placeOnWater(const objpos& at);
    // The entry actions of GS_STAND: aggression reset unless aboard a live carrier, the saved
    // word, and the idle countdown restarted with (random(30) + base) seconds.
    void enterStand(float baseSeconds);
    // After the leaf's saved fields: loading restores the model and puts the ship back at its
    // saved place (restoring moved the model's translation to a new slider).
    void reloadInPlace(bool loading);
    // The first node matching the pattern under the unit's node; null none.
    oxCNode* findUnder(const char* pattern) const;
    // A turret bound to its own node (the pattern's first match under the unit's node): its
    // turret and barrel nodes count as hits on the ship. False when the model has no such node.
    bool bindTurret(turret* t, const char* pattern);
    // Rates and pitch limits of the turret from the weapon slot of the type's default weapon.
    void setupTurretFrom(turret* t, int weaponSlot);
    // The pooled muzzle flash at the turret's fire node.
    static void muzzleFlash(turret* t, int fireNode, int effect);
    bool isNeutral() const;

    // Saved; the first stays 0 and the second is set to kStandWord at every stand. Nothing reads
    // them.
    int32_t spareWord = 0;
    int32_t standWord = 0;
};
