// MultOrder: the lock-step order messages. Every command that changes the simulation is sent as
// a message stamped with the frame at which it must be carried out and goes to every machine
// (or, without other machines, into the local queue); once per frame processFrame carries out
// what has fallen due, in the same order on every machine. This module owns the message format:
// a 32-byte game-data header (the networking library's) and a kind byte with its payload.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;
class objpos;
struct syncReport;

// Message kinds (byte 32 of a message).
enum : uint8_t {
    OM_MAKEOBJECT = 0,
    OM_SENDMOVE = 1,
    OM_GRABFLAG = 2,
    OM_SENDATTACK = 3,
    OM_SENDLAYMINE = 4,
    OM_SENDINFECT = 5,
    OM_WALLSPLIT = 6,
    OM_BUILD = 7,
    OM_BUILDFG = 8,
    OM_OF = 9,
    OM_O = 10,
    OM_REMOVE = 11,
    OM_SENDATTACK_NME = 12,
    OM_UPDOWN = 13,
    OM_RELOAD = 14,
    OM_BOARD = 15,
    OM_UNLOAD = 16,
    OM_UNLOAD_SINGLE = 17,
    OM_CAPTURE = 18,
    OM_DISTRIBUTE = 19,
    OM_ORDER_REPAIT_BUILDING = 20,
    OM_SETRALLY = 21,
    OM_SEND_MY_FRAME_TIME = 22,
    OM_NEW_FRAME_TIME = 23,
    OM_SEND_MY_UN_TOTAL = 24,
    OM_RESIGN = 25,
    OM_STOP_ATTACK = 26,
    OM_RETURN_TO_BASE = 27,
    OM_OI = 28,
    OM_ORDER_REPAIR_BRIDGE = 29,
    OM_PATH_FOUND = 30,
    OM_KIND_COUNT = 31,
};

// What the route worker reports of a finished route request (the PATH_FOUND payload).
struct pathFoundReport {
    int32_t request = 0;
    float start[3] = {};
    float destination[3] = {};
    int32_t requestFrame = 0;
    int32_t doneFrame = 0;
    int16_t parameters[2] = {};
    uint8_t stateBits = 0;
    uint32_t routeCrc = 0;
};

class MultOrder : public poCPersistence {
  public:
    // The longest message the networking library carries whole, and the frames a networked
    // message waits before it is carried out.
    static constexpr int kBufferSize = 128;
    static constexpr int kNetworkDelay = 6;
    static constexpr int kRecordSize = 50;

    // Clears the sending-disabled flag.
    MultOrder();

    // ---- sending (the low byte of flags is the queue's add flags) ----
    void sendMakeObject(uint8_t kind, int32_t slot, int32_t objectType, const objpos& position);
    void sendMove(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags, int32_t value,
                  const objpos& a, const objpos& b, const objpos& marker, int32_t extra2,
                  int32_t unused, int32_t markerFlag, int32_t extra1, int32_t extra3);
    void sendTargetOrder(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                         commandObj* target);
    void sendUnloadSingle(uint8_t kind, int32_t type, int32_t carrier, int32_t passenger);
    void sendAttack(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags, const objpos& a,
                    const objpos& b, const objpos& c);
    void sendAttackEnemy(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                         int32_t unused, const objpos& a, const objpos& b, int32_t notStored,
                         int32_t target);
    void sendPositionOrder(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                           int32_t word0, const objpos& position);
    void sendRepairBridge(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags,
                          int32_t word0, const objpos& position, int32_t word4);
    void sendSetRally(uint8_t kind, int32_t type, commandObj* object, uint16_t flags,
                      const objpos& position);
    void sendUnitOrder(uint8_t kind, int32_t type, commandObj* unit, uint16_t flags);
    void sendOI(uint8_t kind, int32_t type, commandObj* unit, int32_t setting);
    void sendBuild(uint8_t kind, int32_t type, commandObj* object, int32_t key);
    void sendBuildFG(uint8_t kind, int32_t type, commandObj* object, int32_t value, uint8_t flags);
    void sendRemove(uint8_t kind, int32_t type, commandObj* building, uint8_t fromTail,
                    int32_t key);
    void sendWallSplit(uint8_t kind, int32_t type, commandObj* wall, int32_t notStored,
                       int32_t newType, int32_t value);
    // RESIGN for the player of the colour index; with the leave flag its machine leaves the
    // session when the order is carried out.
    void sendResign(int32_t colourIndex, uint8_t leave);
    // SEND_MY_UN_TOTAL with the world-state report and the sender's player index (never
    // recorded in a replay).
    void sendMyUnitTotal(const syncReport* report);
    void sendMyFrameTime(int32_t a, int32_t b);
    void sendPathFound(const pathFoundReport& report);
    // A prepared message of length bytes: the header is filled in and it is sent.
    void sendRaw(void* message, int length, bool record);
    // Shown every message this machine sends, header filled in, as it goes out (null: none).
    // For the test runner's record of what the computer players ordered; it must not send.
    using sentWatcher = void (*)(const uint8_t* bytes, int length);
    static void watchSent(sentWatcher watcher);
    // Shown every message this machine carries out (it passed the checks), with the player
    // number of the machine it came from, just before it acts (null: none). For the test
    // runner's record of what the machines carried out alike; it must not send.
    using carriedWatcher = void (*)(const uint8_t* bytes, int length, int32_t sender);
    static void watchCarriedOut(carriedWatcher watcher);
    // The handle of the object a message acts for (its unit, building or factory); 0 when its
    // kind names none or the bytes are too short to hold it.
    static int32_t actingHandle(const uint8_t* bytes, int length);

    // ---- sequence and frames ----
    // The counter, then advanced.
    int32_t nextSequence();
    void setSequence(int32_t sequence);
    void resetSequence();
    void setSendingDisabled(bool disabled);
    static bool isSendingDisabled();
    // While a recorded game is replayed, its orders come from the recording: whatever this
    // machine sends is dropped where it would be handed on (its header filled and its sequence
    // number taken, no watcher shown it), so that everything else moves as when it was recorded.
    static void setReplaying(bool replaying);
    static bool isReplaying();
    // A recorded message queued as its sender's to be carried out at the frame (its header's
    // due frame becomes that frame); false, and nothing queued, when its length is not its
    // kind's or its header's.
    static bool queueRecorded(const uint8_t* bytes, int length, int64_t frame);
    // The frame a message sent now is carried out at.
    static int64_t getExecutionFrame();

    // ---- receiving ----
    // Carries out every message due at the current frame, for every player.
    void processFrame();
    // Carries out the next message of the player number that is due; false when none is.
    bool dispatch(int32_t key);
    // Shows the waiting chat messages of a network game in the local player's message log.
    void receiveChat();
    // Waits for the file of the id and saves it; false when not networked (or the network
    // failed meanwhile).
    bool receiveFile(int32_t fileId);

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The kind's name; null for any other value.
    static const char* getKindName(int kind);
    // The message length of a kind (0 for an unknown kind).
    static int getKindLength(int kind);

    // The BUILD messages of ORDER_BUILD that this machine sent for the owner of the player
    // number (of the type; -1 any) and has not carried out yet. They are this machine's own:
    // they never reach the simulation.
    static int32_t getBuildsInFlight(int32_t ownerNumber, int32_t type = -1);

    // The class-wide state (tests and the saved game read it).
    static int32_t getProcessedCount();
    static const uint8_t* getLastMakeObjectRecord();
    // Everything back to a new program's values (tests run several games in one process).
    static void resetAll();
};
