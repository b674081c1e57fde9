// Recording a game and replaying it: the order stream's watcher and gate, the set-up, the
// generators and the frame-by-frame comparison.
#include "shell/recordedgame.h"

#include "gui/camplayer.h"
#include "gui/lobbysettings.h"
#include "netsystem.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "players/teams.h"
#include "shell/gamerecording.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/savegame.h"
#include "syspath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <utility>

#include "oxlockstep.h"

namespace recordedGame {

namespace {

// A replay queues the orders of the frames up to this many ahead of the running one: a message
// waits for its frame in the queue, so the queue only has to be filled before that frame runs.
constexpr int32_t kQueueAhead = 8;

struct State {
    // Recording: what is kept, and its file, open from the start.
    bool recording = false;
    gameRecording::Recording kept;
    std::string path;
    std::FILE* file = nullptr;
    bool started = false;
    // A second game started: the first one's recording is whole.
    bool ended = false;
    // Replay: what is replayed, the next frame record to queue and to compare, the frames
    // compared, the last running frame seen.
    bool replaying = false;
    bool replayStarted = false;
    gameRecording::Recording replayed;
    size_t nextQueued = 0;
    size_t nextCompared = 0;
    int64_t compared = 0;
    int32_t lastSeen = -1;
    bool done = false;
    bool failed = false;
};
State state;

void say(const std::string& text) {
    std::fprintf(stderr, "jx: %s\n", text.c_str());
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", unsigned(value));
    return text;
}

// The recorded frame of the frame number, added at the end when it is a new one.
gameRecording::Frame& recordedFrame(int32_t frame) {
    std::vector<gameRecording::Frame>& frames = state.kept.frames;
    if (frames.empty() || frames.back().frame < frame) {
        frames.emplace_back();
        frames.back().frame = frame;
    }
    return frames.back();
}

void keepCarriedOut(const uint8_t* bytes, int length, int32_t) {
    if (state.ended)
        return;
    const int32_t frame = gameClock.getFrameCount();
    gameRecording::Frame& f = recordedFrame(frame);
    // The clock never runs back in a recorded game (a later game ends the recording). The
    // message is kept due at the frame it was carried out in, as a replay queues it.
    if (f.frame == frame) {
        f.orders.emplace_back(bytes, bytes + length);
        const int64_t due = frame;
        if (length >= 24)
            std::memcpy(f.orders.back().data() + 16, &due, sizeof due);
    }
}

// Queues the recorded orders of every frame up to the one given; false (said) when a frame's
// orders were due before they could be queued.
bool queueUpTo(int64_t last) {
    const std::vector<gameRecording::Frame>& frames = state.replayed.frames;
    const int64_t running = state.lastSeen;
    for (; state.nextQueued < frames.size() && frames[state.nextQueued].frame <= last;
         ++state.nextQueued) {
        const gameRecording::Frame& f = frames[state.nextQueued];
        if (f.frame <= running && !f.orders.empty()) {
            say("replay: the orders of frame " + std::to_string(f.frame) +
                " were not queued before it ran");
            return false;
        }
        for (const std::vector<uint8_t>& order : f.orders)
            if (!MultOrder::queueRecorded(order.data(), int(order.size()), f.frame)) {
                say("replay: an order of frame " + std::to_string(f.frame) + " was refused");
                return false;
            }
    }
    return true;
}

// The name a player goes by: a network game's from its lobby, else this machine's profile's for
// the local player and the computer players' chosen names.
std::string nameOf(const player& p, int32_t slot) {
    const char* name = nullptr;
    if (playsAsNetworkGame())
        name = slot <= kSkirmishSlots ? lobbyPlayerNames[slot - 1] : nullptr;
    else if (slot == player::localPlayerIndex)
        name = theJx.profile ? theJx.profile->getName() : nullptr;
    else if (p.isComputer())
        name = getCpuName(slot - 1);
    return name ? name : "";
}

// The players of the table, slots 1 to 8.
std::vector<gameRecording::Player> tablePlayers() {
    std::vector<gameRecording::Player> players;
    for (int32_t slot = 1; slot < cJxGamePlayers::kSlots; ++slot) {
        const player* p = cJxGamePlayers::getPlayer(slot);
        if (!p)
            continue;
        gameRecording::Player kept;
        kept.slot = uint8_t(slot);
        kept.kind = uint8_t(p->getKind());
        kept.colour = uint8_t(p->getColourIndex());
        const char* team = p->getTeam() ? p->getTeam()->getName() : nullptr;
        kept.team = team ? team : "";
        kept.name = nameOf(*p, slot);
        players.push_back(std::move(kept));
    }
    return players;
}

// Notes the game's set-up and players and the generators as they are now.
void noteGame() {
    gameRecording::SetUp& s = state.kept.setUp;
    s.gameType = uint8_t(gameType);
    for (int i = 0; i < gameRecording::kSlots; ++i)
        s.slotKinds[i] = uint8_t(skirmishSlotKinds[i]);
    s.techLevel = lobbyTechLevel;
    s.startCredits = lobbyStartCredits;
    s.maxUnits = lobbyMaxUnits;
    s.difficulty = lobbyDifficulty;
    s.lobbyGameType = lobbyGameType;
    s.timeLimit = lobbyTimeLimit;
    s.lobbyPlayerCount = lobbyPlayerCount;
    s.network = playsAsNetworkGame();
    s.localPlayer = uint8_t(std::clamp(player::localPlayerIndex, 0, 8));
    s.players = tablePlayers();
    s.gameSeed = gameRandom.getSeed();
    s.effectSeed = effectRandom.getSeed();
}

// Whether the replay's players are the recorded ones (slot, kind, colour, team); said when not.
bool samePlayers() {
    const std::vector<gameRecording::Player> now = tablePlayers();
    const std::vector<gameRecording::Player>& recorded = state.replayed.setUp.players;
    for (size_t i = 0; i < std::max(now.size(), recorded.size()); ++i) {
        const auto describe = [](const std::vector<gameRecording::Player>& players, size_t i) {
            if (i >= players.size())
                return std::string("no player");
            const gameRecording::Player& p = players[i];
            return "player " + std::to_string(p.slot) + " of kind " + std::to_string(p.kind) +
                   ", colour " + std::to_string(p.colour) + ", team \"" + p.team + "\"";
        };
        const std::string is = describe(now, i), was = describe(recorded, i);
        if (is != was) {
            say("replay: the game has " + is + " where the recording has " + was);
            return false;
        }
    }
    if (player::localPlayerIndex != state.replayed.setUp.localPlayer) {
        say("replay: this machine plays player " + std::to_string(player::localPlayerIndex) +
            ", the recording's machine " + std::to_string(state.replayed.setUp.localPlayer));
        return false;
    }
    return true;
}

// The replay's game stands: its players are checked, the generators set as recorded and the
// orders queued from the frame it starts at.
void startReplayedGame() {
    state.replayStarted = true;
    state.lastSeen = gameClock.getFrameCount() - 1;
    if (!samePlayers()) {
        state.failed = true;
        return;
    }
    gameRandom.setSeed(state.replayed.setUp.gameSeed);
    effectRandom.setSeed(state.replayed.setUp.effectSeed);
    // The first running frame is carried out before the frames are shown to the program.
    if (!queueUpTo(int64_t(state.lastSeen) + kQueueAhead))
        state.failed = true;
}

Verdict fail() {
    state.failed = true;
    return Verdict::Failed;
}

} // namespace

std::string userPath(const std::string& given) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(given, error);
    return error ? given : whole.string();
}

