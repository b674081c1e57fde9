// oxCMovie playback: the keyframe bracket and easing, look-at targets, fades on the scene's
// overlay, animation triggers and soundtrack cues once per play, the child camera, automatic
// playback through the animator, copies and the debug display.
#include "../../scenegraph/tests/framenodes.h"
#include "animtestutil.h"
#include "oxcamera.h"
#include "oxmovie.h"
#include "oxpath.h"
#include "oxscene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using oxanimtest::AnimTest;

// Plays an oxCMovie through its public calls and checks what reaches the child camera, the scene's
// overlay, triggered nodes and the event callback. A test edits keyframes and calls
// updateTweening, which rebuilds the keyframe spline and fills the in-between frames. It then
// reads a result through interpolateFrame, which fills a separate frame, or through updateManual
// and update, which move the camera itself. Callback events land in one static list, so the
// fixture clears it before each test and unhooks the callback afterwards. The debug display is
// tested apart from that fixture, by counting calls in the recording context's log.
void expectNear(const oxCVector3d& got, const oxCVector3d& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The easing table gives no expected rotation, so this is what catches a NaN or an infinity there,
// such as a division by an ease of 0 would produce.
bool finite(const oxCVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One callback call, kept for later checks. The text is copied into a string, so a check does not
// depend on how long the callback's pointer stays valid.
struct Event {
    oxMovieEvent event;
    std::string text;
    int number;
};

// Built on first use and kept until the process ends, so the list carries over from one test to
// the next unless it is cleared.
std::vector<Event>& events() {
    static std::vector<Event> list;
    return list;
}

// The callback has no context argument, so it can reach a test only through the static list.
void record(oxMovieEvent event, const char* text, int number) {
    // Building a std::string from a null pointer is undefined, so a null text is stored as a
    // readable marker instead.
    events().push_back({event, text ? text : "(null)", number});
}

// A movie of n frames under a scene, with one child camera; keyframes are marked by the tests.
class MoviePlay : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        events().clear();
        // The callback is static, shared by every movie in the process, not a setting of the movie
        // created below.
        oxCMovie::setCallback(record);
        // Nothing in the fixture deletes the movie or the camera; addChild places them in the tree
        // under the scene member.
        movie = new oxCMovie;
        scene.addChild(movie);
        camera = new oxCCamera;
        movie->addChild(camera);
    }
    void TearDown() override {
        // Unhooked before the scene member is destroyed and before another test runs, so nothing
        // played later can write into this test's list.
        oxCMovie::setCallback(nullptr);
        AnimTest::TearDown();
    }
    // Appends frames until there are n; a movie that already has n or more is left as it is.
    // Afterwards only frame 0 and the last frame are keyframes: five frames give a keyframe spline
    // of two points. A test that wants a keyframe between them marks it itself.
    void setFrames(int n) {
        while (movie->getNumFrames() < n)
            movie->insertFrame(movie->getNumFrames(), nullptr);
    }
    // The pointer is not checked, and getFrame gives null for an index past the end, so i must
    // name an existing frame.
    oxCMovieFrame& frame(int i) { return *movie->getFrame(i); }
    // Keyframes 0 and last moving along x from 0 to 10, with the given frame mode.
    void straightFlight(int n, oxMovieFrameMode mode) {
        setFrames(n);
        // The mode of the keyframe that opens a segment decides how the segment is crossed. The
        // last frame keeps its default mode, since no segment leaves it.
        frame(0).setFrameMode(mode);
        frame(n - 1).setTranslation(oxCVector3d(10, 0, 0));
        // Must come after the edits: the spline and the in-between frames are derived from the
        // keyframes as they stand at this call.
        movie->updateTweening();
    }

    oxCScene scene;
    oxCMovie* movie = nullptr;
    oxCCamera* camera = nullptr;
};

TEST_F(MoviePlay, ANewMovieHasOneKeyframeWithTheDefaults) {
    EXPECT_EQ(movie->getNodeType(), OX_NODE_TYPE_MOVIE);
    EXPECT_STREQ(movie->getTypeString(), "movie");
    EXPECT_NE(movie->getAnimator(), nullptr);
    EXPECT_TRUE(movie->getOption(OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION));
    ASSERT_EQ(movie->getNumFrames(), 1);
    EXPECT_TRUE(frame(0).isKeyframe());
    EXPECT_EQ(frame(0).getFov(), 45.0f);
    EXPECT_EQ(frame(0).getFrameMode(), OX_MOVIE_FRAME_SPLINE);
    EXPECT_EQ(movie->getStepRate(), 10.0f);
    // -1 means that no frame has been played yet; play() goes back to the same value.
    EXPECT_EQ(movie->getLastFrame(), -1);
    EXPECT_EQ(movie->getFrame(1), nullptr);
}

