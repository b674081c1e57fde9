// netCStore: the game-data messages (orders) not yet executed, the machine's own included.
// Received ones are first put back into their sender's order (by the order counter in each
// message, modulo 4096) and then queued; the game asks, per owner, for the next one due at a
// frame. The store can also play back a replay file of game-data messages ("C:\replay.jx":
// records of a uint32 length and that many bytes, no header) and, with recording on, write
// one.
#pragma once

#include "netlist.h"
#include "netmessage.h"
#include "syscriticalsection.h"

#include <cstdint>

class netCPlayer;
class netCSystem;

class netCStore {
  public:
    static constexpr int kRows = 9;
    static constexpr int kSlots = 4096;
    static constexpr int kReplayRecordMax = 128;

    netCStore();
    netCStore(const netCStore& other);
    netCStore& operator=(const netCStore& other);
    virtual ~netCStore();

    // Queues a copy of the first length bytes (at least the 32-byte header); with record, and
    // recording on and no playback, appends it to the replay file first.
    void addCopyOfPacket(const void* message, int length, bool record);
    // A received message (owned by the store from now on) into its sender's reorder row; the
    // row's messages that are next in counter order move to the queue.
    void addPacket(netCPlayer* sender, netGameDataMessage* message);
    // An owned message to the end of the queue as it is.
    void addPacket(netGameDataMessage* message);

    // The first queued message of that owner due at or before frame, copied into buffer and
    // removed: its length, or -bufferSize when it was longer than the buffer (cut); 0 when none.
    // late: due more than window - 1 frames before frame (frame 0 is never late).
    int getGameData(void* buffer, int bufferSize, int64_t frame, bool& late, int64_t window,
                    int owner);
    // The first queued message whatever its owner and frame, as getGameData.
    int getGameDataFile(void* buffer, int bufferSize);
    int getTotal();
    // Deletes every queued and waiting message and starts the rows over.
    void flush();

    // Appends a record; true at once when playing back or not recording. False when the file
    // cannot be opened or written.
    bool saveData(const void* message, unsigned length);
    void setSave() { playingBack = false; }
    // Plays "C:\replay.jx" back: each record goes out with system->sendGameData (send) or is
    // queued; counter counts the records. False when the file cannot be opened.
    bool loadData(bool send, short& counter, netCSystem* system);

    // Off from construction: no part of the game switches it on.
    void setRecording(bool on) { recording = on; }
    bool isRecording() const { return recording; }
    bool isPlayingBack() const { return playingBack; }

  private:
    void copyFields(const netCStore& other);
    void deleteAll();
    // Copies queued message `index` out (cut to the buffer: -bufferSize) and frees it.
    int takeAt(int index, void* buffer, int bufferSize);
    bool writeRecord(const void* message, uint32_t length);

    bool playingBack = false;
    bool replayStarted = false;
    netGameDataMessage* (*slots)[kSlots];
    uint32_t nextCounter[kRows] = {};
    bool recording = false;
    netCList<netGameDataMessage*> due;
    sys::CriticalSection section;
};

// A game-data message's length field, read safely from its bytes.
int netGameDataLength(const netGameDataMessage* message);
// A new block holding a copy of length bytes (at least 32), freed with netFreeGameData; its
// length field is set to length when it claims more or less than a header.
netGameDataMessage* netCopyGameData(const void* message, int length);
void netFreeGameData(netGameDataMessage* message);