bool startRecording(const std::string& path, std::string& error) {
    std::string native;
    if (!sys::mapPath(path.c_str(), sys::PathUse::Write, native)) {
        error = "the recording " + path + " cannot be written there";
        return false;
    }
    state.file = std::fopen(native.c_str(), "wb");
    if (!state.file) {
        error = "cannot write the recording " + native + ": " + std::strerror(errno);
        return false;
    }
    state.recording = true;
    state.path = native;
    return true;
}

bool startReplay(const std::string& path, std::string& error) {
    std::string native;
    if (!sys::mapPath(path.c_str(), sys::PathUse::Read, native)) {
        error = "the recording " + path + " cannot be read there";
        return false;
    }
    if (!gameRecording::readFile(native, state.replayed, error))
        return false;
    if (state.replayed.setUp.stepMs != tiCGameTime::kFixedFrame) {
        error = native + " was recorded with a step of " +
                std::to_string(state.replayed.setUp.stepMs) + " ms; this game steps " +
                std::to_string(tiCGameTime::kFixedFrame) + " ms";
        return false;
    }
    if (state.replayed.frames.empty()) {
        error = native + " holds no frame";
        return false;
    }
    state.replaying = true;
    return true;
}

bool isRecording() {
    return state.recording;
}

bool isReplaying() {
    return state.replaying;
}

