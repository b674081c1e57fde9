// The music: decoding a 60 s song's sound groups against ffmpeg's adpcm_xa decoder on the same
// groups (side by side, CPU seconds; ffmpeg's as the child's, its whole run); one quarter's mix
// against its 162.5 ms budget; encoding 60 s of stereo; playSong to the first sound heard.
// Run by hand from build/; needs ffmpeg on the path.
#include "audio/bench/benchclock.h"
#include "audio/musicplayer.h"
#include "audio/song/songimport.h"
#include "audio/song/tests/cdxafile.h"
#include "audio/song/xadecode.h"
#include "audio/song/xaencode.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "sndsound.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Measures the music path in stages: encoding and decoding sound groups, mixing from a playing
// song, and starting a song until it is heard. One synthetic minute of stereo feeds them all; it
// is encoded into groups for the decoders and imported as a song file for the player. These inputs
// are built on first use and kept in function statics, so later benchmarks reuse them. The player
// benchmarks set up sound through ManualSound and then drive mixing, reading and rendering
// themselves.
constexpr int kSeconds = 60;
constexpr int kFrames = kSeconds * 22050;
// Rounds up to whole groups of 112 frames: 1323000 / 112 = 11812.5 gives 11813 groups, the last
// one half filled.
constexpr int kGroups = (kFrames + 111) / 112;

