// apath: a route request of a unit. Declared here as far as the shell uses it; its code comes
// with the world objects.
#pragma once

class apath {
  public:
    // Frees the parked requests that are done, with their path nodes (once per rendered frame).
    static void discard();
};
