// Fake of the dialog manager's dragging and docking (gui/objectdialog.h) until they land: calls
// go to the journal; a drag starts when the test says so; nothing docks.
#include "gui/dialogdock.h"

#include "gui/jxcmenu.h"
#include "tests/fakes/gui/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

namespace {

// A null menu is written as -1, so the calls below can be noted without checking the pointer
// first.
std::string idOf(const jxcMenu* menu) {
    return std::to_string(menu ? menu->dialogId : -1);
}

// Only x and z are written, cut towards zero: 12.9 and -3.7 give "12,-3".
std::string at(const objpos& p) {
    return std::to_string(int32_t(p.x)) + "," + std::to_string(int32_t(p.z));
}

} // namespace

namespace fakes::gui {
Dialogs& dialogs() {
    static Dialogs d;
    return d;
}
namespace {
// Registered apart from the other GUI settings, so the drag switch returns to true on its own.
jxtest::Reset dialogsRegistered("fakes::gui::dialogs", [] { dialogs() = Dialogs(); });
} // namespace
} // namespace fakes::gui

bool objectDialog::startDrag(jxcMenu* menu, const objpos& pointer, int32_t id) {
    jxtest::note("objectDialog::startDrag " + idOf(menu) + " " + at(pointer) + " " +
                 std::to_string(id));
    // The attempt is already noted by now, so a refused drag shows in the journal too. A menu
    // still held in draggedMenu blocks another drag, even for the same menu.
    if (!fakes::gui::dialogs().dragStarts || draggedMenu)
        return false;
    draggedMenu = menu;
    return true;
}

void objectDialog::updateDrag(jxcMenu* menu, const objpos& pointer) {
    jxtest::note("objectDialog::updateDrag " + idOf(menu) + " " + at(pointer));
}

int32_t objectDialog::computeDock(jxcMenu* menu, objpos& out) {
    jxtest::note("objectDialog::computeDock " + idOf(menu));
    // Answers with the menu's present position, so a caller that applies the result leaves it
    // where it is. With a null menu, out keeps the caller's value.
    if (menu)
        out = menu->layout->position;
    return 0;
}

int32_t objectDialog::dockMenu(jxcMenu* menu, const objpos& position) {
    jxtest::note("objectDialog::dockMenu " + idOf(menu) + " " + at(position));
    return 0;
}

jxcMenu* objectDialog::findNeighbour(int32_t side, jxcMenu* menu, int32_t, int32_t) {
    jxtest::note("objectDialog::findNeighbour " + std::to_string(side) + " " + idOf(menu));
    return nullptr;
}

jxcMenu* objectDialog::findOverlap(jxcMenu* menu, int32_t) {
    jxtest::note("objectDialog::findOverlap " + idOf(menu));
    return nullptr;
}

// Always answers that nothing overlaps, whatever the coordinates, and leaves them out of the note.
bool objectDialog::rectanglesIntersect(float, float, float, float, float, float, float, float) {
    jxtest::note("objectDialog::rectanglesIntersect");
    return false;
}
