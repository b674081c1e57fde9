// oxCMap's files: the image names derived from a script's name, the height and colour images
// (pixels in, pixels out, missing and wrong-sized images), the map block written and read back,
// the older block with its rows and layers, and every input the readers refuse.
#include "maptest.h"

#include "levelscene.h"
#include "oxcoreerror.h"
#include "oximagefile.h"
#include "oxkeywords.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using maptest::MapTest;
using maptest::TestMap;
using oxtest::readBytes;

namespace {

// The list is static because the callback installed in SetUp captures nothing and has no fixture
// to write to. It therefore outlives each test, and SetUp has to empty it.
std::vector<std::string>& coreErrors() {
    static std::vector<std::string> list;
    return list;
}

// Writes a (side x side) TGA whose pixel (x, y) is at(x, y).
template <class At> void writeImage(const char* name, int side, At at) {
    oxCImageFile image;
    // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
    // without the image. The side counts points, so a map of n cells needs n + 1.
    ASSERT_TRUE(image.setSize(side, side, oxIMAGEFILE_COLOUR));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, at(x, y));
    ASSERT_TRUE(image.save(name));
}

// Loads the file anew for each pixel asked for, so the check is on what was really written to disk
// and not on the map's own points.
oxCColour pixelOf(const char* name, int x, int y) {
    oxCImageFile image;
    EXPECT_TRUE(image.load(name)) << name;
    return image.getPixel(x, y);
}

// While a test runs, core error messages are collected in coreErrors, so that it can count how
// many an operation raised. The static helpers wrap the script handling that a read or write of a
// map needs.
class MapFiles : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        coreErrors().clear();
        oxSetCoreErrorCallback([](const char* text) { coreErrors().push_back(text); });
    }
    void TearDown() override {
        // Takes the callback off before the base teardown, so that messages raised from there on
        // no longer land in the list.
        oxSetCoreErrorCallback(nullptr);
        MapTest::TearDown();
    }

    // A texture registered with the scene under the name, showing the file.
    static oxCTexture* addTexture(oxCScene& scene, const char* name, const char* file) {
        oxCTexture* t = scene.createTexture();
        t->getName().setString(name);
        t->setFilename(file);
        scene.addTexture(t);
        return t;
    }

    // Reads a map block (text from its opening parenthesis) into a new map of the scene; the
    // script is named file, so the images are looked for beside it.
    static bool readBlock(oxCScene& scene, TestMap*& map, const std::string& text,
                          const char* file = "block.oxs",
                          oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL, bool older = false) {
        // The map is created and joined to the scene before anything can fail, so the caller gets
        // a valid pointer even when the read answers false.
        map = new TestMap;
        scene.addChild(map);
        oxtest::writeBytes(file, text);
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead(file, true))
            return false;
        // The reader gets its scene through this pointer: texture names are looked up there, and
        // the scene's flags decide whether images are loaded.
        s.setUserPtr(&scene);
        // The level decides what a refused record does. With oxSCRIPTLEVEL_ALL it ends the read
        // with false; with oxSCRIPTLEVEL_NONE most are skipped and the read goes on.
        s.setErrorLevel(level);
        // The older block has its own reader, as its size, rows and layers are laid out
        // differently.
        return older ? map->convertScript(&s) : map->readScript(&s);
    }

    static bool writeMap(oxCMap& map, oxCScene& scene, const char* file) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        // The file name counts for more than the script: the height and colour images are saved
        // beside it under names derived from it, so first.oxs also gives first.oxh and first.oxc.
        if (!s.openWrite(file, false))
            return false;
        s.setUserPtr(&scene);
        return map.writeScript(&s);
    }
};

} // namespace

