// commandObj: a world object that players own, build and order (units 1..31, buildings 32..70,
// the territory flag 138): its handle, state word, work timer, combat component, selection
// record, companions (cloak, shield, stun, explosive charges, patrol link), ammunition, veteran
// level and research levels, the class-wide selection lists and control groups saved with it,
// and the operations units and buildings override.
#pragma once

#include "ingame/onscreeninfo.h"
#include "shell/timers.h"
#include "world/gameobject.h"
#include "world/jxselect.h"
#include "world/objindex.h"
#include "world/objpos.h"

#include "oxlist.h"

#include <cstdint>
#include <functional>

class battalionObject;
class cloak;
class combat;
class commandObjTimer;
class objstun;
class oxCNode;
class patrolPath;
class player;
class powerup;
class radiation;
class shield;
struct effectListEntry;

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
    // The wasp's own: it recharges its gun (not in the state names).
    GS_RECHARGE = 42,
    GS_UNDER_SHIPYARD_REPAIR = 43,
    GS_INFECT = 44,
    GS_DIE = 0x800E,
    GS_DIEXP1 = 0x800F,
    GS_LASER_DIE = 0x8010,
};

class commandObj : public game_object {
  public:
    static constexpr int kControlGroups = 12;
    static constexpr int kWeaponMounts = 6;
    static constexpr int32_t kNoResearch = 169;

    // An object of the type for the owner (the neutral player when null): handle, timer, levels,
    // ammunition and maximum health; filed as a command object. The leaf class then makes its
    // combat component, requests GS_STAND and puts the object into the live-object list.
    commandObj(player* owner, int type);
    // For the archive only: serialize fills the values.
    commandObj();
    // Ends the object's hold on the world (marker cell, store, counts, zones, companions); an
    // instance the archive made only to learn the class name touches nothing.
    ~commandObj() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    commandObj* asCommandObj() final { return this; }

    // ---- overrides of game_object's operations ----
    void extraHook2() override {}
    void extraHook3() override {}
    bool isSelected() override { return (selection.flags & jxselect::kSelected) != 0; }
    // A repair order entering or leaving the queue.
    void orderRemoved(orderPacket* order) override;
    void orderAdded(orderPacket* order) override;
    void deselect() override;
    // The cached maxHealth.
    float getMaxHealth() override;
    bool isCommandable() override { return true; }
    // drawnObj's, made in one step: radius queries reach it through the table, and the target
    // search and the world checksum call it direct (drawnobj.cpp, beside drawnObj's).
    objpos& updatePosition() final;
    // Who sees the object this frame, its fade for the local player, and what it spots.
    void preUpdate() override;

