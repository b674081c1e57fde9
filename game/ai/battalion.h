// battalion: a group of a computer player's units working on one job (build, attack, capture,
// board, repair, upgrade, defend, scout, transport, air support). It knows how many units of
// each type it wants, gathers them at its rally point and hands its job to the player's action
// engine. battalionObject is one member record; nullBattalion is the pool of the player's units
// that belong to no battalion, from which battalions take idle units.
//
// Units and records refer to each other: a unit's battalion link points at its record, the
// record holds the unit's handle and looks the unit up at every use (a stale handle is a unit
// that is gone).
#pragma once

#include "shell/timers.h"
#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class aiActionPacket;
class aiResourceManager;
class battalionObject;
class commandObj;
class CZone;
class patrolPath;
class player;
class sob;
class territory;

// The job of a battalion (and of the action engine's packets).
enum apAction : int32_t {
    AP_ACTION_NULL = 0,
    AP_ACTION_CONSTRUCT = 1,
    AP_ACTION_CONSTRUCT_EXACT_POS = 2,
    AP_ACTION_ATTACK = 3,
    AP_ACTION_CAPTURE = 4,
    AP_ACTION_BOARD = 5,
    AP_ACTION_REPAIR = 6,
    AP_ACTION_UPGRADE = 7,
    AP_ACTION_DEFEND = 8,
    AP_ACTION_RECON = 9,
    AP_ACTION_TRANSPORT = 10,
    AP_ACTION_AIRSUPPORT = 11,
    AP_ACTION_MAX = 12,
};
// What the target of a job is.
enum apContextType : int32_t {
    AP_CTYPE_NULL = 0,
    AP_CTYPE_UNIT = 1,
    AP_CTYPE_BUILDING = 2,
    AP_CTYPE_FLAG = 3,
    AP_CTYPE_POSITION = 4,
    AP_CTYPE_TERR = 5,
    AP_CTYPE_ZONE = 6,
    AP_CTYPE_MAX = 7,
};

class battalion : public poCPersistence {
  public:
    static constexpr int32_t kFirstUnitType = 1;
    static constexpr int32_t kLastUnitType = 31;
    static constexpr int32_t kUnitTypes = 31;

