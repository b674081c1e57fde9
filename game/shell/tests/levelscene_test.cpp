// Level scene loading over scene files written in the test's folder: the steps of the load, the
// choice of the base scene, a missing level or map, the soundtrack's timing and cache, the movie
// callback, the frame hook and the territory display.
#include "audio/soundsystem.h"
#include "buildings/sharedtextures.h"
#include "gui/gameoptions.h"
#include "oxcamera.h"
#include "oxcrypt.h"
#include "oxfile.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmovie.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "oxsprite.h"
#include "oxtexture.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/cammap.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levelscene.h"
#include "shell/sceneaids.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/loadingbar.h"
#include "tests/support/playertable.h"
#include "world/shot.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// A WAV file of 8-bit mono sound at the rate: bytes of silence after the header; with
// noData the data chunk is named otherwise.
std::string wave(uint32_t dataBytes, uint32_t bytesPerSecond, bool noData = false) {
    std::string s;
    // RIFF numbers are little-endian, so both lambdas append the lowest byte first.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += char(v >> (8 * i) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        s += char(v & 0xFF);
        s += char(v >> 8);
    };
    s += "RIFF";
    // The RIFF size leaves out its own eight-byte chunk head: a header of 44 bytes plus the data,
    // less 8, is 36 + dataBytes.
    u32(36 + dataBytes);
    s += "WAVEfmt ";
    // A format chunk of 16 bytes: PCM, one channel, the sample rate, the byte rate, a block of one
    // byte, 8 bits. With one byte per sample the sample rate and the byte rate are the same
    // number, which is why the parameter is written twice.
    u32(16);
    u16(1);
    u16(1);
    u32(bytesPerSecond);
    u32(bytesPerSecond);
    u16(1);
    u16(8);
    // Only the chunk's name changes. Its size and bytes stay, so a reader that finds no duration
    // has failed on the name and not on a shorter file.
    s += noData ? "junk" : "data";
    u32(dataBytes);
    // Eight-bit WAV samples are unsigned, so silence is the middle value 0x80 and not zero.
    s += std::string(dataBytes, char(0x80));
    return s;
}

// Scene text for one named node under the scene. The tests write it into a file as a mark: if
// find() returns the node after a load, that file was read.
std::string dummyNode(const std::string& name) {
    return "dummy ( node ( name(\"" + name + "\") parent(\"scene\") ) )\n";
}

// The level: a 32-grid map scaled (2, 3, 2) and lifted 0.5, a camera, two lights (the first
// with its rotation locked), an animated sprite, and a node with the reflected option.
const char* const kLevelWithMap =
    "scene ( )\n"
    "map ( node ( name(\"terrain\") parent(\"scene\") "
    "scale(2.0,3.0,2.0) ) size(32,24,24) scale(0.02) water(70) )\n"
    "camera ( node ( name(\"cam1\") parent(\"scene\") translation(10.0,20.0,30.0) ) )\n"
    "light ( node ( name(\"sun\") parent(\"scene\") options(lockrotation) ) type(directional) )\n"
    "light ( node ( name(\"lamp\") parent(\"scene\") ) type(point) )\n"
    "sprite ( node ( name(\"spark\") parent(\"scene\") ) )\n"
    "dummy ( node ( name(\"shiny\") parent(\"scene\") options(reflection) ) )\n";

// The entries and the spacing between them give 1 + 3 + 1 = 5 frames, the count the load test
// starts from. The camera hangs under the movie's node and not under the scene, so it cannot be
// taken for the player's camera.
const char* const kMovie = "scene ( )\n"
                           "movie ( node ( name(\"intro\") parent(\"scene\") )\n"
                           "  frame ( camera(0) frame(0) duration(1) ) spacing(3)\n"
                           "  frame ( camera(0) frame(0) duration(1) ) layerinta(\"talk.wav\") )\n"
                           "camera ( node ( name(\"introcam\") parent(\"intro\") ) )\n";

// Settings whose speech volume a test sets.
class testSettings : public gameOptions {
  public:
    using baseOptions::speechVolume;
};

// Every test writes its scene, movie and sound files by relative name into its own folder and then
// drives the front end's engine over them. Nodes are looked up by name after each load, because a
// load replaces what the scene held.
class levelScene : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        // The game reads its options through this pointer, so a test changes the reflections or
        // the speech volume simply by writing to the fixture's member.
        theJx.settings = &settings;
    }
    void TearDown() override {
        // The table is global, so each entry is taken by reference and cleared as well as deleted;
        // otherwise the next test would find pointers to deleted territories.
        for (territory*& t : territories) {
            delete t;
            t = nullptr;
        }
        numTerritories = 0;
        // This releases nothing while a sound is still playing, so a test that starts one has to
        // stop it before it ends.
        releaseFinishedMovieSounds();
        FrontEndTest::TearDown();
    }
    void write(const std::string& file, const std::string& text) { oxtest::writeBytes(file, text); }
    // Gives null when the scene has no node of that name, which the tests also use to show that a
    // file was not read.
    oxCNode* find(const char* name) { return engine->scene->findNode(oxCName(name)); }
    C3dEngine* engine = nullptr;
    testSettings settings;
};

