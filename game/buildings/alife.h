// qALife: the wildlife. Declared here as far as the shell uses it; its code comes with the
// buildings and effects.
#pragma once

class objpos;

class qALife {
  public:
    // An "alife" position creates the creatures its name says.
    static void createByName(const char* name, const objpos& position);
};

// ---- Used by the blasts ----
// Creatures near the position flee; value is the blast's reach, r x r.
void scareCreaturesAt(const objpos& position, float value);
// ---- End of the blasts ----
