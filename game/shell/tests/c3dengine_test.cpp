// The engine front object on the test driver module: init's calls in order, no driver module,
// the search-path lists by language, the scene clean-up (a playing cut-scene sound keeps the
// soundtrack) and the teardown.
#include "audio/soundsystem.h"
#include "buildings/effectcleanup.h"
#include "buildings/sharedtextures.h"
#include "gui/gameoptions.h"
#include "ingame/pathmarkers.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxgroup.h"
#include "oxrenderdevice.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/cammap.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levelscene.h"
#include "shell/tests/tinywave.h"
#include "sndsound.h"
#include "tests/support/frontend.h"
#include "tests/support/mapobjects.h"
#include "world/fogofwar.h"
#include "world/objectmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using frontEnd = jxtest::FrontEndTest;

// The path list is read through static oxCFile calls, so it belongs to the program and not to one
// engine. Copying it out in index order lets the tests compare whole lists, where both content and
// order count.
std::vector<std::string> searchPaths() {
    std::vector<std::string> out;
    for (int i = 0; i < oxCFile::getPathCount(); ++i)
        out.push_back(oxCFile::getPath(i));
    return out;
}

TEST(C3dEngine, InitOpensTheScreenThroughTheDriverInOrder) {
    C3dEngine engine;
    ASSERT_TRUE(engine.init(nullptr, 640, 480));
    // The cast yields null for any context that is not the recording one, so the assertion below
    // both proves which driver was loaded and guards every later use of rc.
    auto* rc = dynamic_cast<oxtest::RecordingContext*>(engine.context);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), engine.context);
    EXPECT_TRUE(rc->log().inOrder({"setErrorCallback", "selectAdapter", "open", "setGamma",
                                   "setFogMode", "createWindow", "setPosition", "setSize",
                                   "createViewport", "setWindow", "createViewport", "setWindow"}))
        << rc->log().dump();
    // Arguments are logged as one comma-joined text, so a changed, added or swapped argument fails
    // the comparison. The screen size goes to open twice, as the first and the last pair.
    EXPECT_EQ(rc->log().first("open")->args, "640,480,3,1,640,480");
    EXPECT_EQ(rc->log().first("setGamma")->args, "0.8");
    EXPECT_EQ(rc->log().first("setFogMode")->args, "1");
    EXPECT_EQ(rc->log().first("createWindow")->args, "window2d") << "names are kept in lower case";
    EXPECT_EQ(rc->log().first("setPosition")->args, "0,0,1");
    EXPECT_EQ(rc->log().first("setSize")->args, "640,480,1");
    EXPECT_EQ(rc->log().all("createViewport")[0]->args, "viewport2d");
    EXPECT_EQ(rc->log().all("createViewport")[1]->args, "viewport3d");
    // Both members hold the same pointer: one window carries the 2d and the 3d viewport. Code that
    // releases it through one member must not release it again through the other.
    EXPECT_EQ(engine.window3d, engine.window2d);
    EXPECT_NE(engine.scene, nullptr);
    EXPECT_NE(engine.script, nullptr);
    // The leader view: no camera, a 2 x 2 window at (0, 0) of its own.
    ASSERT_NE(engine.leaderView, nullptr);
    EXPECT_EQ(engine.leaderView->camera, nullptr);
    EXPECT_EQ(rc->log().all("createWindow")[1]->args, "cam_map::");
    std::vector<std::string> leaderSizes;
    // The main window's setSize call is in the same log, so the calls are filtered by target.
    // Comparing the whole vector also demands that the leader window was sized exactly once.
    for (const oxtest::Call* c : rc->log().all("setSize"))
        if (c->target == engine.leaderView->window)
            leaderSizes.push_back(c->args);
    EXPECT_EQ(leaderSizes, std::vector<std::string>{"2,2,0"});
    EXPECT_TRUE(engine.renderSuspended);
    EXPECT_FALSE(engine.levelLoaded);
}