TEST_F(levelScene, LoadsTheLevelInItsStepsOverASceneFixture) {
    // Of the three base scenes only this one is written. With the demo switch off it is the one
    // read whichever driver is set.
    write("desertBase.oxs", "scene ( )\n" + dummyNode("base_desert"));
    write("level07.qlv.map", kLevelWithMap);
    write("level07.movie", kMovie);
    // 4000 bytes at 8000 a second last half a second, the length expected of the movie's cue
    // below.
    write("talk.wav", wave(4000, 8000));
    write("TrackingCam.oxs", "scene ( )\ncamera ( node ( name(\"TrackingCam\") parent(\"scene\") "
                             ") )\n");
    // Switched on before the load, because the map's reflection flag is set from it while loading.
    settings.getCurrentDisplay()->reflections = VIDEO_SWITCH_ON;
    jxtest::clearJournal();

    jxtest::LoadingBarWatch bar;
    // The second argument tells the load to leave the movie out; false asks for it.
    ASSERT_TRUE(engine->loadLevelScene("level07.qlv.map", false));
    EXPECT_TRUE(engine->levelLoaded);

    // Base scene, shared textures, the camera list with the level's cameras: the one under the
    // scene is the player's, and its box is built.
    EXPECT_NE(find("base_desert"), nullptr);
    ASSERT_NE(getSharedTexture(14), nullptr);
    EXPECT_STRCASEEQ(getSharedTexture(14)->getName().getString(), "comapss");
    ASSERT_NE(engine->cameraList, nullptr);
    camera* player = engine->cameraList->getCamera();
    ASSERT_NE(player, nullptr);
    // Cast to the node base so that both sides are compared as the same pointer type.
    EXPECT_EQ(static_cast<oxCNode*>(player->getCameraNode()), find("cam1"));
    EXPECT_EQ(player->getCameraBoxCorner(0, 1), oxCVector3d(8192, 6, 0));
    EXPECT_EQ(player->getCameraBoxCorner(4, 2), oxCVector3d(8192, 24, 8192));
    // Checked first, since front() of an empty list is undefined.
    ASSERT_FALSE(bar.lengths().empty());
    EXPECT_EQ(bar.lengths().front(), bar.lengthOf(0.1f));

    // The map: flags, measures, detail, layers.
    oxCMap* map = engine->map;
    ASSERT_NE(map, nullptr);
    // The value runs against the name: it is 1 when the level has a map and 0 when it has none, as
    // the test without a map expects.
    EXPECT_EQ(engine->mapLessFlag, 1);
    EXPECT_TRUE(map->getFlag(OX_MAP_OPTION_TWO));
    EXPECT_TRUE(map->getFlag(OX_MAP_REFLECTION));
    EXPECT_TRUE(map->getFlag(OX_MAP_TERRITORY_BORDERS));
    EXPECT_FALSE(map->getFlag(OX_MAP_CHECKERBOARD));
    EXPECT_EQ(engine->gridSize[0], 32);
    EXPECT_EQ(engine->gridSize[2], 32);
    EXPECT_EQ(engine->mapScale, oxCVector3d(2, 3, 2));
    // The node's vertical scale times the map's own scale times the water level: 3 * 0.02 * 70 =
    // 4.2.
    EXPECT_NEAR(engine->waterHeight, 3 * 0.02f * 70, 1e-5);
    EXPECT_EQ(engine->waterHeightCopy, engine->waterHeight);
    // The grid's 32 cells times the node's horizontal scale of 2.
    EXPECT_FLOAT_EQ(engine->mapSide(), 64.0f);
    EXPECT_TRUE(map->getDetailOptions().distanceFade);
    EXPECT_EQ(map->getDetailOptions().fadeStart, 30.0f);
    EXPECT_EQ(map->getDetailOptions().fadeEnd, 50.0f);
    EXPECT_TRUE(map->isLayerVisible(OX_MAP_LAYER_MARKERS));
    EXPECT_FALSE(map->isMarkerActive(OX_MAP_MARKER_1));
    EXPECT_FALSE(map->isMarkerActive(OX_MAP_MARKER_2));
    EXPECT_EQ(engine->scene->getFogMode(), 0);
    EXPECT_EQ(engine->scene->getGridMode(), 0);
    EXPECT_EQ(map->getMinimumGlobalRes(), 2.0f);

    // Lights: the first is the sun, option 8 cleared.
    ASSERT_NE(engine->lights[0], nullptr);
    // Lights keep the order of the scene file, and the first slot left over is null.
    EXPECT_EQ(engine->lights[0]->getName(), oxCName("sun"));
    EXPECT_EQ(engine->lights[1]->getName(), oxCName("lamp"));
    EXPECT_EQ(engine->lights[2], nullptr);
    EXPECT_EQ(oxCShadow::getSunLight(), engine->lights[0]);
    // The scene file locks the sun's rotation, so a zero here shows that the load took the option
    // off again.
    EXPECT_EQ(engine->lights[0]->getOptions() & 0x8u, 0u);

    // The movie: its camera selected, two frames more, the soundtrack timed, the callback.
    ASSERT_NE(engine->movie, nullptr);
    // The engine keeps the movie twice, as a movie and as a plain node; both must be the same
    // object.
    EXPECT_EQ(static_cast<oxCNode*>(engine->movie), engine->movieNode);
    // Five frames come from the file and the load adds two.
    EXPECT_EQ(engine->movie->getNumFrames(), 5 + 2);
    EXPECT_TRUE(trackingCamPresent);
    EXPECT_EQ(engine->scene->getCamera(), find("introcam"));
    EXPECT_EQ(oxCMovie::getCallback(), &onMovieEvent);
    ASSERT_EQ(engine->movie->getSoundtrackSize(), 1);
    // The first sound starts at a tenth of a second whatever the step rate; its length is the half
    // second written above.
    EXPECT_FLOAT_EQ(engine->movie->getSound(0)->start, 0.1f);
    EXPECT_FLOAT_EQ(engine->movie->getSound(0)->length, 0.5f);

    // The shadow texture, markers, sprites, options, the tracking camera, collisions.
    ASSERT_NE(engine->shadowTexture, nullptr);
    EXPECT_EQ(engine->shadowTexture->getName(), oxCName("robotshadow"));
    EXPECT_STREQ(engine->shadowTexture->getFilename(), "robshad_a.tga");
    // The scene must hold the texture under its own name, which differs from the name of the image
    // file.
    EXPECT_EQ(engine->scene->findTexture(oxCName("robotshadow")), engine->shadowTexture);
    for (oxCNode* marker : engine->markerNodes) {
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->getNodeType(), OX_NODE_TYPE_DUMMY);
        EXPECT_EQ(marker->getParent(), engine->scene);
    }
    // The markers need different names, or a search by name could not tell one from the other.
    EXPECT_NE(engine->markerNodes[0]->getName(), engine->markerNodes[1]->getName());
    EXPECT_EQ(static_cast<oxCSprite*>(find("spark"))->getBillboardMode(),
              OX_SPRITE_BILLBOARD_FACING);
    // The file gives this node the reflection option, and the load clears it even though the map's
    // reflections are on.
    EXPECT_EQ(find("shiny")->getOptions() & OX_NODE_REFLECTED, 0u);
    // This camera comes from TrackingCam.oxs, a file apart from the movie; the scene's selected
    // camera is the movie's introcam.
    EXPECT_EQ(engine->leaderView->camera, find("TrackingCam"));
    EXPECT_EQ(oxCNode::getCollisionCallback(), &shotCollisionHandler);
    // Loading the scene puts no territories on the map. updateTerritories does that later, once
    // the level script has switched them on.
    EXPECT_EQ(engine->territoryCount, 0);
    EXPECT_FALSE(engine->cameraAttached);
}

