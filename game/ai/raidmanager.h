// The territory raid manager (bolt-on type 17, "ATRM"): a computer player takes the territories
// around its base one flag capture a run, nearest land first, guided by its recon manager's
// territory priorities, and a poor player keeps few capture battalions gathering at once.
#pragma once

#include "ai/aimanagers.h"

#include <cstdint>

class player;

class aiTerritoryRaidManager : public aiBoltOnManager {
  public:
    // The time after the game's start during which guarded flags next to the base are left alone
    // outside the campaign.
    static constexpr int32_t kGuardedGraceMs = 300000;
    // Capture battalions wanting this many units together stop further requests.
    static constexpr int32_t kMaxWantedUnits = 12;

    // For the archive's factory only.
    aiTerritoryRaidManager();
    explicit aiTerritoryRaidManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Territory Raid Manager"; }
    void restartTimer() override;
    // 0: the period in seconds (the running timer keeps its period); 1: mode 0..3; 2: option;
    // 3: setting.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    // Kept for the missions that set them; the run does not read them.
    int32_t mode = 0;
    bool option = true;
    int32_t setting = 1;
    int32_t periodMs = 1000;
    // Game time of the last capture request.
    int32_t lastRaidTime = 0;
};
