// oxCMap's overlays through the recording render context: the tables a grid brings (fog and
// marker textures, three marker images), marker layers and their composite, territory borders
// drawn in the team colours, and the minimap. Colours are compared at the precision of the
// pixel format they are kept in (marker images keep four bits a channel).
#include "maptest.h"

#include "oximage.h"
#include "oxpalette.h"
#include "oxpixelconversion.h"
#include "oxtexture.h"
#include "recordingimage.h"
#include "recordingtexture.h"

#include <gtest/gtest.h>

#include <memory>

using maptest::MapTest;
using maptest::TestMap;

namespace {

// What a colour reads back as once stored in an image or texture of the format.
oxCColour storedInImage(oxImagePixelFormat format, const oxCColour& c) {
    return oxDecodeImagePixel(format, oxEncodeImagePixel(format, c, nullptr), nullptr);
}

oxCColour storedInTexture(oxImagePixelFormat format, const oxCColour& c) {
    return oxDecodeTexturePixel(format, oxEncodeTexturePixel(format, c));
}

oxtest::RecordingTexture* deviceOf(oxCTexture* t) {
    return t ? static_cast<oxtest::RecordingTexture*>(t->getDeviceTexture()) : nullptr;
}

oxtest::RecordingImage* imageOf(const TestMap& map, int m) {
    return static_cast<oxtest::RecordingImage*>(map.markerImage(m));
}

const oxCColour kClear(0, 0, 0, 0);

class Markers : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        map = new TestMap(32);
        scene.addChild(map);
        // Team palettes: team t has colour 0 = (10 t, 20, 200).
        for (int t = 0; t < 9; ++t) {
            auto* p = new oxCPalette(1);
            p->setColour(0, oxCColour(10 * t, 20, 200, 255));
            scene.addTeamPalette(p);
        }
        map->clearTerritories();
    }
    void TearDown() override {
        scene.clear();
        MapTest::TearDown();
    }
    // The composite texel as the marker texture holds it.
    oxCColour composite(int x, int z) {
        return deviceOf(map->getTexture(OX_MAP_LAYER_MARKERS))->pixelAt(x, z);
    }
    oxCColour marker(int m, int x, int z) { return imageOf(*map, m)->pixelAt(x, z); }

    oxCScene scene;
    TestMap* map = nullptr;
};

} // namespace

TEST_F(Markers, AGridBringsTheFogAndMarkerTexturesAndThreeShownMarkerImages) {
    oxCTexture* fog = map->getTexture(OX_MAP_LAYER_FOG);
    oxCTexture* markers = map->getTexture(OX_MAP_LAYER_MARKERS);
    ASSERT_NE(fog, nullptr);
    ASSERT_NE(markers, nullptr);
    EXPECT_STREQ(fog->getName().getString(), "_mapfog");
    EXPECT_STREQ(markers->getName().getString(), "_mapmarker");
    EXPECT_EQ(deviceOf(fog)->size(), 256);
    EXPECT_EQ(deviceOf(fog)->pixelAt(100, 7).getAlpha(), 0);
    EXPECT_EQ(deviceOf(markers)->size(), 32);
    EXPECT_EQ(deviceOf(markers)->format(), OX_PIXEL_A4R4G4B4);
    for (int m = 0; m < 3; ++m) {
        ASSERT_NE(imageOf(*map, m), nullptr);
        EXPECT_EQ(imageOf(*map, m)->format(), OX_PIXEL_A4R4G4B4);
        EXPECT_EQ(imageOf(*map, m)->width(), 32);
        EXPECT_TRUE(map->isMarkerActive(oxMapMarkerType(m)));
    }
    EXPECT_EQ(composite(5, 5), kClear);
    EXPECT_FALSE(map->isMarkerLayerLocked());

    // A new grid makes them again, the images included; no grid leaves none.
    map->setGridDim(16, false);
    EXPECT_EQ(deviceOf(map->getTexture(OX_MAP_LAYER_MARKERS))->size(), 16);
    EXPECT_EQ(imageOf(*map, 0)->width(), 16);
    map->setGridDim(0, false);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_MARKERS), nullptr);
    EXPECT_EQ(map->markerImage(0), nullptr);
    EXPECT_EQ(rc->getNumImages(), 0) << "every image made for the tables is destroyed";
}

