// Tests of the profile run: the result lines, what the switches remove before the clock starts,
// the sun light, the movie and its camera, the objects' shadows and palettes, a run ended by
// Escape, two runs in a row, and the dialog's side: a line per run, emptied by another device,
// and the settings still written with their own symbols after a run.
#include "golden.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxnodeiterator.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "oxtexture.h"
#include "profilenodes.h"
#include "profilescene.h"
#include "setupdialog.h"
#include "setuptest.h"
#include "testprocess.h"
#include "windowpixels.h"

#include <SDL.h>

#include <cstdlib>

namespace {

// Drives profileScene and setupDialog through profile runs and checks the scene, lights, camera,
// picture and result lines they leave. Most tests fill the run's scene with Profile::build or load
// profiler.oxs, then call run with the switches under test. A run ends early through the global
// profileAbort, either set beforehand or raised by an Escape queued as a scripted step. That flag,
// the shadow code's sun light and the file search paths are shared by the whole process, so
// several tests reset the first two by hand. countOf counts nodes at any depth, the root included.
int countOf(oxCScene* scene, oxNodeType type) {
    oxCNodeIterator it;
    it.setRootNode(scene);
    int n = 0;
    for (oxCNode* node = it.findFirst(type); node; node = it.findNext())
        ++n;
    return n;
}

// Gives each test a render device, its context 0 and an open window; the tests create their own
// profileScene on top, which has to go before TearDown destroys the context.
class Profile : public SetupTest {
  protected:
    // The base fixture comes first. A failed ASSERT here makes googletest skip the test body but
    // still call TearDown.
    void SetUp() override {
        SetupTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        oxCFile::addPath("..\\GfxData\\Gui\\fonts");
        device = oxCRenderDevice::createDevice();
        context = device->createContext(0);
        ASSERT_NE(context, nullptr) << "the staged driver module";
        ASSERT_TRUE(window.create());
    }
    // Undoes SetUp in reverse: the window, the context, the device, then the base fixture. The
    // check on device covers a SetUp that stopped early.
    void TearDown() override {
        window.destroyWindow();
        if (device) {
            device->destroyContext(0);
            oxCRenderDevice::destroyDevice(device);
        }
        SetupTest::TearDown();
    }
    // The scene of a run: a first camera, a movie whose first child is a camera, a directional
    // light that is on, a hidden node, forces and emitters (one inside an object), objects.
    struct Parts {
        oxCCamera* first = nullptr;
        // Both movie pointers stay null when build is called without a movie.
        movieNode* movie = nullptr;
        oxCCamera* movieCamera = nullptr;
        oxCLight* sun = nullptr;
        typedNode* object = nullptr;
        typedNode* inner = nullptr;
    };
    // The order of the children is part of the fixture: p.first must be added before the others,
    // and the light that is off must precede the one that is on. The returned pointers are
    // borrowed, since the nodes hang in the scene. In all it adds two forces and two emitters, one
    // of the emitters under the hidden group.
    Parts build(oxCScene* scene, bool withMovie = true, bool cameraFirstInMovie = true) {
        Parts p;
        p.first = new oxCCamera;
        scene->addChild(p.first); // the first child: kept even when hidden
        p.first->setOption(OX_NODE_HIDDEN);
        if (withMovie) {
            p.movie = new movieNode(2.0f);
            scene->addChild(p.movie);
            // A dummy in front means the movie still has a camera, but not as its first child,
            // which is the case a run must refuse to time.
            if (!cameraFirstInMovie)
                p.movie->addChild(new typedNode(OX_NODE_TYPE_DUMMY));
            p.movieCamera = new oxCCamera;
            p.movie->addChild(p.movieCamera);
        }
        // Placed ahead of the sun so that a search which ignores the light's state would pick the
        // wrong one.
        auto* off = new oxCLight;
        off->setType(OX_LIGHT_DIRECTIONAL);
        off->setState(OX_LIGHT_OFF);
        scene->addChild(off);
        p.sun = new oxCLight;
        p.sun->setType(OX_LIGHT_DIRECTIONAL);
        scene->addChild(p.sun);
        auto* hidden = new typedNode(OX_NODE_TYPE_GROUP);
        hidden->setOption(OX_NODE_HIDDEN);
        hidden->addChild(new typedNode(OX_NODE_TYPE_EMITTER)); // goes with its parent
        scene->addChild(hidden);
        scene->addChild(new typedNode(OX_NODE_TYPE_FORCE));
        scene->addChild(new typedNode(OX_NODE_TYPE_EMITTER));
        p.object = new typedNode(OX_NODE_TYPE_OBJECT);
        p.inner = new typedNode(OX_NODE_TYPE_OBJECT);
        // A nested object and a nested force let the tests tell work on the scene's direct
        // children from work on the whole tree.
        p.object->addChild(p.inner);
        p.object->addChild(new typedNode(OX_NODE_TYPE_FORCE));
        scene->addChild(p.object);
        scene->addChild(new typedNode(OX_NODE_TYPE_MORPH));
        return p;
    }
    oxCRenderDevice* device = nullptr;
    oxCRenderContext* context = nullptr;
    profileWindow window;
};

TEST(ProfileResult, LinesForAnAbortANonTimedSceneAndATimedRun) {
    // The rate is worked out for 1000 frames: 1000 / 20.000 s = 50.000, and below 1000 / 12.345 s
    // = 81.004.
    EXPECT_EQ(profileResultLine("profiler.oxs", false, 20000),
              "20.000 secs for script... 50.000 fps");
    EXPECT_EQ(profileResultLine("profiler.oxs", false, 12345),
              "12.345 secs for script... 81.004 fps");
    // The abort flag wins over the time, which is a valid one here.
    EXPECT_EQ(profileResultLine("profiler.oxs", true, 20000), "Escape pressed - profile aborted");
    // The special answers of run travel in the same argument as the milliseconds, so they must be
    // told apart before any rate is worked out.
    EXPECT_EQ(profileResultLine("profiler.oxs", false, profileScene::kNotTimed),
              "profiler.oxs has no movie with a camera - nothing timed");
    EXPECT_EQ(profileResultLine("profiler.oxs", false, profileScene::kSceneMissing),
              "profiler.oxs is not there - nothing timed");
    EXPECT_EQ(profileResultLine("profiler.oxs", false, profileScene::kSceneUnreadable),
              "profiler.oxs does not read - nothing timed");
    // A time of zero must give a rate of zero and not a division by it.
    EXPECT_EQ(profileResultLine("profiler.oxs", false, 0), "0.000 secs for script... 0.000 fps");
}

TEST_F(Profile, SwitchedOffForcesAndEmittersAndHiddenNodesAreGoneBeforeTheClock) {
    profileScene run(&window, context, 0);
    ASSERT_TRUE(run.isOpen());
    const Parts p = build(run.getScene());
    profileAbort = true; // no timed frame
    // No file of this name is there, yet the run goes on with the nodes already built, because
    // they include a movie with a camera. After the file name come the shadow switch, the two
    // terrain switches, forces and particles; the last two are off here.
    EXPECT_GE(run.run("none.oxs", true, true, true, false, false, "loading", "%3.3f"), 0);
    oxCScene* scene = run.getScene();
    EXPECT_EQ(run.getFramesDrawn(), 0);
    // Zero means that the force inside the object went too, not just the one directly under the
    // scene.
    EXPECT_EQ(countOf(scene, OX_NODE_TYPE_FORCE), 0);
    EXPECT_EQ(countOf(scene, OX_NODE_TYPE_EMITTER), 0);
    EXPECT_EQ(countOf(scene, OX_NODE_TYPE_GROUP), 0) << "the hidden node";
    EXPECT_EQ(scene->getFirstChild(), p.first) << "the scene's first child stays, hidden or not";
    EXPECT_EQ(run.getMovie(), p.movie);
    EXPECT_EQ(scene->getCamera(), p.movieCamera);
}

TEST_F(Profile, SwitchedOnForcesAndEmittersStay) {
    profileScene run(&window, context, 0);
    ASSERT_TRUE(run.isOpen());
    build(run.getScene());
    profileAbort = true;
    run.run("none.oxs", true, true, true, true, true, "loading", "%3.3f");
    // Both built forces remain, the nested one included; of the two emitters only the one outside
    // the hidden group does.
    EXPECT_EQ(countOf(run.getScene(), OX_NODE_TYPE_FORCE), 2);
    EXPECT_EQ(countOf(run.getScene(), OX_NODE_TYPE_EMITTER), 1) << "the hidden node's went";
}

TEST_F(Profile, ShadowsOffSetNoSunLightAndShadowsOnMakeTheLightTheSun) {
    for (bool shadows : {false, true}) {
        // The sun light is static and could be left from an earlier run, so it is cleared to make
        // sure that a value seen below was set by this run.
        oxCShadow::setSunLight(nullptr);
        profileScene run(&window, context, 0);
        ASSERT_TRUE(run.isOpen());
        const Parts p = build(run.getScene());
        oxCTexture shadowTexture;
        p.object->shadowTexture = &shadowTexture;
        profileAbort = true;
        run.run("none.oxs", shadows, true, true, true, true, "loading", "%3.3f");
        EXPECT_EQ(shadowTexture.getUploadFlag(), shadows) << "marked as a shadow texture";
        // The light is found with shadows on or off; only its use as the sun depends on the
        // switch.
        EXPECT_EQ(run.getLight(), p.sun) << "the first directional light that is on";
        EXPECT_EQ(oxCShadow::getSunLight(), shadows ? p.sun : nullptr);
        EXPECT_EQ(p.sun->getFlag(OX_LIGHT_SHADOW), shadows);
        // Objects under the scene cast the complex shadow, those inside them none.
        EXPECT_EQ(p.object->shadow, shadows ? oxSHADOW_COMPLEX : oxSHADOW_SIMPLE);
        EXPECT_EQ(p.inner->shadow, shadows ? oxSHADOW_NONE : oxSHADOW_SIMPLE);
        // The palettes do not depend on the shadow switch: the object under the scene gets palette
        // 0, the nested one keeps -1.
        EXPECT_EQ(p.object->getPaletteOverride(), 0);
        EXPECT_EQ(p.inner->getPaletteOverride(), -1);
        // The light belongs to this pass's scene, so the static pointer must not outlive it.
        oxCShadow::setSunLight(nullptr);
    }
}

TEST_F(Profile, WithoutAMovieWhoseFirstChildIsACameraNothingIsTimed) {
    // The first pass has no movie at all, the second one whose first child is a dummy. Neither
    // queues a key nor sets profileAbort, so run has to return by itself.
    for (bool withMovie : {false, true}) {
        profileScene run(&window, context, 0);
        ASSERT_TRUE(run.isOpen());
        const Parts p = build(run.getScene(), withMovie, false);
        EXPECT_EQ(run.run("none.oxs", true, true, true, true, true, "loading", "%3.3f"),
                  profileScene::kSceneMissing);
        EXPECT_EQ(run.getFramesDrawn(), 0);
        EXPECT_EQ(run.getScene()->getCamera(), p.first) << "no other node becomes the camera";
    }
}

TEST_F(Profile, ASceneFileThatIsNotThereDoesNotReadOrHasNoMovieIsToldApart) {
    // This text breaks off inside a camera entry. The other file is well formed but holds a camera
    // and no movie, so it reads and still gives nothing to time.
    oxtest::writeBytes(root / "bin" / "broken.oxs",
                       "scene ( )\ncamera ( node ( name(\"a\") ) near(");
    oxtest::writeBytes(
        root / "bin" / "still.oxs",
        "scene (\n)\ncamera (\n\tnode (\n\t\tname(\"still\")\n\t\tparent(\"scene\")\n\t)\n"
        "\tnear(1.0)\n\tfar(2000.0)\n\tfov(60.0)\n\ttype(perspective)\n)\n");
    const struct {
        const char* file;
        int32_t answer;
    } cases[] = {{"missing.oxs", profileScene::kSceneMissing},
                 {"broken.oxs", profileScene::kSceneUnreadable},
                 {"still.oxs", profileScene::kNotTimed}};
    // The scene starts empty in each pass, so the answer depends on the file alone.
    for (const auto& c : cases) {
        profileScene run(&window, context, 0);
        ASSERT_TRUE(run.isOpen());
        EXPECT_EQ(run.run(c.file, false, true, true, true, true, "loading", "%3.3f"), c.answer)
            << c.file;
    }
}

TEST_F(Profile, EscapeEndsATimedRunEarly) {
    profileScene run(&window, context, 0);
    ASSERT_TRUE(run.isOpen());
    build(run.getScene());
    // The steps are taken while the run pumps its window, so Escape arrives after a few frames
    // instead of before the first.
    queue("wait 3\nkey escape\n");
    const int32_t ms = run.run("none.oxs", true, true, true, true, true, "loading", "%3.3f fps");
    EXPECT_TRUE(profileAbort);
    EXPECT_GE(ms, 0);
    // The frame count is only bounded, since the number of steps passed per frame is not what this
    // test is about.
    EXPECT_GE(run.getFramesDrawn(), 1);
    EXPECT_LT(run.getFramesDrawn(), 10);
    // Animation time moves by a fixed 0.002 per frame, whatever the real clock says: three frames
    // give 0.006. This is what makes runs on different machines draw the same frames.
    EXPECT_FLOAT_EQ(oxCAnimator::getTime(), 0.002f * float(run.getFramesDrawn()));
    EXPECT_EQ(profileResultLine("profiler.oxs", profileAbort, ms),
              "Escape pressed - profile aborted");
}

TEST_F(Profile, TheTerrainFollowsTheSwitchesEveryFrame) {
    for (bool on : {false, true}) {
        profileScene run(&window, context, 0);
        ASSERT_TRUE(run.isOpen());
        build(run.getScene());
        auto* map = static_cast<oxCMap*>(oxCNode::createNode(OX_NODE_TYPE_MAP));
        ASSERT_NE(map, nullptr);
        run.getScene()->addChild(map);
        // The map starts with the reflection flag set, both extra layers shown and detailsOn
        // opposite to the switch, so that the run itself must bring about each change checked
        // below.
        map->setFlag(OX_MAP_REFLECTION);
        map->showLayer(OX_MAP_LAYER_FOG, true);
        map->showLayer(OX_MAP_LAYER_MARKERS, true);
        oxCMap::detailsOn = !on;
        queue("wait 10\nkey escape\n");
        run.run("none.oxs", false, on, on, true, true, "loading", "%3.3f");
        ASSERT_GE(run.getFramesDrawn(), 1);
        EXPECT_EQ(oxCMap::detailsOn, on);
        EXPECT_EQ(map->getFlag(OX_MAP_REFLECTION), on) << "cleared only with reflections off";
        // Fog and markers are hidden whichever way the switches stand, while the land layer stays
        // visible.
        EXPECT_FALSE(map->isLayerVisible(OX_MAP_LAYER_FOG));
        EXPECT_FALSE(map->isLayerVisible(OX_MAP_LAYER_MARKERS));
        EXPECT_TRUE(map->isLayerVisible(OX_MAP_LAYER_LAND));
        // A flag left set would end the next pass before its first timed frame.
        profileAbort = false;
    }
}

TEST_F(Profile, TwoRunsInARowEachOpenAFreshScene) {
    for (int i = 0; i < 2; ++i) {
        profileScene run(&window, context, 0);
        ASSERT_TRUE(run.isOpen()) << "run " << i;
        // The count includes the root that the walk starts from, so 1 means a scene without
        // children and nothing left from the run before.
        EXPECT_EQ(countOf(run.getScene(), OX_NODE_TYPE_ANY), 1) << "only the scene root";
        build(run.getScene());
        // With no wait ahead of it, Escape is the first step the run meets.
        queue("key escape\n");
        run.run("none.oxs", true, true, true, true, true, "loading", "%3.3f");
        EXPECT_TRUE(profileAbort);
        profileAbort = false;
    }
}

TEST_F(Profile, TheShippedSceneAndTeamPalettesLoadAndTheRunEndsCleanly) {
    profileScene run(&window, context, 0);
    ASSERT_TRUE(run.isOpen());
    // The shipped scene refers to models and textures in these folders, so they have to be on the
    // search path before run loads it.
    for (const char* folder : {"..\\GfxData\\Common\\oxModels", "..\\GfxData\\Common\\oxTexture",
                               "..\\GfxData\\Fx\\oxTexture"})
        oxCFile::addPath(folder);
    queue("key escape\n");
    const int32_t ms =
        run.run("profiler.oxs", true, true, true, true, true, "loading", "%3.3f fps");
    oxCScene* scene = run.getScene();
    EXPECT_EQ(scene->getNumTeamPalettes(), 9);
    // An ASSERT, because the next line uses the map.
    ASSERT_NE(scene->getMap(), nullptr);
    EXPECT_EQ(scene->getMap()->getGridDim(), 128);
    EXPECT_EQ(countOf(scene, OX_NODE_TYPE_SKYBOX), 1);
    EXPECT_EQ(countOf(scene, OX_NODE_TYPE_LIGHT), 1) << "the hidden lamp is removed";
    EXPECT_EQ(countOf(scene, OX_NODE_TYPE_EMITTER), 2) << "the chimney's and the fire's";
    EXPECT_EQ(countOf(scene, OX_NODE_TYPE_FORCE), 1) << "the wind";
    ASSERT_EQ(countOf(scene, OX_NODE_TYPE_MORPH), 1) << "the walker";
    EXPECT_EQ(scene->findNode(oxCName("walker"))->getShadowMode(), oxSHADOW_COMPLEX);
    ASSERT_NE(run.getLight(), nullptr);
    EXPECT_EQ(oxCShadow::getSunLight(), run.getLight());
    // The houses under the scene cast the complex shadow from a marked texture; the roof inside
    // the barn casts none of its own.
    for (const char* name : {"farmhouse", "barn"}) {
        oxCNode* house = scene->findNode(oxCName(name));
        ASSERT_NE(house, nullptr) << name;
        EXPECT_EQ(house->getParent(), scene) << name;
        EXPECT_EQ(house->getShadowMode(), oxSHADOW_COMPLEX) << name;
        oxCTexture* shadow = house->getShadowTexture(context);
        ASSERT_NE(shadow, nullptr) << name;
        EXPECT_TRUE(shadow->getUploadFlag()) << name;
    }
    oxCNode* roof = scene->findNode(oxCName("barnroof"));
    ASSERT_NE(roof, nullptr);
    EXPECT_EQ(roof->getShadowMode(), oxSHADOW_NONE);
    // Cleared while run and its scene still exist, so that no later test meets a pointer to a
    // light that is gone.
    oxCShadow::setSunLight(nullptr);
    // The scene's camera flight is the time line: the run is timed, through the flight's camera,
    // until Escape stops it.
    EXPECT_NE(ms, profileScene::kNotTimed);
    EXPECT_TRUE(profileAbort);
    profileAbort = false;
    ASSERT_NE(scene->getCamera(), nullptr);
    EXPECT_STREQ(scene->getCamera()->getName().getString(), "flightcam");
}

TEST_F(Profile, TheShippedSceneLosesItsForceAndEmittersWithTheirSwitchesOff) {
    for (const char* folder : {"..\\GfxData\\Common\\oxModels", "..\\GfxData\\Common\\oxTexture",
                               "..\\GfxData\\Fx\\oxTexture"})
        oxCFile::addPath(folder);
    // The rows take the switches one at a time and then together, which shows that each removes
    // its own kind of node and leaves the other: with forces off, both emitters stay; with
    // particles off, the wind stays.
    const struct {
        bool forces, particles;
        int forceNodes, emitterNodes;
    } cases[] = {{false, true, 0, 2}, {true, false, 1, 0}, {false, false, 0, 0}};
    for (const auto& c : cases) {
        profileScene run(&window, context, 0);
        ASSERT_TRUE(run.isOpen());
        // Set again in each pass, so the scene is loaded and stripped but no timed frame is drawn.
        profileAbort = true;
        run.run("profiler.oxs", false, true, true, c.forces, c.particles, "loading", "%3.3f");
        EXPECT_EQ(run.getFramesDrawn(), 0);
        EXPECT_EQ(countOf(run.getScene(), OX_NODE_TYPE_FORCE), c.forceNodes) << c.forces;
        EXPECT_EQ(countOf(run.getScene(), OX_NODE_TYPE_EMITTER), c.emitterNodes) << c.particles;
        EXPECT_NE(run.getScene()->findNode(oxCName("farmhouse")), nullptr)
            << "the chimney's smoke goes alone";
    }
}

TEST_F(Profile, GoldenImageOfTheShippedScenesFirstFrame) {
    profileScene run(&window, context, 0);
    ASSERT_TRUE(run.isOpen());
    for (const char* folder : {"..\\GfxData\\Common\\oxModels", "..\\GfxData\\Common\\oxTexture",
                               "..\\GfxData\\Fx\\oxTexture"})
        oxCFile::addPath(folder);
    // One timed frame (its pump of the window lets two passes go by), then Escape; a fixed text
    // where the frame rate would change the picture.
    queue("wait 2\nkey escape\n");
    run.run("profiler.oxs", true, true, true, true, true, "loading", "first frame");
    // The golden image is of frame one; another count would mean a later point of the camera
    // flight, and the comparison would say nothing useful.
    EXPECT_EQ(run.getFramesDrawn(), 1);
    // This local hides the fixture's member of the same name: it is the graphics device behind the
    // window, whose picture is compared.
    gfxDevice* device = gfxTestDeviceOnWindow(window.getHandle());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "profile_first_frame"));
    oxCShadow::setSunLight(nullptr);
}

