// Threads: started on a function with the default stack, each with its own message queue
// (sysmessage.h) from the moment it exists; joined or let go, never killed. Also sleeping,
// thread priorities in the levels the game names, and a thread's times.
#pragma once

#include <cstdint>

namespace sys {

using ThreadId = uint32_t;
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

using ThreadFunction = uint32_t (*)(void* arg);
struct Thread;
using ThreadHandle = Thread*;

// The priority levels; other values are refused.
enum ThreadPriority : int {
    kThreadPriorityIdle = -15,
    kThreadPriorityLowest = -2,
    kThreadPriorityBelowNormal = -1,
    kThreadPriorityNormal = 0,
    kThreadPriorityAboveNormal = 1,
    kThreadPriorityHighest = 2,
    kThreadPriorityTimeCritical = 15,
};

// In 100-nanosecond units: creation and exit since 1 January 1970 (exit 0 while running),
// kernel and user the processor time the thread has used.
struct ThreadTimes {
    uint64_t creation = 0;
    uint64_t exit = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
};

// Starts fn(arg); its message queue exists when this returns. The name (at most 15
// characters are shown) labels the thread for debuggers. Null when no thread can be made.
ThreadHandle createThread(ThreadFunction fn, void* arg, const char* name = nullptr);
ThreadId getThreadId(ThreadHandle thread);
// The calling thread's id, also for threads not made here (the main thread).
ThreadId currentThreadId();
bool isCurrentThread(ThreadHandle thread);
// True when the thread's function has returned, waiting for it at most timeoutMs.
bool waitForThread(ThreadHandle thread, uint32_t timeoutMs);
// The function's result; false while it runs.
bool getThreadExitCode(ThreadHandle thread, uint32_t& code);
// Frees the handle: an ended thread is joined, a running one goes on alone.
void closeThread(ThreadHandle thread);

// Sets the thread's scheduling priority (its nice value). Raising it, also back to a level it
// had before, needs a privilege most processes lack (CAP_SYS_NICE, or a nice limit that
// allows it): without, nothing changes and the answer is false. False as well for an unknown
// level or an ended thread.
bool setThreadPriority(ThreadHandle thread, int priority);
// The level last set with success (normal for a new thread).
int getThreadPriority(ThreadHandle thread);
bool getThreadTimes(ThreadHandle thread, ThreadTimes& times);

// Gives up the processor for at least ms milliseconds; 0 only yields.
void sleep(uint32_t ms);

} // namespace sys
