// A cut-scene movie of 500 frames (a keyframe every 50, spline flight, look-at target on every
// other keyframe, a fade in and out, a soundtrack entry) played by updateManual over its whole
// length, frame by frame, onto its child camera and the scene's overlay: one iteration is the
// whole movie. A second benchmark recomputes its in-between frames (updateTweening).
#include "oxcamera.h"
#include "oxmovie.h"
#include "oxpath.h"
#include "oxscene.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kFrames = 500;
constexpr int kKeyEvery = 50;

struct Flight {
    Flight() {
        movie = new oxCMovie;
        scene.addChild(movie);
        camera = new oxCCamera;
        movie->addChild(camera);
        auto* tower = new oxCPath; // any node: the look-at target
        tower->rename(oxCName("tower"));
        tower->setTranslation(oxCVector3d(50, 0, 50), OX_TRANSFORM_SET);
        scene.addChild(tower);
        while (movie->getNumFrames() < kFrames)
            movie->insertFrame(movie->getNumFrames(), nullptr);
        for (int k = 0; k < kFrames; k += kKeyEvery) {
            oxCMovieFrame* f = movie->getFrame(k);
            const float a = float(k) / float(kFrames) * 6.2831853f;
            f->setKeyframe(true);
            f->setTranslation(oxCVector3d(50 + 40 * std::sin(a), 20, 50 + 40 * std::cos(a)));
            f->setRotation(oxCVector3d(30, a * 57.29578f, 0));
            if ((k / kKeyEvery) % 2 == 1) {
                f->setCameraMode(OX_MOVIE_CAMERA_TARGET);
                f->setTargetName(oxCName("tower"));
            }
        }
        movie->getFrame(0)->setFadeMode(OX_MOVIE_FADE_IN);
        movie->getFrame(kFrames - kKeyEvery)->setFadeMode(OX_MOVIE_FADE_OUT);
        movie->getFrame(kFrames - 1)->setShake(0.5f);
        movie->addSound("flight.wav");
        movie->getSound(0)->start = 1.0f;
        movie->getSound(0)->length = 10.0f;
        movie->setStepRate(25.0f);
        movie->updateTweening();
    }
    oxCScene scene;
    oxCMovie* movie = nullptr;
    oxCCamera* camera = nullptr;
};

void BM_MovieUpdateManualWholeLength(benchmark::State& state) {
    Flight f;
    for (auto _ : state) {
        f.movie->play();
        for (int i = 0; i < kFrames; ++i)
            f.movie->updateManual(float(i) / float(kFrames - 1));
        benchmark::DoNotOptimize(f.camera->getTranslation());
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MovieUpdateManualWholeLength)->Unit(benchmark::kMillisecond);

void BM_MovieUpdateTweening(benchmark::State& state) {
    Flight f;
    for (auto _ : state)
        f.movie->updateTweening();
}
BENCHMARK(BM_MovieUpdateTweening)->Unit(benchmark::kMillisecond);

} // namespace
