// Orders and order queues: the UON table, the queue's chain operations and add flags, the
// per-frame step with the no-go rescue, the queries and estimates, and the saved forms.
#include "players/orders.h"

#include "ai/aimanagers.h"
#include "catalogue/objinfo.h"
#include "oxmap.h"
#include "oxvector.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/trace.h"
#include "units/const_rob.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/freespace.h"
#include "world/objindex.h"
#include "world/sob.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<orderPacket> packetFactory("orderPacket");
poNDynCreate::factory<order> orderFactory("order");
poNDynCreate::factory<orderList> listFactory("orderList");

// The mask takes a number's low bits as its slot index, which works only while kUonSlots is a
// power of two. Since generations advance in steps of 0x400, kUonSlots must also be no more than
// 1024, or slot bits and generation bits would overlap.
constexpr int32_t kSlotMask = order::kUonSlots - 1;

// One entry of the number table. A free entry has a null ref and number 0 together; a filed one
// has an order whose number's low bits equal the entry's own index. Loading rejects any other mix.
struct uonSlot {
    order* ref;
    int32_t number;
};

uonSlot uonTable[order::kUonSlots];
// Raised by addUON and lowered by the order destructor, not by killUON, so freeing a slot alone
// does not change it.
int32_t liveCount = 0;
// Kept in 16 bits; raised by 0x400 per order, so it cycles through 64 values.
uint16_t generation = 0;

// Indexed by the order type's number, so the position of each entry matters: ORDER_MOVE is 1,
// ORDER_REPAIR_BRIDGE is 39. The null entries at 11 and 38 keep the later names in step and are
// reported as unknown by getOrderName.
const char* const kOrderNames[] = {
    "ORDER_NULL",
    "ORDER_MOVE",
    "ORDER_GRAB_FLAG",
    "ORDER_ATTACK",
    "ORDER_ATTACK_NME",
    "ORDER_STOP",
    "ORDER_BUILD",
    "ORDER_BUILD_NOW",
    "ORDER_UPGRADE",
    "ORDER_REPAIR",
    "ORDER_ATTACK_TFEAT",
    nullptr,
    "ORDER_GO_UPDOWN",
    "ORDER_RELOAD",
    "ORDER_SELL",
    "ORDER_REPAIR_BUILDING",
    "ORDER_BOARD",
    "ORDER_UNLOAD",
    "ORDER_UNLOAD_SINGLE",
    "ORDER_CAPTURE",
    "ORDER_LAYMINE",
    "ORDER_MOVE_UNRESTRICTED",
    "ORDER_RETURN_TO_BASE",
    "ORDER_STOP_ATTACK",
    "ORDER_RESEARCH",
    "ORDER_INFECT",
    "ORDER_WALLSPLIT",
    "ORDER_SWITCH_WEAPON",
    "ORDER_SHIELD",
    "ORDER_CLOAK",
    "ORDER_TELEPORT",
    "ORDER_SETAUTOCHARGE",
    "ORDER_SETAGGRLEVEL",
    "ORDER_SETRALLY",
    "ORDER_CONVERT",
    "ORDER_GUARD",
    "ORDER_AWAIT_ALL_CLEAR",
    "ORDER_ALL_CLEAR",
    nullptr,
    "ORDER_REPAIR_BRIDGE",
    "ORDER_RECHARGE",
    "ORDER_RELOADREPAIR",
    "ORDER_DROP_PICKUP",
};

bool isUnitType(int type) {
    return type >= 1 && type <= 31;
}

// The catalogue record of a type, null outside the table or when there is none.
objectInfo* recordOf(int type) {
    return type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// Moves a coordinate off a cell edge, so that the rescue move ends inside a cell.
float awayFromEdge(float v) {
    // Cells are one unit wide, so the fraction is the place within the cell. 12.9 becomes 12.5 and
    // 12.1 also becomes 12.5, while 12.2 to 12.8 stay as they are.
    const float f = std::fmod(v, 1.0f);
    if (f > 0.8f)
        return v - 0.4f;
    if (f < 0.2f)
        return v + 0.4f;
    return v;
}

} // namespace

