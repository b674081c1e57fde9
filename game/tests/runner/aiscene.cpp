// The runner's AI scene: the computer players' managers, tables, request queues and battalions
// fed a seeded stream, their order messages recorded.
#include "aiscene.h"

#include "ai/actionengine.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/requestmanager.h"
#include "ai/resourcetables.h"
#include "ai/upgrademanagers.h"
#include "crc32.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "scenekit.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/playerstores.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/objpos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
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
constexpr int32_t kRobotFactory = 35;
constexpr int32_t kConstructionRobot = 9;

struct Scene {
    bool disturbed = false;
    bool reload = false;
    bool reloaded = false;
    bool started = false;
    bool fed = false;
    int32_t lastFrame = -1;
    // The stream's own generator: the game's are the game's.
    oxCRandom stream;
    std::string fault;
    bool upgradeWanted = false;
    size_t battalionsSeen = 0;
    // The computer players' order messages seen, by kind: factory builds, robots sent to build
    // at a site, attacks.
    size_t builds = 0, siteBuilds = 0, attacks = 0, messages = 0;
    // The computer players' units known (the level's, the construction robots the scene gave
    // them, and those made since), and the units their factories made once the scene started;
    // whether an attack battalion, full and gathered, set off.
    std::set<int32_t> knownUnits;
    size_t unitsMade = 0;
    bool attackSetOff = false;
    // The messages sent since the last pass.
    std::vector<std::vector<uint8_t>> sent;
};

Scene scene;

// The computer players' units in their stores that are new since the last look; counted as made
// when `count`.
void lookForNewUnits(bool count) {
    for (game_object* unit : jxtest::playersUnits())
        if (unit->owner && unit->owner->isComputer() &&
            scene.knownUnits.insert(static_cast<commandObj*>(unit)->handleRecord.handle).second &&
            count)
            ++scene.unitsMade;
}

int32_t pick(int32_t n) {
    return int32_t(scene.stream.get(0.0f, float(n) - 0.01f));
}

// Every order message sent (only the computer players order anything in this scene), kept
// until the scene's next pass records them.
void watchSent(const uint8_t* bytes, int length) {
    if (length > 0)
        scene.sent.emplace_back(bytes, bytes + length);
}

// The order messages sent since the last pass, byte for byte as one CRC-32, and their kinds
// counted.
void recordMessages() {
    if (scene.sent.empty())
        return;
    CCrc32 crc;
    for (const std::vector<uint8_t>& m : scene.sent) {
        crc.addBuffer(m.data(), m.size());
        const int kind = m.size() > 32 ? m[32] : -1;
        if (kind == OM_BUILD)
            ++scene.builds;
        else if (kind == OM_SENDATTACK_NME)
            ++scene.attacks;
        else if (kind == OM_SENDMOVE && m.size() >= 39) {
            // A move whose value is a building type sends a robot to build at its site.
            int32_t value = 0;
            std::memcpy(&value, m.data() + 35, sizeof value);
            if (value >= 32 && value <= 70)
                ++scene.siteBuilds;
        }
    }
    char line[64];
    std::snprintf(line, sizeof line, "%d AI messages crc %08x", int(scene.sent.size()),
                  unsigned(~crc.getValue()));
    sceneKit::note(line);
    scene.messages += scene.sent.size();
    scene.sent.clear();
}

// The network pair's record: what this machine sent and carried out for the computer players.
constexpr size_t kNetworkHeader = 12;
struct PairMessages {
    bool isHost = false;
    size_t sent = 0;
    size_t carried = 0;
    // By frame: the messages carried out, and the machines (player numbers) that sent them.
    std::map<int32_t, std::vector<std::vector<uint8_t>>> byFrame;
    std::map<int32_t, std::set<int32_t>> sendersByFrame;
    std::string fault;
};

PairMessages pairMessages;

bool actsForComputer(const uint8_t* bytes, int length) {
    const commandObj* object = obj_index_list::getObject(MultOrder::actingHandle(bytes, length));
    return object && object->owner && object->owner->isComputer();
}

void pairSent(const uint8_t* bytes, int length) {
    if (actsForComputer(bytes, length))
        ++pairMessages.sent;
}

void pairCarriedOut(const uint8_t* bytes, int length, int32_t sender) {
    if (!actsForComputer(bytes, length))
        return;
    const int32_t frame = gameClock.getFrameCount();
    pairMessages.byFrame[frame].emplace_back(bytes, bytes + length);
    pairMessages.sendersByFrame[frame].insert(sender);
    ++pairMessages.carried;
    // The host's own messages come from its own player number, the joined machine's never.
    const player* local = getLocalPlayer();
    const bool fromHere = local && sender == local->getPlayerNumber();
    if (fromHere != pairMessages.isHost && pairMessages.fault.empty())
        pairMessages.fault = "frame " + std::to_string(frame) +
                             ": a computer player's message came from player " +
                             std::to_string(sender) + ", not the host";
}

