// scoutvehicle: the scout vehicle ("Hummer") (object type 16). It fires as the light tank does,
// with its own samples and the small flash at the first node before the shot; its turret faces
// forward while it drives, and a computer player's recon manager hears what it sees.
#pragma once

#include "units/turretvehicle.h"

class scoutvehicle : public turretVehicle {
  public:
    scoutvehicle(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    scoutvehicle() { firingSamples = &samples; }
    short version() const override { return 0; }

  protected:
    void fireOnTarget(const objpos& target, int weapon) override;
    void beforeUpdate() override;
    void afterTurretRelease() override;

  public:
    // The class's shared slots of its firing loop.
    static loopSamples samples;
};