TEST(oxCMapFiles, ImageNamesComeFromTheScriptNameWithAKnownExtension) {
    struct Case {
        const char* script;
        const char* height;
        const char* colour;
    };
    // The name is put in lower case and cut at the extension found. In a.oxs.oxb the cut is at
    // .oxs although .oxb comes last, and b.oxb.qlv.map is cut at .oxb before .qlv.map is
    // considered.
    const Case cases[] = {
        {"Maps\\Hills.oxs", "maps\\hills.oxh", "maps\\hills.oxc"},
        {"Terrain.OXB", "terrain.oxh", "terrain.oxc"},
        {"current\\level03.qlv.map", "current\\level03.oxh", "current\\level03.oxc"},
        {"a.oxs.oxb", "a.oxh", "a.oxc"}, // the first ".oxs" wins
        {"b.oxb.qlv.map", "b.oxh", "b.oxc"},
        {"notes.txt", "", ""},
        {"", "", ""},
    };
    // One map serves all cases, so a name that gives no images must also clear those of the case
    // before it.
    TestMap map;
    for (const Case& c : cases) {
        map.set_filename(c.script);
        EXPECT_STREQ(map.getHeightMapName(), c.height) << c.script;
        EXPECT_STREQ(map.getColourMapName(), c.colour) << c.script;
    }
    map.set_filename(nullptr);
    EXPECT_STREQ(map.getHeightMapName(), "");
}

TEST_F(MapFiles, AHeightPixelIsReadAndSavedBack) {
    TestMap map(2);
    // The first channel holds the low byte of the height and the third the high part: 0x34 + 0x01
    // x 256 = 0x134, or 308. The second is the terrain type, and the alpha tells water (255) from
    // dry land (0).
    writeImage("h.oxh", 3, [](int x, int y) {
        return x == 1 && y == 2 ? oxCColour(0x34, 2, 0x01, 0) : oxCColour(10, 1, 0, 255);
    });
    EXPECT_TRUE(map.loadHeightMap("h.oxh"));
    EXPECT_FLOAT_EQ(map.getHeight(1, 2), float(0x134) * map.getHeightScale());
    EXPECT_EQ(map.getPointTerrainType(1, 2), OX_TERRAIN_ROCK);
    EXPECT_FALSE(map.getPointWater(1, 2));
    EXPECT_TRUE(map.getPointWater(0, 0));
    // New heights make what was built from the old ones out of date, so the map must report itself
    // as not built.
    EXPECT_FALSE(map.isBuilt());

    ASSERT_TRUE(map.saveHeightMap("saved.oxh"));
    // Comparing all four channels as one number shows that height, type and water are packed just
    // as they were unpacked.
    EXPECT_EQ(pixelOf("saved.oxh", 1, 2).getARGB(), oxCColour(0x34, 2, 0x01, 0).getARGB());
    EXPECT_EQ(pixelOf("saved.oxh", 0, 0).getARGB(), oxCColour(10, 1, 0, 255).getARGB());
}

TEST_F(MapFiles, AColourBlendBelowEightIsRaisedToEight) {
    TestMap map(2);
    writeImage("c.oxc", 3, [](int x, int) {
        return x == 0 ? oxCColour(10, 20, 30, 3) : oxCColour(40, 50, 60, 200);
    });
    // Only the blend is lifted, from 3 to 8; the colour beside it and the blend of 200 stay as
    // they are.
    EXPECT_TRUE(map.loadColourMap("c.oxc"));
    EXPECT_EQ(map.getPoint(0, 1).colour.getARGB(), oxCColour(10, 20, 30, 8).getARGB());
    EXPECT_EQ(map.getPoint(2, 1).colour.getARGB(), oxCColour(40, 50, 60, 200).getARGB());
    ASSERT_TRUE(map.saveColourMap("saved.oxc"));
    // The raised value is what gets saved, so an image with blends below 8 does not come back
    // unchanged.
    EXPECT_EQ(pixelOf("saved.oxc", 0, 1).getARGB(), oxCColour(10, 20, 30, 8).getARGB());
}

TEST_F(MapFiles, MissingAndWrongSizedImagesLeaveAFlatWhiteMap) {
    // Three points a side fit a map of 2 cells. The maps below have 4 and need 5, so this image is
    // refused for its size.
    writeImage("small.oxh", 3, [](int, int) { return oxCColour(9, 1, 0, 255); });
    for (const char* name : {"missing.oxh", "small.oxh", ""}) {
        TestMap map(4);
        // Gives the points something to lose: a failed load must reset them and not just leave
        // them alone.
        map.setPointHeight(1, 1, 50);
        map.setPointWater(2, 2, true);
        coreErrors().clear();
        EXPECT_FALSE(map.loadHeightMap(name)) << name;
        EXPECT_FALSE(map.loadColourMap(name)) << name;
        for (int z = 0; z <= 4; ++z) {
            for (int x = 0; x <= 4; ++x) {
                ASSERT_EQ(map.getHeight(x, z), 0.0f) << name;
                ASSERT_FALSE(map.getPointWater(x, z)) << name;
                ASSERT_EQ(map.getPoint(x, z).colour.getARGB(),
                          oxCColour(255, 255, 255, 8).getARGB());
            }
        }
        // The refused image is named in a message.
        EXPECT_EQ(coreErrors().size(), std::string(name) == "small.oxh" ? 2u : 0u) << name;
    }
    TestMap none;
    EXPECT_FALSE(none.loadHeightMap("small.oxh"));
    EXPECT_FALSE(none.saveHeightMap("x.oxh")) << "no grid, nothing to save";
}

