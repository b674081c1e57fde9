// Fake of the game's pointer (ingame/mouse3d.h): calls go to the journal; the placement cells are
// laid out in the control state. It goes when "In-game I: the input stand-in and input devices,
// input recording and playback, pointer logic, the 3-D pointer, the cursor animator" lands.
#include "ingame/mouse3d.h"
#include "ingame/placement.h"

#include "world/comandob.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

// Stands between game code and a pointer that does no picking or drawing. Commands are recorded as
// text, while questions about the selection, the rubber band and the dialog are answered from
// fakes::ingame::state(). sizePlacementCells also builds real data, which other code reaches
// through the global placementGrid. gamePointer starts out null, so a test that needs a pointer
// installs its own.
cMouse3d* gamePointer = nullptr;

cMouse3d::cMouse3d() = default;
cMouse3d::~cMouse3d() = default;

void cMouse3d::init() {
    jxtest::note("cMousep::init");
}

void cMouse3d::update() {
    jxtest::note("cMousep::update");
}

void cMouse3d::setLayer(int32_t layer) {
    jxtest::note("cMouse3d::setLayer " + std::to_string(layer));
}

void cMouse3d::clearClickCapture() {
    jxtest::note("cMouse3d::clearClickCapture");
}

void cMouse3d::refreshSelectionBox() {
    jxtest::note("cMouse3d::refreshSelectionBox");
}

void cMouse3d::removeBuildingDest() {
    jxtest::note("cMouse3d::removeBuildingDest");
}

// A null robot is noted as handle 0.
void cMouse3d::addBuildingDest(commandObj* robot) {
    jxtest::note("cMouse3d::addBuildingDest " +
                 std::to_string(robot ? robot->handleRecord.handle : 0));
}

void cMouse3d::setDialogUnderPointer(int32_t id) {
    fakes::ingame::state().dialogUnderPointer = id;
    // Counts each report, even when the id is the same as before, so a test can tell a repeated
    // report from none.
    ++fakes::ingame::state().dialogReports;
}

int32_t cMouse3d::getDialogUnderPointer() const {
    return fakes::ingame::state().dialogUnderPointer;
}

bool cMouse3d::isRubberBanding() const {
    return fakes::ingame::state().rubberBanding;
}

void cMouse3d::setCursor(int32_t image) {
    jxtest::note("cMouse3d::setCursor " + std::to_string(image));
}

int32_t cMouse3d::getSelectionCount() const {
    return fakes::ingame::state().selectionCount;
}

void cMouse3d::setPlacementMode(bool on) {
    jxtest::note("cMouse3d::setPlacementMode " + std::to_string(on ? 1 : 0));
}

void cMouse3d::sizePlacementCells(int32_t width, int32_t depth) {
    jxtest::note("cMouse3d::sizePlacementCells " + std::to_string(width) + " " +
                 std::to_string(depth));
    std::vector<uint8_t>& colours = fakes::ingame::state().placementColours;
    const bool sized = width > 0 && depth > 0;
    // Four bytes a cell, all 0xFF: 2 by 3 cells take 24 bytes. A zero or negative side empties the
    // vector instead. The sides are widened before multiplying, so the product isn't limited to
    // 32-bit signed range.
    colours.assign(sized ? size_t(width) * size_t(depth) * 4 : 0, 0xFF);
    placementGrid.columns = sized ? width : 0;
    placementGrid.rows = sized ? depth : 0;
    // Taken after the assign, which may move the storage. The pointer is good just until the
    // vector is next resized or the state is replaced.
    placementGrid.colours = sized ? colours.data() : nullptr;
}

namespace {
jxtest::Reset registered("fakes::ingame::mouse3d", [] {
    // The reset owns the pointer: a test must create it with new, and set gamePointer to null if
    // it deletes the object itself.
    delete gamePointer;
    gamePointer = nullptr;
});
} // namespace
