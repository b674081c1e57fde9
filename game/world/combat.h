// combat: the fighting component of an armed command object, a persistent object its owner
// points to. Declared here as far as the order queue, the world's queries and the shell use it;
// its code comes with combat.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;
class objpos;
class sob;

// ---- What the mobile units use (declared ahead of combat's code) ----
// The fighting component's behaviour bits (current and default words).
enum : uint16_t {
    AGGRESSION_STAND_GROUND = 0x0001,
    AGGRESSION_AUTO_TARGET = 0x0002,
    AGGRESSION_TARGET_LOST = 0x0010,
    AGGRESSION_CHASING = 0x0020,
    AGGRESSION_GUARD = 0x0040,
    AGGRESSION_NO_PURSUIT = 0x0080,
    AGGRESSION_ATTACK_MOVE = 0x0100,
};
// ---- End of what the mobile units use ----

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

    // ---- Used by the vehicles (target choice) ----
    // The target of the attack state / of firing on the move, its position in out; null none.
    commandObj* chooseTarget(objpos& out);
    commandObj* chooseTargetToAttack(objpos& out);
    // The ordered target while it lives, its position in out; null none.
    commandObj* getLiveOrderedTarget(objpos& out);
    // Engages the ordered or current target (fireState: the state to fire in, 0 none).
    commandObj* updateNmeAttack(objpos& out, uint16_t fireState);
    // Whether the owner can fire at its guard point from where it stands.
    bool canEngage(objpos& out, uint16_t fireState);
    void clearAllTargets();
    uint16_t getAggression();
    // ---- End of the vehicles' block ----

    // ---- What the mobile units use (declared ahead of combat's code) ----
    void stopAttack();
    // The weapon (value first) on the mount.
    void setWeaponMount(int weapon, int mount);
    void removeAggression(uint16_t bits);
    void toggleAggression(uint16_t bits);
    void addDefaultAggression(uint16_t bits);
    void removeDefaultAggression(uint16_t bits);
    void toggleDefaultAggression(uint16_t bits);
    // The current bits from the default ones.
    void resetAggression();
    // Set for a frame: every selected unit toggles AGGRESSION_AUTO_TARGET in both words.
    static bool toggleAutoTarget;
    // ---- End of what the mobile units use ----
};

// ---- Used by the command objects ----
// The one shared component of objects without weapons: its operations do nothing.
combat* getDummyCombat();
