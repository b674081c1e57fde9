// The network wire format: the records of the eighteen message types that the machines of a
// game exchange, their names and lengths, how they are built, padded and checksummed, and the
// checks a received message passes before any handler reads it.
//
// Every message begins with the 12-byte header `netMessage`: its type, a checksum (the finished
// CRC-32 of all bytes sent, computed with this field 0) and a sequence number (0, or the
// sender's history number for sequenced types). Integers are little-endian; bytes not named
// are 0. The records below are laid out byte for byte as they travel.
#pragma once

#include <cstdint>

enum netMessageType : uint32_t {
    netCHATSTRING = 0,
    netSEND_PING = 1,
    netRETURN_PING = 2,
    netSYNC = 3,
    netGDATA = 4,
    netRESEND = 5,
    netNEWID = 6,
    netNEWID_GOT = 7,
    netCOLOURS = 8,
    netREADY = 9,
    netFILE = 10,
    netFILESTART = 11,
    netFILEEND = 12,
    netPAUSE = 13,
    netSETUP = 14,
    netGOTSETUP = 15,
    netREQUESTSETUP = 16,
    netREQUESTCOLOURS = 17,
};

// Longest message, in bytes.
inline constexpr uint32_t netMaxMessageLength = 2048;
// Players that NEWID and COLOURS describe.
inline constexpr int netMaxInfoPlayers = 8;

#pragma pack(push, 1)

struct netMessage {
    uint32_t type;
    uint32_t checksum;
    uint32_t sequence;
};

struct netChatText {
    uint8_t mask;  // 255 everybody, else bit c - 1 for player colour c
    char text[32]; // zero-terminated
};

struct netChatMessage { // CHATSTRING, 49 bytes
    netMessage header;
    netChatText chat;
    uint8_t zero[4];
};

struct netPingMessage { // SEND_PING (26 bytes sent) and RETURN_PING (28)
    netMessage header;
    char text[16]; // "0SEND_PING" / "0RETURN_PING", the 0 replaced by the round's digit
};

struct netSyncMessage { // SYNC, 24 bytes
    netMessage header;
    uint8_t sync; // 1 ... 255
    uint8_t zero[3];
    int64_t frameTime; // ms
};

struct netGameDataMessage { // GDATA header; the order message follows at byte 32
    netMessage header;
    int16_t length;  // of the whole message, header included
    int16_t counter; // the sender's order counter
    int64_t frame;   // due frame
    uint32_t owner;
    uint32_t zero;
};

struct netResendMessage { // RESEND, 16 bytes
    netMessage header;
    uint32_t expected; // the sequence number the requester expects next
};

struct netPlayerInfoMessage { // NEWID and COLOURS, 76 bytes
    netMessage header;
    uint32_t id[netMaxInfoPlayers];
    int8_t colour[netMaxInfoPlayers]; // -1 none
    int8_t number[netMaxInfoPlayers]; // -1 none
    uint8_t human[netMaxInfoPlayers]; // 1 yes
    uint8_t ready[netMaxInfoPlayers]; // 1 yes
};

struct netGotIdMessage { // NEWID_GOT, 29 bytes
    netMessage header;
    char text[13]; // "0RETURN_GOTID", no terminator
    uint8_t zero[4];
};

struct netReadyMessage { // READY, 20 bytes
    netMessage header;
    uint32_t id;
    uint8_t ready;
    uint8_t zero[3];
};

struct netFileStartMessage { // FILESTART, 304 bytes
    netMessage header;
    int16_t length; // 304
    int16_t counter;
    uint8_t zero[16];
    char name[260]; // zero-terminated, at most 259 characters
    uint32_t size;
    uint32_t id;
    uint8_t zero2[4];
};

inline constexpr uint32_t netFileChunkSize = 1024;

struct netFileMessage { // FILE, 1072 bytes
    netMessage header;
    int16_t length; // 1072
    int16_t counter;
    uint8_t zero[16];
    uint32_t id;
    uint32_t dataLength; // 1 ... 1024
    uint32_t chunk;      // 0, 1, 2 ...
    uint8_t data[netFileChunkSize];
    uint8_t zero2[4];
};

struct netFileEndMessage { // FILEEND, 40 bytes
    netMessage header;
    int16_t length; // 40
    int16_t counter;
    uint8_t zero[16];
    uint32_t id;
    uint8_t zero2[4];
};