TEST_F(Markers, ClearingLayerZeroWithTheCheckerboardFlagMakesAFaintCheck) {
    map->setFlag(OX_MAP_CHECKERBOARD);
    map->clearMarkerLayer(OX_MAP_MARKER_0);
    map->clearMarkerLayer(OX_MAP_MARKER_1);
    const oxCColour check = storedInImage(OX_PIXEL_A4R4G4B4, oxCColour(255, 255, 255, 16));
    EXPECT_EQ(check, oxCColour(255, 255, 255, 17)) << "four bits of alpha";
    EXPECT_EQ(marker(0, 0, 0), kClear);
    EXPECT_EQ(marker(0, 1, 0), check);
    EXPECT_EQ(marker(0, 0, 1), check);
    EXPECT_EQ(marker(0, 5, 7), kClear);
    EXPECT_EQ(map->getMarkerPixel(OX_MAP_MARKER_0, 3, 0), check);
    for (int z = 0; z < 32; ++z)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(marker(1, x, z), kClear);
    // Clearing does not recompose: the composite keeps what it held until it is.
    map->setMarkerPixel(OX_MAP_MARKER_0, 3, 0, oxCColour(255, 0, 0, 255));
    map->updateMarkerLayer();
    map->clearMarkerLayer(OX_MAP_MARKER_0);
    EXPECT_EQ(composite(3, 0), oxCColour(255, 0, 0, 255));
    map->updateMarkerLayer();
    EXPECT_EQ(composite(3, 0), storedInTexture(OX_PIXEL_A4R4G4B4, check));
    // Without the flag layer 0 clears to transparent too.
    map->clearFlag(OX_MAP_CHECKERBOARD);
    map->clearMarkerLayer(OX_MAP_MARKER_0);
    EXPECT_EQ(marker(0, 1, 0), kClear);
}

TEST_F(Markers, LaterShownLayersCoverEarlierOnesWhereTheyAreNotTransparent) {
    const oxCColour red(255, 0, 0, 255), green(0, 255, 0, 136), blue(0, 0, 255, 255);
    map->setMarkerPixel(OX_MAP_MARKER_0, 4, 4, red);
    map->setMarkerPixel(OX_MAP_MARKER_1, 4, 4, green);
    map->setMarkerPixel(OX_MAP_MARKER_0, 5, 4, red);
    map->setMarkerPixel(OX_MAP_MARKER_2, 6, 4, blue);
    // Not locked: the composite waits for a recomposition.
    EXPECT_EQ(composite(4, 4), kClear);
    map->updateMarkerLayer();
    EXPECT_EQ(composite(4, 4), green);
    EXPECT_EQ(composite(5, 4), red);
    EXPECT_EQ(composite(6, 4), blue);

    map->showMarkerLayer(OX_MAP_MARKER_1, false);
    EXPECT_FALSE(map->isMarkerActive(OX_MAP_MARKER_1));
    EXPECT_EQ(composite(4, 4), red) << "layer 1 hidden";
    map->showMarkerLayer(OX_MAP_MARKER_0, false);
    EXPECT_EQ(composite(4, 4), kClear);
    EXPECT_EQ(composite(6, 4), blue);

    // While locked, a marker pixel recomposes its texel at once.
    map->showMarkerLayer(OX_MAP_MARKER_0, true);
    map->lockMarkerLayer();
    ASSERT_TRUE(map->isMarkerLayerLocked());
    map->setMarkerPixel(OX_MAP_MARKER_0, 9, 9, red);
    EXPECT_EQ(composite(9, 9), red);
    map->updateMarkerLayer();
    EXPECT_TRUE(map->isMarkerLayerLocked()) << "a lock the caller holds stays";
    map->unlockMarkerLayer();
    EXPECT_FALSE(map->isMarkerLayerLocked());
    map->setMarkerPixel(oxMapMarkerType(3), 1, 1, red);
    EXPECT_EQ(map->getMarkerPixel(oxMapMarkerType(-1), 1, 1), kClear);
}

