// A whole profile run, by hand: 1000 timed frames on the render driver, with llvmpipe under
// the offscreen video driver unless the environment names others. The run reads the shipped
// test scene from the staged data (terrain, sky box, houses, emitters, a force, lights and the
// camera flight that is the run's time line).
#include "oxfile.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "profilescene.h"
#include "profilewindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void useStagedData() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("JX_ROOT", JX_STAGE_DIR, 0);
    setenv("JX_MODULE_DIR", (std::string(JX_STAGE_DIR) + "/bin").c_str(), 0);
    if (::chdir((std::string(JX_STAGE_DIR) + "/bin").c_str()) != 0)
        std::perror("chdir");
    oxCFile::resetPaths();
    for (const char* path :
         {"..\\Symbols", "..\\GfxData\\Common\\oxModels", "..\\GfxData\\Common\\oxTexture",
          "..\\GfxData\\Fx\\oxTexture", "..\\GfxData\\Gui\\fonts"})
        oxCFile::addPath(path);
}

void BM_ProfileRun(benchmark::State& state) {
    useStagedData();
    oxCRenderDevice* device = oxCRenderDevice::createDevice();
    oxCRenderContext* context = device->createContext(0);
    profileWindow window;
    if (!context || !window.create()) {
        state.SkipWithError("no render driver or window");
        oxCRenderDevice::destroyDevice(device);
        return;
    }
    double fps = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        profileScene scene(&window, context, 0);
        profileAbort = false;
        const int32_t ms =
            scene.run("profiler.oxs", true, true, true, true, true, "Loading test screen...",
                      "Profiling, please wait... %3.3f fps");
        frames += scene.getFramesDrawn();
        const std::string line = profileResultLine("profiler.oxs", profileAbort, ms);
        std::printf("%s\n", line.c_str());
        state.SetIterationTime(double(ms) * 0.001);
        fps = ms > 0 ? 1000.0 * double(profileScene::kFrames) / double(ms) : 0.0;
    }
    state.counters["fps"] = fps;
    state.counters["frames"] = double(frames);
    window.destroyWindow();
    device->destroyContext(0);
    oxCRenderDevice::destroyDevice(device);
}

BENCHMARK(BM_ProfileRun)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
