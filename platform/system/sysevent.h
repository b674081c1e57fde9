// Auto-reset events: set by any thread, they release one wait and clear themselves. A wait
// may watch one event or two.
#pragma once

#include "systhread.h"

namespace sys {

struct Event;
using EventHandle = Event*;

enum WaitResult : int {
    kWaitFirst = 0,  // the first (or only) event was set
    kWaitSecond = 1, // the second event was set
    kWaitTimeout = 258,
    kWaitFailed = -1, // a null event
};

EventHandle createEvent(bool initiallySet = false);
// Nobody may be waiting on it any more.
void closeEvent(EventHandle event);
bool setEvent(EventHandle event);
bool resetEvent(EventHandle event);
// kWaitFirst once the event is set (clearing it), kWaitTimeout when timeoutMs passed first.
WaitResult waitForEvent(EventHandle event, uint32_t timeoutMs);
// The first of the two that is set, the first one preferred; only that one is cleared.
WaitResult waitForEvents(EventHandle first, EventHandle second, uint32_t timeoutMs);

} // namespace sys
