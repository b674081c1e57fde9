// Pictures of a generated map for a person to look at: its lit heights, the marker composite with
// the territory borders, and the minimap, written as TGA files to $JX_ARTEFACTS/terrain (the
// build's test-artefacts folder). The test checks that each picture shows what it should.
#include "maptest.h"

#include "oximagefile.h"
#include "oxlight.h"
#include "oxpalette.h"
#include "oxtexture.h"
#include "recordingtexture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using maptest::MapTest;
using maptest::TestMap;

namespace {

std::filesystem::path artefactFolder() {
    const char* base = std::getenv("JX_ARTEFACTS");
    // Run by hand without it, the pictures go to the system's temporary folder (the test's own
    // working folder is removed after it).
    std::filesystem::path dir = (base && *base)
                                    ? std::filesystem::path(base)
                                    : std::filesystem::temp_directory_path() / "jx-test-artefacts";
    dir /= "terrain";
    std::filesystem::create_directories(dir);
    return dir;
}

// Writes width x height pixels given by at(x, y), row 0 at the top of the picture.
template <class At> void savePicture(const std::string& name, int width, int height, At at) {
    oxCImageFile image;
    ASSERT_TRUE(image.setSize(width, height, oxIMAGEFILE_COLOUR));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, at(x, y));
    const std::string path = (artefactFolder() / name).string();
    EXPECT_TRUE(image.save(path.c_str())) << path;
}

} // namespace

TEST_F(MapTest, AGeneratedMapIsSavedAsPicturesOfItsLightMarkersAndMinimap) {
    oxCScene scene;
    for (int t = 0; t < 9; ++t) {
        auto* p = new oxCPalette(1);
        p->setColour(0, oxCColour((t * 97) % 256, (t * 53 + 80) % 256, (t * 31 + 160) % 256, 255));
        scene.addTeamPalette(p);
    }
    TestMap* map = new TestMap(128);
    scene.addChild(map);
    map->setHeightScale(0.15f); // steep enough for the light to show the hills
    maptest::rollingHills(*map);
    map->setWaterHeight(70);
    for (int z = 0; z <= 128; ++z)
        for (int x = 0; x <= 128; ++x)
            map->setPointWater(x, z, false);
    // Flood the basin around the lowest point.
    int lowX = 0, lowZ = 0;
    for (int z = 0; z <= 128; ++z)
        for (int x = 0; x <= 128; ++x)
            if (map->getHeight(x, z) < map->getHeight(lowX, lowZ)) {
                lowX = x;
                lowZ = z;
            }
    ASSERT_LT(map->getPointHeight(lowX, lowZ), 70);
    map->addWater(lowX, lowZ);
    for (int z = 0; z <= 128; ++z)
        for (int x = 0; x <= 128; ++x)
            map->setPointColour(0, x, z, oxCColour(150, 170, 110, 0));
    auto* sun = new oxCLight;
    sun->setType(OX_LIGHT_DIRECTIONAL);
    sun->setFlag(OX_LIGHT_MAP);
    sun->setRotation(oxCVector3d(60.0f, 30.0f, 0.0f), OX_TRANSFORM_SET);
    scene.addChild(sun);
    scene.setAmbientColour(oxCColour(60, 60, 70, 255));
    scene.update(); // the map preprocesses; the light shines
    scene.createLightList();
    map->checkLighting();
    scene.destroyLightList();

    map->setFlag(OX_MAP_CHECKERBOARD);
    map->clearTerritories();
    for (int t = 0; t < 9; ++t)
        map->addTerritory((t % 3) * 42 + 1, (t / 3) * 42 + 1, 40, 40, t, 15);
    map->setFlag(OX_MAP_TERRITORY_BORDERS);
    oxCTexture* minimap = map->getMiniMap(true);
    ASSERT_NE(minimap, nullptr);

    // The lit heights: darker and lighter slopes, water points shown blue over their light.
    savePicture("lit_heights.tga", 129, 129, [&](int x, int y) {
        const _oxMapPoint& p = map->getPoint(x, 128 - y);
        oxCColour c = p.litColour;
        c.setAlpha(255);
        return p.water ? average(c, oxCColour(40, 80, 200, 255)) : c;
    });
    auto* markers = static_cast<oxtest::RecordingTexture*>(
        map->getTexture(OX_MAP_LAYER_MARKERS)->getDeviceTexture());
    // The marker layer over the lit land, as the overlay pass lays it.
    savePicture("markers.tga", 128, 128, [&](int x, int y) {
        oxCColour land = map->getPoint(x, 127 - y).litColour;
        land.setAlpha(255);
        return blend(land, markers->pixelAt(x, 127 - y));
    });
    auto* mini = static_cast<oxtest::RecordingTexture*>(minimap->getDeviceTexture());
    savePicture("minimap.tga", 256, 256, [&](int x, int y) { return mini->pixelAt(x, y); });

    // What the pictures must show: lit slopes of different brightness, the borders in their
    // team colours over the check, water in the minimap.
    int darkest = 255, brightest = 0;
    for (int z = 0; z <= 128; ++z) {
        for (int x = 0; x <= 128; ++x) {
            darkest = std::min(darkest, map->getPoint(x, z).litColour.getGreen());
            brightest = std::max(brightest, map->getPoint(x, z).litColour.getGreen());
        }
    }
    EXPECT_GT(brightest - darkest, 40);
    EXPECT_GT(markers->pixelAt(1, 1).getAlpha(), 17) << "a border corner";
    EXPECT_EQ(markers->pixelAt(20, 21).getAlpha(), 17) << "the check inside a territory";
    EXPECT_EQ(mini->pixelAt(2 * lowX, 255 - 2 * lowZ), oxCColour(99, 147, 192, 255))
        << "the basin's water";
    scene.clear();
}
