// Fake of wildlife, object effects and terrain features (buildings/targetmarker.h): calls go to
// the journal. It goes with "Buildings II: effect models and range rings, trails and engine
// callbacks, attached effects, fire, radiation, wildlife, the teleporter, garrisons and radar".
#include "buildings/targetmarker.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void qALife::updateAll() {
    jxtest::note("qALife::updateAll");
}

void qALife::deleteAll() {
    jxtest::note("qALife::deleteAll");
}

void deleteAllObjectEffects() {
    jxtest::note("deleteAllObjectEffects");
}
