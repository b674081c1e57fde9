// thread: starting workers on the kernel stand-in with their fields set before the body runs,
// the two kinds of body, posting with the second attempt, and ending by request and join.
#include "shell/thread.h"

#include "oxlockstep.h"

namespace {

// How often a worker waiting for a lock looks whether it is asked to stop.
constexpr uint32_t kStopPollMs = 5;

} // namespace

thread::thread(const char* name) : name(name) {}

thread::~thread() {
    exit();
}

bool thread::startThread(sys::ThreadFunction body, uint32_t creationFlags) {
    if (creationFlags != 0)
        return true;
    stopping = false;
    {
        // The body waits at the gate until the fields below are set.
        std::lock_guard<std::mutex> gate(startGate);
        handle = sys::createThread(body, this, name);
        if (!handle)
            return true;
        threadId = sys::getThreadId(handle);
        priority = sys::getThreadPriority(handle);
        readTimes();
    }
    return false;
}

bool thread::start_message_loop(Callback idleCallback, MessageCallback messageCallback, void* data,
                                uint32_t creationFlags) {
    std::lock_guard<std::mutex> lock(life);
    if (handle || closing)
        return true;
    idle = idleCallback;
    onMessage = messageCallback;
    userData = data;
    return startThread(messageLoopBody, creationFlags);
}

bool thread::start(Callback body, void* data, uint32_t creationFlags) {
    std::lock_guard<std::mutex> lock(life);
    if (handle || closing || !body)
        return true;
    if (!event)
        event = sys::createEvent();
    if (!event)
        return true;
    idle = body;
    onMessage = nullptr;
    userData = data;
    return startThread(plainBody, creationFlags);
}

void thread::waitForStart() {
    std::lock_guard<std::mutex> gate(startGate);
}

uint32_t thread::messageLoopBody(void* self) {
    thread* t = static_cast<thread*>(self);
    t->waitForStart();
    // The queue exists from the thread's start.
    t->running = 1;
    uint32_t code = 0;
    for (;;) {
        sys::ThreadMessage message;
        if (sys::peekMessage(message, true)) {
            if (message.message == sys::kQuitMessage) {
                code = uint32_t(message.wParam);
                break;
            }
            if (t->onMessage)
                t->onMessage(t->userData, message);
        } else if (t->idle) {
            t->idle(t->userData);
        } else {
            sys::waitMessage();
        }
    }
    // The last touch of the object: exit may free it as soon as the thread has ended.
    t->running = 0;
    return code;
}

uint32_t thread::plainBody(void* self) {
    thread* t = static_cast<thread*>(self);
    t->waitForStart();
    t->running = 1;
    t->idle(t->userData);
    t->running = 0;
    return 0;
}

bool thread::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(life);
    if (!handle || stopping)
        return true;
    if (sys::postThreadMessage(threadId, message, wParam, lParam))
        return false;
    // The queue may not be there yet: try once more when the worker runs (a worker that has
    // already ended never will).
    while (!running && !sys::waitForThread(handle, 0))
        sys::sleep(0);
    return !sys::postThreadMessage(threadId, message, wParam, lParam);
}

void thread::requestStop() {
    stopping = true;
    if (volatile bool* flag = abortFlag.load())
        __atomic_store_n(flag, true, __ATOMIC_RELAXED);
    if (event)
        sys::setEvent(event);
    // Behind the requests already queued; fails harmlessly when the body has ended.
    sys::postThreadMessage(threadId, sys::kQuitMessage, 0, 0);
}

void thread::exit() {
    std::unique_lock<std::mutex> lock(life);
    if (!handle) {
        if (event && !closing) {
            sys::closeEvent(event);
            event = nullptr;
        }
        return;
    }
    // The worker itself cannot wait for its own end: the owner's exit will.
    if (sys::isCurrentThread(handle)) {
        requestStop();
        return;
    }
    // A second exit waits for the first one to close the worker.
    if (closing) {
        closed.wait(lock, [this] { return !closing; });
        return;
    }
    requestStop();
    closing = true;
    sys::ThreadHandle ending = handle;
    // Not held while waiting: the body may post or look at its fields until it leaves.
    lock.unlock();
    sys::waitForThread(ending, sys::kInfinite);
    lock.lock();
    readTimes();
    sys::closeThread(ending);
    handle = nullptr;
    threadId = 0;
    if (event) {
        sys::closeEvent(event);
        event = nullptr;
    }
    stopping = false;
    closing = false;
    closed.notify_all();
}

bool thread::enterUnlessStopping(sys::CriticalSection& lock) {
    while (!stopping) {
        if (lock.tryEnterFor(kStopPollMs))
            return true;
    }
    return false;
}

bool thread::setPriority(int level) {
    std::lock_guard<std::mutex> lock(life);
    if (!handle || !sys::setThreadPriority(handle, level))
        return true;
    priority = level;
    return false;
}

bool thread::getTimes() {
    std::lock_guard<std::mutex> lock(life);
    return readTimes();
}

bool thread::readTimes() {
    sys::ThreadTimes times;
    if (!handle || !sys::getThreadTimes(handle, times))
        return true;
    creationTime = times.creation;
    exitTime = times.exit;
    kernelTime = times.kernel;
    userTime = times.user;
    return false;
}
