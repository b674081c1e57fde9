// commandObj: a world object that players own, build and order (units, buildings, flags).
// Declared here as far as the shell uses it; its code comes with the world objects.
#pragma once

#include "world/gameobject.h"
#include "world/objindex.h"

#include "oxlist.h"

#include <cstdint>

class cloak;
class combat;
class commandObjTimer;
class objstun;
class patrolPath;
class player;
class unitPatrolPath;

// What a command object is doing (its state words); 14, 15, 16, 38, 40 and 42 are unused. The
// three values with bit 15 set are the final family.
enum GS_STATE : uint16_t {
    GS_NO_STATE = 0,
    GS_WAIT_FOR_PATH = 1,
    GS_STAND = 2,
    GS_LOOK = 3,
    GS_WALK = 4,
    GS_FIRE = 5,
    GS_TURN = 6,
    GS_HOVER_ATTACK = 7,
    GS_MANOEUVRE = 8,
    GS_BUILD = 9,
    GS_ATTACK = 10,
    GS_WORK = 11,
    GS_FALL = 12,
    GS_DRIVE = 13,
    GS_UNDER_REPAIR = 17,
    GS_DESTROYED = 18,
    GS_DYING = 19,
    GS_SUBMERGE = 20,
    GS_SURFACE = 21,
    GS_RELOAD = 22,
    GS_SELL = 23,
    GS_MANUFACTURE = 24,
    GS_UNLOAD = 25,
    GS_MANUFACTURE_REPAIR = 26,
    GS_AIM = 27,
    GS_TAKEOFF = 28,
    GS_LAYMINE = 29,
    GS_PLACEBOMB = 30,
    GS_WADE = 31,
    GS_RUN = 32,
    GS_TIPTOE = 33,
    GS_CRAWL = 34,
    GS_HIT = 35,
    GS_PUNCH = 36,
    GS_KICK = 37,
    GS_AWAIT_ALL_CLEAR = 39,
    GS_UNDER_BRIDGE_REPAIR = 41,
    GS_UNDER_SHIPYARD_REPAIR = 43,
    GS_INFECT = 44,
    GS_DIE = 0x800E,
    GS_DIEXP1 = 0x800F,
    GS_LASER_DIE = 0x8010,
};

class commandObj : public game_object {
  public:
    using game_object::game_object;
    // A carried object leaves its carrier's cargo while its handle is still its own.
    ~commandObj() override {
        leavePatrolPath();
        leaveCarrier(handleRecord.handle);
    }

    // The object's handle record; the handle is read from it everywhere.
    obj_index_list handleRecord;
    // The fighting component; null stands for the shared one that has no weapon.
    ::combat* combat = nullptr;

    // The requested state (0 none) and the current one.
    uint16_t pendingState = 0;
    uint16_t state = 0;
    // The work timer.
    commandObjTimer* timer = nullptr;

    // ---- What the live-object list needs of command objects ----
    // Dies of the cause; the first time also onKilled and the killed flag.
    void kill(int32_t cause);
    // The companions' per-frame step: stun, explosive charges, shield, cloak, virus, radiation.
    void updateCompanions();
    // The object's cloaking field is switched on.
    bool isCloakActive() const;
    void setupTurret();
    void releaseTurret();
    // Empties the selection.
    static void deselectAll();
    // Clears the became-neutral flag of every object of the became-neutral list and empties it.
    static void emptyBecameNeutralList();

    // The carrier holding the object, 0 for none.
    int32_t carrierHandle = 0;
    // The cached maximum health: the type's armour x (1 + 0.15 x armourLevel); -1 marks an
    // indestructible object.
    float maxHealth = 0.0f;
    int32_t armourLevel = 0;
    // Shots left per weapon mount; -1 unlimited.
    int32_t ammo[6] = {};

    // The local player's selection: handles, entry 0 the lead object.
    static oxCList<uint32_t> selectionList;

    // --- States, the work timer's calls and the cloak (command object operations used by them;
    // the rest of the command object comes with its own code) ---

