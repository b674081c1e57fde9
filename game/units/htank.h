// htank: the heavy tank (object type 10). One shot a reload from the turret's next fire node, the
// muzzle flash at the first node after it.
#pragma once

#include "units/turretvehicle.h"

class htank : public turretVehicle {
  public:
    htank(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    htank() = default;
    short version() const override { return 0; }

  protected:
    void fireOnTarget(const objpos& target, int weapon) override;
};
