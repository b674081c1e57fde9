// The render front end on the test driver module: the fonts, the frame bracket, the 3-D frame's
// calls in order, the power-up tint, the screen text queue and its limit, measuring and placing
// texts, and the comb sort.
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "buildings/effectcleanup.h"
#include "buildings/powerup.h"
#include "ingame/aidebug.h"
#include "ingame/minimap.h"
#include "ingame/mousep.h"
#include "ingame/overlayshape.h"
#include "ingame/pathmarkers.h"
#include "ingame/persistcursor.h"
#include "ingame/placement.h"
#include "neterror.h"
#include "oxanimator.h"
#include "oxbox.h"
#include "oxcamera.h"
#include "oxgroup.h"
#include "oxscene.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/cammap.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levelscene.h"
#include "shell/modelcache.h"
#include "shell/textwriter.h"
#include "sndsound.h"
#include "tests/support/frontend.h"
#include "tests/support/introcamera.h"
#include "tests/support/journal.h"
#include "tests/support/mapobjects.h"
#include "tests/support/testpointer.h"
#include "winmessagebox.h"
#include "world/apath.h"
#include "world/fogofwar.h"
#include "world/selectunit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using frontEnd = jxtest::FrontEndTest;

TEST_F(frontEnd, TheFiveFontsAreMadeInOrderWithTheirFilesAndSizes) {
    theGateway.releaseFonts();
    context()->log().clear();
    theGateway.loadFonts();
    const auto made = context()->log().all("createFont");
    ASSERT_EQ(made.size(), 5u);
    // Names are kept in lower case.
    const char* names[] = {"font8", "font12", "font16", "font24", "font32"};
    const char* files[] = {"font8a.tga,0,8,1", "font12a.tga,0,12,1", "font16a.tga,0,16,1",
                           "font24.tga,0,24,1", "font32.tga,0,32,1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(made[size_t(i)]->args, names[i]);
        ASSERT_NE(font(i), nullptr);
        EXPECT_EQ(context()->log().all("load")[size_t(i)]->args, files[i]);
        EXPECT_EQ(font(i)->thirdColour().getARGB(), oxCColour(255, 0, 255, 255).getARGB());
    }
    // Loaded fonts are not made again.
    context()->log().clear();
    theGateway.loadFonts();
    EXPECT_EQ(context()->log().count("createFont"), 0u);
}

TEST_F(frontEnd, TheFrameIsBegunOnceAndEndedOnce) {
    sndOptions manual;
    manual.manual = true;
    sndSetOptions(manual);
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    sfxHorizontalScale = 0.5f;
    sfxRolloffFactor = 3.0f;
    oxCCamera camera;
    camera.setTranslation(oxCVector3d(40, 0, 0), OX_TRANSFORM_SET);
    the3dEngine->scene->selectCamera(&camera);
    oxCGroup finished;
    deferNodeRelease(&finished);
    // A node an effect gave back during the scene update goes back at the end of the frame.
    deferModelFree(new oxCGroup);
    theGateway.beginFrame();
    theGateway.beginFrame();
    EXPECT_EQ(context()->log().count("beginFrame"), 1u);
    EXPECT_TRUE(context()->log().inOrder(
        {"setCursorColour", "beginFrame", "selectWindow", "selectViewport"}));
    // A band being dragged is drawn at the end of the frame, before the frame ends.
    theSelectUnit.beginDrag(10, 20);
    theSelectUnit.setDragCorner(30, 40);
    // A group of path markers made during the frame is laid at its end.
    jxtest::commanded unit(1, 3.0f, 4.0f);
    addPathMarkerGroup()->add(&unit);
    EXPECT_EQ(theGateway.endFrame(), 0);
    EXPECT_EQ(pathMarkerPaths().count, 1);
    theSelectUnit.endDrag();
    theGateway.endFrame();
    EXPECT_EQ(context()->log().count("endFrame"), 1u);
    EXPECT_EQ(context()->log().count("drawLine"), 4u);
    EXPECT_TRUE(context()->log().inOrder({"drawLine", "endFrame"}));
    EXPECT_EQ(deferredReturns().count, 0) << "the housekeeping ran at the end of the frame";
    EXPECT_EQ(deferredNodes.count, 0) << "the deferred returns are flushed";
    // The listener took the camera and the table's values.
    EXPECT_FLOAT_EQ(theSoundSystem.getListenerParams().position.x, 20.0f);
    EXPECT_FLOAT_EQ(theSoundSystem.getHorizontalScale(), 0.5f);
    EXPECT_FLOAT_EQ(theSoundSystem.getListenerParams().rolloffFactor, 3.0f);
}

