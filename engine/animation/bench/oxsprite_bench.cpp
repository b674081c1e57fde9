// Benchmarks of the animated effects' update per frame: 1,000 billboard sprites choosing their
// cell and turning toward a moving camera. Their drawing is measured through the render driver
// (renderdriver/bench/oxdx8_effects_bench.cpp).
#include "oxcamera.h"
#include "oxscene.h"
#include "oxsprite.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 1,000 animated billboard sprites on a 40 x 25 grid in front of a selected camera.
struct SpriteField {
    oxCScene scene;
    oxCCamera* camera = nullptr;
    std::vector<oxCSprite*> sprites;

    SpriteField() {
        camera = new oxCCamera;
        scene.addChild(camera);
        scene.selectCamera(camera);
        camera->setTranslation(oxCVector3d(0.0f, 20.0f, -60.0f), OX_TRANSFORM_SET);
        for (int i = 0; i < 1000; ++i) {
            auto* s = new oxCSprite;
            scene.addChild(s);
            s->setTranslation(oxCVector3d(float(i % 40) - 20.0f, 0.0f, float(i / 40)),
                              OX_TRANSFORM_SET);
            s->setBillboardMode(i % 2 ? OX_SPRITE_BILLBOARD_UPRIGHT : OX_SPRITE_BILLBOARD_TILTED);
            s->setUV2(oxCVector2d(0.25f, 0.5f));
            s->setNumFrames(8);
            s->setDuration(0.5f);
            s->setMode(oxANIMATOR_LOOPFORWARD);
            sprites.push_back(s);
        }
    }
};

void BM_SpritesUpdate(benchmark::State& state) {
    oxCAnimator::setTime(0.0f, true);
    SpriteField field;
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        oxCAnimator::setTime(t, false);
        field.camera->setTranslation(oxCVector3d(t, 20.0f, -60.0f), OX_TRANSFORM_SET);
        for (oxCSprite* s : field.sprites)
            s->update();
    }
    state.counters["sprites"] = 1000;
}
BENCHMARK(BM_SpritesUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
