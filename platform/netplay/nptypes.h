// The values the network stand-in's calls exchange: player ids, session descriptions, send
// and player flags, capabilities, the receive signal, and the system messages that arrive
// through receive with the sender id 0.
#pragma once

#include "npguid.h"
#include "npresult.h"

#include <cstdint>

// Player ids are handed out by the session's host: unique within the session, never 0.
using npPlayerId = uint32_t;
// As a destination: every player but the sender, local ones included. As a sender: the
// system (the message is one of the npSys... records below).
inline constexpr npPlayerId npAllPlayers = 0;
inline constexpr npPlayerId npSystemPlayer = 0;

// Longest application message, in bytes.
inline constexpr uint32_t npMaxMessageSize = 2048;
// Longest player and session names, in bytes without the terminating zero.
inline constexpr uint32_t npMaxNameLength = 255;

// Player flags: given to createPlayer, reported by enumPlayers and getPlayerFlags.
enum : uint32_t {
    npPlayerServer = 0x1, // the session's server player (only the host may create one)
    npPlayerLocal = 0x2,  // reported only: the player lives on this machine
};

// Send flags. Every send is delivered reliably and in order per sender; npSendGuaranteed is
// accepted for that reason and changes nothing.
enum : uint32_t {
    npSendGuaranteed = 0x1,
    npSendAsync = 0x2, // answer npPending now and post npSysSendComplete when done
};

// Session flags. Only these two are examined; every other bit is kept and shown to the others
// as the host set it.
enum : uint32_t {
    // When the host is lost, the machine of the session that joined first takes over and the
    // others join it; without it a lost host ends the session.
    npSessionMigrateHost = 0x4,
    // No machine may join and no machine but the host may create players.
    npSessionJoinDisabled = 0x20,
};

struct npSessionDesc {
    uint32_t flags = 0;
    npGuid instance;    // this session; the host makes one when opened with a null one
    npGuid application; // the application that hosts it
    char name[npMaxNameLength + 1] = {};
    uint32_t maxPlayers = 0;     // 0: no limit
    uint32_t currentPlayers = 0; // reported only
    uint32_t user1 = 0;
    uint32_t user2 = 0;
};

// Copies a text into a name field, cut to npMaxNameLength bytes.
void npSetName(char (&field)[npMaxNameLength + 1], const char* text);

enum npOpenMode : uint32_t {
    npOpenCreate = 1, // host a new session described by the description given
    npOpenJoin = 2,   // join the enumerated session whose instance the description names
};

enum : uint32_t {
    npCapsGuaranteed = 0x1,     // every send arrives, in order per sender
    npCapsAsyncSupported = 0x2, // npSendAsync works
};

struct npCaps {
    uint32_t flags = 0;
    uint32_t maxMessageSize = 0;
    uint32_t maxPlayers = 0; // 0: no limit
};

// Fired (on a network thread, or on the sending thread for local deliveries) each time a
// message is queued for the player it was given with. It must not block; it is typically the
// setting of an auto-reset event shared by all local players. Off the network thread it must
// not call back into the interface either. On the network thread (npOnNetworkThread) it is
// fired with none of the interface's locks held: it may take and handle the messages there and
// then, saving a thread switch, as long as it never waits for something only that thread
// does (closing the session joins it).
struct npReceiveSignal {
    void (*fire)(void* context) = nullptr;
    void* context = nullptr;
};
// Whether the calling thread is the network thread of an open session.
bool npOnNetworkThread();

// System messages. Each begins with its type; receive hands them out with the sender id 0.
enum npSystemMessageType : uint32_t {
    npSysCreatePlayer = 1,  // a player joined on another machine
    npSysDestroyPlayer = 2, // a player left; its id is gone from the session on every machine
    npSysSessionLost = 3,   // the connection to the host is gone; the session has ended
    npSysSessionDesc = 4,   // the host changed the session description
    npSysSendComplete = 5,  // an asynchronous send finished
    npSysHost = 6,          // the host was lost and this machine has become the host
};

struct npSysMessage {
    uint32_t type;
};

struct npSysPlayerMessage { // npSysCreatePlayer, npSysDestroyPlayer
    uint32_t type;
    npPlayerId player;
    uint32_t flags; // npPlayerServer as created
    char name[npMaxNameLength + 1];
};

struct npSysSessionLostMessage {
    uint32_t type;
};

struct npSysHostMessage {
    uint32_t type;
};

struct npSysSessionDescMessage {
    uint32_t type;
    npSessionDesc desc;
};

struct npSysSendCompleteMessage {
    uint32_t type;
    npPlayerId from;
    npPlayerId to;
    uint32_t flags;
    uint32_t messageId;
    void* context;   // as given to send
    npResult result; // npOk, or why the message could not be delivered
};
