// All glyphs of one font, slot by slot as the driver's character map lays a font image out:
// each slot shows the character that reaches it, rendered at the largest pixel size at which
// every one of them fits the cell height.
#pragma once

#include "fgglyph.h"
#include "fgrasteriser.h"

#include <array>
#include <string>

constexpr int kSpaceSlot = 32;
constexpr int kQuoteSlot = 34;

struct fgFontGlyphs {
    int cellHeight = 0;
    int pixelSize = 0;
    int baseline = 0; // rows of the cell above the baseline
    // Slots 33 to 255 are inked in one run of columns ('"' in two); the space has no image.
    std::array<fgGlyph, 256> glyphs;
    std::array<bool, 256> placeholder{};
};

// Renders slots 32 to 255 for the cell height. False with a reason when no pixel size fits.
bool fgRenderFont(fgRasteriser& rasteriser, int cellHeight, fgFontGlyphs& out, std::string& error);
