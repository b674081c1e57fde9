// The two bolt-on managers that decide when a computer player upgrades its command centre (which
// raises its tech level). Both only ask the resource manager to want the upgrade.
// aiUpgradeManager (type 18, the mission action "AUGM") upgrades on a schedule after each tech
// level is reached, or in answer to the other players' tech levels; aiUpgradeToLevelManager
// (type 19, "UGCC") keeps asking until a target tech level is reached.
#pragma once

#include "ai/aimanagers.h"
#include "shell/timers.h"

#include <cstdint>

class aiUpgradeManager : public aiBoltOnManager {
  public:
    static constexpr int32_t kLevels = 6;
    // Delay codes: wait for another player at an equal or higher level to upgrade its command
    // centre; wait for another player to be ahead. Any other negative delay starts only when
    // another player is ahead.
    static constexpr int32_t kRespondToUpgrade = -1;
    static constexpr int32_t kRespondToLead = -2;

    // For the archive's factory only.
    aiUpgradeManager();
    explicit aiUpgradeManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Upgrade Manager"; }
    void restartTimer() override;
    // 0: the period in seconds; 1..6: the delay (seconds, or a code) after tech levels 1..6.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    tiCCountdownTimer countdown;
    int32_t levelDelay[kLevels] = {10000, 60000, 120000, 180000, 240000, 300000};
    uint32_t lastLevel = 0;
    // The delay or code of the current tech level.
    int32_t currentDelay = 0;
    int32_t periodMs = 1000;

  private:
    // Another player's command centre asks for an answer; true when the run ends.
    void answerOthers(player* p, uint32_t level);
};

class aiUpgradeToLevelManager : public aiBoltOnManager {
  public:
    // For the archive's factory only.
    aiUpgradeToLevelManager();
    explicit aiUpgradeToLevelManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Upgrade To Level Manager"; }
    void restartTimer() override;
    // 0: the period in seconds; 1: the target tech level.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    uint32_t targetLevel = 0;
    int32_t periodMs = 1000;
};