TEST_F(levelScene, TheReflectionsFollowTheVideoSwitch) {
    write("level07.qlv.map", kLevelWithMap);
    // Taken by reference, so each case changes the settings the engine reads. Every case loads
    // again because the flag is decided during the load, and an unset switch counts as off.
    videoOptions& display = *settings.getCurrentDisplay();
    struct {
        int32_t reflections;
        bool flag;
    } cases[] = {{VIDEO_SWITCH_ON, true}, {VIDEO_SWITCH_OFF, false}, {VIDEO_SWITCH_UNSET, false}};
    for (const auto& c : cases) {
        display.reflections = c.reflections;
        ASSERT_TRUE(engine->loadLevelScene("level07.qlv.map", true));
        EXPECT_EQ(engine->map->getFlag(OX_MAP_REFLECTION), c.flag) << c.reflections;
    }
}

// The demo switch allows sorrelbase alone, with no fallback. Otherwise driver 1 tries
// desertBase512 first, and both drivers then try desertBase and sorrelbase in that order. Driver 0
// passes over desertBase512 even when it is there. Finding no base scene does not fail the load.
TEST_F(levelScene, TheBaseSceneIsChosenByTheDemoSwitchTheDriverAndWhatOpens) {
    struct {
        bool demo;
        int driver;
        bool has512, hasDesert, hasSorrel;
        const char* read; // the base node expected, null for none
    } cases[] = {
        {true, 1, true, true, true, "base_sorrel"},   {true, 0, true, true, false, nullptr},
        {false, 1, true, true, true, "base_512"},     {false, 0, true, true, true, "base_desert"},
        {false, 1, false, true, true, "base_desert"}, {false, 0, false, false, true, "base_sorrel"},
        {false, 0, false, false, false, nullptr},
    };
    write("level07.qlv.map", "scene ( )\n");
    for (const auto& c : cases) {
        // The files of the previous case have to go first, or they would still open and decide
        // this one. Removing a file that does not exist is no error.
        std::filesystem::remove("desertBase512.oxs");
        std::filesystem::remove("desertBase.oxs");
        std::filesystem::remove("sorrelbase.oxs");
        if (c.has512)
            write("desertBase512.oxs", "scene ( )\n" + dummyNode("base_512"));
        if (c.hasDesert)
            write("desertBase.oxs", "scene ( )\n" + dummyNode("base_desert"));
        if (c.hasSorrel)
            write("sorrelbase.oxs", "scene ( )\n" + dummyNode("base_sorrel"));
        demoBaseScene = c.demo;
        engine->driverIndex = c.driver;
        ASSERT_TRUE(engine->loadLevelScene("level07.qlv.map", true));
        // All three marks are counted, and not just the expected one looked up, so that a second
        // base scene, or one left from the previous case's load, also fails the test.
        int bases = 0;
        for (const char* base : {"base_512", "base_desert", "base_sorrel"})
            bases += find(base) != nullptr;
        EXPECT_EQ(bases, c.read ? 1 : 0) << c.demo << c.driver;
        if (c.read)
            EXPECT_NE(find(c.read), nullptr) << c.read;
    }
    engine->driverIndex = 0;
}

