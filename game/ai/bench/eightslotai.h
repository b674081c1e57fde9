// The AI benchmarks' computer players and their eight-slot level, shared with the benchmarks that
// run a skirmish on it: the AI of each computer player (bolt-on managers, pool, resource tables,
// request queue, action engine) with the seeded stream that feeds it, and the set-up of the
// battle benchmark's eight-slot level for it (the seven computer players equipped, optionally
// 4 x 4 territories with every territory manager, their units in battalions of 12 and pools).
#pragma once

#include "ai/actionengine.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/recon.h"
#include "ai/requestmanager.h"
#include "ai/resourcetables.h"
#include "oxbox.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "world/sob.h"

#include <map>
#include <vector>

namespace aibench {

constexpr int kManagers = 10;
constexpr int kMembers = 12;
constexpr int kEventsPerPlayer = 4;

// The computer players' AI and the seeded stream that feeds it: each player gets 10 bolt-on
// managers (upgrade and upgrade-to-level managers), a pool and its resource manager (with its
// request queue and action engine). A frame's AI pass is, for every player, the frame's events
// and then the AI's work as the game's update runs it.
class aiPlayers {
  public:
    explicit aiPlayers(uint32_t seed) { stream.setSeed(seed); }

    void equip(player* p) {
        p->setNullBattalion(new nullBattalion(p));
        p->setResourceManager(new aiResourceManager(p));
        auto* managers = new aiBoltOnManagerManager();
        p->setBoltOns(managers);
        for (int m = 0; m < kManagers; ++m)
            managers->addBoltOn(m % 2 ? 19 : 18, 1 + m % 3, m)->setParameter(1, 2 + m % 4);
        players.push_back(p);
    }
    int pick(int n) { return int(stream.get(0.0f, float(n) - 0.01f)); }
    float upTo(float limit) { return stream.get(limit); }

    // One seeded event for a player: a member dies (and a new unit joins the pool), a member
    // goes to the pool, or a battalion takes a unit of a type it misses from the pool.
    void event(size_t at) {
        player* p = players[at];
        nullBattalion* pool = p->getNullBattalion();
        // The player's list as it now is: a battalion that lost its last member is gone.
        int count = 0;
        for (battalion* b = p->getFirstBattalion(); b; b = b->next)
            ++count;
        battalion* group = p->getFirstBattalion();
        for (int skip = pick(count > 0 ? count : 1); group && skip > 0; --skip)
            group = group->next;
        if (!group)
            return;
        battalionObject* member = group->firstMember;
        for (int skip = pick(kMembers); member && skip > 0; --skip)
            member = member->next;
        commandObj* u = member ? member->unit() : nullptr;
        switch (pick(3)) {
        case 0:
            if (u) {
                group->memberChanged(u, false);
                pool->addUnit(u);
            }
            break;
        case 1:
            if (u)
                group->removeUnit(u, pool, false);
            break;
        default:
            for (int type = 1; type <= 12; ++type)
                if (group->getHave(type) < group->getWanted(type))
                    if (commandObj* free = pool->firstOfType(type)) {
                        pool->removeUnit(free, group, false);
                        break;
                    }
            break;
        }
        aiResourceManager* resources = p->getResourceManager();
        resources->requestBuildUnit(1 + pick(12), 1);
        if (pick(4) == 0)
            resources->unitBuilt(1 + pick(12));
    }
    void pass() {
        for (size_t at = 0; at < players.size(); ++at) {
            for (int e = 0; e < kEventsPerPlayer; ++e)
                event(at);
            player* p = players[at];
            p->getBoltOns()->process(p);
            p->processBattalions();
            p->getResourceManager()->process();
            p->getRequestManager()->process();
            p->getActionEngine()->process();
        }
    }

    std::vector<player*> players;

  private:
    oxCRandom stream;
};

// The eight-slot level's AI: every computer player of the game's table equipped in ai; with
// territoryManagers, 4 x 4 territories over the level's side (before the resource managers,
// which size their flag tables to them), each computer player owning one, and every territory
// manager (recon, defence spawner, attack, start-up, raid, object-type attack on the tanks of the
// player in the next slot) with the transport and skirmish managers on top of the upgrade
// managers. Each player's mobile units by twelves into battalions, the rest to its pool. Gives the
// number of battalions made.
template <class Unit>
int equipEightSlotLevel(aiPlayers& ai, const std::vector<Unit*>& units, float side,
                        bool territoryManagers) {
    constexpr int32_t kAttackedType = 12;
    if (territoryManagers) {
        territory::layoutGrid(oxCBox2d(0, 0, side, side), 4, 4);
        terrIterator::createAll();
        territory::buildJoinedLists();
        territory::linkNeighbours();
        territory::linkAdjacentGroups();
    }
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i)
        if (player* p = cJxGamePlayers::getPlayer(i); p && p->isComputer()) {
            ai.equip(p);
            if (!territoryManagers)
                continue;
            territories[(int(ai.players.size()) * 5) % numTerritories]->setOwner(p, false);
            aiBoltOnManagerManager* managers = p->getBoltOns();
            managers->addBoltOn(aiBoltOnManager::kRecon, 0, 0);
            for (int32_t type :
                 {aiBoltOnManager::kTerritoryDefenceSpawner, aiBoltOnManager::kTerritoryAttack,
                  aiBoltOnManager::kTerritoryStartup, aiBoltOnManager::kTerritoryRaid,
                  aiBoltOnManager::kTransport, aiBoltOnManager::kSkirmish})
                managers->addBoltOn(type, 0, 0);
            aiBoltOnManager* attacks = managers->addBoltOn(aiBoltOnManager::kObjTypeAttack, 0, 0);
            attacks->setParameter(1, kAttackedType);
            attacks->setParameter(2, 1 + p->getPlayerNumber() % 8);
        }
    if (territoryManagers)
        aiReconManager::evaluateMap();
    std::map<player*, std::vector<sob*>> byOwner;
    for (Unit* u : units)
        if (auto* s = dynamic_cast<sob*>(u))
            byOwner[s->owner].push_back(s);
    int battalions = 0;
    for (player* p : ai.players) {
        const std::vector<sob*>& own = byOwner[p];
        size_t at = 0;
        for (; at + kMembers <= own.size(); at += kMembers) {
            battalion* group = p->createBattalionAtPosition(AP_ACTION_RECON, AP_CTYPE_POSITION,
                                                            own[at]->position, 0, battalions % 5);
            ++battalions;
            for (size_t i = at; i < at + kMembers; ++i) {
                group->addUnitCount(own[i]->objType, 1);
                group->takeUnit(own[i]);
            }
        }
        for (; at < own.size(); ++at)
            p->getNullBattalion()->addUnit(own[at]);
    }
    return battalions;
}

} // namespace aibench
