// Building, padding, checksumming and checking the messages of the wire format.
#include "netmessage.h"

#include "crc32.h"

#include <bit>
#include <cstddef>
#include <cstring>

// Builds outgoing messages as fixed records and checks incoming ones. The netBuild functions fill
// a record and return its length, mostly from kTypes, the table that also drives padding and
// validation. On the way out, padding comes first and sealing last, because the checksum covers
// the sequence number and the padding byte. On the way in, netCheckMessage compares the checksum
// and netValidateMessage tests the shape, so that a handler can copy the bytes into the record of
// that type.
static_assert(std::endian::native == std::endian::little,
              "the records are the little-endian wire layout");
// Records are copied to and from the wire byte for byte, so a changed member or packing would
// alter the format. These checks stop the build when a size or a listed offset moves.
static_assert(sizeof(netMessage) == 12);
static_assert(sizeof(netChatText) == 33);
static_assert(sizeof(netChatMessage) == 49);
static_assert(sizeof(netPingMessage) == 28);
static_assert(sizeof(netSyncMessage) == 24 && offsetof(netSyncMessage, frameTime) == 16);
static_assert(sizeof(netGameDataMessage) == 32 && offsetof(netGameDataMessage, frame) == 16 &&
              offsetof(netGameDataMessage, owner) == 24);
static_assert(sizeof(netResendMessage) == 16);
static_assert(sizeof(netPlayerInfoMessage) == 76 && offsetof(netPlayerInfoMessage, colour) == 44 &&
              offsetof(netPlayerInfoMessage, number) == 52 &&
              offsetof(netPlayerInfoMessage, human) == 60 &&
              offsetof(netPlayerInfoMessage, ready) == 68);
static_assert(sizeof(netGotIdMessage) == 29);
static_assert(sizeof(netReadyMessage) == 20);
static_assert(sizeof(netFileStartMessage) == 304 && offsetof(netFileStartMessage, name) == 32 &&
              offsetof(netFileStartMessage, size) == 292 &&
              offsetof(netFileStartMessage, id) == 296);
static_assert(sizeof(netFileMessage) == 1072 && offsetof(netFileMessage, id) == 32 &&
              offsetof(netFileMessage, data) == 44);
static_assert(sizeof(netFileEndMessage) == 40 && offsetof(netFileEndMessage, id) == 32);
static_assert(sizeof(netGameSetup) == 48 && offsetof(netGameSetup, mapCRC) == 32 &&
              offsetof(netGameSetup, startCredits) == 38 &&
              offsetof(netGameSetup, maxUnits) == 40 && offsetof(netGameSetup, timeLimit) == 46);
static_assert(sizeof(netSetupMessage) == 60);
static_assert(sizeof(netGotSetupMessage) == 32);

