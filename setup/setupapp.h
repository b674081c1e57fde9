// setupApp: the set-up program's application: it runs the main dialog once, modally, and the
// program ends when the dialog has closed.
#pragma once

#include "setupdialog.h"

class setupApp {
  public:
    // Runs the main dialog; answers false, so that the program ends after it.
    bool initInstance();
    // How the dialog's run ended.
    const setupOutcome& getOutcome() const { return outcome; }

  private:
    setupOutcome outcome;
};
