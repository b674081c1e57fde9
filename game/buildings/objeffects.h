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
#include "oxrandom.h"
#include "poPersistence.h"
#include "shell/timers.h"

#include <cstdint>

// The radiation companion of an irradiated unit: for 30 s the unit and every enemy unit within
// 10 of it lose 0.1 health a frame. The unit owns it and saves it.
class radiation : public poCPersistence {
  public:
    static constexpr int64_t kDuration = 30000;
    static constexpr float kRadius = 10.0f;
    static constexpr float kDamage = 0.1f;

    // For loading only.
    radiation();
    explicit radiation(int32_t unitHandle);
    ~radiation() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    int32_t unitHandle = 0;
    tiCCountdownTimer duration;
    int32_t spare = 0;
};

// A persistent holder of one deterministic generator, filed as "rand" (the lock-step guard keeps
// that name from game code); nothing in the game makes one.
class randomHolder : public poCPersistence {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    oxCRandom generator;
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
// One frame of a radiation companion (ends it when its time is up: the unit's pointer is
// cleared).
void updateRadiation(radiation* r);
