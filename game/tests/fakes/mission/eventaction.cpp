// Fake of the mission scripting's services (mission/eventaction.h) until they land: calls go to
// the journal.
#include "mission/eventaction.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

eventaction::eventaction() {
    jxtest::note("eventaction::eventaction");
}

eventaction::~eventaction() {
    jxtest::note("eventaction::~eventaction");
}

void eventaction::update() {
    jxtest::note("eventaction::update");
}

void countdownDisplay::updateAll() {
    jxtest::note("countdownDisplay::updateAll");
}

void countdownDisplay::resetList() {
    jxtest::note("countdownDisplay::resetList");
}

void deleteAllGameConditions() {
    jxtest::note("deleteAllGameConditions");
}

void newGameObjectives() {
    jxtest::note("newGameObjectives");
}

void deleteGameObjectives() {
    jxtest::note("deleteGameObjectives");
}