TEST_F(Markers, TerritoryBordersAreDrawnInTheTeamColourOnlyWhenAsked) {
    map->setFlag(OX_MAP_TERRITORY_BORDERS);
    map->addTerritory(10, 20, 5, 4, 2, 15);
    EXPECT_EQ(marker(0, 10, 20), kClear) << "adding does not draw";
    map->updateTerritories();
    const oxCColour team2 = storedInImage(OX_PIXEL_A4R4G4B4, oxCColour(20, 20, 200, 48));
    EXPECT_EQ(team2.getAlpha(), 51);
    for (int z = 18; z < 26; ++z) {
        for (int x = 8; x < 17; ++x) {
            const bool outline = (x >= 10 && x <= 14 && z >= 20 && z <= 23) &&
                                 (x == 10 || x == 14 || z == 20 || z == 23);
            ASSERT_EQ(marker(0, x, z), outline ? team2 : kClear) << x << "," << z;
        }
    }
    EXPECT_EQ(composite(12, 20), storedInTexture(OX_PIXEL_A4R4G4B4, team2));

    // Edge bit 2 alone: row 20 from column 10 to 14, corners included, nothing else.
    map->changeTerritoryTeam(0, 2, 2);
    map->updateTerritories();
    for (int z = 18; z < 26; ++z)
        for (int x = 8; x < 17; ++x)
            ASSERT_EQ(marker(0, x, z), (z == 20 && x >= 10 && x <= 14) ? team2 : kClear)
                << x << "," << z;

    // Without the border flag nothing is drawn; a bad index changes nothing.
    map->changeTerritoryTeam(7, 3, 15);
    map->clearFlag(OX_MAP_TERRITORY_BORDERS);
    EXPECT_EQ(marker(0, 12, 20), kClear);
}

TEST_F(Markers, TeamEightNeedsANinthPaletteAndRectanglesMustFit) {
    map->setFlag(OX_MAP_TERRITORY_BORDERS);
    map->clearTerritories();
    map->addTerritory(0, 0, 4, 4, 8, 15);
    map->addTerritory(30, 0, 4, 4, 1, 15);  // beyond the grid
    map->addTerritory(-1, 8, 4, 4, 1, 15);  // before it
    map->addTerritory(8, 8, 4, 4, 9, 15);   // no such palette
    map->addTerritory(16, 16, 0, 4, 1, 15); // no width
    map->updateTerritories();
    EXPECT_EQ(marker(0, 0, 0), storedInImage(OX_PIXEL_A4R4G4B4, oxCColour(80, 20, 200, 64)));
    for (const auto& [x, z] :
         {std::pair(30, 0), std::pair(0, 8), std::pair(8, 8), std::pair(15, 16), std::pair(16, 16)})
        EXPECT_EQ(marker(0, x, z), kClear) << x << "," << z;

    // With eight palettes team 8 is skipped.
    scene.deleteTeamPalette(8);
    ASSERT_EQ(scene.getNumTeamPalettes(), 8);
    map->changeTerritoryTeam(0, 8, 15);
    map->updateTerritories();
    EXPECT_EQ(marker(0, 0, 0), kClear);
}

