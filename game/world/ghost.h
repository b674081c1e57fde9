// ghostBuilding: the model the fog of war leaves of an enemy building where it was last seen,
// owned by the building's object. Declared here as far as the game objects use it; its code
// comes with the ghost models.
#pragma once

#include "poPersistence.h"

class game_object;

class ghostBuilding : public poCPersistence {
  public:
    // A ghost of the building as it stands now.
    explicit ghostBuilding(game_object* building);
    ~ghostBuilding() override;
    void serialize(poCArchive& archive, bool loading) override;

    // A loaded ghost belongs to its building again.
    void bindTo(game_object* building);
};
