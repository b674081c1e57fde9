// Fake of the dialog manager (gui/objectdialog.h) until the GUI toolkit lands: the slots a test
// fills.
#include "gui/objectdialog.h"

#include "tests/support/resets.h"

#include "oxlockstep.h"

objectDialog theObjectDialog;

namespace {
jxtest::Reset registered("fakes::gui::objectdialog", [] { theObjectDialog = objectDialog(); });
} // namespace
