// MultOrder: filling, sending and carrying out the lock-step order messages. Messages are outside
// data: each is checked against its kind's length, order types, slots, keys and positions, and a
// message acting for a player in a network game must come from that player's machine (or the
// host's, for a computer or the neutral player) before anything is done with it; the books a
// build or removal keeps must be those of its building's owner.
#include "players/multorder.h"

#include "buildings/powerup.h"
#include "buildings/researchf.h"
#include "buildings/wall.h"
#include "catalogue/objinfo.h"
#include "ingame/persistcursor.h"
#include "mission/errorsinks.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/dummypanel.h"
#include "world/objindex.h"
#include "world/objpos.h"
#include "world/playerobjects.h"
#include "world/worldsync.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "oxlockstep.h"

namespace {

// Turns orders into byte messages of fixed layout and back again. The typed send operations fill
// the fields of their kind and go through sendMessage, which stamps sequence, execution frame and
// sender, then hands the bytes to the network or, in a solo game, to the local store. processFrame
// later drains the messages due for each player through dispatch, which checks their shape with
// wellFormed and lets carryOut act at once or queue an order on the unit. Senders, placesOf and
// the readers share the same byte offsets, so a layout has to change in all of them together.
poNDynCreate::factory<MultOrder> multOrderFactory("MultOrder");

// The header holds the packet type at 0, the length at 12, the sequence at 14, the execution frame
// at 16 and the sender's number at 24. The kind byte at 32 follows it directly, and the fields of
// each kind begin at 33.
constexpr int kHeader = 32;
constexpr int kKindByte = 32;
constexpr int32_t kGameDataType = 4;
constexpr int32_t kWallGateType = 42;

// The class-wide state.
int16_t sequenceCounter = 0;
// Holds back the frame-time and path reports; the order sends do not test it.
bool sendingDisabled = false;
// While set, handOn drops whatever this machine would send. queueRecorded goes to the store
// directly and so still works.
bool replaying = false;
int32_t processedCount = 0;
// carryOutMakeObject fills this from byte 32 on, so the header part keeps what a reset or a load
// left there.
uint8_t lastMakeObject[MultOrder::kRecordSize] = {};
// Sends come from the game thread and from the route worker (PATH_FOUND).
std::recursive_mutex sendLock;

// A BUILD of ORDER_BUILD this machine sent and has not carried out yet. The counts it will
// reserve change only when it is carried out (on every machine at one frame), so the click
// and the repeat subtract these from what they see, or two quick clicks could both pass one
// last allowance. Kept in the order sent; never part of the simulation.
struct buildInFlight {
    // landBuild finds an entry by handle and key, while getBuildsInFlight counts by owner number
    // and key.
    int32_t handle;
    int32_t ownerNumber;
    int32_t key;
};
std::vector<buildInFlight> buildsInFlight;

// The length counts the whole message, header and kind byte included. MAKEOBJECT is 33 bytes up to
// its fields, 1 for the slot, 4 for the type and 12 for the position, which makes 50.
struct kindInfo {
    const char* name;
    int length;
    // The ORDER_ types a message of the kind may carry (ORDER_NULL ends the list); an empty
    // list takes no type.
    int32_t types[6];
};

// Indexed by the kind byte, so the rows must stay in the order of the OM_ values. The row "O"
// already fills all six type places; a seventh type there needs a larger array in kindInfo.
const kindInfo kKinds[OM_KIND_COUNT] = {
    {"MAKEOBJECT", 50, {}},
    {"SENDMOVE", 103, {ORDER_MOVE}},
    {"GRABFLAG", 47, {ORDER_GRAB_FLAG}},
    {"SENDATTACK", 79, {ORDER_ATTACK}},
    {"SENDLAYMINE", 59, {ORDER_ATTACK_NME, ORDER_LAYMINE}},
    {"SENDINFECT", 59, {ORDER_INFECT}},
    {"WALLSPLIT", 49, {}},
    {"BUILD", 46, {ORDER_BUILD, ORDER_RESEARCH}},
    {"BUILDFG", 47, {ORDER_BUILD}},
    {"OF", 43, {ORDER_STOP}},
    {"O",
     43,
     {ORDER_SELL, ORDER_UNLOAD, ORDER_UPGRADE, ORDER_SHIELD, ORDER_CLOAK, ORDER_DROP_PICKUP}},
    {"REMOVE", 47, {ORDER_BUILD, ORDER_RESEARCH}},
    {"SENDATTACK_NME", 91, {ORDER_ATTACK_NME}},
    {"UPDOWN", 43, {ORDER_GO_UPDOWN}},
    {"RELOAD", 47, {ORDER_RELOAD}},
    {"BOARD", 47, {ORDER_BOARD}},
    {"UNLOAD", 103, {ORDER_UNLOAD}},
    {"UNLOAD_SINGLE", 47, {ORDER_UNLOAD_SINGLE}},
    {"CAPTURE", 47, {ORDER_CAPTURE}},
    {"DISTRIBUTE", 47, {ORDER_DISTRIBUTE}},
    {"ORDER_REPAIT_BUILDING", 59, {ORDER_REPAIR_BUILDING}},
    {"SETRALLY", 55, {ORDER_SETRALLY}},
    {"SEND_MY_FRAME_TIME", 42, {}},
    {"NEW_FRAME_TIME", 33, {}},
    {"SEND_MY_UN_TOTAL", 46, {}},
    {"RESIGN", 38, {}},
    {"STOP_ATTACK", 43, {ORDER_STOP_ATTACK}},
    {"RETURN_TO_BASE", 47, {ORDER_RETURN_TO_BASE}},
    {"OI", 45, {ORDER_SWITCH_WEAPON, ORDER_GUARD, ORDER_SETAGGRLEVEL}},
    {"ORDER_REPAIR_BRIDGE", 63, {ORDER_REPAIR_BRIDGE}},
    {"PATH_FOUND", 85, {}},
};

// One message being filled or read: little-endian fields at byte offsets.
struct message {
    // Zero-filled, so the gaps that a layout leaves between its fields go out as zeros and not as
    // stray memory.
    uint8_t bytes[MultOrder::kBufferSize] = {};

