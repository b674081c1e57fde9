// leadercam: the leader-camera panel that shows one object. Declared here as far as the command
// objects use it; its code comes with the in-game interface.
#pragma once

#include <cstdint>

class leadercam {
  public:
    // Shows the object of the handle for the seconds.
    static void showObject(int32_t handle, int32_t seconds);
    // ---- What the keyboard's mouse camera uses (declared ahead of the leader camera's code) ----
    // The leader camera shows nothing until it is asked again.
    static void turnOff();
    // ---- What the mobile units use (declared ahead of the leader camera's code) ----
    // A dying object leaves the leader camera.
    static void stopShowing(int32_t handle);
    // ---- End of what the mobile units use ----
};
