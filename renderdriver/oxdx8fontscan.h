// Finding the glyphs of a bitmap font image: which pixels are background, where each glyph lies
// (fixed cells, cells measured for their ink, or glyphs found column by column), and packing the
// found glyphs tightly into a second image. Pure functions over a background mask, so that the
// scan can be checked without a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Background pixels of a font image; everything outside the image counts as background.
class oxDX8FontMask {
  public:
    oxDX8FontMask() = default;
    // background[i] for pixel (i % width, i / width); a short vector leaves the rest background.
    oxDX8FontMask(int width, int height, std::vector<uint8_t> background);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isBackground(int x, int y) const;
    // Whether column x is background on rows y .. y + rows - 1.
    bool isColumnEmpty(int x, int y, int rows) const;

  private:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> background;
};

// Where one glyph lies in the font image before packing.
struct oxDX8GlyphRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Found in the image: its pixels are there. The proportional space has a width but no
    // pixels; glyphs the image runs out of before they are reached are not found.
    bool found = false;
};

// How glyphs are found: 0 fixed cells, 1 cells measured for their ink, 2 glyphs found column by
// column (the width of the space is fixed).
int oxDX8FontScanMode(int cellWidth, bool proportional);

// Proportional space width in pixels.
constexpr int kDX8SpaceWidth = 4;

// Finds glyphs first .. first + count - 1 in the image, in order; out receives count records.
// A scan that comes back round to the top of the image has run out of glyphs: the rest are
// left not found. Answers how many glyphs were found (the space counts).
int oxDX8ScanGlyphs(const oxDX8FontMask& mask, int cellWidth, int cellHeight, bool proportional,
                    int first, int count, std::vector<oxDX8GlyphRect>& out);

// Where a glyph goes in the packing image: rows a cell and two apart, one column between
// glyphs. `packed` false when the image is full (the glyph then has no picture).
struct oxDX8PackedGlyph {
    int x = 0;
    int y = 0;
    bool packed = false;
};

// Packs the found glyphs (the space, which has no pixels, takes no room) into an image of the
// given size, in order.
std::vector<oxDX8PackedGlyph> oxDX8PackGlyphs(const std::vector<oxDX8GlyphRect>& glyphs,
                                              int cellHeight, int packWidth, int packHeight);
