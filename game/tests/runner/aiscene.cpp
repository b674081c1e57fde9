// The runner's AI scene: the computer players' managers and tables fed a seeded stream.
#include "aiscene.h"

#include "ai/aimanagers.h"
#include "ai/resourcetables.h"
#include "ai/upgrademanagers.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "scenekit.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/fakes/ai/control.h"
#include "world/objpos.h"

#include <cstdio>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kStartFrame = 10;
// Tech level 1 is held for two seconds before the upgrade manager asks for the next.
constexpr int32_t kFirstLevelDelaySeconds = 2;
// The unit and building types the stream wishes for (a robot, a tank, the robot factory, a
// defence tower, the refinery).
constexpr int32_t kUnitTypes[] = {1, 12};
constexpr int32_t kBuildingTypes[] = {35, 40, 48};

struct Scene {
    bool requested = false;
    bool disturbed = false;
    bool started = false;
    bool fed = false;
    int32_t lastFrame = -1;
    // The stream's own generator: the game's are the game's.
    oxCRandom stream;
    std::string fault;
    bool upgradeWanted = false;
    size_t requestsSeen = 0;
};

Scene scene;

std::vector<player*> computerPlayers() {
    std::vector<player*> out;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i)
        if (player* p = cJxGamePlayers::getPlayer(i);
            p && p->isComputer() && p->getBoltOns() && p->getResourceManager())
            out.push_back(p);
    return out;
}

int32_t pick(int32_t n) {
    return int32_t(scene.stream.get(0.0f, float(n) - 0.01f));
}

void start() {
    scene.started = true;
    for (player* p : computerPlayers()) {
        aiBoltOnManager* m = p->getBoltOns()->addBoltOn(aiBoltOnManager::kUpgrade, 0, 0);
        if (!m) {
            scene.fault = "no upgrade manager could be started";
            return;
        }
        m->setParameter(1, kFirstLevelDelaySeconds);
        sceneKit::note("player " + std::to_string(p->getPlayerNumber()) +
                       " starts an upgrade manager");
    }
}

// One wish or news for the player.
void feed(player* p) {
    aiResourceManager* m = p->getResourceManager();
    const int32_t unit = kUnitTypes[pick(2)];
    const int32_t building = kBuildingTypes[pick(3)];
    const int32_t count = 1 + pick(2);
    const int32_t territoryCount = numTerritories + numJoinedTerritories;
    territory* where = territoryCount > 0 ? territories[pick(territoryCount)] : nullptr;
    switch (pick(8)) {
    case 0:
        m->requestBuildUnit(unit, count);
        break;
    case 1:
        m->requestBuildBuilding(building, count, objpos(float(10 + pick(100)), 0.0f, 64.0f),
                                pick(2) != 0);
        break;
    case 2:
        if (where)
            m->requestBuildBuilding(building, count, where);
        break;
    case 3:
        if (where && where->homeFlag)
            m->requestCaptureFlag(where->homeFlag, -2);
        break;
    case 4:
        m->unitBuilt(unit);
        break;
    case 5:
        m->cancelBuildRequest(resourceTable::kUnits, unit);
        break;
    case 6:
        m->noteUnitInProduction(unit);
        break;
    default:
        if (where)
            m->withdrawBuildingForTerritory(resourceTable::kBuildings, building, where);
        break;
    }
}

// The tables' totals against their entries (the flag table keeps a drift of its own).
void check(player* p, int32_t frame) {
    aiResourceManager* m = p->getResourceManager();
    for (int32_t n = 1; n < mainResourceTable::kTables && scene.fault.empty(); ++n) {
        const resourceTable* t = m->table(n);
        if (t->valueTotal != t->sumOfValues() || t->pendingTotal != t->sumOfPending())
            scene.fault = "frame " + std::to_string(frame) + ": player " +
                          std::to_string(p->getPlayerNumber()) + "'s table " + std::to_string(n) +
                          " has totals other than its entries'";
    }
    scene.upgradeWanted = scene.upgradeWanted || m->isCommandCentreUpgradeWanted();
}

} // namespace

namespace aiScene {

void request() {
    scene.requested = true;
}

bool requested() {
    return scene.requested;
}

void requestDisturbance() {
    scene.disturbed = true;
}

void feedComputerPlayers() {
    if (!scene.fed) {
        scene.fed = true;
        scene.stream.setSeed(12345);
    }
    for (player* p : computerPlayers())
        feed(p);
}

std::string totalsLine() {
    std::string line = "AI tables";
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        aiResourceManager* m = p && p->isComputer() ? p->getResourceManager() : nullptr;
        if (!m)
            continue;
        line += " | player " + std::to_string(p->getPlayerNumber());
        for (int32_t n = 1; n <= mainResourceTable::kTables; ++n) {
            char totals[32];
            std::snprintf(totals, sizeof totals, " %d/%d", int(m->table(n)->valueTotal),
                          int(m->table(n)->pendingTotal));
            line += totals;
        }
    }
    return line;
}

void play() {
    const int32_t frame = gameClock.getFrameCount();
    if (frame == scene.lastFrame)
        return;
    scene.lastFrame = frame;
    // The draws that only effects may make: they must change nothing of the game.
    if (scene.disturbed) {
        for (int i = 0; i < 3; ++i) {
            effectRandom.get(1.0f);
            oxRand();
        }
    }
    if (frame < kStartFrame)
        return;
    if (!scene.started)
        start();
    feedComputerPlayers();
    for (player* p : computerPlayers())
        check(p, frame);
    scene.requestsSeen = fakes::ai::state().requests.size();
    sceneKit::note(totalsLine());
}

void end() {
    if (scene.fault.empty() && scene.requestsSeen == 0)
        scene.fault = "no wish of the stream became a request";
    if (scene.fault.empty() && !scene.upgradeWanted)
        scene.fault = "no upgrade manager asked for the command centre's upgrade";
}

std::string fault(const char*) {
    if (!scene.started)
        return "the scene never started";
    return scene.fault;
}

} // namespace aiScene
