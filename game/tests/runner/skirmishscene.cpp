// The runner's skirmish scene: the computer players left to their skirmish managers, what their AI
// does noted as it changes.
#include "skirmishscene.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/buildingmanager.h"
#include "ai/objtypeattack.h"
#include "ai/raidmanager.h"
#include "ai/resourcemanager.h"
#include "ai/skirmish.h"
#include "catalogue/objinfo.h"
#include "crc32.h"
#include "dString.h"
#include "eaGameAction.h"
#include "eaIdent.h"
#include "eaLogicKinds.h"
#include "eaPlotwright.h"
#include "eaTemplateKinds.h"
#include "mission/factories.h"
#include "mission/missionitems.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "players/territory.h"
#include "scenekit.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objecthandler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "oxlockstep.h"

namespace {

// What the scene saw of one computer player.
struct Seen {
    bool buildUp = false;
    bool recon = false;
    bool takingManager = false;
    bool spawner = false;
    bool defenceManager = false;
    bool capture = false;
    // A territory manager's period was the one its skirmish manager suggests.
    bool suggestedPeriod = false;
    // The factories standing at the first frame, and the most since; the largest territory share;
    // the attack waves launched; the enemy command centres standing at the last frame.
    int32_t firstFactories = -1;
    int32_t mostFactories = 0;
    float mostShare = 0.0f;
    int32_t waves = 0;
    int32_t enemyCentres = 0;
    std::string lastLine;
};

struct Scene {
    // The computer players in the game (--computers).
    int32_t computers = 3;
    // The running frames (--frames, --long).
    int32_t frames = skirmishScene::kFrames;
    bool longGame = false;
    bool disturbed = false;
    bool started = false;
    int32_t lastFrame = -1;
    std::map<int32_t, Seen> players;
    size_t messages = 0;
    std::vector<std::vector<uint8_t>> sent;
    // The numbers of the orders in the computer players' queues at the last frame.
    std::set<int32_t> queued;
    // The frame's record line of every running frame: its AI messages and new orders.
    std::vector<std::string> record;
    std::string fault;
    // The first player of the game beyond the level's starts, 0 when none.
    int32_t beyondStarts = 0;
    // The long game's computer player that attacked, 0 when none.
    int32_t attacker = 0;
    // --all-managers: what the long game saw.
    bool allManagers = false;
    // Each territory's owner number at the last frame (-1 without an owner).
    std::vector<int32_t> owners;
    // Territories that passed to an enemy of their owner, and to an ally (a capture asked for
    // while the flag was neutral goes on when an ally took it first).
    int32_t handovers = 0;
    int32_t allyHandovers = 0;
    int32_t firstDefence = -1;
    int32_t firstGun = -1;
    int32_t firstRaid = -1;
    // By player: the guns it had at the start, its raid manager's last request time, its raids.
    std::map<int32_t, int32_t> startGuns;
    std::map<int32_t, int32_t> guns;
    // The players that formed a defence battalion.
    std::set<int32_t> defended;
    std::map<int32_t, int32_t> lastRaidTime;
    std::map<int32_t, int32_t> raids;
    std::string managerFault;
};

Scene scene;

// The players the skirmish level has starts for.
constexpr int32_t kLevelPlayers = 4;
// The territory share from which a computer player facing one enemy command centre attacks.
constexpr float kAttackShare = 0.6f;

void watchSent(const uint8_t* bytes, int length) {
    if (length > 0)
        scene.sent.emplace_back(bytes, bytes + length);
}

// The orders in the computer players' queues that were not there at the last frame (those the
// AI put straight into a queue and those its messages queued), by owner, object and number: their
// count and a CRC-32 of what they order.
std::pair<int32_t, uint32_t> newOrders() {
    std::vector<std::tuple<int32_t, int32_t, const order*>> fresh;
    std::set<int32_t> queued;
    for (auto* e = theObjectHandler ? theObjectHandler->first() : nullptr;
         e && e != theObjectHandler->end(); e = e->next) {
        auto* unit = dynamic_cast<commandObj*>(e->object);
        if (!unit || !unit->owner || !unit->owner->isComputer())
            continue;
        const int32_t handle = int32_t(unit->handleRecord.handle);
        for (const order* o = unit->orders.head; o; o = o->next) {
            queued.insert(o->UON);
            if (!scene.queued.count(o->UON))
                fresh.emplace_back(handle, o->UON, o);
        }
    }
    scene.queued = std::move(queued);
    std::sort(fresh.begin(), fresh.end());
    CCrc32 crc;
    for (const auto& [handle, uon, o] : fresh) {
        const int32_t words[] = {o->packet.type, o->packet.value, handle, int32_t(o->flags)};
        crc.addBuffer(reinterpret_cast<const uint8_t*>(words), sizeof words);
        crc.addBuffer(reinterpret_cast<const uint8_t*>(o->packet.payload),
                      sizeof o->packet.payload);
    }
    return {int32_t(fresh.size()), ~crc.getValue()};
}

// The frame's record line: the order messages the AI sent (a CRC-32 of their bytes) and the
// orders it queued.
void recordFrame(int32_t frame) {
    CCrc32 crc;
    for (const std::vector<uint8_t>& m : scene.sent)
        crc.addBuffer(m.data(), m.size());
    const auto [orders, ordersCrc] = newOrders();
    char line[128];
    std::snprintf(line, sizeof line, "AI %d messages %d crc %08x orders %d crc %08x", int(frame),
                  int(scene.sent.size()), unsigned(~crc.getValue()), int(orders),
                  unsigned(ordersCrc));
    scene.record.emplace_back(line);
    if (!scene.sent.empty() || orders > 0)
        sceneKit::note(line);
    scene.messages += scene.sent.size();
    scene.sent.clear();
}

// The run's record lines against the committed ones (JX_UPDATE_CHECKSUMS=1 writes them anew);
// empty when they agree, else the first difference.
std::string recordFault() {
    const std::string file =
        std::string("game/tests/runner/golden/") + skirmishScene::recordName() + "_ai.txt";
    const std::string path = std::string(JX_SOURCE_DIR) + "/" + file;
    const char* update = std::getenv("JX_UPDATE_CHECKSUMS");
    if (update && std::strcmp(update, "1") == 0) {
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& line : scene.record)
            out << line << "\n";
        return out.flush() ? "" : "cannot write " + path;
    }
    std::ifstream in(path);
    if (!in)
        return "no recorded AI lines at " + path + " (JX_UPDATE_CHECKSUMS=1 writes them)";
    size_t i = 0;
    for (std::string line; std::getline(in, line); ++i) {
        if (i >= scene.record.size())
            return "the run has " + std::to_string(i) + " AI lines, " + file + " more";
        if (line != scene.record[i])
            return "the run's \"" + scene.record[i] + "\" differs from the recorded \"" + line +
                   "\" (" + file + "; JX_UPDATE_CHECKSUMS=1 writes it anew)";
    }
    if (i != scene.record.size())
        return "the run has " + std::to_string(scene.record.size()) + " AI lines, " + file + " " +
               std::to_string(i);
    return "";
}

