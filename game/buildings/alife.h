// qALife: the wildlife. Declared here as far as the shell uses it; its code comes with the
// buildings and effects.
#pragma once

class objpos;

class qALife {
  public:
    // An "alife" position creates the creatures its name says.
    static void createByName(const char* name, const objpos& position);
};

// ---- Used by the hunting robots ----
constexpr int kAnyCreature = -1;
// The place of the wildlife creature of the kind (kAnyCreature: any) nearest to the position,
// live ones only when asked; null when there is none.
const objpos* findNearestCreature(const objpos& position, int kind, bool liveOnly);
// ---- End of the hunting robots ----

// ---- Used by the blasts ----
// Creatures near the position flee; value is the blast's reach, r x r.
void scareCreaturesAt(const objpos& position, float value);
// ---- End of the blasts ----
