// ltank: the light tank (object type 11). One shot a reload from the next fire node, the small
// flash at the node it moves on to after it, and a looping machine-gun sound of its own class's
// samples while it keeps firing.
#pragma once

#include "units/turretvehicle.h"

class ltank : public turretVehicle {
  public:
    ltank(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    ltank() { firingSamples = &samples; }
    short version() const override { return 0; }

  protected:
    void fireOnTarget(const objpos& target, int weapon) override;

  public:
    // The class's shared slots of its firing loop.
    static loopSamples samples;
};
