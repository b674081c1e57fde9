// selectUnit: the selection and its rubber band. Declared here as far as the shell uses it;
// its code comes with the world objects.
#pragma once

class selectUnit {
  public:
    // Draws the selection band of the frame (end of frame).
    static void drawBand();
    // The selection's per-frame update.
    static void update();
};
