// The order messages this machine queued for itself (a game without other machines queues every
// message locally), taken out in the order they were sent, with readers of their fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace jxtest {

using sentOrder = std::vector<uint8_t>;

// Takes every queued message out of the local queue.
std::vector<sentOrder> takeSentOrders();

template <class T> T fieldAt(const sentOrder& message, size_t at) {
    T v{};
    if (at + sizeof v <= message.size())
        std::memcpy(&v, message.data() + at, sizeof v);
    return v;
}

} // namespace jxtest
