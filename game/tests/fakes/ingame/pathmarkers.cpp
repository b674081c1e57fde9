// Fake of the path markers (ingame/pathmarkers.h). It goes when "In-game III: the minimap and its
// panel, path markers, the in-game message boxes" lands.
#include "ingame/pathmarkers.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void updatePathMarkers() {
    jxtest::note("updatePathMarkers");
}

void clearPathMarkers() {
    jxtest::note("clearPathMarkers");
}