// A single keyframe has no partner to interpolate with, so positions inside and outside 0 to 1
// must all give that frame. The eases are set to their extremes, 0 and 1, to show that they have
// no effect here.
TEST_F(MoviePlay, OneFrameShowsForEveryPosition) {
    frame(0).setTranslation(oxCVector3d(1, 2, 3));
    frame(0).setRotation(oxCVector3d(10, 20, 0));
    frame(0).setFov(30.0f);
    frame(0).setEaseOut(0.0f);
    frame(0).setEaseIn(1.0f);
    movie->updateTweening();
    ASSERT_EQ(movie->getKeyframeSpline().getNumPoints(), 1);
    // Spacing one point by index / (count - 1) would be 0 / 0, so the lone point's time is checked
    // to be a plain 0.
    EXPECT_EQ(movie->getKeyframeSpline().getRelativeTime(0), 0.0f);
    // One frame at 10 frames per second lasts 0.1 s; the duration counts frames, not the gaps
    // between them.
    EXPECT_FLOAT_EQ(movie->getDuration(), 0.1f);
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) {
        SCOPED_TRACE(t);
        movie->updateManual(t);
        expectNear(camera->getTranslation(), oxCVector3d(1, 2, 3));
        expectNear(camera->getRotation(), oxCVector3d(10, 20, 0), 1e-3f);
        EXPECT_EQ(camera->getFieldOfView(), 30.0f);
    }
}

// The ease out belongs to the keyframe being left and the ease in to the one being reached. Each
// shapes its own half of the segment, and 0.5 leaves the motion even.
TEST_F(MoviePlay, EasingShapesThePositionBetweenTwoKeyframes) {
    // Keyframes 0 and 10 of 11, linear, from x = 0 to x = 10: x is 10 s.
    const struct {
        // In the first half the expected s is 2 t easeOut, in the second 0.5 + 2 (t - 0.5) easeIn.
        // So t 0.25 with ease out 0.25 gives s 0.125 and x 1.25, and t 0.75 with ease in 0.25
        // gives s 0.625 and x 6.25. The row at t = 1 expects the keyframe itself, x 10, although
        // both eases are 0.
        float t, easeOut, easeIn, x;
    } cases[] = {
        {0.25f, 0.5f, 0.5f, 2.5f}, {0.25f, 0.25f, 0.5f, 1.25f}, {0.75f, 0.5f, 0.25f, 6.25f},
        {0.25f, 0.0f, 0.5f, 0.0f}, {0.25f, 1.0f, 0.5f, 5.0f},   {0.0f, 0.0f, 0.5f, 0.0f},
        {0.0f, 1.0f, 0.5f, 0.0f},  {0.5f, 0.5f, 0.0f, 5.0f},    {0.5f, 0.5f, 1.0f, 5.0f},
        {0.75f, 0.5f, 0.0f, 5.0f}, {0.75f, 0.5f, 1.0f, 10.0f},  {1.0f, 0.0f, 0.0f, 10.0f},
    };
    straightFlight(11, OX_MOVIE_FRAME_LINEAR);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "t " << c.t << " out " << c.easeOut << " in " << c.easeIn);
        // The eases change without another updateTweening, so interpolateFrame has to read them
        // from the keyframes at the time of the call.
        frame(0).setEaseOut(c.easeOut);
        frame(10).setEaseIn(c.easeIn);
        oxCMovieFrame out;
        movie->interpolateFrame(c.t, out);
        EXPECT_TRUE(finite(out.getTranslation()));
        EXPECT_TRUE(finite(out.getRotation()));
        EXPECT_NEAR(out.getTranslation().x, c.x, 1e-4f);
    }
}