TEST_F(frontEnd, TheAiDebugPagesDrawOnlyInPlay) {
    struct Case {
        int32_t state;
        int32_t mode;
        const char* drawn; // the page's first line; null: none
    } cases[] = {{GAME_RUNNING, 1, "10,60,Brisa's additional unit debug info"},
                 {GAME_RUNNING, 2, "10,60,AI debug info, err, will be..."},
                 {GAME_RUNNING, 0, nullptr},
                 {GAME_FRONTEND, 1, nullptr},
                 {GAME_PAUSED, 1, nullptr},
                 {GAME_END_STATS, 2, nullptr},
                 {3, 1, nullptr}};
    hoverHandle = 0;
    aiDebugShownHandle = 0;
    for (const Case& c : cases) {
        GAME_STATE = c.state;
        aiDebugPageMode = c.mode;
        theGateway.beginFrame();
        context()->log().clear();
        theGateway.endFrame();
        // Nothing is under the pointer and nothing was shown: the header alone.
        const std::vector<const oxtest::Call*> printed = context()->log().all("print");
        ASSERT_EQ(printed.size(), c.drawn ? 1u : 0u) << c.state << "/" << c.mode;
        if (c.drawn) {
            EXPECT_EQ(printed[0]->args, c.drawn);
            EXPECT_TRUE(context()->log().inOrder({"selectFont", "print", "endFrame"}));
        }
    }
    aiDebugPageMode = 0;
}

TEST_F(frontEnd, BeforeAnyLevelRenderFrameDrawsNothingAndDrawsNoRandomNumber) {
    // A route request let go before the players agreed on it is parked; the frame frees it.
    networkGame = true;
    auto* route = new apath(objpos(2, 0, 2), objpos(5, 0, 5), rfCVehicle());
    route->synchronised = 1;
    apath::cancel(route);
    networkGame = false;
    ASSERT_EQ(apath::parkedCount(), 1);
    const int seed = gameRandom.getSeed();
    theGateway.beginFrame();
    context()->log().clear();
    jxtest::clearJournal();
    theGateway.renderFrame();
    EXPECT_EQ(gameRandom.getSeed(), seed);
    EXPECT_TRUE(context()->log().empty()) << context()->log().dump();
    EXPECT_TRUE(jxtest::journal().empty());
    // A loaded level whose rendering is suspended draws nothing either.
    the3dEngine->levelLoaded = true;
    theGateway.renderFrame();
    EXPECT_EQ(gameRandom.getSeed(), seed);
}

// The game's pointer, counting its picks.
struct FixedPointer : jxtest::testPointer {
    int picks = 0;
    void pick(objpos&) override { ++picks; }
};

