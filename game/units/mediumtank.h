// mediumtank: the medium tank (object type 12). It fires as the heavy tank does.
#pragma once

#include "units/turretvehicle.h"

class mediumtank : public turretVehicle {
  public:
    mediumtank(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    mediumtank() = default;
    short version() const override { return 0; }

  protected:
    void fireOnTarget(const objpos& target, int weapon) override;
};