// ---- orderPacket --------------------------------------------------------------------------------

orderPacket::orderPacket(int32_t type, int32_t word0) : type(type) {
    setInt(0, word0);
}

const char* orderPacket::getOrderName(int type) {
    // The range test must come before the table is read; the last test catches the null gaps
    // inside the range.
    if (type < 0 || type >= int(sizeof kOrderNames / sizeof kOrderNames[0]) || !kOrderNames[type])
        return "unknown order";
    return kOrderNames[type];
}

int32_t orderPacket::getInt(int word) const {
    return int32_t(payload[word]);
}

void orderPacket::setInt(int word, int32_t v) {
    payload[word] = uint32_t(v);
}

float orderPacket::getFloat(int word) const {
    // Payload words are stored as uint32_t, so a float is copied bit for bit with memcpy. A cast
    // would convert the number, and a pointer cast would break the aliasing rules.
    float f;
    std::memcpy(&f, &payload[word], sizeof f);
    return f;
}

void orderPacket::setFloat(int word, float v) {
    std::memcpy(&payload[word], &v, sizeof v);
}

// Reads three consecutive words as x, y and z, so first + 2 must still lie inside the payload.
// Which word a position starts at depends on the order type.
objpos orderPacket::positionAt(int first) const {
    return objpos(getFloat(first), getFloat(first + 1), getFloat(first + 2));
}

void orderPacket::setPositionAt(int first, const objpos& p) {
    setFloat(first, p.x);
    setFloat(first + 1, p.y);
    setFloat(first + 2, p.z);
}

// Finds the point an order refers to, by type: from the payload itself or from the present
// position of the target object. The result stays (-1, -1, -1) for types without a point and for a
// target handle that no longer finds an object, so callers must test for that.
void orderPacket::getMarkerPosition(objpos& out) const {
    out = objpos(-1.0f, -1.0f, -1.0f);
    switch (type) {
    case ORDER_MOVE:
    case ORDER_MOVE_UNRESTRICTED:
        out = positionAt(0);
        break;
    case ORDER_GRAB_FLAG:
    case ORDER_ATTACK_NME:
    case ORDER_RELOAD:
    case ORDER_BOARD:
    case ORDER_CAPTURE:
    case ORDER_INFECT:
        // Word 0 of these types is an object handle, not a coordinate. It is looked up on each
        // call, so the marker follows a moving target.
        if (commandObj* target = obj_index_list::getObject(getInt(0)))
            target->getPosition(out);
        break;
    case ORDER_ATTACK:
    case ORDER_ATTACK_TFEAT:
    case ORDER_LAYMINE:
        // Words 0 to 2 precede the position used here; the marker is the second triple, words 3 to
        // 5.
        out = positionAt(3);
        break;
    case ORDER_REPAIR:
    case ORDER_REPAIR_BUILDING:
    case ORDER_REPAIR_BRIDGE:
        // Word 0 holds something other than the position in the repair orders, so the triple is
        // words 1 to 3. estimateQueueTime relies on the same layout.
        out = positionAt(1);
        break;
    default:
        break;
    }
}

void orderPacket::serialize(poCArchive& archive, bool loading) {
    archive.serialize(type, loading);
    archive.serialize(payload, sizeof payload, 1, loading);
    archive.serialize(value, loading);
}

// ---- order and the UON table ---------------------------------------------------------------------

order::order(const orderPacket& p) : packet(p), flags(kNew) {
    UON = addUON(this);
}

order::~order() {
    // Objects the archive made or deletes are not counted (a loaded game brings its own count).
    if (!dyn)
        --liveCount;
    // An order deleted while still filed (an archive dropping what a failed load made) must not
    // leave its slot pointing at freed memory.
    uonSlot& slot = uonTable[UON & kSlotMask];
    if (slot.ref == this)
        slot = uonSlot{nullptr, 0};
}

