// waysmith: the route worker thread, its request queue (a max-heap of request pointers) and the
// changed map cells it hands the route manager before each search.
#include "world/waysmith.h"

#include "shell/attributemap.h"
#include "shell/thread.h"
#include "shell/trace.h"
#include "systhread.h"
#include "world/apath.h"
#include "world/objecthandler.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "oxlockstep.h"

namespace {

std::vector<apath*> queue;
oxCList<NewAttribute*> pendingAttributes;
std::atomic<bool> running{false};
thread* worker = nullptr;

void onWorkerMessage(void*, const sys::ThreadMessage&) {
    waysmith::processQueue();
}

// Under the route lock.
void applyPendingAttributes() {
    for (int i = 0; i < pendingAttributes.count; ++i) {
        const NewAttribute* a = pendingAttributes[i];
        attributeMap::routeManager.setAttributeData(a->x, a->z, a->set, a->keep);
        delete a;
    }
    pendingAttributes.count = 0;
}

} // namespace

bool waysmith::start() {
    exit();
    running = false;
    attributeMap::routeManager.setCostCallback(routeCostCallback);
    apath::resetRequestNumbers();
    lockRouteQueue();
    queue.clear();
    unlockRouteQueue();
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
    // The worker drains the queue (new requests fail at once now); the route lock is not held
    // here, so it can take it.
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
    lockRouteQueue();
    queue.clear();
    applyPendingAttributes();
    unlockRouteQueue();
    apath::forgetRequestList();
    apath::freeParked();
}

bool waysmith::enqueue(apath* request) {
    if (!running)
        return false;
    lockRouteQueue();
    queue.push_back(request);
    std::push_heap(queue.begin(), queue.end());
    request->linkIntoRequestList();
    unlockRouteQueue();
    worker->post(apath::kWakeMessage, 0, 0);
    return true;
}

void waysmith::setAttributes(oxCList<NewAttribute*>& attributes) {
    lockRouteQueue();
    for (int i = 0; i < attributes.count; ++i)
        pendingAttributes.add(attributes[i]);
    attributes.count = 0;
    unlockRouteQueue();
}

void waysmith::processQueue() {
    for (;;) {
        lockRouteQueue();
        applyPendingAttributes();
        if (queue.empty()) {
            unlockRouteQueue();
            return;
        }
        std::pop_heap(queue.begin(), queue.end());
        apath* request = queue.back();
        queue.pop_back();
        unlockRouteQueue();
        if (request->isAbandoned())
            request->status.fetch_or(apath::kDone, std::memory_order_release);
        else
            request->computeRoute();
    }
}

bool waysmith::isRunning() {
    return running;
}

int waysmith::queuedCount() {
    lockRouteQueue();
    const int n = int(queue.size());
    unlockRouteQueue();
    return n;
}

void stopRouteWorker() {
    waysmith::exit();
}
