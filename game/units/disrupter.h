// disrupter: the disrupter (object type 19). It fires its charged projectile at the ground three
// units ahead of itself; the projectile's end launches a ground wave (units/disrupteffect.h).
#pragma once

#include "units/chargevehicle.h"

class disrupter : public chargeVehicle {
  public:
    static constexpr int32_t kType = 19;
    // The aim point lies this far ahead along the line to the target.
    static constexpr float kAimAhead = 3.0f;

    disrupter(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    disrupter() = default;
    // 1: the roller's run is saved.
    short version() const override { return 1; }

  protected:
    objpos aimPoint(const objpos& target) override;
};