// On a display of the test's own without a window manager, where X keeps the full-screen
// profile window at its first size. Video must start on it, so the test needs a process of its
// own, as CTest runs every test.
class ProfileOnADisplay : public Profile {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp with started still false, so TearDown leaves the base
        // fixture alone, which was never set up.
        if (SDL_WasInit(SDL_INIT_VIDEO))
            GTEST_SKIP() << "video already runs in this process";
        std::string error;
        ASSERT_TRUE(display.start(1280, 1024, error)) << error;
        // The environment has to be in place before Profile::SetUp opens the window, because SDL
        // chooses its video driver and display when video starts.
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("JX_WINDOWED");
        // Set before the base SetUp, so that a failure inside it is still cleaned up by TearDown.
        started = true;
        Profile::SetUp();
    }
    // Video stays on the display to the end of the process: the graphics libraries stay
    // loaded, so that the leak check knows theirs.
    void TearDown() override {
        if (started)
            Profile::TearDown();
    }
    jxtest::VirtualDisplay display;
    bool started = false;
};

TEST_F(ProfileOnADisplay, AFullScreenRunThatXKeepsSmallShowsTheWholeFrameInTheWindow) {
    // The whole test rests on a full-screen window; in any other mode the comparison would prove
    // nothing.
    ASSERT_EQ(winGetMode(window.getHandle()), winModeFullscreen);
    profileScene run(&window, context, 0);
    ASSERT_TRUE(run.isOpen());
    for (const char* folder : {"..\\GfxData\\Common\\oxModels", "..\\GfxData\\Common\\oxTexture",
                               "..\\GfxData\\Fx\\oxTexture"})
        oxCFile::addPath(folder);
    // A few frames: the window shows the last, which the back buffer still holds.
    queue("wait 10\nkey escape\n");
    run.run("profiler.oxs", true, true, true, true, true, "loading", "first frame");
    ASSERT_GE(run.getFramesDrawn(), 1);
    // Two pictures of the same frame are taken, one from the back buffer and one from the window
    // as X shows it.
    const dx8golden::Picture frame =
        dx8golden::readBackBuffer(gfxTestDeviceOnWindow(window.getHandle()));
    const dx8golden::Picture shown = windowPixelsOnX(window.getHandle());
    // The display is 1280 by 1024, so 640 by 480 confirms that the window kept its first size. The
    // sizes are asserted before the pictures are compared.
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    ASSERT_EQ(frame.width, 640);
    // The window shows the frame whole, its text in the corner, not a magnified part of it.
    dx8golden::Picture off;
    const testing::AssertionResult same = dx8golden::withinTolerance(shown, frame, {}, &off);
    // The picture is saved only on a mismatch, to show what the window held.
    if (!same)
        dx8golden::savePng(dx8golden::artefactFolder() + "/profile_on_x.png", shown);
    EXPECT_TRUE(same);
    oxCShadow::setSunLight(nullptr);
}