// Every computer player gets an upgrade manager, a robot factory and a construction robot, and
// wishes to attack an enemy's command centre. False when a manager could not be started.
bool equipComputerPlayers() {
    for (player* p : sceneKit::computerPlayers()) {
        aiBoltOnManager* m = p->getBoltOns()->addBoltOn(aiBoltOnManager::kUpgrade, 0, 0);
        if (!m)
            return false;
        m->setParameter(1, kFirstLevelDelaySeconds);
        sceneKit::note("player " + std::to_string(p->getPlayerNumber()) +
                       " starts an upgrade manager");
        // A robot factory, made complete, and a construction robot beside the command centre:
        // the wishes for units and buildings have someone to serve them.
        if (commandObj* own = obj_index_list::getObject(p->getCommandCentreHandle())) {
            const objpos at = own->position;
            p->makeObject(kRobotFactory, objpos(at.x + 14.0f, at.y, at.z), 1, 1, 0, 1);
            p->makeObject(kConstructionRobot, objpos(at.x, at.y, at.z + 10.0f), 1, 1, 0, 1);
        }
        // One attack on the first enemy's command centre: a battalion gathers and attacks.
        for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
            player* enemy = cJxGamePlayers::getPlayer(i);
            commandObj* centre = enemy && p->isEnemyOf(enemy)
                                     ? obj_index_list::getObject(enemy->getCommandCentreHandle())
                                     : nullptr;
            if (!centre)
                continue;
            p->getRequestManager()->queueTargetRequest(aiRequestManager::RP_ATTACK,
                                                       AP_CTYPE_BUILDING,
                                                       uint32_t(centre->handleRecord.handle), 0);
            sceneKit::note("player " + std::to_string(p->getPlayerNumber()) +
                           " wishes to attack player " + std::to_string(enemy->getPlayerNumber()));
            break;
        }
    }
    return true;
}

// Every computer player's AI written alone and read back in place, the players and the world
// kept: both sides know every player by number, so the AI's references to them stay references.
// Empty when it went well, else what failed.
std::string reloadComputerPlayers() {
    std::vector<player*> all;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i)
        if (player* p = cJxGamePlayers::getPlayer(i))
            all.push_back(p);
    const std::vector<player*> computers = sceneKit::computerPlayers();
    poCArchive out;
    out.openMemory();
    for (player* p : all)
        out.addKnownObject(p);
    for (player* p : computers)
        p->serializeAiInPlace(out, false);
    if (!out.close())
        return std::string("writing the AI failed: ") + out.getError();
    poCArchive in;
    if (!in.openMemory(out.getBytes().data(), out.getBytes().size()))
        return std::string("the AI's archive did not open: ") + in.getError();
    for (player* p : all)
        in.addKnownObject(p);
    for (player* p : computers)
        p->serializeAiInPlace(in, true);
    if (!in.close())
        return std::string("reading the AI back failed: ") + in.getError();
    std::printf("jxrunner: the AI of %d computer players reloaded at frame %d (%d bytes)\n",
                int(computers.size()), int(gameClock.getFrameCount()), int(out.getBytes().size()));
    return {};
}

// The scene's own deal: every computer player holds the territory of its command centre alone,
// the rest go back to the neutral player. An attack battalion gathers in the friendly territory
// nearest its target; a territory the level deals a computer player across the map would put the
// rally a walk of most of the scene's time from the factories (the skirmish level gives player 2
// the fords, its rally for an attack on player 3 beyond the river).
void keepHomeTerritoriesOnly() {
    player* neutral = cJxGamePlayers::getPlayer(0);
    for (int32_t i = 0; neutral && i < numTerritories + numJoinedTerritories; ++i) {
        territory* t = territories[i];
        player* holder = t ? t->getOwner() : nullptr;
        if (!holder || !holder->isComputer())
            continue;
        const commandObj* centre = obj_index_list::getObject(holder->getCommandCentreHandle());
        if (!centre || territory::findAt(centre->position) != i)
            t->changeOwner(neutral, 0, false);
    }
}