TEST_F(MapFiles, WritingAndReadingKeepsTheTextAndThePoints) {
    oxCScene scene;
    addTexture(scene, "grass", "grass.tga");
    addTexture(scene, "rock", "rock.tga");
    addTexture(scene, "sea", "sea.tga");
    oxCTexture* crater = addTexture(scene, "crater", "crater.tga");
    TestMap* map = new TestMap(16);
    map->rename(oxCName("terrain"));
    scene.addChild(map);
    // The fixed seed gives the same map on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    // Heights up to 1023 do not fit in one byte, so the high part of the height is exercised as
    // well.
    maptest::randomHeights(*map, rng, 1023);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int z = 0; z <= 16; ++z) {
        for (int x = 0; x <= 16; ++x) {
            // The blend is 8 + 0..247 and so stays within 8..255, because loading raises anything
            // lower and the points would then differ. The order in which the four draws are made
            // does not matter: the result is compared with this map, not with fixed values.
            map->getPoint(x, z).colour =
                oxCColour(byte(rng), byte(rng), byte(rng), 8 + byte(rng) % 248);
            map->setPointTerrainType(x, z, oxMapTerrainType(byte(rng) % 5));
            // Sets about 100 of 256 points, or four in ten, to water, so wet and dry points are
            // well mixed.
            map->setPointWater(x, z, byte(rng) < 100);
        }
    }
    map->setWaterHeight(15); // 15 x 0.02 / 0.02 falls just short of 15
    map->setPlayAreaDim(12, 14);
    map->setFogOffset(0.25f);
    map->setFogTint(oxCColour(10, 20, 30, 255));
    map->setAmbient(oxCColour(51, 102, 153, 255));
    map->setFlag(OX_MAP_REFLECTION);
    map->setTexture(OX_MAP_LAYER_LAND, scene.findTexture(oxCName("grass")));
    map->setTexture(OX_MAP_LAYER_LAND2, scene.findTexture(oxCName("rock")));
    map->setTexture(OX_MAP_LAYER_WATER, scene.findTexture(oxCName("sea")));
    map->addDetail(OX_DETAIL_PERMANENT, crater, oxCVector3d(2, 0, 2), oxCVector3d(6, 0, 2),
                   oxCVector3d(2, 0, 6), 0.5f);
    ASSERT_TRUE(writeMap(*map, scene, "first.oxs"));
    // Has to be kept now, since readBlock below writes its own text to the same file name.
    const std::string first = readBytes("first.oxs");

    // A second scene with textures of its own: the block stores names, and these must find their
    // match here and not point back into the first scene.
    oxCScene again;
    addTexture(again, "grass", "grass.tga");
    addTexture(again, "rock", "rock.tga");
    addTexture(again, "sea", "sea.tga");
    addTexture(again, "crater", "crater.tga");
    TestMap* read = nullptr;
    // The block after its keyword, read from a script of the same name: the images beside it.
    ASSERT_EQ(first.substr(0, 4), "map ");
    // The first four characters are the keyword, which readScript expects to be gone already. The
    // images written with first.oxs are still on disk and are picked up by name.
    ASSERT_TRUE(readBlock(again, read, first.substr(4), "first.oxs"));
    EXPECT_EQ(read->getWaterHeight(), 15);
    EXPECT_EQ(read->getGridDim(), 16);
    EXPECT_EQ(read->getPlayAreaDim(OX_AXIS_X), 12);
    EXPECT_EQ(read->getPlayAreaDim(OX_AXIS_Z), 14);
    EXPECT_EQ(read->getNumDetails(), 1);
    EXPECT_TRUE(read->getFlag(OX_MAP_REFLECTION));
    EXPECT_EQ(read->getTexture(OX_MAP_LAYER_WATER), again.findTexture(oxCName("sea")));
    for (int z = 0; z <= 16; ++z) {
        for (int x = 0; x <= 16; ++x) {
            const _oxMapPoint& a = map->getPoint(x, z);
            const _oxMapPoint& b = read->getPoint(x, z);
            ASSERT_EQ(a.height, b.height) << x << "," << z;
            ASSERT_EQ(a.colour.getARGB(), b.colour.getARGB()) << x << "," << z;
            ASSERT_EQ(a.terrainType, b.terrainType) << x << "," << z;
            ASSERT_EQ(a.water, b.water) << x << "," << z;
        }
    }
    // Writing the copy again checks in one go whatever the single checks leave out, such as the
    // map's name, the tint and the detail's corners. The text can be equal under another file name
    // only because it does not contain that name.
    ASSERT_TRUE(writeMap(*read, again, "second.oxs"));
    EXPECT_EQ(first, readBytes("second.oxs"));
    EXPECT_EQ(readBytes("first.oxh"), readBytes("second.oxh"));
    EXPECT_EQ(readBytes("first.oxc"), readBytes("second.oxc"));
}

