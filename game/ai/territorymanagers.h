// The territory attack manager (bolt-on type 10, "ATAM") and the territory start-up manager
// (type 11, "ATPM"): a computer player spreads over the map by asking its resource manager for
// flag captures. The attack manager asks for a number of captures every run, next to the
// player's land first; the start-up manager grabs land quickly until the player holds a share of
// all territories, and then only now and then. Both choose with chains of territory filters.
#pragma once

#include "ai/aimanagers.h"
#include "shell/timers.h"

#include <cstdint>

class player;
class territory;

class aiTerritoryAttackManager : public aiBoltOnManager {
  public:
    // For the archive's factory only.
    aiTerritoryAttackManager();
    explicit aiTerritoryAttackManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Territory Attack Manager"; }
    void restartTimer() override;
    // 0: the period in seconds (the running timer keeps its period); 1: captures per run; 2:
    // enemy territories only.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    int32_t count = 1;
    int32_t periodMs = 1000;
    bool enemyOnly = false;
};

class aiTerritoryStartupManager : public aiBoltOnManager {
  public:
    // The pause between late passes until a mission sets one.
    static constexpr int32_t kDefaultLateGapMs = 60000;

    // For the archive's factory only.
    aiTerritoryStartupManager();
    explicit aiTerritoryStartupManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Territory Startup Manager"; }
    void restartTimer() override;
    // 0: the share of all territories (percent); 1: captures per late pass; 2: the seconds
    // between late passes; 3: the period in seconds (the running timer keeps its period).
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    int32_t threshold = 50;
    int32_t lateCount = 0;
    int32_t lateGap = kDefaultLateGapMs;
    tiCCountdownTimer lateTimer;
    bool lateArmed = false;
    int32_t periodMs = 1000;

  private:
    // One capture pass: the first of three chains that finds a territory has its flag
    // requested.
    void capturePass(player* p);
    // Whether the share (percent) is still below the threshold: for an odd number of
    // territories the threshold itself counts as below.
    bool belowThreshold(int32_t share, int32_t total) const;
};
