// 300 morph nodes through this driver, loaded as the engine loads it (the staged module):
// a 20 x 15 field of keyframed spheres from 5 to 75 units
// before the camera, each with three levels of detail (289, 81 and 25 vertices) chosen by the
// camera distance (range 25), all playing a looping sequence. One iteration is one frame at
// 60 frames per second: every morph's update (level and animation time), then the frame with
// every morph blended and drawn, the device finishing it. Runs headless (SDL's offscreen driver,
// software OpenGL).
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxdx8context.h"
#include "oxdx8viewport.h"
#include "oxkeyframelist.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxmorph.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxscript.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 15;

// A sphere of the given segments whose keyframe list swells it to 1.3 times its height.
void addLevel(oxCScene& scene, int level, int segments) {
    // A sphere of n segments has (n + 1) x (n + 1) vertices: 16 gives 17 x 17 = 289, 8 gives 81
    // and 4 gives 25.
    oxCMesh* mesh = oxCMeshBuilder::sphere(0.8f, segments, segments, false, false, 1, 1, false);
    if (!mesh) {
        std::fprintf(stderr, "no sphere mesh\n");
        std::exit(1);
    }
    const std::string n = std::to_string(level);
    // The name must match the script block the constructor writes: level 0 becomes "ball0", which
    // the block names in mesh(0, "ball0"). The "swell" names of the lists work the same way.
    mesh->getName().setString(("ball" + n).c_str());
    oxCDeviceMesh* device = mesh->getDeviceMesh();
    const int count = device->getVertexCount();
    mesh->setVertexMapSize(count);
    auto* list = new oxCKeyframeList;
    list->getName().setString(("swell" + n).c_str());
    list->setSize(2, count);
    for (int v = 0; v < count; ++v) {
        // The map is the identity, since the list is built from this very mesh: vertex v takes its
        // position from entry v of each keyframe.
        mesh->setVertexMapEntry(v, uint16_t(v));
        const oxCVector3d p = device->getPosition(v);
        // Keyframe 0 is the sphere as built; keyframe 1 stretches y alone, so a vertex at y = 0.5
        // moves to 0.65 and back while x and z stay.
        list->setPosition(0, v, p);
        list->setPosition(1, v, oxCVector3d(p.x, 1.3f * p.y, p.z));
    }
    auto* walk = new oxCKeyframeSequence;
    walk->getName().setString("walk");
    walk->setFrameCount(2);
    // Only the second entry is set, to keyframe 1; the first keeps the value it starts with.
    walk->setFrame(1, 1);
    walk->setLooping(true);
    walk->setRate(1.0f);
    list->addSequence(walk);
    scene.addMesh(mesh);
    scene.addKeyframeList(list);
}

