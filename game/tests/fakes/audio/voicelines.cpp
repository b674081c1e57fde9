// Fake of the kill announcement (audio/sfxtable.h) until the voice lines land: journaled.
#include "audio/voicelines.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void announceKill(commandObj*, game_object*) {
    jxtest::note("announceKill");
}
