// thread: one worker thread of the game. A message-loop worker takes requests as thread
// messages and runs an idle callback between them (the route worker); a plain worker runs one
// function to its end and owns an auto-reset event for its wake-ups (the file-read service).
// Workers are stopped by request and joined, never killed: a worker that holds its owner's
// lock always gets to release it.
#pragma once

#include "sysevent.h"
#include "sysmessage.h"
#include "systhread.h"

#include <atomic>
#include <cstdint>

class thread {
  public:
    using Callback = void (*)(void* userData);
    using MessageCallback = void (*)(void* userData, const sys::ThreadMessage& message);

    explicit thread(const char* name);
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;
    // Ends a worker that is still there, as exit does.
    ~thread();

    // Starts a message-loop worker; true on failure. A creation flag other than 0 (a suspended
    // start) is refused: a thread cannot be held before its first instruction here.
    bool start_message_loop(Callback idle, MessageCallback onMessage, void* userData,
                            uint32_t creationFlags = 0);
    // Starts a plain worker running body(userData) with its event made first; true on failure.
    bool start(Callback body, void* userData, uint32_t creationFlags = 0);
    // Posts a thread message to the worker; true on failure.
    bool post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Ends the worker: a message loop gets the quit message; a plain worker's event is set and
    // the quit message waits in its queue, and its body must then return. Waits for the body
    // to leave, then closes the thread and the event. Nothing for a worker never started.
    void exit();

    int getPriority() const { return priority; }
    // True on failure.
    bool setPriority(int level);
    // Fills the four times; true on failure.
    bool getTimes();

    // Set by the worker: 1 from the first instruction of its body, 0 once the body ends.
    std::atomic<int32_t> running{0};
    const char* name;
    // The idle callback of a message loop, or the body of a plain worker.
    Callback idle = nullptr;
    MessageCallback onMessage = nullptr;
    void* userData = nullptr;
    uint32_t threadId = 0;
    sys::ThreadHandle handle = nullptr;
    int32_t priority = sys::kThreadPriorityNormal;
    // A plain worker's auto-reset event; null for a message loop.
    sys::EventHandle event = nullptr;
    // 100-nanosecond units (sys::ThreadTimes).
    uint64_t creationTime = 0;
    uint64_t exitTime = 0;
    uint64_t kernelTime = 0;
    uint64_t userTime = 0;

  private:
    bool startThread(sys::ThreadFunction body, uint32_t creationFlags);
    static uint32_t messageLoopBody(void* self);
    static uint32_t plainBody(void* self);
};
