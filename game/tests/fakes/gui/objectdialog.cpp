// Fake of the dialog manager (gui/objectdialog.h) until its code lands: the slots a test fills;
// calls go to the journal.
#include "gui/objectdialog.h"

#include "gui/jxcmenu.h"
#include "tests/fakes/gui/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

namespace {

// The styles built here differ in colour alone; the other four fields are the same for each, so a
// change to them reaches all four styles below.
textStyleParams labelStyle(oxCColour colour) {
    return textStyleParams{1, colour, 0, oxCColour(0, 0, 0, 255), 1};
}

} // namespace

textStyleParams labelStyleWhite = labelStyle(oxCColour(255, 255, 255, 255));
textStyleParams labelStyleYellow = labelStyle(oxCColour(255, 250, 0, 255));
textStyleParams labelStyleGold = labelStyle(oxCColour(238, 208, 0, 255));
// This equals labelStyleWhite in value but is a separate object, so changing one leaves the other
// as it was. The resets in this file don't restore the styles: a test that alters one has to put
// it back.
textStyleParams buttonStyle = labelStyle(oxCColour(255, 255, 255, 255));

objectDialog theObjectDialog;
jxComponant* objectDialog::capturedComponant = nullptr;
jxcMenu* objectDialog::capturedMenu = nullptr;
bool objectDialog::capturedShownPressed = false;
int32_t objectDialog::capturedButtons = 0;
jxcMenu* objectDialog::draggedMenu = nullptr;
objpos objectDialog::dragGrab;
tiTimer objectDialog::toolTipStopwatch;
int32_t objectDialog::timerCount = 0;
objectDialog::dialogFactory objectDialog::testFactory = nullptr;

namespace {

// Joins the values with commas and no spaces: {16, 0, 2, 1} gives "16,0,2,1". The separator
// depends on text being empty, which holds just for the first value, since a printed number has at
// least one character.
std::string numbers(std::initializer_list<int32_t> values) {
    std::string text;
    for (int32_t v : values)
        text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

// The menus and captures are dropped without a delete, so whoever put a menu in a slot still has
// to free it. The slots must be emptied between tests, or the next test would find pointers to
// menus that may be gone.
jxtest::Reset registered("fakes::gui::objectdialog", [] {
    // The loop variable is a reference to the slot; a plain copy of the pointer would leave the
    // array unchanged.
    for (jxcMenu*& m : theObjectDialog.menus)
        m = nullptr;
    objectDialog::capturedComponant = nullptr;
    objectDialog::capturedMenu = nullptr;
    objectDialog::draggedMenu = nullptr;
    objectDialog::testFactory = nullptr;
});

} // namespace

objectDialog::objectDialog() = default;
objectDialog::~objectDialog() = default;

// Reports success without filling a slot or asking testFactory, so a test that expects an open
// dialog has to place the menu itself.
bool objectDialog::openDialog(int32_t id, int32_t value, int32_t flags, bool modal) {
    jxtest::note("objectDialog::openDialog " + numbers({id, value, flags, modal ? 1 : 0}));
    return true;
}

int32_t objectDialog::commandDialog(int32_t id, int32_t flags) {
    jxtest::note("objectDialog::commandDialog " + numbers({id, flags}));
    return 0;
}

void objectDialog::closeAnimated(int32_t id) {
    jxtest::note("objectDialog::closeAnimated " + numbers({id}));
}

// The position is cut to whole numbers and its y is left out: a pointer at x 10.9, z 20.2 is noted
// as "10,20".
void objectDialog::processInput(const objpos& pointer, int32_t released, int32_t held) {
    jxtest::note("objectDialog::processInput " +
                 numbers({int32_t(pointer.x), int32_t(pointer.z), released, held}));
}

bool objectDialog::typeChar(int32_t ch) {
    jxtest::note("objectDialog::typeChar " + numbers({ch}));
    return false;
}

bool objectDialog::isTextEntryActive() {
    return false;
}

void objectDialog::closeAll() {
    jxtest::note("objectDialog::closeAll");
}

// A drag lasts as long as draggedMenu is set, so a test starts or ends one by assigning that
// pointer.
bool objectDialog::isDragging() const {
    return draggedMenu != nullptr;
}

jxComponant* objectDialog::getCapturedComponant() const {
    return capturedComponant;
}

void objectDialog::activate(int32_t id) {
    jxtest::note("objectDialog::activate " + numbers({id}));
}

void objectDialog::deactivate(int32_t id) {
    jxtest::note("objectDialog::deactivate " + numbers({id}));
}

// Like the other queries with a fixed answer here, this leaves no journal line, so a test can't
// count on the journal to show that it was asked.
bool objectDialog::isActive(int32_t) const {
    return false;
}

bool objectDialog::isModalLive() const {
    return false;
}

bool objectDialog::isPauseBoxLive() const {
    return false;
}

int32_t objectDialog::getCategory(int32_t) {
    return 0;
}

void objectDialog::deactivateCategory(int32_t category) {
    jxtest::note("objectDialog::deactivateCategory " + numbers({category}));
}

void objectDialog::raiseOneStep(int32_t id) {
    jxtest::note("objectDialog::raiseOneStep " + numbers({id}));
}

void objectDialog::lowerOneStep(int32_t id) {
    jxtest::note("objectDialog::lowerOneStep " + numbers({id}));
}

int16_t objectDialog::getZ(int32_t) const {
    return 0;
}

int32_t objectDialog::topActiveDialog() const {
    return 0;
}

void objectDialog::callback() {
    jxtest::note("objectDialog::callback");
}

// A test chooses the menus by setting testFactory; without one the answer is null for every id.
jxcMenu* objectDialog::createDialog(int32_t id) {
    return testFactory ? testFactory(id) : nullptr;
}

bool objectDialog::toolTipDue() {
    return fakes::gui::dialogs().toolTipDue;
}

void objectDialog::keepToolTipRunning() {
    jxtest::note("objectDialog::keepToolTipRunning");
}

void objectDialog::resetToolTip() {
    jxtest::note("objectDialog::resetToolTip");
}

namespace fakes::gui {
// The local static is built on first use, so static initialisers in other files can call this
// whatever order the files start in.
Dialogs& dialogs() {
    static Dialogs d;
    return d;
}
namespace {
// Assigning a fresh value restores every field to its default, including fields added later, and
// keeps references to the object valid.
jxtest::Reset dialogsRegistered("fakes::gui::dialogs", [] { dialogs() = Dialogs(); });
} // namespace
} // namespace fakes::gui
