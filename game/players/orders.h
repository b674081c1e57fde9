// Orders and order queues: orderPacket (one command: a type, nine payload words and a key),
// order (a queued packet with its unique order number, UON) and orderList, the queue every game
// object carries. The queue decides only the order of work; what an order does is up to the
// owning object (game_object::executeOrder and its per-frame logic).
#pragma once

#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>

class commandObj;
class game_object;

// Order types.
enum : int32_t {
    ORDER_NULL = 0,
    ORDER_MOVE = 1,
    ORDER_GRAB_FLAG = 2,
    ORDER_ATTACK = 3,
    ORDER_ATTACK_NME = 4,
    ORDER_STOP = 5,
    ORDER_BUILD = 6,
    ORDER_BUILD_NOW = 7,
    ORDER_UPGRADE = 8,
    ORDER_REPAIR = 9,
    ORDER_ATTACK_TFEAT = 10,
    ORDER_GO_UPDOWN = 12,
    ORDER_RELOAD = 13,
    ORDER_SELL = 14,
    ORDER_REPAIR_BUILDING = 15,
    ORDER_BOARD = 16,
    ORDER_UNLOAD = 17,
    ORDER_UNLOAD_SINGLE = 18,
    ORDER_CAPTURE = 19,
    ORDER_LAYMINE = 20,
    ORDER_MOVE_UNRESTRICTED = 21,
    ORDER_RETURN_TO_BASE = 22,
    ORDER_STOP_ATTACK = 23,
    ORDER_RESEARCH = 24,
    ORDER_INFECT = 25,
    ORDER_WALLSPLIT = 26,
    ORDER_SWITCH_WEAPON = 27,
    ORDER_SHIELD = 28,
    ORDER_CLOAK = 29,
    ORDER_TELEPORT = 30,
    ORDER_SETAUTOCHARGE = 31,
    ORDER_SETAGGRLEVEL = 32,
    ORDER_SETRALLY = 33,
    ORDER_CONVERT = 34,
    ORDER_GUARD = 35,
    ORDER_AWAIT_ALL_CLEAR = 36,
    ORDER_ALL_CLEAR = 37,
    ORDER_DISTRIBUTE = 38,
    ORDER_REPAIR_BRIDGE = 39,
    ORDER_RECHARGE = 40,
    ORDER_RELOADREPAIR = 41,
    // A carried pickup is put back on the ground (carried out at once, never queued).
    ORDER_DROP_PICKUP = 42,
};

// Add flags of orderList::add (0x01 and 0x04 mean nothing to it).
enum : uint8_t {
    ORDER_ADD_INTERRUPT = 0x02,
    ORDER_ADD_IMMEDIATE = 0x08,
    ORDER_ADD_CLOSE = 0x10,
    ORDER_ADD_REPLACE = 0x20,
    ORDER_ADD_MARK40 = 0x40,
    ORDER_ADD_MARK80 = 0x80,
};

class orderPacket : public poCPersistence {
  public:
    orderPacket() = default;
    explicit orderPacket(int32_t type) : type(type) {}
    orderPacket(int32_t type, int32_t word0);
    orderPacket(const orderPacket& other) = default;
    orderPacket& operator=(const orderPacket& other) = default;

    // The type's name for diagnostics; "unknown order" for 11, 38 and anything outside 0..42.
    static const char* getOrderName(int type);

    // Words 0..2, 3..5; setSecondaryPosition writes words 4..6.
    objpos getPosition() const { return positionAt(0); }
    objpos getTargetPosition() const { return positionAt(3); }
    void setTargetPosition(const objpos& p) { setPositionAt(3, p); }
    void setSecondaryPosition(const objpos& p) { setPositionAt(4, p); }
    // Where the in-game markers show the order; (-1, -1, -1) for types without a place and for
    // a stale target handle.
    void getMarkerPosition(objpos& out) const;