TEST_F(levelScene, AMissingLevelFileFailsAndLeavesTheLevelUnloaded) {
    // Both flags start true so that the two outcomes can be told apart: the failed load resets
    // levelLoaded and does not get as far as trackingCamPresent.
    engine->levelLoaded = true;
    trackingCamPresent = true;
    jxtest::clearJournal();
    jxtest::LoadingBarWatch bar;
    EXPECT_FALSE(engine->loadLevelScene("nowhere.qlv.map", false));
    EXPECT_FALSE(engine->levelLoaded);
    // Nothing after the level scene's step happened.
    EXPECT_TRUE(trackingCamPresent);
    EXPECT_EQ(engine->markerNodes[0], nullptr);
    // The bar was not drawn at all, so its first mark, at 0.1 in a full load, comes after the
    // level's file has been read.
    EXPECT_TRUE(bar.lengths().empty());
    EXPECT_EQ(oxCNode::getCollisionCallback(), nullptr);
}

TEST_F(levelScene, ALevelWithoutAMapKeepsTheDefaultMeasuresAndWithoutMovieTheFlagStays) {
    write("level07.qlv.map", "scene ( )\n" + dummyNode("rock"));
    // The movie lies ready beside the level, so its absence after the first load is due to the
    // argument and not to the file.
    write("level07.movie", kMovie);
    // Values no default has, as if left by an earlier level. They show that the load writes its
    // defaults of 64 cells, scale 1 and water at 0 instead of leaving the fields alone.
    engine->waterHeight = 9.0f;
    engine->gridSize[0] = 7;
    engine->mapScale = oxCVector3d(5, 5, 5);
    trackingCamPresent = true;
    ASSERT_TRUE(engine->loadLevelScene("level07.qlv.map", true));
    EXPECT_EQ(engine->map, nullptr);
    EXPECT_EQ(engine->mapLessFlag, 0);
    EXPECT_EQ(engine->gridSize[0], 64);
    EXPECT_EQ(engine->gridSize[1], 64);
    EXPECT_EQ(engine->mapScale, oxCVector3d(1, 1, 1));
    EXPECT_EQ(engine->waterHeight, 0.0f);
    // No movie was looked for, and the flag kept its value.
    EXPECT_EQ(engine->movie, nullptr);
    EXPECT_EQ(find("intro"), nullptr);
    EXPECT_TRUE(trackingCamPresent);
    // Asked for, the movie is found.
    ASSERT_TRUE(engine->loadLevelScene("level07.qlv.map", false));
    EXPECT_NE(engine->movie, nullptr);
}

// The movie's name puts .movie in place of .qlv.map. The list's name only replaces the last three
// characters with dbs, whatever they are, so "plain" becomes "pldbs" and "ab" is too short to give
// a name.
TEST(levelSceneNames, TheMovieAndListFilesAreNamedAfterTheScene) {
    struct {
        const char* scene;
        const char* movie; // "" when none
        const char* list;
    } cases[] = {
        {"current\\level03.qlv.map", "current\\level03.movie", "current\\level03.qlv.dbs"},
        {"..\\WorldData\\User\\demo02.qlv.map", "..\\WorldData\\User\\demo02.movie",
         "..\\WorldData\\User\\demo02.qlv.dbs"},
        {"plain", "", "pldbs"},
        {"ab", "", ""},
    };
    for (const auto& c : cases) {
        char out[260];
        EXPECT_EQ(movieFileName(c.scene, out, sizeof out), *c.movie != '\0') << c.scene;
        // The buffer is compared on failure too: without a movie name it must come back empty.
        EXPECT_STREQ(out, c.movie) << c.scene;
        const bool listed = databaseListName(c.scene, out, sizeof out);
        EXPECT_EQ(listed, *c.list != '\0') << c.scene;
        // For the list, the buffer's content counts only when the call succeeded.
        if (listed)
            EXPECT_STREQ(out, c.list) << c.scene;
    }
    // "level01.movie" needs 14 bytes with its terminator. The call must fail rather than hand back
    // a shortened name.
    char small[8];
    EXPECT_FALSE(movieFileName("level01.qlv.map", small, sizeof small));
}

