// Frames: what the machines of a session send one another over their TCP connections.
//
// A frame is a uint32 length (little-endian) and that many bytes: a type byte and the type's
// fields, every one of them checked when the frame is read. A length of 0 or over
// npMaxFrameLength, an unknown type, a field out of range or bytes left over make the frame
// malformed, and the connection it came on is dropped.
#pragma once

#include "nptypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum npFrameType : uint8_t {
    npFrameHello = 1,          // joiner -> host: who I am and what I want (purpose)
    npFrameWelcome = 2,        // host -> joiner: the session description
    npFrameRefuse = 3,         // host -> joiner: why not (result), then the host closes
    npFramePlayerAdd = 4,      // host -> all: a player (announce: as news, else as a list entry)
    npFrameListEnd = 5,        // host -> joiner: the list that followed the welcome is complete
    npFrameCreateRequest = 6,  // joiner -> host: make me a player
    npFrameCreateReply = 7,    // host -> joiner: the id (or why not)
    npFrameDestroyRequest = 8, // joiner -> host: my player leaves
    npFramePlayerRemove = 9,   // host -> all: a player is gone
    npFrameApp = 10,           // both ways: an application message
    npFrameSessionDesc = 11,   // host -> all: the description changed
    npFrameHeartbeat = 12,     // both ways: I am still here
    npFrameMachine = 13,       // host -> joiners: a machine that can take over as host (port 0:
                               // it has gone)
    npFrameTail = 14,          // both ways after a host was lost: one of its broadcasts that the
                               // other side lacks (index: its place in the lost host's stream)
};

enum npHelloPurpose : uint8_t {
    npHelloJoin = 1,        // join the session
    npHelloListPlayers = 2, // only list its players, then part
    npHelloRejoin = 3,      // the host was lost: a machine of the session joins its successor
};

inline constexpr uint32_t npFrameMagic = 0x504E584A; // "JXNP"
inline constexpr uint16_t npProtocolVersion = 3;
// The longest frame body: an application message with its two ids and type byte.
inline constexpr uint32_t npMaxFrameLength = 1 + 8 + npMaxMessageSize;

struct npFrame {
    npFrameType type = npFrameHeartbeat;
    // Hello.
    uint32_t magic = npFrameMagic;
    uint16_t version = npProtocolVersion;
    uint8_t purpose = npHelloJoin;
    npGuid application;
    npGuid instance;
    uint16_t listenPort = 0; // where the machine listens for a successor's call (0: nowhere)
    // Hello (rejoin), Welcome, PlayerAdd, Machine: a machine of the session, numbered by its
    // first host (0: none yet).
    uint32_t machine = 0;
    // Welcome: the machine of the host that answers.
    uint32_t hostMachine = 0;
    // Hello (rejoin), Welcome: how many broadcasts of the lost host the sender has.
    uint32_t heard = 0;
    // Tail: the place of the broadcast in the lost host's stream, from 1.
    uint32_t index = 0;
    // Machine: where it listens (IPv4, network order; port 0: the machine has gone).
    uint8_t address[4] = {};
    uint16_t port = 0;
    // Welcome, SessionDesc.
    npSessionDesc desc;
    // Refuse, CreateReply.
    int32_t result = npOk;
    // CreateRequest, CreateReply.
    uint32_t request = 0;
    // PlayerAdd, CreateReply, DestroyRequest, PlayerRemove.
    npPlayerId player = 0;
    // PlayerAdd, CreateRequest.
    uint32_t flags = 0;
    bool announce = false;
    char name[npMaxNameLength + 1] = {};
    // App, Tail. The payload points into the reader's buffer and is valid until its next call.
    npPlayerId from = 0;
    npPlayerId to = 0;
    const uint8_t* payload = nullptr;
    uint32_t payloadSize = 0;
};

// Appends the frame, length first. Fields are taken as they are: encode only frames that would
// read back (names are cut to npMaxNameLength, payloads must be at most npMaxMessageSize).
void npEncodeFrame(std::vector<uint8_t>& out, const npFrame& frame);

// Reads one frame body (the bytes after the length). False, with a reason, when malformed.
bool npDecodeFrame(const uint8_t* body, size_t size, npFrame& frame, const char** why);

enum npFrameStatus {
    npFrameReady,     // a frame was read
    npFrameNeedMore,  // no whole frame yet
    npFrameMalformed, // the stream is broken: drop the connection
};

// Cuts a byte stream into frames, keeping what is not yet a whole frame.
class npFrameReader {
  public:
    void append(const uint8_t* data, size_t size);
    // The next frame, if a whole one is buffered. After npFrameMalformed, every call answers
    // npFrameMalformed; `why` says what was wrong.
    npFrameStatus next(npFrame& frame, const char** why = nullptr);
    size_t buffered() const { return buffer_.size() - start_; }

  private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    bool broken_ = false;
    const char* why_ = nullptr;
};
