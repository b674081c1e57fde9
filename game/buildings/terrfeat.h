// Terrain scenery (CTerrFeat) and terrain specials (CTerrSpecial) that level scripts place.
// Declared here as far as the shell uses them; their code comes with the buildings.
#pragma once

#include <cstdint>

class objpos;
class oxCNode;

class CTerrFeat {
  public:
    CTerrFeat(const objpos& position, bool active, int32_t flags, const char* name);
    virtual ~CTerrFeat();
    oxCNode* getNode() const;
    // A solid feature blocks its map cell and has health 25.
    void setSolid(bool solid);
    // ---- Used by the shots ----
    // Sets fire to the flammable features within the radius of the centre that are not yet
    // burning.
    static void igniteInRadius(const objpos& centre, float radius);
};

class CTerrSpecial {
  public:
    // The kind of a special's name; -1 when the name is unknown.
    static int32_t findFeatureType(const char* name);
    CTerrSpecial(int32_t kind, const objpos& position);
    virtual ~CTerrSpecial();
    oxCNode* getNode() const;
};