TEST(C3dEngine, TheAdapterComesFromTheSettings) {
    // Declared before the engine and therefore destroyed after it, so the pointer put in theJx
    // stays valid for the engine's whole life.
    gameOptions settings;
    settings.setAdapterIndex(0);
    theJx.settings = &settings;
    C3dEngine engine;
    ASSERT_TRUE(engine.init(nullptr, 800, 600));
    auto* rc = dynamic_cast<oxtest::RecordingContext*>(engine.context);
    EXPECT_EQ(rc->log().first("selectAdapter")->args, "0");
    EXPECT_EQ(rc->log().first("setSize")->args, "800,600,1");
}

TEST(C3dEngine, WithoutADriverModuleInitFailsAndMakesNoContext) {
    // getenv may return null, from which a std::string must not be built, hence the fallback. The
    // value is copied because a later setenv may invalidate the returned pointer.
    const std::string old = std::getenv("JX_MODULE_DIR") ? std::getenv("JX_MODULE_DIR") : "";
    const std::string empty = testing::TempDir() + "/no-drivers";
    std::filesystem::create_directories(empty);
    setenv("JX_MODULE_DIR", empty.c_str(), 1);
    {
        // The inner scope destroys the engine while the empty directory is still set, so the
        // destructor also runs after a failed init. The checks are EXPECT, not ASSERT, because an
        // early return would skip restoring the variable.
        C3dEngine engine;
        EXPECT_FALSE(engine.init(nullptr, 640, 480));
        EXPECT_EQ(engine.context, nullptr);
        EXPECT_EQ(oxCRenderDevice::getActiveContext(), nullptr);
        EXPECT_EQ(engine.scene, nullptr);
    }
    setenv("JX_MODULE_DIR", old.c_str(), 1);
}

TEST(C3dEngine, TheFrontEndListIsSetAtConstruction) {
    C3dEngine engine;
    const std::vector<std::string> paths = searchPaths();
    ASSERT_EQ(paths.size(), 18u);
    EXPECT_EQ(paths.front(), "..\\Symbols");
    EXPECT_EQ(paths[6], "..\\WorldData\\Demo\\Campain\\eng");
    EXPECT_EQ(paths.back(), "..\\GfxData\\Gui\\newpanel\\textures");
    // Going to the game list and back must give the same 18 entries. If either setter appended
    // instead of replacing, the list would come back longer.
    engine.setGameSearchPaths();
    engine.setFrontEndSearchPaths();
    EXPECT_EQ(searchPaths(), paths);
}

TEST(C3dEngine, TheGameListFollowsTheLanguage) {
    // The folder word and the wave suffix are separate columns because one cannot be derived from
    // the other: language 5 uses "pol" for the campaign but "-ita" for the waves. Numbers 6 and 9
    // fall back to English.
    struct Case {
        int language;
        const char* word;
        const char* wave;
    } cases[] = {{0, "eng", "-eng"}, {1, "fre", "-fre"}, {2, "ger", "-ger"}, {3, "spa", "-spa"},
                 {4, "ita", "-ita"}, {5, "pol", "-ita"}, {6, "eng", "-eng"}, {9, "eng", "-eng"}};
    gameOptions settings;
    theJx.settings = &settings;
    C3dEngine engine;
    for (const Case& c : cases) {
        settings.setLanguage(c.language);
        engine.setGameSearchPaths();
        const std::vector<std::string> paths = searchPaths();
        const std::string word = c.word;
        // The sum follows the list's layout: 23 fixed paths (0 to 22), the campaign folder (23),
        // three voice folders (24 to 26), the wave folder (27) and 11 closing paths (28 to 38), 39
        // in all. Checking it on every pass shows that each call replaces the previous list.
        EXPECT_EQ(paths.size(), 23u + 1 + 3 + 1 + 11) << c.language;
        EXPECT_EQ(paths[0], "..\\sfx");
        EXPECT_EQ(paths[22], "..\\WorldData\\Demo\\oxTexture");
        EXPECT_EQ(paths[23], "..\\WorldData\\Demo\\Campain\\" + word) << c.language;
        EXPECT_EQ(paths[24], "..\\sfx\\Generic\\wav\\" + word + "\\computer\\ingame");
        EXPECT_EQ(paths[26], "..\\sfx\\Generic\\wav\\" + word + "\\computer\\popups");
        EXPECT_EQ(paths[27], std::string("..\\WorldData\\Demo\\Wav") + c.wave) << c.language;
        EXPECT_EQ(paths.back(), "..\\GfxData\\Gui\\newpanel\\textures");
    }
    // The campaign folder without the language is the English one.
    settings.setLanguage(2);
    // The list is emptied first so that only the path from addCampaignPath remains. With language
    // 2 the game list would hold "ger" here, so "eng" shows that false ignores the setting.
    oxCFile::resetPaths();
    engine.addCampaignPath(false);
    EXPECT_EQ(searchPaths(), std::vector<std::string>{"..\\WorldData\\Demo\\Campain\\eng"});
}