// The field of morphs with all it is drawn with. A failed step of the constructor ends the
// program, so the methods use the pointers unchecked.
struct MorphField {
    MorphField() {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        oxCAnimator::setTime(0.0f, true);
        window = winCreate("morph bench", 640, 480);
        device = std::make_unique<oxCRenderDevice>();
        ctx = device->createContext(0);
        if (!window || !ctx || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no driver or device: %s\n", winLastError());
            std::exit(1);
        }
        // The cast holds only while the loaded module is this driver; sync() relies on the same
        // for the context.
        viewport = static_cast<oxCDX8Viewport*>(ctx->createViewport("camera"));
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        camera->setFarZ(200.0f);
        camera->setTranslation(oxCVector3d(0, 8, -5), OX_TRANSFORM_SET);
        camera->setRotation(oxCVector3d(10, 0, 0), OX_TRANSFORM_SET);
        scene->addChild(camera);
        scene->selectCamera(camera);
        addLevel(*scene, 0, 16);
        addLevel(*scene, 1, 8);
        addLevel(*scene, 2, 4);
        oxCMaterial* skin = scene->createMaterial();
        skin->getName().setString("skin");
        skin->setColour(oxCColour(180, 120, 90, 255));
        scene->addMaterial(skin);

        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        const std::filesystem::path block =
            std::filesystem::temp_directory_path() / "oxdx8_morph_bench.oxs";
        // The stream is a temporary, closed at the end of this statement, so the block is complete
        // on disk before the loop opens it.
        std::ofstream(block, std::ios::binary)
            << "(\n\tmesh(0, \"ball0\")\n\tmesh(1, \"ball1\")\n\tmesh(2, \"ball2\")\n"
               "\tkflist(0, \"swell0\")\n\tkflist(1, \"swell1\")\n\tkflist(2, \"swell2\")\n"
               "\tmaterial(\"skin\")\n\tlodscale(25.0)\n\tsequence(0)\n\toption(lod)\n)\n";
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (!oxLoadKeywords()) {
                    std::fprintf(stderr, "no symbol table under %s\n", JX_STAGE_DIR);
                    std::exit(1);
                }
                oxCScript s;
                auto* morph = new oxCMorph;
                scene->addChild(morph);
                const bool opened = s.openRead(block.string().c_str(), true);
                // The script carries the scene as its user pointer, so it is set before readScript
                // runs.
                s.setUserPtr(scene.get());
                if (!opened || !morph->readScript(&s)) {
                    std::fprintf(stderr, "the morph block did not read\n");
                    std::exit(1);
                }
                // Columns run from x = (0 - 10) * 3 = -30 to (19 - 10) * 3 = 27.
                morph->setTranslation(
                    oxCVector3d(float(c - kColumns / 2) * 3.0f, 0.0f, 5.0f + float(r) * 5.0f),
                    OX_TRANSFORM_SET);
                // Phases are spread evenly over 0 up to but not including 1: the first morph gets
                // 0, the last 299 / 300, so the morphs do not all blend at the same point of the
                // sequence.
                morph->setPhase(float(r * kColumns + c) / float(kRows * kColumns));
                morphs.push_back(morph);
            }
        }
        std::filesystem::remove(block);
    }
    ~MorphField() {
        // The explicit resets fix the order: left to the members' own destructors, the scene and
        // the device would go only after the window was destroyed.
        scene.reset();
        ctx->close();
        device->destroyContext(0);
        device.reset();
        winDestroy(window);
    }

    void frame() {
        // A fixed step, not real time, so the animation advances alike however long a frame takes.
        clock += 1.0f / 60.0f;
        oxCAnimator::setTime(clock, false);
        for (oxCMorph* m : morphs)
            m->update();
        ctx->beginFrame();
        ctx->selectViewport(viewport);
        camera->copyToViewport(viewport);
        viewport->setViewMatrix(camera->getGlobalInverse());
        viewport->resetWorldMatrix();
        ctx->setClipping(true, 255);
        for (oxCMorph* m : morphs) {
            // Saved and restored around each morph, so that its world matrix and clipping do not
            // carry over to the next.
            ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
            m->render(ctx);
            ctx->popState();
        }
        ctx->endFrame();
        sync();
    }
    // Waits for the device to finish what it was given.
    void sync() {
        gfxSurface* back = nullptr;
        if (gfxFailed(static_cast<oxCDX8RenderContext*>(ctx)->device()->getBackBuffer(0, &back)))
            return;
        gfxLockedRect locked;
        const gfxRect pixel{0, 0, 1, 1};
        // Reading a pixel back makes the device complete its pending drawing first; without it the
        // timing could miss work still queued.
        if (gfxSucceeded(back->lockRect(&locked, &pixel, gfxLockReadOnly)))
            back->unlockRect();
        // Gives back the reference getBackBuffer handed out, also when the lock failed.
        back->release();
    }

    winWindow* window = nullptr;
    std::unique_ptr<oxCRenderDevice> device;
    oxCRenderContext* ctx = nullptr;
    oxCDX8Viewport* viewport = nullptr;
    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
    std::vector<oxCMorph*> morphs;
    float clock = 0.0f;
};

void BM_MorphFieldFrame(benchmark::State& state) {
    // Built anew on each call, outside the timed loop, so every run starts with the clock at 0.
    MorphField f;
    double levels[3] = {0, 0, 0};
    for (auto _ : state) {
        f.frame();
        // The level is used as an index, so it must be 0, 1 or 2. Each frame adds one count per
        // morph, so the three averages below sum to 300.
        for (oxCMorph* m : f.morphs)
            levels[m->getLod()] += 1.0;
    }
    const double n = double(state.iterations());
    state.counters["level0"] = levels[0] / n;
    state.counters["level1"] = levels[1] / n;
    state.counters["level2"] = levels[2] / n;
    // The library multiplies the value by the iterations and divides by the measured time: 100
    // frames in 2 seconds give 300 * 100 / 2 = 15,000.
    state.counters["morphs/s"] =
        benchmark::Counter(double(f.morphs.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MorphFieldFrame)->Unit(benchmark::kMillisecond);

} // namespace
