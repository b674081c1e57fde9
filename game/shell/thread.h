// thread: one worker thread of the game. A message-loop worker takes requests as thread
// messages and runs an idle callback between them (the route worker); a plain worker runs one
// function to its end and owns an auto-reset event for its wake-ups (the file-read service).
//
// Workers are stopped by request and joined, never killed or abandoned: exit asks the body to
// stop (the stop request, the abort flag given to setAbortFlag, the quit message and, for a
// plain worker, its event) and then waits, without a time limit, until the body has left. So
// the owner must not hold, while it calls exit, a lock that the body may wait for with a plain
// enter: the route lock (the route worker holds it around every search), and every lock its
// callbacks take (the route cost function's). A body that must wait for such a lock takes it
// through enterUnlessStopping, which gives up once stop is requested: then the owner may hold
// it across exit, and the request that wanted it is dropped.
//
// A worker may call exit on itself: that only asks for the stop, and the owner's exit (or the
// destructor) still waits for the body to leave. Posting to a worker that is stopping is
// refused. The object must not be destroyed by its own worker.
#pragma once

#include "syscriticalsection.h"
#include "sysevent.h"
#include "sysmessage.h"
#include "systhread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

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
    // Posts a thread message to the worker; true on failure, and when the worker is stopping.
    bool post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Asks the worker to stop (see above) and, called by any thread but the worker, waits
    // until its body has left, then closes the thread and the event. Nothing for a worker
    // never started.
    void exit();

    // Set once exit has been called, until the worker is closed; bodies may poll it.
    bool stopRequested() const { return stopping.load(); }
    // A flag that exit raises, atomically, before it waits: the abort flag of the route search
    // the worker runs (rfCRouteManager::findRoute), so that a long search ends at its next
    // step. Null for none.
    void setAbortFlag(volatile bool* flag) { abortFlag.store(flag); }
    // Enters the lock, unless stop is requested before it is free: then false, and the lock
    // is not held.
    bool enterUnlessStopping(sys::CriticalSection& lock);

    int getPriority() const { return priority; }
    // True on failure (an unknown level, or a raise the process may not make).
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
    // Set before the body runs, cleared once it has left.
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
    // The body's first step: waits until the starter has filled in the fields.
    void waitForStart();
    void requestStop();
    bool readTimes();
    static uint32_t messageLoopBody(void* self);
    static uint32_t plainBody(void* self);

    // Guards handle, threadId, the event, the priority and the times against exit and post
    // from other threads.
    std::mutex life;
    // Held by the starter until the fields are set; the body passes it before anything else.
    std::mutex startGate;
    // Signalled when an exit has closed the worker, for a second exit waiting on the first.
    std::condition_variable closed;
    bool closing = false;
    std::atomic<bool> stopping{false};
    std::atomic<volatile bool*> abortFlag{nullptr};
};
