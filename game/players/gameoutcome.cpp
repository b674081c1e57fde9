// The game players' win and lose evaluation of every update, and the heroes of a hero game.
#include "gui/lobbysettings.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/zones.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/recordedgame.h"
#include "world/dummypanel.h"
#include "world/objpos.h"
#include "world/sob.h"

#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

// Has each player in slots 1 to 8 check its own defeat, counts winners and losers, and turns the
// counts into one outcome that ends the game. gameOutcome is the latch between updates: once it
// holds won or lost, checkOutcome answers true without evaluating again, so it must be open before
// another game is judged. Apart from that, placeHeroes makes one hero for each filled slot whose
// numbered zone exists, and ties the object to its hero entry and scene node.
int32_t gameOutcome = OUTCOME_OPEN;

namespace {

constexpr int32_t kStatePlaying = 1;
constexpr int32_t kStateLost = 2;
constexpr int32_t kStateWon = 3;
constexpr int32_t kKindHuman = 1;
constexpr int32_t kHeroGame = 4;
constexpr int32_t kCampaign = 1;
constexpr int32_t kHeroType = 2;
// The hero marker of a hero's scene node, as the level placement sets it.
constexpr uint32_t kHeroMark = 2;
// The result shows one second after the decision.
constexpr int32_t kResultSeconds = 1;

// Storing the outcome makes later checkOutcome calls return early, so the end of the game is
// requested once.
void endWith(int32_t outcome) {
    gameOutcome = outcome;
    theJx.endGameWithResult(kResultSeconds, outcome == OUTCOME_WON);
}

// The length test leaves exactly one character after the prefix: "mphero3" passes, "mphero12" does
// not.
bool isHeroZoneName(const char* name) {
    return name && std::strlen(name) == 7 && std::strncmp(name, "mphero", 6) == 0;
}

} // namespace

bool cJxGamePlayers::checkOutcome() {
    if (gameOutcome == OUTCOME_WON || gameOutcome == OUTCOME_LOST)
        return true;
    const int32_t condition = lobbyGameType;
    // Minutes become milliseconds: 30 gives 1800000.
    const int64_t limit = lobbyTimeLimit * 60000;
    int32_t players = 0, winners = 0, losers = 0;
    for (int32_t slot = 1; slot <= 8; ++slot) {
        player* p = getPlayer(slot);
        if (!p)
            continue;
        p->checkDefeat(condition, limit);
        ++players;
        winners += p->getResultState() == kStateWon;
        losers += p->getResultState() == kStateLost;
    }
    player* local = getLocalPlayer();
    // Alone against the computer, a lost game ends at once.
    if (!playsAsNetworkGame() && local && local->getResultState() == kStateLost && winners == 0) {
        // This path posts no message and leaves the other players' states as they are, even if
        // several are still playing.
        endWith(OUTCOME_LOST);
        return true;
    }
    if (players == 0)
        return false;
    // One player is left, as when 3 of 4 have lost: it gets its end time in whole seconds.
    // Otherwise the game goes on unless somebody has won or all have lost.
    if (losers == players - 1) {
        for (int32_t slot = 1; slot <= 8; ++slot) {
            player* p = getPlayer(slot);
            if (p && p->getResultState() != kStateLost) {
                p->setEndTime(int32_t(gameClock.getTime() / 1000));
                break;
            }
        }
    } else if (winners == 0 && losers != players) {
        return false;
    }
    // Whoever is still playing shares the win: with 1 winner, 1 loser and 2 playing, three end as
    // won. When all have lost, no state changes.
    for (int32_t slot = 1; slot <= 8; ++slot) {
        player* p = getPlayer(slot);
        const int32_t state = p ? p->getResultState() : 0;
        if (state == kStatePlaying || state == kStateWon)
            p->setResultState(kStateWon);
    }
    // This machine's outcome is its own player's; only its message log is shown here.
    const bool won = local && local->getResultState() == kStateWon;
    if (local && local->getKind() == kKindHuman)
        dummyPanel().postObjectMessage(won ? "YOU WIN" : "YOU LOST", nullptr);
    // Without a local player, won is false and the outcome stored is lost.
    endWith(won ? OUTCOME_WON : OUTCOME_LOST);
    return true;
}

void cJxGamePlayers::placeHeroes() {
    if (gameType == kCampaign || lobbyGameType != kHeroGame || !theZoneList)
        return;
    const CZoneList& zones = *theZoneList;
    bool anyHeroZone = false;
    for (int32_t i = 0; i < zones.getPositionCount() && !anyHeroZone; ++i)
        anyHeroZone = isHeroZoneName(zones.getPositionZone(i)->getName());
    if (!anyHeroZone)
        return;
    for (int32_t slot = 1; slot <= 8; ++slot) {
        player* p = getPlayer(slot);
        if (!p)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "mphero%i", int(slot));
        const positionZone* zone = zones.findPositionZone(name);
        if (!zone)
            continue;
        p->countPlacedObject(kHeroType);
        const objpos at(zone->getX(), 0.0f, zone->getZ());
        sob* hero = dynamic_cast<sob*>(p->makeObject(kHeroType, at, 0, 1, 1, 1));
        if (!hero)
            continue;
        // Hero entries count from 0 and slots from 1, so the hero of slot 3 uses entry 2.
        hero->heroIndex = slot - 1;
        if (heroInfo* entry = heroInfo::get(slot - 1))
            entry->objectHandle = hero->handleRecord.handle;
        if (oxCNode* node = hero->getNode())
            node->setLockFlag(kHeroMark);
    }
}
