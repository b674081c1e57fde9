// The generated effect models of the animated node types, read from the files the build staged
// and drawn through this driver as the engine loads it, compared with golden images: the flare
// at three cells of its strip, the flame jet reaching its target, the blast at three points of
// its cycle and the ripple over its pond.
#include "dx8scene.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxscaler.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxsprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Hands the lights of its list to the viewport, as the lit nodes drawn before an effect in a
// frame leave them.
class LightsOn : public oxCNode {
  public:
    oxNodeType getNodeType() override { return OX_NODE_TYPE_GROUP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "lightson"; }
    void render(oxCRenderContext* ctx) override { transformLights(ctx, false, 0.0f); }
    void update() override {}
};

class DX8Effects : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        DX8Module::SetUp();
        if (HasFatalFailure())
            return;
        oxCFile::resetPaths();
        for (const char* folder : {"/Symbols", "/GfxData/Fx/oxModels", "/GfxData/Fx/oxTexture"})
            oxCFile::addPath((std::string(JX_STAGE_DIR) + folder).c_str());
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        scene->addChild(camera);
        scene->selectCamera(camera);
        // A white light from behind the camera, from above and a little to the side.
        light = new oxCLight;
        light->setType(OX_LIGHT_DIRECTIONAL);
        light->setRotation(oxCVector3d(-60.0f, 20.0f, 0.0f), OX_TRANSFORM_SET);
        scene->addChild(light);
        light->update();
    }
    void TearDown() override {
        scene.reset();
        oxCFile::resetPaths();
        oxCAnimator::setTime(0.0f, true);
        DX8Module::TearDown();
    }

    // Reads a staged model into the scene.
    void readModel(const char* file) {
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead(file, false)) << file;
        ASSERT_TRUE(scene->readScript(&s)) << file;
    }

    // One frame of the scene's top-level nodes at the clock time, seen by the camera.
    void drawFrame(float time) {
        oxCAnimator::setTime(time, false);
        for (oxCNode* n = scene->getFirstChild(); n; n = n->getNext())
            n->update();
        ctx->beginFrame();
        ctx->clear(false);
        oxCDX8Viewport* viewport = dx8scene::camera(ctx);
        camera->copyToViewport(viewport);
        viewport->setViewMatrix(camera->getGlobalInverse());
        viewport->resetWorldMatrix();
        viewport->setAmbient(oxCColour(160, 160, 160, 255));
        scene->createLightList();
        LightsOn lights;
        scene->addChild(&lights);
        lights.createLightList();
        lights.render(ctx);
        lights.destroyLightList();
        lights.unlink();
        // Each node with its light list, as the scene's traversal draws its children.
        for (oxCNode* n = scene->getFirstChild(); n; n = n->getNext()) {
            ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
            n->createLightList();
            n->render(ctx);
            n->destroyLightList();
            ctx->popState();
        }
        // The transparent parts the nodes recorded, after all opaque geometry.
        scene->renderTransparencies(ctx);
        ctx->flushTriangles();
        scene->destroyLightList();
    }

    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
    oxCLight* light = nullptr;
};

constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

TEST_F(DX8Effects, GoldenImageOfFlareCells) {
    readModel("flare.oxs");
    auto* flare = static_cast<oxCSprite*>(scene->findNode(oxCName("flare")));
    ASSERT_NE(flare, nullptr);
    // Three flares side by side, held at cells 0, 5 and 7 of the strip.
    const struct {
        float x;
        int cell;
    } rows[] = {{-4.0f, 0}, {0.0f, 5}, {4.0f, 7}};
    for (const auto& r : rows) {
        oxCSprite* s = r.cell == 0 ? flare : new oxCSprite(*flare);
        if (s != flare)
            scene->addChild(s);
        s->setTranslation(oxCVector3d(r.x, 0.0f, 10.0f), OX_TRANSFORM_SET);
        s->setMode(oxANIMATOR_ORIGIN);
        s->setPhase((float(r.cell) + 0.5f) / 8.0f);
    }
    drawFrame(0.0f);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "effects_flare_cells", kTolerance));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

TEST_F(DX8Effects, GoldenImageOfTheFlameJet) {
    readModel("flamejet.oxs");
    oxCNode* jet = scene->findNode(oxCName("flamejet"));
    ASSERT_NE(jet, nullptr);
    // Seen from the side: the jet runs from left to right across the view.
    jet->setTranslation(oxCVector3d(-4.0f, -1.0f, 7.0f), OX_TRANSFORM_SET);
    jet->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
    // The fins are lit from ahead and below: the flame's material takes the scene's light.
    light->setRotation(oxCVector3d(30.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    drawFrame(0.25f);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "effects_flame_jet", kTolerance));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

TEST_F(DX8Effects, GoldenImageOfTheBlastAtThreePointsOfItsCycle) {
    // Three blasts side by side, facing the camera, early, half way and late in their cycle.
    const float phases[3] = {0.15f, 0.5f, 0.8f};
    for (int i = 0; i < 3; ++i)
        readModel("blast.oxs");
    int n = 0;
    for (oxCNode* c = scene->getFirstChild(); c; c = c->getNext()) {
        if (c->getNodeType() != OX_NODE_TYPE_SCALER)
            continue;
        ASSERT_LT(n, 3);
        auto* blast = static_cast<oxCScaler*>(c);
        blast->setTranslation(oxCVector3d(-6.0f + 6.0f * float(n), 0.0f, 10.0f), OX_TRANSFORM_SET);
        blast->setRotation(oxCVector3d(-90.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        blast->setMode(oxANIMATOR_ORIGIN);
        blast->setPhase(phases[n++]);
    }
    ASSERT_EQ(n, 3);
    drawFrame(0.0f);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "effects_blast_cycle", kTolerance));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

TEST_F(DX8Effects, GoldenImageOfTheRipple) {
    readModel("ripple.oxs");
    oxCNode* ripple = scene->findNode(oxCName("ripple"));
    ASSERT_NE(ripple, nullptr);
    // The pond seen from above and in front.
    ripple->setTranslation(oxCVector3d(0.0f, -2.5f, 7.0f), OX_TRANSFORM_SET);
    ripple->setRotation(oxCVector3d(-35.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    drawFrame(0.3f);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "effects_ripple", kTolerance));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

} // namespace
