/*
 * Gives a test a command panel of its own on theJx.panel and sets up its popup menu by hand,
 * without a real layout. panelWatch swaps the panel in and out, while the free functions work on
 * the panel they are given: markPanelOpen fills the menu fields that isPanelOpen later reads.
 */
#include "tests/support/testpanel.h"

#include "ingame/userinterface.h"
#include "shell/jx.h"

#include "oxlockstep.h"

namespace jxtest {

panelWatch::panelWatch() : panel(new userInterface()), saved(theJx.panel) {
    theJx.panel = panel;
}

panelWatch::~panelWatch() {
    // The saved panel goes back before the delete, so the root never points at a freed one. Nested
    // watches must end in reverse order.
    theJx.panel = saved;
    delete panel;
}

bool panelWatch::takeRebuild() {
    popupMenu* menu = panel->menu();
    const bool asked = menu && menu->rebuildRequest != 0;
    if (menu)
        menu->rebuildRequest = 0;
    return asked;
}

void coverWithPanel(userInterface& panel, float x, float y) {
    popupMenu* menu = panel.menu();
    if (!menu)
        return;
    auto* item = new uItem();
    // Half of 48 is 24, so the point (320, 240) gives a corner at (296, 216).
    item->x = x - 24.0f;
    item->y = y - 24.0f;
    item->width = 48;
    item->height = 48;
    item->entry = 1;
    menu->ownItems.add(item);
    // The same item goes into both the menu's own list and the panel's draw list.
    commandPanel().drawList.add(item);
}

void markPanelOpen(userInterface& panel, int handle) {
    popupMenu* menu = panel.menu();
    if (!menu)
        return;
    menu->active = 1;
    menu->object = handle;
    menu->closeRequest = 0;
    coverWithPanel(panel, 320.0f, 240.0f);
}

bool isPanelOpen(const userInterface& panel) {
    const popupMenu* menu = panel.menu();
    return menu && menu->active && menu->object != 0 && menu->ownItems.count > 0 &&
           !menu->closeRequest;
}

} // namespace jxtest