namespace {

// One row of what is known about a type. length is the exact size netValidateMessage demands, with
// two exceptions: for GDATA it is the header without the order, and PAUSE is accepted before sizes
// are compared.
struct TypeInfo {
    const char* name;
    uint32_t length;
    bool history;   // guaranteed delivery with history: padded to even
    bool sequenced; // numbered from the history
};

// Indexed by the type number itself, so the rows must stand in the order of the netMessageType
// values; a row out of place gives a type another one's length and flags.
const TypeInfo kTypes[] = {
    {"CHATSTRING", 49, false, false},   {"SEND_PING", 26, false, false},
    {"RETURN_PING", 28, false, false},  {"SYNC", 24, true, true},
    {"GDATA", 32, true, true},          {"RESEND", 16, true, false},
    {"NEWID", 76, false, false},        {"NEWID_GOT", 29, false, false},
    {"COLOURS", 76, false, false},      {"READY", 20, false, false},
    {"FILE", 1072, true, true},         {"FILESTART", 304, true, true},
    {"FILEEND", 40, true, true},        {"PAUSE", 0, false, false},
    {"SETUP", 60, false, false},        {"GOTSETUP", 32, false, false},
    {"REQUESTSETUP", 12, false, false}, {"REQUESTCOLOURS", 12, false, false},
};
constexpr uint32_t kTypeCount = sizeof kTypes / sizeof kTypes[0];

// The bounds check for type numbers read from the wire. Callers turn the null for an unknown type
// into a default: "UNKNOWN!!", length 0 or false.
const TypeInfo* typeInfo(uint32_t type) {
    return type < kTypeCount ? &kTypes[type] : nullptr;
}

// Clears the whole record first, so unused slots, text tails and the checksum and sequence fields
// go out as zeros unless filled later. It indexes kTypes without a check, so type must be one of
// the table's.
template <class T> uint32_t begin(T& m, netMessageType type) {
    std::memset(&m, 0, sizeof m);
    m.header.type = type;
    return kTypes[type].length;
}

// Cuts the text to leave room for the ending zero: a field of 16 bytes takes at most 15
// characters. Null text gives an empty string. Bytes after the zero are left as they were, which
// begin() has cleared.
void copyText(char* field, size_t size, const char* text) {
    const size_t n = text ? strnlen(text, size - 1) : 0;
    std::memcpy(field, text, n);
    field[n] = 0;
}

// Searches only inside the field, since text from another machine may have no end and strlen would
// run on past it.
bool terminated(const char* field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

// Always returns false, so a check can give its reason and leave in one statement. why may be
// null; the reasons are string literals, so the caller frees nothing.
bool fail(const char** why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

} // namespace

const char* netMessageTypeName(uint32_t type) {
    const TypeInfo* t = typeInfo(type);
    return t ? t->name : "UNKNOWN!!";
}

uint32_t netMessageLength(uint32_t type) {
    const TypeInfo* t = typeInfo(type);
    return t ? t->length : 0;
}

bool netIsHistoryType(uint32_t type) {
    const TypeInfo* t = typeInfo(type);
    return t && t->history;
}

bool netIsSequenced(uint32_t type) {
    const TypeInfo* t = typeInfo(type);
    return t && t->sequenced;
}

// Game data of 33 bytes takes 34 on the wire. The fixed lengths of the other history types are
// even already, so in practice only GDATA grows.
uint32_t netWireLength(uint32_t type, uint32_t length) {
    return netIsHistoryType(type) && (length & 1) ? length + 1 : length;
}

// Puts a zero in the place of the checksum field, so the result is the same before and after the
// sum is stored and the receiver can recompute it from the message as it came. Anything shorter
// than a header gives 0.
uint32_t netComputeChecksum(const void* message, uint32_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(message);
    if (length < sizeof(netMessage))
        return 0;
    CCrc32 crc;
    crc.addBuffer(p, offsetof(netMessage, checksum));
    crc.addLong(0);
    crc.addBuffer(p + offsetof(netMessage, sequence), length - offsetof(netMessage, sequence));
    return ~crc.getValue();
}

// Has to be the last change to a message, with the padded length: a sequence number or padding
// byte written afterwards would no longer match the sum.
void netSealMessage(void* message, uint32_t length) {
    if (length < sizeof(netMessage))
        return;
    const uint32_t sum = netComputeChecksum(message, length);
    std::memcpy(static_cast<uint8_t*>(message) + offsetof(netMessage, checksum), &sum, 4);
}

// length must be the one the message was sealed with, padding included. The stored sum is copied
// out with memcpy because the buffer need not be aligned.
bool netCheckMessage(const void* message, uint32_t length) {
    if (!message || length < sizeof(netMessage))
        return false;
    uint32_t stored = 0;
    std::memcpy(&stored, static_cast<const uint8_t*>(message) + offsetof(netMessage, checksum), 4);
    return stored == netComputeChecksum(message, length);
}

// The buffer needs one spare byte when a history message has an odd length. The message's own
// length field keeps the unpadded value, which is how the receiver finds the true end. The largest
// odd length, 2047, becomes 2048 and still fits the limit.
uint32_t netPadMessage(void* message, uint32_t length) {
    uint32_t type = 0;
    std::memcpy(&type, message, 4);
    const uint32_t wire = netWireLength(type, length);
    if (wire != length)
        static_cast<uint8_t*>(message)[length] = 0;
    return wire;
}

uint32_t netBuildChat(netChatMessage& m, const netChatText& chat) {
    const uint32_t length = begin(m, netCHATSTRING);
    m.chat.mask = chat.mask;
    copyText(m.chat.text, sizeof m.chat.text, chat.text);
    return length;
}

// Both directions share one record of 28 bytes, but SEND_PING returns 26 from the table; its text
// ends well before that.
uint32_t netBuildPing(netPingMessage& m, bool answer, int round) {
    const uint32_t length = begin(m, answer ? netRETURN_PING : netSEND_PING);
    copyText(m.text, sizeof m.text, answer ? "0RETURN_PING" : "0SEND_PING");
    // The round replaces the leading 0 of the text. A round outside 0 to 9 is sent as 0, since
    // netValidateMessage accepts nothing but a digit there.
    m.text[0] = char('0' + (round < 0 || round > 9 ? 0 : round));
    return length;
}

uint32_t netBuildSync(netSyncMessage& m, uint8_t sync, int64_t frameTime) {
    const uint32_t length = begin(m, netSYNC);
    m.sync = sync;
    m.frameTime = frameTime;
    return length;
}

// Writes header and order one after the other and returns their total: an order of 20 bytes gives
// 52. It returns 0, with the buffer untouched, when the message would not fit or a pointer is
// missing. An order of length 0 is built, but netValidateMessage refuses such a message.
uint32_t netBuildGameData(void* buffer, uint32_t capacity, int16_t counter, int64_t frame,
                          uint32_t owner, const void* order, uint32_t orderLength) {
    const uint32_t total = uint32_t(sizeof(netGameDataMessage)) + orderLength;
    if (!buffer || (orderLength && !order) || total > netMaxMessageLength || total > capacity)
        return 0;
    netGameDataMessage m;
    begin(m, netGDATA);
    m.length = int16_t(total);
    m.counter = counter;
    m.frame = frame;
    m.owner = owner;
    // The header is built in a local record and copied, because buffer may have any alignment.
    std::memcpy(buffer, &m, sizeof m);
    if (orderLength)
        std::memcpy(static_cast<uint8_t*>(buffer) + sizeof m, order, orderLength);
    return total;
}

uint32_t netBuildResend(netResendMessage& m, uint32_t expected) {
    const uint32_t length = begin(m, netRESEND);
    m.expected = expected;
    return length;
}

uint32_t netBuildPlayerInfo(netPlayerInfoMessage& m, bool newId, const netPlayerInfoEntry* entries,
                            int count) {
    const uint32_t length = begin(m, newId ? netNEWID : netCOLOURS);
    // Entries beyond netMaxInfoPlayers are dropped, and slots beyond count keep the zeros from
    // begin(), which pass the range check on arrival.
    for (int i = 0; i < netMaxInfoPlayers && i < count && entries; ++i) {
        m.id[i] = entries[i].id;
        m.colour[i] = entries[i].colour;
        m.number[i] = entries[i].number;
        m.human[i] = entries[i].human ? 1 : 0;
        m.ready[i] = entries[i].ready ? 1 : 0;
    }
    return length;
}

uint32_t netBuildGotId(netGotIdMessage& m) {
    const uint32_t length = begin(m, netNEWID_GOT);
    std::memcpy(m.text, "0RETURN_GOTID", sizeof m.text);
    return length;
}

uint32_t netBuildReady(netReadyMessage& m, uint32_t id, bool ready) {
    const uint32_t length = begin(m, netREADY);
    m.id = id;
    m.ready = ready ? 1 : 0;
    return length;
}

uint32_t netBuildFileStart(netFileStartMessage& m, int16_t counter, const char* name, uint32_t size,
                           uint32_t id) {
    const uint32_t length = begin(m, netFILESTART);
    // The length is also stored inside the message, and netValidateMessage compares it with the
    // record's size.
    m.length = int16_t(length);
    m.counter = counter;
    copyText(m.name, sizeof m.name, name);
    m.size = size;
    m.id = id;
    return length;
}

uint32_t netBuildFile(netFileMessage& m, int16_t counter, uint32_t id, const void* data,
                      uint32_t dataLength, uint32_t chunk) {
    const uint32_t length = begin(m, netFILE);
    // Data beyond one chunk is cut off without notice, so the caller has to split it. The whole
    // record of 1072 bytes is sent even for a short last chunk; dataLength tells how many bytes
    // count and the rest are zeros.
    const uint32_t n = dataLength > netFileChunkSize ? netFileChunkSize : dataLength;
    m.length = int16_t(length);
    m.counter = counter;
    m.id = id;
    m.dataLength = n;
    m.chunk = chunk;
    if (data && n)
        std::memcpy(m.data, data, n);
    return length;
}

uint32_t netBuildFileEnd(netFileEndMessage& m, int16_t counter, uint32_t id) {
    const uint32_t length = begin(m, netFILEEND);
    m.length = int16_t(length);
    m.counter = counter;
    m.id = id;
    return length;
}

uint32_t netBuildSetup(netSetupMessage& m, const netGameSetup& setup) {
    const uint32_t length = begin(m, netSETUP);
    // Copied as it stands, without cutting the text: mapName must already have its ending zero, or
    // the receiver's validation refuses the message.
    m.setup = setup;
    return length;
}

uint32_t netBuildGotSetup(netGotSetupMessage& m) {
    const uint32_t length = begin(m, netGOTSETUP);
    std::memcpy(m.text, "0RETURN_GOTSETUP", sizeof m.text);
    return length;
}

// For types that are a bare header. The type must be one with length 12 in kTypes, or the receiver
// refuses it for its size.
uint32_t netBuildRequest(netMessage& m, netMessageType type) {
    std::memset(&m, 0, sizeof m);
    m.type = type;
    return sizeof m;
}

// Tests run from the outside in: the size limits before the header is read, the type before its
// table row is used, the size before the fields. The checksum is not looked at here. why is set
// only on failure.
bool netValidateMessage(const void* message, uint32_t size, const char** why) {
    const uint8_t* p = static_cast<const uint8_t*>(message);
    if (!p || size < sizeof(netMessage))
        return fail(why, "shorter than a message header");
    if (size > netMaxMessageLength)
        return fail(why, "longer than 2048 bytes");
    netMessage header;
    std::memcpy(&header, p, sizeof header);
    const TypeInfo* type = typeInfo(header.type);
    if (!type)
        return fail(why, "of unknown type");
    if (header.type == netPAUSE)
        return true; // never sent; its handler ignores it whatever it holds
    if (header.type == netGDATA) {
        netGameDataMessage m;
        if (size < sizeof m + 1)
            return fail(why, "game data without an order");
        std::memcpy(&m, p, sizeof m);
        // An order of 5 bytes has length 37 and must arrive as 38 bytes; 37 or 39 is refused. The
        // first comparison also catches negative lengths, before the cast would turn them into
        // huge ones.
        if (m.length <= int16_t(sizeof m) || uint32_t(m.length) > size ||
            netWireLength(netGDATA, uint32_t(m.length)) != size)
            return fail(why, "game data whose length field disagrees with its size");
        return true;
    }
    // Each case below relies on this exact match: it copies a full record, or reads byte 12 of a
    // ping, without checking the size again.
    if (size != type->length)
        return fail(why, "of the wrong length for its type");
    switch (header.type) {
    case netCHATSTRING: {
        netChatMessage m;
        std::memcpy(&m, p, sizeof m);
        if (!terminated(m.chat.text, sizeof m.chat.text))
            return fail(why, "chat text without its end");
        break;
    }
    case netSEND_PING:
    case netRETURN_PING:
        if (p[12] < '0' || p[12] > '9')
            return fail(why, "ping without its round digit");
        break;
    case netNEWID:
    case netCOLOURS: {
        netPlayerInfoMessage m;
        std::memcpy(&m, p, sizeof m);
        // -1 is allowed in both fields, so handlers must not use them as an index unchecked.
        for (int i = 0; i < netMaxInfoPlayers; ++i)
            if (m.colour[i] < -1 || m.colour[i] > 8 || m.number[i] < -1 || m.number[i] > 8)
                return fail(why, "player colour or number out of range");
        break;
    }
    case netFILESTART: {
        netFileStartMessage m;
        std::memcpy(&m, p, sizeof m);
        if (m.length != int16_t(sizeof m) || !terminated(m.name, sizeof m.name))
            return fail(why, "file start with a bad length field or name");
        break;
    }
    case netFILE: {
        netFileMessage m;
        std::memcpy(&m, p, sizeof m);
        // An empty chunk is refused, and the upper bound keeps dataLength within the record's data
        // array.
        if (m.length != int16_t(sizeof m) || m.dataLength < 1 || m.dataLength > netFileChunkSize)
            return fail(why, "file chunk with a bad length");
        break;
    }
    case netFILEEND: {
        netFileEndMessage m;
        std::memcpy(&m, p, sizeof m);
        if (m.length != int16_t(sizeof m))
            return fail(why, "file end with a bad length field");
        break;
    }
    case netSETUP: {
        netSetupMessage m;
        std::memcpy(&m, p, sizeof m);
        if (!terminated(m.setup.mapName, sizeof m.setup.mapName))
            return fail(why, "set-up whose map name has no end");
        break;
    }
    // For the remaining types the size is all that is checked; their field values reach the
    // handler as they came.
    default:
        break;
    }
    return true;
}