TEST_F(frontEnd, ARenderedFrameRunsItsStepsInOrder) {
    the3dEngine->levelLoaded = true;
    the3dEngine->renderSuspended = false;
    // Two cameras under the scene, the second one shown: the frame goes back to the home one.
    the3dEngine->cameraList = new cam_list;
    showTerritories = 1;
    for (const char* name : {"home", "other"}) {
        auto* node = new oxCCamera();
        node->rename(name);
        the3dEngine->scene->addChild(node);
    }
    the3dEngine->cameraList->addSceneCameras(the3dEngine->scene, 1);
    the3dEngine->cameraList->nextCamera(false);
    minimap map;
    theMinimap = &map;
    theFogOfWar = new fogOfWar(512);
    FixedPointer pointer;
    activePointer = &pointer;
    // A placement grid of one cell and a build cursor of one cell: a quad each.
    uint8_t cell[4] = {1, 2, 3, 4};
    placementGrid = placementGridState{true, 0, 0, 1, 1, 1.0f, cell};
    persistantBuildCursor3D cursor(objpos(1, 0, 1), 30, nullptr);
    const int seed = gameRandom.getSeed();
    const int effectSeed = effectRandom.getSeed();
    theGateway.beginFrame();
    theGateway.renderFrame();
    EXPECT_EQ(context()->log().count("drawQuad3d"), 2u);
    EXPECT_EQ(apath::parkedCount(), 0);
    EXPECT_FALSE(areModelFreesDeferred()) << "the returns are deferred only during the update";
    // The territory display counted the frame.
    EXPECT_EQ(territoryFrames, 1);
    EXPECT_EQ(pointer.picks, 1);
    // One draw of the second generator per rendered frame; the gameplay generator is left to
    // the game's update (a waiting machine draws frames the others do not).
    EXPECT_EQ(effectRandom.getSeed(), (effectSeed * 43 + 1509) & 0xFFFF);
    EXPECT_EQ(gameRandom.getSeed(), seed);
    // The view's corners went to the minimap for its view cone.
    EXPECT_TRUE(minimap::viewCornersValid);
    EXPECT_TRUE(context()->log().inOrder({"setFiltering", "selectWindow", "selectViewport"}));
    EXPECT_STREQ(the3dEngine->scene->getCamera()->getName().getString(), "home");
    // While the intro camera plays the camera list is left alone.
    the3dEngine->cameraList->nextCamera(false);
    jxtest::setIntroCamera(jxtest::IntroCamera::Waiting);
    theGateway.renderFrame();
    EXPECT_STREQ(the3dEngine->scene->getCamera()->getName().getString(), "other");
}

// A group with a box one unit wide, for the scene's contacts.
class BoxNode : public oxCGroup {
  public:
    const oxCBox3d& getBoundingBox() override {
        if (!bounds_valid) {
            bounds = oxCBox3d(oxCVector3d(-0.5f, -0.5f, -0.5f), oxCVector3d(0.5f, 0.5f, 0.5f));
            bounds_valid = true;
        }
        return bounds;
    }
};

int drawContacts = 0;

// A machine waiting for the others draws a running frame again: the draw changes nothing of the
// world (no animation frame, no scene update, no contact), while a paused game's draws and the
// next game frame's draw update the scene as before.
TEST_F(frontEnd, ARepeatedDrawOfARunningFrameLeavesTheSceneAsItsFirstDrawDid) {
    the3dEngine->levelLoaded = true;
    the3dEngine->renderSuspended = false;
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    oxCAnimator::setTime(0.0f, true);
    drawContacts = 0;
    const oxNodeCollisionCallback before = oxCNode::getCollisionCallback();
    oxCNode::setCollisionCallback(
        [](oxNodeCollisionMessage, oxCNode*, oxCNode*) { ++drawContacts; });
    auto* shotNode = new BoxNode;
    auto* targetNode = new BoxNode;
    the3dEngine->scene->addChild(shotNode);
    the3dEngine->scene->addChild(targetNode);
    shotNode->setCollisionObjectMask(1);
    targetNode->setCollisionTargetMask(1);
    // A draw of the scene as it stands (a modal screen's frame between two game frames)
    // updates nothing and leaves the next draw the frame's first.
    struct Step {
        int32_t state;
        bool nextFrame; // the game clock steps first
        bool asItStands;
        int contacts;
        int32_t animationFrames;
    } steps[] = {{GAME_RUNNING, false, false, 1, 1}, {GAME_RUNNING, false, false, 1, 1},
                 {GAME_RUNNING, false, false, 1, 1}, {GAME_RUNNING, true, false, 2, 2},
                 {GAME_RUNNING, false, false, 2, 2}, {GAME_RUNNING, true, true, 2, 2},
                 {GAME_RUNNING, false, true, 2, 2},  {GAME_RUNNING, false, false, 3, 3},
                 {GAME_RUNNING, false, true, 3, 3},  {GAME_RUNNING, false, false, 3, 3},
                 {GAME_PAUSED, false, false, 4, 4},  {GAME_PAUSED, false, false, 5, 5},
                 {GAME_RUNNING, true, false, 6, 6}};
    // The effects' generator steps once for every draw that updates the scene (the trace's
    // draw), never for a repeat: the hit sounds and sparks drawn from it must not turn out by
    // how often a frame was drawn.
    const int effectSeed = effectRandom.getSeed();
    const auto seedAfter = [effectSeed](int draws) {
        int seed = effectSeed;
        for (int d = 0; d < draws; ++d)
            seed = (seed * 43 + 1509) & 0xFFFF;
        return seed;
    };
    int i = 0;
    for (const Step& step : steps) {
        GAME_STATE = step.state;
        if (step.nextFrame)
            gameClock.update(false);
        theGateway.renderFrame(step.asItStands);
        EXPECT_EQ(drawContacts, step.contacts) << "draw " << i;
        EXPECT_EQ(oxCAnimator::getFrameCount(), step.animationFrames) << "draw " << i;
        EXPECT_EQ(effectRandom.getSeed(), seedAfter(step.contacts)) << "draw " << i;
        ++i;
    }
    // A reset of the animation clock (a new game) makes the next draw a first one again.
    GAME_STATE = GAME_RUNNING;
    oxCAnimator::setTime(0.0f, true);
    theGateway.renderFrame();
    EXPECT_EQ(drawContacts, 7);
    EXPECT_EQ(oxCAnimator::getFrameCount(), 1);
    oxCNode::setCollisionCallback(before);
}

