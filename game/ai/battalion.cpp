// Battalions, their member records and the pool: making a battalion, units joining and leaving,
// moving between battalions, the pool's lists and finders, and the archives that keep them.
#include "ai/battalion.h"

#include "ai/actionengine.h"
#include "ai/aiarchive.h"
#include "ai/aimanagers.h"
#include "ai/resourcetables.h"
#include "ai/transport.h"
#include "mission/errorsinks.h"
#include "mission/eventaction.h"
#include "players/gameplayers.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/territory.h"
#include "players/zones.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/freespace.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdio>
#include <set>
#include <vector>

#include "oxlockstep.h"

namespace {

// The three factories tie each class to a name string. The battalion's own lists are checked after
// loading, in readLists and in the pool's serialize.
poNDynCreate::factory<battalion> battalionFactory("battalion");
poNDynCreate::factory<nullBattalion> poolFactory("nullBattalion");
poNDynCreate::factory<battalionObject> recordFactory("battalionObject");

// The number the next battalion made takes, less one.
int32_t battalionCounter = 0;

// The largest finite float, so any nearer robot replaces it in nearestRobot. A caller gets it back
// as the distance when no robot was found.
constexpr float kNoRobot = 3.4028235e38f;
// Both ends belong to the range nearestRobot searches. The numbers are used directly as indices
// into the pool's lists.
constexpr int32_t kFirstRobot = 1;
constexpr int32_t kLastRobot = 9;

// Game time cut to 32 bits. queueJob stamps actionQueuedTime with it.
int32_t now() {
    return int32_t(gameClock.getTime());
}

// The unit's link goes when it names the record.
void releaseLink(battalionObject* record) {
    // The link is compared by record, not by unit: a unit that has since been linked to another
    // record keeps that link. A null record, or a handle that no longer finds a unit, changes
    // nothing.
    commandObj* u = record ? record->unit() : nullptr;
    if (u && u->battalion == record)
        u->battalion = nullptr;
}

// A loaded list of records: each once, of the owner, linked back (member and pool lists), of the
// type when one is given. Collects the records; false (the archive failed) otherwise.
bool checkList(poCArchive& archive, battalionObject* first, battalionObject* last,
               const battalion* owner, int32_t type, bool backLinked,
               std::set<const battalionObject*>& seen, std::vector<battalionObject*>& out,
               const char* what) {
    // Trails the walk by one record, so after the loop it is the list's real end. For an empty
    // list it stays null, and then the stored last record must be null too.
    const battalionObject* previous = nullptr;
    for (battalionObject* r = first; r; previous = r, r = r->next) {
        const bool linkedBack = !backLinked || r->prev == previous;
        // Inserting into seen comes first and also ends the walk on a ring, since the second visit
        // to a record fails. The callers share one set between several lists, so a record found in
        // two of them fails as well.
        if (!seen.insert(r).second || archive.isClaimed(r) || r->owner != owner || !linkedBack ||
            (type != 0 && r->type != type)) {
            archive.fail("battalion: a record of the %s is repeated, taken or of another kind",
                         what);
            return false;
        }
        out.push_back(r);
    }
    if (backLinked && last != previous) {
        archive.fail("battalion: the %s does not end at its last record", what);
        return false;
    }
    return true;
}

} // namespace

// ---- battalionObject ------------------------------------------------------------------------

battalionObject::battalionObject(commandObj* u) {
    // Without a unit the record keeps its field defaults and links nobody.
    if (!u)
        return;
    // The record keeps the unit's handle instead of a pointer, so a unit that has gone is noticed
    // when unit() looks it up.
    handle = u->handleRecord.handle;
    type = u->objType;
    // The unit's link moves to the new record at once. A record that held the unit before no
    // longer matches in releaseLink and cannot clear this link.
    u->battalion = this;
}

// Null has two causes: a handle of 0, which marks an open place, or a handle whose object can no
// longer be found. Callers have to test for it.
commandObj* battalionObject::unit() const {
    return handle != 0 ? obj_index_list::getObject(handle) : nullptr;
}

// Passes dropWanted as false, so a battalion with persistent set keeps the place open for a
// replacement instead of lowering its wanted count.
void battalionObject::removeMember(commandObj* member) {
    if (owner)
        owner->memberChanged(member, false);
}

// Saving and loading run through the same calls, so their order is the stored layout; moving a
// line changes what older data is read as.
void battalionObject::serialize(poCArchive& archive, bool loading) {
    archive.serialize(prev, loading);
    archive.serialize(next, loading);
    archive.serialize(owner, loading);
    archive.serialize(place, loading);
    aiArchive::word(archive, type, loading);
    archive.serialize(memberTarget, loading);
    archive.serialize(handle, loading);
    archive.serialize(arrived, loading);
    aiArchive::word(archive, spare, loading);
    // Not stored but derived: a loaded record counts as active when it has an owner.
    if (loading)
        active = owner != nullptr;
}

// ---- battalion: making and ending -------------------------------------------------------------

