// Fake of the game selection's globals (gui/selectgame.h) until the front end lands: the main
// menu as the return dialog, as at start-up.
#include "gui/selectgame.h"

#include "tests/support/resets.h"

#include "oxlockstep.h"

int32_t returnDialogId = 16;

namespace {
jxtest::Reset registered("fakes::gui::selectgame", [] { returnDialogId = 16; });
} // namespace
