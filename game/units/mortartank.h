// mortartank: the mortar tank (object type 13). Two shells a reload, in the same update and from
// consecutive fire nodes, each after a muzzle flash at its node; both spend one unit of
// ammunition.
#pragma once

#include "units/turretvehicle.h"

class mortartank : public turretVehicle {
  public:
    mortartank(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    mortartank() = default;
    short version() const override { return 0; }

  protected:
    void fireOnTarget(const objpos& target, int weapon) override;
};
