// The object-type attack manager (bolt-on type 15, the mission action "AOAM"): a computer player
// clears its own territories of one type of object of one other player. Each run it looks through
// every territory the player owns for such objects and asks the request manager to attack each
// one that no attack battalion of the player is after yet.
#pragma once

#include "ai/aimanagers.h"

#include <cstdint>

class game_object;
class player;

class aiObjTypeAttackManager : public aiBoltOnManager {
  public:
    // The player slots a target may name.
    static constexpr int32_t kLastSlot = 8;

    // For the archive's factory only.
    aiObjTypeAttackManager();
    explicit aiObjTypeAttackManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Object Type Attack Manager"; }
    void restartTimer() override;
    // 0: the period in seconds; 1: the object type; 2: the target player's slot; 3: 1 when the
    // requests carry the data value -1.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    int32_t periodMs = 10000;
    int32_t targetPlayer = 0;
    int32_t objectType = 0;
    int32_t requestData = 1;

  private:
    // Whether the object found is one to attack: the target's, of a unit, building or time bomb
    // type, not killed, and not dying (dying buildings count unless they are removed at zero
    // energy).
    static bool isTarget(const game_object* object, const player* target);
};