TEST_F(MapFiles, WritingAnswersFalseWhenAnImageOrTheScriptCannotBeWritten) {
    oxCScene scene;
    TestMap* map = new TestMap(4);
    scene.addChild(map);
    // No image names can be made from this script name.
    EXPECT_FALSE(writeMap(*map, scene, "notes.txt"));
    EXPECT_TRUE(writeMap(*map, scene, "fine.oxs"));
    {
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        // Linux opens this device for writing but answers every write with no space left, so
        // opening succeeds and the refusal has to come from writeScript.
        ASSERT_TRUE(s.openWrite("/dev/full", false));
        s.setUserPtr(&scene);
        EXPECT_FALSE(map->writeScript(&s));
    }
    // A scene that keeps maps without images writes the settings only.
    scene.setFlag(OX_SCENE_MAP_NO_IMAGES);
    // A name like this was refused above for want of image names. With the flag none are needed,
    // and the write succeeds.
    EXPECT_TRUE(writeMap(*map, scene, "settings.txt"));
}

TEST_F(MapFiles, TheBlockSetsTheMapAndAMissingImageLeavesItFlat) {
    oxCScene scene;
    oxCTexture* grass = addTexture(scene, "grass", "grass.tga");
    TestMap* map = nullptr;
    // size gives the grid and then the two play area sides. The texture named nothing is unknown
    // to the scene, which leaves its layer empty but does not fail the read.
    ASSERT_TRUE(readBlock(scene, map,
                          "( size(8,6,7) scale(0.5) water(3) detail(3,14,9) tiling(4)"
                          " texture(0,\"grass\") texture(1,\"nothing\")"
                          " multitexture(1,1,2,3,4,5,6,0.25,0.5) multitexture(1,7,8,9,10,11,12,1,0)"
                          " ambientcolour(51,102,153) diffuse(0.5) fogcolour(1,2,3)"
                          " fogoffset(0.75) option(wireframe)"
                          " details( near(10) detail( origin(1,0,1) x(3,0,1) z(1,0,3)"
                          " texture(\"grass\") ) ) )"));
    EXPECT_EQ(map->getGridDim(), 8);
    EXPECT_EQ(map->getPlayAreaDim(OX_AXIS_X), 6);
    EXPECT_EQ(map->getPlayAreaDim(OX_AXIS_Z), 7);
    EXPECT_EQ(map->getHeightScale(), 0.5f);
    // The water height is counted in height steps: 3 x 0.5 = 1.5.
    EXPECT_EQ(map->getWaterLevel(), 1.5f);
    EXPECT_EQ(map->getMinimumGlobalRes(), 3.0f);
    float down = 0, level = 0;
    map->getDesiredGlobalRes(down, level);
    EXPECT_EQ(down, 14.0f);
    EXPECT_EQ(level, 9.0f);
    EXPECT_EQ(map->getTextureTiling(), 4);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_LAND), grass);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_LAND2), nullptr);
    ASSERT_EQ(map->getNumMultiTextures(), 2);
    // After the leading 1 come two colours of three numbers, then blend and spread. The second
    // record thus has 7, 8, 9 and 10, 11, 12, and the alpha of 255 is filled in.
    EXPECT_EQ(map->getMultiTexture(1)->colour2.getARGB(), oxCColour(10, 11, 12, 255).getARGB());
    EXPECT_EQ(map->getAmbient().getARGB(), oxCColour(51, 102, 153, 255).getARGB());
    // A single number fills all three channels, and 127.5 is cut to 127, not rounded up. The
    // ambient colour above is given as three whole channel values instead.
    EXPECT_EQ(map->getDiffuse().getARGB(), oxCColour(127, 127, 127, 255).getARGB()) << "0.5 x 255";
    EXPECT_EQ(map->getFogTint().getARGB(), oxCColour(1, 2, 3, 255).getARGB());
    EXPECT_EQ(map->getFogOffset(), 0.75f);
    EXPECT_TRUE(map->getFlag(OX_MAP_WIREFRAME));
    EXPECT_EQ(map->getDetailOptions().fadeStart, 10.0f);
    EXPECT_EQ(map->getNumDetails(), 1);
    // Reading the block leaves the stamp at -1, so the lighting is worked out afresh for the new
    // settings.
    EXPECT_EQ(map->lightingStamp(), -1);
    // No block.oxh nor block.oxc: flat, dry, white with blend 8.
    EXPECT_EQ(map->getHeight(3, 3), 0.0f);
    EXPECT_FALSE(map->getPointWater(3, 3));
    EXPECT_EQ(map->getPoint(3, 3).colour.getARGB(), oxCColour(255, 255, 255, 8).getARGB());

    // With the scene's switch, settings only: no points.
    oxCScene bare;
    bare.setFlag(OX_SCENE_MAP_NO_IMAGES);
    TestMap* settings = nullptr;
    ASSERT_TRUE(readBlock(bare, settings, "( size(16,16,16) scale(0.1) )"));
    EXPECT_EQ(settings->getGridDim(), 16);
    // The grid size is known, yet there are no points behind it: with this flag even point (0, 0)
    // is not valid, so code that walks the grid must ask first.
    EXPECT_FALSE(settings->is_valid_point(0, 0));
    EXPECT_EQ(settings->getHeightScale(), 0.1f);
}

