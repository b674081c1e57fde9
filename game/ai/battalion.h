// battalion: the computer players' unit group, as far as a player's battalion list uses it: the
// player keeps its battalions in a doubly linked list ordered by priority, offers them units and
// runs their updates. Declared here as far as the players use it; its code comes with the
// computer player AI.
#pragma once

#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class battalionObject;
class player;
class commandObj;
class sob;
class CZone;

// Actions and target kinds of a battalion.
enum apAction : int32_t {
    AP_ACTION_NONE = 0,
    AP_ACTION_ATTACK = 1,
    AP_ACTION_DEFEND = 2,
    AP_ACTION_CAPTURE = 3,
    AP_ACTION_RECON = 4,
    AP_ACTION_AIRSUPPORT = 5,
    AP_ACTION_TRANSPORT = 6,
};
enum apContextType : int32_t {
    AP_CTYPE_NONE = 0,
    AP_CTYPE_UNIT = 1,
    AP_CTYPE_POSITION = 2,
    AP_CTYPE_ZONE = 3,
    AP_CTYPE_DATA = 4,
    AP_CTYPE_FLAG = 5,
    AP_CTYPE_TERR = 6,
};

class battalion : public poCPersistence {
  public:
    // For the archive's factory only.
    battalion();
    battalion(player* owner, int32_t action, int32_t kind, int32_t a, int32_t b);
    ~battalion() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // 1 when the battalion takes the unit.
    virtual int32_t takeUnit(sob* unit);
    // Hands every member to the receiver (to nobody when null).
    virtual void handUnitsTo(battalion* receiver);
    // One frame of the battalion; 1 ends the player's round of updates.
    virtual int32_t update();

    // ---- Used by the vehicles ----
    // Hands the unit to the receiver (the owner's null battalion).
    void removeUnit(sob* unit, battalion* receiver, bool dropWanted);
    // The unit joins (true) or leaves (false) the battalion.
    void memberChanged(sob* unit, bool joins);
    // Members that reached the battalion's place.
    int32_t arrivedCount = 0;
    // ---- End of the vehicles' block ----
    // ---- Used by the buildings ----
    // The object joins the battalion.
    void addUnit(commandObj* object);
    // A building member leaves the battalion's action (false: it is gone from the battalion).
    void memberChanged(commandObj* member, bool joins);
    // ---- End of the buildings ----

    player* owner = nullptr;
    int32_t action = AP_ACTION_NONE;
    int32_t kind = AP_CTYPE_NONE;
    // Orders the player's list: higher first.
    int32_t priority = 0;
    int32_t targetHandle = 0;
    CZone* targetZone = nullptr;
    void* targetData = nullptr;
    objpos targetPosition;
    int32_t valueA = 0, valueB = 0;
    battalion* next = nullptr;
    battalion* previous = nullptr;

    // ---- Used by the battalion orders ----
    // The member that leads (its handle; 0 none) and the members present.
    int32_t leaderHandle = 0;
    int32_t memberCount = 0;
    // The member records, and the records that keep the places of lost members (the list that
    // continues the first in a battalion move).
    battalionObject* firstMember = nullptr;
    battalionObject* spareRecords = nullptr;
    // ---- End of the battalion orders' block ----

    // ---- Used by the damage reactions ----
    // The type of the object that last killed a member.
    int32_t killerType = 0;
    // ---- End of the damage reactions' block ----
    // ---- Used by the robots ----
    // The leader of a flag capture hands the grab to another member; false when nobody can
    // take it over.
    bool passFlagGrab();
    // ---- End of the robots ----
};

// ---- Used by the command objects: a unit's membership record in a battalion ----
class commandObj;
class battalionObject : public poCPersistence {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    // The battalion's manager removes the member.
    void removeMember(commandObj* member);

    bool active = false;
    // ---- Used by the units' idle query ----
    // The battalion (or the owner's null battalion) whose list holds the record.
    battalion* owner = nullptr;
    // The member has reached its place (counted once in the battalion's arrivals).
    bool arrived = false;
    // ---- End of the units' block ----
    // ---- Used by the battalion orders ----
    // The next record of the list the record is in.
    battalionObject* next = nullptr;
    // The member's place; its type and unit handle (0 in a spare record).
    objpos place;
    int32_t type = 0;
    int32_t handle = 0;
    // ---- End of the battalion orders' block ----
};
