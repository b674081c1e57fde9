// Rendering the fonts' slots with FreeType: every character fits its cell uncut, the ink
// shapes the driver needs, and sizes that grow with the cell.
#include "fgcharmap.h"
#include "fgfont.h"
#include "fgfontset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int inkTotal(const fgGlyph& g) {
    int sum = 0;
    for (uint8_t a : g.alpha)
        sum += a;
    return sum;
}

TEST(FontRender, EveryCharacterFitsItsCellUncut) {
    const auto chars = fgSlotCharacters(fgBuildCharMap());
    int previousSize = 0;
    int previousCell = 0;
    for (const fgFontRecipe& recipe : fgStandardFonts()) {
        fgRasteriser rasteriser;
        std::string error;
        ASSERT_TRUE(rasteriser.open(recipe.bold ? JX_FONT_BOLD : JX_FONT_REGULAR, error)) << error;
        fgFontGlyphs font;
        ASSERT_TRUE(fgRenderFont(rasteriser, recipe.cellHeight, font, error)) << error;
        // A larger cell gets a larger font; two fonts of one cell are alike.
        if (recipe.cellHeight > previousCell)
            EXPECT_GT(font.pixelSize, previousSize) << recipe.page0;
        else
            EXPECT_EQ(font.pixelSize, previousSize) << recipe.page0;
        previousSize = font.pixelSize;
        previousCell = recipe.cellHeight;
        const int h = recipe.cellHeight;
        for (int slot = 33; slot < 256; ++slot) {
            const fgGlyph& g = font.glyphs[slot];
            ASSERT_EQ(g.height, h);
            ASSERT_GT(g.width, 0) << slot;
            EXPECT_EQ(fgInkRuns(g).size(), slot == 34 ? 2u : 1u) << recipe.page0 << " " << slot;
            if (font.placeholder[slot] || slot == 34)
                continue;
            // The same character in a cell twice as high, on a baseline half a cell lower,
            // has not a single pixel more ink: nothing was cut off.
            const uint32_t code = fgCp1252ToUnicode(uint8_t(chars[slot]));
            fgGlyph roomy = rasteriser.render(code, 2 * h, font.baseline + h / 2);
            fgBridgeGaps(roomy);
            EXPECT_EQ(inkTotal(roomy), inkTotal(g)) << recipe.page0 << " slot " << slot;
        }
    }
}

TEST(FontRender, MissingFontOrImpossibleCellIsRefused) {
    fgRasteriser rasteriser;
    std::string error;
    EXPECT_FALSE(rasteriser.open("/no/such/font.ttf", error));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
    fgFontGlyphs font;
    EXPECT_FALSE(fgRenderFont(rasteriser, 16, font, error));
    ASSERT_TRUE(rasteriser.open(JX_FONT_REGULAR, error));
    EXPECT_FALSE(fgRenderFont(rasteriser, 3, font, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
