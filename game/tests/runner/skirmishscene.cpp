// The runner's skirmish scene: the computer players left to their skirmish managers, what their AI
// does noted as it changes.
#include "skirmishscene.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/resourcemanager.h"
#include "ai/skirmish.h"
#include "catalogue/objinfo.h"
#include "crc32.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/combat.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// What the scene saw of one computer player.
struct Seen {
    bool buildUp = false;
    bool takingManager = false;
    bool spawner = false;
    bool defenceManager = false;
    bool capture = false;
    // A territory manager's period was the one its skirmish manager suggests.
    bool suggestedPeriod = false;
    std::string lastLine;
};

struct Scene {
    bool disturbed = false;
    bool started = false;
    int32_t lastFrame = -1;
    std::map<int32_t, Seen> players;
    size_t messages = 0;
    std::vector<std::vector<uint8_t>> sent;
    std::string fault;
};

Scene scene;

void watchSent(const uint8_t* bytes, int length) {
    if (length > 0)
        scene.sent.emplace_back(bytes, bytes + length);
}

void recordMessages() {
    if (scene.sent.empty())
        return;
    CCrc32 crc;
    for (const std::vector<uint8_t>& m : scene.sent)
        crc.addBuffer(m.data(), m.size());
    char line[64];
    std::snprintf(line, sizeof line, "%d AI messages crc %08x", int(scene.sent.size()),
                  unsigned(~crc.getValue()));
    sceneKit::note(line);
    scene.messages += scene.sent.size();
    scene.sent.clear();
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
        line += " phase " + std::to_string(skirmish->phase);
        seen.buildUp = seen.buildUp || skirmish->phase >= 1;
    }
    line += " managers";
    for (aiBoltOnManager* m = p->getBoltOns()->first(); m; m = m->next) {
        const int64_t period = m->timer.getPeriod();
        line += " " + std::to_string(m->typeId) + ":" + std::to_string(period);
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
    int32_t capture = 0, defend = 0, recon = 0, other = 0;
    for (battalion* b = p->getFirstBattalion(); b; b = b->next) {
        if (b->action == AP_ACTION_CAPTURE)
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
    char tail[128];
    std::snprintf(tail, sizeof tail,
                  " | battalions capture %d defend %d recon %d other %d | captures wanted %d | "
                  "territories %d",
                  int(capture), int(defend), int(recon), int(other), int(wanted),
                  int(p->getTerritoryCount()));
    return line + tail;
}

} // namespace

namespace skirmishScene {

sceneKit::Start start;

void requestDisturbance() {
    scene.disturbed = true;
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
    }
    for (player* p : sceneKit::computerPlayers()) {
        Seen& seen = scene.players[p->getPlayerNumber()];
        std::string line = look(p, seen);
        if (line != seen.lastLine) {
            sceneKit::note(line);
            seen.lastLine = std::move(line);
        }
    }
    recordMessages();
}

void end() {
    MultOrder::watchSent(nullptr);
    sceneKit::note("AI messages " + std::to_string(scene.messages));
    if (scene.players.empty()) {
        scene.fault = "the level had no computer player";
        return;
    }
    for (const auto& [number, seen] : scene.players) {
        const std::string who = "computer player " + std::to_string(number);
        const char* missing = !seen.buildUp           ? " never reached the build-up phase"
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
    }
}

std::string fault(const char*) {
    if (!scene.started)
        return "the scene never started";
    return scene.fault;
}

} // namespace skirmishScene