TEST_F(MapFiles, APendingImageIsLoadedByTheNextUpdate) {
    writeImage("later.oxh", 5, [](int, int) { return oxCColour(7, 0, 0, 0); });
    TestMap map(4);
    // Only notes the image for later; the height is still 0 until update does the loading.
    map.loadNewHeightMap("later.oxh");
    EXPECT_EQ(map.getHeight(2, 2), 0.0f);
    map.update();
    EXPECT_FLOAT_EQ(map.getHeight(2, 2), 7.0f * map.getHeightScale());
    // Sets a value other than the image's 7. If the second update loaded again, it would be
    // overwritten.
    map.setPointHeight(2, 2, 1);
    map.update(); // loaded once
    EXPECT_FLOAT_EQ(map.getHeight(2, 2), map.getHeightScale());
}

TEST_F(MapFiles, RefusedInputsAreScriptErrors) {
    struct Case {
        const char* what;
        const char* block;
        bool older;
    };
    // A grid of 2 has rows and columns 0 to 2, so row 3 is already outside and a row needs three
    // values after its number. A packed value takes two characters, so the four in AAAA make two
    // values where three are needed.
    const Case cases[] = {
        {"a size that is no power of two", "( size(6,6,6) )", false},
        {"a size above 512", "( size(1024,6,6) )", false},
        {"a texture layer outside 0..4", "( texture(5,\"grass\") )", false},
        {"a minimum resolution of 1", "( detail(1,12,8) )", false},
        {"a negative minimum resolution", "( detail(-3,12,8) )", false},
        {"an older size that is no power of two", "( size(12,0,12,12) )", true},
        {"an older row below the grid", "( size(2,0,2,2) heightrow(3,1,2,3) )", true},
        {"an older row of too few values", "( size(2,0,2,2) heightrow(1,1,2) )", true},
        {"a packed row shorter than the grid", "( size(2,0,2,2) heightrow(32769,\"AAAA\") )", true},
        {"a row without a grid", "( heightrow(0,1) )", true},
        {"an older water row outside", "( size(2,0,2,2) waterrow(5,0,0,0) )", true},
        {"an older blend row outside", "( size(2,0,2,2) layer( type(land) blendrow(9,0,0,0) ) )",
         true},
    };
    for (const Case& c : cases) {
        // A scene for each case keeps the maps of earlier failed reads out of the next one.
        oxCScene scene;
        TestMap* map = nullptr;
        EXPECT_FALSE(readBlock(scene, map, c.block, "block.oxs", oxSCRIPTLEVEL_ALL, c.older))
            << c.what;
        // With a tolerant error level the record is skipped and reading goes on.
        oxCScene tolerant;
        TestMap* kept = nullptr;
        EXPECT_TRUE(readBlock(tolerant, kept, c.block, "block.oxs", oxSCRIPTLEVEL_NONE, c.older))
            << c.what;
    }
    oxCScene scene;
    TestMap* map = nullptr;
    // This differs from the form accepted elsewhere only in its leading number, 2 instead of 1.
    EXPECT_FALSE(readBlock(scene, map, "( multitexture(2,1,2,3,4,5,6,0.5,0.5) )"));
    // A tolerant level does not save it: the list does not have the form of a paint texture.
    EXPECT_FALSE(readBlock(scene, map, "( multitexture(2,1,2,3,4,5,6,0.5,0.5) )", "block.oxs",
                           oxSCRIPTLEVEL_NONE));
}

