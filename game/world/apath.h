// apath: a route request of a unit, and the route lock. Declared here as far as the shell uses
// them; their code comes with the world objects.
#pragma once

#include <cstdint>

struct pathFoundReport;

class apath {
  public:
    // Frees the parked requests that are done, with their path nodes (once per rendered frame).
    static void discard();

    // --- What the state requests read of a unit's route ---
    // The path may be used.
    bool isReady();
    // The owner lets go of a path (null does nothing).
    static void cancel(apath* path);
    // 0x01 done, 0x02 failed, 0x08 no route needed, 0x80 failed or not agreed between players.
    uint8_t status = 0;

    // --- The agreement of the players on a route (the order messages' PATH_FOUND) ---
    // The pending request whose number, start, destination, request frame and two parameters
    // equal the report's; null when none.
    static apath* findByReport(const pathFoundReport& report);
    // The report of the sender (player number 1..8): {done frame, state bits, route checksum}.
    void setReport(int32_t sender, int32_t doneFrame, uint8_t stateBits, uint32_t routeCrc);
};

// The route lock: every call into the path-finding library, from the route worker and from the
// game thread, is made while it is held.
void lockRouteQueue();
void unlockRouteQueue();
