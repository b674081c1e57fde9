// Auto-reset events under one process-wide lock and condition: waits on two events need no
// bookkeeping, and the game has only a handful of events.
#include "sysevent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sys {

struct Event {
    bool set = false;
};

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;

} // namespace

EventHandle createEvent(bool initiallySet) {
    Event* e = new Event;
    e->set = initiallySet;
    return e;
}

void closeEvent(EventHandle event) {
    delete event;
}

bool setEvent(EventHandle event) {
    if (!event)
        return false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        event->set = true;
    }
    g_changed.notify_all();
    return true;
}

bool resetEvent(EventHandle event) {
    if (!event)
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    event->set = false;
    return true;
}

WaitResult waitForEvents(EventHandle first, EventHandle second, uint32_t timeoutMs) {
    if (!first)
        return kWaitFailed;
    std::unique_lock<std::mutex> lock(g_mutex);
    auto anySet = [&] { return first->set || (second && second->set); };
    if (timeoutMs == kInfinite)
        g_changed.wait(lock, anySet);
    else if (!g_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), anySet))
        return kWaitTimeout;
    if (first->set) {
        first->set = false;
        return kWaitFirst;
    }
    second->set = false;
    return kWaitSecond;
}

WaitResult waitForEvent(EventHandle event, uint32_t timeoutMs) {
    return waitForEvents(event, nullptr, timeoutMs);
}

} // namespace sys