TEST_F(levelScene, ASoundOfTwoPointThreeSecondsAtRateTenStartsAtATenthAndTheNextAtTwoAndAHalf) {
    // 23000 bytes at 10000 a second last 2.3 seconds.
    write("a.wav", wave(23000, 10000));
    write("b.wav", wave(100, 10000));
    oxCMovie movie;
    movie.setStepRate(10.0f);
    movie.addSound("a.wav");
    movie.addSound("missing.wav");
    movie.addSound("b.wav");
    // Marked with values the timing would not produce, so that any write to this entry would show.
    movie.getSound(1)->start = 7.0f;
    movie.getSound(1)->length = 3.0f;
    timeSoundtrack(*engine, movie);
    EXPECT_FLOAT_EQ(movie.getSound(0)->start, 0.1f);
    EXPECT_FLOAT_EQ(movie.getSound(0)->length, 2.3f);
    // A sound that cannot be had keeps its times and does not move the next one.
    EXPECT_EQ(movie.getSound(1)->start, 7.0f);
    EXPECT_EQ(movie.getSound(1)->length, 3.0f);
    // The first sound ends at 0.1 + 2.3 = 2.4, and the next one starts at 2.5, one step of a tenth
    // further on. The sound that was not found adds nothing to this.
    EXPECT_FLOAT_EQ(movie.getSound(2)->start, 2.5f);
}

TEST_F(levelScene, EverySoundStartsOnAStepBoundaryAfterThePreviousEndsAndAtMostAStepLater) {
    // A fixed seed, so that a failing round comes back on the next run.
    std::mt19937 random(20261213);
    constexpr uint32_t kRate = 8000;
    for (int round = 0; round < 40; ++round) {
        oxCMovie movie;
        const float rate = std::uniform_real_distribution<float>(0.5f, 60.0f)(random);
        movie.setStepRate(rate);
        const int sounds = 1 + int(random() % 6);
        for (int i = 0; i < sounds; ++i) {
            // Round and index make each name new. Sounds are cached by name, so a repeated name
            // could bring back the length of an earlier file.
            const std::string name =
                std::string("r").append(std::to_string(round)) + "_" + std::to_string(i) + ".wav";
            // At least one byte, so that every length is above zero, and at most 40000, which is
            // five seconds.
            write(name, wave(1 + uint32_t(random() % 40000), kRate));
            movie.addSound(name.c_str());
        }
        timeSoundtrack(*engine, movie);
        const float step = 1.0f / rate;
        float previousEnd = 0.0f;
        for (int i = 0; i < sounds; ++i) {
            const oxCMovieSound* s = movie.getSound(i);
            ASSERT_GT(s->length, 0.0f);
            if (i == 0) {
                // The first start is fixed and need not lie on a step: at a rate of 3 a step is a
                // third of a second, and 0.1 falls inside it. The boundary check therefore begins
                // with the second sound.
                EXPECT_FLOAT_EQ(s->start, 0.1f);
            } else {
                // The start measured in steps must come out whole. The small tolerances here and
                // below allow for float rounding in the sums.
                const float steps = s->start / step;
                EXPECT_NEAR(steps, std::round(steps), 1e-3) << round << " " << i;
                EXPECT_GE(s->start, previousEnd - 1e-4f) << round << " " << i;
                EXPECT_LE(s->start - previousEnd, step + 1e-4f) << round << " " << i;
            }
            previousEnd = s->start + s->length;
        }
    }
}

TEST_F(levelScene, AStepRateOfZeroOrLessLeavesTheSoundtrackUntimed) {
    write("a.wav", wave(8000, 8000));
    // No usable step length can be had from these rates, so the timing must leave the entry as it
    // was: the start set here and the zero length it got when added.
    for (float rate : {0.0f, -5.0f}) {
        oxCMovie movie;
        movie.setStepRate(rate);
        movie.addSound("a.wav");
        movie.getSound(0)->start = 3.0f;
        timeSoundtrack(*engine, movie);
        EXPECT_EQ(movie.getSound(0)->start, 3.0f);
        EXPECT_EQ(movie.getSound(0)->length, 0.0f);
    }
}

TEST_F(levelScene, FindMovieSoundReadsTheDurationFromTheHeaderAndCachesByName) {
    std::string longHeader = wave(16000, 8000);
    // A chunk of 600 bytes before the data: the header no longer fits the 512 bytes read.
    longHeader.insert(36, std::string("pad ") + std::string("\x58\x02\x00\x00", 4) +
                              std::string(600, '\0'));
    // The duration is the data size over the byte rate, 16000 / 8000 = 2. A header that gives no
    // data, no rate or no data chunk yields 0 instead of a failure, and the file still gets its
    // entry.
    struct {
        const char* file;
        std::string bytes;
        float duration;
    } cases[] = {
        {"two.wav", wave(16000, 8000), 2.0f},     {"nodata.wav", wave(0, 8000), 0.0f},
        {"norate.wav", wave(16000, 0), 0.0f},     {"nochunk.wav", wave(400, 8000, true), 0.0f},
        {"short.wav", std::string("RIFF"), 0.0f}, {"far.wav", longHeader, 0.0f},
    };
    for (const auto& c : cases) {
        write(c.file, c.bytes);
        const MovieSound* sound = engine->findMovieSound(c.file);
        ASSERT_NE(sound, nullptr) << c.file;
        EXPECT_FLOAT_EQ(sound->duration, c.duration) << c.file;
        EXPECT_STREQ(sound->name, c.file);
    }
    EXPECT_EQ(engine->findMovieSound("missing.wav"), nullptr);
    // The same entry comes back, not a second one with equal content: names are compared without
    // regard to case.
    EXPECT_EQ(engine->findMovieSound("TWO.WAV"), engine->findMovieSound("two.wav"));
    // One entry per file that opened. Neither the file that does not exist nor the lookup in
    // capitals added one.
    EXPECT_EQ(movieSounds.count, int(std::size(cases)));
}