// Keyframes 0, 4 and 8 of nine frames lie at t 0, 0.5 and 1. A position must be blended between
// the two keyframes around it, not between neighbouring frames.
TEST_F(MoviePlay, TheKeyframeBracketSkipsInBetweenFrames) {
    setFrames(9);
    frame(4).setKeyframe(true);
    frame(0).setFrameMode(OX_MOVIE_FRAME_LINEAR);
    frame(4).setFrameMode(OX_MOVIE_FRAME_LINEAR);
    frame(4).setTranslation(oxCVector3d(4, 0, 0));
    frame(8).setTranslation(oxCVector3d(4, 0, 8));
    // Keyframes 0 and 8 keep the default 45 degrees, so the angle rises to 60 and falls again.
    // Halfway through either segment it is (45 + 60) / 2 = 52.5.
    frame(4).setFov(60.0f);
    movie->updateTweening();
    const struct {
        float t;
        oxCVector3d at;
        float fov;
    } cases[] = {{0.25f, {2, 0, 0}, 52.5f}, {0.5f, {4, 0, 0}, 60.0f}, {0.75f, {4, 0, 4}, 52.5f}};
    for (const auto& c : cases) {
        oxCMovieFrame out;
        movie->interpolateFrame(c.t, out);
        expectNear(out.getTranslation(), c.at);
        EXPECT_NEAR(out.getFov(), c.fov, 1e-4f) << c.t;
    }
    // The in-between frames were filled the same way.
    expectNear(frame(2).getTranslation(), oxCVector3d(2, 0, 0));
    // Frame 6 lies at t 6 / 8 = 0.75, halfway from keyframe 4 to keyframe 8, so z is half of 8.
    expectNear(frame(6).getTranslation(), oxCVector3d(4, 0, 4));
}

TEST_F(MoviePlay, SplineAndHoldFramesFollowTheirKeyframes) {
    setFrames(9);
    frame(4).setKeyframe(true);
    frame(4).setTranslation(oxCVector3d(4, 0, 4));
    frame(8).setTranslation(oxCVector3d(8, 0, 0));
    movie->updateTweening();
    oxCMovieFrame out;
    movie->interpolateFrame(0.5f, out);
    expectNear(out.getTranslation(), oxCVector3d(4, 0, 4));
    movie->interpolateFrame(0.25f, out);
    // The default eases do not shift the position, so the movie must agree with its own spline at
    // the same t.
    expectNear(out.getTranslation(), movie->getKeyframeSpline().getInterpolatedPos(0.25f));
    // The chord from (0, 0, 0) to (4, 0, 4) has z 2 at its middle, so a larger z can only come
    // from the curve.
    EXPECT_GT(out.getTranslation().z, 2.0f) << "on the curve, not the chord";

    // A hold keyframe stays in view until the next keyframe. The position 0.375 is frame 3, three
    // quarters of the way to keyframe 4, yet both translation and rotation must still be those of
    // keyframe 0.
    frame(0).setFrameMode(OX_MOVIE_FRAME_HOLD);
    frame(0).setRotation(oxCVector3d(0, 90, 5));
    movie->interpolateFrame(0.375f, out);
    expectNear(out.getTranslation(), oxCVector3d(0, 0, 0));
    expectNear(out.getRotation(), oxCVector3d(0, 90, 5), 1e-3f);
}