const fs::path& workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("jx-music-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// 60 s of chords over a beat, stereo.
const std::vector<int16_t>& music() {
    static const std::vector<int16_t> pcm = [] {
        // A group takes 112 stereo frames, or 224 samples. The vector starts as zeros, so the 56
        // frames after the music stay silent.
        std::vector<int16_t> s(size_t(kGroups) * 224);
        for (int i = 0; i < kFrames; ++i) {
            const double t = i / 22050.0;
            // Time since the last beat, restarting every 0.5 s. The 60 Hz thump fades with it and
            // is down to exp(-5), under 1 %, when the next one starts.
            const double beat = std::fmod(t, 0.5);
            const double v = 0.3 * std::sin(2 * M_PI * 220 * t) +
                             0.2 * std::sin(2 * M_PI * 277 * t) +
                             0.3 * std::sin(2 * M_PI * 60 * beat) * std::exp(-beat * 10);
            // The three parts add up to at most 0.8, so the left channel peaks below 20800 and
            // fits 16 bits. The right one is scaled lower, which makes the channels differ.
            s[size_t(2 * i)] = int16_t(std::lrint(v * 26000));
            s[size_t(2 * i + 1)] = int16_t(std::lrint(v * 20000));
        }
        return s;
    }();
    return pcm;
}

const std::vector<uint8_t>& groups() {
    static const std::vector<uint8_t> g = [] {
        // Each encoded group takes 128 bytes, the same step the decoding loop uses.
        std::vector<uint8_t> out(size_t(kGroups) * 128);
        cdxaChannel l, r;
        encodeGroups(out.data(), music().data(), kGroups, 5, l, r);
        return out;
    }();
    return g;
}

void BM_DecodeSixtySecondsOfGroups(benchmark::State& state) {
    std::vector<int32_t> words(size_t(kGroups) * kXaWordsPerGroup);
    for (auto _ : state) {
        const double start = threadSeconds();
        // The channel states carry over from group to group, so they are made anew for each
        // iteration and the groups are decoded in order.
        cdxaChannel l, r;
        resetXaGains(l, r);
        std::fill(words.begin(), words.end(), 0);
        int32_t* out = words.data();
        // Each call returns where the next group's words go, so the output needs no index of its
        // own.
        for (int g = 0; g < kGroups; ++g)
            out = decodeSoundGroup(groups().data() + size_t(g) * 128, out, l, r);
        benchmark::DoNotOptimize(words.data());
        state.SetIterationTime(threadSeconds() - start);
    }
}
BENCHMARK(BM_DecodeSixtySecondsOfGroups)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// ffmpeg's own account of its decode (-benchmark: user and system time of the run, without
// the program's start), the same groups in a CD-XA image.
void BM_FfmpegDecodeSixtySecondsOfGroups(benchmark::State& state) {
    const std::string file = (workDir() / "song.cdxa").string();
    {
        // The inner block closes the file, and so flushes it, before ffmpeg opens it.
        std::ofstream out(file, std::ios::binary);
        out << cdxaFile(groups());
    }
    // ffmpeg reports on its error stream while popen reads standard output, hence 2>&1. -y lets
    // later iterations overwrite out.raw without a question.
    const std::string command = "ffmpeg -benchmark -nostdin -y -f psxstr -i '" + file +
                                "' -f s16le '" + (workDir() / "out.raw").string() + "' 2>&1";
    for (auto _ : state) {
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, pipe))
                text += line;
            pclose(pipe);
        }
        const size_t u = text.find("utime="), s = text.find("stime=");
        if (u == std::string::npos || s == std::string::npos) {
            state.SkipWithError("no figures from ffmpeg -benchmark");
            return;
        }
        // The 6 skips the label "utime=" or "stime=", and atof stops at the unit: utime=0.120s
        // with stime=0.010s gives 0.130.
        state.SetIterationTime(std::atof(text.c_str() + u + 6) + std::atof(text.c_str() + s + 6));
    }
}
BENCHMARK(BM_FfmpegDecodeSixtySecondsOfGroups)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_EncodeSixtySecondsOfStereo(benchmark::State& state) {
    std::vector<uint8_t> out(size_t(kGroups) * 128);
    for (auto _ : state) {
        const double start = threadSeconds();
        // Fresh channel states let each iteration encode from the same starting point.
        cdxaChannel l, r;
        encodeGroups(out.data(), music().data(), kGroups, 5, l, r);
        benchmark::DoNotOptimize(out.data());
        state.SetIterationTime(threadSeconds() - start);
    }
}
BENCHMARK(BM_EncodeSixtySecondsOfStereo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A song of the 60 s in patterns of about 2 s, one condition after its opening.
std::string songFileName() {
    static const std::string name = [] {
        const std::string source = (workDir() / "song.sd2").string();
        std::vector<songRegion> regions;
        // 44100 frames are 2 s at 22050 Hz. 1323000 / 44100 = 30, so the regions p0 to p29 cover
        // the music exactly.
        for (uint32_t first = 0; first + 44100 <= uint32_t(kFrames); first += 44100)
            regions.push_back(
                {std::string("p").append(std::to_string(first / 44100)), first, first + 44100});
        // Leaves out the silent frames that pad music() to whole groups.
        const std::vector<int16_t> frames(music().begin(), music().begin() + 2 * kFrames);
        const std::vector<uint8_t> image = soundDesignerImage(frames, regions, "bench");
        // The unnamed stream is destroyed at the end of this statement, so the file is complete
        // before importSong reads it.
        std::ofstream(source, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        const std::string song = (workDir() / "song.dsf").string();
        std::string error;
        // A failed import leaves an empty name for the rest of the run, and both player benchmarks
        // then skip.
        if (!importSong(source.c_str(), song.c_str(), false, nullptr, error))
            return std::string();
        songFile file;
        file.load(song.c_str());
        file.arrange(1, 1, 1, 8);
        file.save();
        return song;
    }();
    return name;
}

// Holds the sound system up for one benchmark. As a local object it also shuts down on the early
// returns, closing the song while the sound system still exists.
struct ManualSound {
    ManualSound() {
        sndOptions options;
        // The options and the threadless setting are made before init, so the system starts up
        // with them.
        options.manual = true;
        sndSetOptions(options);
        streamOutput::setThreadless(true);
        theSoundSystem.init(nullptr);
        musicPlayer::setReadRequestPoster(nullptr);
    }
    ~ManualSound() {
        musicPlayer::closeSong();
        theSoundSystem.shutdown();
    }
};

// One quarter: 32 groups mixed and the reads they ask for; the figure against 162.5 ms.
void BM_MixOneQuarter(benchmark::State& state) {
    ManualSound sound;
    // playSong returns true on failure.
    if (songFileName().empty() || musicPlayer::playSong(songFileName().c_str())) {
        state.SkipWithError("no song");
        return;
    }
    std::vector<int32_t> words(streamOutput::kQuarterWords);
    for (auto _ : state) {
        const double start = threadSeconds();
        std::fill(words.begin(), words.end(), 0);
        musicPlayer::mix(words.data(), streamOutput::kGroupsPerQuarter);
        // Serves the reads this quarter asked for until none is left. They count in the figure,
        // and the next quarter starts with no read waiting.
        while (musicPlayer::readNext()) {
        }
        state.SetIterationTime(threadSeconds() - start);
    }
    // The playing time of one quarter: 32 groups * 112 frames / 22050 Hz = 162.5 ms. It is only
    // shown beside the result; nothing compares the two.
    state.counters["budget_ms"] = 162.5;
}
BENCHMARK(BM_MixOneQuarter)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// playSong, the stream's restart and the device's output until the first sample that is not 0.
void BM_PlaySongToFirstSound(benchmark::State& state) {
    ManualSound sound;
    if (songFileName().empty()) {
        state.SkipWithError("no song");
        return;
    }
    std::vector<int16_t> out(2 * 256);
    for (auto _ : state) {
        const double start = threadSeconds();
        musicPlayer::playSong(songFileName().c_str());
        streamOutput::restart();
        bool heard = false;
        // Gives up after 100 blocks of 256 frames, 25600 in all or about 1.16 s at 22050 Hz, so a
        // silent song can't loop forever.
        for (int block = 0; block < 100 && !heard; ++block) {
            theSoundSystem.getDevice()->render(out.data(), 256);
            for (int16_t s : out)
                heard = heard || s != 0;
        }
        // This is CPU time, not the delay a listener would notice: blocks are rendered as fast as
        // they can be, and leading silence costs only its computation.
        state.SetIterationTime(threadSeconds() - start);
        if (!heard)
            state.SkipWithError("no sound");
    }
}
BENCHMARK(BM_PlaySongToFirstSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