TEST_F(Markers, TerritoriesAreRedrawnOnlyAfterAChange) {
    map->addTerritory(2, 2, 6, 6, 1, 15);
    map->setFlag(OX_MAP_TERRITORY_BORDERS); // draws
    ASSERT_TRUE(map->territoriesDrawn());
    const oxCColour team1 = marker(0, 2, 2);
    ASSERT_NE(team1, kClear);
    // A mark of the host's in layer 0 shows whether the layer was drawn again.
    map->setMarkerPixel(OX_MAP_MARKER_0, 20, 20, oxCColour(255, 0, 0, 255));
    rc->log().clear();
    map->updateTerritories();
    map->setFlag(OX_MAP_TERRITORY_BORDERS); // already set: nothing, not even a redraw
    EXPECT_EQ(rc->log().count("setPixel"), 0u);
    EXPECT_EQ(marker(0, 20, 20), oxCColour(255, 0, 0, 255));
    map->addTerritory(12, 2, 3, 3, 1, 15);
    EXPECT_FALSE(map->territoriesDrawn());
    map->updateTerritories();
    map->updateTerritories();
    EXPECT_EQ(marker(0, 20, 20), kClear) << "drawn again from a cleared layer";
    EXPECT_EQ(marker(0, 12, 2), team1);
    EXPECT_EQ(map->getNumTerritories(), 2);
    map->clearTerritories();
    EXPECT_EQ(map->getNumTerritories(), 0);
}

TEST_F(Markers, TheMinimapShowsLitLandAndWaterWithGridRowZeroAtTheBottom) {
    // A 64 grid: texel i of the 256 x 256 image shows point i / 4.
    TestMap* big = new TestMap(64);
    scene.addChild(big);
    big->setWaterHeight(50);
    for (int z = 0; z <= 64; ++z) {
        for (int x = 0; x <= 64; ++x) {
            big->getPoint(x, z).litColour = oxCColour(x, z, 100, 0);
            big->setPointHeight(x, z, x < 10 ? 10 : 80);
            big->setPointWater(x, z, x < 15);
        }
    }
    const auto landOf = [](int x, int z) {
        oxCColour c = tint(oxCColour(160, 160, 160, 255), oxCColour(x, z, 100, 0));
        c.setAlpha(255); // the minimap texture keeps no alpha
        return c;
    };
    const oxCColour water(99, 147, 192, 255);
    oxCTexture* minimap = big->getMiniMap(false);
    ASSERT_NE(minimap, nullptr);
    EXPECT_STREQ(minimap->getName().getString(), "minimap");
    EXPECT_EQ(scene.findTexture(oxCName("minimap")), minimap);
    oxtest::RecordingTexture* texels = deviceOf(minimap);
    ASSERT_EQ(texels->size(), 256);
    EXPECT_EQ(texels->pixelAt(10, 255 - 3), water) << "point (2, 0): under water";
    EXPECT_EQ(texels->pixelAt(50, 255 - 7), landOf(12, 1)) << "in water but above the level";
    EXPECT_EQ(texels->pixelAt(200, 255), landOf(50, 0)) << "dry land";
    EXPECT_EQ(texels->pixelAt(255, 0), landOf(63, 63));

    // Asked again without regenerating, it is returned as it is; with regenerate it is redrawn.
    big->setPointHeight(2, 0, 80);
    EXPECT_EQ(big->getMiniMap(false), minimap);
    EXPECT_EQ(texels->pixelAt(10, 255 - 3), water);
    EXPECT_EQ(big->getMiniMap(true), minimap);
    EXPECT_EQ(texels->pixelAt(10, 255 - 3), landOf(2, 0));

    // A map outside a scene has none.
    TestMap loose(8);
    EXPECT_EQ(loose.getMiniMap(true), nullptr);
}

TEST_F(Markers, AClosedDriverLeavesTheMarkerOperationsWithNothingToDo) {
    map->setMarkerPixel(OX_MAP_MARKER_0, 1, 1, oxCColour(1, 2, 3, 255));
    active.reset(); // the driver and every image and texture in it are gone
    rc = nullptr;
    map->setMarkerPixel(OX_MAP_MARKER_0, 1, 1, oxCColour(1, 2, 3, 255));
    map->lockMarkerLayer();
    EXPECT_FALSE(map->isMarkerLayerLocked());
    map->updateMarkerLayer();
    map->setFlag(OX_MAP_TERRITORY_BORDERS);
    EXPECT_EQ(map->getMarkerPixel(OX_MAP_MARKER_0, 1, 1), kClear);
    map->setGridDim(8, false);
    EXPECT_EQ(map->markerImage(0), nullptr);
}