    // ---- command objects' own operations, in slot order ----
    // GS_WORK or GS_UNDER_REPAIR.
    virtual bool isOperational();
    // What dying does (units and buildings enter their dying states).
    virtual void die(int) {}
    virtual void extraHook7() {}
    virtual void onDeselect() {}
    // Every frame for the unit showing the pointer: the building preview of a unit that builds;
    // false when it shows none (allowed: whether the site under the pointer may be built on).
    virtual bool updatePlacementPreview(bool& allowed) {
        (void)allowed;
        return false;
    }
    // Done once when the object is killed.
    virtual void onKilled() {}
    virtual void extraHook8() {}
    // Dies of the cause; the first time also onKilled and the killed flag.
    virtual void kill(int32_t cause);
    virtual uint32_t getCanGoOn();
    // The type's bits with the structure bit added.
    virtual uint32_t getCannotGoOn();
    virtual sob* getBuildTarget() { return nullptr; }
    virtual int getBuildTargetHandle() { return 0; }
    virtual int getBuildJob() { return 0; }
    virtual bool isPlacingBuilding() { return false; }
    virtual bool estimateBuildCost(char*) { return false; }
    virtual bool canDisarm(game_object**) { return false; }
    virtual bool canRepair(commandObj**) { return false; }
    virtual bool canBuild() { return false; }
    virtual bool canBuildWalls() { return false; }
    virtual sob* getRepairTarget() { return nullptr; }
    virtual void setRepairTarget(commandObj*) {}
    virtual bool extraQuery5() { return false; }
    // Where aircraft and ships return to; 0 none.
    virtual int32_t getHomeBaseType() { return 0; }
    virtual bool extraQuery6(int) { return false; }
    virtual bool canUpgrade() { return false; }
    virtual float extraValue1() { return 0.0f; }
    virtual void updateSelectionState() {}
    virtual bool isOrderPending() { return false; }
    virtual void setOrderPending(bool) {}
    virtual bool canCarry(game_object*) { return false; }
    virtual int getCargoCount() { return 0; }
    virtual int getCargoLimit() { return 0; }
    virtual int getCargoSpace() { return 0; }
    virtual bool isAvailable() { return true; }
    virtual void onBuilt() { extraHook8(); }
    virtual void irradiate() {}
    virtual radiation* getRadiation() { return nullptr; }
    // Buildings: a spy's virus is inside.
    virtual bool isInfected() { return false; }
    virtual bool isTeleportReady() { return false; }
    // Buildings and vehicles hand themselves to the neutral player.
    virtual void makeNeutral() {}
    virtual void resetTurret() {}
    virtual int giveTo(player* newOwner) { return transferTo(newOwner) ? 1 : 0; }
    // Robots change owners here; other classes override it.
    virtual bool transferTo(player* newOwner);
    virtual int captureBy(game_object* captor);
    virtual void createCombat() {}
    // Takes amount off the health: true when that leaves none (the caller kills the object);
    // never for an indestructible object (maximum health -1).
    virtual bool drainHealth(float amount);
    // The command panel's codes: kind 1 shield and cloak orders.
    virtual void panelOrder(int kind, int code, int arg, bool alt, int index);
    // The shooter's credit for a victim its shot destroyed: the victim's value and the owner's
    // points from the score table.
    virtual void creditKill(game_object* victim);
    // Where passengers board: the object's position.
    virtual objpos& getEntryPoint();
    // A free spot beside the carrier on the passenger's side; one storage shared by every call.
    virtual objpos& getExitPointFor(commandObj* passenger);
    virtual void stop() {}
    virtual void setupTurret();
    virtual void releaseTurret();
    virtual int32_t getResearchType() { return kNoResearch; }
    // The research buildings' current research cost (the research timer pays it).
    virtual int getResearchCost() { return 0; }
    virtual void cancelResearch() {}
    virtual objstun* getStun() { return stunEffect; }
    // Stuns the object for duration milliseconds, or extends a running stun.
    virtual void stun(int duration);
    virtual void clearTurretLock() {}
    virtual void idleUpdate();

    // ---- the rest ----
    // The per-frame service of units, buildings and flags: patrol waits, sale completion, idle
    // behaviour, the order list's step and damage smoke. Always 0.
    int frameService();
    // Sets busyWord from this frame's orders and state, and runs or clears idleWatch.
    void updateBusyWord();
    // The radius within which a standing unit of the type makes room for another.
    static float crowdingRadius(int32_t type);
    // The squared ground distance to the other object; to a building's footprint, 0 between
    // two buildings.
    float distanceTo(commandObj* other);
    // The type's effect list entry with the key, null for none.
    const effectListEntry* findEffect(int key);
    int getLevel() const { return level; }
    void setLevel(int newLevel) { level = newLevel; }
    // Veterans aim better: 0.5 at level 1, 0.1 more per level.
    float getAccuracyFactor() const { return 0.5f + 0.1f * float(level - 1); }
    // The unit leads a computer player's flag capture that nobody else can take over: the
    // battalion is given up (its request withdrawn, the battalion removed from the owner).
    // The robot classes ask it before they take the flag themselves.
    bool isLeadingBattalion();
    // Every mount the type has holds the current weapon's full load.
    bool isAmmoFull();
    // The object that stands on the map for a unit inside carriers (vehicles or buildings, such
    // as a bunker or a tower), followed through the cargo marks; the object itself outside any.
    static commandObj* findOutermostCarrier(commandObj* unit);

    // The companions' per-frame step: stun, explosive charges, shield, cloak, virus, radiation.
    void updateCompanions();
    // The object's cloaking field is switched on.
    bool isCloakActive() const;
    // Empties the selection.
    static void deselectAll();
    // Hands the object to the became-neutral list (its flag set) until the list is emptied.
    void addToBecameNeutralList();
    // Clears the became-neutral flag of every object of the became-neutral list and empties it.
    static void emptyBecameNeutralList();

    // Once per hit from the damage reactions: the local player hears and sees it once until
    // another object is attacked.
    void warnUnderAttack();
    // Ends the stun (the stun's own end calls it).
    void removeStun();
    void addShield(float size, float maximum);
    void removeShield();
    // Charges stuck to the object detonate together when the first one's countdown ends.
    void attachCharge(sob* planter);
    void updateCharges();
    void createChargeNode();