// Files the order in the lowest free slot and returns its number: the slot index in the low bits,
// the generation above them. The generation moves on with each call, so a slot that is reused soon
// gives a different number and an old number no longer matches.
int32_t order::addUON(order* o) {
    generation = uint16_t(generation + 0x400);
    ++liveCount;
    for (int32_t i = 0; i < kUonSlots; ++i) {
        if (uonTable[i].ref)
            continue;
        // Slot 0 of generation 0 would be 0, which means no number: take the next generation.
        if (i == 0 && generation == 0)
            generation = uint16_t(generation + 0x400);
        // The generation is sign-extended from 16 bits, so numbers can be negative. Slot 3 with
        // generation 0x0400 gives 1027; slot 5 with generation 0x8000 gives -32763. Masking gives
        // back the slot in both cases.
        const int32_t number = int32_t(uint32_t(i) | uint32_t(int32_t(int16_t(generation))));
        uonTable[i] = uonSlot{o, number};
        return number;
    }
    trace("addUON - Trying to add a UON over an already existing UON");
    return 0;
}

void order::killUON(int32_t number) {
    uonSlot& slot = uonTable[number & kSlotMask];
    // The whole number is compared, not just the slot, so a stale number cannot free a slot that
    // now belongs to a newer order.
    if (number != 0 && slot.number == number)
        slot = uonSlot{nullptr, 0};
    else
        trace("order::killUON - Trying to kill a non-existant UON");
}

order* order::getOrderByUON(int32_t number) {
    return isValidUON(number) ? uonTable[number & kSlotMask].ref : nullptr;
}

// Zero is tested separately because free slots hold number 0 and would otherwise match it.
bool order::isValidUON(int32_t number) {
    return number != 0 && uonTable[number & kSlotMask].number == number;
}

// Empties the table without deleting any order. Orders still alive would lose their numbers, and
// destroying them later would take liveCount below zero, so lists should be emptied first.
void order::clearUONTable() {
    for (uonSlot& slot : uonTable)
        slot = uonSlot{nullptr, 0};
    generation = 0;
    liveCount = 0;
}

order* order::findLast(order* o) {
    while (o && o->next)
        o = o->next;
    return o;
}

int32_t order::getLiveCount() {
    return liveCount;
}

int16_t order::getGeneration() {
    return int16_t(generation);
}

void order::serialize(poCArchive& archive, bool loading) {
    // The table, count and generation are shared by all orders, so they go into an archive once,
    // with the first order serialized. The order's own fields follow for each one.
    if (archive._isFirstSerialize("order")) {
        int32_t count = liveCount;
        int16_t gen = int16_t(generation);
        archive.serialize(count, loading);
        archive.serialize(gen, loading);
        // Read into a copy: the table changes only when the whole of it is sound.
        static uonSlot read[kUonSlots];
        for (int32_t i = 0; i < kUonSlots; ++i) {
            uonSlot& slot = loading ? read[i] : uonTable[i];
            if (loading)
                slot = uonSlot{nullptr, 0};
            archive.serialize(slot.ref, loading);
            archive.serialize(slot.number, loading);
        }
        if (loading && !archive.isFailed()) {
            for (int32_t i = 0; i < kUonSlots; ++i) {
                // A slot passes only if it is wholly empty or if its number points back to it.
                // With slot 5, a number whose masked bits give 6 is refused, since a lookup by
                // that number would go to the wrong slot.
                const bool free = !read[i].ref && read[i].number == 0;
                const bool filed =
                    read[i].ref && read[i].number != 0 && (read[i].number & kSlotMask) == i;
                if (!free && !filed) {
                    archive.fail("order: UON table slot %d holds number %d", int(i),
                                 int(read[i].number));
                    return;
                }
            }
            std::memcpy(uonTable, read, sizeof uonTable);
            liveCount = count;
            generation = uint16_t(gen);
        }
    }
    archive.serialize(packet, loading);
    archive.serialize(next, loading);
    archive.serialize(prev, loading);
    archive.serialize(UON, loading);
    uint8_t saved = flags & kAllFlags;
    archive.serialize(saved, loading);
    if (loading)
        flags = saved & kAllFlags;
}

