// waysmith: the route worker thread, its request queue (a max-heap of request pointers) and the
// changed map cells it hands the route manager between two searches.
#include "world/waysmith.h"

#include "shell/attributemap.h"
#include "shell/thread.h"
#include "shell/trace.h"
#include "systhread.h"
#include "world/apath.h"
#include "world/objecthandler.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "oxlockstep.h"

namespace {

// Under the request lock.
std::vector<apath*> queue;
std::vector<NewAttribute> pendingAttributes;

std::atomic<bool> running{false};
std::atomic<bool> searchInFrame{false};
// A request taken off the queue is being computed (set under the request lock).
bool computing = false;
thread* worker = nullptr;

void onWorkerMessage(void*, const sys::ThreadMessage&) {
    waysmith::processQueue();
}

// Takes the changes the game thread pushed (under the request lock); the caller applies them.
std::vector<NewAttribute> takePendingAttributes() {
    std::vector<NewAttribute> taken;
    lockRequests();
    taken.swap(pendingAttributes);
    unlockRequests();
    return taken;
}

} // namespace

void waysmith::applyPendingAttributes() {
    for (const NewAttribute& a : takePendingAttributes())
        attributeMap::routeManager.setAttributeData(a.x, a.z, a.set, a.keep);
}

bool waysmith::start() {
    exit();
    running = false;
    attributeMap::routeManager.setCostCallback(routeCostCallback);
    apath::resetRequestNumbers();
    lockRequests();
    queue.clear();
    queue.reserve(kQueueCapacity);
    unlockRequests();
    worker = new thread("waysmith");
    if (worker->start_message_loop(nullptr, onWorkerMessage, nullptr)) {
        delete worker;
        worker = nullptr;
        return true;
    }
    running = true;
    return false;
}

void waysmith::exit() {
    if (!running && !worker)
        return;
    running = false;
    if (queuedCount() > 0)
        trace("waysmith::exit() : requests pending");
    // The worker drains the queue (new requests fail at once now).
    while (queuedCount() > 0) {
        // A wake-up that was lost would leave the queue full.
        if (worker)
            worker->post(apath::kWakeMessage, 0, 0);
        sys::sleep(5);
    }
    if (worker) {
        worker->exit();
        delete worker;
        worker = nullptr;
    }
    lockRequests();
    queue.clear();
    unlockRequests();
    lockRouteQueue();
    applyPendingAttributes();
    unlockRouteQueue();
    apath::forgetRequestList();
    apath::freeParked();
}

bool waysmith::enqueue(apath* request) {
    if (!running)
        return false;
    lockRequests();
    const bool room = int(queue.size()) < kQueueCapacity;
    // The worker drains the whole queue per wake-up: only a request into an empty queue needs
    // to wake it (it finds the queue empty under this lock before it sleeps).
    const bool wake = queue.empty();
    if (room) {
        queue.push_back(request);
        std::push_heap(queue.begin(), queue.end());
        request->linkIntoRequestList();
    }
    unlockRequests();
    if (room && wake)
        worker->post(apath::kWakeMessage, 0, 0);
    // The worker finishes the request (it needs no lock this thread holds here).
    while (room && searchInFrame && running && !request->isDone())
        std::this_thread::yield();
    return room;
}

void waysmith::setSearchInFrame(bool on) {
    searchInFrame = on;
}

void waysmith::setAttribute(const NewAttribute& attribute) {
    if (running) {
        lockRequests();
        pendingAttributes.push_back(attribute);
        unlockRequests();
        return;
    }
    // No worker to hand them to: at once, after any still waiting (a worker that has just been
    // stopped may have left some).
    lockRouteQueue();
    applyPendingAttributes();
    attributeMap::routeManager.setAttributeData(attribute.x, attribute.z, attribute.set,
                                                attribute.keep);
    unlockRouteQueue();
}

void waysmith::setAttributes(oxCList<NewAttribute*>& attributes) {
    for (int i = 0; i < attributes.count; ++i) {
        setAttribute(*attributes[i]);
        delete attributes[i];
    }
    attributes.count = 0;
}

void waysmith::processQueue() {
    for (;;) {
        apath* request = nullptr;
        lockRequests();
        if (!queue.empty()) {
            std::pop_heap(queue.begin(), queue.end());
            request = queue.back();
            queue.pop_back();
        }
        computing = request != nullptr;
        unlockRequests();
        if (!request) {
            // Idle: the route manager catches up with the map.
            lockRouteQueue();
            applyPendingAttributes();
            unlockRouteQueue();
            return;
        }
        if (request->isAbandoned())
            request->status.fetch_or(apath::kDone, std::memory_order_release);
        else
            request->computeRoute();
        lockRequests();
        computing = false;
        unlockRequests();
    }
}

bool waysmith::isRunning() {
    return running;
}

bool waysmith::isIdle() {
    lockRequests();
    const bool idle = queue.empty() && !computing;
    unlockRequests();
    return idle;
}

int waysmith::queuedCount() {
    lockRequests();
    const int n = int(queue.size());
    unlockRequests();
    return n;
}

void stopRouteWorker() {
    waysmith::exit();
}
