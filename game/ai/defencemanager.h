// The territory defence managers: the spawner (bolt-on type 8, "ADSM") starts one defence manager
// (type 7, "ATDM") for every territory the computer player owns that has none. A defence manager
// keeps a DEFEND battalion sized by the territory's area, the recon manager's threat and the
// player's settings and wealth, orders guns for the territory and reacts to what is seen there:
// intruders, enemy buildings, empty bunkers; a lost territory's bunkers are
// emptied (and sold when the player is broke).
#pragma once

#include "ai/aimanagers.h"

#include <cstdint>

class battalion;
class commandObj;
class player;
class terrFlag;
class territory;

class aiTerritoryDefenceManagerSpawner : public aiBoltOnManager {
  public:
    // In a timed game no manager is started once less than this remains.
    static constexpr int32_t kLastStartMs = 600000;

    // For the archive's factory only.
    aiTerritoryDefenceManagerSpawner();
    explicit aiTerritoryDefenceManagerSpawner(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Territory Defence Manager Spawner"; }
    void restartTimer() override;
    // 0: the period in seconds; 1: the period (seconds) of the managers it starts; 2: the
    // territory mark limit; 3: whether marks below the limit pass too.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    int32_t childPeriod = 1000;
    int32_t periodMs = 1000;
    int32_t priorityLimit = 3;
    bool priorityFlag = true;
};

class aiTerritoryDefenceManager : public aiBoltOnManager {
  public:
    // Defenders free for longer than this walk about the flag's territories.
    static constexpr int64_t kPatrolIdleMs = 10000;
    // The first minute after the game's start only the tactics run.
    static constexpr int32_t kOpeningMs = 60000;
    // In a timed game no gun is asked for once less than this remains.
    static constexpr int32_t kLastGunMs = 420000;

    // For the archive's factory only.
    aiTerritoryDefenceManager();
    explicit aiTerritoryDefenceManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Territory Defence Manager"; }
    void restartTimer() override;
    territory* getTerritory() override { return where; }
    void setTerritory(territory* t) override { where = t; }
    // 0: the period in seconds; 1: the territory of that entry of the level's table (none
    // outside it).
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    // The strength the battalion should have for the flag, before its rounding to units: the
    // area, the mean threat, the player's stances, difficulty, credit rating, unit limit and
    // territories, and the time left in a timed game.
    static float defenceNeed(player* p, int32_t area, float meanPriority);
    // The game time left (ms): the time limit in a timed game set up slot by slot, else
    // 6 000 000.
    static int64_t remainingTime();

    territory* where = nullptr;
    int32_t periodMs = 1000;
    // Its DEFEND battalion (found again at every run).
    ::battalion* defenders = nullptr;

  private:
    void size(player* p, terrFlag* flag);
    void orderGuns(player* p, terrFlag* flag);
    void tactics(player* p, terrFlag* flag);
    void abandon(player* p);
    bool engage(player* p, commandObj* intruder);
    bool attackBuilding(player* p, commandObj* target);
    bool fillBunker(player* p, commandObj* bunker);
    bool raiseShields(player* p);
    bool patrol(terrFlag* flag);
};
