// commandObj: a world object that players own, build and order (units, buildings, flags).
// Declared here as far as the shell uses it; its code comes with the world objects.
#pragma once

#include "world/gameobject.h"

class combat;

class commandObj : public game_object {
  public:
    ~commandObj() override = default;

    // The combat component; null for an unarmed object.
    ::combat* combat = nullptr;
};