// The camera flies from x -5 to 5 past a target at (0, 2, 10). Its rotation must come from the
// target, not from the rotations of the keyframes.
TEST_F(MoviePlay, LookAtKeyframesWithOneTargetKeepTheCameraOnIt) {
    auto* target = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "tower");
    scene.addChild(target);
    target->setTranslation(oxCVector3d(0, 2, 10), OX_TRANSFORM_SET);
    straightFlight(11, OX_MOVIE_FRAME_LINEAR);
    frame(0).setTranslation(oxCVector3d(-5, 0, 0));
    frame(10).setTranslation(oxCVector3d(5, 0, 0));
    for (int i : {0, 10}) {
        frame(i).setCameraMode(OX_MOVIE_CAMERA_TARGET);
        // The target is given by node name, not by pointer, so the name must match a node in the
        // scene.
        frame(i).setTargetName(oxCName("tower"));
    }
    movie->updateTweening();
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        movie->updateManual(t);
        // The direction is taken from where the camera now stands, so the check follows it along
        // the flight: at t 0.5 it is at the origin and must look along (0, 2, 10).
        oxCVector3d wanted = target->getPosition() - camera->getTranslation();
        wanted.normalize();
        // Directions are compared instead of angles, because different angles can describe the
        // same direction. Only pitch and heading go in; roll does not change where the camera
        // looks.
        oxCVector3d looking;
        looking.fromAngles(camera->getRotation().x, camera->getRotation().y);
        expectNear(looking, wanted, 1e-3f);
    }

    // Different targets: the direction swings linearly between the two keyframe directions.
    auto* other = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "mast");
    scene.addChild(other);
    other->setTranslation(oxCVector3d(5, 0, 10), OX_TRANSFORM_SET);
    frame(10).setTargetName(oxCName("mast"));
    oxCMovieFrame out;
    movie->interpolateFrame(0.5f, out);
    oxCVector3d a = target->getPosition() - frame(0).getTranslation();
    oxCVector3d b = other->getPosition() - frame(10).getTranslation();
    a.normalize();
    b.normalize();
    // With the two directions near (0.44, 0.18, 0.88) and (0, 0, 1), the halfway point is about
    // (0.22, 0.09, 0.94). That is shorter than 1, hence the second normalize.
    oxCVector3d wanted = lerp(a, b, 0.5f);
    wanted.normalize();
    oxCVector3d looking;
    looking.fromAngles(out.getRotation().x, out.getRotation().y);
    expectNear(looking, wanted, 1e-3f);

    // Without the target node the keyframe's direction is zero: level, heading 0.
    frame(0).setTargetName(oxCName("nowhere"));
    frame(10).setTargetName(oxCName("nowhere"));
    movie->interpolateFrame(0.5f, out);
    // The frame still holds the turn from the call before, so the zeros must have been written by
    // this one.
    expectNear(out.getRotation(), oxCVector3d(0, 0, 0));
}

// A fade starts at the keyframe that carries it and is finished at the next one, here from frame 0
// at t 0 to frame 5 at t 0.5.
TEST_F(MoviePlay, FadesRunFromOneKeyframeToTheNext) {
    const struct {
        oxMovieFadeMode first;
        // The overlay hides the picture at opacity 1, so a fade in runs from 1 to 0 and a fade out
        // from 0 to 1. At t 0.25 either is half done.
        float at0, at25, after;
    } cases[] = {{OX_MOVIE_FADE_IN, 1.0f, 0.5f, 0.0f}, {OX_MOVIE_FADE_OUT, 0.0f, 0.5f, 1.0f}};
    setFrames(11);
    frame(5).setKeyframe(true);
    for (int i : {0, 5, 10})
        frame(i).setFrameMode(OX_MOVIE_FRAME_LINEAR);
    frame(0).setFadeColour(oxCColour(255, 0, 0, 255));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        frame(0).setFadeMode(c.first);
        movie->updateTweening();
        movie->updateManual(0.0f);
        EXPECT_NEAR(scene.getVPostOpacity(), c.at0, 1e-5f);
        EXPECT_EQ(scene.getVPostColour(), oxCColour(255, 0, 0, 255));
        movie->updateManual(0.25f);
        EXPECT_NEAR(scene.getVPostOpacity(), c.at25, 1e-5f);
        // Keyframes 5 and 10 are given no fade of their own, so the overlay must hold the value at
        // which the fade ended.
        for (float t : {0.5f, 0.75f, 1.0f}) {
            movie->updateManual(t);
            EXPECT_NEAR(scene.getVPostOpacity(), c.after, 1e-5f) << t;
        }
    }
    // The fade out above left the overlay at 1. Reading 0 now shows that the flag clears the
    // overlay and does not just leave it alone.
    movie->setFlag(OX_MOVIE_NO_FADES);
    for (float t : {0.0f, 0.25f, 0.75f}) {
        movie->updateManual(t);
        EXPECT_EQ(scene.getVPostOpacity(), 0.0f) << t;
    }
}

