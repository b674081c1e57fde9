// The fog-of-war object: its switch and grid size, the toggle with the terrain's fog layer, and
// the attribute overlay's colours as the recording context's texture holds them.
#include "oxmap.h"
#include "oxpixelconversion.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "recordingtexture.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "world/fogofwar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// Runs the fog-of-war object against a front end with its own small terrain. SetUp hangs a 16-cell
// terrain in the engine's scene, useMap and setCell fill the static attribute map, and pixel reads
// back what drawAttributeOverlay wrote into the terrain's fog layer. The attribute map and the
// engine's terrain pointer are shared by the tests, so TearDown puts both back before the front
// end goes down. A test that draws needs useMap first and the overlay switch on.
class fog : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_NE(the3dEngine, nullptr);
        map = new oxCMap;
        ASSERT_TRUE(map->setGridDim(16, false));
        the3dEngine->scene->addChild(map);
        the3dEngine->map = map;
    }
    void TearDown() override {
        // The cells are static and outlive the fixture. Nulling the pointer after the delete keeps
        // the next useMap from freeing the same array again; a test that never called useMap
        // deletes null, which does nothing.
        delete[] attributeMap::cells;
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
        the3dEngine->map = nullptr;
        FrontEndTest::TearDown();
    }
    // The overlay's pixel as a colour of 4 bits a channel.
    uint32_t pixel(int x, int y) {
        // Only meaningful once the fog layer has a texture, so the tests assert the overlay
        // texture before they call this. The result packs alpha, red, green and blue from the top
        // digit down: 0x30F0 is alpha 3 with full green.
        auto* device = static_cast<oxtest::RecordingTexture*>(
            map->getTexture(OX_MAP_LAYER_FOG)->getDeviceTexture());
        return oxEncodeTexturePixel(OX_PIXEL_A4R4G4B4, device->pixelAt(x, y));
    }
    // A level attribute map of the side with every cell 0 (not live: nothing goes to routes).
    void useMap(int side) {
        // A test may call this twice to change the side, so the earlier array goes first.
        delete[] attributeMap::cells;
        // The trailing parentheses zero the new cells; without them the words would be
        // indeterminate.
        attributeMap::cells = new uint32_t[size_t(side) * size_t(side)]();
        attributeMap::mapSide = side;
        // The secondary grid is a fixed array that no allocation renews, so marks from an earlier
        // fill have to be wiped by hand.
        std::fill(std::begin(attributeMap::secondaryGrid), std::end(attributeMap::secondaryGrid),
                  uint16_t(0));
    }
    void setCell(int x, int z, uint32_t word, uint16_t secondary = 0) {
        attributeMap::setCell(x, z, word, 0);
        attributeMap::setSecondary(x, z, secondary, 0);
    }
    oxCMap* map = nullptr;
};

TEST_F(fog, ANewFogIsOnWithGrid256WhateverItIsGiven) {
    // Three different arguments, one of them 0, must all end in the same grid size.
    for (int given : {512, 0, 64}) {
        fogOfWar f(given);
        EXPECT_TRUE(f.enabled);
        EXPECT_EQ(f.gridSize, 256);
        EXPECT_EQ(f.overlayTexture, nullptr);
    }
}

TEST_F(fog, ToggleFlipsTheSwitchAndHidesTheFogLayerEachTime) {
    for (int layer = 0; layer < oxCMap::kLayerCount; ++layer)
        map->showLayer(oxMapLayerType(layer), true);
    // Bit 3 of each byte belongs to the fog layer. The assertion makes sure those bits are set
    // beforehand, or the later masks would prove nothing.
    const uint32_t all = map->getLayerVisibility();
    ASSERT_EQ(all & 0x08080808u, 0x08080808u);
    fogOfWar f(512);
    f.toggle();
    EXPECT_FALSE(f.enabled);
    EXPECT_EQ(map->getLayerVisibility(), all & 0xF7F7F7F7u);
    // The layer is shown again by hand so that the second toggle, which turns the switch back on,
    // can be seen to hide it once more.
    map->showLayer(OX_MAP_LAYER_FOG, true);
    f.toggle();
    EXPECT_TRUE(f.enabled);
    EXPECT_EQ(map->getLayerVisibility(), all & 0xF7F7F7F7u) << "the mask again, not a flip";
    // Without a terrain only the switch changes.
    the3dEngine->map = nullptr;
    f.toggle();
    EXPECT_FALSE(f.enabled);
}

TEST_F(fog, TheOverlayDrawsNothingWhileItsSwitchIsOffOrWithoutATerrain) {
    fogOfWar f(512);
    oxCTexture* before = map->getTexture(OX_MAP_LAYER_FOG);
    f.drawAttributeOverlay();
    EXPECT_EQ(f.overlayTexture, nullptr);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_FOG), before);
    // The first half had a terrain but no switch; now the switch is on and the terrain is gone, so
    // each condition is tested alone.
    attributeOverlaySwitch = true;
    the3dEngine->map = nullptr;
    f.drawAttributeOverlay();
    EXPECT_EQ(f.overlayTexture, nullptr);
}