struct netGameSetup { // 48 bytes
    char mapName[32]; // zero-terminated
    uint32_t mapCRC;
    uint8_t maxPlayers; // used when the game was started by a lobby
    uint8_t gameType;
    uint16_t startCredits;
    uint16_t maxUnits;
    uint8_t maxTech;
    uint8_t randomStart;
    uint8_t randomOffset;
    uint8_t difficulty;
    uint8_t timeLimit;
    uint8_t reserved;
};

struct netSetupMessage { // SETUP, 60 bytes
    netMessage header;
    netGameSetup setup;
};

struct netGotSetupMessage { // GOTSETUP, 32 bytes
    netMessage header;
    char text[16]; // "0RETURN_GOTSETUP", no terminator
    uint8_t zero[4];
};

#pragma pack(pop)

// One player's entry of NEWID and COLOURS.
struct netPlayerInfoEntry {
    uint32_t id = 0;
    int8_t colour = -1;
    int8_t number = -1;
    bool human = false;
    bool ready = false;
};

// The name the log prints for a type; "UNKNOWN!!" for any other value.
const char* netMessageTypeName(uint32_t type);
// The length of a type's message (for GDATA its 32-byte header; 0 for PAUSE and unknown types).
uint32_t netMessageLength(uint32_t type);
// Whether the type goes through guaranteed delivery with history: numbered, and padded to an
// even length (SYNC, GDATA, RESEND and the three file messages).
bool netIsHistoryType(uint32_t type);
// Whether the type carries a sequence number from the sender's history.
bool netIsSequenced(uint32_t type);
// The length a message of the type travels with: one more for an odd history message.
uint32_t netWireLength(uint32_t type, uint32_t length);

// The finished CRC-32 of the message's bytes with its checksum field counted as 0.
uint32_t netComputeChecksum(const void* message, uint32_t length);
// Stores the checksum of the first `length` bytes (at least 12) in the message's header.
void netSealMessage(void* message, uint32_t length);
// True when the stored checksum matches the bytes.
bool netCheckMessage(const void* message, uint32_t length);
// Pads an odd history message with a zero byte (the buffer must have room) and returns the
// length it travels with; other messages keep theirs.
uint32_t netPadMessage(void* message, uint32_t length);

// Builders: each fills its whole record (zeroes first, type set, checksum and sequence 0) and
// returns the length the message is sent with before padding.
uint32_t netBuildChat(netChatMessage& m, const netChatText& chat);
// round 0 ... 9.
uint32_t netBuildPing(netPingMessage& m, bool answer, int round);
uint32_t netBuildSync(netSyncMessage& m, uint8_t sync, int64_t frameTime);
// The GDATA header and the order message after it, into a buffer of `capacity` bytes; 0 when
// the message would not fit or be longer than netMaxMessageLength. The length field is the
// unpadded total.
uint32_t netBuildGameData(void* buffer, uint32_t capacity, int16_t counter, int64_t frame,
                          uint32_t owner, const void* order, uint32_t orderLength);
uint32_t netBuildResend(netResendMessage& m, uint32_t expected);
// NEWID (newId) or COLOURS, from up to netMaxInfoPlayers entries (more are left out).
uint32_t netBuildPlayerInfo(netPlayerInfoMessage& m, bool newId, const netPlayerInfoEntry* entries,
                            int count);
uint32_t netBuildGotId(netGotIdMessage& m);
uint32_t netBuildReady(netReadyMessage& m, uint32_t id, bool ready);
// The name is cut to 259 characters.
uint32_t netBuildFileStart(netFileStartMessage& m, int16_t counter, const char* name, uint32_t size,
                           uint32_t id);
// At most netFileChunkSize data bytes are taken.
uint32_t netBuildFile(netFileMessage& m, int16_t counter, uint32_t id, const void* data,
                      uint32_t dataLength, uint32_t chunk);
uint32_t netBuildFileEnd(netFileEndMessage& m, int16_t counter, uint32_t id);
uint32_t netBuildSetup(netSetupMessage& m, const netGameSetup& setup);
uint32_t netBuildGotSetup(netGotSetupMessage& m);
// REQUESTSETUP or REQUESTCOLOURS: the header alone.
uint32_t netBuildRequest(netMessage& m, netMessageType type);

// Whether a received message may reach its handler: a known type, the length of its type (a
// history message possibly padded; a GDATA whose length field lies between 32 and the bytes
// received, which are that length padded), and fields the handlers index with in range (ping
// round digit, texts terminated inside their fields, file data length, player numbers and
// colours -1 ... 8). The checksum is checked separately. `why` receives the reason.
bool netValidateMessage(const void* message, uint32_t size, const char** why = nullptr);