// ---- orderList ---------------------------------------------------------------------------------

orderList::~orderList() {
    // Deletes the chain directly instead of through remove, so the owner gets no orderRemoved
    // calls while the list is being destroyed. The next pointer is taken into head before the
    // order is freed.
    while (head) {
        order* o = head;
        head = o->next;
        order::killUON(o->UON);
        delete o;
    }
    count = 0;
}

// Makes the order and links it at the tail. It checks neither the open nor the locked flag and
// tells the owner nothing; add does that.
order* orderList::append(const orderPacket& packet) {
    order* o = new order(packet);
    ++count;
    if (!head) {
        head = o;
    } else {
        order* last = order::findLast(head);
        last->next = o;
        o->prev = last;
    }
    return o;
}

// Relinks an order that is already in this chain, so count does not change. Its neighbours are
// joined first, while its own prev and next still point at them.
void orderList::moveToFront(order* o) {
    if (!o || o == head)
        return;
    if (o->prev)
        o->prev->next = o->next;
    if (o->next)
        o->next->prev = o->prev;
    o->prev = nullptr;
    o->next = head;
    if (head)
        head->prev = o;
    head = o;
}

// Adds an order according to the add flags and returns it, or null when the list refuses it. The
// list keeps ownership, so the pointer is valid only until the order is removed.
order* orderList::add(const orderPacket& packet, uint8_t addFlags) {
    if (flags & locked)
        return nullptr;
    // Replacing empties the list and reopens it, so it works on a closed list, but not on a locked
    // one, which has already been turned away above.
    if (addFlags & ORDER_ADD_REPLACE) {
        // The head must be examined before clear deletes it: only a unit whose current order is
        // ORDER_ATTACK_NME gets the aggression change.
        if (owner && isUnitType(owner->type) && head && head->packet.type == ORDER_ATTACK_NME) {
            commandObj* unit = static_cast<commandObj*>(owner);
            if (unit->combat)
                unit->combat->addAggression(1);
        }
        if (owner && owner->type == 9)
            if (auto* builder = dynamic_cast<constRob*>(owner))
                builder->cancelQueuedBuilds();
        clear();
        flags |= open;
    }
    if (!(flags & open))
        return nullptr;
    // Closing happens after the open test, so this order is still accepted and later ones are
    // refused until something reopens the list: a replacing add, nextOrder, or a silent or
    // one-shot order finishing in process.
    if (addFlags & ORDER_ADD_CLOSE)
        flags &= uint8_t(~open);
    order* o = append(packet);
    // The owner is told while the order is still at the tail and before its flags are set below.
    // It receives the list's own copy of the packet, not the caller's.
    if (owner)
        owner->orderAdded(&o->packet);
    if (addFlags & ORDER_ADD_MARK40)
        o->flags |= order::kSuspended;
    if (addFlags & ORDER_ADD_MARK80)
        o->flags |= order::kMark20;
    else
        o->flags &= uint8_t(~order::kMark20);
    // An immediate order goes to the front and is silent: process carries it out without the no-go
    // rescue and then removes it, and remove does not report it to the owner.
    if (addFlags & ORDER_ADD_IMMEDIATE) {
        moveToFront(o);
        // The displaced head is marked suspended so that remove starts it afresh when the
        // interrupting order ends. With count 1 the new order is already the head and there is
        // nothing to suspend.
        head->flags |= order::kSilent;
    } else if ((addFlags & ORDER_ADD_INTERRUPT) && count != 1) {
        head->flags |= order::kSuspended;
        moveToFront(o);
    }
    return o;
}

