// The effects the world objects start and end on themselves: attached effect lists, death
// effects, the charge detonation's effect object and explosion, the spy's virus and radiation.
// Declared here as far as the command objects use them; their code comes with the buildings and
// effects.
#pragma once

class commandObj;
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
// Death response and scorch mark (none on a bridge) of a destroyed command object.
void playDeathEffects(commandObj* object);
// An effect object of the type at the position.
void createEffectObject(int type, const objpos& position, float scale);
// A new node of the effect model with the key at the origin; null when there is none.
oxCNode* createEffectModel(int key);
// The explosion node goes off, shows and joins the running explosions.
void startExplosion(oxCNode* node);
// ---- Used by the shots' impacts ----
// The effect node starts and joins the running effects, which free it when it is done.
void startEffect(oxCNode* node);
// ---- End of the shots' impacts ----
// One frame of a radiation companion.
void updateRadiation(radiation* r);