std::string replayLevel() {
    return isReplaying() && state.replayed.setUp.origin == gameRecording::Origin::Level
               ? state.replayed.setUp.level
               : std::string();
}

std::string replaySave() {
    return isReplaying() ? state.replayed.setUp.saveName : std::string();
}

bool checkReplaySave(std::string& error) {
    const gameRecording::SetUp& s = state.replayed.setUp;
    std::string native;
    const std::string path = saveGamePath(s.saveName.c_str(), kSaveGameExtension);
    if (path.empty() || !sys::mapPath(path.c_str(), sys::PathUse::Read, native)) {
        error = "replay: the save " + s.saveName + " cannot be read";
        return false;
    }
    uint64_t digest = 0;
    if (!gameRecording::fileDigest(native, digest, error)) {
        error = "replay: the recorded game starts from the save " + s.saveName + ": " + error;
        return false;
    }
    if (digest != s.saveDigest) {
        // The replay ends here: it has nothing more to say.
        state.failed = true;
        char text[64];
        std::snprintf(text, sizeof text, "%016llx, recorded %016llx",
                      static_cast<unsigned long long>(digest),
                      static_cast<unsigned long long>(s.saveDigest));
        error = "replay: the save " + s.saveName + " (" + native +
                ") is not the one the game was recorded from: its digest is " + text;
        return false;
    }
    return true;
}

bool replaysNetworkGame() {
    return isReplaying() && state.replayed.setUp.network;
}

void beforeLevelStart(const char* levelFile) {
    if (isReplaying() && !state.replayStarted) {
        const gameRecording::SetUp& s = state.replayed.setUp;
        gameType = s.gameType;
        std::copy(std::begin(s.slotKinds), std::end(s.slotKinds), skirmishSlotKinds);
        lobbyTechLevel = s.techLevel;
        lobbyStartCredits = s.startCredits;
        lobbyMaxUnits = s.maxUnits;
        lobbyDifficulty = s.difficulty;
        lobbyGameType = s.lobbyGameType;
        lobbyTimeLimit = s.timeLimit;
        lobbyPlayerCount = s.lobbyPlayerCount;
        if (s.network) {
            freeLobbyPlayerNames();
            for (const gameRecording::Player& p : s.players) {
                char*& name = lobbyPlayerNames[p.slot - 1];
                name = new char[p.name.size() + 1];
                std::memcpy(name, p.name.c_str(), p.name.size() + 1);
                lobbyPlayerColours[p.slot - 1] = lobbyColourOfColourIndex(p.colour);
            }
        }
        oxSRand(s.engineSeed);
        MultOrder::setReplaying(true);
    }
    if (!isRecording() || state.ended)
        return;
    // A game that ran no frame (a load that failed) is not the one kept.
    if (state.started && !state.kept.frames.empty()) {
        state.ended = true;
        MultOrder::watchCarriedOut(nullptr);
        return;
    }
    state.kept = gameRecording::Recording();
    // The process-wide generator is drawn from by the menus as much as they ran: the level
    // starts it from a seed of its own, drawn from it, which a replay gives it again.
    const uint32_t seed = isReplaying() ? state.replayed.setUp.engineSeed
                                        : (uint32_t(oxRand()) << 15 | uint32_t(oxRand()));
    oxSRand(seed);
    state.kept.setUp.engineSeed = seed;
    state.kept.setUp.stepMs = uint16_t(tiCGameTime::kFixedFrame);
    state.kept.setUp.level = levelFile ? levelFile : "";
    MultOrder::watchCarriedOut(keepCarriedOut);
}

bool addReplayedPlayers(int32_t credits) {
    if (!replaysNetworkGame() || state.replayStarted)
        return false;
    const std::vector<gameRecording::Player>& players = state.replayed.setUp.players;
    for (const gameRecording::Player& p : players)
        if (player* added = cJxGamePlayers::addPlayer(p.kind, 0, p.colour))
            added->setCredits(credits);
    // The network game's list of players, this machine's alone: its humans are the recorded
    // ones (the routes' agreement counts them).
    netCSystem& net = networkSystem();
    net.createSP(int(players.size()));
    for (size_t i = 0; i < players.size(); ++i)
        if (netCPlayer* p = net.getPlayer(int(i))) {
            p->setHuman(players[i].kind == 1);
            p->setName(players[i].name.c_str());
        }
    cJxGamePlayers::setLocalPlayer(state.replayed.setUp.localPlayer);
    aiEnabled = true;
    return true;
}