// Unlinks, unfiles and deletes an order, which must belong to this list. The owner hears of it
// only if it was the head and not silent; an order dropped from the middle of the queue goes
// unreported.
void orderList::remove(order* o) {
    if (!o)
        return;
    --count;
    if (count <= 0) {
        count = 0;
        if (owner && !(o->flags & order::kSilent))
            owner->orderRemoved(&o->packet);
        head = nullptr;
    } else {
        if (o->prev)
            o->prev->next = o->next;
        if (o->next)
            o->next->prev = o->prev;
        if (o == head) {
            // Reported before head moves on, so the owner still sees the finished order as the
            // current one and its packet is still alive.
            if (owner && !(o->flags & order::kSilent))
                owner->orderRemoved(&o->packet);
            head = o->next;
            // An order that was interrupted has already lost kNew if it had been started. Setting
            // it again makes process execute it a second time; without this it would sit at the
            // head and never resume.
            if (head->flags & order::kSuspended) {
                head->flags |= order::kNew;
                head->flags &= uint8_t(~order::kSuspended);
            }
        }
    }
    order::killUON(o->UON);
    delete o;
}

void orderList::clear() {
    while (head)
        remove(head);
}

// Like clear, but first withdraws the resource manager's request for each ORDER_BUILD with a
// nonzero value. Without an owning player or manager it is the same as clear.
void orderList::clearCancellingRequests() {
    aiResourceManager* manager =
        owner && owner->owner ? owner->owner->getResourceManager() : nullptr;
    while (head) {
        const orderPacket& p = head->packet;
        if (manager && p.type == ORDER_BUILD && p.value != 0)
            manager->cancelBuildRequest(1, p.value);
        // The reference p points into the head order, so it must not be used after this call.
        remove(head);
    }
}

// Returns the first match from the chosen end. Key 0 matches any value, so an order whose value is
// 0 cannot be singled out by key.
order* orderList::findFrom(int type, bool fromTail, int key) const {
    order* o = fromTail ? order::findLast(head) : head;
    for (; o; o = fromTail ? o->prev : o->next)
        if (o->packet.type == type && (key == 0 || o->packet.value == key))
            return o;
    return nullptr;
}

// Ends an order: the head for type 0, otherwise the first of that type. The list is reopened even
// when it is empty or nothing matches, unless it is locked.
void orderList::nextOrder(int type) {
    if (flags & locked)
        return;
    flags |= open;
    if (!head)
        return;
    order* o = type == 0 ? head : findFrom(type, false, 0);
    if (o)
        remove(o);
    else
        trace("orderList::nextOrder - cannot find order with number passed");
}

// Unlike nextOrder, this ignores the locked flag, leaves the open flag alone and finds nothing
// without a trace.
void orderList::removeOrder(int type, bool fromTail, int key) {
    if (order* o = findFrom(type, fromTail, key))
        remove(o);
}

// Puts an unrestricted move in front of the current order when the owner stands on ground of class
// 0 and not on a bridge. Only types 1 to 19 and 27 to 31 are treated.
void orderList::rescueFromNoGo() {
    if (!owner)
        return;
    const int type = owner->type;
    if (!((type >= 1 && type <= 19) || (type >= 27 && type <= 31)))
        return;
    objpos here;
    owner->getPosition(here);
    if (attributeMap::getGroundClass(here, 0, 0, 1))
        return;
    oxCMap* map = the3dEngine ? the3dEngine->map : nullptr;
    if (map && map->isOnBridge(oxCVector3d(here.x, here.y, here.z)))
        return;
    sob* unit = static_cast<sob*>(owner);
    objpos spot = unit->lastFreePosition;
    // An x of exactly 0 is taken as no remembered position. A remembered spot equal to the present
    // one is no help either, so in both cases a search starts from where the unit stands.
    if (spot.x == 0.0f || (spot.x == here.x && spot.z == here.z)) {
        spot = here;
        findFreeSpaceAround(unit, spot, nullptr, 0.0f, true, 1.0f, true, nullptr);
    }
    spot.x = awayFromEdge(spot.x);
    spot.z = awayFromEdge(spot.z);
    // No free ground round it: a move within its own cell rescues nothing, and a route that needs
    // no step never ends the move, which would hold the unit (and its order) for good.
    if (int(spot.x) == int(here.x) && int(spot.z) == int(here.z)) {
        trace("Unit on a NOGO with no free ground round it: left to its order");
        return;
    }
    orderPacket move(ORDER_MOVE_UNRESTRICTED);
    move.setPositionAt(0, spot);
    trace("Unit on a NOGO, inserting unrestricted move");
    // Interrupting suspends the present order, which is started again once the move is removed.
    add(move, ORDER_ADD_INTERRUPT);
}

