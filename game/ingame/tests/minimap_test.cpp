// The minimap: its coordinate mappings and window, what the live-object pass gathers (radar
// sources and entries, the switches, the 1024 limits), the overlay read back from the recording
// context's texture (static, territories and their blink, radar visibility, the sweep, blinking
// flags, discs and marks, the selected unit's route), pings and their colours, the view cone,
// and the minimap's archive record with hostile archives.
#include "ingame/minimap.h"

#include "buildings/bridge.h"
#include "buildings/sharedtextures.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "tests/support/gameclock.h"
#include "tests/support/playertable.h"
#include "tests/support/testpointer.h"
#include "tests/support/testsob.h"
#include "world/apath.h"
#include "world/objectmap.h"
#include "world/objstun.h"
#include "world/tests/testobjects.h"

#include "oxdevicetexture.h"
#include "oximage.h"
#include "oxmovie.h"
#include "oxpath.h"
#include "oxpixelconversion.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "recordingtexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "oxlockstep.h"

namespace {

// A command object whose radar answers are the test's.
class mapped : public jxtest::testCommand {
  public:
    mapped(player* owner, int type, float x, float z) : testCommand(owner, type, "mapped") {
        position = objpos(x, 0.0f, z);
        state = GS_WORK;
    }
    bool isRadar() override { return radar; }
    int getRadarData() override { return jam; }
    void setRadarData(int value) override { jam = value; }
    bool isInfected() override { return infected; }
    int getBuildJob() override { return buildJob; }
    bool radar = false;
    int buildJob = 0;
    int jam = 0;
    bool infected = false;
};

// The value a colour reads back as from a texture of the format.
oxCColour stored(oxImagePixelFormat format, const oxCColour& colour) {
    return oxDecodeTexturePixel(format, oxEncodeTexturePixel(format, colour));
}

// ---- Coordinates (no front end needed) --------------------------------------------------------

struct minimapCoordinates : ::testing::Test {
    void SetUp() override {
        kept = playableArea;
        the3dEngine = &engine;
    }
    void TearDown() override {
        playableArea = kept;
        the3dEngine = nullptr;
    }
    C3dEngine engine;
    oxCBox2d kept;
};

TEST_F(minimapCoordinates, TheWindowIsASquareOfElevenTenthsOfTheBoxCentredOnTheTerrain) {
    const struct {
        const char* name;
        int grid;
        float cell;
        oxCBox2d box;
        float side; // 1.1 x the larger of the box's sides
    } cases[] = {
        {"wide box", 64, 4.0f, oxCBox2d(10, 20, 210, 120), 220.0f},
        {"deep box", 64, 4.0f, oxCBox2d(0, 0, 100, 200), 220.0f},
        {"square box off centre", 128, 2.0f, oxCBox2d(0, 0, 50, 50), 55.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = c.grid;
        engine.mapScale = oxCVector3d(c.cell, 1.0f, c.cell);
        playableArea = c.box;
        minimap map;
        map.setupScale();
        const float terrain = float(c.grid) * c.cell;
        EXPECT_FLOAT_EQ(map.scaleX, 128.0f / c.side);
        EXPECT_FLOAT_EQ(map.scaleZ, 128.0f / c.side);
        // The terrain's centre is the overlay's centre, whatever the box's own centre.
        objpos centre(terrain / 2, 3.0f, terrain / 2);
        map.worldToMinimap(centre);
        EXPECT_NEAR(centre.x, 64.0f, 1e-3f);
        EXPECT_NEAR(centre.z, 64.0f, 1e-3f);
        EXPECT_FLOAT_EQ(centre.y, 3.0f);
        // The window's low-x, low-z corner is the overlay's left edge and bottom row.
        objpos corner((terrain - c.side) / 2, 0.0f, (terrain - c.side) / 2);
        map.worldToMinimap(corner);
        EXPECT_NEAR(corner.x, 0.0f, 1e-3f);
        EXPECT_NEAR(corner.z, 128.0f, 1e-3f);
    }
}

TEST_F(minimapCoordinates, AnEmptyBoxGivesAFiniteWindow) {
    engine.gridSize[0] = engine.gridSize[2] = 64;
    engine.mapScale = oxCVector3d(2.0f, 1.0f, 2.0f);
    playableArea = oxCBox2d(30, 30, 30, 30);
    minimap map;
    map.setupScale();
    EXPECT_TRUE(std::isfinite(map.scaleX));
    EXPECT_GT(map.scaleX, 0.0f);
    // The whole terrain is the window then.
    objpos far(128.0f, 0.0f, 0.0f);
    map.worldToMinimap(far);
    EXPECT_NEAR(far.x, 128.0f, 1e-3f);
    EXPECT_NEAR(far.z, 128.0f, 1e-3f);
    float xz[2] = {62.0f, 62.0f};
    map.panelPointToWorld(xz);
    EXPECT_TRUE(std::isfinite(xz[0]) && std::isfinite(xz[1]));
    float px, pz;
    map.worldToPanel(10.0f, 10.0f, px, pz);
    EXPECT_TRUE(std::isfinite(px) && std::isfinite(pz));
}

TEST_F(minimapCoordinates, PanelPointsAndWorldPointsMapByTheBoxSpan) {
    // m = 8 (the smaller minimum), M = 248 (the larger maximum): two world units a pixel.
    playableArea = oxCBox2d(8, 20, 200, 248);
    minimap map;
    const struct {
        float px, pz, x, z;
    } toWorld[] = {
        {2, 2, 8, 247},
        {122, 122, 248, 7},
        {62, 32, 128, 187},
    };
    for (const auto& c : toWorld) {
        objpos p(c.px, 9.0f, c.pz);
        map.minimapToWorld(p);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.px << "," << c.pz;
        EXPECT_FLOAT_EQ(p.z, c.z) << c.px << "," << c.pz;
        EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
    const struct {
        float x, z, px, pz;
    } toPanel[] = {
        {8, 247, 20, 20},
        {248, 7, 148, 148},
        {128, 127, 84, 84},
    };
    for (const auto& c : toPanel) {
        float px, pz;
        map.worldToPanel(c.x, c.z, px, pz);
        EXPECT_FLOAT_EQ(px, c.px) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(pz, c.pz) << c.x << "," << c.z;
    }
}

// ---- The game around the minimap ----------------------------------------------------------------

struct minimapGame : jxtest::FrontEndTest {
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        neutral = jxtest::playingPlayerAt(0, 0);
        local = jxtest::localPlayerAt(1);
        enemy = jxtest::playingPlayerAt(2, 2);
        loadSharedTextures(the3dEngine->scene);
        texture = dynamic_cast<oxtest::RecordingTexture*>(minimap::overlayTexture());
        ASSERT_NE(texture, nullptr);
        map = std::make_unique<minimap>();
        theMinimap = map.get();
        // One world unit a pixel: u = x, v = 128 - z.
        map->scaleX = map->scaleZ = 1.0f;
        jxtest::setGameClock(0, 66);
    }
    void TearDown() override {
        theMinimap = nullptr;
        map.reset();
        objects.clear();
        resetTerritories();
        jxtest::deleteTablePlayers();
        resetTrailTextures();
        jxtest::FrontEndTest::TearDown();
    }
    mapped* add(player* owner, int type, float x, float z) {
        objects.push_back(std::make_unique<mapped>(owner, type, x, z));
        return objects.back().get();
    }
    mapped* radarAt(player* owner, float x, float z) {
        mapped* r = add(owner, 32, x, z);
        r->radar = true;
        return r;
    }
    // One running frame: every object noted, then the update.
    void frame() {
        for (auto& o : objects)
            map->updateObject(o.get(), 0);
        map->update();
    }
    oxCColour at(int u, int v) const { return texture->pixelAt(u, v); }
    oxCColour expect(const oxCColour& c) const { return stored(texture->format(), c); }
    uint32_t transparent() const { return expect(oxCColour(128, 128, 128, 0)).getARGB(); }

    player* neutral = nullptr;
    player* local = nullptr;
    player* enemy = nullptr;
    oxtest::RecordingTexture* texture = nullptr;
    std::unique_ptr<minimap> map;
    std::vector<std::unique_ptr<mapped>> objects;
};

TEST_F(minimapGame, RadarsGiveSourcesOnlyWhenWorkingUnjammedAndWell) {
    mapped* jammer = add(enemy, 17, 60, 60);
    const struct {
        const char* name;
        int type;
        uint16_t state;
        bool stunned, infected;
        int jam; // 0 none; 1 the jammer, whose field does not cover the radar; -1
        bool source;
        float range;
        int jamAfter;
    } cases[] = {
        {"working Radar", 32, GS_WORK, false, false, 0, true, 50, 0},
        {"Radar under construction", 32, GS_BUILD, false, false, 0, false, 0, 0},
        {"mobile radar", 17, GS_WALK, false, false, 0, true, 22, 0},
        {"Cruiser", 28, GS_WALK, false, false, 0, true, 22, 0},
        {"other radar type", 5, GS_WALK, false, false, 0, true, 0, 0},
        {"stunned", 32, GS_WORK, true, false, 0, false, 0, 0},
        {"stunned mobile radar", 17, GS_WALK, true, false, 0, false, 0, 0},
        {"infected", 32, GS_WORK, false, true, 0, false, 0, 0},
        {"jammed by -1: cleared", 32, GS_WORK, false, false, -1, false, 0, 0},
        {"jammed by an uncloaked object: cleared", 32, GS_WORK, false, false, 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mapped* r = add(local, c.type, 10, 20);
        r->radar = true;
        r->state = c.state;
        r->infected = c.infected;
        std::unique_ptr<objstun> stun(c.stunned ? new objstun(r, 100000) : nullptr);
        r->stunEffect = stun.get();
        r->jam = c.jam == 1 ? jammer->handle() : c.jam;
        map->radarCount = 0;
        map->updateObject(r, 0);
        ASSERT_EQ(map->radarCount, c.source ? 1 : 0);
        if (c.source) {
            EXPECT_FLOAT_EQ(map->radarSources[0].range, c.range);
            EXPECT_EQ(map->radarSources[0].owner, local);
            EXPECT_EQ(map->radarSources[0].object, r);
            EXPECT_FLOAT_EQ(map->radarSources[0].position.x, 10.0f);
            EXPECT_FLOAT_EQ(map->radarSources[0].position.z, 108.0f);
        }
        EXPECT_EQ(r->jam, c.jamAfter);
        // A dying object (update result 1) is never noted.
        map->radarCount = 0;
        map->updateObject(r, 1);
        EXPECT_EQ(map->radarCount, 0);
        r->stunEffect = nullptr;
        objects.pop_back();
    }
}

TEST_F(minimapGame, EntriesFollowTheirSwitchesAndTheLimit) {
    const struct {
        const char* name;
        int type;
        player* const* owner;
        bool* flag;
        bool noted;
    } cases[] = {
        {"robot", 3, &enemy, &minimap::showRobots, true},
        {"vehicle", 12, &enemy, &minimap::showVehicles, true},
        {"own Stealth", 25, &local, &minimap::showVehicles, true},
        {"enemy Stealth", 25, &enemy, &minimap::showVehicles, false},
        {"building", 40, &enemy, &minimap::showBuildings, true},
        {"shot", 131, &enemy, &minimap::showShots, true},
        {"flag", 138, &neutral, &minimap::showFlags, true},
        {"no rule for the type", 100, &enemy, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mapped* o = add(*c.owner, c.type, 5, 5);
        for (bool on : {true, false}) {
            if (c.flag)
                *c.flag = on;
            map->entryCount = 0;
            map->updateObject(o, 0);
            EXPECT_EQ(map->entryCount, (c.noted && on) ? 1 : 0) << on;
            if (c.flag)
                *c.flag = true;
            if (!c.flag)
                break;
        }
        objects.pop_back();
    }
    // Entries and sources beyond 1024 in a frame are dropped.
    mapped* r = radarAt(local, 1, 1);
    map->entryCount = 1023;
    map->radarCount = 1023;
    map->updateObject(r, 0);
    EXPECT_EQ(map->entryCount, 1024);
    EXPECT_EQ(map->radarCount, 1024);
    map->updateObject(r, 0);
    EXPECT_EQ(map->entryCount, 1024);
    EXPECT_EQ(map->radarCount, 1024);
    map->showTerritory(0, 0);
    EXPECT_EQ(map->entryCount, 1024);
    map->entryCount = map->radarCount = 0;
}

TEST_F(minimapGame, PickupsAreNotedOnEvenFramesOnly) {
    mapped* pickup = add(nullptr, 150, 5, 5);
    jxtest::fixedStepGameClock();
    for (int frame = 0; frame < 4; ++frame) {
        map->entryCount = 0;
        map->updateObject(pickup, 0);
        EXPECT_EQ(map->entryCount, (gameClock.getFrameCount() % 2 == 0) ? 1 : 0) << frame;
        jxtest::stepGameClock(1);
    }
    map->entryCount = 0;
}

TEST_F(minimapGame, WithoutAWorkingRadarTheOverlayIsStatic) {
    // Only a mobile radar and a Radar under construction: no map.
    add(local, 17, 30, 30)->radar = true;
    mapped* building = radarAt(local, 40, 40);
    building->state = GS_BUILD;
    mapped* enemyUnit = add(enemy, 3, 50, 50);
    frame();
    EXPECT_FALSE(minimap::hasRadar);
    EXPECT_EQ(enemyUnit->onMinimap, 0);
    // The static by an independent form (a rotation, except that no shift doubles the word), on
    // a texture of two and of four bytes a pixel, from frames whose count starts n at 0 and not.
    const struct {
        oxImagePixelFormat format;
        int bytes;
        int frames;
    } cases[] = {{OX_PIXEL_A4R4G4B4, 2, 31},
                 {OX_PIXEL_A4R4G4B4, 2, 5},
                 {OX_PIXEL_A8R8G8B8, 4, 32},
                 {OX_PIXEL_A8R8G8B8, 4, 5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.bytes) + " bytes, frame " + std::to_string(k.frames));
        oxCImage* image = context()->createImage(oxCName("overlay"));
        image->setSize(128, 128);
        image->convert(k.format, nullptr);
        ASSERT_TRUE(texture->loadImage(image, 0));
        context()->destroyImage(image);
        ASSERT_EQ(texture->getBytesPerPixel(), k.bytes);
        jxtest::fixedStepGameClock();
        jxtest::stepGameClock(k.frames);
        frame();
        const int edge = texture->size();
        const bool two = k.bytes == 2;
        uint32_t n = uint32_t(gameClock.getFrameCount()) & 31u, x = 0x1F67AE2Bu;
        int wrong = 0;
        ASSERT_NE(texture->lock(), nullptr);
        for (int c = 0; c < edge; ++c)
            for (int j = 0; j < edge; ++j) {
                n = (n + 1) % 32;
                x = uint32_t(uint64_t(x) + (0x73F6C2B5u >> n));
                const uint32_t w = n == 0 ? uint32_t(uint64_t(x) * 2) : std::rotl(x, int(n));
                const uint32_t raw =
                    two ? 0xF000u | (0x111u * (w >> 28)) : 0xFF000000u | (0x010101u * (w >> 24));
                wrong += texture->getRawPixel(c, edge - 1 - j) != raw;
            }
        texture->unlock();
        EXPECT_EQ(wrong, 0);
    }
    // A working Radar gives the map.
    building->state = GS_WORK;
    frame();
    EXPECT_TRUE(minimap::hasRadar);
    EXPECT_EQ(at(0, 0).getARGB(), transparent());
}

TEST_F(minimapGame, EnemiesShowOnlyInsideTheLocalRadarsCoverage) {
    radarAt(local, 20, 20); // range 50 at one unit a pixel
    const struct {
        const char* name;
        player* const* owner;
        int type;
        float x, z;
        bool shown;
    } cases[] = {
        {"own unit far away", &local, 3, 110, 110, true},
        {"enemy unit inside", &enemy, 3, 50, 50, true},
        {"enemy unit outside", &enemy, 3, 90, 90, false},
        {"enemy building inside", &enemy, 40, 20, 60, true},
        {"enemy flag outside", &enemy, 138, 100, 20, true},
    };
    std::vector<mapped*> made;
    for (const auto& c : cases)
        made.push_back(add(*c.owner, c.type, c.x, c.z));
    frame();
    ASSERT_TRUE(minimap::hasRadar);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(made[i]->onMinimap, cases[i].shown ? 1 : 0);
        const int u = int(cases[i].x), v = int(128 - cases[i].z);
        if (cases[i].shown)
            EXPECT_NE(at(u, v).getARGB(), transparent());
        else
            EXPECT_EQ(at(u, v).getARGB(), transparent());
    }
    // An enemy unit's mark: shape 3 in the owner's colour, corners in a third of its alpha.
    const oxCColour own((0xFFu << 24) | (enemy->getColour() & 0xFFFFFFu));
    EXPECT_EQ(at(50, 78), expect(own));
    EXPECT_EQ(at(51, 78), expect(own));
    EXPECT_EQ(at(51, 79), expect(oxCColour((85u << 24) | (enemy->getColour() & 0xFFFFFFu))));
    // The sweep shows what lies in its band.
    map->startRevealSweep();
    map->sweepPos = 50.0f; // rows 18..49: the enemy at (90, 90) is row 38
    frame();
    EXPECT_EQ(made[2]->onMinimap, 1);
}

TEST_F(minimapGame, TerritoriesFillOrBorderByTheirSideBitsAndBlinkAfterAChange) {
    theObjectMap = new ObjectMap(16, 512.0f);
    the3dEngine->gridSize[0] = 128;
    // Two territories side by side: x 0..64 and 64..128, z 0..64 (rows 64..127).
    territory::layoutGrid(oxCBox2d(0, 0, 128, 64), 2, 1);
    ASSERT_EQ(numTerritories, 2);
    territory* first = territories[0];
    territory* second = territories[1];
    const float firstMinX = first->getMinX();
    first->setOwner(local, false);
    radarAt(local, 100, 120);
    frame();
    const oxCColour ownFill((92u << 24) | (local->getColour() & 0xFFFFFFu));
    const int u0 = int(firstMinX);
    EXPECT_EQ(at(u0 + 10, 100), expect(ownFill));
    EXPECT_EQ(at(u0, 64), expect(ownFill));
    // The neutral one: a white half-transparent border two pixels wide, nothing inside.
    const int u1 = int(second->getMinX());
    const oxCColour border(255, 255, 255, 128);
    EXPECT_EQ(at(u1 + 10, 64), expect(border));
    EXPECT_EQ(at(u1 + 10, 65), expect(border));
    EXPECT_EQ(at(u1 + 10, 66).getARGB(), transparent());
    EXPECT_EQ(at(u1 + 20, 100).getARGB(), transparent());

    // Outlined owned territories: only the sides whose bits are set (top off here).
    minimap::fillTerritories = false;
    first->borderFlags[3] = 0;
    frame();
    EXPECT_EQ(at(u0 + 10, 64).getARGB(), transparent()) << "top side off";
    EXPECT_EQ(at(u0 + 10, 127), expect(ownFill)) << "bottom side";
    EXPECT_EQ(at(u0 + 10, 126), expect(ownFill)) << "bottom side, second row";
    EXPECT_EQ(at(u0 + 1, 100), expect(ownFill)) << "left side";
    EXPECT_EQ(at(u0 + 10, 100).getARGB(), transparent()) << "inside";
    minimap::fillTerritories = true;

    // The owner changes: 16 redraws blink the old colour in 128 ms of every 256 ms.
    first->setOwner(enemy, false);
    const oxCColour newFill((92u << 24) | (enemy->getColour() & 0xFFFFFFu));
    for (int redraw = 0; redraw < 18; ++redraw) {
        const int64_t ms = redraw * 64; // bit 2 of ms / 32 set at 128..255 of each 256
        jxtest::setGameClock(ms, 66);
        frame();
        const bool old = redraw < 16 && ((ms / 32) & 4) != 0;
        EXPECT_EQ(at(u0 + 10, 100), expect(old ? ownFill : newFill)) << redraw;
    }
    territory::deleteAll();
    delete theObjectMap;
    theObjectMap = nullptr;
}

TEST_F(minimapGame, NeutralFlagsBlinkOffForTwoHundredMillisecondsOfEveryEightHundred) {
    radarAt(local, 110, 110);
    add(neutral, game_object::kFlagType, 30, 30);
    add(enemy, game_object::kFlagType, 60, 30); // far outside the radar: flags always show
    const oxCColour flag = expect(oxCColour(255, 255, 255, 128));
    const struct {
        int64_t ms;
        bool neutralShown;
    } cases[] = {{0, false},  {199, false}, {200, true},  {450, true},
                 {799, true}, {800, false}, {999, false}, {1000, true}};
    for (const auto& c : cases) {
        jxtest::setGameClock(c.ms, 66);
        frame();
        EXPECT_EQ(at(30, 98) == flag, c.neutralShown) << c.ms << " ms";
        EXPECT_EQ(at(60, 98), flag) << c.ms << " ms: an owned flag does not blink";
    }
}

TEST_F(minimapGame, TheSweepShowsWhatItPassesAndKeepsACommandCentreItSaw) {
    radarAt(local, 20, 20); // range 50: nothing near (100, 100) is covered
    mapped* centre = add(enemy, 36, 100, 100);
    mapped* tank = add(enemy, 3, 110, 100);
    mapped* otherCentre = add(enemy, 36, 100, 10); // row 118: the band never gets there below
    frame();
    EXPECT_EQ(centre->onMinimap, 0);
    EXPECT_EQ(tank->onMinimap, 0);
    map->startRevealSweep();
    const struct {
        float sweepPos; // the band covers rows sweepPos - 32 < v < sweepPos
        int centreShown, tankShown, otherShown;
    } steps[] = {
        {20.0f, 0, 0, 0}, // rows up to 19: row 28 not yet
        {40.0f, 1, 1, 0}, // row 28 inside the band
        {80.0f, 1, 0, 0}, // passed: the Command Centre stays, the tank goes
    };
    for (const auto& s : steps) {
        map->sweepPos = s.sweepPos;
        frame();
        EXPECT_EQ(centre->onMinimap, s.centreShown) << s.sweepPos;
        EXPECT_EQ(tank->onMinimap, s.tankShown) << s.sweepPos;
        // Another Command Centre of the same owner is known by then too.
        EXPECT_EQ(otherCentre->onMinimap, s.centreShown) << s.sweepPos;
    }
    EXPECT_TRUE(minimap::commandCentreSpotted[enemy->getPlayerNumber()]);
    EXPECT_FALSE(minimap::commandCentreSpotted[local->getPlayerNumber()]);
}

TEST_F(minimapGame, HeroPingsTakeTheirColourFromOwnerAndCoverage) {
    ASSERT_EQ(heroInfo::add("Rook", 0, 0, 0, 0, 0), 0);
    radarAt(local, 20, 20);
    const struct {
        const char* name;
        player* const* owner;
        float x, z;
        bool hero;
        oxCColour ring;
    } cases[] = {
        {"own hero", &local, 30, 30, true, oxCColour(0, 128, 0, 96)},
        {"enemy hero in cover", &enemy, 40, 40, true, oxCColour(128, 128, 0, 96)},
        {"enemy hero out of cover", &enemy, 100, 100, true, oxCColour(128, 0, 0, 96)},
        {"own unit", &local, 60, 20, false, oxCColour(128, 0, 0, 96)},
    };
    for (const auto& c : cases) {
        mapped* u = add(*c.owner, 3, c.x, c.z);
        u->heroIndex = c.hero ? 0 : -1;
        map->addObjectPing(u, 16.0f, 2, true);
    }
    frame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The first ring's radius is one step (2): its centre pixel is the ring's.
        EXPECT_EQ(at(int(cases[i].x), int(128 - cases[i].z)), expect(cases[i].ring));
    }
    heroInfo::clearAll();
}

TEST_F(minimapGame, TheSelectedRadarOrRadarBuilderShowsTheCoverageAndThePlannedSite) {
    mapped* radar = radarAt(local, 20, 20); // its disc: radius 50 round (20, 108)
    mapped* robot = add(local, 9, 120, 5);
    robot->state = GS_STAND; // no route of its own to draw
    mapped* mobile = add(local, 17, 125, 120);
    mobile->radar = true; // its own disc: radius 22 round (125, 8)
    jxtest::testPointer pointer;
    pointer.pickedPoint = objpos(90.0f, 0.0f, 40.0f); // (90, 88) on the overlay
    const oxCColour cover = expect(oxCColour(128, 200, 128, 96));
    const struct {
        const char* name;
        mapped* lead;
        int buildJob;
        bool radarDiscs, siteDisc;
    } cases[] = {
        {"nothing selected", nullptr, 0, false, false},
        {"a robot building a Radar", robot, 32, true, true},
        {"a robot building something else", robot, 40, false, false},
        {"the Radar", radar, 0, true, false},
    };
    // The selection list alone makes the lead (the test's objects are no units to select).
    auto selectOnly = [](mapped* lead) {
        while (commandObj::selectionList.count > 0)
            commandObj::selectionList.removeAt(0);
        if (lead)
            commandObj::selectionList.add(uint32_t(lead->handle()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        robot->buildJob = c.buildJob;
        selectOnly(c.lead);
        ASSERT_EQ(commandObj::leadObject(), c.lead);
        frame();
        EXPECT_EQ(at(20, 80) == cover, c.radarDiscs) << "inside the Radar's range";
        EXPECT_EQ(at(125, 20) == cover, c.radarDiscs) << "inside the mobile radar's range";
        EXPECT_EQ(at(90, 88) == cover, c.siteDisc) << "the planned site";
        EXPECT_EQ(at(90, 39) == cover, c.siteDisc) << "the site's range, at its edge";
        EXPECT_EQ(at(90, 37).getARGB(), transparent()) << "beyond it";
    }
    selectOnly(nullptr);
}

TEST_F(minimapGame, BridgesShowWholeAlongTheirLengthAndBrokenAsTheirTwoEnds) {
    radarAt(local, 20, 20);
    const oxCColour deck = expect(oxCColour(96, 64, 16, 255));
    const struct {
        const char* name;
        bool alongX;
        bool intact;
    } cases[] = {
        {"whole along x", true, true},
        {"whole along z", false, true},
        {"broken along x", true, false},
        {"broken along z", false, false},
    };
    constexpr int kSegments = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Placed, with its chain's length and direction; no terrain needed for the overlay.
        auto span = std::make_unique<bridge>(objpos(40.0f, 0.0f, 60.0f), local);
        span->segmentCount = kSegments;
        span->alongX = c.alongX ? 1 : 0;
        span->state = GS_WORK;
        // Only whether any health is left matters to the overlay (this world loads no tuning).
        span->health = c.intact ? 100.0f : 0.0f;
        for (auto& o : objects)
            map->updateObject(o.get(), 0);
        map->updateObject(span.get(), 0);
        map->update();
        // From its place (u 40, v 68) the bridge runs 2 pixels a segment to +u or to -v; each
        // end is a 4-pixel square from 2 before its point to 1 after, on both axes. One line of
        // pixels through the bridge, read back whole.
        const int first = c.alongX ? 40 : 68;
        const int last = c.alongX ? 40 + 2 * kSegments : 68 - 2 * kSegments;
        const int low = std::min(first, last), high = std::max(first, last);
        for (int p = low - 8; p <= high + 8; ++p) {
            const bool nearEnd =
                (p >= first - 2 && p <= first + 1) || (p >= last - 2 && p <= last + 1);
            const bool expected = c.intact ? p >= low - 2 && p <= high + 1 : nearEnd;
            const oxCColour got = c.alongX ? at(p, 68) : at(40, p);
            EXPECT_EQ(got == deck, expected) << p;
        }
        // The test laid no segments down: none to take back out of the map.
        span->segmentCount = 0;
    }
}

TEST_F(minimapGame, DiscsAndRingsMatchTheirDefinition) {
    ASSERT_NE(texture->lock(), nullptr);
    const oxCColour ink(255, 0, 0, 255);
    const struct {
        int uc, vc, r, inner;
    } cases[] = {
        {64, 64, 10, -1}, {64, 64, 10, 8}, {2, 3, 6, -1}, {125, 126, 5, 3}, {40, 40, 0, 0}};
    for (const auto& c : cases) {
        texture->fill(oxCColour(0, 0, 0, 0));
        plotDisc(texture, c.uc, c.vc, c.r, c.inner, ink);
        int wrong = 0;
        for (int v = 0; v < 128; ++v)
            for (int u = 0; u < 128; ++u) {
                const int d = std::abs(u - c.uc), e = (v - c.vc) * (v - c.vc);
                const bool rows = v >= c.vc - c.r && v < c.vc + c.r;
                const bool in = rows && d * d < c.r * c.r - e &&
                                (c.inner < 0 || d * d + e >= c.inner * c.inner);
                wrong += (at(u, v).getARGB() == expect(ink).getARGB()) != in;
            }
        EXPECT_EQ(wrong, 0) << c.uc << "," << c.vc << " r " << c.r << " inner " << c.inner;
    }
    texture->unlock();
}

TEST_F(minimapGame, MarksKeepOffTheEdges) {
    ASSERT_NE(texture->lock(), nullptr);
    const oxCColour ink(0, 255, 0, 255);
    const struct {
        int shape, u, v, count; // pixels set
    } cases[] = {
        {0, 0, 0, 1},  {0, 128, 5, 0},    {1, 0, 5, 0},     {1, 1, 1, 5},   {1, 5, 0, 0},
        {3, 0, 5, 0},  {3, 1, 1, 9},      {3, 126, 126, 9}, {3, 127, 5, 0}, {5, 1, 5, 0},
        {5, 2, 2, 21}, {5, 125, 125, 21}, {5, 126, 64, 0},  {2, 64, 64, 0},
    };
    for (const auto& c : cases) {
        texture->fill(oxCColour(0, 0, 0, 0));
        plotMark(texture, c.u, c.v, ink, c.shape);
        int set = 0;
        for (int v = 0; v < 128; ++v)
            for (int u = 0; u < 128; ++u)
                set += at(u, v).getARGB() != expect(oxCColour(0, 0, 0, 0)).getARGB();
        EXPECT_EQ(set, c.count) << "shape " << c.shape << " at " << c.u << "," << c.v;
    }
    texture->unlock();
}

TEST_F(minimapGame, PingsAreKeptOncePerObjectAndGoWithTheirObjects) {
    // A fixed ping is found again only at exactly its own world point.
    EXPECT_EQ(map->addPingAt(30.0f, 40.0f, 16.0f, 2, true), 0);
    EXPECT_FALSE(map->removePingAt(30.5f, 40.0f));
    EXPECT_TRUE(map->removePingAt(30.0f, 40.0f));
    EXPECT_FALSE(map->removePingAt(30.0f, 40.0f));
    mapped* unit = add(enemy, 3, 10, 10);
    map->addObjectPing(unit, 16.0f, 2, true);
    map->addObjectPing(unit, 8.0f, 4, false);
    ASSERT_EQ(map->pings.count, 1);
    EXPECT_EQ(map->pings[0]->step, 2);
    EXPECT_FALSE(map->removeObjectPing(nullptr));
    EXPECT_TRUE(map->removeObjectPing(unit));
    EXPECT_EQ(map->pings.count, 0);

    // Growing: a repeating ring restarts, a single one ends; a dead object's ping goes before
    // any ping is drawn.
    radarAt(local, 64, 64);
    map->addPingAt(64.0f, 64.0f, 4.0f, 2, false);
    map->addPingAt(20.0f, 20.0f, 4.0f, 2, true);
    map->addObjectPing(unit, 16.0f, 2, true);
    frame();
    ASSERT_EQ(map->pings.count, 3);
    EXPECT_EQ(map->pings[0]->radius, 2);
    EXPECT_FLOAT_EQ(map->pings[2]->u, 10.0f) << "the followed object's place";
    EXPECT_FLOAT_EQ(map->pings[2]->v, 118.0f);
    frame();
    ASSERT_EQ(map->pings.count, 2) << "the single ring ended at its lifetime";
    EXPECT_EQ(map->pings[0]->radius, 0) << "the repeating ring restarted";
    objects.erase(objects.begin()); // the unit dies
    frame();
    EXPECT_EQ(map->pings.count, 1);
}

// The selected unit's route: each segment from one waypoint's truncated overlay point towards the
// next, one pixel a step along the longer axis and 16.16 fixed point along the other, the end
// point left for the next segment, nothing outside the texture.
std::set<std::pair<int, int>> routePixels(const std::vector<std::pair<int, int>>& points) {
    std::set<std::pair<int, int>> out;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto [u0, v0] = points[i];
        const auto [u1, v1] = points[i + 1];
        const int du = u1 - u0, dv = v1 - v0;
        const int len = std::max(std::abs(du), std::abs(dv));
        for (int k = 0; k < len; ++k) {
            // The minor axis moves by the truncated quotient each step; its pixel is the floor.
            const bool alongU = std::abs(du) >= std::abs(dv);
            const int major = (alongU ? u0 : v0) + k * ((alongU ? du : dv) > 0 ? 1 : -1);
            const int64_t step = int64_t(alongU ? dv : du) * 65536 / len;
            const int64_t minorFixed = int64_t(alongU ? v0 : u0) * 65536 + k * step;
            const int minor = int((minorFixed - ((minorFixed % 65536 + 65536) % 65536)) / 65536);
            const int u = alongU ? major : minor, v = alongU ? minor : major;
            if (u >= 0 && v >= 0 && u < 128 && v < 128)
                out.insert({u, v});
        }
    }
    return out;
}

TEST_F(minimapGame, TheSelectedRouteIsDrawnSegmentBySegmentOnlyForAMovingUnit) {
    jxtest::testSob unit(local, 12);
    unit.position = objpos(10.0f, 0.0f, 118.0f);
    unit.state = GS_WALK;
    unit.add_select(-1);
    ASSERT_EQ(commandObj::leadObject(), &unit);
    // A finished request (no route map here, so it comes back done without a path) is given
    // the test's waypoint path as the route's node.
    rfCVehicle vehicle;
    unit.path = new apath(objpos(10.0f, 0.0f, 118.0f), objpos(50.0f, 0.0f, 100.0f), vehicle);
    ASSERT_TRUE(unit.path->isReady());
    ASSERT_EQ(unit.path->getPathNode(), nullptr);
    auto* node = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
    ASSERT_NE(node, nullptr);
    unit.path->routeRequest.getCurrentRoute().setPathNode(node);
    ASSERT_EQ(unit.path->getPathNode(), node);
    // Overlay points (u, v) = (x, 128 - z) at one world unit a pixel: a shallow run, a steep one,
    // a segment of no length, one going back up and left whose steps do not divide evenly, and
    // one that leaves the texture on the right.
    const std::vector<std::pair<float, float>> world = {
        {10.7f, 118.2f}, {50.0f, 100.0f}, {55.0f, 20.0f}, {55.9f, 20.0f},
        {5.0f, 60.0f},   {8.0f, 59.0f},   {200.0f, 30.0f}};
    node->clearAllWaypoints();
    std::vector<std::pair<int, int>> points;
    for (size_t i = 0; i < world.size(); ++i) {
        ASSERT_TRUE(node->insertWaypoint(int(i)));
        node->setWaypointPosition(int(i), oxCVector3d(world[i].first, 0.0f, world[i].second));
        points.push_back({int(world[i].first), int(128.0f - world[i].second)});
    }
    const std::set<std::pair<int, int>> expected = routePixels(points);
    const uint32_t white = expect(oxCColour(0xFFFFFFFFu)).getARGB();
    auto drawn = [&] {
        std::set<std::pair<int, int>> got;
        if (!texture->lock()) {
            ADD_FAILURE() << "the overlay does not lock";
            return got;
        }
        texture->fill(oxCColour(128, 128, 128, 0));
        texture->unlock();
        map->drawSelectedPath();
        for (int v = 0; v < 128; ++v)
            for (int u = 0; u < 128; ++u)
                if (at(u, v).getARGB() == white)
                    got.insert({u, v});
        return got;
    };
    std::set<std::pair<int, int>> got;
    {
        SCOPED_TRACE("a walking tank");
        got = drawn();
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(got.count(points[0]));
        EXPECT_FALSE(expected.empty());
    }
    // Nothing for a unit that is not on its way, or of a type that keeps its route to itself.
    const struct {
        const char* name;
        int type;
        uint16_t state;
    } quiet[] = {
        {"standing", 12, GS_STAND},         {"waiting for its route", 12, GS_WAIT_FOR_PATH},
        {"a Stealth", 25, GS_WALK},         {"a Fighter", 26, GS_WALK},
        {"a building's type", 40, GS_WALK},
    };
    for (const auto& c : quiet) {
        SCOPED_TRACE(c.name);
        unit.objType = c.type;
        unit.state = c.state;
        EXPECT_TRUE(drawn().empty());
    }
    unit.objType = 12;
    unit.state = GS_WALK;
    // A route of one waypoint draws nothing; neither does a unit without a route.
    while (node->getNumWaypoints() > 1)
        node->removeWaypoint(1);
    EXPECT_TRUE(drawn().empty());
    apath::cancel(unit.path);
    unit.path = nullptr;
    EXPECT_TRUE(drawn().empty());
    commandObj::deselectAll();
}

// ---- The archive ---------------------------------------------------------------------------------

TEST_F(minimapGame, PingsSwitchesAndBlinksComeBackThroughAnArchive) {
    map->savedPlayers[0] = neutral;
    map->savedPlayers[1] = local;
    map->savedPlayers[2] = enemy;
    map->addPingAt(30.0f, 40.0f, 16.0f, 2, true);
    map->addPingAt(50.0f, 60.0f, 8.0f, 4, false);
    map->territoryBlink[7] = 11;
    map->territoryOwner[7] = enemy;
    map->territoryPreviousOwner[7] = local;
    map->sweepActive = true;
    map->sweepPos = 42.0f;
    minimap::showShots = false;
    minimap::fillTerritories = false;
    minimap::frameCounter = 4;
    poCArchive out;
    out.openMemory();
    minimap* root = map.get();
    ASSERT_TRUE(out.serialize(root, false));
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();

    minimap::showShots = true;
    minimap::fillTerritories = true;
    minimap::frameCounter = 0;
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    minimap* read = nullptr;
    ASSERT_TRUE(in.serialize(read, true));
    ASSERT_NE(read, nullptr);
    in.claim(read);
    std::unique_ptr<minimap> owned(read);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_FALSE(minimap::showShots);
    EXPECT_FALSE(minimap::fillTerritories);
    EXPECT_EQ(minimap::frameCounter, 4);
    ASSERT_EQ(read->pings.count, 2);
    EXPECT_FLOAT_EQ(read->pings[1]->u, map->pings[1]->u);
    EXPECT_EQ(read->pings[1]->step, 4);
    EXPECT_FALSE(read->pings[1]->repeat);
    EXPECT_EQ(read->territoryBlink[7], 11);
    EXPECT_NE(read->territoryOwner[7], nullptr);
    EXPECT_NE(read->territoryPreviousOwner[7], read->territoryOwner[7]);
    EXPECT_TRUE(read->sweepActive);
    EXPECT_FLOAT_EQ(read->sweepPos, 42.0f);
    // The saved table's players are the game's table now; the ones they replaced are ours.
    EXPECT_EQ(cJxGamePlayers::getPlayer(2), read->savedPlayers[2]);
    EXPECT_NE(read->savedPlayers[2], enemy);
    for (player* p : {neutral, local, enemy})
        delete p;
}

TEST_F(minimapGame, HostileArchivesFailCleanly) {
    // One player written (the minimap takes the game's players when made).
    std::fill(std::begin(map->savedPlayers), std::end(map->savedPlayers), nullptr);
    map->savedPlayers[0] = neutral;
    map->addPingAt(30.0f, 40.0f, 16.0f, 2, true);
    poCArchive out;
    out.openMemory();
    minimap* root = map.get();
    ASSERT_TRUE(out.serialize(root, false));
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> good = out.getBytes();
    // The player count is the first word after the minimap's own record header: find it as the
    // first 1 in the bytes after the class name.
    const char name[] = "minimap";
    auto it = std::search(good.begin(), good.end(), name, name + 7);
    ASSERT_NE(it, good.end());
    size_t countAt = size_t(it - good.begin()) + 7;
    while (countAt + 4 <= good.size() && !(good[countAt] == 1 && good[countAt + 1] == 0 &&
                                           good[countAt + 2] == 0 && good[countAt + 3] == 0))
        ++countAt;
    ASSERT_LT(countAt + 4, good.size());
    const struct {
        const char* name;
        int32_t count;
    } cases[] = {{"ten players", 10}, {"a negative count", -1}, {"more players than written", 3}};
    player* const before = cJxGamePlayers::getPlayer(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bad = good;
        std::memcpy(&bad[countAt], &c.count, 4);
        poCArchive in;
        if (!in.openMemory(bad.data(), bad.size()))
            continue;
        minimap* read = nullptr;
        in.serialize(read, true);
        EXPECT_TRUE(in.isFailed()) << in.getError();
        EXPECT_FALSE(in.close());
        EXPECT_EQ(cJxGamePlayers::getPlayer(0), before) << "the player table is untouched";
    }
    // A truncated archive fails the same way.
    for (size_t cut : {good.size() / 2, good.size() - 3}) {
        std::vector<unsigned char> bad(good.begin(), good.begin() + long(cut));
        poCArchive in;
        if (!in.openMemory(bad.data(), bad.size()))
            continue;
        minimap* read = nullptr;
        in.serialize(read, true);
        EXPECT_FALSE(in.close()) << cut;
        EXPECT_EQ(cJxGamePlayers::getPlayer(0), before) << cut;
    }
}

TEST_F(minimapGame, TheViewConeLiesOnTheGroundInsideThePanelsMapOnlyWhenAllowed) {
    // m = 8, M = 248: 128 / 240 panel pixels a world unit; no panel: the overlay's origin is the
    // default screen position (505, 344).
    const oxCBox2d keptArea = playableArea;
    const int32_t keptState = GAME_STATE;
    playableArea = oxCBox2d(8, 8, 248, 248);
    oxCVector3d corners[8];
    corners[2] = oxCVector3d(8, 10, 247);
    corners[3] = oxCVector3d(248, 10, 247);
    corners[6] = oxCVector3d(128, -10, 127); // below the ground: pulled up to it halfway
    corners[7] = oxCVector3d(248, -10, 127);
    const struct {
        const char* name;
        int32_t state;
        bool radar;
        float corner2Height;
        oxAnimatorMode trackingCamera; // the level's cut-scene movie
        bool drawn;
    } cases[] = {
        {"running with a radar", GAME_RUNNING, true, 10, oxANIMATOR_OFF, true},
        {"after the cut scene", GAME_RUNNING, true, 10, oxANIMATOR_FINISHED, true},
        {"end statistics", GAME_END_STATS, true, 10, oxANIMATOR_OFF, false},
        {"no radar", GAME_RUNNING, false, 10, oxANIMATOR_OFF, false},
        {"eye below the ground", GAME_RUNNING, true, -1, oxANIMATOR_OFF, false},
        {"eye on the ground", GAME_RUNNING, true, 0, oxANIMATOR_OFF, false},
        {"the cut scene plays", GAME_RUNNING, true, 10, oxANIMATOR_PLAYONCE, false},
    };
    oxCMovie movie;
    oxCMovie* const keptMovie = the3dEngine->movie;
    the3dEngine->movie = &movie;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        movie.setMode(c.trackingCamera);
        GAME_STATE = c.state;
        minimap::hasRadar = c.radar;
        corners[2].y = corners[3].y = c.corner2Height;
        map->setViewCorners(corners);
        context()->log().clear();
        map->drawViewCone();
        const oxtest::Call* triangle = context()->log().first("drawTriangle");
        ASSERT_EQ(triangle != nullptr, c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_FALSE(minimap::viewCornersValid) << "the corners are used up";
        EXPECT_EQ(triangle->args, "525,364,557,396,653,396,1,0");
        EXPECT_EQ(context()->log().count("drawLine"), 2u);
        EXPECT_TRUE(context()->log().inOrder(
            {"createWindow", "selectWindow", "drawTriangle", "drawLine", "destroyWindow"}));
    }
    the3dEngine->movie = keptMovie;
    GAME_STATE = keptState;
    playableArea = keptArea;
}

} // namespace
