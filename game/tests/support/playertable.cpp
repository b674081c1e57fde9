// The game players' table as tests fill it.
#include "tests/support/playertable.h"

#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "tests/support/playerstores.h"

#include "oxlockstep.h"

namespace jxtest {

namespace {

// The old player leaves the table before it is deleted, so the table does not point at freed
// memory while the new one is filed.
void replaceSlot(int32_t number, player* p) {
    player* old = cJxGamePlayers::getPlayer(number);
    cJxGamePlayers::removePlayer(old);
    delete old;
    cJxGamePlayers::setPlayer(p, number);
}

} // namespace

player* playingPlayerAt(int32_t number, int32_t kind) {
    if (number < 0 || number >= cJxGamePlayers::kSlots)
        return nullptr;
    player* made = createPlayerOfKind(number, kind, nullptr, number);
    // The new player is made first, so a kind that yields null leaves the slot's present player
    // where it is.
    if (made)
        replaceSlot(number, made);
    return made;
}

player* localPlayerAt(int32_t number) {
    player* made = playingPlayerAt(number, 1);
    if (made)
        cJxGamePlayers::setLocalPlayer(number);
    return made;
}

void fileBarePlayers(int32_t count) {
    for (int32_t n = 0; n < count && n < cJxGamePlayers::kSlots; ++n)
        replaceSlot(n, new player());
}

void deleteTablePlayers() {
    cJxGamePlayers::deletePlayers();
}

} // namespace jxtest

namespace jxtest {

// The order matters: deleteUnlistedObjects finds the objects through the stores of the filed
// players, so it has to run while those players still exist.
void clearPlayersTable() {
    resetTerritories();
    deleteUnlistedObjects();
    deleteTablePlayers();
}

} // namespace jxtest
