// minimap: the in-game minimap panel's model. Declared here as far as the shell uses it; its
// code comes with the in-game interface.
#pragma once

#include "oxvector.h"

#include <cstdint>

class game_object;
class objpos;

class minimap {
  public:
    minimap();
    ~minimap();
    // The frame: the pointer first, then the update.
    void handlePointer();
    void update();
    // The eight corners of the 3-D view's frustum, for the view cone.
    void setViewCorners(const oxCVector3d corners[8]);
    // Draws the view cone in the 2-D overlay pass.
    void drawViewCone();
    // Computes the map's scale from the level's play area.
    void setupScale();
    // The live-object pass tells of every object it updated (deleting: the object goes).
    void updateObject(game_object* object, int deleting);

    // ---- Used by the territories ----
    // A territory of the table (its index) in its owner's colour word, each update.
    void showTerritory(int32_t index, uint32_t colourWord);

    // ---- What the pointer uses (declared ahead of the minimap's code) ----
    // A point given relative to the top-left corner of the panel's terrain image becomes world x
    // and z (y 0).
    void minimapToWorld(objpos& point);
    // The overlay's origin on the 640x480 base: the panel's position, else the last one kept.
    float getScreenX() const;
    float getScreenY() const;
    float getScreenZ() const;
    // The local player had a working radar at the last update.
    static bool hasRadar;
    // ---- End of the pointer ----
};

// The running game's minimap; null while there is none.
extern minimap* theMinimap;
// The pointer lies on the minimap panel's terrain image (kept by the minimap's pointer tracking
// each frame; the pointer reads last frame's).
extern bool pointerOverMinimap;
