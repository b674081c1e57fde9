// cdsp: reads byte ranges of open files on a worker thread of its own, so that the main thread
// never blocks in a read while music streams. A caller fills in a request, hands it to request
// and either waits for it or has a completion routine run on a thread of its choice.
//
// Requests are served oldest first, one piece of at most 64 KB at a time, so a long request is
// finished before the next one starts. The worker starts with the first request (never in a
// static initialiser: every program that links the audio would get a thread) and is stopped by
// request and joined.
//
// A completion is delivered as a message to the target thread's queue; it runs when that thread
// waits for it (alertableWait), as an asynchronous procedure call runs in an alertable wait.
#pragma once

#include "shell/thread.h"
#include "sysfile.h"
#include "sysmessage.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct cdspRequest;

// Where a finished request is announced: routine(request) on the given thread.
struct cdspCompletion {
    sys::ThreadId thread = 0;
    void (*routine)(cdspRequest* request) = nullptr;
};

// Request flags.
constexpr int32_t kCdspDone = 1;
constexpr int32_t kCdspError = 2; // ended before all bytes were read

// The thread message that carries a completion.
constexpr uint32_t kCdspCompletionMessage = 0x8000 + 0x3FE;

// One read. Owned by the caller, who keeps it alive and unchanged until it is done.
struct cdspRequest {
    sys::FileHandle file = sys::kInvalidFile;
    void* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
    // Below -1: stays queued and is not served.
    int32_t hold = 0;
    const cdspCompletion* completion = nullptr;
    // Set by the service.
    uint32_t position = 0;
    uint32_t doneBytes = 0;
    std::atomic<int32_t> flags{0};
    cdspRequest* previous = nullptr;
    cdspRequest* next = nullptr;

    bool isDone() const { return (flags.load() & kCdspDone) != 0; }
    bool failed() const { return (flags.load() & kCdspError) != 0; }
};

class cdsp {
  public:
    // The largest piece one read takes.
    static constexpr uint32_t kPieceBytes = 0x10000;

    cdsp();
    cdsp(const cdsp&) = delete;
    cdsp& operator=(const cdsp&) = delete;
    // Serves what is queued and eligible, then stops the worker.
    ~cdsp();

    // Queues the request (position = offset, nothing done yet) and wakes the worker, starting it
    // on the first request. Always false, as the callers expect.
    bool request(cdspRequest* request);
    // Blocks until the request is done; true when all its bytes were read, false when it ended
    // short (or was cancelled before it was whole).
    bool wait(cdspRequest* request);
    // Takes the request out without reading further, marks it done and delivers its completion.
    // Waits for a piece of it being read at that moment, so its buffer is free on return.
    void cancel(cdspRequest* request);
    // Links the request in without waking the worker (request's first half).
    void enqueue(cdspRequest* request);
    // The oldest request that may be served (hold -1 or more), or null.
    cdspRequest* oldest();
    // Serves, on the calling thread, every eligible request until none is left.
    void serveAll();
    // Waits until the queue is empty.
    void drain();
    // Serves one piece of the request.
    void read(cdspRequest* request);
    // Asks the worker to stop and joins it; a later request starts it again.
    void stop();
    bool isWorkerRunning() const { return workerUp; }

    // Runs the completions delivered to the calling thread, waiting at most timeoutMs for the
    // first; other messages stay queued. The number run. The calling thread needs a message
    // queue before completions can be delivered to it (a peek makes one).
    static int alertableWait(uint32_t timeoutMs);

  private:
    void complete(cdspRequest* request, int32_t flags);
    void unlink(cdspRequest* request);
    bool isQueued(const cdspRequest* request) const;
    cdspRequest* oldestLocked() const;
    void serveEligible();
    static void workerBody(void* self);

    // Guards the queue, the request being read and the done flags' waiters.
    std::mutex lock;
    std::condition_variable changed;
    // Newest first.
    cdspRequest* head = nullptr;
    cdspRequest* serving = nullptr;
    // Guards starting and stopping the worker.
    std::mutex lifeLock;
    std::atomic<bool> workerUp{false};
    thread worker{"cdsp"};
};

extern cdsp theCdsp;
