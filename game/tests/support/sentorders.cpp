// The local queue's messages for the tests' eyes.
#include "tests/support/sentorders.h"

#include "netsystem.h"
#include "shell/jx.h"

#include <cstdint>

namespace jxtest {

std::vector<sentOrder> takeSentOrders() {
    std::vector<sentOrder> out;
    uint8_t buffer[128];
    for (;;) {
        const int n = networkSystem().getStore()->getGameDataFile(buffer, sizeof buffer);
        if (n <= 0)
            return out;
        // Only the n bytes just read are kept, so each message has its own length although the
        // buffer is used again for the next one.
        out.emplace_back(buffer, buffer + n);
    }
}

std::vector<sentOrder> takeSentOrdersOf(int32_t owner) {
    std::vector<sentOrder> out;
    uint8_t buffer[128];
    bool late = false;
    for (;;) {
        // INT64_MAX as the frame limit lets messages for later frames come out too, and the last
        // argument narrows the read to one owner. A result of zero or less ends the loop.
        const int n = networkSystem().getStore()->getGameData(buffer, sizeof buffer, INT64_MAX,
                                                              late, 1, int(owner));
        if (n <= 0)
            return out;
        out.emplace_back(buffer, buffer + n);
    }
}

void putBackSentOrders(const std::vector<sentOrder>& sent) {
    for (const sentOrder& m : sent)
        networkSystem().getStore()->addCopyOfPacket(m.data(), int(m.size()), false);
}

} // namespace jxtest
