// sob: a game object with a scene node as the level loaders set it up: heading, hero index,
// levels and health. Declared here as far as the shell uses it; its code comes with the world
// objects.
#pragma once

#include "world/comandob.h"

#include <cstdint>

class sob : public commandObj {
  public:
    ~sob() override = default;
    // A command centre's level operation.
    void setLevel(int32_t level);

    int32_t handle = 0;
    int32_t heroIndex = -1;
    float maxHealth = 0.0f;
    int32_t experienceLevel = 0;
    int32_t secondLevel = 0;
    // A building's level byte.
    uint8_t levelByte = 0;
};