TEST_F(levelScene, AScrambledSoundFileIsReadDescrambled) {
    std::string bytes = wave(12000, 8000);
    // Scrambles the whole file in place, header included, so no duration could be read without
    // undoing it first.
    oxEncrypt(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()));
    write("secret.wav", bytes);
    oxCFile::setEncryption(true);
    const MovieSound* sound = engine->findMovieSound("secret.wav");
    // The switch applies to every file opened, so it goes off again before the first assertion
    // that could leave the test early.
    oxCFile::setEncryption(false);
    ASSERT_NE(sound, nullptr);
    // 12000 bytes at 8000 a second.
    EXPECT_FLOAT_EQ(sound->duration, 1.5f);
}

TEST_F(levelScene, TheSoundOfABeginningEntryPlaysAtTheSpeechVolume) {
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    // Ten seconds of sound, long enough that it is still playing when the checks below look at it.
    write("talk.wav", wave(80000, 8000));
    // Half of 127, for which the sample's volume is expected to be 0.5.
    settings.speechVolume = 63.5f;
    MovieSound* sound = engine->findMovieSound("talk.wav");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->sample, nullptr);
    // Neither call may start the sound: the first has the right name but is a frame event, the
    // second is a sound event with another name.
    onMovieEvent(OX_MOVIE_EVENT_FRAME, "talk.wav", 3);
    onMovieEvent(OX_MOVIE_EVENT_SOUND, "other.wav", 3);
    EXPECT_TRUE(sound->sample->isFinished());
    // The cue's name matches in capitals too, as in the cache.
    onMovieEvent(OX_MOVIE_EVENT_SOUND, "TALK.WAV", 3);
    EXPECT_FALSE(sound->sample->isFinished());
    EXPECT_FLOAT_EQ(sound->sample->getVolume(), 0.5f);
    // The cache stays while its sound plays.
    EXPECT_FALSE(releaseFinishedMovieSounds());
    EXPECT_EQ(movieSounds.count, 1);
    // A stopped sample counts as finished, which lets the cache go. The entry behind the pointer
    // goes with it, so the pointer must not be used after the release.
    sound->sample->stop();
    EXPECT_TRUE(releaseFinishedMovieSounds());
    EXPECT_EQ(movieSounds.count, 0);
}

TEST_F(levelScene, TheTrackingCamStartsTheMovieOnce) {
    // No level has been loaded yet, so there is no movie to start and the call gives null.
    EXPECT_EQ(engine->startTrackingCam(), nullptr);
    write("level07.qlv.map", "scene ( )\n");
    write("level07.movie", kMovie);
    ASSERT_TRUE(engine->loadLevelScene("level07.qlv.map", false));
    // The load has already selected the movie's camera and set the callback. Both are undone here
    // to show that startTrackingCam sets them itself.
    engine->scene->selectCamera(nullptr);
    oxCMovie::setCallback(nullptr);
    EXPECT_EQ(engine->startTrackingCam(), engine->movie);
    EXPECT_EQ(engine->movie->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_EQ(engine->scene->getCamera(), find("introcam"));
    EXPECT_EQ(oxCMovie::getCallback(), &onMovieEvent);
}

// The campaign's own intro, as staged: Recovery's movie is read beside its level, its one cue finds
// the spoken line the sound generator made, timed to end within the movie's second, and the cue
// starts that line.
TEST_F(levelScene, RecoverysIntroFindsItsSpokenLineAndItsCueStartsIt) {
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    const std::string stage = JX_STAGE_DIR;
    oxCFile::addPath((stage + "/WorldData/demo/Campain").c_str());
    oxCFile::addPath((stage + "/sfx").c_str());
    // An empty scene is enough for the level. Its name leads the load to demo02.movie, which this
    // folder does not have and the added paths supply.
    write("demo02.qlv.map", "scene ( )\n");
    ASSERT_TRUE(engine->loadLevelScene("demo02.qlv.map", false));
    ASSERT_NE(engine->movie, nullptr);
    EXPECT_TRUE(trackingCamPresent);
    ASSERT_EQ(engine->movie->getSoundtrackSize(), 1);
    const oxCMovieSound* cue = engine->movie->getSound(0);
    EXPECT_STRCASEEQ(cue->name.c_str(), "recoveryintro.wav");
    EXPECT_GT(cue->length, 0.0f);
    // The cue starts at a tenth of a second, so the line itself may last at most 0.9.
    EXPECT_LE(cue->start + cue->length, 1.0f);
    MovieSound* line = engine->findMovieSound(cue->name.c_str());
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->sample, nullptr);
    // Finding and timing the line must not have started it; only the cue's event below does.
    EXPECT_TRUE(line->sample->isFinished());
    onMovieEvent(OX_MOVIE_EVENT_SOUND, cue->name.c_str(), 0);
    EXPECT_FALSE(line->sample->isFinished());
    // Stopped so that the teardown can release the cache.
    line->sample->stop();
}

