// cloak: a unit's or building's cloaked state and the field it projects. Generators (the mobile
// radar) mark their owner's own objects around them as covered; detectors (the mobile radar, the
// cruiser, the spy for spies) mark enemy objects around them as revealed. A mark lasts until the
// marked object's own update finds its cause gone, switched off or out of range.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;
class objpos;

class cloak : public poCPersistence {
  public:
    explicit cloak(commandObj* owner);
    // For loading only.
    cloak() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 1; }

    // Once per frame from the owner's update: the marks checked, the sweeps of an active field,
    // and whether the owner is hidden.
    void update();
    // Switches the field on or off (the cloak order).
    void setActive(bool on);
    // The position lies strictly inside this record's field (ground distance).
    bool covers(const objpos& position) const;
    // Marks the owner's own units, buildings and time bombs in the field as covered.
    void coverOwn();
    // Marks enemy units, buildings and time bombs in the field as revealed (a spy reveals only
    // spies) and hands enemy radars the owner's handle.
    void revealEnemies();

    commandObj* owner = nullptr;
    // Handles of the generator covering the owner and of the detector revealing it; 0 none.
    // Other fields' sweeps set them and wake the marked record's owner.
    int32_t coveredBy = 0;
    int32_t revealedBy = 0;
    float radius = 0.0f;
    bool active = false;
    bool selfCloak = false;
    bool cloaked = false;
    bool coversOwn = false;
    bool revealsEnemies = false;
};
