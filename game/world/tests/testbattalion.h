// A computer player's battalion for the tests of the battalion orders: it owns its member
// records and its spare records, made from units or by hand, kept as the computer player's
// battalions keep them (handle, type and place per record; the count of members present).
#pragma once

#include "ai/battalion.h"
#include "world/comandob.h"

namespace jxtest {

class testBattalion : public battalion {
  public:
    testBattalion(player* owner, int32_t action, int32_t kind)
        : battalion(owner, action, kind, 0, 0) {}
    ~testBattalion() override {
        release(firstMember);
        release(spareRecords);
    }
    testBattalion(const testBattalion&) = delete;
    testBattalion& operator=(const testBattalion&) = delete;

    // A member record of the unit, where it stands, at the end of the member list.
    battalionObject* addMember(commandObj* unit) {
        ++memberCount;
        return append(firstMember, unit->objType, unit->handleRecord.handle, unit->position);
    }
    // A record of the type and handle, at the end of the member list or of the spare records.
    battalionObject* addRecord(int32_t type, int32_t handle, const objpos& place, bool spare) {
        return append(spare ? spareRecords : firstMember, type, handle, place);
    }

  private:
    battalionObject* append(battalionObject*& list, int32_t type, int32_t handle,
                            const objpos& place) {
        auto* record = new battalionObject;
        record->owner = this;
        record->type = type;
        record->handle = handle;
        record->place = place;
        battalionObject** end = &list;
        while (*end)
            end = &(*end)->next;
        *end = record;
        return record;
    }
    static void release(battalionObject* record) {
        while (record) {
            battalionObject* next = record->next;
            delete record;
            record = next;
        }
    }
};

} // namespace jxtest