    // The fields sit at odd offsets such as 33, where a cast pointer would be misaligned; memcpy
    // works at any offset. The caller keeps the offset plus the field's size inside the buffer.
    template <class T> void put(int at, T v) { std::memcpy(bytes + at, &v, sizeof v); }
    template <class T> T get(int at) const {
        T v;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    }
    void putPosition(int at, const objpos& p) {
        put(at, p.x);
        put(at + 4, p.y);
        put(at + 8, p.z);
    }
    objpos position(int at) const {
        return objpos(get<float>(at), get<float>(at + 4), get<float>(at + 8));
    }
    // Refuses NaN and both infinities. The floats are 4 bytes apart: 9 floats from 47 cover the
    // bytes 47 to 82, which is three positions.
    bool finite(int at, int floats) const {
        for (int i = 0; i < floats; ++i)
            if (!std::isfinite(get<float>(at + 4 * i)))
                return false;
        return true;
    }
    uint8_t kind() const { return bytes[kKindByte]; }
};

netCSystem& net() {
    return networkSystem();
}

bool networked() {
    return net().isInitialized();
}

// Null becomes 0, the value that liveObject turns back into null on the receiving side.
int32_t handleOf(const commandObj* object) {
    return object ? object->handleRecord.handle : 0;
}

bool ownedByComputer(const game_object* object) {
    return object && object->owner && object->owner->isComputer();
}

// Computer players' AI runs on every machine; only the host's copy of its orders goes out.
bool clientOrderForComputer(const game_object* object) {
    // Without this test each client would send its own copy of the same computer order, and the
    // unit would get it once per machine.
    return networked() && !net().amIHost() && ownedByComputer(object);
}

int32_t localPlayerNumber() {
    const player* local = getLocalPlayer();
    return local ? local->getPlayerNumber() : 0;
}

MultOrder::sentWatcher sentWatch = nullptr;
MultOrder::carriedWatcher carriedWatch = nullptr;

void handOn(const uint8_t* bytes, int length, bool record) {
    // Tested before the watcher is called, so a replay neither reports nor sends anything.
    if (replaying)
        return;
    if (sentWatch)
        sentWatch(bytes, length);
    // In a solo game the message goes into the local store, and dispatch takes it out through the
    // same call as in a network game. Both kinds of game thus share one path for carrying out
    // orders.
    if (networked())
        net().sendGameData(bytes, length, record);
    else
        net().getStore()->addCopyOfPacket(bytes, length, record);
}

// Fills the header and hands the message on (sequence, frame, sender), under the send lock.
void sendMessage(message& m, uint8_t kind, bool record) {
    // The kind is used as an index without a test here, so the caller must pass a valid one.
    const int length = kKinds[kind].length;
    // Held from the numbering to the handing on. Otherwise the route worker could slip in between,
    // and messages would leave in another order than their sequence numbers.
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    m.put<int32_t>(0, kGameDataType);
    m.put<int16_t>(12, int16_t(length));
    m.put<int16_t>(14, sequenceCounter);
    // The sum is formed as int and cut back to 16 bits, so the counter wraps from 32767 to -32768
    // instead of overflowing.
    sequenceCounter = int16_t(sequenceCounter + 1);
    m.put<int64_t>(16, MultOrder::getExecutionFrame());
    m.put<int32_t>(24, localPlayerNumber());
    m.bytes[kKindByte] = kind;
    handOn(m.bytes, length, record);
}

// The kind has the layout the send operation fills.
bool kindIn(uint8_t kind, std::initializer_list<uint8_t> kinds) {
    for (uint8_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

// An order kind with the unit, type and flags at 33, 35 and 39 (target, unit and position
// layouts and their relatives).
void putUnitHead(message& m, int32_t type, commandObj* unit, uint16_t flags) {
    // These three fields end at byte 43, so a kind that adds nothing more, such as OM_O, is 43
    // bytes long. Target handles and positions follow from there.
    m.put<uint16_t>(33, flags);
    m.put<int32_t>(35, type);
    m.put<int32_t>(39, handleOf(unit));
}

// ---------------------------------------------------------------------------------------------
// Receiving

// The player number of the host's machine; -1 when none is known.
int32_t hostPlayerNumber() {
    netCSystem& n = net();
    // On the host's own machine the local player is the answer, so the interface need not be
    // asked.
    if (n.amIHost()) {
        const player* local = getLocalPlayer();
        return local ? local->getPlayerNumber() : -1;
    }
    npInterface* iface = n.getInterface();
    if (!iface)
        return -1;
    for (int i = 0; i < n.getNumPlayers(); ++i) {
        const netCPlayer* p = n.getPlayer(i);
        uint32_t flags = 0;
        // Elsewhere the host is the player whose flags, as the interface reports them, carry the
        // server bit. A player whose flags cannot be read is passed over.
        if (p && iface->getPlayerFlags(p->getId(), flags) == npOk && (flags & npPlayerServer))
            return p->getNumber();
    }
    return -1;
}

// A message acting for the player may be carried out when sent by that player's machine, or by
// the host for a computer or the neutral player (null stands for the neutral player).
bool sentFor(const player* acting, int32_t sender, const char* kindName) {
    // In a solo game there is no other machine to tell apart, so every message passes.
    if (!networked())
        return true;
    if (acting && acting->getPlayerNumber() == sender)
        return true;
    // A player of kind 1 is served by its own machine alone. If the host is player 1, its message
    // for player 2 of kind 1 is dropped, while the same message for a player 2 of another kind
    // passes.
    if ((!acting || acting->getKind() != 1) && sender == hostPlayerNumber())
        return true;
    trace("Dropped %s from player %d: it acts for player %d", kindName, int(sender),
          acting ? int(acting->getPlayerNumber()) : 0);
    return false;
}

player* playerInSlot(int slot) {
    // Slots come from message bytes and can be as high as 255, so the range is tested before the
    // look-up. An empty slot gives null as well.
    return slot >= 0 && slot < player::kPlayers ? cJxGamePlayers::getPlayer(slot) : nullptr;
}

bool typeAllowed(uint8_t kind, int32_t type) {
    // Empty places are skipped and not matched, so a message carrying ORDER_NULL as its type fails
    // for every kind that has a type field.
    for (int32_t t : kKinds[kind].types)
        if (t != ORDER_NULL && t == type)
            return true;
    return false;
}

// Research keys are the tech centre's technologies and the facility's levels; which building
// takes which is the research rule's (researchf::canQueueResearch).
bool buildKeyAllowed(int32_t type, int32_t key) {
    if (type == ORDER_RESEARCH)
        return key >= researchf::kFirstTechnology && key <= researchf::kLastResearch;
    // For a build the key is the object type to be made. It later serves as the index of the
    // owner's allowance, so 0 and negative keys must not get through.
    return key >= 1 && key <= 70;
}

// Where a kind keeps its ORDER_ type, unit handle and floats; -1 when it has none.
struct fieldPlaces {
    int type = -1;
    int unit = -1;
    int floatsAt = -1;
    int floats = 0;
};

// The offsets repeat what the send operations write. wellFormed uses them for the type and float
// checks, queueUnitOrder for the type, and carryOut and actingHandle for the unit. A wrong offset
// here would make valid messages fail or address another object.
fieldPlaces placesOf(uint8_t kind) {
    switch (kind) {
    case OM_MAKEOBJECT:
        return {-1, -1, 38, 3};
    case OM_SENDMOVE:
    case OM_UNLOAD:
        // The type and handle sit 4 bytes later than in the common unit layout, because a value
        // field takes 35 to 38. The nine floats are the positions at 47, 59 and 71.
        return {39, 43, 47, 9};
    case OM_GRABFLAG:
    case OM_RELOAD:
    case OM_BOARD:
    case OM_UNLOAD_SINGLE:
    case OM_CAPTURE:
    case OM_DISTRIBUTE:
    case OM_RETURN_TO_BASE:
    case OM_OF:
    case OM_O:
    case OM_UPDOWN:
    case OM_STOP_ATTACK:
        return {35, 39, -1, 0};
    case OM_SENDATTACK:
        return {35, 39, 43, 9};
    case OM_SENDLAYMINE:
    case OM_SENDINFECT:
    case OM_ORDER_REPAIT_BUILDING:
    case OM_ORDER_REPAIR_BRIDGE:
        return {35, 39, 47, 3};
    case OM_SETRALLY:
        return {35, 39, 43, 3};
    case OM_SENDATTACK_NME:
        // Two positions, at 47 and 59; the target handle at 87 is no float and is left out of the
        // check.
        return {39, 43, 47, 6};
    case OM_WALLSPLIT:
        return {-1, 41, -1, 0};
    case OM_BUILD:
    case OM_BUILDFG:
        return {37, 41, -1, 0};
    case OM_REMOVE:
        return {33, 37, -1, 0};
    case OM_OI:
        return {37, 41, -1, 0};
    case OM_PATH_FOUND:
        // Start at 37 and destination at 49, three floats each, ending before the request frame at
        // 61.
        return {-1, -1, 37, 6};
    default:
        return {};
    }
}

// The checks every message passes before its kind acts; false drops it.
bool wellFormed(const message& m, int length, int32_t sender) {
    // The kind indexes kKinds right away, so dispatch must have refused unknown kinds before
    // calling this.
    const uint8_t kind = m.kind();
    const kindInfo& info = kKinds[kind];
    // Both the bytes received and the length written in the header must equal the table's. After
    // this the fixed offsets of the kind lie within the data received, and the readers need no
    // further length tests.
    if (length != info.length || m.get<int16_t>(12) != info.length) {
        trace("Dropped %s: %d bytes, %d expected", info.name, length, info.length);
        return false;
    }
    const fieldPlaces places = placesOf(kind);
    if (places.type >= 0 && !typeAllowed(kind, m.get<int32_t>(places.type))) {
        trace("Dropped %s: order type %d", info.name, int(m.get<int32_t>(places.type)));
        return false;
    }
    if (places.floatsAt >= 0 && !m.finite(places.floatsAt, places.floats)) {
        trace("Dropped %s: a position that is not finite", info.name);
        return false;
    }
    switch (kind) {
    case OM_MAKEOBJECT: {
        const int32_t type = m.get<int32_t>(34);
        // The slot must hold a player, because carryOutMakeObject uses the pointer without another
        // test.
        if (!playerInSlot(m.bytes[33]) || type < 1 || type >= player::kTypes) {
            trace("Dropped MAKEOBJECT: slot %d, type %d", int(m.bytes[33]), int(type));
            return false;
        }
        return true;
    }
    case OM_WALLSPLIT: {
        // A wall piece splits only into the gate the panel asks for.
        const int32_t type = m.get<int32_t>(33);
        if (type != kWallGateType) {
            trace("Dropped WALLSPLIT: type %d", int(type));
            return false;
        }
        return true;
    }
    case OM_BUILD:
        // The slot names the player whose books change. Requiring a player there lets booksOfOwner
        // and changeBuildBooks work with a pointer that is not null.
        if (!buildKeyAllowed(m.get<int32_t>(37), m.get<int32_t>(33)) ||
            !playerInSlot(m.bytes[45])) {
            trace("Dropped BUILD: key %d, slot %d", int(m.get<int32_t>(33)), int(m.bytes[45]));
            return false;
        }
        return true;
    case OM_REMOVE:
        if (!buildKeyAllowed(m.get<int32_t>(33), m.get<int32_t>(41)) ||
            !playerInSlot(m.bytes[46])) {
            trace("Dropped REMOVE: key %d, slot %d", int(m.get<int32_t>(41)), int(m.bytes[46]));
            return false;
        }
        return true;
    case OM_SENDMOVE: {
        const int32_t buildType = m.get<int32_t>(35);
        // Zero marks a plain move. Any other value is the type the unit goes to build, and
        // queueUnitOrder charges it to the owner's allowance.
        if (buildType != 0 && !game_object::isCommandType(buildType)) {
            trace("Dropped SENDMOVE: build type %d", int(buildType));
            return false;
        }
        return true;
    }
    case OM_SEND_MY_UN_TOTAL:
        if (!playerInSlot(m.bytes[45]) || !std::isfinite(m.get<float>(37))) {
            trace("Dropped SEND_MY_UN_TOTAL: slot %d", int(m.bytes[45]));
            return false;
        }
        return true;
    case OM_PATH_FOUND:
        // The sender's number is handed on to the route request with the report, so it has to be a
        // real player number.
        if (sender < 1 || sender > netCSystem::kMaxPlayers) {
            trace("Dropped PATH_FOUND from player %d", int(sender));
            return false;
        }
        return true;
    default:
        return true;
    }
}

// The object of a live handle; null for 0 or a stale handle.
commandObj* liveObject(int32_t handle) {
    return obj_index_list::getObject(handle);
}

// A player's own order clears what its unit was keeping track of (computer units keep theirs).
void clearTracked(commandObj* unit) {
    if (!ownedByComputer(unit))
        unit->trackedHandle = 0;
}

order* queue(commandObj* unit, const orderPacket& packet, uint16_t flags) {
    // Only the low byte of the flags reaches the list: 0x0102 arrives as 2. Callers that keep
    // books test the result for null and change nothing when no order was added.
    return unit->orders.add(packet, uint8_t(flags & 0xFF));
}

// A weapon switch names one of the unit's weapons.
bool weaponAllowed(const commandObj* unit, int32_t weapon) {
    // Capped at 6, so a type that claims 8 weapons still accepts 0 to 5. A type without weapons
    // accepts none.
    int weapons = objectInfo::getMaxWeaponsOf(unit->type);
    if (weapons > 6)
        weapons = 6;
    return weapon >= 0 && weapon < weapons;
}

// Moves the fields of a message into the numbered slots of an order packet. A position takes three
// slots, so one set at 0 fills 0 to 2 and the next begins at 3. The slot numbers differ by kind
// and must suit whoever carries out the order.
void queueUnitOrder(const message& m, commandObj* unit) {
    const uint8_t kind = m.kind();
    const fieldPlaces places = placesOf(kind);
    orderPacket p(m.get<int32_t>(places.type));
    switch (kind) {
    case OM_SENDMOVE: {
        clearTracked(unit);
        p.setPositionAt(0, m.position(47));
        p.setPositionAt(3, m.position(59));
        // The three extras do not keep their message order: slot 6 takes the one at 99, slot 7 the
        // one at 87 and slot 8 the one at 95.
        p.setInt(6, m.get<int32_t>(99));
        p.setInt(7, m.get<int32_t>(87));
        p.setInt(8, m.get<int32_t>(95));
        p.value = m.get<int32_t>(35);
        const order* added = queue(unit, p, m.get<uint16_t>(33));
        // A build move takes one of its type from what may still be ordered into pending.
        if (added && p.value != 0 && unit->owner) {
            unit->owner->changeAllowance(p.value, -1);
            unit->owner->changePendingObjects(1);
        }
        const player* local = getLocalPlayer();
        // The local team is tested for null first; otherwise two different players without a team
        // would compare equal and count as allies.
        const bool sameTeam = unit->owner && local &&
                              (unit->owner == local ||
                               (local->getTeam() && unit->owner->getTeam() == local->getTeam()));
        // Marks the destination for the own side alone, so that a network opponent's move is not
        // shown. The order's UON ties the marker to it, with 0 when no order was added.
        if (m.get<int32_t>(91) == 2 && (sameTeam || !networked()))
            persistantCursor::markPosition(m.position(71), added ? added->UON : 0);
        return;
    }
    case OM_UNLOAD:
        p.setPositionAt(0, m.position(47));
        p.setPositionAt(3, m.position(59));
        // Here the value at 87 goes to slot 8, whereas a move puts it in slot 7. The message
        // layout is shared with SENDMOVE but the packet layout is not.
        p.setInt(8, m.get<int32_t>(87));
        p.value = m.get<int32_t>(35);
        queue(unit, p, m.get<uint16_t>(33));
        return;
    case OM_SENDATTACK:
        clearTracked(unit);
        // Two of the three positions go into the packet; the one at 67 is checked for finite
        // floats but not queued.
        p.setPositionAt(0, m.position(43));
        p.setPositionAt(3, m.position(55));
        queue(unit, p, m.get<uint16_t>(33));
        return;
    case OM_SENDATTACK_NME:
        clearTracked(unit);
        // The target handle takes slot 0, which moves the positions to slots 1 and 4.
        // sendAttackEnemy relies on slot 0 when it looks for a duplicate.
        p.setInt(0, m.get<int32_t>(87));
        p.setPositionAt(1, m.position(47));
        p.setPositionAt(4, m.position(59));
        queue(unit, p, m.get<uint16_t>(33));
        return;
    case OM_SENDLAYMINE:
    case OM_SENDINFECT:
    case OM_ORDER_REPAIT_BUILDING:
    case OM_ORDER_REPAIR_BRIDGE:
        clearTracked(unit);
        p.setInt(0, m.get<int32_t>(43));
        p.setPositionAt(1, m.position(47));
        // The position fills slots 1 to 3, so the bridge's extra word takes the next free one.
        if (kind == OM_ORDER_REPAIR_BRIDGE)
            p.setInt(4, m.get<int32_t>(59));
        queue(unit, p, m.get<uint16_t>(33));
        return;
    case OM_SETRALLY:
        clearTracked(unit);
        p.setPositionAt(0, m.position(43));
        queue(unit, p, m.get<uint16_t>(33));
        return;
    case OM_OF:
    case OM_O:
    case OM_UPDOWN:
    case OM_STOP_ATTACK:
        if (p.type == ORDER_DROP_PICKUP) {
            // Every machine puts the pickup down here, at the same frame.
            if (unit->carriedPowerup) {
                unit->carriedPowerup->placeOnGround();
                unit->carriedPowerup = nullptr;
            }
            return;
        }
        queue(unit, p, m.get<uint16_t>(33));
        return;
    case OM_OI:
        // The range test is for weapon switches; the settings of the other two order types are
        // passed on as they came.
        if (p.type == ORDER_SWITCH_WEAPON && !weaponAllowed(unit, m.get<int32_t>(33))) {
            trace("Dropped OI: weapon %d", int(m.get<int32_t>(33)));
            return;
        }
        p.setInt(0, m.get<int32_t>(33));
        // This layout has no flags field, so the way of adding is fixed here.
        queue(unit, p, ORDER_ADD_IMMEDIATE);
        return;
    case OM_BUILDFG:
        p.value = m.get<int32_t>(33);
        queue(unit, p, m.bytes[45]);
        return;
    default: // the target layout
        clearTracked(unit);
        // The target goes in as a handle and is not looked up at this point, so the object may be
        // gone by the time the order runs.
        p.setInt(0, m.get<int32_t>(43));
        queue(unit, p, m.get<uint16_t>(33));
        return;
    }
}

// The build books of a queued build: reserved when the order is queued (-1), given back when
// it is taken out again (+1). Every machine keeps them when the message is carried out.
void changeBuildBooks(player* owner, int32_t type, int32_t key, int32_t sign) {
    // The sign is that of the allowance; the pending and queued counts move the opposite way.
    // Queuing a build of key 12 with sign -1 lowers its allowance by 1 and raises the pending
    // objects by 1, and sign +1 undoes both. Research keeps just its queued count.
    if (type == ORDER_RESEARCH) {
        owner->changeQueuedResearch(key, -sign);
        return;
    }
    if (key != 0)
        owner->changeAllowance(key, sign);
    owner->changePendingObjects(-sign);
}

// This machine's own BUILD has arrived: it is no longer in flight, whatever it does now.
void landBuild(int32_t handle, int32_t type, int32_t key, int32_t sender) {
    // Builds sent by other machines were never listed here, so they must not remove an entry that
    // happens to match.
    if (type != ORDER_BUILD || sender != localPlayerNumber())
        return;
    for (auto it = buildsInFlight.begin(); it != buildsInFlight.end(); ++it)
        if (it->handle == handle && it->key == key) {
            // One arrival removes one entry: after two clicks for the same key the second stays
            // listed until its own message arrives. The return is needed because erase invalidates
            // the iterator.
            buildsInFlight.erase(it);
            return;
        }
}

// The books a BUILD or REMOVE keeps are its building owner's: a message naming another player's
// (which would charge or refund that player) is refused and reported.
bool booksOfOwner(const player* named, const commandObj* building, const char* kindName,
                  int32_t sender) {
    // wellFormed has already required a player in the named slot, so passing here also means that
    // the building has an owner.
    if (named == building->owner)
        return true;
    gameError.ignore("Dropped %s from player %d: it names the books of player %d, the building "
                     "is player %d's",
                     kindName, int(sender), named ? int(named->getPlayerNumber()) : -1,
                     building->owner ? int(building->owner->getPlayerNumber()) : -1);
    return false;
}

void carryOutBuild(const message& m, int32_t sender) {
    const int32_t key = m.get<int32_t>(33);
    const int32_t type = m.get<int32_t>(37);
    // Comes before every refusal below. A build that is then dropped would otherwise stay listed
    // and keep lowering what the player may still order.
    landBuild(m.get<int32_t>(41), type, key, sender);
    commandObj* object = liveObject(m.get<int32_t>(41));
    player* books = playerInSlot(m.bytes[45]);
    // A gone or infected building queues nothing and reserves nothing.
    if (!object || object->isInfected() || !sentFor(object->owner, sender, "BUILD") ||
        !booksOfOwner(books, object, "BUILD", sender))
        return;
    // Asked at the frame of execution, since the building's state may have changed since the order
    // was sent.
    if (type == ORDER_RESEARCH && !researchf::canQueueResearch(object, key))
        return;
    orderPacket p(type);
    p.value = key;
    // The books change only if the order was really added; reserving for a refused order would
    // lose the allowance, as no REMOVE could find it and give it back.
    if (queue(object, p, 0))
        changeBuildBooks(books, type, key, -1);
}

void carryOutRemove(const message& m, int32_t sender) {
    const int32_t type = m.get<int32_t>(33);
    const int32_t key = m.get<int32_t>(41);
    commandObj* building = liveObject(m.get<int32_t>(37));
    player* books = playerInSlot(m.bytes[46]);
    if (!building || !sentFor(building->owner, sender, "REMOVE") ||
        !booksOfOwner(books, building, "REMOVE", sender))
        return;
    // Deals with research already under way. It must come before the removal below, which lowers
    // the count that the single test looks at.
    if (type == ORDER_RESEARCH && building->getResearchType() == key) {
        const bool techCentre = building->objType == 37;
        // Type 37 cancels whenever the key is the one being researched. Types 36 and 47 cancel
        // only when a single order of that key is queued: with two queued, one is taken out and
        // the research goes on.
        const bool single = (building->objType == 36 || building->objType == 47) &&
                            building->orders.countOrders(ORDER_RESEARCH, key) == 1;
        if (techCentre || single)
            building->cancelResearch();
    }
    // Guards the refund: a second REMOVE for an order that is already gone finds a count of 0 and
    // gives nothing back.
    if (building->orders.countOrders(type, key) > 0) {
        building->orders.removeOrder(type, m.bytes[45] != 0, key);
        changeBuildBooks(books, type, key, +1);
    }
}

void carryOutMakeObject(const message& m, int32_t sender) {
    player* maker = playerInSlot(m.bytes[33]);
    if (!sentFor(maker, sender, "MAKEOBJECT"))
        return;
    // Keeps the kind byte and the fields; the header, which differs from send to send, is left
    // out.
    std::memcpy(lastMakeObject + 32, m.bytes + 32, MultOrder::kRecordSize - 32);
    const int32_t type = m.get<int32_t>(34);
    const objpos at = m.position(38);
    char diagnostic[160];
    std::snprintf(diagnostic, sizeof diagnostic, "OM_MAKEOBJECT %.10f  %.10f  %.10f \n",
                  double(at.x), double(at.y), double(at.z));
    // The fourth argument asks for a finished object, for which makeObject skips its building-site
    // check and calls onBuilt at once.
    if (commandObj* made = maker->makeObject(type, at, 1, 1, 1, 0)) {
        maker->noteCommandCentre(made);
        return;
    }
    // Pickups and mission objects are made without a command object to answer with; only a
    // command type that could not be made was charged for.
    if (game_object::isCommandType(type)) {
        // Undoes what player::countPlacedObject does: the allowance goes back up by one and the
        // pending count down by one.
        maker->changeAllowance(type, 1);
        maker->changePendingObjects(-1);
    }
}

void carryOutResign(const message& m, int32_t sender) {
    const int32_t colour = m.get<int32_t>(33);
    // Starts at 1, so slot 0 can never resign. The message names a colour and not a slot, and the
    // loop runs on, so every player of that colour for whom the sender may act is resigned.
    for (int slot = 1; slot < player::kPlayers; ++slot) {
        player* p = playerInSlot(slot);
        if (!p || p->getColourIndex() != colour || !sentFor(p, sender, "RESIGN"))
            continue;
        killPlayerObjects(p);
        p->setResigned(true);
        // The leave byte matters on the machine of the resigning player; the others just remove
        // the player's objects and note the resignation.
        if (p == getLocalPlayer() && networked() && m.bytes[37] != 0) {
            net().closeMe();
            // The shell leaves a game for a pending screen only from this state: left running,
            // this machine played on alone, out of the session.
            GAME_STATE = GAME_TO_FRONTEND;
            pendingFrontEndDialog = DIALOG_MAIN_MENU;
            pendingCommand = 0;
        }
    }
}

void carryOutPathFound(const message& m, int32_t sender) {
    pathFoundReport r;
    r.request = m.get<int32_t>(33);
    for (int i = 0; i < 3; ++i) {
        r.start[i] = m.get<float>(37 + 4 * i);
        r.destination[i] = m.get<float>(49 + 4 * i);
    }
    r.requestFrame = m.get<int32_t>(61);
    r.doneFrame = m.get<int32_t>(65);
    r.parameters[0] = m.get<int16_t>(69);
    r.parameters[1] = m.get<int16_t>(71);
    r.stateBits = m.bytes[77];
    r.routeCrc = m.get<uint32_t>(81);
    // A report that matches no request on this machine is dropped without a trace.
    if (apath* request = apath::findRequest(r))
        request->setReport(sender, r.doneFrame, r.stateBits, r.routeCrc);
}

// Who may send is tested in the branches and not here, because the player acted for is found
// differently: by slot, by colour or as the owner of the object. A new kind that acts for a player
// needs its own sentFor call or the default branch, which has one.
void carryOut(const message& m, int32_t sender) {
    const uint8_t kind = m.kind();
    switch (kind) {
    case OM_MAKEOBJECT:
        carryOutMakeObject(m, sender);
        return;
    case OM_BUILD:
        carryOutBuild(m, sender);
        return;
    case OM_REMOVE:
        carryOutRemove(m, sender);
        return;
    case OM_RESIGN:
        carryOutResign(m, sender);
        return;
    case OM_PATH_FOUND:
        carryOutPathFound(m, sender);
        return;
    case OM_SEND_MY_UN_TOTAL:
        if (sentFor(playerInSlot(m.bytes[45]), sender, "SEND_MY_UN_TOTAL"))
            storeSyncReport(m.bytes[45], m.get<int32_t>(33), m.get<float>(37), m.get<uint32_t>(41));
        return;
    case OM_SEND_MY_FRAME_TIME: // the frame time is only noted, which changes nothing
    case OM_NEW_FRAME_TIME:
        return;
    case OM_WALLSPLIT: {
        commandObj* piece = liveObject(m.get<int32_t>(41));
        // The handle may by now belong to some other object, so the piece must still be of type 41
        // at this frame.
        if (piece && sentFor(piece->owner, sender, "WALLSPLIT") && piece->objType == 41)
            wall::convertTo(piece, m.get<int32_t>(33));
        return;
    }
    default: {
        // The kinds that reach this branch all have a unit offset in placesOf. A new kind without
        // one needs its own case above, or -1 would be used as an offset.
        commandObj* unit = liveObject(m.get<int32_t>(placesOf(kind).unit));
        if (unit && sentFor(unit->owner, sender, kKinds[kind].name))
            queueUnitOrder(m, unit);
        return;
    }
    }
}

} // namespace

MultOrder::MultOrder() {
    // The flag is class-wide, so making any instance turns sending on again. When an archive is
    // read, serialize sets the saved value afterwards.
    sendingDisabled = false;
}

// ---------------------------------------------------------------------------------------------
// Sending

void MultOrder::sendMakeObject(uint8_t kind, int32_t slot, int32_t objectType,
                               const objpos& position) {
    // A kind with another layout is refused silently, as in the other send operations: its fields
    // would land at the wrong offsets.
    if (kind != OM_MAKEOBJECT)
        return;
    message m;
    m.bytes[33] = uint8_t(slot);
    m.put<int32_t>(34, objectType);
    m.putPosition(38, position);
    sendMessage(m, kind, true);
}

void MultOrder::sendMove(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                         int32_t value, const objpos& a, const objpos& b, const objpos& marker,
                         int32_t extra2, int32_t unused, int32_t markerFlag, int32_t extra1,
                         int32_t extra3) {
    // Both kinds share these offsets, but queueUnitOrder reads them differently: UNLOAD takes
    // neither the marker nor the extras at 95 and 99.
    if (!kindIn(kind, {OM_SENDMOVE, OM_UNLOAD}) || clientOrderForComputer(unit))
        return;
    message m;
    m.put<uint16_t>(33, flags);
    m.put<int32_t>(35, value);
    m.put<int32_t>(39, type);
    m.put<int32_t>(43, handleOf(unit));
    m.putPosition(47, a);
    m.putPosition(59, b);
    m.putPosition(71, marker);
    // Fills the gap between the marker and the extras; queueUnitOrder does not read it.
    m.put<int32_t>(83, unused);
    m.put<int32_t>(87, extra1);
    m.put<int32_t>(91, markerFlag);
    m.put<int32_t>(95, extra2);
    m.put<int32_t>(99, extra3);
    sendMessage(m, kind, true);
}

void MultOrder::sendTargetOrder(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                                commandObj* target) {
    if (!kindIn(kind, {OM_GRABFLAG, OM_RELOAD, OM_BOARD, OM_UNLOAD_SINGLE, OM_CAPTURE,
                       OM_DISTRIBUTE, OM_RETURN_TO_BASE}) ||
        clientOrderForComputer(unit))
        return;
    message m;
    putUnitHead(m, type, unit, flags);
    m.put<int32_t>(43, handleOf(target));
    sendMessage(m, kind, true);
}

void MultOrder::sendUnloadSingle(uint8_t kind, int32_t type, int32_t carrier, int32_t passenger) {
    // Whether a computer's order is held back is judged by the passenger's owner, not the
    // carrier's. A stale passenger handle gives null, which counts as nobody's, so the message
    // still goes out.
    if (kind != OM_UNLOAD_SINGLE || clientOrderForComputer(liveObject(passenger)))
        return;
    message m;
    m.put<uint16_t>(33, ORDER_ADD_INTERRUPT);
    m.put<int32_t>(35, type);
    m.put<int32_t>(39, carrier);
    m.put<int32_t>(43, passenger);
    sendMessage(m, kind, true);
}

void MultOrder::sendAttack(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                           const objpos& a, const objpos& b, const objpos& c) {
    if (kind != OM_SENDATTACK || clientOrderForComputer(unit))
        return;
    message m;
    putUnitHead(m, type, unit, flags);
    m.putPosition(43, a);
    m.putPosition(55, b);
    m.putPosition(67, c);
    sendMessage(m, kind, true);
}

void MultOrder::sendAttackEnemy(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                                int32_t unused, const objpos& a, const objpos& b, int32_t,
                                int32_t target) {
    if (kind != OM_SENDATTACK_NME || clientOrderForComputer(unit))
        return;
    const order* current = unit ? unit->orders.head : nullptr;
    // Compares with the order at the head alone, and only when no flags are given. The same target
    // further back in the list, or a send with flags, goes through.
    if (flags == 0 && current && current->packet.type == ORDER_ATTACK_NME &&
        current->packet.getInt(0) == target) {
        gameError.ignore("!!!WARNING!!! - Duplicate attack order ignored");
        return;
    }
    message m;
    m.put<uint16_t>(33, flags);
    m.put<int32_t>(35, unused);
    m.put<int32_t>(39, type);
    m.put<int32_t>(43, handleOf(unit));
    m.putPosition(47, a);
    m.putPosition(59, b);
    m.put<int32_t>(87, target);
    sendMessage(m, kind, true);
}

void MultOrder::sendPositionOrder(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                                  int32_t word0, const objpos& position) {
    if (!kindIn(kind, {OM_SENDLAYMINE, OM_SENDINFECT, OM_ORDER_REPAIT_BUILDING}) ||
        clientOrderForComputer(unit))
        return;
    message m;
    putUnitHead(m, type, unit, flags);
    m.put<int32_t>(43, word0);
    m.putPosition(47, position);
    sendMessage(m, kind, true);
}

void MultOrder::sendRepairBridge(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                                 int32_t word0, const objpos& position, int32_t word4) {
    if (kind != OM_ORDER_REPAIR_BRIDGE || clientOrderForComputer(unit))
        return;
    message m;
    putUnitHead(m, type, unit, flags);
    m.put<int32_t>(43, word0);
    m.putPosition(47, position);
    m.put<int32_t>(59, word4);
    sendMessage(m, kind, true);
}

void MultOrder::sendSetRally(uint8_t kind, int32_t type, commandObj* object, uint16_t flags,
                             const objpos& position) {
    if (kind != OM_SETRALLY || clientOrderForComputer(object))
        return;
    message m;
    putUnitHead(m, type, object, flags);
    m.putPosition(43, position);
    sendMessage(m, kind, true);
}

void MultOrder::sendUnitOrder(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags) {
    if (!kindIn(kind, {OM_OF, OM_O, OM_UPDOWN, OM_STOP_ATTACK}) || clientOrderForComputer(unit))
        return;
    message m;
    putUnitHead(m, type, unit, flags);
    sendMessage(m, kind, true);
}

void MultOrder::sendOI(uint8_t kind, int32_t type, commandObj* unit, int32_t setting) {
    if (kind != OM_OI || clientOrderForComputer(unit))
        return;
    message m;
    // The setting comes first here, with the type at 37 and the handle at 41. There is no flags
    // field, and the message ends at 45.
    m.put<int32_t>(33, setting);
    m.put<int32_t>(37, type);
    m.put<int32_t>(41, handleOf(unit));
    sendMessage(m, kind, true);
}

void MultOrder::sendBuild(uint8_t kind, int32_t type, commandObj* object, int32_t key) {
    if (kind != OM_BUILD || clientOrderForComputer(object))
        return;
    message m;
    m.put<int32_t>(33, key);
    m.put<int32_t>(37, type);
    m.put<int32_t>(41, handleOf(object));
    // The owner's player number serves as the slot that carryOutBuild looks up and compares with
    // the building's real owner. The fallback 0 names slot 0.
    m.bytes[45] = uint8_t(object && object->owner ? object->owner->getPlayerNumber() : 0);
    sendMessage(m, kind, true);
    // Research is not listed, which matches landBuild: it removes entries for ORDER_BUILD alone.
    if (type == ORDER_BUILD && object && object->owner) {
        std::lock_guard<std::recursive_mutex> hold(sendLock);
        buildsInFlight.push_back({handleOf(object), object->owner->getPlayerNumber(), key});
    }
}

void MultOrder::sendBuildFG(uint8_t kind, int32_t type, commandObj* object, int32_t value,
                            uint8_t flags) {
    if (kind != OM_BUILDFG || clientOrderForComputer(object))
        return;
    message m;
    m.put<int32_t>(33, value);
    m.put<int32_t>(37, type);
    m.put<int32_t>(41, handleOf(object));
    // The same byte holds the owner's slot in a BUILD; here it carries the flags for queuing.
    m.bytes[45] = flags;
    sendMessage(m, kind, true);
}

void MultOrder::sendRemove(uint8_t kind, int32_t type, commandObj* building, uint8_t fromTail,
                           int32_t key) {
    if (kind != OM_REMOVE || clientOrderForComputer(building))
        return;
    message m;
    m.put<int32_t>(33, type);
    m.put<int32_t>(37, handleOf(building));
    m.put<int32_t>(41, key);
    m.bytes[45] = fromTail;
    // At 46 and not 45 as in a BUILD, because 45 says which end of the list to remove from.
    m.bytes[46] = uint8_t(building && building->owner ? building->owner->getPlayerNumber() : 0);
    sendMessage(m, kind, true);
}

void MultOrder::sendWallSplit(uint8_t kind, int32_t, commandObj* wall, int32_t, int32_t newType,
                              int32_t) {
    if (kind != OM_WALLSPLIT || clientOrderForComputer(wall))
        return;
    message m;
    m.put<int32_t>(33, newType);
    // The order type here and the zero at 45 are not read when the message is carried out, but the
    // layout includes them: the last field ends at 49, the length the table demands.
    m.put<int32_t>(37, ORDER_WALLSPLIT);
    m.put<int32_t>(41, handleOf(wall));
    m.put<int32_t>(45, 0);
    sendMessage(m, kind, true);
}

void MultOrder::sendResign(int32_t colourIndex, uint8_t leave) {
    message m;
    m.put<int32_t>(33, colourIndex);
    // Nonzero makes the resigning player's machine close its session once the message is carried
    // out, not at the moment of sending.
    m.bytes[37] = leave;
    sendMessage(m, OM_RESIGN, true);
}

void MultOrder::sendMyUnitTotal(const syncReport* report) {
    if (!report)
        return;
    message m;
    m.put<int32_t>(33, report->handleCount);
    m.put<float>(37, report->randomDraw);
    m.put<uint32_t>(41, report->worldCrc);
    // The slot tells the receiver whose totals these are, and sentFor checks it against the
    // sender. Unlike the order sends, this one passes false for record.
    m.bytes[45] = uint8_t(player::localPlayerIndex);
    sendMessage(m, OM_SEND_MY_UN_TOTAL, false);
}

void MultOrder::sendMyFrameTime(int32_t a, int32_t b) {
    if (sendingDisabled)
        return;
    message m;
    m.put<int32_t>(33, a);
    m.put<int32_t>(37, b);
    m.bytes[41] = uint8_t(player::localPlayerIndex);
    sendMessage(m, OM_SEND_MY_FRAME_TIME, true);
}

void MultOrder::sendPathFound(const pathFoundReport& report) {
    // Tested before anything is built, so while sending is disabled a finished route takes no
    // sequence number.
    if (sendingDisabled)
        return;
    message m;
    m.put<int32_t>(33, report.request);
    for (int i = 0; i < 3; ++i) {
        m.put<float>(37 + 4 * i, report.start[i]);
        m.put<float>(49 + 4 * i, report.destination[i]);
    }
    m.put<int32_t>(61, report.requestFrame);
    m.put<int32_t>(65, report.doneFrame);
    m.put<int16_t>(69, report.parameters[0]);
    m.put<int16_t>(71, report.parameters[1]);
    // The bytes 73 to 76 and 78 to 80 are not set and go out as zeros; carryOutPathFound skips
    // them too.
    m.bytes[77] = report.stateBits;
    m.put<uint32_t>(81, report.routeCrc);
    sendMessage(m, OM_PATH_FOUND, true);
}

void MultOrder::sendRaw(void* bytes, int length, bool record) {
    // At least the kind byte must follow the header, and the whole has to fit the buffer.
    if (!bytes || length <= kHeader || length > kBufferSize)
        return;
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    message m;
    // Works on a copy, so the caller's bytes keep their old header. The length comes from the
    // caller and not from the kind table; a wrong one is dropped by wellFormed on arrival.
    std::memcpy(m.bytes, bytes, size_t(length));
    m.put<int32_t>(0, kGameDataType);
    m.put<int16_t>(12, int16_t(length));
    m.put<int16_t>(14, sequenceCounter);
    sequenceCounter = int16_t(sequenceCounter + 1);
    m.put<int64_t>(16, getExecutionFrame());
    m.put<int32_t>(24, localPlayerNumber());
    handOn(m.bytes, length, record);
}

void MultOrder::watchSent(sentWatcher watcher) {
    // The watcher is called under the same lock, possibly from the route worker, so it cannot
    // change in the middle of a send.
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    sentWatch = watcher;
}

void MultOrder::watchCarriedOut(carriedWatcher watcher) {
    carriedWatch = watcher;
}

int32_t MultOrder::actingHandle(const uint8_t* bytes, int length) {
    if (!bytes || length <= kKindByte)
        return 0;
    const int at = placesOf(bytes[kKindByte]).unit;
    // A truncated message gives 0 instead of a read past its end: a BUILD has its handle at 41 and
    // so needs at least 45 bytes.
    if (at < 0 || at + int(sizeof(int32_t)) > length)
        return 0;
    int32_t handle = 0;
    std::memcpy(&handle, bytes + at, sizeof handle);
    return handle;
}

// ---------------------------------------------------------------------------------------------
// Sequence and frames

int32_t MultOrder::nextSequence() {
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    const int16_t current = sequenceCounter;
    // Uses the number up, so the next message sent gets the one after it.
    sequenceCounter = int16_t(sequenceCounter + 1);
    return current;
}

void MultOrder::setSequence(int32_t sequence) {
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    // Cut to 16 bits like the counter itself: 65537 is stored as 1.
    sequenceCounter = int16_t(sequence);
}

void MultOrder::resetSequence() {
    setSequence(0);
    // A new game: nothing sent before it can still arrive.
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    buildsInFlight.clear();
}

int32_t MultOrder::getBuildsInFlight(int32_t ownerNumber, int32_t type) {
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    int32_t count = 0;
    // A negative type counts every build of the owner. With two builds of key 5 and one of key 9
    // in flight, asking for 5 gives 2 and asking for -1 gives 3.
    for (const buildInFlight& b : buildsInFlight)
        if (b.ownerNumber == ownerNumber && (type < 0 || b.key == type))
            ++count;
    return count;
}

void MultOrder::setSendingDisabled(bool disabled) {
    sendingDisabled = disabled;
}

bool MultOrder::isSendingDisabled() {
    return sendingDisabled;
}

void MultOrder::setReplaying(bool on) {
    // handOn reads the flag under this lock, so a send already under way finishes before the
    // change.
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    replaying = on;
}

bool MultOrder::isReplaying() {
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    return replaying;
}

bool MultOrder::queueRecorded(const uint8_t* bytes, int length, int64_t frame) {
    if (!bytes || length <= kKindByte || length > kBufferSize)
        return false;
    message m;
    std::memcpy(m.bytes, bytes, size_t(length));
    // An unknown kind has length 0, which never equals a length above 32, so this one test refuses
    // unknown kinds and wrong lengths alike.
    if (getKindLength(m.kind()) != length || m.get<int16_t>(12) != length)
        return false;
    // The recorded frame gives way to the one the caller wants the message carried out at. The
    // sender and the sequence stay as recorded.
    m.put<int64_t>(16, frame);
    net().getStore()->addCopyOfPacket(m.bytes, length, false);
    return true;
}

int64_t MultOrder::getExecutionFrame() {
    // In a network game an order is set some frames ahead, so that it can reach every machine
    // before the frame at which all of them carry it out. A solo game needs no such delay.
    return int64_t(gameClock.getFrameCount()) + (networked() ? kNetworkDelay : 0);
}

// ---------------------------------------------------------------------------------------------
// Receiving

void MultOrder::processFrame() {
    if (networked()) {
        netCSystem& n = net();
        for (int i = 0; i < n.getNumPlayers(); ++i) {
            const netCPlayer* p = n.getPlayer(i);
            if (!p)
                continue;
            const int32_t key = p->getNumber();
            // Goes on until nothing is due for this player. The players are drained one after
            // another, so when orders of one frame compete, the order of the players decides who
            // comes first.
            while (dispatch(key)) {
            }
        }
        return;
    }
    for (int slot = 0; slot < player::kPlayers; ++slot) {
        const player* p = cJxGamePlayers::getPlayer(slot);
        if (!p)
            continue;
        const int32_t key = p->getPlayerNumber();
        while (dispatch(key)) {
        }
    }
}

bool MultOrder::dispatch(int32_t key) {
    message m;
    bool late = false;
    const int64_t frame = gameClock.getFrameCount();
    const int length = net().getGameData(m.bytes, kBufferSize, frame, late, 1, key);
    // Zero means that nothing more is due for this player at this frame, and it is the one result
    // that ends the caller's loop.
    if (length == 0)
        return false;
    // Counted before the checks, so dropped messages are included.
    ++processedCount;
    if (networked() && late) {
        char diagnostic[64];
        std::snprintf(diagnostic, sizeof diagnostic, "%i :  %lld ", int(key),
                      static_cast<long long>(m.get<int64_t>(16)));
    }
    // Returns true although nothing was done: the message has been taken out, and later ones of
    // the same player must still be reached.
    if (length < 0 || length <= kKindByte) {
        trace("Dropped an order message of player %d: %d bytes", int(key), length);
        return true;
    }
    // Has to come before wellFormed, which uses the kind as an index. NEW_FRAME_TIME ends here as
    // well and never reaches the watcher.
    if (m.kind() >= OM_KIND_COUNT || m.kind() == OM_NEW_FRAME_TIME)
        return true;
    if (wellFormed(m, length, key)) {
        // Called before the message acts, so the watcher sees the state as it was. It also sees
        // messages that carryOut then refuses because of their sender.
        if (carriedWatch)
            carriedWatch(m.bytes, length, key);
        carryOut(m, key);
    }
    return true;
}

void MultOrder::receiveChat() {
    if (!networked())
        return;
    char text[1024];
    // The queue is emptied even when there is no local player to show the text to; those messages
    // are lost.
    while (net().getChatMessage(text, sizeof text)) {
        if (player* local = getLocalPlayer())
            local->getMessageLog().postObjectMessage(text, nullptr);
    }
}

bool MultOrder::receiveFile(int32_t fileId) {
    netCSystem& n = net();
    // Blocks the calling thread, looking again every 100 milliseconds, until the file is complete
    // or the session ends or fails.
    while (n.isInitialized() && !n.dplayFail()) {
        // A file is listed from its first message on; it is there once its last chunk came
        // (taken earlier, the rest of it would be dropped). Only this thread takes files out, so
        // the index found stays its own.
        const int index = n.findFile(fileId);
        const netCFileBuffer* listed = index >= 0 ? n.getFile(index, false) : nullptr;
        if (listed && listed->isComplete()) {
            // With true the file is taken out of the list and belongs to this function, which
            // deletes it whether or not the saving worked.
            netCFileBuffer* file = n.getFile(index, true);
            if (!file)
                return false;
            const bool saved = file->saveFile(file->getFilename());
            delete file;
            return saved;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The class-wide state

void MultOrder::serialize(poCArchive& archive, bool loading) {
    // The state belongs to the class, so the first instance in an archive handles it and later
    // ones add nothing.
    if (!archive._isFirstSerialize("MultOrder"))
        return;
    archive.serialize(lastMakeObject, 1, kRecordSize, loading);
    archive.serialize(processedCount, loading);
    // Goes through a local copy so that a loaded value is stored by setSequence under the send
    // lock.
    int16_t sequence = sequenceCounter;
    archive.serialize(sequence, loading);
    if (loading) {
        setSequence(sequence);
        // What this machine sent before the load belongs to the game it left.
        std::lock_guard<std::recursive_mutex> hold(sendLock);
        buildsInFlight.clear();
    }
    // Reading and writing run through the same calls, so their order is the archive's format:
    // record, processed count, sequence, then this flag.
    archive.serialize(sendingDisabled, loading);
}

const char* MultOrder::getKindName(int kind) {
    return kind >= 0 && kind < OM_KIND_COUNT ? kKinds[kind].name : nullptr;
}

int MultOrder::getKindLength(int kind) {
    // An unknown kind gives 0, on which queueRecorded relies.
    return kind >= 0 && kind < OM_KIND_COUNT ? kKinds[kind].length : 0;
}

int32_t MultOrder::getProcessedCount() {
    return processedCount;
}

const uint8_t* MultOrder::getLastMakeObjectRecord() {
    // Points at the live buffer, which the next MAKEOBJECT carried out overwrites; a caller that
    // needs the record longer must copy it.
    return lastMakeObject;
}

void MultOrder::resetAll() {
    // Clears the counters, flags and lists in one go under the lock. The two watchers are left in
    // place, so whoever set them must remove them.
    std::lock_guard<std::recursive_mutex> hold(sendLock);
    sequenceCounter = 0;
    sendingDisabled = false;
    replaying = false;
    processedCount = 0;
    std::memset(lastMakeObject, 0, sizeof lastMakeObject);
    buildsInFlight.clear();
}
