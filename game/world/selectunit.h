// selectUnit: the selection and its rubber band. Declared here as far as the shell uses it;
// its code comes with the world objects.
#pragma once

#include <cstdint>

class selectUnit {
  public:
    // Draws the selection band of the frame (end of frame).
    static void drawBand();
    // The selection's per-frame update.
    static void update();
    // Clears the selection's one-frame flags (end of the live-object pass).
    static void clearFrameFlags();
};

// The handle of the object the pointer or the band last accepted, 0 for none.
extern int32_t hoverHandle;