TEST_F(MoviePlay, TriggersFireOncePerPlayAndOnlyForward) {
    auto* door = new oxCPath;
    // A trigger names the node it starts, so the name must equal the one given to setAnimTrigger.
    door->rename(oxCName("door"));
    scene.addChild(door);
    door->setMode(oxANIMATOR_ORIGIN);
    setFrames(11);
    frame(5).setKeyframe(true);
    frame(5).setAnimTrigger("door");
    frame(3).setAnimTrigger("door"); // an in-between frame triggers nothing
    movie->updateTweening();

    movie->play();
    movie->updateManual(0.4f);
    EXPECT_EQ(door->getMode(), oxANIMATOR_ORIGIN);
    // The position jumps from frame 4 to frame 6 without landing on 5. The trigger must fire all
    // the same, so the frames passed since the last call count.
    movie->updateManual(0.6f);
    EXPECT_EQ(door->getMode(), oxANIMATOR_PLAYONCE);
    // Put back by hand so that a second firing would show. The positions then go on, back to 0.2
    // and past frame 5 again, and must not start the door.
    door->setMode(oxANIMATOR_ORIGIN);
    movie->updateManual(0.7f);
    movie->updateManual(0.2f);
    movie->updateManual(0.8f);
    EXPECT_EQ(door->getMode(), oxANIMATOR_ORIGIN) << "frames already passed";

    // A new play forgets the frames already passed, so the same trigger may fire again, even in a
    // single jump from the start to the end.
    movie->play();
    EXPECT_EQ(movie->getLastFrame(), -1);
    movie->updateManual(1.0f);
    EXPECT_EQ(door->getMode(), oxANIMATOR_PLAYONCE);
    // Sends the nodes that the triggers started back to their origin.
    movie->resetAnimTriggers();
    EXPECT_EQ(door->getMode(), oxANIMATOR_ORIGIN);
}

TEST_F(MoviePlay, ASoundCueIsSentOnceWhenItsEntryBegins) {
    setFrames(21); // 2.1 s at 10 frames per second
    movie->updateTweening();
    movie->addSound("intro.wav");
    movie->addSound("late.wav");
    oxCMovieSound* intro = movie->getSound(0);
    ASSERT_NE(intro, nullptr);
    // At 10 frames per second the entry covers 0.1 s to 2.1 s, so frame 1 is the first one inside
    // it and frame 0 lies before it.
    intro->start = 0.1f;
    intro->length = 2.0f;
    // Starts after the movie's 2.1 s are over, so its cue must not be sent.
    movie->getSound(1)->start = 5.0f;
    EXPECT_EQ(movie->getSound(2), nullptr);
    EXPECT_EQ(movie->getSound(-1), nullptr);
    EXPECT_EQ(movie->getSoundAtFrame(0), -1);
    EXPECT_EQ(movie->getSoundAtFrame(1), 0);
    // Frame 25 is 2.5 s, in the gap between the end of the first entry at 2.1 s and the start of
    // the second at 5 s.
    EXPECT_EQ(movie->getSoundAtFrame(25), -1);

    movie->play();
    for (int f = 0; f <= 20; ++f)
        movie->updateManual(movie->convertFrameToTime(f));
    // The first entry is current for twenty of these frames but is announced once. A count of one
    // also shows that updateManual sends no frame events, unlike update.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].event, OX_MOVIE_EVENT_SOUND);
    EXPECT_EQ(events()[0].text, "intro.wav");
    // The number matches the frame at which the entry begins, 1, and not its place in the
    // soundtrack, 0.
    EXPECT_EQ(events()[0].number, 1);

    events().clear();
    oxCMovie::setCallback(nullptr);
    movie->play();
    movie->updateManual(0.5f); // nothing to send to
    // What was played while no callback was set is not kept for the next one: the list must still
    // be empty at the end.
    oxCMovie::setCallback(record);
    movie->clearSoundtrack();
    EXPECT_EQ(movie->getSoundtrackSize(), 0);
    EXPECT_EQ(movie->getSoundAtFrame(1), -1);
    EXPECT_TRUE(events().empty());
}

TEST_F(MoviePlay, TheCameraNumberCountsCameraChildrenOnly) {
    straightFlight(2, OX_MOVIE_FRAME_LINEAR);
    auto* group = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "group");
    // The group sits between the two cameras, so the second camera is child 2 but camera 1.
    movie->addChild(group);
    auto* second = new oxCCamera;
    movie->addChild(second);
    EXPECT_EQ(movie->getChildCamera(0), camera);
    EXPECT_EQ(movie->getChildCamera(1), second);
    EXPECT_EQ(movie->getChildCamera(2), nullptr) << "a third child, but not a camera";
    EXPECT_EQ(movie->getChildCamera(3), nullptr);
    EXPECT_EQ(movie->getChildCamera(-1), nullptr);

    for (int i : {0, 1})
        frame(i).setCamera(1);
    movie->updateTweening();
    movie->updateManual(1.0f);
    expectNear(second->getTranslation(), oxCVector3d(10, 0, 0));
    expectNear(camera->getTranslation(), oxCVector3d(0, 0, 0));

    // Beyond the camera children nothing moves.
    for (int camNumber : {2, 7, -1}) {
        for (int i : {0, 1})
            frame(i).setCamera(camNumber);
        // The flight runs along y = z = 0, so a camera at (3, 3, 3) would visibly jump if the
        // movie moved it.
        second->setTranslation(oxCVector3d(3, 3, 3), OX_TRANSFORM_SET);
        movie->updateManual(0.5f);
        expectNear(second->getTranslation(), oxCVector3d(3, 3, 3));
        expectNear(camera->getTranslation(), oxCVector3d(0, 0, 0));
    }
}

