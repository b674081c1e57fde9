// netCStore: reorder rows, the due queue and the replay file.
#include "netstore.h"

#include "neterror.h"
#include "netplayer.h"
#include "netsystem.h"
#include "syspath.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Both recording and playback go through this one path, which openReplay maps to a native path
// before opening.
const char* const kReplayFile = "C:\\replay.jx";

// Enters the store's section for one scope, so that early returns such as those in getGameData
// leave it too. Copying is deleted because a second holder would leave the section twice for one
// entry.
class Hold {
  public:
    explicit Hold(sys::CriticalSection& s) : s_(s) { s_.enter(); }
    ~Hold() { s_.leave(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

  private:
    sys::CriticalSection& s_;
};

// Null when the path cannot be mapped or the file cannot be opened; callers treat both alike. The
// caller closes the file.
FILE* openReplay(const char* mode, sys::PathUse use) {
    std::string native;
    if (!sys::mapPath(kReplayFile, use, native))
        return nullptr;
    return std::fopen(native.c_str(), mode);
}

} // namespace

int netGameDataLength(const netGameDataMessage* message) {
    int16_t length = 0;
    // The 16-bit length sits at byte 12. It is copied out bytewise, so the block needs no
    // particular alignment. The field is signed, so a large value reads as negative;
    // netCopyGameData replaces such a value.
    std::memcpy(&length, reinterpret_cast<const uint8_t*>(message) + 12, 2);
    return length;
}

netGameDataMessage* netCopyGameData(const void* message, int length) {
    uint8_t* block = new uint8_t[size_t(length)];
    std::memcpy(block, message, size_t(length));
    // The queue copies out as many bytes as the length field says: keep it within the block.
    const int field = netGameDataLength(reinterpret_cast<netGameDataMessage*>(block));
    // With 40 bytes given, a field of 60 or of 20 becomes 40, while a field of 36 stays, since it
    // covers the header and fits the block.
    if (field > length || field < int(sizeof(netGameDataMessage))) {
        const int16_t fixed = int16_t(length);
        std::memcpy(block + 12, &fixed, 2);
    }
    return reinterpret_cast<netGameDataMessage*>(block);
}

void netFreeGameData(netGameDataMessage* message) {
    // The block was made as an array of bytes, so it must be deleted as one. Null is allowed,
    // which lets deleteAll and addPacket pass empty slots.
    delete[] reinterpret_cast<uint8_t*>(message);
}

// The trailing parentheses set every slot to null. addPacket and deleteAll depend on that, because
// null is what marks a slot as empty.
netCStore::netCStore() : slots(new netGameDataMessage*[kRows][kSlots]()) {
    if (netCSystem::isLogEnabled())
        netCError::report("netCStore::init");
}

netCStore::netCStore(const netCStore& other) : slots(new netGameDataMessage*[kRows][kSlots]()) {
    copyFields(other);
}

netCStore& netCStore::operator=(const netCStore& other) {
    if (this != &other) {
        // What this store holds must be freed first: copyFields overwrites the slots without
        // freeing them and appends to the queue.
        flush();
        copyFields(other);
    }
    return *this;
}

netCStore::~netCStore() {
    flush();
    delete[] slots;
}

// Makes a deep copy: each message gets its own block, so both stores can free theirs. The target
// must hold no messages yet.
void netCStore::copyFields(const netCStore& other) {
    // Entering the other store's section changes it, hence the cast; its messages are only read.
    netCStore& from = const_cast<netCStore&>(other);
    Hold mine(section);
    Hold theirs(from.section);
    playingBack = other.playingBack;
    replayStarted = other.replayStarted;
    recording = other.recording;
    for (int r = 0; r < kRows; ++r) {
        nextCounter[r] = other.nextCounter[r];
        for (int s = 0; s < kSlots; ++s)
            if (const netGameDataMessage* m = other.slots[r][s])
                slots[r][s] = netCopyGameData(m, netGameDataLength(m));
    }
    for (int i = 0; i < other.due.getSize(); ++i)
        due.add(netCopyGameData(other.due[i], netGameDataLength(other.due[i])));
}

// The caller holds the section, or must be sure that no other thread uses the store. Each row
// expects counter 0 next afterwards.
void netCStore::deleteAll() {
    for (int i = 0; i < due.getSize(); ++i)
        netFreeGameData(due[i]);
    due.clear();
    for (int r = 0; r < kRows; ++r) {
        for (int s = 0; s < kSlots; ++s) {
            netFreeGameData(slots[r][s]);
            slots[r][s] = nullptr;
        }
        nextCounter[r] = 0;
    }
}

// Ends playback and makes the next recorded message start the replay file anew. Whether recording
// is on stays as it was.
void netCStore::flush() {
    Hold hold(section);
    deleteAll();
    playingBack = false;
    replayStarted = false;
}

void netCStore::addCopyOfPacket(const void* message, int length, bool record) {
    // Shorter messages lack a full header, and the upper bound keeps the length within what the
    // rest of the store handles.
    if (!message || length < int(sizeof(netGameDataMessage)) || length > int(netMaxMessageLength))
        return;
    // During playback nothing is written, or the records being played would go into the replay
    // file again. A failed write does not keep the message out of the queue.
    if (record && recording && !playingBack)
        writeRecord(message, uint32_t(length));
    netGameDataMessage* copy = netCopyGameData(message, length);
    Hold hold(section);
    due.add(copy);
}

void netCStore::addPacket(netCPlayer* sender, netGameDataMessage* message) {
    if (!message)
        return;
    const int row = sender ? sender->getNumber() : -1;
    // Numbers 0 to 8 index the rows directly. A null sender gives -1; the store owns the message
    // by now, so it frees it rather than leaving it to the caller.
    if (row < 0 || row >= kRows) {
        netFreeGameData(message);
        return;
    }
    // Going through uint16_t keeps the slot from being negative: a counter of -1 becomes 65535 and
    // lands in slot 4095, and 4097 lands in slot 1.
    const uint32_t counter = uint32_t(uint16_t(message->counter)) % kSlots;
    Hold hold(section);
    // A message with the same slot that still waits, such as a duplicate, is replaced by the newer
    // one.
    netFreeGameData(slots[row][counter]);
    slots[row][counter] = message;
    // Moves the unbroken run from the next expected counter to the queue. If 5 is expected while 6
    // and 7 wait, the arrival of 5 queues 5, 6 and 7 and leaves 8 expected. A gap stops the run,
    // and the bound ends it after one full round of the row.
    for (int n = 0; n < kSlots; ++n) {
        netGameDataMessage*& next = slots[row][nextCounter[row]];
        if (!next)
            break;
        due.add(next);
        next = nullptr;
        nextCounter[row] = (nextCounter[row] + 1) % kSlots;
    }
}

void netCStore::addPacket(netGameDataMessage* message) {
    if (!message)
        return;
    Hold hold(section);
    due.add(message);
}

int netCStore::getGameData(void* buffer, int bufferSize, int64_t frame, bool& late, int64_t window,
                           int owner) {
    late = false;
    Hold hold(section);
    for (int i = 0; i < due.getSize(); ++i) {
        netGameDataMessage* m = due[i];
        // The queue is not sorted by frame, so a message for a later frame is passed over and the
        // search goes on behind it.
        if (m->owner != uint32_t(owner) || m->frame > frame)
            continue;
        // Wide enough that no frame or window a peer sends can overflow the sum.
        if (frame != 0 && __int128(m->frame) + window - 1 < frame)
            late = true;
        return takeAt(i, buffer, bufferSize);
    }
    return 0;
}

// The caller holds the section and passes a valid index. A 40-byte message taken into a 32-byte
// buffer gives 32 bytes and the result -32; the rest is lost, since the message leaves the queue
// either way.
int netCStore::takeAt(int index, void* buffer, int bufferSize) {
    netGameDataMessage* m = due[index];
    const int length = netGameDataLength(m);
    int result = length;
    if (length > bufferSize) {
        std::memcpy(buffer, m, size_t(bufferSize > 0 ? bufferSize : 0));
        result = -bufferSize;
    } else {
        std::memcpy(buffer, m, size_t(length));
    }
    due.removeAt(index);
    netFreeGameData(m);
    return result;
}

int netCStore::getGameDataFile(void* buffer, int bufferSize) {
    Hold hold(section);
    return due.isEmpty() ? 0 : takeAt(0, buffer, bufferSize);
}

int netCStore::getTotal() {
    Hold hold(section);
    // Counts queued messages only, not those waiting in the rows behind a gap.
    return due.getSize();
}

bool netCStore::writeRecord(const void* message, uint32_t length) {
    // The first record truncates an old file and later ones append. flush and loadData clear
    // replayStarted, so the next record after them starts over.
    FILE* f = openReplay(replayStarted ? "ab" : "wb", sys::PathUse::Write);
    if (!f)
        return false;
    replayStarted = true;
    const bool ok =
        std::fwrite(&length, 4, 1, f) == 1 && std::fwrite(message, 1, length, f) == length;
    // fclose comes first in the condition so that the file is closed even after a failed write; it
    // also reports data that could not be flushed.
    return std::fclose(f) == 0 && ok;
}

bool netCStore::saveData(const void* message, unsigned length) {
    if (playingBack || !recording)
        return true;
    if (!message)
        return false;
    return writeRecord(message, length);
}

bool netCStore::loadData(bool send, short& counter, netCSystem* system) {
    // Set before any record is read, because it is what stops addCopyOfPacket and saveData from
    // writing. It stays set after the last record, until setSave or flush clears it.
    playingBack = true;
    replayStarted = false;
    FILE* f = openReplay("rb", sys::PathUse::Read);
    if (!f)
        return false;
    uint8_t record[kReplayRecordMax];
    for (;;) {
        uint32_t length = 0;
        if (std::fread(&length, 4, 1, f) != 1)
            break;
        // The length is checked before the read because the record buffer is 128 bytes. A longer
        // or cut-off record ends the playback, with the records before it kept and the result
        // still true.
        if (length > kReplayRecordMax || std::fread(record, 1, length, f) != length)
            break;
        ++counter;
        // A record too short for the header cannot be queued; it still counts as read.
        if (length < sizeof(netGameDataMessage))
            continue;
        if (send && system) {
            system->sendGameData(record, int(length), true);
        } else {
            // Goes straight to the end of the queue, past the reorder rows, so the file's order is
            // kept.
            addPacket(netCopyGameData(record, int(length)));
        }
    }
    std::fclose(f);
    return true;
}
