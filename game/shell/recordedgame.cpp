// Recording a game and replaying it: the order stream's watcher and gate, the set-up, the
// generators and the frame-by-frame comparison.
#include "shell/recordedgame.h"

#include "gui/lobbysettings.h"
#include "players/multorder.h"
#include "shell/gamerecording.h"
#include "shell/gametime.h"
#include "shell/jx.h"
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
    // Replay: what is replayed, the next frame record to queue and to compare, the frames
    // compared, the last running frame seen.
    bool replaying = false;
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
    const int32_t frame = gameClock.getFrameCount();
    gameRecording::Frame& f = recordedFrame(frame);
    // The clock never runs back in a recorded game (a load is refused with --record). The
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
    return isReplaying() ? state.replayed.setUp.level : std::string();
}

void beforeLevelStart(const char* levelFile) {
    if (isReplaying()) {
        const gameRecording::SetUp& s = state.replayed.setUp;
        gameType = s.gameType;
        std::copy(std::begin(s.slotKinds), std::end(s.slotKinds), skirmishSlotKinds);
        lobbyTechLevel = s.techLevel;
        lobbyStartCredits = s.startCredits;
        lobbyMaxUnits = s.maxUnits;
        lobbyDifficulty = s.difficulty;
        lobbyGameType = s.lobbyGameType;
        lobbyTimeLimit = s.timeLimit;
        MultOrder::setReplaying(true);
    }
    if (!isRecording())
        return;
    gameRecording::SetUp& s = state.kept.setUp;
    s.stepMs = uint16_t(tiCGameTime::kFixedFrame);
    s.gameType = uint8_t(gameType);
    for (int i = 0; i < gameRecording::kSlots; ++i)
        s.slotKinds[i] = uint8_t(skirmishSlotKinds[i]);
    s.techLevel = lobbyTechLevel;
    s.startCredits = lobbyStartCredits;
    s.maxUnits = lobbyMaxUnits;
    s.difficulty = lobbyDifficulty;
    s.lobbyGameType = lobbyGameType;
    s.timeLimit = lobbyTimeLimit;
    s.level = levelFile ? levelFile : "";
    state.kept.frames.clear();
    MultOrder::watchCarriedOut(keepCarriedOut);
}

void afterLevelStart() {
    if (isReplaying()) {
        gameRandom.setSeed(state.replayed.setUp.gameSeed);
        effectRandom.setSeed(state.replayed.setUp.effectSeed);
        // The first running frame is carried out before the frames are shown to the program.
        if (!queueUpTo(kQueueAhead))
            state.failed = true;
    }
    if (isRecording()) {
        state.kept.setUp.gameSeed = gameRandom.getSeed();
        state.kept.setUp.effectSeed = effectRandom.getSeed();
        state.started = true;
    }
}

Verdict runningFrame(int32_t frame, uint32_t checksum) {
    if (isRecording()) {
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
