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
// Takes the queued messages of the owner (the sender's player number) out, whatever frame they
// are due at; the other owners' stay.
std::vector<sentOrder> takeSentOrdersOf(int32_t owner);
// Messages taken out to be read go back at the end of the queue, in order.
void putBackSentOrders(const std::vector<sentOrder>& sent);

template <class T> T fieldAt(const sentOrder& message, size_t at) {
    T v{};
    if (at + sizeof v <= message.size())
        std::memcpy(&v, message.data() + at, sizeof v);
    return v;
}

} // namespace jxtest