// A long unattended run draws the running level's scene on every third game frame only, and on
// a frame whose screenshot is wanted; the scene is updated on every frame all the same.
TEST_F(frontEnd, ASceneDrawIntervalDrawsEveryNthFrameAndUpdatesEveryFrame) {
    the3dEngine->levelLoaded = true;
    the3dEngine->renderSuspended = false;
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    oxCAnimator::setTime(0.0f, true);
    auto* camera = new oxCCamera();
    the3dEngine->scene->addChild(camera);
    the3dEngine->scene->selectCamera(camera);
    drawContacts = 0;
    const oxNodeCollisionCallback before = oxCNode::getCollisionCallback();
    oxCNode::setCollisionCallback(
        [](oxNodeCollisionMessage, oxCNode*, oxCNode*) { ++drawContacts; });
    auto* shotNode = new BoxNode;
    auto* targetNode = new BoxNode;
    the3dEngine->scene->addChild(shotNode);
    the3dEngine->scene->addChild(targetNode);
    shotNode->setCollisionObjectMask(1);
    targetNode->setCollisionTargetMask(1);
    struct Step {
        int32_t interval;
        int32_t screenshots;
        bool drawn;
    };
    // Frames 1 to 8 in turn.
    const Step steps[] = {{3, 0, false}, {3, 0, false}, {3, 0, true}, {3, 0, false},
                          {3, 1, true},  {3, 0, true},  {1, 0, true}, {0, 0, true}};
    int frame = 1;
    for (const Step& step : steps) {
        theGateway.sceneDrawInterval = step.interval;
        screenshotCount = step.screenshots;
        gameClock.update(false);
        context()->log().clear();
        theGateway.renderFrame();
        EXPECT_EQ(context()->log().count("setFog"), step.drawn ? 1u : 0u) << "frame " << frame;
        EXPECT_EQ(drawContacts, frame) << "frame " << frame;
        EXPECT_EQ(oxCAnimator::getFrameCount(), frame) << "frame " << frame;
        ++frame;
    }
    theGateway.sceneDrawInterval = 1;
    screenshotCount = 0;
    oxCNode::setCollisionCallback(before);
}

