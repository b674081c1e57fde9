// aiActionEngine: a computer player's last step before its orders. The request manager and the
// battalions queue actions (a factory builds a unit, a construction robot builds a building at a
// site it finds, members attack, capture, board, repair, upgrade or defend); once a frame the
// engine carries out every action queued before the frame's work began and turns it into
// lock-step order messages, so that every machine carries them out at the same frame. It finds
// build sites by a spiral search over the player's own territory and places members around
// their targets with a formation of its own.
#pragma once

#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class battalion;
class battalionObject;
class commandObj;
class formation;
class player;
class sob;

// The name texts of the job kinds and the target kinds; "unknown" for any other value.
const char* apActionName(int32_t action);
const char* apContextTypeName(int32_t context);

// One queued action.
class aiActionPacket : public poCPersistence {
  public:
    aiActionPacket() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // AP_ACTION_ and AP_CTYPE_ values.
    int32_t action = 0;
    int32_t context = 0;
    // An object type: the unit to build, the type of what is repaired or upgraded.
    int32_t value = 0;
    // The battalion that carries the action out (not owned); it points back while queued.
    ::battalion* battalion = nullptr;
    // Object handles: the factory, robot, building or flag; a second object (the building to
    // repair).
    uint32_t data = 0;
    uint32_t target = 0;
    objpos position;
};

class aiActionEngine : public poCPersistence {
  public:
    // Build searches stop after this many positions in the player's territory, or moves.
    static constexpr int kMaxMapChecks = 20;
    static constexpr int kMaxMoves = 100;
    // From this many failed build searches in a row the building is tried turned by 90 degrees.
    static constexpr int32_t kFailuresBeforeTurning = 4;
    // The radius of the enemies a position job or a defence attacks.
    static constexpr float kDefenceRadius = 25.0f;

    // For the archive's factory only.
    aiActionEngine();
    explicit aiActionEngine(player* owner);
    // Deletes the queued actions (their battalions' back links cleared) and the formation.
    ~aiActionEngine() override;
    aiActionEngine(const aiActionEngine&) = delete;
    aiActionEngine& operator=(const aiActionEngine&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- queueing (each appends one action) ----
    aiActionPacket* queueAction(int32_t action, int32_t context, uint32_t data, int32_t value,
                                ::battalion* b);
    aiActionPacket* queueActionOnTarget(int32_t action, int32_t context, uint32_t data,
                                        uint32_t target);
    // The battalion's job (its action and target kind) is to be carried out; the battalion then
    // points at the action.
    aiActionPacket* queueBattalionAction(int32_t action, int32_t context, ::battalion* b);

    // Once a frame: every action queued before it began (actions queued meanwhile wait).
    void process();

    // The range of the shot type for the weapon mount (0 for type 0).
    static float getTargetMaxRangeByType(int32_t type, int32_t mount);
    static float getTargetMinRangeByType(int32_t type, int32_t mount);

    // The spiral search for a site for a building of the type from the start position, inside
    // the player's own territory (the site is left in start); out gets what the unit test
    // found.
    bool findBuildSite(sob* robot, uint8_t& out, int32_t type, objpos& start, bool exact,
                       bool rotated);
    // The members of b not yet given a target attack the enemies within the radius of the
    // position, each with a unit of the type that counters it first.
    void attackEnemiesNear(::battalion* b, const objpos& position, float radius);

    // The battalion goes: no queued action refers to it any more.
    void forgetBattalion(::battalion* b);
    // The player checked the queue's battalions: their links may be followed.
    void markLinked() { linked = true; }

    // ---- what the archive and the tests read ----
    player* getPlayer() const { return owner; }
    int32_t getFailureCount() const { return failureCount; }
    int32_t queued() const;
    // The queued action of the place (0 first), null outside the queue.
    aiActionPacket* queuedAt(int32_t index) const;

  private:
    struct node {
        aiActionPacket* packet = nullptr;
        node* next = nullptr;
    };
    aiActionPacket* append(aiActionPacket* packet);
    void dispatch();
    void actionConstructUnit();
    void actionConstructBuilding(bool exact);
    void actionAttack();
    void actionAttackPosition();
    void actionCapture();
    void actionBoard();
    void actionRepairBuilding();
    void actionUpgrade();
    void actionDefendBuilding();
    void actionDefendFlag();
    // Removes the packet's battalion through its owner.
    void removeBattalion(bool dropAll);
    // The formation aimed at a target object (handle 0 and the position without one).
    void aimFormation(uint32_t targetHandle, const objpos& at);
    // The formation's unit and range band for one member against the target; the unit's sight
    // caps the band while the target is not seen by its owner.
    void describeMember(sob* unit, battalionObject* record, commandObj* target);
    void resetFormation();
    void deleteQueue();

    node* head = nullptr;
    node* tail = nullptr;
    aiActionPacket* current = nullptr;
    player* owner = nullptr;
    formation* placement = nullptr;
    int32_t failureCount = 0;
    // An engine the archive made owns a queue only once serialize has filled it, and follows the
    // queue's battalion links only once its player has checked them.
    bool ownsQueue = true;
    bool linked = true;
};
