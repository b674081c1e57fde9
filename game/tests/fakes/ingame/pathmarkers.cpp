// Fake of the path markers (ingame/pathmarkers.h) until they land.
#include "ingame/pathmarkers.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void updatePathMarkers() {
    jxtest::note("updatePathMarkers");
}

void clearPathMarkers() {
    jxtest::note("clearPathMarkers");
}
