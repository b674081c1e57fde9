// setupApp: the set-up program's application: it runs the main dialog once, modally, and the
// program ends when the dialog has closed.
#pragma once

class setupApp {
  public:
    // Runs the main dialog; answers false, so that the program ends after it.
    bool initInstance();
};
