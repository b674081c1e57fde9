// Fake of the dialog manager and the front end's screens (gui/objectdialog.h) until the GUI
// toolkit lands: the slots a test fills; calls go to the journal.
#include "gui/objectdialog.h"

#include "gui/jxcmenu.h"
#include "tests/fakes/gui/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

objectDialog theObjectDialog;
jxComponant* objectDialog::capturedComponant = nullptr;
jxcMenu* objectDialog::capturedMenu = nullptr;

// As the dialog manager's constructor fills it.
textStyleParams buttonStyle{1, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1};
textStyleParams labelStyleGold{1, oxCColour(238, 208, 0, 255), 0, oxCColour(0, 0, 0, 255), 1};
textStyleParams labelStyleYellow{1, oxCColour(255, 250, 0, 255), 0, oxCColour(0, 0, 0, 255), 1};

namespace {

std::string numbers(std::initializer_list<int32_t> values) {
    std::string text;
    for (int32_t v : values)
        text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

jxtest::Reset registered("fakes::gui::objectdialog", [] {
    theObjectDialog = objectDialog();
    objectDialog::capturedComponant = nullptr;
    objectDialog::capturedMenu = nullptr;
});

} // namespace

void objectDialog::openDialog(int32_t id, int32_t value, int32_t flags, int32_t modal) {
    jxtest::note("objectDialog::openDialog " + numbers({id, value, flags, modal}));
}

void objectDialog::commandDialog(int32_t id, int32_t flags) {
    jxtest::note("objectDialog::commandDialog " + numbers({id, flags}));
}

void objectDialog::processInput(int32_t x, int32_t y, int32_t buttons) {
    jxtest::note("objectDialog::processInput " + numbers({x, y, buttons}));
}

void objectDialog::closeAnimated(int32_t id) {
    jxtest::note("objectDialog::closeAnimated " + numbers({id}));
}

void objectDialog::closeInGameDialogs() {
    jxtest::note("objectDialog::closeInGameDialogs");
}

void showSplashScreen(int32_t picture, int32_t durationMs, int32_t fadeMs) {
    jxtest::note("showSplashScreen " + numbers({picture, durationMs, fadeMs}));
}

void showLoadingScreen(int32_t picture) {
    jxtest::note("showLoadingScreen " + numbers({picture}));
}

void prepareFrontEndScreens() {
    jxtest::note("prepareFrontEndScreens");
}

namespace fakes::gui {
Dialogs& dialogs() {
    static Dialogs d;
    return d;
}
namespace {
jxtest::Reset dialogsRegistered("fakes::gui::dialogs", [] { dialogs() = Dialogs(); });
} // namespace
} // namespace fakes::gui

int32_t objectDialog::dockMenu(jxcMenu* menu, const objpos& position) {
    jxtest::note("objectDialog::dockMenu " + std::to_string(menu ? menu->dialogId : -1) + " " +
                 numbers({int32_t(position.x), int32_t(position.z)}));
    return 0;
}

void objectDialog::keepToolTipRunning() {
    jxtest::note("objectDialog::keepToolTipRunning");
}

bool objectDialog::toolTipDue() {
    return fakes::gui::dialogs().toolTipDue;
}
