// Benchmark of keyframe animation: updateMesh for 200 morphs of 2,000 vertices each, every mesh
// mapped vertex by vertex onto one shared keyframe list of 8 keyframes, in the plain and the
// packed form. The meshes are the recording context's device meshes with their call log held
// quiet, so the figure is the engine's blending plus one virtual setPosition per vertex.
#include "activecontext.h"
#include "oxkeyframelist.h"
#include "oxmesh.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kMorphs = 200;
constexpr int kVertices = 2000;
constexpr int kFrames = 8;

struct Morphs {
    std::unique_ptr<oxtest::ActiveContext> active = std::make_unique<oxtest::ActiveContext>();
    oxCKeyframeList list;
    std::vector<std::unique_ptr<oxCMesh>> meshes;

    explicit Morphs(bool packed) {
        list.setSize(kFrames, kVertices);
        if (packed)
            list.setRange(oxCVector3d(-10.0f, 0.0f, -10.0f), oxCVector3d(20.0f, 5.0f, 20.0f));
        for (int f = 0; f < kFrames; ++f)
            for (int v = 0; v < kVertices; ++v) {
                if (packed)
                    list.setPackedWord(f, v,
                                       oxCKeyframeList::pack((v * 7 + f) & 1023, (f * 97) & 1023,
                                                             (v * 13) & 1023));
                else
                    list.setPosition(f, v, oxCVector3d(float(v % 50), float(f), float(v / 50)));
            }
        auto* walk = new oxCKeyframeSequence;
        walk->setFrameCount(kFrames);
        for (int i = 0; i < kFrames; ++i)
            walk->setFrame(i, i);
        walk->setLooping(true);
        list.addSequence(walk);
        for (int m = 0; m < kMorphs; ++m) {
            auto mesh = std::make_unique<oxCMesh>();
            if (oxCDeviceMesh* dm = mesh->getDeviceMesh())
                dm->create(kVertices, 0, 0);
            mesh->setVertexMapSize(kVertices);
            for (int v = 0; v < kVertices; ++v)
                mesh->setVertexMapEntry(v, uint16_t(v));
            meshes.push_back(std::move(mesh));
        }
    }
    ~Morphs() {
        meshes.clear(); // before the driver closes
    }
};

void updateMorphs(benchmark::State& state, bool packed) {
    Morphs morphs(packed);
    if (!morphs.active->get()) {
        state.SkipWithError("the test driver module did not load");
        return;
    }
    oxtest::CallLog& log = morphs.active->get()->log();
    log.clear();
    oxtest::CallLog::Scope quiet(log); // every call below is nested: nothing is logged
    float t = 0.0f;
    for (auto _ : state) {
        for (int m = 0; m < kMorphs; ++m)
            morphs.list.updateMesh(morphs.meshes[size_t(m)].get(), 0, t);
        t += 0.013f;
        if (t >= 1.0f)
            t -= 1.0f;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMorphs) * kVertices);
}

void BM_UpdateMesh200x2000(benchmark::State& state) {
    updateMorphs(state, false);
}
void BM_UpdateMesh200x2000Packed(benchmark::State& state) {
    updateMorphs(state, true);
}

BENCHMARK(BM_UpdateMesh200x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateMesh200x2000Packed)->Unit(benchmark::kMillisecond);

} // namespace
