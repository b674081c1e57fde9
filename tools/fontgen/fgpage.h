// A font image page: glyph slots laid out the way the driver scans them (rows one cell height
// plus one apart from y = 1, each glyph one run of inked columns followed by a background
// column), the rectangle of every slot, and the text file listing them.
#pragma once

#include "fgfont.h"

#include <string>
#include <vector>

// A glyph's rectangle in the page, in pixels: its inked columns and the background column
// after them, one cell high.
struct fgRect {
    int slot = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const fgRect&) const = default;
};

struct fgPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha; // coverage, width x height, top row first
    std::vector<fgRect> rects;  // one per slot, in slot order
};

// Width the driver gives the space, which takes no room in the image.
constexpr int kSpaceWidth = 4;

// Lays slots first .. first + count - 1 out in a page of the given width; the height is what
// the rows need, grown where the driver's glyph packing (an image of the same size, rows a cell
// plus two apart, one column between glyphs) would otherwise run out of room. False when a
// glyph is wider than a row or the slots are not within 32 .. 255.
bool fgLayoutPage(const fgFontGlyphs& font, int first, int count, int width, fgPage& out);

// The page among the widths 64 .. 1024 whose texture (the power of two covering both sides)
// is smallest, then whose area is smallest.
bool fgLayoutBestPage(const fgFontGlyphs& font, int first, int count, fgPage& out);

// The side of the square texture the driver makes for an image: the power of two covering it.
int fgTextureSide(int width, int height);

// The page as 8-bit red, green, blue, alpha: white everywhere, the coverage in alpha, so that
// filtering at glyph edges never darkens the text colour.
std::vector<uint8_t> fgPageRgba(const fgPage& page);

// "slot x y width height" lines after a '#' comment line naming the image.
bool fgWriteRects(const std::string& path, const std::string& imageName, const fgPage& page,
                  std::string& error);