// Whether the period lies where the skirmish manager's suggestion puts it: the take delay whole
// to the ms; the spawn and defence delays with up to a second more.
bool onSuggestion(int64_t period, float seconds, bool spread) {
    if (seconds <= 0.0f)
        return false;
    const auto ms = int64_t(int32_t(seconds * 1000.0f));
    return spread ? period >= ms && period < ms + 1000 : period == ms;
}

// One line of what the player's AI is at; the scene's checks follow it.
std::string look(player* p, Seen& seen) {
    const aiSkirmishManager* skirmish = findSkirmishManager(p);
    std::string line = "player " + std::to_string(p->getPlayerNumber());
    if (skirmish) {
        line += " phase " + std::to_string(skirmish->phase) + " waves " +
                std::to_string(skirmish->waveCount);
        seen.buildUp = seen.buildUp || skirmish->phase >= 1;
        seen.waves = skirmish->waveCount;
    }
    line += " managers";
    for (aiBoltOnManager* m = p->getBoltOns()->first(); m; m = m->next) {
        const int64_t period = m->timer.getPeriod();
        line += ' ';
        line += std::to_string(m->typeId);
        line += ':';
        line += std::to_string(period);
        switch (m->typeId) {
        case aiBoltOnManager::kTerritoryStartup:
        case aiBoltOnManager::kTerritoryRaid:
            seen.takingManager = true;
            if (skirmish && onSuggestion(period, skirmish->getTakeDelay(p), false))
                seen.suggestedPeriod = true;
            break;
        case aiBoltOnManager::kTerritoryDefenceSpawner:
            seen.spawner = true;
            if (skirmish && onSuggestion(period, skirmish->getSpawnDelay(p), true))
                seen.suggestedPeriod = true;
            break;
        case aiBoltOnManager::kTerritoryDefence:
            seen.defenceManager = true;
            break;
        default:
            break;
        }
    }
    int32_t capture = 0, defend = 0, recon = 0, attack = 0, other = 0;
    for (battalion* b = p->getFirstBattalion(); b; b = b->next) {
        if (b->action == AP_ACTION_ATTACK)
            ++attack;
        else if (b->action == AP_ACTION_CAPTURE)
            ++capture;
        else if (b->action == AP_ACTION_DEFEND)
            ++defend;
        else if (b->action == AP_ACTION_RECON)
            ++recon;
        else
            ++other;
    }
    const int32_t wanted = p->getResourceManager()->getCapturesWanted();
    seen.capture = seen.capture || capture > 0 || wanted > 0;
    seen.recon = seen.recon || recon > 0;
    int32_t factories = 0;
    for (int32_t type = 32; type <= 70; ++type) {
        const int32_t kind = int32_t(objectInfo::getBuildingClassOf(type));
        if (kind >= objectInfo::BUILDING_CLASS_AIR_FACTORY &&
            kind <= objectInfo::BUILDING_CLASS_SEA_FACTORY)
            factories += p->getTypeCount(type);
    }
    if (seen.firstFactories < 0)
        seen.firstFactories = factories;
    seen.mostFactories = std::max(seen.mostFactories, factories);
    if (numTerritories > 0)
        seen.mostShare =
            std::max(seen.mostShare, float(p->getTerritoryCount()) / float(numTerritories));
    int32_t firstEnemy = -1;
    seen.enemyCentres = p->countEnemyCommandCentres(firstEnemy);
    char tail[192];
    std::snprintf(tail, sizeof tail,
                  " | battalions capture %d defend %d recon %d attack %d other %d | captures "
                  "wanted %d | territories %d | factories %d",
                  int(capture), int(defend), int(recon), int(attack), int(other), int(wanted),
                  int(p->getTerritoryCount()), int(factories));
    return line + tail;
}

