// fogOfWar: the one fog-of-war object of a game: the game-wide fog switch that the command
// objects read, the fog grid size of the objects' fog cells, and the debug overlay that paints
// the level attribute map onto the terrain once per frame.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class oxCTexture;

class fogOfWar : public poCPersistence {
  public:
    static constexpr int32_t kGridSize = 256;

    // The argument is ignored (the game passes 512).
    explicit fogOfWar(int size);
    ~fogOfWar() override;
    fogOfWar(const fogOfWar&) = delete;
    fogOfWar& operator=(const fogOfWar&) = delete;
    // Never part of an archive.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Switches the fog and hides the terrain's fog layer.
    void toggle();
    // While attributeOverlaySwitch is set: paints every cell of the level attribute map into
    // the terrain's overlay layer (its texture made on first use).
    void drawAttributeOverlay();

    bool enabled = true;
    int32_t gridSize = kGridSize;
    // Registered with the scene, which owns it; null until the overlay is first drawn.
    oxCTexture* overlayTexture = nullptr;
};

// The game's fog-of-war object; null while there is none.
extern fogOfWar* theFogOfWar;
