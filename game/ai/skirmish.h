// aiSkirmishManager (bolt-on type 23): the whole-game brain of a computer player in a game set up
// slot by slot. It runs three phases in a loop (0: the supporting managers run; 1: build up the
// base and the army; 2: attack the enemy's command centre) and, in phases 1 and 2, works through
// one of two alternating chains of economic and tactical decisions and keeps an air-support
// battalion ready for the attack alerts that buildings and units report to it. It orders few units
// itself: it hands the work to the other AI parts.
#pragma once

#include "ai/aimanagers.h"
#include "world/objpos.h"

#include <cstdint>
#include <vector>

class battalion;
class commandObj;
class player;

class aiSkirmishManager : public aiBoltOnManager {
  public:
    static constexpr int32_t kPeriodMs = 4369;

    // For the archive's factory only.
    aiSkirmishManager();
    explicit aiSkirmishManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Skirmish Manager"; }
    void restartTimer() override;
    // 0: whether the manager starts and removes the territory managers.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    // ---- Used by the battalion orders ----
    // An attack alert at the position: 1 on the command centre, 2 on another building, 3 from a
    // unit on an AI action, 4 and 5 from the territory defence. A stored alert loses one level of
    // urgency every 30 s; a more urgent one replaces it.
    void reportAttack(const objpos& where, int32_t alert);
    // ---- End of the battalion orders' block ----

    // Seconds the territory managers wait (0 while the manager leaves territories alone).
    float getTakeDelay(const player* p) const;
    float getSpawnDelay(const player* p) const;
    float getDefenceDelay(const player* p) const;

    // ---- the phases ----
    void ensureManagers(player* p);
    void phaseBuildUp(player* p);
    void phaseAttack(player* p);
    // A wave of pooled units that can shoot at the target and reach it; none from 3 or fewer.
    void launchAttackWave(player* p, commandObj* target);
    void manageAirSupport(player* p);

    // ---- the decision chains; each answers whether it acted ----
    void runDecisionChain(player* p);
    bool csrAdjustProduction(player* p);
    bool csrSellSurplus(player* p);
    bool csrBuildFactories(player* p);
    bool csrResearch(player* p);
    bool csrRepairBridge(player* p);
    bool csrSpreadQueues(player* p);
    bool csrInfantrySortie(player* p);
    bool csrBuildNavy(player* p);
    bool csrAttackNearby(player* p);
    bool csrEvacuateBunkers(player* p);

    // The air-support battalion while the player still holds it (null otherwise).
    battalion* liveAirSupport(player* p);

    bool manageTerritories = true;
    bool attackStarted = false;
    // ---- Used by the recon manager ----
    // The phase that runs (in phase 2 the recon battalion is given up).
    int32_t phase = 0;
    int32_t nextPhase = 0;
    uint32_t phaseStartTime = 0;
    uint32_t lastWaveTime = 0;
    uint32_t lastSortieTime = 0;
    int32_t waveCount = 0;
    uint32_t robotFactorySoldTime = 0;
    uint32_t weaponsFactorySoldTime = 0;
    uint32_t robotFactoryRequestTime = 0;
    uint32_t weaponsFactoryRequestTime = 0;
    int32_t alternate = 0;
    battalion* airSupport = nullptr;
    objpos alertPosition;
    int32_t alertLevel = 5;
    bool alertHandled = true;
    uint32_t alertTime = 0;

  private:
    // The time of the factory sale step and its request time for the factory type.
    bool sellFactory(player* p, int32_t type, uint32_t& requestTime, uint32_t& soldTime,
                     int32_t poorLimit, int32_t averageLimit, bool heroStops);
    bool requestFactory(player* p, int32_t type, uint32_t soldTime, uint32_t& requestTime,
                        int32_t count, int32_t firstUnit, int32_t lastUnit);
};

// The player's skirmish manager (find(23, 0)); null without one.
aiSkirmishManager* findSkirmishManager(const player* p);

// The period in ms that the player's skirmish manager suggests to a territory manager of the type:
// its take delay to the start-up and raid managers, its spawn delay to the defence spawner and its
// defence delay to a defence manager, x 1000 and cut to whole ms; the spawner and the defence
// manager add a random part of a second from the game's generator in a game set up slot by slot,
// so that they do not all run on one frame. 0 (keep the manager's own period) without a skirmish
// manager, for a delay of 0 and for any other type.
int32_t suggestedPeriodMs(const player* p, int32_t type);
