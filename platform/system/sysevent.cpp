// Auto-reset events under one process-wide lock. Each wait has a condition of its own, listed
// with the events it watches, so that setting an event wakes only the threads waiting for it
// (a wait on two events is listed with both).
#include "sysevent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace sys {

struct Event {
    bool set = false;
    std::vector<std::condition_variable*> waiters;
};

namespace {

std::mutex g_mutex;

void unlist(Event* e, std::condition_variable* waiter) {
    if (e)
        e->waiters.erase(std::remove(e->waiters.begin(), e->waiters.end(), waiter),
                         e->waiters.end());
}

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
    std::lock_guard<std::mutex> lock(g_mutex);
    event->set = true;
    // Under the lock: a waiter leaves the list (and its condition ends) only while holding it.
    for (std::condition_variable* waiter : event->waiters)
        waiter->notify_one();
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
    if (!anySet() && timeoutMs != 0) {
        std::condition_variable waiter;
        first->waiters.push_back(&waiter);
        if (second)
            second->waiters.push_back(&waiter);
        bool woken = true;
        if (timeoutMs == kInfinite)
            waiter.wait(lock, anySet);
        else
            woken = waiter.wait_for(lock, std::chrono::milliseconds(timeoutMs), anySet);
        unlist(first, &waiter);
        unlist(second, &waiter);
        if (!woken)
            return kWaitTimeout;
    }
    if (first->set) {
        first->set = false;
        return kWaitFirst;
    }
    if (second && second->set) {
        second->set = false;
        return kWaitSecond;
    }
    return kWaitTimeout;
}

WaitResult waitForEvent(EventHandle event, uint32_t timeoutMs) {
    return waitForEvents(event, nullptr, timeoutMs);
}

} // namespace sys