// The shake adds an offset of fixed length in a changing direction, so the distance from the
// keyframe is checked and not the place.
TEST_F(MoviePlay, TheShakeDisplacesTheCameraByItsRadius) {
    frame(0).setTranslation(oxCVector3d(4, 5, 6));
    frame(0).setShake(2.0f);
    movie->updateTweening();
    oxCVector3d previous;
    for (int i = 0; i < 3; ++i) {
        movie->updateManual(0.0f);
        EXPECT_NEAR((camera->getTranslation() - oxCVector3d(4, 5, 6)).length(), 2.0f, 1e-3f);
        // The first pass has nothing to compare with; previous is filled at the end of each pass.
        if (i > 0) {
            EXPECT_NE(camera->getTranslation(), previous) << "drawn anew at every call";
        }
        previous = camera->getTranslation();
    }
}

TEST_F(MoviePlay, UpdatePlaysThroughTheAnimatorUnlessManual) {
    straightFlight(11, OX_MOVIE_FRAME_LINEAR); // 1.1 s
    movie->play();
    // 0.55 s of 1.1 s is t 0.5, so the camera is at x 5 and the event names frame 5.
    oxCAnimator::setTime(0.55f, false);
    movie->update();
    expectNear(camera->getTranslation(), oxCVector3d(5, 0, 0));
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].event, OX_MOVIE_EVENT_FRAME);
    EXPECT_EQ(events()[0].number, 5);

    oxCAnimator::setTime(2.0f, false); // past the end: the animator finishes
    movie->update();
    expectNear(camera->getTranslation(), oxCVector3d(10, 0, 0));
    EXPECT_EQ(movie->getMode(), oxANIMATOR_FINISHED);
    EXPECT_EQ(events().back().number, 10);

    events().clear();
    // In manual mode update must neither move the camera nor send events, while updateManual goes
    // on working.
    movie->setFlag(OX_MOVIE_MANUAL);
    movie->play();
    // A place off the route, so that any move by update would show.
    camera->setTranslation(oxCVector3d(0, 9, 0), OX_TRANSFORM_SET);
    oxCAnimator::setTime(2.5f, false);
    movie->update();
    expectNear(camera->getTranslation(), oxCVector3d(0, 9, 0));
    EXPECT_TRUE(events().empty());
    movie->updateManual(0.3f);
    expectNear(camera->getTranslation(), oxCVector3d(3, 0, 0));
}

TEST_F(MoviePlay, AMovieWithoutFramesShowsAndSendsNothing) {
    movie->setRangeAll();
    // Cutting the whole range takes out the last frame as well, the only way used here to reach an
    // empty movie.
    movie->cut();
    ASSERT_EQ(movie->getNumFrames(), 0);
    // The camera position and the overlay opacity are values the movie would not produce by
    // itself; both must survive every call below.
    camera->setTranslation(oxCVector3d(1, 1, 1), OX_TRANSFORM_SET);
    scene.setVPostOpacity(0.7f);
    movie->updateTweening();
    movie->play();
    movie->updateManual(0.5f);
    oxCAnimator::setTime(0.5f, false);
    movie->update();
    expectNear(camera->getTranslation(), oxCVector3d(1, 1, 1));
    EXPECT_EQ(scene.getVPostOpacity(), 0.7f);
    EXPECT_TRUE(events().empty());
    oxCMovieFrame out;
    out.setFov(12.0f);
    // Asking also clears the mark that setFov left. A mark found after interpolateFrame would then
    // mean that the call had written to the frame.
    out.hasChanged();
    movie->interpolateFrame(0.5f, out);
    EXPECT_FALSE(out.hasChanged());
}

