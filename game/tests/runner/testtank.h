// testTank: the runner's armed vehicle for the battle of two players' tanks. A real `vehicle`
// with a real `combat` component carrying its type's weapon and a real `turret` on the test
// turret model's turret and barrel spinners and three fire nodes, hung under the tank's node:
// its update takes the requested state over, runs the frame service (orders, the idle step aside,
// the shield) and then the vehicle's own handlers for the state, standing units looking for a
// target. Attacking, it aims the turret and fires real shots from its fire nodes in turn once
// reloaded, as the heavy tank does. A test-only leaf class: it belongs to the runner, not to the
// game.
#pragma once

#include "world/tests/testturret.h"
#include "world/turret.h"
#include "world/vehicle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class testTank : public vehicle {
  public:
    testTank(int32_t type, const objpos& at, player* owner);
    // Takes the turret's nodes out of the tank's pooled model before the model goes back.
    ~testTank() override;

    int update() override;
    void aimAt(const objpos& target) override;
    // Aims; on target and reloaded, one shot from the next fire node.
    void aimAndFire(const objpos& target) override;
    // Takes the damage as any unit does, then notes the hit.
    void takeDamage(game_object* source, float amount) override;

    // Whether the enemy was seen by this tank's player through this tank's spotting.
    bool hasSpotted(const commandObj* enemy) const;

    // What the tank did, read by the runner's checks; it outlives the tank, which the object
    // handler deletes once it has died.
    struct Record {
        int32_t handle = 0;
        int32_t firstSpottedFrame = -1;
        int32_t firstTargetFrame = -1;
        // Every target it took, in the order taken.
        std::vector<int32_t> targetsTaken;
        int32_t aims = 0;
        int32_t shotsFired = 0;
        // Shots (or blasts) that damaged it, and shots its shield stopped.
        int32_t hitsTaken = 0;
        int32_t shieldStops = 0;
        // Hits that lowered its health.
        int32_t hitsThatHurt = 0;
        // The highest its node stood over the ground under it, over the frames.
        float highestOverGround = 0.0f;
        // As it last stood: health, place and state; the frame it died in, -1 alive.
        float health = 0.0f;
        objpos position;
        uint16_t state = 0;
        int32_t diedFrame = -1;
    };
    Record record;
    // The enemy whose spotting is watched, by handle (it may die first).
    int32_t watchedEnemy = 0;
    // Called with its record when a tank goes (the object handler deletes it once it died).
    static std::function<void(const Record&)> onGone;
    // Whether its update notes its state every frame (the runner's records compare them).
    bool journaled = true;

  private:
    // Counts the shots the shield stopped since the last frame: a fall of its strength beyond
    // the drain.
    void watchShield();

    turrettest::model mount;
    std::unique_ptr<turret> gunTurret;
    // Whether its node has been through a scene update (after its first frame).
    bool placed = false;
    // The shield's strength after the last frame; -1 without a shield.
    float shieldStrength = -1.0f;

    // A route asked for is waited for here, so every run finds it ready in the same frame
    // (single-player routes come from the worker at wall-clock speed).
    void settleRoute();
    void standHandler();
};
