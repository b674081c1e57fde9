// objburn: fire burning on a world object, made by game_object::setOnFire (or by a fire spreading
// over the object) and owned by the object. Its intensity grows with the heat the object takes,
// dies down without it, damages the object every frame, shows a fire model that suits the
// object, spreads to what stands near and credits the kill to whoever lit it. The rates are the
// pyro bullet's (object type 94, weapon 0), so tuning that entry tunes fire.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class game_object;
class objpos;
class oxCNode;
class player;

class objburn : public poCPersistence {
  public:
    static constexpr int kPyroBullet = 94;

    // For loading only.
    objburn();
    explicit objburn(game_object* owner);
    ~objburn() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    void addHeat(int32_t heat) { addHeat(float(heat)); }
    // Heat per second for the last frame (a terrain feature's new fire starts with 0.01).
    void addHeat(float heat);
    bool isBurning() const { return intensity > 0.0f; }
    // The fire's per-frame step.
    void tick();
    // One extinguishing step of a repairing construction robot.
    void cool();
    // Remembers who lit the fire (and, while the handle lives, that object's owner).
    void setIgniter(int32_t handle);
    // Gives the fire model back (the object's destructor, a collapsing bridge).
    void putOut();

    float getIntensity() const { return intensity; }
    float getHeat() const { return heat; }
    oxCNode* getFireModel() const { return fireModel; }
    oxCNode* getAnchor() const { return anchor; }
    game_object* getOwner() const { return owner; }
    player* getIgniterPlayer() const { return igniterPlayer; }
    uint32_t getIgniter() const { return igniter; }

  private:
    void createFire();
    void burnStep();

    float intensity = 0.0f;
    float heat = 0.0f;
    int32_t unused[4] = {};
    oxCNode* fireModel = nullptr;
    oxCNode* secondNode = nullptr;
    oxCNode* anchor = nullptr;
    game_object* owner = nullptr;
    player* igniterPlayer = nullptr;
    uint32_t igniter = 0;
};

// The fire model key for an object of the type; 0 for none (aircraft and ships, 25..31).
int fireModelKey(int objectType);
// Gives every object within the radius of the position (not held by another) a fire record
// with the igniter's handle (0 for none); only a bridge is heated at once.
void igniteArea(int32_t igniter, const objpos& position, float radius);