TEST_F(MapFiles, AFailedReadKeepsTheOldGrid) {
    oxCScene scene;
    // readBlock would start from a new map without a grid, so this test opens the script itself to
    // read into one that already has points.
    TestMap* map = new TestMap(4);
    scene.addChild(map);
    map->setPointHeight(1, 1, 30);
    // The size is read without trouble before the bad scale stops the block. The old 4-cell grid
    // survives only if the new size takes effect after the whole block has been read.
    oxtest::writeBytes("bad.oxs", "( size(16,16,16) scale(\"x\") )");
    ASSERT_TRUE(oxLoadKeywords());
    oxCScript s;
    ASSERT_TRUE(s.openRead("bad.oxs", true));
    s.setUserPtr(&scene);
    EXPECT_FALSE(map->readScript(&s));
    EXPECT_EQ(map->getGridDim(), 4);
    EXPECT_EQ(map->getPointHeight(1, 1), 30);
}

// ---- the older block ----------------------------------------------------------------------------

TEST_F(MapFiles, TheOlderBlockRepeatsTheLastHeightRowDownToTheLastButOne) {
    oxCScene scene;
    std::string rows;
    // Nine rows belong to a grid of 8, but only 0 to 5 are given, which leaves 6, 7 and 8 to the
    // reader. With 10 x z + x each value shows its row and column.
    for (int z = 0; z <= 5; ++z) {
        rows += " heightrow(";
        rows += std::to_string(z);
        for (int x = 0; x <= 8; ++x) {
            rows += ',';
            rows += std::to_string(10 * z + x);
        }
        rows += ")";
    }
    TestMap* map = nullptr;
    // A scale of 1 makes the heights equal to the row values, so they can be compared exactly.
    ASSERT_TRUE(readBlock(scene, map, "( size(8,0,8,8) scale(1)" + rows + " )", "old.oxs",
                          oxSCRIPTLEVEL_ALL, true));
    EXPECT_EQ(map->getGridDim(), 8);
    EXPECT_FALSE(map->isBuilt());
    for (int z = 0; z <= 8; ++z) {
        for (int x = 0; x <= 8; ++x) {
            float want = float(10 * z + x);
            // Row 5 is copied to rows 6 and 7 for columns 0 to 7: point (3, 7) is 50 + 3 = 53,
            // while (8, 6) and all of row 8 stay at 0.
            if (z >= 6)
                want = (z <= 7 && x <= 7) ? float(50 + x) : 0.0f; // row 8 and column 8 kept
            EXPECT_EQ(map->getHeight(x, z), want) << x << "," << z;
        }
    }

    // Without any height row nothing is repeated.
    TestMap* flat = nullptr;
    // This read makes a map of its own in the same scene, so no heights of the first can show up
    // in it.
    ASSERT_TRUE(readBlock(scene, flat, "( size(8,0,8,8) )", "old.oxs", oxSCRIPTLEVEL_ALL, true));
    EXPECT_EQ(flat->getHeight(3, 3), 0.0f);
}