battalion::battalion() : linked(false) {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

battalion::battalion(player* owner) {
    setUp(owner, AP_ACTION_NULL, AP_CTYPE_NULL, 0, 0, true);
}

battalion::battalion(player* owner, int32_t action, int32_t kind, commandObj* target,
                     int32_t buildingType, int32_t priority) {
    setUp(owner, action, kind, buildingType, priority, true);
    // The target is held as a handle, so it may disappear while the battalion lives; the users of
    // targetHandle look it up again and test for null.
    targetHandle = obj_index_list::handleOf(target);
}

battalion::battalion(player* owner, int32_t action, int32_t kind, const objpos& position,
                     int32_t buildingType, int32_t priority) {
    // The last argument is false here alone among the constructors that call setUp: no formation
    // is drawn and formationKind stays 0. The pool is built through this constructor for that
    // reason.
    setUp(owner, action, kind, buildingType, priority, false);
    targetPosition = position;
}

battalion::battalion(player* owner, int32_t action, int32_t kind, territory* target,
                     int32_t buildingType, int32_t priority) {
    setUp(owner, action, kind, buildingType, priority, true);
    targetTerritory = target;
}

battalion::battalion(player* owner, int32_t action, int32_t kind, CZone* zone, int32_t buildingType,
                     int32_t priority) {
    setUp(owner, action, kind, buildingType, priority, true);
    targetZone = zone;
}

void battalion::setUp(player* p, int32_t a, int32_t k, int32_t building, int32_t rank,
                      bool drawFormation) {
    owner = p;
    action = a;
    kind = k;
    buildingType = building;
    priority = rank;
    // The cast drops the fraction, so a draw of 6.5 gives 6. A draw advances the game's shared
    // generator, so adding, skipping or reordering one would put the machines out of step.
    formationKind = drawFormation ? int32_t(gameRandom.get(6.99f)) : 0;
    // Raised before use: after resetIdCounter the next battalion gets number 1.
    battalionId = ++battalionCounter;
}

battalion::~battalion() {
    // With dyn set the destructor frees nothing and unlinks nothing; the record pointers are left
    // alone.
    if (dyn)
        return;
    if (linked)
        forgetActions();
    eventaction::forgetBattalion(this);
    // Clears the links of the units as it frees their records, so no unit is left pointing at a
    // deleted record.
    deleteRecords(firstMember);
    lastMember = nullptr;
    // Open places are records too and are owned by the battalion. handUnitsTo does not touch them,
    // so they are freed here.
    deleteRecords(spareRecords);
    if (constructorRecord) {
        releaseLink(constructorRecord);
        delete constructorRecord;
        constructorRecord = nullptr;
    }
}

// Takes the head by reference and moves it on before freeing each record, so it ends null. It
// follows next alone and therefore serves the member list, the open places and the pool's lists.
// Tail pointers and counts are left to the caller.
void battalion::deleteRecords(battalionObject*& first) {
    while (battalionObject* r = first) {
        first = r->next;
        releaseLink(r);
        delete r;
    }
}

// The counter is shared by the battalions of every player and is also saved with the first
// battalion of an archive, so loading sets it again.
void battalion::resetIdCounter() {
    battalionCounter = 0;
}

void battalion::forgetActions() {
    // The packet's back pointer is cleared only when it still names this battalion; a packet that
    // has passed to another one is left as it is.
    if (actionPacket && actionPacket->battalion == this)
        actionPacket->battalion = nullptr;
    actionPacket = nullptr;
    // queueJob handed the engine a pointer to this battalion, so the engine has to be told before
    // the battalion goes.
    if (aiActionEngine* engine = owner ? owner->getActionEngine() : nullptr)
        engine->forgetBattalion(this);
}

// With an owner the player carries out the removal; without one the battalion hands its units on
// and deletes itself. Callers must treat the battalion as gone afterwards and return without
// touching its fields.
void battalion::removeSelf(bool dropAll) {
    if (owner) {
        owner->removeBattalion(this, dropAll);
        return;
    }
    handUnitsTo(dropAll);
    delete this;
}

aiResourceManager* battalion::resources() const {
    return owner ? owner->getResourceManager() : nullptr;
}

// Marks the job queued only once an engine has taken it. Without an owner or engine the flag stays
// clear, so a later call can try again.
void battalion::queueJob() {
    aiActionEngine* engine = owner ? owner->getActionEngine() : nullptr;
    if (!engine)
        return;
    engine->queueBattalionAction(action, kind, this);
    actionQueued = true;
    actionQueuedTime = now();
}

// ---- counts -------------------------------------------------------------------------------

int32_t battalion::getWanted(int32_t type) const {
    // Types count from 1 and the table from 0: type 3 is held in typeCounts[2]. A type that is no
    // unit type answers 0.
    return isUnitType(type) ? typeCounts[type - 1].wanted : 0;
}

int32_t battalion::getHave(int32_t type) const {
    return isUnitType(type) ? typeCounts[type - 1].have : 0;
}

bool battalion::isOrdered(int32_t type) const {
    return isUnitType(type) && typeCounts[type - 1].ordered != 0;
}

void battalion::setOrdered(int32_t type, bool on) {
    if (isUnitType(type))
        typeCounts[type - 1].ordered = on ? 1 : 0;
}

// Answers how many could not be entered: 0 for a unit type, or n unchanged for any other. Adding 2
// of a unit type raises both that type's wanted and wantedCount by 2, and the two must move
// together.
int32_t battalion::addUnitCount(int32_t type, int32_t n) {
    if (!isUnitType(type))
        return n;
    typeCounts[type - 1].wanted += n;
    wantedCount += n;
    return 0;
}

// Compares handles and searches the member list only. A construction robot known just by
// constructorRecord is not found here, which memberChanged relies on to tell the two cases apart.
battalionObject* battalion::findMember(const commandObj* unit) const {
    if (!unit)
        return nullptr;
    const int32_t handle = unit->handleRecord.handle;
    for (battalionObject* r = firstMember; r; r = r->next)
        if (r->handle == handle)
            return r;
    return nullptr;
}

// Recounts the member list and compares it with memberCount and each type's have. The first
// difference is written to why, which stays untouched when the counts agree. Wanted counts and
// open places are not checked.
bool battalion::countsAgree(char* why, int length) const {
    int32_t members = 0;
    int32_t have[kUnitTypes] = {};
    for (const battalionObject* r = firstMember; r; r = r->next) {
        ++members;
        if (isUnitType(r->type))
            ++have[r->type - 1];
    }
    if (members != memberCount) {
        std::snprintf(why, size_t(length), "battalion %d: %d members listed, %d counted",
                      int(battalionId), int(members), int(memberCount));
        return false;
    }
    for (int32_t t = 0; t < kUnitTypes; ++t)
        if (have[t] != typeCounts[t].have) {
            std::snprintf(why, size_t(length), "battalion %d: %d of type %d listed, %d counted",
                          int(battalionId), int(have[t]), int(t + 1), int(typeCounts[t].have));
            return false;
        }
    return true;
}

// ---- joining -----------------------------------------------------------------------------

void battalion::join(battalionObject* record) {
    // The owner and the unit's link are set before the record enters the list. The record must be
    // in no other list at this point, because its prev and next are overwritten.
    record->setOwner(this);
    if (commandObj* u = record->unit())
        u->battalion = record;
    // The first unit of the leader's type becomes leader and goes to the front of the list. While
    // a leader is set, further units of that type join at the end like the rest.
    const bool leads = record->type == leaderType && leaderHandle == 0;
    if (leads) {
        leaderHandle = record->handle;
        record->prev = nullptr;
        record->next = firstMember;
        if (firstMember)
            firstMember->prev = record;
        else
            lastMember = record;
        firstMember = record;
    } else {
        record->next = nullptr;
        record->prev = lastMember;
        if (lastMember)
            lastMember->next = record;
        else
            firstMember = record;
        lastMember = record;
        // Considered only for a unit that did not become leader, and only while no designated unit
        // is set.
        if (record->type == designatedType && designatedHandle == 0)
            designatedHandle = record->handle;
    }
    ++memberCount;
    if (isUnitType(record->type)) {
        ++typeCounts[record->type - 1].have;
        // The arrival settles the outstanding order for this type, so isOrdered answers false
        // again even if more of the type are still wanted.
        typeCounts[record->type - 1].ordered = 0;
    }
}

void battalion::afterJoin(battalionObject* record) {
    // A patrolling battalion sends the newcomer onto its path and gives no other order, so the job
    // below is neither queued nor issued.
    if (patrolPath) {
        if (commandObj* u = record->unit()) {
            u->joinPatrolPath(patrolPath, 0);
            if (u->patrolLink)
                u->patrolLink->nextWaypoint(-1);
        }
        return;
    }
    // A battalion that wants one unit and now has it is complete, so the job is queued for the
    // battalion as a whole. Defence and attack are left out, and their newcomers are ordered one
    // by one below.
    if (action != AP_ACTION_DEFEND && action != AP_ACTION_ATTACK && wantedCount == 1 &&
        memberCount == 1) {
        if (!actionQueued)
            queueJob();
        return;
    }
    // The record may come from another battalion or from an open place and still be marked as
    // arrived, so the mark is cleared before the new order.
    record->arrived = false;
    orderMember(record);
}

// Does not look at the wanted count: the caller decides whether there is room, as takeUnit does.
// An object of another type is ignored.
void battalion::addUnit(commandObj* object) {
    if (!object || !isUnitType(object->objType))
        return;
    auto* record = new battalionObject(object);
    join(record);
    afterJoin(record);
}

// The battalion takes over the record. The caller must not use it afterwards, since it may be
// deleted here, either refused for its type or replaced by an open place's record.
void battalion::addMember(battalionObject* record, bool reuseSpare) {
    if (!record)
        return;
    // Only units join a battalion: another record has no place here.
    if (!isUnitType(record->type)) {
        releaseLink(record);
        delete record;
        return;
    }
    if (reuseSpare) {
        // Points at the link that leads to the record rather than at the record, so taking out the
        // first open place and one further down are the same assignment.
        battalionObject** at = &spareRecords;
        while (*at && (*at)->type != record->type)
            at = &(*at)->next;
        if (battalionObject* spare = *at) {
            *at = spare->next;
            spare->next = spare->prev = nullptr;
            // The open place's record goes on with the newcomer's handle and keeps its own place
            // and memberTarget, so the replacement steps into the lost member's position. The
            // incoming record is then no longer needed.
            spare->handle = record->handle;
            releaseLink(record);
            delete record;
            record = spare;
        } else {
            // With no open place of the type the record itself is used, and the place and target
            // it had in its former battalion must not carry over.
            record->memberTarget = 0;
            record->place = objpos();
        }
    }
    join(record);
    afterJoin(record);
}

// Answers how many units were taken, 0 or 1. With 3 wanted and 3 present the unit is refused; with
// 2 present it is taken, into an open place of its type if there is one.
int32_t battalion::takeUnit(sob* unit) {
    if (!unit)
        return 0;
    const int32_t type = unit->objType;
    if (!isUnitType(type) || typeCounts[type - 1].have >= typeCounts[type - 1].wanted)
        return 0;
    battalionObject** at = &spareRecords;
    while (*at && (*at)->type != type)
        at = &(*at)->next;
    if (battalionObject* spare = *at) {
        // The open place of a lost member of the type takes the unit.
        *at = spare->next;
        spare->next = nullptr;
        spare->handle = unit->handleRecord.handle;
        unit->battalion = spare;
        // Passes false because this record has already been taken off the open places. With true
        // it would be matched against another open place, or lose its place and target if there
        // were none.
        addMember(spare, false);
    } else {
        addUnit(unit);
    }
    return 1;
}

// Changes the links and nothing else: memberCount and the type's have are the caller's to lower.
// The record's own links end null, so it can go into another list.
void battalion::unlinkMember(battalionObject* record) {
    if (record->prev)
        record->prev->next = record->next;
    else
        firstMember = record->next;
    if (record->next)
        record->next->prev = record->prev;
    else
        lastMember = record->prev;
    record->prev = record->next = nullptr;
}

// ---- leaving -----------------------------------------------------------------------------

void battalion::dropLeaving(commandObj* unit, battalionObject* record) {
    // Lowers the present counts but not the wanted ones. The record may be null when the unit was
    // known only as the construction robot.
    if (record) {
        unlinkMember(record);
        --memberCount;
        if (isUnitType(record->type))
            --typeCounts[record->type - 1].have;
        releaseLink(record);
        delete record;
    }
    // A robot can be a member and the construction robot at once, with a separate record for each,
    // so this one is looked for even after the member's record has gone.
    if (constructorRecord && constructorRecord->handle == unit->handleRecord.handle) {
        releaseLink(constructorRecord);
        delete constructorRecord;
        constructorRecord = nullptr;
    }
    if (leaderHandle == unit->handleRecord.handle)
        leaderHandle = 0;
}

// Settles the loss of a unit. The place is kept open or given up, and in several cases the whole
// battalion ends, so the caller must not rely on it afterwards. A unit that is neither a member
// nor the construction robot changes nothing.
void battalion::memberChanged(commandObj* unit, bool dropWanted) {
    if (!unit)
        return;
    const int32_t handle = unit->handleRecord.handle;
    battalionObject* record = findMember(unit);
    const bool isConstructor = constructorRecord && constructorRecord->handle == handle;
    if (!record && !isConstructor)
        return;

    // A flag capture whose leader nobody can replace is given up.
    if (action == AP_ACTION_CAPTURE && kind == AP_CTYPE_FLAG && handle == leaderHandle &&
        !passFlagGrab()) {
        aiResourceManager* manager = resources();
        // The cast gives null when the target is gone or is no flag, and then there is no request
        // to withdraw.
        auto* flag = dynamic_cast<terrFlag*>(obj_index_list::getObject(targetHandle));
        if (manager && flag && manager->isFlagCaptureRequested(flag))
            manager->withdrawFlagCapture(flag);
        // The unit leaves the lists before the battalion ends; otherwise handUnitsTo could pass
        // the leaving unit on to the pool with the others.
        dropLeaving(unit, record);
        removeSelf(false);
        return;
    }

    // A place is kept only when the caller did not ask to give it up and the battalion is
    // persistent. In every other case the wanted count falls with the member.
    const bool keepPlace = !dropWanted && persistent != 0;
    if (keepPlace && isConstructor) {
        // The construction goes back to waiting for a builder.
        if (aiResourceManager* manager = resources()) {
            // The construction is put back by whichever target it has, tried in this order: a
            // target object, a territory, and last a bare position.
            if (targetHandle != 0)
                manager->requeueForBuilder(resourceTable::kBuildings, buildingType, targetHandle);
            else if (targetTerritory)
                manager->requeueForTerritory(resourceTable::kBuildings, buildingType,
                                             targetTerritory);
            else
                manager->requeueAtPosition(resourceTable::kBuildings, buildingType, targetPosition);
        }
        dropLeaving(unit, record);
        removeSelf(false);
        return;
    }
    // The robot's record is outside the member list and its counts, so removing it leaves the
    // counts as they are and the battalion goes on.
    if (!record) {
        // Only the construction robot's record named it.
        dropLeaving(unit, nullptr);
        return;
    }

    if (keepPlace) {
        // Read before the count is lowered: with 1 member it is true and the count becomes 0.
        const bool wasLast = memberCount == 1;
        --memberCount;
        if (wasLast) {
            // The last builder is gone. If another robot is still recorded as the construction
            // robot, the job turns into a repair; otherwise the site's mark is taken back. An x of
            // 0 stands for no site chosen.
            if (action == AP_ACTION_CONSTRUCT || action == AP_ACTION_CONSTRUCT_EXACT_POS) {
                if (constructorRecord)
                    action = AP_ACTION_REPAIR;
                else if (buildSite.x != 0.0f)
                    markBuildingSite(buildingType, buildSite, false);
            }
            // Clearing the flag lets afterJoin queue the job again when a replacement arrives; it
            // queues nothing while the flag is set. The test includes repair because the action
            // may just have been changed above.
            if (action == AP_ACTION_CONSTRUCT || action == AP_ACTION_CONSTRUCT_EXACT_POS ||
                action == AP_ACTION_REPAIR)
                actionQueued = false;
            if (action == AP_ACTION_CAPTURE && kind != AP_CTYPE_FLAG) {
                commandObj* target = obj_index_list::getObject(targetHandle);
                player* neutral = cJxGamePlayers::getPlayer(0);
                aiRequestManager* requests = owner ? owner->getRequestManager() : nullptr;
                // The capture is requested anew only while the target still exists and belongs to
                // player 0. A target that someone owns by now is not asked for again.
                if (target && neutral && target->owner == neutral && requests)
                    requests->queueTargetRequest(
                        4, isUnitType(target->objType) ? AP_CTYPE_UNIT : AP_CTYPE_BUILDING,
                        uint32_t(targetHandle), -2);
                // Unlike other persistent jobs, a capture that has lost its last member does not
                // wait for a replacement. After this call the battalion and its records may be
                // deleted, so the code below compares the record's address but does not read the
                // record.
                removeSelf(true);
                if (unit->battalion == record)
                    unit->battalion = nullptr;
                return;
            }
        }
        // The member is taken out of the arrivals only if it had been counted and the job is not
        // queued yet. Clearing its mark keeps it from being counted a second time.
        if (!actionQueued && record->arrived) {
            record->arrived = false;
            --arrivedCount;
        }
    } else {
        // The last member takes the battalion with it. The count has not been lowered yet, so 1
        // means this unit alone, and its record is dropped along with the battalion's others.
        if (memberCount == 1) {
            removeSelf(true);
            return;
        }
        // The place goes with the unit: 3 members of 3 wanted become 2 of 2, so no replacement is
        // looked for.
        --memberCount;
        --wantedCount;
        if (isUnitType(record->type))
            --typeCounts[record->type - 1].wanted;
    }

    // The type's present count falls on both paths. For a kept place wanted stays above have, and
    // that gap is what lets takeUnit accept a replacement.
    if (isUnitType(record->type))
        --typeCounts[record->type - 1].have;
    unlinkMember(record);
    // Has to come before the handle is cleared, because the unit is found through the handle.
    releaseLink(record);
    if (keepPlace) {
        // A handle of 0 is what marks an open place, and readLists refuses any other value there.
        // The type, place and target stay for the replacement. This list is linked forwards only,
        // through next.
        record->handle = 0;
        record->next = spareRecords;
        spareRecords = record;
    } else {
        delete record;
    }
    // Reached when the robot was also a member and its place is given up; the other cases have
    // returned above.
    if (isConstructor) {
        releaseLink(constructorRecord);
        delete constructorRecord;
        constructorRecord = nullptr;
    }
    // The link may name another record of this battalion than the one just released. A link into a
    // different battalion is kept.
    if (unit->battalion && unit->battalion->owner == this)
        unit->battalion = nullptr;
    if (leaderHandle == handle)
        leaderHandle = 0;
}

// Moves a unit to the receiver, or out of the battalions altogether when there is none. True means
// this battalion has ended and must not be used again; false covers both a unit that was not here
// and a battalion that goes on.
bool battalion::removeUnit(commandObj* unit, battalion* receiver, bool dropWanted) {
    battalionObject* record = findMember(unit);
    if (!record || receiver == this)
        return false;
    const int32_t handle = unit->handleRecord.handle;
    removeFromTransportRequests(owner, handle);
    unlinkMember(record);
    --memberCount;
    if (isUnitType(record->type))
        --typeCounts[record->type - 1].have;
    // Without this the place stays wanted, but unlike in memberChanged no open-place record is
    // left behind, because the record goes with the unit.
    if (dropWanted) {
        --wantedCount;
        if (isUnitType(record->type))
            --typeCounts[record->type - 1].wanted;
    }
    // The leader that leaves leads no more, whether or not its place is given up.
    if (leaderHandle == handle)
        leaderHandle = 0;
    if (receiver) {
        // The receiver owns the record from here on and may replace it with one of its open
        // places, so it is not read again.
        receiver->addMember(record, true);
    } else {
        releaseLink(record);
        delete record;
    }

    // What decides is the number wanted, not the number present. With 2 wanted and one given up
    // the battalion goes on and answers false; giving up the last one brings the count to 0 and
    // ends it.
    if (wantedCount > 0) {
        if (action == AP_ACTION_CONSTRUCT && kind == AP_CTYPE_BUILDING && !constructorRecord) {
            if (buildSite.x != 0.0f)
                markBuildingSite(buildingType, buildSite, false);
            // The construction can be queued again once another unit joins.
            actionQueued = false;
        }
        --arrivedCount;
        return false;
    }
    if (action == AP_ACTION_CAPTURE && kind == AP_CTYPE_UNIT)
        if (aiRequestManager* requests = owner ? owner->getRequestManager() : nullptr)
            requests->queueTargetRequest(4, AP_CTYPE_UNIT, uint32_t(targetHandle), -2);
    // The members still listed are not dropped: false asks for them to be passed to the pool.
    removeSelf(false);
    return true;
}

bool battalion::dropOneOfType(int32_t type) {
    if (!isUnitType(type))
        return false;
    typeCount& counts = typeCounts[type - 1];
    // An empty place is given up before a unit is. With 2 present and 3 wanted, wanted becomes 2
    // and no unit leaves.
    if (counts.have < counts.wanted) {
        --counts.wanted;
        --wantedCount;
        // The order is cancelled only when nothing is missing any more. With 1 present and 3
        // wanted, one place goes, another is still missing and the type stays ordered.
        if (counts.have == counts.wanted)
            counts.ordered = 0;
        return false;
    }
    for (battalionObject* r = firstMember; r; r = r->next) {
        commandObj* u = r->type == type ? r->unit() : nullptr;
        if (!u)
            continue;
        // A unit aboard an existing carrier is not pulled out. The call gives up here without
        // trying another member of the type, so the caller may find nothing changed.
        if (u->inCargo != 0 && obj_index_list::getObject(u->inCargo))
            return false;
        // Returns at once, because the battalion may have been deleted with its last wanted place
        // and the loop must not read on.
        return removeUnit(u, owner ? owner->getNullBattalion() : nullptr, true);
    }
    return false;
}

void battalion::handUnitsTo(bool dropAll) {
    // Done first, so that no queued job refers to a battalion whose members are being taken away.
    forgetActions();
    battalion* pool = owner ? owner->getNullBattalion() : nullptr;
    // Starts from the head each time, as the record has left the list and may have been deleted by
    // the pool.
    while (battalionObject* record = firstMember) {
        unlinkMember(record);
        // Records of units that are gone join no pool.
        if (dropAll || !pool || !record->unit()) {
            releaseLink(record);
            delete record;
        } else {
            pool->addMember(record, true);
        }
    }
    // The counts of those present follow the emptied list. The wanted counts and the open places
    // stay.
    memberCount = 0;
    for (typeCount& counts : typeCounts)
        counts.have = 0;
    if (constructorRecord) {
        // The robot's record goes to the pool only while the AI is off and nothing else holds
        // the robot.
        commandObj* robot = constructorRecord->unit();
        if (!aiEnabled && pool && robot && robot->battalion == constructorRecord) {
            pool->addMember(constructorRecord, true);
        } else {
            releaseLink(constructorRecord);
            delete constructorRecord;
        }
        constructorRecord = nullptr;
    }
}

// ---- the archive -------------------------------------------------------------------------

void battalion::serialize(poCArchive& archive, bool loading) {
    // The number counter goes into the archive once, ahead of the first battalion's fields, so
    // that numbers given after loading carry on from the saved ones.
    if (archive._isFirstSerialize("battalion"))
        archive.serialize(battalionCounter, loading);
    aiArchive::word(archive, action, loading);
    aiArchive::word(archive, kind, loading);
    // The packet is the action engine's; the player checks that the two agree once both are read.
    archive.serialize(actionPacket, loading);
    archive.serialize(targetHandle, loading);
    archive.serialize(constructorRecord, loading);
    archive.serialize(targetPosition, loading);
    archive.serialize(buildSite, loading);
    aiArchive::word(archive, buildingType, loading);
    archive.serialize(reccePoint, loading);
    archive.serialize(arrivedCount, loading);
    for (int32_t& counter : counters)
        archive.serialize(counter, loading);
    // The counts travel as one block of 12 bytes a type: wanted, have and ordered, in that order.
    // When the block cannot be read, the counts are left as they were.
    aiArchive::block countsBlock;
    if (!loading) {
        for (const typeCount& c : typeCounts) {
            countsBlock.put(c.wanted);
            countsBlock.put(c.have);
            countsBlock.put(c.ordered);
        }
        countsBlock.write(archive);
    } else if (countsBlock.read(archive, kUnitTypes * 12)) {
        for (typeCount& c : typeCounts) {
            countsBlock.take(archive, c.wanted);
            countsBlock.take(archive, c.have);
            countsBlock.take(archive, c.ordered);
        }
    }
    archive.serialize(memberCount, loading);
    archive.serialize(wantedCount, loading);
    archive.serialize(firstMember, loading);
    archive.serialize(lastMember, loading);
    archive.serialize(spareRecords, loading);
    archive.serialize(priority, loading);
    archive.serialize(next, loading);
    archive.serialize(previous, loading);
    archive.serialize(owner, loading);
    aiArchive::block queuedBlock;
    if (!loading) {
        queuedBlock.put(actionQueued);
        queuedBlock.write(archive);
    } else if (queuedBlock.read(archive, 1)) {
        queuedBlock.take(archive, actionQueued);
    }
    aiArchive::word(archive, designatedType, loading);
    archive.serialize(designatedHandle, loading);
    aiArchive::word(archive, leaderType, loading);
    archive.serialize(leaderHandle, loading);
    archive.serialize(spareByte, loading);
    aiArchive::word(archive, formationKind, loading);
    archive.serialize(formationDirection, loading);
    archive.serialize(formationNumPoints, loading);
    archive.serialize(formationFirstRowNum, loading);
    archive.serialize(formationRowMult, loading);
    archive.serialize(formationArcAngle, loading);
    archive.serialize(sweepTimer, loading);
    // The territory, zone and patrol path by their numbers in the level's tables (-1 none).
    int32_t territoryNumber = loading ? -1 : territory::indexOf(targetTerritory);
    // Written as a position in the zone list, since a pointer would mean nothing after loading.
    // When loading, -1 is a placeholder until the archive's value is read.
    int32_t zoneNumber =
        loading || !targetZone || !theZoneList ? -1 : theZoneList->indexOfZone(targetZone);
    int32_t pathNumber = -1;
    // The leading colons name the class, because the member patrolPath hides it inside this
    // method. The loop does nothing when loading, and a path not found in the table is written as
    // -1.
    for (size_t i = 0; !loading && patrolPath && i < ::patrolPath::allPaths.size(); ++i)
        if (::patrolPath::allPaths[i] == patrolPath)
            pathNumber = int32_t(i);
    archive.serialize(territoryNumber, loading);
    archive.serialize(zoneNumber, loading);
    archive.serialize(pathNumber, loading);
    if (loading && !archive.isFailed())
        readTargets(archive, territoryNumber, zoneNumber, pathNumber);
    archive.serialize(persistent, loading);
    archive.serialize(stallReference, loading);
    archive.serialize(actionQueuedTime, loading);
    archive.serialize(lastRetargetTime, loading);
    archive.serialize(battalionId, loading);
    if (loading && !readLists(archive)) {
        // The records were not claimed, so the battalion lets go of them instead of freeing them
        // later. The present counts are cleared to match the empty lists.
        firstMember = lastMember = spareRecords = constructorRecord = nullptr;
        memberCount = 0;
        for (typeCount& c : typeCounts)
            c.have = 0;
    }
}

void battalion::readTargets(poCArchive& archive, int32_t territoryNumber, int32_t zoneNumber,
                            int32_t pathNumber) {
    // Without a zone list the count is 0, so -1 is the one number accepted and the list is not
    // read below. With 4 zones, -1 to 3 pass.
    const int32_t zoneCount = theZoneList ? theZoneList->getZoneCount() : 0;
    const auto pathCount = int32_t(::patrolPath::allPaths.size());
    if (!territory::readNumber(archive, territoryNumber, targetTerritory) || zoneNumber < -1 ||
        zoneNumber >= zoneCount || pathNumber < -1 || pathNumber >= pathCount) {
        archive.fail("battalion: territory %d, zone %d or patrol path %d is none of the level's",
                     int(territoryNumber), int(zoneNumber), int(pathNumber));
        return;
    }
    targetZone = zoneNumber >= 0 ? theZoneList->getZone(zoneNumber) : nullptr;
    patrolPath = pathNumber >= 0 ? ::patrolPath::allPaths[size_t(pathNumber)] : nullptr;
}

// The member list, the open places and the construction robot's record: each record once and
// this battalion's, the counts those of the lists; claimed only when all of it holds.
bool battalion::readLists(poCArchive& archive) {
    if (archive.isFailed())
        return false;
    // Shared by both lists and by the check of the robot's record, so a record that turns up in
    // two of these roles is refused.
    std::set<const battalionObject*> seen;
    std::vector<battalionObject*> members;
    std::vector<battalionObject*> spares;
    if (!checkList(archive, firstMember, lastMember, this, 0, true, seen, members, "member list") ||
        !checkList(archive, spareRecords, nullptr, this, 0, false, seen, spares, "open places"))
        return false;
    int32_t have[kUnitTypes] = {};
    for (const battalionObject* r : members) {
        // The type is checked before it is used as an index below. A member without a handle would
        // be an open place in the wrong list.
        if (!isUnitType(r->type) || r->handle == 0) {
            archive.fail("battalion: a member of type %d, handle %d", int(r->type), int(r->handle));
            return false;
        }
        ++have[r->type - 1];
    }
    // The stored counts are compared with the lists themselves, since later joins and departures
    // adjust them by one and would carry an error on.
    if (int32_t(members.size()) != memberCount) {
        archive.fail("battalion: %d members listed, %d counted", int(members.size()),
                     int(memberCount));
        return false;
    }
    for (int32_t t = 0; t < kUnitTypes; ++t)
        if (have[t] != typeCounts[t].have) {
            archive.fail("battalion: %d members of type %d listed, %d counted", int(have[t]),
                         int(t + 1), int(typeCounts[t].have));
            return false;
        }
    for (const battalionObject* r : spares)
        if (r->handle != 0 || !isUnitType(r->type)) {
            archive.fail("battalion: an open place holds handle %d", int(r->handle));
            return false;
        }
    if (constructorRecord &&
        (seen.count(constructorRecord) || archive.isClaimed(constructorRecord) ||
         constructorRecord->owner != this)) {
        archive.fail("battalion: the construction robot's record is taken or another's");
        return false;
    }
    for (battalionObject* r : members)
        archive.claim(r);
    for (battalionObject* r : spares) {
        // The open places are linked through next alone and prev was not checked, so whatever was
        // loaded there is cleared.
        r->prev = nullptr;
        archive.claim(r);
    }
    archive.claim(constructorRecord);
    return true;
}

// ---- nullBattalion ----------------------------------------------------------------------------

nullBattalion::nullBattalion() = default;

// The pool has no job and no formation: it draws nothing from the game's generator.
nullBattalion::nullBattalion(player* owner)
    : battalion(owner, AP_ACTION_NULL, AP_CTYPE_NULL, objpos(), 0, 0) {}

nullBattalion::~nullBattalion() {
    if (dyn)
        return;
    // These lists by type are the pool's own; the base class frees its member list and open places
    // in its own destructor.
    for (typeList& list : lists) {
        deleteRecords(list.first);
        list.last = nullptr;
        list.count = 0;
    }
}

// The type is used as an index unchecked, so callers test isPoolType first. The pool keeps its
// units here and not in the base class's member list, whose memberCount is not changed. A
// formation place from a former battalion is cleared.
void nullBattalion::append(battalionObject* record) {
    typeList& list = lists[record->type];
    record->setOwner(this);
    record->place = objpos();
    record->next = nullptr;
    record->prev = list.last;
    if (list.last)
        list.last->next = record;
    else
        list.first = record;
    list.last = record;
    ++list.count;
    if (commandObj* u = record->unit())
        u->battalion = record;
}

// Finds the list by the record's type, so the type must not change while the record is in the
// pool. Unlike unlinkMember it lowers the count itself.
void nullBattalion::unlink(battalionObject* record) {
    typeList& list = lists[record->type];
    if (record->prev)
        record->prev->next = record->next;
    else
        list.first = record->next;
    if (record->next)
        record->next->prev = record->prev;
    else
        list.last = record->prev;
    record->prev = record->next = nullptr;
    --list.count;
}

// The pool has no wanted count to fill, so any unit of a pool type is taken and answered with 1.
int32_t nullBattalion::takeUnit(sob* unit) {
    if (!unit || !isPoolType(unit->objType))
        return 0;
    addUnit(unit);
    return 1;
}

void nullBattalion::addUnit(commandObj* object) {
    if (object && isPoolType(object->objType))
        append(new battalionObject(object));
}

// The pool keeps no open places, so the second argument has no effect. The record belongs to the
// pool from here on and is deleted when its type has no list.
void nullBattalion::addMember(battalionObject* record, bool) {
    if (!record)
        return;
    if (!isPoolType(record->type)) {
        releaseLink(record);
        delete record;
        return;
    }
    append(record);
}

// The search covers just the list of the object's own type and compares handles. The pool keeps no
// place open for the lost unit, so the second argument is ignored.
void nullBattalion::memberChanged(commandObj* object, bool) {
    if (!object || !isPoolType(object->objType))
        return;
    battalionObject* record = nullptr;
    for (battalionObject* r = lists[object->objType].first; r && !record; r = r->next)
        if (r->handle == object->handleRecord.handle)
            record = r;
    if (!record)
        return;
    // A carrier that goes takes the boarding on it with it.
    if (object->isCarrier() && owner)
        if (battalion* boarding = owner->findBattalion(AP_ACTION_BOARD, AP_CTYPE_BUILDING, object))
            owner->removeBattalion(boarding, false);
    unlink(record);
    releaseLink(record);
    delete record;
}

// False on every path, even after a successful move, since the pool does not end when it loses a
// unit. Callers cannot tell from the answer whether the unit was found.
bool nullBattalion::removeUnit(commandObj* unit, battalion* receiver, bool) {
    if (!unit || !isPoolType(unit->objType) || receiver == this)
        return false;
    battalionObject* record = nullptr;
    for (battalionObject* r = lists[unit->objType].first; r && !record; r = r->next)
        if (r->handle == unit->handleRecord.handle)
            record = r;
    if (!record)
        return false;
    unlink(record);
    if (receiver) {
        receiver->addMember(record, true);
    } else {
        releaseLink(record);
        delete record;
    }
    return false;
}

// With false the pool stays as it is: its units are already where others would hand theirs. With
// true the records go and the units lose their links.
void nullBattalion::handUnitsTo(bool dropAll) {
    if (!dropAll)
        return;
    for (typeList& list : lists) {
        deleteRecords(list.first);
        list.last = nullptr;
        list.count = 0;
    }
}

// Types without a list answer 0 here, and null in the two finders below, so callers may pass an
// unchecked type.
int32_t nullBattalion::countOfType(int32_t type) const {
    return isPoolType(type) ? lists[type].count : 0;
}

battalionObject* nullBattalion::firstRecordOfType(int32_t type) const {
    return isPoolType(type) ? lists[type].first : nullptr;
}

// Skips records whose unit can no longer be found, so null can be the answer even when countOfType
// is above 0.
commandObj* nullBattalion::firstOfType(int32_t type) const {
    for (battalionObject* r = firstRecordOfType(type); r; r = r->next)
        if (commandObj* u = r->unit())
            return u;
    return nullptr;
}

// Compares squared distances over X and Z, so height does not matter and the caller must compare
// distSq with a squared range. With no robot the answer is null and distSq is kNoRobot.
commandObj* nullBattalion::nearestRobot(const objpos& position, float& distSq) const {
    commandObj* nearest = nullptr;
    distSq = kNoRobot;
    for (int32_t type = kFirstRobot; type <= kLastRobot; ++type)
        for (battalionObject* r = lists[type].first; r; r = r->next) {
            commandObj* u = r->unit();
            if (!u)
                continue;
            const float d = u->position.distanceSquaredXZ(position);
            // Strictly nearer, so the first robot found wins a tie: distances of 25, 9 and 9
            // choose the second. The search goes by type and then by list order, which makes the
            // choice repeatable.
            if (d < distSq) {
                distSq = d;
                nearest = u;
            }
        }
    return nearest;
}

bool nullBattalion::countsAgree(char* why, int length) const {
    // Starts at 1 because the lists are indexed by the type itself and slot 0 is unused.
    for (int32_t type = 1; type <= kPoolTypes; ++type) {
        int32_t n = 0;
        for (const battalionObject* r = lists[type].first; r; r = r->next)
            ++n;
        if (n != lists[type].count) {
            std::snprintf(why, size_t(length), "the pool: %d of type %d listed, %d counted", int(n),
                          int(type), int(lists[type].count));
            return false;
        }
    }
    return true;
}

void nullBattalion::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    battalion::serialize(archive, loading);
    // Loading goes into this local copy first. The pool's own lists are replaced only after every
    // type has passed its checks, so a failed archive leaves them as they were.
    typeList read[kPoolTypes + 1];
    for (int32_t type = 1; type <= kPoolTypes; ++type) {
        typeList& list = loading ? read[type] : lists[type];
        archive.serialize(list.count, loading);
        archive.serialize(list.first, loading);
        archive.serialize(list.last, loading);
    }
    if (!loading || archive.isFailed())
        return;
    // One set for all types, so a record listed under two of them is refused.
    std::set<const battalionObject*> seen;
    std::vector<battalionObject*> records[kPoolTypes + 1];
    for (int32_t type = 1; type <= kPoolTypes; ++type) {
        // The type is passed along here, so a record in the wrong type's list fails; unlink would
        // otherwise look for it in another list. The number of records must match the stored count
        // as well.
        if (!checkList(archive, read[type].first, read[type].last, this, type, true, seen,
                       records[type], "pool") ||
            int32_t(records[type].size()) != read[type].count) {
            archive.fail("nullBattalion: %d of type %d counted, %d listed", int(read[type].count),
                         int(type), int(records[type].size()));
            return;
        }
    }
    for (int32_t type = 1; type <= kPoolTypes; ++type) {
        // A separate pass, so nothing is claimed until the lists of all types have been checked.
        for (battalionObject* r : records[type])
            archive.claim(r);
        lists[type] = read[type];
    }
}

// ---- the checking build ----------------------------------------------------------------------

bool checkBattalionCounts(player* p) {
    // No player counts as agreement. Otherwise the check stops at the first battalion whose counts
    // differ, reports it and answers false, so later differences show only once that one is gone.
    if (!p)
        return true;
    char why[160];
    for (battalion* b = p->getFirstBattalion(); b; b = b->next)
        if (!b->countsAgree(why, int(sizeof why))) {
            gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
            eCError::handle("%s", why);
            return false;
        }
    // The pool is checked after the player's battalions, and its countsAgree compares the lists by
    // type instead of the member list. A player without a pool passes.
    if (battalion* pool = p->getNullBattalion(); pool && !pool->countsAgree(why, int(sizeof why))) {
        gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
        eCError::handle("%s", why);
        return false;
    }
    return true;
}