// Starts the head order if it is new, and does nothing to one already started. An order is
// executed once per kNew, so it runs again only after being suspended and resumed.
void orderList::process() {
    if (head && (head->flags & order::kNew)) {
        // The type test keeps the rescue move from triggering another rescue when it is executed
        // itself.
        if (!(head->flags & order::kSilent) && head->packet.type != ORDER_MOVE_UNRESTRICTED)
            rescueFromNoGo();
        // Read after the rescue, which may have put a different order at the head. The number is
        // copied because executeOrder may delete the order, and started is afterwards only
        // compared, never dereferenced.
        order* started = head;
        const int32_t number = started->UON;
        if (owner)
            owner->executeOrder();
        // The same order (by number too: a new order may reuse a freed address).
        if (head && head == started && head->UON == number) {
            head->flags &= uint8_t(~order::kNew);
            // Silent and one-shot orders are over as soon as they are executed. The list is
            // reopened in case such an order had closed it.
            if ((head->flags & (order::kSilent | order::kOneShot)) && !(flags & locked)) {
                flags |= open;
                remove(head);
            }
        }
    }
    if (flags & flush)
        clear();
}

// ---- queries and estimates ------------------------------------------------------------------------

int orderList::countOrders(int type, int key) const {
    int n = 0;
    for (const order* o = head; o; o = o->next)
        if (o->packet.type == type && (key == 0 || o->packet.value == key))
            ++n;
    return n;
}

bool orderList::hasOrderOfType(int type) const {
    return findFrom(type, false, 0) != nullptr;
}

bool orderList::hasAttackOrderOn(int32_t handle) const {
    for (const order* o = head; o; o = o->next)
        if (o->packet.type == ORDER_ATTACK_NME && o->packet.getInt(0) == handle)
            return true;
    return false;
}

bool orderList::hasBuildNowOrder() const {
    for (const order* o = head; o; o = o->next)
        if (o->packet.type == ORDER_BUILD_NOW ||
            (o->packet.type == ORDER_MOVE && o->packet.value != 0))
            return true;
    return false;
}

bool orderList::hasBuildNowOfBuildingClass(int cls) const {
    for (const order* o = head; o; o = o->next) {
        const int v = o->packet.value;
        // Types 32 to 70 are looked up as buildings here, while hasBuildNowOfUnitClass takes 1 to
        // 31, so one order can never count for both.
        if (o->packet.type != ORDER_BUILD_NOW || v < 32 || v > 70)
            continue;
        if (objectInfo* info = recordOf(v); info && int(info->getBuildingClassType()) == cls)
            return true;
    }
    return false;
}

bool orderList::hasBuildNowOfUnitClass(int cls) const {
    for (const order* o = head; o; o = o->next) {
        const int v = o->packet.value;
        if (o->packet.type != ORDER_BUILD_NOW || v < 1 || v > 31)
            continue;
        if (objectInfo* info = recordOf(v); info && int(info->getUnitClassType()) == cls)
            return true;
    }
    return false;
}

int orderList::countUpgradeOrders(int start) const {
    return start + countOrders(ORDER_UPGRADE, 0);
}

