// thread: starting workers on the kernel stand-in, their two kinds of body, posting with the
// second attempt, and ending by request and join.
#include "shell/thread.h"

#include "oxlockstep.h"

thread::thread(const char* name) : name(name) {}

thread::~thread() {
    exit();
}

bool thread::startThread(sys::ThreadFunction body, uint32_t creationFlags) {
    if (creationFlags != 0)
        return true;
    handle = sys::createThread(body, this, name);
    if (!handle)
        return true;
    threadId = sys::getThreadId(handle);
    priority = sys::getThreadPriority(handle);
    getTimes();
    return false;
}

bool thread::start_message_loop(Callback idleCallback, MessageCallback messageCallback, void* data,
                                uint32_t creationFlags) {
    if (handle)
        return true;
    idle = idleCallback;
    onMessage = messageCallback;
    userData = data;
    return startThread(messageLoopBody, creationFlags);
}

bool thread::start(Callback body, void* data, uint32_t creationFlags) {
    if (handle || !body)
        return true;
    event = sys::createEvent();
    if (!event)
        return true;
    idle = body;
    onMessage = nullptr;
    userData = data;
    return startThread(plainBody, creationFlags);
}

uint32_t thread::messageLoopBody(void* self) {
    thread* t = static_cast<thread*>(self);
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
    t->running = 0;
    return code;
}

uint32_t thread::plainBody(void* self) {
    thread* t = static_cast<thread*>(self);
    t->running = 1;
    t->idle(t->userData);
    t->running = 0;
    return 0;
}

bool thread::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!handle)
        return true;
    if (sys::postThreadMessage(threadId, message, wParam, lParam))
        return false;
    // The queue may not be there yet: try once more when the worker runs (a worker that has
    // already ended never will).
    while (!running && !sys::waitForThread(handle, 0))
        sys::sleep(0);
    return !sys::postThreadMessage(threadId, message, wParam, lParam);
}

void thread::exit() {
    if (handle) {
        getTimes();
        if (event)
            sys::setEvent(event);
        post(sys::kQuitMessage, 0, 0);
        // A worker ending itself cannot wait for its own end; it is let go instead.
        if (!sys::isCurrentThread(handle))
            sys::waitForThread(handle, sys::kInfinite);
        getTimes();
        sys::closeThread(handle);
        handle = nullptr;
        threadId = 0;
    }
    if (event) {
        sys::closeEvent(event);
        event = nullptr;
    }
}

bool thread::setPriority(int level) {
    if (!handle || !sys::setThreadPriority(handle, level))
        return true;
    priority = level;
    return false;
}

bool thread::getTimes() {
    sys::ThreadTimes times;
    if (!handle || !sys::getThreadTimes(handle, times))
        return true;
    creationTime = times.creation;
    exitTime = times.exit;
    kernelTime = times.kernel;
    userTime = times.user;
    return false;
}
