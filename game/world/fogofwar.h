// fogOfWar: the one fog-of-war object of a game: the game-wide fog switch and the attribute
// overlay the render front end draws once per frame. Declared here as far as the shell uses it;
// its code comes with the world objects.
#pragma once

#include "poPersistence.h"

class fogOfWar : public poCPersistence {
  public:
    // The argument is ignored (the game passes 512).
    explicit fogOfWar(int size);
    ~fogOfWar() override;
    void serialize(poCArchive& archive, bool loading) override;
    // Draws the level attribute map into the terrain's overlay layer while the overlay switch is
    // on.
    void drawAttributeOverlay();
};

// The game's fog-of-war object; null while there is none.
extern fogOfWar* theFogOfWar;
