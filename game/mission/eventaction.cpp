// eventaction: the host's making (player table, event system), its update, the shared
// battalion table, the mission-object counts and the host's archive form.
#include "mission/eventaction.h"

#include "ai/battalion.h"
#include "eaCuewire.h"
#include "eaPlayer.h"
#include "ingame/levelfiles.h"
#include "mission/comparisons.h"
#include "mission/errorsinks.h"
#include "mission/factories.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <string>

#include "oxlockstep.h"

namespace {

// Builds, runs and archives the event system together with the tables it relies on. The
// constructor fills the player records, then hands them to the system with the two factories;
// update drives that system. The battalion table is static, so it works without a host, while the
// mission-object counts belong to each host. Under `dyn` the constructor builds nothing and
// serialize supplies the records and the system.
poNDynCreate::factory<eventaction> hostFactory("eventaction");

battalion* battalions[eventaction::kBattalions] = {};

// The record of slot i + 1: active with the player's kind and team mask when the slot holds a
// player with a team, else all zero.
eaCPlayer recordOf(int32_t slot) {
    eaCPlayer record;
    player* p = cJxGamePlayers::getPlayer(slot);
    if (!p || !p->getTeam())
        return record;
    const int32_t team = p->getTeam()->getTeamNumber();
    record.kind = p->getKind();
    // Each team is one bit: team 3 gives 1u << 2, which is 4. Stopping at 31 keeps the sign bit
    // clear; a number outside the range gives mask 0, yet the record is still active.
    record.teamMask = team >= 1 && team <= 31 ? int32_t(1u << (team - 1)) : 0;
    record.active = 1;
    record.gamePlayer = p;
    return record;
}

} // namespace

eventaction::eventaction() {
    if (dyn)
        return;
    const char* levelName = getLevelFileName(LEVEL_FILE_SCRIPT, -1);
    const std::string levelFile = levelName ? levelName : "";
    // A host left undeleted would leave its comparisons behind: they go now.
    deleteComparisons();
    // The records are filled before the system receives their address. Slots count from 1, so
    // record 0 describes slot 1.
    players = new eaCPlayer[kPlayers];
    for (int32_t i = 0; i < kPlayers; ++i)
        players[i] = recordOf(i + 1);
    system =
        new eaCCuewire(createGameCondition, createGameAction, levelFile.c_str(), players, kPlayers);
    system->registerErrorSink(&gameError);
    // The static table may still hold pointers from an earlier game. Clearing it after the system
    // is built also discards entries stored during that construction.
    for (battalion*& b : battalions)
        b = nullptr;
}

eventaction::~eventaction() {
    if (dyn)
        return;
    delete[] players;
    players = nullptr;
    // Conditions hold pointers to comparison objects, so the system goes before the comparisons.
    delete system;
    system = nullptr;
    deleteComparisons();
}

void eventaction::update() {
    if (system)
        system->update();
}

void eventaction::forgetBattalion(battalion* b) {
    // The loop does not stop at the first match, since setBattalion lets one battalion sit under
    // several numbers.
    for (battalion*& entry : battalions)
        if (entry == b)
            entry = nullptr;
}

battalion* eventaction::getBattalion(int32_t number) {
    return number >= 0 && number < kBattalions ? battalions[number] : nullptr;
}

void eventaction::setBattalion(int32_t number, battalion* b) {
    if (number >= 0 && number < kBattalions)
        battalions[number] = b;
}

void eventaction::countMissionObject(int32_t type) {
    // Type 71 maps to index 0 and 75 to index 4; type 70 gives -1 and is ignored.
    const int32_t index = type - kFirstMissionObject;
    if (index >= 0 && index < kMissionObjectTypes)
        ++missionObjects[index];
}

int32_t eventaction::getMissionObjectCount(int32_t type) const {
    const int32_t index = type - kFirstMissionObject;
    return index >= 0 && index < kMissionObjectTypes ? missionObjects[index] : 0;
}

void eventaction::serialize(poCArchive& archive, bool loading) {
    if (archive._isFirstSerialize("eventaction")) {
        int32_t count = getComparisonCount();
        archive.serialize(&count, 4, 1, loading);
        // The limit is also the size of the `read` array below, so a larger count must fail before
        // the loop.
        if (loading && !archive.isFailed() && (count < 0 || count > kMaxComparisons))
            archive.fail("eventaction: %d comparisons, at most %d", count, kMaxComparisons);
        if (archive.isFailed())
            return;
        if (!loading) {
            for (int32_t i = 0; i < count; ++i) {
                eaCond* comparison = getComparison(i);
                archive.serialize(comparison, false);
            }
        } else {
            eaCond* read[kMaxComparisons] = {};
            int32_t kept = 0;
            for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
                eaCond* comparison = nullptr;
                archive.serialize(comparison, true);
                // `kept` advances only for claimed objects, so the array has no gaps and those
                // read before a failure are still handed over.
                if (comparison && archive.claim(comparison))
                    read[kept++] = comparison;
                else if (!archive.isFailed())
                    archive.fail("eventaction: comparison %d is null", i);
            }
            // The host owns what it read, even when the archive failed after it.
            replaceComparisons(read, kept);
        }
        for (battalion*& b : battalions)
            archive.serialize(b, loading);
    }
    // An existing table is reused and overwritten in place, so its address stays valid for a
    // system already bound to it.
    if (loading && !players)
        players = new eaCPlayer[kPlayers];
    for (int32_t i = 0; i < kPlayers; ++i)
        archive.serialize(players[i], loading);
    // An event system saved before it read its level makes its factories again by name.
    archive.addFunction("createGameCondition", createGameCondition);
    archive.addFunction("createGameAction", createGameAction);
    if (!loading) {
        archive.serialize(system, false);
    } else {
        // Reading into a local keeps the current system unless a new one is read and claimed; only
        // then is the old one deleted.
        eaCCuewire* read = nullptr;
        archive.serialize(read, true);
        if (read && archive.claim(read)) {
            delete system;
            system = read;
            system->setPlayerTable(players, kPlayers);
            system->registerErrorSink(&gameError);
        }
    }
    for (int32_t& count : missionObjects)
        archive.serialize(&count, 4, 1, loading);
}
