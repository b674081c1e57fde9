// The 3-D views among the widgets through the real driver, offscreen, on the staged data: a model
// view of the world tests' fixture tower and a camera view of the skirmish level's first camera,
// each with 2-D widgets drawn after it on its layer and the next, under a shade of the main view
// that neither takes, compared with a golden image (game/gui/tests/golden/).
#include "gui/jxcimage.h"

#include "buildings/sharedtextures.h"
#include "gui/tests/texturedgolden.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/levelscene.h"
#include "shell/modelcache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Edges of the model and the level may fall a pixel apart with other rounding.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};
constexpr int kTowerSlot = 7;

class viewGolden : public jxtest::texturedGuiTest {
  protected:
    viewGolden() : texturedGuiTest(false) {}
    void SetUp() override {
        texturedGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        // The world tests' fixture tower.
        oxCFile::addPath((std::string(JX_SOURCE_DIR) + "/game/world/tests/data").c_str());
        ASSERT_TRUE(oxLoadKeywords());
    }
    void TearDown() override {
        releaseFinishedMovieSounds();
        texturedGuiTest::TearDown();
    }
    void loadTower() {
        preloadRecord r{kTowerSlot, {}};
        std::strncpy(r.file, "tower.oxs", sizeof r.file - 1);
        ASSERT_TRUE(the3dEngine->loadModelSlot(r, true));
    }
    // The shared texture 5 as a quad: a 2-D widget drawn after a view, whose clear texels must
    // still show what lies under them.
    static void drawAfter(float x, float y, int32_t layer) {
        jxcTexImage quad(dInfo(x, y, 64, 64, 0, 1, 0), 5);
        quad.setQuadColour(oxCColour(255, 255, 255, 255));
        quad.draw(layer);
    }
};

TEST_F(viewGolden, AModelViewAndACameraViewAmongTheWidgets) {
    ASSERT_TRUE(the3dEngine->loadLevelScene("demo02.qlv.map", false));
    loadTower();
    auto* camera1 = static_cast<oxCCamera*>(the3dEngine->scene->findNode(oxCName("camera1")));
    ASSERT_NE(camera1, nullptr);

    jxcModelImage model(dInfo(360, 40, 200, 160, 0, 1, 0), kTowerSlot);
    model.setAngle(30.0f);
    model.setViewScale(SHOW_DIST_GIVEN, 12.0f);
    jxcCameraImage view(dInfo(60, 260, 320, 180, 0, 1, 0), camera1);

    // A shade over the main view, which neither view takes.
    the3dEngine->scene->setVPostColour(oxCColour(0, 0, 0, 255));
    the3dEngine->scene->setVPostOpacity(0.8f);
    theGateway.beginFrame();
    renderContext->clear(false);
    // As the frame's scene leaves them before the overlay.
    oxCWindow* window = the3dEngine->window3d;
    oxCViewport* viewport = the3dEngine->viewport3d;
    renderContext->selectWindow(window);
    renderContext->selectViewport(viewport);
    drawAfter(20, 20, 3);
    model.draw(4);
    drawAfter(380, 60, 4);
    drawAfter(500, 60, 5);
    view.draw(6);
    drawAfter(80, 280, 6);
    drawAfter(400, 300, 7);
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    // The views leave the window, the viewport and the shade as they found them.
    EXPECT_EQ(renderContext->getWindow(-1), window);
    EXPECT_EQ(renderContext->getViewport(-1), viewport);
    EXPECT_EQ(the3dEngine->scene->getVPostOpacity(), 0.8f);
    oxCWindow* preview = the3dEngine->database.getWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getX(), 360);
    EXPECT_EQ(preview->getY(), 40);
    EXPECT_EQ(preview->getWidth(), 200);
    EXPECT_EQ(preview->getHeight(), 160);
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(drawn,
                                         std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden",
                                         "views_model_camera", kTolerance));
}

} // namespace