TEST_F(MapFiles, TheOlderBlockReadsPackedRowsLayersAndOptions) {
    oxCScene scene;
    oxCTexture* dirt = addTexture(scene, "dirt", "dirt.tga");
    oxCTexture* moss = addTexture(scene, "moss", "moss.tga");
    oxCTexture* sea = addTexture(scene, "sea", "sea.tga");
    oxCTexture* rock = addTexture(scene, "rock", "rock.tga");
    // Packed values: six bits a character, low first; "A" is 0x41 (low bits 1), "?" 0x3F.
    // Point values 1, 63 + 64 = 127, and -1 (0xFFF sign-extended), clamped to 0 as a height.
    TestMap* map = nullptr;
    // Adding 32768 to a row number marks the row as packed: 32769 is packed row 1 and 32768 packed
    // row 0. The colour row has 18 characters, so nine values, which are three channels for each
    // of three points.
    ASSERT_TRUE(readBlock(
        scene, map,
        "( gridsize(2,7) option(water) option(maplight) option(optionten)"
        " node( scale(2,1,2) )"
        " heightrow(32769,\"A@?A??\")"
        " layer( texture(\"dirt\") type(land) enabled(1) colourrow(32768,\"P@P@P@P@P@P@P@P@P@\") )"
        " layer( texture(\"moss\") type(land) blendrow(0,255,128,0) )"
        " layer( texture(\"sea\") type(water) )"
        " layer( texture(\"rock\") type(land) )"
        " waterrow(2,0,0,0) multitexture(1,0,0,0,0,0,0,100,100,100,200,200,200,0.5,0.25) )",
        "old.oxs", oxSCRIPTLEVEL_ALL, true));
    EXPECT_EQ(map->getGridDim(), 2);
    // The play area is taken as given, even though 7 is more than the grid's 2.
    EXPECT_EQ(map->getPlayAreaDim(OX_AXIS_X), 7);
    EXPECT_TRUE(map->getFlag(OX_MAP_REFLECTION));
    EXPECT_TRUE(map->getFlag(OX_MAP_LIGHT));
    // The node's y scale went into the heights: scale 0.5 and a uniform node scale.
    EXPECT_EQ(map->getHeightScale(), 0.5f);
    EXPECT_EQ(map->getScale(), oxCVector3d(2, 2, 2));
    // Two characters make one value, low half first: A@ is 1 + 0 x 64 and ?A is 63 + 1 x 64.
    EXPECT_EQ(map->getPointHeight(0, 1), 1);
    EXPECT_EQ(map->getPointHeight(1, 1), 127);
    EXPECT_EQ(map->getPointHeight(2, 1), 0);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_LAND), dirt) << "layer 0";
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_LAND2), moss) << "layer 1";
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_WATER), sea);
    // A land layer past the second takes no layer slot of the map.
    for (int layer = 0; layer < oxCMap::kLayerCount; ++layer)
        EXPECT_NE(map->getTexture(oxMapLayerType(layer)), rock) << layer;
    EXPECT_EQ(map->getPoint(0, 0).colour.getBlue(), 16) << "packed 16, 16, 16";
    // The blends come from the second land layer, whose row 0 gives 255, 128 and 0. They end up in
    // the alpha of the same points whose colour came from the first layer.
    EXPECT_EQ(map->getPoint(0, 0).colour.getAlpha(), 255);
    EXPECT_EQ(map->getPoint(1, 0).colour.getAlpha(), 128);
    // Row 2 was marked dry by its water row. Row 1 has none and comes out as water, so in this
    // block dry land is what has to be stated.
    EXPECT_FALSE(map->getPointWater(1, 2));
    EXPECT_TRUE(map->getPointWater(1, 1));
    ASSERT_EQ(map->getNumMultiTextures(), 1);
    // Twelve colour numbers stand here where the newer form has six, and they are brought down to
    // two colours: the 100s come out as 50 and the 200s as 100.
    EXPECT_EQ(map->getMultiTexture(0)->colour1.getARGB(), oxCColour(50, 50, 50, 255).getARGB());
    EXPECT_EQ(map->getMultiTexture(0)->colour2.getARGB(), oxCColour(100, 100, 100, 255).getARGB());
    EXPECT_EQ(map->getMultiTexture(0)->spread, 0.25f);
}

