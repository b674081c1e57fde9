// combat: the fighting component of an armed command object, a persistent object its owner
// points to. Declared here as far as the order queue, the world's queries and the shell use it;
// its code comes with combat.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class sob;

class combat : public poCPersistence {
  public:
    ~combat() override;
    void serialize(poCArchive& archive, bool loading) override;
    // Adds aggression bits (the order queue adds 1 when an attack order is replaced).
    void addAggression(int32_t bits);
    // The projectile type the component fires, 0 for none.
    virtual int32_t getWeaponType() = 0;
    // The object of the current target, null when there is none or it is gone.
    sob* getTarget();
    // The default aggression from the owner's catalogue record again.
    void initAggressionFromInfo();
    // Clears the combat code's one-frame flags (end of the live-object pass).
    static void clearFrameFlags();
};

// ---- Used by the command objects ----
// The one shared component of objects without weapons: its operations do nothing.
combat* getDummyCombat();
