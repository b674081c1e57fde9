// The bitmap fonts of the game and the set-up program: which outline font and cell height each is
// made from, and writing each one's two pages (glyphs 32 to 255, and 128 to 255 again) with their
// rectangles.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct fgFontRecipe {
    const char* page0; // image of glyphs 32 .. 255
    const char* page1; // image of glyphs 128 .. 255: page 0's name up to its '.', then "b.tga"
    int cellHeight;
    bool bold;
};

// font8a, font12a, font16a (regular: running text) and font24, font32 (bold: headings); and
// font12 (regular), the video set-up program's. In order of cell height.
const std::vector<fgFontRecipe>& fgStandardFonts();

// The rectangle file written beside an image: "font8a.tga" -> "font8a.rects".
std::string fgRectsName(const std::string& imageName);

// Writes every font's two pages and their rectangle files into outDir, one progress line per
// file to log (when not null). False with the reason in error.
bool fgWriteFonts(const std::string& outDir, const std::string& regularFont,
                  const std::string& boldFont, FILE* log, std::string& error);
