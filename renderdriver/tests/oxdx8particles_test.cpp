// Particle effects drawn through this driver as the engine loads it: the staged fountain and
// explosion models read by the scene reader, run for a while on the animation clock with the C
// library's generator seeded, and drawn (the fountain's cloud in the physics pass's state, the
// explosion by the scene's frame render), compared with golden images.
#include "dx8scene.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxexploder.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxphysics.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DX8Particles : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        DX8Module::SetUp();
        if (HasFatalFailure())
            return;
        oxCFile::resetPaths();
        for (const char* folder : {"/Symbols", "/GfxData/Fx/oxTexture"})
            oxCFile::addPath((std::string(JX_STAGE_DIR) + folder).c_str());
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        scene->addChild(camera);
        scene->selectCamera(camera);
    }
    void TearDown() override {
        scene.reset();
        oxCFile::resetPaths();
        DX8Module::TearDown();
    }

    void readModel(const char* relative) {
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead((std::string(JX_STAGE_DIR) + "/" + relative).c_str(), true));
        ASSERT_TRUE(scene->readScript(&s));
    }

    // Frames of 1/30 s from clock 0 to the given time.
    void run(float seconds) {
        oxSRand(1);
        for (int frame = 0; float(frame) / 30.0f <= seconds; ++frame) {
            oxCAnimator::setTime(float(frame) / 30.0f, frame == 0);
            scene->update();
        }
    }

    // The physics pass of one frame seen from the eye turned down by pitch.
    void drawFrame(const oxCVector3d& eye, float pitch) {
        camera->setTranslation(eye, OX_TRANSFORM_SET);
        camera->setRotation(oxCVector3d(pitch, 0.0f, 0.0f), OX_TRANSFORM_SET);
        ctx->setBackgroundColour(oxCColour(20, 30, 60, 255));
        ctx->beginFrame();
        oxCDX8Viewport* viewport = dx8scene::camera(ctx);
        camera->copyToViewport(viewport);
        viewport->setViewMatrix(camera->getGlobalInverse());
        viewport->resetWorldMatrix();
        ctx->setClipping(1, 255);
        oxCPhysicsSystem& physics = scene->getPhysicsSystem();
        for (int i = 0; i < physics.getNumObjects(); ++i) {
            ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
            physics.getObject(i)->render(ctx);
            ctx->popState();
        }
        ctx->flushTriangles();
    }

    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
};

TEST_F(DX8Particles, GoldenImageOfTheFountain) {
    readModel("GfxData/Fx/oxModels/fountain.oxs");
    run(2.0f);
    ASSERT_EQ(scene->getPhysicsSystem().getNumObjects(), 1);
    ASSERT_GT(scene->getPhysicsSystem().getObject(0)->getSize(), 100);
    drawFrame(oxCVector3d(0.0f, 1.5f, -4.0f), 5.0f);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "effects_fountain", {8, 1, 40}));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

TEST_F(DX8Particles, GoldenImageOfTheExplosion) {
    readModel("GfxData/Fx/oxModels/explosion.oxs");
    oxCNode* core = nullptr;
    for (oxCNode* n = scene->getFirstChild(); n && !core; n = n->getNext())
        if (n->getFirstChild() && n->getFirstChild()->getNodeType() == OX_NODE_TYPE_EXPLODER)
            core = n->getFirstChild();
    ASSERT_NE(core, nullptr);
    oxSRand(1);
    oxCAnimator::setTime(0.0f, true);
    scene->update();
    static_cast<oxCExploder*>(core)->detonate();
    for (int frame = 1; frame <= 12; ++frame) { // 0.4 s: the pieces fly, smoke and sparks rise
        oxCAnimator::setTime(float(frame) / 30.0f, false);
        scene->update();
    }
    ASSERT_GT(static_cast<oxCExploder*>(core)->getActiveFragments(), 0);
    scene->setGridMode(OX_GRID_OFF);
    scene->setAmbientColour(oxCColour(170, 170, 170, 255));
    camera->setTranslation(oxCVector3d(0.0f, 2.0f, -6.0f), OX_TRANSFORM_SET);
    camera->setRotation(oxCVector3d(12.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    ctx->setBackgroundColour(oxCColour(20, 30, 60, 255));
    ctx->beginFrame();
    dx8scene::camera(ctx);
    scene->render(ctx);
    ctx->flushTriangles();
    EXPECT_TRUE(dx8golden::matchesGolden(device, "effects_explosion", {8, 1, 40}));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

} // namespace
