// The pointer's frame and the input recording, run by hand from build/:
// - a frame's input read and pointer update with the pick of the ground under the pointer, on
//   the shipped skirmish level through the real driver offscreen, with 500 models in the scene
//   beside the terrain (absolute);
// - a frame's records written as the recorder writes them, each opening and closing the file,
//   against the same records written to one file kept open (side by side, for their ratio).
#include "ingame/inputrecorder.h"
#include "ingame/mouse3d.h"
#include "ingame/mousex.h"
#include "oxfile.h"
#include "oxnode.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/levelscene.h"
#include "tests/support/playertable.h"
#include "tests/support/testpointer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 500;
// The light tank's model.
constexpr int kSlot = 10;

C3dEngine* shippedLevelWithObjects() {
    static C3dEngine* engine = []() -> C3dEngine* {
        if (!openBenchFrontEnd())
            return nullptr;
        gameType = 1;
        jxtest::localPlayerAt(1);
        the3dEngine->setGameSearchPaths();
        if (!the3dEngine->loadLevelScene("demo02.qlv.map", false))
            return nullptr;
        the3dEngine->renderSuspended = false;
        if (!the3dEngine->cameraList || !the3dEngine->cameraList->getCamera())
            return nullptr;
        the3dEngine->cameraList->getCamera()->select();
        for (int i = 0; i < kObjects; ++i) {
            const float x = 8.0f + float(i % 25) * 2.0f, z = 8.0f + float(i / 25) * 2.0f;
            if (!the3dEngine->createModel(x, the3dEngine->getGroundHeight(x, z), z, kSlot,
                                          oxCColour(200, 40, 40, 255)))
                return nullptr;
        }
        GAME_STATE = GAME_RUNNING;
        return jxtest::startPointerDevices() ? the3dEngine : nullptr;
    }();
    return engine;
}

void BM_PointerFrame(benchmark::State& state) {
    if (!shippedLevelWithObjects()) {
        state.SkipWithError("the shipped level could not be loaded");
        return;
    }
    jxtest::testPointer pointer;
    pointer.init();
    int32_t step = 0;
    int32_t hits = 0;
    for (auto _ : state) {
        // The pointer wanders over the view as a hand would move it.
        ++step;
        jxtest::pushPointerMove(100 + (step * 7) % 440, 120 + (step * 5) % 320);
        jxtest::pumpPointerEvents();
        pointer.update();
        objpos ground(-1.0f, -1.0f, -1.0f);
        pointer.pick(ground);
        hits += ground.x >= 0.0f;
        benchmark::DoNotOptimize(ground);
    }
    state.counters["hit share"] =
        benchmark::Counter(double(hits) / double(std::max<int64_t>(state.iterations(), 1)));
}
BENCHMARK(BM_PointerFrame)->Unit(benchmark::kMicrosecond);

// A frame's records as the devices write them in frame sync: the clock's time, the keyboard's
// stamp and flag, the mouse's stamp and buffered block, the pointer's stamp and position.
struct frameRecord {
    std::vector<uint8_t> bytes;
};

std::vector<frameRecord> frameRecords() {
    std::vector<frameRecord> out;
    auto add = [&](uint32_t length) { out.push_back({std::vector<uint8_t>(length, 0x5A)}); };
    add(8);
    add(4);
    add(4);
    add(4);
    add(sizeof(mouseBufferedBlock));
    add(4);
    add(8);
    return out;
}

std::string benchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_RecordsOpenAndCloseEach(benchmark::State& state) {
    const std::vector<frameRecord> records = frameRecords();
    const std::string name = benchFile("jx_records_each.rec");
    inputRecorder::stop();
    if (!inputRecorder::startRecording(name.c_str())) {
        state.SkipWithError("the recording cannot be made");
        return;
    }
    for (auto _ : state)
        for (const frameRecord& r : records)
            inputRecorder::appendRecord(r.bytes.data(), uint32_t(r.bytes.size()));
    inputRecorder::stop();
    std::filesystem::remove(name);
    state.counters["records"] = double(records.size());
}
BENCHMARK(BM_RecordsOpenAndCloseEach)->Unit(benchmark::kMicrosecond);

void BM_RecordsOneOpenFile(benchmark::State& state) {
    const std::vector<frameRecord> records = frameRecords();
    const std::string name = benchFile("jx_records_open.rec");
    oxCFile f;
    if (!f.open(name.c_str(), oxFILE_WRITE)) {
        state.SkipWithError("the file cannot be made");
        return;
    }
    for (auto _ : state)
        for (const frameRecord& r : records) {
            const uint32_t length = uint32_t(r.bytes.size());
            const uint8_t prefix[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                       uint8_t(length >> 24)};
            f.write(prefix, 4);
            f.write(r.bytes.data(), int(length));
        }
    f.close();
    std::filesystem::remove(name);
    state.counters["records"] = double(records.size());
}
BENCHMARK(BM_RecordsOneOpenFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