// The overlay's camera view (the leader panel) draws the scene again: it follows the draw
// interval, frame by frame, from a frame that skips the scene to one that draws it.
TEST_F(frontEnd, TheOverlaysCameraViewIsSkippedWithTheScene) {
    the3dEngine->levelLoaded = true;
    the3dEngine->renderSuspended = false;
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    oxCAnimator::setTime(0.0f, true);
    auto* camera = new oxCCamera();
    the3dEngine->scene->addChild(camera);
    the3dEngine->scene->selectCamera(camera);
    cam_map view(0, 0, 2, 2, nullptr, "panel", false, false);
    overlayShape shape;
    shape.view = &view;
    shape.size = objsize(64, 0, 48);
    theGateway.sceneDrawInterval = 2;
    // Frames 1 to 4: the even ones are drawn.
    for (int frame = 1; frame <= 4; ++frame) {
        gameClock.update(false);
        fence::clear();
        fence::addShape(objpos(10, 0, 20), 8, shape, 4, false);
        context()->log().clear();
        theGateway.beginFrame();
        EXPECT_TRUE(theGateway.sceneDrawn) << "frame " << frame;
        theGateway.renderFrame();
        theGateway.endFrame();
        bool viewDrawn = false;
        for (const oxtest::Call* c : context()->log().all("selectWindow"))
            viewDrawn = viewDrawn || c->pointers[0] == view.window;
        const bool drawn = frame % 2 == 0;
        EXPECT_EQ(theGateway.sceneDrawn, drawn) << "frame " << frame;
        EXPECT_EQ(viewDrawn, drawn) << "frame " << frame;
        EXPECT_EQ(context()->log().count("setFog") > 0, drawn) << "frame " << frame;
    }
    theGateway.sceneDrawInterval = 1;
    fence::clear();
}

TEST_F(frontEnd, ThePowerUpTintFollowsTheTimeLeft) {
    the3dEngine->levelLoaded = true;
    the3dEngine->renderSuspended = false;
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    gameClock.update(false); // 66 ms
    struct Case {
        int64_t left; // ms of tint left
        float opacity;
    } cases[] = {// none, then fading out over the last 2 s
                 {-5, 0.0f},
                 {0, 0.0f},
                 {1, 0.00035f},
                 {1000, 0.35f},
                 {1999, 1999.0f * 0.00035f},
                 // full from 12 s to 2 s before the end
                 {2000, 0.7f},
                 {12000, 0.7f},
                 {12001, 0.7f},
                 {28000, 0.7f},
                 // fading in over the first 2 s of the 30
                 {29000, 0.35f},
                 {30000, 0.0f},
                 {31000, 0.0f}};
    for (const Case& c : cases) {
        shadesUntil = gameClock.getTime() + c.left;
        theGateway.renderFrame();
        EXPECT_FLOAT_EQ(the3dEngine->scene->getVPostOpacity(), c.opacity) << c.left;
        if (c.left > 0) {
            EXPECT_EQ(the3dEngine->scene->getVPostColour().getARGB(),
                      oxCColour(128, 64, 0, 255).getARGB());
        }
    }
}

TEST_F(frontEnd, TheFiveHundredThirteenthTextOfAFrameIsNotShown) {
    objpos at(10, 0, 20);
    for (int i = 0; i < 513; ++i)
        theGateway.queueText(whiteTextStyles[0], at, ("text " + std::to_string(i)).c_str(), FONT8,
                             5);
    EXPECT_EQ(screenTextCount, 512);
    theGateway.beginFrame();
    theGateway.endFrame();
    EXPECT_EQ(context()->log().count(font(FONT8), "print"), 512u);
    EXPECT_EQ(screenTextCount, 0);
    // The next frame takes texts again.
    context()->log().clear();
    theGateway.queueText(whiteTextStyles[0], at, "text 512", FONT8, 5);
    theGateway.beginFrame();
    theGateway.endFrame();
    ASSERT_EQ(context()->log().count(font(FONT8), "print"), 1u);
    EXPECT_EQ(context()->log().first("print")->args, "10,20,text 512");
}

