// The shipped skirmish level through the real driver, offscreen, on the staged data: the view
// from its first camera, the player's camera after a scripted pan, turn and zoom, and a moment
// of the intro flight, each compared with a golden image (game/shell/tests/golden/).
#include "oxcamera.h"
#include "oxmovie.h"
#include "oxscene.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/levelscene.h"
#include "shell/tests/realdriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pixels along edges may fall differently with another compiler's rounding of the maths.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

class levelGolden : public jxtest::realDriverTest {
  protected:
    void SetUp() override {
        jxtest::realDriverTest::SetUp();
        if (HasFatalFailure())
            return;
        engine = the3dEngine;
        // The intro has been seen, but where a test shows a moment of it.
        ASSERT_TRUE(loadShippedLevel());
    }
    void TearDown() override {
        releaseFinishedMovieSounds();
        jxtest::realDriverTest::TearDown();
    }
    oxCCamera* sceneCamera(const char* name) {
        return static_cast<oxCCamera*>(engine->scene->findNode(oxCName(name)));
    }
    // One frame of the game's render front end, grabbed before the overlay.
    dx8golden::Picture frame() {
        theGateway.beginFrame();
        theGateway.renderFrame();
        dx8golden::Picture drawn = grab();
        theGateway.endFrame();
        return drawn;
    }
    testing::AssertionResult matches(const dx8golden::Picture& drawn, const char* name) {
        return dx8golden::matchesGolden(
            drawn, std::string(JX_SOURCE_DIR) + "/game/shell/tests/golden", name, kTolerance);
    }
    C3dEngine* engine = nullptr;
};

TEST_F(levelGolden, TheFirstCamerasView) {
    oxCCamera* start = sceneCamera("camera1");
    ASSERT_NE(start, nullptr);
    engine->scene->selectCamera(start);
    const dx8golden::Picture drawn = frame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(matches(drawn, "level_start_camera"));
}

TEST_F(levelGolden, ThePlayersCameraAfterAPanATurnAndAZoom) {
    // The player's camera is the level's first camera under the scene.
    ASSERT_NE(engine->cameraList, nullptr);
    camera* player = engine->cameraList->getCamera();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(static_cast<oxCNode*>(player->getCameraNode()), sceneCamera("camera1"));
    player->setLookAt(30.0f, 0.0f, 30.0f);
    player->pan(20.0f, 35.0f);
    player->rotate(40.0f, 10.0f);
    player->zoom(-8.0f);
    for (int i = 0; i < 90; ++i)
        player->update();
    player->select();
    const dx8golden::Picture drawn = frame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(matches(drawn, "level_camera_moved"));
}

TEST_F(levelGolden, AMomentOfTheIntroFlight) {
    oxCMovie* movie = engine->movie;
    ASSERT_NE(movie, nullptr);
    // Shown at two fifths of its length rather than played, so that the frame does not depend
    // on the clock.
    movie->setMode(oxANIMATOR_OFF);
    movie->setFlag(OX_MOVIE_MANUAL);
    movie->updateManual(0.4f);
    EXPECT_EQ(engine->scene->getCamera(), sceneCamera("introcam"));
    const dx8golden::Picture drawn = frame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(matches(drawn, "level_intro_flight"));
}

} // namespace
