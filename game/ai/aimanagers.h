// The computer players' AI as the rest of the game uses it, and its manager framework: a
// computer player thinks through its resource manager, request manager, action engine and a
// list of bolt-on managers, each one behaviour of the player (build, capture, attack, defend,
// scout, transport, upgrade) identified by a type id and a key and run on its own periodic
// timer. The AI runs on every machine in step and draws only from the game's generator.
#pragma once

#include "ai/actionengine.h"
#include "ai/effectiveness.h"
#include "ai/requestmanager.h"
#include "ai/resourcemanager.h"
#include "shell/timers.h"

#include "poPersistence.h"

#include <cstdint>
#include <string>
#include <vector>

class aiBoltOnManagerManager;
class aiReconManager;
class aiSkirmishManager;
class player;
class territory;

class aiBoltOnManager : public poCPersistence {
  public:
    // The type ids addBoltOn knows.
    enum : int32_t {
        kBuilding = 4,
        kTerritoryDefence = 7,
        kTerritoryDefenceSpawner = 8,
        kTerritoryAttack = 10,
        kTerritoryStartup = 11,
        kObjTypeAttack = 15,
        kTerritoryRaid = 17,
        kUpgrade = 18,
        kUpgradeToLevel = 19,
        kRecon = 21,
        kTransport = 22,
        kSkirmish = 23,
    };
    static bool isKnownType(int32_t type);

    // For the archive's factories only: no owner, the rest comes from the archive.
    aiBoltOnManager();
    aiBoltOnManager(aiBoltOnManagerManager* owner, int32_t typeId);
    ~aiBoltOnManager() override = default;
    aiBoltOnManager(const aiBoltOnManager&) = delete;
    aiBoltOnManager& operator=(const aiBoltOnManager&) = delete;
    // The base part; every manager writes it before its own fields.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    virtual const char* getName() const = 0;
    // The class's default period on the timer, started from now.
    virtual void restartTimer() = 0;
    // One parameter of a mission action; the base ignores it.
    virtual void setParameter(int32_t index, int32_t value);
    // The territory the manager is bound to (the territory defence manager's).
    virtual territory* getTerritory() { return nullptr; }
    virtual void setTerritory(territory*) {}
    // One run of the manager.
    virtual void process(player* p) = 0;

    // For good: the manager stays in the list, is saved, and never runs again.
    void suspend();

    // Milliseconds of a period in seconds: 1000 when not above 0, at most what an int32 holds.
    static int32_t periodFromSeconds(int32_t seconds);
    // value x 1000 within int32, for values that keep their sign.
    static int32_t secondsToMs(int32_t seconds);

    aiBoltOnManager* next = nullptr;
    aiBoltOnManagerManager* owner = nullptr;
    int32_t typeId = 0;
    // Tells managers of one type apart (0 unless a script chose one).
    int32_t key = 0;
    tiCPeriodicTimer timer;
    bool suspended = false;
    // Seconds from the call that started the manager (0: the class default).
    int32_t period = 0;
    // Runs since this process made or read the manager; not saved (the program's print of the
    // computer players' managers shows it).
    int32_t runs = 0;

  protected:
    // The timer set to the period and started from now.
    void startTimer(int32_t ms);
};

class aiBoltOnManagerManager : public poCPersistence {
  public:
    using maker = aiBoltOnManager* (*)(aiBoltOnManagerManager* owner);
    // A manager class makes itself known under its type id (one of the twelve), once.
    class registration {
      public:
        registration(int32_t type, maker make);
    };

    // The class a type id makes (null: none yet).
    static maker makerOf(int32_t type);
    // The class the type id makes from now on (null: none), for a test that stands a class of its
    // own in for the game's; answers the one it replaces so that the test can put it back. Ids
    // addBoltOn does not know change nothing.
    static maker replaceMaker(int32_t type, maker make);

    aiBoltOnManagerManager();
    // Deletes every manager (none while an archive's factory makes or deletes it).
    ~aiBoltOnManagerManager() override;
    aiBoltOnManagerManager(const aiBoltOnManagerManager&) = delete;
    aiBoltOnManagerManager& operator=(const aiBoltOnManagerManager&) = delete;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // A new manager of the type at the end of the list, its timer started: on the period when
    // it is not 0, else on the class default. Null for a type no class is known for.
    aiBoltOnManager* addBoltOn(int32_t type, int32_t periodSeconds, int32_t key);
    aiBoltOnManager* find(int32_t type, int32_t key) const;
    aiBoltOnManager* findByTerritory(int32_t type, territory* where) const;
    // Runs, in list order, each manager that is not suspended and whose period came round.
    void process(player* p);
    // The first manager of the type goes; false when there is none.
    bool removeBoltOn(int32_t type);
    // Every territory attack, start-up, raid, defence and defence spawner manager goes.
    void removeTerritoryManagers();
    // Every manager of the type and key goes.
    void removeScript(int32_t type, int32_t key);
    // The first manager of the type and key goes; false when there is none.
    bool removeByTypeAndKey(int32_t type, int32_t key);
    // A parameter for the manager find (type, 0); nothing without one.
    void setParameter(int32_t type, int32_t index, int32_t value);
    aiBoltOnManager* first() const { return head; }
    int32_t count() const;
    // The managers in list order as "type/runs", a suspended one with "s" after its runs, each
    // followed by a space: "23/4 17/1 4/2s ".
    std::string describe() const;

    // ---- What the mobile units use ----
    // The recon manager (bolt-on type 21); null when the player has none.
    aiReconManager* getReconManager();
    // ---- End of what the mobile units use ----
    // ---- Used by the battalion orders ----
    // The skirmish manager (bolt-on type 23); null when the player has none.
    aiSkirmishManager* getSkirmishManager();
    // ---- End of the battalion orders' block ----

  private:
    void append(aiBoltOnManager* m);
    // Unlinks the manager; during the walk of process it is deleted after the walk.
    void remove(aiBoltOnManager* m);
    void deleteAll();

    aiBoltOnManager* head = nullptr;
    // The walk of process: the manager running, whether it was removed, and where the walk goes
    // on then.
    aiBoltOnManager* walkCurrent = nullptr;
    bool walkCurrentRemoved = false;
    aiBoltOnManager* walkResume = nullptr;
    std::vector<aiBoltOnManager*> removedDuringWalk;
};

// The computer players' frame counter, raised once per running AI pass, and its companion (the
// shell's count of frames run since).
extern int32_t aiFrameCounter;
extern int32_t aiFrameCompanion;
