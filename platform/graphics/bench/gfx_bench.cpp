// Draw calls per second through the graphics stand-in: many small batches (a quad each, as the
// driver's 2-D and particle drawing does, with a state change between them) and one large
// batch (a mesh of many triangles in one indexed draw). Each iteration is one presented frame.
// Run by hand from build/; headless it uses SDL's offscreen driver.
#include "gfxsystem.h"
#include "gfxtesthooks.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Measures how fast the device takes draw calls by timing three loads on one window: small
// pre-transformed quads, small lit meshes and one large indexed grid. Each benchmark builds its
// buffers and sets its states before the timed loop; an iteration is then beginScene, clear, the
// draws, endScene and present. The window, device and two textures are shared through stage(),
// which makes them when the first benchmark asks and keeps them until the program exits. Because
// the device is shared, state set by one benchmark is still there when the next begins.
struct TVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
// 36 bytes: position at 0, normal at 12, colour at 24, texture coordinates at 28. The order must
// follow kL, because the device works out each offset from the layout code alone.
struct LVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
// Draws with kT have each vertex converted to clip space on the CPU first, while draws with kL
// read the buffer object directly, so the two layouts time different paths.
constexpr uint32_t kT = gfxFvfXyzRhw | gfxFvfDiffuse | gfxFvfTex1;
constexpr uint32_t kL = gfxFvfXyz | gfxFvfNormal | gfxFvfDiffuse | gfxFvfTex1;

// One window and device for the whole run.
struct Stage {
    winHandle window = nullptr;
    gfxSystem* system = nullptr;
    gfxDevice* device = nullptr;
    gfxTexture* textures[2] = {};

    Stage() {
        window = winCreate("graphics benchmark", 640, 480);
        system = gfxCreateSystem(gfxSdkVersion);
        gfxPresentParams p;
        p.backBufferWidth = 640;
        p.backBufferHeight = 480;
        p.backBufferFormat = gfxFmtR5G6B5;
        p.swapEffect = gfxSwapFlip;
        p.enableAutoDepthStencil = 1;
        p.autoDepthStencilFormat = gfxFmtD16;
        p.flags = gfxPresentLockableBackBuffer;
        // Presents without waiting for the display; otherwise a 60 Hz screen would hold the
        // results at 60 frames a second.
        p.presentationInterval = gfxIntervalImmediate;
        // std::exit runs while the static in stage() is still being constructed, so ~Stage is not
        // called on the null pointers left here.
        if (!window || !system ||
            system->createDevice(0, gfxDeviceHardware, window, gfxCreateHardwareVertexProcessing,
                                 &p, &device) != gfxOk) {
            std::fprintf(stderr, "no device: %s\n", gfxTestLastMessage().c_str());
            std::exit(1);
        }
        for (int i = 0; i < 2; ++i) {
            device->createTexture(64, 64, 1, 0, gfxFmtA4R4G4B4, gfxPoolManaged, &textures[i]);
            gfxLockedRect l;
            textures[i]->lockRect(0, &l, nullptr, 0);
            // An opaque XOR pattern, with the alpha nibble kept at F. For texel (5, 3) the first
            // texture gets 0xF006 and the second, XORed with 7, gets 0xF001, so the two differ in
            // content. Rows are stepped by the pitch in bytes, before the cast to 16-bit texels.
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(l.bits) + y * l.pitch)[x] =
                        uint16_t(0xF000 | ((x ^ y ^ (i * 7)) & 0xFFF));
            textures[i]->unlockRect(0);
        }
    }
    // Runs at program exit. The texture is unbound first so that the device's own reference goes,
    // and the device must be released before the window it draws into is destroyed.
    ~Stage() {
        device->setTexture(0, nullptr);
        for (gfxTexture* t : textures)
            t->release();
        device->release();
        system->release();
        winDestroy(window);
    }
};

// Made on first use, not at program start, so that main has chosen the SDL video driver before the
// window is created.
Stage& stage() {
    static Stage s;
    return s;
}

// Stage 0 multiplies texture by vertex colour, for colour and alpha alike, and blends the result
// over the frame by its alpha. Depth testing is off, so quads cover each other in draw order.
void textured2d(gfxDevice* d) {
    d->setRenderState(gfxRsLighting, 0);
    d->setRenderState(gfxRsZEnable, 0);
    d->setRenderState(gfxRsAlphaBlendEnable, 1);
    d->setRenderState(gfxRsSrcBlend, gfxBlendSrcAlpha);
    d->setRenderState(gfxRsDestBlend, gfxBlendInvSrcAlpha);
    d->setTextureStageState(0, gfxTssColourOp, gfxTopModulate);
    d->setTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
    d->setTextureStageState(0, gfxTssColourArg2, gfxTaDiffuse);
    d->setTextureStageState(0, gfxTssAlphaOp, gfxTopModulate);
    d->setTextureStageState(0, gfxTssAlphaArg1, gfxTaTexture);
    d->setTextureStageState(0, gfxTssAlphaArg2, gfxTaDiffuse);
}

