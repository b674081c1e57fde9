// commandObj: a world object that players own, build and order (units, buildings, flags).
// Declared here as far as the shell uses it; its code comes with the world objects.
#pragma once

#include "world/gameobject.h"
#include "world/objindex.h"

class combat;

class commandObj : public game_object {
  public:
    ~commandObj() override = default;

    // The object's handle record; the handle is read from it everywhere.
    obj_index_list handleRecord;
    // The fighting component; null stands for the shared one that has no weapon.
    ::combat* combat = nullptr;
};
