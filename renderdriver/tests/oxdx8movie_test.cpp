// The first level's camera flight over our terrain, drawn through this driver by the scene's
// render as the game plays it: the staged level's terrain (alone, so that the pictures do not
// change with the level's dressing) and the level's movie read, the movie shown at five of its
// frames (the fade in, a spline leg, the look-at leg with its shake, the held keyframe and the
// fade out) and each frame compared with a golden image.
#include "dx8scene.h"
#include "golden.h"
#include "levelscene.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxmovie.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DX8Movie : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        DX8Module::SetUp();
        if (HasFatalFailure())
            return;
        oxCFile::resetPaths();
        for (const char* folder : {"/Symbols", "/WorldData/User", "/GfxData/Common/oxTexture"})
            oxCFile::addPath((std::string(JX_STAGE_DIR) + folder).c_str());
        scene = std::make_unique<oxCScene>();
        std::string error;
        ASSERT_TRUE(oxtest::readLevelTerrain(*scene, "current\\level01.qlv.map", map, error))
            << error;
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        const std::string movieFile =
            std::string(JX_STAGE_DIR) + "/WorldData/User/current/level01.movie";
        ASSERT_TRUE(s.openRead(movieFile.c_str(), true));
        ASSERT_TRUE(scene->readScript(&s));
        oxCNode* node = scene->findNode(oxCName("introflight"));
        ASSERT_NE(node, nullptr);
        movie = static_cast<oxCMovie*>(node);
        ASSERT_NE(movie->getChildCamera(0), nullptr);
        scene->selectCamera(movie->getChildCamera(0));
        scene->setGridMode(OX_GRID_OFF);
        map->update();
        scene->update(); // finds the map, as every frame of the game does
    }
    void TearDown() override {
        scene.reset();
        oxCFile::resetPaths();
        DX8Module::TearDown();
    }

    std::unique_ptr<oxCScene> scene;
    oxCMap* map = nullptr;
    oxCMovie* movie = nullptr;
};

TEST_F(DX8Movie, GoldenImagesOfTheIntroFlight) {
    const struct {
        int frame;
        const char* golden;
    } frames[] = {{4, "movie_fadein"},
                  {30, "movie_spline"},
                  {48, "movie_lookat"},
                  {64, "movie_hold"},
                  {76, "movie_fadeout"}};
    movie->play();
    for (const auto& f : frames) {
        SCOPED_TRACE(f.golden);
        oxSRand(1); // the shake draws the same directions on every run
        movie->updateManual(movie->convertFrameToTime(f.frame));
        ctx->beginFrame();
        dx8scene::camera(ctx);
        scene->render(ctx);
        EXPECT_TRUE(dx8golden::matchesGolden(device, f.golden));
        ctx->endFrame();
    }
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

} // namespace
