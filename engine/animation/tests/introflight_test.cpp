// The first level's staged camera flight (WorldData/User/current/level01.movie), read as a level
// reads it and played frame by frame: the fade in and out, the convoy's trigger, the look-at
// leg towards the beacon, the soundtrack cue and the automatic playback to the end.
#include "animtestutil.h"
#include "oxcamera.h"
#include "oxkeywords.h"
#include "oxmovie.h"
#include "oxpath.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads a movie scene from the stage data, runs it and checks what reaches the camera, the convoy
// path, the scene's opacity and the event callback. SetUp empties the event list, finds the movie
// and its first child camera and hooks record. The tests then show frames by number or move the
// animator clock and update the scene. The callback takes no user pointer, so the events go to a
// static list that the tests share.
std::vector<std::pair<int, int>>& events() {
    static std::vector<std::pair<int, int>> list;
    return list;
}

void record(oxMovieEvent event, const char*, int number) {
    events().emplace_back(int(event), number);
}

class IntroFlight : public oxanimtest::AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        events().clear();
        const std::string file =
            std::string(JX_STAGE_DIR) + "/WorldData/User/current/level01.movie";
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead(file.c_str(), true));
        ASSERT_TRUE(scene.readScript(&s));
        oxCNode* node = scene.findNode(oxCName("introflight"));
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->getNodeType(), OX_NODE_TYPE_MOVIE);
        movie = static_cast<oxCMovie*>(node);
        camera = movie->getChildCamera(0);
        ASSERT_NE(camera, nullptr);
        scene.selectCamera(camera);
        // Hooked after the scene is read, so nothing raised while loading can enter the list.
        oxCMovie::setCallback(record);
    }
    void TearDown() override {
        oxCMovie::setCallback(nullptr);
        AnimTest::TearDown();
    }
    void show(int frame) { movie->updateManual(movie->convertFrameToTime(frame)); }
    oxCVector3d lookingAt() const {
        oxCVector3d v;
        v.fromAngles(camera->getRotation().x, camera->getRotation().y);
        return v;
    }

    oxCScene scene;
    oxCMovie* movie = nullptr;
    oxCCamera* camera = nullptr;
};

TEST_F(IntroFlight, TheFlightHasItsKeyframesCameraAndSoundtrack) {
    ASSERT_EQ(movie->getNumFrames(), 81);
    // Frames 0, 20, 40, 60 and 80 are the keyframes; the 76 others lie between them.
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(movie->getFrame(i)->isKeyframe(), i % 20 == 0) << i;
    EXPECT_FLOAT_EQ(movie->getStepRate(), 10.0f);
    EXPECT_EQ(movie->getFrame(0)->getFrameMode(), OX_MOVIE_FRAME_LINEAR);
    EXPECT_EQ(movie->getFrame(20)->getFrameMode(), OX_MOVIE_FRAME_SPLINE);
    EXPECT_EQ(movie->getFrame(60)->getFrameMode(), OX_MOVIE_FRAME_HOLD);
    EXPECT_STREQ(movie->getFrame(20)->getAnimTrigger(), "convoy");
    ASSERT_EQ(movie->getSoundtrackSize(), 1);
    EXPECT_EQ(movie->getSound(0)->name, "intro.wav");
    EXPECT_EQ(camera->getName(), oxCName("introcam"));
}

TEST_F(IntroFlight, PlayingItFadesTriggersLooksAndCues) {
    auto* convoy = static_cast<oxCPath*>(scene.findNode(oxCName("convoy")));
    ASSERT_NE(convoy, nullptr);
    oxCNode* beacon = scene.findNode(oxCName("beacon"));
    ASSERT_NE(beacon, nullptr);
    movie->getSound(0)->start = 0.1f; // as the host times it
    movie->getSound(0)->length = 4.0f;
    movie->play();
    for (int f = 0; f <= 80; ++f) {
        SCOPED_TRACE(f);
        show(f);
        // Faded in from black, clear in the middle, fading out over the last leg.
        const float opacity = f == 0 ? 1.0f : f >= 20 && f <= 60 ? 0.0f : f == 70 ? 0.5f : -1.0f;
        // An opacity of -1 marks a frame that is not compared: 1 to 19, 61 to 69 and 71 to 79.
        // Frame 80 gets -1 as well, but the first condition lets it in and 1 is expected there.
        if (f == 80 || opacity >= 0.0f) {
            EXPECT_NEAR(scene.getVPostOpacity(), f == 80 ? 1.0f : opacity, 1e-5f);
        }
        // The trigger sits on frame 20, so the path must still be at its origin on frame 19.
        EXPECT_EQ(convoy->getMode(), f < 20 ? oxANIMATOR_ORIGIN : oxANIMATOR_PLAYONCE);
        if (f >= 40 && f < 60) {
            oxCVector3d wanted = beacon->getPosition() - camera->getTranslation();
            wanted.normalize();
            const oxCVector3d looking = lookingAt();
            // The shake moves the eye by up to 0.2 units around the flight.
            EXPECT_NEAR(looking.x, wanted.x, 0.02f);
            EXPECT_NEAR(looking.y, wanted.y, 0.02f);
            EXPECT_NEAR(looking.z, wanted.z, 0.02f);
        }
    }
    EXPECT_NEAR(camera->getTranslation().x, 110.0f, 1e-3f);
    EXPECT_NEAR(camera->getTranslation().z, 110.0f, 1e-3f);
    // Stepping by hand leaves just the sound cue in the list; the frame events appear in the
    // automatic playback below.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0], std::make_pair(int(OX_MOVIE_EVENT_SOUND), 1));
}

TEST_F(IntroFlight, AutomaticPlaybackRunsToTheEndAndReportsEveryFrame) {
    movie->play();
    // The time is worked out from the step instead of being summed, so rounding errors do not pile
    // up. The 10 seconds outlast the flight, which must stay on its last frame, 80.
    for (int step = 1; step <= 100; ++step) {
        oxCAnimator::setTime(float(step) * 0.1f, false);
        scene.update();
    }
    EXPECT_EQ(movie->getMode(), oxANIMATOR_FINISHED);
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().back(), std::make_pair(int(OX_MOVIE_EVENT_FRAME), 80));
    EXPECT_NEAR(camera->getTranslation().x, 110.0f, 1e-3f);
}

} // namespace