// ---- the staged terrain -------------------------------------------------------------------------

TEST_F(MapFiles, OurTerrainIsReadFromItsStagedFiles) {
    // The game's search paths that hold it.
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/WorldData/User").c_str());
    // The level's textures are looked for in a different folder from its map and images, so both
    // paths must be added before the scene is read.
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxTexture").c_str());
    oxCScene scene;
    oxCMap* map = nullptr;
    std::string error;
    // On failure the helper's error text is shown, and the ASSERT stops here because map is used
    // without a check from now on.
    ASSERT_TRUE(oxtest::readLevelScene(scene, "current\\level01.qlv.map", map, error)) << error;
    EXPECT_STREQ(map->getHeightMapName(), "current\\level01.oxh");
    EXPECT_EQ(map->getGridDim(), 128);
    EXPECT_EQ(map->getPlayAreaDim(OX_AXIS_X), 120);
    EXPECT_EQ(map->getWaterHeight(), 70);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_LAND)->getName(), oxCName("grassland"));
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_LAND2)->getName(), oxCName("rockland"));
    ASSERT_NE(map->getWaterCompanion(), nullptr);
    EXPECT_STREQ(map->getWaterCompanion()->getFilename(), "waternr.tga");
    ASSERT_EQ(map->getNumDetails(), 1);
    EXPECT_EQ(map->getDetail(0)->texture->getName(), oxCName("crater"));

    // Counts how often each terrain type occurs, the water points, and three kinds of blend: the
    // lowest value of 8, the full 255, and all those between.
    int types[5] = {}, water = 0, blends[3] = {};
    float low = 1e9f, high = -1e9f;
    // Points run from 0 to 128 inclusive, one more than the cells, which is why the loops over
    // cells further down stop at 127.
    for (int z = 0; z <= 128; ++z) {
        for (int x = 0; x <= 128; ++x) {
            ++types[map->getPointTerrainType(x, z)];
            const int blend = map->getPoint(x, z).colour.getAlpha();
            // After loading 8 is the smallest blend there is, since lower ones are raised, so
            // comparing with 8 finds the bottom of the range.
            ++blends[blend == 8 ? 0 : blend == 255 ? 2 : 1];
            const float h = map->getHeight(x, z);
            low = std::min(low, h);
            high = std::max(high, h);
            if (map->getPointWater(x, z))
                ++water;
        }
    }
    // Reflective water draws the land above its plane only: a cell dipping below the water
    // level is a water cell, or it shows a hole.
    for (int z = 0; z < 128; ++z)
        for (int x = 0; x < 128; ++x) {
            // Each cell is judged by its four corners: one corner below the level is enough to
            // make it dip, but all four must be water for it to be wet.
            bool dips = false, wet = true;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    // 70 is the water height checked above. Both it and getPointHeight count in
                    // height steps, so no scale comes in.
                    dips = dips || map->getPointHeight(x + i, z + j) < 70;
                    wet = wet && map->getPointWater(x + i, z + j);
                }
            EXPECT_TRUE(wet || !dips) << "dry land below the water in cell " << x << "," << z;
        }
    // The checks from here on ask for variety, not exact counts: each type and blend kind must
    // occur, so the terrain can be reshaped without touching these lines.
    for (int t = 0; t < 5; ++t)
        EXPECT_GT(types[t], 0) << "terrain type " << t;
    for (int b = 0; b < 3; ++b)
        EXPECT_GT(blends[b], 0) << "blend kind " << b;
    EXPECT_GT(water, 100);
    EXPECT_TRUE(map->getPointWater(36, 88)) << "the basin's middle";
    // Some land has to lie under the water plane, or there would be no bed beneath the water. Here
    // both sides are scaled heights, unlike the steps compared above.
    EXPECT_LT(low, map->getWaterLevel());
    EXPECT_GT(high - low, 5.0f);
}
