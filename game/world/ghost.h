// ghostBuilding: the copy of an enemy building's model that stays where the local player last
// saw the building after the fog of war hid it: translucent, never picked, filed in the object
// map as a ghost. The building owns it.
#pragma once

#include "poPersistence.h"
#include "world/objectmap.h"
#include "world/objpos.h"

#include <cstdint>

class game_object;
class oxCNode;

class ghostBuilding : public poCPersistence {
  public:
    // A ghost of the building as it stands now, filed at its position.
    explicit ghostBuilding(game_object* building);
    // For loading only.
    ghostBuilding();
    ~ghostBuilding() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // A loaded ghost belongs to its building again and is filed again; it has no model.
    void bindTo(game_object* building);
    const objpos& getPosition() const { return position; }
    // The building's handle; 0 when it is not a command object.
    int32_t getHandle() const { return handle; }
    // The building is gone: its ghost is no longer shown.
    void hideModel();

    ObjectMapEntry entry;
    oxCNode* model = nullptr;
    objpos position;
    int32_t handle = 0;

  private:
    void copyModel(game_object* building);
    void file();
};
