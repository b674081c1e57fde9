// apath: a route request of a unit, and the route lock. Declared here as far as the shell uses
// them; their code comes with the world objects.
#pragma once

class apath {
  public:
    // Frees the parked requests that are done, with their path nodes (once per rendered frame).
    static void discard();
};

// The route lock: every call into the path-finding library, from the route worker and from the
// game thread, is made while it is held.
void lockRouteQueue();
void unlockRouteQueue();