// ---- the long game with every manager (--all-managers) ----

// The gun types the defence managers ask for: anti-tank, heavy and anti-air.
constexpr int32_t kGunTypes[] = {52, 53, 54};
// The frames between two summary lines of the long game.
constexpr int32_t kSummaryFrames = 300;

int32_t gunsOf(const player* p) {
    int32_t guns = 0;
    for (int32_t type : kGunTypes)
        guns += p->getTypeCount(type);
    return guns;
}

// The action a level's event list holds under the ident, with the texts in slot order, made from
// the staged grammar's template as the level's own are and performed for the player. False when
// the grammar or its template is missing or the action cannot be made.
bool perform(const char* ident, const std::vector<std::string>& texts, int32_t playerNumber) {
    static eaCPlotwright grammar;
    static const bool loaded =
        !grammar.init((std::string(JX_STAGE_DIR) + "/grammar/jx.grm").c_str(), nullptr, nullptr);
    auto* type = loaded ? static_cast<eaCActionTemplate*>(
                              grammar.actionTemplates.searchByIdent(eaCIdent(ident)))
                        : nullptr;
    if (!type)
        return false;
    eaCAction item(type);
    for (unsigned i = 0; i < item.getNumSlots(); ++i)
        item.remove(i);
    for (size_t i = 0; i < texts.size(); ++i)
        item.set(new dCString(texts[i].c_str()), unsigned(i));
    eaCGameAction* action = createGameAction(&item);
    if (!action)
        return false;
    action->perform(nullptr, unsigned(playerNumber));
    return true;
}

