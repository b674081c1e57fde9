// Fake of the kill announcement (audio/sfxtable.h) until the voice lines land: journaled.
#include "audio/voicelines.h"

#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

void announceKill(commandObj*, game_object*) {
    jxtest::note("announceKill");
}

void announceCapture(commandObj* object, player*) {
    jxtest::note("announceCapture " + std::to_string(obj_index_list::handleOf(object)));
}

void sayUnderAttack(commandObj* object) {
    jxtest::note("sayUnderAttack " + std::to_string(obj_index_list::handleOf(object)));
}