    // The payload words (0..8) as integers or floats, by the order type's convention.
    int32_t getInt(int word) const;
    void setInt(int word, int32_t v);
    float getFloat(int word) const;
    void setFloat(int word, float v);
    objpos positionAt(int first) const;
    void setPositionAt(int first, const objpos& p);

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int32_t type = ORDER_NULL;
    uint32_t payload[9] = {};
    // The order's key: a type to build, a research type, a request, a move's group; 0 none.
    int32_t value = 0;
};

class order : public poCPersistence {
  public:
    // Order flags.
    enum : uint8_t {
        kNew = 0x01,       // not yet started
        kSilent = 0x02,    // removed after its first start, the owner not told
        kSuspended = 0x04, // started again when it is head again
        kOneShot = 0x08,
        kMark10 = 0x10, // saved, read by nothing
        kMark20 = 0x20, // saved, read by nothing
        kAllFlags = 0x3F,
    };
    static constexpr int kUonSlots = 1024;

    // For loading only: neither numbered nor counted.
    order() = default;
    // A new order numbered in the UON table.
    explicit order(const orderPacket& packet);
    ~order() override;
    order(const order&) = delete;
    order& operator=(const order&) = delete;

    // Numbers the order (raising the generation) and files it in the table; 0 when the table is
    // full.
    static int32_t addUON(order* o);
    // Frees the number's slot when it holds exactly that number.
    static void killUON(int32_t number);
    // The order numbered so; null unless its slot holds exactly that number.
    static order* getOrderByUON(int32_t number);
    static bool isValidUON(int32_t number);
    // Empties the table and resets the generation and the live count (game start).
    static void clearUONTable();
    static order* findLast(order* o);
    static int32_t getLiveCount();
    static int16_t getGeneration();

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    orderPacket packet;
    order* next = nullptr;
    order* prev = nullptr;
    int32_t UON = 0;
    uint8_t flags = 0;
};

class orderList : public poCPersistence {
  public:
    // Queue flags.
    enum : uint8_t {
        open = 0x01,   // a new order may be added
        flush = 0x02,  // the processing step empties the queue
        locked = 0x04, // nothing is added and nextOrder does nothing
    };

    // Unbound, for an owner that is being loaded.
    orderList() = default;
    explicit orderList(game_object* owner) : owner(owner) {}
    // Deletes the orders left (the owner is not told: it is going too).
    ~orderList() override;
    orderList(const orderList&) = delete;
    orderList& operator=(const orderList&) = delete;

    // Queues a copy of the packet under the add flags; the new order, or null when the queue is
    // locked or closed.
    order* add(const orderPacket& packet, uint8_t addFlags);
    // The owner reports an order done: 0 the head, else the first order of the type. Re-opens
    // the queue; nothing while it is locked.
    void nextOrder(int type);
    // Removes the first order of the type whose value is key (any value for key 0), from the
    // tail backwards when fromTail.
    void removeOrder(int type, bool fromTail, int key);
    void remove(order* o);
    order* append(const orderPacket& packet);
    void moveToFront(order* o);
    void clear();
    // As clear, telling the owner's computer player of the build requests it drops.
    void clearCancellingRequests();
    // The per-frame step: starts a new head once (rescuing a unit on no-go ground first), drops
    // one-shot heads after their start, empties a flushed queue.
    void process();

    int countOrders(int type, int key) const;
    bool hasOrderOfType(int type) const;
    bool hasAttackOrderOn(int32_t handle) const;
    bool hasBuildNowOrder() const;
    bool hasBuildNowOfBuildingClass(int cls) const;
    bool hasBuildNowOfUnitClass(int cls) const;
    int countUpgradeOrders(int start) const;
    // Milliseconds until the queue of the building, or of the unit, is done; the unit's form also
    // gives where its last order leads (left as it is for types without a place).
    uint32_t estimateBuildQueueTime(commandObj* building) const;
    uint32_t estimateQueueTime(commandObj* unit, objpos& position) const;

    // A loaded list claims its orders; a chain that is not a clean list of count orders fails
    // the archive.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    order* head = nullptr;
    game_object* owner = nullptr;
    uint8_t flags = open;
    int16_t count = 0;

  private:
    void rescueFromNoGo();
    order* findFrom(int type, bool fromTail, int key) const;
};
