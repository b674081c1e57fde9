// A fan batch the size of the terrain's: a vertex buffer of 30,000 vertices (a grid of
// 173 x 173 points filling the screen) drawn as 7,396 fans of 10 indices (8 triangles each:
// 59,168 triangles, 73,960 indices, so the fan queue fills four times). Each iteration is one
// batch (beginFans, the fans, endFans) and waits for the device to finish it (one pixel read
// back). Argument 0: the vertices are unchanged between batches; 1: all of them are written
// again before each batch, as the terrain does when its level of detail changes; 2: the buffer
// is only locked again, so that the unchanged vertices are copied to the device once more.
// BM_FanBatch30000Vertices is the driver's batch (triangle lists, a draw per fill of the index
// buffer); BM_FanBatchOneDrawAFan sends the same fans from the same buffers as one device draw
// a fan, for comparison in the same run. Runs headless (SDL's offscreen driver, software
// OpenGL).
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxdevicevertexbuffer.h"
#include "oxdx8context.h"
#include "oxdx8vertexbuffer.h"
#include "oxdx8viewport.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 173; // 29,929 grid points
constexpr int kCapacity = 30000;

struct FanScene {
    FanScene() {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        oxCAnimator::setTime(0.0f, true); // no present at the frame end
        window = winCreate("oxdx8 fan bench", 640, 480);
        ctx = new oxCDX8RenderContext;
        if (!window || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no device: %s\n", winLastError());
            std::exit(1);
        }
        buffer = ctx->createVertexBuffer("terrain");
        buffer->create(kCapacity);
        writeVertices(0.0f);
        // Fans around every odd grid point: the centre, then the eight neighbours round and
        // back to the first.
        const int ring[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},  {1, 1},
                                {0, 1},   {-1, 1}, {-1, 0}, {-1, -1}};
        for (int y = 1; y < kSide - 1; y += 2) {
            for (int x = 1; x < kSide - 1; x += 2) {
                std::vector<uint16_t> fan{uint16_t(y * kSide + x)};
                for (const auto& r : ring)
                    fan.push_back(uint16_t((y + r[1]) * kSide + x + r[0]));
                fans.push_back(fan);
            }
        }
        viewport = static_cast<oxCDX8Viewport*>(ctx->createViewport("camera"));
    }
    ~FanScene() {
        delete ctx;
        winDestroy(window);
    }
    void writeVertices(float phase) {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const float u = float(x) / float(kSide - 1), v = float(y) / float(kSide - 1);
                buffer->setVertex(y * kSide + x, -20.0f + 40.0f * u, -15.0f + 30.0f * v, 20.0f,
                                  255.0f * u, 255.0f * v, 128.0f + 100.0f * phase, 255.0f, u, v);
            }
        }
    }
    void beginFrame() {
        ctx->beginFrame();
        ctx->selectViewport(viewport);
        viewport->setFieldOfView(90.0f);
        ctx->setDepthMode(0);
    }
    void drawBatch() {
        ctx->beginFans(buffer);
        for (const auto& fan : fans)
            ctx->addFan(int(fan.size()), fan.data(), 0);
        ctx->endFans();
    }
    // The same fans through the context's fan index buffer, one indexed fan draw each.
    void drawBatchOneDrawAFan() {
        ctx->beginFans(buffer); // the batch's set-up, as the driver makes it
        gfxDevice* d = ctx->device();
        gfxIndexBuffer* indices = ctx->deviceBuffers().fanIndices;
        const uint32_t vertexCount = uint32_t(ctx->draw3dState().fanVertices);
        std::vector<uint16_t> queued;
        std::vector<uint32_t> lengths;
        auto flush = [&] {
            uint8_t* bytes = nullptr;
            if (queued.empty() || gfxFailed(indices->lock(0, uint32_t(queued.size() * 2), &bytes,
                                                          gfxLockDiscard | gfxLockNoSysLock)))
                return;
            std::memcpy(bytes, queued.data(), queued.size() * 2);
            indices->unlock();
            d->setStreamSource(0, static_cast<oxCDX8VertexBuffer*>(buffer)->deviceBuffer(),
                               oxVERTEX_BUFFER_STRIDE);
            d->setVertexShader(ctx->deviceState().fvf3dUnlit);
            d->setIndices(indices, 0);
            uint32_t start = 0;
            for (uint32_t length : lengths) {
                d->drawIndexedPrimitive(gfxPrimTriangleFan, 0, vertexCount, start, length - 2);
                start += length;
            }
            queued.clear();
            lengths.clear();
        };
        for (const auto& fan : fans) {
            if (queued.size() + fan.size() > size_t(oxDX8Draw3dState::kFanIndices))
                flush();
            queued.insert(queued.end(), fan.begin(), fan.end());
            lengths.push_back(uint32_t(fan.size()));
        }
        flush();
        ctx->endFans();
    }
    // Waits for the device to finish what it was given.
    void sync() {
        gfxSurface* back = nullptr;
        if (gfxFailed(ctx->device()->getBackBuffer(0, &back)))
            return;
        gfxLockedRect locked;
        const gfxRect pixel{0, 0, 1, 1};
        if (gfxSucceeded(back->lockRect(&locked, &pixel, gfxLockReadOnly)))
            back->unlockRect();
        back->release();
    }

    winWindow* window = nullptr;
    oxCDX8RenderContext* ctx = nullptr;
    oxCDeviceVertexBuffer* buffer = nullptr;
    oxCDX8Viewport* viewport = nullptr;
    std::vector<std::vector<uint16_t>> fans;
};

FanScene& scene() {
    static FanScene s;
    return s;
}

void runBatches(benchmark::State& state, bool oneDrawAFan) {
    FanScene& s = scene();
    const bool rewrite = state.range(0) == 1;
    s.beginFrame();
    gfxTestResetStats(s.ctx->device());
    float phase = 0.0f;
    for (auto _ : state) {
        if (rewrite) {
            phase = phase > 0.5f ? 0.0f : 1.0f;
            s.writeVertices(phase);
        }
        if (state.range(0) == 2)
            s.buffer->lock();
        if (oneDrawAFan)
            s.drawBatchOneDrawAFan();
        else
            s.drawBatch();
        s.sync();
    }
    const gfxDeviceStats stats = gfxTestGetStats(s.ctx->device());
    s.ctx->endFrame();
    state.counters["fans"] = double(s.fans.size());
    state.counters["triangles"] = double(stats.primitives) / double(state.iterations());
    state.counters["triangles/s"] =
        benchmark::Counter(double(stats.primitives), benchmark::Counter::kIsRate);
    state.counters["draws"] = double(stats.drawCalls) / double(state.iterations());
}

void BM_FanBatch30000Vertices(benchmark::State& state) {
    runBatches(state, false);
}
BENCHMARK(BM_FanBatch30000Vertices)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FanBatchOneDrawAFan(benchmark::State& state) {
    runBatches(state, true);
}
BENCHMARK(BM_FanBatchOneDrawAFan)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
