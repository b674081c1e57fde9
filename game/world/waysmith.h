// waysmith: the game's route worker. Declared here as far as the shell uses it; its code comes
// with the world objects.
#pragma once

class waysmith {
  public:
    // Starts the route worker thread after the level is placed.
    static void start();
};
