// Fuzz target: one application message from a listed sender into the system's handler, with no
// network underneath (every answer it tries to send is refused at once).
#include "netsystem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kSender = 7;
constexpr uint32_t kMe = 0;

netCSystem& system() {
    static netCSystem* s = [] {
        netCSystem* created = new netCSystem;
        npSysPlayerMessage m{};
        m.type = npSysCreatePlayer;
        m.player = kSender;
        std::strcpy(m.name, "peer");
        created->handleSystemMessage(&m, sizeof m, 0, 0);
        // Its game-data row.
        created->getPlayerList().findPlayer(kSender)->setNumber(2);
        return created;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    // The first byte chooses whether the checksum is made right, so that the handlers past the
    // checksum check are reached.
    const bool seal = size > 0 && (data[0] & 1);
    const uint8_t* body = size > 0 ? data + 1 : data;
    const size_t length = size > 0 ? size - 1 : 0;
    uint8_t message[4096];
    std::memcpy(message, body, length);
    if (seal)
        netSealMessage(message, uint32_t(length));
    system().handleApplicationMessage(message, uint32_t(length), kSender, kMe);
    // Drain what it queued so that memory stays bounded.
    char chat[64];
    while (system().getChatMessage(chat, sizeof chat)) {
    }
    uint8_t buffer[2048];
    while (system().getStore()->getGameDataFile(buffer, sizeof buffer) != 0) {
    }
    while (system().getNumFiles() > 4)
        delete system().getFile(0, true);
    return 0;
}
