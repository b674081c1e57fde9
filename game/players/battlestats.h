// cBattleStats: a player's battle counters of the current frame, and the battle intensity of
// the local player that they drive (the music's intensity and the ambient battle mode follow
// it).
#pragma once

#include "poPersistence.h"

#include <cstdint>

class game_object;

class cBattleStats : public poCPersistence {
  public:
    static constexpr int32_t kMaxIntensity = 256;

    // Zeroes the counters and the class-wide counter.
    cBattleStats();
    // The battle intensity starts again from 0.
    ~cBattleStats() override;
    cBattleStats(const cBattleStats&) = delete;
    cBattleStats& operator=(const cBattleStats&) = delete;

    // An object took a new target: counted once per target and game frame, for the attacker's
    // owner as made and for the target's owner as suffered (by a building or the flag, or by a
    // unit).
    static void countAttack(game_object* attacker, game_object* target);
    // Once per running frame: the local player's counters move the intensity; the music follows
    // its level; every player's counters are cleared.
    static void updateIntensity();
    static int32_t getIntensity();
    // The music level last sent (2, 3 or 4; -1 before the first).
    static int32_t getMusicLevel();
    // Intensity 0, no level sent yet (the state before the first game).
    static void resetIntensity();

    void clear();
    // The class-wide counter (once per archive, under "cBattleStats"), then attacks made and
    // unit attacks suffered.
    void serialize(poCArchive& archive, bool loading) override;

    int32_t attacksMade = 0;
    int32_t unitAttacksSuffered = 0;
    int32_t buildingAttacksSuffered = 0;
    // Cleared with the per-player counters every frame.
    static int32_t classCounter;
};
