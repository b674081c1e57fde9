// Per-thread message queues: a registry by thread id, each queue with its own lock.
#include "sysmessage.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace sys {

namespace {

// Carries messages from any thread to the one that owns the queue, which waits with waitMessage
// and then takes them with peekMessage. The registry mutex guards only the map, and each queue's
// mutex guards its messages. The registry lock is dropped before a queue's lock is taken, so a
// sleeping thread does not keep others from finding queues.
struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<ThreadMessage> messages;
};

std::mutex g_registryMutex;
std::map<ThreadId, std::shared_ptr<Queue>>& registry() {
    static std::map<ThreadId, std::shared_ptr<Queue>> queues;
    return queues;
}

// Hands out a shared_ptr copy, so the queue outlives its removal from the registry while a caller
// still uses it.
std::shared_ptr<Queue> findQueue(ThreadId thread) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    const auto it = registry().find(thread);
    return it == registry().end() ? nullptr : it->second;
}

// A queue made on demand for a thread not started by createThread goes when the thread does.
struct OnDemandQueue {
    ThreadId owner = 0;
    ~OnDemandQueue() {
        if (owner)
            closeMessageQueue(owner);
    }
};

std::shared_ptr<Queue> ownQueue() {
    const ThreadId self = currentThreadId();
    if (std::shared_ptr<Queue> q = findQueue(self))
        return q;
    // Constructed only on a thread that arrives here without a queue; its destructor closes the
    // queue as that thread ends.
    thread_local OnDemandQueue onDemand;
    openMessageQueue(self);
    onDemand.owner = self;
    return findQueue(self);
}

} // namespace

void openMessageQueue(ThreadId thread) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // A new thread's slot starts as a null pointer; an existing queue is kept with its messages.
    std::shared_ptr<Queue>& q = registry()[thread];
    if (!q)
        q = std::make_shared<Queue>();
}

void closeMessageQueue(ThreadId thread) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    registry().erase(thread);
}

bool postThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::shared_ptr<Queue> q = findQueue(thread);
    if (!q)
        return false;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        q->messages.push_back({message, wParam, lParam});
    }
    q->arrived.notify_all();
    return true;
}

bool peekMessage(ThreadMessage& out, bool remove) {
    std::shared_ptr<Queue> q = ownQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    if (q->messages.empty())
        return false;
    out = q->messages.front();
    if (remove)
        q->messages.pop_front();
    return true;
}

bool waitMessage(uint32_t timeoutMs) {
    std::shared_ptr<Queue> q = ownQueue();
    std::unique_lock<std::mutex> lock(q->mutex);
    // Checked before sleeping and after each wake-up, so an earlier message returns at once and a
    // spurious wake-up does not count.
    auto waiting = [&q] { return !q->messages.empty(); };
    if (timeoutMs == kInfinite) {
        q->arrived.wait(lock, waiting);
        return true;
    }
    // The result is the condition's last value; the message itself stays queued for peekMessage.
    return q->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), waiting);
}

} // namespace sys