// Adds what is left on the building's timer for the head order to the full duration of each later
// order that takes time. With 40 left and two more builds of 100 each, the result is 240.
uint32_t orderList::estimateBuildQueueTime(commandObj* building) const {
    if (!head || !building)
        return 0;
    uint32_t total = building->timer ? building->timer->getRemaining() : 0;
    for (const order* o = head->next; o; o = o->next) {
        // Upgrades, repairs and sales are timed by the building's own type; only ORDER_BUILD is
        // timed by the type in the packet.
        int kind = -1, value = building->type;
        switch (o->packet.type) {
        case ORDER_BUILD:
            kind = 0;
            value = o->packet.value;
            break;
        case ORDER_UPGRADE:
            kind = 2;
            break;
        case ORDER_REPAIR:
            kind = 3;
            break;
        case ORDER_SELL:
            kind = 1;
            break;
        default:
            continue;
        }
        total += commandObjTimer(kind, value).getDuration(false);
    }
    return total;
}

// Estimates when the unit will have worked through its queue and sets position to where the last
// order leaves it. Moves add no time, so travel is not included. Position is left untouched for a
// null unit or a last order of a type not handled below, so the caller should set it beforehand.
uint32_t orderList::estimateQueueTime(commandObj* unit, objpos& position) const {
    if (!unit)
        return 0;
    if (!head) {
        unit->getPosition(position);
        return 0;
    }
    uint32_t total = unit->timer ? unit->timer->getRemaining() : 0;
    for (const order* o = head->next; o; o = o->next) {
        int kind = -1;
        switch (o->packet.type) {
        case ORDER_BUILD_NOW:
            kind = 0;
            break;
        case ORDER_REPAIR_BUILDING:
        case ORDER_REPAIR_BRIDGE:
            kind = 3;
            break;
        default:
            continue;
        }
        total += commandObjTimer(kind, o->packet.value).getDuration(false);
    }
    const order* last = order::findLast(head);
    switch (last->packet.type) {
    case ORDER_MOVE:
    case ORDER_BUILD_NOW:
        position = last->packet.positionAt(0);
        break;
    case ORDER_REPAIR_BUILDING:
    case ORDER_REPAIR_BRIDGE:
        position = last->packet.positionAt(1);
        break;
    default:
        break;
    }
    return total;
}

// ---- saved form ---------------------------------------------------------------------------------

void orderList::serialize(poCArchive& archive, bool loading) {
    archive.serialize(head, loading);
    archive.serialize(owner, loading);
    // Only these three flags are kept, and the mask is applied again on loading, so other bits in
    // an archive are ignored.
    uint8_t saved = flags & (open | flush | locked);
    archive.serialize(saved, loading);
    archive.serialize(count, loading);
    if (!loading)
        return;
    flags = saved & (open | flush | locked);
    if (archive.isFailed()) {
        // What the archive made is its own to delete.
        head = nullptr;
        count = 0;
        return;
    }
    // The chain must be a clean list of count orders: linked both ways, no order twice.
    int n = 0;
    const order* before = nullptr;
    for (const order* o = head; o; o = o->next) {
        // The test on n stops the walk as soon as the chain is longer than count, which also ends
        // a chain that loops: with count 2, a third order fails because n is already 2.
        if (o->prev != before || n >= count) {
            archive.fail("orderList: the chain of orders does not match its count of %d",
                         int(count));
            head = nullptr;
            count = 0;
            return;
        }
        before = o;
        ++n;
    }
    if (n != count) {
        archive.fail("orderList: count %d differs from its chain of %d orders", int(count), n);
        head = nullptr;
        count = 0;
        return;
    }
    // The list owns what it read; an order another list claimed already fails the archive, and
    // the chain is cut before it so that each order has one owner.
    n = 0;
    for (order* o = head; o; o = o->next, ++n) {
        if (!archive.claim(o)) {
            if (o->prev)
                o->prev->next = nullptr;
            else
                head = nullptr;
            // n is the number of orders claimed before the refused one, so count matches the
            // shortened chain: if the third order is refused, two remain.
            count = int16_t(n);
            return;
        }
    }
}