    // The local player's selection: handles, entry 0 the lead object.
    static oxCList<uint32_t> selectionList;
    // Objects selected since the selection was last rebuilt.
    static oxCList<uint32_t> pendingSelectionList;
    static oxCList<uint32_t> controlGroups[kControlGroups];
    static int32_t currentGroup;
    static int32_t groupFormation[kControlGroups];
    static int32_t looseFormation;
    static int32_t lastGroupMoveCount;
    static bool selecting;
    static int32_t currentCommandHandle;
    static int32_t currentCommandHandleCopy;
    // The handle of the object last reported under attack.
    static int32_t lastAttackedHandle;
    // Class-wide words saved with the class that nothing reads.
    static int32_t reservedTable[12];
    static int32_t reservedWord;
    static int32_t reservedHandles[51];
    // Objects handed to the neutral player since the list was last emptied.
    static oxCList<commandObj*> becameNeutralList;

    // --- States, the work timer's calls and the cloak ---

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
    // The points a kill of the type scores (0 for a type the table does not list).
    static int32_t getKillPoints(int32_t type);
    // The completion steps of selling and upgrading, every frame from the frame service and
    // from the updates of buildings and the territory flag: true on the frame the job ends.
    bool finishSell();
    bool finishUpgrade(bool free);

    // The attribute-map cell the object marks; reset to its marker bit at destruction.
    struct markedCell {
        uint8_t set = 0;
        uint8_t padding[3] = {};
        int32_t column = 0;
        int32_t row = 0;
    };

    // ---- fields ----
    // First what the frame's passes read of every command object, its own and the spotting and
    // targeting of others, beside the game object's last members (what the sight pass reads,
    // then what only the update reads); then the rest.
    // The object's handle record; the handle is read from it everywhere.
    obj_index_list handleRecord;
    // The requested state (0 none) and the current one.
    uint16_t pendingState = 0;
    uint16_t state = 0;
    bool moved = true;
    bool becameNeutral = false;
    // Non-zero while the object has work in hand (the kBusy bits, kept by frameService); the
    // computer player leaves such units and buildings alone.
    int16_t busyWord = 0;
    static constexpr int16_t kBusyOrders = 1;    // its order list is not empty
    static constexpr int16_t kBusyOrderSent = 2; // an order message for it is on its way
    static constexpr int16_t kBusyActive = 4;    // a unit that does not stand, or changes state
    // The fighting component; the shared one without a weapon until the leaf class makes its
    // own. A real one is owned.
    ::combat* combat = nullptr;
    objpos lastPosition;
    // Extra nodes the fog of war shows and hides with the object.
    oxCList<oxCNode*> companionNodes;
    // Enemy handles inside sight or weapon range this frame. Beside the ammunition: the spotting
    // step reads the loaded weapons' reach, then empties and fills the list.
    oxCList<uint32_t> sightList;
    // Shots left per weapon mount; -1 unlimited.
    int32_t ammo[kWeaponMounts] = {};
    // Runs on the game clock while busyWord is 0 and stops at 0 whenever it is not: how long the
    // object has been free.
    tiTimer idleWatch;
    // The object's cloaked state and the field it projects (units and buildings), owned.
    ::cloak* cloakRecord = nullptr;
    // The work timer, owned.
    commandObjTimer* timer = nullptr;
    objstun* stunEffect = nullptr;
    ::shield* shield = nullptr;
    int32_t chargeCount = 0;
    // The cloak record was found at rest by its last update (no mark, field off, not cloaked)
    // and nothing has marked or switched it since: its update would change nothing, and the
    // frame need not read it. Set by the record's update, cleared by whatever wakes it.
    bool cloakAtRest = false;
    // A sale may be under way: set whenever the timer starts one or is loaded with one, and let
    // go by finishSell once the timer shows none. The frame need not read the timer otherwise.
    bool saleMayRun = false;
    oxCNode* chargeNode = nullptr;
    // The cached maximum health: the type's armour x (1 + 0.15 x armourLevel); -1 marks an
    // indestructible object.
    float maxHealth = 0.0f;
    uint16_t effectCount = 0;
    jxselect selection;
    // The veteran level.
    int32_t level = 1;
    // A unit the object keeps track of (0 none); a player's order clears it.
    int32_t trackedHandle = 0;

