// dummyPanel: forwarding to the current message log.
#include "world/dummypanel.h"

#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "ingame/userinterface.h"

#include "oxlockstep.h"

inventory* dummyPanel::messageLog = nullptr;

dummyPanel::dummyPanel() {
    messageLog = dynamic_cast<inventory*>(theObjectDialog.menus[objectDialog::kMessageLog]);
}

void dummyPanel::refreshCommandPanel() {
    if (messageLog)
        ::refreshCommandPanel();
}

int dummyPanel::postUnitMessage(int textId, sob* unit, int value, int) {
    return messageLog ? messageLog->addUnitMessage(textId, unit, value) : -1;
}

int dummyPanel::postTextAt(int textId, int x, int y) {
    return messageLog ? messageLog->addPositionMessage(textId, x, y) : -1;
}

int dummyPanel::postText(int textId) {
    return messageLog ? messageLog->addTextMessage(textId) : -1;
}

int dummyPanel::postObjectMessage(const char* text, game_object* about) {
    return messageLog ? messageLog->addObjectMessage(text, about) : -1;
}

bool dummyPanel::postPanelText(char* text, int style) {
    return messageLog && messageLog->addScreenMessage(text, style);
}
