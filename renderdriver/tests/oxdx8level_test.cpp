// Our level as the game loads it: the staged level read whole, the team palettes, the database
// list beside it with models handed out by the database and placed on the ground, seen through
// the level's camera and drawn by the scene's own render through this driver, and closer from
// above, where the shadows the models cast along the sun show: golden images.
#include "dx8scene.h"
#include "levelscene.h"
#include "oxcamera.h"
#include "oxdatabase.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DX8Level : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        DX8Module::SetUp();
        if (HasFatalFailure())
            return;
        oxCFile::resetPaths();
        for (const char* folder : {"/Symbols", "/WorldData/User", "/GfxData/Common/oxTexture",
                                   "/GfxData/Common/oxModels"})
            oxCFile::addPath((std::string(JX_STAGE_DIR) + folder).c_str());
        scene = std::make_unique<oxCScene>();
        std::string error;
        ASSERT_TRUE(oxtest::readLevelScene(*scene, "current\\level01.qlv.map", map, error))
            << error;
        database = std::make_unique<oxCDatabase>();
        database->initialize(scene.get(), ctx);
    }
    void TearDown() override {
        database.reset(); // before its scene
        scene.reset();
        oxCFile::resetPaths();
        DX8Module::TearDown();
    }

    bool readScript(const char* file, bool palettes) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead(file, false))
            return false;
        return palettes ? scene->readTeamPaletteScript(&s) : database->readScript(&s);
    }

    // A model of the list on the ground at (x, z), turned about the vertical.
    oxCNode* place(const char* model, float x, float z, float turn) {
        oxCNode* n = database->getModel(oxCName(model));
        if (!n)
            return nullptr;
        n->setTranslation(oxCVector3d(x, 0.0f, z), OX_TRANSFORM_SET);
        n->setRotation(oxCVector3d(0.0f, turn, 0.0f), OX_TRANSFORM_SET);
        n->setOption(OX_NODE_ON_GROUND);
        return n;
    }

    std::unique_ptr<oxCScene> scene;
    std::unique_ptr<oxCDatabase> database;
    oxCMap* map = nullptr;
};

} // namespace

TEST_F(DX8Level, GoldenImageOfOurLevelWithModelsFromItsList) {
    ASSERT_TRUE(readScript("teamcolours.oxp", true));
    EXPECT_EQ(scene->getNumTeamPalettes(), 9);
    ASSERT_TRUE(readScript("current\\level01.qlv.dbs", false));
    // The placeholder and every model of the list, which other model families join.
    ASSERT_GE(database->getNumModels(), 4) << "the placeholder and the three models placed below";

    oxCNode* tank = place("tank.oxs", 58.0f, 30.0f, 30.0f);
    ASSERT_NE(tank, nullptr);
    tank->setPaletteOverride(1);
    ASSERT_NE(place("house.oxs", 74.0f, 40.0f, -20.0f), nullptr);
    ASSERT_NE(place("tank.oxs", 66.0f, 24.0f, 200.0f), nullptr);
    ASSERT_NE(place("bridge.oxs", 48.0f, 34.0f, 90.0f), nullptr);

    auto* camera = static_cast<oxCCamera*>(scene->findNode(oxCName("levelcamera")));
    ASSERT_NE(camera, nullptr);
    scene->selectCamera(camera);
    ctx->beginFrame();
    dx8scene::camera(ctx);
    scene->update();
    // Everything placed rests on the terrain.
    EXPECT_NEAR(tank->getTranslation().y, map->getInterpolatedHeight(58.0f, 30.0f, false), 1.0f);
    scene->render(ctx);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "level_models"));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();

    // Closer, from above: the shadows the models cast along the level's sun lie beside them
    // on the ground (from the level's camera the models hide most of them).
    camera->setTranslation(oxCVector3d(62.0f, 28.0f, 18.0f), OX_TRANSFORM_SET);
    camera->setRotation(oxCVector3d(60.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    ctx->beginFrame();
    dx8scene::camera(ctx);
    scene->update();
    scene->render(ctx);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "level_models_shadows"));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}
