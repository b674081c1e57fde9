// The cost of a 1024 x 1024 picture on its way to the device: its conversion through the
// staging buffer (32-bit to 4-4-4-4 and to 5-6-5), its upload into a new device texture (made
// at the select), a refill of an existing texture in place, and the whole way from 32 bits to a
// bound 4-4-4-4 texture. Runs headless by default (SDL's offscreen driver, software OpenGL).
#include "gfxtesthooks.h"
#include "oxdx8context.h"
#include "oxdx8image.h"
#include "oxdx8texture.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 1024;

struct ImageSetup {
    ImageSetup() {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        window = winCreate("oxdx8 image bench", 640, 480);
        ctx = new oxCDX8RenderContext;
        if (!window || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no device: %s\n", winLastError());
            std::exit(1);
        }
        // A picture with every kind of pixel: gradients, some transparency, some magenta.
        pattern.resize(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool key = ((x / 64) + (y / 64)) % 7 == 0;
                pattern[size_t(y) * kSide + size_t(x)] =
                    key ? 0xFFFF00FFu
                        : uint32_t((x + y) & 0xFF) << 24 | uint32_t(x & 0xFF) << 16 |
                              uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
            }
    }
    ~ImageSetup() {
        delete ctx;
        winDestroy(window);
    }
    // A new image holding the pattern in A8R8G8B8.
    oxCDX8Image* picture() {
        auto* image = static_cast<oxCDX8Image*>(ctx->createImage(oxCName("bench")));
        image->convert(OX_PIXEL_A8R8G8B8, nullptr);
        image->setSize(kSide, kSide);
        refill(image);
        return image;
    }
    void refill(oxCDX8Image* image) {
        image->convert(OX_PIXEL_A8R8G8B8, nullptr);
        std::memcpy(image->lock(), pattern.data(), pattern.size() * 4);
    }
    winWindow* window = nullptr;
    oxCDX8RenderContext* ctx = nullptr;
    std::vector<uint32_t> pattern;
};

ImageSetup& setup() {
    static ImageSetup s;
    return s;
}

void convertTo(benchmark::State& state, oxImagePixelFormat target) {
    ImageSetup& s = setup();
    oxCDX8Image* image = s.picture();
    for (auto _ : state) {
        state.PauseTiming();
        s.refill(image);
        state.ResumeTiming();
        image->convert(target, nullptr);
        benchmark::DoNotOptimize(image->pixels().data());
    }
    s.ctx->destroyImage(image);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_Convert1024_A8R8G8B8_to_A4R4G4B4(benchmark::State& state) {
    convertTo(state, OX_PIXEL_A4R4G4B4);
}
BENCHMARK(BM_Convert1024_A8R8G8B8_to_A4R4G4B4)->Unit(benchmark::kMillisecond);

void BM_Convert1024_A8R8G8B8_to_R5G6B5(benchmark::State& state) {
    convertTo(state, OX_PIXEL_R5G6B5);
}
BENCHMARK(BM_Convert1024_A8R8G8B8_to_R5G6B5)->Unit(benchmark::kMillisecond);

// A new device texture each time: load, then the select makes and fills it.
void BM_Upload1024_NewTexture_A4R4G4B4(benchmark::State& state) {
    ImageSetup& s = setup();
    oxCDX8Image* image = s.picture();
    image->convert(OX_PIXEL_A4R4G4B4, nullptr);
    for (auto _ : state) {
        oxCDeviceTexture* texture = s.ctx->createTexture(oxCName("bench"));
        texture->loadImage(image, 0);
        s.ctx->selectTexture(texture);
        state.PauseTiming();
        s.ctx->destroyTexture(texture);
        state.ResumeTiming();
    }
    s.ctx->destroyImage(image);
}
BENCHMARK(BM_Upload1024_NewTexture_A4R4G4B4)->Unit(benchmark::kMillisecond);

// The same size and format again: the device texture is refilled in place.
void BM_Upload1024_InPlace_A4R4G4B4(benchmark::State& state) {
    ImageSetup& s = setup();
    oxCDX8Image* image = s.picture();
    image->convert(OX_PIXEL_A4R4G4B4, nullptr);
    oxCDeviceTexture* texture = s.ctx->createTexture(oxCName("bench"));
    texture->loadImage(image, 0);
    s.ctx->selectTexture(texture);
    for (auto _ : state)
        texture->loadImage(image, 0);
    s.ctx->destroyTexture(texture);
    s.ctx->destroyImage(image);
}
BENCHMARK(BM_Upload1024_InPlace_A4R4G4B4)->Unit(benchmark::kMillisecond);

// The whole way: a 32-bit picture converted to 4-4-4-4, loaded into a new texture, made and
// bound.
void BM_ConvertAndUpload1024(benchmark::State& state) {
    ImageSetup& s = setup();
    oxCDX8Image* image = s.picture();
    for (auto _ : state) {
        state.PauseTiming();
        s.refill(image);
        state.ResumeTiming();
        image->convert(OX_PIXEL_A4R4G4B4, nullptr);
        oxCDeviceTexture* texture = s.ctx->createTexture(oxCName("bench"));
        texture->loadImage(image, 0);
        s.ctx->selectTexture(texture);
        state.PauseTiming();
        s.ctx->destroyTexture(texture);
        state.ResumeTiming();
    }
    s.ctx->destroyImage(image);
}
BENCHMARK(BM_ConvertAndUpload1024)->Unit(benchmark::kMillisecond);

} // namespace
