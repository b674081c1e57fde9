// Benchmark of debris: a model of 5,000 faces cut into 500 pieces by its exploder, and then five
// seconds of the pieces' flight under gravity over a ground plane that they bounce off, in the
// physics system's fixed steps.
#include "activecontext.h"
#include "oxanimator.h"
#include "oxdeflector.h"
#include "oxdevicemesh.h"
#include "oxexploder.h"
#include "oxforce.h"
#include "oxfragmentcloud.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxscene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Two benchmarks time the two halves of one explosion, each on a scene it builds afresh inside an
// open driver context. The first cuts the model again and again into a cloud of its own, with no
// flight. The second detonates the scene's exploder and times only the frames after the blast.
// Time comes from one animator clock shared by the whole process, so the scene's constructor and
// the end of each flight set it back to 0.
constexpr int kFaces = 5000;

struct Wreck {
    oxCScene scene;
    oxCExploder* exploder = nullptr;

    Wreck() {
        auto* gravity = new oxCForce;
        gravity->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET);
        gravity->setStrength(9.8f);
        scene.addChild(gravity);
        auto* ground = new oxCDeflector;
        ground->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
        ground->setBounce(0.5f);
        scene.addChild(ground);
        oxCMaterial* material = scene.createMaterial();
        scene.addMaterial(material);
        oxCMesh* mesh = scene.createMesh();
        oxCDeviceMesh* d = mesh->getDeviceMesh();
        // A 50 x 50 grid of quads, two faces each, a little above the ground.
        for (int z = 0; z < 50; ++z)
            for (int x = 0; x < 50; ++x) {
                // The quad at x = 0, z = 0 has corners at 0 and 0.1 on both axes. Its two faces
                // share the edge b-c and wind the same way round; 50 x 50 x 2 makes the 5,000
                // faces.
                oxCVertex a, b, c, e;
                a.setCoords(oxCVector3d(float(x) * 0.1f, 1.0f, float(z) * 0.1f));
                b.setCoords(oxCVector3d(float(x + 1) * 0.1f, 1.0f, float(z) * 0.1f));
                c.setCoords(oxCVector3d(float(x) * 0.1f, 1.0f, float(z + 1) * 0.1f));
                e.setCoords(oxCVector3d(float(x + 1) * 0.1f, 1.0f, float(z + 1) * 0.1f));
                d->addTriangle(a, b, c);
                d->addTriangle(b, e, c);
            }
        scene.addMesh(mesh);
        exploder = new oxCExploder;
        exploder->setFragmentation(500);
        exploder->setCollisionMode(OX_EXPLODER_BOUNCE);
        exploder->setMaxRebounds(1000);
        // Twice the five seconds that the flight benchmark runs, so its count of remaining pieces
        // is taken well before this limit.
        exploder->setLifetime(10.0f);
        exploder->setDensity(2.0f);
        scene.addChild(exploder);
        auto* object = new oxCObject;
        object->addPart(mesh, material);
        exploder->addChild(object);
        oxCAnimator::setTime(0.0f, true);
        scene.update();
    }
};

void BM_FragmentAModelOf5000Faces(benchmark::State& state) {
    oxtest::ActiveContext active;
    if (!active.get()) {
        state.SkipWithError("the test driver module did not load");
        return;
    }
    auto wreck = std::make_unique<Wreck>();
    int pieces = 0;
    for (auto _ : state) {
        oxCPhysicsFragmentCloud cloud;
        cloud.setExploder(wreck->exploder);
        cloud.generate();
        pieces = cloud.getSize();
        // The exploder outlives this local cloud, so the link between them is cut before the
        // cloud's destructor runs at the end of the iteration.
        cloud.setExploder(nullptr);
    }
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_FragmentAModelOf5000Faces)->Unit(benchmark::kMillisecond);

void BM_FiveSecondsOfDebris(benchmark::State& state) {
    oxtest::ActiveContext active;
    if (!active.get()) {
        state.SkipWithError("the test driver module did not load");
        return;
    }
    auto wreck = std::make_unique<Wreck>();
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        wreck->exploder->detonate();
        wreck->scene.update(); // the blast: the pieces are made
        state.ResumeTiming();
        // Frame 0 was the untimed blast at clock 0, so the flight starts at 1/30 s and its last
        // frame, 150 / 30, lands on 5 s.
        for (int frame = 1; frame <= 150; ++frame) {
            oxCAnimator::setTime(float(frame) / 30.0f, false);
            wreck->scene.update();
        }
        left = wreck->exploder->getActiveFragments();
        state.PauseTiming();
        oxCAnimator::setTime(0.0f, true);
        state.ResumeTiming();
    }
    state.counters["pieces after 5 s"] = left;
}
BENCHMARK(BM_FiveSecondsOfDebris)->Unit(benchmark::kMillisecond);

} // namespace