// Every computer player starts a building manager and an object-type attack manager as a level's
// script does: bunkers at the level's ford zone and its two named positions, at most two standing,
// one asked for a run every 20 s in random order, rebuilt by the odd players only (the even ones'
// managers suspend themselves once every place was asked for); the light tanks of the player
// across the river (1 and 3, 2 and 4) attacked in its territories every 10 s.
void startManagers(const std::vector<player*>& computers) {
    for (player* p : computers) {
        const int32_t n = p->getPlayerNumber();
        const std::string group = "player " + std::to_string(n);
        const std::string across = std::to_string((n + 1) % kLevelPlayers + 1);
        std::string enemies;
        for (const player* other : computers)
            if (p->isEnemyOf(other)) {
                enemies += ' ';
                enemies += std::to_string(other->getPlayerNumber());
            }
        sceneKit::note("player " + std::to_string(n) + "'s enemies:" + enemies);
        bool started = perform("ACBM",
                               {group, "2", "bunker", "ford", "alife04_03", "alife00_02", "", "",
                                "", "1", "20", "1", n % 2 ? "1" : "0"},
                               n) &&
                       perform("AOAM", {group, across, "light tank", "10", "1"}, n);
        // A text the scripts' words do not know reads as type 0: a manager that looks for nothing.
        for (aiBoltOnManager* m = p->getBoltOns()->first(); m && started; m = m->next)
            if (m->typeId == aiBoltOnManager::kObjTypeAttack)
                started = static_cast<aiObjTypeAttackManager*>(m)->objectType != 0;
        if (!started && scene.managerFault.empty())
            scene.managerFault = "computer player " + std::to_string(n) +
                                 " could not start its building and attack managers";
    }
}

// Whether a suspended manager is suspended as its kind does: a building manager without
// rebuilding and no place waiting, an object-type attack manager whose target slot holds no
// player or whose period is 0. No other kind suspends itself.
bool suspendedAsItShould(const aiBoltOnManager* m) {
    if (m->typeId == aiBoltOnManager::kBuilding) {
        const auto* b = static_cast<const aiBuildingManager*>(m);
        return !b->rebuild &&
               std::none_of(std::begin(b->places), std::end(b->places),
                            [](const aiBuildingManager::place& at) { return !at.done; });
    }
    if (m->typeId == aiBoltOnManager::kObjTypeAttack) {
        const auto* a = static_cast<const aiObjTypeAttackManager*>(m);
        return !missionPlayer(a->targetPlayer) || a->periodMs == 0;
    }
    return false;
}

