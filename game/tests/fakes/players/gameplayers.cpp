// Fake of the game's player table (players/gameplayers.h) until the players land.
#include "players/gameplayers.h"

#include "tests/fakes/players/control.h"

#include "oxlockstep.h"

bool cJxGamePlayers::isLoadingLevel() {
    return fakes::players::state().loadingLevel;
}
