// netCHistory: the resend ring and its index.
#include "nethistory.h"

#include "neterror.h"
#include "netmessage.h"

#include <cstddef>
#include <cstring>

// Numbers sent messages and keeps them for resending. addPacket stamps the next sequence into the
// caller's message, copies it into the ring and notes its place in the index; findPacket then
// gives the entry and getPacket its bytes. Comparing written with an entry's start tells whether
// the ring has since come round over it.
netCHistory::netCHistory() {
    init();
}

void netCHistory::init() {
    netCError::report("netCHistory init");
    writePosition = 0;
    nextIndex = 0;
    nextSequence = 1;
    std::memset(index, 0, sizeof index);
    std::memset(ring, 0, sizeof ring);
    std::memset(start, 0, sizeof start);
    written = 0;
    packets = 0;
    bytes = 0;
}

void netCHistory::addPacket(uint8_t* message, uint16_t length) {
    if (!message || length < sizeof(netMessage) || length > netMaxMessageLength)
        return;
    std::memcpy(message + offsetof(netMessage, sequence), &nextSequence, 4);
    // A message is not split over the ring's end. At position 65000 a message of 1000 bytes skips
    // the last 536 and starts at 0; written counts the skipped bytes, or intact() would accept
    // overwritten entries.
    if (uint32_t(writePosition) + length > kRingSize) {
        if (netCError::getErrorLevel() >= 2)
            netCError::report("History wrap around on write");
        written += kRingSize - writePosition;
        writePosition = 0;
    }
    std::memcpy(ring + writePosition, message, length);
    index[nextIndex] = {nextSequence, writePosition, length};
    start[nextIndex] = written;
    nextIndex = uint16_t((nextIndex + 1) % kIndexSize);
    writePosition = uint16_t((uint32_t(writePosition) + length) % kRingSize);
    written += length;
    ++nextSequence;
    ++packets;
    bytes += length;
    if (netCError::getErrorLevel() >= 2)
        netCError::report("Average packet size = %i", int(bytes / packets));
}

bool netCHistory::intact(const Entry& e, uint64_t entryStart) const {
    // Length 0 marks an entry not yet used.
    return e.length != 0 && written - entryStart <= kRingSize;
}

uint16_t netCHistory::findPacket(uint32_t sequence) const {
    // Walks back from the newest entry; with nextIndex 0 the first one looked at is 1023.
    for (int n = 1; n <= kIndexSize; ++n) {
        const int i = (nextIndex - n + kIndexSize) % kIndexSize;
        if (index[i].sequence == sequence && index[i].length != 0)
            return intact(index[i], start[i]) ? uint16_t(i) : kNotFound;
    }
    return kNotFound;
}

bool netCHistory::getPacket(uint16_t i, uint8_t* destination, uint16_t& length) const {
    if (i >= kIndexSize || !destination || !intact(index[i], start[i]))
        return false;
    length = index[i].length;
    std::memcpy(destination, ring + index[i].offset, length);
    return true;
}