// A cut-scene sound of the soundtrack cache: a short tone made by the test.
MovieSound* addMovieSound(const char* name) {
    jxtest::writeTinyWave(name);
    oxCFile file;
    // ASSERT_TRUE cannot be used here: it returns without a value, which does not compile in a
    // function returning a pointer.
    EXPECT_TRUE(file.open(name, oxFILE_READ));
    // The name gets its own buffer with room for the terminator, 8 bytes for "one.wav". Once
    // added, the record is left to the list, and the tests never delete it.
    auto* sound = new MovieSound{new char[std::strlen(name) + 1],
                                 new soundSample(file, 0, false, 1.0f), 2.0f};
    std::strcpy(sound->name, name);
    movieSounds.add(sound);
    return sound;
}

TEST_F(frontEnd, CleanSceneKeepsTheSoundtrackWhileASoundStillPlays) {
    sndOptions manual;
    // In manual mode the test itself pulls the audio through render, so the sound cannot run out
    // between play and cleanScene. The option is set before init.
    manual.manual = true;
    sndSetOptions(manual);
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    addMovieSound("one.wav");
    MovieSound* playing = addMovieSound("two.wav");
    ASSERT_TRUE(playing->sample->play(1.0f, false));
    the3dEngine->cleanScene();
    // Only "two.wav" was started, yet both entries remain: one playing sound holds back the whole
    // list, not just its own record.
    EXPECT_EQ(movieSounds.count, 2);
    // Once every sound has finished the whole list goes.
    std::vector<int16_t> out(2 * 441);
    theSoundSystem.getDevice()->render(out.data(), 441);
    ASSERT_TRUE(playing->sample->isFinished());
    the3dEngine->cleanScene();
    EXPECT_EQ(movieSounds.count, 0);
}

// The engine's end takes the soundtrack with it even while a sound still plays (a movie cut short
// by the program's end), and after the sound system has shut down it frees only the records: the
// samples went with the sound system (the sanitizers would report a leak or a double release).
TEST_F(frontEnd, TheEnginesEndReleasesTheSoundtrackWhilePlayingOrAfterTheSoundSystem) {
    for (const bool soundSystemFirst : {false, true}) {
        SCOPED_TRACE(soundSystemFirst ? "sound system shut down first" : "sound still playing");
        // The first pass ends with closeScreen, which leaves the3dEngine null, so the second pass
        // has to open the screen again.
        if (!the3dEngine)
            ASSERT_TRUE(theGateway.openscreen());
        sndOptions manual;
        manual.manual = true;
        sndSetOptions(manual);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
        jxtest::writeTinyWave("two.wav");
        MovieSound* playing = the3dEngine->findMovieSound("two.wav");
        ASSERT_NE(playing, nullptr);
        ASSERT_NE(playing->sample, nullptr);
        ASSERT_TRUE(playing->sample->play(1.0f, false));
        ASSERT_FALSE(playing->sample->isFinished());
        // From here on playing->sample is gone, so the test must not touch it; only the list's
        // count is checked afterwards.
        if (soundSystemFirst)
            theSoundSystem.shutdown();
        theGateway.closeScreen();
        EXPECT_EQ(movieSounds.count, 0);
        // On the second pass the sound system is already down, so shutdown has to accept a
        // repeated call.
        theSoundSystem.shutdown();
    }
}