    int32_t groupNumber = -1;
    bool fireResponseToggle = true;
    bool serviceSoundPlayed = false;
    markedCell markerCell;
    int32_t stateLine = 0;
    const char* stateFile = "NONE";
    // The type being manufactured; 0 none.
    int32_t jobType = 0;
    cOnScreenInfo onScreenInfo;
    // The path-marker group the unit was put in this frame, cleared when the group is drawn.
    oxCList<commandObj*>* markerGroup = nullptr;
    // The carrier holding the object, 0 for none.
    int32_t carrierHandle = 0;
    int32_t lastStatsFrame = -1;
    battalionObject* battalion = nullptr;
    // The material value of what the object has destroyed.
    int32_t killValue = 0;
    // Research levels copied from the owner at creation.
    int32_t speedLevel = 0;
    int32_t armourLevel = 0;
    int32_t damageLevel = 0;
    bool repairPending = false;
    int32_t repairersSent = 0;
    sob* chargePlanter = nullptr;
    int32_t chargeDamage = 0;
    tiCCountdownTimer chargeTimer;
    bool boardingVehicle = false;
    bool enteringBuilding = false;
    int32_t heroIndex = -1;
    powerup* carriedPowerup = nullptr;
    // Three words for the leaf classes; not saved.
    int32_t scratch[3] = {};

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

    // ---- The selection and the control groups ----
    // Adds the object to the selection: -1, or 0..8 when group 1..9 is recalled (that group's
    // interface sound answers instead of the object's voice).
    void add_select(int groupVoice);
    // At game start: no current group, every group empty and in the scatter formation.
    static void resetGroups();
    // The lead object once the dead handles at the head of the selection are dropped; null for
    // an empty selection.
    static commandObj* leadObject();
    // Adds the handle to the pending selection unless it is there; always true.
    bool addToPendingSelection();
    // The formation kinds of the group moves.
    enum : int32_t {
        kFormationScatter = 0,
        kFormationLine = 1,
        kFormationCircle = 2,
        kFormationSquare = 3,
        kFormationWedge = 4,
        kFormationReversedWedge = 5,
    };
    // The selection becomes control group g (-1: only the current group changes).
    static void storeGroup(int group);
    // The selection becomes control group g (added to it while the add-to-selection key is
    // held); the same key twice centres the camera on the lead object.
    static void recallGroup(int group);
    // The camera moves to the first live selected member of the current group (of the
    // selection without one).
    static void centreOnSelection();
    // The numbered group 0..9 the object belongs to and, when asked, its index there; -1 when
    // it belongs to none of them.
    int32_t findInGroup(int32_t* index = nullptr);
    // The handle leaves every control group.
    static void removeFromGroups(int32_t handle);
    // True when every live entry of the selection has the lead object's type (or it is empty).
    static bool allSameType();
    // The formation key: the kind of the current group (of the loose selection without one)
    // advances by one, 5 wrapping to 0, and the formation move follows.
    static void cycleFormation();
    // The keys' group moves: the selection around its lead object in the current formation
    // kind, scattered near or wide around its centre, gathered by class.
    static void groupFormationMove();
    static void scatterNear();
    static void scatterWide();
    static void gatherByClass();
    // ---- End of the selection and the control groups ----
    // ---- The commands' walk of the selection (world/selcommands.cpp) ----
    // Calls the function on every live selected object, in list order; their count.
    static int forEachSelected(const std::function<void(commandObj*)>& function);
    // ---- End of the commands' walk ----

    // --- Order messages and patrol paths (what the players' order module and patrol paths use
    // of a command object) ---
    // Leaves the current path, then (with a path) follows it from the waypoint index.
    void joinPatrolPath(patrolPath* path, int32_t startIndex);
    // Leaves the path: off the path's unit list, the link deleted.
    void leavePatrolPath();

    // The object guarded (0 none). The last field: a unit's frame reads it beside the route
    // that starts the unit's own fields.
    int32_t guardHandle = 0;

  private:
    // The frame update's steps: the enemies within reach into the sight list, seen by the
    // owner's slot when in the open; the reach is the sight range or the farthest loaded weapon.
    void spotEnemies(float sight, int ownSlot);
    float spottingReach(float sight);
    // A patrolling unit's rest at a waypoint and its move on; damage smoke below half health.
    void servePatrol();
    void updateDamageSmoke();
    // The object-map entry among the command objects.
    void fileAsCommand();
    void copyResearchLevels();
    void fillAmmunition();
    void serializeClassPart(poCArchive& archive, bool loading);
    // What the destructor does to the world, in its steps.
    void leaveWorld();
};
