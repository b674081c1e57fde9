// Fake of the order-target marker, wildlife, object effects and terrain features
// (buildings/targetmarker.h) until they land: calls go to the journal.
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

void qALife::updateAll() {
    jxtest::note("qALife::updateAll");
}

void qALife::deleteAll() {
    jxtest::note("qALife::deleteAll");
}

void deleteAllObjectEffects() {
    jxtest::note("deleteAllObjectEffects");
}