TEST_F(fog, TheOverlayColoursEachCellByItsBits) {
    struct Case {
        uint32_t word;
        uint16_t secondary;
        uint16_t colour;
    } cases[] = {
        {0x0, 0, 0x0000},
        {0x1, 0, 0x30F0},
        {0x2, 0, 0x300F},
        {0x3, 0, 0x30FF},
        // A slope gives the ground class as blue; the marker bit alone does not count.
        {0x51, 0x12, 0xF005},
        {0x1, 0x4000, 0x30F0},
        {0x1 | 0x3000, 0, 0xF0FF},
        {0x10000001, 0, 0xFFFF},
        {0x90000001, 0, 0xFF00},
        {0x80000000, 0, 0xFF00},
        {0x80000004, 0, 0x7FFF},
        {0x8000000C, 0, 0x7111},
        // Water with a height level: bits 20 to 27 each.
        {0x2 | 0x00100000, 0, 0xF00F},
        {0x2 | 0x08000000, 0, 0xF00F},
        {0xA, 0, 0x711F},
        {0x12 | 0x10000000, 0x01, 0xFFFF},
    };
    const int n = int(std::size(cases));
    // Case i goes to column 2i + 1 of row 3, which leaves an empty column after each case. The 16
    // cases end at column 31, inside both map sides used below.
    auto fill = [&] {
        for (int i = 0; i < n; ++i)
            setCell(2 * i + 1, 3, cases[i].word, cases[i].secondary);
    };
    attributeOverlaySwitch = true;
    theFogOfWar = new fogOfWar(512);
    the3dEngine->gridSize[0] = 128; // whatever the terrain, the attribute map's side counts

    // A 128-cell map fills 2 x 2 pixel blocks.
    useMap(128);
    fill();
    theFogOfWar->drawAttributeOverlay();
    ASSERT_NE(theFogOfWar->overlayTexture, nullptr);
    ASSERT_EQ(map->getTexture(OX_MAP_LAYER_FOG), theFogOfWar->overlayTexture)
        << "the overlay is the terrain's layer 3 from the first frame on";
    // Cell (2i + 1, 3) starts at pixel (2(2i + 1), 6), and d walks the four pixels of its block.
    // For i = 3 that is cell 7, pixels 14 and 15 in rows 6 and 7, with the empty neighbour
    // starting at 16.
    for (int i = 0; i < n; ++i) {
        const int x = 2 * (2 * i + 1), y = 6;
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(pixel(x + d % 2, y + d / 2), cases[i].colour) << std::hex << cases[i].word;
        EXPECT_EQ(pixel(x + 2, y), 0u) << "the next cell is empty";
    }

    // A 256-cell map: a pixel a cell; the texture is made once.
    oxCTexture* texture = theFogOfWar->overlayTexture;
    // useMap hands out zeroed cells, so the cases have to be filled in again before drawing.
    useMap(256);
    fill();
    theFogOfWar->drawAttributeOverlay();
    EXPECT_EQ(theFogOfWar->overlayTexture, texture);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(pixel(2 * i + 1, 3), cases[i].colour) << std::hex << cases[i].word;
        EXPECT_EQ(pixel(2 * i + 2, 3), 0u);
    }
    // The texture keeps 256 pixels a side for both maps; only the block a cell covers changes. It
    // must also be unlocked when the draw returns.
    auto* device = static_cast<oxtest::RecordingTexture*>(texture->getDeviceTexture());
    EXPECT_EQ(device->size(), 256);
    EXPECT_EQ(device->format(), OX_PIXEL_A4R4G4B4);
    EXPECT_FALSE(device->isLocked());
    EXPECT_EQ(the3dEngine->scene->findTexture(oxCName("poo")), texture)
        << "registered with the scene";
}

TEST_F(fog, TheRenderFrameDrawsTheOverlay) {
    useMap(256);
    setCell(7, 9, 0x1);
    attributeOverlaySwitch = true;
    theFogOfWar = new fogOfWar(512);
    // The frame is set up as one with a level loaded and rendering not suspended. The test never
    // calls drawAttributeOverlay itself, so a texture afterwards shows that renderFrame did.
    the3dEngine->levelLoaded = true;
    the3dEngine->renderSuspended = false;
    theGateway.beginFrame();
    theGateway.renderFrame();
    ASSERT_NE(theFogOfWar->overlayTexture, nullptr);
    EXPECT_EQ(pixel(7, 9), 0x30F0u);
}

} // namespace