void afterLevelStart() {
    if (isReplaying() && !state.replayStarted &&
        state.replayed.setUp.origin == gameRecording::Origin::Level)
        startReplayedGame();
    if (isRecording() && !state.ended) {
        noteGame();
        state.started = true;
    }
}

void afterLoad(const char* saveName) {
    if (isReplaying() && !state.replayStarted &&
        state.replayed.setUp.origin == gameRecording::Origin::Save)
        startReplayedGame();
    if (!isRecording() || state.ended || !state.kept.frames.empty())
        return;
    noteGame();
    gameRecording::SetUp& s = state.kept.setUp;
    s.origin = gameRecording::Origin::Save;
    s.saveName = saveName ? saveName : "";
    std::string native, error;
    const std::string path = saveGamePath(saveName, kSaveGameExtension);
    if (path.empty() || !sys::mapPath(path.c_str(), sys::PathUse::Read, native) ||
        !gameRecording::fileDigest(native, s.saveDigest, error)) {
        say("the recording cannot keep the save " + s.saveName + "'s digest: " + error);
        state.started = false;
        return;
    }
    state.started = true;
}

Verdict runningFrame(int32_t frame, uint32_t checksum) {
    if (isRecording() && state.started && !state.ended) {
        gameRecording::Frame& f = recordedFrame(frame);
        if (f.frame == frame) {
            f.hasChecksum = true;
            f.checksum = checksum;
        }
    }
    if (!isReplaying())
        return Verdict::Going;
    if (state.failed)
        return Verdict::Failed;
    if (state.done)
        return Verdict::Done;
    state.lastSeen = frame;
    const std::vector<gameRecording::Frame>& frames = state.replayed.frames;
    // A frame the one run showed and the other did not (two steps between two passes of the
    // window's loop) is not compared.
    while (state.nextCompared < frames.size() && frames[state.nextCompared].frame < frame)
        ++state.nextCompared;
    if (state.nextCompared < frames.size()) {
        const gameRecording::Frame& f = frames[state.nextCompared];
        if (f.frame == frame && f.hasChecksum) {
            if (f.checksum != checksum) {
                say("replay: frame " + std::to_string(frame) + " world checksum " + hex(checksum) +
                    ", recorded " + hex(f.checksum));
                return fail();
            }
            ++state.compared;
        }
    }
    if (!queueUpTo(int64_t(frame) + kQueueAhead))
        return fail();
    if (frame >= frames.back().frame) {
        state.done = true;
        return Verdict::Done;
    }
    return Verdict::Going;
}

namespace {

// Writes the recording; false (said) when it could not.
bool writeKept() {
    MultOrder::watchCarriedOut(nullptr);
    std::string error;
    std::vector<uint8_t> bytes;
    if (!state.started)
        error = "no game was started to record";
    else
        bytes = gameRecording::write(state.kept, error);
    bool written = false;
    if (state.file) {
        written = !bytes.empty() &&
                  std::fwrite(bytes.data(), 1, bytes.size(), state.file) == bytes.size();
        written = std::fclose(state.file) == 0 && written;
        state.file = nullptr;
    }
    if (!error.empty()) {
        say("the recording " + state.path + " was not written: " + error);
        return false;
    }
    if (!written) {
        say("the recording " + state.path + " could not be written");
        return false;
    }
    std::printf("recorded %zu frames in %s\n", state.kept.frames.size(), state.path.c_str());
    std::fflush(stdout);
    return true;
}

// Whether the replay ran all its frames with the recorded checksums (said either way).
bool replayMatched() {
    MultOrder::setReplaying(false);
    if (state.failed)
        return false;
    const std::vector<gameRecording::Frame>& frames = state.replayed.frames;
    if (!state.done) {
        say("replay: the game ended at frame " + std::to_string(state.lastSeen) +
            ", before the recording's last frame " + std::to_string(frames.back().frame));
        return false;
    }
    if (state.compared == 0) {
        say("replay: no frame of the recording had a world checksum to compare");
        return false;
    }
    std::printf("replay: the world checksums of all %lld frames compared match the recording "
                "(frames %d to %d)\n",
                static_cast<long long>(state.compared), int(frames.front().frame),
                int(frames.back().frame));
    std::fflush(stdout);
    return true;
}

} // namespace

bool finish() {
    const bool written = !isRecording() || writeKept();
    const bool matched = !isReplaying() || replayMatched();
    return written && matched;
}

} // namespace recordedGame

bool playsAsNetworkGame() {
    return isNetworkGame() || recordedGame::replaysNetworkGame();
}
