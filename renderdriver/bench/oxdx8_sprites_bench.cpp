// Sprites and ripples through this driver, loaded as the engine loads it (the render
// device opens the staged module):
// - BM_BillboardSprites: 1,000 billboard sprites of the numbered strip, each turned toward the
//   moving camera, its cell chosen and drawn, per frame (with the device finishing the frame);
// - BM_RippleOverAGrid: a ripple over a grid of 10,000 vertices, moved, its normals recomputed
//   and drawn, per frame.
// Runs headless (SDL's offscreen driver, software OpenGL).
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxdx8context.h"
#include "oxdx8viewport.h"
#include "oxfile.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxobject.h"
#include "oxrenderdevice.h"
#include "oxripple.h"
#include "oxscene.h"
#include "oxsprite.h"
#include "oxtexture.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SpriteScene {
    SpriteScene() {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        oxCAnimator::setTime(0.0f, true);
        window = winCreate("effects bench", 640, 480);
        device = std::make_unique<oxCRenderDevice>();
        ctx = device->createContext(0);
        if (!window || !ctx || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no driver or device: %s\n", winLastError());
            std::exit(1);
        }
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Fx/oxTexture").c_str());
        viewport = static_cast<oxCDX8Viewport*>(ctx->createViewport("camera"));
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        camera->setFarZ(1000.0f);
        scene->addChild(camera);
        scene->selectCamera(camera);
    }
    ~SpriteScene() {
        scene.reset();
        ctx->close();
        device->destroyContext(0);
        device.reset();
        winDestroy(window);
        oxCFile::resetPaths();
    }
    void beginFrame(float time) {
        oxCAnimator::setTime(time, false);
        ctx->beginFrame();
        ctx->selectViewport(viewport);
        camera->copyToViewport(viewport);
        viewport->setViewMatrix(camera->getGlobalInverse());
        viewport->resetWorldMatrix();
    }
    // Reads a pixel back before the frame ends, so that the figure includes the drawing itself.
    void endFrame() {
        gfxSurface* back = nullptr;
        if (gfxSucceeded(
                static_cast<oxCDX8RenderContext*>(ctx)->device()->getBackBuffer(0, &back))) {
            gfxLockedRect locked;
            const gfxRect pixel{0, 0, 1, 1};
            if (gfxSucceeded(back->lockRect(&locked, &pixel, gfxLockReadOnly)))
                back->unlockRect();
            back->release();
        }
        ctx->endFrame();
    }
    void draw(oxCNode* n) {
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        n->render(ctx);
        ctx->popState();
    }

    winWindow* window = nullptr;
    std::unique_ptr<oxCRenderDevice> device;
    oxCRenderContext* ctx = nullptr;
    oxCDX8Viewport* viewport = nullptr;
    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
};

void BM_BillboardSprites(benchmark::State& state) {
    SpriteScene s;
    auto* strip = new oxCTexture;
    strip->setFilename("spritestrip.tga");
    s.scene->addTexture(strip);
    std::vector<oxCSprite*> sprites;
    // A 40 x 25 field in front of the camera, half of them upright and half tilted.
    for (int i = 0; i < 1000; ++i) {
        auto* sprite = new oxCSprite;
        s.scene->addChild(sprite);
        sprite->setTranslation(oxCVector3d(float(i % 40) - 20.0f, 0.0f, 10.0f + float(i / 40)),
                               OX_TRANSFORM_SET);
        sprite->setBillboardMode(i % 2 ? OX_SPRITE_BILLBOARD_UPRIGHT : OX_SPRITE_BILLBOARD_TILTED);
        sprite->setTexture(strip);
        sprite->setUV2(oxCVector2d(0.25f, 0.5f));
        sprite->setNumFrames(8);
        sprite->setDuration(0.5f + 0.001f * float(i));
        sprite->setMode(oxANIMATOR_LOOPFORWARD);
        sprites.push_back(sprite);
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        s.camera->setTranslation(oxCVector3d(10.0f * std::sin(t), 8.0f, -5.0f), OX_TRANSFORM_SET);
        s.beginFrame(t);
        for (oxCSprite* sprite : sprites) {
            sprite->update();
            s.draw(sprite);
        }
        s.endFrame();
    }
    state.counters["sprites"] = 1000;
}
BENCHMARK(BM_BillboardSprites)->Unit(benchmark::kMillisecond);

void BM_RippleOverAGrid(benchmark::State& state) {
    // A ripple over a grid of 99 x 99 cells: 10,000 vertices moved, their normals recomputed
    // and the copy drawn, per frame.
    SpriteScene s;
    std::unique_ptr<oxCMesh> pond(
        oxCMeshBuilder::grid(20.0f, 20.0f, 99, 99, true, 0.0f, false, 1.0f, 1.0f));
    oxCMaterial water;
    water.setColour(oxCColour(60, 110, 170, 255));
    water.setShadingMode(OX_SHADING_GOURAUD);
    auto* ripple = new oxCRipple;
    s.scene->addChild(ripple);
    ripple->setTranslation(oxCVector3d(0.0f, -6.0f, 20.0f), OX_TRANSFORM_SET);
    ripple->setAxis(OX_AXIS_Y);
    ripple->setAmplitude(0.4f);
    ripple->setWavelength(0.25f);
    ripple->setRadius(10.0f);
    ripple->setDuration(2.0f);
    ripple->setMode(oxANIMATOR_LOOPFORWARD);
    auto* object = new oxCObject;
    object->addPart(pond.get(), &water);
    ripple->addChild(object);
    s.camera->setRotation(oxCVector3d(20.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        s.beginFrame(t);
        ripple->update();
        s.draw(ripple);
        s.endFrame();
    }
    state.counters["vertices"] = float(pond->getDeviceMesh()->getVertexCount());
    s.scene->clear();
}
BENCHMARK(BM_RippleOverAGrid)->Unit(benchmark::kMillisecond);

} // namespace