    // For the archive's factory only.
    battalion();
    // The owner only: no job, every default (draws the formation kind).
    explicit battalion(player* owner);
    // Around a target unit or building (null: none); draws the formation kind.
    battalion(player* owner, int32_t action, int32_t kind, commandObj* target, int32_t buildingType,
              int32_t priority);
    // At a position; formation kind 0, no draw.
    battalion(player* owner, int32_t action, int32_t kind, const objpos& position,
              int32_t buildingType, int32_t priority);
    // For a territory, or a zone; each draws the formation kind.
    battalion(player* owner, int32_t action, int32_t kind, territory* target, int32_t buildingType,
              int32_t priority);
    battalion(player* owner, int32_t action, int32_t kind, CZone* zone, int32_t buildingType,
              int32_t priority);
    // Deletes its records (their units lose the link) and tells the mission scripts to forget
    // it.
    ~battalion() override;
    battalion(const battalion&) = delete;
    battalion& operator=(const battalion&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- membership ----
    // Offered a new unit (a unit type it still wants): 1 when it took it.
    virtual int32_t takeUnit(sob* unit);
    // A record coming from another battalion joins (with reuseSpare an open place of its type
    // takes the unit over).
    virtual void addMember(battalionObject* record, bool reuseSpare);
    // The unit joins with a new record (units of types 1..31 only).
    virtual void addUnit(commandObj* object);
    // The unit leaves for good (death, capture, a change of owner, a mission action); with
    // dropWanted its place is given up too.
    virtual void memberChanged(commandObj* unit, bool dropWanted);
    // Moves the unit's record to the receiving battalion; true when this battalion removed
    // itself as a result (it has been deleted).
    virtual bool removeUnit(commandObj* unit, battalion* receiver, bool dropWanted);
    // Before the battalion goes: with dropAll the units join nothing, else they go to the
    // owner's pool.
    virtual void handUnitsTo(bool dropAll);
    // Wants n more units of a unit type: 0; n unchanged for another type.
    int32_t addUnitCount(int32_t type, int32_t n);
    // One unit of the type less: the wish when it is still open, else a member goes to the pool
    // (none when it rides in a carrier). True when the battalion removed itself.
    bool dropOneOfType(int32_t type);

    // ---- the battalion's own work (battalion processing) ----
    // Fills the battalion now from the pool and by ordering units; true when nothing is missing.
    bool primaryProcess(const objpos& position);
    bool primaryProcess();
    bool getUnitsFromNullBattalion(int32_t type, int32_t n, objpos& position);
    bool chooseReccePoint(int32_t formation, const objpos& targetPos, bool nearBase);
    void setReccePointNearBase(int32_t formation);
    void orderMember(battalionObject* record);
    void regroup();
    // One frame of the battalion: true when it removed itself or took units (the player's pass
    // then stops).
    virtual int32_t update();
    bool attackNearestDefence(commandObj* member, float radius);
    void reinforceFromIdleUnits();
    // The leader of a flag capture hands the grab to another member; false when nobody can
    // take it over.
    bool passFlagGrab();
    void endConstructTask(commandObj* unit, bool failed, bool releaseSite);

    // ---- numbers ----
    int32_t getId() const { return battalionId; }
    // At every game start: the next battalion made is number 1.
    static void resetIdCounter();
    int32_t getWanted(int32_t type) const;
    int32_t getHave(int32_t type) const;
    bool isOrdered(int32_t type) const;
    void setOrdered(int32_t type, bool on);
    // The member record of a unit, null when the unit is not a member.
    battalionObject* findMember(const commandObj* unit) const;
    // Whether the counts agree with the member list (the checking build asks every frame); the
    // first disagreement is written to why.
    virtual bool countsAgree(char* why, int length) const;

    // ---- fields (read and written by the managers, the action engine and the world) ----
    player* owner = nullptr;
    int32_t action = AP_ACTION_NULL;
    int32_t kind = AP_CTYPE_NULL;
    aiActionPacket* actionPacket = nullptr;
    int32_t targetHandle = 0;
    objpos buildSite;
    objpos targetPosition;
    // The building to construct (0 none).
    int32_t buildingType = 0;
    territory* targetTerritory = nullptr;
    CZone* targetZone = nullptr;
    // The patrol path the members join; null none.
    ::patrolPath* patrolPath = nullptr;
    // Non-zero: a lost member's place stays open for a replacement.
    int32_t persistent = -1;
    int32_t designatedType = 0;
    int32_t designatedHandle = 0;
    bool spareByte = false;
    int32_t leaderType = 0;
    int32_t leaderHandle = 0;
    objpos reccePoint;
    // Members that reached their place at the rally point.
    int32_t arrivedCount = 0;
    int32_t counters[3] = {};
    int32_t memberCount = 0;
    int32_t wantedCount = 0;
    battalionObject* firstMember = nullptr;
    battalionObject* lastMember = nullptr;
    // The construction robot's record, kept outside the member list.
    battalionObject* constructorRecord = nullptr;
    // Open places of lost members (records with handle 0).
    battalionObject* spareRecords = nullptr;
    // Orders the player's list: higher first.
    int32_t priority = 0;
    battalion* next = nullptr;
    battalion* previous = nullptr;
    bool actionQueued = false;
    int32_t formationKind = 0;
    float formationDirection = 0.0f;
    int32_t formationNumPoints = 8;
    int32_t formationFirstRowNum = 5;
    int32_t formationRowMult = 3;
    float formationArcAngle = 120.0f;
    tiCCountdownTimer sweepTimer;
    int32_t actionQueuedTime = 0;
    int32_t lastRetargetTime = 0;
    int32_t stallReference = 0;
    // Its links to the action engine's queue may be followed: false in a battalion read from an
    // archive until its player has checked them (a failed read may have freed what they name).
    bool linked = true;
    // ---- Used by the damage reactions ----
    // The type of the object that last killed a member (read by nothing yet; not saved).
    int32_t killerType = 0;
    // ---- End of the damage reactions' block ----

  protected:
    struct typeCount {
        int32_t wanted = 0;
        int32_t have = 0;
        int32_t ordered = 0;
    };
    static bool isUnitType(int32_t type) { return type >= kFirstUnitType && type <= kLastUnitType; }
    // Unlinks the record from the member list (the counts stay).
    void unlinkMember(battalionObject* record);
    // Deletes the records of a list, clearing the links of their units.
    static void deleteRecords(battalionObject*& first);
    // The job goes to the owner's action engine.
    void queueJob();
    // The owner's resource manager, null without one.
    aiResourceManager* resources() const;
    // The owner takes the battalion out of its list and deletes it.
    void removeSelf(bool dropAll);
    // The member's place at the rally point: its own when the member's ground takes it, else a
    // free spot by the rally point (kept in the record).
    objpos placeAtRallyPoint(battalionObject* record, sob* member);
    // No queued action refers to the battalion any more.
    void forgetActions();

    typeCount typeCounts[kUnitTypes];
    int32_t battalionId = 0;

  private:
    void setUp(player* owner, int32_t action, int32_t kind, int32_t buildingType, int32_t priority,
               bool drawFormation);
    // Links the record in (first when it brings the leader), counts it and sends it on.
    void join(battalionObject* record);
    void afterJoin(battalionObject* record);
    // The leaving unit's record is taken out before the battalion removes itself, so that the
    // unit does not end in the pool.
    void dropLeaving(commandObj* unit, battalionObject* record);
    bool readLists(poCArchive& archive);
    void readTargets(poCArchive& archive, int32_t territoryNumber, int32_t zoneNumber,
                     int32_t pathNumber);
};

// The pool of a computer player's units that belong to no battalion: one list per object type
// 1..70 (buildings are pooled too), places never set.
class nullBattalion : public battalion {
  public:
    static constexpr int32_t kPoolTypes = 70;

