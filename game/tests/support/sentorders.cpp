// The local queue's messages for the tests' eyes.
#include "tests/support/sentorders.h"

#include "netsystem.h"
#include "shell/jx.h"

namespace jxtest {

std::vector<sentOrder> takeSentOrders() {
    std::vector<sentOrder> out;
    uint8_t buffer[128];
    for (;;) {
        const int n = networkSystem().getStore()->getGameDataFile(buffer, sizeof buffer);
        if (n <= 0)
            return out;
        out.emplace_back(buffer, buffer + n);
    }
}

} // namespace jxtest