TEST_F(MoviePlay, TimeAndFrameConversions) {
    setFrames(11);
    EXPECT_FLOAT_EQ(movie->convertFrameToTime(5), 0.5f);
    // Eleven frames span ten steps, so 0.55 is 5.5 steps, cut down to frame 5. Positions outside 0
    // to 1 are clamped to the first or last frame.
    EXPECT_EQ(movie->convertTimeToFrame(0.55f), 5);
    EXPECT_EQ(movie->convertTimeToFrame(1.7f), 10);
    EXPECT_EQ(movie->convertTimeToFrame(-0.2f), 0);
    movie->setStepRate(25.0f);
    // The duration divides by all eleven frames, 0.44 s here, while positions divide by the ten
    // steps between them.
    EXPECT_FLOAT_EQ(movie->getDuration(), 11.0f / 25.0f);
}

TEST_F(MoviePlay, ACopyHasTheFramesButNoSoundtrack) {
    straightFlight(5, OX_MOVIE_FRAME_SPLINE);
    movie->setFlag(OX_MOVIE_DRAW_PATH);
    movie->setStepRate(20.0f);
    movie->addSound("a.wav");
    movie->setRangeEnd(3);
    movie->setRangeStart(1);
    movie->play();
    // Playing moves the original off its starting state, so the -1 expected of the copy's last
    // frame is not just carried over.
    movie->updateManual(0.5f);
    oxCMovie copy(*movie);
    EXPECT_EQ(copy.getNumFrames(), 5);
    // The frames themselves are copied, not shared, so editing one movie leaves the other alone.
    EXPECT_NE(copy.getFrame(4), movie->getFrame(4));
    expectNear(copy.getFrame(4)->getTranslation(), oxCVector3d(10, 0, 0));
    EXPECT_TRUE(copy.getFlag(OX_MOVIE_DRAW_PATH));
    EXPECT_EQ(copy.getStepRate(), 20.0f);
    EXPECT_EQ(copy.getRangeStart(), 1);
    EXPECT_EQ(copy.getRangeEnd(), 3);
    EXPECT_EQ(copy.getSoundtrackSize(), 0);
    EXPECT_EQ(copy.getCopyBufferSize(), 0);
    EXPECT_EQ(copy.getLastFrame(), -1);
    // Nobody calls updateTweening on the copy; copying has to bring a usable keyframe spline
    // along.
    ASSERT_EQ(copy.getKeyframeSpline().getNumPoints(), 2);
    expectNear(copy.getKeyframeSpline().getPos(1), oxCVector3d(10, 0, 0));
}

// ---- render -------------------------------------------------------------------------------------

class MovieRender : public oxtest::ActiveContextTest {};

TEST_F(MovieRender, TheDebugDisplayDrawsThePathAndTheFrameMarkers) {
    oxCMovie movie;
    // Four frames inserted behind the first make five, with indexes 0 to 4.
    for (int i = 0; i < 4; ++i)
        movie.insertFrame(1, nullptr);
    movie.getFrame(4)->setTranslation(oxCVector3d(4, 4, 4));
    movie.updateTweening();
    const struct {
        uint32_t flags;
        // Five frames have four gaps, so the path takes four lines; the markers take one line a
        // frame, five; both together give nine.
        unsigned lines;
    } cases[] = {{0, 0},
                 {OX_MOVIE_DRAW_PATH, 4},
                 {OX_MOVIE_DRAW_FRAMES, 5},
                 {OX_MOVIE_DRAW_PATH | OX_MOVIE_DRAW_FRAMES, 9}};
    for (const auto& c : cases) {
        // The flags add up, so those of the case before must be cleared first.
        movie.clearFlag(0xFF);
        movie.setFlag(c.flags);
        rc->log().clear();
        movie.render(rc);
        EXPECT_EQ(rc->log().count("drawLine3d"), c.lines) << c.flags;
        // With nothing to draw, the render state must not be touched at all.
        EXPECT_EQ(rc->log().count("pushState"), c.lines ? 1u : 0u);
        EXPECT_EQ(rc->log().count("popState"), rc->log().count("pushState"));
    }
    // Both drawing flags are still set from the last case, so an empty log is due to the hidden
    // option alone.
    movie.setOption(OX_NODE_HIDDEN);
    rc->log().clear();
    movie.render(rc);
    EXPECT_TRUE(rc->log().empty());
}

} // namespace