    // For the archive's factory only.
    nullBattalion();
    explicit nullBattalion(player* owner);
    ~nullBattalion() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The pool takes every unit offered.
    int32_t takeUnit(sob* unit) override;
    void addMember(battalionObject* record, bool reuseSpare) override;
    void addUnit(commandObj* object) override;
    void memberChanged(commandObj* object, bool dropWanted) override;
    bool removeUnit(commandObj* unit, battalion* receiver, bool dropWanted) override;
    // The pool is never deleted: with dropAll its records go, else nothing happens.
    void handUnitsTo(bool dropAll) override;
    // The pool has no job.
    int32_t update() override { return 0; }

    int32_t countOfType(int32_t type) const;
    // The first live unit of the type, null when none.
    commandObj* firstOfType(int32_t type) const;
    // The pooled robot (types 1..9) nearest on the ground and its squared distance; null (and
    // 3.4028235e38) when none. The first found wins a tie.
    commandObj* nearestRobot(const objpos& position, float& distSq) const;
    battalionObject* firstRecordOfType(int32_t type) const;
    bool countsAgree(char* why, int length) const override;

  private:
    struct typeList {
        battalionObject* first = nullptr;
        battalionObject* last = nullptr;
        int32_t count = 0;
    };
    static bool isPoolType(int32_t type) { return type >= 1 && type <= kPoolTypes; }
    void append(battalionObject* record);
    void unlink(battalionObject* record);

    typeList lists[kPoolTypes + 1];
};

// One member record: the unit (by handle) and its place at the rally point.
class battalionObject : public poCPersistence {
  public:
    battalionObject() = default;
    // A record of the unit, which now points at it.
    explicit battalionObject(commandObj* unit);

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The unit is gone or leaves: the battalion that holds the record lets it go.
    void removeMember(commandObj* member);
    // The unit of the record; null when it is gone.
    commandObj* unit() const;
    // Becomes the record of the battalion (null: of none).
    void setOwner(battalion* b) {
        owner = b;
        active = b != nullptr;
    }

    battalionObject* prev = nullptr;
    battalionObject* next = nullptr;
    // The battalion (or pool) whose list holds the record; active while there is one.
    battalion* owner = nullptr;
    bool active = false;
    // The member's place at the rally point; x = 0: none chosen yet.
    objpos place;
    int32_t type = 0;
    // The member's own attack target (0 none).
    int32_t memberTarget = 0;
    // The unit's handle; 0 in a spare record.
    int32_t handle = 0;
    // The member reached its place (counted once in the battalion's arrivals).
    bool arrived = false;
    int32_t spare = 0;
};

// Every computer player's battalions and pool agree with their lists: the checking build runs it
// every frame and reports the first disagreement through the game's error object.
bool checkBattalionCounts(player* p);
