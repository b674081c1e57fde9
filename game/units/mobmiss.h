// mobmiss: the mobile missile launcher (object type 14). A salvo a reload: one missile from each
// fire node in turn, the next only when the turret's salvo timer (150 ms) has ticked, each after a
// muzzle flash at its node and spending one unit of ammunition; the next reload is needed once
// the salvo has gone round.
#pragma once

#include "units/turretvehicle.h"

class mobmiss : public turretVehicle {
  public:
    mobmiss(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    mobmiss() = default;
    short version() const override { return 0; }

  protected:
    void fireOnTarget(const objpos& target, int weapon) override;

  public:
    // The pace of a salvo's missiles.
    static constexpr int64_t kSalvoPeriod = 150;
};
