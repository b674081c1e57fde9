// jxGameCondition: the base test, the relations between player slots and the base part of the
// conditions' archive form.
#include "mission/jxgamecondition.h"

#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"

#include "oxlockstep.h"

namespace {

// The players of both slots, or false when either is empty.
bool bothPlayers(unsigned a, unsigned b, player*& pa, player*& pb) {
    pa = a < unsigned(cJxGamePlayers::kSlots) ? cJxGamePlayers::getPlayer(int32_t(a)) : nullptr;
    pb = b < unsigned(cJxGamePlayers::kSlots) ? cJxGamePlayers::getPlayer(int32_t(b)) : nullptr;
    return pa && pb;
}

} // namespace

bool missionPlayersAreEnemies(unsigned a, unsigned b) {
    player *pa = nullptr, *pb = nullptr;
    return bothPlayers(a, b, pa, pb) && pb->isEnemyOf(pa);
}

bool missionPlayersAreAllies(unsigned a, unsigned b) {
    player *pa = nullptr, *pb = nullptr;
    return bothPlayers(a, b, pa, pb) && pb->isFriendOf(pa);
}

void jxGameCondition::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        eaCGameCondition::serialize(archive, loading);
}

bool jxGameCondition::test(unsigned) {
    return true;
}

bool jxGameCondition::isEnemy(unsigned a, unsigned b) {
    return missionPlayersAreEnemies(a, b);
}

bool jxGameCondition::isAlly(unsigned a, unsigned b) {
    return missionPlayersAreAllies(a, b);
}
