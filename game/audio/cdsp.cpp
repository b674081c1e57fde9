#include "audio/cdsp.h"

#include "shell/wininit.h"
#include "sysdebug.h"

#include <algorithm>
#include <cerrno>

#include "oxlockstep.h"

cdsp theCdsp;

cdsp::cdsp() {
    // Touches the thread-message registry so that it is made before this object and so outlives
    // it: the worker's end, in this destructor, still takes its queue out of it.
    sys::postThreadMessage(0, 0, 0, 0);
}

cdsp::~cdsp() {
    stop();
}

bool cdsp::request(cdspRequest* request) {
    if (!request)
        return false;
    request->position = request->offset;
    request->doneBytes = 0;
    request->flags = 0;
    enqueue(request);
    std::lock_guard<std::mutex> life(lifeLock);
    if (!worker.handle && worker.start(workerBody, this)) {
        // No thread: the caller's wait serves it instead of hanging.
        sys::debugOutput("cdsp::cdsp() thread->init\n");
        return false;
    }
    workerUp = true;
    if (!sys::setEvent(worker.event))
        sys::debugOutput("cdsp::request(): SetEvent\n");
    return false;
}

bool cdsp::wait(cdspRequest* request) {
    if (!request)
        return false;
    std::unique_lock<std::mutex> guard(lock);
    while (!request->isDone()) {
        if (!workerUp && isQueued(request)) {
            // Nobody would serve it: serve it here.
            guard.unlock();
            serveAll();
            guard.lock();
            continue;
        }
        changed.wait(guard);
    }
    return !request->failed();
}

void cdsp::cancel(cdspRequest* request) {
    if (!request)
        return;
    {
        std::unique_lock<std::mutex> guard(lock);
        // A piece being read into its buffer is let finish first.
        changed.wait(guard, [&] { return serving != request; });
        if (request->isDone())
            return;
        unlink(request);
    }
    complete(request, kCdspDone | (request->doneBytes < request->length ? kCdspError : 0));
}

void cdsp::enqueue(cdspRequest* request) {
    std::lock_guard<std::mutex> guard(lock);
    request->previous = nullptr;
    request->next = head;
    if (head)
        head->previous = request;
    head = request;
}

cdspRequest* cdsp::oldest() {
    std::lock_guard<std::mutex> guard(lock);
    return oldestLocked();
}

cdspRequest* cdsp::oldestLocked() const {
    cdspRequest* found = nullptr;
    for (cdspRequest* r = head; r; r = r->next)
        if (r->hold >= -1)
            found = r;
    return found;
}

void cdsp::serveAll() {
    serveEligible();
}

void cdsp::drain() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return head == nullptr; });
}

void cdsp::read(cdspRequest* request) {
    const uint32_t want = std::min(request->length - request->doneBytes, kPieceBytes);
    char* into = static_cast<char*>(request->buffer) + request->doneBytes;
    const int64_t got = sys::readFileAt(request->file, request->position, into, want);
    if (got < 0) {
        theWininit.report_system_error("cdsp::read()", true, errno);
        // Tried again it would fail again: it ends here, short.
        complete(request, kCdspDone | kCdspError);
        return;
    }
    request->position += uint32_t(got);
    request->doneBytes += uint32_t(got);
    if (request->doneBytes >= request->length)
        complete(request, kCdspDone);
    else if (uint32_t(got) < want)
        complete(request, kCdspDone | kCdspError);
}

void cdsp::stop() {
    std::lock_guard<std::mutex> life(lifeLock);
    if (!worker.handle)
        return;
    {
        // What may still be served is served; held requests stay with their owners.
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return !oldestLocked() && !serving; });
    }
    worker.exit();
    workerUp = false;
}

int cdsp::alertableWait(uint32_t timeoutMs) {
    int run = 0;
    sys::ThreadMessage message;
    if (!sys::peekMessage(message, false) && !sys::waitMessage(timeoutMs))
        return 0;
    while (sys::peekMessage(message, false) && message.message == kCdspCompletionMessage) {
        sys::peekMessage(message, true);
        auto routine = reinterpret_cast<void (*)(cdspRequest*)>(message.wParam);
        routine(reinterpret_cast<cdspRequest*>(message.lParam));
        ++run;
    }
    return run;
}

void cdsp::complete(cdspRequest* request, int32_t flags) {
    const cdspCompletion* completion = request->completion;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (isQueued(request))
            unlink(request);
        // The data and counters are final before the flag tells the owner so.
        request->flags = flags;
        changed.notify_all();
    }
    // The request may be gone from here on (its owner saw the flag); only the copy is used.
    if (completion && completion->routine &&
        !sys::postThreadMessage(completion->thread, kCdspCompletionMessage,
                                reinterpret_cast<uintptr_t>(completion->routine),
                                reinterpret_cast<intptr_t>(request)))
        sys::debugOutput("cdsp_apc::queue() failled\n");
}

void cdsp::unlink(cdspRequest* request) {
    if (request->previous)
        request->previous->next = request->next;
    else if (head == request)
        head = request->next;
    if (request->next)
        request->next->previous = request->previous;
    request->previous = nullptr;
    request->next = nullptr;
}

bool cdsp::isQueued(const cdspRequest* request) const {
    for (const cdspRequest* r = head; r; r = r->next)
        if (r == request)
            return true;
    return false;
}

void cdsp::serveEligible() {
    for (;;) {
        cdspRequest* next = nullptr;
        {
            std::unique_lock<std::mutex> guard(lock);
            // One piece at a time, whoever serves.
            changed.wait(guard, [this] { return serving == nullptr; });
            next = oldestLocked();
            if (!next)
                return;
            serving = next;
        }
        read(next);
        {
            std::lock_guard<std::mutex> guard(lock);
            serving = nullptr;
            changed.notify_all();
        }
    }
}

void cdsp::workerBody(void* self) {
    cdsp* service = static_cast<cdsp*>(self);
    for (;;) {
        sys::waitForEvent(service->worker.event, sys::kInfinite);
        if (service->worker.stopRequested())
            return;
        service->serveEligible();
    }
}