    // A class's state table entry: the handler that serves one state.
    struct stateHandler {
        int (commandObj::*handler)();
        uint16_t state;
    };
    // Requests a state; the leaf class takes it over at its next update. Callers pass their own
    // source file and line (kept for diagnostics, also for a refused request).
    void setState(uint16_t requested, const char* sourceFile, int line);
    // Runs the handler of the current state; count when the table has none, 0 for an empty one.
    int runStateHandler(const stateHandler* table, int count);
    // The take-over every leaf class's update starts with: when a pending state differs from the
    // current one, the class's entry actions for it run (given the new state), then it becomes
    // current and the request is cleared. Otherwise nothing changes (the pending word included).
    template <class EntryActions> void takeOverState(EntryActions&& entryActions) {
        if (pendingState == 0 || pendingState == state)
            return;
        entryActions(pendingState);
        state = pendingState;
        pendingState = 0;
    }
    // Buildings take over without entry actions.
    void takeOverState() {
        takeOverState([](uint16_t) {});
    }
    static const char* getStateName(uint16_t state);
    // A unit lets go of its route.
    void cancelPath();
    // The shared GS_DYING handler: requests GS_DESTROYED.
    int dyingToDestroyed();

    // The research buildings' current research cost (the research timer pays it).
    virtual int getResearchCost() { return 0; }
    // Buildings: a spy's virus is inside.
    virtual bool isInfected() { return false; }
    objstun* getStun() { return stunEffect; }
    // What dying does (units and buildings enter their dying states) and what is done once
    // when the object is killed.
    virtual void die(int) {}
    virtual void onKilled() {}
    // Takes amount off the health: true when that leaves none (the caller kills the object);
    // never for an indestructible object (maximum health -1).
    bool drainHealth(float amount);
    // The shooter's credit for a victim its shot destroyed: the victim's value and the owner's
    // points from the score table.
    void creditKill(game_object* victim);
    // The points a kill of the type scores (0 for a type the table does not list).
    static int32_t getKillPoints(int32_t type);
    // The completion steps of selling and upgrading, every frame from the frame service and
    // from the updates of buildings and the territory flag: true on the frame the job ends.
    bool finishSell();
    bool finishUpgrade(bool free);

    // The material value of what the object has destroyed.
    int32_t killValue = 0;
    int32_t stateLine = 0;
    const char* stateFile = "NONE";
    objstun* stunEffect = nullptr;
    // The object's cloaked state and the field it projects (units and buildings).
    ::cloak* cloakRecord = nullptr;

    // ---- The voice lines (their code comes with the sound effects) ----
    // Heroes speak from their own bank, other units by their type's voice class.
    void playSelectResponse();
    void sayAttacked();
    // At most once in 15 s for all objects: a Command Centre and a unit of a numbered group
    // through the advisor, others in their own voice.
    void sayUnderAttack();
    // At most once in 15 s for ordinary units; no code of the game asks for it.
    void sayIdle();
    // The game's result: one remark at a time of all objects.
    void sayVictoryRemark();
    void sayDefeatRemark();
    // ---- End of the voice lines ----

    // ---- Control groups (their code comes with the selection) ----
    // The numbered group 0..9 the object belongs to and, when asked, its index there; -1 when
    // it belongs to none of them.
    int32_t findInGroup(int32_t* index = nullptr);
    // ---- End of control groups ----

    // --- Order messages and patrol paths (what the players' order module and patrol paths use
    // of a command object) ---
    // A unit the object keeps track of (0 none); a player's order clears it.
    int32_t trackedHandle = 0;
    // The object's place on a patrol path; null while it follows none.
    unitPatrolPath* patrolLink = nullptr;
    // Leaves the current path, then (with a path) follows it from the waypoint index.
    void joinPatrolPath(patrolPath* path, int32_t startIndex);
    // Leaves the path: off the path's unit list, the link deleted.
    void leavePatrolPath();
    // The research a building runs (0 none), and its cancellation.
    virtual int32_t getResearchType() { return 0; }
    virtual void cancelResearch() {}
};

// A resigning player's objects: its territory flags go to the neutral player, its units,
// buildings and time bombs are killed.
void killPlayerObjects(player* resigning);
