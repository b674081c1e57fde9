// The end-of-game results of every player and of the game.
#include "players/gameresults.h"

#include "gui/camplayer.h"
#include "mission/objectives.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/levellist.h"

#include "oxlockstep.h"

// Takes a snapshot of the finished game that the getters can serve after the players and
// objectives have changed. collect walks player slots 1 to 8, has playerResult::fill total each
// player's counts, and copies the level's title and the objectives' texts. It reads gameOutcome as
// it stands, so the outcome must be decided first. firstResult and nextResult share one cursor
// inside the object, while resultAt and objectiveAt leave it alone.
gameResults theGameResults;

namespace {

constexpr int32_t kFirstUnit = 1, kLastUnit = 30;
constexpr int32_t kFirstBuilding = 32, kLastBuilding = 69;
constexpr int32_t kCompleted = 1;
// Player numbers 0..8: the neutral player and the eight playing ones.
constexpr int32_t kPlayerNumbers = 9;

// Both ends of the range are included. Type 31 lies between the unit and building ranges and
// enters neither sum.
int32_t sumOwn(const player& p, int32_t first, int32_t last) {
    int32_t sum = 0;
    for (int32_t type = first; type <= last; ++type)
        sum += p.getTypeCount(type);
    return sum;
}

// Adds the player's kills over every other player number, the neutral 0 included; its own number
// is skipped.
int32_t sumOpponents(const player& p, int32_t first, int32_t last) {
    int32_t sum = 0;
    for (int32_t opponent = 0; opponent < kPlayerNumbers; ++opponent) {
        if (opponent == p.getPlayerNumber())
            continue;
        for (int32_t type = first; type <= last; ++type)
            sum += p.getKills(opponent, type);
    }
    return sum;
}

bool hasText(const char* text) {
    return text && text[0];
}

// Only objectives that have text and are completed count: three of them give 15000. Without an
// objective list the loop ends at once and the bonus is 0.
int32_t objectiveBonus() {
    int32_t bonus = 0;
    for (int32_t i = 0; gameObjectives && i < objectiveList::kObjectives; ++i) {
        if (hasText(gameObjectives->getObjective(i)) && gameObjectives->getState(i) == kCompleted)
            bonus += playerResult::kObjectiveBonus;
    }
    return bonus;
}

// Null when the index lies outside the level list; collect then stores level number 0 and an empty
// title.
const levelData* currentLevel() {
    const oxCList<levelData*>& levels = theJx.levels;
    return campaignLevelIndex >= 0 && campaignLevelIndex < levels.count ? levels[campaignLevelIndex]
                                                                        : nullptr;
}

} // namespace

bool playerResult::fill(player* p) {
    if (!p)
        return false;
    ownUnits = sumOwn(*p, kFirstUnit, kLastUnit);
    ownBuildings = sumOwn(*p, kFirstBuilding, kLastBuilding);
    enemyUnits = sumOpponents(*p, kFirstUnit, kLastUnit);
    enemyBuildings = sumOpponents(*p, kFirstBuilding, kLastBuilding);
    // Players carry no name of their own: only the local player's result is named, after the
    // campaign profile.
    const char* playerName =
        p == getLocalPlayer() && theJx.profile ? theJx.profile->getName() : nullptr;
    name = playerName ? playerName : "";
    kind = p->getKind();
    peakCredits = p->credits.peak;
    // The objective bonus is the same for every player, so it raises all scores equally and not
    // just the local player's.
    score = p->getScore() + objectiveBonus();
    return true;
}

// Result i belongs to player i + 1, so an empty slot leaves a null gap and count can be smaller
// than the highest used index. Old entries are reset before the slot is tested, so nothing of an
// earlier game stays in a gap.
void gameResults::collect() {
    count = 0;
    iteration = -1;
    for (int32_t i = 0; i < kSlots; ++i) {
        results[i].reset();
        objectives[i].reset();
        player* p = cJxGamePlayers::getPlayer(i + 1);
        if (!p)
            continue;
        results[i] = std::make_unique<playerResult>();
        results[i]->fill(p);
        ++count;
    }
    lengthSeconds = int32_t(gameClock.getTime() / 1000);
    const levelData* level = currentLevel();
    levelNumber = level ? level->levelNumber : 0;
    outcome = gameOutcome;
    levelName = level && level->title ? level->title : "";
    // Bounded by both the objective list and the result array. An objective without text leaves
    // its index null, so the others keep their original numbers.
    for (int32_t i = 0; gameObjectives && i < objectiveList::kObjectives && i < kSlots; ++i) {
        const char* text = gameObjectives->getObjective(i);
        if (!hasText(text))
            continue;
        objectives[i] = std::make_unique<resultObjective>();
        objectives[i]->text = text;
        objectives[i]->state = gameObjectives->getState(i);
    }
}

const playerResult* gameResults::firstResult() {
    iteration = -1;
    return nextResult();
}

// The cursor moves before it reads, which is why a walk starts from -1. With results at 0 and 2,
// the calls give 0, then 2, then null.
const playerResult* gameResults::nextResult() {
    while (++iteration < kSlots) {
        if (results[iteration])
            return results[iteration].get();
    }
    // Parked at the end, the cursor keeps giving null until firstResult or collect rewinds it.
    iteration = kSlots;
    return nullptr;
}

const playerResult* gameResults::resultAt(int32_t index) const {
    return index >= 0 && index < kSlots ? results[index].get() : nullptr;
}

const resultObjective* gameResults::objectiveAt(int32_t index) const {
    return index >= 0 && index < kSlots ? objectives[index].get() : nullptr;
}