void startWatching() {
    scene.started = true;
    MultOrder::watchSent(watchSent);
    keepHomeTerritoriesOnly();
    if (!equipComputerPlayers())
        scene.fault = "no upgrade manager could be started";
    lookForNewUnits(false);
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
    case 1: {
        // One draw after the other: as two arguments of one call their order would be the
        // compiler's.
        const float x = float(10 + pick(100));
        const bool flag = pick(2) != 0;
        m->requestBuildBuilding(building, count, objpos(x, 0.0f, 64.0f), flag);
        break;
    }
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

sceneKit::Start start;

void requestDisturbance() {
    scene.disturbed = true;
}

void requestReload() {
    scene.reload = true;
}

void feedComputerPlayers() {
    if (!scene.fed) {
        scene.fed = true;
        scene.stream.setSeed(12345);
    }
    for (player* p : sceneKit::computerPlayers())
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
        // The request and action queues and the battalions: what the wishes became.
        int32_t battalions = 0;
        std::string attacks;
        for (battalion* b = p->getFirstBattalion(); b; b = b->next) {
            ++battalions;
            // An attack: its members against those wanted, the arrived, and its job queued.
            if (b->action == AP_ACTION_ATTACK) {
                char attack[64];
                std::snprintf(attack, sizeof attack, " attack %d/%d arrived %d%s",
                              int(b->memberCount), int(b->wantedCount), int(b->arrivedCount),
                              b->actionQueued ? " set off" : "");
                attacks += attack;
            }
        }
        char queues[64];
        std::snprintf(queues, sizeof queues, " requests %d actions %d battalions %d",
                      int(p->getRequestManager() ? p->getRequestManager()->queued() : -1),
                      int(p->getActionEngine() ? p->getActionEngine()->queued() : -1),
                      int(battalions));
        line += queues + attacks;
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
        startWatching();
    // Before the frame's wishes: what the reload read is what the next frames work on.
    if (scene.reload && !scene.reloaded && frame >= kReloadFrame) {
        scene.reloaded = true;
        if (std::string why = reloadComputerPlayers(); !why.empty() && scene.fault.empty())
            scene.fault = "frame " + std::to_string(frame) + ": " + why;
    }
    lookForNewUnits(true);
    feedComputerPlayers();
    for (player* p : sceneKit::computerPlayers())
        check(p, frame);
    // The request manager serves its queue within the frame: the battalions it made remain.
    for (player* p : sceneKit::computerPlayers())
        for (battalion* b = p->getFirstBattalion(); b; b = b->next) {
            ++scene.battalionsSeen;
            scene.attackSetOff =
                scene.attackSetOff || (b->action == AP_ACTION_ATTACK && b->actionQueued);
        }
    sceneKit::note(totalsLine());
    recordMessages();
}

void end() {
    MultOrder::watchSent(nullptr);
    lookForNewUnits(true);
    sceneKit::note("AI messages " + std::to_string(scene.messages) + ": builds " +
                   std::to_string(scene.builds) + ", robots sent to build " +
                   std::to_string(scene.siteBuilds) + ", attacks " + std::to_string(scene.attacks) +
                   "; units made " + std::to_string(scene.unitsMade));
    if (scene.fault.empty() && scene.siteBuilds == 0)
        scene.fault = "no computer player sent a robot to build at a site";
    if (scene.fault.empty() && scene.battalionsSeen == 0)
        scene.fault = "no wish of the stream became a battalion";
    if (scene.fault.empty() && (scene.builds == 0 || scene.unitsMade == 0))
        scene.fault = "no factory of a computer player built a unit";
    if (scene.fault.empty() && !scene.attackSetOff)
        scene.fault = "no attack battalion gathered and set off";
    if (scene.fault.empty() && scene.attacks == 0)
        scene.fault = "no computer player's unit was ordered to attack";
    if (scene.fault.empty() && !scene.upgradeWanted)
        scene.fault = "no upgrade manager asked for the command centre's upgrade";
}

bool equipPairComputerPlayers() {
    return equipComputerPlayers();
}

void watchPairMessages(bool isHost) {
    pairMessages = PairMessages();
    pairMessages.isHost = isHost;
    MultOrder::watchSent(pairSent);
    MultOrder::watchCarriedOut(pairCarriedOut);
}

void stopWatchingPairMessages() {
    MultOrder::watchSent(nullptr);
    MultOrder::watchCarriedOut(nullptr);
}

std::vector<std::string> takeCarriedLines(int32_t beforeFrame) {
    std::vector<std::string> lines;
    auto& frames = pairMessages.byFrame;
    while (!frames.empty() && frames.begin()->first < beforeFrame) {
        const int32_t frame = frames.begin()->first;
        // From byte 12 on: the network's own header before it (type, checksum, sequence) is
        // the connection's, the rest is the order as its sender made it.
        CCrc32 crc;
        for (const std::vector<uint8_t>& m : frames.begin()->second)
            if (m.size() > kNetworkHeader)
                crc.addBuffer(m.data() + kNetworkHeader, m.size() - kNetworkHeader);
        std::string senders;
        for (int32_t sender : pairMessages.sendersByFrame[frame]) {
            senders += ' ';
            senders += std::to_string(sender);
        }
        char line[128];
        std::snprintf(line, sizeof line,
                      "frame %d computer players' messages %d from player%s crc %08x", int(frame),
                      int(frames.begin()->second.size()), senders.c_str(),
                      unsigned(~crc.getValue()));
        lines.emplace_back(line);
        pairMessages.sendersByFrame.erase(frame);
        frames.erase(frames.begin());
    }
    return lines;
}

std::string pairMessagesFault() {
    if (!pairMessages.fault.empty())
        return pairMessages.fault;
    if (pairMessages.carried == 0)
        return "no computer player's message was carried out";
    if (pairMessages.isHost && pairMessages.sent == 0)
        return "the host sent no computer player's message";
    if (!pairMessages.isHost && pairMessages.sent != 0)
        return "the joined machine sent " + std::to_string(pairMessages.sent) +
               " computer players' messages";
    return {};
}

std::string fault(const char*) {
    if (!scene.started)
        return "the scene never started";
    if (scene.reload && !scene.reloaded)
        return "the AI was never reloaded";
    return scene.fault;
}

} // namespace aiScene