// The long game's watch of a frame: the territories whose owner changed, the first defence
// battalion of each player, each change of a player's guns, each player's first raid (a raid
// manager's capture request), every manager's timer running or its suspension its kind's, and
// every kSummaryFrames a line per player.
void watchLongGame(int32_t frame, const std::vector<player*>& computers) {
    const bool first = scene.owners.empty();
    scene.owners.resize(size_t(std::max(numTerritories, 0)), -1);
    for (int32_t i = 0; i < numTerritories; ++i) {
        const player* owner = territories[i] ? territories[i]->getOwner() : nullptr;
        const int32_t now = owner ? owner->getPlayerNumber() : -1;
        const int32_t before = scene.owners[size_t(i)];
        scene.owners[size_t(i)] = now;
        if (first || now == before)
            continue;
        const player* previous = before >= 0 ? cJxGamePlayers::getPlayer(before) : nullptr;
        const bool enemy = owner && owner->isEnemyOf(previous);
        const bool ally = owner && previous && previous != owner && owner->isFriendOf(previous);
        scene.handovers += enemy ? 1 : 0;
        scene.allyHandovers += ally ? 1 : 0;
        sceneKit::note("territory " + std::to_string(i) + " from player " + std::to_string(before) +
                       " to player " + std::to_string(now) +
                       (enemy  ? ", an enemy"
                        : ally ? ", an ally"
                               : ""));
    }
    const bool summary = frame % kSummaryFrames == 0;
    for (player* p : computers) {
        const int32_t n = p->getPlayerNumber();
        const int32_t guns = gunsOf(p);
        if (!first && guns != scene.guns[n])
            sceneKit::note("player " + std::to_string(n) + " has " + std::to_string(guns) +
                           " guns");
        if (first)
            scene.startGuns[n] = guns;
        else if (guns > scene.startGuns[n] && scene.firstGun < 0)
            scene.firstGun = frame;
        scene.guns[n] = guns;
        int32_t defend = 0;
        for (battalion* b = p->getFirstBattalion(); b; b = b->next)
            defend += b->action == AP_ACTION_DEFEND ? 1 : 0;
        if (defend > 0 && !scene.defended.count(n)) {
            scene.defended.insert(n);
            scene.firstDefence = scene.firstDefence < 0 ? frame : scene.firstDefence;
            sceneKit::note("first defence battalion of player " + std::to_string(n));
        }
        std::string timers;
        for (aiBoltOnManager* m = p->getBoltOns()->first(); m; m = m->next) {
            const std::string which = std::to_string(m->typeId);
            if (m->typeId == aiBoltOnManager::kTerritoryRaid) {
                const int32_t at = static_cast<aiTerritoryRaidManager*>(m)->lastRaidTime;
                if (at != scene.lastRaidTime[n]) {
                    scene.lastRaidTime[n] = at;
                    ++scene.raids[n];
                    if (scene.raids[n] == 1)
                        sceneKit::note("first raid of player " + std::to_string(n));
                    scene.firstRaid = scene.firstRaid < 0 ? frame : scene.firstRaid;
                }
            }
            if (m->suspended) {
                timers += " " + which + ":suspended";
                if (!suspendedAsItShould(m) && scene.managerFault.empty())
                    scene.managerFault = "computer player " + std::to_string(n) + "'s " +
                                         m->getName() + " was suspended at frame " +
                                         std::to_string(frame);
                continue;
            }
            timers += " " + which + ":" + std::to_string(m->timer.getPeriod());
            if ((!m->timer.isRunning() || m->timer.getPeriod() <= 0) && scene.managerFault.empty())
                scene.managerFault = "computer player " + std::to_string(n) + "'s " + m->getName() +
                                     " had no running timer at frame " + std::to_string(frame);
        }
        if (summary)
            sceneKit::note("summary player " + std::to_string(n) + ": territories " +
                           std::to_string(p->getTerritoryCount()) + " defend " +
                           std::to_string(defend) + " guns " + std::to_string(guns) + " raids " +
                           std::to_string(scene.raids[n]) + " timers" + timers);
    }
}

// What the long game lacked; empty when it showed everything.
std::string longGameFault() {
    if (!scene.managerFault.empty())
        return scene.managerFault;
    return scene.handovers == 0     ? "no territory passed from one player to an enemy"
           : scene.firstDefence < 0 ? "no computer player formed a defence battalion"
           : scene.firstGun < 0     ? "no computer player stood a gun beyond the level's"
           : scene.firstRaid < 0    ? "no raid manager asked for a capture"
                                    : "";
}

} // namespace