TEST_F(frontEnd, QueuedTextsAreCutAndTakeTheirFontsAndColours) {
    const std::string longText(300, 'x');
    textColours colours;
    colours.colourA = oxCColour(1, 2, 3, 4);
    colours.flagA = 1;
    colours.colourB = oxCColour(5, 6, 7, 8);
    colours.flagB = 0;
    theGateway.queueText(colours, objpos(3.9f, 7.0f, -2.5f), longText.c_str(), FONT16, 42);
    theGateway.queueText(colours, objpos(), "no font", 7, 42);
    ASSERT_EQ(screenTextCount, 2);
    EXPECT_EQ(std::string(screenTexts[0].text).size(), 255u);
    EXPECT_EQ(screenTexts[0].x, 3);
    EXPECT_EQ(screenTexts[0].y, -2);
    EXPECT_EQ(screenTexts[0].layer, 42);
    EXPECT_EQ(screenTextFonts[0], fonts[FONT16]);
    EXPECT_EQ(screenTextFonts[1], nullptr);
    theGateway.queueTextCopy(colours, objpos(), std::string(5000, 'y').c_str(), FONT8, 1);
    EXPECT_EQ(std::string(screenTexts[2].text).size(), 255u);
    // Drawn with its colours; the flush puts the fonts' colours back.
    theGateway.beginFrame();
    fence::draw();
    EXPECT_EQ(font(FONT16)->textColour().getARGB(), oxCColour(1, 2, 3, 4).getARGB());
    EXPECT_FALSE(font(FONT16)->shadow());
    theGateway.endFrame();
    EXPECT_EQ(font(FONT16)->textColour().getARGB(), oxCColour(255, 255, 255, 255).getARGB());
    EXPECT_EQ(font(FONT16)->shadowColour().getARGB(), oxCColour(0, 0, 0, 255).getARGB());
}

TEST_F(frontEnd, TextsAreMeasuredInTheirFont) {
    objsize size;
    theGateway.measureText("abcde", size, FONT12);
    EXPECT_EQ(size.x, 40.0f);
    EXPECT_EQ(size.z, 12.0f);
    theGateway.measureText(nullptr, size, FONT12);
    EXPECT_EQ(size.x, 1.0f);
    EXPECT_EQ(size.z, 1.0f);
    // Without the font nothing is measured.
    objsize untouched(5, 5, 5);
    theGateway.measureText("abc", untouched, 9);
    EXPECT_EQ(untouched.x, 5.0f);
    theGateway.releaseFonts();
    theGateway.measureText("abc", untouched, FONT8);
    EXPECT_EQ(untouched.z, 5.0f);
}

TEST_F(frontEnd, PrintAtAlignsByTheTextsSize) {
    struct Case {
        int h, v;
        int x, y;
    } cases[] = {
        {0, 0, 100, 200}, {1, 0, 60, 200}, {2, 0, 80, 200}, {0, 1, 100, 184}, {2, 2, 80, 192}};
    for (const Case& c : cases) {
        theGateway.flushTextQueue();
        theGateway.printAt(objpos(100, 0, 200), "abcde", c.h, c.v, 3, FONT16); // 40 x 16
        ASSERT_EQ(screenTextCount, 1);
        EXPECT_EQ(screenTexts[0].x, c.x) << c.h << c.v;
        EXPECT_EQ(screenTexts[0].y, c.y) << c.h << c.v;
        EXPECT_EQ(screenTextFonts[0], fonts[FONT16]);
        EXPECT_EQ(screenTexts[0].layer, 3);
    }
}

TEST_F(frontEnd, PrintBelowPutsTheTextUnderThePreviousOne) {
    theGateway.printAt(objpos(10, 0, 50), "first", 0, 0, 1, FONT8);
    theGateway.printBelow(objpos(10, 0, 0), 4.0f, "second", "first", 0, 0, 1);
    ASSERT_EQ(screenTextCount, 2);
    EXPECT_EQ(screenTexts[1].y, 50 + 8 + 4);
    EXPECT_EQ(screenTexts[1].x, 10);
}

TEST_F(frontEnd, DrawTextPrintsAtOnce) {
    theGateway.drawText(FONT24, objpos(12, 0, 34), "100%");
    EXPECT_TRUE(context()->log().inOrder({"setRenderMode", "selectFont", "setColour"}));
    ASSERT_EQ(context()->log().count(font(FONT24), "print"), 1u);
    EXPECT_EQ(context()->log().first("print")->args, "12,34,100%");
}

