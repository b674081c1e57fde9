// testTank: the runner's armed vehicle for the battle of two players' tanks. A real `vehicle`
// with a real `combat` component carrying its type's weapon and no turret: its update takes the
// requested state over, runs the frame service (orders, the idle step aside) and then the
// vehicle's own handlers for the state, standing units looking for a target. It fires nothing:
// the battle is about spotting, taking targets and moving, not about damage. A test-only leaf
// class: it belongs to the runner, not to the game.
#pragma once

#include "world/vehicle.h"

#include <cstdint>
#include <vector>

class testTank : public vehicle {
  public:
    testTank(int32_t type, const objpos& at, player* owner);

    int update() override;
    // No turret: the hull is the weapon's mount, so aiming only counts.
    void aimAt(const objpos&) override { ++aims; }
    void aimAndFire(const objpos&) override { ++shotsAimed; }

    // Whether the enemy was seen by this tank's player through this tank's spotting.
    bool hasSpotted(const commandObj* enemy) const;

    // What the battle did, read by the runner's checks.
    int32_t firstSpottedFrame = -1;
    int32_t firstTargetFrame = -1;
    // Every target it took, in the order taken.
    std::vector<int32_t> targetsTaken;
    int32_t aims = 0;
    int32_t shotsAimed = 0;
    // The enemy whose spotting is watched (not owned).
    const commandObj* watchedEnemy = nullptr;

  private:
    // A route asked for is waited for here, so every run finds it ready in the same frame
    // (single-player routes come from the worker at wall-clock speed).
    void settleRoute();
    void standHandler();
};