namespace skirmishScene {

sceneKit::Start start;

void requestDisturbance() {
    scene.disturbed = true;
}

void requestAllManagers() {
    scene.allManagers = true;
}

bool chooseComputers(const char* text) {
    return sceneKit::readNumber(text, 2, kLevelPlayers, scene.computers);
}

void slotKinds(int32_t (&kinds)[kSkirmishSlots]) {
    // The local player's slot first, then as many computer players as chosen; with four, the
    // level's every slot is a computer player's and the game has no local player (a human slot
    // besides them would be a fifth player, for whom the level has no start).
    const int32_t humans = scene.computers < kLevelPlayers ? 1 : 0;
    for (int32_t slot = 0; slot < kSkirmishSlots; ++slot)
        kinds[slot] = slot < humans ? 1 : slot < humans + scene.computers ? 2 : 0;
}

bool chooseFrames(const char* text) {
    return sceneKit::readNumber(text, 1, 1000000, scene.frames);
}

int32_t frames() {
    return scene.frames;
}

bool byHand() {
    return (!scene.longGame && scene.frames != kFrames) || scene.allManagers;
}

void chooseLongGame() {
    scene.longGame = true;
    scene.frames = kLongFrames;
}

const char* recordName() {
    if (scene.longGame)
        return scene.computers == 2   ? "skirmish2_long"
               : scene.computers == 4 ? "skirmish4_long"
                                      : "skirmish_long";
    return scene.computers == 2 ? "skirmish2" : scene.computers == 4 ? "skirmish4" : "skirmish";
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
    if (!scene.started) {
        scene.started = true;
        MultOrder::watchSent(watchSent);
        for (int32_t i = 0; i < cJxGamePlayers::kSlots && !scene.beyondStarts; ++i)
            if (const player* p = cJxGamePlayers::getPlayer(i);
                p && p->getPlayerNumber() > kLevelPlayers)
                scene.beyondStarts = p->getPlayerNumber();
        if (scene.allManagers)
            startManagers(sceneKit::computerPlayers());
    }
    for (player* p : sceneKit::computerPlayers()) {
        Seen& seen = scene.players[p->getPlayerNumber()];
        std::string line = look(p, seen);
        if (line != seen.lastLine) {
            sceneKit::note(line);
            seen.lastLine = std::move(line);
        }
    }
    if (scene.allManagers)
        watchLongGame(frame, sceneKit::computerPlayers());
    recordFrame(frame);
}

void end() {
    MultOrder::watchSent(nullptr);
    sceneKit::note("AI messages " + std::to_string(scene.messages));
    if (scene.beyondStarts) {
        scene.fault = "the game had a player " + std::to_string(scene.beyondStarts) +
                      ", for whom the level has no start";
        return;
    }
    if (scene.players.size() != size_t(scene.computers)) {
        scene.fault = "the level had " + std::to_string(scene.players.size()) +
                      " computer players, not " + std::to_string(scene.computers);
        return;
    }
    for (const auto& [number, seen] : scene.players) {
        const std::string who = "computer player " + std::to_string(number);
        const char* missing = !seen.buildUp           ? " never reached the build-up phase"
                              : !seen.recon           ? " formed no recon battalion"
                              : !seen.takingManager   ? " started no raid or start-up manager"
                              : !seen.spawner         ? " started no defence spawner"
                              : !seen.defenceManager  ? " started no defence manager"
                              : !seen.capture         ? " asked for no flag capture"
                              : !seen.suggestedPeriod ? " ran no territory manager on the "
                                                        "period its skirmish manager suggests"
                                                      : nullptr;
        if (missing) {
            scene.fault = who + missing;
            return;
        }
        if (!scene.longGame)
            continue;
        // The long game: the factories grow, and the attack waits for a single enemy command
        // centre and the territory share (a side of two players always faces two).
        const bool mayAttack = seen.enemyCentres == 1 && seen.mostShare >= kAttackShare;
        missing = seen.mostFactories <= seen.firstFactories ? " built no factory"
                  : mayAttack && seen.waves == 0
                      ? " held the attack's territory share facing one enemy command centre and "
                        "launched no wave"
                  : seen.enemyCentres > 1 && seen.waves > 0
                      ? " launched a wave while two enemy command centres stood"
                      : nullptr;
        if (missing) {
            scene.fault = who + missing;
            return;
        }
        if (mayAttack)
            scene.attacker = number;
    }
    if (scene.longGame && scene.computers == 2 && scene.attacker == 0)
        scene.fault = "no computer player held the attack's territory share facing one enemy "
                      "command centre";
    if (scene.allManagers) {
        std::string raids;
        for (const auto& [number, count] : scene.raids)
            raids += " " + std::to_string(number) + ":" + std::to_string(count);
        sceneKit::note(
            "long game: " + std::to_string(scene.handovers) + " territories passed to an enemy, " +
            std::to_string(scene.allyHandovers) + " to an ally; first defence battalion " +
            std::to_string(scene.firstDefence) + ", gun " + std::to_string(scene.firstGun) +
            ", raid " + std::to_string(scene.firstRaid) + "; raids by player" + raids);
        scene.fault = longGameFault();
    }
}

std::string fault(const char*) {
    if (!scene.started)
        return "the scene never started";
    if (!scene.fault.empty())
        return scene.fault;
    return byHand() ? "" : recordFault();
}

} // namespace skirmishScene
