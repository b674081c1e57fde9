// The camera and movie actions on the opened front end: "MVRT" queues the named view once, or
// twice with a second time, after the current view; "MVCM" moves the player camera to the view
// (an unknown one leaves it);
// "PLAY" in a level without a movie changes nothing; in a level with one it plays it once.
#include "mission/factories.h"
#include "mission/presentationactions.h"
#include "mission/tests/scriptitems.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxscene.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/levelscene.h"
#include "tests/support/frontend.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using missiontest::scriptItems;

class presentationCamera : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        list = std::make_unique<cam_list>();
        the3dEngine->cameraList = list.get();
        auto* node = new oxCCamera();
        node->rename("player");
        node->setTranslation(oxCVector3d(20, 30, 20), OX_TRANSFORM_SET);
        the3dEngine->scene->addChild(node);
        list->addSceneCameras(the3dEngine->scene, 1);
        list->addEvent(new camEvent("tower", oxCVector3d(60, 20, 60), oxCVector3d(30, 90, 0),
                                    oxCVector3d(80, 0, 60), 0));
    }
    void TearDown() override {
        the3dEngine->cameraList = nullptr;
        list.reset();
        jxtest::FrontEndTest::TearDown();
    }
    eaCGameAction* make(const char* ident, const std::vector<std::string>& values) {
        eaCGameAction* a = createGameAction(items.action(ident, values));
        EXPECT_NE(a, nullptr) << ident;
        return a;
    }
    std::vector<std::string> waypoints() const {
        std::vector<std::string> out;
        const oxCList<camEvent*>& events = list->getCamera()->getBounceEvents();
        for (int i = 0; i < events.count; ++i)
            out.push_back(events[i]->getName());
        return out;
    }
    scriptItems items;
    std::unique_ptr<cam_list> list;
};

TEST_F(presentationCamera, AFlightQueuesTheViewOnceOrTwiceAfterTheCurrentView) {
    ASSERT_NE(list->getCamera(), nullptr);
    make("MVRT", {"nowhere", "2", "3"})->perform(nullptr, 1);
    EXPECT_TRUE(waypoints().empty());
    make("MVRT", {"tower", "2", "0"})->perform(nullptr, 1);
    EXPECT_EQ(waypoints(), (std::vector<std::string>{"curcam", "tower"}));
    EXPECT_EQ(list->getCamera()->getBounceState(), 1);
    // While it is being set up, a second flight with a return time adds the view twice.
    make("MVRT", {"tower", "1", "4"})->perform(nullptr, 1);
    EXPECT_EQ(waypoints(), (std::vector<std::string>{"curcam", "tower", "tower", "tower"}));
}

TEST_F(presentationCamera, AViewMovesTheCameraAndAMissingMovieChangesNothing) {
    oxCCamera* node = list->getCamera()->getCameraNode();
    make("MVCM", {"nowhere"})->perform(nullptr, 1);
    EXPECT_FLOAT_EQ(node->getPosition().x, 20);
    make("MVCM", {"tower"})->perform(nullptr, 1);
    // The camera left its place for the view; the same view again keeps it there.
    const oxCVector3d atView = node->getPosition();
    EXPECT_NE(atView.x, 20.0f);
    make("MVCM", {"tower"})->perform(nullptr, 1);
    EXPECT_FLOAT_EQ(node->getPosition().x, atView.x);
    EXPECT_FLOAT_EQ(node->getPosition().z, atView.z);
    make("PLAY", {"intro"})->perform(nullptr, 1);
    EXPECT_EQ(list->getCamera()->getBounceState(), 0);
}

class presentationMovie : public jxtest::FrontEndTest {
  protected:
    void TearDown() override {
        releaseFinishedMovieSounds();
        jxtest::FrontEndTest::TearDown();
    }
};

// The shipped skirmish level's intro flight as a level's movie: loaded, it waits; "PLAY" plays
// it once through its own camera.
TEST_F(presentationMovie, PlayStartsTheLevelsMovieOnceThroughItsCamera) {
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    std::filesystem::copy_file(std::string(JX_STAGE_DIR) + "/WorldData/User/demo02.movie",
                               "level07.movie");
    oxtest::writeBytes("level07.qlv.map", "scene ( )\n");
    ASSERT_TRUE(the3dEngine->loadLevelScene("level07.qlv.map", false));
    ASSERT_NE(the3dEngine->movie, nullptr);
    EXPECT_EQ(the3dEngine->movie->getMode(), oxANIMATOR_OFF);
    the3dEngine->scene->selectCamera(nullptr);
    scriptItems items;
    eaCGameAction* play = createGameAction(items.action("PLAY", {"intro"}));
    ASSERT_NE(play, nullptr);
    play->perform(nullptr, 1);
    EXPECT_EQ(the3dEngine->movie->getMode(), oxANIMATOR_PLAYONCE);
    ASSERT_NE(the3dEngine->scene->getCamera(), nullptr);
    EXPECT_EQ(the3dEngine->scene->getCamera(), the3dEngine->scene->findNode(oxCName("introcam")));
}

} // namespace
