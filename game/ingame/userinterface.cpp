// The command panel's owner: its items, the input and draw passes the shell runs every frame, the
// hit tests of the dialog manager and the pointer, opening and closing for an object, and the
// command models cached before play.
#include "ingame/userinterface.h"

#include "buildings/sharedtextures.h"
#include "ingame/onscreeninfo.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"

#include "oxlockstep.h"

namespace {

// Passes pointer input and drawing on to a list of owned interface items, of which the one with id
// 0 is the popup menu. Shared panel state such as item sizes, the draw list and the tool tip lives
// in commandPanel(). Opening, resetting and hit tests all find the menu through menu() and do
// nothing, or report a miss, when there is none.
constexpr int32_t kFirstCommandModel = 288;
constexpr int32_t kLastPreloadedModel = 313;
constexpr int64_t kToolTipDelayMs = 1000;

// All four edges count as inside, so two boxes that touch both contain the line between them.
bool contains(const uItem& item, float x, float y) {
    return item.x <= x && x <= item.x + float(item.width) && item.y <= y &&
           y <= item.y + float(item.height);
}

} // namespace

// Built on first use, so callers need not care about the order of static initialisation.
panelGlobals& commandPanel() {
    static panelGlobals globals;
    return globals;
}

userInterface::userInterface() {
    commandPanel().itemWidth = 48;
    commandPanel().itemHeight = 48;
    commandPanel().drawList.count = 0;
    auto* menu = new popupMenu();
    // menu() searches for id 0, so no other item may use it.
    menu->id = 0;
    items.add(menu);
}

userInterface::~userInterface() {
    for (int i = 0; i < items.count; ++i)
        delete items[i];
    commandPanel().drawList.count = 0;
}

void userInterface::enable() {
    enabled = 1;
}

void userInterface::handlePointer(int32_t x, int32_t y, int32_t buttons, bool, bool, bool) {
    // The items act on a press, not on a button still held from the frame before.
    const int32_t pressed = buttons & ~heldButtons;
    // Stored after the new presses are worked out. With 1 held and 3 now down, pressed is 2; the
    // next frame with 3 still down gives 0.
    heldButtons = buttons;
    const objpos pointer(float(x), 0.0f, float(y));
    for (int i = 0; i < items.count; ++i)
        items[i]->processInput(pointer, pressed, 0, 0, 0);
}

void userInterface::draw() {
    if (!enabled)
        return;
    for (int i = 0; i < items.count; ++i)
        items[i]->draw();
    panelGlobals& panel = commandPanel();
    // The tip appears only once more than a full second has passed on the hover timer.
    if (panel.toolTip && panel.hoverTimer.getElapsed() > kToolTipDelayMs)
        drawToolTip(panel.toolTip, true, int32_t(panel.toolTipX), int32_t(panel.toolTipY), -1);
}

void userInterface::hideItem(int32_t id) {
    if (interfaceItem* item = findItem(id))
        item->setActive(false);
}

void userInterface::resetForGame() {
    if (popupMenu* panelMenu = menu()) {
        panelMenu->dropItems();
        panelMenu->deleteEntries();
        panelMenu->active = 0;
        panelMenu->object = 0;
        panelMenu->closeRequest = 0;
        panelMenu->rebuildRequest = 0;
    }
    panelGlobals& panel = commandPanel();
    // draw passes this pointer on, so it must not outlive the game it was set in.
    panel.toolTip = nullptr;
    panel.hoverTimer.reset();
    heldButtons = 0;
    clearModeFlags();
}

interfaceItem* userInterface::findItem(int32_t id) const {
    for (int i = 0; i < items.count; ++i)
        if (items[i]->id == id)
            return items[i];
    return nullptr;
}

popupMenu* userInterface::menu() const {
    return dynamic_cast<popupMenu*>(findItem(0));
}

int userInterface::click(const oxCVector2d& position, int excludeCentre) {
    return isOverPanel(position.x, position.y, excludeCentre) ? 1 : 0;
}

bool userInterface::isOverPanel(float x, float y, int excludeCentre) const {
    const popupMenu* panelMenu = menu();
    if (!panelMenu)
        return false;
    for (int i = 0; i < panelMenu->ownItems.count; ++i) {
        const uItem& item = *panelMenu->ownItems[i];
        // An item with an entry always counts. A centre without one counts unless excludeCentre is
        // 1, and items with neither are gaps that let the click through.
        if ((item.entry || (item.centre && excludeCentre != 1)) && contains(item, x, y))
            return true;
    }
    return false;
}

void userInterface::clearModeFlags() {
    theJx.guardMode = 0;
    theJx.rallyMode = 0;
}

bool userInterface::isItemActive(int32_t id) const {
    interfaceItem* item = findItem(id);
    return item && item->isActive();
}

// The menu is made active before it opens for an object; closing runs in reverse, opening for 0
// first and then deactivating.
void userInterface::openFor(int32_t handle) {
    popupMenu* panelMenu = menu();
    if (!panelMenu)
        return;
    if (handle != 0) {
        enabled = 1;
        panelMenu->setActive(true);
        panelMenu->openFor(handle);
    } else {
        panelMenu->openFor(0);
        panelMenu->setActive(false);
    }
}

void userInterface::preloadCommandModels() {
    if (!the3dEngine)
        return;
    // Texture 8 serves as the sign that the shared set is loaded, which spares a second load.
    if (!getSharedTexture(8)) {
        the3dEngine->setGameSearchPaths();
        loadSharedTextures(the3dEngine->scene);
    }
    // Both ends are included, 26 models in all. Each is freed at once, as only the loading matters
    // here.
    for (int32_t id = kFirstCommandModel; id <= kLastPreloadedModel; ++id) {
        if (oxCNode* node = the3dEngine->createModel(0.0f, 0.0f, 0.0f, id, oxCColour(0, 0, 0, 255)))
            the3dEngine->freeModel(node, 1);
    }
}

void updateOrderCursors() {}

void refreshCommandPanel() {
    if (!theJx.panel)
        return;
    // Only raises the request; the menu is not rebuilt within this call.
    if (popupMenu* panelMenu = theJx.panel->menu())
        panelMenu->rebuildRequest = 1;
}