// While the game runs, the hook shows the water layer of a level with water. It drops finished
// sounds when running, paused or at the end statistics, but not until the intro is done. In the
// front end it does neither. The wireframe flag is cleared in every state.
TEST_F(levelScene, TheFrameHookShowsTheWaterLayerAndReleasesFinishedSoundsInPlayOnly) {
    write("level07.qlv.map", kLevelWithMap);
    ASSERT_TRUE(engine->loadLevelScene("level07.qlv.map", true));
    oxCMap* map = engine->map;
    write("one.wav", wave(100, 8000));
    struct {
        int32_t state;
        bool water, trackingDone;
        bool layerShown; // from hidden
        int soundsLeft;
    } cases[] = {
        {GAME_RUNNING, true, true, true, 0},    {GAME_RUNNING, false, true, false, 0},
        {GAME_RUNNING, true, false, true, 1},   {GAME_PAUSED, true, true, false, 0},
        {GAME_END_STATS, true, true, false, 0}, {GAME_FRONTEND, true, true, false, 1},
    };
    for (const auto& c : cases) {
        // Each case starts with the layer hidden, the wireframe on and one silent sound in the
        // cache, so what is checked comes from this one call.
        map->showLayer(OX_MAP_LAYER_WATER, false);
        map->setFlag(OX_MAP_WIREFRAME);
        ASSERT_NE(engine->findMovieSound("one.wav"), nullptr);
        GAME_STATE = c.state;
        levelHasWater = c.water;
        // The intro is done when there is no movie or it has finished.
        oxCMovie playing;
        // A movie set to play once and not yet finished counts as an intro still running.
        playing.setMode(oxANIMATOR_PLAYONCE);
        engine->movie = c.trackingDone ? nullptr : &playing;
        engine->updateFrame();
        // The movie lives only for this pass of the loop, so the engine must let go of it before
        // it is destroyed.
        engine->movie = nullptr;
        EXPECT_FALSE(map->getFlag(OX_MAP_WIREFRAME)) << c.state;
        EXPECT_EQ(map->isLayerVisible(OX_MAP_LAYER_WATER), c.layerShown) << c.state;
        EXPECT_EQ(movieSounds.count, c.soundsLeft) << c.state << c.trackingDone;
        releaseFinishedMovieSounds();
    }
}

TEST_F(levelScene, TerritoriesAppearOnTheTwentiethFrameAndFollowTheirFlagsOwners) {
    write("level07.qlv.map", kLevelWithMap);
    ASSERT_TRUE(engine->loadLevelScene("level07.qlv.map", true));
    oxCMap* map = engine->map;
    // Two players of the player table, of colours 1 and 3 (the reset deletes them).
    player* red = new player(1, nullptr, 1);
    player* blue = new player(2, nullptr, 3);
    cJxGamePlayers::setPlayer(red, 0);
    cJxGamePlayers::setPlayer(blue, 1);
    // The corners are not whole numbers, to show how they are turned into map cells. The engine is
    // not handed these objects: updateTerritories finds them by itself.
    auto* a = new territory(objpos(2.7f, 0, 4.2f), objpos(10.5f, 0, 12.9f));
    auto* b = new territory(objpos(10, 0, 4), objpos(20, 0, 12));
    // a's flag is red's, b's has no owner.
    a->currentFlag->owner = red;
    b->currentFlag->owner = nullptr;
    // b's borders: only the second and the fourth edge.
    b->borderFlags[1] = 0;
    b->borderFlags[3] = 0;

    // Nothing until the level script switches the display on.
    for (int i = 0; i < 30; ++i)
        engine->updateTerritories();
    // Frames are not counted while the display is off, so the wait begins only when it is switched
    // on.
    EXPECT_EQ(territoryFrames, 0);
    showTerritories = 1;
    const int before = map->getNumTerritories();
    // Starting at 1, this makes one call fewer than the first frame needs. The single call after
    // it is the one that puts the territories on the map.
    for (int i = 1; i < kTerritoryFirstFrame; ++i)
        engine->updateTerritories();
    EXPECT_EQ(map->getNumTerritories(), before);
    engine->updateTerritories();
    ASSERT_EQ(map->getNumTerritories(), 2);
    EXPECT_EQ(engine->territoryCount, 2);
    const oxMapTerritory* ta = map->getTerritory(0);
    const oxMapTerritory* tb = map->getTerritory(1);
    ASSERT_NE(ta, nullptr);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(ta->x, 2);
    EXPECT_EQ(ta->z, 4);
    // Each corner is cut to a whole cell before the subtraction: 10 - 2 = 8. Cutting the
    // difference instead, 10.5 - 2.7 = 7.8, would give 7.
    EXPECT_EQ(ta->width, 8);
    EXPECT_EQ(ta->depth, 8);
    // The team is the colour of the flag's owner; a flag without an owner gives team 8.
    EXPECT_EQ(ta->team, 1);
    EXPECT_EQ(ta->edges, 0xF);
    EXPECT_EQ(tb->team, 8);
    // The bits do not follow the order of borderFlags: with entries 1 and 3 cleared, 4 and 8
    // remain of the full 0xF, and not 1 and 4.
    EXPECT_EQ(tb->edges, 4 | 8);
    EXPECT_EQ(a->mapIndex, 0);
    EXPECT_EQ(b->mapIndex, 1);
    EXPECT_EQ(b->edgeBits, 4 | 8);
    // Each remembers team 7, so that the next frame sends every owner's team once more.
    EXPECT_EQ(a->mapTeam, 7);
    EXPECT_EQ(b->mapTeam, 7);

    // Later frames send the owners' teams again, then only changes.
    engine->updateTerritories();
    EXPECT_EQ(a->mapTeam, 1);
    EXPECT_EQ(b->mapTeam, 8);
    b->currentFlag->owner = blue;
    engine->updateTerritories();
    EXPECT_EQ(map->getTerritory(1)->team, 3);
    // A new owner changes only the team. The edges stay, and no second territory is added to the
    // map.
    EXPECT_EQ(map->getTerritory(1)->edges, 4 | 8);
    EXPECT_EQ(map->getTerritory(0)->team, 1);
    EXPECT_EQ(map->getNumTerritories(), 2);
    // The owners were set in place: the flags go without telling them.
    a->currentFlag->owner = b->currentFlag->owner = nullptr;
    resetTerritories();
    jxtest::clearPlayersTable();
}