TEST_F(frontEnd, TheEngineFlagToggles) {
    const bool before = renderContext->isEngineFlagSet();
    theGateway.toggleEngineFlag();
    EXPECT_NE(renderContext->isEngineFlagSet(), before);
    theGateway.toggleEngineFlag();
    EXPECT_EQ(renderContext->isEngineFlagSet(), before);
}

TEST(gateway, TheDebugCycleWrapsAfterThree) {
    gateway g;
    const int expected[] = {1, 2, 3, 0, 1};
    for (int e : expected) {
        g.cycleFrameIndex();
        EXPECT_EQ(g.debugCycle, e);
    }
}

TEST(gateway, WithoutADisplayOpenScreenShowsItsBoxAndFails) {
    const std::string old = std::getenv("JX_MODULE_DIR") ? std::getenv("JX_MODULE_DIR") : "";
    setenv("JX_MODULE_DIR", "/nonexistent-driver-folder", 1);
    winTestResetBoxes();
    gateway g;
    EXPECT_FALSE(g.openscreen());
    EXPECT_EQ(winTestBoxCount(), 1);
    EXPECT_STREQ(winTestLastBoxText(), "No DirectX compatible display found");
    EXPECT_STREQ(winTestLastBoxCaption(), "Error");
    g.closeScreen();
    setenv("JX_MODULE_DIR", old.c_str(), 1);
}

// An independent comb sort with the same gap rule (gap x 6 / 8, at least 1, until a pass of gap 1
// swaps nothing): equal keys must end in the same order, since the target search takes the first.
std::vector<sortPair> combSorted(std::vector<sortPair> v) {
    size_t gap = v.size();
    for (bool swapped = true; gap > 1 || swapped;) {
        gap = std::max<size_t>(1, gap * 6 / 8);
        swapped = false;
        for (size_t i = 0; i + gap < v.size(); ++i)
            if (v[i].key > v[i + gap].key) {
                std::swap(v[i], v[i + gap]);
                swapped = true;
            }
    }
    return v;
}

TEST(sortPairsAscending, MatchesAnIndependentCombSortTiesIncluded) {
    std::mt19937 random(77);
    for (int round = 0; round < 500; ++round) {
        // Few distinct keys make many ties; up to the target search's 16 pairs and beyond.
        const size_t count = random() % 40;
        const int32_t keys = 1 + int32_t(random() % 6);
        std::vector<sortPair> pairs;
        for (size_t i = 0; i < count; ++i)
            pairs.push_back({int32_t(i), int32_t(random() % uint32_t(keys)) * 1000});
        const std::vector<sortPair> want = combSorted(pairs);
        sortPairsAscending(pairs.data(), int32_t(pairs.size()));
        ASSERT_EQ(pairs.size(), want.size());
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].key, want[i].key) << round << " " << i;
            EXPECT_EQ(pairs[i].item, want[i].item) << round << " " << i;
        }
    }
}

TEST(sortPairsAscending, SortsByKeyWhateverTheOrder) {
    struct Case {
        std::vector<int32_t> keys;
    } cases[] = {{{}}, {{5}}, {{2, 1}}, {{5, 4, 3, 2, 1, 0, -1}}, {{3, 1, 3, 2, 1, 9, 0, 7, 7, 4}}};
    for (const Case& c : cases) {
        std::vector<sortPair> pairs;
        for (size_t i = 0; i < c.keys.size(); ++i)
            pairs.push_back({int32_t(i) + 100, c.keys[i]});
        sortPairsAscending(pairs.data(), int32_t(pairs.size()));
        for (size_t i = 1; i < pairs.size(); ++i)
            EXPECT_LE(pairs[i - 1].key, pairs[i].key);
        // Items travel with their keys.
        for (const sortPair& p : pairs)
            EXPECT_EQ(c.keys[size_t(p.item - 100)], p.key);
    }
}

} // namespace
