// The sound mix and the sample load against sox on the same files, side by side in one run.
// Figures are CPU seconds (sox's as the child's), so that a busy machine disturbs them less.
// Run by hand from build/; needs sox on the path.
//   mix:  32 positional voices, 60 s of output in manual mode  vs  sox -m of the 32 files.
//   load: a 10 s 44.1 kHz stereo file loaded and halved in rate  vs  sox ... rate -q 22050.
#include "audio/bench/benchclock.h"
#include "audio/soundsystem.h"
#include "sndsound.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Times the program's own mixing and loading, each paired with a sox command that does comparable
// work. The input files are generated by sox in a per-process temporary directory, shared between
// the benchmarks and deleted at the end of main. The program's side is measured with the thread's
// CPU clock around the calls of interest, sox's side through timeChild, and both report through
// SetIterationTime. Each benchmark of the program's side sets manual sound options first and puts
// the defaults back once it has run through.
constexpr int kVoices = 32;
constexpr int kMixSeconds = 60;
constexpr int kOutputRate = 22050;

const fs::path& workDir() {
    static const fs::path dir = [] {
        // The process id in the name keeps two runs at the same time from sharing files.
        fs::path d = fs::temp_directory_path() / ("jx-audio-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string voiceFile(int i) {
    return (workDir() / ("voice" + std::to_string(i) + ".wav")).string();
}

// The 32 voices: 60 s sines of different pitches, 22050 Hz mono, made once.
bool makeVoices() {
    // Set only after all the files exist, so a failed sox run makes the next caller start again
    // from voice 0.
    static bool made = false;
    for (int i = 0; !made && i < kVoices; ++i) {
        // The pitches are 37 Hz apart: voice 0 is at 200 Hz and voice 31 at 200 + 37 * 31 = 1347
        // Hz.
        const std::string command = "sox -n -r 22050 -c 1 -b 16 '" + voiceFile(i) + "' synth " +
                                    std::to_string(kMixSeconds) + " sine " +
                                    std::to_string(200 + 37 * i) + " vol 0.3";
        if (std::system(command.c_str()) != 0)
            return false;
    }
    made = true;
    return true;
}

std::string longFile() {
    static const std::string name = (workDir() / "long44s16.wav").string();
    // Also a static, so sox runs once per process and a failure is remembered; callers recognise
    // it by the empty name.
    static const bool made =
        std::system(
            ("sox -n -r 44100 -c 2 -b 16 '" + name + "' synth 10 sine 440 vol 0.5").c_str()) == 0;
    return made ? name : std::string();
}

std::vector<uint8_t> readWhole(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t n = 0;
        // The last chunk may be short, so n bytes are appended and not the whole array. A file
        // that can't be opened gives an empty vector.
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

void BM_MixPositionalVoices(benchmark::State& state) {
    if (!makeVoices()) {
        state.SkipWithError("sox could not make the voices");
        return;
    }
    sndOptions options;
    // In manual mode the benchmark pulls the output itself through render, so the mixing is done
    // on the thread whose clock is read.
    options.manual = true;
    sndSetOptions(options);
    sndDevice* device = sndDevice::create();
    // The primary buffer is made with the 3D flag because the listener is fetched from it below.
    sndBuffer* primary =
        device ? device->createBuffer(sndBufferPrimary | sndBufferCtrl3D, 0, nullptr) : nullptr;
    if (!primary || !primary->getListener()) {
        state.SkipWithError("no manual device");
        return;
    }
    sndListenerParams listener;
    listener.distanceFactor = 0.5f;
    listener.rolloffFactor = 1.0f;
    primary->getListener()->setAllParameters(listener, sndApplyImmediate);

    std::vector<sndBuffer*> voices;
    for (int i = 0; i < kVoices; ++i) {
        const std::vector<uint8_t> image = readWhole(voiceFile(i));
        sndFormat format;
        const uint8_t* data = nullptr;
        uint32_t bytes = 0;
        if (!soundSample::parseWave(image.data(), uint32_t(image.size()), &format, &data, &bytes)) {
            state.SkipWithError("unreadable voice");
            return;
        }
        sndBuffer* b = device->createBuffer(sndBufferCtrl3D | sndBufferCtrlVolume, bytes, &format);
        void* p = nullptr;
        uint32_t n = 0;
        // The whole buffer is locked, so n comes back as its full size and one copy fills it.
        b->lock(0, 0, &p, &n, nullptr, nullptr, sndLockEntireBuffer);
        std::copy(data, data + n, static_cast<uint8_t*>(p));
        b->unlock(p, n, nullptr, 0);
        // A ring around the listener, each voice moving a little every 1024 frames below.
        const double angle = 2.0 * M_PI * i / kVoices;
        // The ring has radius 8: voice 0 sits at (8, 0, 0) and voice 8, a quarter turn on, at
        // about (0, 0, 8).
        b->get3D()->setPosition(float(8 * std::cos(angle)), 0, float(8 * std::sin(angle)),
                                sndApplyImmediate);
        b->get3D()->setMaxDistance(100.0f, sndApplyImmediate);
        voices.push_back(b);
    }
    std::vector<int16_t> out(2 * 1024);
    for (auto _ : state) {
        for (sndBuffer* b : voices) {
            // Rewinding before the clock starts lets each iteration mix the same 60 s from the
            // beginning.
            b->setCurrentPosition(0);
            b->play(0);
        }
        const double start = threadSeconds();
        // 22050 * 60 = 1323000 frames. In full blocks of 1024 that takes 1292 steps, the last one
        // of 1016 frames.
        int left = kOutputRate * kMixSeconds;
        for (int step = 0; left > 0; ++step) {
            const int frames = std::min(left, 1024);
            // Voices 0, 8, 16 and 24 move before each block, x running from 0 to 15 and round
            // again, so the figure includes the cost of changing positions.
            for (int i = 0; i < kVoices; i += 8)
                voices[size_t(i)]->get3D()->setPosition(float(step % 16), 0, 4.0f,
                                                        sndApplyImmediate);
            left -= device->render(out.data(), frames);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetIterationTime(threadSeconds() - start);
    }
    for (sndBuffer* b : voices)
        b->release();
    primary->release();
    device->release();
    sndSetOptions(sndOptions());
}
// UseManualTime makes the library take the SetIterationTime figures, which leave out the rewinding
// above.
BENCHMARK(BM_MixPositionalVoices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SoxMixVoices(benchmark::State& state) {
    if (!makeVoices()) {
        state.SkipWithError("sox could not make the voices");
        return;
    }
    std::string command = "sox -m";
    for (int i = 0; i < kVoices; ++i)
        command += " '" + voiceFile(i) + "'";
    // With -n as its output sox writes no file, so its figure holds no cost of writing a result.
    command += " -n";
    for (auto _ : state)
        if (!timeChild(state, command))
            return;
}
BENCHMARK(BM_SoxMixVoices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadAndReduce(benchmark::State& state) {
    const std::string name = longFile();
    sndOptions options;
    options.manual = true;
    sndSetOptions(options);
    if (name.empty() || !theSoundSystem.init(nullptr)) {
        state.SkipWithError("no file or no sound system");
        return;
    }
    for (auto _ : state) {
        const double start = threadSeconds();
        soundSample* sample = theSoundSystem.loadSample(name.c_str(), 0);
        // The clock stops before the checks and the release, so only loadSample is counted.
        const double spent = threadSeconds() - start;
        if (!sample || sample->getBuffer() == nullptr) {
            state.SkipWithError("the file did not load");
            break;
        }
        theSoundSystem.releaseSample(sample);
        state.SetIterationTime(spent);
    }
    // Reached after a failed load too, because the loop is left with break and not with return.
    theSoundSystem.shutdown();
    sndSetOptions(sndOptions());
}
BENCHMARK(BM_LoadAndReduce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SoxRateReduce(benchmark::State& state) {
    const std::string name = longFile();
    const std::string command = "sox '" + name + "' -n rate -q 22050";
    for (auto _ : state)
        if (name.empty() || !timeChild(state, command))
            return;
}
BENCHMARK(BM_SoxRateReduce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Waits until all benchmarks have run, since the files are made once and used by several of
    // them.
    fs::remove_all(workDir());
    return 0;
}
