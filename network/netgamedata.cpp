// netCSystem: sending the own orders (queued locally, then to everybody) and receiving the
// other machines' ones into the store.
#include "neterror.h"
#include "netsystem.h"

#include <cstdio>
#include <cstring>

namespace {

// " %02x" for each of the first 32 bytes, " ..." when there are more.
void logDump(const char* title, const uint8_t* bytes, int length) {
    char text[16 + 32 * 3 + 8];
    int at = std::snprintf(text, sizeof text, "%s", title);
    const int shown = length < 32 ? length : 32;
    for (int i = 0; i < shown; ++i)
        at += std::snprintf(text + at, sizeof text - size_t(at), " %02x", bytes[i]);
    if (length > 32)
        std::snprintf(text + at, sizeof text - size_t(at), " ...");
    netCError::report("%s", text);
}

} // namespace

void netCSystem::sendGameData(const void* message, int length, bool record) {
    if (!message || length < int(sizeof(netGameDataMessage)) || length > int(netMaxMessageLength))
        return;
    store.addCopyOfPacket(message, length, record);
    if (isLogEnabled())
        logDump("SENDING GDATA :", static_cast<const uint8_t*>(message), length);
    sendGuaranteedDelivery(nullptr, message, length, false);
}

void netCSystem::onGameData(const uint8_t* message, uint32_t size, netCPlayer* sender) {
    if (!sender)
        return;
    netGameDataMessage head;
    std::memcpy(&head, message, sizeof head);
    const int length = head.length;
    const int number = sender->getNumber();
    if (length < int(sizeof head) || uint32_t(length) > size) {
        netCError::error("Dropped GDATA from %s: length %d in %u bytes", sender->getName(), length,
                         size);
        return;
    }
    // The row of the store is the sender's number, and the owner on the wire must be it.
    if (number < 0 || number >= netCStore::kRows || head.owner != uint32_t(number)) {
        netCError::error("Dropped GDATA from %s: owner %u, sender number %d", sender->getName(),
                         head.owner, number);
        return;
    }
    netGameDataMessage* copy = netCopyGameData(message, length);
    if (isLogEnabled())
        logDump("RECEIVED GDATA :", message, length);
    store.addPacket(sender, copy);
}
