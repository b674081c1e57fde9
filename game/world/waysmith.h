// waysmith: the game's route worker. A thread of its own sleeps until a route request is queued
// and then searches every queued request; it lives from the level's placing to the end of the
// game. Without a worker, or with its queue full, searched requests fail at once.
//
// Two locks: the route lock guards every call into the route manager, and the worker holds it
// for a whole search; the request lock guards the queue, the request list, the changed cells
// waiting for the worker and a request's finish, and is held for a few steps only. The game
// thread takes only the request lock while the worker runs, so it never waits for a search. The
// route lock is taken before the request lock when both are held.
#pragma once

#include "oxlist.h"

#include <cstdint>

class apath;

// A changed map cell for the route manager: its word becomes set | (keep & word).
struct NewAttribute {
    int32_t x = 0;
    int32_t z = 0;
    uint32_t set = 0;
    uint32_t keep = 0;
};

class waysmith {
  public:
    // Requests waiting for the worker beyond this are refused (the worker has fallen behind by
    // more requests than the game has objects).
    static constexpr int kQueueCapacity = 4096;

    // Starts the worker (a running one is stopped first) and restarts the request numbers;
    // true on failure.
    static bool start();
    // Stops the worker once it has emptied its queue; the request list is emptied (not the
    // requests). Nothing when it is not running.
    static void exit();
    // Changed cells for the route manager, in order: the worker applies them before its next
    // search (between two searches), so the caller never waits for one; with no worker running
    // they are applied at once. The list's entries are deleted and the list emptied.
    static void setAttributes(oxCList<NewAttribute*>& attributes);
    // One changed cell, as setAttributes.
    static void setAttribute(const NewAttribute& attribute);
    // The worker's message handler: computes every queued request.
    static void processQueue();
    static bool isRunning();
    // Queued requests (tests and diagnostics).
    static int queuedCount();
    // Headless runs that must repeat themselves exactly (tests): a searched request is finished
    // before the call that queued it returns, so that a unit that asks and looks in one frame
    // finds its route whatever the worker's speed. Off in the game.
    static void setSearchInFrame(bool on);
    // No request queued and none being computed (a test that keeps the worker in step with the
    // frames waits for it).
    static bool isIdle();

  private:
    friend class apath;
    // Queues a searched request and wakes the worker; false when there is no worker or its
    // queue is full.
    static bool enqueue(apath* request);
    // Under the route lock: the changed cells pushed so far go to the route manager, in order.
    static void applyPendingAttributes();
};
