// The effects the world objects start and end on themselves: attached effect lists, death
// effects, the charge detonation's effect object and explosion, the spy's virus and radiation.
// Declared here as far as the command objects use them; their code comes with the buildings and
// effects.
#pragma once

#include "buildings/effectmodels.h"

class commandObj;
class genericEffect;
class objpos;
class oxCNode;
struct effectListEntry;

// ---- What the mobile units use (declared ahead of the effects' code) ----
#include "poPersistence.h"

#include <cstdint>

// The radiation companion of an irradiated unit.
class radiation : public poCPersistence {
  public:
    // For loading only.
    radiation();
    explicit radiation(int32_t unitHandle);
    ~radiation() override;
    void serialize(poCArchive& archive, bool loading) override;
    int32_t unitHandle = 0;
};
// Attaches the object type's effects of the kind.
void attachObjectEffects(commandObj* object, int kind);
// ---- End of what the mobile units use ----

// Starts the effects of the type's effect list entry on the object under the kind (1 working,
// 2 destroyed, 3 damage smoke); raises its effect count. An object that already carries effects
// of the kind keeps them and gets no second set.
void attachObjectEffects(commandObj* object, const effectListEntry* entry, int kind);
// Ends the effects of the kind attached to the object (0 all); lowers its effect count.
void detachObjectEffects(commandObj* object, int kind);
// An effect object of the type at the position (no owner, filed and listed); null for the types
// 85, 86 and 88.
genericEffect* createEffectObject(int type, const objpos& position, float scale);
// One frame of an infected object's virus and of a radiation companion.
void updateSpyVirus(commandObj* object);
void updateRadiation(radiation* r);
