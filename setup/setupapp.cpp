// The application: one modal run of the main dialog.
#include "setupapp.h"

bool setupApp::initInstance() {
    setupDialog dialog;
    dialog.setOutcome(&outcome);
    dialog.doModal();
    return false;
}
