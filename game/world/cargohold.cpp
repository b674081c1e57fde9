// The cargo holders' shared steps (world/cargohold.h).
#include "world/cargohold.h"

#include "catalogue/objinfo.h"
#include "poArchive.h"
#include "shell/attributemap.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objindex.h"

#include "oxnode.h"
#include "oxnodeiterator.h"

#include "oxlockstep.h"

namespace cargoHold {

namespace {

// The node iterator keeps the pattern's address: it must outlive the walk.
constexpr char kFireNodePattern[] = "d_firenode*";

} // namespace

// Walks the model twice, first to size the array and then to fill it. The caller owns the result
// and frees it with delete[].
oxCNode** findFireNodes(oxCNode* model, int32_t& count) {
    count = 0;
    if (!model)
        return nullptr;
    oxCNodeIterator walk;
    walk.setRootNode(model);
    for (oxCNode* n = walk.findFirst(kFireNodePattern); n; n = walk.findNext())
        ++count;
    if (count == 0)
        return nullptr;
    // The trailing parentheses set every entry to null, which fireNodePosition tests for.
    auto** nodes = new oxCNode*[size_t(count)]();
    int32_t found = 0;
    // The bound on found keeps the second walk inside the array even if it met more nodes than the
    // first.
    for (oxCNode* n = walk.findFirst(kFireNodePattern); n && found < count; n = walk.findNext())
        nodes[found++] = n;
    count = found;
    return nodes;
}

// On false, out is left as it was; seatPassenger relies on this for its fallback position.
bool fireNodePosition(oxCNode** nodes, int32_t count, int index, objpos& out) {
    if (!nodes || index < 0 || index >= count || !nodes[index])
        return false;
    const oxCVector3d& p = nodes[index]->getPosition();
    out = objpos(p.x, p.y, p.z);
    return true;
}

int cargoSize(const commandObj* object) {
    return object ? objectInfo::getCargoSize(object->objType) : 0;
}

uint16_t regionAt(const objpos& p) {
    // The range is tested on the floats before the casts: -0.5 would truncate to 0 and pass for a
    // valid cell. Written as a negated test, it also turns away NaN, for which every comparison is
    // false.
    if (!(p.x >= 0.0f && p.z >= 0.0f && p.x < float(attributeMap::kGridSide) &&
          p.z < float(attributeMap::kGridSide)))
        return 0;
    return attributeMap::getZone(int(p.x), int(p.z));
}

namespace {

void serializePassengers(poCArchive& archive, bool loading, oxCList<uint32_t>& passengers,
                         int16_t limit, const char* holder) {
    int32_t count = loading ? 0 : passengers.count;
    archive.serialize(count, loading);
    if (!loading) {
        for (int i = 0; i < passengers.count; ++i) {
            uint32_t handle = passengers[i];
            archive.serialize(handle, loading);
        }
        return;
    }
    // Emptied before the checks, so a refused count leaves no old passengers in the list.
    passengers.count = 0;
    if (archive.isFailed())
        return;
    // A count of 5 for a limit of 4 fails the archive here, before any handle is read.
    if (count < 0 || count > limit) {
        archive.fail("%s: %d passengers for a limit of %d", holder, int(count), int(limit));
        return;
    }
    // Each handle takes 4 bytes in the archive.
    if (!archive.checkCount(uint64_t(count), 4, holder))
        return;
    for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
        uint32_t handle = 0;
        archive.serialize(handle, loading);
        passengers.add(handle);
    }
}

} // namespace

void serializeCapacities(poCArchive& archive, bool loading, int16_t& limit, int16_t& freeSpace,
                         oxCList<uint32_t>& passengers, int16_t& initialSpace, const char* holder) {
    // The limit has to be read before the passengers, because on loading their count is checked
    // against it.
    archive.serialize(limit, loading);
    archive.serialize(freeSpace, loading);
    serializePassengers(archive, loading, passengers, limit, holder);
    archive.serialize(initialSpace, loading);
}

void killPassengers(oxCList<uint32_t>& passengers) {
    for (int i = 0; i < passengers.count; ++i) {
        // A handle whose object is already gone is skipped. The others were hidden on boarding,
        // hence the show.
        if (commandObj* passenger = obj_index_list::getObject(int32_t(passengers[i]))) {
            passenger->flags |= game_object::kDeadFlag;
            passenger->show();
        }
    }
    passengers.count = 0;
}

void placeAt(commandObj* unit, const objpos& at) {
    unit->setPosition(at.x, at.y, at.z);
    unit->position = at;
}

bool seatPassenger(commandObj* holder, commandObj* unit, oxCNode** nodes, int32_t count, int seat) {
    if (!nodes || count <= 0)
        return false;
    // Starts from the holder's position, which stays in place when the seat has no node: with 4
    // fire nodes, seat 4 falls back to it.
    objpos at = holder->position;
    fireNodePosition(nodes, count, seat, at);
    placeAt(unit, at);
    return true;
}

void markCarried(commandObj* unit, int32_t holderHandle) {
    unit->carrierHandle = holderHandle;
    unit->inCargo = holderHandle;
}

void leaveSelection(commandObj* unit) {
    const int32_t handle = unit->handleRecord.handle;
    // Two records are cleared: the unit's own selection, and the selectionList shared by all
    // commandObj, which holds handles.
    unit->selection.removeObject(unit);
    commandObj::selectionList.removeAll(uint32_t(handle));
}

commandObj* passengerAt(const oxCList<uint32_t>& passengers, int index) {
    const int handle = handleAt(passengers, index);
    // Handle 0 stands for no passenger, so it is not looked up.
    return handle != 0 ? obj_index_list::getObject(handle) : nullptr;
}

// Covers negative indexes too, so callers may pass an index without checking it.
int handleAt(const oxCList<uint32_t>& passengers, int index) {
    return index >= 0 && index < passengers.count ? int(passengers[index]) : 0;
}

bool anyPassengerCanHit(const oxCList<uint32_t>& passengers, commandObj* target) {
    if (!target)
        return false;
    for (int i = 0; i < passengers.count; ++i) {
        commandObj* passenger = passengerAt(passengers, i);
        // Stale handles and passengers without a combat component are passed over rather than
        // ending the search.
        if (!passenger || !passenger->combat)
            continue;
        // A fresh copy for each passenger, since canAttack takes the weapon by address.
        OBJ_TYPE weapon = passenger->combat->getWeaponType();
        float distSq = 0.0f;
        // Both tests must pass for the same passenger, and the first one that passes them ends the
        // search. Range is measured from the passenger, not from the holder.
        if (canAttack(passenger, target, &weapon, &distSq, nullptr) &&
            distanceToTarget(passenger, target->getGlobalCentre(), &distSq))
            return true;
    }
    return false;
}

} // namespace cargoHold