// Many quads of 2 triangles from a dynamic buffer filled with no-overwrite locks: what the
// driver's 2-D drawing and fonts send. With the third argument set the texture changes every
// quad (on llvmpipe each change of texture makes the rasteriser finish the frame so far).
void BM_SmallBatches(benchmark::State& state) {
    gfxDevice* d = stage().device;
    const int quads = int(state.range(0));
    const int size = int(state.range(1)); // quad edge in pixels
    const bool switchTextures = state.range(2) != 0;
    gfxVertexBuffer* vb = nullptr;
    // Room for 1024 vertices, which is 256 quads between two discards.
    d->createVertexBuffer(1024 * sizeof(TVertex), gfxUsageDynamic | gfxUsageWriteOnly, kT,
                          gfxPoolDefault, &vb);
    textured2d(d);
    d->setVertexShader(kT);
    // Lives outside the timed loop, so the ring goes on from one frame to the next: with 100 quads
    // a frame the first discard comes in the third frame.
    uint32_t cursor = 0;
    for (auto _ : state) {
        d->beginScene();
        d->clear(0, nullptr, gfxClearTarget, 0xFF000000u, 1, 0);
        for (int q = 0; q < quads; ++q) {
            // Scatters the quads in a repeatable way and keeps them wholly on the screen. For q =
            // 20 and size 16, x is 740 % 624 = 116 and y is 1060 % 464 = 132.
            const float x = float((q * 37) % (640 - size)), y = float((q * 53) % (480 - size));
            const TVertex v[4] = {{x, y, 0, 1, 0xFFFFFFFFu, 0, 0},
                                  {x + size, y, 0, 1, 0xFFFFFFFFu, 1, 0},
                                  {x + size, y + size, 0, 1, 0xFFFFFFFFu, 1, 1},
                                  {x, y + size, 0, 1, 0xFFFFFFFFu, 0, 1}};
            uint32_t flags = gfxLockNoOverwrite;
            // At cursor 1024 no quad fits any more. Starting again at 0 would overwrite vertices
            // that pending draws may still read, so this one lock discards the old contents
            // instead of promising not to touch them.
            if (cursor + 4 > 1024) {
                cursor = 0;
                flags = gfxLockDiscard;
            }
            uint8_t* p = nullptr;
            vb->lock(cursor * sizeof(TVertex), sizeof v, &p, flags);
            std::memcpy(p, v, sizeof v);
            vb->unlock();
            d->setTexture(0, stage().textures[switchTextures ? q & 1 : 0]);
            d->setStreamSource(0, vb, sizeof(TVertex));
            d->drawPrimitive(gfxPrimTriangleFan, cursor, 2);
            cursor += 4;
        }
        d->endScene();
        d->present();
    }
    // The device holds a reference to the stream buffer. Without this unbinding the release below
    // would leave a default-pool buffer alive, and such a buffer makes a reset fail.
    d->setStreamSource(0, nullptr, 0);
    vb->release();
    state.SetItemsProcessed(state.iterations() * quads);
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * quads, benchmark::Counter::kIsRate);
}
// The arguments are quads per frame, quad edge in pixels and texture switching. Comparing 2 with
// 16 pixels separates the cost per call from the cost of filling. Real time is used because
// drawing can go on in threads other than the caller's.
BENCHMARK(BM_SmallBatches)
    ->Args({1000, 2, 0})
    ->Args({1000, 16, 0})
    ->Args({100, 16, 1})
    ->Args({1000, 16, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Small 3-D batches: a lit, textured quad per draw from a managed buffer, the world matrix
// changing each draw (the engine's meshes).
void BM_Small3dBatches(benchmark::State& state) {
    gfxDevice* d = stage().device;
    const int draws = int(state.range(0));
    gfxVertexBuffer* vb = nullptr;
    d->createVertexBuffer(4 * sizeof(LVertex), 0, kL, gfxPoolManaged, &vb);
    // The corners run clockwise as seen by a camera looking down +z, and the normals point back at
    // it, so the light, which shines mostly along +z, falls on the visible side.
    const LVertex quad[4] = {{-0.1f, -0.1f, 0, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                             {-0.1f, 0.1f, 0, 0, 0, -1, 0xFFFFFFFFu, 0, 1},
                             {0.1f, 0.1f, 0, 0, 0, -1, 0xFFFFFFFFu, 1, 1},
                             {0.1f, -0.1f, 0, 0, 0, -1, 0xFFFFFFFFu, 1, 0}};
    uint8_t* p = nullptr;
    vb->lock(0, 0, &p, 0);
    std::memcpy(p, quad, sizeof quad);
    vb->unlock();
    d->setRenderState(gfxRsLighting, 1);
    d->setRenderState(gfxRsZEnable, 1);
    d->setRenderState(gfxRsAlphaBlendEnable, 0);
    gfxLight light;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0.3f, -0.3f, 1};
    d->setLight(0, light);
    d->lightEnable(0, true);
    gfxMaterial m;
    m.diffuse = m.ambient = {1, 1, 1, 1};
    d->setMaterial(m);
    gfxMatrix proj;
    // A perspective for a 4:3 frame, hence 0.75, with the near plane at 1 and the far plane at
    // 100. Depth z = 1 gives 0, and z = 100 gives (10000 - 100) / 99 = 100, which divided by w =
    // 100 is 1.
    const float ys = 1.0f / std::tan(0.5f), xs = ys * 0.75f;
    proj.m[0][0] = xs;
    proj.m[1][1] = ys;
    proj.m[2][2] = 100.0f / 99.0f;
    proj.m[2][3] = 1;
    proj.m[3][2] = -100.0f / 99.0f;
    proj.m[3][3] = 0;
    d->setTransform(gfxTransformProjection, proj);
    d->setTransform(gfxTransformView, gfxMatrix{});
    d->setVertexShader(kL);
    d->setStreamSource(0, vb, sizeof(LVertex));
    d->setTexture(0, stage().textures[0]);
    for (auto _ : state) {
        d->beginScene();
        d->clear(0, nullptr, gfxClearTarget | gfxClearZBuffer, 0xFF000000u, 1, 0);
        for (int i = 0; i < draws; ++i) {
            // Lays the quads on a grid of 20 columns and 15 rows at seven depths. Draw 47 lands in
            // column 7, row 2: x = -0.6, y = -1.1, z = 4 + 5 = 9.
            gfxMatrix w;
            w.m[3][0] = float(i % 20) * 0.2f - 2.0f;
            w.m[3][1] = float((i / 20) % 15) * 0.2f - 1.5f;
            w.m[3][2] = 4.0f + float(i % 7);
            d->setTransform(gfxTransformWorld, w);
            d->drawPrimitive(gfxPrimTriangleFan, 0, 2);
        }
        d->endScene();
        d->present();
    }
    d->setStreamSource(0, nullptr, 0);
    d->lightEnable(0, false);
    vb->release();
    state.SetItemsProcessed(state.iterations() * draws);
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * draws, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Small3dBatches)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One large batch: a grid mesh of many small lit triangles in one indexed draw (the terrain).
void BM_LargeBatch(benchmark::State& state) {
    gfxDevice* d = stage().device;
    const int n = int(state.range(0)); // grid cells per side
    // For n = 100 this is 10201 vertices and 20000 triangles; for n = 300 it is 90601 vertices,
    // more than 16-bit indices can reach, hence the 32-bit index buffer.
    const int verts = (n + 1) * (n + 1), tris = n * n * 2;
    gfxVertexBuffer* vb = nullptr;
    gfxIndexBuffer* ib = nullptr;
    d->createVertexBuffer(uint32_t(verts * sizeof(LVertex)), 0, kL, gfxPoolManaged, &vb);
    d->createIndexBuffer(uint32_t(tris * 3 * 4), 0, gfxFmtIndex32, gfxPoolManaged, &ib);
    uint8_t* p = nullptr;
    vb->lock(0, 0, &p, 0);
    auto* v = reinterpret_cast<LVertex*>(p);
    // Spreads the grid over x -2..2 and y -1.5..1.5 at z = 5. The texture repeats every 8 cells.
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            v[y * (n + 1) + x] = {float(x) / n * 4 - 2,
                                  float(y) / n * 3 - 1.5f,
                                  5,
                                  0,
                                  0,
                                  -1,
                                  0xFFFFFFFFu,
                                  float(x) / 8,
                                  float(y) / 8};
    vb->unlock();
    ib->lock(0, 0, &p, 0);
    auto* idx = reinterpret_cast<uint32_t*>(p);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The cell's corners: a and b on its lower row, c and e above them. With n = 100, cell
            // (2, 1) has a = 103, b = 104, c = 204, e = 205. Both triangles share the edge b-c and
            // wind the same way; swapping two indices would turn one of them over.
            const uint32_t a = uint32_t(y * (n + 1) + x), b = a + 1, c = a + uint32_t(n) + 1,
                           e = c + 1;
            *idx++ = a, *idx++ = c, *idx++ = b;
            *idx++ = b, *idx++ = c, *idx++ = e;
        }
    ib->unlock();
    d->setTransform(gfxTransformWorld, gfxMatrix{});
    d->setVertexShader(kL);
    d->setStreamSource(0, vb, sizeof(LVertex));
    d->setIndices(ib, 0);
    d->setTexture(0, stage().textures[0]);
    for (auto _ : state) {
        d->beginScene();
        d->clear(0, nullptr, gfxClearTarget | gfxClearZBuffer, 0xFF000000u, 1, 0);
        d->drawIndexedPrimitive(gfxPrimTriangleList, 0, uint32_t(verts), 0, uint32_t(tris));
        d->endScene();
        d->present();
    }
    d->setStreamSource(0, nullptr, 0);
    d->setIndices(nullptr, 0);
    vb->release();
    ib->release();
    state.SetItemsProcessed(state.iterations() * tris);
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // One draw per iteration makes draws/s equal to frames per second here, so the triangle rate
    // is given as well.
    state.counters["triangles/s"] =
        benchmark::Counter(double(state.iterations()) * tris, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LargeBatch)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Without a display the stand-in draws headless on the software rasteriser.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