// Built on SetupTest and not on Profile, because setupDialog brings its own render device and
// context.
class ProfileDialog : public SetupTest {};

TEST_F(ProfileDialog, EachRunAddsALineAndTheSettingsAreStillWrittenWithTheirSymbols) {
    gfxTestSetAdapters({adapter("Card A", {{640, 480}}), adapter("Card B", {{640, 480}})});
    {
        // The inner block matters: the dialog's destructor writes the settings file, so the text
        // can be read only after the block ends.
        setupDialog dialog;
        dlgListBox results;
        // 1010 is IDC_PROFILE. The steps and calls queued here run in order once doModal pumps
        // them, so the Escape ends the profile run and leaves the dialog open.
        queue("press 1010\nkey escape\n");
        // The calls capture results by reference, so it must live until doModal returns. It is
        // attached in the first call, when the dialog's controls exist, and used again in the
        // second.
        dlgQueueCall([&](dlgDialog& d) {
            results.attach(&d, IDC_RESULTS);
            EXPECT_EQ(results.getCount(), 1);
        });
        queue("press 1010\nkey escape\n");
        dlgQueueCall([&](dlgDialog& d) {
            EXPECT_EQ(results.getCount(), 2);
            // The hidden button still holds the focus after the run.
            EXPECT_EQ(d.getFocus(), IDC_FOCUS);
            // Choosing the other adapter empties the list, as the lines in it were measured on the
            // first one.
            ASSERT_TRUE(d.pickRow(IDC_DEVICES, 1));
            EXPECT_EQ(results.getCount(), 0);
        });
        queue("press 1\n");
        EXPECT_EQ(dialog.doModal(), dlgIDOK);
    }
    const std::string text = savedText();
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // the options block.
    EXPECT_EQ(text.rfind("options (\n", 0), 0u) << text;
    EXPECT_NE(text.find("\t\tname(\"Card B\",on)\n"), std::string::npos);
}

} // namespace
