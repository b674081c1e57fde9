// waysmith: the game's route worker. A thread of its own sleeps until a route request is queued
// and then searches every queued request; it lives from the level's placing to the end of the
// game. Without a worker, searched requests fail at once.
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
    // Starts the worker (a running one is stopped first) and restarts the request numbers;
    // true on failure.
    static bool start();
    // Stops the worker once it has emptied its queue; the request list is emptied (not the
    // requests). Nothing when it is not running.
    static void exit();
    // Under the route lock, appends changed cells; the worker applies them to the route manager
    // before its next search. The list keeps its pointers; the worker deletes them.
    static void setAttributes(oxCList<NewAttribute*>& attributes);
    // The worker's message handler: computes every queued request.
    static void processQueue();
    static bool isRunning();
    // Queued requests (tests and diagnostics).
    static int queuedCount();

  private:
    friend class apath;
    // Queues a searched request and wakes the worker; false when there is no worker.
    static bool enqueue(apath* request);
};
