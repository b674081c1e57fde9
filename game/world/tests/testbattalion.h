// A computer player's battalion for the tests of the world's battalion code: a real battalion
// (made at a position, so that it draws nothing) whose member records and open places a test
// lays out by hand (handle, type and place per record), as the battalion keeps them.
#pragma once

#include "ai/battalion.h"
#include "world/comandob.h"

namespace jxtest {

class testBattalion : public battalion {
  public:
    testBattalion(player* owner, int32_t action, int32_t kind)
        : battalion(owner, action, kind, objpos(), 0, 0) {}

    // A member record of the unit, where it stands, at the end of the member list (the unit's
    // link is the test's to set).
    battalionObject* addMemberOf(commandObj* unit) {
        return addRecord(unit->objType, unit->handleRecord.handle, unit->position, false);
    }
    // A record of the type and handle, at the end of the member list or of the open places.
    battalionObject* addRecord(int32_t type, int32_t handle, const objpos& place, bool spare) {
        auto* record = new battalionObject;
        record->setOwner(this);
        record->type = type;
        record->handle = handle;
        record->place = place;
        if (spare) {
            battalionObject** end = &spareRecords;
            while (*end)
                end = &(*end)->next;
            *end = record;
            return record;
        }
        record->prev = lastMember;
        if (lastMember)
            lastMember->next = record;
        else
            firstMember = record;
        lastMember = record;
        ++memberCount;
        return record;
    }
};

} // namespace jxtest
