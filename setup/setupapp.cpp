// The application: one modal run of the main dialog.
#include "setupapp.h"

#include "setupdialog.h"

bool setupApp::initInstance() {
    setupDialog dialog;
    dialog.doModal();
    return false;
}
