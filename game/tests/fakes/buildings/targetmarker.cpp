// Fake of the order-target marker (buildings/targetmarker.h): calls go to the journal. It goes
// when "In-game II: keyboard commands, the command panel, object overlays, order markers" lands.
#include "buildings/targetmarker.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void createTargetMarker() {
    jxtest::note("createTargetMarker");
}

void hideTargetMarker() {
    jxtest::note("hideTargetMarker");
}

void deleteTargetMarker() {
    jxtest::note("deleteTargetMarker");
}
