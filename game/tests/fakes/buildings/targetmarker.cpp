// Fake of the order-target marker, wildlife, object effects and terrain features
// (buildings/targetmarker.h): calls go to the journal. It goes when "In-game II: keyboard commands,
// the command panel, object overlays, order markers" lands, which takes the marker; its wildlife
// and object effects go with "Buildings II: effect models and range rings, trails and engine
// callbacks, attached effects, fire, radiation, wildlife, the teleporter, garrisons and radar".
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
