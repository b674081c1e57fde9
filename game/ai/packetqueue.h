// The singly linked packet queues of the request manager and the action engine: a node holds its
// packet and the next node. The walks live here once so that both queues count and index alike.
#pragma once

#include <cstdint>

namespace aiPacketQueue {

template <class Node> void append(Node*& head, Node*& tail, Node* n) {
    if (tail)
        tail->next = n;
    else
        head = n;
    tail = n;
}

template <class Node> int32_t length(const Node* head) {
    int32_t n = 0;
    for (const Node* at = head; at; at = at->next)
        ++n;
    return n;
}

// The packet of the place (0 first), null outside the queue.
template <class Node> auto packetAt(const Node* head, int32_t index) -> decltype(head->packet) {
    const Node* at = head;
    for (; at && index > 0; --index)
        at = at->next;
    return at && index == 0 ? at->packet : nullptr;
}

} // namespace aiPacketQueue