TEST_F(frontEnd, CleanSceneClearsTheLevelInOrder) {
    // A camera list with a camera: it goes before the scene, taking its nodes with it.
    the3dEngine->cameraList = new cam_list;
    auto* node = new oxCCamera();
    node->rename("level camera");
    // The node has to be in the scene before addSceneCameras runs, since the list takes its
    // cameras from there.
    the3dEngine->scene->addChild(node);
    the3dEngine->cameraList->addSceneCameras(the3dEngine->scene, 1);
    theFogOfWar = new fogOfWar(512);
    theObjectMap = new ObjectMap(16);
    // A null entry is enough to raise the count and make the ring allocate, which the count and
    // capacity checks at the end rely on.
    the3dEngine->effectRings[0].add(nullptr);
    // The slot gets the engine's own address, not a node's, so cleanScene has to null it without
    // following or deleting the pointer.
    the3dEngine->parkingNodes[5] = reinterpret_cast<oxCNode*>(the3dEngine);
    loadSharedTextures(the3dEngine->scene);
    ASSERT_NE(getSharedTexture(5), nullptr);
    // A marker loop laid in the scene, and a group still waiting.
    jxtest::commanded unit(1, 5.0f, 5.0f);
    addPathMarkerGroup()->add(&unit);
    // The update turns the first group into a laid path. The second group is added after it and so
    // is still waiting when cleanScene runs; its link with the unit is set in both directions by
    // hand.
    updatePathMarkers();
    ASSERT_EQ(pathMarkerPaths().count, 1);
    unit.markerGroup = addPathMarkerGroup();
    unit.markerGroup->add(&unit);
    // The holder lives on the stack, so the clean-up may only drop it from the list, never delete
    // it.
    oxCGroup holder;
    registerTrailHolder(&holder);
    the3dEngine->cleanScene();
    EXPECT_EQ(getSharedTexture(5), nullptr);
    EXPECT_EQ(trailHolders().count, 0) << "the effects' lists were emptied";
    EXPECT_EQ(pathMarkerPaths().count, 0);
    EXPECT_EQ(unit.markerGroup, nullptr) << "the waiting group went, its unit's link with it";
    EXPECT_EQ(the3dEngine->cameraList, nullptr);
    EXPECT_EQ(theFogOfWar, nullptr);
    EXPECT_EQ(theObjectMap, nullptr);
    EXPECT_EQ(the3dEngine->parkingNodes[5], nullptr);
    EXPECT_EQ(the3dEngine->effectRings[0].count, 0);
    EXPECT_GT(the3dEngine->effectRings[0].capacity, 0) << "the storage stays";
}

TEST_F(frontEnd, ClosingTheScreenTearsTheEngineDown) {
    EXPECT_NE(oxCRenderDevice::getActiveContext(), nullptr);
    theGateway.closeScreen();
    EXPECT_EQ(the3dEngine, nullptr);
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), nullptr);
    // The search paths outlive single scenes but not the engine: its teardown empties the shared
    // list too.
    EXPECT_EQ(oxCFile::getPathCount(), 0);
}

TEST(C3dEngine, SmallHelpersDoWhatTheySay) {
    C3dEngine engine;
    oxCVector3d v;
    // The address check proves that the helper fills the caller's vector and returns a reference
    // to it, not to a copy.
    EXPECT_EQ(&C3dEngine::toVector3d(v, 1, 2, 3), &v);
    EXPECT_EQ(v.y, 2.0f);
    // No init has run on this engine, so loadScript has to return 0 without a context or scene.
    EXPECT_EQ(engine.loadScript("anything.oxs"), 0);
}

} // namespace
