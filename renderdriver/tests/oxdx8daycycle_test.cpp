// The day-cycle scene (GfxData/Fx/oxModels/daycycle.oxs) over the first terrain, drawn by the
// scene's frame render through this driver as the engine loads it: the sky box with its stars,
// sun and moon, the time-of-day colours, rain under the camera and the trails of a tank and a
// plane that the test drives, at midnight, in the morning, at noon and in the evening, compared
// with golden images.
#include "dx8scene.h"
#include "levelscene.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtrailgenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class DX8DayCycle : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        DX8Module::SetUp();
        if (HasFatalFailure())
            return;
        oxCFile::resetPaths();
        for (const char* folder : {"/Symbols", "/WorldData/User", "/GfxData/Common/oxTexture",
                                   "/GfxData/Fx/oxTexture", "/GfxData/Fx/oxModels"})
            oxCFile::addPath((std::string(JX_STAGE_DIR) + folder).c_str());
        scene = std::make_unique<oxCScene>();
        std::string error;
        ASSERT_TRUE(oxtest::readLevelTerrain(*scene, "current\\level01.qlv.map", map, error))
            << error;
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead("daycycle.oxs", false));
        ASSERT_TRUE(scene->readScript(&s));
        camera = static_cast<oxCCamera*>(scene->findNode(oxCName("view")));
        ASSERT_NE(camera, nullptr);
        scene->selectCamera(camera);
        tank = scene->findNode(oxCName("tank"));
        plane = scene->findNode(oxCName("plane"));
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(plane, nullptr);
    }
    void TearDown() override {
        scene.reset();
        oxCFile::resetPaths();
        DX8Module::TearDown();
    }

    // Two seconds at 25 frames a second at a fixed clock: the tank drives across the view on
    // the ground, the plane banks round above it, the rain falls; then one frame is drawn.
    void playAndDraw(float clock) {
        scene->setClock(clock);
        for (const char* name : {"tracks", "vapour"})
            static_cast<oxCTrailGenerator*>(scene->findNode(oxCName(name)))->reset();
        for (int f = 1; f <= 50; ++f) {
            oxCAnimator::setTime(float(++frame) / 25.0f, false);
            tank->setTranslation(oxCVector3d(52.0f + 0.3f * float(f), 1.5f, 40.0f),
                                 OX_TRANSFORM_SET);
            const float a = float(f) * 0.06f;
            plane->setTranslation(
                oxCVector3d(64.0f + 10.0f * std::sin(a), 12.0f, 44.0f + 6.0f * std::cos(a)),
                OX_TRANSFORM_SET);
            scene->update();
            if (f < 50) {
                ctx->beginFrame();
                dx8scene::camera(ctx);
                scene->render(ctx);
                ctx->endFrame();
            }
        }
        ctx->beginFrame();
        dx8scene::camera(ctx);
        scene->render(ctx);
    }

    std::unique_ptr<oxCScene> scene;
    oxCMap* map = nullptr;
    oxCCamera* camera = nullptr;
    oxCNode* tank = nullptr;
    oxCNode* plane = nullptr;
    int frame = 0; // the animation clock runs on across the hours
};

// A pixel off here and there is the rounding of another Mesa; a missing star, drop or trail
// print is not.
const dx8golden::Tolerance kTolerance{8, 1, 40};

TEST_F(DX8DayCycle, GoldenImagesOfTheDay) {
    const struct {
        float clock;
        const char* name;
    } hours[] = {{0.0f, "daycycle_midnight"},
                 {21600.0f, "daycycle_morning"},
                 {43200.0f, "daycycle_noon"},
                 {64800.0f, "daycycle_evening"}};
    for (const auto& h : hours) {
        playAndDraw(h.clock);
        EXPECT_TRUE(dx8golden::matchesGolden(device, h.name, kTolerance)) << h.name;
        ctx->endFrame();
    }
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

} // namespace
