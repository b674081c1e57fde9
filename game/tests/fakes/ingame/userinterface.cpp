// Fake of the command panel (ingame/userinterface.h) until the in-game interface lands.
#include "ingame/userinterface.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void refreshCommandPanel() {
    jxtest::note("refreshCommandPanel");
}
