// objburn: fire burning on a world object, made by game_object::setOnFire and owned by the
// object. Declared here as far as the world objects use it; its code comes with the fire
// effects.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class game_object;
class objpos;

class objburn : public poCPersistence {
  public:
    explicit objburn(game_object* owner);
    ~objburn() override;
    void serialize(poCArchive& archive, bool loading) override;

    void addHeat(int32_t heat);
    // A fraction of heat (a terrain feature's new fire starts with 0.01).
    void addHeat(float heat);
    bool isBurning();
    // The fire's per-frame step.
    void tick();
    void putOut();
    // ---- Used by the repairs (declared ahead of the fire's code) ----
    // A tenth of the fire goes; below 0.001 it is out.
    void cool();
    // ---- End of the repairs ----
    // ---- Used by the pyro robot ----
    // The handle of who set the fire (0 none).
    void setIgniter(int32_t handle);
    // ---- End of the pyro robot ----
};

// Sets fire to every object within the radius of the position (the igniter's handle, 0 for
// none).
void igniteArea(int32_t igniter, const objpos& position, float radius);
