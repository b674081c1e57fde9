// netCHistory: what this machine sent through guaranteed delivery, kept so that a message
// another machine missed can be sent again with its number. A ring of 64 KB holds the bytes,
// an index of 1024 entries their numbers and places; both are reused oldest first.
//
// An entry whose bytes a later message has overwritten in the ring counts as absent: its
// stale bytes are never sent again.
//
// netStats: the counts of the delivery path.
#pragma once

#include <cstdint>

struct netStats {
    uint32_t sent = 0;           // messages sent
    uint32_t completions = 0;    // asynchronous sends reported done
    uint32_t failures = 0;       // asynchronous sends reported failed
    uint32_t received = 0;       // application messages received
    uint32_t dropped = 0;        // dropped for a computer player on this machine
    uint32_t unused = 0;         // never raised
    uint32_t gameDataQueued = 0; // game-data messages waiting in the store (getStats)
};

class netCHistory {
  public:
    static constexpr int kIndexSize = 1024;
    static constexpr uint32_t kRingSize = 65536;
    static constexpr uint16_t kNotFound = 0xFFFF;

    netCHistory();
    netCHistory(const netCHistory&) = delete;
    netCHistory& operator=(const netCHistory&) = delete;

    void init();
    // Numbers the message (its sequence field) and keeps a copy. length >= 12, <= 2048.
    void addPacket(uint8_t* message, uint16_t length);
    // The index entry of the newest copy of that number, kNotFound when none is kept intact.
    uint16_t findPacket(uint32_t sequence) const;
    // Copies the entry's bytes into destination (room for 2048) and gives their length; false
    // for an invalid index.
    bool getPacket(uint16_t index, uint8_t* destination, uint16_t& length) const;

    uint32_t getNextSequence() const { return nextSequence; }
    uint16_t getWritePosition() const { return writePosition; }
    uint16_t getNextIndex() const { return nextIndex; }

  private:
    struct Entry {
        uint32_t sequence;
        uint16_t offset;
        uint16_t length;
    };
    bool intact(const Entry& e, uint64_t start) const;

    uint16_t writePosition;
    uint16_t nextIndex;
    uint32_t nextSequence;
    Entry index[kIndexSize];
    uint8_t ring[kRingSize];
    uint32_t packets;
    uint32_t bytes;
    // Where each entry's bytes began counted over the ring's whole life, and the same count
    // of the write position: an entry is intact while less than a ring's length was written
    // after its start.
    uint64_t start[kIndexSize];
    uint64_t written;
};
