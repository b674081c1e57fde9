// Fake of the mission scripting's services (mission/eventaction.h) until they land, with the
// hero-alight blocks' notice of a unit (declared in world/sob.h): calls go to the journal.
#include "mission/eventaction.h"

#include "tests/fakes/mission/control.h"
#include "tests/support/journal.h"
#include "world/sob.h"

#include <string>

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

void eventaction::forgetBattalion(battalion* b) {
    ++fakes::mission::state().battalionsForgotten;
    fakes::mission::state().lastForgotten = b;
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

void sob::notifyHeroAlightBlocks() {
    jxtest::note("sob::notifyHeroAlightBlocks " + std::to_string(handleRecord.handle));
}