// The shipped skirmish level on the staged data, through the recording context.
class shippedLevel : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        ASSERT_TRUE(theGateway.openscreen());
        engine = the3dEngine;
        // The staged files are found through the game's own search paths here, not through folders
        // added one by one.
        engine->setGameSearchPaths();
        jxtest::clearJournal();
    }
    void TearDown() override {
        releaseFinishedMovieSounds();
        theGateway.closeScreen();
        oxtest::GameRootTest::TearDown();
    }
    oxCNode* find(const char* name) { return engine->scene->findNode(oxCName(name)); }
    C3dEngine* engine = nullptr;
};

TEST_F(shippedLevel, TheSkirmishLevelsSceneLoadsWithItsMapCamerasSunMovieAndTrackingCamera) {
    ASSERT_TRUE(engine->loadLevelScene("demo02.qlv.map", false));
    ASSERT_NE(engine->map, nullptr);
    EXPECT_EQ(engine->gridSize[0], 128);
    // As wide as the grid, so this map is not scaled horizontally.
    EXPECT_FLOAT_EQ(engine->mapSide(), 128.0f);
    EXPECT_GT(engine->waterHeight, 0.0f);
    // The base scene's sky, the level's scenery and its two cameras; the sun first.
    for (const char* name : {"desertsky", "camera1", "camera2", "tree_a", "rock_a", "crate_b"})
        EXPECT_NE(find(name), nullptr) << name;
    ASSERT_NE(engine->lights[0], nullptr);
    EXPECT_EQ(engine->lights[0]->getName(), oxCName("sun"));
    EXPECT_EQ(engine->lights[0]->getType(), OX_LIGHT_DIRECTIONAL);
    // The intro and its line, timed from the generated sound.
    ASSERT_NE(engine->movie, nullptr);
    ASSERT_EQ(engine->movie->getSoundtrackSize(), 1);
    EXPECT_FLOAT_EQ(engine->movie->getSound(0)->start, 0.1f);
    EXPECT_NEAR(engine->movie->getSound(0)->length, 2.5f, 1e-3);
    EXPECT_EQ(engine->scene->getCamera(), find("introcam"));
    EXPECT_EQ(engine->leaderView->camera, find("TrackingCam"));
    // Land stands above the water everywhere but where the map has water.
    int dry = 0;
    // A border of 4 cells is left out, which leaves 120 by 120. The height is taken at the cell's
    // centre, between its four corner points, so a cell counts as land only when none of the four
    // has water.
    for (int z = 4; z < 124; ++z)
        for (int x = 4; x < 124; ++x)
            if (!engine->map->getPointWater(x, z) && !engine->map->getPointWater(x + 1, z) &&
                !engine->map->getPointWater(x, z + 1) &&
                !engine->map->getPointWater(x + 1, z + 1)) {
                ++dry;
                EXPECT_GT(engine->getGroundHeight(float(x) + 0.5f, float(z) + 0.5f),
                          engine->waterHeight)
                    << x << "," << z;
            }
    // More than half of the 14400 cells must have been checked. Without this, a map reported as
    // all water would pass with no height compared.
    EXPECT_GT(dry, 120 * 120 / 2);
    EXPECT_FALSE(engine->isWaterCell(28, 28)) << "the first start area is dry";
    EXPECT_FALSE(engine->isWaterCell(100, 100)) << "the second start area is dry";
    EXPECT_TRUE(engine->isWaterCell(36, 88)) << "the lake";
}

} // namespace
