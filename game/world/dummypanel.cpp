// dummyPanel: forwarding to the open message log.
#include "world/dummypanel.h"

#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "ingame/userinterface.h"

#include "oxlockstep.h"

// Passes each message on to the log panel, or answers -1 or false when there is none. The cast is
// made anew on every call, so no method keeps a pointer that could outlive the panel, and a menu
// of another type counts as no log.
inventory* dummyPanel::openLog() {
    return dynamic_cast<inventory*>(theObjectDialog.menus[objectDialog::kMessageLog]);
}

void dummyPanel::refreshCommandPanel() {
    // The leading :: picks the free function; without it this method would call itself.
    if (openLog())
        ::refreshCommandPanel();
}

int dummyPanel::postUnitMessage(int textId, sob* unit, int value, int) {
    inventory* log = openLog();
    return log ? log->addUnitMessage(textId, unit, value) : -1;
}

int dummyPanel::postTextAt(int textId, int x, int y) {
    inventory* log = openLog();
    return log ? log->addPositionMessage(textId, x, y) : -1;
}

int dummyPanel::postText(int textId) {
    inventory* log = openLog();
    return log ? log->addTextMessage(textId) : -1;
}

int dummyPanel::postObjectMessage(const char* text, game_object* about) {
    inventory* log = openLog();
    return log ? log->addObjectMessage(text, about) : -1;
}

bool dummyPanel::postPanelText(char* text, int style) {
    inventory* log = openLog();
    return log && log->addScreenMessage(text, style);
}
