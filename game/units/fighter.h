// The fighter (object type 26): a strike plane that drops one bomb when its target comes within
// its first weapon's range and shoots at enemy aircraft ahead of it with its second.
#pragma once

#include "units/strikeplane.h"
#include "world/shot.h"

// The fighter's bullet (type 127, weapon 0) infects the enemy buildings around it as it ends:
// genericBullet::fighterBulletBlast, declared with the shot classes, is defined with the fighter.

class fighter : public strikePlane {
  public:
    static constexpr int32_t kType = 26;
    static constexpr int32_t kBulletType = 127;
    static constexpr int kTargetMarker = 318;
    // Enemy aircraft are shot at only within this height of the fighter (both bounds excluded).
    static constexpr float kHeightWindow = 8.0f;

    fighter(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    fighter() = default;

    static loopSamples samples;

    // The farthest enemy aircraft (types 20..26) in the circle of the second weapon's range
    // ahead of the fighter, within the height window; null none.
    commandObj* findAircraftAhead();

  protected:
    int markerModel() const override { return kTargetMarker; }
    void approach() override;
    void restoreNodes() override;
};
