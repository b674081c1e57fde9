// Fake of the world objects' recolouring (world/gameobject.h) until the world objects land: the
// call goes to the journal as "game_object::setColourIndex <object type> <colour index>".
#include "world/gameobject.h"

#include "players/player.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void game_object::setColourIndex(player* owner) {
    jxtest::note("game_object::setColourIndex " + std::to_string(objType) + " " +
                 std::to_string(owner ? owner->getColourIndex() : -1));
}
